#pragma once
// Every network test starts from the same process state whatever ran before it in the same
// program: no proxy, the build's time limits, nothing recorded as the last network error and
// the network taken as online. The variables a test changes are put back when it ends.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/String.h"
#include "platform/net/NetworkError.h"

class NetworkTestState : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"http_proxy", "no_proxy", "NO_PROXY", "TOLVANE_HTTP_IDLE_TIMEOUT_MS",
                                 "TOLVANE_HTTP_EXCHANGE_TIMEOUT_MS"}) {
            const char* value = std::getenv(name);
            m_saved.emplace_back(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
        recordNetworkError(0, String());
        setNetworkOnline(true);
    }

    void TearDown() override {
        for (const auto& [name, value] : m_saved) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
        recordNetworkError(0, String());
        setNetworkOnline(true);
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};
