/*
 * UART driver. A port goes: never opened (fd 0) -> open (DRV_UartInit or
 * command 12 on) -> closed (command 12 off, fd -1) -> open again only by
 * command 12 on. The adapter task is the one writer of a ring and its head;
 * each port's reader (its port task) is the one writer of its tail.
 *
 * A full ring keeps what it holds: the bytes that do not fit are dropped
 * and counted, so a port task that falls behind loses the newest bytes, not
 * the frame it is about to read.
 *
 * On the simulated board the ports are the board's serial lines (see
 * BRD_SerialOpen): line settings and the private requests of the board's
 * serial driver go to the board's serial service.
 */
#include "drv_uart.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>

#include <sys/select.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include "board.h"
#include "drv_adapter.h"
#include "drv_lumport.h"
#include "qta.h"

#define UART_LOG(...) DRV_AdpLog("UartDriver", __LINE__, __VA_ARGS__)

namespace {

constexpr u32 kFirstVirtual = 6;
constexpr u32 kLastOnBoard = 5;
constexpr u32 kTaskPriority = 120;
constexpr u32 kTaskStack = 512;
constexpr u32 kSelectMs = 1000;
constexpr u32 kInitWaitMs = 20;
constexpr u32 kReopenBoard = 5;   /* its port 4 is opened anew by every init */
constexpr u32 kReopenPort = 4;

/* trace points of the adapter task */
constexpr u16 kTraceWait = 704;
constexpr u16 kTraceReady = 721;
constexpr u16 kTraceRead = 727;
constexpr u16 kTraceNotify = 744;

struct UartInfo {
    std::atomic<u8> open{0};
    std::atomic<u8> notify{0};
    std::atomic<u32> task{0};
    std::atomic<u32> events{0};
    std::atomic<int> fd{0};
    std::atomic<u16> head{0};
    std::atomic<u16> tail{0};
    std::atomic<u8 *> ring{nullptr};   /* kept for the life of the process */
};

UartInfo g_astInfo[DRV_UART_PORTS];
DrvUartDebug g_astDebug[DRV_UART_PORTS];
std::atomic<u32> g_au32Dropped[DRV_UART_PORTS];
DrvUartHook g_astHooks[DRV_UART_HOOKS];

std::atomic<bool> g_bTaskStarted{false};
bool g_bDaemonStarted = false;            /* under adp_sema_com */
std::atomic<bool> g_bVirtualInUse{false};
std::atomic<bool> g_bTaskStop{false};     /* asks adp_uart_task to end (tests' reset) */
std::atomic<u32> g_u32TaskId{0};

struct SpeedCode {
    u32 u32Speed;
    tcflag_t code;
};
const SpeedCode kSpeeds[] = {
    {115200, B115200}, {57600, B57600}, {38400, B38400}, {19200, B19200}, {14400, BRD_SERIAL_B14400},
    {9600, B9600},     {4800, B4800},   {2400, B2400},   {1200, B1200},   {300, B300},
};

enum class Op { kInit, kControl, kRead, kWrite };

bool HookHas(const DrvUartHook &hook, Op op)
{
    switch (op) {
    case Op::kInit: return hook.init != nullptr;
    case Op::kControl: return hook.control != nullptr;
    case Op::kRead: return hook.read != nullptr;
    case Op::kWrite: return hook.write != nullptr;
    }
    return false;
}

/* The id check of the public services: 0 the port is served here (*pu32Port
 * set), 1 a hook serves the id, -1 a bad id (logged). */
int CheckId(u16 u16Id, Op op, const char *pszNoPort, u32 *pu32Port)
{
    if (u16Id < UART0_ID || u16Id > DRV_UART_ID_LAST) {
        UART_LOG("para err");
        return -1;
    }
    if (u16Id >= DRV_UART_HOOK_FIRST && HookHas(g_astHooks[u16Id - DRV_UART_HOOK_FIRST], op)) {
        return 1;
    }
    u32 u32Port = u16Id - UART0_ID;
    if (u32Port >= DRV_UART_PORTS) {
        UART_LOG(pszNoPort, u32Port);
        return -1;
    }
    *pu32Port = u32Port;
    return 0;
}

void PathOf(u32 u32Port, char *pszPath, size_t size)
{
    if (u32Port <= kLastOnBoard) {
        snprintf(pszPath, size, "/dev/ttyS%u", u32Port);
    } else {
        snprintf(pszPath, size, "/dev/ttySV%u", u32Port - kFirstVirtual);
    }
}

/* The ring of a port, allocated once. */
bool EnsureRing(UartInfo &info)
{
    if (info.ring.load() != nullptr) {
        return true;
    }
    u8 *pu8Ring = new (std::nothrow) u8[DRV_UART_RING];
    if (pu8Ring == nullptr) {
        return false;
    }
    info.ring.store(pu8Ring);
    return true;
}

void SetSpeedCode(termios *pstTio, tcflag_t code) { pstTio->c_cflag = (pstTio->c_cflag & ~CBAUD) | code; }

i32 SetSpeed(int iFd, u32 u32Speed)
{
    termios stTio{};
    if (BRD_SerialGetAttr(iFd, &stTio) != 0) {
        return -1;
    }
    const SpeedCode *pFound = nullptr;
    for (const SpeedCode &s : kSpeeds) {
        if (s.u32Speed == u32Speed) {
            pFound = &s;
            break;
        }
    }
    if (pFound == nullptr) {
        UART_LOG("ill speed = %d", static_cast<int>(u32Speed));
        return -1;
    }
    BRD_SerialFlush(iFd, TCIOFLUSH);
    SetSpeedCode(&stTio, pFound->code);
    int iRet = BRD_SerialSetAttr(iFd, &stTio);
    if (iRet != 0) {
        UART_LOG("tcsetattr fd1 %d", iRet);
        return -1;
    }
    BRD_SerialFlush(iFd, TCIOFLUSH);
    return 0;
}

i32 SetFormat(int iFd, u8 u8Data, u8 u8Stop)
{
    termios stTio{};
    if (BRD_SerialGetAttr(iFd, &stTio) != 0) {
        UART_LOG("SetupSerial 1");
        return -1;
    }
    stTio.c_cflag |= CLOCAL | CREAD;
    stTio.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHOE | ISIG);
    stTio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | ICRNL | IUCLC);
    stTio.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    stTio.c_cc[VTIME] = 0;
    stTio.c_cc[VMIN] = 0;
    stTio.c_cflag &= ~static_cast<tcflag_t>(CSIZE);
    if (u8Data != 0) {
        UART_LOG("Unsupported data size %d", u8Data);
        return -1;
    }
    stTio.c_cflag |= CS8;
    if (u8Stop == 0) {
        stTio.c_cflag &= ~static_cast<tcflag_t>(CSTOPB);
    } else if (u8Stop == 2) {
        stTio.c_cflag |= CSTOPB;
    } else {
        UART_LOG("Unsupported stop bits");
        return -1;
    }
    BRD_SerialFlush(iFd, TCIFLUSH);
    if (BRD_SerialSetAttr(iFd, &stTio) != 0) {
        UART_LOG("SetupSerial 3");
        return -1;
    }
    return 0;
}

i32 SetParity(int iFd, u8 u8Parity)
{
    termios stTio{};
    if (BRD_SerialGetAttr(iFd, &stTio) != 0) {
        return -1;
    }
    switch (u8Parity) {
    case DRV_UART_PARITY_ODD:
        stTio.c_cflag &= ~static_cast<tcflag_t>(CMSPAR);
        stTio.c_cflag |= PARENB | PARODD;
        stTio.c_iflag |= INPCK;
        break;
    case DRV_UART_PARITY_EVEN:
        stTio.c_cflag &= ~static_cast<tcflag_t>(CMSPAR | PARODD);
        stTio.c_cflag |= PARENB;
        stTio.c_iflag |= INPCK;
        break;
    case DRV_UART_PARITY_MARK:
        stTio.c_cflag |= CMSPAR | PARENB | PARODD;
        break;
    case DRV_UART_PARITY_SPACE:
        stTio.c_cflag |= CMSPAR | PARENB;
        stTio.c_cflag &= ~static_cast<tcflag_t>(PARODD);
        break;
    case DRV_UART_PARITY_NONE:
        stTio.c_cflag &= ~static_cast<tcflag_t>(PARENB);
        stTio.c_iflag &= ~static_cast<tcflag_t>(INPCK);
        break;
    default:
        UART_LOG("Unsupported parity");
        return -1;
    }
    BRD_SerialFlush(iFd, TCIFLUSH);
    if (BRD_SerialSetAttr(iFd, &stTio) != 0) {
        UART_LOG("SetupSerial 3");
        return -1;
    }
    return 0;
}

i32 Enable(u32 u32Port, bool bOn)
{
    UartInfo &info = g_astInfo[u32Port];
    char szPath[32];
    PathOf(u32Port, szPath, sizeof(szPath));
    if (bOn) {
        int iOld = info.fd.load();
        if (iOld > 0) {
            UART_LOG("Uart%u is open %d", u32Port, iOld);
            return 0;
        }
        /* a port that no init has set up gets its ring before it is served */
        if (!EnsureRing(info)) {
            UART_LOG("%s malloc err", szPath);
            return -1;
        }
        int iFd = BRD_SerialOpen(szPath);
        if (iFd < 1) {
            UART_LOG("Can't open device %s %d", szPath, iFd);
            return -1;
        }
        info.fd.store(iFd);
        info.open.store(1);
        UART_LOG("Enable Uart%u", u32Port);
        return 0;
    }
    info.open.store(0);
    int iOld = info.fd.load();
    if (iOld < 1) {
        UART_LOG("Uart%u no open", u32Port);
    } else {
        info.fd.store(-1);
        BRD_SerialClose(iOld);
        UART_LOG("DisEnable Uart%u", u32Port);
    }
    return 0;
}

/* Puts received bytes into the ring; what does not fit is dropped and counted. */
void RingPut(u32 u32Port, const u8 *pu8Data, u32 u32Count)
{
    UartInfo &info = g_astInfo[u32Port];
    u8 *pu8Ring = info.ring.load();
    if (pu8Ring == nullptr) {
        g_au32Dropped[u32Port] += u32Count;
        return;
    }
    u32 u32Head = info.head.load();
    u32 u32Tail = info.tail.load();
    u32 u32Free = (u32Tail + DRV_UART_RING - u32Head - 1) % DRV_UART_RING;
    u32 u32Take = (u32Count < u32Free) ? u32Count : u32Free;
    for (u32 i = 0; i < u32Take; ++i) {
        pu8Ring[u32Head] = pu8Data[i];
        u32Head = (u32Head + 1) % DRV_UART_RING;
    }
    info.head.store(static_cast<u16>(u32Head));
    if (u32Take < u32Count) {
        g_au32Dropped[u32Port] += u32Count - u32Take;
    }
}

void UartTask(u32, u32, u32, u32)
{
    UART_LOG("%s: tid = %d", "adp_uart_task", static_cast<int>(syscall(SYS_gettid)));
    u8 au8Buf[DRV_UART_RING];
    while (!g_bTaskStop.load()) {
        if (g_bVirtualInUse.load() && DRV_CurrentBoard()->index == DRV_LUMPORT_BOARD) {
            DRV_CheckLumport();
        }
        fd_set stSet;
        FD_ZERO(&stSet);
        int iMax = -1;
        int aiFd[DRV_UART_PORTS];
        for (u32 u32Port = 0; u32Port < DRV_UART_PORTS; ++u32Port) {
            ++g_astDebug[u32Port].u32SelectPasses;
            aiFd[u32Port] = -1;
            int iFd = g_astInfo[u32Port].fd.load();
            if (g_astInfo[u32Port].open.load() == 1 && iFd > 0 && iFd < FD_SETSIZE) {
                aiFd[u32Port] = iFd;
                FD_SET(iFd, &stSet);
                iMax = (iFd > iMax) ? iFd : iMax;
            }
        }
        DRV_AdpTrace(DRV_TRACE_UART, kTraceWait, iMax);
        if (BRD_Select(iMax, &stSet, kSelectMs) <= 0) {
            continue;
        }
        for (u32 u32Port = 0; u32Port < DRV_UART_PORTS; ++u32Port) {
            if (aiFd[u32Port] < 0 || !FD_ISSET(aiFd[u32Port], &stSet)) {
                continue;
            }
            DRV_AdpTrace(DRV_TRACE_UART, kTraceReady, static_cast<i32>(u32Port));
            ssize_t got = BRD_SerialRead(aiFd[u32Port], au8Buf, sizeof(au8Buf));
            if (got <= 0) {
                continue;
            }
            DRV_AdpTrace(DRV_TRACE_UART, kTraceRead, static_cast<i32>(got));
            RingPut(u32Port, au8Buf, static_cast<u32>(got));
            g_astDebug[u32Port].u32BytesReceived += static_cast<u32>(got);
            UartInfo &info = g_astInfo[u32Port];
            if (info.notify.load() == 1) {
                ++g_astDebug[u32Port].u32Notifications;
                DRV_AdpTrace(DRV_TRACE_UART, kTraceNotify, static_cast<i32>(u32Port));
                QTA_EventWrite(info.task.load(), info.events.load());
            }
        }
    }
}

}  // namespace

void DRV_UartReset(void)
{
    for (u32 i = 0; i < DRV_UART_PORTS; ++i) {
        UartInfo &info = g_astInfo[i];
        info.open.store(0);
        info.notify.store(0);
        info.task.store(0);
        info.events.store(0);
        info.fd.store(0);
        info.head.store(0);
        info.tail.store(0);
    }
    memset(g_astHooks, 0, sizeof(g_astHooks));
}

void DRV_UartResetForTest(void)
{
    if (g_bTaskStarted.load()) {
        g_bTaskStop.store(true);
        /* the task ends after its current select pass; its id stays valid until then */
        while (QTA_TaskIdValidate(g_u32TaskId.load()) != 0) {
            usleep(1000);
        }
    }
    for (UartInfo &info : g_astInfo) {
        const int iFd = info.fd.load();
        if (iFd > 0) {
            BRD_SerialClose(iFd);
        }
    }
    DRV_UartReset();
    for (u32 i = 0; i < DRV_UART_PORTS; ++i) {
        g_astDebug[i] = DrvUartDebug{};
        g_au32Dropped[i].store(0);
    }
    g_bTaskStarted.store(false);
    g_u32TaskId.store(0);
    g_bDaemonStarted = false;
    g_bVirtualInUse.store(false);
    g_bTaskStop.store(false);
}

i32 DRV_UartInit(u16 u16Id, const DrvUartPara *pstPara)
{
    i32 i32Cfg = DRV_CfgInit();
    if (i32Cfg < 0) {
        UART_LOG("DRV_CfgInit err %d", i32Cfg);
        return -1;
    }
    u32 u32Port = 0;
    int iCheck = CheckId(u16Id, Op::kInit, "NO Uart%d", &u32Port);
    if (iCheck < 0) {
        return -1;
    }
    if (iCheck > 0) {
        return g_astHooks[u16Id - DRV_UART_HOOK_FIRST].init(u16Id, pstPara);
    }
    UartInfo &info = g_astInfo[u32Port];
    UART_LOG("init uart%u, info=0x%x, debug=0x%x", u32Port, static_cast<unsigned>(reinterpret_cast<uintptr_t>(&info)),
             static_cast<unsigned>(reinterpret_cast<uintptr_t>(&g_astDebug[u32Port])));
    if (u32Port == 0) {
        UART_LOG("UART0 can't be inti");
        return 0;
    }
    if (pstPara == nullptr) {
        UART_LOG("para err");
        return -1;
    }
    char szPath[32];
    PathOf(u32Port, szPath, sizeof(szPath));
    if (u32Port >= kFirstVirtual) {
        u32 u32Sema = DRV_AdpSemaCom();
        QTA_SemaP(u32Sema, 0);
        if (!g_bDaemonStarted) {
            g_bDaemonStarted = true;
            DRV_PullLumport();
        }
        QTA_SemaV(u32Sema);
    }
    if (info.fd.load() > 0) {
        if (DRV_CurrentBoard()->index == kReopenBoard && u32Port == kReopenPort) {
            BRD_SerialClose(info.fd.load());
            info.fd.store(BRD_SerialOpen(szPath));
        }
        info.notify.store(0);
    }
    if (info.fd.load() == 0) {
        info.fd.store(BRD_SerialOpen(szPath));
    }
    int iFd = info.fd.load();
    if (iFd <= 0) {
        if (iFd == 0) {
            info.fd.store(-1);   /* a failed open is not tried again */
        }
        UART_LOG("Can't open device %s %d", szPath, iFd);
        return -1;
    }
    if (!EnsureRing(info)) {
        UART_LOG("%s malloc err", szPath);
        return -1;
    }
    if (u32Port >= kFirstVirtual) {
        g_bVirtualInUse.store(true);
    }
    info.open.store(1);

    i32 i32Ret = SetSpeed(iFd, pstPara->speed);
    if (i32Ret != 0) {
        UART_LOG("Set %s. BaudRate Err %d", szPath, i32Ret);
        return -1;
    }
    i32Ret = SetFormat(iFd, pstPara->dataBits, pstPara->stopBits);
    if (i32Ret != 0) {
        UART_LOG("Set %s. Option Err %d", szPath, i32Ret);
        return -1;
    }
    i32Ret = SetParity(iFd, pstPara->parity);
    if (i32Ret != 0) {
        UART_LOG("Set %s. UartMode Err %d", szPath, i32Ret);
        return -1;
    }
    i32Ret = BRD_SerialIoctl(iFd, BRD_SERIAL_NINTH_OFF, 0);
    if (i32Ret != 0) {
        UART_LOG("Set %s. 5433 Err %d", szPath, i32Ret);
        return -1;
    }
    u32 u32Sema = DRV_AdpSemaCom();
    QTA_SemaP(u32Sema, 0);
    if (!g_bTaskStarted.load()) {
        u32 u32Task = 0;
        const u32 au32Args[4] = {0, 0, 0, 0};
        if (QTA_TaskCreate("adp_uart_task", &u32Task, UartTask, kTaskPriority, kTaskStack, 0, au32Args) == QTA_OK) {
            g_u32TaskId.store(u32Task);
            g_bTaskStarted.store(true);
        } else {
            UART_LOG("creat adp_uart_task err");
        }
    }
    QTA_SemaV(u32Sema);
    QTA_TaskDelay(kInitWaitMs);
    return 0;
}

i32 DRV_UartCtl(u16 u16Id, u8 u8Cmd, u32 *pu32Arg)
{
    u32 u32Port = 0;
    int iCheck = CheckId(u16Id, Op::kControl, "UART%d not exist!", &u32Port);
    if (iCheck < 0) {
        return -1;
    }
    if (iCheck > 0) {
        return g_astHooks[u16Id - DRV_UART_HOOK_FIRST].control(u16Id, u8Cmd, pu32Arg);
    }
    UartInfo &info = g_astInfo[u32Port];
    int iFd = info.fd.load();
    bool bNeedsArg = u8Cmd <= DRV_UART_CMD_5436 || u8Cmd == DRV_UART_CMD_5437 || u8Cmd == DRV_UART_CMD_ENABLE;
    if (bNeedsArg && pu32Arg == nullptr) {
        UART_LOG("para err");
        return -1;
    }
    switch (u8Cmd) {
    case DRV_UART_CMD_NOTIFY:
        info.task.store(pu32Arg[0]);
        info.events.store(pu32Arg[1]);
        info.notify.store(1);
        return 0;
    case DRV_UART_CMD_PARITY:
        return (SetParity(iFd, static_cast<u8>(pu32Arg[0] & 0xFFu)) == 0) ? 0 : -1;
    case DRV_UART_CMD_SPEED:
        return (SetSpeed(iFd, pu32Arg[0]) == 0) ? 0 : -1;
    case DRV_UART_CMD_NINTH:
        if (pu32Arg[0] == 0) {
            return BRD_SerialIoctl(iFd, BRD_SERIAL_NINTH_OFF, 0);
        }
        return (pu32Arg[0] == 1) ? BRD_SerialIoctl(iFd, BRD_SERIAL_NINTH_ON, 0) : 0;
    case DRV_UART_CMD_5435:
        return BRD_SerialIoctl(iFd, BRD_SERIAL_PRIVATE_5435, pu32Arg[0]);
    case DRV_UART_CMD_5436:
        return BRD_SerialIoctl(iFd, BRD_SERIAL_PRIVATE_5436, pu32Arg[0]);
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
        return 0;
    case DRV_UART_CMD_5437:
        return BRD_SerialIoctl(iFd, BRD_SERIAL_PRIVATE_5437, pu32Arg[0]);
    case DRV_UART_CMD_ENABLE:
        return Enable(u32Port, pu32Arg[0] != 0);
    default:
        return -1;
    }
}

i32 DRV_UartRead(u16 u16Id, u8 *pu8Buf, u16 u16Count)
{
    u32 u32Port = 0;
    int iCheck = CheckId(u16Id, Op::kRead, "UART%d not exist!", &u32Port);
    if (iCheck < 0) {
        return -1;
    }
    if (iCheck > 0) {
        return g_astHooks[u16Id - DRV_UART_HOOK_FIRST].read(u16Id, pu8Buf, u16Count);
    }
    UartInfo &info = g_astInfo[u32Port];
    DrvUartDebug &debug = g_astDebug[u32Port];
    ++debug.u32ReadCalls;
    if (info.fd.load() < 1) {
        UART_LOG("UART%u not open %d", u32Port, info.fd.load());
    }
    u8 *pu8Ring = info.ring.load();
    if (pu8Ring == nullptr || pu8Buf == nullptr) {
        return 0;
    }
    u32 u32Head = info.head.load();
    if (u32Head == DRV_UART_RING) {
        UART_LOG("UART%u warning", u32Port);
        u32Head = 0;
    }
    u32 u32Tail = info.tail.load();
    u32 u32Copied = 0;
    while (u32Tail != u32Head && u32Copied < u16Count) {
        pu8Buf[u32Copied++] = pu8Ring[u32Tail];
        u32Tail = (u32Tail + 1) % DRV_UART_RING;
    }
    info.tail.store(static_cast<u16>(u32Tail));
    debug.u32BytesDelivered += u32Copied;
    return static_cast<i32>(u32Copied);
}

i32 DRV_UartWrite(u16 u16Id, const u8 *pu8Data, u16 u16Count)
{
    u32 u32Port = 0;
    int iCheck = CheckId(u16Id, Op::kWrite, "UART%d not exist!", &u32Port);
    if (iCheck < 0) {
        return -1;
    }
    if (iCheck > 0) {
        return g_astHooks[u16Id - DRV_UART_HOOK_FIRST].write(u16Id, pu8Data, u16Count);
    }
    DrvUartDebug &debug = g_astDebug[u32Port];
    ++debug.u32WriteCalls;
    int iFd = g_astInfo[u32Port].fd.load();
    if (iFd < 1) {
        UART_LOG("UART%u not open!", u32Port);
        return 0;
    }
    if (pu8Data == nullptr) {
        return 0;
    }
    ssize_t done = BRD_SerialWrite(iFd, pu8Data, u16Count);
    u32 u32Done = (done > 0) ? static_cast<u32>(done) : 0u;
    debug.u32BytesWritten += u32Done;
    return static_cast<i32>(u32Done);
}

i32 DRV_UartAddHook(u16 u16Id, const DrvUartHook *pstHook)
{
    i32 i32Cfg = DRV_CfgInit();
    if (i32Cfg < 0) {
        UART_LOG("DRV_CfgInit err %d", i32Cfg);
        return -1;
    }
    if (u16Id >= DRV_UART_HOOK_FIRST && u16Id <= DRV_UART_ID_LAST && pstHook != nullptr) {
        g_astHooks[u16Id - DRV_UART_HOOK_FIRST] = *pstHook;
        UART_LOG("u16UartId = %x Hook", u16Id);
        return 0;
    }
    UART_LOG("u16UartId = %x, pfnHook = %x", u16Id, static_cast<unsigned>(reinterpret_cast<uintptr_t>(pstHook)));
    return -1;
}

i32 DRV_UartGetDebug(u16 u16Id, u32 **ppu32Counters, u32 *pu32Count)
{
    if (u16Id < UART0_ID || u16Id > UART0_ID + kLastOnBoard || ppu32Counters == nullptr || pu32Count == nullptr) {
        return -1;
    }
    *ppu32Counters = reinterpret_cast<u32 *>(&g_astDebug[u16Id - UART0_ID]);
    *pu32Count = DRV_UART_DEBUG_WORDS;
    return 0;
}

u32 DRV_UartDropped(u16 u16Id)
{
    u32 u32Port = static_cast<u32>(u16Id) - UART0_ID;
    return (u16Id >= UART0_ID && u32Port < DRV_UART_PORTS) ? g_au32Dropped[u32Port].load() : 0u;
}
