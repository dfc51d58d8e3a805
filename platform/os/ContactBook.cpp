#include "platform/os/ContactBook.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/os/XdgFolders.h"

namespace {

// A card file larger than this is no address card; it is not read.
constexpr std::uintmax_t MaxCardFileBytes = 1 << 20;

std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

// The logical lines: a line that begins with a space or a tab continues the one before it.
std::vector<std::string> unfold(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && (line[0] == ' ' || line[0] == '\t') && !lines.empty()) {
            lines.back() += line.substr(1);
        } else {
            lines.push_back(line);
        }
        start = end + 1;
    }
    return lines;
}

// A value's escapes: "\," "\;" "\\" and "\n".
std::string unescape(const std::string& value) {
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            char next = value[++i];
            out += next == 'n' || next == 'N' ? ' ' : next;
        } else {
            out += value[i];
        }
    }
    return out;
}

std::string trim(const std::string& text) {
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

}  // namespace

std::vector<ContactBook::Address> ContactBook::parse(const std::string& text) {
    std::vector<Address> found;
    bool inCard = false;
    std::string name;
    std::vector<std::string> emails;
    for (const std::string& line : unfold(text)) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        // "group.NAME;PARAM=...:value": the property name without its group and parameters.
        std::string property = upper(line.substr(0, std::min(colon, line.find(';'))));
        const size_t dot = property.rfind('.');
        if (dot != std::string::npos) property = property.substr(dot + 1);
        const std::string value = line.substr(colon + 1);
        if (property == "BEGIN" && upper(trim(value)) == "VCARD") {
            inCard = true;
            name.clear();
            emails.clear();
        } else if (!inCard) {
            continue;
        } else if (property == "END" && upper(trim(value)) == "VCARD") {
            for (const std::string& email : emails) found.push_back(Address{name, email});
            inCard = false;
        } else if (property == "FN") {
            name = trim(unescape(value));
        } else if (property == "EMAIL") {
            std::string email = trim(unescape(value));
            if (email.size() > 7 && upper(email.substr(0, 7)) == "MAILTO:") email = email.substr(7);
            if (!email.empty()) emails.push_back(email);
        }
    }
    return found;
}

std::vector<ContactBook::Address> ContactBook::emailAddressesIn(const std::string& folder) {
    std::vector<Address> all;
    std::error_code error;
    std::filesystem::recursive_directory_iterator walk(folder, error);
    if (error) return all;
    for (auto end = std::filesystem::recursive_directory_iterator(); walk != end; walk.increment(error)) {
        if (error) break;
        // A vdir: the folder's cards and those of its address books, one level down.
        if (walk.depth() > 1) {
            walk.disable_recursion_pending();
            continue;
        }
        const std::filesystem::path& path = walk->path();
        std::string extension = upper(path.extension().string());
        if (extension != ".VCF" && extension != ".VCARD") continue;
        if (!walk->is_regular_file(error) || walk->file_size(error) > MaxCardFileBytes) continue;
        std::ifstream in(path, std::ios::binary);
        if (!in) continue;
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<Address> cards = parse(text);
        all.insert(all.end(), cards.begin(), cards.end());
    }
    std::sort(all.begin(), all.end(), [](const Address& a, const Address& b) {
        return a.name != b.name ? a.name < b.name : a.email < b.email;
    });
    all.erase(std::unique(all.begin(), all.end(),
                          [](const Address& a, const Address& b) { return a.name == b.name && a.email == b.email; }),
              all.end());
    return all;
}

std::vector<ContactBook::Address> ContactBook::emailAddresses() { return emailAddressesIn(folder()); }

std::string ContactBook::folder() {
    const char* named = std::getenv("TOLVANE_CONTACTS_DIR");
    if (named != nullptr && named[0] != '\0') return named;
    return XdgFolders::dataHome() + "/contacts";
}
