/*
 * Test support of the user manager: a fresh board whose software bank holds
 * factory account files written here from the file layouts, expected hashes
 * computed by `openssl dgst -sha256` rather than by the unit's own digest,
 * and the message plumbing of module 4 with the LCD, the web bridge, the
 * network management and one foreign module as clients.
 */
#ifndef USR_TEST_SUPPORT_H
#define USR_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "board.h"
#include "board_banks.h"
#include "board_fixture.h"
#include "ivra_log.h"
#include "ivra_public.h"
#include "ivra_usr_mgr.h"
#include "mcl_manager.h"
#include "bytes.h"
#include "messages.h"
#include "msg_manager.h"
#include "run_log.h"

namespace usrtest {

constexpr u16 kLcd = 20;
constexpr u16 kWeb = 21;
constexpr u16 kNms = 28;
constexpr u16 kForeign = 23;
constexpr u32 kClientEvent = 0x40000000u;
const char kRecordFile[] = "/home/sys_cfg/usrmg_user_record.ivra";
const char kSaltFile[] = "/home/sys_cfg/usrmg_user_psw_salt_record.ivra";
const char kLogFile[] = "/mnt/log/usrmg_user_c02_log.ivra";
const char kOldLogFile[] = "/mnt/log/usrmg_user_log.ivra";
const char kBankRecords[] = BRD_BANK0_ROOT "user_init_cfg.ivra";
const char kBankSalts[] = BRD_BANK0_ROOT "user_init_salt.ivra";

using namespace zevtest::lefields;
inline std::string Field(const std::string &s, size_t n)
{
    std::string out = s.substr(0, n);
    out.resize(n, '\0');
    return out;
}

/* A digest of bytes as lower-case hex digits, by the openssl tool. */
inline std::string OpensslDigest(const char *pszAlg, const std::string &data, size_t uDigits)
{
    const std::string path = zevtest::HostPath("/tmp/sha_input");
    FILE *pFile = fopen(path.c_str(), "wb");
    EXPECT_NE(nullptr, pFile);
    fwrite(data.data(), 1, data.size(), pFile);
    fclose(pFile);
    const std::string command = std::string("openssl dgst -") + pszAlg + " -r '" + path + "'";
    FILE *pPipe = popen(command.c_str(), "r");
    EXPECT_NE(nullptr, pPipe);
    char szOut[160] = {};
    const size_t uRead = fread(szOut, 1, sizeof(szOut) - 1, pPipe);
    pclose(pPipe);
    remove(path.c_str());
    EXPECT_GE(uRead, uDigits);
    return std::string(szOut, uDigits);
}
inline std::string OpensslSha256(const std::string &data) { return OpensslDigest("sha256", data, 64); }
/* The older form of a 64-digit value: its MD5 as 32 digits, then 32 zero bytes. */
inline std::string Older(const std::string &value64) { return OpensslDigest("md5", value64, 32) + std::string(32, '\0'); }

/* The 64 bytes stored for a password: the SHA-256 text of the password,
 * salted by the scheme (1, 2 mixed; 3, 4 appended; 2, 4 older form). */
inline std::string UpTo0(const std::string &s) { return s.substr(0, s.find('\0')); }
inline std::string Salted(const std::string &value64, const std::string &salt, int scheme)
{
    if (scheme == 1 || scheme == 2) {
        std::string mixed = value64;
        for (size_t i = 0; i < 64; ++i) {
            mixed[i] = static_cast<char>(mixed[i] | salt[i % 16]);
        }
        return OpensslSha256(UpTo0(mixed));
    }
    return OpensslSha256(UpTo0(value64 + salt));
}
inline std::string Current(const std::string &password) { return OpensslSha256(password); }

struct Account {
    std::string name;
    std::string hash;   /* 64 bytes as stored */
    u8 level;
    u8 kind;            /* working form */
    u8 scheme;
    std::string salt;   /* 16 bytes */
};

inline u8 DiskKind(u8 kind) { return (kind == 1) ? 3 : (kind == 3) ? 1 : kind; }

inline std::string RecordBytes(const Account &a)
{
    return Field(a.name, 20) + Field(a.hash, 64) + U8(a.level) + U8(DiskKind(a.kind) | ((a.scheme - 1) << 4));
}
inline std::string RecordFile(u32 version, u8 salted, const std::vector<Account> &accounts)
{
    std::string s = U32(version) + U8(accounts.size()) + U8(accounts.size()) + U8(salted) + U8(0);
    for (const Account &a : accounts) {
        s += RecordBytes(a);
    }
    return s;
}
inline std::string SaltFile(const std::vector<Account> &accounts)
{
    std::string s = U32(0) + U32(1) + std::string(24, '\0');
    for (const Account &a : accounts) {
        s += Field(a.name, 20) + a.salt + std::string(2, '\0');
    }
    return s;
}
/* An account in scheme 3 with a salt made of one repeated byte. */
inline Account Acct(const std::string &name, const std::string &password, u8 level, u8 kind, char saltByte)
{
    Account a{name, "", level, kind, 3, std::string(16, saltByte)};
    a.hash = Salted(Current(password), a.salt, 3);
    return a;
}

class UsrTest : public zevtest::BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        ASSERT_TRUE(zevtest::OpenRunLog(4));
        ASSERT_EQ(0u, IVRA_MsgManagerInit());
        static const u16 s_u16Task = CMclManager::GetInstance()->CreateTask();
        ASSERT_EQ(0, s_u16Task);
        (void)CMclManager::GetInstance()->RegModules();
        const u32 u32Task = CMclManager::GetInstance()->GetTaskId();
        for (u16 m : {kLcd, kWeb, kNms, kForeign}) {
            (void)IVRA_MsgModuleReg(m, u32Task, kClientEvent, 64);
        }
        setenv("IVRA_ROOT_DIR", BRD_BANK0_ROOT, 1);
        IVRA_SetLocalTimeMode(0);
        IVRA_SetFixedTimeSeconds(1772618400u);
        m_factory = {Acct("admin", "640275", 3, 1, 'a'), Acct("admin", "640275", 3, 2, 'b'),
                     Acct("vxrdkohrs", "640275", 3, 3, 'c')};
        PlantFactory(m_factory);
    }
    void TearDown() override
    {
        m_pMgr.reset();
        for (u16 m : {kLcd, kWeb, kNms, kForeign, static_cast<u16>(IVRA_MODULE_USER)}) {
            Drain(m);
        }
        IVRA_SetLocalTimeMode(1);
        unsetenv("IVRA_ROOT_DIR");
        BoardTest::TearDown();
    }
    void PlantFactory(const std::vector<Account> &accounts)
    {
        zevtest::WriteBoardFile(kBankRecords, RecordFile(2, 1, accounts));
        zevtest::WriteBoardFile(kBankSalts, SaltFile(accounts));
    }
    u16 Start()
    {
        m_pMgr.reset(new CUsrManager);
        const u16 u16Ret = m_pMgr->Init(16, 3, 3000, nullptr);
        m_pMgr->StopTimer();
        return u16Ret;
    }
    using Reply = zevtest::Reply;
    static std::vector<Reply> Drain(u16 module) { return zevtest::DrainMessages(module); }
    /* One request to module 4; the answer's payload ("-" for none). Other
     * messages that reached the sender (throw-outs) stay in m_extra. */
    std::string Ask(u16 src, u16 type, const std::string &payload)
    {
        MsgHead *pstMsg = IVRA_MsgAlloc(src, type, 9, static_cast<u16>(payload.size()));
        EXPECT_NE(nullptr, pstMsg);
        memcpy(IVRA_MsgPayload(pstMsg), payload.data(), payload.size());
        EXPECT_EQ(0, IVRA_MsgPost(IVRA_MODULE_USER, pstMsg, 1));
        EXPECT_EQ(0, m_pMgr->OnMessages());
        std::string answer = "-";
        for (const Reply &r : Drain(src)) {
            if (r.type == type && r.seq == 9) {
                answer = r.payload;
            } else {
                m_extra.push_back(r);
            }
        }
        return answer;
    }
    std::string Login(u16 src, const std::string &name, const std::string &password)
    {
        return Ask(src, IVRA_MSG_USR_LOGIN, Field(name, 20) + Field(password, 6));
    }
    std::string Board(const std::string &path)
    {
        return zevtest::BoardFileExists(path) ? zevtest::ReadBoardFile(path) : "<none>";
    }
    /* The user-log entries, oldest first, as (name, text, channel). */
    std::vector<std::string> LogTexts()
    {
        std::vector<std::string> out;
        const std::string log = Board(kLogFile);
        if (log.size() < 8) {
            return out;
        }
        const u32 count = static_cast<u8>(log[4]) | (static_cast<u8>(log[5]) << 8);
        for (u32 i = 0; i < count && 8 + 108 * (i + 1) <= log.size(); ++i) {
            const std::string e = log.substr(8 + 108 * i, 108);
            out.push_back(UpTo0(e.substr(4, 20)) + "|" + UpTo0(e.substr(24, 80)) + "|" +
                          std::to_string(static_cast<u8>(e[104])));
        }
        return out;
    }

    std::vector<Account> m_factory;
    std::unique_ptr<CUsrManager> m_pMgr;
    std::vector<Reply> m_extra;
};

}  // namespace usrtest

#endif
