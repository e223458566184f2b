/*
 * Fuzz target of the mini lithium batteries, as "EQMTASK" meets the port's
 * replies: a run of at most 8 messages {u8 pick (bit 0: to the module at
 * address 23 as 0x604, else to the factory as 0x603; bit 1: from another
 * module than the port); u8 length; bytes}, with one factory tick and one
 * module run after each, so announcements and version replies create
 * modules (0xC201, 0xC202) and measurement and alarm replies are decoded
 * (0xC210, 0xC211). What the unit sends is drained.
 */
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include "fuzz_alarm_callbacks.h"
#include "alarm_manager.h"
#include "fuzz_board.h"
#include "ivra_alarm_mgr_base.h"
#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "mini_libatt_equip.h"
#include "mini_libatt_factory.h"
#include "msg_manager.h"
#include "qta.h"

namespace {

constexpr u16 kPort = IVRA_MODULE_PORT_MSP5;
const MiniLiBattPortCfg kPortCfg = {23, 30, kPort};
const MiniLiBattSysSigCfg kSys = {0x8001, 0x2101, 0x2022};

struct Rig {
    CMiniLiBattFactory *pFactory = nullptr;
    CMiniLibattEquipment *pBatt = nullptr;
};

void Drain()
{
    MsgHead *pstMsg = nullptr;
    while (IVRA_MsgRecv(kPort, &pstMsg, 0) == 0) {
        IVRA_MsgFree(pstMsg);
    }
    while (IVRA_MsgRecv(IVRA_MODULE_EQUIP_MANAGER, &pstMsg, 0) == 0) {
        IVRA_MsgFree(pstMsg);
    }
}

MsgHead *Message(u16 u16Src, u16 u16Type, const u8 *pu8Data, size_t uLen)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(u16Src, u16Type, 0, static_cast<u16>(uLen));
    if (pstMsg != nullptr && uLen > 0) {
        memcpy(IVRA_MsgPayload(pstMsg), pu8Data, uLen);
    }
    return pstMsg;
}

Rig *SetUp()
{
    static Rig s_rig;
    if (!zevfuzz::BoardReady() || IVRA_PrintInit(0x300000) != 0 || IVRA_MsgManagerInit() != 0) {
        return nullptr;
    }
    IVRA_LogControl(0, IVRA_LOG_ERR, IVRA_LOG_TO_FILE);
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager == nullptr || pManager->Init() != 0) {
        return nullptr;
    }
    const u32 u32Task = CMclManager::GetInstance()->GetTaskId();
    if (IVRA_MsgModuleReg(kPort, u32Task, 0x40000000u, 1024) != 0) {
        return nullptr;
    }
    /* the modules register their alarm restraint when they are made */
    CAlarmManager *pAlarm = CAlarmManager::GetInstance();
    if (GetTypeEquipAlarm() == nullptr || pAlarm == nullptr || pAlarm->Init(100, 100, 100, 100, 1) != 0) {
        return nullptr;
    }
    CTypeEquipAlarm *pDefs = CTypeEquipAlarm::GetInstance();
    if (pDefs != nullptr) {
        (void)pDefs->SetAlarmCallbacks(&fuzzsupport::kQuietAlarmCallbacks);
    }
    s_rig.pFactory = new CMiniLiBattFactory(&kPortCfg, &kSys);
    if (pManager->RegisterFactory(s_rig.pFactory) != 0) {
        return nullptr;
    }
    /* the module at 23 announces itself */
    const u8 au8Announce[] = {0x14, 0x90, 0, 23, 0, 5, 0xC2, 0x01, 0xFF, 0xFF, 0};
    MsgHead *pstMsg = Message(kPort, IVRA_MSG_PORT_SEND, au8Announce, sizeof(au8Announce));
    if (pstMsg == nullptr) {
        return nullptr;
    }
    (void)s_rig.pFactory->OnDeviceMsg(pstMsg);
    IVRA_MsgFree(pstMsg);
    CIvraEquipmentBase *pEquip = nullptr;
    if (pManager->GetEquipByTypeIndex(MINI_LIBATT_TYPE, 1, &pEquip) != 0) {
        return nullptr;
    }
    s_rig.pBatt = dynamic_cast<CMiniLibattEquipment *>(pEquip);
    Drain();
    return (s_rig.pBatt != nullptr) ? &s_rig : nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *pData, size_t uSize)
{
    static Rig *s_pRig = SetUp();
    if (s_pRig == nullptr) {
        abort();   /* a rig without its module would fuzz nothing */
    }
    size_t uAt = 0;
    for (u32 n = 0; n < 8 && uAt + 2 <= uSize; ++n) {
        const u8 u8Pick = pData[uAt];
        size_t uLen = pData[uAt + 1];
        uAt += 2;
        uLen = (uLen <= uSize - uAt) ? uLen : uSize - uAt;
        const u16 u16Src = ((u8Pick & 2u) != 0) ? IVRA_MODULE_PORT_MSP2 : kPort;
        const bool bToBatt = (u8Pick & 1u) != 0;
        MsgHead *pstMsg = Message(u16Src, bToBatt ? IVRA_MSG_PORT_CAN_SEND : IVRA_MSG_PORT_SEND, pData + uAt, uLen);
        uAt += uLen;
        if (pstMsg != nullptr) {
            if (bToBatt) {
                (void)s_pRig->pBatt->ProcEquipMsg(pstMsg);
            } else {
                (void)s_pRig->pFactory->OnDeviceMsg(pstMsg);
            }
            IVRA_MsgFree(pstMsg);
        }
        (void)s_pRig->pFactory->CreateEquip();
        (void)s_pRig->pBatt->Run();
    }
    Drain();
    return 0;
}
