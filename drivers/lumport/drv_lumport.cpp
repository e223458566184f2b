/*
 * CAN bridge daemon control, through the board shell. The daemon is run by
 * its absolute path as it is installed (root-owned, 0755); its mode is never
 * changed, since a world-writable program run as root would let anyone
 * replace what the unit runs.
 */
#include "drv_lumport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include "board.h"
#include "drv_adapter.h"
#include "qta.h"

#define LUMPORT_LOG(...) DRV_AdpLog("lumport", __LINE__, __VA_ARGS__)

namespace {

constexpr u32 kKillWaitMs = 10;
u32 g_u32CheckCount = 0;   /* the adapter task is the one caller */

void StartDaemon() { BRD_System(DRV_LUMPORTD_PATH " &"); }

}  // namespace

void DRV_PullLumport(void)
{
    StartDaemon();
    LUMPORT_LOG("DRV_PullLumport: pull lumportd");
}

void DRV_CheckLumport(void)
{
    if (++g_u32CheckCount < DRV_LUMPORT_CHECK_EVERY) {
        return;
    }
    g_u32CheckCount = 0;
    FILE *pCmd = BRD_Popen("pidof " DRV_LUMPORTD_NAME, "r");
    if (pCmd == nullptr) {
        return;
    }
    char szLine[7] = {0};
    bool bFound = fgets(szLine, sizeof(szLine), pCmd) != nullptr;
    BRD_Pclose(pCmd);
    if (!bFound) {
        StartDaemon();
    }
}

i32 DRV_GetPidOf(const char *pszName)
{
    if (pszName == nullptr) {
        return -1;
    }
    char szCmd[30];
    snprintf(szCmd, sizeof(szCmd), "pidof %s", pszName);
    FILE *pCmd = BRD_Popen(szCmd, "r");
    if (pCmd == nullptr) {
        return -1;
    }
    i32 i32Pid = -1;
    char szLine[256];
    while (i32Pid < 0 && fgets(szLine, sizeof(szLine), pCmd) != nullptr) {
        char *pszSave = nullptr;
        for (char *pszWord = strtok_r(szLine, " \t\n", &pszSave); pszWord != nullptr;
             pszWord = strtok_r(nullptr, " \t\n", &pszSave)) {
            long lPid = strtol(pszWord, nullptr, 10);
            if (lPid != 0 && lPid != getpid()) {
                i32Pid = static_cast<i32>(lPid);
                break;
            }
        }
    }
    BRD_Pclose(pCmd);
    return i32Pid;
}

void DRV_Kill_adp(void)
{
    if (DRV_CurrentBoard()->index != DRV_LUMPORT_BOARD) {
        return;
    }
    for (u32 u32Round = 0; u32Round < 2; ++u32Round) {
        i32 i32Pid = DRV_GetPidOf(DRV_LUMPORTD_NAME);
        if (i32Pid < 0) {
            return;
        }
        LUMPORT_LOG("DRV_Kill_adp: kill %s", DRV_LUMPORTD_NAME);
        char szCmd[32];
        snprintf(szCmd, sizeof(szCmd), "kill -9 %d", static_cast<int>(i32Pid));
        BRD_System(szCmd);
        if (u32Round == 0) {
            QTA_TaskDelay(kKillWaitMs);
        }
    }
}
