#pragma once

#include <filesystem>
#include <string_view>

namespace engine {

// Persistent integers by string key, kept in the SQLite file "settings.db" in the per-user data
// folder. Main thread only.
//
// Call order: Open once at start-up (DefaultDataDirectory gives the usual folder), use the
// accessors, Close at shut-down. A value is on disk once SetInt returns: each set is its own
// committed transaction with full syncing, so a crash right after it loses nothing.
//
// Without an open file (before Open, after Close, or after a failed Open) the accessors work on
// values held in memory for the session only, and the first such use logs one warning. Open and
// Close both start that in-memory set afresh.
//
// A file the machine will not let us write (a read-only folder or file, a full disk) is no fault
// of the game's: from Open, or from the first write that fails, the session goes on with the
// file's values in memory (as far as they can be read) and one warning saying that changes will
// not be saved. A write that fails for another reason (another process holding a lock) is
// logged as an error and dropped.
//
// A damaged file is moved aside to "settings.db.damaged-<UTC time>" (with a counter when that name
// is taken, and together with its "-wal"/"-shm"/"-journal" side files), an error naming both files
// is logged, and an empty file takes its place so that play goes on with defaults.
class SettingsStore {
public:
    // Creates `dataDirectory` if needed and opens or creates "settings.db" in it, closing any file
    // already open. Returns false, with an error logged, when no usable file could be had; the
    // store then works in memory.
    static bool Open(const std::filesystem::path& dataDirectory);
    // Closes the file (values already set stay on disk). Does nothing when none is open.
    static void Close();
    static bool IsOpen();
    // Moves the log of recent changes into the file itself and empties the log, so that
    // "settings.db" alone holds every value: done before a phone may stop the application
    // unannounced, and what makes a plain copy of the file complete. Values are durable without
    // it. True when the file holds everything (also when none is open); false, with a warning
    // logged, when another connection kept the log from being emptied.
    static bool Flush();
    // The database file in use; empty when none is open.
    static std::filesystem::path Path();
    // The folder given to the last Open, also when the values live in memory because no file
    // could be used there (its other files may still be read); empty before Open, after Close.
    static std::filesystem::path DataDirectory();

    // Where the settings of this user live: $XDG_DATA_HOME/chase when that variable holds an
    // absolute path, else ~/.local/share/chase. Empty when neither can be found (Open then fails
    // and the store works in memory).
    static std::filesystem::path DefaultDataDirectory();

    static bool HasKey(std::string_view key);
    // The value under `key`, or `defaultValue` when there is none or it cannot be read.
    static int GetInt(std::string_view key, int defaultValue = 0);
    // Stores `value` under `key` (keys are stored verbatim, any characters). Durable on return.
    static void SetInt(std::string_view key, int value);
    // Removes `key`; no effect when it is absent.
    static void DeleteKey(std::string_view key);
    // Removes every key.
    static void DeleteAll();
};

} // namespace engine
