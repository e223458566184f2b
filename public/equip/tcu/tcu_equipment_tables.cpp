/* The TCU unit's signal descriptors, relation table, alarm definitions and poll list. */
#include "ivra_public.h"
#include "sig_table_rows.h"
#include "tcu_equipment.h"

namespace {

const SigSampleRowU kSampU[] = {
    SIG_SAMPLE_ROW(kSampU, 0, 0x1001, 2u, 0u, nullptr, 0, 0),       /* unit type */
    SIG_SAMPLE_ROW(kSampU, 1, 0x1002, 31u, 0u, nullptr, 0, 0),      /* MS address */
    SIG_SAMPLE_ROW(kSampU, 2, 0x1003, 9000u, 0u, nullptr, 0, 0),    /* internal circulation fan, RPM */
    SIG_SAMPLE_ROW(kSampU, 3, 0x1004, 9000u, 0u, nullptr, 0, 0),    /* external circulation fan */
    SIG_SAMPLE_ROW(kSampU, 4, 0x1005, 9000u, 0u, nullptr, 0, 0),    /* DCU fan */
    SIG_SAMPLE_ROW(kSampU, 5, 0x1006, 9000u, 0u, nullptr, 0, 0),    /* DCU fan 1 */
    SIG_SAMPLE_ROW(kSampU, 6, 0x1007, 9000u, 0u, nullptr, 0, 0),    /* DCU fan 2 */
    SIG_SAMPLE_ROW(kSampU, 7, 0x1008, 1u, 0u, nullptr, 0, 0),       /* internal fan fault */
    SIG_SAMPLE_ROW(kSampU, 8, 0x1009, 1u, 0u, nullptr, 0, 0),       /* external fan fault */
    SIG_SAMPLE_ROW(kSampU, 9, 0x100C, 1u, 0u, nullptr, 0, 0),       /* return vent sensor fault */
    SIG_SAMPLE_ROW(kSampU, 10, 0x100D, 1u, 0u, nullptr, 0, 0),      /* exhaust vent sensor fault */
    SIG_SAMPLE_ROW(kSampU, 11, 0x1010, 1u, 0u, nullptr, 0, 0),      /* high temperature */
    SIG_SAMPLE_ROW(kSampU, 12, 0x1011, 1u, 0u, nullptr, 0, 0),      /* low temperature */
    SIG_SAMPLE_ROW(kSampU, 13, 0x1012, 1u, 0u, nullptr, 0, 0),      /* door */
    SIG_SAMPLE_ROW(kSampU, 14, 0x1013, 1u, 0u, nullptr, 0, 0),      /* water */
    SIG_SAMPLE_ROW(kSampU, 15, 0x1014, 1u, 0u, nullptr, 0, 0),      /* smoke */
    SIG_SAMPLE_ROW(kSampU, 16, 0x1015, 1u, 0u, nullptr, 0, 0),      /* hardware fault */
    SIG_SAMPLE_ROW(kSampU, 17, 0x1017, 1u, 0u, nullptr, 0, 0),      /* communication failure */
    SIG_SAMPLE_ROW(kSampU, 18, 0x1019, 1u, 0u, nullptr, 0, 0),      /* TEC alarm */
    SIG_SAMPLE_ROW(kSampU, 19, 0x101A, 1u, 0u, nullptr, 0, 0),      /* fan speeds from 0xCC26 */
    SIG_SAMPLE_ROW(kSampU, 20, 0x101B, 1u, 0u, nullptr, 0, 0),      /* heater fault */
};
const SigSampleRow<s32> kSampS[] = {
    SIG_SAMPLE_ROW(kSampS, 0, 0x100A, 127, -126, nullptr, 0, 0),   /* return air, degC */
    SIG_SAMPLE_ROW(kSampS, 1, 0x100B, 127, -126, nullptr, 0, 0),   /* exhaust vent */
    SIG_SAMPLE_ROW(kSampS, 2, 0x100E, 127, -126, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampS, 3, 0x100F, 127, -126, nullptr, 0, 0),
};
const SigSampleRowU kText[] = {
    SIG_SAMPLE_ROW_NL(kText, 0, 0x1016, nullptr, 0, 0),   /* software version */
    SIG_SAMPLE_ROW_NL(kText, 1, 0x1018, nullptr, 0, 0),   /* electronic label */
};
const SigSetRowS kSetS[] = {
    SIG_SET_ROW(kSetS, 0, 0x2001, 3, 50, 80, 25, nullptr),    /* high temperature, units at 23..26 */
    SIG_SET_ROW(kSetS, 1, 0x2002, 3, 68, 80, 25, nullptr),    /* high temperature, other units */
    SIG_SET_ROW(kSetS, 2, 0x2003, 3, -20, 20, -20, nullptr),  /* low temperature */
};
const SigSetRowU kSetU[] = {
    SIG_SET_ROW(kSetU, 0, 0x2004, 2, 0u, 0u, 0u, nullptr),    /* reset the unit */
    SIG_SET_ROW(kSetU, 1, 0x2005, 6, 1u, 1u, 1u, nullptr),    /* clear a failed unit: remove it */
    SIG_SET_ROW(kSetU, 2, 0x2006, 4, 0u, 1u, 0u, nullptr),    /* removal mark */
};

struct TcuRelTable {
    u32 u32Count;
    ExprValueRef astRefs[16];
};
const TcuRelTable kRel = {16, {{0, 0x1001}, {0, 0x101A}, {0, 0x1002}, {0, 0x1017}, {0, 0x1015}, {0, 0x1008},
                               {0, 0x1009}, {0, 0x100C}, {0, 0x100D}, {0, 0x1010}, {0, 0x1011}, {0, 0x1012},
                               {0, 0x1013}, {0, 0x1014}, {0, 0x1019}, {0, 0x101B}}};

}  // namespace

const EquipSigDesc g_astTcuSigs[TCU_SIG_NUM] = {
    {0x1001, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[0].stAttr},
    {0x1002, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[1].stAttr},
    {0x1003, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[2].stAttr},
    {0x1004, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[3].stAttr},
    {0x1005, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[4].stAttr},
    {0x1006, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[5].stAttr},
    {0x1007, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[6].stAttr},
    {0x1008, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[7].stAttr},
    {0x1009, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[8].stAttr},
    {0x100A, SIG_KIND_SAMPLE, IVRA_TYPE_S32, 4, &kSampS[0].stAttr},
    {0x100B, SIG_KIND_SAMPLE, IVRA_TYPE_S32, 4, &kSampS[1].stAttr},
    {0x100C, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[9].stAttr},
    {0x100D, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[10].stAttr},
    {0x100E, SIG_KIND_SAMPLE, IVRA_TYPE_S32, 4, &kSampS[2].stAttr},
    {0x100F, SIG_KIND_SAMPLE, IVRA_TYPE_S32, 4, &kSampS[3].stAttr},
    {0x1010, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[11].stAttr},
    {0x1011, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[12].stAttr},
    {0x1012, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[13].stAttr},
    {0x1013, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[14].stAttr},
    {0x1014, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[15].stAttr},
    {0x1015, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[16].stAttr},
    {0x1016, SIG_KIND_SAMPLE, IVRA_TYPE_RAW, 5, &kText[0].stAttr},
    {0x1017, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[17].stAttr},
    {0x1018, SIG_KIND_SAMPLE, IVRA_TYPE_RAW, TCU_ELABEL_LEN, &kText[1].stAttr},
    {0x1019, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[18].stAttr},
    {0x101A, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[19].stAttr},
    {0x101B, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[20].stAttr},
    {0x2001, SIG_KIND_SETTING, IVRA_TYPE_S32, 4, &kSetS[0].stAttr},
    {0x2002, SIG_KIND_SETTING, IVRA_TYPE_S32, 4, &kSetS[1].stAttr},
    {0x2003, SIG_KIND_SETTING, IVRA_TYPE_S32, 4, &kSetS[2].stAttr},
    {0x2004, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSetU[0].stAttr},
    {0x2005, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSetU[1].stAttr},
    {0x2006, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSetU[2].stAttr},
};

/* Severity in bits 0-1 (0 critical, 1 major, 2 minor, 3 warning), default enable in bit 3. */
const EquipAlarmDesc g_astTcuAlarms[TCU_ALARM_NUM] = {
    {0x2BF2, 0x09, 0, 0, "EQSI4 1", nullptr},    /* hardware fault */
    {0x2BF3, 0x0A, 0, 0, "EQSI3 1", nullptr},    /* communication failure */
    {0x2BF4, 0x09, 0, 0, "EQSI5 1", nullptr},    /* internal circulation fan */
    {0x2BF5, 0x09, 0, 0, "EQSI6 1", nullptr},    /* external circulation fan */
    {0x2BF6, 0x09, 0, 0, "EQSI7 1", nullptr},    /* return vent sensor */
    {0x2BF7, 0x09, 0, 0, "EQSI8 1", nullptr},    /* exhaust vent sensor */
    {0x2BF8, 0x08, 0, 0, "EQSI9 1", nullptr},    /* high temperature */
    {0x2BF9, 0x0B, 0, 0, "EQSI10 1", nullptr},   /* low temperature */
    {0x2BFA, 0x0A, 0, 0, "EQSI11 1", nullptr},   /* door */
    {0x2BFB, 0x08, 0, 0, "EQSI12 1", nullptr},   /* water */
    {0x2BFC, 0x08, 0, 0, "EQSI13 1", nullptr},   /* smoke */
    {0x2BFD, 0x09, 0, 0, "EQSI14 1", nullptr},   /* TEC */
    {0x2BFE, 0x09, 0, 0, "EQSI15 1", nullptr},   /* heater */
};

const void *const g_pTcuRelTable = &kRel;

const u16 g_au16TcuPollList[TCU_POLL_NUM] = {
    0xCC4E, 0xCC63, 0xCC25, 0xCC62, 0xCC20, 0xCC2D, 0xCC02, 0xCC25, 0xCC62, 0xCC20, 0xCC26, 0xCC25,
    0xCC62, 0xCC20, 0xCC2D, 0xCC25, 0xCC62, 0xCC20, 0xCC26, 0xCC25, 0xCC62, 0xCC20, 0xCC2D, 0xCC25,
    0xCC62, 0xCC20, 0xCC26, 0xCC25, 0xCC62, 0xCC20, 0xCC2D, 0xCC25, 0xCC62, 0xCC20, 0xCC26, 0xCC28,
};
