/*
 * Fuzz targets of the CAN rectifiers, as "EQMTASK" meets the CAN port's
 * messages: psu_can_reply hands arbitrary 0x604 payloads to a rectifier
 * (the reply table and its special decodings); psu_can_identity hands a run
 * of at most 8 messages {u8 type pick (0x603, 0x606, 0x604); u8 sender
 * pick; u8 length; bytes} to the CAN factory with one factory tick after
 * each, so identity values fill the address table, searches end, and
 * rectifiers are built, updated and removed. The frames the unit sends are
 * drained after every input.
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
#include "psu_factory_can.h"
#include "psu_group_equip.h"
#include "qta.h"

namespace {

const PsuSysSigCfg kSys = {0x8001, 0x2021, 0x2101, 0x1102, 0x1101, 4, PSU_GROUP_TYPE, PSU_GROUP_ID};
const PsuPortCfg kPort = {IVRA_MODULE_PORT_CAN, 0xFF, 0xFF, 10, 12, 0xFFFF, 0xFFFF,
                          nullptr, nullptr, nullptr, nullptr, nullptr};

struct Rig {
    CPsuFactoryCan *pFactory = nullptr;
    CEquipCanPsu *pPsu = nullptr;
};

void Drain()
{
    MsgHead *pstMsg = nullptr;
    while (IVRA_MsgRecv(IVRA_MODULE_PORT_CAN, &pstMsg, 0) == 0) {
        IVRA_MsgFree(pstMsg);
    }
    while (IVRA_MsgRecv(IVRA_MODULE_EQUIP_MANAGER, &pstMsg, 0) == 0) {
        IVRA_MsgFree(pstMsg);
    }
}

Rig *SetUp()
{
    static Rig s_rig;
    CIvraEquipManager *pManager = fuzzsupport::StartEquipManager(IVRA_MODULE_PORT_CAN, 1024);
    if (pManager == nullptr) {
        return nullptr;
    }
    if (Psu_CreateGroupEquip(&kSys) != 0) {
        return nullptr;
    }
    s_rig.pFactory = new CPsuFactoryCan(&kPort, &kSys);
    if (pManager->RegisterFactory(s_rig.pFactory) != 0 || s_rig.pFactory->Init() != 0) {
        return nullptr;
    }
    u32 u32Handle = 0;
    (void)QTA_HandleInitialize("PSU_CAN fuzz", &u32Handle);
    const EquipInfo stInfo = {0x1100, PSU_TYPE, 3, {'S', 'N'}};
    s_rig.pPsu = new CEquipCanPsu(&stInfo, IVRA_MODULE_PORT_CAN, u32Handle);
    if (s_rig.pPsu->Init() != 0 || pManager->AddEquip(s_rig.pPsu) != 0) {
        return nullptr;
    }
    PsuCanAddrInfo stRec = {};
    stRec.u32RatedInfo = 0x10640000u;
    stRec.u16SoftAddr = 3;
    stRec.u16HwAddr = 0x0103;
    memcpy(stRec.acSerial, "ABC123DEF45612000001", PSU_SERIAL_LEN);
    (void)s_rig.pPsu->SyncInfo(&stRec);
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

#ifdef PSU_FUZZ_REPLY
extern "C" int LLVMFuzzerTestOneInput(const unsigned char *pData, size_t uSize)
{
    static Rig *s_pRig = SetUp();
    if (s_pRig == nullptr || uSize > 64) {
        return 0;
    }
    MsgHead *pstMsg = Message(IVRA_MODULE_PORT_CAN, IVRA_MSG_PORT_CAN_SEND, pData, uSize);
    if (pstMsg != nullptr) {
        (void)s_pRig->pPsu->ProcEquipMsg(pstMsg);
        IVRA_MsgFree(pstMsg);
    }
    s_pRig->pPsu->ArmPoll();
    (void)s_pRig->pPsu->Run();
    Drain();
    return 0;
}
#else
extern "C" int LLVMFuzzerTestOneInput(const unsigned char *pData, size_t uSize)
{
    static Rig *s_pRig = SetUp();
    if (s_pRig == nullptr) {
        return 0;
    }
    static const u16 kTypes[] = {IVRA_MSG_PORT_SEND, IVRA_MSG_PORT_606, IVRA_MSG_PORT_CAN_SEND};
    static const u16 kSenders[] = {IVRA_MODULE_PORT_CAN, IVRA_MODULE_EQUIP_MANAGER, 40};
    size_t uAt = 0;
    for (u32 n = 0; n < 8 && uAt + 3 <= uSize; ++n) {
        const u16 u16Type = kTypes[pData[uAt] % 3];
        const u16 u16Src = kSenders[pData[uAt + 1] % 3];
        size_t uLen = pData[uAt + 2];
        uAt += 3;
        uLen = (uLen <= uSize - uAt) ? uLen : uSize - uAt;
        MsgHead *pstMsg = Message(u16Src, u16Type, pData + uAt, uLen);
        uAt += uLen;
        if (pstMsg != nullptr) {
            (void)s_pRig->pFactory->OnDeviceMsg(pstMsg);
            IVRA_MsgFree(pstMsg);
        }
        (void)s_pRig->pFactory->CreateEquip();
    }
    Drain();
    return 0;
}
#endif
