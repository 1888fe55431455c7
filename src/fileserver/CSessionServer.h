#pragma once
// The resource server: creates movie sessions, keeps a disconnected one for five
// minutes and delivers the fetcher's finished fetches on its service thread.
#include "fileserver/CCustomServerSocket.h"
#include "fileserver/IResourceFetcher.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

class CSessionClient;

// What a session's fetch must remember to answer the movie once the file has come.
struct RemoteFileRequest {
    std::int32_t sessionId = 0;
    std::string address;
    std::string cachePath;
    std::string echoText;
    std::uint32_t echo1 = 0;
    std::uint32_t echo2 = 0;
    std::uint32_t echo3 = 0;
};

class CSessionServer : public CCustomServerSocket {
public:
    static constexpr std::uint64_t kKeepDisconnectedMs = 300000;
    // Field sizes of the roots handed to new sessions.
    static constexpr std::size_t kMaxLocalRootUnits = 255;
    static constexpr std::size_t kMaxResourceBaseBytes = 127;

    CSessionServer();
    ~CSessionServer() override;

    void Run() override;
    CCustomServerClientSocket* CreateClientSocket(int acceptedHandle,
                                                  const sockaddr_in* peer) override;
    void ProcessClients() override;
    // Closes, without an answer, a connection whose other end belongs to another
    // user (or whose owner cannot be found): loopback is open to every local user.
    void OnClientAccepted(CCustomServerClientSocket* connection) override;

    // Completion of a session's fetch, on the service thread: answers the session when
    // it is still connected, else drops the result.
    void OnRemoteFileDone(const RemoteFileRequest& request,
                          const launcher::FetchedResource& result);

    // The fetcher of files the cache cannot answer; without one such requests stay
    // unanswered. Set from any thread; it must outlive the server's service thread.
    void SetResourceFetcher(launcher::IResourceFetcher* fetcher) { fetcher_.store(fetcher); }
    launcher::IResourceFetcher* ResourceFetcher() const { return fetcher_.load(); }

    // The cache folder (UTF-8, a trailing '/' is added) and the content base
    // address; values longer than the field sizes are refused (logged), keeping
    // the earlier value.
    void SetLocalRoot(std::string_view path);
    void SetResourceBase(std::string_view address);
    std::string LocalRoot() const;
    std::string ResourceBase() const;
    // Whether a movie may make path its local root: only the cache folder itself
    // or a folder inside it, and nothing while no cache folder is set.
    bool IsAllowedLocalRoot(std::string_view path) const;

    // Service-thread only: the listed session with this id that is still connected.
    CSessionClient* FindConnectedSession(std::int32_t id);
    // Service-thread only (or a test driving the passes itself).
    int ListedConnections();
    CSessionClient* ListedSession(int index);
    // Heap bytes all listed connections hold for their peers.
    std::size_t HeldBytes();
    // Sessions whose movie is still connected; any thread.
    int ConnectedSessions() const { return connectedSessions_.load(); }
    void OnSessionDisconnected() { connectedSessions_.fetch_sub(1); }

private:
    mutable std::mutex rootsMutex_;
    std::string localRoot_;
    std::string resourceBase_;
    std::atomic<int> connectedSessions_{0};
    std::atomic<launcher::IResourceFetcher*> fetcher_{nullptr};
};
