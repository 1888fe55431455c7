// The movie protocol over real loopback connections to the running server.
#include "ServerFixture.h"

#include "fileserver/SessionProtocol.h"

namespace launcher::test {
namespace {

namespace proto = launcher::protocol;

using SessionProtocol = ServerFixture;

// A policy probe is answered with the cross-domain policy as a reply of its own. Here it is
// checked byte for byte, including the two leading bytes and the trailing NUL.
TEST_F(SessionProtocol, PolicyProbeGetsThePolicyByteForByte) {
    MovieClient player;
    ASSERT_TRUE(player.Connect(port_));
    // The probe is the 22-character tag plus its NUL, 23 bytes in all, which is the datasize the
    // server logs below.
    ASSERT_TRUE(player.Send(std::string("<policy-file-request/>") + '\0'));
    // 111 is the length of the whole expected reply: 2 prefix bytes, 108 characters of XML and 1
    // NUL.
    const auto answer = player.Read(111);
    ASSERT_TRUE(answer);
    const std::string expected =
        std::string("\x6C\x00", 2) +
        "<?xml version=\"1.0\"?><cross-domain-policy><allow-access-from domain=\"*\" "
        "to-ports=\"*\"/></cross-domain-policy>" +
        std::string(1, '\0');
    EXPECT_EQ(*answer, expected);
    EXPECT_TRUE(log_.WaitFor("Send policy datasize= 23"));
}

// 4 handshake bytes plus 19 filler bytes add up to the same 23 bytes as a probe, so the reply is
// expected to be the policy answer. Only its first 7 bytes are compared.
TEST_F(SessionProtocol, TwentyThreeBytesAreAProbeEvenWithTheHandshake) {
    MovieClient player;
    ASSERT_TRUE(player.Connect(port_));
    ASSERT_TRUE(player.Send(EncodeU32(proto::kClientHandshake) + std::string(19, 'x')));
    const auto answer = player.Read(111);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->substr(0, 7), std::string("\x6C\x00\x3C\x3F\x78\x6D\x6C", 7));
}

// The handshake and a framed request arrive in one write. The server must answer the handshake
// first and then read the rest of the same buffer as a packet. Its answer repeats the command, the
// three echo numbers and the echo text.
TEST_F(SessionProtocol, HandshakeAndRequestInOneWrite) {
    CacheFile("a.txt", "hello");
    MovieClient movie;
    ASSERT_TRUE(movie.Connect(port_));
    ASSERT_TRUE(
        movie.Send(EncodeU32(proto::kClientHandshake) + Frame(GetFileBody(1, 2, 3, "t", "a.txt"))));
    EXPECT_EQ(movie.Read(4), EncodeU32(proto::kServerHandshake));
    const auto answer = movie.ReadAnswer();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->command, 2);
    EXPECT_EQ(answer->echo1, 1u);
    EXPECT_EQ(answer->echo2, 2u);
    EXPECT_EQ(answer->echo3, 3u);
    EXPECT_EQ(answer->echoText, "t");
    EXPECT_FALSE(answer->failed);
    EXPECT_EQ(answer->content, "hello");
}

// Four bytes that are not the client handshake make the server close the connection without
// sending anything.
TEST_F(SessionProtocol, WrongHandshakeClosesWithoutAnswer) {
    MovieClient movie;
    ASSERT_TRUE(movie.Connect(port_));
    ASSERT_TRUE(movie.Send("RSCX"));
    std::string received;
    // received collects whatever arrives before the close, so it must stay empty.
    EXPECT_TRUE(movie.WaitClosed(MovieClient::kWait, &received));
    EXPECT_EQ(received, "");
    EXPECT_TRUE(log_.WaitFor("check 失败，关闭"));
}

// Five junk bytes come before a valid frame. The server scans forward to the packet header, serves
// the request and logs how many bytes it skipped.
TEST_F(SessionProtocol, GarbageBeforeAPacketIsSkipped) {
    CacheFile("g.txt", "after garbage");
    MovieClient movie;
    ASSERT_TRUE(ConnectMovie(movie));
    ASSERT_TRUE(movie.Send("\x01\x02\x03\x04\x05" + Frame(GetFileBody(7, 0, 0, "", "g.txt"))));
    const auto answer = movie.ReadAnswer();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->echo1, 7u);
    EXPECT_EQ(answer->content, "after garbage");
    EXPECT_EQ(log_.Count("Swf Client recv invalid server data, proto header refound after 5 bytes"),
              1);
}

// Forty junk bytes hold no packet header at all. The server drops them, and the connection stays
// usable for later requests.
TEST_F(SessionProtocol, GarbageWithoutMagicIsDroppedAndLaterPacketsStillWork) {
    CacheFile("h.txt", "still served");
    MovieClient movie;
    ASSERT_TRUE(ConnectMovie(movie));
    ASSERT_TRUE(movie.Send(std::string(40, '\x11')));
    // Waiting for this log line makes sure the junk has been handled before the real request is
    // sent.
    ASSERT_TRUE(log_.WaitFor("proto header can not be found"));
    ASSERT_TRUE(movie.RequestFile(8, 0, 0, "", "h.txt"));
    const auto answer = movie.ReadAnswer();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->content, "still served");
}

// One packet, cut after its eleventh byte, arrives in two writes. The server must keep the first
// part and finish parsing when the rest comes.
TEST_F(SessionProtocol, PacketSplitOverTwoWrites) {
    CacheFile("s.txt", "split");
    MovieClient movie;
    ASSERT_TRUE(ConnectMovie(movie));
    const std::string packet = Frame(GetFileBody(9, 9, 9, "e", "s.txt"));
    ASSERT_TRUE(movie.Send(packet.substr(0, 11)));
    ASSERT_TRUE(movie.Send(packet.substr(11)));
    const auto answer = movie.ReadAnswer();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->content, "split");
}

// Three frames arrive in one write: an empty body, a body with command 3 and one number, and a
// valid file request. Only the last one gets an answer.
TEST_F(SessionProtocol, EmptyBodyAndUnknownCommandAreSkipped) {
    CacheFile("k.txt", "known");
    MovieClient movie;
    ASSERT_TRUE(ConnectMovie(movie));
    ASSERT_TRUE(movie.Send(Frame("") + Frame(std::string("\x03", 1) + EncodeU32(5)) +
                           Frame(GetFileBody(42, 0, 0, "", "k.txt"))));
    const auto answer = movie.ReadAnswer();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->echo1, 42u);  // the first answer belongs to the only valid request
    EXPECT_EQ(answer->content, "known");
    // The empty frame is logged as too short, with size 0, exactly once.
    EXPECT_EQ(log_.Count("Swf Client recv invalid server packet, packet size to few(0)"), 1);
}

// An echo text of 200 characters comes back cut to 127, yet the file name that follows it in the
// body still reads correctly.
TEST_F(SessionProtocol, LongEchoTextIsCutAndTheNameStillReads) {
    CacheFile("long-echo.txt", "body");
    MovieClient movie;
    ASSERT_TRUE(ConnectMovie(movie));
    ASSERT_TRUE(movie.RequestFile(1, 1, 1, std::string(200, 'e'), "long-echo.txt"));
    const auto answer = movie.ReadAnswer();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->echoText, std::string(127, 'e'));
    EXPECT_EQ(answer->content, "body");
}

// The body holds only command 2 and two numbers, and every field past its end reads as 0 or empty.
TEST_F(SessionProtocol, BodyEndingAfterEcho2ReadsZeroAndEmpty) {
    MovieClient movie;
    ASSERT_TRUE(ConnectMovie(movie));
    ASSERT_TRUE(movie.Send(Frame(std::string("\x02", 1) + EncodeU32(11) + EncodeU32(22))));
    const auto answer = movie.ReadAnswer();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->echo1, 11u);
    EXPECT_EQ(answer->echo2, 22u);
    EXPECT_EQ(answer->echo3, 0u);
    EXPECT_EQ(answer->echoText, "");
    // An empty name addresses no file: refused without touching disk or network.
    EXPECT_TRUE(answer->failed);
    EXPECT_EQ(answer->size, 0u);
    // A failed answer carries size 0 and the content server's base address.
    EXPECT_EQ(answer->address, content_.Base());
}

// Fifty frames in one write must each be answered, in order, as each echo1 shows.
TEST_F(SessionProtocol, ManyPacketsInOneWriteAreAllAnswered) {
    CacheFile("m.txt", "many");
    MovieClient movie;
    ASSERT_TRUE(ConnectMovie(movie));
    std::string burst;
    for (std::uint32_t i = 0; i < 50; ++i) burst += Frame(GetFileBody(i, 0, 0, "", "m.txt"));
    ASSERT_TRUE(movie.Send(burst));
    for (std::uint32_t i = 0; i < 50; ++i) {
        const auto answer = movie.ReadAnswer();
        ASSERT_TRUE(answer) << i;
        EXPECT_EQ(answer->echo1, i);
    }
}

}  // namespace
}  // namespace launcher::test
