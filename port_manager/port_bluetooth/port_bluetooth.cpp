/*
 * "BlueT<k>": the Bluetooth port tasks, one per port-table row of protocol
 * type 4. Not started by the unit's start-up.
 */
#include "port_bluetooth.h"

#include <string.h>

#include "drv_uart.h"
#include "ivra_fault_mgr.h"
#include "heart_beat.h"
#include "ivra_log.h"
#include "ivra_msg_types.h"
#include "ivra_port.h"
#include "ivra_public.h"
#include "msg_manager.h"
#include "qta.h"

namespace {

// Links Bluetooth peers on a UART with a module that decides about them and answers them. Each
// port has one task, woken by event bits for messages, received bytes and the timer, and it alone
// works on its BtPort once running. Received frames are joined into a message, the peer is
// classified, and the message goes to the module under a request id kept in the send table. The
// module's reply carries that id back, which finds the peer to send to. A raw command takes over
// the line for a while; queued messages then wait until its answer ends or times out.
constexpr u32 kMsgBit = 0x1;
constexpr u32 kRxBit = 0x2;
constexpr u32 kTimeoutBit = 0x4;
constexpr u32 kQueue = 32;
constexpr u32 kStack = 848;
// Time for the first frame of a message, counted from the read that found the receiver idle.
constexpr u32 kFirstByteMs = 200;
// Runs from one accepted segment and must cover the whole next frame, not just its start.
constexpr u32 kNextSegmentMs = 50;
// Restarted with every byte of a raw answer, so it limits the gaps and not the total time.
constexpr u32 kDirectMs = 100;

struct BtPort {
    u32 u32TaskId;
    u32 u32Handle;
    u16 u16Module;
    u16 u16Device;
    u8 au8Own[BT_ADDR_LEN];
    u32 u32Timer;
    u64 u64Deadline;           /* 0: no timer running */
    // Follows the sender of the latest registration or handled message, so deliveries go to that
    // module.
    u16 u16Answer;             /* module the port answers */
    u8 au8Reg[2];
    // Messages held here belong to the port until TakeQueued frees them.
    MsgHead *apstQueue[kQueue];
    u32 u32Queued;
    BtPeers stPeers;
    BtSendTable stSend;
    bool bDirect;
    u8 u8DirectOption;
    u16 u16DirectSent;         /* length of the raw command */
    u16 u16DirectSeq;
    u8 au8Direct[BT_FRAME_MAX];
    u16 u16DirectCount;
    BtRx stRx;
};

// Set once by IVRA_PortBtInit; tasks and timers refer to a port by its index in this array.
BtPort *s_pstPorts = nullptr;
u32 s_u32Ports = 0;

u64 NowMs()
{
    u32 u32High = 0;
    u32 u32Low = 0;
    QTA_MillSecNow(&u32High, &u32Low);
    return static_cast<u64>(u32High) << 32 | u32Low;
}

// Just signals the task, so the port's state is not changed from the timer's context. The task id
// is 0 until the init function has stored it.
void TimerCallback(uintptr_t uIndex)
{
    if (uIndex < s_u32Ports && s_pstPorts[uIndex].u32TaskId != 0) {
        QTA_EventWrite(s_pstPorts[uIndex].u32TaskId, kTimeoutBit);
    }
}

void StopTimer(BtPort &stPort)
{
    if (stPort.u32Timer != 0) {
        QTA_ReltmrStop(&stPort.u32Timer);
        stPort.u32Timer = 0;
    }
    // A timeout event already on its way now finds no deadline and is ignored by OnTimeout.
    stPort.u64Deadline = 0;
}

void StartTimer(BtPort &stPort, u32 u32Ms)
{
    StopTimer(stPort);
    uintptr_t uIndex = static_cast<uintptr_t>(&stPort - s_pstPorts);
    /* read before the start, so the timer never fires ahead of the deadline */
    u64 u64Deadline = NowMs() + u32Ms;
    if (QTA_ReltmrCbkStart(&stPort.u32Timer, stPort.u32Handle, u32Ms, 0, uIndex, QTA_TIMER_ONCE, TimerCallback) == 0) {
        stPort.u64Deadline = u64Deadline;
    }
}

/* Event 4: a reception or a raw command that did not end in time. A stale
 * event of a timer stopped meanwhile finds no deadline, or one still ahead. */
void OnTimeout(BtPort &stPort)
{
    if (stPort.u64Deadline == 0 || NowMs() < stPort.u64Deadline) {
        return;
    }
    // A one-shot timer has ended by now, so its id is forgotten without a stop.
    stPort.u32Timer = 0;
    stPort.u64Deadline = 0;
    if (stPort.stRx.u16Count != 0 || stPort.stRx.u16MsgLen != 0 || stPort.bDirect) {
        IVRA_LOG(stPort.u16Module, IVRA_LOG_WRN, "timeout %d %d %d", stPort.stRx.u16Count, stPort.stRx.u16MsgLen,
                 stPort.bDirect ? 1 : 0);
    }
    BtRxClear(&stPort.stRx);
    // No answer is sent for a raw command that timed out. Clearing the flag lets TakeQueued
    // continue in the same pass of the task.
    stPort.bDirect = false;
    stPort.u16DirectCount = 0;
}

// On success the message belongs to the receiver and must not be touched again; on failure it is
// still the port's and is freed here.
void Post(BtPort &stPort, MsgHead *pstMsg)
{
    if (IVRA_MsgPost(stPort.u16Answer, pstMsg, 1) != 0) {
        IVRA_LOG(stPort.u16Module, IVRA_LOG_ERR, "Err: Send msg!");
        IVRA_MsgFree(pstMsg);
    }
}

/* ---- to the peers ---- */

void WriteFrame(void *pCtx, const u8 *pu8Frame, u16 u16Len)
{
    BtPort &stPort = *static_cast<BtPort *>(pCtx);
    IVRA_TraceBytes("bt >>", pu8Frame, u16Len, __FILE__, __LINE__);
    if (DRV_UartWrite(stPort.u16Device, pu8Frame, u16Len) != u16Len) {
        IVRA_LOG(stPort.u16Module, IVRA_LOG_ERR, "Err: Driver write.");
    }
}

/* The message to the peer at the head of the send table, which then leaves it. */
void SendToHead(BtPort &stPort, const u8 *pu8Msg, u16 u16Len)
{
    // The address is read from the send table itself, so the entry may go after the last frame is
    // written and not before.
    BtSendMessage(stPort.au8Own, stPort.stSend.astEntry[0].au8Addr, pu8Msg, u16Len, WriteFrame, &stPort);
    BtSendTableDropHead(&stPort.stSend);
}

// Returns 0 when the clock cannot be read, and callers take 0 as "no time".
u32 Seconds()
{
    SysTime stNow{};
    if (IVRA_GetLocalTime(&stNow) != 0) {
        return 0;
    }
    u32 u32High = 0;
    u32 u32Low = 0;
    return QTA_SystimeSecSince1970(&stNow, &u32High, &u32Low) == 0 ? u32Low : 0;
}

void TakeMessage(BtPort &stPort, MsgHead *pstMsg)
{
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    u16 u16Len = pstMsg->u16PayloadLen;
    stPort.u16Answer = pstMsg->u16SrcModule;
    switch (pstMsg->u16MsgType) {
    case IVRA_MSG_PORT_RECV:
        // The payload is a length byte and that many bytes, for example {3, a, b, c}. The order of
        // the tests matters, as byte 0 may be read only once the payload is known to have one.
        if (u16Len >= 1 && pu8[0] != 0 && u16Len >= 1u + pu8[0] && stPort.stSend.u32Count != 0) {
            // The sequence is the request id given out by Deliver. Without a match nothing is
            // sent.
            if (BtSendTableFind(&stPort.stSend, pstMsg->u16Sequence)) {
                SendToHead(stPort, pu8 + 1, pu8[0]);
            }
        }
        break;
    case IVRA_MSG_PORT_BT_611:
        if (u16Len >= 3 && stPort.stSend.u32Count != 0 && BtSendTableFind(&stPort.stSend, pstMsg->u16Sequence)) {
            u32 u32Now = Seconds();
            // Without a time the decision is not recorded, but the peer still gets its answer.
            if (u32Now != 0) {
                // Must come before SendToHead, which removes the entry this address is read from.
                BtPeersDecide(&stPort.stPeers, stPort.stSend.astEntry[0].au8Addr, pu8[0], pu8[1], u32Now);
            }
            SendToHead(stPort, pu8, 3);
        }
        break;
    case IVRA_MSG_PORT_BT_610:
        // Option, length, then the raw bytes, which go to the device as they are, without a frame
        // around them.
        if (u16Len >= 2 && pu8[1] != 0 && u16Len >= 2u + pu8[1]) {
            i32 i32N = DRV_UartWrite(stPort.u16Device, pu8 + 2, pu8[1]);
            if (i32N != pu8[1]) {
                IVRA_LOG(stPort.u16Module, IVRA_LOG_ERR, "Err: Driver write.");
            }
            stPort.bDirect = true;
            stPort.u8DirectOption = pu8[0];
            stPort.u16DirectSent = pu8[1];
            // Kept so that the answer can go back under the command's own sequence.
            stPort.u16DirectSeq = pstMsg->u16Sequence;
            stPort.u16DirectCount = 0;
            StartTimer(stPort, kDirectMs);
        }
        break;
    default:
        break;
    }
}

/* Queued messages are taken in turn while the port is not waiting for the module's raw answer. */
void TakeQueued(BtPort &stPort)
{
    // bDirect is looked at again on each turn, because the message just handled may have been a
    // raw command that has to hold back the rest.
    while (!stPort.bDirect && stPort.u32Queued != 0) {
        MsgHead *pstMsg = stPort.apstQueue[0];
        memmove(&stPort.apstQueue[0], &stPort.apstQueue[1], (stPort.u32Queued - 1) * sizeof(MsgHead *));
        stPort.u32Queued--;
        TakeMessage(stPort, pstMsg);
        IVRA_MsgFree(pstMsg);
    }
}

// Empties the mailbox into the port's queue without acting on the messages, apart from
// registrations, which are answered at once even while a raw command is running.
void Drain(BtPort &stPort)
{
    MsgHead *pstMsg = nullptr;
    while (IVRA_MsgRecv(stPort.u16Module, &pstMsg, 1) == 0) {
        IVRA_TraceRecvMsg(pstMsg, static_cast<u16>(sizeof(MsgHead) + pstMsg->u16PayloadLen), __FILE__, __LINE__);
        if (pstMsg->u16MsgType == IVRA_MSG_PORT_REG) {
            if (pstMsg->u16PayloadLen >= 2) {
                memcpy(stPort.au8Reg, IVRA_MsgPayload(pstMsg), 2);
            }
            stPort.u16Answer = pstMsg->u16SrcModule;
            MsgHead *pstAns = IVRA_MsgAlloc(stPort.u16Module, IVRA_MSG_PORT_REG, pstMsg->u16Sequence, 1);
            if (pstAns != nullptr) {
                Post(stPort, pstAns);
            }
            IVRA_MsgFree(pstMsg);
        } else if (stPort.u32Queued < kQueue) {
            stPort.apstQueue[stPort.u32Queued++] = pstMsg;
        } else {
            // The queue is full: the message just read is dropped and reading stops.
            IVRA_MsgFree(pstMsg);
            break;
        }
        pstMsg = nullptr;
    }
}

/* ---- from the peers ---- */

void Deliver(BtPort &stPort)
{
    BtRx &stRx = stPort.stRx;
    // Leaves off the CRC. TakeFrame lets no message through with fewer than two bytes, so this
    // cannot wrap.
    u16 u16N = static_cast<u16>(stRx.u16MsgLen - 2);
    u32 u32Now = Seconds();
    // Without a time the age of the peer's records cannot be judged, so the message is dropped.
    if (u32Now == 0) {
        IVRA_LOG(stPort.u16Module, IVRA_LOG_ERR, "Err: RtcRead!");
        return;
    }
    u8 u8Byte = 0;
    u8 u8Class = BtPeersClassify(&stPort.stPeers, stRx.au8Peer, u32Now, &u8Byte);
    if (u8Class == BT_CLASS_BLOCKED || u16N > 255) {
        return;
    }
    u32 u32Request = 0;
    // A full table means 64 requests are still unanswered; the message is dropped, since its
    // answer could not be matched to a peer.
    if (!BtSendTableAdd(&stPort.stSend, stRx.au8Peer, &u32Request)) {
        return;
    }
    u16 u16Type = u8Class == BT_CLASS_ADMITTED ? IVRA_MSG_PORT_RECV : IVRA_MSG_PORT_BT_611;
    // The sequence takes the low 16 bits of the request id, the same part that BtSendTableFind
    // compares.
    MsgHead *pstMsg = IVRA_MsgAlloc(stPort.u16Module, u16Type, static_cast<u16>(u32Request), static_cast<u16>(u16N + 4));
    if (pstMsg == nullptr) {
        IVRA_LOG(stPort.u16Module, IVRA_LOG_ERR, "Err: Send msg!");
        return;
    }
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    pu8[0] = u8Byte;
    pu8[1] = static_cast<u8>(u16N);
    memcpy(pu8 + 2, stRx.au8Msg, u16N);
    IVRA_TraceSendMsg(pstMsg, static_cast<u16>(sizeof(MsgHead) + u16N + 4), __FILE__, __LINE__);
    Post(stPort, pstMsg);
}

void ReceiveFrames(BtPort &stPort)
{
    for (;;) {
        u8 au8Chunk[BT_FRAME_MAX];
        // Noted before the feed, which changes the count.
        bool bIdle = stPort.stRx.u16Count == 0;
        // At most the rest of the current frame is asked for, so the bytes fit au8Chunk and
        // nothing behind a complete message is read before it has been delivered.
        i32 i32Got = DRV_UartRead(stPort.u16Device, au8Chunk, BtRxWanted(&stPort.stRx));
        if (i32Got <= 0) {
            return;
        }
        // A frame that begins while segments are already held keeps the shorter timer set by the
        // segment before it.
        if (bIdle && stPort.stRx.u16MsgLen == 0) {
            StartTimer(stPort, kFirstByteMs);
        }
        u8 u8Ev = BtRxFeed(&stPort.stRx, stPort.au8Own, au8Chunk, static_cast<u16>(i32Got));
        if (u8Ev == BT_RX_SEGMENT) {
            StartTimer(stPort, kNextSegmentMs);
        } else if (u8Ev == BT_RX_MESSAGE) {
            StopTimer(stPort);
            Deliver(stPort);
            // Cleared after Deliver, which still reads the message and the peer from it. For a bad
            // CRC the receiver has already cleared itself.
            BtRxClear(&stPort.stRx);
        } else if (u8Ev == BT_RX_BAD_CRC) {
            StopTimer(stPort);
        }
    }
}

/* The module's answer to a raw command ends with '#'. */
void ReceiveDirect(BtPort &stPort)
{
    for (;;) {
        u16 u16Room = static_cast<u16>(sizeof(stPort.au8Direct) - stPort.u16DirectCount);
        if (u16Room == 0) {
            return;   /* no '#' within the buffer: the timer ends it */
        }
        // One byte at a time, so that reading stops right at the '#' and later bytes stay in the
        // driver.
        i32 i32Got = DRV_UartRead(stPort.u16Device, stPort.au8Direct + stPort.u16DirectCount, 1);
        if (i32Got <= 0) {
            return;
        }
        StartTimer(stPort, kDirectMs);
        u8 u8Byte = stPort.au8Direct[stPort.u16DirectCount++];
        if (u8Byte == '#') {
            break;
        }
    }
    StopTimer(stPort);
    u16 u16N = stPort.u16DirectCount;
    // With option 1 the answer holds the port's own address behind as many bytes as the command
    // had. A 5-byte command puts it at bytes 5 to 10, so at least 11 bytes are needed. TakeFrame
    // then accepts frames sent to that address.
    if (stPort.u8DirectOption == 1 && u16N >= stPort.u16DirectSent + BT_ADDR_LEN) {
        memcpy(stPort.au8Own, stPort.au8Direct + stPort.u16DirectSent, BT_ADDR_LEN);
    }
    MsgHead *pstMsg = IVRA_MsgAlloc(stPort.u16Module, IVRA_MSG_PORT_BT_610, stPort.u16DirectSeq,
                                    static_cast<u16>(u16N + 4));
    if (pstMsg != nullptr) {
        u8 *pu8 = IVRA_MsgPayload(pstMsg);
        pu8[0] = stPort.u8DirectOption;
        pu8[1] = 0;   /* the registration answer byte */
        // Fits a byte, as the buffer ends at BT_FRAME_MAX.
        pu8[2] = static_cast<u8>(u16N);
        memcpy(pu8 + 3, stPort.au8Direct, u16N);
        Post(stPort, pstMsg);
    } else {
        IVRA_LOG(stPort.u16Module, IVRA_LOG_ERR, "Err: Send msg!");
    }
    // Done whether or not the answer could be allocated; otherwise the queued messages would stay
    // held back.
    stPort.bDirect = false;
    stPort.u16DirectCount = 0;
}

void BtTask(u32 u32Index, u32, u32, u32)
{
    if (u32Index >= s_u32Ports) {
        return;
    }
    BtPort &stPort = s_pstPorts[u32Index];
    IVRA_HeartBeatReg(120);
    u32 u32Ticks = 0;
    for (;;) {
        u32 u32Events = 0;
        // Waits at most a second, so an idle port still comes round to feed the heartbeat.
        if (QTA_EventRead(kMsgBit | kRxBit | kTimeoutBit, QTA_EVENT_ANY, 1000, &u32Events) != 0) {
            u32Events = 0;
        }
        IVRA_DeadLoopCheckBegin();
        // The timeout goes first, so that a reception that has run out is cleared before new bytes
        // are added to it.
        if ((u32Events & kTimeoutBit) != 0) {
            OnTimeout(stPort);
        }
        if ((u32Events & kRxBit) != 0) {
            if (stPort.bDirect) {
                ReceiveDirect(stPort);
            } else {
                ReceiveFrames(stPort);
            }
        }
        if ((u32Events & kMsgBit) != 0) {
            Drain(stPort);
        }
        // Called on every pass and not just for new messages, because a raw command that ended
        // above may have released the queue.
        TakeQueued(stPort);
        IVRA_DeadLoopCheckEnd();
        // Fed after ten passes under load, or at once when a wait brought no event.
        if (++u32Ticks >= 10 || u32Events == 0) {
            u32Ticks = 0;
            IVRA_HeartBeatFeed();
        }
    }
}

}  // namespace

u16 IVRA_PortBtInit(const PortTableItem *pstTable, u16 u16Rows, u8 *pu8Priority)
{
    if (pstTable == nullptr || u16Rows == 0 || pu8Priority == nullptr) {
        return IVRA_ERR_PORT_PARAM;
    }
    // Capped because IVRA_PortTableCount takes the number of rows as a byte; the loop below uses
    // the same limit, so both see the same rows.
    u8 u8Rows = static_cast<u8>(u16Rows > 255 ? 255 : u16Rows);
    u8 u8Count = IVRA_PortTableCount(pstTable, u8Rows, IVRA_PORT_PROTO_BLUETOOTH);
    // A table without Bluetooth rows is no error.
    if (u8Count == 0) {
        return 0;
    }
    BtPort *pstPorts =
        static_cast<BtPort *>(QTA_MemAlloc_F(IVRA_GetPublicHandle(), 0, sizeof(BtPort) * u8Count, __FILE__, __LINE__));
    if (pstPorts == nullptr) {
        return IVRA_ERR_PORT_NOMEM;
    }
    // Zero is the starting state the code counts on: no timer, no deadline, empty lists and queue,
    // and an own address of zeros.
    memset(static_cast<void *>(pstPorts), 0, sizeof(BtPort) * u8Count);
    // Set before the first task is created, as BtTask checks its index against the count and then
    // reads the array.
    s_pstPorts = pstPorts;
    s_u32Ports = u8Count;
    // Counts the Bluetooth rows alone, so it can lag behind i; it is the slot in the array and the
    // task's argument.
    u32 u32Index = 0;
    for (u16 i = 0; i < u8Rows; i++) {
        const PortTableItem &stRow = pstTable[i];
        if (stRow.u8ProtocolType != IVRA_PORT_PROTO_BLUETOOTH) {
            continue;
        }
        BtPort &stPort = pstPorts[u32Index];
        stPort.u16Module = stRow.u16PortModule;
        stPort.u16Device = stRow.u16DeviceId;
        const DrvUartPara *pstLine = static_cast<const DrvUartPara *>(stRow.pLinkPara);
        if (pstLine == nullptr || DRV_UartInit(stPort.u16Device, pstLine) != 0) {
            return IVRA_ERR_PORT_UART_OPEN;
        }
        char szName[8] = "BlueT0";
        // Overwrites the digit at the end of the name. It repeats after ten ports: index 10 gives
        // "BlueT0" again.
        szName[5] = static_cast<char>('0' + u32Index % 10);
        if (QTA_HandleInitialize(szName, &stPort.u32Handle) != 0) {
            return 1;
        }
        u32 u32Task = 0;
        const u32 au32Args[4] = {u32Index, 0, 0, 0};
        if (QTA_TaskCreate(szName, &u32Task, BtTask, *pu8Priority, kStack, 0, au32Args) != 0) {
            return IVRA_ERR_PORT_TASK;
        }
        stPort.u32TaskId = u32Task;
        // The driver needs the task id to signal received bytes, so the device is opened before
        // the task exists but its notification is set up after.
        u32 au32Notify[2] = {u32Task, kRxBit};
        if (DRV_UartCtl(stPort.u16Device, DRV_UART_CMD_NOTIFY, au32Notify) != 0) {
            return IVRA_ERR_PORT_UART_CTL;
        }
        if (IVRA_MsgModuleReg(stPort.u16Module, u32Task, kMsgBit, 64) != 0) {
            return IVRA_ERR_PORT_MODULE_REG;
        }
        (*pu8Priority)--;
        u32Index++;
    }
    return 0;
}
