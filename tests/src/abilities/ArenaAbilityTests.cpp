// The player's character, built from its template and wearing a survivor skin, on the real arena
// (assets/Maps/Arena), driven by scripted buttons and sticks as a headless run drives it: it runs
// at the platform (x 6..14, z 4..12, top at 2 m) and jumps onto it, walks off its east ledge
// (a fall from 2 m) and runs along the floor.
//
// What the jump can do: the template's jump leaves the ground at 12 m/s (0.1714 per kg of the
// 70 kg body), which the motor turns into a jump of about 2.45 m, with the feet above 2 m for
// 0.4 s; at a run (about 6 m/s in the air) that carries the character over the platform's edge.
// The skin's jump pose takes off 0.12 s after the button, through the "OnAnimatorJump" event.
#include "src/abilities/Ability.h"
#include "src/abilities/CharacterAbilities.h"
#include "src/abilities/Fall.h"
#include "src/abilities/Jump.h"
#include "src/abilities/SpeedChange.h"
#include "src/characters/CharacterSkin.h"
#include "src/characters/CharacterSkinHandler.h"
#include "src/core/EventHandler.h"
#include "src/game/CharacterEvents.h"
#include "app/chase/ChaseTypes.h"
#include "src/locomotion/AnimatorMonitor.h"
#include "src/locomotion/CharacterLocomotion.h"
#include "src/locomotion/MovementType.h"
#include "src/locomotion/PlayerInput.h"
#include "src/locomotion/PlayerLocomotionHandler.h"

#include "engine/assets/Assets.h"
#include "engine/assets/Template.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/math/Pose.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "support/RuntimeFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace chase {
namespace {

using ::testing::ElementsAre;
using engine::Input;
using engine::Vector3;

// Horizontal speed of a run on the ground: gain 0.8 x 2.3 per step against damping 0.36 (m/s).
constexpr float RunSpeed = 0.8f * 2.3f / 0.36f;

class ArenaAbilityTest : public chase::testing::RuntimeTest {
protected:
    ArenaAbilityTest()
    {
        RegisterChaseTypes();
        m_Runtime.AddSystem(m_Input);
        const auto arena = engine::Assets::LoadTemplate("Maps/Arena");
        EXPECT_NE(arena, nullptr);
        arena->Instantiate();

        const auto player = engine::Assets::LoadTemplate("Templates/Player");
        EXPECT_NE(player, nullptr);
        m_Player = player->Instantiate(engine::Pose{{10.0f, 0.0f, -4.0f}, engine::Quaternion::Identity()});
        m_Motor = m_Player->GetComponent<CharacterLocomotion>();
        m_Abilities = m_Player->GetComponent<CharacterAbilities>();
        const auto skin = engine::Assets::LoadTemplate("Skins/Sunny");
        EXPECT_NE(skin, nullptr);
        m_Player->GetComponent<CharacterSkinHandler>()->SetSkin(skin->Instantiate()->GetComponent<CharacterSkin>());

        EventHandler::Subscribe(m_Player, CharacterEvents::OnCharacterAbilityActive,
                                engine::Callback<void(Ability*, bool)>::Bind<&ArenaAbilityTest::OnAbilityActive>(this));
        EventHandler::Subscribe(m_Player, CharacterEvents::OnCharacterIsGroundedChanged,
                                engine::Callback<void(bool)>::Bind<&ArenaAbilityTest::OnGroundedChanged>(this));
    }
    ~ArenaAbilityTest() override
    {
        EventHandler::Unsubscribe(m_Player, CharacterEvents::OnCharacterAbilityActive,
                                  engine::Callback<void(Ability*, bool)>::Bind<&ArenaAbilityTest::OnAbilityActive>(this));
        EventHandler::Unsubscribe(m_Player, CharacterEvents::OnCharacterIsGroundedChanged,
                                  engine::Callback<void(bool)>::Bind<&ArenaAbilityTest::OnGroundedChanged>(this));
        Input::ClearScripted();
        m_Runtime.GetWorld().DestroyAll();
        m_Runtime.RemoveSystem(m_Input);
        engine::Physics::ResetSettings();
    }

    void OnAbilityActive(Ability* ability, bool active)
    {
        m_Journal.push_back(std::string(active ? "+" : "-") + Name(ability));
    }
    void OnGroundedChanged(bool grounded) { m_Journal.push_back(grounded ? "grounded" : "airborne"); }

    const char* Name(const Ability* ability) const
    {
        if (ability == m_Abilities->GetAbility<Jump>()) {
            return "Jump";
        }
        if (ability == m_Abilities->GetAbility<Fall>()) {
            return "Fall";
        }
        if (ability == m_Abilities->GetAbility<SpeedChange>()) {
            return "Run";
        }
        return "other";
    }

    void Stick(float horizontal, float vertical)
    {
        Input::SetScriptedAxis("Horizontal", horizontal);
        Input::SetScriptedAxis("Vertical", vertical);
    }

    // Frames until `done` holds (at most ten seconds of them); false if it never did.
    bool RunUntil(const std::function<bool()>& done)
    {
        for (int frame = 0; frame < 600; ++frame) {
            if (done()) {
                return true;
            }
            m_Runtime.RunFrame();
        }
        return done();
    }

    void Press(std::string_view button)
    {
        Input::SetScriptedButton(button, true);
        m_Runtime.RunFrame();
        Input::SetScriptedButton(button, false);
    }

    Vector3 Feet() const { return m_Motor->Position(); }

    engine::PhysicsWorld m_Physics{m_Runtime};
    engine::InputSystem m_Input;
    engine::SceneObject* m_Player = nullptr;
    CharacterLocomotion* m_Motor = nullptr;
    CharacterAbilities* m_Abilities = nullptr;
    std::vector<std::string> m_Journal;
};

TEST_F(ArenaAbilityTest, ThePlayerJumpsOntoThePlatformDropsFromItsLedgeAndRuns)
{
    ASSERT_TRUE(m_Player->GetComponent<AnimatorMonitor>()->IsHuman());
    ASSERT_TRUE(RunUntil([&] { return m_Motor->IsGrounded(); }));
    m_Journal.clear();

    // North at a run towards the platform's south face (z = 4); jump 4 m short of it.
    Stick(0.0f, 1.0f);
    Input::SetScriptedButton("Run", true);
    ASSERT_TRUE(RunUntil([&] { return Feet().z >= 0.0f; }));
    Press("Jump");
    ASSERT_TRUE(RunUntil([&] { return !m_Abilities->IsAbilityActive<Jump>(); }));
    // The landing counts from 0.32 m above the ground; the feet touch down a few steps later.
    m_Runtime.RunFrames(20);
    EXPECT_NEAR(Feet().y, 2.0f, 0.03f) << "at z " << Feet().z;
    EXPECT_GT(Feet().z, 4.0f);
    EXPECT_LT(Feet().z, 12.0f);
    EXPECT_THAT(m_Journal, ElementsAre("+Run", "+Jump", "airborne", "grounded", "-Jump"));

    // East off the ledge (x = 14), walking.
    m_Journal.clear();
    Input::SetScriptedButton("Run", false);
    Stick(1.0f, 0.0f);
    ASSERT_TRUE(RunUntil([&] { return Feet().x > 15.0f && m_Motor->IsGrounded(); }));
    m_Runtime.RunFrames(20);
    EXPECT_NEAR(Feet().y, 0.0f, 0.03f);
    // The fall listens to the landing only while it runs, so it hears it before this journal.
    EXPECT_THAT(m_Journal, ElementsAre("-Run", "airborne", "+Fall", "-Fall", "grounded"));

    // South along the floor at a run.
    m_Journal.clear();
    Stick(0.0f, -1.0f);
    Input::SetScriptedButton("Run", true);
    ASSERT_TRUE(RunUntil([&] { return Feet().z < 0.0f; }));
    const Vector3 velocity = m_Motor->Velocity();
    EXPECT_NEAR(Vector3(velocity.x, 0.0f, velocity.z).Magnitude(), RunSpeed, 0.2f);
    EXPECT_THAT(m_Journal, ElementsAre("+Run"));
}

} // namespace
} // namespace chase
