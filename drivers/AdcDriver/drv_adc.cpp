/*
 * Analogue inputs. The on-chip converters (ADC0_ID) start at once on the
 * simulated board. The block-sampled converter (ADC1_ID) is the device file
 * "/dev/adc": a read gives the converter's current block of samples from its
 * start; on the simulated board the file holds that block, which a test or
 * the simulation writes. The equipment models read it from the
 * equipment-manager task; the start-up opens it from task "main".
 */
#include "drv_adc.h"

#include <atomic>

#include <fcntl.h>
#include <unistd.h>

#include "board.h"
#include "drv_adapter.h"

#define ADC_LOG(...) DRV_AdpLog("AdcDriver", __LINE__, __VA_ARGS__)

namespace {
std::atomic<int> g_iBlockFd{0};   /* 0 or less: not open */
}

u32 DRV_AdcInit(u16 u16DevId)
{
    i32 i32Ret = DRV_CfgInit();
    if (i32Ret < 0) {
        ADC_LOG("DRV_AdcInit err %d", i32Ret);
        return 1;
    }
    if (u16DevId == ADC0_ID) {
        return 0;
    }
    if (u16DevId != ADC1_ID) {
        return 1;
    }
    int iOld = g_iBlockFd.exchange(0);
    if (iOld > 0) {
        close(iOld);
    }
    int iFd = BRD_Open(DRV_ADC_BLOCK_PATH, O_RDWR | O_CLOEXEC, 0);
    g_iBlockFd.store(iFd > 0 ? iFd : 0);
    ADC_LOG("init ads8332");
    return 0;
}

i32 DRV_AdcRead(u16 u16DevId, u16 *pu16Buf, u16 u16Count)
{
    if (u16DevId != ADC1_ID) {
        ADC_LOG("ADC%d_ID not exit", u16DevId);
        return -1;
    }
    int iFd = g_iBlockFd.load();
    if (iFd <= 0 || pu16Buf == nullptr) {
        ADC_LOG("ads not open %d", iFd);
        return -1;
    }
    size_t want = static_cast<size_t>(u16Count) * sizeof(u16);
    ssize_t got = pread(iFd, pu16Buf, want, 0);
    if (got != static_cast<ssize_t>(want)) {
        ADC_LOG("ads read = %d err!", static_cast<int>(got));
        return -1;
    }
    return 0;
}
