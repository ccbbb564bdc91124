/*
 * Binds a mode asset's fields to their data names, checks its side counts and finds a mode by
 * index.
 */
#include "src/game/BaseModeData.h"

#include "engine/assets/Assets.h"
#include "engine/assets/FieldList.h"
#include "engine/assets/Template.h"

#include <fmt/format.h>

namespace chase {

void BaseModeData::Describe(engine::FieldList<BaseModeData>& fields)
{
    fields.Add("m_Index", &BaseModeData::m_Index);
    fields.Add("m_PlayerCount", &BaseModeData::m_PlayerCount);
    fields.Add("m_EnemyCount", &BaseModeData::m_EnemyCount);
    fields.Add("m_ModeTemplate", &BaseModeData::m_ModeTemplate);
}

std::string BaseModeData::CheckCounts() const
{
    // Stops at the first bad count: with 0 players and 70 enemies only m_PlayerCount is reported.
    for (const auto& [name, count] : {std::pair{"m_PlayerCount", m_PlayerCount}, std::pair{"m_EnemyCount", m_EnemyCount}}) {
        if (count < 1 || count > MaxSideCount) {
            return fmt::format("{} {} is outside 1 to {}", name, count, MaxSideCount);
        }
    }
    return {};
}

std::shared_ptr<BaseModeData> BaseModeData::LoadMode(std::uint8_t index)
{
    // The whole folder is requested before any index is compared, so an early match does not
    // shorten the loading.
    for (std::shared_ptr<BaseModeData>& data : engine::Assets::LoadAll<BaseModeData>("Modes/")) {
        if (data->Index() == index) {
            return data;
        }
    }
    return nullptr;
}

} // namespace chase
