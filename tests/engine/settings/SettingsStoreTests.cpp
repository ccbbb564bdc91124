#include "engine/settings/SettingsStore.h"

#include "engine/core/Log.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace engine {
namespace {

namespace fs = std::filesystem;

class TempFolder : public chase::testing::TempFolder {
public:
    TempFolder()
        : chase::testing::TempFolder("chase-settings")
    {
    }
};

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The set-aside main files in `folder` (not their side files), sorted by name.
std::vector<fs::path> DamagedFiles(const fs::path& folder)
{
    std::vector<fs::path> found;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        const auto endsWith = [&](std::string_view tail) { return name.size() >= tail.size() && name.ends_with(tail); };
        if (name.starts_with("settings.db.damaged-") && !endsWith("-wal") && !endsWith("-shm") && !endsWith("-journal")) {
            found.push_back(entry.path());
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

// Runs SQL on a database file through a connection of its own, as another program would.
void RunSql(const fs::path& file, const char* sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

class SettingsStoreTest : public testing::Test {
protected:
    void SetUp() override { SettingsStore::Close(); }
    void TearDown() override { SettingsStore::Close(); }

    fs::path DatabaseFile() const { return m_Folder.Path() / "settings.db"; }

    TempFolder m_Folder;
};

TEST_F(SettingsStoreTest, SetGetHasDeleteAndDeleteAllRoundTripThroughTheFile)
{
    LogCapture log;
    ASSERT_TRUE(SettingsStore::Open(m_Folder.Path()));
    EXPECT_TRUE(SettingsStore::IsOpen());
    EXPECT_EQ(SettingsStore::Path(), DatabaseFile());

    EXPECT_FALSE(SettingsStore::HasKey("Volume"));
    EXPECT_EQ(SettingsStore::GetInt("Volume", 7), 7);
    EXPECT_EQ(SettingsStore::GetInt("Volume"), 0);

    SettingsStore::SetInt("Volume", 3);
    SettingsStore::SetInt("Volume", -12);
    SettingsStore::SetInt("Music", INT_MAX);
    SettingsStore::SetInt("Lives", INT_MIN);
    SettingsStore::SetInt("Zero", 0);
    EXPECT_TRUE(SettingsStore::HasKey("Volume"));
    EXPECT_EQ(SettingsStore::GetInt("Volume", 7), -12);
    // A stored 0 is a value, not a miss.
    EXPECT_TRUE(SettingsStore::HasKey("Zero"));
    EXPECT_EQ(SettingsStore::GetInt("Zero", 5), 0);

    SettingsStore::DeleteKey("Volume");
    SettingsStore::DeleteKey("NeverSet");
    EXPECT_FALSE(SettingsStore::HasKey("Volume"));
    EXPECT_EQ(SettingsStore::GetInt("Volume", 5), 5);

    SettingsStore::Close();
    EXPECT_FALSE(SettingsStore::IsOpen());
    EXPECT_TRUE(SettingsStore::Path().empty());
    ASSERT_TRUE(SettingsStore::Open(m_Folder.Path()));
    EXPECT_FALSE(SettingsStore::HasKey("Volume"));
    EXPECT_EQ(SettingsStore::GetInt("Music"), INT_MAX);
    EXPECT_EQ(SettingsStore::GetInt("Lives"), INT_MIN);

    SettingsStore::DeleteAll();
    EXPECT_FALSE(SettingsStore::HasKey("Music"));
    SettingsStore::Close();
    ASSERT_TRUE(SettingsStore::Open(m_Folder.Path()));
    for (const char* key : {"Music", "Lives", "Zero"}) {
        EXPECT_FALSE(SettingsStore::HasKey(key)) << key;
    }
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

// A flush leaves the change log empty and the file itself holding every value: a copy of the
// file alone, taken while the store is still open, reads them back.
TEST_F(SettingsStoreTest, FlushLeavesEveryValueInTheFileItself)
{
    LogCapture log;
    EXPECT_TRUE(SettingsStore::Flush()) << "nothing open: nothing to do";
    ASSERT_TRUE(SettingsStore::Open(m_Folder.Path()));
    SettingsStore::SetInt("IsFirstPerson", 1);
    SettingsStore::SetInt("CONSENT", 2);
    const fs::path wal = fs::path(DatabaseFile().string() + "-wal");
    ASSERT_GT(fs::file_size(wal), 0u) << "the values sit in the log before the flush";

    EXPECT_TRUE(SettingsStore::Flush());
    EXPECT_EQ(fs::file_size(wal), 0u);
    const fs::path copy = m_Folder.Path() / "copy.db";
    fs::copy_file(DatabaseFile(), copy);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT value FROM settings WHERE key = 'CONSENT'", -1, &statement, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(statement, 0), 2);
    sqlite3_finalize(statement);
    sqlite3_close(db);
    SettingsStore::Close();
    ASSERT_TRUE(SettingsStore::Open(m_Folder.Path()));
    EXPECT_EQ(SettingsStore::GetInt("CONSENT"), 2);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
}

// Setting the value a key already holds commits nothing (each commit is a sync to the disk, and
// the game sets the same choices at every start); any other value is committed as before.
TEST_F(SettingsStoreTest, SettingTheStoredValueAgainCommitsNothing)
{
    LogCapture log;
    ASSERT_TRUE(SettingsStore::Open(m_Folder.Path()));
    const fs::path wal = fs::path(DatabaseFile().string() + "-wal");
    SettingsStore::SetInt("CONSENT", 1);
    SettingsStore::SetInt("Zero", 0);
    const auto logged = fs::file_size(wal);
    ASSERT_GT(logged, 0u);

    SettingsStore::SetInt("CONSENT", 1);
    SettingsStore::SetInt("Zero", 0);
    EXPECT_EQ(fs::file_size(wal), logged);

    SettingsStore::SetInt("CONSENT", 2);
    EXPECT_GT(fs::file_size(wal), logged);
    // A key that is not there is written whatever its value, the default of a read included.
    const auto before = fs::file_size(wal);
    SettingsStore::SetInt("Missing", 0);
    EXPECT_GT(fs::file_size(wal), before);

    SettingsStore::Close();
    ASSERT_TRUE(SettingsStore::Open(m_Folder.Path()));
    EXPECT_EQ(SettingsStore::GetInt("CONSENT"), 2);
    EXPECT_TRUE(SettingsStore::HasKey("Zero"));
    EXPECT_TRUE(SettingsStore::HasKey("Missing"));
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
}

TEST_F(SettingsStoreTest, KeysWithQuotesAndSqlCharactersAreStoredVerbatim)
{
    const std::vector<std::string> keys = {
        "it's",
        "say \"hi\"",
        "x'); DROP TABLE settings; --",
        "50%_off",
        "a",
        "A",
        " padded ",
        "ключ",
        "",
        std::string("nul\0inside", 10),
    };
    ASSERT_TRUE(SettingsStore::Open(m_Folder.Path()));
    for (std::size_t i = 0; i < keys.size(); ++i) {
        SettingsStore::SetInt(keys[i], static_cast<int>(i) + 1);
    }
    // Keys a pattern match or a trimmed or case-folded comparison would confuse with the above.
    for (const char* nearMiss : {"it", "50abc_off", "padded", "nul", "x"}) {
        EXPECT_FALSE(SettingsStore::HasKey(nearMiss)) << nearMiss;
    }
    SettingsStore::Close();

    // On disk, row by row, exactly the bytes given.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(DatabaseFile().c_str(), &db), SQLITE_OK);
    sqlite3_stmt* select = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT key FROM settings ORDER BY value", -1, &select, nullptr), SQLITE_OK);
    std::vector<std::string> stored;
    while (sqlite3_step(select) == SQLITE_ROW) {
        const auto* text = static_cast<const char*>(sqlite3_column_blob(select, 0));
        stored.emplace_back(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(select, 0)));
    }
    sqlite3_finalize(select);
    sqlite3_close(db);
    EXPECT_EQ(stored, keys);

    ASSERT_TRUE(SettingsStore::Open(m_Folder.Path()));
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(SettingsStore::GetInt(keys[i], -1), static_cast<int>(i) + 1) << keys[i];
    }
}

// Set when this test binary runs as the writer child of the crash test: the folder to write in.
constexpr const char* kCrashWriterFolderVariable = "CHASE_SETTINGS_CRASH_WRITER_FOLDER";
constexpr int kWriterWroteEverything = 42;
constexpr int kWriterFailed = 43;

// The child's part: store values, then end the process at once, with no Close, no destructors
// and no exit handlers, as a crash would.
[[noreturn]] void RunCrashingWriter(const char* folder)
{
    LogCapture log;
    const bool opened = SettingsStore::Open(folder);
    SettingsStore::SetInt("HighScore", 1234);
    SettingsStore::SetInt("Volume", 3);
    SettingsStore::SetInt("Volume", 8);
    SettingsStore::SetInt("Scratch", 5);
    SettingsStore::DeleteKey("Scratch");
    SettingsStore::SetInt("IsFirstPerson", 1);
    _exit(opened && log.Count(LogLevel::Error) == 0 ? kWriterWroteEverything : kWriterFailed);
}

TEST(SettingsStoreCrashTest, ValuesSetByAProcessThatDiesWithoutClosingAreReadByTheNext)
{
    if (const char* folder = std::getenv(kCrashWriterFolderVariable)) {
        RunCrashingWriter(folder);
    }
    SettingsStore::Close();
    TempFolder folder;

    // The writer is this same binary, run again with only this test selected.
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    char* const argv[] = {const_cast<char*>("/proc/self/exe"), const_cast<char*>(filter.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    setenv(kCrashWriterFolderVariable, folder.Path().c_str(), 1);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv, environ);
    unsetenv(kCrashWriterFolderVariable);
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(spawned, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), kWriterWroteEverything);

    LogCapture log;
    ASSERT_TRUE(SettingsStore::Open(folder.Path()));
    EXPECT_EQ(SettingsStore::GetInt("HighScore"), 1234);
    EXPECT_EQ(SettingsStore::GetInt("Volume"), 8);
    EXPECT_EQ(SettingsStore::GetInt("IsFirstPerson"), 1);
    EXPECT_FALSE(SettingsStore::HasKey("Scratch"));
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    SettingsStore::Close();
}

struct Damage {
    const char* Name;
    // Makes `file` damaged; returns what the set-aside file must hold.
    std::string (*Make)(const fs::path& file);
    // Leaves stale "-wal" and "-shm" files next to the damaged one.
    bool WithSideFiles;
};

std::string Garbage(const fs::path& file)
{
    std::string bytes;
    for (int i = 0; i < 3000; ++i) {
        bytes += static_cast<char>((i * 37 + 11) % 256);
    }
    WriteBytes(file, bytes);
    return bytes;
}

// The 16-byte SQLite signature followed by a nonsense header and pages.
std::string CorruptHeader(const fs::path& file)
{
    std::string bytes("SQLite format 3\0", 16);
    bytes += std::string(84, '\xee');
    bytes += std::string(4096, 'x');
    WriteBytes(file, bytes);
    return bytes;
}

// A real database whose index page has a broken page header: the schema reads, the integrity
// check fails.
std::string BrokenIndexPage(const fs::path& file)
{
    RunSql(file, "PRAGMA page_size=4096; PRAGMA journal_mode=DELETE;"
                 "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);"
                 "INSERT INTO settings VALUES ('Volume', 3), ('Music', 4);");
    std::string bytes = ReadBytes(file);
    // Page 3 (bytes 8192..) is the key index; its first byte is the b-tree page type.
    EXPECT_GE(bytes.size(), 3u * 4096u);
    if (bytes.size() >= 3u * 4096u) {
        bytes[2 * 4096] = '\x7f';
    }
    WriteBytes(file, bytes);
    return bytes;
}

// A real database whose key index names a key its table does not hold: every page is well formed
// (the quick check passes), but lookups by key, which go through the index, miss or fail.
std::string IndexOutOfStepWithTable(const fs::path& file)
{
    RunSql(file, "PRAGMA page_size=4096; PRAGMA journal_mode=DELETE;"
                 "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);"
                 "INSERT INTO settings VALUES ('Volume', 3), ('Music', 4);");
    std::string bytes = ReadBytes(file);
    // Page 3 (bytes 8192..) is the key index: its copy of "Volume" becomes "Volumf".
    const std::size_t key = bytes.find("Volume", 2 * 4096);
    EXPECT_NE(key, std::string::npos);
    if (key != std::string::npos) {
        bytes[key + 5] = 'f';
    }
    WriteBytes(file, bytes);
    return bytes;
}

// A sound database of some other program, with a "settings" table of another shape.
std::string ForeignSchema(const fs::path& file)
{
    RunSql(file, "PRAGMA journal_mode=DELETE; CREATE TABLE settings (name TEXT, colour TEXT);"
                 "INSERT INTO settings VALUES ('Volume', 'blue');");
    return ReadBytes(file);
}

TEST_F(SettingsStoreTest, DamagedFileIsSetAsideAndAFreshOneTakesItsPlace)
{
    const Damage damages[] = {
        {"garbage bytes with stale side files", Garbage, true},
        {"signature with a corrupt header", CorruptHeader, false},
        {"page that fails the quick check", BrokenIndexPage, false},
        {"index out of step with its table", IndexOutOfStepWithTable, false},
        {"table of another shape", ForeignSchema, false},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.Name);
        TempFolder folder;
        const fs::path file = folder.Path() / "settings.db";
        const std::string damagedBytes = damage.Make(file);
        if (damage.WithSideFiles) {
            WriteBytes(folder.Path() / "settings.db-wal", "stale wal");
            WriteBytes(folder.Path() / "settings.db-shm", "stale shm");
        }

        LogCapture log;
        ASSERT_TRUE(SettingsStore::Open(folder.Path()));
        const std::vector<fs::path> setAside = DamagedFiles(folder.Path());
        ASSERT_EQ(setAside.size(), 1u);
        EXPECT_EQ(ReadBytes(setAside[0]), damagedBytes);
        EXPECT_EQ(log.Count(LogLevel::Error), 1u);
        EXPECT_TRUE(log.Contains(LogLevel::Error, file.string() + " is damaged"));
        EXPECT_TRUE(log.Contains(LogLevel::Error, setAside[0].string()));
        if (damage.WithSideFiles) {
            // The shared-memory index is rebuilt by SQLite on sight; only the log holds data.
            EXPECT_EQ(ReadBytes(setAside[0].string() + "-wal"), "stale wal");
            EXPECT_TRUE(fs::exists(setAside[0].string() + "-shm"));
        }

        EXPECT_FALSE(SettingsStore::HasKey("Volume"));
        EXPECT_EQ(SettingsStore::GetInt("Volume", 4), 4);
        SettingsStore::SetInt("Volume", 9);
        SettingsStore::Close();
        ASSERT_TRUE(SettingsStore::Open(folder.Path()));
        EXPECT_EQ(SettingsStore::GetInt("Volume", 4), 9);
        EXPECT_EQ(DamagedFiles(folder.Path()).size(), 1u);
        EXPECT_EQ(log.Count(LogLevel::Error), 1u);
        SettingsStore::Close();
    }
}

TEST_F(SettingsStoreTest, SecondDamagedFileDoesNotOverwriteTheFirst)
{
    WriteBytes(DatabaseFile(), std::string(2048, 'a'));
    ASSERT_TRUE(SettingsStore::Open(m_Folder.Path()));
    SettingsStore::Close();
    WriteBytes(DatabaseFile(), std::string(2048, 'b'));
    ASSERT_TRUE(SettingsStore::Open(m_Folder.Path()));

    const std::vector<fs::path> setAside = DamagedFiles(m_Folder.Path());
    ASSERT_EQ(setAside.size(), 2u);
    std::vector<std::string> contents = {ReadBytes(setAside[0]), ReadBytes(setAside[1])};
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{std::string(2048, 'a'), std::string(2048, 'b')}));
}

TEST_F(SettingsStoreTest, BeforeOpenValuesLiveInMemoryWithOneWarning)
{
    LogCapture log;
    SettingsStore::SetInt("Volume", 3);
    EXPECT_TRUE(SettingsStore::HasKey("Volume"));
    EXPECT_EQ(SettingsStore::GetInt("Volume", 1), 3);
    SettingsStore::DeleteKey("Volume");
    EXPECT_EQ(SettingsStore::GetInt("Volume", 1), 1);
    SettingsStore::SetInt("Music", 2);
    SettingsStore::DeleteAll();
    EXPECT_FALSE(SettingsStore::HasKey("Music"));
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "in memory"));

    // Session values are not written into the file opened later: the file holds the truth.
    SettingsStore::SetInt("Volume", 3);
    ASSERT_TRUE(SettingsStore::Open(m_Folder.Path()));
    EXPECT_FALSE(SettingsStore::HasKey("Volume"));
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(SettingsStoreTest, FailedOpenLogsAnErrorAndFallsBackToMemory)
{
    // A regular file where the data folder would have to be created.
    WriteBytes(m_Folder.Path() / "blocker", "not a folder");
    // A folder named like the database, which SQLite cannot open; it must not be moved aside.
    fs::create_directories(m_Folder.Path() / "folder-in-the-way" / "settings.db");
    const std::pair<const char*, fs::path> cases[] = {
        {"data folder under a file", m_Folder.Path() / "blocker" / "chase"},
        {"database path is a folder", m_Folder.Path() / "folder-in-the-way"},
        {"no data folder", fs::path()},
    };
    for (const auto& [name, dataFolder] : cases) {
        SCOPED_TRACE(name);
        LogCapture log;
        EXPECT_FALSE(SettingsStore::Open(dataFolder));
        EXPECT_EQ(log.Count(LogLevel::Error), 1u);
        EXPECT_TRUE(log.Contains(LogLevel::Error, "in memory"));
        EXPECT_FALSE(SettingsStore::IsOpen());
        EXPECT_TRUE(SettingsStore::Path().empty());

        SettingsStore::SetInt("Volume", 6);
        EXPECT_EQ(SettingsStore::GetInt("Volume"), 6);
        EXPECT_EQ(SettingsStore::GetInt("Music", 2), 2);
        EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
    }
    EXPECT_TRUE(fs::is_directory(m_Folder.Path() / "folder-in-the-way" / "settings.db"));
    EXPECT_TRUE(DamagedFiles(m_Folder.Path() / "folder-in-the-way").empty());
}

TEST_F(SettingsStoreTest, OpeningAgainClosesTheFirstFile)
{
    TempFolder other;
    ASSERT_TRUE(SettingsStore::Open(m_Folder.Path()));
    SettingsStore::SetInt("OnlyInFirst", 1);
    ASSERT_TRUE(SettingsStore::Open(other.Path()));
    EXPECT_EQ(SettingsStore::Path(), other.Path() / "settings.db");
    EXPECT_FALSE(SettingsStore::HasKey("OnlyInFirst"));
    ASSERT_TRUE(SettingsStore::Open(m_Folder.Path()));
    EXPECT_EQ(SettingsStore::GetInt("OnlyInFirst"), 1);
}

TEST_F(SettingsStoreTest, WriteBlockedByAnotherProcessIsLoggedAndIgnored)
{
    ASSERT_TRUE(SettingsStore::Open(m_Folder.Path()));
    SettingsStore::SetInt("Volume", 5);

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(DatabaseFile().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    LogCapture log;
    SettingsStore::SetInt("Volume", 2);
    SettingsStore::DeleteKey("Volume");
    EXPECT_EQ(log.Count(LogLevel::Error, "\"Volume\""), 2u);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    EXPECT_EQ(SettingsStore::GetInt("Volume"), 5);
    SettingsStore::SetInt("Volume", 2);
    EXPECT_EQ(SettingsStore::GetInt("Volume"), 2);
}

// Sets or unsets an environment variable for the life of the object.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value)
        : m_Name(name)
    {
        if (const char* old = std::getenv(name)) {
            m_Old = old;
        }
        Apply(value);
    }
    ~ScopedEnvironment() { Apply(m_Old ? m_Old->c_str() : nullptr); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    void Apply(const char* value)
    {
        if (value) {
            setenv(m_Name, value, 1);
        } else {
            unsetenv(m_Name);
        }
    }

    const char* m_Name;
    std::optional<std::string> m_Old;
};

TEST(SettingsStoreDefaultFolderTest, FollowsXdgDataHomeElseHome)
{
    struct Case {
        const char* DataHome;
        const char* Expected;
    };
    const Case cases[] = {
        {"/srv/xdg-data", "/srv/xdg-data/chase"},
        {nullptr, "/home/player/.local/share/chase"},
        {"", "/home/player/.local/share/chase"},
        // A relative value is invalid by the XDG rules and ignored.
        {"relative/data", "/home/player/.local/share/chase"},
    };
    ScopedEnvironment home("HOME", "/home/player");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.DataHome ? c.DataHome : "(unset)");
        ScopedEnvironment dataHome("XDG_DATA_HOME", c.DataHome);
        EXPECT_EQ(SettingsStore::DefaultDataDirectory(), fs::path(c.Expected));
    }
}

} // namespace
} // namespace engine
