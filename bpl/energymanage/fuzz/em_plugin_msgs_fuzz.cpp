/*
 * Fuzz target: the messages module 1 sends to the energy-management plug-in.
 * The first byte picks the type (signal report 0x20A, equipment list answer
 * 0x107, equipment change 0x108, subscription answer 0x10B), the rest is the
 * payload. Each input meets a fresh plug-in whose device manager was given
 * the system (id 1), the rectifier group (2), the battery group (3) and an
 * e-fuse (10), so that reports reach bound cells.
 */
#include <stddef.h>
#include <string.h>

#include "em_plugin.h"
#include "em_public.h"
#include "em_scheduler_manage.h"
#include "fuzz_board.h"
#include "ivra_em_rows.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "msg_manager.h"

namespace {

const u16 kTypes[] = {IVRA_MSG_EQ_SIG_REPORT, IVRA_MSG_EQ_REG_EQUIP_CHANGE, IVRA_MSG_EQ_EQUIP_CHANGE,
                      IVRA_MSG_EQ_REG_TYPE_SIG};

bool SetUp()
{
    if (!zevfuzz::BoardReady() || IVRA_PrintInit(0x300000) != 0 || IVRA_MsgManagerInit() != 0) {
        return false;
    }
    /* the managers' construction lines would cost more than the messages */
    IVRA_LogControl(0, IVRA_LOG_ERR, 0);
    return EmPublic_MemHandle() != 0;
}

void Dispatch(CEnergyManagePlugin *pPlugin, u16 u16Type, const u8 *pu8Data, size_t uSize)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_EQUIP_MANAGER, u16Type, 0, static_cast<u16>(uSize));
    if (pstMsg == nullptr) {
        return;
    }
    if (uSize > 0) {
        memcpy(IVRA_MsgPayload(pstMsg), pu8Data, uSize);
    }
    pPlugin->DispatchMsg(pstMsg);
    IVRA_MsgFree(pstMsg);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8 *pu8Data, size_t uSize)
{
    static const bool s_bReady = SetUp();
    if (!s_bReady || uSize < 1 || uSize > 4096) {
        return 0;
    }
    CEnergyManagePlugin *pPlugin = new CEnergyManagePlugin;
    CEMDeviceManager *pDevices = new CEMDeviceManager;
    EmPluginInitPara stPara = {IVRA_EM_TYPE_COUNT, g_au16EmTypes, IVRA_EM_ROW_COUNT, g_astEmSigRows, pDevices};
    pPlugin->InitObjects(&stPara);
    pPlugin->SendRequests(&stPara);
    const u8 au8List[] = {4, 0, 4, 0, 0x01, 0x80, 1, 0, 1, 0, 0x03, 0x80, 1, 0, 2, 0,
                          0x04, 0x80, 1, 0, 3, 0, 0x33, 0x80, 1, 0, 10, 0};
    Dispatch(pPlugin, IVRA_MSG_EQ_REG_EQUIP_CHANGE, au8List, sizeof(au8List));

    Dispatch(pPlugin, kTypes[pu8Data[0] % 4], pu8Data + 1, uSize - 1);
    pPlugin->PeriodicRun();

    while (pDevices->DeviceCount() > 0) {
        CEMDeviceInterface *pManager = pDevices->Device(0);
        (void)pDevices->RemoveDevice(pManager);
        delete pManager;
    }
    delete pPlugin;
    return 0;
}
