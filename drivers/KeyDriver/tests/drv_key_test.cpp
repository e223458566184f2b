/*
 * The key driver on the simulated keypad: the four- and five-key rules, the
 * polling task of the unit's own board with its raw 0 taken as no key, the
 * default variant that reads at once, and the reads before an init. The
 * tear-down stops the task and closes the device a case opened.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "board.h"
#include "board_fixture.h"
#include "drv_adapter.h"
#include "drv_key.h"
#include "qta.h"

namespace {

/* the task's 150 ms polls run at board time */
inline const bool g_bTimeScaleSet = (setenv("ZEV_TIME_SCALE", "20", 1) == 0);

using zevtest::ReadBoardFile;
using zevtest::WriteBoardFile;

bool Logged(const std::string &text) { return ReadBoardFile(DRV_ADP_LOG_PATH).find(text) != std::string::npos; }

void SetRaw(u8 u8Raw) { WriteBoardFile("/sim/dev/key", std::string(1, static_cast<char>(u8Raw))); }

/* The number of key-device reads the task recorded (trace tag 84). */
u32 TaskReads()
{
    const DrvAdpTrace *pstRing = DRV_AdpTraceRing(DRV_KEY_TRACE_CHAN);
    u32 u32Count = 0;
    for (u32 i = 0; i < DRV_TRACE_DEPTH; ++i) {
        u32Count += (pstRing->au16Tag[i] == 84) ? 1u : 0u;
    }
    return u32Count;
}

/* Waits (board time) until the task has read the device n more times. */
bool WaitTaskReads(u32 u32More)
{
    const u32 u32Target = TaskReads() + u32More;
    for (u32 i = 0; i < 400; ++i) {
        if (TaskReads() >= u32Target) {
            return true;
        }
        QTA_TaskDelay(50);
    }
    return false;
}

class KeyDriverTest : public zevtest::BoardTest {
protected:
    void TearDown() override
    {
        DRV_KeyResetForTest();
        DRV_CfgResetForTest();
        zevtest::BoardTest::TearDown();
    }
};

TEST(KeyRules, FourAndFiveKeyRulesMapActiveLowBits)
{
    struct Case {
        u8 u8Raw;
        i32 i32Four;
        i32 i32Five;
    } const astCases[] = {
        {0xFF, 0, 0},
        {0x0F, 0, DRV_KEY_ENTER},           /* bit 4 low is enter on five keys */
        {0x0E, DRV_KEY_DOWN, DRV_KEY_ENTER | DRV_KEY_FIFTH},
        {0x07, DRV_KEY_UP, DRV_KEY_ENTER | DRV_KEY_ESC},
        {0x0D, DRV_KEY_ENTER, DRV_KEY_ENTER | DRV_KEY_UP},
        {0x0B, DRV_KEY_ESC, DRV_KEY_ENTER | DRV_KEY_DOWN},
        {0x00, 0x0F, 0x1F},
        {0x1E, DRV_KEY_DOWN, DRV_KEY_FIFTH},
    };
    for (const Case &c : astCases) {
        EXPECT_EQ(c.i32Four, DRV_KeyFourKeyRule(c.u8Raw)) << std::hex << int(c.u8Raw);
        EXPECT_EQ(c.i32Five, DRV_KeyFiveKeyRule(c.u8Raw)) << std::hex << int(c.u8Raw);
    }
}

TEST_F(KeyDriverTest, TheUnitsBoardReportsWhatTheTaskLastRead)
{
    EXPECT_EQ(-1, DRV_KeyRead()) << "before any init";
    SetRaw(0x0E);
    DRV_KeyInit();
    ASSERT_TRUE(WaitTaskReads(2));
    EXPECT_EQ(DRV_KEY_DOWN, DRV_KeyRead());
    SetRaw(0x0F);
    ASSERT_TRUE(WaitTaskReads(2));
    EXPECT_EQ(0, DRV_KeyRead());
    SetRaw(0x00);
    ASSERT_TRUE(WaitTaskReads(2));
    EXPECT_EQ(0, DRV_KeyRead()) << "a raw 0 is no data, not all keys";
    EXPECT_TRUE(Logged("adp_key_task: tid = "));
    const DrvAdpTrace *pstRing = DRV_AdpTraceRing(DRV_KEY_TRACE_CHAN);
    EXPECT_EQ(63, pstRing->au16Tag[0]);
    EXPECT_EQ(70, pstRing->au16Tag[1]);
    EXPECT_EQ(84, pstRing->au16Tag[2]);
    EXPECT_EQ(0x0E, pstRing->ai32Value[2]);
}

TEST_F(KeyDriverTest, ASecondInitStartsNoSecondTask)
{
    DRV_KeyInit();
    const u32 u32Tasks = QTA_TaskNumGet();
    const i32 i32Fd = DRV_KeyFd();
    DRV_KeyInit();
    EXPECT_EQ(u32Tasks, QTA_TaskNumGet());
    EXPECT_EQ(i32Fd, DRV_KeyFd()) << "not opened again";
}

TEST_F(KeyDriverTest, AFailedOpenIsTriedAgainByTheNextInit)
{
    ASSERT_EQ(0, BRD_Unlink("/dev/key"));
    DRV_KeyInit();
    EXPECT_TRUE(Logged("open /dev/key err -1"));
    EXPECT_EQ(-1, DRV_KeyRead());
    WriteBoardFile("/dev/key", "");
    SetRaw(0x07);
    DRV_KeyInit();
    ASSERT_TRUE(WaitTaskReads(1));
    EXPECT_EQ(DRV_KEY_UP, DRV_KeyRead());
}

TEST_F(KeyDriverTest, TheDefaultVariantReadsTheDeviceAtOnce)
{
    WriteBoardFile("/sim/dev/bsp_prj", "SMU02B-MB\n");   /* board index 0 */
    EXPECT_EQ(-1, DRV_KeyRead());
    DRV_KeyInit();
    SetRaw(0x00);
    EXPECT_EQ(0x0F, DRV_KeyRead()) << "all four keys";
    SetRaw(0x0B);
    EXPECT_EQ(DRV_KEY_ESC, DRV_KeyRead());
    WriteBoardFile("/sim/dev/key", "");
    EXPECT_EQ(-1, DRV_KeyRead());
    EXPECT_TRUE(Logged("key read err -1"));
}

TEST_F(KeyDriverTest, BoardSevenOpensInItsSetupAndReadsFiveKeys)
{
    WriteBoardFile("/sim/dev/bsp_prj", "SMU07E-MB\n");
    ASSERT_EQ(0, DRV_CfgInit());
    EXPECT_GT(DRV_KeyFd(), 0) << "opened by the board setup";
    SetRaw(0x1E);
    EXPECT_EQ(DRV_KEY_FIFTH, DRV_KeyRead());
}

TEST_F(KeyDriverTest, ReadsWithoutTheirDeviceAreRefused)
{
    WriteBoardFile("/sim/dev/bsp_prj", "SMU10H-HD\n");   /* board index 10, the input device */
    DRV_KeyInit();
    EXPECT_EQ(-1, DRV_KeyRead());
    EXPECT_TRUE(Logged("do not open 0"));
}

i32 HookInit(void) { return 0; }
i32 HookRead(void) { return 0x55; }

TEST_F(KeyDriverTest, AHookReplacesBothOperations)
{
    EXPECT_EQ(-1, DRV_KeyAddHook(nullptr));
    DrvKeyHook stHook = {HookInit, nullptr};
    EXPECT_EQ(-1, DRV_KeyAddHook(&stHook));
    EXPECT_TRUE(Logged("NULL == pfnHook->"));
    stHook.pfnRead = HookRead;
    ASSERT_EQ(0, DRV_KeyAddHook(&stHook));
    EXPECT_TRUE(Logged("KEY pfnHook"));
    EXPECT_EQ(0x55, DRV_KeyRead());
}

}  // namespace
