#pragma once
// One finished transfer. The client creates it when the transfer starts and destroys it
// (and then its request) after delivery.
#include <curl/curl.h>

#include <vector>

class CCurlHttpRequest;

class CCurlHttpResponse {
public:
    explicit CCurlHttpResponse(CCurlHttpRequest* owner) : request(owner) {}
    CCurlHttpResponse(const CCurlHttpResponse&) = delete;
    CCurlHttpResponse& operator=(const CCurlHttpResponse&) = delete;
    virtual ~CCurlHttpResponse() = default;

    CCurlHttpRequest* GetRequest() const { return request; }
    bool Succeeded() const { return succeeded; }
    // Exactly the bytes received, not terminated; null when nothing arrived.
    const char* GetBody() const { return body.empty() ? nullptr : body.data(); }
    int GetBodyLength() const { return static_cast<int>(body.size()); }
    int GetStatusCode() const { return statusCode; }

    CCurlHttpRequest* request;
    // True only for a complete transfer answered with 200: a transfer cut off after
    // the status line (time-out, broken connection) is a failure whatever the status.
    bool succeeded = false;
    std::vector<char> body;
    // As libcurl reports it; 0 when no status line arrived.
    int statusCode = 0;
    // libcurl's own result for the transfer, kept for diagnostics.
    CURLcode transferResult = CURLE_OK;
};
