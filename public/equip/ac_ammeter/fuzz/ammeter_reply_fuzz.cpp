/*
 * Fuzz target of the Modbus answer path of both smart ammeters, as
 * "EQMTASK" meets the port's answers: a run of at most 12 messages {u8 pick;
 * u8 length; payload}. Pick bits 0-1: to the AC instance (slave 1) as 0x609,
 * the DC instance (slave 20) as 0x609, the AC factory or the DC factory as
 * 0x608; bit 2: the other message type; bit 3: 26 runs of both instances
 * before the next message instead of one (so the block cursors, the DC
 * label chunks and the failure states move). The instances and their
 * factories are kept between inputs; what they send is drained.
 */
#include <stddef.h>
#include <string.h>

#include <initializer_list>

#include "ac_ammeter_equip.h"
#include "ac_ammeter_factory.h"
#include "ammeter_factory.h"
#include "dc_ammeter_equip.h"
#include "dc_ammeter_factory.h"
#include "fuzz_equip_rig.h"
#include "fuzz_board.h"
#include "ivra_alarm_mgr_base.h"
#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "mcl_manager.h"
#include "msg_manager.h"
#include "qta.h"

namespace {

const EquipPortCfg kAcPort = {IVRA_MODULE_PORT_MODBUS5, 1, 1};
const EquipPortCfg kDcPort = {IVRA_MODULE_PORT_MODBUS5, 20, 20};

struct Rig {
    CAcAmmeterEquipment *pAc = nullptr;
    CDcAmmeterEquipment *pDc = nullptr;
    CModbusAmmeterFactory *pAcFactory = nullptr;
    CModbusAmmeterFactory *pDcFactory = nullptr;
};

void Drain()
{
    MsgHead *pstMsg = nullptr;
    while (IVRA_MsgRecv(IVRA_MODULE_PORT_MODBUS5, &pstMsg, 0) == 0) {
        IVRA_MsgFree(pstMsg);
    }
    while (IVRA_MsgRecv(IVRA_MODULE_EQUIP_MANAGER, &pstMsg, 0) == 0) {
        IVRA_MsgFree(pstMsg);
    }
}

Rig *SetUp()
{
    static Rig s_rig;
    CIvraEquipManager *pManager = fuzzsupport::StartEquipManager(IVRA_MODULE_PORT_MODBUS5, 1024);
    if (pManager == nullptr) {
        return nullptr;
    }
    u32 u32Handle = 0;
    (void)QTA_HandleInitialize("ammeter fuzz", &u32Handle);
    const EquipInfo stAc = {0x1101, AC_AMMETER_TYPE, 0, {1}};
    const EquipInfo stDc = {0x1201, DC_AMMETER_TYPE, 0, {20}};
    s_rig.pAc = new CAcAmmeterEquipment(&stAc, IVRA_MODULE_PORT_MODBUS5, u32Handle);
    s_rig.pDc = new CDcAmmeterEquipment(&stDc, IVRA_MODULE_PORT_MODBUS5, u32Handle);
    if (s_rig.pAc->Init(1) != 0 || pManager->AddEquip(s_rig.pAc) != 0 || s_rig.pDc->Init(20) != 0 ||
        pManager->AddEquip(s_rig.pDc) != 0) {
        return nullptr;
    }
    /* the factories' ranges hold other addresses: what they create is removed again below */
    s_rig.pAcFactory = new CModbusAmmeterFactory(AcAmmeter_FactoryCfg(), &kAcPort);
    s_rig.pDcFactory = new CModbusAmmeterFactory(DcAmmeter_FactoryCfg(), &kDcPort);
    Drain();
    return &s_rig;
}

/* Instances a factory made from the input: removed, so the table stays small. */
void DropCreated(const Rig &rig)
{
    CIvraEquipManager *pManager = GetEquipManager();
    for (u16 u16Type : {AC_AMMETER_TYPE, DC_AMMETER_TYPE}) {
        for (u16 n = pManager->GetTypeEquipNum(u16Type); n >= 1; --n) {
            CIvraEquipmentBase *pEquip = nullptr;
            if (pManager->GetEquipByTypeIndex(u16Type, n, &pEquip) != 0 || pEquip == rig.pAc || pEquip == rig.pDc) {
                continue;
            }
            if (pManager->DeleteEquip(pEquip) == 0) {
                delete pEquip;
            }
        }
    }
}

MsgHead *Message(u16 u16Type, const u8 *pu8Data, size_t uLen)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_PORT_MODBUS5, u16Type, 0, static_cast<u16>(uLen));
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
    size_t uAt = 0;
    for (u32 n = 0; n < 12 && uAt + 2 <= uSize; ++n) {
        const u8 u8Pick = pData[uAt];
        size_t uLen = pData[uAt + 1];
        uAt += 2;
        uLen = (uLen <= uSize - uAt) ? uLen : uSize - uAt;
        const u8 u8Target = u8Pick & 3u;
        const bool bFactory = u8Target >= 2;
        u16 u16Type = bFactory ? IVRA_MSG_PORT_MB_QUERY : IVRA_MSG_PORT_MB_WRITE;
        if ((u8Pick & 4u) != 0) {
            u16Type = bFactory ? IVRA_MSG_PORT_MB_WRITE : IVRA_MSG_PORT_MB_QUERY;
        }
        MsgHead *pstMsg = Message(u16Type, pData + uAt, uLen);
        uAt += uLen;
        if (pstMsg != nullptr) {
            switch (u8Target) {
            case 0: (void)s_pRig->pAc->ProcEquipMsg(pstMsg); break;
            case 1: (void)s_pRig->pDc->ProcEquipMsg(pstMsg); break;
            case 2: (void)s_pRig->pAcFactory->OnDeviceMsg(pstMsg); break;
            default: (void)s_pRig->pDcFactory->OnDeviceMsg(pstMsg); break;
            }
            IVRA_MsgFree(pstMsg);
        }
        const u32 u32Runs = ((u8Pick & 8u) != 0) ? 26 : 1;
        for (u32 r = 0; r < u32Runs; ++r) {
            (void)s_pRig->pAc->Run();
            (void)s_pRig->pDc->Run();
        }
        Drain();
    }
    DropCreated(*s_pRig);
    /* fresh factories: every input may find its devices again */
    delete s_pRig->pAcFactory;
    delete s_pRig->pDcFactory;
    s_pRig->pAcFactory = new CModbusAmmeterFactory(AcAmmeter_FactoryCfg(), &kAcPort);
    s_pRig->pDcFactory = new CModbusAmmeterFactory(DcAmmeter_FactoryCfg(), &kDcPort);
    return 0;
}
