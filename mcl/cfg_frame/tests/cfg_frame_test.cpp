/*
 * The configuration-item registry: item groups with their descriptions,
 * the relay table's names and the number of relays offered.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "ivra_cfg.h"

namespace {

class CfgFrameTest : public ::testing::Test {
protected:
    void SetUp() override { IvraGetCfgInstance()->ResetForTest(); }
    void TearDown() override { IvraGetCfgInstance()->ResetForTest(); }
};

CfgResourceRow g_astRows[] = {
    {0x8001, 1, 0, 0, 2, {0}, {0}},
    {0x8001, 1, 0x2350, 0xBF00, 0x4B, {0}, {0}},
    {0x8001, 1, 0x2351, 0xBF01, 0x4C, {0}, {0}},
    {0x8001, 1, 0x2352, 0xBF02, 0x4D, {0}, {0}},
};
const CfgResourceTable g_stTable = {4, g_astRows, nullptr};

TEST_F(CfgFrameTest, RelayCountNeedsOneRowMoreThanTheCount)
{
    CIvraCfgModule *pCfg = IvraGetCfgInstance();
    EXPECT_EQ(1, pCfg->SetRelayCount(2)) << "no relay table yet";
    EXPECT_EQ(nullptr, pCfg->GetRelayTable());
    ASSERT_EQ(0, pCfg->SetResourceTable(&g_stTable));
    EXPECT_EQ(&g_stTable, pCfg->GetRelayTable());
    EXPECT_EQ(0, pCfg->SetRelayCount(3));
    EXPECT_EQ(3, pCfg->GetRelayCount());
    EXPECT_EQ(1, pCfg->SetRelayCount(4)) << "four relays need five rows";
    EXPECT_EQ(3, pCfg->GetRelayCount());
}

TEST_F(CfgFrameTest, RelayNamesByCodeInEveryLanguage)
{
    CIvraCfgModule *pCfg = IvraGetCfgInstance();
    EXPECT_EQ(nullptr, pCfg->GetRelayName(0x4B, 0));
    ASSERT_EQ(0, pCfg->SetResourceTable(&g_stTable));
    for (u8 u8Lang = 0; u8Lang < CFG_LANGUAGES; ++u8Lang) {
        ASSERT_NE(nullptr, pCfg->GetRelayName(0x4D, u8Lang));
        EXPECT_STREQ("ALM3", pCfg->GetRelayName(0x4D, u8Lang));
    }
    EXPECT_STREQ("ALM1", pCfg->GetRelayName(0x4B, 0));
    EXPECT_EQ(nullptr, pCfg->GetRelayName(2, 0)) << "row 0 is no relay";
    EXPECT_EQ(nullptr, pCfg->GetRelayName(0x99, 0));
    EXPECT_EQ(nullptr, pCfg->GetRelayName(0x4B, CFG_LANGUAGES));
}

TEST_F(CfgFrameTest, ItemGroupsAreFoundByTypeAndSignalTheLaterFirst)
{
    CIvraCfgModule *pCfg = IvraGetCfgInstance();
    static const char *const kNames[CFG_LANGUAGES] = {"A", "A", "A", "A", "A", "A", "A", "A", "A"};
    static const CfgItemDesc kFirst[] = {{0x224B, kNames, kNames, nullptr, "[ID0=0]", 0}};
    static const CfgItemDesc kSecond[] = {{0x224C, kNames, kNames, nullptr, "[ID0=0]/[ID9=1]", 1},
                                          {0x224B, kNames, kNames, nullptr, "[ID0=0]/[ID9=1]", 1}};
    static const CfgItemGroup stFirst = {{0x8001, 9}, nullptr, 1, kFirst};
    static const CfgItemGroup stSecond = {{0x8001, 9}, nullptr, 2, kSecond};
    static const CfgItemGroup stEmpty = {{0x8001, 9}, nullptr, 0, kFirst};
    EXPECT_EQ(1, pCfg->RegisterItem(static_cast<const CfgItemGroup *>(nullptr)));
    EXPECT_EQ(1, pCfg->RegisterItem(&stEmpty));
    ASSERT_EQ(0, pCfg->RegisterItem(&stFirst));
    EXPECT_EQ(&kFirst[0], pCfg->FindItem(0x8001, 0x224B));
    ASSERT_EQ(0, pCfg->RegisterItem(&stSecond));
    EXPECT_EQ(&kSecond[1], pCfg->FindItem(0x8001, 0x224B));
    EXPECT_EQ(&kSecond[0], pCfg->FindItem(0x8001, 0x224C));
    EXPECT_EQ(nullptr, pCfg->FindItem(0x8004, 0x224B));
    EXPECT_EQ(nullptr, pCfg->FindItem(0x8001, 0x224D));
}

}  // namespace

namespace {

TEST_F(CfgFrameTest, RelayItemIsTheFirstThreeFieldsOfTheRelaysRow)
{
    CIvraCfgModule *pCfg = IvraGetCfgInstance();
    u16 u16Type = 7, u16Equip = 7, u16Sig = 7;
    EXPECT_EQ(1, pCfg->GetRelayItem(&u16Type, &u16Equip, &u16Sig, 0xBF01)) << "no relay table yet";
    ASSERT_EQ(0, pCfg->SetResourceTable(&g_stTable));
    ASSERT_EQ(0, pCfg->GetRelayItem(&u16Type, &u16Equip, &u16Sig, 0xBF02));
    EXPECT_EQ(0x8001, u16Type);
    EXPECT_EQ(1, u16Equip);
    EXPECT_EQ(0x2352, u16Sig);
    u16Sig = 7;
    EXPECT_EQ(1, pCfg->GetRelayItem(&u16Type, &u16Equip, &u16Sig, 0xBF07));
    EXPECT_EQ(7, u16Sig);
    EXPECT_EQ(2, pCfg->GetResourceRow(0xBF01));
    EXPECT_EQ(0xBF02, pCfg->GetResourceByRow(3));
}

TEST_F(CfgFrameTest, DataTypeFromTheGroupsAndDecimalsUnknown)
{
    static const CfgSigItem kSamples[] = {{0x1001, 8, 0}};
    static const CfgSigItem kSets[] = {{0x2001, 3, 0}};
    static const CfgSigGroup kGroup = {1, kSamples, 1, kSets};
    static const CfgSigGroup *const kGroups[] = {&kGroup};
    CIvraCfgModule *pCfg = IvraGetCfgInstance();
    ASSERT_EQ(0, pCfg->RegisterGroups(0x8077, kGroups, 1));
    EXPECT_EQ(8, pCfg->GetDataType(0x8077, 0x1001));
    EXPECT_EQ(3, pCfg->GetDataType(0x8077, 0x2001));
    /* no group lists it and no instance of the type is present */
    EXPECT_EQ(0, pCfg->GetDataType(0x8077, 0x1002));
    EXPECT_EQ(0, CfgSigDataType(0x8077, 0, 0x1002));
    EXPECT_EQ(8, CfgSigDataType(0x8077, 0, 0x1001));
    EXPECT_EQ(0, pCfg->GetDecimals(0x8077, 0x1001));
}

}  // namespace
