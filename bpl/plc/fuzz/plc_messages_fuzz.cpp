/*
 * Fuzz target: the messages the logic plug-in takes on module 32, as its
 * task routes them: the command requests 0x0E01..0x0E09 of modules 21 and
 * 28 and the answers and reports of modules 1 and 2 (equipment list and
 * changes, equipment info, signal values, active alarms, IO states and
 * their registration, signal reports). An input is a run of messages
 * {u8 selector; u8 length; bytes}: the selector's low 5 bits pick the
 * source and type, bit 7 runs a tick after the message. Each input starts
 * from a fresh plug-in state on a fresh configuration file; afterwards the
 * command list must hold at most 60 commands with identifiers below 60.
 */
#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include <vector>

#include "board.h"
#include "fuzz_board.h"
#include "fuzz_records.h"
#include "ivra_cfg.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_plc.h"
#include "msg_manager.h"
#include "plc_msg.h"
#include "qta.h"

namespace {

struct Route {
    u16 u16Src;
    u16 u16Type;
};

const Route kRoutes[] = {
    {IVRA_MODULE_WEB, IVRA_MSG_PLC_LIST},          {IVRA_MODULE_WEB, IVRA_MSG_PLC_ADD},
    {IVRA_MODULE_WEB, IVRA_MSG_PLC_MODIFY},        {IVRA_MODULE_WEB, IVRA_MSG_PLC_DELETE},
    {IVRA_MODULE_WEB, IVRA_MSG_PLC_E05},           {IVRA_MODULE_WEB, IVRA_MSG_PLC_FUNC_ENABLE},
    {IVRA_MODULE_BIN, IVRA_MSG_PLC_IMPORT},        {IVRA_MODULE_BIN, IVRA_MSG_PLC_EXPORT},
    {IVRA_MODULE_WEB, IVRA_MSG_PLC_GET_ONE},       {IVRA_MODULE_BIN, IVRA_MSG_PLC_ADD},
    {IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_REG_EQUIP_CHANGE},
    {IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_EQUIP_CHANGE},
    {IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_SIG_VALUES},
    {IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_EQUIP_INFO},
    {IVRA_MODULE_ALARM, IVRA_MSG_ALM_GET_ACTIVE},
    {IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_IO_REG_STATUS},
    {IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_IO_STATUS},
    {IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_SIG_REPORT},
    {20, IVRA_MSG_PLC_ADD},
};
constexpr u16 kRoutesCount = sizeof(kRoutes) / sizeof(kRoutes[0]);
const u16 kPeers[] = {IVRA_MODULE_EQUIP_MANAGER, IVRA_MODULE_ALARM, IVRA_MODULE_WEB, IVRA_MODULE_BIN, 20};

CfgDoRow g_astRows[13];
CfgDoTable g_stTable = {13, 0, g_astRows, nullptr, {}};
u16 g_aau16Pairs[13][2];
u8 g_aau8Names[20][32];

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
    IVRA_LogControl(IVRA_MODULE_PLC, IVRA_LOG_ERR, IVRA_LOG_TO_FILE);
    u32 u32Task = 0;
    if (QTA_TaskCreate("PEERS", &u32Task, IdleTask, 20, 0, 0, nullptr) != 0) {
        return false;
    }
    for (u16 u16Module : kPeers) {
        if (IVRA_MsgModuleReg(u16Module, u32Task, 0x1, 256) != 0) {
            return false;
        }
    }
    for (u16 i = 1; i < 13; ++i) {
        const u16 u16Relay = static_cast<u16>((i <= 8) ? 0xBF00 + i - 1 : 0xBF19 + i - 9);
        g_astRows[i] = {0x8001, 1, static_cast<u16>(0x2350 + i - 1), u16Relay, static_cast<u16>(0x4B + i - 1), {0}, {0}};
        g_aau16Pairs[i][0] = static_cast<u16>(0x2350 + i - 1);
        g_aau16Pairs[i][1] = static_cast<u16>(0x2391 + i - 1);
    }
    g_astRows[0] = {0x8001, 1, 0, 0, 2, {0}, {0}};
    CIvraCfgModule::GetInstance()->SetDoTable(&g_stTable);
    return true;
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

u16 NoPublish(void) { return 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *pData, size_t uSize)
{
    static const bool s_bReady = SetUp();
    if (!s_bReady || uSize > 0x4000) {
        return 0;
    }
    (void)BRD_Unlink(IVRA_PLC_CFG_PATH);
    memset(g_aau8Names, 0, sizeof(g_aau8Names));
    CPlcMsg *pMsg = new CPlcMsg;
    pMsg->Calc().SetRelayWriter([](u16, u8) -> u16 { return 0; });
    const PlcRelayRecord stParams = {0x8001, 1, 0x2305, 0, 0, 13, 0x2441, 0x2440, g_aau16Pairs};
    const PlcAlarmNameRecord stNames = {g_aau8Names, 20, 32, NoPublish};
    if (pMsg->Init(0, &stParams, &stNames) != 0) {
        __builtin_trap();
    }
    u32 u32Tick = 0;
    zevfuzz::FuzzRecords records(pData, uSize);
    zevfuzz::FuzzRecord stRec;
    while (records.Next(&stRec, 1)) {
        const u8 u8Selector = stRec.pu8Head[0];
        const Route &route = kRoutes[(u8Selector & 0x1F) % kRoutesCount];
        MsgHead *pstMsg = IVRA_MsgAlloc(route.u16Src, route.u16Type, 1, static_cast<u16>(stRec.uLen));
        if (pstMsg != nullptr) {
            if (stRec.uLen != 0) {
                memcpy(IVRA_MsgPayload(pstMsg), stRec.pu8Data, stRec.uLen);
            }
            pMsg->OnMessage(pstMsg);
            IVRA_MsgFree(pstMsg);
        }
        if ((u8Selector & 0x80) != 0) {
            pMsg->Tick(++u32Tick);
        }
        Drain();
    }
    u16 u16N = 0;
    for (const PlcCmd *p = pMsg->Commands().Head(); p != nullptr; p = p->pNext) {
        if (++u16N > PLC_CMD_MAX || p->u16Id > PLC_ID_MAX) {
            __builtin_trap();
        }
    }
    delete pMsg;
    Drain();
    return 0;
}
