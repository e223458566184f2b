/*
 * Master/slave plug-in benchmark: the preparation of the run log for the
 * master (event 0x200 in task "MS_PLUGIN"), on a board whose run log holds
 * 3 MiB of log lines: the copy through the board shell, the cut to the last
 * 256000 bytes and the packing into the bzip2 tar. The time of one
 * preparation (median and slowest, host time) is printed beside the
 * plug-in's tick of 2 s, which waits while it runs.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "board.h"
#include "ivra_log.h"
#include "ms_bench_support.h"
#include "ms_elabel.h"
#include "ms_plugin.h"

namespace {

constexpr size_t kLogBytes = 3u * 1024u * 1024u;

bool SetUp()
{
    if (CMsPlugin::GetInstance() == nullptr || CMsPluginElabel::GetInstance() == nullptr ||
        BRD_MkdirAll("/mnt/sub_bin/sys_log", 0755) != 0) {
        return false;
    }
    std::string text;
    for (unsigned i = 0; text.size() < kLogBytes; i++) {
        char szLine[128];
        (void)snprintf(szLine, sizeof(szLine), "2030-06-01 12:%02u:%02u [24] ms_plugin.cpp [%4u]: run log line %u\n",
                       (i / 60) % 60, i % 60, i % 1000, i);
        text += szLine;
    }
    text.resize(kLogBytes);
    FILE *pFile = BRD_FOpen(IVRA_RUN_LOG_PATH, "wb");
    if (pFile == nullptr) {
        return false;
    }
    const bool bOk = fwrite(text.data(), 1, text.size(), pFile) == text.size();
    return fclose(pFile) == 0 && bOk;
}

void BM_MsRunLogPreparation(benchmark::State &state)
{
    if (!msbench::PrepareOnce(SetUp)) {
        state.SkipWithError("no board");
        return;
    }
    CMsPluginElabel *pElabel = CMsPluginElabel::GetInstance();
    std::vector<double> times;
    for (auto _ : state) {
        pElabel->u8RunLogStale = 1;
        const auto tpStart = std::chrono::steady_clock::now();
        pElabel->PrepareRunLog();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - tpStart).count());
        if (pElabel->u8RunLogStale != 0) {
            state.SkipWithError("no archive");
            return;
        }
    }
    std::sort(times.begin(), times.end());
    struct stat st {};
    (void)BRD_Stat(pElabel->ArchivePath(), &st);
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["max_ms"] = times.back();
    state.counters["archive_bytes"] = static_cast<double>(st.st_size);
    state.counters["tick_ms"] = MS_TICK_MS;
}
BENCHMARK(BM_MsRunLogPreparation)->UseRealTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
