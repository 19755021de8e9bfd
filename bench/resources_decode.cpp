// Deciphering throughput of the resource decoder, the cost every enciphered asset pays on each read.
#include <benchmark/benchmark.h>

#include <string>

#include "core/ResourcesDecode.h"

namespace {

void decodeEncipheredFile(benchmark::State& state) {
    ResourcesDecode* decode = ResourcesDecode::sharedDecode();
    decode->setXXTeaKey("qoruRes9k", 9, resourceSign, 10);
    std::string plain(static_cast<size_t>(state.range(0)), '\0');
    // 31 is odd, so the pattern runs through all 256 byte values before it repeats: 7, 38, 69 and
    // so on.
    for (size_t i = 0; i < plain.size(); ++i)
        plain[i] = static_cast<char>(i * 31 + 7);
    // The sign goes in front of the ciphertext, and the key must equal the nine characters given
    // to the decoder above.
    std::string file = std::string(resourceSign) + xxtea_encrypt(plain, "qoruRes9k");
    for (auto _ : state) {
        auto result = decode->decodeData(file);
        benchmark::DoNotOptimize(result);
    }
    // Counts plain bytes, without the sign.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

} // namespace

BENCHMARK(decodeEncipheredFile)->Arg(1 << 10)->Arg(64 << 10)->Arg(1 << 20);
