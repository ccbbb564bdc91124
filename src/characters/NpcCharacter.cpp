/*
 * Runs a bot on one of two behavior trees, chosen by whether it is an enemy, and switches the tree
 * and the navigation agent off at death and on again at revival. OnCreate has to come first: it
 * finds the components and loads both trees, which the later calls pick from. SetEnemy only
 * prepares the chosen tree; OnCharacterIsEnemyChanged puts it in place, and OnEnable calls that
 * too for the current role.
 */
#include "src/characters/NpcCharacter.h"

#include "src/game/BehaviorVariables.h"
#include "src/game/Map.h"
#include "src/game/MapManager.h"
#include "src/game/Waypoint.h"
#include "src/locomotion/CharacterLocomotion.h"

#include "engine/assets/FieldList.h"
#include "engine/behavior/BehaviorTree.h"
#include "engine/navigation/NavMeshAgent.h"

#include <fmt/format.h>

namespace chase {

namespace {

// An enemy bot's agent keeps this much room around itself (m).
constexpr float EnemyAgentRadius = 2.0f;

std::shared_ptr<const engine::BehaviorTreeAsset> LoadTree(const std::string& path)
{
    // An empty path yields null without asking the loader, and TreeProblem accepts that pair as
    // valid.
    return path.empty() ? nullptr : engine::BehaviorTree::LoadTree(path);
}

// Component by component; each application compounds with the earlier ones.
void ScaleMotorAcceleration(CharacterLocomotion* locomotion, float factor)
{
    if (locomotion != nullptr) {
        locomotion->SetMotorAcceleration(locomotion->MotorAcceleration() * factor);
    }
}

} // namespace

void NpcCharacter::Describe(engine::FieldList<NpcCharacter>& fields)
{
    fields.Add("m_DefaultTree", &NpcCharacter::m_DefaultTree);
    fields.Add("m_EnemyTree", &NpcCharacter::m_EnemyTree);
    fields.Add("m_DefaultSpeedMultipler", &NpcCharacter::m_DefaultSpeedMultipler);
    fields.Add("m_EnemySpeedMultipler", &NpcCharacter::m_EnemySpeedMultipler);
}

void NpcCharacter::OnCreate()
{
    BaseCharacter::OnCreate();
    Agent = GetComponent<engine::NavMeshAgent>();
    BehaviorTree = GetComponent<engine::BehaviorTree>();
    m_DefaultTreeAsset = LoadTree(m_DefaultTree);
    m_EnemyTreeAsset = LoadTree(m_EnemyTree);
}

// Meaningful only after OnCreate: before it, a path that is set still has a null asset and would
// read as a failed load.
std::string NpcCharacter::TreeProblem() const
{
    // No path is a bot meant to stand still; a path that did not load is a broken asset.
    auto problem = [](const std::string& path, const char* field, const auto& asset) -> std::string {
        if (path.empty() || asset != nullptr) {
            return {};
        }
        return fmt::format("the bot's tree \"{}\" ({}) could not be loaded", path, field);
    };
    // One problem is reported at a time: if both trees failed, the text names m_DefaultTree, and
    // m_EnemyTree shows up only once the default one loads.
    std::string found = problem(m_DefaultTree, "m_DefaultTree", m_DefaultTreeAsset);
    return found.empty() ? problem(m_EnemyTree, "m_EnemyTree", m_EnemyTreeAsset) : found;
}

void NpcCharacter::OnEnable()
{
    OnCharacterIsEnemyChanged(IsEnemy);
    if (IsEnemy && Agent != nullptr) {
        Agent->SetRadius(EnemyAgentRadius);
    }
}

void NpcCharacter::EnableBehavior()
{
    if (Agent != nullptr) {
        Agent->SetEnabled(true);
    }
    if (BehaviorTree != nullptr) {
        BehaviorTree->SetEnabled(true);
    }
}

void NpcCharacter::DisableBehavior()
{
    if (Agent != nullptr) {
        Agent->SetEnabled(false);
    }
    if (BehaviorTree != nullptr) {
        BehaviorTree->SetEnabled(false);
    }
}

void NpcCharacter::OnDeath(engine::Vector3 position, engine::Vector3 force)
{
    BaseCharacter::OnDeath(position, force);
    // Agent and tree both stop, so neither goes on steering a dead bot; OnRevive switches the same
    // two back on.
    DisableBehavior();
}

void NpcCharacter::OnRevive()
{
    BaseCharacter::OnRevive();
    EnableBehavior();
}

void NpcCharacter::SetEnemy(bool isEnemy)
{
    BaseCharacter::SetEnemy(isEnemy);
    const std::shared_ptr<const engine::BehaviorTreeAsset>& tree = isEnemy ? m_EnemyTreeAsset : m_DefaultTreeAsset;
    // Compares pointers, not contents: the asset already in place is not prepared a second time.
    if (BehaviorTree != nullptr && BehaviorTree->ExternalTree() != tree) {
        BehaviorTree->PrepareTree(tree);
    }
}

void NpcCharacter::OnCharacterIsEnemyChanged(bool isEnemy)
{
    if (isEnemy) {
        RunTree(m_EnemyTreeAsset);
        ScaleMotorAcceleration(CharacterLocomotion, m_EnemySpeedMultipler);
        // Enemies leave here, so only the default role is given waypoints.
        return;
    }
    ScaleMotorAcceleration(CharacterLocomotion, m_DefaultSpeedMultipler);
    // The tree goes in before the waypoints, because HasTree and the variable below concern the
    // tree now in place.
    RunTree(m_DefaultTreeAsset);
    engine::SceneObjectList waypoints;
    const MapManager* maps = MapManager::Instance();
    // With no map manager or no current map the list stays empty, and the empty list is still
    // written to the variable.
    if (const Map* map = maps != nullptr ? maps->CurrentMap() : nullptr) {
        waypoints.reserve(map->Waypoints().size());
        for (const Waypoint* waypoint : map->Waypoints()) {
            waypoints.emplace_back(&waypoint->GetSceneObject());
        }
    }
    if (BehaviorTree != nullptr && BehaviorTree->HasTree()) {
        SetVariableValue(BehaviorVariables::Waypoints, std::move(waypoints));
    }
}

void NpcCharacter::RunTree(const std::shared_ptr<const engine::BehaviorTreeAsset>& tree)
{
    // A null tree is handed on like any other, not skipped, so a role with an empty path also
    // reaches SetExternalTree.
    if (BehaviorTree != nullptr) {
        BehaviorTree->SetExternalTree(tree);
    }
}

} // namespace chase
