/*
 * The DC ammeter model and its factory in-process, stepping runs one by one
 * against the Modbus port stub: discovery, the signed channel values, the
 * electronic label in chunks, the clock written every 3000 runs, settings
 * with their echo checks, the 150-run failure and malformed answers.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ammeter_factory.h"
#include "dc_ammeter_equip.h"
#include "dc_ammeter_factory.h"
#include "ivra_msg_types.h"
#include "ivra_public.h"
#include "model_fixture.h"
#include "modbus_port_stub.h"

namespace {

using modeltest::Bytes;
using modeltest::MbSeen;

// Decimal 20 appears as 0x14 in the request frames that the tests compare byte by byte.
constexpr u8 kAddr = 20;
const EquipPortCfg kPort = {IVRA_MODULE_PORT_MODBUS5, 20, 20};

/* A device with a label of u16LabelLen bytes ('A', 'B', ... per register). */
std::map<u16, u16> Device(u16 u16LabelLen)
{
    // The map is a register image that the port stub answers from and writes into. Register 0x100
    // holds the label length in bytes, and 0x101 to 0x104 hold numbers that come back as the texts
    // "101" to "404".
    std::map<u16, u16> regs;
    regs[0x100] = u16LabelLen;
    regs[0x101] = 101;
    regs[0x102] = 202;
    regs[0x103] = 303;
    regs[0x104] = 404;
    // The high byte is the upper-case letter and the low byte the lower-case one, so register 0 is
    // 0x4161 ("Aa") and register 26 starts again at "Aa". The pattern lets a test tell from a
    // label byte which register it came from.
    for (u16 i = 0; i < 1024; ++i) {
        regs[static_cast<u16>(0x400 + i)] = static_cast<u16>(('A' + i % 26) << 8 | ('a' + i % 26));
    }
    // Each channel has its block of eight registers at 0x1000 times its number, so channel 2
    // starts at 0x2000. A test overwrites just the registers it is interested in.
    for (u16 c = 1; c <= 4; ++c) {
        for (u16 r = 0; r < 8; ++r) {
            regs[static_cast<u16>(0x1000 * c + r)] = 0;
        }
    }
    // Registers 0 to 7 take the writes: the clock goes to the six from 0 and the baud rate to 7.
    for (u16 r = 0; r < 8; ++r) {
        regs[r] = 0;
    }
    return regs;
}

// Drives a model without threads or a real bus: Run() on the equipment leaves requests in m_port,
// Take() fetches them, and Serve() or Reply() hands an answer back to the equipment's
// ProcEquipMsg. Each test decides which requests are answered and with what, so time is counted in
// runs and not in seconds.
class DcAmmeterTest : public modeltest::ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        m_port.Attach();
        // The countdown belongs to the class and not to one object, so a value left by an earlier
        // test would carry over into this one.
        CDcAmmeterEquipment::DeleteCountdown() = 0;
        // With local time off and the seconds fixed, the clock frame has the same bytes on any
        // machine, whatever its time zone.
        IVRA_SetLocalTimeMode(0);
        IVRA_SetFixedTimeSeconds(1714996800);   /* 2024-05-06 12:00:00 UTC */
    }
    void TearDown() override
    {
        // The time mode is global to the process, so it goes back to 1 for the tests that follow.
        IVRA_SetLocalTimeMode(1);
        ModelTest::TearDown();
    }
    // Returns a model that is initialised and entered in the manager. The tests go on using the
    // plain pointer and do not delete it. A second model in the same test needs another id than
    // the default 0x1201.
    CDcAmmeterEquipment *Make(u16 u16Id = 0x1201)
    {
        EquipInfo stInfo = {u16Id, DC_AMMETER_TYPE, 0, {kAddr}};
        auto *p = new CDcAmmeterEquipment(&stInfo, IVRA_MODULE_PORT_MODBUS5, m_u32Handle);
        // EXPECT is used here because the ASSERT macros contain a bare return, which does not
        // compile in a function that returns a value.
        EXPECT_EQ(0, p->Init(kAddr));
        EXPECT_EQ(0, m_pManager->AddEquip(p));
        return p;
    }
    static modeltest::ModbusPortStub::Handler To(CIvraEquipmentBase *p)
    {
        // The handler captures the bare pointer, so the equipment has to outlive every use of it.
        return [p](const MsgHead *pstMsg) { return p->ProcEquipMsg(pstMsg); };
    }
    /* Runs n times, the device answering each request in its run; what was sent. */
    std::vector<MbSeen> Run(CDcAmmeterEquipment *p, u32 n, bool bServe = true)
    {
        std::vector<MbSeen> sent;
        // Requests are taken after every single run, so the model sees its answer before the next
        // run. With bServe false they are still collected, but the model gets no answer.
        for (u32 i = 0; i < n; ++i) {
            (void)p->Run();
            for (const MbSeen &req : m_port.Take()) {
                sent.push_back(req);
                if (bServe) {
                    m_port.Serve(To(p), req);
                }
            }
        }
        return sent;
    }
    // Stops at the first read (function 3) of u16Reg and leaves it unanswered in m_pending, so
    // that the caller can answer it, answer it wrongly or drop it. Requests met before that are
    // served, which moves the model on through its blocks. False means the read did not come
    // within u32Limit runs.
    bool RunUntil(CDcAmmeterEquipment *p, u16 u16Reg, u32 u32Limit = 3000)
    {
        for (u32 i = 0; i < u32Limit; ++i) {
            (void)p->Run();
            for (const MbSeen &req : m_port.Take()) {
                if (req.Function() == 3 && req.Register() == u16Reg) {
                    m_pending = req;
                    return true;
                }
                m_port.Serve(To(p), req);
            }
        }
        return false;
    }
    // Writes a line of its own and waits for it to appear. Once it is there, lines logged earlier
    // can be counted without missing one that was still on its way.
    void Marker(const std::string &text)
    {
        IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, "%s", text.c_str());
        ASSERT_TRUE(zevtest::WaitForLog(text));
    }
    std::string Text(CIvraEquipmentBase *p, u16 u16Sig, size_t uLen)
    {
        // One zeroed byte beyond uLen ends the string even when the signal fills its whole length.
        std::vector<char> buf(uLen + 1, 0);
        EXPECT_EQ(0, p->GetSigValue(u16Sig, buf.data()));
        return std::string(buf.data());
    }

    modeltest::ModbusPortStub m_port;
    // The request RunUntil stopped at; it is meaningful only after a call that returned true.
    MbSeen m_pending;
};

/* ---- factory ---- */

TEST_F(DcAmmeterTest, FactoryProbesRegister0x100WithACountedSequence)
{
    m_bDeleteRegistered = true;
    // The factory is driven directly: CreateEquip() stands for its periodic call and OnDeviceMsg()
    // receives the answers.
    CModbusAmmeterFactory factory(DcAmmeter_FactoryCfg(), &kPort);
    auto answer = [&](const MbSeen &req, u8 u8Result, const Bytes &frame) {
        return modeltest::ModbusPortStub::Reply([&](const MsgHead *m) { return factory.OnDeviceMsg(m); }, req, u8Result,
                                                frame);
    };
    std::vector<MbSeen> probes;
    // Three probes in 300 calls means one probe per 100 calls while nobody answers.
    for (int i = 0; i < 300; ++i) {
        (void)factory.CreateEquip();
        for (const MbSeen &req : m_port.Take()) {
            probes.push_back(req);
        }
    }
    ASSERT_EQ(3u, probes.size());
    for (u16 i = 0; i < 3; ++i) {
        EXPECT_EQ(i, probes[i].u16Seq) << "counted up";
        // The last six bytes are the Modbus request: address 0x14, function 3, register 0x0100,
        // one register. The 0x06 before them is the length of that frame.
        EXPECT_EQ((Bytes{0x10, 0x80, 0x03, 0x00, 0x00, 0x01, 0x06, 0x14, 0x03, 0x01, 0x00, 0x00, 0x01}), probes[i].payload);
    }
    /* answers that create nothing */
    EXPECT_EQ(0x8F04, answer(probes[0], 3, {}));
    // Result 0 alone is not enough. This answer has byte count 4 where one register gives 2, and
    // the next one comes from address 21 instead of 20; both are accepted with return 0 but create
    // no equipment.
    EXPECT_EQ(0, answer(probes[0], 0, {kAddr, 3, 4, 0, 1, 0, 2}));
    EXPECT_EQ(0, answer(probes[0], 0, {21, 3, 2, 0, 1}));
    // A well-formed frame in a message of the wrong type: the error code has to come from the type
    // check and not from the content.
    MsgHead *pstOther = modeltest::MbAnswer(IVRA_MSG_PORT_MB_WRITE, 0, DC_AMMETER_TYPE, 0x100, 0, {kAddr, 3, 2, 0, 1});
    EXPECT_EQ(0x8F06, factory.OnDeviceMsg(pstOther));
    IVRA_MsgFree(pstOther);
    EXPECT_EQ(0, m_pManager->GetTypeEquipNum(DC_AMMETER_TYPE));
    /* byte count 2: the ammeter */
    EXPECT_EQ(0, answer(probes[1], 0, {kAddr, 3, 2, 0, 201}));
    ASSERT_EQ(1, m_pManager->GetTypeEquipNum(DC_AMMETER_TYPE));
    EXPECT_EQ(kAddr, factory.FoundAt(0));
    EXPECT_EQ(0x8F0B, DcAmmeter_RegFactory(2, &kPort));
}

TEST_F(DcAmmeterTest, FactoryTakesTheFirstMatchingRecord)
{
    // Two stored records fit the same type and address and differ only in their id, so the id of
    // the created equipment tells which record was used.
    EquipInfo stOld = {0x1250, DC_AMMETER_TYPE, 0, {kAddr}};
    EquipInfo stLater = {0x1251, DC_AMMETER_TYPE, 0, {kAddr}};
    ASSERT_EQ(0, m_pManager->AddEquipInfoRecord(&stOld));
    ASSERT_EQ(0, m_pManager->AddEquipInfoRecord(&stLater));
    u16 u16Records = 0;
    // Counted after both records are in, so that any increase later can come only from the
    // creation itself.
    ASSERT_EQ(0, m_pManager->GetEquipInfoRecordNum(&u16Records));
    CModbusAmmeterFactory factory(DcAmmeter_FactoryCfg(), &kPort);
    // A hundred calls are just enough for one probe.
    for (int i = 0; i < 100; ++i) {
        (void)factory.CreateEquip();
    }
    const std::vector<MbSeen> probes = m_port.Take();
    ASSERT_EQ(1u, probes.size());
    ASSERT_EQ(0, modeltest::ModbusPortStub::Reply([&](const MsgHead *m) { return factory.OnDeviceMsg(m); }, probes[0], 0,
                                                  {kAddr, 3, 2, 0, 0}));
    CIvraEquipmentBase *pEquip = nullptr;
    ASSERT_EQ(0, m_pManager->GetEquipByTypeIndex(DC_AMMETER_TYPE, 1, &pEquip));
    EXPECT_EQ(0x1250, pEquip->GetEquipId());
    u16 u16After = 0;
    ASSERT_EQ(0, m_pManager->GetEquipInfoRecordNum(&u16After));
    EXPECT_EQ(u16Records, u16After) << "no record added";
}

TEST_F(DcAmmeterTest, RemovalClosesTheInstancesFiftyTwoPerformanceItems)
{
    m_bDeleteRegistered = false;
    CModbusAmmeterFactory factory(DcAmmeter_FactoryCfg(), &kPort);
    for (int i = 0; i < 100; ++i) {
        (void)factory.CreateEquip();
    }
    const std::vector<MbSeen> probes = m_port.Take();
    ASSERT_EQ(1u, probes.size());
    ASSERT_EQ(0, modeltest::ModbusPortStub::Reply([&](const MsgHead *m) { return factory.OnDeviceMsg(m); }, probes[0], 0,
                                                  {kAddr, 3, 2, 0, 0}));
    CIvraEquipmentBase *pEquip = nullptr;
    ASSERT_EQ(0, m_pManager->GetEquipByTypeIndex(DC_AMMETER_TYPE, 1, &pEquip));
    // Kept as a number because the factory deletes the equipment further down, after which pEquip
    // must not be used; items() still needs the id then.
    const u16 u16Id = pEquip->GetEquipId();
    // One report per row is enough: the mask in the key opens an item for each of the row's
    // periods.
    for (const AmmeterPerfRow &row : g_astDcPerfRows) {
        const PerfReport stKey = {u16Id, row.u16PerfId, row.u32PeriodMask};
        const float fValue = 2.5f;
        ASSERT_EQ(0, m_pPerf->ReportValue(&stKey, row.u8Kind, &fValue, row.u8Class));
    }
    // Counts entries by trying all 32 periods a u32 mask can name, so an item left open under an
    // unexpected period would be found too.
    auto items = [&] {
        size_t n = 0;
        for (const AmmeterPerfRow &row : g_astDcPerfRows) {
            for (u8 u8Period = 0; u8Period < 32; ++u8Period) {
                n += (m_pPerf->FindEntry(u16Id, row.u16PerfId, u8Period) != nullptr) ? 1 : 0;
            }
        }
        return n;
    };
    // 8 x 4 + 4 x 5 = 52. Checking this first gives the later zero its meaning: the items existed
    // and were closed by the removal.
    ASSERT_EQ(52u, items()) << "8 rows of 4 periods, 4 rows of 5";
    /* the delete setting: the removal flag 11 runs later, then the factory removes it */
    const u32 u32Zero = 0;
    // Writing the setting does not remove anything at once. The model counts down in its own runs
    // and raises DC_SIG_REMOVE, and the next CreateEquip() of the factory acts on that flag.
    ASSERT_EQ(0, pEquip->SetSig(u16Id, DC_SIG_DELETE, &u32Zero));
    for (int i = 0; i < 11; ++i) {
        (void)pEquip->Run();
    }
    EXPECT_EQ(1u, U32(pEquip, DC_SIG_REMOVE));
    (void)factory.CreateEquip();
    EXPECT_EQ(0, m_pManager->GetTypeEquipNum(DC_AMMETER_TYPE));
    EXPECT_EQ(0u, items());
    EXPECT_EQ(0, factory.FoundAt(0)) << "probed again";
}

/* ---- the equipment ---- */

TEST_F(DcAmmeterTest, ChannelsAreSignedHundredths)
{
    CDcAmmeterEquipment *p = Make();
    m_port.regs[kAddr] = Device(0);
    m_port.regs[kAddr][0x1000] = 0;
    // A value is 32 bits wide with the high register first, in hundredths: 0x0000 and 5350 give
    // 53.50.
    m_port.regs[kAddr][0x1001] = 5350;    /* 53.50 V */
    m_port.regs[kAddr][0x1002] = 0xFFFF;  /* 0xFFFFFF9C: -1.00 A */
    // 0xFFFF and 0xFF9C join to 0xFFFFFF9C, which is -100 as a signed number and so -1.00. Read as
    // unsigned it would be a huge positive current.
    m_port.regs[kAddr][0x1003] = 0xFF9C;
    m_port.regs[kAddr][0x1005] = 1234;    /* 12.34 kW */
    // The high register alone is set: 0x00010000 is 65536 hundredths. A model that looked at the
    // low register only would show 0 here.
    m_port.regs[kAddr][0x2002] = 0x0001;  /* channel 2 current 655.36 A */
    // The read of channel 3 comes after channels 1 and 2 have been served, so their signals are
    // filled when this returns.
    ASSERT_TRUE(RunUntil(p, 0x3000));
    EXPECT_NEAR(53.5f, F(p, 0x1002), 1e-4);
    EXPECT_NEAR(-1.0f, F(p, 0x1003), 1e-5);
    EXPECT_NEAR(12.34f, F(p, 0x1004), 1e-4);
    EXPECT_NEAR(655.36f, F(p, 0x1020), 1e-3);
    EXPECT_EQ("101", Text(p, 0x1071, DC_TEXT_LEN));
    EXPECT_EQ("404", Text(p, 0x1074, DC_TEXT_LEN));
    float f = 0;
    // The same 12.34 must also have reached the performance data, not just the signal.
    ASSERT_TRUE(PerfValue(p->GetEquipId(), 0x3001, 7, &f));
    EXPECT_NEAR(12.34f, f, 1e-4);
}

TEST_F(DcAmmeterTest, LabelOf201BytesInTwoChunks)
{
    CDcAmmeterEquipment *p = Make();
    // 201 bytes need 101 registers, one more than the 100 of a full chunk, so the second chunk is
    // as short as it can be and its last byte is not part of the label.
    m_port.regs[kAddr] = Device(201);
    std::vector<MbSeen> labelReqs;
    // Runs go one at a time so that the loop ends in the run that completes the label; the limit
    // keeps a stuck label from hanging the test.
    for (u32 i = 0; i < 2000 && p->GetLabelState() != DC_LABEL_COMPLETE; ++i) {
        for (const MbSeen &req : Run(p, 1)) {
            if (req.Register() >= 0x400 && req.Register() < 0x800) {
                labelReqs.push_back(req);
            }
        }
    }
    ASSERT_EQ(DC_LABEL_COMPLETE, p->GetLabelState());
    ASSERT_EQ(2u, labelReqs.size());
    /* 14 03 04 00 00 64, then 14 03 04 64 00 01 */
    EXPECT_EQ((Bytes{0x14, 0x03, 0x04, 0x00, 0x00, 0x64}), Bytes(labelReqs[0].payload.begin() + 7, labelReqs[0].payload.end()));
    EXPECT_EQ((Bytes{0x14, 0x03, 0x04, 0x64, 0x00, 0x01}), Bytes(labelReqs[1].payload.begin() + 7, labelReqs[1].payload.end()));
    EXPECT_EQ(201u, U32(p, DC_SIG_LABEL_LEN) & 0xFFFF);
    // Filled with 0xEE so that a zero found later was really written by GetSigValue and was not
    // there before.
    std::vector<u8> label(DC_LABEL_MAX, 0xEE);
    ASSERT_EQ(0, p->GetSigValue(DC_SIG_LABEL, label.data()));
    EXPECT_EQ('A', label[0]);
    EXPECT_EQ('a', label[1]);
    // Byte 198 is the high byte of register 99, the last of the first chunk: 99 % 26 = 21, the
    // letter V. Byte 200 belongs to register 100 and is W.
    EXPECT_EQ('A' + 99 % 26, label[198]);
    EXPECT_EQ('A' + 100 % 26, label[200]) << "byte 201 from the second chunk";
    // The device did send a lower-case w in this place, as the low byte of register 100, but it
    // lies beyond the 201 bytes.
    EXPECT_EQ(0, label[201]) << "only the label's length";
    /* complete: block 1 is skipped from now on */
    const size_t uBefore = labelReqs.size();
    for (const MbSeen &req : Run(p, 500)) {
        EXPECT_FALSE(req.Register() >= 0x400 && req.Register() < 0x800);
    }
    EXPECT_EQ(uBefore, labelReqs.size());
}

TEST_F(DcAmmeterTest, LabelLengthMustBeSeenTwiceAlike)
{
    CDcAmmeterEquipment *p = Make();
    m_port.regs[kAddr] = Device(300);
    ASSERT_TRUE(RunUntil(p, 0x100));
    m_port.Serve(To(p), m_pending);
    EXPECT_EQ(DC_LABEL_SEEN_ONCE, p->GetLabelState());
    // The length changes between the two readings. The new value replaces the old one as the first
    // sighting, so 302 has to come once more before the label may be read.
    m_port.regs[kAddr][0x100] = 302;
    ASSERT_TRUE(RunUntil(p, 0x100));
    m_port.Serve(To(p), m_pending);
    ASSERT_TRUE(zevtest::WaitForLog("Elabel Len Err:last[300] now[302]"));
    EXPECT_EQ(DC_LABEL_SEEN_ONCE, p->GetLabelState());
    ASSERT_TRUE(RunUntil(p, 0x100));
    m_port.Serve(To(p), m_pending);
    EXPECT_EQ(DC_LABEL_READY, p->GetLabelState());
    // 302 bytes are 151 registers: one chunk of 100 and one of 51.
    EXPECT_EQ(2, p->GetLabelChunks()) << "151 words";
    ASSERT_TRUE(zevtest::WaitForLog("Elabel Times[2] Len[302]"));
    /* 0 and 2048 are never read */
    for (u16 u16Bad : {0, 2048}) {
        // The remainders of 0 and 2048 by 7 are 0 and 4, which gives the ids 0x1300 and 0x1304,
        // different from each other and from the first model's.
        CDcAmmeterEquipment *q = Make(static_cast<u16>(0x1300 + u16Bad % 7));
        m_port.regs[kAddr][0x100] = u16Bad;
        // Two equal readings would be enough for a valid length, so staying at SEEN_ONCE shows
        // that the value itself was refused.
        for (int n = 0; n < 2; ++n) {
            ASSERT_TRUE(RunUntil(q, 0x100));
            m_port.Serve(To(q), m_pending);
        }
        EXPECT_EQ(DC_LABEL_SEEN_ONCE, q->GetLabelState()) << u16Bad;
    }
}

TEST_F(DcAmmeterTest, LostChunkRestartsTheLabel)
{
    CDcAmmeterEquipment *p = Make();
    // 400 bytes make two full chunks, so losing the first one leaves a label that cannot be
    // complete.
    m_port.regs[kAddr] = Device(400);
    /* answer everything but the first label chunk */
    bool bDropped = false;
    for (u32 i = 0; i < 3000 && !bDropped; ++i) {
        (void)p->Run();
        for (const MbSeen &req : m_port.Take()) {
            if (req.Register() == 0x400) {
                (void)modeltest::ModbusPortStub::Reply(To(p), req, 3, {});
                bDropped = true;
            } else {
                m_port.Serve(To(p), req);
            }
        }
    }
    ASSERT_TRUE(bDropped);
    EXPECT_EQ(DC_LABEL_REQUESTED, p->GetLabelState());
    /* the next cycle gives it up and starts over */
    ASSERT_TRUE(RunUntil(p, 0x1000));
    ASSERT_TRUE(zevtest::WaitForLog("quey label again 0 err"));
    EXPECT_EQ(DC_LABEL_READY, p->GetLabelState());
    m_port.Serve(To(p), m_pending);
    ASSERT_TRUE(RunUntil(p, 0x400)) << "read again from its first chunk";
}

TEST_F(DcAmmeterTest, ClockIsWrittenEvery3000RunsAndOnRequest)
{
    CDcAmmeterEquipment *p = Make();
    m_port.regs[kAddr] = Device(0);
    std::vector<MbSeen> clocks;
    for (u32 i = 0; i < 6000; ++i) {
        (void)p->Run();
        for (const MbSeen &req : m_port.Take()) {
            if (req.Function() == 16) {
                clocks.push_back(req);
                // i counts from 0 and runs from 1, hence i + 1.
                EXPECT_TRUE(i + 1 == 3000 || i + 1 == 6000) << "run " << i + 1;
            }
            m_port.Serve(To(p), req);
        }
    }
    ASSERT_EQ(2u, clocks.size());
    /* 14 10 00 00 00 06 0C 07 E8 00 05 00 06 00 0C 00 00 00 00 (then the CRC C3 E1 on the line) */
    EXPECT_EQ((Bytes{0x14, 0x10, 0x00, 0x00, 0x00, 0x06, 0x0C, 0x07, 0xE8, 0x00, 0x05, 0x00, 0x06, 0x00, 0x0C, 0x00, 0x00,
                     0x00, 0x00}),
              Bytes(clocks[0].payload.begin() + 7, clocks[0].payload.end()));
    EXPECT_EQ(19, clocks[0].payload[6]) << "frame length 2 x 6 + 7";
    EXPECT_EQ(0, clocks[0].Tag());
    EXPECT_EQ(2024, m_port.regs[kAddr][0]);

    /* on request: pending until the write-multiple echo comes */
    u32 u32Zero = 0;
    // The request goes out inside this call; no run is needed before Take() finds it.
    ASSERT_EQ(0, p->StartSetSigRequest(0, DC_SIG_CLOCK, 4, &u32Zero));
    std::vector<MbSeen> reqs = m_port.Take();
    ASSERT_EQ(1u, reqs.size());
    EXPECT_EQ(16, reqs[0].Function());
    EXPECT_TRUE(p->IsWaiting());
    SetSigRequestInfo stReq = {};
    // Result 0 means that a request for this signal is still open; any other result after the echo
    // means it is closed.
    EXPECT_EQ(0, p->GetSetSigRequest(DC_SIG_CLOCK, &stReq));
    m_port.Serve(To(p), reqs[0]);
    EXPECT_NE(0, p->GetSetSigRequest(DC_SIG_CLOCK, &stReq));
}

TEST_F(DcAmmeterTest, SettingsAndTheirEchoes)
{
    CDcAmmeterEquipment *p = Make();
    m_port.regs[kAddr] = Device(0);
    /* 0x2008 = 1 writes 19200 to register 7 */
    u32 u32One = 1;
    ASSERT_EQ(0, p->StartSetSigRequest(0, DC_SIG_BAUD, 4, &u32One));
    std::vector<MbSeen> reqs = m_port.Take();
    ASSERT_EQ(1u, reqs.size());
    // The setting is a choice and not the rate itself: 1 goes out as 0x4B00 = 19200.
    EXPECT_EQ((Bytes{0x14, 0x06, 0x00, 0x07, 0x4B, 0x00}), Bytes(reqs[0].payload.begin() + 7, reqs[0].payload.end()));
    m_port.Serve(To(p), reqs[0]);
    EXPECT_EQ(19200, m_port.regs[kAddr][7]);

    /* 0x2007: a good echo finishes it as success, another register's echo as failure */
    u32 u32Addr = 21;
    ASSERT_EQ(0, p->StartSetSigRequest(0, DC_SIG_ADDRESS, 4, &u32Addr));
    reqs = m_port.Take();
    ASSERT_EQ(1u, reqs.size());
    m_port.Serve(To(p), reqs[0]);
    EXPECT_EQ(21u, U32(p, DC_SIG_ADDRESS) & 0xFF) << "applied";
    u32Addr = 30;
    ASSERT_EQ(0, p->StartSetSigRequest(0, DC_SIG_ADDRESS, 4, &u32Addr));
    reqs = m_port.Take();
    ASSERT_EQ(1u, reqs.size());
    (void)modeltest::ModbusPortStub::Reply(To(p), reqs[0], 0, {kAddr, 6, 0x00, 0x08, 0x00, 30});
    SetSigRequestInfo stReq = {};
    EXPECT_NE(0, p->GetSetSigRequest(DC_SIG_ADDRESS, &stReq)) << "finished";
    EXPECT_EQ(21u, U32(p, DC_SIG_ADDRESS) & 0xFF) << "as failure: not applied";

    /* channels above 4 refused */
    const u32 u32Five = 5;
    EXPECT_EQ(0x8F09, p->SetSig(p->GetEquipId(), DC_SIG_CHANNELS, &u32Five));
    ASSERT_TRUE(zevtest::WaitForLog("set sig err = 0x8f09"));
    // The block count is the number of channels plus two: 6 with four channels, 4 once two are
    // set.
    EXPECT_EQ(6, p->GetBlockCount()) << "unchanged";
    const u32 u32Two = 2;
    EXPECT_EQ(0, p->SetSig(p->GetEquipId(), DC_SIG_CHANNELS, &u32Two));
    EXPECT_EQ(4, p->GetBlockCount());
}

TEST_F(DcAmmeterTest, SilenceFailsAt150AndTheLabelIsReadAgain)
{
    CDcAmmeterEquipment *p = Make();
    m_port.regs[kAddr] = Device(100);
    for (u32 i = 0; i < 3000 && p->GetLabelState() != DC_LABEL_COMPLETE; ++i) {
        (void)Run(p, 1);
    }
    ASSERT_EQ(DC_LABEL_COMPLETE, p->GetLabelState());
    // Requests are taken and thrown away, so the model runs unanswered. Run 149 must still show
    // the link as good and run 150 must break it, which pins the limit from both sides.
    for (u32 i = 1; i <= 150; ++i) {
        (void)p->Run();
        (void)m_port.Take();
        if (i == 149) {
            EXPECT_EQ(0u, U32(p, AMMETER_SIG_COMM) & 0xFFFF);
        }
    }
    EXPECT_EQ(1u, U32(p, AMMETER_SIG_COMM) & 0xFFFF);
    // One tick more than a second's worth, so that the data layer has passed a whole second and
    // evaluated the alarm.
    for (u32 i = 0; i <= EQM_DATA_TICKS_PER_SECOND; ++i) {
        p->GetData()->Tick();
    }
    EXPECT_TRUE(EquipAlarmActive(p, DC_AMMETER_ALARM_COMM)) << "DC Ammeter Communicate Failure";
    EXPECT_TRUE(Invalid(p, 0x1002));
    EXPECT_TRUE(Invalid(p, 0x1056));
    EXPECT_EQ(0xFFFFu, U32(p, DC_SIG_LABEL_LEN) & 0xFFFF);
    EXPECT_EQ("101", Text(p, 0x1071, DC_TEXT_LEN)) << "version texts kept";
    EXPECT_EQ(DC_LABEL_IDLE, p->GetLabelState());
    // The mark comes after the break in the log, so the count below is final: one line for the
    // whole silence and not one per run.
    Marker("dc silence mark");
    EXPECT_EQ(1u, CountInLog("Addr 20 Comm Break"));
    /* recovery */
    ASSERT_TRUE(RunUntil(p, 0x100));
    // A single answer followed by one run is enough to bring the link back.
    m_port.Serve(To(p), m_pending);
    (void)p->Run();
    EXPECT_EQ(0u, U32(p, AMMETER_SIG_COMM) & 0xFFFF);
}

TEST_F(DcAmmeterTest, MalformedAnswersChangeNothing)
{
    CDcAmmeterEquipment *p = Make();
    m_port.regs[kAddr] = Device(0);
    // Leaves the read of channel 1 open, so the answers below meet a model that is waiting for
    // just this block.
    ASSERT_TRUE(RunUntil(p, 0x1000));
    const MbSeen req = m_pending;
    const u16 u16Id = p->GetEquipId();
    const u32 u32V = U32(p, 0x1002);
    const u32 u32I = U32(p, 0x1003);
    // Eight registers of 0x0101 would give values far from the starting ones, so an answer taken
    // by mistake would show in the voltage and the current.
    const Bytes full = modeltest::ReadFrame(kAddr, std::vector<u16>(8, 0x0101));
    // 12 of 19 bytes remain: the byte count still says 16 while only 9 data bytes follow.
    Bytes shortFrame(full.begin(), full.begin() + 12);
    Bytes wrongFn = full;
    wrongFn[1] = 4;
    struct Case {
        const char *name;
        MsgHead *pstMsg;
    };
    // Most cases reuse the type and sequence of the open request, so that each is refused for the
    // flaw in its name. 0x83 in the result 7 case is function 3 with the top bit set, the Modbus
    // form of an exception.
    const Case cases[] = {
        {"payload shorter than the head", modeltest::RawMessage(IVRA_MSG_PORT_MB_WRITE, {0, 0, 0, 0x10, 0})},
        {"byte count beyond the payload", modeltest::MbAnswer(req.u16Type, req.u16Seq, u16Id, 0x1000, 0, shortFrame)},
        {"frame length beyond the payload",
         modeltest::RawMessage(IVRA_MSG_PORT_MB_WRITE, {0, 0, 0x00, 0x10, 0, 250, kAddr, 3, 16, 1, 2, 3})},
        {"byte count of the version block",
         modeltest::MbAnswer(req.u16Type, req.u16Seq, u16Id, 0x1000, 0, modeltest::ReadFrame(kAddr, {1, 2, 3, 4, 5}))},
        {"wrong function", modeltest::MbAnswer(req.u16Type, req.u16Seq, u16Id, 0x1000, 0, wrongFn)},
        {"unknown tag", modeltest::MbAnswer(req.u16Type, req.u16Seq, u16Id, 0x0777, 0, full)},
        {"label chunk nobody asked for", modeltest::MbAnswer(req.u16Type, req.u16Seq, u16Id, 0x400, 0, full)},
        {"result 2", modeltest::MbAnswer(req.u16Type, req.u16Seq, u16Id, 0x1000, 2, {})},
        {"result 3", modeltest::MbAnswer(req.u16Type, req.u16Seq, u16Id, 0x1000, 3, {})},
        {"result 4", modeltest::MbAnswer(req.u16Type, req.u16Seq, u16Id, 0x1000, 4, full)},
        {"result 6", modeltest::MbAnswer(req.u16Type, req.u16Seq, u16Id, 0x1000, 6, full)},
        {"result 7", modeltest::MbAnswer(req.u16Type, req.u16Seq, u16Id, 0x1000, 7, {kAddr, 0x83, 2})},
        {"write echo cut short", modeltest::MbAnswer(req.u16Type, req.u16Seq, u16Id, 7, 0, {kAddr, 6, 0})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Taken anew for each case: the index must not move, because moving on would skip a block
        // that was never read.
        const u16 u16Index = p->GetBlockIndex();
        (void)modeltest::ModbusPortStub::Deliver(To(p), c.pstMsg);
        EXPECT_EQ(u32V, U32(p, 0x1002));
        EXPECT_EQ(u32I, U32(p, 0x1003));
        EXPECT_EQ(u16Index, p->GetBlockIndex());
    }
    // None of the bad answers may set off a new request either.
    EXPECT_TRUE(m_port.Take().empty());
}

}  // namespace
