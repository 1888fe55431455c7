/*
 * Holds the self-update's pure helpers: atoi-like parsing of the first two version numbers, their
 * comparison, and the text forms of server addresses and download names.
 */
#include "update/UpdateRules.h"

#include <cctype>
#include <limits>

namespace launcher {

namespace {

long long ReadLeadingInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Once value reaches this limit, further digits are skipped, so value * 10 + 9 can never
    // overflow; the number stops growing instead of wrapping.
    constexpr long long kLimit = std::numeric_limits<long long>::max() / 10 - 9;
    long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        if (value >= kLimit) continue;  // saturated: a version that large is simply "very new"
        value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

bool StartsWithHttpScheme(std::string_view server) {
    constexpr std::string_view kScheme = "http://";
    if (server.size() < kScheme.size()) return false;
    for (std::size_t i = 0; i < kScheme.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(server[i])) != kScheme[i]) return false;
    }
    return true;
}

}  // namespace

LauncherVersion ParseVersion(std::string_view text) {
    LauncherVersion version;
    const auto dot = text.find('.');
    version.major = ReadLeadingInteger(text.substr(0, dot));
    // Text without a '.' yields only a major; "2" gives 2.0.
    if (dot == std::string_view::npos) return version;
    const std::string_view rest = text.substr(dot + 1);
    // Only the text up to the next '.' is read, so "1.10.3" gives minor 10.
    version.minor = ReadLeadingInteger(rest.substr(0, rest.find('.')));
    return version;
}

bool IsNewerVersion(std::string_view local, std::string_view remote) {
    const LauncherVersion mine = ParseVersion(local);
    const LauncherVersion theirs = ParseVersion(remote);
    // With local "1.9" and remote "1.10", the majors tie at 1 and 10 > 9, so the remote is newer;
    // numbers are compared, not strings.
    return theirs.major > mine.major || (theirs.major == mine.major && theirs.minor > mine.minor);
}

std::string BuildUrl(std::string_view server, int port, std::string_view path) {
    if (server.empty()) return {};
    std::string url = StartsWithHttpScheme(server) ? std::string() : std::string("http://");
    url.append(server);
    url += ':';
    url += std::to_string(port);
    url.append(path);
    return url;
}

std::string DownloadFileName(std::uint64_t tickCount, std::string_view exeUrl) {
    const auto separator = exeUrl.find_last_of("/\\");
    const std::string_view last =
        separator == std::string_view::npos ? exeUrl : exeUrl.substr(separator + 1);
    return std::to_string(tickCount) + std::string(last);
}

}  // namespace launcher
