/*
 * A manager's value block: fresh blocks are all invalid and named after
 * their owner in the memory list, a refused renewal keeps the old block and
 * a renewal releases it; a time multiple of zero or invalid counts as 1.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board_fixture.h"
#include "em_device_public.h"
#include "em_public.h"
#include "qta.h"
#include "sim_control.h"

namespace {

const u32 kInvalid = 0xFFFFFFFFu;
const char kOwner[] = "../public/bpl/energymanage/em_test/em_test_owner";

class Owner : public CEMDeviceInterface {
public:
    ~Owner() override { EmPublic_FreeCells(m_pu32Cells, kOwner, __LINE__); }
    u32 Init(CEMSignalManager *, const EmDeviceCfg *) override { return 0; }
    void Run() override {}
    u32 OnSignal(u16, const void *) override { return 0; }
};

u32 LiveBlocks()
{
    QtaHandleStat stStat = {};
    EXPECT_EQ(QTA_OK, QTA_HandleStatGet(EmPublic_MemHandle(), &stStat));
    return stStat.u32LiveBlocks;
}

class EmPublicCellsTest : public zevtest::BoardTest {};

TEST_F(EmPublicCellsTest, AFreshBlockIsInvalidAndNamedAfterItsOwner)
{
    const u32 u32Before = LiveBlocks();
    u32 *pu32Cells = EmPublic_AllocCells(7, kOwner, 42);
    ASSERT_NE(nullptr, pu32Cells);
    EXPECT_EQ(std::vector<u32>(7, kInvalid), std::vector<u32>(pu32Cells, pu32Cells + 7));
    QtaMemBlockInfo stInfo = {};
    ASSERT_EQ(QTA_OK, QTA_GetMemBlockInfo(pu32Cells, &stInfo));
    EXPECT_EQ(28u, stInfo.u32Size);
    EXPECT_EQ(42u, stInfo.u32Line);
    EXPECT_STREQ("em_test_owner", stInfo.szFile);
    EXPECT_EQ(u32Before + 1, LiveBlocks());
    EmPublic_FreeCells(pu32Cells, kOwner, 43);
    EmPublic_FreeCells(nullptr, kOwner, 44);
    EXPECT_EQ(u32Before, LiveBlocks());
}

TEST_F(EmPublicCellsTest, ARefusedRenewalKeepsTheOldBlockAndARenewalReleasesIt)
{
    Owner owner;
    ASSERT_EQ(0u, EmPublic_RenewCells(&owner, 5, kOwner, __LINE__));
    ASSERT_NE(nullptr, owner.m_pu32Cells);
    EXPECT_EQ(5u, owner.m_u16CellCount);
    EXPECT_EQ(std::vector<u32>(5, kInvalid), std::vector<u32>(owner.m_pu32Cells, owner.m_pu32Cells + 5));
    owner.m_pu32Cells[4] = 7;
    u32 *pu32Old = owner.m_pu32Cells;
    const u32 u32Live = LiveBlocks();

    SIM_MemFailNext(EmPublic_MemHandle(), 1);
    EXPECT_EQ(1u, EmPublic_RenewCells(&owner, 9, kOwner, __LINE__));
    SIM_MemFailNext(EmPublic_MemHandle(), 0);
    EXPECT_EQ(pu32Old, owner.m_pu32Cells);
    EXPECT_EQ(5u, owner.m_u16CellCount);
    EXPECT_EQ(7u, owner.m_pu32Cells[4]);
    EXPECT_EQ(u32Live, LiveBlocks());

    ASSERT_EQ(0u, EmPublic_RenewCells(&owner, 9, kOwner, __LINE__));
    EXPECT_EQ(9u, owner.m_u16CellCount);
    EXPECT_EQ(std::vector<u32>(9, kInvalid), std::vector<u32>(owner.m_pu32Cells, owner.m_pu32Cells + 9));
    EXPECT_EQ(u32Live, LiveBlocks()) << "the old block is released";
}

TEST(EmPublicTimeMultiple, ZeroOrInvalidCountsAsOne)
{
    const struct {
        u32 u32Raw;
        u32 u32Multiple;
    } kCases[] = {{0, 1}, {kInvalid, 1}, {1, 1}, {60, 60}, {3600, 3600}, {0xFFFFFFFEu, 0xFFFFFFFEu}};
    for (const auto &c : kCases) {
        EXPECT_EQ(c.u32Multiple, EmPublic_TimeMultiple(c.u32Raw)) << c.u32Raw;
    }
}

}  // namespace
