/*
 * "TCPBIN": the task of the TCP link to the network-management server. It
 * takes the binary plug-in's registration, the frames it sends and the TLS
 * material of its certificate manager, and runs the connection procedure on
 * a 300 ms tick. IVRA_PortTcpBinInit is declared in ivra_port.h.
 */
#include <string.h>

#include "ivra_fault_mgr.h"
#include "heart_beat.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_port.h"
#include "ivra_public.h"
#include "msg_manager.h"
#include "qta.h"
#include "port_tcp_bin_steps.h"
#include "tcp_bin_link.h"

namespace {

// A message to the link raises this bit and the 300 ms timer raises kTickBit; TcpBinStep tells the
// two apart.
constexpr u32 kMsgBit = 0x1;
constexpr u32 kTickBit = 0x4;
constexpr u32 kTickMs = 300;
constexpr u32 kStackBytes = 0x8000;
constexpr u32 kQueueDepth = 64;
constexpr u16 kTlsAnswerLen = 6;

// The one link object, shared by the task, the tick callback and the step functions below.
// s_bStarted keeps a second init from setting it up again.
TcpBinLink s_stLink;
bool s_bStarted = false;

/* ---- messages ---- */

u16 OnRegister(TcpBinLink *pstLink, const MsgHead *pstMsg)
{
    IVRA_TraceRecvMsg(pstMsg, static_cast<u16>(sizeof(MsgHead) + pstMsg->u16PayloadLen), __FILE__, __LINE__);
    // The sender becomes the receiver of indications and frames before its payload is parsed, so
    // even a registration that fails to parse switches the receiver.
    pstLink->u16Registered = pstMsg->u16SrcModule;
    IVRA_LOG(pstLink->u16Module, IVRA_LOG_ERR, "Recv PluginRegister ModID = 0x%x", pstLink->u16Registered);
    TcpBinReg stNew{};
    if (TcpBinParseRegInfo(IVRA_MsgPayload(pstMsg), pstMsg->u16PayloadLen, &stNew) != 0) {
        return 1;
    }
    TcpBinReg &stReg = pstLink->stReg;
    stReg.u8EsnSlot = stNew.u8EsnSlot;
    stReg.u32OwnIp = stNew.u32OwnIp;
    memcpy(stReg.au8Esn, stNew.au8Esn, sizeof(stReg.au8Esn));
    if (TcpBinEsnAllZero(&stReg) != 0) {
        IVRA_LOG(pstLink->u16Module, IVRA_LOG_ERR, "ESN invalid");
        return 0;
    }
    memcpy(stReg.au8SiteId, stNew.au8SiteId, sizeof(stReg.au8SiteId));
    // A repeat with the same servers, mode and port leaves a running connection alone. A
    // difference in one of these four leads to the restart below.
    if (stNew.u32Ip0 == stReg.u32Ip0 && stNew.u32Ip1 == stReg.u32Ip1 && stNew.u8IpMode == stReg.u8IpMode &&
        stNew.u16RegPort == stReg.u16RegPort) {
        IVRA_LOG(pstLink->u16Module, IVRA_LOG_ERR, "repeat@%x,%x,%d", stReg.u32Ip0, stReg.u32Ip1, stReg.u16RegPort);
        return 0;
    }
    stReg.u32Ip0 = stNew.u32Ip0;
    stReg.u32Ip1 = stNew.u32Ip1;
    stReg.u8IpMode = stNew.u8IpMode;
    stReg.u16RegPort = stNew.u16RegPort;
    IVRA_LOG(pstLink->u16Module, IVRA_LOG_ERR, "IP0=0x%x,IP1=0x%x,prt=%d", stReg.u32Ip0, stReg.u32Ip1, stReg.u16RegPort);
    // Teardown leaves the pre-connection socket open, hence the second call. Setting DOWN last
    // reports the loss to the registered module if the link was up, and the next tick starts over
    // with the new addresses.
    TcpBinLinkTeardown(pstLink);
    TcpBinLinkClosePre(pstLink);
    TcpBinLinkSetState(pstLink, TCP_BIN_STATE_DOWN);
    return 0;
}

/* PortSendReq: version, L, 0, body, CRC (L + 6 bytes); written with the marker in front. */
u16 OnSend(TcpBinLink *pstLink, const MsgHead *pstMsg)
{
    IVRA_TraceRecvMsg(pstMsg, static_cast<u16>(sizeof(MsgHead) + pstMsg->u16PayloadLen), __FILE__, __LINE__);
    if (pstLink->u8State != TCP_BIN_STATE_UP) {
        return 0;
    }
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    if (pstMsg->u16PayloadLen < 3) {
        return 1;
    }
    // Without the marker the length sits at bytes 1 and 2. For L = 4 the payload must be 10 bytes
    // and the frame becomes 12; the largest L is 2040, which fills TCP_BIN_BUF. The CRC arrives
    // with the payload and is passed on as it is.
    u32 u32L = static_cast<u32>(pu8[1] << 8 | pu8[2]);
    if (pstMsg->u16PayloadLen != u32L + 6 || u32L + 8 > TCP_BIN_BUF) {
        return 1;
    }
    u32 u32Len = u32L + 8;
    u8 *pu8Frame = static_cast<u8 *>(QTA_MemAlloc_F(pstLink->u32Handle, 0, u32Len, __FILE__, __LINE__));
    if (pu8Frame == nullptr) {
        return 1;
    }
    pu8Frame[0] = static_cast<u8>(TCP_BIN_MARKER >> 8);
    pu8Frame[1] = static_cast<u8>(TCP_BIN_MARKER & 0xFF);
    memcpy(pu8Frame + 2, pu8, u32L + 6);
    u16 u16Ret = TcpBinLinkWrite(pstLink, pu8Frame, u32Len);
    if (u16Ret == 0) {
        IVRA_TraceBytes("SendDataToFerrox >>>>", pu8Frame, u32Len, __FILE__, __LINE__);
    }
    QTA_MemFree_F(pstLink->u32Handle, pu8Frame, __FILE__, __LINE__);
    return u16Ret;
}

// Wipes the material before its memory goes back to the heap. The memset leaves pcBuf null, so a
// second call frees nothing and SslNewCtxSession sees that there is no material.
void FreeTlsCfg(TcpBinLink *pstLink)
{
    if (pstLink->stTls.pcBuf != nullptr) {
        TcpBinTlsCfgWipe(&pstLink->stTls);
        QTA_MemFree_F(pstLink->u32Handle, pstLink->stTls.pcBuf, __FILE__, __LINE__);
    }
    memset(&pstLink->stTls, 0, sizeof(pstLink->stTls));
}

/* TcpBinTlsCfg; the material is neither traced nor logged. 0 applied, 1 refused. */
u16 ApplyTlsCfg(TcpBinLink *pstLink, const MsgHead *pstMsg, u32 *pu32Request)
{
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    u16 u16Len = pstMsg->u16PayloadLen;
    // Read ahead of the checks below, so that a refusal too carries the sender's request number.
    // It is little-endian: 78 56 34 12 gives 0x12345678. A payload under 4 bytes leaves the
    // caller's 0.
    if (u16Len >= 4) {
        *pu32Request = static_cast<u32>(pu8[0]) | static_cast<u32>(pu8[1]) << 8 | static_cast<u32>(pu8[2]) << 16 |
                       static_cast<u32>(pu8[3]) << 24;
    }
    if (pstMsg->u16SrcModule != IVRA_MODULE_BIN) {
        /* only the binary plug-in's certificate manager hands over material */
        return 1;
    }
    // The old material goes before the new is looked at: an empty or unparsable payload leaves the
    // link with none, while bTlsRequired keeps its value.
    FreeTlsCfg(pstLink);
    if (u16Len == 0) {
        return 1;
    }
    char *pcBuf = static_cast<char *>(QTA_MemAlloc_F(pstLink->u32Handle, 0, u16Len, __FILE__, __LINE__));
    if (pcBuf == nullptr) {
        return 1;
    }
    TcpBinTlsCfg stCfg{};
    stCfg.pcBuf = pcBuf;
    stCfg.u32BufLen = u16Len;
    if (TcpBinParseTlsCfg(pu8, u16Len, &stCfg) != 0) {
        TcpBinTlsCfgWipe(&stCfg);
        QTA_MemFree_F(pstLink->u32Handle, pcBuf, __FILE__, __LINE__);
        return 1;
    }
    // stTls now owns pcBuf, and FreeTlsCfg releases it later. bTlsRequired is raised here and
    // stays up until TcpBinLinkInit, so from now on ReadRegAnswer turns down a server answer
    // without TLS.
    pstLink->stTls = stCfg;
    pstLink->bTlsRequired = true;
    TcpBinLinkTeardown(pstLink);
    TcpBinLinkClosePre(pstLink);
    TcpBinLinkSetState(pstLink, TCP_BIN_STATE_DOWN);
    return 0;
}

// Answers under the sender's sequence number whether the material was taken or not: u16 result and
// u32 request, both little-endian, make the 6 bytes of kTlsAnswerLen. As the result travels in the
// answer, OnMessage gets 0.
u16 OnTlsCfg(TcpBinLink *pstLink, const MsgHead *pstMsg)
{
    u32 u32Request = 0;
    u16 u16Result = ApplyTlsCfg(pstLink, pstMsg, &u32Request);
    if (u16Result != 0) {
        IVRA_LOG(pstLink->u16Module, IVRA_LOG_ERR, "!%#x", u16Result);
    }
    MsgHead *pstAns = IVRA_MsgAlloc(pstLink->u16Module, IVRA_MSG_PORT_TLS_CFG, pstMsg->u16Sequence, kTlsAnswerLen);
    if (pstAns == nullptr) {
        return 0;
    }
    u8 *pu8 = IVRA_MsgPayload(pstAns);
    IVRA_PutU16LE(u16Result, &pu8);
    IVRA_PutU32LE(u32Request, &pu8);
    if (IVRA_MsgPost(pstMsg->u16SrcModule, pstAns, 1) != 0) {
        IVRA_MsgFree(pstAns);
    }
    return 0;
}

void OnMessage(TcpBinLink *pstLink, const MsgHead *pstMsg)
{
    u16 u16Result = 0;
    switch (pstMsg->u16MsgType) {
    case IVRA_MSG_PORT_REG:
        u16Result = OnRegister(pstLink, pstMsg);
        break;
    case IVRA_MSG_PORT_SEND:
        u16Result = OnSend(pstLink, pstMsg);
        break;
    case IVRA_MSG_PORT_TLS_CFG:
        u16Result = OnTlsCfg(pstLink, pstMsg);
        break;
    default:
        u16Result = IVRA_ERR_PORT_TLS_TYPE;
        break;
    }
    if (u16Result != 0) {
        IVRA_LOG(pstLink->u16Module, IVRA_LOG_ERR, "proc msg fail = %x", u16Result);
    }
}

/* ---- task ---- */

/* One round of the task's loop on the events it read: the messages, then the tick. */
void TcpBinStep(TcpBinLink *pstLink, u32 u32Events)
{
    if ((u32Events & kMsgBit) != 0) {
        MsgHead *pstMsg = nullptr;
        // One event bit can stand for several messages, so the queue is emptied. Each message is
        // freed right after its handler, which must therefore keep no pointer into the payload.
        while (IVRA_MsgRecv(pstLink->u16Module, &pstMsg, 1) == 0) {
            OnMessage(pstLink, pstMsg);
            IVRA_MsgFree(pstMsg);
            pstMsg = nullptr;
        }
    }
    if ((u32Events & kTickBit) != 0) {
        TcpBinLinkTick(pstLink);
    }
}

void TcpBinTask(u32, u32, u32, u32)
{
    TcpBinLink *pstLink = &s_stLink;
    IVRA_HeartBeatReg(120);
    for (;;) {
        u32 u32Events = 0;
        if (QTA_EventRead(kMsgBit | kTickBit, QTA_EVENT_ANY, 0, &u32Events) != 0) {
            continue;
        }
        IVRA_DeadLoopCheckBegin();
        TcpBinStep(pstLink, u32Events);
        IVRA_DeadLoopCheckEnd();
        // Fed on every fourth tick, about 1.2 s apart: the count runs 1, 2, 3, 4, and 4 > 3 resets
        // it. Messages alone do not feed it, so the heartbeat stops when the ticks do.
        if ((u32Events & kTickBit) != 0 && ++pstLink->u16Ticks > 3) {
            pstLink->u16Ticks = 0;
            IVRA_HeartBeatFeed();
        }
    }
}

void TickCallback(uintptr_t)
{
    if (s_stLink.u32TaskId != 0) {
        QTA_EventWrite(s_stLink.u32TaskId, kTickBit);
    }
}

/* The link of the table's row; with u32StepTask 0 it gets its task and
 * tick, else its messages raise their bit on that task and nothing runs by
 * itself (the steps below). */
u16 InitLink(const PortTableItem *pstTable, u16 u16Rows, u8 *pu8Priority, u32 u32StepTask)
{
    if (pstTable == nullptr || u16Rows == 0 || pu8Priority == nullptr) {
        return IVRA_ERR_PORT_PARAM;
    }
    // Clamped, since a bare cast would turn 300 rows into 44.
    u8 u8Rows = static_cast<u8>(u16Rows > 255 ? 255 : u16Rows);
    if (IVRA_PortTableCount(pstTable, u8Rows, IVRA_PORT_PROTO_TCP_BIN) != 1 || s_bStarted) {
        return 0;
    }
    // The search needs no bound because the count above has shown that one such row exists.
    const PortTableItem *pstRow = pstTable;
    while (pstRow->u8ProtocolType != IVRA_PORT_PROTO_TCP_BIN) {
        pstRow++;
    }
    u32 u32Handle = 0;
    if (QTA_HandleInitialize("TCPBIN", &u32Handle) != 0) {
        return IVRA_ERR_PORT_HANDLE;
    }
    // The link must be complete before the task is created, as TcpBinTask works on s_stLink once
    // it runs.
    TcpBinLinkInit(&s_stLink, pstRow->u16PortModule, u32Handle);
    s_bStarted = true;
    if (u32StepTask != 0) {
        s_stLink.u32TaskId = u32StepTask;
        return IVRA_MsgModuleReg(s_stLink.u16Module, u32StepTask, kMsgBit, kQueueDepth);
    }
    u32 u32Task = 0;
    u32 u32Ret = QTA_TaskCreate("TCPBIN", &u32Task, TcpBinTask, *pu8Priority, kStackBytes, 0, nullptr);
    if (u32Ret != 0) {
        IVRA_LOG(s_stLink.u16Module, IVRA_LOG_ERR, "%x", u32Ret);
        return IVRA_ERR_PORT_TASK;
    }
    // Set before the timer starts, because TickCallback drops ticks while the id is 0. The module
    // is registered last, since that call needs the task its message bit goes to.
    s_stLink.u32TaskId = u32Task;
    u32Ret = QTA_ReltmrCbkStart(&s_stLink.u32TimerId, u32Handle, kTickMs, 0, 0, QTA_TIMER_PERIODIC, TickCallback);
    if (u32Ret != 0) {
        IVRA_LOG(s_stLink.u16Module, IVRA_LOG_ERR, "Start timer Failed: 0x%x", u32Ret);
        return IVRA_ERR_PORT_TIMER;
    }
    IVRA_LOG(s_stLink.u16Module, IVRA_LOG_ERR, "Create port_tcp_bin Task Success!");
    return IVRA_MsgModuleReg(s_stLink.u16Module, u32Task, kMsgBit, kQueueDepth);
}

}  // namespace

u16 IVRA_PortTcpBinInit(const PortTableItem *pstTable, u16 u16Rows, u8 *pu8Priority)
{
    return InitLink(pstTable, u16Rows, pu8Priority, 0);
}

u16 PortTcpBinStepsInit(const PortTableItem *pstTable, u16 u16Rows, u32 u32TaskId)
{
    u8 u8Priority = 0;
    return u32TaskId != 0 ? InitLink(pstTable, u16Rows, &u8Priority, u32TaskId) : IVRA_ERR_PORT_PARAM;
}

void PortTcpBinStepsBits(u32 *pu32MsgBit, u32 *pu32TickBit)
{
    *pu32MsgBit = kMsgBit;
    *pu32TickBit = kTickBit;
}

void PortTcpBinStep(u32 u32Events) { TcpBinStep(&s_stLink, u32Events); }

u8 PortTcpBinStepsState(void) { return s_stLink.u8State; }

// Needs a link that has been set up: in the zeroed static object both descriptors read 0, which
// the closing calls take for open sockets. Material, session and sockets go first because
// TcpBinLinkInit overwrites their pointers and descriptors without releasing them. The task id is
// saved across that init, which zeroes it.
void PortTcpBinStepsReset(void)
{
    TcpBinLink *pstLink = &s_stLink;
    FreeTlsCfg(pstLink);
    TcpBinLinkTeardown(pstLink);
    TcpBinLinkClosePre(pstLink);
    MsgHead *pstMsg = nullptr;
    while (IVRA_MsgRecv(pstLink->u16Module, &pstMsg, 0) == 0) {
        IVRA_MsgFree(pstMsg);
    }
    const u32 u32TaskId = pstLink->u32TaskId;
    TcpBinLinkInit(pstLink, pstLink->u16Module, pstLink->u32Handle);
    pstLink->u32TaskId = u32TaskId;
}
