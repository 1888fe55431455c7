/*
 * Shared test fixture: SetUp starts the HTTP client, then the resource server on this process's
 * port block, then sets its roots, and TearDown stops them in reverse. Helpers write cache files
 * in scrambled form with CRC records, and LogCapture keeps every log line for later searches.
 */
#include "ServerFixture.h"

#include "cacheformat/CheckValue.h"
#include "cacheformat/ResourceTransforms.h"
#include "fileserver/FileServer.h"
#include "fileserver/HashDictionary.h"
#include "http/CCurlHttpClient.h"
#include "orblib/Log.h"
#include "orblib/string/TextConversion.h"
#include "resourcefetch/HttpResourceFetcher.h"

#include <unistd.h>
#include <zlib.h>

#include <fstream>
#include <random>
#include <sstream>
#include <thread>

namespace launcher::test {

LogCapture::LogCapture() {
    // The sink may be called from server threads, hence the lock; text arrives as UTF-16 with a
    // length and is stored as UTF-8.
    orblib::SetLogSink([this](int level, const char16_t* text, int length) {
        std::lock_guard lock(mutex_);
        lines_.push_back(orblib::string::Utf16ToUtf8Replacing(
            std::u16string_view(text, static_cast<std::size_t>(length))));
        return 0;
    });
}

// Clears the sink, because the installed one captures this object.
LogCapture::~LogCapture() { orblib::SetLogSink({}); }

bool LogCapture::WaitFor(const std::string& text, std::chrono::milliseconds wait) {
    return WaitUntil([&] { return Count(text) > 0; }, wait);
}

int LogCapture::Count(const std::string& text) {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const auto& line : lines_)
        if (line.find(text) != std::string::npos) ++n;
    return n;
}

std::string Scrambled(std::string bytes) {
    // Only the first 256 bytes are scrambled: a 1000-byte file keeps bytes 256 onward unchanged,
    // and an 8-byte one is scrambled whole.
    ScrambleWords(bytes.data(), static_cast<int>(std::min<std::size_t>(bytes.size(), 256)));
    return bytes;
}

// zlib CRC-32 started from 0, the value the tests record for names with listed suffixes.
std::uint32_t Crc32(const std::string& bytes) {
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// Gives each process a block of 100 ports: pid 12345 leaves 345, so the base is 21000 + 34500 =
// 55500; bases run from 21000 to 60900.
int ProcessPortBase() { return 21000 + static_cast<int>(::getpid() % 400) * 100; }

void ServerFixture::SetUp() {
    ASSERT_FALSE(cache_.empty());
    ASSERT_NE(CCurlHttpClient::GetInstance(), nullptr);
    // The HTTP client must be running before the fetcher that uses it is handed to the server.
    ASSERT_TRUE(CCurlHttpClient::GetInstance()->Start());
    SetCachedSuffixes(u"cbp,swf,zip,txt,dat");
    FileServer::SetResourceFetcher(&HttpResourceFetcher::Shared());
    // Start returns the port actually bound; a value of 0 or less fails the test.
    port_ = FileServer::Start(ProcessPortBase());
    ASSERT_GT(port_, 0);
    ASSERT_TRUE(FileServer::StartProcessing());
    FileServer::SetLocalRoot(cache_.string());
    FileServer::SetResourceBase(content_.Base());
}

void ServerFixture::TearDown() {
    // The server stops first, so no fetch is running when the fetcher is cleared and the HTTP
    // client is shut down.
    FileServer::Shutdown();
    FileServer::SetResourceFetcher(nullptr);
    CCurlHttpClient::Shutdown();
}

void ServerFixture::CacheFile(const std::string& name, const std::string& plain,
                              bool recordInDictionary) {
    WriteWholeFile(CachePath(name), Scrambled(plain));
    if (recordInDictionary) Record(name, static_cast<std::int32_t>(Crc32(plain)));
}

void ServerFixture::Record(const std::string& name, std::int32_t value) {
    launcher::SetHashDictionaryEntry(name, value);
}

bool ServerFixture::ConnectMovie(MovieClient& movie) {
    // Handshake is tried only after Connect succeeds.
    return movie.Connect(port_) && movie.Handshake();
}

}  // namespace launcher::test
