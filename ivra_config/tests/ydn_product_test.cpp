/*
 * The product's YDN command set with the server, in one process and run by
 * hand: frames go to the server as the YDN port task sends them, the
 * internal requests are read from the peers' queues (equipment manager 1,
 * alarm manager 2, user manager 4, time manager 7, port 15) and answered
 * by the test with planted values, and the answers are read back as the
 * port task gets them. The expected bytes are the layouts of the product's
 * commands: integers high byte first, floats least significant byte first,
 * blanks as blanks.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "board_fixture.h"
#include "ivra_msg_types.h"
#include "ivra_ydn.h"
#include "ivra_ydn_cfg.h"
#include "messages.h"
#include "msg_manager.h"
#include "qta.h"
#include "run_log.h"
#include "ydn_server.h"

namespace {

using Bytes = std::vector<u8>;
using Info = std::vector<int>;   /* answer INFO; -1 a blank byte */
// The marker lies outside 0 to 255, so a blank can't be mistaken for a real 0x00 in a comparison.
// This is why Info holds int and not u8.
constexpr int B = -1;

constexpr u16 SYS = 0x8001, PSU = 0x8002, GRP = 0x8003, BG = 0x8004, BS = 0x8005, TCS = 0x800B, FAN = 0x800C;
/* equipment ids of the planted site */
constexpr u16 kSysId = 1, kGrpId = 2, kBgId = 4, kTcsId = 555, kFanId = 30;
// Site plants the first uRects of these ids, so a case can ask for at most three rectifiers.
// Rectifier number 2 of a command is therefore id 11.
const u16 kRectIds[] = {10, 11, 12};

// Internal messages carry their words low byte first: U16(0x1234) gives 34 12. The frame length
// and the integers in answers run the other way, so this helper doesn't fit those.
Bytes U16(u16 u) { return {static_cast<u8>(u), static_cast<u8>(u >> 8)}; }
Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes &p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}
Info Blanks(size_t n) { return Info(n, B); }
Info Join(std::initializer_list<Info> parts)
{
    Info out;
    for (const Info &p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}
Bytes Le32(u32 u) { return {static_cast<u8>(u), static_cast<u8>(u >> 8), static_cast<u8>(u >> 16), static_cast<u8>(u >> 24)}; }

/* Data types as the registry would give them (signals not listed: a float). */
u8 TestDataType(u16 u16Type, u16 u16Sig)
{
    // The tests tie the codes to widths: 1 is one byte, 3 two bytes, 5, 6 and 8 four bytes. Code
    // 10, given to one signal, has no width and drives the error path in VendorQueries. A new
    // signal that isn't a float needs a row here, or its planted bytes are taken for a float.
    static const std::map<std::pair<u16, u16>, u8> kTypes = {
        {{SYS, 0x1221}, 5}, {{PSU, 0x1002}, 5}, {{PSU, 0x1009}, 6}, {{PSU, 0x1014}, 1}, {{BG, 0x202D}, 6},
        {{GRP, 0x2008}, 1}, {{GRP, 0x1048}, 6}, {{BG, 0x200B}, 1}, {{BG, 0x2057}, 5}, {{BG, 0x201C}, 3},
        {{BG, 0x201E}, 3}, {{BG, 0x2053}, 5}, {{BG, 0x200C}, 3}, {{BG, 0x2001}, 1}, {{SYS, 0x2101}, 6},
        {{GRP, 0x2012}, 6}, {{GRP, 0x2010}, 1}, {{GRP, 0x200F}, 3}, {{FAN, 0x1002}, 5},
        {{FAN, 0x1004}, 5}, {{FAN, 0x1006}, 5}, {{FAN, 0x1008}, 5}, {{BG, 0x2015}, 6}, {{BG, 0x2017}, 6},
        {{PSU, 0x2003}, 1}, {{SYS, 0x2017}, 1}, {{GRP, 0x2014}, 3}, {{GRP, 0x2015}, 5}, {{BG, 0x205D}, 6},
        {{SYS, 0x2133}, 6}, {{BG, 0x200D}, 1}, {{GRP, 0x200B}, 10},
    };
    auto it = kTypes.find({u16Type, u16Sig});
    return (it != kTypes.end()) ? it->second : 8;
}

// TakeAnswer appends to info and doesn't clear it, so each answer needs a fresh object. The zero
// defaults also mean that a missing answer looks like RTN 0 with empty INFO, which is why callers
// check that an answer came.
struct Answer {
    u8 u8Address = 0, u8Ver = 0, u8Cid1 = 0, u8Rtn = 0;
    Info info;
};

class YdnProductTest : public ::testing::Test {
protected:
    // gtest runs this once per test suite, and again for YdnBattLogTest, which inherits it. The
    // order matters: the message manager must exist before modules register, and the server must
    // be configured before the first case sends it a message.
    static void SetUpTestSuite()
    {
        s_strRoot = zevtest::MakeBoardRoot();
        ASSERT_TRUE(zevtest::OpenRunLog(2));
        ASSERT_EQ(0u, IVRA_MsgManagerInit());
        u32 u32Task = 0;
        // One idle task stands as the owner of every queue. It handles no messages, so whatever
        // the server sends stays queued until the test drains it.
        ASSERT_EQ(0u, QTA_TaskCreate("YDNPEERS", &u32Task, zevtest::IdleTask, 20, 0, 0, nullptr));
        // A module the server writes to must be registered here and also listed in DrainAll;
        // otherwise its messages would be carried over into later cases.
        for (u16 u16Module : {u16(1), u16(2), u16(4), u16(7), u16(15), u16(IVRA_MODULE_YDN)}) {
            ASSERT_EQ(0u, IVRA_MsgModuleReg(u16Module, u32Task, 0x1, 200));
        }
        s_pServer = IvraGetYdnServerInstance();
        ASSERT_NE(nullptr, s_pServer);
        ASSERT_EQ(0u, s_pServer->Configure(&g_stYdnServerCfg, &g_stYdnPortList));
        s_pProduct = new CYdnPluginInterface;
        s_pServer->SetProductInterface(s_pProduct);
        YdnSetDataTypeLookup(TestDataType);
    }
    static void TearDownTestSuite()
    {
        YdnSetDataTypeLookup(nullptr);
        zevtest::RemoveTree(s_strRoot);
    }
    // Server and product outlive a case, so the site and the two product values that cases change,
    // AcType and BattNum, are put back each time. The first drain is needed because Site expects
    // exactly one message in queue 1; the second removes what the set-up itself caused.
    void SetUp() override
    {
        DrainAll();
        Site(3, {1, 2});
        Report(kSysId, 0x2021, 1);
        Report(kBgId, 0x2100, 0);
        DrainAll();
    }
    void TearDown() override
    {
        for (int i = 0; i < 7; i++) {
            s_pServer->AgePending();   /* nothing of this case waits into the next */
        }
        // The drain comes after the ageing, so messages sent while requests expire are removed as
        // well.
        DrainAll();
    }
    static void DrainAll()
    {
        for (u16 u16Module : {u16(1), u16(2), u16(4), u16(7), u16(15), u16(IVRA_MODULE_YDN)}) {
            (void)zevtest::DrainMessages(u16Module, 0);
        }
    }
    // The server is called directly in the test's own thread, so everything it sends in response
    // is already queued when this returns. The message is freed right after the call, so the
    // handler must not keep a pointer to it.
    static u16 Give(u16 u16Src, u16 u16Type, u16 u16Seq, const Bytes &payload)
    {
        MsgHead *pstMsg = IVRA_MsgAlloc(u16Src, u16Type, u16Seq, static_cast<u16>(payload.size()));
        EXPECT_NE(nullptr, pstMsg);
        std::copy(payload.begin(), payload.end(), IVRA_MsgPayload(pstMsg));
        u16 u16Res = s_pServer->HandleMessage(pstMsg);
        IVRA_MsgFree(pstMsg);
        return u16Res;
    }
    // Reading empties the queue. A second call for the same module returns nothing new, so a case
    // has to keep the result if it needs it twice.
    static std::vector<zevtest::Reply> Sent(u16 u16Module) { return zevtest::DrainMessages(u16Module, 0); }
    static void Report(u16 u16Equip, u16 u16Sig, u32 u32Value)
    {
        (void)Give(1, IVRA_MSG_EQ_SIG_REPORT, 0, Cat({U16(u16Equip), U16(1), U16(u16Sig), U16(4), Le32(u32Value)}));
    }
    /* The planted site: system, rectifier group, battery group, the temperature summary, a fan,
     * n rectifiers and battery strings of the given ordinals (ids 20, 21, ...). */
    static void Site(size_t uRects, const std::vector<u16> &ordinals, bool bBattGroup = true)
    {
        std::vector<std::pair<u16, std::vector<std::pair<u16, u16>>>> types = {
            {SYS, {{kSysId, 0}}}, {GRP, {{kGrpId, 0}}}, {TCS, {{kTcsId, 0}}}, {FAN, {{kFanId, 0}}}};
        // Without the battery group its type is left out of the list altogether, while rectifiers
        // and strings stay listed with a count of 0 when there are none.
        if (bBattGroup) {
            types.push_back({BG, {{kBgId, 0}}});
        }
        std::vector<std::pair<u16, u16>> rects;
        for (size_t i = 0; i < uRects; i++) {
            rects.push_back({kRectIds[i], 0});
        }
        types.push_back({PSU, rects});
        std::vector<std::pair<u16, u16>> strings;
        // Ids and ordinals are separate things: ordinals {1, 2} give id 20 with ordinal 1 and id
        // 21 with ordinal 2. Alarm cases address the strings by id.
        for (size_t i = 0; i < ordinals.size(); i++) {
            strings.push_back({static_cast<u16>(20 + i), ordinals[i]});
        }
        types.push_back({BS, strings});
        (void)Give(1, IVRA_MSG_EQ_EQUIP_CHANGE, 0, Cat({U16(0), U16(PSU), U16(99), U16(0), Bytes(20, 0)}));
        // The change message just makes the server ask for the whole list again; the site comes
        // from the answer to that request, matched by its sequence number. A failing ASSERT leaves
        // Site but not the calling case, which then runs on the former site.
        auto out = Sent(1);
        ASSERT_EQ(1u, out.size());
        ASSERT_EQ(IVRA_MSG_EQ_GET_EQUIP_INFO, out[0].type);
        // The list starts with two zero words and the number of types. Each type then gives its
        // code and instance count, followed by 24 bytes per instance: id, ordinal and 20 zero
        // bytes.
        Bytes a = Cat({U16(0), U16(0), U16(static_cast<u16>(types.size()))});
        for (const auto &t : types) {
            a = Cat({a, U16(t.first), U16(static_cast<u16>(t.second.size()))});
            for (const auto &e : t.second) {
                a = Cat({a, U16(e.first), U16(e.second), Bytes(20, 0)});
            }
        }
        (void)Give(1, IVRA_MSG_EQ_GET_EQUIP_INFO, out[0].seq, a);
    }
    /* A frame as the port task delivers it; iDeclared, when given, is the INFO length of its head (the
     * bytes after it are then beyond the INFO). */
    static void Frame(u8 u8Ver, u8 u8Cid1, u8 u8Cid2, const Bytes &info = {}, int iDeclared = -1)
    {
        const size_t uLen = (iDeclared >= 0) ? static_cast<size_t>(iDeclared) : info.size();
        // The marker word and address 0 come first, then version, CID1, CID2 and the INFO length
        // high byte first. With three INFO bytes and iDeclared 2 the length reads 00 02, while the
        // third byte is still in the message.
        Bytes p = Cat({U16(0xFEFE), {0, u8Ver, u8Cid1, u8Cid2, static_cast<u8>(uLen >> 8), static_cast<u8>(uLen)},
                       info});
        (void)Give(15, IVRA_MSG_PORT_SEND, 0, p);
    }
    /* The one answer to the port, or false when there is none. */
    static bool TakeAnswer(Answer *pOut)
    {
        auto out = Sent(15);
        // Two answers fail here just as none does, so a command answered twice is noticed. The
        // queue has been emptied in either case.
        if (out.size() != 1 || out[0].type != IVRA_MSG_PORT_SEND || out[0].payload.size() < 6) {
            return false;
        }
        const std::string &p = out[0].payload;
        pOut->u8Address = static_cast<u8>(p[0]);
        pOut->u8Ver = static_cast<u8>(p[1]);
        pOut->u8Cid1 = static_cast<u8>(p[2]);
        pOut->u8Rtn = static_cast<u8>(p[3]);
        // The length counts transmitted bytes, and every INFO byte takes two of them: an INFO of
        // 152 bytes arrives with the length 304.
        size_t uLen = static_cast<u8>(p[4]) << 8 | static_cast<u8>(p[5]);
        EXPECT_EQ(p.size(), 6 + uLen);
        for (size_t i = 6; i + 1 < p.size(); i += 2) {
            // The first byte of a pair is the blank mark and the second the value. A non-zero mark
            // gives B whatever the second byte holds.
            pOut->info.push_back(p[i] != 0 ? B : static_cast<u8>(p[i + 1]));
        }
        return true;
    }
    /* The 0x109 request of a query: its pairs. */
    static bool TakeValueRequest(std::vector<std::pair<u16, u16>> *pPairs, u16 *pu16Seq)
    {
        auto out = Sent(1);
        if (out.size() != 1 || out[0].type != IVRA_MSG_EQ_GET_SIG_VALUES) {
            return false;
        }
        const std::string &p = out[0].payload;
        const u8 *pu8 = reinterpret_cast<const u8 *>(p.data());
        size_t n = pu8[0] | pu8[1] << 8;
        EXPECT_EQ(2 + 4 * n, p.size());
        // The loop is bounded by the payload size as well as by the count, because the EXPECT
        // before it doesn't stop the test and a wrong count would read past the end.
        for (size_t i = 0; i < n && 2 + 4 * i + 4 <= p.size(); i++) {
            const u8 *q = pu8 + 2 + 4 * i;
            pPairs->push_back({static_cast<u16>(q[0] | q[1] << 8), static_cast<u16>(q[2] | q[3] << 8)});
        }
        *pu16Seq = out[0].seq;
        return true;
    }
    /* A query answered with the planted values (4 zero bytes for a pair without one). */
    static Answer Query(u8 u8Cid1, u8 u8Cid2, const Bytes &info, const std::map<std::pair<u16, u16>, Bytes> &values,
                        std::vector<std::pair<u16, u16>> *pPairs = nullptr, u16 u16Result = 0)
    {
        // A query takes two steps: the frame makes the server ask the equipment manager for signal
        // values, and the reply to that request produces the answer. Commands that answer at once
        // send no request and have to be tested with Frame and TakeAnswer.
        Frame(0x21, u8Cid1, u8Cid2, info);
        std::vector<std::pair<u16, u16>> pairs;
        u16 u16Seq = 0;
        Answer a;
        if (!TakeValueRequest(&pairs, &u16Seq)) {
            ADD_FAILURE() << "no value request";
            return a;
        }
        Bytes reply = Cat({U16(u16Result), U16(static_cast<u16>(pairs.size()))});
        // The reply repeats the pairs as asked, in the same order, each with its own size word. A
        // value may therefore be one, two, four or twenty bytes long, as the planted signal needs.
        for (const auto &pr : pairs) {
            auto it = values.find(pr);
            Bytes v = (it != values.end()) ? it->second : Bytes(4, 0);
            reply = Cat({reply, U16(pr.first), U16(pr.second), U16(static_cast<u16>(v.size())), v});
        }
        // A refused request is answered with the result word alone, without a count or values.
        if (u16Result != 0) {
            reply = U16(u16Result);
        }
        (void)Give(1, IVRA_MSG_EQ_GET_SIG_VALUES, u16Seq, reply);
        EXPECT_TRUE(TakeAnswer(&a)) << "no answer";
        if (pPairs != nullptr) {
            *pPairs = pairs;
        }
        return a;
    }
    /* An alarm command answered with active alarms (equipment id, alarm id). */
    static Answer Alarms(u8 u8Cid1, u8 u8Cid2, const Bytes &info, const std::vector<std::pair<u16, u16>> &active)
    {
        Frame(0x21, u8Cid1, u8Cid2, info);
        auto out = Sent(2);
        Answer a;
        if (out.size() != 1 || out[0].type != IVRA_MSG_ALM_GET_ACTIVE) {
            ADD_FAILURE() << "no active-alarm request";
            return a;
        }
        // The expected string is built with an explicit length, since a plain literal would end at
        // its first zero byte and compare as empty.
        EXPECT_EQ(std::string("\0\0\0", 3), out[0].payload);
        Bytes reply = U16(static_cast<u16>(active.size()));
        u32 u32Serial = 1;
        for (const auto &al : active) {
            // Each active alarm takes 20 bytes: a serial number from 1 upwards, the equipment id,
            // the alarm id and 12 zero bytes. The server has to find its alarm by equipment and
            // alarm id together.
            reply = Cat({reply, Le32(u32Serial++), U16(al.first), U16(al.second), Bytes(12, 0)});
        }
        (void)Give(2, IVRA_MSG_ALM_GET_ACTIVE, out[0].seq, reply);
        EXPECT_TRUE(TakeAnswer(&a)) << "no answer";
        return a;
    }
    static int Flag(u8 u8Group)
    {
        u8 u8 = 0;
        // GetDataFlag reports success with 1, unlike the calls here that return 0. The -1 for a
        // failure can't equal a flag byte, so a comparison with a real value fails.
        return (s_pServer->GetDataFlag(u8Group, &u8) == 1) ? u8 : -1;
    }

    static std::string s_strRoot;
    static CYdnServerEX *s_pServer;
    static CYdnPluginInterface *s_pProduct;
};

std::string YdnProductTest::s_strRoot;
CYdnServerEX *YdnProductTest::s_pServer = nullptr;
CYdnPluginInterface *YdnProductTest::s_pProduct = nullptr;

// This is a plain TEST without the fixture: it reads the constant tables and needs neither a
// server nor queues.
TEST(YdnServerRecords, AsTheProductConfiguresThem)
{
    const YdnMainCfg &m = *g_stYdnServerCfg.pstMain;
    // The columns are the YDN type, the equipment type and the highest number of instances.
    // Rectifiers may reach 20 and battery strings 6; the other types have one instance.
    const u16 kTypes[8][3] = {{1, SYS, 1}, {2, SYS, 1}, {3, PSU, 20}, {4, GRP, 1},
                              {5, BG, 1},  {6, BS, 6},  {7, TCS, 1}, {8, FAN, 1}};
    ASSERT_EQ(8, m.u16TypeRows);
    for (int i = 0; i < 8; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(kTypes[i][0], m.pstTypes[i].u16YdnType);
        ASSERT_EQ(1, m.pstTypes[i].u16Count);
        EXPECT_EQ(kTypes[i][1], m.pstTypes[i].pstLimits[0].u16EquipType);
        EXPECT_EQ(kTypes[i][2], m.pstTypes[i].pstLimits[0].u16MaxInstances);
    }
    // The columns are group, flag id and kind. Flag ids 3 and 4 both belong to group 3 with kinds
    // 1 and 2, so raising them later in SpecialAnswersWithoutRectifiers changes two bits of one
    // DATAFLAG byte.
    const u8 kFlags[8][3] = {{1, 0, 3}, {1, 1, 1}, {1, 2, 2}, {2, 0, 3}, {2, 5, 2}, {3, 0, 3}, {3, 3, 1}, {3, 4, 2}};
    ASSERT_EQ(8, m.u16DataFlagRows);
    for (int i = 0; i < 8; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(kFlags[i][0], m.pstDataFlags[i].u8Group);
        EXPECT_EQ(kFlags[i][1], m.pstDataFlags[i].u8FlagId);
        EXPECT_EQ(kFlags[i][2], m.pstDataFlags[i].u8Kind);
    }
    const u16 kSwitches[4][3] = {{BG, 0x202D, 3}, {PSU, 0x1009, 3}, {PSU, 0x1014, 3}, {GRP, 0x2008, 3}};
    ASSERT_EQ(4, g_stYdnServerCfg.u16SwitchSigRows);
    for (int i = 0; i < 4; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(kSwitches[i][0], g_stYdnServerCfg.pstSwitchSigs[i].u16EquipType);
        EXPECT_EQ(kSwitches[i][1], g_stYdnServerCfg.pstSwitchSigs[i].u16SigId);
        EXPECT_EQ(kSwitches[i][2], g_stYdnServerCfg.pstSwitchSigs[i].u16FlagId);
    }
    // The lists are grouped by flag id. Ids 2, 4 and 5 are the rows of kind 2 in the flag table,
    // one for each of the groups 1, 3 and 2.
    const std::vector<std::pair<u16, std::vector<u16>>> kAlarms = {
        {2, {0x613, 0x616, 0x61F, 0x610, 0x611, 0x614, 0x617, 0x620, 0x615, 0x618, 0x621, 0x6C, 0x60E}},
        {4, {0x644, 0x642, 0x643}},
        {5, {0x27A9, 0x27A8, 0x1A4, 0x27B9, 0x2A06, 0x2A0C, 0x2A12, 0x2775, 0x2777, 0x2774, 0x2276, 0x2278,
             0x2279, 0x2A05, 0x2E0, 0x2A04, 0x2BF, 0x277A, 0x277C, 0x1A0, 0x1A1, 0x2782, 0x2783, 0x26DE,
             0x26E0, 0x26DF, 0x26E1, 0x1A2, 0x1A3, 0x277E, 0x277F, 0x17CA, 0x17B6, 0x17C0, 0x283D, 0x283E,
             0x283F, 0x2840, 0x2841, 0x2842, 0x26E6, 0x26E7, 0x26E8, 0x26E9, 0x26E2, 0x2C1}},
    };
    std::vector<std::pair<u16, u16>> expected;
    for (const auto &group : kAlarms) {
        for (u16 u16Alarm : group.second) {
            expected.push_back({u16Alarm, group.first});
        }
    }
    std::vector<std::pair<u16, u16>> rows;
    for (u16 i = 0; i < g_stYdnServerCfg.u16AlarmFlagRows; i++) {
        rows.push_back({g_stYdnServerCfg.pstAlarmFlags[i].u16AlarmId, g_stYdnServerCfg.pstAlarmFlags[i].u16FlagId});
    }
    // Whole vectors are compared, so a missing, added, repeated or moved alarm row fails, and
    // gtest prints both lists.
    EXPECT_EQ(expected, rows);
    ASSERT_EQ(1, g_stYdnPortList.u16Count);
    EXPECT_EQ(15, g_stYdnPortList.pu16Modules[0]);
}

/* floats as the master reads them: least significant byte first */
const Info k53_5 = {0x00, 0x00, 0x56, 0x42};
// 230.0 is 0x43660000, so its four bytes appear as 00 00 66 43. The other constants are built the
// same way.
const Info k230 = {0x00, 0x00, 0x66, 0x43};
const Info k50 = {0x00, 0x00, 0x48, 0x42};
const Info k1_5 = {0x00, 0x00, 0xC0, 0x3F};
const Info kMinus2 = {0x00, 0x00, 0x00, 0xC0};
const Info k12_25 = {0x00, 0x00, 0x44, 0x41};
// The b constants are the bytes planted in replies, the k constants the same numbers as expected
// in answers. Both are needed because an answer is compared as Info, which can also hold blanks.
const Bytes b53_5 = {0x00, 0x00, 0x56, 0x42};
const Bytes b230 = {0x00, 0x00, 0x66, 0x43};
const Bytes b1_5 = {0x00, 0x00, 0xC0, 0x3F};
const Bytes bMinus2 = {0x00, 0x00, 0x00, 0xC0};
const Bytes b12_25 = {0x00, 0x00, 0x44, 0x41};

TEST_F(YdnProductTest, StartRequestsAndRegistrationsInOrder)
{
    ASSERT_EQ(0u, s_pServer->Start());
    auto eq = Sent(1);
    // The payload is type, count 1 and signal, six bytes in all. The length is passed on
    // explicitly because the words contain zero bytes.
    auto typeSig = [](u16 u16Type, u16 u16Sig) {
        return std::string(reinterpret_cast<const char *>(Cat({U16(u16Type), U16(1), U16(u16Sig)}).data()), 6);
    };
    // The order is part of the check: the equipment list is requested first, then come the four
    // switch signals in table order and the equipment change. The last two registrations are the
    // signals whose reports set AcType and BattNum.
    const std::vector<std::pair<u16, std::string>> kEquip = {
        {IVRA_MSG_EQ_GET_EQUIP_INFO, std::string(4, '\0')},
        {IVRA_MSG_EQ_REG_TYPE_SIG, typeSig(BG, 0x202D)},  {IVRA_MSG_EQ_REG_TYPE_SIG, typeSig(PSU, 0x1009)},
        {IVRA_MSG_EQ_REG_TYPE_SIG, typeSig(PSU, 0x1014)}, {IVRA_MSG_EQ_REG_TYPE_SIG, typeSig(GRP, 0x2008)},
        {IVRA_MSG_EQ_REG_EQUIP_CHANGE, ""},
        {IVRA_MSG_EQ_REG_TYPE_SIG, typeSig(SYS, 0x2021)}, {IVRA_MSG_EQ_REG_TYPE_SIG, typeSig(BG, 0x2100)},
    };
    ASSERT_EQ(kEquip.size(), eq.size());
    for (size_t i = 0; i < eq.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(kEquip[i].first, eq[i].type);
        EXPECT_EQ(kEquip[i].second, eq[i].payload);
        EXPECT_EQ(IVRA_MODULE_YDN, eq[i].src);
    }
    YdnPendingRequest *pstPending = nullptr;
    EXPECT_EQ(0u, s_pServer->FindPending(eq[0].seq, &pstPending)) << "the equipment request waits";
    // A request that waits for its reply carries a sequence number from 1 to 100, while the
    // registration checked below carries 0. The number is what leads a reply back to its pending
    // entry.
    EXPECT_GE(eq[0].seq, 1);
    EXPECT_LE(eq[0].seq, 100);
    EXPECT_EQ(0, eq[1].seq);
    auto alarm = Sent(2);
    ASSERT_EQ(1u, alarm.size());
    EXPECT_EQ(IVRA_MSG_ALM_REG_REPORT, alarm[0].type);
    EXPECT_EQ(std::string("\x01\x00", 2), alarm[0].payload);
    auto port = Sent(15);
    ASSERT_EQ(2u, port.size());
    EXPECT_EQ(IVRA_MSG_PORT_REG, port[0].type);
    EXPECT_EQ(std::string("\x21\x00\x40\xFF\x43\x03\x06\xFE\xFE", 9), port[0].payload);
    EXPECT_EQ(IVRA_MSG_PORT_REG, port[1].type);
    EXPECT_EQ(std::string("\x21\x00\xE1\xFF\xE1\x03\x06\xFE\xFE", 9), port[1].payload);
    EXPECT_TRUE(zevtest::WaitForLog("Ydn Product Init"));
    // Nothing in this case answers the equipment request, so its pending entry is removed by hand
    // before the next case uses the server.
    s_pServer->RemovePending(pstPending);
}

TEST_F(YdnProductTest, MakerInformation)
{
    Frame(0x21, 0x40, 0x51);
    Answer a;
    ASSERT_TRUE(TakeAnswer(&a));
    EXPECT_EQ(0, a.u8Rtn);
    // The frame was sent with address 0, yet the answer carries address 1, so the address is the
    // server's own and not an echo.
    EXPECT_EQ(1, a.u8Address);
    // The INFO is 32 bytes: a name field of 10, two version bytes and a maker field of 20. Unused
    // places in the text fields are 0x00 and not blanks, which the comparison tells apart.
    const Info kExpected = {'Z', 'E', 'V', '3', '1', 'T', 0, 0, 0, 0, 0x02, 0x01, 'T', 'O', 'L', 'V', 'A', 'R',
                            0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(kExpected, a.info);
}

TEST_F(YdnProductTest, VersionAddressAndRefusals)
{
    struct Case {
        const char *what;
        u8 ver, cid1, cid2;
        Bytes info;
        int rtn;    /* -1: no answer */
        u8 answerVer;
    } cases[] = {
        {"0x4F with VER 0x10: VER 0x21", 0x10, 0x40, 0x4F, {}, 0, 0x21},
        {"0x4F with VER 0x20: VER 0x21", 0x20, 0x42, 0x4F, {}, 0, 0x21},
        {"0x50 keeps VER 0x20", 0x20, 0x41, 0x50, {}, 0, 0x20},
        {"0x50 with VER 0x10: VER 0x21", 0x10, 0x40, 0x50, {}, 0, 0x21},
        {"0x4F with CID1 0xE1: nothing", 0x21, 0xE1, 0x4F, {}, -1, 0},
        {"0x50 with CID1 0x43: nothing", 0x21, 0x43, 0x50, {}, -1, 0},
        {"VER 0x22: RTN 1", 0x22, 0x42, 0x41, {0xFF}, 1, 0x22},
        {"VER 0x10 on get time: RTN 1", 0x10, 0x40, 0x4D, {}, 1, 0x10},
        {"unknown CID2: RTN 4", 0x21, 0x40, 0x42, {}, 4, 0x21},
        {"unknown CID1: RTN 4", 0x21, 0x43, 0x41, {}, 4, 0x21},
        {"INFO missing: RTN 6", 0x21, 0x42, 0x41, {}, 6, 0x21},
        {"INFO too long: RTN 6", 0x20, 0x41, 0x41, {0x01}, 6, 0x20},
        {"set with 4 bytes where 5 are due: RTN 6", 0x21, 0x40, 0x48, {0x80, 1, 2, 3}, 6, 0x21},
    };
    // Each refusal row isolates one reason. The VER 0x22 row, for example, sends 0x42/0x41 with
    // the INFO byte it needs, so the version alone can cause RTN 1. An error answer keeps the CID1
    // of the frame and has no INFO.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Frame(c.ver, c.cid1, c.cid2, c.info);
        Answer a;
        bool bAnswered = TakeAnswer(&a);
        EXPECT_TRUE(Sent(1).empty()) << "nothing asked of the equipment manager";
        // No answer is a result of its own here: 0x4F and 0x50 with a CID1 outside their range are
        // dropped silently and not refused with an RTN.
        if (c.rtn < 0) {
            EXPECT_FALSE(bAnswered);
            continue;
        }
        ASSERT_TRUE(bAnswered);
        EXPECT_EQ(c.rtn, a.u8Rtn);
        EXPECT_EQ(c.answerVer, a.u8Ver);
        EXPECT_EQ(c.cid1, a.u8Cid1);
        EXPECT_TRUE(a.info.empty());
    }
}

TEST_F(YdnProductTest, AcAnalogBlockByteForByte)
{
    std::vector<std::pair<u16, u16>> pairs;
    // Signal 0x1221 has data type 5, an integer, so the planted 50 must come out as the float
    // 50.0. The other values are floats already and pass through with their bytes unchanged.
    std::map<std::pair<u16, u16>, Bytes> values = {
        {{kGrpId, 0x1006}, b230}, {{kGrpId, 0x1007}, b53_5}, {{kGrpId, 0x1008}, b12_25},
        {{kSysId, 0x1221}, Le32(50)}, {{kSysId, 0x1328}, b1_5}, {{kSysId, 0x1329}, bMinus2}};
    Answer a = Query(0x40, 0x41, {0xFF}, values, &pairs);
    EXPECT_EQ((std::vector<std::pair<u16, u16>>{{kGrpId, 0x1006}, {kGrpId, 0x1007}, {kGrpId, 0x1008},
                                                {kSysId, 0x1221}, {kSysId, 0x1328}, {kSysId, 0x1329}}),
              pairs);
    EXPECT_EQ(0, a.u8Rtn);
    // The parts add up to 1 + 12 + 4 + 1 + 40 + 8 + 84 = 150 bytes. The blanks hold the places of
    // values that aren't supplied, so later fields keep their offsets.
    const Info kBlock = Join({{0x01}, k230, k53_5, k12_25, k50, {0x1E}, Blanks(40), k1_5, kMinus2, Blanks(84)});
    ASSERT_EQ(150u, kBlock.size());
    ASSERT_EQ(152u, a.info.size()) << "LENID 304";
    EXPECT_EQ(Flag(1), a.info[0]) << "the group's DATAFLAG, not cleared by this command";
    EXPECT_EQ(1, a.info[1]) << "one system instance";
    EXPECT_EQ(kBlock, Info(a.info.begin() + 2, a.info.end()));
    /* instance 1 by number: no count byte */
    Answer one = Query(0x40, 0x41, {0x01}, values);
    // The INFO byte 0xFF asks for all instances and adds a count byte after DATAFLAG, giving 152
    // bytes. An instance number leaves the count out, giving 151, and the block starts one byte
    // earlier.
    ASSERT_EQ(151u, one.info.size());
    EXPECT_EQ(kBlock, Info(one.info.begin() + 1, one.info.end()));
}

TEST_F(YdnProductTest, AcAnalogWithAcTypeZero)
{
    Report(kSysId, 0x2021, 0);
    EXPECT_EQ(0u, s_pProduct->AcType());
    std::vector<std::pair<u16, u16>> pairs;
    Answer a = Query(0x40, 0x41, {0x01}, {{{kGrpId, 0x1002}, b230}}, &pairs);
    // With AcType 0 the single signal 0x1002 replaces the three group signals of the former case.
    // The two unused voltage places stay in the block as eight blanks.
    EXPECT_EQ((std::vector<std::pair<u16, u16>>{{kGrpId, 0x1002}, {kSysId, 0x1221}, {kSysId, 0x1328},
                                                {kSysId, 0x1329}}),
              pairs);
    ASSERT_EQ(151u, a.info.size());
    EXPECT_EQ(Join({{0x01}, k230, Blanks(8)}), Info(a.info.begin() + 1, a.info.begin() + 14));
    Report(kSysId, 0x2021, 7);
    EXPECT_EQ(1u, s_pProduct->AcType()) << "any non-zero value";
}

TEST_F(YdnProductTest, InstanceByteBeyondTheSystemsIsRtn6)
{
    for (u8 u8Cid2 : {0x41, 0x44}) {
        SCOPED_TRACE(u8Cid2);
        // Both commands send their internal request before the instance byte is refused, so the
        // helpers still find a request to answer. RTN 6 comes once the reply is in.
        Answer a = (u8Cid2 == 0x41) ? Query(0x40, 0x41, {0x02}, {}) : Alarms(0x40, 0x44, {0x02}, {});
        EXPECT_EQ(6, a.u8Rtn);
        EXPECT_TRUE(a.info.empty());
    }
}

TEST_F(YdnProductTest, FixedAcStatusAndItsDataFlag)
{
    s_pServer->SetDataFlag(1, 1);
    s_pServer->SetDataFlag(1, 2);
    Frame(0x20, 0x40, 0x43, {0xFF});
    Answer a;
    ASSERT_TRUE(TakeAnswer(&a));
    EXPECT_TRUE(Sent(1).empty()) << "a fixed answer asks nothing";
    EXPECT_EQ(0x20, a.u8Ver);
    // In DATAFLAG 0x10 is the switch bit and 0x01 the alarm bit. The answer shows 0x11, the state
    // before this command clears the switch bit, so the next answer shows 0x01.
    EXPECT_EQ(Join({{0x11, 0x01, 0x00, 0x0D, 0x81}, Blanks(12)}), a.info);
    Frame(0x21, 0x40, 0x43, {0x01});
    Answer b;
    ASSERT_TRUE(TakeAnswer(&b));
    EXPECT_EQ(Join({{0x01, 0x00, 0x0D, 0x81}, Blanks(12)}), b.info) << "switch bit cleared; no count byte";
    /* an instance above the count: no answer, the switch bit cleared all the same */
    s_pServer->SetDataFlag(1, 1);
    Frame(0x21, 0x40, 0x43, {0x02});
    Answer c;
    EXPECT_FALSE(TakeAnswer(&c));
    EXPECT_EQ(0x01, Flag(1));
}

TEST_F(YdnProductTest, RectifierAnalogPerRectifier)
{
    std::map<std::pair<u16, u16>, Bytes> values = {{{kSysId, 0x1101}, b53_5}, {{kGrpId, 0x2003}, b1_5}};
    for (size_t i = 0; i < 3; i++) {
        // The rectifier index goes into the lowest byte, which is sent first. Each float therefore
        // starts with 0, 1 or 2, and swapped blocks or a value taken from the wrong rectifier show
        // up.
        values[{kRectIds[i], 0x1008}] = Le32(0x41000000u + static_cast<u32>(i));
        values[{kRectIds[i], 0x1003}] = Le32(0x42000000u + static_cast<u32>(i));
        values[{kRectIds[i], 0x1011}] = Le32(0x43000000u + static_cast<u32>(i));
    }
    Answer a = Query(0x41, 0x41, {}, values);
    // DATAFLAG, one float and the count take 6 bytes, followed by 57 for each rectifier: 6 + 171 =
    // 177.
    ASSERT_EQ(1u + 5 + 3 * 57, a.info.size());
    EXPECT_EQ(Join({{Flag(3)}, k53_5, {3}}), Info(a.info.begin(), a.info.begin() + 6));
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        // k1_5 is planted once, on the rectifier group, and has to be repeated in every block,
        // while the three values around it belong to the rectifier itself.
        const Info kBlock = Join({{i, 0, 0, 0x41}, {0x0D}, k1_5, {i, 0, 0, 0x42}, Blanks(4), {i, 0, 0, 0x43},
                                  Blanks(36)});
        EXPECT_EQ(kBlock, Info(a.info.begin() + 6 + 57 * i, a.info.begin() + 6 + 57 * (i + 1)));
    }
}

TEST_F(YdnProductTest, RectifierStatusCodesAndIdentity)
{
    std::map<std::pair<u16, u16>, Bytes> values = {
        {{10, 0x1009}, Le32(1)}, {{11, 0x1009}, Le32(0)}, {{12, 0x1009}, Le32(3)},
        {{10, 0x1014}, {1}}, {{11, 0x1014}, {0}}, {{12, 0x1014}, {1}},
        {{kBgId, 0x202D}, Le32(5)}, {{kGrpId, 0x2008}, {0}}, {{kGrpId, 0x1048}, Le32(1)}};
    s_pServer->SetDataFlag(3, 1);
    Answer a = Query(0x41, 0x43, {}, values);
    ASSERT_EQ(1u + 1 + 3 * 20, a.info.size());
    EXPECT_EQ(0x11, a.info[0]) << "read before it is cleared";
    EXPECT_EQ(0x01, Flag(3)) << "switch bit of group 3 cleared";
    EXPECT_EQ(3, a.info[1]);
    // Signal 0x1009 keeps its value as the code, 1 to 0x01 and 0 to 0x00, and a value outside the
    // code list becomes a blank. Signal 0x1014 is inverted: 1 gives 0x00 and 0 gives 0x01.
    const int kRect1009[] = {0x01, 0x00, B};   /* 3 has no code */
    const int kRect1014[] = {0x00, 0x01, 0x00};
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        const Info kBlock = Join({{kRect1009[i], kRect1014[i], 0x02, 0x10}, Blanks(3), {0x83, 0x84}, Blanks(11)});
        EXPECT_EQ(kBlock, Info(a.info.begin() + 2 + 20 * i, a.info.begin() + 2 + 20 * (i + 1)));
    }
    /* identity: the low byte and a 20-byte text */
    Bytes text(20, 0);
    memcpy(text.data(), "RECT-0001", 9);
    Answer id = Query(0x41, 0xE1, {}, {{{10, 0x1002}, Le32(0x1234)}, {{11, 0x100C}, text}});
    ASSERT_EQ(1u + 3 * 21, id.info.size());
    EXPECT_EQ(3, id.info[0]);
    EXPECT_EQ(0x34, id.info[1]);
    // Each identity block is one number byte and 20 text bytes. After the count byte and the first
    // block, the second starts at 22, so its text starts at 23. There is no DATAFLAG in this
    // answer.
    EXPECT_EQ('R', id.info[21 + 2]);
    EXPECT_EQ('1', id.info[21 + 2 + 8]);
    EXPECT_EQ(0, id.info[21 + 2 + 19]);
}

TEST_F(YdnProductTest, DcAnalogWithTwoBatteryReadings)
{
    Report(kBgId, 0x2100, 2);
    EXPECT_EQ(2u, s_pProduct->BattNum());
    Report(kBgId, 0x2100, 7);
    // A report above the limit keeps the former value; it is neither cut to six nor reset to 0.
    EXPECT_EQ(2u, s_pProduct->BattNum()) << "7 is above the six strings: ignored";
    std::map<std::pair<u16, u16>, Bytes> values = {
        {{kSysId, 0x1101}, b53_5}, {{kSysId, 0x1102}, b1_5}, {{kBgId, 0x10A0}, b230}, {{kBgId, 0x10A1}, bMinus2},
        {{kBgId, 0x1029}, b12_25}, {{kFanId, 0x1002}, Le32(0xFFFFFFFFu)}, {{kFanId, 0x1004}, Le32(230)},
        {{kBgId, 0x10FC}, b1_5}};
    std::vector<std::pair<u16, u16>> pairs;
    Answer a = Query(0x42, 0x41, {0x01}, values, &pairs);
    /* every one of the six readings is asked for, whatever BattNum */
    int iReadings = 0;
    for (const auto &p : pairs) {
        iReadings += (p.first == kBgId && p.second >= 0x10A0 && p.second <= 0x10A5) ? 1 : 0;
    }
    EXPECT_EQ(6, iReadings);
    // R is the first offset after the battery readings: two floats and the count byte make 9, then
    // come 4 bytes per reading. With two readings R is 17. Everything behind it moves with
    // BattNum, so the checks below are written relative to R.
    const size_t R = 9 + 4 * 2;
    ASSERT_EQ(1u + 231 + 4 * 2, a.info.size());
    Info block(a.info.begin() + 1, a.info.end());
    EXPECT_EQ(Join({k53_5, k1_5, {0x02}, k230, kMinus2, {0x00, 0x37}, k12_25}), Info(block.begin(), block.begin() + 23));
    EXPECT_EQ(0x00, block[17]) << "R+0 at offset 17";
    EXPECT_EQ(Blanks(24), Info(block.begin() + R + 6, block.begin() + R + 30));
    // The integer 0xFFFFFFFF goes through as four FF bytes and isn't converted to a float, unlike
    // the 230 in the next check.
    EXPECT_EQ(Info({0xFF, 0xFF, 0xFF, 0xFF}), Info(block.begin() + R + 126, block.begin() + R + 130));
    EXPECT_EQ(k230, Info(block.begin() + R + 130, block.begin() + R + 134)) << "230 as the float 230.0";
    EXPECT_EQ(k1_5, Info(block.begin() + R + 178, block.begin() + R + 182));
    EXPECT_EQ(Blanks(40), Info(block.begin() + R + 182, block.end()));
}

TEST_F(YdnProductTest, DcAnalogWithoutBatteryGroup)
{
    Report(kBgId, 0x2100, 3);
    // The battery group disappears while BattNum stays 3. The block must still reserve 3 * 4 = 12
    // bytes for the readings, so the length follows BattNum and not the equipment present.
    Site(1, {}, false);
    Answer a = Query(0x42, 0x41, {0xFF}, {{{kSysId, 0x1101}, b53_5}});
    ASSERT_EQ(2u + 231 + 12, a.info.size());
    Info block(a.info.begin() + 2, a.info.end());
    // The four zeros are the system value 0x1102, which was asked for but not planted. The
    // readings can't be asked for without the group, so they are blanks and not zeros.
    EXPECT_EQ(Join({k53_5, {0, 0, 0, 0}, {0x03}, Blanks(12), {0x00, 0x37}, Blanks(4)}),
              Info(block.begin(), block.begin() + 27))
        << "the readings blank, the positions after them in place";
}

TEST_F(YdnProductTest, DcSettingsBytes)
{
    // The planted widths follow TestDataType. Two-byte fields turn round, so {0x34, 0x12} is
    // answered as 12 34. One-byte fields keep the low byte, so 0x01020304 is answered as 04, and
    // 0xAABBCCDD in a two-byte field as CC DD.
    std::map<std::pair<u16, u16>, Bytes> values = {
        {{kSysId, 0x2111}, b53_5}, {{kBgId, 0x200B}, {0x7B}}, {{kBgId, 0x2057}, Le32(0x01020304)},
        {{kBgId, 0x201C}, {0x05, 0x06}}, {{kBgId, 0x201E}, {0x34, 0x12}}, {{kBgId, 0x2053}, Le32(0xAABBCCDD)},
        {{kBgId, 0x200C}, {0x78, 0x56}}, {{kBgId, 0x2001}, {0x09}}, {{kBgId, 0x2011}, b1_5}};
    Answer a = Query(0x42, 0x46, {}, values);
    ASSERT_EQ(217u, a.info.size()) << "no DATAFLAG";
    EXPECT_EQ(Join({k53_5, {0, 0, 0, 0}, {0x43, 0x7B, 0x04, 0x05, 0x12, 0x34, 0xCC, 0xDD}, Blanks(1),
                    {0x56, 0x78, 0x09}, Blanks(9), k53_5}),
              Info(a.info.begin(), a.info.begin() + 33));
    EXPECT_EQ(k1_5, Info(a.info.begin() + 133, a.info.begin() + 137));
    EXPECT_EQ(Blanks(80), Info(a.info.begin() + 137, a.info.end()));
}

TEST_F(YdnProductTest, VendorQueries)
{
    Answer mode = Query(0xE1, 0x81, {}, {{{kSysId, 0x2101}, Le32(1)}});
    EXPECT_EQ(Info({0xE1}), mode.info);
    Answer other = Query(0xE1, 0x81, {}, {{{kSysId, 0x2101}, Le32(2)}});
    EXPECT_EQ(Info({B}), other.info) << "a value without a code";
    Answer grp = Query(0xE1, 0x90, {}, {{{kGrpId, 0x2012}, Le32(0)}, {{kGrpId, 0x2010}, {0x33}},
                                        {{kGrpId, 0x200F}, {0xCD, 0xAB}}, {{kGrpId, 0x200B}, {0x44}}});
    // Signal 0x200B is planted as 0x44, but its data type 10 has no width, so the answer holds
    // 0x00 at its place and the error is logged. The u16 0xABCD is planted low byte first and
    // answered high byte first.
    EXPECT_EQ(Join({{0x01, 0x33, 0xAB, 0xCD, 0x00}, Blanks(19)}), grp.info) << "a data type without a width reads 0";
    EXPECT_TRUE(zevtest::WaitForLog("SigValueType err. SignalId 0x200b"));
    Answer ac = Query(0x40, 0x46, {}, {{{kSysId, 0x2109}, b230}, {{kSysId, 0x2110}, b12_25}});
    EXPECT_EQ(Join({k230, k12_25, Blanks(12), {0x00}}), ac.info);
}

TEST_F(YdnProductTest, ValueRequestRefusedIsRtn6)
{
    // The request is answered with result 1, and the master gets RTN 6 with empty INFO instead of
    // a block filled with zeros.
    Answer a = Query(0x42, 0x46, {}, {}, nullptr, 1);
    EXPECT_EQ(6, a.u8Rtn);
    EXPECT_TRUE(a.info.empty());
}

TEST_F(YdnProductTest, SizesByRectifierCount)
{
    struct Case {
        u8 cid1, cid2;
        Bytes info;
        bool alarm;
        size_t base, perRect;   /* INFO bytes without DATAFLAG and count byte */
        size_t extra;           /* DATAFLAG and count byte */
    } cases[] = {
        {0x40, 0x41, {0xFF}, false, 150, 0, 2}, {0x40, 0x44, {0xFF}, true, 28, 0, 2},
        {0x40, 0x46, {}, false, 21, 0, 0},      {0x41, 0x41, {}, false, 5, 57, 1},
        {0x41, 0x43, {}, false, 1, 20, 1},      {0x41, 0x44, {}, true, 1, 20, 1},
        {0x41, 0xE1, {}, false, 1, 21, 0},      {0x42, 0x41, {0xFF}, false, 231, 0, 2},
        {0x42, 0x44, {0xFF}, true, 154, 0, 2},  {0x42, 0x46, {}, false, 217, 0, 0},
        {0xE1, 0x81, {}, false, 1, 0, 0},       {0xE1, 0xF7, {}, true, 56, 0, 0},
        {0xE1, 0x90, {}, false, 24, 0, 0},
    };
    for (size_t uRects : {size_t(0), size_t(1), size_t(3)}) {
        // One battery string is planted in each round, so 0x41/0x43 takes the normal query path
        // even without rectifiers.
        Site(uRects, {1});
        for (const Case &c : cases) {
            SCOPED_TRACE(std::to_string(uRects) + " rectifiers, " + std::to_string(c.cid1) + "/" + std::to_string(c.cid2));
            /* without rectifiers 0x41/0xE1 and 0x41/0x44 answer at once; 0x41/0x43 only without battery strings */
            const bool bSpecial = uRects == 0 && c.cid1 == 0x41 && (c.cid2 == 0xE1 || c.cid2 == 0x44);
            Answer a;
            // Query and Alarms report a failure when no internal request was sent, so the commands
            // that answer at once need the direct path.
            if (bSpecial) {
                Frame(0x21, c.cid1, c.cid2, c.info);
                ASSERT_TRUE(TakeAnswer(&a));
            } else {
                a = c.alarm ? Alarms(c.cid1, c.cid2, c.info, {}) : Query(c.cid1, c.cid2, c.info, {});
            }
            EXPECT_EQ(0, a.u8Rtn);
            // For 0x41/0x43 with three rectifiers this is 1 + 20 * 3 + 1 = 62 bytes.
            EXPECT_EQ(c.base + c.perRect * uRects + c.extra, a.info.size());
        }
    }
}

TEST_F(YdnProductTest, SpecialAnswersWithoutRectifiers)
{
    Site(0, {});
    s_pServer->SetDataFlag(3, 1);
    s_pServer->SetDataFlag(4, 2);
    struct Case {
        u8 cid2;
        Info info;
        int flagAfter;
    } cases[] = {
        {0xE1, {0x00}, 0x11},
        {0x44, {0x11, 0x00}, 0x10},   /* the alarm bit cleared */
        {0x43, {0x10, 0x00}, 0x00},   /* no battery string either: the switch bit cleared */
    };
    // The rows share one flag byte and depend on their order: it starts at 0x11, stays so after
    // the identity command, drops to 0x10 after the alarm command and to 0x00 after the status
    // command. Each answer with a DATAFLAG shows the value before its own clearing.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cid2);
        Frame(0x20, 0x41, c.cid2);
        Answer a;
        ASSERT_TRUE(TakeAnswer(&a));
        EXPECT_TRUE(Sent(1).empty());
        EXPECT_TRUE(Sent(2).empty());
        EXPECT_EQ(0, a.u8Rtn);
        EXPECT_EQ(0x20, a.u8Ver);
        EXPECT_EQ(c.info, a.info);
        EXPECT_EQ(c.flagAfter, Flag(3));
    }
}

TEST_F(YdnProductTest, AcAlarmCodes)
{
    struct Case {
        const char *what;
        std::vector<std::pair<u16, u16>> active;
        size_t at;
        int code;
    } cases[] = {
        {"first listed active alarm wins", {{kSysId, 0x0616}, {kSysId, 0x0613}}, 1, 0x02},
        {"a later one alone", {{kSysId, 0x281B}}, 1, 0x03},
        {"phase B", {{kSysId, 0x2822}}, 2, 0x01},
        {"phase C", {{kSysId, 0x0621}}, 3, 0x03},
        {"0x6C", {{kSysId, 0x006C}}, 7, 0x81},
        {"0x60E", {{kSysId, 0x060E}}, 11, 0x84},
        {"on other equipment: none", {{kGrpId, 0x0613}}, 1, 0x00},
    };
    // The two alarms of the first row belong to the same byte, which can hold one code. The last
    // row plants an alarm on another equipment id and expects no effect.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Answer a = Alarms(0x40, 0x44, {0x01}, c.active);
        ASSERT_EQ(29u, a.info.size());
        Info block(a.info.begin() + 1, a.info.end());
        EXPECT_EQ(c.code, block[c.at]);
        Info rest = Join({{0x01, 0, 0, 0, B, 0x00, 0x12, 0x00}, Blanks(3), {0x00}, Blanks(16)});
        // Only the byte under test changes in the block without alarms, so the comparison also
        // proves that an alarm doesn't spill into a neighbouring place.
        rest[c.at] = c.code;
        EXPECT_EQ(rest, block);
    }
}

TEST_F(YdnProductTest, RectifierAlarmsPerRectifier)
{
    s_pServer->SetDataFlag(4, 2);
    // Ids 11 and 12 are the second and third rectifier. The same alarm id is also planted on the
    // group and must not appear in the block of a rectifier.
    Answer a = Alarms(0x41, 0x44, {}, {{11, 0x0644}, {12, 0x0643}, {12, 0x0642}, {kGrpId, 0x0642}});
    ASSERT_EQ(2u + 60, a.info.size());
    EXPECT_EQ(0x01, a.info[0] & 0x01);
    EXPECT_EQ(0, Flag(3) & 0x01) << "alarm bit of group 3 cleared";
    EXPECT_EQ(3, a.info[1]);
    const Info kRows[] = {{0x00, 0x12, 0x00, 0x00}, {0x01, 0x12, 0x00, 0x00}, {0x00, 0x12, 0x80, 0x81}};
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Join({kRows[i], Blanks(16)}), Info(a.info.begin() + 2 + 20 * i, a.info.begin() + 22 + 20 * i));
    }
}

TEST_F(YdnProductTest, DcAlarmsWithTwoBatteryStrings)
{
    /* strings of ordinals 1 and 2: ids 20 and 21 */
    s_pServer->SetDataFlag(5, 2);
    Answer a = Alarms(0x42, 0x44, {0x01},
                      {{21, 0x2A06}, {20, 0x2A12}, {kBgId, 0x02C1}, {kSysId, 0x27A8}, {kSysId, 0x2841},
                       {kTcsId, 0x26E1}, {kFanId, 0x26E8}, {kBgId, 0x29E0}, {kSysId, 0x01A1}});
    ASSERT_EQ(155u, a.info.size());
    EXPECT_EQ(0x01, a.info[0] & 0x01) << "alarm bit of group 2 read";
    EXPECT_EQ(0, Flag(2) & 0x01) << "and cleared";
    Info block(a.info.begin() + 1, a.info.end());
    EXPECT_EQ(Info({0x02, 0x00, 0x97, 0x00, B, 0x00}), Info(block.begin(), block.begin() + 6));
    // String alarms are laid out as one byte per string with room for six. Id 21 is the second
    // string, so its code 0x84 is the second byte; the four strings that don't exist are blanks,
    // not zeros.
    EXPECT_EQ(Info({0x00, 0x84, B, B, B, B, 0x89}), Info(block.begin() + 6, block.begin() + 13));
    EXPECT_EQ(Info({0x00, 0x00, B, B, B, B}), Info(block.begin() + 18, block.begin() + 24));
    EXPECT_EQ(Info({0x95, 0x00, B, B, B, B}), Info(block.begin() + 24, block.begin() + 30));
    EXPECT_EQ(0xB5, block[53]);
    EXPECT_EQ(0xBF, block[58]);
    EXPECT_EQ(0xD6, block[74]) << "0x283C + 5";
    EXPECT_EQ(0xE0, block[84]);
    EXPECT_EQ(0x80, block[98]);
    EXPECT_EQ(Blanks(55), Info(block.begin() + 99, block.end()));
}

TEST_F(YdnProductTest, VendorAlarms)
{
    Answer a = Alarms(0xE1, 0xF7, {}, {{kSysId, 0xF000}, {kGrpId, 0x2269}, {kBgId, 0x2A20}, {kSysId, 0x27E4}});
    // Seventeen coded places and 39 blanks make 56 bytes, without DATAFLAG or count. Each of the
    // four active alarms sets one of the four non-zero codes.
    EXPECT_EQ(Join({{0x81, B, 0, 0, 0, 0, 0, 0, 0, 0, 0x8B, 0, 0, 0, 0, 0x90, 0x91}, Blanks(39)}), a.info);
}

/* ---- sets ---- */
struct SetCase {
    const char *what;
    u8 cid1, cid2;
    Bytes info;
    u16 equipId, sigId;
    Bytes value;    /* the 4 value bytes of the set */
    Bytes logged;   /* the value in the signal's width */
    // The equipment type written into the operation log, next to the equipment id and the signal
    // id.
    u16 logType;
};

TEST_F(YdnProductTest, SetsReachTheEquipmentManagerWithTheirOperationLog)
{
    // INFO starts with the command type, and the value follows low byte first, unlike the answers.
    // In the rectifier row the second byte is the rectifier number, so 0x02 leads to id 11. 12.7
    // arrives as 33 33 4B 41 and loses its fraction, giving 12; -2.0 becomes 0 because the target
    // is unsigned.
    const SetCase cases[] = {
        {"AC float", 0x40, 0x48, Cat({{0x81}, b53_5}), kSysId, 0x2110, b53_5, b53_5, SYS},
        {"rectifier 2 off", 0x41, 0x45, {0x2F, 0x02}, 11, 0x2003, {1, 0, 0, 0}, {1}, PSU},
        {"battery constant, the second byte ignored", 0x41, 0x45, {0x1F, 0x09}, kBgId, 0x2015, {0, 0, 0, 0},
         {0, 0, 0, 0}, BG},
        {"group float", 0x41, 0x80, Cat({{0xE2}, b1_5}), kGrpId, 0x2002, b1_5, b1_5, GRP},
        {"u16, low byte first", 0x42, 0x48, {0xC3, 0x0A, 0x00}, kBgId, 0x201E, {0x0A, 0, 0, 0}, {0x0A, 0}, BG},
        {"u8", 0x42, 0x48, {0xC0, 0x21}, kBgId, 0x200B, {0x21, 0, 0, 0}, {0x21}, BG},
        {"DC float", 0x42, 0x48, Cat({{0xEB}, b12_25}), kBgId, 0x2011, b12_25, b12_25, BG},
        {"mode 0", 0xE1, 0x80, {0xE0}, kSysId, 0x2101, {0, 0, 0, 0}, {0, 0, 0, 0}, SYS},
        {"inverted constant", 0xE1, 0x84, {0xE0}, kSysId, 0x2133, {1, 0, 0, 0}, {1, 0, 0, 0}, SYS},
        {"third of six", 0xE1, 0x85, {0xE1, 0x03}, kSysId, 0x2017, {1, 0, 0, 0}, {1}, SYS},
        {"code to value", 0xE1, 0x91, {0xE1, 0x00}, kGrpId, 0x2012, {1, 0, 0, 0}, {1, 0, 0, 0}, GRP},
        {"group u16", 0xE1, 0x91, {0xE3, 0x34, 0x12}, kGrpId, 0x200F, {0x34, 0x12, 0, 0}, {0x34, 0x12}, GRP},
        {"constant 2", 0xE1, 0x92, {0xE4}, kBgId, 0x205D, {2, 0, 0, 0}, {2, 0, 0, 0}, BG},
        {"12.7 set as 12", 0xE1, 0x93, {0xE1, 0x33, 0x33, 0x4B, 0x41}, kGrpId, 0x2014, {12, 0, 0, 0}, {12, 0}, GRP},
        {"negative as 0", 0xE1, 0x93, Cat({{0xE2}, bMinus2}), kGrpId, 0x2015, {0, 0, 0, 0}, {0, 0, 0, 0}, GRP},
        {"system float", 0xE1, 0x94, Cat({{0xE3}, b230}), kBgId, 0x2037, b230, b230, BG},
    };
    for (const SetCase &c : cases) {
        SCOPED_TRACE(c.what);
        Frame(0x21, c.cid1, c.cid2, c.info);
        auto set = Sent(1);
        ASSERT_EQ(1u, set.size());
        EXPECT_EQ(IVRA_MSG_EQ_SET_SIG, set[0].type);
        // The set message carries four value bytes whatever the width of the signal. The narrower
        // form appears in the operation log, so both are compared separately.
        EXPECT_EQ(Cat({U16(c.equipId), U16(1), U16(c.sigId), U16(4), c.value}),
                  Bytes(set[0].payload.begin(), set[0].payload.end()));
        auto log = Sent(4);
        ASSERT_EQ(1u, log.size());
        EXPECT_EQ(IVRA_MSG_USR_OPER_LOG, log[0].type);
        EXPECT_EQ(IVRA_MODULE_YDN, log[0].src);
        EXPECT_EQ("YDN", std::string(log[0].payload.c_str()));
        EXPECT_EQ(8, log[0].payload[24]);
        // The code starts at byte 25 with a zero byte, type, equipment id and signal id, seven
        // bytes together. The value thus begins at 32 and takes 1, 2 or 4 bytes.
        Bytes code(log[0].payload.begin() + 25, log[0].payload.begin() + 32 + c.logged.size());
        EXPECT_EQ(Cat({{0}, U16(c.logType), U16(c.equipId), U16(c.sigId), c.logged}), code);
        Answer a;
        EXPECT_FALSE(TakeAnswer(&a)) << "the answer waits for the equipment manager";
        (void)Give(1, IVRA_MSG_EQ_SET_SIG, set[0].seq, Cat({U16(0), U16(c.equipId), U16(1), U16(c.sigId), U16(1)}));
        // The reply has result 0 and one entry for the signal with 1 as its last word. Both are
        // needed for RTN 0, as the refusals in the next test show.
        ASSERT_TRUE(TakeAnswer(&a));
        EXPECT_EQ(0, a.u8Rtn);
        EXPECT_EQ(c.cid1, a.u8Cid1);
        EXPECT_TRUE(a.info.empty());
    }
}

TEST_F(YdnProductTest, SetRefusedByTheEquipmentManagerIsRtn6)
{
    struct Case {
        const char *what;
        Bytes answer;
    } cases[] = {
        {"result", Cat({U16(3)})},
        {"the signal not set", Cat({U16(0), U16(kSysId), U16(1), U16(0x2109), U16(0)})},
        {"no entry of the signal", Cat({U16(0), U16(kSysId), U16(0)})},
    };
    // The overall result, the word after the signal and the presence of the entry are each able to
    // refuse the set. A reply with result 0 isn't enough by itself.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Frame(0x21, 0x40, 0x48, Cat({{0x80}, b230}));
        auto set = Sent(1);
        ASSERT_EQ(1u, set.size());
        (void)Give(1, IVRA_MSG_EQ_SET_SIG, set[0].seq, c.answer);
        Answer a;
        ASSERT_TRUE(TakeAnswer(&a));
        EXPECT_EQ(6, a.u8Rtn);
    }
}

TEST_F(YdnProductTest, SetsRefusedBeforeAnythingIsSent)
{
    struct Case {
        const char *what;
        u8 cid1, cid2;
        Bytes info;
        // In the last three rows the value bytes are present in the message but lie beyond the
        // declared INFO length. They must count as missing, so the length of the head decides and
        // not the size of the message.
        int declared = -1;
    } cases[] = {
        {"command type not in the table", 0x42, 0x48, {0xC8, 1}},
        {"rectifier 0", 0x41, 0x45, {0x20, 0x00}},
        {"rectifier above the count", 0x41, 0x45, {0x20, 0x04}},
        {"n = 7", 0xE1, 0x85, {0xE0, 0x07}},
        {"n = 0", 0xE1, 0x85, {0xE1, 0x00}},
        {"a code without a value", 0xE1, 0x91, {0xE1, 0x02}},
        {"command type alone where a value is due", 0x42, 0x48, {0xC3}},
        {"u16 with one byte", 0x42, 0x48, {0xC3, 0x0A}},
        {"float with three bytes", 0x42, 0x48, {0x80, 1, 2, 3}},
        {"vendor u16 with one byte", 0xE1, 0x91, {0xE3, 0x01}},
        {"vendor code byte missing", 0xE1, 0x91, {0xE1}},
        {"DC u16 beyond the INFO", 0x42, 0x48, {0xC3, 0x0A, 0x00}, 2},
        {"vendor u16 beyond the INFO", 0xE1, 0x91, {0xE3, 0x34, 0x12}, 1},
        {"vendor code beyond the INFO", 0xE1, 0x91, {0xE1, 0x00}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Frame(0x21, c.cid1, c.cid2, c.info, c.declared);
        Answer a;
        EXPECT_TRUE(TakeAnswer(&a)) << "answered at once";
        EXPECT_EQ(6, a.u8Rtn);
        EXPECT_TRUE(Sent(1).empty()) << "nothing to the equipment manager";
        // The log is sent together with the set message, so a refused command must leave both
        // queues empty; otherwise the log would name an operation that never took place.
        EXPECT_TRUE(Sent(4).empty()) << "no operation log";
    }
}

TEST_F(YdnProductTest, TwoCommandsInFlightFindTheirOwnAnswers)
{
    Frame(0x21, 0x40, 0x48, Cat({{0x80}, b230}));
    Frame(0x21, 0x42, 0x48, Cat({{0x81}, b230}));
    auto sets = Sent(1);
    ASSERT_EQ(2u, sets.size());
    // Both commands wait at the same time, and the replies are given in reverse order. The
    // distinct sequence numbers let the later command be refused without touching the earlier one,
    // and CID1 shows which command each answer belongs to.
    EXPECT_NE(sets[0].seq, sets[1].seq);
    (void)Give(1, IVRA_MSG_EQ_SET_SIG, sets[1].seq, U16(1));
    Answer second;
    ASSERT_TRUE(TakeAnswer(&second));
    EXPECT_EQ(0x42, second.u8Cid1);
    EXPECT_EQ(6, second.u8Rtn);
    (void)Give(1, IVRA_MSG_EQ_SET_SIG, sets[0].seq, Cat({U16(0), U16(kSysId), U16(1), U16(0x2109), U16(1)}));
    Answer first;
    ASSERT_TRUE(TakeAnswer(&first));
    EXPECT_EQ(0x40, first.u8Cid1);
    EXPECT_EQ(0, first.u8Rtn);
}

/* ---- battery-test record ---- */
class YdnBattLogTest : public YdnProductTest {
protected:
    /* The next file read: offset and length; false when there is none. */
    static bool TakeRead(u32 *pu32Offset, u16 *pu16Length, u16 *pu16Seq)
    {
        auto out = Sent(1);
        if (out.size() != 1 || out[0].type != IVRA_MSG_EQ_PLUGIN_READ_FILE) {
            return false;
        }
        const std::string &p = out[0].payload;
        // One length byte, 39 path bytes, a four-byte offset and a two-byte length make 46. The
        // path is 38 characters and its terminating zero, so the offset starts at byte 40.
        EXPECT_EQ(46u, p.size());
        EXPECT_EQ(39, p[0]);
        EXPECT_EQ(std::string("/mnt/log/batt_test/batt_test_total.log", 39), p.substr(1, 39));
        const u8 *pu8 = reinterpret_cast<const u8 *>(p.data()) + 40;
        *pu32Offset = pu8[0] | pu8[1] << 8 | pu8[2] << 16 | static_cast<u32>(pu8[3]) << 24;
        *pu16Length = static_cast<u16>(pu8[4] | pu8[5] << 8);
        *pu16Seq = out[0].seq;
        return true;
    }
    static void GiveData(u16 u16Seq, u16 u16Result, u32 u32Offset, const Bytes &data, u8 u8PathLen = 39)
    {
        Bytes path(u8PathLen, 0);
        // At most 38 characters are copied into a zeroed buffer. With the default 39 the path
        // keeps its terminating zero; with 38 the text is whole but the terminator is gone, which
        // is how RefusedRecords makes a path that doesn't match.
        memcpy(path.data(), "/mnt/log/batt_test/batt_test_total.log", std::min<size_t>(38, u8PathLen));
        (void)Give(1, IVRA_MSG_EQ_PLUGIN_READ_FILE, u16Seq,
                   Cat({U16(u16Result), {u8PathLen}, path, Le32(u32Offset), U16(static_cast<u16>(data.size())), data}));
    }
    // Order numbers lie in the head from byte 8, one per slot, up to its end at 44. That leaves 36
    // slots, so a slot index must stay within 0 to 35. Slots not given keep 0.
    static Bytes Head(std::initializer_list<std::pair<int, u8>> slots)
    {
        Bytes h(44, 0);
        for (const auto &s : slots) {
            h[8 + s.first] = s.second;
        }
        return h;
    }
    static Bytes Record()
    {
        Bytes r(136, 0);
        r[0] = 5;     /* order number */
        r[1] = 2;     /* test type */
        r[4] = 7;     /* stop reason */
        Bytes start = Le32(1456828200u);          /* 2016-03-01 10:30:00 */
        // 93784 seconds are one day, 2 hours, 3 minutes and 4 seconds, so day, hour and minute all
        // differ from the start and a mix-up of the two times is visible.
        Bytes end = Le32(1456828200u + 93784u);   /* 2016-03-02 12:33:04 */
        std::copy(start.begin(), start.end(), r.begin() + 8);
        std::copy(end.begin(), end.end(), r.begin() + 12);
        std::copy(b53_5.begin(), b53_5.end(), r.begin() + 24);
        std::copy(b12_25.begin(), b12_25.end(), r.begin() + 28);
        std::copy(b230.begin(), b230.end(), r.begin() + 32);
        std::copy(b1_5.begin(), b1_5.end(), r.begin() + 36);
        return r;
    }
};

TEST_F(YdnBattLogTest, RecordOfTheOrderNumber)
{
    Frame(0x21, 0xE1, 0x97, {0x05});
    u32 u32Offset = 0;
    u16 u16Length = 0;
    u16 u16Seq = 0;
    ASSERT_TRUE(TakeRead(&u32Offset, &u16Length, &u16Seq));
    EXPECT_EQ(0u, u32Offset);
    EXPECT_EQ(44, u16Length);
    // The state follows the two reads: 1 while the head is awaited, 2 while the record is awaited
    // and 0 when idle again.
    EXPECT_EQ(1u, s_pProduct->BattLogState());
    // Slots 2 and 7 both hold order number 5. The search stops at the lower one, so the record is
    // read at 44 + 136 * 2 = 316.
    GiveData(u16Seq, 0, 0, Head({{0, 3}, {2, 5}, {7, 5}}));
    ASSERT_TRUE(TakeRead(&u32Offset, &u16Length, &u16Seq));
    EXPECT_EQ(44u + 136u * 2, u32Offset) << "the first slot with the order number";
    EXPECT_EQ(136, u16Length);
    EXPECT_EQ(2u, s_pProduct->BattLogState());
    GiveData(u16Seq, 0, u32Offset, Record());
    Answer a;
    ASSERT_TRUE(TakeAnswer(&a));
    EXPECT_EQ(0, a.u8Rtn);
    EXPECT_EQ(0xE1, a.u8Cid1);
    // Each time is answered as year without century, month, day, hour and minute, one byte each:
    // 2016-03-01 10:30 gives 10 03 01 0A 1E. The seconds are dropped.
    EXPECT_EQ(Join({{0x05}, {0x10, 0x03, 0x01, 0x0A, 0x1E}, {0x10, 0x03, 0x02, 0x0C, 0x21}, {0x02, 0x07}, k53_5,
                    k12_25, k230, k1_5}),
              a.info);
    EXPECT_EQ(0u, s_pProduct->BattLogState());
}

TEST_F(YdnBattLogTest, RefusedRecords)
{
    struct Case {
        const char *what;
        u8 order;
        // The step decides which reply carries the fault, so a row for step 1 gets a good head
        // first and fails at the record.
        int step;          /* -1 refused at once; 0 at the head; 1 at the record */
        u16 result;
        u8 pathLen;
        size_t headSize;
    } cases[] = {
        {"order 37: no read", 37, -1, 0, 39, 44},
        {"order 0 matches the empty slots: refused", 0, -1, 0, 39, 44},
        {"no file", 5, 0, 1, 39, 44},
        {"head without the order", 6, 0, 0, 39, 44},
        {"another path", 5, 0, 0, 38, 44},
        {"short head", 5, 0, 0, 39, 40},
        {"record read fails", 5, 1, 2, 39, 44},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Frame(0x21, 0xE1, 0x97, {c.order});
        Answer a;
        u32 u32Offset = 0;
        u16 u16Length = 0;
        u16 u16Seq = 0;
        if (c.step < 0) {
            EXPECT_FALSE(TakeRead(&u32Offset, &u16Length, &u16Seq));
        } else {
            ASSERT_TRUE(TakeRead(&u32Offset, &u16Length, &u16Seq));
            Bytes head = Head({{1, 5}});
            // Cutting the head to 40 bytes leaves the order number in slot 1, at byte 9, intact. A
            // refusal is then due to the length and not to a failed search.
            head.resize(c.headSize);
            GiveData(u16Seq, c.step == 0 ? c.result : 0, 0, head, c.step == 0 ? c.pathLen : 39);
            if (c.step == 1) {
                ASSERT_TRUE(TakeRead(&u32Offset, &u16Length, &u16Seq));
                GiveData(u16Seq, c.result, u32Offset, {});
            }
        }
        ASSERT_TRUE(TakeAnswer(&a));
        EXPECT_EQ(6, a.u8Rtn);
        EXPECT_TRUE(a.info.empty());
        // A refusal at either stage must bring the state back to 0, or the next row couldn't start
        // its own read. The empty queue after it shows that the sequence has ended and no further
        // read was sent.
        EXPECT_EQ(0u, s_pProduct->BattLogState());
        EXPECT_TRUE(Sent(1).empty());
    }
}

}  // namespace
