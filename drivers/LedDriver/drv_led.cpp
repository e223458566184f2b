/* LED driver: the LED group of DrvOps, by board index. */
#include "drv_led.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "board.h"
#include "drv_adapter.h"
#include "drv_key.h"
#include "qta.h"

/* Descriptors of the DI/DO driver, where it provides them (0: not open). */
i32 DRV_DoFd(void) __attribute__((weak));
i32 DRV_PcaFd(u32 u32Port) __attribute__((weak));

namespace {

constexpr const char *kSource = "LedDriver";

#define LED_LOG(...) DRV_AdpLog(kSource, __LINE__, __VA_ARGS__)

i32 g_i32LedFd = 0;
bool g_bLedOpenTried = false;
u32 g_u32SemaLed = 0;
u8 g_au8Board7State[2] = {0, 0};
DrvLedHook g_stHook = {nullptr, nullptr};

/* ---- default: the LED device ---- */

i32 DefaultInit(void)
{
    if (!g_bLedOpenTried) {
        g_bLedOpenTried = true;
        g_i32LedFd = BRD_Open(DRV_LED_PATH, O_RDWR, 0);
    }
    if (g_i32LedFd < 0) {
        LED_LOG("Open led err %d", g_i32LedFd);
        return -1;
    }
    return 0;
}

i32 IoctlWrite(i32 i32Fd, u16 u16DevId, u8 u8State)
{
    const u32 u32Led = u16DevId & 0xFFu;
    if (i32Fd < 1) {
        LED_LOG("led not open %d", i32Fd);
        return -1;
    }
    u32 u32State = u8State;
    int iRet = BRD_DevIoctl(i32Fd, DRV_LED_IOCTL_BASE + u32Led, &u32State);
    if (iRet < 0) {
        LED_LOG("LED%d not exist %d", u32Led, iRet);
    }
    return iRet;
}

i32 DefaultWrite(u16 u16DevId, u8 u8State) { return IoctlWrite(g_i32LedFd, u16DevId, u8State); }

i32 NoInit(void) { return 0; }

/* ---- sysfs LEDs of boards 3 and 7 ---- */

i32 SysfsWrite(const char *pszName, u8 u8State, bool bLogAsBoard7)
{
    static const char kOn[] = "default-on";
    char szPath[96];
    const bool bOn = (u8State & 1u) != 0;
    snprintf(szPath, sizeof(szPath), DRV_LED_SYSFS_FMT, pszName, bOn ? "trigger" : "brightness");
    const char *pszValue = bOn ? kOn : "0";
    const size_t uLen = bOn ? sizeof(kOn) - 1 : 1;
    QTA_SemaP(g_u32SemaLed, 0);
    i32 i32Ret = 0;
    /* written over and then cut to the value's length rather than opened truncated: the attribute
     * holds exactly the value either way (sysfs takes each write whole and ignores the length), and
     * a plain file that takes the same value again is not emptied and allocated anew, which on ext4
     * costs a flush at every close (a blinking LED writes several times a second) */
    int iFd = BRD_Open(szPath, O_RDWR, 0);
    if (iFd < 0) {
        if (bLogAsBoard7) {
            LED_LOG("open led err %d", iFd);
        } else {
            LED_LOG("%s open err %d", pszName, iFd);
        }
        i32Ret = -1;
    } else {
        ssize_t written = write(iFd, pszValue, uLen);
        if (written != static_cast<ssize_t>(uLen)) {
            if (bLogAsBoard7) {
                LED_LOG("write led err! %s %d %d", pszValue, static_cast<int>(uLen), static_cast<int>(written));
            } else {
                LED_LOG("%s write err %d", pszName, static_cast<int>(written));
            }
            i32Ret = -1;
        } else {
            (void)ftruncate(iFd, static_cast<off_t>(uLen));
        }
        close(iFd);
    }
    QTA_SemaV(g_u32SemaLed);
    return i32Ret;
}

i32 Board3Write(u16 u16DevId, u8 u8State)
{
    static const char *const kNames[] = {"led_green", "led_red", "led_yellow"};
    const u32 u32Led = u16DevId & 0xFFu;
    if (u32Led > 2) {
        LED_LOG("num = %x over!", u32Led);
        return -1;
    }
    return SysfsWrite(kNames[u32Led], u8State, false);
}

/* ---- board 6: the I/O expander, lit by a low pin ---- */

i32 Board6Write(u16 u16DevId, u8 u8State)
{
    const u32 u32Led = u16DevId & 0xFFu;
    if (u32Led > 1) {
        LED_LOG("led%d not exit", u32Led);
        return -1;
    }
    const i32 i32Fd = (DRV_PcaFd != nullptr) ? DRV_PcaFd(0) : 0;
    u32 u32Level = 1u - u8State;
    int iRet = BRD_DevIoctl(i32Fd, 0x2000ul + ((u32Led == 0) ? 0u : 8u), &u32Level);
    if (iRet < 0) {
        LED_LOG("Pca not exist %d", iRet);
    }
    return iRet;
}

/* ---- board 7: two LEDs through the key device, the system LED in sysfs ---- */

i32 Board7Write(u16 u16DevId, u8 u8State)
{
    const u32 u32Led = u16DevId & 0xFFu;
    if (u32Led <= 1) {
        g_au8Board7State[u32Led] = u8State & 1u;
        const uintptr_t uBits = (static_cast<uintptr_t>(g_au8Board7State[1]) << 1) | g_au8Board7State[0];
        int iRet = BRD_DevIoctl(DRV_KeyFd(), 1, reinterpret_cast<void *>(uBits));
        if (iRet < 0) {
            LED_LOG("key ctl err %d", iRet);
        }
        return iRet;
    }
    if (u32Led == 2) {
        /* the system LED is lit by its trigger for state 0 */
        return SysfsWrite("system_led", static_cast<u8>((u8State & 1u) ^ 1u), true);
    }
    return 0;
}

/* ---- boards 8 and 9: the default, then the hook ---- */

i32 HookedInit(void)
{
    i32 i32Ret = DefaultInit();
    if (g_stHook.pfnInit != nullptr) {
        g_stHook.pfnInit();
    }
    return i32Ret;
}

i32 HookedWrite(u16 u16DevId, u8 u8State)
{
    i32 i32Ret = DefaultWrite(u16DevId, u8State);
    if (g_stHook.pfnWrite != nullptr) {
        g_stHook.pfnWrite(u16DevId, u8State);
    }
    return i32Ret;
}

/* ---- board 10: the relay-output device ---- */

i32 Board10Write(u16 u16DevId, u8 u8State)
{
    const u32 u32Led = u16DevId & 0xFFu;
    if (u32Led > 4) {
        LED_LOG("led%d not exit!", u32Led);
        return -1;
    }
    return IoctlWrite((DRV_DoFd != nullptr) ? DRV_DoFd() : 0, u16DevId, u8State);
}

}  // namespace

void DRV_LedBoardSetup(void)
{
    g_stDrvOps.LedInit = DefaultInit;
    g_stDrvOps.LedWrite = DefaultWrite;
    const u32 u32Index = DRV_CurrentBoard()->index;
    switch (u32Index) {
    case 3:
    case 7:
        QTA_SemaCreate("adp_sema_led", 1, 0, &g_u32SemaLed);
        g_stDrvOps.LedInit = NoInit;
        g_stDrvOps.LedWrite = (u32Index == 3) ? Board3Write : Board7Write;
        break;
    case 6:
        g_stDrvOps.LedInit = NoInit;
        g_stDrvOps.LedWrite = Board6Write;
        break;
    case 8:
    case 9:
        g_stDrvOps.LedInit = HookedInit;
        g_stDrvOps.LedWrite = HookedWrite;
        break;
    case 10:
        g_stDrvOps.LedInit = NoInit;
        g_stDrvOps.LedWrite = Board10Write;
        break;
    default:
        break;
    }
}

void DRV_LedInit(void)
{
    i32 i32Ret = DRV_CfgInit();
    if (i32Ret < 0) {
        LED_LOG("DRV_LedInit err %d", i32Ret);
        return;
    }
    LED_LOG("init led");
    g_stDrvOps.LedInit();
}

i32 DRV_LedWrite(u16 u16DevId, u8 u8State)
{
    i32 i32Ret = DRV_CfgInit();
    if (i32Ret < 0) {
        LED_LOG("DRV_LedWrite err %d", i32Ret);
        return -1;
    }
    return g_stDrvOps.LedWrite(u16DevId, u8State);
}

i32 DRV_LedAddHook(const DrvLedHook *pstHook)
{
    i32 i32Ret = DRV_CfgInit();
    if (i32Ret < 0) {
        LED_LOG("DRV_LedAddHook err %d", i32Ret);
        return -1;
    }
    if (pstHook == nullptr) {
        LED_LOG("NULL == pfnHook");
        return -1;
    }
    if (pstHook->pfnInit == nullptr || pstHook->pfnWrite == nullptr) {
        LED_LOG("NULL == pfnHook->");
        return -1;
    }
    g_stHook = *pstHook;
    LED_LOG("LED pfnHook");
    return 0;
}

void DRV_LedResetForTest(void)
{
    if (g_i32LedFd > 0) {
        (void)close(g_i32LedFd);
    }
    g_i32LedFd = 0;
    g_bLedOpenTried = false;
    if (g_u32SemaLed != 0) {
        QTA_SemaDelete(g_u32SemaLed);
        g_u32SemaLed = 0;
    }
    memset(g_au8Board7State, 0, sizeof(g_au8Board7State));
    g_stHook = DrvLedHook{nullptr, nullptr};
}
