/*
 * The four-line action menus end to end, on a running four-line unit
 * (lcd_four_line_support.h): the password of "admin" changed from the LCD
 * after a wrong old password, a new one equal to the old and a confirmation
 * that differs, each refused with its prompt, and the old password refused
 * afterwards; an active alarm of the fresh board ended by hand ("Clear
 * Alarm" highlighted, the alarm gone from the active list, the operation log
 * holding its code record); and the protocol of the port CC01 switched to
 * YDN in the port menu, after which the device simulator's YDN master (in
 * this process, on ttyS1) is answered.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ivra_port.h"
#include "lcd_four_line_support.h"

namespace {

using namespace fourline;

constexpr char kYdnPlace[] = "ttyS1:1";

u16 U16At(const std::string &s, size_t at)
{
    return static_cast<u16>(static_cast<u8>(s[at]) | (static_cast<u8>(s[at + 1]) << 8));
}

class LcdFourLineActions : public LcdFourLineUnit {
protected:
    /* The active alarms of the alarm manager's file (8-byte head, 20-byte entries: u32 serial, u16 equipment,
     * u16 alarm, ..., u8 flags at 16, bit 3 ended): equipment and alarm ids. */
    std::vector<std::pair<u16, u16>> ActiveAlarms() const
    {
        const std::string file = m_unit.ReadFile("/mnt/log/alarmg_active.ivra");
        std::vector<std::pair<u16, u16>> out;
        for (size_t at = 8; at + 20 <= file.size(); at += 20) {
            if (U16At(file, at + 4) != 0 && (static_cast<u8>(file[at + 16]) & 0x08) == 0) {
                out.push_back({U16At(file, at + 4), U16At(file, at + 6)});
            }
        }
        return out;
    }
    bool IsActive(u16 u16Equip, u16 u16Alarm) const
    {
        for (const auto &a : ActiveAlarms()) {
            if (a.first == u16Equip && a.second == u16Alarm) {
                return true;
            }
        }
        return false;
    }
    /* The code records of kind 4 (an alarm ended by hand) of the user log: {type, equipment, alarm}. */
    std::vector<std::vector<u16>> EndedByHand() const
    {
        constexpr size_t kHead = 8;
        constexpr size_t kEntry = 108;
        const std::string log = m_unit.ReadFile(IVRA_USER_LOG_PATH);
        std::vector<std::vector<u16>> out;
        for (size_t at = kHead; at + kEntry <= log.size(); at += kEntry) {
            if (log[at + 24] == 4 && log.compare(at + 4, 6, std::string("admin\0", 6)) == 0 && log[at + 104] == 1) {
                out.push_back({U16At(log, at + 25), U16At(log, at + 27), U16At(log, at + 29)});
            }
        }
        return out;
    }
};

/* Parameters Settings > Local Parameters > Change Password. */
TEST_F(LcdFourLineActions, PasswordChangedAfterItsRefusals)
{
    StartUnit();
    ToMainMenu();
    ASSERT_TRUE(DownTo("Parameters Settings")) << Text();
    ASSERT_TRUE(EnterGated("Parameters Settings")) << Text();
    ASSERT_TRUE(DownTo("Local Parameters", 40)) << Text();
    ASSERT_TRUE(StrokeTo("enter", [&] { return Titled(Picture(), "Local Parameters"); })) << Text();
    ASSERT_TRUE(DownTo("Change Password")) << Text();
    const std::string records = m_unit.ReadFile("/home/sys_cfg/usrmg_user_record.ivra");
    ASSERT_TRUE(StrokeTo("enter", [&] { return Titled(Picture(), "Enter Old Password."); })) << Text();
    /* a wrong old password, then the right one */
    ASSERT_TRUE(TypeUntil("000000", "Incorrect.", "")) << Text();
    ASSERT_TRUE(TypeUntil("640275", "Enter New Password.", "Incorrect.")) << Text();
    /* the new one equal to the old: refused, the new password asked again */
    ASSERT_TRUE(TypeUntil("640275", "Same as Old.", "")) << Text();
    /* a confirmation that differs: refused, the new password asked again */
    ASSERT_TRUE(TypeUntil("000001", "Enter Again.", "")) << Text();
    ASSERT_TRUE(TypeUntil("000002", "Incorrect.", "")) << Text();
    ASSERT_TRUE(TypeUntil("000001", "Enter Again.", "")) << Text();
    EXPECT_EQ(0u, lcdpaneltest::UserLogEntries(m_unit, "Modify Password")) << "nothing changed so far";
    ASSERT_TRUE(TypePassword("000001"));
    ASSERT_TRUE(zevtest::Eventually([&] { return Highlighted(Picture(), "Change Password"); }, kScreenWaitMs, 50))
        << "back to the list\n" << Text();
    EXPECT_TRUE(lcdpaneltest::WaitForUserLog(m_unit, "Modify Password"));
    EXPECT_NE(records, m_unit.ReadFile("/home/sys_cfg/usrmg_user_record.ivra")) << "the user manager stored it";
    /* the new password is now the one that opens */
    ASSERT_TRUE(StrokeTo("enter", [&] { return Titled(Picture(), "Enter Old Password."); })) << Text();
    ASSERT_TRUE(TypeUntil("000001", "Enter New Password.", "Incorrect.")) << Text();
    ASSERT_TRUE(StrokeTo("esc", [&] { return Highlighted(Picture(), "Change Password"); })) << Text();
    EXPECT_EQ(1u, lcdpaneltest::UserLogEntries(m_unit, "Modify Password"));
}

/* Running Control > Clear Alarm > Active Alarm: the first alarm of the fresh board's list ended by hand. */
TEST_F(LcdFourLineActions, AnActiveAlarmClearedByHand)
{
    StartUnit();
    ASSERT_TRUE(zevtest::Eventually([&] { return !ActiveAlarms().empty(); }, kScreenWaitMs, 100))
        << "a fresh board raises alarms of its own";
    ToMainMenu();
    ASSERT_TRUE(DownTo("Running Control")) << Text();
    ASSERT_TRUE(EnterGated("Running Control")) << Text();
    ASSERT_TRUE(DownTo("Clear Alarm", 40)) << Text();
    ASSERT_TRUE(StrokeTo("enter", [&] { return Titled(Picture(), "Clear Alarm"); })) << Text();
    ASSERT_TRUE(DownTo("Active Alarm")) << Text();
    ASSERT_TRUE(StrokeTo("enter", [&] { return ShowsText(Picture(), "Clear Alarm", 36, kHeight); })) << Text();
    ASSERT_TRUE(StrokeTo("enter", [&] { return Highlighted(Picture(), "Clear Alarm"); })) << "confirming\n" << Text();
    ASSERT_TRUE(StrokeTo("enter", [] { return true; })) << Text();
    ASSERT_TRUE(zevtest::Eventually([&] { return !EndedByHand().empty(); }, kScreenWaitMs, 50))
        << "the operation log's record of the ended alarm";
    const std::vector<u16> ended = EndedByHand()[0];
    EXPECT_TRUE(zevtest::Eventually([&] { return !IsActive(ended[1], ended[2]); }, kScreenWaitMs, 50))
        << std::hex << ended[1] << " " << ended[2];
    EXPECT_EQ(1u, EndedByHand().size());
}

/* Parameters Settings > Comm. Parameters > Serial Port > Northbound: the protocol set to YDN; the master on
 * ttyS1 gets no answer before and is answered after. */
TEST_F(LcdFourLineActions, NorthboundSwitchedToYdnAnswersTheMaster)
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
    ASSERT_TRUE(StrokeTo("enter", [&] { return Highlighted(Picture(), "Northbound"); })) << Text();
    ASSERT_TRUE(StrokeTo("enter", [&] { return ShowsText(Picture(), "Port Mode", 12, kHeight); })) << Text();
    ASSERT_TRUE(StrokeTo("down", [&] { return ShowsText(Picture(), "Protocol Type", 12, kHeight); })) << Text();
    EXPECT_GT(std::stoi("0" + m_pSim->Get(kYdnPlace, "polls")), 0) << "the master polls";
    EXPECT_EQ("0", m_pSim->Get(kYdnPlace, "answers")) << "no YDN on the line yet";
    ASSERT_TRUE(StrokeTo("enter", [] { return true; })) << Text();
    for (int i = 0; i < 3 && !Highlighted(Picture(), "YDN1363 Protocol"); ++i) {
        ASSERT_TRUE(StrokeTo("down", [] { return true; })) << Text();
    }
    ASSERT_TRUE(Highlighted(Picture(), "YDN1363 Protocol")) << Text();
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
