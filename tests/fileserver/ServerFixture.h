#pragma once
// A running resource server fetching through the real HTTP client, a temporary cache folder and
// an in-process content server, plus a capture of the diagnostic log.
#include "ContentServer.h"
#include "MovieClient.h"
#include "support/TempFolder.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace launcher::test {

// Collects every log line (UTF-8) while alive.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    bool WaitFor(const std::string& text,
                 std::chrono::milliseconds wait = std::chrono::milliseconds(5000));
    int Count(const std::string& text);

private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

using testsupport::ReadWholeFile;
using testsupport::TempFolder;
using testsupport::WaitUntil;
using testsupport::WriteWholeFile;

std::string Scrambled(std::string bytes);
std::uint32_t Crc32(const std::string& bytes);
// A base port for this process, so that parallel test processes rarely collide.
int ProcessPortBase();
class ServerFixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Stores plain bytes as the cache does (head scrambled) and records the
    // matching check value in the dictionary.
    void CacheFile(const std::string& name, const std::string& plain,
                   bool recordInDictionary = true);
    void Record(const std::string& name, std::int32_t value);
    std::filesystem::path CachePath(const std::string& name) const { return cache_ / name; }
    bool ConnectMovie(MovieClient& movie);

    TempFolder cacheFolder_{"srv-cache"};
    const std::filesystem::path cache_ = cacheFolder_.Path();
    ContentServer content_;
    LogCapture log_;
    int port_ = -1;
};

}  // namespace launcher::test
