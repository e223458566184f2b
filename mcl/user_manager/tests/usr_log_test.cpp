/*
 * The user log: the ring of 3000 entries, pages newest first, clearing,
 * the older log taken over, and the operation-log message.
 */
#include "usr_test_support.h"

namespace {

using namespace usrtest;

using UsrLogTest = UsrTest;

UserLogRecord Entry(u32 i)
{
    UserLogRecord r{};
    r.u32Time = 1000 + i;
    snprintf(r.szName, sizeof(r.szName), "u%u", i);
    snprintf(reinterpret_cast<char *>(r.au8Text), sizeof(r.au8Text), "t%u", i);
    r.u8Channel = 2;
    return r;
}

u16 Put(CUserLog &log, u32 i)
{
    UserLogRecord r = Entry(i);
    return log.WriteRecord(&r);
}

std::string PageEntry(u32 i)
{
    return Field("u" + std::to_string(i), 20) + U32(1000 + i) + U8(2) + Field("t" + std::to_string(i), 80);
}

TEST_F(UsrLogTest, RingOf3000EntriesAndPagesNewestFirst)
{
    ASSERT_EQ(0, Start());
    CUserLog &log = m_pMgr->UserLog();
    for (u32 i = 0; i < 3001; ++i) {
        ASSERT_EQ(0, Put(log, i));
    }
    const std::string file = Board(kLogFile);
    ASSERT_EQ(8u + 108u * 3000u, file.size());
    EXPECT_EQ(U32(2) + U16(3000) + U16(1), file.substr(0, 8));
    EXPECT_EQ(U32(1000 + 3000) + Field("u3000", 20), file.substr(8, 24));
    EXPECT_EQ(U16(0) + U16(2) + PageEntry(3000) + PageEntry(2999),
              Ask(kWeb, IVRA_MSG_USR_GET_LOG, U16(0) + U16(2)));
    EXPECT_EQ(U16(3000) + U16(0), Ask(kWeb, IVRA_MSG_USR_GET_LOG, U16(3000) + U16(2)));
    const std::string page = Ask(kWeb, IVRA_MSG_USR_GET_LOG, U16(0) + U16(700));
    EXPECT_EQ(4u + 105u * 624u, page.size());
    EXPECT_EQ(U16(3000), Ask(kLcd, IVRA_MSG_USR_REBOOT_LOG, ""));
    EXPECT_FALSE(log.IsOpen());
}

TEST_F(UsrLogTest, PageOfTenWhenFourExist)
{
    ASSERT_EQ(0, Start());
    for (u32 i = 0; i < 5; ++i) {
        ASSERT_EQ(0, Put(m_pMgr->UserLog(), i));
    }
    EXPECT_EQ(U16(1) + U16(4) + PageEntry(3) + PageEntry(2) + PageEntry(1) + PageEntry(0),
              Ask(kWeb, IVRA_MSG_USR_GET_LOG, U16(1) + U16(10)));
}

TEST_F(UsrLogTest, ClearWritesFormatWordOneAndOnlyFromTheWeb)
{
    ASSERT_EQ(0, Start());
    ASSERT_EQ(0, Put(m_pMgr->UserLog(), 1));
    const std::string before = Board(kLogFile);
    EXPECT_EQ(U16(1), Ask(kLcd, IVRA_MSG_USR_CLEAR_LOG, ""));
    EXPECT_EQ(U16(1), Ask(kNms, IVRA_MSG_USR_CLEAR_LOG, ""));
    EXPECT_EQ(before, Board(kLogFile));
    EXPECT_EQ(U16(0), Ask(kWeb, IVRA_MSG_USR_CLEAR_LOG, ""));
    EXPECT_EQ(U32(1) + U16(0) + U16(0), Board(kLogFile));
}

TEST_F(UsrLogTest, OlderLogIsTakenOver)
{
    std::string old = U32(1) + U16(5) + U16(5);
    std::string expected = U32(2) + U16(5) + U16(5);
    for (u32 i = 0; i < 5; ++i) {
        old += U32(500 + i) + Field("n" + std::to_string(i), 20) + Field("text" + std::to_string(i), 20) + U8(1) +
               std::string(3, '\0');
        expected += U32(500 + i) + Field("n" + std::to_string(i), 20) + Field("text" + std::to_string(i), 80) + U8(1) +
                    std::string(3, '\0');
    }
    zevtest::WriteBoardFile(kOldLogFile, old);
    ASSERT_EQ(0, Start());
    EXPECT_EQ(expected, Board(kLogFile));
    EXPECT_FALSE(zevtest::BoardFileExists(kOldLogFile));
    EXPECT_EQ(5, m_pMgr->UserLog().Count());
}

TEST_F(UsrLogTest, DamagedOrOversizedLogsAreReplaced)
{
    zevtest::WriteBoardFile(kLogFile, std::string("\x02\0\0", 3));
    ASSERT_EQ(0, Start());
    EXPECT_EQ(U32(2) + U16(0) + U16(0), Board(kLogFile));
    zevtest::WriteBoardFile(kLogFile, U32(2) + U16(3001) + U16(1));
    ASSERT_EQ(0, Start());
    EXPECT_EQ(U32(2) + U16(0) + U16(0), Board(kLogFile));
}

TEST_F(UsrLogTest, ShortOperationLogIsZeroFilled)
{
    ASSERT_EQ(0, Start());
    /* the LCD sends 45 bytes: name, time, channel and 20 bytes */
    const std::string lcd = Field("op", 20) + U32(777) + U8(1) + Field("Set Float Volt", 20);
    ASSERT_EQ(45u, lcd.size());
    EXPECT_EQ(U16(0), Ask(kLcd, IVRA_MSG_USR_OPER_LOG, lcd));
    const std::string file = Board(kLogFile);
    EXPECT_EQ(U32(777) + Field("op", 20) + Field("Set Float Volt", 80) + U8(1) + std::string(3, '\0'),
              file.substr(8, 108));
}

/* A user log that cannot be opened or made (a folder that holds a file
 * stands in its place, or in that of the older log) is logged and left out:
 * the manager starts, logins work, appends answer 1. The accounts file
 * keeps its rule: without it the manager does not start. */
TEST_F(UsrLogTest, AUserLogThatCannotBeOpenedIsLoggedAndLeftOut)
{
    struct Case {
        const char *pszFolder;
        bool bStarts;
    };
    const Case astCases[] = {
        {kLogFile, true},
        {kOldLogFile, true},
        {kRecordFile, false},
    };
    for (const Case &c : astCases) {
        for (const char *pszPath : {kLogFile, kOldLogFile, kRecordFile, kSaltFile}) {
            zevtest::RemoveTree(zevtest::HostPath(pszPath));
        }
        ASSERT_EQ(0, BRD_MkdirAll(c.pszFolder, 0755));
        zevtest::WriteBoardFile(std::string(c.pszFolder) + "/kept", "x");
        const size_t uLogBefore = zevtest::RunLog().size();
        const u16 u16Ret = Start();
        if (!c.bStarts) {
            EXPECT_NE(0, u16Ret) << c.pszFolder;
            continue;
        }
        ASSERT_EQ(0, u16Ret) << c.pszFolder;
        EXPECT_NE(std::string::npos,
                  zevtest::RunLog().find(std::string("]:!") + kLogFile + " 0x", uLogBefore))
            << c.pszFolder << "\n" << zevtest::RunLog().substr(uLogBefore);
        EXPECT_EQ(U16(0) + U8(3), Login(kLcd, "admin", "640275")) << c.pszFolder;
        EXPECT_EQ(U16(1), Ask(kLcd, IVRA_MSG_USR_OPER_LOG, Field("op", 20) + U32(777) + U8(1) + Field("t", 80)))
            << c.pszFolder;
        EXPECT_EQ(U16(0), Ask(kLcd, IVRA_MSG_USR_REBOOT_LOG, "")) << c.pszFolder;
        EXPECT_EQ(U16(0) + U16(0), Ask(kWeb, IVRA_MSG_USR_GET_LOG, U16(0) + U16(5))) << c.pszFolder;
        EXPECT_TRUE(zevtest::BoardFileExists(std::string(c.pszFolder) + "/kept")) << "left as it is";
    }
}

TEST_F(UsrLogTest, MinuteTickClosesTheLogEveryThirdMinute)
{
    ASSERT_EQ(0, Start());
    ASSERT_EQ(0, Put(m_pMgr->UserLog(), 1));
    EXPECT_TRUE(m_pMgr->UserLog().IsOpen());
    m_pMgr->OnMinute();
    m_pMgr->OnMinute();
    EXPECT_TRUE(m_pMgr->UserLog().IsOpen());
    m_pMgr->OnMinute();
    EXPECT_FALSE(m_pMgr->UserLog().IsOpen());
}

}  // namespace
