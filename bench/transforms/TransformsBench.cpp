// The game frame is decrypted once per game start and may be many megabytes; the
// goal is to stay within 1.5x of the raw AES-ECB pass it is built on. The scramble
// runs on every cache read and write, on at most 256 bytes.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <random>
#include <string>
#include <vector>

#include "cacheformat/ResourceTransforms.h"

namespace {

constexpr int kFrameBytes = 16 * 1024 * 1024;
const char kKey[] = "PlumTreeOrchard7";

std::vector<unsigned char> RandomBuffer(std::size_t size) {
    std::mt19937 generator(42);
    std::vector<unsigned char> bytes(size);
    for (auto& byte : bytes) byte = static_cast<unsigned char>(generator());
    return bytes;
}

void BM_DecryptGameFrame(benchmark::State& state) {
    const auto input = RandomBuffer(kFrameBytes);
    std::vector<unsigned char> output(kFrameBytes + 200);
    for (auto _ : state) {
        benchmark::DoNotOptimize(DecryptGameFrame(input.data(), kFrameBytes, kKey, output.data()));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kFrameBytes);
}
BENCHMARK(BM_DecryptGameFrame)->Unit(benchmark::kMillisecond);

// The floor: one EVP AES-128-ECB decryption over the same buffer, no mask.
void BM_RawAesEcbDecrypt(benchmark::State& state) {
    const auto input = RandomBuffer(kFrameBytes);
    std::vector<unsigned char> output(kFrameBytes + 16);
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    for (auto _ : state) {
        EVP_DecryptInit_ex(context, EVP_aes_128_ecb(), nullptr,
                           reinterpret_cast<const unsigned char*>(kKey), nullptr);
        EVP_CIPHER_CTX_set_padding(context, 0);
        int written = 0;
        EVP_DecryptUpdate(context, output.data(), &written, input.data(), kFrameBytes);
        int finalWritten = 0;
        EVP_DecryptFinal_ex(context, output.data() + written, &finalWritten);
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    EVP_CIPHER_CTX_free(context);
    state.SetBytesProcessed(state.iterations() * kFrameBytes);
}
BENCHMARK(BM_RawAesEcbDecrypt)->Unit(benchmark::kMillisecond);

void BM_ScrambleWords256(benchmark::State& state) {
    auto buffer = RandomBuffer(256);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ScrambleWords(buffer.data(), 256));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 256);
}
BENCHMARK(BM_ScrambleWords256);

}  // namespace
