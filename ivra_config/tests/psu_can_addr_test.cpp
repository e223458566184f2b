/*
 * The CAN rectifier factory's address-to-index hook reads the numbering of
 * the system equipment; a small system equipment with either or both of the
 * numbering signals shows the defaults and the arithmetic.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "board_fixture.h"
#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "ivra_product_tables.h"
#include "msg_manager.h"
#include "test_model.h"

namespace {

const u16 kOffsetSig = 0x2411;
const u16 kPerGroupSig = 0x2412;
const s16 kOffsetMax = 1000, kOffsetMin = -1000;
const u16 kPerGroupMax = 100, kPerGroupMin = 0;
// The attribute rows store the addresses of the limit constants, so those constants must outlive
// every equipment built from this table; namespace scope gives them that lifetime.
const EquipSigSetAttr kOffsetAttr = {kOffsetSig, 0, nullptr, &kOffsetMax, &kOffsetMin, nullptr, nullptr, nullptr};
const EquipSigSetAttr kPerGroupAttr = {kPerGroupSig, 0, nullptr, &kPerGroupMax, &kPerGroupMin, nullptr, nullptr, nullptr};
const EquipSigDesc kBoth[] = {
    {kOffsetSig,   SIG_KIND_SETTING, IVRA_TYPE_S16, 4, &kOffsetAttr},
    {kPerGroupSig, SIG_KIND_SETTING, IVRA_TYPE_U16, 4, &kPerGroupAttr},
};

class PsuCanAddrTest : public zevtest::BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        ASSERT_EQ(0u, IVRA_PrintInit(0x300000));
        ASSERT_EQ(0u, IVRA_MsgManagerInit());
        m_pManager = GetEquipManager();
        ASSERT_NE(nullptr, m_pManager);
        ASSERT_EQ(0, m_pManager->Init());
    }
    void TearDown() override
    {
        // Only AddSystem fills m_pSystem, so a case without a system equipment has nothing to take
        // out here. Otherwise the manager was given a raw pointer, and the equipment has to leave
        // it before the unique_ptr destroys the object after TearDown.
        if (m_pSystem) {
            (void)m_pManager->DeleteEquip(m_pSystem.get());
        }
        BoardTest::TearDown();
    }
    void AddSystem(const EquipSigDesc *pstTable, u16 u16Count)
    {
        m_pSystem = std::make_unique<eqmtest::CTestEquip>(0x1002, eqmtest::TestHandle(), pstTable, u16Count, 0x8001);
        ASSERT_EQ(0, m_pSystem->m_u16InitResult);
        ASSERT_EQ(0, m_pManager->AddEquip(m_pSystem.get()));
    }
    /* numeric values travel as 4-byte cells */
    void Set(u16 u16Sig, s32 s32Value) { ASSERT_EQ(0, m_pSystem->SetSigValue(u16Sig, &s32Value)); }

    CIvraEquipManager *m_pManager = nullptr;
    std::unique_ptr<eqmtest::CTestEquip> m_pSystem;
};

TEST_F(PsuCanAddrTest, NoSystemEquipmentGivesZero) { EXPECT_EQ(0, IVRA_PsuCanAddrToIndex(0x0203)); }

TEST_F(PsuCanAddrTest, WithoutTheNumberingSignalsFourPerGroupFromZero)
{
    AddSystem(eqmtest::g_astTestSigs, eqmtest::g_u16TestSigCount);
    // The high byte is the group and the low byte the place in it, both counted from 1. 0x0203
    // gives 3 + 4 * (2 - 1) = 7 and 0x0A04 gives 4 + 4 * 9 = 40; a zero in either byte gives 0.
    struct { u16 u16Address, u16Index; } const cases[] = {
        {0x0101, 1}, {0x0203, 7}, {0x0300, 0}, {0x00FF, 0}, {0x0000, 0}, {0x0A04, 40},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.u16Index, IVRA_PsuCanAddrToIndex(c.u16Address)) << std::hex << c.u16Address;
    }
}

TEST_F(PsuCanAddrTest, OffsetAndGroupSizeOfTheSystemEquipment)
{
    AddSystem(kBoth, 2);
    Set(kPerGroupSig, 6);
    Set(kOffsetSig, 10);
    EXPECT_EQ(3 + 6 + 10, IVRA_PsuCanAddrToIndex(0x0203));
    /* a negative offset that takes the index below zero gives 0 */
    Set(kOffsetSig, -20);
    // 3 + 6 - 20 is -11, which comes back as 0 and not as a wrapped unsigned number.
    EXPECT_EQ(0, IVRA_PsuCanAddrToIndex(0x0203));
    // The same offset with group 4 gives 3 + 18 - 20 = 1, just above the floor, so the zero before
    // it came from the limit and not from ignoring a negative offset.
    EXPECT_EQ(3 + 6 * 3 - 20, IVRA_PsuCanAddrToIndex(0x0403));
}

}  // namespace
