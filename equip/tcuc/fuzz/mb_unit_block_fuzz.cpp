/*
 * Fuzz target of the Modbus unit engine's answers over both register maps:
 * a run of at most 8 records {u8 pick; u8 length; bytes}. Pick bit 0 names
 * the unit (TCUX at 31, TCUC at 36 supervising four strings); with bit 1 the
 * bytes are a whole port answer handed to ProcEquipMsg (head, byte count,
 * data, writes and exceptions), else they are the data of a read answer of
 * block (pick >> 2) handed to the block decoder. One run of the unit follows
 * each record; what the units send is drained.
 */
#include <stddef.h>
#include <string.h>

#include "fuzz_equip_rig.h"
#include "fuzz_board.h"
#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "msg_manager.h"
#include "qta.h"
#include "tcuc_equip.h"
#include "tcux_equip.h"

namespace {

struct Rig {
    CMbUnitEquip *apUnits[2] = {};
    u8 au8Blocks[2] = {16, 7};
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
    IVRA_LogControl(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, IVRA_LOG_TO_FILE);
    u32 u32Handle = 0;
    (void)QTA_HandleInitialize("MB unit fuzz", &u32Handle);
    const EquipInfo stTcux = {0x1100, TCUX_TYPE, 0, {31, 0}};
    CTcux *pTcux = new CTcux(&stTcux, IVRA_MODULE_PORT_MODBUS5, u32Handle);
    const EquipInfo stTcuc = {0x1101, TCUC_TYPE, 36, {36, 0}};
    CTcuc *pTcuc = new CTcuc(&stTcuc, IVRA_MODULE_PORT_MODBUS5, u32Handle);
    if (pTcux->Init(31) != 0 || pManager->AddEquip(pTcux) != 0 || pTcuc->Init(36) != 0 ||
        pManager->AddEquip(pTcuc) != 0) {
        return nullptr;
    }
    const u32 u32Strings = 4;
    (void)pTcuc->SetSigValue(TCUC_SIG_STRINGS, &u32Strings);
    s_rig.apUnits[0] = pTcux;
    s_rig.apUnits[1] = pTcuc;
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
        const u8 u8Pick = pData[uAt];
        size_t uLen = pData[uAt + 1];
        uAt += 2;
        uLen = (uLen <= uSize - uAt) ? uLen : uSize - uAt;
        const u8 u8Unit = u8Pick & 1u;
        CMbUnitEquip *pUnit = s_pRig->apUnits[u8Unit];
        if ((u8Pick & 2u) != 0) {
            MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_PORT_MODBUS5, IVRA_MSG_PORT_MB_WRITE, 0, static_cast<u16>(uLen));
            if (pstMsg != nullptr) {
                if (uLen > 0) {
                    memcpy(IVRA_MsgPayload(pstMsg), pData + uAt, uLen);
                }
                (void)pUnit->ProcEquipMsg(pstMsg);
                IVRA_MsgFree(pstMsg);
            }
        } else {
            pUnit->DecodeBlock(static_cast<u8>((u8Pick >> 2) % s_pRig->au8Blocks[u8Unit]), pData + uAt,
                               static_cast<u16>(uLen));
        }
        uAt += uLen;
        (void)pUnit->Run();
    }
    Drain();
    return 0;
}
