/*
 * Fuzz target: the time manager's requests 0x0B01..0x0B0B (and one type it
 * does not know) as "EQMTASK" hands them over from another module. The first
 * byte picks the type, the rest is the payload. Every input starts from the
 * same settings and clock, so a finding replays alone.
 */
#include <stddef.h>
#include <string.h>

#include "fuzz_board.h"
#include "ivra_public.h"
#include "msg_manager.h"
#include "qta.h"
#include "time_fuzz_support.h"

namespace {

/* The settings file a unit in Beijing time writes at its first start. */
void ResetSettings(CTimeManager *pTime)
{
    zevfuzz::RemoveBoardFile(IVRA_TIME_CFG_PATH);
    timefuzz::ReadSettingsFile(pTime);
    SysTime stTime{};
    QTA_SystimeSec2Time(1906545600u, &stTime);   /* 2030-06-01 12:00 UTC */
    QTA_SystimeSet(&stTime);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *pData, size_t uSize)
{
    CTimeManager *pTime = timefuzz::Manager();
    if (pTime == nullptr || uSize == 0 || uSize - 1 > 0xFFFFu) {
        return 0;
    }
    ResetSettings(pTime);
    const u16 u16Type = static_cast<u16>(IVRA_MSG_TIME_SET_VALUE + pData[0] % 12u);
    const u16 u16Len = static_cast<u16>(uSize - 1);
    static u16 s_u16Seq = 0;
    MsgHead *pstMsg = IVRA_MsgAlloc(timefuzz::kPeer, u16Type, ++s_u16Seq, u16Len);
    if (pstMsg == nullptr) {
        return 0;
    }
    if (u16Len != 0) {
        memcpy(IVRA_MsgPayload(pstMsg), pData + 1, u16Len);
    }
    pTime->HandleMessage(pstMsg);
    IVRA_MsgFree(pstMsg);
    timefuzz::DrainPeer();
    return 0;
}
