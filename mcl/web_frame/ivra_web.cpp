/*
 * Web bridge. Its start runs the stored web-server command; its task takes
 * the notices sent to module 21. Relaying them to web_server over the
 * message queues is not part of the unit yet: the notices are dropped.
 */
#include "ivra_web.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_system.h"
#include "msg_manager.h"
#include "qta.h"

namespace {

constexpr u32 kMsgEvent = 0x1;
char g_szServerCmd[IVRA_WEB_CMD_LEN] = {0};

void WebTask(u32, u32, u32, u32)
{
    for (;;) {
        u32 u32Events = 0;
        if (QTA_EventRead(0xFFFFFFFFu, QTA_EVENT_ANY, 0, &u32Events) != 0) {
            continue;
        }
        MsgHead *pstMsg = nullptr;
        while (IVRA_MsgRecv(IVRA_MODULE_WEB, &pstMsg, 1) == 0) {
            IVRA_MsgFree(pstMsg);
        }
    }
}

}  // namespace

void IVRA_WebSetServerCmd(const char *pszCommand)
{
    if (pszCommand == nullptr) {
        IVRA_LOG(IVRA_MODULE_WEB, IVRA_LOG_ERR, "web server start cmd is null.");
        return;
    }
    snprintf(g_szServerCmd, sizeof(g_szServerCmd), "%s", pszCommand);
}

const char *IVRA_WebGetServerCmd(void) { return g_szServerCmd; }

u16 CWebFrame::Init()
{
    u32 u32Ret = QTA_TaskCreate("WEBTASK", &m_u32TaskId, WebTask, 20, 8192, 0, nullptr);
    if (u32Ret != 0) {
        return static_cast<u16>(u32Ret);
    }
    u16 u16Ret = IVRA_MsgModuleReg(IVRA_MODULE_WEB, m_u32TaskId, kMsgEvent, 64);
    if (u16Ret != 0) {
        return u16Ret;
    }
    if (g_szServerCmd[0] != '\0') {
        IVRA_System(g_szServerCmd);
    }
    return 0;
}

u16 CWebFrame::SetProductMsgTypes(const WebProductMsgTypes *pstTypes)
{
    if (pstTypes == nullptr || pstTypes->u16Count == 0) {
        return 1;
    }
    m_pstTypes = pstTypes;
    return 0;
}

CWebFrame *IvraGetWebInstance(void)
{
    static CWebFrame *s_pInstance = new CWebFrame;
    return s_pInstance;
}
