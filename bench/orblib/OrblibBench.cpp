/*
 * Google Benchmark timings for orblib pieces: a locked queue filled and emptied, log formatting
 * with and without a sink, and a file-to-file copy. The two log benchmarks share the process-wide
 * sink, which the first one clears when it ends.
 */
#include "orblib/Log.h"
#include "orblib/container/CQueueList.h"
#include "orblib/stream/CFileStream.h"
#include "orblib/string/FormatUtf16.h"
#include "orblib/sync/CCSLock.h"

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdio>
#include <string>
#include <vector>

using orblib::container::CQueueList;

// Producers append under a short lock; the consumer flushes and walks its array.
static void BM_QueueAppendFlush(benchmark::State& state) {
    orblib::sync::lock::CCSLock lock;
    CQueueList<int*> queue;
    queue.SetLock(&lock);
    std::vector<int> values(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        for (int& value : values) queue.Append(&value);
        queue.Flush();
        benchmark::DoNotOptimize(queue.Items());
        // Setting the count back to zero empties the queue, so every iteration appends range(0)
        // pointers, 16 or 1024, starting from the same state.
        queue.SetCount(0);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_QueueAppendFlush)->Arg(16)->Arg(1024);

static void BM_LogLineToSink(benchmark::State& state) {
    // The sink reads the first character and the length, so the formatted line is actually
    // consumed; it stays installed only for this loop.
    orblib::SetLogSink([](int, const char16_t* text, int length) { return text[0] + length; });
    for (auto _ : state)
        benchmark::DoNotOptimize(
            orblib::Log(2, u"绑定%s服务器套接字到%s:%d失败", u"FileSrv", u"localhost", 9898));
    // Clearing the sink leaves BM_LogWithoutSink, registered next, running with no sink set.
    orblib::SetLogSink({});
}
BENCHMARK(BM_LogLineToSink);

static void BM_LogWithoutSink(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(orblib::Log(2, u"bind port %d", 9898));
}
BENCHMARK(BM_LogWithoutSink);

static void BM_CopyFromFile(benchmark::State& state) {
    // The process id keeps concurrent runs from sharing a temp file; each char is widened one by
    // one, which holds for this ASCII path.
    const std::string base = "/tmp/orblib-bench-" + std::to_string(::getpid());
    const std::u16string source(base.begin(), base.end());
    const std::u16string target = source + u".copy";
    {
        orblib::stream::CFileStream file(source.c_str(), orblib::stream::kFileCreate);
        const std::string block(1 << 20, 'b');
        for (int i = 0; i < 8; ++i) file.Write(block.data(), static_cast<int64_t>(block.size()));
    }
    orblib::stream::CFileStream in(source.c_str(), orblib::stream::kFileRead);
    for (auto _ : state) {
        orblib::stream::CFileStream out(target.c_str(),
                                        orblib::stream::kFileCreate | orblib::stream::kFileWrite);
        benchmark::DoNotOptimize(out.CopyFrom(in, 0));
    }
    // 8 << 20 matches the eight 1 MiB blocks written above.
    state.SetBytesProcessed(state.iterations() * (8 << 20));
    std::remove(base.c_str());
    std::remove((base + ".copy").c_str());
}
BENCHMARK(BM_CopyFromFile)->Unit(benchmark::kMillisecond);
