/*
 * Adapter log and trace rings. The log's writers are every task that calls a
 * DRV_ service, serialised by the sema "adp_sema_log"; each trace ring has a
 * single writer task and is read by the debug task without a lock.
 */
#include "drv_adp_log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "board.h"
#include "qta.h"

namespace {

u32 g_u32SemaLog = 0;
bool g_bSemaLog = false;
std::once_flag g_onceSema;

DrvAdpTrace g_astTrace[DRV_TRACE_CHANNELS];

}  // namespace

void DRV_AdpTraceResetForTest(void)
{
    for (DrvAdpTrace &ring : g_astTrace) {
        ring = DrvAdpTrace{};
    }
}

void DRV_AdpLogSemaInit(void)
{
    std::call_once(g_onceSema, [] { g_bSemaLog = QTA_SemaCreate("adp_sema_log", 1, 0, &g_u32SemaLog) >= 0; });
}

void DRV_AdpLog(const char *pszSource, u32 u32Tag, const char *pszFormat, ...)
{
    char szMessage[DRV_ADP_LOG_MSG_MAX];
    va_list args;
    va_start(args, pszFormat);
    vsnprintf(szMessage, sizeof(szMessage), pszFormat, args);
    va_end(args);

    SysTime stUtc{};
    SysTime stLocal{};
    QTA_SystimeGet(&stUtc);
    if (QTA_TzGmt2LocalTime(&stUtc, &stLocal) != QTA_OK) {
        stLocal = stUtc;
    }
    DRV_AdpLogSemaInit();
    if (g_bSemaLog) {
        QTA_SemaP(g_u32SemaLog, 0);
    }
    FILE *pFile = BRD_FOpen(DRV_ADP_LOG_PATH, "a+");
    if (pFile != nullptr) {
        if (pszSource != nullptr) {
            fprintf(pFile, "%d-%d-%d %d:%d:%d %s[%d] %s\n", stLocal.u16Year, stLocal.u8Month, stLocal.u8Day,
                    stLocal.u8Hour, stLocal.u8Minute, stLocal.u8Second, pszSource, static_cast<int>(u32Tag),
                    szMessage);
        } else {
            fputs(szMessage, pFile);
        }
        fflush(pFile);
        long lSize = ftell(pFile);
        fclose(pFile);
        if (lSize >= static_cast<long>(DRV_ADP_LOG_LIMIT)) {
            BRD_Unlink(DRV_ADP_LOG_OLD_PATH);
            BRD_Rename(DRV_ADP_LOG_PATH, DRV_ADP_LOG_OLD_PATH);
        }
    }
    if (g_bSemaLog) {
        QTA_SemaV(g_u32SemaLog);
    }
}

void DRV_AdpTrace(u8 u8Channel, u16 u16Tag, i32 i32Value)
{
    if (u8Channel >= DRV_TRACE_CHANNELS) {
        return;
    }
    DrvAdpTrace &ring = g_astTrace[u8Channel];
    u16 u16At = ring.u16Next % DRV_TRACE_DEPTH;
    ring.au16Tag[u16At] = u16Tag;
    ring.ai32Value[u16At] = i32Value;
    ring.u16Next = static_cast<u16>((u16At + 1) % DRV_TRACE_DEPTH);
}

const DrvAdpTrace *DRV_AdpTraceRing(u8 u8Channel)
{
    return (u8Channel < DRV_TRACE_CHANNELS) ? &g_astTrace[u8Channel] : nullptr;
}
