/*
 * Fetches one URL into memory through libcurl without waiting for it. Start prepares the handles
 * and makes the first step, then each Poll moves the transfer on, with Receive collecting the body
 * as it arrives, until Finish or Fail settles the state. The caller must keep calling Poll while
 * the state is Running. The handles are released as soon as the outcome is known, while body,
 * status and error stay in the object until the next Start.
 */
#include "engine/services/WebGet.h"

#include <curl/curl.h>

#include <fmt/core.h>

#include <optional>

#if !defined(__ANDROID__)
#include <dlfcn.h>
#endif

namespace engine {

namespace {

// The network library, reached through these pointers. On the desktop it is loaded when the
// first transfer starts rather than with the program: libcurl brings some thirty libraries along
// (TLS, directory, authentication), and mapping them cost every start ~8 ms, headless runs and
// tools included, most of which never fetch anything. A phone links it into the game.
struct CurlApi {
    // decltype names the library's declarations without linking to them. The Android LoadCurl
    // fills these fields by position, so the order here and there must match.
    decltype(&curl_global_init) GlobalInit;
    decltype(&curl_easy_init) EasyInit;
    decltype(&curl_easy_setopt) EasySetopt;
    decltype(&curl_easy_getinfo) EasyGetinfo;
    decltype(&curl_easy_strerror) EasyStrerror;
    decltype(&curl_easy_cleanup) EasyCleanup;
    decltype(&curl_multi_init) MultiInit;
    decltype(&curl_multi_add_handle) MultiAddHandle;
    decltype(&curl_multi_remove_handle) MultiRemoveHandle;
    decltype(&curl_multi_perform) MultiPerform;
    decltype(&curl_multi_info_read) MultiInfoRead;
    decltype(&curl_multi_cleanup) MultiCleanup;
};

#if defined(__ANDROID__)
std::optional<CurlApi> LoadCurl()
{
    return CurlApi{&curl_global_init,    &curl_easy_init,    &curl_easy_setopt,        &curl_easy_getinfo,
                   &curl_easy_strerror,  &curl_easy_cleanup, &curl_multi_init,         &curl_multi_add_handle,
                   &curl_multi_remove_handle, &curl_multi_perform, &curl_multi_info_read, &curl_multi_cleanup};
}
#else
template <typename Function>
bool Find(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

std::optional<CurlApi> LoadCurl()
{
    // The library's ABI, and so this name, has stayed the same since 2006.
    void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        return std::nullopt;
    }
    CurlApi api{};
    // The chain stops at the first missing name and leaves the later pointers null. Such a table
    // is thrown away whole, so whoever gets a table can rely on every pointer in it.
    const bool found = Find(library, "curl_global_init", api.GlobalInit) &&
                       Find(library, "curl_easy_init", api.EasyInit) &&
                       Find(library, "curl_easy_setopt", api.EasySetopt) &&
                       Find(library, "curl_easy_getinfo", api.EasyGetinfo) &&
                       Find(library, "curl_easy_strerror", api.EasyStrerror) &&
                       Find(library, "curl_easy_cleanup", api.EasyCleanup) &&
                       Find(library, "curl_multi_init", api.MultiInit) &&
                       Find(library, "curl_multi_add_handle", api.MultiAddHandle) &&
                       Find(library, "curl_multi_remove_handle", api.MultiRemoveHandle) &&
                       Find(library, "curl_multi_perform", api.MultiPerform) &&
                       Find(library, "curl_multi_info_read", api.MultiInfoRead) &&
                       Find(library, "curl_multi_cleanup", api.MultiCleanup);
    if (!found) {
        dlclose(library);
        return std::nullopt;
    }
    // Kept for the rest of the process: handles may live until exit.
    return api;
}
#endif

// Loaded, and given its global set-up, once per process before any handle exists; null when the
// library is missing or refuses to start.
const CurlApi* Curl()
{
    // A failure is kept too: once loading or set-up has failed, later calls get null without
    // another try.
    static const std::optional<CurlApi> api = []() -> std::optional<CurlApi> {
        std::optional<CurlApi> loaded = LoadCurl();
        if (loaded && loaded->GlobalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            return std::nullopt;
        }
        return loaded;
    }();
    return api ? &*api : nullptr;
}

} // namespace

// Holds bare handles and has no destructor, so it must be freed through Release; resetting
// m_Transfer alone would leak them.
struct WebGet::Transfer {
    const CurlApi* Curl = nullptr;
    CURLM* Multi = nullptr;
    CURL* Easy = nullptr;
    std::string Url;
};

WebGet::WebGet() = default;

WebGet::~WebGet() { Release(); }

// Does nothing when no transfer is held, and copes with one that was only partly built. libcurl
// wants the easy handle taken out of the multi handle before either is cleaned up. Body, error and
// status are left alone.
void WebGet::Release()
{
    if (m_Transfer == nullptr) {
        return;
    }
    const CurlApi& curl = *m_Transfer->Curl;
    if (m_Transfer->Multi != nullptr && m_Transfer->Easy != nullptr) {
        curl.MultiRemoveHandle(m_Transfer->Multi, m_Transfer->Easy);
    }
    if (m_Transfer->Easy != nullptr) {
        curl.EasyCleanup(m_Transfer->Easy);
    }
    if (m_Transfer->Multi != nullptr) {
        curl.MultiCleanup(m_Transfer->Multi);
    }
    m_Transfer.reset();
}

bool WebGet::Start(std::string_view url, Limits limits)
{
    // A transfer still running is dropped here, so one object can serve several fetches in turn.
    Release();
    m_Body.clear();
    m_Error.clear();
    m_Status = 0;
    m_Overflowed = false;
    m_MaxBytes = limits.MaxBytes;
    m_State = State::Running;

    const CurlApi* curl = Curl();
    if (curl == nullptr) {
        Fail("the network library (libcurl) is not available");
        return false;
    }
    m_Transfer = std::make_unique<Transfer>();
    m_Transfer->Curl = curl;
    m_Transfer->Url.assign(url);
    m_Transfer->Multi = curl->MultiInit();
    m_Transfer->Easy = curl->EasyInit();
    if (m_Transfer->Multi == nullptr || m_Transfer->Easy == nullptr) {
        Fail("the network library could not start a transfer");
        return false;
    }
    CURL* easy = m_Transfer->Easy;
    curl->EasySetopt(easy, CURLOPT_URL, m_Transfer->Url.c_str());
    curl->EasySetopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are not followed, so a 301 reaches Finish as the final status and counts as a
    // failure. EasySetopt is variadic and cannot convert its value: libcurl reads a long here,
    // hence 0L, and a curl_off_t for the size limit, hence the cast.
    curl->EasySetopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals for its timeouts, which could disturb other threads.
    curl->EasySetopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl->EasySetopt(easy, CURLOPT_TIMEOUT_MS, limits.TimeoutMs);
    curl->EasySetopt(easy, CURLOPT_CONNECTTIMEOUT_MS, limits.TimeoutMs);
    curl->EasySetopt(easy, CURLOPT_WRITEFUNCTION, &WebGet::Receive);
    // libcurl keeps this raw pointer, so the object must stay at its address while the transfer
    // runs.
    curl->EasySetopt(easy, CURLOPT_WRITEDATA, this);
    // A reply that announces a body over the limit is refused before it is read.
    curl->EasySetopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.MaxBytes));
    if (curl->MultiAddHandle(m_Transfer->Multi, easy) != CURLM_OK) {
        Fail("the network library could not start a transfer");
        return false;
    }
    // The true below says that the transfer was begun, not that it is going well: this first step
    // may already have ended it, so callers must look at the state.
    Poll();
    return true;
}

std::size_t WebGet::Receive(char* data, std::size_t size, std::size_t count, void* self)
{
    auto& get = *static_cast<WebGet*>(self);
    const std::size_t bytes = size * count;
    // The limit is inclusive: with 100 allowed and 90 held, a piece of 10 fits, while one of 11 is
    // refused whole. The flag tells Finish the reason, since libcurl itself reports just a write
    // error.
    if (get.m_Body.size() + bytes > get.m_MaxBytes) {
        get.m_Overflowed = true;
        return 0; // anything but `bytes` aborts the transfer
    }
    get.m_Body.append(data, bytes);
    return bytes;
}

WebGet::State WebGet::Poll()
{
    if (m_State != State::Running || m_Transfer == nullptr) {
        return m_State;
    }
    const CurlApi& curl = *m_Transfer->Curl;
    int running = 0;
    if (curl.MultiPerform(m_Transfer->Multi, &running) != CURLM_OK) {
        Fail("the network library failed");
        return m_State;
    }
    int queued = 0;
    while (CURLMsg* message = curl.MultiInfoRead(m_Transfer->Multi, &queued)) {
        if (message->msg == CURLMSG_DONE) {
            // Finish releases the handles, and message is gone with them, so the loop must end
            // here.
            Finish(static_cast<int>(message->data.result));
            return m_State;
        }
    }
    return m_State;
}

void WebGet::Finish(int curlCode)
{
    const CurlApi& curl = *m_Transfer->Curl;
    const auto code = static_cast<CURLcode>(curlCode);
    // Read first, because every branch below releases the easy handle. The curl reference stays
    // good after that, as it refers to the process-wide table and not to the transfer.
    curl.EasyGetinfo(m_Transfer->Easy, CURLINFO_RESPONSE_CODE, &m_Status);
    if (m_Overflowed || code == CURLE_FILESIZE_EXCEEDED) {
        Fail(fmt::format("the reply was longer than {} bytes", m_MaxBytes));
    } else if (code != CURLE_OK) {
        Fail(curl.EasyStrerror(code));
    } else if (m_Status < 200 || m_Status > 299) {
        Fail(fmt::format("the server answered with status {}", m_Status));
    } else {
        m_State = State::Succeeded;
        Release();
    }
}

void WebGet::Fail(std::string reason)
{
    m_State = State::Failed;
    m_Error = std::move(reason);
    Release();
}

} // namespace engine
