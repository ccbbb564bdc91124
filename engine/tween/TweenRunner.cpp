/*
 * Passes the frame's game-time delta to the shared tween pass.
 */
#include "engine/tween/TweenRunner.h"

#include "engine/core/Time.h"
#include "engine/tween/Tween.h"

namespace engine {

void TweenRunner::OnUpdate() { Tween::Tick(Time::DeltaTime()); }

} // namespace engine
