#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

// A plain web GET that never blocks the frame: Start hands the transfer to libcurl's multi
// interface, and Poll, called once per frame from the main thread, moves it on by as much as the
// sockets allow without waiting. The transfer ends by itself after TimeoutMs in total (connecting
// included) and is cut off once more than MaxBytes of body arrived, so a slow, silent or
// flooding server costs the frame loop nothing but a bounded poll.
//
// Only http and https addresses are fetched, and redirects are not followed: the caller names the
// one host it means to ask.
class WebGet {
public:
    struct Limits {
        long TimeoutMs = 3000;
        std::size_t MaxBytes = 64 * 1024;
    };
    enum class State { Idle, Running, Succeeded, Failed };

    WebGet();
    WebGet(const WebGet&) = delete;
    WebGet& operator=(const WebGet&) = delete;
    ~WebGet();

    // Begins fetching `url`, abandoning any transfer still running. False (and Failed, with the
    // reason in Error()) when the transfer cannot even be set up.
    bool Start(std::string_view url, Limits limits);
    bool Start(std::string_view url) { return Start(url, Limits{}); }
    // Moves a running transfer on without waiting; returns the state afterwards.
    State Poll();

    State GetState() const { return m_State; }
    bool IsDone() const { return m_State == State::Succeeded || m_State == State::Failed; }
    // Succeeded: the whole body of a 2xx reply. Failed: whatever arrived (not to be trusted).
    const std::string& Body() const { return m_Body; }
    long Status() const { return m_Status; }
    // Failed: why, in words fit for the log (no address parts beyond what the caller gave).
    const std::string& Error() const { return m_Error; }

private:
    struct Transfer;
    static std::size_t Receive(char* data, std::size_t size, std::size_t count, void* self);
    void Finish(int curlCode);
    void Fail(std::string reason);
    void Release();

    std::unique_ptr<Transfer> m_Transfer;
    State m_State = State::Idle;
    std::string m_Body;
    std::size_t m_MaxBytes = 0;
    bool m_Overflowed = false;
    long m_Status = 0;
    std::string m_Error;
};

} // namespace engine
