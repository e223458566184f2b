/*
 * The AC ammeter model and its factory in-process, stepping runs one by one
 * against the Modbus port stub: discovery pacing and answers, the old
 * equipment id, block pacing, scaling, the configuration fix, the missing
 * version block, the 150-run failure, performance reports, settings,
 * malformed answers and the removal of a deleted instance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "ac_ammeter_equip.h"
#include "ac_ammeter_factory.h"
#include "ammeter_factory.h"
#include "board_fixture.h"
#include "ivra_msg_types.h"
#include "model_fixture.h"
#include "modbus_port_stub.h"

namespace {

using modeltest::Bytes;
using modeltest::MbSeen;

constexpr u8 kAddr = 1;
// The last two numbers are the first and last slave address to probe, here only address 1.
const EquipPortCfg kPort = {IVRA_MODULE_PORT_MODBUS5, 1, 1};

/* Registers of a healthy device: configuration at its required values, 3 channels. */
std::map<u16, u16> HealthyDevice()
{
    std::map<u16, u16> regs;
    const u16 au16Cfg[10] = {1, 0, 0, 0, 3, 1, 0, 1, 10, 0};
    for (u16 i = 0; i < 10; ++i) {
        regs[static_cast<u16>(0x300 + i)] = au16Cfg[i];
    }
    // Covers 0x000 to 0x070: 12 common registers, room for four channel blocks of 24 from 0x00C,
    // and the 5 registers at 0x06C (12 + 4 * 24 = 108 = 0x6C).
    for (u16 r = 0; r < 0x6C + 5; ++r) {
        regs[r] = 0;
    }
    regs[0x000] = 50000;    /* 50.000 Hz */
    regs[0x006] = 2301;     /* L1 230.1 V */
    regs[0x100] = 7;
    regs[0x101] = 1234;
    return regs;
}

// Steps an instance by hand against m_port, which records the requests and answers them from its
// regs table when told to. Nothing happens between two Run calls of the model, so run numbers can
// be checked exactly.
class AcAmmeterTest : public modeltest::ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        m_port.Attach();
        // The countdown belongs to the class, not to an instance. A value left by an earlier test
        // would raise the removal flag in this one.
        CAcAmmeterEquipment::DeleteCountdown() = 0;
    }
    // Creates the instance directly, without the factory, so the tests of the equipment do not
    // depend on probing.
    CAcAmmeterEquipment *Make(u16 u16Id = 0x1101)
    {
        EquipInfo stInfo = {u16Id, AC_AMMETER_TYPE, 0, {kAddr}};
        auto *p = new CAcAmmeterEquipment(&stInfo, IVRA_MODULE_PORT_MODBUS5, m_u32Handle);
        EXPECT_EQ(0, p->Init(kAddr));
        EXPECT_EQ(0, m_pManager->AddEquip(p));
        return p;
    }
    // The handler keeps the bare pointer, so the instance must outlive it.
    static modeltest::ModbusPortStub::Handler To(CIvraEquipmentBase *p)
    {
        return [p](const MsgHead *pstMsg) { return p->ProcEquipMsg(pstMsg); };
    }
    /* Runs n times; with bServe the device answers each request in the run it was sent. */
    std::vector<std::pair<u32, MbSeen>> Run(CAcAmmeterEquipment *p, u32 n, bool bServe)
    {
        // Pairs of run number and request; runs count from 1, so first is the run in which the
        // request went out.
        std::vector<std::pair<u32, MbSeen>> sent;
        for (u32 i = 1; i <= n; ++i) {
            (void)p->Run();
            for (const MbSeen &req : m_port.Take()) {
                sent.emplace_back(i, req);
                if (bServe) {
                    m_port.Serve(To(p), req);
                }
            }
        }
        return sent;
    }
    /* Runs until the request of the block at u16Reg went out, answering everything. */
    bool RunUntilQueried(CAcAmmeterEquipment *p, u16 u16Reg, u32 u32Limit = 2000)
    {
        // Requests on the way are answered so that the block cursor moves on. The wanted one stays
        // unanswered in m_pending, which lets the test change the registers or the answer first. A
        // small limit also checks that the request comes in time.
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
    /* The alarm expressions as the manager's tick evaluates them. */
    static void Evaluate(CIvraEquipmentBase *p)
    {
        // One tick more than a second holds, so an evaluation done once per second falls inside
        // whatever the starting phase.
        for (u32 i = 0; i <= EQM_DATA_TICKS_PER_SECOND; ++i) {
            p->GetData()->Tick();
        }
    }
    // Writes a line of its own and waits until it shows up in the log. Lines logged before it can
    // then be counted, which is what makes a check for a missing line meaningful. The text must be
    // unique, or an older marker would end the wait too early.
    void Marker(const std::string &text)
    {
        IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, "%s", text.c_str());
        ASSERT_TRUE(zevtest::WaitForLog(text));
    }

    modeltest::ModbusPortStub m_port;
    // Set by RunUntilQueried only when it returns true, and overwritten by its next success.
    MbSeen m_pending;
};

/* ---- factory ---- */

class AcFactoryTest : public AcAmmeterTest {
protected:
    void SetUp() override
    {
        // The base comes first: it attaches the port stub to which the factory's probes go.
        AcAmmeterTest::SetUp();
        m_bDeleteRegistered = true;
        m_pFactory = new CModbusAmmeterFactory(AcAmmeter_FactoryCfg(), &kPort);
        ASSERT_TRUE(m_pFactory->IsUsable());
    }
    void TearDown() override
    {
        // Deletes whichever factory is current, so a test that replaces m_pFactory must delete the
        // old one itself.
        delete m_pFactory;
        AcAmmeterTest::TearDown();
    }
    // Delivers the answer to the factory instead of an instance, and passes on the status of the
    // handler.
    u16 Answer(const MbSeen &req, u8 u8Result, const Bytes &frame)
    {
        return modeltest::ModbusPortStub::Reply([this](const MsgHead *m) { return m_pFactory->OnDeviceMsg(m); }, req,
                                                u8Result, frame);
    }
    // Makes the hundred calls that lead to one probe. It fits only while an address is still to be
    // found, since a factory that has found its whole range sends nothing. Without a request the
    // expectation fails and an empty one is returned, so the caller does not index an empty
    // vector.
    MbSeen Probe()
    {
        for (int i = 0; i < 100; ++i) {
            (void)m_pFactory->CreateEquip();
        }
        std::vector<MbSeen> reqs = m_port.Take();
        EXPECT_EQ(1u, reqs.size());
        return reqs.empty() ? MbSeen{} : reqs[0];
    }
    CModbusAmmeterFactory *m_pFactory = nullptr;
};

TEST_F(AcFactoryTest, OneProbeForSlave1PerHundredCalls)
{
    // Three rounds show that the call counter starts again after a probe.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 99; ++i) {
            ASSERT_EQ(0, m_pFactory->CreateEquip());
        }
        EXPECT_TRUE(m_port.Take().empty()) << "round " << round;
        ASSERT_EQ(0, m_pFactory->CreateEquip());
        const std::vector<MbSeen> reqs = m_port.Take();
        ASSERT_EQ(1u, reqs.size());
        EXPECT_EQ(IVRA_MSG_PORT_MB_QUERY, reqs[0].u16Type);
        EXPECT_EQ(0, reqs[0].u16Seq) << "the AC factory's sequence stays 0";
        EXPECT_EQ(IVRA_MODULE_EQUIP_MANAGER, reqs[0].u16Src);
        // Key 0x800A low byte first, time-out 3, tag 0 and frame length 6, then the frame: slave
        // 1, function 3, register 0, one register.
        EXPECT_EQ((Bytes{0x0A, 0x80, 0x03, 0x00, 0x00, 0x00, 0x06, 0x01, 0x03, 0x00, 0x00, 0x00, 0x01}), reqs[0].payload);
    }
}

TEST_F(AcFactoryTest, AnswersThatCreateNothing)
{
    struct Case {
        const char *name;
        u8 u8Result;
        Bytes frame;
        bool bLogged;
    };
    // The cases run on one factory. That Probe still gets a request in each of them shows that the
    // answer before it did not mark the address as found.
    const Case cases[] = {
        {"no answer", 3, {}, false},
        {"checksum error", 4, {}, true},
        {"exception", 7, {1, 0x83, 2}, true},
        {"byte count 0", 0, {1, 3, 0}, false},
        {"address outside 1..1", 0, {2, 3, 2, 0, 1}, false},
        {"payload without byte count", 0, {1, 3}, false},
    };
    int iMark = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const MbSeen req = Probe();
        // Counted anew for each case, because the log keeps the lines of the earlier ones.
        const size_t uBefore = CountInLog("Modbus Recv Err Code:");
        (void)Answer(req, c.u8Result, c.frame);
        EXPECT_EQ(0, m_pManager->GetTypeEquipNum(AC_AMMETER_TYPE));
        Marker("ac factory mark " + std::to_string(++iMark));
        EXPECT_EQ(uBefore + (c.bLogged ? 1 : 0), CountInLog("Modbus Recv Err Code:"));
    }
}

TEST_F(AcFactoryTest, NewDeviceGetsNewIdAndOneRecordKnownDeviceItsOldId)
{
    u16 u16Records = 0;
    ASSERT_EQ(0, m_pManager->GetEquipInfoRecordNum(&u16Records));
    const MbSeen req = Probe();
    ASSERT_EQ(0, Answer(req, 0, {1, 3, 2, 0, 1}));
    ASSERT_EQ(1, m_pManager->GetTypeEquipNum(AC_AMMETER_TYPE));
    CIvraEquipmentBase *pEquip = nullptr;
    ASSERT_EQ(0, m_pManager->GetEquipByTypeIndex(AC_AMMETER_TYPE, 1, &pEquip));
    const u16 u16Id = pEquip->GetEquipId();
    u16 u16After = 0;
    ASSERT_EQ(0, m_pManager->GetEquipInfoRecordNum(&u16After));
    EXPECT_EQ(u16Records + 1, u16After) << "exactly one record";
    EquipInfo stRecord = {};
    // Records are numbered from 1, so the new count is also the index of the record just added.
    ASSERT_EQ(0, m_pManager->GetEquipInfoRecord(u16After, &stRecord));
    EXPECT_EQ(u16Id, stRecord.u16EquipId);
    EXPECT_EQ(AC_AMMETER_TYPE, stRecord.u16EquipTypeId);
    EXPECT_EQ(kAddr, stRecord.au8Name[0]);
    EXPECT_EQ(kAddr, m_pFactory->FoundAt(0));

    /* the address is found: no more probes, the discover-all text once */
    for (int i = 0; i < 300; ++i) {
        (void)m_pFactory->CreateEquip();
    }
    // 300 calls would have been enough for three probes.
    EXPECT_TRUE(m_port.Take().empty());
    ASSERT_TRUE(zevtest::WaitForLog("Discover All Addr Ac Ammeter"));
    Marker("ac found mark");
    EXPECT_EQ(1u, CountInLog("Discover All Addr Ac Ammeter"));
    /* a second answer for the found address creates nothing */
    ASSERT_EQ(0, Answer(req, 0, {1, 3, 2, 0, 1}));
    EXPECT_EQ(1, m_pManager->GetTypeEquipNum(AC_AMMETER_TYPE));

    /* after a restart (a new factory, the instance gone) the device comes back with its id */
    ASSERT_EQ(0, m_pManager->DeleteEquip(pEquip));
    delete pEquip;
    delete m_pFactory;
    // The found addresses live in the factory, so only a new one probes address 1 again.
    m_pFactory = new CModbusAmmeterFactory(AcAmmeter_FactoryCfg(), &kPort);
    ASSERT_EQ(0, Answer(Probe(), 0, {1, 3, 2, 0, 1}));
    ASSERT_EQ(0, m_pManager->GetEquipByTypeIndex(AC_AMMETER_TYPE, 1, &pEquip));
    EXPECT_EQ(u16Id, pEquip->GetEquipId());
    ASSERT_EQ(0, m_pManager->GetEquipInfoRecordNum(&u16Records));
    EXPECT_EQ(u16After, u16Records) << "no second record";
}

TEST_F(AcFactoryTest, FailedRecordRemovesTheInstanceAndProbesAgain)
{
    /* the equipment-info list cannot be written: a folder stands in its place */
    const std::string strList = zevtest::HostPath(EQM_EQUIP_INFO_PATH);
    (void)remove(strList.c_str());
    // A folder under the file's name makes opening the list for writing fail, whatever rights the
    // test runs with.
    ASSERT_EQ(0, mkdir(strList.c_str(), 0755));
    const MbSeen req = Probe();
    // The failure to write the record reaches the caller, and the instance already added has to be
    // taken back.
    EXPECT_NE(0, Answer(req, 0, {1, 3, 2, 0, 1}));
    EXPECT_EQ(0, m_pManager->GetTypeEquipNum(AC_AMMETER_TYPE)) << "removed again";
    EXPECT_EQ(0, m_pFactory->FoundAt(0)) << "the address is free";
    (void)Probe();   /* and probed again */
    // Removes the folder again so that later tests can write the list.
    ASSERT_EQ(0, rmdir(strList.c_str()));
}

TEST_F(AcFactoryTest, RegistrationParameters)
{
    // The first address 5 lies above the last address 4. The other refused call below uses a valid
    // range, so there it is the first argument that is rejected.
    const EquipPortCfg stBackwards = {19, 5, 4};
    EXPECT_EQ(0x8D0B, AcAmmeter_RegFactory(2, &kPort));
    EXPECT_EQ(0x8D0B, AcAmmeter_RegFactory(1, &stBackwards));
}

TEST_F(AcFactoryTest, RemovesOneFlaggedInstancePerCall)
{
    m_bDeleteRegistered = false;
    // Two addresses, so that two instances exist and one call can be seen to remove only one of
    // them.
    const EquipPortCfg stTwo = {IVRA_MODULE_PORT_MODBUS5, 1, 2};
    delete m_pFactory;
    m_pFactory = new CModbusAmmeterFactory(AcAmmeter_FactoryCfg(), &stTwo);
    for (u8 u8Slave : {1, 2}) {
        MbSeen req = Probe();
        // Address 1 has been found after the first round, so the second probe goes to address 2.
        ASSERT_EQ(u8Slave, req.Slave());
        ASSERT_EQ(0, Answer(req, 0, {u8Slave, 3, 2, 0, 1}));
    }
    ASSERT_EQ(2, m_pManager->GetTypeEquipNum(AC_AMMETER_TYPE));
    for (u16 n = 1; n <= 2; ++n) {
        CIvraEquipmentBase *pEquip = nullptr;
        ASSERT_EQ(0, m_pManager->GetEquipByTypeIndex(AC_AMMETER_TYPE, n, &pEquip));
        ASSERT_EQ(0, EquipSetU32(pEquip, AC_SIG_REMOVE, 1));
    }
    (void)m_pFactory->CreateEquip();
    EXPECT_EQ(1, m_pManager->GetTypeEquipNum(AC_AMMETER_TYPE));
    // FoundAt takes the offset from the first address: entry 0 belongs to address 1 and is free
    // again, entry 1 still holds address 2.
    EXPECT_EQ(0, m_pFactory->FoundAt(0));
    EXPECT_EQ(2, m_pFactory->FoundAt(1));
    (void)m_pFactory->CreateEquip();
    EXPECT_EQ(0, m_pManager->GetTypeEquipNum(AC_AMMETER_TYPE));
    EXPECT_EQ(0, m_pFactory->FoundAt(1));
}

TEST_F(AcFactoryTest, RemovalClosesTheInstancesEightyFourPerformanceItems)
{
    m_bDeleteRegistered = false;
    ASSERT_EQ(0, Answer(Probe(), 0, {1, 3, 2, 0, 1}));
    CIvraEquipmentBase *pEquip = nullptr;
    ASSERT_EQ(0, m_pManager->GetEquipByTypeIndex(AC_AMMETER_TYPE, 1, &pEquip));
    const u16 u16Id = pEquip->GetEquipId();
    /* every item of every row holds a value */
    for (const AmmeterPerfRow &row : g_astAcPerfRows) {
        // The mask of a row names several periods, so one report opens an item for each of them.
        const PerfReport stKey = {u16Id, row.u16PerfId, row.u32PeriodMask};
        const float fValue = 1.5f;
        ASSERT_EQ(0, m_pPerf->ReportValue(&stKey, row.u8Kind, &fValue, row.u8Class));
    }
    // Tries all 32 period numbers rather than those of the row's mask, so an item under an
    // unexpected period would be counted too.
    auto items = [&] {
        size_t n = 0;
        for (const AmmeterPerfRow &row : g_astAcPerfRows) {
            for (u8 u8Period = 0; u8Period < 32; ++u8Period) {
                n += (m_pPerf->FindEntry(u16Id, row.u16PerfId, u8Period) != nullptr) ? 1 : 0;
            }
        }
        return n;
    };
    // 16 * 4 + 4 * 5 = 84. Checked before the removal, or the zero afterwards would prove nothing.
    ASSERT_EQ(84u, items()) << "16 rows of 4 periods, 4 rows of 5";
    ASSERT_EQ(0, EquipSetU32(pEquip, AC_SIG_REMOVE, 1));
    (void)m_pFactory->CreateEquip();
    EXPECT_EQ(0, m_pManager->GetTypeEquipNum(AC_AMMETER_TYPE));
    EXPECT_EQ(0u, items());
}

/* ---- the equipment ---- */

TEST_F(AcAmmeterTest, PacingPauseThenABlockEvery26RunsInOrder)
{
    CAcAmmeterEquipment *p = Make();
    m_port.regs[kAddr] = HealthyDevice();
    // The eight requests are due at runs 75, 101, 127, 153, 179, 205, 231 and 281. The sum gives
    // 282 runs, the last one showing that nothing follows at once.
    const auto sent = Run(p, 75 + 26 * 6 + 50 + 1, true);
    /* the default 3 channels: blocks 0..6 */
    const u16 au16Reg[] = {0x300, 0x000, 0x06C, 0x100, 0x00C, 0x024, 0x03C, 0x300};
    // The first block reads 0x300 to 0x308; the last entry is that block again, at the start of
    // the second round.
    const u16 au16Count[] = {9, 12, 5, 2, 24, 24, 24, 9};
    ASSERT_EQ(8u, sent.size());
    for (size_t i = 0; i < sent.size(); ++i) {
        const MbSeen &req = sent[i].second;
        EXPECT_EQ(IVRA_MSG_PORT_MB_WRITE, req.u16Type);
        EXPECT_EQ(i, req.u16Seq) << "sequence counted up";
        EXPECT_EQ(p->GetEquipId(), req.Key());
        EXPECT_EQ(au16Reg[i], req.Register());
        EXPECT_EQ(au16Reg[i], req.Tag());
        EXPECT_EQ(au16Count[i], req.Count());
        EXPECT_EQ(3, req.Function());
        EXPECT_EQ(3, req.payload[2]) << "time-out 3";
    }
    /* 50 runs of pause, then 26 per block; after the cycle the first block at the 50th run */
    EXPECT_EQ(75u, sent[0].first);
    for (size_t i = 1; i < 7; ++i) {
        EXPECT_EQ(sent[i - 1].first + 26, sent[i].first) << i;
    }
    EXPECT_EQ(sent[6].first + 50, sent[7].first);
    // Without the answers the counter would have passed 100 long before run 282.
    EXPECT_LT(p->GetSilentRuns(), 100u) << "answered all along";
}

TEST_F(AcAmmeterTest, WaitingEndsAfter50RunsAndFailureStretchesTheInterval)
{
    CAcAmmeterEquipment *p = Make();
    // The requests are taken from the port but not answered, so the instance goes through waiting,
    // giving up and finally failing.
    const auto sent = Run(p, 400, false);
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(75u, sent[0].first);
    /* the wait ends at run 125; the counter reached 26 at 101 (nothing sent), next at 127 */
    EXPECT_EQ(127u, sent[1].first);
    /* from run 150 the interval is 75: a block every 76 runs while nothing is awaited */
    EXPECT_EQ(0x300, sent[1].second.Register()) << "no answer: the block is not advanced";
    // Starts at 2 because the gap between the first two requests, 127 - 75 = 52, lies before the
    // failure.
    for (size_t i = 2; i < sent.size(); ++i) {
        EXPECT_GE(sent[i].first - sent[i - 1].first, 76u);
    }
}

TEST_F(AcAmmeterTest, ScalingOfFrequencyVoltageAndChannelCurrent)
{
    CAcAmmeterEquipment *p = Make();
    m_port.regs[kAddr] = HealthyDevice();
    m_port.regs[kAddr][0x000] = 49600;
    m_port.regs[kAddr][0x00C] = 1234;   /* channel 1 L1 */
    // Goes over the bus as 0xFF06 and would come out as a large positive power if it were read
    // unsigned.
    m_port.regs[kAddr][0x00F] = static_cast<u16>(-250);   /* channel 1 active power, s16 */
    m_port.regs[kAddr][0x01C] = 0x0001;  /* channel 1 consumption, u32 high word */
    m_port.regs[kAddr][0x01D] = 0x86A0;  /* 100000 */
    m_port.regs[kAddr][0x06E] = 0x8000;  /* 0x1095 u32 0x80000000 unsigned */
    m_port.regs[kAddr][0x06F] = 0x0000;
    // When channel 2 is asked for at 0x024, the common blocks, the version block and channel 1
    // have been answered, so the signals checked below are set.
    ASSERT_TRUE(RunUntilQueried(p, 0x024));
    EXPECT_FLOAT_EQ(50.0f, F(p, 0x1002)) << "49.6 Hz rounded";
    EXPECT_NEAR(230.1f, F(p, 0x1008), 1e-3);
    EXPECT_NEAR(12.34f, F(p, 0x1014), 1e-4) << "1234 x 0.001 x current ratio 10";
    EXPECT_NEAR(-2.5f, F(p, 0x1017), 1e-5) << "-250 x 0.001 x 1 x 10";
    // 100000 x 0.001 x 10 = 1000.
    EXPECT_NEAR(1000.0f, F(p, 0x1030), 1e-2);
    // 0x80000000 x 0.01 is about 21474836; read as signed it would be negative. The tolerance
    // leaves room for the coarse steps of a float of that size.
    EXPECT_NEAR(2147483648.0f * 0.01f, F(p, 0x1095), 100.0f) << "unsigned";
    EXPECT_EQ(7u, U32(p, AC_SIG_MODEL) & 0xFFFF);
    char acText[AC_TEXT_LEN + 1] = {};
    ASSERT_EQ(0, p->GetSigValue(AC_SIG_VERSION, acText));
    EXPECT_STREQ("V1.23.34", acText);
    EXPECT_EQ(0u, U32(p, AMMETER_SIG_COMM) & 0xFFFF);
}

TEST_F(AcAmmeterTest, ConfigurationRegisterOffItsValueIsWrittenBackAlone)
{
    CAcAmmeterEquipment *p = Make();
    m_port.regs[kAddr] = HealthyDevice();
    // The required value is 10.
    m_port.regs[kAddr][0x308] = 5;
    ASSERT_TRUE(RunUntilQueried(p, 0x300));
    // Copied because the next RunUntilQueried overwrites m_pending.
    const MbSeen block0 = m_pending;
    m_port.Serve(To(p), block0);
    /* the write of 10 to 0x308 (frame 01 06 03 08 00 0A), nothing else */
    std::vector<MbSeen> reqs = m_port.Take();
    ASSERT_EQ(1u, reqs.size());
    // The first 7 payload bytes are the port's header, so the frame begins at byte 7.
    EXPECT_EQ((Bytes{0x01, 0x06, 0x03, 0x08, 0x00, 0x0A}), Bytes(reqs[0].payload.begin() + 7, reqs[0].payload.end()));
    EXPECT_EQ(0x308, reqs[0].Tag());
    EXPECT_EQ(6, reqs[0].payload[6]);
    m_port.Serve(To(p), reqs[0]);
    // The stub has carried out the write in its register table, so the next read of the block
    // returns 10.
    EXPECT_EQ(10, m_port.regs[kAddr][0x308]);
    ASSERT_TRUE(zevtest::WaitForLog("write sigid[0x0008]:[10]"));
    /* the next request is block 1: 01 03 00 00 00 0C */
    ASSERT_TRUE(RunUntilQueried(p, 0x000, 30));
    EXPECT_EQ(12, m_pending.Count());
    // The write does not touch the copy; it stays at 5 until the block is read again.
    EXPECT_EQ(5, p->GetCfgCopy(8)) << "the copy holds what was read";
}

TEST_F(AcAmmeterTest, EveryRequiredRegisterIsKept)
{
    CAcAmmeterEquipment *p = Make();
    m_port.regs[kAddr] = HealthyDevice();
    // Four kept registers are off at once, and 0x302 differs too but must not be corrected.
    m_port.regs[kAddr][0x301] = 4;
    m_port.regs[kAddr][0x303] = 2;
    m_port.regs[kAddr][0x305] = 0;
    m_port.regs[kAddr][0x307] = 3;
    m_port.regs[kAddr][0x302] = 9;   /* only stored */
    ASSERT_TRUE(RunUntilQueried(p, 0x300));
    m_port.Serve(To(p), m_pending);
    std::vector<MbSeen> reqs = m_port.Take();
    ASSERT_EQ(4u, reqs.size());
    // The writes come in ascending register order, one request per register.
    const u16 au16Reg[] = {0x301, 0x303, 0x305, 0x307};
    const u16 au16Val[] = {0, 0, 1, 1};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(6, reqs[i].Function());
        EXPECT_EQ(au16Reg[i], reqs[i].Register());
        // In a function 6 frame the word after the register is the value, so Count() returns what
        // is written.
        EXPECT_EQ(au16Val[i], reqs[i].Count());
    }
    EXPECT_EQ(9, p->GetCfgCopy(2));
}

TEST_F(AcAmmeterTest, MissingVersionBlockShowsDashesAndTheCycleGoesOn)
{
    CAcAmmeterEquipment *p = Make();
    m_port.regs[kAddr] = HealthyDevice();
    // Only the first of the block's two registers is taken away, yet model and version both count
    // as missing.
    m_port.regs[kAddr].erase(0x100);
    ASSERT_TRUE(RunUntilQueried(p, 0x100));
    m_port.Serve(To(p), m_pending);
    EXPECT_EQ(0xFFFFu, U32(p, AC_SIG_MODEL) & 0xFFFF);
    char acText[AC_TEXT_LEN + 1] = {};
    ASSERT_EQ(0, p->GetSigValue(AC_SIG_VERSION, acText));
    EXPECT_STREQ("--", acText);
    // The blocks run 0x300, 0x000, 0x06C, 0x100, 0x00C, so index 4 is channel 1: the cursor moved
    // on although the version block failed.
    EXPECT_EQ(4, p->GetBlockIndex());
    ASSERT_TRUE(RunUntilQueried(p, 0x00C, 30)) << "channel 1 next";
}

TEST_F(AcAmmeterTest, SilenceFailsAt150RunsAndInvalidatesEvery150)
{
    CAcAmmeterEquipment *p = Make();
    // Set by hand, as no answer arrives in this test; without a valid value the invalidation could
    // not be seen.
    ASSERT_EQ(0, EquipSetFloat(p, 0x1014, 3.0f));
    for (u32 i = 1; i < 150; ++i) {
        (void)p->Run();
    }
    EXPECT_EQ(0u, U32(p, AMMETER_SIG_COMM) & 0xFFFF) << "run 149";
    EXPECT_FLOAT_EQ(3.0f, F(p, 0x1014));
    // The alarm follows the signal only when its expression is evaluated, so this is needed before
    // each look at the alarm.
    Evaluate(p);
    EXPECT_FALSE(EquipAlarmActive(p, AC_AMMETER_ALARM_COMM));
    (void)p->Run();
    EXPECT_EQ(1u, U32(p, AMMETER_SIG_COMM) & 0xFFFF) << "run 150";
    Evaluate(p);
    EXPECT_TRUE(EquipAlarmActive(p, AC_AMMETER_ALARM_COMM)) << "Ac Meter Communicate Fail";
    EXPECT_TRUE(Invalid(p, 0x1014));
    EXPECT_TRUE(Invalid(p, 0x1002));
    EXPECT_EQ(0xFFFFu, U32(p, AC_SIG_MODEL) & 0xFFFF);
    EXPECT_EQ(AMMETER_INTERVAL_FAILED, p->GetQueryInterval());
    // A fresh value after the first invalidation makes the second one visible. 150 + 149 runs lead
    // to run 299, where it must still hold.
    ASSERT_EQ(0, EquipSetFloat(p, 0x1014, 4.0f));
    for (u32 i = 0; i < 149; ++i) {
        (void)p->Run();
    }
    EXPECT_FLOAT_EQ(4.0f, F(p, 0x1014)) << "run 299";
    (void)p->Run();
    EXPECT_TRUE(Invalid(p, 0x1014)) << "run 300";
    (void)m_port.Take();
    // Makes sure the log is complete up to here, so a second line for the invalidation at run 300
    // would be counted.
    Marker("ac silence mark");
    EXPECT_EQ(1u, CountInLog("Addr 1 Comm Break")) << "once per failure";
}

TEST_F(AcAmmeterTest, ConsumptionReportsTheIncreaseFromTheSecondSample)
{
    CAcAmmeterEquipment *p = Make();
    m_port.regs[kAddr] = HealthyDevice();
    m_port.regs[kAddr][0x01D] = 1000;   /* 1000 x 0.001 x 10 = 10 kWh */
    m_port.regs[kAddr][0x012] = 500;    /* power factor 0.5 */
    // Stops before channel 1 is answered, so the first sample is the one served in the next line.
    ASSERT_TRUE(RunUntilQueried(p, 0x00C));
    m_port.Serve(To(p), m_pending);
    float f = 0;
    EXPECT_FALSE(PerfValue(p->GetEquipId(), 0x3017, 6, &f)) << "the first sample reports nothing";
    // The power factor is reported as a plain value, 500 x 0.001 = 0.5, so one sample is enough,
    // unlike for the consumption.
    ASSERT_TRUE(PerfValue(p->GetEquipId(), 0x3001, 7, &f));
    EXPECT_FLOAT_EQ(0.5f, f);
    m_port.regs[kAddr][0x01D] = 1250;   /* 12.5 kWh */
    // Runs through a whole round of blocks until channel 1 is asked for again.
    ASSERT_TRUE(RunUntilQueried(p, 0x00C));
    m_port.Serve(To(p), m_pending);
    ASSERT_TRUE(PerfValue(p->GetEquipId(), 0x3017, 6, &f));
    // 12.5 - 10 = 2.5: the increase is reported, not the meter reading.
    EXPECT_NEAR(2.5f, f, 1e-4);
}

TEST_F(AcAmmeterTest, EnergyResetEndsWithTheThirdGoodAnswer)
{
    CAcAmmeterEquipment *p = Make();
    m_port.regs[kAddr] = HealthyDevice();
    u32 u32Zero = 0;
    ASSERT_EQ(0, p->StartSetSigRequest(0, AC_SIG_ENERGY_RESET, 4, &u32Zero));
    std::vector<MbSeen> reqs = m_port.Take();
    // The three writes leave together, without waiting for one another's answers.
    ASSERT_EQ(3u, reqs.size());
    const u16 au16Reg[] = {0x302, 0x309, 0x302};
    const u16 au16Val[] = {1, 0, 0};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(au16Reg[i], reqs[i].Register());
        EXPECT_EQ(au16Val[i], reqs[i].Count());
    }
    SetSigRequestInfo stReq = {};
    m_port.Serve(To(p), reqs[0]);
    m_port.Serve(To(p), reqs[1]);
    // GetSetSigRequest returns 0 as long as the request is still pending.
    EXPECT_EQ(0, p->GetSetSigRequest(AC_SIG_ENERGY_RESET, &stReq)) << "pending after two answers";
    m_port.Serve(To(p), reqs[2]);
    EXPECT_NE(0, p->GetSetSigRequest(AC_SIG_ENERGY_RESET, &stReq)) << "finished by the third";
}

TEST_F(AcAmmeterTest, SettingsWriteTheirRegisters)
{
    CAcAmmeterEquipment *p = Make();
    struct Case {
        u16 u16Sig;
        u32 u32Value;
        u16 u16Reg;
    };
    // The signal numbers are consecutive but the registers are not, so each pair is checked on its
    // own.
    const Case cases[] = {{0x2001, 7, 0x300}, {0x2002, 3, 0x301}, {0x2003, 2, 0x303},
                          {0x2004, 4, 0x304}, {0x2005, 20, 0x307}, {0x2006, 50, 0x308}};
    for (const Case &c : cases) {
        EXPECT_EQ(0, p->SetSig(p->GetEquipId(), c.u16Sig, &c.u32Value));
        std::vector<MbSeen> reqs = m_port.Take();
        ASSERT_EQ(1u, reqs.size()) << std::hex << c.u16Sig;
        EXPECT_EQ(6, reqs[0].Function());
        EXPECT_EQ(c.u16Reg, reqs[0].Register());
        EXPECT_EQ(c.u16Reg, reqs[0].Tag());
        // For a write, Count() is the written value; it reaches the register unscaled.
        EXPECT_EQ(c.u32Value, reqs[0].Count());
    }
    const u32 u32One = 1;
    EXPECT_EQ(0, p->SetSig(p->GetEquipId(), AC_SIG_CHANNELS, &u32One));
    // Four blocks are common and one is added per channel: 4 + 1 = 5, against 7 with the default 3
    // channels.
    EXPECT_EQ(5, p->GetBlockCount()) << "blocks 0..4";
    const u32 u32Five = 5;
    // The call still returns 0; a value out of range is ignored without an error.
    EXPECT_EQ(0, p->SetSig(p->GetEquipId(), AC_SIG_CHANNELS, &u32Five));
    EXPECT_EQ(5, p->GetBlockCount()) << "outside 1..4: unchanged";
    // The number of channels is kept in the model only, and nothing is written to the device.
    EXPECT_TRUE(m_port.Take().empty());
}

TEST_F(AcAmmeterTest, DeleteRaisesTheRemovalFlag11RunsLater)
{
    CAcAmmeterEquipment *p = Make();
    const u32 u32Zero = 0;
    // The value 0 starts the countdown as well: the setting itself is the command.
    ASSERT_EQ(0, p->SetSig(p->GetEquipId(), AC_SIG_DELETE, &u32Zero));
    for (int i = 0; i < 10; ++i) {
        (void)p->Run();
    }
    EXPECT_EQ(0u, U32(p, AC_SIG_REMOVE));
    (void)p->Run();
    // The factory looks for this flag in CreateEquip and then removes the instance; the model only
    // raises it.
    EXPECT_EQ(1u, U32(p, AC_SIG_REMOVE));
}

/* Answers that must not change a signal nor be read beyond their bytes. */
TEST_F(AcAmmeterTest, MalformedAnswersChangeNothing)
{
    CAcAmmeterEquipment *p = Make();
    m_port.regs[kAddr] = HealthyDevice();
    // Leaves the block at 0x000 open, so the answers below meet a model that is waiting for just
    // this block.
    ASSERT_TRUE(RunUntilQueried(p, 0x000));
    const MbSeen req = m_pending;
    const u16 u16Id = p->GetEquipId();
    // Taken as raw bits, so that the comparison is exact even if the signal holds no valid value.
    const u32 u32Before02 = U32(p, 0x1002);
    const u32 u32Before11 = U32(p, 0x1011);
    // 0x1111 differs from the device's registers, so a decoded answer would change the signals.
    const std::vector<u16> twelve(12, 0x1111);
    Bytes full = modeltest::ReadFrame(kAddr, twelve);
    struct Case {
        const char *name;
        MsgHead *pstMsg;
    };
    // The byte count still says 24, but only 7 data bytes are left after the 3 bytes of the head.
    Bytes shortFrame(full.begin(), full.begin() + 10);
    Bytes wrongFn = full;
    wrongFn[1] = 4;
    Bytes otherSlave = full;
    otherSlave[0] = 9;
    // Consistent in itself, with 5 registers and byte count 10, but the block tagged 0x000 needs
    // 24 bytes.
    Bytes countMismatch = modeltest::ReadFrame(kAddr, std::vector<u16>(5, 0x1111));
    const Case cases[] = {
        {"payload shorter than the head", modeltest::RawMessage(IVRA_MSG_PORT_MB_WRITE, {static_cast<u8>(u16Id), 0, 0, 0, 0})},
        {"byte count beyond the payload", modeltest::MbAnswer(req.u16Type, req.u16Seq, u16Id, 0x000, 0, shortFrame)},
        {"frame length beyond the payload",
         modeltest::RawMessage(IVRA_MSG_PORT_MB_WRITE, {static_cast<u8>(u16Id), 0, 0, 0, 0, 200, kAddr, 3, 24, 1, 2})},
        {"byte count of another block", modeltest::MbAnswer(req.u16Type, req.u16Seq, u16Id, 0x000, 0, countMismatch)},
        {"wrong function", modeltest::MbAnswer(req.u16Type, req.u16Seq, u16Id, 0x000, 0, wrongFn)},
        {"another slave", modeltest::MbAnswer(req.u16Type, req.u16Seq, u16Id, 0x000, 0, otherSlave)},
        {"unknown tag", modeltest::MbAnswer(req.u16Type, req.u16Seq, u16Id, 0x0555, 0, full)},
        {"result 2", modeltest::MbAnswer(req.u16Type, req.u16Seq, u16Id, 0x000, 2, {})},
        {"result 3", modeltest::MbAnswer(req.u16Type, req.u16Seq, u16Id, 0x000, 3, {})},
        {"result 4", modeltest::MbAnswer(req.u16Type, req.u16Seq, u16Id, 0x000, 4, full)},
        {"result 6", modeltest::MbAnswer(req.u16Type, req.u16Seq, u16Id, 0x000, 6, full)},
        {"result 7", modeltest::MbAnswer(req.u16Type, req.u16Seq, u16Id, 0x000, 7, {kAddr, 0x83, 2})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Read again for each case, as the answers go to one instance one after the other.
        const u16 u16Index = p->GetBlockIndex();
        (void)modeltest::ModbusPortStub::Deliver(To(p), c.pstMsg);
        EXPECT_EQ(u32Before02, U32(p, 0x1002));
        EXPECT_EQ(u32Before11, U32(p, 0x1011));
        EXPECT_EQ(u16Index, p->GetBlockIndex()) << "the block is read again";
    }
    // A refused answer does not trigger a new request from within the handler; asking again is
    // left to the pacing in Run.
    EXPECT_TRUE(m_port.Take().empty());
}

}  // namespace
