/*
 * Fuzz target: the ring-file and backup readers over arbitrary files. The
 * input is split at its first byte into an hour ring file and a backup
 * file; the start check, the four record readers and the restore of a
 * starting manager then read them, as they read files left on the board.
 */
#include <stdlib.h>
#include <string.h>

#include "ivra_perf_mgr.h"
#include "perf_backup.h"
#include "fuzz_board.h"
#include "ivra_log.h"
#include "ivra_public.h"
#include "msg_manager.h"
#include "perf_ring_file.h"

namespace {

/* One board, log and message manager for the run, the local clock held at 2026-03-04 10:00. */
bool Ready()
{
    static const bool s_bReady = zevfuzz::BoardReady() && IVRA_PrintInit(0x100000) == 0 &&
                                 IVRA_LogControl(0, 4, IVRA_LOG_TO_FILE) == 0 && IVRA_MsgManagerInit() == 0;
    IVRA_SetLocalTimeMode(0);
    return s_bReady;
}

const u32 kCaps[IVRA_PERF_PARAM_COUNT] = {0, 0, 0, 0, 0, 0, 64, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                          0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 0, 10};

u32 Get32(const unsigned char *p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<u32>(p[3]) << 24); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *pData, size_t uSize)
{
    if (!Ready() || uSize < 12) {
        return 0;
    }
    /* 0: split point in 8-byte steps, 1..4 position, 5..6 max count, 7 equipment id, 8 period of the query */
    const size_t uSplit = 12 + (static_cast<size_t>(pData[0]) * 8) % (uSize - 11);
    const u32 u32Position = Get32(pData + 1);
    const u16 u16Max = static_cast<u16>((pData[5] | (pData[6] << 8)) % 80);
    zevfuzz::PutBoardFile("/mnt/log/perfmg_hour.ivra", reinterpret_cast<const u8 *>(pData) + 12, uSplit - 12);
    zevfuzz::PutBoardFile(IVRA_PERF_BACKUP_PATH, reinterpret_cast<const u8 *>(pData) + uSplit, uSize - uSplit);

    IVRA_SetFixedTimeSeconds(1772618400u);
    (void)PerfRingStartCheck(kCaps);
    PerfRecordQuery stQuery{pData[7], 2, Get32(pData + 8) >> 8, 0xFFFFFFFFu, static_cast<u8>(pData[8] % 8 == 0 ? 6 : pData[8] % 40),
                            u32Position, u16Max};
    static u8 s_au8Out[80 * PERF_HISTORY_ITEM_LEN];
    PerfQueryResult stResult;
    u32 u32Count = 0;
    (void)PerfRingCount(kCaps, stQuery, &u32Count);
    (void)PerfRingRecent(kCaps, stQuery, s_au8Out, &stResult);
    (void)PerfRingOldest(kCaps, stQuery, s_au8Out, &stResult);
    (void)PerfRingHistory(kCaps, stQuery, s_au8Out, &stResult);
    PerfRecord stNewest;
    bool bFound = false;
    (void)PerfRingNewestOf(kCaps, 6, 1, 2, &stNewest, &bFound);

    CPerformanceMgr *pMgr = new CPerformanceMgr;
    (void)pMgr->Init(kCaps, 1);
    pMgr->StopTimer();
    (void)pMgr->OnTick();
    delete pMgr;
    return 0;
}
