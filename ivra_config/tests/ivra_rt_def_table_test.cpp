/*
 * The product's real-time definition table: its rows' static signals and
 * dead-band entries as the product defines them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ivra_rt_def_table.h"

namespace {

struct StaticRow {
    u16 u16Type;   /* 0: a row without static signals */
    std::vector<u16> sigs;
};

std::vector<u16> Range(u16 u16From, u16 u16To)
{
    std::vector<u16> out;
    for (u32 i = u16From; i <= u16To; ++i) {
        out.push_back(static_cast<u16>(i));
    }
    return out;
}

float FloatOf(u32 u32Bits)
{
    float f = 0;
    memcpy(&f, &u32Bits, 4);
    return f;
}

TEST(RtDefTable, StaticSignalsOfEveryRow)
{
    std::vector<u16> row17 = {0x1080, 0x1081, 0x1082, 0x1117};
    for (u16 s : Range(0x1119, 0x1121)) {
        row17.push_back(s);
    }
    const StaticRow kRows[IVRA_BIN_RT_DEF_ROWS] = {
        {0, {}},
        {0x800A, {0x1001}},
        {0x8005, {0x1001, 0x1018}},
        {0x8014, {0x101D}},
        {0x8004, {0x1055, 0x1029, 0x1052, 0x1053, 0x1060, 0x1061, 0x1068, 0x1069, 0x1070, 0x1071, 0x10D1}},
        {0, {}},
        {0x8010, {0x1001}},
        {0x8009, {0x1001, 0x1003, 0x1016}},
        {0x800E, {0x1102}},
        {0, {}},
        {0, {}},
        {0x8002, {0x1052, 0x1014, 0x1012, 0x1017}},
        {0x8003, {0x1001, 0x1005, 0x1013, 0x1018, 0x1019, 0x1020, 0x1021, 0x1041, 0x1042, 0x1012, 0x1004, 0x105A}},
        {0x8001, {0x1101, 0x1102, 0x1122, 0x1261, 0x1190, 0x1242, 0x1244, 0x1246}},
        {0x800F, {0x1001, 0x1002, 0x1017, 0x101A}},
        {0, {}},
        {0x8022, {0x1004, 0x1010, 0x1021, 0x1027}},
        {0x8023, row17},
        {0x8011, {0x1006}},
        {0x8012, {0x101C}},
        {0, {}},
        {0x8018, {0x1038}},
        {0x9015, {0x1029}},
        {0x9014, {0x1029, 0x103E, 0x1055, 0x100B}},
    };
    for (u16 i = 0; i < IVRA_BIN_RT_DEF_ROWS; ++i) {
        SCOPED_TRACE(i);
        const BinRtDefRow &row = g_astBinRtDefTable[i];
        ASSERT_EQ(kRows[i].sigs.size(), row.u16Count1);
        const BinRtStaticSig *p = static_cast<const BinRtStaticSig *>(row.pList1);
        for (u16 k = 0; k < row.u16Count1; ++k) {
            EXPECT_EQ(kRows[i].u16Type, p[k].u16EquipType);
            EXPECT_EQ(kRows[i].sigs[k], p[k].u16SigId);
            EXPECT_EQ(1, p[k].u8Mode);
        }
    }
}

TEST(RtDefTable, DeadbandEntriesCountsTypesAndThresholds)
{
    const u16 kCounts[IVRA_BIN_RT_DEF_ROWS] = {0, 28, 8, 41, 7, 2, 16, 6, 0, 4, 0, 11, 10, 19, 11, 31, 12, 23, 2, 3, 0, 0, 7, 3};
    const u16 kTypes[IVRA_BIN_RT_DEF_ROWS] = {0,      0x800A, 0x8005, 0x8014, 0x8004, 0x800B, 0x8010, 0x8009,
                                              0,      0x800C, 0,      0x8002, 0x8003, 0x8001, 0x800F, 0x8033,
                                              0x8022, 0x8023, 0x8011, 0x8012, 0,      0,      0x9015, 0x9014};
    const float kFloats[] = {0.05f, 0.1f, 0.2f, 0.5f, 1.0f, 2.0f, 5.0f, 10.0f, 100.0f};
    const u32 kInts[] = {1, 2, 10, 50, 100};
    u32 u32All = 0;
    for (u16 i = 0; i < IVRA_BIN_RT_DEF_ROWS; ++i) {
        SCOPED_TRACE(i);
        const BinRtDefRow &row = g_astBinRtDefTable[i];
        ASSERT_EQ(kCounts[i], row.u16Count2);
        const BinRtDeadband *p = static_cast<const BinRtDeadband *>(row.pList2);
        for (u16 k = 0; k < row.u16Count2; ++k) {
            EXPECT_EQ(kTypes[i], p[k].u16EquipType);
            const u32 t = p[k].u32DataType;
            EXPECT_TRUE(t == 5 || t == 7 || t == 8) << t;
            bool bKnown = false;
            for (float f : kFloats) {
                bKnown = bKnown || (t == 8 && FloatOf(p[k].u32Threshold) == f);
            }
            for (u32 v : kInts) {
                bKnown = bKnown || (t != 8 && p[k].u32Threshold == v);
            }
            EXPECT_TRUE(bKnown) << std::hex << p[k].u16SigId;
        }
        u32All += row.u16Count2;
    }
    EXPECT_EQ(244u, u32All);
}

TEST(RtDefTable, TellingRows)
{
    struct Entry {
        u16 u16Sig;
        u32 u32Type;
        float fThreshold;
    };
    std::vector<Entry> system = {{0x1101, 8, 0.2f}, {0x1102, 8, 1}, {0x1103, 8, 5}, {0x1133, 8, 5}, {0x1134, 8, 5},
                                 {0x1135, 8, 5},    {0x1132, 8, 1}, {0x1136, 8, 1}, {0x1137, 8, 1}, {0x1138, 8, 1},
                                 {0x1262, 8, 5},    {0x1263, 8, 5}, {0x1264, 8, 5}, {0x1221, 5, 1}, {0x1261, 8, 1},
                                 {0x1113, 8, 2},    {0x1114, 8, 10}, {0x1180, 8, 2}, {0x1181, 8, 2}};
    std::vector<Entry> f = {{0x1001, 5, 1}, {0x1002, 5, 1}};
    for (u16 s : Range(0x1003, 0x1007)) {
        f.push_back({s, 5, 100});
    }
    f.insert(f.end(), {{0x100A, 7, 2}, {0x100B, 7, 2}, {0x1017, 5, 1}, {0x101A, 5, 1}});
    std::vector<Entry> e14 = {{0x1050, 5, 1}};
    for (u16 s : Range(0x1005, 0x101C)) {
        e14.push_back({s, 8, 0.2f});
    }
    for (u16 s : Range(0x1040, 0x104F)) {
        e14.push_back({s, 8, 0.2f});
    }
    const struct {
        u16 u16Row;
        std::vector<Entry> entries;
    } kRows[] = {{13, system}, {14, f}, {3, e14}};
    for (const auto &r : kRows) {
        SCOPED_TRACE(r.u16Row);
        const BinRtDefRow &row = g_astBinRtDefTable[r.u16Row];
        ASSERT_EQ(r.entries.size(), row.u16Count2);
        const BinRtDeadband *p = static_cast<const BinRtDeadband *>(row.pList2);
        for (size_t k = 0; k < r.entries.size(); ++k) {
            EXPECT_EQ(r.entries[k].u16Sig, p[k].u16SigId);
            EXPECT_EQ(r.entries[k].u32Type, p[k].u32DataType);
            const float fGot = (p[k].u32DataType == 8) ? FloatOf(p[k].u32Threshold) : static_cast<float>(p[k].u32Threshold);
            EXPECT_EQ(r.entries[k].fThreshold, fGot) << std::hex << p[k].u16SigId;
        }
    }
    BinPluginStartCfg stCfg{};
    stCfg.u16RtDefCount = IVRA_BIN_RT_DEF_ROWS;
    stCfg.pRtDefTable = g_astBinRtDefTable;
    EXPECT_EQ(0u, CBinFrame::CheckStartCfg(&stCfg)) << "every row's lists are there";
}

}  // namespace
