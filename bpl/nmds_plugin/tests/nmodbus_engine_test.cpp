/*
 * The north Modbus slave's engine in process: request frames as the Modbus
 * port task forwards them, the requests the engine sends to the managers,
 * their answers, and the answer frames it hands back to the port.
 */
#include <gtest/gtest.h>

#include "ivra_public.h"
#include "nmodbus_fixture.h"

namespace {

using namespace nmbtest;
using zevtest::Reply;

// Address of the request frames unless a test passes another one. The answers expected below carry
// the address of their request, so 130 or 247 is answered just as 33 is.
constexpr u8 kAdr = 33;

std::string Read(unsigned uStart, unsigned uCount, u8 u8Adr = kAdr)
{
    // The frame stops after the data and has no checksum, because the engine gets and returns
    // frames without one. The count is not limited here, so the refusal cases can ask for 0 or 126
    // registers.
    return Raw({u8Adr, 3}) + Be16(uStart) + Be16(uCount);
}
std::string WriteOne(unsigned uReg, unsigned uValue) { return Raw({kAdr, 6}) + Be16(uReg) + Be16(uValue); }
std::string WriteMany(unsigned uStart, const std::vector<unsigned> &values)
{
    // The byte count is a single byte, twice the number of values: six clock values give 12. From
    // 128 values on it would wrap, as 256 becomes 0, so longer lists cannot be built with this
    // helper.
    std::string s = Raw({kAdr, 16}) + Be16(uStart) + Be16(static_cast<unsigned>(values.size())) +
                    Raw({static_cast<int>(2 * values.size())});
    for (unsigned v : values) {
        s += Be16(v);
    }
    return s;
}
// An exception answer is three bytes, with the top bit of the function set: function 16 (0x10)
// refused with code 2 gives 33, 0x90, 2. In these tests code 1 is an unserved function, 2 a matter
// of registers or count, 3 a malformed request or a refused value.
std::string Exception(u8 u8Fn, u8 u8Code, u8 u8Adr = kAdr) { return Raw({u8Adr, u8Fn | 0x80, u8Code}); }

/* The registers of a read answer; empty when the frame is not one for n registers. */
std::vector<u16> Registers(const std::string &frame, unsigned n)
{
    // The header is address, function and byte count, so 125 registers make 253 bytes. The address
    // is not compared here. A mismatch returns an empty vector, which is why callers that index or
    // slice the result assert its size first.
    if (frame.size() != 3 + 2 * n || static_cast<u8>(frame[1]) != 3 || static_cast<u8>(frame[2]) != 2 * n) {
        ADD_FAILURE() << "not a read answer of " << n << " registers (" << frame.size() << " bytes)";
        return {};
    }
    std::vector<u16> out;
    for (unsigned i = 0; i < n; i++) {
        // Registers travel high byte first. Both bytes go through u8 because a plain char may be
        // signed, and a byte such as 0xFF would otherwise spread its sign over the high half.
        // Bytes 0x02 and 0x18 give 536.
        out.push_back(static_cast<u16>((static_cast<u8>(frame[3 + 2 * i]) << 8) | static_cast<u8>(frame[4 + 2 * i])));
    }
    return out;
}

/* (equipment id, signal id) pairs of a 0x109 request. */
std::vector<std::pair<u16, u16>> Pairs(const std::string &payload)
{
    std::vector<std::pair<u16, u16>> out;
    u16 n = zevtest::U16At(payload, 0);
    // This only records a failure and goes on, so the loop needs its own bound. Pair i ends at
    // byte 2 + 4i + 3: the first pair occupies bytes 2 to 5 and is read only when the payload has
    // at least 6.
    EXPECT_EQ(2u + 4u * n, payload.size());
    for (u16 i = 0; i < n && 2u + 4u * i + 3 < payload.size(); i++) {
        out.emplace_back(zevtest::U16At(payload, 2 + 4 * i), zevtest::U16At(payload, 4 + 4 * i));
    }
    return out;
}

class NModbusEngineTest : public NModbusTest {
protected:
    void SetUp() override
    {
        NModbusTest::SetUp();
        // The order of the ids sets the instance numbers: 0x2003 is the third rectifier and 0x5002
        // the second air conditioner, and tests below rely on both. Types left out here count as
        // absent, which the refusal cases need.
        ASSERT_EQ(0u, GiveList({{kSystem, {1}},
                                {kRect, {0x2001, 0x2002, 0x2003}},
                                {kTcSummary, {0x4001}},
                                {kAircon, {0x5001, 0x5002}}}));
        Drain();
    }
    /* The one message a stand-in holds. */
    Reply One(u16 u16Module)
    {
        // Reading takes the messages out of the queue, so a second call without a new request
        // finds nothing. With an empty queue a zeroed Reply is returned after the failure is
        // recorded, so the test goes on without indexing an empty vector.
        std::vector<Reply> v = At(u16Module);
        EXPECT_EQ(1u, v.size()) << "messages at module " << u16Module;
        return v.empty() ? Reply{0, 0, 0, ""} : v[0];
    }
    std::string OneFrame()
    {
        // PortFrames also takes everything from the port's queue and fails on any message there
        // that is not an answer frame. A link message must therefore be fetched with One(kPort)
        // before this is called.
        std::vector<std::string> v = PortFrames();
        EXPECT_EQ(1u, v.size()) << "answers to the port";
        return v.empty() ? std::string() : v[0];
    }
    /* An equipment manager's 0x109 answer with float and u32 values. */
    std::string Values(const std::vector<std::tuple<u16, u16, std::string>> &entries)
    {
        // Layout: result 0, number of entries, then for each entry equipment id, signal id, value
        // length 4 and the four value bytes. A failed answer is made without this helper, as just
        // a nonzero result.
        std::string s = U16(0) + U16(static_cast<u32>(entries.size()));
        for (const auto &e : entries) {
            s += U16(std::get<0>(e)) + U16(std::get<1>(e)) + U16(4) + std::get<2>(e);
        }
        return s;
    }
    void SigReport(u16 u16Equip, u16 u16Sig, u32 u32Value)
    {
        // A fatal assertion leaves only this helper, not the calling test, which would then
        // continue with the old condition value.
        ASSERT_EQ(0u, Send(1, IVRA_MSG_EQ_SIG_REPORT, 0, U16(u16Equip) + U16(1) + U16(u16Sig) + U16(4) + U32(u32Value)));
    }
};

TEST_F(NModbusEngineTest, IdentityBlockReadsItsConstantsAndTheSystemInformation)
{
    // The system information arrives before the read, as result, equipment id, signal count and
    // then id, length and bytes of each signal. The name has 12 characters and 16 zero bytes, so
    // its 28 bytes fill 14 registers, two characters each, after the five numeric ones: 19 in all.
    ASSERT_EQ(0u, Send(1, IVRA_MSG_EQ_QUERY_SIG, 0,
                       U16(0) + U16(1) + U16(2) + U16(4376) + U16(1) + "C" + U16(4501) + U16(28) + "SiteType-48V" +
                           std::string(16, '\0')));
    ASSERT_EQ(0u, Request(Read(0, 19)));
    std::vector<u16> regs = Registers(OneFrame(), 19);
    ASSERT_EQ(19u, regs.size());
    /* the unit's version "ZEV V100R001C00SPC000": 0 x 100 + 0; hardware version 'C' is 3 */
    EXPECT_EQ((std::vector<u16>{11, 2, 112, 0, 3, 0x5369, 0x7465, 0x5479, 0x7065, 0x2D34, 0x3856, 0, 0, 0, 0, 0, 0, 0,
                                0}),
              regs);
    /* the name only whole: a read ending inside it leaves it 0xFFFF */
    ASSERT_EQ(0u, Request(Read(0, 18)));
    regs = Registers(OneFrame(), 18);
    ASSERT_EQ(18u, regs.size());
    EXPECT_EQ((std::vector<u16>{11, 2, 112, 0, 3}), std::vector<u16>(regs.begin(), regs.begin() + 5));
    // The 18 registers asked for leave room for 13 of the name's 14. The request is still answered
    // because the five values before the name fit whole.
    EXPECT_EQ(std::vector<u16>(13, 0xFFFF), std::vector<u16>(regs.begin() + 5, regs.end()));
    EXPECT_TRUE(At(1).empty()) << "constants need no manager";
}

TEST_F(NModbusEngineTest, VersionNumbers)
{
    // The number is the C part times 100 plus the SPC part: C12SPC305 gives 1200 + 305 = 1505. The
    // V and R parts do not count, and neither does the C in the prefix "CAB". Text without a C
    // part gives 0xFFFF.
    struct Case {
        const char *pszText;
        u16 u16Number;
    } const kCases[] = {
        {"ZEV V100R001C00SPC000", 0},   {"ZEV V100R001C02SPC003", 203}, {"ZEV V203R017C12SPC305", 1505},
        {"CAB V100R001C01SPC010", 110}, {"ZEV V100R001", 0xFFFF},        {"", 0xFFFF},
    };
    for (const Case &c : kCases) {
        EXPECT_EQ(c.u16Number, NModbusVersionNumber(c.pszText)) << c.pszText;
    }
}

TEST_F(NModbusEngineTest, SystemValuesFollowTheAcTypeAndFillTheWholeRead)
{
    ASSERT_EQ(0u, Request(Read(4096, 125)));
    Reply req = One(1);
    EXPECT_EQ(IVRA_MSG_EQ_GET_SIG_VALUES, req.type);
    // The request carries the engine's current sequence number, and the answer has to bring the
    // same number back to be accepted.
    EXPECT_EQ(m_pProc->Sequence(), req.seq);
    EXPECT_EQ((std::vector<std::pair<u16, u16>>{
                  {1, 4353}, {1, 4354}, {1, 4703}, {1, 4355}, {1, 4402}, {1, 4641}, {1, 4371}, {1, 4372}}),
              Pairs(req.payload));
    // Tenths are rounded to the nearest integer: 53.56 becomes 536, 1.25 becomes 13, and -0.04 in
    // an unsigned register becomes 0. Signal 4641 is a u32 in one register, so 0x10032 keeps its
    // low half 0x0032. An all-ones value means invalid.
    ASSERT_EQ(0u, Send(1, IVRA_MSG_EQ_GET_SIG_VALUES, req.seq,
                       Values({{1, 4353, F32(53.56f)}, {1, 4354, F32(-0.04f)}, {1, 4703, U32(0xFFFFFFFF)},
                               {1, 4355, F32(230.04f)}, {1, 4402, F32(1.25f)}, {1, 4641, U32(0x10032)},
                               {1, 4371, F32(-12.6f)}, {1, 4372, U32(0xFFFFFFFF)}})));
    std::string frame = OneFrame();
    EXPECT_EQ(3u + 250u, frame.size());
    std::vector<u16> regs = Registers(frame, 125);
    ASSERT_EQ(125u, regs.size());
    EXPECT_EQ((std::vector<u16>{536, 0, 0xFFFF, 0xFFFF, 2300, 13, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
                                0x0032, static_cast<u16>(-13), 0x7FFF}),
              std::vector<u16>(regs.begin(), regs.begin() + 15))
        << "4098 invalid (no write), 4099 no item, three-phase registers not read, 4110 invalid s16";
    // The read covers 4096 to 4220, and the last value of this test lies at 4110. The remaining
    // 110 registers keep the fill value 0xFFFF instead of shortening the answer or refusing it.
    EXPECT_EQ(std::vector<u16>(110, 0xFFFF), std::vector<u16>(regs.begin() + 15, regs.end()));

    // The reported value 1 of signal 8225 switches the condition. Registers 4100 and 4101, served
    // before, now stay 0xFFFF and are not queried, while 4102 to 4107 get the signals 4403 to
    // 4408.
    SigReport(1, 8225, 1);
    ASSERT_EQ(1u, m_pProc->AcTypeFlag());
    ASSERT_EQ(0u, Request(Read(4100, 8)));
    req = One(1);
    EXPECT_EQ((std::vector<std::pair<u16, u16>>{{1, 4403}, {1, 4404}, {1, 4405}, {1, 4406}, {1, 4407}, {1, 4408}}),
              Pairs(req.payload));
    ASSERT_EQ(0u, Send(1, IVRA_MSG_EQ_GET_SIG_VALUES, req.seq,
                       Values({{1, 4403, F32(231.0f)}, {1, 4404, F32(0.0f)}, {1, 4405, F32(1.0f)},
                               {1, 4406, F32(2.0f)}, {1, 4407, F32(3.0f)}, {1, 4408, F32(4.0f)}})));
    EXPECT_EQ((std::vector<u16>{0xFFFF, 0xFFFF, 2310, 0, 10, 20, 30, 40}), Registers(OneFrame(), 8));
}

TEST_F(NModbusEngineTest, EncodingOfValues)
{
    // Each case calls the encoder directly with four value bytes, least significant first, and
    // room for two registers. Both start as 0xFFFF, so a second register still holding that value
    // shows that a one-register format left it alone.
    struct Case {
        const char *pszName;
        u8 u8Type;
        u8 u8Format;
        u8 u8Decimals;
        std::string value;
        std::vector<u16> regs;
    };
    // Worked values: -0.06 with one decimal is -0.6 and rounds to -1; 5000.0 with one decimal is
    // 50000 and is held at 32767; 70000 is 0x11170 and splits into 0x0001 and 0x1170. The all-ones
    // pattern gives 0x7FFF in a signed register and writes nothing in an unsigned one.
    const Case kCases[] = {
        {"FloatOneDecimal", 8, 3, 1, F32(53.56f), {536, 0xFFFF}},
        {"NegativeInUnsignedIsZero", 8, 3, 1, F32(-0.04f), {0, 0xFFFF}},
        {"NegativeSigned", 8, 4, 1, F32(-0.06f), {static_cast<u16>(-1), 0xFFFF}},
        {"InvalidFloatSigned", 8, 4, 0, U32(0xFFFFFFFF), {0x7FFF, 0xFFFF}},
        {"InvalidFloatUnsignedWritesNothing", 8, 3, 0, U32(0xFFFFFFFF), {0xFFFF, 0xFFFF}},
        {"FloatTwoRegisters", 8, 5, 0, F32(70000.0f), {0x0001, 0x1170}},
        {"U32TwoRegistersHighFirst", 5, 5, 0, U32(0x12345678), {0x1234, 0x5678}},
        {"U32OneRegisterLowBits", 5, 3, 0, U32(0x12345678), {0x5678, 0xFFFF}},
        {"EnumOneRegister", 6, 3, 0, U32(2), {2, 0xFFFF}},
        {"OtherTypeWritesNothing", 7, 3, 0, U32(5), {0xFFFF, 0xFFFF}},
        {"SignedHeldAtItsLimit", 8, 4, 1, F32(5000.0f), {0x7FFF, 0xFFFF}},
        {"UnsignedHeldAtItsLimit", 8, 3, 0, F32(1.0e6f), {0xFFFF, 0xFFFF}},
    };
    for (const Case &c : kCases) {
        u16 au16[2] = {0xFFFF, 0xFFFF};
        NModbusEncodeValue(c.u8Type, c.u8Format, c.u8Decimals, reinterpret_cast<const u8 *>(c.value.data()), au16, 2);
        EXPECT_EQ(c.regs, (std::vector<u16>{au16[0], au16[1]})) << c.pszName;
    }
    /* four registers, most significant first: 1234.56 kWh with two decimals is 123456 */
    u16 au16Wide[4] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    const std::string v = F32(1234.56f);
    NModbusEncodeValue(8, 111, 2, reinterpret_cast<const u8 *>(v.data()), au16Wide, 4);
    EXPECT_EQ((std::vector<u16>{0, 0, 0x0001, 0xE240}), (std::vector<u16>(au16Wide, au16Wide + 4)));
    /* no room for the whole value: nothing written */
    u16 au16Short[1] = {0xFFFF};
    const std::string w = U32(0x12345678);
    // The capacity argument counts registers. This format needs two and only one is offered, so
    // the encoder must not write half of the value.
    NModbusEncodeValue(5, 5, 0, reinterpret_cast<const u8 *>(w.data()), au16Short, 1);
    EXPECT_EQ(0xFFFF, au16Short[0]);
}

TEST_F(NModbusEngineTest, SecondAirConditionerAndConditionalSettings)
{
    // The register alone selects the instance: the query names 0x5002, the second air conditioner.
    // The u32 answer 0x00020003 goes out high half first, as 2 and 3.
    ASSERT_EQ(0u, Request(Read(5494, 2)));
    Reply req = One(1);
    EXPECT_EQ((std::vector<std::pair<u16, u16>>{{0x5002, 4113}}), Pairs(req.payload)) << "Compressor Runtime";
    ASSERT_EQ(0u, Send(1, IVRA_MSG_EQ_GET_SIG_VALUES, req.seq, Values({{0x5002, 4113, U32(0x00020003)}})));
    EXPECT_EQ((std::vector<u16>{2, 3}), Registers(OneFrame(), 2));

    /* the temperature-control mode picks the signals of 9216..9217 */
    ASSERT_EQ(0u, Request(Read(9216, 2)));
    EXPECT_EQ((std::vector<std::pair<u16, u16>>{{0x4001, 8755}, {0x4001, 8756}}), Pairs(One(1).payload));
    SigReport(0x4001, 8211, 1);
    // The read before this one was never answered. A new request replaces it, so an unanswered
    // query does not block the slave.
    ASSERT_EQ(0u, Request(Read(9216, 2)));
    EXPECT_EQ((std::vector<std::pair<u16, u16>>{{0x4001, 8740}, {0x4001, 8741}}), Pairs(One(1).payload));
}

TEST_F(NModbusEngineTest, AStaleAnswerIsDroppedByItsSequence)
{
    ASSERT_EQ(0u, Request(Read(4096, 1)));
    Reply first = One(1);
    ASSERT_EQ(0u, Request(Read(4097, 1)));
    Reply second = One(1);
    ASSERT_NE(first.seq, second.seq);
    // The first answer carries the sequence number of a request that has been replaced. Without
    // this check its value for register 4096 could be taken as the answer for 4097.
    EXPECT_EQ(NMB_ERR_STALE, Send(1, IVRA_MSG_EQ_GET_SIG_VALUES, first.seq, Values({{1, 4353, F32(53.5f)}})));
    EXPECT_TRUE(PortFrames().empty());
    ASSERT_EQ(0u, Send(1, IVRA_MSG_EQ_GET_SIG_VALUES, second.seq, Values({{1, 4354, F32(7.0f)}})));
    EXPECT_EQ((std::vector<u16>{70}), Registers(OneFrame(), 1));
    /* an answer once the request is served is dropped too */
    EXPECT_EQ(NMB_ERR_STALE, Send(1, IVRA_MSG_EQ_GET_SIG_VALUES, second.seq, Values({{1, 4354, F32(7.0f)}})));
    EXPECT_TRUE(PortFrames().empty());
    /* a failed 0x109 answer gets no frame: the master times out */
    ASSERT_EQ(0u, Request(Read(4096, 1)));
    Reply third = One(1);
    // The handler returns 0 although no frame goes out: a failed answer is a handled message, not
    // a stale one.
    ASSERT_EQ(0u, Send(1, IVRA_MSG_EQ_GET_SIG_VALUES, third.seq, U16(1)));
    EXPECT_TRUE(PortFrames().empty());
}

TEST_F(NModbusEngineTest, SettingsWrites)
{
    /* function 16 of one register: LLVD Voltage 44.0 V with one decimal */
    ASSERT_EQ(0u, Request(WriteMany(8449, {440})));
    Reply set = One(1);
    EXPECT_EQ(IVRA_MSG_EQ_SET_SIG, set.type);
    EXPECT_EQ(m_pProc->Sequence(), set.seq);
    // The register value is scaled back before it is sent: 440 with one decimal becomes the float
    // 44.0. The payload is equipment id, one signal, signal id, length 4 and the value.
    EXPECT_EQ(U16(1) + U16(1) + U16(8452) + U16(4) + F32(44.0f), set.payload);
    ASSERT_EQ(0u, Send(1, IVRA_MSG_EQ_SET_SIG, set.seq, U16(0) + U16(1) + U16(1) + U16(8452) + U16(0)));
    // The answer to function 16 repeats the first register and the count, not the values. It is
    // sent only after the equipment manager has answered.
    EXPECT_EQ(Raw({kAdr, 16}) + Be16(8449) + Be16(1), OneFrame());

    /* function 6 echoes register and value; a signed setting; an enumeration as u32 */
    SigReport(0x4001, 8211, 1);
    // 0xFF9C is -100 as a signed 16-bit number, and with one decimal that is -10.0. The mode
    // reported just before makes 9217 stand for signal 8741 here too.
    ASSERT_EQ(0u, Request(WriteOne(9217, 0xFF9C)));
    set = One(1);
    EXPECT_EQ(U16(0x4001) + U16(1) + U16(8741) + U16(4) + F32(-10.0f), set.payload);
    ASSERT_EQ(0u, Send(1, IVRA_MSG_EQ_SET_SIG, set.seq, U16(0)));
    EXPECT_EQ(Raw({kAdr, 6}) + Be16(9217) + Be16(0xFF9C), OneFrame());

    /* 0xFFFF in a u16 setting sets nothing: alone it answers exception 2; beside another it is skipped */
    ASSERT_EQ(0u, Request(WriteOne(8448, 0xFFFF)));
    EXPECT_TRUE(At(1).empty());
    EXPECT_EQ(Exception(6, 2), OneFrame());
    ASSERT_EQ(0u, Request(WriteMany(8448, {0xFFFF, 475})));
    // Register 8448 is skipped and 8449 is set, so the request holds a single signal: 475 becomes
    // 47.5.
    set = One(1);
    EXPECT_EQ(U16(1) + U16(1) + U16(8452) + U16(4) + F32(47.5f), set.payload);
    /* a refusal of the equipment manager is exception 3 */
    ASSERT_EQ(0u, Send(1, IVRA_MSG_EQ_SET_SIG, set.seq, U16(3)));
    EXPECT_EQ(Exception(16, 3), OneFrame());

    /* Reset ZEV and the enumerations of block 16 */
    ASSERT_EQ(0u, Request(WriteOne(12288, 1)));
    EXPECT_EQ(U16(1) + U16(1) + U16(8550) + U16(4) + U32(1), One(1).payload);
}

TEST_F(NModbusEngineTest, ClockReadAndWriteAsAWhole)
{
    IVRA_SetLocalTimeMode(0);
    // The time is fixed so that the registers can be compared exactly; local time mode 0 makes
    // them match the UTC date of these seconds.
    IVRA_SetFixedTimeSeconds(1751286896);   /* 2025-06-30 12:34:56 */
    ASSERT_EQ(0u, Request(Read(8190, 10)));
    // The clock occupies 8192 to 8197. The two registers on either side carry nothing and stay
    // 0xFFFF, so a read may extend beyond the clock as long as it contains all of it.
    EXPECT_EQ((std::vector<u16>{0xFFFF, 0xFFFF, 2025, 6, 30, 12, 34, 56, 0xFFFF, 0xFFFF}), Registers(OneFrame(), 10));

    ASSERT_EQ(0u, Request(WriteMany(8192, {2026, 1, 2, 3, 4, 5})));
    Reply set = One(7);
    EXPECT_EQ(IVRA_MSG_TIME_SET, set.type);
    EXPECT_EQ(m_pProc->Sequence(), set.seq);
    EXPECT_EQ(U8(0) + U32(1767323045), set.payload) << "2026-01-02 03:04:05 local";
    ASSERT_EQ(0u, Send(7, IVRA_MSG_TIME_SET, set.seq, U16(0)));
    EXPECT_EQ(Raw({kAdr, 16}) + Be16(8192) + Be16(6), OneFrame());

    ASSERT_EQ(0u, Request(WriteMany(8192, {2026, 1, 2, 3, 4, 5})));
    ASSERT_EQ(0u, Send(7, IVRA_MSG_TIME_SET, One(7).seq, U16(1)));
    EXPECT_EQ(Exception(16, 3), OneFrame()) << "the time manager refused";

    // An impossible date is refused by the engine itself with exception 3, before anything is sent
    // to the time manager.
    ASSERT_EQ(0u, Request(WriteMany(8192, {2026, 2, 30, 3, 4, 5})));
    EXPECT_TRUE(At(7).empty());
    EXPECT_EQ(Exception(16, 3), OneFrame()) << "30 February";
    ASSERT_EQ(0u, Request(WriteMany(8193, {1, 2, 3, 4, 5})));
    EXPECT_EQ(Exception(16, 2), OneFrame()) << "not the whole block";
}

TEST_F(NModbusEngineTest, SlaveAddressReadAndWrite)
{
    ASSERT_EQ(0u, Request(Read(8208, 1, 130)));
    // The value read equals the address the request was sent to, here 130, and no other module is
    // asked.
    EXPECT_EQ(Raw({130, 3, 2, 0, 130}), OneFrame());
    ASSERT_EQ(0u, Request(WriteOne(8208, 34)));
    Reply link = One(kPort);
    EXPECT_EQ(IVRA_MSG_PORT_SET_LINK, link.type);
    EXPECT_EQ(U16(0xCC01) + U16(34) + U16(0xFFFF), link.payload);
    ASSERT_EQ(0u, Send(kPort, IVRA_MSG_PORT_SET_LINK, link.seq, U16(0xCC01) + U16(0)));
    // The answer still comes from address 33, the one the master used for the request, although
    // the new address is already accepted.
    EXPECT_EQ(Raw({kAdr, 6}) + Be16(8208) + Be16(34), OneFrame());
    ASSERT_EQ(0u, Request(WriteOne(8208, 35)));
    link = One(kPort);
    ASSERT_EQ(0u, Send(kPort, IVRA_MSG_PORT_SET_LINK, link.seq, U16(0xCC01) + U16(1)));
    EXPECT_EQ(Exception(6, 3), OneFrame());
    // 0 and 248 lie just outside 1 to 247. 0x1021 has the low byte 33, a valid address by itself,
    // so the check has to cover all 16 bits of the register.
    for (unsigned uBad : {0u, 248u, 0x1021u}) {
        ASSERT_EQ(0u, Request(WriteOne(8208, uBad)));
        EXPECT_EQ(Exception(6, 3), OneFrame()) << uBad;
    }
}

TEST_F(NModbusEngineTest, AlarmStatesOfTheThirdRectifier)
{
    const std::string raised = U32(0) + U16(0x2003) + U16(1602) + std::string(12, '\0') + U16(0x4000) + U16(0);
    // The alarm manager's report updates the engine's own alarm list, so the read that follows is
    // answered at once without a query.
    ASSERT_EQ(0u, Send(2, IVRA_MSG_ALM_REPORT, 0, raised));
    ASSERT_EQ(0u, Request(Read(20798, 8)));
    // The third rectifier's five alarm registers are 20800 to 20804, and alarm 1602 is the one at
    // 20802. An alarm that is not active reads 0, while registers without an item read 0xFFFF.
    EXPECT_EQ((std::vector<u16>{0xFFFF, 0xFFFF, 0, 0, 1, 0, 0, 0xFFFF}), Registers(OneFrame(), 8));
    /* the fourth instance has no rectifier */
    ASSERT_EQ(0u, Request(Read(20816, 5)));
    // A missing instance of a type that has equipment is answered with 0xFFFF. A read covering
    // only a type with no equipment at all gets exception 2, as the refusal cases show.
    EXPECT_EQ(std::vector<u16>(5, 0xFFFF), Registers(OneFrame(), 5));
}

TEST_F(NModbusEngineTest, StatisticsThroughThePerformanceManager)
{
    IVRA_SetLocalTimeMode(0);
    IVRA_SetFixedTimeSeconds(1751286896);
    ASSERT_EQ(0u, Request(Read(16384, 8)));
    std::vector<Reply> q = At(3);
    // Eight registers hold two four-register values, so there are two queries, each over the 3600
    // seconds up to now. Each has its own answer to wait for, and the frame goes out when both
    // have arrived.
    ASSERT_EQ(2u, q.size());
    EXPECT_EQ(IVRA_MSG_PERF_GET_RECORDS, q[0].type);
    EXPECT_EQ(U16(1) + U16(12548) + U8(6) + U32(1751286896 - 3600) + U32(1751286896) + U32(1) + U16(1), q[0].payload);
    EXPECT_EQ(U16(1) + U16(12547) + U8(6) + U32(1751286896 - 3600) + U32(1751286896) + U32(1) + U16(1), q[1].payload);
    EXPECT_TRUE(PortFrames().empty());
    // The second query is answered first, to show that answers are matched to their values and not
    // taken in order. The value 2.5 with two decimals becomes 250 in registers 16388 to 16391.
    ASSERT_EQ(0u, Send(3, IVRA_MSG_PERF_GET_RECORDS, q[1].seq,
                       U8(0) + U16(1) + U16(12547) + U8(6) + U16(1) + U32(0) + U32(1751283000) + U16(4) + F32(2.5f)));
    EXPECT_TRUE(PortFrames().empty()) << "one answer still missing";
    ASSERT_EQ(0u, Send(3, IVRA_MSG_PERF_GET_RECORDS, q[0].seq,
                       U8(0) + U16(1) + U16(12548) + U8(6) + U16(0) + U32(0)));
    EXPECT_EQ((std::vector<u16>{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0, 0, 0, 250}), Registers(OneFrame(), 8))
        << "no record of the last hour for the mains";

    ASSERT_EQ(0u, Request(Read(16400, 4)));
    // This statistic is asked for with a different message, which names no time span and brings a
    // single value. 1234.56 with two decimals is 123456, or 0x0001E240.
    Reply cur = One(3);
    EXPECT_EQ(IVRA_MSG_PERF_GET, cur.type);
    EXPECT_EQ(U16(1) + U16(12548) + U8(31), cur.payload);
    ASSERT_EQ(0u, Send(3, IVRA_MSG_PERF_GET, cur.seq,
                       U16(0) + U16(1) + U16(12548) + U8(31) + U32(1751286000) + U16(4) + F32(1234.56f)));
    EXPECT_EQ((std::vector<u16>{0, 0, 0x0001, 0xE240}), Registers(OneFrame(), 4));

    /* a request ending inside the four registers sends no query */
    ASSERT_EQ(0u, Request(Read(16400, 3)));
    EXPECT_TRUE(At(3).empty());
    EXPECT_EQ(Exception(3, 2), OneFrame());
}

/* Requests refused by the engine itself: the exact answer frame, and nothing sent elsewhere. */
struct RefusalCase {
    const char *pszName;
    std::string frame;
    std::string answer;   /* empty: no answer at all */
};

// Inherits the equipment list of the engine tests, so a refusal here comes from the request or the
// register map and not from an empty list.
class NModbusRefusalTest : public NModbusEngineTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(NModbusRefusalTest, AnswersExactlyAndSendsNothingElse)
{
    const RefusalCase &c = GetParam();
    (void)Request(c.frame);
    // The result of the request is ignored above because the frame is what counts. Comparing the
    // whole list also catches a second answer.
    std::vector<std::string> frames = PortFrames();
    if (c.answer.empty()) {
        EXPECT_TRUE(frames.empty());
    } else {
        EXPECT_EQ(std::vector<std::string>{c.answer}, frames);
    }
    for (u16 u16Module : {1, 2, 3, 7}) {
        EXPECT_TRUE(At(u16Module).empty()) << u16Module;
    }
}

// The order of checks shows in the pairs: 126 registers without values get exception 2, so the
// count is judged before the length, while a permitted count with missing values gets 3. The read
// at 65500 runs to 65599, past the 16-bit range, and must not wrap to the low registers. The names
// become test names, so they need to be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, NModbusRefusalTest,
    ::testing::Values(
        RefusalCase{"FunctionFour", Raw({kAdr, 4}) + Be16(0) + Be16(1), Exception(4, 1)},
        RefusalCase{"FunctionFive", Raw({kAdr, 5}) + Be16(0) + Be16(0xFF00), Exception(5, 1)},
        RefusalCase{"CountZero", Read(0, 0), Exception(3, 2)},
        RefusalCase{"Count126", Read(4096, 126), Exception(3, 2)},
        RefusalCase{"WriteCount126", Raw({kAdr, 16}) + Be16(8448) + Be16(126) + Raw({252}), Exception(16, 2)},
        RefusalCase{"ClockNotWhole", Read(8193, 5), Exception(3, 2)},
        RefusalCase{"SecondWordOfATwoRegisterValue", Read(5477, 1), Exception(3, 2)},
        RefusalCase{"NoRegisterThere", Read(7000, 10), Exception(3, 2)},
        RefusalCase{"PastTheLastBlock", Read(65500, 100), Exception(3, 2)},
        RefusalCase{"ReadOnlyWritten", WriteOne(4096, 1), Exception(6, 2)},
        RefusalCase{"AbsentEquipmentType", Read(5120, 5), Exception(3, 2)},
        RefusalCase{"ByteCountAgainstOneRegister", Raw({kAdr, 16}) + Be16(8449) + Be16(1) + Raw({3, 1, 0xB8, 0}),
                    Exception(16, 3)},
        RefusalCase{"ValuesShorterThanTheByteCount", Raw({kAdr, 16}) + Be16(8449) + Be16(2) + Raw({4, 1, 0xB8}),
                    Exception(16, 3)},
        RefusalCase{"WriteManyWithoutByteCount", Raw({kAdr, 16}) + Be16(8449) + Be16(1), Exception(16, 3)},
        RefusalCase{"ShortRead", Raw({kAdr, 3, 0x10}), Exception(3, 3)},
        RefusalCase{"ShortWriteOne", Raw({kAdr, 6}) + Be16(8449), Exception(6, 3)},
        RefusalCase{"Broadcast", Read(4096, 1, 0), ""},
        RefusalCase{"Address248", Read(4096, 1, 248), ""},
        RefusalCase{"NoFunction", Raw({kAdr}), ""}),
    [](const ::testing::TestParamInfo<RefusalCase> &p) { return std::string(p.param.pszName); });

TEST_F(NModbusEngineTest, AddressesUpTo247AreServed)
{
    // Addresses from 128 on have the top bit set and would turn negative in a signed byte. The
    // three registers read are constants, 11, 2 and 112, so no manager is involved.
    for (u8 u8Adr : {1, 128, 129, 200, 247}) {
        ASSERT_EQ(0u, Request(Read(0, 3, u8Adr)));
        EXPECT_EQ(Raw({u8Adr, 3, 6, 0, 11, 0, 2, 0, 112}), OneFrame()) << static_cast<int>(u8Adr);
    }
}

TEST_F(NModbusEngineTest, AFrameLengthOf256OrMoreGetsNoAnswer)
{
    const std::string frame = Read(0, 3);
    // The forwarded message begins with a two-byte length, high byte first, so 1, 0 announces 256
    // bytes. It is rejected on that length, even though the six bytes behind it are a valid read.
    EXPECT_EQ(NMB_ERR_NOT_SERVED, Send(kPort, IVRA_MSG_PORT_RECV, 0, Raw({1, 0}) + frame));
    EXPECT_TRUE(PortFrames().empty());
    /* a length beyond the message: only the bytes there are read */
    ASSERT_EQ(0u, Send(kPort, IVRA_MSG_PORT_RECV, 0, Raw({0, 200, kAdr, 3, 0})));
    EXPECT_EQ(Exception(3, 3), OneFrame());
}

}  // namespace

namespace {

using namespace nmbtest;
using zevtest::Reply;

/* The start's steps in order: the port registration, the two subscriptions with the seeding of the
 * alarm list, the system information and the three condition signals. Module 54 is bound to the
 * stand-ins' idle task, so what the managers would answer stays in its queue. */
TEST_F(NModbusTest, InitRegistersWithThePortAndSubscribes)
{
    // Uses the plain fixture without the equipment list, so the queues hold only what the start
    // itself sends.
    ASSERT_EQ(0u, m_pProc->Init(s_u32Task, {kPort, kPortDevice}, 0));
    std::vector<Reply> port = At(kPort);
    ASSERT_EQ(1u, port.size());
    EXPECT_EQ(IVRA_MSG_PORT_REG, port[0].type);
    EXPECT_EQ(IVRA_MODULE_NMODBUS, port[0].src);
    EXPECT_EQ(Raw({3, 16}), port[0].payload);

    std::vector<Reply> eq = At(1);
    ASSERT_EQ(5u, eq.size());
    EXPECT_EQ(IVRA_MSG_EQ_REG_EQUIP_CHANGE, eq[0].type);
    EXPECT_EQ("", eq[0].payload);
    EXPECT_EQ(IVRA_MSG_EQ_QUERY_SIG, eq[1].type);
    EXPECT_EQ(U16(1) + U16(2) + U16(4376) + U16(4501), eq[1].payload);
    // Each subscription names an equipment type, a count of one and a signal. Signals 8211 and
    // 8225 are the conditions the tests above report to switch registers; without these
    // subscriptions the engine would not hear of a change.
    const std::string subs[3] = {U16(0x800B) + U16(1) + U16(8211), U16(0x8022) + U16(1) + U16(8208),
                                 U16(0x8001) + U16(1) + U16(8225)};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(IVRA_MSG_EQ_REG_TYPE_SIG, eq[2 + i].type);
        EXPECT_EQ(subs[i], eq[2 + i].payload);
    }
    std::vector<Reply> alm = At(2);
    ASSERT_EQ(2u, alm.size());
    EXPECT_EQ(IVRA_MSG_ALM_REG_REPORT, alm[0].type);
    EXPECT_EQ(IVRA_MSG_ALM_GET_ACTIVE, alm[1].type);
    EXPECT_EQ(0u, m_pProc->VersionNumber()) << "ZEV V100R001C00SPC000";
    /* the answers' results reach the dispatcher's log: a refused registration is reported */
    EXPECT_EQ(1u, Send(kPort, IVRA_MSG_PORT_REG, 0, Raw({1})));
    EXPECT_EQ(0u, Send(1, IVRA_MSG_EQ_REG_TYPE_SIG, 0, U16(0)));
    EXPECT_EQ(3u, Send(2, IVRA_MSG_ALM_REG_REPORT, 0, U16(3)));
    (void)zevtest::DrainMessages(IVRA_MODULE_NMODBUS, 0);
}

/* A start before the equipment manager has made the system equipment (a restart on a busy unit): the
 * refused system information is asked again once the system equipment is reported added, and only then. */
TEST_F(NModbusTest, SystemInformationRefusedAtTheStartIsAskedAgainWhenTheSystemEquipmentComes)
{
    /* the start's answers (its steps are the test above): the list without a system, the query refused */
    ASSERT_EQ(0u, GiveList({{kRect, {0x2001}}}));
    ASSERT_EQ(0u, Send(1, IVRA_MSG_EQ_QUERY_SIG, 0, U16(0x211A)));
    // 0xFFFF stands for a hardware version that is not known yet.
    EXPECT_EQ(0xFFFFu, m_pProc->HardwareVersion());
    Drain();
    const std::string query = U16(1) + U16(2) + U16(4376) + U16(4501);
    // Takes everything from module 1's queue and keeps just the system information queries. Each
    // call therefore covers only the time since the previous one.
    auto queries = [] {
        std::vector<std::string> out;
        for (const Reply &r : At(1)) {
            if (r.type == IVRA_MSG_EQ_QUERY_SIG) {
                out.push_back(r.payload);
            }
        }
        return out;
    };
    ASSERT_EQ(0u, Send(1, IVRA_MSG_EQ_EQUIP_CHANGE, 0, U16(1) + U16(kRect) + U16(0x2002)));
    EXPECT_TRUE(queries().empty()) << "another type's equipment";
    // The payload's first field is 1 for added equipment and 0 for removed, followed by type and
    // id. Adding the system equipment triggers the repeated query.
    ASSERT_EQ(0u, Send(1, IVRA_MSG_EQ_EQUIP_CHANGE, 0, U16(1) + U16(kSystem) + U16(1)));
    EXPECT_EQ(std::vector<std::string>{query}, queries());
    ASSERT_EQ(0u, Send(1, IVRA_MSG_EQ_QUERY_SIG, 0, U16(0) + U16(1) + U16(2) + U16(4376) + U16(1) + "B" +
                                                        U16(4501) + U16(4) + "Site"));
    EXPECT_EQ(2u, m_pProc->HardwareVersion()) << "'B'";
    /* known now: a later report of the system equipment asks nothing */
    (void)Send(1, IVRA_MSG_EQ_EQUIP_CHANGE, 0, U16(0) + U16(kSystem) + U16(1));
    (void)Send(1, IVRA_MSG_EQ_EQUIP_CHANGE, 0, U16(1) + U16(kSystem) + U16(1));
    // The system equipment was removed and added again, but the version is already known as 2, so
    // the query is not repeated.
    EXPECT_TRUE(queries().empty());
    (void)zevtest::DrainMessages(IVRA_MODULE_NMODBUS, 0);
}

}  // namespace
