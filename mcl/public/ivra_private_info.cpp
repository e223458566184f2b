/*
 * Private settings record: load, save, delete and the byte accessors. The
 * file is guarded by one platform mutex, made on first use; the bytes in
 * memory are read without it.
 */
#include "ivra_private_info.h"

#include <cstdio>
#include <mutex>

#include "board.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "qta.h"

namespace {

// Keeps the one settings record of the program in memory and mirrors it to its file. Load, save
// and delete each take the mutex around their file access, and SaveLocked relies on its caller
// holding it. The setters change the byte in memory first and then write the whole record out. The
// language and contrast getters answer from memory alone, while the two flag getters load the file
// again first.
SystemPrivateInfo g_stInfo{};
QTA_MUTEX g_stMutex;
std::once_flag g_onceMutex;
u32 g_u32MutexRet = 0;

bool TakeMutex()
{
    // Tasks arriving together still initialise the mutex once. The result is kept, so after a
    // failed initialisation each later call also returns false, without a second attempt.
    std::call_once(g_onceMutex, []() { g_u32MutexRet = QTA_MutexInit(&g_stMutex, 0); });
    if (g_u32MutexRet != 0) {
        IVRA_LOG(IVRA_MODULE_SYSTEM, IVRA_LOG_ERR, "mutex initial failed ret = %d", static_cast<int>(g_u32MutexRet));
        return false;
    }
    QTA_MutexLock(&g_stMutex);
    return true;
}

void GiveMutex() { QTA_MutexUnlock(&g_stMutex); }

void SetDefaults()
{
    g_stInfo.u8LcdLanguage = 0;
    g_stInfo.u8TimeZoneCode = 24;
    g_stInfo.u8LcdContrast = 5;
    g_stInfo.u8EtModeFlag = 0;
    g_stInfo.u8MspFlag = 1;
}

/* Inside the mutex. */
u16 SaveLocked()
{
    // "r+" overwrites an existing file in place but cannot create one; "a+" creates it when it is
    // missing.
    FILE *pFile = BRD_FOpen(IVRA_PRIVATE_INFO_PATH, "r+");
    if (pFile == nullptr) {
        pFile = BRD_FOpen(IVRA_PRIVATE_INFO_PATH, "a+");
    }
    if (pFile == nullptr) {
        return 1;
    }
    fseek(pFile, 0, SEEK_SET);
    size_t written = fwrite(&g_stInfo, 1, IVRA_PRIVATE_INFO_LEN, pFile);
    // The write is buffered, so an error may show up only in the flush; both must succeed.
    bool bOk = (written == IVRA_PRIVATE_INFO_LEN) && fflush(pFile) == 0;
    fclose(pFile);
    return bOk ? 0 : 1;
}

}  // namespace

u16 IVRA_LoadPrivateInfo(void)
{
    if (!TakeMutex()) {
        return 1;
    }
    u16 u16Ret = 0;
    FILE *pFile = BRD_FOpen(IVRA_PRIVATE_INFO_PATH, "r");
    // Read into a local copy, so that a short read cannot leave the record in memory half
    // replaced.
    SystemPrivateInfo stRead{};
    size_t got = 0;
    if (pFile != nullptr) {
        got = fread(&stRead, 1, IVRA_PRIVATE_INFO_LEN, pFile);
        fclose(pFile);
    }
    if (got == IVRA_PRIVATE_INFO_LEN) {
        g_stInfo = stRead;
    } else {
        /* a missing or short file is replaced by the defaults; the load still succeeds */
        SetDefaults();
        (void)SaveLocked();
    }
    GiveMutex();
    return u16Ret;
}

u16 IVRA_SavePrivateInfo(void)
{
    if (!TakeMutex()) {
        return 1;
    }
    u16 u16Ret = SaveLocked();
    GiveMutex();
    return u16Ret;
}

u16 IVRA_DeletePrivateInfo(void)
{
    if (!TakeMutex()) {
        return 1;
    }
    u16 u16Ret = 0;
    // A file that is already missing counts as deleted. The record in memory keeps its values.
    if (BRD_Access(IVRA_PRIVATE_INFO_PATH, 0) == 0 && BRD_Unlink(IVRA_PRIVATE_INFO_PATH) != 0) {
        u16Ret = 1;
    }
    GiveMutex();
    return u16Ret;
}

u8 IVRA_GetLcdLanguage(void) { return g_stInfo.u8LcdLanguage; }

u8 IVRA_GetLcdContrast(void) { return g_stInfo.u8LcdContrast; }

u8 IVRA_GetEtModeFlag(void)
{
    // The load's result is ignored: if the mutex cannot be had, the value in memory is returned.
    IVRA_LoadPrivateInfo();
    return g_stInfo.u8EtModeFlag;
}

u8 IVRA_GetMspFlag(void)
{
    IVRA_LoadPrivateInfo();
    return g_stInfo.u8MspFlag;
}

u16 IVRA_SetLcdLanguage(u8 u8Value)
{
    g_stInfo.u8LcdLanguage = u8Value;
    return IVRA_SavePrivateInfo();
}

u16 IVRA_SetLcdContrast(u8 u8Value)
{
    g_stInfo.u8LcdContrast = u8Value;
    return IVRA_SavePrivateInfo();
}

u16 IVRA_SetPrivateFlags(u8 u8EtFlag, s32 s32MspFlag)
{
    if (u8EtFlag != 0xFF) {
        g_stInfo.u8EtModeFlag = u8EtFlag;
    }
    // The wider signed type keeps -1 apart from all 256 byte values. With (0xFF, 0) the test flag
    // stays and the port flag becomes 0.
    if (s32MspFlag != -1) {
        g_stInfo.u8MspFlag = static_cast<u8>(s32MspFlag);
    }
    return IVRA_SavePrivateInfo();
}
