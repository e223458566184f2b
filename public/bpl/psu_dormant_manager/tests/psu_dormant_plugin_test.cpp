/*
 * The dormancy plug-in against the test's module 1: its subscriptions, the
 * equipment bookkeeping (rectifiers before the group, a second group report,
 * removals), the first tick, and the acceptance site where rectifiers go to
 * sleep one by one and all wake when hibernation is switched off.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "dormant_site.h"
#include "psu_dormant_manager.h"

namespace {

using dormtest::Bits;
using dormtest::DormantSite;

std::string Hex(const std::string &s)
{
    static const char *kDigits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (!out.empty()) {
            out += ' ';
        }
        out += kDigits[c >> 4];
        out += kDigits[c & 0xF];
    }
    return out;
}

class DormantPluginTest : public DormantSite {
public:
    const std::vector<dormtest::SetRecord> &Sets() const { return m_sets; }
    void Step() { Cycle(); }
};

TEST_F(DormantPluginTest, SubscriptionsGoAtOncePerTypeInOrder)
{
    ASSERT_EQ(4u, m_subscriptionPayloads.size());
    EXPECT_EQ("01 80 0A 00 01 21 11 11 22 11 23 11 24 11 20 11 25 11 51 14 21 20 30 13", Hex(m_subscriptionPayloads[0]));
    const u16 kTypes[] = {0x8001, 0x8003, 0x8002, 0x8051};
    const u16 kCounts[] = {10, 15, 10, 9};
    for (size_t i = 0; i < 4; ++i) {
        const std::string &p = m_subscriptionPayloads[i];
        EXPECT_EQ(kTypes[i], static_cast<u8>(p[0]) | (static_cast<u8>(p[1]) << 8)) << i;
        EXPECT_EQ(kCounts[i], static_cast<u8>(p[2]) | (static_cast<u8>(p[3]) << 8)) << i;
        EXPECT_EQ(4u + 2u * kCounts[i], p.size()) << i;
    }
    /* the rectifier's ten in table order */
    EXPECT_EQ("02 80 0A 00 18 10 51 10 10 10 09 10 03 20 28 10 30 10 31 10 07 20 17 10", Hex(m_subscriptionPayloads[2]));
    EXPECT_EQ(0u, m_u32EquipChangeRegs);
    EXPECT_EQ(0, PsuDormant_SendEquipChangeReg());
    Pump();
    EXPECT_EQ(1u, m_u32EquipChangeRegs);
}

TEST_F(DormantPluginTest, TheFirstTickOnlyResubscribesTheGroupRunsFromTheSecond)
{
    StandardSite({50, 50}, {100, 200});
    AcceptanceSettings(20.0f);
    ASSERT_NE(nullptr, Group());
    const size_t n = m_subscriptionPayloads.size();
    Cycle();
    EXPECT_EQ(n + 4, m_subscriptionPayloads.size());
    EXPECT_EQ(0u, Group()->RotationCounter());
    Cycle();
    EXPECT_EQ(n + 4, m_subscriptionPayloads.size());
    EXPECT_EQ(1u, Group()->RotationCounter());
}

TEST_F(DormantPluginTest, RectifiersListedBeforeTheGroupAreKeptAndCreatedWithIt)
{
    AddSystem();
    AddGroup();
    AddDiff();
    AddPsu(101, 50, 10);
    AddPsu(102, 40, 20);
    SendList({0x8002, 0x8001, 0x8051, 0x8003});
    EXPECT_GE(CountInLog("0ptr"), 2u);
    ASSERT_NE(nullptr, Group());
    EXPECT_EQ(2u, Group()->PsuCount());
    ASSERT_NE(nullptr, Psu(101));
    ASSERT_NE(nullptr, Psu(102));
    /* bound: the values arrived */
    EXPECT_FLOAT_EQ(50.0f, Psu(101)->GetCapacity());
    EXPECT_FLOAT_EQ(40.0f, Psu(102)->GetCapacity());
    /* the group is bound to the system and the difference equipment reported before it */
    Set(1, 0x2021, 1);
    EXPECT_EQ(1u, Group()->Slot(GRP_AC_TYPE));
    Set(81, 0x200F, 77);
    EXPECT_EQ(77u, Group()->Slot(GRP_CHECK_DURATION));
    /* a later report of the same rectifier makes no second object */
    SendChange(1, 0x8002, 101);
    EXPECT_EQ(2u, Group()->PsuCount());
}

TEST_F(DormantPluginTest, ASecondGroupReportKeepsTheGroupAndItsRectifiers)
{
    StandardSite({50, 50, 50}, {});
    CPsuDormantGroupObj *pGroup = Group();
    ASSERT_NE(nullptr, pGroup);
    SendChange(1, 0x8003, 3);
    EXPECT_EQ(pGroup, Group());
    EXPECT_EQ(3u, Group()->PsuCount());
    Set(3, 0x2010, 2);
    EXPECT_EQ(2u, Group()->Slot(GRP_MIN_WORKING));
    /* reported under another id: the group follows that equipment */
    AddGroup(5);
    SendChange(1, 0x8003, 5);
    EXPECT_EQ(pGroup, Group());
    EXPECT_EQ(3u, Group()->PsuCount());
    Set(5, 0x2010, 4);
    EXPECT_EQ(4u, Group()->Slot(GRP_MIN_WORKING));
    Set(3, 0x2010, 7);
    EXPECT_EQ(4u, Group()->Slot(GRP_MIN_WORKING));
    /* the system is still bound */
    Set(1, 0x2021, 2);
    EXPECT_EQ(2u, Group()->Slot(GRP_AC_TYPE));
}

TEST_F(DormantPluginTest, RemovalsOfRectifiersOnlyAndAnEmptyList)
{
    /* a list with a total of 0 creates nothing */
    SendList({});
    EXPECT_EQ(nullptr, Group());

    StandardSite({50, 50, 50}, {});
    ASSERT_NE(nullptr, Psu(102));
    SendChange(0, 0x8002, 102);
    EXPECT_EQ(nullptr, Psu(102));
    EXPECT_EQ(2u, Group()->PsuCount());
    /* a value for the removed rectifier reaches nobody */
    SetF(102, 0x1018, 99.0f);
    EXPECT_FLOAT_EQ(50.0f, Psu(101)->GetCapacity());
    /* unknown rectifier: nothing changes; the group: logged and ignored */
    SendChange(0, 0x8002, 999);
    EXPECT_EQ(2u, Group()->PsuCount());
    SendChange(0, 0x8003, 3);
    EXPECT_NE(nullptr, Group());
    EXPECT_EQ(2u, Group()->PsuCount());
    EXPECT_GE(CountInLog("0x8003 0x3"), 1u);
    /* and back */
    SendChange(1, 0x8002, 102);
    EXPECT_EQ(3u, Group()->PsuCount());
    ASSERT_NE(nullptr, Psu(102));
    SetF(102, 0x1018, 98.0f);
    EXPECT_FLOAT_EQ(98.0f, Psu(102)->GetCapacity());
}

TEST_F(DormantPluginTest, MessagesFromOtherModulesAreIgnored)
{
    AddSystem();
    AddGroup();
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_PSU_DORMANT, IVRA_MSG_EQ_EQUIP_CHANGE, 0, 6);
    ASSERT_NE(nullptr, pstMsg);
    u8 *p = IVRA_MsgPayload(pstMsg);
    const u8 kAdd[6] = {1, 0, 0x03, 0x80, 3, 0};
    memcpy(p, kAdd, 6);
    pstMsg->u16SrcModule = 17;
    EXPECT_EQ(0, PsuDormant_OnMsg(pstMsg));
    IVRA_MsgFree(pstMsg);
    EXPECT_EQ(nullptr, Group());
}

TEST_F(DormantPluginTest, TheFirstReportsTellEveryListedRectifierToRunAndNothingMore)
{
    /* The remembered settings start unknown, so the first values count as a
     * change, which wakes all: after a restart the plug-in does not know which
     * rectifier it had put to sleep. The four remembered together (AC type,
     * hibernation mode, phase balance, hibernation without battery) arrive in
     * separate reports, so the wake can come more than once (the hibernation
     * mode 2 here after the first group value). */
    StandardSite({50, 50, 50}, {});
    std::map<u16, u32> runs;
    for (const dormtest::SetRecord &r : m_sets) {
        ASSERT_EQ(0x2003, r.u16SigId) << "nothing else is set";
        EXPECT_EQ(0u, r.u32Value) << "run, never sleep";
        ++runs[r.u16EquipId];
    }
    ASSERT_EQ(3u, runs.size());
    for (const auto &kv : runs) {
        EXPECT_EQ(2u, kv.second) << kv.first;
    }
    /* the first tick reports every value again, the group runs: no command */
    const size_t n = m_sets.size();
    Cycles(5);
    EXPECT_EQ(n, m_sets.size());
}

TEST_F(DormantPluginTest, AcceptanceOneMoreSleepsAboutEveryTwentySecondsUntilThree)
{
    /* run times: 102 longest, then 103, 104, 101 */
    StandardSite({50, 50, 50, 50}, {1000, 4000, 3000, 2000});
    AcceptanceSettings(20.0f);
    std::vector<std::pair<u16, u32>> sleeps;   /* rectifier, cycle */
    for (u32 i = 0; i < 120; ++i) {
        const size_t n = m_sets.size();
        Cycle();
        for (size_t k = n; k < m_sets.size(); ++k) {
            if (m_sets[k].u16SigId == 0x2003 && m_sets[k].u32Value == 1) {
                sleeps.push_back({m_sets[k].u16EquipId, m_sets[k].u32Cycle});
            }
        }
        if (sleeps.empty()) {
            EXPECT_EQ(0u, Get(3, 0x2016)) << "nothing sleeps yet, cycle " << m_u32Cycle;
        }
    }
    ASSERT_EQ(3u, sleeps.size());
    EXPECT_EQ(102, sleeps[0].first);
    EXPECT_EQ(103, sleeps[1].first);
    EXPECT_EQ(104, sleeps[2].first);
    for (size_t i = 1; i < sleeps.size(); ++i) {
        const u32 u32Gap = sleeps[i].second - sleeps[i - 1].second;
        EXPECT_GE(u32Gap, 10u) << "ten confirmations of 2 s";
        EXPECT_LE(u32Gap, 12u) << "and the confirmation of the rectifier";
    }
    EXPECT_EQ(3u, SleepingCount());
    EXPECT_EQ(0u, Get(101, 0x2003));
    EXPECT_EQ(1u, Get(3, 0x2016));

    /* hibernation off: every rectifier is told to run, the indicator drops */
    Set(3, 0x2012, 0);
    EXPECT_EQ(0u, SleepingCount());
    Cycles(3);
    EXPECT_EQ(0u, Get(3, 0x2016));
    for (u16 id = 101; id <= 104; ++id) {
        EXPECT_EQ(0u, Get(id, 0x1009)) << id;
    }
    /* and nothing sleeps while it stays off */
    Cycles(40);
    EXPECT_EQ(0u, SleepingCount());
}

/* The rectifiers told to sleep (0x2003 = 1) within the cycles, in order. */
std::vector<u16> SleepsIn(DormantPluginTest *pSite, u32 u32Cycles)
{
    std::vector<u16> sleeps;
    for (u32 i = 0; i < u32Cycles; ++i) {
        const size_t n = pSite->Sets().size();
        pSite->Step();
        for (size_t k = n; k < pSite->Sets().size(); ++k) {
            if (pSite->Sets()[k].u16SigId == 0x2003 && pSite->Sets()[k].u32Value == 1) {
                sleeps.push_back(pSite->Sets()[k].u16EquipId);
            }
        }
    }
    return sleeps;
}

TEST_F(DormantPluginTest, ARectifierWhoseOnOffStatusIsUnknownHoldsNoDecisionOfTheGroup)
{
    /* run times: 102 longest, then 103, 104, 101 */
    StandardSite({50, 50, 50, 50}, {1000, 4000, 3000, 2000});
    AcceptanceSettings(20.0f);
    Cycles(3);   /* the wakes of the settings confirmed */
    /* 103 communicates but its on/off status is unknown when it is told to run */
    m_bConfirm = false;
    Set(103, 0x1009, 0xFFFFFFFFu);
    Psu(103)->Wake(IVRA_LOG_WRN);
    Pump();
    m_bConfirm = true;
    EXPECT_EQ(PSU_ST_UNAVAILABLE, Psu(103)->GetState());
    /* the others go to sleep as the load allows; 103 counts neither as running nor as a candidate */
    EXPECT_EQ((std::vector<u16>{102, 104}), SleepsIn(this, 60));
    EXPECT_EQ(PSU_ST_UNAVAILABLE, Psu(103)->GetState());
    EXPECT_EQ(1u, Get(3, 0x2016));
    /* its status known again: it runs, and the load decides over it as well */
    Set(103, 0x1009, 0);
    EXPECT_EQ(PSU_ST_RUNNING, Psu(103)->GetState());
    EXPECT_EQ((std::vector<u16>{103}), SleepsIn(this, 30));
}

}  // namespace
