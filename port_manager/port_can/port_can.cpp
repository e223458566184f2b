/*
 * The CAN energy port (see port_can.h). The main task handles messages,
 * sends, the allocation timer's steps, the announcement and the table check;
 * the receive task reads, reassembles and delivers. The receive side is
 * used under one lock per port, as the main task delivers own frames
 * locally through it.
 */
#include "port_can.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "can_addr.h"
#include "can_frames.h"
#include "drv_can.h"
#include "heart_beat.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_public.h"
#include "msg_manager.h"
#include "qta.h"

namespace {

// Both tasks of a port get this stack size in StartPort.
constexpr u32 kStack = 1280;
constexpr u32 kWriteWaitMs = 10;
constexpr u16 kDefaultPeriod = 5;

// One port: its registration table, the receive side, the address allocation and the ids of the
// two tasks that drive them. rx and addr are built from table, so table must stay declared above
// them, as members are initialised in declaration order.
struct CanPort {
    CanPort(const CanPortPara &p, CanAddrAlloc::Io io)
        : rx(table), addr(table, CanAddrConfig{p.u32Token, p.u8Default, static_cast<u8>(p.u8Fixed & 1), p.u8Lowest,
                                               p.u8Highest},
                          std::move(io))
    {
    }
    CanRegTable table;
    CanReceiver rx;
    // Guards rx. The receive task takes it to feed and age the receiver, the main task to run an
    // own frame through it in DeliverLocally. Handlers set on rx run with it held, so they must
    // not lock it again.
    std::mutex rxMtx;
    CanAddrAlloc addr;
    u16 u16Module = 0;
    u16 u16Device = 0;
    // 0 until StartPort stores the id. A new task finds its port by comparing its own id with this
    // one, so it may run before the store and simply keeps looking.
    std::atomic<u32> mainTask{0};
    std::atomic<u32> rxTask{0};
    bool bOwnDeliver = false;
    bool bAnnounce = false;
    u16 u16Period = kDefaultPeriod;
    std::atomic<u16> seconds{0};
};

// Slots are filled from 0 upwards, and s_u32Ports is raised only after the slot is set. Loops
// bounded by that count therefore read filled slots.
CanPort *s_apPorts[4] = {};
std::atomic<u32> s_u32Ports{0};
u32 s_u32SecondTimer = 0;
u32 s_u32TickTimer = 0;

/* Writes one frame with up to u8Tries attempts (0: 10), 10 ms apart. */
bool WriteFrame(const CanPort &port, const DrvCanFrame &stFrame, u8 u8Tries)
{
    u32 u32Tries = (u8Tries == 0) ? CAN_DEFAULT_TRIES : u8Tries;
    for (u32 i = 1; i <= u32Tries; ++i) {
        i32 i32Ret = DRV_CanWrite(port.u16Device, &stFrame, 1);
        // 1 means the frame was taken, 0 that it is worth another try after a pause; any other
        // result ends the attempts at once.
        if (i32Ret == 1) {
            return true;
        }
        if (i32Ret != 0) {
            IVRA_LOG(port.u16Module, i32Ret == -1 ? IVRA_LOG_WRN : IVRA_LOG_ERR, "%d", i32Ret);
            break;
        }
        IVRA_LOG(port.u16Module, IVRA_LOG_DBG, "%d", static_cast<int>(i));
        QTA_TaskDelay(kWriteWaitMs);
    }
    // Reached when the port gives up. The default 10 tries have then spent about 100 ms in delays
    // on the calling task.
    IVRA_HeartBeatFeed();
    return false;
}

// Turns collected deliveries into messages for their modules. When no message can be allocated
// that delivery is dropped and the next one is still tried.
void Post(const CanPort &port, const std::vector<CanDelivery> &out)
{
    for (const CanDelivery &d : out) {
        MsgHead *pstMsg = IVRA_MsgAlloc(port.u16Module, d.u16Type, 0, static_cast<u16>(d.payload.size()));
        if (pstMsg == nullptr) {
            continue;
        }
        memcpy(IVRA_MsgPayload(pstMsg), d.payload.data(), d.payload.size());
        // After a successful post the receiving module owns the message; after a failed one it
        // still belongs to this port and has to be freed here.
        if (IVRA_MsgPost(d.u16Module, pstMsg, 0) != 0) {
            IVRA_MsgFree(pstMsg);
        }
    }
}

/* An energy frame the port sends to itself or to all, seen by its own registrations. */
void DeliverLocally(CanPort &port, const DrvCanFrame &stFrame)
{
    // Deliveries are collected under the lock and posted after it is released, so the receive task
    // does not wait for allocation and posting.
    std::vector<CanDelivery> out;
    {
        std::lock_guard<std::mutex> lock(port.rxMtx);
        // The allocation can change the own address at any conflict, so the receiver is given the
        // current one before each frame.
        port.rx.SetOwn(port.addr.Own());
        port.rx.Energy(stFrame, &out);
    }
    Post(port, out);
}

// Sends for an energy-layout protocol. The payload starts with destination and protocol; the
// message type decides between a single frame and a block.
void SendEnergy(CanPort &port, const MsgHead *pstMsg)
{
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    u16 u16Len = pstMsg->u16PayloadLen;
    u8 u8Own = port.addr.Own();
    // Own delivery applies to the own address and to broadcast, and only with the option set. With
    // own address 5, a send to 5 stays local, a broadcast goes both ways and a send to 7 only to
    // the bus. Without the option a send to 5 goes to the bus as well.
    bool bLocal = port.bOwnDeliver && u16Len >= 1 && (pu8[0] == u8Own || pu8[0] == CAN_BROADCAST);
    bool bOnlyLocal = bLocal && pu8[0] == u8Own;
    CanSendPlan plan;
    // PORT_SEND and PORT_CAN_SEND carry one frame each. PORT_CAN_RAW carries a block in energy
    // layout and is unrelated to CAN_LAYOUT_RAW, which HandleSend has already dealt with.
    if (pstMsg->u16MsgType != IVRA_MSG_PORT_CAN_RAW) {
        if (!CAN_EnergySendFrame(pu8, u16Len, u8Own, &plan)) {
            IVRA_LOG(port.u16Module, IVRA_LOG_ERR, "!");
            return;
        }
        if (bLocal) {
            DeliverLocally(port, plan.frames[0]);
        }
        if (!bOnlyLocal) {
            WriteFrame(port, plan.frames[0], plan.u8Tries);
        }
        return;
    }
    // A payload of exactly the head length passes and gives a block with no data.
    if (u16Len < CAN_BLOCK_HEAD_LEN) {
        IVRA_LOG(port.u16Module, IVRA_LOG_ERR, "!");
        return;
    }
    const u8 *pu8Data = pu8 + CAN_BLOCK_HEAD_LEN;
    u16 u16Data = static_cast<u16>(u16Len - CAN_BLOCK_HEAD_LEN);
    if (bLocal) {
        // A block for the port itself is delivered whole, without being cut into segments and
        // reassembled. This path does not touch rx, so it needs no rxMtx.
        CanEnergyHead stHead{};
        stHead.u8Protocol = pu8[1];
        stHead.u8Dst = pu8[0];
        stHead.u8Src = u8Own;
        stHead.u8Flag = pu8[2] & 1;
        // The command is 14 bits, low byte first; the top two bits of the second byte are masked
        // off. Bytes 0x34 0x52 give 0x1234.
        stHead.u16Cmd = static_cast<u16>(pu8[3] | ((pu8[4] & 0x3F) << 8));
        std::vector<CanDelivery> out;
        CAN_DeliverEnergy(port.table.Match(stHead.u8Protocol, stHead.u16Cmd, u8Own), stHead, pu8Data, u16Data, true,
                          &out);
        Post(port, out);
        if (bOnlyLocal) {
            return;
        }
    }
    if (!CAN_BlockSegments(pu8, pu8Data, u16Data, u8Own, &plan)) {
        IVRA_LOG(port.u16Module, IVRA_LOG_ERR, "memerr");
        return;
    }
    // Segments go out in order, and the first one that cannot be written ends the block, leaving
    // the rest unsent.
    for (const DrvCanFrame &stSeg : plan.frames) {
        if (!WriteFrame(port, stSeg, plan.u8Tries)) {
            return;
        }
    }
}

// Sends are dropped without a log while the address allocation is not ready, and when the payload
// is too short to hold the protocol byte.
void HandleSend(CanPort &port, const MsgHead *pstMsg)
{
    if (!port.addr.Ready() || pstMsg->u16PayloadLen < 2) {
        return;
    }
    u8 u8Protocol = IVRA_MsgPayload(pstMsg)[1];
    // The layout comes from the registrations, not from the message: a protocol nobody registered
    // has none and its send is logged and dropped. A module therefore has to register before it
    // sends.
    int iLayout = port.table.LayoutOf(u8Protocol);
    if (iLayout < 0) {
        IVRA_LOG(port.u16Module, IVRA_LOG_INF, "%d", u8Protocol);
        return;
    }
    if (iLayout == static_cast<int>(CAN_LAYOUT_RAW)) {
        CanSendPlan plan;
        if (!CAN_RawSendFrame(IVRA_MsgPayload(pstMsg), pstMsg->u16PayloadLen, &plan)) {
            IVRA_LOG(port.u16Module, IVRA_LOG_ERR, "!");
            return;
        }
        WriteFrame(port, plan.frames[0], plan.u8Tries);
        return;
    }
    SendEnergy(port, pstMsg);
}

// Registering and unregistering share one payload format. The module of the entry is the sender of
// the message, not a payload field.
void HandleReg(CanPort &port, const MsgHead *pstMsg)
{
    CanRegEntry stEntry;
    if (!CAN_RegParse(IVRA_MsgPayload(pstMsg), pstMsg->u16PayloadLen, pstMsg->u16SrcModule, &stEntry)) {
        return;
    }
    if (pstMsg->u16MsgType == IVRA_MSG_PORT_UNREG) {
        port.table.Release(stEntry);
        return;
    }
    IVRA_LOG(port.u16Module, IVRA_LOG_ERR, "reg %#x %#x %#x %#x %#x %#x", stEntry.u8Layout, stEntry.u8Protocol,
             stEntry.u16FirstKey, stEntry.u16LastKey, stEntry.u8Address, stEntry.u16ReplyType);
    port.table.Add(stEntry);
    IVRA_LOG(port.u16Module, IVRA_LOG_INF, "%#x %#x %#x %#x %#x %d", stEntry.u16ReplyType, stEntry.u8Protocol,
             stEntry.u16FirstKey, stEntry.u16Module, port.table.Size(), port.addr.Complete() ? 1 : 0);
    std::vector<CanDelivery> out;
    // Called after the entry is in the table. A new address report registration can get its first
    // report here instead of waiting for the next change on the bus.
    port.addr.Registered(stEntry, &out);
    Post(port, out);
}

void DrainQueue(CanPort &port)
{
    MsgHead *pstMsg = nullptr;
    // The event is a single bit and cannot say how many messages wait, so the queue is read until
    // it yields none.
    while (IVRA_MsgRecv(port.u16Module, &pstMsg, 0) == 0) {
        switch (pstMsg->u16MsgType) {
        case IVRA_MSG_PORT_REG:
        case IVRA_MSG_PORT_UNREG:
            HandleReg(port, pstMsg);
            break;
        case IVRA_MSG_PORT_SEND:
        case IVRA_MSG_PORT_CAN_SEND:
        case IVRA_MSG_PORT_CAN_RAW:
            HandleSend(port, pstMsg);
            break;
        default:
            break;
        }
        // Every message received is freed here, including unknown types. Handlers must neither
        // free it nor keep a pointer into it.
        IVRA_MsgFree(pstMsg);
    }
}

// Finds the port whose main or receive task is the caller. It returns null until StartPort has
// stored the ids and published the slot, which is why both tasks poll it.
CanPort *PortOfTask(bool bMain)
{
    u32 u32Me = static_cast<u32>(QTA_TaskCurrentIdGet());
    for (u32 i = 0; i < s_u32Ports.load(); ++i) {
        CanPort *pPort = s_apPorts[i];
        if (pPort != nullptr && (bMain ? pPort->mainTask.load() : pPort->rxTask.load()) == u32Me) {
            return pPort;
        }
    }
    return nullptr;
}

void MainTask(u32, u32, u32, u32)
{
    IVRA_HeartBeatReg(120);
    CanPort *pPort = nullptr;
    while ((pPort = PortOfTask(true)) == nullptr) {
        QTA_TaskDelay(10);
    }
    CanPort &port = *pPort;
    // The first claim is sent from here, once the port is published and its driver has been
    // initialised.
    port.addr.Start();
    const u32 u32Mask = CAN_PORT_EV_MSG | CAN_PORT_EV_ALLOC | CAN_PORT_EV_SECOND | CAN_PORT_EV_ANNOUNCE |
                        CAN_PORT_EV_CHECK;
    for (;;) {
        u32 u32Ev = 0;
        if (QTA_EventRead(u32Mask, QTA_EVENT_ANY, 0, &u32Ev) != 0) {
            continue;
        }
        std::vector<CanDelivery> out;
        // Expiry is handled before the queue: the port can be ready once Expired has run, and
        // HandleSend would drop sends drained earlier in the same pass.
        if ((u32Ev & CAN_PORT_EV_ALLOC) != 0) {
            port.addr.Expired(&out);
        }
        if ((u32Ev & CAN_PORT_EV_MSG) != 0) {
            DrainQueue(port);
        }
        if ((u32Ev & CAN_PORT_EV_ANNOUNCE) != 0) {
            port.addr.Announce();
        }
        if ((u32Ev & CAN_PORT_EV_CHECK) != 0) {
            port.addr.Check(&out);
        }
        Post(port, out);
        if ((u32Ev & CAN_PORT_EV_SECOND) != 0) {
            IVRA_HeartBeatFeed();
        }
    }
}

// Reads one frame at a time until the driver has no more, as one receive event may stand for
// several frames. The heartbeat is fed on every pass because a long burst keeps the task away from
// its one-second feed.
void ReadFrames(CanPort &port)
{
    for (;;) {
        IVRA_HeartBeatFeed();
        DrvCanFrame stFrame{};
        i32 i32Got = DRV_CanRead(port.u16Device, &stFrame, 1);
        if (i32Got == 0) {
            return;
        }
        if (i32Got != 1) {
            IVRA_LOG(port.u16Module, IVRA_LOG_ERR, "!");
            return;
        }
        std::vector<CanDelivery> out;
        {
            std::lock_guard<std::mutex> lock(port.rxMtx);
            port.rx.SetOwn(port.addr.Own());
            port.rx.Frame(stFrame, &out);
        }
        Post(port, out);
    }
}

void RxTask(u32, u32, u32, u32)
{
    IVRA_HeartBeatReg(120);
    CanPort *pPort = nullptr;
    while ((pPort = PortOfTask(false)) == nullptr) {
        QTA_TaskDelay(10);
    }
    CanPort &port = *pPort;
    for (;;) {
        u32 u32Ev = 0;
        if (QTA_EventRead(CAN_PORT_EV_RX | CAN_PORT_EV_SECOND | CAN_PORT_EV_BUSERR, QTA_EVENT_ANY, 0, &u32Ev) != 0) {
            continue;
        }
        if ((u32Ev & CAN_PORT_EV_RX) != 0) {
            ReadFrames(port);
        }
        if ((u32Ev & CAN_PORT_EV_SECOND) != 0) {
            std::lock_guard<std::mutex> lock(port.rxMtx);
            // Aging shares the lock with frame handling, so a reassembly is not aged while the
            // main task feeds the receiver.
            port.rx.Age();
            IVRA_HeartBeatFeed();
        }
    }
}

// Runs each second for all ports and only raises events; the work is left to the tasks.
void SecondTimer(uintptr_t)
{
    for (u32 i = 0; i < s_u32Ports.load(); ++i) {
        CanPort &port = *s_apPorts[i];
        QTA_EventWrite(port.rxTask.load(), CAN_PORT_EV_SECOND);
        QTA_EventWrite(port.mainTask.load(), CAN_PORT_EV_SECOND);
        u16 u16S = static_cast<u16>(port.seconds.load() + 1);
        port.seconds.store(u16S);
        // With period 5 the announcement is raised at seconds 5, 10 and so on up to 30. The period
        // is never 0, as StartPort replaces 0 by the default.
        if (port.bAnnounce && u16S % port.u16Period == 0) {
            QTA_EventWrite(port.mainTask.load(), CAN_PORT_EV_ANNOUNCE);
        }
        // With period 5 the count restarts at 31, which is when the table check is raised. If the
        // allocation timer runs at that moment, the check is skipped for this cycle.
        if (u16S > 6 * port.u16Period) {
            port.seconds.store(0);
            if (!port.addr.TimerRunning()) {
                QTA_EventWrite(port.mainTask.load(), CAN_PORT_EV_CHECK);
            }
        }
    }
}

void TickTimer(uintptr_t)
{
    for (u32 i = 0; i < s_u32Ports.load(); ++i) {
        CanPort &port = *s_apPorts[i];
        // The expiry is only signalled, because Expired can write frames and WriteFrame may delay
        // its caller.
        if (port.addr.Tick()) {
            QTA_EventWrite(port.mainTask.load(), CAN_PORT_EV_ALLOC);
        }
    }
}

u16 StartPort(const PortTableItem &stRow, u32 k, u8 *pu8Priority)
{
    CanPortPara stPara{};
    if (stRow.pProtocolPara == nullptr || stRow.pLinkPara == nullptr) {
        return 1;
    }
    memcpy(&stPara, stRow.pProtocolPara, sizeof(stPara));
    // A range of one address leaves nothing to move to in a conflict, so it is accepted only with
    // the fixed bit set.
    if (stPara.u8Lowest == stPara.u8Highest && (stPara.u8Fixed & 1) == 0) {
        return 1;
    }
    /* the writer of the allocation reaches the port it belongs to */
    auto pCell = std::make_shared<CanPort *>(nullptr);
    CanAddrAlloc::Io io;
    // The callbacks are needed to construct the port, before its address is known. The shared cell
    // starts null and is filled right after construction, so nothing may call write until then;
    // MainTask makes the first call through Start.
    io.write = [pCell](const DrvCanFrame &f) { return WriteFrame(**pCell, f, CAN_DEFAULT_TRIES); };
    io.tick = [] {
        u32 u32Low = 0;
        u32 u32High = 0;
        QTA_GetCpuTick(&u32Low, &u32High);
        return u32Low;
    };
    u16 u16Module = stRow.u16PortModule;
    io.log = [u16Module](const char *psz) { IVRA_LOG(u16Module, IVRA_LOG_ERR, "%s", psz); };
    CanPort *pPort = new (std::nothrow) CanPort(stPara, io);
    if (pPort == nullptr) {
        return IVRA_ERR_PORT_NOMEM;
    }
    *pCell = pPort;
    // Address frames reach the allocation from inside the receiver, on whichever task is running
    // it and with rxMtx held. An answer to a claim may thus be written from the receive task.
    pPort->rx.SetAddrHandler([pPort](const CanEnergyHead &stHead) { pPort->addr.Frame(stHead); });
    pPort->rx.SetLogger([u16Module](const char *psz) { IVRA_LOG(u16Module, IVRA_LOG_ERR, "%s", psz); });
    CanPort &port = *pPort;
    port.u16Module = stRow.u16PortModule;
    port.u16Device = stRow.u16DeviceId;
    port.bOwnDeliver = (stPara.u8Options & 1) != 0;
    port.bAnnounce = (stPara.u8Options & 2) != 0;
    port.u16Period = (stPara.u8Period == 0) ? kDefaultPeriod : stPara.u8Period;
    if (DRV_CanInit(port.u16Device, static_cast<const DrvCanPara *>(stRow.pLinkPara)) != 0) {
        return 0x4807;
    }
    // Port 0 gets CAN00 and CAN01, port 1 gets CAN10 and CAN12. The single digits rely on k
    // staying below 4, the size of s_apPorts.
    char szMain[6] = {'C', 'A', 'N', static_cast<char>('0' + k), '0', '\0'};
    char szRx[6] = {'C', 'A', 'N', static_cast<char>('0' + k), static_cast<char>('1' + k), '\0'};
    u32 u32Handle = 0;
    if (QTA_HandleInitialize(szMain, &u32Handle) != 0) {
        return 1;
    }
    (*pu8Priority)--;
    const u32 au32Args[4] = {k, 0, 0, 0};
    u32 u32Main = 0;
    u32 u32Rx = 0;
    // A port uses two priority values: with 100 coming in, the main task gets 99 and the receive
    // task 100, and the caller's decrement leaves 98 for the next port.
    if (QTA_TaskCreate(szMain, &u32Main, MainTask, *pu8Priority, kStack, 0, au32Args) != 0 ||
        QTA_TaskCreate(szRx, &u32Rx, RxTask, *pu8Priority + 1u, kStack, 0, au32Args) != 0) {
        return IVRA_ERR_PORT_TASK;
    }
    // Ids first, then the slot, then the count: the timers and the task lookup trust the count and
    // use every slot below it.
    port.mainTask.store(u32Main);
    port.rxTask.store(u32Rx);
    s_apPorts[k] = pPort;
    s_u32Ports.store(k + 1);
    if (IVRA_MsgModuleReg(port.u16Module, u32Main, CAN_PORT_EV_MSG, CAN_PORT_QUEUE) != 0) {
        return IVRA_ERR_PORT_MODULE_REG;
    }
    // Each pair names the task to wake and the event bit to raise for it.
    u32 au32Rx[2] = {u32Rx, CAN_PORT_EV_RX};
    u32 au32Err[2] = {u32Rx, CAN_PORT_EV_BUSERR};
    if (DRV_CanCtl(port.u16Device, DRV_CAN_CMD_NOTIFY, au32Rx) != 0 || DRV_CanCtl(port.u16Device, 1, au32Err) != 0) {
        return 0x4808;
    }
    return 0;
}

}  // namespace

u16 IVRA_PortCanInit(const PortTableItem *pstTable, u16 u16Rows, u8 *pu8Priority)
{
    if (pstTable == nullptr || u16Rows == 0 || pu8Priority == nullptr) {
        return IVRA_ERR_PORT_PARAM;
    }
    u8 u8Rows = static_cast<u8>(u16Rows);
    // A table without a CAN row is not an error; no task or timer is started.
    if (IVRA_PortTableCount(pstTable, u8Rows, IVRA_PORT_PROTO_CAN_ENERGY) == 0) {
        return 0;
    }
    u32 k = 0;
    // k counts CAN rows, not table rows, so the slots stay contiguous. CAN rows beyond the fourth
    // are ignored.
    for (u8 i = 0; i < u8Rows && k < sizeof(s_apPorts) / sizeof(s_apPorts[0]); ++i) {
        if (pstTable[i].u8ProtocolType != IVRA_PORT_PROTO_CAN_ENERGY) {
            continue;
        }
        u16 u16Ret = StartPort(pstTable[i], k, pu8Priority);
        if (u16Ret != 0) {
            return u16Ret;
        }
        (*pu8Priority)--;
        ++k;
    }
    // One pair of timers serves all ports, started after the last port is up.
    if (QTA_ReltmrCbkStart(&s_u32SecondTimer, IVRA_GetPublicHandle(), 1000, 0, 0, QTA_TIMER_PERIODIC, SecondTimer) !=
            0 ||
        QTA_ReltmrCbkStart(&s_u32TickTimer, IVRA_GetPublicHandle(), 10, 0, 0, QTA_TIMER_PERIODIC, TickTimer) != 0) {
        IVRA_LOG(IVRA_MODULE_PORT_CAN, IVRA_LOG_ERR, "%#x", 1);
        return 1;
    }
    return 0;
}

u16 IVRA_PortCanState(u8 *pu8Own, u8 *pu8Ready, u8 *pu8Complete)
{
    if (s_u32Ports.load() == 0 || s_apPorts[0] == nullptr) {
        return 1;
    }
    const CanPort &port = *s_apPorts[0];
    // A null pointer skips that value, so callers can ask for just one.
    if (pu8Own != nullptr) {
        *pu8Own = port.addr.Own();
    }
    if (pu8Ready != nullptr) {
        *pu8Ready = port.addr.Ready() ? 1 : 0;
    }
    if (pu8Complete != nullptr) {
        *pu8Complete = port.addr.Complete() ? 1 : 0;
    }
    return 0;
}
