/*
 * Message manager benchmarks: post-to-receive latency between two tasks and
 * messages per second through one queue, beside a plain mutex and condition
 * variable queue carrying the same payload as the baseline. The baseline runs
 * first; the message path's figures then carry latency_ratio (its median over
 * the baseline's) and throughput_ratio (its rate over the baseline's).
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "msg_manager.h"
#include "qta.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr u16 kRxModule = 20;
constexpr u16 kTxModule = 21;
constexpr u16 kPayload = 16;

std::atomic<u64> g_u64Received{0};
std::atomic<s64> g_s64LastRxNs{0};
std::atomic<bool> g_bReady{false};

s64 NowNs() { return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count(); }

void RxTask(u32, u32, u32, u32)
{
    // Registration comes before the ready flag, because a post that arrived earlier would find no
    // queue and fail.
    IVRA_MsgModuleReg(kRxModule, static_cast<u32>(QTA_TaskCurrentIdGet()), 0x1, 4096);
    g_bReady.store(true);
    for (;;) {
        u32 u32Events = 0;
        QTA_EventRead(0xFFFFFFFFu, QTA_EVENT_ANY, 0, &u32Events);
        MsgHead *pstMsg = nullptr;
        // One wake-up may stand for several posts, so the queue is emptied before the next event
        // read; taking one message per event could leave the rest behind.
        while (IVRA_MsgRecv(kRxModule, &pstMsg, 0) == 0) {
            // The time is stored before the count rises. The sender spins on the count, so once it
            // sees the change this stamp already belongs to its message.
            g_s64LastRxNs.store(NowNs());
            IVRA_MsgFree(pstMsg);
            g_u64Received.fetch_add(1);
        }
    }
}

// Does its work once per process: the library may call a benchmark function several times, and a
// second registration of the module would be refused. Returns only when the receiver can take
// posts.
void StartReceiver()
{
    static bool s_bStarted = false;
    if (s_bStarted) {
        return;
    }
    s_bStarted = true;
    IVRA_MsgManagerInit();
    u32 u32TaskId = 0;
    QTA_TaskCreate("BENCH_RX", &u32TaskId, RxTask, 20, 0, 0, nullptr);
    while (!g_bReady.load()) {
        std::this_thread::yield();
    }
}

/* The baseline's figures of this run, 0 until it ran. */
double g_dBaselineMedianUs = 0.0;
double g_dBaselinePerSecond = 0.0;

/* Prints median and 99th percentile; returns the median (0 without samples). */
double Report(benchmark::State &state, std::vector<double> &latencies)
{
    if (latencies.empty()) {
        return 0.0;
    }
    std::sort(latencies.begin(), latencies.end());
    // With 4 samples this takes index 2, the upper of the middle pair; p99 of 200 samples takes
    // index 198.
    double dMedian = latencies[latencies.size() / 2];
    state.counters["median_us"] = dMedian;
    state.counters["p99_us"] = latencies[std::min(latencies.size() - 1, latencies.size() * 99 / 100)];
    return dMedian;
}

double PerSecond(u64 u64Items, Clock::time_point tpStart)
{
    double dSeconds = std::chrono::duration<double>(Clock::now() - tpStart).count();
    return (dSeconds > 0.0) ? static_cast<double>(u64Items) / dSeconds : 0.0;
}

/* Baseline: the same exchange through a mutex, a condition variable and a deque. */
struct PlainQueue {
    std::mutex mtx;
    std::condition_variable cv;
    std::deque<void *> items;
    std::atomic<u64> u64Received{0};
    std::atomic<s64> s64LastRxNs{0};
    // Declared last so that the lock, the condition, the deque and the counters exist before the
    // thread that uses them starts.
    std::thread consumer;

    PlainQueue()
        : consumer([this]() {
              for (;;) {
                  std::unique_lock<std::mutex> lock(mtx);
                  // The wait gives the lock up while asleep; after it the lock is held through the
                  // whole drain, so a Push meanwhile blocks until the deque is empty.
                  cv.wait(lock, [this]() { return !items.empty(); });
                  while (!items.empty()) {
                      void *p = items.front();
                      items.pop_front();
                      s64LastRxNs.store(NowNs());
                      free(p);
                      u64Received.fetch_add(1);
                  }
              }
          })
    {
        consumer.detach();
    }

    void Push(void *p)
    {
        {
            std::lock_guard<std::mutex> lock(mtx);
            items.push_back(p);
        }
        cv.notify_one();
    }
};

PlainQueue &Baseline()
{
    // Never deleted: the detached consumer goes on using the mutex and the deque until the process
    // ends.
    static PlainQueue *s_pQueue = new PlainQueue;
    return *s_pQueue;
}

void BM_BaselinePostToReceiveLatency(benchmark::State &state)
{
    PlainQueue &q = Baseline();
    std::vector<double> latencies;
    latencies.reserve(1 << 16);
    for (auto _ : state) {
        // Read before the push; read afterwards it could already include this item and the spin
        // below would never end.
        u64 u64Before = q.u64Received.load();
        void *p = calloc(1, IVRA_MSG_HEAD_LEN + kPayload);
        // Taken after the allocation, so the latency covers the push, the wake-up and the pop but
        // not calloc.
        s64 s64Sent = NowNs();
        q.Push(p);
        while (q.u64Received.load() == u64Before) {
        }
        latencies.push_back(static_cast<double>(q.s64LastRxNs.load() - s64Sent) / 1000.0);
    }
    g_dBaselineMedianUs = Report(state, latencies);
}
BENCHMARK(BM_BaselinePostToReceiveLatency)->UseRealTime();

void BM_BaselineThroughput(benchmark::State &state)
{
    PlainQueue &q = Baseline();
    auto tpStart = Clock::now();
    for (auto _ : state) {
        // The batch before ended with all its items received, so the count is at rest here and the
        // target is exact: 3000 received gives 4000.
        u64 u64Target = q.u64Received.load() + 1000;
        for (int i = 0; i < 1000; ++i) {
            q.Push(calloc(1, IVRA_MSG_HEAD_LEN + kPayload));
        }
        while (q.u64Received.load() < u64Target) {
        }
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    g_dBaselinePerSecond = PerSecond(static_cast<u64>(state.iterations()) * 1000, tpStart);
}
BENCHMARK(BM_BaselineThroughput)->UseRealTime();


void BM_MsgPostToReceiveLatency(benchmark::State &state)
{
    StartReceiver();
    std::vector<double> latencies;
    latencies.reserve(1 << 16);
    for (auto _ : state) {
        u64 u64Before = g_u64Received.load();
        MsgHead *pstMsg = IVRA_MsgAlloc(kTxModule, 0x0201, 0, kPayload);
        s64 s64Sent = NowNs();
        if (IVRA_MsgPost(kRxModule, pstMsg, 10) != 0) {
            IVRA_MsgFree(pstMsg);
            state.SkipWithError("post failed");
            break;
        }
        while (g_u64Received.load() == u64Before) {
        }
        latencies.push_back(static_cast<double>(g_s64LastRxNs.load() - s64Sent) / 1000.0);
    }
    double dMedian = Report(state, latencies);
    // Without a baseline, for example when a filter left it out, no ratio is reported. A baseline
    // of 4 us and a median of 6 us give 1.5, so above 1 means slower.
    if (g_dBaselineMedianUs > 0.0 && dMedian > 0.0) {
        state.counters["latency_ratio"] = dMedian / g_dBaselineMedianUs;
    }
}
BENCHMARK(BM_MsgPostToReceiveLatency)->UseRealTime();

void BM_MsgThroughput(benchmark::State &state)
{
    StartReceiver();
    auto tpStart = Clock::now();
    for (auto _ : state) {
        u64 u64Target = g_u64Received.load() + 1000;
        for (int i = 0; i < 1000; ++i) {
            MsgHead *pstMsg = IVRA_MsgAlloc(kTxModule, 0x0201, 0, kPayload);
            // A refused post leaves the message with the sender, so the same pointer is offered
            // again until the queue takes it.
            while (IVRA_MsgPost(kRxModule, pstMsg, 10) != 0) {
            }
        }
        while (g_u64Received.load() < u64Target) {
        }
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    double dRate = PerSecond(static_cast<u64>(state.iterations()) * 1000, tpStart);
    // Here above 1 means faster than the baseline: 300000 against 200000 per second gives 1.5.
    if (g_dBaselinePerSecond > 0.0) {
        state.counters["throughput_ratio"] = dRate / g_dBaselinePerSecond;
    }
}
BENCHMARK(BM_MsgThroughput)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
