#pragma once

#include "engine/core/Component.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace chase {

// The advert services' credentials. They are configuration, not code: the holder reads them from
// "keys.json" in the data folder (config/keys.example.json in the source tree shows the form),
// checks each against the form the service gives it, and never writes a value anywhere. A
// missing file, or one with any value of the wrong form, leaves every credential on its
// stand-in value (fit for the desktop stand-ins only) with one warning that names the file and
// the field, never the value.
//
//   MediationSdkKey            86 letters, digits and underscores
//   AndroidInterstitialUnitId  16 lower-case hexadecimal digits
//   AndroidRewardedUnitId      not configured: empty
//   AttributionApiKey          32 upper-case letters and digits
class keys : public engine::Component {
public:
    static constexpr std::string_view FileName = "keys.json";

    static inline std::string MediationSdkKey;
    static inline std::string AndroidInterstitialUnitId;
    static inline std::string AndroidRewardedUnitId;
    static inline std::string AttributionApiKey;

    std::string_view TypeName() const override { return "keys"; }

    static keys* Instance();
    // True when the credentials came from a file (rather than the stand-in values).
    static bool FromFile() { return s_FromFile; }

    // Reads the credentials from `file`; on any fault keeps the stand-in values, warns once and
    // returns false.
    static bool Load(const std::filesystem::path& file);
    // The stand-in values: what the desktop stand-ins accept, shaped like no real credential.
    static void UseStandIns();
    // The keys file of this run: beside the settings store.
    static std::filesystem::path DefaultFile();
    // Start-up reset.
    static void DomainReset();

protected:
    // Survives scene loads; a second holder destroys its own object and the first stays. The
    // first one reads the data folder's keys file.
    void OnCreate() override;
    void OnDestroy() override;

private:
    static inline bool s_FromFile = false;
};

} // namespace chase
