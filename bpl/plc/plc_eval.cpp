/* Checks, equipment list, value refresh and the evaluation cycle of the logic. */
#include "plc_eval.h"

#include "equip_msg_util.h"
#include "ivra_cfg.h"
#include "ivra_msg_types.h"
#include "ivra_public.h"
#include "plc_log.h"

namespace {

// Decides which logic commands may run, and runs them. Equipment reports build a table of
// instances, from which Lookup turns a type and index into an equipment id. Check stores that id
// and the data type in a command's inputs and sums up its flags as PLC_FLAG_VALID.
// RebuildSubscriptions then collects the inputs to ask for, RequestRefresh posts the requests, and
// OnSigValues and OnActiveAlarms write the answers into the inputs. Once both ready marks are set,
// the caller can run EvaluateAll over the list.
constexpr u16 kAlarmRecordLen = 20;
constexpr u16 kEquipInfoLen = 24;

bool IsSignal(u16 u16Type)
{
    return u16Type < PLC_INPUT_TYPE_ALARM;
}

bool IsEquipInput(u16 u16Type)
{
    return u16Type <= PLC_INPUT_TYPE_ALARM;
}

bool IsConstant(u16 u16Type)
{
    return u16Type == PLC_INPUT_TYPE_INT || u16Type == PLC_INPUT_TYPE_FLOAT;
}

/* Bytes of a value of a data type; 0 for a type without a fixed size. */
u16 SizeOf(u16 u16ValueType)
{
    if (u16ValueType == IVRA_TYPE_U8 || u16ValueType == IVRA_TYPE_S8) {
        return 1;
    }
    if (u16ValueType == IVRA_TYPE_U16 || u16ValueType == IVRA_TYPE_S16) {
        return 2;
    }
    // A range test, so it relies on the types numbered from U32 to FLOAT being four bytes wide.
    if (u16ValueType >= IVRA_TYPE_U32 && u16ValueType <= IVRA_TYPE_FLOAT) {
        return 4;
    }
    return 0;
}

// Works byte by byte, so host byte order and alignment don't matter: 0x34 0x12 gives 0x1234.
// Missing high bytes stay 0, so a one-byte 0xFF becomes 255, without sign extension.
u32 LittleEndian(const u8 *pu8, u16 u16Len)
{
    u32 u32Out = 0;
    for (u16 i = 0; i < u16Len && i < 4; ++i) {
        u32Out |= static_cast<u32>(pu8[i]) << (8u * i);
    }
    return u32Out;
}

void SetBit(PlcCmd *pCmd, u16 u16Bit, bool bOn)
{
    pCmd->u16Flags = static_cast<u16>(bOn ? (pCmd->u16Flags | u16Bit) : (pCmd->u16Flags & ~u16Bit));
}

}  // namespace

/* ---- checks ---- */

void CPlcEval::Check(const CPlcCmdList &list, PlcCmd *pCmd, u16 u16Mask, CPlcCalc *pCalc, u16 u16FuncEnable) const
{
    // The type check comes first because it may change an input that the register and signal
    // checks then read. Groups left out of the mask keep their flags from earlier calls, and
    // PLC_FLAG_VALID is worked out from old and new flags together.
    if ((u16Mask & PLC_CHECK_TYPE) != 0) {
        if (pCmd->u16LogicType == PLC_LOGIC_TYPE_NOT) {
            pCmd->stIn1.u16Type = PLC_INPUT_TYPE_NONE;
        }
        pCmd->u16Flags |= PLC_FLAG_TYPE_OK;
    }
    if ((u16Mask & PLC_CHECK_REGISTER) != 0) {
        bool bAll = true;
        PlcInput *apstIn[2] = {&pCmd->stIn1, &pCmd->stIn2};
        const u16 au16Bit[2] = {PLC_FLAG_IN1_OK, PLC_FLAG_IN2_OK};
        for (u16 k = 0; k < 2; ++k) {
            if (apstIn[k]->u16Type != PLC_INPUT_TYPE_REGISTER) {
                continue;
            }
            bool bUsable = false;
            // The search stops at the command itself, because evaluation follows list order and a
            // register must be written before it is read. If the third command reads register 5, a
            // valid, enabled second command writing 5 makes it usable; a fourth one doesn't.
            // CheckAll goes from the head so that the writers' flags are fresh here.
            for (const PlcCmd *p = list.Head(); p != nullptr && p != pCmd; p = p->pNext) {
                if ((p->u16Flags & PLC_FLAG_ENABLED) != 0 && (p->u16Flags & PLC_FLAG_VALID) != 0 &&
                    p->u16OutType == PLC_OUTPUT_TYPE_REGISTER && p->u32OutIndex == apstIn[k]->u32Param) {
                    bUsable = true;
                    break;
                }
            }
            SetBit(pCmd, au16Bit[k], bUsable);
            bAll = bAll && bUsable;
        }
        SetBit(pCmd, PLC_FLAG_REG_OK, bAll);
    }
    if ((u16Mask & PLC_CHECK_OUTPUT) != 0 && pCalc != nullptr) {
        pCalc->OutputCheck(pCmd, u16FuncEnable);
    }
    if ((u16Mask & PLC_CHECK_SIGNALS) != 0) {
        CIvraCfg *pCfg = IvraGetCfgInstance();
        bool bAll = true;
        PlcInput *apstIn[2] = {&pCmd->stIn1, &pCmd->stIn2};
        const u16 au16Bit[2] = {PLC_FLAG_IN1_OK, PLC_FLAG_IN2_OK};
        for (u16 k = 0; k < 2; ++k) {
            PlcInput &stIn = *apstIn[k];
            if (!IsEquipInput(stIn.u16Type)) {
                continue;
            }
            u16 u16EquipId = 0;
            // The low half of u32Param is the type and the high half the index: 0x00020005 looks
            // up type 5, index 2. With pCfg inside bFound, GetDataType below isn't reached on a
            // null pointer.
            const bool bFound = pCfg != nullptr &&
                                Lookup(static_cast<u16>(stIn.u32Param), static_cast<u16>(stIn.u32Param >> 16), &u16EquipId) == 0;
            if (bFound) {
                stIn.u16EquipId = u16EquipId;
                // OnSigValues compares the size of this type with the received length before it
                // takes a value. An alarm input holds 0 or 1 and is typed U32.
                stIn.u16ValueType = IsSignal(stIn.u16Type) ? pCfg->GetDataType(static_cast<u16>(stIn.u32Param), stIn.u16SigId)
                                                           : static_cast<u16>(IVRA_TYPE_U32);
            }
            SetBit(pCmd, au16Bit[k], bFound);
            bAll = bAll && bFound;
        }
        SetBit(pCmd, PLC_FLAG_SIG_OK, bAll);
    }
    if (IsConstant(pCmd->stIn1.u16Type)) {
        pCmd->u16Flags |= PLC_FLAG_IN1_OK;
    }
    if (IsConstant(pCmd->stIn2.u16Type)) {
        pCmd->u16Flags |= PLC_FLAG_IN2_OK;
    }
    // The four group flags must be set together; the two input bits aren't in the mask. Flags
    // 0x0E1C pass, while 0x0C1C lacks 0x0200 and makes the command invalid.
    SetBit(pCmd, PLC_FLAG_VALID, (pCmd->u16Flags & PLC_VALID_MASK) == PLC_VALID_MASK);
}

void CPlcEval::CheckAll(const CPlcCmdList &list, u16 u16Mask, CPlcCalc *pCalc, u16 u16FuncEnable) const
{
    for (PlcCmd *p = list.Head(); p != nullptr; p = p->pNext) {
        Check(list, p, u16Mask, pCalc, u16FuncEnable);
    }
}

// Counts from zero, using the flags just refreshed. The input bit alone decides, so a disabled
// command's resolved inputs are requested too. Two inputs on one signal give two pairs, which does
// no harm: OnSigValues writes a value to each matching input.
void CPlcEval::RebuildSubscriptions(const CPlcCmdList &list, CPlcCalc *pCalc, u16 u16FuncEnable)
{
    CheckAll(list, PLC_CHECK_SIGNALS, pCalc, u16FuncEnable);
    m_u16Pairs = 0;
    m_u16AlarmInputs = 0;
    for (const PlcCmd *p = list.Head(); p != nullptr; p = p->pNext) {
        const PlcInput *apstIn[2] = {&p->stIn1, &p->stIn2};
        const u16 au16Bit[2] = {PLC_FLAG_IN1_OK, PLC_FLAG_IN2_OK};
        for (u16 k = 0; k < 2; ++k) {
            if ((p->u16Flags & au16Bit[k]) == 0) {
                continue;
            }
            if (IsSignal(apstIn[k]->u16Type) && m_u16Pairs < PLC_PAIRS_MAX) {
                m_astPairs[m_u16Pairs++] = {apstIn[k]->u16EquipId, apstIn[k]->u16SigId};
            } else if (apstIn[k]->u16Type == PLC_INPUT_TYPE_ALARM) {
                // Counting is enough, because the alarm request carries no ids.
                ++m_u16AlarmInputs;
            }
        }
    }
}

/* ---- equipment list ---- */

void CPlcEval::Clear()
{
    m_bList = false;
    m_u16Types = 0;
    m_u16Equips = 0;
    m_u16Pairs = 0;
    m_u16AlarmInputs = 0;
    m_bSigReady = false;
    m_bAlarmReady = false;
}

bool CPlcEval::HasType(u16 u16TypeId) const
{
    for (u16 i = 0; i < m_u16Types; ++i) {
        if (m_au16Types[i] == u16TypeId) {
            return true;
        }
    }
    return false;
}

bool CPlcEval::HasEquip(u16 u16TypeId, u16 u16EquipId) const
{
    for (u16 i = 0; i < m_u16Equips; ++i) {
        if (m_astEquips[i].u16TypeId == u16TypeId && m_astEquips[i].u16EquipId == u16EquipId) {
            return true;
        }
    }
    return false;
}

bool CPlcEval::AddEquip(u16 u16TypeId, u16 u16EquipId)
{
    if (m_u16Equips >= PLC_EQUIPS_MAX) {
        return false;
    }
    m_astEquips[m_u16Equips++] = {u16TypeId, u16EquipId, 0};
    return true;
}

void CPlcEval::RemoveEquip(u16 u16TypeId, u16 u16EquipId)
{
    for (u16 i = 0; i < m_u16Equips; ++i) {
        if (m_astEquips[i].u16TypeId == u16TypeId && m_astEquips[i].u16EquipId == u16EquipId) {
            // Shifts the rest down instead of moving the last entry into the gap, since Lookup may
            // count positions within a type. Removing the first of three copies 1 to 0 and 2 to 1.
            for (u16 j = i; j + 1 < m_u16Equips; ++j) {
                m_astEquips[j] = m_astEquips[j + 1];
            }
            --m_u16Equips;
            return;
        }
    }
}

// Index 0 gives the first instance of the type. If that instance has no slot number, the index is
// a position counted from 1: with ids 7 and 9, index 2 gives 9 and index 3 fails. Otherwise the
// index is matched with the slot numbers: with 7 in slot 3 and 9 in slot 1, index 3 gives 7. On
// failure the output isn't written.
u16 CPlcEval::Lookup(u16 u16TypeId, u16 u16Index, u16 *pu16EquipId) const
{
    if (!m_bList) {
        return 1;
    }
    const Equip *apstOfType[PLC_EQUIPS_MAX];
    u16 u16N = 0;
    for (u16 i = 0; i < m_u16Equips; ++i) {
        if (m_astEquips[i].u16TypeId == u16TypeId) {
            apstOfType[u16N++] = &m_astEquips[i];
        }
    }
    if (u16N == 0) {
        return 1;
    }
    if (u16Index == 0) {
        *pu16EquipId = apstOfType[0]->u16EquipId;
        return 0;
    }
    if (apstOfType[0]->u16Slot == 0) {
        if (u16N < u16Index) {
            return 1;
        }
        *pu16EquipId = apstOfType[u16Index - 1]->u16EquipId;
        return 0;
    }
    for (u16 i = 0; i < u16N; ++i) {
        if (apstOfType[i]->u16Slot == u16Index) {
            *pu16EquipId = apstOfType[i]->u16EquipId;
            return 0;
        }
    }
    return 1;
}

void CPlcEval::SendEquipInfoRequest(u16 u16TypeId)
{
    u8 au8[4] = {0};
    u8 *pu8 = au8;
    IVRA_PutU16LE(u16TypeId, &pu8);
    IVRA_PutU16LE(0, &pu8);
    (void)PlcPost(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_EQUIP_INFO, 0, au8, sizeof(au8));
}

void CPlcEval::OnEquipList(const MsgHead *pstMsg)
{
    CPayloadReader reader(pstMsg);
    u16 u16Total = 0;
    u16 u16TypeCount = 0;
    if (!reader.GetU16(&u16Total) || !reader.GetU16(&u16TypeCount)) {
        return;
    }
    // The new list replaces the old one, slot numbers included, so Lookup goes by position until
    // OnEquipInfo supplies them again.
    m_u16Types = 0;
    m_u16Equips = 0;
    m_bList = true;
    for (u16 t = 0; t < u16TypeCount; ++t) {
        u16 u16TypeId = 0;
        u16 u16Count = 0;
        if (!reader.GetU16(&u16TypeId) || !reader.GetU16(&u16Count)) {
            return;
        }
        // The type is recorded even with a count of 0, because OnEquipChange adds instances only
        // to types known here.
        if (!HasType(u16TypeId)) {
            if (m_u16Types >= PLC_EQUIP_TYPES_MAX) {
                PLC_ERR("memerr");
                return;
            }
            m_au16Types[m_u16Types++] = u16TypeId;
        }
        for (u16 i = 0; i < u16Count; ++i) {
            u16 u16EquipId = 0;
            if (!reader.GetU16(&u16EquipId)) {
                return;
            }
            if (!AddEquip(u16TypeId, u16EquipId)) {
                PLC_ERR("memerr");
                return;
            }
        }
    }
    PLC_ERR("InitEquipList Success!");
    SendEquipInfoRequest(0);
}

void CPlcEval::OnEquipChange(const MsgHead *pstMsg)
{
    CPayloadReader reader(pstMsg);
    u16 u16Added = 0;
    u16 u16TypeId = 0;
    u16 u16EquipId = 0;
    if (!m_bList || !reader.GetU16(&u16Added) || !reader.GetU16(&u16TypeId) || !reader.GetU16(&u16EquipId)) {
        return;
    }
    if (HasType(u16TypeId)) {
        if (u16Added == 1) {
            if (!AddEquip(u16TypeId, u16EquipId)) {
                PLC_ERR("memerr");
            }
        } else if (u16Added == 0) {
            RemoveEquip(u16TypeId, u16EquipId);
        }
    }
    // The commands aren't rechecked here; that waits for the answer, when OnEquipInfo returns
    // true.
    SendEquipInfoRequest(u16TypeId);
}

bool CPlcEval::OnEquipInfo(const MsgHead *pstMsg)
{
    CPayloadReader reader(pstMsg);
    u16 u16Result = 0;
    u16 u16Source = 0;
    u16 u16TypeCount = 0;
    if (!reader.GetU16(&u16Result) || !reader.GetU16(&u16Source) || u16Result != 0 || u16Source != 0 ||
        !reader.GetU16(&u16TypeCount)) {
        return false;
    }
    for (u16 t = 0; t < u16TypeCount; ++t) {
        u16 u16TypeId = 0;
        u16 u16Count = 0;
        if (!reader.GetU16(&u16TypeId) || !reader.GetU16(&u16Count)) {
            break;
        }
        for (u16 i = 0; i < u16Count; ++i) {
            // Takes the whole record though four bytes of it are used, so the reader stands at the
            // next one.
            const u8 *pu8 = reader.Take(kEquipInfoLen);
            if (pu8 == nullptr) {
                break;
            }
            u16 u16EquipId = 0;
            u16 u16Slot = 0;
            IVRA_GetU16LE(&pu8, &u16EquipId);
            IVRA_GetU16LE(&pu8, &u16Slot);
            // A reported slot of 0 skips the search, and a slot learned earlier is kept.
            for (u16 e = 0; u16Slot != 0 && e < m_u16Equips; ++e) {
                if (m_astEquips[e].u16TypeId == u16TypeId && m_astEquips[e].u16EquipId == u16EquipId) {
                    m_astEquips[e].u16Slot = u16Slot;
                }
            }
        }
        if (reader.Short()) {
            break;
        }
    }
    return true;
}

/* ---- refresh ---- */

bool CPlcEval::RequestRefresh()
{
    // The mark is lowered before the request goes out, so Ready() can't rest on last cycle's
    // answer. With nothing to ask for, the mark is raised at once; otherwise a logic with alarm
    // inputs but no signals would wait for an answer that isn't coming.
    if (m_u16Pairs > 0) {
        m_bSigReady = false;
        u8 au8[2 + 4 * PLC_PAIRS_MAX] = {0};
        u8 *pu8 = au8;
        IVRA_PutU16LE(m_u16Pairs, &pu8);
        for (u16 i = 0; i < m_u16Pairs; ++i) {
            IVRA_PutU16LE(m_astPairs[i].u16EquipId, &pu8);
            IVRA_PutU16LE(m_astPairs[i].u16SigId, &pu8);
        }
        (void)PlcPost(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_SIG_VALUES, 0, au8, static_cast<u16>(2u + 4u * m_u16Pairs));
    } else {
        m_bSigReady = true;
    }
    if (m_u16AlarmInputs > 0) {
        m_bAlarmReady = false;
        const u8 au8[3] = {0, 0, 0};
        (void)PlcPost(IVRA_MODULE_ALARM, IVRA_MSG_ALM_GET_ACTIVE, 0, au8, sizeof(au8));
    } else {
        m_bAlarmReady = true;
    }
    return m_u16Pairs == 0 && m_u16AlarmInputs == 0;
}

bool CPlcEval::OnSigValues(const MsgHead *pstMsg, const CPlcCmdList &list)
{
    CPayloadReader reader(pstMsg);
    u16 u16Result = 0;
    u16 u16Count = 0;
    if (!reader.GetU16(&u16Result)) {
        return false;
    }
    // A failed answer leaves m_bSigReady as it is, so it doesn't start an evaluation; the next
    // RequestRefresh asks again.
    if (u16Result != 0) {
        PLC_DBG("Not ok return, u16Ret: %d!", u16Result);
        return false;
    }
    if (!reader.GetU16(&u16Count)) {
        return false;
    }
    for (u16 i = 0; i < u16Count; ++i) {
        u16 u16EquipId = 0;
        u16 u16SigId = 0;
        u16 u16Len = 0;
        if (!reader.GetU16(&u16EquipId) || !reader.GetU16(&u16SigId) || !reader.GetU16(&u16Len)) {
            break;
        }
        const u8 *pu8Value = reader.Take(u16Len);
        if (pu8Value == nullptr) {
            break;
        }
        if (u16Len == 0) {
            PLC_ERR("Refresh Sig Val error, EquipId = %d, u16SigId = %d", u16EquipId, u16SigId);
            continue;
        }
        // Several commands may read the same signal, so the search doesn't stop at the first
        // match. An input whose type has another size keeps its old value.
        for (PlcCmd *p = list.Head(); p != nullptr; p = p->pNext) {
            PlcInput *apstIn[2] = {&p->stIn1, &p->stIn2};
            for (PlcInput *pstIn : apstIn) {
                if (IsSignal(pstIn->u16Type) && pstIn->u16EquipId == u16EquipId && pstIn->u16SigId == u16SigId &&
                    SizeOf(pstIn->u16ValueType) == u16Len) {
                    pstIn->u32Value = LittleEndian(pu8Value, u16Len);
                }
            }
        }
    }
    m_bSigReady = true;
    return Ready();
}

bool CPlcEval::OnActiveAlarms(const MsgHead *pstMsg, const CPlcCmdList &list)
{
    // The answer lists active alarms, so an alarm that has ended shows by its absence. Without
    // this clearing its inputs would stay at 1.
    for (PlcCmd *p = list.Head(); p != nullptr; p = p->pNext) {
        PlcInput *apstIn[2] = {&p->stIn1, &p->stIn2};
        for (PlcInput *pstIn : apstIn) {
            if (pstIn->u16Type == PLC_INPUT_TYPE_ALARM) {
                pstIn->u32Value = 0;
            }
        }
    }
    CPayloadReader reader(pstMsg);
    u16 u16Count = 0;
    (void)reader.GetU16(&u16Count);
    for (u16 i = 0; i < u16Count; ++i) {
        const u8 *pu8 = reader.Take(kAlarmRecordLen);
        if (pu8 == nullptr) {
            break;
        }
        // The equipment id and alarm id are bytes 4 to 7 of the record. An alarm input keeps its
        // alarm id in u16SigId.
        const u8 *pu8Ids = pu8 + 4;
        u16 u16EquipId = 0;
        u16 u16AlarmId = 0;
        IVRA_GetU16LE(&pu8Ids, &u16EquipId);
        IVRA_GetU16LE(&pu8Ids, &u16AlarmId);
        for (PlcCmd *p = list.Head(); p != nullptr; p = p->pNext) {
            PlcInput *apstIn[2] = {&p->stIn1, &p->stIn2};
            for (PlcInput *pstIn : apstIn) {
                if (pstIn->u16Type == PLC_INPUT_TYPE_ALARM && pstIn->u16EquipId == u16EquipId &&
                    pstIn->u16SigId == u16AlarmId) {
                    pstIn->u32Value = 1;
                }
            }
        }
    }
    m_bAlarmReady = true;
    return Ready();
}

/* ---- evaluation ---- */

u16 CPlcEval::Operand(const PlcInput &stIn, const CPlcCalc &calc, PlcValue *pstOut)
{
    // Only a register read can fail. Constants are raw bits in u32Param, so a float's pattern
    // passes through unconverted. Signals and alarms give the value last stored by the answers.
    switch (stIn.u16Type) {
    case PLC_INPUT_TYPE_REGISTER: {
        PlcRegister stReg;
        const u16 u16Ret = calc.RegRead(stIn.u32Param, &stReg);
        *pstOut = {stReg.u32Type, (u16Ret == 0) ? stReg.u32Value : 0u};
        return u16Ret;
    }
    case PLC_INPUT_TYPE_INT:
        *pstOut = {IVRA_TYPE_S32, stIn.u32Param};
        return 0;
    case PLC_INPUT_TYPE_FLOAT:
        *pstOut = {IVRA_TYPE_FLOAT, stIn.u32Param};
        return 0;
    default:
        *pstOut = {stIn.u16ValueType, stIn.u32Value};
        return 0;
    }
}

u16 CPlcEval::EvaluateOne(PlcCmd *pCmd, CPlcCalc *pCalc, u32 u32Tick) const
{
    PlcOperands stOps{};
    if (Operand(pCmd->stIn1, *pCalc, &stOps.stA) != 0 || Operand(pCmd->stIn2, *pCalc, &stOps.stB) != 0) {
        PLC_DBG("Not ok return, u16Ret: %d!", 1);
        return 1;
    }
    stOps.stH = {(pCmd->u16HystIsFloat != 0) ? IVRA_TYPE_FLOAT : IVRA_TYPE_S32, pCmd->u32Hyst};
    stOps.stP = pCalc->Previous(pCmd);
    PlcValue stR{};
    u16 u16Ret = 0;
    switch (pCmd->u16LogicType) {
    case PLC_LOGIC_TYPE_AND:
        u16Ret = PlcOpAnd(stOps, &stR);
        break;
    case PLC_LOGIC_TYPE_OR:
        u16Ret = PlcOpOr(stOps, &stR);
        break;
    case PLC_LOGIC_TYPE_NOT:
        u16Ret = PlcOpNot(stOps, &stR);
        break;
    case PLC_LOGIC_TYPE_GT:
        u16Ret = PlcOpGt(stOps, &stR);
        break;
    case PLC_LOGIC_TYPE_LT:
        u16Ret = PlcOpLt(stOps, &stR);
        break;
    case PLC_LOGIC_TYPE_DELAY: {
        CIvraCfg *pCfg = IvraGetCfgInstance();
        const u8 u8Decimals = (pCfg != nullptr)
                                  ? pCfg->GetDecimals(static_cast<u16>(pCmd->stIn1.u32Param), pCmd->stIn1.u16SigId)
                                  : 0;
        // The address of pDelay is passed so that the operator can change the pointer. The history
        // belongs to the command, and EvaluateAll frees it when the command stops running.
        u16Ret = PlcOpDelay(stOps, &pCmd->pDelay, u32Tick, u8Decimals, &stR);
        break;
    }
    default:
        PLC_DBG("Invalid Logic Type %d!", pCmd->u16LogicType);
        return 1;
    }
    if (u16Ret != 0) {
        return u16Ret;
    }
    pCalc->Apply(pCmd, stR);
    return 0;
}

u16 CPlcEval::EvaluateAll(const CPlcCmdList &list, CPlcCalc *pCalc, u32 u32Tick) const
{
    pCalc->AdvanceAlarms();
    for (PlcCmd *p = list.Head(); p != nullptr; p = p->pNext) {
        const bool bEnabled = (p->u16Flags & PLC_FLAG_ENABLED) != 0;
        if (bEnabled && (p->u16Flags & PLC_FLAG_VALID) != 0) {
            const u16 u16Ret = EvaluateOne(p, pCalc, u32Tick);
            if (u16Ret != 0) {
                PLC_DBG("Not ok return, u16Ret: %d!", u16Ret);
                return u16Ret;
            }
            continue;
        }
        // A command that doesn't run loses its delay history and starts afresh later. The pointer
        // must be cleared, because this branch is taken again next cycle and would free it twice.
        PlcFreeDelay(p->pDelay);
        p->pDelay = nullptr;
        // An enabled but invalid command has its output set inactive; a disabled one is passed
        // over.
        if (bEnabled) {
            pCalc->SetInactive(p);
        }
    }
    // Stands after the loop, so relays are driven once the whole list has been worked through. A
    // command that fails returns above, and this step isn't reached.
    pCalc->DriveRelays();
    return 0;
}
