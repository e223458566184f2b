/*
 * The master/slave plug-in's equipment handler in process: data queries,
 * sub-command queries, block queries, the device by its index, parameter
 * sets and controls with their operation-log records, and the battery-test
 * log transfer. The test plays the port task (module 10), the equipment
 * manager (module 1, with a file service over files held by the test) and
 * reads the operation-log records from the user manager's queue (module 4).
 * The command set is the fixture of ms_equip_records.h; the expected bytes
 * are worked out from the line format, the value maps and the field types.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "ivra_public.h"
#include "ms_equip_msg.h"
#include "ms_equip_records.h"
#include "ms_inproc_fixture.h"
#include "ms_test_records.h"

namespace {

using zevtest::Reply;
using namespace mstest;

// Midnight UTC, so the answers that carry only a date code it as the three bytes 25, 3, 9 (the
// year less 2000), while the battery-test answers add hour and minute, here 0, 0.
constexpr u32 kDate20250309 = 1741478400u;   /* date -u -d 2025-03-09 +%s */
// The year 2000 is coded as 0, so this start time must come out as 0, 6, 15, 8, 30 and must not be
// taken for a missing date.
constexpr u32 kDate20000615 = 961057800u;    /* date -u -d '2000-06-15 08:30' +%s */
constexpr u32 kDate20241102 = 1730555100u;   /* date -u -d '2024-11-02 13:45' +%s */
// 53.5 is 0x42560000, listed here with its low byte first. The answers to the master carry the
// same float as 42 56 00 00, so a handler that copied the bytes without turning them round would
// fail every comparison with this value.
const std::string kF53_5 = Bytes({0x00, 0x00, 0x56, 0x42});   /* 53.5f, as the equipment lists it */
const std::string kF10 = Bytes({0x00, 0x00, 0x20, 0x41});     /* 10.0f */
const std::string kF2_25 = Bytes({0x00, 0x00, 0x10, 0x40});   /* 2.25f */
// The value the handler must treat as invalid: in the slot states it blanks the whole slot, in a
// battery-test record it goes out as FF FF FF FF, and in a set request the same four bytes mean
// that the field is not to be set.
const std::string kNone4 = Bytes({0xFF, 0xFF, 0xFF, 0xFF});

/* One value of a 0x109 answer. */
struct Value {
    u16 u16Id;
    u16 u16Sig;
    // Raw bytes in the equipment's order, so integers and floats go through the same struct; the
    // length sent is taken from the size of this string.
    std::string value;
};

// Builds the answer as result, count, then {id, signal, length, value} for each entry. {4, 0x4001,
// Le32(1)} takes 2 + 2 + 2 + 4 = 10 bytes.
std::string Values(const std::vector<Value> &values, u16 u16Result = 0)
{
    std::string s = Le16(u16Result) + Le16(static_cast<u16>(values.size()));
    for (const Value &v : values) {
        s += Le16(v.u16Id) + Le16(v.u16Sig) + Le16(static_cast<u16>(v.value.size())) + v.value;
    }
    return s;
}

// Builds the expected value request: a count, then four bytes a pair, so 15 pairs make 62 bytes.
// The tests compare the whole string, which fixes the order of the pairs as well as their number.
std::string Pairs(const std::vector<std::pair<u16, u16>> &pairs)
{
    std::string s = Le16(static_cast<u16>(pairs.size()));
    for (const auto &p : pairs) {
        s += Le16(p.first) + Le16(p.second);
    }
    return s;
}

/* A set request's entry {signal, length 4, value}. */
std::string SetEntry(u16 u16Sig, const std::string &value) { return Le16(u16Sig) + Le16(4) + value; }

// The count form of the constructor is needed, because a string built from a literal would end at
// its first zero byte.
std::string Z(size_t n) { return std::string(n, '\0'); }
std::string Ff(size_t n) { return std::string(n, '\xFF'); }

/* An operation-log record's code form: kind 0, equipment type, equipment id, signal, value. */
std::string OperRecord(u16 u16Type, u16 u16Id, u16 u16Sig, const std::string &value)
{
    // Eleven bytes in all, 1 + 2 + 2 + 2 + 4. The tests compare them with substr(25, 11) of a log
    // record, which skips the name and the access channel at byte 24.
    return Bytes({0}) + Le16(u16Type) + Le16(u16Id) + Le16(u16Sig) + value;
}

// Each test plays every partner of the plug-in: Request brings the master's command, At takes what
// the plug-in sent to a module, and Send gives that module's answer. An answer must carry the
// sequence number of the message it belongs to, which is why the tests keep the Reply they took.
class MsEquipTest : public MsInProcessTest {
protected:
    // Runs once before the first test of the suite, so the modules listed here are shared by all
    // tests and SetUp has to bring the state back to a known start.
    static void SetUpTestSuite()
    {
        StartSuite({IVRA_MODULE_EQUIP_MANAGER, IVRA_MODULE_ALARM, IVRA_MODULE_USER, IVRA_MODULE_TIME,
                    IVRA_MODULE_PORT_MANAGER, kPort});
    }
    void SetUp() override
    {
        // A fatal failure inside a helper only leaves that helper. The macro makes SetUp stop as
        // well, so no test goes on without its records.
        ASSERT_NO_FATAL_FAILURE(BindRecords(mseqtest::kCmds, &mseqtest::kPortCfg, &kEquipCfg));
        // The handler is a single instance that outlives the test. Without the reset a control
        // byte or watched switch from an earlier test would remain, and the 0x90 test, which
        // expects 0x55 at the start, would depend on the order of the tests.
        CEquipMsgProcess::GetInstance()->ResetForTest();
        Clear();
        // Has to follow BindRecords, since a change of the records takes the link down.
        LinkUp();
    }

    /* The equipment: the system 1, the rectifier group 3, the battery group 4 (unless left out)
     * and rectifiers {id, address}. */
    void Equipment(const std::vector<std::pair<u16, u8>> &rects, bool bBattery = true)
    {
        std::vector<u16> ids;
        for (const auto &r : rects) {
            ids.push_back(r.first);
        }
        // The rectifier type is listed even when it has no ids, so Equipment({}) tells the plug-in
        // that there are no rectifiers instead of leaving an earlier list in place.
        std::vector<std::pair<u16, std::vector<u16>>> types = {{0x8001, {1}}, {0x8002, ids}, {0x8003, {3}}};
        if (bBattery) {
            types.push_back({0x8004, {4}});
        }
        Send(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_REG_EQUIP_CHANGE, 0, EquipList(types));
        // The addresses follow the id list under the sequence number MS_SEQ_ADDRESS, not that of a
        // command. What the plug-in sends meanwhile is taken off the queue below, so that
        // OneToEquip later counts only the message of the command under test.
        if (!rects.empty()) {
            Send(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_SIG_VALUES, MS_SEQ_ADDRESS, Addresses(rects));
        }
        (void)At(IVRA_MODULE_EQUIP_MANAGER);
    }

    /* The one message the command sent to the equipment manager. */
    Reply OneToEquip(const char *pszWhat)
    {
        std::vector<Reply> out = At(IVRA_MODULE_EQUIP_MANAGER);
        // EXPECT is used because the fatal ASSERT macros need a function that returns void. With
        // no message an empty Reply comes back, so the caller's comparisons fail without reading
        // past the vector.
        EXPECT_EQ(1u, out.size()) << pszWhat;
        return out.empty() ? Reply{0, 0, 0, ""} : out[0];
    }
    std::string OneAnswer(const char *pszWhat)
    {
        std::vector<Reply> out = At(kPort);
        EXPECT_EQ(1u, out.size()) << pszWhat;
        if (out.empty()) {
            return "";
        }
        // The type is checked here and only the payload is returned, as hex text, so a mismatch
        // prints readable bytes.
        EXPECT_EQ(IVRA_MSG_PORT_SEND, out[0].type) << pszWhat;
        return Hex(out[0].payload);
    }

    /* Answers every file read waiting at the equipment manager from the files given
     * (result 1 for a file that is not there or is too short); the paths asked, in order. */
    std::vector<std::string> ServeReads(const std::map<std::string, std::string> &files)
    {
        std::vector<std::string> asked;
        // An answered read can make the handler ask for the next one, so the queue is looked at
        // again after each batch. The longest chain in these tests is three reads; the bound of
        // eight ends the loop if the handler never stops asking.
        for (int round = 0; round < 8; round++) {
            std::vector<Reply> reads = At(IVRA_MODULE_EQUIP_MANAGER);
            if (reads.empty()) {
                break;
            }
            for (const Reply &r : reads) {
                EXPECT_EQ(IVRA_MSG_EQ_PLUGIN_READ_FILE, r.type);
                // 46 bytes are the path length (1), the path (39), the offset (4) and the length
                // (2). A message of another size is skipped, because the fixed positions below
                // would read past its end.
                EXPECT_EQ(46u, r.payload.size());
                if (r.payload.size() != 46) {
                    continue;
                }
                EXPECT_EQ(39, r.payload[0]);
                const std::string path = r.payload.substr(1, 39);
                const u8 *pu8 = reinterpret_cast<const u8 *>(r.payload.data()) + 40;
                // The top byte is widened to u32 before the shift; as an int, a value of 0x80 or
                // more would be shifted into the sign bit.
                const u32 u32Off = pu8[0] | (pu8[1] << 8) | (pu8[2] << 16) | (static_cast<u32>(pu8[3]) << 24);
                const u16 u16Len = static_cast<u16>(pu8[4] | (pu8[5] << 8));
                // Cuts the fixed 39-byte field at its first zero byte, so that the name compares
                // equal to the key in the map.
                const std::string name = path.c_str();
                // The text form lets a case list its reads as path@offset+length; "@44+136" is the
                // one record right after the 44-byte head.
                asked.push_back(name + "@" + std::to_string(u32Off) + "+" + std::to_string(u16Len));
                auto it = files.find(name);
                std::string data = Z(u16Len);
                u16 u16Result = 1;
                // The whole range must lie inside the file. A read of 1632 bytes from 44 needs
                // 1676 bytes; a shorter file gives result 1 with zeros in place of the data, never
                // a part of it.
                if (it != files.end() && u32Off + u16Len <= it->second.size()) {
                    data = it->second.substr(u32Off, u16Len);
                    u16Result = 0;
                }
                // The answer repeats the path, offset and length of the request and carries its
                // sequence number, so two transfers reading the same file can each find their own.
                Send(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_PLUGIN_READ_FILE, r.seq,
                     Le16(u16Result) + r.payload.substr(0, 40) + Le32(u32Off) + Le16(u16Len) + data);
            }
        }
        return asked;
    }
};

/* ---- data queries ---- */

/* The instance of the k-th group: for a type whose list is kept by address, the k-th slot that holds
 * an id, walked from the first slot given (slot 10 for command 0x41); for any other type, slot k
 * itself, empty or not. */
TEST(MsEquipInstanceRule, TheKthSlotOrTheKthFilledSlotByAddress)
{
    // Slots 0, 2, 3 and 11 are filled. Id 0 marks an empty slot and is also the result for no
    // instance, so a caller can't tell an empty slot from an index past the list.
    const u16 au16Slots[12] = {0x0101, 0, 0x0103, 0x0104, 0, 0, 0, 0, 0, 0, 0, 0x010C};
    struct Case {
        const char *pszName;
        u16 u16K;
        bool bByAddress;
        u16 u16From;
        u16 u16Id;
    };
    const Case cases[] = {
        {"slot 0", 0, false, 0, 0x0101},
        {"slot 1 is empty: no instance", 1, false, 0, 0},
        {"slot 2", 2, false, 0, 0x0103},
        {"past the list", 12, false, 0, 0},
        {"by address: the first filled slot", 0, true, 0, 0x0101},
        {"by address: the second filled slot is slot 2", 1, true, 0, 0x0103},
        {"by address: the fourth filled slot is slot 11", 3, true, 0, 0x010C},
        {"by address: no fifth filled slot", 4, true, 0, 0},
        {"by address from slot 10: the first filled slot is slot 11", 0, true, 10, 0x010C},
        {"by address from slot 10: no second", 1, true, 10, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszName);
        EXPECT_EQ(c.u16Id, CEquipMsgProcess::NthInstance(au16Slots, 12, c.u16K, c.bByAddress, c.u16From));
    }
}

TEST_F(MsEquipTest, RectifierDataAsksForTheOccupiedSlotsAndFillsTheOthers)
{
    // Ids 21, 22 and 25 sit at addresses 1, 2 and 5, so slots 3, 4 and 6 to 10 stay empty and the
    // answer must leave gaps there instead of moving the third rectifier up.
    Equipment({{21, 1}, {22, 2}, {25, 5}});
    Request(0x50, 0x0102, "");
    Reply ask = OneToEquip("0x50");
    EXPECT_EQ(IVRA_MSG_EQ_GET_SIG_VALUES, ask.type);
    /* both runs of groups, each rectifier once per run, its last group whole */
    EXPECT_EQ(Hex(Pairs({{21, 0x1101}, {21, 0x1102}, {21, 0x1103}, {22, 0x1101}, {22, 0x1102}, {22, 0x1103},
                         {25, 0x1101}, {25, 0x1102}, {25, 0x1103}, {21, 0x1104}, {21, 0x1105}, {22, 0x1104},
                         {22, 0x1105}, {25, 0x1104}, {25, 0x1105}})),
              Hex(ask.payload));
    // The values are listed in the order they were asked: the first run of groups for all
    // rectifiers, then the second run for all of them.
    std::vector<Value> values;
    for (const auto &r : std::vector<std::pair<u16, u8>>{{21, 1}, {22, 2}, {25, 5}}) {
        values.push_back({r.first, 0x1101, Le32(0x10u + r.second)});
        values.push_back({r.first, 0x1102, Le32(kDate20250309)});
        values.push_back({r.first, 0x1103, Le32(0x20u + r.second)});
    }
    for (const auto &r : std::vector<std::pair<u16, u8>>{{21, 1}, {22, 2}, {25, 5}}) {
        values.push_back({r.first, 0x1104, Le32(1)});
        values.push_back({r.first, 0x1105, Le32(0x01020300u + r.second)});
    }
    Send(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_SIG_VALUES, ask.seq, Values(values));
    const std::string empty1 = Bytes({0xAA, 0, 0, 0, 0});
    // Ten groups of five bytes: a value, the three date bytes and a value. An empty slot has AA
    // and four zeros in this run, unlike the second run, where it is five FF.
    const std::string first = Bytes({0x11, 25, 3, 9, 0x21}) + Bytes({0x12, 25, 3, 9, 0x22}) + empty1 + empty1 +
                              Bytes({0x15, 25, 3, 9, 0x25}) + empty1 + empty1 + empty1 + empty1 + empty1;
    // Value 1 becomes AA and the 32-bit number goes out high byte first, so 0x01020301 reads 1, 2,
    // 3, 1. Ff(10) covers slots 3 and 4, Ff(25) slots 6 to 10.
    const std::string second = Bytes({0xAA, 1, 2, 3, 1}) + Bytes({0xAA, 1, 2, 3, 2}) + Ff(10) +
                               Bytes({0xAA, 1, 2, 3, 5}) + Ff(25);
    EXPECT_EQ(Hex(Answer(0x50, 0x0102, Bytes({0}) + first + second)), OneAnswer("0x50"));
    EXPECT_EQ(0u, Pending());
}

// The query is dropped without an answer and leaves nothing pending. Command 0x41 behaves
// differently when it finds no instance: it stays in the list until it ages out.
TEST_F(MsEquipTest, RectifierDataWithoutRectifiersAnswersNothing)
{
    Equipment({});
    Request(0x50, 0x0000, "");
    EXPECT_TRUE(At(IVRA_MODULE_EQUIP_MANAGER).empty());
    EXPECT_TRUE(At(kPort).empty());
    EXPECT_EQ(0u, Pending());
}

TEST_F(MsEquipTest, TwelveRectifiersAreAskedAsTenAndTheRestAnswerInvalid)
{
    std::vector<std::pair<u16, u8>> rects;
    for (u8 a = 1; a <= 12; a++) {
        rects.push_back({static_cast<u16>(30 + a), a});
    }
    Equipment(rects);
    Request(0x40, 0x0007, "");
    Reply ask = OneToEquip("0x40");
    std::vector<std::pair<u16, u16>> pairs;
    for (u16 s = 0x2001; s <= 0x2006; s++) {
        pairs.push_back({1, s});
    }
    // Ids 31 to 42 are at addresses 1 to 12, but only the first ten are asked; 41 and 42 must not
    // appear in the request.
    for (u16 id = 31; id <= 40; id++) {
        pairs.push_back({id, 0x1201});
    }
    EXPECT_EQ(Hex(Pairs(pairs)), Hex(ask.payload));
    std::vector<Value> values = {{1, 0x2001, Le32(1)}, {1, 0x2002, Le32(0)}, {1, 0x2003, Le32(3)},
                                 {1, 0x2004, Le32(0)}, {1, 0x2005, Le32(1)}, {1, 0x2006, Le32(2)}};
    for (u16 id = 31; id <= 40; id++) {
        values.push_back({id, 0x1201, Le32(id % 2)});
    }
    Send(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_SIG_VALUES, ask.seq, Values(values));
    /* maps 0 (1 AA, 0 55), 1 (3 5A), 2 (2 00) and 10 (0 01, 1 00) */
    std::string data = Bytes({0, 0xAA, 0x55, 0x5A, 0x55, 0xAA, 0x00}) + Ff(13);
    // The odd ids were given value 1, which map 10 turns into 00, and the even ids value 0, which
    // becomes 01.
    for (u16 id = 31; id <= 40; id++) {
        data += Bytes({id % 2 == 1 ? 0x00 : 0x01});
    }
    data += Ff(2) + Ff(7);
    EXPECT_EQ(Hex(Answer(0x40, 0x0007, data)), OneAnswer("0x40"));
}

TEST_F(MsEquipTest, SubCommandOneOfRectifiersFromAddressElevenOn)
{
    std::vector<std::pair<u16, u8>> rects;
    for (u8 a = 1; a <= 10; a++) {
        rects.push_back({static_cast<u16>(40 + a), a});
    }
    Equipment(rects);
    Request(0x41, 0x0000, Bytes({0x01}));
    EXPECT_TRUE(At(IVRA_MODULE_EQUIP_MANAGER).empty()) << "no rectifier above address 10: nothing asked";
    EXPECT_TRUE(At(kPort).empty());
    // The unanswered 0x41 is still in the command list. It is removed by hand so that the second
    // half starts with an empty one.
    CMsPluginCmdList::GetInstance()->Reset();

    rects.push_back({52, 12});
    Equipment(rects);
    Request(0x41, 0x0001, Bytes({0x01}));
    Reply ask = OneToEquip("0x41");
    EXPECT_EQ(Hex(Pairs({{52, 0x1301}, {52, 0x1302}, {52, 0x1303}})), Hex(ask.payload));
    Send(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_SIG_VALUES, ask.seq,
         Values({{52, 0x1301, Le32(7)}, {52, 0x1302, kF53_5}, {52, 0x1303, kF2_25}}));
    const std::string none = Ff(9);
    // The groups of this sub-command start at address 11, so address 12 is the second group and
    // the first stays FF. A group is nine bytes, one byte and two floats, and ten groups follow
    // the status and the sub-code.
    std::string groups = none + Bytes({0x07, 0x42, 0x56, 0x00, 0x00, 0x40, 0x10, 0x00, 0x00});
    for (int g = 2; g < 10; g++) {
        groups += none;
    }
    EXPECT_EQ(Hex(Answer(0x41, 0x0001, Bytes({0, 0x01}) + groups)), OneAnswer("0x41"));
}

TEST_F(MsEquipTest, SwitchStatePairAnswersOneTwoThreeOr55)
{
    Equipment({});
    struct Case {
        u32 u32A;
        u32 u32B;
        u8 u8State;
    };
    // The state is A + 2 * B, with 0x55 in place of 0: A = 0 and B = 1 give 2, both set give 3.
    // The other two signals pass through as bytes.
    const Case cases[] = {{0, 1, 2}, {0, 0, 0x55}, {1, 0, 1}, {1, 1, 3}};
    for (const Case &c : cases) {
        Request(0xAC, 0x0003, "");
        Reply ask = OneToEquip("0xAC");
        EXPECT_EQ(Hex(Pairs({{4, 0x4001}, {4, 0x4002}, {4, 0x4003}, {4, 0x4004}})), Hex(ask.payload));
        Send(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_SIG_VALUES, ask.seq,
             Values({{4, 0x4001, Le32(c.u32A)}, {4, 0x4002, Le32(c.u32B)}, {4, 0x4003, Le32(7)},
                     {4, 0x4004, Le32(9)}}));
        EXPECT_EQ(Hex(Answer(0xAC, 0x0003, Bytes({0, c.u8State, 7, 9}))), OneAnswer("0xAC")) << c.u32A << c.u32B;
    }
}

TEST_F(MsEquipTest, DeviceByIndexFailsOutOfRangeAnswersEmptySlotsAndCodesAFoundOne)
{
    Equipment({{21, 1}, {22, 2}});
    struct Case {
        u8 u8Index;
        std::string answer;
    };
    // Index 0 and 11 lie outside 1 to 10 and fail with status 1. Index 3 is valid but empty, so it
    // succeeds with AA after the index. All these answers are 51 bytes long, as is the one for a
    // device that was found.
    const Case cases[] = {
        {0, Bytes({1}) + Z(50)},
        {11, Bytes({1}) + Z(50)},
        {3, Bytes({0, 3, 0xAA}) + Z(48)},
    };
    for (const Case &c : cases) {
        Request(0x53, 0x0009, Bytes({c.u8Index}));
        EXPECT_TRUE(At(IVRA_MODULE_EQUIP_MANAGER).empty()) << int(c.u8Index);
        EXPECT_EQ(Hex(Answer(0x53, 0x0009, c.answer)), OneAnswer("0x53")) << int(c.u8Index);
    }
    Request(0x53, 0x000A, Bytes({2}));
    Reply ask = OneToEquip("0x53 found");
    EXPECT_EQ(Hex(Pairs({{22, 0x1401}, {22, 0x1402}, {22, 0x1405}})), Hex(ask.payload));
    Send(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_SIG_VALUES, ask.seq,
         Values({{22, 0x1401, Le32(5)}, {22, 0x1402, Le32(6)}, {22, 0x1405, Le32(kDate20250309)}}));
    /* four bytes (two not asked: invalid), the date, the two text lines without filler, a byte not asked */
    EXPECT_EQ(Hex(Answer(0x53, 0x000A, Bytes({0, 2, 0xFF, 5, 6, 0xFF, 0xFF, 25, 3, 9, 0xFF}) + Z(40))),
              OneAnswer("0x53 found"));
    EXPECT_EQ(0u, Pending());
}

TEST_F(MsEquipTest, AnAbsentBatteryGroupIsOnePairFewerAndTheManagersFailureIsTheStatus)
{
    Equipment({{21, 1}}, false);
    Request(0x51, 0x0005, "");
    Reply ask = OneToEquip("0x51");
    EXPECT_EQ(Hex(Le16(1) + Le16(0) + Le16(0)), Hex(ask.payload)) << "n stays 1, with a pair of zeros";
    // The manager sends only its result word, without values. The master still gets an answer of
    // full length: status 1 and 42 zeros.
    Send(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_SIG_VALUES, ask.seq, Le16(1));
    EXPECT_EQ(Hex(Answer(0x51, 0x0005, Bytes({1}) + Z(42))), OneAnswer("0x51"));

    /* the block query: absent fields are invalid, no pair is asked for them */
    Request(0xC2, 0x0006, "");
    ask = OneToEquip("0xC2 without battery");
    EXPECT_EQ(Hex(Le16(6) + Z(24)), Hex(ask.payload)) << "n stays 6, with pairs of zeros";
}

TEST_F(MsEquipTest, BlockQueryCodesEachFloatAndFillsTheFieldsNotServed)
{
    Equipment({});
    Request(0xC2, 0x0006, "");
    Reply ask = OneToEquip("0xC2");
    EXPECT_EQ(Hex(Pairs({{4, 0x4301}, {4, 0x4302}, {4, 0x4303}, {4, 0x4304}, {4, 0x4305}, {4, 0x4306}})),
              Hex(ask.payload));
    Send(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_SIG_VALUES, ask.seq,
         Values({{4, 0x4301, kF53_5}, {4, 0x4302, kF10}, {4, 0x4303, kF2_25}, {4, 0x4304, kF53_5}, {4, 0x4305, kF10},
                 {4, 0x4306, kF2_25}}));
    const std::string f53 = Bytes({0x42, 0x56, 0, 0});
    const std::string f10 = Bytes({0x41, 0x20, 0, 0});
    const std::string f2 = Bytes({0x40, 0x10, 0, 0});
    // Only the six floats in the middle were asked for. The two bytes before them and the eight
    // after them have no pair in the request and go out as FF.
    EXPECT_EQ(Hex(Answer(0xC2, 0x0006, Bytes({0, 0xFF, 0xFF}) + f53 + f10 + f2 + f53 + f10 + f2 + Ff(8))),
              OneAnswer("0xC2"));
}

TEST_F(MsEquipTest, SlotStatesShowEachRectifierWithAValidValueAndItsFlagSet)
{
    Equipment({{21, 1}, {23, 3}, {24, 4}});
    Request(0xF8, 0x0000, "");
    Reply ask = OneToEquip("0xF8");
    std::vector<std::pair<u16, u16>> pairs;
    // Ten flags of the system, one for each slot, come before the values of the rectifiers. They
    // are asked for whether or not a rectifier is in the slot.
    for (u16 j = 0; j < 10; j++) {
        pairs.push_back({1, static_cast<u16>(0x2401 + j)});
    }
    for (u16 id : {21, 23, 24}) {
        for (u16 s : {0x1601, 0x1602, 0x1603}) {
            pairs.push_back({id, s});
        }
    }
    EXPECT_EQ(Hex(Pairs(pairs)), Hex(ask.payload));
    std::vector<Value> values;
    for (u16 j = 0; j < 10; j++) {
        // Only the flag of slot 3 is 0. The empty slots have their flag at 1, so the test also
        // shows that a flag without a rectifier doesn't make a slot appear.
        values.push_back({1, static_cast<u16>(0x2401 + j), Le32(j == 3 ? 0 : 1)});
    }
    /* slot 0 whole; slot 2 with an invalid value; slot 3 with its flag 0 */
    values.push_back({21, 0x1601, Le32(0x37)});
    values.push_back({21, 0x1602, kF53_5});
    values.push_back({21, 0x1603, kF10});
    values.push_back({23, 0x1601, Le32(0x38)});
    values.push_back({23, 0x1602, kNone4});
    values.push_back({23, 0x1603, kF10});
    values.push_back({24, 0x1601, Le32(0x39)});
    values.push_back({24, 0x1602, kF53_5});
    values.push_back({24, 0x1603, kF10});
    Send(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_SIG_VALUES, ask.seq, Values(values));
    // A slot is shown whole or not at all: slot 2 has two good values out of three and still
    // becomes AA and eight FF.
    const std::string none = Bytes({0xAA}) + Ff(8);
    std::string data = Bytes({0, 0x37, 0x42, 0x56, 0, 0, 0x41, 0x20, 0, 0});
    for (int j = 1; j < 10; j++) {
        data += none;
    }
    EXPECT_EQ(Hex(Answer(0xF8, 0x0000, data)), OneAnswer("0xF8"));
}

TEST_F(MsEquipTest, ControlStateAnswersTheLastAcceptedControlByte)
{
    Equipment({{21, 1}});
    auto ask90 = [&](const char *pszWhen) {
        Request(0x90, 0x0000, "");
        Reply ask = OneToEquip(pszWhen);
        EXPECT_EQ(Hex(Pairs({{1, 0x2101}, {1, 0x2102}, {1, 0x2103}, {1, 0x2104}, {3, 0x3001}, {21, 0x1501}})),
                  Hex(ask.payload))
            << pszWhen;
        Send(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_SIG_VALUES, ask.seq,
             Values({{1, 0x2101, Le32(1)}, {1, 0x2102, Le32(0)}, {1, 0x2103, Le32(1)}, {1, 0x2104, Le32(0)},
                     {3, 0x3001, Le32(1)}, {21, 0x1501, Le32(1)}}));
        return OneAnswer(pszWhen);
    };
    /* maps 0 (1 AA, 0 55) and 3 (1 55, 0 AA); field 4 the control byte; nine rectifier slots empty */
    const std::string rest = Bytes({0xAA}) + Ff(9) + Ff(10);
    EXPECT_EQ(Hex(Answer(0x90, 0, Bytes({0, 0xAA, 0x55, 0x55, 0xAA, 0x55}) + rest)), ask90("at start"));
    Request(0x80, 0x0000, Bytes({0xAA, 0x55, 0x55, 0x55, 0xA5}) + std::string(20, '\x55'));
    (void)At(IVRA_MODULE_EQUIP_MANAGER);
    (void)At(IVRA_MODULE_USER);
    // The sets of the 0x80 command were taken off the queue and never answered, so they are
    // removed here. The control byte below is A5 all the same: it counts as accepted when the
    // command is read, not when the manager confirms the sets.
    CMsPluginCmdList::GetInstance()->Reset();
    EXPECT_EQ(Hex(Answer(0x90, 0, Bytes({0, 0xAA, 0x55, 0x55, 0xAA, 0xA5}) + rest)), ask90("after A5"));
}

TEST_F(MsEquipTest, AnAnswerIsCodedWithItsOwnCommandsInstancesWhenCommandsOverlap)
{
    Equipment({{21, 1}, {22, 2}});
    // No rectifier is above address 10, so this command asks nothing and stays pending; the count
    // of 1 at the end of the test is this one.
    Request(0x41, 0x0001, Bytes({0x01}));
    EXPECT_TRUE(At(IVRA_MODULE_EQUIP_MANAGER).empty());
    Request(0x50, 0x00A1, "");
    Reply askA = OneToEquip("first 0x50");
    /* a rectifier arrives at address 3 while the first query is out */
    Send(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_EQUIP_CHANGE, 0, Le16(1) + Le16(0x8002) + Le16(23));
    Send(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_SIG_VALUES, MS_SEQ_ADDRESS,
         Addresses({{21, 1}, {22, 2}, {23, 3}}));
    (void)At(IVRA_MODULE_EQUIP_MANAGER);
    Request(0x50, 0x00B2, "");
    Reply askB = OneToEquip("second 0x50");
    EXPECT_NE(askA.seq, askB.seq);
    EXPECT_EQ(10u * 4 + 2, askA.payload.size()) << "two rectifiers, five values each";
    EXPECT_EQ(15u * 4 + 2, askB.payload.size()) << "three rectifiers";

    // Builds the manager's answer for the given ids. The id itself serves as value, so bytes coded
    // for the wrong rectifier would show.
    auto values = [](const std::vector<u16> &ids) {
        std::vector<Value> v;
        for (u16 id : ids) {
            v.push_back({id, 0x1101, Le32(id)});
            v.push_back({id, 0x1102, Le32(kDate20250309)});
            v.push_back({id, 0x1103, Le32(id)});
        }
        for (u16 id : ids) {
            v.push_back({id, 0x1104, Le32(1)});
            v.push_back({id, 0x1105, Le32(id)});
        }
        return Values(v);
    };
    const std::string empty1 = Bytes({0xAA, 0, 0, 0, 0});
    auto answer = [&](u16 u16Value, const std::vector<u16> &ids) {
        std::string first;
        std::string second;
        // Works because ids 21, 22 and 23 sit at addresses 1, 2 and 3, so slot s holds ids[s]; a
        // set with gaps would need the addresses too.
        for (size_t s = 0; s < 10; s++) {
            first += s < ids.size() ? Bytes({ids[s], 25, 3, 9, ids[s]}) : empty1;
            second += s < ids.size() ? Bytes({0xAA, 0, 0, 0, ids[s]}) : Ff(5);
        }
        return Hex(Answer(0x50, u16Value, Bytes({0}) + first + second));
    };
    Send(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_SIG_VALUES, askB.seq, values({21, 22, 23}));
    EXPECT_EQ(answer(0x00B2, {21, 22, 23}), OneAnswer("second answered first"));
    // By now rectifier 23 is known, yet this answer must leave slot 3 empty. The handler therefore
    // has to keep the instances found when the command was asked; looking them up again here would
    // shift the meaning of the values.
    Send(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_SIG_VALUES, askA.seq, values({21, 22}));
    EXPECT_EQ(answer(0x00A1, {21, 22}), OneAnswer("first answered with its two rectifiers"));
    EXPECT_EQ(1u, Pending()) << "the 0x41 without an instance waits to age out";
}

/* ---- sets ---- */

TEST_F(MsEquipTest, ASetLeavesOutUnsetUnknownAndCutFieldsAndLogsEachSetting)
{
    Equipment({});
    /* AA (1), 12 (no pair), FFFFFFFF (unset), 53.5, 55 (0), 2.0, half a float */
    Request(0x83, 0x0011, Bytes({0xAA, 0x12, 0xFF, 0xFF, 0xFF, 0xFF, 0x42, 0x56, 0, 0, 0x55, 0x40, 0, 0, 0, 0x40, 0}));
    std::vector<Reply> sets = At(IVRA_MODULE_EQUIP_MANAGER);
    // One request goes to each equipment, not one for each field: two settings for the system and
    // two for the battery group. The skipped fields leave no entry, so the count in each request
    // is 2.
    ASSERT_EQ(2u, sets.size());
    EXPECT_EQ(IVRA_MSG_EQ_SET_SIG, sets[0].type);
    EXPECT_EQ(Hex(Le16(1) + Le16(2) + SetEntry(0x2201, Le32(1)) + SetEntry(0x2204, kF53_5)), Hex(sets[0].payload));
    EXPECT_EQ(Hex(Le16(4) + Le16(2) + SetEntry(0x4201, Le32(0)) + SetEntry(0x4202, Bytes({0, 0, 0, 0x40}))),
              Hex(sets[1].payload));
    // The records are here before the manager has answered anything, so a setting is logged when
    // it is sent, even one that is refused later.
    std::vector<Reply> log = At(IVRA_MODULE_USER);
    ASSERT_EQ(4u, log.size());
    const std::string want[4] = {OperRecord(0x8001, 1, 0x2201, Le32(1)), OperRecord(0x8001, 1, 0x2204, kF53_5),
                                 OperRecord(0x8004, 4, 0x4201, Le32(0)),
                                 OperRecord(0x8004, 4, 0x4202, Bytes({0, 0, 0, 0x40}))};
    for (size_t i = 0; i < 4; i++) {
        EXPECT_EQ("MsPlugin", std::string(log[i].payload.c_str()));
        EXPECT_EQ(4, log[i].payload[24]) << "access channel";
        EXPECT_EQ(Hex(want[i]), Hex(log[i].payload.substr(25, 11))) << i;
    }
    EXPECT_TRUE(At(kPort).empty()) << "answered when both are answered";

    /* the first answer has one signal not set (0; 1 is set): the fail answer at once, the second
     * answer finds nothing */
    Send(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_SET_SIG, sets[0].seq,
         Le16(0) + Le16(1) + Le16(2) + Le16(0x2204) + Le16(0) + Le16(0x2201) + Le16(1));
    EXPECT_EQ(Hex(Answer(0x83, 0x0011, Bytes({1}))), OneAnswer("refused"));
    Send(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_SET_SIG, sets[1].seq, Le16(0) + Le16(4) + Le16(0));
    EXPECT_TRUE(At(kPort).empty());
    EXPECT_EQ(0u, Pending());

    /* both accepted: success once the second is in */
    Request(0x83, 0x0012, Bytes({0xAA, 0x55, 0x42, 0x56, 0, 0, 0x41, 0x20, 0, 0, 0xAA, 0x42, 0x56, 0, 0}));
    sets = At(IVRA_MODULE_EQUIP_MANAGER);
    ASSERT_EQ(2u, sets.size());
    EXPECT_EQ(Hex(Le16(1) + Le16(4) + SetEntry(0x2201, Le32(1)) + SetEntry(0x2202, Le32(0)) +
                  SetEntry(0x2203, kF53_5) + SetEntry(0x2204, kF10)),
              Hex(sets[0].payload));
    EXPECT_EQ(Hex(Le16(4) + Le16(2) + SetEntry(0x4201, Le32(1)) + SetEntry(0x4202, kF53_5)), Hex(sets[1].payload));
    // The second request is answered first and its signals are listed backwards. Neither order
    // matters; the handler goes by the sequence number and by the flag beside each signal.
    Send(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_SET_SIG, sets[1].seq,
         Le16(0) + Le16(4) + Le16(2) + Le16(0x4202) + Le16(1) + Le16(0x4201) + Le16(1));
    EXPECT_TRUE(At(kPort).empty());
    Send(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_SET_SIG, sets[0].seq,
         Le16(0) + Le16(1) + Le16(4) + Le16(0x2204) + Le16(1) + Le16(0x2203) + Le16(1) + Le16(0x2202) + Le16(1) +
             Le16(0x2201) + Le16(1));
    EXPECT_EQ(Hex(Answer(0x83, 0x0012, Bytes({0}))), OneAnswer("accepted"));
    /* the manager's error form refuses */
    Request(0x83, 0x0013, Bytes({0xAA, 0x55, 0x42, 0x56, 0, 0, 0x41, 0x20, 0, 0, 0xAA, 0x42, 0x56, 0, 0}));
    sets = At(IVRA_MODULE_EQUIP_MANAGER);
    ASSERT_EQ(2u, sets.size());
    // A nonzero result word alone, without equipment or signals, refuses the set at once, although
    // the second request is still unanswered.
    Send(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_SET_SIG, sets[0].seq, Le16(0x2128));
    EXPECT_EQ(Hex(Answer(0x83, 0x0013, Bytes({1}))), OneAnswer("error form"));
}

TEST_F(MsEquipTest, TheControlByteOfCommand80ChoosesTheGroupOrEachRectifier)
{
    Equipment({{21, 1}, {22, 2}});
    struct Case {
        const char *pszName;
        u8 u8Control;
        bool bGroup;          /* the group's field 4 is set */
        bool bEach;           /* the rectifier fields are set */
        u8 u8Accepted;
    };
    // The order of the cases matters: the last one expects the accepted byte 0x55 left by the case
    // before it, while the last control byte does become 0x12.
    const Case cases[] = {
        {"A5: each rectifier", 0xA5, false, true, 0xA5},
        {"55: the group", 0x55, true, false, 0x55},
        {"other: neither, accepted byte kept", 0x12, false, false, 0x55},
    };
    CEquipMsgProcess *pEquip = CEquipMsgProcess::GetInstance();
    for (const Case &c : cases) {
        /* switch AA (on), three system fields, the control byte, rectifier 1 AA, rectifier 2 55 */
        Request(0x80, 0x0000, Bytes({0xAA, 0x55, 0xAA, 0x55, c.u8Control, 0xAA, 0x55}) + std::string(18, '\x55'));
        std::vector<Reply> sets = At(IVRA_MODULE_EQUIP_MANAGER);
        // The switch goes out first in a request of its own, although the fields after it belong
        // to the same equipment. The third and fourth fields use the map in which 55 is 1 and AA
        // is 0, so AA, 55 become 0, 1.
        std::vector<std::string> want = {Hex(Le16(1) + Le16(1) + SetEntry(0x2101, Le32(1))),
                                         Hex(Le16(1) + Le16(3) + SetEntry(0x2102, Le32(0)) +
                                             SetEntry(0x2103, Le32(0)) + SetEntry(0x2104, Le32(1)))};
        if (c.bGroup) {
            // Field 4 is the control byte itself, and 0x55 maps to 0, so that is the value the
            // group gets.
            want.push_back(Hex(Le16(3) + Le16(1) + SetEntry(0x3001, Le32(0))));
        }
        if (c.bEach) {
            want.push_back(Hex(Le16(21) + Le16(1) + SetEntry(0x1501, Le32(1))));
            // Only the two known rectifiers get a request; the 0x55 bytes for the eight empty
            // slots lead to none.
            want.push_back(Hex(Le16(22) + Le16(1) + SetEntry(0x1501, Le32(0))));
        }
        ASSERT_EQ(want.size(), sets.size()) << c.pszName;
        for (size_t i = 0; i < want.size(); i++) {
            EXPECT_EQ(want[i], Hex(sets[i].payload)) << c.pszName << " " << i;
        }
        EXPECT_EQ(c.u8Control, pEquip->LastControlByte()) << c.pszName;
        EXPECT_EQ(c.u8Accepted, pEquip->AcceptedControlByte()) << c.pszName;
        EXPECT_EQ(1, pEquip->WatchedSwitch()) << c.pszName;
        for (const Reply &r : sets) {
            EXPECT_TRUE(At(kPort).empty()) << c.pszName;
            // Equipment 1 is named in every answer, also in those for the group and the
            // rectifiers, and a list of no signals counts as accepted: the handler matches by
            // sequence number. The port must stay silent until the last of them is in.
            Send(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_SET_SIG, r.seq, Le16(0) + Le16(1) + Le16(0));
        }
        EXPECT_EQ(Hex(Answer(0x80, 0x0000, Bytes({0}))), OneAnswer(c.pszName));
        (void)At(IVRA_MODULE_USER);
    }
}

TEST_F(MsEquipTest, SwitchingOffWhileTheWatchedSwitchIsOnSetsOnlyTheSwitch)
{
    Equipment({{21, 1}});
    /* the system reports its switch on */
    Send(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_SIG_REPORT, 0, Le16(1) + Le16(1) + Le16(0x2101) + Le16(4) + Le32(1));
    ASSERT_EQ(1, CEquipMsgProcess::GetInstance()->WatchedSwitch());
    // The control byte A5 and the other fields would all lead to sets if they were read. With the
    // watched switch at 1 and the first byte asking for off, only 0x2101 may go out.
    Request(0x80, 0x0004, Bytes({0x55, 0xAA, 0xAA, 0xAA, 0xA5, 0xAA}) + std::string(19, '\xAA'));
    Reply set = OneToEquip("switch off");
    EXPECT_EQ(Hex(Le16(1) + Le16(1) + SetEntry(0x2101, Le32(0))), Hex(set.payload));
    // The watched switch changes when the command is sent, before the manager has confirmed it.
    EXPECT_EQ(0, CEquipMsgProcess::GetInstance()->WatchedSwitch());
    EXPECT_EQ(0x55, CEquipMsgProcess::GetInstance()->LastControlByte()) << "the rest of the command is not read";
    // This path writes no operation-log record, unlike the ordinary sets.
    EXPECT_TRUE(At(IVRA_MODULE_USER).empty());
    EXPECT_TRUE(At(kPort).empty());
    Send(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_SET_SIG, set.seq, Le16(0) + Le16(1) + Le16(0));
    EXPECT_EQ(Hex(Answer(0x80, 0x0004, Bytes({0}))), OneAnswer("switch off answered"));
}

TEST_F(MsEquipTest, SubCommandSetsTakeTheirFixedValuesAndBytesInOneRequest)
{
    Equipment({});
    Request(0xAB, 0x0021, Bytes({0x03, 0x07, 0x09}));
    Reply set = OneToEquip("0xAB 3");
    // Sub-code 3 stands for both switches on and 0x55 for both off, the same codes that 0xAC
    // reports for these two signals. The two bytes after the sub-code are set as they are.
    EXPECT_EQ(Hex(Le16(4) + Le16(4) + SetEntry(0x4001, Le32(1)) + SetEntry(0x4002, Le32(1)) +
                  SetEntry(0x4003, Le32(7)) + SetEntry(0x4004, Le32(9))),
              Hex(set.payload));
    std::vector<Reply> log = At(IVRA_MODULE_USER);
    ASSERT_EQ(4u, log.size());
    EXPECT_EQ(Hex(OperRecord(0x8004, 4, 0x4003, Le32(7))), Hex(log[2].payload.substr(25, 11)));
    Send(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_SET_SIG, set.seq, Le16(0) + Le16(4) + Le16(0));
    EXPECT_EQ(Hex(Answer(0xAB, 0x0021, Bytes({0}))), OneAnswer("0xAB answered"));

    Request(0xAB, 0x0022, Bytes({0x55, 0x01, 0x02}));
    set = OneToEquip("0xAB 55");
    EXPECT_EQ(Hex(Le16(4) + Le16(4) + SetEntry(0x4001, Le32(0)) + SetEntry(0x4002, Le32(0)) +
                  SetEntry(0x4003, Le32(1)) + SetEntry(0x4004, Le32(2))),
              Hex(set.payload));
    (void)At(IVRA_MODULE_USER);

    /* a sub-code the command does not have */
    Request(0xAB, 0x0023, Bytes({0x07, 0x01, 0x02}));
    // Nothing is sent to the manager, so no answer would ever complete this command; the failure
    // has to go to the master right away.
    EXPECT_TRUE(At(IVRA_MODULE_EQUIP_MANAGER).empty());
    EXPECT_EQ(Hex(Answer(0xAB, 0x0023, Bytes({1}))), OneAnswer("unknown sub-code"));
}

TEST_F(MsEquipTest, AReportRowEchoesItsSettingAndSubCommandFiveOf76IsNotAnswered)
{
    Equipment({});
    Request(0x76, 0x0031, Bytes({0x02, 0x00, 0x00, 0x01, 0x2C}));
    Reply set = OneToEquip("0x76 2");
    // The four bytes after the sub-code are one number, high byte first: 00 00 01 2C is 300. The
    // answer repeats the sub-code and these bytes after the status.
    EXPECT_EQ(Hex(Le16(1) + Le16(1) + SetEntry(0x2302, Le32(300))), Hex(set.payload));
    Send(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_SET_SIG, set.seq, Le16(0) + Le16(1) + Le16(0));
    EXPECT_EQ(Hex(Answer(0x76, 0x0031, Bytes({0, 0x02, 0x00, 0x00, 0x01, 0x2C}))), OneAnswer("0x76 echo"));

    Request(0x76, 0x0032, Bytes({0x05, 0x00, 0x00, 0x00, 0x10}));
    set = OneToEquip("0x76 5");
    EXPECT_EQ(Hex(Le16(1) + Le16(1) + SetEntry(0x2305, Le32(16))), Hex(set.payload));
    Send(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_SET_SIG, set.seq, Le16(0) + Le16(1) + Le16(0));
    // Sub-command 5 still sets its signal; only the answer to the master is left out.
    EXPECT_TRUE(At(kPort).empty());
    (void)At(IVRA_MODULE_USER);
}

TEST_F(MsEquipTest, OverlappingSetsEachWaitForTheirOwnAnswers)
{
    Equipment({});
    Request(0x83, 0x0A0A, Bytes({0xAA, 0x55, 0x42, 0x56, 0, 0, 0x41, 0x20, 0, 0, 0xAA, 0x42, 0x56, 0, 0}));
    std::vector<Reply> setsA = At(IVRA_MODULE_EQUIP_MANAGER);
    Request(0xAB, 0x0B0B, Bytes({0x01, 0x03, 0x04}));
    std::vector<Reply> setsB = At(IVRA_MODULE_EQUIP_MANAGER);
    ASSERT_EQ(2u, setsA.size());
    ASSERT_EQ(1u, setsB.size());
    // The 0x83 command needs two answers and 0xAB one. A single shared count would let the answer
    // to 0xAB complete the older command.
    Send(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_SET_SIG, setsA[0].seq, Le16(0) + Le16(1) + Le16(0));
    EXPECT_TRUE(At(kPort).empty()) << "the first set waits for its second answer";
    Send(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_SET_SIG, setsB[0].seq, Le16(0) + Le16(4) + Le16(0));
    EXPECT_EQ(Hex(Answer(0xAB, 0x0B0B, Bytes({0}))), OneAnswer("second set"));
    Send(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_SET_SIG, setsA[1].seq, Le16(0) + Le16(4) + Le16(0));
    EXPECT_EQ(Hex(Answer(0x83, 0x0A0A, Bytes({0}))), OneAnswer("first set"));
    (void)At(IVRA_MODULE_USER);
}

TEST_F(MsEquipTest, WithTheChangeScanAReportedSettingOfAReportRowIsSentUnasked)
{
    // Differs from the fixture's records in having a change scan and report rows; both structs
    // live only as long as this test.
    const MsSubscriptionCfg stScan = {1, 1, 0, &kWatched, kSubscribed};
    const MsPluginEquipCfg stEquip = {&kAddressSig, &stScan, kCaps, nullptr, &kTypes};
    m_pPlugin->SetRecords(mseqtest::kCmds, &mseqtest::kPortCfg, &stEquip);
    Send(kPort, IVRA_MSG_PORT_SEND, 0, Bytes({0, 0, 9}));   /* the records' change took the link down */
    Equipment({});
    /* 0x76 sub-command 2's setting (system, 0x2302) changed to 300: its frame, the value big-endian */
    Send(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_SIG_REPORT, 0, Le16(1) + Le16(1) + Le16(0x2302) + Le16(4) + Le32(300));
    // Nobody asked for this frame, so it carries 0xFFFF where an answer has the value of its
    // request. Otherwise it looks like the answer to the setting itself.
    EXPECT_EQ(Hex(Answer(0x76, 0xFFFF, Bytes({0, 0x02, 0x00, 0x00, 0x01, 0x2C}))), OneAnswer("change report"));
    (void)m_pProc->OnTick();
    EXPECT_TRUE(At(kPort).empty()) << "a matched report is no change notification";
    /* the same signal of another equipment matches no row: the notification at the next tick */
    Send(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_SIG_REPORT, 0, Le16(4) + Le16(1) + Le16(0x2302) + Le16(4) + Le32(300));
    EXPECT_TRUE(At(kPort).empty());
    (void)m_pProc->OnTick();
    EXPECT_EQ(Hex(Answer(0x78, 0xFFFF, Bytes({0x00, 0x01}))), OneAnswer("notification"));
    // Binds the shared records again while stScan and stEquip still exist, so the plug-in isn't
    // left with the records of a finished test.
    m_pPlugin->SetRecords(mseqtest::kCmds, &mseqtest::kPortCfg, &kEquipCfg);
}

/* ---- battery-test log ---- */

TEST_F(MsEquipTest, BatteryTestRecordsAreAnsweredByTheirOrderWithTheFirstTestAsRecordTen)
{
    // The arguments are chosen so that each conversion shows: start reason 5 becomes 4, result 1
    // becomes 11, stop reason 7 becomes 5, and the four bytes 1, 2, 3, 4 go out reversed.
    const std::string rec1 = BattRecord(1, 5, 1, 0x50, 7, kDate20000615, kDate20000615 + 3600,
                                        Bytes({1, 2, 3, 4}), kF53_5, kF10, kF2_25, kNone4);
    const std::string answer1 = Bytes({0, 1, 4, 0, 6, 15, 8, 30, 11, 0x50, 4, 3, 2, 1, 0x42, 0x56, 0, 0, 0x41, 0x20,
                                       0, 0, 0x40, 0x10, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 5});
    // This record has order 12 in its own file, but it is answered as record 10: the number in the
    // answer is the one the master asked for.
    const std::string first = BattRecord(12, 1, 3, 0x00, 6, kDate20241102, 5000);
    /* the first test: manual (1), abnormal (3 -> 13), stopped by capacity (6 -> 1), record number 10 */
    const std::string answerFirst =
        Bytes({0, 10, 1, 24, 11, 2, 13, 45, 13, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
    // The first record has order 3, so a handler that took the position for the order would pick
    // the wrong one. With 5000 the record of order 10 ends when the first test did, with 4000 it
    // doesn't, and that decides which of the two is answered as record 10.
    auto twelve = [&](u32 u32EndOfOrder10) {
        std::string total = BattHead({3, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12});
        for (u8 o : {3, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12}) {
            total += BattRecord(o, 3, 1, o, 2, kDate20250309, o == 10 ? u32EndOfOrder10 : 1000u + o);
        }
        return total;
    };
    /* record with order 10 of twelve: scheduled (3), normal (1 -> 11), byte 3 = 10, stop 2 */
    const std::string answerTenth = Bytes({0, 10, 3, 25, 3, 9, 0, 0, 11, 10}) + Z(20) + Bytes({2});
    std::string three = BattHead({1, 2, 3}) + rec1 + BattRecord(2, 1, 1, 0, 0, 0, 0) + BattRecord(3, 1, 1, 0, 0, 0, 0);
    // Order 10 comes first here, so one read of 136 bytes right after the head finds it.
    std::string ten = BattHead({10, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    for (u8 o : {10, 1, 2, 3, 4, 5, 6, 7, 8, 9}) {
        ten += BattRecord(o, 3, 1, o, 2, kDate20250309, 1000u + o);
    }
    std::string noTwo = BattHead({1, 3, 4}) + rec1 + BattRecord(3, 1, 1, 0, 0, 0, 0) + BattRecord(4, 1, 1, 0, 0, 0, 0);
    const std::string kTotal = MS_BATT_TOTAL_PATH;
    const std::string kFirst = MS_BATT_FIRST_PATH;

    struct Case {
        const char *pszName;
        u8 u8Asked;
        std::map<std::string, std::string> files;
        std::vector<std::string> reads;
        std::string answer;   /* empty: none */
    };
    // The reads are checked as well as the answer. The head shows whether the order exists; only
    // more than ten tests bring in the first-test file and one read of all records, 12 * 136 =
    // 1632 bytes. Records 0 and 11 are refused without a read, and each answer has 31 bytes.
    const Case cases[] = {
        {"three tests, record 5", 5, {{kTotal, three}}, {kTotal + "@0+44"}, Bytes({0, 5, 0xFF}) + Z(28)},
        {"three tests, record 1", 1, {{kTotal, three}}, {kTotal + "@0+44", kTotal + "@44+136"}, answer1},
        {"twelve tests, the first no longer among the ten newest", 10, {{kTotal, twelve(4000)}, {kFirst, first}},
         {kTotal + "@0+44", kFirst + "@0+136", kTotal + "@44+1632"}, answerFirst},
        {"twelve tests, the first still among the ten newest", 10, {{kTotal, twelve(5000)}, {kFirst, first}},
         {kTotal + "@0+44", kFirst + "@0+136", kTotal + "@44+1632"}, answerTenth},
        {"twelve tests, no first-test file", 10, {{kTotal, twelve(4000)}},
         {kTotal + "@0+44", kFirst + "@0+136", kTotal + "@44+1632"}, answerTenth},
        {"exactly ten tests, record 10", 10, {{kTotal, ten}, {kFirst, first}},
         {kTotal + "@0+44", kTotal + "@44+136"}, answerTenth},
        {"no order byte of 2", 2, {{kTotal, noTwo}}, {kTotal + "@0+44"}, Bytes({0, 2, 0xFF}) + Z(28)},
        {"no total log", 1, {}, {kTotal + "@0+44"}, Bytes({0, 1, 0xFF}) + Z(28)},
        {"record 0", 0, {{kTotal, three}}, {}, Bytes({1}) + Z(30)},
        {"record 11", 11, {{kTotal, three}}, {}, Bytes({1}) + Z(30)},
    };
    for (const Case &c : cases) {
        Request(0xA0, 0x0101, Bytes({c.u8Asked}));
        std::vector<std::string> reads = ServeReads(c.files);
        EXPECT_EQ(c.reads, reads) << c.pszName;
        std::vector<Reply> out = At(kPort);
        if (c.answer.empty()) {
            EXPECT_TRUE(out.empty()) << c.pszName;
            continue;
        }
        ASSERT_EQ(1u, out.size()) << c.pszName;
        EXPECT_EQ(Hex(Answer(0xA0, 0x0101, c.answer)), Hex(out[0].payload)) << c.pszName;
        EXPECT_EQ(0u, Pending()) << c.pszName;
    }
}

TEST_F(MsEquipTest, TwoBatteryTestTransfersInFlightKeepTheirOwnReadState)
{
    std::string twelve = BattHead({3, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    for (u8 o : {3, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12}) {
        twelve += BattRecord(o, 3, 1, o, 2, kDate20250309, 1000u + o);
    }
    const std::string first = BattRecord(12, 1, 3, 0x00, 6, kDate20241102, 5000);
    const std::map<std::string, std::string> files = {{MS_BATT_TOTAL_PATH, twelve}, {MS_BATT_FIRST_PATH, first}};
    // Record 10 needs three reads and record 2 only two, so their answers are mixed and the later
    // command can finish first. A read state shared by both would give one the data of the other.
    Request(0xA0, 0x000A, Bytes({10}));
    Request(0xA0, 0x0002, Bytes({2}));
    (void)ServeReads(files);
    std::vector<Reply> out = At(kPort);
    ASSERT_EQ(2u, out.size());
    // Which transfer ends first is not part of the rule under test. Sorting puts value 0x0002
    // before 0x000A, so the comparisons below hold either way.
    std::sort(out.begin(), out.end(), [](const Reply &a, const Reply &b) { return a.payload < b.payload; });
    EXPECT_EQ(Hex(Answer(0xA0, 0x0002, Bytes({0, 2, 3, 25, 3, 9, 0, 0, 11, 2}) + Z(20) + Bytes({2}))),
              Hex(out[0].payload));
    EXPECT_EQ(Hex(Answer(0xA0, 0x000A, Bytes({0, 10, 1, 24, 11, 2, 13, 45, 13}) + Z(21) + Bytes({1}))),
              Hex(out[1].payload));
}

}  // namespace
