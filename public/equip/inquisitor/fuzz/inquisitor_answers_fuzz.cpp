/*
 * Fuzz target of the battery cell detectors, as "EQMTASK" meets the Modbus
 * port's answers: a run of at most 12 records {u8 pick; u8 length; bytes}.
 * Pick bits 0-1: 0 the bytes go to the detector as a 0x609 answer (bit 2:
 * sequence 1, a cell-type write), 1 to the factory (bit 2: as 0x609, else
 * 0x608), 2 the detector runs (length) times without bytes, 3 the bytes'
 * first four go to setting 0x2002, 0x2007, 0x2008 or 0x2009 (bits 2-3)
 * through SetSig. Blocks of any byte count, write echoes, probe answers and
 * the fiftieth-run imbalance check all meet the bytes; what the unit sends
 * is drained.
 */
#include <stddef.h>
#include <string.h>

#include "fuzz_equip_rig.h"
#include "fuzz_board.h"
#include "inquisitor_equip.h"
#include "inquisitor_factory.h"
#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "msg_manager.h"
#include "qta.h"

namespace {

constexpr u16 kPort = IVRA_MODULE_PORT_MODBUS5;
const InquisitorCfg kCfg = {kPort, 112, 0};

struct Rig {
    CInquisitorFactory *pFactory = nullptr;
    CInquisitorEquip *pDetector = nullptr;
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

Rig *SetUp()
{
    static Rig s_rig;
    CIvraEquipManager *pManager = fuzzsupport::StartEquipManager(kPort, 4096);
    if (pManager == nullptr) {
        return nullptr;
    }
    s_rig.pFactory = new CInquisitorFactory(&kCfg);
    if (pManager->RegisterFactory(s_rig.pFactory) != 0) {
        return nullptr;
    }
    u32 u32Handle = 0;
    (void)QTA_HandleInitialize("Inquisitor fuzz", &u32Handle);
    /* address 200: outside the factory's five, so the factory's own detectors stand beside it */
    const EquipInfo stInfo = {0x1100, INQ_TYPE, 0, {200}};
    s_rig.pDetector = new CInquisitorEquip(&stInfo, u32Handle);
    if (s_rig.pDetector->Init(&kCfg) != 0 || pManager->AddEquip(s_rig.pDetector) != 0) {
        return nullptr;
    }
    Drain();
    return &s_rig;
}

MsgHead *Message(u16 u16Type, u16 u16Seq, const u8 *pu8Data, size_t uLen)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(kPort, u16Type, u16Seq, static_cast<u16>(uLen));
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
    static const u16 kSets[] = {INQ_SIG_CELL_TYPE, INQ_SIG_CLEAR_CMD, INQ_SIG_STRINGS, INQ_SIG_DELETE};
    size_t uAt = 0;
    for (u32 n = 0; n < 12 && uAt + 2 <= uSize; ++n) {
        const u8 u8Pick = pData[uAt];
        size_t uLen = pData[uAt + 1];
        uAt += 2;
        const u8 u8Kind = u8Pick & 3u;
        if (u8Kind == 2) {
            for (size_t i = 0; i < uLen; ++i) {
                (void)s_pRig->pDetector->Run();
                Drain();
            }
            continue;
        }
        uLen = (uLen <= uSize - uAt) ? uLen : uSize - uAt;
        const u8 *pu8 = pData + uAt;
        uAt += uLen;
        if (u8Kind == 3) {
            u8 au8Value[4] = {};
            memcpy(au8Value, pu8, (uLen < 4) ? uLen : 4);
            (void)s_pRig->pDetector->SetSig(s_pRig->pDetector->GetEquipId(), kSets[(u8Pick >> 2) & 3u], au8Value);
            continue;
        }
        const bool bBit2 = (u8Pick & 4u) != 0;
        if (u8Kind == 0) {
            MsgHead *pstMsg = Message(IVRA_MSG_PORT_MB_WRITE, bBit2 ? INQ_SEQ_WRITE : INQ_SEQ_READ, pu8, uLen);
            if (pstMsg != nullptr) {
                (void)s_pRig->pDetector->ProcEquipMsg(pstMsg);
                IVRA_MsgFree(pstMsg);
            }
        } else {
            MsgHead *pstMsg = Message(bBit2 ? IVRA_MSG_PORT_MB_WRITE : IVRA_MSG_PORT_MB_QUERY, 0, pu8, uLen);
            if (pstMsg != nullptr) {
                (void)s_pRig->pFactory->OnDeviceMsg(pstMsg);
                IVRA_MsgFree(pstMsg);
            }
        }
        (void)s_pRig->pFactory->CreateEquip();
    }
    Drain();
    return 0;
}
