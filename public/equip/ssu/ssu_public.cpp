/*
 * Helpers shared by the SSU scanner and equipment classes: they build and parse CAN frames, turn
 * identity words into slot, serial and version texts, and search the manager's list by port. The
 * PV-array evaluation and the debounce keep no state of their own; the caller passes its timers or
 * counter and stores the returned signal value. The searches run through the whole type list and
 * return the last match, or null when there is none or no manager.
 */
#include "ssu_public.h"

#include "equip_sig_access.h"
#include "ivra_public.h"
#include "msg_manager.h"
#include "ssu_equipment.h"
#include "ssu_summary.h"

namespace {

// Between 20 V and 50 V, both included, neither timer moves.
constexpr float kPvLowVolt = 20.0f;
constexpr float kPvHighVolt = 50.0f;
// 24 hours of low voltage raise the fault, five minutes of high voltage clear it; both times must
// be exceeded, not just reached.
constexpr float kPvFaultSeconds = 86400.0f;
constexpr float kPvClearSeconds = 300.0f;
constexpr u8 kDebounceAnswers = 3;

bool IsAlnum(u8 c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

u8 DigitOrLetter(u32 u32Value)
{
    // 55 is 'A' - 10, so 10 gives 'A' and 35 gives 'Z'.
    return static_cast<u8>((u32Value < 10) ? '0' + u32Value : u32Value + 55u);
}

}  // namespace

u16 Ssu_SendFrame(u16 u16PortModule, u8 u8Addr, u8 u8Control, u16 u16ProtoSig, u16 u16Value, u32 u32Value)
{
    // Zeroed first, so bytes not set below go out as 0. Both values are stored under the same
    // protocol signal; queries pass 0 for them.
    CanFrame stFrame = {};
    EquipTool_CanInitFrameHead(&stFrame, SSU_PROTOCOL, u8Addr, u8Control, 8);
    stFrame.au8Head[3] = 1;
    EquipTool_CanSetSigU16(u16ProtoSig, u16Value, &stFrame);
    EquipTool_CanSetSigU32(u16ProtoSig, u32Value, &stFrame);
    return EquipTool_CanSendFrame(&stFrame, u16PortModule);
}

bool Ssu_ParseFrame(const MsgHead *pstMsg, CanRecvFrame *pstFrame)
{
    if (pstMsg == nullptr) {
        return false;
    }
    return EquipTool_CanParseFrame(pstFrame, IVRA_MsgPayload(pstMsg), pstMsg->u16PayloadLen);
}

u16 Ssu_SlotFromHwAddr(u16 u16HwAddr)
{
    const u32 u32High = u16HwAddr >> 8;
    const u32 u32Low = u16HwAddr & 0xFFu;
    // Four slots per step of the high byte, counted from 1: 0x0203 gives 4 * 2 + 3 + 1 = 12. The
    // result wraps at 8 bits, so 0x00FF gives 0; the caller checks the upper limit.
    return static_cast<u16>((((4u * u32High) & 0xFFu) + u32Low + 1u) & 0xFFu);
}

void Ssu_SerialTail(u32 u32Word, u8 *pu8Serial)
{
    // Bits 22 to 27 give character 12, bits 18 to 21 character 13, and the low 18 bits a decimal
    // number. Fields 2, 10 and 1234 give "2A001234".
    pu8Serial[12] = DigitOrLetter((u32Word >> 22) & 0x3Fu);
    pu8Serial[13] = DigitOrLetter((u32Word >> 18) & 0xFu);
    u32 u32Number = u32Word & 0x3FFFFu;
    // Filled from the right with leading zeros; 18 bits reach at most 262143, so six digits
    // suffice. No terminator is written.
    for (int i = 19; i >= 14; --i) {
        pu8Serial[i] = static_cast<u8>('0' + u32Number % 10u);
        u32Number /= 10u;
    }
}

bool Ssu_SerialPartOk(const u8 *pu8Chars)
{
    // One bad character rejects the whole part, so the caller keeps the serial characters it
    // already had.
    for (u32 i = 0; i < 6; ++i) {
        if (!IsAlnum(pu8Chars[i])) {
            return false;
        }
    }
    return true;
}

void Ssu_SwVersionText(u8 u8Major, u8 u8Minor, u8 *pu8Text)
{
    pu8Text[0] = 'V';
    // Gives a digit for 0 to 9 only. The minor number keeps its last two digits: 2 and 7 give
    // "V207", 2 and 105 give "V205".
    pu8Text[1] = static_cast<u8>(u8Major + '0');
    pu8Text[2] = static_cast<u8>('0' + (u8Minor / 10u) % 10u);
    pu8Text[3] = static_cast<u8>('0' + u8Minor % 10u);
    pu8Text[4] = 0;
}

void Ssu_HwVersionText(u8 u8Hw, u8 *pu8Text)
{
    // 1 gives 'A' and 26 gives 'Z'; 0 and anything above 26 fall back to 'A'. All five bytes are
    // written, so a reused buffer keeps no old text.
    const u32 u32Letter = u8Hw + 0x40u;
    pu8Text[0] = static_cast<u8>((u32Letter >= 'A' && u32Letter <= 'Z') ? u32Letter : 'A');
    for (u32 i = 1; i < 5; ++i) {
        pu8Text[i] = 0;
    }
}

u32 Ssu_PvStep(SsuPvTimes *pstTimes, bool bValid, float fVolt, float fElapsed, u32 u32Fault)
{
    // An invalid reading restarts both timers but leaves the fault as it was.
    if (!bValid) {
        pstTimes->fLowSeconds = 0.0f;
        pstTimes->fHighSeconds = 0.0f;
        return u32Fault;
    }
    // In the band between the limits the times are held, not cleared: 86000 s of low voltage, an
    // hour at 30 V and another 401 s low give 86401 s and the fault. Only a reading above 50 V
    // resets the low time.
    if (fVolt < kPvLowVolt) {
        pstTimes->fLowSeconds += fElapsed;
        pstTimes->fHighSeconds = 0.0f;
        if (pstTimes->fLowSeconds > kPvFaultSeconds) {
            return 1;
        }
    } else if (fVolt > kPvHighVolt) {
        pstTimes->fLowSeconds = 0.0f;
        pstTimes->fHighSeconds += fElapsed;
        if (pstTimes->fHighSeconds > kPvClearSeconds) {
            return 0;
        }
    }
    return u32Fault;
}

u32 Ssu_Debounce(u8 *pu8Count, u32 u32Signal, u32 u32Bit, bool *pbChanged)
{
    *pbChanged = false;
    // An answer equal to the signal restarts the count, so the three must be consecutive: with the
    // signal at 0, the answers 1, 1, 0, 1 change nothing, while 1, 1, 1 switch it on the third.
    // Each signal needs its own counter.
    if (u32Bit == u32Signal) {
        *pu8Count = 0;
        return u32Signal;
    }
    if (*pu8Count < kDebounceAnswers) {
        ++*pu8Count;
    }
    if (*pu8Count >= kDebounceAnswers) {
        /* the next change needs three answers of its own */
        *pu8Count = 0;
        *pbChanged = true;
        return u32Bit;
    }
    return u32Signal;
}

u16 Ssu_PortOf(CIvraEquipmentBase *pEquip)
{
    // The cast yields null for a null pointer or another class; what is neither module nor summary
    // gets 0xFFFF.
    const CSsuEquipment *pModule = dynamic_cast<CSsuEquipment *>(pEquip);
    if (pModule != nullptr) {
        return pModule->PortModule();
    }
    const CSsuSummary *pSummary = dynamic_cast<CSsuSummary *>(pEquip);
    return (pSummary != nullptr) ? pSummary->PortModule() : 0xFFFFu;
}

CIvraEquipmentBase *Ssu_FindBySig(CIvraEquipManager *pManager, u16 u16Port, u16 u16SigId, u32 u32Value)
{
    CIvraEquipmentBase *pFound = nullptr;
    if (pManager == nullptr) {
        return nullptr;
    }
    const u16 u16Num = pManager->GetTypeEquipNum(IVRA_EQUIP_TYPE_SSU);
    for (u16 i = 1; i <= u16Num; ++i) {
        CIvraEquipmentBase *pEquip = nullptr;
        if (pManager->GetEquipByTypeIndex(IVRA_EQUIP_TYPE_SSU, i, &pEquip) != 0 || Ssu_PortOf(pEquip) != u16Port) {
            continue;
        }
        // A signal that cannot be read counts as IVRA_INVALID_U32, so passing that value finds
        // modules where it is invalid.
        if (EquipGetU32(pEquip, u16SigId, IVRA_INVALID_U32) == u32Value) {
            pFound = pEquip;
        }
    }
    return pFound;
}

CIvraEquipmentBase *Ssu_FindBySlot(CIvraEquipManager *pManager, u16 u16Port, u16 u16Slot)
{
    CIvraEquipmentBase *pFound = nullptr;
    if (pManager == nullptr) {
        return nullptr;
    }
    const u16 u16Num = pManager->GetTypeEquipNum(IVRA_EQUIP_TYPE_SSU);
    for (u16 i = 1; i <= u16Num; ++i) {
        CIvraEquipmentBase *pEquip = nullptr;
        if (pManager->GetEquipByTypeIndex(IVRA_EQUIP_TYPE_SSU, i, &pEquip) != 0 || Ssu_PortOf(pEquip) != u16Port) {
            continue;
        }
        EquipInfo stInfo = {};
        // The ordinal holds the slot; 0xFFFF therefore finds the module created at the recovery
        // address.
        if (pEquip->GetEquipInfo(&stInfo) == 0 && stInfo.u16Ordinal == u16Slot) {
            pFound = pEquip;
        }
    }
    return pFound;
}

CIvraEquipmentBase *Ssu_FindSummary(CIvraEquipManager *pManager, u16 u16Port)
{
    CIvraEquipmentBase *pFound = nullptr;
    if (pManager == nullptr) {
        return nullptr;
    }
    const u16 u16Num = pManager->GetTypeEquipNum(IVRA_EQUIP_TYPE_SSU_SUMMARY);
    for (u16 i = 1; i <= u16Num; ++i) {
        CIvraEquipmentBase *pEquip = nullptr;
        EquipInfo stInfo = {};
        // Only the low byte of the port is stored in the name, so ports with a summary must differ
        // in that byte.
        if (pManager->GetEquipByTypeIndex(IVRA_EQUIP_TYPE_SSU_SUMMARY, i, &pEquip) == 0 &&
            pEquip->GetEquipInfo(&stInfo) == 0 && stInfo.au8Name[0] == static_cast<u8>(u16Port)) {
            pFound = pEquip;
        }
    }
    return pFound;
}
