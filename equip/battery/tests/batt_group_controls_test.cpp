/*
 * The battery group's controls: the control checks of set requests, the
 * linked settings, the clear command, the contactor pulses, the string
 * count, and the temperature-cycle battery label with the automatic
 * battery-type detection.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "batt_equip_factory.h"
#include "batt_group_controls.h"
#include "batt_test_cfg.h"
#include "drv_adapter.h"
#include "drv_eeprom.h"
#include "ivra_msg_types.h"
#include "mcl_manager.h"
#include "model_fixture.h"
#include "system_equip_factory.h"

namespace {

using modeltest::ModelTest;

using batttest::kCfg;
constexpr u16 kLcd = IVRA_MODULE_LUI;
constexpr u16 kEm = IVRA_MODULE_ENERGY_MANAGE;

std::string Le16(u16 v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
std::string Le32(u32 v)
{
    std::string s(4, '\0');
    memcpy(&s[0], &v, 4);
    return s;
}
std::string F32(float f)
{
    std::string s(4, '\0');
    memcpy(&s[0], &f, 4);
    return s;
}
std::string Block(u16 u16Sig, const std::string &value) { return Le16(u16Sig) + Le16(static_cast<u16>(value.size())) + value; }

/* A label head {'a', 'A', length big-endian, 11 bytes, sum}. */
std::vector<u8> Head(u16 u16Len, bool bGoodMagic = true, bool bGoodSum = true)
{
    std::vector<u8> head(16, 0);
    head[0] = bGoodMagic ? 'a' : 'b';
    head[1] = 'A';
    head[2] = static_cast<u8>(u16Len >> 8);
    head[3] = static_cast<u8>(u16Len);
    u8 u8Sum = 0;
    for (int i = 0; i < 15; ++i) {
        u8Sum = static_cast<u8>(u8Sum + head[i]);
    }
    head[15] = static_cast<u8>(bGoodSum ? u8Sum : u8Sum + 1);
    return head;
}

class BattControlsTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        CBattGroupEquipment::ResetStatics();
        DRV_EepromResetForTest();
        DRV_CfgResetForTest();
        ASSERT_EQ(0, DRV_CfgInit());
        const u32 u32Task = CMclManager::GetInstance()->GetTaskId();
        for (u16 u16Module : {kLcd, kEm}) {
            ASSERT_EQ(0, IVRA_MsgModuleReg(u16Module, u32Task, 0x40000000u, 512));
        }
        ASSERT_EQ(0, m_sysFactory.CreateEquip());
        m_pSystem = m_sysFactory.GetEquip();
        ASSERT_EQ(0, EquipSetU32(m_pSystem, 0x2415, 1));
        ASSERT_EQ(0, EquipSetU32(m_pSystem, 0x2022, 1));
        ASSERT_EQ(0, m_factory.CreateEquip());
        m_pGroup = m_factory.GetGroup();
        ASSERT_NE(nullptr, m_pGroup);
    }
    void TearDown() override
    {
        for (u16 u16Module : {kLcd, kEm}) {
            MsgHead *pstMsg = nullptr;
            while (IVRA_MsgRecv(u16Module, &pstMsg, 0) == 0 && pstMsg != nullptr) {
                IVRA_MsgFree(pstMsg);
                pstMsg = nullptr;
            }
        }
        DRV_EepromResetForTest();
        DRV_CfgResetForTest();
        ModelTest::TearDown();
    }
    /* A set request to the group; true when answered as accepted. */
    bool Request(u16 u16From, const std::vector<std::string> &blocks)
    {
        std::string payload = Le16(BATT_GROUP_ID) + Le16(static_cast<u16>(blocks.size()));
        for (const std::string &b : blocks) {
            payload += b;
        }
        MsgHead *pstMsg = IVRA_MsgAlloc(u16From, IVRA_MSG_EQ_SET_SIG, 9, static_cast<u16>(payload.size()));
        EXPECT_NE(nullptr, pstMsg);
        memcpy(IVRA_MsgPayload(pstMsg), payload.data(), payload.size());
        (void)m_pManager->GetMsgProcess().ProcMsg(pstMsg);
        IVRA_MsgFree(pstMsg);
        bool bAccepted = false;
        MsgHead *pstReply = nullptr;
        while (IVRA_MsgRecv(u16From, &pstReply, 0) == 0 && pstReply != nullptr) {
            const u8 *pu8 = IVRA_MsgPayload(pstReply);
            if (pstReply->u16MsgType == IVRA_MSG_EQ_SET_SIG && pstReply->u16PayloadLen > 2 && pu8[0] == 0 && pu8[1] == 0) {
                bAccepted = true;
                for (u16 i = 6; i + 3 < pstReply->u16PayloadLen; i += 4) {
                    bAccepted = bAccepted && pu8[i + 2] == 1;
                }
            }
            IVRA_MsgFree(pstReply);
            pstReply = nullptr;
        }
        return bAccepted;
    }
    void Label(const std::vector<u8> &head, const std::string &text)
    {
        modeltest::WriteEeprom(BATT_TCB_DEV, BATT_TCB_HEAD_OFFSET, head);
        modeltest::WriteEeprom(BATT_TCB_DEV, BATT_TCB_TEXT_OFFSET, std::vector<u8>(text.begin(), text.end()));
    }
    bool Logged(const std::string &text) const { return RunLog().find(text) != std::string::npos; }

    CSystemEquipFactory m_sysFactory;
    CBattEquipFactory m_factory{kCfg};
    CSystemEquipment *m_pSystem = nullptr;
    CBattGroupEquipment *m_pGroup = nullptr;
};

TEST_F(BattControlsTest, ControlChecksOfTestChargeAndBlvdControls)
{
    struct Case {
        const char *pszName;
        u32 u32Mode;          /* system control mode 0x2101 */
        u32 u32State;         /* BattMgrState 0x202D */
        u32 u32Startable;     /* 0x2089 */
        u32 u32ShortTest;     /* 0x203E */
        u16 u16From;
        std::vector<std::string> blocks;
        bool bAccepted;
    };
    const Case kCases[] = {
        {"standard test start while the short test runs", 1, 0, 1, 1, kLcd, {Block(0x2017, Le32(1))}, false},
        {"standard test start when startable", 1, 0, 1, 0, kLcd, {Block(0x2017, Le32(1))}, true},
        {"standard test start when not startable", 1, 0, 0, 0, kLcd, {Block(0x2017, Le32(1))}, false},
        {"stop of an idle test", 1, 0, 0, 0, kLcd, {Block(0x2017, Le32(0))}, true},
        {"charge control in automatic mode", 0, 0, 1, 0, kLcd, {Block(0x2015, Le32(1))}, false},
        {"charge control in automatic mode from energy management", 0, 0, 1, 0, kEm, {Block(0x2015, Le32(1))}, true},
        /* every controlled item decides: the charge control after a test control is checked as well */
        {"test start then charge control in automatic mode", 0, 0, 1, 0, kLcd,
         {Block(0x2017, Le32(1)), Block(0x2015, Le32(1))}, false},
        {"BLVD on while the battery is not off", 1, 2, 1, 0, kLcd, {Block(0x2056, Le32(1))}, false},
        {"BLVD on while the battery is off", 1, 4, 1, 0, kLcd, {Block(0x2056, Le32(1))}, true},
        {"BLVD off while the battery is not off", 1, 2, 1, 0, kLcd, {Block(0x2056, Le32(0))}, true},
        {"BLVD in automatic mode", 0, 4, 1, 0, kLcd, {Block(0x2056, Le32(1))}, false},
    };
    for (const Case &c : kCases) {
        ASSERT_EQ(0, EquipSetU32(m_pSystem, 0x2101, c.u32Mode));
        ASSERT_EQ(0, EquipSetU32(m_pGroup, 0x202D, c.u32State));
        ASSERT_EQ(0, EquipSetU32(m_pGroup, 0x2089, c.u32Startable));
        ASSERT_EQ(0, EquipSetU32(m_pGroup, 0x203E, c.u32ShortTest));
        ASSERT_EQ(0, EquipSetU32(m_pGroup, 0x2017, 0));
        ASSERT_EQ(0, EquipSetU32(m_pGroup, 0x2015, 0));
        ASSERT_EQ(0, EquipSetU32(m_pGroup, 0x2074, 1));
        ASSERT_EQ(0, EquipSetU32(m_pGroup, 0x2056, c.u32State == 4 ? 0 : 1));
        EXPECT_EQ(c.bAccepted, Request(c.u16From, c.blocks)) << c.pszName;
    }
}

TEST_F(BattControlsTest, LinkedSettings)
{
    ASSERT_EQ(0, EquipSetU32(m_pGroup, 0x205B, 24));
    EXPECT_TRUE(Request(kLcd, {Block(0x205A, F32(1.9f))}));
    EXPECT_NEAR(45.6f, F(m_pGroup, 0x2020), 1e-4);
    EXPECT_TRUE(Request(kLcd, {Block(0x2020, F32(48.0f))}));
    EXPECT_NEAR(2.0f, F(m_pGroup, 0x205A), 1e-5);
    /* the total capacity with one shunt and three strings: per string a third, at least 5 */
    ASSERT_EQ(0, EquipSetU32(m_pGroup, 0x2100, 1));
    ASSERT_EQ(0, EquipSetU32(m_pGroup, 0x2001, 3));
    EXPECT_TRUE(Request(kLcd, {Block(0x211E, F32(600.0f))}));
    EXPECT_FLOAT_EQ(200.0f, F(m_pGroup, 0x2002));
    EXPECT_TRUE(Request(kLcd, {Block(0x211E, F32(12.0f))}));
    EXPECT_FLOAT_EQ(5.0f, F(m_pGroup, 0x2002));
    /* high-temperature protection mode and its flag */
    EXPECT_TRUE(Request(kLcd, {Block(0x2044, Le32(2))}));
    EXPECT_EQ(1u, U32(m_pGroup, 0x2067));
    EXPECT_TRUE(Request(kLcd, {Block(0x2067, Le32(0))}));
    EXPECT_EQ(0u, U32(m_pGroup, 0x2044));
    /* a scheduled test follows the time test mode */
    EXPECT_TRUE(Request(kLcd, {Block(0x201C, Le32(1))}));
    EXPECT_EQ(2u, U32(m_pGroup, 0x200E));
}

TEST_F(BattControlsTest, StringCountIsRefusedAboveTheFusesAndSetsTheConnectedFlags)
{
    ASSERT_EQ(0, EquipSetU32(m_pGroup, 0x1070, 4));
    EXPECT_FALSE(Request(kLcd, {Block(0x2001, Le32(5))}));
    EXPECT_TRUE(Request(kLcd, {Block(0x2001, Le32(3))}));
    EXPECT_EQ(3u, U32(m_pGroup, 0x2001));
    for (u16 i = 0; i < 12; ++i) {
        EXPECT_EQ(i < 3 ? 1u : 0u, U32(m_pGroup, static_cast<u16>(0x20D0 + i))) << i;
    }
    /* 0x211D is ignored while strings are configured */
    EXPECT_TRUE(Request(kLcd, {Block(0x211D, Le32(1))}));
    EXPECT_EQ(3u, U32(m_pGroup, 0x2001));
}

TEST_F(BattControlsTest, ClearCommandsByValue)
{
    struct Case {
        u32 u32Command;
        u32 u32Boost;      /* 0x207F after */
        u32 u32Canceled;   /* 0x20C5 after */
        u32 u32CurrImb;    /* 0x20C6 after */
    };
    const Case kCases[] = {{0, 0, 0, 0}, {1, 1, 1, 1}, {2, 0, 1, 1}, {4, 1, 0, 1}, {5, 1, 1, 0}, {6, 1, 1, 1}};
    for (const Case &c : kCases) {
        for (u16 u16Sig : {0x207F, 0x20C5, 0x20C6}) {
            ASSERT_EQ(0, EquipSetU32(m_pGroup, u16Sig, 1));
        }
        m_pGroup->ClearCommand(c.u32Command);
        EXPECT_EQ(c.u32Boost, U32(m_pGroup, 0x207F)) << c.u32Command;
        EXPECT_EQ(c.u32Canceled, U32(m_pGroup, 0x20C5)) << c.u32Command;
        EXPECT_EQ(c.u32CurrImb, U32(m_pGroup, 0x20C6)) << c.u32Command;
    }
    /* a short test keeps the current imbalance */
    ASSERT_EQ(0, EquipSetU32(m_pGroup, 0x2118, 4));
    ASSERT_EQ(0, EquipSetU32(m_pGroup, 0x20C6, 1));
    m_pGroup->ClearCommand(5);
    EXPECT_EQ(1u, U32(m_pGroup, 0x20C6));
}

TEST_F(BattControlsTest, ContactorClosePulsesAndAnOpenPulseEveryThirdOffEvaluation)
{
    /* connected: a close pulse of 10 runs */
    m_pGroup->ContactorEvaluation(0);
    EXPECT_EQ(2, m_pGroup->GetPulseKind());
    for (int i = 0; i < 9; ++i) {
        m_pGroup->ContactorPulse();
    }
    EXPECT_EQ(2, m_pGroup->GetPulseKind());
    m_pGroup->ContactorPulse();
    EXPECT_EQ(0, m_pGroup->GetPulseKind()) << "both relays off after 1 s";
    /* off and disconnected: the open pulse at the third evaluation only */
    ASSERT_EQ(0, EquipSetU32(m_pGroup, 0x202D, 4));
    ASSERT_EQ(0, EquipSetU32(m_pGroup, 0x2080, 1));
    m_pGroup->ContactorEvaluation(1);
    m_pGroup->ContactorEvaluation(1);
    EXPECT_EQ(0, m_pGroup->GetPulseKind());
    m_pGroup->ContactorEvaluation(1);
    EXPECT_EQ(1, m_pGroup->GetPulseKind());
    /* off-reason code 6 always closes */
    m_pGroup->ContactorEvaluation(6);
    EXPECT_EQ(2, m_pGroup->GetPulseKind());
}

TEST_F(BattControlsTest, TheLabelCountsOnlyWithBothWholeWordsAndAGoodHead)
{
    struct Case {
        const char *pszName;
        std::vector<u8> head;
        std::string text;
        u8 u8Result;
    };
    const std::string full = "Battery: Temperature   Cycle Battery (TCB)\r\n";
    const Case kCases[] = {
        {"the phrase and the word", Head(static_cast<u16>(full.size())), full, 1},
        {"lower case", Head(29), "temperature cycle battery/tcb", 1},
        {"TCB alone", Head(11), "TCB battery", 0},
        {"TCB inside a word", Head(31), "TEMPERATURE CYCLE BATTERY XTCB1", 0},
        {"wrong magic", Head(static_cast<u16>(full.size()), false), full, 0},
        {"wrong sum", Head(static_cast<u16>(full.size()), true, false), full, 0},
    };
    for (const Case &c : kCases) {
        Label(c.head, c.text);
        EXPECT_EQ(c.u8Result, m_pGroup->ReadTcbLabel()) << c.pszName;
    }
    /* the stored text ends in CR LF */
    Label(Head(29), "temperature cycle battery/tcb");
    (void)m_pGroup->ReadTcbLabel();
    u8 au8Stored[BATT_TCB_SIG_LEN] = {};
    ASSERT_EQ(0, m_pGroup->GetSigValue(0x10F9, au8Stored));
    EXPECT_EQ(std::string("temperature cycle battery/tcb\r\n"), std::string(reinterpret_cast<char *>(au8Stored)));
}

TEST_F(BattControlsTest, ALongLabelTextIsCutToFitTheSignal)
{
    std::string text(1023, 'x');
    text.replace(0, 30, "TEMPERATURE CYCLE BATTERY TCB ");
    std::vector<u8> bytes(text.begin(), text.end());
    u8 au8Signal[BATT_TCB_SIG_LEN];
    EXPECT_EQ(1, BattTcbTextCheck(bytes.data(), static_cast<u32>(bytes.size()), au8Signal));
    EXPECT_EQ('\r', au8Signal[1021]);
    EXPECT_EQ('\n', au8Signal[1022]);
    EXPECT_EQ(0, au8Signal[1023]);
    u16 u16Len = 0;
    const std::vector<u8> big = Head(2000);
    ASSERT_TRUE(BattTcbHeadValid(big.data(), &u16Len));
    EXPECT_EQ(1023, u16Len);
}

TEST_F(BattControlsTest, DetectionTurnsLeadAcidIntoTcbWithItsValues)
{
    const std::string full = "TEMPERATURE CYCLE BATTERY, TCB\r\n";
    Label(Head(static_cast<u16>(full.size())), full);
    ASSERT_EQ(0, EquipSetFloat(m_pGroup, 0x2007, 54.0f));
    ASSERT_EQ(0, EquipSetFloat(m_pGroup, 0x21A4, 54.5f));
    m_pGroup->DetectTcb();
    EXPECT_EQ(3u, U32(m_pSystem, 0x2022));
    EXPECT_EQ(1u, U32(m_pSystem, 0x293F));
    EXPECT_FLOAT_EQ(54.0f, F(m_pGroup, 0x21A0));
    EXPECT_FLOAT_EQ(54.5f, F(m_pGroup, 0x2007));
    EXPECT_FLOAT_EQ(56.3f, F(m_pGroup, 0x21B7));
    EXPECT_TRUE(Logged("BTS 0x1->0x3"));
    /* auto-sensing off: nothing happens */
    Label(Head(3, false), "xyz");
    ASSERT_EQ(0, EquipSetU32(m_pSystem, 0x259A, 1));
    m_pGroup->DetectTcb();
    EXPECT_EQ(3u, U32(m_pSystem, 0x2022));
    /* on again without a label: back to lead acid */
    ASSERT_EQ(0, EquipSetU32(m_pSystem, 0x259A, 0));
    m_pGroup->DetectTcb();
    EXPECT_EQ(1u, U32(m_pSystem, 0x2022));
    EXPECT_FLOAT_EQ(55.5f, F(m_pGroup, 0x21B7));
}

}  // namespace

namespace {

TEST_F(BattControlsTest, AClosePulseFromTheRunLastsTenRunsAndComesEveryTwenty)
{
    std::vector<int> kinds;
    for (int i = 0; i < 60; ++i) {
        m_pGroup->ControlsRunStep();
        kinds.push_back(m_pGroup->GetPulseKind());
    }
    /* run 20 (index 19) starts the pulse, which holds through index 28 and ends at index 29 */
    for (int i = 0; i < 60; ++i) {
        const int iPhase = i % 20;
        const bool bOn = i >= 19 && (iPhase == 19 || iPhase < 9);
        EXPECT_EQ(bOn ? 2 : 0, kinds[static_cast<size_t>(i)]) << i;
    }
}

}  // namespace
