/*
 * The floor of a wake-up on this host: two threads on one CPU (the unit's
 * case) hand a turn back and forth, each sleeping until the other wakes it,
 * once through the futex as the platform's event words use it and once
 * through a condition variable. Printed as the CPU of one wake-and-wait
 * (both threads' CPU per hand-over). Beside it, what a wake-up costs when
 * the CPU was idle before it: one thread sleeping a tick (10 ms) at a time
 * on a futex with a time-out and doing nothing else, its CPU per wake-up.
 * `--floor` prints only those two figures, in microseconds, as
 * "floor_us <value>" and "timed_wake_us <value>" (./zev bench reads them).
 */
#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <thread>

#include <linux/futex.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

double ProcessCpuS()
{
    timespec ts = {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

/* The calling thread on the first CPU the process may use. */
bool PinToOneCpu()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0) {
        return false;
    }
    for (int iCpu = 0; iCpu < CPU_SETSIZE; ++iCpu) {
        if (CPU_ISSET(iCpu, &allowed)) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(iCpu, &one);
            return sched_setaffinity(0, sizeof(one), &one) == 0;
        }
    }
    return false;
}

void FutexWait(std::atomic<unsigned> *pWord, unsigned uExpected)
{
    syscall(SYS_futex, reinterpret_cast<unsigned *>(pWord), FUTEX_WAIT_PRIVATE, uExpected, nullptr, nullptr, 0);
}

void FutexWake(std::atomic<unsigned> *pWord)
{
    syscall(SYS_futex, reinterpret_cast<unsigned *>(pWord), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

/* The turn: even for the first thread, odd for the second. Each side sleeps
 * on the word while it is not its turn and wakes the other after moving it. */
struct FutexTurn {
    std::atomic<unsigned> uTurn{0};
    void Pass(unsigned uMine)
    {
        uTurn.store(uMine + 1);
        FutexWake(&uTurn);
    }
    void Await(unsigned uMine)
    {
        for (unsigned uSeen = uTurn.load(); uSeen != uMine; uSeen = uTurn.load()) {
            FutexWait(&uTurn, uSeen);
        }
    }
};

struct CondTurn {
    std::mutex mtx;
    std::condition_variable cv;
    unsigned uTurn = 0;
    void Pass(unsigned uMine)
    {
        {
            std::lock_guard<std::mutex> lock(mtx);
            uTurn = uMine + 1;
        }
        cv.notify_one();
    }
    void Await(unsigned uMine)
    {
        std::unique_lock<std::mutex> lock(mtx);
        cv.wait(lock, [&]() { return uTurn == uMine; });
    }
};

/* u32Rounds hand-overs each way; the CPU of both threads per hand-over, in seconds. */
template <typename Turn>
double PingOnOneCpu(unsigned uRounds)
{
    Turn turn;
    std::thread other([&]() {
        PinToOneCpu();
        for (unsigned i = 0; i < uRounds; ++i) {
            turn.Await(2 * i + 1);
            turn.Pass(2 * i + 1);
        }
    });
    PinToOneCpu();
    const double dStart = ProcessCpuS();
    for (unsigned i = 0; i < uRounds; ++i) {
        turn.Pass(2 * i);
        turn.Await(2 * i + 2);
    }
    const double dCpu = ProcessCpuS() - dStart;
    other.join();
    return dCpu / (2.0 * uRounds);
}

double ThreadCpuS()
{
    timespec ts = {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

/* u32Rounds sleeps of 10 ms on a futex nobody wakes; the thread's CPU per wake-up, in seconds. */
double TimedWake(unsigned uRounds)
{
    double dCpu = 0;
    std::thread sleeper([&]() {
        PinToOneCpu();
        std::atomic<unsigned> uWord{0};
        const double dStart = ThreadCpuS();
        for (unsigned i = 0; i < uRounds; ++i) {
            const timespec stTick = {0, 10000000L};
            syscall(SYS_futex, reinterpret_cast<unsigned *>(&uWord), FUTEX_WAIT_PRIVATE, 0u, &stTick, nullptr, 0);
        }
        dCpu = ThreadCpuS() - dStart;
    });
    sleeper.join();
    return dCpu / uRounds;
}

template <typename Turn>
void BM_PingOnOneCpu(benchmark::State &state)
{
    double dPerWake = 0;
    for (auto _ : state) {
        dPerWake = PingOnOneCpu<Turn>(20000);
    }
    state.counters["cpu_per_wake_us"] = dPerWake * 1e6;
}
BENCHMARK_TEMPLATE(BM_PingOnOneCpu, FutexTurn)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_PingOnOneCpu, CondTurn)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && strcmp(argv[1], "--floor") == 0) {
        /* the best of a few runs: the host's other load only adds to it */
        double dBest = 1.0;
        for (int i = 0; i < 5; ++i) {
            const double d = PingOnOneCpu<FutexTurn>(20000);
            dBest = (d < dBest) ? d : dBest;
        }
        printf("floor_us %.2f\n", dBest * 1e6);
        printf("timed_wake_us %.2f\n", TimedWake(300) * 1e6);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
