// launcher-tool serve: the real resource server, headless, for movie developers
// and for tests that speak the protocol from its documentation alone.
#include "ToolCommands.h"

#include "cacheformat/CheckValue.h"
#include "fileserver/FileServer.h"
#include "fileserver/SessionProtocol.h"
#include "http/CCurlHttpClient.h"
#include "orblib/Log.h"
#include "orblib/string/TextConversion.h"
#include "resourcefetch/HttpResourceFetcher.h"

#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace {

// port stays 0 until --port is seen; ParseServeOptions uses havePort, not this value, to demand
// it.
struct ServeOptions {
    int port = 0;
    std::string root;
    std::string base;
    std::string dictionary;
    // Used when --suffix is absent; the list is later handed to SetCachedSuffixes as UTF-16.
    std::string suffixes = "cbp,swf,zip,txt,dat";
};

std::optional<int> ParsePort(const std::string& text) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // The *end test rejects trailing text, so "80x" fails. The range check rejects 0, negative
    // numbers, and strtol's LONG_MAX on overflow.
    if (text.empty() || *end != '\0' || value < 1 || value > 65535) return std::nullopt;
    return static_cast<int>(value);
}

std::optional<ServeOptions> ParseServeOptions(const ToolArgs& args) {
    ServeOptions options;
    bool havePort = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Every option takes a value. A stray word is therefore taken as an option name, swallows
        // the next word as its value, and is then reported as unknown.
        if (i + 1 >= args.size()) {
            std::fprintf(stderr, "launcher-tool serve: '%s' needs a value\n", arg.c_str());
            return std::nullopt;
        }
        const std::string& value = args[++i];
        if (arg == "--port") {
            const auto port = ParsePort(value);
            if (!port) {
                std::fprintf(stderr, "launcher-tool serve: bad port '%s'\n", value.c_str());
                return std::nullopt;
            }
            options.port = *port;
            havePort = true;
        } else if (arg == "--root") {
            options.root = value;
        } else if (arg == "--base") {
            options.base = value;
        } else if (arg == "--dict") {
            options.dictionary = value;
        } else if (arg == "--suffix") {
            options.suffixes = value;
        } else {
            std::fprintf(stderr, "launcher-tool serve: unknown option '%s'\n", arg.c_str());
            return std::nullopt;
        }
    }
    // --dict and --suffix are optional; port, root and base are not.
    if (!havePort || options.root.empty() || options.base.empty()) {
        std::fprintf(stderr,
                     "usage: launcher-tool serve --port P --root DIR --base URL [--dict FILE] "
                     "[--suffix LIST]\n");
        return std::nullopt;
    }
    return options;
}

}  // namespace

int RunServeCommand(const ToolArgs& args) {
    const auto options = ParseServeOptions(args);
    if (!options) return 2;

    std::error_code error;
    // A relative root is resolved against the current folder and cleaned, so "cache/../files"
    // becomes "<cwd>/files".
    const auto root = std::filesystem::absolute(options->root, error).lexically_normal();
    // The folder is created only if the path could be resolved. An existing folder is not an
    // error.
    if (!error) std::filesystem::create_directories(root, error);
    if (error) {
        std::fprintf(stderr, "launcher-tool serve: cannot use cache folder '%s'\n",
                     options->root.c_str());
        return 1;
    }
    if (const char* logPath = std::getenv("LAUNCHER_LOG"); logPath && *logPath)
        orblib::InstallFileLogSink(logPath);

    // Every thread started from here on inherits the blocked signals, so that
    // only sigwait below receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // This must happen before the HTTP client and file server start their threads; a thread
    // started earlier would keep SIGINT and SIGTERM unblocked and could take them instead of
    // sigwait.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A client that disconnects mid-reply would otherwise kill the whole process on the next
    // socket write.
    signal(SIGPIPE, SIG_IGN);

    CCurlHttpClient* http = CCurlHttpClient::GetInstance();
    if (!http || !http->Start()) {
        std::fprintf(stderr, "launcher-tool serve: the HTTP client could not start\n");
        return 1;
    }
    SetCachedSuffixes(orblib::string::Utf8ToUtf16Replacing(options->suffixes));
    FileServer::SetResourceFetcher(&launcher::HttpResourceFetcher::Shared());
    // Returns the port actually bound, which may be later than the one asked for, or a negative
    // value when none of the tried ports was free.
    const int port = FileServer::Start(options->port);
    if (port < 0) {
        std::fprintf(stderr, "launcher-tool serve: no free port from %d to %d\n", options->port,
                     options->port + FileServer::kPortsTried - 1);
        FileServer::Shutdown();
        CCurlHttpClient::Shutdown();
        return 1;
    }
    FileServer::StartProcessing();
    // A missing or bad dictionary is not fatal; the server keeps running without it.
    if (!options->dictionary.empty() && !FileServer::LoadHashDictionary(options->dictionary))
        std::fprintf(stderr,
                     "launcher-tool serve: dictionary '%s' not loaded; every file is fetched\n",
                     options->dictionary.c_str());
    FileServer::SetLocalRoot(root.string());
    FileServer::SetResourceBase(options->base);

    // A single JSON line gives a test harness the bound port and both handshake values before it
    // connects.
    std::printf("{\"port\":%d,\"clientHandshake\":%u,\"serverHandshake\":%u}\n", port,
                launcher::protocol::kClientHandshake, launcher::protocol::kServerHandshake);
    // When stdout is a pipe it is fully buffered, so without this flush the reader would wait
    // forever for the line.
    std::fflush(stdout);

    int received = 0;
    // Blocks until SIGINT or SIGTERM arrives; the signal number is not used.
    sigwait(&stopSignals, &received);
    // The file server is stopped before the HTTP client it fetches through.
    FileServer::Shutdown();
    CCurlHttpClient::Shutdown();
    return 0;
}
