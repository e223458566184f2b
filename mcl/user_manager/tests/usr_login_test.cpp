/*
 * Logins, sessions and lockout per channel, account administration, and a
 * table of malformed and foreign-sender requests refused with every file
 * unchanged.
 */
#include <sys/stat.h>
#include <unistd.h>

#include "usr_test_support.h"

namespace {

using namespace usrtest;

const std::string kOk3 = U16(0) + U8(3);

std::string Kicked(const std::string &name, u16 module, u16 reason)
{
    return U8(name.size()) + name + U16(module) + U16(reason);
}

class UsrLoginTest : public UsrTest {
protected:
    void SetUp() override
    {
        UsrTest::SetUp();
        ASSERT_EQ(0, Start());
        m_extra.clear();
    }
    std::string Add(u16 src, const std::string &name, const std::string &password, u8 level, u8 kind)
    {
        return Ask(src, IVRA_MSG_USR_ADD, Field(name, 20) + Field(password, 6) + U8(level) + U8(kind));
    }
};

TEST_F(UsrLoginTest, LcdReloginThrowsTheOlderSessionOut)
{
    EXPECT_EQ(kOk3, Login(kLcd, "admin", "640275"));
    EXPECT_EQ(kOk3, Login(kLcd, "admin", "640275"));
    ASSERT_EQ(1u, m_extra.size());
    EXPECT_EQ(IVRA_MSG_USR_KICKED_OUT, m_extra[0].type);
    EXPECT_EQ(0, m_extra[0].seq);
    EXPECT_EQ(Kicked("admin", 20, 0), m_extra[0].payload);
    EXPECT_EQ(1, m_pMgr->SessionCount());
    EXPECT_EQ((std::vector<std::string>{"admin|Login|1", "admin|Logout due to the same user login|1", "admin|Login|1"}),
              LogTexts());
    EXPECT_EQ(U16(0), Ask(kLcd, IVRA_MSG_USR_LOGOUT, Field("admin", 20)));
    EXPECT_EQ(U16(1), Ask(kLcd, IVRA_MSG_USR_LOGOUT, Field("admin", 20)));
    EXPECT_EQ("admin|Logout|1", LogTexts().back());
}

TEST_F(UsrLoginTest, FourthWebSessionAnswers5AndAReloginTakesItsPlace)
{
    for (const char *name : {"w1", "w2", "w3", "w4"}) {
        ASSERT_EQ(U16(0), Add(kWeb, name, "pw", 1, 2));
    }
    EXPECT_EQ(U16(0) + U8(1), Login(kWeb, "w1", "pw"));
    EXPECT_EQ(U16(0) + U8(1), Login(kWeb, "w2", "pw"));
    EXPECT_EQ(U16(0) + U8(1), Login(kWeb, "w3", "pw"));
    EXPECT_EQ(U16(5) + U8(0), Login(kWeb, "w4", "pw"));
    EXPECT_EQ(U16(0) + U8(1), Login(kWeb, "w2", "pw"));
    ASSERT_EQ(1u, m_extra.size());
    EXPECT_EQ(Kicked("w2", 21, 0), m_extra[0].payload);
    EXPECT_EQ(3, m_pMgr->WebSessionCount());
    EXPECT_TRUE(LogTexts().empty() || LogTexts().back() == "w2|Logout due to the same user login|2");
}

TEST_F(UsrLoginTest, FullSessionTableAnswers5)
{
    for (int i = 0; i < 6; ++i) {
        ASSERT_EQ(U16(0), Add(kWeb, "l" + std::to_string(i), "pw", 1, 1));
    }
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(U16(0) + U8(1), Login(kLcd, "l" + std::to_string(i), "pw")) << i;
    }
    EXPECT_EQ(U16(5) + U8(0), Login(kLcd, "l5", "pw"));
    EXPECT_EQ(5, m_pMgr->SessionCount());
}

TEST_F(UsrLoginTest, FiveWrongWebPasswordsLockTheAccountForAnHour)
{
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(U16(6) + U8(0), Login(kWeb, "admin", "000000")) << i;
    }
    EXPECT_EQ(U16(9) + U8(0), Login(kWeb, "admin", "640275"));
    EXPECT_EQ(kOk3, Login(kLcd, "admin", "640275"));   /* the LCD account is not touched */
    for (int i = 0; i < 59; ++i) {
        m_pMgr->OnMinute();
    }
    EXPECT_EQ(U16(9) + U8(0), Login(kWeb, "admin", "640275"));
    m_pMgr->OnMinute();
    EXPECT_EQ(kOk3, Login(kWeb, "admin", "640275"));
}

TEST_F(UsrLoginTest, FailuresAreForgottenAfterFiveMinutes)
{
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(U16(6) + U8(0), Login(kWeb, "admin", "000000"));
    }
    for (int i = 0; i < 5; ++i) {
        m_pMgr->OnMinute();
    }
    EXPECT_EQ(U16(6) + U8(0), Login(kWeb, "admin", "000000"));
    EXPECT_EQ(kOk3, Login(kWeb, "admin", "640275"));
}

TEST_F(UsrLoginTest, LcdLoginsAreNeverLocked)
{
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(U16(6) + U8(0), Login(kLcd, "admin", "000000"));
    }
    EXPECT_EQ(kOk3, Login(kLcd, "admin", "640275"));
}

TEST_F(UsrLoginTest, NetworkManagementIsLockedToo)
{
    const std::string right = Field("vxrdkohrs", 20) + Current("640275");
    const std::string wrong = Field("vxrdkohrs", 20) + Current("000000");
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(U16(6) + U8(0), Ask(kNms, IVRA_MSG_USR_LOGIN_HASHED, wrong)) << i;
    }
    EXPECT_EQ(U16(9) + U8(0), Ask(kNms, IVRA_MSG_USR_LOGIN_HASHED, right));
    for (int i = 0; i < 60; ++i) {
        m_pMgr->OnMinute();
    }
    EXPECT_EQ(U16(0) + U8(0), Ask(kNms, IVRA_MSG_USR_LOGIN_HASHED, right));
    EXPECT_EQ(0, m_pMgr->SessionCount());
    EXPECT_TRUE(LogTexts().empty());
}

TEST_F(UsrLoginTest, NetworkManagementFallsBackToTheWebAccount)
{
    ASSERT_EQ(U16(0), Add(kWeb, "webonly", "wpass", 1, 2));
    EXPECT_EQ(U16(0) + U8(0), Ask(kNms, IVRA_MSG_USR_LOGIN_EX, U8(0) + Field("webonly", 20) + Field("wpass", 6)));
    EXPECT_EQ(U16(6) + U8(0), Ask(kNms, IVRA_MSG_USR_LOGIN_EX, U8(0) + Field("webonly", 20) + Field("wrong", 6)));
    EXPECT_EQ(U16(3) + U8(0), Ask(kNms, IVRA_MSG_USR_LOGIN_EX, U8(0) + Field("nobody", 20) + Field("x", 6)));
}

TEST_F(UsrLoginTest, AddDeleteModifyAndSetLevel)
{
    EXPECT_EQ(U16(0), Add(kWeb, "new", "abc", 2, 2));
    EXPECT_EQ(U16(8), Add(kWeb, "new", "abc", 2, 2));
    const std::string salts = Board(kSaltFile);
    const std::string records = Board(kRecordFile);
    ASSERT_EQ(32u + 4 * 38, salts.size());
    Account added{"new", "", 2, 2, 3, salts.substr(32 + 3 * 38 + 20, 16)};
    added.hash = Salted(Current("abc"), added.salt, 3);
    EXPECT_EQ(RecordFile(2, 1, {m_factory[0], m_factory[1], m_factory[2], added}), records);
    /* a change of one's own password never raises the level */
    EXPECT_EQ(U16(6), Ask(kWeb, IVRA_MSG_USR_MODIFY, Field("new", 20) + Field("bad", 6) + Field("xyz", 6) + U8(1) + U8(2)));
    EXPECT_EQ(U16(0), Ask(kWeb, IVRA_MSG_USR_MODIFY, Field("new", 20) + Field("abc", 6) + Field("xyz", 6) + U8(9) + U8(2)));
    EXPECT_EQ(U16(0) + U8(2), Login(kWeb, "new", "xyz"));
    EXPECT_EQ(U16(2), Ask(kWeb, IVRA_MSG_USR_DELETE, Field("new", 20) + U8(2)));
    EXPECT_EQ(U16(0), Ask(kWeb, IVRA_MSG_USR_LOGOUT, Field("new", 20)));
    EXPECT_EQ(U16(0), Ask(kNms, IVRA_MSG_USR_SET_PSW_LEVEL, Field("new", 20) + Field("qqq", 6) + U8(5) + U8(2)));
    EXPECT_EQ(U16(0) + U8(5), Login(kWeb, "new", "qqq"));
    EXPECT_EQ(U16(0), Ask(kWeb, IVRA_MSG_USR_LOGOUT, Field("new", 20)));
    EXPECT_EQ(U16(0), Ask(kWeb, IVRA_MSG_USR_DELETE, Field("new", 20) + U8(2)));
    EXPECT_EQ(RecordFile(2, 1, m_factory), Board(kRecordFile));
    EXPECT_EQ(SaltFile(m_factory), Board(kSaltFile));
    EXPECT_EQ(U16(3), Ask(kWeb, IVRA_MSG_USR_DELETE, Field("new", 20) + U8(2)));
}

TEST_F(UsrLoginTest, DeletingTheFirstOfThreeMovesTheOthersUp)
{
    ASSERT_EQ(U16(0), Ask(kWeb, IVRA_MSG_USR_DELETE, Field("admin", 20) + U8(1)));
    EXPECT_EQ(RecordFile(2, 1, {m_factory[1], m_factory[2]}), Board(kRecordFile));
    EXPECT_EQ(SaltFile({m_factory[1], m_factory[2]}), Board(kSaltFile));
    EXPECT_EQ(2, m_pMgr->Store().RecordCount());
    EXPECT_EQ(U16(0) + U8(0), Ask(kNms, IVRA_MSG_USR_LOGIN_HASHED, Field("vxrdkohrs", 20) + Current("640275")));
}

TEST_F(UsrLoginTest, SeventeenthAccountAnswers4)
{
    for (int i = 0; i < 13; ++i) {
        ASSERT_EQ(U16(0), Add(kWeb, "u" + std::to_string(i), "p", 1, 2)) << i;
    }
    EXPECT_EQ(U16(4), Add(kWeb, "u13", "p", 1, 2));
    EXPECT_EQ(16, m_pMgr->LockEntryCount());
}

TEST_F(UsrLoginTest, FactoryResetWithOpenSessions)
{
    ASSERT_EQ(U16(0), Add(kWeb, "extra", "p", 1, 2));
    EXPECT_EQ(kOk3, Login(kLcd, "admin", "640275"));
    EXPECT_EQ(U16(0) + U8(1), Login(kWeb, "extra", "p"));
    m_extra.clear();
    EXPECT_EQ(U16(0), Ask(kWeb, IVRA_MSG_USR_RESET_FACTORY, ""));
    const std::vector<Reply> lcd = Drain(kLcd);
    ASSERT_EQ(1u, lcd.size());
    EXPECT_EQ(Kicked("admin", 0, 1), lcd[0].payload);
    ASSERT_EQ(1u, m_extra.size());
    EXPECT_EQ(Kicked("extra", 0, 1), m_extra[0].payload);
    EXPECT_EQ(0, m_pMgr->SessionCount());
    EXPECT_EQ(RecordFile(2, 1, m_factory), Board(kRecordFile));
    EXPECT_EQ("--|Reset User and password to factory configure|2", LogTexts().back());
    EXPECT_EQ(U16(3) + U8(0), Login(kWeb, "extra", "p"));
}

TEST_F(UsrLoginTest, ResetOfTheNetworkManagementAccount)
{
    EXPECT_EQ(U16(0), Ask(kNms, IVRA_MSG_USR_SET_PSW_LEVEL_HASHED, Field("vxrdkohrs", 20) + Current("other") + U8(0) + U8(3)));
    EXPECT_EQ(U16(6) + U8(0), Ask(kNms, IVRA_MSG_USR_LOGIN_HASHED, Field("vxrdkohrs", 20) + Current("640275")));
    EXPECT_EQ(U16(0), Ask(kNms, IVRA_MSG_USR_RESET_NMS_USER, ""));
    EXPECT_EQ(RecordFile(2, 1, m_factory), Board(kRecordFile));
    EXPECT_EQ(SaltFile(m_factory), Board(kSaltFile));
}

TEST_F(UsrLoginTest, PasswordFormsAndTheUserList)
{
    EXPECT_EQ(U16(0) + U8(1), Ask(kNms, IVRA_MSG_USR_GET_PSW_FORM, Field("vxrdkohrs", 20) + U8(3)));
    EXPECT_EQ(U16(3) + U8(255), Ask(kNms, IVRA_MSG_USR_GET_PSW_FORM, Field("nobody", 20) + U8(3)));
    EXPECT_EQ(U16(1) + U8(255), Ask(kNms, IVRA_MSG_USR_GET_PSW_FORM, Field("vxrdkohrs", 10)));
    EXPECT_EQ(kOk3, Login(kLcd, "admin", "640275"));
    EXPECT_EQ(U8(2) + Field("admin", 20) + U8(3) + U8(1) + U8(1) + U8(1) + Field("admin", 20) + U8(3) + U8(0) + U8(0) +
                  U8(2),
              Ask(kWeb, IVRA_MSG_USR_GET_LIST, ""));
    EXPECT_EQ(U16(0) + Field("admin", 20), Ask(kLcd, IVRA_MSG_USR_SET_SESSION_HOLD, Field("admin", 20) + U8(1)));
    EXPECT_EQ(U16(7) + U8(0), Login(kLcd, "admin", "640275"));
    EXPECT_EQ(U16(1) + Field("nobody", 20), Ask(kLcd, IVRA_MSG_USR_SET_SESSION_HOLD, Field("nobody", 20) + U8(1)));
}

/* An account operation that finds the salt file missing, short of the
 * account's salt or unwritable fails with the salt step's own text. */
TEST_F(UsrLoginTest, SaltFileFailuresOfTheAccountOperationsAreLogged)
{
    enum Damage { kMissing, kShort, kUnwritable };
    struct Case {
        const char *name;
        Damage damage;
        u16 src;
        u16 type;
        std::string payload;
        const char *text;
    };
    const std::string modifyAdmin = Field("admin", 20) + Field("640275", 6) + Field("111111", 6) + U8(3) + U8(2);
    const std::string setNmsAccount = Field("vxrdkohrs", 20) + Field("x", 6) + U8(0) + U8(3);
    const Case cases[] = {
        {"add, no salt file", kMissing, kWeb, IVRA_MSG_USR_ADD, Field("new", 20) + Field("p", 6) + U8(1) + U8(2),
         "open file err"},
        {"delete, no salt file", kMissing, kWeb, IVRA_MSG_USR_DELETE, Field("admin", 20) + U8(2), "open file err"},
        {"modify, no salt file", kMissing, kWeb, IVRA_MSG_USR_MODIFY, modifyAdmin, "open file fail"},
        {"set password, no salt file", kMissing, kNms, IVRA_MSG_USR_SET_PSW_LEVEL, setNmsAccount, "open file fail"},
        {"set password, no salt of the account", kShort, kNms, IVRA_MSG_USR_SET_PSW_LEVEL, setNmsAccount,
         "read salt err 0x2603"},
        {"add, salts not written", kUnwritable, kWeb, IVRA_MSG_USR_ADD, Field("new", 20) + Field("p", 6) + U8(1) + U8(2),
         "write psw salt err"},
        {"modify, salts not written", kUnwritable, kWeb, IVRA_MSG_USR_MODIFY, modifyAdmin, "write psw salt err"},
    };
    const std::string blocker = zevtest::HostPath(std::string(kSaltFile) + ".new.tmp");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        zevtest::WriteBoardFile(kRecordFile, RecordFile(2, 1, m_factory));
        zevtest::WriteBoardFile(kSaltFile, SaltFile(m_factory));
        if (c.damage == kMissing) {
            ASSERT_EQ(0, BRD_Unlink(kSaltFile));
        } else if (c.damage == kShort) {
            zevtest::WriteBoardFile(kSaltFile, SaltFile({m_factory[0], m_factory[1]}));
        } else {
            ASSERT_EQ(0, mkdir(blocker.c_str(), 0700));
        }
        const std::string text = std::string("]:") + c.text + "\n";
        const size_t uBefore = zevtest::CountInLog(text);
        EXPECT_EQ(U16(USR_RES_FAIL), Ask(c.src, c.type, c.payload));
        if (c.damage == kUnwritable) {
            EXPECT_EQ(0, rmdir(blocker.c_str()));
        }
        EXPECT_EQ(uBefore + 1, zevtest::CountInLog(text)) << zevtest::RunLog();
    }
}

TEST_F(UsrLoginTest, MalformedAndForeignRequestsChangeNothing)
{
    EXPECT_EQ(kOk3, Login(kLcd, "admin", "640275"));
    const std::string addBody = Field("evil", 20) + Field("p", 6) + U8(9) + U8(2);
    struct Case {
        const char *name;
        u16 src;
        u16 type;
        std::string payload;
        std::string answer;
    } cases[] = {
        {"add from the LCD", kLcd, IVRA_MSG_USR_ADD, addBody, U16(1)},
        {"add from a foreign module", kForeign, IVRA_MSG_USR_ADD, addBody, U16(1)},
        {"hashed add from the LCD", kLcd, IVRA_MSG_USR_ADD_HASHED, Field("evil", 20) + Current("p") + U8(9) + U8(2), U16(1)},
        {"delete from the LCD", kLcd, IVRA_MSG_USR_DELETE, Field("admin", 20) + U8(2), U16(1)},
        {"set level from the LCD", kLcd, IVRA_MSG_USR_SET_PSW_LEVEL, Field("admin", 20) + Field("x", 6) + U8(9) + U8(1), U16(1)},
        {"set level EX from a foreign module", kForeign, IVRA_MSG_USR_SET_PSW_LEVEL_EX,
         U8(0) + Field("admin", 20) + Field("x", 6) + U8(9) + U8(1), U16(1)},
        {"factory reset from the LCD", kLcd, IVRA_MSG_USR_RESET_FACTORY, "", U16(1)},
        {"network account reset from a foreign module", kForeign, IVRA_MSG_USR_RESET_NMS_USER, "", U16(1)},
        {"clear log from the network management", kNms, IVRA_MSG_USR_CLEAR_LOG, "", U16(1)},
        {"short add", kWeb, IVRA_MSG_USR_ADD, addBody.substr(0, 27), U16(1)},
        {"short delete", kWeb, IVRA_MSG_USR_DELETE, Field("admin", 20), U16(1)},
        {"short modify", kWeb, IVRA_MSG_USR_MODIFY, Field("admin", 20) + Field("640275", 6), U16(1)},
        {"short hashed modify", kWeb, IVRA_MSG_USR_MODIFY_HASHED, Field("admin", 20) + Current("640275"), U16(1)},
        {"short set level", kWeb, IVRA_MSG_USR_SET_PSW_LEVEL_HASHED, Field("admin", 20) + U8(1), U16(1)},
        {"short login", kWeb, IVRA_MSG_USR_LOGIN, Field("admin", 20), U16(1) + U8(0)},
        {"login EX with an unknown form", kNms, IVRA_MSG_USR_LOGIN_EX, U8(7) + Field("vxrdkohrs", 20) + Current("640275"),
         U16(1) + U8(0)},
        {"short logout", kLcd, IVRA_MSG_USR_LOGOUT, Field("admin", 5), U16(1)},
        {"wrong old password", kWeb, IVRA_MSG_USR_MODIFY,
         Field("admin", 20) + Field("000000", 6) + Field("111111", 6) + U8(3) + U8(2), U16(6)},
        {"unknown account", kWeb, IVRA_MSG_USR_SET_PSW_LEVEL, Field("nobody", 20) + Field("x", 6) + U8(1) + U8(2), U16(3)},
        {"kicked-out type", kWeb, IVRA_MSG_USR_KICKED_OUT, "", "-"},
        {"unused type", kWeb, 0x0512, "", "-"},
    };
    const std::vector<std::string> files = {kRecordFile, kSaltFile, kLogFile};
    std::map<std::string, std::string> before;
    for (const std::string &f : files) {
        before[f] = Board(f);
    }
    for (const Case &c : cases) {
        EXPECT_EQ(c.answer, Ask(c.src, c.type, c.payload)) << c.name;
        for (const std::string &f : files) {
            EXPECT_EQ(before[f], Board(f)) << c.name << " " << f;
        }
        EXPECT_EQ(1, m_pMgr->SessionCount()) << c.name;
        EXPECT_EQ(3, m_pMgr->LockEntryCount()) << c.name;
    }
    EXPECT_TRUE(m_extra.empty());
}

}  // namespace
