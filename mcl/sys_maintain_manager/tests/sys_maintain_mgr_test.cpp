/*
 * The maintenance manager's stand-in as the label samplers use it: the
 * unit's own electronic label, read from the board's EEPROM area that the
 * unit's information item names. A read that cannot be made answers a
 * failure, so the sampler tries the label again.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "drv_adapter.h"
#include "drv_eeprom.h"
#include "equip_test_fixture.h"
#include "ivra_sys_maintain_mgr.h"

namespace {

constexpr u16 kUnit = 1;
constexpr u16 kEeprom = 0xCB00;
constexpr u16 kArea = 0x0800;

/* The unit, with its label item (kind 171, file type 1, the EEPROM area) once it has one. */
class CUnitWithLabelItem : public eqmtest::CTestEquip {
public:
    CUnitWithLabelItem() : CTestEquip(kUnit, eqmtest::TestHandle()) {}
    u16 GetInfoItemNum(u16 *pu16Count) override
    {
        *pu16Count = m_u16Items;
        return 0;
    }
    u16 GetInfoItemLen(u16 u16Item, u16 *pu16Length) override
    {
        if (u16Item != 1 || u16Item > m_u16Items) {
            return 1;
        }
        *pu16Length = 16;
        return 0;
    }
    u16 GetInfoItem(u16 u16Item, void *pItem) override
    {
        if (u16Item != 1 || u16Item > m_u16Items) {
            return 1;
        }
        const u8 au8Item[16] = {kUnit, 0, 171, 1, 1, 0, 8, 0, 1, 0, kEeprom & 0xFF, kEeprom >> 8, kArea & 0xFF, kArea >> 8, 16, 0};
        memcpy(pItem, au8Item, sizeof(au8Item));
        return 0;
    }
    u16 m_u16Items = 0;
};

class SysMaintainLabelTest : public eqmtest::EquipManagerTest {
protected:
    void SetUp() override
    {
        EquipManagerTest::SetUp();
        DRV_EepromResetForTest();
        DRV_CfgResetForTest();
        ASSERT_EQ(0, DRV_CfgInit());
        m_pMaintain = SysMaintain_GetManager();
        ASSERT_NE(nullptr, m_pMaintain);
        ASSERT_EQ(0, SysMaintain_AddEquip(kUnit));
    }
    void TearDown() override
    {
        (void)SysMaintain_DelEquip(kUnit);
        DRV_EepromResetForTest();
        DRV_CfgResetForTest();
        EquipManagerTest::TearDown();
    }
    /* head 'a' 'A', the text length big-endian, 11 x 0xFF, the 8-bit sum of the 15 bytes; then the text */
    static void WriteLabel(const std::string &text)
    {
        std::vector<u8> label = {'a', 'A', 0, static_cast<u8>(text.size())};
        label.insert(label.end(), 11, 0xFF);
        u8 u8Sum = 0;
        for (u8 b : label) {
            u8Sum = static_cast<u8>(u8Sum + b);
        }
        label.push_back(u8Sum);
        label.insert(label.end(), text.begin(), text.end());
        ASSERT_EQ(static_cast<i32>(label.size()), DRV_EepromWrite(kEeprom, kArea, label.data(), static_cast<u32>(label.size())));
    }
    CSysMaintainManager *m_pMaintain = nullptr;
};

TEST_F(SysMaintainLabelTest, LabelThatCannotBeReadYetIsAFailureAndIsReadWhenTriedAgain)
{
    WriteLabel("hello");
    CUnitWithLabelItem unit;
    u16 u16Len = 0;
    /* the unit not known to the equipment manager yet, then known without its items */
    EXPECT_EQ(1, m_pMaintain->StartUpload(kUnit, 1)) << "no equipment to ask for its items";
    EXPECT_EQ(2, m_pMaintain->GetUploadLen(kUnit, 1, &u16Len));
    ASSERT_EQ(0, m_pManager->AddEquip(&unit));
    EXPECT_EQ(1, m_pMaintain->StartUpload(kUnit, 1)) << "no items yet";
    EXPECT_EQ(2, m_pMaintain->GetUploadLen(kUnit, 1, &u16Len));
    /* tried again once the item is there: the label, with its terminating zero */
    unit.m_u16Items = 1;
    EXPECT_EQ(0, m_pMaintain->StartUpload(kUnit, 1));
    ASSERT_EQ(0, m_pMaintain->GetUploadLen(kUnit, 1, &u16Len));
    EXPECT_EQ(6, u16Len);
    u8 au8Text[8] = {};
    EXPECT_EQ(0, m_pMaintain->GetUploadData(kUnit, 1, 6, au8Text));
    EXPECT_STREQ("hello", reinterpret_cast<char *>(au8Text));
    (void)m_pManager->DeleteEquip(&unit);
}

}  // namespace
