#include "fileserver/CCustomServerSocket.h"

#include "orblib/Clock.h"
#include "orblib/Log.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <system_error>
#include <vector>

namespace {

void CopyText(char16_t* target, const char16_t* text) {
    std::size_t i = 0;
    if (text)
        for (; i < 255 && text[i]; ++i) target[i] = text[i];
    target[i] = 0;
}

}  // namespace

CCustomServerSocket::CCustomServerSocket() {
    clients.SetLock(&clientsLock);
    wakeHandle_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

CCustomServerSocket::~CCustomServerSocket() {
    Stop();
    // A service thread that never ran leaves its connections listed.
    CloseAllClients();
    if (wakeHandle_ >= 0) ::close(wakeHandle_);
}

void CCustomServerSocket::SetName(const char16_t* text) { CopyText(name, text); }

void CCustomServerSocket::SetHost(const char16_t* text) { CopyText(host, text); }

bool CCustomServerSocket::Start() {
    std::int32_t expected = 1;
    if (!stopped.compare_exchange_strong(expected, 0)) return true;
    if (const int error = Create()) {
        orblib::LogError(error, u"创建%s服务套接字失败", name);
        return false;
    }
    if (const int error = Bind(host, port)) {
        orblib::LogError(error, u"绑定%s服务器套接字到%s:%d失败", name, host, port);
        return false;
    }
    if (const int error = Listen(kListenBacklog)) {
        orblib::LogError(error, u"无法在%s:%d端口监听%s服务", host, port, name);
        return false;
    }
    if (!CanStart()) return false;
    serviceStop = 0;
    try {
        acceptThread = std::thread([this] { AcceptLoop(); });
    } catch (const std::system_error& e) {
        orblib::LogError(e.code().value(), u"创建%s服务器连接接受线程失败", name);
        return false;
    }
    return true;
}

void CCustomServerSocket::Stop() {
    std::int32_t expected = 0;
    if (!stopped.compare_exchange_strong(expected, 1)) {
        // Not listening, yet a service thread may have been started (and may have
        // ended at once): it is joined all the same, since a thread object left
        // joinable ends the process when it is destroyed.
        if (serviceThread.joinable()) {
            serviceStop = 1;
            WakeServiceThread();
            serviceThread.join();
        }
        return;
    }
    // Ends the accept wait at once instead of at the end of its time-out.
    if (handle != kInvalidHandle) ::shutdown(handle, SHUT_RDWR);
    if (acceptThread.joinable()) acceptThread.join();
    if (handle != kInvalidHandle) Close();
    serviceStop = 1;
    WakeServiceThread();
    if (serviceThread.joinable()) serviceThread.join();
    OnStopped();
}

bool CCustomServerSocket::StartProcessing() {
    if (serviceThread.joinable()) return true;
    try {
        serviceThread = std::thread([this] { ServiceLoop(); });
    } catch (const std::system_error& e) {
        orblib::LogError(e.code().value(), u"创建%s服务器数据处理线程失败", name);
        return false;
    }
    return true;
}

void CCustomServerSocket::Run() {
    ProcessClients();
    OnRun();
}

void CCustomServerSocket::DestroyClientSocket(CCustomServerClientSocket* connection) {
    delete connection;
}

void CCustomServerSocket::ProcessClients() {
    clients.Flush();
    for (std::int32_t i = clients.Count() - 1; i >= 0; --i) {
        CCustomServerClientSocket* connection = clients[i];
        connection->Run();
        if (!connection->IsConnected()) {
            clients.Lock();
            clients.RemoveAt(i);
            clients.Unlock();
            DestroyClientSocket(connection);
        }
    }
}

void CCustomServerSocket::CloseAllClients() {
    clients.Lock();
    clients.Flush();
    for (std::int32_t i = clients.Count() - 1; i >= 0; --i) {
        CCustomServerClientSocket* connection = clients[i];
        connection->Close();
        DestroyClientSocket(connection);
    }
    clients.SetCount(0);
    clients.Unlock();
}

void CCustomServerSocket::AcceptLoop() {
    while (stopped.load() == 0) {
        int accepted = kInvalidHandle;
        sockaddr_in peer{};
        const int result = AcceptWait(accepted, kAcceptWaitMs, &peer);
        if (result == kTimedOut) continue;
        if (result != 0) {
            // Stop wakes the wait by shutting the listening socket down: not an error.
            if (stopped.load() != 0) break;
            orblib::LogError(result, u"CCustomServerSocket::ServerSocketAcceptThreadRoutine错误");
            std::this_thread::sleep_for(std::chrono::milliseconds(1000));
            break;
        }
        if (stopped.load() != 0) {
            ::close(accepted);
            break;
        }
        CCustomServerClientSocket* connection = CreateClientSocket(accepted, &peer);
        if (!connection) {
            orblib::LogError(0, u"无法将%s套接字接受的连接设置为非阻塞模式", name);
            ::close(accepted);
            continue;
        }
        if (const int error = connection->SetBlocking(false)) {
            orblib::LogError(error, u"无法将%s套接字接受的连接设置为非阻塞模式", name);
            DestroyClientSocket(connection);
            continue;
        }
        if (const int error = connection->SetRecvBufferSize(kConnectionBufferBytes))
            orblib::LogError(error, u"无法将%s套接字接受的连接调整接受缓冲区大小", name);
        // The send buffer keeps the system's automatic sizing. Fixed at 32 KiB it
        // holds a single loopback segment, so every segment waits for the movie's
        // delayed acknowledgement and a 1 MiB answer takes over half a second.
        // Answers are small writes in quick succession; without this, Nagle's
        // algorithm holds each one back until the movie acknowledges the last.
        const int noDelay = 1;
        // Without it the connection still works, only with delayed answers.
        if (::setsockopt(connection->Handle(), IPPROTO_TCP, TCP_NODELAY, &noDelay,
                         sizeof noDelay) != 0)
            orblib::LogError(errno, u"TCP_NODELAY not set on a %s connection", name);
        OnClientAccepted(connection);
        if (connection->IsConnected()) {
            clients.Append(connection);
            WakeServiceThread();
        } else {
            DestroyClientSocket(connection);
        }
        orblib::Log(orblib::kLogInfo, u"接入新连接");
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    serviceStop = 1;
    WakeServiceThread();
}

void CCustomServerSocket::ServiceLoop() {
    OnThreadStart();
    while (serviceStop.load() == 0) {
        const std::uint64_t t0 = orblib::GetTickCount64ms();
        Run();
        std::int32_t passes = 1;
        std::int64_t pause = 0;
        for (;;) {
            const auto elapsed = static_cast<std::int64_t>(orblib::GetTickCount64ms() - t0);
            if (elapsed >= serviceBudget) {
                pause = 1;
                break;
            }
            if (passes >= passesPerCycle) {
                pause = std::min(serviceBudget - elapsed, kMaxPauseMs);
                break;
            }
            Run();
            ++passes;
        }
        WaitForActivity(pause);
    }
    OnThreadStop();
    CloseAllClients();
}

void CCustomServerSocket::WakeServiceThread() {
    if (wakeHandle_ < 0) return;
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wakeHandle_, &one, sizeof one);
}

void CCustomServerSocket::WaitForActivity(std::int64_t pauseMs) {
    std::vector<pollfd> watched;
    watched.reserve(static_cast<std::size_t>(clients.Count()) + 1);
    if (wakeHandle_ >= 0) watched.push_back({wakeHandle_, POLLIN, 0});
    // Only this thread walks the consumer list; new connections wake us through
    // the event handle and are picked up by the next pass's Flush.
    for (std::int32_t i = 0; i < clients.Count(); ++i) {
        const CCustomServerClientSocket* connection = clients[i];
        if (!connection->IsConnected()) continue;
        // A connection whose input waits for its output to drain is woken by the
        // socket taking more, not by its peer sending more.
        const bool paused = connection->InputPaused();
        if (connection->HasUnparsedInput() && !paused) return;
        short events = paused ? 0 : POLLIN;
        if (connection->HasPendingOutput()) events |= POLLOUT;
        watched.push_back({connection->Handle(), events, 0});
    }
    int ready;
    do {
        ready = ::poll(watched.data(), watched.size(),
                       static_cast<int>(std::max<std::int64_t>(pauseMs, 0)));
    } while (ready < 0 && errno == EINTR);
    if (ready > 0 && wakeHandle_ >= 0 && (watched[0].revents & POLLIN)) {
        std::uint64_t count;
        [[maybe_unused]] const ssize_t n = ::read(wakeHandle_, &count, sizeof count);
    }
}
