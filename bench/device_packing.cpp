// Throughput of the 7-in-8 packing beside a plain copy of the same bytes. Bytes processed
// count the unpacked side: the data part (5440), the rhythm part (9236) and 1 MB. Each packing
// benchmark also copies its unpacked bytes with memcpy as many times as it packed them and
// reports how many times longer packing took (x_memcpy).

#include "SevenBitPacking.h"

#include <benchmark/benchmark.h>
#include <chrono>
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

using Clock = std::chrono::steady_clock;

void sizes (benchmark::internal::Benchmark* b)
{
    b->Arg (5440)->Arg (9236)->Arg (1 << 20);
}

double secondsSince (Clock::time_point start)
{
    return std::chrono::duration<double> (Clock::now() - start).count();
}

// Seconds for copying n bytes the given number of times.
double memcpySeconds (size_t n, int64_t times)
{
    const auto source = randomBytes (n);
    std::vector<uint8_t> copy (n);
    const auto start = Clock::now();
    for (int64_t i = 0; i < times; ++i)
    {
        std::memcpy (copy.data(), source.data(), n);
        benchmark::DoNotOptimize (copy.data());
        benchmark::ClobberMemory();
    }
    return secondsSince (start);
}

// Runs one packing step per iteration, then the same number of copies of the n unpacked bytes.
template <typename Step>
void againstMemcpy (benchmark::State& state, uint32_t n, Step&& step)
{
    const auto start = Clock::now();
    for (auto _ : state)
    {
        step();
        benchmark::ClobberMemory();
    }
    const double packing = secondsSince (start);
    state.SetBytesProcessed ((int64_t) state.iterations() * n);
    state.counters["x_memcpy"] = packing / memcpySeconds (n, (int64_t) state.iterations());
}

void BM_PackSevenBit (benchmark::State& state)
{
    const auto n = (uint32_t) state.range (0);
    const auto source = randomBytes (n);
    std::vector<uint8_t> packed (packedSize (n));
    againstMemcpy (state, n, [&] { benchmark::DoNotOptimize (packSevenBit (packed.data(), source.data(), n)); });
}

void BM_UnpackSevenBit (benchmark::State& state)
{
    const auto n = (uint32_t) state.range (0);
    const auto source = randomBytes (n);
    std::vector<uint8_t> packed (packedSize (n));
    const auto packedLength = packSevenBit (packed.data(), source.data(), n);
    std::vector<uint8_t> unpacked (n);
    againstMemcpy (state, n, [&] { benchmark::DoNotOptimize (unpackSevenBit (unpacked.data(), packed.data(), packedLength)); });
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
