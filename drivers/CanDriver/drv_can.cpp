/*
 * CAN driver. A bus goes: not open -> open (DRV_CanInit); it is never
 * closed, command 8 only takes its interface down or up. The adapter task is
 * the one writer of a ring and its head; the bus's reader (the CAN port's
 * receiving task) is the one writer of its tail.
 *
 * A full ring keeps what it holds: frames that do not fit are dropped and
 * counted, so a reader that falls behind loses the newest frames, not the
 * ones it is about to read.
 *
 * On the simulated board the interfaces and the raw sockets are those of
 * the board's CAN service (see BRD_CanSocket); the sysfs files are board
 * files.
 */
#include "drv_can.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <net/if.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "board.h"
#include "drv_adapter.h"
#include "drv_adp_log.h"
#include "qta.h"

// Opens buses on demand and joins two sides through a ring per bus. DRV_CanInit prepares a socket
// and publishes it in g_astInfo; from then on CanTask selects on it, drains it through RingPut and
// posts events to the registered task, while DRV_CanRead empties the ring in the caller's context.
// DRV_CanWrite uses neither ring nor task and sends straight on the socket. Rate and filter
// changes take the interface down, write sysfs and bring it up again, so a failed write leaves it
// down.
#define CAN_LOG(...) DRV_AdpLog("CanDriver", __LINE__, __VA_ARGS__)

namespace {

constexpr u32 kTaskPriority = 121;
constexpr u32 kTaskStack = 768;
constexpr u32 kSelectMs = 1000;
constexpr int kRcvBuf = 0x8000;
constexpr u32 kSysfsWrite = 40;   /* every sysfs write is 40 zero-filled bytes */
// Bit 31 of the identifier word marks an extended frame: DRV_CanWrite sets it and RingPut strips
// it.
constexpr u32 kEffFlag = 0x80000000u;
// The 16 bytes are the identifier in bytes 0 to 3, the length in byte 4, three bytes of padding
// and the data from byte 8.
constexpr u32 kFrameBytes = 16;   /* struct can_frame */

/* trace points of the adapter task */
constexpr u16 kTraceWait = 301;
constexpr u16 kTraceReady = 310;
constexpr u16 kTraceFrame = 318;
constexpr u16 kTraceNotify = 322;

// State of one bus, shared without a lock between the adapter task and the callers, hence the
// atomics. A sock of 0 means not open, which is why the checks ask for a value above 0.
struct CanInfo {
    std::atomic<u8> open{0};
    std::atomic<u8> notify{0};
    std::atomic<u32> task{0};
    std::atomic<u32> events{0};
    std::atomic<int> sock{0};
    // The next slot to fill; tail is the next slot to read. Equal values mean an empty ring. Both
    // stay in 0..249 and so fit a u8; a ring of more than 256 entries would need a wider type here
    // and in the casts that store them.
    std::atomic<u8> head{0};
    std::atomic<u8> tail{0};
    std::atomic<DrvCanFrame *> ring{nullptr};   /* kept for the life of the process */
};

CanInfo g_astInfo[DRV_CAN_BUSES];
// The adapter task counts passes, received frames and notifications; readers and writers count
// their own calls and frames. DRV_CanGetDebug hands out addresses into this array, so its caller
// sees live values and not a snapshot.
DrvCanDebug g_astDebug[DRV_CAN_BUSES];
std::atomic<u32> g_au32Dropped[DRV_CAN_BUSES];
std::atomic<bool> g_bTaskStarted{false};
std::atomic<bool> g_bTaskStop{false};   /* asks adp_can_task to end (tests' reset) */
std::atomic<u32> g_u32TaskId{0};

struct RateCode {
    u32 u32Code;
    u32 u32Rate;
};
// DRV_CanSetBitrate takes a rate of 0 to mean that no code matched, so no entry may have the rate
// 0.
const RateCode kRates[] = {
    {DRV_CAN_RATE_500K, 500000},
    {DRV_CAN_RATE_250K, 250000},
    {DRV_CAN_RATE_125K, 125000},
    {DRV_CAN_RATE_1M, 1000000},
};

void IfName(u32 u32Bus, char *pszName, size_t size) { snprintf(pszName, size, "can%u", u32Bus); }

/* Writes the text in the 40-byte zero-filled form: 0, -1 open failure, -2 write failure. */
int WriteSysfs(const char *pszPath, const char *pszText)
{
    int iFd = BRD_Open(pszPath, O_RDWR | O_CREAT | O_TRUNC, 0666);
    if (iFd < 0) {
        return -1;
    }
    char acBuf[kSysfsWrite] = {0};
    snprintf(acBuf, sizeof(acBuf), "%s", pszText);
    // All 40 bytes have to go out in one write; a short count is a failure (-2) just like an
    // error.
    ssize_t done = write(iFd, acBuf, sizeof(acBuf));
    close(iFd);
    return (done == static_cast<ssize_t>(sizeof(acBuf))) ? 0 : -2;
}

/* Bus number of an id, or -1 (logged) for a bus that does not exist. */
int BusOf(u16 u16Id)
{
    // Only the low byte picks the bus; the high byte is not looked at here. CAN0_ID + 3 gives bus
    // 3, one past the last, and so -1.
    u32 u32Bus = u16Id & 0xFFu;
    if (u32Bus >= DRV_CAN_BUSES) {
        CAN_LOG("CAN%u not exist!", u32Bus);
        return -1;
    }
    return static_cast<int>(u32Bus);
}

/* Puts a received frame at head; a full ring drops and counts it. */
void RingPut(u32 u32Bus, const u8 *pu8Raw)
{
    CanInfo &info = g_astInfo[u32Bus];
    DrvCanFrame *pstRing = info.ring.load();
    u32 u32Head = info.head.load();
    // One slot always stays empty, otherwise a full ring would look like an empty one. With tail 0
    // and head 249 the next head would be 0, equal to tail, so the ring is full with 249 frames in
    // it.
    u32 u32Next = (u32Head + 1) % DRV_CAN_RING;
    if (pstRing == nullptr || u32Next == info.tail.load()) {
        ++g_au32Dropped[u32Bus];
        return;
    }
    DrvCanFrame &frame = pstRing[u32Head];
    u32 u32Id = 0;
    // Copied rather than read through a cast pointer, as a byte buffer need not be aligned for a
    // u32.
    memcpy(&u32Id, pu8Raw, sizeof(u32Id));
    frame.id = u32Id & ~kEffFlag;
    // A length byte above 8 is cut to 8, so that a reader using it as a count stays inside data.
    frame.length = (pu8Raw[4] <= 8) ? pu8Raw[4] : 8;
    memcpy(frame.data, pu8Raw + 8, sizeof(frame.data));
    // Head moves only after the slot is filled. A reader that sees the new head therefore also
    // sees the complete frame; storing it earlier could hand out a half-written one.
    info.head.store(static_cast<u8>(u32Next));
}

// Body of the one task that serves all buses. Each pass gathers the open sockets, waits, then
// drains those that are ready. A bus opened during the wait joins on the next pass, and the stop
// flag too is looked at only between passes.
void CanTask(u32, u32, u32, u32)
{
    CAN_LOG("%s: tid = %d", "adp_can_task", static_cast<int>(syscall(SYS_gettid)));
    u8 au8Raw[kFrameBytes];
    while (!g_bTaskStop.load()) {
        // Built afresh on each pass, because select overwrites the set with the sockets that are
        // ready.
        fd_set stSet;
        FD_ZERO(&stSet);
        int iMax = -1;
        // The sockets as they were put in the set. The second loop uses this copy, so it tests the
        // same descriptors even if sock changes during the wait.
        int aiSock[DRV_CAN_BUSES];
        for (u32 u32Bus = 0; u32Bus < DRV_CAN_BUSES; ++u32Bus) {
            ++g_astDebug[u32Bus].u32SelectPasses;
            aiSock[u32Bus] = -1;
            int iSock = g_astInfo[u32Bus].sock.load();
            // FD_SET with a descriptor of FD_SETSIZE or more would write outside the set, so such
            // a socket is left out.
            if (g_astInfo[u32Bus].open.load() == 1 && iSock > 0 && iSock < FD_SETSIZE) {
                aiSock[u32Bus] = iSock;
                FD_SET(iSock, &stSet);
                iMax = (iSock > iMax) ? iSock : iMax;
            }
        }
        DRV_AdpTrace(DRV_TRACE_CAN, kTraceWait, iMax);
        // A timeout and an error are treated alike: the next pass starts over and rereads the stop
        // flag.
        if (BRD_Select(iMax, &stSet, kSelectMs) <= 0) {
            continue;
        }
        for (u32 u32Bus = 0; u32Bus < DRV_CAN_BUSES; ++u32Bus) {
            if (aiSock[u32Bus] < 0 || !FD_ISSET(aiSock[u32Bus], &stSet)) {
                continue;
            }
            DRV_AdpTrace(DRV_TRACE_CAN, kTraceReady, static_cast<i32>(u32Bus));
            CanInfo &info = g_astInfo[u32Bus];
            // Reads until no whole frame is left, which relies on the socket being non-blocking:
            // with a blocking one the task would hang here and starve the other buses.
            while (BRD_CanRecv(aiSock[u32Bus], au8Raw, sizeof(au8Raw)) == static_cast<ssize_t>(kFrameBytes)) {
                RingPut(u32Bus, au8Raw);
                // Counts what came off the socket, including frames RingPut had to drop. The
                // notification below is likewise sent for a dropped frame.
                ++g_astDebug[u32Bus].u32FramesReceived;
                DRV_AdpTrace(DRV_TRACE_CAN, kTraceFrame, static_cast<i32>(u32Bus));
                if (info.notify.load() == 1) {
                    ++g_astDebug[u32Bus].u32Notifications;
                    DRV_AdpTrace(DRV_TRACE_CAN, kTraceNotify, static_cast<i32>(u32Bus));
                    QTA_EventWrite(info.task.load(), info.events.load());
                }
            }
        }
    }
}

/* The interface flags with the up and running bits set or cleared. */
i32 SwitchInterface(u32 u32Bus, bool bUp)
{
    char szIf[IFNAMSIZ];
    IfName(u32Bus, szIf, sizeof(szIf));
    short sFlags = 0;
    if (BRD_CanGetFlags(szIf, &sFlags) != 0) {
        if (bUp) {
            CAN_LOG("CAN%u SIOCGIFFLAGS %d", u32Bus, errno);
        } else {
            CAN_LOG("CAN%u get interface name %d", u32Bus, errno);
        }
        return -1;
    }
    if (bUp) {
        sFlags = static_cast<short>(sFlags | IFF_UP | IFF_RUNNING);
    } else {
        sFlags = static_cast<short>(sFlags & ~(IFF_UP | IFF_RUNNING));
    }
    if (BRD_CanSetFlags(szIf, sFlags) != 0) {
        CAN_LOG("CAN%u SIOCSIFFLAGS %d", u32Bus, errno);
        return -1;
    }
    if (!bUp && BRD_CanGetFlags(szIf, &sFlags) != 0) {
        CAN_LOG("CAN%u SIOCGIFFLAGS %d", u32Bus, errno);
        return -1;
    }
    return 0;
}

}  // namespace

// The range check here also covers DRV_CanSetBitrate and DRV_CanSetFilter: both call this before
// they build a path, so a bad bus number ends them with -1.
i32 DRV_CanDown(u32 u32Bus) { return (u32Bus < DRV_CAN_BUSES) ? SwitchInterface(u32Bus, false) : -1; }

i32 DRV_CanUp(u32 u32Bus) { return (u32Bus < DRV_CAN_BUSES) ? SwitchInterface(u32Bus, true) : -1; }

i32 DRV_CanSetBitrate(u32 u32Bus, u32 u32Code)
{
    u32 u32Rate = 0;
    for (const RateCode &r : kRates) {
        if (r.u32Code == u32Code) {
            u32Rate = r.u32Rate;
        }
    }
    // The code is checked before the interface is touched. An unknown one, such as the plain rate
    // 500000 in place of its code, returns -1 and leaves a running bus up.
    if (u32Rate == 0 || DRV_CanDown(u32Bus) != 0) {
        return -1;
    }
    char szPath[64];
    char szText[16];
    snprintf(szPath, sizeof(szPath), "/sys/class/net/can%u/can_bittiming/bitrate", u32Bus);
    snprintf(szText, sizeof(szText), "%u", u32Rate);
    int iRet = WriteSysfs(szPath, szText);
    if (iRet != 0) {
        if (iRet == -1) {
            CAN_LOG("open err!");
        } else {
            CAN_LOG("write err %d", errno);
        }
        return -1;
    }
    snprintf(szPath, sizeof(szPath), "/sys/class/net/can%u/can_restart_ms", u32Bus);
    // Asks the controller to restart by itself 1000 ms after it has gone bus-off.
    iRet = WriteSysfs(szPath, "1000");
    if (iRet != 0) {
        CAN_LOG((iRet == -1) ? "open err %d" : "write err %d", errno);
        return -1;
    }
    return DRV_CanUp(u32Bus);
}

// Expects nothing of the interface's state: it takes it down itself, even right after
// DRV_CanSetBitrate has brought it up. Success means that the interface is up again.
i32 DRV_CanSetFilter(u32 u32Bus, u32 u32Mask, u32 u32Filter)
{
    if (DRV_CanDown(u32Bus) != 0) {
        CAN_LOG("can%u down err %d", u32Bus, -1);
        return -1;
    }
    char szPath[64];
    char szText[16];
    snprintf(szPath, sizeof(szPath), "/sys/class/net/can%u/can_filters/reg_rxm0", u32Bus);
    struct stat stFile;
    if (BRD_Stat(szPath, &stFile) != 0) {
        /* a controller without filter registers is accepted */
        CAN_LOG("no can_filters %d", errno);
        i32 i32Up = DRV_CanUp(u32Bus);
        if (i32Up != 0) {
            CAN_LOG("can%u up err %d", u32Bus, i32Up);
        }
        return i32Up;
    }
    CAN_LOG("can%u mask=0x%x filter=0x%x", u32Bus, u32Mask, u32Filter);
    snprintf(szText, sizeof(szText), "0x%x", u32Mask);
    // The mask is written even when it is 0, so that a mask from an earlier setup does not stay in
    // force.
    if (WriteSysfs(szPath, szText) != 0) {
        CAN_LOG("write err %d", errno);
        return -1;
    }
    if (u32Mask != 0) {
        snprintf(szText, sizeof(szText), "0x%x", u32Filter);
        // Both filter registers get the same code, so it makes no difference which of the two a
        // frame is compared with.
        for (u32 u32Reg = 0; u32Reg < 2; ++u32Reg) {
            snprintf(szPath, sizeof(szPath), "/sys/class/net/can%u/can_filters/reg_rxfilter%u", u32Bus, u32Reg);
            int iRet = WriteSysfs(szPath, szText);
            if (iRet == -1) {
                CAN_LOG("open reg_rxfilter%u err %d", u32Reg, errno);
                return -1;
            }
            if (iRet != 0) {
                CAN_LOG("write err %d", errno);
                return -1;
            }
        }
    }
    i32 i32Up = DRV_CanUp(u32Bus);
    if (i32Up != 0) {
        CAN_LOG("can%u up err %d", u32Bus, i32Up);
        return -1;
    }
    return 0;
}

// The task is stopped before any socket is closed or index cleared, because it uses them without a
// lock. Unlike normal operation this also clears the debug and drop counters.
void DRV_CanResetForTest(void)
{
    if (g_bTaskStarted.load()) {
        g_bTaskStop.store(true);
        /* the task ends after its current select pass; its id stays valid until then */
        while (QTA_TaskIdValidate(g_u32TaskId.load()) != 0) {
            usleep(1000);
        }
    }
    for (u32 u32Bus = 0; u32Bus < DRV_CAN_BUSES; ++u32Bus) {
        CanInfo &info = g_astInfo[u32Bus];
        const int iSock = info.sock.load();
        if (iSock > 0) {
            BRD_CanClose(iSock);
        }
        info.open.store(0);
        info.notify.store(0);
        info.task.store(0);
        info.events.store(0);
        info.sock.store(0);
        info.head.store(0);
        info.tail.store(0);   /* the ring itself stays allocated */
        g_astDebug[u32Bus] = DrvCanDebug{};
        g_au32Dropped[u32Bus].store(0);
    }
    g_bTaskStarted.store(false);
    g_u32TaskId.store(0);
    // Cleared last, when the old task has ended; left set, it would make the task of the next
    // DRV_CanInit end at once.
    g_bTaskStop.store(false);
}

// Nothing is stored in the bus's state until the socket is fully set up, except the ring, which
// may be reused. Each failure after BRD_CanSocket closes the socket, so a failed call leaves the
// bus not open and can be repeated.
i32 DRV_CanInit(u16 u16Id, const DrvCanPara *pstPara)
{
    i32 i32Cfg = DRV_CfgInit();
    if (i32Cfg < 0) {
        CAN_LOG("DRV_CfgInit err %d", i32Cfg);
        return -1;
    }
    u32 u32Bus = u16Id & 0xFFu;
    CanInfo *pInfo = (u32Bus < DRV_CAN_BUSES) ? &g_astInfo[u32Bus] : nullptr;
    CAN_LOG("init can%u, info=0x%x, debug=0x%x", u32Bus, static_cast<unsigned>(reinterpret_cast<uintptr_t>(pInfo)),
            static_cast<unsigned>(reinterpret_cast<uintptr_t>(pInfo != nullptr ? &g_astDebug[u32Bus] : nullptr)));
    if (pInfo == nullptr) {
        CAN_LOG("CAN%u not exist!", u32Bus);
        return -1;
    }
    CanInfo &info = *pInfo;
    // Comes before the check of pstPara, so on an open bus new parameters are ignored and even a
    // null pointer gives 0.
    if (info.open.load() == 1) {
        return 0;
    }
    if (pstPara == nullptr) {
        CAN_LOG("para err");
        return -1;
    }
    int iSock = BRD_CanSocket();
    if (iSock < 0) {
        CAN_LOG("CAN%u open err %d", u32Bus, iSock);
        return -1;
    }
    i32 i32Ret = DRV_CanSetBitrate(u32Bus, pstPara->bitrate);
    if (i32Ret != 0) {
        CAN_LOG("CAN%u set baudrate err %d", u32Bus, i32Ret);
        BRD_CanClose(iSock);
        return -1;
    }
    i32Ret = DRV_CanSetFilter(u32Bus, pstPara->mask, pstPara->filter);
    if (i32Ret != 0) {
        CAN_LOG("CAN%u set filter err %d", u32Bus, i32Ret);
        BRD_CanClose(iSock);
        return -1;
    }
    char szIf[IFNAMSIZ];
    IfName(u32Bus, szIf, sizeof(szIf));
    int iIndex = BRD_CanIfIndex(szIf);
    if (iIndex < 0) {
        CAN_LOG("ioctl CAN%u err %d", u32Bus, iIndex);
        BRD_CanClose(iSock);
        return -1;
    }
    if (BRD_CanBind(iSock, iIndex) != 0) {
        CAN_LOG("bind CAN%u err %d", u32Bus, errno);
        BRD_CanClose(iSock);
        return -1;
    }
    int iFlags = fcntl(iSock, F_GETFL);
    if (iFlags < 0) {
        CAN_LOG("CAN%u get flags error %d", u32Bus, iFlags);
        BRD_CanClose(iSock);
        return -1;
    }
    // The flags read above are kept and O_NONBLOCK is added; CanTask needs it to know when a
    // socket is drained.
    if (fcntl(iSock, F_SETFL, iFlags | O_NONBLOCK) < 0) {
        CAN_LOG("CAN%u set flags error", u32Bus);
        BRD_CanClose(iSock);
        return -1;
    }
    // Asks for 32768 bytes, room for frames that arrive while the adapter task is busy or waiting
    // to run.
    int iRcv = kRcvBuf;
    if (setsockopt(iSock, SOL_SOCKET, SO_RCVBUF, &iRcv, sizeof(iRcv)) != 0) {
        CAN_LOG("CAN%u setsockopt error", u32Bus);
        BRD_CanClose(iSock);
        return -1;
    }
    // A ring left by an earlier opening is used again, so there is at most one allocation per bus.
    if (info.ring.load() == nullptr) {
        DrvCanFrame *pstRing = new (std::nothrow) DrvCanFrame[DRV_CAN_RING];
        if (pstRing == nullptr) {
            CAN_LOG("CAN%u malloc err", u32Bus);
            BRD_CanClose(iSock);
            return -1;
        }
        info.ring.store(pstRing);
    }
    // The ring is in place before the bus is announced. CanTask takes a bus only when open is 1
    // and sock is above 0, so one caught between these two stores just waits for the next pass.
    info.sock.store(iSock);
    info.open.store(1);
    u32 u32Sema = DRV_AdpSemaCom();
    // Buses may be opened from different tasks. The semaphore makes the test and the creation one
    // step, so that two of them cannot both start an adapter task.
    QTA_SemaP(u32Sema, 0);
    if (!g_bTaskStarted.load()) {
        u32 u32Task = 0;
        const u32 au32Args[4] = {0, 0, 0, 0};
        if (QTA_TaskCreate("adp_can_task", &u32Task, CanTask, kTaskPriority, kTaskStack, 0, au32Args) == QTA_OK) {
            g_u32TaskId.store(u32Task);
            g_bTaskStarted.store(true);
        } else {
            CAN_LOG("creat adp_can_task err");
        }
    }
    QTA_SemaV(u32Sema);
    return 0;
}

i32 DRV_CanCtl(u16 u16Id, u8 u8Cmd, u32 *pu32Arg)
{
    int iBus = BusOf(u16Id);
    if (iBus < 0) {
        return -1;
    }
    u32 u32Bus = static_cast<u32>(iBus);
    CanInfo &info = g_astInfo[u32Bus];
    if (info.sock.load() <= 0) {
        CAN_LOG("CAN%u not open %d", u32Bus, info.sock.load());
        return -1;
    }
    // Only these commands read pu32Arg. A restart, or a command without a case, may come with a
    // null pointer.
    bool bNeedsArg = u8Cmd == DRV_CAN_CMD_NOTIFY || u8Cmd == DRV_CAN_CMD_BITRATE || u8Cmd == DRV_CAN_CMD_ENABLE;
    if (bNeedsArg && pu32Arg == nullptr) {
        CAN_LOG("para err");
        return -1;
    }
    switch (u8Cmd) {
    case DRV_CAN_CMD_NOTIFY:
        info.task.store(pu32Arg[0]);
        info.events.store(pu32Arg[1]);
        // Set last: the adapter task reads task and events once it sees 1 here, so both must be
        // filled by then.
        info.notify.store(1);
        return 0;
    case DRV_CAN_CMD_RESTART:
        // Up is tried only after down has succeeded.
        return (DRV_CanDown(u32Bus) == 0 && DRV_CanUp(u32Bus) == 0) ? 0 : -1;
    case DRV_CAN_CMD_BITRATE:
        return (DRV_CanSetBitrate(u32Bus, pu32Arg[0]) == 0) ? 0 : -1;
    case DRV_CAN_CMD_ENABLE:
        if (pu32Arg[0] != 0) {
            CAN_LOG("Enable Can%u", u32Bus);
            return (DRV_CanUp(u32Bus) == 0) ? 0 : -1;
        }
        CAN_LOG("DisEnable Can%u", u32Bus);
        return (DRV_CanDown(u32Bus) == 0) ? 0 : -1;
    default:
        return 0;
    }
}

// Runs in the caller's task and moves only tail, so a bus must have a single reader. Frames beyond
// u8Max stay for the next call.
i32 DRV_CanRead(u16 u16Id, DrvCanFrame *pstFrames, u8 u8Max)
{
    int iBus = BusOf(u16Id);
    if (iBus < 0) {
        return -1;
    }
    CanInfo &info = g_astInfo[iBus];
    if (info.sock.load() <= 0) {
        CAN_LOG("CAN%d not open %d", iBus, info.sock.load());
        return -1;
    }
    DrvCanDebug &debug = g_astDebug[iBus];
    ++debug.u32ReadCalls;
    DrvCanFrame *pstRing = info.ring.load();
    // A null buffer takes nothing from the ring and gives 0, yet counts as a read call.
    if (pstRing == nullptr || pstFrames == nullptr) {
        return 0;
    }
    // Read once, so frames that arrive during the copy are left for the next call.
    u32 u32Head = info.head.load();
    if (u32Head >= DRV_CAN_RING) {
        CAN_LOG("CAN%d warning", iBus);
        u32Head = 0;
    }
    u32 u32Tail = info.tail.load();
    u32 u32Copied = 0;
    // With tail 248, head 1 and room for 10 frames, the loop copies slots 248, 249 and 0, then
    // stops with tail 1 and a count of 3.
    while (u32Tail != u32Head && u32Copied < u8Max) {
        pstFrames[u32Copied++] = pstRing[u32Tail];
        u32Tail = (u32Tail + 1) % DRV_CAN_RING;
    }
    // Tail moves after the copy. Moving it earlier would let RingPut refill slots that are still
    // being read.
    info.tail.store(static_cast<u8>(u32Tail));
    debug.u32FramesDelivered += u32Copied;
    return static_cast<i32>(u32Copied);
}

i32 DRV_CanWrite(u16 u16Id, const DrvCanFrame *pstFrames, i32 i32Count)
{
    int iBus = BusOf(u16Id);
    if (iBus < 0) {
        return -1;
    }
    CanInfo &info = g_astInfo[iBus];
    int iSock = info.sock.load();
    if (iSock <= 0) {
        CAN_LOG("CAN%d not open %d", iBus, iSock);
        return -1;
    }
    DrvCanDebug &debug = g_astDebug[iBus];
    ++debug.u32WriteCalls;
    i32 i32Done = 0;
    // A null pointer or a count of 0 or less sends nothing and gives 0.
    for (i32 i = 0; pstFrames != nullptr && i < i32Count; ++i) {
        u8 au8Raw[kFrameBytes] = {0};
        // Each frame goes out as extended: 0x1FFF1200 becomes 0x9FFF1200 on the socket, whatever
        // the caller had in bit 31.
        u32 u32Id = pstFrames[i].id | kEffFlag;
        memcpy(au8Raw, &u32Id, sizeof(u32Id));
        au8Raw[4] = (pstFrames[i].length <= 8) ? pstFrames[i].length : 8;
        memcpy(au8Raw + 8, pstFrames[i].data, 8);
        // Stops at the first frame that is not taken, so the frames sent are the first ones in
        // order and the caller can go on from the returned count. If the very first fails, the
        // result is 0 and not -1.
        if (BRD_CanSend(iSock, au8Raw, sizeof(au8Raw)) < 1) {
            break;
        }
        ++i32Done;
    }
    debug.u32FramesWritten += static_cast<u32>(i32Done);
    return i32Done;
}

// Checks the high byte of the id as well, which the read, write and control calls do not.
i32 DRV_CanGetDebug(u16 u16Id, const DrvCanDebug **ppstDebug)
{
    u32 u32Bus = u16Id & 0xFFu;
    if ((u16Id & 0xFF00u) != CAN0_ID || u32Bus >= DRV_CAN_BUSES || ppstDebug == nullptr) {
        return -1;
    }
    *ppstDebug = &g_astDebug[u32Bus];
    return 0;
}

// A bad bus number gives 0, the same as a bus that has dropped nothing.
u32 DRV_CanDropped(u16 u16Id)
{
    u32 u32Bus = u16Id & 0xFFu;
    return (u32Bus < DRV_CAN_BUSES) ? g_au32Dropped[u32Bus].load() : 0u;
}
