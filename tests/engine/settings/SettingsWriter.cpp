// A writer for the kill test: opens the settings store in the folder given, then stores key after
// key, acknowledging each on stdout once SetInt has returned (the moment the store promises the
// value is on disk), until it is killed.
//
//     settings_writer FOLDER RUN
//
// Run r stores "r<r>-<i>" = i for i = 0, 1, 2, ... and overwrites "last" with the same i after
// each, writing i as 4 bytes on stdout after each of the two. It writes at most 100000 keys.
#include "engine/core/Log.h"
#include "engine/settings/SettingsStore.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {

bool Acknowledge(std::int32_t value)
{
    // Four bytes are below the pipe's atomic size: the reader never sees half an acknowledgement.
    return write(STDOUT_FILENO, &value, sizeof value) == static_cast<ssize_t>(sizeof value);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        return 2;
    }
    engine::Log::SetPrintLevel(engine::LogLevel::Warning);
    if (!engine::SettingsStore::Open(argv[1])) {
        return 3;
    }
    const std::string prefix = std::string("r") + argv[2] + "-";
    for (std::int32_t i = 0; i < 100000; ++i) {
        engine::SettingsStore::SetInt(prefix + std::to_string(i), i);
        if (!Acknowledge(i)) {
            return 4;
        }
        engine::SettingsStore::SetInt("last", i);
        if (!Acknowledge(i)) {
            return 4;
        }
    }
    return engine::Log::ErrorCount() == 0 ? 0 : 1;
}
