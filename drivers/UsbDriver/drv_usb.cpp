/* USB driver: the stick and modem watch of "adp_usb_task". */
#include "drv_usb.h"

#include <atomic>

#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "board.h"
#include "drv_adapter.h"
#include "qta.h"

namespace {

constexpr const char *kSource = "UsbDriver";
constexpr u32 kTaskPriority = 122;
constexpr u32 kTaskStack = 768;
constexpr size_t kLineLen = 60;     /* lines of up to 59 characters */
constexpr const char kEhciName[] = "spear-ehci.2";

#define USB_LOG(...) DRV_AdpLog(kSource, __LINE__, __VA_ARGS__)

void Trace(u16 u16Tag, i32 i32Value) { DRV_AdpTrace(DRV_USB_TRACE_CHAN, u16Tag, i32Value); }

u32 g_u32State = 0;
char g_szCurrent[DRV_USB_NAME_LEN] = {0};
char g_szScan1[DRV_USB_NAME_LEN] = {0};
char g_szScan2[DRV_USB_NAME_LEN] = {0};
char g_szPath[sizeof(DRV_USB_MOUNT_DIR) + DRV_USB_NAME_LEN] = {0};   /* room for any name */
DrvUsbHook volatile g_pfnStick = nullptr;
DrvUsbHook volatile g_pfnModem = nullptr;
u32 g_u32Modem = 0;
u32 g_u32Sema = 0;
i32 g_i32TaskId = -1;
std::atomic<bool> g_bTaskStop{false};   /* asks adp_usb_task to end (tests' reset) */

/* 0 found with the name in pszName, -1 not found. */
i32 ScanMounts(char *pszName)
{
    pszName[0] = '\0';
    FILE *pFile = BRD_FOpen(DRV_USB_MOUNTS, "r");
    if (pFile == nullptr) {
        Trace(85, 0);
        return -1;
    }
    i32 i32Ret = -1;
    char szLine[kLineLen];
    while (fgets(szLine, sizeof(szLine), pFile) != nullptr) {
        Trace(93, 0);
        const char *pszMatch = strstr(szLine, DRV_USB_MOUNT_DIR "sd");
        if (pszMatch == nullptr) {
            continue;
        }
        const char *pszStart = strstr(pszMatch + strlen(DRV_USB_MOUNT_DIR), "sd");
        if (pszStart == nullptr) {
            Trace(103, 0);
            continue;
        }
        const char *pszBlank = strchr(pszStart, ' ');
        if (pszBlank == nullptr) {
            Trace(110, 0);
            break;
        }
        size_t uLen = static_cast<size_t>(pszBlank - pszStart);
        if (uLen >= DRV_USB_NAME_LEN) {
            uLen = DRV_USB_NAME_LEN - 1;
        }
        memcpy(pszName, pszStart, uLen);
        pszName[uLen] = '\0';
        Trace(113, 0);
        char szBlock[64];
        snprintf(szBlock, sizeof(szBlock), "/sys/block/%.3s", pszName);
        struct stat st {};
        if (BRD_Stat(szBlock, &st) == 0) {
            Trace(122, 0);
            i32Ret = 0;
            break;
        }
    }
    fclose(pFile);
    if (i32Ret != 0) {
        pszName[0] = '\0';
    }
    return i32Ret;
}

void StickCheck(DrvUsbHook pfnHook)
{
    Trace(147, static_cast<i32>(g_u32State));
    const i32 i32First = ScanMounts(g_szScan1);
    Trace(149, i32First);
    QTA_TaskDelay(DRV_USB_SCAN_MS);
    const i32 i32Second = ScanMounts(g_szScan2);
    Trace(152, i32Second);
    if (i32First != 0 && i32Second != 0) {
        if (g_u32State == 1) {
            Trace(157, static_cast<i32>(g_u32State));
            USB_LOG("usb out");
            pfnHook(0);
        }
        g_u32State = 0;
        Trace(162, 0);
        return;
    }
    if (i32First != 0 || i32Second != 0 || strcmp(g_szScan1, g_szScan2) != 0) {
        Trace(169, static_cast<i32>(g_u32State));
        return;
    }
    if (g_u32State == 1) {
        Trace(174, static_cast<i32>(g_u32State));
        if (strcmp(g_szCurrent, g_szScan1) == 0) {
            Trace(177, static_cast<i32>(g_u32State));
            return;
        }
        pfnHook(0);
        USB_LOG("%s out, %s in", g_szCurrent, g_szScan1);
    }
    Trace(183, static_cast<i32>(g_u32State));
    QTA_SemaP(g_u32Sema, 0);
    Trace(185, static_cast<i32>(g_u32State));
    memcpy(g_szCurrent, g_szScan1, sizeof(g_szCurrent));
    QTA_SemaV(g_u32Sema);
    QTA_TaskDelay(DRV_USB_SETTLE_MS);
    pfnHook(1);
    g_u32State = 1;
    USB_LOG("usb in %s", g_szScan1);
}

void ModemCheck(DrvUsbHook pfnHook)
{
    static const char *const kNodes[] = {"/dev/ttyUSB0_diag", "/dev/ttyUSB0_modem", "/dev/ttyUSB0_pcui"};
    for (const char *pszNode : kNodes) {
        if (BRD_Access(pszNode, F_OK) == 0) {
            if (g_u32Modem == 0) {
                pfnHook(1);
                g_u32Modem = 1;
            }
            return;
        }
    }
    if (g_u32Modem == 1) {
        pfnHook(0);
        g_u32Modem = 0;
    }
}

void UsbTask(u32, u32, u32, u32)
{
    USB_LOG("%s: tid = %d", "adp_usb_task", static_cast<int>(syscall(SYS_gettid)));
    while (!g_bTaskStop.load()) {
        DrvUsbHook pfnStick = g_pfnStick;
        if (pfnStick != nullptr) {
            StickCheck(pfnStick);
        } else {
            QTA_TaskDelay(DRV_USB_SCAN_MS);
        }
        DrvUsbHook pfnModem = g_pfnModem;
        if (pfnModem != nullptr) {
            ModemCheck(pfnModem);
        }
    }
}

u32 StartTask()
{
    if (g_i32TaskId != -1) {
        return 0;
    }
    QTA_SemaCreate("adp_sema_usb", 1, 0, &g_u32Sema);
    u32 u32TaskId = 0;
    const u32 au32Args[4] = {0, 0, 0, 0};
    const u32 u32Ret = QTA_TaskCreate("adp_usb_task", &u32TaskId, UsbTask, kTaskPriority, kTaskStack, 0, au32Args);
    g_i32TaskId = static_cast<i32>(u32TaskId);
    return u32Ret;
}

/* Writes the controller's name with its terminating zero, appending. */
i32 WriteEhci(const char *pszPath)
{
    int iFd = BRD_Open(pszPath, O_WRONLY | O_APPEND, 0);
    if (iFd < 0) {
        return -1;
    }
    ssize_t written = write(iFd, kEhciName, sizeof(kEhciName));
    close(iFd);
    if (written != static_cast<ssize_t>(sizeof(kEhciName))) {
        USB_LOG("write err %d", static_cast<int>(written));
        return -1;
    }
    return 0;
}

}  // namespace

void DRV_UsbResetForTest(void)
{
    if (g_i32TaskId != -1) {
        g_bTaskStop.store(true);
        /* the task ends after its current scan; its id stays valid until then */
        while (QTA_TaskIdValidate(static_cast<u32>(g_i32TaskId)) != 0) {
            usleep(1000);
        }
        QTA_SemaDelete(g_u32Sema);
    }
    g_i32TaskId = -1;
    g_u32Sema = 0;
    g_u32State = 0;
    g_u32Modem = 0;
    g_pfnStick = nullptr;
    g_pfnModem = nullptr;
    memset(g_szCurrent, 0, sizeof(g_szCurrent));
    memset(g_szScan1, 0, sizeof(g_szScan1));
    memset(g_szScan2, 0, sizeof(g_szScan2));
    memset(g_szPath, 0, sizeof(g_szPath));
    g_bTaskStop.store(false);
}

i32 DRV_UsbInit(u32 u32Unused)
{
    (void)u32Unused;
    i32 i32Ret = DRV_CfgInit();
    if (i32Ret < 0) {
        USB_LOG("DRV_CfgInit err %d", i32Ret);
        return -1;
    }
    USB_LOG("init usb");
    return 0;
}

u32 DRV_UsbAddHook(DrvUsbHook pfnHook)
{
    if (pfnHook == nullptr) {
        return 0;
    }
    g_pfnStick = pfnHook;
    return StartTask();
}

u32 DRV_UsbModemAddHook(DrvUsbHook pfnHook)
{
    if (pfnHook == nullptr) {
        return 0;
    }
    g_pfnModem = pfnHook;
    return StartTask();
}

const char *DRV_UsbGetPath(void)
{
    if (g_i32TaskId != -1) {
        QTA_SemaP(g_u32Sema, 0);
    }
    snprintf(g_szPath, sizeof(g_szPath), DRV_USB_MOUNT_DIR "%s", g_szCurrent);
    if (g_i32TaskId != -1) {
        QTA_SemaV(g_u32Sema);
    }
    return g_szPath;
}

i32 DRV_UsbCtl(u32 u32Cmd)
{
    if (u32Cmd != 0) {
        USB_LOG("u32Cmd = %d", u32Cmd);
        return -1;
    }
    if (WriteEhci("/sys/bus/platform/drivers/spear-ehci/unbind") != 0) {
        return -1;
    }
    QTA_TaskDelay(500);
    return WriteEhci("/sys/bus/platform/drivers/spear-ehci/bind");
}
