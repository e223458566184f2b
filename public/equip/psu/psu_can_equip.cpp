/*
 * Drives one rectifier over CAN: it polls the unit, turns its replies into signals and turns
 * setting requests into control frames. Init() has to come first, because it fills in the group
 * pointer that most later steps pass on; SyncInfo() then binds the object to an address and
 * registers its CAN ids. Run() sends a query when a poll was requested and derives alarms and run
 * state from the signals, which ProcEquipMsg() fills from the replies. The two meet in the fail
 * counter: each poll raises it and each valid frame clears it.
 */
#include "psu_can_equip.h"

#include <cstdio>
#include <cstring>

#include "equip_sig_access.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"
#include "psu_checks.h"
#include "qta.h"

// A macro, so that __LINE__ is the line of the log call itself.
#define LOG_CP(level, ...) IVRA_LogPrint(IVRA_MODULE_EQUIP_MANAGER, (level), "psu_equip_can", __LINE__, __VA_ARGS__)

// Each row holds a CAN id, the number of entries used, and entries of kind, byte offset and target
// signal. Kinds 1, 5 and 9 go to ApplyPlain(); kind 10 goes to ApplySpecial(), which picks its
// signals by CAN id and only logs the target. Rows 0x179 to 0x17B use both: one entry for the line
// flag, one for the value.
const PsuCanReplyRow g_astPsuCanReplies[PSU_CAN_REPLY_ROWS] = {
    {0x171, 1, {{1, 4, 0x100D}}},   /* input frequency */
    {0x173, 1, {{1, 4, 0x100F}}},   /* DC Output Power */
    {0x170, 1, {{9, 4, 0x1037}}},   /* input power */
    {0x182, 1, {{9, 4, 0x1008}}},   /* DC Output Current */
    {0x181, 1, {{9, 4, 0x1053}}},   /* module current */
    {0x175, 1, {{9, 4, 0x1003}}},   /* DC Output Voltage */
    {0x132, 1, {{5, 3, 0x2003}}},   /* on/off as reported */
    {0x179, 2, {{10, 2, 0x1054}, {9, 4, 0x1019}}},
    {0x17A, 2, {{10, 2, 0x1054}, {9, 4, 0x101A}}},
    {0x17B, 2, {{10, 2, 0x1054}, {9, 4, 0x101B}}},
    {0x180, 1, {{10, 4, 0x1007}}},  /* temperature */
    {0x174, 1, {{10, 4, 0x1015}}},  /* real-time efficiency */
    {0x172, 1, {{10, 4, 0x1023}}},  /* input current */
    {0x183, 1, {{10, 4, 0}}},       /* status word and flags */
    {0x178, 1, {{10, 4, 0}}},       /* AC voltage and phase voltages */
};

// Registers nothing with the port; that waits for SyncInfo(), which brings the address.
CEquipCanPsu::CEquipCanPsu(const EquipInfo *pstInfo, u16 u16PortModule, u32 u32MemHandle)
    : CIvraEquipmentBase(pstInfo, u32MemHandle), m_uiMemHandle(u32MemHandle), m_usPortModule(u16PortModule)
{
}

// The group is not owned here, so the pointer is dropped and nothing is deleted.
CEquipCanPsu::~CEquipCanPsu() { m_pGroup = nullptr; }

u16 CEquipCanPsu::Init() { return Psu_InitEquipSignals(&m_pGroup, this); }

// Registers or unregisters the query and control ids for the current m_iAddr, so an old address
// must be unregistered before m_iAddr changes. The second message is sent even if the first fails,
// and the first error is the one returned.
u16 CEquipCanPsu::RegCanIds(u16 u16MsgType)
{
    PortRegInfo stInfo;
    const u8 u8Addr = static_cast<u8>(m_iAddr);
    EquipTool_CanInitRegInfo(&stInfo, PSU_CAN_QUERY, PSU_CAN_QUERY, IVRA_MSG_PORT_CAN_SEND, GetEquipId(), 1,
                             PSU_CAN_PROTOCOL, u8Addr);
    const u16 u16First = IVRA_PortSendRegMsg(u16MsgType, IVRA_MODULE_EQUIP_MANAGER, m_usPortModule, &stInfo);
    EquipTool_CanInitRegInfo(&stInfo, PSU_CAN_CONTROL, 0x82, IVRA_MSG_PORT_CAN_SEND, GetEquipId(), 1, PSU_CAN_PROTOCOL,
                             u8Addr);
    const u16 u16Second = IVRA_PortSendRegMsg(u16MsgType, IVRA_MODULE_EQUIP_MANAGER, m_usPortModule, &stInfo);
    return (u16First != 0) ? u16First : u16Second;
}

// The address is a parameter rather than m_iAddr because SetSig() also sends to address 0.
u16 CEquipCanPsu::SendControl(u8 u8Addr, u16 u16CanId, u8 u8Value)
{
    CanFrame stFrame = {};
    EquipTool_CanInitFrameHead(&stFrame, PSU_CAN_PROTOCOL, u8Addr, PSU_CAN_CONTROL, 8);
    EquipTool_CanSetSigU8(u16CanId, u8Value, &stFrame);
    return EquipTool_CanSendFrame(&stFrame, m_usPortModule);
}

// Runs before the query of the same poll is sent. After a reply the count goes 1, 2, 3 with a
// query each time, and the fourth poll finds 4 and declares the failure, so three queries went
// unanswered. Once the state is no longer OK the count is not raised here. A failure also restarts
// the label readout and its delay.
void CEquipCanPsu::CountPoll()
{
    if (m_uiCommState == PSU_COMM_OK) {
        ++m_usFailCnt;
        if (m_usFailCnt > 3) {
            LOG_CP(IVRA_LOG_ERR, "CommFail %d", m_iAddr);
            m_usElabelDelay = 0;
            m_ElabelSample.Restart();
            (void)Psu_SetCommFail(this, &m_usFailCnt, &m_uiCommState, PSU_KEEP_MASK);
        }
    }
    (void)Psu_SetQueryState(this, m_usFailCnt);
}

u16 CEquipCanPsu::Run()
{
    LOG_CP(IVRA_LOG_DBG, "Qry %d", m_iAddr);
    // The request is used up here, so one request gives at most one query however often Run() is
    // called.
    if (m_usPollReq == 1) {
        m_usPollReq = 0;
        CountPoll();
        // A unit at the load fault address still has its poll counted but is sent no query.
        if (m_iAddr != static_cast<int>(PSU_LOAD_FAULT_ADDR)) {
            LOG_CP(IVRA_LOG_WRN, "Query %d %p", m_iAddr, static_cast<void *>(this));
            CanFrame stFrame = {};
            EquipTool_CanInitFrameHead(&stFrame, PSU_CAN_PROTOCOL, static_cast<u8>(m_iAddr), PSU_CAN_QUERY, 0);
            (void)EquipTool_CanSendFrame(&stFrame, m_usPortModule);
            (void)EquipSetU32(this, PSU_SIG_ELABEL_BUSY, (m_ElabelSample.GetState() == 2) ? 1u : 0u);
            // The label readout waits until the 21st query since the delay was last reset, so a
            // unit that has just failed is not asked for it at once.
            ++m_usElabelDelay;
            if (m_usElabelDelay > 20) {
                (void)m_ElabelSample.Step(static_cast<int>(m_uiCommState), PSU_ELABEL_FILE, GetEquipId());
            }
        }
    }
    (void)Psu_CheckCommFail(this, m_pGroup, &m_usCommFailCnt);
    (void)Psu_CheckPowerFail(this, m_pGroup, &m_usPowerFailCnt);
    // The communication and power checks above also cover a unit at the load fault address; the
    // timers and electrical checks below do not.
    if (m_iAddr == static_cast<int>(PSU_LOAD_FAULT_ADDR)) {
        return 0;
    }
    (void)Psu_AccumOffTime(this, &m_uiOffTimeStamp);
    // For a nonzero input kind the phase loss follows from the line flags that replies 0x179 to
    // 0x17B collect. For kind 0 it is left to the group-based check, and the missing current check
    // is made as well.
    if (m_uiInputKind != 0) {
        (void)EquipSetU32(this, PSU_SIG_PHASE_LOSS, (EquipGetU32(this, PSU_SIG_LOST_LINES) != 0) ? 1u : 0u);
    } else {
        (void)Psu_CheckPhaseFail(this, m_pGroup);
        (void)Psu_CheckNoCurrent(this, &m_uiNoCurCnt);
    }
    (void)Psu_UpdateRunStatus(this, m_pGroup, &m_usRunStatusCnt);
    (void)Psu_UpdateCurrentLimit(this, m_pGroup);
    (void)Psu_AccumRunTime(&m_uiRunTimeStamp, this);
    return 0;
}

// Decodes the three plain kinds. Each branch sets both the integer and the float, since the log
// line prints both, but stores only one of them as the signal.
void CEquipCanPsu::ApplyPlain(u16 u16CanId, const CanRecvFrame &stFrame, const PsuCanReplyEntry &stEntry)
{
    u32 u32Int = 0;
    float fValue = 0.0f;
    if (stEntry.u8Kind == 5) {
        // The mask keeps the index within the eight data bytes whatever the table says.
        u32Int = stFrame.au8Data[stEntry.u8Offset & 7u];
        fValue = static_cast<float>(u32Int);
        (void)EquipSetU32(this, stEntry.u16Target, u32Int);
    } else {
        const u32 u32Raw = EquipTool_CanGetU32(&stFrame, stEntry.u8Offset);
        // Values arrive in units of 1/1024. A raw 51712 is 50.5: kind 1 shifts it down to the
        // integer 50, while kind 9 keeps 50.5 as a float.
        if (stEntry.u8Kind == 1) {
            u32Int = u32Raw >> 10;
            fValue = static_cast<float>(u32Int);
            (void)EquipSetU32(this, stEntry.u16Target, u32Int);
        } else {
            fValue = static_cast<float>(u32Raw) / 1024.0f;
            u32Int = static_cast<u32>(fValue);
            (void)EquipSetFloat(this, stEntry.u16Target, fValue);
        }
    }
    LOG_CP(IVRA_LOG_WRN, "Set %#x %#x %#x %f", u16CanId, stEntry.u16Target, u32Int, static_cast<double>(fValue));
}

// Decodes the replies whose meaning depends on the group's AC type, the unit's phase or single
// bits.
u16 CEquipCanPsu::ApplySpecial(const CanRecvFrame &stFrame, u16 u16CanId, const PsuCanReplyEntry &stEntry)
{
    // The mask gives 0 or 4, so the four bytes logged always lie within the frame.
    const u8 *pu8At = stFrame.au8Data + (stEntry.u8Offset & 4u);
    LOG_CP(IVRA_LOG_WRN, "Proc %d %#x %#x %02x%02x%02x%02x", m_iAddr, u16CanId, stEntry.u16Target, pu8At[0], pu8At[1],
           pu8At[2], pu8At[3]);
    // Read from byte 4 whatever the entry's offset is; cases that need the upper half-word read it
    // themselves at byte 2.
    const u32 u32V = EquipTool_CanGetU32(&stFrame, 4);
    // The remainder keeps the phase within 0 to 2, so it always matches one of the three per-phase
    // signals.
    const u32 u32Phase = EquipGetU32(this, PSU_SIG_PHASE) % 3u;
    const u32 u32AcType = EquipGetU32(m_pGroup, PSG_SIG_AC_TYPE, IVRA_INVALID_U32);
    switch (u16CanId) {
        case 0x172: {
            const float fCurr = static_cast<float>(u32V) / 1024.0f;
            // AC type 0 has one input current and types 1 and 2 have one per phase; for another
            // type the value is dropped.
            if (u32AcType == 0) {
                (void)EquipSetFloat(this, PSU_SIG_IN_CURR, fCurr);
            } else if (u32AcType == 1 || u32AcType == 2) {
                for (u32 i = 0; i < 3; ++i) {
                    const u16 u16Sig = static_cast<u16>(PSU_SIG_IN_CURR_A + i);
                    // Input kind 1 puts the same current on all three phases. Otherwise only the
                    // unit's own phase gets it: with phase 1, signal A + 1 is set and the other
                    // two are marked invalid, so that no old reading remains there.
                    if (m_uiInputKind == 1 || i == u32Phase) {
                        (void)EquipSetFloat(this, u16Sig, fCurr);
                    } else {
                        (void)SetSigInvalid(u16Sig);
                    }
                }
            }
            return 0;
        }
        // The efficiency arrives as a fraction and is stored in percent: 960 gives 93.75.
        case 0x174: return EquipSetFloat(this, 0x1015, static_cast<float>(u32V) * 100.0f / 1024.0f);
        case 0x178: {
            float fAc = static_cast<float>(u32V) / 1024.0f;
            // Readings below 50 are taken as no voltage: 49.9 becomes 0, while 50 is kept.
            if (fAc < 50.0f) {
                fAc = 0.0f;
            }
            (void)EquipSetFloat(this, PSU_SIG_AC_VOLT, fAc);
            if (u32AcType == 1 || u32AcType == 2) {
                for (u32 i = 0; i < 3; ++i) {
                    const u16 u16Sig = static_cast<u16>(PSU_SIG_PHASE_VOLT_A + i);
                    if (i == u32Phase) {
                        (void)EquipSetFloat(this, u16Sig, fAc);
                    } else {
                        (void)SetSigInvalid(u16Sig);
                    }
                }
            }
            return 0;
        }
        case 0x179:
        case 0x17A:
        case 0x17B: {
            const u32 u32Line = static_cast<u32>(u16CanId - 0x179u);
            const u16 u16Flag = EquipTool_CanGetU16(&stFrame, 2);
            if (u16Flag >= 2) {
                LOG_CP(IVRA_LOG_ERR, "%d %d", m_iAddr, u16Flag);
                return 0;
            }
            u32 u32Mask = EquipGetU32(this, PSU_SIG_LOST_LINES);
            // An unset signal reads as the invalid value, whose bits would otherwise count as lost
            // lines.
            if (u32Mask == IVRA_INVALID_U32) {
                u32Mask = 0;
            }
            u32Mask = (u32Mask & ~(1u << u32Line)) | (static_cast<u32>(u16Flag) << u32Line);
            return EquipSetU32(this, PSU_SIG_LOST_LINES, u32Mask);
        }
        // The cast to signed is needed for temperatures below zero: 0xFFFFFC00 is -1024 and gives
        // -1.0.
        case 0x180: return EquipSetFloat(this, PSU_SIG_TEMP, static_cast<float>(static_cast<s32>(u32V)) / 1024.0f);
        case 0x183: {
            (void)EquipSetU32(this, PSU_SIG_ADDR_ABNORMAL, EquipTool_CanGetU16(&stFrame, 2) & 1u);
            // Read before the new word is stored, so that a change is logged once with both
            // values.
            const u32 u32Old = EquipGetU32(this, PSU_SIG_STATUS);
            if (u32Old != u32V) {
                LOG_CP(IVRA_LOG_ERR, "Alm %d:%#x>%#x", m_iAddr, u32Old, u32V);
            }
            (void)EquipSetU32(this, PSU_SIG_STATUS, u32V);
            (void)EquipSetU32(this, PSU_SIG_FAULT, (u32V & 0x14u) != 0 ? 1u : 0u);
            (void)EquipSetU32(this, PSU_SIG_PROTECT, (u32V & 0x08u) != 0 ? 1u : 0u);
            (void)EquipSetU32(this, PSU_SIG_OFF, (u32V & 0x200u) != 0 ? 1u : 0u);
            (void)EquipSetU32(this, PSU_SIG_CUR_LIMITING, (u32V & 0x10000000u) != 0 ? 1u : 0u);
            // Each flag is rewritten on every reply, so it clears as soon as its bit does. A word
            // of 0x20000010 sets fault and AC failure and clears the other three. Only the result
            // of this last write is returned.
            return EquipSetU32(this, PSU_SIG_AC_FAIL, (u32V & 0x20000000u) != 0 ? 1u : 0u);
        }
        // A new table row of kind 10 needs a case above, since the caller ignores this result.
        default: return 1;
    }
}

// Returns 1 for a message that is not a readable frame from this unit's port, and leaves all state
// untouched then.
u16 CEquipCanPsu::ProcEquipMsg(const MsgHead *pstMsg)
{
    if (pstMsg == nullptr || pstMsg->u16MsgType != IVRA_MSG_PORT_CAN_SEND || pstMsg->u16SrcModule != m_usPortModule) {
        return 1;
    }
    CanRecvFrame stFrame;
    if (!EquipTool_CanParseFrame(&stFrame, IVRA_MsgPayload(pstMsg), pstMsg->u16PayloadLen)) {
        return 1;
    }
    const u8 u8Code = EquipTool_CanGetErrCode(&stFrame);
    const u16 u16CanId = EquipTool_CanGetSigId(&stFrame);
    // Any frame that parses proves the unit is alive, so this comes before the error code and the
    // CAN id are looked at.
    m_usFailCnt = 0;
    m_uiCommState = PSU_COMM_OK;
    (void)EquipSetU32(this, PSU_SIG_COMM, PSU_COMM_OK);
    // Error code 3 counts as an answer, but no value is taken from the frame.
    if (u8Code == 3) {
        return 0;
    }
    for (const PsuCanReplyRow &stRow : g_astPsuCanReplies) {
        if (stRow.u16CanId != u16CanId) {
            continue;
        }
        // The limit of 6 bounds the entries read even if a row's count were larger.
        for (u16 i = 0; i < stRow.u16Count && i < 6; ++i) {
            const PsuCanReplyEntry &stEntry = stRow.astEntries[i];
            if (stEntry.u8Kind == 1 || stEntry.u8Kind == 5 || stEntry.u8Kind == 9) {
                ApplyPlain(u16CanId, stFrame, stEntry);
            } else if (stEntry.u8Kind == 10) {
                (void)ApplySpecial(stFrame, u16CanId, stEntry);
            }
        }
    }
    return 0;
}

// Takes over the identity found for a unit and moves the object to its address. The record is read
// without a null check, so the caller must pass one.
u16 CEquipCanPsu::SyncInfo(const PsuCanAddrInfo *pstInfo)
{
    (void)EquipSetU32(this, PSU_SIG_COMM, PSU_COMM_OK);
    LOG_CP(IVRA_LOG_ERR, "sync %d", pstInfo->u16SoftAddr);
    m_uiRatedInfo = pstInfo->u32RatedInfo;
    /* the serial is taken by its 20 bytes, never as a terminated text */
    u8 au8Old[PSU_SERIAL_LEN + 1] = {};
    u8 au8New[PSU_SERIAL_LEN + 1] = {};
    (void)GetSigValue(PSU_SIG_BARCODE, au8Old);
    memcpy(au8New, pstInfo->acSerial, PSU_SERIAL_LEN);
    (void)SetSigValue(PSU_SIG_BARCODE, au8New);
    // A different serial means another unit, so the label has to be read again.
    if (memcmp(au8Old, au8New, PSU_SERIAL_LEN) != 0) {
        m_ElabelSample.Restart();
    }
    const u32 u32Major = pstInfo->u16SwVer >> 8;
    const u32 u32Minor = pstInfo->u16SwVer & 0xFFu;
    char acSw[5] = {};
    // Version 0x0105 becomes V105.
    snprintf(acSw, sizeof(acSw), "V%d%02d", static_cast<int>(u32Major), static_cast<int>(u32Minor));
    (void)SetSigValue(PSU_SIG_SW_VER, acSw);
    (void)EquipSetU32(this, PSU_SIG_SW_MAJOR, u32Major);
    (void)EquipSetU32(this, PSU_SIG_SW_MINOR, u32Minor);
    u8 au8Hw[4] = {};
    // Revision 1 gives A and 2 gives B; anything outside 1 to 26 is shown as A.
    const u32 u32Letter = (pstInfo->u16HwVer >> 8) + 64u;
    au8Hw[0] = (u32Letter >= 'A' && u32Letter <= 'Z') ? static_cast<u8>(u32Letter) : static_cast<u8>('A');
    (void)SetSigValue(PSU_SIG_HW_VER, au8Hw);
    EquipInfo stInfo = {};
    (void)GetEquipInfo(&stInfo);
    (void)EquipSetU32(this, PSU_SIG_SLOT, stInfo.u16Ordinal);
    (void)EquipSetU32(this, PSU_SET_INFO_SLOT, stInfo.u16Ordinal);
    (void)EquipSetU32(this, PSU_SIG_OFF, 0);
    // One word packs several ratings. 0x10640000 has 100 in bits 16 to 25, a rated current of 50,
    // and 1 in bits 28 and 29, the input kind that Run() and reply 0x172 depend on.
    const u32 u32Rated = pstInfo->u32RatedInfo;
    (void)EquipSetFloat(this, PSU_SIG_RATED_CURR, static_cast<float>((u32Rated >> 16) & 0x3FFu) / 2.0f);
    m_uiInputKind = (u32Rated >> 28) & 0x3u;
    (void)EquipSetU32(this, PSU_SIG_INPUT_KIND, m_uiInputKind);
    (void)EquipSetU32(this, PSU_SIG_SUPPLY_MODE, u32Rated >> 30);
    (void)EquipSetU32(this, PSU_SIG_RATED_EFF, Psu_GetRatedEfficiency((u32Rated >> 9) & 0xFu));
    (void)EquipSetU32(this, PSU_SIG_PHASE, pstInfo->u16Phase);
    (void)EquipSetU32(this, PSU_SIG_MS_AC_IN, 0);
    // The word holds a six-bit year counted from 2000 and a four-bit month, so the day is set to
    // 1.
    SysTime stDate = {};
    stDate.u16Year = static_cast<u16>(((pstInfo->u32SerialWord >> 22) & 0x3Fu) + 2000u);
    stDate.u8Month = static_cast<u8>((pstInfo->u32SerialWord >> 18) & 0xFu);
    stDate.u8Day = 1;
    u32 u32High = 0, u32Seconds = 0;
    // A date that cannot be converted is stored as 0.
    if (QTA_SystimeSecSince1970(&stDate, &u32High, &u32Seconds) != 0) {
        u32Seconds = 0;
    }
    (void)EquipSetU32(this, PSU_SIG_DATE2, u32Seconds);
    (void)EquipSetU32(this, PSU_SIG_DATE, u32Seconds);
    // An address of -1 means nothing is registered yet. The old ids must go while m_iAddr still
    // holds the old address.
    if (m_iAddr != -1) {
        (void)RegCanIds(IVRA_MSG_PORT_UNREG);
    }
    m_iAddr = pstInfo->u16SoftAddr;
    (void)EquipSetU32(this, PSU_SIG_ADDR, static_cast<u32>(m_iAddr));
    (void)RegCanIds(IVRA_MSG_PORT_REG);
    m_usFailCnt = 0;
    u16 u16Out = 0;
    (void)Psu_OnNewAddress(m_pGroup, this, (m_iAddr == static_cast<int>(PSU_LOAD_FAULT_ADDR)) ? 1u : 0u, &m_uiCommState,
                           &u16Out);
    return 0;
}

// A request the on/off check refuses returns 1 before anything is sent. A null value counts as 0;
// otherwise four bytes are read from it, of which the control frames carry the lowest.
u16 CEquipCanPsu::SetSig(u16 u16EquipId, u16 u16SigId, const void *pValue)
{
    (void)u16EquipId;
    if (Psu_CheckOnOffRequest(u16SigId, this, m_pGroup) != 0) {
        return 1;
    }
    u32 u32Value = 0;
    if (pValue != nullptr) {
        memcpy(&u32Value, pValue, 4);
    }
    const u8 u8Addr = static_cast<u8>(m_iAddr);
    switch (u16SigId) {
        case PSU_SET_ONOFF: return SendControl(u8Addr, 0x132, static_cast<u8>(u32Value));
        case PSU_SET_OV_RESET: return SendControl(u8Addr, 0x133, static_cast<u8>(u32Value));
        case PSU_SET_INDICATOR:
            /* steady again is told to every rectifier at once */
            return SendControl((u32Value != 0) ? u8Addr : 0, 0x135, static_cast<u8>(u32Value));
        case PSU_SET_UPDATE_FAULT: return Psu_ReportUpdateFault(m_pGroup, this);
        default: return 1;
    }
}

// A result of 2 asks for the label to be read again: the readout restarts, later polls in Run()
// carry it on, and the caller sees 0.
u16 CEquipCanPsu::ProcQuerySigMsg(const MsgHead *pstMsg)
{
    const u16 u16Ret = Psu_ProcQuerySigMsg(this, pstMsg);
    if (u16Ret == 2) {
        m_ElabelSample.Restart();
        return 0;
    }
    return u16Ret;
}

u16 CEquipCanPsu::GetUpdateProtocol(u16 *pu16Priority)
{
    // Units at the load fault address report 0, all others 1.
    const u16 u16Prio = (m_iAddr == static_cast<int>(PSU_LOAD_FAULT_ADDR)) ? 0 : 1;
    if (pu16Priority != nullptr) {
        *pu16Priority = u16Prio;
    }
    IVRA_LogPrint(IVRA_MODULE_SYS_MAINTAIN, IVRA_LOG_ERR, "psu_equip_can", __LINE__, "UpPr %d %d", m_iAddr, u16Prio);
    return 0;
}

u16 CEquipCanPsu::GetAlarmReportValue(u16 u16AlarmId, void *pValueRecord)
{
    // The null check is made here, before the record is handed on.
    return (pValueRecord == nullptr) ? 1 : Psu_GetAlarmInfo(this, u16AlarmId, pValueRecord);
}

// There is a single item, so the two functions below ignore the item id.
u16 CEquipCanPsu::GetInfoItemNum(u16 *pu16Count)
{
    if (pu16Count != nullptr) {
        *pu16Count = 1;
    }
    return 0;
}

u16 CEquipCanPsu::GetInfoItemLen(u16 u16ItemId, u16 *pu16Length)
{
    (void)u16ItemId;
    if (pu16Length != nullptr) {
        *pu16Length = PSU_CAN_INFO_LEN;
    }
    return 0;
}

u16 CEquipCanPsu::GetInfoItem(u16 u16ItemId, void *pItemArg)
{
    (void)u16ItemId;
    if (pItemArg == nullptr) {
        return 1;
    }
    // Filled by the call below, so it can only be logged afterwards.
    char acVer[32];
    Psu_FillInfoItem(this, {m_usPortModule, 10, static_cast<u8>(m_iAddr), true, PSU_CAN_PROTOCOL, m_uiRatedInfo}, pItemArg,
                     acVer);
    LOG_CP(IVRA_LOG_ERR, "cInf %#x %#x %#x %#x %s", GetEquipId(), m_usPortModule, m_uiRatedInfo, m_iAddr, acVer);
    return 0;
}
