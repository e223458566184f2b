/*
 * Fuzz target of the TCU's master/slave answers as "EQMTASK" meets them: a
 * run of at most 8 messages {u8 pick; u8 length; bytes}: an even pick hands
 * the bytes to the factory as the port's 0x603 (probe answers and
 * announcements create units), an odd pick to a fixed unit as 0x604 (every
 * poll answer, the set answers, the label blocks); every message is followed
 * by one factory call and one run of the fixed unit. The frames the unit
 * sends are drained; the units the factory made and the stored records are
 * cleared when they pile up.
 */
#include <stddef.h>
#include <string.h>

#include "fuzz_equip_rig.h"
#include "fuzz_board.h"
#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"
#include "msg_manager.h"
#include "qta.h"
#include "tcu_equipment.h"
#include "tcu_factory.h"

namespace {

const EquipPortCfg kPort = {IVRA_MODULE_PORT_MSP5, 0, 31};

struct Rig {
    CTcuEquipFactory *pFactory = nullptr;
    CTcuMSImp *pUnit = nullptr;
};

void Drain()
{
    MsgHead *pstMsg = nullptr;
    while (IVRA_MsgRecv(IVRA_MODULE_PORT_MSP5, &pstMsg, 0) == 0) {
        IVRA_MsgFree(pstMsg);
    }
    while (IVRA_MsgRecv(IVRA_MODULE_EQUIP_MANAGER, &pstMsg, 0) == 0) {
        IVRA_MsgFree(pstMsg);
    }
}

Rig *SetUp()
{
    static Rig s_rig;
    CIvraEquipManager *pManager = fuzzsupport::StartEquipManager(IVRA_MODULE_PORT_MSP5, 1024);
    if (pManager == nullptr) {
        return nullptr;
    }
    s_rig.pFactory = new CTcuEquipFactory(&kPort);
    if (pManager->RegisterFactory(s_rig.pFactory) != 0) {
        return nullptr;
    }
    u32 u32Handle = 0;
    (void)QTA_HandleInitialize("Tcu fuzz", &u32Handle);
    /* the fixed unit sits outside the factory's view: no removal mark ever reaches it */
    const EquipInfo stInfo = {0x1100, 0x8FFF, 0, {}};
    const TcuCreateInfo stCreate = {0xFF, 0xFF, 5, 0, IVRA_MODULE_PORT_MSP5, 0, 0xFF};
    s_rig.pUnit = new CTcuMSImp(&stInfo, &stCreate, u32Handle);
    if (s_rig.pUnit->Init() != 0 || pManager->AddEquip(s_rig.pUnit) != 0) {
        return nullptr;
    }
    Drain();
    return &s_rig;
}

void Prune()
{
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager->GetTypeEquipNum(IVRA_EQUIP_TYPE_TCU) > 8) {
        for (u16 i = pManager->GetTypeEquipNum(IVRA_EQUIP_TYPE_TCU); i > 0; --i) {
            CIvraEquipmentBase *pEquip = nullptr;
            if (pManager->GetEquipByTypeIndex(IVRA_EQUIP_TYPE_TCU, i, &pEquip) == 0 && pManager->DeleteEquip(pEquip) == 0) {
                delete pEquip;
            }
        }
    }
    u16 u16Num = 0;
    if (pManager->GetEquipInfoRecordNum(&u16Num) == 0 && u16Num > 64) {
        for (u16 i = u16Num; i > 0; --i) {
            (void)pManager->DeleteEquipInfoRecord(i);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *pData, size_t uSize)
{
    static Rig *s_pRig = SetUp();
    if (s_pRig == nullptr) {
        return 0;
    }
    size_t uAt = 0;
    for (u32 n = 0; n < 8 && uAt + 2 <= uSize; ++n) {
        const bool bUnit = (pData[uAt] & 1u) != 0;
        size_t uLen = pData[uAt + 1];
        uAt += 2;
        uLen = (uLen <= uSize - uAt) ? uLen : uSize - uAt;
        MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_PORT_MSP5, bUnit ? IVRA_MSG_PORT_CAN_SEND : IVRA_MSG_PORT_SEND, 0,
                                        static_cast<u16>(uLen));
        if (pstMsg != nullptr) {
            if (uLen > 0) {
                memcpy(IVRA_MsgPayload(pstMsg), pData + uAt, uLen);
            }
            if (bUnit) {
                (void)s_pRig->pUnit->ProcEquipMsg(pstMsg);
            } else {
                (void)s_pRig->pFactory->OnDeviceMsg(pstMsg);
            }
            IVRA_MsgFree(pstMsg);
        }
        uAt += uLen;
        (void)s_pRig->pFactory->CreateEquip();
        (void)s_pRig->pUnit->Run();
    }
    Prune();
    Drain();
    return 0;
}
