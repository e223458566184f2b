/*
 * The equipment manager's 10 ms step with 80 instances, as CPU time of the
 * step: once as the manager runs it, once with the step's lookups done the
 * way they were before they were indexed, the baseline of the same run.
 *
 * The model of a site's devices: 200 signals (150 sampled with limits, 10
 * sampled from expressions, 40 settings), 20 alarms whose conditions are
 * expressions over its signals and alarms, and a run that reads 60 of its
 * signals, writes 30 samples and reads 4 signals of a neighbour found by id.
 *
 * The old way, here only: a signal is found by walking its bucket of the
 * data block (the nodes' own chains, newest first), an instance by walking
 * the table, every instance's state is read on every step, and expressions
 * are evaluated from their texts, their references resolved by those walks.
 * The rest of the step (range checks, reports, alarm reports) is the
 * manager's own in both.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "../fuzz/fuzz_alarm_callbacks.h"
#include "bench_board.h"
#include "equip_sample_delay.h"
#include "ivra_public.h"
#include "test_model.h"

namespace {

// Measures the CPU cost of one periodic step over a full table of identical devices, with either
// the manager's lookups or linear walks. BM_Step80 fills the manager's table with CSiteEquip
// instances that share one static model, then drives either the manager's PeriodicRun or
// oldway::PeriodicRun. Each instance's m_bOldWay sends the reads and writes of its Run down the
// matching path, so both cases do the same work on the same values. The oldway functions depend on
// g_pTables and the callbacks of g_expr, which BM_Step80 sets before the first step.
constexpr u16 kType = 0x8030;
constexpr u16 kSamples = 150;
constexpr u16 kExprSamples = 10;
constexpr u16 kSettings = 40;
constexpr u16 kSignals = kSamples + kExprSamples + kSettings;
constexpr u16 kAlarms = 20;
constexpr u16 kReads = 60;
constexpr u16 kWrites = 30;
constexpr u16 kRelEntries = 40;
constexpr u32 kSampleMax = 100000;
constexpr u32 kSampleMin = 0;
constexpr u32 kSetMax = 1000;
constexpr u32 kSetMin = 0;
constexpr u32 kSetDefault = 10;

/* {u32 count; ExprValueRef entries[count]}: entry k is the model's own signal k + 1 */
struct RelTable {
    u32 u32Count;
    ExprValueRef astEntries[kRelEntries];
};

// Owns everything the descriptors point to: descs point into samples and settings, and the sample
// and alarm rows point into texts. An instance is handed these arrays as they are, so the model
// has to outlive the instances and must not be changed or copied once they are built.
struct Model {
    std::vector<std::string> texts;
    std::vector<EquipSigSampleAttr> samples;
    std::vector<EquipSigSetAttr> settings;
    std::vector<EquipSigDesc> descs;
    std::vector<EquipAlarmDesc> alarms;
    RelTable stRel = {kRelEntries, {}};

    Model()
    {
        // The reserves are needed for correctness, not speed: addresses of elements and c_str()
        // pointers are taken while the vectors still grow, and a reallocation would leave them
        // dangling. The texts come to exactly 10 + 2 * 20 = 50, so a new expression needs a larger
        // reserve here.
        texts.reserve(kExprSamples + 2 * kAlarms);
        samples.reserve(kSamples + kExprSamples);
        settings.reserve(kSettings);
        for (u16 k = 0; k < kRelEntries; ++k) {
            // Equipment id 0 stands for the instance that evaluates the expression, which lets one
            // table serve all of them. The texts below go up to SI39 (i = 19 gives SI19 and SI39),
            // so kRelEntries must stay at 40 or more.
            stRel.astEntries[k] = {0, static_cast<u16>(k + 1)};
        }
        for (u16 i = 1; i <= kSamples; ++i) {
            samples.push_back({i, 0, &kSampleMax, &kSampleMin, nullptr, 0, 0});
        }
        for (u16 i = 0; i < kExprSamples; ++i) {
            texts.push_back("AD SI" + std::to_string(i) + " MU SI" + std::to_string(i + 10) + " 0.5");
            // These samples carry no limits, only a text. For i = 3 it is "AD SI3 MU SI13 0.5" and
            // belongs to signal 154.
            samples.push_back({static_cast<u16>(kSamples + 1 + i), 0, nullptr, nullptr, texts.back().c_str(), 0, 0});
        }
        for (u16 i = 0; i < kSettings; ++i) {
            settings.push_back({static_cast<u16>(0x100 + i), 0, &kSetDefault, &kSetMax, &kSetMin, nullptr, nullptr,
                                nullptr});
        }
        for (u16 i = 0; i < kSamples + kExprSamples; ++i) {
            // The kind must match the type behind the attribute pointer, because readers cast the
            // pointer by the kind alone.
            descs.push_back({samples[i].u16SigId, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &samples[i]});
        }
        for (u16 i = 0; i < kSettings; ++i) {
            descs.push_back({settings[i].u16SigId, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &settings[i]});
        }
        for (u16 i = 0; i < kAlarms; ++i) {
            const std::string a = std::to_string(i);
            const std::string b = std::to_string(i + 20);
            // Even alarms depend on one signal; odd ones also read the state of the even alarm
            // just before them. For i = 1 the generate text is "AL GE SI1 SI21 EQ AV 0 512 0",
            // where 512 is 0x200 in decimal and the 0 before it means the own instance.
            if (i % 2 == 0) {
                texts.push_back("GR SI" + a + " 900");
                texts.push_back("LN SI" + a + " 800");
            } else {
                texts.push_back("AL GE SI" + a + " SI" + b + " EQ AV 0 " + std::to_string(0x200 + i - 1) + " 0");
                texts.push_back("OR LN SI" + a + " SI" + b + " NE AV 0 " + std::to_string(0x200 + i - 1) + " 0");
            }
            // The pair just pushed is the last two texts: generate first, clear second.
            const char *pszGenerate = texts[texts.size() - 2].c_str();
            const char *pszClear = texts.back().c_str();
            alarms.push_back({static_cast<u16>(0x200 + i), static_cast<u16>(1 | EQUIP_ALARM_FLAG_DEFAULT_ENABLE), 0, 0,
                              pszGenerate, pszClear});
        }
    }
};

const Model &TheModel()
{
    static const Model s_model;
    return s_model;
}

zevbench::BenchBoard &Board()
{
    static zevbench::BenchBoard s_board;
    return s_board;
}

// Counts only the time this thread spends on a CPU, so being preempted or sleeping does not show
// up in the result.
double ThreadCpuSeconds()
{
    timespec ts = {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

u16 ReportNowhere(u16 u16Slot, const void *pRecord)
{
    return CEquipManagerReportProcess::GetInstance()->Report(u16Slot, pRecord);
}

class CSiteEquip;

/* ---- the old way ---- */
namespace oldway {

// Not owned. FindEquip and PeriodicRun use it without a check, so it must be set before the first
// old step.
CEquipManagerFacAndObjManage *g_pTables = nullptr;
CSigExpression g_expr;

// Costs up to one pass over the whole table; an id that is not in it always costs the full pass.
CIvraEquipmentBase *FindEquip(u16 u16EquipId)
{
    for (u16 i = 0; i < g_pTables->GetEquipNum(); ++i) {
        CIvraEquipmentBase *pEquip = g_pTables->GetEquipByIndex(i);
        if (pEquip->GetEquipId() == u16EquipId) {
            return pEquip;
        }
    }
    return nullptr;
}

// Declared ahead of CSiteEquip, which calls into this namespace, while the bodies need its bucket
// heads and so come after the class.
EquipSigNode *FindSig(const CIvraEquipmentBase *pEquip, u16 u16SigId);
u16 SetSigValue(CIvraEquipmentBase *pEquip, u16 u16SigId, const void *pValue);

u16 GetSigValue(const CIvraEquipmentBase *pEquip, u16 u16SigId, void *pBuf)
{
    const EquipSigNode *pstNode = FindSig(pEquip, u16SigId);
    if (pstNode == nullptr || pBuf == nullptr) {
        return 1;
    }
    // Copies as many bytes as the descriptor says, so the caller's buffer must hold that many. In
    // this model every signal has 4.
    memcpy(pBuf, pstNode->pu8Value, pstNode->pDesc->u16Length);
    return 0;
}

/* The manager's reference resolution with the walks. */
u16 SigValue(u16 u16EquipId, u32 u32Index, ExprValueCell *pstCell)
{
    if (u32Index > 0xFFFFu || u16EquipId == 0) {
        return 1;
    }
    // A reference costs two table walks and one bucket walk: the first finds the instance whose
    // relation table translates the index, the second finds the instance the entry names. For an
    // own signal both walks look for the same id.
    CIvraEquipmentBase *pOwn = FindEquip(u16EquipId);
    if (pOwn == nullptr || pOwn->GetData() == nullptr || pOwn->GetData()->GetRelTable() == nullptr) {
        return 1;
    }
    ExprValueRef stRef = {};
    if (ExprRelTableEntry(pOwn->GetData()->GetRelTable(), u32Index, &stRef) != 0) {
        return 1;
    }
    CIvraEquipmentBase *pEquip = FindEquip(stRef.u16EquipId != 0 ? stRef.u16EquipId : u16EquipId);
    const EquipSigNode *pstNode = (pEquip != nullptr) ? FindSig(pEquip, stRef.u16SigId) : nullptr;
    if (pstNode == nullptr) {
        return 1;
    }
    // The cell gets the raw 32 bits together with the signal's type, so a float travels as its bit
    // pattern and the reader has to go by u32Type.
    u8 au8Value[4] = {0};
    memcpy(au8Value, pstNode->pu8Value, 4);
    const u8 *p = au8Value;
    pstCell->u32Type = pstNode->pDesc->u8DataType;
    IVRA_GetU32LE(&p, &pstCell->u32Value);
    return 0;
}

u16 AlarmValue(u16 u16EquipId, const ExprValueRef *pstRef, ExprValueCell *pstCell)
{
    CIvraEquipmentBase *pEquip = FindEquip(pstRef->u16EquipId != 0 ? pstRef->u16EquipId : u16EquipId);
    u16 u16State = 0;
    if (pEquip == nullptr || pEquip->GetAlarmSigValue(pstRef->u16SigId, &u16State) != 0) {
        return 1;
    }
    *pstCell = {IVRA_TYPE_U32, u16State};
    return 0;
}

// Only an integer cell holding exactly 1 counts as true; a 2 or a float 1.0 does not.
bool IsTrue(const ExprValueCell &stCell) { return stCell.u32Type == IVRA_TYPE_U32 && stCell.u32Value == 1; }

/* The alarm block's evaluation of one definition, from the texts. */
void EvaluateAlarm(CEquipAlarmSig &alarm, u16 u16EquipId, const EquipAlarmDesc *pstRow)
{
    if (pstRow->pszGenerateExpr == nullptr) {
        return;
    }
    ExprValueCell stCell = {};
    // An expression that cannot be evaluated leaves the alarm's state and flag as they were.
    if (g_expr.Evaluate(pstRow->pszGenerateExpr, u16EquipId, &stCell) != 0) {
        return;
    }
    // Generating wins: the clear expression is not even evaluated while the generate expression is
    // true.
    if (IsTrue(stCell)) {
        (void)alarm.ReportAlarmState(pstRow->u16AlarmId, 1);
        (void)alarm.SetAlarmFlag(pstRow->u16AlarmId, 1);
        return;
    }
    u16 u16Flag = 0;
    u16 u16State = 0;
    if (alarm.GetAlarmFlag(pstRow->u16AlarmId, &u16Flag) != 0) {
        u16Flag = 0;
    }
    if (alarm.GetAlarmSigValue(pstRow->u16AlarmId, &u16State) != 0) {
        u16State = 0;
    }
    // Without a clear expression, the generate expression no longer being true is enough to clear.
    // With one that is not yet true, the alarm keeps its state and that state is reported again,
    // which gives a hysteresis between the two conditions.
    if (pstRow->pszClearExpr != nullptr) {
        if (g_expr.Evaluate(pstRow->pszClearExpr, u16EquipId, &stCell) != 0) {
            return;
        }
        if (!IsTrue(stCell)) {
            (void)alarm.ReportAlarmState(pstRow->u16AlarmId, u16State);
            return;
        }
    }
    // Either mark is enough to clear, so a flag left set without the state is cleared too. An
    // alarm with neither mark makes no report.
    if (u16State == 1 || u16Flag == 1) {
        (void)alarm.ReportAlarmState(pstRow->u16AlarmId, 0);
        (void)alarm.SetAlarmFlag(pstRow->u16AlarmId, 0);
    }
}

void RefreshAlarms(CIvraEquipmentBase *pEquip)
{
    CTypeEquipAlarm *pDefs = CTypeEquipAlarm::GetExisting();
    u16 u16Alarms = 0;
    if (pDefs == nullptr || pDefs->GetAlarmNum(kType, &u16Alarms) != 0) {
        return;
    }
    // Orders count from 1 up to and including the number of alarms.
    for (u16 o = 1; o <= u16Alarms; ++o) {
        const EquipAlarmDesc *pstRow = nullptr;
        if (pDefs->GetAlarmByOrder(kType, o, nullptr, &pstRow) == 0 && pstRow != nullptr) {
            EvaluateAlarm(pEquip->GetData()->GetAlarmBlock(), pEquip->GetEquipId(), pstRow);
        }
    }
}

}  // namespace oldway

/* A device of the site. */
class CSiteEquip : public CIvraEquipmentBase {
public:
    CSiteEquip(u16 u16EquipId, u16 u16Neighbour)
        : CIvraEquipmentBase(nullptr, eqmtest::TestHandle()), m_u16Neighbour(u16Neighbour)
    {
        EquipInfo stInfo = {u16EquipId, kType, 1, {'s'}};
        GetData()->StoreInfo(stInfo);
        const Model &m = TheModel();
        // A constructor cannot return a result, so the first failing step leaves its code here and
        // BM_Step80 checks it before adding the instance.
        m_u16Init = InitEquipData(m.descs.data(), kSignals, 1, &m.stRel);
        if (m_u16Init == 0) {
            m_u16Init = InitEquipAlarmData(m.alarms.data(), kAlarms, 0, nullptr);
        }
        /* the heads of the data block's buckets: its newest node of each */
        for (const EquipSigDesc &d : m.descs) {
            // Later descriptors overwrite earlier ones, which leaves the newest node as the head.
            // Signals 1, 33, 65, 97, 129, 0x101 and 0x121 share bucket 1: the head ends as 0x121,
            // and a walk to signal 1 passes all seven nodes.
            m_apHeads[d.u16SigId & 31u] = GetData()->FindSig(d.u16SigId);
        }
    }
    u16 SetSig(u16, u16, const void *) override { return 0; }
    u16 ProcEquipMsg(const MsgHead *) override { return 0; }
    u16 Run() override
    {
        u32 u32Sum = 0;
        for (u16 k = 0; k < kReads; ++k) {
            u32 u32Value = 0;
            // The step of 7 spreads the first 40 reads over the samples: k = 0, 1 and 22 give
            // signals 1, 8 and 5. As 7 and 150 share no factor, no signal repeats. The other 20
            // reads take the settings 0x100 to 0x113.
            const u16 u16Sig = (k < 40) ? static_cast<u16>(1 + (k * 7) % kSamples) : static_cast<u16>(0x100 + k - 40);
            (void)Get(this, u16Sig, &u32Value);
            u32Sum += u32Value;
        }
        for (u16 k = 0; k < kWrites; ++k) {
            // Raising m_u32Sample on each run moves every written value by one, so the writes keep
            // taking the changed-value path with its report. Values stay below 1000, well inside
            // the sample limits, so none turns invalid.
            const u32 u32Value = (m_u32Sample + 37u * k) % 1000u;
            (void)Set(static_cast<u16>(1 + k), &u32Value);
        }
        ++m_u32Sample;
        // Looked up again on every run instead of being kept, because this search by id is part of
        // what is compared.
        CIvraEquipmentBase *pNeighbour = m_bOldWay ? oldway::FindEquip(m_u16Neighbour) : GetEquipManager()->FindEquip(m_u16Neighbour);
        for (u16 k = 0; pNeighbour != nullptr && k < 4; ++k) {
            u32 u32Value = 0;
            (void)Get(pNeighbour, static_cast<u16>(100 + k), &u32Value);
            u32Sum += u32Value;
        }
        // Keeps the compiler from dropping the reads whose only result is the sum.
        benchmark::DoNotOptimize(u32Sum);
        return 0;
    }

    u16 Get(CIvraEquipmentBase *pEquip, u16 u16SigId, u32 *pu32Value)
    {
        return m_bOldWay ? oldway::GetSigValue(pEquip, u16SigId, pu32Value) : pEquip->GetSigValue(u16SigId, pu32Value);
    }
    u16 Set(u16 u16SigId, const void *pValue)
    {
        return m_bOldWay ? oldway::SetSigValue(this, u16SigId, pValue) : SetSigValue(u16SigId, pValue);
    }

    /* the old step's share of one instance: the data block's tick, then the run */
    void OldTick()
    {
        CEquipBaseData *pData = GetData();
        pData->AgeSetSigRequests();
        CEquipSampleDelayBase *pHook = EquipSampleDelayHook();
        if (pHook != nullptr) {
            pHook->OnTick(&pData->GetSampleList(), pData);
        }
        // The counter is zeroed and then raised to 1 in the same call, so after the first refresh
        // the next ones come exactly EQM_DATA_TICKS_PER_SECOND calls apart. Alarms go first and
        // therefore see the expression samples of the previous refresh.
        if (m_u16Ticks > EQM_DATA_TICKS_PER_SECOND - 1) {
            oldway::RefreshAlarms(this);
            OldSampleExpressions();
            m_u16Ticks = 0;
        }
        ++m_u16Ticks;
    }

    void OldSampleExpressions()
    {
        for (EquipSigNode *pstHead : m_apHeads) {
            for (EquipSigNode *p = pstHead; p != nullptr; p = p->pNext) {
                // The kind is checked before the cast because a setting's pAttr points to a
                // different structure.
                const EquipSigSampleAttr *pstAttr = (p->pDesc->u8Kind == SIG_KIND_SAMPLE)
                                                        ? static_cast<const EquipSigSampleAttr *>(p->pDesc->pAttr)
                                                        : nullptr;
                ExprValueCell stCell = {};
                if (pstAttr == nullptr || pstAttr->pszExpr == nullptr ||
                    oldway::g_expr.Evaluate(pstAttr->pszExpr, GetEquipId(), &stCell) != 0) {
                    continue;
                }
                float f = 0;
                memcpy(&f, &stCell.u32Value, 4);
                // Converting a negative float to an unsigned integer is undefined, so it is raised
                // to 0 first; fmax also turns a NaN into 0. For example -2.5 gives 0 and 7.9 gives
                // 7.
                const u32 u32Value = (stCell.u32Type == IVRA_TYPE_FLOAT) ? static_cast<u32>(std::fmax(f, 0.0f))
                                                                          : stCell.u32Value;
                (void)oldway::SetSigValue(this, p->pDesc->u16SigId, &u32Value);
            }
        }
    }

    u16 m_u16Init = 0;
    bool m_bOldWay = false;
    // Indexed by the low five bits of the signal id; the size and the masks with 31 must change
    // together.
    EquipSigNode *m_apHeads[32] = {};
    u16 m_u16Ticks = 0;

private:
    u16 m_u16Neighbour;
    u32 m_u32Sample = 0;
};

namespace oldway {

EquipSigNode *FindSig(const CIvraEquipmentBase *pEquip, u16 u16SigId)
{
    // The cast is unchecked and holds because BM_Step80 adds nothing but CSiteEquip instances to
    // the table.
    const CSiteEquip *pSite = static_cast<const CSiteEquip *>(pEquip);
    for (EquipSigNode *p = pSite->m_apHeads[u16SigId & 31u]; p != nullptr; p = p->pNext) {
        if (p->pDesc->u16SigId == u16SigId) {
            return p;
        }
    }
    return nullptr;
}

/* The models' own set of a sampled signal, with the walk. */
u16 SetSigValue(CIvraEquipmentBase *pEquip, u16 u16SigId, const void *pValue)
{
    EquipSigNode *pstNode = FindSig(pEquip, u16SigId);
    if (pstNode == nullptr || pstNode->pDesc->u8Kind != SIG_KIND_SAMPLE) {
        return 1;
    }
    CEquipBaseData *pData = pEquip->GetData();
    const EquipSigDesc *pstDesc = pstNode->pDesc;
    u8 au8Buf[4];
    // Works on a copy, so that marking the value invalid or passing it to the hook does not touch
    // the caller's buffer.
    memcpy(au8Buf, pValue, 4);
    u16 u16Ret = 0;
    const EquipSigSampleAttr *pstAttr = static_cast<const EquipSigSampleAttr *>(pstDesc->pAttr);
    if (pstAttr != nullptr) {
        // A value outside its limits is not refused: it is replaced by the type's invalid value
        // and goes on through the hook, the report and the store.
        if (CEquipBaseData::SampleOutOfRange(pstDesc, au8Buf)) {
            (void)IVRA_SetInvalidValue(pstDesc->u8DataType, au8Buf);
        }
        CEquipSampleDelayBase *pHook = EquipSampleDelayHook();
        if (pHook != nullptr) {
            u16Ret = pHook->OnSampleSet(&pData->GetSampleList(), pstNode, pstAttr, au8Buf);
        }
    }
    // A nonzero answer from the hook holds the value back: it is neither reported nor stored, and
    // the code goes to the caller. Otherwise the comparison has to come before the copy, or no
    // change would ever be seen.
    if (u16Ret == 0) {
        if (memcmp(au8Buf, pstNode->pu8Value, 4) != 0) {
            pData->ReportSigChange(pstDesc, au8Buf);
        }
        memcpy(pstNode->pu8Value, au8Buf, 4);
    }
    return u16Ret;
}

/* The step before its lookups were kept: every instance's state read on every step. */
void PeriodicRun(u16 u16Phase)
{
    u16 u16Busy = 0;
    const u16 u16Count = g_pTables->GetEquipNum();
    for (u16 j = 0; j < u16Count; ++j) {
        CSiteEquip *pEquip = static_cast<CSiteEquip *>(g_pTables->GetEquipByIndex(j));
        // Read before the phase is checked, so each step touches all instances even though only
        // those of its phase run. Moving the phase check up would remove part of the cost this
        // baseline is meant to show.
        if (pEquip->GetEquipState() != 0) {
            ++u16Busy;
            continue;
        }
        if (j % EQM_PHASES != u16Phase) {
            continue;
        }
        pEquip->OldTick();
        u32 u32Start = IVRA_GetCpuTickMs();
        (void)pEquip->Run();
        benchmark::DoNotOptimize(IVRA_GetCpuTickMs() - u32Start);
    }
    benchmark::DoNotOptimize(u16Busy);
}

}  // namespace oldway

/* Argument 0: the step with the old lookups (the baseline); 1: the manager's step. */
void BM_Step80(benchmark::State &state)
{
    if (!Board().Ok()) {
        state.SkipWithError("no board root");
        return;
    }
    const bool bOldWay = state.range(0) == 0;
    CIvraEquipManager *pManager = GetEquipManager();
    CEquipManagerFacAndObjManage &tables = pManager->GetFacAndObjManage();
    tables.Init(&pManager->GetInfoRecord(), ReportNowhere, nullptr);
    tables.ResetForTest();
    (void)EquipSampleDelayInit();
    CTypeEquipAlarm *pDefs = CTypeEquipAlarm::GetInstance();
    if (pDefs == nullptr || pDefs->SetAlarmCallbacks(&fuzzsupport::kQuietAlarmCallbacks) != 0) {
        state.SkipWithError("no alarm definitions");
        return;
    }
    // Set in both cases, although only the old step uses them.
    oldway::g_pTables = &tables;
    oldway::g_expr.SetSigValueCallback(oldway::SigValue);
    oldway::g_expr.SetAlarmValueCallback(oldway::AlarmValue);
    std::vector<std::unique_ptr<CSiteEquip>> equips;
    for (u16 i = 0; i < EQM_MAX_EQUIPS; ++i) {
        const u16 u16Id = static_cast<u16>(0x1002 + i);
        // The neighbours form a ring: ids run from 0x1002 to 0x1051 and the last instance points
        // back to the first, so each lookup in Run finds its target once the table is full.
        equips.push_back(std::make_unique<CSiteEquip>(u16Id, static_cast<u16>(0x1002 + (i + 1) % EQM_MAX_EQUIPS)));
        equips.back()->m_bOldWay = bOldWay;
        if (equips.back()->m_u16Init != 0 || tables.AddEquip(equips.back().get()) != 0) {
            state.SkipWithError("an instance was not made");
            return;
        }
    }
    /* the first second of alarm reports and expression samples out of the way */
    u16 u16Phase = 0;
    auto step = [&]() {
        if (bOldWay) {
            oldway::PeriodicRun(u16Phase);
        } else {
            (void)tables.PeriodicRun();
        }
        u16Phase = static_cast<u16>((u16Phase + 1) % EQM_PHASES);
    };
    // Gives each instance 20 turns. The phase carries on into the measured loop.
    for (u32 i = 0; i < 20 * EQM_PHASES; ++i) {
        step();
    }
    double dCpu = 0;
    u64 u64Steps = 0;
    for (auto _ : state) {
        const double dStart = ThreadCpuSeconds();
        // One iteration is a full round of phases, so each instance has its turn in it and uneven
        // phases average out. The benchmark's own time column is therefore per round; us_per_step
        // is the figure for a single step.
        for (u32 i = 0; i < EQM_PHASES; ++i) {
            step();
        }
        dCpu += ThreadCpuSeconds() - dStart;
        u64Steps += EQM_PHASES;
    }
    state.counters["us_per_step"] = dCpu * 1e6 / static_cast<double>(u64Steps);
    state.SetLabel(bOldWay ? "baseline: the lookups of before" : "the manager's step");
    // The table refers to the instances by plain pointer, so they are taken out before the vector
    // destroys them.
    for (auto &pEquip : equips) {
        (void)tables.DeleteEquip(pEquip.get());
    }
}
BENCHMARK(BM_Step80)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
