/*
 * The run steps of the system equipment outside the sampling cycle: the
 * delayed restart, the smoke-sensor power cycle, the port-state query, the
 * board's three NTC temperature inputs, the polling of the external
 * load-current device on the CAN bus (addresses 22 to 31), the two LED
 * relays, the system efficiency and the e-fuse summary. Equipment-manager
 * task only; the debounce state of the NTC inputs is process-wide (one
 * instance).
 */
#include <cmath>
#include <cstring>

#include "drv_adc.h"
#include "drv_dido.h"
#include "drv_ids.h"
#include "equip_sig_access.h"
#include "ivra_alarm_mgr_base.h"
#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_port.h"
#include "ivra_public.h"
#include "ivra_system.h"
#include "msg_manager.h"
#include "system_equip.h"

#define LOG_RUN(level, ...) IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, (level), __VA_ARGS__)

namespace {

constexpr u32 kRestartRuns = 20;
constexpr u16 kSmokeWaitRuns = 20;
constexpr u16 kSmokeOffRuns = 50;
constexpr u16 kSmokeRelay = DRV_DO_DEV_BASE + 22;
constexpr u16 kPortQueryRuns = 30;
constexpr u16 kPortDevice = 0xCC01;
constexpr u32 kNtcRing = 10;
constexpr u32 kNtcDebounce = 5;
constexpr u16 kNtcRef = 7;
constexpr float kNoValue = 4294967296.0f;
constexpr u8 kCanFirst = 22;
constexpr u8 kCanLast = 31;
constexpr u16 kCanLostPolls = 101;
constexpr u16 kLedRuns = 15;
constexpr u16 kEfficiencyRuns = 30;
constexpr u16 kEfuseRuns = 21;

/* Resistance in kOhm from -40 degC to 80 degC, one point per degree. */
const float kNtcTable[121] = {
    190.25f, 179.85f, 169.95f, 160.75f, 152.05f, 144.35f, 136.95f, 129.45f, 122.65f, 116.45f, 110.55f, 104.79f,
    99.559f, 94.634f, 90.003f, 85.65f,  81.561f, 77.719f, 74.11f,  70.718f, 67.53f,  64.554f, 61.635f, 58.8f,
    56.067f, 53.45f,  50.957f, 48.592f, 46.357f, 44.251f, 42.27f,  40.411f, 38.667f, 37.034f, 35.504f, 34.07f,
    32.731f, 31.405f, 30.104f, 28.84f,  27.62f,  26.45f,  25.332f, 24.267f, 23.257f, 22.3f,   21.394f, 20.537f,
    19.726f, 18.958f, 18.186f, 17.248f, 16.5f,   15.964f, 15.349f, 14.81f,  14.341f, 13.767f, 13.283f, 12.776f,
    12.25f,  11.779f, 11.319f, 10.867f, 10.465f, 10.0f,   9.5915f, 9.2614f, 8.8946f, 8.5554f, 8.212f,  7.8776f,
    7.5961f, 7.2854f, 7.074f,  6.871f,  6.6336f, 6.4471f, 6.2356f, 6.0308f, 5.813f,  5.6422f, 5.4488f, 5.2631f,
    5.0854f, 4.916f,  4.743f,  4.5802f, 4.4267f, 4.3019f, 4.1601f, 4.0052f, 3.8917f, 3.7738f, 3.6608f, 3.552f,
    3.4467f, 3.3442f, 3.244f,  3.1454f, 3.048f,  2.9603f, 2.8725f, 2.7852f, 2.6989f, 2.614f,  2.5311f, 2.4505f,
    2.3728f, 2.2981f, 2.227f,  2.1596f, 2.0963f, 2.0373f, 1.9828f, 1.933f,  1.8749f, 1.8189f, 1.765f,  1.7131f,
    1.663f,
};

/* The three inputs: {channel; value; debounced state; immediate state}. */
struct NtcRow {
    u16 u16Channel;
    u16 u16ValueSig;
    u16 u16StateSig;
    u16 u16NowSig;
};
const NtcRow kNtcRows[3] = {
    {4, 0x1180, 0x1182, 0x1193},
    {5, 0x1181, 0x1183, 0x1196},
    {6, 0x1184, 0x1185, 0x1198},
};

struct NtcStatics {
    u32 au32Fill[3];
    u32 au32Write[3];
    u32 au32Missing[3];
    u32 au32Fault[3];
};
NtcStatics g_stNtc = {};

enum : u32 { kNtcNormal = 0, kNtcMissing = 1, kNtcFault = 2 };

bool Valid(float f)
{
    u32 u32Raw;
    memcpy(&u32Raw, &f, 4);
    return IVRA_IsValidValue(IVRA_TYPE_FLOAT, &u32Raw) == 1;
}

bool ValidU32(u32 u32Value) { return IVRA_IsValidValue(IVRA_TYPE_U32, &u32Value) == 1; }

}  // namespace

void CSystemEquipment::ResetRunStepsForTest()
{
    g_stNtc = NtcStatics{};
    s_u8RestartPending = 0;
    s_u8SmokeReset = 0;
    s_u8VlanApply = 1;
    s_u8DscpApply = 1;
}

void CSystemEquipment::RestartStep()
{
    if (m_u32RestartRuns < kRestartRuns) {
        ++m_u32RestartRuns;
    }
    if (m_u32RestartRuns >= kRestartRuns) {
        IVRA_RebootWithLog(IVRA_MODULE_EQUIP_MANAGER, "Equip", 1);
    }
}

void CSystemEquipment::SmokeResetStep()
{
    ++m_u16SmokeRuns;
    if (s_u8SmokeReset == 1 && m_u16SmokeRuns >= kSmokeWaitRuns) {
        m_u16SmokeRuns = 0;
        s_u8SmokeReset = 2;
        (void)DRV_DoWrite(kSmokeRelay, 0);
    } else if (s_u8SmokeReset == 2 && m_u16SmokeRuns >= kSmokeOffRuns) {
        m_u16SmokeRuns = 0;
        s_u8SmokeReset = 0;
        (void)DRV_DoWrite(kSmokeRelay, 1);
        (void)EquipSetU32(this, 0x1168, 0);
    }
}

void CSystemEquipment::QueryPortState()
{
    if (m_u16PortQueryRuns++ != kPortQueryRuns - 1) {
        return;
    }
    m_u16PortQueryRuns = 0;
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_PORT_GET_INFO, 0, 6);
    if (pstMsg == nullptr) {
        return;
    }
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    IVRA_PutU16LE(1, &pu8);
    IVRA_PutU16LE(1, &pu8);
    IVRA_PutU16LE(kPortDevice, &pu8);
    if (IVRA_MsgPost(IVRA_MODULE_PORT_MANAGER, pstMsg, 0) != 0) {
        IVRA_MsgFree(pstMsg);
    }
}

u32 CSystemEquipment::ReadNtc(u32 u32Channel, i32 b, float *pfTemp)
{
    const i32 a = DRV_AdcReadChannel(ADC0_ID, kNtcRows[u32Channel].u16Channel);
    if (a >= b) {
        return kNtcMissing;
    }
    const double dNum = 20.0 * a - 10.0 * b;
    const float r = static_cast<float>(dNum) / static_cast<float>(b - a);
    if (r > kNtcTable[0]) {
        return kNtcMissing;
    }
    if (r < kNtcTable[120]) {
        return kNtcFault;
    }
    u32 lo = 0;
    u32 hi = 120;
    while (hi - lo > 1) {
        const u32 mid = (lo + hi) / 2;
        if (r > kNtcTable[mid]) {
            hi = mid;
        } else {
            lo = mid;
        }
    }
    const float fTlo = -40.0f + static_cast<float>(lo);
    const float fThi = -40.0f + static_cast<float>(hi);
    const float fT = fTlo + (fThi - fTlo) * (r - kNtcTable[lo]) / (kNtcTable[hi] - kNtcTable[lo]);
    float *pfRing = m_aafNtcRing[u32Channel];
    pfRing[g_stNtc.au32Write[u32Channel]] = fT;
    g_stNtc.au32Write[u32Channel] = (g_stNtc.au32Write[u32Channel] + 1) % kNtcRing;
    if (g_stNtc.au32Fill[u32Channel] < kNtcRing) {
        ++g_stNtc.au32Fill[u32Channel];
    }
    *pfTemp = CalcAvgExceptMaxMin(pfRing, g_stNtc.au32Fill[u32Channel]);
    return kNtcNormal;
}

void CSystemEquipment::SampleNtcInputs()
{
    /* the reference once for the three inputs of this run */
    const i32 i32Ref = DRV_AdcReadChannel(ADC0_ID, kNtcRef);
    for (u32 i = 0; i < 3; ++i) {
        const NtcRow &row = kNtcRows[i];
        float fTemp = kNoValue;
        const u32 u32State = ReadNtc(i, i32Ref, &fTemp);
        if (u32State != kNtcNormal || std::fabs(fTemp - kNoValue) < 1e-5f) {
            (void)SetSigInvalid(row.u16ValueSig);
        } else {
            (void)EquipSetFloat(this, row.u16ValueSig, fTemp);
        }
        if (u32State == kNtcNormal) {
            g_stNtc.au32Missing[i] = 0;
            g_stNtc.au32Fault[i] = 0;
            (void)EquipSetU32(this, row.u16StateSig, 0);
        } else if (u32State == kNtcMissing) {
            g_stNtc.au32Fault[i] = 0;
            if (++g_stNtc.au32Missing[i] >= kNtcDebounce) {
                g_stNtc.au32Missing[i] = 0;
                (void)EquipSetU32(this, row.u16StateSig, 1);
            }
        } else {
            g_stNtc.au32Missing[i] = 0;
            if (++g_stNtc.au32Fault[i] >= kNtcDebounce) {
                g_stNtc.au32Fault[i] = 0;
                (void)EquipSetU32(this, row.u16StateSig, 2);
            }
        }
        static const u32 kNow[3] = {2, 0, 1};
        (void)EquipSetU32(this, row.u16NowSig, kNow[u32State]);
    }
}

void CSystemEquipment::SendCanRequest(u8 u8Addr, u8 u8Command, u8 u8Register)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_PORT_CAN_SEND, 0, 14);
    if (pstMsg == nullptr) {
        return;
    }
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    memset(pu8, 0, 14);
    pu8[0] = u8Addr;
    pu8[1] = 0x10;
    pu8[2] = u8Command;
    pu8[3] = 1;
    pu8[4] = 0;
    if (u8Command == 0x81) {
        pu8[5] = 8;
        pu8[6] = 0x01;
        pu8[7] = u8Register;
        pu8[9] = 0x01;
    }
    if (IVRA_MsgPost(m_u16CanModule, pstMsg, 0) != 0) {
        IVRA_MsgFree(pstMsg);
    }
}

void CSystemEquipment::PollCanDevice()
{
    if (EquipGetU32(this, 0x2447) == 0) {
        return;
    }
    if (m_u8CanRegistered == 0) {
        m_u16CanModule = IVRA_MODULE_PORT_CAN;
        for (u8 u8Addr = kCanFirst; u8Addr <= kCanLast; ++u8Addr) {
            const PortRegInfo stInfo = {0x40, 0x47, IVRA_MSG_PORT_CAN_SEND, 1, 1, 16, u8Addr};
            (void)IVRA_PortSendRegMsg(IVRA_MSG_PORT_REG, IVRA_MODULE_EQUIP_MANAGER, m_u16CanModule, &stInfo);
        }
        m_u8CanRegistered = 1;
        (void)SetSigInvalid(0x1260);
        return;
    }
    if (++m_u16CanRuns < 3) {
        return;
    }
    m_u16CanRuns = 0;
    if (m_u8CanAddr == 0 || m_u32NoReply == 1) {
        do {
            m_u8ProbeAddr = (m_u8ProbeAddr >= kCanLast) ? kCanFirst : static_cast<u8>(m_u8ProbeAddr + 1);
        } while (m_u8ProbeAddr == m_u8CanAddr);
        SendCanRequest(m_u8ProbeAddr, 0x40, 0);
    }
    if (m_u8CanAddr != 0) {
        m_u8CanRound = static_cast<u8>((m_u8CanRound + 1) % 3);
        /* read A, read B, query */
        static const u8 kCommand[3] = {0x81, 0x81, 0x42};
        static const u8 kRegister[3] = {0xB8, 0xB7, 0};
        SendCanRequest(m_u8CanAddr, kCommand[m_u8CanRound], kRegister[m_u8CanRound]);
    }
    if (m_u16NoReplyCount <= 32766) {
        ++m_u16NoReplyCount;
    }
    if (m_u16NoReplyCount >= kCanLostPolls) {
        m_u32NoReply = 1;
        (void)EquipSetU32(this, 0x1240, 1);
        (void)SetSigInvalid(0x1260);
    }
}

void CSystemEquipment::DriveLeds()
{
    if (++m_u16LedRuns < kLedRuns) {
        return;
    }
    m_u16LedRuns = 0;
    CIvraAlarmMgrBase *pAlarms = IvraGetAlarmMgrInstance();
    if (pAlarms == nullptr) {
        return;
    }
    u32 au32Counts[4] = {};
    const u16 u16Ret = pAlarms->GetAlarmCounts(0, au32Counts, 4);
    if (u16Ret != 0) {
        LOG_RUN(IVRA_LOG_ERR, "LEDCtrl error, u16Ret = %d", static_cast<int>(u16Ret));
        memset(au32Counts, 0, sizeof(au32Counts));
    }
    const u32 u32Serious = au32Counts[0] + au32Counts[1];
    for (u32 i = 0; i < 2; ++i) {
        const u16 u16Relay = m_astClaims[CLAIM_LED1 + i].u16Relay;
        if (u16Relay != 0) {
            (void)IVRA_DoWrite(u16Relay, (u32Serious == 0) ? 1 : 0, 0);
        }
    }
}

void CSystemEquipment::CalcEfficiency()
{
    if (++m_u16EfficiencyRuns < kEfficiencyRuns) {
        return;
    }
    m_u16EfficiencyRuns = 0;
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager == nullptr) {
        return;
    }
    auto sumType = [pManager](u16 u16Type, u16 u16Sig) {
        float fSum = 0;
        const u16 u16Num = pManager->GetTypeEquipNum(u16Type);
        for (u16 n = 1; n <= u16Num; ++n) {
            CIvraEquipmentBase *pEquip = nullptr;
            if (pManager->GetEquipByTypeIndex(u16Type, n, &pEquip) != 0 || pEquip == nullptr) {
                continue;
            }
            const float f = EquipGetFloat(pEquip, u16Sig, kNoValue);
            if (Valid(f) && f != kNoValue) {
                fSum += f;
            }
        }
        return fSum;
    };
    float fOut = 1000.0f * sumType(0x8011, 0x1005);
    float fIn = 1000.0f * sumType(0x8012, 0x101F);
    const u16 u16Rects = pManager->GetTypeEquipNum(0x8002);
    for (u16 n = 1; n <= u16Rects; ++n) {
        CIvraEquipmentBase *pRect = nullptr;
        if (pManager->GetEquipByTypeIndex(0x8002, n, &pRect) != 0 || pRect == nullptr ||
            EquipGetU32(pRect, 0x1017) != 1) {
            continue;
        }
        u32 u32Out = 0;
        float fRectIn = 0;
        if (pRect->GetSigValue(0x100F, &u32Out) != 0 || pRect->GetSigValue(0x1037, &fRectIn) != 0) {
            continue;
        }
        if (ValidU32(u32Out) && Valid(fRectIn)) {
            fOut += static_cast<float>(u32Out);
            fIn += fRectIn;
        }
    }
    if (std::fabs(fIn) <= 1e-5f || fOut < 53.5f) {
        (void)SetSigInvalid(0x1261);
        return;
    }
    if (fOut <= 80.0f && !Valid(EquipGetFloat(this, 0x1261, kNoValue))) {
        return;
    }
    (void)EquipSetFloat(this, 0x1261, fOut * 100.0f / fIn);
}

void CSystemEquipment::SummariseEfuses()
{
    if (++m_u16EfuseRuns < kEfuseRuns) {
        return;
    }
    m_u16EfuseRuns = 0;
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager == nullptr) {
        return;
    }
    float fMax = 35.0f;
    u32 u32Min = 100000;
    u32 u32Mode = 0;
    float fVolt = 0;
    u32 u32Time = 0;
    const u16 u16Num = pManager->GetTypeEquipNum(0x8033);
    for (u16 n = 1; n <= u16Num; ++n) {
        CIvraEquipmentBase *pFuse = nullptr;
        if (pManager->GetEquipByTypeIndex(0x8033, n, &pFuse) != 0 || pFuse == nullptr) {
            continue;
        }
        (void)pFuse->GetSigValue(0x2001, &u32Mode);
        (void)pFuse->GetSigValue(0x2146, &fVolt);
        (void)pFuse->GetSigValue(0x2147, &u32Time);
        fMax = (fVolt > fMax) ? fVolt : fMax;
        if (u32Mode == 1 && u32Time < u32Min) {
            u32Min = u32Time;
        }
    }
    (void)EquipSetFloat(this, 0x2678, fMax);
    (void)EquipSetU32(this, 0x2679, u32Min);
}
