/*
 * Flies a camera with the mouse and keys. Each update settles the mouse capture, then turns, then
 * moves, so movement follows the direction just set. Yaw and pitch are kept as numbers and the
 * rotation is rebuilt from them, so rotation set elsewhere is overwritten until OnEnable reads the
 * angles again.
 */
#include "engine/render/FreeCamera.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"

#include <SDL_scancode.h>

namespace engine {

namespace {

// Degrees; stopping short of 90 keeps the view from tipping over the vertical.
constexpr float PitchLimit = 89.0f;
constexpr float WheelStep = 1.2f;
constexpr float MinSpeed = 0.25f;
constexpr float MaxSpeed = 500.0f;

// Euler pitch read back in [0, 360) becomes the signed angle it stands for.
float SignedAngle(float degrees) { return degrees > 180.0f ? degrees - 360.0f : degrees; }

} // namespace

void FreeCamera::SetMoveSpeed(float metresPerSecond)
{
    if (!(metresPerSecond > 0.0f)) {
        Log::Error("FreeCamera.SetMoveSpeed: must be positive, not {}", metresPerSecond);
        return;
    }
    m_MoveSpeed = metresPerSecond;
}

void FreeCamera::SetFastMultiplier(float factor)
{
    if (!(factor >= 1.0f)) {
        Log::Error("FreeCamera.SetFastMultiplier: must be at least 1, not {}", factor);
        return;
    }
    m_FastMultiplier = factor;
}

void FreeCamera::OnEnable()
{
    // Continue from wherever the camera was put.
    const Vector3 angles = GetTransform().EulerAngles();
    m_Yaw = angles.y;
    // A pitch read back as 350 becomes -10; without that step the clamp would turn it into 89.
    m_Pitch = Mathf::Clamp(SignedAngle(angles.x), -PitchLimit, PitchLimit);
}

void FreeCamera::OnDisable()
{
    // Releases only a capture this camera made, so one taken by other code stays.
    if (m_CapturedMouse) {
        Input::SetMouseCaptured(false);
        m_CapturedMouse = false;
    }
}

void FreeCamera::OnUpdate()
{
    UpdateCapture();
    Look();
    Fly();
}

void FreeCamera::UpdateCapture()
{
    const bool looking = Input::GetMouseButton(MouseButton::Right);
    if (looking && !Input::MouseCaptured()) {
        Input::SetMouseCaptured(true);
        m_CapturedMouse = true;
    } else if (!looking && m_CapturedMouse) {
        Input::SetMouseCaptured(false);
        m_CapturedMouse = false;
    }
}

void FreeCamera::Look()
{
    m_Yaw += Input::GetAxisRaw("Mouse X");
    m_Pitch = Mathf::Clamp(m_Pitch - Input::GetAxisRaw("Mouse Y"), -PitchLimit, PitchLimit);
    GetTransform().SetRotation(Quaternion::Euler(m_Pitch, m_Yaw, 0.0f));
}

void FreeCamera::Fly()
{
    // Returning here skips the wheel too, so scrolling leaves the speed alone unless the right
    // button is held.
    if (m_FlyOnlyWhileLooking && !Input::GetMouseButton(MouseButton::Right)) {
        return;
    }
    const float scroll = Input::MouseScrollDelta();
    if (scroll != 0.0f) {
        // Multiplying makes each step feel alike at any speed: from 10, a scroll of 2 gives 14.4
        // and -1 about 8.3. The range applies only here; SetMoveSpeed may set 800, and the next
        // scroll brings it to 500 or less.
        m_MoveSpeed = Mathf::Clamp(m_MoveSpeed * std::pow(WheelStep, scroll), MinSpeed, MaxSpeed);
    }
    float rise = 0.0f;
    if (Input::GetKey(SDL_SCANCODE_E)) {
        rise += 1.0f;
    }
    if (Input::GetKey(SDL_SCANCODE_Q)) {
        rise -= 1.0f;
    }
    Transform& transform = GetTransform();
    // Rise follows the world's up, not the camera's, so E climbs straight up even while looking
    // down.
    const Vector3 direction = transform.Right() * Input::GetAxisRaw("Horizontal") +
                              transform.Forward() * Input::GetAxisRaw("Vertical") + Vector3::Up() * rise;
    const float speed = m_MoveSpeed * (Input::GetButton("Run") ? m_FastMultiplier : 1.0f);
    // Clamping to length 1 stops diagonals being faster (forward plus right would be 1.41) yet
    // keeps smaller inputs. Unscaled time keeps the flight independent of the game's time scale.
    transform.Translate(Vector3::ClampMagnitude(direction, 1.0f) * speed * Time::UnscaledDeltaTime());
}

} // namespace engine
