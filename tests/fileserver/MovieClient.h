#pragma once
// A stand-in for the game movie: a blocking loopback client that speaks the
// resource protocol and reads answers with bounded waits.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace launcher::test {

struct FileAnswer {
    std::uint8_t command = 0;
    std::uint32_t echo1 = 0;
    std::uint32_t echo2 = 0;
    std::uint32_t echo3 = 0;
    std::string echoText;
    bool failed = false;
    std::uint32_t size = 0;
    std::string content;  // failed == false
    std::string address;  // failed == true
};

std::string EncodeU32(std::uint32_t value);
std::string EncodeString(std::string_view text);
std::string Frame(std::string_view body);
std::string GetFileBody(std::uint32_t e1, std::uint32_t e2, std::uint32_t e3,
                        std::string_view echoText, std::string_view name);
std::string SetAddressesBody(std::string_view localRoot, std::string_view resourceBase);
// Parses one answer body (command byte first).
std::optional<FileAnswer> ParseFileAnswer(std::string_view body);

class MovieClient {
public:
    static constexpr std::chrono::milliseconds kWait{5000};

    MovieClient() = default;
    ~MovieClient();
    MovieClient(const MovieClient&) = delete;
    MovieClient& operator=(const MovieClient&) = delete;

    bool Connect(int port);
    bool Send(std::string_view bytes);
    // Sends the client handshake and checks the server's answer.
    bool Handshake();
    bool RequestFile(std::uint32_t e1, std::uint32_t e2, std::uint32_t e3,
                     std::string_view echoText, std::string_view name);

    // Exactly n bytes, or nothing when they do not arrive in time or the peer closes.
    std::optional<std::string> Read(std::size_t n, std::chrono::milliseconds wait = kWait);
    // One framed packet's body.
    std::optional<std::string> ReadPacket(std::chrono::milliseconds wait = kWait);
    std::optional<FileAnswer> ReadAnswer(std::chrono::milliseconds wait = kWait);
    // True when the server closes the connection within wait (any bytes before
    // the close are discarded into *received when given).
    bool WaitClosed(std::chrono::milliseconds wait = kWait, std::string* received = nullptr);
    // True when bytes (or the close) are waiting to be read; does not wait.
    bool Readable() const;
    void Close();
    int Handle() const { return fd_; }

private:
    int fd_ = -1;
};

}  // namespace launcher::test
