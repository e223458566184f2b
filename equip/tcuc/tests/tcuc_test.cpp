/* The TCUC model: decoding, writes, failure, battery supervision, clear command, labels and exceptions. */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "batt_equip_factory.h"
#include "batt_group_equip.h"
#include "ivra_public.h"
#include "ivra_sys_maintain_mgr.h"
#include "mb_unit_bus.h"
#include "system_equip_factory.h"
#include "tcuc_equip.h"

namespace mbtest {
namespace {

constexpr u16 kId = 0x1201;
constexpr u8 kAddr = 36;

// Works on one CTcuc at address 36 without its factory. Tests either deliver register answers and
// look at the decoded signals, or set signals directly and call the battery check. The unit starts
// in the failed state, so tests that need a working one call Recover() first.
class TcucTest : public MbUnitTest {
protected:
    void SetUp() override
    {
        MbUnitTest::SetUp();
        /* a board clock away from the daily 23:30 clock write (2024-05-06 12:53:20), so
         * that the host's time of day never puts a write among the polls looked at */
        IVRA_SetLocalTimeMode(0);
        IVRA_SetFixedTimeSeconds(1715000000u);
        m_pUnit = Make(kId, kAddr);
        ASSERT_NE(nullptr, m_pUnit);
    }
    void TearDown() override
    {
        // The clock mode is set through a free function and not on an object of the fixture, so it
        // is put back for the tests that follow.
        IVRA_SetLocalTimeMode(1);
        MbUnitTest::TearDown();
    }
    // Builds a unit whose slot and first name byte are both its address, then registers it with
    // the equipment manager and the maintenance manager. The checks are EXPECT because ASSERT
    // cannot be used in a function that returns a value.
    CTcuc *Make(u16 u16Id, u8 u8Addr)
    {
        EquipInfo stInfo{u16Id, TCUC_TYPE, u8Addr, {u8Addr, 0}};
        CTcuc *pUnit = new CTcuc(&stInfo, IVRA_MODULE_PORT_MODBUS5, m_u32Handle);
        EXPECT_EQ(0, pUnit->Init(u8Addr));
        EXPECT_EQ(0, m_pManager->AddEquip(pUnit));
        EXPECT_EQ(0, SysMaintain_AddEquip(u16Id));
        return pUnit;
    }
    // Delivers a good read answer. The tag is the first register of the block and selects the
    // decoding; the result is 1 when the tag belongs to no block.
    u16 Read(u16 u16Tag, const std::vector<u16> &regs) { return Deliver(m_pUnit, ReadAnswer(kId, u16Tag, kAddr, regs)); }
    /* A good answer that ends the start-up failure (block 0 with the unit configured). */
    void Recover()
    {
        ASSERT_EQ(0u, Read(0x6018, {7}));
        ASSERT_FALSE(m_pUnit->IsFailed());
        (void)Requests();
    }
    // A failed ASSERT in a void helper leaves the helper only, and the test itself runs on.
    void SetF(u16 u16Sig, float f) { ASSERT_EQ(0, m_pUnit->SetSigValue(u16Sig, &f)) << std::hex << u16Sig; }
    void SetU(u16 u16Sig, u32 u) { ASSERT_EQ(0, m_pUnit->SetSigValue(u16Sig, &u)) << std::hex << u16Sig; }
    /* Taps of string 1 for cells of 13.3 V in a 53.2 V string, cell 1 off by d. */
    void Taps(float fCell1Off, float fMid = 26.6f)
    {
        SetF(0x1016, 0.0f);
        SetF(0x1029, 53.2f);
        // Cells are the differences of neighbouring taps: 53.2 - 39.9 = 13.3 V for cell 1.
        // Lowering this tap by d makes cell 1 higher and cell 2 lower by d, so one offset moves
        // two cells.
        SetF(0x1017, 39.9f - fCell1Off);
        SetF(0x1018, fMid);
        SetF(0x1019, 13.3f);
        /* the other strings even: every string is checked whatever the string number */
        for (u16 u16First : {0x1020, 0x1023, 0x1026}) {
            SetF(u16First, 39.9f);
            SetF(static_cast<u16>(u16First + 1), 26.6f);
            SetF(static_cast<u16>(u16First + 2), 13.3f);
        }
    }
    // Calls the supervision directly, so the counters advance by exactly n, independent of runs
    // and bus answers.
    void Checks(u32 n)
    {
        for (u32 i = 0; i < n; ++i) {
            m_pUnit->BatteryCheck();
        }
    }
    u32 Faults() { return U32(m_pUnit, TCUC_SIG_FAULTS); }

    CTcuc *m_pUnit = nullptr;
};

TEST_F(TcucTest, InitNamesTheUnitAndTheFirstReadIsTheConfiguredFlag)
{
    EXPECT_TRUE(m_pUnit->IsFailed());
    EXPECT_EQ(36u, U32(m_pUnit, TCUC_SIG_ADDR));
    EXPECT_EQ(1u, U32(m_pUnit, 0x2141));
    EXPECT_EQ(0u, U32(m_pUnit, 0x1119));
    EXPECT_EQ(0u, U32(m_pUnit, TCUC_SIG_COMM));
    EXPECT_EQ(1, m_pUnit->GetUnitIndex());
    (void)m_pUnit->Run();
    const std::vector<MbReq> r = Requests();
    ASSERT_EQ(1u, r.size());
    EXPECT_EQ(std::string("\x24\x03\x90\x00\x00\x01", 6), r[0].raw.substr(7));
    // A second unit shows what depends on the address: 55 is the fifth address in the probe order
    // 36, 37, 53, 54, 55, 56, hence index 5, and the signals 0x1119 and 0x2141 differ from those
    // of address 36.
    CTcuc *pCabinet = Make(0x1202, 55);
    EXPECT_EQ(1u, U32(pCabinet, 0x1119));
    EXPECT_EQ(3u, U32(pCabinet, 0x2141));
    EXPECT_EQ(5, pCabinet->GetUnitIndex());
    // Preset to a value other than 0, so that the 0 below must have been written by the call.
    u16 u16Protocol = 0x77;
    EXPECT_EQ(0, pCabinet->GetUpdateProtocol(&u16Protocol));
    EXPECT_EQ(0, u16Protocol);
}

TEST_F(TcucTest, FansOfRaw0xFFFFAreAbsentAndKeepTheirSpeed)
{
    Recover();
    std::vector<u16> regs(32, 0);
    // The block starts at 0x9001, so a register's place in the answer is its address less 0x9001,
    // here 25.
    regs[0x901A - 0x9001] = 1200;
    ASSERT_EQ(0u, Read(0x9001, regs));
    EXPECT_EQ(1200u, U32(m_pUnit, 0x1036));
    EXPECT_EQ(1u, U32(m_pUnit, 0x111F));
    EXPECT_EQ(1200u, U32(m_pUnit, 0x1111)) << "the raw speed";
    // The raw value 0xFFFF clears only the presence signal. The 1200 of the answer before stays in
    // 0x1036.
    regs[0x901A - 0x9001] = 0xFFFF;
    ASSERT_EQ(0u, Read(0x9001, regs));
    EXPECT_EQ(0u, U32(m_pUnit, 0x111F));
    EXPECT_EQ(1200u, U32(m_pUnit, 0x1036));
}

TEST_F(TcucTest, VentTemperaturesAndTheirSensorStates)
{
    struct Case {
        u16 u16Raw;
        bool bInvalid;
        float fWant;
        u32 u32State;
    };
    // Both 0x7FFE and 0x7FFF make the temperature invalid, but only 0x7FFF also turns the sensor
    // state to 0. Other values are signed: 0xFFF6 is 65526 - 65536 = -10.
    const Case kCases[] = {{0x7FFE, true, 0, 1}, {0x7FFF, true, 0, 0}, {25, false, 25.0f, 1}, {0xFFF6, false, -10.0f, 1}};
    Recover();
    for (const Case &c : kCases) {
        std::vector<u16> regs(32, 0);
        regs[1] = c.u16Raw;   /* 0x9002 */
        regs[2] = c.u16Raw;   /* 0x9003 */
        ASSERT_EQ(0u, Read(0x9001, regs));
        for (u16 u16Sig : {0x1012, 0x1118, 0x1013}) {
            if (c.bInvalid) {
                EXPECT_TRUE(Invalid(m_pUnit, u16Sig)) << std::hex << c.u16Raw << " " << u16Sig;
            } else {
                EXPECT_FLOAT_EQ(c.fWant, F(m_pUnit, u16Sig)) << std::hex << c.u16Raw << " " << u16Sig;
            }
        }
        EXPECT_EQ(c.u32State, U32(m_pUnit, 0x1120)) << std::hex << c.u16Raw;
        EXPECT_EQ(c.u32State, U32(m_pUnit, 0x1121)) << std::hex << c.u16Raw;
    }
}

TEST_F(TcucTest, VersionTextHardwareVersionAndModel)
{
    Recover();
    // The answer starts at 0x6010, so 0x0A0B is register 0x6012 and 0x0231 is 0x6013. The latter
    // is decoded twice, as a number and as a text of its hex digits without the leading zero.
    ASSERT_EQ(0u, Read(0x6010, {1, 9, 0x0A0B, 0x0231, 300}));
    char acVer[4] = {'x', 'x', 'x', 'x'};
    ASSERT_EQ(0, m_pUnit->GetSigValue(0x1116, acVer));
    // The length of 4 takes in the terminating zero. As the buffer was filled with x, this proves
    // that the terminator is written too.
    EXPECT_EQ(std::string("231", 4), std::string(acVer, 4));
    EXPECT_EQ(0x0231u, U32(m_pUnit, 0x1007));
    u8 au8Hw[2] = {};
    ASSERT_EQ(0, m_pUnit->GetSigValue(0x1006, au8Hw));
    // The two bytes of the hardware version are stored low byte first.
    EXPECT_EQ(0x0A0B, au8Hw[0] | (au8Hw[1] << 8));
    EXPECT_EQ(1u, U32(m_pUnit, 0x1004));
    // Each register holds two characters, high byte first: 0x5443 is T and C.
    ASSERT_EQ(0u, Read(0x600B, {0x5443, 0x4443, 0x2D31, 0, 0}));   /* "TCDC-1" */
    EXPECT_EQ(1u, U32(m_pUnit, 0x1117));
    ASSERT_EQ(0u, Read(0x600B, {0x5443, 0x5543, 0, 0, 0}));         /* "TCUC" */
    EXPECT_EQ(0u, U32(m_pUnit, 0x1117));
    EXPECT_EQ(1u, Read(0x1234, {1})) << "a read of no block";
}

/* The single writes and the clock write that the re-application sends, in order. */
std::vector<std::pair<u16, u16>> Writes(const std::vector<MbReq> &r)
{
    std::vector<std::pair<u16, u16>> out;
    for (const MbReq &q : r) {
        // For a single write (function 6) the count field of the request holds the value written.
        // For a block write (function 16) the pair takes the number of registers instead. Reads
        // are left out.
        if (q.function == 6) {
            out.push_back({q.reg, q.count});
        } else if (q.function == 16) {
            out.push_back({q.reg, static_cast<u16>(q.values.size())});
        }
    }
    return out;
}

TEST_F(TcucTest, TheFirstReadOfTheConfiguredFlagReappliesTheSettingsAndTheClockWhenAsked)
{
    IVRA_SetLocalTimeMode(0);
    IVRA_SetFixedTimeSeconds(1715038200u);   /* 2024-05-06 23:30:00 */
    SetU(0x2142, 1);
    SetU(0x2007, 1);
    // The first answer triggers the writes even though it is 1, which says that the unit is
    // configured. From then on a 1 sends nothing and a 0 sends the whole set again.
    ASSERT_EQ(0u, Read(0x9000, {1}));
    const std::vector<MbReq> r = Requests();
    const std::vector<std::pair<u16, u16>> want = {{0x7004, 1}, {0x7005, 0}, {0x7006, 1}, {0x7008, 1}, {0x7009, 1},
                                                   {0x702B, 1}, {0x702C, 1}, {0x9000, 1}, {0x704D, 6}};
    EXPECT_EQ(want, Writes(r));
    // The total equals the number of writes, so no read slipped in between them and the clock
    // write is the last request, r[8].
    ASSERT_EQ(9u, r.size());
    EXPECT_EQ((std::vector<u16>{2024, 5, 6, 23, 30, 0}), r[8].values);
    EXPECT_EQ(1u, U32(m_pUnit, 0x2095));
    /* later only a 0 does */
    ASSERT_EQ(0u, Read(0x9000, {1}));
    EXPECT_TRUE(Requests().empty());
    ASSERT_EQ(0u, Read(0x9000, {0}));
    EXPECT_EQ(9u, Requests().size());
    // The request in 0x2142 is looked at on each answer: with it cleared even a 0 writes nothing.
    SetU(0x2142, 0);
    ASSERT_EQ(0u, Read(0x9000, {0}));
    EXPECT_TRUE(Requests().empty()) << "not asked to re-apply";
}

TEST_F(TcucTest, AClockSetOfZeroWritesTheStartOf1970AndTheResetRegisterHasTheLongerTimeOut)
{
    Recover();
    ASSERT_EQ(0u, SetRequest(m_pUnit, {{0x2078, 0}}));
    std::vector<MbReq> r = Requests();
    ASSERT_EQ(1u, r.size());
    EXPECT_EQ(16, r[0].function);
    EXPECT_EQ(0x704D, r[0].reg);
    EXPECT_EQ((std::vector<u16>{1970, 1, 1, 0, 0, 0}), r[0].values);
    ASSERT_EQ(0u, SetRequest(m_pUnit, {{0x2083, 21930}}));
    r = Requests();
    ASSERT_EQ(1u, r.size());
    EXPECT_EQ(0x8003, r[0].reg);
    EXPECT_EQ(12, r[0].timeout);
    // The fraction is cut towards zero, giving -12 and not -13, and goes out as the 16-bit two's
    // complement 0xFFF4.
    ASSERT_EQ(0u, SetRequestF(m_pUnit, {{0x2002, -12.7f}}));
    r = Requests();
    ASSERT_EQ(1u, r.size());
    EXPECT_EQ(0x7001, r[0].reg);
    EXPECT_EQ(static_cast<u16>(-12), r[0].count) << "truncated";
    EXPECT_EQ(8, r[0].timeout);
}

TEST_F(TcucTest, FailureInvalidatesTheReadingsAndRefusesTheMirroredSettings)
{
    Recover();
    // These two readings get a value first, so that the failure visibly changes them: 0x1101
    // becomes invalid, while 0x1081 goes to 0 and stays readable.
    SetF(0x1101, 26.0f);
    SetU(0x1081, 5);
    // No answer is delivered during these runs. The failure is declared after 250 of them, so 251
    // is just past the limit.
    RunN(m_pUnit, 251);
    EXPECT_EQ(1u, U32(m_pUnit, TCUC_SIG_COMM));
    for (u16 u16Sig : {0x1012, 0x1013, 0x1118, 0x1085, 0x1100, 0x1101, 0x1104, 0x1031, 0x1036, 0x1004}) {
        EXPECT_TRUE(Invalid(m_pUnit, u16Sig)) << std::hex << u16Sig;
    }
    EXPECT_EQ(0u, U32(m_pUnit, 0x1081));
    (void)Requests();
    // While the unit is failed, SetSig refuses these two signals with 1 and puts nothing on the
    // bus. A single good answer afterwards ends the failure.
    u32 u32One = 1;
    EXPECT_EQ(1, m_pUnit->SetSig(kId, 0x2138, &u32One));
    EXPECT_EQ(1, m_pUnit->SetSig(kId, 0x2139, &u32One));
    EXPECT_TRUE(Requests().empty());
    ASSERT_EQ(0u, Read(0x6018, {3}));
    EXPECT_EQ(0u, U32(m_pUnit, TCUC_SIG_COMM));
    EXPECT_EQ(36u, U32(m_pUnit, 0x1084));
}

TEST_F(TcucTest, TheFirstCompletePassSetsItsSignal)
{
    Recover();
    // Every request is answered with as many registers as it asked for, until 0x2140 is set. The
    // bound of 8 rounds of 7 runs makes a pass that never completes fail the test instead of
    // hanging it.
    for (int i = 0; i < 8 && U32(m_pUnit, 0x2140) == 0; ++i) {
        RunN(m_pUnit, 7);
        for (const MbReq &q : Requests()) {
            ASSERT_EQ(0u, Read(q.tag, std::vector<u16>(q.count, 1)));
        }
    }
    EXPECT_EQ(1u, U32(m_pUnit, 0x2140));
}

/* ---- battery supervision ---- */

TEST_F(TcucTest, ACellAtAQuarterOfTheStringIsNeverImbalanced)
{
    SetU(TCUC_SIG_STRINGS, 1);
    Taps(0.0f);
    // Far more than the 41 checks a finding needs, so a cell wrongly taken as imbalanced would
    // have set its bit by now.
    Checks(100);
    EXPECT_FLOAT_EQ(53.2f, m_pUnit->GetBattState().fTotal);
    EXPECT_NEAR(13.3f, F(m_pUnit, 0x1085), 1e-4);
    EXPECT_NEAR(26.6f, F(m_pUnit, 0x1101), 1e-4);
    EXPECT_EQ(0u, Faults());
}

TEST_F(TcucTest, ACellOffByMoreThanTheThresholdSetsItsBitOnThe41stFinding)
{
    struct Case {
        float fOff;
        bool bBits;
    };
    /* threshold 20 % of 53.2 V / 4: 2.66 V */
    for (const Case &c : {Case{2.60f, false}, Case{2.70f, true}}) {
        SetU(TCUC_SIG_FAULTS, 0);
        SetU(TCUC_SIG_STRINGS, 1);
        Taps(c.fOff);
        Checks(40);
        EXPECT_EQ(0u, Faults()) << c.fOff << ": not before the 41st";
        Checks(1);
        /* cell 1 is high by the offset, cell 2 low by it */
        EXPECT_EQ(c.bBits ? 0x3u : 0u, Faults()) << c.fOff;
    }
    /* the bits stay latched when the cells are even again */
    Taps(0.0f);
    Checks(50);
    EXPECT_EQ(0x3u, Faults());
}

TEST_F(TcucTest, MidPointModeChecksTheMidPointAgainstHalfTheString)
{
    SetU(TCUC_SIG_STRINGS, 1);
    SetU(TCUC_SIG_MODE, 1);
    // The mid-point of 32.0 V is 5.4 V off half the string, just above the limit. Cells 2 and 3
    // are then off by as much, at 7.9 V and 18.7 V, yet bits 0 to 15 must stay clear in this mode.
    Taps(0.0f, 26.6f + 5.4f);   /* 20 % of 26.6 V is 5.32 V */
    Checks(41);
    // Bit 16 is the mid-point of string 1. Bits 21 to 24 report missing strings and are masked
    // out, since they are not the subject here.
    EXPECT_EQ(1u << 16, Faults() & ~(0xFu << 21));
}

TEST_F(TcucTest, NoStringNumberNoChecks)
{
    // With 0 strings the check returns without computing anything. The offset of 5 V would
    // otherwise be well above the threshold, and the 1.5 in 0x1101 would be overwritten.
    SetU(TCUC_SIG_STRINGS, 0);
    SetF(0x1101, 1.5f);
    Taps(5.0f);
    Checks(60);
    EXPECT_EQ(0u, Faults());
    EXPECT_FLOAT_EQ(1.5f, F(m_pUnit, 0x1101)) << "nothing computed";
}

TEST_F(TcucTest, AStringIsPresentAfter42GoodChecksAndMissingAfter40LowOnes)
{
    SetU(TCUC_SIG_STRINGS, 1);
    Taps(0.0f);
    Checks(41);
    EXPECT_EQ(0, m_pUnit->GetBattState().au8Present[0]);
    Checks(1);
    EXPECT_EQ(1, m_pUnit->GetBattState().au8Present[0]);
    // Imbalance bits of string 1 are set by hand, to show that reporting the string as missing in
    // bit 21 also takes them away.
    SetU(TCUC_SIG_FAULTS, 0xF | (1u << 16));
    Taps(0.0f, 4.0f);
    Checks(39);
    EXPECT_EQ(0u, Faults() & (1u << 21));
    Checks(1);
    EXPECT_EQ(1u << 21, Faults() & ((1u << 21) | 0xF | (1u << 16))) << "missing, its imbalance bits cleared";
    Taps(0.0f);
    // The way back takes the same 42 good checks as the first detection: after 41 of them bit 21
    // is still set.
    Checks(41);
    EXPECT_NE(0u, Faults() & (1u << 21));
    Checks(1);
    EXPECT_EQ(0u, Faults() & (1u << 21)) << "present again";
}

TEST_F(TcucTest, AStringWithoutMeasuredTapsIsNeitherLowNorStable)
{
    SetU(TCUC_SIG_STRINGS, 1);
    Taps(0.0f);
    // One invalid tap is enough to stop both counters, so in 100 checks the string becomes neither
    // present nor missing.
    ASSERT_EQ(0, m_pUnit->SetSigInvalid(0x1018));
    Checks(100);
    EXPECT_EQ(0, m_pUnit->GetBattState().au8Present[0]);
    EXPECT_EQ(0u, m_pUnit->GetBattState().au32Stable[0]);
    EXPECT_EQ(0u, m_pUnit->GetBattState().au32Low[0]);
}

TEST_F(TcucTest, ABlockFourAnswerRunsFourteenChecks)
{
    Recover();
    SetU(TCUC_SIG_STRINGS, 1);
    std::vector<u16> regs(32, 0);
    // Voltages arrive in hundredths of a volt: 5320 is 53.20 V.
    regs[0x9013 - 0x9001] = 5320;   /* 0x1029 53.20 V */
    regs[0x9007 - 0x9001] = 3990;   /* 0x1017 */
    regs[0x9008 - 0x9001] = 2660;
    regs[0x9009 - 0x9001] = 1330;
    // A mid-point tap of 0 keeps the checks made before its decoding from counting as stable: 14 -
    // 2 = 12.
    SetF(0x1018, 0.0f);
    ASSERT_EQ(0u, Read(0x9001, regs));
    /* fourteen checks, the first two before the mid-point tap 0x1018 was decoded */
    EXPECT_EQ(12u, m_pUnit->GetBattState().au32Stable[0]);
    EXPECT_NEAR(13.3f, F(m_pUnit, 0x1088), 1e-3);
}

// Adds a system equipment and a battery string around the unit, for behaviour that depends on
// other equipment: string alarms that suppress findings and system settings that are mirrored to
// the unit.
class TcucSiteTest : public TcucTest {
protected:
    void SetUp() override
    {
        TcucTest::SetUp();
        // The battery group keeps static state that outlives a test, so it is reset before the
        // group is created again.
        CBattGroupEquipment::ResetStatics();
        ASSERT_EQ(0, m_sysFactory.CreateEquip());
        CIvraEquipmentBase *pSystem = m_sysFactory.GetEquip();
        ASSERT_EQ(0, EquipSetU32(pSystem, 0x2415, 1));
        ASSERT_EQ(0, EquipSetU32(pSystem, 0x2022, 1));
        ASSERT_EQ(0, m_battFactory.CreateEquip());
        ASSERT_NE(nullptr, m_battFactory.GetGroup());
        // The order matters: the first factory call creates the group, the capacity cycle runs on
        // it, and only the second call creates the strings whose id is fetched below.
        m_battFactory.GetGroup()->CapacityCycle();
        ASSERT_EQ(0, m_battFactory.CreateEquip()) << "the strings come with the next call";
        CIvraEquipmentBase *pString = nullptr;
        ASSERT_EQ(0, m_pManager->GetEquipByTypeIndex(0x8005, 1, &pString));
        m_u16String = pString->GetEquipId();
    }
    static constexpr u32 kCfg[BATT_FACTORY_CFG_WORDS] = {0x8001, 0x2101, 0x1184, 0x1181, 0x2061, 0x2060,
                                                         0x1185, 0x1183, 0x800F, 0x100B, 0x8022, 0x1003};
    CSystemEquipFactory m_sysFactory;
    CBattEquipFactory m_battFactory{kCfg};
    u16 m_u16String = 0;
};

TEST_F(TcucSiteTest, AnActiveStringAlarmSuppressesEveryFindingAndClearsTheCounters)
{
    SetU(TCUC_SIG_STRINGS, 1);
    // An offset of 3.0 V is above the threshold of 2.66 V, so each check adds one finding.
    Taps(3.0f);
    Checks(30);
    EXPECT_EQ(30u, m_pUnit->GetBattState().au32CellCount[0]);
    Raise(m_u16String, 0x2A06);
    Checks(30);
    EXPECT_EQ(0u, m_pUnit->GetBattState().au32CellCount[0]);
    EXPECT_EQ(0u, Faults());
    Raise(m_u16String, 0x2A06, false);
    // The alarm set the count of 30 back to 0, so the full 41 findings are due again before the
    // bits of cells 1 and 2 are set.
    Checks(41);
    EXPECT_EQ(0x3u, Faults());
}

TEST_F(TcucSiteTest, TheMirroringWritesTheSystemsBatteryTypeEvery601Runs)
{
    Recover();
    CIvraEquipmentBase *pSystem = m_sysFactory.GetEquip();
    ASSERT_EQ(0, EquipSetU32(pSystem, 0x259A, 1));
    ASSERT_EQ(0, EquipSetU32(pSystem, 0x2022, 3));
    std::vector<std::pair<u16, u16>> writes;
    // Reads are answered throughout, because some 250 silent runs would put the unit into failure
    // before run 601. Anything that is not a read is collected, so the comparison also excludes
    // extra writes.
    for (int i = 0; i < 601; ++i) {
        (void)m_pUnit->Run();
        for (const MbReq &q : Requests()) {
            if (q.function == 3) {
                (void)Read(q.tag, std::vector<u16>(q.count, 0));
            } else {
                writes.push_back({q.reg, q.count});
            }
        }
    }
    EXPECT_EQ((std::vector<std::pair<u16, u16>>{{0x6019, 1}, {0x6010, 1}}), writes) << "auto-sensing, type 3 as 1";
}

// Pairs an alarm id with the number of the bit it unlatches in the fault signal.
struct ClearCase {
    u16 u16Alarm;
    u32 u32Bit;
};

TEST_F(TcucTest, ClearCommandsUnlatchTheirBit)
{
    // The ids run in step with the bits within each group: 0x364E + 15 = 0x365D for the cells in
    // bits 0 to 15, 0x365F to 0x3662 for bits 16 to 19, and 0x3667 to 0x366A for bits 21 to 24.
    const ClearCase kCases[] = {{0x364E, 0}, {0x365D, 15}, {0x365F, 16}, {0x3660, 17}, {0x3662, 19},
                                {0x3667, 21}, {0x3669, 23}, {0x366A, 24}};
    for (const ClearCase &c : kCases) {
        SetU(TCUC_SIG_FAULTS, 0x01FFFFFFu);
        EXPECT_EQ(0, m_pUnit->ClearCmd(c.u16Alarm));
        EXPECT_EQ(0x01FFFFFFu & ~(1u << c.u32Bit), Faults()) << std::hex << c.u16Alarm;
    }
    // Ids between and beside the groups are accepted with 0 but clear nothing, which guards the
    // edges of each range.
    for (u16 u16Other : {0x365E, 0x3663, 0x3666, 0x366B, 0x361A}) {
        SetU(TCUC_SIG_FAULTS, 0x01FFFFFFu);
        EXPECT_EQ(0, m_pUnit->ClearCmd(u16Other));
        EXPECT_EQ(0x01FFFFFFu, Faults()) << std::hex << u16Other;
    }
}

/* ---- electronic labels ---- */

TEST_F(TcucTest, LabelsAreReadInTurnAndOneLongerThanItsSignalIsRefused)
{
    const std::string kUnitLabel = "/$[ArchivesInfo Version]\r\nBarCode=TCUC0001\r\n";
    /* the unit's label, none of the cabinet, a battery label of 2049 bytes */
    Reads().Port().AddMb(IVRA_MODULE_PORT_MODBUS5, kAddr,
                         "labelB8=/$[ArchivesInfo Version]\\r\\nBarCode=TCUC0001\\r\\n,labelBA=x,labellenBA=2049");
    Serve(m_pUnit, 449);
    EXPECT_EQ(0u, CountInLog("Elabel:0xb8 Begin")) << "unit 1 starts after 450 runs";
    Serve(m_pUnit, 4);
    EXPECT_EQ(1u, CountInLog("Q[0x24] Elabel:0xb8 Begin"));
    EXPECT_EQ(1u, CountInLog("Q[0x24] Elabel:0xb8 Ok"));
    char acLabel[TCUC_LABEL_MAX] = {};
    ASSERT_EQ(0, m_pUnit->GetSigValue(0x1114, acLabel));
    EXPECT_EQ(kUnitLabel, std::string(acLabel));
    u8 au8Battery[TCUC_LABEL_MAX];
    // A recognisable pattern is stored in the battery label's signal, so that even a partial copy
    // of the refused label would show at its first or last byte.
    memset(au8Battery, 0x5A, sizeof(au8Battery));
    ASSERT_EQ(0, m_pUnit->SetSigValue(0x1122, au8Battery));
    // Runs until the reader switches itself off. The two labels that cannot be read get ten starts
    // each before they are given up, and the bound keeps a reader that never stops from looping
    // for ever.
    for (int i = 0; i < 40000 && m_pUnit->GetLabelState().u8Enabled != 0; ++i) {
        Serve(m_pUnit, 1);
    }
    EXPECT_EQ(0, m_pUnit->GetLabelState().u8Enabled);
    EXPECT_EQ(1u, CountInLog("Q[0x24] Elabel Stop"));
    EXPECT_EQ(10u, CountInLog("Elabel:0xb9 Begin")) << "ten refused starts";
    EXPECT_EQ(10u, CountInLog("Elabel:0xba Begin"));
    EXPECT_EQ(0u, CountInLog("Elabel:0xba Ok"));
    ASSERT_EQ(0, m_pUnit->GetSigValue(0x1122, au8Battery));
    EXPECT_EQ(0x5A, au8Battery[0]);
    EXPECT_EQ(0x5A, au8Battery[TCUC_LABEL_MAX - 1]) << "nothing of the long label copied";
    EXPECT_EQ(TCUC_LBL_READ, m_pUnit->GetLabelState().au8Status[0]);
    EXPECT_EQ(TCUC_LBL_GIVEN_UP, m_pUnit->GetLabelState().au8Status[1]);
    EXPECT_EQ(TCUC_LBL_GIVEN_UP, m_pUnit->GetLabelState().au8Status[2]);
}

TEST_F(TcucTest, ABatteryTypeChangeToOneAfterFifteenMinutesRearmsTheBatteryLabel)
{
    // With a run every 100 ms, 9000 runs are the 15 minutes.
    RunN(m_pUnit, 9000);
    ASSERT_EQ(0u, Read(0x6010, {0, 0, 0, 0x0100, 0x0100}));
    // The type is compared in Run() and not while the answer is decoded, so one run is needed
    // after each answer. The first type of 0 is no change and logs nothing.
    RunN(m_pUnit, 1);
    EXPECT_EQ(0u, CountInLog("Bat Type:"));
    ASSERT_EQ(0u, Read(0x6010, {1, 0, 0, 0x0100, 0x0100}));
    RunN(m_pUnit, 1);
    EXPECT_EQ(1u, CountInLog("Bat Type:0 To 0x1"));
    EXPECT_EQ(TCUC_LBL_PENDING, m_pUnit->GetLabelState().au8Status[2]);
    // The change gives the battery label a fresh set of attempts and switches the reader on again.
    EXPECT_EQ(0u, m_pUnit->GetLabelState().au32Attempts[2]);
    EXPECT_EQ(1, m_pUnit->GetLabelState().u8Enabled);
}

/* ---- exception answers ---- */

TEST_F(TcucTest, ManyExceptionAnswersStoreTheResetValueAndWriteNothing)
{
    Recover();
    // A Modbus exception to a read: function 3 with the high bit set gives 0x83, and the data byte
    // 2 is the exception code.
    auto exception = [this]() { (void)Deliver(m_pUnit, Answer(kId, 0x9001, 7, kAddr, 0x83, {0x02})); };
    for (int i = 0; i < 99; ++i) {
        exception();
    }
    EXPECT_EQ(99u, m_pUnit->GetExceptionCount());
    // The hundredth exception stores 21930 in 0x2083 and sets the count back to 0. The value is
    // only stored: the same signal set by a request would go out to register 0x8003.
    exception();
    EXPECT_EQ(0u, m_pUnit->GetExceptionCount()) << "stored and counted anew";
    EXPECT_EQ(21930u, U32(m_pUnit, 0x2083));
    EXPECT_EQ(1u, CountInLog("Cmd:0x83, ErrCode:0x2")) << "at most one line an hour";
    for (const MbReq &q : Requests()) {
        EXPECT_NE(6, q.function) << "nothing written to the unit";
    }
    /* the window: a count restarts every 3000 runs */
    for (int i = 0; i < 50; ++i) {
        // 50 exceptions stay below the limit of 100, so the 0 after the runs comes from the
        // restarted window and not from a second store.
        exception();
    }
    RunN(m_pUnit, 3000);
    EXPECT_EQ(0u, m_pUnit->GetExceptionCount());
}

TEST_F(TcucTest, InformationItemByteForByte)
{
    Recover();
    ASSERT_EQ(0u, Read(0x6010, {1, 9, 0x0A0B, 0x0231, 300}));
    u16 u16Num = 0;
    ASSERT_EQ(0, m_pUnit->GetInfoItemNum(&u16Num));
    EXPECT_EQ(1, u16Num);
    u16 u16Len = 0;
    ASSERT_EQ(0, m_pUnit->GetInfoItemLen(1, &u16Len));
    EXPECT_EQ(48, u16Len);
    // Items are numbered from 1 and there is just one, so number 2 is refused here and in
    // GetInfoItem.
    EXPECT_EQ(1, m_pUnit->GetInfoItemLen(2, &u16Len));
    u8 au8[TCUC_INFO_HEAD + 48] = {};
    ASSERT_EQ(0, m_pUnit->GetInfoItem(1, au8));
    // The item's header starts with the equipment id, low byte first. The 48 bytes counted by
    // GetInfoItemLen follow after TCUC_INFO_HEAD, so a caller's buffer needs room for both.
    EXPECT_EQ(kId, au8[0] | (au8[1] << 8));
    EXPECT_EQ(0xB6, au8[2]);
    EXPECT_EQ(1, au8[3]);
    EXPECT_EQ(0, au8[4]);
    const u8 *pu8 = au8 + TCUC_INFO_HEAD;
    const u8 au8Head[8] = {19, 0, 1, 0, 36, 3, 0, 0};
    EXPECT_EQ(0, memcmp(au8Head, pu8, 8));
    // The version text from register value 0x0231 begins at byte 8 of the body.
    EXPECT_EQ(std::string("231"), std::string(reinterpret_cast<const char *>(pu8 + 8), 3));
    EXPECT_EQ(0xFF, pu8[40]);
    EXPECT_EQ(0xFF, pu8[41]);
    for (int i = 44; i < 48; ++i) {
        EXPECT_EQ(0xFF, pu8[i]);
    }
    EXPECT_EQ(1, m_pUnit->GetInfoItem(2, au8));
}

}  // namespace
}  // namespace mbtest
