/*
 * The Ethernet driver on the simulated network port (the platform's model of
 * eth0, its VLANs and the default route): each command with good and bad
 * values, the saved settings, moving the address onto a VLAN and back, the
 * MAC with its EEPROM copy, and the DSCP rules of the board shell's iptables.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "board.h"
#include "board_fixture.h"
#include "drv_adapter.h"
#include "drv_eeprom.h"
#include "drv_eth.h"

namespace {

/* the driver's waits run at board time */
inline const bool g_bTimeScaleSet = (setenv("ZEV_TIME_SCALE", "100", 1) == 0);

using zevtest::BoardFileExists;
using zevtest::ReadBoardFile;
using zevtest::WriteBoardFile;

bool Logged(const std::string &text) { return ReadBoardFile(DRV_ADP_LOG_PATH).find(text) != std::string::npos; }

std::vector<u32> Get(u8 u8Cmd, size_t uCount, i32 *pi32Ret = nullptr)
{
    std::vector<u32> values(uCount, 0xDEAD);
    const i32 i32Ret = DRV_EthCtl(ETH0_ID, u8Cmd, values.data());
    if (pi32Ret != nullptr) {
        *pi32Ret = i32Ret;
    }
    return values;
}

i32 Set(u8 u8Cmd, std::vector<u32> values) { return DRV_EthCtl(ETH0_ID, u8Cmd, values.data()); }

using V = std::vector<u32>;

/* The EEPROM and board configuration opened by a case belong to its board:
 * closed in its tear-down so the next case opens its own board's devices. */
class EthDriverTest : public zevtest::BoardTest {
protected:
    void TearDown() override
    {
        DRV_EepromResetForTest();
        DRV_CfgResetForTest();
        zevtest::BoardTest::TearDown();
    }
};

TEST_F(EthDriverTest, AFreshPortReadsItsAddressesGatewayMacAndState)
{
    EXPECT_EQ((V{192, 168, 0, 10}), Get(DRV_ETH_GET_ADDR, 4));
    EXPECT_EQ((V{192, 168, 0, 255}), Get(DRV_ETH_GET_BRDADDR, 4));
    EXPECT_EQ((V{255, 255, 255, 0}), Get(DRV_ETH_GET_NETMASK, 4));
    EXPECT_EQ((V{192, 168, 0, 1}), Get(DRV_ETH_GET_GATEWAY, 4));
    EXPECT_EQ(6u, Get(DRV_ETH_GET_MAC, 6).size());
    EXPECT_EQ((V{1}), Get(DRV_ETH_GET_PORT, 1));
    EXPECT_EQ((V{0, 0, 0xDEAD}), Get(DRV_ETH_GET_VLAN, 3)) << "no VLAN: state and id only";
}

TEST_F(EthDriverTest, SetAddressesAreSavedAndReadBack)
{
    ASSERT_EQ(0, Set(DRV_ETH_SET_ADDR, {10, 1, 2, 3}));
    ASSERT_EQ(0, Set(DRV_ETH_SET_NETMASK, {255, 255, 0, 0}));
    ASSERT_EQ(0, Set(DRV_ETH_SET_BRDADDR, {10, 1, 255, 255}));
    ASSERT_EQ(0, Set(DRV_ETH_SET_GATEWAY, {10, 1, 0, 254}));
    EXPECT_EQ((V{10, 1, 2, 3}), Get(DRV_ETH_GET_ADDR, 4));
    EXPECT_EQ((V{255, 255, 0, 0}), Get(DRV_ETH_GET_NETMASK, 4));
    EXPECT_EQ((V{10, 1, 255, 255}), Get(DRV_ETH_GET_BRDADDR, 4));
    EXPECT_EQ((V{10, 1, 0, 254}), Get(DRV_ETH_GET_GATEWAY, 4));
    EXPECT_EQ("10.1.2.3\n", ReadBoardFile("/mnt/kp/ipdata/ipaddr"));
    EXPECT_EQ("255.255.0.0\n", ReadBoardFile("/mnt/kp/ipdata/netmask"));
    EXPECT_EQ("10.1.0.254\n", ReadBoardFile("/mnt/kp/ipdata/gateway"));
    EXPECT_FALSE(BoardFileExists("/mnt/kp/ipdata/broadcast"));
    struct stat st {};
    ASSERT_EQ(0, BRD_Stat("/mnt/kp/ipdata/ipaddr", &st));
    EXPECT_EQ(0644u, st.st_mode & 0777u);
    EXPECT_NE(std::string::npos, ReadBoardFile("/proc/net/route").find("eth0\t00000000\tFE00010A\t0003"));
}

TEST_F(EthDriverTest, ANetworkOrBroadcastAddressIsSetButNotSaved)
{
    WriteBoardFile("/mnt/kp/ipdata/ipaddr", "192.168.0.10\n");
    ASSERT_EQ(0, Set(DRV_ETH_SET_ADDR, {192, 168, 1, 0}));
    EXPECT_TRUE(Logged("pu32Arg[3] = 0, warning"));
    EXPECT_EQ((V{192, 168, 1, 0}), Get(DRV_ETH_GET_ADDR, 4));
    EXPECT_EQ("192.168.0.10\n", ReadBoardFile("/mnt/kp/ipdata/ipaddr"));
}

TEST_F(EthDriverTest, AValueAbove255ChangesNothing)
{
    const std::string model = ReadBoardFile("/sim/eth");
    for (u8 u8Cmd : {DRV_ETH_SET_ADDR, DRV_ETH_SET_BRDADDR, DRV_ETH_SET_NETMASK, DRV_ETH_SET_GATEWAY}) {
        EXPECT_EQ(-1, Set(u8Cmd, {10, 256, 0, 1})) << int(u8Cmd);
    }
    EXPECT_TRUE(Logged("pu32Arg[1] = 256, too big"));
    EXPECT_EQ(-1, Set(DRV_ETH_SET_MAC, {0, 1, 2, 3, 4, 300}));
    EXPECT_TRUE(Logged("pu32Arg[5] = 300, too big"));
    EXPECT_EQ(model, ReadBoardFile("/sim/eth"));
    EXPECT_EQ((V{1}), Get(DRV_ETH_GET_PORT, 1)) << "a refused MAC leaves the port up";
    EXPECT_FALSE(BoardFileExists("/mnt/kp/ipdata/ipaddr"));
}

TEST_F(EthDriverTest, GatewayZeroRemovesTheRouteAndFailsWithoutOne)
{
    ASSERT_EQ(0, Set(DRV_ETH_SET_GATEWAY, {0, 0, 0, 0}));
    EXPECT_EQ("0.0.0.0\n", ReadBoardFile("/mnt/kp/ipdata/gateway"));
    i32 i32Ret = 0;
    EXPECT_EQ((V{255, 255, 255, 255}), Get(DRV_ETH_GET_GATEWAY, 4, &i32Ret));
    EXPECT_EQ(-1, i32Ret);
    EXPECT_TRUE(Logged("no gateway"));
    EXPECT_EQ(-1, Set(DRV_ETH_SET_GATEWAY, {0, 0, 0, 0})) << "no route to remove";
    ASSERT_EQ(0, Set(DRV_ETH_SET_GATEWAY, {192, 168, 0, 2})) << "added where none was";
    EXPECT_EQ((V{192, 168, 0, 2}), Get(DRV_ETH_GET_GATEWAY, 4));
    EXPECT_EQ(-1, Set(DRV_ETH_SET_GATEWAY, {10, 9, 9, 9})) << "outside every network";
}

TEST_F(EthDriverTest, TheMacIsSetStoredInTheEepromAndThePortComesBackUp)
{
    ASSERT_EQ(0, Set(DRV_ETH_SET_MAC, {0x02, 0x00, 0x5E, 0x10, 0x20, 0xFF}));
    EXPECT_EQ((V{0x02, 0x00, 0x5E, 0x10, 0x20, 0xFF}), Get(DRV_ETH_GET_MAC, 6));
    EXPECT_EQ((V{1}), Get(DRV_ETH_GET_PORT, 1));
    const std::string eeprom = ReadBoardFile("/sys/class/i2c-adapter/i2c-0/0-0050/eeprom");
    ASSERT_GE(eeprom.size(), 8u);
    EXPECT_EQ(std::string("\x02\x00\x5E\x10\x20\xFF", 6), eeprom.substr(2, 6));
}

TEST_F(EthDriverTest, AFailedMacLeavesThePortUp)
{
    /* the EEPROM image gone: the MAC is set but its copy fails */
    ASSERT_EQ(0, BRD_Unlink("/sys/class/i2c-adapter/i2c-0/0-0050/eeprom"));
    EXPECT_EQ(-1, Set(DRV_ETH_SET_MAC, {0x02, 0, 0, 0, 0, 1}));
    EXPECT_TRUE(Logged("DRV_EepromWrite MAC err"));
    EXPECT_EQ((V{1}), Get(DRV_ETH_GET_PORT, 1));
}

TEST_F(EthDriverTest, ThePortGoesDownAndUp)
{
    ASSERT_EQ(0, Set(DRV_ETH_SET_PORT, {0}));
    EXPECT_EQ((V{0}), Get(DRV_ETH_GET_PORT, 1));
    ASSERT_EQ(0, Set(DRV_ETH_SET_PORT, {2}));
    EXPECT_EQ((V{0}), Get(DRV_ETH_GET_PORT, 1)) << "state 2 leaves the flags";
    ASSERT_EQ(0, Set(DRV_ETH_SET_PORT, {1}));
    EXPECT_EQ((V{1}), Get(DRV_ETH_GET_PORT, 1));
    EXPECT_TRUE(Logged("get port state"));
}

TEST_F(EthDriverTest, BadVlanSettingsAreRefusedBeforeAnythingChanges)
{
    const std::string model = ReadBoardFile("/sim/eth");
    EXPECT_EQ(-1, Set(DRV_ETH_SET_VLAN, {1, 4095, 0}));
    EXPECT_TRUE(Logged("vlan id=4095, pri=0,err"));
    EXPECT_EQ(-1, Set(DRV_ETH_SET_VLAN, {1, 10, 8}));
    EXPECT_EQ(-1, Set(DRV_ETH_SET_VLAN, {2, 10, 0}));
    EXPECT_TRUE(Logged("vlan state=2,err"));
    EXPECT_EQ(model, ReadBoardFile("/sim/eth"));
    EXPECT_EQ(0, Set(DRV_ETH_SET_VLAN, {0, 0, 0})) << "off and off: nothing";
}

TEST_F(EthDriverTest, EnablingAVlanMovesTheAddressAndDisablingMovesItBack)
{
    ASSERT_EQ(0, Set(DRV_ETH_SET_VLAN, {1, 100, 5}));
    EXPECT_EQ((V{1, 100, 5}), Get(DRV_ETH_GET_VLAN, 3));
    EXPECT_EQ((V{192, 168, 0, 10}), Get(DRV_ETH_GET_ADDR, 4)) << "on eth0.100 now";
    EXPECT_EQ((V{192, 168, 0, 1}), Get(DRV_ETH_GET_GATEWAY, 4));
    const std::string model = ReadBoardFile("/sim/eth");
    EXPECT_NE(std::string::npos, model.find("if eth0 0.0.0.0 ")) << model;
    EXPECT_NE(std::string::npos, model.find("if eth0.100 192.168.0.10 ")) << model;
    EXPECT_NE(std::string::npos, ReadBoardFile("/proc/net/route").find("eth0.100\t00000000\t0100A8C0"));
    EXPECT_EQ("192.168.0.10\n", ReadBoardFile("/mnt/kp/ipdata/ipaddr")) << "saved again";

    ASSERT_EQ(0, Set(DRV_ETH_SET_VLAN, {1, 100, 2}));
    EXPECT_EQ((V{1, 100, 2}), Get(DRV_ETH_GET_VLAN, 3)) << "only the priority changed";

    ASSERT_EQ(0, Set(DRV_ETH_SET_VLAN, {1, 200, 0}));
    EXPECT_EQ((V{1, 200, 0}), Get(DRV_ETH_GET_VLAN, 3));
    EXPECT_EQ((V{192, 168, 0, 10}), Get(DRV_ETH_GET_ADDR, 4));
    EXPECT_FALSE(BoardFileExists("/proc/net/vlan/eth0.100"));

    ASSERT_EQ(0, Set(DRV_ETH_SET_VLAN, {0, 0, 0}));
    EXPECT_EQ((V{0, 0, 0xDEAD}), Get(DRV_ETH_GET_VLAN, 3));
    EXPECT_EQ((V{192, 168, 0, 10}), Get(DRV_ETH_GET_ADDR, 4));
    EXPECT_EQ((V{192, 168, 0, 1}), Get(DRV_ETH_GET_GATEWAY, 4));
    EXPECT_NE(std::string::npos, ReadBoardFile("/sim/eth").find("if eth0 192.168.0.10 "));
}

TEST_F(EthDriverTest, VlanZeroIsAccepted)
{
    ASSERT_EQ(0, Set(DRV_ETH_SET_VLAN, {1, 0, 7}));
    EXPECT_EQ((V{1, 0, 7}), Get(DRV_ETH_GET_VLAN, 3));
}

TEST_F(EthDriverTest, DscpAppendsARuleBelow64)
{
    ASSERT_EQ(0, Set(DRV_ETH_SET_DSCP, {63}));
    ASSERT_EQ(0, Set(DRV_ETH_SET_DSCP, {46}));
    EXPECT_EQ(-1, Set(DRV_ETH_SET_DSCP, {64}));
    const std::string shell = ReadBoardFile("/sim/shell.log");
    EXPECT_NE(std::string::npos, shell.find("iptables -t mangle -A OUTPUT -j DSCP --set-dscp 63"));
    EXPECT_NE(std::string::npos, shell.find("iptables -t mangle -A OUTPUT -j DSCP --set-dscp 46"));
    EXPECT_EQ(std::string::npos, shell.find("--set-dscp 64"));
}

TEST_F(EthDriverTest, OtherCommandsAndDevicesChangeNothing)
{
    const std::string model = ReadBoardFile("/sim/eth");
    u32 au32Arg[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(0, DRV_EthCtl(ETH0_ID, 20, au32Arg));
    EXPECT_EQ(-1, DRV_EthCtl(SSH0_ID, DRV_ETH_GET_ADDR, au32Arg));
    EXPECT_TRUE(Logged("u16EthId != ETH0_ID"));
    EXPECT_EQ(-1, DRV_EthCtl(ETH0_ID, DRV_ETH_GET_ADDR, nullptr));
    EXPECT_EQ(model, ReadBoardFile("/sim/eth"));
}

TEST(EthKernelLines, ParsersOfTheKernelsTexts)
{
    u32 u32Value = 0;
    EXPECT_EQ(0, DRV_EthParseVlanLine("eth0.4094\n", &u32Value));
    EXPECT_EQ(4094u, u32Value);
    EXPECT_EQ(-1, DRV_EthParseVlanLine("config\n", &u32Value));
    EXPECT_EQ(1, DRV_EthParseRouteLine("eth0\t00000000\t0100A8C0\t0003\t0\t0\t0\t00000000\n", &u32Value));
    EXPECT_EQ(0x0100A8C0u, u32Value);
    EXPECT_EQ(0, DRV_EthParseRouteLine("eth0\t0000A8C0\t00000000\t0001\n", &u32Value));
    EXPECT_EQ(0, DRV_EthParseRouteLine("Iface\tDestination\tGateway \tFlags\n", &u32Value));
    EXPECT_EQ(0, DRV_EthParseEgressLine(" EGRESS priority mappings: 0:6 \n", &u32Value));
    EXPECT_EQ(6u, u32Value);
    EXPECT_EQ(0, DRV_EthParseEgressLine(" EGRESS priority mappings: \n", &u32Value));
    EXPECT_EQ(0u, u32Value);
    EXPECT_EQ(-1, DRV_EthParseEgressLine(" EGRESS priority mappings\n", &u32Value));
}

}  // namespace
