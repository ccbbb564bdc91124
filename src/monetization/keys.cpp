/*
 * Keeps the advert credentials in static strings shared by the whole process and fills them from a
 * JSON file. Start-up puts the desktop values in place, and the first holder created then loads
 * the file from the data folder. Load gathers the checked fields in locals and publishes them only
 * at the end, so readers see a complete set from one source.
 */
#include "src/monetization/keys.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/StartupHooks.h"
#include "engine/settings/SettingsStore.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <optional>

namespace chase {

namespace {

engine::WeakHandle<keys> s_Instance;

// One row of the check table in Load: Value points at the local that receives the text, Length is
// exact, and Form is the wording the warning uses.
struct Field {
    std::string_view Name;
    std::string* Value;
    std::size_t Length;
    std::function<bool(unsigned char)> Allowed;
    std::string_view Form;
};

// The cast matters: the <cctype> tests are undefined for negative arguments, which a plain char
// above 127 can be.
bool HasForm(const std::string& value, const Field& field)
{
    return value.size() == field.Length && std::all_of(value.begin(), value.end(), [&](char c) {
               return field.Allowed(static_cast<unsigned char>(c));
           });
}

} // namespace

CHASE_STARTUP_HOOK(keys::DomainReset);

keys* keys::Instance() { return s_Instance.Get(); }

void keys::DomainReset()
{
    s_Instance = nullptr;
    UseStandIns();
}

void keys::UseStandIns()
{
    MediationSdkKey = "desktop-stand-in";
    AndroidInterstitialUnitId = "desktop-interstitial";
    AndroidRewardedUnitId.clear();
    AttributionApiKey = "desktop-stand-in";
    s_FromFile = false;
}

std::filesystem::path keys::DefaultFile()
{
    // The data folder even when the settings could not be kept there (a read-only folder is
    // still read).
    const std::filesystem::path data = engine::SettingsStore::DataDirectory();
    const std::filesystem::path folder = data.empty() ? engine::SettingsStore::DefaultDataDirectory() : data;
    return folder.empty() ? std::filesystem::path() : folder / FileName;
}

bool keys::Load(const std::filesystem::path& file)
{
    UseStandIns();
    // Returns false itself, so each failed check can warn and leave in one statement. Reasons name
    // the field, never its value.
    const auto refuse = [&](std::string_view why) {
        engine::Log::Warning("keys: {} ('{}'); the advert layer runs on stand-in values", why, file.string());
        return false;
    };
    std::ifstream stream(file);
    if (!stream) {
        return refuse("no keys file");
    }
    // With exceptions off, malformed text yields a discarded value, which the object test below
    // turns away just as it does an array.
    nlohmann::json document = nlohmann::json::parse(stream, nullptr, false);
    if (!document.is_object()) {
        return refuse("the keys file is not a JSON object");
    }

    const auto alnumUnderscore = [](unsigned char c) { return std::isalnum(c) != 0 || c == '_'; };
    const auto lowerHex = [](unsigned char c) { return std::isdigit(c) != 0 || (c >= 'a' && c <= 'f'); };
    const auto upperAlnum = [](unsigned char c) { return std::isdigit(c) != 0 || (c >= 'A' && c <= 'Z'); };
    std::string mediation, interstitial, attribution;
    const Field fields[] = {
        {"MediationSdkKey", &mediation, 86, alnumUnderscore, "86 letters, digits and underscores"},
        {"AndroidInterstitialUnitId", &interstitial, 16, lowerHex, "16 lower-case hexadecimal digits"},
        {"AttributionApiKey", &attribution, 32, upperAlnum, "32 upper-case letters and digits"},
    };
    for (const Field& field : fields) {
        const auto found = document.find(field.Name);
        if (found == document.end() || !found->is_string()) {
            return refuse(fmt::format("{} is missing or not a string", field.Name));
        }
        *field.Value = found->get<std::string>();
        if (!HasForm(*field.Value, field)) {
            return refuse(fmt::format("{} is not {}", field.Name, field.Form));
        }
    }
    // Absent, null and "" all pass; anything else, such as 5 or "abc", refuses the whole file.
    if (const auto rewarded = document.find("AndroidRewardedUnitId");
        rewarded != document.end() && !(rewarded->is_null() || (rewarded->is_string() && rewarded->get<std::string>().empty()))) {
        return refuse("AndroidRewardedUnitId must stay empty: no rewarded ad unit is configured");
    }
    MediationSdkKey = std::move(mediation);
    AndroidInterstitialUnitId = std::move(interstitial);
    AttributionApiKey = std::move(attribution);
    s_FromFile = true;
    return true;
}

void keys::OnCreate()
{
    GetSceneObject().SetSurvivesSceneLoads(true);
    // Returning here also keeps a second holder from loading the file again over the credentials
    // in use.
    if (s_Instance.Get() != nullptr && s_Instance.Get() != this) {
        engine::SceneObject::Destroy(&GetSceneObject());
        return;
    }
    s_Instance = this;
    Load(DefaultFile());
}

void keys::OnDestroy()
{
    // A duplicate is destroyed while the first holder lives on; without this test it would clear
    // the first one's registration.
    if (s_Instance.Get() == this) {
        s_Instance = nullptr;
    }
}

} // namespace chase
