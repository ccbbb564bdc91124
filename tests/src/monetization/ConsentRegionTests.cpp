// The consent-region query against real servers on 127.0.0.1: every reply, good or hostile,
// gives the right answer within the query's 3 s, and no poll (one per frame) stalls the loop.
#include "src/monetization/ConsentRegion.h"

#include "engine/core/Log.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Only a bare false after the key, with white space allowed before it, reads as outside. A missing
// key, a quoted "false" and an empty reply fall to inside, the stricter answer.
TEST(ConsentReply, IsReadAsTheKeysValue)
{
    struct Case {
        const char* Reply;
        bool Inside;
    };
    // The two replies that stop after the colon, one of them with trailing spaces, make the reader
    // run out of text while it looks for the value; it has to stop there and answer inside.
    const Case cases[] = {
        {R"({"is_request_in_eea_or_unknown":false})", false},
        {"{\"is_request_in_eea_or_unknown\": \n\t false}", false},
        {R"({"is_request_in_eea_or_unknown":true})", true},
        {R"({"other":false})", true},
        {R"({"is_request_in_eea_or_unknown":)", true},
        {R"({"is_request_in_eea_or_unknown":   )", true},
        {R"({"is_request_in_eea_or_unknown":"false"})", true},
        {"", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(chase::IsInsideEeaReply(c.Reply), c.Inside) << c.Reply;
    }
}

// A server the test starts and stops; a handler that waits is let go when the test ends.
class LoopbackServer {
public:
    LoopbackServer()
    {
        // The port is bound before the thread starts, so Url() is right as soon as the constructor
        // returns.
        m_Port = m_Server.bind_to_any_port("127.0.0.1");
        m_Thread = std::thread([this] { m_Server.listen_after_bind(); });
        // Waits until the listen loop runs, so that a test that ends early cannot call stop before
        // there is a running server to stop.
        while (!m_Server.is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~LoopbackServer()
    {
        // Handlers are let go first: the listening thread ends only once its handlers have
        // returned, so a handler still waiting out its 10 s would hold up the join for that long.
        Release();
        m_Server.stop();
        m_Thread.join();
    }
    httplib::Server& Server() { return m_Server; }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_Port) + "/getconfig/pubvendors"; }
    // Waits up to `limit` or until the test ends; true when the test ended.
    bool WaitForRelease(std::chrono::milliseconds limit)
    {
        // The predicate is checked before the first sleep, so a handler that arrives after the
        // release returns at once instead of waiting for a notification that has already passed.
        std::unique_lock lock(m_Mutex);
        return m_Released.wait_for(lock, limit, [this] { return m_Done; });
    }

private:
    void Release()
    {
        // The flag changes under the mutex, so a handler between its check and its sleep cannot
        // miss the wake-up. All waiters are woken because several requests may be held at the same
        // time.
        std::lock_guard lock(m_Mutex);
        m_Done = true;
        m_Released.notify_all();
    }
    httplib::Server m_Server;
    std::thread m_Thread;
    int m_Port = 0;
    std::mutex m_Mutex;
    std::condition_variable m_Released;
    bool m_Done = false;
};

// A bare TCP listener for replies no HTTP server would send: each connection gets `reply`, then
// is reset (SO_LINGER 0) rather than closed.
class RawServer {
public:
    explicit RawServer(std::string reply) : m_Reply(std::move(reply))
    {
        m_Socket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port is still 0 from the zeroed address, so the system picks a free one; getsockname
        // then reads back which.
        bind(m_Socket, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        socklen_t length = sizeof(address);
        getsockname(m_Socket, reinterpret_cast<sockaddr*>(&address), &length);
        m_Port = ntohs(address.sin_port);
        // Listening starts before the thread does, so a client can connect even if accept has not
        // been reached yet.
        listen(m_Socket, 4);
        m_Thread = std::thread([this] { Serve(); });
    }
    ~RawServer()
    {
        // The flag is set before the socket is shut down, and on Linux the shutdown is what wakes
        // a thread blocked in accept. Without it the join could wait forever.
        m_Stop = true;
        shutdown(m_Socket, SHUT_RDWR);
        close(m_Socket);
        m_Thread.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_Port) + "/getconfig/pubvendors"; }

private:
    void Serve()
    {
        while (!m_Stop) {
            const int client = accept(m_Socket, nullptr, nullptr);
            if (client < 0) {
                return;
            }
            // One read waits for the client to send something, so the reply or the reset comes
            // after the request has begun. The bytes are not looked at.
            char request[2048];
            (void)recv(client, request, sizeof(request), 0);
            // An empty reply means a reset without a single byte. MSG_NOSIGNAL turns a write to a
            // closed connection into an error return; the SIGPIPE would otherwise end the whole
            // test program.
            if (!m_Reply.empty()) {
                (void)send(client, m_Reply.data(), m_Reply.size(), MSG_NOSIGNAL);
            }
            linger reset{1, 0};
            setsockopt(client, SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
            close(client);
        }
    }
    std::string m_Reply;
    int m_Socket = -1;
    int m_Port = 0;
    std::thread m_Thread;
    // Atomic because the destructor sets it on the test's thread while Serve reads it on its own.
    std::atomic<bool> m_Stop{false};
};

// An empty Answer means the loop's 6 s ran out, which is different from an answer of false.
struct QueryRun {
    std::optional<bool> Answer;
    Clock::duration Took{};
    Clock::duration LongestPoll{};
};

// Polls as a 60 Hz frame loop would, for at most 6 s.
QueryRun RunQuery(const std::string& url)
{
    engine::LogCapture quiet;
    chase::ConsentRegionQuery query;
    QueryRun run;
    const Clock::time_point start = Clock::now();
    query.Start(url);
    while (Clock::now() - start < 6s) {
        // Only Poll is timed here; Start and the sleeps count towards Took alone.
        const Clock::time_point before = Clock::now();
        run.Answer = query.Poll();
        run.LongestPoll = std::max(run.LongestPoll, Clock::now() - before);
        if (run.Answer) {
            break;
        }
        std::this_thread::sleep_for(16ms);
    }
    run.Took = Clock::now() - start;
    return run;
}

// The 6 s loop outlasts the 4 s limit, so an answer after 5 s is reported as late and not as
// missing. 50 ms is about three frames at 60 Hz, enough to absorb scheduling noise yet far below a
// blocking network wait.
void ExpectAnswer(const QueryRun& run, bool inside)
{
    ASSERT_TRUE(run.Answer.has_value()) << "no answer within 6 s";
    EXPECT_EQ(*run.Answer, inside);
    EXPECT_LT(run.Took, 4s) << "the query gives up after 3 s";
    EXPECT_LT(run.LongestPoll, 50ms) << "a frame stalled on the query";
}

TEST(ConsentRegionQuery, GoodRepliesAreRead)
{
    LoopbackServer server;
    std::string body = R"({"is_request_in_eea_or_unknown": false})";
    server.Server().Get("/getconfig/pubvendors", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(body, "application/json");
    });
    ExpectAnswer(RunQuery(server.Url()), false);
    // The handler holds body by reference, so the second query gets the new text from the same
    // handler. The first query has its answer by now, so nothing is still reading the old one.
    body = R"({"is_request_in_eea_or_unknown":true})";
    ExpectAnswer(RunQuery(server.Url()), true);
}

TEST(ConsentRegionQuery, ASilentServerCountsAsInside)
{
    LoopbackServer server;
    server.Server().Get("/getconfig/pubvendors", [&](const httplib::Request&, httplib::Response& response) {
        // 10 s is longer than both the query's limit and the polling loop, so the "outside" reply
        // below cannot be what decides. The server's destructor ends the wait early.
        server.WaitForRelease(10s);
        response.set_content(R"({"is_request_in_eea_or_unknown":false})", "application/json");
    });
    ExpectAnswer(RunQuery(server.Url()), true);
}

TEST(ConsentRegionQuery, ADrippingServerCountsAsInside)
{
    LoopbackServer server;
    server.Server().Get("/getconfig/pubvendors", [&](const httplib::Request&, httplib::Response& response) {
        // Each byte would restart a timeout that only measures silence, so this passes only if the
        // query limits its whole duration. The reply has 38 characters and would take about 38 s;
        // after 3 s only a few have arrived.
        response.set_chunked_content_provider("application/json", [&](std::size_t, httplib::DataSink& sink) {
            // A reply that would say "outside", one byte a second.
            static const std::string reply = R"({"is_request_in_eea_or_unknown":false})";
            for (char c : reply) {
                // The write fails once the client has gone, and the wait returns true when the
                // test ends; either one breaks off the reply.
                if (!sink.write(&c, 1) || server.WaitForRelease(1s)) {
                    return false;
                }
            }
            sink.done();
            return true;
        });
    });
    ExpectAnswer(RunQuery(server.Url()), true);
}

TEST(ConsentRegionQuery, ErrorsAndHostileRepliesCountAsInside)
{
    LoopbackServer server;
    server.Server().Get("/getconfig/pubvendors", [](const httplib::Request& request, httplib::Response& response) {
        // The body says "outside" in perfect form, so the test fails if the status code is
        // ignored.
        if (request.has_param("status")) {
            response.status = 500;
            response.set_content(R"({"is_request_in_eea_or_unknown":false})", "application/json");
        } else if (request.has_param("huge")) {
            // Ten megabytes that would say "outside" if they were read to the end.
            std::string body(10 * 1024 * 1024, ' ');
            // The 38 characters replace 38 spaces, so the size stays 10485760 bytes: the text
            // starts at 10485720 and two spaces follow it.
            body.replace(body.size() - 40, 38, R"({"is_request_in_eea_or_unknown":false})");
            response.set_content(body, "application/json");
        } else {
            response.set_content("\x01\x02 not json at all <html>", "text/html");
        }
    });
    ExpectAnswer(RunQuery(server.Url() + "?status"), true);
    ExpectAnswer(RunQuery(server.Url() + "?huge"), true);
    ExpectAnswer(RunQuery(server.Url() + "?garbage"), true);

    RawServer reset("");
    ExpectAnswer(RunQuery(reset.Url()), true);
    // The valid JSON after the blank line would read as "outside" to a client that skipped the bad
    // status line and took the rest as the body.
    RawServer garbage("this is not HTTP\r\n\r\n{\"is_request_in_eea_or_unknown\":false}");
    ExpectAnswer(RunQuery(garbage.Url()), true);
    // Nobody listening, and no address at all.
    ExpectAnswer(RunQuery("http://127.0.0.1:1/getconfig/pubvendors"), true);
    ExpectAnswer(RunQuery(""), true);
}

} // namespace
