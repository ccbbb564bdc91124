/*
 * Lists the skin template as the one described field of a catalogue entry.
 */
#include "src/characters/SkinData.h"

#include "engine/assets/FieldList.h"
#include "engine/assets/Template.h"

namespace chase {

void SkinData::Describe(engine::FieldList<SkinData>& fields)
{
    fields.Add("m_SkinTemplate", &SkinData::m_SkinTemplate);
}

} // namespace chase
