/*
 * Runs the movie-session listener. Each accepted connection becomes a CSessionClient with a
 * process-unique id and copies of the current roots. It is closed at once unless its other end
 * belongs to the server's own user. After it drops it stays listed for kKeepDisconnectedMs before
 * being destroyed. A fetch completion finds its session again by id, not by list position. The
 * cache folder and base address share one mutex, so the UI thread can set them while the service
 * thread reads them.
 */
#include "fileserver/CSessionServer.h"

#include "fileserver/CSessionClient.h"
#include "fileserver/PeerSocketOwner.h"
#include "fileserver/ResourceName.h"
#include "orblib/Clock.h"
#include "orblib/Log.h"
#include "orblib/string/TextConversion.h"

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>

namespace {

// Ids stay unique for the life of the process, so a late fetch never reaches a
// newer session that happens to sit at the same place in the list.
std::atomic<std::int32_t> nextSessionId{1};
}  // namespace

CSessionServer::CSessionServer() { SetName(u"会话"); }

CSessionServer::~CSessionServer() {
    Stop();
    CloseAllClients();
}

// Sessions run first, then OnRun, then the fetcher's finished completions, so each completion
// reaches its session on this same service thread. A fetcher set from another thread is picked up
// on the next pass.
void CSessionServer::Run() {
    ProcessClients();
    OnRun();
    if (launcher::IResourceFetcher* fetcher = ResourceFetcher()) fetcher->DeliverFinished();
}

CCustomServerClientSocket* CSessionServer::CreateClientSocket(int acceptedHandle,
                                                              const sockaddr_in* peer) {
    // The roots are copied into the session, so later changes reach only sessions created
    // afterwards; an empty value leaves the session's own setting.
    auto* session = new CSessionClient(this, acceptedHandle, peer);
    if (session->IsConnected()) connectedSessions_.fetch_add(1);
    session->sessionId = nextSessionId.fetch_add(1);
    const std::string base = ResourceBase();
    const std::string root = LocalRoot();
    if (!base.empty()) session->SetResourceBase(base);
    if (!root.empty()) session->SetLocalRoot(root);
    return session;
}

void CSessionServer::OnClientAccepted(CCustomServerClientSocket* connection) {
    sockaddr_in local{};
    socklen_t length = sizeof local;
    std::optional<uid_t> owner;
    if (::getsockname(connection->Handle(), reinterpret_cast<sockaddr*>(&local), &length) == 0 &&
        local.sin_family == AF_INET)
        owner = launcher::FindPeerSocketOwner(connection->PeerAddress(), local);
    // Only a peer owned by the server's effective user is kept. An owner that could not be found
    // is logged as -1 and closed like a foreign one.
    if (owner && *owner == ::geteuid()) return;
    orblib::Log(orblib::kLogError, u"refused connection from %s:%d of user %d",
                connection->PeerAddressText(), connection->PeerPort(),
                owner ? static_cast<int>(*owner) : -1);
    connection->Close();
}

void CSessionServer::ProcessClients() {
    const std::uint64_t now = orblib::GetTickCount64ms();
    clients.Flush();
    // Walking from the end lets RemoveAt drop entry i without shifting the entries still to be
    // visited.
    for (std::int32_t i = clients.Count() - 1; i >= 0; --i) {
        auto* session = static_cast<CSessionClient*>(clients[i]);
        session->Run();
        // The second test keeps a session whose disconnect time lies ahead of now, where the
        // unsigned difference would wrap to a huge value. Example: a session dropped at 10000 ms
        // is destroyed from 310000 ms on.
        if (!session->IsConnected() && now - session->DisconnectTime() >= kKeepDisconnectedMs &&
            now >= session->DisconnectTime()) {
            clients.Lock();
            clients.RemoveAt(i);
            clients.Unlock();
            DestroyClientSocket(session);
        }
    }
}

int CSessionServer::ListedConnections() {
    clients.Flush();
    return clients.Count();
}

CSessionClient* CSessionServer::ListedSession(int index) {
    clients.Flush();
    if (index < 0 || index >= clients.Count()) return nullptr;
    return static_cast<CSessionClient*>(clients[index]);
}

std::size_t CSessionServer::HeldBytes() {
    clients.Flush();
    std::size_t total = 0;
    for (std::int32_t i = 0; i < clients.Count(); ++i) total += clients[i]->HeldBytes();
    return total;
}

// Because it matches by id and connected state, a session that has dropped but is still listed, or
// a newer one now at the same index, is never answered.
CSessionClient* CSessionServer::FindConnectedSession(std::int32_t id) {
    for (std::int32_t i = clients.Count() - 1; i >= 0; --i) {
        auto* session = static_cast<CSessionClient*>(clients[i]);
        if (session->IsConnected() && session->sessionId == id) return session;
    }
    return nullptr;
}

void CSessionServer::OnRemoteFileDone(const RemoteFileRequest& request,
                                      const launcher::FetchedResource& result) {
    CSessionClient* session = FindConnectedSession(request.sessionId);
    if (!session) return;
    session->SendRemoteFile(
        !result.succeeded, orblib::string::Utf8ToUtf16Replacing(request.cachePath), request.address,
        result.body, result.length, request.echoText, request.echo1, request.echo2, request.echo3);
    session->OnFetchDone();
}

void CSessionServer::SetLocalRoot(std::string_view path) {
    std::string root(path);
    // A cut path names another folder: one that does not fit (with the separator
    // added) is refused and the cache folder stays as it was.
    const auto wide = orblib::string::Utf8ToUtf16Strict(root);
    // The limit is counted in UTF-16 units and leaves one for the added '/'. A 254-unit path is
    // kept (255 with the slash), and a 255-unit one is refused. A path the strict conversion
    // rejects is refused too.
    if (!wide || wide->size() > kMaxLocalRootUnits - 1) {
        orblib::Log(orblib::kLogError, u"refused cache folder of %d bytes",
                    static_cast<int>(root.size()));
        return;
    }
    // An empty path passes the checks and clears the cache folder, which IsAllowedLocalRoot then
    // treats as allowing nothing.
    if (!root.empty() && root.back() != '/') root.push_back('/');
    std::lock_guard lock(rootsMutex_);
    localRoot_ = std::move(root);
}

void CSessionServer::SetResourceBase(std::string_view address) {
    // Likewise, a cut address names another place.
    if (address.size() > kMaxResourceBaseBytes) {
        orblib::Log(orblib::kLogError, u"refused resource base of %d bytes",
                    static_cast<int>(address.size()));
        return;
    }
    std::lock_guard lock(rootsMutex_);
    resourceBase_.assign(address);
}

std::string CSessionServer::LocalRoot() const {
    std::lock_guard lock(rootsMutex_);
    return localRoot_;
}

std::string CSessionServer::ResourceBase() const {
    std::lock_guard lock(rootsMutex_);
    return resourceBase_;
}

bool CSessionServer::IsAllowedLocalRoot(std::string_view path) const {
    const std::string root = LocalRoot();
    return !root.empty() && launcher::IsInsideFolder(path, root);
}
