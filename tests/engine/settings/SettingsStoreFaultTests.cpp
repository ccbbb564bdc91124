// The settings store under faults of the machine: a writer killed at any moment, a disk that
// fills up, a folder that cannot be written.
#include "engine/settings/SettingsStore.h"

#include "engine/core/Log.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace engine {
namespace {

namespace fs = std::filesystem;
using chase::testing::TempFolder;
using Clock = std::chrono::steady_clock;

// What another program sees in a settings file: SQLite's full integrity check and every row.
struct Inspection {
    bool Opened = false;
    std::string Integrity;
    std::map<std::string, int> Values;
};

Inspection Inspect(const fs::path& file)
{
    Inspection seen;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return seen;
    }
    seen.Opened = true;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const auto* line = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            seen.Integrity += seen.Integrity.empty() ? "" : "; ";
            seen.Integrity += line ? line : "";
        }
    }
    sqlite3_finalize(statement);
    statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, value FROM settings", -1, &statement, nullptr) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            seen.Values[reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))] =
                sqlite3_column_int(statement, 1);
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return seen;
}

// One run of the writer (SettingsWriter.cpp): started, killed `delay` later (or, without a
// delay, as soon as its first acknowledgement arrives), and its acknowledgements read back.
struct WriterRun {
    std::vector<std::int32_t> Acknowledged;
    Clock::duration UntilFirst{};
};

WriterRun RunAndKill(const fs::path& folder, int run, std::optional<std::chrono::microseconds> delay)
{
    WriterRun result;
    int pipe[2];
    if (pipe2(pipe, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "no pipe";
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
    std::string folderText = folder.string();
    std::string runText = std::to_string(run);
    char* const argv[] = {const_cast<char*>(CHASE_SETTINGS_WRITER), folderText.data(), runText.data(), nullptr};
    pid_t child = 0;
    const Clock::time_point started = Clock::now();
    const int spawned = posix_spawn(&child, CHASE_SETTINGS_WRITER, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipe[1]);
    if (spawned != 0) {
        close(pipe[0]);
        ADD_FAILURE() << "cannot start " << CHASE_SETTINGS_WRITER;
        return result;
    }
    std::int32_t value = 0;
    if (delay) {
        std::this_thread::sleep_for(*delay);
    } else if (read(pipe[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value)) {
        result.UntilFirst = Clock::now() - started;
        result.Acknowledged.push_back(value);
    }
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    // Whatever the writer acknowledged before it died is still in the pipe.
    while (read(pipe[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value)) {
        result.Acknowledged.push_back(value);
    }
    close(pipe[0]);
    EXPECT_TRUE(WIFSIGNALED(status)) << "run " << run << " ended by itself with " << status;
    return result;
}

// Kills `runs` writers on one file at random moments; returns what was wrong, if anything, and
// adds every acknowledged value to `acknowledged`.
struct KillSeries {
    std::vector<std::string> Problems;
    std::map<std::string, int> Acknowledged;
    int KilledWhileWriting = 0;
};

KillSeries KillWriters(const fs::path& folder, int firstRun, int runs, std::uint32_t seed)
{
    KillSeries series;
    const fs::path file = folder / "settings.db";
    // The writer's start (loading, opening the file) is timed once, so that the kills fall from
    // before the file is opened to well into the writing, in this build as in a slower one.
    const WriterRun first = RunAndKill(folder, firstRun, std::nullopt);
    if (first.Acknowledged.empty()) {
        series.Problems.push_back("the writer never acknowledged a value");
        return series;
    }
    // A start that turns out slower (a loaded machine) widens the range.
    std::int64_t latest = std::chrono::duration_cast<std::chrono::microseconds>(first.UntilFirst).count() + 1500;
    std::mt19937 random(seed);

    for (int run = firstRun; run < firstRun + runs; ++run) {
        const auto fail = [&](const std::string& what) { series.Problems.push_back("run " + std::to_string(run) + ": " + what); };
        const std::int64_t delay = std::uniform_int_distribution<std::int64_t>(0, latest)(random);
        const WriterRun writer = run == firstRun ? first : RunAndKill(folder, run, std::chrono::microseconds(delay));
        const std::vector<std::int32_t>& acks = writer.Acknowledged;
        series.KilledWhileWriting += acks.empty() ? 0 : 1;
        if (acks.empty()) {
            latest += latest / 10;
        }
        // Acknowledgement 2i is the key "r<run>-<i>", 2i + 1 is "last" = i.
        const std::string prefix = "r" + std::to_string(run) + "-";
        const int keysAcknowledged = static_cast<int>((acks.size() + 1) / 2);
        for (int i = 0; i < keysAcknowledged; ++i) {
            series.Acknowledged[prefix + std::to_string(i)] = i;
        }

        const Inspection seen = Inspect(file);
        if (acks.empty() && !seen.Opened) {
            continue; // killed before the file was made
        }
        if (!seen.Opened || seen.Integrity != "ok") {
            fail("the file does not open or fails its integrity check: " + seen.Integrity);
            return series;
        }
        // The run's keys are there without a gap: every acknowledged one, and at most the one
        // whose write had committed when the writer died before acknowledging it.
        int stored = 0;
        while (seen.Values.count(prefix + std::to_string(stored)) != 0) {
            if (seen.Values.at(prefix + std::to_string(stored)) != stored) {
                fail("a key holds a wrong value");
            }
            ++stored;
        }
        if (stored < keysAcknowledged || stored > keysAcknowledged + 1) {
            fail(std::to_string(stored) + " keys stored, " + std::to_string(keysAcknowledged) + " acknowledged");
        }
        for (auto found = seen.Values.lower_bound(prefix); found != seen.Values.end() && found->first.starts_with(prefix);
             ++found) {
            if (std::stoi(found->first.substr(prefix.size())) >= stored) {
                fail("a key after a gap: " + found->first);
            }
        }
        if (acks.size() >= 2) {
            const int lastAcknowledged = static_cast<int>(acks.size() / 2) - 1;
            const auto last = seen.Values.find("last");
            if (last == seen.Values.end() || last->second < lastAcknowledged || last->second > stored - 1) {
                fail("\"last\" does not hold the last acknowledged value " + std::to_string(lastAcknowledged));
            }
        }
    }
    return series;
}

TEST(SettingsStoreKillTest, AWriterKilledAtAnyMomentLosesNoAcknowledgedValueAndNeverDamagesTheFile)
{
    SettingsStore::Close();
    TempFolder folder("chase-settings-kill");
    // A thousand kills, on a few files at once so that they take seconds, not minutes.
    constexpr int Runs = 1000;
    constexpr int Files = 8;
    std::vector<KillSeries> series(Files);
    std::vector<std::thread> threads;
    for (int f = 0; f < Files; ++f) {
        fs::create_directories(folder.Path() / std::to_string(f));
        threads.emplace_back([&, f] {
            series[f] = KillWriters(folder.Path() / std::to_string(f), f * Runs / Files, Runs / Files,
                                    static_cast<std::uint32_t>(24 + f));
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }

    for (int f = 0; f < Files; ++f) {
        SCOPED_TRACE("file " + std::to_string(f));
        EXPECT_EQ(series[f].Problems, std::vector<std::string>{});
        // The kills must have hit the writing, not only the start.
        EXPECT_GT(series[f].KilledWhileWriting, Runs / Files / 4);

        // The game's own opening of the file after all of that: no damage found, every value there.
        LogCapture log;
        ASSERT_TRUE(SettingsStore::Open(folder.Path() / std::to_string(f)));
        for (const auto& [key, value] : series[f].Acknowledged) {
            ASSERT_EQ(SettingsStore::GetInt(key, -1), value) << key;
        }
        EXPECT_EQ(log.Count(LogLevel::Error), 0u);
        EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
        SettingsStore::Close();
    }
}

// Lowers the process's file-size limit for its lifetime, with SIGXFSZ ignored, so that a write
// past the limit fails as a write to a full disk does instead of ending the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_Old);
        m_OldHandler = signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = m_Old;
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_Old);
        signal(SIGXFSZ, m_OldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_Old{};
    sighandler_t m_OldHandler = SIG_DFL;
};

class SettingsStoreFaultTest : public ::testing::Test {
protected:
    void SetUp() override { SettingsStore::Close(); }
    void TearDown() override { SettingsStore::Close(); }

    TempFolder m_Folder{"chase-settings-fault"};
};

TEST_F(SettingsStoreFaultTest, AFullDiskKeepsTheSessionGoingInMemoryWithOneWarning)
{
    ASSERT_TRUE(SettingsStore::Open(m_Folder.Path()));
    SettingsStore::SetInt("Volume", 3);
    const std::string padding(400, 'x'); // each value takes its own share of a page
    int written = 0;
    {
        LogCapture log;
        // Past the shared-memory index SQLite made at opening (32 KiB), a few pages of log.
        const FileSizeLimit full(48 * 1024);
        while (SettingsStore::IsOpen() && written < 500) {
            SettingsStore::SetInt("Key" + std::to_string(written) + padding, written);
            ++written;
        }
        ASSERT_FALSE(SettingsStore::IsOpen()) << "the limit was never reached";
        SettingsStore::SetInt("AfterFull", 7);
        SettingsStore::SetInt("Volume", 4);

        // The session has everything: what the file held, the write that failed, what came after.
        for (int i = 0; i < written; ++i) {
            EXPECT_EQ(SettingsStore::GetInt("Key" + std::to_string(i) + padding, -1), i);
        }
        EXPECT_EQ(SettingsStore::GetInt("AfterFull"), 7);
        EXPECT_EQ(SettingsStore::GetInt("Volume"), 4);
        EXPECT_EQ(log.Count(LogLevel::Error), 0u);
        EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "disk is full"));
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "in memory"));
    }
    SettingsStore::Close();

    // With room again, the file holds every value stored before the disk filled, and is sound.
    const Inspection seen = Inspect(m_Folder.Path() / "settings.db");
    EXPECT_EQ(seen.Integrity, "ok");
    EXPECT_EQ(seen.Values.at("Volume"), 3);
    EXPECT_EQ(seen.Values.count("AfterFull"), 0u);
    EXPECT_EQ(seen.Values.size(), static_cast<std::size_t>(written)); // Volume and all keys but the last
    LogCapture log;
    ASSERT_TRUE(SettingsStore::Open(m_Folder.Path()));
    EXPECT_EQ(log.Count(LogLevel::Error) + log.Count(LogLevel::Warning), 0u);
}

TEST_F(SettingsStoreFaultTest, ADiskFullAtOpeningStartsTheSessionInMemoryWithOneWarning)
{
    LogCapture log;
    {
        const FileSizeLimit full(0);
        EXPECT_FALSE(SettingsStore::Open(m_Folder.Path()));
        SettingsStore::SetInt("Volume", 5);
        EXPECT_EQ(SettingsStore::GetInt("Volume"), 5);
    }
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "disk is full"));
}

// Root reads and writes whatever the permissions say: for the scope, the process acts as the
// unprivileged "nobody" when it runs as root.
class AsUnprivilegedUser {
public:
    AsUnprivilegedUser()
    {
        if (geteuid() == 0) {
            m_Switched = seteuid(65534) == 0;
            m_Possible = m_Switched;
        }
    }
    ~AsUnprivilegedUser()
    {
        if (m_Switched && seteuid(0) != 0) {
            ADD_FAILURE() << "cannot switch back to root";
        }
    }
    AsUnprivilegedUser(const AsUnprivilegedUser&) = delete;
    AsUnprivilegedUser& operator=(const AsUnprivilegedUser&) = delete;
    bool Possible() const { return m_Possible; }

private:
    bool m_Switched = false;
    bool m_Possible = true;
};

TEST_F(SettingsStoreFaultTest, AReadOnlyFolderKeepsItsSettingsInMemoryWithOneWarning)
{
    const fs::path stored = m_Folder.Path() / "stored";
    const fs::path empty = m_Folder.Path() / "empty";
    ASSERT_TRUE(SettingsStore::Open(stored));
    SettingsStore::SetInt("IsFirstPerson", 1);
    SettingsStore::Close();
    fs::create_directories(empty);
    chmod((stored / "settings.db").c_str(), 0444);
    chmod(stored.c_str(), 0555);
    chmod(empty.c_str(), 0555);
    {
        const AsUnprivilegedUser user;
        if (!user.Possible()) {
            GTEST_SKIP() << "running as root and cannot act as another user";
        }
        const std::pair<const char*, fs::path> folders[] = {{"with a settings file", stored}, {"empty", empty}};
        for (const auto& [name, folder] : folders) {
            SCOPED_TRACE(name);
            LogCapture log;
            EXPECT_FALSE(SettingsStore::Open(folder));
            EXPECT_EQ(SettingsStore::DataDirectory(), folder);
            // What the file holds is read; changes live on for the session.
            EXPECT_EQ(SettingsStore::GetInt("IsFirstPerson"), folder == stored ? 1 : 0);
            SettingsStore::SetInt("IsFirstPerson", 0);
            SettingsStore::SetInt("CONSENT", 2);
            EXPECT_EQ(SettingsStore::GetInt("IsFirstPerson", 1), 0);
            EXPECT_EQ(SettingsStore::GetInt("CONSENT"), 2);
            EXPECT_EQ(log.Count(LogLevel::Error), 0u);
            EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
            EXPECT_TRUE(log.Contains(LogLevel::Warning, "read-only"));
            SettingsStore::Close();
        }
    }
    chmod(stored.c_str(), 0755);
    chmod((stored / "settings.db").c_str(), 0644);
    ASSERT_TRUE(SettingsStore::Open(stored));
    EXPECT_EQ(SettingsStore::GetInt("IsFirstPerson"), 1);
    EXPECT_FALSE(SettingsStore::HasKey("CONSENT"));
    EXPECT_TRUE(fs::is_empty(empty));
}

} // namespace
} // namespace engine
