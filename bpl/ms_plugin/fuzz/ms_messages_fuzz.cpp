/*
 * Fuzz target: the messages of module 24 as the master/slave plug-in's task
 * hands them to CMsMessageProcessor::ProcessMsg: frames and link reports of
 * the port task (module 10), its answers 0x617 and 0x61A, frames from a
 * module that is no port, and the managers' answers and reports (0x107,
 * 0x108, 0x109, 0x20A, 0x308, 0x105, 0x201, 0x202, 0x154, 0x302, 0xB06,
 * 0x61D). An input is a run of messages {u8 route; u8 sequence; u8 length;
 * bytes}: the route's low 4 bits pick source and type, bit 7 runs a tick
 * after the message; a sequence of 6 or more names one of the first four
 * pending commands. Each input starts from fresh lists and no pending
 * command; the restarts are counted, not made. Afterwards every equipment
 * list holds as many ids as its count says, at most 32.
 */
#include <stddef.h>
#include <string.h>

#include "fuzz_board.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ms_plugin.h"
#include "ms_plugin_cmd_list.h"
#include "ms_plugin_msg_process.h"
#include "ms_test_records.h"
#include "msg_manager.h"
#include "qta.h"

namespace {

struct Route {
    u16 u16Src;
    u16 u16Type;
};

const Route kRoutes[16] = {
    {mstest::kPort, IVRA_MSG_PORT_SEND},                {mstest::kPort, IVRA_MSG_PORT_SEND},
    {mstest::kPort, IVRA_MSG_PORT_GET_INFO},            {mstest::kPort, IVRA_MSG_PORT_SET_LINK},
    {IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_REG_EQUIP_CHANGE},
    {IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_EQUIP_CHANGE},
    {IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_SIG_VALUES},
    {IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_SIG_REPORT},
    {IVRA_MODULE_ALARM, IVRA_MSG_ALM_REPORT},           {IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_RESTORE_DEFAULT},
    {IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_QUERY_SIG}, {IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_SET_SIG},
    {IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_PLUGIN_READ_FILE},
    {IVRA_MODULE_TIME, IVRA_MSG_TIME_SET},              {IVRA_MODULE_PORT_MANAGER, IVRA_MSG_PORT_RESTORE_DEFAULT},
    {30, IVRA_MSG_PORT_SEND},
};
const u16 kPeers[] = {IVRA_MODULE_EQUIP_MANAGER, IVRA_MODULE_ALARM, IVRA_MODULE_USER, IVRA_MODULE_TIME,
                      IVRA_MODULE_PORT_MANAGER, mstest::kPort, 30};

u16 NoResume(u16, const char *) { return 0; }
void NoReboot(u16, const char *, u8) {}
u16 NoFlags(u8, s32) { return 0; }

void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        QTA_TaskDelay(60000);
    }
}

bool SetUp()
{
    if (!zevfuzz::BoardReady() || IVRA_PrintInit(0x300000) != 0 || IVRA_MsgManagerInit() != 0) {
        return false;
    }
    IVRA_LogControl(IVRA_MODULE_MS_PLUGIN, IVRA_LOG_ERR, IVRA_LOG_TO_FILE);
    u32 u32Task = 0;
    if (QTA_TaskCreate("PEERS", &u32Task, IdleTask, 20, 0, 0, nullptr) != 0) {
        return false;
    }
    for (u16 u16Module : kPeers) {
        if (IVRA_MsgModuleReg(u16Module, u32Task, 0x1, 256) != 0) {
            return false;
        }
    }
    return CMsPlugin::GetInstance() != nullptr && CMsMessageProcessor::GetInstance() != nullptr;
}

void Drain()
{
    for (u16 u16Module : kPeers) {
        MsgHead *pstMsg = nullptr;
        while (IVRA_MsgRecv(u16Module, &pstMsg, 0) == 0) {
            IVRA_MsgFree(pstMsg);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *pData, size_t uSize)
{
    static const bool s_bReady = SetUp();
    if (!s_bReady || uSize > 0x4000) {
        return 0;
    }
    CMsPlugin *pPlugin = CMsPlugin::GetInstance();
    CMsMessageProcessor *pProc = CMsMessageProcessor::GetInstance();
    CMsPluginCmdList *pCmds = CMsPluginCmdList::GetInstance();
    pPlugin->SetRecords(mstest::kCmds, &mstest::kPortCfg, &mstest::kEquipCfg);
    pProc->BindForTest(pPlugin);
    pProc->SetRestartHooks({0, NoResume, NoReboot, NoFlags});
    pCmds->Reset();
    size_t uAt = 0;
    while (uAt + 3 <= uSize) {
        const u8 u8Route = pData[uAt];
        u16 u16Seq = pData[uAt + 1];
        size_t uLen = pData[uAt + 2];
        uAt += 3;
        if (uLen > uSize - uAt) {
            uLen = uSize - uAt;
        }
        if (u16Seq >= 6) {
            u16Seq = static_cast<u16>(6 + (u16Seq - 6) % 4);
        }
        const Route &route = kRoutes[u8Route & 0x0F];
        MsgHead *pstMsg = IVRA_MsgAlloc(route.u16Src, route.u16Type, u16Seq, static_cast<u16>(uLen));
        if (pstMsg != nullptr) {
            if (uLen != 0) {
                memcpy(IVRA_MsgPayload(pstMsg), pData + uAt, uLen);
            }
            pProc->ProcessMsg(pstMsg);
            IVRA_MsgFree(pstMsg);
        }
        uAt += uLen;
        if ((u8Route & 0x80) != 0) {
            (void)pProc->OnTick();
        }
        Drain();
    }
    const MsEquipTypeList *pstLists = pProc->Lists();
    for (u16 i = 0; pstLists != nullptr && i < mstest::kTypes.u16Count; i++) {
        u16 u16Held = 0;
        for (u16 u16Id : pstLists[i].au16Ids) {
            u16Held = static_cast<u16>(u16Held + (u16Id != 0 ? 1 : 0));
        }
        if (pstLists[i].u16Count != u16Held || u16Held > MS_LIST_SLOTS) {
            __builtin_trap();
        }
    }
    pCmds->Reset();
    Drain();
    return 0;
}
