/*
 * Fuzz target of the SSU CAN frames as "EQMTASK" meets them: a run of at
 * most 8 messages {u8 pick; u8 length; bytes}: an even pick hands the bytes
 * to the factory as the CAN port's 0x603 (identity answers create, move and
 * fill modules, recovery frames and rediscovery requests), an odd pick to a
 * fixed module as 0x604 (values, status, set answers); every message is
 * followed by one factory step and one run of the module and the summary
 * (the module sits on another port, where no pass of the factory removes it).
 * The frames the unit sends are drained; the modules the factory made and
 * the stored records are cleared when they pile up.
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
#include "ssu_equipment.h"
#include "ssu_factory.h"
#include "ssu_summary.h"

namespace {

const SsuPortCfg kPort = {IVRA_MODULE_PORT_CAN, 8, 1, 1};
const SsuSysSigRef kSys = {0x8001, 1, 0x2101};
/* the fixed module sits on a port of its own, so no discovery pass of the factory removes it */
const SsuPortCfg kModulePort = {13, 8, 0, 1};

struct Rig {
    CSsuFactory *pFactory = nullptr;
    CSsuEquipment *pModule = nullptr;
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
    s_rig.pFactory = new CSsuFactory(1, &kPort, kSys);
    if (pManager->RegisterFactory(s_rig.pFactory) != 0) {
        return nullptr;
    }
    /* the port's summary comes with the first frame */
    static const u8 kFirst[16] = {0x12, 0x80, 9, SSU_PROTOCOL_BUS, SSU_CTRL_REDISCOVER, 1, 0, 8};
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_PORT_CAN, IVRA_MSG_PORT_SEND, 0, sizeof(kFirst));
    if (pstMsg == nullptr) {
        return nullptr;
    }
    memcpy(IVRA_MsgPayload(pstMsg), kFirst, sizeof(kFirst));
    (void)s_rig.pFactory->OnDeviceMsg(pstMsg);
    IVRA_MsgFree(pstMsg);
    u32 u32Handle = 0;
    (void)QTA_HandleInitialize("SsuEquip fuzz", &u32Handle);
    const EquipInfo stInfo = {0x1100, IVRA_EQUIP_TYPE_SSU, 2, {}};
    s_rig.pModule = new CSsuEquipment(&stInfo, u32Handle);
    if (s_rig.pModule->Init(&kModulePort, &kSys, 3) != 0 || pManager->AddEquip(s_rig.pModule) != 0) {
        return nullptr;
    }
    Drain();
    return &s_rig;
}

/* Keeps the modules the factory made and the stored records few; the fixed module stays. */
void Prune(const Rig &rig)
{
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager->GetTypeEquipNum(IVRA_EQUIP_TYPE_SSU) > 16) {
        for (u16 i = pManager->GetTypeEquipNum(IVRA_EQUIP_TYPE_SSU); i > 0; --i) {
            CIvraEquipmentBase *pEquip = nullptr;
            if (pManager->GetEquipByTypeIndex(IVRA_EQUIP_TYPE_SSU, i, &pEquip) == 0 && pEquip != rig.pModule &&
                pManager->DeleteEquip(pEquip) == 0) {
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
    CIvraEquipManager *pManager = GetEquipManager();
    size_t uAt = 0;
    for (u32 n = 0; n < 8 && uAt + 2 <= uSize; ++n) {
        const bool bModule = (pData[uAt] & 1u) != 0;
        size_t uLen = pData[uAt + 1];
        uAt += 2;
        uLen = (uLen <= uSize - uAt) ? uLen : uSize - uAt;
        MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_PORT_CAN, bModule ? IVRA_MSG_PORT_CAN_SEND : IVRA_MSG_PORT_SEND, 0,
                                        static_cast<u16>(uLen));
        if (pstMsg != nullptr) {
            if (uLen > 0) {
                memcpy(IVRA_MsgPayload(pstMsg), pData + uAt, uLen);
            }
            if (bModule) {
                (void)s_pRig->pModule->ProcEquipMsg(pstMsg);
            } else {
                (void)s_pRig->pFactory->OnDeviceMsg(pstMsg);
            }
            IVRA_MsgFree(pstMsg);
        }
        uAt += uLen;
        (void)s_pRig->pFactory->CreateEquip();
        (void)s_pRig->pModule->Run();
        CIvraEquipmentBase *pSummary = pManager->FindEquip(SSU_SUMMARY_ID);
        if (pSummary != nullptr) {
            (void)pSummary->Run();
        }
    }
    Prune(*s_pRig);
    Drain();
    return 0;
}
