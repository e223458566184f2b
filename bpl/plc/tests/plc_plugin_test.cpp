/*
 * The logic plug-in's state driven message by message in the test thread:
 * its start, the command requests of modules 21 and 28, the tick, restore,
 * evaluation cycles and the relays it holds through a running IO-resource
 * manager, whose answers and reports are fed back to it.
 */
#include <gtest/gtest.h>

#include <string.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "board_fixture.h"
#include "bytes.h"
#include "io_resource_mgr.h"
#include "ivra_cfg.h"
#include "ivra_log.h"
#include "ivra_msg_types.h"
#include "ivra_plc.h"
#include "messages.h"
#include "plc_msg.h"
#include "plc_test_support.h"
#include "qta.h"
#include "run_log.h"

namespace {

using plctest::g_iPublished;
using plctest::CountPublish;
using plctest::Str;
using plctest::Add;
using plctest::PathPayload;
using zevtest::Bytes;
using zevtest::Reply;
using zevtest::RunLog;

constexpr u16 kSys = 0x8001;
constexpr u16 kSensorType = 0x8077;   /* a type whose signals the registry lists */
constexpr u16 kTextSig = 0x1009;      /* a signal of data type 14 (text) */
constexpr u16 kFloatSig = 0x1001;     /* a float signal */

/* The product's relay rows: row 0 no relay, 0xBF00..0xBF07, 0xBF19..0xBF1C. */
CfgDoRow g_astRows[13] = {
    {kSys, 1, 0, 0, 2, {0}, {0}},
    {kSys, 1, 0x2350, 0xBF00, 0x4B, {0}, {0}}, {kSys, 1, 0x2351, 0xBF01, 0x4C, {0}, {0}},
    {kSys, 1, 0x2352, 0xBF02, 0x4D, {0}, {0}}, {kSys, 1, 0x2353, 0xBF03, 0x4E, {0}, {0}},
    {kSys, 1, 0x2354, 0xBF04, 0x4F, {0}, {0}}, {kSys, 1, 0x2355, 0xBF05, 0x50, {0}, {0}},
    {kSys, 1, 0x2356, 0xBF06, 0x51, {0}, {0}}, {kSys, 1, 0x2357, 0xBF07, 0x52, {0}, {0}},
    {kSys, 1, 0x2358, 0xBF19, 0x53, {0}, {0}}, {kSys, 1, 0x2359, 0xBF1A, 0x54, {0}, {0}},
    {kSys, 1, 0x235A, 0xBF1B, 0x55, {0}, {0}}, {kSys, 1, 0x235B, 0xBF1C, 0x56, {0}, {0}},
};
const CfgDoTable g_stTable = {13, 0, g_astRows, nullptr, {}};
// In the order of the table's rows 1 to 12. The alarm relation test relies on it: index 0 pairs
// with signal 0x2350 and index 8 with 0x2358.
const u16 kRelayIds[12] = {0xBF00, 0xBF01, 0xBF02, 0xBF03, 0xBF04, 0xBF05,
                           0xBF06, 0xBF07, 0xBF19, 0xBF1A, 0xBF1B, 0xBF1C};

// The text signal is listed so that a command can name it and then fail in its operator; the cycle
// test depends on that failure.
const CfgHiddenSig kSensorSigs[] = {{kFloatSig, CFG_HIDDEN_TYPE(CFG_TYPE_FLOAT, 0)}, {kTextSig, CFG_HIDDEN_TYPE(CFG_TYPE_TEXT, 0)}};
// The 2 before kSensorSigs is the length of that list and has to change with it.
const CfgTypeRecord kSensorRecord = {kSensorType, 9, nullptr, nullptr, 0, nullptr, 0, nullptr, 0,
                                     nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 2, kSensorSigs};

// One pair of signals per relay row: the first carries the relay's active level, the second
// reports its driven level. SetUp fills rows 1 to 12; row 0 has no relay and stays zero.
u16 g_aau16Pairs[13][2];
// The table of 20 custom alarm names, 32 bytes each, lives outside the plug-in. It therefore
// outlasts Start(), and a test that wants to see names come from the file must clear it first.
u8 g_aau8Names[20][32];

struct Write {
    u16 u16DevId;
    u8 u8Level;
};
// Relay writes in the order they were made: front() shows what a relay was driven to first, back()
// its latest level.
std::vector<Write> g_writes;
u16 RecordWrite(u16 u16DevId, u8 u8Level)
{
    g_writes.push_back({u16DevId, u8Level});
    return 0;
}

// Built from iterators and not from a C string, so zero bytes inside a name reach the request.
Bytes B(const std::string &s) { return Bytes(s.begin(), s.end()); }

// Low byte first, as the requests and the file have it: 0x800F becomes 0F 80.
Bytes U16s(std::initializer_list<unsigned> values)
{
    Bytes b;
    for (unsigned v : values) {
        zevtest::PutU16(b, static_cast<u16>(v));
    }
    return b;
}

/* A command body as the requests carry it. */
struct Body {
    // Input codes as the tests use them: 0 a signal, 3 an alarm, 4 an INT constant, 5 a FLOAT
    // constant given as its bits, 6 a register.
    u16 u16In1Type;
    // Its meaning follows the type: the constant itself, the register number, or for signals and
    // alarms the equipment type in the low half and the slot in the high half. Slot 8 of type
    // 0x8077 is 0x00088077.
    u32 u32In1Par;
    u16 u16In1Sig;
    u16 u16In2Type;
    u32 u32In2Par;
    u16 u16In2Sig;
    // Logic codes used here: 0 AND, 1 OR, 3 greater than, 5 DELAY.
    u16 u16Logic;
    u16 u16HystFloat;
    u32 u32Hyst;
    // Output codes: 0 a relay, 1 a register, 2 a custom alarm; u32Out is the number within that
    // kind.
    u16 u16OutType;
    u32 u32Out;
};

Bytes BodyBytes(const Body &b)
{
    // Written field by field because the struct has padding before its 32-bit members. The wire
    // form is packed: 30 bytes, 32 with the leading identifier.
    Bytes out;
    zevtest::PutU16(out, b.u16In1Type);
    zevtest::PutU32(out, b.u32In1Par);
    zevtest::PutU16(out, b.u16In1Sig);
    zevtest::PutU16(out, b.u16In2Type);
    zevtest::PutU32(out, b.u32In2Par);
    zevtest::PutU16(out, b.u16In2Sig);
    zevtest::PutU16(out, b.u16Logic);
    zevtest::PutU16(out, b.u16HystFloat);
    zevtest::PutU32(out, b.u32Hyst);
    zevtest::PutU16(out, b.u16OutType);
    zevtest::PutU32(out, b.u32Out);
    return out;
}

Bytes Edit(u16 u16Id, const Body &b, const std::string &name = "")
{
    // For an add the identifier names the command to insert before, and 0 appends; for a modify it
    // is the command to change. The name has no length or terminator and runs to the end of the
    // payload.
    Bytes out = U16s({u16Id});
    Add(out, BodyBytes(b));
    Add(out, B(name));
    return out;
}

/* INT 1 AND INT 1 onto a relay: always active. */
Body RelayOn(u32 u32Relay) { return {4, 1, 0, 4, 1, 0, 0, 0, 0, 0, u32Relay}; }

class PlcPluginTest : public zevtest::BoardTest {
protected:
    // SetUp registers a queue for each of these and TearDown drains it. Module 20 is there as a
    // sender whose requests must go unanswered.
    static constexpr u16 kModules[] = {IVRA_MODULE_EQUIP_MANAGER, IVRA_MODULE_ALARM, 20, IVRA_MODULE_WEB,
                                       IVRA_MODULE_BIN, IVRA_MODULE_PLC};

    void SetUp() override
    {
        BoardTest::SetUp();
        ASSERT_TRUE(zevtest::OpenRunLog(IVRA_LOG_DBG));
        ASSERT_EQ(0u, IVRA_MsgManagerInit());
        // Static because the task is created once per process and its id serves the later tests
        // too. It merely owns the queues; the test thread does the reading.
        static u32 s_u32Idle = 0;
        if (s_u32Idle == 0) {
            ASSERT_EQ(0u, QTA_TaskCreate("PLCIDLE", &s_u32Idle, zevtest::IdleTask, 20, 0, 0, nullptr));
        }
        for (u16 u16Module : kModules) {
            ASSERT_EQ(0u, IVRA_MsgModuleReg(u16Module, s_u32Idle, 0x40000000u, 256));
        }
        // The configuration and the IO-resource manager are shared objects that outlive a test, so
        // both are reset before the relays and the sensor type are registered anew.
        CIvraCfgModule *pCfg = CIvraCfgModule::GetInstance();
        pCfg->ResetForTest();
        pCfg->SetDoTable(&g_stTable);
        ASSERT_EQ(0u, pCfg->RegisterItem(&kSensorRecord));
        ASSERT_EQ(0u, IoResourceManagerInit());
        IoResourceManagerResetForTest();
        const IoResourceKind stKind = {1, 12, kRelayIds};
        ASSERT_EQ(0u, GetIoResource()->RegisterResources(1, &stKind));
        // Starts at 1 to leave the row without a relay alone. Row 3, relay 0xBF02, gets 0x2352 and
        // 0x2393.
        for (u16 i = 1; i < 13; ++i) {
            g_aau16Pairs[i][0] = static_cast<u16>(0x2350 + i - 1);
            g_aau16Pairs[i][1] = static_cast<u16>(0x2391 + i - 1);
        }
        memset(g_aau8Names, 0, sizeof(g_aau8Names));
        g_iPublished = 0;
        g_writes.clear();
    }

    void TearDown() override
    {
        // The plug-in goes before the queues are drained, so messages it left behind do not reach
        // the next test.
        delete m_pMsg;
        m_pMsg = nullptr;
        for (u16 u16Module : kModules) {
            (void)zevtest::DrainMessages(u16Module);
        }
        IoResourceManagerResetForTest();
        CIvraCfgModule::GetInstance()->ResetForTest();
        BoardTest::TearDown();
    }

    /* A fresh plug-in state on the board as it is (a restart). */
    void Start()
    {
        // The board file, the name table, the relay reservations and m_u32Tick are left as they
        // are; a second Start() in a test finds what the first run left.
        delete m_pMsg;
        m_pMsg = new CPlcMsg;
        // Set before Init, so a relay write made during the start would be recorded as well.
        m_pMsg->Calc().SetRelayWriter(RecordWrite);
        // 0x2305 is the restore signal. Of the last two signals, 0x2441 carries the custom alarm
        // bits that are active and 0x2440 those that are configured.
        const PlcRelayRecord stParams = {kSys, 1, 0x2305, 0, 0, 13, 0x2441, 0x2440, g_aau16Pairs};
        const PlcAlarmNameRecord stNames = {g_aau8Names, 20, 32, CountPublish};
        ASSERT_EQ(0u, m_pMsg->Init(0, &stParams, &stNames));
    }

    /* The 0x107 answer of module 1 listing the system equipment alone. */
    void ListSystemEquipment() { Deliver(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_REG_EQUIP_CHANGE, U16s({1, 1, kSys, 1, 1})); }

    void Deliver(u16 u16Src, u16 u16Type, const Bytes &payload, u16 u16Seq = 5)
    {
        // Bypasses the plug-in's queue: OnMessage runs in this thread and has finished when
        // Deliver returns. The message stays the test's to free.
        MsgHead *pstMsg = IVRA_MsgAlloc(u16Src, u16Type, u16Seq, static_cast<u16>(payload.size()));
        ASSERT_NE(nullptr, pstMsg);
        // An empty vector may hand out a null pointer, which memcpy must not be given even for
        // zero bytes.
        if (!payload.empty()) {
            memcpy(IVRA_MsgPayload(pstMsg), payload.data(), payload.size());
        }
        m_pMsg->OnMessage(pstMsg);
        IVRA_MsgFree(pstMsg);
    }

    /* A request of module 21; its one answer, or "none". */
    std::string Request(u16 u16Type, const Bytes &payload, u16 u16Src = IVRA_MODULE_WEB)
    {
        Deliver(u16Src, u16Type, payload, 9);
        // Settles the relay traffic the request set off, so a test can look at Mode() directly
        // afterwards.
        Pump();
        std::vector<Reply> replies = zevtest::DrainMessages(u16Src);
        // Two answers count as "none" too, so a request answered twice also fails its test.
        if (replies.size() != 1) {
            return "none";
        }
        EXPECT_EQ(u16Type, replies[0].type);
        // The answer must repeat the request's sequence number; 9 differs from Deliver's default
        // of 5.
        EXPECT_EQ(9u, replies[0].seq);
        EXPECT_EQ(IVRA_MODULE_PLC, replies[0].src);
        return replies[0].payload;
    }

    /* Hands what the plug-in sent to module 1 about relays to the
     * IO-resource manager and its answers and reports back, until both
     * sides are quiet; everything else sent to module 1 is kept. */
    void Pump()
    {
        // One round empties module 1's queue and then the plug-in's. Handling a message can queue
        // new ones on the other side, so rounds repeat until one finds both empty. The limit turns
        // endless traffic into a failure instead of a hang.
        for (int i = 0; i < 50; ++i) {
            bool bAny = false;
            MsgHead *pstMsg = nullptr;
            while (IVRA_MsgRecv(IVRA_MODULE_EQUIP_MANAGER, &pstMsg, 1) == 0 && pstMsg != nullptr) {
                bAny = true;
                const u16 u16Type = pstMsg->u16MsgType;
                // The relay requests go to the real manager. Its status report lies in the same
                // range of types but is left out, since it is no request to the manager.
                if (u16Type >= IVRA_MSG_EQ_IO_GET_RESOURCES && u16Type <= IVRA_MSG_EQ_IO_APPLY && u16Type != IVRA_MSG_EQ_IO_STATUS) {
                    (void)GetIoResource()->ProcIoMsg(pstMsg);
                } else {
                    // The payload is copied because the message is freed just below.
                    m_sent.push_back({pstMsg->u16SrcModule, u16Type, pstMsg->u16Sequence,
                                      std::string(reinterpret_cast<const char *>(IVRA_MsgPayload(pstMsg)), pstMsg->u16PayloadLen)});
                }
                IVRA_MsgFree(pstMsg);
                // Cleared so that the loop condition cannot see the freed message again.
                pstMsg = nullptr;
            }
            // The manager's answers arrive here and are handled as the plug-in would handle them
            // in service.
            while (IVRA_MsgRecv(IVRA_MODULE_PLC, &pstMsg, 1) == 0 && pstMsg != nullptr) {
                bAny = true;
                m_pMsg->OnMessage(pstMsg);
                IVRA_MsgFree(pstMsg);
                pstMsg = nullptr;
            }
            if (!bAny) {
                return;
            }
        }
        ADD_FAILURE() << "the plug-in and the IO-resource manager never went quiet";
    }

    void Tick()
    {
        // One tick counts as one second for DELAY, and the first one is 1. Pump follows so that
        // relays applied for in this tick are answered before the next.
        m_pMsg->Tick(++m_u32Tick);
        Pump();
    }

    /* What was sent to module 1 of a type since the last call, and forgets everything. */
    std::vector<std::string> Sent(u16 u16Type)
    {
        // Messages of other types are dropped as well, so a test interested in several types has
        // to walk m_sent itself. Sent(0) serves to forget what came before.
        Pump();
        std::vector<std::string> out;
        for (const Reply &r : m_sent) {
            if (r.type == u16Type) {
                out.push_back(r.payload);
            }
        }
        m_sent.clear();
        return out;
    }

    u16 Mode(u16 u16Relay)
    {
        // A failed query leaves 0xFFFF, which differs from both 0 (free) and 4 (held by the
        // logic).
        u16 u16Mode = 0xFFFF;
        (void)GetIoResource()->GetResourceMode(1, u16Relay, &u16Mode);
        return u16Mode;
    }

    std::string File() const { return zevtest::ReadBoardFile(IVRA_PLC_CFG_PATH); }
    // The qualified name is needed: plain RunLog() would find this member and call itself.
    static std::string RunLog() { return zevtest::RunLog(); }
    std::string List() { return Request(IVRA_MSG_PLC_LIST, {}); }

    CPlcMsg *m_pMsg = nullptr;
    std::vector<Reply> m_sent;
    u32 m_u32Tick = 0;
};

// The range loops bind a reference to the array, which before C++17 requires this definition
// outside the class.
constexpr u16 PlcPluginTest::kModules[];

std::string Hex(const std::string &s)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    // Unsigned, because a byte such as 0x80 in a signed char would give a negative index into the
    // digits.
    for (unsigned char c : s) {
        if (!out.empty()) {
            out += ' ';
        }
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

TEST_F(PlcPluginTest, AFreshStartCreatesTheFileAndRegisters)
{
    Start();
    const std::string file = File();
    // A head of 8 bytes and room for 60 records of 36: 8 + 2160.
    ASSERT_EQ(2168u, file.size());
    // Version 0x800F, no commands, function off, then the low byte of the sum of those six bytes:
    // 0F + 80 = 8F.
    EXPECT_EQ("0F 80 00 00 00 00 8F 00", Hex(file.substr(0, 8)));
    EXPECT_EQ(std::string(2160, '\0'), file.substr(8));
    EXPECT_NE(std::string::npos, RunLog().find("FuncEnable from cfg: 0"));
    // Read straight from the queue to see all three in their order; Pump would take them off and
    // sort them first.
    std::vector<Reply> sent = zevtest::DrainMessages(IVRA_MODULE_EQUIP_MANAGER);
    ASSERT_EQ(3u, sent.size());
    EXPECT_EQ(IVRA_MSG_EQ_REG_EQUIP_CHANGE, sent[0].type);
    EXPECT_EQ("", sent[0].payload);
    EXPECT_EQ(IVRA_MSG_EQ_IO_REG_STATUS, sent[1].type);
    EXPECT_EQ("", sent[1].payload);
    EXPECT_EQ(IVRA_MSG_EQ_REG_TYPE_SIG, sent[2].type);
    // Type 0x8001 and 13 signals to be reported: the restore signal and the active level of each
    // of the 12 relays.
    EXPECT_EQ(Str(U16s({0x8001, 13, 0x2305, 0x2350, 0x2351, 0x2352, 0x2353, 0x2354, 0x2355, 0x2356, 0x2357, 0x2358,
                        0x2359, 0x235A, 0x235B})),
              sent[2].payload);
    for (const Reply &r : sent) {
        EXPECT_EQ(IVRA_MODULE_PLC, r.src);
    }
}

TEST_F(PlcPluginTest, AddListAndFunctionSwitchBytes)
{
    Start();
    // Spelled out by hand so that a mistake in BodyBytes cannot hide. It reads: append; signal
    // 0x1180 of type 0x8001 in slot 0 greater than INT 30, hysteresis 2, onto relay 0xBF02.
    const Bytes add = {0x00, 0x00, 0x00, 0x00, 0x01, 0x80, 0x00, 0x00, 0x80, 0x11, 0x04, 0x00, 0x1E, 0x00, 0x00, 0x00,
                       0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0xBF, 0x00, 0x00};
    EXPECT_EQ("00 00", Hex(Request(IVRA_MSG_PLC_ADD, add)));
    EXPECT_NE(std::string::npos, RunLog().find("Add one cmd ok !"));
    std::string file = File();
    ASSERT_EQ(2168u, file.size());
    // The count of 1 raises the head's sum from 8F to 90.
    EXPECT_EQ("0F 80 01 00 00 00 90 00", Hex(file.substr(0, 8)));
    // The file orders the fields differently from the request: the signal comes before the
    // parameter and the output before its type. The last four bytes hold the low byte of the sum
    // of the 32 before: these add up to 0x1FA, stored as FA.
    EXPECT_EQ("00 00 80 11 01 80 00 00 04 00 00 00 1E 00 00 00 02 BF 00 00 00 00 03 00 00 00 00 00 02 00 00 00 FA 00 00 00",
              Hex(file.substr(8, 36)));
    const std::string list = List();
    // A count, then per command an entry of 48 bytes and 4 more bytes at the end of the list.
    ASSERT_EQ(2u + 52u, list.size());
    EXPECT_EQ(1u, zevtest::U16At(list, 0));
    EXPECT_EQ(1u, zevtest::U16At(list, 2)) << "identifier 1";
    EXPECT_EQ(0u, zevtest::U16At(list, 4) & PLC_FLAG_ENABLED) << "added disabled";
    // The output follows identifier and flags (4), two inputs of 12 bytes with their current
    // values (24), logic, hysteresis kind and hysteresis (8) and the output type (2): 4 + 24 + 8 +
    // 2 = 38.
    EXPECT_EQ(0xBF02u, zevtest::U32At(list, 2 + 38));
    EXPECT_EQ(std::string(4, '\0'), list.substr(2 + 48));
    EXPECT_EQ("00 00", Hex(Request(IVRA_MSG_PLC_FUNC_ENABLE, {0x01, 0x00})));
    // The switch is saved at once, and the sum follows it: 8F + 1 command + 1 = 91.
    EXPECT_EQ("01 00 91 00", Hex(File().substr(4, 4)));
    // Result 0, then the state of the function switch.
    EXPECT_EQ("00 00 01 00", Hex(Request(IVRA_MSG_PLC_E05, {})));
    EXPECT_NE(std::string::npos, RunLog().find("FuncEnable change from 0 to 1"));
}

TEST_F(PlcPluginTest, ListAnswerOfThreeCommandsEndsInTwelveZeros)
{
    Start();
    for (u32 u32Reg : {1u, 2u, 3u}) {
        ASSERT_EQ("00 00", Hex(Request(IVRA_MSG_PLC_ADD, Edit(0, {4, 7, 0, 4, 1, 0, 0, 0, 0, 1, u32Reg}))));
    }
    const std::string list = List();
    ASSERT_EQ(158u, list.size());
    // The 4 bytes per command are gathered behind the last entry, at 2 + 3 * 48 = 146, and do not
    // follow each entry. Entries can therefore be walked in steps of 48.
    EXPECT_EQ(std::string(12, '\0'), list.substr(146));
    for (u16 i = 0; i < 3; ++i) {
        EXPECT_EQ(i + 1u, zevtest::U16At(list, 2u + 48u * i)) << "identifiers in list order";
        EXPECT_EQ(7u, zevtest::U32At(list, 2u + 48u * i + 4 + 2 + 4 + 2)) << "input 1's constant as its current value";
    }
}

TEST_F(PlcPluginTest, InsertBeforeAnUnknownIdIsRefusedAndFreesTheId)
{
    Start();
    ASSERT_EQ("00 00", Hex(Request(IVRA_MSG_PLC_ADD, Edit(0, RelayOn(0xBF01)))));
    // Names command 7 as the one to insert before, which does not exist; the command with
    // identifier 1 stays alone.
    EXPECT_EQ("01 00", Hex(Request(IVRA_MSG_PLC_ADD, Edit(7, RelayOn(0xBF02)))));
    EXPECT_NE(std::string::npos, RunLog().find("can not find cmd, id 7"));
    ASSERT_EQ("00 00", Hex(Request(IVRA_MSG_PLC_ADD, Edit(1, RelayOn(0xBF03)))));
    const std::string list = List();
    ASSERT_EQ(2u + 2u * 52u, list.size());
    // List order and identifiers are independent: command 2 now runs before command 1.
    EXPECT_EQ(2u, zevtest::U16At(list, 2)) << "inserted first, with the identifier the refused add left free";
    EXPECT_EQ(0xBF03u, zevtest::U32At(list, 2 + 38));
    EXPECT_EQ(1u, zevtest::U16At(list, 2 + 48));
}

/* Every refused request is answered 1 (or not at all) and leaves commands, names and file as they were. */
TEST_F(PlcPluginTest, RefusedRequestsChangeNothing)
{
    Start();
    // A live command with a name, so that a request which half succeeds has something to damage.
    ASSERT_EQ("00 00", Hex(Request(IVRA_MSG_PLC_ADD, Edit(0, {4, 1, 0, 4, 1, 0, 0, 0, 0, 2, 3}, "Door"))));
    zevtest::WriteBoardFile("/tmp/keep.ivra", "x");
    // A link under an allowed folder that leads into the configuration folder; the text of the
    // path alone does not show where it ends up.
    ASSERT_EQ(0, symlink(zevtest::HostPath("/home/sys_cfg").c_str(), zevtest::HostPath("/tmp/out").c_str()));
    Bytes shortAdd = Edit(0, RelayOn(0xBF01));
    // One byte less than the 32 an add needs.
    shortAdd.pop_back();
    Bytes overLong = PathPayload("/tmp/" + std::string(300, 'a'));
    Bytes lengthPast = PathPayload("/tmp/a.ivra");
    // The stated length now exceeds the path bytes that follow it.
    lengthPast[1] = static_cast<u8>(lengthPast[1] + 1);
    struct Case {
        const char *pszName;
        u16 u16Src;
        u16 u16Type;
        Bytes payload;
        const char *pszAnswer;
    };
    // Input type 7, logic 6, output 3 and register 60 stand one past 6, 5, 2 and 59, which other
    // tests here use with success. The bad modify requests carry the name "New" to show that a
    // name is not stored before the rest of the request is accepted.
    const Case cases[] = {
        {"input type 7", 21, IVRA_MSG_PLC_ADD, Edit(0, {7, 1, 0, 4, 1, 0, 0, 0, 0, 0, 0xBF01}), "01 00"},
        {"input type 254", 21, IVRA_MSG_PLC_ADD, Edit(0, {4, 1, 0, 254, 1, 0, 0, 0, 0, 0, 0xBF01}), "01 00"},
        {"logic 6", 21, IVRA_MSG_PLC_ADD, Edit(0, {4, 1, 0, 4, 1, 0, 6, 0, 0, 0, 0xBF01}), "01 00"},
        {"output 3", 21, IVRA_MSG_PLC_ADD, Edit(0, {4, 1, 0, 4, 1, 0, 0, 0, 0, 3, 1}), "01 00"},
        {"register 60", 21, IVRA_MSG_PLC_ADD, Edit(0, {4, 1, 0, 4, 1, 0, 0, 0, 0, 1, 60}), "01 00"},
        {"register input 60", 28, IVRA_MSG_PLC_ADD, Edit(0, {6, 60, 0, 4, 1, 0, 0, 0, 0, 1, 2}), "01 00"},
        {"custom alarm 20", 21, IVRA_MSG_PLC_ADD, Edit(0, {4, 1, 0, 4, 1, 0, 0, 0, 0, 2, 20}, "X"), "01 00"},
        {"short add", 21, IVRA_MSG_PLC_ADD, shortAdd, "01 00"},
        {"modify with a bad code", 21, IVRA_MSG_PLC_MODIFY, Edit(1, {4, 1, 0, 4, 1, 0, 9, 0, 0, 2, 3}, "New"), "01 00"},
        {"modify short", 21, IVRA_MSG_PLC_MODIFY, Bytes{1, 0, 4}, "01 00"},
        {"modify unknown", 21, IVRA_MSG_PLC_MODIFY, Edit(5, {4, 1, 0, 4, 1, 0, 0, 0, 0, 2, 3}, "New"), "01 00"},
        {"delete short", 21, IVRA_MSG_PLC_DELETE, Bytes{1}, "01 00"},
        {"delete unknown", 21, IVRA_MSG_PLC_DELETE, U16s({4}), "01 00"},
        {"enable short", 21, IVRA_MSG_PLC_GET_ONE, Bytes{1, 0, 0}, "01 00"},
        {"function switch short", 21, IVRA_MSG_PLC_FUNC_ENABLE, Bytes{1}, "01 00"},
        {"import dot dot", 28, IVRA_MSG_PLC_IMPORT, PathPayload("/tmp/../home/sys_cfg/plc_cfg.ivra"), "01 00"},
        {"import symlink out", 28, IVRA_MSG_PLC_IMPORT, PathPayload("/tmp/out/plc_cfg.ivra"), "01 00"},
        {"import from the configuration folder", 28, IVRA_MSG_PLC_IMPORT, PathPayload("/home/sys_cfg/plc_cfg.ivra"), "01 00"},
        {"import not a logic file", 28, IVRA_MSG_PLC_IMPORT, PathPayload("/tmp/keep.ivra"), "01 00"},
        {"export into the configuration folder", 28, IVRA_MSG_PLC_EXPORT, PathPayload("/home/sys_cfg/x"), "01 00"},
        {"export over-long", 28, IVRA_MSG_PLC_EXPORT, overLong, "01 00"},
        {"export length past the payload", 21, IVRA_MSG_PLC_EXPORT, lengthPast, "01 00"},
        {"export unterminated inside", 21, IVRA_MSG_PLC_EXPORT, PathPayload(std::string("/tmp/a\0b", 8)), "01 00"},
        {"export with no length", 21, IVRA_MSG_PLC_EXPORT, Bytes{0, 9}, "01 00"},
        {"a list request of module 20", 20, IVRA_MSG_PLC_LIST, {}, "none"},
        {"an add of module 20", 20, IVRA_MSG_PLC_ADD, Edit(0, RelayOn(0xBF01)), "none"},
        {"an unknown type", 21, 0x0E0A, U16s({1}), "none"},
    };
    const std::string fileBefore = File();
    const std::string listBefore = List();
    // 640 bytes are the 20 names of 32 bytes.
    u8 au8NamesBefore[640];
    memcpy(au8NamesBefore, g_aau8Names, sizeof(au8NamesBefore));
    // Five bytes include the closing zero. Without this check the later comparisons could pass on
    // a table of empty names.
    ASSERT_EQ(0, memcmp(g_aau8Names[3], "Door", 5));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszName);
        const std::string answer = Request(c.u16Type, c.payload, c.u16Src);
        // "none" is a word of the helper and not a payload, so it must not be turned into hex.
        EXPECT_EQ(c.pszAnswer, answer == "none" ? answer : Hex(answer));
        EXPECT_EQ(fileBefore, File());
        // Asking for the list after each case also shows that the plug-in still answers.
        EXPECT_EQ(listBefore, List());
        EXPECT_EQ(0, memcmp(au8NamesBefore, g_aau8Names, sizeof(au8NamesBefore)));
        EXPECT_FALSE(zevtest::BoardFileExists("/home/sys_cfg/x"));
    }
}

TEST_F(PlcPluginTest, CustomAlarmNamesAreBoundedAndAnnounced)
{
    Start();
    const std::string name40(40, 'N');
    ASSERT_EQ("00 00", Hex(Request(IVRA_MSG_PLC_ADD, Edit(0, {4, 1, 0, 4, 1, 0, 0, 0, 0, 2, 17}, name40))));
    // A name of 40 is cut to the 32 bytes of its field and then has no closing zero, so
    // comparisons must give the length.
    EXPECT_EQ(std::string(32, 'N'), std::string(reinterpret_cast<const char *>(g_aau8Names[17]), 32));
    EXPECT_EQ(1, g_iPublished);
    const std::string file = File();
    // Saving a name adds the name table behind the records: 2168 + 640.
    ASSERT_EQ(2808u, file.size());
    // Name 17 starts at 2168 + 544 = 2712.
    EXPECT_EQ(std::string(32, 'N'), file.substr(2168 + 17 * 32, 32));
    // Custom alarm n has the alarm number 10231 + n, here 10248. Reading through Sent() also
    // forgets the messages of this first add, so the loop below sees those of alarm 4 alone.
    EXPECT_EQ(Str(U16s({0x8001, 1, 10231 + 17, 1, 0xFFFF, 0xFFFF, 0xFFFF})), Sent(IVRA_MSG_EQ_SET_ALARM_PARAM).at(0));
    // The explicit length keeps the zero and the text behind it in the request.
    ASSERT_EQ("00 00", Hex(Request(IVRA_MSG_PLC_ADD, Edit(0, {4, 1, 0, 4, 1, 0, 0, 0, 0, 2, 4}, std::string("Fan\0junk", 8)))));
    EXPECT_EQ(0, memcmp(g_aau8Names[4], "Fan\0\0\0\0", 8)) << "the name ends at its first zero";
    Pump();
    /* the three settings in order: parameters, relations to the 12 relays, enable */
    u16 u16Seen = 0;
    for (const Reply &r : m_sent) {
        if (r.type == IVRA_MSG_EQ_SET_ALARM_PARAM) {
            // u16Seen is compared before it is raised, so a setting that comes out of order or
            // twice fails at its own line.
            EXPECT_EQ(0u, u16Seen++);
        } else if (r.type == IVRA_MSG_EQ_SET_ALARM_RELATION) {
            EXPECT_EQ(1u, u16Seen++);
            // A head of 8 bytes, then equipment type, slot, signal and a closing 1 for each of the
            // 12 relays.
            ASSERT_EQ(8u + 12u * 8u, r.payload.size());
            EXPECT_EQ(Str(U16s({1, 1, 10235, 12})), r.payload.substr(0, 8));
            EXPECT_EQ(Str(U16s({0x8001, 1, 0x2350, 1})), r.payload.substr(8, 8)) << "item 0 is relay 0xBF00";
            EXPECT_EQ(Str(U16s({0x8001, 1, 0x2358, 1})), r.payload.substr(8 + 8 * 8, 8)) << "item 8 is relay 0xBF19";
        } else if (r.type == IVRA_MSG_EQ_SET_ALARM_ENABLE) {
            EXPECT_EQ(2u, u16Seen++);
            EXPECT_EQ(Str(U16s({1, 1, 10235})) + std::string(1, '\1'), r.payload);
        }
    }
    EXPECT_EQ(3u, u16Seen);
    /* a restart reads the names back and announces them */
    g_iPublished = 0;
    // Cleared so that the names found after the restart can only have come from the file.
    memset(g_aau8Names, 0, sizeof(g_aau8Names));
    Start();
    EXPECT_EQ(0, memcmp(g_aau8Names[4], "Fan", 4));
    EXPECT_EQ(1, g_iPublished);
    u8 au8Copy[32] = {0};
    EXPECT_EQ(0u, m_pMsg->Cfg().GetName(17, au8Copy));
    EXPECT_EQ(0, memcmp(au8Copy, name40.data(), 32));
}

TEST_F(PlcPluginTest, RestoreThenAddSurvivesARestart)
{
    Start();
    ASSERT_EQ("00 00", Hex(Request(IVRA_MSG_PLC_ADD, Edit(0, RelayOn(0xBF01)))));
    ASSERT_EQ("00 00", Hex(Request(IVRA_MSG_PLC_FUNC_ENABLE, U16s({1}))));
    (void)Sent(0);
    /* restore value 2 does nothing; another equipment's report is ignored */
    Bytes report2 = U16s({1, 1, 0x2305, 4});
    zevtest::PutU32(report2, 2);
    Deliver(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_SIG_REPORT, report2);
    // Carries the restore value 1, but from equipment 2.
    Bytes other = U16s({2, 1, 0x2305, 4});
    zevtest::PutU32(other, 1);
    Deliver(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_SIG_REPORT, other);
    EXPECT_EQ(2u + 52u, List().size());
    // The restore signal comes second on purpose: it is found by stepping over the first signal by
    // its stated length.
    Bytes restore = U16s({1, 2, 0x2350, 4});
    zevtest::PutU32(restore, 0);
    Add(restore, U16s({0x2305, 4}));
    zevtest::PutU32(restore, 1);
    Deliver(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_SIG_REPORT, restore);
    EXPECT_NE(std::string::npos, RunLog().find("Restore Plc Cfg to default"));
    EXPECT_EQ(2u, List().size()) << "no commands";
    const std::string file = File();
    ASSERT_EQ(2168u, file.size()) << "a fresh file at once";
    // The sum is 0F + 80 + 1 = 90; no commands are counted.
    EXPECT_EQ(Str(U16s({0x800F, 0, 1, 0x90})), file.substr(0, 8)) << "the function switch kept";
    Bytes restored = U16s({1, 1, 0x2305, 4});
    zevtest::PutU32(restored, 0);
    const std::vector<std::string> sets = Sent(IVRA_MSG_EQ_SET_SIG);
    ASSERT_FALSE(sets.empty());
    // The plug-in sets the restore signal back to 0 as the last of its settings.
    EXPECT_EQ(Str(restored), sets.back());
    ASSERT_EQ("00 00", Hex(Request(IVRA_MSG_PLC_ADD, Edit(0, RelayOn(0xBF03)))));
    // Loads from the file again, which shows that the add was written into the fresh file and not
    // just kept in memory.
    Start();
    const std::string list = List();
    ASSERT_EQ(2u + 52u, list.size()) << "the add after the restore was kept";
    EXPECT_EQ(0xBF03u, zevtest::U32At(list, 2 + 38));
    EXPECT_EQ(1u, m_pMsg->FuncEnable());
}

/* Files as a restart finds them: what loads, and the file afterwards byte for byte. */
TEST_F(PlcPluginTest, FileTableAtRestart)
{
    // The sum covers the three words before it, keeps the low byte and is stored in a word of its
    // own.
    auto head = [](u16 u16Version, u16 u16Count, u16 u16Func) {
        Bytes b = U16s({u16Version, u16Count, u16Func});
        u8 u8Sum = 0;
        for (u8 v : b) {
            u8Sum = static_cast<u8>(u8Sum + v);
        }
        zevtest::PutU16(b, u8Sum);
        return b;
    };
    // Builds the 36 bytes of a record in file order: INT 1 and INT 1 onto a register. The sum is
    // 12 plus register and logic type, so register 2 with AND gives 14; bBad stores one more than
    // that.
    auto record = [](u32 u32Reg, bool bBad, u16 u16Logic) {
        Bytes b = U16s({4, 0});
        zevtest::PutU32(b, 1);
        Add(b, U16s({4, 0}));
        zevtest::PutU32(b, 1);
        zevtest::PutU32(b, u32Reg);
        Add(b, U16s({1, u16Logic, 1, 0}));
        zevtest::PutU32(b, 0);
        u8 u8Sum = 0;
        for (u8 v : b) {
            u8Sum = static_cast<u8>(u8Sum + v);
        }
        zevtest::PutU32(b, static_cast<u8>(bBad ? u8Sum + 1 : u8Sum));
        return b;
    };
    /* iUnknown: a record with a sound checksum and logic type 9, which no operator has */
    auto records = [&](u16 u16N, int iBad = -1, int iUnknown = -1) {
        Bytes b;
        for (u16 i = 0; i < u16N; ++i) {
            // Registers stay within 0 to 59 whatever the count. iBad and iUnknown default to -1,
            // which matches no index.
            Add(b, record(i % 60, i == iBad, (i == iUnknown) ? 9 : 0));
        }
        return b;
    };
    auto file = [&](const Bytes &h, const Bytes &r, size_t uPadTo) {
        Bytes b = h;
        Add(b, r);
        // Only ever lengthens: content already beyond uPadTo is kept whole.
        if (b.size() < uPadTo) {
            b.resize(uPadTo, 0);
        }
        return Str(b);
    };
    struct Case {
        const char *pszName;
        std::string content;   /* empty: no file */
        std::string expected;  /* the file after the start */
        u16 u16Commands;
        u16 u16LastId;
    };
    const std::string fresh = file(head(0x800F, 0, 0), {}, 2168);
    // Version 0x800E without padding. The start writes it back as 0x800F at full size, with the
    // records and the function switch unchanged.
    Bytes older = head(0x800E, 3, 1);
    Add(older, records(3));
    const std::string converted = file(head(0x800F, 3, 1), records(3), 2168);
    // The sum of this head would be 0x92, so 0x33 does not match. The records are then not used at
    // all, and the file is left as found.
    const std::string badHead = file(U16s({0x800F, 2, 1, 0x33}), records(2), 2168);
    // A wrong sum costs only the record it belongs to; the two others load and are numbered 1 and
    // 2. The file still counts three.
    const std::string badRecord = file(head(0x800F, 3, 0), records(3, 1), 2168);
    const std::string unknownCode = file(head(0x800F, 3, 0), records(3, -1, 0), 2168);
    // The head is sound but claims more than the 60 records there is room for; loading stops at
    // 60.
    const std::string count70 = file(head(0x800F, 70, 0), records(60), 2168);
    // The longer size, with the name table present and all names empty.
    const std::string sixty = file(head(0x800F, 60, 1), records(60), 2808);
    const Case cases[] = {
        {"no file", "", fresh, 0, 0},
        {"older version", Str(older), converted, 3, 3},
        {"bad head", badHead, badHead, 0, 0},
        {"bad record", badRecord, badRecord, 2, 2},
        {"unknown logic type", unknownCode, unknownCode, 2, 2},
        {"count 70", count70, count70, 60, 0},
        {"sixty", sixty, sixty, 60, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszName);
        (void)remove(zevtest::HostPath(IVRA_PLC_CFG_PATH).c_str());
        if (!c.content.empty()) {
            zevtest::WriteBoardFile(IVRA_PLC_CFG_PATH, c.content);
        }
        Start();
        // Compared as a truth value so that a failure prints the first 16 bytes and not two whole
        // files.
        EXPECT_TRUE(File() == c.expected) << Hex(File().substr(0, 16));
        const std::string list = List();
        ASSERT_EQ(2u + 52u * c.u16Commands, list.size());
        if (c.u16Commands > 0) {
            EXPECT_EQ(1u, zevtest::U16At(list, 2));
            EXPECT_EQ(c.u16LastId, zevtest::U16At(list, 2u + 48u * (c.u16Commands - 1u)));
        }
        if (c.u16Commands == 60) {
            // With 60 commands the first 59 carry the identifiers 1 to 59, and the last is listed
            // with 0.
            EXPECT_EQ(59u, zevtest::U16At(list, 2u + 48u * 58u));
        }
    }
    EXPECT_NE(std::string::npos, RunLog().find("Check Sum error, record index = 1"));
    EXPECT_NE(std::string::npos, RunLog().find("Unknown code, record index = 0"));
    EXPECT_NE(std::string::npos, RunLog().find("Default Cfg file read err !"));
}

/* The relay lifecycle against the IO-resource manager: apply, hold, drive, release. */
TEST_F(PlcPluginTest, RelaysAreHeldDrivenAndReleased)
{
    Start();
    Pump();
    Tick();   /* the switch is seen off */
    // Two commands on one relay: the first in the list is to own it.
    ASSERT_EQ("00 00", Hex(Request(IVRA_MSG_PLC_ADD, Edit(0, RelayOn(0xBF02)))));
    ASSERT_EQ("00 00", Hex(Request(IVRA_MSG_PLC_ADD, Edit(0, RelayOn(0xBF02)))));
    // Takes an identifier and a word in which 0 enables and 1 disables.
    ASSERT_EQ("00 00", Hex(Request(IVRA_MSG_PLC_GET_ONE, U16s({1, 0}))));
    ASSERT_EQ("00 00", Hex(Request(IVRA_MSG_PLC_GET_ONE, U16s({2, 0}))));
    EXPECT_EQ(0u, Mode(0xBF02)) << "nothing is applied for while the function is off";
    /* active level 0 for relay row 3 (0xBF02) */
    Bytes level = U16s({1, 1, 0x2352, 4});
    zevtest::PutU32(level, 0);
    Deliver(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_SIG_REPORT, level);
    ASSERT_EQ("00 00", Hex(Request(IVRA_MSG_PLC_FUNC_ENABLE, U16s({1}))));
    // The tick that sees the switch change is not yet a full cycle, so a second one follows before
    // the relay is checked.
    Tick();   /* the switch goes on */
    Tick();
    EXPECT_EQ(0u, Mode(0xBF02)) << "nothing is applied for before the system equipment exists";
    ListSystemEquipment();
    Tick();   /* the tick applies for the wanted relay */
    EXPECT_EQ(4u, Mode(0xBF02)) << "applied for and held";
    const std::string list = List();
    EXPECT_NE(0u, zevtest::U16At(list, 4) & 0x0002u) << "the first command owns the relay and is valid";
    // The second entry starts 48 bytes after the first, with its flags 2 bytes in.
    EXPECT_EQ(0u, zevtest::U16At(list, 2 + 48 + 2) & 0x0002u) << "the second stays invalid";
    g_writes.clear();
    (void)Sent(0);
    Tick();
    ASSERT_FALSE(g_writes.empty());
    EXPECT_EQ(0xBF02u, g_writes.back().u16DevId);
    EXPECT_EQ(0u, g_writes.back().u8Level) << "active at the active level 0";
    for (const Write &w : g_writes) {
        EXPECT_EQ(0xBF02u, w.u16DevId) << "only the held relay is written";
    }
    // 0x2393 is the second signal of row 3: 0x2391 + 2.
    Bytes report = U16s({1, 1, 0x2393, 4});
    zevtest::PutU32(report, 0);
    const std::vector<std::string> sets = Sent(IVRA_MSG_EQ_SET_SIG);
    bool bReported = false;
    for (const std::string &set : sets) {
        // Searched among all settings, since the same tick also reports other signals.
        bReported = bReported || set == Str(report);
    }
    EXPECT_TRUE(bReported) << "the relay's level reported as 0x2393";
    /* the waiting command goes: the owner keeps its relay */
    ASSERT_EQ("00 00", Hex(Request(IVRA_MSG_PLC_DELETE, U16s({2}))));
    EXPECT_EQ(4u, Mode(0xBF02));
    g_writes.clear();
    Tick();
    ASSERT_FALSE(g_writes.empty());
    EXPECT_EQ(0u, g_writes.back().u8Level) << "still active";
    /* function off: driven inactive (level 1), reported, released */
    ASSERT_EQ("00 00", Hex(Request(IVRA_MSG_PLC_FUNC_ENABLE, U16s({0}))));
    g_writes.clear();
    Tick();
    ASSERT_FALSE(g_writes.empty());
    // The first write after the switch goes off counts: the relay must be at rest before it is
    // handed back.
    EXPECT_EQ(1u, g_writes.front().u8Level);
    Tick();
    EXPECT_EQ(0u, Mode(0xBF02)) << "handed back";
    g_writes.clear();
    Tick();
    EXPECT_TRUE(g_writes.empty()) << "a relay the logic does not hold is never written";
}

TEST_F(PlcPluginTest, ModifyingTheRelayReleasesTheOldOneAndAppliesForTheNew)
{
    Start();
    Pump();
    Tick();   /* the switch is seen off */
    ASSERT_EQ("00 00", Hex(Request(IVRA_MSG_PLC_ADD, Edit(0, RelayOn(0xBF02)))));
    ASSERT_EQ("00 00", Hex(Request(IVRA_MSG_PLC_GET_ONE, U16s({1, 0}))));
    ListSystemEquipment();
    ASSERT_EQ("00 00", Hex(Request(IVRA_MSG_PLC_FUNC_ENABLE, U16s({1}))));
    Tick();
    Tick();
    ASSERT_EQ(4u, Mode(0xBF02));
    g_writes.clear();
    ASSERT_EQ("00 00", Hex(Request(IVRA_MSG_PLC_MODIFY, Edit(1, RelayOn(0xBF03)))));
    // Happens within the modify request itself; no tick has run since.
    EXPECT_EQ(0u, Mode(0xBF02)) << "the old relay handed back";
    ASSERT_FALSE(g_writes.empty());
    EXPECT_EQ(0xBF02u, g_writes.front().u16DevId);
    // No level was reported in this test, so the active level is 0 and inactive is 1.
    EXPECT_EQ(1u, g_writes.front().u8Level) << "driven inactive first";
    EXPECT_EQ(4u, Mode(0xBF03)) << "the new one applied for";
    g_writes.clear();
    Tick();
    ASSERT_FALSE(g_writes.empty());
    // The latest write goes to the new relay, since the command has moved there for good.
    EXPECT_EQ(0xBF03u, g_writes.back().u16DevId);
    /* deleting the command hands its relay back */
    ASSERT_EQ("00 00", Hex(Request(IVRA_MSG_PLC_DELETE, U16s({1}))));
    EXPECT_EQ(0u, Mode(0xBF03));
}

TEST_F(PlcPluginTest, ARefusedImportKeepsCommandsAndNames)
{
    Start();
    Pump();
    Tick();   /* the switch is seen off */
    ASSERT_EQ("00 00", Hex(Request(IVRA_MSG_PLC_ADD, Edit(0, {4, 1, 0, 4, 1, 0, 0, 0, 0, 2, 2}, "Live"))));
    ASSERT_EQ("00 00", Hex(Request(IVRA_MSG_PLC_FUNC_ENABLE, U16s({1}))));
    /* a file of an enabled command on relay 0xBF04, its function on, and other names */
    ASSERT_EQ("00 00", Hex(Request(IVRA_MSG_PLC_ADD, Edit(0, RelayOn(0xBF04)))));
    ASSERT_EQ("00 00", Hex(Request(IVRA_MSG_PLC_GET_ONE, U16s({2, 0}))));
    // The name is changed for the export alone and put back below, so the exported file and the
    // live state differ in name and command.
    ASSERT_EQ(0u, m_pMsg->Cfg().SetName(2, reinterpret_cast<const u8 *>("Imported"), 8));
    ASSERT_EQ("00 00", Hex(Request(IVRA_MSG_PLC_EXPORT, PathPayload("/mnt/usb/plc.ivra"), IVRA_MODULE_BIN)));
    ASSERT_EQ("00 00", Hex(Request(IVRA_MSG_PLC_DELETE, U16s({2}))));
    ASSERT_EQ(0u, m_pMsg->Cfg().SetName(2, reinterpret_cast<const u8 *>("Live"), 4));
    // Another applicant takes relay 0xBF04, which the live commands no longer use.
    ASSERT_EQ(0u, GetIoResource()->ApplyResource({1, 1, 0xBF04, 0}, {0x1001, 1}));
    Pump();
    const std::string fileBefore = File();
    const std::string listBefore = List();
    // Result 2, then the number of relays that cannot be had and their identifiers.
    EXPECT_EQ(Str(U16s({2, 1, 0xBF04})), Request(IVRA_MSG_PLC_IMPORT, PathPayload("/mnt/usb/plc.ivra"), IVRA_MODULE_BIN));
    EXPECT_NE(std::string::npos, RunLog().find("Some Do in the Cfg to import not valid !"));
    EXPECT_EQ(0, memcmp(g_aau8Names[2], "Live\0", 5)) << "the live names stay";
    // The import needs its relays before it replaces anything, so a refusal leaves commands, names
    // and file untouched.
    EXPECT_EQ(fileBefore, File());
    EXPECT_EQ(listBefore, List());
    /* once the relay is free the same file imports, names and all */
    ASSERT_EQ(0u, GetIoResource()->ReleaseResource({1, 1, 0xBF04, 0}, {0x1001, 1}));
    Pump();
    EXPECT_EQ("00 00", Hex(Request(IVRA_MSG_PLC_IMPORT, PathPayload("/mnt/usb/plc.ivra"), IVRA_MODULE_BIN)));
    EXPECT_EQ(0, memcmp(g_aau8Names[2], "Imported", 8));
    const std::string list = List();
    ASSERT_EQ(2u + 2u * 52u, list.size());
    // The second entry's output: 2 + 48 + 38.
    EXPECT_EQ(0xBF04u, zevtest::U32At(list, 2 + 48 + 38));
    // Two records of 36 bytes behind the head equal those of the imported file.
    EXPECT_EQ(zevtest::ReadBoardFile("/mnt/usb/plc.ivra").substr(8, 72), File().substr(8, 72));
}

/* A signal input resolved from the equipment list and refreshed each cycle. */
class PlcCycleTest : public PlcPluginTest {
protected:
    void Equipment()
    {
        /* 0x107 answer: the sensor type with equipment 40 and 41, the system equipment */
        Deliver(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_REG_EQUIP_CHANGE,
                U16s({3, 2, kSensorType, 2, 40, 41, kSys, 1, 1}));
        // The list gives equipment numbers but no slots, so the plug-in asks for the details next.
        // Commands name equipment by type and slot, while value requests need the number.
        EXPECT_EQ(Str(U16s({0, 0})), Sent(IVRA_MSG_EQ_GET_EQUIP_INFO).at(0));
        /* the info answer gives slots 7 and 8 */
        Bytes info = U16s({0, 0, 1, kSensorType, 2});
        Add(info, U16s({40, 7}));
        // An entry is number, slot and 20 further bytes, 24 in all; the next entry is found by
        // that size.
        info.resize(info.size() + 20, 0);
        Add(info, U16s({41, 8}));
        info.resize(info.size() + 20, 0);
        Deliver(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_EQUIP_INFO, info);
    }
    void Values(u16 u16EquipId, u16 u16SigId, const Bytes &value, u16 u16Result = 0)
    {
        // Result, number of values, then equipment, signal, length and the value's bytes.
        Bytes answer = U16s({u16Result, 1, u16EquipId, u16SigId, static_cast<unsigned>(value.size())});
        Add(answer, value);
        Deliver(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_SIG_VALUES, answer);
        Pump();
    }
    static Bytes F(float f)
    {
        Bytes b(4);
        memcpy(b.data(), &f, 4);
        return b;
    }
};

TEST_F(PlcCycleTest, ACycleRunsOnlyWithItsAnswersAndAFailingCommandEndsIt)
{
    Start();
    Pump();
    Tick();   /* the switch is seen off */
    /* command 1: sensor slot 8's float above 30.0 -> custom alarm 5 */
    Bytes gt = Edit(0, {0, static_cast<u32>(kSensorType) | 8u << 16, kFloatSig, 5, 0x41F00000u, 0, 3, 1, 0, 2, 5}, "Hot");
    ASSERT_EQ("00 00", Hex(Request(IVRA_MSG_PLC_ADD, gt)));
    ASSERT_EQ("00 00", Hex(Request(IVRA_MSG_PLC_GET_ONE, U16s({1, 0}))));
    ASSERT_EQ("00 00", Hex(Request(IVRA_MSG_PLC_FUNC_ENABLE, U16s({1}))));
    Equipment();
    Tick();
    (void)Sent(0);
    Tick();
    const std::vector<std::string> requests = Sent(IVRA_MSG_EQ_GET_SIG_VALUES);
    ASSERT_EQ(1u, requests.size());
    // Asked for in one tick and evaluated when the answer comes, so the word stays 0 until then.
    EXPECT_EQ(Str(U16s({1, 41, kFloatSig})), requests[0]) << "slot 8 is equipment 41";
    EXPECT_EQ(0u, m_pMsg->Calc().CurrentWord());
    Values(41, kFloatSig, F(31.0f), 1);
    EXPECT_EQ(0u, m_pMsg->Calc().CurrentWord()) << "a failed answer evaluates nothing";
    EXPECT_NE(std::string::npos, RunLog().find("Not ok return, u16Ret: 1!"));
    Values(41, kFloatSig, F(31.0f));
    // 31.0 is above 30.0, so bit 5 for custom alarm 5 is set.
    EXPECT_EQ(1u << 5, m_pMsg->Calc().CurrentWord());
    Values(41, kFloatSig, Bytes{1, 2}) ;
    // The previous word has become 0x20, which shows that a cycle did run, on the 31.0 kept from
    // before.
    EXPECT_EQ(1u << 5, m_pMsg->Calc().PreviousWord()) << "a value of another length keeps the old one";
    EXPECT_EQ(1u << 5, m_pMsg->Calc().CurrentWord());
    /* command 2 before it reads a text signal: its operator fails and ends every cycle */
    Bytes text = Edit(1, {0, static_cast<u32>(kSensorType) | 7u << 16, kTextSig, 4, 1, 0, 3, 0, 0, 2, 6}, "Text");
    ASSERT_EQ("00 00", Hex(Request(IVRA_MSG_PLC_ADD, text)));
    ASSERT_EQ("00 00", Hex(Request(IVRA_MSG_PLC_GET_ONE, U16s({2, 0}))));
    Tick();
    // A good value for command 1 is included: 31.0 alone would set bit 5, so a word of 0 shows
    // that command 1 was not reached.
    Bytes answer = U16s({0, 2, 40, kTextSig, 4, 0, 0, 41, kFloatSig, 4});
    Add(answer, F(31.0f));
    Deliver(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_SIG_VALUES, answer);
    EXPECT_EQ(0u, m_pMsg->Calc().CurrentWord()) << "the failing first command stopped the cycle";
    // Bits 5 and 6: the configured word does not depend on the evaluation.
    EXPECT_EQ(0x60u, m_pMsg->Calc().ConfiguredWord());
}

TEST_F(PlcCycleTest, AnAlarmInputWaitsForTheActiveAlarms)
{
    Start();
    Pump();
    Tick();   /* the switch is seen off */
    /* alarm 0x3005 of sensor slot 7 OR INT 0 -> register 13, then register 13 AND INT 1 -> relay 0xBF01 */
    ASSERT_EQ("00 00", Hex(Request(IVRA_MSG_PLC_ADD, Edit(0, {3, static_cast<u32>(kSensorType) | 7u << 16, 0x3005, 4, 0, 0, 1, 0, 0, 1, 13}))));
    // Reads the register the first command writes. Commands run in list order, so the value is
    // there within the same cycle.
    ASSERT_EQ("00 00", Hex(Request(IVRA_MSG_PLC_ADD, Edit(0, {6, 13, 0, 4, 1, 0, 0, 0, 0, 0, 0xBF01}))));
    ASSERT_EQ("00 00", Hex(Request(IVRA_MSG_PLC_GET_ONE, U16s({1, 0}))));
    ASSERT_EQ("00 00", Hex(Request(IVRA_MSG_PLC_GET_ONE, U16s({2, 0}))));
    ASSERT_EQ("00 00", Hex(Request(IVRA_MSG_PLC_FUNC_ENABLE, U16s({1}))));
    Equipment();
    Tick();
    Tick();
    // The relay is applied for without waiting for the alarm answer.
    EXPECT_EQ(4u, Mode(0xBF01));
    (void)Sent(0);
    (void)zevtest::DrainMessages(IVRA_MODULE_ALARM);
    // The queue was emptied before, so this tick's single request can be counted.
    Tick();
    Pump();
    std::vector<Reply> alarm = zevtest::DrainMessages(IVRA_MODULE_ALARM);
    ASSERT_EQ(1u, alarm.size());
    EXPECT_EQ(IVRA_MSG_ALM_GET_ACTIVE, alarm[0].type);
    EXPECT_EQ(std::string(3, '\0'), alarm[0].payload);
    EXPECT_EQ(0u, m_pMsg->Calc().RegisterCount()) << "no cycle before the answer";
    // One active alarm: an entry of 20 bytes that holds equipment 40, the one in slot 7, and alarm
    // 0x3005.
    Bytes active = U16s({1, 0, 0, 40, 0x3005});
    active.resize(2 + 20, 0);
    g_writes.clear();
    Deliver(IVRA_MODULE_ALARM, IVRA_MSG_ALM_GET_ACTIVE, active);
    // Registers are made in steps of eight up to the highest one written, so numbers 0 to 15
    // exist.
    EXPECT_EQ(16u, m_pMsg->Calc().RegisterCount()) << "register 13 makes 16";
    PlcRegister stReg;
    ASSERT_EQ(0u, m_pMsg->Calc().RegRead(13, &stReg));
    EXPECT_EQ(1u, stReg.u32Value);
    ASSERT_FALSE(g_writes.empty());
    // The first cycle already drives the relay from register 13, which did not exist before the
    // answer.
    EXPECT_EQ(0xBF01u, g_writes.back().u16DevId);
    EXPECT_EQ(0u, g_writes.back().u8Level) << "active at the active level 0 it has before any report";
}

TEST_F(PlcCycleTest, CustomAlarmWordsAreReportedNineteenTimesThenOnChange)
{
    Start();
    Pump();
    Tick();   /* the switch is seen off */
    ASSERT_EQ("00 00", Hex(Request(IVRA_MSG_PLC_ADD, Edit(0, {4, 1, 0, 4, 0, 0, 1, 0, 0, 2, 17}, "Seventeen"))));
    ASSERT_EQ("00 00", Hex(Request(IVRA_MSG_PLC_GET_ONE, U16s({1, 0}))));
    ASSERT_EQ("00 00", Hex(Request(IVRA_MSG_PLC_FUNC_ENABLE, U16s({1}))));
    (void)Sent(0);
    for (int i = 0; i < 3; ++i) {
        Tick();
    }
    EXPECT_TRUE(Sent(IVRA_MSG_EQ_SET_SIG).empty()) << "nothing is reported before the system equipment is listed";
    ListSystemEquipment();
    // Both words in one setting: 0x2440 configured, 0x2441 active, bit 17 set in each.
    Bytes words = U16s({1, 2, 0x2440, 4});
    zevtest::PutU32(words, 1u << 17);
    Add(words, U16s({0x2441, 4}));
    zevtest::PutU32(words, 1u << 17);
    u32 u32Reports = 0;
    for (int i = 0; i < 30; ++i) {
        Tick();
        for (const std::string &set : Sent(IVRA_MSG_EQ_SET_SIG)) {
            // 20 bytes are the head of 4 and two signals of 8; relay level reports have other
            // signals and are passed over.
            if (set.size() == 20 && zevtest::U16At(set, 4) == 0x2440) {
                ++u32Reports;
                EXPECT_EQ(Str(words), set) << "tick " << i;
            }
        }
    }
    // Thirty ticks without a change give 19 reports, after which the unchanged words are no longer
    // sent.
    EXPECT_EQ(19u, u32Reports);
    ASSERT_EQ("00 00", Hex(Request(IVRA_MSG_PLC_GET_ONE, U16s({1, 1}))));
    Tick();
    const std::vector<std::string> sets = Sent(IVRA_MSG_EQ_SET_SIG);
    ASSERT_EQ(1u, sets.size()) << "the change is reported";
    // Offset 16 is the value of 0x2441 and offset 8 that of 0x2440.
    EXPECT_EQ(0u, zevtest::U32At(sets[0], 16)) << "the disabled command sets no bit";
    EXPECT_EQ(1u << 17, zevtest::U32At(sets[0], 8)) << "still configured";
    /* a system equipment that comes late gets the words again */
    Tick();
    EXPECT_TRUE(Sent(IVRA_MSG_EQ_SET_SIG).empty());
    // A message that the system equipment appeared, with both words unchanged since the last
    // report.
    Deliver(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_EQUIP_CHANGE, U16s({1, 0x8001, 1}));
    Tick();
    EXPECT_EQ(1u, Sent(IVRA_MSG_EQ_SET_SIG).size());
}

TEST_F(PlcCycleTest, ADelayByAFloatConstantUsesItsBitPatternAsSeconds)
{
    Start();
    Pump();
    Tick();   /* the switch is seen off */
    /* register 2 := INT 5 OR 0 at first; DELAY of register 2 by FLOAT bits 3 -> register 59 */
    ASSERT_EQ("00 00", Hex(Request(IVRA_MSG_PLC_ADD, Edit(0, {4, 5, 0, 4, 0, 0, 1, 0, 0, 1, 2}))));
    // The parameter 3 is the float's bits and also the delay in seconds; read as a number it would
    // be practically 0.
    ASSERT_EQ("00 00", Hex(Request(IVRA_MSG_PLC_ADD, Edit(0, {6, 2, 0, 5, 3, 0, 5, 0, 0, 1, 59}))));
    ASSERT_EQ("00 00", Hex(Request(IVRA_MSG_PLC_GET_ONE, U16s({1, 0}))));
    ASSERT_EQ("00 00", Hex(Request(IVRA_MSG_PLC_GET_ONE, U16s({2, 0}))));
    ASSERT_EQ("00 00", Hex(Request(IVRA_MSG_PLC_FUNC_ENABLE, U16s({1}))));
    std::vector<u32> values;
    for (int i = 0; i < 6; ++i) {
        Tick();
        PlcRegister stReg;
        // 0xDEAD stands for a register that cannot be read yet, so a missing register is told
        // apart from the invalid marker.
        values.push_back(m_pMsg->Calc().RegRead(59, &stReg) == 0 ? stReg.u32Value : 0xDEADu);
    }
    EXPECT_EQ(64u, m_pMsg->Calc().RegisterCount()) << "register 59 makes 64";
    /* the tick that sees the switch go on only checks; the value 1 is
     * recorded at the next and read back once it is 3 s old */
    const std::vector<u32> expected = {0xDEADu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 1u, 1u};
    EXPECT_EQ(expected, values);
    /* disabling the DELAY command frees its history; enabled again it starts empty */
    const PlcCmd *pDelay = m_pMsg->Commands().Head()->pNext;
    ASSERT_NE(nullptr, pDelay->pDelay);
    ASSERT_EQ("00 00", Hex(Request(IVRA_MSG_PLC_GET_ONE, U16s({2, 1}))));
    EXPECT_EQ(nullptr, pDelay->pDelay);
    ASSERT_EQ("00 00", Hex(Request(IVRA_MSG_PLC_GET_ONE, U16s({2, 0}))));
    Tick();
    ASSERT_NE(nullptr, pDelay->pDelay);
    ASSERT_EQ(1u, pDelay->pDelay->u16Count);
    // With a single sample in the ring, u16Tail is its index.
    EXPECT_EQ(m_u32Tick, pDelay->pDelay->pstSamples[pDelay->pDelay->u16Tail].u32Tick) << "a sample of this tick only";
    PlcRegister stReg;
    ASSERT_EQ(0u, m_pMsg->Calc().RegRead(59, &stReg));
    EXPECT_EQ(0xFFFFFFFFu, stReg.u32Value) << "the young history gives the invalid marker again";
}

}  // namespace
