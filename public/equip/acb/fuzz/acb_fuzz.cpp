/*
 * Fuzz targets of the lithium battery boards, as "EQMTASK" meets the CAN
 * port's messages: acb_frame hands arbitrary 0x604 payloads to a board (the
 * frame decoder and the poll answers) and runs it once; acb_identity hands a
 * run of at most 8 messages {u8 sender pick; u8 length; bytes} as 0x603 to
 * the factory with one factory step after each, so address items and
 * identities create, move and replace boards and restart frames rescan.
 * The frames the unit sends are drained after every input; the boards and
 * stored records are cleared when they pile up.
 */
#include <stddef.h>
#include <string.h>

#include "acb_equipment.h"
#include "acb_factory.h"
#include "acb_group.h"
#include "fuzz_equip_rig.h"
#include "fuzz_board.h"
#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"
#include "msg_manager.h"
#include "qta.h"

namespace {

const AcbPortCfg kPort = {IVRA_MODULE_PORT_CAN, 16};
const AcbSysSigCfg kSys = {0x8001, 0x2101, 0x2022, 0};

/* The system equipment as the factory reads it: "Battery Type" 6, automatic mode. */
class CFuzzSystem : public CIvraEquipmentBase {
public:
    explicit CFuzzSystem(const EquipInfo *pstInfo, u32 u32Handle) : CIvraEquipmentBase(pstInfo, u32Handle) {}
    u16 SetSig(u16, u16, const void *) override { return 0; }
    u16 Run() override { return 0; }
    u16 ProcEquipMsg(const MsgHead *) override { return 0; }
};
const u32 kBattType = 6;
const u32 kCtrlMode = 0;
const EquipSigSampleAttr kSysRows[] = {{0x2022, 0, nullptr, nullptr, nullptr, 0, 0},
                                      {0x2101, 0, nullptr, nullptr, nullptr, 0, 0}};
const EquipSigDesc kSysSigs[] = {{0x2022, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSysRows[0]},
                                 {0x2101, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSysRows[1]}};

struct Rig {
    CAcbFactory *pFactory = nullptr;
    CAcbEquipment *pBoard = nullptr;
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
    u32 u32Handle = 0;
    (void)QTA_HandleInitialize("AcbEquip fuzz", &u32Handle);
    const EquipInfo stSys = {1, 0x8001, 0, {}};
    CFuzzSystem *pSys = new CFuzzSystem(&stSys, u32Handle);
    if (pSys->InitEquipData(kSysSigs, 2, 1, nullptr) != 0 || pManager->AddEquip(pSys) != 0) {
        return nullptr;
    }
    (void)pSys->SetSigValue(0x2022, &kBattType);
    (void)pSys->SetSigValue(0x2101, &kCtrlMode);
    s_rig.pFactory = new CAcbFactory(&kPort, &kSys);
    if (pManager->RegisterFactory(s_rig.pFactory) != 0) {
        return nullptr;
    }
    const EquipInfo stInfo = {0x1100, ACB_TYPE, 3, {}};
    s_rig.pBoard = new CAcbEquipment(&stInfo, u32Handle);
    if (s_rig.pBoard->Init(&kSys, IVRA_MODULE_PORT_CAN, 3) != 0 || pManager->AddEquip(s_rig.pBoard) != 0) {
        return nullptr;
    }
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

#ifndef ACB_FUZZ_FRAME
/* Keeps the boards the factory made and the stored records few. */
void Prune(const Rig &rig)
{
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager->GetTypeEquipNum(ACB_TYPE) > 16) {
        for (u16 i = pManager->GetTypeEquipNum(ACB_TYPE); i > 0; --i) {
            CIvraEquipmentBase *pEquip = nullptr;
            if (pManager->GetEquipByTypeIndex(ACB_TYPE, i, &pEquip) == 0 && pEquip != rig.pBoard &&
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
#endif

}  // namespace

#ifdef ACB_FUZZ_FRAME
extern "C" int LLVMFuzzerTestOneInput(const unsigned char *pData, size_t uSize)
{
    static Rig *s_pRig = SetUp();
    if (s_pRig == nullptr || uSize > 64) {
        return 0;
    }
    MsgHead *pstMsg = Message(IVRA_MODULE_PORT_CAN, IVRA_MSG_PORT_CAN_SEND, pData, uSize);
    if (pstMsg != nullptr) {
        (void)s_pRig->pBoard->ProcEquipMsg(pstMsg);
        IVRA_MsgFree(pstMsg);
    }
    (void)s_pRig->pBoard->Run();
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
    static const u16 kSenders[] = {IVRA_MODULE_PORT_CAN, IVRA_MODULE_EQUIP_MANAGER};
    size_t uAt = 0;
    for (u32 n = 0; n < 8 && uAt + 2 <= uSize; ++n) {
        const u16 u16Src = kSenders[pData[uAt] % 2];
        size_t uLen = pData[uAt + 1];
        uAt += 2;
        uLen = (uLen <= uSize - uAt) ? uLen : uSize - uAt;
        MsgHead *pstMsg = Message(u16Src, IVRA_MSG_PORT_SEND, pData + uAt, uLen);
        uAt += uLen;
        if (pstMsg != nullptr) {
            (void)s_pRig->pFactory->OnDeviceMsg(pstMsg);
            IVRA_MsgFree(pstMsg);
        }
        (void)s_pRig->pFactory->CreateEquip();
    }
    Prune(*s_pRig);
    Drain();
    return 0;
}
#endif
