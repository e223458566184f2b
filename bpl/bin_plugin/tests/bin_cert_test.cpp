/*
 * The certificate manager in the core, started as its task starts it on a
 * fresh board with the build's factory set in the bank: the first, second,
 * interrupted and failing starts (the pass-phrase file's bytes, which key
 * files exist, the key opened by the openssl program with the pass phrase
 * handed to the TLS link), the older plain records, and the import of a set
 * through the web bridge's message 0x0E0A with its checks. The imported
 * sets are made by the openssl program (bin_cert_kit.h).
 */
#include <ctime>
#include <functional>
#include <map>

#include <sys/stat.h>
#include <unistd.h>

#include "bin_cert_kit.h"
#include "bin_cert_manager.h"
#include "bin_test_support.h"
#include "eventually.h"
#include "board_banks.h"
#include "ivra_aes.h"
#include "text_pattern.h"

namespace bintest {
namespace {

constexpr u16 kWeb = IVRA_MODULE_WEB;
const char kBank[] = BRD_BANK0_ROOT;
const char kUpPass[] = "upl04d-Pass";
const char kFactoryPass[] = "804937";
/* the fixed prefix of the pass phrases and key texts the unit makes */
const char kPrefix[] = "zEv#";

std::string BankFile(const std::string &name) { return kBank + name; }

/* TcpBinTlsCfg as the TLS link reads it */
struct TlsCfg {
    u32 u32Request = 0xFFFFFFFF;
    u32 u32Options = 0xFFFFFFFF;
    std::string ca, cert, key, pass;
};

bool ParseTlsCfg(const std::string &p, TlsCfg *pst)
{
    if (p.size() < 8) {
        return false;
    }
    auto U32 = [&p](size_t at) {
        return static_cast<u32>(static_cast<u8>(p[at])) | static_cast<u32>(static_cast<u8>(p[at + 1])) << 8 |
               static_cast<u32>(static_cast<u8>(p[at + 2])) << 16 | static_cast<u32>(static_cast<u8>(p[at + 3])) << 24;
    };
    pst->u32Request = U32(0);
    pst->u32Options = U32(4);
    size_t at = 8;
    for (std::string *ps : {&pst->ca, &pst->cert, &pst->key, &pst->pass}) {
        if (at + 2 > p.size()) {
            return false;
        }
        const size_t n = static_cast<u8>(p[at]) | static_cast<size_t>(static_cast<u8>(p[at + 1])) << 8;
        if (at + 2 + n > p.size()) {
            return false;
        }
        *ps = p.substr(at + 2, n);
        at += 2 + n;
    }
    return at == p.size();
}

/* FtpsTlsMaterial of a set: {u16 length; bytes} of CA, certificate, pass phrase, key */
std::string Material(const TlsCfg &c)
{
    std::string m;
    for (const std::string *ps : {&c.ca, &c.cert, &c.pass, &c.key}) {
        m += Le16(static_cast<u16>(ps->size())) + *ps;
    }
    return m;
}

/* The import request: 4 bytes not read, three paths and the pass phrase. */
std::string ImportPayload(const std::string &ca, const std::string &cert, const std::string &key, const std::string &pass)
{
    std::string p = "\xAA\xBB\xCC\xDD";
    for (const std::string *ps : {&ca, &cert, &key, &pass}) {
        p += Le16(static_cast<u16>(ps->size())) + *ps;
    }
    return p;
}

class BinCertTest : public BinCoreTest {
protected:
    static CertKit *s_pKit;

    static void SetUpTestSuite()
    {
        s_pKit = new CertKit;
        const char kFrom[] = "20200101000000Z";
        ASSERT_TRUE(s_pKit->Ca("ca"));
        ASSERT_TRUE(s_pKit->Ca("otherca"));
        ASSERT_TRUE(s_pKit->Leaf("good", "ca", kFrom, "20491231235959Z", kUpPass));
        ASSERT_TRUE(s_pKit->Leaf("good2", "ca", kFrom, "20491231235959Z", kUpPass));
        /* notAfter beyond 2049: GeneralizedTime */
        ASSERT_TRUE(s_pKit->Leaf("far", "ca", kFrom, "20500601000000Z", kUpPass));
        ASSERT_TRUE(s_pKit->Leaf("expired", "ca", kFrom, "20210101000000Z", kUpPass));
        ASSERT_TRUE(s_pKit->Leaf("notyet", "ca", "20490101000000Z", "20491231235959Z", kUpPass));
        ASSERT_TRUE(s_pKit->Leaf("plainkey", "ca", kFrom, "20491231235959Z", ""));
        /* the CAs are valid from the second they were made, and the unit takes a set only once its
         * start has passed: the tests begin in the next second */
        const time_t tMade = time(nullptr);
        ASSERT_TRUE(zevtest::Eventually([tMade] { return time(nullptr) > tMade; }, 5000, 10));
    }
    static void TearDownTestSuite()
    {
        delete s_pKit;
        s_pKit = nullptr;
    }
    void SetUp() override
    {
        BinCoreTest::SetUp();
        ASSERT_EQ(0u, IVRA_MsgModuleReg(kWeb, m_u32Task, 0x1, 64));
    }
    void TearDown() override
    {
        (void)zevtest::DrainMessages(kWeb, 0);
        BinCoreTest::TearDown();
    }

    /* The TLS material the manager handed to the link (exactly one 0x620). */
    static TlsCfg TakeTlsCfg()
    {
        TlsCfg cfg;
        std::vector<Reply> got;
        for (const Reply &r : At(kTcp)) {
            if (r.type == IVRA_MSG_PORT_TLS_CFG) {
                got.push_back(r);
            }
        }
        EXPECT_EQ(1u, got.size()) << "one TLS configuration";
        if (!got.empty()) {
            EXPECT_TRUE(ParseTlsCfg(got.back().payload, &cfg));
        }
        return cfg;
    }
    static bool NoTlsCfg()
    {
        for (const Reply &r : At(kTcp)) {
            if (r.type == IVRA_MSG_PORT_TLS_CFG) {
                return false;
            }
        }
        return true;
    }

    /* The openssl program opens the key at a board path with the pass phrase. */
    static bool KeyOpens(const std::string &boardPath, const std::string &pass)
    {
        const std::string passFile = s_pKit->Dir() + "/try.pass";
        std::ofstream(passFile) << pass << "\n";
        return CertKit::Openssl({"pkey", "-in", zevtest::HostPath(boardPath), "-noout", "-passin", "file:" + passFile});
    }
    static bool AesEnciphered(const std::string &boardPath)
    {
        zevtest::Child asn1({"/usr/bin/openssl", "asn1parse", "-in", zevtest::HostPath(boardPath)});
        const std::string out = asn1.All(20000);
        return out.find(":aes-128-cbc") != std::string::npos &&
               zevtest::ReadBoardFile(boardPath).find("-----BEGIN ENCRYPTED PRIVATE KEY-----") == 0;
    }
    static mode_t Mode(const std::string &boardPath)
    {
        struct stat st {};
        return (stat(zevtest::HostPath(boardPath).c_str(), &st) == 0) ? (st.st_mode & 0777) : 0;
    }

    /* A record's pass phrase, deciphered as the layout says; "" when it does not decipher. */
    static std::string RecordPass(const std::string &rec)
    {
        if (rec.size() < BIN_PWD_RECORD_LEN) {
            return "";
        }
        const u8 *pu8 = reinterpret_cast<const u8 *>(rec.data());
        const u32 u32Len = pu8[0] | (pu8[1] << 8);
        const u32 u32Rand = pu8[2] | (pu8[3] << 8) | (pu8[4] << 16) | (static_cast<u32>(pu8[5]) << 24);
        char acKey[13];
        snprintf(acKey, sizeof(acKey), "%s%08x", kPrefix, static_cast<unsigned>(u32Rand));
        u8 au8Out[256];
        u32 u32Out = 0;
        if (u32Len > 200 || IVRA_AesDecrypt(pu8 + 66, u32Len, au8Out, &u32Out, acKey) != 1) {
            return "";
        }
        return std::string(reinterpret_cast<char *>(au8Out), u32Out);
    }
    /* The record's bytes beside the cipher are zero. */
    static bool RecordTidy(const std::string &rec)
    {
        const u32 u32Len = static_cast<u8>(rec[0]) | (static_cast<u8>(rec[1]) << 8);
        return rec.size() == BIN_PWD_RECORD_LEN && rec.substr(6, 60) == std::string(60, '\0') &&
               rec.substr(66 + u32Len) == std::string(BIN_PWD_RECORD_LEN - 66 - u32Len, '\0');
    }
    static std::string Cfg() { return zevtest::ReadBoardFile(BIN_CFG_FILE); }
    static u16 CfgIndex()
    {
        const std::string c = Cfg();
        return (c.size() > 45) ? static_cast<u16>(static_cast<u8>(c[44]) | (static_cast<u8>(c[45]) << 8)) : 0xFFFF;
    }

    /* An import from the web bridge; the answer's status (-1 when none came). */
    int Import(const std::string &payload, u16 u16Seq = 0x4321)
    {
        (void)Send(kWeb, IVRA_MSG_CERT_ANSWER, u16Seq, payload);
        std::vector<Reply> got = zevtest::DrainMessages(kWeb, 0);
        if (got.size() != 1 || got[0].type != IVRA_MSG_CERT_ANSWER || got[0].seq != u16Seq || got[0].payload.size() != 2) {
            ADD_FAILURE() << "one answer 0x0E0A of two bytes with the request's sequence, got " << got.size();
            return -1;
        }
        return static_cast<u8>(got[0].payload[0]) | (static_cast<u8>(got[0].payload[1]) << 8);
    }
    /* The kit's set uploaded to /tmp/up/ (CA, certificate, key of the kit's names). */
    std::string Upload(const std::string &ca, const std::string &cert, const std::string &key,
                       const std::string &pass = kUpPass)
    {
        (void)BRD_MkdirAll("/tmp/up", 0755);
        zevtest::WriteBoardFile("/tmp/up/ca.crt", s_pKit->Read(ca, "crt"));
        zevtest::WriteBoardFile("/tmp/up/client.crt", s_pKit->Read(cert, "crt"));
        zevtest::WriteBoardFile("/tmp/up/client.key", s_pKit->Read(key, "key"));
        return ImportPayload("/tmp/up/ca.crt", "/tmp/up/client.crt", "/tmp/up/client.key", pass);
    }
    /* A start of the unit again, on the same board: another core. */
    void Restart(CBinFrame *pCore)
    {
        ASSERT_EQ(0u, pCore->Prepare(&m_stCfg));
        (void)zevtest::DrainMessages(IVRA_MODULE_BIN, 0);
        IVRA_MsgManagerInit();
        for (u16 u16Module : kStandIns) {
            ASSERT_EQ(0u, IVRA_MsgModuleReg(u16Module, m_u32Task, 0x1, 64));
        }
        ASSERT_EQ(0u, IVRA_MsgModuleReg(kWeb, m_u32Task, 0x1, 64));
        ASSERT_EQ(0u, pCore->BinStart(m_u32Task, false));
    }
    /* The link's answer to the material of an import. */
    void TlsAnswer(u16 u16Result = 0) { (void)Send(kTcp, IVRA_MSG_PORT_TLS_CFG, 1, Le16(u16Result) + Le32(0)); }
    std::map<std::string, std::string> BoardFiles(std::initializer_list<std::string> paths)
    {
        std::map<std::string, std::string> out;
        for (const std::string &p : paths) {
            out[p] = zevtest::BoardFileExists(p) ? zevtest::ReadBoardFile(p) : "<none>";
        }
        return out;
    }
};

CertKit *BinCertTest::s_pKit = nullptr;

const zevtest::TextPattern kMadePass("zEv#[0-9a-f]{8}");

/* ---- starts ---- */

TEST_F(BinCertTest, FirstStartReenciphersTheFactoryKeyUnderAPassPhraseOfItsOwn)
{
    const std::string shipped = zevtest::ReadBoardFile(BankFile("tomcat_client.key"));
    ASSERT_TRUE(KeyOpens(BankFile("tomcat_client.key"), kFactoryPass)) << "the build's factory key";
    StartCore();
    const TlsCfg cfg = TakeTlsCfg();
    EXPECT_EQ(0u, cfg.u32Request);
    EXPECT_EQ(m_stCfg.u32TlsOptions, cfg.u32Options);
    EXPECT_EQ(BankFile("ca.crt"), cfg.ca);
    EXPECT_EQ(BankFile("tomcat_client.crt"), cfg.cert);
    EXPECT_EQ(BankFile("tomcat_client.key"), cfg.key);
    EXPECT_TRUE(kMadePass.Matches(cfg.pass)) << "12 characters: the prefix and 8 hex digits";

    const std::string rec = zevtest::ReadBoardFile(BankFile("key_pwd.ivra"));
    ASSERT_EQ(266u, rec.size());
    EXPECT_EQ(32, static_cast<u8>(rec[0]) | (static_cast<u8>(rec[1]) << 8)) << "IV and one block";
    EXPECT_TRUE(RecordTidy(rec));
    EXPECT_EQ(cfg.pass, RecordPass(rec));
    EXPECT_EQ(0600u, Mode(BankFile("key_pwd.ivra")));
    EXPECT_EQ(0600u, Mode(BankFile("tomcat_client.key")));

    EXPECT_NE(shipped, zevtest::ReadBoardFile(BankFile("tomcat_client.key")));
    EXPECT_TRUE(AesEnciphered(BankFile("tomcat_client.key")));
    EXPECT_TRUE(KeyOpens(BankFile("tomcat_client.key"), cfg.pass));
    EXPECT_FALSE(KeyOpens(BankFile("tomcat_client.key"), kFactoryPass));
    EXPECT_FALSE(zevtest::BoardFileExists(BankFile("tomcat_client_back.key")));
    EXPECT_FALSE(zevtest::BoardFileExists(BankFile("tomcat_client_temp.key")));
    size_t at = 0;
    for (const char *pszLine : {"back default key file", "encrpyt original key file", "save key passwd",
                                "cover default key file ok", "change default key file ok",
                                "pwd version 0, cert index 0"}) {
        at = RunLog().find(pszLine, at);
        EXPECT_NE(std::string::npos, at) << pszLine << " in this order";
    }
    EXPECT_EQ(1, static_cast<u8>(Cfg()[578])) << "the records are enciphered";
    EXPECT_EQ(std::string::npos, RunLog().find(cfg.pass)) << "the pass phrase is never logged";

    /* the FTPS transfers' material: CA, certificate, pass phrase, key */
    u8 au8[BIN_CERT_MATERIAL_MAX];
    u16 u16Len = 0;
    ASSERT_EQ(0u, BinCertGetTlsMaterial(au8, sizeof(au8), &u16Len));
    EXPECT_EQ(Material(cfg), std::string(reinterpret_cast<char *>(au8), u16Len));
    EXPECT_EQ(1u, BinCertGetTlsMaterial(au8, static_cast<u16>(u16Len - 1), &u16Len)) << "too small a buffer";
}

TEST_F(BinCertTest, SecondStartChangesNoFile)
{
    StartCore();
    const TlsCfg first = TakeTlsCfg();
    const std::initializer_list<std::string> kFiles = {BankFile("key_pwd.ivra"), BankFile("tomcat_client.key"),
                                                       BankFile("tomcat_client_back.key"), BIN_CFG_FILE};
    const auto before = BoardFiles(kFiles);
    struct stat stBefore {};
    ASSERT_EQ(0, stat(zevtest::HostPath(BankFile("tomcat_client.key")).c_str(), &stBefore));
    const size_t uFrom = RunLog().size();

    CBinFrame core;
    Restart(&core);
    const TlsCfg second = TakeTlsCfg();
    EXPECT_EQ(first.pass, second.pass);
    EXPECT_EQ(before, BoardFiles(kFiles));
    struct stat stAfter {};
    ASSERT_EQ(0, stat(zevtest::HostPath(BankFile("tomcat_client.key")).c_str(), &stAfter));
    EXPECT_EQ(stBefore.st_ino, stAfter.st_ino) << "the key file is not written again";
    EXPECT_EQ(std::string::npos, RunLog().find("default key file", uFrom));
    EXPECT_NE(std::string::npos, RunLog().find("pwd version 1, cert index 0", uFrom));
}

TEST_F(BinCertTest, InterruptedReencipherIsRestoredFromTheBackupAndDoneAgain)
{
    const std::string shipped = zevtest::ReadBoardFile(BankFile("tomcat_client.key"));
    StartCore();
    const TlsCfg first = TakeTlsCfg();
    /* as a cut after the key was replaced: the backup is still there, a temporary one too */
    zevtest::WriteBoardFile(BankFile("tomcat_client_back.key"), shipped);
    zevtest::WriteBoardFile(BankFile("tomcat_client_temp.key"), "half");
    const size_t uFrom = RunLog().size();

    CBinFrame core;
    Restart(&core);
    const TlsCfg again = TakeTlsCfg();
    EXPECT_TRUE(kMadePass.Matches(again.pass));
    EXPECT_NE(first.pass, again.pass) << "a fresh pass phrase";
    EXPECT_NE(std::string::npos, RunLog().find("restore default key file", uFrom));
    EXPECT_NE(std::string::npos, RunLog().find("change default key file ok", uFrom));
    EXPECT_EQ(again.pass, RecordPass(zevtest::ReadBoardFile(BankFile("key_pwd.ivra"))));
    EXPECT_TRUE(KeyOpens(BankFile("tomcat_client.key"), again.pass));
    EXPECT_FALSE(zevtest::BoardFileExists(BankFile("tomcat_client_back.key")));
    EXPECT_FALSE(zevtest::BoardFileExists(BankFile("tomcat_client_temp.key")));
}

TEST_F(BinCertTest, FailedReencipherTakesTheFactoryPassPhrase)
{
    /* the new key cannot be written: a folder stands in the temporary file's place */
    ASSERT_EQ(0, BRD_MkdirAll(BankFile("tomcat_client_temp.key").c_str(), 0755));
    const std::string shipped = zevtest::ReadBoardFile(BankFile("tomcat_client.key"));
    StartCore();
    const TlsCfg cfg = TakeTlsCfg();
    EXPECT_EQ(kFactoryPass, cfg.pass);
    EXPECT_NE(std::string::npos, RunLog().find("change default key file fail"));
    const std::string rec = zevtest::ReadBoardFile(BankFile("key_pwd.ivra"));
    EXPECT_TRUE(RecordTidy(rec));
    EXPECT_EQ(kFactoryPass, RecordPass(rec));
    EXPECT_EQ(shipped, zevtest::ReadBoardFile(BankFile("tomcat_client.key")));
    EXPECT_TRUE(KeyOpens(BankFile("tomcat_client.key"), cfg.pass));
    /* the backup stays: the next start tries again */
    EXPECT_TRUE(zevtest::BoardFileExists(BankFile("tomcat_client_back.key")));
}

TEST_F(BinCertTest, StartRefusals)
{
    struct Case {
        const char *pszName;
        std::function<void()> prepare;
        u16 u16Ret;
    } kCases[] = {
        {"software folder without /mnt/app_bin", [] { setenv("IVRA_ROOT_DIR", "/opt/app/", 1); }, BIN_CERT_ERR_ROOT_DIR},
        {"no software folder", [] { unsetenv("IVRA_ROOT_DIR"); }, BIN_CERT_ERR_ROOT_DIR},
        {"a stored cipher length above 100",
         [] {
             std::string rec(266, '\0');
             rec[0] = static_cast<char>(101);
             zevtest::WriteBoardFile(BankFile("key_pwd.ivra"), rec);
         },
         BIN_CERT_ERR_CIPHER_LEN},
        {"no factory key", [] { (void)BRD_Unlink(BankFile("tomcat_client.key").c_str()); }, 1},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        TearDown();
        SetUp();
        c.prepare();
        CBinFrame core;
        ASSERT_EQ(0u, core.Prepare(&m_stCfg));
        EXPECT_EQ(c.u16Ret, core.BinStart(m_u32Task, false));
        EXPECT_TRUE(NoTlsCfg());
    }
}

TEST_F(BinCertTest, PlainRecordOfAnImportedSetIsConverted)
{
    /* a unit of the older firmware on set 1: its pass phrase in the plain form */
    ASSERT_EQ(0u, m_core.Prepare(&m_stCfg));
    ASSERT_EQ(0u, m_core.CheckCfgInfo());
    std::string cfg = Cfg();
    ASSERT_EQ(579u, cfg.size());
    const std::string plain = Le16(static_cast<u16>(strlen(kUpPass))) + kUpPass + "TAIL-OF-AN-OLDER-PHRASE";
    cfg.replace(46, plain.size(), plain);
    cfg[44] = 1;
    zevtest::WriteBoardFile(BIN_CFG_FILE, cfg);
    zevtest::WriteBoardFile("/mnt/log/ca_1.crt", s_pKit->Read("ca", "crt"));
    zevtest::WriteBoardFile("/mnt/log/client_1.crt", s_pKit->Read("good", "crt"));
    zevtest::WriteBoardFile("/mnt/log/client_1.key", s_pKit->Read("good", "key"));
    m_tcp.SetEnables(1, 0);
    ASSERT_EQ(0u, m_core.RegisterPortAgent(&m_bay));
    ASSERT_EQ(0u, m_core.RegisterPortAgent(&m_tcp));
    ASSERT_EQ(0u, m_core.BinStart(m_u32Task, false));
    const TlsCfg tls = TakeTlsCfg();
    EXPECT_EQ("/mnt/log/client_1.key", tls.key);
    EXPECT_EQ(kUpPass, tls.pass);
    EXPECT_NE(std::string::npos, RunLog().find("pwd version 0, cert index 1"));
    EXPECT_NE(std::string::npos, RunLog().find("convert pwd"));
    cfg = Cfg();
    EXPECT_EQ(1, cfg[578]);
    EXPECT_EQ(1u, CfgIndex());
    const std::string rec = cfg.substr(46, 266);
    EXPECT_EQ(kUpPass, RecordPass(rec));
    EXPECT_TRUE(RecordTidy(rec)) << "nothing of the plain text stays in the unused bytes";
    EXPECT_EQ(std::string::npos, cfg.find("TAIL-OF")) << "nor anywhere in the file";
}

/* ---- import ---- */

TEST_F(BinCertTest, ImportsTakeSlotOneTwoOneInTurn)
{
    StartCore();
    const TlsCfg factory = TakeTlsCfg();
    for (u16 u16Slot : {1, 2, 1}) {
        SCOPED_TRACE(u16Slot);
        /* the notAfter of 2050 comes as GeneralizedTime */
        ASSERT_EQ(0, Import(Upload("ca", u16Slot == 2 ? "far" : "good", u16Slot == 2 ? "far" : "good")));
        const TlsCfg tls = TakeTlsCfg();
        const std::string n = std::to_string(u16Slot);
        EXPECT_EQ("/mnt/log/ca_" + n + ".crt", tls.ca);
        EXPECT_EQ("/mnt/log/client_" + n + ".crt", tls.cert);
        EXPECT_EQ("/mnt/log/client_" + n + ".key", tls.key);
        EXPECT_TRUE(kMadePass.Matches(tls.pass));
        EXPECT_EQ(s_pKit->Read("ca", "crt"), zevtest::ReadBoardFile(tls.ca));
        EXPECT_TRUE(KeyOpens(tls.key, tls.pass)) << "re-enciphered in place";
        EXPECT_FALSE(KeyOpens(tls.key, kUpPass));
        EXPECT_TRUE(AesEnciphered(tls.key));
        EXPECT_EQ(0600u, Mode(tls.key));
        EXPECT_EQ(u16Slot, CfgIndex());
        const std::string rec = Cfg().substr(u16Slot == 1 ? 46 : 312, 266);
        EXPECT_EQ(tls.pass, RecordPass(rec));
        EXPECT_TRUE(RecordTidy(rec));
        EXPECT_NE(std::string::npos, RunLog().find("new cert index:" + n));
        EXPECT_NE(std::string::npos, RunLog().find("encrypt import key file ok"));
        EXPECT_EQ(std::string::npos, RunLog().find(tls.pass));
        /* a second import before the link has taken the first */
        EXPECT_EQ(255, Import(Upload("ca", "good", "good")));
        EXPECT_TRUE(NoTlsCfg());
        TlsAnswer();
        EXPECT_NE(std::string::npos, RunLog().find("tls cfg result:0"));
    }
    EXPECT_NE(factory.pass, "");
}

TEST_F(BinCertTest, RefusedImportsLeaveTheCurrentSetInForce)
{
    StartCore();
    const TlsCfg factory = TakeTlsCfg();
    const std::string kLong = "/tmp/" + std::string(75, 'a');   /* 80 bytes */
    struct Case {
        const char *pszName;
        std::function<std::string()> payload;
        int iStatus;
    } kCases[] = {
        {"CA certificate unreadable",
         [this] {
             std::string p = Upload("ca", "good", "good");
             zevtest::WriteBoardFile("/tmp/up/ca.crt", "not a certificate");
             return p;
         },
         1},
        {"client certificate unreadable",
         [this] {
             std::string p = Upload("ca", "good", "good");
             zevtest::WriteBoardFile("/tmp/up/client.crt", "-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n");
             return p;
         },
         2},
        {"CA not yet valid", [this] { return Upload("notyet", "good", "good"); }, 3},
        {"client certificate not yet valid", [this] { return Upload("ca", "notyet", "notyet"); }, 4},
        {"CA expired", [this] { return Upload("expired", "good", "good"); }, 5},
        {"client certificate expired", [this] { return Upload("ca", "expired", "expired"); }, 6},
        {"wrong pass phrase of the key", [this] { return Upload("ca", "good", "good", "wrong"); }, 7},
        {"no pass phrase", [this] { return Upload("ca", "good", "good", ""); }, 7},
        {"CA file holding a key", [this] {
             std::string p = Upload("ca", "good", "good");
             zevtest::WriteBoardFile("/tmp/up/ca.crt", s_pKit->Read("good", "key"));
             return p;
         }, 1},
        {"key of another certificate", [this] { return Upload("ca", "good", "good2"); }, 8},
        {"a path outside the upload folders",
         [this] {
             (void)Upload("ca", "good", "good");
             zevtest::WriteBoardFile("/mnt/log/x.crt", s_pKit->Read("ca", "crt"));
             return ImportPayload("/mnt/log/x.crt", "/tmp/up/client.crt", "/tmp/up/client.key", kUpPass);
         },
         255},
        {"a path with ..",
         [this] {
             (void)Upload("ca", "good", "good");
             return ImportPayload("/tmp/up/../up/ca.crt", "/tmp/up/client.crt", "/tmp/up/client.key", kUpPass);
         },
         255},
        {"a symbolic link",
         [this] {
             (void)Upload("ca", "good", "good");
             EXPECT_EQ(0, symlink("ca.crt", zevtest::HostPath("/tmp/up/link.crt").c_str()));
             return ImportPayload("/tmp/up/link.crt", "/tmp/up/client.crt", "/tmp/up/client.key", kUpPass);
         },
         255},
        {"a file above 64 KiB",
         [this] {
             std::string p = Upload("ca", "good", "good");
             zevtest::WriteBoardFile("/tmp/up/ca.crt", s_pKit->Read("ca", "crt") + std::string(65536, '\n'));
             return p;
         },
         255},
        {"a folder for a file",
         [this] {
             (void)Upload("ca", "good", "good");
             return ImportPayload("/tmp/up", "/tmp/up/client.crt", "/tmp/up/client.key", kUpPass);
         },
         255},
        {"a path of 80 bytes",
         [this, kLong] {
             (void)Upload("ca", "good", "good");
             return ImportPayload(kLong, "/tmp/up/client.crt", "/tmp/up/client.key", kUpPass);
         },
         255},
        {"a pass phrase of 65 bytes", [this] { return Upload("ca", "good", "good", std::string(65, 'p')); }, 255},
        {"a field past the message",
         [this] {
             std::string p = Upload("ca", "good", "good");
             return p.substr(0, p.size() - 1);
         },
         255},
        {"the message ends inside a length", [] { return std::string("\xAA\xBB\xCC\xDD\x0E", 5); }, 255},
        {"nothing", [] { return std::string(); }, 255},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        const std::string payload = c.payload();
        const std::string cfgBefore = Cfg();
        EXPECT_EQ(c.iStatus, Import(payload));
        EXPECT_TRUE(NoTlsCfg()) << "nothing new for the link";
        EXPECT_EQ(cfgBefore, Cfg()) << "index and records as they were";
        u8 au8[BIN_CERT_MATERIAL_MAX];
        u16 u16Len = 0;
        ASSERT_EQ(0u, BinCertGetTlsMaterial(au8, sizeof(au8), &u16Len));
        EXPECT_EQ(Material(factory), std::string(reinterpret_cast<char *>(au8), u16Len))
            << "the factory set and its pass phrase in force";
        (void)BRD_Unlink("/tmp/up/link.crt");
    }
    EXPECT_NE(std::string::npos, RunLog().find("check cert valide date:6"));
    EXPECT_NE(std::string::npos, RunLog().find("check cert private key 1 result:"));
    /* and a good set is taken after all of them */
    EXPECT_EQ(0, Import(Upload("ca", "good", "good")));
    EXPECT_EQ("/mnt/log/client_1.key", TakeTlsCfg().key);
}

TEST_F(BinCertTest, ImportOnlyFromTheWebBridge)
{
    StartCore();
    (void)TakeTlsCfg();
    (void)Send(kUser, IVRA_MSG_CERT_ANSWER, 7, Upload("ca", "good", "good"));
    EXPECT_TRUE(At(kUser).empty());
    EXPECT_TRUE(NoTlsCfg());
    EXPECT_EQ(0u, CfgIndex());
}

TEST_F(BinCertTest, TheLinksAnswerOutsideAnImportIsIgnored)
{
    StartCore();
    (void)TakeTlsCfg();
    TlsAnswer(1);   /* the answer to the start's material: state 2 stays */
    EXPECT_EQ(std::string::npos, RunLog().find("tls cfg result"));
    EXPECT_EQ(0, Import(Upload("ca", "good", "good")));
    (void)TakeTlsCfg();
    (void)Send(kUser, IVRA_MSG_PORT_TLS_CFG, 1, Le16(0) + Le32(0));   /* not the link */
    EXPECT_EQ(255, Import(Upload("ca", "good", "good")));
    TlsAnswer(3);
    EXPECT_NE(std::string::npos, RunLog().find("tls cfg result:3"));
    EXPECT_EQ(0, Import(Upload("ca", "good", "good")));
    EXPECT_EQ("/mnt/log/client_2.key", TakeTlsCfg().key);
}

/* ---- the pure readers ---- */

TEST(BinPwdRecord, ReadsTheRecordsItsLayoutGives)
{
    /* a record made from the layout: random 0x01020304, key text prefix + "01020304" */
    u8 au8Rec[BIN_PWD_RECORD_LEN] = {0};
    u8 au8Cipher[64];
    u32 u32Len = 0;
    ASSERT_EQ(1u, IVRA_AesEncrypt(reinterpret_cast<const u8 *>("s3cret"), 6, au8Cipher, &u32Len, "zEv#01020304"));
    au8Rec[0] = static_cast<u8>(u32Len);
    au8Rec[2] = 4;
    au8Rec[3] = 3;
    au8Rec[4] = 2;
    au8Rec[5] = 1;
    memcpy(au8Rec + 66, au8Cipher, u32Len);
    char acPass[BIN_PWD_PASS_MAX + 1];
    u16 u16Len = 0;
    ASSERT_EQ(0u, BinPwdRecordRead(au8Rec, acPass, &u16Len));
    EXPECT_EQ("s3cret", std::string(acPass, u16Len));
    au8Rec[2] = 5;   /* another random number: another key, another text */
    if (BinPwdRecordRead(au8Rec, acPass, &u16Len) == 0) {
        EXPECT_NE("s3cret", std::string(acPass, u16Len));
    }
    au8Rec[2] = 4;
    au8Rec[0] = 101;
    EXPECT_EQ(BIN_CERT_ERR_CIPHER_LEN, BinPwdRecordRead(au8Rec, acPass, &u16Len));
    au8Rec[0] = 0;
    EXPECT_EQ(BIN_CERT_ERR_DECIPHER, BinPwdRecordRead(au8Rec, acPass, &u16Len));

    u8 au8Plain[BIN_PWD_RECORD_LEN] = {5, 0, 'h', 'e', 'l', 'l', 'o', 'X'};
    ASSERT_EQ(0u, BinPwdPlainRead(au8Plain, acPass, &u16Len));
    EXPECT_EQ("hello", std::string(acPass, u16Len));
    au8Plain[0] = 65;
    EXPECT_EQ(BIN_CERT_ERR_PASS_LEN, BinPwdPlainRead(au8Plain, acPass, &u16Len));
}

}  // namespace
}  // namespace bintest
