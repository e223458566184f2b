/*
 * Driver adapter frame: board identification, the selected board row, the
 * banner and the board setups of the drivers, all once under the platform
 * task lock.
 *
 * The adapter runs the board setups of the drivers that are linked into the
 * program: each is referenced weakly, so a program without a driver (a test
 * of one component, the factory test program) needs no setup of it.
 */
#include "drv_adapter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>

#include "board.h"
#include "bounds.h"
#include "drv_adp_debug.h"
#include "qta.h"

#define ADP_LOG(...) DRV_AdpLog("adapter", __LINE__, __VA_ARGS__)

void DRV_AdcBoardSetup(void) __attribute__((weak));
void DRV_DiDoBoardSetup(void) __attribute__((weak));
void DRV_KeyBoardSetup(void) __attribute__((weak));
void DRV_LcdBoardSetup(void) __attribute__((weak));
void DRV_LedBoardSetup(void) __attribute__((weak));
void DRV_PcbBoardSetup(void) __attribute__((weak));
void DRV_EepromBoardSetup(void) __attribute__((weak));
void DRV_BuzzBoardSetup(void) __attribute__((weak));
void DRV_UartReset(void) __attribute__((weak));
void DRV_Kill_adp(void) __attribute__((weak));

namespace {

constexpr i32 kNotConfigured = 2;
constexpr size_t kNameBuf = 30;
constexpr size_t kBspVersionMax = 15;
constexpr size_t kMorviBuf = 48;
constexpr size_t kBoundsBuf = 40;

i32 g_i32State = kNotConfigured;
const DrvBoardCfg *g_pstBoard = &g_astDrvBoardCfg[0];

u32 g_u32SemaCom = 0;
std::once_flag g_onceSemaCom;

/* "YY-MM-DD hh:mm:ss" of the adapter's build. */
void BuildTime(char *pszOut, size_t size)
{
    static const char kMonths[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
    const char *pszDate = __DATE__;   /* "Mmm dd yyyy" */
    int iMonth = 1;
    for (int i = 0; i < 12; ++i) {
        if (strncmp(pszDate, kMonths + 3 * i, 3) == 0) {
            iMonth = i + 1;
        }
    }
    int iDay = atoi(pszDate + 4);
    int iYear = atoi(pszDate + 7) % 100;
    snprintf(pszOut, size, "%02d-%02d-%02d %s", iYear, iMonth, iDay, __TIME__);
}

void WriteBanner()
{
    char szBsp[kNameBuf] = {0};
    int iFd = BRD_Open(DRV_BSP_VERS_PATH, O_RDONLY | O_CLOEXEC, 0);
    if (iFd >= 0) {
        ssize_t got = read(iFd, szBsp, kBspVersionMax);
        (void)got;
        close(iFd);
    }
    char szMorvi[kMorviBuf] = {0};
    QTA_VersionMorviGet(szMorvi);
    szMorvi[kMorviBuf - 1] = '\0';
    char szBounds[kBoundsBuf] = {0};
    unsigned short u16Bounds = 0;
    getQzBoundsLibVersion(szBounds, sizeof(szBounds), &u16Bounds);
    char szTime[32];
    BuildTime(szTime, sizeof(szTime));

    ADP_LOG("name:%s", g_pstBoard->name);
    ADP_LOG("time:%s", szTime);
    ADP_LOG("adp_ver:%s", DRV_ADP_VERSION);
    ADP_LOG("bsp_ver:%s", szBsp);
    ADP_LOG("morvi_ver:%s", szMorvi);
    ADP_LOG("boundslib_ver:%s 0x%x", szBounds, u16Bounds);
}

void RunSetup(void (*pfnSetup)(void))
{
    if (pfnSetup != nullptr) {
        pfnSetup();
    }
}

}  // namespace

u32 DRV_AdpSemaCom(void)
{
    std::call_once(g_onceSemaCom, [] { QTA_SemaCreate("adp_sema_com", 1, 0, &g_u32SemaCom); });
    return g_u32SemaCom;
}

const DrvBoardCfg *DRV_CurrentBoard(void) { return g_pstBoard; }

const char *DRV_GetAdpVersion(void)
{
    static char s_szAdpVersion[30];
    snprintf(s_szAdpVersion, sizeof(s_szAdpVersion), "%s\n", DRV_ADP_VERSION);
    return s_szAdpVersion;
}

i32 DRV_GetBoardFromBsp(void)
{
    int iFd = BRD_Open(DRV_BSP_PRJ_PATH, O_RDONLY | O_CLOEXEC, 0);
    if (iFd < 0) {
        ADP_LOG("DRV_CfgInit: open /dev/bsp_prj err %d", iFd);
        return -1;
    }
    char szName[kNameBuf] = {0};
    int iRet = BRD_DevIoctl(iFd, DRV_BSP_PRJ_GETNAME, szName);
    close(iFd);
    if (iRet < 0) {
        ADP_LOG("ioctl err! %d", iRet);
        return -1;
    }
    szName[kNameBuf - 1] = '\0';
    for (u32 i = 0; i < DRV_BOARD_NUM; ++i) {
        if (strcmp(szName, g_astDrvBoardCfg[i].name) == 0) {
            return static_cast<i32>(i);
        }
    }
    return -1;
}

i32 DRV_GetBoardFromVersion(void)
{
    FILE *pCmd = BRD_Popen("version", "r");
    if (pCmd == nullptr) {
        ADP_LOG("popen version err");
        return -1;
    }
    char szLine[kNameBuf] = {0};
    if (fgets(szLine, sizeof(szLine), pCmd) == nullptr) {
        BRD_Pclose(pCmd);
        ADP_LOG("fgets find err");
        return -1;
    }
    BRD_Pclose(pCmd);
    for (u32 i = 0; i < DRV_BOARD_NUM; ++i) {
        if (strstr(szLine, g_astDrvBoardCfg[i].versionCode) != nullptr) {
            return static_cast<i32>(i);
        }
    }
    return -1;
}

void DRV_CfgResetForTest(void)
{
    u32 u32Level = QTA_SplIMP_APP();
    g_i32State = kNotConfigured;
    g_pstBoard = &g_astDrvBoardCfg[0];
    DRV_OpsResetForTest();
    DRV_AdpDebugResetForTest();
    QTA_Splx_APP(u32Level);
}

i32 DRV_CfgInit(void)
{
    u32 u32Level = QTA_SplIMP_APP();
    if (g_i32State != kNotConfigured) {
        QTA_Splx_APP(u32Level);
        return g_i32State;
    }
    DRV_AdpSemaCom();
    DRV_AdpLogSemaInit();

    i32 i32Board = DRV_GetBoardFromBsp();
    for (u32 u32Try = 0; i32Board < 0 && u32Try < DRV_VERSION_TRIES; ++u32Try) {
        i32Board = DRV_GetBoardFromVersion();
        if (i32Board < 0) {
            QTA_TaskDelay(DRV_VERSION_WAIT_MS);
        }
    }
    if (i32Board < 0) {
        ADP_LOG("board not find!");
        g_i32State = -1;
        QTA_Splx_APP(u32Level);
        return -1;
    }
    g_pstBoard = &g_astDrvBoardCfg[i32Board];
    WriteBanner();

    RunSetup(DRV_Kill_adp);
    RunSetup(DRV_AdcBoardSetup);
    RunSetup(DRV_DiDoBoardSetup);
    RunSetup(DRV_KeyBoardSetup);
    RunSetup(DRV_LcdBoardSetup);
    RunSetup(DRV_LedBoardSetup);
    RunSetup(DRV_PcbBoardSetup);
    RunSetup(DRV_EepromBoardSetup);
    RunSetup(DRV_BuzzBoardSetup);
    RunSetup(DRV_UartReset);
    DRV_AdpDebugStart();

    g_i32State = 0;
    QTA_Splx_APP(u32Level);
    return 0;
}
