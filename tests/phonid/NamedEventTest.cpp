/*
 * Checks that events created under one name are one shared object, that a successful wait uses up
 * its signal, and that closes are counted against creates.
 */
#include "platform/os/NamedEvent.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(NamedEventTest, OneNameIsOneAutoResetEvent) {
    NamedEvent* first = NamedEvent::create(u"service start");
    NamedEvent* second = NamedEvent::create(u"service start");
    NamedEvent* other = NamedEvent::create(u"service stop");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_NE(first, other);

    EXPECT_FALSE(first->wait(0)) << "created not signalled";
    // Set through the second pointer and awaited through the first, so the signal itself must be
    // shared.
    std::thread setter([second] { second->set(); });
    EXPECT_TRUE(first->wait(5000));
    setter.join();
    EXPECT_FALSE(first->wait(0)) << "a wait that succeeds resets it";

    // Two creates of this name allow two closes; the third fails.
    EXPECT_TRUE(NamedEvent::close(first));
    EXPECT_TRUE(NamedEvent::close(second));
    EXPECT_FALSE(NamedEvent::close(first)) << "its last handle is gone";
    EXPECT_TRUE(NamedEvent::close(other));
}

}  // namespace
