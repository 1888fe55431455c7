#pragma once
// An in-process content server on 127.0.0.1: serves the files put into it, answers
// 404 with a page for the rest, counts requests and can hold a path's answer back
// until the test releases it.
#include <httplib.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace launcher::test {

class ContentServer {
public:
    ContentServer();
    ~ContentServer();

    // Address with trailing '/'.
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    void Put(const std::string& path, std::string body, int status = 200);
    int RequestCount(const std::string& path);

    // Answers to path wait until Release (or the server stops).
    void Hold(const std::string& path);
    void Release();
    // True once a held request for path is waiting.
    bool WaitHeldRequest(std::chrono::milliseconds wait);

    static constexpr const char* kNotFoundPage = "not here!";

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, std::pair<int, std::string>> files_;
    std::map<std::string, int> counts_;
    std::string held_;
    bool holding_ = false;
    int waiting_ = 0;
};

}  // namespace launcher::test
