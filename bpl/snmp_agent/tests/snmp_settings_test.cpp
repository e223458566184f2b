/*
 * The SNMP settings record: its file forms read at start, the file written
 * back, the defaults, the pass-phrase protection, the roll-back forms and a
 * power cut during a save. The bytes of the fixtures are laid out here from
 * the file layout, not through the code's own packers.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "board_fixture.h"
#include "ivra_aes.h"
#include "kill_at_write.h"
#include "run_log.h"
#include "snmp_settings.h"

namespace settingstest {

using zevtest::BoardFileExists;
using zevtest::ReadBoardFile;
using zevtest::WriteBoardFile;

// Checks how CSnmpAgentUsrMgmt loads, converts, saves and rolls back the settings file, and which
// texts the SNMP text rules accept. Most tests build a file image with Record, OldRecord and Head,
// write it to the board, call the manager and then read the file back by byte offset, so an error
// shared by its reader and writer still shows. The manager's result is also visible in the globals
// g_stSnmpSettings and g_stSnmpSettingsHead. The fixture sets the product texts before it creates
// the manager. The two text tests at the end need neither board nor manager.
const char kKeyText[] = "Zk7#pQ2m";
const SnmpProductTexts kTexts = {"vgokt", "bzeqom", kKeyText, "Org", "Contact"};

// Stores the low byte first and overwrites in place, so the string must already reach past at + 1.
// Port 1161 is 0x0489 and becomes 89 04.
void Put16(std::string *s, size_t at, unsigned v)
{
    (*s)[at] = static_cast<char>(v & 0xFF);
    (*s)[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string *s, size_t at, unsigned v)
{
    // The lowest byte comes first: key number 1234 is 0x04D2 and becomes D2 04 00 00.
    for (int i = 0; i < 4; ++i) {
        (*s)[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }
}
unsigned Get32(const std::string &s, size_t at)
{
    unsigned v = 0;
    // Going from the last byte to the first leaves the byte at the lowest offset in the low bits.
    // The cast keeps a byte above 0x7F from being sign-extended over the others.
    for (int i = 3; i >= 0; --i) {
        v = (v << 8) | static_cast<unsigned char>(s[at + i]);
    }
    return v;
}
unsigned Get16(const std::string &s, size_t at)
{
    return static_cast<unsigned char>(s[at]) | (static_cast<unsigned char>(s[at + 1]) << 8);
}
// Replaces as many bytes as it writes, so the record keeps its length. No terminator is written;
// the zero fill of the record supplies it.
void PutText(std::string *s, size_t at, const std::string &text) { s->replace(at, text.size(), text); }
// The limit keeps a field that is filled to its last byte, and so has no terminator, from running
// into the next one.
std::string TextAt(const std::string &s, size_t at, size_t max) { return std::string(s.c_str() + at, strnlen(s.c_str() + at, max)); }

/* The clear text of a stored pass phrase under key number n, by the key rule "%s%d". */
std::string Decrypt(const std::string &field, unsigned n)
{
    char szKey[32];
    // The number is appended in decimal, so the same key text gives a different key for each key
    // number in the file head.
    snprintf(szKey, sizeof(szKey), "%s%u", kKeyText, n);
    u8 au8Out[32] = {0};
    u32 u32Len = 0;
    // A return of 1 means success. The fixed text returned otherwise matches no expected pass
    // phrase, so the comparison in the test fails and shows the cause.
    if (IVRA_AesDecrypt(reinterpret_cast<const u8 *>(field.data()), 32, au8Out, &u32Len, szKey) != 1) {
        return "<undecryptable>";
    }
    return std::string(reinterpret_cast<char *>(au8Out), u32Len);
}
std::string Encrypt(const std::string &clear, unsigned n)
{
    char szKey[32];
    snprintf(szKey, sizeof(szKey), "%s%u", kKeyText, n);
    u8 au8Out[48] = {0};
    u32 u32Len = 0;
    EXPECT_EQ(1u, IVRA_AesEncrypt(reinterpret_cast<const u8 *>(clear.data()), static_cast<u32>(clear.size()), au8Out,
                                  &u32Len, szKey));
    // The record gives a stored pass phrase exactly 32 bytes, from 36 to 68 and from 72 to 104 of
    // a user row, so any other length would not fit the layout.
    EXPECT_EQ(32u, u32Len);
    return std::string(reinterpret_cast<char *>(au8Out), 32);
}

/* The 4068-byte record: users at 76 + 104 i, targets at 700 + 28 t. */
struct UserRow {
    std::string name;
    // As the cases below use them, auth 0 is MD5 and 1 is SHA, and priv 2 is DES. OldRecord
    // ignores both numbers because the old form has no place for them.
    unsigned auth;
    std::string authPass;
    unsigned priv;
    std::string privPass;
};
struct TrapRow {
    std::string ip;
    unsigned port;
    // Kind 0 is an SNMPv1 target, 1 is v2c and 2 is v3. The user is an index into the user rows,
    // with 255 for none.
    unsigned kind;
    unsigned user;
};
std::string Record(unsigned version, unsigned port, const std::string &ro, const std::string &rw,
                   const std::vector<UserRow> &users, const std::vector<TrapRow> &traps)
{
    // The zero fill matters: it ends the texts, and it leaves unused rows and the rest of the
    // record empty.
    std::string r(4068, '\0');
    Put32(&r, 0, version);
    r[4] = static_cast<char>(users.size());
    r[5] = static_cast<char>(traps.size());
    Put16(&r, 8, port);
    PutText(&r, 12, ro);
    PutText(&r, 44, rw);
    for (size_t i = 0; i < users.size(); ++i) {
        // The second user starts at 180. Six rows end at 76 + 6 * 104 = 700, where the targets
        // begin, so a seventh would be written over them.
        size_t at = 76 + 104 * i;
        PutText(&r, at, users[i].name);
        Put32(&r, at + 32, users[i].auth);
        PutText(&r, at + 36, users[i].authPass);
        Put32(&r, at + 68, users[i].priv);
        PutText(&r, at + 72, users[i].privPass);
    }
    for (size_t t = 0; t < traps.size(); ++t) {
        // A row holds the address in 16 bytes, the port at 16, the kind at 20 and the user index
        // at 24; the second row starts at 728.
        size_t at = 700 + 28 * t;
        PutText(&r, at, traps[t].ip);
        Put16(&r, at + 16, traps[t].port);
        Put32(&r, at + 20, traps[t].kind);
        r[at + 24] = static_cast<char>(traps[t].user);
    }
    return r;
}
std::string Head(unsigned format, unsigned key)
{
    // These 32 bytes go before the 4068-byte record and make the 4100-byte file. The key number
    // has to be the one the record's pass phrases were encrypted with.
    std::string h(32, '\0');
    Put32(&h, 4, format);
    Put32(&h, 20, key);
    return h;
}
/* The 756-byte old record: users {name, auth, priv} of 96 bytes from 72, targets {ip, port} of 18 from 648. */
std::string OldRecord(unsigned version, unsigned port, const std::vector<UserRow> &users,
                      const std::vector<TrapRow> &traps)
{
    // Six users end at 72 + 6 * 96 = 648 and six targets at 648 + 6 * 18 = 756, so the old form is
    // full to its last byte.
    std::string r(756, '\0');
    Put32(&r, 0, version);
    r[4] = static_cast<char>(users.size());
    r[5] = static_cast<char>(traps.size());
    // The port sits at 6 here but at 8 in the longer record, and the communities move with it from
    // 8 and 40 to 12 and 44.
    Put16(&r, 6, port);
    PutText(&r, 8, "oldro");
    PutText(&r, 40, "oldrw");
    for (size_t i = 0; i < users.size(); ++i) {
        PutText(&r, 72 + 96 * i, users[i].name);
        PutText(&r, 72 + 96 * i + 32, users[i].authPass);
        PutText(&r, 72 + 96 * i + 64, users[i].privPass);
    }
    for (size_t t = 0; t < traps.size(); ++t) {
        PutText(&r, 648 + 18 * t, traps[t].ip);
        Put16(&r, 648 + 18 * t + 16, traps[t].port);
    }
    return r;
}

class SnmpSettingsTest : public zevtest::BoardTest {
protected:
    void SetUp() override
    {
        zevtest::BoardTest::SetUp();
        ASSERT_TRUE(zevtest::OpenRunLog(1));
        SnmpSetProductTexts(&kTexts);
        m_pMgmt = new CSnmpAgentUsrMgmt;
    }
    void TearDown() override
    {
        delete m_pMgmt;
        zevtest::BoardTest::TearDown();
    }
    // Null until SetUp gets past its assertion; TearDown runs even when that fails, and deleting
    // null does nothing.
    CSnmpAgentUsrMgmt *m_pMgmt = nullptr;
};

TEST_F(SnmpSettingsTest, DefaultsServeOnlySnmpV3WithOneV2cTargetAndNoFileIsMade)
{
    // The start succeeds without a file, while LoadSettings alone reports the same state as 0x6C01
    // in the next test.
    EXPECT_EQ(0, m_pMgmt->StartUserMgmt());
    EXPECT_EQ(2u, g_stSnmpSettings.u32Version);
    EXPECT_EQ(161u, g_stSnmpSettings.u16Port);
    EXPECT_STREQ("vgokt", g_stSnmpSettings.szRoCommunity);
    EXPECT_STREQ("bzeqom", g_stSnmpSettings.szRwCommunity);
    EXPECT_EQ(0u, g_stSnmpSettings.u8UserCount);
    ASSERT_EQ(1u, g_stSnmpSettings.u8TrapCount);
    EXPECT_STREQ("192.168.0.10", g_stSnmpSettings.astTraps[0].szIp);
    EXPECT_EQ(162u, g_stSnmpSettings.astTraps[0].u16Port);
    // Runs over the whole array, not just the one target in use, so the unused slots must hold the
    // same kind and "no user" values.
    for (const SnmpTrapTarget &t : g_stSnmpSettings.astTraps) {
        EXPECT_EQ(1u, t.u32Kind);
        EXPECT_EQ(255u, t.u8UserIndex);
    }
    EXPECT_FALSE(BoardFileExists(SNMP_SETTINGS_PATH)) << "not created while the defaults serve";
    EXPECT_EQ(48u, g_stSnmpSettingsHead.u32FormatVersion);
}

/* Each form of the file as the start finds it: what is read, what is written back. */
TEST_F(SnmpSettingsTest, EachFileFormIsReadAndWrittenBackInTheNewForm)
{
    const std::vector<UserRow> oldUsers = {{"alice", 0, "Passw0rd1", 0, "Privacy22"}};
    const std::vector<TrapRow> oldTraps = {{"10.1.2.3", 170, 0, 0}};
    // A bare record without a head, its pass phrases in clear text.
    const std::string rec4068 =
        Record(0, 1161, "pubro", "pubrw", {{"bob", 1, "Sha_pass1", 3, "Aes_pass2"}}, {{"10.9.9.9", 163, 2, 0}});
    const std::string rec4100 = Head(48, 1234) + Record(2, 161, "x", "y",
                                                        {{"carol", 1, Encrypt("Carol_pw1", 1234), 2,
                                                          Encrypt("Carol_pw2", 1234)}},
                                                        {{"10.0.0.7", 162, 1, 255}});
    // bRewritten tells whether the load must leave a 4100-byte file. The fields after it describe
    // the single user expected in that file, with the pass phrases as they read after decryption.
    struct Case {
        const char *pszName;
        bool bFile;
        std::string content;
        u16 u16Result;
        const char *pszLog;
        bool bRewritten;
        std::string user;
        unsigned auth, priv;
        std::string authClear, privClear;
    };
    // The length decides the form, so 4099 bytes, one short of the new form, are refused. A
    // missing file gives 0x6C01 and a refused one 0x6C02. The old form names no algorithms, and
    // its user comes back with auth 0 and priv 2.
    const Case astCases[] = {
        {"none", false, "", 0x6C01, nullptr, false, "", 0, 0, "", ""},
        {"empty", true, "", 0x6C02, "snmp config file length err", false, "", 0, 0, "", ""},
        {"old 756", true, OldRecord(0, 1170, oldUsers, oldTraps), 0, nullptr, true, "alice", 0, 2, "Passw0rd1",
         "Privacy22"},
        {"record 4068", true, rec4068, 0, nullptr, true, "bob", 1, 3, "Sha_pass1", "Aes_pass2"},
        {"new 4100", true, rec4100, 0, nullptr, true, "carol", 1, 2, "Carol_pw1", "Carol_pw2"},
        {"4099", true, rec4100.substr(0, 4099), 0x6C02, "config file err!", false, "", 0, 0, "", ""},
    };
    for (const Case &c : astCases) {
        SCOPED_TRACE(c.pszName);
        unlink(zevtest::HostPath(SNMP_SETTINGS_PATH).c_str());
        if (c.bFile) {
            WriteBoardFile(SNMP_SETTINGS_PATH, c.content);
        }
        // A new manager for each case, so that nothing loaded by the case before is carried over.
        delete m_pMgmt;
        m_pMgmt = new CSnmpAgentUsrMgmt;
        // Taken before the load, because a file with a head brings its own key number.
        const unsigned uFreshKey = g_stSnmpSettingsHead.u32KeyNumber;
        EXPECT_EQ(c.u16Result, m_pMgmt->LoadSettings());
        if (c.pszLog != nullptr) {
            EXPECT_TRUE(zevtest::WaitForLog(c.pszLog));
        }
        if (!c.bRewritten) {
            EXPECT_EQ(c.bFile, BoardFileExists(SNMP_SETTINGS_PATH));
            if (c.bFile) {
                EXPECT_EQ(c.content, ReadBoardFile(SNMP_SETTINGS_PATH)) << "a refused file is left as it is";
            }
            continue;
        }
        const std::string out = ReadBoardFile(SNMP_SETTINGS_PATH);
        // An assertion rather than an expectation, since the fixed offsets below need the full
        // length.
        ASSERT_EQ(4100u, out.size());
        EXPECT_EQ(48u, Get32(out, 4));
        const unsigned uKey = Get32(out, 20);
        // Files without a head are encrypted under the manager's own number; the 4100-byte file
        // keeps 1234, or its stored pass phrases could no longer be decrypted.
        EXPECT_EQ(std::string(c.pszName) == "new 4100" ? 1234u : uFreshKey, uKey);
        // Drops the head, so the offsets below are those of the record.
        const std::string r = out.substr(32);
        EXPECT_EQ(1u, static_cast<unsigned>(r[4]));
        EXPECT_EQ(c.user, TextAt(r, 76, 32));
        EXPECT_EQ(c.auth, Get32(r, 76 + 32));
        EXPECT_EQ(c.priv, Get32(r, 76 + 68));
        EXPECT_EQ(c.authClear, Decrypt(r.substr(76 + 36, 32), uKey));
        EXPECT_EQ(c.privClear, Decrypt(r.substr(76 + 72, 32), uKey));
        if (std::string(c.pszName) == "old 756") {
            EXPECT_EQ(1170u, Get16(r, 8));
            EXPECT_EQ("oldro", TextAt(r, 12, 32));
            EXPECT_EQ("10.1.2.3", TextAt(r, 700, 16));
            EXPECT_EQ(170u, Get16(r, 700 + 16));
            EXPECT_EQ(1u, Get32(r, 700 + 20)) << "old targets are SNMPv2c targets";
        }
        if (std::string(c.pszName) == "new 4100") {
            // The first user's pass phrase lies at 32 + 76 + 36 = 144 of the file, and its
            // encrypted bytes must come through unchanged.
            EXPECT_EQ(rec4100.substr(32 + 76 + 36, 32), r.substr(76 + 36, 32)) << "not encrypted again";
        }
        struct stat st;
        ASSERT_EQ(0, stat(zevtest::HostPath(SNMP_SETTINGS_PATH).c_str(), &st));
        // The file holds pass phrases, so just its owner may read and write it. The mask removes
        // the file type bits.
        EXPECT_EQ(0600u, st.st_mode & 0777u);
    }
}

TEST_F(SnmpSettingsTest, FileWithMoreThanSixUsersOrTargetsIsRefused)
{
    std::string rec = Record(2, 161, "a", "b", {}, {});
    // The length is that of a valid record, so the count alone causes the refusal; 7 is the first
    // value above the limit.
    rec[4] = 7;
    WriteBoardFile(SNMP_SETTINGS_PATH, rec);
    EXPECT_EQ(0x6C02, m_pMgmt->LoadSettings());
    // Back to a valid user count, so the second refusal can come from the target count alone.
    rec[4] = 0;
    // As a signed char, 200 reads as -56 and would pass a plain "more than six" test; the count
    // has to be taken as unsigned.
    rec[5] = static_cast<char>(200);
    WriteBoardFile(SNMP_SETTINGS_PATH, rec);
    EXPECT_EQ(0x6C02, m_pMgmt->LoadSettings());
}

TEST_F(SnmpSettingsTest, OlderClearPassPhraseTooLongToEncryptLeavesItsUserOut)
{
    // The first user's phrase has 16 characters. The targets name the users in reverse order,
    // which shows whether the indexes follow when a user is dropped.
    const std::string rec = Record(2, 161, "a", "b",
                                   {{"first", 0, "Sixteen_chars_16", 2, "Privacy22"}, {"second", 1, "Second_p1", 3, "Second_p2"}},
                                   {{"10.0.0.1", 162, 2, 1}, {"10.0.0.2", 162, 2, 0}});
    WriteBoardFile(SNMP_SETTINGS_PATH, rec);
    ASSERT_EQ(0, m_pMgmt->LoadSettings());
    EXPECT_TRUE(zevtest::WaitForLog("first left out"));
    const std::string r = ReadBoardFile(SNMP_SETTINGS_PATH).substr(32);
    EXPECT_EQ(1u, static_cast<unsigned>(r[4]));
    // The second user has moved up to row 0, so the first target's index must change from 1 to 0
    // to keep naming the same user.
    EXPECT_EQ("second", TextAt(r, 76, 32));
    const unsigned uKey = g_stSnmpSettingsHead.u32KeyNumber;
    EXPECT_EQ("Second_p1", Decrypt(r.substr(76 + 36, 32), uKey));
    EXPECT_EQ(0u, static_cast<unsigned char>(r[700 + 24])) << "the target keeps its user";
    EXPECT_EQ(255u, static_cast<unsigned char>(r[700 + 28 + 24])) << "the target of the left-out user has none";
}

TEST_F(SnmpSettingsTest, RollBackWritesTheOlderFormTheOldSoftwareReads)
{
    struct Case {
        const char *pszName;
        std::vector<UserRow> users;
        std::vector<TrapRow> traps;
        size_t uLen;
    };
    // The old form is chosen when it can hold everything. An SHA user or a v3 target has no place
    // in it, so either one alone leads to the 4068-byte record.
    const Case astCases[] = {
        {"no user, a v1 target", {}, {{"10.0.0.1", 162, 0, 255}}, 756},
        {"MD5/DES and v2c", {{"dave", 0, "Dave_pw01", 2, "Dave_pw02"}}, {{"10.0.0.1", 165, 1, 255}}, 756},
        {"an SHA user", {{"dave", 1, "Dave_pw01", 2, "Dave_pw02"}}, {{"10.0.0.1", 165, 1, 255}}, 4068},
        {"a v3 target", {{"dave", 0, "Dave_pw01", 2, "Dave_pw02"}}, {{"10.0.0.1", 165, 2, 0}}, 4068},
    };
    for (const Case &c : astCases) {
        SCOPED_TRACE(c.pszName);
        // A copy is encrypted so that c.users keeps the clear values for the comparisons below.
        std::vector<UserRow> enc = c.users;
        for (UserRow &u : enc) {
            u.authPass = Encrypt(u.authPass, 777);
            u.privPass = Encrypt(u.privPass, 777);
        }
        // Number 777 stands in the head as well as in the encryption, because the roll-back has to
        // decrypt the pass phrases.
        WriteBoardFile(SNMP_SETTINGS_PATH, Head(48, 777) + Record(0, 1161, "ro1", "rw1", enc, c.traps));
        EXPECT_EQ(0, CSnmpAgentUsrMgmt::SettingsRollback("new", 3, "old", 3));
        const std::string out = ReadBoardFile(SNMP_SETTINGS_PATH);
        ASSERT_EQ(c.uLen, out.size());
        if (c.uLen == 756) {
            EXPECT_EQ(1161u, Get16(out, 6));
            EXPECT_EQ("ro1", TextAt(out, 8, 32));
            EXPECT_EQ("10.0.0.1", TextAt(out, 648, 16));
            if (!c.users.empty()) {
                EXPECT_EQ("dave", TextAt(out, 72, 32));
                EXPECT_EQ("Dave_pw01", TextAt(out, 72 + 32, 32)) << "clear pass phrases in the old form";
                EXPECT_EQ("Dave_pw02", TextAt(out, 72 + 64, 32));
            }
        } else {
            // Offsets start at the record itself, since this form has no head. Both cases that
            // come here have a user, so users[0] exists.
            EXPECT_EQ("dave", TextAt(out, 76, 32));
            EXPECT_EQ("Dave_pw01", TextAt(out, 76 + 36, 32));
            EXPECT_EQ(c.users[0].auth, Get32(out, 76 + 32));
        }
        /* what the roll-back leaves, this software reads back */
        delete m_pMgmt;
        m_pMgmt = new CSnmpAgentUsrMgmt;
        EXPECT_EQ(0, m_pMgmt->LoadSettings());
        EXPECT_EQ(4100u, ReadBoardFile(SNMP_SETTINGS_PATH).size());
    }
    unlink(zevtest::HostPath(SNMP_SETTINGS_PATH).c_str());
    EXPECT_EQ(0, CSnmpAgentUsrMgmt::SettingsRollback("new", 3, "old", 3)) << "no file: nothing to convert";
    EXPECT_FALSE(BoardFileExists(SNMP_SETTINGS_PATH));
    // Twenty bytes match none of the forms: the roll-back reports 1 and must leave the file as it
    // was.
    WriteBoardFile(SNMP_SETTINGS_PATH, std::string(20, 'x'));
    EXPECT_EQ(1, CSnmpAgentUsrMgmt::SettingsRollback("new", 3, "old", 3));
    EXPECT_EQ(std::string(20, 'x'), ReadBoardFile(SNMP_SETTINGS_PATH));
}

TEST_F(SnmpSettingsTest, ChangeKindsCopyOnlyTheirParts)
{
    ASSERT_EQ(0, m_pMgmt->StartUserMgmt());
    // The same struct goes into every save below and differs from the defaults in each part, so
    // whatever a save copies beyond its kind shows up.
    SnmpSettings stNew{};
    stNew.u32Version = 1;
    stNew.u16Port = 2161;
    snprintf(stNew.szRoCommunity, sizeof(stNew.szRoCommunity), "newro");
    stNew.u8UserCount = 1;
    snprintf(stNew.astUsers[0].szName, sizeof(stNew.astUsers[0].szName), "eve");
    stNew.u8TrapCount = 0;
    ASSERT_EQ(0, m_pMgmt->SaveSettings(SNMP_CHANGE_COMMUNITIES, &stNew));
    // The port moves from the default 161 to 2161. It belongs to the communities part, so this
    // save sets the mark.
    EXPECT_EQ(1u, m_pMgmt->IsPortChanged());
    EXPECT_STREQ("newro", g_stSnmpSettings.szRoCommunity);
    EXPECT_EQ(0u, g_stSnmpSettings.u8UserCount) << "users untouched by a community change";
    EXPECT_EQ(1u, g_stSnmpSettings.u8TrapCount) << "targets untouched";
    ASSERT_EQ(0, m_pMgmt->SaveSettings(SNMP_CHANGE_USERS, &stNew));
    // The mark describes the latest save, and a change of users leaves the port alone.
    EXPECT_EQ(0u, m_pMgmt->IsPortChanged());
    EXPECT_EQ(1u, g_stSnmpSettings.u8UserCount);
    ASSERT_EQ(0, m_pMgmt->SaveSettings(SNMP_CHANGE_TRAPS, &stNew));
    EXPECT_EQ(0u, g_stSnmpSettings.u8TrapCount);
    ASSERT_EQ(0, m_pMgmt->SaveSettings(SNMP_CHANGE_RESET, &stNew));
    // A reset takes nothing from stNew: the port returns to 161, not to the 2161 passed in.
    EXPECT_EQ(161u, g_stSnmpSettings.u16Port);
    const std::string out = ReadBoardFile(SNMP_SETTINGS_PATH);
    ASSERT_EQ(4100u, out.size());
    // The port is at 8 in the record and so at 40 in the file, after the head.
    EXPECT_EQ(161u, Get16(out, 32 + 8));
}

/* A power cut at any write of a save leaves the old file or the new one. */
TEST_F(SnmpSettingsTest, PowerCutDuringSaveLeavesOldOrNewFile)
{
    const std::string before = Head(48, 99) + Record(1, 161, "before", "rw", {}, {});
    // The first function puts the old file in place, the second does the load and save that get
    // cut, and the third checks what is left after the cut at point n.
    u32 u32Points = zevtest::ForEachKillPoint(
        [&] { WriteBoardFile(SNMP_SETTINGS_PATH, before); },
        [&] {
            CSnmpAgentUsrMgmt stMgmt;
            (void)stMgmt.LoadSettings();
            // Starts from the loaded settings, so the read-only community is the one value that
            // tells the new file from the old.
            SnmpSettings stNew = g_stSnmpSettings;
            snprintf(stNew.szRoCommunity, sizeof(stNew.szRoCommunity), "after");
            (void)stMgmt.SaveSettings(SNMP_CHANGE_COMMUNITIES, &stNew);
        },
        [&](u32 n) {
            const std::string now = ReadBoardFile(SNMP_SETTINGS_PATH);
            // Both files are 4100 bytes long, so any other length means a partly written file.
            ASSERT_EQ(4100u, now.size()) << "kill point " << n;
            const std::string ro = TextAt(now, 32 + 12, 32);
            EXPECT_TRUE(ro == "before" || ro == "after") << n << ": " << ro;
        });
    // Without a single kill point nothing was checked, so the test is marked as skipped instead of
    // passed.
    if (u32Points == 0) {
        GTEST_SKIP() << "this machine cannot trace a child";
    }
}

TEST(SnmpTextTest, PassPhraseRule)
{
    struct Case {
        const char *pszText;
        u16 u16Refused;
    };
    // The function returns 1 for a refused text, despite its name. A text needs two classes out of
    // lower case, upper case, digits and underscore, and must not be one part repeated to its full
    // length. Length is not part of this rule: "abAB" has four characters and passes.
    const Case astCases[] = {
        {"abcdefgh", 1},     /* one class */
        {"ABCDEFGH", 1},
        {"12345678", 1},
        {"abcdefg1", 0},     /* lower case and a digit, no repetition */
        {"abc_defg", 0},
        {"aB3aB3aB", 0},     /* "aB3" three times is 9, not 8 */
        {"aB3xyaB3xy", 1},   /* one five-character part written twice */
        {"abAB", 0},
        {"abab", 1},
        {"a1a1a1a1", 1},
        {"!!!!!!!!", 1},     /* other characters count for no class */
    };
    for (const Case &c : astCases) {
        EXPECT_EQ(c.u16Refused, SnmpIsPassAcceptable(c.pszText)) << c.pszText;
    }
}

TEST(SnmpTextTest, OnlyPlainWordsGoIntoTheConfiguration)
{
    struct Case {
        const char *pszText;
        u16 u16Plain;
    };
    // A space, quote, backslash, "#" or control character could end a word or begin a new
    // directive, as the line break before "rwcommunity" would. Signs such as "$" and "!" are
    // allowed, while an empty text and bytes outside ASCII are not.
    const Case astCases[] = {
        {"public", 1}, {"Pa$$w0rd!", 1}, {"", 0}, {"a b", 0}, {"a\nrwcommunity b", 0}, {"a\"b", 0},
        {"a'b", 0},    {"a\\b", 0},      {"a#b", 0}, {"a\tb", 0}, {"\x7f", 0}, {"\xc3\xa9", 0},
        {"0123456789abcdef", 0},   /* 16 characters, one more than allowed */
        {"0123456789abcde", 1},
    };
    for (const Case &c : astCases) {
        // The limit of 15 is inclusive: the 15-character word passes and the one with 16 fails.
        EXPECT_EQ(c.u16Plain, SnmpIsPlainWord(c.pszText, 15)) << c.pszText;
    }
}

}  // namespace
