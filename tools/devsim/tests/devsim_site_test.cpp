/*
 * Site descriptions: the sites of the tree against the simulator's devices,
 * the format's errors with their line, and a site laid out on a board.
 */
#include <gtest/gtest.h>

#include <string>

#include "board.h"
#include "board_fixture.h"
#include "devsim.h"
#include "devsim_site.h"

namespace {

using devsim::Site;

// Checks how a site description, a text with one item a line, becomes a Site and then the files of
// a board. ParseSite, or LoadSite for a file under ZEV_SITES_DIR, fills the Site's lists and maps;
// the tests read those directly, hand them to SimulatorsOf or ModbusMapOf, or write them out with
// LayOutSite. The TEST cases stay with the Site in memory, while the TEST_F cases lay it out on a
// board and read the files back. A failure comes back as false with a message in the error string,
// and the tests compare that message whole.
std::string SitePath(const std::string &name) { return std::string(ZEV_SITES_DIR) + "/" + name; }

size_t CountKind(const Site &site, const std::string &kind)
{
    size_t n = 0;
    for (const std::string &d : site.devices) {
        // The "@" is part of the comparison, so a kind counts only when it is the whole word
        // before the place: for "can-rect" the first nine characters must be "can-rect@". A
        // shorter device text compares unequal.
        n += d.compare(0, kind.size() + 1, kind + "@") == 0 ? 1 : 0;
    }
    return n;
}

// Settings are kept as text, so only the exact spelling matches; "8001,1,2022,0,6" would not be
// found as "8001,1,2022,0,6.0".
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
    // The event names stand in alphabetical order because the whole list is compared below, order
    // included. A site without events, like full, has an empty list.
    const struct {
        const char *pszName;
        size_t uRects;
        size_t uBoards;
        const char *pszSetting;
        std::vector<std::string> events;
    } rows[] = {
        {"default", 4, 0, "8004,4,2100,0,2",
         {"batt-cool", "batt-hot", "mains-fail", "mains-return", "rect2-back", "rect2-silent"}},
        {"lithium", 4, 4, "8001,1,2022,0,6", {"board1-alarm", "board1-normal", "mains-fail", "mains-return"}},
        {"full", 12, 16, "8001,1,2022,0,6", {}}};
    for (const auto &r : rows) {
        Site site;
        std::string error;
        // ASSERT leaves the test function, so a site that does not load also ends the checks of
        // the rows after it.
        ASSERT_TRUE(devsim::LoadSite(SitePath(r.pszName), &site, &error)) << error;
        EXPECT_EQ("default", site.systemType) << r.pszName;
        EXPECT_EQ(r.uRects, CountKind(site, "can-rect")) << r.pszName;
        EXPECT_EQ(r.uBoards, CountKind(site, "can-liboard")) << r.pszName;
        EXPECT_TRUE(HasSetting(site, r.pszSetting)) << r.pszName;
        std::vector<std::string> events;
        for (const auto &ev : site.events) {
            events.push_back(ev.first);
        }
        EXPECT_EQ(r.events, events) << r.pszName;
        EXPECT_FALSE(site.bMainsFailed) << r.pszName;
        /* the AC ammeter (1) and the DC ammeter (20) on COM5, which is pinned to Modbus */
        ASSERT_EQ(1u, site.modbus.count("ttyS5")) << r.pszName;
        // operator[] would add an empty ttyS5 entry if there were none; the assertion before it
        // rules that out, so reading does not change the site.
        EXPECT_EQ(1u, site.modbus["ttyS5"].count(1)) << r.pszName;
        EXPECT_EQ(1u, site.modbus["ttyS5"].count(20)) << r.pszName;
        // CC05 and ttyS5 are two names of one line: ports is keyed by the number, modbus by the
        // tty name. The value 1 stands for modbus. A missing key makes at() throw, which fails the
        // test.
        EXPECT_EQ(1u, site.ports.at(0xCC05)) << r.pszName;
        EXPECT_EQ(62371u, site.adc.at(48)) << r.pszName;
        EXPECT_EQ(842, site.inputs.at("spear-adc5").at("0")) << r.pszName;
        size_t uDevices = 0;
        // A simulator of its own for each group, since devices that share a place are split over
        // groups. Add alone judges the device text; no simulator is started here.
        for (const std::vector<std::string> &group : devsim::SimulatorsOf(site)) {
            devsim::Simulator sim;
            for (const std::string &d : group) {
                EXPECT_TRUE(sim.Add(d, &error)) << r.pszName << ": " << error;
                ++uDevices;
            }
        }
        // Counted over all groups, so a device that the grouping drops or hands out twice shows as
        // a difference.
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
        {"type\n", "line 1: a system type name is 1..27 printable characters without <>;:?*\"'&/\\|"},
        {"type a/b\n", "line 1: a system type name is 1..27 printable characters without <>;:?*\"'&/\\|"},
        {"type 0123456789012345678901234567\n",
         "line 1: a system type name is 1..27 printable characters without <>;:?*\"'&/\\|"},
        {"mains maybe\n", "line 1: mains present or failed, not maybe"},
        {"mains present\nmains failed\n", "line 2: a second mains state"},
        {"device can-rect@can0:1\nmains failed\n", "no event mains-fail"},
        {"event Mains-fail adc 0 1\n", "line 1: event takes a name (a-z, 0-9, -) and a change"},
        {"event x\n", "line 1: event takes a name (a-z, 0-9, -) and a change"},
        {"event x blink can-rect\n",
         "line 1: an event's change is set TARGET K=V,..., adc WORD VALUE or input NODE KEY VALUE"},
        {"event x set can-rect\n",
         "line 1: an event's change is set TARGET K=V,..., adc WORD VALUE or input NODE KEY VALUE"},
        {"event x set can-rect@can0:1,curr=1 ac=0\n",
         "line 1: an event's target is a kind or KIND@PORT[:A], not can-rect@can0:1,curr=1"},
        {"event x set can-rect ac=0,,curr=1\n", "line 1: an event's keys are K=V[,K=V]..., not ac=0,,curr=1"},
        {"event x set can-rect ac=0\n", "event x: no device can-rect"},
        {"device can-rect@can0:1\nevent x set can-rect@can0:2 ac=0\n", "event x: no device can-rect@can0:2"},
        {"device can-rect@can0:1\nevent x set can-rect ac=low\n",
         "event x: bad value of ac: low: can-rect@can0:1,ac=low"},
        {"event x adc 56 1\n", "line 1: an event's adc takes a word 0..55 and an unsigned 32-bit value"},
        {"event x input pca0 out1 1\n",
         "line 1: an event's input takes a device the unit only reads, a key and a value"},
        {"event x input di 0x0001 on\n",
         "line 1: an event's input takes a device the unit only reads, a key and a value"},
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
        // A marker set before the call. In the row with three devices two lines are good before
        // the third is refused, so a parser that filled the caller's site as it went would leave a
        // count other than 1.
        site.devices.push_back("kept");
        std::string error;
        EXPECT_FALSE(devsim::ParseSite(r.pszText, &site, &error)) << r.pszText;
        EXPECT_EQ(r.pszError, error) << r.pszText;
        EXPECT_EQ(1u, site.devices.size()) << "a refused site leaves the caller's as it was";
    }
}

// The text mixes hexadecimal and decimal numbers, both names of a line, a comment after an item
// and stray blanks and a tab; none of this may show in the map.
TEST(DevsimSite, RegisterRangesNumbersAndCommentsMakeTheModbusMap)
{
    Site site;
    std::string error;
    // The range sets registers 16, 17 and 18 to 7, then 0x11=0xFFFF replaces the value of 17: a
    // later entry wins. The second line for unit 3 adds register 2 to the same unit, because CC04
    // and ttyS4 are one line.
    ASSERT_TRUE(devsim::ParseSite("port ttyS4 modbus   # a comment\n"
                                  "modbus CC04:3 0x10-0x12=7,0x11=0xFFFF\n"
                                  "modbus ttyS4:3 2=1\n"
                                  "  modbus ttyS4:20 0=0\t\n",
                                  &site, &error))
        << error;
    EXPECT_EQ(1u, site.ports.at(0xCC04));
    // Units and registers come out in numeric order, written in decimal: "2" stands before "16",
    // which an order by text would reverse.
    EXPECT_EQ("{\"3\": {\"2\": 1, \"16\": 7, \"17\": 65535, \"18\": 7}, \"20\": {\"0\": 0}}",
              devsim::ModbusMapOf(site, "ttyS4"));
    // A line without units gives an empty object, not an error.
    EXPECT_EQ("{}", devsim::ModbusMapOf(site, "ttyS5"));
}

// Adds nothing to the board fixture but a suite name. gtest wants one fixture class for a suite,
// so these tests cannot share the name DevsimSite with the plain TEST cases.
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
    // Three little-endian 16-bit values: the port number, the type (2 for msp, 1 for modbus) and
    // the mode. The braces keep the zero bytes, at which a plain string literal would end.
    const std::string cc03 = {'\x03', '\xCC', '\x02', '\x00', '\x01', '\x00'};
    const std::string cc05 = {'\x05', '\xCC', '\x01', '\x00', '\x01', '\x00'};
    ports.replace(0, cc03.size(), cc03);
    // CC05 fills the second entry, at byte 28, although the text names it first: entries go by
    // port number. The three entries left over stay zero.
    ports.replace(28, cc05.size(), cc05);
    EXPECT_EQ(ports, zevtest::ReadBoardFile("/home/sys_cfg/port_mgr_info.ivra"));

    const std::string block = zevtest::ReadBoardFile("/dev/adc");
    // 56 words of 4 bytes, which is why the format takes words 0..55. Asserted first because
    // substr throws when it starts beyond the end.
    ASSERT_EQ(224u, block.size());
    // Words are stored little-endian, so 0x0102F3F4 becomes F4 F3 02 01. The lengths given to
    // std::string keep the zero bytes of the next line's literal.
    EXPECT_EQ(std::string("\xF4\xF3\x02\x01", 4), block.substr(48 * 4, 4));
    EXPECT_EQ(std::string("\x01\x00\x00\x00", 4), block.substr(55 * 4, 4));
    // Word 0 is not named by the site and reads zero.
    EXPECT_EQ(std::string(4, '\0'), block.substr(0, 4));

    EXPECT_EQ("0 842\n3 -1\n", zevtest::ReadBoardFile("/sim/dev/spear-adc5"));
    // The key is written as the site spelled it, not turned into decimal.
    EXPECT_EQ("0x0102 1\n", zevtest::ReadBoardFile("/sim/dev/di"));
    EXPECT_EQ("{\"1\": {\"0\": 49600}}\n", zevtest::ReadBoardFile("/sim/site/modbus-ttyS5.json"));
    // CC03 is an msp port without Modbus units, so no map is written for it.
    EXPECT_FALSE(zevtest::BoardFileExists("/sim/site/modbus-ttyS3.json"));
    // Settings keep the order of the text; they are not sorted, so 8004 stays before 8001.
    EXPECT_EQ("8004,4,2100,0,2\n8001,1,2022,0,6\n", zevtest::ReadBoardFile("/sim/site/settings"));
}

TEST_F(DevsimSiteBoard, AnotherSystemTypeIsLaidOutAsTheTypesBackupFile)
{
    Site site;
    std::string error;
    // Blanks around the type name are dropped and each run inside it shrinks to one space, giving
    // "Reserved type 07" as the file below expects.
    ASSERT_TRUE(devsim::ParseSite("type  Reserved   type 07 \nevent a adc 1 1\nevent b-2 adc 1 2\n", &site, &error))
        << error;
    // Leftovers as of a site laid out before: the layout has to empty control and delete applied,
    // which the last two checks confirm.
    ASSERT_EQ(0, BRD_MkdirAll("/sim/site", 0755));
    zevtest::WriteBoardFile("/sim/site/applied", "12\n");
    zevtest::WriteBoardFile("/sim/site/control", "x\n");
    ASSERT_TRUE(devsim::LayOutSite(site, &error)) << error;
    /* the difference file of the type with no record: begin 0x60, version 0x40, count 0, the name
     * in 28 bytes, then the sum of those 32 bytes, little-endian */
    std::string head = std::string("\x60\x40\x00\x00", 4) + "Reserved type 07";
    // The 4 leading bytes and the 16 of the name make 20; the zeros up to 32 fill the name's field
    // of 28.
    head.resize(32, '\0');
    const unsigned uSum = 0x60 + 0x40 + 'R' + 'e' + 's' + 'e' + 'r' + 'v' + 'e' + 'd' + ' ' + 't' + 'y' + 'p' + 'e' +
                          ' ' + '0' + '7';
    // The sum is 1609 = 0x0649, stored as 49 06 00 00. The upper two bytes can be fixed at zero,
    // since 32 bytes add up to 8160 at most.
    head += std::string{static_cast<char>(uSum & 0xFF), static_cast<char>(uSum >> 8), '\0', '\0'};
    EXPECT_EQ(head, zevtest::ReadBoardFile("/home/sys_cfg/sys_type_file_backup"));
    EXPECT_EQ("a\nb-2\n", zevtest::ReadBoardFile("/sim/site/events"));
    EXPECT_EQ("", zevtest::ReadBoardFile("/sim/site/control")) << "a new site's control file is empty";
    EXPECT_FALSE(zevtest::BoardFileExists("/sim/site/applied"));
}

TEST_F(DevsimSiteBoard, ASiteWithoutPortsOrInputsLeavesTheBoardsOwnFiles)
{
    // A pattern other than zero, so that a layout writing an empty block over the board's own
    // would be seen.
    zevtest::WriteBoardFile("/dev/adc", std::string(224, '\x11'));
    Site site;
    std::string error;
    ASSERT_TRUE(devsim::ParseSite("type default\ndevice can-rect@can0:1\n", &site, &error)) << error;
    ASSERT_TRUE(devsim::LayOutSite(site, &error)) << error;
    EXPECT_EQ(std::string(224, '\x11'), zevtest::ReadBoardFile("/dev/adc"));
    EXPECT_FALSE(zevtest::BoardFileExists("/home/sys_cfg/port_mgr_info.ivra"));
    EXPECT_FALSE(zevtest::BoardFileExists("/home/sys_cfg/sys_type_file_backup")) << "the default type";
    EXPECT_EQ("", zevtest::ReadBoardFile("/sim/site/settings"));
}

// Event lines of one name make up one event, their changes kept in order: mains-fail has three,
// mains-return two. "mains failed" needs the event mains-fail to exist, or the site is refused.
// "silent=" with nothing after it sets the key to an empty value.
const char kEventSite[] =
    "type Reserved type 00\n"
    "mains failed\n"
    "device can-rect@can0:1,curr=10\n"
    "device can-rect@can0:2,curr=10\n"
    "device can-liboard@can0:1\n"
    "adc 0 2000\n"
    "input di 0x0000 1\n"
    "event mains-fail set can-rect ac=0,status=0x20000000,curr=0\n"
    "event mains-fail adc 0 3783\n"
    "event mains-fail input spear-adc4 2 1500\n"
    "event mains-return set can-rect ac=230,status=0,curr=10\n"
    "event mains-return adc 0 2000\n"
    "event rect2-silent set can-rect@can0:2 silent=0\n"
    "event rect2-back set can-rect@can0:2 silent=\n"
    "event water input di 0x0000 0\n";

TEST(DevsimSite, AFailedMainsStartsTheSiteInTheStateOfItsEvent)
{
    Site site;
    std::string error;
    ASSERT_TRUE(devsim::ParseSite(kEventSite, &site, &error)) << error;
    EXPECT_EQ("Reserved type 00", site.systemType);
    EXPECT_TRUE(site.bMainsFailed);
    // The event's keys are appended to each device of its kind, not merged, so curr appears twice.
    // The can-liboard device is not of the target's kind and stays as written.
    const std::vector<std::string> devices = {"can-rect@can0:1,curr=10,ac=0,status=0x20000000,curr=0",
                                              "can-rect@can0:2,curr=10,ac=0,status=0x20000000,curr=0",
                                              "can-liboard@can0:1"};
    EXPECT_EQ(devices, site.devices);
    // The event's adc change replaces the 2000 given by the site's own adc line, and its input
    // change below adds a device that no input line names.
    EXPECT_EQ(3783u, site.adc.at(0));
    EXPECT_EQ(1500, site.inputs.at("spear-adc4").at("2"));
    // Still 1, because only mains-fail is applied while parsing; the event water is applied
    // further down.
    EXPECT_EQ(1, site.inputs.at("di").at("0x0000"));
    devsim::Simulator sim;
    ASSERT_TRUE(sim.Add(site.devices[0], &error)) << error;
    EXPECT_EQ("0", sim.Get("can0:1", "curr")) << "the event's value is the last word";
    EXPECT_EQ(5u, site.events.size());
    ASSERT_EQ(2u, site.events.at("mains-return").size());

    /* an event applied to the site as data; no such event leaves it as it was */
    ASSERT_TRUE(devsim::ApplyEvent("water", &site, &error)) << error;
    EXPECT_EQ(0, site.inputs.at("di").at("0x0000"));
    EXPECT_FALSE(devsim::ApplyEvent("fire", &site, &error));
    EXPECT_EQ("no event fire", error);
    EXPECT_EQ(devices, site.devices);
}

TEST(DevsimSite, AnEventsTargetNamesAKindOrOneDevice)
{
    // The kind must match whole, so "can" does not hold a can-rect. A target with a place must
    // name the whole place: "can-rect@can0" without its address holds nothing at can0:2. Port
    // names are brought to one form first, so CC03:4 and ttyS3:4 are equal.
    const struct {
        const char *pszTarget;
        const char *pszDevice;
        bool bHolds;
    } rows[] = {
        {"can-rect", "can-rect@can0:2,curr=10", true},
        {"can-rect", "can-liboard@can0:2", false},
        {"can-rect@can0:2", "can-rect@can0:2,curr=10", true},
        {"can-rect@can0:2", "can-rect@can0:3", false},
        {"can-rect@can0:2", "can-liboard@can0:2", false},
        {"can-rect@can1:2", "can-rect@can0:2", false},
        {"msp-rect@CC03:4", "msp-rect@ttyS3:4", true},
        {"can-rect@can0", "can-rect@can0:2", false},
        {"can", "can-rect@can0:2", false},
    };
    for (const auto &r : rows) {
        EXPECT_EQ(r.bHolds, devsim::TargetHolds(r.pszTarget, r.pszDevice)) << r.pszTarget << " " << r.pszDevice;
    }
}

TEST(DevsimSite, DevicesSharingAPlaceGoToSimulatorsOfTheirOwn)
{
    Site site;
    std::string error;
    ASSERT_TRUE(devsim::ParseSite("device can-rect@can0:1\ndevice can-liboard@can0:1\ndevice can-rect@can0:2\n"
                                  "device can-ssu@can0:1\ndevice can-liboard@can0:3\ndevice listen@ttyS2:1\n",
                                  &site, &error))
        << error;
    // Each device goes to the first group whose place is still free. can-liboard at can0:1 finds
    // it taken and opens the second group, can-ssu at can0:1 finds both taken and opens the third,
    // while can-liboard at can0:3 goes back to the first.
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
    // An unreadable file is reported with its full path and no line number, unlike a fault in the
    // text.
    EXPECT_FALSE(devsim::LoadSite(SitePath("no-such-site"), &site, &error));
    EXPECT_EQ("cannot read " + SitePath("no-such-site"), error);
}

}  // namespace
