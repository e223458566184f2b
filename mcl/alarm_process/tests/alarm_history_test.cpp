/*
 * The history ring files: the start check, the ring, the paged queries of
 * 0x303 and 0x313, the import 0x312, the deletions of 0x30D, the counter file
 * of the history-full watch, and a failed append that keeps its alarm.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "alarm_fixture.h"
#include "alarm_records.h"
#include "board.h"
#include "msg_manager.h"
#include "run_log.h"

namespace almtest {
namespace {

using zevtest::RunLog;


// 12 bytes: a leading 1, the number of records and the slot that the next record goes to.
std::string LevelHeader(u32 u32Count, u32 u32Next) { return U32(1) + U32(u32Count) + U32(u32Next); }

/* An ended record of the store with its end time as key. */
std::string Ended(u32 u32Serial, u32 u32End, u8 u8Level, u16 u16Equip = kE)
{
    // Everything follows from serial and end time: Ended(3, 500, 0) is alarm 0x103 from 450 to 500
    // with value 3. Bit 0x08 marks it as ended and the low two bits are the level. An end time
    // below 50 would wrap the start time.
    return HistorySlot(u32Serial, u16Equip, static_cast<u16>(0x100 + u32Serial), u32End - 50, u32End, u32Serial,
                       static_cast<u8>(0x08 | u8Level));
}

/* The same record as 0x303 and 0x313 answer it. */
std::string Wire(u32 u32Serial, u32 u32End, u8 u8Level, u16 u16Equip = kE)
{
    // On the wire the end bit is 0x1000 and the level sits in the top two bits: level 3 gives
    // 0xD000, where the stored byte is 0x0B.
    return WireRecord(u32Serial, u16Equip, static_cast<u16>(0x100 + u32Serial), u32End - 50, u32End, u32Serial,
                      static_cast<u16>(0x1000 | (u8Level << 14)));
}

std::string Page(u8 u8More, u16 u16N, u32 u32Next, const std::string &records)
{
    return U8(u8More) + U16(u16N) + U32(u32Next) + records;
}

// An answer without records stops after the more flag and the count. It has 3 bytes and no next
// cursor, unlike a page with zero records built by Page.
const std::string kEmptyPage = std::string(3, '\0');

class AlarmHistoryTest : public AlarmFixture {
protected:
    /* critical: 1 (100), 2 (300), 3 (500); major: 4 (200), 5 (400); no minor; warning: 6 (600) of 0x2000 */
    void PlantStore()
    {
        // Must run before Start, which checks and counts these files. Next slot equals count in
        // each, as in a ring that has not wrapped yet, so the newest record is the last one in its
        // file.
        WriteFile(kLevelFiles[0], LevelHeader(3, 3) + Ended(1, 100, 0) + Ended(2, 300, 0) + Ended(3, 500, 0));
        WriteFile(kLevelFiles[1], LevelHeader(2, 2) + Ended(4, 200, 1) + Ended(5, 400, 1));
        WriteFile(kLevelFiles[3], LevelHeader(1, 1) + Ended(6, 600, 3, 0x2000));
    }
    std::string Query(u32 u32From, u32 u32Cursor, u16 u16Count, u8 u8Mode, int iEquip = -1)
    {
        std::string req = U32(u32From) + U32(u32Cursor) + U16(u16Count) + U8(u8Mode);
        // The equipment id is appended only when given; modes 4 and 5 filter by it.
        if (iEquip >= 0) {
            req += U16(static_cast<unsigned>(iEquip));
        }
        EXPECT_EQ(0, Send(kMsPlugin, IVRA_MSG_ALM_QUERY, req));
        const Reply r = Only(kMsPlugin);
        EXPECT_EQ(IVRA_MSG_ALM_QUERY, r.type);
        return r.payload;
    }
    std::string Query2(u16 u16Equip, u32 u32From, u32 u32To, u32 u32Cursor, u16 u16Count, u8 u8Mode)
    {
        // Unlike 0x303, this request always has an equipment id, with 0 for any, and an upper time
        // limit.
        EXPECT_EQ(0, Send(kBin, IVRA_MSG_ALM_QUERY2,
                          U16(u16Equip) + U32(u32From) + U32(u32To) + U32(u32Cursor) + U16(u16Count) + U8(u8Mode)));
        return Only(kBin).payload;
    }
};

TEST_F(AlarmHistoryTest, EveryLevelFileIsCheckedAtStart)
{
    const std::string minor = LevelHeader(2, 2) + Ended(1, 100, 2) + Ended(2, 200, 2);
    // The length is passed because the content has zero bytes; without it the string would end
    // after the first byte.
    WriteFile(kLevelFiles[0], std::string("\x01\x00\x00\x00\x05", 5));         /* header cut to 5 bytes */
    WriteFile(kLevelFiles[1], LevelHeader(12501, 0));                            /* more than the capacity */
    WriteFile(kLevelFiles[2], minor);
    WriteFile(kLevelFiles[3], LevelHeader(99999, 3) + Ended(3, 300, 3));         /* after a damaged one */
    WriteFile(kFullFile, "1234567");
    ASSERT_EQ(0, Start());
    EXPECT_FALSE(zevtest::BoardFileExists(kLevelFiles[0]));
    EXPECT_FALSE(zevtest::BoardFileExists(kLevelFiles[1]));
    EXPECT_EQ(minor, ReadFile(kLevelFiles[2]));
    EXPECT_FALSE(zevtest::BoardFileExists(kLevelFiles[3])) << "the check goes on after a damaged file";
    // A 7-byte counter file is not usable. The new one has a leading 1 and then the counts of the
    // four levels, where the two minor records are the ones that survived the check.
    EXPECT_EQ(U32(1) + U32(0) + U32(0) + U32(2) + U32(0), ReadFile(kFullFile)) << "rebuilt from the level counts";
    EXPECT_EQ((std::vector<u32>{0, 0, 2, 0}), Counts(1));
}

TEST_F(AlarmHistoryTest, ANextSlotPastTheCapacityIsDamageToo)
{
    // Capacity 3 means slots 0 to 2. Both files count two records, which fits, so what sets them
    // apart is the next slot: 3 is refused and 2 is kept.
    WriteFile(kLevelFiles[2], LevelHeader(2, 3) + Ended(1, 100, 2) + Ended(2, 200, 2));
    WriteFile(kLevelFiles[3], LevelHeader(2, 2) + Ended(3, 100, 3) + Ended(4, 200, 3));
    ASSERT_EQ(0, Start(3));
    EXPECT_FALSE(zevtest::BoardFileExists(kLevelFiles[2]));
    EXPECT_TRUE(zevtest::BoardFileExists(kLevelFiles[3]));
}

TEST_F(AlarmHistoryTest, AFullLevelWrapsToSlotZero)
{
    // With room for three records the fourth end overwrites the first. Alarm i runs from 100 * i
    // to 100 * i + 10, so each slot shows which record it holds.
    ASSERT_EQ(0, Start(3));
    for (u16 i = 1; i <= 4; ++i) {
        ASSERT_EQ(0, Report(kE, i, 2, i, 0, 100u * i));
        ASSERT_EQ(0, Report(kE, i, 2 | kEnd, i, 0, 100u * i + 10));
    }
    const std::string minor = ReadFile(kLevelFiles[2]);
    ASSERT_EQ(12u + 3u * 24u, minor.size()) << "never more than the capacity";
    // Three records and next slot 1: the fourth went to slot 0, and record 2 in slot 1 is now the
    // oldest.
    EXPECT_EQ(LevelHeader(3, 1), minor.substr(0, 12));
    EXPECT_EQ(HistorySlot(4, kE, 4, 400, 410, 4, 0x0A), minor.substr(12, 24)) << "the fourth record in slot 0";
    EXPECT_EQ(HistorySlot(2, kE, 2, 200, 210, 2, 0x0A), minor.substr(36, 24));
    /* the newest record is now at slot 0 and is the first of the merged order */
    EXPECT_EQ(Page(1, 2, ALARM_CURSOR(2, 2), WireRecord(4, kE, 4, 400, 410, 4, 0x9000) +
                                                 WireRecord(3, kE, 3, 300, 310, 3, 0x9000)),
              Query(0, 0xFFFFFFFFu, 2, 0));
    /* a restart restores nothing whose serial is the newest of its level */
    WriteFile(kActiveFile, U32(1) + U32(4) + ActiveSlot(4, kE, 4, 400, 4, 2));
    ASSERT_EQ(0, Start(3));
    // The 8 bytes before the slots are skipped. The 20-byte slot itself is zeroed and not cut off,
    // because serial 4 is already in the history as ended.
    EXPECT_EQ(std::string(20, '\0'), ReadFile(kActiveFile).substr(8));
}

TEST_F(AlarmHistoryTest, ALevelWithoutCapacityKeepsNoHistory)
{
    // Built by hand because Start gives the same capacity to the four levels, while here only
    // critical gets 0. The fixture has no manager yet at this point, and m_pActive has to be set
    // here as well.
    m_pMgr = new CAlarmManager;
    ASSERT_EQ(0, m_pMgr->Init(0, 5, 5, 5, 1));
    m_pActive = m_pMgr->GetActiveList();
    ASSERT_EQ(0, Report(kE, 1, 0));
    // Succeeds although no record can be written: without capacity the alarm ends and leaves no
    // file.
    ASSERT_EQ(0, Report(kE, 1, kEnd));
    EXPECT_FALSE(zevtest::BoardFileExists(kLevelFiles[0]));
    EXPECT_FALSE(Active(kE, 1));
}

TEST_F(AlarmHistoryTest, Mode0PagesTheMergedOrderAfterASlot)
{
    PlantStore();
    ASSERT_EQ(0, Start());
    // Sorted by end time over the levels, newest first. The cursor names the last record sent:
    // record 2 lies in slot 1 of the critical file, and the next request goes on behind it.
    EXPECT_EQ(Page(1, 4, ALARM_CURSOR(0, 1), Wire(6, 600, 3, 0x2000) + Wire(3, 500, 0) + Wire(5, 400, 1) + Wire(2, 300, 0)),
              Query(0, 0xFFFFFFFFu, 4, 0));
    EXPECT_EQ(Page(0, 2, 0, Wire(4, 200, 1) + Wire(1, 100, 0)), Query(0, ALARM_CURSOR(0, 1), 4, 0));
    EXPECT_EQ(Page(0, 3, 0, Wire(6, 600, 3, 0x2000) + Wire(3, 500, 0) + Wire(5, 400, 1)), Query(350, 0xFFFFFFFFu, 10, 0))
        << "the walk stops below the from time";
    EXPECT_EQ(kEmptyPage, Query(0, ALARM_CURSOR(2, 0), 4, 0)) << "a cursor naming no record";
    EXPECT_EQ(Page(0, 1, 0, Wire(6, 600, 3, 0x2000)), Query(0, 0xFFFFFFFFu, 4, 4, 0x2000));
    // The newest record belongs to 0x2000 and is skipped, so the page holds record 3 from critical
    // slot 2.
    EXPECT_EQ(Page(1, 1, ALARM_CURSOR(0, 2), Wire(3, 500, 0)), Query(0, 0xFFFFFFFFu, 1, 4, kE));
    EXPECT_EQ(kEmptyPage, Query(0, 0xFFFFFFFFu, 0, 0)) << "count 0";
    EXPECT_EQ(kEmptyPage, Query(0, 0xFFFFFFFFu, 4, 8)) << "an unknown mode";
}

TEST_F(AlarmHistoryTest, Mode1PagesLevelByLevel)
{
    PlantStore();
    ASSERT_EQ(0, Start());
    // In this mode the cursor holds a level and how many of its records have been passed, not a
    // slot: after records 3 and 2 it is (0, 2), although record 2 lies in slot 1. The next page
    // starts with record 1 and runs on into the major level.
    EXPECT_EQ(Page(1, 2, ALARM_CURSOR(0, 2), Wire(3, 500, 0) + Wire(2, 300, 0)), Query(0, 0xFFFFFFFFu, 2, 1));
    EXPECT_EQ(Page(1, 2, ALARM_CURSOR(1, 1), Wire(1, 100, 0) + Wire(5, 400, 1)), Query(0, ALARM_CURSOR(0, 2), 2, 1));
    // The minor level has no file and is stepped over between major and warning.
    EXPECT_EQ(Page(0, 2, 0, Wire(4, 200, 1) + Wire(6, 600, 3, 0x2000)), Query(0, ALARM_CURSOR(1, 1), 5, 1));
    EXPECT_EQ(Page(0, 2, 0, Wire(5, 400, 1) + Wire(4, 200, 1)), Query(0, ALARM_CURSOR(1, 0), 5, 5, kE))
        << "mode 5 filters out the warning record of 0x2000";
}

TEST_F(AlarmHistoryTest, PositionModesCountMatchesFromOne)
{
    PlantStore();
    ASSERT_EQ(0, Start());
    // The merged order is 6, 3, 5, 2, 4, 1, so position 2 starts at record 3. The cursor in the
    // answer is no position but a level and slot.
    EXPECT_EQ(Page(1, 2, ALARM_CURSOR(1, 1), Wire(3, 500, 0) + Wire(5, 400, 1)), Query(0, 2, 2, 2));
    EXPECT_EQ(kEmptyPage, Query(0, 0, 2, 2)) << "position 0";
    // Level order is 3, 2, 1, 5, 4, 6. The page sends both major records, so the cursor is (1, 2),
    // two records passed in level 1, and more is set because of the warning record.
    EXPECT_EQ(Page(1, 2, ALARM_CURSOR(1, 2), Wire(5, 400, 1) + Wire(4, 200, 1)), Query(0, 4, 2, 3))
        << "position 4 is the first major record";
    EXPECT_EQ(Page(0, 1, 0, Wire(6, 600, 3, 0x2000)), Query(0, 6, 2, 3));
    EXPECT_EQ(kEmptyPage, Query(0, 7, 2, 3)) << "beyond the last level";
    EXPECT_EQ(kEmptyPage, Query(0, 0, 2, 3)) << "position 0";

    /* 0x313: merged or level-order positions, the next cursor is the request's plus the records sent */
    EXPECT_EQ(Page(0, 3, 4, Wire(2, 300, 0) + Wire(4, 200, 1) + Wire(1, 100, 0)), Query2(0, 0, 350, 1, 5, 0));
    // Positions in 0x313 count the matching records. Asking for two from position 1 gives next
    // cursor 3, and the cursor is filled in even when nothing more follows, as the answers before
    // and after this one show.
    EXPECT_EQ(Page(1, 2, 3, Wire(3, 500, 0) + Wire(2, 300, 0)), Query2(0, 0, 0xFFFFFFFFu, 1, 2, 1));
    EXPECT_EQ(Page(0, 1, 2, Wire(6, 600, 3, 0x2000)), Query2(0x2000, 0, 0xFFFFFFFFu, 1, 2, 1));
    EXPECT_EQ(kEmptyPage, Query2(0, 0, 0xFFFFFFFFu, 1, 2, 2)) << "an unknown mode";
}

TEST_F(AlarmHistoryTest, Mode3WithoutTheWarningFileFindsNothingBeyond)
{
    WriteFile(kLevelFiles[0], LevelHeader(1, 1) + Ended(1, 100, 0));
    ASSERT_EQ(0, Start());
    // Position 1 is the single critical record. Position 2 lies behind it, and the search through
    // the three absent files must end in an empty page.
    EXPECT_EQ(Page(0, 1, 0, Wire(1, 100, 0)), Query(0, 1, 4, 3));
    EXPECT_EQ(kEmptyPage, Query(0, 2, 4, 3));
}

TEST_F(AlarmHistoryTest, ImportedRecordsGoToTheirLevelsAndCount)
{
    ASSERT_EQ(0, Start(12500, 80));
    // The top two bits choose the level file: 0x7440 goes to major and 0xD800, the flags of the
    // second record, to warning. The other bits are mapped to the stored byte, which gives 0x6D
    // and 0x1B.
    const std::string a = WireRecord(70, kE, 0x70, 10, 20, 5, 0x4000 | 0x2000 | 0x1000 | 0x0400 | 0x0040, 2);
    const std::string b = WireRecord(71, kE, 0x71, 30, 40, 6, 0xC000 | 0x1000 | 0x0800);
    ASSERT_EQ(0, Send(kWeb, IVRA_MSG_ALM_ADD_HISTORY, U16(2) + a + b));
    EXPECT_EQ(U16(2) + U32(70) + U16(0) + U32(71) + U16(0), Only(kWeb).payload);
    // The imported serial 70 is kept and not replaced by one of this manager's own.
    EXPECT_EQ(LevelHeader(1, 1) + HistorySlot(70, kE, 0x70, 10, 20, 5, 0x01 | 0x04 | 0x08 | 0x20 | 0x40, 0, 2),
              ReadFile(kLevelFiles[1]));
    EXPECT_EQ(LevelHeader(1, 1) + HistorySlot(71, kE, 0x71, 30, 40, 6, 0x03 | 0x08 | 0x10), ReadFile(kLevelFiles[3]));
    EXPECT_EQ(U32(1) + U32(0) + U32(1) + U32(0) + U32(1), ReadFile(kFullFile));
    /* 0x40C: the counters restart at 0, the level files keep their records */
    ASSERT_EQ(0, Send(kWeb, IVRA_MSG_ALM_RESET_FULL, ""));
    EXPECT_EQ(U16(0), Only(kWeb).payload);
    EXPECT_EQ(U32(1) + std::string(16, '\0'), ReadFile(kFullFile));
    EXPECT_EQ((std::vector<u32>{0, 1, 0, 1}), Counts(1));
    /* a damaged counter file is counted afresh from the levels at the next append */
    WriteFile(kFullFile, "xx");
    ASSERT_EQ(0, Send(kWeb, IVRA_MSG_ALM_ADD_HISTORY, U16(1) + WireRecord(72, kE, 0x72, 1, 2, 0, 0x1000)));
    EXPECT_EQ(U16(1) + U32(72) + U16(0), Only(kWeb).payload);
    // Major and warning are back at 1 although they were reset before, since the recount takes
    // what the level files hold. The new critical record is counted once.
    EXPECT_EQ(U32(1) + U32(1) + U32(1) + U32(0) + U32(1), ReadFile(kFullFile));
}

TEST_F(AlarmHistoryTest, DeletionOptionsOfTheHistoryAndTheActiveAlarms)
{
    PlantStore();
    ASSERT_EQ(0, Start(12500, 80));
    ASSERT_EQ(0, Report(kE, 0x90, 1));
    ASSERT_EQ(0, Send(kWeb, IVRA_MSG_ALM_REG_REPORT, ""));
    (void)RecvAll(kWeb);
    const std::string levels = ReadFile(kLevelFiles[0]);

    /* option 0: the active alarms only; nobody but the requester hears of it */
    ASSERT_EQ(0, Send(kLcd, IVRA_MSG_ALM_DELETE_HISTORY, U8(0)));
    EXPECT_EQ(U16(0), Only(kLcd).payload);
    EXPECT_FALSE(zevtest::BoardFileExists(kActiveFile));
    EXPECT_EQ((std::vector<u32>{0, 0, 0, 0}), Counts());
    EXPECT_EQ(levels, ReadFile(kLevelFiles[0]));
    EXPECT_TRUE(RecvAll(kWeb).empty());
    ASSERT_EQ(0, Report(kE, 0x91, 1));
    // 0x90 had serial 1. Deleting the active alarms does not set the serial back, so 0x91 gets 2.
    EXPECT_EQ(2u, m_pActive->GetLastSerial()) << "the serials go on";
    (void)RecvAll(kWeb);

    /* option 1: the history and its counters */
    ASSERT_EQ(0, Send(kAte, IVRA_MSG_ALM_DELETE_HISTORY, U8(1)));
    EXPECT_EQ(U16(0), Only(kAte).payload);
    for (const char *pszPath : kLevelFiles) {
        EXPECT_FALSE(zevtest::BoardFileExists(pszPath)) << pszPath;
    }
    EXPECT_TRUE(Active(kE, 0x91));

    /* option 2: everything */
    ASSERT_EQ(0, Report(kE, 0x91, 1 | kEnd));
    ASSERT_EQ(0, Report(kE, 0x92, 1));
    ASSERT_EQ(0, Send(kBin, IVRA_MSG_ALM_DELETE_HISTORY, U8(2)));
    EXPECT_EQ(U16(0), Only(kBin).payload);
    EXPECT_FALSE(zevtest::BoardFileExists(kActiveFile));
    EXPECT_FALSE(zevtest::BoardFileExists(kLevelFiles[1]));
    EXPECT_FALSE(Active(kE, 0x92));
    /* another option does nothing */
    ASSERT_EQ(0, Report(kE, 0x93, 1));
    const std::vector<std::string> before = AlarmFiles();
    ASSERT_EQ(0, Send(kBin, IVRA_MSG_ALM_DELETE_HISTORY, U8(3)));
    // An option above 2 is answered with 0 like a success; that nothing happened shows only in the
    // unchanged files.
    EXPECT_EQ(U16(0), Only(kBin).payload);
    EXPECT_EQ(before, AlarmFiles());
}

TEST_F(AlarmHistoryTest, AFailedAppendKeepsTheAlarmUntilItsEndIsRecorded)
{
    ASSERT_EQ(0, Start());
    ASSERT_EQ(0, Report(kE, 0xA1, 1, 3, 0, 100));
    /* the major file cannot be created: a folder stands in its place */
    ASSERT_EQ(0, BRD_MkdirAll(kLevelFiles[1], 0755));
    const std::string active = ReadFile(kActiveFile);
    // The history is written before the alarm is taken off the list. When the append fails the
    // alarm stays active, and its slot keeps the old value 3, not the 4 of this report.
    EXPECT_EQ(IVRA_ALM_ERR_CREATE, Report(kE, 0xA1, 1 | kEnd, 4, 0, 200));
    EXPECT_TRUE(Active(kE, 0xA1));
    EXPECT_EQ((std::vector<u32>{0, 1, 0, 0}), Counts());
    EXPECT_EQ(active, ReadFile(kActiveFile));
    ASSERT_EQ(0, BRD_Rmdir(kLevelFiles[1]));
    ASSERT_EQ(0, Report(kE, 0xA1, 1 | kEnd, 4, 0, 300));
    EXPECT_FALSE(Active(kE, 0xA1));
    // The record has the time and value of the end that worked; the failed attempt at 200 left no
    // trace.
    EXPECT_EQ(LevelHeader(1, 1) + HistorySlot(1, kE, 0xA1, 100, 300, 4, 0x09), ReadFile(kLevelFiles[1]));
    EXPECT_EQ((std::vector<u32>{0, 0, 0, 0}), Counts());
}

/* A file of the manager that cannot be opened (a folder that holds a file
 * stands in its place) is logged and left out: the manager starts, and the
 * other files, the history queries and the active alarms work. */
TEST_F(AlarmHistoryTest, AFileThatCannotBeOpenedIsLoggedAndLeftOut)
{
    struct Case {
        const char *pszPath;
        u8 u8Level;       /* of the alarm that then runs, a level whose file is sound */
        u16 u16Reports;   /* what its reports give */
    };
    const Case astCases[] = {
        {kLevelFiles[0], 1, 0}, {kLevelFiles[1], 0, 0}, {kLevelFiles[2], 3, 0},
        {kLevelFiles[3], 2, 0}, {kFullFile, 1, 0},
        /* without the mirror of the active alarms each change fails its write,
         * as a write of it fails at any time; the list and the history go on */
        {kActiveFile, 2, IVRA_ALM_ERR_CREATE},
    };
    for (const Case &c : astCases) {
        for (const char *pszPath : {kActiveFile, kLevelFiles[0], kLevelFiles[1], kLevelFiles[2], kLevelFiles[3],
                                    kFullFile}) {
            // Each case starts from no files, so the alarm gets serial 1 again and the level file
            // ends up with exactly one record.
            zevtest::RemoveTree(zevtest::HostPath(pszPath));
        }
        ASSERT_EQ(0, BRD_MkdirAll(c.pszPath, 0755));
        // A file inside keeps the folder from being removed as an empty one.
        WriteFile((std::string(c.pszPath) + "/kept").c_str(), "x");
        // The search below starts at this offset, so a log entry of an earlier case cannot satisfy
        // it.
        const size_t uLogBefore = RunLog().size();
        ASSERT_EQ(0, Start()) << c.pszPath;
        EXPECT_NE(std::string::npos, RunLog().find(std::string("]:!") + c.pszPath + " 0x", uLogBefore)) << c.pszPath;
        // With the active file blocked this returns an error, yet the alarm does become active and
        // its end reaches the history: the result speaks of the file and not of the list.
        EXPECT_EQ(c.u16Reports, Report(kE, 0xA1, c.u8Level, 3, 0, 100)) << c.pszPath;
        EXPECT_TRUE(Active(kE, 0xA1)) << c.pszPath;
        EXPECT_EQ(c.u16Reports, Report(kE, 0xA1, static_cast<u8>(c.u8Level | kEnd), 4, 0, 300)) << c.pszPath;
        EXPECT_FALSE(Active(kE, 0xA1)) << c.pszPath;
        const std::string ended = HistorySlot(1, kE, 0xA1, 100, 300, 4, static_cast<u8>(0x08 | c.u8Level));
        EXPECT_EQ(LevelHeader(1, 1) + ended, ReadFile(kLevelFiles[c.u8Level])) << c.pszPath;
        std::vector<u32> counts{0, 0, 0, 0};
        counts[c.u8Level] = 1;
        EXPECT_EQ(counts, Counts(1)) << c.pszPath;
        EXPECT_EQ(Page(0, 1, 0, WireRecord(1, kE, 0xA1, 100, 300, 4, static_cast<u16>(0x1000 | (c.u8Level << 14)))),
                  Query(0, 0xFFFFFFFFu, 10, 0))
            << c.pszPath;
        EXPECT_TRUE(zevtest::BoardFileExists(std::string(c.pszPath) + "/kept")) << "left as it is";
    }
}

TEST_F(AlarmHistoryTest, AChangedEquipmentIdIsRewrittenInEveryLevel)
{
    PlantStore();
    ASSERT_EQ(0, Start());
    ASSERT_EQ(0, m_pMgr->ChangeHistoryEquipId(kE, 0x1005));
    // Records of kE in critical now answer with 0x1005 and keep their order and times; the warning
    // record of 0x2000 must stay as it was.
    EXPECT_EQ(Page(1, 2, ALARM_CURSOR(0, 2), Wire(3, 500, 0, 0x1005) + Wire(2, 300, 0, 0x1005)),
              Query(0, 0xFFFFFFFFu, 2, 1));
    EXPECT_EQ(Page(0, 1, 0, Wire(6, 600, 3, 0x2000)), Query(0, 0xFFFFFFFFu, 4, 4, 0x2000));
    ASSERT_EQ(0, Send(kLcd, IVRA_MSG_ALM_GET_COUNTS_EX, U16(0x1005) + U8(1) + U32(250) + U32(500)));
    // Between 250 and 500 lie the critical records 300 and 500 and the major record 400, so both
    // limits may be met exactly at the top: leaving out 500 would give 1 for critical.
    EXPECT_EQ(U16(0x1005) + U8(1) + U16(2) + U16(1) + U16(0) + U16(0), Only(kLcd).payload);
}

}  // namespace
}  // namespace almtest
