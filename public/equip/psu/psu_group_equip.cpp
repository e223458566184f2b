#include "psu_group_equip.h"

#include <cmath>
#include <cstring>
#include <new>

#include "equip_elabel.h"
#include "equip_sig_access.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"
#include "psu_can_equip.h"

#define LOG_PG(level, ...) IVRA_LogPrint(IVRA_MODULE_EQUIP_MANAGER, (level), "psu_group", __LINE__, __VA_ARGS__)

namespace {

constexpr float kTiny = 1e-5f;
constexpr u16 kSlotAssign[PSG_SLOTS] = {0x2018, 0x2019, 0x201A, 0x201B, 0x201C, 0x201D,
                                        0x201E, 0x201F, 0x2020, 0x2021, 0x2035, 0x2036};
constexpr u16 kSlotIndicator[PSG_SLOTS] = {0x2025, 0x2026, 0x2027, 0x2028, 0x2029, 0x202A,
                                           0x202B, 0x202C, 0x202D, 0x202E, 0x2037, 0x2038};

enum SummaryKind : u32 { kSum = 1, kAverage = 2, kMax = 3, kMin = 4 };
struct SummaryRow {
    u16 u16GroupSig;
    u16 u16PsuSig;
    u32 u32Kind;
};
const SummaryRow kSummaries[] = {
    {0x1001, 0x1008, kSum}, {0x1058, 0x1053, kSum}, {0x1002, 0x1011, kMax}, {0x100D, 0x100F, kSum},
    {0x100C, 0x100D, kMax}, {0x100F, 0x1023, kSum}, {0x1006, 0x1004, kMax}, {0x1007, 0x1005, kMax},
    {0x1008, 0x1006, kMax}, {0x1009, 0x1024, kSum}, {0x100A, 0x1025, kSum}, {0x100B, 0x1026, kSum},
    {0x105B, 0x1019, kMax}, {0x105C, 0x101A, kMax}, {0x105D, 0x101B, kMax}, {0x1046, 0x1037, kSum},
    {0x1051, 0x1001, kSum}, {0x1055, 0x1003, kMax}, {0x1056, 0x1003, kMin},
};
/* The summed signals whose sum passes the jump filter, one window each. */
constexpr u16 kFiltered[PSG_FILTERS] = {0x1001, 0x100F, 0x1009, 0x100A, 0x100B, 0x100D, 0x1046};

bool FloatValid(float f)
{
    u32 u32Bits = 0;
    memcpy(&u32Bits, &f, 4);
    return u32Bits != IVRA_INVALID_FLOAT;
}

/* A signal's value as a float by its data type; false when absent or invalid. */
bool ReadAsFloat(CIvraEquipmentBase *pEquip, u16 u16SigId, float *pfOut)
{
    u8 au8Value[4] = {};
    const EquipSigDesc *pstDesc = nullptr;
    if (pEquip == nullptr || pEquip->GetSigValueAndDesc(u16SigId, au8Value, &pstDesc) != 0 || pstDesc == nullptr ||
        IVRA_IsValidValue(pstDesc->u8DataType, au8Value) == 0) {
        return false;
    }
    if (pstDesc->u8DataType == IVRA_TYPE_FLOAT) {
        memcpy(pfOut, au8Value, 4);
        return !std::isnan(*pfOut);
    }
    u32 u32Value = 0;
    memcpy(&u32Value, au8Value, 4);
    *pfOut = static_cast<float>(u32Value);
    return true;
}

/* Stores a float in the group signal's own data type. */
void StoreAsType(CIvraEquipmentBase *pEquip, u16 u16SigId, float fValue)
{
    const EquipSigDesc *pstDesc = nullptr;
    if (pEquip->GetSigDesc(u16SigId, &pstDesc) != 0 || pstDesc == nullptr) {
        return;
    }
    if (pstDesc->u8DataType == IVRA_TYPE_FLOAT) {
        (void)EquipSetFloat(pEquip, u16SigId, fValue);
    } else {
        (void)EquipSetU32(pEquip, u16SigId, (fValue > 0.0f) ? static_cast<u32>(fValue) : 0u);
    }
}

/* 2 invalid, 3 a jump from the reference, 1 consistent. */
u32 CheckJump(float v, float r)
{
    if (!FloatValid(v) || std::isnan(v)) {
        return 2;
    }
    const float d = std::fabs(v - r);
    if ((r <= 10.0f && d > 2.0f) || (r > 10.0f && d > 0.2f * r)) {
        return 3;
    }
    return 1;
}

/* Mean of the newest values taken from the end while they are at least 1e-5. */
float Newest(const float *pf, u32 *pu32Count)
{
    float fSum = 0.0f;
    u32 u32N = 0;
    for (int i = 5; i >= 0 && pf[i] >= kTiny; --i) {
        fSum += pf[i];
        ++u32N;
    }
    *pu32Count = u32N;
    return (u32N == 0) ? 0.0f : fSum / static_cast<float>(u32N);
}

void ShiftIn(float *pf, float v)
{
    memmove(pf, pf + 1, 5 * sizeof(float));
    pf[5] = v;
}

}  // namespace

CEquipPsuGroup::CEquipPsuGroup(const EquipInfo *pstInfo, u32 u32MemHandle)
    : CIvraEquipmentBase(pstInfo, u32MemHandle), m_uiMemHandle(u32MemHandle)
{
}

CEquipPsuGroup::~CEquipPsuGroup()
{
    delete[] m_pEntries;
    m_pEntries = nullptr;
    m_pSysSigCfg = nullptr;
}

u16 CEquipPsuGroup::Init(const PsuSysSigCfg *pstSys)
{
    if (InitEquipData(g_astPsuGroupSigs, PSG_SIG_NUM, 1, g_pPsuGroupRelTable) != 0 ||
        InitEquipAlarmData(g_astPsuGroupAlarms, PSG_ALARM_NUM, 1, nullptr) != 0) {
        return 1;
    }
    m_pSysSigCfg = pstSys;
    (void)EquipElabel_DeleteFile(PSU_ELABEL_FILE);
    return 0;
}

void CEquipPsuGroup::SetLink(u32 u32LinkType, u32 u32PortModule)
{
    m_uiLinkType = u32LinkType;
    m_uiPortModule = u32PortModule;
    (void)EquipSetU32(this, PSG_SIG_LINK, u32LinkType);
}

u16 CEquipPsuGroup::GetCtrlMode()
{
    RefreshSysCopies();
    return static_cast<u16>(m_uiCtrlMode);
}

u16 CEquipPsuGroup::ProcEquipMsg(const MsgHead *pstMsg)
{
    (void)pstMsg;
    return 0;
}

u16 CEquipPsuGroup::GetUpdateProtocol(u16 *pu16Priority)
{
    (void)pu16Priority;
    return 1;
}

u16 CEquipPsuGroup::Run()
{
    if (m_uiLinkType == PSU_LINK_CAN && EquipGetU32(this, PSG_SIG_READDRESS) == 1) {
        return 0;
    }
    ControlStep();
    if ((m_uiRunCnt % 600) == 0) {
        g_u32PsuElabelBusy = 0;
    }
    const u32 u32Old = m_uiRunCnt++;
    if ((u32Old % 10) != 0) {
        return 0;
    }
    CollectTable();
    CountComm();
    RefreshSysCopies();
    SlotIndicators();
    if (SettleAllows()) {
        Summaries();
    }
    CountsAndExpected();
    CommSummary();
    AllAcFail();
    PhaseLost();
    FaultSummaries();
    ProtectSummary();
    OffAndNormal();
    CurrentLimits();
    delete[] m_pEntries;
    m_pEntries = nullptr;
    m_uiEntryNum = 0;
    return 0;
}

void CEquipPsuGroup::CollectTable()
{
    m_uiEntryNum = 0;
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager == nullptr) {
        return;
    }
    const u16 u16Num = pManager->GetTypeEquipNum(PSU_TYPE);
    if (u16Num == 0) {
        (void)EquipSetU32(this, PSG_SIG_OBJ_NUM, 0);
        return;
    }
    m_pEntries = new (std::nothrow) PsuGroupEntry[u16Num];
    if (m_pEntries == nullptr) {
        LOG_PG(IVRA_LOG_ERR, "memerr");
        return;
    }
    memset(static_cast<void *>(m_pEntries), 0, sizeof(PsuGroupEntry) * u16Num);
    u32 u32Objects = 0;
    for (u16 i = 1; i <= u16Num; ++i) {
        CIvraEquipmentBase *pPsu = nullptr;
        if (pManager->GetEquipByTypeIndex(PSU_TYPE, i, &pPsu) != 0 || pPsu == nullptr) {
            continue;
        }
        if (Psu_GetKind(pPsu) != 0) {
            ++u32Objects;
        }
        const u32 u32Comm = EquipGetU32(pPsu, PSU_SIG_COMM, IVRA_INVALID_U32);
        const u32 u32Status = EquipGetU32(pPsu, PSU_SIG_STATUS, IVRA_INVALID_U32);
        const u32 u32AcFail = EquipGetU32(pPsu, PSU_SIG_AC_FAIL, IVRA_INVALID_U32);
        const u32 u32Kind = EquipGetU32(pPsu, PSU_SIG_INPUT_KIND, IVRA_INVALID_U32);
        float fAc = 0.0f;
        const bool bAc = ReadAsFloat(pPsu, PSU_SIG_AC_VOLT, &fAc);
        (void)EquipSetU32(this, 0x105A, u32Kind);
        if (u32Comm == PSU_COMM_OK &&
            (u32Status == IVRA_INVALID_U32 || u32AcFail == IVRA_INVALID_U32 ||
             (EquipGetU32(pPsu, PSU_SIG_MS_AC_IN) == 0 && u32Kind == 0 && !bAc))) {
            continue;
        }
        PsuGroupEntry &e = m_pEntries[m_uiEntryNum++];
        e.ucPhase = static_cast<u8>(EquipGetU32(pPsu, PSU_SIG_PHASE, IVRA_INVALID_U32));
        e.ucThreePhase = static_cast<u8>(u32Kind);
        e.ucInfoHigh = static_cast<u8>(EquipGetU32(pPsu, PSU_SIG_SUPPLY_MODE, IVRA_INVALID_U32));
        e.ucCommState = static_cast<u8>(u32Comm);
        e.ucOff = static_cast<u8>(EquipGetU32(pPsu, PSU_SIG_OFF, IVRA_INVALID_U32));
        e.ucAcFail = static_cast<u8>(u32AcFail);
        e.ucLostLines = static_cast<u8>(EquipGetU32(pPsu, PSU_SIG_LOST_LINES, IVRA_INVALID_U32));
        e.ucRunStatus = static_cast<u8>(EquipGetU32(pPsu, PSU_SIG_RUN_STATUS, IVRA_INVALID_U32));
        e.uiStatus = (u32Status == IVRA_INVALID_U32) ? 0 : u32Status;
        if (!ReadAsFloat(pPsu, PSU_SIG_CURR_LIMIT, &e.fCurrLimit)) {
            e.fCurrLimit = 0.0f;
        }
        if (!ReadAsFloat(pPsu, PSU_SIG_RATED_CURR, &e.fRatedCurr)) {
            e.fRatedCurr = 0.0f;
        }
    }
    (void)EquipSetU32(this, PSG_SIG_OBJ_NUM, u32Objects);
}

void CEquipPsuGroup::CountComm()
{
    u32 au32Phase[3] = {};
    m_uiCommNum = 0;
    for (u32 i = 0; i < m_uiEntryNum; ++i) {
        const PsuGroupEntry &e = m_pEntries[i];
        if (e.ucCommState != PSU_COMM_OK) {
            continue;
        }
        ++m_uiCommNum;
        for (u32 p = 0; p < 3; ++p) {
            if (e.ucThreePhase != 0 || e.ucPhase == p) {
                ++au32Phase[p];
            }
        }
    }
    (void)EquipSetU32(this, 0x1005, m_uiCommNum);
    (void)EquipSetU32(this, 0x1015, au32Phase[0]);
    (void)EquipSetU32(this, 0x1016, au32Phase[1]);
    (void)EquipSetU32(this, 0x1017, au32Phase[2]);
}

void CEquipPsuGroup::RefreshSysCopies()
{
    CIvraEquipManager *pManager = GetEquipManager();
    CIvraEquipmentBase *pSys = nullptr;
    if (m_pSysSigCfg == nullptr || pManager == nullptr ||
        pManager->GetEquipByTypeIndex(m_pSysSigCfg->u16SysType, 1, &pSys) != 0 || pSys == nullptr) {
        return;
    }
    m_uiCtrlMode = EquipGetU32(pSys, m_pSysSigCfg->u16SigCtrlMode, m_uiCtrlMode);
    (void)EquipSetU32(this, PSG_SIG_CTRL_MODE, m_uiCtrlMode);
    m_uiAcType = EquipGetU32(pSys, m_pSysSigCfg->u16SigAcType, m_uiAcType);
    (void)EquipSetU32(this, PSG_SIG_AC_TYPE, m_uiAcType);
    m_fLoadCurrent = EquipGetFloat(pSys, m_pSysSigCfg->u16SigLoadCurr, m_fLoadCurrent);
}

void CEquipPsuGroup::SlotIndicators()
{
    if (m_uiSettleCnt <= 19) {
        return;
    }
    CIvraEquipManager *pManager = GetEquipManager();
    const u16 u16Num = (pManager != nullptr) ? pManager->GetTypeEquipNum(PSU_TYPE) : 0;
    const bool bHibernating = EquipGetU32(this, 0x2016) == 1;
    for (u16 i = 1; i <= u16Num; ++i) {
        CIvraEquipmentBase *pPsu = nullptr;
        if (pManager->GetEquipByTypeIndex(PSU_TYPE, i, &pPsu) != 0 || Psu_GetKind(pPsu) == 0) {
            continue;
        }
        const u32 u32Slot = EquipGetU32(pPsu, PSU_SIG_SLOT, 0);
        if (u32Slot < 1 || u32Slot > PSG_SLOTS || EquipGetU32(this, kSlotAssign[u32Slot - 1]) == 0) {
            continue;
        }
        auto &stInd = m_astSlotInd[u32Slot - 1];
        const u32 u32Run = EquipGetU32(pPsu, PSU_SIG_RUN_STATUS, IVRA_INVALID_U32);
        if (u32Run == 4 && !bHibernating) {
            if (stInd.u16Counter <= 19) {
                ++stInd.u16Counter;
            } else {
                stInd.u16Code = 0x55;
            }
            continue;
        }
        stInd.u16Code = (u32Run == 3) ? 0xAA : (u32Run == 1) ? 0xA5 : (u32Run == 2) ? 0x5A : 0xFF;
        stInd.u16Counter = 0;
    }
    for (u32 s = 0; s < PSG_SLOTS; ++s) {
        auto &stInd = m_astSlotInd[s];
        if (EquipGetU32(this, kSlotAssign[s]) != 0) {
            if (stInd.u16Code == 0) {
                stInd.u16Code = 0xAA;
                stInd.u16Counter = 0;
            }
        } else {
            stInd.u16Code = 0;
            stInd.u16Counter = 0;
        }
        (void)EquipSetU32(this, kSlotIndicator[s], stInd.u16Code);
    }
}

bool CEquipPsuGroup::SettleAllows()
{
    const bool bChanged = m_uiPrevCommNum != m_uiCommNum && m_uiPrevCommNum != 0 && m_uiCommNum != 0;
    LOG_PG(IVRA_LOG_WRN, "NumChange: %d [%d] (New: %d, Old: %d)", bChanged ? 1 : 0, m_uiSettleCnt, m_uiCommNum,
           m_uiPrevCommNum);
    m_uiPrevCommNum = m_uiCommNum;
    bool bRun = true;
    if (m_uiSettleCnt <= 59) {
        ++m_uiSettleCnt;
    } else if (m_uiSettleCnt == 60) {
        if (bChanged) {
            m_uiSettleCnt = 61;
            bRun = false;
        }
    } else {
        ++m_uiSettleCnt;
        if (m_uiSettleCnt <= 79) {
            bRun = false;
        } else {
            m_uiSettleCnt = 60;
        }
    }
    if (bRun && m_uiSettleCnt > 19) {
        (void)EquipSetU32(this, 0x1062, 1);
    }
    return bRun;
}

float CEquipPsuGroup::JumpFilter(u32 u32Filter, u16 u16GroupSig, float v)
{
    float *h = m_afFilter[u32Filter];
    float *c = h + 6;
    float r = 0.0f;
    if (!ReadAsFloat(this, u16GroupSig, &r)) {
        LOG_PG(IVRA_LOG_DBG, "Err");
        r = 0.0f;
    }
    if (CheckJump(v, r) == 1) {
        ShiftIn(h, v);
        memset(c, 0, 6 * sizeof(float));
    } else {
        u32 u32K = 0;
        const float a = Newest(c, &u32K);
        const u32 u32Check = CheckJump(v, a);
        if (u32K != 0 && u32Check != 1) {
            memset(c, 0, 5 * sizeof(float));
            c[5] = v;
        } else {
            ShiftIn(c, v);
        }
        if (c[0] > kTiny || (u32Check == 1 && v < kTiny)) {
            memcpy(h, c, 6 * sizeof(float));
            memset(c, 0, 6 * sizeof(float));
        }
    }
    u32 u32N = 0;
    return Newest(h, &u32N);
}

void CEquipPsuGroup::Summaries()
{
    CIvraEquipManager *pManager = GetEquipManager();
    const u16 u16Num = (pManager != nullptr) ? pManager->GetTypeEquipNum(PSU_TYPE) : 0;
    CIvraEquipmentBase *apPsu[EQM_MAX_EQUIPS] = {};
    u16 u16Psus = 0;
    for (u16 i = 1; i <= u16Num && u16Psus < EQM_MAX_EQUIPS; ++i) {
        CIvraEquipmentBase *pPsu = nullptr;
        if (pManager->GetEquipByTypeIndex(PSU_TYPE, i, &pPsu) == 0 && pPsu != nullptr) {
            if (Psu_GetKind(pPsu) != 0 && EquipGetU32(pPsu, PSU_SIG_QUERY_STATE) == 2) {
                return;
            }
            apPsu[u16Psus++] = pPsu;
        }
    }
    const u32 au32PhaseCount[3] = {EquipGetU32(this, 0x1015), EquipGetU32(this, 0x1016), EquipGetU32(this, 0x1017)};
    for (const SummaryRow &row : kSummaries) {
        const u16 g = row.u16GroupSig;
        const bool bNoPhase = ((g == 0x1006 || g == 0x1009) && au32PhaseCount[0] == 0) ||
                              ((g == 0x1007 || g == 0x100A) && au32PhaseCount[1] == 0) ||
                              ((g == 0x1008 || g == 0x100B) && au32PhaseCount[2] == 0);
        if (m_uiCommNum == 0 || bNoPhase) {
            (void)SetSigInvalid(g);
            continue;
        }
        float fAcc = 0.0f;
        u32 u32Valid = 0;
        bool abPhase[3] = {};
        bool bAnyPhase = false;
        for (u16 i = 0; i < u16Psus; ++i) {
            float v = 0.0f;
            if (!ReadAsFloat(apPsu[i], row.u16PsuSig, &v)) {
                continue;
            }
            if (row.u32Kind == kSum || row.u32Kind == kAverage) {
                fAcc += v;
            } else if (u32Valid == 0 || (row.u32Kind == kMax ? v > fAcc : v < fAcc)) {
                fAcc = v;
            }
            ++u32Valid;
            const u32 u32Phase = EquipGetU32(apPsu[i], PSU_SIG_PHASE, IVRA_INVALID_U32);
            if (EquipGetU32(apPsu[i], PSU_SIG_MS_AC_IN) == 0 && u32Phase <= 2) {
                abPhase[u32Phase] = true;
                bAnyPhase = true;
            }
        }
        if (row.u32Kind == kSum || row.u32Kind == kAverage) {
            if (row.u32Kind == kAverage && u32Valid != 0) {
                fAcc /= static_cast<float>(u32Valid);
            }
            for (u32 f = 0; f < PSG_FILTERS; ++f) {
                if (kFiltered[f] == g) {
                    fAcc = JumpFilter(f, g, fAcc);
                }
            }
            if (g == 0x100D || g == 0x1046) {
                float fCur = 0.0f;
                if (ReadAsFloat(this, g, &fCur)) {
                    if (fAcc < 50.0f) {
                        fAcc = 0.0f;
                    } else if (std::fabs(fAcc - fCur) < 20.0f) {
                        continue;
                    }
                }
            }
            StoreAsType(this, g, fAcc);
            continue;
        }
        const bool bMs = m_uiLinkType == PSU_LINK_MS;
        const bool bInvalid = u32Valid == 0 || (g == 0x100C && fAcc < kTiny) || (bMs && g == 0x1002 && !bAnyPhase) ||
                              (bMs && g >= 0x1006 && g <= 0x1008 && !abPhase[g - 0x1006]);
        if (bInvalid) {
            (void)SetSigInvalid(g);
        } else {
            StoreAsType(this, g, fAcc);
        }
    }
}

void CEquipPsuGroup::CountsAndExpected()
{
    CIvraEquipManager *pManager = GetEquipManager();
    const u32 u32Num = (pManager != nullptr) ? pManager->GetTypeEquipNum(PSU_TYPE) : 0;
    (void)EquipSetU32(this, 0x1012, u32Num);
    const u32 u32Expected = EquipGetU32(this, PSG_SET_EXPECTED);
    if (u32Expected < u32Num && g_u32EtModeActive == 0) {
        (void)EquipSetU32(this, PSG_SET_EXPECTED, u32Num);
    }
    (void)EquipSetU32(this, 0x1028, (u32Num < EquipGetU32(this, PSG_SET_EXPECTED)) ? 1u : 0u);
}

void CEquipPsuGroup::CommSummary()
{
    u32 u32Code = 2;
    if (m_uiCommNum == m_uiEntryNum && m_uiCommNum != 0) {
        u32Code = 0;
    } else if (m_uiCommNum != 0) {
        u32Code = 1;
    }
    (void)EquipSetU32(this, 0x1026, u32Code);
}

void CEquipPsuGroup::AllAcFail()
{
    if (m_uiCommNum == 0) {
        return;
    }
    u32 u32New = 1;
    for (u32 i = 0; i < m_uiEntryNum; ++i) {
        if (m_pEntries[i].ucCommState == PSU_COMM_OK && m_pEntries[i].ucAcFail == 0) {
            u32New = 0;
        }
    }
    const u32 u32Hold = (EquipGetU32(this, PSG_SIG_OBJ_NUM) * ((m_uiLinkType == PSU_LINK_MS) ? 4u : 2u) + 60u) / 10u;
    if (EquipGetU32(this, PSG_SIG_ALL_AC_FAIL) != 1 || u32New == 1) {
        (void)EquipSetU32(this, PSG_SIG_ALL_AC_FAIL, u32New);
        m_uiAllAcFailHold = 0;
        return;
    }
    const u32 u32Before = m_uiAllAcFailHold++;
    if (u32Before >= u32Hold) {
        (void)EquipSetU32(this, PSG_SIG_ALL_AC_FAIL, 0);
        m_uiAllAcFailHold = 0;
    }
}

void CEquipPsuGroup::PhaseLost()
{
    if (m_uiAcType == 0 || m_uiAcType > 2 || EquipGetU32(this, PSG_SIG_ALL_AC_FAIL) == 1) {
        return;
    }
    u32 au32Lost[3] = {1, 1, 1};
    u32 au32Count[3] = {};
    for (u32 i = 0; i < m_uiEntryNum; ++i) {
        const PsuGroupEntry &e = m_pEntries[i];
        if (e.ucCommState != PSU_COMM_OK) {
            continue;
        }
        if (e.ucThreePhase != 0) {
            for (u32 p = 0; p < 3; ++p) {
                ++au32Count[p];
                if (e.ucAcFail != 1 && (e.ucLostLines & (1u << p)) == 0) {
                    au32Lost[p] = 0;
                }
            }
        } else if (e.ucPhase <= 2) {
            ++au32Count[e.ucPhase];
            const bool bClear = (m_uiAcType == 1) ? e.ucAcFail == 0 : e.ucLostLines == 0;
            if (bClear) {
                au32Lost[e.ucPhase] = 0;
            }
        }
    }
    if (m_uiAcType == 1) {
        const u16 au16Flags[3] = {0x1018, 0x1019, 0x1020};
        for (u32 p = 0; p < 3; ++p) {
            if (au32Count[p] != 0) {
                (void)EquipSetU32(this, au16Flags[p], au32Lost[p]);
            }
        }
        return;
    }
    u32 u32Prev = EquipGetU32(this, PSG_SIG_LINE_FAIL, 0);
    if (u32Prev == IVRA_INVALID_U32) {
        u32Prev = 0;
    }
    for (u32 p = 0; p < 3; ++p) {
        if (au32Count[p] == 0) {
            au32Lost[p] = (u32Prev >> p) & 1u;
        }
    }
    (void)EquipSetU32(this, PSG_SIG_LINE_FAIL, au32Lost[0] + 2 * au32Lost[1] + 4 * au32Lost[2]);
}

void CEquipPsuGroup::FaultSummaries()
{
    const u16 au16Flags[3] = {0x1018, 0x1019, 0x1020};
    u32 u32Faulty = 0, u32Failed = 0;
    for (u32 i = 0; i < m_uiEntryNum; ++i) {
        const PsuGroupEntry &e = m_pEntries[i];
        const bool bBad = (e.uiStatus & 0x14u) != 0 || (e.uiStatus & 0x08u) != 0;
        const bool bComm = e.ucCommState == PSU_COMM_OK;
        if (bComm && bBad) {
            ++u32Faulty;
        }
        const bool bPhaseOk = e.ucThreePhase != 0 || e.ucPhase > 2 || EquipGetU32(this, au16Flags[e.ucPhase]) != 1;
        if ((!bComm || bBad) && bPhaseOk && (e.ucInfoHigh != 0 || e.ucAcFail != 1)) {
            ++u32Failed;
        }
    }
    (void)EquipSetU32(this, 0x1025, (u32Faulty == m_uiEntryNum && u32Faulty != 0) ? 4u : (u32Faulty != 0) ? 3u : 0u);
    if (m_uiEntryNum == 1 && EquipGetU32(this, PSG_SET_UPDATE_FAULT) == 1) {
        return;
    }
    const u32 u32Cur = EquipGetU32(this, PSG_SIG_FAULT_SUM);
    u32 u32Code = 0;
    if (m_uiEntryNum == 0 || u32Failed == 0) {
        m_uiAllLostHold = 0;
    } else if (m_uiCommNum == 0) {
        u32Code = 8;
        m_uiAllLostHold = 0;
    } else if (u32Cur == 8 && m_uiAllLostHold < 20) {
        ++m_uiAllLostHold;
        u32Code = 8;
    } else {
        m_uiAllLostHold = 0;
        u32Code = (u32Failed == 1) ? 2 : 4;
    }
    (void)EquipSetU32(this, PSG_SIG_FAULT_SUM, u32Code);
}

void CEquipPsuGroup::ProtectSummary()
{
    u32 u32Protect = 0;
    for (u32 i = 0; i < m_uiEntryNum; ++i) {
        if (m_pEntries[i].ucCommState == PSU_COMM_OK && (m_pEntries[i].uiStatus & 0x08u) != 0) {
            ++u32Protect;
        }
    }
    (void)EquipSetU32(this, 0x1027, (u32Protect == m_uiEntryNum && u32Protect != 0) ? 2u : (u32Protect != 0) ? 1u : 0u);
}

void CEquipPsuGroup::OffAndNormal()
{
    u32 u32Off = 0, u32Normal = 0;
    for (u32 i = 0; i < m_uiEntryNum; ++i) {
        if (m_pEntries[i].ucCommState == PSU_COMM_OK && m_pEntries[i].ucOff == 1) {
            ++u32Off;
        }
        if (m_pEntries[i].ucRunStatus == 0) {
            ++u32Normal;
        }
    }
    (void)EquipSetU32(this, 0x1011, u32Off);
    (void)EquipSetU32(this, 0x1029, u32Normal);
}

void CEquipPsuGroup::CurrentLimits()
{
    float fAll = 0.0f, fL = 0.0f, fR = 0.0f, fM = 0.0f, fLa = 0.0f, fRa = 0.0f;
    for (u32 i = 0; i < m_uiEntryNum; ++i) {
        const PsuGroupEntry &e = m_pEntries[i];
        fAll += e.fCurrLimit;
        const bool bHealthy = e.ucCommState == PSU_COMM_OK && (e.uiStatus & 0x1Cu) == 0;
        if (!bHealthy) {
            continue;
        }
        fL += e.fCurrLimit;
        fR += e.fRatedCurr;
        fM = (e.fCurrLimit > fM) ? e.fCurrLimit : fM;
        if (e.ucAcFail == 0) {
            fLa += e.fCurrLimit;
            fRa += e.fRatedCurr;
        }
    }
    (void)EquipSetFloat(this, 0x1050, fL * 58.0f);
    (void)EquipSetFloat(this, 0x1014, fM);
    (void)EquipSetFloat(this, 0x1003, fLa);
    (void)EquipSetFloat(this, 0x1054, fR);
    (void)EquipSetFloat(this, 0x105F, fRa);
    float fUsage = (fAll <= kTiny) ? 0.0f : m_fLoadCurrent * 100.0f / fAll;
    fUsage = (fUsage > 150.0f) ? 150.0f : fUsage;
    (void)EquipSetU32(this, 0x1024, (fUsage > 0.0f) ? static_cast<u32>(fUsage) : 0u);
}
