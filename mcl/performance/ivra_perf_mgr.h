/*
 * Performance manager as the start-up and the equipment models see it: its
 * singleton and start, and the items the models report values to.
 *
 * Stand-in until the performance manager proper is part of the unit: the
 * items (equipment id, performance id, period code, value type) live in
 * memory with their running value; no record files are written.
 */
#ifndef IVRA_PERF_MGR_H
#define IVRA_PERF_MGR_H

#include "qta_types.h"

#define IVRA_PERF_PARAM_COUNT 32u
#define IVRA_PERF_MAX_ITEMS   256u

#define IVRA_PERF_ERR_UNKNOWN   0x2407u   /* unknown statistic kind or value type */
#define IVRA_PERF_ERR_NULL      0x2408u
#define IVRA_PERF_ERR_NO_MEMORY 0x2409u
#define IVRA_PERF_ERR_NO_ITEM   0x240Cu
#define IVRA_PERF_ERR_NOT_INIT  0x2410u
#define IVRA_PERF_ERR_EXISTS    0x2412u

/* Key of a value report: every period n with bit n of the mask. */
typedef struct {
    u16 u16EquipId;
    u16 u16PerfId;
    u32 u32PeriodMask;
} PerfReportKey;

/* Key of one item. */
typedef struct {
    u16 u16EquipId;
    u16 u16PerfId;
    u8 u8Period;
    u8 u8ValueType;     /* 1 s32, 2 u32, 3 float */
} PerfItemKey;

class CPerformanceMgr {
public:
    u16 Init(const u32 *pu32Params, u32 u32Flag);
    u32 GetParam(u32 u32Index) const { return (u32Index < IVRA_PERF_PARAM_COUNT) ? m_au32Params[u32Index] : 0; }

    /* Folds a value into the item of every period of the mask (kind 1 max, 2 min, 3 sum, 4 last). */
    u16 AddPerfValue(const PerfReportKey *pstKey, u8 u8Kind, const void *pValue, u8 u8ValueType);
    u16 GetPerfValue(const PerfItemKey *pstKey, u32 *pu32Value, u32 *pu32Time);
    u16 SetPerfPeriod(const PerfItemKey *pstKeys, const u8 *pu8NewPeriods, u16 u16Count);
    u16 SetPerfEnable(const PerfItemKey *pstKeys, const u8 *pu8Enables, u16 u16Count);
    u16 RemoveEquipPerf(u16 u16EquipId);
    u32 GetItemCount() const { return m_u32Items; }

private:
    struct Item {
        PerfItemKey stKey;
        u32 u32Value;
        u32 u32Time;
    };
    s32 Find(const PerfItemKey &stKey) const;
    u16 Create(const PerfItemKey &stKey);
    void Remove(u32 u32Index);

    bool m_bStarted = false;
    u32 m_au32Params[IVRA_PERF_PARAM_COUNT] = {};
    Item m_astItems[IVRA_PERF_MAX_ITEMS] = {};
    u32 m_u32Items = 0;
};

CPerformanceMgr *IvraGetPerformanceMgrInstance(void);

#endif
