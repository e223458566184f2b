/*
 * The alarm manager through its slots and module-2 messages: the active list
 * and its file, 0x308 to the subscribers, the restart with its check, the
 * delay filter, the restrain relations and the mask.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "alarm_fixture.h"
#include "alarm_records.h"
#include "ivra_public.h"
#include "msg_manager.h"
#include "sim_control.h"

namespace almtest {
namespace {

constexpr u8 kClearable = ALARM_REPORT_CLEARABLE;
// End time carried by a 0x308 record while the alarm is still active.
constexpr u32 kActiveEnd = 0xFFFFFFFFu;

class AlarmMgrTest : public AlarmFixture {
protected:
    // Starts the manager for each test of this class. A test that plants files of its own has to
    // call Start() again afterwards.
    void SetUp() override
    {
        AlarmFixture::SetUp();
        ASSERT_EQ(0, Start());
    }
    // Checks the confirmation and throws away whatever else is queued, so a test that wants the
    // current alarms has to send the request itself. A failed ASSERT here leaves this helper but
    // not the calling test.
    void Subscribe(u16 u16Module, u16 u16SendCurrent = 0)
    {
        ASSERT_EQ(0, Send(u16Module, IVRA_MSG_ALM_REG_REPORT, U16(u16SendCurrent)));
        std::vector<Reply> replies = RecvAll(u16Module);
        ASSERT_FALSE(replies.empty());
        EXPECT_EQ(IVRA_MSG_ALM_REG_REPORT, replies[0].type);
        EXPECT_EQ(U16(0), replies[0].payload);
    }
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. When the alarm
    // is missing the test is marked failed and the returned record may still be all zero.
    ActiveAlarmRecord Record(u16 u16Equip, u16 u16Alarm, u16 u16Sub = 0)
    {
        ActiveAlarmRecord r = {};
        const EquipAlarmId stId = {u16Equip, u16Alarm, u16Sub};
        EXPECT_EQ(0, m_pActive->FindRecord(stId, &r));
        return r;
    }
};

// The 8-byte head of the active file, whose second word is the last serial given out. Slots of 20
// bytes follow, so slot n starts at 8 + 20 * n.
std::string Header(u32 u32Last) { return U32(1) + U32(u32Last); }

TEST_F(AlarmMgrTest, AStartAndItsEndWriteTheFilesAndTellTheSubscribers)
{
    Subscribe(kSnmp);
    ASSERT_EQ(0, Report(kE, 0x10, 1 | kClearable, 42, 3, 1000));
    // State 0x11 is level 1 in the low two bits plus 0x10 for clearable.
    EXPECT_EQ(Header(1) + ActiveSlot(1, kE, 0x10, 1000, 42, 0x11, 0, 3), ReadFile(kActiveFile));
    std::vector<Reply> sent = RecvAll(kSnmp);
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(IVRA_MSG_ALM_REPORT, sent[0].type);
    EXPECT_EQ(IVRA_MODULE_ALARM, sent[0].src);
    EXPECT_EQ(0, sent[0].seq);
    // On the wire the level moves to the top two bits: level 1 becomes 0x4000 and level 2 becomes
    // 0x8000. Clearable is 0x0800, and an ended alarm adds 0x1000.
    EXPECT_EQ(WireRecord(1, kE, 0x10, 1000, kActiveEnd, 42, 0x4000 | 0x0800, 3), sent[0].payload);
    EXPECT_EQ((std::vector<u32>{0, 1, 0, 0}), Counts());
    EXPECT_TRUE(Active(kE, 0x10, 3));
    EXPECT_FALSE(Active(kE, 0x10, 0)) << "the instance is part of the identity";

    /* the end: the history record, the slot freed, 0x308 with the end time */
    ASSERT_EQ(0, Report(kE, 0x10, 1 | kEnd, 43, 3, 2000));
    // The slot is zeroed but the header keeps serial 1, so a later alarm does not get that number
    // again.
    EXPECT_EQ(Header(1) + std::string(20, '\0'), ReadFile(kActiveFile));
    // State 0x19 is level 1, 0x08 for ended and 0x10 for clearable. The start time 1000 comes from
    // the active record, while the value 43 and the time 2000 come from the end report.
    EXPECT_EQ(U32(1) + U32(1) + U32(1) + HistorySlot(1, kE, 0x10, 1000, 2000, 43, 0x19, 0, 3),
              ReadFile(kLevelFiles[1]));
    sent = RecvAll(kSnmp);
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(1, sent[0].seq);
    EXPECT_EQ(WireRecord(1, kE, 0x10, 1000, 2000, 43, 0x4000 | 0x1000 | 0x0800, 3), sent[0].payload);
    EXPECT_EQ((std::vector<u32>{0, 0, 0, 0}), Counts());
    // Kind 1 counts the history by level, where kind 0 counts the active alarms.
    EXPECT_EQ((std::vector<u32>{0, 1, 0, 0}), Counts(1));
    EXPECT_FALSE(zevtest::BoardFileExists(kLevelFiles[0])) << "a level file appears with its first record";

    /* the freed slot is taken by the next alarm */
    ASSERT_EQ(0, Report(kE, 0x11, 3, 0, 0, 3000));
    EXPECT_EQ(Header(2) + ActiveSlot(2, kE, 0x11, 3000, 0, 3), ReadFile(kActiveFile));
}

TEST_F(AlarmMgrTest, ARepeatedStartRewritesOnlyANewValueAndAnUnknownEndIsIgnored)
{
    Subscribe(kSnmp);
    ASSERT_EQ(0, Report(kE, 0x20, 2, 5));
    (void)RecvAll(kSnmp);
    const std::string before = ReadFile(kActiveFile);
    // The report carries level 0 and time 9999, yet neither replaces the stored level 2 and time
    // 1000. The value alone decides whether a repeated start has any effect.
    ASSERT_EQ(0, Report(kE, 0x20, 0, 5, 0, 9999));
    EXPECT_EQ(before, ReadFile(kActiveFile));
    EXPECT_TRUE(RecvAll(kSnmp).empty()) << "same value: nothing to tell";
    ASSERT_EQ(0, Report(kE, 0x20, 0, 6, 0, 9999));
    EXPECT_EQ(Header(1) + ActiveSlot(1, kE, 0x20, 1000, 6, 2), ReadFile(kActiveFile)) << "level and time stay";
    const std::vector<Reply> sent = RecvAll(kSnmp);
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(WireRecord(1, kE, 0x20, 1000, kActiveEnd, 6, 0x8000), sent[0].payload);
    // An end without an active alarm must not use up a serial, so the last serial is still 1
    // below.
    ASSERT_EQ(0, Report(kE, 0x21, kEnd));
    EXPECT_EQ(Header(1) + ActiveSlot(1, kE, 0x20, 1000, 6, 2), ReadFile(kActiveFile));
    EXPECT_EQ(1u, m_pActive->GetLastSerial());
}

TEST_F(AlarmMgrTest, RestoredAlarmsWaitForTheirEquipmentUntilTheCheck)
{
    /* the newest critical record is serial 3: that slot had reached history already */
    WriteFile(kLevelFiles[0], U32(1) + U32(1) + U32(1) + HistorySlot(3, kE, 0x33, 10, 20, 0, 0x08));
    // Slots 0, 1, 3 and 4 hold serials 5, 9, 3 and 7, and slot 2 is free. The order is
    // deliberately not by serial, and the last slot already carries the 0x80 bit.
    WriteFile(kActiveFile, Header(9) + ActiveSlot(5, kE, 0x31, 500, 7, 2) + ActiveSlot(9, kE, 0x32, 900, 8, 1) +
                               std::string(20, '\0') + ActiveSlot(3, kE, 0x33, 300, 0, 0) +
                               ActiveSlot(7, kE, 0x34, 700, 1, 3 | 0x80));
    ASSERT_EQ(0, Start());
    const std::string loaded = ReadFile(kActiveFile);
    // Offset 8 + 60 is slot 3.
    EXPECT_EQ(std::string(20, '\0'), loaded.substr(8 + 60, 20)) << "the slot of serial 3 is zero-filled";
    // The file keeps its five slots, 8 + 5 * 20 bytes; freeing one does not move the others or
    // shorten the file.
    EXPECT_EQ(8u + 100u, loaded.size());
    EXPECT_EQ((std::vector<u32>{0, 0, 0, 0}), Counts()) << "restored alarms are not counted";
    EXPECT_FALSE(Active(kE, 0x31));
    // Bit 0x80 marks a restored alarm that has not been re-reported. FindRecord() finds it, while
    // the state query above still answers not active.
    EXPECT_EQ(0x80 | 2, Record(kE, 0x31).u8State);
    const EquipAlarmId stGone = {kE, 0x33, 0};
    EXPECT_EQ(IVRA_ALM_ERR_NO_ALARM, m_pActive->FindRecord(stGone, nullptr));
    u16 u16Instance = 0xEE;
    EXPECT_EQ(0, m_pMgr->GetAlarmInstance(kE, 0x34, 1, &u16Instance)) << "restored ones included";
    Subscribe(kSnmp);

    /* re-reported with the same level and value: told, not rewritten */
    ASSERT_EQ(0, Report(kE, 0x31, 2, 7, 0, 5555));
    EXPECT_EQ(loaded, ReadFile(kActiveFile));
    std::vector<Reply> sent = RecvAll(kSnmp);
    ASSERT_EQ(1u, sent.size());
    // The message carries the stored start time 500, not the 5555 of the new report.
    EXPECT_EQ(WireRecord(5, kE, 0x31, 500, kActiveEnd, 7, 0x8000), sent[0].payload);
    EXPECT_EQ((std::vector<u32>{0, 0, 1, 0}), Counts());
    /* with a new level: rewritten, counted at the new level */
    ASSERT_EQ(0, Report(kE, 0x34, 0, 1));
    // Slot 4 now holds level 0 instead of 3, and its 0x80 bit is gone. Serial 7 and start time 700
    // are kept.
    EXPECT_EQ(ActiveSlot(7, kE, 0x34, 700, 1, 0), ReadFile(kActiveFile).substr(8 + 80, 20));
    EXPECT_EQ((std::vector<u32>{1, 0, 1, 0}), Counts());
    /* a new alarm continues the serials of the file */
    ASSERT_EQ(0, Report(kE, 0x35, 3));
    // The header said 9, so the next serial is 10, whatever serials the remaining slots hold.
    EXPECT_EQ(10u, Record(kE, 0x35).u32Serial);
    // Slots 2 and 3 are both free at this point and the lower one, at 8 + 40, is taken.
    EXPECT_EQ(ActiveSlot(10, kE, 0x35, 1000, 0, 3), ReadFile(kActiveFile).substr(8 + 40, 20)) << "the free slot";
    (void)RecvAll(kSnmp);

    /* the check: serial 9 was never re-reported and ends now, with history */
    const u32 u32Before = AlarmNow();
    ASSERT_EQ(0, m_pMgr->OnCheckTimer());
    const u32 u32After = AlarmNow();
    EXPECT_EQ(IVRA_ALM_ERR_NO_ALARM, m_pActive->FindRecord(EquipAlarmId{kE, 0x32, 0}, nullptr));
    const std::string major = ReadFile(kLevelFiles[1]);
    ASSERT_EQ(12u + 24u, major.size());
    // The first 24 bytes are the 12-byte file header, then serial, equipment, alarm and start
    // time. The end time follows at offset 24 and is read separately.
    EXPECT_EQ(U32(1) + U32(1) + U32(1) + U32(9) + U16(kE) + U16(0x32) + U32(900), major.substr(0, 24));
    u32 u32End = 0;
    const u8 *p = reinterpret_cast<const u8 *>(major.data()) + 24;
    IVRA_GetU32LE(&p, &u32End);
    EXPECT_GE(u32End, u32Before);
    EXPECT_LE(u32End, u32After);
    sent = RecvAll(kSnmp);
    ASSERT_EQ(1u, sent.size()) << "the end of serial 9";
    // Serial 7 counts at level 0, serial 5 at level 2 and serial 10 at level 3. Serial 9 was never
    // counted, so its end lowers nothing.
    EXPECT_EQ((std::vector<u32>{1, 0, 1, 1}), Counts());
    EXPECT_EQ(std::string(20, '\0'), ReadFile(kActiveFile).substr(8 + 20, 20));
}

TEST_F(AlarmMgrTest, TenSubscribersInSlotOrderAndAnEleventhIsRefused)
{
    // Module 29 stands here twice on purpose: a second registration takes a slot of its own and is
    // not merged with the first.
    const u16 au16Modules[] = {20, 21, 22, 24, 25, 26, 27, 28, 29, 29};
    for (u16 u16Module : au16Modules) {
        ASSERT_EQ(0, Send(u16Module, IVRA_MSG_ALM_REG_REPORT, ""));
    }
    // Removes the registration replies, so that the counts below see nothing but the alarm report.
    for (u16 u16Module : au16Modules) {
        (void)RecvAll(u16Module);
    }
    // Send() still returns 0, since the message itself was handled. The refusal is in the reply,
    // where 1 takes the place of 0.
    ASSERT_EQ(0, Send(30, IVRA_MSG_ALM_REG_REPORT, U16(1)));
    EXPECT_EQ(U16(1), Only(30).payload) << "the table is full";
    ASSERT_EQ(0, Report(kE, 0x50, 0));
    for (u16 u16Module : {20, 21, 22, 24, 25, 26, 27, 28}) {
        EXPECT_EQ(1u, RecvAll(u16Module).size()) << u16Module;
    }
    EXPECT_EQ(2u, RecvAll(29).size()) << "registered twice, told twice";
    EXPECT_TRUE(RecvAll(30).empty());
}

TEST_F(AlarmMgrTest, ASubscriberMayAskForTheCurrentAlarmsOldestFirst)
{
    ASSERT_EQ(0, Report(kE, 0x61, 0, 1, 0, 100));
    ASSERT_EQ(0, Report(kE, 0x62, 1, 2, 0, 200));
    ASSERT_EQ(0, Send(kWeb, IVRA_MSG_ALM_REG_REPORT, U16(1)));
    const std::vector<Reply> replies = RecvAll(kWeb);
    ASSERT_EQ(3u, replies.size());
    // The confirmation comes first, then one 0x308 for each active alarm by rising serial.
    EXPECT_EQ(U16(0), replies[0].payload);
    EXPECT_EQ(WireRecord(1, kE, 0x61, 100, kActiveEnd, 1, 0), replies[1].payload);
    EXPECT_EQ(WireRecord(2, kE, 0x62, 200, kActiveEnd, 2, 0x4000), replies[2].payload);
}

TEST_F(AlarmMgrTest, CountsActiveListsAcknowledgeAndClearableCounts)
{
    ASSERT_EQ(0, Report(kE, 0x71, 2 | kClearable, 1, 0, 100));
    ASSERT_EQ(0, Report(kE, 0x72, 0, 2, 0, 200));
    ASSERT_EQ(0, Report(0x2000, 0x73, 2, 3, 0, 300));
    ASSERT_EQ(0, Send(kLcd, IVRA_MSG_ALM_GET_COUNTS, U8(0)));
    EXPECT_EQ(U8(0) + U16(1) + U16(0) + U16(2) + U16(0), Only(kLcd).payload);
    ASSERT_EQ(0, Send(kLcd, IVRA_MSG_ALM_GET_COUNTS, U8(1)));
    EXPECT_EQ(U8(1) + U16(0) + U16(0) + U16(0) + U16(0), Only(kLcd).payload);
    // An unknown kind is refused by the return value alone, and no reply is sent.
    EXPECT_EQ(IVRA_ALM_ERR_UNKNOWN, Send(kLcd, IVRA_MSG_ALM_GET_COUNTS, U8(2)));
    EXPECT_TRUE(RecvAll(kLcd).empty());

    // The list record has 20 bytes and no end time, unlike the record in 0x308. The flags use the
    // same bits.
    const std::string r1 = U32(1) + U16(kE) + U16(0x71) + U32(100) + U32(1) + U16(0x8000 | 0x0800) + U16(0);
    const std::string r2 = U32(2) + U16(kE) + U16(0x72) + U32(200) + U32(2) + U16(0) + U16(0);
    const std::string r3 = U32(3) + U16(0x2000) + U16(0x73) + U32(300) + U32(3) + U16(0x8000) + U16(0);
    // Equipment 0 selects the alarms of all equipment here, unlike in the extended count at the
    // end of this test.
    ASSERT_EQ(0, Send(kLcd, IVRA_MSG_ALM_GET_ACTIVE, U16(0) + U8(0)));
    EXPECT_EQ(U16(3) + r3 + r2 + r1, Only(kLcd).payload) << "newest serial first";
    ASSERT_EQ(0, Send(kLcd, IVRA_MSG_ALM_GET_ACTIVE, U16(0) + U8(1)));
    // Within one level the newer serial goes first: serial 2 is critical, then 3 and 1 share level
    // 2.
    EXPECT_EQ(U16(3) + r2 + r3 + r1, Only(kLcd).payload) << "critical first";
    ASSERT_EQ(0, Send(kLcd, IVRA_MSG_ALM_GET_ACTIVE, U16(kE) + U8(2)));
    // With order 2 the count is right for the equipment, but both 20-byte records are zero.
    EXPECT_EQ(U16(2) + std::string(40, '\0'), Only(kLcd).payload);
    ASSERT_EQ(0, Send(kLcd, IVRA_MSG_ALM_GET_ACTIVE, U16(0x3000) + U8(0)));
    EXPECT_EQ(U16(0), Only(kLcd).payload);

    ASSERT_EQ(0, Send(kLcd, IVRA_MSG_ALM_ACKNOWLEDGE, U16(2) + U32(1) + U32(77)));
    // Serial 1 is active and serial 77 is not. After the result and two counts of one each, the
    // reply lists each serial with its own result, 0 for the hit and 1 for the miss.
    EXPECT_EQ(U16(0) + U16(1) + U16(1) + U32(1) + U16(0) + U32(77) + U16(1), Only(kLcd).payload);
    EXPECT_EQ(0x2 | 0x10 | 0x04, Record(kE, 0x71).u8State);
    // The state byte lies 16 bytes into the slot, after serial, equipment, alarm, start time and
    // value. Bit 0x04 is the acknowledgement.
    EXPECT_EQ(0x2 | 0x10 | 0x04, static_cast<u8>(ReadFile(kActiveFile)[8 + 16])) << "written through";
    ASSERT_EQ(0, Send(kLcd, IVRA_MSG_ALM_ACKNOWLEDGE, U16(0)));
    // A request with no serials gets result 1 and two zero counts.
    EXPECT_EQ(U16(1) + U16(0) + U16(0), Only(kLcd).payload);

    ASSERT_EQ(0, Report(kE, 0x74, 1 | kClearable));
    // Two clearable alarms are active here: 0x71, already acknowledged, and 0x74, not yet
    // acknowledged. Options 0 and 3 count nothing.
    for (const auto &c : std::vector<std::pair<u8, u16>>{{1, 2}, {2, 1}, {0, 0}, {3, 0}}) {
        ASSERT_EQ(0, Send(kLcd, IVRA_MSG_ALM_COUNT_CLEARABLE, U8(c.first)));
        EXPECT_EQ(U16(c.second), Only(kLcd).payload) << "option " << int(c.first);
    }
    ASSERT_EQ(0, Send(kLcd, IVRA_MSG_ALM_GET_COUNTS_EX, U16(kE) + U8(0)));
    // Alarm 0x73 belongs to equipment 0x2000, so level 2 counts 1 and not 2.
    EXPECT_EQ(U16(kE) + U8(0) + U16(1) + U16(1) + U16(1) + U16(0), Only(kLcd).payload);
    ASSERT_EQ(0, Send(kLcd, IVRA_MSG_ALM_GET_COUNTS_EX, U16(0) + U8(0)));
    EXPECT_EQ(U16(0) + U8(0) + std::string(8, '\0'), Only(kLcd).payload) << "id 0 matches only id 0";
}

TEST_F(AlarmMgrTest, SlotsAnswerAsTheirContractsSay)
{
    u32 au32[4] = {};
    // Room for three counters is too little, as there are four levels. A null array has an error
    // code of its own.
    EXPECT_EQ(IVRA_ALM_ERR_NULL, m_pMgr->GetAlarmCounts(0, au32, 3));
    EXPECT_EQ(IVRA_ALM_ERR_UNKNOWN, m_pMgr->GetAlarmCounts(2, au32, 4));
    EXPECT_EQ(IVRA_ALM_ERR_MISSING, m_pMgr->GetAlarmCounts(0, nullptr, 4));
    u16 u16Out = 0xEE;
    EXPECT_EQ(IVRA_ALM_ERR_NO_ORDINAL, m_pMgr->GetAlarmInstance(kE, 0x80, 0, &u16Out));
    // The output is cleared on failure too: it held 0xEE before the call.
    EXPECT_EQ(0, u16Out);
    // Same equipment and alarm id but instances 4 and 9, so these are two separate alarms.
    ASSERT_EQ(0, Report(kE, 0x80, 0, 0, 4));
    ASSERT_EQ(0, Report(kE, 0x80, 0, 0, 9));
    EXPECT_EQ(0, m_pMgr->GetAlarmInstance(kE, 0x80, 1, &u16Out));
    EXPECT_EQ(9, u16Out) << "the newest first";
    EXPECT_EQ(0, m_pMgr->GetAlarmInstance(kE, 0x80, 2, &u16Out));
    EXPECT_EQ(4, u16Out);
    EXPECT_EQ(IVRA_ALM_ERR_NO_ORDINAL, m_pMgr->GetAlarmInstance(kE, 0x80, 3, &u16Out));

    /* the file fault of equipment 1: one critical alarm, a second call changes nothing */
    const u16 u16Fault = ALARM_FILE_FAULT_ID;
    ASSERT_EQ(0, m_pMgr->ReportAlarmNow(&u16Fault));
    ASSERT_EQ(0, m_pMgr->ReportAlarmNow(&u16Fault));
    // Two instances of 0x80 and one file fault, all critical. A duplicate fault would have made it
    // four.
    EXPECT_EQ((std::vector<u32>{3, 0, 0, 0}), Counts());
    EXPECT_EQ(0u, Record(1, ALARM_FILE_FAULT_ID).u32Value);
    EXPECT_EQ(3u, Record(1, ALARM_FILE_FAULT_ID).u32Serial);

    /* level changes go to the active alarm, its slot and its subscribers */
    Subscribe(kSnmp);
    // The second alarm is not active. It is passed over, and the call still returns 0.
    const EquipAlarmId astIds[] = {{kE, 0x80, 4}, {kE, 0x99, 0}};
    const u8 au8Levels[] = {3, 1};
    ASSERT_EQ(0, m_pMgr->SetAlarmAttrs(astIds, au8Levels, 2));
    EXPECT_EQ(3, Record(kE, 0x80, 4).u8State & 3);
    // The count moves with the level: instance 4 leaves level 0 and appears at level 3.
    EXPECT_EQ((std::vector<u32>{2, 0, 0, 1}), Counts());
    EXPECT_EQ(1u, RecvAll(kSnmp).size());

    /* an enable change to 0 ends only the history-full alarm */
    ASSERT_EQ(0, Report(1, ALARM_HISTORY_FULL_ID, 1, 2));
    const EquipAlarmId astEnables[] = {{1, ALARM_HISTORY_FULL_ID, 0}, {kE, 0x80, 9}};
    const u8 au8Off[] = {0, 0};
    ASSERT_EQ(0, m_pMgr->OnAlarmEnableChanged(astEnables, au8Off, 2));
    EXPECT_FALSE(Active(1, ALARM_HISTORY_FULL_ID));
    EXPECT_TRUE(Active(kE, 0x80, 9));
    EXPECT_EQ(IVRA_ALM_ERR_NULL, m_pMgr->OnAlarmEnableChanged(nullptr, au8Off, 1));

    /* removing an equipment ends its alarms with history, the other variant without */
    ASSERT_EQ(0, m_pMgr->RemoveEquipAlarms(kE));
    // Instances 4 and 9 are gone, and the fault of equipment 1 stays.
    EXPECT_EQ((std::vector<u32>{1, 0, 0, 0}), Counts());
    ASSERT_EQ(0, Report(0x3000, 0x81, 2));
    ASSERT_EQ(0, m_pMgr->RemoveEquipAlarmsEx(0x3000));
    EXPECT_EQ((std::vector<u32>{1, 0, 0, 0}), Counts());
    // History holds instance 9 at level 0, the history-full alarm at level 1 and instance 4 at
    // level 3, its changed level.
    EXPECT_EQ((std::vector<u32>{1, 1, 0, 1}), Counts(1)) << "the minor alarm left no history";
}

TEST_F(AlarmMgrTest, AnAlarmWithoutMemoryIsRefusedAndLeavesNothingBehind)
{
    ASSERT_EQ(0, Report(kE, 0x90, 1));
    const std::vector<std::string> before = AlarmFiles();
    // Makes the next allocation from the alarm memory fail, and just that one, so the retry
    // further down succeeds.
    SIM_MemFailNext(AlarmMemHandle(), 1);
    EXPECT_EQ(IVRA_ALM_ERR_NO_ENTRY, Report(kE, 0x91, 1));
    EXPECT_FALSE(Active(kE, 0x91));
    SIM_MemFailNext(AlarmMemHandle(), 1);
    EXPECT_EQ(IVRA_ALM_ERR_NO_ENTRY, ReportDelayed(500, kE, 0x92, 1)) << "no pending entry";
    // Compares all alarm files with their earlier content, since a refused alarm must not leave a
    // half-written slot or a raised last serial.
    EXPECT_EQ(before, AlarmFiles());
    EXPECT_EQ((std::vector<u32>{0, 1, 0, 0}), Counts());
    ASSERT_EQ(0, Report(kE, 0x91, 1));
    EXPECT_EQ(2u, Record(kE, 0x91).u32Serial) << "the refused alarm took no serial";
}

TEST(AlarmMgrStartTest, NothingIsTakenBeforeTheStart)
{
    // Built without the fixture and never initialised. The arguments below are valid pointers, so
    // the refusals come from the start state and not from an argument check.
    CAlarmManager idle;
    const AlarmReport stReport = {kE, 1, 0, 0, 0, 0, 0};
    const EquipAlarmId stId = {kE, 1, 0};
    const u8 u8Value = 0;
    u16 u16State = 0;
    u32 au32[4] = {};
    const u16 u16Event = ALARM_FILE_FAULT_ID;
    EXPECT_EQ(IVRA_ALM_ERR_NOT_STARTED, idle.ReportAlarm(&stReport));
    EXPECT_EQ(IVRA_ALM_ERR_NOT_STARTED, idle.ReportToFilter(&stReport, 0));
    EXPECT_EQ(IVRA_ALM_ERR_NOT_STARTED, idle.SetAlarmAttrs(&stId, &u8Value, 1));
    EXPECT_EQ(IVRA_ALM_ERR_NOT_STARTED, idle.GetAlarmState(&stId, &u16State));
    EXPECT_EQ(IVRA_ALM_ERR_NOT_STARTED, idle.OnAlarmEnableChanged(&stId, &u8Value, 1));
    EXPECT_EQ(IVRA_ALM_ERR_NOT_STARTED, idle.ReportAlarmNow(&u16Event));
    EXPECT_EQ(IVRA_ALM_ERR_NOT_STARTED, idle.GetAlarmCounts(0, au32, 4));
    EXPECT_EQ(IVRA_ALM_ERR_NOT_STARTED, idle.AddRestrain(&stId, &stId));
    EXPECT_EQ(IVRA_ALM_ERR_NOT_STARTED, idle.RemoveEquipAlarms(kE));
    EXPECT_EQ(IVRA_ALM_ERR_NOT_STARTED, idle.OnFilterTick());
    EXPECT_EQ(IVRA_ALM_ERR_NOT_STARTED, idle.OnCheckTimer());
    EXPECT_EQ(IVRA_ALM_ERR_NOT_STARTED, idle.ProcMsgQueue());
}

TEST(AlarmMgrStartTest, TheThresholdIsAPercentAndOnlyBeforeTheStart)
{
    CAlarmManager mgr;
    EXPECT_EQ(ALARM_FULL_RATIO_OFF, mgr.GetHistoryFullRatio()) << "the watch is off at construction";
    (void)mgr.SetHistoryFullThreshold(0);
    (void)mgr.SetHistoryFullThreshold(101);
    // 0 and 101 lie outside 1 to 100 and leave the ratio untouched.
    EXPECT_EQ(ALARM_FULL_RATIO_OFF, mgr.GetHistoryFullRatio());
    (void)mgr.SetHistoryFullThreshold(100);
    EXPECT_EQ(1.0f, mgr.GetHistoryFullRatio());
    (void)mgr.SetHistoryFullThreshold(80);
    // The percent is stored as a fraction, 80 as 0.8, and a later valid call replaces the earlier
    // one.
    EXPECT_EQ(0.8f, mgr.GetHistoryFullRatio());
}

// Adds no start of its own, unlike AlarmMgrTest, so these tests decide when and how Init() runs.
class AlarmMgrInitTest : public AlarmFixture {};

TEST_F(AlarmMgrInitTest, ZeroCapacitiesAndSerialModeZeroAreRefused)
{
    EXPECT_EQ(IVRA_ALM_ERR_NULL, Start(0));
    EXPECT_FALSE(m_pMgr->IsInitialised());
    const AlarmReport stReport = {kE, 1, 0, 0, 0, 0, 0};
    EXPECT_EQ(IVRA_ALM_ERR_NOT_STARTED, m_pMgr->ReportAlarm(&stReport));
    delete m_pMgr;
    // The fresh manager goes back into m_pMgr, so the fixture does not keep a pointer to the
    // deleted one.
    m_pMgr = new CAlarmManager;
    EXPECT_EQ(IVRA_ALM_ERR_UNKNOWN, m_pMgr->Init(10, 10, 10, 10, 0));
    EXPECT_FALSE(m_pMgr->IsInitialised());
    ASSERT_EQ(0, Start());
    (void)m_pMgr->SetHistoryFullThreshold(50);
    EXPECT_EQ(ALARM_FULL_RATIO_OFF, m_pMgr->GetHistoryFullRatio()) << "ignored once initialised";
}

TEST_F(AlarmMgrInitTest, TheCallbacksReachTheStartedSingleton)
{
    // This test works on the singleton instead of m_pMgr, because the callbacks take no manager
    // argument and must find it themselves.
    CAlarmManager *pMgr = CAlarmManager::GetInstance();
    ASSERT_NE(nullptr, pMgr);
    ASSERT_EQ(static_cast<CIvraAlarmMgrBase *>(pMgr), IvraGetAlarmMgrInstance());
    ASSERT_EQ(0, pMgr->Init(12500, 12500, 12500, 12500, 1));
    const AlarmMgrCallbacks *pCb = CAlarmManager::GetEquipCallbacks();
    // Starts at 0xEE, so the 1 expected below proves that the callback wrote the value.
    const AlarmReport stStart = {kE, 0x601, 1000, 5, 1, 0, 9};
    const EquipAlarmId stId = {kE, 0x601, 9};
    u16 u16State = 0xEE;
    // With delay 0 the alarm is active when the call returns; no filter tick is needed before the
    // state query.
    ASSERT_EQ(0, pCb->pfnReportToFilter(&stStart, 0));
    ASSERT_EQ(0, pCb->pfnGetAlarmState(&stId, &u16State));
    EXPECT_EQ(1, u16State);
    const u8 u8Level = 3;
    ASSERT_EQ(0, pCb->pfnSetAlarmAttrs(&stId, &u8Level, 1));
    ActiveAlarmRecord r = {};
    ASSERT_EQ(0, pMgr->GetActiveList()->FindRecord(stId, &r));
    EXPECT_EQ(3, r.u8State & 3);
    // The end carries level bits 0 although the alarm is now at level 3. It is matched by
    // equipment, alarm and instance, not by level.
    const AlarmReport stEnd = {kE, 0x601, 2000, 5, kEnd, 0, 9};
    ASSERT_EQ(0, pCb->pfnReportAlarm(&stEnd));
    ASSERT_EQ(0, pCb->pfnGetAlarmState(&stId, &u16State));
    EXPECT_EQ(0, u16State);
    const u8 u8Off = 0;
    // The alarm has already ended here, and the notification still returns 0.
    EXPECT_EQ(0, pCb->pfnNotifyAlarmEnable(&stId, &u8Off, 1));
}

}  // namespace
}  // namespace almtest
