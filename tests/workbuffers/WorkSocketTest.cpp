/*
 * Drives CCustomWorkSocket over a Unix socket pair with a fake clock. Run reads what has arrived
 * on one pass and hands it to ProcessRecvData on the next. Sends go through a queue of pooled
 * packets that resumes partial writes, and a closed peer ends the connection and frees its
 * buffers. FramedSocket parses frames of one length byte and counts every callback so tests can
 * check them. Each test starts the clock at 1000 ticks and puts the default tick source back
 * after.
 */
#include "fileserver/CCustomWorkSocket.h"
#include "orblib/Clock.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// Tests move the clock by storing here; the socket reads it through FakeTicks.
std::atomic<uint32_t> gTicks{0};

uint32_t FakeTicks() { return gTicks.load(); }

// Parses frames of one length byte and that many payload bytes.
class FramedSocket : public CCustomWorkSocket {
public:
    // Closing here, while the object is still a FramedSocket, lets Close reach its overrides; from
    // a base destructor, virtual calls stop at the base.
    ~FramedSocket() override { Close(); }

    void ProcessRecvData(RecvBuffer* buffer) override {
        ++processCalls;
        // Whole frames are taken while one fits. A partial frame stops the loop with readPosition
        // at its length byte, for example 6 bytes of a 16-byte frame.
        while (buffer->Unparsed() >= 1) {
            const std::size_t size = static_cast<unsigned char>(buffer->readPosition[0]);
            if (buffer->Unparsed() < 1 + size) break;
            frames.emplace_back(buffer->readPosition + 1, size);
            buffer->readPosition += 1 + size;
        }
        // Swapping lets the unparsed tail wait for the next bytes, which the next read appends
        // behind it.
        SwapRecvBuffers();
    }
    void OnInternalMessage(uint32_t w0, uint32_t w2, uint32_t w3, uint32_t w4, uint32_t w5,
                           uint32_t w6, uint32_t w7, uint32_t w8, uint32_t w9) override {
        // The handler gets every word but word 1.
        messages.push_back({w0, w2, w3, w4, w5, w6, w7, w8, w9});
    }
    void OnRun() override { ++runCalls; }
    void OnDisconnected() override { ++disconnectedCalls; }

    int processCalls = 0;
    int runCalls = 0;
    int disconnectedCalls = 0;
    std::vector<std::string> frames;
    std::vector<std::vector<uint32_t>> messages;
};

// A connected socket pair: one end attached, non-blocking, to the connection
// under test; the other end is the peer.
template <typename Socket>
struct Pair {
    Pair() {
        int fds[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        // Made non-blocking before attaching, so reads and sends on an empty or full socket return
        // instead of waiting.
        EXPECT_EQ(connection.SetBlocking(false), 0);
        EXPECT_EQ(connection.Attach(fds[0]), 0);
        peer = fds[1];
    }
    ~Pair() {
        if (peer >= 0) ::close(peer);
    }
    void PeerSend(const std::string& bytes) const {
        ASSERT_EQ(::send(peer, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    }
    // Everything the peer has been sent so far (a socket pair delivers at once).
    std::string PeerDrain() const {
        std::string out;
        char buffer[65536];
        for (;;) {
            // MSG_DONTWAIT returns -1 once nothing is waiting and 0 once the connection's end is
            // closed; either ends the drain.
            const ssize_t n = ::recv(peer, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n <= 0) return out;
            out.append(buffer, static_cast<size_t>(n));
        }
    }
    int PendingForConnection() const {
        int queued = 0;
        ::ioctl(connection.Handle(), FIONREAD, &queued);
        return queued;
    }

    Socket connection;
    int peer = -1;
};

class WorkSocketTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Activity times in the tests read as ticks since this start: 1500 gives 500, and 4000
        // gives 3000.
        gTicks = 1000;
        orblib::SetTickSource(&FakeTicks);
    }
    void TearDown() override { orblib::SetTickSource(nullptr); }
};

std::string Frame(const std::string& payload) {
    // The length byte holds payload sizes up to 255.
    return std::string(1, static_cast<char>(payload.size())) + payload;
}

}  // namespace

TEST_F(WorkSocketTest, ReceivingTenThousandBytesGrowsTheBufferInSteps) {
    Pair<FramedSocket> pair;
    pair.PeerSend(std::string(10000, 'r'));
    ASSERT_EQ(pair.PendingForConnection(), 10000);
    gTicks = 1500;
    // One read takes all 10000 bytes, and the buffer keeps a zero after them.
    pair.connection.ReadAvailable();
    const RecvBuffer* buffer = pair.connection.ReceiveBuffer();
    EXPECT_EQ(buffer->capacity, 24576u);
    EXPECT_EQ(buffer->length, 10000u);
    EXPECT_EQ(buffer->data[10000], 0);
    EXPECT_EQ(pair.connection.LastActivityTime(), 500u);
    EXPECT_TRUE(pair.connection.IsConnected());
}

TEST_F(WorkSocketTest, BytesAreParsedOnThePassAfterTheyArrive) {
    Pair<FramedSocket> pair;
    FramedSocket& socket = pair.connection;
    pair.PeerSend(Frame("one") + Frame("two"));
    socket.Run();
    EXPECT_TRUE(socket.frames.empty()) << "read this pass, parsed the next";
    socket.Run();
    EXPECT_EQ(socket.frames, (std::vector<std::string>{"one", "two"}));
}

TEST_F(WorkSocketTest, HalfAPacketWaitsAndIsMergedWithWhatFollows) {
    Pair<FramedSocket> pair;
    FramedSocket& socket = pair.connection;
    const std::string frame = Frame("complete packet");
    pair.PeerSend(frame.substr(0, 6));
    socket.Run();  // received
    socket.Run();  // half a packet: nothing parsed, it stays in the processing buffer
    EXPECT_TRUE(socket.frames.empty());
    // Six bytes of a 16-byte frame wait in the processing buffer.
    EXPECT_EQ(socket.ProcessingBuffer()->length, 6u);

    pair.PeerSend(frame.substr(6) + Frame("next"));
    socket.Run();  // the rest arrives and is appended behind the half on this pass
    EXPECT_TRUE(socket.frames.empty());
    // The frame's other 10 bytes and the 5-byte next frame go behind the half: 16 + 5 = 21 bytes,
    // followed by a zero.
    EXPECT_EQ(socket.ProcessingBuffer()->length, frame.size() + 5);
    EXPECT_EQ(socket.ProcessingBuffer()->data[frame.size() + 5], 0);
    EXPECT_EQ(socket.ReceiveBuffer()->length, 0u);
    socket.Run();
    EXPECT_EQ(socket.frames, (std::vector<std::string>{"complete packet", "next"}));
}

TEST_F(WorkSocketTest, PeerCloseSkipsParsingAndReleasesBothBuffers) {
    Pair<FramedSocket> pair;
    FramedSocket& socket = pair.connection;
    pair.PeerSend("\x09partial");
    socket.Run();
    socket.Run();
    ASSERT_GT(socket.ProcessingBuffer()->length, 0u);
    const int processCalls = socket.processCalls;

    ::close(pair.peer);
    pair.peer = -1;
    socket.Run();
    EXPECT_FALSE(socket.IsConnected());
    EXPECT_EQ(socket.disconnectedCalls, 1);
    EXPECT_EQ(socket.processCalls, processCalls) << "no parsing once disconnected";
    EXPECT_EQ(socket.ProcessingBuffer()->length, 0u);
    EXPECT_EQ(socket.ReceiveBuffer()->length, 0u);
    EXPECT_EQ(socket.ProcessingBuffer()->data, nullptr) << "storage released";
    EXPECT_EQ(socket.HeldBytes(), 0u);
    socket.Run();
    // Four Runs in all, each calling OnRun, even after the disconnect.
    EXPECT_EQ(socket.runCalls, 4) << "OnRun still runs every pass";
}

TEST_F(WorkSocketTest, PartialWritesResumeWhereTheyStoppedBeforeLaterPackets) {
    Pair<FramedSocket> pair;
    FramedSocket& socket = pair.connection;
    // A 4096-byte send buffer keeps the 1 MiB packet from going out in one write.
    ASSERT_EQ(socket.SetSendBufferSize(4096), 0);

    std::string first(1 << 20, '\0');
    for (size_t i = 0; i < first.size(); ++i) first[i] = static_cast<char>('a' + i % 26);
    CDataPacket* big = socket.AllocPacket();
    big->WriteBytes(first.data(), first.size());
    CDataPacket* small = socket.AllocPacket();
    small->WriteString("later", -1);
    socket.SendPacket(big);
    socket.SendPacket(small);

    const int sent = socket.SendPending();
    ASSERT_GT(sent, 0);
    ASSERT_LT(sent, static_cast<int>(first.size()));
    // The packet's position marks how much of it has gone out, and the queue is still on its first
    // packet.
    EXPECT_EQ(big->position - big->storageBegin, sent);
    EXPECT_EQ(socket.SendIndex(), 0);
    EXPECT_EQ(socket.SendPending(), 0) << "would block: the queue keeps its state";

    std::string received = pair.PeerDrain();
    int total = sent;
    // Each pass sends what fits and drains the peer so the next send has room. The pass limit
    // keeps a stalled queue from hanging the test.
    for (int pass = 0; pass < 100000 && socket.QueuedPacketCount() > 0; ++pass) {
        total += socket.SendPending();
        received += pair.PeerDrain();
    }
    ASSERT_EQ(socket.QueuedPacketCount(), 0);
    // The string packet adds 8 bytes: a 2-byte length, five letters and a zero.
    EXPECT_EQ(total, static_cast<int>(first.size() + 8));
    EXPECT_EQ(received, first + std::string("\x05\x00"
                                            "later\x00",
                                            8));
    // Both packets came from one block of 64, and all 64 are free again.
    EXPECT_EQ(socket.FreeCount(), 64) << "sent packets return to the free list";
    EXPECT_EQ(big->Size(), 0u);
}

TEST_F(WorkSocketTest, EmptyPacketIsRecycledWithoutSending) {
    Pair<FramedSocket> pair;
    FramedSocket& socket = pair.connection;
    // A packet with nothing written goes straight back to the free list; nothing is queued or
    // sent.
    socket.SendPacket(socket.AllocPacket());
    EXPECT_EQ(socket.FreeCount(), 64);
    EXPECT_EQ(socket.QueuedPacketCount(), 0);
    EXPECT_EQ(socket.SendPending(), 0);
    EXPECT_EQ(pair.PeerDrain(), "");
}

TEST_F(WorkSocketTest, RunSendsQueuedPacketsAndNotesTheTime) {
    Pair<FramedSocket> pair;
    FramedSocket& socket = pair.connection;
    CDataPacket* packet = socket.AllocPacket();
    packet->WriteU32(0x01020304);
    socket.SendPacket(packet);

    // With auto-send off, Run leaves the queue alone.
    socket.SetAutoSend(false);
    socket.Run();
    EXPECT_EQ(pair.PeerDrain(), "");

    socket.SetAutoSend(true);
    gTicks = 4000;
    socket.Run();
    EXPECT_EQ(pair.PeerDrain(), std::string("\x04\x03\x02\x01", 4));
    // Sending on Run also notes the activity time.
    EXPECT_EQ(socket.LastActivityTime(), 3000u);
}

TEST_F(WorkSocketTest, InternalMessagesAreHandledInOrderWithoutWordOne) {
    Pair<FramedSocket> pair;
    FramedSocket& socket = pair.connection;
    for (uint32_t m = 0; m < 2; ++m) {
        auto* message = new tagAppInternalMessage;
        for (uint32_t w = 0; w < 10; ++w) message->words[w] = m * 100 + w;
        // Each message's words are its number times 100 plus the word index.
        socket.PostInternalMessage(message);
    }
    auto* leftOver = new tagAppInternalMessage;  // freed by the destructor
    socket.Run();
    // Posted after Run, so it is not handled.
    socket.PostInternalMessage(leftOver);
    ASSERT_EQ(socket.messages.size(), 2u);
    EXPECT_EQ(socket.messages[0], (std::vector<uint32_t>{0, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(socket.messages[1],
              (std::vector<uint32_t>{100, 102, 103, 104, 105, 106, 107, 108, 109}));
    EXPECT_EQ(socket.runCalls, 1);
}

TEST_F(WorkSocketTest, BaseConnectionDiscardsWhatItReceives) {
    Pair<CCustomWorkSocket> pair;
    CCustomWorkSocket& socket = pair.connection;
    for (int i = 0; i < 5; ++i) {
        pair.PeerSend(std::string(3000, 'z'));
        socket.Run();
        // The base class parses nothing and keeps no more than one send's 3000 bytes, so received
        // data does not pile up over passes.
        EXPECT_LE(socket.ReceiveBuffer()->length + socket.ProcessingBuffer()->length, 3000u);
    }
}

TEST_F(WorkSocketTest, PacketsHandedInFromAnotherThreadAllArriveInOrder) {
    Pair<FramedSocket> pair;
    FramedSocket& socket = pair.connection;
    constexpr uint32_t kPackets = 2000;
    std::atomic<bool> done{false};
    // Packets are allocated and queued from a second thread while this one sends.
    std::thread producer([&] {
        for (uint32_t i = 0; i < kPackets; ++i) {
            CDataPacket* packet = socket.AllocPacket();
            packet->WriteU32(i);
            socket.SendPacket(packet);
        }
        done = true;
    });

    std::string received;
    for (int pass = 0; pass < 10'000'000; ++pass) {
        // Read before sending: once done is seen, every packet was queued before this pass's
        // SendPending, so an empty queue afterwards means all were sent.
        const bool finished = done.load();
        socket.SendPending();
        received += pair.PeerDrain();
        if (finished && socket.QueuedPacketCount() == 0) break;
    }
    producer.join();
    ASSERT_EQ(received.size(), kPackets * 4);
    // Each 4-byte value read back in order must equal its index.
    for (uint32_t i = 0; i < kPackets; ++i) {
        uint32_t value = 0;
        std::memcpy(&value, received.data() + 4 * i, 4);
        ASSERT_EQ(value, i);
    }
}

TEST_F(WorkSocketTest, FailedSendClosesTheConnectionAndReleasesWhatWasQueued) {
    Pair<FramedSocket> pair;
    FramedSocket& socket = pair.connection;
    CDataPacket* packet = socket.AllocPacket();
    packet->WriteBytes("0123456789", 10);
    socket.SendPacket(packet);
    ASSERT_EQ(socket.QueuedBytes(), 10u);
    ::close(pair.peer);
    pair.peer = -1;

    // The send fails on the closed peer, which ends the connection and calls OnDisconnected once.
    EXPECT_EQ(socket.SendPending(), 0);
    EXPECT_FALSE(socket.IsConnected());
    EXPECT_EQ(socket.disconnectedCalls, 1);
    // Nobody is left to read it: the answer and its storage are given up.
    EXPECT_EQ(socket.QueuedPacketCount(), 0);
    EXPECT_EQ(socket.QueuedBytes(), 0u);
    EXPECT_EQ(packet->storageBegin, nullptr);
    EXPECT_EQ(socket.HeldBytes(), 0u);
    socket.Run();  // no longer reads or sends
    EXPECT_EQ(socket.QueuedPacketCount(), 0);
}

TEST_F(WorkSocketTest, TrimLeavesQueuedPacketsAlone) {
    Pair<FramedSocket> pair;
    FramedSocket& socket = pair.connection;
    std::vector<CDataPacket*> spare;
    for (int i = 0; i < 65; ++i) {
        spare.push_back(socket.AllocPacket());
        spare.back()->SetCapacity(65535);
    }
    CDataPacket* queued = socket.AllocPacket();
    queued->WriteU32(1);
    socket.SendPacket(queued);
    for (CDataPacket* packet : spare) socket.SendPacket(packet);
    // 65 spare packets of 65536 bytes each put the free storage over 4 MiB, so Trim frees it all.
    // The queued packet keeps its storage and still sends its 4 bytes.
    socket.Trim();
    EXPECT_EQ(socket.FreeStorageBytes(), 0u);
    ASSERT_TRUE(queued->HasStorage());
    EXPECT_EQ(socket.SendPending(), 4);
    EXPECT_EQ(pair.PeerDrain(), std::string("\x01\0\0\0", 4));
}

TEST_F(WorkSocketTest, FramesSplitAnywhereAreParsedWhole) {
    std::mt19937 random(12345);  // fixed seed: the same splits every run
    std::vector<std::string> sent;
    std::string stream;
    for (int i = 0; i < 400; ++i) {
        // Payloads of 0 to 255 bytes fit the length byte.
        std::string payload(random() % 256, '\0');
        for (char& c : payload) c = static_cast<char>('A' + random() % 26);
        sent.push_back(payload);
        stream += Frame(payload);
    }
    Pair<FramedSocket> pair;
    FramedSocket& socket = pair.connection;
    size_t offset = 0;
    // Runs go on after sending ends until every frame is parsed, since parsing trails reading by
    // one pass.
    for (int pass = 0; pass < 100000 && socket.frames.size() < sent.size(); ++pass) {
        if (offset < stream.size()) {
            // Each pass sends 1 to 700 bytes, so frames and length bytes are split at any point.
            const size_t piece = std::min<size_t>(1 + random() % 700, stream.size() - offset);
            pair.PeerSend(stream.substr(offset, piece));
            offset += piece;
        }
        socket.Run();
    }
    EXPECT_EQ(socket.frames, sent);
}
