/* Battery current and voltage sampling of the lithium battery group. */
#include "acb_samp_ctrl.h"

#include <cmath>
#include <cstring>

#include "drv_adc.h"
#include "drv_dido.h"
#include "drv_eeprom.h"
#include "equip_sig_access.h"
#include "ivra_diff_default_val.h"
#include "ivra_equip_mgr.h"
#include "ivra_flex_channel.h"
#include "ivra_log.h"
#include "ivra_main.h"
#include "ivra_modules.h"
#include "ivra_product_public.h"

#define LOG_ACB(level, ...) IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, (level), __VA_ARGS__)

namespace {

constexpr u32 kEvery = 10;
constexpr u16 kAdcCount = 112;   /* u16 words of the 224-byte block */
constexpr float kEps = 0.00001f;
constexpr float kCommLimit = 0.5f;
constexpr float kStepLimit = 0.5f;
constexpr u8 kHoldSteps = 30;
constexpr float kTotalLimit = 2.5f;
constexpr u32 kTotalRing = 15;
constexpr u32 kRing = 5;
constexpr u8 kPresenceStart = 60;
constexpr u16 kRelayDebounce = 3;
constexpr s16 kRelayHoldSteps = 10;
constexpr u32 kInvalid = 0xFFFFFFFFu;
constexpr float kTempMax = 200.0f;
constexpr float kTempMin = -300.0f;
constexpr u16 kSysType = 0x8001;
constexpr u32 kConnected = 6;

const u32 kDefaultCoef[ACB_SAMP_COEF_NUM] = {0x3FAB4396, 0x3FAB4396, 0x3FE00000, 0, 0, 0, 0x3F800000, 0x3F800000,
                                             0x3F800000, 0x3F800000, 0x3F800000, 0x402A1CAC, 0x40FED6A1, 0x41D3680A,
                                             0x4296095F, 0x451B3666};

/* The start settings come from the lead-acid group's defaults of the system type. */
constexpr u16 kStartType = 0x8004;
constexpr u16 kStartShuntMv = 0x2032;
constexpr u16 kStartShuntA = 0x2033;
constexpr u16 kStartCurInputs = 0x2100;
constexpr u16 kStartVoltPerCur = 0x20DC;
constexpr u32 kBattVoltWord = 31;
constexpr float kBattVoltPresent = 6.0f;

/* The second filter stage and the counters shared by every instance. */
struct Statics {
    AcbCurrHist astHold[ACB_SAMP_CUR_NUM];
    u8 au8HoldStep[ACB_SAMP_CUR_NUM];
    u8 au8CommHigh[2];
    u8 u8PresenceStart;
    u16 u16SampleTick;
};
Statics g_stS = {};

void Push(AcbCurrHist *pHist, float fValue, u32 u32Size)
{
    pHist->afHistory[pHist->u8Index] = fValue;
    pHist->u8Index = static_cast<u8>((pHist->u8Index + 1) % u32Size);
    if (pHist->u8Count < u32Size) {
        ++pHist->u8Count;
    }
}

i32 SignedDiff(u32 u32A, u32 u32B) { return static_cast<i32>(u32A - u32B); }

bool ValidTemp(CIvraEquipmentBase *pSys, u16 u16Sig, float *pfOut)
{
    const u32 u32Raw = EquipGetU32(pSys, u16Sig, kInvalid);
    if (u32Raw == kInvalid) {
        return false;
    }
    float f = 0.0f;
    memcpy(&f, &u32Raw, 4);
    if (!std::isfinite(f) || f > kTempMax || f < kTempMin) {
        return false;
    }
    *pfOut = f;
    return true;
}

void SetTemp(CIvraEquipmentBase *pGroup, u16 u16Sig, float fValue)
{
    if (fValue > kTempMax || fValue < kTempMin) {
        (void)EquipSetU32(pGroup, u16Sig, kInvalid);
    } else {
        (void)EquipSetFloat(pGroup, u16Sig, fValue);
    }
}

}  // namespace

/* clang-format off */
const AcbSampProfile g_stAcbSampProfile = {
    0x2040, 0x2041, 0x2042, 0x2043, 0x2050, 0x1038, 0x1037,
    0x1039, 0x103A, 0,
    0x1040, 0x1041, 0x1184, 0x1181, false,
    0, 0, 0, 0, 0,
    "0 disivor!",
};
/* clang-format on */

CAcbSampCtrl::CAcbSampCtrl(CIvraEquipmentBase *pGroup, const AcbSampProfile *pstProfile)
    : m_pGroup(pGroup), m_pstProfile(pstProfile), m_afCommVolt{}, m_afInputVolt{}, m_astCurrent{}, m_sRelayHold(0), m_sRelayState(0),
      m_usPresenceTick(0), m_afCoef{}, m_aulReserved{}, m_aulAdcBlock{}, m_astCurrHist{}, m_ucTotalCnt(0),
      m_ucTotalIdx(0), m_afTotalHist{}, m_usRelayDebounce(0), m_ucPresenceStarted(0), m_usRelayTick(0)
{
}

void CAcbSampCtrl::ResetStatics() { g_stS = Statics{}; }

float CAcbSampCtrl::DeadBand(float fX, float fRef, float fRated)
{
    float fT1 = 2.0f;
    float fT2 = 2.5f;
    if (fRated <= 220.0f) {
        fT1 = 1.0f;
        fT2 = 1.5f;
    } else if (fRated <= 320.0f) {
        fT1 = 1.5f;
        fT2 = 2.0f;
    }
    if (std::fabs(fX) < fT1 || (std::fabs(fRef) <= kEps && std::fabs(fX) <= fT2)) {
        return 0.0f;
    }
    return fX;
}

void CAcbSampCtrl::Start()
{
    LoadCoefficients();
    ImportStartSettings();
}

void CAcbSampCtrl::LoadCoefficients()
{
    u8 au8Record[ACB_SAMP_COEF_NUM * 4] = {};
    u32 u32Sum = 0;
    const bool bRead = DRV_EepromRead(ACB_COEF_DEV, ACB_COEF_OFFSET, au8Record, sizeof(au8Record)) ==
                           static_cast<i32>(sizeof(au8Record)) &&
                       DRV_EepromRead(ACB_COEF_DEV, ACB_COEF_SUM_OFFSET, &u32Sum, 4) == 4;
    if (!bRead || CheckByteSum(au8Record, u32Sum, sizeof(au8Record)) != 0) {
        LOG_ACB(IVRA_LOG_WRN, "CRC Check failed :%d! ", static_cast<int>(u32Sum));
        memcpy(m_afCoef, kDefaultCoef, sizeof(m_afCoef));
        return;
    }
    memcpy(m_afCoef, au8Record, sizeof(m_afCoef));
}

void CAcbSampCtrl::ImportStartSettings()
{
    CDiffSetDefaultVal *pDefaults = GetDiffSetDefaultVal();
    if (pDefaults == nullptr) {
        LOG_ACB(IVRA_LOG_ERR, "!");
        return;
    }
    const u16 au16Rows[4][2] = {{kStartShuntMv, m_pstProfile->u16ShuntMv},
                                {kStartShuntA, m_pstProfile->u16ShuntA},
                                {kStartCurInputs, m_pstProfile->u16CurInputs},
                                {kStartVoltPerCur, m_pstProfile->u16VoltPerCur}};
    for (const auto &row : au16Rows) {
        const void *pValue = nullptr;
        if (pDefaults->GetDefaultSetValue(kStartType, row[0], &pValue) != 0 || pValue == nullptr) {
            continue;
        }
        u32 u32Word = 0;
        memcpy(&u32Word, pValue, 4);
        (void)EquipSetU32(m_pGroup, row[1], u32Word);
        LOG_ACB(IVRA_LOG_ERR, "%#x %#x", static_cast<unsigned>(row[1]), static_cast<unsigned>(u32Word));
    }
}

void CAcbSampCtrl::Step()
{
    InputsInUse();
    if (++g_stS.u16SampleTick >= kEvery) {
        g_stS.u16SampleTick = 0;
        Sample();
    }
    if (++m_usPresenceTick >= kEvery) {
        m_usPresenceTick = 0;
        PresenceBits();
    }
    if (++m_usRelayTick >= kEvery) {
        m_usRelayTick = 0;
        RelayControl();
    }
    RelayHold();
}

void CAcbSampCtrl::Sample()
{
    SampleCommVolt();
    for (u32 k = 0; k < ACB_SAMP_CUR_NUM; ++k) {
        const u16 u16Ret = SampleCurrent(k);
        if (u16Ret != 0) {
            IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_DBG, "##### Return ERR [%d]", static_cast<int>(u16Ret));
        }
    }
    SampleInputVolt();
    SampleBattCurrent();
    SampleTemperatures();
}

void CAcbSampCtrl::InputsInUse()
{
    u32 u32N = EquipGetU32(m_pGroup, m_pstProfile->u16CurInputs) * EquipGetU32(m_pGroup, m_pstProfile->u16VoltPerCur);
    if (u32N > ACB_SAMP_VOLT_NUM) {
        u32N = ACB_SAMP_VOLT_NUM;
    }
    (void)EquipSetU32(m_pGroup, m_pstProfile->u16InUse, u32N);
    for (u32 i = u32N; i < ACB_SAMP_VOLT_NUM; ++i) {
        (void)EquipSetU32(m_pGroup, static_cast<u16>(m_pstProfile->u16VoltEnable + i), 0);
    }
}

void CAcbSampCtrl::SampleCommVolt()
{
    u32 au32Block[ACB_SAMP_BLOCK_WORDS] = {};
    if (DRV_AdcRead(ADC1_ID, reinterpret_cast<u16 *>(au32Block), kAdcCount) < 0) {
        return;
    }
    const u32 u32Gnd = au32Block[51];
    const u32 u32Ref = au32Block[52];
    const float fD = m_afCoef[10] * static_cast<float>(u32Ref) - static_cast<float>(u32Gnd);
    if (m_pstProfile->u16BattVolt != 0) {
        if (std::fabs(fD) <= kEps) {
            LOG_ACB(IVRA_LOG_ERR, "ACB Volt Sample Disivor is Zero! ");
        } else {
            const float fV = m_afCoef[15] * 21.408163f *
                             static_cast<float>(SignedDiff(au32Block[kBattVoltWord], u32Gnd)) / fD / 1000.0f;
            (void)EquipSetU32(m_pGroup, m_pstProfile->u16BattVolt, (fV > kBattVoltPresent) ? 1u : 0u);
        }
    }
    if (std::fabs(fD) <= kEps) {
        LOG_ACB(IVRA_LOG_ERR, "%s", m_pstProfile->pszCommDivisorLog);
        return;
    }
    for (u32 i = 0; i < 2; ++i) {
        const float fV = m_afCoef[15] * 41.0f * static_cast<float>(SignedDiff(au32Block[49 + i], u32Gnd)) / fD / 1000.0f;
        m_afCommVolt[i] = fV;
        if (m_pstProfile->u16CommVolt != 0) {
            (void)EquipSetFloat(m_pGroup, static_cast<u16>(m_pstProfile->u16CommVolt + i), fV);
        }
        const u8 u8High = (std::fabs(fV) > kCommLimit) ? 1 : 0;
        if (u8High != g_stS.au8CommHigh[i]) {
            g_stS.au8CommHigh[i] = u8High;
            LOG_ACB(IVRA_LOG_WRN, "CommVolt[%d]= %f,REF=%d,GND=%d,COMM=%d,Coef=%f", static_cast<int>(i + 1),
                    static_cast<double>(fV), static_cast<int>(u32Ref), static_cast<int>(u32Gnd),
                    static_cast<int>(au32Block[49 + i]), static_cast<double>(m_afCoef[15]));
        }
    }
}

u16 CAcbSampCtrl::SampleCurrent(u32 u32Input)
{
    if (DRV_AdcRead(ADC1_ID, reinterpret_cast<u16 *>(m_aulAdcBlock), kAdcCount) < 0) {
        LOG_ACB(IVRA_LOG_ERR, "Batt Curr A/D Sample Failed!");
        return 1;
    }
    const u32 u32Raw = m_aulAdcBlock[4 * u32Input];
    const u32 u32Ref = m_aulAdcBlock[4 * u32Input + 1];
    const u32 u32Gnd = m_aulAdcBlock[4 * u32Input + 2];
    const u32 u32Chan = m_aulAdcBlock[4 * u32Input + 3];
    if (u32Chan + 10 >= ACB_SAMP_COEF_NUM) {   /* a channel number off the coefficient table */
        LOG_ACB(IVRA_LOG_ERR, "Batt Sample Curr's Divisor is zero!");
        return 1;
    }
    const float fD = static_cast<float>(u32Ref) * m_afCoef[u32Chan + 5] - static_cast<float>(u32Gnd);
    if (std::fabs(fD) <= kEps) {
        LOG_ACB(IVRA_LOG_ERR, "Batt Sample Curr's Divisor is zero!");
        return 1;
    }
    const float fU = m_afCoef[u32Chan + 10] * static_cast<float>(SignedDiff(u32Raw, u32Gnd)) / fD;
    const float fShuntMv = EquipGetFloat(m_pGroup, m_pstProfile->u16ShuntMv);
    const float fShuntA = EquipGetFloat(m_pGroup, m_pstProfile->u16ShuntA);
    if (std::fabs(fShuntMv) <= kEps) {
        LOG_ACB(IVRA_LOG_ERR, "Shunt Coef !");
        return 1;
    }
    float fI = fU * fShuntA / fShuntMv;
    LOG_ACB(IVRA_LOG_WRN, "SH %.02f %.02f", static_cast<double>(fShuntMv), static_cast<double>(fShuntA));
    LOG_ACB(IVRA_LOG_WRN, "M %d %.02f %.02f %d %d %d", static_cast<int>(u32Input), static_cast<double>(fI),
            static_cast<double>(m_afCoef[u32Chan + 5]), static_cast<int>(u32Raw), static_cast<int>(u32Ref),
            static_cast<int>(u32Gnd));
    const float fLimit = std::fabs(fShuntA);
    fI = (fI > fLimit) ? fLimit : ((fI < -fLimit) ? -fLimit : fI);

    /* first stage: the vetoed sample into the five-entry history */
    if (std::fabs(m_afCommVolt[0]) > kCommLimit || std::fabs(m_afCommVolt[1]) > kCommLimit) {
        fI = 0.0f;
    }
    AcbCurrHist &stHist = m_astCurrHist[u32Input];
    Push(&stHist, fI, kRing);
    const float fAvg = CalcAvgExceptMaxMin(stHist.afHistory, stHist.u8Count);

    /* second stage: a step follows at once, small drifts every 30 s */
    const u16 u16Base = m_pstProfile->u16InputBase;
    float fF = m_astCurrent[u32Input].fFiltered;
    bool bPrevValid = true;
    if (u16Base != 0) {
        const u32 u32Prev = EquipGetU32(m_pGroup, static_cast<u16>(u16Base + u32Input), kInvalid);
        bPrevValid = u32Prev != kInvalid;
        memcpy(&fF, &u32Prev, 4);
        if (!bPrevValid) {
            fF = 0.0f;
        }
    }
    const float fRef = fF;
    if (!bPrevValid || std::fabs(fAvg - fF) > kStepLimit) {
        fF = fAvg;
        g_stS.au8HoldStep[u32Input] = 0;
    } else {
        AcbCurrHist &stHold = g_stS.astHold[u32Input];
        Push(&stHold, fAvg, kRing);
        if (++g_stS.au8HoldStep[u32Input] >= kHoldSteps) {
            g_stS.au8HoldStep[u32Input] = 0;
            fF = CalcAvgExceptMaxMin(stHold.afHistory, stHold.u8Count);
        }
    }
    fF = DeadBand(fF, (u16Base != 0) ? fRef : fF, fShuntA);
    const bool bInUse = CurrentInUse(u32Input);
    m_astCurrent[u32Input] = bInUse ? AcbCurrentRec{fI, fAvg, fF} : AcbCurrentRec{0.0f, 0.0f, 0.0f};
    if (u16Base != 0) {
        const u16 au16Sigs[3] = {static_cast<u16>(u16Base + 15 + u32Input), static_cast<u16>(u16Base + 6 + u32Input),
                                 static_cast<u16>(u16Base + u32Input)};
        const float afValues[3] = {fI, fAvg, fF};
        for (u32 i = 0; i < 3; ++i) {
            (void)(bInUse ? EquipSetFloat(m_pGroup, au16Sigs[i], afValues[i]) : m_pGroup->SetSigInvalid(au16Sigs[i]));
        }
    }
    return 0;
}

bool CAcbSampCtrl::CurrentInUse(u32 u32Input)
{
    const u32 u32Inputs = EquipGetU32(m_pGroup, m_pstProfile->u16CurInputs);
    if (m_pstProfile->u16Input1Use == 0) {
        return u32Input < u32Inputs;
    }
    /* one input: the first when its use flag is set; more: each input below the count */
    if (u32Inputs == 1) {
        return u32Input == 0 && EquipGetU32(m_pGroup, m_pstProfile->u16Input1Use) != 0;
    }
    return u32Inputs >= 2 && u32Input < u32Inputs;
}

void CAcbSampCtrl::SampleInputVolt()
{
    u32 u32N = 0;
    (void)FlexGetChannelNum(1, &u32N);
    if (u32N > ACB_SAMP_VOLT_NUM) {
        u32N = ACB_SAMP_VOLT_NUM;
    }
    u32 au32Values[ACB_SAMP_VOLT_NUM + 2] = {};
    u32 au32Orders[ACB_SAMP_VOLT_NUM + 2] = {};
    u8 au8Positions[ACB_SAMP_VOLT_NUM + 2] = {};
    if (FlexGetSampleValue(1, u32N + 2, au32Values, au32Orders, au8Positions) != 0) {
        return;
    }
    const u32 u32Gnd = au32Values[u32N];
    const u32 u32Ref = au32Values[u32N + 1];
    const double dD = static_cast<double>(m_afCoef[10]) * u32Ref - static_cast<double>(u32Gnd);
    if (std::fabs(dD) <= kEps) {
        LOG_ACB(IVRA_LOG_ERR, "0 Disivor! ");
        return;
    }
    for (u32 i = 0; i < ACB_SAMP_VOLT_NUM; ++i) {
        if (i < u32N && EquipGetU32(m_pGroup, static_cast<u16>(m_pstProfile->u16VoltEnable + i)) != 0) {
            m_afInputVolt[i] = static_cast<float>(static_cast<double>(m_afCoef[15]) * 21.408163265306122 *
                                                  SignedDiff(au32Values[i], u32Gnd) / dD / 1000.0);
        } else {
            m_afInputVolt[i] = 0.0f;
        }
        if (m_pstProfile->u16InputVolt != 0) {
            (void)EquipSetFloat(m_pGroup, static_cast<u16>(m_pstProfile->u16InputVolt + i), m_afInputVolt[i]);
        }
    }
}

void CAcbSampCtrl::SampleBattCurrent()
{
    const u32 u32Inputs = EquipGetU32(m_pGroup, m_pstProfile->u16CurInputs);
    const u16 u16Base = m_pstProfile->u16InputBase;
    float fS = 0.0f;
    float fR = 0.0f;
    u32 u32Counted = 0;
    for (u32 k = 0; k < ACB_SAMP_CUR_NUM && k < u32Inputs; ++k) {
        if (u16Base != 0 && EquipGetU32(m_pGroup, static_cast<u16>(u16Base + k), kInvalid) == kInvalid) {
            continue;   /* an input not in use */
        }
        fS += m_astCurrent[k].fAverage;
        fR += m_astCurrent[k].fRaw;
        ++u32Counted;
    }
    if (u16Base != 0 && u32Counted == 0) {
        return;   /* no input measured: the battery current keeps its last value */
    }
    const float fP = EquipGetFloat(m_pGroup, m_pstProfile->u16BattCurr);
    float fOut = fS;
    if (std::fabs(fS - fP) <= kTotalLimit) {
        m_afTotalHist[m_ucTotalIdx] = fS;
        m_ucTotalIdx = static_cast<u8>((m_ucTotalIdx + 1) % kTotalRing);
        if (m_ucTotalCnt < kTotalRing) {
            ++m_ucTotalCnt;
        }
        fOut = DeadBand(CalcAvgExceptMaxMin(m_afTotalHist, m_ucTotalCnt), fP,
                        EquipGetFloat(m_pGroup, m_pstProfile->u16ShuntA));
    } else {
        m_ucTotalCnt = 0;
        m_ucTotalIdx = 0;
    }
    u16 u16Ret = EquipSetFloat(m_pGroup, m_pstProfile->u16BattCurr, fOut);
    if (u16Ret == 0) {
        u16Ret = EquipSetFloat(m_pGroup, m_pstProfile->u16BattCurrSum, fS);
    }
    if (u16Ret == 0 && m_pstProfile->u16BattCurrRaw != 0) {
        u16Ret = EquipSetFloat(m_pGroup, m_pstProfile->u16BattCurrRaw, fR);
    }
    if (u16Ret != 0) {
        IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_DBG, "##### Return ERR [%d]", static_cast<int>(u16Ret));
    }
}

void CAcbSampCtrl::SampleTemperatures()
{
    CIvraEquipmentBase *pSys = nullptr;
    CIvraEquipManager *pMgr = GetEquipManager();
    if (pMgr != nullptr) {
        (void)pMgr->GetEquipByTypeIndex(kSysType, 1, &pSys);
    }
    CIvraEquipmentBase *pSource = m_pstProfile->bTempOwn ? m_pGroup : pSys;
    float fHigh = -9999.0f;
    float fLow = 9999.0f;
    float fT = 0.0f;
    if (ValidTemp(pSource, m_pstProfile->u16Temp1, &fT) && EquipGetU32(pSys, 0x2061) == 1) {
        IVRA_LOG(IVRA_MODULE_SYSTEM, IVRA_LOG_INF, "T1 %f", static_cast<double>(fT));
        fHigh = fT;
        fLow = fT;
    }
    if (ValidTemp(pSource, m_pstProfile->u16Temp2, &fT) && EquipGetU32(pSys, 0x2060) == 1) {
        IVRA_LOG(IVRA_MODULE_SYSTEM, IVRA_LOG_INF, "T2 %f", static_cast<double>(fT));
        fHigh = (fT > fHigh) ? fT : fHigh;
        fLow = (fT < fLow) ? fT : fLow;
    }
    SetTemp(m_pGroup, m_pstProfile->u16TempHigh, fHigh);
    SetTemp(m_pGroup, m_pstProfile->u16TempLow, fLow);
}

bool CAcbSampCtrl::PresenceDue()
{
    if (m_ucPresenceStarted == 0 && g_stS.u8PresenceStart < kPresenceStart) {
        ++g_stS.u8PresenceStart;
        return false;
    }
    return true;
}

void CAcbSampCtrl::PresenceBits()
{
    if (!PresenceDue()) {
        return;
    }
    const u32 u32Mode = EquipGetU32(m_pGroup, 0x2036);
    u32 u32Bits = EquipGetU32(m_pGroup, m_pstProfile->u16Presence);
    for (u32 i = 0; i < ACB_SAMP_VOLT_NUM; ++i) {
        const float fV = std::fabs(m_afInputVolt[i]);
        if (fV < 0.3f) {
            u32Bits &= ~(1u << i);
        } else if (fV > 0.4f && u32Mode == kConnected) {
            u32Bits |= 1u << i;
        }
    }
    (void)EquipSetU32(m_pGroup, m_pstProfile->u16Presence, u32Bits);
}

void CAcbSampCtrl::RelayControl()
{
    const u32 u32Mode = EquipGetU32(m_pGroup, 0x2036, kConnected);
    const u32 u32State = EquipGetU32(m_pGroup, 0x2011);
    RelayPulse(u32Mode != kConnected && u32State == 1);
}

void CAcbSampCtrl::RelayPulse(bool bDisconnect)
{
    if (g_u32EtModeActive != 0) {
        return;
    }
    if (bDisconnect) {
        if (++m_usRelayDebounce < kRelayDebounce) {
            return;
        }
        m_usRelayDebounce = 0;
        (void)DRV_DoWrite(ACB_RELAY_CONNECT, 0);
        (void)DRV_DoWrite(ACB_RELAY_DISCONNECT, 1);
        m_sRelayState = 1;
    } else {
        m_usRelayDebounce = 0;
        (void)DRV_DoWrite(ACB_RELAY_DISCONNECT, 0);
        (void)DRV_DoWrite(ACB_RELAY_CONNECT, 1);
        m_sRelayState = 2;
    }
    m_sRelayHold = kRelayHoldSteps;
}

void CAcbSampCtrl::RelayHold()
{
    if (m_sRelayHold > 0) {
        --m_sRelayHold;
        return;
    }
    if (m_sRelayState != 0) {
        (void)DRV_DoWrite(ACB_RELAY_CONNECT, 0);
        (void)DRV_DoWrite(ACB_RELAY_DISCONNECT, 0);
        m_sRelayState = 0;
    }
}
