/*
 * The handlers no command word binds, called in this process on its board:
 * the extension boards' slots and outputs, the master board's attributes,
 * the local-bus check, the converters' version reading.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "board_fixture.h"
#include "probix.h"
#include "probix_session.h"

using probixtest::Has;
using probixtest::ProbixTest;

namespace {

/* A handler's argument vector from words. */
class Args {
public:
    // The words are moved into the object before any pointer is taken, because m_argv points into
    // the strings of m_words. Changing m_words later, or copying the object, would leave pointers
    // to the wrong storage.
    explicit Args(std::vector<std::string> words) : m_words(std::move(words))
    {
        for (std::string &w : m_words) {
            m_argv.push_back(&w[0]);
        }
        // Ends the vector with a null pointer as main's argv does; Count leaves it out.
        m_argv.push_back(nullptr);
    }
    int Count() const { return static_cast<int>(m_words.size()); }
    char **Argv() { return m_argv.data(); }

private:
    std::vector<std::string> m_words;
    std::vector<char *> m_argv;
};

// Runs a handler as the console would, with the command word as argv[0]. The strings live only
// until the call returns.
int Call(int (*pfn)(int, char *[]), std::vector<std::string> words)
{
    Args args(std::move(words));
    return pfn(args.Count(), args.Argv());
}

// Makes the board look plugged in by writing its slot file. The mkdir results are ignored because
// the folders may exist from an earlier call, which then just replaces the text.
void Slot(const std::string &board, const std::string &text)
{
    (void)mkdir(zevtest::HostPath("/sys/class/misc").c_str(), 0755);
    (void)mkdir(zevtest::HostPath("/sys/class/misc/" + board).c_str(), 0755);
    zevtest::WriteBoardFile("/sys/class/misc/" + board + "/slot", text);
}

TEST_F(ProbixTest, SlotOfAnExtensionBoard)
{
    EXPECT_EQ(-1, GetSlotBoardIn("gprs")) << "no board";
    struct SlotCase {
        const char *text;
        int slot;
    };
    // The number counts after ':' or '='; a text without a separator, or without a digit behind
    // it, gives -1.
    const SlotCase cases[] = {{"slot:3\n", 3}, {"board slot=5", 5}, {"slot", -1}, {"slot:", -1}, {"none\n", -1}};
    for (const SlotCase &c : cases) {
        SCOPED_TRACE(c.text);
        Slot("dgio", c.text);
        EXPECT_EQ(c.slot, GetSlotBoardIn("dgio"));
    }
    // The folder and a well-formed slot file exist here, so the -1 can come only from the name.
    Slot("abc", "slot:1\n");
    EXPECT_EQ(-1, GetSlotBoardIn("abc")) << "no such board name";
}

TEST_F(ProbixTest, MasterBoardAttributesAndItsOnlineSignal)
{
    (void)mkdir(zevtest::HostPath("/sys/class/misc").c_str(), 0755);
    (void)mkdir(zevtest::HostPath("/sys/class/misc/master").c_str(), 0755);
    // The attribute must exist beforehand: the handler writes to it but does not create one, as
    // the "nosuch" case shows.
    zevtest::WriteBoardFile("/sys/class/misc/master/alarm1", "0\n");   /* the board's attribute */
    EXPECT_EQ(0, Call(Probix_Qmb_DO, {"qmbdo", "alarm1", "on"}));
    EXPECT_EQ("1\n", zevtest::ReadBoardFile("/sys/class/misc/master/alarm1"));
    EXPECT_EQ(0, Call(Probix_Qmb_DO, {"qmbdo", "alarm1", "off"}));
    EXPECT_EQ("0\n", zevtest::ReadBoardFile("/sys/class/misc/master/alarm1"));
    // Refused are missing words, a state in capitals, names with ".." or a slash, and an attribute
    // that does not exist. "../leak" would otherwise land in /sys/class/misc, one folder up.
    for (const std::vector<std::string> &words : std::vector<std::vector<std::string>>{
             {"qmbdo"}, {"qmbdo", "alarm1"}, {"qmbdo", "alarm1", "ON"}, {"qmbdo", "../leak", "on"},
             {"qmbdo", "..", "on"}, {"qmbdo", "a/b", "on"}, {"qmbdo", "nosuch", "on"}}) {
        SCOPED_TRACE(words.size() > 1 ? words[1] : "");
        EXPECT_EQ(-1, Call(Probix_Qmb_DO, words));
    }
    EXPECT_FALSE(zevtest::BoardFileExists("/sys/class/misc/leak")) << "nothing outside the folder";
    EXPECT_FALSE(zevtest::BoardFileExists("/sys/class/misc/master/nosuch")) << "no attribute made";
    // Still the value of the last accepted call, so none of the refused ones wrote to alarm1.
    EXPECT_EQ("0\n", zevtest::ReadBoardFile("/sys/class/misc/master/alarm1"));
    EXPECT_EQ(-1, Get_Online_Signal()) << "no attribute";
    zevtest::WriteBoardFile("/sys/class/misc/master/online", "offline\n");
    // The text "offline" gives 0 and "online" gives -1. As a missing attribute gives -1 too, that
    // result alone does not show which case it was.
    EXPECT_EQ(0, Get_Online_Signal());
    zevtest::WriteBoardFile("/sys/class/misc/master/online", "online\n");
    EXPECT_EQ(-1, Get_Online_Signal());
}

TEST_F(ProbixTest, OutputsOfTheExtensionBoards)
{
    zevtest::WriteBoardFile("/sim/dev/do", "");
    EXPECT_EQ(-1, Call(Probix_DO, {"zdo", "gprs", "do1", "1"})) << "no gprs board";
    Slot("gprs", "slot:2\n");
    EXPECT_EQ(0, Call(Probix_DO, {"zdo", "gprs", "do1", "1"}));
    EXPECT_EQ(0, Call(Probix_DO, {"zdo", "gprs", "do2", "x"}));
    auto state = zevtest::BoardDeviceState("do");
    // The gprs outputs are kept in the do device by address: do1 at 0x0100 and do2 at 0x0101.
    EXPECT_EQ(1, state["0x0100"]);
    EXPECT_EQ(1, state["0x0101"]) << "any word but 0 is on";
    EXPECT_EQ(0, Call(Probix_DO, {"zdo", "gprs", "do1", "0"}));
    EXPECT_EQ(0, zevtest::BoardDeviceState("do")["0x0100"]);
    // Result 0 is therefore no proof that an output was switched.
    EXPECT_EQ(0, Call(Probix_DO, {"zdo", "gprs", "do9", "1"})) << "an output the board lacks changes nothing";
    EXPECT_EQ(-1, Call(Probix_DO, {"zdo", "exdo", "do3", "1"})) << "no exdo board";
    Slot("exdo", "slot:4\n");
    EXPECT_EQ(0, Call(Probix_DO, {"zdo", "exdo", "do3", "1"}));
    Slot("dgio", "slot:1\n");
    EXPECT_EQ(0, Call(Probix_DO, {"zdo", "dgio", "oil-switch2", "0"}));
    // Unlike the gprs outputs, those of exdo and dgio are switched by shell commands, so the shell
    // log is checked: do3 becomes DO3 and oil-switch2 becomes dg2_ctl.
    const std::string shell = zevtest::ReadBoardFile("/sim/shell.log");
    EXPECT_TRUE(Has(shell, "echo 1 > /sys/class/misc/exdo/DO3")) << shell;
    EXPECT_TRUE(Has(shell, "echo 0 > /sys/class/misc/dgio/dg2_ctl")) << shell;
    EXPECT_EQ(-1, Call(Probix_DO, {"zdo", "other", "do1", "1"}));
    // The gprs board is present by now, so this -1 comes from the missing state word.
    EXPECT_EQ(-1, Call(Probix_DO, {"zdo", "gprs", "do1"}));
}

TEST_F(ProbixTest, LocalBusCheckOfTheModemSlotBoard)
{
    EXPECT_EQ(0, Call(Probix_Emi, {"emi"})) << "no board: the spi line, result 0";
    Slot("gprs", "slot:2\n");
    // The input stays at what the file says, whatever the outputs do: 0 lets the check pass and 1,
    // further down, makes it fail.
    zevtest::WriteBoardFile("/sim/dev/di", "0x0100 0\n");
    EXPECT_EQ(0, Call(Probix_Emi, {"emi"}));
    auto state = zevtest::BoardDeviceState("do");
    EXPECT_EQ(0, state["0x0100"]) << "switched on, then off again";
    // Indexing a map creates a missing key with value 0, so count has to show first that 0x0101
    // was written at all.
    EXPECT_EQ(1u, state.count("0x0101"));
    EXPECT_EQ(0, state["0x0101"]);
    zevtest::WriteBoardFile("/sim/dev/di", "0x0100 1\n");
    EXPECT_EQ(-1, Call(Probix_Emi, {"emi"})) << "the input does not follow the outputs";
}

TEST_F(ProbixTest, VersionReadingOfConvertersThreeAndFour)
{
    zevtest::WriteBoardFile("/sim/dev/spear-adc3", "0 1234\n");
    // Each line is a channel and its value. Converter 4 gets two channels so that the 321 expected
    // below shows channel 7 is the one read, not 6.
    zevtest::WriteBoardFile("/sim/dev/spear-adc4", "6 77\n7 321\n");
    EXPECT_EQ(0, Spear_Adc_Version());
    EXPECT_EQ(1234.0f, version_zev);
    EXPECT_EQ(321.0f, version_back);
    // A converter that cannot be read makes the whole reading fail, even though converter 3 still
    // has its value.
    zevtest::WriteBoardFile("/sim/dev/spear-adc4", "absent 1\n");
    EXPECT_EQ(-1, Spear_Adc_Version());
    EXPECT_EQ(0, Probix_CPU(0, nullptr));
}

TEST_F(ProbixTest, ClosingThePwmFileEndsTheFanDuties)
{
    // Setting the duties leaves the file open in the global pwm_fd, which the other fan handlers
    // share.
    EXPECT_EQ(0, Call(Probix_Set_Fan_Pwm, {"setfanpwm", "10", "20"}));
    EXPECT_GT(pwm_fd, 0);
    EXPECT_EQ(0, Call(Probix_Close_Pwm, {"closepwm"}));
    EXPECT_EQ(-1, pwm_fd);
    // With pwm_fd at -1 the speed reading fails, so closing the file affects more than the duties.
    EXPECT_EQ(-1, Call(Probix_Get_Fan_Speed, {"getfansspeed"}));
}

}  // namespace
