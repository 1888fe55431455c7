/*
 * Table tests for three pure helpers: IsNewerVersion, BuildUrl and DownloadFileName.
 */
#include "update/UpdateRules.h"

#include <gtest/gtest.h>

namespace {

using launcher::BuildUrl;
using launcher::DownloadFileName;
using launcher::IsNewerVersion;

TEST(IsNewerVersion, ComparesMajorAndMinorOnly) {
    struct Case {
        const char* local;
        const char* remote;
        bool newer;
    };
    // Only the first two dot-separated numbers count, read as integers. 1.01 and 1.1 both have
    // minor 1, 1.9 to 1.10 is 9 to 10, and a third part such as .7 is ignored. Empty or
    // non-numeric text is never newer. Leading whitespace and trailing line endings are accepted,
    // and an overlong major still counts as larger.
    const Case cases[] = {
        {"1.01", "1.02", true},
        {"1.01", "1.1", false},
        {"1.9", "1.10", true},
        {"2.0", "1.99", false},
        {"1.01", "1.02.7", true},
        {"1.02", "1.02.7", false},
        {"1.01", "2", true},
        {"1.01", "", false},
        {"1.01", "abc", false},
        {"1.01", "v1.05", false},  // "v1" reads as 0
        {"1.01", " 1.05\r\n", true},
        {"1.01", "1.01", false},
        {"0", "0.1", true},
        {"1.5", "1.-6", false},
        {"1.01", "99999999999999999999999.0", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsNewerVersion(c.local, c.remote), c.newer) << c.local << " -> " << c.remote;
    }
}

TEST(BuildUrl, AddsSchemeAndPort) {
    struct Case {
        const char* server;
        int port;
        const char* path;
        const char* url;
    };
    const Case cases[] = {
        {"update.example.com", 80, "/ver.txt", "http://update.example.com:80/ver.txt"},
        {"http://update.example.com", 8080, "/ver.txt", "http://update.example.com:8080/ver.txt"},
        {"HTTP://update.example.com", 80, "/a", "HTTP://update.example.com:80/a"},
        {"HtTp://h", 1, "", "HtTp://h:1"},
        {"", 80, "/ver.txt", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(BuildUrl(c.server, c.port, c.path), c.url) << c.server;
}

TEST(DownloadFileName, TickCountThenLastComponent) {
    // The name is the tick count in decimal, then the text after the last slash or backslash. A
    // trailing separator leaves just the tick count.
    EXPECT_EQ(DownloadFileName(123456, "/files/Launcher"), "123456Launcher");
    EXPECT_EQ(DownloadFileName(7, "files\\win\\Launcher.exe"), "7Launcher.exe");
    EXPECT_EQ(DownloadFileName(7, "Launcher"), "7Launcher");
    EXPECT_EQ(DownloadFileName(7, "/files/"), "7");
}

}  // namespace
