/*
 * The configuration-item registry: the registration of type records (order,
 * the same lists twice, the 33rd type, a record added while others read),
 * the record's language count, widths and alarm lists, the relay table's
 * names and the number of relays offered.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "board_fixture.h"
#include "ivra_cfg.h"
#include "ivra_log.h"
#include "run_log.h"

namespace {

// Exercises the configuration registry through IvraGetCfgInstance, using constant tables and
// records defined next to the tests that need them. The registry outlives a single test, so both
// fixtures reset it before and after each one; otherwise registered types or a reduced relay count
// would leak into the next test. Relay tests set a relay table and then look rows up by device id,
// index or setting signal. Record tests register type records first and then search them by type
// and signal or alarm id. One test runs a reader thread against ongoing registrations.
class CfgFrameTest : public ::testing::Test {
protected:
    void SetUp() override { CIvraCfgModule::GetInstance()->ResetForTest(); }
    void TearDown() override { CIvraCfgModule::GetInstance()->ResetForTest(); }
};

/* Row 0 (no relay) and twelve relays; relay n is named by signal 0x2430 + n - 1 and its state is 0x2391 + n - 1. */
#define DO_ROW(n, dev) \
    {0x8001, 1, static_cast<u16>(0x2350 + (n) - 1), dev, static_cast<u16>(0x4B + (n) - 1), \
     {0x8001, 1, static_cast<u16>(0x2391 + (n) - 1)}, {0x8001, 1, static_cast<u16>(0x2430 + (n) - 1)}}
// For example, DO_ROW(9, 0xBF19) has setting signal 0x2358, text id 0x53, state signal 0x2399 and
// name signal 0x2438. The device ids jump from 0xBF07 to 0xBF19 after relay 8, so an id cannot be
// computed from the row index, and 0xBF08 serves the tests as an unknown key.
CfgDoRow g_astRows[13] = {
    {0x8001, 1, 0, 0, 2, {0}, {0}},
    DO_ROW(1, 0xBF00), DO_ROW(2, 0xBF01), DO_ROW(3, 0xBF02),  DO_ROW(4, 0xBF03),  DO_ROW(5, 0xBF04),  DO_ROW(6, 0xBF05),
    DO_ROW(7, 0xBF06), DO_ROW(8, 0xBF07), DO_ROW(9, 0xBF19), DO_ROW(10, 0xBF1A), DO_ROW(11, 0xBF1B), DO_ROW(12, 0xBF1C),
};
#undef DO_ROW
// The same signal appears under two types with different values, so a search that ignored the type
// would give 5 for both.
const CfgDoPair kPairs[] = {{0x8001, 0x283D, 5}, {0x8004, 0x283D, 6}};
// 13 and 2 are the lengths of g_astRows and kPairs and have to change with them.
const CfgDoTable g_stTable = {13, 2, g_astRows, kPairs,
                              {{0x8001, 1, 0x224B}, {0x8001, 1, 0x224C}, {0x8001, 1, 0x224D}, {0x8001, 1, 0x224E}}};

/* The names of relays 2 and 9 (their name signals). */
const char *const kAlm2Long[CFG_LANGUAGES] = {"Alarm Relay 2", "Alarm Relay 2", "Alarm Relay 2", "Alarm Relay 2",
                                              "Alarm Relay 2", "Alarm Relay 2", "Alarm Relay 2", "Alarm Relay 2",
                                              "Alarm Relay 2"};
const char *const kAlm2Short[CFG_LANGUAGES] = {"ALM2", "ALM2", "ALM2", "ALM2", "ALM2", "ALM2", "ALM2", "ALM2", "ALM2"};
// 0x2431 is the name signal of relay 2 (0x2430 + 2 - 1).
const CfgSettingItem kRelayNames[] = {
    {0x2431, CFG_BITS(0, CFG_TYPE_U32), 0, kAlm2Long, kAlm2Short, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
     nullptr, nullptr}};
// The record carries one setting and no sampled signals, so a relay name has to be found among the
// settings.
const CfgTypeRecord kRelayNameRecord = {0x8001, CFG_LANGUAGES, nullptr, nullptr, 0, nullptr, 1, kRelayNames};

// SetDoTable is not called here, so each query must give its empty result instead of reading a
// table.
TEST_F(CfgFrameTest, RelayTableWithoutTableGivesTheEmptyResults)
{
    CIvraCfg *pCfg = IvraGetCfgInstance();
    // Starts at a real address so that the null expected later proves that the call cleared it.
    const u16(*pau16Extra)[3] = &g_stTable.aau16Severity[0];
    CfgSigRef stRef = {7, 7, 7};
    u16 au16State[3] = {7, 7, 7};
    // This is the setting of relay 2, which would be found if the table were set.
    const CfgSigRef stSetting = {0x8001, 1, 0x2351};
    EXPECT_EQ(0, pCfg->GetDoCount());
    EXPECT_EQ(nullptr, pCfg->GetDoRows());
    // Not found is -1 because 0 is a valid index, that of row 0.
    EXPECT_EQ(-1, pCfg->FindDoIndex(0xBF01));
    EXPECT_EQ(0, pCfg->GetDoDevId(1));
    EXPECT_EQ(0, pCfg->GetDoTextId(0xBF01));
    EXPECT_EQ(nullptr, pCfg->GetDoName(0xBF01, 0));
    EXPECT_EQ(0, pCfg->FindDoPairValue(0x8001, 0x283D));
    EXPECT_EQ(1, pCfg->SetDoCount(2));
    EXPECT_EQ(1, pCfg->GetDoTestSignal(0xBF01, au16State));
    EXPECT_EQ(0, pCfg->GetDoExtraSignals(&pau16Extra));
    EXPECT_EQ(nullptr, pau16Extra);
    EXPECT_EQ(0, pCfg->FindDoDevId(&stSetting));
    EXPECT_EQ(1, pCfg->GetDoSignal(&stRef, 0xBF01));
    // A failed look-up leaves the caller's structure as it was.
    EXPECT_EQ(7, stRef.u16SigId);
}

TEST_F(CfgFrameTest, RelayLookUpsByKeyIndexAndSetting)
{
    CIvraCfg *pCfg = IvraGetCfgInstance();
    pCfg->SetDoTable(&g_stTable);
    // The relay table holds only the signal of a name; the text comes from the registered record,
    // so the name checks below need this registration.
    ASSERT_EQ(0, pCfg->RegisterItem(&kRelayNameRecord));
    EXPECT_EQ(13, pCfg->GetDoCount());
    EXPECT_EQ(g_astRows, pCfg->GetDoRows());
    EXPECT_EQ(2, pCfg->FindDoIndex(0xBF01));
    EXPECT_EQ(0, pCfg->FindDoIndex(0)) << "row 0 stands for no relay";
    EXPECT_EQ(-1, pCfg->FindDoIndex(0xBF08));
    EXPECT_EQ(0xBF19, pCfg->GetDoDevId(9));
    // The rows end at index 12, so 13 is the first index outside the table.
    EXPECT_EQ(0, pCfg->GetDoDevId(13));
    EXPECT_EQ(0x4C, pCfg->GetDoTextId(0xBF01));
    // The key 0xBF01 leads to row 2, its name signal 0x2431 and then the descriptor in
    // kRelayNames.
    EXPECT_STREQ("Alarm Relay 2", pCfg->GetDoName(0xBF01, 0));
    EXPECT_STREQ("ALM2", pCfg->GetDoShortName(0xBF01, 8));
    EXPECT_EQ(nullptr, pCfg->GetDoShortName(0xBF02, 0)) << "relay 3's name signal has no name";
    EXPECT_EQ(nullptr, pCfg->GetDoName(0xBF08, 0));
    EXPECT_EQ(6, pCfg->FindDoPairValue(0x8004, 0x283D));
    // The arguments are swapped: type and signal must each match their own field.
    EXPECT_EQ(0, pCfg->FindDoPairValue(0x283D, 0x8004));
    u16 au16State[3] = {};
    ASSERT_EQ(0, pCfg->GetDoTestSignal(0xBF1C, au16State));
    EXPECT_EQ(0x8001, au16State[0]);
    EXPECT_EQ(1, au16State[1]);
    // Relay 12 has the state signal 0x2391 + 11 = 0x239C.
    EXPECT_EQ(0x239C, au16State[2]);
    const u16(*pau16Extra)[3] = nullptr;
    // Each extra signal is a triple of type, equipment id and signal id, so index 2 is the signal.
    ASSERT_EQ(4, pCfg->GetDoExtraSignals(&pau16Extra));
    ASSERT_NE(nullptr, pau16Extra);
    EXPECT_EQ(0x224B, pau16Extra[0][2]);
    EXPECT_EQ(0x224E, pau16Extra[3][2]);
    EXPECT_EQ(1, pau16Extra[3][1]);
    const CfgSigRef stSetting = {0x8001, 1, 0x2352};
    // 0x2352 is 0x2350 + 3 - 1, the setting of relay 3, whose device id is 0xBF02. GetDoSignal
    // below goes the opposite way and must give the same triple.
    EXPECT_EQ(0xBF02, pCfg->FindDoDevId(&stSetting));
    const CfgSigRef stOther = {0x8001, 2, 0x2352};
    EXPECT_EQ(0, pCfg->FindDoDevId(&stOther)) << "the equipment id is part of the setting";
    CfgSigRef stRef = {};
    ASSERT_EQ(0, pCfg->GetDoSignal(&stRef, 0xBF02));
    EXPECT_EQ(0x8001, stRef.u16EquipTypeId);
    EXPECT_EQ(1, stRef.u16EquipId);
    EXPECT_EQ(0x2352, stRef.u16SigId);
}

TEST_F(CfgFrameTest, RelayCountOnlyShrinksAndHidesTheRowsBeyond)
{
    CIvraCfg *pCfg = IvraGetCfgInstance();
    // The shared table is const and keeps its 13 rows, so the reduced count has to be held by the
    // registry.
    pCfg->SetDoTable(&g_stTable);
    EXPECT_EQ(1, pCfg->SetDoCount(13)) << "13 relays need 14 rows";
    EXPECT_EQ(13, pCfg->GetDoCount());
    // The argument counts relays, while GetDoCount counts rows including row 0: 8 relays leave 9
    // rows.
    ASSERT_EQ(0, pCfg->SetDoCount(8));
    EXPECT_EQ(9, pCfg->GetDoCount());
    // Row 9 is still present in g_astRows, but index 9 now lies outside the rows in use.
    EXPECT_EQ(0, pCfg->GetDoDevId(9));
    EXPECT_EQ(0xBF07, pCfg->GetDoDevId(8));
    EXPECT_EQ(-1, pCfg->FindDoIndex(0xBF19)) << "a key only in rows beyond those in use";
    // 0x2358 belongs to relay 9, so the search by setting has to stop at the reduced count as
    // well.
    const CfgSigRef stSetting = {0x8001, 1, 0x2358};
    EXPECT_EQ(0, pCfg->FindDoDevId(&stSetting));
    CfgSigRef stRef = {};
    EXPECT_EQ(1, pCfg->GetDoSignal(&stRef, 0xBF19));
    EXPECT_EQ(1, pCfg->SetDoCount(12)) << "the rows in use were reduced to 9";
    EXPECT_EQ(9, pCfg->GetDoCount());
    EXPECT_EQ(0, pCfg->SetDoCount(8)) << "the same count again";
    // No relays at all is a valid count.
    ASSERT_EQ(0, pCfg->SetDoCount(0));
    EXPECT_EQ(1, pCfg->GetDoCount()) << "row 0 only";
}

#define NINE(text) text, text, text, text, text, text, text, text, text
const char *const kA[CFG_LANGUAGES] = {NINE("A")};
const char *const kB[CFG_LANGUAGES] = {NINE("B")};

/* A record of one sampled signal of the given names. */
CfgSampleItem Sample(u16 u16SigId, const char *const *ppszNames)
{
    // The names go into the slot that GetSigShortName reads, which is why tests built on this
    // helper ask for short names.
    return CfgSampleItem{u16SigId, CFG_BITS(0, CFG_TYPE_U32), 0, nullptr, ppszNames, nullptr, nullptr, nullptr};
}

TEST_F(CfgFrameTest, RecordsOfATypeAreSearchedInRegistrationOrderTheFirstWins)
{
    CIvraCfg *pCfg = IvraGetCfgInstance();
    // Signal 0x1001 is in both lists under different names, so the text returned tells which
    // record was used; 0x1002 is only in the second.
    static const CfgSampleItem kFirst[] = {Sample(0x1001, kA)};
    static const CfgSampleItem kSecond[] = {Sample(0x1002, kB), Sample(0x1001, kB)};
    static const CfgAlarmItem kAlarms[] = {{0x0101, 1, 0, nullptr, kB, nullptr, nullptr}};
    static const CfgTypeRecord stFirst = {0x8001, 9, kA, nullptr, 1, kFirst};
    static const CfgTypeRecord stSecond = {0x8001, 9, kB, nullptr, 2, kSecond};
    // Differs from stFirst only in the type's names. It is still refused as a duplicate, so those
    // names do not count in the comparison.
    static const CfgTypeRecord stSameLists = {0x8001, 9, kB, nullptr, 1, kFirst};
    // Shares the samples of stFirst but adds an alarm list; one differing list is enough to be
    // accepted.
    static const CfgTypeRecord stOtherAlarms = {0x8001, 9, kB, nullptr, 1, kFirst, 0, nullptr, 0, nullptr, 1, kAlarms};
    EXPECT_EQ(1, pCfg->RegisterItem(nullptr));
    u16 u16Count = 77;
    EXPECT_EQ(nullptr, pCfg->GetGroup(0x8001, &u16Count));
    EXPECT_EQ(77, u16Count) << "the count is written only for a known type";
    ASSERT_EQ(0, pCfg->RegisterItem(&stFirst));
    EXPECT_EQ(1, pCfg->RegisterItem(&stFirst)) << "the same record twice";
    EXPECT_EQ(1, pCfg->RegisterItem(&stSameLists)) << "another record with the same four lists";
    ASSERT_EQ(0, pCfg->RegisterItem(&stSecond));
    ASSERT_EQ(0, pCfg->RegisterItem(&stOtherAlarms)) << "the same signals with other alarms";
    EXPECT_STREQ("A", pCfg->GetSigShortName(0x8001, 1, 0x1001, 0)) << "the first record's descriptor wins";
    EXPECT_STREQ("B", pCfg->GetSigShortName(0x8001, 1, 0x1002, 0)) << "the second record is searched after";
    EXPECT_STREQ("A", pCfg->GetEquipTypeNameByTypeId(0x8001, 0)) << "the first record names the type";
    // Only the third accepted record has alarms, so the search must go past the first two.
    EXPECT_EQ(0x8001, pCfg->FindAlarmEquipType(0x0101));
    const CfgTypeRecord *const *ppstRecords = pCfg->GetGroup(0x8001, &u16Count);
    ASSERT_NE(nullptr, ppstRecords);
    // The refused registrations leave no entry behind.
    ASSERT_EQ(3, u16Count);
    // The group holds the callers' own pointers, not copies, so a record must outlive its
    // registration; the records here are static for that reason.
    EXPECT_EQ(&stFirst, ppstRecords[0]);
    EXPECT_EQ(&stSecond, ppstRecords[1]);
    EXPECT_EQ(&stOtherAlarms, ppstRecords[2]);
    EXPECT_EQ(nullptr, pCfg->GetSigShortName(0x8004, 1, 0x1001, 0));
    EXPECT_EQ(nullptr, pCfg->GetSigShortName(0x8001, 1, 0x1003, 0));
}

/* On a board, for the run log. */
class CfgFrameLogTest : public zevtest::BoardTest {
protected:
    void SetUp() override
    {
        // The board comes up before the registry is reset, and TearDown undoes this in reverse
        // order.
        BoardTest::SetUp();
        CIvraCfgModule::GetInstance()->ResetForTest();
    }
    void TearDown() override
    {
        CIvraCfgModule::GetInstance()->ResetForTest();
        BoardTest::TearDown();
    }
};

TEST_F(CfgFrameLogTest, AThirtyThirdTypeIsRefusedLoggedAndTheThirtyTwoStay)
{
    // The log has to be open before the refused registration, whose message is awaited below.
    ASSERT_TRUE(zevtest::OpenRunLog(IVRA_LOG_ERR));
    CIvraCfg *pCfg = IvraGetCfgInstance();
    static CfgSampleItem s_astItems[33];
    // One record more than there are items: the last one is filled later and reuses item 32. Both
    // arrays are static because the registry keeps pointers to the records.
    static CfgTypeRecord s_astRecords[34];
    for (u16 i = 0; i < 33; ++i) {
        s_astItems[i] = Sample(static_cast<u16>(0x1001 + i), kA);
        // Types run from 0x8100 to 0x8120 and their signals from 0x1001 to 0x1021, so each type
        // has a signal of its own.
        s_astRecords[i] = CfgTypeRecord{static_cast<u16>(0x8100 + i), 9, nullptr, nullptr, 1, &s_astItems[i]};
    }
    // Fills the registry to its limit with the types 0x8100 to 0x811F.
    for (u16 i = 0; i < 32; ++i) {
        ASSERT_EQ(0, pCfg->RegisterItem(&s_astRecords[i])) << i;
    }
    EXPECT_EQ(1, pCfg->RegisterItem(&s_astRecords[32])) << "a 33rd type";
    EXPECT_TRUE(zevtest::WaitForLog("Cfg: record of type 0x8120 dropped, 32 types registered"));
    // The count pointer may be null when only the group is of interest.
    EXPECT_EQ(nullptr, pCfg->GetGroup(0x8120, nullptr));
    EXPECT_EQ(nullptr, pCfg->GetSigShortName(0x8120, 1, 0x1021, 0));
    /* a second record of a known type still has room */
    s_astRecords[33] = CfgTypeRecord{0x8100, 9, nullptr, nullptr, 1, &s_astItems[32]};
    EXPECT_EQ(0, pCfg->RegisterItem(&s_astRecords[33]));
    // Signal 0x1021 was unreachable under the refused type 0x8120 and is now found through the
    // second record of 0x8100.
    EXPECT_STREQ("A", pCfg->GetSigShortName(0x8100, 1, 0x1021, 0));
    EXPECT_STREQ("A", pCfg->GetSigShortName(0x811F, 1, 0x1020, 0));
}

/* Two records of one type: a record of two languages whose signals carry
 * descriptors, and a second one with more alarms. */
const char *const kTwoNames[CFG_LANGUAGES] = {"Volt", "Dianya", "not", "not", "not", "not", "not", "not", "not"};
// Null in language 1 forces the fallback to language 0. The "not" entries lie beyond the two
// languages that kTwoLanguages declares, so seeing one from that record means its language count
// was ignored.
const char *const kTwoUnits[CFG_LANGUAGES] = {"V", nullptr, "not", "not", "not", "not", "not", "not", "not"};
// Nine entries per text, one for each language: "On" is at index 9, and its missing translation
// for language 1 at index 10.
const char *const kTwoTexts[] = {"Off", "Guan", "not", "not", "not", "not", "not", "not", "not",
                                 "On",  nullptr, "not", "not", "not", "not", "not", "not", "not"};
// Pairs a text's start index with a value: index 0, "Off", stands for 0 and index 9, "On", for 1.
const char *const kTwoMap = "[ID0=0]/[ID9=1]";
// Names are given in the short-name slot only, and GetSigName is expected to return them too.
const CfgSampleItem kTwoSamples[] = {
    {0x1001, CFG_BITS(0, CFG_TYPE_FLOAT), 1, nullptr, kTwoNames, kTwoUnits, nullptr, nullptr},
    {0x1004, CFG_BITS(0, CFG_TYPE_ENUM), 0, nullptr, kTwoNames, nullptr, nullptr, &kTwoMap},
};
// The third number is the default level: 0x0102 gives 3, not the 2 before it.
const CfgAlarmItem kTwoAlarms[] = {{0x0101, 1, 1, nullptr, kTwoNames, nullptr, "SI1001>1"},
                                   {0x0102, 2, 3, nullptr, kTwoNames, nullptr, nullptr}};
const CfgAlarmItem kMoreAlarms[] = {{0x0103, 3, 0, nullptr, kTwoNames, nullptr, nullptr}};
const CfgTypeRecord kTwoLanguages = {0x8070, 2, kTwoNames, kTwoTexts, 2, kTwoSamples, 0, nullptr,
                                     0,      nullptr, 2, kTwoAlarms};
// Same type with nine languages and nothing but an alarm, so language 2 works for its alarm while
// the first record refuses it.
const CfgTypeRecord kMore = {0x8070, 9, nullptr, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 1, kMoreAlarms};

TEST_F(CfgFrameTest, AlarmListsAndTheRecordsLanguages)
{
    CIvraCfg *pCfg = IvraGetCfgInstance();
    EXPECT_EQ(0, pCfg->GetLanguageCount()) << "nothing registered";
    EXPECT_EQ(0, pCfg->GetAlarmCount(0x8070));
    // The type has three alarms; the fourth slot shows whether the list is written too far.
    u16 au16Ids[4] = {7, 7, 7, 7};
    EXPECT_EQ(1, pCfg->GetAlarmIdList(au16Ids, 0x8070)) << "an unregistered type";
    ASSERT_EQ(0, pCfg->RegisterItem(&kTwoLanguages));
    ASSERT_EQ(0, pCfg->RegisterItem(&kMore));
    EXPECT_EQ(2, pCfg->GetLanguageCount()) << "the first record's";

    EXPECT_EQ(3, pCfg->GetAlarmCount(0x8070)) << "over both records";
    EXPECT_EQ(1, pCfg->GetAlarmIdList(nullptr, 0x8070));
    // The call takes no array size, so the caller must provide room for GetAlarmCount entries.
    ASSERT_EQ(0, pCfg->GetAlarmIdList(au16Ids, 0x8070));
    EXPECT_EQ(0x0101, au16Ids[0]);
    EXPECT_EQ(0x0102, au16Ids[1]);
    EXPECT_EQ(0x0103, au16Ids[2]);
    EXPECT_EQ(7, au16Ids[3]) << "nothing past the count";
    EXPECT_EQ(0x8070, pCfg->FindAlarmEquipType(0x0103)) << "an alarm of the second record";
    EXPECT_STREQ("SI1001>1", pCfg->GetAlarmCondition(0x8070, 0x0101));
    EXPECT_EQ(nullptr, pCfg->GetAlarmCondition(0x8070, 0x0102));
    EXPECT_EQ(3, pCfg->GetAlarmDefaultLevel(0x8070, 0x0102));
    EXPECT_EQ(0, pCfg->GetAlarmDefaultLevel(0x8070, 0x0104)) << "an alarm without descriptor";

    /* language 1 is the record's last; language 2 lies beyond it */
    EXPECT_STREQ("Dianya", pCfg->GetSigName(0x8070, 1, 0x1001, 1));
    // The names array does hold an entry at index 2; the null comes from the record's language
    // count.
    EXPECT_EQ(nullptr, pCfg->GetSigName(0x8070, 1, 0x1001, 2));
    EXPECT_EQ(nullptr, pCfg->GetSigShortName(0x8070, 1, 0x1001, 2));
    EXPECT_EQ(nullptr, pCfg->GetAlarmName(0x8070, 1, 0x0101, 2));
    EXPECT_STREQ("not", pCfg->GetAlarmName(0x8070, 1, 0x0103, 2)) << "the second record has nine";
    EXPECT_STREQ("V", pCfg->GetSigUnit(0x8070, 1, 0x1001, 1)) << "a language without unit shows the English one";
    EXPECT_EQ(nullptr, pCfg->GetSigUnit(0x8070, 1, 0x1001, 2));
    EXPECT_EQ(nullptr, pCfg->GetSigUnitRaw(0x8070, 0x1001, 2));
    EXPECT_STREQ("Dianya", pCfg->GetEquipTypeNameByTypeId(0x8070, 1));
    EXPECT_EQ(nullptr, pCfg->GetEquipTypeNameByTypeId(0x8070, 2));
    // Value 1 maps to index 9, and language 1 to index 10, which is null, so the text is taken
    // from index 9.
    const u32 u32On = 1;
    char szText[16] = "kept";
    EXPECT_EQ(0, pCfg->ValueToText(0x8070, 0x1004, 1, &u32On, szText, sizeof(szText)));
    EXPECT_STREQ("On", szText) << "a value without text in the language shows the English one";
    // Restores the marker, since the previous call replaced it with "On".
    strcpy(szText, "kept");
    EXPECT_EQ(1, pCfg->ValueToText(0x8070, 0x1004, 2, &u32On, szText, sizeof(szText)));
    EXPECT_STREQ("kept", szText) << "no text in a language the record does not have";
    CfgEnumEntry astList[2] = {{7, "x"}, {7, "x"}};
    // The entries are still counted and their values filled in for a language beyond the record;
    // just the texts are null. The preset 7 and "x" show that both fields were really written.
    EXPECT_EQ(2, pCfg->GetEnumList(0x8070, 0x1004, 2, astList, 2));
    EXPECT_EQ(nullptr, astList[0].pszText);
    EXPECT_EQ(1, astList[1].s32Value);
}

/* A model registers its record while other tasks look names up: a reader
 * never sees a list that is being replaced or one that was freed. */
TEST_F(CfgFrameTest, RecordsRegisteredWhileAnotherTaskReads)
{
    CIvraCfg *pCfg = IvraGetCfgInstance();
    static const char *const kName[CFG_LANGUAGES] = {NINE("N")};
    // Static, because the registry goes on pointing at the records after the test body ends, until
    // the reset.
    static CfgSampleItem s_astItems[200];
    static CfgTypeRecord s_astRecords[200];
    for (u16 i = 0; i < 200; ++i) {
        s_astItems[i] = Sample(static_cast<u16>(0x1001 + i), kName);
        s_astRecords[i] = CfgTypeRecord{0x8071, 9, nullptr, nullptr, 1, &s_astItems[i]};
    }
    // Registered before the reader starts, so any null the reader gets for 0x1001 is a real
    // failure.
    ASSERT_EQ(0, pCfg->RegisterItem(&s_astRecords[0]));
    std::atomic<bool> bDone{false};
    // The reader only counts; the result is checked after the join, on the test's own thread.
    std::atomic<u32> u32Missing{0};
    std::atomic<u32> u32Reads{0};
    std::thread reader([&] {
        while (!bDone.load()) {
            if (pCfg->GetSigShortName(0x8071, 1, 0x1001, 0) == nullptr) {
                u32Missing.fetch_add(1);
            }
            (void)pCfg->GetSigShortName(0x8071, 1, 0x1FFF, 0);   /* walks every record */
            u32Reads.fetch_add(1);
        }
    });
    for (u16 i = 1; i < 200; ++i) {
        /* each registration while the reader is at work */
        const u32 u32Seen = u32Reads.load();
        // Waits until the reader has finished another pass. Without this the loop could register
        // all records before the reader even starts, and the two would never overlap.
        while (u32Reads.load() == u32Seen) {
            std::this_thread::yield();
        }
        // EXPECT rather than ASSERT matters here: ASSERT would return while the reader is still
        // joinable, and destroying a joinable std::thread ends the program.
        EXPECT_EQ(0, pCfg->RegisterItem(&s_astRecords[i])) << i;
    }
    // Must come before the join, which would otherwise wait forever for the reader's loop.
    bDone.store(true);
    reader.join();
    EXPECT_EQ(0u, u32Missing.load()) << "the first record stays readable throughout";
    // 0x10C8 is 0x1001 + 199, the signal of the last record.
    EXPECT_STREQ("N", pCfg->GetSigShortName(0x8071, 1, 0x10C8, 0));
    u16 u16Count = 0;
    const CfgTypeRecord *const *ppstRecords = pCfg->GetGroup(0x8071, &u16Count);
    // 200 records fit because the limit of 32 applies to types, not to the records of one type.
    ASSERT_EQ(200, u16Count);
    EXPECT_EQ(&s_astRecords[199], ppstRecords[199]);
}

}  // namespace
