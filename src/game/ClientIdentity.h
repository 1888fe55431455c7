#pragma once
// What the game movie may learn about the machine it runs on: the first network
// adapter's hardware address and the public address an echo page reports.
#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include <QObject>
#include <QString>

namespace launcher::game {

using MacAddress = std::array<std::uint8_t, 6>;

// Six bytes as two-digit lowercase hexadecimal joined by "-".
std::string FormatMacAddress(const MacAddress& mac);

// The hardware address of the first non-loopback interface that has one, in the
// system's order; six zero bytes when there is none.
MacAddress FirstAdapterMac();

// The address in an echo page: the text after the first "[" up to the first "]" of
// the first line that holds both.
std::optional<std::string> AddressFromEchoPage(std::string_view page);

// What the address is when the lookup fails.
inline constexpr const char* kFallbackAddress = "127.0.0.1";
// How long the echo page may take.
inline constexpr int kEchoTimeoutMs = 5000;

// Fetches the echo page: 0 with the address, -1 when the page cannot be had (no
// address configured, connection or HTTP failure, time-out, cancelled), -2 when no
// line carries an address. cancel, when given, stops a transfer in flight.
int QueryPublicIp(const std::string& url, int timeoutMs, std::string& address,
                  const std::atomic<bool>* cancel = nullptr);

// Looks the public address up on a worker thread so the window keeps answering;
// Finished arrives on the owner's thread. Destroying the lookup cancels a transfer in
// flight and waits for the worker.
class PublicIpLookup : public QObject {
    Q_OBJECT
public:
    explicit PublicIpLookup(QObject* parent = nullptr);
    ~PublicIpLookup() override;

    // Starts a lookup unless one is running; false when one already is.
    bool Start(const std::string& url, int timeoutMs = kEchoTimeoutMs);
    bool Running() const { return running_; }

signals:
    // The address found, or the fallback address when the lookup failed.
    void Finished(int result, const QString& address);

private:
    void Join();

    std::thread worker_;
    std::atomic<bool> cancel_{false};
    bool running_ = false;
};

}  // namespace launcher::game
