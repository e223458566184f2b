/*
 * The diesel generator: its life with the system's diesel function, the
 * debounced inputs, the start, stop and ATS faults on a stepped board clock
 * and the start relay.
 */
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "diesel_sp_factory.h"
#include "drv_adapter.h"
#include "drv_dido.h"
#include "ivra_cfg.h"
#include "model_fixture.h"
#include "qta.h"
#include "system_equip_factory.h"

namespace {

using modeltest::ModelTest;

CfgDoRow g_astRelays[13] = {
    {0x8001, 1, 0, 0, 2, {0}, {0}},           {0x8001, 1, 0x2350, 0xBF00, 0x4B, {0}, {0}},
    {0x8001, 1, 0x2351, 0xBF01, 0x4C, {0}, {0}}, {0x8001, 1, 0x2352, 0xBF02, 0x4D, {0}, {0}},
    {0x8001, 1, 0x2353, 0xBF03, 0x4E, {0}, {0}}, {0x8001, 1, 0x2354, 0xBF04, 0x4F, {0}, {0}},
    {0x8001, 1, 0x2355, 0xBF05, 0x50, {0}, {0}}, {0x8001, 1, 0x2356, 0xBF06, 0x51, {0}, {0}},
    {0x8001, 1, 0x2357, 0xBF07, 0x52, {0}, {0}}, {0x8001, 1, 0x2358, 0xBF19, 0x53, {0}, {0}},
    {0x8001, 1, 0x2359, 0xBF1A, 0x54, {0}, {0}}, {0x8001, 1, 0x235A, 0xBF1B, 0x55, {0}, {0}},
    {0x8001, 1, 0x235B, 0xBF1C, 0x56, {0}, {0}},
};
const CfgDoTable g_stRelays = {13, 0, g_astRelays, nullptr, {}};

long SimKey(const std::string &node, const std::string &key)
{
    std::map<std::string, long> state;
    std::istringstream in(zevtest::BoardFileExists("/sim/dev/" + node) ? zevtest::ReadBoardFile("/sim/dev/" + node) : "");
    std::string k;
    long v = 0;
    while (in >> k >> v) {
        state[k] = v;
    }
    return state.count(key) != 0 ? state[key] : -1;
}

class DieselTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        DRV_CfgResetForTest();
        ASSERT_EQ(0, DRV_DoInit());
        CIvraCfgModule::GetInstance()->ResetForTest();
        IvraGetCfgInstance()->SetDoTable(&g_stRelays);
        ASSERT_EQ(0, m_sysFactory.CreateEquip());
        /* all twelve relays in use (the system offers 8 by default and shrinks the rows in use to them) */
        CIvraCfgModule::GetInstance()->ResetForTest();
        IvraGetCfgInstance()->SetDoTable(&g_stRelays);
        m_pSystem = m_sysFactory.GetEquip();
        ASSERT_NE(nullptr, m_pSystem);
        m_pFactory = new CDieselSpFactory();
        SetClock(0);
    }
    void TearDown() override
    {
        m_bDeleteRegistered = false;
        CDieselEquipment *pDiesel = m_pFactory->GetEquip();
        CIvraCfgModule::GetInstance()->ResetForTest();
        DRV_CfgResetForTest();
        ModelTest::TearDown();
        delete pDiesel;
        delete m_pFactory;
    }
    void SetU(CIvraEquipmentBase *p, u16 u16Sig, u32 u32Value) { ASSERT_EQ(0, EquipSetU32(p, u16Sig, u32Value)) << std::hex << u16Sig; }
    /* The board clock at 2026-03-01 10:00:00 plus the given milliseconds. */
    void SetClock(u32 u32Ms)
    {
        m_u32ClockMs = u32Ms;
        const u32 u32Sec = u32Ms / 1000;
        SysTime st{2026, 3, 1, static_cast<u8>(10 + u32Sec / 3600), static_cast<u8>((u32Sec / 60) % 60),
                   static_cast<u8>(u32Sec % 60), 0, u32Ms % 1000};
        ASSERT_EQ(0u, QTA_SystimeSet(&st));
    }
    CDieselEquipment *Make(u32 u32Function)
    {
        SetU(m_pSystem, 0x2032, u32Function);
        EXPECT_EQ(0, m_pFactory->CreateEquip());
        CDieselEquipment *p = m_pFactory->GetEquip();
        if (p != nullptr) {
            p->Evaluate();   /* takes the first clock reading */
        }
        return p;
    }
    /* n evaluations one board second apart; the board clock runs on between a step and
     * its reading, so the tests check thresholds a second either side */
    void Seconds(CDieselEquipment *p, u32 n)
    {
        for (u32 i = 0; i < n; ++i) {
            SetClock(m_u32ClockMs + 1000);
            p->Evaluate();
        }
    }

    CSystemEquipFactory m_sysFactory;
    CDieselSpFactory *m_pFactory = nullptr;
    CSystemEquipment *m_pSystem = nullptr;
    u32 m_u32ClockMs = 0;
};

TEST_F(DieselTest, ExistsWhileTheDieselFunctionIsOn)
{
    SetU(m_pSystem, 0x2032, 0);
    EXPECT_EQ(0, m_pFactory->CreateEquip());
    EXPECT_EQ(nullptr, m_pFactory->GetEquip());
    SetU(m_pSystem, 0x2032, 1);
    EXPECT_EQ(0, m_pFactory->CreateEquip());
    ASSERT_NE(nullptr, m_pFactory->GetEquip());
    EXPECT_EQ(DIESEL_ID, m_pFactory->GetEquip()->GetEquipId());
    EXPECT_EQ(1, m_pManager->GetTypeEquipNum(DIESEL_TYPE));
    EXPECT_FLOAT_EQ(12.5f, F(m_pFactory->GetEquip(), 0x2113));
    /* switched off: removed */
    SetU(m_pSystem, 0x2032, 0);
    EXPECT_EQ(0, m_pFactory->CreateEquip());
    EXPECT_EQ(nullptr, m_pFactory->GetEquip());
    EXPECT_EQ(0, m_pManager->GetTypeEquipNum(DIESEL_TYPE));
    /* and a fresh one later */
    SetU(m_pSystem, 0x2032, 2);
    EXPECT_EQ(0, m_pFactory->CreateEquip());
    EXPECT_NE(nullptr, m_pFactory->GetEquip());
}

TEST_F(DieselTest, InputsAfterFiveEqualEvaluationsAndNoInputAtOnce)
{
    SetU(m_pSystem, 0x2043, 4);    /* running status on DIN4 */
    SetU(m_pSystem, 0x2044, 1);
    SetU(m_pSystem, 0x1007, 1);    /* DIN4 at the active level */
    /* the first evaluation at creation, three more: not yet */
    CDieselEquipment *p = Make(1);
    ASSERT_NE(nullptr, p);
    Seconds(p, 3);
    EXPECT_NE(2u, U32(p, 0x1102));
    Seconds(p, 1);
    EXPECT_EQ(2u, U32(p, 0x1102));
    /* a change right after the last one is debounced as well */
    SetU(m_pSystem, 0x1007, 0);
    Seconds(p, 4);
    EXPECT_EQ(2u, U32(p, 0x1102));
    Seconds(p, 1);
    EXPECT_EQ(1u, U32(p, 0x1102));
    /* input number 0: no input, at once */
    SetU(m_pSystem, 0x2043, 0);
    Seconds(p, 1);
    EXPECT_EQ(0u, U32(p, 0x1102));
}

TEST_F(DieselTest, StartFaultAfterFiveMinutesOfMainsFailureAndClearedByCommand)
{
    CDieselEquipment *p = Make(2);
    ASSERT_NE(nullptr, p);
    SetU(p, 0x2114, 1);
    SetU(m_pSystem, 0x1122, 1);
    Seconds(p, 299);
    EXPECT_EQ(0u, U32(p, 0x1104));
    Seconds(p, 2);
    EXPECT_EQ(1u, U32(p, 0x1104));
    /* the clear command restarts the timer */
    const u32 u32Zero = 0;
    EXPECT_EQ(0, p->SetSig(0, 0x2115, &u32Zero));
    EXPECT_EQ(0u, U32(p, 0x1104));
    Seconds(p, 299);
    EXPECT_EQ(0u, U32(p, 0x1104));
    Seconds(p, 2);
    EXPECT_EQ(1u, U32(p, 0x1104));
    /* diesel function 1: no start supervision */
    SetU(m_pSystem, 0x2032, 1);
    Seconds(p, 1);
    EXPECT_EQ(0u, U32(p, 0x1104));
}

TEST_F(DieselTest, StopAndAtsFaults)
{
    CDieselEquipment *p = Make(3);
    ASSERT_NE(nullptr, p);
    SetU(m_pSystem, 0x2041, 3);    /* ATS on DIN3 */
    SetU(m_pSystem, 0x2042, 1);
    SetU(m_pSystem, 0x2043, 4);    /* running on DIN4 */
    SetU(m_pSystem, 0x2044, 1);
    SetU(m_pSystem, 0x1122, 0);
    SetU(p, 0x2114, 0);
    /* the inputs settle with the generator standing and no AC at the ATS */
    SetU(m_pSystem, 0x1006, 0);
    SetU(m_pSystem, 0x1007, 0);
    Seconds(p, 6);
    ASSERT_EQ(1u, U32(p, 0x1101));
    ASSERT_EQ(1u, U32(p, 0x1102));
    /* ATS reports AC while the generator stands and the mains are present: 180 s from
     * the evaluation that reports it (the fifth after the change) */
    SetU(m_pSystem, 0x1006, 1);
    Seconds(p, 5);
    ASSERT_EQ(2u, U32(p, 0x1101));
    Seconds(p, 177);               /* 178 s counted */
    EXPECT_EQ(0u, U32(p, 0x1105));
    Seconds(p, 3);
    EXPECT_EQ(1u, U32(p, 0x1105));
    EXPECT_EQ(0, p->ClearCmd(0x2bc3));
    EXPECT_EQ(0u, U32(p, 0x1105));
    /* running in mode 0: a stop fault above 600 s */
    SetU(m_pSystem, 0x1007, 1);
    SetU(m_pSystem, 0x1006, 0);
    Seconds(p, 5);
    ASSERT_EQ(2u, U32(p, 0x1102));
    Seconds(p, 597);               /* 598 s counted */
    EXPECT_EQ(0u, U32(p, 0x1106));
    Seconds(p, 3);
    EXPECT_EQ(1u, U32(p, 0x1106));
    EXPECT_EQ(0, p->ClearCmd(0x2bc2));
    EXPECT_EQ(0u, U32(p, 0x1106));
}

TEST_F(DieselTest, StartAndStopDriveTheRelayAtTheStartLevel)
{
    SetU(m_pSystem, 0x1170, 10);   /* row 10: relay 0xBF1A */
    CDieselEquipment *p = Make(1);
    ASSERT_NE(nullptr, p);
    /* created with the stop command at level 1: the relay at 0 */
    EXPECT_EQ(0, SimKey("pca7", "out3"));
    struct Case {
        u32 u32Level;
        u32 u32Command;
        long lOutput;
    };
    for (const Case &c : {Case{0, 1, 0}, Case{0, 0, 1}, Case{1, 1, 1}, Case{1, 0, 0}}) {
        SetU(p, 0x2108, c.u32Level);
        EXPECT_EQ(0, p->SetSig(0, 0x2117, &c.u32Command));
        EXPECT_EQ(c.lOutput, SimKey("pca7", "out3")) << c.u32Level << " " << c.u32Command;
        EXPECT_EQ(static_cast<u32>(c.lOutput), U32(m_pSystem, 0x239A)) << c.u32Level << " " << c.u32Command;
    }
}

}  // namespace
