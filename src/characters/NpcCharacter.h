#pragma once

#include "src/characters/BaseCharacter.h"

#include "engine/behavior/BehaviorTree.h"

#include <memory>
#include <string>
#include <string_view>

namespace engine {
class BehaviorTreeAsset;
class NavMeshAgent;
template <typename T>
class FieldList;
} // namespace engine

namespace chase {

// A bot character, survivor or enemy: runs a behaviour tree along the navigation mesh.
//
// A bot takes its behaviour from the enemy flag it holds when its scene object becomes active.
// Every bot is active when created, before its flag is applied, and so first becomes a survivor
// (survivor tree, survivor speed factor); an enemy bot is switched off by the spawn routine and on
// again after the enemy activation delay, which gives it the enemy tree, the enemy factor on top
// of the survivor one, and an agent radius of 2 m.
class NpcCharacter : public BaseCharacter {
public:
    static void Describe(engine::FieldList<NpcCharacter>& fields);

    // The behaviour-tree component and the navigation agent of the same scene object (null when
    // the template has none).
    engine::BehaviorTree* BehaviorTree = nullptr;
    engine::NavMeshAgent* Agent = nullptr;

    // The agent, then the tree.
    void EnableBehavior();
    void DisableBehavior();
    void OnDeath(engine::Vector3 position, engine::Vector3 force) override;
    void OnRevive() override;
    // Becoming an enemy or a survivor also builds the tree of that side now, while the bot is
    // spawned, so that waking it later (a hunter held back) builds nothing.
    void SetEnemy(bool isEnemy) override;
    // Gives the bot the enemy or the survivor behaviour: tree, speed factor on the motor's
    // acceleration (compounding with earlier factors) and, for a survivor, the current map's
    // waypoints in the tree variable "Waypoints".
    void OnCharacterIsEnemyChanged(bool isEnemy);
    // Empty when every tree the bot names loaded; else which one did not (such a bot would stand
    // still, which makes its side's game unwinnable or unlosable).
    std::string TreeProblem() const;

    // The running tree's variable as T; the empty value when there is no tree or the variable
    // holds none. The variable is expected to exist.
    template <typename T>
    T GetVariableValue(std::string_view name) const
    {
        return BehaviorTree != nullptr ? BehaviorTree->GetVariable<T>(name) : T{};
    }
    template <typename T>
    void SetVariableValue(std::string_view name, T value)
    {
        if (BehaviorTree != nullptr) {
            BehaviorTree->SetVariable<T>(name, std::move(value));
        }
    }

protected:
    void OnCreate() override;
    void OnEnable() override;

private:
    // Runs the tree (none: the bot stands still).
    void RunTree(const std::shared_ptr<const engine::BehaviorTreeAsset>& tree);

    // Asset paths of the survivor behaviour (roam the waypoints) and the enemy behaviour (chase
    // targets); empty: no tree. Loaded when the bot is created.
    std::string m_DefaultTree;
    std::string m_EnemyTree;
    // Factors applied to the motor's acceleration when the bot becomes a survivor or an enemy.
    float m_DefaultSpeedMultipler = 1.0f;
    float m_EnemySpeedMultipler = 1.0f;

    std::shared_ptr<const engine::BehaviorTreeAsset> m_DefaultTreeAsset;
    std::shared_ptr<const engine::BehaviorTreeAsset> m_EnemyTreeAsset;
};

} // namespace chase
