/* The mini lithium battery module's signal descriptors, relation table and alarm definitions. */
#include "mini_libatt_tables.h"

#include "ivra_public.h"
#include "sig_table_rows.h"

namespace {

// Supplies the constant data that the module's Init hands to the equipment base class. Attribute
// rows are grouped by value type, and the signal descriptors point into them by subscript, so
// moving a row means changing its own index and the descriptor that refers to it. The alarm
// definitions are loaded separately and come with a relation table naming the signals they depend
// on.
typedef SigSampleRow<s32> SigSampleRowS;

const SigSampleRowF kSampF[] = {
    SIG_SAMPLE_ROW(kSampF, 0, 0x1001, 100.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 1, 0x1029, 10000.0f, -10000.0f, nullptr, 0, 0),
};
// The 255 in the row of 0x1055 leaves room for the value InvalidateSamples writes there when
// contact is lost.
const SigSampleRowU kSampU[] = {
    SIG_SAMPLE_ROW(kSampU, 0, 0x10BF, 100u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 1, 0x1055, 255u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 2, 0x1007, 30000u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 3, 0x1008, 32u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 4, 0x1009, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 5, 0x100A, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 6, 0x100B, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 7, 0x100C, 1u, 0u, nullptr, 0, 0),
};
// The temperatures need the signed row type because of the -300 limit; OnAnalogReply sign-extends
// its 16-bit readings to match.
const SigSampleRowS kSampS[] = {
    SIG_SAMPLE_ROW(kSampS, 0, 0x1005, 200, -300, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampS, 1, 0x1006, 200, -300, nullptr, 0, 0),
};
const SigSetRowF kSetF[] = {
    SIG_SET_ROW(kSetF, 0, 0x2001, 5, 40.0f, 300.0f, 1.0f, nullptr),
};
const SigSetRowU kSetU[] = {
    SIG_SET_ROW(kSetU, 0, 0x2002, 4, 0u, 100u, 0u, nullptr),
};

// The count stands in front of the references. The table is handed out as a plain void pointer, so
// the compiler cannot check this layout for its reader.
struct MlbRelTable {
    u32 u32Count;
    ExprValueRef astRefs[4];
};
// The count must equal the number of references. They run in the order communication failure,
// fault, protection, minor, the same as the alarm rows below.
const MlbRelTable kRel = {4, {{0, 0x1009}, {0, 0x100A}, {0, 0x100B}, {0, 0x100C}}};

}  // namespace

/* clang-format off */
const EquipSigDesc g_astMiniLiBattSigs[MLB_SIG_NUM] = {
    {0x1001, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kSampF[0].stAttr},
    {0x1029, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kSampF[1].stAttr},
    {0x10BF, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4, &kSampU[0].stAttr},
    {0x1055, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4, &kSampU[1].stAttr},
    {0x1005, SIG_KIND_SAMPLE,  IVRA_TYPE_S32,   4, &kSampS[0].stAttr},
    {0x1006, SIG_KIND_SAMPLE,  IVRA_TYPE_S32,   4, &kSampS[1].stAttr},
    {0x1007, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4, &kSampU[2].stAttr},
    {0x1008, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4, &kSampU[3].stAttr},
    {0x1009, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4, &kSampU[4].stAttr},
    {0x100A, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4, &kSampU[5].stAttr},
    {0x100B, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4, &kSampU[6].stAttr},
    {0x100C, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4, &kSampU[7].stAttr},
    {0x2001, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[0].stAttr},
    {0x2002, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[0].stAttr},
};

// The ids must match the MLB_ALM_ constants, which AddAlarmRestrain uses to let the first alarm
// restrain the other three.
const EquipAlarmDesc g_astMiniLiBattAlarms[MLB_ALARM_NUM] = {
    {0x34BD, 9,  0, 0, "EQSI0 1",          nullptr},   /* Module Comm Failure */
    {0x34BE, 10, 0, 0, "ALNESI1 0EQSI0 0", nullptr},   /* Module Fault */
    {0x34BF, 9,  0, 0, "ALNESI2 0EQSI0 0", nullptr},   /* Module Protection */
    {0x34C0, 9,  0, 0, "ALNESI3 0EQSI0 0", nullptr},   /* Module Minor Alarm */
};
/* clang-format on */

const void *const g_pMiniLiBattRelTable = &kRel;
