/*
 * The alarm commands and the electronic labels of the master/slave plug-in
 * in process: the message processor is handed what the port tasks and the
 * managers would post to module 24; the test plays the managers and reads
 * what the plug-in sends from the queues of stand-in modules (the equipment
 * manager 1, the alarm manager 2, the user manager 4, ports 10 and 11). The
 * command set is the test's own (ms_alarm_test_records.h); the expected
 * bytes are worked out by hand from the protocol's rules.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ivra_log.h"
#include "ivra_public.h"
#include "ms_alarm_test_records.h"
#include "ms_inproc_fixture.h"

namespace {

using zevtest::Reply;
using namespace mstest;
using namespace msalarm;

/* An active-alarm record of the alarm manager: {serial, equipment, alarm, start, 0, flags 0, 0}. */
std::string Active(u16 u16Equip, u16 u16Alarm)
{
    return Le32(1) + Le16(u16Equip) + Le16(u16Alarm) + Le32(1000) + Le32(0) + Le16(0) + Le16(0);
}

// The count comes first, so an empty list is two zero bytes and still a complete answer.
std::string ActiveList(const std::vector<std::pair<u16, u16>> &alarms)
{
    std::string s = Le16(static_cast<u16>(alarms.size()));
    for (const auto &a : alarms) {
        s += Active(a.first, a.second);
    }
    return s;
}

/* A value answer: {result, n, n x {equipment, signal, length 4, u32 value}}. */
struct SigValue {
    u16 u16Equip;
    u16 u16Sig;
    u32 u32Value;
};
// A nonzero result does not drop the values: the failed answer in the tests below carries the full
// set, which shows that the result word is what counts.
std::string SigValues(const std::vector<SigValue> &values, u16 u16Result = 0)
{
    std::string s = Le16(u16Result) + Le16(static_cast<u16>(values.size()));
    for (const SigValue &v : values) {
        s += Le16(v.u16Equip) + Le16(v.u16Sig) + Le16(4) + Le32(v.u32Value);
    }
    return s;
}

/* A level answer (0x143): {type, n, n x {alarm, level, relay, delays}}. */
std::string Levels(u16 u16Type, const std::vector<std::pair<u16, u16>> &levels)
{
    // Ten bytes per alarm. The tests use level 0xFFFF for an alarm whose level the manager does
    // not know.
    std::string s = Le16(u16Type) + Le16(static_cast<u16>(levels.size()));
    for (const auto &l : levels) {
        s += Le16(l.first) + Le16(l.second) + Le16(0) + Le16(0) + Le16(0);
    }
    return s;
}

/* 0x141 entries as the plug-in writes them: {alarm, level, FFFF x 3}. */
std::string LevelSets(u16 u16Type, const std::vector<std::pair<u16, u16>> &levels)
{
    // Differs from Levels in the last three words, FFFF instead of 0, so a plug-in that merely
    // echoed the manager's answer would not match.
    std::string s = Le16(u16Type) + Le16(static_cast<u16>(levels.size()));
    for (const auto &l : levels) {
        s += Le16(l.first) + Le16(l.second) + Le16(0xFFFF) + Le16(0xFFFF) + Le16(0xFFFF);
    }
    return s;
}

/* 0x142 entries: {equipment, alarm, enable}. */
struct Enable {
    u16 u16Equip;
    u16 u16Alarm;
    u8 u8On;
};
// An entry is five bytes long, two words and the enable byte. AnswerEnable further down relies on
// this stride.
std::string Enables(const std::vector<Enable> &entries)
{
    std::string s = Le16(static_cast<u16>(entries.size()));
    for (const Enable &e : entries) {
        s += Le16(e.u16Equip) + Le16(e.u16Alarm) + Bytes({e.u8On});
    }
    return s;
}

/* The 0x141 answer: {0, type, n, n x {alarm, result}}. */
std::string LevelResults(u16 u16Type, const std::vector<u16> &alarms, u16 u16Result)
{
    // The leading 0 is the result of the whole message, while u16Result goes to each alarm. This
    // way a test can refuse an entry inside a message that succeeded.
    std::string s = Le16(0) + Le16(u16Type) + Le16(static_cast<u16>(alarms.size()));
    for (u16 a : alarms) {
        s += Le16(a) + Le16(u16Result);
    }
    return s;
}

/* The 0x201 answer: {result, equipment, 1, signal, value length, value}. */
std::string LabelAnswer(u16 u16Equip, u16 u16Sig, const std::string &value, u16 u16Result = 0)
{
    return Le16(u16Result) + Le16(u16Equip) + Le16(1) + Le16(u16Sig) + Le16(static_cast<u16>(value.size())) + value;
}

// Starts each test with one known set of equipment, port A up, port B down and the queues emptied.
// A test then sends a request, reads what the plug-in asks, answers under the same sequence and
// checks the frame at the port.
class MsAlarmTest : public MsInProcessTest {
protected:
    static void SetUpTestSuite()
    {
        StartSuite({IVRA_MODULE_EQUIP_MANAGER, IVRA_MODULE_ALARM, IVRA_MODULE_USER, kPortA, kPortB}, true);
    }
    void SetUp() override
    {
        // A fatal assertion inside a helper leaves just the helper; this wrapper ends SetUp as
        // well.
        ASSERT_NO_FATAL_FAILURE(BindRecords(kCmds, &kPortCfg, &kEquipCfg));
        // The plug-in lives on between the tests of a suite, and a test may have brought port B
        // up, so both ports are set down again first.
        m_pPlugin->au32PortState[0] = 0;
        m_pPlugin->au32PortState[1] = 0;
        Clear();
        /* system 1, rectifiers 21 (address 1), 22 (address 2) and 23 (address 6), 3 and 4 */
        Send(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_REG_EQUIP_CHANGE, 0,
             EquipList({{0x8001, {1}}, {0x8002, {21, 22, 23}}, {0x8003, {3}}, {0x8004, {4}}}));
        // The addresses leave a gap at 3 to 5. The label tests need it: object 0x32 has to find an
        // empty slot and 0x35 the rectifier at address 6.
        Send(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_SIG_VALUES, 1, Addresses({{21, 1}, {22, 2}, {23, 6}}));
        LinkUp(kPortA);
        // Throws away what the set-up itself made the plug-in send, so the tests can count
        // messages from zero.
        Drain();
    }

    /* From the equipment manager or the alarm manager, under a sequence. */
    void FromEquip(u16 u16Type, u16 u16Seq, const std::string &payload)
    {
        // The sender is fixed to the equipment manager; the tests post the alarm manager's
        // messages through Send.
        Send(IVRA_MODULE_EQUIP_MANAGER, u16Type, u16Seq, payload);
    }
    /* The frames sent to a port. */
    static std::vector<std::string> FramesAt(u16 u16Module)
    {
        // Reading takes the messages off the queue, so a second call returns just what came since.
        // Messages of other types are dropped on the way.
        std::vector<std::string> out;
        for (const Reply &r : At(u16Module)) {
            if (r.type == IVRA_MSG_PORT_SEND) {
                out.push_back(r.payload);
            }
        }
        return out;
    }
};

/* The picture of the fixture's 0x30 for alarms 0x3002, 0x3101, 0x3103, 0x3108 of equipment 1 and
 * 0x3201 of rectifier 22, and signal values 2, 1, 7, 9: worked out field by field. */
std::string ExpectedPicture()
{
    // Starts from zeros, then lays down the defaults and overwrites single bytes. The order
    // matters: bytes 0 and 28 get their FF first and their real value after it.
    std::string p(68, '\0');
    for (int i = 0; i < 24; i++) {
        p[i] = '\xFF';   /* byte fields keep their default 0xFF */
    }
    p[0] = 0x02;         /* the second entry's alarm is active, the first's is not */
    // 0x3101 is the top bit 0x80, 0x3103 is 0x20 and 0x3108 is 0x01, together 0xA1.
    p[24] = '\xA1';      /* bits 0x3101, 0x3103 and 0x3108, most significant first */
    p[25] = '\xFF';
    // The bit follows the position in the type's list: 21 would be 0x80, 22 is 0x40 and 23 would
    // be 0x20.
    p[26] = 0x40;        /* the second rectifier instance */
    for (int i = 28; i < 34; i++) {
        p[i] = '\xFF';
    }
    // Overwrites the default FF that the loop just above put into byte 28.
    p[28] = 0x55;        /* signal value 2 */
    p[34] = '\x80';      /* signal value 1 sets the bit */
    p[35] = 0x33;        /* per-instance signal field, value 7 */
    p[47] = '\xFF';      /* byte 36 stays 0: value 9 has no pair */
    return p;
}

// The last pair reports the rectifiers' alarm 0x3201 for equipment 1. It must set nothing, so byte
// 26 of the picture holds rectifier 22's bit alone.
const std::vector<std::pair<u16, u16>> kActiveNow = {{1, 0x3002}, {1, 0x3101}, {1, 0x3103}, {1, 0x3108},
                                                     {22, 0x3201}, {1, 0x3201}};
// In the order in which the plug-in asks for them. Value 9 is there because the field has no pair
// for it and has to stay 0.
const std::vector<SigValue> kValuesNow = {{1, 0x2101, 2}, {4, 0x2201, 1}, {3, 0x2301, 7}, {1, 0x2102, 9}};

/* ---- 0x30 ---- */

TEST_F(MsAlarmTest, TheStatusPictureTakesDefaultsThenAlarmsThenSignalsBitsMostSignificantFirst)
{
    // Follows one command through its three steps: the active alarms, then the signal values, then
    // the frame to the port.
    Request(0x30, 0x1234, "");
    std::vector<Reply> toAlarm = At(IVRA_MODULE_ALARM);
    ASSERT_EQ(1u, toAlarm.size());
    EXPECT_EQ(IVRA_MSG_ALM_GET_ACTIVE, toAlarm[0].type);
    EXPECT_EQ(Le16(0) + Bytes({0}), toAlarm[0].payload);
    // Both managers have to answer under this sequence, as it ties an answer to the command
    // waiting for it.
    const u16 u16Seq = toAlarm[0].seq;

    Send(IVRA_MODULE_ALARM, IVRA_MSG_ALM_GET_ACTIVE, u16Seq, ActiveList(kActiveNow));
    std::vector<Reply> asked = At(IVRA_MODULE_EQUIP_MANAGER);
    ASSERT_EQ(1u, asked.size());
    EXPECT_EQ(IVRA_MSG_EQ_GET_SIG_VALUES, asked[0].type);
    EXPECT_EQ(u16Seq, asked[0].seq);
    /* per-instance field 63 asks its signal equipment 3 */
    EXPECT_EQ(Hex(Le16(4) + Le16(1) + Le16(0x2101) + Le16(4) + Le16(0x2201) + Le16(3) + Le16(0x2301) + Le16(1) +
                  Le16(0x2102)),
              Hex(asked[0].payload));
    EXPECT_TRUE(FramesAt(kPortA).empty()) << "no answer before the signal values";

    FromEquip(IVRA_MSG_EQ_GET_SIG_VALUES, u16Seq, SigValues(kValuesNow));
    std::vector<std::string> out = FramesAt(kPortA);
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ(Hex(Answer(0x30, 0x1234, Bytes({0}) + ExpectedPicture())), Hex(out[0]));
    // An answered command must leave the list, or it would hold its place for good.
    EXPECT_EQ(0u, Pending());
}

// With no active alarm and a refused signal answer, what remains is the defaults: bytes 0 and 28
// keep their FF, and the alarm and signal bits in 24, 26, 34 and 35 stay 0.
TEST_F(MsAlarmTest, AFailedSignalAnswerLeavesThePictureOfTheAlarms)
{
    Request(0x30, 0x0001, "");
    const u16 u16Seq = At(IVRA_MODULE_ALARM).at(0).seq;
    Send(IVRA_MODULE_ALARM, IVRA_MSG_ALM_GET_ACTIVE, u16Seq, ActiveList({}));
    (void)At(IVRA_MODULE_EQUIP_MANAGER);
    // Result 3 comes with valid values, so a plug-in that skipped the result would show 0x55 in
    // byte 28.
    FromEquip(IVRA_MSG_EQ_GET_SIG_VALUES, u16Seq, SigValues(kValuesNow, 3));
    std::string p(68, '\0');
    for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 25, 28, 29, 30,
                  31, 32, 33, 47}) {
        p[i] = '\xFF';
    }
    std::vector<std::string> out = FramesAt(kPortA);
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ(Hex(Answer(0x30, 0x0001, Bytes({0}) + p)), Hex(out[0]));
}

// No master asked here: the manager's report starts the same chain of questions as a 0x30 request.
// One question to the alarm manager serves both ports, which get identical frames.
TEST_F(MsAlarmTest, AnAlarmReportGoesUnaskedToEveryPortThatIsUp)
{
    struct Case {
        const char *pszName;
        bool bSecondUp;
    };
    for (const Case &c : {Case{"one port up", false}, Case{"both ports up", true}}) {
        if (c.bSecondUp) {
            LinkUp(kPortB);
        }
        // Bringing port B up may itself send messages; they must not be counted with those of the
        // report.
        Drain();
        Send(IVRA_MODULE_ALARM, IVRA_MSG_ALM_REPORT, 0, Le16(1) + Le16(0x3002) + Bytes({1}));
        std::vector<Reply> toAlarm = At(IVRA_MODULE_ALARM);
        ASSERT_EQ(1u, toAlarm.size()) << c.pszName;
        Send(IVRA_MODULE_ALARM, IVRA_MSG_ALM_GET_ACTIVE, toAlarm[0].seq, ActiveList(kActiveNow));
        FromEquip(IVRA_MSG_EQ_GET_SIG_VALUES, toAlarm[0].seq, SigValues(kValuesNow));
        // 0xFFFF stands where an asked answer repeats the value of its request.
        const std::string expected = Hex(Answer(0x30, 0xFFFF, Bytes({0}) + ExpectedPicture()));
        std::vector<std::string> outA = FramesAt(kPortA);
        std::vector<std::string> outB = FramesAt(kPortB);
        ASSERT_EQ(1u, outA.size()) << c.pszName;
        EXPECT_EQ(expected, Hex(outA[0])) << c.pszName;
        ASSERT_EQ(c.bSecondUp ? 1u : 0u, outB.size()) << c.pszName;
        if (c.bSecondUp) {
            EXPECT_EQ(expected, Hex(outB[0])) << c.pszName;
        }
        EXPECT_EQ(0u, Pending()) << c.pszName;
    }
}

// Two commands wait at once and their answers come interleaved. If the pictures were shared, the
// alarms of one would appear in the frame of the other.
TEST_F(MsAlarmTest, TwoStatusCommandsInFlightEachAnswerTheirOwnPicture)
{
    Request(0x30, 0x0001, "");
    Request(0x30, 0x0002, "");
    std::vector<Reply> toAlarm = At(IVRA_MODULE_ALARM);
    ASSERT_EQ(2u, toAlarm.size());
    const u16 u16First = toAlarm[0].seq;
    const u16 u16Second = toAlarm[1].seq;
    // The rest of the test tells the two commands apart by their sequences, so equal ones end it
    // here.
    ASSERT_NE(u16First, u16Second);
    /* the first sees alarm 0x3001 only, the second the fixture's set; answers interleave */
    Send(IVRA_MODULE_ALARM, IVRA_MSG_ALM_GET_ACTIVE, u16First, ActiveList({{1, 0x3001}}));
    Send(IVRA_MODULE_ALARM, IVRA_MSG_ALM_GET_ACTIVE, u16Second, ActiveList(kActiveNow));
    FromEquip(IVRA_MSG_EQ_GET_SIG_VALUES, u16Second, SigValues(kValuesNow));
    // Answered last, so its frame comes second. One of the four values is sent; the fields of the
    // other three stay as they are without a signal.
    FromEquip(IVRA_MSG_EQ_GET_SIG_VALUES, u16First, SigValues({{1, 0x2101, 0}}));
    std::vector<std::string> out = FramesAt(kPortA);
    ASSERT_EQ(2u, out.size());
    EXPECT_EQ(Hex(Answer(0x30, 0x0002, Bytes({0}) + ExpectedPicture())), Hex(out[0]));
    std::string first(68, '\0');
    // Byte 28 is missing from this list because a value of 0 did arrive: it is written as 00,
    // unlike the FF that stays when the signal answer fails.
    for (int i : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 25, 29, 30, 31, 32,
                  33, 47}) {
        first[i] = '\xFF';
    }
    first[0] = 0x01;   /* the first entry's alarm */
    first[28] = 0x00;  /* signal value 0 */
    EXPECT_EQ(Hex(Answer(0x30, 0x0001, Bytes({0}) + first)), Hex(out[1]));
}

/* ---- 0x9F ---- */

TEST_F(MsAlarmTest, ReadSettingsAsksEachTypeAndCodesTheLevelsThroughTheLevelMap)
{
    // The plug-in sends one question per equipment type and may answer the master after all three
    // types have replied.
    Request(0x9F, 0x0042, "");
    std::vector<Reply> asked = At(IVRA_MODULE_EQUIP_MANAGER);
    // 0x8001, 0x8002 and 0x8004 have alarm fields in this record set; 0x8003 is not asked.
    ASSERT_EQ(3u, asked.size());
    for (const Reply &r : asked) {
        EXPECT_EQ(IVRA_MSG_EQ_GET_ALARM_PARAM, r.type);
    }
    /* the first alarm of each field of the type, in field order */
    EXPECT_EQ(Hex(Le16(0x8001) + Le16(5) + Le16(0x3001) + Le16(0x3002) + Le16(0x3004) + Le16(0x3005) + Le16(0x3006)),
              Hex(asked[0].payload));
    EXPECT_EQ(Hex(Le16(0x8002) + Le16(2) + Le16(0x3201) + Le16(0x3202)), Hex(asked[1].payload));
    EXPECT_EQ(Hex(Le16(0x8004) + Le16(1) + Le16(0x3401)), Hex(asked[2].payload));
    // The three questions share one sequence, so the type inside an answer tells which of them it
    // settles.
    const u16 u16Seq = asked[0].seq;

    FromEquip(IVRA_MSG_EQ_GET_ALARM_PARAM, u16Seq,
              Levels(0x8001, {{0x3001, 1}, {0x3002, 3}, {0x3004, 0}, {0x3005, 0xFFFF}, {0x3006, 2}}));
    FromEquip(IVRA_MSG_EQ_GET_ALARM_PARAM, u16Seq, Levels(0x8002, {{0x3201, 2}, {0x3202, 1}}));
    EXPECT_TRUE(FramesAt(kPortA).empty()) << "two of three answers";
    /* a second answer of a type already seen counts for nothing */
    FromEquip(IVRA_MSG_EQ_GET_ALARM_PARAM, u16Seq, Levels(0x8002, {{0x3201, 0}, {0x3202, 0}}));
    EXPECT_TRUE(FramesAt(kPortA).empty()) << "a repeated answer";
    // The third distinct type completes the command. Had the repeated 0x8002 answer counted, level
    // 0 would have turned byte 2 into AA instead of 55.
    FromEquip(IVRA_MSG_EQ_GET_ALARM_PARAM, u16Seq, Levels(0x8004, {{0x3401, 0}}));

    // Fields without a level stay FF. The level map gives AA for levels 0 and 1 and 55 for 2 and
    // 3. Field 1 also covers 0x3003, but a field is read through its first alarm, here 0x3002.
    std::string data(43, '\xFF');
    data[0] = '\xAA';   /* level 1 */
    data[1] = 0x55;     /* level 3 */
    data[2] = 0x55;     /* level 2 */
    data[3] = '\xAA';   /* level 0 */
    data[6] = 0x55;     /* unknown to the manager: the field's default byte */
    data[7] = 0x55;     /* level 2 */
    data[9] = '\xAA';   /* level 0 */
    data[16] = '\xAA';  /* level 1 */
    std::vector<std::string> out = FramesAt(kPortA);
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ(Hex(Answer(0x9F, 0x0042, Bytes({0}) + data)), Hex(out[0]));
    EXPECT_EQ(0u, Pending());
}

/* ---- 0x9E ---- */

std::string WriteData(std::initializer_list<std::pair<int, int>> bytes)
{
    // FF writes no level, so a test names just the bytes it changes. The values are passed as int
    // because 0xAA does not fit a signed char without a narrowing error. An index has to lie in 0
    // to 42.
    std::string data(43, '\xFF');
    for (const auto &b : bytes) {
        data[b.first] = static_cast<char>(b.second);
    }
    return data;
}

// One bad field refuses the whole write. The other bytes are FF, which would enable alarms on
// their own, so an empty queue at the equipment manager shows that the check comes before the
// first message.
TEST_F(MsAlarmTest, WriteSettingsRefusesABadByteAndAnOffForAFixedFieldOutsideTheSpecialSet)
{
    struct Case {
        const char *pszName;
        std::string data;
    };
    const Case cases[] = {
        {"a byte outside FF 55 AA 00", WriteData({{5, 0x12}})},
        {"00 for field 3, fixed and not special", WriteData({{3, 0x00}})},
        {"00 for field 0, fixed and not special", WriteData({{0, 0x00}})},
    };
    for (const Case &c : cases) {
        Request(0x9E, 0x0007, c.data);
        std::vector<std::string> out = FramesAt(kPortA);
        ASSERT_EQ(1u, out.size()) << c.pszName;
        EXPECT_EQ(Hex(Answer(0x9E, 0x0007, Bytes({1}))), Hex(out[0])) << c.pszName;
        EXPECT_TRUE(At(IVRA_MODULE_EQUIP_MANAGER).empty()) << c.pszName << ": nothing written";
        EXPECT_EQ(0u, Pending()) << c.pszName;
    }
}

// Stops halfway on purpose: it checks the order and content of the messages and how stored levels
// are treated, and leaves the final answer to the tests below.
TEST_F(MsAlarmTest, WriteSettingsEnablesDisablesAndWritesLevelsKeepingAStoredLevelOfTheWrittenClass)
{
    Drain();
    /* field 0 AA, 1 55, 2 55 (every rectifier), 3 FF (left as it is), 7 00 (special: disable),
     * 9 55 (special, equipment 4), 16 00 (special, every rectifier) */
    Request(0x9E, 0x0101, WriteData({{0, 0xAA}, {1, 0x55}, {2, 0x55}, {7, 0x00}, {9, 0x55}, {16, 0x00}}));
    std::vector<Reply> sent = At(IVRA_MODULE_EQUIP_MANAGER);
    // Eight enable messages and three level questions. The enables come first, then the disables;
    // within each, single equipments go before the rectifiers, which get one message each.
    ASSERT_EQ(11u, sent.size());
    const u16 u16Seq = sent[0].seq;
    struct Want {
        u16 u16Type;
        std::string payload;
    };
    const Want wants[] = {
        {IVRA_MSG_EQ_SET_ALARM_ENABLE, Enables({{4, 0x3401, 1}})},
        {IVRA_MSG_EQ_SET_ALARM_ENABLE, Enables({{21, 0x3201, 1}})},
        {IVRA_MSG_EQ_SET_ALARM_ENABLE, Enables({{22, 0x3201, 1}})},
        {IVRA_MSG_EQ_SET_ALARM_ENABLE, Enables({{23, 0x3201, 1}})},
        {IVRA_MSG_EQ_SET_ALARM_ENABLE, Enables({{1, 0x3006, 0}, {1, 0x3007, 0}})},
        {IVRA_MSG_EQ_SET_ALARM_ENABLE, Enables({{21, 0x3202, 0}})},
        {IVRA_MSG_EQ_SET_ALARM_ENABLE, Enables({{22, 0x3202, 0}})},
        {IVRA_MSG_EQ_SET_ALARM_ENABLE, Enables({{23, 0x3202, 0}})},
        /* the stored levels of every alarm whose level is written; field 3 (FF) is not asked */
        {IVRA_MSG_EQ_GET_ALARM_PARAM, Le16(0x8001) + Le16(3) + Le16(0x3001) + Le16(0x3002) + Le16(0x3003)},
        {IVRA_MSG_EQ_GET_ALARM_PARAM, Le16(0x8002) + Le16(1) + Le16(0x3201)},
        {IVRA_MSG_EQ_GET_ALARM_PARAM, Le16(0x8004) + Le16(1) + Le16(0x3401)},
    };
    // Bounded by both lists, so a changed expectation table cannot be read past its end.
    for (size_t i = 0; i < sent.size() && i < sizeof(wants) / sizeof(wants[0]); i++) {
        EXPECT_EQ(wants[i].u16Type, sent[i].type) << i;
        // All eleven messages carry one sequence, since they belong to a single command.
        EXPECT_EQ(u16Seq, sent[i].seq) << i;
        EXPECT_EQ(Hex(wants[i].payload), Hex(sent[i].payload)) << i;
    }
    /* stored: 0x3001 level 1 (class of AA: kept), 0x3002 level 2 and 0x3003 level 1 (written 55: 2 and 2) */
    FromEquip(IVRA_MSG_EQ_GET_ALARM_PARAM, u16Seq, Levels(0x8001, {{0x3001, 1}, {0x3002, 2}, {0x3003, 1}}));
    // Stored level 3 belongs to the class of 55, so the write below keeps 3 instead of the byte's
    // own level 2.
    FromEquip(IVRA_MSG_EQ_GET_ALARM_PARAM, u16Seq, Levels(0x8002, {{0x3201, 3}}));
    std::vector<Reply> levels = At(IVRA_MODULE_EQUIP_MANAGER);
    // Each type's levels go out as soon as that type has answered. 0x8004 has not, so there are
    // two messages and not three.
    ASSERT_EQ(2u, levels.size());
    EXPECT_EQ(IVRA_MSG_EQ_SET_ALARM_PARAM, levels[0].type);
    // AA covers levels 0 and 1, so 0x3001 keeps its 1. 55 covers 2 and 3, so 0x3002 keeps its 2,
    // while 0x3003 moves from 1 to 2.
    EXPECT_EQ(Hex(LevelSets(0x8001, {{0x3001, 1}, {0x3002, 2}, {0x3003, 2}})), Hex(levels[0].payload));
    EXPECT_EQ(Hex(LevelSets(0x8002, {{0x3201, 3}})), Hex(levels[1].payload));
    EXPECT_TRUE(FramesAt(kPortA).empty()) << "0x8004's levels and every setting answer are still due";
}

/* A write whose every other byte is FF: FF still enables (special fields 7 and 9, and the
 * every-instance fields 2 and 16, one message per rectifier), but writes no level. */
class MsAlarmWriteTest : public MsAlarmTest {
protected:
    std::vector<Reply> StartWrite(const std::string &data)
    {
        Request(0x9E, 0x0202, data);
        std::vector<Reply> sent = At(IVRA_MODULE_EQUIP_MANAGER);
        // EXPECT and not ASSERT, because an ASSERT can be used only in a function returning void.
        // An empty list therefore has to be handled on the next line.
        EXPECT_FALSE(sent.empty());
        m_u16Seq = sent.empty() ? 0 : sent[0].seq;
        return sent;
    }
    /* The equipment manager's answer to a 0x142 of the plug-in, every entry with the result. */
    void AnswerEnable(const Reply &sent, u16 u16Result)
    {
        const std::string &p = sent.payload;
        // The bytes go through u8 first: a plain char may be signed, and a byte from 0x80 up would
        // then fill the upper bits.
        const u16 u16N = static_cast<u16>(static_cast<u8>(p[0]) | (static_cast<u8>(p[1]) << 8));
        std::string s = p.substr(0, 2);
        for (u16 k = 0; k < u16N; k++) {
            // Two count bytes, then five per entry, so entry 1 starts at offset 7. The first four
            // bytes, equipment and alarm, are repeated, and the enable byte gives way to a
            // two-byte result.
            s += p.substr(2 + 5 * k, 4) + Le16(u16Result);
        }
        FromEquip(IVRA_MSG_EQ_SET_ALARM_ENABLE, m_u16Seq, s);
    }
    // Keeps the order of sending, so the tests can address a message by its index.
    static std::vector<Reply> OfType(const std::vector<Reply> &msgs, u16 u16Type)
    {
        std::vector<Reply> out;
        for (const Reply &r : msgs) {
            if (r.type == u16Type) {
                out.push_back(r);
            }
        }
        return out;
    }
    u16 m_u16Seq = 0;
};

// A write is finished when each enable and each level setting has been answered. The first refusal
// ends it with 1 at once; without one the master gets 0 after the last answer.
TEST_F(MsAlarmWriteTest, EveryAnswerCountsAndARefusedEntryAnswersOneAtOnce)
{
    struct Case {
        const char *pszName;
        u16 u16EnableResult;   /* of the first enable */
        u16 u16LevelResult;
        int iAnswer;
    };
    const Case cases[] = {
        {"all accepted", 0, 0, 0},
        {"an enable refused by its entry result", 5, 0, 1},
        {"the level refused by its entry result", 0, 7, 1},
    };
    for (const Case &c : cases) {
        std::vector<Reply> sent = StartWrite(WriteData({{9, 0x55}}));
        std::vector<Reply> enables = OfType(sent, IVRA_MSG_EQ_SET_ALARM_ENABLE);
        // One message for field 7, one for field 9, and three each for fields 2 and 16.
        ASSERT_EQ(8u, enables.size()) << c.pszName;
        /* equipment 1 for field 7, equipment 4 for field 9, then fields 2 and 16 per rectifier */
        EXPECT_EQ(Hex(Enables({{1, 0x3006, 1}, {1, 0x3007, 1}})), Hex(enables[0].payload)) << c.pszName;
        EXPECT_EQ(Hex(Enables({{4, 0x3401, 1}})), Hex(enables[1].payload)) << c.pszName;
        EXPECT_EQ(Hex(Enables({{23, 0x3202, 1}})), Hex(enables[7].payload)) << c.pszName;
        std::vector<Reply> asks = OfType(sent, IVRA_MSG_EQ_GET_ALARM_PARAM);
        ASSERT_EQ(1u, asks.size()) << c.pszName;
        EXPECT_EQ(Hex(Le16(0x8004) + Le16(1) + Le16(0x3401)), Hex(asks[0].payload)) << c.pszName;

        AnswerEnable(enables[0], c.u16EnableResult);
        // Seven enables and the level question are still open at this point, yet the master
        // already has its answer.
        if (c.u16EnableResult != 0) {
            std::vector<std::string> out = FramesAt(kPortA);
            ASSERT_EQ(1u, out.size()) << c.pszName;
            EXPECT_EQ(Hex(Answer(0x9E, 0x0202, Bytes({1}))), Hex(out[0])) << c.pszName;
            /* later answers find no command */
            for (size_t i = 1; i < enables.size(); i++) {
                AnswerEnable(enables[i], 0);
            }
            // With the command gone, this level answer must not lead to a level setting; the empty
            // queue below proves it.
            FromEquip(IVRA_MSG_EQ_GET_ALARM_PARAM, m_u16Seq, Levels(0x8004, {{0x3401, 0xFFFF}}));
            EXPECT_TRUE(FramesAt(kPortA).empty()) << c.pszName;
            EXPECT_TRUE(At(IVRA_MODULE_EQUIP_MANAGER).empty()) << c.pszName;
            EXPECT_EQ(0u, Pending()) << c.pszName;
            continue;
        }
        // Starts at 1, because the first enable was answered above with the case's own result.
        for (size_t i = 1; i < enables.size(); i++) {
            AnswerEnable(enables[i], 0);
        }
        EXPECT_TRUE(FramesAt(kPortA).empty()) << c.pszName << ": the level is still due";
        FromEquip(IVRA_MSG_EQ_GET_ALARM_PARAM, m_u16Seq, Levels(0x8004, {{0x3401, 0xFFFF}}));
        std::vector<Reply> level = At(IVRA_MODULE_EQUIP_MANAGER);
        ASSERT_EQ(1u, level.size()) << c.pszName;
        /* unknown stored level: the byte's own level */
        EXPECT_EQ(Hex(LevelSets(0x8004, {{0x3401, 2}})), Hex(level[0].payload)) << c.pszName;
        EXPECT_TRUE(FramesAt(kPortA).empty()) << c.pszName;
        // The last answer still due. The message itself succeeds, so a 7 in its entry shows that
        // entry results are read too.
        FromEquip(IVRA_MSG_EQ_SET_ALARM_PARAM, m_u16Seq, LevelResults(0x8004, {0x3401}, c.u16LevelResult));
        std::vector<std::string> out = FramesAt(kPortA);
        ASSERT_EQ(1u, out.size()) << c.pszName;
        EXPECT_EQ(Hex(Answer(0x9E, 0x0202, Bytes({c.iAnswer}))), Hex(out[0])) << c.pszName;
        EXPECT_EQ(0u, Pending()) << c.pszName;
    }
}

// Field 7 covers 0x3006 and 0x3007, so its 00 sends one message with two entries and leaves two
// log records.
TEST_F(MsAlarmWriteTest, AnOffForSpecialFieldSevenDisablesBothItsAlarmsAndIsLogged)
{
    (void)At(IVRA_MODULE_USER);
    std::vector<Reply> sent = StartWrite(WriteData({{7, 0x00}}));
    std::vector<Reply> enables = OfType(sent, IVRA_MSG_EQ_SET_ALARM_ENABLE);
    EXPECT_TRUE(OfType(sent, IVRA_MSG_EQ_GET_ALARM_PARAM).empty()) << "no level is written";
    /* equipment 4 (field 9), fields 2 and 16 per rectifier, then the disable of field 7 */
    ASSERT_EQ(8u, enables.size());
    EXPECT_EQ(Hex(Enables({{4, 0x3401, 1}})), Hex(enables[0].payload));
    EXPECT_EQ(Hex(Enables({{1, 0x3006, 0}, {1, 0x3007, 0}})), Hex(enables[7].payload));
    std::vector<Reply> log = At(IVRA_MODULE_USER);
    // Eight messages but nine entries: one for field 9, three each for fields 2 and 16, and two
    // for field 7. The records of field 7 are therefore numbers 7 and 8.
    ASSERT_EQ(9u, log.size()) << "one record per entry";
    const u16 au16Alarms[] = {0x3006, 0x3007};
    for (size_t i = 0; i < 2; i++) {
        const Reply &r = log[7 + i];
        // The payload begins with a terminated name; c_str() ends the comparison at that
        // terminator.
        EXPECT_EQ("MsPlugin", std::string(r.payload.c_str())) << i;
        EXPECT_EQ(4, r.payload[24]) << "access channel";
        /* code form: kind 2, type (the registry's, none here), equipment 1, alarm, enable 0 */
        EXPECT_EQ(Hex(Bytes({2}) + Le16(0) + Le16(1) + Le16(au16Alarms[i]) + Bytes({0})), Hex(r.payload.substr(25, 8)))
            << i;
    }
    for (const Reply &r : enables) {
        AnswerEnable(r, 0);
    }
    std::vector<std::string> out = FramesAt(kPortA);
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ(Hex(Answer(0x9E, 0x0202, Bytes({0}))), Hex(out[0]));
    const std::string runLog = zevtest::ReadBoardFile(IVRA_RUN_LOG_PATH);
    // The run log writes the same record as text: type, equipment, alarm, kind 2, enable 0.
    EXPECT_NE(std::string::npos, runLog.find("0x0,0x1,0x3006,0x2,0")) << runLog;
    EXPECT_NE(std::string::npos, runLog.find("0x0,0x1,0x3007,0x2,0")) << runLog;
}

TEST_F(MsAlarmWriteTest, LevelRecordsLogTypeAlarmAndLevel)
{
    (void)StartWrite(WriteData({{0, 0xAA}}));
    (void)At(IVRA_MODULE_USER);
    // Level 3 is chosen because it lies outside the class of AA, which forces the byte's own level
    // 0 to be written.
    FromEquip(IVRA_MSG_EQ_GET_ALARM_PARAM, m_u16Seq, Levels(0x8001, {{0x3001, 3}}));
    std::vector<Reply> level = At(IVRA_MODULE_EQUIP_MANAGER);
    ASSERT_EQ(1u, level.size());
    EXPECT_EQ(Hex(LevelSets(0x8001, {{0x3001, 0}})), Hex(level[0].payload)) << "stored 3 lies outside AA's class";
    // The enable records were taken off this queue before, so the single record left is that of
    // the level.
    std::vector<Reply> log = At(IVRA_MODULE_USER);
    ASSERT_EQ(1u, log.size());
    /* kind 1, type 0x8001, 0, alarm 0x3001, the u16 level 0 */
    EXPECT_EQ(Hex(Bytes({1}) + Le16(0x8001) + Le16(0) + Le16(0x3001) + Le16(0)), Hex(log[0].payload.substr(25, 9)));
    const std::string runLog = zevtest::ReadBoardFile(IVRA_RUN_LOG_PATH);
    // Same column order as the enable records, now with kind 1 and the level last. The equipment
    // is 0, as a level belongs to a type.
    EXPECT_NE(std::string::npos, runLog.find("0x8001,0x0,0x3001,0x1,0")) << runLog;
}

// The smallest write that succeeds: no level is due, so the eight enables alone decide when the
// command ends.
TEST_F(MsAlarmWriteTest, FFBytesWriteNoLevelAndTheEnablesAloneComplete)
{
    std::vector<Reply> sent = StartWrite(WriteData({}));
    EXPECT_TRUE(OfType(sent, IVRA_MSG_EQ_GET_ALARM_PARAM).empty());
    EXPECT_TRUE(OfType(sent, IVRA_MSG_EQ_SET_ALARM_PARAM).empty()) << "no level 0 for the FF fields";
    std::vector<Reply> enables = OfType(sent, IVRA_MSG_EQ_SET_ALARM_ENABLE);
    ASSERT_EQ(8u, enables.size());
    // Answers all but the last. Adding 1 to i avoids size() - 1, which would wrap for an empty
    // list.
    for (size_t i = 0; i + 1 < enables.size(); i++) {
        AnswerEnable(enables[i], 0);
    }
    EXPECT_TRUE(FramesAt(kPortA).empty());
    // This single answer makes the difference between no frame and the result 0.
    AnswerEnable(enables.back(), 0);
    std::vector<std::string> out = FramesAt(kPortA);
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ(Hex(Answer(0x9E, 0x0202, Bytes({0}))), Hex(out[0]));
}

/* ---- labels ---- */

class MsLabelTest : public MsAlarmTest {};

// A transfer is a start, which tells the number of blocks, followed by block requests. 300 bytes
// make 128 + 128 + 44.
TEST_F(MsLabelTest, ALabelOfThreeHundredBytesGoesInThreeBlocksTheLastOfFortyFour)
{
    std::string label;
    // The alphabet repeats every 26 bytes, which does not divide 128: the blocks begin with A, Y
    // and W, so a block taken from the wrong place shows.
    for (int i = 0; i < 300; i++) {
        label.push_back(static_cast<char>('A' + i % 26));
    }
    /* start with block size 200: taken as 128 */
    Request(0xFB, 0x0A0B, Bytes({1, 200, 0x10, 0, 0}), -1, kPortA, 0xD1);
    // The start already asks for the whole label, because its length gives the number of blocks.
    std::vector<Reply> asked = At(IVRA_MODULE_EQUIP_MANAGER);
    ASSERT_EQ(1u, asked.size());
    EXPECT_EQ(IVRA_MSG_EQ_QUERY_SIG, asked[0].type);
    EXPECT_EQ(Hex(Le16(1) + Le16(1) + Le16(0x1163)), Hex(asked[0].payload));
    FromEquip(IVRA_MSG_EQ_QUERY_SIG, asked[0].seq, LabelAnswer(1, 0x1163, label));
    std::vector<std::string> out = FramesAt(kPortA);
    ASSERT_EQ(1u, out.size());
    /* length field 11, the request's device type */
    EXPECT_EQ(Hex(Answer(0xFB, 0x0A0B, Bytes({0, 1, 0, 3, 128, 0x10, 0xFF}), 0xD1)), Hex(out[0]));
    EXPECT_EQ(0u, Pending());

    struct Case {
        int iIndex;
        size_t uFrom;
        size_t uLen;
    };
    // Out of order on purpose: a block is found by its index, not by what was sent before.
    for (const Case &c : {Case{0, 0, 128}, Case{2, 256, 44}, Case{1, 128, 128}}) {
        Request(0xFB, 0x0A0C, Bytes({2, 0, c.iIndex, 0x10, 0x77}), -1, kPortA, 0xD1);
        // The label is asked for again for each block, so the block is cut from a fresh answer.
        asked = At(IVRA_MODULE_EQUIP_MANAGER);
        ASSERT_EQ(1u, asked.size());
        EXPECT_EQ(Hex(Le16(1) + Le16(1) + Le16(0x1163)), Hex(asked[0].payload));
        FromEquip(IVRA_MSG_EQ_QUERY_SIG, asked[0].seq, LabelAnswer(1, 0x1163, label));
        out = FramesAt(kPortA);
        ASSERT_EQ(1u, out.size()) << c.iIndex;
        const std::string expected =
            Answer(0xFB, 0x0A0C,
                   Bytes({0, 2, 0, c.iIndex, 0x10, 0x77, static_cast<int>(c.uLen)}) + label.substr(c.uFrom, c.uLen),
                   0xD1);
        EXPECT_EQ(Hex(expected), Hex(out[0])) << c.iIndex;
        if (c.iIndex == 2) {
            // The start answer has 7 data bytes and length 11. Here the data is 7 + 44 = 51 bytes,
            // so the field is 55.
            EXPECT_EQ(55, static_cast<u8>(out[0][3])) << "the length field of the last block";
        }
    }
    struct Block {
        const char *pszWhat;
        u16 u16Value;
        std::string request;
        u16 u16Sig;         /* the signal of the manager's answer */
        std::string data;   /* the answer's data */
    };
    // A refused block keeps the size of a full one: result 1 and 134 zeros make 135 bytes, the
    // same as 7 + 128.
    const Block kBlocks[] = {
        {"0xFF names the same label as 0x10", 0x0A0E, Bytes({2, 0, 2, 0xFF, 0}), 0x1163,
         Bytes({0, 2, 0, 2, 0xFF, 0, 44}) + label.substr(256)},
        {"a block of another object than the started one is refused", 0x0A0F, Bytes({2, 0, 0, 0x50, 0}), 0x1164,
         Bytes({1}) + std::string(134, '\0')},
        {"index 3 is past the last block: result 1 and zeros at full length", 0x0A0D, Bytes({2, 0, 3, 0x10, 0}),
         0x1163, Bytes({1}) + std::string(134, '\0')},
    };
    for (const Block &b : kBlocks) {
        Request(0xFB, b.u16Value, b.request, -1, kPortA, 0xD1);
        asked = At(IVRA_MODULE_EQUIP_MANAGER);
        // The label is asked for even when the block is refused afterwards, so each case has to
        // answer one question first.
        ASSERT_EQ(1u, asked.size()) << b.pszWhat;
        FromEquip(IVRA_MSG_EQ_QUERY_SIG, asked[0].seq, LabelAnswer(1, b.u16Sig, label));
        out = FramesAt(kPortA);
        ASSERT_EQ(1u, out.size()) << b.pszWhat;
        EXPECT_EQ(Hex(Answer(0xFB, b.u16Value, b.data, 0xD1)), Hex(out[0])) << b.pszWhat;
    }
}

// The object byte selects the equipment and the signal. An object that leads nowhere is refused at
// once, without a question to the manager.
TEST_F(MsLabelTest, ObjectsFindTheirEquipmentOrAreRefused)
{
    struct Case {
        const char *pszName;
        u8 u8Object;
        int iEquip;   /* -1: refused */
        u16 u16Sig;
    };
    // For 0x3x the low digit counts rectifier addresses from 0, so 0x35 means address 6, equipment
    // 23. It is the address that counts, not the place in the list, which is why 0x32 finds
    // nothing although a third rectifier exists.
    const Case cases[] = {
        {"0xFF as 0x10", 0xFF, 1, 0x1163},
        {"0x50 source 4", 0x50, 1, 0x1164},
        {"0x60 asks its length signal first", 0x60, 1, 0x2445},
        {"0x11 the first of source 1's type", 0x11, 1, 0x1163},
        {"0x12 past the type's count", 0x12, -1, 0},
        {"0x35 the rectifier at address 6", 0x35, 23, 0x1039},
        {"0x30 the rectifier at address 1", 0x30, 21, 0x1039},
        {"0x32 an empty slot (address 3)", 0x32, -1, 0},
        {"0x20 source 2 is none", 0x20, -1, 0},
        {"0x70 not an object", 0x70, -1, 0},
    };
    for (const Case &c : cases) {
        Request(0xFB, 0x0001, Bytes({1, 64, c.u8Object, 0, 0}));
        std::vector<Reply> asked = At(IVRA_MODULE_EQUIP_MANAGER);
        std::vector<std::string> out = FramesAt(kPortA);
        if (c.iEquip < 0) {
            EXPECT_TRUE(asked.empty()) << c.pszName;
            ASSERT_EQ(1u, out.size()) << c.pszName;
            EXPECT_EQ(Hex(Answer(0xFB, 0x0001, Bytes({1, 0, 0, 0, 0, 0, 0}))), Hex(out[0])) << c.pszName;
            EXPECT_EQ(0u, Pending()) << c.pszName;
            continue;
        }
        ASSERT_EQ(1u, asked.size()) << c.pszName;
        EXPECT_TRUE(out.empty()) << c.pszName;
        EXPECT_EQ(Hex(Le16(static_cast<u16>(c.iEquip)) + Le16(1) + Le16(c.u16Sig)), Hex(asked[0].payload)) << c.pszName;
        // The question of this case is never answered. Without the reset its command would still
        // be pending when a refused case expects none.
        CMsPluginCmdList::GetInstance()->Reset();
    }
}

// Object 0x60 reports its total length as a number. The block count is rounded up and has to fit
// the two bytes of the answer.
TEST_F(MsLabelTest, ALengthSignalGivesTheTotalAndACountPastSixtyFiveThousandAnswersOne)
{
    struct Case {
        const char *pszName;
        u32 u32Total;
        std::string answer;
    };
    // 1000 / 128 is 7.8, so 8 blocks. 0xFFFF blocks hold 8388480 bytes; one byte more needs block
    // 0x10000, which two bytes cannot express, and the start is refused.
    const Case cases[] = {
        {"1000 bytes: 8 blocks", 1000, Bytes({0, 1, 0, 8, 128, 0x60, 0xFF})},
        {"0xFFFF blocks exactly", 0xFFFFu * 128u, Bytes({0, 1, 0xFF, 0xFF, 128, 0x60, 0xFF})},
        {"one block more than 0xFFFF", 0xFFFFu * 128u + 1u, Bytes({1, 0, 0, 0, 0, 0, 0})},
        {"0 bytes: 0 blocks", 0, Bytes({0, 1, 0, 0, 128, 0x60, 0xFF})},
    };
    for (const Case &c : cases) {
        Request(0xFB, 0x0005, Bytes({1, 128, 0x60, 0, 0}));
        std::vector<Reply> asked = At(IVRA_MODULE_EQUIP_MANAGER);
        ASSERT_EQ(1u, asked.size()) << c.pszName;
        FromEquip(IVRA_MSG_EQ_QUERY_SIG, asked[0].seq, LabelAnswer(1, 0x2445, Le32(c.u32Total)));
        std::vector<std::string> out = FramesAt(kPortA);
        ASSERT_EQ(1u, out.size()) << c.pszName;
        EXPECT_EQ(Hex(Answer(0xFB, 0x0005, c.answer)), Hex(out[0])) << c.pszName;
    }
    /* a refused label answer */
    Request(0xFB, 0x0006, Bytes({1, 128, 0x10, 0, 0}));
    std::vector<Reply> asked = At(IVRA_MODULE_EQUIP_MANAGER);
    ASSERT_EQ(1u, asked.size());
    // Result 9 from the manager gives the same refusal as a count that does not fit.
    FromEquip(IVRA_MSG_EQ_QUERY_SIG, asked[0].seq, LabelAnswer(1, 0x1163, "", 9));
    std::vector<std::string> out = FramesAt(kPortA);
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ(Hex(Answer(0xFB, 0x0006, Bytes({1, 0, 0, 0, 0, 0, 0}))), Hex(out[0]));
}

// Block 2 begins at byte 256. The length has to be checked against the latest answer and not
// against the one the start saw, as a label may change in between.
TEST_F(MsLabelTest, ABlockOfALabelShorterThanItsStartIsRefusedNotReadPastTheAnswer)
{
    Request(0xFB, 0x0001, Bytes({1, 128, 0x10, 0, 0}));
    std::vector<Reply> asked = At(IVRA_MODULE_EQUIP_MANAGER);
    FromEquip(IVRA_MSG_EQ_QUERY_SIG, asked.at(0).seq, LabelAnswer(1, 0x1163, std::string(300, 'x')));
    (void)FramesAt(kPortA);
    /* the label shrank to 10 bytes between the start and the block */
    Request(0xFB, 0x0002, Bytes({2, 0, 2, 0x10, 0}));
    asked = At(IVRA_MODULE_EQUIP_MANAGER);
    FromEquip(IVRA_MSG_EQ_QUERY_SIG, asked.at(0).seq, LabelAnswer(1, 0x1163, std::string(10, 'x')));
    std::vector<std::string> out = FramesAt(kPortA);
    ASSERT_EQ(1u, out.size());
    // The same full-length refusal as for an index past the end.
    EXPECT_EQ(Hex(Answer(0xFB, 0x0002, Bytes({1}) + std::string(134, '\0'))), Hex(out[0]));
}

/* ---- the run log ---- */

std::string LogText(size_t uLen)
{
    // Numbered lines make each stretch of the text different, so a cut at the wrong offset does
    // not compare equal.
    std::string s;
    for (size_t i = 0; s.size() < uLen; i++) {
        s += "line " + std::to_string(i) + " of the seeded run log\n";
    }
    // The loop ends past the wanted length as a rule; this trims the text to the exact byte, which
    // the limit test needs.
    s.resize(uLen);
    return s;
}

// Tests both sides of the limit: 256000 bytes are packed as they are, and one byte more leads to a
// second file without the first byte.
TEST_F(MsLabelTest, TheRunLogIsCutToItsLast256000BytesAndPackedOnlyWhenLonger)
{
    CMsPluginElabel *pElabel = CMsPluginElabel::GetInstance();
    struct Case {
        const char *pszName;
        size_t uLen;
        const char *pszPacked;
    };
    const Case cases[] = {
        {"exactly 256000 bytes: packed whole", 256000, "/tmp/ms_run_log.log"},
        {"256001 bytes: cut", 256001, "/tmp/ms_limit_run_log.log"},
    };
    for (const Case &c : cases) {
        const std::string text = LogText(c.uLen);
        zevtest::WriteBoardFile(IVRA_RUN_LOG_PATH, text);
        // Set by hand to ask for a new archive; PrepareRunLog has to clear it when it is done.
        pElabel->u8RunLogStale = 1;
        pElabel->PrepareRunLog();
        EXPECT_EQ(0, pElabel->u8RunLogStale) << c.pszName;
        // The full copy is made in both cases; the shortened file comes in addition.
        EXPECT_EQ(text, zevtest::ReadBoardFile("/tmp/ms_run_log.log")) << c.pszName;
        EXPECT_EQ(c.uLen > 256000, zevtest::BoardFileExists("/tmp/ms_limit_run_log.log")) << c.pszName;
        if (c.uLen > 256000) {
            EXPECT_EQ(text.substr(c.uLen - 256000), zevtest::ReadBoardFile("/tmp/ms_limit_run_log.log"));
        }
        /* the one member, named as tar names the packed file */
        int iStatus = -1;
        // The -j makes tar read bzip2 data, although the name ends in .gz.
        const std::string members =
            RunHost("tar -tjf '" + zevtest::HostPath("/tmp/ms_limit_run_log.tar.gz") + "'", &iStatus);
        EXPECT_EQ(0, iStatus) << c.pszName << ": " << members;
        // tar stores names without the leading slash, hence the + 1. Comparing the whole output
        // also shows that there is one member and no more.
        EXPECT_EQ(std::string(c.pszPacked + 1) + "\n", members) << c.pszName;
    }
}

// Object 0xF0 is served from an archive the plug-in has to prepare. Until that is done the start
// gets no answer at all, neither a refusal nor a count.
TEST_F(MsLabelTest, TheRunLogAnswersNothingWhileStaleThenItsBlocksAndARepeatedLastBlock)
{
    CMsPluginElabel *pElabel = CMsPluginElabel::GetInstance();
    zevtest::WriteBoardFile(IVRA_RUN_LOG_PATH, LogText(300000));
    pElabel->u8RunLogStale = 1;
    Request(0xFB, 0x0001, Bytes({1, 128, 0xF0, 0, 0}));
    EXPECT_TRUE(FramesAt(kPortA).empty()) << "stale: no answer";
    pElabel->PrepareRunLog();   /* event 0x200 */
    ASSERT_EQ(0, pElabel->u8RunLogStale);
    const std::string archive = zevtest::ReadBoardFile("/tmp/ms_limit_run_log.tar.gz");
    ASSERT_FALSE(archive.empty());
    // Rounds up, so that an archive of 129 bytes needs 2 blocks.
    const size_t uBlocks = (archive.size() + 127) / 128;
    // The same request as before; the archive now exists, so it is answered.
    Request(0xFB, 0x0001, Bytes({1, 128, 0xF0, 0, 0}));
    std::vector<std::string> out = FramesAt(kPortA);
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ(Hex(Answer(0xFB, 0x0001,
                         Bytes({0, 1, static_cast<int>(uBlocks >> 8), static_cast<int>(uBlocks & 0xFF), 128, 0xF0,
                                0xFF}))),
              Hex(out[0]));
    std::string joined;
    for (size_t i = 0; i < uBlocks; i++) {
        // The block index goes high byte first, unlike the words of the managers' messages.
        Request(0xFB, 0x0002, Bytes({2, static_cast<int>(i >> 8), static_cast<int>(i & 0xFF), 0xF0, 0}));
        out = FramesAt(kPortA);
        ASSERT_EQ(1u, out.size()) << i;
        // The data starts at byte 15. A shorter frame would make the substr below throw, so the
        // test stops here first.
        ASSERT_GE(out[0].size(), 15u);
        // Byte 8 is the result, the first of the seven bytes in front of the block's data.
        ASSERT_EQ(0, out[0][8]) << i;
        joined += out[0].substr(15);
    }
    EXPECT_EQ(archive, joined);
    // Sending the last block marks the archive as used up, but the repeat below shows that its
    // data is still served.
    EXPECT_EQ(1, pElabel->u8RunLogStale) << "the next transfer prepares a new archive";
    /* the master lost the last block: asked again, it is still there */
    const size_t uLast = uBlocks - 1;
    Request(0xFB, 0x0003, Bytes({2, static_cast<int>(uLast >> 8), static_cast<int>(uLast & 0xFF), 0xF0, 0}));
    out = FramesAt(kPortA);
    ASSERT_EQ(1u, out.size());
    // The last block is usually shorter than 128 bytes; taking the rest of both strings compares
    // its length as well.
    EXPECT_EQ(Hex(archive.substr(uLast * 128)), Hex(out[0].substr(15)));
    /* the next start is stale again */
    Request(0xFB, 0x0004, Bytes({1, 128, 0xF0, 0, 0}));
    EXPECT_TRUE(FramesAt(kPortA).empty());
    // A start that goes unanswered must not stay behind as a waiting command either.
    EXPECT_EQ(0u, Pending());
}

}  // namespace
