/*
 * Fuzz target: the system equipment's device messages with payloads of any
 * length, as the CAN port task (0x604) and the port manager (0x617) hand
 * them over. The first byte chooses the message type, the rest is the
 * payload. The equipment runs on a temporary board root, removed at exit.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "board.h"
#include "fuzz_board.h"
#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "msg_manager.h"
#include "qta.h"
#include "system_equip.h"

namespace {

CSystemEquipment *MakeSystem()
{
    if (!zevfuzz::BoardReady() || IVRA_PrintInit(0x100000) != 0 ||
        IVRA_MsgManagerInit() != 0 || GetEquipManager() == nullptr || GetEquipManager()->Init() != 0 ||
        SystemEquip_BuildSysTypeDesc(4) != 0) {
        abort();
    }
    IVRA_LogControl(0, 4, IVRA_LOG_TO_FILE);
    static u32 s_u32Handle = 0;
    QTA_HandleInitialize("fuzz system", &s_u32Handle);
    const EquipInfo stInfo = {SYS_EQUIP_ID, SYS_EQUIP_TYPE, 0, {}};
    CSystemEquipment *pSystem = new CSystemEquipment(&stInfo, s_u32Handle);
    if (pSystem->Init(&stInfo) != 0) {
        abort();
    }
    return pSystem;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *pData, size_t uSize)
{
    static CSystemEquipment *s_pSystem = MakeSystem();
    if (uSize == 0 || uSize > 1024) {
        return 0;
    }
    const u16 u16Type = ((pData[0] & 1) == 0) ? IVRA_MSG_PORT_CAN_SEND : IVRA_MSG_PORT_GET_INFO;
    const u16 u16Len = static_cast<u16>(uSize - 1);
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_PORT_CAN, u16Type, 0, u16Len);
    if (pstMsg == nullptr) {
        return 0;
    }
    memcpy(IVRA_MsgPayload(pstMsg), pData + 1, u16Len);
    (void)s_pSystem->ProcEquipMsg(pstMsg);
    IVRA_MsgFree(pstMsg);
    return 0;
}
