/*
 * Modbus port family: one task "MODBUS<k>" per Modbus row. Master while no
 * module has registered (requests are sent one at a time and answered with
 * the slave's frame or a status), slave from the first registration on
 * (frames of an outside master go to the modules registered for their
 * function code, their 0x605 answers go on the line). Two 10 ms timers serve
 * every port: line silence and turnaround, and the response time-out.
 */
#include <atomic>
#include <new>
#include <string.h>

#include "drv_uart.h"
#include "heart_beat.h"
#include "ivra_fault_mgr.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_port.h"
#include "ivra_public.h"
#include "msg_manager.h"
#include "port_mgr.h"
#include "port_modbus_rtu.h"
#include "port_modbus_steps.h"
#include "qta.h"

namespace {

// Limit of the port's own queue, apart from the system message queue that DrainQueue empties. The
// request that finds 32 waiting goes to Overflow.
const u32 kQueueMax = 32;
// Compared with u8Overflow after its increment: 20 refused messages leave the current exchange
// running, the 21st abandons it.
const u8 kOverflowAbandon = 21;

// One registration: a module takes the function codes u8First to u8Last, both included. The nodes
// come from the port's own memory handle and must be freed through it.
struct MbReg {
    MbReg *pstNext;
    u8 u8First;
    u8 u8Last;
    u16 u16Module;
};

// State of one exchange. ClearTrans wipes it with memset and Overflow copies it whole, so it must
// stay plain data without pointers it owns. The timer limits and the held events live here too, so
// clearing it also loses those.
struct MbTrans {
    // Events that arrived during the turnaround; ModbusStep hands them on when the wait ends.
    u32 u32Held;
    u16 u16Type;
    u16 u16Seq;
    u16 u16Requester;
    u16 u16Key;
    u16 u16Tag;
    u8 u8Address;
    u8 u8Function;
    u16 u16DataLen;
    u8 u8Status;
    // Messages refused during this exchange. ClearTrans zeroes it, so the count starts anew with
    // the next request.
    u8 u8Overflow;
    // Zero for the request types that carry no time-out; ResponseTick then falls back to its
    // default.
    u16 u16Timeout;
    u16 u16TurnLimit;
    PortMbRx stRx;
    // Zero while the length can't be told yet. ReadLine resets it when the receive buffer is
    // empty.
    u16 u16Expected;
    u8 au8Frame[PORT_MB_RX_MAX];   /* the frame to send, without its CRC */
};

// One port. Apart from the three counters at the end, its fields are worked on by the port's task;
// the counters are atomic because the timer callbacks advance them while the task starts and stops
// them.
struct MbPort {
    u32 u32TaskId;
    u32 u32Handle;
    u16 u16Device;
    u16 u16Module;
    // 0 is idle, 1 is an exchange in progress (a master waiting for its answer, a slave receiving
    // a frame), 2 is the turnaround after line traffic.
    u8 u8State;
    // State to return to after the turnaround: 0 when the exchange is over, 1 when the master must
    // go on waiting.
    u8 u8Saved;
    u8 u8Slave;
    // Speed code, not a rate: ApplyLine takes 1 as 9600 and other values as 19200.
    u8 u8Baud;
    // As a slave, 0 accepts frames for whatever address; another value accepts frames for that
    // address alone.
    u8 u8OwnAdr;
    u8 u8Enabled;
    u32 u32RxBit;
    u32 u32MsgBit;
    u32 u32RespBit;
    u32 u32TimerBit;
    u32 u32Queued;
    // The first u32Queued entries are owned by the port: whoever takes one out must free it.
    MsgHead *apstQueue[kQueueMax];
    MbReg *pstRegs;
    MbTrans stTrans;
    MbTrans stSaved;   /* the exchange in progress, set aside while an overflowing request is answered */
    // In all three counters 0 means stopped and 1 means just started. The ticks count up from
    // there and put the counter back to 0 when they raise the event.
    std::atomic<u16> u16Silence;
    std::atomic<u16> u16Turn;
    std::atomic<u16> u16Resp;
};

MbPort *s_pstPorts = nullptr;
u32 s_u32Ports = 0;
u32 s_u32TimerA = 0;
u32 s_u32TimerB = 0;
const PortTableItem *s_pstTable = nullptr;   /* set only for ports run by steps */
u8 s_u8Rows = 0;

// Forgets the exchange and stops the silence and response counters, so that they can't raise an
// event for an exchange that is gone. The state and the turnaround counter are left to the caller.
void ClearTrans(MbPort &stPort)
{
    memset(&stPort.stTrans, 0, sizeof(stPort.stTrans));
    stPort.u16Silence = 0;
    stPort.u16Resp = 0;
}

// Keeps the line quiet for u16Limit ticks. Call it after ClearTrans, not before: the limit is
// stored in stTrans and would be wiped. The counter is started last, when the limit it is compared
// with is in place.
void EnterTurnaround(MbPort &stPort, u8 u8Saved, u16 u16Limit)
{
    stPort.u8Saved = u8Saved;
    stPort.u8State = 2;
    stPort.stTrans.u16TurnLimit = u16Limit;
    stPort.u16Turn = 1;
}

// Points the line's receive event at this task and sets parity, speed and mode. The notification
// comes along because a line may be shared with another row of the table. The calls stop at the
// first failure, which gives 1; settings made before it stay.
u16 ApplyLine(const MbPort &stPort)
{
    u32 au32Notify[2] = {stPort.u32TaskId, stPort.u32RxBit};
    u32 u32Parity = DRV_UART_PARITY_NONE;
    u32 u32Speed = stPort.u8Baud == 1 ? 9600 : 19200;
    u32 u32Mode = 0;
    if (DRV_UartCtl(stPort.u16Device, DRV_UART_CMD_NOTIFY, au32Notify) != 0 ||
        DRV_UartCtl(stPort.u16Device, DRV_UART_CMD_PARITY, &u32Parity) != 0 ||
        DRV_UartCtl(stPort.u16Device, DRV_UART_CMD_SPEED, &u32Speed) != 0 ||
        DRV_UartCtl(stPort.u16Device, DRV_UART_CMD_NINTH, &u32Mode) != 0) {
        IVRA_LOG(stPort.u16Module, IVRA_LOG_ERR, "!");
        return 1;
    }
    return 0;
}

/* An answer of the transaction's type, sequence and requester: payload length n + 10. */
void PostAnswer(MbPort &stPort, u8 u8Status, bool bWithFrame)
{
    // The length comes from u16DataLen, so with a frame the caller must first store the received
    // length there. For a 5-byte frame the payload is 15 bytes: key 2, tag 2, status 1, n 1, then
    // the 5 bytes, with 4 left over.
    MbTrans &stTr = stPort.stTrans;
    u16 u16N = bWithFrame ? stTr.u16DataLen : 0;
    MsgHead *pstMsg = IVRA_MsgAlloc(stPort.u16Module, stTr.u16Type, stTr.u16Seq, static_cast<u16>(stTr.u16DataLen + 10));
    if (pstMsg == nullptr) {
        return;
    }
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    IVRA_PutU16LE(stTr.u16Key, &pu8);
    IVRA_PutU16LE(stTr.u16Tag, &pu8);
    *pu8++ = u8Status;
    *pu8++ = static_cast<u8>(u16N);
    if (u16N != 0) {
        memcpy(pu8, stTr.stRx.au8Buf, u16N);
    }
    // A successful post hands the message over; after a failed one it is still ours to free.
    if (IVRA_MsgPost(stTr.u16Requester, pstMsg, 1) != 0) {
        IVRA_MsgFree(pstMsg);
    }
}

/* A request into the transaction; false for a type without layout or one that does not fit. */
bool ParseRequest(MbPort &stPort, const MsgHead *pstMsg)
{
    // The transaction is written only after all checks have passed, so a refused message leaves it
    // as it was. Receive buffer and overflow count are not touched; callers that start a new
    // exchange clear them first.
    MbTrans &stTr = stPort.stTrans;
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    u16 u16Len = pstMsg->u16PayloadLen;
    u16 u16Key = 0;
    u16 u16Tag = 0;
    u16 u16Timeout = 0;
    u8 u8N = 0;
    switch (pstMsg->u16MsgType) {
    case IVRA_MSG_PORT_MB_QUERY:
    case IVRA_MSG_PORT_MB_WRITE:
        // Seven bytes are key, time-out, tag and n. With a payload of 13, 6 bytes remain after
        // them, so n may be at most 6.
        if (u16Len < 7) {
            return false;
        }
        IVRA_GetU16LE(&pu8, &u16Key);
        IVRA_GetU16LE(&pu8, &u16Timeout);
        IVRA_GetU16LE(&pu8, &u16Tag);
        u8N = *pu8++;
        u16Len = static_cast<u16>(u16Len - 7);
        break;
    case IVRA_MSG_PORT_SEND:
    case IVRA_MSG_PORT_CAN_SEND:
        if (u16Len < 5) {
            return false;
        }
        IVRA_GetU16LE(&pu8, &u16Key);
        IVRA_GetU16LE(&pu8, &u16Tag);
        u8N = *pu8++;
        u16Len = static_cast<u16>(u16Len - 5);
        break;
    // A registered module's answer to an outside master's frame: just n and the frame. Key, tag
    // and time-out stay 0.
    case IVRA_MSG_PORT_RECV:
        if (u16Len < 1) {
            return false;
        }
        u8N = *pu8++;
        u16Len = static_cast<u16>(u16Len - 1);
        break;
    default:
        return false;
    }
    /* n counts address and function; frame and CRC fit the line buffer */
    if (u8N < 2 || u8N > u16Len || u8N > PORT_MB_RX_MAX - 2) {
        IVRA_LOG(stPort.u16Module, IVRA_LOG_WRN, "%#x %d", pstMsg->u16MsgType, pstMsg->u16PayloadLen);
        return false;
    }
    stTr.u16Type = pstMsg->u16MsgType;
    stTr.u16Seq = pstMsg->u16Sequence;
    stTr.u16Requester = pstMsg->u16SrcModule;
    stTr.u16Key = u16Key;
    stTr.u16Tag = u16Tag;
    stTr.u16Timeout = u16Timeout;
    stTr.u16DataLen = u8N;
    memcpy(stTr.au8Frame, pu8, u8N);
    stTr.u8Address = pu8[0];
    stTr.u8Function = pu8[1];
    return true;
}

void SendFrame(MbPort &stPort)
{
    // Sends au8Frame with its CRC, built in a local buffer so that the transaction keeps the bare
    // frame. A short write is only logged; for an addressed master request TakeNext still starts
    // the response counter, which bounds the wait.
    MbTrans &stTr = stPort.stTrans;
    u8 au8Out[PORT_MB_RX_MAX + 2];
    IVRA_PortMbBuildFrame(stTr.u16DataLen, stTr.au8Frame, au8Out);
    u16 u16Total = static_cast<u16>(stTr.u16DataLen + 2);
    if (DRV_UartWrite(stPort.u16Device, au8Out, u16Total) != u16Total) {
        IVRA_LOG(stPort.u16Module, IVRA_LOG_WRN, "!");
    }
    IVRA_LOG(stPort.u16Module, IVRA_LOG_DBG, "%dB %02x %02x %02x %02x", u16Total, au8Out[0], au8Out[1], au8Out[2],
             au8Out[3]);
}

// Frees the waiting messages without answering them; used when the port is disabled or reset.
void FreeQueue(MbPort &stPort)
{
    for (u32 i = 0; i < stPort.u32Queued; i++) {
        IVRA_MsgFree(stPort.apstQueue[i]);
    }
    stPort.u32Queued = 0;
}

// Takes the oldest entry by shifting the rest down one place; null when the queue is empty. The
// caller owns the result and must free it.
MsgHead *PopHead(MbPort &stPort)
{
    if (stPort.u32Queued == 0) {
        return nullptr;
    }
    MsgHead *pstMsg = stPort.apstQueue[0];
    memmove(stPort.apstQueue, stPort.apstQueue + 1, (stPort.u32Queued - 1) * sizeof(MsgHead *));
    stPort.u32Queued--;
    return pstMsg;
}

void Overflow(MbPort &stPort, MsgHead *pstMsg)
{
    // ParseRequest and PostAnswer work on stTrans, so the running exchange, including bytes
    // already received, is set aside while the refused request borrows it.
    stPort.stSaved = stPort.stTrans;
    if (ParseRequest(stPort, pstMsg)) {
        PostAnswer(stPort, PORT_MB_ST_QUEUE_FULL, false);
    }
    IVRA_LOG(stPort.u16Module, IVRA_LOG_WRN, "%d %d %#x %#x %#x", stPort.u8State, stPort.stSaved.u8Overflow,
             stPort.stTrans.u8Address, stPort.stTrans.u8Function, stPort.stTrans.u16Key);
    stPort.stTrans = stPort.stSaved;
    IVRA_MsgFree(pstMsg);
    // Counted after the restore, since copying stSaved back would undo an earlier increment.
    stPort.stTrans.u8Overflow++;
    if (stPort.stTrans.u8Overflow >= kOverflowAbandon) {
        IVRA_LOG(stPort.u16Module, IVRA_LOG_WRN, "%d", stPort.stTrans.u8Overflow);
        ClearTrans(stPort);
        stPort.u8State = 0;
    }
}

void HandleReg(MbPort &stPort, MsgHead *pstMsg)
{
    // Both message types need two payload bytes, the first and last function code.
    if (pstMsg->u16PayloadLen < 2) {
        IVRA_LOG(stPort.u16Module, IVRA_LOG_WRN, "%#x %d", pstMsg->u16MsgType, pstMsg->u16PayloadLen);
        return;
    }
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    if (pstMsg->u16MsgType == IVRA_MSG_PORT_REG) {
        MbReg *pstReg = static_cast<MbReg *>(QTA_MemAlloc_F(stPort.u32Handle, 0, sizeof(MbReg), __FILE__, __LINE__));
        u8 u8Status = PORT_MB_ST_REG_FAIL;
        // New entries go to the head of the list. Duplicates aren't merged: a module that
        // registers the same range twice gets two copies of a matching frame and has to remove it
        // twice.
        if (pstReg != nullptr) {
            *pstReg = {stPort.pstRegs, pu8[0], pu8[1], pstMsg->u16SrcModule};
            stPort.pstRegs = pstReg;
            u8Status = PORT_MB_ST_OK;
        }
        stPort.u8Slave = 1;
        MsgHead *pstAns = IVRA_MsgAlloc(stPort.u16Module, pstMsg->u16MsgType, pstMsg->u16Sequence,
                                        static_cast<u16>(stPort.stTrans.u16DataLen + 10));
        if (pstAns != nullptr) {
            IVRA_MsgPayload(pstAns)[0] = u8Status;
            if (IVRA_MsgPost(pstMsg->u16SrcModule, pstAns, 1) != 0) {
                IVRA_MsgFree(pstAns);
            }
        }
        return;
    }
    // With no registration the port is a master, and a stray removal must not reach the reset
    // below, which would wipe a request still waiting for its answer.
    if (stPort.pstRegs == nullptr) {
        return;
    }
    // Walking by the address of the link lets the first entry be unlinked like the others. Range
    // and module must match exactly: 3 to 6 isn't removed by a request for 3 to 4. One match is
    // removed per message.
    for (MbReg **ppst = &stPort.pstRegs; *ppst != nullptr; ppst = &(*ppst)->pstNext) {
        MbReg *pstReg = *ppst;
        if (pstReg->u8First == pu8[0] && pstReg->u8Last == pu8[1] && pstReg->u16Module == pstMsg->u16SrcModule) {
            *ppst = pstReg->pstNext;
            QTA_MemFree_F(stPort.u32Handle, pstReg, __FILE__, __LINE__);
            break;
        }
    }
    // The last registration is gone, so the port turns master again. What was received as a slave
    // is dropped, as it would otherwise be taken for the start of an answer.
    if (stPort.pstRegs == nullptr) {
        stPort.u8Slave = 0;
        ClearTrans(stPort);
        stPort.u8State = 0;
    }
}

// Sends a ready-made payload back under the request's type and sequence, which is how the
// requester can match it. The request itself stays with the caller.
void AnswerBytes(const MbPort &stPort, const MsgHead *pstReq, const u8 *pu8, u16 u16Len)
{
    MsgHead *pstAns = IVRA_MsgAlloc(stPort.u16Module, pstReq->u16MsgType, pstReq->u16Sequence, u16Len);
    if (pstAns == nullptr) {
        IVRA_LOG(stPort.u16Module, IVRA_LOG_ERR, "memerr");
        return;
    }
    memcpy(IVRA_MsgPayload(pstAns), pu8, u16Len);
    if (IVRA_MsgPost(pstReq->u16SrcModule, pstAns, 1) != 0) {
        IVRA_MsgFree(pstAns);
    }
}

// The record is the speed code followed by the own address, for example 1 and 33. StartValues and
// IVRA_MSG_PORT_GET_INFO read it back in that order.
void StoreSettings(const MbPort &stPort)
{
    const u8 au8Rec[2] = {stPort.u8Baud, stPort.u8OwnAdr};
    IVRA_PortPrivateWrite(stPort.u16Module, 2, au8Rec);
}

void HandleControl(MbPort &stPort, MsgHead *pstMsg)
{
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    u16 u16Len = pstMsg->u16PayloadLen;
    // A case that has done its work returns; a break means the payload was too short and leads to
    // the warning at the end, without an answer.
    switch (pstMsg->u16MsgType) {
    case IVRA_MSG_PORT_ENABLE: {
        if (u16Len < 4) {
            break;
        }
        u16 u16Tag = 0;
        u16 u16Enable = 0;
        IVRA_GetU16LE(&pu8, &u16Tag);
        IVRA_GetU16LE(&pu8, &u16Enable);
        IVRA_LOG(stPort.u16Module, IVRA_LOG_WRN, "W");
        u16 u16Result = 0;
        if (u16Enable != 0) {
            stPort.u8Enabled = 1;
            u16Result = ApplyLine(stPort);
        } else {
            // Disabling ends the exchange and empties the queue. Messages read after this one are
            // dropped by DrainQueue until the port is enabled again.
            stPort.u8Enabled = 0;
            ClearTrans(stPort);
            stPort.u8State = 0;
            FreeQueue(stPort);
        }
        u8 au8[5] = {0, 0, 0, 0, 0};
        u8 *pu8Out = au8;
        IVRA_PutU16LE(u16Tag, &pu8Out);
        IVRA_PutU16LE(u16Result, &pu8Out);
        AnswerBytes(stPort, pstMsg, au8, sizeof(au8));
        return;
    }
    case IVRA_MSG_PORT_GET_INFO: {
        if (u16Len < 2) {
            break;
        }
        u16 u16Tag = 0;
        IVRA_GetU16LE(&pu8, &u16Tag);
        u8 au8Rec[2] = {0, 0};
        // The stored record wins over the values in memory. If it can't be read, the current
        // values are stored instead, and the answer reports them.
        if (IVRA_PortPrivateRead(stPort.u16Module, 2, au8Rec) == 0) {
            stPort.u8Baud = au8Rec[0];
            stPort.u8OwnAdr = au8Rec[1];
        } else {
            StoreSettings(stPort);
        }
        IVRA_LOG(stPort.u16Module, IVRA_LOG_INF, "%d %d", stPort.u8Baud, stPort.u8OwnAdr);
        u8 au8[8];
        u8 *pu8Out = au8;
        IVRA_PutU16LE(u16Tag, &pu8Out);
        IVRA_PutU16LE(stPort.u8Enabled, &pu8Out);
        IVRA_PutU16LE(stPort.u8Baud, &pu8Out);
        IVRA_PutU16LE(stPort.u8OwnAdr, &pu8Out);
        AnswerBytes(stPort, pstMsg, au8, sizeof(au8));
        return;
    }
    case IVRA_MSG_PORT_SET_LINK: {
        if (u16Len < 6) {
            break;
        }
        u16 u16Device = 0;
        u16 u16Adr = 0;
        u16 u16Code = 0;
        IVRA_GetU16LE(&pu8, &u16Device);
        IVRA_GetU16LE(&pu8, &u16Adr);
        IVRA_GetU16LE(&pu8, &u16Code);
        u16 u16Result = 1;
        // A request naming another line changes nothing and is answered with result 1.
        if (u16Device == stPort.u16Device) {
            u16Result = 0;
            // 0xFFFF means leave as it is, for the speed code and for the address below. Code
            // 0xFFFF with address 33 changes the address alone and doesn't touch the line.
            if (u16Code != 0xFFFF) {
                stPort.u8Baud = static_cast<u8>(u16Code);
                // On a disabled port the new speed is only remembered; IVRA_MSG_PORT_ENABLE
                // applies it through ApplyLine. This avoids changing a shared line while another
                // row may be using it.
                if (stPort.u8Enabled != 0) {
                    u16Result = ApplyLine(stPort);
                }
            }
            if (u16Adr != 0xFFFF) {
                stPort.u8OwnAdr = static_cast<u8>(u16Adr);
            }
            IVRA_LOG(stPort.u16Module, IVRA_LOG_INF, "%d %d %d", stPort.u8Enabled, stPort.u8Baud, stPort.u8OwnAdr);
            StoreSettings(stPort);
        }
        u8 au8[4];
        u8 *pu8Out = au8;
        IVRA_PutU16LE(u16Device, &pu8Out);
        IVRA_PutU16LE(u16Result, &pu8Out);
        AnswerBytes(stPort, pstMsg, au8, sizeof(au8));
        return;
    }
    default: {
        const u8 u8Boot = 0xFF;
        (void)DRV_UartWrite(stPort.u16Device, &u8Boot, 1);
        IVRA_LOG(stPort.u16Module, IVRA_LOG_INF, "boot");
        return;
    }
    }
    IVRA_LOG(stPort.u16Module, IVRA_LOG_WRN, "%#x %d", pstMsg->u16MsgType, u16Len);
}

// Empties the system queue. Registrations and controls act at once, even on a disabled port or in
// the middle of an exchange, so the state and the role may differ after this call. Other messages
// move to the port's own queue, which then owns them.
void DrainQueue(MbPort &stPort)
{
    MsgHead *pstMsg = nullptr;
    while (IVRA_MsgRecv(stPort.u16Module, &pstMsg, 1) == 0) {
        switch (pstMsg->u16MsgType) {
        case IVRA_MSG_PORT_REG:
        case IVRA_MSG_PORT_UNREG:
            HandleReg(stPort, pstMsg);
            IVRA_MsgFree(pstMsg);
            break;
        case IVRA_MSG_PORT_ENABLE:
        case IVRA_MSG_PORT_SET_LINK:
        case IVRA_MSG_PORT_GET_INFO:
        case IVRA_MSG_PORT_BOOT:
            HandleControl(stPort, pstMsg);
            IVRA_MsgFree(pstMsg);
            break;
        default:
            if (stPort.u8Enabled == 0) {
                IVRA_MsgFree(pstMsg);
            } else if (stPort.u32Queued >= kQueueMax) {
                // Overflow frees the message itself, so it must not be touched afterwards.
                Overflow(stPort, pstMsg);
            } else if (pstMsg->u16MsgType == IVRA_MSG_PORT_60A || pstMsg->u16MsgType == IVRA_MSG_PORT_60B) {
                // These two types go to the front, ahead of waiting requests; of two such messages
                // the later one comes out first. The full-queue check above guarantees room for
                // the shift.
                memmove(stPort.apstQueue + 1, stPort.apstQueue, stPort.u32Queued * sizeof(MsgHead *));
                stPort.apstQueue[0] = pstMsg;
                stPort.u32Queued++;
            } else {
                stPort.apstQueue[stPort.u32Queued++] = pstMsg;
            }
            break;
        }
        pstMsg = nullptr;
    }
}

// Starts the next master exchange. It empties the system queue first, so that a message meant for
// the front can still overtake the waiting requests. With nothing queued the state stays as it is.
void TakeNext(MbPort &stPort)
{
    DrainQueue(stPort);
    MsgHead *pstMsg = PopHead(stPort);
    if (pstMsg == nullptr) {
        return;
    }
    // Clears received bytes and the overflow count of the previous exchange, which ParseRequest
    // doesn't reset.
    ClearTrans(stPort);
    bool bOk = ParseRequest(stPort, pstMsg);
    // ParseRequest has copied the frame, so the message can go before the frame is sent.
    IVRA_MsgFree(pstMsg);
    if (!bOk) {
        ClearTrans(stPort);
        stPort.u8State = 0;
        return;
    }
    SendFrame(stPort);
    // Address 0 is the Modbus broadcast, which slaves don't answer. No response counter is
    // started; the line is given 16 ticks, about 160 ms, before the next request.
    if (stPort.stTrans.u8Address != 0) {
        stPort.u16Resp = 1;
        stPort.u8State = 1;
    } else {
        ClearTrans(stPort);
        EnterTurnaround(stPort, 0, 16);
    }
}

/* Bytes from the line into the receive buffer; true when the frame is complete. */
bool ReadLine(MbPort &stPort)
{
    MbTrans &stTr = stPort.stTrans;
    // Stopped while reading, so that a pause before these bytes isn't counted against the frame.
    // It starts again below when something was read.
    stPort.u16Silence = 0;
    if (stTr.stRx.u16Count == 0) {
        stTr.u16Expected = 0;
    }
    stTr.stRx.u8SlaveMode = stPort.u8Slave;
    // Bytes are added behind those already held, and the size passed is the room left, so a frame
    // may come in several pieces.
    i32 i32Got = DRV_UartRead(stPort.u16Device, stTr.stRx.au8Buf + stTr.stRx.u16Count,
                              static_cast<u16>(PORT_MB_RX_MAX - stTr.stRx.u16Count));
    if (i32Got < 0) {
        IVRA_LOG(stPort.u16Module, IVRA_LOG_WRN, "%d", i32Got);
        i32Got = 0;
    }
    stTr.stRx.u16Count = static_cast<u16>(stTr.stRx.u16Count + i32Got);
    if (stTr.u16Expected == 0 && stTr.stRx.u16Count > 2) {
        stTr.u16Expected = IVRA_PortMbExpectedLen(&stTr.stRx);
    }
    // Nothing was read: a slave drops its partial frame and goes idle, while a master keeps it and
    // stays under its response time-out.
    if (i32Got == 0) {
        if (stPort.u8Slave != 0) {
            ClearTrans(stPort);
            stPort.u8State = 0;
        }
        return false;
    }
    stPort.u16Silence = 1;
    // If the expected length is 3, the frame is complete at 7 bytes; with 9 received the last 2
    // are cut off, since the checks go by the count.
    if (stTr.u16Expected != 0 && stTr.stRx.u16Count >= stTr.u16Expected + 4) {
        stTr.stRx.u16Count = static_cast<u16>(stTr.u16Expected + 4);
        return true;
    }
    return false;
}

/* Master: true when the answer was delivered, false when the frame was ignored. */
bool CheckAnswer(MbPort &stPort)
{
    MbTrans &stTr = stPort.stTrans;
    // The check works on a copy, so an ignored frame leaves the request's function and length
    // intact for the next attempt.
    PortMbFrameTrans stCheck = {stTr.u8Address, stTr.u8Function, stTr.u16DataLen, stTr.u8Status};
    u8 u8Result = IVRA_PortMbCheckFrame(&stTr.stRx, &stCheck);
    if (u8Result == PORT_MB_CHECK_IGNORE) {
        IVRA_LOG(stPort.u16Module, IVRA_LOG_DBG, "%dB %02x %02x %02x", stTr.stRx.u16Count, stTr.stRx.au8Buf[0],
                 stTr.stRx.au8Buf[1], stTr.stRx.au8Buf[2]);
        // An empty buffer also makes ReadLine work out the expected length afresh. The state stays
        // 1 and the response counter keeps running.
        stTr.stRx.u16Count = 0;
        return false;
    }
    // Stored before PostAnswer, which takes the length of the frame from here; until now it was
    // the request's length.
    stTr.u8Function = stCheck.u8Function;
    stTr.u16DataLen = stCheck.u16DataLen;
    IVRA_PortMgrSetTraffic(stPort.u16Module, 4);
    PostAnswer(stPort, stCheck.u8Status, true);
    ClearTrans(stPort);
    stPort.u8State = 0;
    return true;
}

// In state 1 one event is handled per round, in this order: time-out, line silence, received
// bytes, messages. A time-out thus wins over bytes that arrive with it.
void Master(MbPort &stPort, u32 u32Events)
{
    if (stPort.u8State == 0) {
        if ((u32Events & stPort.u32MsgBit) != 0) {
            TakeNext(stPort);
        }
        // Bytes that come while no request is open belong to no exchange. They are read and
        // dropped so that they don't end up at the front of the next answer.
        if (stPort.u8State == 0 && (u32Events & stPort.u32RxBit) != 0) {
            u8 au8Drop[PORT_MB_RX_MAX];
            (void)DRV_UartRead(stPort.u16Device, au8Drop, sizeof(au8Drop));
        }
    } else if (stPort.u8State == 1) {
        MbTrans &stTr = stPort.stTrans;
        if ((u32Events & stPort.u32RespBit) != 0) {
            IVRA_LOG(stPort.u16Module, IVRA_LOG_WRN, "%d %dB %#x %#x %#x", stTr.u16Timeout, stTr.stRx.u16Count,
                     stTr.u8Address, stTr.u8Function, stTr.u16Key);
            PostAnswer(stPort, PORT_MB_ST_TIMEOUT, false);
            ClearTrans(stPort);
            stPort.u8State = 0;
        } else if ((u32Events & stPort.u32TimerBit) != 0) {
            IVRA_LOG(stPort.u16Module, IVRA_LOG_DBG, "%dB %#x %#x %#x", stTr.stRx.u16Count, stTr.u8Address,
                     stTr.u8Function, stTr.u16Key);
            CheckAnswer(stPort);
        } else if ((u32Events & stPort.u32RxBit) != 0) {
            if (ReadLine(stPort)) {
                IVRA_LOG(stPort.u16Module, IVRA_LOG_DBG, "%dB %02x %02x %02x %02x", stTr.stRx.u16Count,
                         stTr.stRx.au8Buf[0], stTr.stRx.au8Buf[1], stTr.stRx.au8Buf[2], stTr.stRx.au8Buf[3]);
                // ReadLine has just started the silence counter. Left running, it would raise the
                // same timer bit during the turnaround and end it early, after 4 ticks instead of
                // 6.
                stPort.u16Silence = 0;
                bool bDelivered = CheckAnswer(stPort);
                // A delivered answer returns to idle. An ignored frame returns to state 1, with
                // request and response counter kept, to wait for the right one.
                EnterTurnaround(stPort, bDelivered ? 0 : 1, 6);
            }
        } else if ((u32Events & stPort.u32MsgBit) != 0) {
            // Messages are collected while the answer is awaited, so that controls take effect and
            // a full queue is answered without delay.
            DrainQueue(stPort);
        }
    }
    // Goes on with waiting requests as soon as the port is idle. Each round takes one entry, so
    // refused ones are skipped; an addressed request or a broadcast changes the state and ends the
    // loop.
    while (stPort.u8State == 0 && stPort.u32Queued != 0) {
        TakeNext(stPort);
    }
}

void DeliverToRegistered(MbPort &stPort)
{
    const MbTrans &stTr = stPort.stTrans;
    // Leaves the CRC out: 8 bytes received give n = 6.
    u16 u16N = static_cast<u16>(stTr.stRx.u16Count - 2);
    // Ranges may overlap. Each match gets a message of its own, since a successful post gives the
    // message away; a failure for one module doesn't keep the others from theirs.
    for (const MbReg *pstReg = stPort.pstRegs; pstReg != nullptr; pstReg = pstReg->pstNext) {
        if (stTr.u8Function < pstReg->u8First || stTr.u8Function > pstReg->u8Last) {
            continue;
        }
        MsgHead *pstMsg = IVRA_MsgAlloc(stPort.u16Module, IVRA_MSG_PORT_RECV, 0, static_cast<u16>(u16N + 10));
        if (pstMsg == nullptr) {
            continue;
        }
        u8 *pu8 = IVRA_MsgPayload(pstMsg);
        pu8[0] = 0;
        pu8[1] = static_cast<u8>(u16N);
        memcpy(pu8 + 2, stTr.stRx.au8Buf, u16N);
        if (IVRA_MsgPost(pstReg->u16Module, pstMsg, 1) != 0) {
            IVRA_MsgFree(pstMsg);
        }
    }
}

void Slave(MbPort &stPort, u32 u32Events)
{
    MbTrans &stTr = stPort.stTrans;
    // Silence in the middle of a frame drops the partial bytes. This is done before reading, so
    // that bytes arriving in the same round start a new frame.
    if ((u32Events & stPort.u32TimerBit) != 0 && stTr.stRx.u16Count != 0) {
        IVRA_LOG(stPort.u16Module, IVRA_LOG_DBG, "%dB %02x %02x %02x", stTr.stRx.u16Count, stTr.stRx.au8Buf[0],
                 stTr.stRx.au8Buf[1], stTr.stRx.au8Buf[2]);
        ClearTrans(stPort);
        stPort.u8State = 0;
    }
    if ((u32Events & stPort.u32RxBit) != 0) {
        stPort.u8State = 1;
        if (ReadLine(stPort)) {
            stPort.u16Silence = 0;
            PortMbFrameTrans stCheck = {0, 0, 0, 0};
            // A slave doesn't report a bad frame to the sender; it drops it and waits for the next
            // one.
            if (IVRA_PortMbCheckFrame(&stTr.stRx, &stCheck) != PORT_MB_CHECK_GOOD) {
                ClearTrans(stPort);
                stPort.u8State = 0;
            } else {
                stTr.u8Address = stCheck.u8Address;
                stTr.u8Function = stCheck.u8Function;
                if (stPort.u8OwnAdr == 0 || stCheck.u8Address == stPort.u8OwnAdr) {
                    IVRA_PortMgrSetTraffic(stPort.u16Module, 4);
                    DeliverToRegistered(stPort);
                }
                ClearTrans(stPort);
                stPort.u8State = 0;
                if (stPort.u8Baud <= 9) {
                    // Follows ClearTrans, which would wipe the limit. With limit 1 the next line
                    // tick ends the wait, and messages that arrive meanwhile are held until then.
                    EnterTurnaround(stPort, 0, 1);
                }
            }
        }
    }
    if ((u32Events & stPort.u32MsgBit) != 0) {
        DrainQueue(stPort);
        if (stPort.u8State == 1) {
            IVRA_MsgFree(PopHead(stPort));
            return;
        }
        // A slave's frames need no reply, so the state is idle again after each one and the loop
        // sends all that is queued.
        while (stPort.u8State != 1 && stPort.u32Queued != 0) {
            MsgHead *pstMsg = PopHead(stPort);
            ClearTrans(stPort);
            if (ParseRequest(stPort, pstMsg)) {
                SendFrame(stPort);
            }
            IVRA_MsgFree(pstMsg);
            ClearTrans(stPort);
            stPort.u8State = 0;
        }
    }
}

/* One round of the task's loop on the events it read: the turnaround holds
 * what comes meanwhile, then the master or the slave runs. */
void ModbusStep(MbPort &stPort, u32 u32Events)
{
    if (stPort.u8State == 2) {
        MbTrans &stTr = stPort.stTrans;
        if ((u32Events & stPort.u32TimerBit) != 0) {
            // A saved state of 2 would lead straight back into the turnaround, so it is turned
            // into idle.
            stPort.u8State = stPort.u8Saved == 2 ? 0 : stPort.u8Saved;
            // The timer bit has done its job here and is removed. Passed on, it would be read as
            // line silence and make the master check a frame that isn't complete.
            u32Events = (u32Events | stTr.u32Held) & ~stPort.u32TimerBit;
            stTr.u32Held = 0;
        } else {
            stTr.u32Held |= u32Events;
            // Still counting, so the events stay held. A counter at 0 means the tick has already
            // ended the wait, and the held events run now.
            if (stPort.u16Turn != 0) {
                return;
            }
            stPort.u8State = stPort.u8Saved == 2 ? 0 : stPort.u8Saved;
            u32Events = stTr.u32Held;
            stTr.u32Held = 0;
        }
    }
    if (stPort.u8Slave != 0) {
        Slave(stPort, u32Events);
    } else {
        Master(stPort, u32Events);
    }
}

// The task of one port; u32Index is its place in s_pstPorts. It waits for the port's four event
// bits and passes what it read to ModbusStep.
void ModbusTask(u32 u32Index, u32, u32, u32)
{
    MbPort &stPort = s_pstPorts[u32Index];
    stPort.u32TaskId = static_cast<u32>(QTA_TaskCurrentIdGet());
    IVRA_HeartBeatReg(120);
    const u32 u32Mask = stPort.u32RxBit | stPort.u32MsgBit | stPort.u32RespBit | stPort.u32TimerBit;
    for (;;) {
        u32 u32Events = 0;
        // A wait that ends without an event still feeds the heart beat, so a quiet line doesn't
        // look like a hung task.
        if (QTA_EventRead(u32Mask, QTA_EVENT_ANY, 2000, &u32Events) != 0) {
            IVRA_HeartBeatFeed();
            continue;
        }
        IVRA_HeartBeatFeed();
        IVRA_DeadLoopCheckBegin();
        ModbusStep(stPort, u32Events);
        IVRA_DeadLoopCheckEnd();
    }
}

/* One 10 ms tick of the line timer for a port: line silence of 40 ms, and the
 * turnaround limit; the event bits it raises. */
u32 LineTick(MbPort &stPort)
{
    u32 u32Bits = 0;
    u16 u16S = stPort.u16Silence;
    if (u16S != 0) {
        // The counter starts at 1 and the fourth tick finds 4, which raises the event. As the
        // first tick may come right after the start, the silence lasts between 30 and 40 ms.
        if (u16S + 1 > 4) {
            stPort.u16Silence = 0;
            u32Bits |= stPort.u32TimerBit;
        } else {
            stPort.u16Silence = static_cast<u16>(u16S + 1);
        }
    }
    u16 u16T = stPort.u16Turn;
    if (u16T != 0) {
        // Counts like the silence above: limit 6 raises the bit on the sixth tick, limit 1 on the
        // first. Both counters share one bit, and ModbusStep tells them apart by the state.
        if (u16T + 1 > stPort.stTrans.u16TurnLimit) {
            stPort.u16Turn = 0;
            u32Bits |= stPort.u32TimerBit;
        } else {
            stPort.u16Turn = static_cast<u16>(u16T + 1);
        }
    }
    return u32Bits;
}

/* One 10 ms tick of the response timer for a port: the request's time-out
 * x 10 ticks (0: 2 s) plus one; the event bits it raises. */
u32 ResponseTick(MbPort &stPort)
{
    u16 u16R = stPort.u16Resp;
    if (u16R == 0) {
        return 0;
    }
    // A time-out of 3 gives 30, and the event comes on tick 31; with 0 it comes on tick 201. The
    // extra tick makes up for a first one that may come right after the start.
    u32 u32Limit = stPort.stTrans.u16Timeout != 0 ? stPort.stTrans.u16Timeout * 10u : 200u;
    if (u16R + 1u > u32Limit + 1) {
        stPort.u16Resp = 0;
        return stPort.u32RespBit;
    }
    stPort.u16Resp = static_cast<u16>(u16R + 1);
    return 0;
}

void LineTimer(uintptr_t)
{
    for (u32 i = 0; i < s_u32Ports; i++) {
        MbPort &stPort = s_pstPorts[i];
        // A port without a task has nobody to receive the event.
        if (stPort.u32TaskId == 0) {
            continue;
        }
        u32 u32Bits = LineTick(stPort);
        if (u32Bits != 0) {
            QTA_EventWrite(stPort.u32TaskId, u32Bits);
        }
    }
}

void ResponseTimer(uintptr_t)
{
    for (u32 i = 0; i < s_u32Ports; i++) {
        MbPort &stPort = s_pstPorts[i];
        if (stPort.u32TaskId == 0) {
            continue;
        }
        u32 u32Bits = ResponseTick(stPort);
        if (u32Bits != 0) {
            QTA_EventWrite(stPort.u32TaskId, u32Bits);
        }
    }
}

/* The start values of a port from its row and its saved settings. */
void StartValues(MbPort &stPort, const PortTableItem *pstTable, u8 u8Rows, const PortTableItem &stRow)
{
    memset(&stPort.stTrans, 0, sizeof(MbTrans));
    stPort.u32Queued = 0;
    stPort.pstRegs = nullptr;
    stPort.u8State = 0;
    stPort.u8Slave = 0;
    stPort.u16Silence = 0;
    stPort.u16Turn = 0;
    stPort.u16Resp = 0;
    stPort.u16Device = stRow.u16DeviceId;
    stPort.u16Module = stRow.u16PortModule;
    stPort.u8OwnAdr = stRow.pProtocolPara != nullptr ? *static_cast<const u8 *>(stRow.pProtocolPara) : 0;
    // A line used by this row alone is enabled from the start; on a shared line the port waits for
    // IVRA_MSG_PORT_ENABLE.
    stPort.u8Enabled = IVRA_PortTableIsDedicated(pstTable, u8Rows, stRow.u16DeviceId);
    const DrvUartPara *pstLine = static_cast<const DrvUartPara *>(stRow.pLinkPara);
    stPort.u8Baud = (pstLine != nullptr && pstLine->speed == 9600) ? 1 : 2;
    u8 au8Rec[2] = {0, 0};
    // Saved settings override the table. A speed code other than 1 is read as 2, the same split
    // that ApplyLine makes.
    if (IVRA_PortPrivateRead(stPort.u16Module, 2, au8Rec) == 0) {
        stPort.u8Baud = au8Rec[0] == 1 ? 1 : 2;
        stPort.u8OwnAdr = au8Rec[1];
    }
}

/* The ports of the table's Modbus rows; with u32StepTask 0 each gets its task
 * and the two timers start, else the rows' messages raise their bits on that
 * task and nothing runs by itself (the steps below). */
u16 InitPorts(const PortTableItem *pstTable, u16 u16Rows, u8 *pu8Priority, u32 u32StepTask)
{
    if (pstTable == nullptr || u16Rows == 0 || pu8Priority == nullptr) {
        return IVRA_ERR_PORT_PARAM;
    }
    // Rows are counted in 8 bits from here on, so rows past the 255th aren't looked at.
    u8 u8Rows = static_cast<u8>(u16Rows > 255 ? 255 : u16Rows);
    u8 u8Count = IVRA_PortTableCount(pstTable, u8Rows, IVRA_PORT_PROTO_MODBUS);
    if (u8Count == 0) {
        return 0;
    }
    MbPort *pstPorts = new (std::nothrow) MbPort[u8Count];
    if (pstPorts == nullptr) {
        return IVRA_ERR_PORT_NOMEM;
    }
    // Clears all ports before the array is published. A task id of 0 and a zero port count keep
    // the timers away from ports that aren't set up.
    for (u8 i = 0; i < u8Count; i++) {
        memset(&pstPorts[i].stTrans, 0, sizeof(MbTrans));
        pstPorts[i].u32TaskId = 0;
        pstPorts[i].u32Queued = 0;
        pstPorts[i].pstRegs = nullptr;
        pstPorts[i].u8State = 0;
        pstPorts[i].u8Slave = 0;
        pstPorts[i].u16Silence = 0;
        pstPorts[i].u16Turn = 0;
        pstPorts[i].u16Resp = 0;
    }
    // Set before the first task is created, because a task may run at once and looks up its port
    // here.
    s_pstPorts = pstPorts;
    s_u32Ports = 0;
    u32 k = 0;
    for (u16 r = 0; r < u8Rows; r++) {
        const PortTableItem &stRow = pstTable[r];
        if (stRow.u8ProtocolType != IVRA_PORT_PROTO_MODBUS) {
            continue;
        }
        MbPort &stPort = pstPorts[k];
        // Bits are handed out afresh for each port, since each normally has its own task. A bit
        // therefore has a meaning only together with its port.
        IVRA_PortEventBitReset();
        StartValues(stPort, pstTable, u8Rows, stRow);
        const DrvUartPara *pstLine = static_cast<const DrvUartPara *>(stRow.pLinkPara);
        if (pstLine == nullptr || DRV_UartInit(stPort.u16Device, pstLine) != 0) {
            return IVRA_ERR_PORT_UART_OPEN;
        }
        char szName[8] = "MODBUS0";
        // The number counts Modbus rows, not table rows: the second one is MODBUS1 wherever it
        // stands. One digit fits, so the eleventh would be MODBUS0 again.
        szName[6] = static_cast<char>('0' + k % 10);
        if (QTA_HandleInitialize(szName, &stPort.u32Handle) != 0) {
            return 1;
        }
        IVRA_PortEventBitAlloc(&stPort.u32RxBit);
        IVRA_PortEventBitAlloc(&stPort.u32MsgBit);
        IVRA_PortEventBitAlloc(&stPort.u32RespBit);
        IVRA_PortEventBitAlloc(&stPort.u32TimerBit);
        const u32 au32Args[4] = {k, 0, 0, 0};
        u32 u32Task = u32StepTask;
        // Each task gets the current priority, which goes down by one per port, so the caller
        // continues with the value left over.
        if (u32StepTask == 0 && QTA_TaskCreate(szName, &u32Task, ModbusTask, *pu8Priority, 1024, 0, au32Args) != 0) {
            return IVRA_ERR_PORT_TASK;
        }
        stPort.u32TaskId = u32Task;
        // Raised once the port has its task. If a later row fails, the ports before it stay
        // counted.
        s_u32Ports = k + 1;
        u32 au32Notify[2] = {u32Task, stPort.u32RxBit};
        if (DRV_UartCtl(stPort.u16Device, DRV_UART_CMD_NOTIFY, au32Notify) != 0) {
            return IVRA_ERR_PORT_UART_CTL;
        }
        // Needs the task and the message bit, so it comes after both exist. From here on a message
        // to the module raises u32MsgBit on that task.
        if (IVRA_MsgModuleReg(stPort.u16Module, u32Task, stPort.u32MsgBit, 32) != 0) {
            IVRA_LOG(stPort.u16Module, IVRA_LOG_ERR, "!");
            return IVRA_ERR_PORT_MODULE_REG;
        }
        (*pu8Priority)--;
        k++;
    }
    if (u32StepTask != 0) {
        s_pstTable = pstTable;
        s_u8Rows = u8Rows;
        return 0;
    }
    // Started after all ports are set up; on a failed row the function has returned before this
    // point and no timer runs.
    if (QTA_ReltmrCbkStart(&s_u32TimerA, IVRA_GetPublicHandle(), 10, 0, 0, QTA_TIMER_PERIODIC, LineTimer) != 0 ||
        QTA_ReltmrCbkStart(&s_u32TimerB, IVRA_GetPublicHandle(), 10, 0, 0, QTA_TIMER_PERIODIC, ResponseTimer) != 0) {
        IVRA_LOG(IVRA_MODULE_PORT_MANAGER, IVRA_LOG_ERR, "%#x", 1);
        return 1;
    }
    return 0;
}

}  // namespace

u16 IVRA_PortModbusInit(const PortTableItem *pstTable, u16 u16Rows, u8 *pu8Priority)
{
    return InitPorts(pstTable, u16Rows, pu8Priority, 0);
}

u16 PortModbusStepsInit(const PortTableItem *pstTable, u16 u16Rows, u32 u32TaskId)
{
    // Only there to satisfy InitPorts: no task is created in this mode, so the value has no
    // effect. A task id of 0 is refused, as it would select the mode with real tasks.
    u8 u8Priority = 0;
    return u32TaskId != 0 ? InitPorts(pstTable, u16Rows, &u8Priority, u32TaskId) : IVRA_ERR_PORT_PARAM;
}

// The table is stored at the end of a successful step set-up, so the count reads 0 for ports that
// run in tasks of their own.
u32 PortModbusStepsCount(void) { return s_pstTable != nullptr ? s_u32Ports : 0; }

void PortModbusStepsBits(u32 u32Index, u32 *pu32RxBit, u32 *pu32MsgBit)
{
    *pu32RxBit = s_pstPorts[u32Index].u32RxBit;
    *pu32MsgBit = s_pstPorts[u32Index].u32MsgBit;
}

// The index isn't checked here or in the neighbouring step functions; it must be below
// PortModbusStepsCount().
void PortModbusStep(u32 u32Index, u32 u32Events) { ModbusStep(s_pstPorts[u32Index], u32Events); }

// Does the work of both timers for one port but posts nothing: the caller has to collect the
// returned bits and pass them to PortModbusStep.
u32 PortModbusStepsTick(u32 u32Index)
{
    MbPort &stPort = s_pstPorts[u32Index];
    return LineTick(stPort) | ResponseTick(stPort);
}

// Brings the step ports back to their start values without opening lines or handles again. Table
// rows are walked in the same order as in InitPorts, so that the k-th Modbus row meets the k-th
// port.
void PortModbusStepsReset(void)
{
    u32 k = 0;
    for (u8 r = 0; r < s_u8Rows && k < s_u32Ports; r++) {
        const PortTableItem &stRow = s_pstTable[r];
        if (stRow.u8ProtocolType != IVRA_PORT_PROTO_MODBUS) {
            continue;
        }
        MbPort &stPort = s_pstPorts[k++];
        // Queue, registrations and unread messages are released before StartValues, which sets the
        // count and the list head to empty without freeing what they held.
        FreeQueue(stPort);
        while (stPort.pstRegs != nullptr) {
            MbReg *pstReg = stPort.pstRegs;
            stPort.pstRegs = pstReg->pstNext;
            QTA_MemFree_F(stPort.u32Handle, pstReg, __FILE__, __LINE__);
        }
        MsgHead *pstMsg = nullptr;
        while (IVRA_MsgRecv(stPort.u16Module, &pstMsg, 0) == 0) {
            IVRA_MsgFree(pstMsg);
        }
        // Reads the saved record again, so settings stored earlier by a control message survive
        // the reset unless the caller removes them first.
        StartValues(stPort, s_pstTable, s_u8Rows, stRow);
    }
}
