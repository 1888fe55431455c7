/*
 * Reads what the game movie may learn about the machine: the first real adapter's hardware address
 * and the public address printed on an echo page. QueryPublicIp fetches that page with libcurl and
 * hands the body to AddressFromEchoPage. PublicIpLookup runs the same query on one worker thread
 * at a time and posts its result back to the owner's thread. Cancellation flows one way, through
 * the shared cancel_ flag, which the transfer's progress callback polls.
 */
#include "game/ClientIdentity.h"

#include <cstdio>

#include <curl/curl.h>

#include <QByteArray>
#include <QNetworkInterface>

namespace launcher::game {

std::string FormatMacAddress(const MacAddress& mac) {
    // Six two-digit fields and five dashes make 17 characters, plus the terminator.
    char text[18];
    std::snprintf(text, sizeof text, "%02x-%02x-%02x-%02x-%02x-%02x", mac[0], mac[1], mac[2],
                  mac[3], mac[4], mac[5]);
    return text;
}

MacAddress FirstAdapterMac() {
    MacAddress mac{};
    for (const QNetworkInterface& adapter : QNetworkInterface::allInterfaces()) {
        if (adapter.flags() & QNetworkInterface::IsLoopBack) continue;
        // A reported "AA:BB:CC:DD:EE:FF" loses its colons and becomes six bytes. An interface
        // without a hardware address gives an empty array and fails the size check below.
        const QByteArray bytes =
            QByteArray::fromHex(adapter.hardwareAddress().remove(QLatin1Char(':')).toLatin1());
        if (bytes.size() != static_cast<qsizetype>(mac.size())) continue;
        for (std::size_t i = 0; i < mac.size(); ++i)
            mac[i] = static_cast<std::uint8_t>(bytes[static_cast<qsizetype>(i)]);
        return mac;
    }
    return mac;
}

std::optional<std::string> AddressFromEchoPage(std::string_view page) {
    while (!page.empty()) {
        const std::size_t end = page.find('\n');
        const std::string_view line = page.substr(0, end);
        const std::size_t open = line.find('[');
        const std::size_t close = line.find(']');
        if (open != std::string_view::npos && close != std::string_view::npos) {
            // The first "]" of the line, even when it stands before the "[".
            const std::size_t from = open + 1;
            return std::string(close > open ? line.substr(from, close - from) : std::string_view());
        }
        if (end == std::string_view::npos) break;
        page.remove_prefix(end + 1);
    }
    return std::nullopt;
}

namespace {

size_t CollectBody(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    // Returning less than size * count would make libcurl abort the transfer as a write error.
    return size * count;
}

int AbortWhenCancelled(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* cancel = static_cast<const std::atomic<bool>*>(user);
    // A null flag never aborts. Any nonzero return makes curl_easy_perform fail, which
    // QueryPublicIp reports as -1.
    return cancel && cancel->load() ? 1 : 0;
}

}  // namespace

int QueryPublicIp(const std::string& url, int timeoutMs, std::string& address,
                  const std::atomic<bool>* cancel) {
    if (url.empty()) return -1;
    CURL* curl = curl_easy_init();
    if (!curl) return -1;
    std::string body;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, CollectBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutMs));
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    // HTTP statuses of 400 and above count as failures instead of returning an error page's body.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    // Keeps libcurl from using signals for its time-out, as a transfer on a worker thread needs.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // The transfer-info callback below is only called while progress reporting is switched on, so
    // cancellation depends on this line.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, AbortWhenCancelled);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, cancel);
    const CURLcode result = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    if (result != CURLE_OK) return -1;
    const auto found = AddressFromEchoPage(body);
    if (!found) return -2;
    address = *found;
    return 0;
}

PublicIpLookup::PublicIpLookup(QObject* parent) : QObject(parent) {}

PublicIpLookup::~PublicIpLookup() {
    // Set before the join so that a transfer in flight aborts at its next progress callback
    // instead of running until the time-out.
    cancel_ = true;
    Join();
}

void PublicIpLookup::Join() {
    if (worker_.joinable()) worker_.join();
}

bool PublicIpLookup::Start(const std::string& url, int timeoutMs) {
    if (running_) return false;
    // running_ is cleared only by the posted functor, so a finished worker may still be joinable.
    // Assigning a new thread over a joinable one would terminate the program.
    Join();
    running_ = true;
    cancel_ = false;
    worker_ = std::thread([this, url, timeoutMs] {
        std::string address;
        const int result = QueryPublicIp(url, timeoutMs, address, &cancel_);
        // Any failure, -1 or -2 alike, is reported with the fallback address, so Finished always
        // carries a usable text and only result tells the cases apart.
        const QString text = QString::fromStdString(result == 0 ? address : kFallbackAddress);
        // Posted to the owner's thread; a lookup destroyed meanwhile drops it.
        QMetaObject::invokeMethod(
            this,
            [this, result, text] {
                // Cleared on the owner's thread, so Start called from that thread returns false
                // until Finished has been emitted.
                running_ = false;
                emit Finished(result, text);
            },
            Qt::QueuedConnection);
    });
    return true;
}

}  // namespace launcher::game
