/*
 * Drives the one equipment manager of the process through its public calls and checks what comes
 * back, what reaches the report slots and what lands in the record files. Most tests put
 * CTestEquip instances into the manager's table and step it by hand with OnTick, so run counts and
 * phases come out exact; the last test hands the stepping to the real timer and task. The tests
 * own the instances and the table refers to the same objects, so a test takes them out again
 * before they are destroyed. Several tests compare the manager's lookups with a plain walk of the
 * table.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "equip_test_fixture.h"

namespace eqmtest {
namespace {

using zevtest::ReadBoardFile;
using zevtest::WriteBoardFile;

/* Instances with ids from 0x1002, owned by the test. */
std::vector<std::unique_ptr<CTestEquip>> MakeEquips(u16 u16Count, u16 u16FirstId = 0x1002, u16 u16TypeId = kType)
{
    std::vector<std::unique_ptr<CTestEquip>> equips;
    // Ids count up from the first one: MakeEquips(3, 0x5000) gives 0x5000, 0x5001 and 0x5002.
    // Nothing is added to the manager here, so a test can also use an instance that is out of the
    // table.
    for (u16 i = 0; i < u16Count; ++i) {
        equips.push_back(std::make_unique<CTestEquip>(static_cast<u16>(u16FirstId + i), TestHandle(), g_astTestSigs,
                                                      g_u16TestSigCount, u16TypeId));
    }
    return equips;
}

// Takes the instances out of the table before their vector destroys them. The results are dropped
// on purpose, as a test may have removed some of them already and those calls fail.
void RemoveAll(CIvraEquipManager *pManager, std::vector<std::unique_ptr<CTestEquip>> &equips)
{
    for (auto &pEquip : equips) {
        (void)pManager->DeleteEquip(pEquip.get());
    }
}

TEST_F(EquipManagerTest, OneManagerForTheProcess)
{
    EXPECT_EQ(m_pManager, GetEquipManager());
    EXPECT_EQ(m_pManager, CIvraEquipManager::GetInstance());
    EXPECT_NE(nullptr, m_pManager->GetSigExpression());
    EXPECT_NE(0u, m_pManager->GetTimerId()) << "the 10 ms tick timer runs";
}

TEST_F(EquipManagerTest, ASecondStartKeepsOneTaskAndOneTick)
{
    /* a second task would run the same handlers beside the first, and a
     * second timer would tick the instances twice as often */
    const u32 u32Task = CMclManager::GetInstance()->GetTaskId();
    // Both the task id and the number of tasks are compared later: the id alone would still match
    // if a second task had been created beside the first.
    const u32 u32Tasks = QTA_TaskNumGet();
    u32 u32FirstTimer = m_pManager->GetTimerId();
    ASSERT_NE(0u, u32FirstTimer);
    /* a restart as the fixture's: the message manager anew, then the manager */
    ASSERT_EQ(0u, IVRA_MsgManagerInit());
    ASSERT_EQ(0, m_pManager->Init());
    EXPECT_EQ(u32Task, CMclManager::GetInstance()->GetTaskId());
    EXPECT_EQ(1u, QTA_TaskIdValidate(u32Task));
    EXPECT_EQ(u32Tasks, QTA_TaskNumGet()) << "no task was created";
    EXPECT_NE(0u, m_pManager->GetTimerId()) << "the tick runs";
    // The id was copied before the second start, so stopping it now asks for the old timer. An
    // invalid id means that timer no longer exists, which leaves the new one as the source of
    // ticks.
    EXPECT_EQ(QTA_ERR_INVALID_ID, QTA_ReltmrStop(&u32FirstTimer)) << "the first start's timer was stopped";
}

TEST(EquipManagerAloneTest, NoManagerWithoutItsMemoryHandle)
{
    /* the manager is made once in a process: ask for it in a fresh one */
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The threadsafe style runs the test program again for the child, so no earlier test has made
    // the manager there. The environment variable is set in the child and does not reach the other
    // tests. The exit code tells the outcome: 1 for a manager made despite the refusal, 2 for none
    // made after it, 0 for success.
    EXPECT_EXIT(
        {
            setenv("ZEV_SIM_REFUSE_HANDLE", "equip manager", 1);
            if (GetEquipManager() != nullptr || GetEquipManager() != nullptr) {
                fprintf(stderr, "a manager without its memory handle\n");
                _exit(1);
            }
            unsetenv("ZEV_SIM_REFUSE_HANDLE");
            if (GetEquipManager() == nullptr) {
                fprintf(stderr, "not created once the handle can be had\n");
                _exit(2);
            }
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(EquipManagerTest, FirstIdsOnANewUnitAndAfterPersistedEquipment)
{
    u16 u16Id = 0;
    ASSERT_EQ(0, m_pManager->NewEquipId(&u16Id));
    EXPECT_EQ(0x1002, u16Id) << "without persisted equipment";
    // The ids are out of order, so the highest one has to win and not the last one written: 0x1010
    // gives 0x1011 as the next id, where 0x1003 would give 0x1004.
    for (u16 u16Persisted : {0x1005, 0x1010, 0x1003}) {
        const EquipInfo stInfo = {u16Persisted, kType, 0, {}};
        ASSERT_EQ(0, m_pManager->AddEquipInfoRecord(&stInfo));
    }
    ASSERT_EQ(0, m_pManager->OnTick());   /* the first step raises the last id */
    ASSERT_EQ(0, m_pManager->NewEquipId(&u16Id));
    EXPECT_EQ(0x1011, u16Id);
    // An id handed out is used up even though no instance was added with it, so the second request
    // gives 0x1012.
    ASSERT_EQ(0, m_pManager->NewEquipId(&u16Id));
    EXPECT_EQ(0x1012, u16Id);
    EquipInfo stInfo = {};
    ASSERT_EQ(0, m_pManager->GetHistoryEquipInfo(0x1010, &stInfo));
    EXPECT_EQ(kType, stInfo.u16EquipTypeId);
    // Handing out 0x1011 wrote no record, so the history does not know it.
    EXPECT_EQ(1, m_pManager->GetHistoryEquipInfo(0x1011, &stInfo));
}

TEST_F(EquipManagerTest, AnUnreadableListIsEmptiedAtTheFirstStep)
{
    const EquipInfo stInfo = {0x1020, kType, 0, {}};
    ASSERT_EQ(0, m_pManager->AddEquipInfoRecord(&stInfo));
    /* the header claims two records, one slot exists */
    std::string content = ReadBoardFile(EQM_EQUIP_INFO_PATH);
    // Byte 4 is the low byte of the record count. It goes from 1 to 2 while the file keeps its
    // length, so the count and the contents disagree.
    content[4] = 2;
    WriteBoardFile(EQM_EQUIP_INFO_PATH, content);
    ASSERT_EQ(0, m_pManager->OnTick());
    // A header with a count of zero is left. The length 8 is passed because the text holds zero
    // bytes, and a string built without it would end after the first byte.
    EXPECT_EQ(std::string("\x01\x00\x00\x00\x00\x00\x00\x00", 8), ReadBoardFile(EQM_EQUIP_INFO_PATH));
    u16 u16Id = 0;
    ASSERT_EQ(0, m_pManager->NewEquipId(&u16Id));
    // The record of 0x1020 was dropped with the list, so numbering begins as on a new unit and not
    // at 0x1021.
    EXPECT_EQ(0x1002, u16Id);
}

TEST_F(EquipManagerTest, EightyInstancesAtMost)
{
    auto equips = MakeEquips(80);
    // One place stays free at first, to show that an id can still be had at 79 instances and is
    // refused at 80.
    for (u16 i = 0; i < 79; ++i) {
        ASSERT_EQ(0, m_pManager->AddEquip(equips[i].get())) << i;
    }
    u16 u16Id = 0;
    EXPECT_EQ(0, m_pManager->NewEquipId(&u16Id)) << "79 present";
    ASSERT_EQ(0, m_pManager->AddEquip(equips[79].get()));
    EXPECT_EQ(80, m_pManager->GetEquipNum());
    EXPECT_EQ(EQM_ERR_ID_TABLE_FULL, m_pManager->NewEquipId(&u16Id));
    CTestEquip extra(0x2000, TestHandle());
    // The id 0x2000 is unused, so the refusal comes from the full table and not from a clash of
    // ids.
    EXPECT_EQ(EQM_ERR_EQUIP_FULL, m_pManager->AddEquip(&extra));
    RemoveAll(m_pManager, equips);
    EXPECT_EQ(0, m_pManager->GetEquipNum());
}

TEST_F(EquipManagerTest, AddAndRemoveCheckAndReport)
{
    auto equips = MakeEquips(2);
    CTestEquip noId(0, TestHandle());
    // The type 0x8000 is refused, while 0x8006 is accepted in other tests. The id 0x1009 is free,
    // so the type is the cause.
    CTestEquip lowType(0x1009, TestHandle(), g_astTestSigs, g_u16TestSigCount, 0x8000);
    EXPECT_EQ(EQM_ERR_EQUIP_NULL, m_pManager->AddEquip(nullptr));
    EXPECT_EQ(EQM_ERR_EQUIP_BAD_IDS, m_pManager->AddEquip(&noId));
    EXPECT_EQ(EQM_ERR_EQUIP_BAD_IDS, m_pManager->AddEquip(&lowType));
    // An empty table and an instance missing from a filled table give different codes. A null
    // pointer gives the code of the empty table even while one instance is present.
    EXPECT_EQ(EQM_ERR_DELETE_EMPTY, m_pManager->DeleteEquip(equips[0].get()));
    ASSERT_EQ(0, m_pManager->AddEquip(equips[0].get()));
    CTestEquip twin(0x1002, TestHandle());
    // The twin is another object with the same id, so the check goes by id and not by pointer.
    EXPECT_EQ(EQM_ERR_EQUIP_ID_TAKEN, m_pManager->AddEquip(&twin));
    EXPECT_EQ(EQM_ERR_EQUIP_NOT_IN_TABLE, m_pManager->DeleteEquip(equips[1].get()));
    EXPECT_EQ(EQM_ERR_DELETE_EMPTY, m_pManager->DeleteEquip(nullptr));
    ASSERT_EQ(0, m_pManager->DeleteEquip(equips[0].get()));
    // One successful addition and one successful removal make two entries, with change 1 and then
    // 0. The refused calls in between have reported nothing.
    ASSERT_EQ(2u, Slot(0).m_entries.size());
    EXPECT_EQ(1, Slot(0).m_entries[0].u16Change);
    EXPECT_EQ(0, Slot(0).m_entries[1].u16Change);
    EXPECT_EQ(0x1002, Slot(0).m_entries[1].u16EquipId);
    ASSERT_EQ(1u, Slot(1).m_entries.size());
    EXPECT_EQ(EQM_REPORT_KIND_NEW_EQUIP, Slot(1).m_entries[0].u32Kind);
    EXPECT_EQ(0x1002, Slot(1).m_entries[0].u16EquipId);
    ASSERT_EQ(1u, Slot(3).m_dropped.size()) << "subscriptions to a removed equipment are dropped";
    EXPECT_EQ(0x1002, Slot(3).m_dropped[0]);
    EXPECT_EQ(nullptr, m_pManager->FindEquip(0x1002)) << "removed, not destroyed";
    // The object can still be read after its removal because the test owns it and the manager does
    // not destroy it.
    EXPECT_EQ(0x1002, equips[0]->GetEquipId());
}

/* The tick counter the test instances stamp into their last run. */
u32 g_u32Tick = 0;

// The counter is raised before the step, so an instance that runs in the first step stamps 1. It
// is not set back between tests. A failed assertion in here leaves this helper and not the test
// that called it.
void RunTicks(CIvraEquipManager *pManager, u32 u32Count)
{
    for (u32 i = 0; i < u32Count; ++i) {
        ++g_u32Tick;
        ASSERT_EQ(0, pManager->OnTick());
    }
}

// The tick numbers expected here count from a g_u32Tick of zero, so this has to be the first test
// of the process that calls RunTicks.
TEST_F(EquipManagerTest, EveryInstanceRunsOnceInTenTicksInItsPhase)
{
    auto equips = MakeEquips(12);
    for (auto &pEquip : equips) {
        pEquip->m_pu32TickClock = &g_u32Tick;
        ASSERT_EQ(0, m_pManager->AddEquip(pEquip.get()));
    }
    // Thirty ticks are three full cycles. The last run of each instance then falls into ticks 21
    // to 30: positions 1 and 11 share a phase and both run last at tick 22.
    RunTicks(m_pManager, 30);
    for (u16 j = 0; j < 12; ++j) {
        EXPECT_EQ(3u, equips[j]->m_u32Runs) << j;
        /* tick t (1-based) serves positions with j mod 10 == (t - 1) mod 10 */
        EXPECT_EQ(21u + (j % 10), equips[j]->m_u32RunAtTick) << j;
    }
    /* removing position 3 moves the later ones one tick earlier */
    ASSERT_EQ(0, m_pManager->DeleteEquip(equips[3].get()));
    // Ticks 31 to 40 follow. The instance that was at position 4 is now at 3 and runs at tick 34
    // instead of 35.
    RunTicks(m_pManager, 10);
    for (u16 j = 4; j < 10; ++j) {
        EXPECT_EQ(31u + ((j - 1) % 10), equips[j]->m_u32RunAtTick) << j;
    }
    // The removed instance keeps its three runs, as the step no longer reaches it.
    EXPECT_EQ(3u, equips[3]->m_u32Runs);
    RemoveAll(m_pManager, equips);
}

TEST_F(EquipManagerTest, ABusyInstanceIsSkippedAndHoldsTheFactoriesBack)
{
    CTestFactory factory;
    ASSERT_EQ(0, m_pManager->RegisterFactory(&factory));
    auto equips = MakeEquips(3);
    for (auto &pEquip : equips) {
        ASSERT_EQ(0, m_pManager->AddEquip(pEquip.get()));
    }
    RunTicks(m_pManager, 10);
    EXPECT_EQ(1u, factory.m_u32Creates) << "factory 0 is asked in phase 0";
    // 0x1004 is equips[2]. It has run once by now and is held at that count until its state is 0
    // again.
    ASSERT_EQ(0, m_pManager->SetEquipState(0x1004, 1));
    RunTicks(m_pManager, 20);
    // Two more cycles pass without a request to the factory, although it is the phase of factory 0
    // twice. The two free instances go on running and reach three runs.
    EXPECT_EQ(1u, factory.m_u32Creates) << "no creation while an instance is busy";
    EXPECT_EQ(1u, equips[2]->m_u32Runs);
    EXPECT_EQ(3u, equips[0]->m_u32Runs);
    EXPECT_EQ(3u, equips[1]->m_u32Runs);
    ASSERT_EQ(0, m_pManager->SetEquipState(0x1004, 0));
    // One cycle after the release is enough for one more creation and one more run, and the cycles
    // missed are not made up.
    RunTicks(m_pManager, 10);
    EXPECT_EQ(2u, factory.m_u32Creates);
    EXPECT_EQ(2u, equips[2]->m_u32Runs);
    RemoveAll(m_pManager, equips);
}

/* The busy instances are counted where their states change: added busy,
 * removed busy, two busy at once, a state from one busy value to another,
 * and an instance that has left the table. */
TEST_F(EquipManagerTest, TheFactoriesWaitForEveryBusyInstanceOfTheTable)
{
    CTestFactory factory;
    ASSERT_EQ(0, m_pManager->RegisterFactory(&factory));
    auto equips = MakeEquips(3);
    ASSERT_EQ(0, m_pManager->AddEquip(equips[0].get()));
    // The state is set before the instance is in the table, so the addition itself has to count it
    // as busy.
    ASSERT_EQ(0, equips[1]->GetData()->SetState(2));
    ASSERT_EQ(0, m_pManager->AddEquip(equips[1].get()));
    ASSERT_EQ(0, m_pManager->AddEquip(equips[2].get()));
    u32 u32Creates = 0;
    // Runs one full cycle and tells whether the factory was asked in it. The last count is
    // captured by reference, so each call judges just its own ten ticks.
    auto created = [&]() {
        RunTicks(m_pManager, 10);
        const bool bCreated = factory.m_u32Creates != u32Creates;
        u32Creates = factory.m_u32Creates;
        return bCreated;
    };
    EXPECT_FALSE(created()) << "an instance added busy";
    EXPECT_EQ(0u, equips[1]->m_u32Runs);
    // The second instance becomes busy before the first is freed, so the number of busy ones goes
    // from 1 to 2 and back to 1 without touching zero.
    ASSERT_EQ(0, m_pManager->SetEquipState(0x1004, 1));
    ASSERT_EQ(0, m_pManager->SetEquipState(0x1003, 0));
    EXPECT_FALSE(created()) << "the other one is busy now";
    ASSERT_EQ(0, m_pManager->SetEquipState(0x1003, 1));
    // A change from 1 to 3 is busy to busy and must not count again. The number stays at 2, falls
    // to 1 with the next line and to 0 with the removal below; a double count would leave 1 there
    // and hold the factory back.
    ASSERT_EQ(0, m_pManager->SetEquipState(0x1004, 3));
    ASSERT_EQ(0, m_pManager->SetEquipState(0x1004, 0));
    EXPECT_FALSE(created()) << "one of two busy ones left";
    ASSERT_EQ(0, m_pManager->DeleteEquip(equips[1].get()));
    EXPECT_TRUE(created()) << "the busy one removed";
    // The state goes to 0 and back to 1 while the instance is out of the table. Neither change may
    // move the count, which has to stay at zero for the factory to be asked.
    ASSERT_EQ(0, equips[1]->GetData()->SetState(0));
    ASSERT_EQ(0, equips[1]->GetData()->SetState(1));
    EXPECT_TRUE(created()) << "an instance out of the table does not count";
    ASSERT_EQ(0, m_pManager->AddEquip(equips[1].get()));
    EXPECT_FALSE(created()) << "added again, busy";
    ASSERT_EQ(0, m_pManager->SetEquipState(0x1003, 0));
    EXPECT_TRUE(created());
    // The busy number has to end at exactly zero after all these changes, since a count left too
    // high would stop creation for good.
    EXPECT_EQ(0, m_pManager->GetFacAndObjManage().GetBusyNum());
    RemoveAll(m_pManager, equips);
}

/* The step skips an instance by the mark kept where its state changes: the
 * mark moves with the instance when an earlier one leaves the table. */
TEST_F(EquipManagerTest, TheStepSkipsTheBusyInstanceAfterTheTableMoves)
{
    auto equips = MakeEquips(3);
    for (auto &pEquip : equips) {
        ASSERT_EQ(0, m_pManager->AddEquip(pEquip.get()));
    }
    ASSERT_EQ(0, m_pManager->SetEquipState(equips[0]->GetEquipId(), 1));
    ASSERT_EQ(0, m_pManager->SetEquipState(equips[2]->GetEquipId(), 2));
    // Ten ticks in a row serve each phase once, whatever the positions are, so a free instance
    // gains exactly one run in each of these rounds and a busy one gains none.
    RunTicks(m_pManager, 10);
    EXPECT_EQ(0u, equips[0]->m_u32Runs);
    EXPECT_EQ(1u, equips[1]->m_u32Runs);
    EXPECT_EQ(0u, equips[2]->m_u32Runs);
    /* the busy first one leaves: the others move up, the last still busy */
    ASSERT_EQ(0, m_pManager->DeleteEquip(equips[0].get()));
    // Position 0 was busy and now belongs to a free instance, and position 1 the other way round.
    // Marks left at their old positions would skip the free one and run the busy one.
    RunTicks(m_pManager, 10);
    EXPECT_EQ(2u, equips[1]->m_u32Runs) << "the free one, now first";
    EXPECT_EQ(0u, equips[2]->m_u32Runs) << "the busy one, now second";
    /* the free one leaves: the busy one is first, and free again later */
    ASSERT_EQ(0, m_pManager->DeleteEquip(equips[1].get()));
    RunTicks(m_pManager, 10);
    EXPECT_EQ(0u, equips[2]->m_u32Runs);
    ASSERT_EQ(0, m_pManager->SetEquipState(equips[2]->GetEquipId(), 0));
    /* one that was busy out of the table comes back free */
    ASSERT_EQ(0, equips[0]->GetData()->SetState(0));
    ASSERT_EQ(0, m_pManager->AddEquip(equips[0].get()));
    RunTicks(m_pManager, 10);
    // The busy mark is gone from the instance freed in place, and none came back with the one that
    // was busy when it left the table.
    EXPECT_EQ(1u, equips[2]->m_u32Runs);
    EXPECT_EQ(1u, equips[0]->m_u32Runs);
    RemoveAll(m_pManager, equips);
}

/* An instance found by id is the first of the table with that id, as a walk
 * of the table finds it: through additions, removals that move the later
 * ones, ids a model changes, and two instances that come to share an id. */
TEST_F(EquipManagerTest, InstancesAreFoundByIdAsAWalkOfTheTableFindsThem)
{
    CEquipManagerFacAndObjManage &tables = m_pManager->GetFacAndObjManage();
    std::vector<std::unique_ptr<CTestEquip>> equips;
    for (u16 i = 0; i < EQM_MAX_EQUIPS; ++i) {
        /* ids in runs and strides, many of them on the same slots of a small table */
        const u16 u16Id = static_cast<u16>((i < 40) ? 0x1002 + i : 0x2000 + 0x100 * (i - 40));
        equips.push_back(std::make_unique<CTestEquip>(u16Id, TestHandle()));
        ASSERT_EQ(0, m_pManager->AddEquip(equips.back().get()));
    }
    // The reference answer: the first instance in table order that has the id, or null. It reads
    // the ids from the instances themselves, so it cannot go stale.
    auto walk = [&tables](u16 u16Id) -> CIvraEquipmentBase * {
        for (u16 i = 0; i < tables.GetEquipNum(); ++i) {
            if (tables.GetEquipByIndex(i)->GetEquipId() == u16Id) {
                return tables.GetEquipByIndex(i);
            }
        }
        return nullptr;
    };
    auto expectAll = [&](const char *pszWhen) {
        // The whole range of 16-bit ids is asked, so an entry left behind under an old id is found
        // as well as a missing one. The counter is 32 bits wide because a 16-bit one would wrap at
        // 0xFFFF and the loop would not end.
        for (u32 u32Id = 0; u32Id <= 0xFFFF; ++u32Id) {
            const u16 u16Id = static_cast<u16>(u32Id);
            if (tables.FindEquip(u16Id) != walk(u16Id)) {
                ADD_FAILURE() << pszWhen << ": id 0x" << std::hex << u32Id;
                // The first mismatch ends the search, so one defect does not print thousands of
                // failures.
                return;
            }
        }
    };
    expectAll("80 instances");
    // The ends of both id patterns: 0x4700 is the last of the strides, and 0x102A is the first id
    // after the run from 0x1002 to 0x1029.
    EXPECT_EQ(equips[79].get(), tables.FindEquip(0x2000 + 0x100 * 39));
    EXPECT_EQ(nullptr, tables.FindEquip(0x1002 + 40));
    ASSERT_EQ(0, m_pManager->DeleteEquip(equips[3].get()));
    ASSERT_EQ(0, m_pManager->DeleteEquip(equips[50].get()));
    expectAll("two removed");
    EXPECT_EQ(nullptr, tables.FindEquip(0x1005));
    // equips[51] has the id 0x2B00. Two earlier instances have left, so it has moved from position
    // 51 to 49 and must still be found.
    EXPECT_EQ(equips[51].get(), tables.FindEquip(0x2000 + 0x100 * 11));

    EquipInfo stInfo = {};
    ASSERT_EQ(0, equips[10]->GetEquipInfo(&stInfo));
    // The id is changed on the instance and not through the manager, so the lookup has to learn of
    // it from there. The info is read first to keep its other fields as they are.
    stInfo.u16EquipId = 0x7777;
    ASSERT_EQ(0, equips[10]->SetEquipInfo(&stInfo));
    expectAll("an id changed");
    EXPECT_EQ(equips[10].get(), tables.FindEquip(0x7777));
    EXPECT_EQ(nullptr, tables.FindEquip(0x1002 + 10));
    /* a later instance takes the id of an earlier one, then the earlier one goes */
    ASSERT_EQ(0, equips[60]->GetEquipInfo(&stInfo));
    stInfo.u16EquipId = 0x1002;
    // AddEquip refuses an id that is taken, but this path accepts it, so two instances of the
    // table can share 0x1002. The earlier one in the table is the answer.
    ASSERT_EQ(0, equips[60]->SetEquipInfo(&stInfo));
    expectAll("two with one id");
    EXPECT_EQ(equips[0].get(), tables.FindEquip(0x1002));
    ASSERT_EQ(0, m_pManager->DeleteEquip(equips[0].get()));
    // Removing the first holder has to bring the later one to light. Just dropping the id from the
    // lookup would give null here.
    EXPECT_EQ(equips[60].get(), tables.FindEquip(0x1002));
    expectAll("the first of the two removed");
    /* an id changed out of the table is not the table's */
    ASSERT_EQ(0, equips[3]->GetEquipInfo(&stInfo));
    stInfo.u16EquipId = 0x1003;
    // equips[3] left the table earlier and now takes the id of equips[1], which is still in it.
    // The lookup must not turn to the outsider.
    ASSERT_EQ(0, equips[3]->SetEquipInfo(&stInfo));
    EXPECT_EQ(equips[1].get(), tables.FindEquip(0x1003));
    expectAll("an instance out of the table renamed");
    RemoveAll(m_pManager, equips);
    EXPECT_EQ(nullptr, tables.FindEquip(0x1004));
}

/* Counts, n-th instances and orders within a type follow the table and the
 * ids and types the models give their instances. */
TEST_F(EquipManagerTest, LookupsByTypeFollowIdsAndTypesAsTheyChange)
{
    CEquipManagerFacAndObjManage &tables = m_pManager->GetFacAndObjManage();
    std::vector<std::unique_ptr<CTestEquip>> equips;
    // The ids fall from 0x1100 in steps of 3, so table order and id order are opposite. Positions
    // 0, 3, 6 and 9 get type 0x8006 and the other eight get kType.
    for (u16 i = 0; i < 12; ++i) {
        /* ids not in table order, two types */
        equips.push_back(std::make_unique<CTestEquip>(static_cast<u16>(0x1100 - 3 * i), TestHandle(), g_astTestSigs,
                                                      g_u16TestSigCount, (i % 3 == 0) ? 0x8006 : kType));
        ASSERT_EQ(0, m_pManager->AddEquip(equips.back().get()));
    }
    struct Expected {
        u16 u16Count;
        std::vector<u16> nth;        /* ids by n in table order */
        std::vector<u16> byOrder;    /* ids by order: ascending */
    };
    // Builds the expected answers from the infos of the instances in table order. The sorted copy
    // gives the order by id.
    auto walk = [&tables](u16 u16Type) {
        Expected e = {0, {}, {}};
        for (u16 i = 0; i < tables.GetEquipNum(); ++i) {
            EquipInfo stInfo = {};
            if (tables.GetEquipByIndex(i)->GetEquipInfo(&stInfo) == 0 && stInfo.u16EquipTypeId == u16Type) {
                ++e.u16Count;
                e.nth.push_back(stInfo.u16EquipId);
            }
        }
        e.byOrder = e.nth;
        std::sort(e.byOrder.begin(), e.byOrder.end());
        return e;
    };
    auto expectType = [&](u16 u16Type, const char *pszWhen) {
        const Expected e = walk(u16Type);
        EXPECT_EQ(e.u16Count, tables.GetTypeEquipNum(u16Type)) << pszWhen;
        // The n of the lookups starts at 1 and the vectors at 0, hence the n - 1.
        for (u16 n = 1; n <= e.u16Count; ++n) {
            CIvraEquipmentBase *pEquip = nullptr;
            ASSERT_EQ(0, tables.GetEquipByTypeIndex(u16Type, n, &pEquip)) << pszWhen;
            EXPECT_EQ(e.nth[n - 1], pEquip->GetEquipId()) << pszWhen << " n " << n;
            EXPECT_EQ(e.byOrder[n - 1], tables.FindEquipByTypeOrder(u16Type, n)->GetEquipId()) << pszWhen;
            // The reverse question: the id at order n has to give n back.
            EXPECT_EQ(n, tables.GetEquipOrderInType(u16Type, e.byOrder[n - 1])) << pszWhen;
        }
        // One past the count is refused without a place for the result being given.
        EXPECT_EQ(EQM_ERR_TYPE_INDEX_BEYOND, tables.GetEquipByTypeIndex(u16Type, e.u16Count + 1, nullptr)) << pszWhen;
        EXPECT_EQ(nullptr, tables.FindEquipByTypeOrder(u16Type, e.u16Count + 1)) << pszWhen;
        // Room for four bytes in front and two bytes for each id of a full table: 4 + 2 * 80 =
        // 164.
        u8 au8Group[4 + 2 * EQM_MAX_EQUIPS] = {};
        u8 *pu8At = au8Group;
        // The write position is passed by address, so a second pointer is used and the buffer's
        // start stays at hand for the check.
        EXPECT_EQ(e.u16Count, tables.PutTypeGroup(u16Type, &pu8At)) << pszWhen;
        for (u16 n = 0; n < e.u16Count; ++n) {
            // The ids stand in ascending order from byte 4, low byte first. At the first check of
            // kType the lowest id is 0x10DF, so byte 4 is 0xDF and byte 5 is 0x10.
            EXPECT_EQ(e.byOrder[n], au8Group[4 + 2 * n] | (au8Group[5 + 2 * n] << 8)) << pszWhen;
        }
    };
    expectType(kType, "two types");
    expectType(0x8006, "two types");
    EquipInfo stInfo = {};
    ASSERT_EQ(0, equips[4]->GetEquipInfo(&stInfo));
    stInfo.u16EquipTypeId = 0x8006;
    stInfo.u16EquipId = 0x0FF0;
    // The id 0x0FF0 is below the others, so the instance comes first by order in its new type. In
    // the table it stays at position 4, behind 0 and 3 of that type, so it is the third by index.
    ASSERT_EQ(0, equips[4]->SetEquipInfo(&stInfo));
    expectType(kType, "an instance given another type and id");
    expectType(0x8006, "an instance given another type and id");
    // Position 0 has type 0x8006 and position 7 has kType, so both types lose one instance.
    ASSERT_EQ(0, m_pManager->DeleteEquip(equips[0].get()));
    ASSERT_EQ(0, m_pManager->DeleteEquip(equips[7].get()));
    expectType(kType, "two removed");
    expectType(0x8006, "two removed");
    EXPECT_EQ(0, tables.GetTypeEquipNum(0x8007));
    RemoveAll(m_pManager, equips);
}

TEST_F(EquipManagerTest, IdRanges)
{
    struct Case {
        u16 u16First;
        u16 u16Last;
        u16 u16Expected;
    };
    // The cases build on each other, since an accepted range stays registered for the later ones.
    // The first and last id both belong to a range: 0x5101 may follow a range that ends at 0x5100.
    // The range from 0x4F00 shares 0x5000 with a registered one but fails for its bounds first.
    const Case astCases[] = {
        {0x5000, 0x5000, EQM_ERR_RANGE_BAD},
        {0x4FFF, 0x5100, EQM_ERR_RANGE_BAD},
        {0x5000, 0x8000, EQM_ERR_RANGE_BAD},
        {0x5000, 0x5100, 0},
        {0x5050, 0x5200, EQM_ERR_RANGE_OVERLAP},
        {0x4F00, 0x5000, EQM_ERR_RANGE_BAD},
        {0x5101, 0x5200, 0},
    };
    for (const Case &c : astCases) {
        EXPECT_EQ(c.u16Expected, m_pManager->AddEquipIdRange(c.u16First, c.u16Last)) << std::hex << c.u16First;
    }
    auto equips = MakeEquips(3, 0x5000);
    ASSERT_EQ(0, m_pManager->AddEquip(equips[0].get()));
    ASSERT_EQ(0, m_pManager->AddEquip(equips[1].get()));
    u16 u16Id = 0;
    // The span asked for need not be a registered range itself; it lies inside 0x5000 to 0x5100.
    // The ids 0x5000 and 0x5001 are in the table, so 0x5002 is the one left.
    ASSERT_EQ(0, m_pManager->NewEquipIdInRange(0x5000, 0x5002, &u16Id));
    EXPECT_EQ(0x5002, u16Id);
    ASSERT_EQ(0, m_pManager->AddEquip(equips[2].get()));
    EXPECT_EQ(EQM_ERR_RANGE_EXHAUSTED, m_pManager->NewEquipIdInRange(0x5000, 0x5002, &u16Id));
    EXPECT_EQ(EQM_ERR_RANGE_UNKNOWN, m_pManager->NewEquipIdInRange(0x4000, 0x4002, &u16Id));
    // A span of a single id is refused as unknown, although 0x5002 lies in a registered range.
    EXPECT_EQ(EQM_ERR_RANGE_UNKNOWN, m_pManager->NewEquipIdInRange(0x5002, 0x5002, &u16Id));
    // Two ranges were accepted above, so these eight bring the number to ten. The next one
    // overlaps none of them and is refused for lack of room.
    for (u16 i = 0; i < 8; ++i) {
        EXPECT_EQ(0, m_pManager->AddEquipIdRange(static_cast<u16>(0x6000 + 0x10 * i), static_cast<u16>(0x6008 + 0x10 * i)));
    }
    EXPECT_EQ(EQM_ERR_RANGE_FULL, m_pManager->AddEquipIdRange(0x7000, 0x7001));
    RemoveAll(m_pManager, equips);
}

TEST_F(EquipManagerTest, RelationsAndLookupsByTypeAndOrder)
{
    auto equips = MakeEquips(3);
    // This instance has the lowest id but is added last, which tells table order and id order
    // apart further down.
    auto others = MakeEquips(1, 0x1001, 0x8006);
    for (auto &pEquip : equips) {
        ASSERT_EQ(0, m_pManager->AddEquip(pEquip.get()));
    }
    ASSERT_EQ(0, m_pManager->AddEquip(others[0].get()));
    CEquipManagerFacAndObjManage &tables = m_pManager->GetFacAndObjManage();
    EXPECT_EQ(EQM_ERR_RELATION_SELF, m_pManager->SetEquipRelation(0x1002, 0x1002));
    EXPECT_EQ(EQM_ERR_RELATION_ABSENT, m_pManager->SetEquipRelation(0x1002, 0x7777));
    ASSERT_EQ(0, m_pManager->SetEquipRelation(0x1002, 0x1003));
    ASSERT_EQ(0, m_pManager->SetEquipRelation(0x1002, 0x1004));
    EXPECT_EQ(0x1004, tables.GetRelatedEquip(0x1002)) << "the related id is replaced";
    // 0x1004 is the related side of the pair and not its owner, and its removal clears the pair
    // all the same.
    ASSERT_EQ(0, m_pManager->DeleteEquip(equips[2].get()));
    EXPECT_EQ(0, tables.GetRelatedEquip(0x1002)) << "a removal clears the pair";

    EXPECT_EQ(2, m_pManager->GetTypeEquipNum(kType));
    CIvraEquipmentBase *pEquip = nullptr;
    EXPECT_EQ(EQM_ERR_TYPE_INDEX_ZERO, m_pManager->GetEquipByTypeIndex(kType, 0, &pEquip));
    ASSERT_EQ(0, m_pManager->GetEquipByTypeIndex(kType, 2, &pEquip));
    EXPECT_EQ(0x1003, pEquip->GetEquipId());
    EXPECT_EQ(EQM_ERR_TYPE_INDEX_BEYOND, m_pManager->GetEquipByTypeIndex(kType, 3, &pEquip));
    EXPECT_EQ(1, m_pManager->GetEquipOrderInType(kType, 0x1002));
    EXPECT_EQ(equips[1].get(), m_pManager->FindEquipByTypeOrder(kType, 2));
    EXPECT_EQ(nullptr, m_pManager->FindEquipByTypeOrder(kType, 0));
    // The ids are written in table order, 0x1002, 0x1003, 0x1001, so the lowest one stands at
    // index 2. The array has to hold as many ids as there are instances.
    u16 au16Ids[4] = {0};
    ASSERT_EQ(0, m_pManager->GetEquipIdList(au16Ids));
    EXPECT_EQ(0x1001, au16Ids[2]);
    u16 u16Type = 0;
    EXPECT_EQ(EQM_ERR_EQUIP_ABSENT, m_pManager->GetEquipTypeId(0x7777, &u16Type));
    ASSERT_EQ(0, m_pManager->GetEquipTypeId(0x1001, &u16Type));
    EXPECT_EQ(0x8006, u16Type);
    EquipInfo stInfo = {};
    EXPECT_EQ(EQM_ERR_INFO_ABSENT, m_pManager->GetEquipInfo(0x7777, &stInfo));
    EXPECT_EQ(equips[0]->GetData(), m_pManager->GetEquipData(0x1002));
    // The starting value 7 shows that the zero below was written by the call.
    u16 u16Count = 7;
    ASSERT_EQ(0, m_pManager->GetEquipInfoItemNum(0x1002, &u16Count));
    EXPECT_EQ(0, u16Count);
    EXPECT_EQ(1, m_pManager->GetEquipInfoItemNum(0x7777, &u16Count));
    EXPECT_EQ(1, m_pManager->GetEquipInfoItem(0x1002, 1, nullptr)) << "the base has no items";
    RemoveAll(m_pManager, equips);
    RemoveAll(m_pManager, others);
}

TEST_F(EquipManagerTest, FactoryRegistrationAndTypeLists)
{
    CTestFactory empty(std::vector<u16>{});
    // One type out of range is enough to refuse the whole factory, even when another type of its
    // list is good.
    CTestFactory low({0x8001, 0x8000});
    CTestFactory broken({0x8001});
    broken.m_bFailList = true;
    EXPECT_EQ(EQM_ERR_FACTORY_NULL, m_pManager->RegisterFactory(nullptr));
    EXPECT_EQ(EQM_ERR_FACTORY_TYPES, m_pManager->RegisterFactory(&empty));
    EXPECT_EQ(EQM_ERR_FACTORY_TYPES, m_pManager->RegisterFactory(&low));
    EXPECT_EQ(EQM_ERR_FACTORY_TYPES, m_pManager->RegisterFactory(&broken));
    CTestFactory first({0x8002, 0x8003});
    CTestFactory second({0x8003, 0x8004});
    ASSERT_EQ(0, m_pManager->RegisterFactory(&first));
    ASSERT_EQ(0, m_pManager->RegisterFactory(&second));
    EXPECT_EQ(2, m_pManager->GetFactoryNum());
    // The count takes in a type once for each factory that has it: 0x8003 is in both lists, so
    // there are 4 and not 3. The plain list needs room for that many.
    EXPECT_EQ(4, m_pManager->GetEquipTypeNum(20));
    u16 au16Types[4] = {0};
    ASSERT_EQ(0, m_pManager->GetEquipTypeList(20, au16Types));
    EXPECT_EQ((std::vector<u16>{0x8002, 0x8003, 0x8003, 0x8004}), std::vector<u16>(au16Types, au16Types + 4));
    u16 u16Count = 0;
    u16 au16Unique[4] = {0};
    ASSERT_EQ(0, m_pManager->GetFacAndObjManage().GetUniqueEquipTypeList(20, &u16Count, au16Unique));
    EXPECT_EQ((std::vector<u16>{0x8002, 0x8003, 0x8004}), std::vector<u16>(au16Unique, au16Unique + u16Count));
    CEquipManagerFacAndObjManage &tables = m_pManager->GetFacAndObjManage();
    EXPECT_EQ(0, tables.IsEquipTypeRegistered(0x8004));
    EXPECT_EQ(EQM_ERR_TYPE_NOT_REGISTERED, tables.IsEquipTypeRegistered(0x8009));
    first.m_u16DeviceResult = 5;
    second.m_u16DeviceResult = 6;
    MsgHead stMsg = {};
    u16 u16Result = 0;
    ASSERT_EQ(0, tables.DeliverToFactories(&stMsg, 0x8003, &u16Result));
    EXPECT_EQ(6, u16Result) << "every factory of the type gets it; the last one's result stays";
    EXPECT_EQ(EQM_ERR_NO_FACTORY_FOR_TYPE, tables.DeliverToFactories(&stMsg, 0x8009, &u16Result));
    std::vector<std::unique_ptr<CTestFactory>> many;
    // Two factories are registered already, so 78 more fill the table to 80. The four refused at
    // the start have taken no place.
    for (u16 i = 2; i < 80; ++i) {
        many.push_back(std::make_unique<CTestFactory>());
        ASSERT_EQ(0, m_pManager->RegisterFactory(many.back().get()));
    }
    CTestFactory oneTooMany;
    EXPECT_EQ(EQM_ERR_FACTORY_FULL, m_pManager->RegisterFactory(&oneTooMany));
}

TEST_F(EquipManagerTest, ExpressionReferencesThroughRelationTables)
{
    auto equips = MakeEquips(2);
    for (auto &pEquip : equips) {
        ASSERT_EQ(0, m_pManager->AddEquip(pEquip.get()));
    }
    const float fOwn = 12.5f;
    const float fOther = 40.0f;
    ASSERT_EQ(0, equips[0]->SetSigValue(kSampFloat, &fOwn));
    ASSERT_EQ(0, equips[1]->SetSigValue(kSampFloat, &fOther));
    ExprValueCell stCell = {};
    ASSERT_EQ(0, m_pManager->GetRelSigValueByIndex(0x1002, 0, &stCell)) << "{0, S} reads S of the evaluating equipment";
    EXPECT_EQ(IVRA_TYPE_FLOAT, stCell.u32Type);
    float f = 0;
    // The cell carries the bits of the float in a 32-bit integer. They are copied and not cast, as
    // a cast would convert the integer's number into a float.
    memcpy(&f, &stCell.u32Value, 4);
    EXPECT_EQ(12.5f, f);
    const ExprValueRef stOther = {0x1003, kSampFloat};
    ASSERT_EQ(0, m_pManager->GetRelSigValue(0x1002, &stOther, &stCell)) << "{F, S} reads S of F";
    memcpy(&f, &stCell.u32Value, 4);
    EXPECT_EQ(40.0f, f);
    EXPECT_EQ(EQM_ERR_EXPR_SIG_TYPE, m_pManager->GetRelSigValueByIndex(0x1002, 1, &stCell)) << "a type-15 signal";
    EXPECT_EQ(EQM_ERR_EXPR_REL_INDEX, m_pManager->GetRelSigValueByIndex(0x1002, 2, &stCell));
    // Two kinds of absence have their own codes: here the equipment the expression is evaluated
    // for is missing, and below it is the equipment that the reference names.
    EXPECT_EQ(EQM_ERR_EXPR_NO_EQUIP, m_pManager->GetRelSigValueByIndex(0x7777, 0, &stCell));
    const ExprValueRef stAbsent = {0x7777, kSampFloat};
    EXPECT_EQ(EQM_ERR_EXPR_REF_ABSENT, m_pManager->GetRelSigValue(0x1002, &stAbsent, &stCell));
    // Equipment id 0 selects the system table instead of an instance's own, so the same call
    // succeeds once that table is set.
    EXPECT_EQ(1, m_pManager->GetRelSigValueByIndex(0, 0, &stCell)) << "no system table yet";
    // The table is a count followed directly by its entries, here one that names the float of
    // 0x1003.
    struct {
        u32 u32Count;
        ExprValueRef astEntries[1];
    } stSys = {1, {{0x1003, kSampFloat}}};
    EXPECT_EQ(1, IVRA_EquipMgrSetSysRelTable(nullptr));
    ASSERT_EQ(0, IVRA_EquipMgrSetSysRelTable(&stSys));
    ASSERT_EQ(0, m_pManager->GetRelSigValueByIndex(0, 0, &stCell));
    memcpy(&f, &stCell.u32Value, 4);
    EXPECT_EQ(40.0f, f);
    /* and through the evaluator */
    ASSERT_EQ(0, m_pManager->GetSigExpression()->Evaluate("GRSI0 12", 0x1002, &stCell));
    EXPECT_EQ(1u, stCell.u32Value);
    EXPECT_EQ(1, m_pManager->GetSigExpression()->Evaluate("AV 0 5", 0x1002, &stCell)) << "no alarm definitions";

    /* an equipment without relation table */
    CTestEquip bare(0x1010, TestHandle());
    // The signals are set up a second time with no relation table, which replaces what the
    // constructor gave the instance.
    ASSERT_EQ(0, bare.GetData()->InitSignals(g_astTestSigs, g_u16TestSigCount, 1, nullptr));
    ASSERT_EQ(0, m_pManager->AddEquip(&bare));
    EXPECT_EQ(EQM_ERR_EXPR_NO_REL_TABLE, m_pManager->GetRelSigValueByIndex(0x1010, 0, &stCell));
    ASSERT_EQ(0, m_pManager->DeleteEquip(&bare));
    RemoveAll(m_pManager, equips);
}

class CCountingHook : public CIvraEquipTickHook {
public:
    void OnTick() override { ++m_u32Ticks; }
    u32 m_u32Ticks = 0;
};

TEST_F(EquipManagerTest, HooksResetAndAlarmConfigurationWithoutDefinitions)
{
    CCountingHook hook;
    EXPECT_EQ(1, m_pManager->SetTickHook(nullptr));
    ASSERT_EQ(0, m_pManager->SetTickHook(&hook));
    // Null is refused and does not take the hook out: the three ticks below still reach it.
    EXPECT_EQ(1, m_pManager->SetTickHook(nullptr));
    // Being static, the counter can be used in the lambda without a capture.
    static u32 s_u32FirstRuns = 0;
    ASSERT_EQ(0, m_pManager->SetFirstRunHook([]() { ++s_u32FirstRuns; }));
    RunTicks(m_pManager, 3);
    EXPECT_EQ(3u, hook.m_u32Ticks);
    EXPECT_EQ(1u, s_u32FirstRuns) << "the first-run work happens once";

    {
        CTestEquip equip(0x1002, TestHandle());
        const u32 u32Value = 20;
        // Setting this signal writes the settings file of the equipment. Its name joins the type
        // and the id in hex, 8005 and 1002.
        ASSERT_EQ(0, equip.SetSigValue(kSetU32, &u32Value));
    }
    ASSERT_TRUE(zevtest::BoardFileExists("/home/sys_cfg/eqmg_equip_80051002.ivra"));
    // The call reports the missing alarm definitions, yet the file has been deleted by then, so an
    // error here does not mean that nothing was changed.
    EXPECT_EQ(EQM_ERR_NO_ALARM_DEFS, m_pManager->ResetEquipConfig(kType, 0x1002));
    EXPECT_FALSE(zevtest::BoardFileExists("/home/sys_cfg/eqmg_equip_80051002.ivra")) << "the file goes first";
    EXPECT_EQ(EQM_ERR_NO_ALARM_DEFS, m_pManager->ResetEquipConfig(kType, 0x1002)) << "a missing file is no failure";
    u8 au8Param[16] = {0};
    EXPECT_EQ(EQM_ERR_NO_ALARM_DEFS, m_pManager->DeleteTypeAlarmFile(kType));
    EXPECT_EQ(EQM_ERR_NO_ALARM_DEFS, m_pManager->GetTypeAlarmParam(kType, 1, au8Param));
    EXPECT_EQ(EQM_ERR_NO_ALARM_DEFS, m_pManager->SetTypeAlarmParam(kType, 1, au8Param));
    u8 u8Enable = 0;
    EXPECT_EQ(EQM_ERR_EQUIP_ABSENT, m_pManager->GetEquipAlarmEnable(0x7777, 1, &u8Enable));
    // A failed read still writes its output, 255 in place of the 0 it held before.
    EXPECT_EQ(255, u8Enable);
    EXPECT_EQ(EQM_ERR_EQUIP_ABSENT, m_pManager->CheckEquipCfgFile(0x7777, "/tmp/x"));
}

/* With the start flag set, the real 10 ms timer drives the step in "EQMTASK". */
TEST_F(EquipManagerTest, TheTaskRunsTheInstancesOnceTheStartFlagIsSet)
{
    auto equips = MakeEquips(2);
    for (auto &pEquip : equips) {
        ASSERT_EQ(0, m_pManager->AddEquip(pEquip.get()));
    }
    QTA_TaskDelay(100);
    EXPECT_EQ(0u, equips[0]->m_u32Runs) << "held before the start";
    ASSERT_EQ(0, IVRA_MclStartDispatch());
    // The wait is bounded, so a task that does not step the instances makes the test fail instead
    // of hanging it.
    for (int i = 0; i < 2000 && equips[1]->m_u32Runs < 3; ++i) {
        QTA_TaskDelay(10);
    }
    EXPECT_GE(equips[1]->m_u32Runs, 3u);
    /* stop the ticks and let the last step end before the instances go */
    u32 u32Timer = m_pManager->GetTimerId();
    ASSERT_EQ(0u, QTA_ReltmrStop(&u32Timer));
    u32 u32Seen = 0;
    // Stopping the timer does not end a step already under way in the task. The sum of runs is
    // compared across a pause until it stands still, and after that the instances are removed and
    // destroyed.
    do {
        u32Seen = equips[0]->m_u32Runs + equips[1]->m_u32Runs;
        QTA_TaskDelay(200);
    } while (u32Seen != equips[0]->m_u32Runs + equips[1]->m_u32Runs);
    RemoveAll(m_pManager, equips);
}

}  // namespace
}  // namespace eqmtest
