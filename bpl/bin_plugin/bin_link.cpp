/*
 * The link states of the binary plug-in: connect attempts towards the NMS
 * on every port agent, the choice of the active agent at login, the
 * keep-alives and the idle supervision on the core's 100 ms tick.
 */
#include <cstring>

#include "ivra_bin_plugin.h"
#include "ivra_public.h"

#include "bin_frame_internal.h"

namespace {

constexpr u16 kAllAgents = 0xFFFF;

u16 ConnectQueryAnswer(CBinFrame *pCore, u8 u8TimedOut, MsgHead *pstAnswer, u16, uintptr_t uCtx)
{
    return pCore->OnConnectQueryAnswer(u8TimedOut, pstAnswer, uCtx);
}

/* One value record of a query answer, read within its bounds. */
struct ValueRecord {
    u16 u16Sig;
    u16 u16Len;
    const u8 *pu8Value;
};

/* A text field: the value cut to the field and zero-filled. */
void PutField(u8 *pu8Field, size_t uSize, const ValueRecord &rec)
{
    memset(pu8Field, 0, uSize);
    memcpy(pu8Field, rec.pu8Value, (rec.u16Len < uSize) ? rec.u16Len : uSize);
}

}  // namespace

void CBinFrame::SendPwdKindQuery()
{
    BIN_LOG(IVRA_LOG_INF, "SendPwdEncryptTypeQueryMsg");
    u8 au8Query[21] = {};
    memcpy(au8Query, BIN_NMS_ACCOUNT, strlen(BIN_NMS_ACCOUNT));
    au8Query[20] = BIN_NMS_CHANNEL;
    (void)PostMsg(IVRA_MODULE_USER, IVRA_MSG_USR_GET_PSW_FORM, au8Query, sizeof(au8Query), __FILE__, __LINE__);
}

u16 CBinFrame::OnPwdKind(MsgHead *pstMsg)
{
    const u8 *p = IVRA_MsgPayload(pstMsg);
    if (pstMsg->u16PayloadLen < 2) {
        return 1;
    }
    u16 u16Result = 0;
    IVRA_GetU16LE(&p, &u16Result);
    if (u16Result != 0) {
        return u16Result;
    }
    if (pstMsg->u16PayloadLen < 3) {
        return 1;
    }
    m_u8PwdKind = *p;
    BIN_LOG(IVRA_LOG_ERR, "EncryptType %d", m_u8PwdKind);
    return 0;
}

void CBinFrame::ConnectAttempt(u16 u16PortModule)
{
    if (m_u8PwdKind == 255) {
        SendPwdKindQuery();
        return;
    }
    u8 au8Query[12] = {};
    u8 *p = au8Query;
    const u16 u16Count = (m_u16AddrSig != 0) ? 4 : 3;
    IVRA_PutU16LE(m_stCfg.u16SysEquipId, &p);
    IVRA_PutU16LE(u16Count, &p);
    IVRA_PutU16LE(m_stCfg.u16SigEsn, &p);
    IVRA_PutU16LE(m_stCfg.u16SigSwVersion, &p);
    IVRA_PutU16LE(m_stCfg.u16SigSiteId, &p);
    if (m_u16AddrSig != 0) {
        IVRA_PutU16LE(m_u16AddrSig, &p);
    }
    const BinRequestDesc stReq = {IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_QUERY_SIG, au8Query,
                                  static_cast<u16>(p - au8Query), 0, u16PortModule, BIN_REQUEST_TICKS,
                                  ConnectQueryAnswer};
    (void)SendRequest(&stReq, __FILE__, __LINE__);
    if (m_u8AddrMode == 1) {
        const u8 u8One = 1;
        (void)PostMsg(m_stCfg.u16LinkCfgModule, IVRA_MSG_PORT_SET_LINK, &u8One, 1, __FILE__, __LINE__);
    }
}

u16 CBinFrame::OnConnectQueryAnswer(u8 u8TimedOut, MsgHead *pstAnswer, uintptr_t uCtx)
{
    if (u8TimedOut != 0 || pstAnswer == nullptr) {
        return 1;
    }
    const u8 *p = IVRA_MsgPayload(pstAnswer);
    const u8 *pEnd = p + pstAnswer->u16PayloadLen;
    if (pstAnswer->u16PayloadLen < 6) {
        return BIN_RES_QUERY;
    }
    u16 u16Result = 0;
    u16 u16EquipId = 0;
    u16 u16Count = 0;
    IVRA_GetU16LE(&p, &u16Result);
    IVRA_GetU16LE(&p, &u16EquipId);
    IVRA_GetU16LE(&p, &u16Count);
    if (u16Result != 0) {
        return BIN_RES_QUERY;
    }
    /* the records in the order asked: ESN, software version, site id, address */
    const u16 u16Wanted = (m_u16AddrSig != 0) ? 4 : 3;
    ValueRecord astRec[4] = {};
    for (u16 i = 0; i < u16Wanted; ++i) {
        if (i >= u16Count || pEnd - p < 4) {
            return BIN_RES_QUERY;
        }
        IVRA_GetU16LE(&p, &astRec[i].u16Sig);
        IVRA_GetU16LE(&p, &astRec[i].u16Len);
        if (pEnd - p < astRec[i].u16Len) {
            return BIN_RES_QUERY;
        }
        astRec[i].pu8Value = p;
        p += astRec[i].u16Len;
    }
    const ValueRecord &esn = astRec[0];
    u8 au8Req[BIN_CONNECT_LEN] = {};
    const bool bFirstEsn = m_stCfg.u8EsnPosition == 1;
    PutField(au8Req + (bFirstEsn ? 0 : 69), 20, esn);
    PutField(au8Req + 20, 32, astRec[1]);
    u8 *pw = au8Req + 52;
    IVRA_PutU32BE(m_stCfg.u32DevTypeCode, &pw);
    memcpy(au8Req + 56, m_stCfg.au8DevCodes, 3);
    PutField(au8Req + 59, 8, astRec[2]);
    au8Req[67] = static_cast<u8>(m_u8PwdKind | 0x10u);
    au8Req[68] = m_stCfg.u8EsnPosition;
    u32 u32Addr = 0;
    if (m_u16AddrSig != 0 && astRec[3].u16Len >= 4) {
        const u8 *pa = astRec[3].pu8Value;
        IVRA_GetU32LE(&pa, &u32Addr);
    }
    pw = au8Req + 89;
    IVRA_PutU32BE(u32Addr, &pw);
    au8Req[93] = m_u8AddrMode;
    const bool bEsnEmpty = esn.u16Len == 0 || esn.pu8Value[0] == 0;
    for (IBinPortAgent *pAgent : m_apAgents) {
        if (pAgent == nullptr) {
            break;
        }
        if (uCtx != kAllAgents && pAgent->PortModule() != uCtx) {
            continue;
        }
        if (bEsnEmpty) {
            if (m_u16EsnLogCount < 10) {
                ++m_u16EsnLogCount;
                BIN_LOG(IVRA_LOG_INF, "esn");
            }
            continue;
        }
        const BinNmsFrameDesc stFrame = {BIN_CMD_CONNECT, NextNmsSeq(), au8Req, BIN_CONNECT_LEN};
        (void)SendNmsFrameTo(pAgent->PortModule(), &stFrame, __FILE__, __LINE__);
    }
    return 0;
}

void CBinFrame::OnAuthenticated(u16 u16PortModule)
{
    if (m_u8LinkState == BIN_LINK_CONNECTED) {
        return;
    }
    m_u8LinkState = BIN_LINK_AUTH;
    const u8 u8Index = FindAgentByPort(u16PortModule);
    /* a new active agent ends the sessions of the old one */
    if (u8Index != m_u8ActiveAgent && u8Index < kAgentPlaces && m_apAgents[u8Index] != nullptr) {
        BinFileTransfDeleteAll(m_apAgents[u8Index]->GetAgentType());
    }
    m_u8ActiveAgent = u8Index;
    BIN_LOG(IVRA_LOG_INF, "Auth %d@%X", 0, u16PortModule);
}

u16 CBinFrame::OnConnectAnswer(MsgHead *pstMsg)
{
    m_u16IdleTicks = BIN_LINK_TICKS;
    if (pstMsg->u16SrcModule != GetActivePortModule()) {
        return BIN_RES_NOT_ACTIVE;
    }
    /* the flag byte of the frame carries the NMS's result */
    const u8 u8Flag = IVRA_MsgPayload(pstMsg)[4];
    if (u8Flag == 0) {
        m_u8LinkState = BIN_LINK_CONNECTED;
    }
    BIN_LOG(IVRA_LOG_ERR, "connect %d@%X", u8Flag, pstMsg->u16SrcModule);
    return 0;
}

void CBinFrame::OnReauth(const MsgHead *pstMsg)
{
    m_u16RetryTicks = BIN_RETRY_TICKS;
    m_u8LinkState = BIN_LINK_IDLE;
    ConnectAttempt(pstMsg->u16SrcModule);
}

void CBinFrame::KeepAliveStep()
{
    if (m_stTimeSync.u16KeepAlive == 0) {
        (void)SendNmsFrame(BIN_CMD_KEEP_ALIVE, NextNmsSeq(), nullptr, 0, __FILE__, __LINE__);
        m_stTimeSync.u16KeepAlive = BIN_KEEP_ALIVE_TICKS;
    }
    --m_stTimeSync.u16KeepAlive;
}

void CBinFrame::LinkTick()
{
    if (m_u8LinkState == BIN_LINK_CONNECTED) {
        if (m_u16IdleTicks == 0) {
            m_u16RetryTicks = 0;
            m_u8LinkState = BIN_LINK_IDLE;
            BIN_LOG(IVRA_LOG_ERR, "connect fail");
        } else {
            --m_u16IdleTicks;
            KeepAliveStep();
        }
        return;
    }
    if (m_u16RetryTicks == 0) {
        ConnectAttempt(kAllAgents);
        m_u16RetryTicks = BIN_RETRY_TICKS;
    }
    --m_u16RetryTicks;
}
