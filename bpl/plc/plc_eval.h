/*
 * The evaluation side of the logic: the site's equipment as the logic sees
 * it (types, ids and slot numbers, kept by the equipment manager's reports),
 * the checks that make a command valid, the per-cycle value and alarm
 * requests with their answers, and one evaluation cycle over the command
 * list in list order. Every message read here comes from module 1 or 2 and
 * is read within its payload length.
 */
#ifndef PLC_EVAL_H
#define PLC_EVAL_H

#include "msg_manager.h"
#include "plc_calc.h"
#include "plc_cfg.h"
#include "plc_ops.h"
#include "qta_types.h"

/* Flag bits of a command recomputed by the checks. */
#define PLC_FLAG_VALID      0x0002u
#define PLC_FLAG_IN1_OK     0x0004u
#define PLC_FLAG_IN2_OK     0x0008u
#define PLC_FLAG_SIG_OK     0x0200u
#define PLC_FLAG_REG_OK     0x0400u
#define PLC_FLAG_TYPE_OK    0x0800u
#define PLC_VALID_MASK      0x0E10u

/* Check masks used by the callers. */
#define PLC_CHECK_TYPE      0x0800u
#define PLC_CHECK_REGISTER  0x0400u
#define PLC_CHECK_SIGNALS   0x0200u
#define PLC_CHECK_OUTPUT    0x0010u
#define PLC_CHECK_ALL       0x0E10u

#define PLC_EQUIP_TYPES_MAX 64u
#define PLC_EQUIPS_MAX      128u
#define PLC_PAIRS_MAX       (2u * PLC_CMD_MAX)

class CPlcEval {
public:
    /* Checks selected by the mask on one command, or on all in list order. */
    void Check(const CPlcCmdList &list, PlcCmd *pCmd, u16 u16Mask, CPlcCalc *pCalc, u16 u16FuncEnable) const;
    void CheckAll(const CPlcCmdList &list, u16 u16Mask, CPlcCalc *pCalc, u16 u16FuncEnable) const;
    /* The signal and alarm check over all, then the list of usable signal inputs. */
    void RebuildSubscriptions(const CPlcCmdList &list, CPlcCalc *pCalc, u16 u16FuncEnable);
    u16 SignalPairs() const { return m_u16Pairs; }
    u16 AlarmInputs() const { return m_u16AlarmInputs; }
    /* The value and alarm requests of one cycle; true when neither is needed. */
    bool RequestRefresh();
    bool Ready() const { return m_bSigReady && m_bAlarmReady; }

    /* Answers and reports of module 1 and 2. The value and alarm answers
     * return true when both marks are now set (the cycle may be evaluated). */
    void OnEquipList(const MsgHead *pstMsg);
    void OnEquipChange(const MsgHead *pstMsg);
    /* true when the slots were taken (the caller re-runs the checks). */
    bool OnEquipInfo(const MsgHead *pstMsg);
    bool OnSigValues(const MsgHead *pstMsg, const CPlcCmdList &list);
    bool OnActiveAlarms(const MsgHead *pstMsg, const CPlcCmdList &list);

    /* One cycle: 0, or the error of the command that ended it. */
    u16 EvaluateAll(const CPlcCmdList &list, CPlcCalc *pCalc, u32 u32Tick) const;
    /* The operand the evaluation builds from an input (list answer); 0 or 1. */
    static u16 Operand(const PlcInput &stIn, const CPlcCalc &calc, PlcValue *pstOut);

    /* The equipment id of (type, index); 0 and the id, or 1. */
    u16 Lookup(u16 u16TypeId, u16 u16Index, u16 *pu16EquipId) const;
    bool HasList() const { return m_bList; }
    /* True when the equipment list holds that instance. */
    bool HasEquip(u16 u16TypeId, u16 u16EquipId) const;
    void Clear();

private:
    /* Equipment in list order; those of one type keep their order. */
    struct Equip {
        u16 u16TypeId;
        u16 u16EquipId;
        u16 u16Slot;
    };
    struct Pair {
        u16 u16EquipId;
        u16 u16SigId;
    };
    bool HasType(u16 u16TypeId) const;
    bool AddEquip(u16 u16TypeId, u16 u16EquipId);
    void RemoveEquip(u16 u16TypeId, u16 u16EquipId);
    static void SendEquipInfoRequest(u16 u16TypeId);
    u16 EvaluateOne(PlcCmd *pCmd, CPlcCalc *pCalc, u32 u32Tick) const;

    bool m_bList = false;
    u16 m_au16Types[PLC_EQUIP_TYPES_MAX] = {};
    u16 m_u16Types = 0;
    Equip m_astEquips[PLC_EQUIPS_MAX] = {};
    u16 m_u16Equips = 0;
    Pair m_astPairs[PLC_PAIRS_MAX] = {};
    u16 m_u16Pairs = 0;
    u16 m_u16AlarmInputs = 0;
    bool m_bSigReady = false;
    bool m_bAlarmReady = false;
};

#endif
