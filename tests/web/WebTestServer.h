#pragma once
// Serves test pages from memory on a loopback port, on its own thread.
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include <httplib.h>

class WebTestServer {
public:
    WebTestServer() {
        server_.Get(R"(/.*)", [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard lock(mutex_);
            ++hits_[request.path];
            auto page = pages_.find(request.path);
            if (page == pages_.end()) {
                response.status = 404;
                response.set_content("<html><body>missing</body></html>", "text/html");
                return;
            }
            if (cacheable_.count(request.path))
                response.set_header("Cache-Control", "max-age=3600");
            const bool script = request.path.size() > 3 &&
                                request.path.compare(request.path.size() - 3, 3, ".js") == 0;
            response.set_content(page->second,
                                 script ? "text/javascript" : "text/html; charset=utf-8");
        });
        // One request per connection: the engine keeps idle connections open, which
        // would hold the server's worker threads.
        server_.set_keep_alive_max_count(1);
        port_ = server_.bind_to_any_port("127.0.0.1");
        // The socket already listens after the bind, so clients may connect at once.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~WebTestServer() {
        server_.stop();
        thread_.join();
    }

    void SetPage(const std::string& path, const std::string& html) {
        std::lock_guard lock(mutex_);
        pages_[path] = html;
    }
    // Served with a lifetime, so the engine keeps it in its HTTP cache.
    void SetCacheablePage(const std::string& path, const std::string& content) {
        std::lock_guard lock(mutex_);
        pages_[path] = content;
        cacheable_.insert(path);
    }
    int Hits(const std::string& path) {
        std::lock_guard lock(mutex_);
        return hits_[path];
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    httplib::Server server_;
    std::mutex mutex_;
    std::map<std::string, std::string> pages_;
    std::map<std::string, int> hits_;
    std::set<std::string> cacheable_;
    int port_ = 0;
    std::thread thread_;
};
