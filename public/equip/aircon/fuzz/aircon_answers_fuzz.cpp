/*
 * Fuzz target of the air conditioners, as "EQMTASK" meets the Modbus port's
 * answers: a run of at most 12 records {u8 pick; u8 length; bytes}. Pick
 * bits 0-1: 0 the bytes go to the unit as a 0x609 answer (bits 2-7 its
 * sequence), 1 to the factory as a 0x608 answer, 2 the unit runs (length)
 * times without bytes, 3 the bytes' first four go to the setting of bits
 * 2-7 (a row of the settings table) through SetSig. Label lengths and
 * chunks, poll rows, alarm entries, writes and probe answers all come from
 * the bytes; what the unit sends is drained.
 */
#include <stddef.h>
#include <string.h>

#include "aircon_factory.h"
#include "equip_aircon.h"
#include "fuzz_equip_rig.h"
#include "fuzz_board.h"
#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "msg_manager.h"
#include "qta.h"

namespace {

constexpr u16 kPort = IVRA_MODULE_PORT_MODBUS5;

struct Rig {
    CAirConFactory *pFactory = nullptr;
    CAirConditioner *pUnit = nullptr;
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
    s_rig.pFactory = new CAirConFactory(kPort);
    if (pManager->RegisterFactory(s_rig.pFactory) != 0) {
        return nullptr;
    }
    u32 u32Handle = 0;
    (void)QTA_HandleInitialize("AirCon fuzz", &u32Handle);
    const EquipInfo stInfo = {0x1100, AIRCON_TYPE, 0, {21}};
    s_rig.pUnit = new CAirConditioner(&stInfo, kPort, u32Handle);
    if (s_rig.pUnit->Init(21) != 0 || pManager->AddEquip(s_rig.pUnit) != 0) {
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
    size_t uAt = 0;
    for (u32 n = 0; n < 12 && uAt + 2 <= uSize; ++n) {
        const u8 u8Pick = pData[uAt];
        size_t uLen = pData[uAt + 1];
        uAt += 2;
        const u8 u8Kind = u8Pick & 3u;
        if (u8Kind == 2) {
            for (size_t i = 0; i < uLen; ++i) {
                (void)s_pRig->pUnit->Run();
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
            const u16 u16Sig = g_astAirConSets[(u8Pick >> 2) % AIRCON_SET_ROWS].u16SigId;
            (void)s_pRig->pUnit->SetSig(s_pRig->pUnit->GetEquipId(), u16Sig, au8Value);
            continue;
        }
        MsgHead *pstMsg = Message(u8Kind == 0 ? IVRA_MSG_PORT_MB_WRITE : IVRA_MSG_PORT_MB_QUERY, u8Pick >> 2, pu8, uLen);
        if (pstMsg != nullptr) {
            if (u8Kind == 0) {
                (void)s_pRig->pUnit->ProcEquipMsg(pstMsg);
            } else {
                (void)s_pRig->pFactory->OnDeviceMsg(pstMsg);
            }
            IVRA_MsgFree(pstMsg);
        }
        (void)s_pRig->pFactory->CreateEquip();
    }
    Drain();
    return 0;
}
