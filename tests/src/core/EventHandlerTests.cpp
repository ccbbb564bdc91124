/*
 * Exercises the static event bus EventHandler through its public calls: subscribing, raising and
 * unsubscribing, under a bare name or under a key object plus a name. Most listeners append to the
 * fixture's journal, and a test takes the journal after a raise, so the check covers both who was
 * called and in what order. The bus tables are static and outlast a test, so SetUp runs the
 * start-up hooks to empty them. Later tests pin the exact matching of signatures, the cache behind
 * declared names, and that a raise does not allocate.
 */
#include "support/AllocationCounter.h"

#include "src/core/EventHandler.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/StartupHooks.h"
#include "support/RuntimeFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace {

using chase::EventHandler;
using chase::EventName;
using engine::Callback;
using engine::LogCapture;
using engine::LogLevel;
using engine::SceneObject;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const char* Ping = "OnPing";

// A receiver that writes its name into a shared journal each time one of its handlers runs, and
// can make one change to the bus from inside its next parameterless call.
struct Listener {
    // Not owned. The handlers use it without a null test, so it must be set before the listener is
    // subscribed.
    std::vector<std::string>* Journal = nullptr;
    std::string Name;
    // Empty means no change is pending. OnPing uses it up; the other two handlers leave it alone.
    std::function<void()> Once;

    void OnPing()
    {
        // Written before the change runs, so the journal shows this call even when the change
        // unsubscribes this listener or clears the bus.
        Journal->push_back(Name);
        if (Once) {
            // Moved to a local first, so a raise nested in the change cannot start it again and
            // the closure stays alive while it runs.
            const std::function<void()> change = std::move(Once);
            // A moved-from std::function is left in an unspecified state, so it is emptied
            // explicitly for the next test of Once.
            Once = nullptr;
            change();
        }
    }
    void OnFlag(bool value) { Journal->push_back(Name + (value ? ":true" : ":false")); }
    void OnPositions(engine::Vector3 position, engine::Vector3 force)
    {
        // Takes x from the first vector and y from the second, so swapped arguments show: (1,0,0)
        // and (0,2,0) give "a:1/2", but "a:0/0" the other way round.
        Journal->push_back(fmt::format("{}:{}/{}", Name, position.x, force.y));
    }
};

// The action refers to the listener by address, so the listener must stay in place for as long as
// the bus may call it.
Callback<void()> PingOf(Listener& listener) { return Callback<void()>::Bind<&Listener::OnPing>(&listener); }
Callback<void(bool)> FlagOf(Listener& listener) { return Callback<void(bool)>::Bind<&Listener::OnFlag>(&listener); }

// Empty on purpose: it only supplies a key that is distinct from the scene object it sits on.
class Marker : public engine::Component {};

class EventHandlerTest : public chase::testing::RuntimeTest {
protected:
    // Tests may end with entries still subscribed whose listeners were locals; emptying the tables
    // here keeps a later raise from calling them.
    void SetUp() override { engine::StartupHooks::RunAll(); }

    // Swaps the journal out and leaves it empty, so each check sees only the calls made since the
    // previous Take.
    std::vector<std::string> Take()
    {
        std::vector<std::string> taken;
        taken.swap(m_Journal);
        return taken;
    }

    Listener Make(std::string name) { return Listener{&m_Journal, std::move(name), nullptr}; }

    std::vector<std::string> m_Journal;
};

TEST_F(EventHandlerTest, RaiseCallsTheNewestSubscriptionFirst)
{
    Listener a = Make("a"), b = Make("b"), c = Make("c");
    SceneObject* key = SceneObject::Create("Character");
    // The same three entries are made globally and under a key, so both raises must run in the
    // reverse of the subscribing order.
    for (Listener* listener : {&a, &b, &c}) {
        EventHandler::Subscribe(Ping, PingOf(*listener));
        EventHandler::Subscribe(key, Ping, PingOf(*listener));
    }

    EventHandler::Execute(Ping);
    EXPECT_THAT(Take(), ElementsAre("c", "b", "a"));
    EventHandler::Execute(key, Ping);
    EXPECT_THAT(Take(), ElementsAre("c", "b", "a"));
}

TEST_F(EventHandlerTest, AnActionSubscribedTwiceIsCalledTwiceUntilUnsubscribedTwice)
{
    Listener a = Make("a");
    EventHandler::Subscribe(Ping, PingOf(a));
    EventHandler::Subscribe(Ping, PingOf(a));
    EventHandler::Execute(Ping);
    EXPECT_THAT(Take(), ElementsAre("a", "a"));

    // A freshly built action for the same receiver and method is equal to the subscribed one.
    EventHandler::Unsubscribe(Ping, PingOf(a));
    EventHandler::Execute(Ping);
    EXPECT_THAT(Take(), ElementsAre("a"));

    // The first unsubscribe took one of the two equal entries; this one takes the last, and the
    // name's list goes with it.
    EventHandler::Unsubscribe(Ping, PingOf(a));
    EventHandler::Execute(Ping);
    EXPECT_THAT(Take(), IsEmpty());
    EXPECT_FALSE(EventHandler::GlobalEventTable().contains(Ping)) << "no empty list is kept";
}

TEST_F(EventHandlerTest, ChangesMadeByAHandlerDuringARaise)
{
    // Listeners a, b, c are subscribed in that order (so raised c, b, a); d is a spare one.
    struct Case {
        const char* Name;
        // Index of the listener that makes the change: 0 is a, 1 is b, 2 is c.
        int Actor;
        // Receives the array as an argument because the listeners are created later, once per row,
        // inside the loop.
        std::function<void(std::array<Listener, 4>&)> Change;
        std::vector<std::string> FirstRaise;
        std::vector<std::string> SecondRaise;
    };
    // The rows pin these rules: an entry added during a raise waits for the next one, and an entry
    // unsubscribed before its turn is skipped. In the third row c runs first and removes a, so
    // both raises give c, b. Clearing the bus differs from unsubscribing: a, whose turn is still
    // to come, is called in the running raise, and only the next raise is silent.
    const std::vector<Case> cases = {
        {"b unsubscribes itself", 1, [](auto& l) { EventHandler::Unsubscribe(Ping, PingOf(l[1])); },
         {"c", "b", "a"}, {"c", "a"}},
        {"b subscribes d", 1, [](auto& l) { EventHandler::Subscribe(Ping, PingOf(l[3])); },
         {"c", "b", "a"}, {"d", "c", "b", "a"}},
        {"c unsubscribes a, not yet called", 2, [](auto& l) { EventHandler::Unsubscribe(Ping, PingOf(l[0])); },
         {"c", "b"}, {"c", "b"}},
        {"a unsubscribes c, already called", 0, [](auto& l) { EventHandler::Unsubscribe(Ping, PingOf(l[2])); },
         {"c", "b", "a"}, {"b", "a"}},
        {"b clears the bus", 1, [](auto&) { EventHandler::Clear(); }, {"c", "b", "a"}, {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        // Drops the previous row's entries, whose listeners ended with that pass of the loop.
        EventHandler::Clear();
        std::array<Listener, 4> listeners = {Make("a"), Make("b"), Make("c"), Make("d")};
        for (int i = 0; i < 3; ++i) {
            EventHandler::Subscribe(Ping, PingOf(listeners[i]));
        }
        // Runs in the first raise only, since OnPing uses it up; the second raise then shows the
        // state the change left behind.
        listeners[test.Actor].Once = [&] { test.Change(listeners); };

        EventHandler::Execute(Ping);
        EXPECT_EQ(Take(), test.FirstRaise);
        EventHandler::Execute(Ping);
        EXPECT_EQ(Take(), test.SecondRaise);
    }
}

TEST_F(EventHandlerTest, TheLastUnsubscribeRemovesTheNameAndThenTheObject)
{
    Listener a = Make("a");
    SceneObject* key = SceneObject::Create("Character");
    EventHandler::Subscribe(key, Ping, PingOf(a));
    // A second name under the same key, so that removing the first name leaves the object's own
    // entry in the table.
    EventHandler::Subscribe(key, "OnFlag", FlagOf(a));

    EventHandler::Unsubscribe(key, Ping, PingOf(a));
    // An ASSERT, because the next check reaches into this entry with at() and needs it to be
    // there.
    ASSERT_TRUE(EventHandler::EventTable().contains(key->InstanceId()));
    EXPECT_FALSE(EventHandler::EventTable().at(key->InstanceId()).contains(Ping));

    // The object's last entries go while one of them is being raised: the object goes at once,
    // and the raise ends safely.
    EventHandler::Subscribe(key, Ping, PingOf(a));
    a.Once = [&] {
        EventHandler::Unsubscribe(key, "OnFlag", FlagOf(a));
        EventHandler::Unsubscribe(key, Ping, PingOf(a));
        EXPECT_FALSE(EventHandler::EventTable().contains(key->InstanceId()));
    };
    EventHandler::Execute(key, Ping);
    EXPECT_THAT(Take(), ElementsAre("a"));
    // Checked again after the raise, whose end must not bring the removed entry back.
    EXPECT_FALSE(EventHandler::EventTable().contains(key->InstanceId()));
}

TEST_F(EventHandlerTest, EachKeyObjectHearsOnlyItsOwnRaises)
{
    SceneObject* character = SceneObject::Create("Character");
    Marker* component = character->AddComponent<Marker>();
    SceneObject* other = SceneObject::Create("Other");
    Listener onObject = Make("object"), onComponent = Make("component"), global = Make("global");
    EventHandler::Subscribe(character, Ping, PingOf(onObject));
    // A component and its scene object are separate keys: a raise on one does not reach the
    // listeners of the other.
    EventHandler::Subscribe(component, Ping, PingOf(onComponent));
    EventHandler::Subscribe(Ping, PingOf(global));

    EventHandler::Execute(character, Ping);
    EXPECT_THAT(Take(), ElementsAre("object"));
    EventHandler::Execute(component, Ping);
    EXPECT_THAT(Take(), ElementsAre("component"));
    // Nobody subscribed under this key, and a keyed raise does not fall back to the global
    // listeners.
    EventHandler::Execute(other, Ping);
    EXPECT_THAT(Take(), IsEmpty());
    EventHandler::Execute(Ping);
    EXPECT_THAT(Take(), ElementsAre("global"));
}

TEST_F(EventHandlerTest, EntriesLeftUnderADestroyedObjectAreNotReachedThroughALaterOne)
{
    Listener stale = Make("stale");
    SceneObject* first = SceneObject::Create("Character");
    EventHandler::Subscribe(first, Ping, PingOf(stale)); // never unsubscribed
    SceneObject::DestroyImmediate(first);
    m_Runtime.RunFrame(); // frees the destroyed object, so its memory may be handed out again

    // The new object may or may not get the old address. The result must be the same either way,
    // because the table is keyed by InstanceId and not by pointer.
    SceneObject* second = SceneObject::Create("Character");
    EventHandler::Execute(second, Ping);
    EXPECT_THAT(Take(), IsEmpty());
}

// A base and a derived type used only as payload pointers. CameraLook* converts to LookSource* in
// an ordinary call, which makes the pair a good probe for exact type matching.
struct LookSource {
    virtual ~LookSource() = default;
};
struct CameraLook final : LookSource {};

struct LookListener {
    // Shared by both handlers, so a count of zero shows that neither ran.
    int Heard = 0;
    void OnAttach(LookSource*) { ++Heard; }
    void OnAmount(float) { ++Heard; }
};

TEST_F(EventHandlerTest, OnlyARaiseOfExactlyTheListenersTypesReachesThem)
{
    LookListener listener;
    SceneObject* key = SceneObject::Create("Character");
    EventHandler::Subscribe(key, "OnAttach", Callback<void(LookSource*)>::Bind<&LookListener::OnAttach>(&listener));
    EventHandler::Subscribe("OnAmount", Callback<void(float)>::Bind<&LookListener::OnAmount>(&listener));
    CameraLook camera;

    // Ordinary C++ calls would convert the derived pointer and the double, but the bus compares
    // signatures, so these raises pass the listeners by.
    EventHandler::Execute<CameraLook*>(key, "OnAttach", &camera);
    EventHandler::Execute(key, "OnAttach");
    EventHandler::Execute<double>("OnAmount", 0.5);
    EXPECT_EQ(listener.Heard, 0) << "a derived payload type, no payload, double for float";

    // The same pointer raised as LookSource* now matches the subscribed signature exactly.
    EventHandler::Execute<LookSource*>(key, "OnAttach", &camera);
    EventHandler::Execute<float>("OnAmount", 0.5f);
    EXPECT_EQ(listener.Heard, 2);

    // Unsubscribing with an action of another signature leaves the entry.
    EventHandler::Unsubscribe("OnAmount", Callback<void(double)>());
    EventHandler::Execute<float>("OnAmount", 0.5f);
    // The count was 2 before this raise, so 3 shows that the float entry is still subscribed.
    EXPECT_EQ(listener.Heard, 3);
}

TEST_F(EventHandlerTest, ASecondSignatureUnderOneNameIsLogged)
{
    Listener a = Make("a");
    LogCapture log;
    EventHandler::Subscribe(Ping, PingOf(a));
    // The error does not stop the subscription: the entry is added, which is why the bool raise
    // below reaches OnFlag.
    EventHandler::Subscribe(Ping, FlagOf(a));
    // An ASSERT, because the next line indexes the first logged line.
    ASSERT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_THAT(log.Lines()[0].Message, ::testing::HasSubstr("'OnPing' already has listeners taking"));

    // Only the bool entry may run; the parameterless one under the same name would have written a
    // bare "a".
    EventHandler::Execute<bool>(Ping, true);
    EXPECT_THAT(Take(), ElementsAre("a:true")) << "each entry still hears its own signature";
}

TEST_F(EventHandlerTest, AMissingKeyObjectIsLoggedAndIgnored)
{
    Listener a = Make("a");
    LogCapture log;
    EventHandler::Subscribe(nullptr, Ping, PingOf(a));
    EventHandler::Execute(nullptr, Ping);
    // Two errors: one for the subscribe and one for the raise.
    EXPECT_EQ(log.Count(LogLevel::Error, "key object for 'OnPing' is missing"), 2u);
    EXPECT_TRUE(EventHandler::EventTable().empty());
}

TEST_F(EventHandlerTest, ClearAndTheStartupResetEmptyBothTables)
{
    // Both ways of emptying the bus go through the same checks.
    for (const bool startup : {false, true}) {
        SCOPED_TRACE(startup ? "start-up reset" : "Clear");
        Listener a = Make("a");
        SceneObject* key = SceneObject::Create("Character");
        EventHandler::Subscribe(Ping, PingOf(a));
        EventHandler::Subscribe(key, Ping, PingOf(a));
        if (startup) {
            engine::StartupHooks::RunAll();
        } else {
            EventHandler::Clear();
        }
        EventHandler::Execute(Ping);
        EventHandler::Execute(key, Ping);
        EXPECT_THAT(Take(), IsEmpty());
        EXPECT_TRUE(EventHandler::GlobalEventTable().empty());
        EXPECT_TRUE(EventHandler::EventTable().empty());

        // An emptied bus must still accept and raise new entries.
        EventHandler::Subscribe(Ping, PingOf(a));
        EventHandler::Execute(Ping);
        EXPECT_THAT(Take(), ElementsAre("a"));
        // Removes the entry for a before a goes out of scope at the end of this pass.
        EventHandler::Clear();
    }
}

// Typed names fix the listeners' and the senders' types at compile time.
constexpr EventName<engine::Vector3, engine::Vector3> OnHit{"OnHit"};

// True if Execute accepts these argument types for the name. A mismatch makes the concept false
// instead of stopping the build, so the asserts below can also test for refusal.
template <typename Name, typename... Args>
concept CanRaise = requires(const Name& name, Args... args) { EventHandler::Execute(name, args...); };
// The same for Subscribe. The negative asserts work only while the overloads refuse a mismatch in
// their declarations; an error inside a function body would not make this false.
template <typename Name, typename Action>
concept CanSubscribe = requires(const Name& name, const Action& action) { EventHandler::Subscribe(name, action); };

static_assert(CanRaise<decltype(OnHit), engine::Vector3, engine::Vector3>);
static_assert(!CanRaise<decltype(OnHit), engine::Vector3>);
static_assert(!CanRaise<decltype(OnHit)>);
static_assert(CanSubscribe<decltype(OnHit), Callback<void(engine::Vector3, engine::Vector3)>>);
static_assert(!CanSubscribe<decltype(OnHit), Callback<void(engine::Vector3)>>);
// Refused although such a function could be called with two vectors: a const reference parameter
// makes it another signature.
static_assert(!CanSubscribe<decltype(OnHit), Callback<void(const engine::Vector3&, const engine::Vector3&)>>);

TEST_F(EventHandlerTest, ATypedNameReachesItsListeners)
{
    Listener a = Make("a");
    SceneObject* key = SceneObject::Create("Character");
    const auto action = Callback<void(engine::Vector3, engine::Vector3)>::Bind<&Listener::OnPositions>(&a);
    EventHandler::Subscribe(key, OnHit, action);
    EventHandler::Execute(key, OnHit, engine::Vector3(1, 0, 0), engine::Vector3(0, 2, 0));
    // OnHit.Value is the bare name, so nothing fixes the types here and they are spelled out; the
    // empty braces could not be deduced. They give a zero force, hence "a:3/0".
    EventHandler::Execute<engine::Vector3, engine::Vector3>(key, OnHit.Value, engine::Vector3(3, 0, 0), {});
    EXPECT_THAT(Take(), ElementsAre("a:1/2", "a:3/0"));
    EventHandler::Unsubscribe(key, OnHit, action);
    // The single entry takes its name and the key's entry with it.
    EXPECT_TRUE(EventHandler::EventTable().empty());
}

// Raises through declared names find their lists through a cache in front of the table: every way
// the table loses or gains a list must show in the next raise.
TEST_F(EventHandlerTest, ARaiseThroughADeclaredNameSeesEveryChangeOfTheTable)
{
    static constexpr EventName<> OnTick{"OnTick"};
    Listener a = Make("a"), b = Make("b");
    // Enough other names that some share the tick's line of the cache.
    std::vector<std::string> others;
    for (int i = 0; i < 200; ++i) {
        others.push_back(fmt::format("OnOther{}", i));
        EventHandler::Subscribe(others.back(), PingOf(b));
    }
    // Raises the tick and takes the journal in one step, so each check shows that raise alone.
    const auto raise = [&] {
        EventHandler::Execute(OnTick);
        return Take();
    };

    // Raised before anyone subscribes: should the cache remember that there is no list, the
    // subscription on the next line has to undo it.
    EXPECT_THAT(raise(), IsEmpty());
    EventHandler::Subscribe(OnTick, PingOf(a));
    EXPECT_THAT(raise(), ElementsAre("a"));
    for (const std::string& other : others) {
        EventHandler::Execute(EventName<>{other});
    }
    // Each of the 200 raises writes one "b", so 200 entries are expected.
    EXPECT_EQ(Take().size(), others.size()) << "each other name reaches its own list";
    EXPECT_THAT(raise(), ElementsAre("a"));

    EventHandler::Unsubscribe(OnTick, PingOf(a)); // the list goes
    EXPECT_THAT(raise(), IsEmpty());
    EventHandler::Subscribe(OnTick, PingOf(b)); // a new list
    // A cache entry left over from the removed list would miss b here.
    EXPECT_THAT(raise(), ElementsAre("b"));

    // A handler that removes the list it is called from, then subscribes to a new one.
    b.Once = [&] {
        // Takes away b's only entry, and so the list being raised. The entry for a then lands in a
        // new list, so this raise hears only b and the next one only a.
        EventHandler::Unsubscribe(OnTick, PingOf(b));
        EventHandler::Subscribe(OnTick, PingOf(a));
    };
    EXPECT_THAT(raise(), ElementsAre("b"));
    EXPECT_THAT(raise(), ElementsAre("a"));

    // Clear drops lists without an unsubscribe, so the cache has to notice this route as well.
    EventHandler::Clear();
    EXPECT_THAT(raise(), IsEmpty());
}

TEST_F(EventHandlerTest, ARaiseAllocatesNothing)
{
    // These listeners count instead of writing to a journal, whose growth would itself allocate.
    std::array<LookListener, 8> listeners;
    SceneObject* key = SceneObject::Create("Character");
    for (LookListener& listener : listeners) {
        EventHandler::Subscribe("OnAmount", Callback<void(float)>::Bind<&LookListener::OnAmount>(&listener));
        EventHandler::Subscribe(key, "OnAmount", Callback<void(float)>::Bind<&LookListener::OnAmount>(&listener));
    }
    // A raise that copied its name into a std::string would have to allocate for this one, whereas
    // a copy of "OnAmount" could hide in the short-string buffer.
    const std::string longName(64, 'x'); // beyond any short-string buffer
    EventHandler::Subscribe(longName, Callback<void(float)>::Bind<&LookListener::OnAmount>(&listeners[0]));

    // Read after all the subscribing, which is free to allocate.
    const std::size_t before = chase::testing::AllocationCount();
    for (int i = 0; i < 100; ++i) {
        EventHandler::Execute<float>("OnAmount", 1.0f);
        EventHandler::Execute<float>(key, "OnAmount", 1.0f);
        EventHandler::Execute<float>(longName, 1.0f);
        // Covers the lookup that finds no list, which must not allocate either.
        EventHandler::Execute("OnAbsent");
    }
    EXPECT_EQ(chase::testing::AllocationCount() - before, 0u);
    // This listener is in all three lists, so 100 rounds of 3 raises give 300; the zero above was
    // not reached by calling nobody.
    EXPECT_EQ(listeners[0].Heard, 300);
}

} // namespace
