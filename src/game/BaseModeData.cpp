#include "src/game/BaseModeData.h"

#include "engine/assets/Assets.h"
#include "engine/assets/FieldList.h"
#include "engine/assets/Template.h"

namespace chase {

void BaseModeData::Describe(engine::FieldList<BaseModeData>& fields)
{
    fields.Add("m_Index", &BaseModeData::m_Index);
    fields.Add("m_PlayerCount", &BaseModeData::m_PlayerCount);
    fields.Add("m_EnemyCount", &BaseModeData::m_EnemyCount);
    fields.Add("m_ModeTemplate", &BaseModeData::m_ModeTemplate);
}

std::shared_ptr<BaseModeData> BaseModeData::LoadMode(std::uint8_t index)
{
    for (std::shared_ptr<BaseModeData>& data : engine::Assets::LoadAll<BaseModeData>("Modes/")) {
        if (data->Index() == index) {
            return data;
        }
    }
    return nullptr;
}

} // namespace chase
