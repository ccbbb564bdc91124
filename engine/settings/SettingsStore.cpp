#include "engine/settings/SettingsStore.h"

#include "engine/core/Log.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>
#if !defined(__ANDROID__)
#include <pwd.h>
#endif

namespace engine {

namespace {

constexpr const char* kFileName = "settings.db";
// SQLite keeps these next to the database, named by appending the suffix to its path.
constexpr std::array<const char*, 3> kSideFileSuffixes = {"-wal", "-shm", "-journal"};
// How long a statement waits for another process's lock before failing (ms). Short: the main
// thread must not stall for long, and a second game instance is the only expected holder.
constexpr int kBusyTimeoutMs = 200;

constexpr const char* kSelectSql = "SELECT value FROM settings WHERE key = ?1";
constexpr const char* kUpsertSql = "INSERT OR REPLACE INTO settings (key, value) VALUES (?1, ?2)";
constexpr const char* kDeleteSql = "DELETE FROM settings WHERE key = ?1";
constexpr const char* kDeleteAllSql = "DELETE FROM settings";

// One open database file and the statements prepared on it, reused by every call.
struct Connection {
    sqlite3* Db = nullptr;
    sqlite3_stmt* Select = nullptr;
    sqlite3_stmt* Upsert = nullptr;
    sqlite3_stmt* Delete = nullptr;
    sqlite3_stmt* DeleteAll = nullptr;
};

void CloseConnection(Connection& connection)
{
    for (sqlite3_stmt* statement : {connection.Select, connection.Upsert, connection.Delete, connection.DeleteAll}) {
        sqlite3_finalize(statement);
    }
    // Every statement is finalized, so the close succeeds; the last connection to a WAL file
    // checkpoints it and removes the side files.
    sqlite3_close(connection.Db);
    connection = Connection{};
}

struct StoreState {
    Connection Open;
    std::filesystem::path Path;
    // The folder given to Open, kept while the values live in memory too.
    std::filesystem::path DataDirectory;
    // Values of the session while no file is open.
    std::map<std::string, int, std::less<>> MemoryValues;
    bool MemoryWarned = false;

    StoreState() = default;
    StoreState(const StoreState&) = delete;
    StoreState& operator=(const StoreState&) = delete;
    ~StoreState() { CloseConnection(Open); }
};

StoreState& State()
{
    static StoreState state;
    return state;
}

// What opening a file came to. Damaged means the file is there and readable but is not a usable
// settings database; Failed means the file could not be reached at all (permissions, a full disk,
// another process's lock) and is left alone.
enum class OpenOutcome { Ready, Damaged, Failed };

OpenOutcome Classify(int resultCode)
{
    switch (resultCode & 0xff) {
    case SQLITE_OK: return OpenOutcome::Ready;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
    case SQLITE_ERROR: // an unknown file format version, or a schema without our table and columns
        return OpenOutcome::Damaged;
    default: return OpenOutcome::Failed;
    }
}

// Why a file cannot be written when the cause is the player's machine rather than the file: a
// read-only folder or file, a full disk (a quota or a file-size limit included), or a disk that
// fails writes. Play goes on with the settings in memory and one warning; nothing about the file
// is wrong.
enum class WriteTrouble { None, ReadOnly, Full, Failing };

WriteTrouble TroubleOfErrno(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS: return WriteTrouble::ReadOnly;
    case ENOSPC:
    case EFBIG:
    case EDQUOT: return WriteTrouble::Full;
    default: return WriteTrouble::None;
    }
}

// `osError` is errno as it was right after the failed call: SQLite's own record of the system's
// answer is often empty by the time the call returns.
WriteTrouble TroubleOf(sqlite3* db, int resultCode, int osError)
{
    switch (resultCode & 0xff) {
    case SQLITE_READONLY: return WriteTrouble::ReadOnly;
    case SQLITE_FULL: return WriteTrouble::Full;
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR:
    case SQLITE_PERM: {
        const int recorded = db != nullptr ? sqlite3_system_errno(db) : 0;
        const WriteTrouble trouble = TroubleOfErrno(recorded != 0 ? recorded : osError);
        if (trouble != WriteTrouble::None || (resultCode & 0xff) != SQLITE_IOERR) {
            return trouble;
        }
        return resultCode == SQLITE_IOERR_NOMEM ? WriteTrouble::None : WriteTrouble::Failing;
    }
    default: return WriteTrouble::None;
    }
}

const char* Describe(WriteTrouble trouble)
{
    switch (trouble) {
    case WriteTrouble::Full: return "the disk is full";
    case WriteTrouble::Failing: return "the disk fails to write";
    default: return "the folder or the file is read-only";
    }
}

struct OpenAttempt {
    OpenOutcome Outcome = OpenOutcome::Failed;
    std::string Reason;
    WriteTrouble Trouble = WriteTrouble::None;
};

OpenAttempt Fail(sqlite3* db, int resultCode)
{
    const int osError = errno;
    const int extended = db != nullptr ? sqlite3_extended_errcode(db) : resultCode;
    return OpenAttempt{Classify(resultCode), db ? sqlite3_errmsg(db) : sqlite3_errstr(resultCode),
                       TroubleOf(db, extended, osError)};
}

// Step 1 of opening: the whole file must pass SQLite's integrity check. "ok" is its only passing
// answer; any other row describes damage. The full check, not the quick one: only it compares the
// key index with the table, and every lookup goes through that index, so a file whose index has
// gone out of step with its rows would otherwise open and then fail (or miss) every read and
// write. The file holds a handful of rows; the check costs nothing to speak of.
OpenAttempt CheckIntegrity(sqlite3* db)
{
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check(1)", -1, &statement, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(statement);
        return Fail(db, rc);
    }
    rc = sqlite3_step(statement);
    OpenAttempt attempt;
    if (rc == SQLITE_ROW) {
        const auto* answer = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        std::string text = answer ? answer : "";
        // The answer spans lines ("*** in database main ***", then one per problem); the log
        // keeps one line per message.
        std::replace(text.begin(), text.end(), '\n', ' ');
        attempt = text == "ok" ? OpenAttempt{OpenOutcome::Ready, {}}
                               : OpenAttempt{OpenOutcome::Damaged, "integrity check: " + text};
    } else {
        attempt = Fail(db, rc);
    }
    sqlite3_finalize(statement);
    return attempt;
}

// Step 2: the table, created in a new file, and the statements every call reuses. Keys always
// travel as bound parameters. A file whose "settings" table has another shape fails here, before
// anything in it has been changed.
OpenAttempt Prepare(Connection& connection)
{
    const int rc = sqlite3_exec(connection.Db,
        "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)", nullptr,
        nullptr, nullptr);
    if (rc != SQLITE_OK) {
        return Fail(connection.Db, rc);
    }
    const std::array<std::pair<const char*, sqlite3_stmt**>, 4> statements = {{
        {kSelectSql, &connection.Select},
        {kUpsertSql, &connection.Upsert},
        {kDeleteSql, &connection.Delete},
        {kDeleteAllSql, &connection.DeleteAll},
    }};
    for (const auto& [sql, target] : statements) {
        const int prepared = sqlite3_prepare_v3(connection.Db, sql, -1, SQLITE_PREPARE_PERSISTENT, target, nullptr);
        if (prepared != SQLITE_OK) {
            return Fail(connection.Db, prepared);
        }
    }
    return OpenAttempt{OpenOutcome::Ready, {}};
}

// Step 3: durability. WAL with synchronous=FULL makes each commit reach the disk before it
// returns; where WAL is unavailable SQLite keeps its rollback journal, which FULL makes just as
// durable.
OpenAttempt Configure(sqlite3* db)
{
    for (const char* sql : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL"}) {
        // The file has passed both checks by now, so a failure here is never damage.
        if (const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr); rc != SQLITE_OK) {
            const int osError = errno;
            return OpenAttempt{OpenOutcome::Failed, sqlite3_errmsg(db), TroubleOf(db, sqlite3_extended_errcode(db), osError)};
        }
    }
    return OpenAttempt{OpenOutcome::Ready, {}};
}

void SetKeepWalOnClose(sqlite3* db, bool keep)
{
    int flag = keep ? 1 : 0;
    sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &flag);
}

// Opens `path` (creating an empty database when there is no file) and readies it; on anything but
// Ready the connection is closed again.
OpenAttempt OpenConnection(const std::filesystem::path& path, Connection& connection)
{
    const int rc = sqlite3_open_v2(path.c_str(), &connection.Db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    const int osError = errno;
    OpenAttempt attempt;
    if (rc != SQLITE_OK) {
        // A file that cannot even be opened is not ours to move.
        attempt = OpenAttempt{OpenOutcome::Failed, connection.Db ? sqlite3_errmsg(connection.Db) : sqlite3_errstr(rc),
                              TroubleOf(connection.Db, rc, osError)};
    } else {
        sqlite3_busy_timeout(connection.Db, kBusyTimeoutMs);
        // A leftover "-wal" is opened with the file, and closing the last connection deletes it.
        // Keep it until the file has proved sound, so that a damaged file's log is set aside
        // with it rather than lost.
        SetKeepWalOnClose(connection.Db, true);
        attempt = CheckIntegrity(connection.Db);
        if (attempt.Outcome == OpenOutcome::Ready) {
            attempt = Prepare(connection);
        }
        if (attempt.Outcome == OpenOutcome::Ready) {
            attempt = Configure(connection.Db);
        }
        // SQLite opens a file it may not write read-only rather than failing; every later set
        // would fail, so the session is told now.
        if (attempt.Outcome == OpenOutcome::Ready && sqlite3_db_readonly(connection.Db, "main") == 1) {
            attempt = OpenAttempt{OpenOutcome::Failed, "opened read-only", WriteTrouble::ReadOnly};
        }
    }
    if (attempt.Outcome != OpenOutcome::Ready) {
        CloseConnection(connection);
    } else {
        SetKeepWalOnClose(connection.Db, false);
    }
    return attempt;
}

std::filesystem::path WithSuffix(const std::filesystem::path& path, std::string_view suffix)
{
    std::filesystem::path result = path;
    result += suffix;
    return result;
}

bool AnyExists(const std::filesystem::path& path)
{
    std::error_code error;
    if (std::filesystem::exists(std::filesystem::symlink_status(path, error))) {
        return true;
    }
    for (const char* suffix : kSideFileSuffixes) {
        if (std::filesystem::exists(std::filesystem::symlink_status(WithSuffix(path, suffix), error))) {
            return true;
        }
    }
    return false;
}

// "settings.db.damaged-20250131-235959Z", then "...Z-2", "...Z-3" until neither the name nor any
// of its side-file names is taken, so an earlier set-aside file is never overwritten.
std::filesystem::path FreeDamagedName(const std::filesystem::path& path)
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    std::array<char, 32> stamp{};
    std::strftime(stamp.data(), stamp.size(), "%Y%m%d-%H%M%SZ", &utc);
    const std::filesystem::path base = WithSuffix(path, std::string(".damaged-") + stamp.data());
    std::filesystem::path candidate = base;
    for (int counter = 2; AnyExists(candidate); ++counter) {
        candidate = WithSuffix(base, "-" + std::to_string(counter));
    }
    return candidate;
}

// Moves the damaged file and its side files to a free name. A side file left behind could be
// replayed into the fresh database, so one that cannot be moved is deleted. Returns the new name
// of the main file, or nothing (with an error logged) when the file stays where it was.
std::optional<std::filesystem::path> SetAside(const std::filesystem::path& path)
{
    const std::filesystem::path damaged = FreeDamagedName(path);
    std::error_code error;
    std::filesystem::rename(path, damaged, error);
    if (error) {
        Log::Error("Settings: cannot move the damaged {} aside to {}: {}", path.string(), damaged.string(), error.message());
        return std::nullopt;
    }
    for (const char* suffix : kSideFileSuffixes) {
        const std::filesystem::path side = WithSuffix(path, suffix);
        if (!std::filesystem::exists(std::filesystem::symlink_status(side, error))) {
            continue;
        }
        std::filesystem::rename(side, WithSuffix(damaged, suffix), error);
        if (error && !std::filesystem::remove(side, error)) {
            Log::Error("Settings: cannot move or remove {}: {}", side.string(), error.message());
            return std::nullopt;
        }
    }
    return damaged;
}

// Every accessor used without an open file comes through here.
StoreState& InMemory()
{
    StoreState& state = State();
    if (!state.MemoryWarned) {
        state.MemoryWarned = true;
        Log::Warning("Settings: no settings file is open; values are kept in memory for this session only");
    }
    return state;
}

// Binds the key (and value) to a reused statement and resets it again when the call is done.
class BoundStatement {
public:
    BoundStatement(sqlite3_stmt* statement, std::string_view key)
        : m_Statement(statement)
    {
        // An empty view may have no data pointer, and a null pointer would bind NULL, not "".
        const char* text = key.data() ? key.data() : "";
        m_Result = sqlite3_bind_text(m_Statement, 1, text, static_cast<int>(key.size()), SQLITE_STATIC);
    }
    ~BoundStatement()
    {
        sqlite3_reset(m_Statement);
        sqlite3_clear_bindings(m_Statement);
    }
    BoundStatement(const BoundStatement&) = delete;
    BoundStatement& operator=(const BoundStatement&) = delete;

    void BindValue(int value)
    {
        if (m_Result == SQLITE_OK) {
            m_Result = sqlite3_bind_int(m_Statement, 2, value);
        }
    }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int Step()
    {
        if (m_Result == SQLITE_OK) {
            m_Result = sqlite3_step(m_Statement);
        }
        return m_Result;
    }
    int Column() const { return sqlite3_column_int(m_Statement, 0); }

private:
    sqlite3_stmt* m_Statement;
    int m_Result;
};

void LogStepError(const char* action, std::string_view key)
{
    Log::Error("Settings: cannot {} \"{}\" in {}: {}", action, key, State().Path.string(),
        sqlite3_errmsg(State().Open.Db));
}

// The row of `key`: true with `value` set when found; false on a miss or a logged error.
bool ReadRow(std::string_view key, int& value)
{
    BoundStatement statement(State().Open.Select, key);
    const int rc = statement.Step();
    if (rc == SQLITE_ROW) {
        value = statement.Column();
        return true;
    }
    if (rc != SQLITE_DONE) {
        LogStepError("read", key);
    }
    return false;
}

void StartMemorySession(StoreState& state)
{
    state.MemoryValues.clear();
    state.MemoryWarned = false;
}

// Every row of the settings table, as far as it can be read. False when the table could not be
// read at all.
bool ReadAllRows(sqlite3* db, std::map<std::string, int, std::less<>>& into)
{
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT key, value FROM settings", -1, &statement, nullptr);
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            const int length = sqlite3_column_bytes(statement, 0);
            into[std::string(key ? key : "", static_cast<std::size_t>(length))] = sqlite3_column_int(statement, 1);
        }
    }
    sqlite3_finalize(statement);
    return rc == SQLITE_DONE;
}

// `path` as an SQLite file URI with `query`: every byte but the unreserved ones and '/' is
// percent-encoded, so that no character of the path can be read as part of the query.
std::string FileUri(const std::filesystem::path& path, std::string_view query)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (const unsigned char c : std::filesystem::absolute(path).string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 0xf];
        }
    }
    uri += '?';
    uri += query;
    return uri;
}

bool ReadFrom(const std::string& name, int flags, std::map<std::string, int, std::less<>>& into)
{
    sqlite3* db = nullptr;
    bool read = false;
    if (sqlite3_open_v2(name.c_str(), &db, flags, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        read = ReadAllRows(db, into);
    }
    sqlite3_close(db);
    return read;
}

// The values stored in `path` when it can at least be read. In a read-only folder a file in WAL
// mode cannot be read the usual way when its "-shm" file is missing (it would have to be made);
// it is then read as unchanging, which is what it is, as nothing can write it.
void ReadStoredValues(const std::filesystem::path& path, std::map<std::string, int, std::less<>>& into)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return;
    }
    if (!ReadFrom(path.string(), SQLITE_OPEN_READONLY, into)) {
        into.clear();
        ReadFrom(FileUri(path, "immutable=1"), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, into);
    }
}

// The file cannot be written for a reason of the machine's (see WriteTrouble): the session goes
// on with what the file held, in memory, and says so once. `detail` is SQLite's or the system's
// own words.
void KeepInMemory(StoreState& state, const std::filesystem::path& path, WriteTrouble trouble, std::string_view detail)
{
    if (state.Open.Db != nullptr) {
        ReadAllRows(state.Open.Db, state.MemoryValues);
        CloseConnection(state.Open);
    } else {
        ReadStoredValues(path, state.MemoryValues);
    }
    state.Path.clear();
    state.MemoryWarned = true;
    Log::Warning("Settings: cannot write {} ({}: {}); settings are kept in memory for this session and changes "
                 "will not be saved",
        path.string(), Describe(trouble), detail);
}

// What a failed statement left on the connection, taken before the statement is reset.
struct WriteFailure {
    WriteTrouble Trouble = WriteTrouble::None;
    std::string Detail;
};

WriteFailure CaptureFailure(sqlite3* db)
{
    const int osError = errno;
    return WriteFailure{TroubleOf(db, sqlite3_extended_errcode(db), osError), sqlite3_errmsg(db)};
}

// After a failed write through the open file: on the machine's trouble the session goes on in
// memory (true: the caller redoes its change there); anything else, another process's lock for
// one, is logged as an error and the change is dropped (false).
bool OnWriteFailed(const WriteFailure& failure, const char* action, std::string_view key)
{
    StoreState& state = State();
    if (failure.Trouble == WriteTrouble::None) {
        Log::Error("Settings: cannot {} \"{}\" in {}: {}", action, key, state.Path.string(), failure.Detail);
        return false;
    }
    KeepInMemory(state, state.Path, failure.Trouble, failure.Detail);
    return true;
}

} // namespace

bool SettingsStore::Open(const std::filesystem::path& dataDirectory)
{
    Close();
    StoreState& state = State();
    if (dataDirectory.empty()) {
        Log::Error("Settings: no data folder was given; settings are kept in memory for this session");
        return false;
    }
    state.DataDirectory = dataDirectory;
    const std::filesystem::path path = dataDirectory / kFileName;
    std::error_code error;
    std::filesystem::create_directories(dataDirectory, error);
    if (error) {
        if (const WriteTrouble trouble = TroubleOfErrno(error.value()); trouble != WriteTrouble::None) {
            KeepInMemory(state, path, trouble, error.message());
            return false;
        }
        Log::Error("Settings: cannot create the data folder {}: {}; settings are kept in memory for this session",
            dataDirectory.string(), error.message());
        return false;
    }

    OpenAttempt attempt = OpenConnection(path, state.Open);
    if (attempt.Outcome == OpenOutcome::Damaged) {
        const std::optional<std::filesystem::path> damaged = SetAside(path);
        if (!damaged) {
            Log::Error("Settings: {} is damaged ({}); settings are kept in memory for this session", path.string(),
                attempt.Reason);
            return false;
        }
        Log::Error("Settings: {} is damaged ({}); moved it aside to {} and started an empty settings file",
            path.string(), attempt.Reason, damaged->string());
        attempt = OpenConnection(path, state.Open);
    }
    // A file that cannot be made in a folder we may not write: SQLite does not always say why.
    if (attempt.Outcome == OpenOutcome::Failed && attempt.Trouble == WriteTrouble::None &&
        faccessat(AT_FDCWD, dataDirectory.c_str(), W_OK, AT_EACCESS) != 0) {
        attempt.Trouble = TroubleOfErrno(errno);
    }
    if (attempt.Outcome != OpenOutcome::Ready) {
        if (attempt.Trouble != WriteTrouble::None) {
            KeepInMemory(state, path, attempt.Trouble, attempt.Reason);
            return false;
        }
        Log::Error("Settings: cannot open {}: {}; settings are kept in memory for this session", path.string(),
            attempt.Reason);
        return false;
    }
    state.Path = path;
    Log::Info("Settings: using {}", path.string());
    return true;
}

void SettingsStore::Close()
{
    StoreState& state = State();
    CloseConnection(state.Open);
    state.Path.clear();
    state.DataDirectory.clear();
    StartMemorySession(state);
}

bool SettingsStore::IsOpen() { return State().Open.Db != nullptr; }

bool SettingsStore::Flush()
{
    sqlite3* db = State().Open.Db;
    if (db == nullptr) {
        return true;
    }
    int logFrames = 0;
    int copiedFrames = 0;
    const int rc = sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_TRUNCATE, &logFrames, &copiedFrames);
    if (rc != SQLITE_OK) {
        Log::Warning("Settings: the change log of {} cannot be written into it ({}); the values stay safe in the log",
                     State().Path.string(), sqlite3_errmsg(db));
        return false;
    }
    return true;
}

std::filesystem::path SettingsStore::Path() { return State().Path; }

std::filesystem::path SettingsStore::DataDirectory() { return State().DataDirectory; }

std::filesystem::path SettingsStore::DefaultDataDirectory()
{
#if defined(__ANDROID__)
    // Android has no XDG folders: the platform layer asks SDL for the app's pref path
    // (SDL_GetPrefPath) and passes it to Open. Until that is wired, no default exists here.
    return {};
#else
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // The XDG rules say a relative value is invalid and must be ignored.
    if (dataHome && std::filesystem::path(dataHome).is_absolute()) {
        return std::filesystem::path(dataHome) / "chase";
    }
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        const passwd* entry = getpwuid(getuid());
        home = entry ? entry->pw_dir : nullptr;
    }
    if (!home || !*home) {
        return {};
    }
    return std::filesystem::path(home) / ".local" / "share" / "chase";
#endif
}

bool SettingsStore::HasKey(std::string_view key)
{
    if (!IsOpen()) {
        const StoreState& state = InMemory();
        return state.MemoryValues.find(key) != state.MemoryValues.end();
    }
    int ignored = 0;
    return ReadRow(key, ignored);
}

int SettingsStore::GetInt(std::string_view key, int defaultValue)
{
    if (!IsOpen()) {
        const StoreState& state = InMemory();
        const auto found = state.MemoryValues.find(key);
        return found != state.MemoryValues.end() ? found->second : defaultValue;
    }
    int value = defaultValue;
    return ReadRow(key, value) ? value : defaultValue;
}

void SettingsStore::SetInt(std::string_view key, int value)
{
    if (!IsOpen()) {
        StoreState& state = InMemory();
        const auto found = state.MemoryValues.find(key);
        if (found != state.MemoryValues.end()) {
            found->second = value;
        } else {
            state.MemoryValues.emplace(std::string(key), value);
        }
        return;
    }
    // A value the file already holds is already on the disk: writing it again would only cost a
    // synced commit (the game sets the same choices at every start).
    if (int stored = 0; ReadRow(key, stored) && stored == value) {
        return;
    }
    // Autocommit: the statement is its own transaction, committed (and synced) when Step returns.
    WriteFailure failure;
    {
        BoundStatement statement(State().Open.Upsert, key);
        statement.BindValue(value);
        if (statement.Step() == SQLITE_DONE) {
            return;
        }
        failure = CaptureFailure(State().Open.Db);
    }
    if (OnWriteFailed(failure, "store", key)) {
        SetInt(key, value);
    }
}

void SettingsStore::DeleteKey(std::string_view key)
{
    if (!IsOpen()) {
        StoreState& state = InMemory();
        const auto found = state.MemoryValues.find(key);
        if (found != state.MemoryValues.end()) {
            state.MemoryValues.erase(found);
        }
        return;
    }
    WriteFailure failure;
    {
        BoundStatement statement(State().Open.Delete, key);
        if (statement.Step() == SQLITE_DONE) {
            return;
        }
        failure = CaptureFailure(State().Open.Db);
    }
    if (OnWriteFailed(failure, "delete", key)) {
        DeleteKey(key);
    }
}

void SettingsStore::DeleteAll()
{
    if (!IsOpen()) {
        InMemory().MemoryValues.clear();
        return;
    }
    sqlite3_stmt* statement = State().Open.DeleteAll;
    const int rc = sqlite3_step(statement);
    const WriteFailure failure = rc == SQLITE_DONE ? WriteFailure{} : CaptureFailure(State().Open.Db);
    sqlite3_reset(statement);
    if (rc == SQLITE_DONE) {
        return;
    }
    if (failure.Trouble == WriteTrouble::None) {
        Log::Error("Settings: cannot delete every key in {}: {}", State().Path.string(), failure.Detail);
        return;
    }
    KeepInMemory(State(), State().Path, failure.Trouble, failure.Detail);
    DeleteAll();
}

} // namespace engine
