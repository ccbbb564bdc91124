/*
 * Turns the path of a NavMeshAgent into input and a heading for the character's motor: the agent
 * plans, the character moves. OnInitialize stops the agent from moving the object or crossing
 * links by itself. UpdateAbility then sets m_InputVector and m_Rotation before calling the base
 * class, and PostUpdate reports the position reached back to the agent. SetDestination starts the
 * ability once the agent accepts a target, and the landing, death and revive events bring agent
 * and body back into step.
 */
#include "src/ai/NavMeshAgentMovement.h"

#include "src/abilities/CharacterAbilities.h"
#include "src/abilities/Fall.h"
#include "src/abilities/Jump.h"
#include "src/core/EventHandler.h"
#include "src/game/CharacterEvents.h"
#include "src/locomotion/CharacterLocomotion.h"

#include "engine/assets/FieldList.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshAgent.h"

namespace chase {

namespace {

using engine::OffMeshLinkType;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

using GroundedAction = EventHandler::Action<bool>;
using DeathAction = EventHandler::Action<Vector3, Vector3>;
using ReviveAction = EventHandler::Action<>;

// Remaining path (m) within which the character stops steering and turns to the destination
// rotation.
constexpr float StopDistance = 0.01f;
// Squared horizontal distance (m^2) to a jump link's end within which an airborne character
// stops steering towards it.
constexpr float LinkEndReach = 0.1f;

} // namespace

void NavMeshAgentMovement::Describe(engine::FieldList<NavMeshAgentMovement>& fields)
{
    fields.Inherit<PathfindingMovement>();
    fields.Add("m_RotationOverride", &NavMeshAgentMovement::m_RotationOverride);
    fields.Add("m_ArrivedDistance", &NavMeshAgentMovement::m_ArrivedDistance);
    fields.Add("m_ManualOffMeshLinkName", &NavMeshAgentMovement::m_ManualOffMeshLinkName);
    fields.Add("m_JumpAcrossManualOffMeshLink", &NavMeshAgentMovement::m_JumpAcrossManualOffMeshLink);
}

bool NavMeshAgentMovement::AgentEnabled() const
{
    return m_NavigationAgent != nullptr && m_NavigationAgent->IsActiveAndEnabled();
}

Vector3 NavMeshAgentMovement::Position() const { return m_Transform->Position(); }

bool NavMeshAgentMovement::HasArrived() const
{
    // Without an agent the character never counts as arrived.
    return m_NavigationAgent != nullptr && m_NavigationAgent->RemainingDistance() <= m_ArrivedDistance;
}

bool NavMeshAgentMovement::SetDestination(const Vector3& target)
{
    // Identity stands for "no facing asked for" (see FaceTheDestination), so a new destination
    // drops the facing wanted at the old one.
    m_DestinationRotation = Quaternion::Identity();
    if (m_NavigationAgent == nullptr) {
        return false;
    }
    // Already under way: only the goal changes and the ability is not started again.
    if (m_NavigationAgent->HasPath() && IsActive()) {
        return m_NavigationAgent->SetDestination(target);
    }
    // The ability starts only after the agent, standing on the mesh, has taken the target. True
    // means that the target was accepted; the outcome of StartAbility is not looked at.
    if (m_NavigationAgent->IsOnNavMesh() && m_NavigationAgent->SetDestination(target)) {
        StartAbility();
        return true;
    }
    return false;
}

Vector3 NavMeshAgentMovement::GetDestination() const
{
    return m_NavigationAgent != nullptr ? m_NavigationAgent->Destination() : Position();
}

void NavMeshAgentMovement::Teleport(const Vector3& position)
{
    if (m_NavigationAgent != nullptr) {
        m_NavigationAgent->Warp(position);
    }
}

bool NavMeshAgentMovement::CanStartAbility()
{
    return PathfindingMovement::CanStartAbility() && m_NavigationAgent != nullptr && m_NavigationAgent->IsOnNavMesh();
}

bool NavMeshAgentMovement::CanStopAbility()
{
    if (!PathfindingMovement::CanStopAbility()) {
        return false;
    }
    // A disabled agent has no arrival to wait for, so nothing holds the ability back.
    if (!AgentEnabled()) {
        return true;
    }
    // A path still being computed says nothing about arrival, so the ability goes on until a
    // finished path has no more than m_ArrivedDistance left.
    return m_NavigationAgent->HasPath() && !m_NavigationAgent->PathPending() &&
           m_NavigationAgent->RemainingDistance() <= m_ArrivedDistance;
}

void NavMeshAgentMovement::UpdateAbility()
{
    if (m_NavigationAgent == nullptr) {
        PathfindingMovement::UpdateAbility();
        return;
    }
    // The agent chooses the heading; without a path or a link the bot stands, facing as it does.
    m_NavigationAgent->SetUpdateRotation(true);
    // Cleared on each tick: when neither a link nor the path sets it below, the last input would
    // otherwise keep the bot walking.
    m_InputVector = Vector2::Zero();
    Quaternion heading = Quaternion::LookRotation(m_Transform->Forward(), m_Transform->Up());

    // A jump link takes over the input for this tick. A drop link returns false, so ordinary path
    // steering carries the bot on.
    const bool linkHandled = m_NavigationAgent->IsOnOffMeshLink() && UpdateOffMeshLink();
    if (!linkHandled && FollowsPath()) {
        SteerAlongPath(heading);
    }

    // The heading's yaw and the input go to the motor.
    m_Rotation.y = heading.EulerAngles().y;
    PathfindingMovement::UpdateAbility();
}

bool NavMeshAgentMovement::FollowsPath() const
{
    return m_NavigationAgent->HasPath() && !m_NavigationAgent->IsStopped();
}

void NavMeshAgentMovement::SteerAlongPath(Quaternion& heading)
{
    const engine::NavMeshAgent& agent = *m_NavigationAgent;
    if (agent.RemainingDistance() <= StopDistance) {
        FaceTheDestination(heading);
        return;
    }
    Vector3 direction = agent.DesiredVelocity();
    // The agent can ask for no velocity while there is still way to go; heading straight for the
    // destination keeps the input from being zero.
    if (direction.SqrMagnitude() == 0.0f) {
        direction = agent.Destination() - Position();
    }
    m_InputVector = InputTowards(direction, heading);
}

void NavMeshAgentMovement::FaceTheDestination(Quaternion& heading) const
{
    if (!(m_DestinationRotation == Quaternion::Identity())) {
        heading = m_DestinationRotation;
    }
}

Vector2 NavMeshAgentMovement::InputTowards(const Vector3& direction, Quaternion& heading) const
{
    // Facing the path turns the heading along it and walks straight ahead; otherwise the bot keeps
    // its facing and walks the direction sideways or back as it must.
    const bool faceThePath =
        m_RotationOverride == RotationOverrideMode::NavMesh
        || (m_RotationOverride == RotationOverrideMode::NoOverride && m_NavigationAgent->UpdateRotation());
    Vector3 local;
    if (faceThePath) {
        const Vector3 normalized = direction.Normalized();
        heading = Quaternion::LookRotation(normalized, m_Transform->Up());
        local = Quaternion::Inverse(heading) * normalized;
    } else {
        // The direction is taken into the bot's own space, as input is relative to its facing. A
        // bot facing +z with direction (3, 0, 0) gets local (3, 0, 0), shortened below to input
        // (1, 0): a step to the right.
        local = Quaternion::Inverse(m_Transform->Rotation()) * direction;
    }
    // Only longer vectors are shortened, so when the bot keeps its facing a slow velocity of
    // length 0.5 stays an input of 0.5. When it faces the path, the input is full ahead whatever
    // the speed.
    if (local.SqrMagnitude() > 1.0f) {
        local = local.Normalized();
    }
    return Vector2(local.x, local.z);
}

// Returns true when the link decides this tick's input, which keeps SteerAlongPath from
// overwriting it.
bool NavMeshAgentMovement::UpdateOffMeshLink()
{
    const engine::OffMeshLinkData& link = m_NavigationAgent->CurrentOffMeshLinkData();
    const OffMeshLinkType kind = link.LinkType;
    // A manual link counts as a jump only if its area is the one that OnInitialize resolved from
    // m_ManualOffMeshLinkName.
    const bool manualJump = kind == OffMeshLinkType::Manual && link.Valid && link.Area == m_ManualOffMeshLinkIndex;
    const bool jumpable = kind == OffMeshLinkType::JumpAcross || manualJump;
    const bool grounded = m_CharacterLocomotion->IsGrounded();
    if (!jumpable) {
        if (kind == OffMeshLinkType::DropDown && grounded) {
            m_NavigationAgent->CompleteOffMeshLink();
        }
        return false;
    }

    const Vector3 position = Position();
    // Height is dropped, so the end counts as reached by horizontal distance even while the bot is
    // still above it.
    const Vector3 toEnd{link.EndPosition.x - position.x, 0.0f, link.EndPosition.z - position.z};
    // The limit is squared, about 0.32 m. In the air at 0.3 m (0.09) the steering stops, so that
    // the bot does not overshoot; at 0.4 m (0.16) it goes on. On the ground it steers at any
    // distance.
    if (toEnd.SqrMagnitude() > LinkEndReach || grounded) {
        const Vector3 local = m_Transform->InverseTransformPoint(link.EndPosition);
        const Vector3 flat = Vector3(local.x, 0.0f, local.z).Normalized();
        m_InputVector = Vector2(flat.x, flat.z);
    }
    if (m_JumpAbility == nullptr) {
        return true;
    }
    // A manual link without m_JumpAcrossManualOffMeshLink is walked towards but not jumped.
    if (kind != OffMeshLinkType::JumpAcross && (!m_JumpAcrossManualOffMeshLink || !manualJump)) {
        return true;
    }
    const bool falling = m_FallAbility != nullptr && m_FallAbility->IsActive();
    // Tried on each tick until the jump starts; during a jump or a fall it must not be asked for
    // again.
    if (!m_JumpAbility->IsActive() && !falling) {
        m_CharacterAbilities->TryStartAbility(m_JumpAbility, false);
    }
    return true;
}

void NavMeshAgentMovement::PostUpdate()
{
    PathfindingMovement::PostUpdate();
    if (m_NavigationAgent != nullptr) {
        // The agent no longer moves the object, so without this its simulated position would drift
        // away from the body. It follows the base call to report where the character ended up.
        m_NavigationAgent->SetNextPosition(Position());
    }
}

void NavMeshAgentMovement::OnGrounded(bool grounded)
{
    if (!grounded || !AgentEnabled()) {
        return;
    }
    engine::NavMeshAgent& agent = *m_NavigationAgent;
    // The link is completed before the warp below, since a landing ends both a drop and a jump.
    if (agent.IsOnOffMeshLink()) {
        const OffMeshLinkType kind = agent.CurrentOffMeshLinkData().LinkType;
        if (kind == OffMeshLinkType::DropDown || kind == OffMeshLinkType::JumpAcross) {
            agent.CompleteOffMeshLink();
        }
    }
    // Warping can discard the path, so the destination is saved first and asked for again only if
    // it was lost.
    const Vector3 destination = agent.Destination();
    agent.Warp(Position());
    if (!(agent.Destination() == destination)) {
        agent.SetDestination(destination);
    }
}

void NavMeshAgentMovement::OnDeath(Vector3 /*position*/, Vector3 /*force*/)
{
    if (m_NavigationAgent == nullptr) {
        return;
    }
    // Remembered so that OnRespawn can put it back; until then the agent is not to turn the body.
    m_UpdateRotation = m_NavigationAgent->UpdateRotation();
    m_NavigationAgent->SetUpdateRotation(false);
}

void NavMeshAgentMovement::OnRespawn()
{
    if (m_NavigationAgent == nullptr) {
        return;
    }
    // The body may have been moved since death, so the agent is brought to it before its link
    // state is read.
    m_NavigationAgent->Warp(Position());
    if (m_NavigationAgent->IsOnOffMeshLink()) {
        m_NavigationAgent->ActivateCurrentOffMeshLink(false);
    }
    m_NavigationAgent->SetUpdateRotation(m_UpdateRotation);
}

void NavMeshAgentMovement::OnInitialize()
{
    PathfindingMovement::OnInitialize();
    m_NavigationAgent = m_SceneObject->GetComponent<engine::NavMeshAgent>();
    if (m_NavigationAgent != nullptr) {
        m_NavigationAgent->SetAutoTraverseOffMeshLink(false);
        m_NavigationAgent->SetUpdatePosition(false);
    } else {
        engine::Log::Error("NavMeshAgentMovement on '{}': there is no NavMeshAgent on the character; it stays still",
                           m_SceneObject->Name());
    }
    // Resolved once, so that the link check in each update compares numbers and not names.
    m_ManualOffMeshLinkIndex = engine::NavMesh::GetAreaFromName(m_ManualOffMeshLinkName);
    // Either may be null: without a jump ability, links are only steered along, and without a fall
    // ability the bot counts as not falling.
    m_JumpAbility = m_CharacterAbilities != nullptr ? m_CharacterAbilities->GetAbility<Jump>() : nullptr;
    m_FallAbility = m_CharacterAbilities != nullptr ? m_CharacterAbilities->GetAbility<Fall>() : nullptr;
    // Subscribed even when there is no agent, which is why the handlers test for one themselves.
    EventHandler::Subscribe(m_SceneObject, CharacterEvents::OnCharacterIsGroundedChanged,
                            GroundedAction::Bind<&NavMeshAgentMovement::OnGrounded>(this));
    EventHandler::Subscribe(m_SceneObject, CharacterEvents::OnCharacterDeath,
                            DeathAction::Bind<&NavMeshAgentMovement::OnDeath>(this));
    EventHandler::Subscribe(m_SceneObject, CharacterEvents::OnCharacterRevive,
                            ReviveAction::Bind<&NavMeshAgentMovement::OnRespawn>(this));
}

void NavMeshAgentMovement::OnDeinitialize()
{
    PathfindingMovement::OnDeinitialize();
    // Each subscription made in OnInitialize is undone with the same event, method and object; one
    // left behind would still call into this ability after it was shut down.
    EventHandler::Unsubscribe(m_SceneObject, CharacterEvents::OnCharacterIsGroundedChanged,
                              GroundedAction::Bind<&NavMeshAgentMovement::OnGrounded>(this));
    EventHandler::Unsubscribe(m_SceneObject, CharacterEvents::OnCharacterDeath,
                              DeathAction::Bind<&NavMeshAgentMovement::OnDeath>(this));
    EventHandler::Unsubscribe(m_SceneObject, CharacterEvents::OnCharacterRevive,
                              ReviveAction::Bind<&NavMeshAgentMovement::OnRespawn>(this));
}

} // namespace chase
