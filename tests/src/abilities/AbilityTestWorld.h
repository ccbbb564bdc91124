#pragma once

// A flat floor in a physics world and characters made from the ability fixtures' templates, each
// stepped as the locomotion handler steps a character: Move, the abilities, UpdateLocomotion.
#include "src/abilities/Ability.h"
#include "src/abilities/CharacterAbilities.h"
#include "src/core/EventHandler.h"
#include "src/game/CharacterEvents.h"
#include "app/chase/ChaseTypes.h"
#include "src/locomotion/AnimatorMonitor.h"
#include "src/locomotion/CharacterLocomotion.h"

#include "engine/animation/HumanoidSkinBuilder.h"
#include "engine/assets/Assets.h"
#include "engine/assets/Template.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "support/RuntimeFixture.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace chase::testing {

// Runs the character's physics step with a fixed stick input, in the handler's order.
class AbilityStepDriver final : public engine::Component {
public:
    float Horizontal = 0.0f;
    float Forward = 0.0f;
    int Steps = 0;
    // The motor's input vector as the abilities left it in the last step.
    engine::Vector2 InputAfterAbilities;

protected:
    void OnCreate() override
    {
        m_Locomotion = GetComponent<CharacterLocomotion>();
        m_Abilities = GetComponent<CharacterAbilities>();
    }
    void OnStep() override
    {
        m_Locomotion->Move(Horizontal, Forward, 0.0f, engine::Time::FixedDeltaTime());
        m_Abilities->UpdateAbilities();
        InputAfterAbilities = m_Locomotion->InputVector();
        m_Locomotion->UpdateLocomotion();
        ++Steps;
    }
    void OnLateUpdate() override { m_Abilities->PostUpdateActiveAbilities(); }

private:
    CharacterLocomotion* m_Locomotion = nullptr;
    CharacterAbilities* m_Abilities = nullptr;
};

// One "OnCharacterAbilityActive" as heard, with "AbilityIndex" at that moment.
struct AbilityActiveRecord {
    chase::Ability* Ability = nullptr;
    bool Active = false;
    int AbilityIndex = 0;
    // Physics steps the character had finished when it was heard (the step running is one more).
    int Step = 0;
};

struct TestCharacter {
    engine::SceneObject* Object = nullptr;
    CharacterLocomotion* Locomotion = nullptr;
    CharacterAbilities* Abilities = nullptr;
    AnimatorMonitor* Monitor = nullptr;
    engine::CapsuleCollider* Capsule = nullptr;
    AbilityStepDriver* Driver = nullptr;
};

class AbilityTest : public RuntimeTest {
protected:
    AbilityTest()
    {
        RegisterChaseTypes();
        engine::Assets::SetRoot(CHASE_SOURCE_DIR "/tests/fixtures/abilities");
        // The floor's top is at y = 0.
        AddBox({0.0f, -0.5f, 0.0f}, {40.0f, 1.0f, 40.0f});
    }
    ~AbilityTest() override
    {
        for (const TestCharacter& character : m_Characters) {
            EventHandler::Unsubscribe(character.Object, CharacterEvents::OnCharacterAbilityActive,
                                      engine::Callback<void(Ability*, bool)>::Bind<&AbilityTest::OnAbilityActive>(this));
            EventHandler::Unsubscribe(character.Object, CharacterEvents::OnCharacterIsGroundedChanged,
                                      engine::Callback<void(bool)>::Bind<&AbilityTest::OnGroundedChanged>(this));
        }
        m_Runtime.GetWorld().DestroyAll();
        engine::Assets::SetRoot(CHASE_SOURCE_DIR "/assets");
    }

    static void AddBox(const engine::Vector3& center, const engine::Vector3& size)
    {
        engine::SceneObject* box = engine::SceneObject::Create("Box");
        box->GetTransform().SetPosition(center);
        box->AddComponent<engine::BoxCollider>()->SetSize(size);
    }

    // A character from the template, standing at `position`; its events are journalled.
    TestCharacter Spawn(std::string_view templatePath, const engine::Vector3& position = {})
    {
        const std::shared_ptr<engine::Template> characterTemplate = engine::Assets::LoadTemplate(templatePath);
        EXPECT_NE(characterTemplate, nullptr) << templatePath;
        TestCharacter character;
        character.Object = characterTemplate->Instantiate(engine::Pose{position, engine::Quaternion::Identity()});
        character.Locomotion = character.Object->GetComponent<CharacterLocomotion>();
        character.Abilities = character.Object->GetComponent<CharacterAbilities>();
        character.Monitor = character.Object->GetComponent<AnimatorMonitor>();
        character.Capsule = character.Object->GetComponent<engine::CapsuleCollider>();
        character.Driver = character.Object->AddComponent<AbilityStepDriver>();
        EventHandler::Subscribe(character.Object, CharacterEvents::OnCharacterAbilityActive,
                                engine::Callback<void(Ability*, bool)>::Bind<&AbilityTest::OnAbilityActive>(this));
        EventHandler::Subscribe(character.Object, CharacterEvents::OnCharacterIsGroundedChanged,
                                engine::Callback<void(bool)>::Bind<&AbilityTest::OnGroundedChanged>(this));
        m_Characters.push_back(character);
        m_Monitor = character.Monitor;
        m_Driver = character.Driver;
        return character;
    }

    // Gives the character a humanoid skin, so that its animation parameters are written.
    static void MakeHumanoid(const TestCharacter& character)
    {
        engine::HumanoidSkinBuilder::Build(engine::HumanoidSkinSettings{}, "Skin", &character.Object->GetTransform());
        character.Monitor->Rebuild();
        ASSERT_TRUE(character.Monitor->IsHuman());
    }

    // Runs frames until the character has taken `steps` more physics steps.
    void RunSteps(const TestCharacter& character, int steps)
    {
        const int target = character.Driver->Steps + steps;
        while (character.Driver->Steps < target) {
            m_Runtime.RunFrame();
        }
    }

    void OnAbilityActive(Ability* ability, bool active)
    {
        m_AbilityJournal.push_back({ability, active, m_Monitor->GetAbilityIndexParameter(), m_Driver->Steps});
    }
    void OnGroundedChanged(bool grounded)
    {
        m_GroundedJournal.push_back(grounded);
        m_GroundedSteps.push_back(m_Driver->Steps);
    }

    engine::PhysicsWorld m_Physics{m_Runtime};
    std::vector<TestCharacter> m_Characters;
    // The last character spawned, whose parameters and steps the journals read.
    AnimatorMonitor* m_Monitor = nullptr;
    AbilityStepDriver* m_Driver = nullptr;
    std::vector<AbilityActiveRecord> m_AbilityJournal;
    std::vector<bool> m_GroundedJournal;
    std::vector<int> m_GroundedSteps;
};

} // namespace chase::testing
