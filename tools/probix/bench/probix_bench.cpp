/*
 * probix's two speed figures on a board of the run's own, at board time
 * scale 1: the watchdog feeding intervals (median and maximum, beside the
 * 20 ms period) while a long command runs in the console thread (the
 * memory self-test, which copies and hashes 24 MiB), and trace entries
 * written per second (each opens, stamps, writes and closes the log), and
 * one burn-in cycle's time with its writes to the main-board EEPROM.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "bench_board.h"
#include "board.h"
#include "probix.h"
#include "probix_trace.h"

namespace {

zevbench::BenchBoard &Board()
{
    static zevbench::BenchBoard s_board;
    return s_board;
}

unsigned long long Feeds()
{
    char szHost[BRD_PATH_MAX];
    if (BRD_MapPath("/sim/dev/watchdog", szHost, sizeof(szHost)) != 0) {
        return 0;
    }
    FILE *pFile = fopen(szHost, "r");
    unsigned long long ullFeeds = 0;
    if (pFile != nullptr) {
        if (fscanf(pFile, "feeds %llu", &ullFeeds) != 1) {
            ullFeeds = 0;
        }
        fclose(pFile);
    }
    return ullFeeds;
}

void BM_TraceEntry(benchmark::State &state)
{
    if (!Board().Ok()) {
        state.SkipWithError("no board");
        return;
    }
    int i = 0;
    for (auto _ : state) {
        ErrorOut(4, "In function Probix_Bench entry %d\n", ++i);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["entries_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TraceEntry)->Unit(benchmark::kMicrosecond);

/* The feeding thread runs from here to the end of the process, as in probix. */
void BM_FeedingDuringLongCommand(benchmark::State &state)
{
    if (!Board().Ok()) {
        state.SkipWithError("no board");
        return;
    }
    /* the image the memory self-test copies */
    const int iFd = BRD_Open("/dev/mtd3", O_WRONLY | O_CLOEXEC, 0);
    std::vector<char> pattern(1 << 20);
    for (size_t i = 0; i < pattern.size(); ++i) {
        pattern[i] = static_cast<char>(i * 31u);
    }
    for (int i = 0; iFd >= 0 && i < 6; ++i) {
        if (write(iFd, pattern.data(), pattern.size()) != static_cast<ssize_t>(pattern.size())) {
            break;
        }
    }
    if (iFd >= 0) {
        close(iFd);
    }
    static bool s_bStarted = false;
    if (!s_bStarted) {
        pthread_t thread;
        if (pthread_create(&thread, nullptr, FeedDog, nullptr) != 0) {
            state.SkipWithError("no feeding thread");
            return;
        }
        pthread_detach(thread);
        s_bStarted = true;
    }
    std::vector<double> gaps;
    for (auto _ : state) {
        std::atomic<bool> bDone{false};
        std::thread sampler([&] {
            unsigned long long ullLast = Feeds();
            auto tpLast = std::chrono::steady_clock::now();
            while (!bDone.load()) {
                const unsigned long long ullNow = Feeds();
                const auto tpNow = std::chrono::steady_clock::now();
                if (ullNow != ullLast) {
                    if (ullNow == ullLast + 1) {
                        gaps.push_back(std::chrono::duration<double, std::milli>(tpNow - tpLast).count());
                    }
                    ullLast = ullNow;
                    tpLast = tpNow;
                }
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
        (void)Probix_Mem_Self();
        bDone = true;
        sampler.join();
    }
    std::sort(gaps.begin(), gaps.end());
    if (!gaps.empty()) {
        state.counters["feed_median_ms"] = gaps[gaps.size() / 2];
        state.counters["feed_max_ms"] = gaps.back();
        state.counters["period_ms"] = 20;
        state.counters["feeds"] = static_cast<double>(gaps.size());
    }
}
BENCHMARK(BM_FeedingDuringLongCommand)->Unit(benchmark::kMillisecond)->Iterations(3);

/* One burn-in cycle as Probix_LH_Self runs it (the loop count, the south-PSU loop without a
 * wire, the ADC check, the memory self-test), and the writes it makes to the main-board
 * EEPROM (each E2 write is one modification of the image, counted by inotify). */
void BM_BurnInCycle(benchmark::State &state)
{
    if (!Board().Ok()) {
        state.SkipWithError("no board");
        return;
    }
    char szEeprom[BRD_PATH_MAX];
    if (BRD_MapPath("/sys/class/i2c-adapter/i2c-0/0-0050/eeprom", szEeprom, sizeof(szEeprom)) != 0) {
        state.SkipWithError("no EEPROM");
        return;
    }
    const int iNotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    const int iWatch = (iNotify >= 0) ? inotify_add_watch(iNotify, szEeprom, IN_MODIFY) : -1;
    if (iWatch < 0) {
        state.SkipWithError("no inotify");
        if (iNotify >= 0) {
            close(iNotify);
        }
        return;
    }
    UartHoldPorts();
    /* read at once: inotify merges an event into an identical one still unread */
    std::atomic<unsigned long long> ullWrites{0};
    std::atomic<bool> bDone{false};
    std::thread counter([&] {
        while (!bDone.load()) {
            pollfd stPoll{iNotify, POLLIN, 0};
            if (poll(&stPoll, 1, 5) <= 0) {
                continue;
            }
            alignas(inotify_event) char acEvents[4096];
            const ssize_t sLen = read(iNotify, acEvents, sizeof(acEvents));
            for (char *p = acEvents; sLen > 0 && p < acEvents + sLen;) {
                const inotify_event *pEvent = reinterpret_cast<const inotify_event *>(p);
                ullWrites += (pEvent->mask & IN_MODIFY) != 0 ? 1 : 0;
                p += sizeof(inotify_event) + pEvent->len;
            }
        }
    });
    for (auto _ : state) {
        (void)LH_Loop_Count_Save();
        if (LH_South_Psu_Uart() != 0) {
            (void)save_232loopback_count();
        }
        (void)LH_ADC8332_Get(0, nullptr);
        (void)Probix_Mem_Self();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    bDone = true;
    counter.join();
    close(iNotify);
    state.counters["eeprom_writes_per_cycle"] =
        static_cast<double>(ullWrites) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BurnInCycle)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
