#pragma once

#include <cstdint>
#include <memory>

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
