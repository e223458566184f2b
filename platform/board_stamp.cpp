/*
 * File stamps: the status that tells a reader a small file it reads many
 * times a second is still as it read it.
 */
#include <ctime>

#include "board.h"
#include "board_internal.h"

namespace {

constexpr long long kSettleNs = 50ll * 1000000ll;

bool Settled(const struct stat &st)
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const long long llAgeNs = (static_cast<long long>(now.tv_sec) - st.st_mtim.tv_sec) * 1000000000ll +
                              (now.tv_nsec - st.st_mtim.tv_nsec);
    return llAgeNs > kSettleNs;
}

}  // namespace

bool BRD_StampTake(const struct stat *pstStat, BrdFileStamp *pstStamp)
{
    *pstStamp = BrdFileStamp{};
    if (!Settled(*pstStat)) {
        return false;
    }
    pstStamp->bTaken = true;
    pstStamp->dev = pstStat->st_dev;
    pstStamp->ino = pstStat->st_ino;
    pstStamp->size = pstStat->st_size;
    pstStamp->mtim = pstStat->st_mtim;
    return true;
}

bool BRD_StampHolds(const BrdFileStamp *pstStamp, const struct stat *pstStat)
{
    return pstStamp->bTaken && pstStamp->dev == pstStat->st_dev && pstStamp->ino == pstStat->st_ino &&
           pstStamp->size == pstStat->st_size && pstStamp->mtim.tv_sec == pstStat->st_mtim.tv_sec &&
           pstStamp->mtim.tv_nsec == pstStat->st_mtim.tv_nsec;
}

bool BRD_StampStillHolds(const char *pszPath, BrdFileStamp *pstStamp)
{
    if (!pstStamp->bTaken) {
        return false;
    }
    if (plat::BoardWatchSame(pszPath, pstStamp->u64Mark)) {
        return true;
    }
    /* the mark before the look: a change after it moves the mark again */
    u64 u64Mark = plat::BoardWatchMark(pszPath);
    plat::BoardWatchNoteLook();
    struct stat st;
    if (BRD_Lstat(pszPath, &st) != 0) {
        return false;
    }
    if (!S_ISREG(st.st_mode) || st.st_nlink != 1) {
        /* a link, or a file with another name elsewhere: its changes may not
         * show in the folder's watch, so it is looked at each time */
        u64Mark = 0;
        if (S_ISLNK(st.st_mode) && BRD_Stat(pszPath, &st) != 0) {
            return false;
        }
    }
    if (!BRD_StampHolds(pstStamp, &st)) {
        return false;
    }
    pstStamp->u64Mark = u64Mark;
    return true;
}
