/*
 * Fuzz target of the master/slave rectifiers, as "EQMTASK" meets the port's
 * replies: a run of at most 8 messages {u8 pick (bit 0: to the rectifier as
 * 0x604, else to the factory as 0x603; bit 1: from another module than the
 * port); u8 length; bytes}, with one factory tick and one armed rectifier
 * run after each, so identities fill the address table, rectifiers are
 * created and refreshed, and polls, status, output, on/off and analog
 * replies are decoded. A rectifier that lost its communication is synced
 * again before the next input; what the unit sends is drained.
 */
#include <stddef.h>
#include <string.h>

#include "fuzz_equip_rig.h"
#include "fuzz_board.h"
#include "ivra_alarm_mgr_base.h"
#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "msg_manager.h"
#include "psu_factory_ms.h"
#include "psu_group_equip.h"
#include "qta.h"

namespace {

const PsuSysSigCfg kSys = {0x8001, 0x2021, 0x2101, 0x1102, 0x1101, 4, PSU_GROUP_TYPE, PSU_GROUP_ID};
const PsuPortCfg kPort = {IVRA_MODULE_PORT_MSP2, 0xFF, 0xFF, 2, 12, 0xFFFF, 0xFFFF,
                          nullptr, nullptr, nullptr, nullptr, nullptr};

struct Rig {
    CPsuFactoryMs *pFactory = nullptr;
    CEquipMsPsu *pPsu = nullptr;
    PsuMsAddrInfo stRec = {};
};

void Drain()
{
    MsgHead *pstMsg = nullptr;
    while (IVRA_MsgRecv(IVRA_MODULE_PORT_MSP2, &pstMsg, 0) == 0) {
        IVRA_MsgFree(pstMsg);
    }
    while (IVRA_MsgRecv(IVRA_MODULE_EQUIP_MANAGER, &pstMsg, 0) == 0) {
        IVRA_MsgFree(pstMsg);
    }
}

Rig *SetUp()
{
    static Rig s_rig;
    CIvraEquipManager *pManager = fuzzsupport::StartEquipManager(IVRA_MODULE_PORT_MSP2, 1024);
    if (pManager == nullptr) {
        return nullptr;
    }
    if (Psu_CreateGroupEquip(&kSys) != 0) {
        return nullptr;
    }
    s_rig.pFactory = new CPsuFactoryMs(&kPort, &kSys);
    if (pManager->RegisterFactory(s_rig.pFactory) != 0 || s_rig.pFactory->Init() != 0) {
        return nullptr;
    }
    u32 u32Handle = 0;
    (void)QTA_HandleInitialize("PSU_MS fuzz", &u32Handle);
    /* slot 21: no address of the factory's scan gives it */
    const EquipInfo stInfo = {0x1100, PSU_TYPE, 21, {'S', 'N'}};
    s_rig.pPsu = new CEquipMsPsu(&stInfo, IVRA_MODULE_PORT_MSP2, u32Handle);
    if (s_rig.pPsu->Init() != 0 || pManager->AddEquip(s_rig.pPsu) != 0) {
        return nullptr;
    }
    s_rig.stRec.u8Addr = 20;
    s_rig.stRec.u8SwMajor = 1;
    s_rig.stRec.u8Sfid = 1;
    memcpy(s_rig.stRec.acSerial, "ZEVMS000000000000020", PSU_SERIAL_LEN);
    (void)s_rig.pPsu->SyncInfo(&s_rig.stRec);
    Drain();
    return &s_rig;
}

MsgHead *Message(u16 u16Src, u16 u16Type, const u8 *pu8Data, size_t uLen)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(u16Src, u16Type, 0, static_cast<u16>(uLen));
    if (pstMsg != nullptr && uLen > 0) {
        memcpy(IVRA_MsgPayload(pstMsg), pu8Data, uLen);
    }
    return pstMsg;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *pData, size_t uSize)
{
    static Rig *s_pRig = SetUp();
    if (s_pRig == nullptr) {
        return 0;
    }
    if (s_pRig->pPsu->GetCommState() != PSU_COMM_OK) {
        (void)s_pRig->pPsu->SyncInfo(&s_pRig->stRec);
    }
    static const u16 kPollCmds[] = {0xC823, 0xC846, 0xC824};
    size_t uAt = 0;
    for (u32 n = 0; n < 8 && uAt + 2 <= uSize; ++n) {
        const u8 u8Pick = pData[uAt];
        size_t uLen = pData[uAt + 1];
        uAt += 2;
        uLen = (uLen <= uSize - uAt) ? uLen : uSize - uAt;
        const u16 u16Src = ((u8Pick & 2u) != 0) ? IVRA_MODULE_PORT_CAN : IVRA_MODULE_PORT_MSP2;
        const bool bToPsu = (u8Pick & 1u) != 0;
        MsgHead *pstMsg =
            Message(u16Src, bToPsu ? IVRA_MSG_PORT_CAN_SEND : IVRA_MSG_PORT_SEND, pData + uAt, uLen);
        uAt += uLen;
        if (pstMsg != nullptr) {
            if (bToPsu) {
                (void)s_pRig->pPsu->ProcEquipMsg(pstMsg);
            } else {
                (void)s_pRig->pFactory->OnDeviceMsg(pstMsg);
            }
            IVRA_MsgFree(pstMsg);
        }
        (void)s_pRig->pFactory->CreateEquip();
        s_pRig->pPsu->ArmPoll(kPollCmds[n % 3]);
        (void)s_pRig->pPsu->Run();
    }
    Drain();
    return 0;
}
