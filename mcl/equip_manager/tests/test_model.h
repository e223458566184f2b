/*
 * A small equipment model for the equipment manager's tests and benchmarks:
 * one signal of each data type, sampled and set, with limits, defaults,
 * persistence, limit expressions, a debounced contact and a sampled
 * expression; and a factory that creates a given number of instances.
 */
#ifndef EQM_TEST_MODEL_H
#define EQM_TEST_MODEL_H

#include <cstring>
#include <vector>

#include "ivra_equip_mgr.h"
#include "ivra_public.h"
#include "qta.h"

namespace eqmtest {

constexpr u16 kType = 0x8005;

/* Signal ids of the test model. */
enum : u16 {
    kSampU8 = 0x1001,
    kSampS8 = 0x1002,
    kSampU16 = 0x1003,
    kSampS16 = 0x1004,
    kSampU32 = 0x1005,
    kSampS32 = 0x1006,
    kSampFloat = 0x1007,
    kSampNoLimits = 0x1008,
    kContact = 0x1009,       /* u32, on-delay 3, off-delay 0 */
    kExprSample = 0x100A,    /* float, sampled from "AD SI0 1.5" */
    kSetU8 = 0x2001,
    kSetS16 = 0x2002,
    kSetU32 = 0x2003,        /* persistent, limits [0, 100], default 10 */
    kSetS32 = 0x2004,        /* persistent, limits [-50, 50] */
    kSetFloat = 0x2005,      /* persistent, limits [0, 100] */
    kSetRaw = 0x2006,        /* type 15, 8 bytes, persistent */
    kSetExprLimits = 0x2007, /* s32, limits by expression [-5, 5] */
    kSetVolatile = 0x2008,   /* u32, not persistent */
    kLong = 0x2009,          /* type 15, 2048 bytes */
};

extern const EquipSigDesc g_astTestSigs[];
extern const u16 g_u16TestSigCount;
/* Every test equipment has the relation table: entry 0 = own kSampFloat, entry 1 = own kSetRaw (type 15). */

class CTestEquip : public CIvraEquipmentBase {
public:
    CTestEquip(u16 u16EquipId, u32 u32Handle, const EquipSigDesc *pstTable = g_astTestSigs,
               u16 u16Count = g_u16TestSigCount, u16 u16TypeId = kType);
    u16 SetSig(u16 u16EquipId, u16 u16SigId, const void *pValue) override;
    u16 Run() override;
    u16 ProcEquipMsg(const MsgHead *pstMsg) override;

    u16 m_u16InitResult = 0;
    u32 m_u32Runs = 0;
    u32 m_u32RunAtTick = 0xFFFFFFFFu;   /* the test's tick counter at the last run */
    u32 *m_pu32TickClock = nullptr;
    u16 m_u16SamplesPerRun = 0;          /* sampled signals written per run */
    u32 m_u32Sample = 0;
};

class CTestFactory : public CIvraEquipFactoryBase {
public:
    explicit CTestFactory(std::vector<u16> types = {kType}) : m_types(std::move(types)) {}
    u16 CreateEquip() override
    {
        ++m_u32Creates;
        return 0;
    }
    u16 GetTypeList(u16 *pu16Types) override
    {
        if (m_bFailList) {
            return 1;
        }
        memcpy(pu16Types, m_types.data(), m_types.size() * sizeof(u16));
        return 0;
    }
    u16 GetTypeNum(u16 *pu16Count) override
    {
        *pu16Count = static_cast<u16>(m_types.size());
        return 0;
    }
    u16 OnDeviceMsg(const MsgHead *) override { return m_u16DeviceResult; }

    std::vector<u16> m_types;
    u32 m_u32Creates = 0;
    bool m_bFailList = false;
    u16 m_u16DeviceResult = 0;
};

/* A registration object that records what reaches its report slot. */
class CReportRecorder : public CPluginRegProcessBase {
public:
    explicit CReportRecorder(u16 u16Slot) : m_u16Slot(u16Slot) {}
    u16 Register(const MsgHead *) override { return 0; }
    u16 DropEquip(u32, const EquipInfo *pstInfo) override
    {
        m_dropped.push_back(pstInfo->u16EquipId);
        return 0;
    }
    u16 Report(const void *pRecord) override;

    struct Entry {
        u16 u16EquipId = 0;
        u16 u16SigId = 0;
        u16 u16Change = 0;
        u32 u32Kind = 0;
        std::vector<u8> value;
        std::vector<u8> storedAtReport;   /* the signal's stored value when the report came */
    };
    u16 m_u16Slot;
    std::vector<Entry> m_entries;
    std::vector<u16> m_dropped;
};

/* Memory handle for test equipment. */
u32 TestHandle();

}  // namespace eqmtest

#endif
