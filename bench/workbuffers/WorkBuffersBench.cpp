/*
 * Benchmarks a CCustomWorkSocket on one end of a Unix socket pair: building, queueing and writing
 * packets, and receiving in a service pass. Pair gives the socket the non-blocking end and keeps
 * the raw peer descriptor for the benchmarks to read or write directly.
 */
#include "fileserver/CCustomWorkSocket.h"

#include <benchmark/benchmark.h>

#include <sys/socket.h>
#include <unistd.h>
#include <string>

namespace {

struct Pair {
    Pair() {
        int fds[2];
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds);
        connection.SetBlocking(false);
        connection.Attach(fds[0]);
        peer = fds[1];
    }
    ~Pair() { ::close(peer); }
    // Reads until the peer has nothing left, so the socket buffer empties and the next iteration's
    // non-blocking write has room.
    void Drain() const {
        char buffer[65536];
        while (::recv(peer, buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
        }
    }

    CCustomWorkSocket connection;
    int peer = -1;
};

}  // namespace

// One answer-sized packet built, queued, written and recycled per iteration.
static void BM_PacketCycle(benchmark::State& state) {
    Pair pair;
    const std::string payload(static_cast<size_t>(state.range(0)), 'p');
    for (auto _ : state) {
        CDataPacket* packet = pair.connection.AllocPacket();
        packet->WriteU32(static_cast<uint32_t>(payload.size()));
        packet->WriteString("resource/name.png", -1);
        packet->WriteBytes(payload.data(), payload.size());
        pair.connection.SendPacket(packet);
        benchmark::DoNotOptimize(pair.connection.SendPending());
        pair.Drain();
    }
    // The record block count is read once, after all iterations, and reported as a counter.
    state.counters["record_blocks"] = pair.connection.RecordBlockCount();
    // Only the payload is counted, not the length word or the name written before it.
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PacketCycle)->Arg(64)->Arg(4096)->Arg(60000);

// The service pass receiving and discarding what the peer sent.
static void BM_ReceivePass(benchmark::State& state) {
    Pair pair;
    const std::string chunk(static_cast<size_t>(state.range(0)), 'r');
    for (auto _ : state) {
        ::send(pair.peer, chunk.data(), chunk.size(), 0);
        pair.connection.Run();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReceivePass)->Arg(512)->Arg(16384);
