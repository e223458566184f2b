/*
 * Test support of the SNMP agent: an equipment type whose signals cover
 * every data type of the registry, sampled and set, with static limits,
 * limit expressions, an enumeration, decimals, an address and texts, and a
 * count signal; its registry items; alarms of the type; and a model of it
 * for the equipment manager.
 */
#ifndef SNMP_TEST_MODEL_H
#define SNMP_TEST_MODEL_H

#include "ivra_cfg.h"
#include "ivra_equip_mgr.h"

namespace snmptest {

constexpr u16 kModelType = 0x8071;
constexpr u16 kOtherType = 0x8072;   /* a type of the model with other alarms */

enum : u16 {
    kU8 = 0x1001,
    kS8 = 0x1002,
    kU16 = 0x1003,
    kS16 = 0x1004,
    kU32 = 0x1005,
    kEnum = 0x1006,      /* values 0, 5, 9: positions 1, 2, 3 */
    kS32 = 0x1007,
    kFloat = 0x1008,     /* one decimal */
    kTime = 0x1009,
    kDate = 0x100A,      /* a text of 16 bytes */
    kIp = 0x100D,
    kText = 0x100E,      /* 32 bytes */
    kRaw = 0x100F,
    kFloat2 = 0x1010,    /* two decimals */
    kSetU8 = 0x2001,     /* [1, 9] */
    kSetS16 = 0x2004,    /* [-300, 300] */
    kSetU32 = 0x2005,    /* [0, 100] */
    kSetEnum = 0x2006,
    kSetS32 = 0x2007,    /* [-50, 50] */
    kSetFloat = 0x2008,  /* [0.0, 100.0], one decimal */
    kSetIp = 0x200D,
    kSetText = 0x200E,   /* 16 bytes */
    kSetExpr = 0x2010,   /* s32, limits by expression [-5, 5] */
    kCount = 0x2011,     /* u32 [0, 10]: a count of rows */
};

constexpr u16 kAlarmA = 0x0A01;
constexpr u16 kAlarmB = 0x0A02;
constexpr u16 kAlarmC = 0x0A03;
constexpr u16 kOtherAlarm = 0x0B01;

extern const EquipSigDesc g_astModelSigs[];
extern const u16 g_u16ModelSigCount;

/* The registry forgets what it had and takes the model's items (both types). */
void RegisterModelItems();

/* A model equipment: the base applies its settings; the test writes its samples. */
class CModelEquip : public CIvraEquipmentBase {
public:
    CModelEquip(u16 u16EquipId, u32 u32Handle, u16 u16TypeId = kModelType);
    u16 SetSig(u16 u16EquipId, u16 u16SigId, const void *pValue) override;
    u16 Run() override { return 0; }
    u16 ProcEquipMsg(const MsgHead *pstMsg) override;
    /* Writes a signal's value (the descriptor's length). */
    u16 Put(u16 u16SigId, const void *pValue) { return SetSigValue(u16SigId, pValue); }
    u16 m_u16InitResult = 0;
};

}  // namespace snmptest

#endif
