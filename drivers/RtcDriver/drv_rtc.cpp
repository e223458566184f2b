/*
 * RTC driver. Each clock has a descriptor, opened once by DRV_RTCInit, and a
 * sema that serialises its reads and writes, which come from task "main",
 * "EQMTASK" (time manager) and the LCD task. On the simulated board the
 * clock's read and set are those of the board device (BRD_RtcReadTime,
 * BRD_RtcSetTime).
 */
#include "drv_rtc.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

#include "board.h"
#include "drv_adapter.h"

#define RTC_LOG(...) DRV_AdpLog("RtcDriver", __LINE__, __VA_ARGS__)

namespace {

constexpr u32 kRetryDelayMs = 20;

struct RtcDevice {
    int iFd = 0;         /* 0 or less: not open */
    u32 u32Sema = 0;
};
RtcDevice g_astRtc[DRV_RTC_COUNT];

/* The clock of a device id, or null after logging why there is none. */
RtcDevice *OpenDevice(u16 u16DevId)
{
    u32 u32Index = u16DevId & 0xFFu;
    if (u32Index >= DRV_RTC_COUNT) {
        RTC_LOG("RTC%u not exist!", u32Index);
        return nullptr;
    }
    RtcDevice *pDev = &g_astRtc[u32Index];
    if (pDev->iFd <= 0) {
        RTC_LOG("RTC%u not open %d", u32Index, pDev->iFd);
        return nullptr;
    }
    return pDev;
}

}  // namespace

i32 DRV_RTCInit(u16 u16DevId)
{
    i32 i32Cfg = DRV_CfgInit();
    if (i32Cfg < 0) {
        RTC_LOG("DRV_RTCInit err %d", i32Cfg);
        return -1;
    }
    u32 u32Index = u16DevId & 0xFFu;
    RTC_LOG("init rtc%u", u32Index);
    if (u32Index >= DRV_RTC_COUNT) {
        RTC_LOG("RTC%u not exist!", u32Index);
        return -1;
    }
    char szPath[16];
    snprintf(szPath, sizeof(szPath), "/dev/rtc%u", u32Index);
    int iFd = BRD_Open(szPath, O_RDWR | O_CLOEXEC, 0);
    if (iFd < 0) {
        RTC_LOG("open /dev/rtc%u err %d", u32Index, iFd);
        return -1;
    }
    RtcDevice &dev = g_astRtc[u32Index];
    if (dev.iFd > 0) {
        close(dev.iFd);   /* opened again: the newer descriptor serves */
    }
    dev.iFd = iFd;
    char szSema[16];
    snprintf(szSema, sizeof(szSema), "RtcSema%u", u32Index);
    s32 s32Ret = QTA_SemaCreate(szSema, 1, 0, &dev.u32Sema);
    if (s32Ret < 0) {
        RTC_LOG("creat RtcSema%u err %d", u32Index, s32Ret);
    }
    return 0;
}

void DRV_RtcResetForTest(void)
{
    for (RtcDevice &dev : g_astRtc) {
        if (dev.iFd > 0) {
            close(dev.iFd);
        }
        if (dev.u32Sema != 0) {
            QTA_SemaDelete(dev.u32Sema);
        }
        dev = RtcDevice{};
    }
}

i32 DRV_RtcRead(u16 u16DevId, SysTime *pstTime)
{
    RtcDevice *pDev = OpenDevice(u16DevId);
    if (pDev == nullptr || pstTime == nullptr) {
        return -1;
    }
    u32 u32Seconds = 0;
    int iRet = -1;
    QTA_SemaP(pDev->u32Sema, 0);
    for (u32 u32Try = 0; u32Try < DRV_RTC_READ_TRIES; ++u32Try) {
        iRet = BRD_RtcReadTime(pDev->iFd, &u32Seconds);
        if (iRet == 0) {
            break;
        }
        QTA_TaskDelay(kRetryDelayMs);
    }
    QTA_SemaV(pDev->u32Sema);
    if (iRet != 0) {
        RTC_LOG("DRV_RtcRead err %d", iRet);
        return -1;
    }
    QTA_SystimeSec2Time(u32Seconds, pstTime);
    pstTime->u8Week = 0;
    pstTime->u32MilliSec = 0;
    return 0;
}

i32 DRV_RtcWrite(u16 u16DevId, const SysTime *pstTime)
{
    RtcDevice *pDev = OpenDevice(u16DevId);
    if (pDev == nullptr || pstTime == nullptr) {
        return -1;
    }
    if (pstTime->u16Year > 2069) {
        RTC_LOG("Year = %d err", pstTime->u16Year);
        return -1;
    }
    if (pstTime->u16Year < 2000) {
        RTC_LOG("usYear = %d err", pstTime->u16Year);
        return -1;
    }
    /* the kernel's clock refuses fields out of range */
    u32 u32High = 0;
    u32 u32Seconds = 0;
    if (QTA_SystimeSecSince1970(pstTime, &u32High, &u32Seconds) != 0) {
        RTC_LOG("DRV_RtcWrite err %d", -EINVAL);
        return -1;
    }
    QTA_SemaP(pDev->u32Sema, 0);
    int iRet = BRD_RtcSetTime(pDev->iFd, u32Seconds);
    QTA_SemaV(pDev->u32Sema);
    if (iRet != 0) {
        RTC_LOG("DRV_RtcWrite err %d", iRet);
        return iRet;
    }
    return 0;
}
