/*
 * Adapts the shared Modbus unit engine to one TCUC: Run advances the engine's timing and queries
 * by a step per call, and the engine hands decoded registers back through the Store and On
 * methods. These keep the raw values as signals and derive others from them, such as presence
 * flags, version text and battery checks. In the other direction SetSig turns a signal value into
 * register writes, whose outcome for the clock returns through OnMultiDone or OnMultiError. A
 * communication failure marks the measured values invalid until new answers replace them. Init
 * must succeed before Run, since nearly all state lives in the signals it creates.
 */
#include "tcuc_equip.h"

#include <cstring>
#include <initializer_list>

#include "equip_sig_access.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"
#include "qta.h"

#define LOG_TC(module, level, ...) IVRA_LogPrint((module), (level), "tcuc_equip", __LINE__, __VA_ARGS__)

namespace {
constexpr u16 kRegClock = 0x704D;
constexpr u16 kRegReset = 0x8003;
constexpr u16 kResetTimeout = 12;
constexpr u16 kSigClock = 0x2078;
constexpr u16 kSigClockText = 0x2128;
constexpr float kInvalidVolts = 32767.0f;
constexpr u32 kInvalidRaw = 0xFFFF;
/* the settings re-applied when the unit reports itself unconfigured */
constexpr u16 kReapply[] = {0x2005, 0x2006, 0x2007, 0x2009, 0x2010, 0x2044, 0x2045, 0x2095};

// Gives the position within a kind, so numbers repeat: 36 and 53 both give 1, and 56 gives 4.
// UnitIndexOf below keeps the two ranges apart instead. Other slots give 0.
u16 KindIndexOf(u16 u16Slot)
{
    if (u16Slot == 36 || u16Slot == 37) {
        return static_cast<u16>(u16Slot - 35);
    }
    if (u16Slot >= 53 && u16Slot <= 56) {
        return static_cast<u16>(u16Slot - 52);
    }
    return 0;
}

/* 1 and 2 for the addresses 36 and 37, 3 to 6 for 53 to 56 */
u16 UnitIndexOf(u16 u16Address)
{
    if (u16Address == 36 || u16Address == 37) {
        return static_cast<u16>(u16Address - 35);
    }
    if (u16Address >= 53 && u16Address <= 56) {
        return static_cast<u16>(u16Address - 50);
    }
    return 0;
}
}  // namespace

CTcuc::CTcuc(const EquipInfo *pstInfo, u16 u16PortModule, u32 u32MemHandle)
    : CMbUnitEquip(pstInfo, u32MemHandle, u16PortModule, g_stTcucMaps),
      m_u16EquipId(pstInfo->u16EquipId),
      m_u16KindIndex(KindIndexOf(pstInfo->u16Ordinal))
{
}

CTcuc::~CTcuc() { FreeLabelBuffer(); }

u16 CTcuc::Init(u8 u8Address)
{
    EngineInit(u8Address);
    // Makes the first read of register 0x9000 re-apply the settings, whatever value it returns.
    m_u8FirstRead = 1;
    m_u8FirstPassDone = 0;
    m_u16SystemTick = 0;
    m_u16UnitIndex = UnitIndexOf(u8Address);
    m_stBatt = TcucBattState{};
    m_u32RememberedType = 0;
    RestartLabels();
    /* without its signals the unit cannot run: the first failure ends the initialisation */
    u16 u16Ret = InitEquipData(g_astTcucSigs, TCUC_SIG_NUM, 1, g_pTcucRelTable);
    if (u16Ret != 0) {
        LOG_TC(0, IVRA_LOG_ERR, "InitEquipData fail");
        return u16Ret;
    }
    u16Ret = InitEquipAlarmData(g_astTcucAlarms, TCUC_ALARM_NUM, 1, nullptr);
    if (u16Ret != 0) {
        LOG_TC(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, "InitEquipAlarmData fail");
        return u16Ret;
    }
    (void)EquipSetU32(this, TCUC_SIG_ADDR, u8Address);
    // With state 0 this only stores the communication state; the invalidation is for state 1.
    FailureUpdate(0);
    (void)EquipSetU32(this, 0x2141, m_u16KindIndex);
    (void)EquipSetU32(this, 0x1119, (u8Address >= 53 && u8Address <= 56) ? 1 : 0);
    return 0;
}

u16 CTcuc::Run()
{
    ExceptionWindow();
    StepNoAnswer();
    (void)StepLevelTick();
    StepWait();
    StepQuery();
    // Counts before comparing, so the system's settings are mirrored on every 601st run.
    if (++m_u16SystemTick > 600) {
        SystemMirror();
        m_u16SystemTick = 0;
    }
    TypeWatch();
    LabelStep();
    return 0;
}

/* ---- failure ---- */

void CTcuc::FailureUpdate(u8 u8State)
{
    (void)EquipSetU32(this, TCUC_SIG_COMM, u8State);
    // States other than 1 are only recorded; the engine enters failure and the values are
    // withdrawn for 1 alone.
    if (u8State != 1) {
        return;
    }
    EnterFailure();
    (void)EquipSetU32(this, 0x1081, 0);
    (void)EquipSetU32(this, 0x1082, 0);
    /* values outside the signals' ranges: stored as invalid */
    for (u16 u16Sig : {0x1012, 0x1013, 0x1118}) {
        (void)EquipSetFloat(this, u16Sig, kInvalidVolts);
    }
    for (u16 u16Sig = 0x1085; u16Sig <= 0x1104; ++u16Sig) {
        // The ids use decimal digits only, so those ending in A to F are passed over, as between
        // 0x1089 and 0x1090.
        if ((u16Sig & 0xF) <= 9) {
            (void)EquipSetFloat(this, u16Sig, kInvalidVolts);
        }
    }
    for (u16 u16Sig = 0x1031; u16Sig <= 0x1036; ++u16Sig) {
        (void)EquipSetU32(this, u16Sig, kInvalidRaw);
    }
    (void)EquipSetU32(this, 0x1004, kInvalidRaw);
}

void CTcuc::OnRecovered()
{
    (void)EquipSetU32(this, TCUC_SIG_COMM, 0);
    // The labels are read again because a different unit may answer after the break. Measured
    // values stay invalid until they are next decoded.
    RestartLabels();
}

void CTcuc::OnPassDone()
{
    // Acts once per Init: later passes, also those after a failure, leave 0x2140 alone.
    if (m_u8FirstPassDone == 0) {
        m_u8FirstPassDone = 1;
        (void)EquipSetU32(this, 0x2140, 1);
    }
}

void CTcuc::OnGoodAnswer(u8 u8Slave) { (void)EquipSetU32(this, 0x1084, u8Slave); }

// One decoded read shows that the unit answers again, so the attempts limited in OnErrorAnswer
// start afresh.
void CTcuc::OnReadDecoded() { m_u32ResetAttempts = 0; }

/* ---- decoding ---- */

void CTcuc::StoreText(u16 u16Sig, const u8 *pu8Text, u16 u16Len)
{
    // Stored first, because the model is then read back from its signal. The zeroed buffer makes
    // an unreadable model compare as a different one.
    CMbUnitEquip::StoreText(u16Sig, pu8Text, u16Len);
    char acModel[10] = {};
    (void)GetSigValue(0x1003, acModel);
    (void)EquipSetU32(this, 0x1117, (memcmp(acModel, "TCDC", 4) == 0) ? 1 : 0);
}

void CTcuc::StoreU16(u16 u16Reg, u16 u16Sig, u16 u16Value)
{
    if (u16Reg == 0x6012) {
        /* the hardware version is a 2-byte signal */
        (void)SetSigValue(u16Sig, &u16Value);
        return;
    }
    CMbUnitEquip::StoreU16(u16Reg, u16Sig, u16Value);
    if (u16Reg >= 0x9015 && u16Reg <= 0x901A) {
        // Registers 0x9015 to 0x901A become fans 1 to 6, with speeds at 0x1031 to 0x1036 and
        // presence flags at 0x111A to 0x111F. A raw 0xFFFF means no fan and clears the flag.
        const u16 u16Fan = static_cast<u16>(u16Reg - 0x9014);
        if (u16Value == 0xFFFF) {
            (void)EquipSetU32(this, static_cast<u16>(0x1119 + u16Fan), 0);
        } else {
            (void)EquipSetU32(this, static_cast<u16>(0x1030 + u16Fan), u16Value);
            (void)EquipSetU32(this, static_cast<u16>(0x1119 + u16Fan), 1);
        }
    } else if (u16Reg == 0x6013) {
        static const char kHex[] = "0123456789ABCDEF";
        // Only the low 12 bits are shown, one hex digit each: 0x0123 gives "123". With its
        // terminator the text fills exactly the four bytes that GetInfoItem reads.
        const char acText[4] = {kHex[(u16Value >> 8) & 0xF], kHex[(u16Value >> 4) & 0xF], kHex[u16Value & 0xF], 0};
        (void)SetSigValue(0x1116, acText);
    } else if (u16Reg == 0x9000 && (u16Value == 0 || m_u8FirstRead != 0)) {
        // Cleared before the settings go out, so that later reads re-apply them only when the unit
        // reports 0.
        m_u8FirstRead = 0;
        (void)EquipSetU32(this, 0x2095, 1);
        ReapplySettings();
    }
}

void CTcuc::VentTemperature(u16 u16Raw, u16 u16Temp, u16 u16Second, u16 u16State)
{
    // Both marks mean no temperature, but they differ in the state signal: 0x7FFE gives 1, 0x7FFF
    // gives 0. A second id of 0 means there is no copy to keep.
    if (u16Raw == 0x7FFF || u16Raw == 0x7FFE) {
        (void)SetSigInvalid(u16Temp);
        if (u16Second != 0) {
            (void)SetSigInvalid(u16Second);
        }
        (void)EquipSetU32(this, u16State, (u16Raw == 0x7FFE) ? 1 : 0);
        return;
    }
    // The cast to a signed type comes first, so 0xFFF6 becomes -10 and not 65526.
    const float fValue = static_cast<float>(static_cast<s16>(u16Raw));
    (void)EquipSetFloat(this, u16Temp, fValue);
    if (u16Second != 0) {
        (void)EquipSetFloat(this, u16Second, fValue);
    }
    (void)EquipSetU32(this, u16State, 1);
}

void CTcuc::StoreS16(u16 u16Reg, u16 u16Sig, u16 u16Raw, u8 u8Scale)
{
    // The base must store the tap first, since BatteryCheck reads all voltages back from the
    // signals.
    CMbUnitEquip::StoreS16(u16Reg, u16Sig, u16Raw, u8Scale);
    if (u16Reg == 0x9002) {
        VentTemperature(u16Raw, 0x1012, 0x1118, 0x1120);
    } else if (u16Reg == 0x9003) {
        VentTemperature(u16Raw, 0x1013, 0, 0x1121);
    } else if (u16Reg >= 0x9006 && u16Reg <= 0x9013) {
        BatteryCheck();
    }
}

/* ---- writes ---- */

void CTcuc::ReapplySettings()
{
    // Nothing is re-applied, not even the clock, unless 0x2142 is 1.
    if (EquipGetU32(this, 0x2142) != 1) {
        return;
    }
    for (u16 u16Sig : kReapply) {
        u32 u32Value = 0;
        // A setting without a readable value is left out, so the unit never receives the 0 the
        // variable starts with.
        if (GetSigValue(u16Sig, &u32Value) == 0) {
            (void)SetSig(m_u16EquipId, u16Sig, &u32Value);
        }
    }
    SysTime stNow{};
    if (IVRA_GetLocalTime(&stNow) == 0) {
        (void)WriteClock(stNow);
    }
}

u16 CTcuc::WriteClock(const SysTime &stTime)
{
    // One register per field, sent as a single write so that the unit cannot take over a
    // half-changed time.
    const u16 au16Values[6] = {stTime.u16Year, stTime.u8Month, stTime.u8Day, stTime.u8Hour, stTime.u8Minute,
                               stTime.u8Second};
    return SendMulti(kRegClock, au16Values, 6);
}

// Settings kept on this side are handled first and so work while the unit is failed. The others
// are looked up in the set map, converted and sent; the return value tells whether sending worked,
// not whether the unit accepted it.
u16 CTcuc::SetSig(u16 u16EquipId, u16 u16SigId, const void *pValue)
{
    (void)u16EquipId;
    if (pValue == nullptr) {
        return 1;
    }
    // Kept in memory only and never sent. The caller must supply four bytes.
    if (u16SigId == 0x2134 || u16SigId == 0x2135) {
        memcpy(&m_u32Private, pValue, sizeof(m_u32Private));
        return 0;
    }
    // Only marks the request; no register is written.
    if (u16SigId == TCUC_SIG_CLEAR) {
        (void)EquipSetU32(this, TCUC_SIG_MARKED, 1);
        return 0;
    }
    if (IsFailed()) {
        // The two mirrored battery settings get a plain error, as SystemMirror repeats them
        // anyway. Other settings are finished as unsuccessful.
        if (u16SigId == 0x2138 || u16SigId == 0x2139) {
            return 1;
        }
        return FinishSet(u16SigId, false);
    }
    u16 u16Ret = 0;
    const MbUnitMaps &stMaps = Maps();
    // The search goes on after a match, so a signal with several rows is written to each of their
    // registers.
    for (u16 i = 0; i < stMaps.u16SetNum; ++i) {
        const MbUnitSetRow &stRow = stMaps.pstSets[i];
        if (stRow.u16Sig != u16SigId) {
            continue;
        }
        // The clock is the exception to one value per register: its seconds are split into date
        // and time and sent as a block.
        if (u16SigId == kSigClock) {
            u32 u32Seconds = 0;
            memcpy(&u32Seconds, pValue, sizeof(u32Seconds));
            SysTime stTime{};
            QTA_SystimeSec2Time(u32Seconds, &stTime);
            u16Ret = WriteClock(stTime);
            continue;
        }
        u16 u16Raw = 0;
        u16Ret = RawValue(stRow, pValue, &u16Raw);
        // A value that RawValue rejects is not sent.
        if (u16Ret == 0) {
            u16Ret = SendSingleWrite(i, u16Raw);
        }
    }
    if (u16Ret != 0) {
        LOG_TC(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, "set sig err = %#x", u16Ret);
    }
    return u16Ret;
}

u16 CTcuc::CheckSetSigs(const void *pBlocks, u16 u16Count)
{
    (void)pBlocks;
    (void)u16Count;
    return 0;
}

void CTcuc::OnMultiDone(u16 u16Tag)
{
    // The register address serves as the tag of the block write. Both clock signals depend on that
    // one write and are finished together.
    if (u16Tag == kRegClock) {
        (void)FinishSet(kSigClock, true);
        (void)FinishSet(kSigClockText, true);
    }
}

bool CTcuc::OnMultiError(u16 u16Tag, u8 u8Result, u16 *pu16Ret)
{
    (void)u8Result;
    // Other tags are left to the caller by returning false. For the clock the error is fully dealt
    // with here, so the result is set to 0.
    if (u16Tag != kRegClock) {
        return false;
    }
    (void)FinishSet(kSigClock, false);
    (void)FinishSet(kSigClockText, false);
    *pu16Ret = 0;
    return true;
}

u16 CTcuc::SingleWriteTimeout(u16 u16Reg) const { return (u16Reg == kRegReset) ? kResetTimeout : MBU_WRITE_TIMEOUT; }

u16 CTcuc::GetUpdateProtocol(u16 *pu16Protocol)
{
    if (pu16Protocol != nullptr) {
        *pu16Protocol = 0;
    }
    return 0;
}

/* ---- information item ---- */

u16 CTcuc::GetInfoItemNum(u16 *pu16Count)
{
    if (pu16Count == nullptr) {
        return 1;
    }
    *pu16Count = 1;
    return 0;
}

u16 CTcuc::GetInfoItemLen(u16 u16ItemId, u16 *pu16Length)
{
    if (u16ItemId != 1 || pu16Length == nullptr) {
        return 1;
    }
    *pu16Length = TCUC_INFO_LEN;
    return 0;
}

// The buffer's size is not passed in, so the caller must provide the TCUC_INFO_LEN bytes that
// GetInfoItemLen reports.
u16 CTcuc::GetInfoItem(u16 u16ItemId, void *pItemArg)
{
    if (u16ItemId != 1 || pItemArg == nullptr) {
        return 1;
    }
    u8 *pu8 = static_cast<u8 *>(pItemArg);
    IVRA_PutU16LE(GetEquipId(), &pu8);
    *pu8++ = 0xB6;
    *pu8++ = 1;
    *pu8++ = 0;
    u8 *pu8Data = static_cast<u8 *>(pItemArg) + TCUC_INFO_HEAD;
    char acVer[4] = {};
    (void)GetSigValue(0x1116, acVer);
    // Offsets count from the data part: port at 0, a 1 at 2, address at 4, version length at 5,
    // version text at 8. Bytes 6 to 7, 12 to 39 and 42 to 43 are not written and keep what the
    // caller had there.
    pu8 = pu8Data;
    IVRA_PutU16LE(m_u16PortModule, &pu8);
    IVRA_PutU16LE(1, &pu8);
    *pu8++ = m_u8Address;
    *pu8++ = static_cast<u8>(strnlen(acVer, sizeof(acVer)));
    memcpy(pu8Data + 8, acVer, sizeof(acVer));
    pu8 = pu8Data + 40;
    IVRA_PutU16LE(0xFFFF, &pu8);
    pu8 = pu8Data + 44;
    IVRA_PutU32LE(0xFFFFFFFFu, &pu8);
    return 0;
}
