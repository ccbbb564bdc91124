/*
 * Reads and writes one boolean under a single key, with false as the default.
 */
#include "src/camera/SaveManager.h"

#include "src/core/PrefsPro.h"

namespace chase {

bool SaveManager::IsFirstPerson() { return PrefsPro::GetBool(IsFirstPersonKey, false); }

void SaveManager::SetIsFirstPerson(bool isFirstPerson) { PrefsPro::SetBool(IsFirstPersonKey, isFirstPerson); }

} // namespace chase
