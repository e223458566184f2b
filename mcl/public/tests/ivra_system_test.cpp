/*
 * Runs the board's system services and checks what they leave behind: return values, lines in the
 * run log, files on the board and messages posted to other modules. The fixture's set-up has to
 * come first, because it opens the log, starts the message manager and registers the two receiving
 * modules. A test that expects a message then calls a service, fetches the message with Take,
 * compares its payload byte by byte and frees it. Tests of refused calls check that the queue
 * stays empty.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board_fixture.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_private_info.h"
#include "ivra_public.h"
#include "ivra_system.h"
#include "ivra_usr_mgr.h"
#include "msg_manager.h"
#include "qta.h"
#include "run_log.h"

namespace {

using zevtest::ReadBoardFile;
using zevtest::RunLog;

void IdleTask(u32, u32, u32, u32) { QTA_TaskDelay(60000); }

/* Module 4 and module 21 are owned by an idle task: what is posted to them stays queued for the test. */
class SystemServiceTest : public zevtest::BoardTest {
protected:
    // A failed ASSERT here ends the set-up, and gtest then skips the test body, so no test runs
    // with half of the services started.
    void SetUp() override
    {
        BoardTest::SetUp();
        ASSERT_TRUE(zevtest::OpenRunLog(4));
        ASSERT_EQ(0u, IVRA_MsgManagerInit());
        u32 u32Task = 0;
        // Created before the two registrations, which need its task id.
        ASSERT_EQ(0u, QTA_TaskCreate("IDLE", &u32Task, IdleTask, 20, 0, 0, nullptr));
        ASSERT_EQ(0u, IVRA_MsgModuleReg(IVRA_MODULE_USER, u32Task, 0x1, 16));
        ASSERT_EQ(0u, IVRA_MsgModuleReg(IVRA_MODULE_WEB, u32Task, 0x2, 16));
    }
    // The caller owns the message it gets and has to free it. A null pointer means that the
    // receive failed, which the tests also use as proof that nothing was posted.
    static MsgHead *Take(u16 u16Module)
    {
        MsgHead *pstMsg = nullptr;
        return (IVRA_MsgRecv(u16Module, &pstMsg, 1) == 0) ? pstMsg : nullptr;
    }
};

TEST_F(SystemServiceTest, ShellCommandResults)
{
    EXPECT_EQ(0, IVRA_System("true"));
    // The exit status 3 is not passed on: the caller sees 1, and the status appears in the log
    // together with the command text.
    EXPECT_EQ(1, IVRA_System("exit 3"));
    std::string log = RunLog();
    EXPECT_NE(std::string::npos, log.find("SysErr:3\n"));
    EXPECT_NE(std::string::npos, log.find("SysErr:exit 3\n"));
    EXPECT_EQ(1, IVRA_System(nullptr));
}

TEST_F(SystemServiceTest, FailedCommandWithAPassPhraseNeverReachesTheLog)
{
    // Two different programs carry the pass phrase, so the check does not depend on one command
    // name.
    const char *apszCommands[] = {"openssl rsa -passin pass:Secret42 -in /nonexistent", "false pass:Secret42"};
    for (const char *pszCommand : apszCommands) {
        EXPECT_EQ(1, IVRA_System(pszCommand));
    }
    std::string log = RunLog();
    EXPECT_EQ(std::string::npos, log.find("Secret42"));
    // The line break straight after "SysErr" shows that the failure is still logged, but without
    // the status and command that follow the colon in the test above.
    EXPECT_NE(std::string::npos, log.find("]:SysErr\n"));
    EXPECT_EQ(std::string::npos, ReadBoardFile("/sim/shell.log").find("Secret42"));
}

TEST_F(SystemServiceTest, OperationLogTextForm)
{
    const char szText[] = "Cfg resume";
    // The length 10 leaves out the terminator of the text. The last field, 0 here and 5 in the
    // next test, goes with the text form: the payload then has the text itself at offset 25.
    OperLogInfo stInfo{0, 0, 0, 10, szText, 0};
    ASSERT_EQ(0, IVRA_RecordOperationLog(IVRA_MODULE_LUI, 1, 77, "admin", &stInfo));
    MsgHead *pstMsg = Take(IVRA_MODULE_USER);
    ASSERT_NE(nullptr, pstMsg);
    EXPECT_EQ(IVRA_MSG_USR_OPER_LOG, pstMsg->u16MsgType);
    EXPECT_EQ(77, pstMsg->u16Sequence);
    EXPECT_EQ(IVRA_MODULE_LUI, pstMsg->u16SrcModule);
    // 25 bytes of head plus a field of 80 bytes for the text, however short the text is.
    ASSERT_EQ(105, pstMsg->u16PayloadLen);
    const u8 *p = IVRA_MsgPayload(pstMsg);
    EXPECT_EQ(0, memcmp(p, "admin\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 20));
    EXPECT_EQ(1, p[24]);
    EXPECT_EQ(0, memcmp(p + 25, "Cfg resume", 10));
    // The 10 characters end at offset 34, so the other 70 bytes of the field have to be zero and
    // carry no leftovers of earlier memory.
    for (int i = 35; i < 105; ++i) {
        EXPECT_EQ(0, p[i]) << i;
    }
    IVRA_MsgFree(pstMsg);
}

TEST_F(SystemServiceTest, OperationLogCodeFormAndItsLimit)
{
    u8 au8Data[74];
    for (u8 i = 0; i < sizeof(au8Data); ++i) {
        au8Data[i] = static_cast<u8>(i + 1);
    }
    OperLogInfo stInfo{0x8001, 0x1002, 0x2181, 4, au8Data, 5};
    ASSERT_EQ(0, IVRA_RecordOperationLog(IVRA_MODULE_WEB, 2, 0, "u", &stInfo));
    MsgHead *pstMsg = Take(IVRA_MODULE_USER);
    ASSERT_NE(nullptr, pstMsg);
    // The last field of the record comes first, then the three codes with the low byte first
    // (0x8001 as 01 80), then the four data bytes. The closing 0 shows that the fifth element of
    // au8Data, a 5, was not copied.
    const u8 au8Expected[] = {5, 0x01, 0x80, 0x02, 0x10, 0x81, 0x21, 1, 2, 3, 4, 0};
    EXPECT_EQ(0, memcmp(au8Expected, IVRA_MsgPayload(pstMsg) + 25, sizeof(au8Expected)));
    IVRA_MsgFree(pstMsg);

    // The code form puts 7 bytes before the data, and 7 + 74 = 81 would exceed the 80 bytes after
    // offset 25.
    stInfo.u16DataLen = 74;
    EXPECT_EQ(1, IVRA_RecordOperationLog(IVRA_MODULE_WEB, 2, 0, "u", &stInfo));
    EXPECT_EQ(nullptr, Take(IVRA_MODULE_USER)) << "nothing is sent";
}

TEST_F(SystemServiceTest, WebNotices)
{
    u16 u16Value = 0xBEEF;
    ASSERT_EQ(0, IVRA_NotifyWeb(1, &u16Value));
    u8 au8Record[82];
    // A fill other than zero, so a payload that was merely cleared would not pass the comparison.
    memset(au8Record, 0x5A, sizeof(au8Record));
    ASSERT_EQ(0, IVRA_NotifyWeb(2, au8Record));
    EXPECT_EQ(1, IVRA_NotifyWeb(3, &u16Value));
    // Taken in the order of posting: the value first, then the record. The refused notice 3 adds
    // no message between or after them.
    MsgHead *pstValue = Take(IVRA_MODULE_WEB);
    MsgHead *pstRecord = Take(IVRA_MODULE_WEB);
    ASSERT_NE(nullptr, pstValue);
    ASSERT_NE(nullptr, pstRecord);
    EXPECT_EQ(IVRA_MSG_WEB_NOTIFY_VALUE, pstValue->u16MsgType);
    EXPECT_EQ(4000, pstValue->u16Sequence);
    EXPECT_EQ(IVRA_MODULE_SYSTEM, pstValue->u16SrcModule);
    EXPECT_EQ(0, memcmp(IVRA_MsgPayload(pstValue), "\xEF\xBE", 2));
    EXPECT_EQ(IVRA_MSG_WEB_NOTIFY_RECORD, pstRecord->u16MsgType);
    EXPECT_EQ(4001, pstRecord->u16Sequence);
    EXPECT_EQ(82, pstRecord->u16PayloadLen);
    EXPECT_EQ(0, memcmp(IVRA_MsgPayload(pstRecord), au8Record, 82));
    IVRA_MsgFree(pstValue);
    IVRA_MsgFree(pstRecord);
}

TEST_F(SystemServiceTest, RebootFromAModuleWithoutChannelDoesNothing)
{
    IVRA_RebootWithLog(IVRA_MODULE_PORT_MODBUS1, "u", 1);
    EXPECT_EQ(nullptr, Take(IVRA_MODULE_USER));
    EXPECT_FALSE(zevtest::BoardFileExists("/sim/reboots.log"));
    EXPECT_NE(std::string::npos, RunLog().find("]:!\n"));
}

TEST_F(SystemServiceTest, CfgResumeDeletesTheSettingsAndRecordsIt)
{
    // The file has to exist beforehand, else its absence after the resume would prove nothing.
    zevtest::WriteBoardFile("/home/sys_cfg/snmpd.conf", "x");
    ASSERT_EQ(0, IVRA_SetLcdLanguage(3));
    EXPECT_EQ(0, IVRA_CfgResume(IVRA_MODULE_LUI, "admin"));
    EXPECT_FALSE(zevtest::BoardFileExists("/home/sys_cfg/snmpd.conf"));
    EXPECT_FALSE(zevtest::BoardFileExists(IVRA_PRIVATE_INFO_PATH));
    MsgHead *pstMsg = Take(IVRA_MODULE_USER);
    ASSERT_NE(nullptr, pstMsg);
    // Compares 11 bytes, the ten characters and the zero behind them, so a longer text would fail.
    EXPECT_EQ(0, memcmp(IVRA_MsgPayload(pstMsg) + 25, "Cfg resume", 11));
    IVRA_MsgFree(pstMsg);
    EXPECT_EQ(1, IVRA_CfgResume(IVRA_MODULE_PORT_MODBUS1, "admin")) << "no access channel";
}

u16 ConvertOne(const char *, u16, const char *, u16) { return 1; }
u16 ConvertTwo(const char *, u16, const char *, u16) { return 2; }

TEST_F(SystemServiceTest, ConvertersAddUpTheirResults)
{
    EXPECT_EQ(1, IVRA_RegConvertFileFunc(nullptr));
    // Has to run before the registrations below: it shows that the sum is 0 with no converter, and
    // that the refused null pointer was not stored.
    EXPECT_EQ(0, IVRA_ConvertFileFormat("new", 3, "old", 3));
    ASSERT_EQ(0, IVRA_RegConvertFileFunc(ConvertOne));
    ASSERT_EQ(0, IVRA_RegConvertFileFunc(ConvertTwo));
    // 1 + 2 = 3 proves that both converters ran; keeping only the last one would give 2.
    EXPECT_EQ(3, IVRA_ConvertFileFormat("new", 3, "old", 3));
}

}  // namespace
