/*
 * The ATE equipment: a staged record written into the named signal with the
 * target's checks, refused and unstaged requests, the factory's single
 * creation.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "ate_equip.h"
#include "ate_set_sig.h"
#include "ivra_public.h"
#include "model_fixture.h"
#include "system_equip_factory.h"

namespace {

using modeltest::ModelTest;

AteSetSigRecord Record(u16 u16Type, u16 u16Equip, u16 u16Sig, u32 u32Value)
{
    AteSetSigRecord st{u16Type, u16Equip, u16Sig, IVRA_TYPE_U32, {}};
    memcpy(st.au8Value, &u32Value, 4);
    return st;
}

class AteTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        AteSetSigRecord stDrop{};
        (void)AteTakeSetSig(&stDrop);
        ASSERT_EQ(0, m_sysFactory.CreateEquip());
        m_pSystem = m_sysFactory.GetEquip();
        ASSERT_NE(nullptr, m_pSystem);
        m_pFactory = new CAteEquipFactory();
        ASSERT_EQ(0, m_pFactory->CreateEquip());
        m_pAte = m_pFactory->GetEquip();
        ASSERT_NE(nullptr, m_pAte);
    }
    void TearDown() override
    {
        m_bDeleteRegistered = false;
        ModelTest::TearDown();
        delete m_pFactory;
    }
    u16 Set()
    {
        const u32 u32Any = 1;
        return m_pAte->SetSig(ATE_EQUIP_ID, 0x2001, &u32Any);
    }

    CSystemEquipFactory m_sysFactory;
    CSystemEquipment *m_pSystem = nullptr;
    CAteEquipFactory *m_pFactory = nullptr;
    CAteEquipment *m_pAte = nullptr;
};

TEST_F(AteTest, FactoryCreatesOnceThenAnswersOne)
{
    EXPECT_EQ(ATE_EQUIP_ID, m_pAte->GetEquipId());
    EXPECT_EQ(1, m_pManager->GetTypeEquipNum(ATE_EQUIP_TYPE));
    EXPECT_EQ(1, m_pFactory->CreateEquip());
    EXPECT_EQ(1, m_pManager->GetTypeEquipNum(ATE_EQUIP_TYPE));
}

TEST_F(AteTest, StagedRecordIsWrittenOnceWithTheTargetsChecks)
{
    /* 0x2033 (heater relay number) takes 0..12 */
    struct Case {
        const char *pszName;
        bool bStage;
        AteSetSigRecord stRecord;
        u16 u16Answer;
        u32 u32After;
    };
    const Case kCases[] = {
        {"accepted", true, Record(0x8001, 1, 0x2033, 7), 0, 7},
        {"unstaged: nothing changes", false, Record(0x8001, 1, 0x2033, 9), 1, 7},
        {"out of range: refused", true, Record(0x8001, 1, 0x2033, 13), 1, 7},
        {"no such equipment id", true, Record(0x8001, 2, 0x2033, 5), 1, 7},
        {"no such type", true, Record(0x8FFF, 1, 0x2033, 5), 1, 7},
        {"no such signal", true, Record(0x8001, 1, 0x7777, 5), 1, 7},
        {"the upper limit", true, Record(0x8001, 1, 0x2033, 12), 0, 12},
    };
    for (const Case &c : kCases) {
        if (c.bStage) {
            ASSERT_EQ(0, AteStageSetSig(&c.stRecord)) << c.pszName;
        }
        EXPECT_EQ(c.u16Answer, Set()) << c.pszName;
        EXPECT_EQ(c.u32After, U32(m_pSystem, 0x2033)) << c.pszName;
    }
    /* the record was taken: a second request finds nothing */
    const AteSetSigRecord stOnce = Record(0x8001, 1, 0x2033, 3);
    ASSERT_EQ(0, AteStageSetSig(&stOnce));
    EXPECT_EQ(0, Set());
    EXPECT_EQ(3u, U32(m_pSystem, 0x2033));
    ASSERT_EQ(0, EquipSetU32(m_pSystem, 0x2033, 4));
    EXPECT_EQ(1, Set());
    EXPECT_EQ(4u, U32(m_pSystem, 0x2033));
}

}  // namespace
