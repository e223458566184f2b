/*
 * The general-purpose timer through /dev/pwm. The descriptor is opened once
 * by task "main" and never closed; each service is one ioctl on it, so no
 * lock is taken. The last requested duties are kept for the factory-test
 * simulation, which derives its fan speeds from them.
 */
#include "drv_pwm.h"

#include <atomic>

#include <fcntl.h>

#include "board.h"
#include "drv_adapter.h"
#include "drv_ate.h"

#define PWM_LOG(...) DRV_AdpLog("PwmDriver", __LINE__, __VA_ARGS__)

namespace {
std::atomic<int> g_iPwmFd{0};   /* 0 until opened */
// Atomic because writers and readers may be different tasks; as static data the duties start at 0.
std::atomic<u32> g_au32LastDuty[DRV_PWM_CHANNELS];
}  // namespace

i32 DRV_GpTimerInit(u16 u16DevId, u32 u32Period)
{
    i32 i32Ret = DRV_CfgInit();
    if (i32Ret < 0) {
        PWM_LOG("DRV_GpTimerInit err %d", i32Ret);
        return -1;
    }
    PWM_LOG("init pwm");
    // Both argument checks come before the open, so a refused call leaves the stored descriptor as
    // it was.
    if (u16DevId != GPT0_ID) {
        PWM_LOG("u16GpTimeId != GPT0_ID");
        return -1;
    }
    if (u32Period != DRV_PWM_PERIOD) {
        PWM_LOG("u32Period = %d, change to 250!", static_cast<int>(u32Period));
        return -1;
    }
    int iFd = BRD_Open(DRV_PWM_PATH, O_RDWR | O_CLOEXEC, 0);
    if (iFd < 0) {
        PWM_LOG("Failed To Open File: /dev/pwm %d", iFd);
        return -1;
    }
    g_iPwmFd.store(iFd);
    return 0;
}

i32 DRV_PwmDutyWrite(u16 u16DevId, u8 u8Channel, u32 u32Duty)
{
    if (u16DevId != GPT0_ID) {
        return -1;
    }
    // Kept before the checks below, so a duty that is then refused still counts as the last one.
    // The mask keeps the index within the two entries: channel 3 lands in entry 1.
    g_au32LastDuty[u8Channel & 1u].store(u32Duty);
    int iFd = g_iPwmFd.load();
    if (iFd <= 0 || u8Channel >= DRV_PWM_CHANNELS || u32Duty > DRV_PWM_PERIOD) {
        return -1;
    }
    // Each channel owns three consecutive requests, so the duty of channel 1 is 0x10000 + 3 =
    // 0x10003.
    return BRD_DevIoctl(iFd, DRV_PWM_DUTY_REQ + 3ul * u8Channel, &u32Duty);
}

i32 DRV_PwmOutputCtl(u16 u16DevId, u8 u8Channel, u8 u8On)
{
    if (u16DevId != GPT0_ID) {
        PWM_LOG("u16GpTimeId != GPT0_ID %d", u16DevId);
        return -1;
    }
    int iFd = g_iPwmFd.load();
    if (iFd < 1) {
        PWM_LOG("GpTime not open %d", iFd);
        return -1;
    }
    if (u8Channel >= DRV_PWM_CHANNELS) {
        return -1;
    }
    // The request takes a u32 by address, so the u8 is widened into a local first.
    u32 u32On = u8On;
    return BRD_DevIoctl(iFd, DRV_PWM_OUT_REQ + 3ul * u8Channel, &u32On);
}

i32 DRV_CapRead(u16 u16DevId, u8 u8Channel, u32 *pu32Value)
{
    // The simulation is asked before any check, so while it answers, a capture read succeeds even
    // with the timer not open. The two duties are loaded one after the other, not as one snapshot.
    const u32 au32Duty[DRV_PWM_CHANNELS] = {g_au32LastDuty[0].load(), g_au32LastDuty[1].load()};
    if (DRV_AteCapRead(u8Channel, au32Duty, pu32Value) == 0) {
        return 0;
    }
    int iFd = g_iPwmFd.load();
    if (iFd <= 0) {
        PWM_LOG("GpTime not open %d", iFd);
        return -1;
    }
    if (u16DevId != GPT0_ID) {
        PWM_LOG("u16GpTimeId != GPT0_ID %d", u16DevId);
        return -1;
    }
    if (u8Channel >= DRV_CAP_CHANNELS) {
        PWM_LOG("u8ChannelNo = %d, not exit!", u8Channel);
        return -1;
    }
    return BRD_DevIoctl(iFd, DRV_CAP_READ_REQ + 3ul * u8Channel, pu32Value);
}

// Masks the channel just as DRV_PwmDutyWrite does, so 3 returns the duty of channel 1.
u32 DRV_PwmLastDuty(u8 u8Channel) { return g_au32LastDuty[u8Channel & 1u].load(); }
