/*
 * The master/slave message processor: start-up registrations, equipment
 * lists, the sorting of module 24's messages, the command dispatch and the
 * system commands. Every message of outside origin (a frame of the line, an
 * answer of a manager) is read through its payload length: nothing is read
 * past it, and a message too short for what its kind carries is dropped.
 */
#include "ms_plugin_msg_process.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "drv_pcb.h"
#include "ivra_log.h"
#include "ivra_private_info.h"
#include "ivra_public.h"
#include "ivra_system.h"
#include "ms_protocol_table.h"
#include "qta.h"

#define MS_LOG(...) IVRA_LOG(IVRA_MODULE_MS_PLUGIN, IVRA_LOG_ERR, __VA_ARGS__)

namespace {

constexpr u32 kQueueDepth = 64;
constexpr u8 kConnLinkDown = 8;     /* connection types of a port's link reports */
constexpr u8 kConnLinkUp = 9;
constexpr u16 kNoAddressList = 0xFF;
constexpr u8 kAddressLow = 3;          /* the slave addresses command 0x00 chooses between */
constexpr u8 kAddressHigh = 4;
constexpr u8 kChangeNotifyCode = 0x78;
constexpr u8 kUnknownStatus = 0xFE;
constexpr u8 kTestModeCode = 0xF9;
constexpr u8 kTestModeKey = 0x13;
constexpr u8 kTestModeEnter = 0xAA;
constexpr u16 kNoValueWord = 0xFFFF;
constexpr u16 kKeepBaud = 0xFFFF;
constexpr const char *kRestartUser = "admin";
constexpr const char *kOperUser = "MsPlugin";
constexpr u8 kOperChannel = 4;
constexpr u32 kOperTextLen = 80;

/* Command words registered with each port: {first, last}. */
constexpr u16 kRegRanges[4][2] = {{0xC901, 0xC9EE}, {0xC9F4, 0xC9FF}, {0xE1FB, 0xE1FB}, {0xFF00, 0xFF00}};

/* Minimum length field per command code. */
struct MinLen {
    u8 u8Code;
    u8 u8Min;
};
constexpr MinLen kMinLen[] = {
    {0x00, 8},  {0x01, 4},  {0x02, 4},  {0x03, 4},  {0x10, 4},  {0x20, 4},  {0x21, 4},  {0x23, 4},  {0x27, 25},
    {0x28, 4},  {0x29, 4},  {0x30, 4},  {0x40, 4},  {0x41, 5},  {0x50, 4},  {0x51, 4},  {0x53, 4},  {0x80, 28},
    {0x81, 12}, {0x82, 18}, {0x83, 19}, {0x85, 41}, {0x86, 15}, {0x87, 20}, {0x88, 36}, {0x89, 28}, {0x8A, 8},
    {0x8B, 4},  {0x8C, 62}, {0x8D, 4},  {0x8E, 6},  {0x90, 4},  {0x91, 4},  {0x92, 4},  {0x93, 4},  {0x95, 4},
    {0x96, 4},  {0x97, 4},  {0x98, 4},  {0x99, 4},  {0x9D, 5},  {0x9E, 47}, {0x9F, 4},  {0xA0, 5},  {0xA2, 4},
    {0xA3, 9},  {0xA4, 4},  {0xA5, 7},  {0xA6, 4},  {0xA8, 5},  {0xA9, 4},  {0xAA, 4},  {0xAB, 7},  {0xAC, 4},
    {0xAD, 4},  {0xAF, 43}, {0xB0, 4},  {0xB2, 4},  {0xF8, 4},  {0xF9, 4},  {0xFB, 9},
};

u16 Le16(const u8 *pu8) { return static_cast<u16>(pu8[0] | (pu8[1] << 8)); }
u16 Be16(const u8 *pu8) { return static_cast<u16>((pu8[0] << 8) | pu8[1]); }

bool IsFrameMsg(const MsgHead *pstMsg) { return pstMsg->u16MsgType == IVRA_MSG_PORT_SEND; }

/* The connection type of a port message of the reply type, 0xFF when it carries none. */
u8 ConnOf(const MsgHead *pstMsg)
{
    return (IsFrameMsg(pstMsg) && pstMsg->u16PayloadLen > MS_RX_CONN) ? IVRA_MsgPayload(pstMsg)[MS_RX_CONN] : 0xFF;
}

/* A request frame of the master: connection type 0 with the code's place. */
bool IsRequestFrame(const MsgHead *pstMsg) { return ConnOf(pstMsg) == 0 && pstMsg->u16PayloadLen > MS_RX_CODE; }

u16 ValueWordOf(const MsgHead *pstMsg)
{
    return pstMsg->u16PayloadLen >= MS_RX_DATA ? Be16(IVRA_MsgPayload(pstMsg) + MS_RX_VALUE) : kNoValueWord;
}

u16 DataLenOf(const MsgHead *pstMsg)
{
    return pstMsg->u16PayloadLen > MS_RX_DATA ? static_cast<u16>(pstMsg->u16PayloadLen - MS_RX_DATA) : 0;
}

/* Data byte k of a request, 0 past its end. */
u8 DataByte(const MsgHead *pstMsg, u16 u16K)
{
    return (u16K < DataLenOf(pstMsg)) ? IVRA_MsgPayload(pstMsg)[MS_RX_DATA + u16K] : 0;
}

/* What the processor reads of a command's protocol row; a command without one (code 0x01)
 * reads as no code, no fields and no answer. */
constexpr u16 kNoCode = 0x100;
u16 RowCode(u16 u16Index)
{
    const MsCmdTableRow *pstRow = MsCmdRowAt(u16Index);
    return pstRow != nullptr ? pstRow->u8Code : kNoCode;
}
u8 RowFieldCount(u16 u16Index)
{
    const MsCmdTableRow *pstRow = MsCmdRowAt(u16Index);
    return pstRow != nullptr ? pstRow->u8FieldCount : 0;
}
u8 RowAnswerLen(u16 u16Index)
{
    const MsCmdTableRow *pstRow = MsCmdRowAt(u16Index);
    return pstRow != nullptr ? pstRow->u8AnswerLen : 0;
}
u8 RowFirstSubFields(u16 u16Index)
{
    const MsCmdTableRow *pstRow = MsCmdRowAt(u16Index);
    return (pstRow != nullptr && pstRow->pstSubCmds != nullptr && pstRow->u8FieldCount > 0)
               ? pstRow->pstSubCmds[0].u8FieldCount
               : 0;
}

/* the master polls well within it; a 50-byte frame takes 50 ms at 9600 bit/s */
constexpr u32 kAnswerLeadMs = 1000;
const MsRestartHooks kSystemRestart = {kAnswerLeadMs, IVRA_CfgResumeAndReboot, IVRA_RebootWithLog, IVRA_SetPrivateFlags};

}  // namespace

CMsMessageProcessor *CMsMessageProcessor::GetInstance()
{
    static CMsMessageProcessor *s_pInstance = new (std::nothrow) CMsMessageProcessor;
    return s_pInstance;
}

CMsMessageProcessor::CMsMessageProcessor()
    : m_pPlugin(CMsPlugin::GetInstance()),
      m_pEquip(CEquipMsgProcess::GetInstance()),
      m_pAlarm(CAlarmMsgProcess::GetInstance()),
      m_pCmds(CMsPluginCmdList::GetInstance()),
      m_pElabel(CMsPluginElabel::GetInstance()),
      m_stRestart(kSystemRestart)
{
}

CMsMessageProcessor::~CMsMessageProcessor()
{
    if (m_pstLists != nullptr && m_pPlugin != nullptr) {
        QTA_MemFree_F(m_pPlugin->MemHandle(), m_pstLists, __FILE__, __LINE__);
    }
}

/* ---- start ---- */

u16 CMsMessageProcessor::AllocLists()
{
    const MsPluginEquipCfg *pstEquip = m_pPlugin->EquipCfg();
    if (pstEquip == nullptr || pstEquip->pstTypes == nullptr || pstEquip->pstTypes->u16Count == 0 ||
        m_pstLists != nullptr) {
        return 0;
    }
    u32 u32Size = pstEquip->pstTypes->u16Count * static_cast<u32>(sizeof(MsEquipTypeList));
    m_pstLists = static_cast<MsEquipTypeList *>(QTA_MemAlloc_F(m_pPlugin->MemHandle(), 0, u32Size, __FILE__, __LINE__));
    if (m_pstLists == nullptr) {
        return 1;
    }
    memset(m_pstLists, 0, u32Size);
    m_u8AddressIndex = kNoAddressList;
    return 0;
}

void CMsMessageProcessor::BindForTest(CMsPlugin *pPlugin)
{
    m_pPlugin = pPlugin;
    if (m_pstLists != nullptr) {
        QTA_MemFree_F(m_pPlugin->MemHandle(), m_pstLists, __FILE__, __LINE__);
        m_pstLists = nullptr;
    }
    (void)AllocLists();
    m_u8ChangeNotify = 0;
    m_u16RunLogAge = 0;
    m_u32LinkLossLogged = 0;
    m_stRestart = kSystemRestart;
    m_pEquip->BindProcessor(this);
    m_pAlarm->BindProcessor(this);
}

u16 CMsMessageProcessor::Init(u32 u32TaskId)
{
    if (m_pPlugin == nullptr) {
        return 1;
    }
    m_pEquip->BindProcessor(this);
    m_pAlarm->BindProcessor(this);
    (void)m_pElabel->Init();
    if (AllocLists() != 0) {
        return 1;
    }
    u16 u16Ret = IVRA_MsgModuleReg(IVRA_MODULE_MS_PLUGIN, u32TaskId, MS_EVT_MSG, kQueueDepth);
    if (u16Ret != 0) {
        return u16Ret;
    }
    RegisterPorts();
    if (Subscribe() != 0) {
        return 1;
    }
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_MS_PLUGIN, IVRA_MSG_ALM_REG_REPORT, 0, 2);
    if (pstMsg == nullptr) {
        return 1;
    }
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    IVRA_PutU16LE(1, &pu8);
    (void)m_pPlugin->SendMsg(pstMsg, IVRA_MODULE_ALARM);
    if (m_pstLists != nullptr) {
        pstMsg = IVRA_MsgAlloc(IVRA_MODULE_MS_PLUGIN, IVRA_MSG_EQ_REG_EQUIP_CHANGE, 0, 0);
        if (pstMsg != nullptr) {
            (void)m_pPlugin->SendMsg(pstMsg, IVRA_MODULE_EQUIP_MANAGER);
        }
    }
    return 0;
}

void CMsMessageProcessor::RegisterPorts()
{
    for (u8 u8Port = 0; u8Port < PortCount(); u8Port++) {
        for (const auto &range : kRegRanges) {
            MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_MS_PLUGIN, IVRA_MSG_PORT_REG, 0, 9);
            if (pstMsg == nullptr) {
                continue;
            }
            u8 *pu8 = IVRA_MsgPayload(pstMsg);
            *pu8++ = 0xFF;
            IVRA_PutU16LE(range[0], &pu8);
            IVRA_PutU16LE(range[1], &pu8);
            IVRA_PutU16LE(IVRA_MSG_PORT_SEND, &pu8);
            IVRA_PutU16LE(0, &pu8);
            (void)m_pPlugin->SendMsg(pstMsg, PortModule(u8Port));
        }
    }
}

u16 CMsMessageProcessor::Subscribe()
{
    const MsPluginEquipCfg *pstEquip = m_pPlugin->EquipCfg();
    const MsSubscriptionCfg *pstSub = (pstEquip != nullptr) ? pstEquip->pstSubscription : nullptr;
    if (pstSub == nullptr || pstSub->pstEntries == nullptr || pstSub->u8Count == 0) {
        return 0;
    }
    MsCmdContext stTypes{};
    GroupSelectors(pstSub->u8Count, &stTypes, reinterpret_cast<const MsFieldCfg *>(pstSub->pstEntries), 1);
    for (u8 k = 0; k < stTypes.u8SelectorCount; k++) {
        u16 u16Type = stTypes.au16Selectors[k];
        u8 u8N = stTypes.au8PerSelector[k];
        MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_MS_PLUGIN, IVRA_MSG_EQ_REG_TYPE_SIG, MS_SEQ_SUBSCRIBE,
                                        static_cast<u16>(4 + 2 * u8N));
        if (pstMsg == nullptr) {
            return 1;
        }
        u8 *pu8 = IVRA_MsgPayload(pstMsg);
        IVRA_PutU16LE(u16Type, &pu8);
        IVRA_PutU16LE(u8N, &pu8);
        for (u8 i = 0; i < pstSub->u8Count; i++) {
            if (pstSub->pstEntries[i].u16Id == u16Type) {
                IVRA_PutU16LE(pstSub->pstEntries[i].u16SigId, &pu8);
            }
        }
        (void)m_pPlugin->SendMsg(pstMsg, IVRA_MODULE_EQUIP_MANAGER);
    }
    return 0;
}

/* ---- ports ---- */

u8 CMsMessageProcessor::PortCount() const
{
    const MsPluginPortCfg *pstPorts = (m_pPlugin != nullptr) ? m_pPlugin->PortCfg() : nullptr;
    if (pstPorts == nullptr || pstPorts->pstPorts == nullptr) {
        return 0;
    }
    return pstPorts->u8PortCount < MS_MAX_PORTS ? pstPorts->u8PortCount : MS_MAX_PORTS;
}

u16 CMsMessageProcessor::PortModule(u8 u8Port) const { return m_pPlugin->PortCfg()->pstPorts[u8Port].u16Module; }

u8 CMsMessageProcessor::FindPort(const MsgHead *pstMsg) const
{
    for (u8 u8Port = 0; u8Port < PortCount(); u8Port++) {
        if (PortModule(u8Port) == pstMsg->u16SrcModule) {
            return u8Port;
        }
    }
    return MS_NO_PORT;
}

u32 CMsMessageProcessor::IsAnyPortUp() const
{
    for (u8 u8Port = 0; u8Port < PortCount(); u8Port++) {
        if (m_pPlugin->au32PortState[u8Port] == 1) {
            return 1;
        }
    }
    return 0;
}

void CMsMessageProcessor::SetPortDown(u8 u8Port)
{
    if (u8Port < PortCount()) {
        m_pPlugin->au32PortState[u8Port] = 0;
    }
}

/* ---- messages ---- */

void CMsMessageProcessor::RecvMsgs()
{
    MsgHead *pstMsg = nullptr;
    while (IVRA_MsgRecv(IVRA_MODULE_MS_PLUGIN, &pstMsg, 0) == 0 && pstMsg != nullptr) {
        ProcessMsg(pstMsg);
        IVRA_MsgFree(pstMsg);
        pstMsg = nullptr;
    }
}

void CMsMessageProcessor::ProcessMsg(const MsgHead *pstMsg)
{
    if (pstMsg == nullptr || m_pPlugin == nullptr) {
        return;
    }
    u8 u8Port = FindPort(pstMsg);
    if (u8Port == MS_NO_PORT) {
        if (IsAnyPortUp() == 0) {
            ProcNoPortMsg(pstMsg);
            return;
        }
        switch (pstMsg->u16SrcModule) {
        case IVRA_MODULE_EQUIP_MANAGER:
        case IVRA_MODULE_ALARM:
        case IVRA_MODULE_PERFORMANCE:
        case IVRA_MODULE_TIME:
        case IVRA_MODULE_PORT_MANAGER:
        /* the maintenance service's answers to a south device's update, which a tester on the line runs */
        case IVRA_MODULE_SYS_MAINTAIN:
            ProcInternalMsg(pstMsg);
            break;
        default:
            break;
        }
        return;
    }
    if (m_pPlugin->au32PortState[u8Port] != 1) {
        OnLinkReport(pstMsg, u8Port);
        return;
    }
    if (ConnOf(pstMsg) == kConnLinkUp) {
        return;
    }
    DispatchCmd(pstMsg, u8Port);
}

void CMsMessageProcessor::ProcNoPortMsg(const MsgHead *pstMsg)
{
    CMsSoftUpdate *pSoft = m_pPlugin->SoftUpdate();
    if (pstMsg->u16MsgType == IVRA_MSG_EQ_SIG_REPORT && pSoft != nullptr) {
        pSoft->OnSigReport(pstMsg);
    }
    if (pstMsg->u16Sequence == MS_SEQ_SUBSCRIBE) {
        return;
    }
    if (pstMsg->u16MsgType == IVRA_MSG_EQ_REG_EQUIP_CHANGE || pstMsg->u16MsgType == IVRA_MSG_EQ_EQUIP_CHANGE) {
        ProcEquipManagerMsg(pstMsg);
        return;
    }
    (void)ProcFixedSeqMsg(pstMsg);
}

void CMsMessageProcessor::ProcInternalMsg(const MsgHead *pstMsg)
{
    switch (pstMsg->u16MsgType) {
    case IVRA_MSG_EQ_SIG_REPORT:
    case IVRA_MSG_ALM_REPORT:
    case IVRA_MSG_EQ_REG_EQUIP_CHANGE:
    case IVRA_MSG_EQ_EQUIP_CHANGE:
        ProcEquipManagerMsg(pstMsg);
        return;
    default:
        break;
    }
    if (ProcFixedSeqMsg(pstMsg)) {
        return;
    }
    MsPendingCmd *pstCmd = m_pCmds->FindBySeq(pstMsg->u16Sequence);
    if (pstCmd == nullptr) {
        return;
    }
    if (ProcDeferredAnswer(pstMsg, pstCmd)) {
        return;
    }
    switch (pstMsg->u16MsgType) {
    case IVRA_MSG_EQ_SET_ALARM_PARAM:
    case IVRA_MSG_EQ_SET_ALARM_ENABLE:
    case IVRA_MSG_EQ_GET_ALARM_PARAM:
    case IVRA_MSG_ALM_GET_ACTIVE:
        m_pAlarm->OnAnswer(pstCmd, pstMsg);
        break;
    case IVRA_MSG_EQ_GET_SIG_VALUES:
        if (RowCode(pstCmd->u16TableIndex) == 0x30) {
            m_pAlarm->OnSigValues(pstCmd, pstMsg);
        } else {
            m_pEquip->OnSigValuesAnswer(pstCmd, pstMsg);
        }
        break;
    case IVRA_MSG_EQ_QUERY_SIG:
        m_pElabel->OnAnswer(pstCmd, pstMsg);
        m_pCmds->Remove(&pstCmd);
        break;
    case IVRA_MSG_EQ_SET_SIG:
    case IVRA_MSG_EQ_RESTORE_DEFAULT:
        m_pEquip->OnSetAnswer(pstCmd, pstMsg);
        break;
    case IVRA_MSG_EQ_PLUGIN_READ_FILE:
        m_pEquip->OnReadFileAnswer(pstCmd, pstMsg);
        break;
    default:
        break;
    }
}

bool CMsMessageProcessor::ProcFixedSeqMsg(const MsgHead *pstMsg)
{
    if (pstMsg->u16MsgType == IVRA_MSG_EQ_GET_SIG_VALUES && pstMsg->u16Sequence == MS_SEQ_ADDRESS) {
        OnAddressAnswer(pstMsg);
        return true;
    }
    CMsSoftUpdate *pSoft = m_pPlugin->SoftUpdate();
    if (pstMsg->u16Sequence != MS_SEQ_SOFT_UPDATE || pSoft == nullptr) {
        return false;
    }
    switch (pstMsg->u16MsgType) {
    case IVRA_MSG_EQ_QUERY_SIG: pSoft->OnVersionAnswer(pstMsg); return true;
    case IVRA_MSG_UPD_WEB_PREPARE: pSoft->OnPrepareAnswer(pstMsg); return true;
    case IVRA_MSG_UPD_WEB_START: pSoft->OnStartAnswer(pstMsg); return true;
    case IVRA_MSG_UPD_WEB_PROGRESS: pSoft->OnProgress(pstMsg); return true;
    case IVRA_MSG_UPD_WEB_FINISH: pSoft->OnPackageInfo(pstMsg); return true;
    default: return false;
    }
}

void CMsMessageProcessor::ProcEquipManagerMsg(const MsgHead *pstMsg)
{
    CMsSoftUpdate *pSoft = m_pPlugin->SoftUpdate();
    switch (pstMsg->u16MsgType) {
    case IVRA_MSG_EQ_SIG_REPORT: {
        if (pSoft != nullptr) {
            pSoft->OnSigReport(pstMsg);
        }
        const MsPluginEquipCfg *pstEquip = m_pPlugin->EquipCfg();
        if (pstMsg->u16Sequence == MS_SEQ_SUBSCRIBE || pstEquip == nullptr || pstEquip->pstSubscription == nullptr) {
            return;
        }
        m_pEquip->OnSigReport(pstMsg);
        if (pstEquip->pstSubscription->u8ChangeScan == 1) {
            ScanChanges(pstMsg);
        }
        return;
    }
    case IVRA_MSG_ALM_REPORT: {
        u16 u16Table = 0;
        u16 u16Cfg = 0;
        if (LookupCmd(0x30, &u16Table, &u16Cfg) != 0) {
            return;
        }
        MsCmdContext stContext{};
        MsPendingCmd *pstCmd = m_pCmds->Add(u16Table, u16Cfg, kNoValueWord, &stContext, MS_REPLY_ALL_PORTS);
        if (pstCmd != nullptr) {
            m_pAlarm->ProcAlarmCmd(pstCmd, pstMsg);
        }
        return;
    }
    case IVRA_MSG_EQ_REG_EQUIP_CHANGE:
        OnEquipList(pstMsg);
        if (pSoft != nullptr) {
            pSoft->OnEquipList(pstMsg);
        }
        return;
    case IVRA_MSG_EQ_EQUIP_CHANGE:
        OnEquipChange(pstMsg);
        if (pSoft != nullptr) {
            pSoft->OnEquipChange(pstMsg);
        }
        return;
    default:
        return;
    }
}

/* The report rows are matched by the equipment handler in table order; the first that matches is
 * sent unasked, and without a match the master is told that something changed. */
void CMsMessageProcessor::ScanChanges(const MsgHead *pstMsg)
{
    for (u16 u16Row = 0; u16Row < MS_CMD_ROW_COUNT; u16Row++) {
        u8 au8Value[MS_CHANGE_VALUE_MAX];
        u16 u16Len = 0;
        u8 u8Sub = 0;
        if (m_pEquip->MatchChangeReport(u16Row, pstMsg, au8Value, sizeof(au8Value), &u16Len, &u8Sub) == 1) {
            m_pEquip->SendChangeReport(u16Row, au8Value, u16Len, u8Sub);
            return;
        }
    }
    m_u8ChangeNotify = 1;
}

/* ---- equipment lists ---- */

void CMsMessageProcessor::OnEquipList(const MsgHead *pstMsg)
{
    const MsPluginEquipCfg *pstEquip = m_pPlugin->EquipCfg();
    if (m_pstLists == nullptr || pstEquip == nullptr || pstEquip->pstTypes == nullptr) {
        return;
    }
    const u8 *pu8Start = IVRA_MsgPayload(pstMsg);
    const u16 u16Len = pstMsg->u16PayloadLen;
    if (u16Len < 4) {
        return;
    }
    const u16 u16Types = Le16(pu8Start + 2);
    for (u16 i = 0; i < pstEquip->pstTypes->u16Count; i++) {
        MsEquipTypeList &stList = m_pstLists[i];
        memset(&stList, 0, sizeof(stList));
        stList.u16Type = pstEquip->pstTypes->pstEntries[i].u16Type;
        u32 u32At = 4;
        for (u16 t = 0; t < u16Types && u32At + 4 <= u16Len; t++) {
            u16 u16Type = Le16(pu8Start + u32At);
            u16 u16Count = Le16(pu8Start + u32At + 2);
            u32At += 4;
            if (u16Type == stList.u16Type) {
                /* id 0 marks an empty slot: an answer that lists it adds nothing */
                for (u16 k = 0; k < u16Count && stList.u16Count < MS_LIST_SLOTS && u32At + 2u * k + 2 <= u16Len; k++) {
                    const u16 u16Id = Le16(pu8Start + u32At + 2u * k);
                    if (u16Id != 0) {
                        stList.au16Ids[stList.u16Count++] = u16Id;
                    }
                }
                break;
            }
            u32At += 2u * u16Count;
        }
    }
    m_u8AddressIndex = kNoAddressList;
    if (pstEquip->pstAddressSig == nullptr) {
        return;
    }
    for (u16 i = 0; i < pstEquip->pstTypes->u16Count; i++) {
        if (m_pstLists[i].u16Type == pstEquip->pstAddressSig->u16Id) {
            m_u8AddressIndex = static_cast<u8>(i);
            SendAddressQuery();
            return;
        }
    }
}

void CMsMessageProcessor::SendAddressQuery()
{
    if (m_pstLists == nullptr || m_u8AddressIndex == kNoAddressList) {
        return;
    }
    const MsEquipTypeList &stList = m_pstLists[m_u8AddressIndex];
    u16 u16N = 0;
    for (u16 id : stList.au16Ids) {
        u16N = static_cast<u16>(u16N + (id != 0 ? 1 : 0));
    }
    if (u16N == 0) {
        return;
    }
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_MS_PLUGIN, IVRA_MSG_EQ_GET_SIG_VALUES, MS_SEQ_ADDRESS,
                                    static_cast<u16>(2 + 4 * u16N));
    if (pstMsg == nullptr) {
        return;
    }
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    IVRA_PutU16LE(u16N, &pu8);
    for (u16 id : stList.au16Ids) {
        if (id != 0) {
            IVRA_PutU16LE(id, &pu8);
            IVRA_PutU16LE(m_pPlugin->EquipCfg()->pstAddressSig->u16SigId, &pu8);
        }
    }
    (void)m_pPlugin->SendMsg(pstMsg, IVRA_MODULE_EQUIP_MANAGER);
}

void CMsMessageProcessor::OnAddressAnswer(const MsgHead *pstMsg)
{
    if (m_pstLists == nullptr || m_u8AddressIndex == kNoAddressList || pstMsg->u16PayloadLen < 4) {
        return;
    }
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    const u16 u16Len = pstMsg->u16PayloadLen;
    MsEquipTypeList &stList = m_pstLists[m_u8AddressIndex];
    const u16 u16N = Le16(pu8 + 2);
    if (Le16(pu8) != 0 || u16N != stList.u16Count || u16N > MS_LIST_SLOTS) {
        return;
    }
    /* the whole answer is read before the list changes: a cut answer changes nothing */
    u16 au16Slots[MS_LIST_SLOTS] = {};
    u32 u32At = 4;
    for (u16 i = 0; i < u16N; i++) {
        if (u32At + 6 > u16Len) {
            return;
        }
        u16 u16Id = Le16(pu8 + u32At);
        u16 u16ValueLen = Le16(pu8 + u32At + 4);
        u32At += 6;
        if (u16ValueLen == 0 || u32At + u16ValueLen > u16Len) {
            return;
        }
        u8 u8Address = pu8[u32At];
        u32At += u16ValueLen;
        if (u8Address >= 1 && u8Address <= MS_LIST_SLOTS) {
            au16Slots[u8Address - 1] = u16Id;
        }
    }
    memcpy(stList.au16Ids, au16Slots, sizeof(au16Slots));
    stList.u16Count = 0;
    for (u16 id : stList.au16Ids) {
        stList.u16Count = static_cast<u16>(stList.u16Count + (id != 0 ? 1 : 0));
    }
}

void CMsMessageProcessor::OnEquipChange(const MsgHead *pstMsg)
{
    const MsPluginEquipCfg *pstEquip = m_pPlugin->EquipCfg();
    if (m_pstLists == nullptr || pstEquip == nullptr || pstEquip->pstTypes == nullptr || pstMsg->u16PayloadLen < 6) {
        return;
    }
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    const bool bAdded = Le16(pu8) == 1;
    const u16 u16Type = Le16(pu8 + 2);
    const u16 u16Id = Le16(pu8 + 4);
    if (u16Id == 0) {
        return;
    }
    for (u16 i = 0; i < pstEquip->pstTypes->u16Count; i++) {
        MsEquipTypeList &stList = m_pstLists[i];
        if (stList.u16Type != u16Type) {
            continue;
        }
        const bool bOrdered = (i == m_u8AddressIndex);
        u16 u16Held = MS_LIST_SLOTS;
        for (u16 k = 0; k < MS_LIST_SLOTS; k++) {
            if (stList.au16Ids[k] == u16Id) {
                u16Held = k;
                break;
            }
        }
        if (bAdded) {
            if (u16Held != MS_LIST_SLOTS || stList.u16Count >= MS_LIST_SLOTS) {
                return;
            }
            if (bOrdered) {
                for (u16 &slot : stList.au16Ids) {
                    if (slot == 0) {
                        slot = u16Id;
                        break;
                    }
                }
                stList.u16Count++;
                SendAddressQuery();
            } else {
                stList.au16Ids[stList.u16Count++] = u16Id;
            }
            return;
        }
        if (u16Held == MS_LIST_SLOTS) {
            return;
        }
        if (bOrdered) {
            stList.au16Ids[u16Held] = 0;
        } else {
            for (u16 k = u16Held; k + 1u < MS_LIST_SLOTS; k++) {
                stList.au16Ids[k] = stList.au16Ids[k + 1];
            }
            stList.au16Ids[MS_LIST_SLOTS - 1] = 0;
        }
        stList.u16Count--;
        return;
    }
}

u16 CMsMessageProcessor::GetTypeList(u16 u16Type, MsEquipTypeList *pstOut) const
{
    const MsPluginEquipCfg *pstEquip = m_pPlugin->EquipCfg();
    if (m_pstLists == nullptr || pstOut == nullptr) {
        return 1;
    }
    for (u16 i = 0; i < pstEquip->pstTypes->u16Count; i++) {
        if (pstEquip->pstTypes->pstEntries[i].u16Type == u16Type) {
            *pstOut = m_pstLists[i];
            return 0;
        }
    }
    return 1;
}

void CMsMessageProcessor::CompactTypeList(MsEquipTypeList *pstList)
{
    u16 u16To = 0;
    for (u16 k = 0; k < MS_LIST_SLOTS; k++) {
        if (pstList->au16Ids[k] != 0) {
            pstList->au16Ids[u16To++] = pstList->au16Ids[k];
        }
    }
    for (u16 k = u16To; k < MS_LIST_SLOTS; k++) {
        pstList->au16Ids[k] = 0;
    }
}

u16 CMsMessageProcessor::GetEquipByIndex(const MsPendingCmd *pstCmd, u16 *pu16Id) const
{
    if (m_pstLists == nullptr || m_u8AddressIndex == kNoAddressList || pstCmd == nullptr) {
        return 0;
    }
    u8 u8Index = pstCmd->au8Work[0];
    if (u8Index == 0 || u8Index > 10) {
        return 0;
    }
    u16 u16Id = m_pstLists[m_u8AddressIndex].au16Ids[u8Index - 1];
    if (u16Id == 0) {
        return 2;
    }
    *pu16Id = u16Id;
    return 3;
}

/* ---- selector grouping ---- */

namespace {
void CountSelector(MsCmdContext *pstOut, u16 u16Selector)
{
    for (u8 k = 0; k < pstOut->u8SelectorCount; k++) {
        if (pstOut->au16Selectors[k] == u16Selector) {
            pstOut->au8PerSelector[k]++;
            pstOut->u8EntryCount++;
            return;
        }
    }
    if (pstOut->u8SelectorCount < 4) {
        pstOut->au16Selectors[pstOut->u8SelectorCount] = u16Selector;
        pstOut->au8PerSelector[pstOut->u8SelectorCount] = 1;
        pstOut->u8SelectorCount++;
        pstOut->u8EntryCount++;
    }
}
}  // namespace

void CMsMessageProcessor::GroupSelectors(u8 u8Count, MsCmdContext *pstOut, const MsFieldCfg *pstEntries, u8 u8Mode)
{
    memset(pstOut, 0, sizeof(MsCmdContext));
    if (pstEntries == nullptr) {
        return;
    }
    for (u8 i = 0; i < u8Count; i++) {
        u16 u16Selector = pstEntries[i].u16Selector;
        if (u16Selector != 0 && (u8Mode == 1 || (u16Selector & 0x8000) == 0)) {
            CountSelector(pstOut, u16Selector);
        }
    }
}

void CMsMessageProcessor::GroupAlarmSelectors(u8 u8Count, MsCmdContext *pstOut, const MsAlarmSetField *pstFields)
{
    memset(pstOut, 0, sizeof(MsCmdContext));
    if (pstFields == nullptr) {
        return;
    }
    for (u8 i = 0; i < u8Count; i++) {
        if (pstFields[i].u16EquipType != 0) {
            CountSelector(pstOut, pstFields[i].u16EquipId != 0 ? pstFields[i].u16EquipId : pstFields[i].u16EquipType);
        }
    }
}

/* ---- frames ---- */

u16 CMsMessageProcessor::LookupCmd(u8 u8Code, u16 *pu16TableIndex, u16 *pu16CfgIndex) const
{
    const MsPluginPortCfg *pstPorts = m_pPlugin->PortCfg();
    const MsPluginCmdCfg *pstCmds = m_pPlugin->CmdCfg();
    if (pstPorts == nullptr || pstCmds == nullptr) {
        return 1;
    }
    for (u16 i = 0; i < pstPorts->u8CmdRows; i++) {
        if (pstCmds[i].u8Code == u8Code) {
            *pu16CfgIndex = i;
            (void)MsFindCmdRow(u8Code, pu16TableIndex);
            return 0;
        }
    }
    return 1;
}

void CMsMessageProcessor::PutFrameHead(u8 **ppu8Cursor, u8 u8DevType, u8 u8Code, u16 u16Length, u16 u16ValueWord)
{
    u8 *pu8 = *ppu8Cursor;
    *pu8++ = 0x01;
    *pu8++ = 0xFF;
    IVRA_PutU16BE(u16Length, &pu8);
    *pu8++ = u8DevType;
    *pu8++ = u8Code;
    IVRA_PutU16BE(u16ValueWord, &pu8);
    *ppu8Cursor = pu8;
}

MsgHead *CMsMessageProcessor::NewFrame(u16 u16Seq, u16 u16PayloadLen) const
{
    return IVRA_MsgAlloc(IVRA_MODULE_MS_PLUGIN, IVRA_MSG_PORT_SEND, u16Seq, u16PayloadLen);
}

void CMsMessageProcessor::OnLinkReport(const MsgHead *pstMsg, u8 u8Port)
{
    u8 u8Conn = ConnOf(pstMsg);
    if (u8Conn == kConnLinkUp) {
        m_pPlugin->au32PortState[u8Port] = 1;
        m_u32LinkLossLogged = 0;
        MS_LOG("%x", u8Port);
        return;
    }
    if (u8Conn == kConnLinkDown) {
        if (m_u32LinkLossLogged == 0) {
            MS_LOG("%x", u8Port);
            m_u32LinkLossLogged = 1;
        }
        return;
    }
    (void)ProcPortAnswer(pstMsg, u8Port);
}

bool CMsMessageProcessor::ProcPortAnswer(const MsgHead *pstMsg, u8 u8Port)
{
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    switch (pstMsg->u16MsgType) {
    case IVRA_MSG_PORT_GET_INFO:
        if (pstMsg->u16Sequence != MS_SEQ_PORT_INFO) {
            return false;
        }
        if (pstMsg->u16PayloadLen >= 8) {
            u16 u16Address = Le16(pu8 + 6);
            if (u16Address != kAddressLow && u16Address != kAddressHigh) {
                SetSlaveAddress(u8Port, kAddressLow);
            }
        }
        return true;
    case IVRA_MSG_PORT_SET_LINK:
        return true;
    case IVRA_MSG_PORT_SEND:
        break;
    default:
        return false;
    }
    if (!IsRequestFrame(pstMsg) || pu8[MS_RX_CODE] != 0x00) {
        return false;
    }
    u8 u8Operation = DataByte(pstMsg, 0);
    u8 u8Value = DataByte(pstMsg, 2);
    if (u8Operation == 0 && u8Value == 0) {
        SetSlaveAddress(u8Port, kAddressLow);
    } else if (u8Operation == 0 && u8Value == 1) {
        SetSlaveAddress(u8Port, kAddressHigh);
    } else if (u8Operation == 2 && u8Value == 0x80) {
        MsgHead *pstAsk = IVRA_MsgAlloc(IVRA_MODULE_MS_PLUGIN, IVRA_MSG_PORT_GET_INFO, MS_SEQ_PORT_INFO, 2);
        if (pstAsk != nullptr) {
            u8 *pu8Out = IVRA_MsgPayload(pstAsk);
            IVRA_PutU16LE(IVRA_MODULE_MS_PLUGIN, &pu8Out);
            (void)m_pPlugin->SendMsg(pstAsk, pstMsg->u16SrcModule);
        }
    }
    return true;
}

void CMsMessageProcessor::SetSlaveAddress(u8 u8Port, u16 u16Address)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_MS_PLUGIN, IVRA_MSG_PORT_SET_LINK, 0, 6);
    if (pstMsg == nullptr) {
        return;
    }
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    IVRA_PutU16LE(m_pPlugin->PortCfg()->pstPorts[u8Port].u16Device, &pu8);
    IVRA_PutU16LE(u16Address, &pu8);
    IVRA_PutU16LE(kKeepBaud, &pu8);
    (void)m_pPlugin->SendMsg(pstMsg, PortModule(u8Port));
}

bool CMsMessageProcessor::PreCheck(const MsgHead *pstMsg, u8 u8Port)
{
    if (ConnOf(pstMsg) == kConnLinkDown) {
        SetPortDown(u8Port);
        MS_LOG("%x", u8Port);
        return true;
    }
    if (ProcPortAnswer(pstMsg, u8Port) || ProcFixedSeqMsg(pstMsg)) {
        return true;
    }
    /* only a master's request frame goes on: a frame of ours that the port hands back
     * unsent (connection type 3) would otherwise be taken for a request and answered */
    if (!IsRequestFrame(pstMsg)) {
        return true;
    }
    const u8 u8Code = IVRA_MsgPayload(pstMsg)[MS_RX_CODE];
    if (u8Code == kTestModeCode) {
        ProcTestModeCmd(pstMsg);
        return true;
    }
    u16 u16Table = 0;
    u16 u16Cfg = 0;
    if (LookupCmd(u8Code, &u16Table, &u16Cfg) != 0) {
        AnswerUnknownCmd(pstMsg);
        return true;
    }
    return false;
}

bool CMsMessageProcessor::CheckMinLength(const MsgHead *pstMsg) const
{
    if (pstMsg->u16PayloadLen <= 9) {
        return false;
    }
    /* the handlers keep the request data in the pending command's work area */
    if (DataLenOf(pstMsg) > MS_WORK_AREA_LEN) {
        return false;
    }
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    const u16 u16Length = Be16(pu8 + MS_RX_LEN);
    for (const MinLen &row : kMinLen) {
        if (row.u8Code == pu8[MS_RX_CODE]) {
            return u16Length >= row.u8Min;
        }
    }
    return true;
}

void CMsMessageProcessor::DispatchCmd(const MsgHead *pstMsg, u8 u8Port)
{
    if (PreCheck(pstMsg, u8Port)) {
        return;
    }
    const u8 u8Code = IVRA_MsgPayload(pstMsg)[MS_RX_CODE];
    u16 u16Table = 0xFFFF;
    u16 u16Cfg = 0;
    (void)LookupCmd(u8Code, &u16Table, &u16Cfg);
    const MsPluginCmdCfg &stRow = m_pPlugin->CmdCfg()[u16Cfg];
    MsCmdContext stContext{};
    switch (stRow.u8Group) {
    case MS_GROUP_DATA_QUERY:
    case MS_GROUP_SET:
    case MS_GROUP_BLOCK_QUERY:
        GroupSelectors(RowFieldCount(u16Table), &stContext, static_cast<const MsFieldCfg *>(stRow.pFields), 0);
        break;
    case MS_GROUP_SUB_QUERY:
    case MS_GROUP_SUB_SET:
        if (stRow.pFields != nullptr) {
            const MsSubCmdCfg *pstSub = static_cast<const MsSubCmdCfg *>(stRow.pFields);
            GroupSelectors(RowFirstSubFields(u16Table), &stContext, pstSub[0].pstFields, 0);
        }
        break;
    case MS_GROUP_ALARM:
        if (u8Code == 0x9E || u8Code == 0x9F) {
            GroupAlarmSelectors(RowFieldCount(u16Table), &stContext,
                                static_cast<const MsAlarmSetField *>(stRow.pFields));
        }
        break;
    default:
        break;
    }
    MsPendingCmd *pstCmd = m_pCmds->Add(u16Table, u16Cfg, ValueWordOf(pstMsg), &stContext, pstMsg->u16SrcModule);
    if (pstCmd == nullptr) {
        return;
    }
    if (!CheckMinLength(pstMsg)) {
        m_pEquip->SendFailAnswer(&pstCmd);
        return;
    }
    switch (stRow.u8Group) {
    case MS_GROUP_SYSTEM: ProcSystemCmd(pstCmd, pstMsg); break;
    case MS_GROUP_DATA_QUERY:
    case MS_GROUP_BLOCK_QUERY: m_pEquip->ProcDataQuery(pstCmd, pstMsg); break;
    case MS_GROUP_SET: m_pEquip->ProcSetCmd(pstCmd, pstMsg); break;
    case MS_GROUP_SUB_QUERY: m_pEquip->ProcSubCmdQuery(pstCmd, pstMsg); break;
    case MS_GROUP_SUB_SET: m_pEquip->ProcSubCmdSet(pstCmd, pstMsg); break;
    case MS_GROUP_BATT_TEST_LOG: m_pEquip->ProcBattTestLogQuery(pstCmd, pstMsg); break;
    case MS_GROUP_ALARM: m_pAlarm->ProcAlarmCmd(pstCmd, pstMsg); break;
    case MS_GROUP_PROCESSOR: ProcDeferredCmd(pstCmd, pstMsg); break;
    case MS_GROUP_LABEL: m_pElabel->ProcCmd(pstCmd, pstMsg); break;
    default: break;   /* no handler: the pending command ages out */
    }
}

/* ---- system commands ---- */

void CMsMessageProcessor::ProcSystemCmd(MsPendingCmd *pstCmd, const MsgHead *pstMsg)
{
    const u8 u8AnswerLen = RowAnswerLen(pstCmd->u16TableIndex);
    MsgHead *pstAns = NewFrame(0, static_cast<u16>(u8AnswerLen + 6));
    if (pstAns == nullptr) {
        return;
    }
    switch (RowCode(pstCmd->u16TableIndex)) {
    case 0x02:
        AnswerDevInfo(pstAns, pstMsg, u8AnswerLen);
        break;
    case 0x10:
        AnswerCapabilities(pstAns, pstMsg);
        break;
    case 0xA4:
        if (!AnswerLocalTime(pstAns, pstMsg)) {
            IVRA_MsgFree(pstAns);
            m_pCmds->Remove(&pstCmd);
            return;
        }
        break;
    case 0xAA: {
        IVRA_MsgFree(pstAns);
        MsgHead *pstPort = IVRA_MsgAlloc(IVRA_MODULE_MS_PLUGIN, IVRA_MSG_PORT_RESTORE_DEFAULT, pstCmd->u16Seq, 0);
        if (pstPort != nullptr) {
            (void)m_pPlugin->SendMsg(pstPort, IVRA_MODULE_PORT_MANAGER);
        }
        MsgHead *pstEquip = IVRA_MsgAlloc(IVRA_MODULE_MS_PLUGIN, IVRA_MSG_EQ_RESTORE_DEFAULT, pstCmd->u16Seq, 0);
        if (pstEquip != nullptr) {
            (void)m_pPlugin->SendMsg(pstEquip, IVRA_MODULE_EQUIP_MANAGER);
        }
        MS_LOG("!");
        return;
    }
    default:
        IVRA_MsgFree(pstAns);
        m_pEquip->SendOkAnswer(&pstCmd);
        return;
    }
    (void)m_pPlugin->SendMsg(pstAns, pstCmd->u16ReplyModule);
    m_pCmds->Remove(&pstCmd);
}

void CMsMessageProcessor::AnswerDevInfo(MsgHead *pstAns, const MsgHead *pstReq, u8 u8AnswerLen)
{
    const MsPluginDevInfo *pstInfo = m_pPlugin->PortCfg()->pstDevInfo;
    u8 *pu8 = IVRA_MsgPayload(pstAns);
    u8 *pu8End = pu8 + pstAns->u16PayloadLen;
    PutFrameHead(&pu8, MS_DEVICE_TYPE, 0x02, static_cast<u16>(u8AnswerLen + 2), ValueWordOf(pstReq));
    if (pstInfo == nullptr) {
        return;
    }
    *pu8++ = 0;
    *pu8++ = pstInfo->u8Ident1;
    *pu8++ = pstInfo->u8Ident2;
    *pu8++ = static_cast<u8>(DRV_PcbverRead() & 0xFF);
    memcpy(pu8, pstInfo->au8Version, sizeof(pstInfo->au8Version));
    pu8 += sizeof(pstInfo->au8Version);
    /* the text fills its configured length, cut to what the answer holds before the trailing byte */
    u32 u32Room = static_cast<u32>(pu8End - pu8) - 1;
    u32 u32Text = pstInfo->u8TextLen < u32Room ? pstInfo->u8TextLen : u32Room;
    if (pstInfo->pszText != nullptr) {
        memcpy(pu8, pstInfo->pszText, strnlen(pstInfo->pszText, u32Text));
    }
    pu8 += u32Text;
    *pu8 = pstInfo->u8Trailing;
}

void CMsMessageProcessor::AnswerCapabilities(MsgHead *pstAns, const MsgHead *pstReq)
{
    const MsPluginEquipCfg *pstEquip = m_pPlugin->EquipCfg();
    const MsCapability *pstCaps = (pstEquip != nullptr) ? pstEquip->pstCapabilities : nullptr;
    u8 *pu8Start = IVRA_MsgPayload(pstAns);
    const u16 u16Room = pstAns->u16PayloadLen;
    u8 *pu8 = pu8Start + MS_FRAME_HEAD_LEN;
    u8 *pu8Result = pu8++;
    *pu8Result = 0;
    const u16 u16Items = static_cast<u16>((pstReq->u16PayloadLen - MS_RX_DATA) / 3);
    for (u16 i = 0; i < u16Items; i++) {
        const u8 u8Key = DataByte(pstReq, static_cast<u16>(3 * i));
        const MsCapability *pstFound = nullptr;
        for (u8 k = 0; pstCaps != nullptr && k < MS_CAPABILITY_COUNT; k++) {
            if (pstCaps[k].u8Key == u8Key) {
                pstFound = &pstCaps[k];
                break;
            }
        }
        const u8 u8ValueLen = (u8Key == 15) ? 3 : 1;
        /* an item that does not fit the answer ends it as an unknown key does */
        if (pstFound == nullptr || static_cast<u32>(pu8 - pu8Start) + 2u + u8ValueLen > u16Room) {
            *pu8Result = 1;
            break;
        }
        *pu8++ = u8Key;
        *pu8++ = u8ValueLen;
        memcpy(pu8, pstFound->au8Value, u8ValueLen);
        pu8 += u8ValueLen;
    }
    const u16 u16Data = static_cast<u16>(pu8 - pu8Start - MS_FRAME_HEAD_LEN);
    u8 *pu8Head = pu8Start;
    PutFrameHead(&pu8Head, MS_DEVICE_TYPE, 0x10, static_cast<u16>(4 + u16Data), ValueWordOf(pstReq));
    pstAns->u16PayloadLen = static_cast<u16>(MS_FRAME_HEAD_LEN + u16Data);
}

bool CMsMessageProcessor::AnswerLocalTime(MsgHead *pstAns, const MsgHead *pstReq)
{
    SysTime stNow{};
    if (IVRA_GetLocalTime(&stNow) != 0) {
        return false;
    }
    u8 *pu8 = IVRA_MsgPayload(pstAns);
    PutFrameHead(&pu8, MS_DEVICE_TYPE, 0xA4, 10, ValueWordOf(pstReq));
    *pu8++ = 0;
    *pu8++ = static_cast<u8>(stNow.u16Year - 2000);
    *pu8++ = stNow.u8Month;
    *pu8++ = stNow.u8Day;
    *pu8++ = stNow.u8Hour;
    *pu8 = stNow.u8Minute;
    return true;
}

/* ---- deferred commands ---- */

void CMsMessageProcessor::ProcDeferredCmd(MsPendingCmd *pstCmd, const MsgHead *pstMsg)
{
    if (pstMsg->u16PayloadLen >= MS_RX_DATA + 1) {
        memcpy(pstCmd->au8Work, IVRA_MsgPayload(pstMsg) + MS_RX_DATA, DataLenOf(pstMsg));
    }
    switch (RowCode(pstCmd->u16TableIndex)) {
    case 0x53: {
        m_pEquip->SetMode(1);
        u16 u16Id = 0;
        u16 u16Found = GetEquipByIndex(pstCmd, &u16Id);
        if (u16Found == 0) {
            m_pEquip->SendFailAnswer(&pstCmd);
        } else if (u16Found == 2) {
            m_pEquip->SendAddressAnswer(pstCmd, nullptr);
        } else {
            m_pEquip->QueryByAddress(pstCmd, u16Id);
        }
        return;
    }
    case 0xA3:
        ProcSetTime(pstCmd);
        return;
    default:
        return;
    }
}

void CMsMessageProcessor::ProcSetTime(MsPendingCmd *pstCmd)
{
    const u8 *pu8 = pstCmd->au8Work;
    SysTime stTime{};
    stTime.u16Year = static_cast<u16>(2000 + pu8[0]);
    stTime.u8Month = pu8[1];
    stTime.u8Day = pu8[2];
    stTime.u8Hour = pu8[3];
    stTime.u8Minute = pu8[4];
    stTime.u8Second = pu8[5];
    u32 u32High = 0;
    u32 u32Seconds = 0;
    /* a date the calendar does not have is refused rather than set as 1970 */
    if (QTA_SystimeSecSince1970(&stTime, &u32High, &u32Seconds) != 0) {
        m_pEquip->SendFailAnswer(&pstCmd);
        return;
    }
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_MS_PLUGIN, IVRA_MSG_TIME_SET, pstCmd->u16Seq, 5);
    if (pstMsg == nullptr) {
        return;
    }
    u8 *pu8Out = IVRA_MsgPayload(pstMsg);
    *pu8Out++ = 0;
    IVRA_PutU32LE(u32Seconds, &pu8Out);
    (void)m_pPlugin->SendMsg(pstMsg, IVRA_MODULE_TIME);
    char *pszText = static_cast<char *>(QTA_MemAlloc_F(m_pPlugin->MemHandle(), 0, kOperTextLen, __FILE__, __LINE__));
    if (pszText == nullptr) {
        MS_LOG("memerr");
        return;
    }
    (void)snprintf(pszText, kOperTextLen, "Set Time %d/%02d/%02d %02d:%02d:%02d", stTime.u16Year, stTime.u8Month,
                   stTime.u8Day, stTime.u8Hour, stTime.u8Minute, stTime.u8Second);
    OperLogInfo stInfo{0, 0, 0, static_cast<u16>(strlen(pszText)), pszText, 0};
    (void)IVRA_RecordOperationLog(IVRA_MODULE_MS_PLUGIN, kOperChannel, 0, kOperUser, &stInfo);
    QTA_MemFree_F(m_pPlugin->MemHandle(), pszText, __FILE__, __LINE__);
}

bool CMsMessageProcessor::ProcDeferredAnswer(const MsgHead *pstMsg, MsPendingCmd *pstCmd)
{
    switch (RowCode(pstCmd->u16TableIndex)) {
    case 0x53:
        if (pstMsg->u16MsgType != IVRA_MSG_EQ_GET_SIG_VALUES) {
            return false;
        }
        m_pEquip->SendAddressAnswer(pstCmd, pstMsg);
        return true;
    case 0xA3:
        if (pstMsg->u16MsgType != IVRA_MSG_TIME_SET) {
            return false;
        }
        OnTimeSetAnswer(pstMsg, pstCmd);
        return true;
    case 0xAA:
        if (pstMsg->u16MsgType != IVRA_MSG_PORT_RESTORE_DEFAULT && pstMsg->u16MsgType != IVRA_MSG_EQ_RESTORE_DEFAULT) {
            return false;
        }
        OnRestoreAnswer(pstMsg, pstCmd);
        return true;
    default:
        return false;
    }
}

/* Each restore counts its own two answers, one of each manager: a second answer of the same
 * manager, or an answer to another restore in flight, does not complete it. */
void CMsMessageProcessor::OnRestoreAnswer(const MsgHead *pstMsg, MsPendingCmd *pstCmd)
{
    const u16 u16Result = pstMsg->u16PayloadLen >= 2 ? Le16(IVRA_MsgPayload(pstMsg)) : 1;
    if (u16Result != 0) {
        m_pEquip->SendFailAnswer(&pstCmd);
        return;
    }
    if (pstMsg->u16MsgType == IVRA_MSG_PORT_RESTORE_DEFAULT) {
        pstCmd->u8RestorePort = 1;
    } else {
        pstCmd->u8RestoreEquip = 1;
    }
    if (pstCmd->u8RestorePort == 0 || pstCmd->u8RestoreEquip == 0) {
        return;
    }
    m_pEquip->SendOkAnswer(&pstCmd);
    (void)QTA_TaskDelay(m_stRestart.u32AnswerLeadMs);
    (void)m_stRestart.pfnResumeAndReboot(IVRA_MODULE_MS_PLUGIN, kRestartUser);
}

void CMsMessageProcessor::OnTimeSetAnswer(const MsgHead *pstMsg, MsPendingCmd *pstCmd)
{
    const u16 u16Result = pstMsg->u16PayloadLen >= 2 ? Le16(IVRA_MsgPayload(pstMsg)) : 1;
    if (u16Result == 0) {
        m_pEquip->SendOkAnswer(&pstCmd);
    } else {
        m_pEquip->SendFailAnswer(&pstCmd);
    }
}

/* ---- tester, unknown codes, notifications ---- */

void CMsMessageProcessor::ProcTestModeCmd(const MsgHead *pstMsg)
{
    if (DataLenOf(pstMsg) < 1 || DataByte(pstMsg, 0) != kTestModeKey) {
        CMsSoftUpdate *pSoft = m_pPlugin->SoftUpdate();
        if (pSoft != nullptr) {
            pSoft->ProcCmd(pstMsg);
        }
        return;
    }
    if (DataLenOf(pstMsg) < 2 || DataByte(pstMsg, 1) != kTestModeEnter) {
        return;
    }
    MsgHead *pstAns = NewFrame(0, MS_FRAME_HEAD_LEN + 3);
    if (pstAns != nullptr) {
        u8 *pu8 = IVRA_MsgPayload(pstAns);
        PutFrameHead(&pu8, MS_DEVICE_TYPE, kTestModeCode, 7, kNoValueWord);
        *pu8++ = 0x00;
        *pu8++ = kTestModeKey;
        *pu8 = kTestModeEnter;
        (void)m_pPlugin->SendMsg(pstAns, pstMsg->u16SrcModule);
    }
    (void)m_stRestart.pfnSetPrivateFlags(1, 0);
    (void)QTA_TaskDelay(m_stRestart.u32AnswerLeadMs);
    m_stRestart.pfnRebootWithLog(IVRA_MODULE_MS_PLUGIN, kRestartUser, 1);
}

void CMsMessageProcessor::AnswerUnknownCmd(const MsgHead *pstMsg)
{
    MsgHead *pstAns = NewFrame(0, MS_FRAME_HEAD_LEN + 1);
    if (pstAns == nullptr) {
        return;
    }
    u8 *pu8 = IVRA_MsgPayload(pstAns);
    PutFrameHead(&pu8, MS_DEVICE_TYPE, IVRA_MsgPayload(pstMsg)[MS_RX_CODE], 5, kNoValueWord);
    *pu8 = kUnknownStatus;
    (void)m_pPlugin->SendMsg(pstAns, pstMsg->u16SrcModule);
}

void CMsMessageProcessor::SendChangeNotify()
{
    for (u8 u8Port = 0; u8Port < PortCount(); u8Port++) {
        if (m_pPlugin->au32PortState[u8Port] != 1) {
            continue;
        }
        MsgHead *pstMsg = NewFrame(0, MS_FRAME_HEAD_LEN + 2);
        if (pstMsg == nullptr) {
            return;
        }
        u8 *pu8 = IVRA_MsgPayload(pstMsg);
        PutFrameHead(&pu8, MS_DEVICE_TYPE, kChangeNotifyCode, 6, kNoValueWord);
        *pu8++ = 0x00;
        *pu8 = 0x01;
        (void)m_pPlugin->SendMsg(pstMsg, PortModule(u8Port));
    }
}

u16 CMsMessageProcessor::OnTick()
{
    m_pCmds->Tick();
    if (m_u8ChangeNotify == 1) {
        SendChangeNotify();
        m_u8ChangeNotify = 0;
    }
    CMsSoftUpdate *pSoft = m_pPlugin->SoftUpdate();
    if (pSoft != nullptr) {
        pSoft->PollVersions();
        pSoft->SweepRemoved();
        pSoft->PollProgress();
    }
    if (m_pElabel->u8RunLogStale == 0) {
        m_u16RunLogAge++;
        if (m_u16RunLogAge >= MS_RUNLOG_AGE_TICKS) {
            m_pElabel->u8RunLogStale = 1;
            m_u16RunLogAge = 0;
        }
    } else {
        m_u16RunLogAge = 0;   /* a new archive's age counts from its preparation */
    }
    return 0;
}
