/*
 * YDN port family: the init, one task per row, its messages and its
 * receiver on the serial line.
 */
#include "port_ydn.h"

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
#include "port_ydn_codec.h"
#include "port_ydn_steps.h"
#include "qta.h"

namespace {

// One registration of a module for a range of commands. Nodes are allocated on the port's handle,
// linked from pstRegs, and belong to the port until HandleUnreg or PortYdnStepsReset frees them.
struct YdnReg {
    YdnReg *pstNext;
    u16 u16Module;
    // Both ends of the range are inclusive and hold CID1 in the high byte and CID2 in the low
    // byte, so 0x4000 to 0x42FF covers every CID2 under CID1 0x40, 0x41 and 0x42.
    u16 u16First;
    u16 u16Last;
    u16 u16ReplyType;
    // Handed back in the first two payload bytes of each delivery; it is not interpreted here.
    u16 u16Key;
};

// State of one YDN row of the port table. It starts zeroed, so the registration list is empty and
// the task id is 0 until StartPort has run.
struct YdnPort {
    u32 u32UartBit;
    u32 u32MsgBit;
    u32 u32TickBit;
    u8 u8ParaFirst;
    u16 u16Module;
    u16 u16Device;
    u32 u32TaskId;
    u32 u32Handle;
    DrvUartPara stLine;
    // While this is 0, send requests are dropped and received bytes are thrown away, but messages
    // are still handled.
    u8 u8Enabled;
    u8 u8OwnAdr;
    YdnRx stRx;
    YdnReg *pstRegs;
    // Two characters on the line make one byte, hence half of YDN_LENID_MAX.
    u8 au8Info[YDN_LENID_MAX / 2 + 1];   /* INFO of the frame being delivered */
};

// Indexed by the count of YDN rows, not by the row number in the table: with YDN in rows 1 and 4,
// those ports are 0 and 1.
YdnPort *s_pstPorts = nullptr;
u32 s_u32PortCount = 0;
u32 s_u32TimerId = 0;
const PortTableItem *s_pstTable = nullptr;   /* set only for ports run by steps */
u8 s_u8Rows = 0;

// Memory comes from the port's own handle, so StartPort must have initialised it first, and the
// block has to go back through Free with the same port.
void *Alloc(const YdnPort &stPort, u32 u32Size)
{
    return QTA_MemAlloc_F(stPort.u32Handle, 0, u32Size, __FILE__, __LINE__);
}

void Free(const YdnPort &stPort, void *p)
{
    if (p != nullptr) {
        QTA_MemFree_F(stPort.u32Handle, p, __FILE__, __LINE__);
    }
}

// Directs the driver's notification to the port's task and bit, then sets speed, parity and
// ninth-bit mode. The first control call that fails ends the chain, so the later ones are not
// tried. The task id must already be set when this runs.
u16 ApplyLine(const YdnPort &stPort)
{
    u32 au32Notify[2] = {stPort.u32TaskId, stPort.u32UartBit};
    u32 u32Speed = stPort.stLine.speed;
    u32 u32Parity = DRV_UART_PARITY_NONE;
    u32 u32Mode = 0;
    if (DRV_UartCtl(stPort.u16Device, DRV_UART_CMD_NOTIFY, au32Notify) != 0 ||
        DRV_UartCtl(stPort.u16Device, DRV_UART_CMD_SPEED, &u32Speed) != 0 ||
        DRV_UartCtl(stPort.u16Device, DRV_UART_CMD_PARITY, &u32Parity) != 0 ||
        DRV_UartCtl(stPort.u16Device, DRV_UART_CMD_NINTH, &u32Mode) != 0) {
        return IVRA_ERR_PORT_UART_CTL;
    }
    return 0;
}

// The record is two bytes, baud code then own address. It is built in the caller's buffer.
void SaveSettings(const YdnPort &stPort, u8 au8Rec[2])
{
    u32 u32Code = 1;
    IVRA_PortSpeedToBaudCode(stPort.stLine.speed, &u32Code);
    au8Rec[0] = static_cast<u8>(u32Code);
    au8Rec[1] = stPort.u8OwnAdr;
    IVRA_PortPrivateWrite(stPort.u16Module, 2, au8Rec);
}

/* A saved record gives speed and own address; false when there is none. */
bool LoadSettings(YdnPort &stPort)
{
    u8 au8Rec[2] = {0, 0};
    if (IVRA_PortPrivateRead(stPort.u16Module, 2, au8Rec) != 0) {
        return false;
    }
    u32 u32Speed = 0;
    // An unknown baud code leaves the current speed in place, yet the address from the same record
    // is still taken.
    if (IVRA_PortBaudCodeToSpeed(au8Rec[0], &u32Speed) == 0) {
        stPort.stLine.speed = u32Speed;
    }
    stPort.u8OwnAdr = au8Rec[1];
    return true;
}

// The reply repeats the request's type and sequence number, so the requester can pair them, and
// goes to the module that sent it. The payload is copied; the request itself stays with
// DrainQueue, which frees it.
u16 Answer(const YdnPort &stPort, const MsgHead *pstReq, const u8 *pu8Payload, u16 u16Len)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(stPort.u16Module, pstReq->u16MsgType, pstReq->u16Sequence, u16Len);
    if (pstMsg == nullptr) {
        return IVRA_ERR_PORT_NOMEM;
    }
    memcpy(IVRA_MsgPayload(pstMsg), pu8Payload, u16Len);
    // A failed post leaves the message with this side, so it is freed here.
    if (IVRA_MsgPost(pstReq->u16SrcModule, pstMsg, 1) != 0) {
        IVRA_MsgFree(pstMsg);
        return 1;
    }
    return 0;
}

// Two little-endian words: 0x0102 and 0 go out as 02 01 00 00.
u16 Answer2(const YdnPort &stPort, const MsgHead *pstReq, u16 u16A, u16 u16B)
{
    u8 au8[4];
    u8 *pu8 = au8;
    IVRA_PutU16LE(u16A, &pu8);
    IVRA_PutU16LE(u16B, &pu8);
    return Answer(stPort, pstReq, au8, sizeof(au8));
}

u16 HandleReg(YdnPort &stPort, const MsgHead *pstMsg)
{
    // One address byte and four words make exactly 9 bytes, so the reads below need no further
    // length check.
    if (pstMsg->u16PayloadLen != 9) {
        return YDN_RES_REG_LEN;
    }
    YdnReg *pstReg = static_cast<YdnReg *>(Alloc(stPort, sizeof(YdnReg)));
    if (pstReg == nullptr) {
        return YDN_RES_REG_MEM;
    }
    const u8 *pu8 = IVRA_MsgPayload(pstMsg) + 1;   /* the address is not used here */
    IVRA_GetU16LE(&pu8, &pstReg->u16First);
    IVRA_GetU16LE(&pu8, &pstReg->u16Last);
    IVRA_GetU16LE(&pu8, &pstReg->u16ReplyType);
    IVRA_GetU16LE(&pu8, &pstReg->u16Key);
    pstReg->u16Module = pstMsg->u16SrcModule;
    // New entries go to the front, and no search is made for an equal one. A module that registers
    // the same range twice gets each matching frame twice.
    pstReg->pstNext = stPort.pstRegs;
    stPort.pstRegs = pstReg;
    return 0;
}

// Drops every registration of the sending module, whatever its range. The walk holds a pointer to
// the link rather than to the node, so removing the first entry needs no special case.
u16 HandleUnreg(YdnPort &stPort, const MsgHead *pstMsg)
{
    if (pstMsg->u16PayloadLen != 1) {
        return YDN_RES_UNREG_LEN;
    }
    YdnReg **ppstLink = &stPort.pstRegs;
    while (*ppstLink != nullptr) {
        YdnReg *pstReg = *ppstLink;
        if (pstReg->u16Module == pstMsg->u16SrcModule) {
            *ppstLink = pstReg->pstNext;
            // The link already points past the node here; after a removal the link stays where it
            // is, so two matching neighbours are both removed.
            Free(stPort, pstReg);
        } else {
            ppstLink = &pstReg->pstNext;
        }
    }
    return 0;
}

/* YdnFrameHead {unused, VER, CID1, RTN, u16 c big-endian} then c / 2 pairs {invalid flag, value}. */
u16 HandleSend(YdnPort &stPort, const MsgHead *pstMsg)
{
    // A send on a disabled port counts as handled: it is dropped with result 0, so DrainQueue logs
    // no warning.
    if (stPort.u8Enabled == 0) {
        return 0;
    }
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    if (pstMsg->u16PayloadLen < 6) {
        return YDN_RES_SEND_LEN;
    }
    // The count is in characters on the line and big-endian, unlike the little-endian words of the
    // other requests.
    u16 u16Chars = static_cast<u16>(pu8[4] << 8 | pu8[5]);
    // Each pair takes two payload bytes and yields two characters, so the payload is the count
    // plus 6. For a count of 4 there are two pairs and the payload must be 10 bytes. An odd count
    // would split a pair.
    if (pstMsg->u16PayloadLen != u16Chars + 6u || u16Chars % 2 != 0 || u16Chars > YDN_LENID_MAX) {
        return YDN_RES_SEND_LEN;
    }
    // The INFO characters plus 18 for the rest of the frame: a count of 4 needs 22.
    u32 u32Size = u16Chars + 18u;
    char *pcFrame = static_cast<char *>(Alloc(stPort, u32Size));
    if (pcFrame == nullptr) {
        return YDN_RES_SEND_MEM;
    }
    u32 u32Len = YdnBuildFrame(pu8[1], stPort.u8OwnAdr, pu8[2], pu8[3], pu8 + 6, u16Chars, pcFrame, u32Size);
    (void)DRV_UartWrite(stPort.u16Device, reinterpret_cast<const u8 *>(pcFrame), static_cast<u16>(u32Len));
    Free(stPort, pcFrame);
    return 0;
}

// Any nonzero value enables, and enabling a port that is already enabled sets its line again. The
// outcome of setting the line travels in the reply; the return value tells whether the reply could
// be sent.
u16 HandleEnable(YdnPort &stPort, const MsgHead *pstMsg)
{
    if (pstMsg->u16PayloadLen < 4) {
        return YDN_RES_OTHER;
    }
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    u16 u16Tag = 0;
    u16 u16Enable = 0;
    IVRA_GetU16LE(&pu8, &u16Tag);
    IVRA_GetU16LE(&pu8, &u16Enable);
    u16 u16Result = 0;
    if (u16Enable != 0) {
        u16Result = ApplyLine(stPort);
        // If the line cannot be set, the flag keeps its earlier value.
        if (u16Result == 0) {
            stPort.u8Enabled = 1;
        }
    } else {
        stPort.u8Enabled = 0;
        // Drops a partly received frame, so its start is not joined to bytes that arrive after the
        // next enable.
        YdnRxReset(&stPort.stRx);
    }
    IVRA_LOG(stPort.u16Module, IVRA_LOG_INF, "S %d", u16Enable);
    return Answer2(stPort, pstMsg, u16Tag, u16Result);
}

// Reports enabled flag, baud code and own address behind the caller's tag. The saved record is
// read first and replaces the values in memory; when there is none, the current values become the
// record.
u16 HandleGetInfo(YdnPort &stPort, const MsgHead *pstMsg)
{
    if (pstMsg->u16PayloadLen < 2) {
        return YDN_RES_OTHER;
    }
    const u8 *pu8In = IVRA_MsgPayload(pstMsg);
    u16 u16Tag = 0;
    IVRA_GetU16LE(&pu8In, &u16Tag);
    if (!LoadSettings(stPort)) {
        u8 au8Rec[2];
        SaveSettings(stPort, au8Rec);
    }
    u32 u32Code = 1;
    IVRA_PortSpeedToBaudCode(stPort.stLine.speed, &u32Code);
    u8 au8[8];
    u8 *pu8 = au8;
    IVRA_PutU16LE(u16Tag, &pu8);
    IVRA_PutU16LE(stPort.u8Enabled, &pu8);
    IVRA_PutU16LE(static_cast<u16>(u32Code), &pu8);
    IVRA_PutU16LE(stPort.u8OwnAdr, &pu8);
    return Answer(stPort, pstMsg, au8, sizeof(au8));
}

// Changes speed and own address independently; 0xFFFF in either field means keep it. The new
// values are saved even when the driver refuses the speed, and the reply then carries
// YDN_RES_SPEED.
u16 HandleSetLink(YdnPort &stPort, const MsgHead *pstMsg)
{
    if (pstMsg->u16PayloadLen < 6) {
        return YDN_RES_OTHER;
    }
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    u16 u16Device = 0;
    u16 u16Adr = 0;
    u16 u16Code = 0;
    IVRA_GetU16LE(&pu8, &u16Device);
    IVRA_GetU16LE(&pu8, &u16Adr);
    IVRA_GetU16LE(&pu8, &u16Code);
    u16 u16Result = 0;
    u32 u32NewSpeed = 0;
    if (u16Code != 0xFFFF && IVRA_PortBaudCodeToSpeed(u16Code, &u32NewSpeed) == 0) {
        stPort.stLine.speed = u32NewSpeed;
        // On a disabled port the speed is just stored; ApplyLine hands it to the driver at the
        // next enable.
        if (stPort.u8Enabled != 0) {
            u32 u32Speed = u32NewSpeed;
            if (DRV_UartCtl(stPort.u16Device, DRV_UART_CMD_SPEED, &u32Speed) != 0) {
                u16Result = YDN_RES_SPEED;
            }
        }
    } else {
        // From here on the value is used for the log alone, where 0 shows that the speed was not
        // changed.
        u32NewSpeed = 0;
    }
    u8 u8Low = static_cast<u8>(u16Adr & 0xFF);
    // The low byte is what counts, and 0 and 255 are refused as own address: 0x0105 sets 5, while
    // 0x0100 leaves the address as it was.
    if (u16Adr != 0xFFFF && u8Low != 0 && u8Low != 255) {
        stPort.u8OwnAdr = u8Low;
    }
    IVRA_LOG(stPort.u16Module, IVRA_LOG_INF, "%d %d", u16Adr, static_cast<int>(u32NewSpeed));
    u8 au8Rec[2];
    SaveSettings(stPort, au8Rec);
    return Answer2(stPort, pstMsg, u16Device, u16Result);
}

// Takes messages until the queue gives no more, because one event bit can stand for several of
// them. The handlers borrow the message and copy what they keep; it is freed in one place, after
// the log has read its type.
void DrainQueue(YdnPort &stPort)
{
    MsgHead *pstMsg = nullptr;
    while (IVRA_MsgRecv(stPort.u16Module, &pstMsg, 1) == 0) {
        u16 u16Result = 0;
        switch (pstMsg->u16MsgType) {
        case IVRA_MSG_PORT_REG:
            u16Result = HandleReg(stPort, pstMsg);
            break;
        case IVRA_MSG_PORT_UNREG:
            u16Result = HandleUnreg(stPort, pstMsg);
            break;
        case IVRA_MSG_PORT_SEND:
            u16Result = HandleSend(stPort, pstMsg);
            break;
        case IVRA_MSG_PORT_ENABLE:
            u16Result = HandleEnable(stPort, pstMsg);
            break;
        case IVRA_MSG_PORT_GET_INFO:
            u16Result = HandleGetInfo(stPort, pstMsg);
            break;
        case IVRA_MSG_PORT_SET_LINK:
            u16Result = HandleSetLink(stPort, pstMsg);
            break;
        case IVRA_MSG_PORT_BOOT: {
            const u8 u8Boot = 0xFF;
            (void)DRV_UartWrite(stPort.u16Device, &u8Boot, 1);
            IVRA_LOG(stPort.u16Module, IVRA_LOG_INF, "boot");
            break;
        }
        default:
            u16Result = YDN_RES_OTHER;
            break;
        }
        if (u16Result != 0) {
            IVRA_LOG(stPort.u16Module, IVRA_LOG_WRN, "%x %d", pstMsg->u16MsgType, u16Result);
        }
        IVRA_MsgFree(pstMsg);
        pstMsg = nullptr;
    }
}

// Sends the INFO of an accepted frame to each registration whose range holds its command. A
// message that cannot be allocated or posted is lost for that registration alone; the others still
// get theirs.
void Deliver(YdnPort &stPort, const YdnHead &stHead)
{
    // CID1 0x40 with CID2 0x50 gives 0x4050, the same form as the registered range ends.
    u16 u16Cmd = static_cast<u16>(stHead.u8Cid1 << 8 | stHead.u8Cid2);
    u8 *pu8Info = stPort.au8Info;
    u16 u16N = 0;
    if (!YdnRxInfo(&stPort.stRx, pu8Info, sizeof(stPort.au8Info), &u16N)) {
        IVRA_LOG(stPort.u16Module, IVRA_LOG_WRN, "!");
        return;
    }
    for (const YdnReg *pstReg = stPort.pstRegs; pstReg != nullptr; pstReg = pstReg->pstNext) {
        if (u16Cmd < pstReg->u16First || u16Cmd > pstReg->u16Last) {
            continue;
        }
        // Eight bytes precede the INFO: key (2), a zero, version, command (2) and INFO length (2).
        // An INFO of 3 bytes makes a payload of 11.
        MsgHead *pstMsg = IVRA_MsgAlloc(stPort.u16Module, pstReg->u16ReplyType, 0, static_cast<u16>(u16N + 8));
        if (pstMsg == nullptr) {
            continue;
        }
        u8 *pu8 = IVRA_MsgPayload(pstMsg);
        IVRA_PutU16LE(pstReg->u16Key, &pu8);
        *pu8++ = 0;
        *pu8++ = stHead.u8Ver;
        // Command and length are big-endian, while the key before them is little-endian.
        IVRA_PutU16BE(u16Cmd, &pu8);
        IVRA_PutU16BE(u16N, &pu8);
        memcpy(pu8, pu8Info, u16N);
        if (IVRA_MsgPost(pstReg->u16Module, pstMsg, 1) != 0) {
            IVRA_MsgFree(pstMsg);
        }
    }
}

// Answers a rejected frame from the head the receiver kept, as the frame itself was not accepted.
// It stays silent when that head cannot be decoded or the frame was not meant for this port.
void ErrorAnswer(YdnPort &stPort, u8 u8Rtn)
{
    YdnHead stHead;
    if (!YdnDecodeHead(stPort.stRx.acHead, &stHead)) {
        return;
    }
    bool bAnswer = stHead.u8Adr == stPort.u8OwnAdr;
    // CID2 0x50 is accepted at any address, as in Receive, so the address cannot decide here.
    // Instead a registration must cover the frame's CID1.
    if (!bAnswer && stHead.u8Cid1 >= 0x20 && stHead.u8Cid1 <= 0xCF && stHead.u8Cid2 == 0x50) {
        for (const YdnReg *pstReg = stPort.pstRegs; pstReg != nullptr && !bAnswer; pstReg = pstReg->pstNext) {
            // High bytes alone are compared: a range 0x4040 to 0x414F matches CID1 0x40 and 0x41
            // whatever its low bytes are, which is wider than the full comparison in Deliver.
            bAnswer = (pstReg->u16First >> 8) <= stHead.u8Cid1 && stHead.u8Cid1 <= (pstReg->u16Last >> 8);
        }
    }
    if (!bAnswer) {
        return;
    }
    char *pcOut = static_cast<char *>(Alloc(stPort, YDN_ERROR_ANSWER_CHARS));
    if (pcOut == nullptr) {
        IVRA_LOG(stPort.u16Module, IVRA_LOG_ERR, "memerr");
        return;
    }
    YdnBuildErrorAnswer(stPort.stRx.acHead, stPort.u8OwnAdr, u8Rtn, pcOut);
    (void)DRV_UartWrite(stPort.u16Device, reinterpret_cast<const u8 *>(pcOut), YDN_ERROR_ANSWER_CHARS);
    Free(stPort, pcOut);
}

/* 32 bytes at a time, until the driver's ring is empty: the driver signals
 * once per burst it takes from the line, so bytes left in the ring would
 * wait for the next burst. */
void Receive(YdnPort &stPort)
{
    for (;;) {
        u8 au8Chunk[32];
        i32 i32Got = DRV_UartRead(stPort.u16Device, au8Chunk, sizeof(au8Chunk));
        if (i32Got <= 0) {
            return;
        }
        // The ring is still emptied while the port is disabled, so old bytes do not reach the
        // receiver after an enable.
        if (stPort.u8Enabled == 0) {
            continue;
        }
        for (i32 i = 0; i < i32Got; i++) {
            // Events are handled at once, before the next byte is fed, because the handlers read
            // the frame and head out of the receiver. One chunk may hold the end of one frame and
            // the start of the next.
            u8 u8Ev = YdnRxFeed(&stPort.stRx, au8Chunk[i]);
            if (u8Ev == YDN_EV_ERROR) {
                ErrorAnswer(stPort, stPort.stRx.u8Rtn);
            } else if (u8Ev == YDN_EV_FRAME) {
                YdnHead stHead;
                // The receiver checks the form of a frame, not whom it is for; frames for other
                // addresses are dropped here without an answer.
                if (YdnDecodeHead(stPort.stRx.pcFrame, &stHead) &&
                    (stHead.u8Cid2 == 0x50 || stHead.u8Adr == stPort.u8OwnAdr)) {
                    IVRA_PortMgrSetTraffic(stPort.u16Module, 4);
                    Deliver(stPort, stHead);
                }
            }
        }
        // A short chunk means the ring was empty: 70 waiting bytes come as 32, 32 and 6. With
        // exactly 64 the third read gives nothing and ends the loop above.
        if (static_cast<u32>(i32Got) < sizeof(au8Chunk)) {
            return;
        }
    }
}

/* The start of a port's task: its saved settings (a port without them runs
 * on the row's defaults) and its line; 0, or YDN_RES_SETTINGS when the line
 * cannot be set. */
u16 TaskStart(YdnPort &stPort)
{
    // Loaded before the line is set, so that the saved speed, not the row's, is the one applied.
    LoadSettings(stPort);
    u16 u16Start = 0;
    // A disabled port leaves its line alone; HandleEnable sets it later.
    if (stPort.u8Enabled != 0 && ApplyLine(stPort) != 0) {
        u16Start = YDN_RES_SETTINGS;
    }
    YdnRxReset(&stPort.stRx);
    IVRA_LOG(stPort.u16Module, IVRA_LOG_INF, "%X %d", stPort.u16Module, stPort.u8Enabled);
    return u16Start;
}

/* One round of the task's loop on the events it read. */
void YdnStep(YdnPort &stPort, u32 u32Events)
{
    // Messages go first, so an enable or a registration queued in the same round already holds for
    // the bytes read after it.
    if ((u32Events & stPort.u32MsgBit) != 0) {
        DrainQueue(stPort);
    }
    if ((u32Events & stPort.u32UartBit) != 0) {
        Receive(stPort);
    }
}

// Body of a port's task; the first argument is the port's index. It never returns: after a failed
// start it keeps logging the result and handles no events.
void YdnTask(u32 u32Index, u32, u32, u32)
{
    IVRA_HeartBeatReg(120);
    YdnPort &stPort = s_pstPorts[u32Index];
    // Set here as well as in StartPort, since the task may run before its creator stores the id,
    // and ApplyLine needs it for the notification.
    stPort.u32TaskId = static_cast<u32>(QTA_TaskCurrentIdGet());
    u16 u16Start = TaskStart(stPort);
    if (u16Start != 0) {
        for (;;) {
            IVRA_LOG(IVRA_MODULE_SYSTEM, IVRA_LOG_ERR, "! %d", u16Start);
            QTA_TaskDelay(1000000);
        }
    }
    const u32 u32Mask = stPort.u32UartBit | stPort.u32MsgBit | stPort.u32TickBit;
    for (;;) {
        u32 u32Events = 0;
        if (QTA_EventRead(u32Mask, QTA_EVENT_ANY, 0, &u32Events) != 0) {
            continue;
        }
        IVRA_DeadLoopCheckBegin();
        YdnStep(stPort, u32Events);
        // Fed after the step and on the tick, so a quiet line still feeds it, while a step that
        // does not come back stops the feeding.
        if ((u32Events & stPort.u32TickBit) != 0) {
            IVRA_HeartBeatFeed();
        }
        IVRA_DeadLoopCheckEnd();
    }
}

// Wakes each started port once per timer period so that its task can feed the heartbeat. Task id 0
// marks a port that has no task yet.
void TickCallback(uintptr_t)
{
    for (u32 i = 0; i < s_u32PortCount; i++) {
        if (s_pstPorts[i].u32TaskId != 0) {
            QTA_EventWrite(s_pstPorts[i].u32TaskId, s_pstPorts[i].u32TickBit);
        }
    }
}

// Tells whether no earlier row names the same device, so that rows sharing one device open it
// once. Rows of every protocol count, not just YDN ones.
bool FirstRowOfDevice(const PortTableItem *pstTable, u16 u16Row)
{
    for (u16 i = 0; i < u16Row; i++) {
        if (pstTable[i].u16DeviceId == pstTable[u16Row].u16DeviceId) {
            return false;
        }
    }
    return true;
}

u16 StartPort(YdnPort &stPort, u32 u32Index, u8 *pu8Priority, u32 u32StepTask)
{
    char szName[8] = "Ydn0";
    // One digit fits the name, so port 12 is called Ydn2 like port 2.
    szName[3] = static_cast<char>('0' + u32Index % 10);
    IVRA_PortEventBitReset();
    IVRA_PortEventBitAlloc(&stPort.u32UartBit);
    IVRA_PortEventBitAlloc(&stPort.u32MsgBit);
    IVRA_PortEventBitAlloc(&stPort.u32TickBit);
    if (QTA_HandleInitialize(szName, &stPort.u32Handle) != 0) {
        return IVRA_ERR_PORT_HANDLE;
    }
    // Must follow the handle's initialisation, as the receiver is given that handle.
    YdnRxInit(&stPort.stRx, stPort.u32Handle);
    const u32 au32Args[4] = {u32Index, 0, 0, 0};
    u32 u32Task = u32StepTask;
    // With a step task the creation is skipped by the short circuit, and the given task becomes
    // the port's own.
    if (u32StepTask == 0 && QTA_TaskCreate(szName, &u32Task, YdnTask, *pu8Priority, 768, 0, au32Args) != 0) {
        return IVRA_ERR_PORT_TASK;
    }
    stPort.u32TaskId = u32Task;
    if (IVRA_MsgModuleReg(stPort.u16Module, u32Task, stPort.u32MsgBit, 64) != 0) {
        return IVRA_ERR_PORT_MODULE_REG;
    }
    return 0;
}

/* The values of a port that come from its row. */
void StartValues(YdnPort &stPort, const PortTableItem *pstTable, u8 u8Rows, const PortTableItem &stRow)
{
    const YdnPortPara *pstPara = static_cast<const YdnPortPara *>(stRow.pProtocolPara);
    stPort.u8ParaFirst = pstPara->u8One;
    stPort.u16Module = stRow.u16PortModule;
    stPort.u16Device = stRow.u16DeviceId;
    // A copy, so that a changed speed stays in the port and the table keeps its default.
    stPort.stLine = *static_cast<const DrvUartPara *>(stRow.pLinkPara);
    stPort.u8Enabled = IVRA_PortTableIsDedicated(pstTable, u8Rows, stRow.u16DeviceId);
    stPort.u8OwnAdr = pstPara->u8Address;
}

/* The ports of the table's YDN rows; with u32StepTask 0 each gets its task
 * and the tick starts, else the rows' messages raise their bits on that
 * task and nothing runs by itself (the steps below). */
u16 InitPorts(const PortTableItem *pstTable, u16 u16Rows, u8 *pu8Priority, u32 u32StepTask)
{
    if (pstTable == nullptr || u16Rows == 0 || pu8Priority == nullptr) {
        return IVRA_ERR_PORT_PARAM;
    }
    // Rows are counted in a byte, so a table of 300 rows is read up to row 254.
    u8 u8Rows = static_cast<u8>(u16Rows > 255 ? 255 : u16Rows);
    u8 u8Count = IVRA_PortTableCount(pstTable, u8Rows, IVRA_PORT_PROTO_YDN);
    // A table without YDN rows is no error; nothing is allocated or started.
    if (u8Count == 0) {
        return 0;
    }
    YdnPort *pstPorts = static_cast<YdnPort *>(
        QTA_MemAlloc_F(IVRA_GetPublicHandle(), 0, sizeof(YdnPort) * u8Count, __FILE__, __LINE__));
    if (pstPorts == nullptr) {
        return IVRA_ERR_PORT_NOMEM;
    }
    memset(pstPorts, 0, sizeof(YdnPort) * u8Count);
    // Set before the first StartPort, because a new task looks up its port here and may run at
    // once.
    s_pstPorts = pstPorts;
    s_u32PortCount = 0;
    u32 u32Index = 0;
    for (u16 i = 0; i < u8Rows; i++) {
        const PortTableItem &stRow = pstTable[i];
        if (stRow.u8ProtocolType != IVRA_PORT_PROTO_YDN) {
            continue;
        }
        const YdnPortPara *pstPara = static_cast<const YdnPortPara *>(stRow.pProtocolPara);
        if (stRow.pLinkPara == nullptr || pstPara == nullptr || pstPara->u8One != 1) {
            return IVRA_ERR_PORT_PARAM;
        }
        YdnPort &stPort = pstPorts[u32Index];
        StartValues(stPort, pstTable, u8Rows, stRow);
        if (FirstRowOfDevice(pstTable, i) && DRV_UartInit(stPort.u16Device, &stPort.stLine) != 0) {
            return IVRA_ERR_PORT_UART_OPEN;
        }
        // Each port starts at the caller's current priority, which is then lowered by one: three
        // ports from 50 get 50, 49 and 48 and leave 47 for the caller.
        u16 u16Ret = StartPort(stPort, u32Index, pu8Priority, u32StepTask);
        s_u32PortCount = u32Index + 1;
        if (u16Ret != 0) {
            return u16Ret;
        }
        (*pu8Priority)--;
        u32Index++;
    }
    if (u32StepTask != 0) {
        // The pointer is kept for PortYdnStepsReset, so the table must outlive the ports.
        s_pstTable = pstTable;
        s_u8Rows = u8Rows;
        // No task runs TaskStart in this mode, so it is done here. Its result is dropped, and a
        // line that could not be set does not fail the init.
        for (u32 i = 0; i < s_u32PortCount; i++) {
            (void)TaskStart(s_pstPorts[i]);
        }
        return 0;
    }
    // Started last, when all ports are counted and have their task ids.
    if (QTA_ReltmrCbkStart(&s_u32TimerId, IVRA_GetPublicHandle(), 1000, 0, 0, QTA_TIMER_PERIODIC, TickCallback) != 0) {
        return IVRA_ERR_PORT_TIMER;
    }
    return 0;
}

}  // namespace

u16 IVRA_PortYdnInit(const PortTableItem *pstTable, u16 u16Rows, u8 *pu8Priority)
{
    return InitPorts(pstTable, u16Rows, pu8Priority, 0);
}

u16 PortYdnStepsInit(const PortTableItem *pstTable, u16 u16Rows, u32 u32TaskId)
{
    // A placeholder for the required pointer; no task is created, so the value has no effect.
    u8 u8Priority = 0;
    return u32TaskId != 0 ? InitPorts(pstTable, u16Rows, &u8Priority, u32TaskId) : IVRA_ERR_PORT_PARAM;
}

// Gives 0 for ports that run in their own tasks, so a caller looping over the count does not step
// them too.
u32 PortYdnStepsCount(void) { return s_pstTable != nullptr ? s_u32PortCount : 0; }

// The index must be below PortYdnStepsCount; neither this nor PortYdnStep checks it.
void PortYdnStepsBits(u32 u32Index, u32 *pu32RxBit, u32 *pu32MsgBit)
{
    *pu32RxBit = s_pstPorts[u32Index].u32UartBit;
    *pu32MsgBit = s_pstPorts[u32Index].u32MsgBit;
}

void PortYdnStep(u32 u32Index, u32 u32Events) { YdnStep(s_pstPorts[u32Index], u32Events); }

// Brings stepped ports back to their start without allocating them again: registrations are freed,
// waiting messages discarded unhandled, and row values restored. Saved settings survive and are
// loaded over the row values. Before a steps init the row count is 0 and nothing happens.
void PortYdnStepsReset(void)
{
    u32 u32Index = 0;
    for (u8 r = 0; r < s_u8Rows && u32Index < s_u32PortCount; r++) {
        const PortTableItem &stRow = s_pstTable[r];
        if (stRow.u8ProtocolType != IVRA_PORT_PROTO_YDN) {
            continue;
        }
        // The index advances on YDN rows alone, as in InitPorts, which keeps each port matched
        // with its own row.
        YdnPort &stPort = s_pstPorts[u32Index++];
        while (stPort.pstRegs != nullptr) {
            YdnReg *pstReg = stPort.pstRegs;
            stPort.pstRegs = pstReg->pstNext;
            Free(stPort, pstReg);
        }
        MsgHead *pstMsg = nullptr;
        while (IVRA_MsgRecv(stPort.u16Module, &pstMsg, 0) == 0) {
            IVRA_MsgFree(pstMsg);
        }
        // Has to come before TaskStart, which loads the saved record over these values and clears
        // the receiver.
        StartValues(stPort, s_pstTable, s_u8Rows, stRow);
        (void)TaskStart(stPort);
    }
}
