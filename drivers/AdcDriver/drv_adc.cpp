/*
 * Analogue inputs. The inits open the converters' device nodes (the
 * on-chip converters once, with their configuration); the reads are single
 * system calls on the caller's task, so no lock is taken. A converter whose
 * init failed reports "not open" on every read: nothing reopens it by
 * itself.
 */
#include "drv_adc.h"

#include <atomic>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "board.h"
#include "drv_adapter.h"
#include "drv_ate.h"

// Opens and reads the board's converters behind a small set of device-id functions.
// DRV_AdcBoardSetup closes leftover descriptors, fills the ADC slots of g_stDrvOps and runs the
// first on-chip init; DRV_AdcInit, DRV_AdcReadChannel and DRV_AdcRead then go through those slots.
// The two read services offer a request to the ATE functions first and reach a device only when
// these return non-zero. State is shared through atomics: a descriptor of 0 means not open, and
// the on-chip group also needs g_bSpearConfigured, so a device read works only after a successful
// init.
#define ADC_LOG(...) DRV_AdpLog("AdcDriver", __LINE__, __VA_ARGS__)

namespace {

// Set only after all on-chip converters are open and configured. The on-chip reads test this flag,
// not the single descriptors.
std::atomic<bool> g_bSpearConfigured{false};
std::atomic<int> g_aiSpearFd[DRV_ADC_SPEAR_NUM];
std::atomic<int> g_iBlockFd{0};   /* 0 or less: not open */
std::atomic<int> g_iLmpFd{0};
std::atomic<int> g_iAds7828Fd{0};

// The exchange takes the descriptor out and leaves 0 in one step, so two callers cannot both close
// the same number.
void CloseOld(std::atomic<int> &fd)
{
    int iOld = fd.exchange(0);
    if (iOld > 0) {
        close(iOld);
    }
}

/* Closes the old descriptor of a converter and opens its node anew. */
int Reopen(std::atomic<int> &fd, const char *pszPath)
{
    CloseOld(fd);
    int iFd = BRD_Open(pszPath, O_RDWR | O_CLOEXEC, 0);
    // A failed open is stored as 0, while the caller still gets the raw result for its log line.
    fd.store(iFd > 0 ? iFd : 0);
    return iFd;
}

i32 SpearInit()
{
    if (g_bSpearConfigured.load()) {
        return 0;
    }
    for (u32 i = 0; i < DRV_ADC_SPEAR_NUM; ++i) {
        char szPath[32];
        snprintf(szPath, sizeof(szPath), "/dev/spear-adc%u", i);
        int iFd = Reopen(g_aiSpearFd[i], szPath);
        if (iFd < 0) {
            ADC_LOG("spradc%d open err %d", static_cast<int>(i), iFd);
            return -1;
        }
        if (i == 0) {
            // Sent once, through converter 0, ahead of the first device configuration.
            u32 au32Global[7] = {1, 0, 2500, 0, 0, 10000000, 0};
            int iRet = BRD_DevIoctl(iFd, DRV_ADC_GLOBAL_CFG, au32Global);
            if (iRet < 0) {
                ADC_LOG("spr_adc config fail %d", iRet);
                return -1;
            }
        }
        // The first word is the index of the converter being configured; the other three are the
        // same for each.
        u32 au32Device[4] = {i, 0, 1, 0};
        int iRet = BRD_DevIoctl(iFd, DRV_ADC_DEVICE_CFG, au32Device);
        if (iRet < 0) {
            ADC_LOG("spradc%d config err %d", static_cast<int>(i), iRet);
            return -1;
        }
    }
    // Reached only when no step failed. After an error the flag stays false, so the next init
    // starts again at converter 0 and Reopen closes what the earlier attempt had opened.
    g_bSpearConfigured.store(true);
    ADC_LOG("init spear-adc");
    return 0;
}

i32 AdcInitOp(u16 u16DevId)
{
    switch (u16DevId) {
    case ADC0_ID:
        return SpearInit();
    case ADC1_ID:
        // The open's result does not change the return value: a failed open is stored as 0 and
        // shows as "not open" at the next read.
        Reopen(g_iBlockFd, DRV_ADC_BLOCK_PATH);
        ADC_LOG("init ads8332");
        return 0;
    case ADC2_ID:
        Reopen(g_iLmpFd, DRV_ADC_LMP_PATH);
        ADC_LOG("init lmp90077");
        return 0;
    case ADC3_ID:
        ADC_LOG("init ads7828_0 %d", Reopen(g_iAds7828Fd, DRV_ADC_ADS7828_PATH));
        return 0;
    default:
        return 0;
    }
}

/* All samples of one on-chip converter: the count read, or the read's negative result. */
i32 ReadSpear(u32 u32Device, i32 *pi32Samples, u32 u32Count)
{
    // The device index must be below DRV_ADC_SPEAR_NUM and the buffer must hold u32Count elements.
    // A read of 32 bytes is returned as 8 samples.
    ssize_t got = BRD_DevRead(g_aiSpearFd[u32Device].load(), pi32Samples, u32Count * sizeof(i32));
    return (got < 0) ? static_cast<i32>(got) : static_cast<i32>(static_cast<size_t>(got) / sizeof(i32));
}

i32 AdcReadChannelOp(u16 u16DevId, u16 u16Channel)
{
    if (u16DevId == ADC0_ID) {
        if (!g_bSpearConfigured.load()) {
            ADC_LOG("sprad not open %d", 0);
            return -1;
        }
        const DrvBoardCfg *pstBoard = DRV_CurrentBoard();
        u32 u32Total = 0;
        for (u32 i = 0; i < DRV_ADC_SPEAR_NUM; ++i) {
            // The running total finds the converter that owns a flat channel number. With counts 1
            // 1 1 1 8 1 8 1, channel 11 stops at converter 4, where the total is 12, and takes
            // sample 11 - (12 - 8) = 7.
            u32Total += pstBoard->adcChannels[i];
            if (u32Total > u16Channel) {
                i32 ai32Samples[256] = {0};
                i32 i32Ret = ReadSpear(i, ai32Samples, pstBoard->adcChannels[i]);
                if (i32Ret < 0) {
                    ADC_LOG("sprad%d read err %d", static_cast<int>(i), i32Ret);
                    return -1;
                }
                return ai32Samples[u16Channel - (u32Total - pstBoard->adcChannels[i])];
            }
        }
        ADC_LOG("sprad%d not exist!", u16Channel);
        return -1;
    }
    if (u16DevId == ADC2_ID) {
        int iFd = g_iLmpFd.load();
        // A channel of 8 or more leaves by the same path and log line as a closed converter.
        if (iFd <= 0 || u16Channel >= DRV_ADC_EXT_CHANNELS) {
            ADC_LOG("lmp90077 not open %d", iFd);
            return -1;
        }
        s16 as16Samples[DRV_ADC_EXT_CHANNELS] = {0};
        ssize_t got = BRD_DevRead(iFd, as16Samples, sizeof(as16Samples));
        // The eight samples come in one read of 16 bytes; a shorter read is refused as a whole.
        if (got != static_cast<ssize_t>(sizeof(as16Samples))) {
            ADC_LOG("lmp90077 read = %d err!", static_cast<int>(got));
            return -1;
        }
        return as16Samples[u16Channel];
    }
    if (u16DevId == ADC3_ID) {
        int iFd = g_iAds7828Fd.load();
        if (iFd <= 0 || u16Channel >= DRV_ADC_EXT_CHANNELS) {
            ADC_LOG("ads7828 not open %d", iFd);
            return -1;
        }
        u32 u32Sample = 0;
        // The channel is part of the request code: channel 3 is asked for with 0x10003.
        int iRet = BRD_DevIoctl(iFd, DRV_ADC_ADS7828_REQ + u16Channel, &u32Sample);
        if (iRet != 0) {
            ADC_LOG("ads7828 ioctl = %d err!", iRet);
            return -1;
        }
        return static_cast<i32>(u32Sample);
    }
    return -1;
}

i32 ReadSpearBlock(u16 *pu16Buf, u16 u16Count)
{
    if (!g_bSpearConfigured.load()) {
        ADC_LOG("spear-adc not open %d", 0);
        return -1;
    }
    const DrvBoardCfg *pstBoard = DRV_CurrentBoard();
    u32 u32Done = 0;
    // Samples are packed end to end in converter order, and the walk stops once u16Count words are
    // stored. An error at a later converter leaves the earlier words in the buffer.
    for (u32 i = 0; i < DRV_ADC_SPEAR_NUM && u32Done < u16Count; ++i) {
        i32 ai32Samples[256] = {0};
        i32 i32Ret = ReadSpear(i, ai32Samples, pstBoard->adcChannels[i]);
        if (i32Ret < 0) {
            ADC_LOG("spr_adc%d read err %d", static_cast<int>(i), i32Ret);
            return -1;
        }
        for (u32 j = 0; j < pstBoard->adcChannels[i] && u32Done < u16Count; ++j) {
            pu16Buf[u32Done++] = static_cast<u16>(ai32Samples[j] & 0xFFFF);
        }
    }
    return 0;
}

/* One read of count words from a block converter. */
i32 ReadWords(int iFd, u16 *pu16Buf, u16 u16Count, const char *pszName)
{
    if (iFd <= 0) {
        ADC_LOG("%s not open %d", pszName, iFd);
        return -1;
    }
    size_t want = static_cast<size_t>(u16Count) * sizeof(u16);
    // pread at offset 0 makes each block start at the beginning of the node, whatever was read
    // before. The descriptor's value tells the block converter apart from the other caller.
    ssize_t got = (iFd == g_iBlockFd.load()) ? pread(iFd, pu16Buf, want, 0) : BRD_DevRead(iFd, pu16Buf, want);
    if (got != static_cast<ssize_t>(want)) {
        ADC_LOG("%s read = %d err!", pszName, static_cast<int>(got));
        return -1;
    }
    return 0;
}

i32 AdcReadBlockOp(u16 u16DevId, u16 *pu16Buf, u16 u16Count)
{
    switch (u16DevId) {
    case ADC0_ID:
        return ReadSpearBlock(pu16Buf, u16Count);
    case ADC1_ID:
        return ReadWords(g_iBlockFd.load(), pu16Buf, u16Count, "ads");
    case ADC2_ID:
        return ReadWords(g_iLmpFd.load(), pu16Buf, u16Count, "lmp90077");
    case ADC3_ID: {
        int iFd = g_iAds7828Fd.load();
        // The count limit keeps the request codes below within channels 0 to 7.
        if (iFd <= 0 || u16Count > DRV_ADC_EXT_CHANNELS) {
            ADC_LOG("ads7828 not open %d", iFd);
            return -1;
        }
        for (u16 i = 0; i < u16Count; ++i) {
            u32 u32Sample = 0;
            int iRet = BRD_DevIoctl(iFd, DRV_ADC_ADS7828_REQ + i, &u32Sample);
            if (iRet != 0) {
                ADC_LOG("ads7828 ioctl = %d err!", iRet);
                return -1;
            }
            pu16Buf[i] = static_cast<u16>(u32Sample & 0xFFFFu);
        }
        return 0;
    }
    default:
        ADC_LOG("ADC%d_ID not exit", u16DevId);
        return -1;
    }
}

}  // namespace

/* A board configuration starts the converters afresh (a test's reset of
 * the configuration leaves descriptors of an earlier board behind). */
void DRV_AdcBoardSetup(void)
{
    // The flag must be cleared before the init at the end, or SpearInit would return at once and
    // leave the descriptors closed. Clearing it before the closes also turns new on-chip reads
    // away first.
    g_bSpearConfigured.store(false);
    for (std::atomic<int> &fd : g_aiSpearFd) {
        CloseOld(fd);
    }
    CloseOld(g_iBlockFd);
    CloseOld(g_iLmpFd);
    CloseOld(g_iAds7828Fd);
    g_stDrvOps.AdcInit = AdcInitOp;
    g_stDrvOps.AdcReadChannel = AdcReadChannelOp;
    g_stDrvOps.AdcReadBlock = AdcReadBlockOp;
    // The result is not used here; if this attempt fails, a later DRV_AdcInit(ADC0_ID) tries again
    // and reports it.
    g_stDrvOps.AdcInit(ADC0_ID);
}

i32 DRV_AdcInit(u16 u16DevId)
{
    i32 i32Ret = DRV_CfgInit();
    if (i32Ret < 0) {
        ADC_LOG("DRV_AdcInit err %d", i32Ret);
        return -1;
    }
    return g_stDrvOps.AdcInit(u16DevId);
}

i32 DRV_AdcReadChannel(u16 u16DevId, u16 u16Channel)
{
    i32 i32Value = 0;
    // A return of 0 means the ATE function supplied the value, so no converter is touched.
    if (DRV_AteAdcReadChannel(u16DevId, u16Channel, &i32Value) == 0) {
        return i32Value;
    }
    return g_stDrvOps.AdcReadChannel(u16DevId, u16Channel);
}

i32 DRV_AdcRead(u16 u16DevId, u16 *pu16Buf, u16 u16Count)
{
    if (pu16Buf == nullptr) {
        return -1;
    }
    if (DRV_AteAdcReadBlock(u16DevId, pu16Buf, u16Count) == 0) {
        return 0;
    }
    return g_stDrvOps.AdcReadBlock(u16DevId, pu16Buf, u16Count);
}

int DRV_AdcSpearFd(u32 u32Device) { return (u32Device < DRV_ADC_SPEAR_NUM) ? g_aiSpearFd[u32Device].load() : 0; }
