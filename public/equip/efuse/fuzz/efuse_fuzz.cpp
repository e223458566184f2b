/*
 * Fuzz target of the e-fuse's master/slave frames as "EQMTASK" meets them:
 * a run of at most 8 messages {u8 pick; u8 length; bytes}: an even pick
 * hands the bytes to the factory as the port's 0x603 (search answers,
 * announcements), an odd pick to a fixed board as 0x604 (configuration,
 * states, currents, voltage, faults, acknowledgements, switching and
 * threshold answers, label blocks); every message is followed by one factory
 * call and one run of the fixed board. The frames sent are drained.
 */
#include <stddef.h>
#include <string.h>

#include "efuse_equipment.h"
#include "efuse_factory.h"
#include "fuzz_equip_rig.h"
#include "fuzz_board.h"
#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"
#include "msg_manager.h"
#include "qta.h"

namespace {

class CFuzzSystem : public CIvraEquipmentBase {
public:
    explicit CFuzzSystem(const EquipInfo *pstInfo, u32 u32Handle) : CIvraEquipmentBase(pstInfo, u32Handle) {}
    u16 SetSig(u16, u16, const void *) override { return 0; }
    u16 Run() override { return 0; }
    u16 ProcEquipMsg(const MsgHead *) override { return 0; }
};
const EquipSigSampleAttr kSysRows[] = {{0x2101, 0, nullptr, nullptr, nullptr, 0, 0},
                                      {0x2498, 0, nullptr, nullptr, nullptr, 0, 0},
                                      {0x2499, 0, nullptr, nullptr, nullptr, 0, 0},
                                      {0x2510, 0, nullptr, nullptr, nullptr, 0, 0}};
const EquipSigDesc kSysSigs[] = {{0x2101, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSysRows[0]},
                                 {0x2498, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSysRows[1]},
                                 {0x2499, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSysRows[2]},
                                 {0x2510, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSysRows[3]}};

struct Rig {
    CEfuseFactory *pFactory = nullptr;
    CEfuseEquipment *pBoard = nullptr;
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
    u32 u32Handle = 0;
    (void)QTA_HandleInitialize("EfuseEquip fuzz", &u32Handle);
    const EquipInfo stSys = {1, 0x8001, 0, {}};
    CFuzzSystem *pSys = new CFuzzSystem(&stSys, u32Handle);
    const u32 u32One = 1;
    if (pSys->InitEquipData(kSysSigs, 4, 1, nullptr) != 0 || pManager->AddEquip(pSys) != 0) {
        return nullptr;
    }
    (void)pSys->SetSigValue(0x2499, &u32One);
    (void)pSys->SetSigValue(0x2101, &u32One);
    s_rig.pFactory = new CEfuseFactory(12, 13, IVRA_MODULE_PORT_MSP5);
    if (pManager->RegisterFactory(s_rig.pFactory) != 0) {
        return nullptr;
    }
    /* the fixed board sits under an id of its own, out of the factory's ids and addresses */
    const EquipInfo stInfo = {0x1100, IVRA_EQUIP_TYPE_EFUSE, 0, {}};
    s_rig.pBoard = new CEfuseEquipment(&stInfo, u32Handle);
    if (s_rig.pBoard->Init(IVRA_MODULE_PORT_MSP5, 20) != 0 || pManager->AddEquip(s_rig.pBoard) != 0) {
        return nullptr;
    }
    Drain();
    return &s_rig;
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
        const bool bBoard = (pData[uAt] & 1u) != 0;
        size_t uLen = pData[uAt + 1];
        uAt += 2;
        uLen = (uLen <= uSize - uAt) ? uLen : uSize - uAt;
        MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_PORT_MSP5, bBoard ? IVRA_MSG_PORT_CAN_SEND : IVRA_MSG_PORT_SEND, 0,
                                        static_cast<u16>(uLen));
        if (pstMsg != nullptr) {
            if (uLen > 0) {
                memcpy(IVRA_MsgPayload(pstMsg), pData + uAt, uLen);
            }
            if (bBoard) {
                (void)s_pRig->pBoard->ProcEquipMsg(pstMsg);
            } else {
                (void)s_pRig->pFactory->OnDeviceMsg(pstMsg);
            }
            IVRA_MsgFree(pstMsg);
        }
        uAt += uLen;
        (void)s_pRig->pFactory->CreateEquip();
        (void)s_pRig->pBoard->Run();
    }
    Drain();
    return 0;
}
