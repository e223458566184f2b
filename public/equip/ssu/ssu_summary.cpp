/*
 * Condenses the modules of one CAN port into the signals of one equipment and passes settings back
 * to them as broadcasts. Run drives the upward path on every tenth call: Aggregate stores sums and
 * maxima, Energy reads those stored signals and reports them, and CountModules compares the number
 * of modules with the expected one. SetSig is the downward path. Init has to succeed first,
 * because the port, the system reference and the manager pointer come from it.
 */
#include "ssu_summary.h"

#include <cstring>
#include <initializer_list>

#include "equip_sig_access.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_perf_mgr.h"
#include "ivra_public.h"
#include "qta.h"

#define LOG_SS(level, ...) IVRA_LogPrint(IVRA_MODULE_EQUIP_MANAGER, (level), "ssu_summary", __LINE__, __VA_ARGS__)

namespace {

constexpr u8 kEverySecond = 10;

enum AggMode : u8 { AGG_SUM = 1, AGG_MAX = 2 };
struct AggRow {
    u16 u16SumSig;
    u8 u8Type;
    u8 u8Mode;
    u16 u16ModuleSig;
};
// The two signal columns belong to different equipments: 0x1003 is a target in the second row and
// a source in the first. Summing a 0/1 module flag counts modules, so three modules with 0x1010 at
// 1 give 0x1008 = 3.
constexpr AggRow kAggRows[] = {
    {0x1002, IVRA_TYPE_FLOAT, AGG_SUM, 0x1003},
    {0x1003, IVRA_TYPE_FLOAT, AGG_SUM, 0x100D},
    {0x1004, IVRA_TYPE_FLOAT, AGG_MAX, 0x1004},
    {0x1005, IVRA_TYPE_FLOAT, AGG_SUM, 0x101D},
    {0x1008, IVRA_TYPE_U32, AGG_SUM, 0x1010},
    {0x1009, IVRA_TYPE_U32, AGG_SUM, 0x1015},
    {0x100A, IVRA_TYPE_U32, AGG_SUM, 0x1014},
    {0x100C, IVRA_TYPE_U32, AGG_MAX, 0x101A},
    {0x100E, IVRA_TYPE_U32, AGG_SUM, 0x1005},
};

/* Settings broadcast to all modules: protocol signal, scale; 0x2009 always sends 50, 0x200B 8. */
struct BroadcastRow {
    u16 u16SigId;
    u16 u16ProtoSig;
    u16 u16Scale;
    u8 u8Type;
};
// Two ids may share a protocol signal, as 0x2009 and 0x200A do with 0x10B, so rows are looked up
// by u16SigId. A float of 53.5 at scale 1024 goes out as 54784.
constexpr BroadcastRow kBroadcasts[] = {
    {0x2005, 0x100, 1024, IVRA_TYPE_FLOAT}, {0x2007, 0x101, 1024, IVRA_TYPE_FLOAT},
    {0x2006, 0x103, 1024, IVRA_TYPE_FLOAT}, {0x2008, 0x102, 1024, IVRA_TYPE_FLOAT},
    {0x2009, 0x10B, 1, IVRA_TYPE_U32},      {0x200A, 0x10B, 1, IVRA_TYPE_U32},
    {0x200B, 0x10C, 1, IVRA_TYPE_U32},      {0x200C, 0x10C, 1, IVRA_TYPE_U32},
    {0x200D, 0x10D, 1, IVRA_TYPE_U32},
};

// Commands carry their value in the frame's u16 field, while the broadcast settings use the u32
// field.
struct CommandRow {
    u16 u16SigId;
    u16 u16ProtoSig;
};
constexpr CommandRow kCommands[] = {{0x2001, 0x132}, {0x2002, 0x133}, {0x200F, 0x135}};

struct PerfRow {
    u16 u16PerfId;
    u32 u32Mask;
    u8 u8First;
    u8 u8Second;
    u16 u16SumSig;   /* the summary signal the value comes from */
};
constexpr PerfRow kPerfRows[] = {
    {0x3001, 0x80u, 1, 3, 0x1004},
    {0x3002, (1u << 6) | (1u << 7) | (1u << 31), 3, 3, 0x1005},
    {0x3003, 0x2u, 4, 3, 0x1002},
};

// The negated comparison makes NaN give 0, like zero and negative values; the upper clamp avoids
// an out-of-range cast, which is undefined. Fractions are cut off.
u32 ScaledU32(double dValue)
{
    if (!(dValue > 0.0)) {
        return 0;
    }
    return (dValue >= 4294967295.0) ? 0xFFFFFFFFu : static_cast<u32>(dValue);
}

}  // namespace

CSsuSummary::CSsuSummary(const EquipInfo *pstInfo, u32 u32MemHandle)
    : CIvraEquipmentBase(pstInfo, u32MemHandle), m_u32MemHandle(u32MemHandle)
{
}

// Returns the code of the first failing step. The manager pointer then stays null, and Aggregate
// and CountModules do nothing.
u16 CSsuSummary::Init(const SsuPortCfg *pstPort, const SsuSysSigRef *pstSys)
{
    u16 u16Ret = InitEquipData(g_astSsuSummarySigs, SSU_SUMMARY_SIG_NUM, 1, g_pSsuSummaryRelTable);
    if (u16Ret != 0) {
        LOG_SS(IVRA_LOG_ERR, "Init Ssu Equip Data ERR!");
        return u16Ret;
    }
    u16Ret = InitEquipAlarmData(g_astSsuSummaryAlarms, SSU_SUMMARY_ALARM_NUM, 1, nullptr);
    if (u16Ret != 0) {
        LOG_SS(IVRA_LOG_ERR, "Init Ssu Equip Alarm Data ERR!");
        return u16Ret;
    }
    m_pManager = GetEquipManager();
    m_stPort = *pstPort;
    m_stSys = *pstSys;
    for (u16 u16Sig : {0x1001, 0x1002, 0x1004, 0x1003, 0x1005}) {
        (void)SetSigInvalid(u16Sig);
    }
    return 0;
}

u16 CSsuSummary::Run()
{
    if ((m_u8RunCount % kEverySecond) == 0) {
        Aggregate();
        const u32 u32Now = IVRA_GetCpuTickMs();
        // A stamp of 0 means no earlier pass, so the first pass adds no energy. The unsigned
        // difference holds across a tick wrap: 0x2E8 after 0xFFFFFF00 gives 1000 ms, hence 1.0 s.
        const float fElapsed =
            (m_u32EnergyStamp == 0) ? 0.0f : static_cast<float>(u32Now - m_u32EnergyStamp) / 1000.0f;
        // A real tick of 0 is stored as 1 to keep 0 free as the marker.
        m_u32EnergyStamp = (u32Now == 0) ? 1 : u32Now;
        Energy(fElapsed);
        CountModules();
    }
    ++m_u8RunCount;
    return 0;
}

void CSsuSummary::Aggregate()
{
    if (m_pManager == nullptr) {
        return;
    }
    const u16 u16Num = m_pManager->GetTypeEquipNum(IVRA_EQUIP_TYPE_SSU);
    /* the modules of the port, then 4 bytes per module for the values of one row */
    const u32 u32Bytes = static_cast<u32>(((u16Num == 0) ? 1u : u16Num) * (sizeof(void *) + 4u));
    // One block serves both arrays: with 4 modules and 8-byte pointers it is 48 bytes, the values
    // starting at byte 32. If it cannot be had, the signals keep their previous values.
    CIvraEquipmentBase **ppModules =
        static_cast<CIvraEquipmentBase **>(QTA_MemAlloc_F(m_u32MemHandle, 0, u32Bytes, __FILE__, __LINE__));
    if (ppModules == nullptr) {
        return;
    }
    // Offset by the number of modules of the type, not of the port, so the pointers collected
    // below cannot run into the values.
    u32 *pu32Values = reinterpret_cast<u32 *>(ppModules + u16Num);
    u16 u16Count = 0;
    for (u16 i = 1; i <= u16Num; ++i) {
        CIvraEquipmentBase *pEquip = nullptr;
        if (m_pManager->GetEquipByTypeIndex(IVRA_EQUIP_TYPE_SSU, i, &pEquip) == 0 &&
            Ssu_PortOf(pEquip) == m_stPort.u16PortModule) {
            ppModules[u16Count++] = pEquip;
        }
    }
    for (const AggRow &r : kAggRows) {
        u16 u16Valid = 0;
        for (u16 i = 0; i < u16Count; ++i) {
            u32 u32Value = IVRA_INVALID_U32;
            if (ppModules[i]->GetSigValue(r.u16ModuleSig, &u32Value) == 0 &&
                IVRA_IsValidValue(r.u8Type, &u32Value) != 0) {
                pu32Values[u16Valid++] = u32Value;
            }
        }
        // Without a valid reading the target turns invalid instead of 0, which would look like a
        // measurement.
        if (u16Valid == 0) {
            (void)SetSigInvalid(r.u16SumSig);
            continue;
        }
        if (r.u8Type == IVRA_TYPE_FLOAT) {
            float fResult = 0.0f;
            memcpy(&fResult, &pu32Values[0], 4);
            for (u16 i = 1; i < u16Valid; ++i) {
                float f = 0.0f;
                memcpy(&f, &pu32Values[i], 4);
                fResult = (r.u8Mode == AGG_SUM) ? fResult + f : ((f > fResult) ? f : fResult);
            }
            (void)EquipSetFloat(this, r.u16SumSig, fResult);
        } else {
            u32 u32Result = pu32Values[0];
            for (u16 i = 1; i < u16Valid; ++i) {
                const u32 u32 = pu32Values[i];
                u32Result = (r.u8Mode == AGG_SUM) ? u32Result + u32 : ((u32 > u32Result) ? u32 : u32Result);
            }
            (void)EquipSetU32(this, r.u16SumSig, u32Result);
        }
    }
    /* rated current of the modules that are on, communicating, free of protection and fault */
    float fAvail = 0.0f;
    // 0x100D gets 0, not invalid, when no module qualifies. With three modules rated 50 A and one
    // of them switched off, 0x1003 is 150 and 0x100D is 100.
    for (u16 i = 0; i < u16Count; ++i) {
        bool bAvailable = true;
        for (u16 u16Sig : {0x1005, 0x1010, 0x1014, 0x1015}) {
            // The fallback of 1 makes a module whose state cannot be read count as unavailable.
            if (EquipGetU32(ppModules[i], u16Sig, 1) != 0) {
                bAvailable = false;
            }
        }
        if (bAvailable) {
            fAvail += EquipGetFloat(ppModules[i], 0x100D);
        }
    }
    (void)EquipSetFloat(this, 0x100D, fAvail);
    QTA_MemFree_F(m_u32MemHandle, ppModules, __FILE__, __LINE__);
}

void CSsuSummary::Energy(float fElapsed)
{
    CIvraPerformanceMgrBase *pPerf = IvraGetPerformanceMgrInstance();
    if (pPerf == nullptr) {
        return;
    }
    for (const PerfRow &r : kPerfRows) {
        const u32 u32Raw = EquipGetU32(this, r.u16SumSig, IVRA_INVALID_U32);
        if (IVRA_IsValidValue(IVRA_TYPE_FLOAT, &u32Raw) == 0) {
            continue;
        }
        float fValue = EquipGetFloat(this, r.u16SumSig);
        // Only this row is an amount per pass: power times seconds over 3600, so 36 held for 1 s
        // adds 0.01. The other rows report the value itself.
        if (r.u16PerfId == 0x3002) {
            fValue = fValue * fElapsed / 3600.0f;
        }
        const PerfReport stReport = {GetEquipId(), r.u16PerfId, r.u32Mask};
        (void)pPerf->ReportValue(&stReport, r.u8First, &fValue, r.u8Second);
    }
    const PerfValueKey stKey = {GetEquipId(), 0x3002, 31, 3};
    float fTotal = 0.0f;
    u32 u32Start = 0;
    if (pPerf->GetValue(&stKey, &fTotal, &u32Start) == 0) {
        (void)EquipSetFloat(this, 0x1001, fTotal);
    }
    if (m_pManager != nullptr) {
        CIvraEquipmentBase *pSys = nullptr;
        // Instance 1 must also carry the configured id; otherwise 0x1006 is left as it was.
        if (m_pManager->GetEquipByTypeIndex(m_stSys.u16EquipType, 1, &pSys) == 0 && pSys != nullptr &&
            pSys->GetEquipId() == m_stSys.u16EquipId) {
            (void)EquipSetU32(this, 0x1006, EquipGetU32(pSys, m_stSys.u16SigId));
        }
    }
}

// Modules in communication failure count too, as only presence and port matter. The expected count
// only rises here: with 3 expected and 4 found it becomes 4, and it stays 4 if a module
// disappears, which leaves the lost-module alarm its reference.
void CSsuSummary::CountModules()
{
    if (m_pManager == nullptr) {
        return;
    }
    u32 u32Count = 0;
    const u16 u16Num = m_pManager->GetTypeEquipNum(IVRA_EQUIP_TYPE_SSU);
    for (u16 i = 1; i <= u16Num; ++i) {
        CIvraEquipmentBase *pEquip = nullptr;
        if (m_pManager->GetEquipByTypeIndex(IVRA_EQUIP_TYPE_SSU, i, &pEquip) == 0 &&
            Ssu_PortOf(pEquip) == m_stPort.u16PortModule) {
            ++u32Count;
        }
    }
    (void)EquipSetU32(this, 0x1007, u32Count);
    if (u32Count > EquipGetU32(this, SSU_SUM_SET_EXPECTED, 0)) {
        /* as a request, so that the count reaches the instance file */
        if (StartSetSigRequest(GetEquipId(), SSU_SUM_SET_EXPECTED, 4, &u32Count) != 0) {
            (void)EquipSetU32(this, SSU_SUM_SET_EXPECTED, u32Count);
        }
        // 0 stands for on, as in module signal 0x1005, where non-zero means switched off.
        const u32 u32On = 0;
        (void)StartSetSigRequest(GetEquipId(), 0x2001, 4, &u32On);
    }
}

// The zero does not last while modules are present: the next CountModules finds more than
// expected, takes the present number as the new expectation and requests 0x2001 = 0 again.
void CSsuSummary::ClearLost()
{
    const u32 u32Zero = 0;
    (void)StartSetSigRequest(GetEquipId(), SSU_SUM_SET_EXPECTED, 4, &u32Zero);
}

u16 CSsuSummary::ClearCmd(u16 u16AlarmId)
{
    if (u16AlarmId == SSU_ALARM_LOST) {
        ClearLost();
    }
    return 0;
}

// The value needs 4 readable bytes whatever its type. Ids found in no table, such as 0x200E,
// return 0 without a frame.
u16 CSsuSummary::SetSig(u16 u16EquipId, u16 u16SigId, const void *pValue)
{
    (void)u16EquipId;
    if (pValue == nullptr) {
        return 1;
    }
    u32 u32Raw = 0;
    memcpy(&u32Raw, pValue, 4);
    for (const CommandRow &r : kCommands) {
        if (r.u16SigId == u16SigId) {
            return Ssu_SendFrame(m_stPort.u16PortModule, SSU_BROADCAST_ADDR, SSU_CTRL_SET, r.u16ProtoSig,
                                 static_cast<u16>(u32Raw), 0);
        }
    }
    if (u16SigId == 0x2003) {
        ClearLost();
        return 0;
    }
    for (const BroadcastRow &r : kBroadcasts) {
        if (r.u16SigId != u16SigId) {
            continue;
        }
        u32 u32Value = 0;
        if (r.u8Type == IVRA_TYPE_FLOAT) {
            float fValue = 0.0f;
            memcpy(&fValue, pValue, 4);
            // Percent to fraction: 104 becomes 1.04, times 1024 is 1064.96, sent as 1064.
            if (u16SigId == 0x2006) {
                fValue /= 100.0f;
            }
            u32Value = ScaledU32(static_cast<double>(static_cast<float>(r.u16Scale) * fValue));
        } else {
            u32Value = (u16SigId == 0x2009) ? 50u : (u16SigId == 0x200B) ? 8u : u32Raw;
            u32Value *= r.u16Scale;
        }
        return Ssu_SendFrame(m_stPort.u16PortModule, SSU_BROADCAST_ADDR, SSU_CTRL_SET, r.u16ProtoSig, 0, u32Value);
    }
    return 0;
}
