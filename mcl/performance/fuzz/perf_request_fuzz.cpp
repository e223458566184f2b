/*
 * Fuzz target: the request handler of module 3 over arbitrary payloads.
 * The first byte picks the message type 0x401..0x40B, the rest is the
 * payload, as the web bridge, the SNMP agent or the network-management
 * protocol would send it. The manager holds a few values with closed
 * periods in its ring files.
 */
#include <stdlib.h>
#include <string.h>

#include <new>

#include "ivra_perf_mgr.h"
#include "fuzz_board.h"
#include "ivra_log.h"
#include "ivra_public.h"
#include "msg_manager.h"

namespace {

/* One board, log and message manager for the run, the local clock held at 2026-03-04 10:00. */
bool Ready()
{
    static const bool s_bReady = zevfuzz::BoardReady() && IVRA_PrintInit(0x100000) == 0 &&
                                 IVRA_LogControl(0, 4, IVRA_LOG_TO_FILE) == 0 && IVRA_MsgManagerInit() == 0;
    IVRA_SetLocalTimeMode(0);
    return s_bReady;
}

const u32 kCaps[IVRA_PERF_PARAM_COUNT] = {100, 100, 0, 100, 100, 0, 100, 100, 0, 0, 0, 100, 0, 0, 0, 100,
                                          0,   0,   0, 0,   0,   0, 0,   0,   0, 0, 0, 0,   0, 100, 100, 10};

CPerformanceMgr *Manager()
{
    static CPerformanceMgr *s_pMgr = nullptr;
    if (!Ready()) {
        return nullptr;
    }
    IVRA_SetFixedTimeSeconds(1772618400u);
    if (s_pMgr == nullptr) {
        s_pMgr = new CPerformanceMgr;
        if (s_pMgr->Init(kCaps, 1) != 0) {
            abort();
        }
        s_pMgr->StopTimer();
    }
    if (s_pMgr->UsedEntries() == 0) {
        for (u32 h = 0; h < 4; ++h) {
            IVRA_SetFixedTimeSeconds(1772618400u + 3600u * h + 5);
            for (u16 p = 1; p <= 3; ++p) {
                PerfReport r{1, p, (1u << 0) | (1u << 6) | (1u << 7)};
                u32 v = h * 10 + p;
                (void)s_pMgr->ReportValue(&r, IVRA_PERF_KIND_MAX, &v, IVRA_PERF_TYPE_U32);
            }
            (void)s_pMgr->OnTick();
        }
    }
    return s_pMgr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *pData, size_t uSize)
{
    CPerformanceMgr *pMgr = Manager();
    if (pMgr == nullptr || uSize < 1 || uSize > 0xFFFF) {
        return 0;
    }
    const u16 u16Type = static_cast<u16>(0x0401 + pData[0] % 12);
    MsgHead *pstMsg = IVRA_MsgAlloc(21, u16Type, 1, static_cast<u16>(uSize - 1));
    if (pstMsg == nullptr) {
        return 0;
    }
    memcpy(IVRA_MsgPayload(pstMsg), pData + 1, uSize - 1);
    (void)pMgr->HandleMessage(pstMsg);
    IVRA_MsgFree(pstMsg);
    return 0;
}
