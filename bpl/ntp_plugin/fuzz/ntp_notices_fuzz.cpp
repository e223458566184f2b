/*
 * Fuzz target: the time manager's messages to the NTP client as its task
 * takes them from its queue: the answer to 0x0B05 (its settings) and the
 * 0x0B03 notices of changed settings. The first byte picks the type (0x0B05,
 * 0x0B03 or an answer it ignores) and the sender (the time manager or
 * another module), the rest is the payload. A setting that enables the
 * client makes it ask a server at once: the target runs in a network of its
 * own that reaches nothing, so no request leaves the host.
 */
#include <stddef.h>
#include <string.h>

#include "fuzz_board.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_ntp_plugin.h"
#include "msg_manager.h"

namespace {

CNtpPlugin *SetUp()
{
    if (!zevfuzz::LeaveHostNetwork() || !zevfuzz::BoardReady() || IVRA_PrintInit(0x300000) != 0 ||
        IVRA_MsgManagerInit() != 0) {
        return nullptr;
    }
    IVRA_LogControl(IVRA_MODULE_NTP, IVRA_LOG_ERR, IVRA_LOG_TO_FILE);
    return CNtpPlugin::GetInstance();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *pData, size_t uSize)
{
    static CNtpPlugin *s_pNtp = SetUp();
    if (s_pNtp == nullptr || uSize == 0 || uSize - 1 > 0xFFFFu) {
        return 0;
    }
    static const u16 s_au16Types[] = {IVRA_MSG_TIME_GET_NTP, IVRA_MSG_TIME_CHANGED, IVRA_MSG_TIME_B02,
                                      IVRA_MSG_TIME_SET};
    /* every input starts from a client that has no settings */
    MsgHead *pstReset = IVRA_MsgAlloc(IVRA_MODULE_TIME, IVRA_MSG_TIME_GET_NTP, 0, 15);
    if (pstReset == nullptr) {
        return 0;
    }
    s_pNtp->HandleMessage(pstReset);
    IVRA_MsgFree(pstReset);
    const u16 u16Type = s_au16Types[pData[0] & 0x3u];
    const u16 u16Src = (pData[0] & 0x4u) != 0 ? IVRA_MODULE_WEB : IVRA_MODULE_TIME;
    const u16 u16Len = static_cast<u16>(uSize - 1);
    MsgHead *pstMsg = IVRA_MsgAlloc(u16Src, u16Type, 0, u16Len);
    if (pstMsg == nullptr) {
        return 0;
    }
    if (u16Len != 0) {
        memcpy(IVRA_MsgPayload(pstMsg), pData + 1, u16Len);
    }
    s_pNtp->HandleMessage(pstMsg);
    IVRA_MsgFree(pstMsg);
    /* what the client asked of the time manager (0x0B06) goes unread */
    MsgHead *pstOut = nullptr;
    while (IVRA_MsgRecv(IVRA_MODULE_TIME, &pstOut, 0) == 0) {
        IVRA_MsgFree(pstOut);
    }
    return 0;
}
