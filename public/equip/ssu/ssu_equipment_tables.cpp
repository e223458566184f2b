/* The SSU module's signal descriptors, relation table and alarm definitions. */
#include "ivra_public.h"
#include "sig_table_rows.h"
#include "ssu_equipment.h"

namespace {

// Integer samples with limits: after the signal id come the upper and then the lower bound.
// g_astSsuSigs points at these rows by index, so a row inserted in the middle shifts the
// attributes of the signals behind it; a new row goes at the end with the next index. The bound
// 127 of 0x1009 also admits the recovery address 126.
const SigSampleRowU kSampU[] = {
    SIG_SAMPLE_ROW(kSampU, 0, 0x1001, 127u, 0u, nullptr, 0, 0),       /* address shown: the slot */
    SIG_SAMPLE_ROW(kSampU, 1, 0x1005, 1u, 0u, nullptr, 0, 0),         /* off */
    SIG_SAMPLE_ROW(kSampU, 2, 0x1007, 125u, 0u, nullptr, 0, 0),       /* current limit point, % */
    SIG_SAMPLE_ROW(kSampU, 3, 0x1008, 8640000u, 0u, nullptr, 0, 0),   /* running time, h */
    SIG_SAMPLE_ROW(kSampU, 4, 0x1009, 127u, 0u, nullptr, 0, 0),       /* CAN address */
    SIG_SAMPLE_ROW(kSampU, 5, 0x1010, 1u, 0u, nullptr, 0, 0),         /* communication failure */
    SIG_SAMPLE_ROW(kSampU, 6, 0x1012, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 7, 0x1013, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 8, 0x1014, 1u, 0u, nullptr, 0, 0),         /* protection */
    SIG_SAMPLE_ROW(kSampU, 9, 0x1015, 1u, 0u, nullptr, 0, 0),         /* fault */
    SIG_SAMPLE_ROW(kSampU, 10, 0x1016, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 11, 0x1017, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 12, 0x1018, 1u, 0u, nullptr, 0, 0),        /* MPPT mode */
    SIG_SAMPLE_ROW(kSampU, 13, 0x1019, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 14, 0x101A, 1u, 0u, nullptr, 0, 0),        /* PV-array fault */
    SIG_SAMPLE_ROW(kSampU, 15, 0x101C, 1u, 0u, nullptr, 0, 0),        /* control mode */
    SIG_SAMPLE_ROW(kSampU, 16, 0x1020, 1u, 0u, nullptr, 0, 0),        /* all modules failed */
};
// Integer samples without a bound pair; they still need a row here because their descriptors take
// the address of its stAttr.
const SigSampleRowU kSampNl[] = {
    SIG_SAMPLE_ROW_NL(kSampNl, 0, 0x100C, nullptr, 0, 0),
    SIG_SAMPLE_ROW_NL(kSampNl, 1, 0x100F, nullptr, 0, 0),              /* identification word */
};
// Float samples, bounds again upper then lower. They are wider than the settings: 0x1002 reaches
// 200 while the matching setting 0x2004 ends at 58, so a measured value outside the settable range
// still fits.
const SigSampleRowF kSampF[] = {
    SIG_SAMPLE_ROW(kSampF, 0, 0x1002, 200.0f, 0.0f, nullptr, 0, 0),          /* output voltage */
    SIG_SAMPLE_ROW(kSampF, 1, 0x1003, 1000.0f, 0.0f, nullptr, 0, 0),         /* output current */
    SIG_SAMPLE_ROW(kSampF, 2, 0x1004, 200.0f, 0.0f, nullptr, 0, 0),          /* input (PV) voltage */
    SIG_SAMPLE_ROW(kSampF, 3, 0x100A, 300.0f, 0.0f, nullptr, 0, 0),          /* temperature */
    SIG_SAMPLE_ROW(kSampF, 4, 0x100D, 1000.0f, 0.0f, nullptr, 0, 0),         /* rated current */
    SIG_SAMPLE_ROW(kSampF, 5, 0x101D, 100000.0f, 0.0f, nullptr, 0, 0),       /* output power, kW */
    SIG_SAMPLE_ROW(kSampF, 6, 0x101E, 10000000.0f, 0.0f, nullptr, 0, 0),     /* energy, kWh */
    SIG_SAMPLE_ROW(kSampF, 7, 0x101F, 100000.0f, 0.0f, nullptr, 0, 0),       /* input power, kW */
    SIG_SAMPLE_ROW(kSampF, 8, 0x1021, 1000.0f, 0.0f, nullptr, 0, 0),         /* input current */
};
// Raw signals share the integer row type because they carry no bounds; their byte lengths stand in
// g_astSsuSigs instead.
const SigSampleRowU kText[] = {
    SIG_SAMPLE_ROW_NL(kText, 0, 0x1006, nullptr, 0, 0),
    SIG_SAMPLE_ROW_NL(kText, 1, 0x100B, nullptr, 0, 0),
    SIG_SAMPLE_ROW_NL(kText, 2, 0x1011, nullptr, 0, 0),
    SIG_SAMPLE_ROW_NL(kText, 3, 0x101B, nullptr, 0, 0),
};
// The three values are default, upper and lower bound. 0x2002 has 1 for all of them, so it carries
// no choice and works as a plain trigger. The condition "EQSI0 1" refers to entry 0 of kRel, the
// control mode 0x101C, which must be 1 for 0x2001.
const SigSetRowU kSetU[] = {
    SIG_SET_ROW(kSetU, 0, 0x2001, 2, 0u, 1u, 0u, "EQSI0 1"),   /* on/off, manual mode only */
    SIG_SET_ROW(kSetU, 1, 0x2002, 6, 1u, 1u, 1u, nullptr),     /* reset */
    SIG_SET_ROW(kSetU, 2, 0x2003, 6, 0u, 1u, 0u, nullptr),     /* indicator */
    SIG_SET_ROW(kSetU, 3, 0x2006, 5, 0u, 1u, 0u, nullptr),     /* update failed, kept */
};
// Default, upper and lower bound as above: 53.5 V lies between 42 and 58, while the current limit
// starts at its upper bound of 104 %.
const SigSetRowF kSetF[] = {
    SIG_SET_ROW(kSetF, 0, 0x2004, 6, 53.5f, 58.0f, 42.0f, nullptr),   /* output voltage, V */
    SIG_SET_ROW(kSetF, 1, 0x2005, 6, 104.0f, 104.0f, 0.0f, nullptr),  /* current limit, % */
};

// A count followed by the references; the count and the array size must grow together.
struct SsuRelTable {
    u32 u32Count;
    ExprValueRef astRefs[7];
};
// The position in this list is the number n of EQSIn in the set condition and in the alarm
// expressions, so reordering it changes their meaning without a compile error. EQSI1 is 0x1010 and
// EQSI2 is 0x1020: the communication alarm is raised for a failed module while not all have
// failed, and clears when the module answers or all fail. The fault and protection alarms also
// clear on a communication failure; the PV-array alarm clears only while communication works.
const SsuRelTable kRel = {7, {{0, 0x101C}, {0, 0x1010}, {0, 0x1020}, {0, 0x1015}, {0, 0x1014}, {0, 0x101A},
                              {0, 0x2006}}};

}  // namespace

// Ids ascend, samples before settings: 17 + 2 + 9 + 4 sample rows and 4 + 2 setting rows make the
// 38 of SSU_SIG_NUM. Too few entries would compile and leave zeroed descriptors at the end. The
// type must fit the row's table, IVRA_TYPE_FLOAT for kSampF and kSetF.
const EquipSigDesc g_astSsuSigs[SSU_SIG_NUM] = {
    {0x1001, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[0].stAttr},
    {0x1002, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[0].stAttr},
    {0x1003, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[1].stAttr},
    {0x1004, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[2].stAttr},
    {0x1005, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[1].stAttr},
    {0x1006, SIG_KIND_SAMPLE, IVRA_TYPE_RAW, 5, &kText[0].stAttr},
    {0x1007, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[2].stAttr},
    {0x1008, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[3].stAttr},
    {0x1009, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[4].stAttr},
    {0x100A, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[3].stAttr},
    {0x100B, SIG_KIND_SAMPLE, IVRA_TYPE_RAW, 5, &kText[1].stAttr},
    {0x100C, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampNl[0].stAttr},
    {0x100D, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[4].stAttr},
    {0x100F, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampNl[1].stAttr},
    {0x1010, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[5].stAttr},
    {0x1011, SIG_KIND_SAMPLE, IVRA_TYPE_RAW, 21, &kText[2].stAttr},
    {0x1012, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[6].stAttr},
    {0x1013, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[7].stAttr},
    {0x1014, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[8].stAttr},
    {0x1015, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[9].stAttr},
    {0x1016, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[10].stAttr},
    {0x1017, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[11].stAttr},
    {0x1018, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[12].stAttr},
    {0x1019, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[13].stAttr},
    {0x101A, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[14].stAttr},
    {0x101B, SIG_KIND_SAMPLE, IVRA_TYPE_RAW, SSU_ELABEL_LEN, &kText[3].stAttr},
    {0x101C, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[15].stAttr},
    {0x101D, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[5].stAttr},
    {0x101E, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[6].stAttr},
    {0x101F, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[7].stAttr},
    {0x1020, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[16].stAttr},
    {0x1021, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[8].stAttr},
    {0x2001, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSetU[0].stAttr},
    {0x2002, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSetU[1].stAttr},
    {0x2003, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSetU[2].stAttr},
    {0x2004, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[0].stAttr},
    {0x2005, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[1].stAttr},
    {0x2006, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSetU[3].stAttr},
};

/* Level in bits 0-1 (1 major, 2 minor, 3 warning), default enable in bit 3. */
const EquipAlarmDesc g_astSsuAlarms[SSU_ALARM_NUM] = {
    {0x0674, 0x0A, 100, 100, "ALEQSI1 1EQSI2 0", "OREQSI1 0EQSI2 1"},   /* communication failure */
    {0x0672, 0x09, 100, 100, "ALEQSI3 1EQSI1 0", "OREQSI3 0EQSI1 1"},   /* module fault */
    {0x0675, 0x0A, 100, 100, "ALEQSI4 1EQSI1 0", "OREQSI4 0EQSI1 1"},   /* module protection */
    {0x2292, 0x0B, 100, 100, "ALEQSI5 1EQSI1 0", "ALEQSI5 0EQSI1 0"},   /* PV-array fault */
    {0x0676, 0x09, 50, 50, "EQSI6 1", "EQSI6 0"},                       /* software update failed */
};

// Passed on as void because SsuRelTable is local to this file. The extern declaration in the
// included header gives this constant external linkage; without it the name would stay private
// here.
const void *const g_pSsuRelTable = &kRel;
