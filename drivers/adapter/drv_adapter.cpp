/*
 * Driver adapter of the simulated board: its version text and the adapter
 * log that every DRV_ service writes its failures to.
 */
#include "drv_adapter.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "board.h"
#include "qta.h"

const char *DRV_GetAdpVersion(void) { return "ADP-sim V100R001C00"; }

void DRV_AdpLog(const char *pszSource, u32 u32Tag, const char *pszFormat, ...)
{
    static std::mutex s_mtxLog;   /* the drivers log from every task */
    char szMessage[100];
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
    std::lock_guard<std::mutex> lock(s_mtxLog);
    FILE *pFile = BRD_FOpen(DRV_ADP_LOG_PATH, "a+");
    if (pFile == nullptr) {
        return;
    }
    fprintf(pFile, "%d-%d-%d %d:%d:%d %s[%u] %s\n", stLocal.u16Year, stLocal.u8Month, stLocal.u8Day, stLocal.u8Hour,
            stLocal.u8Minute, stLocal.u8Second, (pszSource != nullptr) ? pszSource : "", u32Tag, szMessage);
    fflush(pFile);
    long lSize = ftell(pFile);
    fclose(pFile);
    if (lSize >= static_cast<long>(DRV_ADP_LOG_LIMIT)) {
        BRD_Unlink(DRV_ADP_LOG_OLD_PATH);
        BRD_Rename(DRV_ADP_LOG_PATH, DRV_ADP_LOG_OLD_PATH);
    }
}
