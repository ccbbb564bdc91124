#pragma once

#include "engine/assets/FieldList.h"
#include "engine/assets/Template.h"
#include "engine/core/Component.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Classes the asset tests configure from the fixture files under tests/fixtures/assets. Fields
// are public so that tests can read them; the defaults below are what "not set" must give.
namespace chase::testing {

// Hooks of every Probe and Sensor, as "Object:Type:Hook", in the order they ran.
std::vector<std::string>& HookJournal();

enum class Team : std::uint8_t { Survivor = 0, Enemy = 1 };

class Sensor final : public engine::Component {
public:
    static void Describe(engine::FieldList<Sensor>& fields);

    float m_Radius = 1.0f;

protected:
    void OnCreate() override;
    void OnEnable() override;
};

// A polymorphic list element and two of its kinds.
class TestAbility {
public:
    virtual ~TestAbility() = default;
    static void Describe(engine::FieldList<TestAbility>& fields);

    float m_StartDelay = 0.5f;
    engine::WeakHandle<engine::SceneObject> m_Effect;
};

class TestJump final : public TestAbility {
public:
    static void Describe(engine::FieldList<TestJump>& fields);

    float m_Force = 4.0f;
};

class TestRun final : public TestAbility {
public:
    static void Describe(engine::FieldList<TestRun>& fields);

    float m_Multiplier = 1.5f;
};

// Data assets.
class TestModeData {
public:
    virtual ~TestModeData() = default;
    static void Describe(engine::FieldList<TestModeData>& fields);

    std::uint8_t m_Index = 0;
    int m_PlayerCount = 4;
    std::vector<std::string> m_Tags;
    std::shared_ptr<engine::Template> m_ModeTemplate;
    std::shared_ptr<TestModeData> m_Next;
    // Refused in data assets: they have no hierarchy.
    engine::WeakHandle<engine::SceneObject> m_Owner;
};

class TestEventModeData final : public TestModeData {
public:
    static void Describe(engine::FieldList<TestEventModeData>& fields);

    float m_EventLength = 30.0f;
};

class TestSkinData final {
public:
    static void Describe(engine::FieldList<TestSkinData>& fields);

    std::shared_ptr<engine::Template> m_SkinTemplate;
};

// A value record read in place.
struct TestPreload {
    static void Describe(engine::FieldList<TestPreload>& fields);

    std::shared_ptr<engine::Template> m_Template;
    int m_Count = 1;
};

// One field of every kind the loader knows.
class Probe final : public engine::Component {
public:
    static void Describe(engine::FieldList<Probe>& fields);

    bool m_Flag = true;
    int m_Count = 3;
    float m_Speed = 2.5f;
    std::string m_Label = "probe";
    engine::Vector2 m_Stick{0.5f, 0.5f};
    engine::Vector3 m_Offset{0.0f, 1.0f, 0.0f};
    engine::Quaternion m_Turn;
    Team m_Team = Team::Survivor;
    std::vector<float> m_Weights{1.0f};
    std::vector<int> m_Slots;
    std::vector<std::string> m_Names;
    std::vector<engine::Vector3> m_Points;
    engine::WeakHandle<engine::SceneObject> m_Target;
    engine::Transform* m_Anchor = nullptr;
    engine::WeakHandle<Sensor> m_Sensor;
    Sensor* m_Sibling = nullptr;
    std::vector<engine::WeakHandle<engine::SceneObject>> m_Panels;
    std::vector<std::unique_ptr<TestAbility>> m_Abilities;
    std::shared_ptr<TestModeData> m_Mode;
    std::shared_ptr<engine::Template> m_Spawn;
    std::vector<TestPreload> m_Preloads;

    // What OnCreate found behind m_Sensor (-1: nothing).
    float m_SensorRadiusAtCreate = -1.0f;

protected:
    void OnCreate() override;
    void OnEnable() override;
};

// Registers the classes above (again: harmless).
void RegisterTestTypes();

} // namespace chase::testing
