/*
 * Test support: waiting for a condition that another task, thread or
 * process makes true. The wait ends as soon as it holds; its host-time limit
 * only ends a test whose condition never comes, so it is no claim about
 * speed and leaves room for a loaded two-core machine running the whole
 * suite at a high time scale.
 */
#ifndef ZEV_TESTING_EVENTUALLY_H
#define ZEV_TESTING_EVENTUALLY_H

#include <chrono>
#include <thread>

namespace zevtest {

/* The limit of a wait that states none. */
constexpr int kEventuallyLimitMs = 30000;

/* Polls pred every iPollMs of host time until it holds or iLimitMs of host
 * time have passed; true when it held (it is asked once more at the limit). */
template <typename Pred>
bool Eventually(Pred pred, int iLimitMs = kEventuallyLimitMs, int iPollMs = 1)
{
    const auto tpEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(iLimitMs);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > tpEnd) {
            return pred();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(iPollMs));
    }
    return true;
}

}  // namespace zevtest

#endif
