/*
 * Finds the rectifiers on one CAN port and creates, updates and deletes their objects to match.
 * CreateEquip is the periodic step: it arms one rectifier's poll on every second call and runs a
 * state machine that goes from port start through waiting, configuration and address search to
 * building or straight to the steady state. OnDeviceMsg feeds the same machine, filling the
 * address table that the search collects and the build step turns into objects. A re-address
 * announcement sends it back to waiting. The table is valid only from the start of a search until
 * it is zeroed at the end of the search or build.
 */
#include "psu_factory_can.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>

#include "equip_sig_access.h"
#include "ivra_alarm_mgr_base.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"
#include "ivra_sys_maintain_mgr.h"
#include "psu_group_equip.h"
#include "qta.h"

#define LOG_PF(level, ...) IVRA_LogPrint(IVRA_MODULE_EQUIP_MANAGER, (level), "psu_factory_can", __LINE__, __VA_ARGS__)

namespace {

// Each configuration row goes out this many times, one successful send per periodic step.
constexpr u16 kCfgRepeat = 3;
constexpr u16 kReAddrId = 0x13A;
constexpr u8 kAnnounceProtocol = 0x20;
constexpr u8 kAddrProtocol = 0x3F;
constexpr u8 kAnnounceCmd = 0x10;

bool IsAddressed(CIvraEquipmentBase *pPsu)
{
    // An invalid address means it was dropped and not yet given again; the load fault address
    // marks a placeholder. Neither can be polled.
    const u32 u32Addr = EquipGetU32(pPsu, PSU_SIG_ADDR, IVRA_INVALID_U32);
    return u32Addr != PSU_LOAD_FAULT_ADDR && u32Addr != IVRA_INVALID_U32;
}

bool AllAlnum(const u8 *pu8, u32 u32Len)
{
    for (u32 i = 0; i < u32Len; ++i) {
        // The range test comes first so that bytes above ASCII are refused whatever the locale
        // makes of them.
        if (pu8[i] > 0x7F || isalnum(pu8[i]) == 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

CPsuFactoryCan::CPsuFactoryCan(const PsuPortCfg *pstPort, const PsuSysSigCfg *pstSys)
    : m_pPortCfg(pstPort), m_pSysSigCfg(pstSys)
{
}

CPsuFactoryCan::~CPsuFactoryCan()
{
    delete[] m_pAddrInfo;
    m_pAddrInfo = nullptr;
}

u16 CPsuFactoryCan::Init()
{
    m_pEquipManager = GetEquipManager();
    const u32 u32Err = QTA_HandleInitialize("PSU_CAN", &m_uiMemHandle);
    if (u32Err != 0) {
        LOG_PF(IVRA_LOG_ERR, "%X", static_cast<unsigned>(u32Err));
        return static_cast<u16>(u32Err);
    }
    // At least one entry is needed: OnIdentityValue indexes the table by address and by count - 1.
    if (m_pPortCfg->u8AddrCount == 0) {
        LOG_PF(IVRA_LOG_ERR, "memerr");
        return 1;
    }
    // Frees the table of an earlier Init, so that a repeated call does not leak it.
    delete[] m_pAddrInfo;
    m_pAddrInfo = new (std::nothrow) PsuCanAddrInfo[m_pPortCfg->u8AddrCount];
    if (m_pAddrInfo == nullptr) {
        LOG_PF(IVRA_LOG_ERR, "memerr");
        return 1;
    }
    ZeroTable();
    return RegCanIds();
}

u16 CPsuFactoryCan::RegCanIds()
{
    struct Row {
        u8 u8Cmd;
        u8 u8Protocol;
        u8 u8Flag;
        u16 u16Reply;
    };
    // The announcement command is registered under two protocols. The second is delivered as
    // IVRA_MSG_PORT_606, the message OnDeviceMsg waits for in the port start state.
    const Row kRows[] = {
        {PSU_CAN_PROBE, PSU_CAN_PROTOCOL, 1, IVRA_MSG_PORT_SEND},
        {kAnnounceCmd, kAnnounceProtocol, 1, IVRA_MSG_PORT_SEND},
        {kAnnounceCmd, kAddrProtocol, 0, IVRA_MSG_PORT_606},
    };
    for (const Row &r : kRows) {
        PortRegInfo stInfo;
        EquipTool_CanInitRegInfo(&stInfo, r.u8Cmd, r.u8Cmd, r.u16Reply, PSU_TYPE, r.u8Flag, r.u8Protocol, 255);
        const u16 u16Ret = IVRA_PortSendRegMsg(IVRA_MSG_PORT_REG, IVRA_MODULE_EQUIP_MANAGER, m_pPortCfg->u16PortModule,
                                               &stInfo);
        if (u16Ret != 0) {
            return u16Ret;
        }
    }
    return 0;
}

u16 CPsuFactoryCan::GetTypeList(u16 *pu16Types)
{
    if (pu16Types == nullptr) {
        return 1;
    }
    // The caller's array must have room for two entries, the number GetTypeNum reports.
    pu16Types[0] = PSU_TYPE;
    pu16Types[1] = PSU_GROUP_TYPE;
    return 0;
}

u16 CPsuFactoryCan::GetTypeNum(u16 *pu16Count)
{
    if (pu16Count == nullptr) {
        return 1;
    }
    *pu16Count = 2;
    return 0;
}

/* ---- group access ---- */

u32 CPsuFactoryCan::GroupU32(u16 u16SigId, u32 u32Fallback) { return EquipGetU32(m_pGroup, u16SigId, u32Fallback); }
float CPsuFactoryCan::GroupFloat(u16 u16SigId) { return EquipGetFloat(m_pGroup, u16SigId); }
void CPsuFactoryCan::SetGroupU32(u16 u16SigId, u32 u32Value) { (void)EquipSetU32(m_pGroup, u16SigId, u32Value); }

void CPsuFactoryCan::ZeroTable()
{
    // A soft address of 0 marks an entry as empty, so zeroing the memory empties the whole table.
    if (m_pAddrInfo != nullptr) {
        memset(static_cast<void *>(m_pAddrInfo), 0, sizeof(PsuCanAddrInfo) * m_pPortCfg->u8AddrCount);
    }
}

/* ---- frames ---- */

u16 CPsuFactoryCan::SendProbe(u8 u8Addr)
{
    // A probe carries no data; the answers come back through OnDeviceMsg as frames with the same
    // command.
    CanFrame stFrame = {};
    EquipTool_CanInitFrameHead(&stFrame, PSU_CAN_PROTOCOL, u8Addr, PSU_CAN_PROBE, 0);
    return EquipTool_CanSendFrame(&stFrame, m_pPortCfg->u16PortModule);
}

u16 CPsuFactoryCan::SendReAddress()
{
    // Sent to address 0, not to one rectifier's address. Callers then go back to waiting or, in
    // the steady state, repeat it while the group still asks.
    CanFrame stFrame = {};
    EquipTool_CanInitFrameHead(&stFrame, PSU_CAN_PROTOCOL, 0, PSU_CAN_CONTROL, 8);
    EquipTool_CanSetSigU8(kReAddrId, 1, &stFrame);
    return EquipTool_CanSendFrame(&stFrame, m_pPortCfg->u16PortModule);
}

u16 CPsuFactoryCan::SendCfgRow(u16 u16Row)
{
    CanFrame stFrame = {};
    // The head starts as a setting frame; the rows that are controls overwrite the command byte
    // before sending.
    EquipTool_CanInitFrameHead(&stFrame, PSU_CAN_PROTOCOL, 0, PSU_CAN_SETTING, 8);
    switch (u16Row) {
        case 0: EquipTool_CanSetSigFloat(0x104, GroupFloat(PSG_SET_MAX_CURR) / 100.0f, &stFrame); break;
        case 1: EquipTool_CanSetSigFloat(0x101, GroupFloat(PSG_SET_DEFAULT_VOLT), &stFrame); break;
        case 2:
            stFrame.au8Head[2] = PSU_CAN_CONTROL;
            EquipTool_CanSetSigU8(0x132, 0, &stFrame);
            LOG_PF(IVRA_LOG_ERR, "On");
            break;
        case 3:
            stFrame.au8Head[2] = PSU_CAN_CONTROL;
            EquipTool_CanSetSigU8(0x135, 0, &stFrame);
            break;
        case 4: EquipTool_CanSetSigFloat(0x102, GroupFloat(PSG_SET_OV_THRES), &stFrame); break;
        case 5:
            // A disabled walk-in is sent as time 0; there is no separate enable frame among these
            // rows.
            EquipTool_CanSetSigU32(0x10C, (GroupU32(PSG_SET_WALKIN_EN) != 0) ? GroupU32(PSG_SET_WALKIN_TIME) : 0,
                                   &stFrame);
            break;
        case 6: {
            const u32 u32Interval = GroupU32(PSG_SET_SEQ_INTERVAL);
            // This row also changes the group: the start flag follows whether an interval is set,
            // and it is written again with each repeat.
            SetGroupU32(PSG_SIG_SEQ_START, (u32Interval != 0) ? 1u : 0u);
            EquipTool_CanSetSigU32(0x10D, u32Interval, &stFrame);
            break;
        }
        default: EquipTool_CanSetSigU8(0x141, static_cast<u8>(GroupU32(PSG_SET_LOST_PHASE_EN)), &stFrame); break;
    }
    return EquipTool_CanSendFrame(&stFrame, m_pPortCfg->u16PortModule);
}

/* ---- the periodic step ---- */

u16 CPsuFactoryCan::CreateEquip()
{
    // The group must exist before any rectifier, since configuration values and the re-address
    // flag are read from it.
    if (Psu_CreateGroupEquip(m_pSysSigCfg) != 0) {
        return 1;
    }
    // The step that looks the group up ends with 1 even when it finds it; the state machine starts
    // on the next call.
    if (m_pGroup == nullptr) {
        CIvraEquipManager *pManager = GetEquipManager();
        if (pManager != nullptr) {
            (void)pManager->GetEquipByTypeIndex(PSU_GROUP_TYPE, 1, &m_pGroup);
        }
        return 1;
    }
    if (m_pEquipManager == nullptr) {
        m_pEquipManager = GetEquipManager();
    }
    // While something is busy the tick does not advance either, so the intervals below stretch by
    // that time.
    if (Psu_AnyBusy(m_pEquipManager) == 1) {
        return 0;
    }
    if (m_eState != PSU_CAN_STEADY) {
        LOG_PF(IVRA_LOG_WRN, "stat %d", static_cast<int>(m_eState));
    }
    // Uses the tick before it is advanced, while the states see it afterwards. Polls are therefore
    // armed in steps where the states get an odd tick, and search probes go out on even ones, so
    // the two do not fall in the same step.
    if ((m_uiTick % 2) == 0) {
        ArmNextPoll();
    }
    ++m_uiTick;
    switch (m_eState) {
        case PSU_CAN_PORT_INIT: PortInitStep(m_uiTick); break;
        case PSU_CAN_WAIT: WaitStep(m_uiTick); break;
        case PSU_CAN_CONFIG: SendConfigStep(); break;
        case PSU_CAN_SEARCH: SearchStep(m_uiTick); break;
        case PSU_CAN_BUILD: BuildStep(); break;
        default: SteadyStep(m_uiTick); break;
    }
    return 0;
}

void CPsuFactoryCan::ArmNextPoll()
{
    // Arms one addressed rectifier per call, in turn. With three of them and position 1, the first
    // is passed over, the second armed, and the third only shows that the round is not over. The
    // next call arms the third and, finding none after it, returns to position 0.
    const u16 u16Num = m_pEquipManager->GetTypeEquipNum(PSU_TYPE);
    u16 u16Seen = 0;
    bool bArmed = false;
    bool bLast = true;
    for (u16 i = 1; i <= u16Num; ++i) {
        CIvraEquipmentBase *pEquip = nullptr;
        if (m_pEquipManager->GetEquipByTypeIndex(PSU_TYPE, i, &pEquip) != 0) {
            continue;
        }
        CEquipCanPsu *pPsu = dynamic_cast<CEquipCanPsu *>(pEquip);
        if (pPsu == nullptr || !IsAddressed(pPsu)) {
            continue;
        }
        if (bArmed) {
            bLast = false;   /* another one follows the one armed */
            break;
        }
        if (u16Seen == m_usPollPos) {
            pPsu->ArmPoll();
            bArmed = true;
            ++m_usPollPos;
        }
        ++u16Seen;
    }
    // If deletions left the position past the end, nothing is armed in this call and the next one
    // starts from the first rectifier.
    if (!bArmed || bLast) {
        m_usPollPos = 0;
    }
}

void CPsuFactoryCan::PortInitStep(u32 u32Tick)
{
    // Gives up waiting for the port's own message at a multiple of 50 ticks and asks for new
    // addresses itself.
    if ((u32Tick % 50) == 0) {
        LOG_PF(IVRA_LOG_WRN, "PortInit time out");
        (void)SendReAddress();
        m_eState = PSU_CAN_WAIT;
    }
}

void CPsuFactoryCan::WaitStep(u32 u32Tick)
{
    if ((u32Tick % 5) != 0) {
        return;
    }
    // Probes address 1 on every fifth tick. Any accepted frame ends the wait in OnDeviceMsg;
    // without one, the 300th probe ends it, about 1500 ticks after the start.
    ++m_usProbeCnt;
    (void)SendProbe(1);
    if (m_usProbeCnt > 299) {
        m_usProbeCnt = 0;
        m_eState = PSU_CAN_CONFIG;
    }
}

void CPsuFactoryCan::SendConfigStep()
{
    // A failed send is not counted, so the same row is tried again in the next step and no row is
    // skipped.
    if (m_usCfgRepeat < kCfgRepeat && SendCfgRow(m_usCfgStep) == 0) {
        ++m_usCfgRepeat;
    }
    if (m_usCfgRepeat >= kCfgRepeat) {
        m_usCfgRepeat = 0;
        ++m_usCfgStep;
    }
    // The search must start from an empty table and address 1; leftover entries would be taken for
    // rectifiers that answered.
    if (m_usCfgStep >= PSU_CAN_CFG_ROWS) {
        m_eState = PSU_CAN_SEARCH;
        m_usCfgStep = 0;
        m_usMissCnt = 0;
        m_usCurrAddr = 1;
        ZeroTable();
    }
}

void CPsuFactoryCan::SearchStep(u32 u32Tick)
{
    if ((u32Tick % 2) != 0) {
        return;
    }
    LOG_PF(IVRA_LOG_WRN, "Find Addr %d[%d]", m_usCurrAddr, m_usRetry);
    // A probe that could not be sent uses up no retry.
    if (SendProbe(static_cast<u8>(m_usCurrAddr)) != 0) {
        return;
    }
    // A silent address gets four probes: three raise the retry count to 3 and the fourth counts a
    // miss. An answer in OnDeviceMsg clears the misses and moves on to the next address.
    if (m_usRetry <= 2) {
        ++m_usRetry;
        return;
    }
    m_usRetry = 0;
    ++m_usMissCnt;
    // Two silent addresses in a row end the search, so one gap is tolerated: with 1, 2 and 4
    // present, 3 is passed over and the search stops after 5 and 6.
    if (m_usCurrAddr > m_pPortCfg->u8AddrCount || m_usMissCnt > 1) {
        EndSearch();
    } else {
        ++m_usCurrAddr;
    }
}

void CPsuFactoryCan::EndSearch()
{
    m_usRetry = 0;
    m_usMissCnt = 0;
    m_usCurrAddr = 1;
    // A re-address was announced, so the objects have to be rebuilt. The mode is fixed first
    // because matching and slot choice depend on it, and the table is kept for BuildStep to read.
    if (GroupU32(PSG_SIG_READDRESS, IVRA_INVALID_U32) == 1) {
        m_usAddrMode = CheckAddrMode(m_pPortCfg->u8AddrCount);
        SetGroupU32(PSG_SIG_ADDR_MODE, m_usAddrMode);
        m_usLastIndex = 0xFFFF;
        m_eState = PSU_CAN_BUILD;
        return;
    }
    // This was only a periodic search. If every serial number found is known, nothing changes; one
    // unknown makes all rectifiers take new addresses.
    if (AnyUnknown()) {
        (void)SendReAddress();
        DropAllAddresses();
        m_eState = PSU_CAN_WAIT;
    } else {
        m_eState = PSU_CAN_STEADY;
    }
    ZeroTable();
}

void CPsuFactoryCan::BuildStep()
{
    // One record is handled per step, which spreads the creation of many rectifiers over several
    // calls.
    if (!ProcessNextRecord()) {
        return;
    }
    // Only now have all records been handled, so a rectifier that still has no address did not
    // answer the search. Deleting earlier would remove rectifiers whose record is still waiting.
    DeleteMatching(1, &CPsuFactoryCan::MatchNoAddr);
    m_usLastIndex = 0xFFFF;
    ZeroTable();
    // Clearing the flag makes later searches end in the check for unknown serial numbers and not
    // in another build.
    SetGroupU32(PSG_SIG_READDRESS, 0);
    m_eState = PSU_CAN_STEADY;
}

void CPsuFactoryCan::SteadyStep(u32 u32Tick)
{
    // Placeholders with an upgrade fault are removed and the load fault address is probed again,
    // so a rectifier still sitting there gets a new placeholder when it answers.
    if ((u32Tick % 30) == 0) {
        DeleteMatching(2, &CPsuFactoryCan::MatchUpdateFault);
        (void)SendProbe(PSU_LOAD_FAULT_ADDR);
    }
    // A request from the group is repeated at each step until the answering announcement sets the
    // flag to 1. It takes precedence over the periodic search.
    if (GroupU32(PSG_SIG_READDRESS, IVRA_INVALID_U32) == 2) {
        (void)SendReAddress();
    } else if ((u32Tick % 600) == 0) {
        m_eState = PSU_CAN_SEARCH;
    }
}

/* ---- addressing modes, slots and phases ---- */

u16 CPsuFactoryCan::AddrToSlot(u16 u16HwAddr) const
{
    if (m_pPortCfg->pfnAddrToSlot != nullptr) {
        return m_pPortCfg->pfnAddrToSlot(u16HwAddr);
    }
    // Four positions per shelf: 0x0203 gives 3 + 4 * (2 - 1) = 7. A shelf or position of 0 has no
    // slot and gives 0.
    const u16 u16High = u16HwAddr >> 8;
    const u16 u16Low = u16HwAddr & 0xFFu;
    return (u16High == 0 || u16Low == 0) ? 0 : static_cast<u16>(u16Low + 4u * (u16High - 1u));
}

u16 CPsuFactoryCan::CheckAddrMode(u16 u16Count)
{
    // Returns how rectifiers are told apart and placed: 0 by hardware slot, 1 by serial number
    // with the soft address as slot, 2 by serial number with the slot looked up from it.
    if (GroupU32(PSG_SET_ADDR_BY_ID) == 1) {
        return 2;
    }
    for (u16 i = 0; i < u16Count; ++i) {
        const PsuCanAddrInfo &r = m_pAddrInfo[i];
        if (r.u16SoftAddr == 0) {
            continue;
        }
        const u16 u16Slot = AddrToSlot(r.u16HwAddr);
        // One unusable hardware address is enough to give up slots for all rectifiers, since the
        // mode applies to the whole port.
        if (r.u16HwAddr == 0 || r.u16HwAddr == 127 || u16Slot > 255) {
            return 1;
        }
        for (u16 j = static_cast<u16>(i + 1); j < u16Count; ++j) {
            // Two addresses can share a slot: 0x0203 and 0x0107 both give 7, and a slot could then
            // no longer identify one rectifier.
            if (AddrToSlot(m_pAddrInfo[j].u16HwAddr) == u16Slot) {
                return 1;
            }
        }
    }
    return 0;
}

void CPsuFactoryCan::AssignPhase(PsuCanAddrInfo *pstRec, u16 u16Slot)
{
    // Input kind 1 gets 3, outside the phases 0 to 2 that Psu_CheckPhaseFail evaluates.
    if (((pstRec->u32RatedInfo >> 28) & 0x3u) == 1) {
        pstRec->u16Phase = 3;
    } else if (m_pPortCfg->pfnPhase != nullptr) {
        pstRec->u16Phase = m_pPortCfg->pfnPhase(u16Slot);
    } else {
        // Slots run through the phases in turn: slot 1 gives 0, slot 3 gives 2, slot 7 gives 0
        // again.
        pstRec->u16Phase = static_cast<u16>((static_cast<int>(u16Slot) - 1) % 3);
    }
}

/* ---- finding, matching, creating and deleting rectifiers ---- */

CEquipCanPsu *CPsuFactoryCan::FindPsu(MatchRule pfnRule, const PsuCanAddrInfo *pstRec)
{
    // Type indexes start at 1. The first object for which the rule returns 3 is taken; the record
    // may be null only for rules that ignore it.
    const u16 u16Num = m_pEquipManager->GetTypeEquipNum(PSU_TYPE);
    for (u16 i = 1; i <= u16Num; ++i) {
        CIvraEquipmentBase *pEquip = nullptr;
        if (m_pEquipManager->GetEquipByTypeIndex(PSU_TYPE, i, &pEquip) != 0) {
            continue;
        }
        CEquipCanPsu *pPsu = dynamic_cast<CEquipCanPsu *>(pEquip);
        if (pPsu != nullptr && (this->*pfnRule)(pPsu, pstRec) == 3) {
            return pPsu;
        }
    }
    return nullptr;
}

u16 CPsuFactoryCan::MatchRecord(CEquipCanPsu *pPsu, const PsuCanAddrInfo *pstRec)
{
    EquipInfo stInfo = {};
    (void)pPsu->GetEquipInfo(&stInfo);
    // Ordinal 0xFFFF is given only to placeholders here, so a load fault record finds the existing
    // one in any mode.
    if (pstRec->u16SoftAddr == PSU_LOAD_FAULT_ADDR && stInfo.u16Ordinal == 0xFFFF) {
        return 3;
    }
    if (m_usAddrMode == 0) {
        return (stInfo.u16Ordinal == AddrToSlot(pstRec->u16HwAddr)) ? 3 : 2;
    }
    return MatchBySerial(pPsu, pstRec);
}

u16 CPsuFactoryCan::MatchBySerial(CEquipCanPsu *pPsu, const PsuCanAddrInfo *pstRec)
{
    EquipInfo stInfo = {};
    (void)pPsu->GetEquipInfo(&stInfo);
    // The equipment name holds the serial number, compared at full length without relying on a
    // terminator.
    return (memcmp(stInfo.au8Name, pstRec->acSerial, PSU_SERIAL_LEN) == 0) ? 3 : 2;
}

u16 CPsuFactoryCan::MatchNoAddr(CEquipCanPsu *pPsu, const PsuCanAddrInfo *)
{
    // True after DropAddress until the rectifier has been given an address again.
    return (EquipGetU32(pPsu, PSU_SIG_ADDR, IVRA_INVALID_U32) == IVRA_INVALID_U32) ? 3 : 2;
}

u16 CPsuFactoryCan::MatchCommLost(CEquipCanPsu *pPsu, const PsuCanAddrInfo *)
{
    // Placeholders are left out by IsAddressed, although they too may be marked as lost.
    return (EquipGetU32(pPsu, PSU_SIG_COMM) == PSU_COMM_LOST && IsAddressed(pPsu)) ? 3 : 2;
}

u16 CPsuFactoryCan::MatchUpdateFault(CEquipCanPsu *pPsu, const PsuCanAddrInfo *)
{
    return (EquipGetU32(pPsu, PSU_SET_UPDATE_FAULT) == 1) ? 3 : 2;
}

bool CPsuFactoryCan::ProcessNextRecord()
{
    for (int i = m_pPortCfg->u8AddrCount - 1; i >= 0; --i) {
        PsuCanAddrInfo *pstRec = &m_pAddrInfo[i];
        // Goes down from the last entry. 0xFFFF means none handled yet; afterwards only lower
        // entries count. With entries 0 and 2 filled, the first call handles 2 and returns false,
        // the second handles 0 and returns true.
        if (pstRec->u16SoftAddr == 0 || (m_usLastIndex != 0xFFFF && i >= m_usLastIndex)) {
            continue;
        }
        m_usLastIndex = static_cast<u16>(i);
        LOG_PF(IVRA_LOG_ERR, "CFlag: %d, Index[%d], S_addr: %d, H_addr: %d, Phase: %d, FtWord: %X, Esn: %.20s",
               m_usAddrMode, i, pstRec->u16SoftAddr, pstRec->u16HwAddr, pstRec->u16Phase, pstRec->u32RatedInfo,
               pstRec->acSerial);
        CEquipCanPsu *pPsu = FindPsu(&CPsuFactoryCan::MatchRecord, pstRec);
        u16 u16Ret = 0;
        if (pPsu != nullptr) {
            EquipInfo stInfo = {};
            (void)pPsu->GetEquipInfo(&stInfo);
            u16Ret = UpdatePsu(pPsu, &stInfo, pstRec);
        } else {
            u16Ret = NewPsu(pstRec);
        }
        // A failed record is only logged; it must not keep the remaining ones from being built.
        if (u16Ret != 0) {
            LOG_PF(IVRA_LOG_ERR, "!%x", u16Ret);
        }
        return i == 0;
    }
    // No filled entry was left below the last one, which also covers an empty table.
    return true;
}

u16 CPsuFactoryCan::UpdatePsu(CEquipCanPsu *pPsu, EquipInfo *pstInfo, PsuCanAddrInfo *pstRec)
{
    bool bChanged = false;
    // In mode 0 the slot is the identity and the serial number may change, as when a unit is
    // exchanged. In the other modes the serial number is the identity and the slot follows it.
    if (m_usAddrMode == 0) {
        if (memcmp(pstInfo->au8Name, pstRec->acSerial, PSU_SERIAL_LEN) != 0) {
            memcpy(pstInfo->au8Name, pstRec->acSerial, PSU_SERIAL_LEN);
            bChanged = true;
        }
    } else {
        u16 u16Slot = pstRec->u16SoftAddr;
        if (m_usAddrMode == 2) {
            if (m_pPortCfg->pfnSlotById == nullptr) {
                return 1;
            }
            u16Slot = m_pPortCfg->pfnSlotById(pstRec->u16SoftAddr, reinterpret_cast<const u8 *>(pstRec->acSerial));
        }
        if (pstInfo->u16Ordinal != u16Slot) {
            pstInfo->u16Ordinal = u16Slot;
            bChanged = true;
        }
    }
    // The stored record is rewritten only when something differs.
    if (bChanged) {
        (void)pPsu->SetEquipInfo(pstInfo);
        (void)Psu_SyncEquipInfoRecord(pstInfo);
    }
    // Must come before SyncInfo, which receives the phase through the record.
    AssignPhase(pstRec, pstInfo->u16Ordinal);
    LOG_PF(IVRA_LOG_ERR, "Update EqId: 0x%X, Slot: %d, Phase: %d", pstInfo->u16EquipId, pstInfo->u16Ordinal,
           pstRec->u16Phase);
    return pPsu->SyncInfo(pstRec);
}

u16 CPsuFactoryCan::NewPsu(PsuCanAddrInfo *pstRec)
{
    EquipInfo stInfo = {};
    // Looks for an earlier id first, so a rectifier that returns keeps the one it had.
    stInfo.u16EquipId = ReuseEquipId(pstRec);
    stInfo.u16EquipTypeId = PSU_TYPE;
    // The same choice of slot per mode as in UpdatePsu; the two must agree, or a new rectifier
    // would be moved at its next update.
    if (m_usAddrMode == 0) {
        stInfo.u16Ordinal = AddrToSlot(pstRec->u16HwAddr);
    } else if (m_usAddrMode == 1) {
        stInfo.u16Ordinal = pstRec->u16SoftAddr;
    } else {
        stInfo.u16Ordinal = (m_pPortCfg->pfnSlotById != nullptr)
                                ? m_pPortCfg->pfnSlotById(pstRec->u16SoftAddr, reinterpret_cast<const u8 *>(pstRec->acSerial))
                                : 0;
    }
    memcpy(stInfo.au8Name, pstRec->acSerial, PSU_SERIAL_LEN);
    AssignPhase(pstRec, stInfo.u16Ordinal);
    LOG_PF(IVRA_LOG_ERR, "EquipId: 0x%X, Slot: %d, Phase: %d", stInfo.u16EquipId, stInfo.u16Ordinal, pstRec->u16Phase);
    return CreatePsu(&stInfo, pstRec);
}

u16 CPsuFactoryCan::ReuseEquipId(const PsuCanAddrInfo *pstRec)
{
    if (pstRec->u16SoftAddr == 0) {
        return ApplyEquipId();
    }
    u16 u16Num = 0;
    if (m_pEquipManager->GetEquipInfoRecordNum(&u16Num) != 0) {
        u16Num = 0;
    }
    // A first id of 0xFFFF means the port has no id range of its own.
    const bool bRange = m_pPortCfg->u16FirstEquipId != 0xFFFF;
    for (u16 i = 1; i <= u16Num; ++i) {
        EquipInfo stRec = {};
        if (m_pEquipManager->GetEquipInfoRecord(i, &stRec) != 0) {
            continue;
        }
        if (bRange && (stRec.u16EquipId < m_pPortCfg->u16FirstEquipId || stRec.u16EquipId > m_pPortCfg->u16LastEquipId)) {
            continue;
        }
        /* only a rectifier's record gives its id to a rectifier, whatever the mode */
        if (stRec.u16EquipTypeId != PSU_TYPE || m_pEquipManager->FindEquip(stRec.u16EquipId) != nullptr) {
            continue;
        }
        // Uses the identity of the current mode: the slot in mode 0, otherwise the serial number.
        const bool bMatch = (m_usAddrMode == 0) ? stRec.u16Ordinal == AddrToSlot(pstRec->u16HwAddr)
                                                : memcmp(stRec.au8Name, pstRec->acSerial, PSU_SERIAL_LEN) == 0;
        if (bMatch) {
            return stRec.u16EquipId;
        }
    }
    return ApplyEquipId();
}

u16 CPsuFactoryCan::ApplyEquipId()
{
    // 0xFFFF is also what the caller gets when no id could be had.
    u16 u16Id = 0xFFFF;
    const u16 u16Err = (m_pPortCfg->u16FirstEquipId == 0xFFFF)
                           ? m_pEquipManager->NewEquipId(&u16Id)
                           : m_pEquipManager->NewEquipIdInRange(m_pPortCfg->u16FirstEquipId,
                                                                m_pPortCfg->u16LastEquipId, &u16Id);
    if (u16Err != 0) {
        LOG_PF(IVRA_LOG_WRN, "Apply EqpId Err %x", u16Err);
        return 0xFFFF;
    }
    return u16Id;
}

u16 CPsuFactoryCan::CreatePsu(const EquipInfo *pstInfo, const PsuCanAddrInfo *pstRec)
{
    CEquipCanPsu *pPsu = new (std::nothrow) CEquipCanPsu(pstInfo, m_pPortCfg->u16PortModule, m_uiMemHandle);
    if (pPsu == nullptr) {
        LOG_PF(IVRA_LOG_WRN, "memerr");
        return 1;
    }
    u16 u16Ret = pPsu->Init();
    if (u16Ret == 0) {
        u16Ret = m_pEquipManager->AddEquip(pPsu);
    }
    // Until AddEquip succeeds the object belongs to this function alone, so a plain delete is
    // enough.
    if (u16Ret != 0) {
        delete pPsu;
        return u16Ret;
    }
    (void)pPsu->SyncInfo(pstRec);
    (void)Psu_SyncEquipInfoRecord(pstInfo);
    (void)SysMaintain_AddEquip(pstInfo->u16EquipId);
    CEquipPsuGroup *pGroup = dynamic_cast<CEquipPsuGroup *>(m_pGroup);
    if (pGroup != nullptr) {
        pGroup->SetLink(PSU_LINK_CAN, m_pPortCfg->u16PortModule);
    }
    // A port may choose the parent itself; otherwise the rectifier is placed under the group.
    u16Ret = (m_pPortCfg->pfnParent != nullptr) ? m_pPortCfg->pfnParent(pstInfo->u16EquipId)
                                                : m_pEquipManager->SetEquipRelation(pstInfo->u16EquipId, PSU_GROUP_ID);
    // By now the object is known to others, so its CAN ids, its place in the manager and its
    // maintenance entry are undone before the memory is freed.
    if (u16Ret != 0) {
        (void)pPsu->RegCanIds(IVRA_MSG_PORT_UNREG);
        (void)m_pEquipManager->DeleteEquip(pPsu);
        (void)SysMaintain_DelEquip(pstInfo->u16EquipId);
        delete pPsu;
        return u16Ret;
    }
    return 0;
}

void CPsuFactoryCan::DeleteMatching(u16 u16Reason, MatchRule pfnRule)
{
    for (;;) {
        // Searches from the start after each deletion, because the type indexes may have shifted.
        CEquipCanPsu *pPsu = FindPsu(pfnRule, nullptr);
        if (pPsu == nullptr) {
            return;
        }
        EquipInfo stInfo = {};
        (void)pPsu->GetEquipInfo(&stInfo);
        if (m_pPortCfg->pfnDeleteNotice != nullptr) {
            m_pPortCfg->pfnDeleteNotice(stInfo.au8Name);
        }
        LOG_PF(IVRA_LOG_ERR, "Del %d:%.20s", u16Reason, reinterpret_cast<const char *>(stInfo.au8Name));
        // Stops on failure; the same object would otherwise be found again without end.
        if (DeletePsu(pPsu) != 0) {
            return;
        }
    }
}

u16 CPsuFactoryCan::DeletePsu(CEquipCanPsu *pPsu)
{
    // Fetched before anything is undone, so that without an alarm manager the rectifier stays
    // fully registered.
    CIvraAlarmMgrBase *pAlarm = IvraGetAlarmMgrInstance();
    if (pAlarm == nullptr) {
        return 1;
    }
    const u16 u16Id = pPsu->GetEquipId();
    (void)pPsu->RegCanIds(IVRA_MSG_PORT_UNREG);
    (void)pAlarm->RemoveEquipAlarms(u16Id);
    (void)SysMaintain_DelEquip(u16Id);
    // If the manager keeps the object it must not be freed, as the manager could still hand out
    // the pointer.
    if (m_pEquipManager->DeleteEquip(pPsu) != 0) {
        LOG_PF(IVRA_LOG_WRN, "Delete Psu Fail!");
        return 1;
    }
    delete pPsu;
    return 0;
}

void CPsuFactoryCan::DropAddress(CEquipCanPsu *pPsu)
{
    (void)pPsu->SetSigInvalid(PSU_SIG_ADDR);
    (void)pPsu->RegCanIds(IVRA_MSG_PORT_UNREG);
}

void CPsuFactoryCan::DropAllAddresses()
{
    // Objects stay in place with an invalid address. They are no longer polled, and BuildStep
    // deletes those that get no new one.
    const u16 u16Num = m_pEquipManager->GetTypeEquipNum(PSU_TYPE);
    for (u16 i = 1; i <= u16Num; ++i) {
        CIvraEquipmentBase *pEquip = nullptr;
        if (m_pEquipManager->GetEquipByTypeIndex(PSU_TYPE, i, &pEquip) != 0) {
            continue;
        }
        CEquipCanPsu *pPsu = dynamic_cast<CEquipCanPsu *>(pEquip);
        if (pPsu != nullptr) {
            DropAddress(pPsu);
        }
    }
}

bool CPsuFactoryCan::AnyUnknown()
{
    for (u16 i = 0; i < m_pPortCfg->u8AddrCount; ++i) {
        // Compares serial numbers in every mode, so a different unit in a known slot is noticed
        // too.
        if (m_pAddrInfo[i].u16SoftAddr != 0 && FindPsu(&CPsuFactoryCan::MatchBySerial, &m_pAddrInfo[i]) == nullptr) {
            return true;
        }
    }
    return false;
}

u16 CPsuFactoryCan::CreatePlaceholder(u32 u32RatedInfo)
{
    PsuCanAddrInfo stRec = {};
    stRec.u32RatedInfo = u32RatedInfo;
    stRec.u16SoftAddr = PSU_LOAD_FAULT_ADDR;
    // One placeholder stands for whatever answers at the load fault address; repeated answers
    // create no second one.
    if (FindPsu(&CPsuFactoryCan::MatchRecord, &stRec) != nullptr) {
        return 0;
    }
    EquipInfo stInfo = {};
    stInfo.u16EquipId = ApplyEquipId();
    stInfo.u16EquipTypeId = PSU_TYPE;
    stInfo.u16Ordinal = 0xFFFF;
    // Rectifiers that had an address but no longer communicate are removed before the placeholder
    // is added.
    DeleteMatching(0, &CPsuFactoryCan::MatchCommLost);
    return CreatePsu(&stInfo, &stRec);
}

/* ---- messages of the port ---- */

bool CPsuFactoryCan::IsReAddressFrame(const CanRecvFrame &stFrame)
{
    // Either sign is enough: error code 3 in the frame or the announcement command.
    if (EquipTool_CanGetErrCode(&stFrame) != 3 && stFrame.au8Head[2] != kAnnounceCmd) {
        return false;
    }
    if (m_pGroup != nullptr) {
        // Flag 1 makes the next search end in BuildStep.
        SetGroupU32(PSG_SIG_READDRESS, 1);
    }
    // Changes the state as a side effect, so the caller has to note the old state before calling.
    m_eState = PSU_CAN_WAIT;
    return true;
}

u16 CPsuFactoryCan::OnIdentityValue(const CanRecvFrame &stFrame)
{
    const u16 u16Addr = stFrame.au8Head[0];
    const u16 u16Count = m_pPortCfg->u8AddrCount;
    // Address 0 would index before the table; addresses above the count are refused except the
    // load fault address, which uses the last entry.
    if (u16Addr == 0 || (u16Addr > u16Count && u16Addr != PSU_LOAD_FAULT_ADDR)) {
        return 1;
    }
    PsuCanAddrInfo &r = (u16Addr == PSU_LOAD_FAULT_ADDR) ? m_pAddrInfo[u16Count - 1] : m_pAddrInfo[u16Addr - 1];
    const u8 *pu8 = stFrame.au8Data;
    switch (EquipTool_CanGetSigId(&stFrame)) {
        case 1: r.u32RatedInfo = EquipTool_CanGetU32(&stFrame, 4); break;
        case 2: {
            const u32 u32Word = EquipTool_CanGetU32(&stFrame, 4);
            r.u32SerialWord = u32Word;
            char acHex[4] = {};
            snprintf(acHex, sizeof(acHex), "%X", static_cast<unsigned>((u32Word >> 22) & 0x1Fu));
            r.acSerial[12] = acHex[0];
            snprintf(acHex, sizeof(acHex), "%X", static_cast<unsigned>((u32Word >> 18) & 0xFu));
            // Only the first hexadecimal character is kept, so month 10 becomes "A".
            r.acSerial[13] = acHex[0];
            char acDigits[8] = {};
            // The low 18 bits reach at most 262143 and so fit six digits; 1234 becomes "001234" in
            // positions 14 to 19.
            snprintf(acDigits, sizeof(acDigits), "%06u", static_cast<unsigned>(u32Word & 0x3FFFFu));
            memcpy(&r.acSerial[14], acDigits, 6);
            break;
        }
        case 3:
        case 4:
            // Checked before copying, so a damaged half leaves the text already stored unchanged.
            // Value 3 fills positions 0 to 5 and value 4 positions 6 to 11.
            if (!AllAlnum(pu8 + 2, 6)) {
                return 1;
            }
            memcpy(&r.acSerial[(EquipTool_CanGetSigId(&stFrame) == 3) ? 0 : 6], pu8 + 2, 6);
            break;
        case 5:
            r.u16HwVer = EquipTool_CanGetU16(&stFrame, 2);
            r.u16SwVer = EquipTool_CanGetU16(&stFrame, 4);
            r.u16Ver3 = EquipTool_CanGetU16(&stFrame, 6);
            break;
        case 6: r.u16HwAddr = EquipTool_CanGetU16(&stFrame, 2); break;
        default: return 0;
    }
    // Set only after a value was accepted: this is what makes the entry count as filled. One
    // accepted value is enough, and the others may arrive in any order.
    r.u16SoftAddr = u16Addr;
    r.acSerial[PSU_SERIAL_LEN] = '\0';
    return 0;
}

u16 CPsuFactoryCan::OnDeviceMsg(const MsgHead *pstMsg)
{
    if (pstMsg == nullptr || pstMsg->u16SrcModule != m_pPortCfg->u16PortModule || m_pAddrInfo == nullptr) {
        return 1;
    }
    const bool b606 = pstMsg->u16MsgType == IVRA_MSG_PORT_606;
    CanRecvFrame stFrame = {};
    // The port's own message is not parsed as a frame, so stFrame stays zero for it; it is
    // accepted only in the port start state.
    if (!b606 && !EquipTool_CanParseFrame(&stFrame, IVRA_MsgPayload(pstMsg), pstMsg->u16PayloadLen)) {
        return 1;
    }
    if (b606 && m_eState != PSU_CAN_PORT_INIT) {
        return 1;
    }
    LOG_PF(IVRA_LOG_WRN, "State[%d] Addr: %d %#x %#x", static_cast<int>(m_eState), stFrame.au8Head[0],
           stFrame.au8Head[1], stFrame.au8Head[2]);
    IVRA_TraceRecvMsg(pstMsg, pstMsg->u16PayloadLen, __FILE__, __LINE__);
    // Ordinary frames are ignored until the port has reported or PortInitStep has timed out.
    if (m_eState == PSU_CAN_PORT_INIT) {
        if (b606) {
            (void)SendReAddress();
            m_eState = PSU_CAN_WAIT;
        }
        return 0;
    }
    // IsReAddressFrame overwrites the state, and the old one decides whether addresses are
    // dropped: a repeated announcement while already waiting drops nothing.
    const u32 u32Before = m_eState;
    if (IsReAddressFrame(stFrame)) {
        if (u32Before != PSU_CAN_WAIT) {
            DropAllAddresses();
        }
        return 0;
    }
    const bool bIdentity = pstMsg->u16MsgType == IVRA_MSG_PORT_SEND && stFrame.au8Head[2] == PSU_CAN_PROBE;
    switch (m_eState) {
        case PSU_CAN_WAIT:
            m_usProbeCnt = 0;
            m_eState = PSU_CAN_CONFIG;
            break;
        case PSU_CAN_SEARCH:
            if (bIdentity && stFrame.au8Head[0] != PSU_LOAD_FAULT_ADDR) {
                // An answer consists of several values; only value 1 advances the search, or a
                // single rectifier would skip several addresses.
                if (EquipTool_CanGetSigId(&stFrame) == 1) {
                    m_usMissCnt = 0;
                    if (m_usCurrAddr < m_pPortCfg->u8AddrCount) {
                        ++m_usCurrAddr;
                        m_usRetry = 0;
                    } else {
                        // At the last address there is nothing to advance to; retry 3 makes the
                        // next successful probe the final one for it.
                        m_usRetry = 3;
                    }
                }
                // Stored under the address in the frame, not the one being searched, so values
                // arriving after the advance still reach the right entry.
                if (OnIdentityValue(stFrame) != 0) {
                    LOG_PF(IVRA_LOG_WRN, "Process Msg Err!");
                }
            }
            break;
        case PSU_CAN_STEADY:
            // Value 1 alone is enough for a placeholder, which needs only the rated information.
            if (bIdentity && stFrame.au8Head[0] == PSU_LOAD_FAULT_ADDR && EquipTool_CanGetSigId(&stFrame) == 1) {
                (void)CreatePlaceholder(EquipTool_CanGetU32(&stFrame, 4));
            }
            break;
        default: break;
    }
    return 0;
}
