#include "platform/net/HttpUrl.h"

#include "platform/core/Utf8.h"
#include "platform/os/Socket.h"

namespace {

// The address parser reads up to a zero byte, so a literal holding one would pass on its first
// part and carry the rest along as the host.
bool isIpv6Literal(const std::string& text) {
    return text.find('\0') == std::string::npos && Socket::isIpv6Literal(text);
}

bool isHostName(const std::string& text) {
    if (text.empty() || text.size() > 253) {
        return false;
    }
    std::size_t labelLength = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '.') {
            if (labelLength == 0 || text[i - 1] == '-') {
                return false;
            }
            labelLength = 0;
            continue;
        }
        if (c == '-' && labelLength == 0) {
            return false;
        }
        bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_';
        if (!allowed || ++labelLength > 63) {
            return false;
        }
    }
    return text.back() != '-';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// %XX escapes undone; a '%' not followed by two hex digits stands for itself.
std::string percentDecoded(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        bool escape = text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
                      hexValue(text[i + 2]) >= 0;
        if (escape) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

bool HttpUrl::isValidHost(const String& host) {
    for (int i = 0; i < host.length(); ++i) {
        if (host.text()[i] >= 0x80) {
            return false;
        }
    }
    std::string text = toUtf8(host);
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']') {
        return isIpv6Literal(text.substr(1, text.size() - 2));
    }
    return isHostName(text) || isIpv6Literal(text);
}

std::optional<HttpUrl> HttpUrl::parse(const String& url) {
    std::string text = toUtf8(url);
    static const char scheme[] = "http://";
    if (text.size() < 7) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < 7; ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != scheme[i]) {
            return std::nullopt;
        }
    }
    std::size_t authorityEnd = text.find_first_of("/?#", 7);
    std::string authority = text.substr(7, authorityEnd == std::string::npos ? std::string::npos
                                                                              : authorityEnd - 7);
    HttpUrl result;
    std::size_t at = authority.rfind('@');
    if (at != std::string::npos) {
        std::string userInfo = authority.substr(0, at);
        std::size_t colon = userInfo.find(':');
        result.m_hasCredentials = true;
        result.m_userInfo = userInfo;
        result.m_userName = percentDecoded(userInfo.substr(0, colon));
        if (colon != std::string::npos) {
            result.m_password = percentDecoded(userInfo.substr(colon + 1));
        }
        if (result.m_userName.find(':') != std::string::npos) {
            return std::nullopt;
        }
        authority = authority.substr(at + 1);
    }

    std::string portText;
    if (!authority.empty() && authority.front() == '[') {
        std::size_t close = authority.find(']');
        if (close == std::string::npos) {
            return std::nullopt;
        }
        result.m_host = authority.substr(1, close - 1);
        if (!isIpv6Literal(result.m_host)) {
            return std::nullopt;
        }
        std::string after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') {
                return std::nullopt;
            }
            portText = after.substr(1);
        }
    } else {
        std::size_t colon = authority.find(':');
        result.m_host = authority.substr(0, colon);
        if (colon != std::string::npos) {
            portText = authority.substr(colon + 1);
        }
        if (!isHostName(result.m_host)) {
            return std::nullopt;
        }
    }
    if (!portText.empty()) {
        if (portText.size() > 5 || portText.find_first_not_of("0123456789") != std::string::npos) {
            return std::nullopt;
        }
        result.m_port = std::stoi(portText);
        if (result.m_port < 1 || result.m_port > 65535) {
            return std::nullopt;
        }
    }

    if (authorityEnd == std::string::npos) {
        result.m_path = String(u"/");
    } else {
        // The path keeps its query; a fragment never travels.
        std::string path = text.substr(authorityEnd);
        std::size_t hash = path.find('#');
        if (hash != std::string::npos) {
            path = path.substr(0, hash);
        }
        if (path.empty() || path.front() != '/') {
            path.insert(0, "/");
        }
        result.m_path = fromUtf8(path);
    }
    return result;
}

std::string HttpUrl::hostHeader() const {
    std::string text = m_host.find(':') != std::string::npos ? "[" + m_host + "]" : m_host;
    if (m_port != 80) {
        text += ":" + std::to_string(m_port);
    }
    return text;
}
