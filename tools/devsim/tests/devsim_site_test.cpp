/*
 * Site descriptions: the sites of the tree against the simulator's devices,
 * the format's errors with their line, and a site laid out on a board.
 */
#include <gtest/gtest.h>

#include <string>

#include "board_fixture.h"
#include "devsim.h"
#include "devsim_site.h"

namespace {

using devsim::Site;

std::string SitePath(const std::string &name) { return std::string(ZEV_SITES_DIR) + "/" + name; }

size_t CountKind(const Site &site, const std::string &kind)
{
    size_t n = 0;
    for (const std::string &d : site.devices) {
        n += d.compare(0, kind.size() + 1, kind + "@") == 0 ? 1 : 0;
    }
    return n;
}

bool HasSetting(const Site &site, const std::string &setting)
{
    for (const std::string &s : site.settings) {
        if (s == setting) {
            return true;
        }
    }
    return false;
}

TEST(DevsimSite, TheSitesOfTheTreeLoadAndEveryDeviceIsTakenByTheSimulator)
{
    const struct {
        const char *pszName;
        size_t uRects;
        size_t uBoards;
        const char *pszSetting;
    } rows[] = {{"default", 4, 0, "8004,4,2100,0,2"}, {"lithium", 4, 4, "8001,1,2022,0,6"},
                {"full", 12, 16, "8001,1,2022,0,6"}};
    for (const auto &r : rows) {
        Site site;
        std::string error;
        ASSERT_TRUE(devsim::LoadSite(SitePath(r.pszName), &site, &error)) << error;
        EXPECT_EQ("default", site.systemType) << r.pszName;
        EXPECT_EQ(r.uRects, CountKind(site, "can-rect")) << r.pszName;
        EXPECT_EQ(r.uBoards, CountKind(site, "can-liboard")) << r.pszName;
        EXPECT_TRUE(HasSetting(site, r.pszSetting)) << r.pszName;
        /* the AC ammeter (1) and the DC ammeter (20) on COM5, which is pinned to Modbus */
        ASSERT_EQ(1u, site.modbus.count("ttyS5")) << r.pszName;
        EXPECT_EQ(1u, site.modbus["ttyS5"].count(1)) << r.pszName;
        EXPECT_EQ(1u, site.modbus["ttyS5"].count(20)) << r.pszName;
        EXPECT_EQ(1u, site.ports.at(0xCC05)) << r.pszName;
        EXPECT_EQ(62371u, site.adc.at(48)) << r.pszName;
        EXPECT_EQ(842, site.inputs.at("spear-adc5").at("0")) << r.pszName;
        size_t uDevices = 0;
        for (const std::vector<std::string> &group : devsim::SimulatorsOf(site)) {
            devsim::Simulator sim;
            for (const std::string &d : group) {
                EXPECT_TRUE(sim.Add(d, &error)) << r.pszName << ": " << error;
                ++uDevices;
            }
        }
        EXPECT_EQ(site.devices.size(), uDevices) << r.pszName;
    }
}

TEST(DevsimSite, AFaultyLineIsRefusedWithItsNumber)
{
    const struct {
        const char *pszText;
        const char *pszError;
    } rows[] = {
        {"type default\ntype default\n", "line 2: a second system type"},
        {"type other\n", "line 1: unknown system type other"},
        {"\n# nothing\nrectifier can0:1\n", "line 3: unknown item rectifier"},
        {"device can-rect@can9:1\n", "line 1: no port can9: can-rect@can9:1"},
        {"device can-rect@can0:1\ndevice can-liboard@can0:1\ndevice can-rect@can0:1,curr=3\n",
         "line 3: a second can-rect at can0:1"},
        {"device can-rect@can0:1 curr=3\n", "line 1: device takes 1 word(s)"},
        {"port CC06 modbus\n", "line 1: no line CC06"},
        {"port CC05 ydn\n", "line 1: port type modbus or msp, not ydn"},
        {"port CC05 modbus\nport ttyS5 msp\n", "line 2: a second choice for ttyS5"},
        {"modbus ttyS5:0 1=2\n", "line 1: a Modbus unit is ttySn:1..247, not ttyS5:0"},
        {"modbus ttyS5:1 1=65536\n", "line 1: a register is R=V or A-B=V (0..65535), not 1=65536"},
        {"modbus ttyS5:1 9-3=1\n", "line 1: bad register range 9-3"},
        {"modbus ttyS5:1 1=2,\n", "line 1: a register is R=V or A-B=V (0..65535), not "},
        {"modbus ttyS5:1 1=2\n", "Modbus units on ttyS5 without \"port CC05 modbus\""},
        {"port CC05 msp\nmodbus ttyS5:1 1=2\n", "Modbus units on ttyS5 without \"port CC05 modbus\""},
        {"port CC05 modbus\ndevice listen@ttyS5:3\nmodbus ttyS5:1 1=2\n",
         "Modbus units and devices of the simulator on one line ttyS5"},
        {"adc 56 1\n", "line 1: adc takes a word 0..55 and an unsigned 32-bit value"},
        {"adc 1 0x100000000\n", "line 1: adc takes a word 0..55 and an unsigned 32-bit value"},
        {"adc 1 -1\n", "line 1: adc takes a word 0..55 and an unsigned 32-bit value"},
        {"input do 0x0001 1\n", "line 1: no input device do"},
        {"input pwm 0 1\n", "line 1: bad key 0 of pwm"},
        {"input di 0x10000 1\n", "line 1: bad key 0x10000 of di"},
        {"input di 0x0001 1.5\n", "line 1: bad value 1.5"},
        {"set 8001,1,2022,0\n", "line 1: set takes TYPE,EQUIP,SIGNAL,0|1,VALUE, not 8001,1,2022,0"},
        {"set 8001,1,2022,2,6\n", "line 1: set takes TYPE,EQUIP,SIGNAL,0|1,VALUE, not 8001,1,2022,2,6"},
        {"set 18001,1,2022,0,6\n", "line 1: set takes TYPE,EQUIP,SIGNAL,0|1,VALUE, not 18001,1,2022,0,6"},
        {"set 8001,1,2022,1,inf\n", "line 1: set takes TYPE,EQUIP,SIGNAL,0|1,VALUE, not 8001,1,2022,1,inf"},
        {"set 8001,1,2022,0,6;reboot\n",
         "line 1: set takes TYPE,EQUIP,SIGNAL,0|1,VALUE, not 8001,1,2022,0,6;reboot"},
    };
    for (const auto &r : rows) {
        Site site;
        site.devices.push_back("kept");
        std::string error;
        EXPECT_FALSE(devsim::ParseSite(r.pszText, &site, &error)) << r.pszText;
        EXPECT_EQ(r.pszError, error) << r.pszText;
        EXPECT_EQ(1u, site.devices.size()) << "a refused site leaves the caller's as it was";
    }
}

TEST(DevsimSite, RegisterRangesNumbersAndCommentsMakeTheModbusMap)
{
    Site site;
    std::string error;
    ASSERT_TRUE(devsim::ParseSite("port ttyS4 modbus   # a comment\n"
                                  "modbus CC04:3 0x10-0x12=7,0x11=0xFFFF\n"
                                  "modbus ttyS4:3 2=1\n"
                                  "  modbus ttyS4:20 0=0\t\n",
                                  &site, &error))
        << error;
    EXPECT_EQ(1u, site.ports.at(0xCC04));
    EXPECT_EQ("{\"3\": {\"2\": 1, \"16\": 7, \"17\": 65535, \"18\": 7}, \"20\": {\"0\": 0}}",
              devsim::ModbusMapOf(site, "ttyS4"));
    EXPECT_EQ("{}", devsim::ModbusMapOf(site, "ttyS5"));
}

class DevsimSiteBoard : public zevtest::BoardTest {};

TEST_F(DevsimSiteBoard, ASiteIsLaidOutAsTheBoardsFiles)
{
    Site site;
    std::string error;
    ASSERT_TRUE(devsim::ParseSite("port CC05 modbus\nport CC03 msp\n"
                                  "modbus ttyS5:1 0=49600\n"
                                  "adc 48 0x0102F3F4\nadc 55 1\n"
                                  "input spear-adc5 0 842\ninput spear-adc5 3 -1\ninput di 0x0102 1\n"
                                  "set 8004,4,2100,0,2\nset 8001,1,2022,0,6\n",
                                  &site, &error))
        << error;
    ASSERT_TRUE(devsim::LayOutSite(site, &error)) << error;

    /* the port manager's entries: device, port type, mode 1 (fixed), in five entries of 28 bytes */
    std::string ports(140, '\0');
    const std::string cc03 = {'\x03', '\xCC', '\x02', '\x00', '\x01', '\x00'};
    const std::string cc05 = {'\x05', '\xCC', '\x01', '\x00', '\x01', '\x00'};
    ports.replace(0, cc03.size(), cc03);
    ports.replace(28, cc05.size(), cc05);
    EXPECT_EQ(ports, zevtest::ReadBoardFile("/home/sys_cfg/port_mgr_info.ivra"));

    const std::string block = zevtest::ReadBoardFile("/dev/adc");
    ASSERT_EQ(224u, block.size());
    EXPECT_EQ(std::string("\xF4\xF3\x02\x01", 4), block.substr(48 * 4, 4));
    EXPECT_EQ(std::string("\x01\x00\x00\x00", 4), block.substr(55 * 4, 4));
    EXPECT_EQ(std::string(4, '\0'), block.substr(0, 4));

    EXPECT_EQ("0 842\n3 -1\n", zevtest::ReadBoardFile("/sim/dev/spear-adc5"));
    EXPECT_EQ("0x0102 1\n", zevtest::ReadBoardFile("/sim/dev/di"));
    EXPECT_EQ("{\"1\": {\"0\": 49600}}\n", zevtest::ReadBoardFile("/sim/site/modbus-ttyS5.json"));
    EXPECT_FALSE(zevtest::BoardFileExists("/sim/site/modbus-ttyS3.json"));
    EXPECT_EQ("8004,4,2100,0,2\n8001,1,2022,0,6\n", zevtest::ReadBoardFile("/sim/site/settings"));
}

TEST_F(DevsimSiteBoard, ASiteWithoutPortsOrInputsLeavesTheBoardsOwnFiles)
{
    zevtest::WriteBoardFile("/dev/adc", std::string(224, '\x11'));
    Site site;
    std::string error;
    ASSERT_TRUE(devsim::ParseSite("type default\ndevice can-rect@can0:1\n", &site, &error)) << error;
    ASSERT_TRUE(devsim::LayOutSite(site, &error)) << error;
    EXPECT_EQ(std::string(224, '\x11'), zevtest::ReadBoardFile("/dev/adc"));
    EXPECT_FALSE(zevtest::BoardFileExists("/home/sys_cfg/port_mgr_info.ivra"));
    EXPECT_EQ("", zevtest::ReadBoardFile("/sim/site/settings"));
}

TEST(DevsimSite, DevicesSharingAPlaceGoToSimulatorsOfTheirOwn)
{
    Site site;
    std::string error;
    ASSERT_TRUE(devsim::ParseSite("device can-rect@can0:1\ndevice can-liboard@can0:1\ndevice can-rect@can0:2\n"
                                  "device can-ssu@can0:1\ndevice can-liboard@can0:3\ndevice listen@ttyS2:1\n",
                                  &site, &error))
        << error;
    const std::vector<std::vector<std::string>> expected = {
        {"can-rect@can0:1", "can-rect@can0:2", "can-liboard@can0:3", "listen@ttyS2:1"},
        {"can-liboard@can0:1"},
        {"can-ssu@can0:1"}};
    EXPECT_EQ(expected, devsim::SimulatorsOf(site));
}

TEST(DevsimSite, AMissingFileIsNamed)
{
    Site site;
    std::string error;
    EXPECT_FALSE(devsim::LoadSite(SitePath("no-such-site"), &site, &error));
    EXPECT_EQ("cannot read " + SitePath("no-such-site"), error);
}

}  // namespace
