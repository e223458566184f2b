/*
 * The four-line port menu end to end, on a running four-line unit
 * (lcd_four_line_support.h): the protocol of the port CC01 switched to YDN,
 * after which the device simulator's YDN master (in this process, on ttyS1)
 * is answered and the port manager keeps YDN for the port.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ivra_port.h"
#include "lcd_four_line_support.h"

namespace {

using namespace fourline;

constexpr char kYdnPlace[] = "ttyS1:1";

/* The protocol of the port's list drawn as the cursor's (the value being edited), empty when none is. */
std::string EditedProtocol(const std::string &picture)
{
    for (const char *pszName : {"M/S Protocol", "YDN1363 Protocol", "Modbus Protocol"}) {
        if (Highlighted(picture, pszName)) {
            return pszName;
        }
    }
    return std::string();
}

/* Parameters Settings > Comm. Parameters > Serial Port > Northbound: the protocol set to YDN; the master on
 * ttyS1 gets no answer before and is answered after. */
TEST_F(LcdFourLineUnit, NorthboundSwitchedToYdnAnswersTheMaster)
{
    setenv("ZEV_TIME_SCALE", std::to_string(kScale).c_str(), 1);
    ASSERT_EQ(0u, BRD_SetRoot(m_unit.Root().c_str()));
    m_pSim = std::make_unique<devsim::Simulator>(m_unit.HostPath("/sim/devsim.trace"));
    std::string error;
    ASSERT_TRUE(m_pSim->Add(std::string("ydn-master@") + kYdnPlace + ",period=200,wait=2500", &error)) << error;
    ASSERT_TRUE(m_pSim->Start(&error)) << error;
    StartUnit();
    ToMainMenu();
    ASSERT_TRUE(DownTo("Parameters Settings")) << Text();
    ASSERT_TRUE(EnterGated("Parameters Settings")) << Text();
    ASSERT_TRUE(DownTo("Comm. Parameters", 40)) << Text();
    ASSERT_TRUE(StrokeTo("enter", [&] { return Titled(Picture(), "Comm. Parameters"); })) << Text();
    ASSERT_TRUE(DownTo("Serial Port")) << Text();
    /* the port list, asked again after its no-data screen */
    ASSERT_TRUE(lcdpaneltest::OpenPortList([&](const std::string &stroke) { return StrokeTo(stroke, [] { return true; }); },
                                           [&] { return ShowsText(Picture(), "No Control Info."); },
                                           [&] { return Highlighted(Picture(), "Northbound"); }))
        << Text();
    ASSERT_TRUE(StrokeTo("enter", [&] { return ShowsText(Picture(), "Port Mode", 12, kHeight); })) << Text();
    ASSERT_TRUE(StrokeTo("down", [&] { return ShowsText(Picture(), "Protocol Type", 12, kHeight); })) << Text();
    EXPECT_GT(std::stoi("0" + m_pSim->Get(kYdnPlace, "polls")), 0) << "the master polls";
    EXPECT_EQ("0", m_pSim->Get(kYdnPlace, "answers")) << "no YDN on the line yet";
    /* Enter edits the protocol: the port's one drawn as the cursor's. Down steps through the port's list, one
     * stroke at a time, each waited for until another protocol is the cursor's: the value is cleared before
     * it is drawn again, and a look at a picture the unit was kept from finishing showed none (a stroke more
     * then went past YDN). A stroke that shows nothing in a few seconds (one the loaded host lost) is given
     * again; one that came late and went past YDN has the list's round to come back. */
    std::string edited;
    ASSERT_TRUE(StrokeTo("enter", [&] { return !(edited = EditedProtocol(Picture())).empty(); })) << Text();
    for (int i = 0; i < 6 && edited != "YDN1363 Protocol"; ++i) {
        const std::string before = edited;
        ASSERT_TRUE(Press("down")) << Text();
        if (!zevtest::Eventually(
                [&] {
                    edited = EditedProtocol(Picture());
                    return !edited.empty() && edited != before;
                },
                5000, 20)) {
            edited = before;
        }
    }
    ASSERT_EQ("YDN1363 Protocol", edited) << Text();
    ASSERT_TRUE(StrokeTo("enter", [&] { return !Highlighted(Picture(), "YDN1363 Protocol"); })) << Text();
    EXPECT_TRUE(lcdpaneltest::WaitForUserLog(m_unit, "Protocol YDN1363 Pr")) << "the operation log, cut to 19 characters";
    EXPECT_TRUE(zevtest::Eventually([&] { return std::stoi("0" + m_pSim->Get(kYdnPlace, "answers")) > 0; },
                                    kScreenWaitMs, 100))
        << m_unit.RunLog();
    /* the port manager keeps YDN (5) for CC01 */
    const std::string info = m_unit.ReadFile(IVRA_PORT_MGR_INFO_PATH);
    bool bStored = false;
    for (size_t at = 0; at + 28 <= info.size(); at += 28) {
        bStored = bStored || (U16At(info, at) == 0xCC01 && U16At(info, at + 2) == 5);
    }
    EXPECT_TRUE(bStored);
}

}  // namespace
