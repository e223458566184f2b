/*
 * The product's hooks of the SNMP agent against a scripted equipment and
 * performance side: the switch pairs' operate values, cooling modes, the
 * cabinet, the door, the version text, the performance read, the sets that
 * wait for the equipment manager's answer, and the naming file of inputs
 * and relays.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "board_fixture.h"
#include "ivra_cfg.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "messages.h"
#include "msg_manager.h"
#include "qta.h"
#include "run_log.h"
#include "snmp_product_hooks.h"
#include "snmp_script.h"

namespace hookstest {

using snmptest::F32le;
using snmptest::Le16;
using snmptest::Le32;
using snmptest::NoReply;
using snmptest::Reply;
using snmptest::Request;
using snmptest::ScriptedPeer;
using snmptest::U16s;

// The name arrays have CFG_LANGUAGES entries, so the text is repeated for each position. Every
// language then yields the same name, and the tests do not depend on which one is chosen.
#define NINE(text) text, text, text, text, text, text, text, text, text

const char *const kNames[CFG_LANGUAGES] = {NINE("Setting")};
const char *const kRelay1[CFG_LANGUAGES] = {NINE("Alarm Relay 1")};
const char *const kRelay2[CFG_LANGUAGES] = {NINE("Fan Relay")};
/* the cooling devices' settings: 0x2030 a float of one decimal, 0x2031 a u32 */
#define HOOK_SETTING(id, type, decimals, names) \
    {id, CFG_BITS(0, type), decimals, names, names, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}
// The type and decimals given here decide the scaling: 0x2030 turns 21.5 into 215 and a set of 235
// into a float near 23.5, while 0x2031 passes 30 as it is. 0x2013 is the mode that selects between
// the two.
const CfgSettingItem kCoolingItems[] = {
    HOOK_SETTING(0x2030, CFG_TYPE_FLOAT, 1, kNames),
    HOOK_SETTING(0x2031, CFG_TYPE_U32, 0, kNames),
    HOOK_SETTING(0x2013, CFG_TYPE_U32, 0, kNames),
};
const CfgTypeRecord kCoolingGroup = {0x800B, 9, nullptr, nullptr, 0, nullptr, 3, kCoolingItems};
/* the system's items: a float hourly value of two decimals and the relays' name signals */
const CfgControlItem kSystemControls[] = {
    {0x3101, CFG_BITS(0, CFG_TYPE_FLOAT), 2, 0, nullptr, kNames, nullptr, nullptr, nullptr},
};
const CfgSampleItem kSystemSamples[] = {
    {0x1133, CFG_BITS(0, CFG_TYPE_FLOAT), 1, nullptr, kNames, nullptr, nullptr, nullptr},
    {0x1103, CFG_BITS(0, CFG_TYPE_FLOAT), 1, nullptr, kNames, nullptr, nullptr, nullptr},
};
// These signals carry names rather than values for the tests: the last triple of each relay row in
// g_astRows points to 0x2430 or 0x2431, and the default relay names in the naming file come from
// there.
const CfgSettingItem kSystemSettings[] = {
    HOOK_SETTING(0x2430, CFG_TYPE_U32, 0, kRelay1),
    HOOK_SETTING(0x2431, CFG_TYPE_U32, 0, kRelay2),
};
#undef HOOK_SETTING
// Each count stands before its array, in the order samples, settings, controls. An item added to
// an array is not registered until its count is raised too.
const CfgTypeRecord kSystemGroup = {0x8001, 9, nullptr, nullptr, 2, kSystemSamples, 2, kSystemSettings, 1,
                                    kSystemControls};
/* two relays the registry names; row 0 is "no relay" */
CfgDoRow g_astRows[3] = {
    {0x8001, 1, 0, 0, 0, {0}, {0}},
    {0x8001, 1, 0x2350, 0xBF00, 0, {0x8001, 1, 0x2391}, {0x8001, 1, 0x2430}},
    {0x8001, 1, 0x2351, 0xBF01, 0, {0x8001, 1, 0x2392}, {0x8001, 1, 0x2431}},
};
// The count of 3 includes the "no relay" row, so row 1 is the relay with index 0 in the naming
// file and row 2 the one with index 1.
const CfgDoTable kDoTable = {3, 0, g_astRows, nullptr, {}};
/* inputs 1 and 2 named by the registry: the first name the longer one */
const CfgRenameEntry kInputs[6] = {
    {0, "Door contact of cabinet", {}, {0, 0, 0}}, {1, "Smoke", {}, {0, 0, 0}}, {2, "DIN3", {}, {0, 0, 0}},
    {3, "DIN4", {}, {0, 0, 0}},                    {4, "DIN5", {}, {0, 0, 0}},  {5, "DIN6", {}, {0, 0, 0}},
};
// The six names stand in for inputs beyond the six the registry names: input index 6 takes the
// first, index 11 the last, "DOOR".
const SnmpProductHookCfg kCfg = {"ZEV V100R001C00SPC000", {"LIGT", "INRS", "BTEMP", "WATER", "SMOKE", "DOOR"}};

// Builds the fixed name field, padded with zeros. The copy is not bounded, so a name must fit in
// 64 bytes, and one of 64 would leave no terminator.
std::string Name64(const std::string &name)
{
    std::string s(64, '\0');
    memcpy(&s[0], name.data(), name.size());
    return s;
}
// One record of the naming file: kind and index of two bytes each, then the name, 2 + 2 + 64 = 68
// bytes. Kind 0xEF is an input and 0xFF a relay; the index counts from 0.
std::string Record(unsigned kind, unsigned index, const std::string &name) { return U16s({kind, index}) + Name64(name); }

// Each test scripts m_values and the two answer flags, then calls GetNumber or Set. Those run one
// hook against a peer that answers through Respond and leave the traffic in m_requests, which
// holds the last such call and not a sum.
class SnmpHooksTest : public zevtest::BoardTest {
protected:
    void SetUp() override
    {
        zevtest::BoardTest::SetUp();
        ASSERT_TRUE(zevtest::OpenRunLog(1));
        ASSERT_EQ(0u, IVRA_MsgManagerInit());
        u32 u32Task = 0;
        // The user module needs a task to be registered to. It idles, so log messages sent to the
        // module stay queued until a test drains them.
        ASSERT_EQ(0u, QTA_TaskCreate("USERS", &u32Task, zevtest::IdleTask, 20, 0, 0, nullptr));
        ASSERT_EQ(0u, IVRA_MsgModuleReg(IVRA_MODULE_USER, u32Task, 0x1, 64));
        CIvraCfgModule *pCfg = CIvraCfgModule::GetInstance();
        pCfg->ResetForTest();
        ASSERT_EQ(0, pCfg->RegisterItem(&kCoolingGroup));
        ASSERT_EQ(0, pCfg->RegisterItem(&kSystemGroup));
        pCfg->SetDoTable(&kDoTable);
        ASSERT_EQ(0, pCfg->LoadModifiedNames(kInputs, 6, 9));
        SnmpSetProductHookCfg(&kCfg);
        // The requester's name is expected at the start of the operation log that a rename sends.
        snprintf(SnmpRequesterName, sizeof(SnmpRequesterName), "%s", "bob");
    }
    void TearDown() override
    {
        // The hook configuration and the registry outlive a test, so both are reset before the
        // base fixture is taken down; otherwise the next test would start with these tables.
        SnmpSetProductHookCfg(nullptr);
        CIvraCfgModule::GetInstance()->ResetForTest();
        zevtest::BoardTest::TearDown();
    }
    /* The equipment side: signal values by (equipment, signal), the set answer, the hourly value. */
    snmptest::Answer Respond(const Request &r)
    {
        // A request with any other sequence gets no answer, so a hook that stopped asking with
        // sequence 0 would fail its reads and sets here.
        if (r.seq != 0) {
            return NoReply();
        }
        if (r.type == IVRA_MSG_EQ_QUERY_SIG) {
            // The bytes go through u8 first because char may be signed: the high byte of 0x800A is
            // 0x80, which would otherwise be extended with ones.
            const u16 u16Equip = static_cast<u16>(static_cast<u8>(r.payload[0]) | (static_cast<u8>(r.payload[1]) << 8));
            const u16 u16Sig = static_cast<u16>(static_cast<u8>(r.payload[4]) | (static_cast<u8>(r.payload[5]) << 8));
            auto it = m_values.find({u16Equip, u16Sig});
            if (it == m_values.end()) {
                // A signal absent from m_values is answered with status 1 alone. Leaving a signal
                // out is thus how a test scripts a failed reading.
                return Reply(Le16(1));
            }
            // The answer is status 0, equipment, 1, signal and the length of the value, then the
            // value itself. The length comes from the stored bytes, so Le32 and F32le values both
            // give 4.
            return Reply(U16s({0, u16Equip, 1, u16Sig, static_cast<unsigned>(it->second.size())}) + it->second);
        }
        if (r.type == IVRA_MSG_EQ_SET_SIG) {
            if (!m_bSetAnswer) {
                return NoReply();
            }
            /* {0; equipment; 1; signal; 1 set}, or {1} refused */
            return Reply(m_bSetAccepted ? Le16(0) + r.payload.substr(0, 2) + Le16(1) + r.payload.substr(4, 2) + Le16(1)
                                        : Le16(1));
        }
        if (r.type == IVRA_MSG_PERF_GET) {
            // std::string(1, 6) is a single byte of value 6, not six bytes. It sits between the
            // signal and the four zero bytes; the length 4 and the float follow.
            return Reply(U16s({0, 1, 0x3101}) + std::string(1, 6) + Le32(0) + Le16(4) + F32le(12.345f));
        }
        return NoReply();
    }
    u32 GetNumber(const std::string &text, u16 u16EquipId = 1)
    {
        ScriptedPeer peer([this](const Request &r) { return Respond(r); });
        SnmpHookRecord stRecord = Hook(text, u16EquipId);
        u8 au8Value[128];
        // The fill shows whether the hook wrote at all: an untouched value comes back as
        // 0xEEEEEEEE, which could not be told from a real reading if the buffer were zeroed.
        memset(au8Value, 0xEE, sizeof(au8Value));
        EXPECT_EQ(0, SnmpProductGetValue(&stRecord, au8Value));
        u32 u32Value = 0;
        memcpy(&u32Value, au8Value, 4);
        // The requests are copied out because the peer ends with this call.
        m_requests = peer.requests;
        return u32Value;
    }
    static SnmpHookRecord Hook(const std::string &text, u16 u16EquipId)
    {
        SnmpHookRecord stRecord{};
        stRecord.sourceKind = 12;
        stRecord.equipId = u16EquipId;
        snprintf(stRecord.text, sizeof(stRecord.text), "%s", text.c_str());
        return stRecord;
    }
    u16 Set(const std::string &text, u32 u32Value, u16 u16EquipId = 1)
    {
        ScriptedPeer peer([this](const Request &r) { return Respond(r); });
        SnmpHookRecord stRecord = Hook(text, u16EquipId);
        u8 au8Value[128] = {0};
        memcpy(au8Value, &u32Value, 4);
        const u16 u16Ret = SnmpProductSetValue(&stRecord, au8Value);
        m_requests = peer.requests;
        return u16Ret;
    }
    // Picks the sets out of the last call's traffic, since a hook may first query the signals it
    // needs to decide what to send.
    std::vector<Request> Sets() const
    {
        std::vector<Request> out;
        for (const Request &r : m_requests) {
            if (r.type == IVRA_MSG_EQ_SET_SIG) {
                out.push_back(r);
            }
        }
        return out;
    }
    std::map<std::pair<u16, u16>, std::string> m_values;
    bool m_bSetAnswer = true;
    bool m_bSetAccepted = true;
    std::vector<Request> m_requests;
};

TEST_F(SnmpHooksTest, TheSwitchPairsOperateValue)
{
    // The first signal decides when it reads 1, whatever the second holds. When it reads 0, the
    // second gives 2 for 1, 3 for 0 and 255 for anything else; a first signal of 2 gives 255 at
    // once.
    const struct {
        bool bFirst;
        u32 u32First;
        bool bSecond;
        u32 u32Second;
        u32 u32Value;
    } kCases[] = {
        {true, 1, true, 7, 1}, {true, 1, false, 0, 1}, {true, 0, true, 1, 2}, {true, 0, true, 0, 3},
        {true, 0, true, 5, 255}, {true, 2, true, 0, 255},
        /* a reading that fails counts as 0 */
        {false, 0, true, 1, 2}, {false, 0, false, 0, 3},
    };
    for (const auto &c : kCases) {
        m_values.clear();
        if (c.bFirst) {
            m_values[{4, 0x2301}] = Le32(c.u32First);
        }
        if (c.bSecond) {
            m_values[{4, 0x2302}] = Le32(c.u32Second);
        }
        EXPECT_EQ(c.u32Value, GetNumber("[0x8004,0,0x2301,0x2302]")) << c.u32First << "," << c.u32Second;
        ASSERT_FALSE(m_requests.empty());
        EXPECT_EQ(IVRA_MODULE_EQUIP_MANAGER, m_requests[0].dst);
        EXPECT_EQ(0, m_requests[0].seq) << "the hooks ask with sequence 0";
        // The record names equipment 1, yet the query goes to equipment 4: for this type the hook
        // does not use the record's equipment.
        EXPECT_EQ(U16s({4, 1, 0x2301}), m_requests[0].payload);
    }
}

TEST_F(SnmpHooksTest, SwitchingThePairWaitsForTheEquipmentManager)
{
    m_values[{4, 0x2301}] = Le32(0);
    m_values[{4, 0x2302}] = Le32(1);
    EXPECT_EQ(0, Set("[0x8004,0,0x2301,0x2302]", 1));
    ASSERT_EQ(1u, Sets().size());
    EXPECT_EQ(0, Sets()[0].seq);
    EXPECT_EQ(U16s({4, 1, 0x2301, 4}) + Le32(1), Sets()[0].payload);
    // Respond does not store what is set, so the pair still reads 0 and 1, an operate value of 2,
    // for this set and the next.
    EXPECT_EQ(0, Set("[0x8004,0,0x2301,0x2302]", 2));
    EXPECT_EQ(U16s({4, 1, 0x2302, 4}) + Le32(1), Sets().at(0).payload);
    EXPECT_EQ(0, Set("[0x8004,0,0x2301,0x2302]", 3)) << "closed by the second: the second opens";
    EXPECT_EQ(U16s({4, 1, 0x2302, 4}) + Le32(0), Sets().at(0).payload);
    m_values[{4, 0x2301}] = Le32(2);
    EXPECT_EQ(1, Set("[0x8004,0,0x2301,0x2302]", 3)) << "an operate value of 255: nothing is sent, and that fails";
    EXPECT_TRUE(Sets().empty());
    // 7 is none of the operate values 1 to 3 that can be set, so it fails without a set being
    // sent.
    EXPECT_EQ(1, Set("[0x8004,0,0x2301,0x2302]", 7));
    EXPECT_TRUE(Sets().empty());
    m_bSetAccepted = false;
    EXPECT_EQ(1, Set("[0x8004,0,0x2301,0x2302]", 1)) << "a refused set fails";
    m_bSetAccepted = true;
    m_bSetAnswer = false;
    EXPECT_EQ(1, Set("[0x8004,0,0x2301,0x2302]", 1)) << "an unanswered set fails";
}

TEST_F(SnmpHooksTest, CoolingDevicesByTheirMode)
{
    m_values[{555, 0x2030}] = F32le(21.5f);
    m_values[{555, 0x2031}] = Le32(30);
    m_values[{555, 0x2013}] = Le32(1);
    EXPECT_EQ(215u, GetNumber("[0x800B,0,0x2030,0x2031]")) << "mode 1: the first signal, tenths";
    m_values[{555, 0x2013}] = Le32(2);
    EXPECT_EQ(30u, GetNumber("[0x800B,0,0x2030,0x2031]")) << "mode 2: the second";
    m_values[{555, 0x2013}] = Le32(3);
    // GetNumber also expects a return of 0, so an unknown mode is a success for a read although
    // nothing is written, while the set below fails.
    EXPECT_EQ(0xEEEEEEEEu, GetNumber("[0x800B,0,0x2030,0x2031]")) << "mode 3 leaves the value";
    EXPECT_EQ(1, Set("[0x800B,0,0x2030,0x2031]", 200)) << "mode 3: the set fails";
    EXPECT_TRUE(Sets().empty());
    m_values[{555, 0x2013}] = Le32(1);
    EXPECT_EQ(0, Set("[0x800B,0,0x2030,0x2031]", 235));
    ASSERT_EQ(1u, Sets().size());
    // Payloads are compared byte for byte, so the expected float is formed as 235 * 0.1f; a
    // literal 23.5f might differ in its last bit.
    EXPECT_EQ(U16s({555, 1, 0x2030, 4}) + F32le(235 * 0.1f), Sets()[0].payload);
    m_values[{555, 0x2013}] = Le32(2);
    EXPECT_EQ(1, Set("[0x800B,0,0x2030,0x2031]", 35)) << "a setting that is no float: nothing sent, a failure";
    EXPECT_TRUE(Sets().empty());
}

TEST_F(SnmpHooksTest, CabinetDoorVersionAcKindAndHourlyValues)
{
    m_values[{9, 0x2010}] = Le32(2);
    m_values[{9, 0x1011}] = Le32(11);
    m_values[{9, 0x1012}] = Le32(12);
    EXPECT_EQ(12u, GetNumber("[0x8022,0,0x1011,0x1012]", 9)) << "the cabinet of the record's equipment, kind 2";
    // The door is asked at equipment 0x800A, the type number itself, and the two zero signals of
    // the text play no part. The state reads one higher than the signal: 1 gives 2 and 0 gives 1.
    m_values[{0x800A, 0x1001}] = Le32(1);
    EXPECT_EQ(2u, GetNumber("[0x800A,0,0x0,0x0]"));
    m_values[{0x800A, 0x1001}] = Le32(0);
    EXPECT_EQ(1u, GetNumber("[0x800A,0,0x0,0x0]"));
    m_values[{1, 0x1133}] = F32le(231.2f);
    m_values[{1, 0x1103}] = F32le(229.9f);
    m_values[{1, 0x2021}] = Le32(2);
    EXPECT_EQ(2312u, GetNumber("[0x8001,0,0x1133,0x1103]")) << "three-phase: the first";
    m_values[{1, 0x2021}] = Le32(0);
    EXPECT_EQ(2299u, GetNumber("[0x8001,0,0x1133,0x1103]"));
    // 12.345 at two decimals is 1234.5 and must come out as 1234; ScaleFloat, which rounds halves
    // away from zero, would give 1235.
    EXPECT_EQ(1234u, GetNumber("[0x8001,0,0x3101,0x0]")) << "an hourly value, truncated at its decimals";
    ASSERT_EQ(1u, m_requests.size());
    EXPECT_EQ(IVRA_MODULE_PERFORMANCE, m_requests[0].dst);
    EXPECT_EQ(U16s({1, 0x3101}) + std::string(1, 6), m_requests[0].payload);
    {
        ScriptedPeer peer([this](const Request &r) { return Respond(r); });
        SnmpHookRecord stRecord = Hook("[0x8001,0,0x11,0x11]", 1);
        u8 au8Value[128];
        memset(au8Value, 0xEE, sizeof(au8Value));
        ASSERT_EQ(0, SnmpProductGetValue(&stRecord, au8Value));
        // The text has 21 characters, so comparing 22 also checks that the hook wrote the
        // terminator over the 0xEE fill.
        EXPECT_EQ(std::string("ZEV V100R001C00SPC000") + '\0', std::string(reinterpret_cast<char *>(au8Value), 22));
        EXPECT_TRUE(peer.requests.empty());
    }
    EXPECT_EQ(1, SnmpProductGetValue(nullptr, nullptr));
    SnmpHookRecord stOther = Hook("[0x8001,0,0x11,0x11]", 1);
    stOther.sourceKind = 13;
    u8 au8Value[128] = {0};
    // A record of another kind is no error: the hook returns 0 and leaves the buffer as it was.
    EXPECT_EQ(0, SnmpProductGetValue(&stOther, au8Value));
    EXPECT_EQ(0, au8Value[0]) << "only kind 12 is the product's";
}

TEST_F(SnmpHooksTest, FirstAccessWritesTheDefaultNamesWhole)
{
    m_values[{1, 0x1197}] = Le32(4);
    {
        ScriptedPeer peer([this](const Request &r) { return Respond(r); });
        char szName[64];
        // Indexes count from 0 here, so 1 is DI 2. This first read also creates the naming file,
        // with as many inputs as signal 0x1197 reports.
        ASSERT_EQ(0, SnmpProductGetDoDiName(SNMP_KIND_DI, 1, szName));
        EXPECT_STREQ("Smoke", szName) << "DI 2's name from the registry, though DI 1's was longer";
    }
    const std::string file = zevtest::ReadBoardFile(SNMP_DO_DI_RECORD_PATH);
    // 4 inputs and 12 relays make 16 records of 68 bytes, 1088 in all.
    ASSERT_EQ(1088u, file.size()) << "4 inputs and 12 relays";
    std::string want = Record(0xEF, 0, "Door contact of cabinet") + Record(0xEF, 1, "Smoke") + Record(0xEF, 2, "DIN3") +
                       Record(0xEF, 3, "DIN4") + Record(0xFF, 0, "Alarm Relay 1") + Record(0xFF, 1, "Fan Relay");
    for (unsigned i = 2; i < 12; ++i) {
        // The registry names two relays; the others get "Relay" and their number from 1, so index
        // 2 becomes "Relay3".
        want += Record(0xFF, i, "Relay" + std::to_string(i + 1));
    }
    EXPECT_EQ(want, file);
    EXPECT_FALSE(zevtest::BoardFileExists("/home/sys_cfg/.snmp_do_di_record.ivra.tmp"));
    /* more inputs than twelve: twelve, the last six by the product's names; a file there is kept */
    m_values[{1, 0x1197}] = Le32(14);
    ScriptedPeer peer([this](const Request &r) { return Respond(r); });
    char szName[64];
    ASSERT_EQ(0, SnmpProductGetDoDiName(SNMP_KIND_DI, 0, szName));
    EXPECT_EQ(file, zevtest::ReadBoardFile(SNMP_DO_DI_RECORD_PATH));
    // The file is built only when it is missing, so it must be removed before the new input count
    // can take effect.
    ASSERT_EQ(0, BRD_Unlink(SNMP_DO_DI_RECORD_PATH));
    ASSERT_EQ(0, SnmpProductGetDoDiName(SNMP_KIND_DI, 11, szName));
    EXPECT_STREQ("DOOR", szName);
    EXPECT_EQ(24u * 68u, zevtest::ReadBoardFile(SNMP_DO_DI_RECORD_PATH).size());
    // Index 12 is refused although the signal reports 14 inputs, because the count is cut to
    // twelve.
    EXPECT_EQ(1, SnmpProductGetDoDiName(SNMP_KIND_DI, 12, szName));
}

TEST_F(SnmpHooksTest, RenamesChangeAnExistingRecordOnly)
{
    m_values[{1, 0x1197}] = Le32(12);
    ScriptedPeer peer([this](const Request &r) { return Respond(r); });
    char szName[64];
    // Reading any name creates the file, which must exist before a rename can change a record in
    // it.
    ASSERT_EQ(0, SnmpProductGetDoDiName(SNMP_KIND_RELAY, 0, szName));
    const std::string before = zevtest::ReadBoardFile(SNMP_DO_DI_RECORD_PATH);
    ASSERT_EQ(24u * 68u, before.size());
    (void)zevtest::DrainMessages(IVRA_MODULE_USER, 0);
    /* DO 3 to Fan through the set hook of its relay-table row */
    SnmpHookRecord stRecord = Hook("[0x8001,0,0xFF,0xFF]", 3);
    u8 au8Value[128] = {0};
    memcpy(au8Value, "Fan", 3);
    ASSERT_EQ(0, SnmpProductSetValue(&stRecord, au8Value));
    std::string want = before;
    // The relays follow the 12 inputs, so DO 3, index 2, is record 14 and starts at byte 952. The
    // record's equipment number 3 counts from 1, the index in the file from 0.
    want.replace((12 + 2) * 68, 68, Record(0xFF, 2, "Fan"));
    EXPECT_EQ(want, zevtest::ReadBoardFile(SNMP_DO_DI_RECORD_PATH));
    const std::vector<zevtest::Reply> logs = zevtest::DrainMessages(IVRA_MODULE_USER, 0);
    ASSERT_EQ(1u, logs.size());
    EXPECT_EQ("bob", logs[0].payload.substr(0, 3));
    // The requester's name lies at the start of the payload, a byte of value 10 at offset 24, and
    // the text from offset 25 up to its terminator.
    EXPECT_EQ(10, logs[0].payload[24]);
    EXPECT_EQ("Modify SNMP Set DO3->Fan.", std::string(logs[0].payload.c_str() + 25));
    /* the get hook reads it back */
    memset(au8Value, 0, sizeof(au8Value));
    ASSERT_EQ(0, SnmpProductGetValue(&stRecord, au8Value));
    EXPECT_STREQ("Fan", reinterpret_cast<char *>(au8Value));
    /* DI 13 when there are 12: refused, nothing written */
    stRecord = Hook("[0x8001,0,0xEF,0xEF]", 13);
    // Five bytes take the terminator along, as the buffer still holds the name read back above.
    memcpy(au8Value, "Pump", 5);
    EXPECT_EQ(1, SnmpProductSetValue(&stRecord, au8Value));
    EXPECT_EQ(want, zevtest::ReadBoardFile(SNMP_DO_DI_RECORD_PATH));
    // The same input as through the hook, now by its index: number 13 there is index 12 here.
    // Neither refusal may leave a log message.
    EXPECT_EQ(1, SnmpProductSetDoDiName(SNMP_KIND_DI, 12, "Pump"));
    EXPECT_TRUE(zevtest::DrainMessages(IVRA_MODULE_USER, 0).empty());
    /* a name of 63 characters at most */
    ASSERT_EQ(0, SnmpProductSetDoDiName(SNMP_KIND_DI, 0, std::string(80, 'n').c_str()));
    ASSERT_EQ(0, SnmpProductGetDoDiName(SNMP_KIND_DI, 0, szName));
    // The 80 characters are cut to 63, which leaves the last byte of the 64-byte field for the
    // terminator.
    EXPECT_EQ(std::string(63, 'n'), szName);
}

}  // namespace hookstest
