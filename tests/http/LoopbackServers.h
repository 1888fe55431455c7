#pragma once
// Peers for the HTTP client tests: a cpp-httplib server and a raw socket server (for
// answers no well-behaved server gives), both on 127.0.0.1 with a port of the system's
// choosing.
#include <httplib.h>

#include "support/WaitUntil.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httptest {

class LoopbackHttpServer {
public:
    LoopbackHttpServer() {
        // Each of the client's ten parallel connections holds a server thread while it is
        // kept alive, so the default pool (8 threads) would stall the last transfers.
        server_.new_task_queue = [] { return new httplib::ThreadPool(32); };
    }
    ~LoopbackHttpServer() { Stop(); }

    httplib::Server& Routes() { return server_; }

    bool Start() {
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ <= 0) return false;
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        return testsupport::WaitUntil([this] { return server_.is_running(); },
                                      std::chrono::seconds(5));
    }

    void Stop() {
        if (thread_.joinable()) {
            server_.stop();
            thread_.join();
        }
    }

    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

// Accepts connections one after the other, reads each request head and hands the
// connection to the handler, then closes it.
class RawLoopbackServer {
public:
    using Handler = std::function<void(int fd, const std::string& head, RawLoopbackServer& self)>;

    explicit RawLoopbackServer(Handler handler) : handler_(std::move(handler)) {}
    ~RawLoopbackServer() { Stop(); }

    bool Start() {
        listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (listenFd_ < 0) return false;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            ::listen(listenFd_, 16) != 0 ||
            ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return false;
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
        return true;
    }

    void Stop() {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            stopping_ = true;
        }
        stopped_.notify_all();
        if (thread_.joinable()) thread_.join();
        if (listenFd_ >= 0) ::close(listenFd_);
        listenFd_ = -1;
    }

    // For handlers that keep a connection open without answering: returns when the
    // server stops or the time is up.
    void WaitForStop(std::chrono::milliseconds limit) {
        std::unique_lock<std::mutex> lock(mutex_);
        stopped_.wait_for(lock, limit, [this] { return stopping_; });
    }

    std::vector<std::string> Heads() {
        std::lock_guard<std::mutex> guard(mutex_);
        return heads_;
    }

    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

    static void SendAll(int fd, const std::string& data) {
        size_t sent = 0;
        while (sent < data.size()) {
            const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<size_t>(n);
        }
    }

private:
    bool Stopping() {
        std::lock_guard<std::mutex> guard(mutex_);
        return stopping_;
    }

    void Serve() {
        while (!Stopping()) {
            pollfd waiting{listenFd_, POLLIN, 0};
            if (::poll(&waiting, 1, 20) <= 0) continue;
            const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            const std::string head = ReadHead(fd);
            {
                std::lock_guard<std::mutex> guard(mutex_);
                heads_.push_back(head);
            }
            handler_(fd, head, *this);
            ::close(fd);
        }
    }

    static std::string ReadHead(int fd) {
        std::string head;
        char buffer[1024];
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
            pollfd readable{fd, POLLIN, 0};
            if (::poll(&readable, 1, 5000) <= 0) break;
            const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
            if (n <= 0) break;
            head.append(buffer, static_cast<size_t>(n));
        }
        return head;
    }

    Handler handler_;
    int listenFd_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable stopped_;
    bool stopping_ = false;
    std::vector<std::string> heads_;
};

}  // namespace httptest
