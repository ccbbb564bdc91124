/*
 * Tells the engine's loader about the classes that the asset tests build from fixture files, and
 * records when their hooks run. Each Describe pairs a field name with a member, while
 * RegisterTestTypes pairs type names with classes so that data can ask for them by name. The hooks
 * of Probe and Sensor append to one journal shared by the whole process, which lets tests compare
 * the order across objects.
 */
#include "TestTypes.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/core/SceneObject.h"

namespace chase::testing {

using engine::FieldList;

// The list is created on the first call and lives until the process ends. Callers get a reference
// to it, so entries pile up across tests unless the journal is cleared between them.
std::vector<std::string>& HookJournal()
{
    static std::vector<std::string> journal;
    return journal;
}

namespace {
// The type is passed as text; a Sensor created on the object "Body" gives "Body:Sensor:Create".
void Record(const engine::Component& component, const char* type, const char* hook)
{
    HookJournal().push_back(component.GetSceneObject().Name() + ":" + type + ":" + hook);
}
} // namespace

void Sensor::Describe(FieldList<Sensor>& fields) { fields.Add("m_Radius", &Sensor::m_Radius); }
void Sensor::OnCreate() { Record(*this, "Sensor", "Create"); }
void Sensor::OnEnable() { Record(*this, "Sensor", "Enable"); }

void TestAbility::Describe(FieldList<TestAbility>& fields)
{
    fields.Add("m_StartDelay", &TestAbility::m_StartDelay).Add("m_Effect", &TestAbility::m_Effect);
}

void TestJump::Describe(FieldList<TestJump>& fields)
{
    // Brings in m_StartDelay and m_Effect from the base class. Without it a TestJump would
    // describe m_Force alone.
    fields.Inherit<TestAbility>();
    fields.Add("m_Force", &TestJump::m_Force);
}

void TestRun::Describe(FieldList<TestRun>& fields)
{
    fields.Inherit<TestAbility>();
    fields.Add("m_Multiplier", &TestRun::m_Multiplier);
}

void TestModeData::Describe(FieldList<TestModeData>& fields)
{
    fields.Add("m_Index", &TestModeData::m_Index)
        .Add("m_PlayerCount", &TestModeData::m_PlayerCount)
        .Add("m_Tags", &TestModeData::m_Tags)
        .Add("m_ModeTemplate", &TestModeData::m_ModeTemplate)
        .Add("m_Next", &TestModeData::m_Next)
        .Add("m_Owner", &TestModeData::m_Owner);
}

void TestEventModeData::Describe(FieldList<TestEventModeData>& fields)
{
    fields.Inherit<TestModeData>();
    fields.Add("m_EventLength", &TestEventModeData::m_EventLength);
}

void TestSkinData::Describe(FieldList<TestSkinData>& fields)
{
    fields.Add("m_SkinTemplate", &TestSkinData::m_SkinTemplate);
}

void TestPreload::Describe(FieldList<TestPreload>& fields)
{
    // This record has no entry in RegisterTestTypes: its type is fixed by the list that holds it,
    // so data never has to name it.
    fields.Add("m_Template", &TestPreload::m_Template).Add("m_Count", &TestPreload::m_Count);
}

void Probe::Describe(FieldList<Probe>& fields)
{
    // m_SensorRadiusAtCreate is left out on purpose: it is a result written by OnCreate, not
    // something a file sets.
    fields.Add("m_Flag", &Probe::m_Flag)
        .Add("m_Count", &Probe::m_Count)
        .Add("m_Speed", &Probe::m_Speed)
        .Add("m_Label", &Probe::m_Label)
        .Add("m_Stick", &Probe::m_Stick)
        .Add("m_Offset", &Probe::m_Offset)
        .Add("m_Turn", &Probe::m_Turn)
        .Add("m_Team", &Probe::m_Team)
        .Add("m_Weights", &Probe::m_Weights)
        .Add("m_Slots", &Probe::m_Slots)
        .Add("m_Names", &Probe::m_Names)
        .Add("m_Points", &Probe::m_Points)
        .Add("m_Target", &Probe::m_Target)
        .Add("m_Anchor", &Probe::m_Anchor)
        .Add("m_Sensor", &Probe::m_Sensor)
        .Add("m_Sibling", &Probe::m_Sibling)
        .Add("m_Panels", &Probe::m_Panels)
        .Add("m_Abilities", &Probe::m_Abilities)
        .Add("m_Mode", &Probe::m_Mode)
        .Add("m_Spawn", &Probe::m_Spawn)
        .Add("m_Preloads", &Probe::m_Preloads);
}

void Probe::OnCreate()
{
    Record(*this, "Probe", "Create");
    // Reads the radius now, because a later read couldn't tell whether it was set in time. An
    // empty handle leaves the field at -1.
    if (const Sensor* sensor = m_Sensor.Get()) {
        m_SensorRadiusAtCreate = sensor->m_Radius;
    }
}

void Probe::OnEnable() { Record(*this, "Probe", "Enable"); }

void RegisterTestTypes()
{
    using engine::TypeRegistry;
    TypeRegistry::RegisterComponent<Probe>("Probe");
    TypeRegistry::RegisterComponent<Sensor>("Sensor");
    // The second type is the base under which the class can be created, so a list of TestAbility
    // accepts both kinds. The first type decides the actual object.
    TypeRegistry::RegisterObject<TestJump, TestAbility>("TestJump");
    TypeRegistry::RegisterObject<TestRun, TestAbility>("TestRun");
    TypeRegistry::RegisterObject<TestModeData>("TestModeData");
    TypeRegistry::RegisterObject<TestEventModeData, TestModeData>("TestEventModeData");
    TypeRegistry::RegisterObject<TestSkinData>("TestSkinData");
    TypeRegistry::RegisterEnum<Team>("Team", {{"Survivor", Team::Survivor}, {"Enemy", Team::Enemy}});
}

} // namespace chase::testing
