/*
 * Owns the single CSessionServer in a function-local static and forwards the UI thread's settings
 * to it. The fetcher is also kept here, so a server created by a later Start receives it. Shutdown
 * destroys the server and empties the process-wide suffix list and dictionary.
 */
#include "fileserver/FileServer.h"

#include "cacheformat/CheckValue.h"
#include "fileserver/CSessionServer.h"
#include "fileserver/HashDictionary.h"
#include "orblib/Clock.h"
#include "orblib/Log.h"
#include "orblib/stream/CFileStream.h"
#include "orblib/string/TextConversion.h"

#include <sys/stat.h>

#include <memory>
#include <utility>
#include <vector>

namespace FileServer {

namespace {

std::unique_ptr<CSessionServer>& Server() {
    static std::unique_ptr<CSessionServer> server;
    return server;
}

// Read and written on the UI thread only; the server keeps its own copy.
launcher::IResourceFetcher* g_fetcher = nullptr;

}  // namespace

CSessionServer* Instance() { return Server().get(); }

int Start(int port) {
    auto& server = Server();
    // A failed Start leaves the server in place, so a second call reuses it.
    if (!server) {
        server = std::make_unique<CSessionServer>();
        server->SetResourceFetcher(g_fetcher);
    }
    server->SetHost(u"localhost");
    server->SetName(u"FileSrv");
    // Example: Start(8000) tries 8000 through 8199 and returns the first port that starts; each
    // failed attempt is stopped before the next port.
    for (int p = port; p < port + kPortsTried; ++p) {
        server->SetPort(p);
        if (server->Start()) {
            orblib::Log(orblib::kLogInfo, u"bind port %d", p);
            return p;
        }
        server->Stop();
    }
    return -2;
}

bool StartProcessing() {
    CSessionServer* server = Instance();
    return server && server->StartProcessing();
}

bool LoadHashDictionary(std::u16string_view path) {
    const std::u16string path16(path);
    struct stat info {};
    // The stat only checks that the path exists; the size used comes from the opened stream.
    if (::stat(orblib::string::Utf16ToUtf8Replacing(path16).c_str(), &info) != 0) return false;
    orblib::stream::CFileStream file(path16.c_str(),
                                     orblib::stream::kFileRead | orblib::stream::kFileShareRead);
    if (!file.IsOpen()) return false;
    const std::uint64_t started = orblib::GetTickCount64ms();
    const std::int64_t size = file.GetSize();
    if (size < 0) return false;
    std::vector<std::uint8_t> content(static_cast<std::size_t>(size));
    std::size_t got = 0;
    // A short, zero or failed read ends the loop, and only the bytes actually read are parsed.
    while (got < content.size()) {
        const std::int64_t n =
            file.Read(content.data() + got, static_cast<std::int64_t>(content.size() - got));
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    // Parsed aside and merged in one step, so that lookups meanwhile are not held
    // up by the parse.
    launcher::HashDictionaryMap records;
    launcher::ParseHashDictionary(content.data(), got, records);
    launcher::MergeIntoHashDictionary(std::move(records));
    orblib::Log(orblib::kLogError, u"%d ms",
                static_cast<int>(orblib::GetTickCount64ms() - started));
    return true;
}

bool LoadHashDictionary(const std::string& path) {
    return LoadHashDictionary(orblib::string::Utf8ToUtf16Replacing(path));
}

void SetLocalRoot(const std::string& path) {
    if (CSessionServer* server = Instance()) server->SetLocalRoot(path);
}

void SetLocalRoot(std::u16string_view path) {
    SetLocalRoot(orblib::string::Utf16ToUtf8Replacing(path));
}

void SetResourceBase(const std::string& address) {
    if (CSessionServer* server = Instance()) server->SetResourceBase(address);
}

void SetResourceFetcher(launcher::IResourceFetcher* fetcher) {
    // Remembered even without a server, for the next one Start creates.
    g_fetcher = fetcher;
    if (CSessionServer* server = Instance()) server->SetResourceFetcher(fetcher);
}

void Shutdown() {
    auto& server = Server();
    if (server) {
        // Stop comes before reset, whose destructor stops again and then closes every connection.
        server->Stop();
        server.reset();
    }
    ClearCachedSuffixes();
    launcher::ClearHashDictionary();
}

}  // namespace FileServer
