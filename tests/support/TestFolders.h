#pragma once
// A fresh folder under the test process's private root, and an environment variable that is put
// back when the test ends, so each case gets folders of its own.
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace testsupport {

inline std::filesystem::path freshFolder(const std::string& name) {
    const char* root = std::getenv("TOLVANE_TEST_ROOT");
    std::filesystem::path folder = std::filesystem::path(root != nullptr ? root : "/tmp") / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    return folder;
}

class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) {
            m_old = old;
        }
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedVariable() {
        if (m_old) {
            setenv(m_name.c_str(), m_old->c_str(), 1);
        } else {
            unsetenv(m_name.c_str());
        }
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

}  // namespace testsupport
