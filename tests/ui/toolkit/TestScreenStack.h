#pragma once
// Stands in for the root controller's screen stack while a test runs: the toolkit's hooks push
// onto and pop off a plain vector, and the hooks are taken away again at the end.
#include <vector>

#include "ui/toolkit/Controller.h"
#include "ui/toolkit/ScreenStack.h"

class TestScreenStack {
public:
    TestScreenStack() {
        screens().clear();
        ScreenStack::setHooks({[](Controller* c) { screens().push_back(c); },
                               [] {
                                   if (!screens().empty()) screens().pop_back();
                               },
                               []() -> Controller* {
                                   return screens().empty() ? nullptr : screens().back();
                               }});
    }
    ~TestScreenStack() {
        ScreenStack::setHooks({nullptr, nullptr, nullptr});
        screens().clear();
    }
    TestScreenStack(const TestScreenStack&) = delete;
    TestScreenStack& operator=(const TestScreenStack&) = delete;

    static std::vector<Controller*>& screens() {
        static std::vector<Controller*> stack;
        return stack;
    }
    Controller* current() const { return screens().empty() ? nullptr : screens().back(); }
    size_t size() const { return screens().size(); }
};
