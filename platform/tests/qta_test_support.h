/*
 * Support shared by the tests of the platform layer: the virtual clock they
 * run on, polling for a condition, code run inside a platform task, and
 * checks that need a process of their own.
 */
#ifndef ZEV_QTA_TEST_SUPPORT_H
#define ZEV_QTA_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>

#include <sys/stat.h>
#include <unistd.h>

#include "eventually.h"
#include "qta.h"
#include "sim_control.h"

namespace qtatest {

/* Every test of the binary runs on a virtual clock this much faster than the
 * host's. The platform reads ZEV_TIME_SCALE on the first use of its clock,
 * so it is set before main: a test run in a process of its own and the whole
 * binary run in one process then see the same clock. */
constexpr u32 kTimeScale = 100;
inline const bool g_bTimeScaleSet = (setenv("ZEV_TIME_SCALE", "100", 1) == 0);

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

using zevtest::Eventually;

/* Virtual milliseconds since the platform loaded. */
inline u64 VirtMs()
{
    u32 u32High = 0;
    u32 u32Low = 0;
    EXPECT_EQ(QTA_OK, QTA_MillSecNow(&u32High, &u32Low));
    return (static_cast<u64>(u32High) << 32) | u32Low;
}

/* A platform task that runs the jobs posted to it, one after another, and
 * ends when the runner is destroyed. Jobs see the task as the current one,
 * so they can use the services that need a task (event reads, ...). */
class TaskRunner {
public:
    explicit TaskRunner(const char *pszName)
    {
        m_pstState = new State;
        uintptr_t uSelf = reinterpret_cast<uintptr_t>(m_pstState);
        const u32 au32Args[4] = {static_cast<u32>(uSelf), static_cast<u32>(static_cast<u64>(uSelf) >> 32), 0, 0};
        m_u32CreateResult = QTA_TaskCreate(pszName, &m_u32Id, &TaskRunner::Entry, 100, 64u << 10, 0, au32Args);
        if (m_u32CreateResult != QTA_OK) {
            ADD_FAILURE() << "QTA_TaskCreate(" << pszName << ") gave " << m_u32CreateResult;
            delete m_pstState;
            m_pstState = nullptr;
        }
    }

    TaskRunner(const TaskRunner &) = delete;
    TaskRunner &operator=(const TaskRunner &) = delete;

    ~TaskRunner() { Stop(); }

    bool Started() const { return m_pstState != nullptr; }
    u32 Id() const { return m_u32Id; }

    /* Runs fn inside the task; the future holds its result. */
    template <typename Fn>
    auto Post(Fn fn) -> std::future<decltype(fn())>
    {
        using Result = decltype(fn());
        auto pJob = std::make_shared<std::packaged_task<Result()>>(std::move(fn));
        std::future<Result> fut = pJob->get_future();
        if (m_pstState == nullptr) {
            ADD_FAILURE() << "no task to run the job";
            return fut;
        }
        {
            std::lock_guard<std::mutex> lock(m_pstState->mtx);
            m_pstState->jobs.emplace_back([pJob]() { (*pJob)(); });
        }
        m_pstState->cv.notify_one();
        return fut;
    }

    /* Runs fn inside the task and waits for its result. */
    template <typename Fn>
    auto Run(Fn fn) -> decltype(fn())
    {
        auto fut = Post(std::move(fn));
        if (fut.wait_for(10s) != std::future_status::ready) {
            /* the job is stuck in the task: nothing sensible is left to check */
            fprintf(stderr, "a job did not finish inside task %u\n", m_u32Id);
            std::abort();
        }
        return fut.get();
    }

    /* Ends the task and waits until the platform sees it ended. */
    bool Stop()
    {
        if (m_pstState == nullptr) {
            return true;
        }
        {
            std::lock_guard<std::mutex> lock(m_pstState->mtx);
            m_pstState->bQuit = true;
        }
        m_pstState->cv.notify_one();
        State *pstState = m_pstState;
        bool bEnded = Eventually([pstState]() { return pstState->bEnded.load(); });
        if (!bEnded) {
            /* a job is still blocked: its state must outlive it */
            ADD_FAILURE() << "task " << m_u32Id << " did not end";
            m_pstState = nullptr;
            return false;
        }
        delete m_pstState;
        m_pstState = nullptr;
        u32 u32Id = m_u32Id;
        bool bGone = Eventually([u32Id]() { return QTA_TaskIdValidate(u32Id) == 0; });
        EXPECT_TRUE(bGone) << "task " << u32Id << " still counts as running after its entry returned";
        return bGone;
    }

private:
    struct State {
        std::mutex mtx;
        std::condition_variable cv;
        std::deque<std::function<void()>> jobs;
        bool bQuit = false;
        std::atomic<bool> bEnded{false};
    };

    static void Entry(u32 u32Low, u32 u32High, u32, u32)
    {
        State *pstState = reinterpret_cast<State *>((static_cast<uintptr_t>(u32High) << 32) | u32Low);
        std::unique_lock<std::mutex> lock(pstState->mtx);
        for (;;) {
            pstState->cv.wait(lock, [pstState]() { return pstState->bQuit || !pstState->jobs.empty(); });
            if (pstState->jobs.empty()) {
                break;
            }
            std::function<void()> job = std::move(pstState->jobs.front());
            pstState->jobs.pop_front();
            lock.unlock();
            job();
            lock.lock();
        }
        lock.unlock();
        pstState->bEnded.store(true);   /* the owner may free the state from here on */
    }

    State *m_pstState = nullptr;
    u32 m_u32Id = 0;
    u32 m_u32CreateResult = 0;
};

/* A file name that exists nowhere yet, neither on the board nor on the host. */
inline std::string UniqueName(const char *pszWhat)
{
    static unsigned s_uCount = 0;
    return std::string("zevtest-") + pszWhat + "-" + std::to_string(getpid()) + "-" + std::to_string(++s_uCount);
}

/* Whether anything (a link included) is at a host path. */
inline bool HostExists(const std::string &path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

}  // namespace qtatest

#endif
