/*
 * The YDN server on its own, run by hand (no task): its configuration
 * results, the sequence numbers, the ageing of pending requests, the
 * instance map from the equipment manager's answers, the DATAFLAG bytes,
 * the frame checks and the common commands that need no product table (set
 * and get time), with a small product that only answers the checks. The
 * peers (modules 1, 2, 4, 7, 15) are queues the test reads.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board_fixture.h"
#include "ivra_msg_types.h"
#include "ivra_public.h"
#include "messages.h"
#include "msg_manager.h"
#include "qta.h"
#include "run_log.h"
#include "ydn_server.h"

namespace {

using Bytes = std::vector<u8>;

/* A product that lets every command through and answers nothing itself. */
class PassProduct : public CIvraYdnPluginInterfaceBase {
public:
    u16 RegisterWithPorts(u16, u16) override { return 0; }
    u16 PreCheck(YdnCmdRecord *, u16 *pu16Flag) override
    {
        *pu16Flag = 0;
        return 0;
    }
    u16 HandleFrame(YdnCmdRecord *pstRec) override
    {
        // RTN 4 marks an answer that came through the product: the frame checks refuse with 6, so
        // FrameChecksBeforeTheProduct can tell the two apart.
        pstRec->u8Rtn = 4;
        return 1;
    }
    // Counts without looking at the message, so a test can compare the count before and after and
    // see that a refused frame still came by here.
    void OnMessage(const void *) override { ++m_uMessages; }
    void GetSoftwareVersion(u16 *pu16) override { *pu16 = 0x0305; }
    // Copies exactly ten characters and leaves out the terminator, as the field is fixed at 10
    // bytes. The maker name below fills its 20 bytes in the same way.
    void GetDeviceName(u8 au8[10]) override { memcpy(au8, "DEVICE0123", 10); }
    void GetMakerName(u8 au8[20]) override { memcpy(au8, "MAKER-0123456789ABCD", 20); }
    void AdjustVersion(u16, u8 *pu8Ver) override { *pu8Ver = 0x21; }
    unsigned m_uMessages = 0;
};

/* A small configuration: system x1, rectifiers x3, battery group x1, strings x2; two DATAFLAG groups. */
const YdnTypeLimit kSys[] = {{YDN_EQUIP_TYPE_SYSTEM, 1}};
const YdnTypeLimit kSys2[] = {{YDN_EQUIP_TYPE_SYSTEM, 1}};
const YdnTypeLimit kRect[] = {{YDN_EQUIP_TYPE_PSU, 3}};
const YdnTypeLimit kBatt[] = {{YDN_EQUIP_TYPE_BATT_GROUP, 1}, {YDN_EQUIP_TYPE_BATT, 2}};
// Each row is a group, the number of its limits and the limits themselves. The number has to match
// the array: group 5 says 2 because kBatt has two entries.
const YdnTypeRow kTypes[] = {{1, 1, kSys}, {2, 1, kSys2}, {3, 1, kRect}, {5, 2, kBatt}};
// Each row is a group, a row id, a kind and a last value left at 0. Kind 3 is a group head, 1 a
// switch row and 2 an alarm row. ClearDataFlag takes the row id, so 3 means the switch row of
// group 3, not the group.
const YdnDataFlagRow kFlags[] = {{1, 0, 3, 0}, {1, 1, 1, 0}, {1, 2, 2, 0}, {3, 0, 3, 0}, {3, 3, 1, 0}, {3, 4, 2, 0}};
// The last column is a row id of kFlags: both signals lead to row 3, the switch row of group 3.
const YdnSwitchSigRow kSwitches[] = {{YDN_EQUIP_TYPE_PSU, 0x1009, 3}, {YDN_EQUIP_TYPE_BATT_GROUP, 0x202D, 3}};
// The second column is again a row id of kFlags: 2 is the alarm row of group 1 and 4 that of group
// 3. Alarm 0x0613 is listed twice on purpose, to show that the search stops at its first row.
const YdnAlarmFlagRow kAlarms[] = {{0x0613, 2}, {0x0644, 4}, {0x0613, 4}};
// The counts 4 and 6 are the lengths of kTypes and kFlags, and 2 and 3 below those of kSwitches
// and kAlarms. Change them together with the tables.
const YdnMainCfg kMain = {4, 6, kFlags, kTypes};
const YdnServerCfg kCfg = {kSwitches, kAlarms, &kMain, 2, 3};
// Module 15 is the one accepted port. Module 16 has a queue in kPeers but is left out here, so it
// can play the sender outside the list.
const u16 kPortModules[] = {15};
const YdnPortList kPorts = {1, kPortModules};

constexpr u16 kPeers[] = {1, 2, 4, 7, 15, 16};

// Message fields go low byte first: U16(0x1009) gives 0x09, 0x10. The length in a frame head is
// the other way round, so FramePayload writes it by hand.
Bytes U16(u16 u) { return {static_cast<u8>(u), static_cast<u8>(u >> 8)}; }
Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes &p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

/* The INFO of an answer message to the port: {address, VER, CID1, RTN, u16 BE length, pairs}; a blank as -1. */
struct Answer {
    u8 u8Address = 0, u8Ver = 0, u8Cid1 = 0, u8Rtn = 0;
    std::vector<int> info;
};
// Appends to pOut->info without clearing it, so each call needs a fresh Answer. On false the
// record may be partly filled and must not be used.
bool ParseAnswer(const zevtest::Reply &r, Answer *pOut)
{
    const std::string &p = r.payload;
    if (r.type != IVRA_MSG_PORT_SEND || p.size() < 6) {
        return false;
    }
    pOut->u8Address = static_cast<u8>(p[0]);
    pOut->u8Ver = static_cast<u8>(p[1]);
    pOut->u8Cid1 = static_cast<u8>(p[2]);
    pOut->u8Rtn = static_cast<u8>(p[3]);
    // The length comes high byte first and counts bytes, not values: 32 values are declared as 64.
    // An odd length cannot be made of pairs and is refused below.
    size_t uLen = static_cast<u8>(p[4]) << 8 | static_cast<u8>(p[5]);
    if (p.size() != 6 + uLen || uLen % 2 != 0) {
        return false;
    }
    for (size_t i = 6; i < p.size(); i += 2) {
        // A pair with a non-zero first byte is a blank. It becomes -1, which no real value from 0
        // to 255 can equal.
        pOut->info.push_back(p[i] != 0 ? -1 : static_cast<u8>(p[i + 1]));
    }
    return true;
}

// The message manager, the peer queues and the handle are set up once for the suite, while each
// test gets a new server. Sequence numbers, pending requests, instance map and DATAFLAG bits
// therefore start afresh, but the queues are shared and have to be drained between tests.
class YdnServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_strRoot = zevtest::MakeBoardRoot();
        ASSERT_TRUE(zevtest::OpenRunLog(2));
        ASSERT_EQ(0u, IVRA_MsgManagerInit());
        u32 u32Task = 0;
        ASSERT_EQ(0u, QTA_TaskCreate("YDNPEERS", &u32Task, zevtest::IdleTask, 20, 0, 0, nullptr));
        for (u16 u16Module : kPeers) {
            ASSERT_EQ(0u, IVRA_MsgModuleReg(u16Module, u32Task, 0x1, 64));
        }
        // The server's own queue is needed by the test that posts frames and calls Drain. The
        // other tests hand their messages over directly through Give.
        ASSERT_EQ(0u, IVRA_MsgModuleReg(IVRA_MODULE_YDN, u32Task, 0x2, 64));
        ASSERT_EQ(0u, QTA_HandleInitialize("ydn test", &s_u32Handle));
    }
    static void TearDownTestSuite() { zevtest::RemoveTree(s_strRoot); }
    void SetUp() override
    {
        // Empties the queues before the server exists, so messages left by an earlier test cannot
        // be taken for this server's output.
        DrainAll();
        m_pServer = new CYdnServerEX(s_u32Handle);
        ASSERT_EQ(0u, m_pServer->Configure(&kCfg, &kPorts));
        m_pServer->SetProductInterface(&m_product);
    }
    void TearDown() override
    {
        DrainAll();
        delete m_pServer;
    }
    static void DrainAll()
    {
        for (u16 u16Module : kPeers) {
            (void)zevtest::DrainMessages(u16Module, 0);
        }
        (void)zevtest::DrainMessages(IVRA_MODULE_YDN, 0);
    }
    /* A message to the server, handled at once. */
    u16 Give(u16 u16Src, u16 u16Type, u16 u16Seq, const Bytes &payload)
    {
        // Give allocates the message and frees it after HandleMessage returns, so the handler must
        // neither free it nor keep a pointer into it. That is why a pending request needs its own
        // copy of the INFO.
        MsgHead *pstMsg = IVRA_MsgAlloc(u16Src, u16Type, u16Seq, static_cast<u16>(payload.size()));
        EXPECT_NE(nullptr, pstMsg);
        std::copy(payload.begin(), payload.end(), IVRA_MsgPayload(pstMsg));
        u16 u16Res = m_pServer->HandleMessage(pstMsg);
        IVRA_MsgFree(pstMsg);
        return u16Res;
    }
    // Lays out the frame as tag (low byte first), address, VER, CID1, CID2, INFO length (high byte
    // first) and INFO. The default tag 0xFEFE and address 0 are the values that pass the checks.
    // The low length byte lands at index 7, which a later test overwrites.
    static Bytes FramePayload(u8 u8Ver, u8 u8Cid1, u8 u8Cid2, const Bytes &info, u16 u16Tag = 0xFEFE, u8 u8Adr = 0)
    {
        Bytes p = Cat({U16(u16Tag), {u8Adr, u8Ver, u8Cid1, u8Cid2, static_cast<u8>(info.size() >> 8),
                                     static_cast<u8>(info.size())}});
        p.insert(p.end(), info.begin(), info.end());
        return p;
    }
    void Frame(u8 u8Ver, u8 u8Cid1, u8 u8Cid2, const Bytes &info = {})
    {
        (void)Give(15, IVRA_MSG_PORT_SEND, 0, FramePayload(u8Ver, u8Cid1, u8Cid2, info));
    }
    // Reading takes the messages off the queue, so a second call shows just what has arrived since
    // the first.
    static std::vector<zevtest::Reply> Sent(u16 u16Module) { return zevtest::DrainMessages(u16Module, 0); }
    /* The equipment manager's answer to the server's own 0x10D request. */
    void AnswerEquipInfo(const std::vector<std::pair<u16, std::vector<std::pair<u16, u16>>>> &types, u16 u16Result = 0)
    {
        (void)Give(1, IVRA_MSG_EQ_EQUIP_CHANGE, 0, Cat({U16(1), U16(0x9999), U16(77), U16(0), Bytes(20, 0)}));
        // The change report above makes the server ask for the equipment. The request is caught
        // here because the answer has to carry its sequence number; with another number it would
        // be ignored.
        auto out = Sent(1);
        ASSERT_EQ(1u, out.size());
        ASSERT_EQ(IVRA_MSG_EQ_GET_EQUIP_INFO, out[0].type);
        // The length 4 is given explicitly, since a string built from the literal alone would end
        // at the first zero byte and be empty.
        EXPECT_EQ(std::string("\0\0\0\0", 4), out[0].payload) << "every type, the present equipment";
        Bytes a = Cat({U16(u16Result), U16(0), U16(static_cast<u16>(types.size()))});
        for (const auto &t : types) {
            a = Cat({a, U16(t.first), U16(static_cast<u16>(t.second.size()))});
            for (const auto &e : t.second) {
                // Each entry is 24 bytes: equipment id, ordinal and a 20-byte name, here filled
                // with the letter n.
                a = Cat({a, U16(e.first), U16(e.second), Bytes(20, 'n')});
            }
        }
        (void)Give(1, IVRA_MSG_EQ_GET_EQUIP_INFO, out[0].seq, a);
    }
    // Returns the single id 0xFFFF when the type has no list at all and an empty vector when it
    // has a list without instances. The tests rely on that difference.
    std::vector<u16> Ids(u16 u16Type)
    {
        u16 u16Count = 0;
        const YdnInstance *pst = nullptr;
        std::vector<u16> ids;
        if (m_pServer->GetTypeInstances(u16Type, &u16Count, &pst) != 0) {
            return {0xFFFF};
        }
        for (u16 i = 0; i < u16Count; i++) {
            ids.push_back(pst[i].u16EquipId);
        }
        return ids;
    }
    // GetDataFlag reports success with 1, unlike the calls that return 0 for it. A group without a
    // flag gives -1, which cannot be mistaken for a flag byte of 0.
    int Flag(u8 u8Group)
    {
        u8 u8 = 0;
        return (m_pServer->GetDataFlag(u8Group, &u8) == 1) ? u8 : -1;
    }

    static std::string s_strRoot;
    static u32 s_u32Handle;
    CYdnServerEX *m_pServer = nullptr;
    PassProduct m_product;
};

std::string YdnServerTest::s_strRoot;
u32 YdnServerTest::s_u32Handle = 0;

TEST_F(YdnServerTest, ConfigurationResults)
{
    const YdnMainCfg kNoTypes = {0, 6, kFlags, kTypes};
    const YdnServerCfg kCfgNoTypes = {kSwitches, kAlarms, &kNoTypes, 2, 3};
    const YdnServerCfg kCfgNoMain = {kSwitches, kAlarms, nullptr, 2, 3};
    struct Case {
        const char *what;
        const YdnServerCfg *cfg;
        const YdnPortList *ports;
        u16 result;
    } cases[] = {
        {"no configuration", nullptr, &kPorts, 0x6E17},
        {"no YDN types", &kCfgNoTypes, &kPorts, 0x6E33},
        {"no main record", &kCfgNoMain, &kPorts, 0x6E33},
        {"no port list", &kCfg, nullptr, 0x6E28},
        {"good", &kCfg, &kPorts, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A separate server for each case, so a failed configuration cannot affect the next one or
        // the fixture's server.
        CYdnServerEX server(s_u32Handle);
        EXPECT_EQ(c.result, server.Configure(c.cfg, c.ports));
    }
    // The logged numbers follow the tables: four rows in kTypes, two limits in group 5, and a
    // maximum of 2 for type 0x8005.
    EXPECT_TRUE(zevtest::WaitForLog("EqTyNum 4"));
    EXPECT_TRUE(zevtest::WaitForLog("EqTy 5,2"));
    EXPECT_TRUE(zevtest::WaitForLog("Ty 0x8005,2"));
}

TEST_F(YdnServerTest, OwnSequenceRunsTwoToHundredThenOne)
{
    // The server's own requests stay within 1 to 100, while the product's numbers run from 102 to
    // 0xFFFF. The two ranges never meet, so the number in an answer shows which side asked.
    EXPECT_EQ(2, m_pServer->NextOwnSequence()) << "the first own request uses 2";
    for (int i = 3; i <= 100; i++) {
        ASSERT_EQ(i, m_pServer->NextOwnSequence());
    }
    EXPECT_EQ(1, m_pServer->NextOwnSequence());
    EXPECT_EQ(2, m_pServer->NextOwnSequence());
}

TEST_F(YdnServerTest, ProductSequenceStartsAt102AndWrapsTo102)
{
    // 101 is just the starting point before the first step. After 0xFFFF the count goes back to
    // 102, not to 0 or 101, and so stays out of the server's own range.
    EXPECT_EQ(101, m_pServer->GetSequence());
    m_pServer->NextSequence();
    EXPECT_EQ(102, m_pServer->GetSequence());
    while (m_pServer->GetSequence() != 0xFFFF) {
        m_pServer->NextSequence();
    }
    m_pServer->NextSequence();
    EXPECT_EQ(102, m_pServer->GetSequence());
}

TEST_F(YdnServerTest, PendingEntryLivesSixTicksWithItsInfoCopy)
{
    const u8 au8Info[3] = {1, 2, 3};
    YdnCmdRecord rec{};
    rec.u16PortModule = 15;
    rec.u8Cid1 = 0x42;
    rec.u8Ver = 0x20;
    rec.u16InfoLen = 3;
    rec.pu8Info = au8Info;
    ASSERT_EQ(0u, m_pServer->AddPending(500, &rec, nullptr));
    YdnPendingRequest *p = nullptr;
    ASSERT_EQ(0u, m_pServer->FindPending(500, &p));
    // The age starts at 6, and the entry is still found after five ticks.
    EXPECT_EQ(6, p->u16Age);
    ASSERT_EQ(3, p->u16InfoLen);
    EXPECT_EQ(0, memcmp(au8Info, p->pu8Info, 3));
    EXPECT_NE(au8Info, p->pu8Info) << "a copy, not the frame's bytes";
    for (int i = 1; i <= 5; i++) {
        m_pServer->AgePending();
        ASSERT_EQ(0u, m_pServer->FindPending(500, &p)) << "after tick " << i;
    }
    m_pServer->AgePending();
    // The sixth tick removed the entry, so p now points to nothing usable; just the result code is
    // checked.
    EXPECT_EQ(0x6E32, m_pServer->FindPending(500, &p)) << "gone at the sixth tick";
    EXPECT_EQ(0, m_pServer->PendingCount());
    EXPECT_TRUE(zevtest::WaitForLog("Del"));
}

TEST_F(YdnServerTest, RemovePendingTakesEveryEntryOfTheSequence)
{
    YdnCmdRecord rec{};
    // The empty record has length 0 and no INFO pointer, which AddPending accepts. It also accepts
    // a sequence number already in the list, as the third call shows.
    ASSERT_EQ(0u, m_pServer->AddPending(7, &rec, nullptr));
    ASSERT_EQ(0u, m_pServer->AddPending(8, &rec, nullptr));
    ASSERT_EQ(0u, m_pServer->AddPending(7, &rec, nullptr));
    YdnPendingRequest *p = nullptr;
    ASSERT_EQ(0u, m_pServer->FindPending(7, &p));
    // The entry passed in only names the sequence: of 7, 8, 7 both sevens go and 8 stays. p is not
    // valid after this call and must be looked up again.
    m_pServer->RemovePending(p);
    EXPECT_EQ(0x6E32, m_pServer->FindPending(7, &p));
    EXPECT_EQ(0u, m_pServer->FindPending(8, &p));
    EXPECT_EQ(1, m_pServer->PendingCount());
}

TEST_F(YdnServerTest, InstanceMapFromTheEquipmentInfo)
{
    AnswerEquipInfo({{0x8001, {{1, 0}}}, {0x8002, {{12, 0}, {10, 0}, {11, 0}, {13, 0}}}, {0x8005, {{21, 2}, {20, 1}}},
                     {0x8004, {{4, 0}}}, {0x9999, {{99, 0}}}});
    EXPECT_EQ((std::vector<u16>{1}), Ids(0x8001));
    // Rectifiers are limited to 3 by kRect, so 12, 10 and 11 fill the list and 13 is dropped with
    // the Ov log entry.
    EXPECT_EQ((std::vector<u16>{12, 10, 11}), Ids(0x8002)) << "in the answer's order, the fourth beyond the maximum";
    EXPECT_EQ((std::vector<u16>{21, 20}), Ids(0x8005));
    EXPECT_EQ((std::vector<u16>{4}), Ids(0x8004));
    EXPECT_EQ((std::vector<u16>{0xFFFF}), Ids(0x9999)) << "an unmapped type has no list";
    EXPECT_TRUE(zevtest::WaitForLog("Ov 0x8002"));
    u16 u16Count = 0;
    const YdnInstance *pst = nullptr;
    ASSERT_EQ(0u, m_pServer->GetTypeInstances(0x8005, &u16Count, &pst));
    // The ordinal is stored as received and does not sort the list: equipment 21 with ordinal 2
    // stays ahead of 20 with ordinal 1.
    EXPECT_EQ(2, pst[0].u16Ordinal);
    EXPECT_EQ(1, pst[1].u16Ordinal);
    /* an answer with an error empties the map */
    AnswerEquipInfo({{0x8002, {{10, 0}}}}, 1);
    // The entry sent along with the error is not taken over either. Both types keep a list, now
    // empty, rather than becoming unknown, which would read as 0xFFFF.
    EXPECT_EQ((std::vector<u16>{}), Ids(0x8002));
    EXPECT_EQ((std::vector<u16>{}), Ids(0x8001));
}

TEST_F(YdnServerTest, AnswerOfAnotherSequenceDoesNotTouchTheMap)
{
    // Puts equipment 10 in the map first. The stray answer below uses 90, a number inside the own
    // range, so it is turned away for lack of a matching request and not for its range.
    AnswerEquipInfo({{0x8002, {{10, 0}}}});
    /* an unasked 0x10D answer (no own request of that number) is ignored */
    (void)Give(1, IVRA_MSG_EQ_GET_EQUIP_INFO, 90, Cat({U16(0), U16(0), U16(1), U16(0x8002), U16(1), U16(50), U16(0),
                                                        Bytes(20, 0)}));
    EXPECT_EQ((std::vector<u16>{10}), Ids(0x8002));
}

TEST_F(YdnServerTest, DataFlagsSetByReportsAndClearedByKind)
{
    // The map has to be filled first, because a signal report counts only for equipment found in
    // it: 10 is the rectifier used below, and 55 is left out.
    AnswerEquipInfo({{0x8001, {{1, 0}}}, {0x8002, {{10, 0}}}, {0x8004, {{4, 0}}}});
    // 0x10 is the switch bit and 0x01 the alarm bit. Clearing row 1 takes 0x11 to 0x01, and
    // clearing row 2 then takes it to 0x00.
    EXPECT_EQ(0x11, Flag(1)) << "both bits at start";
    EXPECT_EQ(0x11, Flag(3));
    EXPECT_EQ(-1, Flag(2)) << "a group without rows has no DATAFLAG";
    m_pServer->ClearDataFlag(1);   /* switch row of group 1: keeps the alarm bit */
    EXPECT_EQ(0x01, Flag(1));
    m_pServer->ClearDataFlag(2);   /* alarm row of group 1: keeps the switch bit */
    EXPECT_EQ(0x00, Flag(1));
    EXPECT_EQ(0x11, Flag(3)) << "another group is untouched";
    m_pServer->ClearDataFlag(0);   /* a group head: nothing */
    m_pServer->ClearDataFlag(9);   /* unknown */
    m_pServer->ClearDataFlag(3);
    m_pServer->ClearDataFlag(4);
    EXPECT_EQ(0x00, Flag(3));
    /* a switch signal of a rectifier: the switch bit of group 3 */
    EXPECT_EQ(0u, Give(1, IVRA_MSG_EQ_SIG_REPORT, 0, Cat({U16(10), U16(1), U16(0x1009), U16(4), {1, 0, 0, 0}})));
    // Equipment 10 is a rectifier, and signal 0x1009 of that type leads to row 3 in kSwitches, so
    // group 3 goes from 0x00 to 0x10 and group 1 stays as it was.
    EXPECT_EQ(0x10, Flag(3));
    EXPECT_EQ(0x00, Flag(1));
    /* a signal that is no switch row, and equipment not in the map: nothing */
    m_pServer->ClearDataFlag(3);
    (void)Give(1, IVRA_MSG_EQ_SIG_REPORT, 0, Cat({U16(10), U16(1), U16(0x1014), U16(4), {1, 0, 0, 0}}));
    (void)Give(1, IVRA_MSG_EQ_SIG_REPORT, 0, Cat({U16(55), U16(1), U16(0x1009), U16(4), {1, 0, 0, 0}}));
    EXPECT_EQ(0x00, Flag(3));
    // A report that announces no signals is answered with an error code, not taken as an empty
    // success.
    EXPECT_EQ(0x6E31, Give(1, IVRA_MSG_EQ_SIG_REPORT, 0, Cat({U16(10), U16(0)})));
    /* an alarm: the first alarm row with that id */
    Bytes alarm = Cat({{1, 0, 0, 0}, U16(1), U16(0x0613), Bytes(16, 0)});
    (void)Give(2, IVRA_MSG_ALM_REPORT, 0, alarm);
    EXPECT_EQ(0x01, Flag(1));
    EXPECT_EQ(0x00, Flag(3)) << "only the first row of alarm 0x0613 counts";
    (void)Give(2, IVRA_MSG_ALM_REPORT, 0, Cat({{1, 0, 0, 0}, U16(10), U16(0x0644), Bytes(16, 0)}));
    // Alarm 0x0644 leads to row 4, the alarm row of group 3. This shows that the bit can be set
    // and that the 0x00 above came from the choice of row.
    EXPECT_EQ(0x01, Flag(3));
}

TEST_F(YdnServerTest, FrameChecksBeforeTheProduct)
{
    struct Case {
        const char *what;
        u16 src;
        u16 tag;
        u8 adr;
        int rtn;   /* -1: no answer */
    } cases[] = {
        {"wrong tag", 15, 0x1234, 0, 6},
        {"address byte not 0", 15, 0xFEFE, 1, 6},
        {"from a module outside the port list", 16, 0xFEFE, 0, -1},
        {"good: the product's RTN", 15, 0xFEFE, 0, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The counter runs on through all the cases, so each one compares with the value just
        // before its own frame.
        unsigned uBefore = m_product.m_uMessages;
        (void)Give(c.src, IVRA_MSG_PORT_SEND, 0, FramePayload(0x21, 0x42, 0x41, {0xFF}, c.tag, c.adr));
        EXPECT_EQ(uBefore + 1, m_product.m_uMessages) << "every message reaches the product";
        auto out = Sent(15);
        auto other = Sent(16);
        // The sender outside the port list gets no answer on its own queue, and none goes to
        // module 15 in its place.
        EXPECT_TRUE(other.empty());
        if (c.rtn < 0) {
            EXPECT_TRUE(out.empty());
            continue;
        }
        ASSERT_EQ(1u, out.size());
        Answer a;
        ASSERT_TRUE(ParseAnswer(out[0], &a));
        EXPECT_EQ(c.rtn, a.u8Rtn);
        // The answer carries address 1 in every answered case, whether the frame's address byte
        // was 0 or 1, so it is not an echo of that byte.
        EXPECT_EQ(1, a.u8Address);
        EXPECT_EQ(0x42, a.u8Cid1);
        EXPECT_TRUE(a.info.empty());
    }
}

TEST_F(YdnServerTest, NoProductNoAnswer)
{
    m_pServer->SetProductInterface(nullptr);
    // This command is answered from the product's names and version, so without a product there is
    // nothing to send, not even an error RTN.
    Frame(0x21, 0x40, 0x51);
    EXPECT_TRUE(Sent(15).empty());
}

TEST_F(YdnServerTest, TwoFramesInOneDrainEachWithAFreshRecord)
{
    // Both frames are queued before Drain runs, so one call handles them back to back. The first
    // gives a long answer and the second an empty one, which would expose INFO carried over
    // between records.
    for (const Bytes &p : {FramePayload(0x21, 0x40, 0x51, {}), FramePayload(0x20, 0x41, 0x4F, {})}) {
        MsgHead *pstMsg = IVRA_MsgAlloc(15, IVRA_MSG_PORT_SEND, 0, static_cast<u16>(p.size()));
        std::copy(p.begin(), p.end(), IVRA_MsgPayload(pstMsg));
        ASSERT_EQ(0u, IVRA_MsgPost(IVRA_MODULE_YDN, pstMsg, 1));
    }
    EXPECT_EQ(0u, m_pServer->Drain());
    auto out = Sent(15);
    ASSERT_EQ(2u, out.size());
    Answer maker, version;
    ASSERT_TRUE(ParseAnswer(out[0], &maker));
    ASSERT_TRUE(ParseAnswer(out[1], &version));
    // 32 values are 10 of device name, 2 of version and 20 of maker name. Version 0x0305 shows as
    // 0x03 at index 10 and 0x05 at index 11.
    ASSERT_EQ(32u, maker.info.size());
    EXPECT_EQ('D', maker.info[0]);
    EXPECT_EQ(0x03, maker.info[10]);
    EXPECT_EQ(0x05, maker.info[11]);
    EXPECT_EQ('M', maker.info[12]);
    EXPECT_EQ(0, version.u8Rtn);
    EXPECT_EQ(0x41, version.u8Cid1);
    // The frame came in with version 0x20; 0x21 is what the product's AdjustVersion writes.
    EXPECT_EQ(0x21, version.u8Ver);
    EXPECT_TRUE(version.info.empty()) << "nothing left of the first frame's answer";
}

TEST_F(YdnServerTest, SetTimeAnsweredAfterTheTimeManager)
{
    struct Case {
        const char *what;
        u16 result;
        u8 rtn;
    } cases[] = {{"set", 0, 0}, {"refused by the time manager", 3, 6}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The INFO is the year high byte first, then month, day, hour, minute and second: 0x07,
        // 0xE8 is 2024.
        Frame(0x20, 0x42, 0x4E, {0x07, 0xE8, 5, 6, 7, 8, 9});
        EXPECT_TRUE(Sent(15).empty()) << "no answer before the time manager's";
        auto set = Sent(7);
        ASSERT_EQ(1u, set.size());
        // The payload is a zero byte and the seconds low byte first: D9 81 38 66 is 0x663881D9, or
        // 1714979289.
        EXPECT_EQ(IVRA_MSG_TIME_SET, set[0].type);
        /* 2024-05-06 07:08:09 as calendar seconds, marked local */
        EXPECT_EQ(Cat({{0}, {0xD9, 0x81, 0x38, 0x66}}), Bytes(set[0].payload.begin(), set[0].payload.end()));
        EXPECT_GE(set[0].seq, 1);
        EXPECT_LE(set[0].seq, 100);
        // The operation log is sent together with the request, before the result is known, so a
        // time that the manager then refuses is logged too.
        auto log = Sent(4);
        ASSERT_EQ(1u, log.size());
        EXPECT_EQ(IVRA_MSG_USR_OPER_LOG, log[0].type);
        EXPECT_EQ(IVRA_MODULE_YDN, log[0].src);
        EXPECT_EQ("YDN", std::string(log[0].payload.c_str()));
        // The user name fills the first 24 bytes, so the channel is at index 24 and the text
        // begins at 25.
        EXPECT_EQ(8, log[0].payload[24]) << "access channel";
        EXPECT_EQ("2024-05-06 07:08:09", std::string(log[0].payload.c_str() + 25));
        (void)Give(7, IVRA_MSG_TIME_SET, set[0].seq, U16(c.result));
        auto out = Sent(15);
        ASSERT_EQ(1u, out.size());
        Answer a;
        ASSERT_TRUE(ParseAnswer(out[0], &a));
        // The manager's own code is not passed on: its result 3 becomes RTN 6, and 0 stays 0.
        EXPECT_EQ(c.rtn, a.u8Rtn);
        // Version and CID1 can only come from the pending request, as the time manager's answer
        // holds just a result.
        EXPECT_EQ(0x20, a.u8Ver);
        EXPECT_EQ(0x42, a.u8Cid1);
        EXPECT_TRUE(a.info.empty());
        EXPECT_EQ(0, m_pServer->PendingCount());
    }
}

TEST_F(YdnServerTest, SetTimeWithShortOrBadInfoSetsNothing)
{
    struct Case {
        const char *what;
        Bytes info;
        int declared = -1;   /* INFO length in the frame head, when not the bytes' */
    } cases[] = {
        {"no INFO", {}},
        {"six bytes", {0x07, 0xE8, 5, 6, 7, 8}},
        {"month 13", {0x07, 0xE8, 13, 6, 7, 8, 9}},
        {"six bytes declared, a good seventh after them", {0x07, 0xE8, 5, 6, 7, 8, 9}, 6},
        {"seven declared, six received", {0x07, 0xE8, 5, 6, 7, 8}, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Bytes p = FramePayload(0x21, 0x40, 0x4E, c.info);
        if (c.declared >= 0) {
            // Index 7 is the low byte of the INFO length, so the declared length and the bytes
            // really sent differ. The fourth case fails if the server reads beyond the declared
            // length, and the fifth if it relies on that length without checking what arrived.
            p[7] = static_cast<u8>(c.declared);
        }
        (void)Give(15, IVRA_MSG_PORT_SEND, 0, p);
        auto out = Sent(15);
        ASSERT_EQ(1u, out.size());
        Answer a;
        ASSERT_TRUE(ParseAnswer(out[0], &a));
        EXPECT_EQ(6, a.u8Rtn);
        EXPECT_TRUE(Sent(7).empty()) << "nothing to the time manager";
        EXPECT_TRUE(Sent(4).empty()) << "no operation log";
        EXPECT_EQ(0, m_pServer->PendingCount());
    }
}

TEST_F(YdnServerTest, GetTimeIsTheLocalTimeHighByteFirst)
{
    // The local time is read before and after the command, and the answer has to lie between the
    // two. Both limits are inclusive, because all three readings often fall in the same second.
    SysTime before{};
    ASSERT_EQ(0u, IVRA_GetLocalTime(&before));
    Frame(0x21, 0x40, 0x4D);
    SysTime after{};
    ASSERT_EQ(0u, IVRA_GetLocalTime(&after));
    auto out = Sent(15);
    ASSERT_EQ(1u, out.size());
    Answer a;
    ASSERT_TRUE(ParseAnswer(out[0], &a));
    ASSERT_EQ(7u, a.info.size());
    EXPECT_EQ(0, a.u8Rtn);
    auto secs = [](const SysTime &t) {
        u32 h = 0, l = 0;
        (void)QTA_SystimeSecSince1970(&t, &h, &l);
        return l;
    };
    SysTime got{};
    // Each value holds one byte, so the year is joined from two of them: 0x07 and 0xE8 give 2024.
    got.u16Year = static_cast<u16>(a.info[0] << 8 | a.info[1]);
    got.u8Month = static_cast<u8>(a.info[2]);
    got.u8Day = static_cast<u8>(a.info[3]);
    got.u8Hour = static_cast<u8>(a.info[4]);
    got.u8Minute = static_cast<u8>(a.info[5]);
    got.u8Second = static_cast<u8>(a.info[6]);
    EXPECT_LE(secs(before), secs(got));
    EXPECT_LE(secs(got), secs(after));
}

}  // namespace
