/*
 * The battery group's settings and controls: the checks of the test,
 * charge and battery-disconnect controls, the set handler with its linked
 * settings, the clear command, the values kept per battery type with the
 * detection of temperature-cycle batteries from the board label, and the
 * battery contactor pulses on relays 8 (close) and 9 (open).
 */
#include "batt_group_controls.h"

#include <cstring>
#include <initializer_list>

#include "batt_group_equip.h"
#include "batt_group_sampler.h"
#include "batt_histogram.h"
#include "drv_dido.h"
#include "drv_eeprom.h"
#include "equip_sig_access.h"
#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"
#include "qta.h"

#define LOG_BC(level, ...) IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, (level), __VA_ARGS__)

namespace {

constexpr u16 kSysType = 0x8001;
constexpr u16 kStateOff = 4;
constexpr u16 kRelayClose = DRV_DO_DEV_BASE + 8;
constexpr u16 kRelayOpen = DRV_DO_DEV_BASE + 9;
constexpr u16 kPulseRuns = 10;
constexpr u8 kPulseOpen = 1;
constexpr u8 kPulseClose = 2;
constexpr u16 kTcbRuns = 3000;

/* {control; the other control; its startable flag}. */
struct TestControl {
    u16 u16Sig;
    u16 u16Other;
    u16 u16Startable;
};
// The first two controls exclude each other. The third is refused while 0x2017 is 1, but does not
// itself block 0x2017.
const TestControl kTestControls[] = {{0x2017, 0x203E, 0x2089}, {0x203E, 0x2017, 0x2184}, {0x2016, 0x2017, 0x2185}};

/* {active setting; lead-acid slot; TCB slot}. */
struct Variant {
    u16 u16Active;
    u16 au16Slot[2];
};
const Variant kVariants[] = {
    {0x2007, {0x21A0, 0x21A4}}, {0x200F, {0x21AA, 0x21AB}}, {0x2011, {0x21A1, 0x21A5}}, {0x2038, {0x21A2, 0x21A6}},
    {0x2037, {0x21A3, 0x21A7}}, {0x2012, {0x21A8, 0x21A9}}, {0x2092, {0x21AC, 0x21AE}}, {0x2093, {0x21AD, 0x21AF}},
};

/* Battery type 1 (lead acid) is index 0, type 3 (TCB) index 1; others none (-1). */
int TypeIndex(u32 u32Type) { return (u32Type == 1) ? 0 : (u32Type == 3) ? 1 : -1; }

// Gives null when the manager is absent or the lookup fails, so callers have to test the result.
CIvraEquipmentBase *SystemEquip()
{
    CIvraEquipManager *pManager = GetEquipManager();
    CIvraEquipmentBase *pSystem = nullptr;
    if (pManager == nullptr || pManager->GetEquipByTypeIndex(kSysType, 1, &pSystem) != 0) {
        return nullptr;
    }
    return pSystem;
}

// Copies the bytes instead of casting the pointer, because the values in a set request follow
// items of varying length and may be unaligned.
u32 ReadU32(const void *pValue)
{
    u32 u32Value = 0;
    memcpy(&u32Value, pValue, 4);
    return u32Value;
}

float ReadF32(const void *pValue)
{
    float f = 0;
    memcpy(&f, pValue, 4);
    return f;
}

// Digits and punctuation are not letters, so HasWord finds TCB in "TCB-100" and "TCB2" but not in
// "XTCB".
bool IsLetter(u8 c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

/* True when the word occurs with no letter right before or after it. */
bool HasWord(const u8 *pu8Text, u32 u32Len, const char *pszWord)
{
    const u32 u32Word = static_cast<u32>(strlen(pszWord));
    // Adding on the left avoids an unsigned subtraction that would wrap when the text is shorter
    // than the word.
    for (u32 i = 0; i + u32Word <= u32Len; ++i) {
        if (memcmp(pu8Text + i, pszWord, u32Word) != 0) {
            continue;
        }
        const bool bBefore = i == 0 || !IsLetter(pu8Text[i - 1]);
        const bool bAfter = i + u32Word == u32Len || !IsLetter(pu8Text[i + u32Word]);
        if (bBefore && bAfter) {
            return true;
        }
    }
    return false;
}

/* A curve point's value as a float, whatever the signal's type. */
float CurveValue(CIvraEquipmentBase *pEquip, u16 u16Sig)
{
    const EquipSigDesc *pstDesc = nullptr;
    if (pEquip->GetSigDesc(u16Sig, &pstDesc) != 0 || pstDesc == nullptr) {
        return 0;
    }
    return (pstDesc->u8DataType == IVRA_TYPE_FLOAT) ? EquipGetFloat(pEquip, u16Sig)
                                                    : static_cast<float>(EquipGetU32(pEquip, u16Sig));
}

void SetCurveValue(CIvraEquipmentBase *pEquip, u16 u16Sig, u16 u16From)
{
    // Copies the raw bytes, so both signals must have the same type, and the value has to fit into
    // 8 bytes. A failed read leaves the target alone.
    u8 au8Value[8] = {};
    if (pEquip->GetSigValue(u16From, au8Value) == 0) {
        (void)pEquip->SetSigValue(u16Sig, au8Value);
    }
}

// Points count from 1, because 0x20A1 itself holds the number of points: point 1 is 0x20A2 and
// point 20 is 0x20B5.
u16 CurveCurrentSig(u32 k) { return static_cast<u16>(0x20A1 + k); }
// The time signals break after point 11 at 0x202C, as 0x202D is the battery state. Point 12 goes
// on at 0x20B6, right behind the last current.
u16 CurveTimeSig(u32 k) { return static_cast<u16>((k <= 11) ? 0x2021 + k : 0x20B5 + (k - 11)); }

}  // namespace

bool BattTcbHeadValid(const u8 au8Head[BATT_TCB_HEAD_LEN], u16 *pu16Length)
{
    // The last head byte must equal the 8-bit sum of the 15 before it, so a blank or damaged head
    // is refused before its length is used.
    if (au8Head[0] != 'a' || au8Head[1] != 'A' || ByteSum8(au8Head, 15) != au8Head[15]) {
        return false;
    }
    // The length is stored high byte first: 0x01 and 0x2C give 300. A longer text than the maximum
    // is cut, not refused.
    u16 u16Len = static_cast<u16>((au8Head[2] << 8) | au8Head[3]);
    if (u16Len > BATT_TCB_TEXT_MAX) {
        u16Len = BATT_TCB_TEXT_MAX;
    }
    *pu16Length = u16Len;
    return true;
}

// Does two jobs whose order matters: au8Signal takes the text in its own spelling first, then
// pu8Text is rewritten in place for the word search. The caller loses the original text.
u8 BattTcbTextCheck(u8 *pu8Text, u32 u32Len, u8 au8Signal[BATT_TCB_SIG_LEN])
{
    memset(au8Signal, 0, BATT_TCB_SIG_LEN);
    u32 u32Copy = (u32Len < BATT_TCB_SIG_LEN) ? u32Len : BATT_TCB_SIG_LEN;
    memcpy(au8Signal, pu8Text, u32Copy);
    const bool bCrLf = u32Len >= 2 && pu8Text[u32Len - 2] == '\r' && pu8Text[u32Len - 1] == '\n';
    if (!bCrLf) {
        /* CR, LF and the terminator, the text cut so that they fit the signal */
        if (u32Copy > BATT_TCB_SIG_LEN - 3) {
            u32Copy = BATT_TCB_SIG_LEN - 3;
        }
        au8Signal[u32Copy] = '\r';
        au8Signal[u32Copy + 1] = '\n';
        au8Signal[u32Copy + 2] = 0;
        memset(au8Signal + u32Copy + 3, 0, BATT_TCB_SIG_LEN - u32Copy - 3);
    }
    /* upper case, each run of spaces as one */
    u32 u32Out = 0;
    // Writing in place works because u32Out cannot pass i. A space is compared with the last
    // character written, so three in a row become one, as the exact comparison in HasWord
    // requires.
    for (u32 i = 0; i < u32Len; ++i) {
        char c = static_cast<char>(pu8Text[i]);
        (void)ToUpperChar(&c);
        if (c == ' ' && u32Out > 0 && pu8Text[u32Out - 1] == ' ') {
            continue;
        }
        pu8Text[u32Out++] = static_cast<u8>(c);
    }
    return (HasWord(pu8Text, u32Out, "TEMPERATURE CYCLE BATTERY") && HasWord(pu8Text, u32Out, "TCB")) ? 1 : 0;
}

// Each item is an id, a length and a value, the first two low byte first, so an item of length 4
// takes 8 bytes. The count must match the items present, as no total size is passed. No blocks
// means nothing to refuse.
u16 CBattGroupEquipment::CheckSetSigs(const void *pBlocks, u16 u16Count)
{
    if (pBlocks == nullptr) {
        return 0;
    }
    /* every controlled item is checked: one refusal refuses the whole request */
    const u8 *pu8 = static_cast<const u8 *>(pBlocks);
    u16 u16Refused = 0;
    for (u16 i = 0; i < u16Count; ++i) {
        const u16 u16Sig = static_cast<u16>(pu8[0] | (pu8[1] << 8));
        const u16 u16Len = static_cast<u16>(pu8[2] | (pu8[3] << 8));
        const u32 u32Value = (u16Len >= 4) ? ReadU32(pu8 + 4) : 0;
        pu8 += 4 + u16Len;
        if (u16Sig != 0x2017 && u16Sig != 0x203E && u16Sig != 0x2016 && u16Sig != 0x2015 && u16Sig != 0x2056) {
            continue;
        }
        if (CheckControl(u16Sig, u32Value) != 0) {
            u16Refused = 1;
        }
    }
    return u16Refused;
}

// Returns 0 to accept and nonzero to refuse. A request from the energy management module with
// u16Internal 0 skips the checks.
u16 CBattGroupEquipment::CheckControl(u16 u16Sig, u32 u32Value)
{
    SetSigRequestInfo stReq = {};
    if (GetSetSigRequest(u16Sig, &stReq) == 0 && stReq.u16Internal == 0 &&
        stReq.u16Requester == IVRA_MODULE_ENERGY_MANAGE) {
        return 0;
    }
    for (const TestControl &tc : kTestControls) {
        if (tc.u16Sig != u16Sig) {
            continue;
        }
        u16 u16Ret = 0;
        // The flag holds the value that may be set now. With flag 0, a request for 1 is refused
        // unless the control is already 1. When value and flag agree, a start is still refused
        // while the other control is on.
        if (u32Value != EquipGetU32(this, tc.u16Startable)) {
            u16Ret = (EquipGetU32(this, tc.u16Sig) == u32Value) ? 0 : 1;
        } else if (u32Value == 1 && EquipGetU32(this, tc.u16Other) == 1) {
            u16Ret = 1;
        }
        LOG_BC(IVRA_LOG_ERR, "TestCtr %d", static_cast<int>(u16Ret));
        return u16Ret;
    }
    CIvraEquipmentBase *pSystem = SystemEquip();
    if (u16Sig == 0x2015) {
        if (pSystem == nullptr) {
            LOG_BC(IVRA_LOG_ERR, "Get System Equip Piont Failed!");
            return 1;
        }
        const u32 u32Mode = EquipGetU32(pSystem, 0x2101);
        if (u32Mode == 0) {
            LOG_BC(IVRA_LOG_ERR, "Ctrl Mode %d", static_cast<int>(u32Mode));
            return 1;
        }
        u16 u16Ret = 0;
        // Same rule as for the test controls, with 0x2074 as the flag: the other value passes when
        // it changes nothing.
        if (u32Value != EquipGetU32(this, 0x2074)) {
            u16Ret = (EquipGetU32(this, 0x2015) == u32Value) ? 0 : 1;
        }
        LOG_BC(IVRA_LOG_ERR, "BC Ctr =%d", static_cast<int>(u16Ret));
        return u16Ret;
    }
    /* 0x2056 BLVD Control */
    if (pSystem == nullptr) {
        LOG_BC(IVRA_LOG_ERR, "Get System Equip Piont Failed!");
        return 1;
    }
    LOG_BC(IVRA_LOG_WRN, "Batt OnOff ");
    if (EquipGetU32(pSystem, 0x2101) == 0) {
        return 1;
    }
    // Accepts just the change of state: 1 when the battery is off, 0 in other states.
    const bool bOff = EquipGetU32(this, 0x202D) == kStateOff;
    return (bOff ? u32Value == 1 : u32Value == 0) ? 0 : 1;
}

// The index must be 0 or 1, as TypeIndex gives for types 1 and 3; its -1 has to be filtered out by
// the caller.
void CBattGroupEquipment::SaveVariants(u32 u32Index)
{
    for (const Variant &v : kVariants) {
        (void)EquipSetFloat(this, v.au16Slot[u32Index], EquipGetFloat(this, v.u16Active));
    }
}

void CBattGroupEquipment::LoadVariants(u32 u32Index)
{
    for (const Variant &v : kVariants) {
        (void)EquipSetFloat(this, v.u16Active, EquipGetFloat(this, v.au16Slot[u32Index]));
    }
    (void)EquipSetFloat(this, 0x21B7, (u32Index == 1) ? 56.3f : 55.5f);
    (void)EquipSetFloat(this, 0x21B8, (u32Index == 1) ? 52.3f : 51.5f);
}

// When the curve grows, the points that come into use may hold old values. From the old last point
// up to 20, a current may not rise and a time may not fall; an offending value takes that of the
// point before. Going upwards lets each point be compared with an already repaired one.
void CBattGroupEquipment::RepairCurve(u32 u32New)
{
    // Reads the count in force as the old one, so this has to run before the new count is stored.
    const u32 u32Old = EquipGetU32(this, 0x20A1);
    if (u32New <= u32Old || u32Old == 0) {
        return;
    }
    for (u32 k = u32Old; k <= 19; ++k) {
        if (CurveValue(this, CurveCurrentSig(k + 1)) > CurveValue(this, CurveCurrentSig(k))) {
            SetCurveValue(this, CurveCurrentSig(k + 1), CurveCurrentSig(k));
        }
        if (CurveValue(this, CurveTimeSig(k + 1)) < CurveValue(this, CurveTimeSig(k))) {
            SetCurveValue(this, CurveTimeSig(k + 1), CurveTimeSig(k));
        }
    }
}

void CBattGroupEquipment::ClearCommand(u32 u32Command)
{
    const u32 u32Channels = (m_u32FuseChannels < BATT_STRING_MAX) ? m_u32FuseChannels : BATT_STRING_MAX;
    // Requests a clear for each channel, so 12 channels give the mask 0xFFF. The case of 32 is
    // separate because shifting a 32-bit value by 32 is undefined.
    auto imbalance = [this, u32Channels]() {
        (void)EquipSetU32(this, 0x20E9, (u32Channels >= 32) ? 0xFFFFFFFFu : ((1u << u32Channels) - 1u));
        (void)EquipSetU32(this, 0x2117, 0xFF);
    };
    // Sets the request bits in 0x20EA that ResetStringLatch later works off. The signals are read
    // again in each pass, since the pass before has changed them.
    auto missing = [this, u32Channels]() {
        for (u32 i = 0; i < u32Channels; ++i) {
            (void)EquipSetU32(this, 0x20EB, EquipGetU32(this, 0x20EB) & ~(1u << i));
            BattSamplerClearPresentSeen(i);
            (void)EquipSetU32(this, 0x20EA, EquipGetU32(this, 0x20EA) | (1u << i));
        }
    };
    auto current = [this]() {
        if (EquipGetU32(this, 0x2118) != 4) {
            (void)EquipSetU32(this, 0x20C6, 0);
            LOG_BC(IVRA_LOG_ERR, "BattClr Batt Curr Imb By Web");
        }
    };
    // Command 0 runs the five clears together and 1 to 5 run one each; other values do nothing.
    switch (u32Command) {
    case 0:
        imbalance();
        missing();
        (void)EquipSetU32(this, 0x207F, 0);
        (void)EquipSetU32(this, 0x20C5, 0);
        current();
        break;
    case 1: imbalance(); break;
    case 2: (void)EquipSetU32(this, 0x207F, 0); break;
    case 3: missing(); break;
    case 4: (void)EquipSetU32(this, 0x20C5, 0); break;
    case 5: current(); break;
    default: break;
    }
}

// Connects the first strings and disconnects the rest, so a count of 3 gives indexes 0 to 2 and
// replaces whatever pattern was set before.
void CBattGroupEquipment::SetConnectedStrings(u32 u32Count)
{
    for (u32 i = 0; i < BATT_STRING_MAX; ++i) {
        (void)EquipSetU32(this, static_cast<u16>(0x20D0 + i), (i < u32Count) ? 1u : 0u);
    }
}

// Reads the same 4 bytes both as an integer and as a float; the signal decides which one is
// meaningful. Both switches run for each call, and no signal appears in both.
u16 CBattGroupEquipment::ControlSetSig(u16 u16SigId, const void *pValue)
{
    const u32 u32Value = ReadU32(pValue);
    const float fValue = ReadF32(pValue);
    const u32 u32Cells = EquipGetU32(this, 0x205B);
    /* the value of the battery type in use is kept in its slot too */
    u32 u32BattType = 0;
    const int iType = (GetSysSig(0x2022, &u32BattType) == 0) ? TypeIndex(u32BattType) : -1;
    for (const Variant &v : kVariants) {
        if (v.u16Active == u16SigId && iType >= 0) {
            (void)EquipSetFloat(this, v.au16Slot[iType], fValue);
        }
    }
    switch (u16SigId) {
    // 0x205A is the value per cell and 0x2020 the one for the whole: 24 cells at 2.25 give 54. The
    // way back is skipped for 0 cells to avoid dividing by it.
    case 0x205A:
        (void)EquipSetFloat(this, 0x2020, static_cast<float>(u32Cells) * fValue);
        break;
    case 0x2020:
        if (u32Cells != 0) {
            (void)EquipSetFloat(this, 0x205A, fValue / static_cast<float>(u32Cells));
        }
        break;
    case 0x20A1:
        LOG_BC(IVRA_LOG_ERR, "Curve->%d", static_cast<int>(u32Value));
        RepairCurve(u32Value);
        break;
    case 0x20C1: {
        u8 u8Result = 0;
        const u32 u32State = EquipGetU32(this, 0x202D);
        // Compares with the value still in force, so it catches a change from 0 to 1 and answers
        // with result 1 in the states 2 to 5.
        if (EquipGetU32(this, 0x20C1) == 0 && u32State >= 2 && u32State <= 5 && u32Value == 1) {
            u8Result = 1;
        }
        (void)FinishSetSigRequest(0x20C1, &u8Result, &u32Value, 0);
        break;
    }
    case 0x205D:
        ClearCommand(u32Value);
        break;
    case 0x2042:
        ContactorEvaluation(u32Value);
        break;
    default:
        break;
    }
    switch (u16SigId) {
    case 0x2057:
        // Switching on raises 0x2047 to 0x2049 if it lies below; a higher value is left alone.
        if (u32Value == 1 && EquipGetFloat(this, 0x2049) > EquipGetFloat(this, 0x2047)) {
            (void)EquipSetFloat(this, 0x2047, EquipGetFloat(this, 0x2049));
        }
        break;
    case 0x2083:
        for (u16 u16Sig : {0x2071, 0x2072, 0x2094, 0x2095}) {
            (void)EquipSetU32(this, u16Sig, 0);
        }
        (void)BattHistogramAdd(this, 1, BATT_HISTOGRAM_RESET);   /* entries 1..20 */
        break;
    case 0x205C:
        (void)EquipSetU32(this, 0x2059, 1);
        break;
    case 0x208C:
        (void)EquipSetU32(this, 0x208D, 1);
        break;
    case 0x200E:
        (void)EquipSetU32(this, 0x201C, (u32Value != 0) ? 1u : 0u);
        break;
    case 0x201C:
        (void)EquipSetU32(this, 0x200E, (u32Value == 1) ? 2u : 0u);
        break;
    // Only 0 and 2 have a counterpart in 0x2067, namely 0 and 1; another value leaves that signal
    // alone.
    case 0x2044:
        if (u32Value == 2) {
            (void)EquipSetU32(this, 0x2067, 1);
        } else if (u32Value == 0) {
            (void)EquipSetU32(this, 0x2067, 0);
        }
        break;
    case 0x2067:
        if (u32Value == 1) {
            (void)EquipSetU32(this, 0x2044, 2);
        } else if (u32Value == 0) {
            (void)EquipSetU32(this, 0x2044, 0);
        }
        break;
    case 0x2039: {
        SetSigRequestInfo stReq = {};
        const bool bFromMs = GetSetSigRequest(0x2039, &stReq) == 0 && stReq.u16Internal == 0 &&
                             stReq.u16Requester == IVRA_MODULE_MS_PLUGIN;
        // Pulls 0x203A down with the new value. With 0x2038 at 50 and 0x203A at 45, a new 40 makes
        // 0x203A 40, provided the request came from the MS plugin.
        if (fValue < EquipGetFloat(this, 0x2038) && EquipGetFloat(this, 0x203A) > fValue && bFromMs) {
            (void)EquipSetFloat(this, 0x203A, fValue);
        }
        break;
    }
    case 0x2001: {
        u8 u8Result = 0;
        // More strings than fuses are refused. The accepted count is spread over the connected
        // settings, from which RecountConnected derives 0x2001 again.
        if (EquipGetU32(this, 0x1070) < u32Value) {
            u8Result = 1;
        } else {
            LOG_BC(IVRA_LOG_ERR, "SigId 0x%4x->%d", 0x2001u, static_cast<int>(u32Value));
            SetConnectedStrings(u32Value);
        }
        (void)FinishSetSigRequest(0x2001, &u8Result, &u32Value, 0);
        break;
    }
    case 0x211D:
        // Takes effect while no string is connected; otherwise the count comes from the settings
        // and this value changes nothing.
        if (EquipGetU32(this, 0x2001) == 0) {
            LOG_BC(IVRA_LOG_ERR, "setsigval sigid 0x%x,val %d", 0x211Du, static_cast<int>(u32Value));
            const u32 u32Fuses = EquipGetU32(this, 0x1070);
            const u32 u32N = (u32Value < u32Fuses) ? u32Value : u32Fuses;
            SetConnectedStrings(u32N);
            (void)EquipSetU32(this, 0x2001, u32N);
        }
        break;
    case 0x2002: {
        LOG_BC(IVRA_LOG_ERR, "setsigval sigid 0x%x,val %.02f", 0x2002u, static_cast<double>(fValue));
        ApplyTotalRatedCapacity(fValue);
        break;
    }
    case 0x211E: {
        LOG_BC(IVRA_LOG_ERR, "setsigval sigid 0x%x,val %.02f", 0x211Eu, static_cast<double>(fValue));
        const u32 u32Shunts = EquipGetU32(this, 0x2100);
        const u32 u32Strings = EquipGetU32(this, 0x2001);
        // The -1 stands for no result, as with one shunt and no strings. With one shunt and 4
        // strings, 400 gives 100 per string; with 12 strings, 48 gives 4, which is raised to the
        // minimum of 5.
        float fPer = -1.0f;
        if (u32Shunts == 1 && u32Strings != 0) {
            fPer = fValue / static_cast<float>(u32Strings);
        } else if (u32Shunts >= 2) {
            fPer = fValue;
        }
        if (fPer >= 0.0f) {
            fPer = (fPer < 5.0f) ? 5.0f : (fPer > 10000.0f) ? 10000.0f : fPer;
            (void)EquipSetFloat(this, 0x2002, fPer);
        }
        break;
    }
    default:
        break;
    }
    return 0;
}

// Starts a pulse on the close or open relay; ContactorPulse ends it. Running once also lets
// FuseBreakDetection begin.
void CBattGroupEquipment::ContactorEvaluation(u32 u32Reason)
{
    m_u8ContactorEvaluated = 1;
    // Opening needs a reason other than 6, the off state and 0x2080 at 1 together. Whatever breaks
    // this closes at once and restarts the count of open verdicts. The opposite relay is released
    // first, so both are not driven together.
    if (u32Reason == 6 || EquipGetU32(this, 0x202D) != kStateOff || EquipGetU32(this, 0x2080) != 1) {
        m_u8OffDebounce = 0;
        (void)DRV_DoWrite(kRelayOpen, 0);
        (void)DRV_DoWrite(kRelayClose, 1);
        m_u8PulseKind = kPulseClose;
    } else {
        // The first two open verdicts in a row change no relay and leave a running pulse alone;
        // the third one opens.
        if (++m_u8OffDebounce < 3) {
            return;
        }
        m_u8OffDebounce = 0;
        (void)DRV_DoWrite(kRelayClose, 0);
        (void)DRV_DoWrite(kRelayOpen, 1);
        m_u8PulseKind = kPulseOpen;
    }
    m_u16PulseCountdown = kPulseRuns;
}

void CBattGroupEquipment::ContactorPulse()
{
    if (m_u16PulseCountdown > 0) {
        --m_u16PulseCountdown;
    }
    // The pulse kind makes this happen once per pulse: it is cleared here, so idle runs with a
    // countdown of 0 do not write the relays.
    if (m_u8PulseKind != 0 && m_u16PulseCountdown == 0) {
        (void)DRV_DoWrite(kRelayClose, 0);
        (void)DRV_DoWrite(kRelayOpen, 0);
        m_u8PulseKind = 0;
    }
}

// Returns 1 for a temperature-cycle label, 0 for another text or an unreadable or invalid head,
// and 255 when memory or the text is not available. The label text goes to 0x10F9 whichever type
// it shows.
u8 CBattGroupEquipment::ReadTcbLabel()
{
    u8 au8Head[BATT_TCB_HEAD_LEN] = {};
    u16 u16Len = 0;
    if (DRV_EepromRead(BATT_TCB_DEV, BATT_TCB_HEAD_OFFSET, au8Head, BATT_TCB_HEAD_LEN) != BATT_TCB_HEAD_LEN ||
        !BattTcbHeadValid(au8Head, &u16Len)) {
        return 0;
    }
    u8 *pu8Text = static_cast<u8 *>(QTA_MemAlloc_F(m_u32MemHandle, 0, u16Len + 3u, __FILE__, __LINE__));
    if (pu8Text == nullptr) {
        return 255;
    }
    const i32 i32Got = DRV_EepromRead(BATT_TCB_DEV, BATT_TCB_TEXT_OFFSET, pu8Text, u16Len);
    // The signed comparison catches a short read as well as a negative result. The buffer has to
    // be freed on this path too.
    if (i32Got < static_cast<i32>(u16Len)) {
        QTA_MemFree_F(m_u32MemHandle, pu8Text, __FILE__, __LINE__);
        return 255;
    }
    u8 au8Signal[BATT_TCB_SIG_LEN];
    const u8 u8Result = BattTcbTextCheck(pu8Text, u16Len, au8Signal);
    (void)SetSigValue(0x10F9, au8Signal);
    QTA_MemFree_F(m_u32MemHandle, pu8Text, __FILE__, __LINE__);
    return u8Result;
}

// Looks at the label first and then at 0x1004 of each string; with no sign of a temperature-cycle
// battery the type becomes 1. A nonzero 0x259A switches the detection off.
void CBattGroupEquipment::DetectTcb()
{
    CIvraEquipmentBase *pSystem = SystemEquip();
    if (pSystem == nullptr || EquipGetU32(pSystem, 0x259A) != 0) {
        return;
    }
    const u32 u32Old = EquipGetU32(pSystem, 0x2022);
    bool bDetected = false;
    for (u32 i = 0; i < 3 && !bDetected; ++i) {
        bDetected = ReadTcbLabel() == 1;
    }
    CIvraEquipManager *pManager = GetEquipManager();
    const u16 u16Strings = (pManager != nullptr) ? pManager->GetTypeEquipNum(BATT_STRING_TYPE) : 0;
    // Without a manager the count is 0, so the loop does not reach the pointer.
    for (u16 n = 1; n <= u16Strings && !bDetected; ++n) {
        CIvraEquipmentBase *pString = nullptr;
        if (pManager->GetEquipByTypeIndex(BATT_STRING_TYPE, n, &pString) == 0 && EquipGetU32(pString, 0x1004) == 1) {
            bDetected = true;
        }
    }
    const u32 u32New = bDetected ? 3u : 1u;
    if (u32New == u32Old) {
        return;
    }
    (void)EquipSetU32(pSystem, 0x293F, u32Old);
    // The active values must be saved under the old type before LoadVariants overwrites them. From
    // 1 to 3, slot 0 is filled and slot 1 loaded. Another old type has no slot, so its values are
    // not kept.
    if (TypeIndex(u32Old) >= 0) {
        SaveVariants(static_cast<u32>(TypeIndex(u32Old)));
    }
    (void)EquipSetU32(pSystem, 0x2022, u32New);
    LoadVariants(static_cast<u32>(TypeIndex(u32New)));
    IVRA_LOG(IVRA_MODULE_SYSTEM, IVRA_LOG_ERR, "BTS %#x->%#x", static_cast<unsigned>(u32Old), static_cast<unsigned>(u32New));
}

void CBattGroupEquipment::ControlsRunStep()
{
    /* 7, 8: the contactor every 20 runs outside equipment test, its pulses every run; a pulse
     * started in this run is counted from the next one, so that it lasts its 10 runs (1 s) */
    if (g_u32EtModeActive == 0 && ++m_u16ContactorCycle >= 20) {
        m_u16ContactorCycle = 0;
        const u16 u16Before = m_u16PulseCountdown;
        ContactorEvaluation(EquipGetU32(this, 0x2042));
        // A fresh pulse leaves here with 10; the following runs count 9 down to 0, and the tenth
        // releases the relays. An open verdict still being counted starts no pulse and goes on to
        // ContactorPulse.
        if (m_u16PulseCountdown == kPulseRuns && u16Before != kPulseRuns) {
            return;
        }
    }
    ContactorPulse();
}

// Spaces the detection out to one in 3000 calls, since it may read the label three times and visit
// the strings.
void CBattGroupEquipment::TcbRunStep()
{
    if (++m_u16TcbRuns >= kTcbRuns) {
        m_u16TcbRuns = 0;
        DetectTcb();
    }
}
