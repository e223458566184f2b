/*
 * The board's hardware watchdog "/dev/watchdog". On the unit every write to
 * the device feeds it; on the simulated board each write is counted in the
 * board file sim/dev/watchdog as the line "feeds N" (N of fixed width, so a
 * reader sees the old count or the new one, never half of it), beside
 * "last_ms T", the board milliseconds of the last feed. Nothing of the
 * host's own watchdog is ever opened: the device is a board file beneath
 * the board root.
 */
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>

#include "board.h"
#include "board_internal.h"
#include "plat_internal.h"
#include "qta.h"

namespace {

struct WatchdogState {
    std::mutex mtx;
    u32 u32RootEpoch = 0;
    bool bKnown = false;
    u64 u64Feeds = 0;
    int iFd = -1;
};

WatchdogState &State() { return plat::Immortal<WatchdogState>(); }

/* The count as the board file holds it (0 for none): feeds go on from it. */
u64 ReadFeeds(int iFd)
{
    char szText[96] = {0};
    ssize_t got = pread(iFd, szText, sizeof(szText) - 1, 0);
    unsigned long long ullFeeds = 0;
    if (got > 0 && sscanf(szText, "feeds %llu", &ullFeeds) == 1) {
        return ullFeeds;
    }
    return 0;
}

}  // namespace

ssize_t plat::WatchdogWrite(const void *pBuf, size_t count)
{
    (void)pBuf;
    if (count == 0) {
        return 0;
    }
    WatchdogState &st = State();
    std::lock_guard<std::mutex> lock(st.mtx);
    if (!st.bKnown || st.u32RootEpoch != plat::BoardRootEpoch()) {
        if (st.iFd >= 0) {
            close(st.iFd);
        }
        (void)BRD_MkdirAll("/sim/dev", 0755);
        st.iFd = BRD_Open("/sim/dev/watchdog", O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (st.iFd < 0) {
            return -1;
        }
        st.u64Feeds = ReadFeeds(st.iFd);
        st.u32RootEpoch = plat::BoardRootEpoch();
        st.bKnown = true;
    }
    u32 u32High = 0;
    u32 u32Low = 0;
    QTA_MillSecNow(&u32High, &u32Low);
    const u64 u64Ms = (static_cast<u64>(u32High) << 32) | u32Low;
    char szText[96];
    int iLen = snprintf(szText, sizeof(szText), "feeds %020" PRIu64 "\nlast_ms %020" PRIu64 "\n", st.u64Feeds + 1,
                        u64Ms);
    if (pwrite(st.iFd, szText, static_cast<size_t>(iLen), 0) != iLen) {
        errno = EIO;
        return -1;
    }
    ++st.u64Feeds;
    return static_cast<ssize_t>(count);
}
