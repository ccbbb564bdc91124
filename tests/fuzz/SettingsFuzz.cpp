// Any bytes as the settings store's database file, opened and used through the store as the game
// does at start-up: every key the game keeps read, one written, one removed, the file closed and
// opened again. SQLite must refuse a file it cannot use (the store then moves it aside and starts
// an empty one, or keeps the settings in memory); whatever the bytes, a value written while the
// file is open must read back after it is opened again.
#include "tests/fuzz/FuzzSupport.h"

#include "engine/settings/SettingsStore.h"

#include <array>
#include <cstdlib>

namespace {

constexpr std::array<std::string_view, 4> Keys = {"IsFirstPerson", "CONSENT", "ab", "isAppRated"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace chase::fuzz;
    using engine::SettingsStore;
    const std::filesystem::path folder = ScratchRoot() / "settings";
    std::filesystem::remove_all(folder);
    WriteFile(folder / "settings.db", {data, size});
    FreshStart();

    SettingsStore::Open(folder);
    int sum = 0;
    for (std::string_view key : Keys) {
        sum += SettingsStore::HasKey(key) ? SettingsStore::GetInt(key, 7) : 1;
    }
    const int written = sum & 0xffff;
    SettingsStore::SetInt("IsFirstPerson", written);
    SettingsStore::DeleteKey("ab");
    const bool wasOpen = SettingsStore::IsOpen();
    SettingsStore::Close();

    if (wasOpen && SettingsStore::Open(folder)) {
        if (SettingsStore::GetInt("IsFirstPerson", written + 1) != written || SettingsStore::HasKey("ab")) {
            std::abort();
        }
    }
    SettingsStore::Close();
    return 0;
}
