/*
 * The settings requests' parsers and answers, the net-snmp configuration
 * text made from a record, and the field-record file, without the task.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "board_fixture.h"
#include "ivra_msg_types.h"
#include "run_log.h"
#include "snmp_netsnmp.h"
#include "snmp_settings.h"
#include "snmp_web_req.h"

namespace webtest {

std::string L16(unsigned v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
std::string L32(unsigned long v) { return L16(static_cast<unsigned>(v & 0xFFFF)) + L16(static_cast<unsigned>(v >> 16)); }
std::string T16(const std::string &t) { return L16(static_cast<unsigned>(t.size())) + t; }
std::string UserField(const std::string &name, unsigned auth, const std::string &a, unsigned priv, const std::string &p)
{
    return T16(name) + L16(auth) + T16(a) + L16(priv) + T16(p);
}

const SnmpProductTexts kTexts = {"vgokt", "bzeqom", "Zk7#pQ2m", "Org", "Contact"};

class SnmpWebTest : public zevtest::BoardTest {
protected:
    void SetUp() override
    {
        zevtest::BoardTest::SetUp();
        ASSERT_TRUE(zevtest::OpenRunLog(1));
        SnmpSetProductTexts(&kTexts);
        m_pMgmt = new CSnmpAgentUsrMgmt;
        ASSERT_EQ(0, m_pMgmt->StartUserMgmt());
    }
    void TearDown() override
    {
        delete m_pMgmt;
        zevtest::BoardTest::TearDown();
    }
    u16 SetConfig(const std::string &payload, u16 *pu16Kind = nullptr)
    {
        u16 u16Kind = 0;
        u16 u16Ret = SnmpParseSetConfig(reinterpret_cast<const u8 *>(payload.data()), static_cast<u32>(payload.size()),
                                        *m_pMgmt, &m_stNew, &u16Kind);
        if (u16Ret == 0) {
            EXPECT_EQ(0, m_pMgmt->SaveSettings(u16Kind, &m_stNew));
        }
        if (pu16Kind != nullptr) {
            *pu16Kind = u16Kind;
        }
        return u16Ret;
    }
    std::string Clear(const u8 *pu8Field)
    {
        char sz[33];
        SnmpDecryptPass(pu8Field, sz);
        return sz;
    }
    CSnmpAgentUsrMgmt *m_pMgmt = nullptr;
    SnmpSettings m_stNew{};
};

TEST_F(SnmpWebTest, SetConfigTakesItsPartsByVersion)
{
    u16 u16Kind = 0;
    ASSERT_EQ(0, SetConfig(L16(0) + L16(161) + T16("0123456789abcde") + T16("rw") + L16(2) +
                               UserField("alice", 1, "Alice_pw_1", 3, "Alice_pw_2") +
                               UserField("bob", 0, "Bob_pw_01", 2, "Bob_pw_02"),
                           &u16Kind));
    EXPECT_EQ(SNMP_CHANGE_BOTH, u16Kind);
    EXPECT_STREQ("0123456789abcde", g_stSnmpSettings.szRoCommunity) << "15 characters are accepted";
    ASSERT_EQ(2, g_stSnmpSettings.u8UserCount);
    EXPECT_EQ("Alice_pw_1", Clear(g_stSnmpSettings.astUsers[0].au8AuthPass));
    EXPECT_EQ(3u, g_stSnmpSettings.astUsers[0].u32PrivProto);
    /* version 1: the users stay */
    ASSERT_EQ(0, SetConfig(L16(1) + L16(161) + T16("ro2") + T16("rw2"), &u16Kind));
    EXPECT_EQ(SNMP_CHANGE_COMMUNITIES, u16Kind);
    EXPECT_EQ(2, g_stSnmpSettings.u8UserCount);
    EXPECT_STREQ("ro2", g_stSnmpSettings.szRoCommunity);
    /* version 2: the communities stay; a stored user without pass phrases keeps its stored ones
     * even when the request names other protocols */
    ASSERT_EQ(0, SetConfig(L16(2) + L16(161) + L16(1) + UserField("alice", 0, "", 2, ""), &u16Kind));
    EXPECT_EQ(SNMP_CHANGE_USERS, u16Kind);
    EXPECT_STREQ("ro2", g_stSnmpSettings.szRoCommunity);
    ASSERT_EQ(1, g_stSnmpSettings.u8UserCount);
    EXPECT_EQ(1u, g_stSnmpSettings.astUsers[0].u32AuthProto);
    EXPECT_EQ(3u, g_stSnmpSettings.astUsers[0].u32PrivProto);
    EXPECT_EQ("Alice_pw_1", Clear(g_stSnmpSettings.astUsers[0].au8AuthPass));
    EXPECT_EQ("Alice_pw_2", Clear(g_stSnmpSettings.astUsers[0].au8PrivPass));
}

TEST_F(SnmpWebTest, RefusedRequestsLeaveTheSettings)
{
    const SnmpSettings stBefore = g_stSnmpSettings;
    const std::string users2 = L16(2) + L16(161);
    const struct {
        const char *pszName;
        std::string payload;
        const char *pszLog;
    } astCases[] = {
        {"version 3", L16(3) + L16(161), "setting snmp version(3) error"},
        {"empty community", L16(1) + L16(161) + T16("") + T16("rw"), "length of rocommunity range error(1~15)"},
        {"16-character community", L16(1) + L16(161) + T16("0123456789abcdef") + T16("rw"), "range error(1~15)"},
        {"long rw community", L16(1) + L16(161) + T16("ro") + T16("0123456789abcdef"), "length of rwcommunity"},
        {"seven users", users2 + L16(7), "num of snmpv3 user more than 6"},
        {"empty name", users2 + L16(1) + UserField("", 0, "Good_pw_1", 2, "Good_pw_2"), "snmpv3 user range error"},
        {"same name", users2 + L16(2) + UserField("eve", 0, "Good_pw_1", 2, "Good_pw_2") +
                          UserField("eve", 1, "Good_pw_1", 3, "Good_pw_2"),
         "find the same name: eve"},
        {"new user without pass", users2 + L16(1) + UserField("eve", 0, "Good_pw_1", 2, ""), "find a modified user name:eve"},
        {"short pass", users2 + L16(1) + UserField("eve", 0, "Go_pw_1", 2, "Good_pw_2"), "pwd not in range"},
        {"auth protocol 2", users2 + L16(1) + UserField("eve", 2, "Good_pw_1", 2, "Good_pw_2"), "protocol error"},
        {"priv protocol 1", users2 + L16(1) + UserField("eve", 0, "Good_pw_1", 1, "Good_pw_2"), "protocol error"},
        {"repeated pass", users2 + L16(1) + UserField("eve", 0, "aB3xyaB3xy", 2, "Good_pw_2"), nullptr},
        {"one class pass", users2 + L16(1) + UserField("eve", 0, "abcdefgh", 2, "Good_pw_2"), nullptr},
        {"blank in pass", users2 + L16(1) + UserField("eve", 0, "Good pw_1", 2, "Good_pw_2"), nullptr},
        {"hash in name", users2 + L16(1) + UserField("e#e", 0, "Good_pw_1", 2, "Good_pw_2"), "not plain"},
        {"quote in community", L16(1) + L16(161) + T16("a'b") + T16("rw"), "not plain"},
        {"newline in community", L16(1) + L16(161) + T16("a\nrwcommunity") + T16("rw"), "not plain"},
        {"port 0", L16(1) + L16(0) + T16("a") + T16("b"), "port 0 refused"},
        {"short: no users", users2, nullptr},
        {"short: pass cut", users2 + L16(1) + T16("eve") + L16(0) + L16(9) + "Good", nullptr},
        {"empty", "", nullptr},
    };
    for (const auto &c : astCases) {
        SCOPED_TRACE(c.pszName);
        u16 u16Kind = 0;
        EXPECT_EQ(1, SnmpParseSetConfig(reinterpret_cast<const u8 *>(c.payload.data()),
                                        static_cast<u32>(c.payload.size()), *m_pMgmt, &m_stNew, &u16Kind));
        if (c.pszLog != nullptr) {
            EXPECT_TRUE(zevtest::WaitForLog(c.pszLog));
        }
        EXPECT_EQ(0, memcmp(&stBefore, &g_stSnmpSettings, sizeof(stBefore)));
    }
}

TEST_F(SnmpWebTest, TrapTargetsKeepTheirUsersByName)
{
    ASSERT_EQ(0, SetConfig(L16(2) + L16(161) + L16(3) + UserField("u0", 0, "User0_pw1", 2, "User0_pw2") +
                           UserField("u1", 0, "User1_pw1", 2, "User1_pw2") +
                           UserField("u2", 0, "User2_pw1", 2, "User2_pw2")));
    const std::string traps = L16(3) + L32(0x0A000001) + L16(162) + L16(2) + T16("u1") + L32(0x0A000001) + L16(163) +
                              L16(2) + T16("u2") + L32(0x0A000002) + L16(162) + L16(1);
    ASSERT_EQ(0, SnmpParseSetTraps(reinterpret_cast<const u8 *>(traps.data()), static_cast<u32>(traps.size()), *m_pMgmt,
                                   &m_stNew));
    ASSERT_EQ(0, m_pMgmt->SaveSettings(SNMP_CHANGE_TRAPS, &m_stNew));
    EXPECT_STREQ("10.0.0.1", g_stSnmpSettings.astTraps[0].szIp);
    EXPECT_EQ(1, g_stSnmpSettings.astTraps[0].u8UserIndex);
    EXPECT_EQ(2, g_stSnmpSettings.astTraps[1].u8UserIndex);
    /* reordered, u1 removed: the u2 target follows u2, the u1 target has no user */
    ASSERT_EQ(0, SetConfig(L16(2) + L16(161) + L16(2) + UserField("u2", 0, "", 2, "") + UserField("u0", 0, "", 2, "")));
    EXPECT_EQ(255, g_stSnmpSettings.astTraps[0].u8UserIndex);
    EXPECT_EQ(0, g_stSnmpSettings.astTraps[1].u8UserIndex);

    /* 0xC03 from the stored targets */
    u8 au8Answer[256];
    ASSERT_EQ(4u + 10 + 10 + 8 + 2, SnmpGetAnswerLength(IVRA_MSG_SNMP_GET_TRAPS, &g_stSnmpSettings));
    SnmpBuildGetTraps(&g_stSnmpSettings, au8Answer);
    const std::string want = L16(0) + L16(3) + L32(0x0A000001) + L16(162) + L16(2) + T16("") + L32(0x0A000001) +
                             L16(163) + L16(2) + T16("u2") + L32(0x0A000002) + L16(162) + L16(1);
    EXPECT_EQ(want, std::string(reinterpret_cast<char *>(au8Answer), want.size()));

    const std::string dup = L16(2) + L32(1) + L16(1) + L16(1) + L32(1) + L16(1) + L16(0);
    EXPECT_EQ(1, SnmpParseSetTraps(reinterpret_cast<const u8 *>(dup.data()), static_cast<u32>(dup.size()), *m_pMgmt,
                                   &m_stNew));
    EXPECT_TRUE(zevtest::WaitForLog("find the same ip: 0.0.0.1 and port: 1!"));
    const std::string seven = L16(7);
    EXPECT_EQ(1, SnmpParseSetTraps(reinterpret_cast<const u8 *>(seven.data()), 2, *m_pMgmt, &m_stNew));
    const std::string cut = L16(1) + L32(1) + L16(1) + L16(2) + L16(5) + "ab";
    EXPECT_EQ(1, SnmpParseSetTraps(reinterpret_cast<const u8 *>(cut.data()), static_cast<u32>(cut.size()), *m_pMgmt,
                                   &m_stNew));
}

TEST_F(SnmpWebTest, GetConfigNeverSendsAPassPhrase)
{
    ASSERT_EQ(0, SetConfig(L16(0) + L16(1161) + T16("ro") + T16("rwx") + L16(1) +
                           UserField("alice", 1, "Alice_pw_1", 3, "Alice_pw_2")));
    ASSERT_EQ(12u + 2 + 3 + 10 + 5, SnmpGetAnswerLength(IVRA_MSG_SNMP_GET_CFG, &g_stSnmpSettings));
    u8 au8Answer[64];
    SnmpBuildGetConfig(&g_stSnmpSettings, au8Answer);
    const std::string want =
        L16(0) + L16(0) + L16(1161) + T16("ro") + T16("rwx") + L16(1) + T16("alice") + L16(1) + L16(0) + L16(3) + L16(0);
    EXPECT_EQ(want, std::string(reinterpret_cast<char *>(au8Answer), want.size()));
}

TEST_F(SnmpWebTest, NetSnmpConfigurationText)
{
    char szText[SNMP_CONF_TEXT_MAX];
    char aszSessions[SNMP_MAX_TRAPS][SNMP_TRAPSESS_MAX];
    u32 u32Sessions = 0;
    /* the defaults: version 2 without users: no access line at all */
    SnmpFormatNetSnmpConfig(&g_stSnmpSettings, "80001f88", szText, sizeof(szText), aszSessions, &u32Sessions);
    const std::string view = "view zevall included .1\nview zevown included .1.3.6.1.4.1." +
                             std::to_string(ZEV_SNMP_ENTERPRISE) + ".6\n";
    EXPECT_EQ(view + "trap2sink    192.168.0.10:162\nauthtrapenable 2\nagentaddress 161\n", std::string(szText));
    EXPECT_EQ(0u, u32Sessions);

    ASSERT_EQ(0, SetConfig(L16(0) + L16(1161) + T16("ro") + T16("rw") + L16(2) +
                           UserField("alice", 1, "Alice_pw_1", 3, "Alice_pw_2") +
                           UserField("bob", 0, "Bob_pw_01", 2, "Bob_pw_02")));
    const std::string traps = L16(3) + L32(0x0A000001) + L16(162) + L16(0) + L32(0x0A000002) + L16(170) + L16(2) +
                              T16("bob") + L32(0x0A000003) + L16(171) + L16(2) + T16("nobody");
    ASSERT_EQ(0, SnmpParseSetTraps(reinterpret_cast<const u8 *>(traps.data()), static_cast<u32>(traps.size()), *m_pMgmt,
                                   &m_stNew));
    ASSERT_EQ(0, m_pMgmt->SaveSettings(SNMP_CHANGE_TRAPS, &m_stNew));
    SnmpFormatNetSnmpConfig(&g_stSnmpSettings, "80001f88", szText, sizeof(szText), aszSessions, &u32Sessions);
    EXPECT_EQ(view +
                  "group zevrwusers usm alice\n"
                  "group zevrwusers usm bob\n"
                  "access zevrwusers \"\" usm priv exact zevall zevown none\n"
                  "rocommunity ro\n"
                  "com2sec zevrwcomm default rw\n"
                  "group zevrwcomm v1 zevrwcomm\n"
                  "group zevrwcomm v2c zevrwcomm\n"
                  "access zevrwcomm \"\" any noauth exact zevall zevown none\n"
                  "trapsink    10.0.0.1:162\n"
                  "authtrapenable 2\n"
                  "agentaddress 1161\n",
              std::string(szText))
        << "users before communities; the v3 target without user gets no line";
    ASSERT_EQ(1u, u32Sessions) << "the v3 trap session goes to net-snmp in memory, not into the file";
    EXPECT_EQ("trapsess -e 0x80001f88 -v3 -u bob -l authPriv -a MD5 -A Bob_pw_01 -x DES -X Bob_pw_02 10.0.0.2:170",
              std::string(aszSessions[0]));
    EXPECT_EQ(std::string::npos, std::string(szText).find("Bob_pw"));
}

TEST_F(SnmpWebTest, StoredTextsThatAreNoPlainWordsStayOutOfTheConfiguration)
{
    /* a record as a settings file may hold it: nothing of it may add a line or a word */
    char szText[SNMP_CONF_TEXT_MAX];
    char aszSessions[SNMP_MAX_TRAPS][SNMP_TRAPSESS_MAX];
    const std::string view = "view zevall included .1\nview zevown included .1.3.6.1.4.1." +
                             std::to_string(ZEV_SNMP_ENTERPRISE) + ".6\n";
    const std::string tail = "authtrapenable 2\nagentaddress 161\n";
    const std::string rw = "com2sec zevrwcomm default rw\ngroup zevrwcomm v1 zevrwcomm\ngroup zevrwcomm v2c zevrwcomm\n"
                           "access zevrwcomm \"\" any noauth exact zevall zevown none\n";
    const struct {
        const char *pszName;
        const char *pszRo;
        const char *pszRw;
        const char *pszUser;
        const char *pszIp;
        std::string want;
    } astCases[] = {
        {"plain", "ro", "rw", "alice", "10.0.0.1",
         view + "group zevrwusers usm alice\naccess zevrwusers \"\" usm priv exact zevall zevown none\n"
                "rocommunity ro\n" + rw + "trap2sink    10.0.0.1:162\n" + tail},
        {"newline in ro community", "a\nrwcommunity x", "rw", "alice", "10.0.0.1",
         view + "group zevrwusers usm alice\naccess zevrwusers \"\" usm priv exact zevall zevown none\n" + rw +
             "trap2sink    10.0.0.1:162\n" + tail},
        {"blank in rw community", "ro", "rw default", "alice", "10.0.0.1",
         view + "group zevrwusers usm alice\naccess zevrwusers \"\" usm priv exact zevall zevown none\n"
                "rocommunity ro\n" + "trap2sink    10.0.0.1:162\n" + tail},
        {"hash in ro community", "r#o", "rw", "alice", "10.0.0.1",
         view + "group zevrwusers usm alice\naccess zevrwusers \"\" usm priv exact zevall zevown none\n" + rw +
             "trap2sink    10.0.0.1:162\n" + tail},
        {"newline in user name", "ro", "rw", "al\nview x", "10.0.0.1",
         view + "rocommunity ro\n" + rw + "trap2sink    10.0.0.1:162\n" + tail},
        {"quote in user name", "ro", "rw", "al\"ice", "10.0.0.1",
         view + "rocommunity ro\n" + rw + "trap2sink    10.0.0.1:162\n" + tail},
        {"line in trap address", "ro", "rw", "alice", "1.2.3.4\ntrap x",
         view + "group zevrwusers usm alice\naccess zevrwusers \"\" usm priv exact zevall zevown none\n"
                "rocommunity ro\n" + rw + tail},
    };
    for (const auto &c : astCases) {
        SnmpSettings stRec{};
        CSnmpAgentUsrMgmt::ResetSettings(&stRec);
        stRec.u32Version = SNMP_VERSION_ALL;
        snprintf(stRec.szRoCommunity, sizeof(stRec.szRoCommunity), "%s", c.pszRo);
        snprintf(stRec.szRwCommunity, sizeof(stRec.szRwCommunity), "%s", c.pszRw);
        stRec.u8UserCount = 1;
        snprintf(stRec.astUsers[0].szName, sizeof(stRec.astUsers[0].szName), "%s", c.pszUser);
        stRec.astUsers[0].u32AuthProto = SNMP_AUTH_SHA;
        stRec.astUsers[0].u32PrivProto = SNMP_PRIV_AES;
        snprintf(reinterpret_cast<char *>(stRec.astUsers[0].au8AuthPass), SNMP_PASS_FIELD, "%s", "Alice_pw_1");
        snprintf(reinterpret_cast<char *>(stRec.astUsers[0].au8PrivPass), SNMP_PASS_FIELD, "%s", "Alice_pw_2");
        SnmpEncryptAllPass(&stRec);
        snprintf(stRec.astTraps[0].szIp, sizeof(stRec.astTraps[0].szIp), "%s", c.pszIp);
        u32 u32Sessions = 9;
        SnmpFormatNetSnmpConfig(&stRec, "80001f88", szText, sizeof(szText), aszSessions, &u32Sessions);
        EXPECT_EQ(c.want, std::string(szText)) << c.pszName;
        EXPECT_EQ(0u, u32Sessions) << c.pszName;
    }
}

TEST_F(SnmpWebTest, FieldRecords)
{
    char szOut[128] = "untouched";
    EXPECT_EQ(1, SnmpGetFieldName(1, 0, szOut));
    EXPECT_STREQ("untouched", szOut) << "a pair never set leaves the buffer";
    EXPECT_EQ(0, SnmpSetFieldName(1, 0, "first"));
    EXPECT_EQ(0, SnmpSetFieldName(2, 7, "row seven"));
    EXPECT_EQ(0, SnmpSetFieldName(1, 0, "second"));
    std::string file = zevtest::ReadBoardFile(SNMP_FIELD_RECORD_PATH);
    ASSERT_EQ(2u * 68, file.size()) << "the same pair twice leaves one record";
    EXPECT_EQ(std::string("\x01\x00\x00\x00second", 10), file.substr(0, 10));
    EXPECT_EQ(0, file[10]);
    EXPECT_EQ(0, SnmpGetFieldName(1, 0, szOut));
    EXPECT_STREQ("second", szOut);
    EXPECT_EQ(0, SnmpGetFieldName(2, 7, szOut));
    EXPECT_STREQ("row seven", szOut);
    const std::string longText(70, 'x');
    EXPECT_EQ(0, SnmpSetFieldName(3, 0, longText.c_str()));
    EXPECT_EQ(0, SnmpGetFieldName(3, 0, szOut));
    EXPECT_EQ(std::string(63, 'x'), szOut);
    EXPECT_EQ(0, SnmpSetFieldName(4, 0, nullptr));
    EXPECT_EQ(3u * 68, zevtest::ReadBoardFile(SNMP_FIELD_RECORD_PATH).size());

    /* a power cut left a partial record: it is cut off before the next append, the records keep their places */
    file = zevtest::ReadBoardFile(SNMP_FIELD_RECORD_PATH);
    zevtest::WriteBoardFile(SNMP_FIELD_RECORD_PATH, file + std::string("\x05\x00\x00\x00half", 8));
    EXPECT_EQ(1, SnmpGetFieldName(5, 0, szOut));
    EXPECT_EQ(0, SnmpSetFieldName(6, 0, "after"));
    file = zevtest::ReadBoardFile(SNMP_FIELD_RECORD_PATH);
    ASSERT_EQ(4u * 68, file.size());
    EXPECT_EQ(std::string("\x06\x00\x00\x00" "after", 9), file.substr(3 * 68, 9));
    EXPECT_EQ(0, SnmpGetFieldName(6, 0, szOut));
    EXPECT_STREQ("after", szOut);
}

TEST(SnmpAddressTest, DottedTextToNumber)
{
    struct Case {
        const char *pszText;
        u32 u32Value;
    };
    const Case astCases[] = {{"10.0.0.1", 0x0A000001u}, {"192.168.1.20", 0xC0A80114u}, {"0.0.0.0", 0}, {"1.2.3.256", 0x01020400u}};
    for (const Case &c : astCases) {
        u32 u32Out = 0;
        EXPECT_EQ(0, SnmpIpTextToU32(c.pszText, &u32Out));
        EXPECT_EQ(c.u32Value, u32Out) << c.pszText;
    }
    u32 u32Out = 5;
    EXPECT_EQ(1, SnmpIpTextToU32(nullptr, &u32Out));
}

}  // namespace webtest
