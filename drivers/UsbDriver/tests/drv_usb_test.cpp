/*
 * The USB driver on the simulated board: a test plugs a stick by adding its
 * line to the board's mount table and making its disk under /sys/block. Plug,
 * pull and swap are told once two scans agree, a disk without its block
 * entry is no stick, a stick mounted between the scans of one cycle is told
 * a cycle later, and the host controller reset. The tear-down stops the task
 * and forgets the hooks and the stick.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "board.h"
#include "board_fixture.h"
#include "drv_adapter.h"
#include "drv_usb.h"
#include "eventually.h"
#include "qta.h"

namespace {

/* the task's 2 s scans run at board time */
inline const bool g_bTimeScaleSet = (setenv("ZEV_TIME_SCALE", "50", 1) == 0);

using zevtest::ReadBoardFile;
using zevtest::WriteBoardFile;

std::mutex g_mtx;
std::vector<u32> g_au32Calls;

void Hook(u32 u32State)
{
    std::lock_guard<std::mutex> lock(g_mtx);
    g_au32Calls.push_back(u32State);
}

std::vector<u32> Calls()
{
    std::lock_guard<std::mutex> lock(g_mtx);
    return g_au32Calls;
}

/* Waits until the hook heard n calls. */
bool WaitCalls(size_t uCount)
{
    return zevtest::Eventually([uCount] { return Calls().size() >= uCount; });
}

void Mount(const std::string &name, bool bBlock)
{
    WriteBoardFile("/proc/self/mounts", "rootfs / rootfs rw 0 0\n/dev/" + name + " /mnt/usb/" + name +
                                            " vfat rw,relatime 0 0\n");
    if (bBlock) {
        BRD_MkdirAll(("/sys/block/" + name.substr(0, 3)).c_str(), 0755);
    }
}

void Unmount() { WriteBoardFile("/proc/self/mounts", "rootfs / rootfs rw 0 0\n"); }

bool Logged(const std::string &text) { return ReadBoardFile(DRV_ADP_LOG_PATH).find(text) != std::string::npos; }
/* A line the task logs after it called the hook. */
bool LoggedSoon(const std::string &text)
{
    return zevtest::Eventually([&text] { return Logged(text); });
}

/* The number of trace entries of a tag on the USB channel. */
u32 Traced(u16 u16Tag)
{
    const DrvAdpTrace *pstRing = DRV_AdpTraceRing(DRV_USB_TRACE_CHAN);
    u32 n = 0;
    for (u32 i = 0; i < DRV_TRACE_DEPTH; ++i) {
        n += (pstRing->au16Tag[i] == u16Tag) ? 1u : 0u;
    }
    return n;
}

class UsbDriverTest : public zevtest::BoardTest {
protected:
    void SetUp() override
    {
        zevtest::BoardTest::SetUp();
        ASSERT_EQ(0, DRV_UsbInit(300));
    }
    void TearDown() override
    {
        DRV_UsbResetForTest();
        DRV_AdpTraceResetForTest();   /* the cases count the task's trace entries */
        DRV_CfgResetForTest();
        {
            std::lock_guard<std::mutex> lock(g_mtx);
            g_au32Calls.clear();
        }
        zevtest::BoardTest::TearDown();
    }
};

TEST_F(UsbDriverTest, APlugAndAPullAreToldWithThePath)
{
    EXPECT_STREQ("/mnt/usb/", DRV_UsbGetPath()) << "no stick yet";
    ASSERT_EQ(0u, DRV_UsbAddHook(Hook));
    Mount("sda1", true);
    ASSERT_TRUE(WaitCalls(1));
    EXPECT_EQ(std::vector<u32>{1}, Calls());
    EXPECT_STREQ("/mnt/usb/sda1", DRV_UsbGetPath());
    EXPECT_TRUE(LoggedSoon("usb in sda1"));
    Unmount();
    ASSERT_TRUE(WaitCalls(2));
    EXPECT_EQ((std::vector<u32>{1, 0}), Calls());
    EXPECT_TRUE(Logged("usb out"));
    EXPECT_STREQ("/mnt/usb/sda1", DRV_UsbGetPath()) << "the name is kept after a pull";
}

TEST_F(UsbDriverTest, ADiskWithoutItsBlockEntryIsNoStick)
{
    ASSERT_EQ(0u, DRV_UsbAddHook(Hook));
    Mount("sdb1", false);
    const u32 u32Cycles = Traced(152);
    EXPECT_TRUE(zevtest::Eventually([u32Cycles] { return Traced(152) >= u32Cycles + 3; })) << "three cycles passed";
    EXPECT_TRUE(Calls().empty());
    BRD_MkdirAll("/sys/block/sdb", 0755);
    EXPECT_TRUE(WaitCalls(1));
    EXPECT_STREQ("/mnt/usb/sdb1", DRV_UsbGetPath());
}

TEST_F(UsbDriverTest, ASwapWithinOneCycleTellsAPullAndAPlug)
{
    ASSERT_EQ(0u, DRV_UsbAddHook(Hook));
    Mount("sda1", true);
    ASSERT_TRUE(WaitCalls(1));
    Mount("sdc1", true);
    ASSERT_TRUE(WaitCalls(3));
    EXPECT_EQ((std::vector<u32>{1, 0, 1}), Calls());
    EXPECT_TRUE(Logged("sda1 out, sdc1 in"));
    EXPECT_STREQ("/mnt/usb/sdc1", DRV_UsbGetPath());
}

TEST_F(UsbDriverTest, AStickMountedBetweenTheScansIsToldACycleLater)
{
    ASSERT_EQ(0u, DRV_UsbAddHook(Hook));
    /* wait for a first scan that found nothing, then mount before the second */
    const u32 u32First = Traced(149);
    ASSERT_TRUE(zevtest::Eventually([u32First] { return Traced(149) != u32First; }));
    const u32 u32Second = Traced(152);
    Mount("sda1", true);
    ASSERT_TRUE(zevtest::Eventually([u32Second] { return Traced(152) != u32Second; }));
    EXPECT_GE(Traced(169), 1u) << "the two scans disagreed";
    EXPECT_TRUE(Calls().empty()) << "not told in the cycle that saw it once";
    EXPECT_TRUE(WaitCalls(1));
}

TEST_F(UsbDriverTest, ASecondRegistrationStartsNoSecondTask)
{
    ASSERT_EQ(0u, DRV_UsbAddHook(Hook));
    const u32 u32Tasks = QTA_TaskNumGet();
    ASSERT_EQ(0u, DRV_UsbAddHook(Hook));
    EXPECT_EQ(0u, DRV_UsbAddHook(nullptr));
    EXPECT_EQ(u32Tasks, QTA_TaskNumGet());
}

TEST_F(UsbDriverTest, TheModemIsToldWhenItsNodeComesAndGoes)
{
    ASSERT_EQ(0u, DRV_UsbModemAddHook(Hook));
    WriteBoardFile("/dev/ttyUSB0_modem", "");
    ASSERT_TRUE(WaitCalls(1));
    ASSERT_EQ(0, BRD_Unlink("/dev/ttyUSB0_modem"));
    ASSERT_TRUE(WaitCalls(2));
    EXPECT_EQ((std::vector<u32>{1, 0}), Calls());
}

TEST_F(UsbDriverTest, TheControllerResetUnbindsAndBindsIt)
{
    ASSERT_EQ(0, DRV_UsbCtl(0));
    const std::string name("spear-ehci.2", 13);
    EXPECT_EQ(name, ReadBoardFile("/sys/bus/platform/drivers/spear-ehci/unbind"));
    EXPECT_EQ(name, ReadBoardFile("/sys/bus/platform/drivers/spear-ehci/bind"));
    EXPECT_EQ(-1, DRV_UsbCtl(1));
    EXPECT_TRUE(Logged("u32Cmd = 1"));
    ASSERT_EQ(0, BRD_Unlink("/sys/bus/platform/drivers/spear-ehci/unbind"));
    EXPECT_EQ(-1, DRV_UsbCtl(0));
}

}  // namespace
