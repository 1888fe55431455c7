/*
 * Configures a reused libcurl easy handle for one GET or POST request and collects the answer into
 * the response's body vector. SetUpTransfer rejects unknown methods, applies the current
 * millisecond timeouts and branches to the GET or POST setup. The GET and POST setups both use
 * SetTargetAndBody for the URL and the write callback. Header lines are built into a list owned by
 * the caller, which must free it after the transfer, even when setup fails partway.
 * IsSucceededTransfer then judges the outcome from libcurl's result and the status.
 */
#include "http/CurlTransfer.h"

#include "http/CCurlHttpRequest.h"
#include "http/CCurlHttpResponse.h"

#include <vector>

namespace launcher {
namespace {

// An empty POST still needs a body pointer: without one libcurl would read the body
// from its default read function, which reads standard input.
const char kEmptyPostBody[] = "";

// Appends the caller's lines to *list; on failure *list keeps what was appended so far
// (the caller frees it).
bool AppendHeaderLines(const CCurlHttpRequest& request, curl_slist** list) {
    for (const std::string& line : request.headers) {
        curl_slist* grown = curl_slist_append(*list, line.c_str());
        // On failure the caller still owns and must free the partial list.
        if (!grown) return false;
        *list = grown;
    }
    return true;
}

// Returns kOptionFailed from whichever setup function uses it, leaving any list built so far in
// *headerList.
#define LAUNCHER_SETOPT(handle, option, value)                   \
    do {                                                         \
        if (curl_easy_setopt(handle, option, value) != CURLE_OK) \
            return TransferSetUp::kOptionFailed;                 \
    } while (0)

// The address and where the body goes; redirects are followed for GET only.
TransferSetUp SetTargetAndBody(CURL* handle, const CCurlHttpRequest& request,
                               CCurlHttpResponse& response, bool followRedirects) {
    LAUNCHER_SETOPT(handle, CURLOPT_URL, request.url.c_str());
    LAUNCHER_SETOPT(handle, CURLOPT_FOLLOWLOCATION, followRedirects ? 1L : 0L);
    LAUNCHER_SETOPT(handle, CURLOPT_WRITEFUNCTION, &AppendToBody);
    // The response must outlive the transfer, since libcurl writes into this vector through
    // AppendToBody.
    LAUNCHER_SETOPT(handle, CURLOPT_WRITEDATA, &response.body);
    return TransferSetUp::kReady;
}

TransferSetUp SetUpGet(CURL* handle, CCurlHttpRequest& request, CCurlHttpResponse& response,
                       curl_slist** headerList) {
    LAUNCHER_SETOPT(handle, CURLOPT_HTTPGET, 1L);
    LAUNCHER_SETOPT(handle, CURLOPT_NOPROGRESS, 1L);
    // Caller lines are set first so that a failure further on still leaves the handle pointing at
    // a valid list.
    if (!request.headers.empty()) {
        if (!AppendHeaderLines(request, headerList)) return TransferSetUp::kOptionFailed;
        LAUNCHER_SETOPT(handle, CURLOPT_HTTPHEADER, *headerList);
    }
    if (SetTargetAndBody(handle, request, response, true) != TransferSetUp::kReady)
        return TransferSetUp::kOptionFailed;
    // The keep-alive line is always appended last, so a GET without caller headers sends a list
    // holding only it.
    curl_slist* grown = curl_slist_append(*headerList, kKeepAliveHeaderLine);
    if (!grown) return TransferSetUp::kOptionFailed;
    *headerList = grown;
    // Set again because appending to an empty list creates a new head that the handle does not
    // know yet.
    LAUNCHER_SETOPT(handle, CURLOPT_HTTPHEADER, *headerList);
    return TransferSetUp::kReady;
}

TransferSetUp SetUpPost(CURL* handle, CCurlHttpRequest& request, CCurlHttpResponse& response,
                        curl_slist** headerList) {
    // With no caller headers the list stays null, and setting null drops any list left on the
    // reused handle.
    if (!AppendHeaderLines(request, headerList)) return TransferSetUp::kOptionFailed;
    // Also clears the list an earlier GET on this handle left behind (already freed).
    LAUNCHER_SETOPT(handle, CURLOPT_HTTPHEADER, *headerList);
    if (SetTargetAndBody(handle, request, response, false) != TransferSetUp::kReady)
        return TransferSetUp::kOptionFailed;
    LAUNCHER_SETOPT(handle, CURLOPT_POST, 1L);
    const char* body = request.postData.empty() ? kEmptyPostBody : request.postData.data();
    LAUNCHER_SETOPT(handle, CURLOPT_POSTFIELDS, body);
    // An explicit size lets the body contain zero bytes; without it libcurl would measure the body
    // with strlen.
    LAUNCHER_SETOPT(handle, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.postData.size()));
    // The progress callback is enabled only when the request supplies one; otherwise progress
    // reporting is switched off on the reused handle.
    if (request.onProgress) {
        LAUNCHER_SETOPT(handle, CURLOPT_XFERINFOFUNCTION, request.onProgress);
        LAUNCHER_SETOPT(handle, CURLOPT_NOPROGRESS, 0L);
    } else {
        LAUNCHER_SETOPT(handle, CURLOPT_NOPROGRESS, 1L);
    }
    return TransferSetUp::kReady;
}

}  // namespace

TransferSetUp SetUpTransfer(CURL* handle, CCurlHttpRequest& request, CCurlHttpResponse& response,
                            TransferTimeouts timeouts, curl_slist** headerList) {
    *headerList = nullptr;
    // Requests with kHttpMethodNotSet or any other value are refused before the handle is changed.
    if (request.method != kHttpGet && request.method != kHttpPost)
        return TransferSetUp::kUnknownMethod;
    // Set for every transfer, so timeouts changed through SetTimeoutsMs reach handles that were
    // prepared earlier.
    LAUNCHER_SETOPT(handle, CURLOPT_CONNECTTIMEOUT_MS, timeouts.connectMs);
    LAUNCHER_SETOPT(handle, CURLOPT_TIMEOUT_MS, timeouts.totalMs);
    if (request.method == kHttpGet) return SetUpGet(handle, request, response, headerList);
    return SetUpPost(handle, request, response, headerList);
}

#undef LAUNCHER_SETOPT

// Returning the full byte count tells libcurl that everything was taken; any other count would
// abort the transfer.
size_t AppendToBody(char* data, size_t size, size_t count, void* body) {
    const size_t bytes = size * count;
    auto* target = static_cast<std::vector<char>*>(body);
    target->insert(target->end(), data, data + bytes);
    return bytes;
}

// For example, CURLE_OK with 404 fails, and a time-out after a 200 status line also fails.
bool IsSucceededTransfer(CURLcode result, bool statusRead, long statusCode) {
    return result == CURLE_OK && statusRead && statusCode == 200;
}

}  // namespace launcher
