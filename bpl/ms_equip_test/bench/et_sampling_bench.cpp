/*
 * The test mode's analog sampling: one pass of SampleAdc (the block
 * converter's 56 words and six on-chip channels read through the simulated
 * devices, then 6 current, 30 voltage and 6 temperature conversions) and
 * the conversions alone, each as the median and 99th percentile of one pass
 * and as a share of the pass's 1 s period. Also the allocations of a pass,
 * counted outside the sanitizer builds: the conversions must make none (the
 * simulated devices' own file reads are counted apart).
 */
#include <benchmark/benchmark.h>

#include "bench_board.h"

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "board.h"
#include "drv_adc.h"
#include "et_sampling.h"

namespace {
// Counting is on only while this flag is set, so a benchmark can bracket exactly the calls it
// measures; g_ulAllocs is reset before each pass.
bool g_bCountAllocs = false;
unsigned long g_ulAllocs = 0;
}  // namespace

#if !defined(__SANITIZE_ADDRESS__)
extern "C" void *__libc_malloc(size_t size);
extern "C" void *__libc_calloc(size_t n, size_t size);
extern "C" void *__libc_realloc(void *p, size_t size);
// This definition and the two below replace the C library's for the whole program, so allocations
// made inside libraries, and by operator new where it calls malloc, are counted too. They forward
// to the __libc_ entry points because calling malloc here would recurse. AddressSanitizer brings
// its own allocator, hence the guard around them.
extern "C" void *malloc(size_t size)
{
    if (g_bCountAllocs) {
        ++g_ulAllocs;
    }
    return __libc_malloc(size);
}
extern "C" void *calloc(size_t n, size_t size)
{
    if (g_bCountAllocs) {
        ++g_ulAllocs;
    }
    return __libc_calloc(n, size);
}
extern "C" void *realloc(void *p, size_t size)
{
    if (g_bCountAllocs) {
        ++g_ulAllocs;
    }
    return __libc_realloc(p, size);
}
#endif

namespace {

constexpr double kPeriodS = 1.0;
constexpr u32 kPasses = 2000;

double CpuNow()
{
    // The thread's CPU time leaves out time spent blocked or preempted, so a busy host disturbs
    // the percentiles less than wall time would.
    timespec ts = {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

bool PutFile(const char *pszBoardPath, const std::string &content)
{
    char szHost[BRD_PATH_MAX];
    if (BRD_MapPath(pszBoardPath, szHost, sizeof(szHost)) != 0) {
        return false;
    }
    const int iFd = open(szHost, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (iFd < 0) {
        return false;
    }
    const bool bOk = write(iFd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
    close(iFd);
    return bOk;
}

/* A board whose converters give a balanced block (every window converts) and six on-chip channels. */
struct Site {
    // The board is declared before the sampling object, so it is constructed first and destroyed
    // last.
    zevbench::BenchBoard board;
    CEtSampling sampling;
    bool bOk = false;
    Site()
    {
        if (!board.Ok()) {
            return;
        }
        // 56 words of two u16 each: values go into the even elements and the odd ones stay 0. Each
        // of the first six groups takes four words, so i = 1 fills elements 8, 10, 12 and 14.
        u16 au16[112] = {};
        for (u32 i = 0; i < 6; ++i) {
            au16[8 * i] = 32000;        /* sample */
            au16[8 * i + 2] = 62000;    /* reference */
            au16[8 * i + 4] = 2000;     /* zero */
            au16[8 * i + 6] = static_cast<u16>(1 + i % 5);
        }
        // The 32 channels follow the 24 group words: channel 0 is element 48 with 2000, channel 31
        // is element 110 with 33000.
        for (u32 ch = 0; ch < 32; ++ch) {
            au16[2 * (24 + ch)] = static_cast<u16>(2000 + 1000 * ch);
        }
        // Channels 25 to 28 replace their ramp values, so these lines must stay after the loop.
        au16[2 * (24 + 25)] = 2000;
        au16[2 * (24 + 26)] = 2000;
        au16[2 * (24 + 27)] = 2000;
        au16[2 * (24 + 28)] = 62000;
        const std::string block(reinterpret_cast<const char *>(au16), sizeof(au16));
        // The chain stops at the first failure, and the converters are initialised only once their
        // input files exist.
        bOk = PutFile(DRV_ADC_BLOCK_PATH, block) && PutFile("/sim/dev/spear-adc4", "0 1667\n1 1975\n2 2000\n3 1200\n") &&
              PutFile("/sim/dev/spear-adc5", "0 1503\n") && PutFile("/sim/dev/spear-adc7", "0 900\n") &&
              DRV_AdcInit(ADC0_ID) == 0 && DRV_AdcInit(ADC1_ID) == 0;
        sampling.LoadSampleCoef();
    }
};

// Built on first use and shared by both benchmarks, so the sampling state left by one is what the
// next starts from.
Site &TheSite()
{
    static Site s_site;
    return s_site;
}

// Sorts the caller's vector in place and needs at least one pass. With 2000 passes the median is
// element 1000 and the 99th percentile element 1980.
void Report(benchmark::State &state, std::vector<double> &passes, unsigned long ulAllocs, const char *pszAllocs)
{
    std::sort(passes.begin(), passes.end());
    const double dMedian = passes[passes.size() / 2];
    const double dP99 = passes[passes.size() * 99 / 100];
    state.counters["pass_median_us"] = dMedian * 1e6;
    state.counters["pass_p99_us"] = dP99 * 1e6;
    state.counters["period_s"] = kPeriodS;
    // The share is taken from the 99th percentile, not the median: 2 ms gives 0.002.
    state.counters["share_of_period"] = dP99 / kPeriodS;
#if !defined(__SANITIZE_ADDRESS__)
    state.counters[pszAllocs] = static_cast<double>(ulAllocs) / static_cast<double>(passes.size());
#else
    (void)ulAllocs;
    (void)pszAllocs;
#endif
}

void BM_EtSamplingPass(benchmark::State &state)
{
    Site &site = TheSite();
    if (!site.bOk) {
        state.SkipWithError("no board");
        return;
    }
    std::vector<double> passes;
    passes.reserve(kPasses * 4);
    unsigned long ulAllocs = 0;
    for (auto _ : state) {
        for (u32 i = 0; i < kPasses; ++i) {
            const double dStart = CpuNow();
            g_ulAllocs = 0;
            g_bCountAllocs = true;
            site.sampling.SampleAdc();
            // Counting stops before push_back, so the vector's own work is never charged to the
            // pass.
            g_bCountAllocs = false;
            ulAllocs += g_ulAllocs;
            passes.push_back(CpuNow() - dStart);
        }
    }
    benchmark::DoNotOptimize(site.sampling.VoltAverage(0));
    Report(state, passes, ulAllocs, "device_read_allocations_per_pass");
}
// One iteration already holds kPasses timed passes; fixing the count keeps the library from
// repeating them to reach its own minimum time.
BENCHMARK(BM_EtSamplingPass)->Iterations(1);

void BM_EtConversions(benchmark::State &state)
{
    Site &site = TheSite();
    if (!site.bOk) {
        state.SkipWithError("no board");
        return;
    }
    // One full pass first supplies readings, so the loop below times conversions without the
    // device reads.
    site.sampling.SampleAdc();
    std::vector<double> passes;
    passes.reserve(kPasses * 4);
    unsigned long ulAllocs = 0;
    for (auto _ : state) {
        for (u32 i = 0; i < kPasses; ++i) {
            const double dStart = CpuNow();
            g_ulAllocs = 0;
            g_bCountAllocs = true;
            site.sampling.SampleCurr();
            site.sampling.SampleVolt();
            site.sampling.SampleTemp();
            g_bCountAllocs = false;
            ulAllocs += g_ulAllocs;
            passes.push_back(CpuNow() - dStart);
        }
    }
    benchmark::DoNotOptimize(site.sampling.CurrAverage(0));
    Report(state, passes, ulAllocs, "allocations_per_pass");
}
BENCHMARK(BM_EtConversions)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
