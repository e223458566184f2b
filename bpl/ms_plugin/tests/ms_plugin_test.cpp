/*
 * The master/slave plug-in in process: the message processor is handed the
 * messages a port task and the managers would post to module 24, and the
 * test reads what it sends from the queues of stand-in modules (the port
 * task 10, the equipment manager 1, the alarm manager 2, the user manager 4,
 * the time manager 7 and the port manager 8). The records are a small
 * command set of this test's own.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drv_pcb.h"
#include "ivra_public.h"
#include "ms_inproc_fixture.h"
#include "ms_test_records.h"

namespace {

using zevtest::Reply;
using namespace mstest;

constexpr u16 kOtherModule = 30;

/* What the restart hooks saw. */
struct Restarts {
    // The two restart counters are kept apart because a restore ends in the resume hook and the
    // tester command in the reboot hook. Tests also check that the other paths leave them at 0.
    int iResume = 0;
    int iReboot = 0;
    int iFlags = 0;
    // The start values of both flags differ from the 1 and 0 the tester command is expected to
    // pass, so a hook that was never called cannot look like one that was.
    u8 u8EtFlag = 0xFF;
    s32 s32MspFlag = -1;
    std::string strUser;
};
// The hooks are plain functions with no context argument, so what they see goes through this one
// global. SetUp puts it back to its start values before each test.
Restarts g_stRestarts;
// Stands in for the restore-and-restart step, which would end the test process if it were real. It
// returns 0, counts the call and keeps the user name for the test to compare.
u16 FakeResume(u16 u16Module, const char *pszUser)
{
    EXPECT_EQ(IVRA_MODULE_MS_PLUGIN, u16Module);
    g_stRestarts.iResume++;
    g_stRestarts.strUser = pszUser;
    return 0;
}
// Takes the place of the reboot and, unlike a real one, returns to the caller, so the test can go
// on to read the queues.
void FakeReboot(u16 u16Module, const char *pszUser, u8 u8WithLog)
{
    EXPECT_EQ(IVRA_MODULE_MS_PLUGIN, u16Module);
    EXPECT_EQ(1, u8WithLog);
    g_stRestarts.iReboot++;
    g_stRestarts.strUser = pszUser;
}
// Keeps the two flag values instead of storing them anywhere. The end-to-end test looks for the
// same 1 and 0 as bytes 3 and 4 of the unit's private info file.
u16 FakeFlags(u8 u8EtFlag, s32 s32MspFlag)
{
    g_stRestarts.iFlags++;
    g_stRestarts.u8EtFlag = u8EtFlag;
    g_stRestarts.s32MspFlag = s32MspFlag;
    return 0;
}

class MsPluginTest : public MsInProcessTest {
protected:
    static void SetUpTestSuite()
    {
        // Each module the plug-in posts to in these tests needs a queue here. Drain walks this
        // same list, so a module added to a test has to be added here to be read and emptied as
        // well.
        StartSuite({IVRA_MODULE_EQUIP_MANAGER, IVRA_MODULE_ALARM, IVRA_MODULE_USER, IVRA_MODULE_TIME,
                    IVRA_MODULE_PORT_MANAGER, kPort, kOtherModule});
    }
    void SetUp() override
    {
        // A failed ASSERT inside BindRecords only returns from BindRecords. The wrapper makes
        // SetUp stop too, before m_pProc is used while it may still be null.
        ASSERT_NO_FATAL_FAILURE(BindRecords(kCmds, &kPortCfg, &kEquipCfg));
        m_pProc->SetRestartHooks({0, FakeResume, FakeReboot, FakeFlags});
        g_stRestarts = Restarts();
        Clear();
    }
};

/* ---- pending commands ---- */

TEST_F(MsPluginTest, SequencesRunFromSixToTheTopAndStartAgainAboveTheFixedOnes)
{
    CMsPluginCmdList *pList = CMsPluginCmdList::GetInstance();
    // The values given to Add do not matter here; only the sequence and the time to live that the
    // list assigns are looked at.
    MsPendingCmd *pstFirst = pList->Add(0, 0, 0xFFFF, nullptr, kPort);
    ASSERT_NE(nullptr, pstFirst);
    EXPECT_EQ(6, pstFirst->u16Seq);
    // The life is counted in ticks: the ageing test below finds a command alive after 14 of them
    // and gone after the 15th.
    EXPECT_EQ(15, pstFirst->u16Ttl);
    u16 u16Seq = 6;
    // Draws numbers without adding commands. The loop ends only when NextSeq hands out 0xFFFF
    // itself, so the top value must be used and not skipped; in steps of one from 6 that takes
    // 65529 calls.
    while (u16Seq != 0xFFFF) {
        u16Seq = pList->NextSeq();
    }
    MsPendingCmd *pstAfterTop = pList->Add(0, 0, 0xFFFF, nullptr, kPort);
    ASSERT_NE(nullptr, pstAfterTop);
    /* never 5, the software update's fixed sequence, nor any other fixed one */
    EXPECT_EQ(6, pstAfterTop->u16Seq);
    // Add and NextSeq draw from the same counter: Add has just taken 6, so the next draw is 7.
    EXPECT_EQ(7, pList->NextSeq());
}

TEST_F(MsPluginTest, APendingCommandAgesOutOnItsFifteenthTickAndIsRemovedOnce)
{
    CMsPluginCmdList *pList = CMsPluginCmdList::GetInstance();
    MsPendingCmd *pstOld = pList->Add(1, 2, 0x1234, nullptr, kPort);
    ASSERT_NE(nullptr, pstOld);
    // The sequence is copied because the entry behind pstOld is gone after the 15th tick and must
    // not be read then.
    const u16 u16OldSeq = pstOld->u16Seq;
    for (int i = 0; i < 14; i++) {
        pList->Tick();
    }
    EXPECT_EQ(pstOld, pList->FindBySeq(u16OldSeq)) << "alive after 14 ticks";
    // Added after 14 ticks, with the same arguments as the old one. At the next tick it is one
    // tick old while the old one reaches fifteen, which shows that each command has its own count.
    MsPendingCmd *pstNew = pList->Add(1, 2, 0x1234, nullptr, kPort);
    ASSERT_NE(nullptr, pstNew);
    pList->Tick();
    EXPECT_EQ(nullptr, pList->FindBySeq(u16OldSeq)) << "dropped on the 15th tick";
    EXPECT_EQ(pstNew, pList->FindBySeq(pstNew->u16Seq));
    // Remove sets the pointer it is given to null, so a second copy of the address is kept to
    // offer the list an entry it no longer holds. The copy is only passed on and never
    // dereferenced.
    MsPendingCmd *pstAlias = pstNew;
    pList->Remove(&pstNew);
    EXPECT_EQ(nullptr, pstNew);
    EXPECT_EQ(0u, pList->Count());
    pList->Remove(&pstNew);     /* the caller's pointer is null: nothing */
    MsPendingCmd *pstStale = pstAlias;
    pList->Remove(&pstStale);   /* no longer in the list: left alone, not freed again */
    EXPECT_EQ(0u, pList->Count());
}

TEST_F(MsPluginTest, TheNewerOfTwoCommandsOfOneSequenceIsFound)
{
    CMsPluginCmdList *pList = CMsPluginCmdList::GetInstance();
    MsPendingCmd *pstA = pList->Add(0, 0, 1, nullptr, kPort);
    ASSERT_NE(nullptr, pstA);
    MsPendingCmd *pstB = pList->Add(0, 0, 2, nullptr, kPort);
    ASSERT_NE(nullptr, pstB);
    EXPECT_NE(pstA->u16Seq, pstB->u16Seq);
    // The list gave the two commands different numbers, so the clash is made by hand. It is what
    // happens when the counter has gone round while an old command is still waiting.
    pstB->u16Seq = pstA->u16Seq;
    EXPECT_EQ(pstB, pList->FindBySeq(pstA->u16Seq));
}

/* ---- equipment lists ---- */

TEST_F(MsPluginTest, RectifiersTakeTheSlotOfTheirAddressAndAskedIndexesFindThem)
{
    // Three types are reported, but only 0x8002 is kept by address, so a single address query
    // follows and the other two types ask for nothing.
    Send(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_REG_EQUIP_CHANGE, 0,
         EquipList({{0x8001, {1}}, {0x8002, {21, 22}}, {0x8003, {3}}}));
    std::vector<Reply> asked = At(IVRA_MODULE_EQUIP_MANAGER);
    ASSERT_EQ(1u, asked.size());
    EXPECT_EQ(IVRA_MSG_EQ_GET_SIG_VALUES, asked[0].type);
    // The address answer is sent back below with this same sequence, 1, which lies under those the
    // pending list draws.
    EXPECT_EQ(1, asked[0].seq);
    // The query is a count followed by one pair of id and signal for each unit: 2, then 21 with
    // 0x1002, then 22 with 0x1002.
    EXPECT_EQ(Le16(2) + Le16(21) + Le16(0x1002) + Le16(22) + Le16(0x1002), asked[0].payload);

    Send(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_SIG_VALUES, 1, Addresses({{21, 3}, {22, 1}}));
    MsEquipTypeList stRect{};
    ASSERT_EQ(0, m_pProc->GetTypeList(0x8002, &stRect));
    // A unit goes to the slot of its address less one: 22 has address 1 and takes slot 0, 21 has
    // address 3 and takes slot 2. Slot 1 stays 0, and the count of 2 is of units, not of slots up
    // to the last one used.
    EXPECT_EQ(22, stRect.au16Ids[0]);
    EXPECT_EQ(0, stRect.au16Ids[1]);
    EXPECT_EQ(21, stRect.au16Ids[2]);
    EXPECT_EQ(2, stRect.u16Count);

    struct Case {
        u8 u8Index;
        u16 u16Result;
        u16 u16Id;
    };
    // The asked index counts from 1 over the slots just filled. Index 1 reads slot 0 and gives id
    // 22 with result 3, index 2 meets the empty slot 1 and gives result 2, and 0 and 11 give
    // result 0. The id is 0 wherever no unit was found.
    const Case cases[] = {{1, 3, 22}, {2, 2, 0}, {3, 3, 21}, {0, 0, 0}, {11, 0, 0}};
    for (const Case &c : cases) {
        MsPendingCmd stCmd{};
        stCmd.au8Work[0] = c.u8Index;
        u16 u16Id = 0;
        EXPECT_EQ(c.u16Result, m_pProc->GetEquipByIndex(&stCmd, &u16Id)) << int(c.u8Index);
        EXPECT_EQ(c.u16Id, u16Id) << int(c.u8Index);
    }
    MsEquipTypeList stUnknown{};
    // 0x8051 was not in the list sent, and the result 1 tells that apart from a type that is
    // known.
    EXPECT_EQ(1, m_pProc->GetTypeList(0x8051, &stUnknown));
}

TEST_F(MsPluginTest, ChangesPatchTheListsAHoleForRectifiersAShiftForOthers)
{
    // One type of each kind: 0x8002 is ordered by address and may have holes, 0x8004 is packed.
    // The change messages below carry 0 for removed or 1 for added, then the type and the id.
    Send(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_REG_EQUIP_CHANGE, 0,
         EquipList({{0x8002, {21, 22}}, {0x8004, {41, 42, 43}}}));
    Send(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_SIG_VALUES, 1, Addresses({{21, 3}, {22, 1}}));
    (void)At(IVRA_MODULE_EQUIP_MANAGER);

    /* removed, packed type: the later ids move down */
    Send(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_EQUIP_CHANGE, 0, Le16(0) + Le16(0x8004) + Le16(42));
    MsEquipTypeList stBatt{};
    ASSERT_EQ(0, m_pProc->GetTypeList(0x8004, &stBatt));
    EXPECT_EQ(2, stBatt.u16Count);
    EXPECT_EQ(41, stBatt.au16Ids[0]);
    EXPECT_EQ(43, stBatt.au16Ids[1]);
    // The slot freed at the end is cleared, so 43 does not stay behind there as a second entry.
    EXPECT_EQ(0, stBatt.au16Ids[2]);
    /* an id the list does not hold changes nothing */
    Send(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_EQUIP_CHANGE, 0, Le16(0) + Le16(0x8004) + Le16(42));
    ASSERT_EQ(0, m_pProc->GetTypeList(0x8004, &stBatt));
    EXPECT_EQ(2, stBatt.u16Count);

    /* removed, address-ordered: a hole stays */
    Send(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_EQUIP_CHANGE, 0, Le16(0) + Le16(0x8002) + Le16(22));
    MsEquipTypeList stRect{};
    ASSERT_EQ(0, m_pProc->GetTypeList(0x8002, &stRect));
    EXPECT_EQ(1, stRect.u16Count);
    EXPECT_EQ(0, stRect.au16Ids[0]);
    // Unit 21 has address 3 and has to stay in slot 2. If it moved down, as in a packed list, a
    // master asking for index 3 would no longer reach it.
    EXPECT_EQ(21, stRect.au16Ids[2]);

    /* added, address-ordered: the first empty slot, then the address query again */
    Send(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_EQUIP_CHANGE, 0, Le16(1) + Le16(0x8002) + Le16(23));
    ASSERT_EQ(0, m_pProc->GetTypeList(0x8002, &stRect));
    EXPECT_EQ(2, stRect.u16Count);
    // The address of the new unit is not known yet, so slot 0 is only a temporary place until the
    // answer to the query comes.
    EXPECT_EQ(23, stRect.au16Ids[0]);
    std::vector<Reply> asked = At(IVRA_MODULE_EQUIP_MANAGER);
    // The queue was last emptied before the removals, so a single message also shows that none of
    // the three removals asked for addresses.
    ASSERT_EQ(1u, asked.size());
    // The units are named in slot order with the empty slots left out: 23 from slot 0, then 21
    // from slot 2.
    EXPECT_EQ(Le16(2) + Le16(23) + Le16(0x1002) + Le16(21) + Le16(0x1002), asked[0].payload);
    Send(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_SIG_VALUES, 1, Addresses({{23, 5}, {21, 3}}));
    ASSERT_EQ(0, m_pProc->GetTypeList(0x8002, &stRect));
    // Unit 23 has address 5 and moves from slot 0 to slot 4. Its temporary place must be empty
    // again, or the same unit would be found under two indexes.
    EXPECT_EQ(0, stRect.au16Ids[0]);
    EXPECT_EQ(21, stRect.au16Ids[2]);
    EXPECT_EQ(23, stRect.au16Ids[4]);

    /* an address answer whose count is not the list's, or that is cut short, changes nothing */
    Send(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_SIG_VALUES, 1, Addresses({{23, 1}}));
    std::string cut = Addresses({{23, 1}, {21, 2}});
    // Both this answer and the one before it give 23 the address 1. Had either been taken, even in
    // part, 23 would have gone from slot 4 to slot 0.
    cut.resize(cut.size() - 3);
    Send(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_SIG_VALUES, 1, cut);
    ASSERT_EQ(0, m_pProc->GetTypeList(0x8002, &stRect));
    EXPECT_EQ(23, stRect.au16Ids[4]);
    EXPECT_EQ(21, stRect.au16Ids[2]);
}

/* ---- routing ---- */

TEST_F(MsPluginTest, WhileNoPortIsUpOnlyTheListsAreKept)
{
    Request(0x02, 0xFFFF, "");
    Send(IVRA_MODULE_ALARM, IVRA_MSG_ALM_REPORT, 0, std::string(8, '\0'));
    EXPECT_TRUE(At(kPort).empty()) << "no command is served";
    EXPECT_EQ(0u, Pending()) << "no alarm report is taken";
    // The equipment list is taken in although the link is down, so it is there when the first
    // command arrives.
    Send(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_REG_EQUIP_CHANGE, 0, EquipList({{0x8004, {41}}}));
    MsEquipTypeList stBatt{};
    ASSERT_EQ(0, m_pProc->GetTypeList(0x8004, &stBatt));
    EXPECT_EQ(1, stBatt.u16Count);

    LinkUp();
    /* a module that is neither a manager nor a configured port is not listened to */
    Send(kOtherModule, IVRA_MSG_PORT_SEND, 0, Frame(0x02, 0xFFFF, ""));
    // Both queues are read, because a wrong answer could go to the configured port as well as to
    // the module that sent the frame.
    EXPECT_TRUE(At(kPort).empty());
    EXPECT_TRUE(At(kOtherModule).empty());
    Request(0x02, 0xFFFF, "");
    EXPECT_EQ(1u, At(kPort).size()) << "served once the link is up";
    /* link down: state 0 again */
    Send(kPort, IVRA_MSG_PORT_SEND, 0, Bytes({0, 0, 8}));
    // With the only port down the state is 0 again, and the request that was answered a moment ago
    // now gets nothing.
    EXPECT_EQ(0u, m_pProc->IsAnyPortUp());
    Request(0x02, 0xFFFF, "");
    EXPECT_TRUE(At(kPort).empty());
}

/* ---- frames and system commands ---- */

TEST_F(MsPluginTest, TheSystemCommandsAnswerAsTheProtocolSays)
{
    // The mode, the zone offset and the fixed clock hold for the whole process. Together they make
    // the local-time answer predictable: 2024-12-31 23:59:30 becomes 0, 24, 12, 31, 23, 59, with
    // the seconds left out. The mode is set to 1 again at the end.
    IVRA_SetLocalTimeMode(0);
    SysTime stLocal{2024, 12, 31, 23, 59, 30, 0, 0};
    u32 u32High = 0;
    u32 u32Seconds = 0;
    ASSERT_EQ(0u, QTA_SystimeSecSince1970(&stLocal, &u32High, &u32Seconds));
    ASSERT_EQ(0u, QTA_TzOffsetSet(0));
    IVRA_SetFixedTimeSeconds(u32Seconds);
    LinkUp();
    // The board version is read at run time, so the expected answer follows the board. The data is
    // 8 + 32 + 1 = 41 bytes, which with the two-byte value makes the 43 that the protocol table
    // gives for 0x02.
    const std::string devInfo = Bytes({0, 0x01, 0x5A, DRV_PcbverRead() & 0xFF, 0x01, 0x0F, 0x09, 0x05}) +
                                std::string(kText, 32) + Bytes({0});
    struct Case {
        const char *pszName;
        u8 u8Code;
        u16 u16Value;
        std::string data;
        int iLength;
        std::string answer;   /* empty: none */
    };
    // Some rows work in pairs. The two 0x8C rows carry the same 58 bytes and differ only in the
    // length field, 61 being refused and 62 accepted. A capability comes back as key, length and
    // value, so key 15 gives 15, 3, 3, 4, 0, while the unknown 12 adds nothing but turns the
    // result into 1. The failed 0x20 is padded to its full size, 1 + 96 bytes.
    const Case cases[] = {
        {"device information", 0x02, 0x1234, "", -1, Answer(0x02, 0x1234, devInfo)},
        {"capabilities 1, 15 and the unknown 12", 0x10, 0x0001, Bytes({1, 0, 0, 15, 0, 0, 12, 0, 0}), -1,
         Answer(0x10, 0x0001, Bytes({1, 1, 1, 1, 15, 3, 3, 4, 0}))},
        {"local time", 0xA4, 0x0007, "", -1, Answer(0xA4, 0x0007, Bytes({0, 24, 12, 31, 23, 59}))},
        {"no command-set row", 0x55, 0x1234, Bytes({1, 2}), -1, Answer(0x55, 0xFFFF, Bytes({0xFE}))},
        {"length field below the minimum", 0x8C, 0x0000, std::string(58, '\0'), 61,
         Answer(0x8C, 0x0000, Bytes({1}))},
        {"length at the minimum goes to its handler, which has no field to set", 0x8C, 0x0000,
         std::string(58, '\0'), 62, Answer(0x8C, 0x0000, Bytes({0}))},
        {"payload of 9 bytes", 0x02, 0xFF00, "", -1, ""},
        {"data above the work area", 0x20, 0x0000, std::string(67, '\x11'), -1,
         Answer(0x20, 0x0000, Bytes({1}) + std::string(96, '\0'))},
        {"link command: no answer", 0x00, 0xFFFF, Bytes({0, 0, 1, 0}), -1, ""},
        {"code without a handler", 0x01, 0xFFFF, "", -1, ""},
        {"tester, 13 55", 0xF9, 0xFFFF, Bytes({0x13, 0x55}), -1, ""},
    };
    for (const Case &c : cases) {
        std::string frame = Frame(c.u8Code, c.u16Value, c.data, c.iLength);
        // This frame is cut and patched by hand after Frame has built it. Its answer is left empty
        // in the table but does not mean silence here; it is checked separately below.
        if (std::string(c.pszName) == "payload of 9 bytes") {
            frame.resize(9);
            frame[4] = 0;
            frame[5] = 5;
        }
        Send(kPort, IVRA_MSG_PORT_SEND, 0, frame);
        std::vector<Reply> out = At(kPort);
        // The link command does post to the port task, but as a set-link message. Only messages of
        // the port-send type are answers to the master, so the others are dropped before counting.
        out.erase(std::remove_if(out.begin(), out.end(), [](const Reply &r) { return r.type != IVRA_MSG_PORT_SEND; }),
                  out.end());
        if (std::string(c.pszName) == "payload of 9 bytes") {
            /* the fail answer of 0x02: status 1 and zeros */
            ASSERT_EQ(1u, out.size()) << c.pszName;
            // The request had the value 0xFF00, but the answer carries 0xFFFF. The status and 40
            // zeros are as long as the 41 bytes of a good answer.
            EXPECT_EQ(Answer(0x02, 0xFFFF, Bytes({1}) + std::string(40, '\0')), out[0].payload) << c.pszName;
            continue;
        }
        if (c.answer.empty()) {
            EXPECT_TRUE(out.empty()) << c.pszName;
            continue;
        }
        ASSERT_EQ(1u, out.size()) << c.pszName;
        EXPECT_EQ(IVRA_MODULE_MS_PLUGIN, out[0].src) << c.pszName;
        EXPECT_EQ(Hex(c.answer), Hex(out[0].payload)) << c.pszName;
    }
    IVRA_SetLocalTimeMode(1);
    // The counters never go below 0, so a sum of 0 proves that no row reached a hook, the tester's
    // 13 55 included.
    EXPECT_EQ(0, g_stRestarts.iReboot + g_stRestarts.iFlags + g_stRestarts.iResume);
}

TEST_F(MsPluginTest, EveryCapabilityAskedAtOnceStopsWhereTheAnswerIsFull)
{
    LinkUp();
    std::string keys;
    // Key 15 is put last because its item is the longest, 5 bytes against 3. Key 12 is left out
    // since an unknown key would also give result 1 and hide the reason tested here.
    for (int k : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 15}) {
        keys += Bytes({k, 0, 0});
    }
    Request(0x10, 0x0000, keys);
    std::vector<Reply> out = At(kPort);
    ASSERT_EQ(1u, out.size());
    /* 11 one-byte items (33 bytes) and the 5 of key 15 do not fit the 38 bytes after the result */
    std::string items;
    for (int k : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}) {
        items += Bytes({k, 1, kCaps[k - 1].au8Value[0]});
    }
    // The item that does not fit is left out whole, not cut, and the result 1 tells the master
    // that something is missing.
    EXPECT_EQ(Hex(Answer(0x10, 0x0000, Bytes({1}) + items)), Hex(out[0].payload));
}

TEST_F(MsPluginTest, TheLinkCommandChoosesTheSlaveAddressEvenWhileThePortIsDown)
{
    struct Case {
        std::string data;
        int iAddress;   /* -1: none set */
    };
    // No LinkUp has been sent at this point. With first byte 0 the third byte chooses the address:
    // 1 gives 4, 0 gives 3, and 2 sets nothing. With first byte 1 nothing is set even though the
    // third byte is 1.
    const Case cases[] = {{Bytes({0, 9, 1, 0}), 4}, {Bytes({0, 9, 0, 0}), 3}, {Bytes({0, 9, 2, 0}), -1},
                          {Bytes({1, 9, 1, 0}), -1}};
    for (const Case &c : cases) {
        Request(0x00, 0xFFFF, c.data);
        std::vector<Reply> out = At(kPort);
        if (c.iAddress < 0) {
            EXPECT_TRUE(out.empty()) << Hex(c.data);
            continue;
        }
        ASSERT_EQ(1u, out.size()) << Hex(c.data);
        EXPECT_EQ(IVRA_MSG_PORT_SET_LINK, out[0].type);
        EXPECT_EQ(Le16(0xCC01) + Le16(static_cast<u16>(c.iAddress)) + Le16(0xFFFF), out[0].payload);
    }
    /* operation 2 value 0x80: the port is asked for its settings under sequence 4 ... */
    LinkUp();
    Request(0x00, 0xFFFF, Bytes({2, 0, 0x80, 0}));
    std::vector<Reply> out = At(kPort);
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ(IVRA_MSG_PORT_GET_INFO, out[0].type);
    // Sequence 4 lies below the numbers the pending list hands out, so the answer is recognised by
    // its sequence alone, and no pending command is left at the end of the test.
    EXPECT_EQ(4, out[0].seq);
    EXPECT_EQ(Le16(24), out[0].payload);
    /* ... and an address other than 3 or 4 is set back to 3 */
    Send(kPort, IVRA_MSG_PORT_GET_INFO, 4, Le16(24) + Le16(1) + Le16(3) + Le16(7));
    out = At(kPort);
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ(Le16(0xCC01) + Le16(3) + Le16(0xFFFF), out[0].payload);
    Send(kPort, IVRA_MSG_PORT_GET_INFO, 4, Le16(24) + Le16(1) + Le16(3) + Le16(4));
    // Neither answer may cause a set-link message: the one before has the valid address 4, and
    // this one has address 7 but comes under a sequence the query did not use.
    Send(kPort, IVRA_MSG_PORT_GET_INFO, 9, Le16(24) + Le16(1) + Le16(3) + Le16(7));
    EXPECT_TRUE(At(kPort).empty());
    EXPECT_EQ(0u, Pending());
}

TEST_F(MsPluginTest, TheTimeIsSetAsLocalSecondsRecordedAndAnsweredWhenTheTimeManagerDidIt)
{
    LinkUp();
    Request(0xA3, 0x0102, Bytes({25, 3, 9, 14, 5, 7}));
    std::vector<Reply> toTime = At(IVRA_MODULE_TIME);
    ASSERT_EQ(1u, toTime.size());
    EXPECT_EQ(IVRA_MSG_TIME_SET, toTime[0].type);
    SysTime stWant{2025, 3, 9, 14, 5, 7, 0, 0};
    u32 u32High = 0;
    u32 u32Seconds = 0;
    ASSERT_EQ(0u, QTA_SystimeSecSince1970(&stWant, &u32High, &u32Seconds));
    // After a zero byte the seconds follow as two words, the low one first. The two-digit year 25
    // was taken as 2025.
    EXPECT_EQ(Bytes({0}) + Le16(u32Seconds & 0xFFFF) + Le16(u32Seconds >> 16), toTime[0].payload);
    const u16 u16Seq = toTime[0].seq;
    // A number from 6 up comes from the pending list. The time manager has to return it, as it is
    // the only link between its answer and the waiting command.
    EXPECT_GE(u16Seq, 6);
    std::vector<Reply> log = At(IVRA_MODULE_USER);
    // The log record has the user name at the start, the channel in byte 24 and the text from byte
    // 25. Reading through c_str stops at the first zero, so the padding is not compared.
    ASSERT_EQ(1u, log.size());
    EXPECT_EQ("MsPlugin", std::string(log[0].payload.c_str()));
    EXPECT_EQ(4, log[0].payload[24]) << "access channel";
    EXPECT_EQ("Set Time 2025/03/09 14:05:07", std::string(log[0].payload.c_str() + 25));
    EXPECT_TRUE(At(kPort).empty()) << "answered only when the time manager answered";

    Send(IVRA_MODULE_TIME, IVRA_MSG_TIME_SET, u16Seq, Le16(0));
    std::vector<Reply> out = At(kPort);
    ASSERT_EQ(1u, out.size());
    // The value 0x0102 of the request comes back although the answer is sent much later, so it has
    // to be kept with the pending command.
    EXPECT_EQ(Answer(0xA3, 0x0102, Bytes({0})), out[0].payload);
    EXPECT_EQ(0u, Pending());

    Request(0xA3, 0x0000, Bytes({25, 3, 9, 14, 5, 7}));
    toTime = At(IVRA_MODULE_TIME);
    ASSERT_EQ(1u, toTime.size());
    Send(IVRA_MODULE_TIME, IVRA_MSG_TIME_SET, toTime[0].seq, Le16(3));
    out = At(kPort);
    ASSERT_EQ(1u, out.size());
    // The manager's result 3 reaches the master as a plain 1; its own code is not passed on.
    EXPECT_EQ(Answer(0xA3, 0x0000, Bytes({1})), out[0].payload);

    /* 30 February is no date: refused at once, nothing set */
    Request(0xA3, 0x0000, Bytes({25, 2, 30, 14, 5, 7}));
    EXPECT_TRUE(At(IVRA_MODULE_TIME).empty());
    out = At(kPort);
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ(Answer(0xA3, 0x0000, Bytes({1})), out[0].payload);
    (void)At(IVRA_MODULE_USER);
}

TEST_F(MsPluginTest, TheTesterCommandAnswersBeforeItSetsTheFlagAndRestarts)
{
    LinkUp();
    Request(0xF9, 0xFFFF, Bytes({0x13, 0xAA}));
    std::vector<Reply> out = At(kPort);
    ASSERT_EQ(1u, out.size());
    // The answer repeats the two bytes of the request after a status of 0. It goes out first
    // because after a real restart nobody would be left to send it.
    EXPECT_EQ(Answer(0xF9, 0xFFFF, Bytes({0x00, 0x13, 0xAA})), out[0].payload);
    EXPECT_EQ(1, g_stRestarts.iFlags);
    EXPECT_EQ(1, g_stRestarts.u8EtFlag);
    EXPECT_EQ(0, g_stRestarts.s32MspFlag);
    EXPECT_EQ(1, g_stRestarts.iReboot);
    EXPECT_EQ("admin", g_stRestarts.strUser);
}

TEST_F(MsPluginTest, TwoRestoresInFlightEachWaitForBothOfItsOwnAnswers)
{
    LinkUp();
    Request(0xAA, 0x0001, "");
    Request(0xAA, 0x0002, "");
    std::vector<Reply> toPortMgr = At(IVRA_MODULE_PORT_MANAGER);
    std::vector<Reply> toEquip = At(IVRA_MODULE_EQUIP_MANAGER);
    ASSERT_EQ(2u, toPortMgr.size());
    ASSERT_EQ(2u, toEquip.size());
    EXPECT_EQ(IVRA_MSG_PORT_RESTORE_DEFAULT, toPortMgr[0].type);
    EXPECT_EQ(IVRA_MSG_EQ_RESTORE_DEFAULT, toEquip[0].type);
    EXPECT_EQ("", toPortMgr[0].payload + toEquip[0].payload);
    // Both managers are asked under the same sequence, so one number identifies the restore
    // whichever of them answers.
    const u16 u16First = toPortMgr[0].seq;
    const u16 u16Second = toPortMgr[1].seq;
    EXPECT_EQ(u16First, toEquip[0].seq);
    EXPECT_EQ(u16Second, toEquip[1].seq);
    EXPECT_TRUE(At(kPort).empty());

    /* the port manager agrees to both: one answer each is not two for one */
    Send(IVRA_MODULE_PORT_MANAGER, IVRA_MSG_PORT_RESTORE_DEFAULT, u16First, Le16(0));
    Send(IVRA_MODULE_PORT_MANAGER, IVRA_MSG_PORT_RESTORE_DEFAULT, u16Second, Le16(0));
    // The second restore gets the port manager's answer twice. It must go on waiting, so the
    // answers have to be told apart by their sender; a mere count of two would finish it here.
    Send(IVRA_MODULE_PORT_MANAGER, IVRA_MSG_PORT_RESTORE_DEFAULT, u16Second, Le16(0));
    EXPECT_TRUE(At(kPort).empty());
    EXPECT_EQ(0, g_stRestarts.iResume);
    /* the equipment manager refuses the first: it fails, no restart */
    Send(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_RESTORE_DEFAULT, u16First, Le16(1));
    std::vector<Reply> out = At(kPort);
    ASSERT_EQ(1u, out.size());
    // A single refusal ends the first restore at once with status 1, although the port manager had
    // agreed to it. The second one is not touched.
    EXPECT_EQ(Answer(0xAA, 0x0001, Bytes({1})), out[0].payload);
    EXPECT_EQ(0, g_stRestarts.iResume);
    /* and agrees to the second: answered, then restored and restarted */
    Send(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_RESTORE_DEFAULT, u16Second, Le16(0));
    out = At(kPort);
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ(Answer(0xAA, 0x0002, Bytes({0})), out[0].payload);
    EXPECT_EQ(1, g_stRestarts.iResume);
    EXPECT_EQ("admin", g_stRestarts.strUser);
    EXPECT_EQ(0u, Pending());
}

TEST_F(MsPluginTest, WithTheChangeScanASignalReportBringsTheChangeNotificationAtTheNextTick)
{
    const MsSubscriptionCfg stScan = {1, 1, 0, &kWatched, kSubscribed};
    // The same records as kEquipCfg is used for elsewhere in this suite are given here with the
    // change scan added, so this test alone sees notifications.
    const MsPluginEquipCfg stEquip = {&kAddressSig, &stScan, kCaps, nullptr, &kTypes};
    m_pPlugin->SetRecords(kCmds, &kPortCfg, &stEquip);
    m_pProc->BindForTest(m_pPlugin);
    LinkUp();
    /* the first values, which answer the subscription itself, are no change */
    Send(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_SIG_REPORT, 3, std::string(12, '\0'));
    (void)m_pProc->OnTick();
    EXPECT_TRUE(At(kPort).empty());
    // Sequence 0 marks a report that comes by itself, whereas the one above used sequence 3, under
    // which Init subscribes. The payload is the same both times, so the sequence alone makes the
    // difference.
    Send(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_SIG_REPORT, 0, std::string(12, '\0'));
    EXPECT_TRUE(At(kPort).empty()) << "sent on the tick";
    (void)m_pProc->OnTick();
    std::vector<Reply> out = At(kPort);
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ(Answer(0x78, 0xFFFF, Bytes({0x00, 0x01})), out[0].payload);
    (void)m_pProc->OnTick();
    EXPECT_TRUE(At(kPort).empty()) << "once";
    // stEquip and stScan live in this function, so the lasting records are put back before they go
    // out of scope.
    m_pPlugin->SetRecords(kCmds, &kPortCfg, &kEquipCfg);
}

TEST_F(MsPluginTest, ThePreparedRunLogIsStaleAfterThreeHundredTicks)
{
    CMsPluginElabel *pElabel = CMsPluginElabel::GetInstance();
    // Marks the run log as freshly prepared. The 299 ticks that follow must leave it so, and the
    // next one makes it stale; 600 s over 300 ticks makes a tick 2 s, so a pending command lives
    // about 30 s.
    pElabel->u8RunLogStale = 0;
    for (int i = 0; i < 299; i++) {
        (void)m_pProc->OnTick();
    }
    EXPECT_EQ(0, pElabel->u8RunLogStale);
    (void)m_pProc->OnTick();
    EXPECT_EQ(1, pElabel->u8RunLogStale) << "600 s";
}

TEST_F(MsPluginTest, StartRegistersWithThePortSubscribesAndAsksForTheEquipment)
{
    ASSERT_EQ(0, m_pProc->Init(s_u32Task));
    std::vector<Reply> regs = At(kPort);
    ASSERT_EQ(4u, regs.size());
    // A range is made of the device type in the high byte and the command code in the low byte.
    // The time set 0xA3 of device 0xC9 falls in the first as 0xC9A3, the tester's 0xF9 in the
    // second, and the link command 0x00 of device type 0xFF needs the last. A code outside the
    // ranges is not registered with the port.
    const u16 au16Ranges[4][2] = {{0xC901, 0xC9EE}, {0xC9F4, 0xC9FF}, {0xE1FB, 0xE1FB}, {0xFF00, 0xFF00}};
    for (size_t i = 0; i < regs.size(); i++) {
        EXPECT_EQ(IVRA_MSG_PORT_REG, regs[i].type);
        EXPECT_EQ(0, regs[i].seq);
        EXPECT_EQ(Bytes({0xFF}) + Le16(au16Ranges[i][0]) + Le16(au16Ranges[i][1]) + Le16(0x0603) + Le16(0),
                  regs[i].payload) << i;
    }
    std::vector<Reply> toEquip = At(IVRA_MODULE_EQUIP_MANAGER);
    ASSERT_EQ(2u, toEquip.size());
    EXPECT_EQ(IVRA_MSG_EQ_REG_TYPE_SIG, toEquip[0].type);
    // The subscription goes out under sequence 3, by which the first values are later told apart
    // from a change.
    EXPECT_EQ(3, toEquip[0].seq);
    EXPECT_EQ(Le16(0x8001) + Le16(1) + Le16(0x2101), toEquip[0].payload);
    EXPECT_EQ(IVRA_MSG_EQ_REG_EQUIP_CHANGE, toEquip[1].type);
    EXPECT_EQ("", toEquip[1].payload);
    std::vector<Reply> toAlarm = At(IVRA_MODULE_ALARM);
    ASSERT_EQ(1u, toAlarm.size());
    EXPECT_EQ(IVRA_MSG_ALM_REG_REPORT, toAlarm[0].type);
    EXPECT_EQ(Le16(1), toAlarm[0].payload);
}

TEST_F(MsPluginTest, APortCountOfSixIsRefusedBeforeAnythingStarts)
{
    // Everything but the port count comes from the valid records, so the refusal can only be due
    // to the 6.
    const MsPluginPortCfg stSix = {kPortCfg.u8CmdRows, 6, 0, kPorts, &kDevInfo};
    EXPECT_EQ(1, m_pPlugin->Init(kCmds, &stSix, &kEquipCfg));
    // A task id of 0 shows that Init gave up before it created the plug-in's task. The fixture
    // never creates it either, as it binds the processor directly.
    EXPECT_EQ(0u, m_pPlugin->GetTaskId());
    m_pPlugin->SetRecords(kCmds, &kPortCfg, &kEquipCfg);
}

}  // namespace
