/*
 * Presents the battery data of three different source equipment types under one common set of
 * signal ids. Run counts its calls and periodically starts CopyBatterySignals, which takes the
 * battery type from the system equipment, looks up the source type and table column for it, and
 * then reads, converts and stores the table row by row. Values travel as raw 32-bit patterns
 * whether they are floats or integers. Init has to succeed first, since it hands the base the
 * descriptors of the signals that the copy writes.
 */
#include "diff_equipment.h"

#include <cstring>

#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"
#include "sig_table_rows.h"

#define LOG_DIFF(level, ...) IVRA_LogPrint(IVRA_MODULE_EQUIP_MANAGER, (level), "equip/diff/src/diff_equipment", __LINE__, __VA_ARGS__)

namespace {

/* A 4-byte signal of another equipment; 1 when it has none of that id or length. */
u16 ReadU32(CIvraEquipmentBase *pEquip, u16 u16SigId, u32 *pu32Value)
{
    // The length is checked before the read because the buffer holds just 4 bytes. On failure
    // *pu32Value is left untouched, so callers set their own fallback.
    u16 u16Len = 0;
    if (pEquip->GetSigLength(u16SigId, &u16Len) != 0 || u16Len != 4) {
        return 1;
    }
    u8 au8Value[4] = {};
    if (pEquip->GetSigValue(u16SigId, au8Value) != 0) {
        return 1;
    }
    // Copies the bytes as they are: for a float signal the result is its bit pattern, not a
    // converted number.
    memcpy(pu32Value, au8Value, 4);
    return 0;
}

// Marks a column whose source type has no counterpart for the row; the row's copy default is then
// stored instead.
constexpr u16 kNone = DIFF_NO_SIGNAL;
// Copy defaults are raw bits too. In the float rows that use it, this pattern is a NaN, not a
// large number.
constexpr u32 kInvalid = 0xFFFFFFFFu;
constexpr u32 kF005 = 0x3D4CCCCDu;   /* 0.05f */
/* the settings are applied at once by the manager; the copy overwrites them */
constexpr u16 kSetFlags = SIG_ATTR_MODEL_SYNC;

constexpr u16 kSysType = 0x8001u;
constexpr u16 kSysBatteryType = 0x2022u;

/* Copy order. Columns: from 0x8004, from 0x8018, from 0x9014. */
constexpr DiffCopyRow kCopy[DIFF_COPY_ROWS] = {
    {0x2001, IVRA_TYPE_U32,   {0x202D, 0x2011, 0x201E}, 0},
    {0x2002, IVRA_TYPE_FLOAT, {0x207E, kNone,  kNone},  kF005},
    {0x2003, IVRA_TYPE_U32,   {0x2100, 0x2042, 0x2006}, 1},
    {0x2004, IVRA_TYPE_FLOAT, {0x20E3, 0x2014, kNone},  kInvalid},
    {0x2005, IVRA_TYPE_FLOAT, {0x20E4, kNone,  kNone},  kInvalid},
    {0x2006, IVRA_TYPE_FLOAT, {0x20E5, kNone,  kNone},  kInvalid},
    {0x2007, IVRA_TYPE_FLOAT, {0x20E6, kNone,  kNone},  kInvalid},
    {0x2008, IVRA_TYPE_FLOAT, {0x20E7, kNone,  kNone},  kInvalid},
    {0x2009, IVRA_TYPE_FLOAT, {0x20E8, kNone,  kNone},  kInvalid},
    {0x1001, IVRA_TYPE_FLOAT, {0x10A6, 0x100B, 0x2002}, kInvalid},
    {0x1002, IVRA_TYPE_FLOAT, {0x10A7, kNone,  kNone},  kInvalid},
    {0x1003, IVRA_TYPE_FLOAT, {0x10A8, kNone,  kNone},  kInvalid},
    {0x1004, IVRA_TYPE_FLOAT, {0x10A9, kNone,  kNone},  kInvalid},
    {0x1005, IVRA_TYPE_FLOAT, {0x10AA, kNone,  kNone},  kInvalid},
    {0x1006, IVRA_TYPE_FLOAT, {0x10AB, kNone,  kNone},  kInvalid},
    {0x1007, IVRA_TYPE_FLOAT, {0x10B8, 0x1003, 0x102C}, kInvalid},
    {0x1008, IVRA_TYPE_FLOAT, {0x10B9, kNone,  0x102D}, kInvalid},
    {0x1009, IVRA_TYPE_FLOAT, {0x10BA, kNone,  0x102E}, kInvalid},
    {0x100A, IVRA_TYPE_FLOAT, {0x10BB, kNone,  0x102F}, kInvalid},
    {0x100B, IVRA_TYPE_FLOAT, {0x10BC, kNone,  0x1030}, kInvalid},
    {0x100C, IVRA_TYPE_FLOAT, {0x10BD, kNone,  0x1031}, kInvalid},
    {0x200A, IVRA_TYPE_U32,   {kNone,  0x2034, kNone},  1},
    {0x200B, IVRA_TYPE_U32,   {kNone,  0x2035, kNone},  1},
    {0x100D, IVRA_TYPE_FLOAT, {0x1029, 0x1003, 0x1029}, kInvalid},
    {0x100E, IVRA_TYPE_U32,   {0x102C, 0x1043, 0x201C}, 0},
    {0x100F, IVRA_TYPE_U32,   {0x102A, 0x1044, 0x101A}, 0},
    {0x1010, IVRA_TYPE_U32,   {0x102B, 0x1042, 0x1005}, 0},
    {0x1011, IVRA_TYPE_U32,   {0x1DFF, kNone,  kNone},  0},
    {0x200C, IVRA_TYPE_U32,   {0x2070, 0x1016, 0x1007}, 0},
    {0x200D, IVRA_TYPE_U32,   {0x2001, 0x101F, 0x1010}, 1},
    {0x200E, IVRA_TYPE_FLOAT, {0x2033, 0x2040, 0x2009}, kInvalid},
    {0x200F, IVRA_TYPE_U32,   {kNone,  kNone,  kNone},  60},
};

/* ---- descriptors: 0x1001 to 0x1011, then 0x2001 to 0x200F ---- */
const SigSampleRowF kSampleF[] = {
    SIG_SAMPLE_ROW_NL(kSampleF, 0, 0x1001, nullptr, 0, 0),
    SIG_SAMPLE_ROW_NL(kSampleF, 1, 0x1002, nullptr, 0, 0),
    SIG_SAMPLE_ROW_NL(kSampleF, 2, 0x1003, nullptr, 0, 0),
    SIG_SAMPLE_ROW_NL(kSampleF, 3, 0x1004, nullptr, 0, 0),
    SIG_SAMPLE_ROW_NL(kSampleF, 4, 0x1005, nullptr, 0, 0),
    SIG_SAMPLE_ROW_NL(kSampleF, 5, 0x1006, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampleF, 6, 0x1007, 100000.0f, -100000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampleF, 7, 0x1008, 100000.0f, -100000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampleF, 8, 0x1009, 100000.0f, -100000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampleF, 9, 0x100A, 100000.0f, -100000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampleF, 10, 0x100B, 100000.0f, -100000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampleF, 11, 0x100C, 100000.0f, -500000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampleF, 12, 0x100D, 400000.0f, -400000.0f, nullptr, 0, 0),
};
// Rows are addressed by position: the index in the macro and the one in kSigs must both follow
// when a row is inserted or moved.
const SigSampleRowU kSampleU[] = {
    SIG_SAMPLE_ROW(kSampleU, 0, 0x100E, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampleU, 1, 0x100F, 2u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampleU, 2, 0x1010, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampleU, 3, 0x1011, 1u, 0u, nullptr, 0, 0),
};
// In the rows that lack a source in some column (0x200A, 0x200B and 0x200F), the first number
// equals the copy default in kCopy: 1, 1 and 60. Keep the two in step.
const SigSetRowU kSetU[] = {
    SIG_SET_ROW(kSetU, 0, 0x2001, kSetFlags, 0u, 5u, 0u, nullptr),
    SIG_SET_ROW(kSetU, 1, 0x2003, kSetFlags, 1u, 6u, 0u, nullptr),
    SIG_SET_ROW(kSetU, 2, 0x200A, kSetFlags, 1u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSetU, 3, 0x200B, kSetFlags, 1u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSetU, 4, 0x200C, kSetFlags, 2u, 2u, 0u, nullptr),
    SIG_SET_ROW(kSetU, 5, 0x200D, kSetFlags, 1u, 12u, 0u, nullptr),
    SIG_SET_ROW(kSetU, 6, 0x200F, kSetFlags, 60u, 100000u, 1u, nullptr),
};
const SigSetRowF kSetF[] = {
    SIG_SET_ROW(kSetF, 0, 0x2002, kSetFlags, 0.05f, 0.25f, 0.05f, nullptr),
    SIG_SET_ROW(kSetF, 1, 0x2004, kSetFlags, 100.0f, 100.0f, 0.0f, nullptr),
    SIG_SET_ROW(kSetF, 2, 0x2005, kSetFlags, 100.0f, 100.0f, 0.0f, nullptr),
    SIG_SET_ROW(kSetF, 3, 0x2006, kSetFlags, 100.0f, 100.0f, 0.0f, nullptr),
    SIG_SET_ROW(kSetF, 4, 0x2007, kSetFlags, 100.0f, 100.0f, 0.0f, nullptr),
    SIG_SET_ROW(kSetF, 5, 0x2008, kSetFlags, 100.0f, 100.0f, 0.0f, nullptr),
    SIG_SET_ROW(kSetF, 6, 0x2009, kSetFlags, 100.0f, 100.0f, 0.0f, nullptr),
    SIG_SET_ROW(kSetF, 7, 0x200E, kSetFlags, 300.0f, 3000.0f, 5.0f, nullptr),
};

// Ids ascend here while the attribute rows are split by data type, so the indexes jump between
// arrays: 0x2002 uses kSetF[0] and 0x2003 uses kSetU[1]. The type given here must agree with the
// array and with the data type in kCopy. The array has a fixed size, so a forgotten row would
// compile and leave a zeroed descriptor at the end.
const EquipSigDesc kSigs[DIFF_COPY_ROWS] = {
    {0x1001, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kSampleF[0].stAttr},
    {0x1002, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kSampleF[1].stAttr},
    {0x1003, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kSampleF[2].stAttr},
    {0x1004, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kSampleF[3].stAttr},
    {0x1005, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kSampleF[4].stAttr},
    {0x1006, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kSampleF[5].stAttr},
    {0x1007, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kSampleF[6].stAttr},
    {0x1008, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kSampleF[7].stAttr},
    {0x1009, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kSampleF[8].stAttr},
    {0x100A, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kSampleF[9].stAttr},
    {0x100B, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kSampleF[10].stAttr},
    {0x100C, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kSampleF[11].stAttr},
    {0x100D, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kSampleF[12].stAttr},
    {0x100E, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4, &kSampleU[0].stAttr},
    {0x100F, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4, &kSampleU[1].stAttr},
    {0x1010, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4, &kSampleU[2].stAttr},
    {0x1011, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4, &kSampleU[3].stAttr},
    {0x2001, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[0].stAttr},
    {0x2002, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[0].stAttr},
    {0x2003, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[1].stAttr},
    {0x2004, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[1].stAttr},
    {0x2005, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[2].stAttr},
    {0x2006, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[3].stAttr},
    {0x2007, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[4].stAttr},
    {0x2008, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[5].stAttr},
    {0x2009, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[6].stAttr},
    {0x200A, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[2].stAttr},
    {0x200B, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[3].stAttr},
    {0x200C, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[4].stAttr},
    {0x200D, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[5].stAttr},
    {0x200E, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[7].stAttr},
    {0x200F, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[6].stAttr},
};

/* Battery type → copy-table column and source equipment type. */
struct BatterySource {
    u32 u32BatteryType;
    // Index into au16SrcSigId of each copy row; it must name the column that holds the ids of
    // u16SrcType.
    u16 u16Column;
    u16 u16SrcType;
};
// Battery types 1 and 3 share column 0 and source 0x8004. A type that is not listed, 0 included,
// has no source and stops the copy.
constexpr BatterySource kSources[] = {
    {1, 0, 0x8004},
    {3, 0, 0x8004},
    {6, 1, 0x8018},
    {2, 2, 0x9014},
};

/* The run's handler table: one operation every DIFF_COPY_PERIOD runs. */
struct RunHandler {
    // The address is taken outside the class, so an operation listed here has to be a public
    // method.
    u16 (CDiffEquipment::*pfnOp)();
    // Used as a divisor in Run, so it must not be 0.
    u16 u16Period;
};
const RunHandler kHandlers[] = {
    {&CDiffEquipment::CopyBatterySignals, DIFF_COPY_PERIOD},
};

}  // namespace

// kSigs has internal linkage; these two symbols make the table and its length available to other
// units.
const EquipSigDesc *const g_pstDiffSigs = kSigs;
const u32 g_u32DiffSigCount = sizeof(kSigs) / sizeof(kSigs[0]);

// Gives no length: the caller has to stop after DIFF_COPY_ROWS rows.
const DiffCopyRow *Diff_CopyTable() { return kCopy; }

// Finds the column and source type by linear search. For an unknown battery type it returns 1 and
// leaves both outputs unwritten, so they may only be used after a 0.
u16 Diff_SourceOfBatteryType(u32 u32BatteryType, u16 *pu16Column, u16 *pu16SrcType)
{
    for (const BatterySource &st : kSources) {
        if (st.u32BatteryType == u32BatteryType) {
            *pu16Column = st.u16Column;
            *pu16SrcType = st.u16SrcType;
            return 0;
        }
    }
    return 1;
}

// Works on integer values only. The state mappings are chosen by source id, and in kCopy both ids
// feed destination 0x2001 alone; the last rule goes by destination id and battery type.
u32 Diff_ConvertValue(u16 u16SrcSigId, u16 u16DstSigId, u32 u32BatteryType, u32 u32Value)
{
    if (u16SrcSigId == 0x2011) {
        /* ACB lithium state → battery management state */
        if (u32Value == 0 || u32Value == 2 || u32Value == 4) {
            // Values outside 0 to 4 match no branch and pass unchanged. For example, a source
            // value of 3 becomes 1, while 5 stays 5.
            u32Value = 0;
        } else if (u32Value == 1) {
            u32Value = 4;
        } else if (u32Value == 3) {
            u32Value = 1;
        }
    } else if (u16SrcSigId == 0x201E) {
        /* mini lithium state: 1 and 2 are float charging */
        if (u32Value == 1 || u32Value == 2) {
            u32Value = 0;
        }
    }
    if (u16DstSigId == 0x200F && u32BatteryType == 2) {
        // 0x200F has no source in any column, so it arrives with its copy default of 60. Battery
        // type 2 gets 300 instead; types 1, 3 and 6 keep 60.
        u32Value = 300;
    }
    return u32Value;
}

CDiffEquipment::CDiffEquipment(const EquipInfo *pstInfo, u32 u32MemHandle)
    : CIvraEquipmentBase(pstInfo, u32MemHandle), m_pManager(nullptr), m_u16RunCounter(0)
{
}

// Without a manager it fails before any signal data is set up. Otherwise the caller gets the
// base's own return code, which is non-zero when the descriptors could not be set up.
u16 CDiffEquipment::Init()
{
    m_pManager = GetEquipManager();
    if (m_pManager == nullptr) {
        return 1;
    }
    const u16 u16Ret = InitEquipData(kSigs, DIFF_COPY_ROWS, 1, nullptr);
    if (u16Ret != 0) {
        LOG_DIFF(IVRA_LOG_ERR, "Init Equip Data ERR!");
    }
    return u16Ret;
}

// Accepts every id and value without acting on them, so a 0 from here does not tell the caller
// that the signal exists.
u16 CDiffEquipment::SetSig(u16 u16EquipId, u16 u16SigId, const void *pValue)
{
    (void)u16EquipId;
    (void)u16SigId;
    (void)pValue;
    return 0;
}

u16 CDiffEquipment::Run()
{
    // Counting comes before the test, so the first copy happens on run number DIFF_COPY_PERIOD and
    // not on the very first run.
    ++m_u16RunCounter;
    for (const RunHandler &st : kHandlers) {
        if (m_u16RunCounter % st.u16Period == 0) {
            (void)(this->*st.pfnOp)();
        }
    }
    // Tested after the handlers, so the run that reaches DIFF_RUN_WRAP + 1 is still served and the
    // next one counts as 1. The limit must stay below 65535, or a 16-bit counter could never
    // exceed it.
    if (m_u16RunCounter > DIFF_RUN_WRAP) {
        m_u16RunCounter = 0;
    }
    return 0;
}

u16 CDiffEquipment::ProcEquipMsg(const MsgHead *pstMsg)
{
    (void)pstMsg;
    return 0;
}

// Returns 1 when there is no manager, no source for the battery type or no source equipment. All
// of these are decided before the first row is written, so the destination signals then keep their
// earlier values. Run ignores the result and simply tries again a period later.
u16 CDiffEquipment::CopyBatterySignals()
{
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager == nullptr) {
        return 1;
    }
    u32 u32BatteryType = 0;
    CIvraEquipmentBase *pSystem = nullptr;
    if (pManager->GetEquipByTypeIndex(kSysType, 1, &pSystem) == 0 && pSystem != nullptr) {
        if (ReadU32(pSystem, kSysBatteryType, &u32BatteryType) != 0) {
            // A missing system equipment or an unreadable battery type both end as type 0, which
            // has no source, so the lookup below ends the copy.
            u32BatteryType = 0;
        }
    }
    u16 u16Column = 0;
    u16 u16SrcType = 0;
    if (Diff_SourceOfBatteryType(u32BatteryType, &u16Column, &u16SrcType) != 0) {
        return 1;
    }
    CIvraEquipmentBase *pSource = nullptr;
    // Only the equipment at index 1 of the source type is read; further ones of that type do not
    // contribute.
    if (pManager->GetEquipByTypeIndex(u16SrcType, 1, &pSource) != 0 || pSource == nullptr) {
        return 1;
    }
    for (const DiffCopyRow &stRow : kCopy) {
        // The same column serves the whole pass. With battery type 6, for instance, column 1 makes
        // destination 0x2003 read 0x2042 from the 0x8018 equipment.
        const u16 u16SrcSig = stRow.au16SrcSigId[u16Column];
        u32 u32Value = 0;
        if (u16SrcSig == DIFF_NO_SIGNAL) {
            // The default covers only rows without a source id. A source signal that exists in the
            // table but cannot be read gives 0 instead.
            u32Value = stRow.u32CopyDefault;
        } else {
            /* an unknown source signal leaves 0 */
            if (ReadU32(pSource, u16SrcSig, &u32Value) != 0) {
                u32Value = 0;
            }
        }
        // Float rows skip the conversion, as its comparisons would act on bit patterns. Integer
        // rows without a source still go through it, which 0x200F depends on. The result of
        // storing a row is ignored, so one refused value does not hold up the rows after it.
        if (stRow.u8DataType == IVRA_TYPE_U32) {
            u32Value = Diff_ConvertValue(u16SrcSig, stRow.u16DstSigId, u32BatteryType, u32Value);
        }
        /* the base's range check decides what an out-of-range value becomes */
        (void)SetSigValue(stRow.u16DstSigId, &u32Value);
    }
    return 0;
}
