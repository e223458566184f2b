/*
 * The constant tables of the system equipment, the battery group and the
 * battery string against the composition their descriptions give: kinds,
 * data types, flag words, expressions and debounce pairs, unique ids, and
 * relation tables without empty rows.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>

#include "batt_tables.h"
#include "ivra_public.h"
#include "system_equip_tables.h"

namespace {

struct Composition {
    std::map<std::pair<u8, u8>, u32> kindType;   /* (kind, data type) -> count */
    std::map<u16, u32> flags;                     /* settings' flag words */
    std::map<std::pair<u16, u16>, u32> delays;    /* sampled debounce pairs other than (0, 0) */
    u32 u32Expressions = 0;
    bool bUniqueIds = true;
};

Composition Compose(const EquipSigDesc *pstTable, u32 u32Count)
{
    Composition c;
    std::set<u16> ids;
    for (u32 i = 0; i < u32Count; ++i) {
        const EquipSigDesc &d = pstTable[i];
        c.bUniqueIds = ids.insert(d.u16SigId).second && c.bUniqueIds;
        ++c.kindType[{d.u8Kind, d.u8DataType}];
        if (d.u8Kind == SIG_KIND_SETTING && d.pAttr != nullptr) {
            const auto *pstSet = static_cast<const EquipSigSetAttr *>(d.pAttr);
            EXPECT_EQ(d.u16SigId, pstSet->u16SigId);
            ++c.flags[pstSet->u16Flags];
        }
        if (d.u8Kind == SIG_KIND_SAMPLE && d.pAttr != nullptr) {
            const auto *pstSample = static_cast<const EquipSigSampleAttr *>(d.pAttr);
            EXPECT_EQ(d.u16SigId, pstSample->u16SigId);
            c.u32Expressions += (pstSample->pszExpr != nullptr) ? 1 : 0;
            if (pstSample->u16OnDelay != 0 || pstSample->u16OffDelay != 0) {
                ++c.delays[{pstSample->u16OnDelay, pstSample->u16OffDelay}];
            }
        }
    }
    return c;
}

template <typename Table>
void ExpectNoEmptyRelation(const Table &stTable, u32 u32Count)
{
    ASSERT_EQ(u32Count, stTable.u32Count);
    for (u32 i = 0; i < u32Count; ++i) {
        EXPECT_NE(0, stTable.astEntries[i].u16SigId) << "row " << i;
    }
}

TEST(EquipTables, SystemEquipment)
{
    const Composition c = Compose(g_astSysSigs, SYS_SIG_COUNT);
    EXPECT_TRUE(c.bUniqueIds);
    EXPECT_EQ(40u, (c.kindType.at({SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT})));
    EXPECT_EQ(111u, (c.kindType.at({SIG_KIND_SAMPLE, IVRA_TYPE_U32})));
    EXPECT_EQ(11u, (c.kindType.at({SIG_KIND_SAMPLE, IVRA_TYPE_RAW})));
    EXPECT_EQ(213u, (c.kindType.at({SIG_KIND_SETTING, IVRA_TYPE_U32})));
    EXPECT_EQ(43u, (c.kindType.at({SIG_KIND_SETTING, IVRA_TYPE_FLOAT})));
    EXPECT_EQ(1u, (c.kindType.at({SIG_KIND_SETTING, IVRA_TYPE_S32})));
    EXPECT_EQ(3u, (c.kindType.at({SIG_KIND_SETTING, IVRA_TYPE_RAW})));
    ExpectNoEmptyRelation(g_stSysEquipRelTable, SYS_REL_COUNT);
    EXPECT_EQ(3, g_stSysEquipRelTable.astEntries[18].u16EquipId);
    EXPECT_EQ(0x1021, g_stSysEquipRelTable.astEntries[18].u16SigId);
    EXPECT_EQ(49, g_stSysEquipRelTable.astEntries[39].u16EquipId);
    std::set<u16> alarms;
    u32 u32Flagged = 0;
    u32 u32WithoutExpr = 0;
    for (const EquipAlarmDesc &a : g_astSysAlarms) {
        EXPECT_TRUE(alarms.insert(a.u16AlarmId).second) << std::hex << a.u16AlarmId;
        u32Flagged += ((a.u16Flags & 0x8u) != 0) ? 1 : 0;
        u32WithoutExpr += (a.pszGenerateExpr == nullptr) ? 1 : 0;
    }
    EXPECT_EQ(SYS_ALARM_COUNT, alarms.size());
    EXPECT_EQ(91u, u32Flagged);
    EXPECT_EQ(5u, u32WithoutExpr);   /* the four DC voltage alarms and 0xF001 */
}

TEST(EquipTables, BatteryGroup)
{
    const Composition c = Compose(g_astBattGroupSigs, BATT_GROUP_SIG_COUNT);
    EXPECT_TRUE(c.bUniqueIds);
    u32 u32Sampled = 0;
    std::map<u8, u32> types;
    for (const auto &kt : c.kindType) {
        u32Sampled += (kt.first.first == SIG_KIND_SAMPLE) ? kt.second : 0;
        types[kt.first.second] += kt.second;
    }
    EXPECT_EQ(206u, u32Sampled);
    EXPECT_EQ(261u, types[IVRA_TYPE_U32]);
    EXPECT_EQ(241u, types[IVRA_TYPE_FLOAT]);
    EXPECT_EQ(2u, types[IVRA_TYPE_RAW]);
    const std::map<u16, u32> kFlags = {{5, 187}, {7, 65}, {4, 40}, {6, 4}, {3, 1}, {2, 1}};
    EXPECT_EQ(kFlags, c.flags);
    EXPECT_EQ(28u, c.u32Expressions);
    const std::map<std::pair<u16, u16>, u32> kDelays = {{{50, 50}, 12}, {{100, 60}, 12}, {{300, 60}, 12},
                                                        {{100, 100}, 6}, {{600, 60}, 1},  {{250, 60}, 1}};
    EXPECT_EQ(kDelays, c.delays);
    ExpectNoEmptyRelation(g_stBattGroupRelTable, BATT_GROUP_REL_COUNT);
    EXPECT_EQ(1, g_stBattGroupRelTable.astEntries[157].u16EquipId);
    EXPECT_EQ(0x1125, g_stBattGroupRelTable.astEntries[157].u16SigId);
    std::set<u16> alarms;
    for (const EquipAlarmDesc &a : g_astBattGroupAlarms) {
        EXPECT_TRUE(alarms.insert(a.u16AlarmId).second) << std::hex << a.u16AlarmId;
    }
}

TEST(EquipTables, BatteryString)
{
    const Composition c = Compose(g_astBattStringSigs, BATT_STRING_SIG_COUNT);
    EXPECT_TRUE(c.bUniqueIds);
    EXPECT_EQ(13u, (c.kindType.at({SIG_KIND_SETTING, IVRA_TYPE_U32})));
    const std::map<u16, u32> kFlags = {{7, 12}, {4, 1}};
    EXPECT_EQ(kFlags, c.flags);
    EXPECT_EQ(1u, c.u32Expressions);
    ExpectNoEmptyRelation(g_stBattStringRelTable, BATT_STRING_REL_COUNT);
}

}  // namespace
