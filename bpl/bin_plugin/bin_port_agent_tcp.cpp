/*
 * The port agent on the TLS link port: subscribes to the settings the port
 * needs to reach the NMS (local address, both server addresses, port number,
 * ESN, site id) and hands them over in a registration whenever one changes.
 *
 * The port number is subscribed as well: without it a changed port reached
 * the link only at the next restart.
 */
#include <cstring>
#include <new>

#include "bin_file_transfer.h"
#include "ivra_bin_plugin.h"
#include "ivra_public.h"

#include "bin_frame_internal.h"

namespace {

// The largest set is the one Start builds: the address mode and both local addresses, then ESN,
// two server addresses, site id and port number, which makes 8. The fill code does not check this
// bound, so a further signal needs a larger value here.
constexpr u16 kMaxSigs = 8;

// The callback is a plain function, so uCtx carries the agent that sent the query. A timeout sends
// the query again; a refusal ends the round, and nothing is registered until SendRegQuery is
// called again.
u16 QueryAnswer(CBinFrame *pCore, u8 u8TimedOut, MsgHead *pstAnswer, u16, uintptr_t uCtx)
{
    CBinPortAgentTcp *pAgent = reinterpret_cast<CBinPortAgentTcp *>(uCtx);
    if (u8TimedOut != 0) {
        BIN_LOG(IVRA_LOG_INF, "time out");
        return pAgent->SendRegQuery(pCore);
    }
    const u8 *p = IVRA_MsgPayload(pstAnswer);
    // Preset to a failure, so an answer too short to hold a result counts as a refused query.
    u16 u16Result = 1;
    if (pstAnswer->u16PayloadLen >= 2) {
        IVRA_GetU16LE(&p, &u16Result);
    }
    if (u16Result != 0) {
        BIN_LOG(IVRA_LOG_INF, "query fail");
        return 0;
    }
    return pAgent->SendRegistration(pCore, pstAnswer);
}

}  // namespace

CBinPortAgentTcp *CBinPortAgentTcp::GetInstance()
{
    // The initialiser runs once, so an allocation that failed is not tried again and later calls
    // return nullptr too.
    static CBinPortAgentTcp *s_pAgent = new (std::nothrow) CBinPortAgentTcp;
    return s_pAgent;
}

// For a mode other than 1 or 2 the output is left untouched, which is why callers set it to 0
// beforehand.
void CBinPortAgentTcp::GetAddrSig(const CBinFrame *pCore, u16 *pu16Sig) const
{
    if (m_u8AddrMode == 2) {
        *pu16Sig = pCore->GetStartCfg()->u16SigAddr2;
    } else if (m_u8AddrMode == 1) {
        *pu16Sig = pCore->GetStartCfg()->u16SigAddr1;
    }
}

u16 CBinPortAgentTcp::Start(CBinFrame *pCore)
{
    if (pCore == nullptr) {
        return 1;
    }
    const BinPluginStartCfg *pCfg = pCore->GetStartCfg();
    m_u16PortModule = pCfg->u16TcpPortModule;
    // The order decides the start mode: address 1 is tested last, so with both enabled the agent
    // begins in mode 1 until a query answer brings another mode.
    if (m_u16Addr2Enable != 0) {
        m_u8AddrMode = 2;
    }
    if (m_u16Addr1Enable != 0) {
        m_u8AddrMode = 1;
    }
    u16 u16Sig = 0;
    GetAddrSig(pCore, &u16Sig);
    pCore->SetAddrMode(m_u8AddrMode, u16Sig);
    u16 au16Sigs[kMaxSigs];
    u16 n = 0;
    // The address-mode signal is subscribed when both local addresses are enabled; with a single
    // one there is nothing to switch between.
    if (BothEnabled()) {
        au16Sigs[n++] = pCfg->u16SigAddrMode;
    }
    if (m_u16Addr2Enable != 0) {
        au16Sigs[n++] = pCfg->u16SigAddr2;
    }
    if (m_u16Addr1Enable != 0) {
        au16Sigs[n++] = pCfg->u16SigAddr1;
    }
    au16Sigs[n++] = pCfg->u16SigEsn;
    au16Sigs[n++] = pCfg->u16SigServerIp0;
    au16Sigs[n++] = pCfg->u16SigServerIp1;
    au16Sigs[n++] = pCfg->u16SigSiteId;
    au16Sigs[n++] = pCfg->u16SigServerPort;
    // Equipment type, signal count and the signal ids, each 16 bits little-endian. With both
    // addresses enabled n is 8 and the request fills all 4 + 16 = 20 bytes.
    u8 au8Req[4 + 2 * kMaxSigs];
    u8 *p = au8Req;
    IVRA_PutU16LE(pCfg->u16SysEquipType, &p);
    IVRA_PutU16LE(n, &p);
    for (u16 i = 0; i < n; ++i) {
        IVRA_PutU16LE(au16Sigs[i], &p);
    }
    (void)pCore->PostMsg(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_REG_TYPE_SIG, au8Req, static_cast<u16>(p - au8Req), __FILE__,
                         __LINE__);
    BIN_LOG(IVRA_LOG_INF, "IP mode %x", m_u8AddrMode);
    return 0;
}

// The report is just a trigger and its values are not used. The first watched signal found in it
// starts a query for the full set, so the registration carries all settings together and further
// signals in the same report cause no second query.
void CBinPortAgentTcp::OnSignalReport(CBinFrame *pCore, const MsgHead *pstReport)
{
    const BinPluginStartCfg *pCfg = pCore->GetStartCfg();
    const u8 *p = IVRA_MsgPayload(pstReport);
    const u8 *pEnd = p + pstReport->u16PayloadLen;
    if (pEnd - p < 4) {
        return;
    }
    u16 u16EquipId = 0;
    u16 u16Count = 0;
    IVRA_GetU16LE(&p, &u16EquipId);
    IVRA_GetU16LE(&p, &u16Count);
    const u16 au16Watched[] = {pCfg->u16SigServerIp1, pCfg->u16SigServerIp0, pCfg->u16SigAddrMode,
                               pCfg->u16SigAddr1,     pCfg->u16SigAddr2,     pCfg->u16SigSiteId,
                               pCfg->u16SigServerPort, pCfg->u16SigEsn};
    for (u16 i = 0; i < u16Count && pEnd - p >= 4; ++i) {
        u16 u16Sig = 0;
        u16 u16Len = 0;
        IVRA_GetU16LE(&p, &u16Sig);
        IVRA_GetU16LE(&p, &u16Len);
        for (u16 u16Watched : au16Watched) {
            // A configured id of 0 is skipped, so a reported signal 0 does not match it.
            if (u16Watched != 0 && u16Watched == u16Sig) {
                (void)SendRegQuery(pCore);
                return;
            }
        }
        // The length comes from the message, so it is compared with what is left before the cursor
        // moves past the value.
        if (pEnd - p < u16Len) {
            return;
        }
        p += u16Len;
    }
}

// Asks for the address of the current mode alone, unlike Start, which subscribes to both. The mode
// signal has to stay first, because SendRegistration takes the first record of the answer as the
// mode when both addresses are enabled.
u16 CBinPortAgentTcp::SendRegQuery(CBinFrame *pCore)
{
    BIN_LOG(IVRA_LOG_INF, "PortRegSendIntraQueryMsg");
    const BinPluginStartCfg *pCfg = pCore->GetStartCfg();
    u16 au16Sigs[kMaxSigs];
    u16 n = 0;
    if (BothEnabled()) {
        au16Sigs[n++] = pCfg->u16SigAddrMode;
    }
    u16 u16AddrSig = 0;
    GetAddrSig(pCore, &u16AddrSig);
    au16Sigs[n++] = u16AddrSig;
    au16Sigs[n++] = pCfg->u16SigServerIp0;
    au16Sigs[n++] = pCfg->u16SigServerIp1;
    au16Sigs[n++] = pCfg->u16SigEsn;
    au16Sigs[n++] = pCfg->u16SigSiteId;
    au16Sigs[n++] = pCfg->u16SigServerPort;
    u8 au8Req[4 + 2 * kMaxSigs];
    u8 *p = au8Req;
    IVRA_PutU16LE(pCfg->u16SysEquipId, &p);
    IVRA_PutU16LE(n, &p);
    for (u16 i = 0; i < n; ++i) {
        IVRA_PutU16LE(au16Sigs[i], &p);
    }
    const BinRequestDesc stReq = {IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_QUERY_SIG, au8Req, static_cast<u16>(p - au8Req), 0,
                                  reinterpret_cast<uintptr_t>(this), BIN_REQUEST_TICKS, QueryAnswer};
    return pCore->SendRequest(&stReq, __FILE__, __LINE__);
}

u16 CBinPortAgentTcp::SendRegistration(CBinFrame *pCore, const MsgHead *pstAnswer)
{
    BIN_LOG(IVRA_LOG_INF, "PortRegSendRegMsgToTcpAdaptor");
    // Six bytes precede the records; with a shorter answer the 16-bit subtraction below would wrap
    // to a huge length.
    if (pstAnswer->u16PayloadLen <= 5) {
        return 1;
    }
    /* result, equipment id, count: the records follow */
    const u8 *pRecords = IVRA_MsgPayload(pstAnswer) + 6;
    u16 u16Left = static_cast<u16>(pstAnswer->u16PayloadLen - 6);
    if (pstAnswer->u16PayloadLen < 6) {
        return 1;
    }
    if (BothEnabled()) {
        /* the address-mode record leads and stays here */
        if (u16Left < 8) {
            return 1;
        }
        // Skips the signal id to reach the length. The minimum of 8 bytes is id, length and a
        // 4-byte mode. With 40 bytes of records and a mode of length 4, the remaining 32 bytes go
        // on to the link.
        const u8 *p = pRecords + 2;
        u16 u16Len = 0;
        IVRA_GetU16LE(&p, &u16Len);
        if (u16Len < 4 || u16Left < 4 + u16Len) {
            return 1;
        }
        u32 u32Mode = 0;
        IVRA_GetU32LE(&p, &u32Mode);
        if (u32Mode != m_u8AddrMode) {
            u16 u16Sig = 0;
            GetAddrSig(pCore, &u16Sig);
            m_u8AddrMode = static_cast<u8>(u32Mode);
            pCore->SetAddrMode(m_u8AddrMode, u16Sig);
            BIN_LOG(IVRA_LOG_INF, "IP mode %x", m_u8AddrMode);
        }
        pRecords += 4 + u16Len;
        u16Left = static_cast<u16>(u16Left - 4 - u16Len);
    }
    // These three bytes lead the registration; the records behind them are copied exactly as the
    // equipment manager sent them.
    const u8 au8Head[3] = {1, pCore->GetStartCfg()->u8EsnPosition, m_u8AddrMode};
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_BIN, IVRA_MSG_PORT_REG, pCore->NextMsgSeq(),
                                    static_cast<u16>(sizeof(au8Head) + u16Left));
    if (pstMsg == nullptr) {
        return 1;
    }
    memcpy(IVRA_MsgPayload(pstMsg), au8Head, sizeof(au8Head));
    memcpy(IVRA_MsgPayload(pstMsg) + sizeof(au8Head), pRecords, u16Left);
    // A message that could not be posted still belongs to this method and has to be released here.
    if (IVRA_MsgPost(m_u16PortModule, pstMsg, 1) != 0) {
        IVRA_MsgFree(pstMsg);
    }
    return 0;
}

u16 IvraBinRegTcpPortAgent(u16 u16Addr2Enable, u16 u16Addr1Enable)
{
    /* the out-band transfer sessions travel beside this link; a failed start
     * of the TLS library leaves them out, not the link */
    (void)FileTransf_RegisterOutBand();
    CBinFrame *pCore = CBinFrame::GetInstance();
    CBinPortAgentTcp *pAgent = CBinPortAgentTcp::GetInstance();
    if (pCore == nullptr || pAgent == nullptr) {
        return 1;
    }
    // The enables must be in place before the agent is registered, since Start derives the mode
    // and the subscriptions from them. The agent is the shared instance, so a failed registration
    // does not delete it.
    pAgent->SetEnables(u16Addr2Enable, u16Addr1Enable);
    return pCore->RegisterPortAgent(pAgent);
}
