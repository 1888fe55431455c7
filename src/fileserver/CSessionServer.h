#pragma once
// The resource server: creates movie sessions, keeps a disconnected one for five
// minutes and delivers the HTTP client's finished fetches on its service thread.
#include "fileserver/CCustomServerSocket.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

class CCurlHttpResponse;
class CSessionClient;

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

    // Completion callback of the fetches (userData is the server).
    static void OnRemoteFileDone(void* userData, CCurlHttpResponse* response);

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
};
