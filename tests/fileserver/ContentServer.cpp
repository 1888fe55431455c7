#include "ContentServer.h"

#include "support/WaitUntil.h"

#include <chrono>

namespace launcher::test {

ContentServer::ContentServer() {
    // Each of the HTTP client's ten keep-alive connections holds a worker thread,
    // so the pool must be larger than the default of eight.
    server_.new_task_queue = [] { return new httplib::ThreadPool(16); };
    server_.Get(R"(/(.*))", [this](const httplib::Request& request, httplib::Response& response) {
        const std::string path = request.matches[1];
        std::unique_lock lock(mutex_);
        ++counts_[path];
        if (holding_ && path == held_) {
            ++waiting_;
            changed_.notify_all();
            changed_.wait(lock, [this] { return !holding_; });
            --waiting_;
        }
        const auto it = files_.find(path);
        if (it == files_.end()) {
            response.status = 404;
            response.set_content(kNotFoundPage, "text/plain");
            return;
        }
        response.status = it->second.first;
        response.set_content(it->second.second, "application/octet-stream");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() before the listening loop has begun is lost and join would wait forever.
    testsupport::WaitUntil([this] { return server_.is_running(); });
}

ContentServer::~ContentServer() {
    Release();
    server_.stop();
    thread_.join();
}

void ContentServer::Put(const std::string& path, std::string body, int status) {
    std::lock_guard lock(mutex_);
    files_[path] = {status, std::move(body)};
}

int ContentServer::RequestCount(const std::string& path) {
    std::lock_guard lock(mutex_);
    return counts_[path];
}

void ContentServer::Hold(const std::string& path) {
    std::lock_guard lock(mutex_);
    held_ = path;
    holding_ = true;
}

void ContentServer::Release() {
    std::lock_guard lock(mutex_);
    holding_ = false;
    changed_.notify_all();
}

bool ContentServer::WaitHeldRequest(std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, wait, [this] { return waiting_ > 0; });
}

}  // namespace launcher::test
