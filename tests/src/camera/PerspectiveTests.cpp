// The perspective switch, the stored choice, the meshes hidden in first person and the bots'
// look source.
#include "CameraFixture.h"

#include "src/camera/CameraSwitchButton.h"
#include "src/camera/FirstPerson.h"
#include "src/camera/LocalLookSource.h"
#include "src/camera/Ragdoll.h"
#include "src/camera/SaveManager.h"
#include "src/camera/ThirdPerson.h"
#include "src/camera/ThirdPersonHunter.h"
#include "src/camera/ThirdPersonObject.h"
#include "src/locomotion/AnimatorMonitor.h"
#include "src/locomotion/PlayerInput.h"
#include "src/network/INetworkCharacter.h"

#include "engine/animation/AnimationController.h"
#include "engine/render/MeshRenderer.h"
#include "engine/settings/SettingsStore.h"

#include <unistd.h>

#include <filesystem>
#include <typeinfo>

namespace {

namespace fs = std::filesystem;
using chase::CameraController;
using chase::CameraSwitchButton;
using chase::CharacterLocomotion;
using chase::SaveManager;
namespace Views = chase::Controller::Camera;

// Checks what a change of perspective does beyond moving the camera: the view the switch picks,
// the choice it stores, the character's meshes that are drawn and where a bot looks from. Each
// test runs on an empty settings store in a temporary folder, opened before it and deleted after
// it. Player() makes a walker the local player, sets its side and then attaches the camera and
// picks the view. The view change reaches the character as an event, on which its skin hides or
// shows its meshes, and DrawnMeshes() counts the result.
class PerspectiveTest : public chase::testing::CameraTest {
protected:
    PerspectiveTest()
    {
        // The process id keeps test processes that run at the same time out of each other's
        // settings.
        m_Folder = fs::temp_directory_path() / ("chase-perspective-" + std::to_string(getpid()));
        // A folder left by an earlier process with the same id could hold a stored choice, so it
        // goes before the store opens.
        fs::remove_all(m_Folder);
        EXPECT_TRUE(engine::SettingsStore::Open(m_Folder));
    }
    ~PerspectiveTest() override
    {
        // Closed first, so that the store is not open on a folder that is being deleted.
        engine::SettingsStore::Close();
        fs::remove_all(m_Folder);
    }

    // The local player's walker, on `side`, followed by `camera` in `view`.
    CharacterLocomotion& Player(CameraController& camera, bool isEnemy, const std::type_info& view)
    {
        CharacterLocomotion& walker = MakeWalker();
        auto* player = walker.GetComponent<chase::PlayerCharacter>();
        player->Initialize(1);
        // Sets just the flag, where SetEnemy() would also put another skin on the character.
        player->IsEnemy = isEnemy;
        EXPECT_EQ(chase::PlayerCharacter::Local(), player);
        camera.AttachCharacter(&walker);
        // Takes the class as a type_info pointer, because the view is known here only at run time;
        // the template form needs it at compile time.
        camera.SetViewType(&view);
        return walker;
    }

    // Meshes of the character drawn now.
    static int DrawnMeshes(const CharacterLocomotion& character)
    {
        int drawn = 0;
        // Visible() is not limited to one character, so the meshes are filtered by whether they
        // hang below this one. A skin counts for whoever wears it now.
        for (const engine::MeshRenderer* mesh : engine::MeshRenderer::Visible()) {
            drawn += mesh->GetTransform().IsChildOf(character.GetTransform()) ? 1 : 0;
        }
        return drawn;
    }

    fs::path m_Folder;
};

TEST_F(PerspectiveTest, NothingStoredMeansThirdPerson)
{
    EXPECT_FALSE(SaveManager::IsFirstPerson());
    SaveManager::SetIsFirstPerson(true);
    // The default of -1 tells a missing key from a stored 0.
    EXPECT_EQ(engine::SettingsStore::GetInt("IsFirstPerson", -1), 1);
    EXPECT_TRUE(SaveManager::IsFirstPerson());
}

TEST_F(PerspectiveTest, TheSwitchTogglesFirstPersonAndTheSidesThirdPersonAndStoresTheChoice)
{
    struct Case {
        bool IsEnemy;
        const std::type_info* From;
        const std::type_info* To;
        int Stored;
    };
    const Case cases[] = {
        {false, &typeid(Views::ThirdPerson), &typeid(Views::FirstPerson), 1},
        {true, &typeid(Views::ThirdPersonHunter), &typeid(Views::FirstPerson), 1},
        {false, &typeid(Views::FirstPerson), &typeid(Views::ThirdPerson), 0},
        {true, &typeid(Views::FirstPerson), &typeid(Views::ThirdPersonHunter), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "enemy " << c.IsEnemy << " from " << c.From->name());
        // Clears the choice of the previous case, so that the value read below was stored by this
        // case's switch.
        engine::SettingsStore::DeleteAll();
        CameraController& camera = MakeCamera("Templates/CameraWithRagdoll");
        CharacterLocomotion& walker = Player(camera, c.IsEnemy, *c.From);
        EXPECT_EQ(CameraSwitchButton::SwitchPerspective(&camera), c.To);
        EXPECT_EQ(typeid(*camera.GetViewType()), *c.To);
        EXPECT_EQ(engine::SettingsStore::GetInt("IsFirstPerson", -1), c.Stored);
        // Both go before the next case, which builds its own camera and expects its own walker to
        // be the local player.
        engine::SceneObject::DestroyImmediate(&camera.GetSceneObject());
        engine::SceneObject::DestroyImmediate(&walker.GetSceneObject());
    }
}

TEST_F(PerspectiveTest, TheSwitchLeavesTheDeadPlayersViewAlone)
{
    CameraController& camera = MakeCamera("Templates/CameraWithRagdoll");
    Player(camera, false, typeid(Views::Ragdoll));
    // Null means that no switch was made. The same answer is given for a null camera, below.
    EXPECT_EQ(CameraSwitchButton::SwitchPerspective(&camera), nullptr);
    EXPECT_EQ(typeid(*camera.GetViewType()), typeid(Views::Ragdoll));
    EXPECT_FALSE(engine::SettingsStore::HasKey("IsFirstPerson")) << "nothing stored";
    EXPECT_EQ(CameraSwitchButton::SwitchPerspective(nullptr), nullptr);
}

TEST_F(PerspectiveTest, FirstPersonHidesEveryBodyMeshOfThePlayerOnlyAndThirdPersonShowsThem)
{
    CameraController& camera = MakeCamera();
    // The bot is the control: no camera follows it, so the player's perspective must not touch its
    // meshes.
    CharacterLocomotion& bot = MakeWalker({4, 0, 0});
    CharacterLocomotion& player = Player(camera, false, typeid(Views::ThirdPerson));
    // The plain skin draws one mesh for each human bone, so a fully visible character counts
    // HumanBoneCount.
    EXPECT_EQ(DrawnMeshes(player), engine::HumanBoneCount);

    camera.SetViewType<Views::FirstPerson>();
    EXPECT_EQ(DrawnMeshes(player), 0);
    EXPECT_EQ(DrawnMeshes(bot), engine::HumanBoneCount);
    // The skeleton itself stays: bones, animator and ragdoll parts are untouched.
    const auto* animator = player.GetComponent<chase::AnimatorMonitor>()->Animator();
    ASSERT_NE(animator, nullptr);
    EXPECT_TRUE(animator->GetBoneTransform(engine::HumanBone::Head)->GetSceneObject().ActiveInHierarchy());

    camera.SetViewType<Views::ThirdPerson>();
    EXPECT_EQ(DrawnMeshes(player), engine::HumanBoneCount);
}

TEST_F(PerspectiveTest, ASkinPutAwayInFirstPersonShowsItsMeshesOnItsNextWearer)
{
    CameraController& camera = MakeCamera();
    CharacterLocomotion& player = Player(camera, false, typeid(Views::FirstPerson));
    chase::CharacterSkin* skin = player.GetComponent<chase::CharacterSkinHandler>()->CurrentSkin();
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(DrawnMeshes(player), 0);

    skin->GetSceneObject().SetActive(false); // put away, as the pool does
    skin->GetTransform().SetParent(nullptr, true);
    // Made without a skin of its own, so that the count below comes from the handed-over skin
    // alone.
    CharacterLocomotion& bot = MakeWalker({4, 0, 0}, 0.0f, false);
    skin->GetSceneObject().SetActive(true);
    bot.GetComponent<chase::CharacterSkinHandler>()->SetSkin(skin);
    // The skin was hidden when it was put away. Its new wearer is not in first person, so that
    // state must not stay with it.
    EXPECT_EQ(DrawnMeshes(bot), engine::HumanBoneCount);

    // The old wearer's perspective no longer reaches the skin; the new one's does.
    camera.SetViewType<Views::ThirdPerson>();
    // The detour through third person is needed: asking for the class that is already current does
    // nothing and would raise no event.
    camera.SetViewType<Views::FirstPerson>();
    EXPECT_EQ(DrawnMeshes(bot), engine::HumanBoneCount);
    // No camera is attached to the bot, so the event is raised by hand on its scene object.
    chase::EventHandler::Execute(&bot.GetSceneObject(), chase::CharacterEvents::OnPerspectiveChanged, true);
    EXPECT_EQ(DrawnMeshes(bot), 0);
}

TEST_F(PerspectiveTest, ABotLooksFromItsSkinsHeadAndThePlayersLookSourceRemovesItself)
{
    // Made directly, without MakeWalker(), so that it wears no skin yet and the look transform is
    // still null.
    engine::SceneObject* bot = Make("Templates/Walker");
    bot->GetComponent<chase::PlayerInput>()->SetEnabled(false);
    auto* look = bot->AddComponent<chase::LocalLookSource>();
    EXPECT_EQ(look->LookTransform(), nullptr);
    Dress(*bot);
    const auto* animator = bot->GetComponent<chase::AnimatorMonitor>()->Animator();
    ASSERT_NE(animator, nullptr);
    EXPECT_EQ(look->LookTransform(), animator->GetBoneTransform(engine::HumanBone::Head));
    EXPECT_EQ(look->GetLookPosition(), look->LookTransform()->Position());
    EXPECT_EQ(bot->GetComponent<CharacterLocomotion>()->LookSource(), nullptr)
        << "announced as a LocalLookSource, which no ILookSource listener hears";

    // On the owner's character (this walker carries the player's input) it goes at spawn.
    look->OnSpawned();
    m_Runtime.RunFrames(1);
    EXPECT_EQ(bot->GetComponent<chase::LocalLookSource>(), nullptr);
}

} // namespace
