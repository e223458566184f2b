/* PWM channels of the simulated board: their settings are held in memory. */
#include "drv_pwm.h"

#include <atomic>

namespace {
std::atomic<u32> g_u32Period{0};
std::atomic<u32> g_au32On[2];
std::atomic<u32> g_au32Duty[2];

bool Valid(u16 u16DevId, u32 u32Channel) { return u16DevId == GPT0_ID && u32Channel < 2 && g_u32Period.load() != 0; }
}  // namespace

i32 DRV_GpTimerInit(u16 u16DevId, u32 u32Period)
{
    if (u16DevId != GPT0_ID || u32Period != DRV_PWM_PERIOD) {
        return -1;
    }
    g_u32Period.store(u32Period);
    return 0;
}

i32 DRV_PwmOutputCtl(u16 u16DevId, u32 u32Channel, u32 u32On)
{
    if (!Valid(u16DevId, u32Channel)) {
        return -1;
    }
    g_au32On[u32Channel].store(u32On != 0 ? 1u : 0u);
    return 0;
}

i32 DRV_PwmDutyWrite(u16 u16DevId, u32 u32Channel, u32 u32Duty)
{
    if (!Valid(u16DevId, u32Channel) || u32Duty > g_u32Period.load()) {
        return -1;
    }
    g_au32Duty[u32Channel].store(u32Duty);
    return 0;
}

i32 DRV_PwmDutyRead(u16 u16DevId, u32 u32Channel)
{
    return Valid(u16DevId, u32Channel) ? static_cast<i32>(g_au32Duty[u32Channel].load()) : -1;
}
