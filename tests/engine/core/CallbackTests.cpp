/*
 * Checks that callbacks compare equal by what they are bound to, and that notifications use this
 * equality to find the listener to remove. Listeners write each call as text into a shared list,
 * which shows both who was called and in which order. The last test changes the listener list from
 * inside a running notification, so its outcome depends on the order in which the listeners were
 * added.
 */
#include "engine/core/Callback.h"
#include "engine/core/Notification.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::Callback;
using engine::Notification;

// Calls and Target may stay null while a listener is only bound and compared. Every method writes
// through Calls, and RemoveSelf and AddPing need Target too.
struct Listener {
    std::vector<std::string>* Calls = nullptr;
    std::string Name;
    Notification<>* Target = nullptr;

    void OnPing() { Calls->push_back(Name + ":ping"); }
    void OnPong() { Calls->push_back(Name + ":pong"); }
    // Folds the three arguments into one entry, with the float cut to a whole number: 1, 2.0 and
    // "x" sent to listener a give "a:3x".
    void OnValues(int a, float b, const std::string& c) { Calls->push_back(Name + ":" + std::to_string(a + static_cast<int>(b)) + c); }
    void RemoveSelf()
    {
        Calls->push_back(Name + ":remove");
        // A newly built callback equal to the registered one is enough, so no copy of the original
        // has to be kept.
        Target->RemoveListener(Callback<void()>::Bind<&Listener::RemoveSelf>(this));
    }
    // Adds one more OnPing on every call, so repeated notifications keep lengthening the list.
    void AddPing()
    {
        Calls->push_back(Name + ":add");
        Target->AddListener(Callback<void()>::Bind<&Listener::OnPing>(this));
    }
};

// A free function has no receiver to write to, so its calls are counted here; a test resets the
// count before using it.
int g_FreeCalls = 0;
void FreePing() { ++g_FreeCalls; }
void OtherFree() {}

TEST(CallbackTest, EqualWhenReceiverAndMethodMatch)
{
    Listener a;
    Listener b;
    const auto aPing = Callback<void()>::Bind<&Listener::OnPing>(&a);
    EXPECT_EQ(aPing, Callback<void()>::Bind<&Listener::OnPing>(&a)) << "built afresh, still equal";
    EXPECT_NE(aPing, Callback<void()>::Bind<&Listener::OnPing>(&b)) << "other receiver";
    EXPECT_NE(aPing, Callback<void()>::Bind<&Listener::OnPong>(&a)) << "other method";
    EXPECT_EQ(Callback<void()>::Bind<&FreePing>(), Callback<void()>::Bind<&FreePing>());
    EXPECT_NE(Callback<void()>::Bind<&FreePing>(), Callback<void()>::Bind<&OtherFree>());
    EXPECT_NE(aPing, Callback<void()>()) << "unbound";
    EXPECT_NE(aPing.Name().find("OnPing"), std::string_view::npos) << aPing.Name();
}

TEST(NotificationTest, InvokesInOrderAndRemovesByEquality)
{
    std::vector<std::string> calls;
    Listener a{&calls, "a"};
    Listener b{&calls, "b"};
    Notification<int, float, const std::string&> changed;
    changed.AddListener(Callback<void(int, float, const std::string&)>::Bind<&Listener::OnValues>(&a));
    changed.AddListener(Callback<void(int, float, const std::string&)>::Bind<&Listener::OnValues>(&b));
    changed.AddListener(Callback<void(int, float, const std::string&)>::Bind<&Listener::OnValues>(&a));

    changed.Invoke(1, 2.0f, "x");
    EXPECT_EQ(calls, (std::vector<std::string>{"a:3x", "b:3x", "a:3x"}));

    calls.clear();
    // The list is a, b, a. Taking out the first a leaves b, a, whereas taking out the last would
    // leave a, b.
    EXPECT_TRUE(changed.RemoveListener(Callback<void(int, float, const std::string&)>::Bind<&Listener::OnValues>(&a)));
    changed.Invoke(0, 1.0f, "y");
    EXPECT_EQ(calls, (std::vector<std::string>{"b:1y", "a:1y"})) << "only the first equal listener goes";

    Notification<> none;
    EXPECT_FALSE(none.RemoveListener(Callback<void()>::Bind<&FreePing>()));
    g_FreeCalls = 0;
    none.AddListener(Callback<void()>::Bind<&FreePing>());
    none.Invoke();
    EXPECT_EQ(g_FreeCalls, 1);
}

TEST(NotificationTest, ChangesDuringInvokeTakeEffectSafely)
{
    std::vector<std::string> calls;
    Notification<> ping;
    Listener remover{&calls, "r", &ping};
    Listener adder{&calls, "n", &ping};
    Listener last{&calls, "z", &ping};
    ping.AddListener(Callback<void()>::Bind<&Listener::RemoveSelf>(&remover));
    ping.AddListener(Callback<void()>::Bind<&Listener::AddPing>(&adder));
    ping.AddListener(Callback<void()>::Bind<&Listener::OnPing>(&last));

    // The first listener leaves while its own call is running, and the ones after it must not be
    // skipped because of that. One gone and one added leaves three.
    ping.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"r:remove", "n:add", "z:ping"})) << "the added listener waits";
    EXPECT_EQ(ping.ListenerCount(), 3u);

    calls.clear();
    ping.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"n:add", "z:ping", "n:ping"}));
}

} // namespace
