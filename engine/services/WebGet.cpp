#include "engine/services/WebGet.h"

#include <curl/curl.h>

#include <fmt/core.h>

namespace engine {

namespace {

// libcurl wants its global set-up once per process, before any handle exists.
void EnsureCurlInitialized()
{
    static const bool initialized = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    (void)initialized;
}

} // namespace

struct WebGet::Transfer {
    CURLM* Multi = nullptr;
    CURL* Easy = nullptr;
    std::string Url;
};

WebGet::WebGet() = default;

WebGet::~WebGet() { Release(); }

void WebGet::Release()
{
    if (m_Transfer == nullptr) {
        return;
    }
    if (m_Transfer->Multi != nullptr && m_Transfer->Easy != nullptr) {
        curl_multi_remove_handle(m_Transfer->Multi, m_Transfer->Easy);
    }
    if (m_Transfer->Easy != nullptr) {
        curl_easy_cleanup(m_Transfer->Easy);
    }
    if (m_Transfer->Multi != nullptr) {
        curl_multi_cleanup(m_Transfer->Multi);
    }
    m_Transfer.reset();
}

bool WebGet::Start(std::string_view url, Limits limits)
{
    Release();
    m_Body.clear();
    m_Error.clear();
    m_Status = 0;
    m_Overflowed = false;
    m_MaxBytes = limits.MaxBytes;
    m_State = State::Running;

    EnsureCurlInitialized();
    m_Transfer = std::make_unique<Transfer>();
    m_Transfer->Url.assign(url);
    m_Transfer->Multi = curl_multi_init();
    m_Transfer->Easy = curl_easy_init();
    if (m_Transfer->Multi == nullptr || m_Transfer->Easy == nullptr) {
        Fail("the network library could not start a transfer");
        return false;
    }
    CURL* easy = m_Transfer->Easy;
    curl_easy_setopt(easy, CURLOPT_URL, m_Transfer->Url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, limits.TimeoutMs);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, limits.TimeoutMs);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WebGet::Receive);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    // A reply that announces a body over the limit is refused before it is read.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.MaxBytes));
    if (curl_multi_add_handle(m_Transfer->Multi, easy) != CURLM_OK) {
        Fail("the network library could not start a transfer");
        return false;
    }
    Poll();
    return true;
}

std::size_t WebGet::Receive(char* data, std::size_t size, std::size_t count, void* self)
{
    auto& get = *static_cast<WebGet*>(self);
    const std::size_t bytes = size * count;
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
    int running = 0;
    if (curl_multi_perform(m_Transfer->Multi, &running) != CURLM_OK) {
        Fail("the network library failed");
        return m_State;
    }
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(m_Transfer->Multi, &queued)) {
        if (message->msg == CURLMSG_DONE) {
            Finish(static_cast<int>(message->data.result));
            return m_State;
        }
    }
    return m_State;
}

void WebGet::Finish(int curlCode)
{
    const auto code = static_cast<CURLcode>(curlCode);
    curl_easy_getinfo(m_Transfer->Easy, CURLINFO_RESPONSE_CODE, &m_Status);
    if (m_Overflowed || code == CURLE_FILESIZE_EXCEEDED) {
        Fail(fmt::format("the reply was longer than {} bytes", m_MaxBytes));
    } else if (code != CURLE_OK) {
        Fail(curl_easy_strerror(code));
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
