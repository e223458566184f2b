/*
 * The CAN download and label read end to end on the board's user-space bus
 * sim/can/can0: the CAN port task of the unit, the maintenance manager in
 * the test's thread ticking every 200 board ms, and the simulator's
 * can-update (protocol 33, address 5) as the rectifier, which counts what it
 * receives with its own CRC. The simulator's trace shows every frame.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "board.h"
#include "devsim.h"
#include "drv_can.h"
#include "equip_elabel.h"
#include "ivra_port.h"
#include "port_can.h"
#include "south_fixture.h"

namespace southtest {
namespace {

inline const bool g_bTimeScaleSet = (setenv("ZEV_TIME_SCALE", "10", 1) == 0);

constexpr u16 kRect = 0x1101;
const DrvCanPara kLink = {DRV_CAN_RATE_125K, 0, 0};
const CanPortPara kPara = {0x5000, 1, 0, 1, 8, 0, 0};
const PortTableItem kTable[] = {
    {IVRA_PORT_LINK_CAN, IVRA_PORT_PROTO_CAN_ENERGY, CAN0_ID, IVRA_MODULE_PORT_CAN, 0, &kLink, &kPara},
};

bool PortReady()
{
    u8 u8Ready = 0;
    u8 u8Complete = 0;
    return IVRA_PortCanState(nullptr, &u8Ready, &u8Complete) == 0 && u8Ready == 1 && u8Complete == 1;
}

class SouthCanPeerTest : public SouthTest {};

TEST_F(SouthCanPeerTest, ARectifierOnTheBusIsUpdatedAndItsLabelIsStored)
{
    devsim::Simulator sim;
    std::string error;
    ASSERT_TRUE(sim.Add("can-update@can0:5,proto=33,label=[Board]\\r\\nBarCode=ZEVR5\\r\\n", &error)) << error;
    ASSERT_TRUE(sim.Start(&error)) << error;
    u8 u8Priority = 40;
    ASSERT_EQ(0u, IVRA_PortCanInit(kTable, 1, &u8Priority));
    ASSERT_LE(BoardTicksUntil(PortReady, 300), 300u) << "the port's address allocation";
    CSouthModel *pModel = AddModel(kRect, {IVRA_MODULE_PORT_CAN, MAINTAIN_LINK_CAN, 5, 33});

    /* the 20-byte file: one window of two full frames and one filled with 0xFF */
    const std::vector<PackageFile> files = {{"rect.bin", Counting(20)}};
    WritePackage(files);
    ASSERT_EQ("0000", RequestUpdate(kRect, files));
    ASSERT_LE(BoardTicksUntil([&] { return Object(kRect)->GetState() != MAINTAIN_STATE_RUNNING; }, 400), 400u);
    EXPECT_EQ(MAINTAIN_STATE_DONE, Object(kRect)->GetState());
    EXPECT_TRUE(sim.WaitTrace("can0 U 1085D3FE 8 00000003352E0020", 0, 1000)) << "BEGIN to the device's address";
    size_t uAt = 0;
    ASSERT_TRUE(sim.WaitTrace("can0 U 1085D4FF 8 0001020304050607", 0, 1000, &uAt));
    EXPECT_TRUE(sim.WaitTrace("can0 U 1085D4FE 8 08090A0B0C0D0E0F", uAt, 1000));
    EXPECT_TRUE(sim.WaitTrace("can0 U 1085D4FE 8 10111213FFFFFFFF", uAt, 1000));
    EXPECT_TRUE(sim.WaitTrace("can0 U 1085D5FE 8 00000003A2230000", uAt, 1000)) << "CONFIRM: 3 frames, CRC 0xA223";
    EXPECT_TRUE(sim.WaitTrace("can0 D 1085D57E 8 00000003A2230000", uAt, 1000)) << "the device's count and CRC";
    EXPECT_TRUE(sim.WaitTrace("can0 U 1085D6FE 8 00000003A2230000", uAt, 1000));
    EXPECT_EQ("ok", sim.Get("can0:5", "result"));
    EXPECT_EQ("000102030405060708090A0B0C0D0E0F10111213FFFFFFFF", sim.Get("can0:5", "file"));
    EXPECT_EQ("0064" "01" "01110000", State()) << "done, progress 100";

    /* the label over the bus into the model's label file */
    ASSERT_EQ(0, m_pMaintain->StartUpload(kRect, 0));
    u16 u16Len = 0;
    ASSERT_LE(BoardTicksUntil([&] { return m_pMaintain->GetUploadLen(kRect, 0, &u16Len) != 1; }, 100), 100u);
    EXPECT_EQ(24, u16Len) << "four frames of six";
    ASSERT_EQ(0, m_pMaintain->SaveElabel(kRect, 0));
    const EquipElabelKey stKey = {eqmtest::kType, kRect, 0};
    u16 u16Stored = 0;
    ASSERT_EQ(0, EquipElabel_GetLength(&stKey, &u16Stored));
    EXPECT_EQ(24, u16Stored);
    EXPECT_TRUE(sim.WaitTrace("can0 U 1085D2FE 8 0000000000000000", 0, 1000));
    EXPECT_TRUE(sim.WaitTrace("can0 D 1085D27E 8 0004455652350D0A", 0, 1000)) << "the last frame, m_Cnt 0";
    (void)pModel;
    sim.Stop();
    BRD_StopProcessesOf(BRD_Root(), getpid());
}

}  // namespace
}  // namespace southtest
