/*
 * Binds member functions and their arguments into Callback objects and checks what arrives when
 * they are invoked. The receivers record what they are given, so the order of calls and the values
 * can be compared afterwards. A callback holds the receiver's address but its own copies of the
 * arguments, so the receiver has to outlive it. The caller owns the callback and deletes it
 * through the base type.
 */
#include "platform/core/MemberCallback.h"
#include "platform/core/MethodCallback.h"
#include "platform/core/String.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The methods cover the argument shapes a callback must pass on: none, a plain value, a const
// reference, and two values at once.
struct Recorder {
    std::vector<std::string> calls;
    void plain() { calls.push_back("plain"); }
    void number(int value) { calls.push_back("number " + std::to_string(value)); }
    void text(const std::string& value) { calls.push_back("text " + value); }
    void both(int value, std::string text) { calls.push_back(std::to_string(value) + " " + text); }
};

}  // namespace

TEST(MemberCallback, CallsTheBoundMemberWithCopiesOfItsValues) {
    Recorder recorder;
    std::string text = "first";
    std::unique_ptr<Callback> plain(MemberCallback::create(&recorder, &Recorder::plain));
    std::unique_ptr<Callback> number(MemberCallback::create(&recorder, &Recorder::number, 42));
    std::unique_ptr<Callback> withText(MemberCallback::create(&recorder, &Recorder::text, text));
    ASSERT_TRUE(plain && number && withText);
    text = "changed";  // the callback carries its own copy

    plain->invoke();
    number->invoke();
    withText->invoke();
    withText->invoke();  // a kept callback may run again with the same value
    EXPECT_EQ(recorder.calls,
              (std::vector<std::string>{"plain", "number 42", "text first", "text first"}));
}

TEST(MethodCallback, BuiltOnTheSpotAndDeletedThroughTheBase) {
    Recorder recorder;
    // The template arguments are deduced from the constructor call, so the receiver and argument
    // types are not spelled out.
    std::unique_ptr<Callback> plain(new MethodCallback(&recorder, &Recorder::plain));
    std::unique_ptr<Callback> both(new MethodCallback(&recorder, &Recorder::both, 7, std::string("seven")));
    plain->invoke();
    both->invoke();
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"plain", "7 seven"}));
}

namespace {

struct TitleSink {
    String last;
    void show(const String& title) { last = title; }
};

}  // namespace

TEST(MemberCallback, CarriedStringIsSharedUntilTheCallbackIsDeleted) {
    TitleSink sink;
    String title(u"Morning edition");
    ASSERT_EQ(title.useCount(), 1);
    Callback* callback = MemberCallback::create(&sink, &TitleSink::show, title);
    // One reference is held by title and one by the copy inside the callback; the characters
    // themselves are shared.
    EXPECT_EQ(title.useCount(), 2);
    callback->invoke();
    EXPECT_TRUE(sink.last.equals(u"Morning edition"));
    // The sink's copy holds a reference as well. It is dropped first, so the final count of 1
    // shows that deleting the callback released its own.
    sink.last.clear();
    delete callback;
    EXPECT_EQ(title.useCount(), 1);
}
