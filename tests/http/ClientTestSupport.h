/*
 * Shared helpers for the HTTP client tests. Deliveries collects one Delivery per completion
 * callback under a mutex, so callbacks on the dispatching thread or on the client's worker can
 * record while the test reads counts and snapshots. MakeRequest and its variants build heap
 * requests whose tag identifies them in that record. LogCapture routes the diagnostic log into a
 * searchable list while it lives. HttpClientTest takes the process-wide client in SetUp, shuts it
 * down in TearDown and pumps answers through DispatchUntil.
 */
#pragma once
// What the HTTP client tests share: a recorder for completion callbacks, request
// builders, a temporary folder and a fixture that owns the process-wide client.
#include "http/CCurlHttpClient.h"
#include "orblib/Log.h"
#include "support/TempFolder.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace httptest {

// A copy of the response taken inside the callback, so tests can inspect it after the callback
// returns. thread records which thread ran the callback, so tests can tell the dispatcher from the
// worker.
struct Delivery {
    int tag = 0;
    bool succeeded = false;
    int statusCode = 0;
    std::string body;
    CURLcode result = CURLE_OK;
    std::thread::id thread;
};

class Deliveries {
public:
    // Static trampoline for the plain function-pointer callback; userData is the Deliveries passed
    // to SetCallback.
    static void Callback(void* userData, CCurlHttpResponse* response) {
        static_cast<Deliveries*>(userData)->Record(response);
    }

    // All fields are copied before the lock is taken, so the locked section covers only the
    // append.
    void Record(CCurlHttpResponse* response) {
        Delivery delivery;
        delivery.tag = response->GetRequest()->tag;
        delivery.succeeded = response->Succeeded();
        delivery.statusCode = response->GetStatusCode();
        delivery.body.assign(response->body.begin(), response->body.end());
        delivery.result = response->transferResult;
        delivery.thread = std::this_thread::get_id();
        std::lock_guard<std::mutex> guard(mutex_);
        list_.push_back(std::move(delivery));
    }

    size_t Count() {
        std::lock_guard<std::mutex> guard(mutex_);
        return list_.size();
    }

    // Returns a copy, so tests can index it while later callbacks keep appending.
    std::vector<Delivery> Snapshot() {
        std::lock_guard<std::mutex> guard(mutex_);
        return list_;
    }

    // Returns the earliest delivery with that tag, or nullopt when none has arrived yet.
    std::optional<Delivery> ByTag(int tag) {
        std::lock_guard<std::mutex> guard(mutex_);
        for (const Delivery& delivery : list_)
            if (delivery.tag == tag) return delivery;
        return std::nullopt;
    }

private:
    std::mutex mutex_;
    std::vector<Delivery> list_;
};

// Allocates with new and returns a raw pointer; the tests hand it to AddRequest and never delete
// it. Saving to a file is off, and the tag goes in through SetContext. A callback is set only when
// deliveries is non-null, so passing null gives a request with no callback.
inline CCurlHttpRequest* MakeRequest(int method, const std::string& url, int tag,
                                     Deliveries* deliveries) {
    auto* request = new CCurlHttpRequest();
    request->SetMethod(method);
    request->SetUrl(url);
    request->SetSaveToFile(false);
    request->SetContext(tag, "", 0, 0, 0);
    if (deliveries) request->SetCallback(deliveries, &Deliveries::Callback);
    return request;
}

inline CCurlHttpRequest* MakeGet(const std::string& url, int tag, Deliveries* deliveries) {
    return MakeRequest(kHttpGet, url, tag, deliveries);
}

// Turns saving on and passes the path as UTF-16.
inline CCurlHttpRequest* MakeSavingGet(const std::string& url, int tag, Deliveries* deliveries,
                                       const std::filesystem::path& savePath) {
    CCurlHttpRequest* request = MakeGet(url, tag, deliveries);
    request->SetSaveToFile(true);
    request->SetSavePath(savePath.u16string());
    return request;
}

using testsupport::ReadWholeFile;
using testsupport::TempFolder;
using testsupport::WaitUntil;
using testsupport::WriteWholeFile;

// Captures the diagnostic log while a test runs.
class LogCapture {
public:
    LogCapture() {
        // The sink is process-wide, and the destructor clears it to none, so two captures should
        // not overlap.
        orblib::SetLogSink([this](int level, const char16_t* text, int length) {
            std::lock_guard<std::mutex> guard(mutex_);
            // Copies exactly length characters, so the text does not need a terminator.
            lines_.emplace_back(text, static_cast<size_t>(length));
            return 0;
        });
    }
    ~LogCapture() { orblib::SetLogSink(nullptr); }

    bool Contains(const std::u16string& text) {
        std::lock_guard<std::mutex> guard(mutex_);
        for (const std::u16string& line : lines_)
            if (line.find(text) != std::u16string::npos) return true;
        return false;
    }

private:
    std::mutex mutex_;
    std::vector<std::u16string> lines_;
};

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        client_ = CCurlHttpClient::GetInstance();
        ASSERT_NE(client_, nullptr);
        // Every test starts from these two time-outs; individual tests shorten them before Start.
        client_->SetTimeoutsMs(5000, 10000);
    }

    // Shutting down here means the next test's GetInstance starts a fresh client.
    void TearDown() override { CCurlHttpClient::Shutdown(); }

    void StartClient() { ASSERT_TRUE(client_->Start()); }

    // Pumps the client on this thread until the condition holds or the limit passes.
    bool DispatchUntil(const std::function<bool()>& done,
                       std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        // Each poll first delivers pending answers on this thread, then checks the condition, so
        // callbacks not marked for the worker run inside this call. The limit is 10 s by default.
        return WaitUntil(
            [&] {
                client_->DispatchResponses();
                return done();
            },
            limit);
    }

    CCurlHttpClient* client_ = nullptr;
};

}  // namespace httptest
