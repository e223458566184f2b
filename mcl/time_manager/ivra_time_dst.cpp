/*
 * Time zones and daylight saving of the time manager. The zone table belongs
 * to the configuration registry (handed over by the product configuration);
 * a zone's offset and rule go to the platform's time-zone service, which then
 * converts between UTC and local time.
 */
#include <cstring>

#include "ivra_cfg.h"
#include "ivra_log.h"
#include "ivra_public.h"
#include "ivra_time_mgr.h"

#define TIME_LOG(...) IVRA_LOG(IVRA_MODULE_TIME, IVRA_LOG_ERR, __VA_ARGS__)

namespace {

constexpr s32 kSecondsPerCode = 900;   /* a quarter hour */
constexpr s32 kUtcCode = 48;

}  // namespace

/* ---- CTimeDst ---- */

u16 CTimeDst::Reset()
{
    m_stRule = TzDstInfo{};
    m_u8Enabled = 0;
    return 0;
}

u16 CTimeDst::SetRule(const TzDstInfo &stRule)
{
    if (memcmp(&stRule, &m_stRule, sizeof(TzDstInfo)) == 0) {
        return 0;
    }
    m_stRule = stRule;
    return (m_u8Enabled == 1) ? static_cast<u16>(QTA_TzDstInfoSet(&m_stRule)) : 0;
}

u16 CTimeDst::SetEnable(u8 u8Enable)
{
    if (m_stRule.u32Shift == 0) {
        m_u8Enabled = u8Enable;   /* the zone has no daylight saving: nothing to hand over */
        return 0;
    }
    if (u8Enable == m_u8Enabled) {
        return 0;
    }
    m_u8Enabled = u8Enable;
    if (u8Enable == 1) {
        return static_cast<u16>(QTA_TzDstInfoSet(&m_stRule));
    }
    /* a rule without name switches daylight saving off */
    TzDstInfo stOff = m_stRule;
    memset(stOff.szName, 0, sizeof(stOff.szName));
    return static_cast<u16>(QTA_TzDstInfoSet(&stOff));
}

/* ---- CTimeNotice ---- */

void CTimeNotice::Add(u16 u16Item, u16 u16Length, u32 u32Value)
{
    if (m_u32Count < kMaxItems) {
        m_astItems[m_u32Count++] = Item{u16Item, u16Length, u32Value};
    }
}

u16 CTimeNotice::Pack(u8 *pu8Out, u16 u16Size) const
{
    u32 u32Need = 2;
    for (u32 i = 0; i < m_u32Count; ++i) {
        u32Need += 4u + m_astItems[i].u16Length;
    }
    if (u32Need > u16Size) {
        return 0;
    }
    u8 *p = pu8Out;
    IVRA_PutU16LE(static_cast<u16>(m_u32Count), &p);
    for (u32 i = 0; i < m_u32Count; ++i) {
        const Item &item = m_astItems[i];
        IVRA_PutU16LE(item.u16Id, &p);
        IVRA_PutU16LE(item.u16Length, &p);
        if (item.u16Length == 1) {
            *p++ = static_cast<u8>(item.u32Value);
        } else if (item.u16Length == 2) {
            IVRA_PutU16LE(static_cast<u16>(item.u32Value), &p);
        } else {
            IVRA_PutU32LE(item.u32Value, &p);
        }
    }
    return static_cast<u16>(p - pu8Out);
}

/* ---- zone and daylight saving of the time manager ---- */

u8 CTimeManager::GetZoneCode() const
{
    CIvraCfg *pCfg = IvraGetCfgInstance();
    return (pCfg != nullptr) ? pCfg->GetTimeZoneOffsetCode(m_u16ZoneId) : IVRA_TIME_ZONE_NONE_CODE;
}

u16 CTimeManager::GetZoneOffset(float *pfHours)
{
    if (pfHours != nullptr) {
        *pfHours = static_cast<float>(static_cast<s32>(GetZoneCode()) - kUtcCode) / 4.0f;
    }
    return 0;
}

u16 CTimeManager::ApplyZone(u16 u16ZoneId)
{
    CIvraCfg *pCfg = IvraGetCfgInstance();
    if (pCfg == nullptr) {
        return IVRA_ERR_TIME_NO_REGISTRY;
    }
    u8 u8Code = pCfg->GetTimeZoneOffsetCode(u16ZoneId);
    const TzDstInfo *pstRule = pCfg->GetTimeZoneDstRule(u16ZoneId);
    /* a zone that is not in the table leaves the platform as it is */
    if (u8Code == IVRA_TIME_ZONE_NONE_CODE || pstRule == nullptr) {
        return IVRA_ERR_TIME_NO_REGISTRY;
    }
    if (QTA_TzOffsetSet(-(static_cast<s32>(u8Code) - kUtcCode) * kSecondsPerCode) != 0) {
        return 1;
    }
    u16 u16Ret = m_clDst.SetRule(*pstRule);
    if (u16Ret != 0) {
        return u16Ret;
    }
    return (pstRule->u32Shift == 0) ? SetDstEnableOff() : 0;
}

/* A zone without daylight saving turns the setting off, without notice. */
u16 CTimeManager::SetDstEnableOff()
{
    u16 u16Ret = SaveItem(TIME_ITEM_DST_ENABLE, m_u8DstEnable, 0);
    if (u16Ret != 0) {
        TIME_LOG("%d", u16Ret);
        return u16Ret;
    }
    m_u8DstEnable = 0;
    return m_clDst.SetEnable(0);
}

u16 CTimeManager::SetDstEnable(u8 u8Enable)
{
    if (u8Enable > 1) {
        return 1;   /* only off and on: any other value would read as on and act as off */
    }
    u16 u16Ret = SaveItem(TIME_ITEM_DST_ENABLE, m_u8DstEnable, u8Enable);
    if (u16Ret != 0) {
        return u16Ret;
    }
    u8 u8Old = m_u8DstEnable;
    m_u8DstEnable = u8Enable;
    if (u8Old != u8Enable) {
        u16Ret = m_clDst.SetEnable(u8Enable);
        if (u16Ret != 0) {
            return u16Ret;
        }
        CTimeNotice clNotice;
        clNotice.Add(TIME_NOTE_DST_ENABLE, 1, u8Enable);
        Notify(clNotice);
    }
    return 0;
}

u16 CTimeManager::SetZone(u16 u16ZoneId)
{
    /* an id the table does not know is refused before it is saved or applied */
    CIvraCfg *pCfg = IvraGetCfgInstance();
    if (pCfg == nullptr || pCfg->GetTimeZoneOffsetCode(u16ZoneId) == IVRA_TIME_ZONE_NONE_CODE) {
        TIME_LOG("unknown zone id:%d", u16ZoneId);
        return 1;
    }
    if (SaveItem(TIME_ITEM_ZONE_ID, m_u16ZoneId, u16ZoneId) != 0) {
        return IVRA_ERR_TIME_ZONE_SAVE;
    }
    if (u16ZoneId == m_u16ZoneId) {
        return 0;
    }
    m_u16ZoneId = u16ZoneId;
    u16 u16Ret = ApplyZone(u16ZoneId);
    if (u16Ret != 0) {
        TIME_LOG("%d", u16Ret);
        return 1;
    }
    CTimeNotice clNotice;
    clNotice.Add(TIME_NOTE_ZONE_ID, 2, u16ZoneId);
    clNotice.Add(TIME_NOTE_ZONE_CODE, 1, GetZoneCode());
    Notify(clNotice);
    return 0;
}
