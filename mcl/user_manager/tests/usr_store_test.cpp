/*
 * The user record store: first start from the factory files, files of
 * older firmware converted, the salting byte-exact against openssl.
 */
#include <sys/stat.h>
#include <unistd.h>

#include "usr_test_support.h"

namespace {

using namespace usrtest;

using UsrStoreTest = UsrTest;

const std::string kOk = U16(0) + U8(3);

TEST_F(UsrStoreTest, FirstStartCopiesTheFactoryFiles)
{
    /* factory files of an older build: version 1 and unsalted in the head */
    zevtest::WriteBoardFile(kBankRecords, RecordFile(1, 0, m_factory));
    ASSERT_EQ(0, Start());
    EXPECT_EQ(RecordFile(2, 1, m_factory), Board(kRecordFile));
    EXPECT_EQ(SaltFile(m_factory), Board(kSaltFile));
    EXPECT_EQ(3, m_pMgr->Store().RecordCount());
    EXPECT_EQ(3, m_pMgr->LockEntryCount());
    EXPECT_EQ(U32(2) + U16(0) + U16(0), Board(kLogFile));
}

/* The salt file starts anew (its head only) before the accounts are made
 * from the factory files; a salt file that cannot be started ends the start. */
TEST_F(UsrStoreTest, SaltFileStartIsLoggedAndItsFailureEndsTheStart)
{
    ASSERT_EQ(0u, IVRA_LogControl(IVRA_MODULE_USER, IVRA_LOG_DBG, IVRA_LOG_TO_FILE));
    zevtest::WriteBoardFile(kSaltFile, SaltFile({Acct("stale", "1", 1, 2, 's')}));
    ASSERT_EQ(0, Start());
    EXPECT_EQ(1u, zevtest::CountInLog("]:psw salt init\n")) << zevtest::RunLog();
    EXPECT_EQ(SaltFile(m_factory), Board(kSaltFile)) << "the stale salt file is gone";
    ASSERT_EQ(0, Start());
    EXPECT_EQ(1u, zevtest::CountInLog("]:psw salt init\n")) << "files in place: no new start";

    /* a rebuild whose salt file cannot be written */
    zevtest::WriteBoardFile(kRecordFile, RecordFile(0, 1, m_factory));
    const std::string blocker = zevtest::HostPath(std::string(kSaltFile) + ".tmp");
    ASSERT_EQ(0, mkdir(blocker.c_str(), 0700));
    EXPECT_EQ(USR_ERR_CREATE, Start());
    EXPECT_EQ(0, rmdir(blocker.c_str()));
    EXPECT_EQ(1u, zevtest::CountInLog("]:init psw salt err 0x2602\n")) << zevtest::RunLog();
    EXPECT_EQ(1u, zevtest::CountInLog("]:psw salt init\n"));
    EXPECT_EQ(SaltFile(m_factory), Board(kSaltFile)) << "the salt file as it was";
}

TEST_F(UsrStoreTest, FirstStartFailsWithoutTheFactoryFiles)
{
    ASSERT_EQ(0, BRD_Unlink(kBankRecords));
    EXPECT_NE(0, Start());
    unsetenv("IVRA_ROOT_DIR");
    EXPECT_EQ(USR_ERR_ARG, Start());
}

TEST_F(UsrStoreTest, VersionZeroIsRebuiltFromTheFactoryFiles)
{
    zevtest::WriteBoardFile(kRecordFile, RecordFile(0, 1, {Acct("x", "1", 1, 2, 'x')}));
    ASSERT_EQ(0, Start());
    EXPECT_EQ(RecordFile(2, 1, m_factory), Board(kRecordFile));
}

TEST_F(UsrStoreTest, VersionOneIsSplitPerAccessChannel)
{
    const Account admin = Acct("admin", "111111", 3, 2, 'd');
    const Account op = Acct("op", "222222", 1, 2, 'e');
    const Account nms = Acct("nms", "333333", 2, 3, 'f');
    zevtest::WriteBoardFile(kRecordFile, RecordFile(1, 1, {admin, op, nms}));
    zevtest::WriteBoardFile(kSaltFile, SaltFile({admin, op, nms}));
    ASSERT_EQ(0, Start());
    Account adminLcd = admin;
    adminLcd.kind = 1;
    /* the web copy of "admin" keeps the salt its hash was made with, in a record of its own */
    EXPECT_EQ(RecordFile(2, 1, {adminLcd, op, nms, admin}), Board(kRecordFile));
    EXPECT_EQ(SaltFile({admin, op, nms, admin}), Board(kSaltFile));
    ASSERT_EQ(0, Start());
    EXPECT_EQ(U16(0) + U8(3), Login(kLcd, "admin", "111111"));
    EXPECT_EQ(U16(0) + U8(3), Login(kWeb, "admin", "111111"));
    EXPECT_EQ(U16(0) + U8(1), Login(kWeb, "op", "222222"));
}

TEST_F(UsrStoreTest, UnsaltedFileGetsOneSaltPerAccountAndUpgradedSchemes)
{
    Account a{"one", Current("123456"), 1, 1, 1, ""};
    Account b{"two", Older(Current("654321")), 2, 2, 2, ""};
    zevtest::WriteBoardFile(kRecordFile, RecordFile(2, 0, {a, b}));
    ASSERT_EQ(0, Start());
    const std::string records = Board(kRecordFile);
    const std::string salts = Board(kSaltFile);
    ASSERT_EQ(8u + 2 * 86, records.size());
    ASSERT_EQ(32u + 2 * 38, salts.size());
    EXPECT_EQ(U32(2) + U8(2) + U8(2) + U8(1) + U8(0), records.substr(0, 8));
    const std::string saltA = salts.substr(32 + 20, 16);
    const std::string saltB = salts.substr(32 + 38 + 20, 16);
    EXPECT_NE(saltA, saltB);
    a.salt = saltA;
    a.scheme = 3;
    a.hash = Salted(Current("123456"), saltA, 3);
    b.salt = saltB;
    b.scheme = 4;
    b.hash = Salted(Older(Current("654321")), saltB, 4);
    EXPECT_EQ(RecordFile(2, 1, {a, b}), records);
    EXPECT_EQ(SaltFile({a, b}), salts);
    ASSERT_EQ(0, Start());
    EXPECT_EQ(U16(0) + U8(1), Login(kLcd, "one", "123456"));
    EXPECT_EQ(U16(0) + U8(2), Login(kWeb, "two", "654321"));
}

TEST_F(UsrStoreTest, MixedSaltingOfTheOlderForm)
{
    Account a{"old", "", 2, 2, 2, std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10", 16)};
    a.hash = Salted(Older(Current("abc123")), a.salt, 2);
    zevtest::WriteBoardFile(kRecordFile, RecordFile(2, 1, {a}));
    zevtest::WriteBoardFile(kSaltFile, SaltFile({a}));
    ASSERT_EQ(0, Start());
    EXPECT_EQ(U16(0) + U8(2), Login(kWeb, "old", "abc123"));
    EXPECT_EQ(U16(0) + U8(2), Ask(kNms, IVRA_MSG_USR_GET_PSW_FORM, Field("old", 20) + U8(2)));
    /* the network management sends the older form as it is stored (flag 2) */
    EXPECT_EQ(U16(0) + U8(0), Ask(kNms, IVRA_MSG_USR_LOGIN_EX, U8(2) + Field("old", 20) + Older(Current("abc123"))));
}

TEST_F(UsrStoreTest, ErasedSaltAnswers16)
{
    Account a = Acct("gone", "123456", 1, 2, 'g');
    a.salt = std::string(16, '\xFF');
    zevtest::WriteBoardFile(kRecordFile, RecordFile(2, 1, {a}));
    zevtest::WriteBoardFile(kSaltFile, SaltFile({a}));
    ASSERT_EQ(0, Start());
    EXPECT_EQ(U16(16) + U8(0), Login(kWeb, "gone", "123456"));
}

TEST_F(UsrStoreTest, ChangeOfBothFilesInterruptedByAPowerCut)
{
    const std::string newRecords = RecordFile(2, 1, {m_factory[1], m_factory[2]});
    const std::string newSalts = SaltFile({m_factory[1], m_factory[2]});
    const std::string journal = [&] {
        std::string digest;
        const std::string hex = OpensslSha256(newRecords);
        for (size_t i = 0; i < 64; i += 2) {
            digest.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
        }
        return digest + newSalts;
    }();
    const char kJournal[] = "/home/sys_cfg/usrmg_user_psw_salt_record.ivra.new";
    /* the first account's delete cut after the record file: the salts follow */
    zevtest::WriteBoardFile(kRecordFile, newRecords);
    zevtest::WriteBoardFile(kSaltFile, SaltFile(m_factory));
    zevtest::WriteBoardFile(kJournal, journal);
    ASSERT_EQ(0, Start());
    EXPECT_EQ(newSalts, Board(kSaltFile));
    EXPECT_FALSE(zevtest::BoardFileExists(kJournal));
    EXPECT_EQ(kOk, Login(kWeb, "admin", "640275"));
    /* ... cut before the record file: the change is dropped */
    zevtest::WriteBoardFile(kRecordFile, RecordFile(2, 1, m_factory));
    zevtest::WriteBoardFile(kSaltFile, SaltFile(m_factory));
    zevtest::WriteBoardFile(kJournal, journal);
    ASSERT_EQ(0, Start());
    EXPECT_EQ(SaltFile(m_factory), Board(kSaltFile));
    EXPECT_EQ(RecordFile(2, 1, m_factory), Board(kRecordFile));
    EXPECT_FALSE(zevtest::BoardFileExists(kJournal));
}

TEST_F(UsrStoreTest, RecordsThatAreNotWholeAreCutAtStart)
{
    const std::string whole = RecordFile(2, 1, m_factory);
    zevtest::WriteBoardFile(kRecordFile, whole.substr(0, whole.size() - 10));
    zevtest::WriteBoardFile(kSaltFile, SaltFile(m_factory));
    ASSERT_EQ(0, Start());
    EXPECT_EQ(2, m_pMgr->Store().RecordCount());
    EXPECT_EQ(U16(0) + U8(3), Login(kWeb, "admin", "640275"));
}

}  // namespace
