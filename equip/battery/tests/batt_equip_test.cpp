/*
 * The battery factory, the battery group's topology, capacities, statuses
 * and alarms, and the battery strings, on a fresh board with the system
 * equipment in place.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "batt_equip_factory.h"
#include "batt_histogram.h"
#include "batt_test_cfg.h"
#include "model_fixture.h"
#include "perf_ring_file.h"
#include "system_equip_factory.h"

namespace {

using modeltest::ModelTest;

using batttest::kCfg;

// Base of the battery fixtures. A test sets signals on the system equipment or the group, runs one
// cycle method by hand and reads the derived signals back. Two steps are easy to miss:
// CapacityCycle has to run before a changed shunt or fuse setting takes effect, and CreateEquip
// has to run again before strings appear or disappear.
class BattTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        // Class statics outlive the group object, so counters and running minutes of an earlier
        // test would leak into this one without the reset.
        CBattGroupEquipment::ResetStatics();
        // The battery factory decides from signals of the system equipment whether to make a
        // group, so that equipment has to exist first. A fatal failure here keeps the test body
        // from running with a null m_pSystem.
        ASSERT_EQ(0, m_sysFactory.CreateEquip());
        m_pSystem = m_sysFactory.GetEquip();
    }
    /* The group created by the factory, with its first capacity cycle run. */
    CBattGroupEquipment *MakeGroup()
    {
        // A fatal assertion is not possible in a function that returns a value. On failure the
        // result may be null, which is why the callers check the pointer.
        EXPECT_EQ(0, m_factory.CreateEquip());
        CBattGroupEquipment *pGroup = m_factory.GetGroup();
        if (pGroup != nullptr) {
            // Derives the fuse count from the settings. The strings follow from that count, so a
            // test that needs them calls CreateEquip once more after MakeGroup.
            pGroup->CapacityCycle();
        }
        return pGroup;
    }
    // The assertion leaves only this helper: a rejected write is reported with its signal id in
    // hex, but the test goes on with the old value.
    void SetU(CIvraEquipmentBase *p, u16 u16Sig, u32 u32Value) { ASSERT_EQ(0, EquipSetU32(p, u16Sig, u32Value)) << std::hex << u16Sig; }
    void SetF(CIvraEquipmentBase *p, u16 u16Sig, float fValue) { ASSERT_EQ(0, EquipSetFloat(p, u16Sig, fValue)) << std::hex << u16Sig; }
    // Gives the ids of the existing strings in type-index order, each followed by a space, so "5 6
    // " means two strings. One comparison thus checks number, order and ids.
    std::string Strings()
    {
        std::string ids;
        // Type indexes count from 1, so the loop includes the count itself. GetString of the
        // factory counts from 0 instead.
        for (u16 n = 1; n <= m_pManager->GetTypeEquipNum(BATT_STRING_TYPE); ++n) {
            CIvraEquipmentBase *p = nullptr;
            (void)m_pManager->GetEquipByTypeIndex(BATT_STRING_TYPE, n, &p);
            ids += std::to_string(p->GetEquipId()) + " ";
        }
        return ids;
    }

    CSystemEquipFactory m_sysFactory;
    CBattEquipFactory m_factory{kCfg};
    CSystemEquipment *m_pSystem = nullptr;
};

// A group needs both conditions: 0x2415 set and a battery type of 1 or 3 in 0x2022. Otherwise
// CreateEquip returns 1 and leaves no group in the factory or the manager.
TEST_F(BattTest, NoGroupUnlessTheSystemAsksForALeadAcidOrTemperatureCycleBattery)
{
    struct Case {
        u32 u32Wanted;
        u32 u32Type;
        u16 u16Result;
    };
    // Each row breaks one condition only: types 1 and 3 are accepted but not asked for, types 2
    // and 6 are asked for but not accepted.
    const Case kCases[] = {{0, 1, 1}, {1, 2, 1}, {1, 6, 1}, {0, 3, 1}};
    for (const Case &c : kCases) {
        SetU(m_pSystem, 0x2415, c.u32Wanted);
        SetU(m_pSystem, 0x2022, c.u32Type);
        EXPECT_EQ(c.u16Result, m_factory.CreateEquip()) << c.u32Wanted << " " << c.u32Type;
        EXPECT_EQ(nullptr, m_factory.GetGroup());
        EXPECT_EQ(0, m_pManager->GetTypeEquipNum(BATT_GROUP_TYPE));
    }
    /* the temperature-cycle battery makes the group like the lead-acid one */
    SetU(m_pSystem, 0x2415, 1);
    SetU(m_pSystem, 0x2022, 3);
    CBattGroupEquipment *pGroup = MakeGroup();
    ASSERT_NE(nullptr, pGroup);
    EXPECT_EQ(pGroup, m_pManager->FindEquip(BATT_GROUP_ID));
    // Configuration word i must arrive in signal kSigs[i]. The ids are not consecutive (0x1067 is
    // followed by 0x106A), hence the list. A further configuration word needs its entry at the
    // same place, or the loop reads past the list.
    for (u32 i = 0; i < BATT_FACTORY_CFG_WORDS; ++i) {
        static const u16 kSigs[] = {0x1062, 0x1063, 0x1064, 0x1065, 0x1066, 0x1067,
                                    0x106A, 0x106B, 0x106C, 0x106D, 0x10F2, 0x10F3};
        EXPECT_EQ(kCfg[i], U32(pGroup, kSigs[i]));
    }
    u16 au16Types[2] = {};
    u16 u16Num = 0;
    EXPECT_EQ(0, m_factory.GetTypeList(au16Types));
    EXPECT_EQ(0, m_factory.GetTypeNum(&u16Num));
    EXPECT_EQ(BATT_GROUP_TYPE, au16Types[0]);
    EXPECT_EQ(BATT_STRING_TYPE, au16Types[1]);
    EXPECT_EQ(2, u16Num);
}

// A string exists when its number is within the fuse count and its connected flag is set. The
// flags start at 0x20D0 for string 1, so 0x20D1 is string 2 and 0x20D2 string 3. Changes show only
// after CreateEquip has run again.
TEST_F(BattTest, StringsFollowTheFuseCountAndTheConnectedSettings)
{
    CBattGroupEquipment *pGroup = MakeGroup();
    ASSERT_NE(nullptr, pGroup);
    // The fuse count 0x1070 is shunts times fuses per shunt, here 1 x 1.
    EXPECT_EQ(1u, U32(pGroup, 0x1070));
    EXPECT_EQ(0, m_factory.CreateEquip());
    EXPECT_EQ("5 ", Strings());
    EXPECT_EQ(1u, U32(m_pManager->FindEquip(5), 0x1018));
    /* two fuses per shunt: a second string once connected */
    SetU(pGroup, 0x20DC, 2);
    pGroup->CapacityCycle();
    EXPECT_EQ(2u, U32(pGroup, 0x1070));
    EXPECT_EQ(0, m_factory.CreateEquip());
    EXPECT_EQ("5 ", Strings());
    SetU(pGroup, 0x20D1, 1);
    EXPECT_EQ(0, m_factory.CreateEquip());
    EXPECT_EQ("5 6 ", Strings());
    EXPECT_EQ(2u, U32(m_pManager->FindEquip(6), 0x200F));
    /* connected beyond the fuse count: never created */
    SetU(pGroup, 0x20D2, 1);
    EXPECT_EQ(0, m_factory.CreateEquip());
    EXPECT_EQ("5 6 ", Strings());
    /* disconnected: removed with its alarms and performance items */
    Raise(6, 0x2A12);
    const float fCurrent = 3.0f;
    // The period mask has bit 1 set, which is the period 1 that PerfValue reads back below. The
    // value is reported before the string is disconnected, so that its absence afterwards proves
    // the removal.
    const PerfReport stKey = {6, 0x3002, 1u << 1};
    ASSERT_EQ(0, m_pPerf->ReportValue(&stKey, 4, &fCurrent, 3));
    SetU(pGroup, 0x20D1, 0);
    EXPECT_EQ(0, m_factory.CreateEquip());
    EXPECT_EQ("5 ", Strings());
    EXPECT_FALSE(Active(6, 0x2A12));
    float fLeft = 0;
    EXPECT_FALSE(PerfValue(6, 0x3002, 1, &fLeft));
    /* fewer fuses: the connected flags beyond them are cleared and their strings go */
    SetU(pGroup, 0x20D1, 1);
    EXPECT_EQ(0, m_factory.CreateEquip());
    EXPECT_EQ("5 6 ", Strings());
    // The capacity cycle clears the flag of string 2 and the following CreateEquip removes the
    // equipment. Without the cycle the old fuse count of 2 would still apply.
    SetU(pGroup, 0x20DC, 1);
    pGroup->CapacityCycle();
    EXPECT_EQ(0u, U32(pGroup, 0x20D1));
    EXPECT_EQ(0, m_factory.CreateEquip());
    EXPECT_EQ("5 ", Strings());
}

// A string found in the stored equipment records keeps its stored id and name instead of getting
// new ones, so its identity survives a restart.
TEST_F(BattTest, StoredStringRecordIsReusedAndNotStoredAgain)
{
    EquipInfo stOld = {0x1003, BATT_STRING_TYPE, 2, {}};
    // The record was zero-initialised, so the three copied bytes stay terminated for the string
    // comparison below.
    memcpy(stOld.au8Name, "old", 3);
    ASSERT_EQ(0, m_pManager->AddEquipInfoRecord(&stOld));
    CBattGroupEquipment *pGroup = MakeGroup();
    ASSERT_NE(nullptr, pGroup);
    SetU(pGroup, 0x20DC, 2);
    SetU(pGroup, 0x20D1, 1);
    pGroup->CapacityCycle();
    u16 u16Before = 0;
    // Read after MakeGroup, so the records present by then are not counted as new ones.
    ASSERT_EQ(0, m_pManager->GetEquipInfoRecordNum(&u16Before));
    EXPECT_EQ(0, m_factory.CreateEquip());
    // Index 1 is string 2, the one the stored record describes.
    CIvraEquipmentBase *pString = m_factory.GetString(1);
    ASSERT_NE(nullptr, pString);
    EquipInfo stInfo{};
    ASSERT_EQ(0, pString->GetEquipInfo(&stInfo));
    EXPECT_EQ(0x1003, stInfo.u16EquipId);
    EXPECT_STREQ("old", reinterpret_cast<const char *>(stInfo.au8Name));
    u16 u16After = 0;
    ASSERT_EQ(0, m_pManager->GetEquipInfoRecordNum(&u16After));
    /* string 1 is new (one record more), string 2 came from its record */
    EXPECT_EQ(u16Before + 1, u16After);
}

// Switching the battery off makes CreateEquip return 1 and clears the created mark, but the group
// stays registered in the manager. Switching it on again has to pick up that same object, with the
// settings changed in between.
TEST_F(BattTest, GroupSwitchedOffAndOnAgainIsMaintainedNotCreatedAgain)
{
    CBattGroupEquipment *pGroup = MakeGroup();
    ASSERT_NE(nullptr, pGroup);
    EXPECT_EQ(0, m_factory.CreateEquip());
    SetU(m_pSystem, 0x2415, 0);
    EXPECT_EQ(1, m_factory.CreateEquip());
    EXPECT_FALSE(m_factory.IsCreated());
    EXPECT_EQ(pGroup, m_pManager->FindEquip(BATT_GROUP_ID));
    SetU(pGroup, 0x20DC, 2);
    SetU(pGroup, 0x20D1, 1);
    pGroup->CapacityCycle();
    SetU(m_pSystem, 0x2415, 1);
    // Only text logged after this point is searched, so earlier messages cannot affect the result.
    const size_t uLogAt = RunLog().size();
    EXPECT_EQ(0, m_factory.CreateEquip());
    EXPECT_TRUE(m_factory.IsCreated());
    EXPECT_EQ(pGroup, m_factory.GetGroup());
    EXPECT_EQ("5 6 ", Strings());
    EXPECT_EQ(std::string::npos, RunLog().find("DCB Battery Creation is Failed!", uLogAt));
}

// The small ids of the group and its strings must not steer the allocation of new ids: one more
// than the id 5 would be 6, but the expected id is 0x1002.
TEST_F(BattTest, NewIdsStayAboveTheFirstRangeWithStringIdsStored)
{
    CBattGroupEquipment *pGroup = MakeGroup();
    ASSERT_NE(nullptr, pGroup);
    EXPECT_EQ(0, m_factory.CreateEquip());   /* ids 4 and 5 are stored */
    u16 u16Id = 0;
    ASSERT_EQ(0, m_pManager->NewEquipId(&u16Id));
    EXPECT_EQ(0x1002, u16Id);
}

// Checks fuse count, shunt mode and capacities for several shunt layouts. Mode 0x1071 is 0 for "1
// to N" and 1 for "N to N". With 100 Ah per string, each shunt's capacity is 100 Ah times the
// connected strings behind it.
TEST_F(BattTest, TopologyOfShuntsAndFuses)
{
    CBattGroupEquipment *pGroup = MakeGroup();
    ASSERT_NE(nullptr, pGroup);
    // The twelve flags are set again before several of the layouts, because a capacity cycle
    // clears those beyond its fuse count and they do not come back when the count grows.
    for (u16 k = 0; k < 12; ++k) {
        SetU(pGroup, static_cast<u16>(0x20D0 + k), 1);
    }
    /* the mode of a new group is "N to N"; one shunt makes it "1 to N" */
    EXPECT_EQ(0u, U32(pGroup, 0x1071));
    /* one fuse per shunt: "N to N" */
    SetU(pGroup, 0x2100, 2);
    pGroup->CapacityCycle();
    EXPECT_EQ(1u, U32(pGroup, 0x1071));
    EXPECT_EQ(0u, U32(pGroup, 0x20D2));   /* beyond the two fuses: cleared */
    /* two shunts of three fuses: six fuses, fuses 4..6 behind shunt 2, the mode kept */
    for (u16 k = 0; k < 12; ++k) {
        SetU(pGroup, static_cast<u16>(0x20D0 + k), 1);
    }
    // 2 x 3 = 6 fuses, so the flags up to 0x20D5 stay and 0x20D6 is cleared. Each shunt has three
    // strings, 300 Ah, and the total is 600 Ah. The third shunt does not exist and its capacity
    // signal is invalid rather than 0.
    SetU(pGroup, 0x20DC, 3);
    pGroup->CapacityCycle();
    EXPECT_EQ(6u, U32(pGroup, 0x1070));
    EXPECT_EQ(1u, U32(pGroup, 0x1071));
    EXPECT_EQ(0u, U32(pGroup, 0x20D6));
    EXPECT_EQ(1u, U32(pGroup, 0x20D5));
    EXPECT_FLOAT_EQ(300.0f, F(pGroup, 0x10A6));
    EXPECT_FLOAT_EQ(300.0f, F(pGroup, 0x10A7));
    EXPECT_TRUE(Invalid(pGroup, 0x10A8));
    EXPECT_FLOAT_EQ(600.0f, F(pGroup, 0x10C0));
    EXPECT_EQ(6u, U32(pGroup, 0x2001));
    // String 5 is the second one behind shunt 2, so that shunt drops from 300 to 200 Ah and the
    // connected count from 6 to 5.
    SetU(pGroup, 0x20D4, 0);
    pGroup->CapacityCycle();
    EXPECT_FLOAT_EQ(200.0f, F(pGroup, 0x10A7));
    EXPECT_EQ(5u, U32(pGroup, 0x211D));
    EXPECT_FLOAT_EQ(100.0f, F(pGroup, 0x211E));   /* several shunts: the per-string capacity */
    /* five shunts of three: twelve fuses, no connected flag cleared */
    for (u16 k = 0; k < 12; ++k) {
        SetU(pGroup, static_cast<u16>(0x20D0 + k), 1);
    }
    // 5 x 3 = 15 is limited to the twelve strings a group can have, so even the last flag, 0x20DB,
    // survives.
    SetU(pGroup, 0x2100, 5);
    pGroup->CapacityCycle();
    EXPECT_EQ(12u, U32(pGroup, 0x1070));
    EXPECT_EQ(1u, U32(pGroup, 0x20DB));
    /* one shunt: "1 to N", the total is the strings times the per-string capacity */
    SetU(pGroup, 0x2100, 1);
    SetU(pGroup, 0x20DC, 4);
    pGroup->CapacityCycle();
    EXPECT_EQ(0u, U32(pGroup, 0x1071));
    EXPECT_EQ(4u, U32(pGroup, 0x2001));
    EXPECT_FLOAT_EQ(400.0f, F(pGroup, 0x211E));
    EXPECT_FLOAT_EQ(400.0f, F(pGroup, 0x10A6));
}

// Health is the actual capacity as a percentage of the rated one, limited to 100: 80 Ah of 100
// gives 80, and 120 Ah gives 100.
TEST_F(BattTest, RemainingPercentAndStateOfHealth)
{
    CBattGroupEquipment *pGroup = MakeGroup();
    ASSERT_NE(nullptr, pGroup);
    /* one string of 100 Ah, 150 Ah remaining by default: 100 % */
    EXPECT_FLOAT_EQ(150.0f, F(pGroup, 0x10BE));
    // The percentage is limited as well; 150 Ah of 100 would otherwise read 150.
    EXPECT_FLOAT_EQ(100.0f, F(pGroup, 0x10BF));
    struct Case {
        float fActual;
        float fHealth;
        u32 u32Judgement;
    };
    // The judgement is 0 at 50 % and above, 1 at 40 % and 30 %, and 2 at 20 %. The rows with 50
    // and 30 hold those two values in the better class.
    const Case kCases[] = {{80.0f, 80.0f, 0}, {50.0f, 50.0f, 0}, {40.0f, 40.0f, 1}, {30.0f, 30.0f, 1},
                           {20.0f, 20.0f, 2}, {120.0f, 100.0f, 0}};
    for (const Case &c : kCases) {
        SetF(pGroup, 0x20F6, c.fActual);
        pGroup->CapacityCycle();
        EXPECT_FLOAT_EQ(c.fHealth, F(pGroup, 0x10F4)) << c.fActual;
        EXPECT_EQ(c.u32Judgement, U32(pGroup, 0x10F5)) << c.fActual;
    }
    /* 60 Ah remaining of 100 */
    SetF(pGroup, 0x20DD, 60.0f);
    pGroup->CapacityCycle();
    EXPECT_FLOAT_EQ(60.0f, F(pGroup, 0x10BF));
    EXPECT_FLOAT_EQ(60.0f, F(pGroup, 0x10FB));
    /* the rated capacity changes, the remaining does not: the percent is left */
    SetF(pGroup, 0x2002, 200.0f);
    pGroup->CapacityCycle();
    EXPECT_FLOAT_EQ(200.0f, F(pGroup, 0x10C0));
    EXPECT_FLOAT_EQ(60.0f, F(pGroup, 0x10BF));
    /* no connected string: no capacity data, health and judgement unknown */
    SetU(pGroup, 0x20D0, 0);
    pGroup->CapacityCycle();
    EXPECT_TRUE(Invalid(pGroup, 0x10F4));
    EXPECT_TRUE(Invalid(pGroup, 0x10F5));
    EXPECT_TRUE(Invalid(pGroup, 0x10A6));
}

// The flag is debounced in both directions by counting StatusCycle calls, so the loops stop one
// call short and the next single call has to make the change.
TEST_F(BattTest, HighTemperatureFlagNeedsTwentyFiveChecksAndSixToClear)
{
    CBattGroupEquipment *pGroup = MakeGroup();
    ASSERT_NE(nullptr, pGroup);
    SetF(pGroup, 0x1060, 51.0f);
    for (int i = 0; i < 24; ++i) {
        pGroup->StatusCycle();
    }
    EXPECT_EQ(0u, U32(pGroup, 0x102B));
    pGroup->StatusCycle();
    EXPECT_EQ(1u, U32(pGroup, 0x102B));
    SetF(pGroup, 0x1060, 48.5f);   /* inside the 2-degree hysteresis */
    // Ten calls are more than the six that clear the flag, so the flag staying set shows that 48.5
    // degrees does not count towards clearing.
    for (int i = 0; i < 10; ++i) {
        pGroup->StatusCycle();
    }
    EXPECT_EQ(1u, U32(pGroup, 0x102B));
    SetF(pGroup, 0x1060, 48.0f);
    for (int i = 0; i < 5; ++i) {
        pGroup->StatusCycle();
    }
    EXPECT_EQ(1u, U32(pGroup, 0x102B));
    pGroup->StatusCycle();
    EXPECT_EQ(0u, U32(pGroup, 0x102B));
}

// The limits scale with the capacity: 0.25 x 100 Ah = 25 A to raise and 0.15 x 100 Ah = 15 A to
// clear. While 0x20C1 marks a running fast charge, 0x10AC is held back and 0x10C1 is judged
// against 0.4 x 100 = 40 A.
TEST_F(BattTest, ChargeOvercurrentIsNotRaisedWhileTheFastChargeRuns)
{
    CBattGroupEquipment *pGroup = MakeGroup();
    ASSERT_NE(nullptr, pGroup);
    /* 100 Ah: overcurrent above 25 A, clear at or below 15 A */
    SetF(pGroup, 0x10A0, 30.0f);
    SetU(pGroup, 0x20C1, 1);
    pGroup->StatusCycle();
    EXPECT_EQ(0u, U32(pGroup, 0x10AC));
    EXPECT_EQ(0u, U32(pGroup, 0x10C1));   /* 30 A is below 0.4 C10 */
    // The current is still 30 A; only the end of the fast charge lets both flags rise.
    SetU(pGroup, 0x20C1, 0);
    pGroup->StatusCycle();
    EXPECT_EQ(1u, U32(pGroup, 0x10AC));
    EXPECT_EQ(1u, U32(pGroup, 0x10C1));
    SetF(pGroup, 0x10A0, 20.0f);   /* between the thresholds: both kept */
    pGroup->StatusCycle();
    EXPECT_EQ(1u, U32(pGroup, 0x10AC));
    SetF(pGroup, 0x10A0, 14.0f);
    pGroup->StatusCycle();
    EXPECT_EQ(0u, U32(pGroup, 0x10AC));
    EXPECT_EQ(0u, U32(pGroup, 0x10C1));
    /* the system's mask bits 2 and 3 clear it */
    SetF(pGroup, 0x10A0, 30.0f);
    pGroup->StatusCycle();
    EXPECT_EQ(1u, U32(pGroup, 0x10AC));
    // The value 4 is bit 2 alone. The current is left at 30 A, so only the mask can have cleared
    // the flag.
    SetU(m_pSystem, 0x241A, 4);
    pGroup->StatusCycle();
    EXPECT_EQ(0u, U32(pGroup, 0x10AC));
}

// The steps build on each other: the last one expects the status 3 that the step before it left
// behind.
TEST_F(BattTest, DerivedBatteryStatusFollowsTheManagementState)
{
    CBattGroupEquipment *pGroup = MakeGroup();
    ASSERT_NE(nullptr, pGroup);
    /* an invalid current gives float charging */
    SetU(pGroup, 0x208B, 3);
    ASSERT_EQ(0, pGroup->SetSigInvalid(0x1029));
    pGroup->DerivedBatteryStatus();
    EXPECT_EQ(0u, U32(pGroup, 0x208B));
    EXPECT_EQ(0u, U32(pGroup, 0x1055));
    /* with a detection time of 0 the battery never counts as discharging */
    SetU(pGroup, 0x207A, 0);
    SetF(pGroup, 0x1029, -50.0f);
    SetU(pGroup, 0x202D, 3);
    pGroup->DerivedBatteryStatus();
    pGroup->DerivedBatteryStatus();
    EXPECT_EQ(3u, U32(pGroup, 0x1055));
    /* Test with neither time reached leaves the status */
    SetU(pGroup, 0x207A, 3600);
    SetU(pGroup, 0x202D, 5);
    pGroup->DerivedBatteryStatus();
    EXPECT_EQ(3u, U32(pGroup, 0x208B));
    EXPECT_EQ(3u, U32(pGroup, 0x1055));
}

// The alarms are raised one after another and none is ended, so each new status also shows that
// its alarm outranks the earlier ones: 1 without alarms, then 3, 2, 4, 5 and 6.
TEST_F(BattTest, AlarmStatusAndOffReason)
{
    CBattGroupEquipment *pGroup = MakeGroup();
    ASSERT_NE(nullptr, pGroup);
    EXPECT_EQ(0, m_factory.CreateEquip());
    EXPECT_EQ(0, pGroup->OnAlarmReport(0, nullptr));
    EXPECT_EQ(1u, U32(pGroup, 0x10CA));
    EXPECT_EQ(1u, U32(pGroup, 0x10F1));   /* off-reason 6: none */
    Raise(4, 0x02C0);
    EXPECT_EQ(0, pGroup->OnAlarmReport(0, nullptr));
    EXPECT_EQ(3u, U32(pGroup, 0x10CA));
    Raise(4, 0x2A1F);
    pGroup->AlarmBatteryStatus();
    EXPECT_EQ(2u, U32(pGroup, 0x10CA));
    // This alarm belongs to string 5, not to the group, yet it decides the group's status.
    Raise(5, 0x2A06);
    pGroup->AlarmBatteryStatus();
    EXPECT_EQ(4u, U32(pGroup, 0x10CA));
    Raise(4, 0x02C1);
    pGroup->AlarmBatteryStatus();
    EXPECT_EQ(5u, U32(pGroup, 0x10CA));
    Raise(5, 0x2A0C);
    // Only report kind 0 refreshes the status. The imbalance raised just before takes effect with
    // the direct call below.
    EXPECT_EQ(0, pGroup->OnAlarmReport(1, nullptr));   /* another kind: unchanged */
    EXPECT_EQ(5u, U32(pGroup, 0x10CA));
    pGroup->AlarmBatteryStatus();
    EXPECT_EQ(6u, U32(pGroup, 0x10CA));
    const u32 kReasons[][2] = {{0, 2}, {1, 7}, {5, 9}, {7, 1}};
    for (const auto &r : kReasons) {
        SetU(pGroup, 0x2042, r[0] <= 6 ? r[0] : 6);
        if (r[0] > 6) {
            /* codes above the setting's range reach the group only as stored values */
            continue;
        }
        pGroup->AlarmBatteryStatus();
        EXPECT_EQ(r[1], U32(pGroup, 0x10F1)) << r[0];
    }
}

// With the setting at 43.0 the alarm is raised below 44 V and ended above 46 V; between the two it
// keeps its state. Both comparisons are strict, so exactly 44 V raises nothing.
TEST_F(BattTest, UndervoltageAlarmWithItsHysteresis)
{
    CBattGroupEquipment *pGroup = MakeGroup();
    ASSERT_NE(nullptr, pGroup);
    // The table gives this alarm the attribute word 0x0001, with the default-enable bit clear, so
    // it has to be enabled first.
    ASSERT_EQ(0, m_pManager->SetEquipAlarmEnable(4, 0x29E3, 1));
    SetF(pGroup, 0x2030, 43.0f);
    SetF(m_pSystem, 0x1101, 44.0f);   /* exactly 44 V: unchanged */
    pGroup->UndervoltageAlarm();
    EXPECT_FALSE(Active(4, 0x29E3));
    SetF(m_pSystem, 0x1101, 43.5f);
    pGroup->UndervoltageAlarm();
    EXPECT_TRUE(Active(4, 0x29E3));
    SetF(m_pSystem, 0x1101, 45.5f);   /* between 44 and 46: kept */
    pGroup->UndervoltageAlarm();
    EXPECT_TRUE(Active(4, 0x29E3));
    SetF(m_pSystem, 0x1101, 46.5f);
    pGroup->UndervoltageAlarm();
    EXPECT_FALSE(Active(4, 0x29E3));
    /* disabled: ended whatever the voltage */
    SetF(m_pSystem, 0x1101, 43.0f);
    pGroup->UndervoltageAlarm();
    EXPECT_TRUE(Active(4, 0x29E3));
    // At 43 V the alarm would stay active, so its end here comes from the disabling alone.
    ASSERT_EQ(0, m_pManager->SetEquipAlarmEnable(4, 0x29E3, 0));
    pGroup->UndervoltageAlarm();
    EXPECT_FALSE(Active(4, 0x29E3));
}

// The mask in 0x2121 has one bit per shunt, bit 0 for shunt 1. A fuel cell needs a shunt of its
// own, so with a single shunt the request in 0x2454 is reset.
TEST_F(BattTest, FuelCellShuntMask)
{
    CBattGroupEquipment *pGroup = MakeGroup();
    ASSERT_NE(nullptr, pGroup);
    SetU(m_pSystem, 0x2454, 1);
    pGroup->FuelCellCheck();   /* one shunt: no fuel cell */
    EXPECT_EQ(0u, U32(m_pSystem, 0x2455));
    EXPECT_EQ(0u, U32(m_pSystem, 0x2454));
    /* three shunts of one fuse, the fuel cell behind shunt 2 (not connected as a string) */
    SetU(pGroup, 0x2100, 3);
    pGroup->CapacityCycle();
    // 6 names shunts 2 and 3. Only the lowest usable bit is kept, so the mask becomes 2.
    SetU(pGroup, 0x2121, 6);
    pGroup->FuelCellCheck();
    EXPECT_EQ(2u, U32(pGroup, 0x2121));
    EXPECT_EQ(1u, U32(m_pSystem, 0x2455));
    SetU(pGroup, 0x2121, 0);
    pGroup->FuelCellCheck();
    EXPECT_EQ(0u, U32(pGroup, 0x2121));
}

// Each clearable alarm resets its own signal: 0x2A05 resets 0x207F, 0x2A2E resets 0x20C5, 0x2A2F
// resets 0x20C6 and 0x29EC resets 0x2182. ClearCmd returns 0 even when it leaves the signal alone.
TEST_F(BattTest, ClearCommandsOfTheGroup)
{
    CBattGroupEquipment *pGroup = MakeGroup();
    ASSERT_NE(nullptr, pGroup);
    SetU(pGroup, 0x207F, 1);
    SetU(pGroup, 0x20C5, 1);
    SetU(pGroup, 0x20C6, 1);
    SetU(pGroup, 0x2182, 1);
    SetU(pGroup, 0x2118, 4);
    EXPECT_EQ(0, pGroup->ClearCmd(0x2A05));
    EXPECT_EQ(0, pGroup->ClearCmd(0x2A2E));
    EXPECT_EQ(0, pGroup->ClearCmd(0x2A2F));   /* short test: kept */
    EXPECT_EQ(0, pGroup->ClearCmd(0x29EC));
    EXPECT_EQ(0u, U32(pGroup, 0x207F));
    EXPECT_EQ(0u, U32(pGroup, 0x20C5));
    EXPECT_EQ(1u, U32(pGroup, 0x20C6));
    EXPECT_EQ(0u, U32(pGroup, 0x2182));
    // With the test kind changed from 4, the short test, to 1, the same command for 0x2A2F now
    // resets the signal.
    SetU(pGroup, 0x2118, 1);
    EXPECT_EQ(0, pGroup->ClearCmd(0x2A2F));
    EXPECT_EQ(0u, U32(pGroup, 0x20C6));
}

// Adds three connected strings, ids 5 to 7, behind one shunt.
class BattStringTest : public BattTest {
protected:
    void SetUp() override
    {
        BattTest::SetUp();
        m_pGroup = MakeGroup();
        ASSERT_NE(nullptr, m_pGroup);
        /* one shunt for three strings */
        SetU(m_pGroup, 0x20DC, 3);
        // String 1 is connected by default, so only the flags of strings 2 and 3 are set. The fuse
        // setting has to be 3 before the capacity cycle, which would otherwise clear both flags.
        SetU(m_pGroup, 0x20D1, 1);
        SetU(m_pGroup, 0x20D2, 1);
        m_pGroup->CapacityCycle();
        ASSERT_EQ(0, m_factory.CreateEquip());
        ASSERT_EQ("5 6 7 ", Strings());
    }
    // Counts from 0: String(0) is string 1 with id 5.
    CBattEquipment *String(u32 i) { return m_factory.GetString(i); }
    CBattGroupEquipment *m_pGroup = nullptr;
};

// A single shunt measures only the sum, so each of the three strings gets an equal share: 30 A / 3
// = 10 A and 90 Ah / 3 = 30 Ah, which is 30 % of its 100 Ah.
TEST_F(BattStringTest, OneShuntSharesCurrentAndCapacityAmongTheStrings)
{
    SetF(m_pGroup, 0x10A0, 30.0f);
    SetF(m_pGroup, 0x20DD, 90.0f);
    m_pGroup->CapacityCycle();
    for (u32 i = 0; i < 3; ++i) {
        String(i)->SecondPass();
        EXPECT_FLOAT_EQ(10.0f, F(String(i), 0x1001));
        EXPECT_FLOAT_EQ(30.0f, F(String(i), 0x1005));
        EXPECT_FLOAT_EQ(30.0f, F(String(i), 0x1006));
    }
    /* cells only for strings 1 and 2 */
    SetF(m_pGroup, 0x1045, 12.5f);
    // Both strings run with the same group value present, so the 0 of string 3 shows that it does
    // not take cell data.
    String(1)->SecondPass();
    String(2)->SecondPass();
    EXPECT_FLOAT_EQ(12.5f, F(String(1), 0x100E));
    EXPECT_FLOAT_EQ(0.0f, F(String(2), 0x100E));
    /* the group's BLVD disconnection forces the remaining capacity to 0 */
    SetU(m_pGroup, 0x2080, 1);
    String(0)->SecondPass();
    EXPECT_FLOAT_EQ(0.0f, F(String(0), 0x1005));
    EXPECT_FLOAT_EQ(0.0f, F(String(0), 0x1006));
}

// Follows string 2, id 6. In the group's masks it is bit 1, and its four cells are bits 4 to 7.
TEST_F(BattStringTest, StatusAndClearRequests)
{
    CBattEquipment *pString = String(1);
    pString->UpdateStatus();
    EXPECT_EQ(1u, U32(pString, 0x10CA));
    Raise(6, 0x2A06);
    EXPECT_EQ(0, pString->OnAlarmReport(0, nullptr));
    EXPECT_EQ(4u, U32(pString, 0x10CA));
    Raise(6, 0x2A0C);
    pString->UpdateStatus();
    EXPECT_EQ(6u, U32(pString, 0x10CA));
    /* the imbalance holds back "Battery Missing" of the same string */
    Raise(6, 0x2A12);
    EXPECT_FALSE(Active(6, 0x2A12));
    // Ending the imbalance releases the held-back alarm, which was raised once and is not raised
    // again here. The status falls back to 4 because the fuse alarm is still active.
    Raise(6, 0x2A0C, false);
    EXPECT_TRUE(Active(6, 0x2A12));
    EXPECT_EQ(4u, U32(pString, 0x10CA));
    /* the missing latch and the clear requests in the group's bit masks */
    SetU(m_pGroup, 0x2116, 0xFF);
    // Sets the missing latch, bit 1 of 0x20EB, and drops the four cell bits of the missing string:
    // 0xFF becomes 0x0F.
    pString->SecondPass();
    EXPECT_EQ(0x2u, U32(m_pGroup, 0x20EB));
    EXPECT_EQ(0x0Fu, U32(m_pGroup, 0x2116));
    EXPECT_EQ(0, pString->ClearCmd(0x2A12));
    EXPECT_EQ(0, pString->ClearCmd(0x2A0C));
    // 0x2A23 is the third cell alarm, index 2, so the request lands in bit 4 x 1 + 2 = 6.
    EXPECT_EQ(0, pString->ClearCmd(0x2A23));
    EXPECT_EQ(0x2u, U32(m_pGroup, 0x20EA));
    EXPECT_EQ(0x2u, U32(m_pGroup, 0x20E9));
    EXPECT_EQ(1u << 6, U32(m_pGroup, 0x2117));
    EXPECT_EQ(0, String(2)->ClearCmd(0x2A21));   /* string 3 has no cells */
    EXPECT_EQ(1u << 6, U32(m_pGroup, 0x2117));
    /* the group's latch reset keeps the latch while the alarm is active */
    m_pGroup->ResetStringLatch(1);
    EXPECT_EQ(0x2u, U32(m_pGroup, 0x20EB));
    Raise(6, 0x2A12, false);
    m_pGroup->ResetStringLatch(1);
    EXPECT_EQ(0u, U32(m_pGroup, 0x20EB));
    EXPECT_EQ(0u, U32(m_pGroup, 0x20EA));
}

// With three shunts of one fuse, string 1 has shunt 1 to itself and its record shows the full 7 A
// instead of a third of it.
TEST_F(BattStringTest, CurrentPerformancePeriodAndEnable)
{
    CBattEquipment *pString = String(0);
    /* one shunt per string for the reports */
    SetU(m_pGroup, 0x2100, 3);
    SetU(m_pGroup, 0x20DC, 1);
    m_pGroup->CapacityCycle();
    SetF(m_pGroup, 0x10A0, 7.0f);
    for (int i = 0; i < 230; ++i) {
        (void)pString->Run();
    }
    float fValue = 0;
    ASSERT_TRUE(PerfValue(5, 0x3002, 1, &fValue));
    EXPECT_FLOAT_EQ(7.0f, fValue);
    /* period 1 to 3 moves the item */
    const u32 u32Three = 3;
    // Changing the period moves the stored value from period 1 to period 3, without another Run in
    // between.
    EXPECT_EQ(0, pString->SetSig(0, 0x2006, &u32Three));
    EXPECT_TRUE(PerfValue(5, 0x3002, 3, &fValue));
    EXPECT_FALSE(PerfValue(5, 0x3002, 1, &fValue));
    /* disabled: the item goes */
    SetU(pString, 0x2006, 3);
    // The enable setting is inverted: 0 records and 1 switches the record off.
    const u32 u32Off = 1;
    EXPECT_EQ(0, pString->SetSig(0, 0x2005, &u32Off));
    EXPECT_FALSE(PerfValue(5, 0x3002, 3, &fValue));
}

}  // namespace

namespace {

// Adds readers for the performance records of the group. PerformanceStep is called directly where
// the start delay of Run would be in the way.
class BattRecordsTest : public BattTest {
protected:
    void SetUp() override
    {
        BattTest::SetUp();
        m_pGroup = MakeGroup();
        ASSERT_NE(nullptr, m_pGroup);
    }
    bool Has(u16 u16PerfId, u8 u8Period)
    {
        float f = 0;
        return PerfValue(m_pGroup->GetEquipId(), u16PerfId, u8Period, &f);
    }
    /* The newest status record, or 0xDEAD when there is none (or no record file yet). */
    u32 NewestStatus()
    {
        PerfRecord stRecord{};
        bool bFound = false;
        // Period 29 is one of the two bits in the status item's mask 0xA0000000. A failed lookup
        // and an empty file both end in 0xDEAD, which is none of the statuses used in these tests,
        // so "no record" cannot be taken for status 0.
        const u16 u16Ret = PerfRingNewestOf(kPerfCaps, 29, m_pGroup->GetEquipId(), 0x301C, &stRecord, &bFound);
        return (u16Ret == 0 && bFound) ? stRecord.u32Value : 0xDEADu;
    }
    CBattGroupEquipment *m_pGroup = nullptr;
};

// A set and a count of 32 together show that no id occurs twice. In the masks bit n stands for
// period n: 0x40008880 has bits 7, 11, 15 and 30, and 0xC00088C0 adds bits 6 and 31. Mask 0 marks
// an item whose period comes from a setting, 0x2111 for 0x3002.
TEST_F(BattRecordsTest, TableHas32UniqueItemsWithTheirMasks)
{
    const ProductPerfEntry *pstRows = BattGroupPerfEntries();
    std::set<u16> ids;
    std::map<u16, u32> masks;
    for (u32 i = 0; i < BATT_GROUP_PERF_COUNT; ++i) {
        ids.insert(pstRows[i].u16PerfId);
        masks[pstRows[i].u16PerfId] = pstRows[i].u32PeriodMask;
    }
    EXPECT_EQ(32u, ids.size());
    EXPECT_EQ(0u, masks[0x3002]);
    EXPECT_EQ(0x40008880u, masks[0x300B]);
    EXPECT_EQ(0x40008880u, masks[0x3031]);
    EXPECT_EQ(0xC00088C0u, masks[0x3013]);
    EXPECT_EQ(0xA0000000u, masks[0x301C]);
}

TEST_F(BattRecordsTest, InitReportsZeroForTheLongestChargeAndDischarge)
{
    /* the group is made: no Run yet */
    for (u16 u16PerfId : {0x300B, 0x300C}) {
        for (u8 u8Period : {7, 11, 15, 30}) {   /* day, week, month, year */
            // Preset to -1 so that the expected 0 must come from a record.
            float f = -1.0f;
            EXPECT_TRUE(PerfValue(m_pGroup->GetEquipId(), u16PerfId, u8Period, &f)) << std::hex << u16PerfId;
            EXPECT_EQ(0.0f, f) << std::hex << u16PerfId << " period " << std::dec << int(u8Period);
        }
    }
    EXPECT_FALSE(Has(0x300E, 7)) << "only these two";
    EXPECT_FALSE(Has(0x3002, 1));
}

// Run holds records back at first; the 200th call is the first that reports. Testing 199 and then
// one more call fixes the limit exactly.
TEST_F(BattRecordsTest, NothingDuringTheFirst199Runs)
{
    SetF(m_pGroup, 0x1060, 21.5f);
    for (int i = 0; i < 199; ++i) {
        (void)m_pGroup->Run();
    }
    EXPECT_FALSE(Has(0x3002, 1));
    EXPECT_EQ(0xDEADu, NewestStatus());
    (void)m_pGroup->Run();
    EXPECT_TRUE(Has(0x3002, 1));   /* default enable 0, period 1 */
    EXPECT_NE(0xDEADu, NewestStatus());
}

// Status 2 has to last for 45 steps before it is recorded, while 0 and 1 are recorded at the first
// step. A short discharge therefore leaves no entry.
TEST_F(BattRecordsTest, StatusDischargingReportedAfter45Runs)
{
    SetU(m_pGroup, 0x1055, 0);
    m_pGroup->PerformanceStep();
    EXPECT_EQ(0u, NewestStatus());
    SetU(m_pGroup, 0x1055, 2);
    for (int i = 0; i < 44; ++i) {
        m_pGroup->PerformanceStep();
    }
    EXPECT_EQ(0u, NewestStatus());
    m_pGroup->PerformanceStep();
    EXPECT_EQ(2u, NewestStatus());
    SetU(m_pGroup, 0x1055, 1);
    m_pGroup->PerformanceStep();
    EXPECT_EQ(1u, NewestStatus());
}

// 0x20FE is inverted like the other enable settings. Status 1 would be recorded at the first step,
// so the missing record comes from the setting.
TEST_F(BattRecordsTest, StatusRecordDisabledReportsNothing)
{
    SetU(m_pGroup, 0x20FE, 1);
    SetU(m_pGroup, 0x1055, 1);
    m_pGroup->PerformanceStep();
    EXPECT_EQ(0xDEADu, NewestStatus());
}

TEST_F(BattRecordsTest, PerSecondListFollowsEnableAndPeriod)
{
    // Static because the lambda captures nothing, and the time source is still called after this
    // statement.
    static u32 s_u32Second = 1000;
    SetSecondNowSource([]() { return s_u32Second; });
    SetF(m_pGroup, 0x1029, -3.0f);
    // 0x2113 is the period of 0x301E, 0x2114 the enable setting of 0x301F and 0x2111 the period of
    // 0x3002, so each line tests another item.
    SetU(m_pGroup, 0x2113, 6);
    SetU(m_pGroup, 0x2114, 1);   /* remaining capacity disabled */
    SetU(m_pGroup, 0x2111, 32);  /* a period of 32 gives mask 0: no period takes the value */
    m_pGroup->PerformanceStep();
    EXPECT_TRUE(Has(0x301E, 6));
    EXPECT_FALSE(Has(0x301E, 1));
    EXPECT_FALSE(Has(0x301F, 1));
    EXPECT_FALSE(Has(0x3002, 1));
    /* re-enabled: reported on the next second */
    SetU(m_pGroup, 0x2114, 0);
    m_pGroup->PerformanceStep();
    EXPECT_FALSE(Has(0x301F, 1));   /* same second */
    // The list is worked through once per second. Without this step forward a further call would
    // report nothing, whatever the settings.
    ++s_u32Second;
    m_pGroup->PerformanceStep();
    EXPECT_TRUE(Has(0x301F, 1));
    // Puts the normal time source back; otherwise later tests would run on a clock that stands
    // still.
    SetSecondNowSource(nullptr);
}

}  // namespace

namespace {

// Never set back between tests, so the time only moves forward and each test starts at a later
// second than the one before.
u32 g_u32RecordSecond = 5000;

// Runs the records on a clock moved by the test, so hours of battery operation pass without
// waiting. The presets give off-reason 6, none, and a battery that is present, because an absent
// one counts no charging hours.
class BattMinuteTest : public BattRecordsTest {
protected:
    void SetUp() override
    {
        BattRecordsTest::SetUp();
        SetSecondNowSource([]() { return g_u32RecordSecond; });
        SetU(m_pGroup, 0x102A, 0);
        SetU(m_pGroup, 0x2042, 6);
        SetU(m_pGroup, 0x2070, 1);
    }
    void TearDown() override
    {
        // Before the base class takes the equipment down, so that the replaced clock is gone even
        // when a test has failed.
        SetSecondNowSource(nullptr);
        BattRecordsTest::TearDown();
    }
    void Minute()
    {
        for (int i = 0; i < 60; ++i) {
            // The second advances before the step, since a step within the same second is not
            // counted as a new one.
            ++g_u32RecordSecond;
            m_pGroup->PerformanceStep();
        }
    }
    // Reads period 7, the day record. A missing record fails the check and returns -1, which no
    // counter or sum can equal.
    float Day(u16 u16PerfId)
    {
        float f = -1.0f;
        EXPECT_TRUE(PerfValue(m_pGroup->GetEquipId(), u16PerfId, 7, &f)) << std::hex << u16PerfId;
        return f;
    }
    u32 DayU(u16 u16PerfId)
    {
        const float f = Day(u16PerfId);
        u32 u32Raw = 0;
        // Counters lie in the record as raw integer bits. A count of 1 read as a float would be a
        // tiny number near 0, so the four bytes are copied and not converted.
        memcpy(&u32Raw, &f, 4);
        return u32Raw;
    }
};

// The minute still counts as discharge time, 1 / 60 = 0.016666668 hours, and as one start. Only
// the energy needs the bus voltage.
TEST_F(BattMinuteTest, DischargeMinuteWithUnmeasuredBusCountsZeroEnergy)
{
    SetU(m_pGroup, 0x208B, 2);
    SetF(m_pGroup, 0x1029, -20.0f);
    // As a float this bit pattern is not a number and would spoil the energy sum for good if it
    // were multiplied in.
    SetU(m_pSystem, 0x1101, 0xFFFFFFFFu);   /* not measured yet */
    Minute();
    EXPECT_EQ(0.016666668f, Day(0x3006));
    EXPECT_EQ(1u, DayU(0x3012));
    EXPECT_EQ(1u, U32(m_pGroup, 0x2072));
    float fEnergy = -1.0f;
    ASSERT_TRUE(PerfValue(m_pGroup->GetEquipId(), 0x3013, 6, &fEnergy));
    EXPECT_EQ(0.0f, fEnergy);
    /* a second discharge minute is no new start */
    Minute();
    EXPECT_EQ(1u, DayU(0x3012));
    EXPECT_EQ(1u, U32(m_pGroup, 0x2072));
}

// 50 V x 60 A = 3000 W, and 3000 W for 1/60 hour is 50 Wh, recorded as 0.05 kWh. The sign of the
// discharge current does not enter the result.
TEST_F(BattMinuteTest, DischargeEnergyFromBusVoltageAndCurrent)
{
    SetU(m_pGroup, 0x208B, 2);
    SetF(m_pGroup, 0x1029, -60.0f);
    SetF(m_pSystem, 0x1101, 50.0f);
    Minute();
    float fEnergy = -1.0f;
    ASSERT_TRUE(PerfValue(m_pGroup->GetEquipId(), 0x3013, 6, &fEnergy));
    EXPECT_FLOAT_EQ(0.05f, fEnergy);   /* 3000 W for a minute */
}

TEST_F(BattMinuteTest, FloatChargeCountsHoursAndOneChargeStart)
{
    SetU(m_pGroup, 0x208B, 0);
    // The hour counter is a stored signal that need not start at 0, so the test checks the
    // increase.
    const float fHours = F(m_pGroup, 0x2095);
    Minute();
    Minute();
    EXPECT_FLOAT_EQ(fHours + 2 * 0.016666668f, F(m_pGroup, 0x2095));
    // Two minutes in the same state are one charge, so the start is counted once while the hours
    // add up.
    EXPECT_EQ(1u, DayU(0x3011));
    EXPECT_FLOAT_EQ(2 * 0.016666668f, Day(0x300F));
    EXPECT_EQ(0.0f, Day(0x300E));
    /* absent battery: no charging hours */
    SetU(m_pGroup, 0x2070, 0);
    Minute();
    EXPECT_FLOAT_EQ(fHours + 2 * 0.016666668f, F(m_pGroup, 0x2095));
}

}  // namespace

namespace {

class BattEpisodeTest : public BattMinuteTest {
protected:
    // Each entry is two bytes, high byte first: 0x01 0x02 is 258.
    u16 Histogram(u32 u32Entry)
    {
        u8 au8Counts[BATT_HISTOGRAM_BYTES] = {};
        EXPECT_EQ(0, m_pGroup->GetSigValue(BATT_HISTOGRAM_SIG, au8Counts));
        return static_cast<u16>((au8Counts[2 * u32Entry] << 8) | au8Counts[2 * u32Entry + 1]);
    }
};

// An episode is closed by the first minute in another state, which books count, hours and energy
// by duration. Class c uses 0x3026 + c, 0x3020 + c and 0x302C + c, so the 500-minute case, class
// 5, ends in 0x302B, 0x3025 and 0x3031. Histogram entries for discharges start at 11.
TEST_F(BattEpisodeTest, DischargeClosedIntoItsClassAndHistogramEntry)
{
    struct {
        u32 u32Minutes;
        u16 u16Class;
        u32 u32Entry;
    } const astCases[] = {{30, 0, 11}, {31, 1, 12}, {500, 5, 20}};
    SetF(m_pGroup, 0x1029, -10.0f);
    SetF(m_pSystem, 0x1101, 48.0f);
    for (const auto &c : astCases) {
        (void)m_pPerf->RemoveEquip(m_pGroup->GetEquipId());
        // Removing the records resets the day values but not the histogram, which is why the
        // histogram is compared with its earlier count.
        const u16 u16Before = Histogram(c.u32Entry);
        SetU(m_pGroup, 0x208B, 2);
        for (u32 m = 0; m < c.u32Minutes; ++m) {
            Minute();
        }
        // The running minutes are stored in steps of five: after 31 minutes the signal holds 30.
        EXPECT_EQ(c.u32Minutes - c.u32Minutes % 5, U32(m_pGroup, 0x211A)) << c.u32Minutes;
        SetU(m_pGroup, 0x208B, 0);
        Minute();
        // The closed episode uses the exact minutes, 31 / 60 hours, and not the stored 30.
        const float fHours = static_cast<float>(c.u32Minutes) / 60.0f;
        EXPECT_EQ(1u, DayU(static_cast<u16>(0x3026 + c.u16Class))) << c.u32Minutes;
        EXPECT_FLOAT_EQ(fHours, Day(static_cast<u16>(0x3020 + c.u16Class))) << c.u32Minutes;
        /* 480 W */
        EXPECT_NEAR(0.48 * fHours, Day(static_cast<u16>(0x302C + c.u16Class)), 1e-3) << c.u32Minutes;
        EXPECT_FLOAT_EQ(fHours, Day(0x300C)) << c.u32Minutes;
        EXPECT_EQ(u16Before + 1, Histogram(c.u32Entry)) << c.u32Minutes;
        EXPECT_EQ(0u, U32(m_pGroup, 0x211A));
    }
}

/* The whole histogram, entry by entry. */
std::vector<u16> Entries(CBattGroupEquipment *pGroup)
{
    u8 au8Counts[BATT_HISTOGRAM_BYTES] = {};
    EXPECT_EQ(0, pGroup->GetSigValue(BATT_HISTOGRAM_SIG, au8Counts));
    std::vector<u16> out;
    for (u32 e = 0; e < BATT_HISTOGRAM_BYTES / 2; ++e) {
        out.push_back(static_cast<u16>((au8Counts[2 * e] << 8) | au8Counts[2 * e + 1]));
    }
    return out;
}

// Up to 30 minutes is bin 0; above that the cases follow the hours rounded up: 31 and 60 minutes
// give bin 1, 61 gives 2, 150 gives 3 and 481 gives 9. The entry is the bin plus 1.
TEST_F(BattEpisodeTest, EqualizedChargesCountInEntriesOneToTenByDuration)
{
    struct {
        u32 u32Minutes;
        u32 u32Entry;   /* 1 + bin of minutes / 60 */
    } const astCases[] = {{30, 1}, {31, 2}, {60, 2}, {61, 3}, {150, 4}, {181, 5}, {300, 6},
                          {330, 7}, {400, 8}, {480, 9}, {481, 10}, {1, 1}};
    for (const auto &c : astCases) {
        // The whole histogram is kept and compared, so a count in a wrong entry fails as well as a
        // missing one.
        std::vector<u16> expected = Entries(m_pGroup);
        SetU(m_pGroup, 0x208B, 1);
        for (u32 m = 0; m < c.u32Minutes; ++m) {
            Minute();
        }
        EXPECT_EQ(c.u32Minutes - c.u32Minutes % 5, U32(m_pGroup, 0x2124)) << c.u32Minutes;
        /* nothing is counted while the charge lasts */
        EXPECT_EQ(expected, Entries(m_pGroup)) << c.u32Minutes;
        SetU(m_pGroup, 0x208B, 0);
        Minute();
        expected[c.u32Entry] = static_cast<u16>(expected[c.u32Entry] + 1);
        EXPECT_EQ(expected, Entries(m_pGroup)) << c.u32Minutes;
        EXPECT_EQ(0u, U32(m_pGroup, 0x2124));
    }
    /* float charge alone is no equalized charge */
    const std::vector<u16> before = Entries(m_pGroup);
    for (int m = 0; m < 40; ++m) {
        Minute();
    }
    SetU(m_pGroup, 0x208B, 3);
    Minute();
    EXPECT_EQ(before, Entries(m_pGroup));
}

// Only the stored minutes survive a restart. Of 64 minutes the signal holds 60, and the other 4
// are lost with the statics.
TEST_F(BattEpisodeTest, EqualizedChargeStoredBeforeARestartIsCountedOnTheFirstMinute)
{
    SetU(m_pGroup, 0x208B, 1);
    for (int m = 0; m < 64; ++m) {
        Minute();
    }
    EXPECT_EQ(60u, U32(m_pGroup, 0x2124));
    CBattGroupEquipment::ResetStatics();
    std::vector<u16> expected = Entries(m_pGroup);
    /* still equalizing after the restart: the stored hour is closed, a new episode starts */
    Minute();
    expected[2] = static_cast<u16>(expected[2] + 1);   /* 60 minutes: bin 1 */
    EXPECT_EQ(expected, Entries(m_pGroup));
    // The first minute after the restart already belongs to the new episode, so four more bring it
    // to the 5 that is stored.
    for (int m = 0; m < 4; ++m) {
        Minute();
    }
    EXPECT_EQ(5u, U32(m_pGroup, 0x2124));
    SetU(m_pGroup, 0x208B, 0);
    Minute();
    expected[1] = static_cast<u16>(expected[1] + 1);   /* 5 minutes: bin 0 */
    EXPECT_EQ(expected, Entries(m_pGroup));
}

// The same restart rule for a discharge: 12 minutes ran, 10 were stored, and the closing minute
// books 10 / 60 hours. The state is already 0 by then, so the stored minutes alone cause the
// entry. Minutes and energy are both reset, or the episode would be counted again.
TEST_F(BattEpisodeTest, DischargeStoredBeforeARestartIsClosedOnTheFirstMinute)
{
    SetF(m_pGroup, 0x1029, -10.0f);
    SetF(m_pSystem, 0x1101, 48.0f);
    SetU(m_pGroup, 0x208B, 2);
    for (int m = 0; m < 12; ++m) {
        Minute();
    }
    EXPECT_EQ(10u, U32(m_pGroup, 0x211A));
    /* restart: the running minutes are lost, the stored ones are closed */
    CBattGroupEquipment::ResetStatics();
    (void)m_pPerf->RemoveEquip(m_pGroup->GetEquipId());
    const u16 u16Before = Histogram(11);
    SetU(m_pGroup, 0x208B, 0);
    Minute();
    EXPECT_FLOAT_EQ(10.0f / 60.0f, Day(0x300C));
    EXPECT_EQ(1u, DayU(0x3026));
    EXPECT_FLOAT_EQ(10.0f / 60.0f, Day(0x3020));
    EXPECT_EQ(u16Before + 1, Histogram(11));
    EXPECT_EQ(0u, U32(m_pGroup, 0x211A));
    EXPECT_EQ(0.0f, F(m_pGroup, 0x211B));
}

}  // namespace

namespace {

TEST_F(BattMinuteTest, PeriodAndEnableSettingsMoveAndDropTheRecord)
{
    SetF(m_pGroup, 0x1060, 25.0f);
    m_pGroup->PerformanceStep();
    ASSERT_TRUE(Has(0x3002, 1));
    const u32 u32Three = 3;
    // SetSig only passes the change on to the records here; the test stores the new value in the
    // signal itself before the next step.
    EXPECT_EQ(0, m_pGroup->SetSig(0, 0x2111, &u32Three));
    EXPECT_TRUE(Has(0x3002, 3));
    EXPECT_FALSE(Has(0x3002, 1));
    /* disabled: the item goes, and the next seconds report nothing */
    SetU(m_pGroup, 0x2111, 3);
    SetU(m_pGroup, 0x2110, 1);
    const u32 u32Off = 1;
    EXPECT_EQ(0, m_pGroup->SetSig(0, 0x2110, &u32Off));
    EXPECT_FALSE(Has(0x3002, 3));
    // A new second is needed for the check to mean anything: within the old one nothing would be
    // reported even if the item were enabled.
    ++g_u32RecordSecond;
    m_pGroup->PerformanceStep();
    EXPECT_FALSE(Has(0x3002, 3));
    /* defaults: period 1 again */
    SetU(m_pGroup, 0x2110, 0);
    SetU(m_pGroup, 0x2111, 1);
    ++g_u32RecordSecond;
    m_pGroup->PerformanceStep();
    EXPECT_TRUE(Has(0x3002, 1));
    EXPECT_EQ(0, m_pGroup->SetSig(0, 0x2111, &u32Three));   /* the period in use was 3: 3 to 3 */
    // The group still works with period 3, because SetU changed the signal without telling it.
    // Going to 1 and back to 3 makes real changes, which move the item.
    const u32 u32One = 1;
    EXPECT_EQ(0, m_pGroup->SetSig(0, 0x2111, &u32One));
    EXPECT_EQ(0, m_pGroup->SetSig(0, 0x2111, &u32Three));
    EXPECT_TRUE(Has(0x3002, 3));
    EXPECT_FALSE(Has(0x3002, 1));
    // Restoring the defaults has to move the record too, from period 3 back to 1, and not only
    // reset the setting.
    EXPECT_EQ(0, m_pGroup->ResumeDefault());
    EXPECT_TRUE(Has(0x3002, 1));
    EXPECT_FALSE(Has(0x3002, 3));
}

}  // namespace

namespace {

// Imported values arrive in the signals without SetSig calls, so ImportSigValue has to do the
// follow-up work: 2 shunts x 1 fuse = 2 fuses in mode 1, and the record moved from period 1 to 6.
// No CapacityCycle or PerformanceStep runs in between, so the results come from the import alone.
TEST_F(BattMinuteTest, ImportRecomputesTheShuntTopologyAndPassesThePeriodsOn)
{
    SetF(m_pGroup, 0x1060, 25.0f);
    m_pGroup->PerformanceStep();
    ASSERT_TRUE(Has(0x3002, 1));
    /* imported values: two shunts of one fuse, temperature record at period 6 */
    SetU(m_pGroup, 0x2100, 2);
    SetU(m_pGroup, 0x20DC, 1);
    SetU(m_pGroup, 0x2111, 6);
    EXPECT_EQ(0, m_pGroup->ImportSigValue());
    EXPECT_EQ(2u, U32(m_pGroup, 0x1070));
    EXPECT_EQ(1u, m_pGroup->GetFuseShuntMode());
    EXPECT_TRUE(Has(0x3002, 6));
    EXPECT_FALSE(Has(0x3002, 1));
}

}  // namespace
