/*
 * The other run steps of the system equipment: NTC inputs with their
 * debounce, the CAN device polling, the port-state query, the smoke-sensor
 * power cycle, efficiency, the e-fuse summary and the board labels.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "drv_adapter.h"
#include "drv_adc.h"
#include "drv_eeprom.h"
#include "ivra_msg_types.h"
#include "ivra_sys_maintain_mgr.h"
#include "mcl_manager.h"
#include "messages.h"
#include "model_fixture.h"
#include "system_elabels.h"
#include "system_equip.h"
#include "test_model.h"

namespace {

using modeltest::ModelTest;

class RunStepsTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        CSystemEquipment::ResetRunStepsForTest();
        DRV_EepromResetForTest();
        DRV_CfgResetForTest();
        ASSERT_EQ(0, DRV_CfgInit());
        const u32 u32Task = CMclManager::GetInstance()->GetTaskId();
        for (u16 u16Module : {IVRA_MODULE_PORT_CAN, IVRA_MODULE_PORT_MANAGER}) {
            ASSERT_EQ(0, IVRA_MsgModuleReg(u16Module, u32Task, 0x40000000u, 512));
        }
        const EquipInfo stInfo = {SYS_EQUIP_ID, SYS_EQUIP_TYPE, 0, {}};
        m_pSystem = new CSystemEquipment(&stInfo, m_u32Handle);
        ASSERT_EQ(0, m_pSystem->Init(&stInfo));
    }
    void TearDown() override
    {
        for (u16 u16Module : {IVRA_MODULE_PORT_CAN, IVRA_MODULE_PORT_MANAGER}) {
            (void)Received(u16Module);
        }
        delete m_pSystem;
        CSystemEquipment::ResetRunStepsForTest();
        DRV_EepromResetForTest();
        DRV_CfgResetForTest();
        ModelTest::TearDown();
    }
    /* The four NTC channels 4..7 of the converter (the reference last). */
    static void Ntc(int a4, int a5, int a6, int ref)
    {
        zevtest::WriteBoardFile("/sim/dev/spear-adc4", "0 " + std::to_string(a4) + "\n1 " + std::to_string(a5) + "\n2 " +
                                                            std::to_string(a6) + "\n3 " + std::to_string(ref) + "\n");
        DRV_CfgResetForTest();
        ASSERT_EQ(0, DRV_CfgInit());
        (void)DRV_AdcInit(ADC0_ID);
    }
    using Got = zevtest::Reply;
    static std::vector<Got> Received(u16 u16Module) { return zevtest::DrainMessages(u16Module, 0); }
    static std::string Hex(const std::string &bytes)
    {
        std::string out;
        char sz[4];
        for (unsigned char c : bytes) {
            snprintf(sz, sizeof(sz), "%02X ", c);
            out += sz;
        }
        if (!out.empty()) {
            out.pop_back();
        }
        return out;
    }
    void CanReply(u8 u8Addr, u8 u8Cmd, const std::vector<u8> &data)
    {
        std::vector<u8> frame = {7, 0, u8Addr, 0x10, u8Cmd, 0, 0, 8};
        frame.insert(frame.end(), data.begin(), data.end());
        MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_PORT_CAN, IVRA_MSG_PORT_CAN_SEND, 0, static_cast<u16>(frame.size()));
        ASSERT_NE(nullptr, pstMsg);
        memcpy(IVRA_MsgPayload(pstMsg), frame.data(), frame.size());
        (void)m_pSystem->ProcEquipMsg(pstMsg);
        IVRA_MsgFree(pstMsg);
    }
    CSystemEquipment *m_pSystem = nullptr;
};

TEST_F(RunStepsTest, NtcReadingsTheirRingAndTheirDebouncedStates)
{
    Ntc(2000, 3000, 1800, 3000);   /* 10 kOhm: 25 degC; at the reference: missing; 5 kOhm: 44.5 degC */
    for (int i = 0; i < 10; ++i) {
        m_pSystem->SampleNtcInputs();
        if (i == 0) {
            EXPECT_TRUE(Invalid(m_pSystem, 0x1181)) << "missing at once";
            EXPECT_EQ(0u, U32(m_pSystem, 0x1196));
            EXPECT_EQ(0u, U32(m_pSystem, 0x1183)) << "the debounced state waits";
        }
        if (i == 4) {
            EXPECT_EQ(1u, U32(m_pSystem, 0x1183)) << "after five runs";
        }
    }
    EXPECT_NEAR(25.0f, F(m_pSystem, 0x1180), 1e-3);
    EXPECT_EQ(2u, U32(m_pSystem, 0x1193));
    EXPECT_EQ(0u, U32(m_pSystem, 0x1182));
    /* 5 kOhm lies between 44 degC (5.0854) and 45 degC (4.916) */
    EXPECT_NEAR(44.0f + (5.0f - 5.0854f) / (4.916f - 5.0854f), F(m_pSystem, 0x1184), 1e-3);
    /* below the table's last point: fault */
    Ntc(100, 3000, 1800, 3000);
    for (int i = 0; i < 5; ++i) {
        m_pSystem->SampleNtcInputs();
    }
    EXPECT_TRUE(Invalid(m_pSystem, 0x1180));
    EXPECT_EQ(1u, U32(m_pSystem, 0x1193));
    EXPECT_EQ(2u, U32(m_pSystem, 0x1182));
}

TEST_F(RunStepsTest, CanDeviceProbingLearningPollingAndLoss)
{
    m_pSystem->PollCanDevice();
    EXPECT_TRUE(Received(IVRA_MODULE_PORT_CAN).empty()) << "nothing while 0x2447 is 0";
    ASSERT_EQ(0, EquipSetU32(m_pSystem, 0x2447, 1));
    m_pSystem->PollCanDevice();
    std::vector<Got> regs = Received(IVRA_MODULE_PORT_CAN);
    ASSERT_EQ(10u, regs.size());
    for (const Got &g : regs) {
        EXPECT_EQ(IVRA_MSG_PORT_REG, g.type);
    }
    EXPECT_TRUE(Invalid(m_pSystem, 0x1260));
    /* probes on every third call: 23, 24, ... 31, 22, 23 */
    std::string probes;
    for (int i = 0; i < 33; ++i) {
        m_pSystem->PollCanDevice();
        for (const Got &g : Received(IVRA_MODULE_PORT_CAN)) {
            ASSERT_EQ(14u, g.payload.size());
            EXPECT_EQ(0x40, static_cast<u8>(g.payload[2]));
            probes += std::to_string(static_cast<u8>(g.payload[0])) + " ";
        }
    }
    EXPECT_EQ("23 24 25 26 27 28 29 30 31 22 23 ", probes);
    /* address 25 answers the probe: read B, query, read A follow */
    CanReply(25, 0x40, {0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(25, m_pSystem->GetCanAddress());
    EXPECT_EQ(0u, U32(m_pSystem, 0x1240));
    std::vector<std::string> frames;
    for (int i = 0; i < 9; ++i) {
        m_pSystem->PollCanDevice();
        for (const Got &g : Received(IVRA_MODULE_PORT_CAN)) {
            frames.push_back(Hex(g.payload));
        }
    }
    ASSERT_EQ(3u, frames.size());
    EXPECT_EQ("19 10 81 01 00 08 01 B7 00 01 00 00 00 00", frames[0]);
    EXPECT_EQ("19 10 42 01 00 00 00 00 00 00 00 00 00 00", frames[1]);
    EXPECT_EQ("19 10 81 01 00 08 01 B8 00 01 00 00 00 00", frames[2]);
    /* the value of signal code 201 */
    const float fValue = 12.5f;
    u32 u32Raw;
    memcpy(&u32Raw, &fValue, 4);
    CanReply(25, 0x42, {0x00, 201, 0, 0, static_cast<u8>(u32Raw >> 24), static_cast<u8>(u32Raw >> 16),
                        static_cast<u8>(u32Raw >> 8), static_cast<u8>(u32Raw)});
    EXPECT_FLOAT_EQ(12.5f, F(m_pSystem, 0x1260));
    /* 101 polls without an answer: lost, and probing again */
    for (int i = 0; i < 3 * 100; ++i) {
        m_pSystem->PollCanDevice();
    }
    EXPECT_EQ(0u, U32(m_pSystem, 0x1240));
    for (int i = 0; i < 3; ++i) {
        m_pSystem->PollCanDevice();
    }
    EXPECT_EQ(1u, U32(m_pSystem, 0x1240));
    EXPECT_TRUE(Invalid(m_pSystem, 0x1260));
    (void)Received(IVRA_MODULE_PORT_CAN);
    for (int i = 0; i < 3; ++i) {
        m_pSystem->PollCanDevice();
    }
    const std::vector<Got> after = Received(IVRA_MODULE_PORT_CAN);
    ASSERT_EQ(2u, after.size()) << "a probe and the next poll of the learnt address";
    EXPECT_EQ(0x40, static_cast<u8>(after[0].payload[2]));
    EXPECT_NE(25, static_cast<u8>(after[0].payload[0]));
    EXPECT_EQ(25, static_cast<u8>(after[1].payload[0]));
}

TEST_F(RunStepsTest, ThePortStateIsAskedEveryThirtiethRun)
{
    for (int i = 0; i < 29; ++i) {
        m_pSystem->QueryPortState();
    }
    EXPECT_TRUE(Received(IVRA_MODULE_PORT_MANAGER).empty());
    m_pSystem->QueryPortState();
    const std::vector<Got> got = Received(IVRA_MODULE_PORT_MANAGER);
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(IVRA_MSG_PORT_GET_INFO, got[0].type);
    EXPECT_EQ("01 00 01 00 01 CC", Hex(got[0].payload));
}

TEST_F(RunStepsTest, TheSmokeSensorSupplyIsCutAfterTwoSecondsForFive)
{
    const u32 u32One = 1;
    EXPECT_EQ(0, m_pSystem->SetSig(1, 0x2149, &u32One));
    EXPECT_EQ(1u, U32(m_pSystem, 0x1168));
    EXPECT_EQ(1, CSystemEquipment::s_u8SmokeReset);
    for (int i = 0; i < 19; ++i) {
        m_pSystem->SmokeResetStep();
    }
    EXPECT_EQ(1, CSystemEquipment::s_u8SmokeReset);
    m_pSystem->SmokeResetStep();
    EXPECT_EQ(2, CSystemEquipment::s_u8SmokeReset) << "supply off at 2 s";
    for (int i = 0; i < 49; ++i) {
        m_pSystem->SmokeResetStep();
    }
    EXPECT_EQ(2, CSystemEquipment::s_u8SmokeReset);
    m_pSystem->SmokeResetStep();
    EXPECT_EQ(0, CSystemEquipment::s_u8SmokeReset) << "back on 5 s later";
    EXPECT_EQ(0u, U32(m_pSystem, 0x1168));
}

TEST_F(RunStepsTest, TheEfuseSummaryTakesTheHighestVoltageAndTheShortestTimeInTimeMode)
{
    struct Fuse {
        u32 u32Mode;
        float fVolt;
        u32 u32Time;
    };
    const Fuse kFuses[] = {{1, 40.0f, 300}, {1, 36.0f, 600}, {0, 42.0f, 100}};
    static const u32 kMax = 0xFFFFFF, kMin = 0;
    static const float kFMax = 1000.0f, kFMin = 0.0f;
    static const EquipSigSampleAttr kMode = {0x2001, 0, &kMax, &kMin, nullptr, 0, 0};
    static const EquipSigSampleAttr kVolt = {0x2146, 0, &kFMax, &kFMin, nullptr, 0, 0};
    static const EquipSigSampleAttr kTime = {0x2147, 0, &kMax, &kMin, nullptr, 0, 0};
    static const EquipSigDesc kFuseSigs[] = {{0x2001, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kMode},
                                             {0x2146, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kVolt},
                                             {0x2147, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kTime}};
    std::vector<eqmtest::CTestEquip *> fuses;
    u16 u16Id = 200;
    for (const Fuse &f : kFuses) {
        auto *p = new eqmtest::CTestEquip(u16Id++, m_u32Handle, kFuseSigs, 3, 0x8033);
        ASSERT_EQ(0, m_pManager->AddEquip(p));
        (void)EquipSetU32(p, 0x2001, f.u32Mode);
        (void)EquipSetFloat(p, 0x2146, f.fVolt);
        (void)EquipSetU32(p, 0x2147, f.u32Time);
        fuses.push_back(p);
    }
    for (int i = 0; i < 20; ++i) {
        m_pSystem->SummariseEfuses();
    }
    EXPECT_NE(300u, U32(m_pSystem, 0x2679)) << "every 21st run only";
    m_pSystem->SummariseEfuses();
    ASSERT_EQ(1u, EquipGetU32(fuses[0], 0x2001, 99));
    EXPECT_EQ(300u, U32(m_pSystem, 0x2679)) << "the voltage-mode fuse's 100 does not count";
    EXPECT_FLOAT_EQ(42.0f, F(m_pSystem, 0x2678));
}

TEST_F(RunStepsTest, ManufacturingDateAndBarCodeOfTheMonitoringLabel)
{
    struct Case {
        const char *pszName;
        std::string label;
        u16 u16Date;
        u32 u32Seconds;
        u16 u16Bar;
        std::string bar;
    };
    const std::string bar40(40, 'B');
    const Case kCases[] = {
        {"date and a 13-character bar code", "[Board]\nBoardType=X\nBarCode=21021234567AB\nManufactured=2013-05-20\n", 0,
         1369008000u, 0, "21021234567AB"},
        {"any separators", "Manufactured=2013/05/20 10:00\n", 0, 1369008000u, 1, ""},
        {"a bar code of 40 characters is cut to 30", "Manufactured=2000-01-01\nBarCode=" + bar40 + "\n", 0, 946684800u, 0,
         std::string(30, 'B')},
        {"the year 2070", "Manufactured=2070-01-01\nBarCode=X\n", 2, 0, 0, "X"},
        {"no date", "BarCode=ABC", 1, 0, 0, "ABC"},
        {"a date cut short", "Manufactured=2013-05", 1, 0, 1, ""},
        {"not digits", "Manufactured=20a3-05-20", 2, 0, 1, ""},
    };
    for (const Case &c : kCases) {
        const u8 *pu8 = reinterpret_cast<const u8 *>(c.label.data());
        u32 u32Seconds = 0;
        EXPECT_EQ(c.u16Date, SysElabelDate(pu8, static_cast<u32>(c.label.size()), &u32Seconds)) << c.pszName;
        if (c.u16Date == 0) {
            EXPECT_EQ(c.u32Seconds, u32Seconds) << c.pszName;
        }
        char szBar[SYS_BARCODE_MAX + 1];
        EXPECT_EQ(c.u16Bar, SysElabelBarCode(pu8, static_cast<u32>(c.label.size()), szBar)) << c.pszName;
        EXPECT_EQ(c.bar, std::string(szBar)) << c.pszName;
    }
}

}  // namespace

namespace {

TEST_F(RunStepsTest, EfficiencyNeedsEightyWattsToStartAndKeepsGoingDownTo53AndAHalf)
{
    static const float kMax = 1e6f, kMin = -1e6f;
    static const EquipSigSampleAttr kOut = {0x1005, 0, &kMax, &kMin, nullptr, 0, 0};
    static const EquipSigSampleAttr kIn = {0x101F, 0, &kMax, &kMin, nullptr, 0, 0};
    static const EquipSigDesc kSummarySigs[] = {{0x1005, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kOut}};
    static const EquipSigDesc kSsuSigs[] = {{0x101F, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kIn}};
    auto *pSummary = new eqmtest::CTestEquip(300, m_u32Handle, kSummarySigs, 1, 0x8011);
    auto *pSsu = new eqmtest::CTestEquip(301, m_u32Handle, kSsuSigs, 1, 0x8012);
    ASSERT_EQ(0, m_pManager->AddEquip(pSummary));
    ASSERT_EQ(0, m_pManager->AddEquip(pSsu));
    auto thirtyRuns = [this] {
        for (int i = 0; i < 30; ++i) {
            m_pSystem->CalcEfficiency();
        }
    };
    /* no input power: invalid */
    ASSERT_EQ(0, EquipSetFloat(pSummary, 0x1005, 0.07f));
    thirtyRuns();
    EXPECT_TRUE(Invalid(m_pSystem, 0x1261));
    ASSERT_EQ(0, EquipSetFloat(pSsu, 0x101F, 0.1f));   /* kW: 100 W in */
    thirtyRuns();
    EXPECT_TRUE(Invalid(m_pSystem, 0x1261)) << "70 W while the efficiency is invalid";
    ASSERT_EQ(0, EquipSetFloat(pSummary, 0x1005, 0.09f));
    for (int i = 0; i < 29; ++i) {
        m_pSystem->CalcEfficiency();
    }
    EXPECT_TRUE(Invalid(m_pSystem, 0x1261)) << "every 30th run only";
    m_pSystem->CalcEfficiency();
    EXPECT_NEAR(90.0f, F(m_pSystem, 0x1261), 1e-3);
    ASSERT_EQ(0, EquipSetFloat(pSummary, 0x1005, 0.07f));
    thirtyRuns();
    EXPECT_NEAR(70.0f, F(m_pSystem, 0x1261), 1e-3) << "70 W after 90 W";
    ASSERT_EQ(0, EquipSetFloat(pSummary, 0x1005, 0.05f));
    thirtyRuns();
    EXPECT_TRUE(Invalid(m_pSystem, 0x1261)) << "below 53.5 W";
}

}  // namespace
