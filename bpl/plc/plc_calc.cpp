/* Relays, registers and custom alarms of the logic. */
#include "plc_calc.h"

#include <string.h>

#include <new>

#include "ivra_cfg.h"
#include "ivra_msg_types.h"
#include "ivra_public.h"
#include "msg_manager.h"
#include "plc_log.h"

namespace {

// Turns the results of logic commands into relay levels, register values and alarm bits, and tells
// the equipment manager about them. A relay goes through stages: OutputCheck claims it for a
// command and asks for it, SetIoState records the grant, and DriveRelays writes the state that
// Apply left in the row. Alarm bits last one cycle: AdvanceAlarms moves the current word to the
// previous one, Apply sets new bits and ReportAlarms sends them. The owner field holds the id of
// the claiming command, with 0 for unowned. The state has no lock, so the calls must come from one
// task.
constexpr u16 kRelayTableRows = 13;     /* rows of the relay signal table */
constexpr u16 kCustomAlarmLevel = 1;    /* major */
constexpr u16 kKeep = 0xFFFF;           /* an alarm parameter that keeps its value */
constexpr u16 kRelayKind = 1;           /* IO resources of kind 1 are the relays */

u16 BoardWrite(u16 u16DevId, u8 u8Level)
{
    return IVRA_DoWrite(u16DevId, u8Level, 0);
}

/* The relay device id of relation item k of a custom alarm. */
u16 RelationRelay(u16 u16Item)
{
    // Items 0 to 7 give 0xBF00 to 0xBF07, then the ids jump: item 8 gives 0xBF11 + 8 = 0xBF19.
    return static_cast<u16>((u16Item <= 7) ? 0xBF00u + u16Item : 0xBF11u + u16Item);
}

}  // namespace

u16 PlcPost(u16 u16Dst, u16 u16Type, u16 u16Seq, const u8 *pu8Payload, u16 u16Len)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_PLC, u16Type, u16Seq, u16Len);
    if (pstMsg == nullptr) {
        return 1;
    }
    // With length 0 the payload pointer is not touched, so it may be null.
    if (u16Len != 0) {
        memcpy(IVRA_MsgPayload(pstMsg), pu8Payload, u16Len);
    }
    // A posted message passes to the receiver, which frees it after handling. A refused one is
    // still owned here and would leak without the free below.
    const u16 u16Ret = IVRA_MsgPost(u16Dst, pstMsg, 1);
    if (u16Ret != 0) {
        IVRA_MsgFree(pstMsg);
    }
    return u16Ret;
}

CPlcCalc::~CPlcCalc()
{
    delete[] m_pstRelays;
    delete[] m_pstRegisters;
}

u16 CPlcCalc::Init(CIvraCfg *pCfg, const PlcRelayRecord *pstParams)
{
    if (pCfg == nullptr || pstParams == nullptr) {
        return 1;
    }
    m_pCfg = pCfg;
    m_u16SysTypeId = pstParams->u16EquipTypeId;
    m_u16SysEquipId = pstParams->u16EquipId;
    m_u16AlarmStateSig = pstParams->u16SigA;
    m_u16AlarmCfgSig = pstParams->u16SigB;
    m_pau16Pairs = pstParams->pau16Pairs;
    // A null pair table counts as 0 rows, so the loops here and in SetActiveLevel need no null
    // test of their own.
    m_u16PairRows = (m_pau16Pairs != nullptr) ? pstParams->u16RelayCount : 0;
    // The old table is dropped before a new one is built, which lets Init run again without a
    // leak.
    delete[] m_pstRelays;
    m_pstRelays = nullptr;
    m_u16Relays = pCfg->GetDoCount();
    if (m_u16Relays != 0) {
        m_pstRelays = new (std::nothrow) PlcRelay[m_u16Relays];
        if (m_pstRelays == nullptr) {
            PLC_ERR("memerr");
            m_u16Relays = 0;
            return 1;
        }
    }
    // Three limits apply: the relays that exist, the rows the caller passed and the 13 rows of the
    // table. A relay beyond them keeps state signal 0 and is left out of ReportRelays.
    for (u16 i = 0; i < m_u16Relays && i < m_u16PairRows && i < kRelayTableRows; ++i) {
        m_pstRelays[i].u16StateSig = m_pau16Pairs[i][1];
    }
    delete[] m_pstRegisters;
    m_pstRegisters = nullptr;
    m_u16Registers = 0;
    m_u32Configured = m_u32Current = m_u32Previous = 0;
    m_u32LastConfigured = m_u32LastCurrent = 0;
    m_u16Reports = 0;
    // A writer set before Init is kept; the board is only the fallback.
    if (m_pfnWriter == nullptr) {
        m_pfnWriter = BoardWrite;
    }
    return 0;
}

s32 CPlcCalc::RowOf(u32 u32DevId) const
{
    // The range test comes before the narrowing cast: 0x1BF00 would otherwise become 0xBF00 and
    // hit a different relay.
    const s32 s32Row = (m_pCfg != nullptr && u32DevId <= 0xFFFFu) ? m_pCfg->FindDoIndex(static_cast<u16>(u32DevId)) : -1;
    // Callers index m_pstRelays with the result directly, so a registry row outside the table must
    // come back as -1.
    if (s32Row < 0 || s32Row >= m_u16Relays) {
        PLC_DBG("Invalid Res Id %d!", static_cast<int>(u32DevId));
        return -1;
    }
    return s32Row;
}

u16 CPlcCalc::RelayId(u16 u16Row) const
{
    return (m_pCfg != nullptr) ? m_pCfg->GetDoDevId(u16Row) : 0;
}

// Maps a logical state to an output level. With active level 0, state 1 gives 0 and state 0 gives
// 1; with active level 1, state 1 gives 1 and state 0 gives 0.
u8 CPlcCalc::LevelOf(const PlcRelay &stRelay, u8 u8State) const
{
    if (u8State != 0) {
        return stRelay.u8ActiveLevel;
    }
    return (stRelay.u8ActiveLevel == 0) ? 1 : 0;
}

// The row must be below m_u16Relays, as it is not checked here. A row without a device id is
// skipped.
void CPlcCalc::Write(u16 u16Row, u8 u8State)
{
    const u16 u16DevId = RelayId(u16Row);
    if (u16DevId != 0 && m_pfnWriter != nullptr) {
        (void)m_pfnWriter(u16DevId, LevelOf(m_pstRelays[u16Row], u8State));
    }
}

// Only asks for the relay: the answer is not known on return and shows up later through
// SetIoState. The payload fills 6 of its 12 bytes and leaves the rest 0.
void CPlcCalc::SendApply(u16 u16DevId) const
{
    if (!m_bSystemPresent) {
        return;
    }
    u8 au8[12] = {0};
    u8 *pu8 = au8;
    IVRA_PutU16LE(kRelayKind, &pu8);
    IVRA_PutU16LE(PLC_IO_STATE_HELD, &pu8);
    IVRA_PutU16LE(u16DevId, &pu8);
    (void)PlcPost(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_IO_APPLY, 0, au8, sizeof(au8));
}

void CPlcCalc::SendRelease(u16 u16DevId) const
{
    u8 au8[4] = {0};
    u8 *pu8 = au8;
    IVRA_PutU16LE(kRelayKind, &pu8);
    IVRA_PutU16LE(u16DevId, &pu8);
    (void)PlcPost(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_IO_SET_STATE, 0, au8, sizeof(au8));
}

// Decides anew on each call whether the command may drive its output. The flag is cleared first,
// so a return that does not set it again means the output is not available yet.
void CPlcCalc::OutputCheck(PlcCmd *pCmd, u16 u16FuncEnable)
{
    pCmd->u16Flags = static_cast<u16>(pCmd->u16Flags & ~PLC_FLAG_OUTPUT_OK);
    if (pCmd->u16OutType != PLC_OUTPUT_TYPE_DO) {
        pCmd->u16Flags |= PLC_FLAG_OUTPUT_OK;
        return;
    }
    const s32 s32Row = RowOf(pCmd->u32OutIndex);
    if (s32Row < 0) {
        return;
    }
    PlcRelay &stRelay = m_pstRelays[s32Row];
    if (stRelay.u16Owner != 0 && stRelay.u16Owner != pCmd->u16Id) {
        return;
    }
    // An enabled command claims the relay before it is granted, so a second command is already
    // turned away by the owner test above. With IO state 0 it sends the request and leaves without
    // the flag; a later check passes once the state is 4.
    if ((pCmd->u16Flags & PLC_FLAG_ENABLED) != 0 && u16FuncEnable != 0) {
        stRelay.u16Owner = pCmd->u16Id;
        if (stRelay.s16IoState == 0) {
            SendApply(static_cast<u16>(pCmd->u32OutIndex));
            return;
        }
    }
    // Any state other than free (0) or held by the logic (4) blocks the output, even for the
    // owner.
    if (stRelay.s16IoState != 0 && stRelay.s16IoState != PLC_IO_STATE_HELD) {
        return;
    }
    pCmd->u16Flags |= PLC_FLAG_OUTPUT_OK;
}

// Only stores the result. The relay output is written later by DriveRelays, and the alarm word
// goes out with ReportAlarms.
void CPlcCalc::Apply(const PlcCmd *pCmd, const PlcValue &stR)
{
    switch (pCmd->u16OutType) {
    case PLC_OUTPUT_TYPE_DO: {
        const s32 s32Row = RowOf(pCmd->u32OutIndex);
        if (s32Row >= 0) {
            // An invalid result switches the relay off instead of leaving it in its last state.
            m_pstRelays[s32Row].u8Commanded = PlcValueValid(stR) ? static_cast<u8>(stR.u32Value & 0xFFu) : 0;
        }
        break;
    }
    case PLC_OUTPUT_TYPE_REGISTER: {
        u16 u16Decimals = 0;
        // A delay takes the decimals of its first input along; for the other logic types the
        // register is stored with 0 decimals.
        if (pCmd->u16LogicType == PLC_LOGIC_TYPE_DELAY) {
            const PlcInput &stIn = pCmd->stIn1;
            if (stIn.u16Type < PLC_INPUT_TYPE_ALARM) {
                u16Decimals = (m_pCfg != nullptr) ? m_pCfg->GetDecimals(static_cast<u16>(stIn.u32Param), stIn.u16SigId) : 0;
            } else if (stIn.u16Type == PLC_INPUT_TYPE_FLOAT) {
                u16Decimals = 1;
            } else if (stIn.u16Type == PLC_INPUT_TYPE_REGISTER) {
                PlcRegister stReg;
                (void)RegRead(stIn.u32Param, &stReg);
                u16Decimals = stReg.u16Decimals;
            } else if (stIn.u16Type > PLC_INPUT_TYPE_REGISTER && stIn.u16Type != PLC_INPUT_TYPE_NONE) {
                PLC_DBG("Invalid Type %d!", static_cast<int>(stIn.u16Type));
            }
        }
        (void)RegStore(pCmd->u32OutIndex, stR, u16Decimals);
        break;
    }
    case PLC_OUTPUT_TYPE_CUSTOM_ALARM:
        // Bits are only ever set here, so several commands can raise the same alarm and one with
        // result 0 does not cancel another's. Clearing is left to AdvanceAlarms.
        if (stR.u32Value == 1 && pCmd->u32OutIndex < 32) {
            m_u32Current |= 1u << pCmd->u32OutIndex;
        }
        break;
    default:
        break;
    }
}

// Relays and registers keep their value between cycles, so the stored value is the previous one as
// long as this is called before Apply. The current alarm word starts each cycle at 0, which is why
// alarms are read from the saved word.
PlcValue CPlcCalc::Previous(const PlcCmd *pCmd) const
{
    switch (pCmd->u16OutType) {
    case PLC_OUTPUT_TYPE_DO: {
        const s32 s32Row = RowOf(pCmd->u32OutIndex);
        return {IVRA_TYPE_U32, (s32Row >= 0) ? m_pstRelays[s32Row].u8Commanded : 0u};
    }
    case PLC_OUTPUT_TYPE_REGISTER: {
        PlcRegister stReg;
        (void)RegRead(pCmd->u32OutIndex, &stReg);
        return {stReg.u32Type, stReg.u32Value};
    }
    case PLC_OUTPUT_TYPE_CUSTOM_ALARM:
        return {IVRA_TYPE_U32, (pCmd->u32OutIndex < PLC_ALARM_COUNT) ? (m_u32Previous >> pCmd->u32OutIndex) & 1u : 0u};
    default:
        return {IVRA_TYPE_U32, 0};
    }
}

// A register outside the allocated table is left alone, since RegRead already yields 0 for it.
// Alarm outputs need no reset because their word is built anew each cycle.
void CPlcCalc::ResetOutput(const PlcCmd *pCmd)
{
    if (pCmd->u16OutType == PLC_OUTPUT_TYPE_DO) {
        const s32 s32Row = RowOf(pCmd->u32OutIndex);
        if (s32Row >= 0) {
            m_pstRelays[s32Row].u8Commanded = 0;
        }
    } else if (pCmd->u16OutType == PLC_OUTPUT_TYPE_REGISTER && pCmd->u32OutIndex < m_u16Registers) {
        m_pstRegisters[pCmd->u32OutIndex] = PlcRegister{0, IVRA_TYPE_U32, 0};
    }
}

void CPlcCalc::SetInactive(const PlcCmd *pCmd)
{
    if (pCmd->u16OutType != PLC_OUTPUT_TYPE_DO) {
        return;
    }
    /* only the relay's owner: a second command that waits for the relay
     * must not switch off what the owner drives */
    const s32 s32Row = RowOf(pCmd->u32OutIndex);
    if (s32Row >= 0 && m_pstRelays[s32Row].u16Owner == pCmd->u16Id) {
        m_pstRelays[s32Row].u8Commanded = 0;
    }
}

u16 CPlcCalc::RegStore(u32 u32Reg, const PlcValue &stValue, u16 u16Decimals)
{
    if (u32Reg >= PLC_REGISTER_COUNT) {
        return 1;
    }
    if (u32Reg >= m_u16Registers) {
        // The table grows to the end of the block of 8 that holds the register: register 10 gives
        // 10 / 8 * 8 + 8 = 16 entries, and register 59, the highest, gives 64.
        const u16 u16New = static_cast<u16>((u32Reg / 8u) * 8u + 8u);
        PlcRegister *pstNew = new (std::nothrow) PlcRegister[u16New];
        if (pstNew == nullptr) {
            PLC_ERR("memerr");
            return 1;
        }
        for (u16 i = 0; i < m_u16Registers; ++i) {
            pstNew[i] = m_pstRegisters[i];
        }
        // The old table goes only after its values are copied; a failed allocation above leaves it
        // in use unchanged.
        delete[] m_pstRegisters;
        m_pstRegisters = pstNew;
        m_u16Registers = u16New;
    }
    m_pstRegisters[u32Reg] = PlcRegister{u16Decimals, stValue.u32Type, stValue.u32Value};
    return 0;
}

// The output is filled in both cases, so callers that are content with 0 for an unset register may
// ignore the code.
u16 CPlcCalc::RegRead(u32 u32Reg, PlcRegister *pstOut) const
{
    if (u32Reg < m_u16Registers) {
        *pstOut = m_pstRegisters[u32Reg];
        return 0;
    }
    *pstOut = PlcRegister{0, IVRA_TYPE_U32, 0};
    return 1;
}

void CPlcCalc::DriveRelays()
{
    for (u16 i = 0; i < m_u16Relays; ++i) {
        const PlcRelay &stRelay = m_pstRelays[i];
        // Both conditions are needed: an owner without the grant is still waiting for the relay,
        // and a held relay without an owner is waiting to be released.
        if (stRelay.u16Owner != 0 && stRelay.s16IoState == PLC_IO_STATE_HELD) {
            Write(i, stRelay.u8Commanded);
        }
    }
    ReportRelays();
}

// The message carries a count followed by one 8-byte entry per relay, so a first pass counts what
// the second one packs. The two filters must stay identical, or count and length no longer match
// the entries.
void CPlcCalc::ReportRelays()
{
    u16 u16N = 0;
    for (u16 i = 0; i < m_u16Relays; ++i) {
        const PlcRelay &stRelay = m_pstRelays[i];
        if (stRelay.u16Owner != 0 && stRelay.s16IoState == PLC_IO_STATE_HELD && stRelay.u16StateSig != 0) {
            ++u16N;
        }
    }
    if (u16N == 0) {
        return;
    }
    const u16 u16Len = static_cast<u16>(4u + 8u * u16N);
    u8 au8[4 + 8 * 64] = {0};
    // The buffer takes 64 entries, 4 + 8 * 64 = 516 bytes; with 65 the whole report is dropped.
    if (u16Len > sizeof(au8)) {
        return;
    }
    u8 *pu8 = au8;
    IVRA_PutU16LE(m_u16SysEquipId, &pu8);
    IVRA_PutU16LE(u16N, &pu8);
    for (u16 i = 0; i < m_u16Relays; ++i) {
        const PlcRelay &stRelay = m_pstRelays[i];
        if (stRelay.u16Owner != 0 && stRelay.s16IoState == PLC_IO_STATE_HELD && stRelay.u16StateSig != 0) {
            IVRA_PutU16LE(stRelay.u16StateSig, &pu8);
            IVRA_PutU16LE(4, &pu8);
            // The electrical level is reported, not the logical state: an inactive relay with
            // active level 0 reports 1.
            IVRA_PutU32LE(LevelOf(stRelay, stRelay.u8Commanded), &pu8);
        }
    }
    (void)PlcPost(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_SET_SIG, 0, au8, u16Len);
}

void CPlcCalc::ReleaseRelay(u32 u32DevId, u16 u16CmdId)
{
    const s32 s32Row = RowOf(u32DevId);
    if (s32Row < 0) {
        return;
    }
    PlcRelay &stRelay = m_pstRelays[s32Row];
    if (stRelay.u16Owner != 0 && stRelay.u16Owner != u16CmdId) {
        return;   /* a command waiting for the relay has nothing to give back */
    }
    if (stRelay.s16IoState == PLC_IO_STATE_HELD) {
        stRelay.u8Commanded = 0;
        if (u32DevId != 0) {
            Write(static_cast<u16>(s32Row), 0);
        }
        // The report must go out before the owner is cleared, because ReportRelays skips unowned
        // rows and the inactive level would be missing from it.
        ReportRelays();
        stRelay.u16Owner = 0;
        SendRelease(static_cast<u16>(u32DevId));
        return;
    }
    // A relay that is not held has nothing to switch off or give back, so only the claim is
    // dropped.
    stRelay.u16Owner = 0;
}

// Works in passes: switch every held relay off, send one report, then clear the owners the report
// depends on. No release request is sent here, that is left to ReleaseHeld, and a claim on a relay
// not yet held stays.
void CPlcCalc::ReleaseAll()
{
    bool bAny = false;
    for (u16 i = 0; i < m_u16Relays; ++i) {
        PlcRelay &stRelay = m_pstRelays[i];
        if (stRelay.u16Owner != 0 && stRelay.s16IoState == PLC_IO_STATE_HELD) {
            stRelay.u8Commanded = 0;
            Write(i, 0);
            bAny = true;
        }
    }
    ReportRelays();
    for (u16 i = 0; bAny && i < m_u16Relays; ++i) {
        PlcRelay &stRelay = m_pstRelays[i];
        if (stRelay.u16Owner != 0 && stRelay.s16IoState == PLC_IO_STATE_HELD) {
            stRelay.u16Owner = 0;
        }
    }
}

// Repeats the request on each call until the IO state leaves 0, so a request that SendApply held
// back is made up for later.
void CPlcCalc::ApplyOwnedFree()
{
    for (u16 i = 0; i < m_u16Relays; ++i) {
        if (m_pstRelays[i].s16IoState == 0 && m_pstRelays[i].u16Owner != 0) {
            SendApply(RelayId(i));
        }
    }
}

// Looks at the IO state alone, since ReleaseAll may have cleared the owner already. The state
// changes only through SetIoState, so the request repeats until a new state is recorded.
void CPlcCalc::ReleaseHeld()
{
    for (u16 i = 0; i < m_u16Relays; ++i) {
        if (m_pstRelays[i].s16IoState == PLC_IO_STATE_HELD) {
            SendRelease(RelayId(i));
        }
    }
}

s32 CPlcCalc::SetIoState(u16 u16DevId, u16 u16State)
{
    const s32 s32Row = RowOf(u16DevId);
    if (s32Row >= 0) {
        m_pstRelays[s32Row].s16IoState = static_cast<s16>(u16State);
    }
    return s32Row;
}

// True says that the signal is a known level setting, even when its row has no relay to store the
// level in.
bool CPlcCalc::SetActiveLevel(u16 u16SigId, u32 u32Level)
{
    for (u16 i = 0; i < m_u16PairRows && i < kRelayTableRows; ++i) {
        // Id 0 marks an empty row and must not match.
        if (m_pau16Pairs[i][0] == u16SigId && u16SigId != 0) {
            if (i < m_u16Relays) {
                m_pstRelays[i].u8ActiveLevel = static_cast<u8>(u32Level);
            }
            return true;
        }
    }
    return false;
}

// Built from the whole list instead of bit by bit: when one of two commands on alarm 3 is removed,
// bit 3 stays set. Disabled commands count as well, as the enabled flag is not looked at.
void CPlcCalc::RebuildConfigured(const CPlcCmdList &list)
{
    u32 u32Word = 0;
    for (const PlcCmd *p = list.Head(); p != nullptr; p = p->pNext) {
        if (p->u16OutType == PLC_OUTPUT_TYPE_CUSTOM_ALARM && p->u32OutIndex < 32) {
            u32Word |= 1u << p->u32OutIndex;
        }
    }
    m_u32Configured = u32Word;
}

// Must run before the cycle's Apply calls; after them it would wipe the bits just set.
void CPlcCalc::AdvanceAlarms()
{
    m_u32Previous = m_u32Current;
    m_u32Current = 0;
}

void CPlcCalc::ReportAlarms()
{
    // Returning before the counter steps keeps the unconditional reports for the time when the
    // equipment can take them.
    if (!m_bSystemPresent) {
        return;
    }
    /* the first 19 reports go out whatever they hold, later ones on a change */
    if (m_u16Reports < 20) {
        ++m_u16Reports;
    }
    // The counter steps before this test: the 19th call sees 19 and sends, the 20th sees 20 and
    // compares. It stops at 20, so it cannot wrap around to unconditional reports.
    if (m_u16Reports >= 20 && m_u32Configured == m_u32LastConfigured && m_u32Current == m_u32LastCurrent) {
        return;
    }
    m_u32LastConfigured = m_u32Configured;
    m_u32LastCurrent = m_u32Current;
    u8 au8[20] = {0};
    u8 *pu8 = au8;
    IVRA_PutU16LE(m_u16SysEquipId, &pu8);
    IVRA_PutU16LE(2, &pu8);
    IVRA_PutU16LE(m_u16AlarmCfgSig, &pu8);
    IVRA_PutU16LE(4, &pu8);
    IVRA_PutU32LE(m_u32Configured, &pu8);
    IVRA_PutU16LE(m_u16AlarmStateSig, &pu8);
    IVRA_PutU16LE(4, &pu8);
    IVRA_PutU32LE(m_u32Current, &pu8);
    (void)PlcPost(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_SET_SIG, 0, au8, sizeof(au8));
}

// Sends level, relations and enable as separate messages. Alarm 0 has id 10231 and alarm 19 has
// 10231 + 19 = 10250.
void CPlcCalc::SendAlarmSettings(u32 u32Alarm)
{
    const u16 u16AlarmId = static_cast<u16>(PLC_ALARM_FIRST_ID + u32Alarm);
    {
        u8 au8[14] = {0};
        u8 *pu8 = au8;
        IVRA_PutU16LE(m_u16SysTypeId, &pu8);
        IVRA_PutU16LE(m_u16SysEquipId, &pu8);
        IVRA_PutU16LE(u16AlarmId, &pu8);
        IVRA_PutU16LE(kCustomAlarmLevel, &pu8);
        IVRA_PutU16LE(kKeep, &pu8);
        IVRA_PutU16LE(kKeep, &pu8);
        IVRA_PutU16LE(kKeep, &pu8);
        (void)PlcPost(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_SET_ALARM_PARAM, 0, au8, sizeof(au8));
    }
    {
        // There is one relation fewer than there are relays; with 0 or 1 relay the message goes
        // out with an empty list.
        const u16 u16Items = (m_u16Relays >= 2) ? static_cast<u16>(m_u16Relays - 1) : 0;
        u8 au8[8 + 8 * 64] = {0};
        const u16 u16Len = static_cast<u16>(8u + 8u * u16Items);
        u8 *pu8 = au8;
        IVRA_PutU16LE(1, &pu8);
        IVRA_PutU16LE(m_u16SysEquipId, &pu8);
        IVRA_PutU16LE(u16AlarmId, &pu8);
        IVRA_PutU16LE(u16Items, &pu8);
        // One failed lookup ends the loop and drops the relation message, so no half-filled list
        // is sent. The other two messages do not depend on it.
        bool bOk = u16Len <= sizeof(au8) && m_pCfg != nullptr;
        for (u16 k = 0; bOk && k < u16Items; ++k) {
            CfgSigRef stItem = {0, 0, 0};
            bOk = m_pCfg->GetDoSignal(&stItem, RelationRelay(k)) == 0;
            IVRA_PutU16LE(stItem.u16EquipTypeId, &pu8);
            IVRA_PutU16LE(stItem.u16EquipId, &pu8);
            IVRA_PutU16LE(stItem.u16SigId, &pu8);
            IVRA_PutU16LE(1, &pu8);
        }
        if (bOk) {
            (void)PlcPost(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_SET_ALARM_RELATION, 0, au8, u16Len);
        }
    }
    {
        u8 au8[7] = {0};
        u8 *pu8 = au8;
        IVRA_PutU16LE(1, &pu8);
        IVRA_PutU16LE(m_u16SysEquipId, &pu8);
        IVRA_PutU16LE(u16AlarmId, &pu8);
        *pu8 = 1;
        (void)PlcPost(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_SET_ALARM_ENABLE, 0, au8, sizeof(au8));
    }
}

// The defaults are set first, so an unknown relay or output type reads as {UINT32, 0}. Alarm bits
// come from the current word here, while Previous takes them from the saved one.
void CPlcCalc::OutputValue(const PlcCmd *pCmd, u32 *pu32Type, u16 *pu16Decimals, u32 *pu32Value) const
{
    *pu32Type = IVRA_TYPE_U32;
    *pu16Decimals = 0;
    *pu32Value = 0;
    if (pCmd->u16OutType == PLC_OUTPUT_TYPE_DO) {
        const s32 s32Row = RowOf(pCmd->u32OutIndex);
        *pu32Value = (s32Row >= 0) ? m_pstRelays[s32Row].u8Commanded : 0u;
    } else if (pCmd->u16OutType == PLC_OUTPUT_TYPE_REGISTER) {
        PlcRegister stReg;
        (void)RegRead(pCmd->u32OutIndex, &stReg);
        *pu32Type = stReg.u32Type;
        *pu16Decimals = stReg.u16Decimals;
        *pu32Value = stReg.u32Value;
    } else if (pCmd->u16OutType == PLC_OUTPUT_TYPE_CUSTOM_ALARM && pCmd->u32OutIndex < 32) {
        *pu32Value = (m_u32Current >> pCmd->u32OutIndex) & 1u;
    }
}
