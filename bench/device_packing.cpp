// Throughput of the 7-in-8 packing beside a plain copy of the same bytes. Bytes processed
// count the unpacked side: the data part (5440), the rhythm part (9236) and 1 MB.

#include "SevenBitPacking.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <random>
#include <vector>

namespace
{
std::vector<uint8_t> randomBytes (size_t n)
{
    std::mt19937 random (42);
    std::vector<uint8_t> bytes (n);
    for (auto& b : bytes)
        b = (uint8_t) random();
    return bytes;
}

void sizes (benchmark::internal::Benchmark* b)
{
    b->Arg (5440)->Arg (9236)->Arg (1 << 20);
}

void BM_PackSevenBit (benchmark::State& state)
{
    const auto n = (uint32_t) state.range (0);
    const auto source = randomBytes (n);
    std::vector<uint8_t> packed (packedSize (n));

    for (auto _ : state)
    {
        benchmark::DoNotOptimize (packSevenBit (packed.data(), source.data(), n));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed ((int64_t) state.iterations() * n);
}

void BM_UnpackSevenBit (benchmark::State& state)
{
    const auto n = (uint32_t) state.range (0);
    const auto source = randomBytes (n);
    std::vector<uint8_t> packed (packedSize (n));
    const auto packedLength = packSevenBit (packed.data(), source.data(), n);
    std::vector<uint8_t> unpacked (n);

    for (auto _ : state)
    {
        benchmark::DoNotOptimize (unpackSevenBit (unpacked.data(), packed.data(), packedLength));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed ((int64_t) state.iterations() * n);
}

void BM_Memcpy (benchmark::State& state)
{
    const auto n = (size_t) state.range (0);
    const auto source = randomBytes (n);
    std::vector<uint8_t> copy (n);

    for (auto _ : state)
    {
        std::memcpy (copy.data(), source.data(), n);
        benchmark::DoNotOptimize (copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) n);
}
} // namespace

BENCHMARK (BM_PackSevenBit)->Apply (sizes);
BENCHMARK (BM_UnpackSevenBit)->Apply (sizes);
BENCHMARK (BM_Memcpy)->Apply (sizes);

// The device benchmarks share one executable; this is its only main.
BENCHMARK_MAIN();
