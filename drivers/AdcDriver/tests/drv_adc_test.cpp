/*
 * The ADC driver on the simulated converters: the row-3 channel map of the
 * on-chip converters, the block converter's one read, the external
 * converters, and the "not open" paths. Each case runs in a process of its
 * own (the converters are opened once).
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board_fixture.h"
#include "drv_adapter.h"
#include "drv_adc.h"

namespace {

using zevtest::ReadBoardFile;
using zevtest::WriteBoardFile;

// Runs the public ADC functions against device nodes that are plain text or binary files written
// by each case. A case writes its files first, then inits a device id, reads it, and compares the
// samples or searches the driver log for the expected message. FillSpear gives each on-chip sample
// a value that names its converter and index, so a wrong mapping shows in the number. TearDown
// resets the configuration before the base class cleans up, which keeps one case's board and
// descriptors out of the next.
class AdcDriverTest : public zevtest::BoardTest {
protected:
    void TearDown() override
    {
        DRV_CfgResetForTest();   /* the next case configures its own board and opens its converters afresh */
        zevtest::BoardTest::TearDown();
    }
    /* Gives each on-chip converter of row 3 (1 1 1 1 8 1 8 1) samples 100 * device + index. */
    void FillSpear()
    {
        const int aiCount[8] = {1, 1, 1, 1, 8, 1, 8, 1};
        for (int d = 0; d < 8; ++d) {
            std::string text;
            for (int i = 0; i < aiCount[d]; ++i) {
                text += std::to_string(i) + " " + std::to_string(100 * d + i) + "\n";
            }
            WriteBoardFile("/sim/dev/spear-adc" + std::to_string(d), text);
        }
    }
};

TEST_F(AdcDriverTest, Row3ChannelsFollowTheChannelCountsOfItsConverters)
{
    FillSpear();
    ASSERT_EQ(0, DRV_AdcInit(ADC0_ID));
    const struct {
        u16 u16Channel;
        // The cases sit on the edges between converters: channels 4 to 11 belong to converter 4
        // and 13 to 20 to converter 6. The counts add up to 22, so 21 is the last channel and 22
        // is refused.
        i32 i32Expected;
    } kCases[] = {{0, 0}, {3, 300}, {4, 400}, {5, 401}, {11, 407}, {12, 500}, {13, 600}, {20, 607}, {21, 700}, {22, -1}};
    for (const auto &c : kCases) {
        EXPECT_EQ(c.i32Expected, DRV_AdcReadChannel(ADC0_ID, c.u16Channel)) << "channel " << c.u16Channel;
    }
    EXPECT_NE(std::string::npos, ReadBoardFile(DRV_ADP_LOG_PATH).find("sprad22 not exist!"));
}

TEST_F(AdcDriverTest, TheOnChipBlockCutsSamplesToTheirLow16Bits)
{
    FillSpear();
    // Replaces the samples of converter 4, which fill block words 4 and 5: 65537 is 0x10001 and is
    // cut to 1, and -2 becomes 0xFFFE.
    WriteBoardFile("/sim/dev/spear-adc4", "0 65537\n1 -2\n");
    ASSERT_EQ(0, DRV_AdcInit(ADC0_ID));
    // The fill value makes a word the driver did not write stand out.
    std::vector<u16> block(6, 0xEEEE);
    ASSERT_EQ(0, DRV_AdcRead(ADC0_ID, block.data(), 6));
    EXPECT_EQ((std::vector<u16>{0, 100, 200, 300, 1, 0xFFFE}), block);
}

TEST_F(AdcDriverTest, ASecondInitReopensNothing)
{
    ASSERT_EQ(0, DRV_AdcInit(ADC0_ID));
    int iFd = DRV_AdcSpearFd(0);
    ASSERT_GT(iFd, 0);
    ASSERT_EQ(0, DRV_AdcInit(ADC0_ID));
    EXPECT_EQ(iFd, DRV_AdcSpearFd(0));
}

TEST_F(AdcDriverTest, AMissingOnChipConverterLeavesAllChannelsNotOpen)
{
    WriteBoardFile("/sim/dev/spear-adc5", "absent 1\n");
    // Configuring the board succeeds without converter 5; only the ADC init reports the failure.
    EXPECT_EQ(0u, static_cast<u32>(DRV_CfgInit()));
    EXPECT_EQ(-1, DRV_AdcInit(ADC0_ID));
    // Converter 0 was opened before converter 5 failed, yet its channel is refused because the
    // configured flag was never set.
    EXPECT_EQ(-1, DRV_AdcReadChannel(ADC0_ID, 0));
    std::string log = ReadBoardFile(DRV_ADP_LOG_PATH);
    EXPECT_NE(std::string::npos, log.find("spradc5 open err -1"));
    EXPECT_NE(std::string::npos, log.find("sprad not open 0"));
}

TEST_F(AdcDriverTest, TheBlockConverterIsReadInOneReadOfTheWholeBlock)
{
    // 224 bytes are 112 words, low byte first: bytes 0 and 1 give 0x1234, and byte 222 is the low
    // byte of word 111.
    std::string image(224, '\0');
    image[0] = 0x34;
    image[1] = 0x12;
    image[222] = 0x01;
    WriteBoardFile(DRV_ADC_BLOCK_PATH, image);
    std::vector<u16> block(112, 0);
    EXPECT_EQ(-1, DRV_AdcRead(ADC1_ID, block.data(), 112)) << "not opened yet";
    ASSERT_EQ(0, DRV_AdcInit(ADC1_ID));
    ASSERT_EQ(0, DRV_AdcRead(ADC1_ID, block.data(), 112));
    EXPECT_EQ(0x1234, block[0]);
    EXPECT_EQ(0x0001, block[111]);
    std::vector<u16> shorter(100, 0);
    EXPECT_EQ(0, DRV_AdcRead(ADC1_ID, shorter.data(), 100));
    // Now 200 of the 224 bytes asked for arrive, and a short block is an error, not a partial
    // result.
    WriteBoardFile(DRV_ADC_BLOCK_PATH, std::string(200, '\0'));
    EXPECT_EQ(-1, DRV_AdcRead(ADC1_ID, block.data(), 112));
    EXPECT_NE(std::string::npos, ReadBoardFile(DRV_ADP_LOG_PATH).find("ads read = 200 err!"));
}

TEST_F(AdcDriverTest, TheExternalConvertersGiveTheirChannelsAndRefuseChannel8)
{
    WriteBoardFile("/sim/dev/lmp90077", "2 -5\n7 300\n");
    // The file does hold a sample for channel 8, so the refusal below comes from the driver's own
    // limit and not from missing data.
    WriteBoardFile("/sim/dev/ads7828_0", "0 11\n8 99\n");
    ASSERT_EQ(0, DRV_AdcInit(ADC2_ID));
    ASSERT_EQ(0, DRV_AdcInit(ADC3_ID));
    EXPECT_EQ(-5, DRV_AdcReadChannel(ADC2_ID, 2));
    EXPECT_EQ(300, DRV_AdcReadChannel(ADC2_ID, 7));
    EXPECT_EQ(-1, DRV_AdcReadChannel(ADC2_ID, 8));
    EXPECT_EQ(11, DRV_AdcReadChannel(ADC3_ID, 0));
    EXPECT_EQ(-1, DRV_AdcReadChannel(ADC3_ID, 8));
    std::vector<u16> block(9, 0);
    EXPECT_EQ(-1, DRV_AdcRead(ADC3_ID, block.data(), 9)) << "at most 8 channels";
    EXPECT_EQ(0, DRV_AdcRead(ADC3_ID, block.data(), 8));
    EXPECT_EQ(11, block[0]);
    EXPECT_EQ(-1, DRV_AdcReadChannel(ADC1_ID, 0)) << "the block converter has no channel read";
    // An unknown id reaches the default branch, which logs it in decimal: 0xC404 is 50180.
    EXPECT_EQ(-1, DRV_AdcRead(0xC404, block.data(), 1));
    EXPECT_NE(std::string::npos, ReadBoardFile(DRV_ADP_LOG_PATH).find("ADC50180_ID not exit"));
}

}  // namespace
