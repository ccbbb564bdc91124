/*
 * Feeds broken asset files to Assets and checks what is logged and what survives. The table drives
 * one parameterised test: each row names an asset, how to load it, whether something usable comes
 * out, and the level and start of the expected log message. BadValuesTest then looks at the loaded
 * objects themselves, to show that a bad value leaves its own field at the default and its good
 * neighbours set.
 */
#include "AssetsFixture.h"

#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using chase::testing::Probe;
using chase::testing::Team;
using chase::testing::TestJump;
using chase::testing::TestModeData;
using engine::Assets;
using engine::LogCapture;
using engine::LogLevel;
using engine::SceneObject;

// Template stops after loading. Copy also instantiates the template, which the rows about object
// references and override paths need. DataAsset loads the path as a TestModeData.
enum class LoadAs { Template, Copy, DataAsset };

// The strings are not copied, so they must outlive the case; the table uses literals.
struct BadDataCase {
    // Serves as the test's name in GoogleTest, so it must be unique and made of letters, digits or
    // underscores.
    const char* Name;
    LoadAs How;
    // Relative to the fixture root and without .json. One row steps out of the root on purpose.
    const char* Path;
    // Whether the template, copy or data asset still comes out (without the bad part).
    bool Loads;
    // Compared exactly. In the table every Warning row still loads, while Error rows go both ways:
    // an unresolved reference leaves a usable copy, malformed JSON leaves nothing.
    LogLevel Level;
    // The whole message, or the start of it: file, object path, component, field, what is wrong.
    const char* Message;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const BadDataCase& bad, std::ostream* out) { *out << bad.Name; }

// Several rows share Broken/BadFields, since one load of it reports many faults; each row looks
// for its own message and ignores the others. Rows may give just the start of a message, as in
// 'expected a number' without the value found. A new row needs a unique name, a fixture file and
// the message with its place in the data: file, object path, component and field as far as they
// apply.
const BadDataCase Cases[] = {
    {"MalformedJson", LoadAs::Template, "Broken/Malformed", false, LogLevel::Error,
     "Broken/Malformed.json: malformed JSON: parse error at line 1, column 26"},
    {"MissingFile", LoadAs::Template, "Broken/Missing", false, LogLevel::Error, "Broken/Missing.json: asset not found"},
    {"UnknownComponentType", LoadAs::Template, "Broken/UnknownComponent", false, LogLevel::Error,
     "Broken/UnknownComponent.json: object 'Root/Child': unknown component type 'Nope'"},
    {"FieldOfTheWrongType", LoadAs::Template, "Broken/BadFields", true, LogLevel::Warning,
     "Broken/BadFields.json: object 'Root', component 'Probe', field 'm_Speed': expected a number, got the string "
     "\"fast\""},
    {"UnknownFieldName", LoadAs::Template, "Broken/BadFields", true, LogLevel::Warning,
     "Broken/BadFields.json: object 'Root', component 'Probe': unknown field 'm_Sped'"},
    {"UnknownEnumName", LoadAs::Template, "Broken/BadFields", true, LogLevel::Warning,
     "Broken/BadFields.json: object 'Root', component 'Probe', field 'm_Team': 'Pirate' is not a value of Team "
     "(Survivor, Enemy)"},
    {"BadFieldInAListElement", LoadAs::Template, "Broken/BadFields", true, LogLevel::Warning,
     "Broken/BadFields.json: object 'Root', component 'Probe', field 'm_Abilities[0].m_Force': expected a number"},
    {"UnknownTypeInAPolymorphicList", LoadAs::Template, "Broken/BadFields", true, LogLevel::Error,
     "Broken/BadFields.json: object 'Root/Child', component 'Probe', field 'm_Abilities[1]': unknown type 'Teleport'"},
    {"VectorOfTheWrongLength", LoadAs::Template, "Broken/BadFields", true, LogLevel::Warning,
     "Broken/BadFields.json: object 'Root/Child', component 'Probe', field 'm_Points[0]': expected a vector [x, y, z]"},
    {"LayerOutOfRange", LoadAs::Template, "Broken/BadFields", true, LogLevel::Warning,
     "Broken/BadFields.json: object 'Root', field 'layer': 40 is outside 0 to 31"},
    {"MissingReferencedAsset", LoadAs::Template, "Broken/BadFields", true, LogLevel::Error,
     "Broken/BadFields.json: object 'Root', component 'Probe', field 'm_Mode': asset 'Modes/Nowhere' could not be "
     "loaded as 'TestModeData'"},
    {"UnresolvedReferencePath", LoadAs::Copy, "Broken/BadFields", true, LogLevel::Error,
     "Broken/BadFields.json: object 'Root', component 'Probe', field 'm_Target': reference 'Body/Hed' does not "
     "resolve: 'Body' has no child 'Hed'"},
    {"ReferenceToAMissingComponent", LoadAs::Copy, "Broken/BadFields", true, LogLevel::Error,
     "Broken/BadFields.json: object 'Root', component 'Probe', field 'm_Sensor': reference 'Body' does not resolve: "
     "'Body' has no component 'Sensor'"},
    {"MissingNestedTemplate", LoadAs::Template, "Broken/MissingNested", false, LogLevel::Error,
     "Broken/MissingNested.json: field 'template': nested template 'Templates/Nowhere' could not be loaded"},
    {"TemplateNestingItself", LoadAs::Template, "Broken/Recursive", false, LogLevel::Error,
     "Broken/Recursive.json: object 'Loop', field 'template': nested template 'Broken/Recursive' contains itself"},
    {"OverridePathThatLeadsNowhere", LoadAs::Copy, "Broken/BadOverride", true, LogLevel::Error,
     "Broken/BadOverride.json: object 'Character': override path 'Bodyy' names no object of template "
     "'Templates/Character'"},
    {"OverrideOfAMissingComponent", LoadAs::Copy, "Broken/BadOverride", true, LogLevel::Error,
     "Broken/BadOverride.json: object 'Character/Body': override of component 'Probe', which the object does not "
     "have"},
    {"UnknownDataAssetType", LoadAs::DataAsset, "Broken/UnknownType", false, LogLevel::Error,
     "Broken/UnknownType.json: unknown type 'Nope'"},
    {"DataAssetIntegerOutOfRange", LoadAs::DataAsset, "Broken/BadAsset", true, LogLevel::Warning,
     "Broken/BadAsset.json: type 'TestModeData', field 'm_Index': 300 is outside 0 to 255"},
    {"ObjectReferenceInADataAsset", LoadAs::DataAsset, "Broken/BadAsset", true, LogLevel::Warning,
     "Broken/BadAsset.json: type 'TestModeData', field 'm_Owner': reference 'Player': only templates and scenes can "
     "refer to scene objects"},
    {"DataAssetReferringToItself", LoadAs::DataAsset, "Broken/SelfReference", true, LogLevel::Error,
     "Broken/SelfReference.json: type 'TestModeData', field 'm_Next': asset 'Broken/SelfReference' could not be "
     "loaded as 'TestModeData'"},
    {"DataAssetOfAnotherClass", LoadAs::DataAsset, "Broken/OtherClass", false, LogLevel::Error,
     "Broken/OtherClass.json: holds a 'TestSkinData', not a 'TestModeData'"},
    {"TemplateLoadedAsADataAsset", LoadAs::DataAsset, "Templates/Character", false, LogLevel::Error,
     "Templates/Character.json: not a data asset (it has no \"type\")"},
    {"NumberTooLargeForADouble", LoadAs::Template, "Broken/Overflow", false, LogLevel::Error,
     "Broken/Overflow.json: malformed JSON: number overflow parsing '1e400'"},
    {"JsonNestedTooDeep", LoadAs::Template, "Broken/DeepJson", false, LogLevel::Error,
     "Broken/DeepJson.json: malformed JSON: nested deeper than 256 levels"},
    {"ObjectsNestedTooDeep", LoadAs::Template, "Broken/DeepObjects", false, LogLevel::Error,
     "Broken/DeepObjects.json: objects nested deeper than 64 levels"},
    {"ChildrenThatAreNotAList", LoadAs::Template, "Broken/BadChildren", false, LogLevel::Error,
     "Broken/BadChildren.json: object 'Root', field 'children': expected an array, got the number 5"},
    {"PathOutsideTheAssetsRoot", LoadAs::DataAsset, "../secret", false, LogLevel::Error,
     "Assets: '../secret' is not an asset path"},
};

class BadDataTest : public chase::testing::AssetsTest, public ::testing::WithParamInterface<BadDataCase> {};

// A row passes when the outcome matches Loads and at least one captured line has the right level
// and begins with the expected message. Other lines do not fail it.
TEST_P(BadDataTest, IsLoggedWithItsPlaceInTheDataAndDoesNotCrash)
{
    const BadDataCase& bad = GetParam();
    // Must exist before the load, or the messages would be missed.
    const LogCapture log;
    bool loaded = false;
    if (bad.How == LoadAs::DataAsset) {
        // The class asked for matters: the row with a TestSkinData file fails because it is not a
        // TestModeData.
        loaded = Assets::Load<TestModeData>(bad.Path) != nullptr;
    } else if (const auto loadedTemplate = Assets::LoadTemplate(bad.Path)) {
        // A Template row is done once the template is there, and the || then skips Instantiate.
        // For a Copy row the result of Instantiate decides. If the template did not load, this
        // branch is not entered and loaded stays false.
        loaded = bad.How == LoadAs::Template || loadedTemplate->Instantiate() != nullptr;
    }
    EXPECT_EQ(loaded, bad.Loads);

    bool found = false;
    std::string lines;
    // Runs through every line even after a match, because the failure message below prints the
    // whole log.
    for (const engine::LogLine& line : log.Lines()) {
        found = found || (line.Level == bad.Level && line.Message.starts_with(bad.Message));
        lines += "\n  " + line.Message;
    }
    EXPECT_TRUE(found) << "expected: " << bad.Message << "\nlogged:" << lines;
}

// Uses the row's name in place of an index, so a failing case can be found and run by name.
INSTANTIATE_TEST_SUITE_P(Cases, BadDataTest, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<BadDataCase>& info) { return info.param.Name; });

// A fixture of its own because these tests take no parameter, which BadDataTest would require.
class BadValuesTest : public chase::testing::AssetsTest {};

// Uses the same two fixture files as the table, but reads the resulting values instead of the log.
TEST_F(BadValuesTest, LeaveOnlyTheirOwnFieldsAtTheDefault)
{
    const auto broken = Assets::LoadTemplate("Broken/BadFields");
    ASSERT_NE(broken, nullptr);
    SceneObject* root = broken->Instantiate();
    ASSERT_NE(root, nullptr);
    // The file asks for layer 40. It is refused, not cut to 31 or wrapped to 8.
    EXPECT_EQ(root->Layer(), 0);

    const Probe& probe = *root->GetComponent<Probe>();
    EXPECT_EQ(probe.m_Count, 12) << "the good field is set";
    // The text given for the number, the unknown team name, the unresolved references and the
    // missing mode each leave their field as it was constructed.
    EXPECT_EQ(probe.m_Speed, 2.5f);
    EXPECT_EQ(probe.m_Team, Team::Survivor);
    EXPECT_EQ(probe.m_Target.Get(), nullptr);
    EXPECT_EQ(probe.m_Sensor.Get(), nullptr);
    EXPECT_EQ(probe.m_Mode, nullptr);
    ASSERT_EQ(probe.m_Abilities.size(), 1u) << "a bad field inside an element spoils only that field";
    // The element was created before its bad m_Force was met, so it stays in the list with the
    // default 4. The cast relies on the size check above and on the element being a TestJump.
    EXPECT_EQ(static_cast<const TestJump&>(*probe.m_Abilities[0]).m_Force, 4.0f);

    // Child carries the two list faults. They differ from the one above: there the element's type
    // was known and could be kept.
    const Probe& child = *root->GetTransform().Find("Child")->GetSceneObject().GetComponent<Probe>();
    EXPECT_TRUE(child.m_Abilities.empty()) << "an element of an unknown type spoils the whole list";
    // One vector of the wrong length empties the list in the same way.
    EXPECT_TRUE(child.m_Points.empty());

    const auto asset = Assets::Load<TestModeData>("Broken/BadAsset");
    ASSERT_NE(asset, nullptr);
    // The good value from the file, different from the 4 the constructor sets.
    EXPECT_EQ(asset->m_PlayerCount, 6);
    // 300 does not fit 0 to 255. The field keeps 0, neither cut to 255 nor wrapped to 44.
    EXPECT_EQ(asset->m_Index, 0);
    EXPECT_EQ(asset->m_Next, nullptr);
}

} // namespace
