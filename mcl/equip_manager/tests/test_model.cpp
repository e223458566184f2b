/*
 * Builds a signal table with limits and defaults, an equipment object that installs the table when
 * constructed, and a recorder that turns each report into an entry of its own. A CTestEquip first
 * stores its identity, then hands the signal table and the relation table to InitEquipData; later
 * runs count themselves and can write changing sample values. CReportRecorder chooses the record
 * layout by its slot number and copies value bytes, so a test can inspect entries after the
 * reporting call has returned. TestHandle gives a memory handle that is created on first use.
 */
#include "test_model.h"

namespace eqmtest {
namespace {

// The attributes below hold addresses of these limits, so each constant has its signal's own data
// type and lives as long as the program. A u8 limit is one byte wide although the table gives that
// signal a length of 4.
const u8 kU8Max = 200, kU8Min = 10;
const s8 kS8Max = 100, kS8Min = -100;
const u16 kU16Max = 60000, kU16Min = 100;
const s16 kS16Max = 1000, kS16Min = -1000;
const u32 kU32Max = 100000, kU32Min = 0;
const s32 kS32Max = 100000, kS32Min = -100000;
const float kFMax = 100.0f, kFMin = 0.0f;

const u8 kSetU8Max = 9, kSetU8Min = 1;
const u32 kSetU8Def = 5;                 /* defaults have the descriptor's length */
const s16 kSetS16Max = 300, kSetS16Min = -300;
// 32 bits wide for an s16 signal, because its descriptor says 4 bytes; an s16 constant would leave
// two of them outside the object.
const s32 kSetS16Def = -7;
const u32 kSetU32Max = 100, kSetU32Min = 0, kSetU32Def = 10;
const s32 kSetS32Max = 50, kSetS32Min = -50;
const float kSetFMax = 100.0f, kSetFMin = 0.0f;
const u32 kVolatileDef = 3;

/*                                  id             flags  max        min        expr          on off */
const EquipSigSampleAttr kAttrU8 = {kSampU8,       0,     &kU8Max,   &kU8Min,   nullptr,      0, 0};
const EquipSigSampleAttr kAttrS8 = {kSampS8,       0,     &kS8Max,   &kS8Min,   nullptr,      0, 0};
const EquipSigSampleAttr kAttrU16 = {kSampU16,     0,     &kU16Max,  &kU16Min,  nullptr,      0, 0};
const EquipSigSampleAttr kAttrS16 = {kSampS16,     0,     &kS16Max,  &kS16Min,  nullptr,      0, 0};
const EquipSigSampleAttr kAttrU32 = {kSampU32,     0,     &kU32Max,  &kU32Min,  nullptr,      0, 0};
const EquipSigSampleAttr kAttrS32 = {kSampS32,     0,     &kS32Max,  &kS32Min,  nullptr,      0, 0};
const EquipSigSampleAttr kAttrF = {kSampFloat,     0,     &kFMax,    &kFMin,    nullptr,      0, 0};
const EquipSigSampleAttr kAttrContact = {kContact, 0,     nullptr,   nullptr,   nullptr,      3, 0};
const EquipSigSampleAttr kAttrExpr = {kExprSample, 0,     nullptr,   nullptr,   "AD SI0 1.5", 0, 0};

/*                               id              flags                   default        max          min          maxexpr minexpr check */
const EquipSigSetAttr kSetAttrU8 = {kSetU8,      0,                      &kSetU8Def,    &kSetU8Max,  &kSetU8Min,  nullptr, nullptr, nullptr};
const EquipSigSetAttr kSetAttrS16 = {kSetS16,    SIG_ATTR_PERSIST,       &kSetS16Def,   &kSetS16Max, &kSetS16Min, nullptr, nullptr, nullptr};
const EquipSigSetAttr kSetAttrU32 = {kSetU32,    SIG_ATTR_PERSIST,       &kSetU32Def,   &kSetU32Max, &kSetU32Min, nullptr, nullptr, nullptr};
const EquipSigSetAttr kSetAttrS32 = {kSetS32,    SIG_ATTR_PERSIST,       nullptr,       &kSetS32Max, &kSetS32Min, nullptr, nullptr, nullptr};
const EquipSigSetAttr kSetAttrF = {kSetFloat,    SIG_ATTR_PERSIST,       nullptr,       &kSetFMax,   &kSetFMin,   nullptr, nullptr, nullptr};
const EquipSigSetAttr kSetAttrRaw = {kSetRaw,    SIG_ATTR_PERSIST,       nullptr,       nullptr,     nullptr,     nullptr, nullptr, nullptr};
// The limits are expression texts here, so the numeric maximum and minimum stay null.
const EquipSigSetAttr kSetAttrExpr = {kSetExprLimits, SIG_ATTR_PERSIST,  nullptr,       nullptr,     nullptr,     "5",     "-5",    nullptr};
const EquipSigSetAttr kSetAttrVol = {kSetVolatile, 0,                    &kVolatileDef, nullptr,     nullptr,     nullptr, nullptr, nullptr};

// A count followed by its entries; u32Count has to match the number of entries filled in.
struct TestRelTable {
    u32 u32Count;
    ExprValueRef astEntries[2];
};
// The 0 before each signal id means the equipment itself, which lets one table serve every
// instance.
const TestRelTable kRelTable = {2, {{0, kSampFloat}, {0, kSetRaw}}};

}  // namespace

// The length is 4 even for the 8-bit and 16-bit types; only the raw signals differ, with 8 and
// 2048. kSampNoLimits and kLong have a null attribute, so code that reads attributes is exercised
// without one too.
const EquipSigDesc g_astTestSigs[] = {
    /* id              kind              type              length  attribute */
    {kSampU8,          SIG_KIND_SAMPLE,  IVRA_TYPE_U8,     4,      &kAttrU8},
    {kSampS8,          SIG_KIND_SAMPLE,  IVRA_TYPE_S8,     4,      &kAttrS8},
    {kSampU16,         SIG_KIND_SAMPLE,  IVRA_TYPE_U16,    4,      &kAttrU16},
    {kSampS16,         SIG_KIND_SAMPLE,  IVRA_TYPE_S16,    4,      &kAttrS16},
    {kSampU32,         SIG_KIND_SAMPLE,  IVRA_TYPE_U32,    4,      &kAttrU32},
    {kSampS32,         SIG_KIND_SAMPLE,  IVRA_TYPE_S32,    4,      &kAttrS32},
    {kSampFloat,       SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT,  4,      &kAttrF},
    {kSampNoLimits,    SIG_KIND_SAMPLE,  IVRA_TYPE_U32,    4,      nullptr},
    {kContact,         SIG_KIND_SAMPLE,  IVRA_TYPE_U32,    4,      &kAttrContact},
    {kExprSample,      SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT,  4,      &kAttrExpr},
    {kSetU8,           SIG_KIND_SETTING, IVRA_TYPE_U8,     4,      &kSetAttrU8},
    {kSetS16,          SIG_KIND_SETTING, IVRA_TYPE_S16,    4,      &kSetAttrS16},
    {kSetU32,          SIG_KIND_SETTING, IVRA_TYPE_U32,    4,      &kSetAttrU32},
    {kSetS32,          SIG_KIND_SETTING, IVRA_TYPE_S32,    4,      &kSetAttrS32},
    {kSetFloat,        SIG_KIND_SETTING, IVRA_TYPE_FLOAT,  4,      &kSetAttrF},
    {kSetRaw,          SIG_KIND_SETTING, IVRA_TYPE_RAW,    8,      &kSetAttrRaw},
    {kSetExprLimits,   SIG_KIND_SETTING, IVRA_TYPE_S32,    4,      &kSetAttrExpr},
    {kSetVolatile,     SIG_KIND_SETTING, IVRA_TYPE_U32,    4,      &kSetAttrVol},
    {kLong,            SIG_KIND_SETTING, IVRA_TYPE_RAW,    2048,   nullptr},
};
// Follows the table when rows are added. It is a constant expression, so it is ready before any
// dynamic initialisation that uses it as a default argument.
const u16 g_u16TestSigCount = sizeof(g_astTestSigs) / sizeof(g_astTestSigs[0]);

namespace {
EquipInfo MakeInfo(u16 u16EquipId, u16 u16TypeId)
{
    EquipInfo stInfo = {u16EquipId, u16TypeId, 1, {}};
    // Copies no terminator: the empty braces above have zeroed the rest of the name.
    memcpy(stInfo.au8Name, "test", 4);
    return stInfo;
}
}  // namespace

// A constructor cannot return a result, so the one from InitEquipData is kept in m_u16InitResult
// for the test to check.
CTestEquip::CTestEquip(u16 u16EquipId, u32 u32Handle, const EquipSigDesc *pstTable, u16 u16Count, u16 u16TypeId)
    : CIvraEquipmentBase(nullptr, u32Handle)
{
    EquipInfo stInfo = MakeInfo(u16EquipId, u16TypeId);
    // Without a data block the identity is not stored, but InitEquipData is still called and its
    // result recorded.
    if (GetData() != nullptr) {
        GetData()->StoreInfo(stInfo);
    }
    m_u16InitResult = InitEquipData(pstTable, u16Count, 1, &kRelTable);
}

// Answers 0 without storing the value anywhere.
u16 CTestEquip::SetSig(u16, u16, const void *) { return 0; }

u16 CTestEquip::Run()
{
    ++m_u32Runs;
    if (m_pu32TickClock != nullptr) {
        // Stays 0xFFFFFFFF until a run happens with a clock attached, which tells "never ran" from
        // a run at tick 0.
        m_u32RunAtTick = *m_pu32TickClock;
    }
    // The sample counter carries on across signals and runs: with 3 samples per run, the first run
    // writes 0, 1, 2 to signals 1, 2, 3 and the second writes 3, 4, 5. g_astTestSigs has no ids
    // that low, so this needs a table of its own.
    for (u16 i = 0; i < m_u16SamplesPerRun; ++i) {
        /* the benchmark model's sampled signals are numbered from 1 */
        u32 u32Value = (m_u32Sample++) % 1000;
        (void)SetSigValue(static_cast<u16>(1 + i), &u32Value);
    }
    return 0;
}

u16 CTestEquip::ProcEquipMsg(const MsgHead *) { return 0; }

// The record is untyped, so the recorder must sit in the slot it was constructed with, or the cast
// reads the wrong layout. A slot not handled here still adds an entry, with default values.
u16 CReportRecorder::Report(const void *pRecord)
{
    Entry stEntry;
    if (m_u16Slot == EQM_REPORT_TYPE_SIG) {
        const EquipTypeSigReport *pstReport = static_cast<const EquipTypeSigReport *>(pRecord);
        stEntry.u32Kind = pstReport->u32Kind;
        if (pstReport->u32Kind == EQM_REPORT_KIND_SIG_CHANGE) {
            const EquipSigChangeRecord *pstChange = static_cast<const EquipSigChangeRecord *>(pstReport->pRecord);
            stEntry.u16EquipId = pstChange->u16EquipId;
            stEntry.u16SigId = pstChange->u16SigId;
            const u8 *p = static_cast<const u8 *>(pstChange->pValue);
            stEntry.value.assign(p, p + pstChange->u16Length);
        } else {
            // Every kind other than a signal change is read as a new-instance record.
            const EquipNewInstanceRecord *pstNew = static_cast<const EquipNewInstanceRecord *>(pstReport->pRecord);
            stEntry.u16EquipId = pstNew->pEquip->GetEquipId();
        }
    } else if (m_u16Slot == EQM_REPORT_EQUIP_SIG) {
        const EquipSigReport *pstReport = static_cast<const EquipSigReport *>(pRecord);
        stEntry.u16EquipId = pstReport->u16EquipId;
        stEntry.u16SigId = pstReport->u16SigId;
        const u8 *p = static_cast<const u8 *>(pstReport->pValue);
        stEntry.value.assign(p, p + pstReport->u16Length);
        // GetSigValue writes into this buffer, so it needs its size first. Reading during the
        // callback shows what the equipment held at that moment.
        stEntry.storedAtReport.resize(pstReport->u16Length);
        (void)pstReport->pEquip->GetSigValue(pstReport->u16SigId, stEntry.storedAtReport.data());
    } else if (m_u16Slot == EQM_REPORT_EQUIP_CHANGE) {
        const EquipChangeReport *pstReport = static_cast<const EquipChangeReport *>(pRecord);
        stEntry.u16Change = pstReport->u16Change;
        stEntry.u16EquipId = pstReport->stInfo.u16EquipId;
    } else if (m_u16Slot == EQM_REPORT_EQUIP_STATE) {
        const EquipStateReport *pstReport = static_cast<const EquipStateReport *>(pRecord);
        stEntry.u16EquipId = pstReport->u16EquipId;
        // u16Change carries the state here and the ordinal for an information change; read it
        // together with the slot.
        stEntry.u16Change = pstReport->u16State;
    } else if (m_u16Slot == EQM_REPORT_INFO_CHANGE) {
        const EquipInfo *pstInfo = static_cast<const EquipInfo *>(pRecord);
        stEntry.u16EquipId = pstInfo->u16EquipId;
        stEntry.u16Change = pstInfo->u16Ordinal;
    }
    m_entries.push_back(stEntry);
    return 0;
}

u32 TestHandle()
{
    static u32 s_u32Handle = 0;
    // 0 means not created yet, so an initialisation that leaves it 0 is tried again on the next
    // call.
    if (s_u32Handle == 0) {
        (void)QTA_HandleInitialize("test equipment", &s_u32Handle);
    }
    return s_u32Handle;
}

}  // namespace eqmtest
