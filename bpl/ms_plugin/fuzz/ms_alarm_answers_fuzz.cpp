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
#include <string>

#include "fuzz_board.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ms_alarm_test_records.h"
#include "ms_elabel.h"
#include "ms_fuzz_support.h"
#include "ms_test_frames.h"

namespace {

using msfuzz::Route;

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

bool SetUp()
{
    if (!msfuzz::StartPeers(kPeers, 0)) {
        return false;
    }
    u8 au8Archive[1000];
    for (size_t i = 0; i < sizeof(au8Archive); i++) {
        au8Archive[i] = static_cast<u8>(i * 7);
    }
    return zevfuzz::PutBoardFile("/tmp/ms_limit_run_log.tar.gz", au8Archive, sizeof(au8Archive)) &&
           CMsPluginElabel::GetInstance() != nullptr;
}

/* A frame to a port whose length field does not match its length traps. */
void Check(u16 u16Module, const MsgHead *pstMsg)
{
    if ((u16Module == msalarm::kPortA || u16Module == msalarm::kPortB) && pstMsg->u16MsgType == IVRA_MSG_PORT_SEND) {
        const u8 *pu8 = IVRA_MsgPayload(pstMsg);
        if (pstMsg->u16PayloadLen < MS_FRAME_HEAD_LEN || ((pu8[2] << 8) | pu8[3]) + 4 != pstMsg->u16PayloadLen) {
            __builtin_trap();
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
    CMsMessageProcessor *pProc = msfuzz::Bind(msalarm::kCmds, &msalarm::kPortCfg, &msalarm::kEquipCfg);
    CMsPluginCmdList *pCmds = CMsPluginCmdList::GetInstance();
    pCmds->Reset();
    pPlugin->au32PortState[0] = 0;
    pPlugin->au32PortState[1] = 0;
    msfuzz::Post(pProc, IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_REG_EQUIP_CHANGE, 0,
                 mstest::EquipList({{0x8001, {1}}, {0x8002, {21, 22, 23}}, {0x8003, {3}}, {0x8004, {4}}}));
    msfuzz::Post(pProc, IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_SIG_VALUES, 1,
                 mstest::Addresses({{21, 1}, {22, 2}, {23, 6}}));
    msfuzz::Post(pProc, msalarm::kPortA, IVRA_MSG_PORT_SEND, 0, mstest::Bytes({0, 0, 9}));
    msfuzz::Post(pProc, msalarm::kPortB, IVRA_MSG_PORT_SEND, 0, mstest::Bytes({0, 0, 9}));
    CMsPluginElabel::GetInstance()->u8RunLogStale = static_cast<u8>((pData[0] & 1) == 0);
    msfuzz::Drain(kPeers, Check);
    size_t uAt = 1;
    msfuzz::Step stStep{};
    while (msfuzz::NextStep(pData, uSize, &uAt, &stStep)) {
        const u8 u8Route = static_cast<u8>(stStep.u8Route % 12);
        const Route &route = kRoutes[u8Route];
        if (u8Route == kFrameRoute && stStep.uLen >= 1) {
            const std::string data(reinterpret_cast<const char *>(stStep.pu8Data + 1), stStep.uLen - 1);
            msfuzz::Post(pProc, route.u16Src, route.u16Type, 0,
                         mstest::Frame(kCodes[stStep.pu8Data[0] & 3], 0x0102, data));
        } else if (u8Route != kFrameRoute) {
            msfuzz::Post(pProc, route.u16Src, route.u16Type, u8Route == kRawRoute ? 0 : stStep.u16Seq,
                         stStep.pu8Data, stStep.uLen);
        }
        msfuzz::Drain(kPeers, Check);
    }
    pCmds->Reset();
    msfuzz::Drain(kPeers, Check);
    return 0;
}
