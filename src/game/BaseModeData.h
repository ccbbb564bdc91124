#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace engine {
class Template;
template <typename T>
class FieldList;
} // namespace engine

namespace chase {

// The settings of one match mode (a data asset under "Modes/").
class BaseModeData {
public:
    static void Describe(engine::FieldList<BaseModeData>& fields);

    // The first mode asset under "Modes/" (in the asset store's order) with this index; none when
    // no asset has it.
    static std::shared_ptr<BaseModeData> LoadMode(std::uint8_t index);

    // Characters on one side of a match, at most: more than a phone runs smoothly, and few
    // enough that a mistyped count cannot exhaust memory.
    static constexpr int MaxSideCount = 64;

    // Empty when the counts can make a match (each side 1 to MaxSideCount); else what is wrong,
    // naming the field ("m_EnemyCount -3 is outside 1 to 64").
    std::string CheckCounts() const;

    std::uint8_t Index() const { return m_Index; }
    // Survivors in a match, the local player included when a survivor.
    int PlayerCount() const { return m_PlayerCount; }
    // Enemies in a match, the local player included when an enemy.
    int EnemyCount() const { return m_EnemyCount; }
    // The template whose copy holds the match's mode component.
    const std::shared_ptr<engine::Template>& ModeTemplate() const { return m_ModeTemplate; }

private:
    std::uint8_t m_Index = 0;
    int m_PlayerCount = 4;
    int m_EnemyCount = 4;
    std::shared_ptr<engine::Template> m_ModeTemplate;
};

} // namespace chase
