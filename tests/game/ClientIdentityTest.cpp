// The client identity: adapter address formatting, the echo page against loopback
// servers (and none), and the lookup off the window's thread.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <httplib.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QNetworkInterface>

#include "game/ClientIdentity.h"

namespace {

using namespace launcher::game;

// Serves HTTP on a loopback port chosen by bind_to_any_port. Tests add their handlers to server
// after construction, and the listening thread accepts the queued connections.
class EchoServer {
public:
    EchoServer() {
        // Binding here sets port before any test builds a URL with Url.
        port = server.bind_to_any_port("127.0.0.1");
        // Connections wait in the listen queue until the server thread accepts them.
        thread = std::thread([this] { server.listen_after_bind(); });
    }
    // stop makes listen_after_bind return, so the join does not block.
    ~EchoServer() {
        server.stop();
        thread.join();
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }
    httplib::Server server;
    int port = 0;
    std::thread thread;
};

// A loopback port nothing listens on: bound, then released.
int ClosedPort() {
    // Binding to port 0 lets the system choose a free loopback port, which getsockname reads back
    // before the socket is closed; if bind or getsockname fails, 0 is returned.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

TEST(ClientIdentity, MacAddressText) {
    // Each byte becomes two lower-case hex digits joined by dashes, so 0x1a gives "1a"; an empty
    // input gives six zero bytes.
    EXPECT_EQ(FormatMacAddress({0x00, 0x1a, 0x2b, 0x4d, 0x5e, 0x6f}), "00-1a-2b-4d-5e-6f");
    EXPECT_EQ(FormatMacAddress({}), "00-00-00-00-00-00");
}

TEST(ClientIdentity, FirstAdapterIsTheFirstNonLoopbackWithAHardwareAddress) {
    // The expected value is worked out with Qt. Loopback adapters and addresses without five
    // colons are skipped, the first remaining address is taken in lower case with dashes, and all
    // zeros are used if none is left.
    std::string expected = "00-00-00-00-00-00";
    for (const QNetworkInterface& adapter : QNetworkInterface::allInterfaces()) {
        if (adapter.flags() & QNetworkInterface::IsLoopBack) continue;
        const QString hardware = adapter.hardwareAddress();
        if (hardware.count(':') != 5) continue;
        expected = hardware.toLower().replace(':', '-').toStdString();
        break;
    }
    EXPECT_EQ(FormatMacAddress(FirstAdapterMac()), expected);
}

TEST(ClientIdentity, EchoPageLines) {
    struct Case {
        const char* page;
        std::optional<std::string> address;
    };
    // The first line that has "[" and a later "]" gives the text between them. Brackets split
    // across lines do not count, "[]" gives an empty string rather than nullopt, and a page
    // without brackets gives nullopt.
    const Case cases[] = {
        {"<html>\n<body>Your address is [203.0.113.7]</body>\n", "203.0.113.7"},
        {"first [only\nsecond ] only\nthird [1.2.3.4] and [5.6.7.8]\n", "1.2.3.4"},
        {"[]\n[9.9.9.9]", ""},
        {"no address here\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(AddressFromEchoPage(c.page), c.address) << c.page;
}

TEST(ClientIdentity, QueryPublicIpAgainstLoopbackServers) {
    EchoServer echo;
    echo.server.Get("/ip", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("Current IP\n<b>[198.51.100.23]</b>\n", "text/html");
    });
    echo.server.Get("/none", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("nothing to see\n", "text/plain");
    });
    echo.server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content("[10.0.0.1]", "text/plain");
    });

    // 0 means the address was found, -2 means the page had no bracketed address, and -1 covers an
    // error status, a refused connection, an empty URL and a file URL. The address is left
    // unchanged on every failure.
    std::string address = "unchanged";
    EXPECT_EQ(QueryPublicIp(echo.Url("/ip"), 5000, address), 0);
    EXPECT_EQ(address, "198.51.100.23");

    address = "unchanged";
    EXPECT_EQ(QueryPublicIp(echo.Url("/none"), 5000, address), -2);
    // The 404 page holds a bracketed address, yet the result is -1, so the status counts before
    // the body.
    EXPECT_EQ(QueryPublicIp(echo.Url("/missing"), 5000, address), -1);
    EXPECT_EQ(
        QueryPublicIp("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/", 5000, address), -1);
    EXPECT_EQ(QueryPublicIp("", 5000, address), -1);
    EXPECT_EQ(QueryPublicIp("file:///etc/hostname", 5000, address), -1);
    EXPECT_EQ(address, "unchanged");
}

// Spins the event loop in 20 ms slices with 5 ms sleeps, so the lookup's queued signals reach this
// thread; returns false once timeoutMs has passed.
bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST(ClientIdentity, LookupAnswersOnTheOwnersThreadAndTimesOut) {
    std::atomic<bool> release{false};
    EchoServer echo;
    echo.server.Get("/ip", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("[192.0.2.1]\n", "text/plain");
    });
    // A page that never answers in time.
    echo.server.Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
        // Sleeps up to 500 x 10 ms = 5 s unless release is set, far longer than the 300 ms timeout
        // passed to Start below.
        for (int i = 0; i < 500 && !release; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        res.set_content("[192.0.2.2]\n", "text/plain");
    });

    PublicIpLookup lookup;
    std::vector<std::pair<int, QString>> answers;
    std::thread::id answeredOn;
    QObject::connect(&lookup, &PublicIpLookup::Finished, [&](int result, const QString& address) {
        answers.emplace_back(result, address);
        // Recording the thread shows that Finished arrives on the thread that owns lookup.
        answeredOn = std::this_thread::get_id();
    });

    ASSERT_TRUE(lookup.Start(echo.Url("/ip")));
    // While a lookup is pending, a second Start returns false.
    EXPECT_FALSE(lookup.Start(echo.Url("/ip")));  // one at a time
    ASSERT_TRUE(WaitFor([&] { return answers.size() == 1; }, 10000));
    EXPECT_EQ(answers[0], std::make_pair(0, QString("192.0.2.1")));
    EXPECT_EQ(answeredOn, std::this_thread::get_id());

    ASSERT_TRUE(lookup.Start(echo.Url("/slow"), 300));
    ASSERT_TRUE(WaitFor([&] { return answers.size() == 2; }, 10000));
    // A timed-out lookup reports -1 with kFallbackAddress.
    EXPECT_EQ(answers[1], std::make_pair(-1, QString(kFallbackAddress)));

    ASSERT_TRUE(lookup.Start(""));
    ASSERT_TRUE(WaitFor([&] { return answers.size() == 3; }, 10000));
    EXPECT_EQ(answers[2], std::make_pair(-1, QString("127.0.0.1")));
    // Ends the slow handler's wait, so the EchoServer destructor's stop and join are not held up
    // by the remaining sleep.
    release = true;
}

}  // namespace
