#pragma once
// One transfer as its caller describes it. Once handed to CCurlHttpClient::AddRequest
// the request belongs to the client, which destroys it after delivering its response.
#include <curl/curl.h>

#include <cstdint>
#include <string>
#include <vector>

class CCurlHttpResponse;

// Completion callback: runs with the request's userData and its (never null) response.
// Neither pointer may be kept after it returns.
using HttpCompleteCallback = void (*)(void* userData, CCurlHttpResponse* response);

// Progress of a POST transfer, as libcurl reports it (its transfer-info callback).
using HttpProgressCallback = curl_xferinfo_callback;

enum HttpMethod : int {
    kHttpGet = 0,
    kHttpPost = 1,
    kHttpMethodNotSet = 2,
};

// The longest savePath callers hand over (the 260-character path buffer of the cache
// layout, terminator excluded). SetSavePath keeps longer paths whole rather than cut
// them, since a cut path names another file; callers decide what to do with them.
inline constexpr size_t kMaxSavePathLength = 259;

class CCurlHttpRequest {
public:
    CCurlHttpRequest() = default;
    CCurlHttpRequest(const CCurlHttpRequest&) = delete;
    CCurlHttpRequest& operator=(const CCurlHttpRequest&) = delete;
    virtual ~CCurlHttpRequest() = default;

    void SetUrl(std::string text) { url = std::move(text); }
    void SetMethod(int value) { method = value; }
    void SetCallOnWorker(bool value) { callOnWorker = value; }
    void SetSaveToFile(bool value) { saveToFile = value; }
    void SetCallback(void* data, HttpCompleteCallback callback) {
        userData = data;
        onComplete = callback;
    }
    void SetContext(int tagValue, std::string text, uintptr_t context0, uintptr_t context1,
                    uintptr_t context2) {
        tag = tagValue;
        tagText = std::move(text);
        context[0] = context0;
        context[1] = context1;
        context[2] = context2;
    }
    void GetContext(int* tagValue, uintptr_t* context0, uintptr_t* context1,
                    uintptr_t* context2) const {
        if (tagValue) *tagValue = tag;
        if (context0) *context0 = context[0];
        if (context1) *context1 = context[1];
        if (context2) *context2 = context[2];
    }
    // Kept whole: a shortened path would name another file.
    void SetSavePath(std::u16string_view path) { savePath.assign(path); }
    void AddHeader(std::string line) { headers.push_back(std::move(line)); }

    // When set, the callback runs on the transfer worker as soon as the transfer ends
    // and the body is never written to a file.
    bool callOnWorker = false;
    // When set and the transfer succeeded, the disk writer stores the body in savePath
    // after the callback has run (ignored with callOnWorker).
    bool saveToFile = true;
    int method = kHttpMethodNotSet;
    std::string url;
    // Not copied into libcurl: it must stay unchanged while the transfer runs.
    std::vector<char> postData;
    void* userData = nullptr;
    HttpCompleteCallback onComplete = nullptr;
    HttpProgressCallback onProgress = nullptr;
    // Complete header lines ("Name: value").
    std::vector<std::string> headers;
    std::u16string savePath;
    int tag = 0;
    std::string tagText;
    uintptr_t context[3] = {0, 0, 0};
};
