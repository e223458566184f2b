/*
 * Fuzz target: the answers the alarm and label handlers of the master/slave
 * plug-in read, as the processor hands them over: 0x302 (active alarms),
 * 0x109 (signal values of a picture), 0x141, 0x142 and 0x143 (alarm
 * settings), 0x201 (a label), the alarm report 0x308, and the requests
 * 0x30, 0x9E, 0x9F and 0xFB that open the commands. An input is a run of
 * messages {u8 route; u8 sequence; u8 length; bytes}: the route (mod 12)
 * picks the message, a sequence of 6 or more names one of the first four
 * pending commands. Each input starts from the test records' lists, both
 * ports up, no pending command and a small run-log archive; its first byte's
 * low bit says whether the archive is ready. Every frame sent to a port
 * carries a length field that matches its length.
 */
#include <stddef.h>
#include <string.h>

#include "board.h"
#include "fuzz_board.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ms_alarm_test_records.h"
#include "ms_plugin.h"
#include "ms_plugin_cmd_list.h"
#include "ms_plugin_msg_process.h"
#include "ms_test_frames.h"
#include "msg_manager.h"
#include "qta.h"

namespace {

struct Route {
    u16 u16Src;
    u16 u16Type;
};

constexpr u8 kFrameRoute = 0;   /* a request: code (one of kCodes by the first byte) and data */
constexpr u8 kRawRoute = 1;     /* the port's message as it is */
const Route kRoutes[12] = {
    {msalarm::kPortA, IVRA_MSG_PORT_SEND},
    {msalarm::kPortA, IVRA_MSG_PORT_SEND},
    {IVRA_MODULE_ALARM, IVRA_MSG_ALM_GET_ACTIVE},
    {IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_SIG_VALUES},
    {IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_SET_ALARM_PARAM},
    {IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_SET_ALARM_ENABLE},
    {IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_ALARM_PARAM},
    {IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_QUERY_SIG},
    {IVRA_MODULE_ALARM, IVRA_MSG_ALM_REPORT},
    {IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_QUERY_SIG},
    {IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_ALARM_PARAM},
    {IVRA_MODULE_ALARM, IVRA_MSG_ALM_GET_ACTIVE},
};
const u8 kCodes[4] = {0x30, 0x9E, 0x9F, 0xFB};
const u16 kPeers[] = {IVRA_MODULE_EQUIP_MANAGER, IVRA_MODULE_ALARM, IVRA_MODULE_USER, msalarm::kPortA,
                      msalarm::kPortB};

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
    IVRA_LogControl(0, IVRA_LOG_ERR, IVRA_LOG_TO_FILE);
    u32 u32Task = 0;
    if (QTA_TaskCreate("PEERS", &u32Task, IdleTask, 20, 0, 0, nullptr) != 0) {
        return false;
    }
    for (u16 u16Module : kPeers) {
        if (IVRA_MsgModuleReg(u16Module, u32Task, 0x1, 256) != 0) {
            return false;
        }
    }
    u8 au8Archive[1000];
    for (size_t i = 0; i < sizeof(au8Archive); i++) {
        au8Archive[i] = static_cast<u8>(i * 7);
    }
    return zevfuzz::PutBoardFile("/tmp/ms_limit_run_log.tar.gz", au8Archive, sizeof(au8Archive)) &&
           CMsPlugin::GetInstance() != nullptr && CMsMessageProcessor::GetInstance() != nullptr &&
           CMsPluginElabel::GetInstance() != nullptr;
}

void Post(CMsMessageProcessor *pProc, u16 u16Src, u16 u16Type, u16 u16Seq, const u8 *pu8, size_t uLen)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(u16Src, u16Type, u16Seq, static_cast<u16>(uLen));
    if (pstMsg == nullptr) {
        return;
    }
    if (uLen != 0) {
        memcpy(IVRA_MsgPayload(pstMsg), pu8, uLen);
    }
    pProc->ProcessMsg(pstMsg);
    IVRA_MsgFree(pstMsg);
}

void Post(CMsMessageProcessor *pProc, u16 u16Src, u16 u16Type, u16 u16Seq, const std::string &payload)
{
    Post(pProc, u16Src, u16Type, u16Seq, reinterpret_cast<const u8 *>(payload.data()), payload.size());
}

/* Empties the queues; a frame to a port whose length field does not match its length traps. */
void Drain()
{
    for (u16 u16Module : kPeers) {
        MsgHead *pstMsg = nullptr;
        while (IVRA_MsgRecv(u16Module, &pstMsg, 0) == 0) {
            if ((u16Module == msalarm::kPortA || u16Module == msalarm::kPortB) &&
                pstMsg->u16MsgType == IVRA_MSG_PORT_SEND) {
                const u8 *pu8 = IVRA_MsgPayload(pstMsg);
                if (pstMsg->u16PayloadLen < MS_FRAME_HEAD_LEN ||
                    ((pu8[2] << 8) | pu8[3]) + 4 != pstMsg->u16PayloadLen) {
                    __builtin_trap();
                }
            }
            IVRA_MsgFree(pstMsg);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *pData, size_t uSize)
{
    static const bool s_bReady = SetUp();
    if (!s_bReady || uSize == 0 || uSize > 0x4000) {
        return 0;
    }
    CMsPlugin *pPlugin = CMsPlugin::GetInstance();
    CMsMessageProcessor *pProc = CMsMessageProcessor::GetInstance();
    CMsPluginCmdList *pCmds = CMsPluginCmdList::GetInstance();
    pPlugin->SetRecords(msalarm::kCmds, &msalarm::kPortCfg, &msalarm::kEquipCfg);
    pProc->BindForTest(pPlugin);
    pCmds->Reset();
    pPlugin->au32PortState[0] = 0;
    pPlugin->au32PortState[1] = 0;
    Post(pProc, IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_REG_EQUIP_CHANGE, 0,
         mstest::EquipList({{0x8001, {1}}, {0x8002, {21, 22, 23}}, {0x8003, {3}}, {0x8004, {4}}}));
    Post(pProc, IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_SIG_VALUES, 1,
         mstest::Addresses({{21, 1}, {22, 2}, {23, 6}}));
    Post(pProc, msalarm::kPortA, IVRA_MSG_PORT_SEND, 0, mstest::Bytes({0, 0, 9}));
    Post(pProc, msalarm::kPortB, IVRA_MSG_PORT_SEND, 0, mstest::Bytes({0, 0, 9}));
    CMsPluginElabel::GetInstance()->u8RunLogStale = static_cast<u8>((pData[0] & 1) == 0);
    Drain();
    size_t uAt = 1;
    while (uAt + 3 <= uSize) {
        const u8 u8Route = static_cast<u8>(pData[uAt] % 12);
        u16 u16Seq = pData[uAt + 1];
        size_t uLen = pData[uAt + 2];
        uAt += 3;
        if (uLen > uSize - uAt) {
            uLen = uSize - uAt;
        }
        if (u16Seq >= 6) {
            u16Seq = static_cast<u16>(6 + (u16Seq - 6) % 4);
        }
        const Route &route = kRoutes[u8Route];
        if (u8Route == kFrameRoute && uLen >= 1) {
            const std::string data(reinterpret_cast<const char *>(pData + uAt + 1), uLen - 1);
            Post(pProc, route.u16Src, route.u16Type, 0, mstest::Frame(kCodes[pData[uAt] & 3], 0x0102, data));
        } else if (u8Route != kFrameRoute) {
            Post(pProc, route.u16Src, route.u16Type, u8Route == kRawRoute ? 0 : u16Seq, pData + uAt, uLen);
        }
        uAt += uLen;
        Drain();
    }
    pCmds->Reset();
    Drain();
    return 0;
}
