/* Performance manager singleton: parameters and the in-memory items of the stand-in. */
#include "ivra_perf_mgr.h"

#include <cstring>
#include <new>

#include "qta.h"

namespace {

bool SameKey(const PerfItemKey &a, const PerfItemKey &b)
{
    return a.u16EquipId == b.u16EquipId && a.u16PerfId == b.u16PerfId && a.u8Period == b.u8Period &&
           a.u8ValueType == b.u8ValueType;
}

/* The value as a double for the comparisons of kinds 1 and 2. */
double AsDouble(u8 u8Type, u32 u32Raw)
{
    if (u8Type == 1) {
        s32 s;
        memcpy(&s, &u32Raw, 4);
        return s;
    }
    if (u8Type == 3) {
        float f;
        memcpy(&f, &u32Raw, 4);
        return f;
    }
    return u32Raw;
}

u32 Fold(u8 u8Kind, u8 u8Type, u32 u32Old, u32 u32New, bool bFirst)
{
    if (bFirst || u8Kind == 4) {
        return u32New;
    }
    const double dOld = AsDouble(u8Type, u32Old);
    const double dNew = AsDouble(u8Type, u32New);
    switch (u8Kind) {
    case 1:
        return dNew > dOld ? u32New : u32Old;
    case 2:
        return dNew < dOld ? u32New : u32Old;
    default: {
        u32 u32Sum = u32Old;
        if (u8Type == 3) {
            const float f = static_cast<float>(dOld + dNew);
            memcpy(&u32Sum, &f, 4);
        } else {
            u32Sum = u32Old + u32New;
        }
        return u32Sum;
    }
    }
}

u32 NowSeconds()
{
    SysTime stTime{};
    u32 u32High = 0;
    u32 u32Low = 0;
    if (QTA_SystimeGet(&stTime) != 0 || QTA_SystimeSecSince1970(&stTime, &u32High, &u32Low) != 0) {
        return 0;
    }
    return u32Low;
}

}  // namespace

u16 CPerformanceMgr::Init(const u32 *pu32Params, u32 u32Flag)
{
    (void)u32Flag;
    if (pu32Params == nullptr) {
        return 1;
    }
    memcpy(m_au32Params, pu32Params, sizeof(m_au32Params));
    m_bStarted = true;
    return 0;
}

s32 CPerformanceMgr::Find(const PerfItemKey &stKey) const
{
    for (u32 i = 0; i < m_u32Items; ++i) {
        if (SameKey(m_astItems[i].stKey, stKey)) {
            return static_cast<s32>(i);
        }
    }
    return -1;
}

u16 CPerformanceMgr::Create(const PerfItemKey &stKey)
{
    if (m_u32Items >= IVRA_PERF_MAX_ITEMS) {
        return IVRA_PERF_ERR_NO_MEMORY;
    }
    m_astItems[m_u32Items++] = Item{stKey, 0, 0};
    return 0;
}

void CPerformanceMgr::Remove(u32 u32Index)
{
    for (u32 i = u32Index; i + 1 < m_u32Items; ++i) {
        m_astItems[i] = m_astItems[i + 1];
    }
    --m_u32Items;
}

u16 CPerformanceMgr::AddPerfValue(const PerfReportKey *pstKey, u8 u8Kind, const void *pValue, u8 u8ValueType)
{
    if (!m_bStarted) {
        return IVRA_PERF_ERR_NOT_INIT;
    }
    if (pstKey == nullptr || pValue == nullptr) {
        return IVRA_PERF_ERR_NULL;
    }
    if (u8Kind < 1 || u8Kind > 4 || u8ValueType < 1 || u8ValueType > 3) {
        return IVRA_PERF_ERR_UNKNOWN;
    }
    u32 u32Raw = 0;
    memcpy(&u32Raw, pValue, 4);
    if (u32Raw == 0xFFFFFFFFu || (u8ValueType == 1 && u32Raw == 0x7FFFFFFFu)) {
        return 0;   /* an invalid value is ignored */
    }
    for (u8 u8Period = 0; u8Period < 29; ++u8Period) {
        if ((pstKey->u32PeriodMask & (1u << u8Period)) == 0) {
            continue;
        }
        const PerfItemKey stItem = {pstKey->u16EquipId, pstKey->u16PerfId, u8Period, u8ValueType};
        s32 s32At = Find(stItem);
        bool bFirst = false;
        if (s32At < 0) {
            const u16 u16Ret = Create(stItem);
            if (u16Ret != 0) {
                return u16Ret;
            }
            s32At = static_cast<s32>(m_u32Items - 1);
            bFirst = true;
        }
        Item &stSlot = m_astItems[s32At];
        stSlot.u32Value = Fold(u8Kind, u8ValueType, stSlot.u32Value, u32Raw, bFirst);
        stSlot.u32Time = NowSeconds();
    }
    return 0;
}

u16 CPerformanceMgr::GetPerfValue(const PerfItemKey *pstKey, u32 *pu32Value, u32 *pu32Time)
{
    if (pstKey == nullptr || pu32Value == nullptr || pu32Time == nullptr) {
        return IVRA_PERF_ERR_NULL;
    }
    const s32 s32At = Find(*pstKey);
    if (s32At < 0) {
        return IVRA_PERF_ERR_NO_ITEM;
    }
    *pu32Value = m_astItems[s32At].u32Value;
    *pu32Time = m_astItems[s32At].u32Time;
    return 0;
}

u16 CPerformanceMgr::SetPerfPeriod(const PerfItemKey *pstKeys, const u8 *pu8NewPeriods, u16 u16Count)
{
    if (pstKeys == nullptr || pu8NewPeriods == nullptr) {
        return IVRA_PERF_ERR_NULL;
    }
    for (u16 i = 0; i < u16Count; ++i) {
        const s32 s32At = Find(pstKeys[i]);
        if (s32At >= 0) {
            m_astItems[s32At].stKey.u8Period = pu8NewPeriods[i];
        }
    }
    return 0;
}

u16 CPerformanceMgr::SetPerfEnable(const PerfItemKey *pstKeys, const u8 *pu8Enables, u16 u16Count)
{
    if (pstKeys == nullptr || pu8Enables == nullptr) {
        return IVRA_PERF_ERR_NULL;
    }
    u16 u16Ret = 0;
    for (u16 i = 0; i < u16Count; ++i) {
        const s32 s32At = Find(pstKeys[i]);
        if (pu8Enables[i] == 1) {
            u16Ret = (s32At >= 0) ? IVRA_PERF_ERR_EXISTS : Create(pstKeys[i]);
        } else if (s32At < 0) {
            u16Ret = IVRA_PERF_ERR_NO_ITEM;
        } else {
            Remove(static_cast<u32>(s32At));
            u16Ret = 0;
        }
    }
    return u16Ret;
}

u16 CPerformanceMgr::RemoveEquipPerf(u16 u16EquipId)
{
    u32 u32Kept = 0;
    for (u32 i = 0; i < m_u32Items; ++i) {
        if (m_astItems[i].stKey.u16EquipId != u16EquipId) {
            m_astItems[u32Kept++] = m_astItems[i];
        }
    }
    m_u32Items = u32Kept;
    return 0;
}

CPerformanceMgr *IvraGetPerformanceMgrInstance(void)
{
    static CPerformanceMgr *s_pInstance = nullptr;
    static u32 s_u32Handle = 0;
    if (s_pInstance == nullptr && QTA_HandleInitialize("performance manager", &s_u32Handle) == 0) {
        s_pInstance = new (std::nothrow) CPerformanceMgr;
    }
    return s_pInstance;
}
