/*
 * Drives one Modbus unit on top of the shared engine CMbUnitEquip: Init builds its signals and
 * alarms, then each Run advances the removal countdown, the clock check and the engine's steps.
 * Settings enter through SetSig, which looks up the register in the map rows. CheckSetSigs has to
 * see a batch before SetSig does, because it arms the pair state that makes SetSig hold two
 * temperatures back for one write. The outcome of that write arrives in OnMultiDone or
 * OnMultiError, which finish both signals and clear the pair.
 */
#include "tcux_equip.h"

#include <cstring>

#include "equip_sig_access.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"

#define LOG_TX(module, level, ...) IVRA_LogPrint((module), (level), "tcux_equip", __LINE__, __VA_ARGS__)

namespace {
// Compared with > after the increment, so runs 1 to 80 only count and run 81 sets the mark.
constexpr u16 kDeleteRuns = 80;
constexpr u16 kRegClock = 0x0400;
constexpr u16 kRegOnlyAir = 0x0461;
constexpr u16 kRegSmart = 0x0463;
constexpr u16 kRegPower = 0x0301;
constexpr u16 kPowerTimeout = 12;
constexpr u8 kResultException = 7;

struct InfoRow {
    u8 u8FileType;
    u8 u8SubKind;
    u8 u8DataKind;
};
// Item ids start at 1, so item n is row n - 1. The item count and the id checks below use a
// literal 2 and must change together with these rows.
const InfoRow kInfoRows[] = {
    {0xAB, 1, 0},
    {0xB0, 2, 0},
};
}  // namespace

CTcux::CTcux(const EquipInfo *pstInfo, u16 u16PortModule, u32 u32MemHandle)
    : CMbUnitEquip(pstInfo, u32MemHandle, u16PortModule, g_stTcuxMaps)
{
}

// The signals must exist before the address and the failure state can be written to them. The
// closing FailureUpdate(0) also invalidates the readings flagged in the map, so they start out
// invalid.
u16 CTcux::Init(u8 u8Address)
{
    EngineInit(u8Address);
    m_stOnlyAirModeTemp = TcuxModePair{};
    m_stSmartModeTemp = TcuxModePair{};
    m_u8DeletePending = 0;
    m_u16DeleteTick = 0;
    m_u8SyncArmed = 1;
    /* without its signals the unit cannot run: the first failure ends the initialisation */
    u16 u16Ret = InitEquipData(g_astTcuxSigs, TCUX_SIG_NUM, 1, g_pTcuxRelTable);
    if (u16Ret != 0) {
        LOG_TX(0, IVRA_LOG_ERR, "InitEquipData fail");
        return u16Ret;
    }
    u16Ret = InitEquipAlarmData(g_astTcuxAlarms, TCUX_ALARM_NUM, 1, nullptr);
    if (u16Ret != 0) {
        LOG_TX(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, "InitEquipAlarmData fail");
        return u16Ret;
    }
    (void)EquipSetU32(this, TCUX_SIG_ADDR, u8Address);
    FailureUpdate(0);
    return 0;
}

u16 CTcux::Run()
{
    // The countdown goes on while the unit is in failure, and a second set of the delete signal
    // does not restart it. The factory looks for the mark in CreateEquip.
    if (m_u8DeletePending != 0) {
        ++m_u16DeleteTick;
        if (m_u16DeleteTick > kDeleteRuns) {
            (void)EquipSetU32(this, TCUX_SIG_MARKED, 1);
            m_u8DeletePending = 0;
            m_u16DeleteTick = 0;
        }
    }
    StepNoAnswer();
    // The failure state is asked after StepNoAnswer. While it holds, && keeps StepLevelTick from
    // being called at all, so no clock write starts.
    if (!IsFailed() && StepLevelTick()) {
        ClockCheck();
    }
    StepWait();
    StepQuery();
    return 0;
}

/* ---- failure ---- */

void CTcux::FailureUpdate(u8 u8State)
{
    (void)EquipSetU32(this, TCUX_SIG_COMM, u8State);
    const MbUnitMaps &stMaps = Maps();
    for (u16 i = 0; i < stMaps.u16RegNum; ++i) {
        const MbUnitRegRow &stRow = stMaps.pstRegs[i];
        if (stRow.u8InvalidOnFail == 0) {
            continue;
        }
        // U32 and text rows put several registers into one signal; other rows give each register
        // its own. Register 0x0140 with span 4 covers 0x1006 to 0x1009, but 0x0166 with span 2 is
        // only 0x1016, and counting its span would wrongly invalidate 0x1017.
        const u16 u16Sigs = (stRow.u8Kind == MBU_U32 || stRow.u8Kind == MBU_TEXT) ? 1 : stRow.u8Span;
        for (u16 k = 0; k < u16Sigs; ++k) {
            (void)SetSigInvalid(static_cast<u16>(stRow.u16Sig + k));
        }
    }
    (void)EquipSetU32(this, 0x1022, 0);
    (void)EquipSetU32(this, 0x1018, 0);
    // Init passes 0 and so gets the same reset of the signals without entering failure.
    if (u8State == 1) {
        EnterFailure();
    }
}

// Clears the communication signal alone; going through FailureUpdate would invalidate the readings
// again.
void CTcux::OnRecovered() { (void)EquipSetU32(this, TCUX_SIG_COMM, 0); }

/* ---- decoding ---- */

void CTcux::StoreU16(u16 u16Reg, u16 u16Sig, u16 u16Value)
{
    /* fans the unit does not have read nothing */
    if (u16Sig >= 0x1006 && u16Sig <= 0x1009 && EquipGetU32(this, 0x1004) < static_cast<u32>(u16Sig - 0x1005)) {
        (void)SetSigInvalid(u16Sig);
        // With 0x1004 at 2, signal 0x1008 needs a count of 3 and ends here, while 0x1007 needs 2
        // and is stored.
        return;
    }
    CMbUnitEquip::StoreU16(u16Reg, u16Sig, u16Value);
}

/* ---- writes ---- */

TcuxModePair *CTcux::PairOf(u16 u16SigId, u16 *pu16First)
{
    // The result points at the live member, so callers change the pair itself. For any other
    // signal it is null and *pu16First stays untouched.
    if (u16SigId == 0x2011 || u16SigId == 0x2012) {
        *pu16First = kRegOnlyAir;
        return &m_stOnlyAirModeTemp;
    }
    if (u16SigId == 0x2013 || u16SigId == 0x2014) {
        *pu16First = kRegSmart;
        return &m_stSmartModeTemp;
    }
    return nullptr;
}

// Work goes to u16First and stop to the register after it. The same first register is the tag by
// which OnMultiDone and OnMultiError recognise the pair.
u16 CTcux::SendPair(TcuxModePair &stPair, u16 u16First)
{
    const u16 au16Values[2] = {stPair.u16Work, stPair.u16Stop};
    LOG_TX(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_INF, "u16RegBeginAddr = %#x", u16First);
    for (u16 i = 0; i < 2; ++i) {
        LOG_TX(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_INF, "pu16RegVal(%d) = %d", i, au16Values[i]);
    }
    return SendMulti(u16First, au16Values, 2);
}

u16 CTcux::SetSig(u16 u16EquipId, u16 u16SigId, const void *pValue)
{
    (void)u16EquipId;
    // Handled before the failure test, so a unit that no longer answers can still be removed.
    if (u16SigId == TCUX_SIG_DELETE) {
        m_u8DeletePending = 1;
        return 0;
    }
    if (IsFailed()) {
        return FinishSet(u16SigId, false);
    }
    u16 u16Ret = 0;
    const MbUnitMaps &stMaps = Maps();
    for (u16 i = 0; i < stMaps.u16SetNum; ++i) {
        const MbUnitSetRow &stRow = stMaps.pstSets[i];
        if (stRow.u16Sig != u16SigId) {
            continue;
        }
        u16 u16Raw = 0;
        if (RawValue(stRow, pValue, &u16Raw) != 0) {
            u16Ret = 1;
            continue;
        }
        u16 u16First = 0;
        TcuxModePair *pstPair = PairOf(u16SigId, &u16First);
        // Only a pair armed by CheckSetSigs is collected here; a temperature set on its own takes
        // the single write below.
        if (pstPair != nullptr && pstPair->u8Pending != 0) {
            if (u16SigId == 0x2011 || u16SigId == 0x2013) {
                pstPair->u16Work = u16Raw;
            } else {
                pstPair->u16Stop = u16Raw;
            }
            // Zero means the value has not arrived yet. If raw 380 comes for 0x2011, stop is still
            // 0 and nothing is sent; when 330 follows for 0x2012, both go out in one write.
            if (pstPair->u16Work != 0 && pstPair->u16Stop != 0) {
                u16Ret = SendPair(*pstPair, u16First);
            }
            continue;
        }
        u16Ret = SendSingleWrite(i, u16Raw);
    }
    if (u16Ret != 0) {
        LOG_TX(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, "set sig err = %#x", u16Ret);
    }
    return u16Ret;
}

u16 CTcux::CheckSetSigs(const void *pBlocks, u16 u16Count)
{
    // A pair needs two blocks, so a shorter batch has nothing to arm.
    if (pBlocks == nullptr || u16Count < 2) {
        return 0;
    }
    bool abSeen[4] = {};
    const u8 *pu8 = static_cast<const u8 *>(pBlocks);
    for (u16 i = 0; i < u16Count; ++i) {
        u16 u16Sig = 0;
        u16 u16Len = 0;
        IVRA_GetU16LE(&pu8, &u16Sig);
        IVRA_GetU16LE(&pu8, &u16Len);
        // Each block is a signal id, a length and that many value bytes; the value is skipped
        // because only the presence of the ids matters here.
        pu8 += u16Len;
        if (u16Sig >= 0x2011 && u16Sig <= 0x2014) {
            abSeen[u16Sig - 0x2011] = true;
        }
    }
    struct PairCheck {
        bool bBoth;
        TcuxModePair *pstPair;
        const char *pszFail;
        const char *pszOk;
    };
    const PairCheck astChecks[2] = {
        {abSeen[0] && abSeen[1], &m_stOnlyAirModeTemp, "m_stOnlyAirModeTemp!! Comm Fail\n", "m_stOnlyAirModeTemp!!\n"},
        {abSeen[2] && abSeen[3], &m_stSmartModeTemp, "m_stSmartModeTemp!! Comm Fail\n", "m_stSmartModeTemp!!\n"},
    };
    for (const PairCheck &stCheck : astChecks) {
        // A half-given pair is not armed, so its one temperature is written singly.
        if (!stCheck.bBoth) {
            continue;
        }
        *stCheck.pstPair = TcuxModePair{};
        if (IsFailed()) {
            LOG_TX(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_INF, "%s", stCheck.pszFail);
            return 1;
        }
        stCheck.pstPair->u8Pending = 1;
        // OnMultiError resends only while this is still 2, which allows exactly one repeat.
        stCheck.pstPair->u8Resend = 2;
        LOG_TX(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_INF, "%s", stCheck.pszOk);
    }
    return 0;
}

void CTcux::OnMultiDone(u16 u16Tag)
{
    if (u16Tag == kRegClock) {
        LOG_TX(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, "Sync Time ok!");
        // Disarmed only once the write has succeeded, so a failed one can be tried again within
        // the same minute.
        m_u8SyncArmed = 0;
        return;
    }
    const u16 u16Sig = (u16Tag == kRegOnlyAir) ? 0x2011 : (u16Tag == kRegSmart) ? 0x2013 : 0;
    if (u16Sig == 0) {
        return;
    }
    (void)FinishSet(u16Sig, true);
    (void)FinishSet(static_cast<u16>(u16Sig + 1), true);
    u16 u16First = 0;
    *PairOf(u16Sig, &u16First) = TcuxModePair{};
}

// Returns true when the error was dealt with here, and false for the clock write or a pair that is
// not pending.
bool CTcux::OnMultiError(u16 u16Tag, u8 u8Result, u16 *pu16Ret)
{
    const u16 u16Sig = (u16Tag == kRegOnlyAir) ? 0x2011 : (u16Tag == kRegSmart) ? 0x2013 : 0;
    u16 u16First = 0;
    TcuxModePair *pstPair = (u16Sig != 0) ? PairOf(u16Sig, &u16First) : nullptr;
    if (pstPair == nullptr || pstPair->u8Pending == 0) {
        return false;
    }
    *pu16Ret = 0;
    // An exception result ends the pair at once. Any other error first lowers the counter from 2
    // to 1 and resends; the next one finds 1 and reports both signals as failed.
    if (u8Result == kResultException || pstPair->u8Resend != 2) {
        (void)FinishSet(u16Sig, false);
        (void)FinishSet(static_cast<u16>(u16Sig + 1), false);
        *pstPair = TcuxModePair{};
        return true;
    }
    --pstPair->u8Resend;
    LOG_TX(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR,
           (u16Tag == kRegOnlyAir) ? "Resend Set OnlyAir Multi Msg" : "Resend Set Smart Multi Msg");
    (void)SendPair(*pstPair, u16First);
    return true;
}

u16 CTcux::SingleWriteTimeout(u16 u16Reg) const { return (u16Reg == kRegPower) ? kPowerTimeout : MBU_WRITE_TIMEOUT; }

/* ---- the clock ---- */

void CTcux::ClockCheck()
{
    SysTime stNow{};
    if (IVRA_GetLocalTime(&stNow) != 0) {
        return;
    }
    // Any check outside 23:30 arms the write for the next time. Within that minute it is sent
    // until OnMultiDone disarms it, so a check at 23:30:40 does nothing if the one at 23:30:10 was
    // answered.
    if (stNow.u8Hour != 23 || stNow.u8Minute != 30) {
        m_u8SyncArmed = 1;
        return;
    }
    if (m_u8SyncArmed == 0) {
        return;
    }
    const u16 au16Values[6] = {stNow.u16Year, stNow.u8Month, stNow.u8Day, stNow.u8Hour, stNow.u8Minute,
                               stNow.u8Second};
    (void)SendMulti(kRegClock, au16Values, 6);
}

/* ---- information items ---- */

u16 CTcux::GetInfoItemNum(u16 *pu16Count)
{
    if (pu16Count == nullptr) {
        return 1;
    }
    *pu16Count = 2;
    return 0;
}

u16 CTcux::GetInfoItemLen(u16 u16ItemId, u16 *pu16Length)
{
    if (u16ItemId < 1 || u16ItemId > 2 || pu16Length == nullptr) {
        return 1;
    }
    *pu16Length = TCUX_INFO_LEN;
    return 0;
}

u16 CTcux::GetInfoItem(u16 u16ItemId, void *pItemArg)
{
    if (u16ItemId < 1 || u16ItemId > 2 || pItemArg == nullptr) {
        return 1;
    }
    const InfoRow &stRow = kInfoRows[u16ItemId - 1];
    u8 *pu8 = static_cast<u8 *>(pItemArg);
    IVRA_PutU16LE(GetEquipId(), &pu8);
    *pu8++ = stRow.u8FileType;
    *pu8++ = stRow.u8SubKind;
    *pu8++ = stRow.u8DataKind;
    u8 *pu8Data = static_cast<u8 *>(pItemArg) + TCUX_INFO_HEAD;
    const u8 au8Head[6] = {0xAB, 0x01, 0x00, 0x00, 0x30, static_cast<u8>((stRow.u8SubKind == 1) ? 0 : 6)};
    memcpy(pu8Data, au8Head, sizeof(au8Head));
    if (stRow.u8SubKind == 1) {
        // The 8-byte head, 8 data bytes and these 32 make 48, so the cleared run ends exactly at
        // TCUX_INFO_LEN; the caller's buffer must be that long.
        memset(pu8Data + 8, 0, 32);
    }
    return 0;
}
