#pragma once
// The process-wide facade of the resource server, called on the UI thread.
#include <string>
#include <string_view>

class CSessionServer;

namespace launcher {
class IResourceFetcher;
}

namespace FileServer {

inline constexpr int kPortsTried = 200;

// Listens on the first free loopback port of port .. port + 199 and returns it;
// -2 when none could be bound (-1, a socket library failure, cannot occur here).
[[nodiscard]] int Start(int port);
// Starts the service thread; false without a server.
bool StartProcessing();
// Adds the dictionary file's records (first record of a name wins); false when
// the file is missing or unreadable.
bool LoadHashDictionary(const std::string& path);
bool LoadHashDictionary(std::u16string_view path);
// The cache folder handed to new sessions; no effect without a server.
void SetLocalRoot(const std::string& path);
void SetLocalRoot(std::u16string_view path);
// The content base address handed to new sessions; no effect without a server.
void SetResourceBase(const std::string& address);
// The fetcher for files the cache cannot answer, for the server of now and of every
// later Start; null: such requests stay unanswered. The caller keeps it alive until
// Shutdown has returned.
void SetResourceFetcher(launcher::IResourceFetcher* fetcher);
// Stops the threads, closes every connection, destroys the server and forgets
// the suffix list and the dictionary.
void Shutdown();

// The one server, or null before Start / after Shutdown.
CSessionServer* Instance();

}  // namespace FileServer
