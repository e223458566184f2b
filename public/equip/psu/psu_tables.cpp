/* The rectifier's signal descriptors, relation table and alarm definitions, in table order. */
#include "ivra_public.h"
#include "psu_public.h"
#include "sig_table_rows.h"

namespace {

const SigSampleRowU kSampU[] = {
    SIG_SAMPLE_ROW(kSampU, 0, 0x1002, 100u, 0u, nullptr, 0, 0),     /* Slot No. */
    SIG_SAMPLE_ROW(kSampU, 1, 0x100F, 30000u, 0u, nullptr, 0, 0),   /* DC Output Power */
    SIG_SAMPLE_ROW(kSampU, 2, 0x100D, 100u, 0u, nullptr, 0, 0),     /* input frequency */
    SIG_SAMPLE_ROW(kSampU, 3, 0x1010, 3u, 0u, nullptr, 0, 0),       /* input phase */
    SIG_SAMPLE_ROW(kSampU, 4, 0x1017, 2u, 0u, nullptr, 0, 0),       /* communication state */
    SIG_SAMPLE_ROW(kSampU, 5, 0x101E, 127u, 0u, nullptr, 0, 0),     /* address */
    SIG_SAMPLE_ROW(kSampU, 6, 0x1028, 100u, 0u, nullptr, 0, 0),     /* rated efficiency */
    SIG_SAMPLE_ROW(kSampU, 7, 0x1030, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 8, 0x1031, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 9, 0x1034, 2u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 10, 0x1035, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 11, 0x1036, 2u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 12, 0x1043, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 13, 0x1048, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 14, 0x1050, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 15, 0x1055, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 16, 0x1058, 1u, 0u, nullptr, 0, 0),
};

const SigSampleRowF kSampF[] = {
    SIG_SAMPLE_ROW(kSampF, 0, 0x1003, 65.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 1, 0x1053, 300.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 2, 0x1008, 300.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 3, 0x1011, 600.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 4, 0x1004, 600.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 5, 0x1005, 600.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 6, 0x1006, 600.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 7, 0x1019, 600.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 8, 0x101A, 600.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 9, 0x101B, 600.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 10, 0x1015, 100.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 11, 0x1007, 300.0f, -300.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 12, 0x1001, 200.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 13, 0x1018, 125.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 14, 0x1023, 1000.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 15, 0x1024, 1000.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 16, 0x1025, 1000.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 17, 0x1026, 1000.0f, 0.0f, nullptr, 0, 0),
};

/* Signals without limits share one attribute record shape: id only. */
#define NL(tbl, i, id) SIG_SAMPLE_ROW_NL(tbl, i, id, nullptr, 0, 0)
const SigSampleRowU kSampNl[] = {
    NL(kSampNl, 0, 0x1052), NL(kSampNl, 1, 0x1014), NL(kSampNl, 2, 0x100A), NL(kSampNl, 3, 0x100B),
    NL(kSampNl, 4, 0x100C), NL(kSampNl, 5, 0x1039), NL(kSampNl, 6, 0x1009), NL(kSampNl, 7, 0x1012),
    NL(kSampNl, 8, 0x1016), NL(kSampNl, 9, 0x1020), NL(kSampNl, 10, 0x1021), NL(kSampNl, 11, 0x1037),
    NL(kSampNl, 12, 0x1038), NL(kSampNl, 13, 0x1040), NL(kSampNl, 14, 0x1041), NL(kSampNl, 15, 0x1042),
    NL(kSampNl, 16, 0x1047), NL(kSampNl, 17, 0x1051), NL(kSampNl, 18, 0x1054), NL(kSampNl, 19, 0x1057),
};
#undef NL

const SigSetRowU kSetU[] = {
    SIG_SET_ROW(kSetU, 0, 0x2003, 6, 0u, 1u, 0u, "ALNESI3 2NESI4 8"),   /* Turn on/off Rectifier */
    SIG_SET_ROW(kSetU, 1, 0x2004, 6, 1u, 1u, 1u, nullptr),              /* overvoltage lock reset */
    SIG_SET_ROW(kSetU, 2, 0x2005, 6, 0u, 1u, 0u, nullptr),              /* indicator */
    SIG_SET_ROW_NL(kSetU, 3, 0x2006, 6, 0u, nullptr),                   /* accumulated off time */
    SIG_SET_ROW(kSetU, 4, 0x2007, 4, 0u, 1u, 0u, nullptr),              /* alarm suppression */
    SIG_SET_ROW(kSetU, 5, 0x2008, 6, 0u, 1u, 0u, nullptr),              /* upgrade fault */
    SIG_SET_ROW_NL(kSetU, 6, 0x2009, 4, 0u, nullptr),                   /* slot of the info record */
    SIG_SET_ROW(kSetU, 7, 0x200B, 1, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW_NL(kSetU, 8, 0x200C, 0, 0u, nullptr),                   /* alarm mask bits */
};
const SigSetRowF kSetF[] = {
    SIG_SET_ROW(kSetF, 0, 0x200A, 2, 121.0f, 121.0f, 1.0f, nullptr),    /* maximum current coefficient */
};

struct PsuRelTable {
    u32 u32Count;
    ExprValueRef astRefs[17];
};
const PsuRelTable kRel = {17,
                          {{0, 0x1012}, {3, 0x1013}, {3, 0x1041}, {0, 0x1017}, {3, 0x1004}, {0, 0x1016},
                           {0, 0x2007}, {0, 0x1034}, {0, 0x1036}, {0, 0x200C}, {0, 0x1058}, {3, 0x1021},
                           {0, 0x1048}, {3, 0x1042}, {3, 0x105A}, {0, 0x1055}, {0, 0x1054}}};

}  // namespace

#define S_U(i) &kSampU[i].stAttr
#define S_F(i) &kSampF[i].stAttr
#define S_N(i) &kSampNl[i].stAttr
const EquipSigDesc g_astPsuSigs[PSU_SIG_NUM] = {
    {0x1002, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, S_U(0)},     /* Slot No. */
    {0x1052, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, S_N(0)},     /* Run Status */
    {0x1003, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, S_F(0)},   /* DC Output Voltage */
    {0x1053, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, S_F(1)},   /* module current */
    {0x1008, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, S_F(2)},   /* DC Output Current */
    {0x100F, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, S_U(1)},     /* DC Output Power */
    {0x1011, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, S_F(3)},   /* AC Voltage */
    {0x1004, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, S_F(4)},
    {0x1005, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, S_F(5)},
    {0x1006, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, S_F(6)},
    {0x1019, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, S_F(7)},   /* L1-L2 Line Voltage */
    {0x101A, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, S_F(8)},
    {0x101B, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, S_F(9)},
    {0x1015, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, S_F(10)},  /* Real-time Efficiency */
    {0x1007, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, S_F(11)},  /* Rectifier Temp. */
    {0x1014, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, S_N(1)},     /* Cur. Limiting Status */
    {0x100A, SIG_KIND_SAMPLE, IVRA_TYPE_RAW, 4, S_N(2)},     /* Hardware Version */
    {0x100B, SIG_KIND_SAMPLE, IVRA_TYPE_RAW, 5, S_N(3)},     /* Software Version */
    {0x100C, SIG_KIND_SAMPLE, IVRA_TYPE_RAW, 21, S_N(4)},    /* Bar Code */
    {0x1039, SIG_KIND_SAMPLE, IVRA_TYPE_RAW, 4, S_N(5)},     /* E-Label */
    {0x1009, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, S_N(6)},     /* off state */
    {0x1001, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, S_F(12)},  /* Rated Output Current */
    {0x100D, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, S_U(2)},
    {0x1010, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, S_U(3)},
    {0x1012, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, S_N(7)},
    {0x1016, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, S_N(8)},
    {0x1017, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, S_U(4)},
    {0x1018, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, S_F(13)},
    {0x101E, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, S_U(5)},
    {0x1020, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, S_N(9)},
    {0x1021, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, S_N(10)},
    {0x1023, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, S_F(14)},
    {0x1024, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, S_F(15)},
    {0x1025, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, S_F(16)},
    {0x1026, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, S_F(17)},
    {0x1028, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, S_U(6)},
    {0x1030, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, S_U(7)},
    {0x1031, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, S_U(8)},
    {0x1034, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, S_U(9)},
    {0x1035, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, S_U(10)},
    {0x1036, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, S_U(11)},
    {0x1037, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, S_N(11)},  /* input power */
    {0x1038, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, S_N(12)},
    {0x1040, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, S_N(13)},
    {0x1041, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, S_N(14)},
    {0x1042, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, S_N(15)},
    {0x1043, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, S_U(12)},
    {0x1047, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, S_N(16)},
    {0x1048, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, S_U(13)},
    {0x1050, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, S_U(14)},
    {0x1051, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, S_N(17)},
    {0x1054, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, S_N(18)},
    {0x1055, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, S_U(15)},
    {0x1057, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, S_N(19)},
    {0x1058, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, S_U(16)},
    {0x2003, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSetU[0].stAttr},
    {0x2004, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSetU[1].stAttr},
    {0x2005, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSetU[2].stAttr},
    {0x2006, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSetU[3].stAttr},
    {0x2007, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSetU[4].stAttr},
    {0x2008, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSetU[5].stAttr},
    {0x2009, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSetU[6].stAttr},
    {0x200A, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[0].stAttr},
    {0x200B, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSetU[7].stAttr},
    {0x200C, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSetU[8].stAttr},
};
#undef S_U
#undef S_F
#undef S_N

const EquipAlarmDesc g_astPsuAlarms[PSU_ALARM_NUM] = {
    {0x0644, 9, 30, 40, "ALALALALALGRBLSI5 20 0EQSI6 0EQSI7 0EQSI8 0EQBLSI9 1 0EQSI10 0", nullptr},   /* Rectifier Fault */
    {0x0643, 10, 250, 100, "ALALALALALGRBLSI5 8 0EQSI6 0EQSI7 0EQSI8 0EQBLSI5 536870913 0EQBLSI9 2 0",
     nullptr},                                                                                       /* Rect. Protection */
    {0x0642, 10, 30, 10, "ALALALEQSI7 1NESI4 8EQSI8 0EQBLSI9 4 0", nullptr},                        /* Rect. Comm. Failure */
    {0x0647, 9, 28, 300, "ALALALEQSI8 1NESI11 1OREQSI12 0ALEQSI13 2EQSI14 1EQBLSI9 8 0", nullptr},  /* Rect. Power Failure */
    {0x0648, 9, 30, 10, "ALALGRBLSI5 1 0OREQSI8 0ALEQSI8 1EQSI15 1EQBLSI9 16 0", nullptr},          /* Rect. Overvoltage */
    {0x064D, 9, 350, 40, "ALALALALGRSI16 0EQSI0 1EQSI7 0EQSI8 0EQBLSI9 32 0", nullptr},             /* Rect. Phase Failure */
    {0x064E, 9, 200, 200, "ALEQSI10 1EQSI7 0", nullptr},                                            /* Rect Addr Abnormal */
};

const void *const g_pPsuRelTable = &kRel;
