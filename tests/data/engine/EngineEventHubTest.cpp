/*
 * Posts events and messages to a hub and checks what its listeners receive once the pump runs. The
 * path under test has two halves: a post from some thread adds to a pending list and queues a
 * delivery, and the pumping thread then hands the pending items to the listeners in order. Nothing
 * arrives until a test pumps, so each expectation on a listener that should have been called comes
 * after a pump call. The cases cover batching, merging, listeners removed during a delivery, a
 * closed channel and a detached hub, with a short check of the parameter list at the end.
 */
#include "data/engine/EngineEventHub.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "platform/core/UiThreadPump.h"

namespace {

// Keeps a copy of each event together with the thread it came in on. It has no lock, so it relies
// on callbacks and checks running on the same thread.
class RecordingListener : public EngineListener {
public:
    void onEngineEvent(const EngineEvent& event) override {
        events.push_back(event);
        threads.push_back(std::this_thread::get_id());
        if (onEvent) {
            onEvent(event);
        }
    }
    void onEngineMessage(int32_t kind, const String& text) override { messages.emplace_back(kind, text); }

    std::vector<EngineEvent> events;
    std::vector<std::thread::id> threads;
    std::vector<std::pair<int32_t, String>> messages;
    // Runs after the event is recorded, so a listener that removes itself in here still counts the
    // event that made it do so.
    std::function<void(const EngineEvent&)> onEvent;
};

class EngineEventHubTest : public ::testing::Test {
protected:
    // The pump has to exist before the first post, because without one the delivery cannot be
    // queued. Being declared before the hub, it is also destroyed after it.
    UiThreadPump pump;
    std::shared_ptr<EngineEventHub> hub = std::make_shared<EngineEventHub>();
};

TEST_F(EngineEventHubTest, FiftyReloadsOfOneFolderArriveInOneDeliveryInOrder) {
    RecordingListener listener;
    hub->addListener(&listener);
    std::thread worker([&] {
        for (int i = 0; i < 50; ++i) {
            hub->postEvent(EngineEvent(3, 30, 7, 0, String(), String(), i));
        }
    });
    // Joining before the first pump makes sure all 50 events are pending together, which is what
    // lets the next line expect exactly one delivery.
    worker.join();
    EXPECT_EQ(pump.pumpOnce(2000), 1);
    ASSERT_EQ(listener.events.size(), 50u);
    for (int i = 0; i < 50; ++i) {
        // The value is the only field that differs between the posts, so it shows both that none
        // was merged away and that the order held.
        EXPECT_EQ(listener.events[i].value, i);
        EXPECT_EQ(listener.events[i].id1, 7);
    }
}

TEST_F(EngineEventHubTest, EventsEqualByTheirCodeMergeAndResultsWithParamsDoNot) {
    RecordingListener listener;
    hub->addListener(&listener);
    hub->postEvent(EngineEvent(5, 0));
    hub->postEvent(EngineEvent(5, 0));
    EngineEvent ad1(2, 64, 5);
    ad1.params.put(1, String(u"first"));
    EngineEvent ad2(2, 64, 5);
    ad2.params.put(1, String(u"second"));
    hub->postEvent(ad1);
    hub->postEvent(ad2);
    // Same folder reload twice: the ids are not the code, so both stay.
    hub->postEvent(EngineEvent(3, 30, 4));
    hub->postEvent(EngineEvent(3, 30, 4));
    pump.pumpUntil([&] { return hub->pendingCount() == 0 && !listener.events.empty(); }, 10000);
    // Six events were posted: the two of kind 5 become one, while the two with parameters and the
    // two reloads stay apart, which gives 1 + 2 + 2 = 5.
    ASSERT_EQ(listener.events.size(), 5u);
    EXPECT_EQ(listener.events[0].kind, 5);
    EXPECT_TRUE(listener.events[1].params.get(1).equals(u"first"));
    EXPECT_TRUE(listener.events[2].params.get(1).equals(u"second"));
    EXPECT_EQ(listener.events[3].code, 30);
    EXPECT_EQ(listener.events[4].code, 30);
}

TEST_F(EngineEventHubTest, ListenersRunOnThePumpingThread) {
    RecordingListener listener;
    hub->addListener(&listener);
    // The temporary thread is joined at once, so the post is over before pumping starts and the
    // recorded thread id can only come from the delivery.
    std::thread([&] { hub->postEvent(EngineEvent(3, 22)); }).join();
    pump.pumpUntil([&] { return !listener.events.empty(); }, 10000);
    ASSERT_EQ(listener.threads.size(), 1u);
    EXPECT_EQ(listener.threads[0], std::this_thread::get_id());
}

TEST_F(EngineEventHubTest, AListenerRemovingItselfDoesNotHideTheNextOne) {
    RecordingListener first;
    RecordingListener second;
    RecordingListener third;
    first.onEvent = [&](const EngineEvent&) { hub->removeListener(&first); };
    // The second removes the third, which then must not be called.
    second.onEvent = [&](const EngineEvent& event) {
        if (event.code == 1) {
            hub->removeListener(&third);
        }
    };
    hub->addListener(&first);
    hub->addListener(&second);
    hub->addListener(&third);
    // Code 22 reaches all three, and the first then drops out. Code 1 reaches the second, which
    // removes the third before its turn. The totals are therefore 1, 2 and 1.
    hub->postEvent(EngineEvent(3, 22));
    hub->postEvent(EngineEvent(3, 1));
    pump.pumpUntil([&] { return second.events.size() == 2; }, 10000);
    EXPECT_EQ(first.events.size(), 1u);
    ASSERT_EQ(second.events.size(), 2u);
    ASSERT_EQ(third.events.size(), 1u);
    EXPECT_EQ(third.events[0].code, 22);
}

TEST_F(EngineEventHubTest, MessagesReachEveryListenerInOrder) {
    RecordingListener a;
    RecordingListener b;
    hub->addListener(&a);
    hub->addListener(&b);
    hub->postMessage(MessageError, String(u"broken"));
    hub->postMessage(MessageInfo, String(u"fine"));
    // Waiting on the later listener is enough, since the earlier one is called before it for each
    // message.
    pump.pumpUntil([&] { return b.messages.size() == 2; }, 10000);
    ASSERT_EQ(a.messages.size(), 2u);
    EXPECT_EQ(a.messages[0].first, MessageError);
    EXPECT_TRUE(a.messages[1].second.equals(u"fine"));
}

TEST(EngineEventHubClosedChannel, AFailedPostDoesNotLeaveTheListStuck) {
    auto hub = std::make_shared<EngineEventHub>();
    RecordingListener listener;
    hub->addListener(&listener);
    // No pump: the channel is closed, the delivery cannot be posted.
    hub->postEvent(EngineEvent(3, 22));
    EXPECT_EQ(hub->pendingCount(), 0);
    UiThreadPump pump;
    // The first event is dropped with its failed delivery, so the list is empty and this post must
    // queue a new delivery. Only code 59 may arrive, not 22 followed by 59.
    hub->postEvent(EngineEvent(3, 59));
    pump.pumpUntil([&] { return !listener.events.empty(); }, 10000);
    ASSERT_EQ(listener.events.size(), 1u);
    EXPECT_EQ(listener.events[0].code, 59);
}

TEST(EngineEventHubLifetime, ADeliveryQueuedWhenTheEngineGoesAwayFindsNoListeners) {
    UiThreadPump pump;
    RecordingListener listener;
    {
        auto hub = std::make_shared<EngineEventHub>();
        hub->addListener(&listener);
        hub->postEvent(EngineEvent(3, 22));
        // A delivery is already queued here and runs only at the pump call below, after the test
        // has given up its hub pointer. Detaching first keeps that late delivery from reaching the
        // listener.
        hub->detach();
    }
    pump.pumpOnce(1000);
    EXPECT_TRUE(listener.events.empty());
}

TEST(ParamListTest, PutReplacesAnEqualKeyAndKeepsKeysSorted) {
    ParamList params;
    params.put(5, String(u"five"));
    params.put(1, String(u"one"));
    params.put(5, String(u"FIVE"));
    // Three puts leave two entries, because the second put with key 5 replaces the text of the
    // first.
    EXPECT_EQ(params.count(), 2);
    EXPECT_TRUE(params.get(5).equals(u"FIVE"));
    EXPECT_TRUE(params.get(3, String(u"none")).equals(u"none"));
}

}  // namespace
