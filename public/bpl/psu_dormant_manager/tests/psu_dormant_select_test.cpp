/*
 * Which rectifier sleeps or wakes (the selection) and whether one should
 * (the load decision), each as a table of sites.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "dormant_site.h"

namespace {

using dormtest::Bits;
using dormtest::DormantSite;

// One rectifier of a table row. The last two members have defaults, so a row names them only when
// it tests communication or capacity; {5000, 90, 1, false, 2} changes the communication state and
// keeps 50 A.
struct Rect {
    u32 u32RunTime;
    u32 u32Efficiency;
    u32 u32Phase;
    bool bDormant;
    u32 u32Comm = 1;
    u32 u32Capacity = 0x42480000u;   /* 50.0 A */
};

// One selection scenario. The expected list holds positions in rects and not equipment ids, and
// must be in ascending order because it is compared with a sorted result.
struct SelectCase {
    const char *pszName;
    u32 u32Mode;          /* hibernation mode */
    u32 u32Balance;       /* phase balance */
    u32 u32AcType;
    u16 u16Dir;           /* 1 sleep, 0 wake */
    std::vector<Rect> rects;
    std::vector<u16> expected;   /* indices (0..) of the rectifiers switched, sorted */
};

// A selection test builds a site from a row, lets the group adjust itself once and compares the
// commands sent with the expected indices. Position i in the row is equipment 101 + i throughout.
class DormantSelectTest : public DormantSite {
protected:
    /* the settings are in place before the plug-in hears of the site; the
     * dormant ones are put to sleep again after the wake-all of the first reports */
    void Build(const std::vector<Rect> &rects, u32 u32Mode, u32 u32Balance, u32 u32AcType, float fCapacity = 50.0f)
    {
        AddSystem();
        AddGroup();
        AddDiff();
        m_equips[3].sigs[0x200D] = u32Mode;
        m_equips[3].sigs[0x2011] = u32Balance;
        // 7 x 86400 is 604800, which lies between the longest run times of the two rotation cases,
        // 500000 and 700000.
        m_equips[3].sigs[0x200F] = 7;
        m_equips[1].sigs[0x2021] = u32AcType;
        for (size_t i = 0; i < rects.size(); ++i) {
            const u16 u16Id = static_cast<u16>(101 + i);
            AddPsu(u16Id, fCapacity, rects[i].u32RunTime, rects[i].u32Efficiency, rects[i].u32Phase);
            m_equips[u16Id].sigs[0x1018] = rects[i].u32Capacity;
            m_equips[u16Id].sigs[0x1009] = rects[i].bDormant ? 1 : 0;
            m_equips[u16Id].sigs[0x2003] = rects[i].bDormant ? 1 : 0;
            m_equips[u16Id].sigs[0x1017] = rects[i].u32Comm;
        }
        // The site must not answer commands by itself, so that the on/off values written above
        // stay as the table gives them.
        m_bConfirm = false;
        SendList({0x8001, 0x8003, 0x8051, 0x8002});
        for (size_t i = 0; i < rects.size(); ++i) {
            if (rects[i].bDormant) {
                Psu(static_cast<u16>(101 + i))->Sleep();
                // The state is dormant straight away because 0x1009 already reads 1. ASSERT_EQ
                // leaves only this function on a failure, which is also why Build has to return
                // void.
                ASSERT_EQ(PSU_ST_DORMANT, Psu(static_cast<u16>(101 + i))->GetState()) << i;
            }
        }
        // Sends out the commands of the preparation and then throws their records away, so that
        // the next Switched call sees just what the tested step caused.
        Pump();
        (void)Switched();
    }
    /* the rectifiers (as indices) that got a command since the last call */
    std::vector<u16> Switched()
    {
        Pump();
        std::vector<u16> out;
        // Both directions use 0x2003, so a sleep and a wake command are collected alike. A
        // rectifier commanded twice appears twice and fails the comparison.
        for (const dormtest::SetRecord &r : SetsOf(0x2003)) {
            out.push_back(static_cast<u16>(r.u16EquipId - 101));
        }
        std::sort(out.begin(), out.end());
        m_sets.clear();
        return out;
    }
};

TEST_F(DormantSelectTest, SelectionByModeAndPhaseBalance)
{
    constexpr u32 kDay = 86400;
    // In time mode the window is 60 and inclusive: on waking, 1060 is 60 above the shortest 1000
    // and wins with efficiency 96, while 1061 is left out despite its 99. In the unknown phase
    // case, index 4 reports communication 0 and so competes with index 2 in the third list, where
    // 950 beats 900; index 3 has lost communication and is not chosen despite its 5000. In the (2,
    // 3, 3) sleep case, phase 0 is spared although its rectifiers ran for 9000.
    const SelectCase kCases[] = {
        {"high efficiency wake: equal efficiency, the shorter run wakes", 2, 0, 0, 0,
         {{500, 90, 0, true}, {300, 90, 0, true}, {100, 90, 0, false}}, {1}},
        {"high efficiency wake: equal run times too, the earlier one", 2, 0, 0, 0,
         {{100, 90, 0, false}, {300, 90, 0, true}, {300, 90, 0, true}}, {1}},
        {"high efficiency wake: the most efficient first", 2, 0, 0, 0,
         {{100, 90, 0, true}, {900, 95, 0, true}}, {1}},
        {"high efficiency sleep: least efficient, then the longest run", 2, 0, 0, 1,
         {{1000, 92, 0, false}, {2000, 90, 0, false}, {3000, 90, 0, false}, {9000, 95, 0, false}}, {2}},
        {"intelligent sleep within a factor 4: as high efficiency", 0, 0, 0, 1,
         {{10 * kDay, 92, 0, false}, {20 * kDay, 90, 0, false}, {30 * kDay, 90, 0, false}}, {2}},
        {"intelligent sleep, longest below one period: no rotation", 0, 0, 0, 1,
         {{100, 90, 0, false}, {1000, 90, 0, false}, {500000, 95, 0, false}}, {1}},
        {"intelligent sleep, rotation due: the longest runner", 0, 0, 0, 1,
         {{100, 90, 0, false}, {1000, 90, 0, false}, {700000, 95, 0, false}}, {2}},
        {"intelligent wake, spread: the least used dormant", 0, 0, 0, 0,
         {{100, 90, 0, true}, {1000, 95, 0, true}, {5000, 95, 0, false}}, {0}},
        {"intelligent wake, no spread: most efficient", 0, 0, 0, 0,
         {{800, 90, 0, true}, {1000, 95, 0, true}, {5000, 95, 0, false}}, {1}},
        {"time sleep: near the longest run, least efficient of them", 1, 0, 0, 1,
         {{1000, 93, 0, false}, {1060, 91, 0, false}, {1030, 92, 0, false}, {900, 90, 0, false}}, {1}},
        {"time wake: near the shortest run, most efficient of them", 1, 0, 0, 0,
         {{1000, 93, 0, true}, {1060, 96, 0, true}, {1061, 99, 0, true}, {100, 90, 0, false}}, {1}},
        {"single phase ignores the balance setting", 2, 1, 0, 1,
         {{100, 90, 0, false}, {200, 90, 1, false}, {300, 90, 2, false}}, {2}},
        {"absolute balance: one per phase in one step", 2, 1, 1, 1,
         {{100, 90, 0, false}, {200, 90, 0, false}, {300, 90, 0, false},
          {100, 90, 1, false}, {400, 90, 1, false}, {300, 90, 1, false},
          {500, 90, 2, false}, {200, 90, 2, false}, {300, 90, 2, false}},
         {2, 4, 6}},
        {"absolute balance wake: every dormant", 2, 1, 1, 0,
         {{100, 90, 0, true}, {200, 90, 1, true}, {300, 90, 2, true}, {300, 90, 2, false}}, {0, 1, 2}},
        {"absolute balance: an unknown phase joins the third list", 2, 1, 1, 1,
         {{100, 90, 0, false}, {100, 90, 1, false}, {900, 90, 2, false}, {5000, 90, 1, false, 2}, {950, 90, 0, false, 0}},
         {0, 1, 4}},
        {"relative (2, 3, 3) sleep: from phases 1 and 2", 2, 2, 1, 1,
         {{9000, 90, 0, false}, {9000, 90, 0, false},
          {100, 90, 1, false}, {200, 90, 1, false}, {300, 90, 1, false},
          {100, 90, 2, false}, {700, 90, 2, false}, {300, 90, 2, false}},
         {6}},
        {"relative (2, 3, 3) wake: a dormant of phase 0", 2, 2, 1, 0,
         {{100, 90, 0, false}, {100, 90, 0, false}, {50, 90, 1, true}, {900, 90, 0, true},
          {100, 90, 1, false}, {200, 90, 1, false}, {300, 90, 1, false},
          {100, 90, 2, false}, {700, 90, 2, false}, {300, 90, 2, false}},
         {3}},
        {"relative (2, 3, 3) wake: phase 0 has none, from phases 1 and 2", 2, 2, 1, 0,
         {{100, 90, 0, false}, {100, 90, 0, false}, {900, 90, 1, true}, {800, 90, 2, true},
          {100, 90, 1, false}, {200, 90, 1, false}, {300, 90, 1, false},
          {100, 90, 2, false}, {700, 90, 2, false}, {300, 90, 2, false}},
         {3}},
    };
    for (const SelectCase &c : kCases) {
        SCOPED_TRACE(c.pszName);
        Build(c.rects, c.u32Mode, c.u32Balance, c.u32AcType);
        Group()->Adjust(c.u16Dir);
        EXPECT_EQ(c.expected, Switched());
        // The next row uses the ids from 101 again, so it needs a site without the equipment and
        // states of this one.
        Restart();
    }
}

// One load scenario. The expected decision is 0 to wake one, 1 to put one to sleep, 2 to wake
// every dormant rectifier and 3 to change nothing.
struct LoadCase {
    const char *pszName;
    float fLoad;
    u32 u32Min;
    bool bPhaseRule;   /* absolute balance on three phases */
    std::vector<Rect> rects;
    u16 u16Expected;
};

TEST_F(DormantSelectTest, LoadDecision)
{
    const Rect R0 = {0, 90, 0, false};   /* running, phase 0 */
    const Rect D0 = {0, 90, 0, true};    /* dormant */
    Rect R1 = R0;
    R1.u32Phase = 1;
    Rect R2 = R0;
    R2.u32Phase = 2;
    // Not available, but with a capacity ten times that of the others, so that counting it would
    // change the sum greatly.
    Rect Lost = R0;
    Lost.u32Comm = 2;
    Lost.u32Capacity = Bits(500.0f);
    Rect NoCap = R0;
    NoCap.u32Capacity = 0xFFFFFFFFu;
    /* 50 A each, k 0.1, best efficiency 80: S = max(L x 100 / 80 - L - 27.5, 5), W = 55 + S */
    const LoadCase kCases[] = {
        {"acceptance: 4 running at 20 A, one can sleep", 20.0f, 1, false, {R0, R0, R0, R0}, 1},
        {"load 0 A: S is k x Cmax, one can sleep", 0.0f, 1, false, {R0, R0, R0, R0}, 1},
        {"load 0 A with one running: no change", 0.0f, 1, false, {R0, D0, D0, D0}, 3},
        {"none running at 20 A: wake one", 20.0f, 1, false, {D0, D0, D0, D0}, 0},
        {"none running at 60 A: wake every dormant", 60.0f, 1, false, {D0, D0, D0, D0}, 2},
        {"fewer than the minimum, capacity sufficient: wake one", 20.0f, 3, false, {R0, R0, D0, D0}, 0},
        {"at the minimum, capacity sufficient: no change", 20.0f, 2, false, {R0, R0, D0, D0}, 3},
        {"enough without surplus: no change", 45.0f, 1, false, {R0, R0, D0, D0}, 3},
        {"just short: wake one", 48.0f, 1, false, {R0, D0, D0, D0}, 0},
        {"phase rule: six running leave room for 2 x Cmax more", 20.0f, 1, true, {R0, R0, R1, R1, R2, R2}, 1},
        {"phase rule: three running keep running", 20.0f, 1, true, {R0, R1, R2}, 3},
        {"phase rule: just short wakes every dormant", 48.0f, 1, true, {R0, D0, D0, D0}, 2},
        {"an unavailable rectifier's capacity does not count", 20.0f, 1, false, {R0, R0, Lost}, 1},
        {"capacity with all bits set counts 0 A", 20.0f, 1, false, {NoCap, NoCap, R0}, 3},
    };
    for (const LoadCase &c : kCases) {
        SCOPED_TRACE(c.pszName);
        Build(c.rects, 2, c.bPhaseRule ? 1 : 0, c.bPhaseRule ? 1 : 0);
        // These are the inputs of the formula above: the load, k, the best efficiency and the
        // smallest number running. They differ from row to row or from the site's settings and so
        // must be set before the decision is asked for.
        SetF(1, 0x1111, c.fLoad);
        SetF(3, 0x2013, 0.1f);
        Set(3, 0x200B, 80);
        Set(3, 0x2010, c.u32Min);
        for (size_t i = 0; i < c.rects.size(); ++i) {
            if (c.rects[i].bDormant) {
                Psu(static_cast<u16>(101 + i))->Sleep();
            }
        }
        // The decision is read directly and not carried out, so a row checks the choice apart from
        // the selection of a rectifier.
        EXPECT_EQ(c.u16Expected, Group()->LoadDecision());
        Restart();
    }
}

}  // namespace
