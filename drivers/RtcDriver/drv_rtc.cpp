#include "drv_rtc.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include <time.h>

#include "board.h"

namespace {

constexpr char kRtcPath[] = "/dev/rtc0";
std::mutex g_mtxRtc;
bool g_bOpen = false;

bool ReadOffset(long long *pllOffset)
{
    FILE *pFile = BRD_FOpen(kRtcPath, "r");
    if (pFile == nullptr) {
        return false;
    }
    bool bOk = fscanf(pFile, "%lld", pllOffset) == 1;
    fclose(pFile);
    return bOk;
}

bool WriteOffset(long long llOffset)
{
    FILE *pFile = BRD_FOpen(kRtcPath, "w");
    if (pFile == nullptr) {
        return false;
    }
    bool bOk = fprintf(pFile, "%lld\n", llOffset) > 0;
    bOk = (fclose(pFile) == 0) && bOk;
    return bOk;
}

}  // namespace

i32 DRV_RTCInit(u16 u16DevId)
{
    if ((u16DevId & 0xFFu) != 0 || (u16DevId & 0xFF00u) != (RTC0_ID & 0xFF00u)) {
        return -1;
    }
    std::lock_guard<std::mutex> lock(g_mtxRtc);
    long long llOffset = 0;
    if (!ReadOffset(&llOffset) && !WriteOffset(0)) {
        return -1;
    }
    g_bOpen = true;
    return 0;
}

i32 DRV_RtcRead(u16 u16DevId, SysTime *pstTime)
{
    if (u16DevId != RTC0_ID || pstTime == nullptr) {
        return -1;
    }
    std::lock_guard<std::mutex> lock(g_mtxRtc);
    long long llOffset = 0;
    if (!g_bOpen || !ReadOffset(&llOffset)) {
        return -1;
    }
    long long llNow = static_cast<long long>(time(nullptr)) + llOffset;
    if (llNow < 0 || llNow > 0xFFFFFFFFll) {
        return -1;
    }
    QTA_SystimeSec2Time(static_cast<u32>(llNow), pstTime);
    pstTime->u8Week = 0;
    pstTime->u32MilliSec = 0;
    return 0;
}

i32 DRV_RtcWrite(u16 u16DevId, const SysTime *pstTime)
{
    if (u16DevId != RTC0_ID || pstTime == nullptr || pstTime->u16Year < 2000 || pstTime->u16Year > 2069) {
        return -1;
    }
    u32 u32High = 0;
    u32 u32Seconds = 0;
    if (QTA_SystimeSecSince1970(pstTime, &u32High, &u32Seconds) != 0) {
        return -1;
    }
    std::lock_guard<std::mutex> lock(g_mtxRtc);
    if (!g_bOpen) {
        return -1;
    }
    return WriteOffset(static_cast<long long>(u32Seconds) - static_cast<long long>(time(nullptr))) ? 0 : -1;
}
