/*
 * Booleans pass through the integer settings both ways, so the default is turned into 1 or 0
 * first.
 */
#include "src/core/PrefsPro.h"

#include "engine/settings/SettingsStore.h"

namespace chase {

void PrefsPro::SetBool(std::string_view key, bool value) { engine::SettingsStore::SetInt(key, value ? 1 : 0); }

bool PrefsPro::GetBool(std::string_view key, bool defaultValue)
{
    return engine::SettingsStore::GetInt(key, defaultValue ? 1 : 0) == 1;
}

} // namespace chase
