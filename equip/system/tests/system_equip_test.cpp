/*
 * The system equipment: its factory, Init on blank and written EEPROM
 * images, the device messages, the status summaries, the DC voltage
 * conditions, the information items with the board-label upload, and the
 * board tool's version line.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "drv_adapter.h"
#include "drv_eeprom.h"
#include "ivra_msg_types.h"
#include "ivra_sys_maintain_mgr.h"
#include "model_fixture.h"
#include "system_equip.h"
#include "system_equip_factory.h"
#include "test_model.h"

namespace {

using modeltest::ModelTest;
using modeltest::WriteEeprom;

class SystemEquipTest : public ModelTest {
protected:
    /* The board configured afresh on this case's board, so its drivers read this board's devices. */
    static void ConfigureBoardAgain()
    {
        DRV_EepromResetForTest();
        DRV_CfgResetForTest();
        ASSERT_EQ(0, DRV_CfgInit());
    }
    void TearDown() override
    {
        ModelTest::TearDown();
        DRV_EepromResetForTest();
        DRV_CfgResetForTest();
    }
    CSystemEquipment *Make()
    {
        const EquipInfo stInfo = {SYS_EQUIP_ID, SYS_EQUIP_TYPE, 0, {}};
        auto *pSystem = new CSystemEquipment(&stInfo, m_u32Handle);
        EXPECT_EQ(0, pSystem->Init(&stInfo));
        return pSystem;
    }
    CSystemEquipment *MakeRegistered()
    {
        CSystemEquipment *pSystem = Make();
        EXPECT_EQ(0, m_pManager->AddEquip(pSystem));
        return pSystem;
    }
};

std::vector<u8> Le32(u32 u32Value)
{
    return {static_cast<u8>(u32Value), static_cast<u8>(u32Value >> 8), static_cast<u8>(u32Value >> 16),
            static_cast<u8>(u32Value >> 24)};
}

MsgHead *Message(u16 u16Type, const std::vector<u8> &payload)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_PORT_CAN, u16Type, 0, static_cast<u16>(payload.size()));
    if (pstMsg != nullptr && !payload.empty()) {
        memcpy(IVRA_MsgPayload(pstMsg), payload.data(), payload.size());
    }
    return pstMsg;
}

/* A received CAN frame: {u16 lead; address, protocol, command, 0, 0, 8; d0..d7}. */
std::vector<u8> CanFrame(u8 u8Addr, u8 u8Cmd, const std::vector<u8> &data)
{
    std::vector<u8> frame = {7, 0, u8Addr, 0x03, u8Cmd, 0, 0, 8};
    frame.insert(frame.end(), data.begin(), data.end());
    return frame;
}

TEST_F(SystemEquipTest, FactoryCreatesOneInstanceAndRegistersItForMaintenance)
{
    CSystemEquipFactory factory;
    EXPECT_EQ(0, factory.CreateEquip());
    CSystemEquipment *pFirst = factory.GetEquip();
    ASSERT_NE(nullptr, pFirst);
    EXPECT_EQ(pFirst, m_pManager->FindEquip(1));
    EXPECT_EQ(0, factory.CreateEquip());
    EXPECT_EQ(pFirst, factory.GetEquip());
    EXPECT_EQ(1, m_pManager->GetTypeEquipNum(SYS_EQUIP_TYPE));
    EXPECT_TRUE(SysMaintain_GetManager()->HasEquip(1));
    u16 au16Types[2] = {};
    u16 u16Num = 0;
    EXPECT_EQ(0, factory.GetTypeList(au16Types));
    EXPECT_EQ(0, factory.GetTypeNum(&u16Num));
    EXPECT_EQ(SYS_EQUIP_TYPE, au16Types[0]);
    EXPECT_EQ(1, u16Num);
}

TEST_F(SystemEquipTest, FailedRegistrationLeavesNothingAndIsTriedAgain)
{
    /* another equipment holds id 1 */
    auto *pOther = new eqmtest::CTestEquip(1, m_u32Handle, eqmtest::g_astTestSigs, eqmtest::g_u16TestSigCount, 0x8099);
    ASSERT_EQ(0, m_pManager->AddEquip(pOther));
    CSystemEquipFactory factory;
    EXPECT_EQ(EQM_ERR_EQUIP_ID_TAKEN, factory.CreateEquip());
    EXPECT_EQ(nullptr, factory.GetEquip());
    EXPECT_FALSE(factory.IsCreated());
    ASSERT_EQ(0, m_pManager->DeleteEquip(pOther));
    delete pOther;
    EXPECT_EQ(0, factory.CreateEquip());
    EXPECT_TRUE(factory.IsCreated());
    EXPECT_EQ(factory.GetEquip(), m_pManager->FindEquip(1));
}


TEST_F(SystemEquipTest, BlankEepromGivesDefaultsAndTheRunTimeDescriptorComesFirst)
{
    zevtest::WriteBoardFile("/sim/dev/spear-adc3", "0 300\n");   /* the coding level of version B */
    ConfigureBoardAgain();
    CSystemEquipment *pSystem = Make();
    for (float fCoef : pSystem->GetDivider().afCoef) {
        EXPECT_FLOAT_EQ(21.408163f, fCoef);
    }
    EXPECT_FLOAT_EQ(1.338f, pSystem->GetAdCoef()[0]);
    EXPECT_EQ(4096u, U32(pSystem, 0x2445));
    char acHw[4] = {1, 1, 1, 1};
    ASSERT_EQ(0, pSystem->GetSigValue(0x1118, acHw));
    EXPECT_EQ(std::string("B\0\0\0", 4), std::string(acHw, 4));
    EXPECT_NE(std::string::npos, RunLog().find("EQ_SYS: Hardware Version = B"));
    char acVersion[25] = {};
    ASSERT_EQ(0, pSystem->GetSigValue(0x1174, acVersion));
    EXPECT_STREQ(SYS_SOFTWARE_VERSION, acVersion);
    /* 0x2606 at 0: the AC-failure statistics start in state 3 */
    EXPECT_EQ(3u, U32(pSystem, 0x1157));
    EXPECT_TRUE(Invalid(pSystem, 0x2206));
    EXPECT_EQ(3u, U32(pSystem, 0x1190));
    EXPECT_TRUE(Invalid(pSystem, 0x1101));
    EXPECT_EQ(58.0f, F(pSystem, 0x2111));
    /* the system type index is the first signal and takes its range from the types */
    u32 u32Index = 95;
    EXPECT_EQ(0, pSystem->SetSigValueChecked(SYS_TYPE_SIG_ID, &u32Index));
    u32Index = 96;
    EXPECT_NE(0, pSystem->SetSigValueChecked(SYS_TYPE_SIG_ID, &u32Index));
    EXPECT_NE(std::string::npos, RunLog().find("m_u32Cnt15Days = 0"));
    delete pSystem;
}

TEST_F(SystemEquipTest, UnreadableBoardVersionIsLoggedAndInitGoesOn)
{
    zevtest::WriteBoardFile("/sim/dev/spear-adc3", "absent 1\n");   /* no coding converter */
    ConfigureBoardAgain();
    CSystemEquipment *pSystem = Make();
    const std::string log = RunLog();
    const size_t uErr = log.find("EQ_SYS: Hardware Version Err");
    ASSERT_NE(std::string::npos, uErr);
    EXPECT_NE(std::string::npos, log.find("EQ_SYS: Init hardware version err", uErr));
    EXPECT_NE(std::string::npos, log.find("m_u32Cnt15Days = 0", uErr));
    u32 u32Hw = 1;
    ASSERT_EQ(0, pSystem->GetSigValue(0x1118, &u32Hw));
    EXPECT_EQ(0u, u32Hw);
    delete pSystem;
}

TEST_F(SystemEquipTest, DividerBlockIsTakenOnlyWithMagicAndSum)
{
    std::vector<u8> block = Le32(SYS_DIVIDER_MAGIC);
    for (u32 i = 0; i < SYS_DIVIDER_COEF_NUM; ++i) {
        const float f = 20.0f + static_cast<float>(i);
        u32 u32Raw;
        memcpy(&u32Raw, &f, 4);
        const std::vector<u8> b = Le32(u32Raw);
        block.insert(block.end(), b.begin(), b.end());
    }
    u32 u32Sum = 0;
    for (u8 b : block) {
        u32Sum += b;
    }
    WriteEeprom(0xCB00, SYS_DIVIDER_OFFSET, block);
    WriteEeprom(0xCB00, SYS_DIVIDER_SUM_OFFSET, Le32(u32Sum));
    CSystemEquipment *pSystem = Make();
    EXPECT_FLOAT_EQ(20.0f, pSystem->GetDivider().afCoef[0]);
    EXPECT_FLOAT_EQ(32.0f, pSystem->GetDivider().afCoef[12]);
    delete pSystem;
    /* the right sum over a wrong magic */
    std::vector<u8> wrong = block;
    wrong[0] ^= 0x01;
    wrong[1] ^= 0x01;   /* keeps the byte sum when the bits go opposite ways */
    u32 u32WrongSum = 0;
    for (u8 b : wrong) {
        u32WrongSum += b;
    }
    WriteEeprom(0xCB00, SYS_DIVIDER_OFFSET, wrong);
    WriteEeprom(0xCB00, SYS_DIVIDER_SUM_OFFSET, Le32(u32WrongSum));
    pSystem = Make();
    EXPECT_FLOAT_EQ(21.408163f, pSystem->GetDivider().afCoef[0]);
    delete pSystem;
}

TEST_F(SystemEquipTest, XmlLabelLengthLessItsTwoBytesWithinRange)
{
    struct Case {
        u8 u8Low;
        u8 u8High;
        u32 u32Expected;
        bool bInvalidLogged;
    };
    const Case kCases[] = {
        {0xFF, 0xFF, 4096, true},    /* blank: refused, the default stays */
        {0x02, 0x10, 4096, false},   /* 4098: the largest */
        {0x03, 0x10, 4096, true},    /* 4099 - 2 is refused */
        {0x0A, 0x00, 8, false},
        {0x02, 0x00, 0, false},
        {0x01, 0x00, 4096, true},    /* below 2: the wrapped value is refused */
    };
    for (const Case &c : kCases) {
        WriteEeprom(SYS_XML_LEN_DEV, SYS_XML_LEN_OFFSET, {c.u8Low, c.u8High});
        const size_t uLogAt = RunLog().size();
        CSystemEquipment *pSystem = Make();
        EXPECT_EQ(c.u32Expected, U32(pSystem, 0x2445)) << int(c.u8Low) << " " << int(c.u8High);
        EXPECT_EQ(c.bInvalidLogged, RunLog().find("XML lenth invalid", uLogAt) != std::string::npos);
        delete pSystem;
        /* a fresh settings file for the next case */
        (void)CEquipBaseData::DeleteRecordFile(SYS_EQUIP_TYPE, SYS_EQUIP_ID);
    }
}

TEST_F(SystemEquipTest, CanRepliesClearTheNoReplyStateAndCode201SetsItsValue)
{
    CSystemEquipment *pSystem = Make();
    u32 u32One = 1;
    ASSERT_EQ(0, pSystem->SetSigValue(0x1240, &u32One));
    const float fBefore = F(pSystem, 0x1260);
    /* a short frame changes nothing */
    MsgHead *pstMsg = Message(IVRA_MSG_PORT_CAN_SEND, {7, 0, 0x21, 3, 0x40, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(0, pSystem->ProcEquipMsg(pstMsg));
    IVRA_MsgFree(pstMsg);
    EXPECT_EQ(1u, U32(pSystem, 0x1240));
    EXPECT_EQ(1u, pSystem->GetNoReplyFlag());
    /* read A: the device address is learnt */
    pstMsg = Message(IVRA_MSG_PORT_CAN_SEND, CanFrame(0x21, 0x40, {0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(0, pSystem->ProcEquipMsg(pstMsg));
    IVRA_MsgFree(pstMsg);
    EXPECT_EQ(0x21, pSystem->GetCanAddress());
    EXPECT_EQ(0u, pSystem->GetNoReplyFlag());
    EXPECT_EQ(0u, U32(pSystem, 0x1240));
    /* code 202 leaves 0x1260 */
    ASSERT_EQ(0, pSystem->SetSigValue(0x1240, &u32One));
    pstMsg = Message(IVRA_MSG_PORT_CAN_SEND, CanFrame(0x21, 0x42, {0x00, 202, 0, 0, 0x41, 0x48, 0, 0}));
    EXPECT_EQ(0, pSystem->ProcEquipMsg(pstMsg));
    IVRA_MsgFree(pstMsg);
    EXPECT_EQ(0u, U32(pSystem, 0x1240));
    EXPECT_EQ(U32(pSystem, 0x1260), [&] { u32 u; memcpy(&u, &fBefore, 4); return u; }());
    /* code 201 (high nibble of d0 ignored): d4..d7 most significant first; 0x41480000 is 12.5 */
    pstMsg = Message(IVRA_MSG_PORT_CAN_SEND, CanFrame(0x21, 0x42, {0xF0, 201, 0, 0, 0x41, 0x48, 0x00, 0x00}));
    EXPECT_EQ(0, pSystem->ProcEquipMsg(pstMsg));
    IVRA_MsgFree(pstMsg);
    EXPECT_FLOAT_EQ(12.5f, F(pSystem, 0x1260));
    delete pSystem;
}

TEST_F(SystemEquipTest, PortManagerAnswerSetsTheLinkIdleFlagOnlyWhenItSucceeded)
{
    CSystemEquipment *pSystem = Make();
    struct Case {
        std::vector<u8> payload;
        u16 u16Result;
        u32 u32Idle;
    };
    const Case kCases[] = {
        {{1, 0, 0, 0, 1, 0, 0x01, 0xCC, 0, 0, 0, 3, 0}, 0, 0},    /* idle 0 */
        {{1, 0, 5, 0, 1, 0, 0x01, 0xCC, 0, 0, 1, 3, 0}, 10, 0},   /* result 5: refused */
        {{1, 0, 0, 0, 1, 0, 0x01, 0xCC, 0, 0}, 1, 0},             /* 10 bytes: refused */
        {{1, 0, 0, 0, 1, 0, 0x01, 0xCC, 0, 0, 7, 3, 0}, 0, 0},    /* idle 7 is outside 0..1 */
        {{1, 0, 0, 0, 1, 0, 0x01, 0xCC, 0, 0, 1}, 0, 1},          /* 11 bytes suffice */
    };
    for (const Case &c : kCases) {
        MsgHead *pstMsg = Message(IVRA_MSG_PORT_GET_INFO, c.payload);
        EXPECT_EQ(c.u16Result, pSystem->ProcEquipMsg(pstMsg));
        IVRA_MsgFree(pstMsg);
        EXPECT_EQ(c.u32Idle, U32(pSystem, 0x2178));
    }
    delete pSystem;
}

TEST_F(SystemEquipTest, StatusSummariesFollowTheAlarms)
{
    CSystemEquipment *pSystem = MakeRegistered();
    pSystem->UpdateStatusSummaries();
    EXPECT_EQ(1u, U32(pSystem, 0x1188));
    EXPECT_EQ(1u, U32(pSystem, 0x1189));
    /* INRS, BTEMP and LIGT inputs absent by default: 12 - 1 - 1 - 4 */
    EXPECT_EQ(6u, U32(pSystem, 0x1197));
    EXPECT_EQ(255u, U32(pSystem, 0x1209));
    struct Case {
        u16 u16Alarm;
        u16 u16Summary;
        u32 u32Value;
    };
    const Case kCases[] = {
        {0x0611, 0x1188, 5}, {0x0614, 0x1188, 4}, {0x0620, 0x1188, 3}, {0x27E4, 0x1188, 2},
        {0x27AB, 0x1189, 3}, {0x27AA, 0x1189, 2}, {0x2783, 0x118C, 5}, {0x01A1, 0x118C, 3},
        {0x27E3, 0x118C, 2}, {0x277F, 0x118D, 5}, {0x01A2, 0x118D, 2}, {0xF000, 0x1187, 4},
        {0x2279, 0x1211, 2}, {0x17C0, 0x1207, 2},
    };
    /* each raised alarm outranks the ones raised before it in the same summary */
    for (const Case &c : kCases) {
        Raise(1, c.u16Alarm);
        EXPECT_EQ(0, pSystem->OnAlarmReport(0, nullptr));
        EXPECT_EQ(c.u32Value, U32(pSystem, c.u16Summary)) << std::hex << c.u16Alarm;
    }
    u32 u32Five = 5;
    ASSERT_EQ(0, pSystem->SetSigValue(0x2108, &u32Five));
    float fV = 50.0f;
    float fI = 20.5f;
    ASSERT_EQ(0, pSystem->SetSigValue(0x1101, &fV));
    ASSERT_EQ(0, pSystem->SetSigValue(0x1102, &fI));
    pSystem->UpdateStatusSummaries();
    EXPECT_EQ(4u, U32(pSystem, 0x118B));
    EXPECT_EQ(1025u, U32(pSystem, 0x132B));
    /* another kind changes nothing */
    u32 u32One = 1;
    ASSERT_EQ(0, pSystem->SetSigValue(0x2108, &u32One));
    EXPECT_EQ(0, pSystem->OnAlarmReport(1, nullptr));
    EXPECT_EQ(4u, U32(pSystem, 0x118B));
    EXPECT_EQ(0, pSystem->OnAlarmReport(0, nullptr));
    EXPECT_EQ(2u, U32(pSystem, 0x118B));
    /* the alarm manager itself asks for the summaries when an alarm of the equipment changes */
    Raise(1, 0xF000, false);
    EXPECT_EQ(1u, U32(pSystem, 0x1187));
}

/* Mains failure as the rest of the unit reads it (battery management 0x1127, the low-voltage
 * disconnection, the diesel, the heater and the statistics 0x1122): set while the AC failure or
 * the long mains failure is active, cleared when neither is. */
TEST_F(SystemEquipTest, TheMainsFailureStatusFollowsTheAcFailureAlarms)
{
    CSystemEquipment *pSystem = MakeRegistered();
    pSystem->UpdateStatusSummaries();
    EXPECT_EQ(0u, U32(pSystem, 0x1122));
    EXPECT_EQ(0u, U32(pSystem, 0x1127));
    struct Step {
        u16 u16Alarm;
        bool bRaise;
        u32 u32Failed;
    };
    const Step kSteps[] = {
        {0x0611, true, 0},    /* an AC overvoltage is no mains failure */
        {0x060E, true, 1},    /* AC Failure */
        {0x27E4, true, 1},    /* Long Mains Failure beside it */
        {0x060E, false, 1},   /* the long failure alone still holds */
        {0x27E4, false, 0},
        {0x060E, true, 1},
        {0x060E, false, 0},
    };
    for (const Step &s : kSteps) {
        Raise(1, s.u16Alarm, s.bRaise);
        EXPECT_EQ(0, pSystem->OnAlarmReport(0, nullptr));
        EXPECT_EQ(s.u32Failed, U32(pSystem, 0x1122)) << std::hex << s.u16Alarm << " " << s.bRaise;
        EXPECT_EQ(s.u32Failed, U32(pSystem, 0x1127)) << std::hex << s.u16Alarm << " " << s.bRaise;
    }
}

/* The abnormal-check bits of 0x241A raise their alarms through the alarm definitions: bits 0 and 1
 * "Abn Sys. Volt. Check" (0x27F1), bits 2 and 3 "Abn Sys. Cur. Check" (0x27F2), each 30 tenths
 * after the bit appears and 30 tenths after it goes. */
TEST_F(SystemEquipTest, TheAbnormalCheckBitsRaiseTheirAlarmsAfterThreeSeconds)
{
    CSystemEquipment *pSystem = MakeRegistered();
    struct Case {
        u32 u32Bits;
        bool bVolt;
        bool bCurr;
    };
    const Case kCases[] = {
        {0x1, true, false}, {0x2, true, false}, {0x4, false, true}, {0x8, false, true}, {0x9, true, true},
        {0x10, false, false},
    };
    CEquipAlarmSig &alarms = pSystem->GetData()->GetAlarmBlock();
    for (const Case &c : kCases) {
        SCOPED_TRACE(testing::Message() << "0x241A = " << c.u32Bits);
        ASSERT_EQ(0, pSystem->SetSigValue(0x241A, &c.u32Bits));
        ASSERT_EQ(0, alarms.RefreshAlarms());
        for (int i = 0; i < 29; ++i) {
            (void)m_pAlarm->OnFilterTick();
        }
        EXPECT_FALSE(Active(1, 0x27F1));
        EXPECT_FALSE(Active(1, 0x27F2));
        (void)m_pAlarm->OnFilterTick();
        EXPECT_EQ(c.bVolt, Active(1, 0x27F1));
        EXPECT_EQ(c.bCurr, Active(1, 0x27F2));
        /* the bits gone: cleared after the clear delay */
        const u32 u32None = 0;
        ASSERT_EQ(0, pSystem->SetSigValue(0x241A, &u32None));
        ASSERT_EQ(0, alarms.RefreshAlarms());
        for (int i = 0; i < 29; ++i) {
            (void)m_pAlarm->OnFilterTick();
        }
        EXPECT_EQ(c.bVolt, Active(1, 0x27F1));
        EXPECT_EQ(c.bCurr, Active(1, 0x27F2));
        (void)m_pAlarm->OnFilterTick();
        EXPECT_FALSE(Active(1, 0x27F1));
        EXPECT_FALSE(Active(1, 0x27F2));
    }
}

TEST_F(SystemEquipTest, DcVoltageConditionsRaiseClearOrKeep)
{
    CSystemEquipment *pSystem = MakeRegistered();
    /* 0x2111 58, 0x2614 0.2; 0x2112 45, 0x2616 0.2 */
    struct Case {
        float fVoltage;
        u32 u32Mask;
        u32 u32UvBlock;
        u8 au8Expected[4];   /* 0x27A8, 0x27A9, 0x2838, 0x2839 */
    };
    const Case kCases[] = {
        {58.5f, 0, 0, {1, 0, 0, 1}},
        {57.9f, 0, 0, {2, 0, 0, 2}},   /* inside the hysteresis */
        {57.7f, 0, 0, {0, 0, 0, 2}},   /* the power-system overvoltage clears 2 V below */
        {55.9f, 0, 0, {0, 0, 0, 0}},
        {58.5f, 1, 0, {0, 0, 0, 0}},   /* the mask blocks */
        {44.0f, 0, 0, {0, 1, 1, 0}},
        {45.1f, 0, 0, {0, 2, 1, 0}},
        {47.0f, 0, 0, {0, 0, 2, 0}},   /* power system: between 46 and 48 kept */
        {44.0f, 0, 1, {0, 0, 0, 0}},   /* 0x224F blocks the undervoltages */
    };
    for (const Case &c : kCases) {
        ASSERT_EQ(0, pSystem->SetSigValue(0x1101, &c.fVoltage));
        ASSERT_EQ(0, pSystem->SetSigValue(0x241A, &c.u32Mask));
        ASSERT_EQ(0, pSystem->SetSigValue(0x224F, &c.u32UvBlock));
        for (u32 i = 0; i < SYS_DC_ALARM_ROWS; ++i) {
            EXPECT_EQ(c.au8Expected[i], g_astSysDcAlarms[i].pfnCondition(pSystem)) << c.fVoltage << " row " << i;
        }
    }
    ASSERT_EQ(0, pSystem->SetSigInvalid(0x1101));
    for (u32 i = 0; i < SYS_DC_ALARM_ROWS; ++i) {
        EXPECT_EQ(2, g_astSysDcAlarms[i].pfnCondition(pSystem));
    }
    /* the rectifier group reports an AC failure: the power-system alarms stay clear */
    static const u32 kMax = 1, kMin = 0;
    static const EquipSigSampleAttr kAttr = {0x1021, 0, &kMax, &kMin, nullptr, 0, 0};
    static const EquipSigDesc kRectSigs[] = {{0x1021, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kAttr}};
    auto *pRect = new eqmtest::CTestEquip(3, m_u32Handle, kRectSigs, 1, 0x8003);
    ASSERT_EQ(0, m_pManager->AddEquip(pRect));
    const u32 u32AcFail = 1;
    ASSERT_EQ(0, pRect->SetSigValue(0x1021, &u32AcFail));
    const float fLow = 30.0f;
    const float fHigh = 70.0f;
    ASSERT_EQ(0, pSystem->SetSigValue(0x1101, &fLow));
    EXPECT_EQ(0, g_astSysDcAlarms[2].pfnCondition(pSystem));
    ASSERT_EQ(0, pSystem->SetSigValue(0x1101, &fHigh));
    EXPECT_EQ(0, g_astSysDcAlarms[3].pfnCondition(pSystem));
    EXPECT_EQ(1, g_astSysDcAlarms[0].pfnCondition(pSystem));
}

TEST_F(SystemEquipTest, InformationItemsAndTheirLimits)
{
    CSystemEquipment *pSystem = MakeRegistered();
    u16 u16Num = 0;
    EXPECT_EQ(0, pSystem->GetInfoItemNum(&u16Num));
    EXPECT_EQ(7, u16Num);
    u8 au8Record[80];
    memset(au8Record, 0xEE, sizeof(au8Record));
    u16 u16Len = 0xABCD;
    for (u16 u16Bad : {0, 8}) {
        EXPECT_EQ(1, pSystem->GetInfoItem(u16Bad, au8Record));
        EXPECT_EQ(1, pSystem->GetInfoItemLen(u16Bad, &u16Len));
    }
    EXPECT_EQ(0xEE, au8Record[0]);
    EXPECT_EQ(0xABCD, u16Len);
    /* item 2: the main board's label area */
    ASSERT_EQ(0, pSystem->GetInfoItem(2, au8Record));
    const u8 kArea[] = {1, 0, 171, 1, 1, 0xEE, 0xEE, 0xEE, 1, 0xC7, 0x00, 0xCB, 0x00, 0x08, 16, 0};
    EXPECT_EQ(0, memcmp(kArea, au8Record, sizeof(kArea)));
    EXPECT_EQ(0, pSystem->GetInfoItemLen(2, &u16Len));
    EXPECT_EQ(40, u16Len);
    /* item 1: the software version text */
    ASSERT_EQ(0, pSystem->GetInfoItem(1, au8Record));
    EXPECT_EQ(0, memcmp(SYS_SOFTWARE_VERSION, au8Record + 8, 21));
    /* item 7: the board tool's version, its length in the record */
    zevtest::WriteBoardFile("/sim/version", "version:   X9\n");
    memset(au8Record, 0xEE, sizeof(au8Record));
    ASSERT_EQ(0, pSystem->GetInfoItem(7, au8Record));
    EXPECT_EQ(160, au8Record[2]);
    EXPECT_EQ(std::string("X9", 3), std::string(reinterpret_cast<char *>(au8Record + 8), 3));
    EXPECT_EQ(2, au8Record[6] | (au8Record[7] << 8));
    EXPECT_EQ(0, pSystem->GetInfoItemLen(7, &u16Len));
    EXPECT_EQ(32, u16Len);
    EXPECT_NE(std::string::npos, RunLog().find("Version:X9:len:2"));
    /* a tool that prints no version line: no text */
    zevtest::WriteBoardFile("/sim/version", "");
    ASSERT_EQ(0, pSystem->GetInfoItem(7, au8Record));
    EXPECT_EQ(0, au8Record[8]);
    EXPECT_EQ(0, au8Record[6] | (au8Record[7] << 8));
}

TEST_F(SystemEquipTest, MaintenanceUploadReadsTheBoardLabelItsItemNames)
{
    CSystemEquipFactory factory;
    ASSERT_EQ(0, factory.CreateEquip());
    CSysMaintainManager *pMaintain = SysMaintain_GetManager();
    /* no label on a blank board */
    u16 u16Len = 0;
    EXPECT_EQ(1, pMaintain->StartUpload(1, 1));
    EXPECT_EQ(2, pMaintain->GetUploadLen(1, 1, &u16Len));
    /* head 'a' 'A', length 5 big-endian, 11 x 0xFF, the 8-bit sum; then the text */
    std::vector<u8> head = {'a', 'A', 0, 5};
    head.insert(head.end(), 11, 0xFF);
    u8 u8Sum = 0;
    for (u8 b : head) {
        u8Sum = static_cast<u8>(u8Sum + b);
    }
    head.push_back(u8Sum);
    WriteEeprom(0xCB00, 0x0800, head);
    WriteEeprom(0xCB00, 0x0810, {'h', 'e', 'l', 'l', 'o'});
    /* file type 1 is the monitoring board's label (item 2) */
    EXPECT_EQ(0, pMaintain->StartUpload(1, 1));
    ASSERT_EQ(0, pMaintain->GetUploadLen(1, 1, &u16Len));
    EXPECT_EQ(6, u16Len);
    u8 au8Text[8] = {};
    EXPECT_EQ(2, pMaintain->GetUploadData(1, 1, 5, au8Text)) << "another length is refused; the label stays";
    EXPECT_EQ(0, pMaintain->GetUploadData(1, 1, 6, au8Text));
    EXPECT_STREQ("hello", reinterpret_cast<char *>(au8Text));
    EXPECT_EQ(2, pMaintain->GetUploadData(1, 1, 6, au8Text));   /* released: nothing more to take */
    /* a wrong sum, an item that is no label and an unknown equipment */
    head[15] = static_cast<u8>(head[15] + 1);
    WriteEeprom(0xCB00, 0x0800, head);
    EXPECT_EQ(1, pMaintain->StartUpload(1, 1));
    EXPECT_EQ(1, pMaintain->StartUpload(1, 180)) << "the version item is no label";
    EXPECT_EQ(1, pMaintain->StartUpload(0x55, 1));
    EXPECT_EQ(2, pMaintain->GetUploadLen(0x55, 1, &u16Len));
}

TEST(SystemVersionLine, TextAfterTheMarkAndItsSpaces)
{
    struct Case {
        const char *pszLine;
        const char *pszText;
    };
    const Case kCases[] = {
        {"version:   X9\n", "X9"},
        {"version:X9", "X9"},
        {"bsp version: V1R2\r\n", "V1R2"},
        {"no mark here", ""},
        {"version:", ""},
        {"version: 0123456789012345678901234567890123456789", "0123456789012345678901234567890"},
    };
    for (const Case &c : kCases) {
        char acOut[SYS_VERSION_LINE_MAX + 1];
        memset(acOut, 'Z', sizeof(acOut));
        EXPECT_EQ(strlen(c.pszText), SysParseVersionLine(c.pszLine, acOut)) << c.pszLine;
        EXPECT_STREQ(c.pszText, acOut);
    }
}

}  // namespace
