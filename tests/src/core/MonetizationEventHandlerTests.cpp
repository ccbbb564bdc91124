/*
 * Checks on MonetizationEventHandler that a handler may unsubscribe itself while its event is
 * being raised, and that the name leaves the table with its last entry.
 */
#include "src/core/MonetizationEventHandler.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using chase::MonetizationEventHandler;
using ::testing::ElementsAre;

struct Initializer {
    std::vector<std::string>* Journal;
    std::string Name;
    // Read at each call, so a test can switch it on between raises.
    bool RemovesItself = false;

    static MonetizationEventHandler::Action ActionOf(Initializer& initializer)
    {
        return MonetizationEventHandler::Action::Bind<&Initializer::OnGameLoaded>(&initializer);
    }
    void OnGameLoaded()
    {
        if (RemovesItself) {
            // Comes before the journal entry, so the call has to carry on after its own
            // subscription is gone.
            MonetizationEventHandler::Unsubscribe(MonetizationEventHandler::GameLoadedEvent, ActionOf(*this));
        }
        Journal->push_back(Name);
    }
};

TEST(MonetizationEventHandlerTest, AHandlerThatUnsubscribesItselfIsCalledOnce)
{
    std::vector<std::string> journal;
    Initializer first{&journal, "first"};
    Initializer initializer{&journal, "initializer", true};
    MonetizationEventHandler::Subscribe(MonetizationEventHandler::GameLoadedEvent, Initializer::ActionOf(first));
    MonetizationEventHandler::Subscribe(MonetizationEventHandler::GameLoadedEvent, Initializer::ActionOf(initializer));

    MonetizationEventHandler::Execute(MonetizationEventHandler::GameLoadedEvent);
    MonetizationEventHandler::Execute(MonetizationEventHandler::GameLoadedEvent);
    // The newest entry runs first, so raise one gives initializer, first; raise two finds only
    // first.
    EXPECT_THAT(journal, ElementsAre("initializer", "first", "first"));

    // The one remaining entry now removes itself too, so the static table keeps no action bound to
    // these local objects.
    first.RemovesItself = true;
    MonetizationEventHandler::Execute(MonetizationEventHandler::GameLoadedEvent);
    EXPECT_FALSE(MonetizationEventHandler::EventTable().contains(MonetizationEventHandler::GameLoadedEvent))
        << "the last unsubscribe, made during the raise, removes the name";
}

} // namespace
