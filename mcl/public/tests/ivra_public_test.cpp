/*
 * Checks the shared helpers: invalid-value markers, byte packing, float and hex conversion, file
 * handling, relay writes, the file fault alarm, local time, and new and delete on the public
 * memory handle. Most cases call a helper directly and compare its result and side effects.
 * Several change state of the whole process, such as the driver table, the time settings or the
 * count of refused blocks, and have to put it back for the cases after them. Cases in which a
 * failed allocation ends the process run that part in a child.
 */
#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <cstring>
#include <functional>
#include <new>
#include <string>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "board.h"
#include "board_fixture.h"
#include "child_process.h"
#include "drv_adapter.h"
#include "drv_dido.h"
#include "ivra_alarm_mgr_base.h"
#include "ivra_log.h"
#include "ivra_public.h"
#include "run_log.h"
#include "sim_control.h"
#include "text_pattern.h"

namespace {

TEST(InvalidValueTest, ValidityByType)
{
    struct Case {
        u32 u32Type;
        u32 u32Value;
        u16 u16Valid;
    };
    // The result is 1 for a usable value and 0 for the type's invalid marker. The marker is all
    // ones for unsigned types and for the bits of a float, and the largest positive number for
    // signed ones. So 0xFF is invalid as U8 but is a plain -1 as S8. Types without a marker, such
    // as RAW and the unknown 6, accept everything.
    const Case astCases[] = {
        {IVRA_TYPE_U8, 0xFF, 0},       {IVRA_TYPE_U8, 0xFE, 1},        {IVRA_TYPE_S8, 0xFF, 1},
        {IVRA_TYPE_S8, 0x7F, 0},       {IVRA_TYPE_U16, 0xFFFF, 0},     {IVRA_TYPE_U16, 0x00FF, 1},
        {IVRA_TYPE_S16, 0x7FFF, 0},    {IVRA_TYPE_S16, 0xFFFF, 1},     {IVRA_TYPE_U32, 0xFFFFFFFF, 0},
        {IVRA_TYPE_S32, 0x7FFFFFFF, 0}, {IVRA_TYPE_S32, 0xFFFFFFFF, 1}, {IVRA_TYPE_FLOAT, 0xFFFFFFFF, 0},
        {IVRA_TYPE_FLOAT, 0x3F800000, 1}, {IVRA_TYPE_RAW, 0xFFFFFFFF, 1}, {6, 0xFFFFFFFF, 1},
        /* only the type's own width counts */
        {IVRA_TYPE_U8, 0x123456FF, 0}, {IVRA_TYPE_U16, 0x1234FFFF, 0},
        /* the type is taken as its low byte */
        {0x0100 | IVRA_TYPE_U8, 0xFF, 0},
    };
    for (const Case &c : astCases) {
        EXPECT_EQ(c.u16Valid, IVRA_IsValidValue(c.u32Type, &c.u32Value)) << c.u32Type << " " << std::hex << c.u32Value;
    }
}

TEST(InvalidValueTest, MarkerWrittenInTheTypesWidth)
{
    struct Case {
        u32 u32Type;
        u32 u32Expected;   /* starting from 0x11111111 */
        u16 u16Result;
    };
    // The starting pattern shows how far a write reaches: S16 gives 0x11117FFF, with the upper
    // half untouched. A type without a marker returns 1 and changes nothing. Note that 0 means
    // success here, while for IVRA_IsValidValue it means invalid.
    const Case astCases[] = {
        {IVRA_TYPE_U8, 0x111111FF, 0},   {IVRA_TYPE_S8, 0x1111117F, 0},    {IVRA_TYPE_U16, 0x1111FFFF, 0},
        {IVRA_TYPE_S16, 0x11117FFF, 0},  {IVRA_TYPE_U32, 0xFFFFFFFF, 0},   {IVRA_TYPE_S32, 0x7FFFFFFF, 0},
        {IVRA_TYPE_FLOAT, 0xFFFFFFFF, 0}, {6, 0x11111111, 1},             {IVRA_TYPE_RAW, 0x11111111, 1},
    };
    for (const Case &c : astCases) {
        u32 u32Value = 0x11111111;
        EXPECT_EQ(c.u16Result, IVRA_SetInvalidValue(c.u32Type, &u32Value)) << c.u32Type;
        EXPECT_EQ(c.u32Expected, u32Value) << c.u32Type;
        // Both functions have to agree on the marker, so a value just marked must read back as
        // invalid.
        if (c.u16Result == 0) {
            EXPECT_EQ(0, IVRA_IsValidValue(c.u32Type, &u32Value));
        }
    }
}

TEST(PackerTest, ByteOrderAndCursor)
{
    const u8 au8Bytes[] = {0x01, 0x02, 0x03, 0x04};
    const u8 *p = au8Bytes;
    u32 u32Value = 0;
    // The getters take the address of the cursor and move it on by the width they read, so it has
    // to be set back before the same bytes are read again.
    IVRA_GetU32LE(&p, &u32Value);
    EXPECT_EQ(0x04030201u, u32Value);
    EXPECT_EQ(au8Bytes + 4, p);
    p = au8Bytes;
    IVRA_GetU32BE(&p, &u32Value);
    EXPECT_EQ(0x01020304u, u32Value);
    u16 u16Value = 0;
    // Starts at an odd offset, because packed fields need not be aligned.
    p = au8Bytes + 1;
    IVRA_GetU16LE(&p, &u16Value);
    EXPECT_EQ(0x0302, u16Value);
    p = au8Bytes + 1;
    IVRA_GetU16BE(&p, &u16Value);
    EXPECT_EQ(0x0203, u16Value);

    u8 au8Out[20] = {0};
    u8 *q = au8Out + 1;   /* any alignment */
    IVRA_PutU16LE(0xA1B2, &q);
    IVRA_PutU32LE(0xC1C2C3C4, &q);
    IVRA_PutU16BE(0xA1B2, &q);
    IVRA_PutU32BE(0xC1C2C3C4, &q);
    float fValue = -2.5f;
    IVRA_PutFloatLE(&fValue, &q);
    // The five writes move the cursor by 2 + 4 + 2 + 4 + 4 = 16 bytes.
    EXPECT_EQ(au8Out + 1 + 16, q);
    // Covers the first 13 bytes: the untouched one before the start and the 12 of the four
    // integers. The float is checked by reading it back below.
    const u8 au8Expected[] = {0x00, 0xB2, 0xA1, 0xC4, 0xC3, 0xC2, 0xC1, 0xA1, 0xB2, 0xC1, 0xC2, 0xC3, 0xC4};
    EXPECT_EQ(0, memcmp(au8Expected, au8Out, sizeof(au8Expected)));
    const u8 *pf = q - 4;
    float fBack = 0;
    IVRA_GetFloatLE(&pf, &fBack);
    // An exact comparison is right here, since -2.5 has an exact binary form and its bits are only
    // moved.
    EXPECT_EQ(-2.5f, fBack);
}

TEST(FloatTest, EqualWithinTheTolerance)
{
    // The tolerance lies between the two differences tried: 0.000005 counts as equal, 0.00005 does
    // not.
    EXPECT_EQ(1, IVRA_FloatEqual(1.0f, 1.0f + 5e-06f));
    EXPECT_EQ(0, IVRA_FloatEqual(1.0f, 1.0f + 5e-05f));
    EXPECT_EQ(1, IVRA_FloatEqual(-3.25f, -3.25f));
}

TEST(HexTest, LowerCaseHighNibbleFirstWithoutTerminator)
{
    const u8 au8Bytes[] = {0xAB, 0x05};
    // Two bytes give four characters. The fifth '#' has to survive, which shows that no terminator
    // is written; the zero at the end is the test's own, so that the comparison can stop. Callers
    // have to end the string themselves.
    char szOut[6] = {'#', '#', '#', '#', '#', '\0'};
    IVRA_BytesToHex(au8Bytes, szOut, 2);
    EXPECT_STREQ("ab05#", szOut);
}

class PublicFileTest : public zevtest::BoardTest {};

TEST_F(PublicFileTest, CopyFileDataCopiesBlocksAtEqualOffsets)
{
    // 250 different byte values, so a block copied to the wrong place cannot go unnoticed.
    std::string source;
    for (int i = 0; i < 250; ++i) {
        source += static_cast<char>(i);
    }
    zevtest::WriteBoardFile("/tmp/src.bin", source);
    zevtest::WriteBoardFile("/tmp/dst.bin", std::string(300, '\x55'));
    FILE *pSrc = BRD_FOpen("/tmp/src.bin", "r");
    // "r+" opens the file without emptying it, which lets the bytes beyond the copied size be
    // checked.
    FILE *pDst = BRD_FOpen("/tmp/dst.bin", "r+");
    ASSERT_NE(nullptr, pSrc);
    ASSERT_NE(nullptr, pDst);
    EXPECT_EQ(0, IVRA_CopyFileData(pSrc, pDst, 250));
    // Closing comes before the check, because it flushes what stdio may still hold in its buffer.
    fclose(pSrc);
    fclose(pDst);
    // Only the first 250 of the 300 bytes are replaced; the last 50 keep their filler.
    EXPECT_EQ(source + std::string(50, '\x55'), zevtest::ReadBoardFile("/tmp/dst.bin"));
}

TEST_F(PublicFileTest, CopyFileDataRefusesSizeZeroAndShortSources)
{
    zevtest::WriteBoardFile("/tmp/src.bin", std::string(120, 'a'));
    zevtest::WriteBoardFile("/tmp/dst.bin", "");
    FILE *pSrc = BRD_FOpen("/tmp/src.bin", "r");
    FILE *pDst = BRD_FOpen("/tmp/dst.bin", "r+");
    // A size of zero is an error, not an empty copy that succeeds.
    EXPECT_EQ(1, IVRA_CopyFileData(pSrc, pDst, 0));
    EXPECT_EQ(1, IVRA_CopyFileData(pSrc, pDst, 250));   /* the second block is short */
    fclose(pSrc);
    fclose(pDst);
}

TEST_F(PublicFileTest, FileTooShortAndExists)
{
    zevtest::WriteBoardFile("/home/sys_cfg/x.ivra", std::string(10, 'x'));
    FILE *pFile = BRD_FOpen("/home/sys_cfg/x.ivra", "r");
    ASSERT_NE(nullptr, pFile);
    EXPECT_EQ(0, IVRA_FileTooShort(pFile, 10));
    // 1 means too short. Ten bytes satisfy a minimum of 10 but not 11, and a minimum of 0 is
    // answered with 1 as well, as is a null file.
    EXPECT_EQ(1, IVRA_FileTooShort(pFile, 11));
    EXPECT_EQ(1, IVRA_FileTooShort(pFile, 0));
    // The check moves the file position, so a caller that goes on to read has to seek first.
    EXPECT_EQ(10, ftell(pFile)) << "left at the end";
    fclose(pFile);
    EXPECT_EQ(1, IVRA_FileTooShort(nullptr, 1));
    // Returns an error code and not a truth value: 0 means that the file is there.
    EXPECT_EQ(0, IVRA_FileExists("/home/sys_cfg/x.ivra"));
    EXPECT_EQ(IVRA_ERR_FILE_MISSING, IVRA_FileExists("/home/sys_cfg/none.ivra"));
}

TEST_F(PublicFileTest, FDeleteRemovesOnlyWhatExists)
{
    zevtest::WriteBoardFile("/tmp/gone.bin", "x");
    EXPECT_EQ(0, IVRA_FDelete(1, "/tmp/gone.bin", __FILE__, __LINE__));
    EXPECT_FALSE(zevtest::BoardFileExists("/tmp/gone.bin"));
    // A file that is already missing counts as deleted; only the null path is an error.
    EXPECT_EQ(0, IVRA_FDelete(1, "/tmp/never.bin", __FILE__, __LINE__));
    EXPECT_EQ(1, IVRA_FDelete(1, nullptr, __FILE__, __LINE__));
}

/* Records the relay writes that reach the driver in place of the board's relay operation. */
class RelayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The driver table is shared by the whole process, so the real operation is kept for
        // TearDown.
        m_pfnSaved = g_stDrvOps.DoWrite;
        // A value no write can store, so the test can tell a write of 0 from no write at all.
        s_ai32State[3] = -1;
        g_stDrvOps.DoWrite = [](u16 u16RelayId, u8 u8State) -> i32 {
            // The replacement must be a plain function pointer, so the lambda captures nothing and
            // records into a static array. The mask keeps the index within its 256 entries.
            s_ai32State[u16RelayId & 0xFFu] = u8State;
            return 0;
        };
    }
    void TearDown() override
    {
        g_stDrvOps.DoWrite = m_pfnSaved;
        // Test mode outlives the case too; left on, it would make later ordinary writes fail.
        IVRA_SetDoTestMode(0);
    }
    static i32 s_ai32State[256];
    i32 (*m_pfnSaved)(u16, u8) = nullptr;
};
i32 RelayTest::s_ai32State[256];

TEST_F(RelayTest, WriteRefusedWhileARelayTestHoldsTheRelays)
{
    EXPECT_EQ(0, IVRA_DoWrite(3, 1, 0));
    EXPECT_EQ(1, s_ai32State[3]);
    // In test mode a write with 0 as its last argument is refused before it reaches the driver,
    // while one with 1 goes through. Relay 3 therefore goes from 1, by way of a refused 0, to an
    // accepted 0.
    IVRA_SetDoTestMode(1);
    EXPECT_EQ(1, IVRA_DoWrite(3, 0, 0));
    EXPECT_EQ(1, s_ai32State[3]) << "the relay keeps its state";
    EXPECT_EQ(0, IVRA_DoWrite(3, 0, 1));
    EXPECT_EQ(0, s_ai32State[3]);
}

TEST_F(PublicFileTest, FileFaultReportGoesToTheAlarmManagerOnceItRuns)
{
    // Has to run before anything in this process starts the alarm manager, whose instance is
    // reached through a global getter.
    EXPECT_EQ(IVRA_ALM_ERR_NOT_STARTED, IVRA_ReportFileFault());
    CIvraAlarmMgrBase *pAlarm = IvraGetAlarmMgrInstance();
    ASSERT_NE(nullptr, pAlarm);
    ASSERT_EQ(0, pAlarm->Init(12500, 12500, 12500, 12500, 1));
    EXPECT_EQ(0, IVRA_ReportFileFault());
    // Filled with 9 so that the zeros expected below must have been written by the call.
    u32 au32Counts[4] = {9, 9, 9, 9};
    ASSERT_EQ(0, pAlarm->GetAlarmCounts(0, au32Counts, 4));
    EXPECT_EQ(1u, au32Counts[0]) << "one critical alarm: the file fault of equipment 1";
    EXPECT_EQ(0u, au32Counts[1] + au32Counts[2] + au32Counts[3]) << "and no alarm of another level";
    /* the active alarm is the system event 0xF000 (file access failure) of equipment 1 */
    u16 u16Instance = 0xFFFF;
    // The third argument counts the matching alarms from 1: the first is found, and asking for a
    // second fails.
    EXPECT_EQ(0, pAlarm->GetAlarmInstance(1, 0xF000, 1, &u16Instance));
    EXPECT_NE(0, pAlarm->GetAlarmInstance(1, 0xF000, 2, &u16Instance)) << "raised once";
}

TEST(LocalTimeTest, ZoneOffsetAndFixedSeconds)
{
    SysTime stSet = {2026, 6, 1, 12, 0, 0, 0, 0};
    ASSERT_EQ(0u, QTA_SystimeSet(&stSet));
    // The offset is what is added to local time to get UTC, so zones east of Greenwich are
    // negative: 12:00 UTC plus 28800 seconds gives 20:00 on the same day.
    ASSERT_EQ(0u, QTA_TzOffsetSet(-28800));   /* UTC+8 */
    SysTime stLocal{};
    ASSERT_EQ(0, IVRA_GetLocalTime(&stLocal));
    EXPECT_EQ(20, stLocal.u8Hour);
    EXPECT_EQ(1, stLocal.u8Day);

    // Mode 0 takes the time from the fixed seconds set below instead of the running clock. The
    // zone still applies: 86400 + 28800 = 115200.
    IVRA_SetLocalTimeMode(0);
    IVRA_SetFixedTimeSeconds(86400);   /* 1970-01-02 00:00 UTC */
    // Starts at 1 to show that the high word is really written.
    u32 u32High = 1;
    u32 u32Low = 0;
    ASSERT_EQ(0, IVRA_GetLocalSeconds(&u32High, &u32Low));
    EXPECT_EQ(0u, u32High);
    EXPECT_EQ(86400u + 8u * 3600u, u32Low);
    // Mode and zone belong to the whole process, so both are put back for later cases.
    IVRA_SetLocalTimeMode(1);
    QTA_TzOffsetSet(0);
}

TEST(MemoryRoutingTest, NewAndDeleteAreCountedOnThePublicHandle)
{
    ASSERT_EQ(0, IVRA_CreatePublicHandle());
    u32 u32Handle = IVRA_GetPublicHandle();
    char szName[32] = {0};
    ASSERT_EQ(0u, QTA_HandleNameGet(u32Handle, szName, sizeof(szName)));
    EXPECT_STREQ("public_handle", szName);
    QtaHandleStat stBefore{};
    QTA_HandleStatGet(u32Handle, &stBefore);
    /* held where the optimiser must keep it: an unused new and delete pair may be left out */
    int *volatile piValues = new int[100];
    QtaHandleStat stDuring{};
    QTA_HandleStatGet(u32Handle, &stDuring);
    // The count is compared exactly, so nothing else may take or free a block on this handle
    // between the snapshots.
    EXPECT_EQ(stBefore.u32LiveBlocks + 1, stDuring.u32LiveBlocks);
    // At least 400 bytes for 100 ints of 4 bytes; a lower bound leaves room for what the allocator
    // may add.
    EXPECT_GE(stDuring.u64LiveBytes, stBefore.u64LiveBytes + 400);
    delete[] piValues;
    QtaHandleStat stAfter{};
    QTA_HandleStatGet(u32Handle, &stAfter);
    EXPECT_EQ(stBefore.u32LiveBlocks, stAfter.u32LiveBlocks);
}

TEST(MemoryRoutingTest, FullPartitionNothrowGivesNullThrowingEndsTheUnit)
{
    ASSERT_EQ(0, IVRA_CreatePublicHandle());
    const u32 u32Handle = IVRA_GetPublicHandle();
    // Refuses the next two requests on the handle, one for the single object and one for the
    // array.
    SIM_MemFailNext(u32Handle, 2);
    int *piOne = new (std::nothrow) int(1);
    int *piMany = new (std::nothrow) int[64];
    EXPECT_EQ(nullptr, piOne);
    EXPECT_EQ(nullptr, piMany);
    // Ends the refusals in this process. The exit tests below set their own inside the child, so
    // the parent's allocations are not affected.
    SIM_MemFailNext(u32Handle, 0);
    /* the throwing form never hands a null block to its caller */
    EXPECT_EXIT(
        {
            SIM_MemFailNext(u32Handle, 1);
            std::string *pstr = new std::string("never");
            fprintf(stderr, "survived %p\n", static_cast<void *>(pstr));
            _exit(0);
        },
        ::testing::KilledBySignal(SIGABRT), "");
    // The array form is a separate operator and needs its own check. If it did return, the child
    // would leave with _exit(0) and the wait for SIGABRT would fail.
    EXPECT_EXIT(
        {
            SIM_MemFailNext(u32Handle, 1);
            char *pc = new char[32];
            fprintf(stderr, "survived %p\n", static_cast<void *>(pc));
            _exit(0);
        },
        ::testing::KilledBySignal(SIGABRT), "");
}

/* A partition that refuses every block, in a child with the run log open:
 * the failure is recorded and the child ends (by abort for a throwing new),
 * even where the failing block was asked for inside the log, which holds its
 * lock then. */
TEST(MemoryRoutingTest, ARefusedBlockIsRecordedAndNeverWaitsOnTheLog)
{
    if (!zevtest::InOwnProcess()) {
        return;
    }
    constexpr int kExitNull = 7;   /* the child saw the null block it expected */
    struct Case {
        const char *pszName;
        u32 u32LogLimit;
        size_t uPrefill;             /* bytes already in the run log at the start */
        std::function<void()> work;  /* runs with every block refused */
        bool bAborts;                /* else it ends with kExitNull */
        const char *pszRecord;       /* the message of the recorded line, as a pattern */
    };
    // In the second row the run log starts with 960 of its 1000 bytes used; the line adds 89,
    // which forces the rotation while memory is refused. The third row takes the log's lock
    // itself, so recording the failure would hang if it waited for that lock.
    const Case astCases[] = {
        {"a throwing new", 0x300000, 0,
         [] {
             char *pc = new char[48];
             fprintf(stderr, "survived %p\n", static_cast<void *>(pc));
         },
         true, "new 48: out of memory"},
        /* the log's line fills the run log; the rotation's command asks for
         * blocks while the log holds its lock */
        {"a block refused inside the log", 1000, 960,
         [] { IVRA_LogPrint(1, IVRA_LOG_ERR, "t.cpp", 1, "the line that fills the run log"); }, true,
         "new \\d+: out of memory"},
        /* a report that holds the log's lock while it prints, as the leak report does */
        {"a nothrow new while the task holds the log's lock", 0x300000, 0,
         [] {
             (void)IVRA_LogLockTake();
             char *pc = new (std::nothrow) char[40];
             IVRA_LogLockGive();
             if (pc == nullptr) {
                 _exit(kExitNull);
             }
         },
         false, "40"},
    };
    for (const Case &c : astCases) {
        // A fresh root for each row, because the prefilled log and any backup would otherwise mix
        // with the next row's records.
        const std::string root = zevtest::MakeBoardRoot();
        zevtest::WriteBoardFile(IVRA_RUN_LOG_PATH, std::string(c.uPrefill, 'x'));
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Makes the kernel kill the child if the parent dies first, so a hung child is not
            // left behind.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (!zevtest::OpenRunLog(1, c.u32LogLimit)) {
                _exit(2);
            }
            // Has to follow the opening of the log, since from here on every block on the handle
            // is refused.
            SIM_MemFailNext(IVRA_GetPublicHandle(), UINT_MAX);
            c.work();
            // Reached only when the work returns without ending the child. The codes 2, 3 and 7
            // keep a failed set-up, an unexpected return and the expected null apart, and _exit
            // skips the exit handlers inherited from the test process.
            _exit(3);
        }
        // The limit of 20 seconds turns a deadlock on the log's lock into a failed case instead of
        // a test run that never ends.
        const int iStatus = zevtest::WaitChild(pid, 20000);
        ASSERT_NE(-1, iStatus) << c.pszName << ": the child did not end (killed after 20 s)";
        if (c.bAborts) {
            EXPECT_TRUE(WIFSIGNALED(iStatus) && WTERMSIG(iStatus) == SIGABRT) << c.pszName << " " << iStatus;
        } else {
            EXPECT_TRUE(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == kExitNull) << c.pszName << " " << iStatus;
        }
        std::string log = zevtest::RunLog();
        // A rotation may have moved the record to the backup, so both files are searched, the
        // older one first.
        if (zevtest::BoardFileExists(IVRA_RUN_LOG_BACKUP_PATH)) {
            log = zevtest::ReadBoardFile(IVRA_RUN_LOG_BACKUP_PATH) + log;
        }
        // The pattern starts at the time and may match anywhere, because the filler in front of
        // the record has no line end.
        const zevtest::TextPattern record(std::string("\\d{2}:\\d{2}:\\d{2} ERR M00 ivra_public\\.cpp +\\[\\d+\\]:") +
                                          c.pszRecord + "\n");
        EXPECT_TRUE(record.Finds(log)) << c.pszName << "\n" << log;
        zevtest::RemoveTree(root);
    }
}

}  // namespace
