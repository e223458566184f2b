/*
 * The EEPROM driver on the simulated board's EEPROM images: reads and
 * writes land at their offset of the right device file, a device without an
 * open file is refused, a read past the end gives its short count, a write
 * of nothing is refused, and the transfers of several tasks on one bus do
 * not mix. The driver opens its devices once, in the board configuration:
 * each case closes them and sets the configuration back in its tear-down.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "board.h"
#include "board_fixture.h"
#include "drv_adapter.h"
#include "drv_eeprom.h"

namespace {

/* the driver's 20 ms waits run at board time */
inline const bool g_bTimeScaleSet = (setenv("ZEV_TIME_SCALE", "100", 1) == 0);

using zevtest::ReadBoardFile;
using zevtest::WriteBoardFile;

const char *const kE2Path0 = "/sys/class/i2c-adapter/i2c-0/0-0050/eeprom";
const char *const kE2Path2 = "/sys/class/i2c-adapter/i2c-1/1-0056/eeprom";
constexpr u32 kImageSize = 8192;
constexpr u32 kBackImageSize = 16384;   /* the back board's EEPROM (device 2) holds the XML label at 0x2000 */

u32 SizeOf(const char *pszPath) { return (strcmp(pszPath, kE2Path2) == 0) ? kBackImageSize : kImageSize; }

class EepromDriverTest : public zevtest::BoardTest {
protected:
    void TearDown() override
    {
        DRV_EepromResetForTest();
        DRV_CfgResetForTest();
        zevtest::BoardTest::TearDown();
    }
};

TEST_F(EepromDriverTest, ANewBoardHasBlankImagesOfEveryEepromOfItsRow)
{
    for (const char *pszPath : {kE2Path0, "/sys/class/i2c-adapter/i2c-1/1-0055/eeprom", kE2Path2,
                                "/sys/class/i2c-adapter/i2c-1/1-0053/eeprom",
                                "/sys/class/i2c-adapter/i2c-1/1-0050/eeprom"}) {
        EXPECT_EQ(std::string(SizeOf(pszPath), '\xFF'), ReadBoardFile(pszPath)) << pszPath;
    }
}

TEST_F(EepromDriverTest, WritesLandAtTheirOffsetOfTheirDeviceAndReadBack)
{
    const u8 au8Data[5] = {0x60, 0x40, 0x00, 0x12, 0xAB};
    ASSERT_EQ(5, DRV_EepromWrite(EEPROM0_ID + 2, 2112, au8Data, sizeof(au8Data)));
    std::string image = ReadBoardFile(kE2Path2);
    ASSERT_EQ(kBackImageSize, image.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(au8Data), 5), image.substr(2112, 5));
    EXPECT_EQ(std::string(2112, '\xFF'), image.substr(0, 2112));
    EXPECT_EQ(std::string(kBackImageSize - 2117, '\xFF'), image.substr(2117));
    EXPECT_EQ(std::string(kImageSize, '\xFF'), ReadBoardFile(kE2Path0)) << "another device is another file";

    u8 au8Back[7] = {0};
    ASSERT_EQ(7, DRV_EepromRead(EEPROM0_ID + 2, 2111, au8Back, sizeof(au8Back)));
    const u8 au8Expected[7] = {0xFF, 0x60, 0x40, 0x00, 0x12, 0xAB, 0xFF};
    EXPECT_EQ(0, memcmp(au8Expected, au8Back, sizeof(au8Back)));
}

TEST_F(EepromDriverTest, DevicesWithoutAnOpenFileAreRefused)
{
    for (u16 u16Id : {0xCB05, 0xCB09, 0xCB0F, 0xCB10, 0xCA02}) {
        u8 u8Byte = 0;
        EXPECT_EQ(-1, DRV_EepromRead(u16Id, 0, &u8Byte, 1)) << std::hex << u16Id;
        EXPECT_EQ(-1, DRV_EepromWrite(u16Id, 0, &u8Byte, 1)) << std::hex << u16Id;
    }
    const std::string log = ReadBoardFile(DRV_ADP_LOG_PATH);
    EXPECT_NE(std::string::npos, log.find("Eeprom9 not open 0"));
    EXPECT_NE(std::string::npos, log.find("Eeprom2 not open 0")) << "0xCA02 is no EEPROM, whatever its low byte";
}

TEST_F(EepromDriverTest, TransfersOfManyTasksOnOneBusKeepTheirOffsets)
{
    /* devices 1 and 2 share bus 1 and each task shares its device's file
     * position with another: every seek and transfer must stay together */
    constexpr u32 kTasks = 6;
    constexpr u32 kRounds = 40;
    std::atomic<u32> u32Mismatches{0};
    std::vector<std::thread> tasks;
    for (u32 t = 0; t < kTasks; ++t) {
        tasks.emplace_back([t, &u32Mismatches]() {
            const u16 u16Dev = static_cast<u16>(EEPROM0_ID + 1 + (t % 2));
            const u32 u32Offset = 1000 + 64 * t;
            for (u32 r = 0; r < kRounds; ++r) {
                u8 au8Out[16];
                for (u32 i = 0; i < sizeof(au8Out); ++i) {
                    au8Out[i] = static_cast<u8>(t * 50 + r + i);
                }
                u8 au8In[16] = {0};
                if (DRV_EepromWrite(u16Dev, u32Offset, au8Out, sizeof(au8Out)) != 16 ||
                    DRV_EepromRead(u16Dev, u32Offset, au8In, sizeof(au8In)) != 16 ||
                    memcmp(au8Out, au8In, sizeof(au8In)) != 0) {
                    ++u32Mismatches;
                }
            }
        });
    }
    for (std::thread &task : tasks) {
        task.join();
    }
    EXPECT_EQ(0u, u32Mismatches.load());
    for (u32 t = 0; t < kTasks; ++t) {
        const char *pszPath = (t % 2 == 0) ? "/sys/class/i2c-adapter/i2c-1/1-0055/eeprom" : kE2Path2;
        const std::string image = ReadBoardFile(pszPath);
        ASSERT_EQ(SizeOf(pszPath), image.size());
        EXPECT_EQ(static_cast<u8>(t * 50 + kRounds - 1), static_cast<u8>(image[1000 + 64 * t])) << "task " << t;
    }
}

TEST_F(EepromDriverTest, AMissingImageStaysUnavailable)
{
    ASSERT_EQ(0, remove(zevtest::HostPath(kE2Path2).c_str()));
    u8 u8Byte = 0;
    EXPECT_EQ(-1, DRV_EepromRead(EEPROM0_ID + 2, 0, &u8Byte, 1));
    EXPECT_EQ(1, DRV_EepromRead(EEPROM0_ID, 0, &u8Byte, 1)) << "the other devices still answer";
    WriteBoardFile(kE2Path2, std::string(kBackImageSize, '\xFF'));
    EXPECT_EQ(-1, DRV_EepromRead(EEPROM0_ID + 2, 0, &u8Byte, 1)) << "a device that failed to open is never reopened";
}

TEST_F(EepromDriverTest, AReadPastTheEndGivesItsShortCountAndAnEmptyWriteIsRefused)
{
    u8 au8Buf[8] = {0};
    EXPECT_EQ(3, DRV_EepromRead(EEPROM0_ID + 2, kBackImageSize - 3, au8Buf, sizeof(au8Buf)));
    EXPECT_EQ(0, DRV_EepromRead(EEPROM0_ID + 2, kBackImageSize, au8Buf, sizeof(au8Buf)));
    EXPECT_EQ(-1, DRV_EepromWrite(EEPROM0_ID + 2, 0, au8Buf, 0));
    EXPECT_NE(std::string::npos, ReadBoardFile(DRV_ADP_LOG_PATH).find("Eeprom2 write err 0"));
    EXPECT_EQ(std::string(kBackImageSize, '\xFF'), ReadBoardFile(kE2Path2));
}

/* Board rows other than the unit's own: their EEPROM lists, the SPI EEPROMs
 * of board index 5 and the short-read lines of board index 6. */
void SelectBoard(u32 u32Index) { WriteBoardFile("/sim/dev/bsp_prj", g_astDrvBoardCfg[u32Index].name); }

void MakeImage(const std::string &boardPath, size_t size)
{
    std::string dir = boardPath.substr(0, boardPath.rfind('/'));
    ASSERT_EQ(0, BRD_MkdirAll(dir.c_str(), 0755));
    WriteBoardFile(boardPath, std::string(size, '\xFF'));
}

TEST_F(EepromDriverTest, OnTheBridgeBoardTheSpiEepromsAnswerBehindTheirSema)
{
    SelectBoard(5);
    MakeImage("/sys/devices/platform/spi_spear310_gpio_b/spi4.2/eeprom", 256);
    const u8 au8Data[3] = {0x11, 0x22, 0x33};
    ASSERT_EQ(3, DRV_EepromWrite(EEPROM0_ID + 18, 100, au8Data, sizeof(au8Data)));
    u8 au8Back[3] = {0};
    ASSERT_EQ(3, DRV_EepromRead(EEPROM0_ID + 18, 100, au8Back, sizeof(au8Back)));
    EXPECT_EQ(0, memcmp(au8Data, au8Back, 3));
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(au8Data), 3),
              ReadBoardFile("/sys/devices/platform/spi_spear310_gpio_b/spi4.2/eeprom").substr(100, 3));
    const std::string log = ReadBoardFile(DRV_ADP_LOG_PATH);
    EXPECT_NE(std::string::npos, log.find("] open /sys/devices/platform/spi_spear310_gpio_b/spi4.0/eeprom, fd = -1\n"));
    EXPECT_NE(std::string::npos, log.find("] open /sys/class/i2c-adapter/i2c-1/1-0054/eeprom, fd = -1\n"))
        << "the board's own row: its fourth EEPROM is bus 1 address 54";
    u8 u8Byte = 0;
    EXPECT_EQ(-1, DRV_EepromRead(EEPROM0_ID + 16, 0, &u8Byte, 1));
    EXPECT_EQ(-1, DRV_EepromRead(EEPROM0_ID + 23, 0, &u8Byte, 1));
    EXPECT_EQ(1, DRV_EepromRead(EEPROM0_ID + 2, 0, &u8Byte, 1)) << "EEPROM 2 of this row is bus 1 address 55";
}

TEST_F(EepromDriverTest, OnBoardSixAShortReadOfEepromThreeIsLoggedPerTry)
{
    SelectBoard(6);
    MakeImage("/sys/class/i2c-adapter/i2c-1/1-0052/eeprom", 8);
    u8 au8Buf[16] = {0};
    EXPECT_EQ(8, DRV_EepromRead(EEPROM0_ID + 3, 0, au8Buf, sizeof(au8Buf)));
    const std::string log = ReadBoardFile(DRV_ADP_LOG_PATH);
    EXPECT_NE(std::string::npos, log.find("] Eeprom3 read 8 != 16\n")) << log;
    for (const char *pszTry : {"] try = 1\n", "] try = 2\n", "] try = 3\n"}) {
        EXPECT_NE(std::string::npos, log.find(pszTry)) << pszTry;
    }
}

TEST_F(EepromDriverTest, WithoutAnIdentifiedBoardEveryTransferIsRefused)
{
    WriteBoardFile("/sim/dev/bsp_prj", "");
    WriteBoardFile("/sim/version", "");
    u8 u8Byte = 0;
    EXPECT_EQ(-1, DRV_EepromRead(EEPROM0_ID, 0, &u8Byte, 1));
    EXPECT_EQ(-1, DRV_EepromWrite(EEPROM0_ID, 0, &u8Byte, 1));
    const std::string log = ReadBoardFile(DRV_ADP_LOG_PATH);
    size_t first = log.find("] DRV_CfgInit err -1\n");
    ASSERT_NE(std::string::npos, first) << log;
    EXPECT_NE(std::string::npos, log.find("] DRV_CfgInit err -1\n", first + 1));
    EXPECT_EQ(std::string(kImageSize, '\xFF'), ReadBoardFile(kE2Path0));
}

}  // namespace
