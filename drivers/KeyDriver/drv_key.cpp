/* Key driver: the keypad group of DrvOps, by board index. */
#include "drv_key.h"

#include <atomic>

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "board.h"
#include "drv_adapter.h"
#include "qta.h"

/* Descriptors of the digital-input driver, where it provides them (0: not open). */
i32 DRV_DiFd(void) __attribute__((weak));
i32 DRV_PcaFd(u32 u32Port) __attribute__((weak));

namespace {

constexpr const char *kSource = "KeyDriver";
constexpr u32 kTaskPriority = 91;
constexpr u32 kTaskStack = 256;
constexpr unsigned long kDiKeyRequest = 0x10010ul;

#define KEY_LOG(...) DRV_AdpLog(kSource, __LINE__, __VA_ARGS__)

i32 g_i32KeyFd = 0;
bool g_bTaskStarted = false;
u32 g_u32TaskId = 0;
std::atomic<u8> g_u8LastRaw{0};
std::atomic<bool> g_bTaskStop{false};   /* asks the polling task to end (tests' reset) */

bool Bit(u8 u8Raw, u32 u32Bit) { return (u8Raw & (1u << u32Bit)) != 0; }

i32 OpenKey()
{
    int iFd = BRD_Open(DRV_KEY_PATH, O_RDWR, 0);
    if (iFd < 0) {
        KEY_LOG("open /dev/key err %d", iFd);
        return -1;
    }
    g_i32KeyFd = iFd;
    return 0;
}

/* ---- default ---- */

i32 DefaultInit(void)
{
    return (g_i32KeyFd > 0) ? 0 : OpenKey();
}

i32 ReadDevice(bool bFiveKeys)
{
    if (g_i32KeyFd <= 0) {
        KEY_LOG("key not open %d", g_i32KeyFd);
        return -1;
    }
    u8 au8Raw[2] = {0};
    ssize_t got = BRD_DevRead(g_i32KeyFd, au8Raw, sizeof(au8Raw));
    if (got <= 0) {
        if (bFiveKeys) {
            KEY_LOG("Read key err %d", static_cast<int>(got));
        } else {
            KEY_LOG("key read err %d", static_cast<int>(got));
        }
        return -1;
    }
    return bFiveKeys ? DRV_KeyFiveKeyRule(au8Raw[0]) : DRV_KeyFourKeyRule(au8Raw[0]);
}

i32 DefaultRead(void) { return ReadDevice(false); }

/* ---- board index 3: the polling task ---- */

void KeyTask(u32, u32, u32, u32)
{
    DRV_AdpTrace(DRV_KEY_TRACE_CHAN, 63, 0);
    KEY_LOG("%s: tid = %d", "adp_key_task", static_cast<int>(syscall(SYS_gettid)));
    while (!g_bTaskStop.load()) {
        QTA_TaskDelay(DRV_KEY_POLL_MS);
        if (g_bTaskStop.load()) {
            break;
        }
        DRV_AdpTrace(DRV_KEY_TRACE_CHAN, 70, 0);
        u8 au8Raw[8] = {0};
        ssize_t got = BRD_DevRead(g_i32KeyFd, au8Raw, sizeof(au8Raw));
        const u8 u8Kept = (got >= 1) ? au8Raw[0] : 0;
        g_u8LastRaw.store(u8Kept);
        DRV_AdpTrace(DRV_KEY_TRACE_CHAN, 84, u8Kept);
    }
}

i32 TaskInit(void)
{
    if (g_bTaskStarted) {
        return 0;
    }
    if (OpenKey() != 0) {
        return -1;   /* the next init tries again */
    }
    const u32 au32Args[4] = {0, 0, 0, 0};
    QTA_TaskCreate("adp_key_task", &g_u32TaskId, KeyTask, kTaskPriority, kTaskStack, 0, au32Args);
    g_bTaskStarted = true;
    return 0;
}

i32 TaskRead(void)
{
    if (g_i32KeyFd <= 0) {
        return -1;
    }
    const u8 u8Raw = g_u8LastRaw.load();
    return (u8Raw == 0) ? 0 : DRV_KeyFourKeyRule(u8Raw);
}

/* ---- board index 4: the I/O expander ---- */

i32 NoInit(void) { return 0; }

i32 PcaRead(void)
{
    const i32 i32Fd = (DRV_PcaFd != nullptr) ? DRV_PcaFd(0) : 0;
    if (i32Fd <= 0) {
        KEY_LOG("Pca not open %d", i32Fd);
        return -1;
    }
    u8 au8Pins[16] = {0};
    ssize_t got = BRD_DevRead(i32Fd, au8Pins, sizeof(au8Pins));
    if (got < static_cast<ssize_t>(sizeof(au8Pins))) {
        KEY_LOG("Read Pca err %d", static_cast<int>(got));
        return -1;
    }
    const u32 au32Pin[4] = {15, 12, 13, 14};
    i32 i32Keys = 0;
    for (u32 i = 0; i < 4; ++i) {
        if (au8Pins[au32Pin[i]] == 0) {
            i32Keys |= static_cast<i32>(1u << i);
        }
    }
    return i32Keys;
}

/* ---- board index 7: five keys ---- */

i32 FiveKeyRead(void) { return ReadDevice(true); }

/* ---- board index 10: the digital-input device ---- */

i32 DiRead(void)
{
    const i32 i32Fd = (DRV_DiFd != nullptr) ? DRV_DiFd() : 0;
    if (i32Fd <= 0) {
        KEY_LOG("do not open %d", i32Fd);
        return -1;
    }
    u8 u8Keys = 0;
    int iRet = BRD_DevIoctl(i32Fd, kDiKeyRequest, &u8Keys);
    if (iRet < 0) {
        KEY_LOG("key err %d", iRet);
    }
    return u8Keys;
}

}  // namespace

i32 DRV_KeyFourKeyRule(u8 u8Raw)
{
    i32 i32Keys = 0;
    i32Keys |= Bit(u8Raw, 3) ? 0 : DRV_KEY_UP;
    i32Keys |= Bit(u8Raw, 0) ? 0 : DRV_KEY_DOWN;
    i32Keys |= Bit(u8Raw, 1) ? 0 : DRV_KEY_ENTER;
    i32Keys |= Bit(u8Raw, 2) ? 0 : DRV_KEY_ESC;
    return i32Keys;
}

i32 DRV_KeyFiveKeyRule(u8 u8Raw)
{
    i32 i32Keys = 0;
    i32Keys |= Bit(u8Raw, 1) ? 0 : DRV_KEY_UP;
    i32Keys |= Bit(u8Raw, 2) ? 0 : DRV_KEY_DOWN;
    i32Keys |= Bit(u8Raw, 4) ? 0 : DRV_KEY_ENTER;
    i32Keys |= Bit(u8Raw, 3) ? 0 : DRV_KEY_ESC;
    i32Keys |= Bit(u8Raw, 0) ? 0 : DRV_KEY_FIFTH;
    return i32Keys;
}

void DRV_KeyBoardSetup(void)
{
    g_stDrvOps.KeyInit = DefaultInit;
    g_stDrvOps.KeyRead = DefaultRead;
    switch (DRV_CurrentBoard()->index) {
    case 3:
        g_stDrvOps.KeyInit = TaskInit;
        g_stDrvOps.KeyRead = TaskRead;
        break;
    case 4:
        g_stDrvOps.KeyInit = NoInit;
        g_stDrvOps.KeyRead = PcaRead;
        break;
    case 7:
        DefaultInit();
        g_stDrvOps.KeyRead = FiveKeyRead;
        break;
    case 10:
        g_stDrvOps.KeyInit = NoInit;
        g_stDrvOps.KeyRead = DiRead;
        break;
    default:
        break;
    }
}

void DRV_KeyInit(void)
{
    i32 i32Ret = DRV_CfgInit();
    if (i32Ret < 0) {
        KEY_LOG("DRV_CfgInit err %d", i32Ret);
        return;
    }
    KEY_LOG("init key");
    g_stDrvOps.KeyInit();
}

i32 DRV_KeyRead(void) { return g_stDrvOps.KeyRead(); }

i32 DRV_KeyFd(void) { return g_i32KeyFd; }

void DRV_KeyResetForTest(void)
{
    if (g_bTaskStarted) {
        g_bTaskStop.store(true);
        /* the task ends after its current poll; its id stays valid until then */
        while (QTA_TaskIdValidate(g_u32TaskId) != 0) {
            usleep(1000);
        }
    }
    if (g_i32KeyFd > 0) {
        close(g_i32KeyFd);
    }
    g_i32KeyFd = 0;
    g_bTaskStarted = false;
    g_u32TaskId = 0;
    g_u8LastRaw.store(0);
    g_bTaskStop.store(false);
}

i32 DRV_KeyAddHook(const DrvKeyHook *pstHook)
{
    i32 i32Ret = DRV_CfgInit();
    if (i32Ret < 0) {
        KEY_LOG("DRV_KeyAddHook err %d", i32Ret);
        return -1;
    }
    if (pstHook == nullptr) {
        KEY_LOG("NULL == pfnHook");
        return -1;
    }
    if (pstHook->pfnInit == nullptr || pstHook->pfnRead == nullptr) {
        KEY_LOG("NULL == pfnHook->");
        return -1;
    }
    g_stDrvOps.KeyInit = pstHook->pfnInit;
    g_stDrvOps.KeyRead = pstHook->pfnRead;
    KEY_LOG("KEY pfnHook");
    return 0;
}
