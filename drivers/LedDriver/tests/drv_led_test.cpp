/*
 * The LED driver: the sysfs LEDs of the unit's own board, the LED device of
 * the default variant with its open tried once, and the key-device LEDs of
 * board index 7. Each case runs in a process of its own.
 */
#include <gtest/gtest.h>

#include <string>

#include "board.h"
#include "board_fixture.h"
#include "drv_adapter.h"
#include "drv_led.h"

namespace {

using zevtest::ReadBoardFile;
using zevtest::WriteBoardFile;

std::string Log() { return ReadBoardFile(DRV_ADP_LOG_PATH); }
// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
size_t Count(const std::string &text, const std::string &what)
{
    size_t n = 0;
    for (size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) {
        ++n;
    }
    return n;
}
std::string Led(const char *pszName, const char *pszAttr)
{
    return ReadBoardFile(std::string("/sys/class/leds/") + pszName + "/" + pszAttr);
}

class LedDriverTest : public zevtest::BoardTest {
protected:
    // The driver keeps its state in the process, so it is cleared here before the base class takes
    // its own board down; the base call must stay, as this override replaces it.
    void TearDown() override
    {
        DRV_LedResetForTest();
        DRV_CfgResetForTest();   /* the next case reads its own board */
        zevtest::BoardTest::TearDown();
    }
};

TEST_F(LedDriverTest, TheUnitsLedsSwitchThroughTheirSysfsFiles)
{
    DRV_LedInit();
    // Switching on is expected in the trigger file and switching off in the brightness file.
    // States 3 and 2 have bit 0 set and clear, so they mean on and off; id 0x0102 has low byte 2,
    // the yellow LED.
    struct Case {
        u16 u16Id;
        u8 u8State;
        const char *pszName;
        const char *pszAttr;
        const char *pszValue;
    } const astCases[] = {
        {1, 1, "led_red", "trigger", "default-on"},
        {1, 0, "led_red", "brightness", "0"},
        {0, 3, "led_green", "trigger", "default-on"},   /* bit 0 only */
        {2, 2, "led_yellow", "brightness", "0"},
        {0x0102, 1, "led_yellow", "trigger", "default-on"},   /* the low byte is the number */
    };
    for (const Case &c : astCases) {
        // Seeding the file with "none" proves that the value read back came from this write, and
        // that it replaced the old text whole: a "0" laid over "none" would read "0one".
        WriteBoardFile(std::string("/sys/class/leds/") + c.pszName + "/" + c.pszAttr, "none");
        EXPECT_EQ(0, DRV_LedWrite(c.u16Id, c.u8State)) << c.u16Id;
        EXPECT_EQ(c.pszValue, Led(c.pszName, c.pszAttr)) << c.u16Id << " " << int(c.u8State);
    }
}

// DRV_LedInit is not called first, so the range check and its log line must work without it.
TEST_F(LedDriverTest, ANumberAboveTwoTouchesNoFile)
{
    const std::string before = Led("led_red", "trigger") + Led("led_green", "trigger") + Led("led_yellow", "trigger");
    EXPECT_EQ(-1, DRV_LedWrite(3, 1));
    EXPECT_NE(std::string::npos, Log().find("num = 3 over!"));
    EXPECT_EQ(before, Led("led_red", "trigger") + Led("led_green", "trigger") + Led("led_yellow", "trigger"));
}

TEST_F(LedDriverTest, AMissingSysfsFileIsLogged)
{
    ASSERT_EQ(0, BRD_Unlink("/sys/class/leds/led_red/trigger"));
    EXPECT_EQ(-1, DRV_LedWrite(1, 1));
    EXPECT_NE(std::string::npos, Log().find("led_red open err -1"));
    // State 0 goes to the brightness file, which still exists, so this write can succeed although
    // the trigger file is gone.
    EXPECT_EQ(0, DRV_LedWrite(1, 0)) << "the sema was given back";
}

TEST_F(LedDriverTest, TheDefaultVariantSwitchesThroughTheLedDevice)
{
    // The board name has to be in place before DRV_LedInit, which configures the board from it.
    WriteBoardFile("/sim/dev/bsp_prj", "SMU02B-MB\n");   /* board index 0 */
    DRV_LedInit();
    EXPECT_EQ(0, DRV_LedWrite(2, 1));
    EXPECT_EQ(0, DRV_LedWrite(0, 0));
    // The request is DRV_LED_IOCTL_BASE plus the LED number, 65536 + 2 = 65538, and the argument
    // is the state.
    EXPECT_EQ("ioctl 65538 1\nioctl 65536 0\n", ReadBoardFile("/sim/dev/LED.log"));
}

TEST_F(LedDriverTest, AFailedOpenOfTheLedDeviceIsNotTriedAgain)
{
    WriteBoardFile("/sim/dev/bsp_prj", "SMU02B-MB\n");
    ASSERT_EQ(0, BRD_Unlink("/dev/LED"));
    DRV_LedInit();
    // The device is back before the second init. A fresh open would now succeed and leave one
    // error line; two lines show that the first failure was remembered.
    WriteBoardFile("/dev/LED", "");
    DRV_LedInit();
    EXPECT_EQ(2u, Count(Log(), "Open led err -1"));
    EXPECT_EQ(-1, DRV_LedWrite(0, 1));
    EXPECT_NE(std::string::npos, Log().find("led not open -1"));
    EXPECT_FALSE(zevtest::BoardFileExists("/sim/dev/LED.log"));
}

TEST_F(LedDriverTest, BoardSevenSwitchesTwoLedsThroughTheKeyDevice)
{
    WriteBoardFile("/sim/dev/bsp_prj", "SMU07E-MB\n");
    DRV_LedInit();
    EXPECT_EQ(0, DRV_LedWrite(1, 1));
    EXPECT_EQ(0, DRV_LedWrite(0, 1));
    EXPECT_EQ(0, DRV_LedWrite(1, 0));
    // The argument carries both LEDs, bit n for LED n: LED 1 on gives 2, LED 0 on as well gives 3,
    // LED 1 off leaves 1.
    EXPECT_EQ("ioctl 1 2\nioctl 1 3\nioctl 1 1\n", ReadBoardFile("/sim/dev/key.log"));
}

i32 g_i32HookWrites = 0;
i32 HookInit(void) { return 0; }
// Returns 1 on its first call, so the 0 expected from DRV_LedWrite below also shows that the
// hook's result does not replace the variant's own.
i32 HookWrite(u16, u8) { return ++g_i32HookWrites; }

TEST_F(LedDriverTest, BoardsEightAndNineCallTheHookAfterTheirOwnWrite)
{
    WriteBoardFile("/sim/dev/bsp_prj", "SMU08F-MB\n");
    EXPECT_EQ(-1, DRV_LedAddHook(nullptr));
    // A hook with one of its two functions missing is refused like a null pointer.
    const DrvLedHook stBad = {HookInit, nullptr};
    EXPECT_EQ(-1, DRV_LedAddHook(&stBad));
    const DrvLedHook stHook = {HookInit, HookWrite};
    ASSERT_EQ(0, DRV_LedAddHook(&stHook));
    DRV_LedInit();
    EXPECT_EQ(0, DRV_LedWrite(1, 1));
    EXPECT_EQ(1, g_i32HookWrites);
    EXPECT_EQ("ioctl 65537 1\n", ReadBoardFile("/sim/dev/LED.log"));
}

}  // namespace
