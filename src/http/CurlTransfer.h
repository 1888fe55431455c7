#pragma once
// Setting up one of the client's reused easy handles for one request, and deciding from
// libcurl's results whether the transfer counts as a success.
#include <curl/curl.h>

class CCurlHttpRequest;
class CCurlHttpResponse;

namespace launcher {

// Sent after the caller's lines on every GET (the spelling is what the content servers
// have always received).
inline constexpr const char* kKeepAliveHeaderLine = "Connect: keep-alive";

enum class TransferSetUp {
    kReady,
    kUnknownMethod,
    kOptionFailed,
};

// The request's own time-outs, in milliseconds.
struct TransferTimeouts {
    long connectMs;
    long totalMs;
};

// Sets every option the transfer depends on, so that nothing of an earlier transfer on
// the same handle carries over. *headerList receives the header list the handle now
// points to (possibly null); the caller frees it with curl_slist_free_all once the
// transfer has ended, also when the set-up failed.
TransferSetUp SetUpTransfer(CURL* handle, CCurlHttpRequest& request, CCurlHttpResponse& response,
                            TransferTimeouts timeouts, curl_slist** headerList);

// The body appender: appends every byte to the response body and never refuses data.
size_t AppendToBody(char* data, size_t size, size_t count, void* body);

// A transfer succeeded only when libcurl completed it (result CURLE_OK) and the final
// answer's status code could be read and is 200.
bool IsSucceededTransfer(CURLcode result, bool statusRead, long statusCode);

}  // namespace launcher
