/* The AC ammeter's signal descriptors, alarm, register blocks and performance rows, in table order. */
#include "ac_ammeter_equip.h"
#include "ivra_public.h"
#include "sig_table_rows.h"

namespace {

/* Sampled signal k has the id 0x1000 + the two decimal digits of k as hex digits. */
const SigSampleRowF kSampF[] = {
    SIG_SAMPLE_ROW(kSampF, 0, 0x1002, 1000.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 1, 0x1003, 2000.0f, -2000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 2, 0x1004, 2000.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 3, 0x1005, 2000.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 4, 0x1006, 2000.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 5, 0x1007, 2000.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 6, 0x1008, 2000.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 7, 0x1009, 2000.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 8, 0x1010, 2000.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 9, 0x1011, 1000.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 10, 0x1012, 1000.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 11, 0x1013, 1000.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 12, 0x1014, 1000.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 13, 0x1015, 1000.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 14, 0x1016, 1000.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 15, 0x1017, 1000000.0f, -1000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 16, 0x1018, 1000000.0f, -1000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 17, 0x1019, 300000.0f, -300000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 18, 0x1020, 10.0f, -10.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 19, 0x1021, 1000000.0f, -1000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 20, 0x1022, 1000000.0f, -1000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 21, 0x1023, 1000000.0f, -1000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 22, 0x1024, 1000000.0f, -1000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 23, 0x1025, 1000000.0f, -1000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 24, 0x1026, 1000000.0f, -1000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 25, 0x1027, 10.0f, -10.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 26, 0x1028, 10.0f, -10.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 27, 0x1029, 10.0f, -10.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 28, 0x1030, 1000000000.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 29, 0x1031, 1000000000.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 30, 0x1032, 1000000000.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 31, 0x1033, 1000000000.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 32, 0x1034, 1000.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 33, 0x1035, 1000.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 34, 0x1036, 1000.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 35, 0x1037, 1000000.0f, -1000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 36, 0x1038, 1000000.0f, -1000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 37, 0x1039, 300000.0f, -300000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 38, 0x1040, 10.0f, -10.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 39, 0x1041, 1000000.0f, -1000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 40, 0x1042, 1000000.0f, -1000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 41, 0x1043, 1000000.0f, -1000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 42, 0x1044, 1000000.0f, -1000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 43, 0x1045, 1000000.0f, -1000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 44, 0x1046, 1000000.0f, -1000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 45, 0x1047, 10.0f, -10.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 46, 0x1048, 10.0f, -10.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 47, 0x1049, 10.0f, -10.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 48, 0x1050, 1000000000.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 49, 0x1051, 1000000000.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 50, 0x1052, 1000000000.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 51, 0x1053, 1000000000.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 52, 0x1054, 1000.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 53, 0x1055, 1000.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 54, 0x1056, 1000.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 55, 0x1057, 1000000.0f, -1000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 56, 0x1058, 1000000.0f, -1000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 57, 0x1059, 300000.0f, -300000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 58, 0x1060, 10.0f, -10.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 59, 0x1061, 1000000.0f, -1000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 60, 0x1062, 1000000.0f, -1000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 61, 0x1063, 1000000.0f, -1000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 62, 0x1064, 1000000.0f, -1000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 63, 0x1065, 1000000.0f, -1000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 64, 0x1066, 1000000.0f, -1000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 65, 0x1067, 10.0f, -10.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 66, 0x1068, 10.0f, -10.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 67, 0x1069, 10.0f, -10.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 68, 0x1070, 1000000000.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 69, 0x1071, 1000000000.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 70, 0x1072, 1000000000.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 71, 0x1073, 1000000000.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 72, 0x1074, 1000.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 73, 0x1075, 1000.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 74, 0x1076, 1000.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 75, 0x1077, 1000000.0f, -1000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 76, 0x1078, 1000000.0f, -1000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 77, 0x1079, 300000.0f, -300000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 78, 0x1080, 10.0f, -10.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 79, 0x1081, 1000000.0f, -1000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 80, 0x1082, 1000000.0f, -1000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 81, 0x1083, 1000000.0f, -1000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 82, 0x1084, 1000000.0f, -1000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 83, 0x1085, 1000000.0f, -1000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 84, 0x1086, 1000000.0f, -1000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 85, 0x1087, 10.0f, -10.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 86, 0x1088, 10.0f, -10.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 87, 0x1089, 10.0f, -10.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 88, 0x1090, 1000000000.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 89, 0x1091, 1000000000.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 90, 0x1092, 1000000000.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 91, 0x1093, 1000000000.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 92, 0x1095, 1000000000.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 93, 0x1096, 1000000000.0f, 0.0f, nullptr, 0, 0),
};
/* u16 values are kept in the low half of a 4-byte value; so are their limits */
const SigSampleRowU kSampU[] = {
    SIG_SAMPLE_ROW(kSampU, 0, 0x1001, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 1, 0x1097, 65535u, 0u, nullptr, 0, 0),
};
const SigSampleRowU kSampNl[] = {
    SIG_SAMPLE_ROW_NL(kSampNl, 0, 0x1094, nullptr, 0, 0),
    SIG_SAMPLE_ROW_NL(kSampNl, 1, 0x1098, nullptr, 0, 0),
};
/* flags: 1 persisted, 2 applied by the model, 4 at once */
const SigSetRowU kSet[] = {
    SIG_SET_ROW(kSet, 0, 0x2001, 2, 1u, 247u, 1u, nullptr),
    SIG_SET_ROW(kSet, 1, 0x2002, 3, 0u, 5u, 0u, nullptr),
    SIG_SET_ROW(kSet, 2, 0x2003, 3, 0u, 2u, 0u, nullptr),
    SIG_SET_ROW(kSet, 3, 0x2004, 3, 3u, 4u, 3u, nullptr),
    SIG_SET_ROW(kSet, 4, 0x2005, 3, 1u, 10000u, 1u, nullptr),
    SIG_SET_ROW(kSet, 5, 0x2006, 3, 10u, 10000u, 1u, nullptr),
    SIG_SET_ROW(kSet, 6, 0x2007, 2, 0u, 0u, 0u, nullptr),   /* energy reset */
    SIG_SET_ROW(kSet, 7, 0x2008, 7, 3u, 4u, 1u, nullptr),   /* Channels */
    SIG_SET_ROW(kSet, 8, 0x2009, 6, 0u, 0u, 0u, nullptr),   /* Delete AC Ammeter Failing to Communicate */
    SIG_SET_ROW(kSet, 9, 0x2010, 2, 0u, 1u, 0u, nullptr),   /* removal flag */
};

struct AcRelTable {
    u32 u32Count;
    ExprValueRef astRefs[2];
};
const AcRelTable kRel = {2, {{0, 0x1001}, {0, 0x1001}}};

#define U16(sig, flags, factor) {(sig), AC_ROW_U16, (flags), (factor)}
#define S16(sig, flags, factor) {(sig), AC_ROW_S16, (flags), (factor)}
#define U32(sig, flags, factor) {(sig), AC_ROW_U32, (flags), (factor)}
#define CFG(index) {(index), AC_ROW_CFG, 0, 1.0f}
#define UI (AC_RATIO_U | AC_RATIO_I)

const AcRow kCfgRows[] = {CFG(0), CFG(1), CFG(2), CFG(3), CFG(4), CFG(5), CFG(6), CFG(7), CFG(8)};
const AcRow kMainRows[] = {
    U16(0x1002, AC_ROUND, 0.001f),
    U16(0x1003, AC_RATIO_U, 0.1f), U16(0x1004, AC_RATIO_U, 0.1f), U16(0x1005, AC_RATIO_U, 0.1f),
    U16(0x1006, AC_RATIO_U, 0.1f), U16(0x1007, AC_RATIO_U, 0.1f), U16(0x1008, AC_RATIO_U, 0.1f),
    U16(0x1009, AC_RATIO_U, 0.1f), U16(0x1010, AC_RATIO_U, 0.1f),
    U16(0x1011, 0, 0.01f), U16(0x1012, 0, 0.01f), U16(0x1013, 0, 0.01f),
};
const AcRow kEnergyRows[] = {
    U32(0x1094, 0, 1.0f), U32(0x1095, UI, 0.001f), U16(0x1096, UI, 0.001f),
};
const AcRow kVersionRows[] = {
    U16(AC_SIG_MODEL, 0, 1.0f), {AC_SIG_VERSION, AC_ROW_VERSION, 0, 1.0f},
};
/* channel c: the 20 signals from 0x1014 + 20 (c - 1) counted in decimal digits */
#define CHANNEL(s0, s1, s2, s3, s4, s5, s6, s7, s8, s9, s10, s11, s12, s13, s14, s15, s16, s17, s18, s19) \
    {U16(s0, AC_RATIO_I, 0.001f), U16(s1, AC_RATIO_I, 0.001f), U16(s2, AC_RATIO_I, 0.001f),            \
     S16(s3, UI, 0.001f), S16(s4, UI, 0.001f), S16(s5, UI, 0.001f), S16(s6, 0, 0.001f),                  \
     S16(s7, UI, 0.001f), S16(s8, UI, 0.001f), S16(s9, UI, 0.001f), S16(s10, UI, 0.001f),                \
     S16(s11, UI, 0.001f), S16(s12, UI, 0.001f), S16(s13, 0, 0.001f), S16(s14, 0, 0.001f),               \
     S16(s15, 0, 0.001f), U32(s16, UI, 0.001f), U32(s17, UI, 0.001f), U32(s18, UI, 0.001f),              \
     U32(s19, UI, 0.001f)}
const AcRow kChannelRows[4][20] = {
    CHANNEL(0x1014, 0x1015, 0x1016, 0x1017, 0x1018, 0x1019, 0x1020, 0x1021, 0x1022, 0x1023, 0x1024, 0x1025,
            0x1026, 0x1027, 0x1028, 0x1029, 0x1030, 0x1031, 0x1032, 0x1033),
    CHANNEL(0x1034, 0x1035, 0x1036, 0x1037, 0x1038, 0x1039, 0x1040, 0x1041, 0x1042, 0x1043, 0x1044, 0x1045,
            0x1046, 0x1047, 0x1048, 0x1049, 0x1050, 0x1051, 0x1052, 0x1053),
    CHANNEL(0x1054, 0x1055, 0x1056, 0x1057, 0x1058, 0x1059, 0x1060, 0x1061, 0x1062, 0x1063, 0x1064, 0x1065,
            0x1066, 0x1067, 0x1068, 0x1069, 0x1070, 0x1071, 0x1072, 0x1073),
    CHANNEL(0x1074, 0x1075, 0x1076, 0x1077, 0x1078, 0x1079, 0x1080, 0x1081, 0x1082, 0x1083, 0x1084, 0x1085,
            0x1086, 0x1087, 0x1088, 0x1089, 0x1090, 0x1091, 0x1092, 0x1093),
};
#undef CHANNEL
#undef UI
#undef CFG
#undef U32
#undef S16
#undef U16

}  // namespace

const EquipSigDesc g_astAcAmmeterSigs[AC_AMMETER_SIG_NUM] = {
    {0x1001, SIG_KIND_SAMPLE, IVRA_TYPE_U16, 4, &kSampU[0].stAttr},   /* communication state */
    {0x1002, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[0].stAttr},   /* AC Frequency */
    {0x1003, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[1].stAttr},
    {0x1004, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[2].stAttr},
    {0x1005, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[3].stAttr},
    {0x1006, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[4].stAttr},
    {0x1007, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[5].stAttr},
    {0x1008, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[6].stAttr},   /* Phase L1 Voltage */
    {0x1009, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[7].stAttr},   /* Phase L2 Voltage */
    {0x1010, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[8].stAttr},   /* Phase L3 Voltage */
    {0x1011, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[9].stAttr},
    {0x1012, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[10].stAttr},
    {0x1013, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[11].stAttr},
    {0x1014, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[12].stAttr},   /* Channel 1 Phase L1 Current */
    {0x1015, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[13].stAttr},   /* Channel 1 Phase L2 Current */
    {0x1016, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[14].stAttr},   /* Channel 1 Phase L3 Current */
    {0x1017, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[15].stAttr},   /* Channel 1 Active Power */
    {0x1018, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[16].stAttr},
    {0x1019, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[17].stAttr},
    {0x1020, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[18].stAttr},   /* Channel 1 Power Factor */
    {0x1021, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[19].stAttr},
    {0x1022, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[20].stAttr},
    {0x1023, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[21].stAttr},
    {0x1024, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[22].stAttr},
    {0x1025, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[23].stAttr},
    {0x1026, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[24].stAttr},
    {0x1027, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[25].stAttr},
    {0x1028, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[26].stAttr},
    {0x1029, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[27].stAttr},
    {0x1030, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[28].stAttr},   /* Channel 1 Power Consumption */
    {0x1031, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[29].stAttr},
    {0x1032, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[30].stAttr},
    {0x1033, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[31].stAttr},
    {0x1034, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[32].stAttr},   /* Channel 2 Phase L1 Current */
    {0x1035, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[33].stAttr},   /* Channel 2 Phase L2 Current */
    {0x1036, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[34].stAttr},   /* Channel 2 Phase L3 Current */
    {0x1037, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[35].stAttr},   /* Channel 2 Active Power */
    {0x1038, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[36].stAttr},
    {0x1039, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[37].stAttr},
    {0x1040, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[38].stAttr},   /* Channel 2 Power Factor */
    {0x1041, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[39].stAttr},
    {0x1042, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[40].stAttr},
    {0x1043, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[41].stAttr},
    {0x1044, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[42].stAttr},
    {0x1045, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[43].stAttr},
    {0x1046, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[44].stAttr},
    {0x1047, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[45].stAttr},
    {0x1048, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[46].stAttr},
    {0x1049, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[47].stAttr},
    {0x1050, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[48].stAttr},   /* Channel 2 Power Consumption */
    {0x1051, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[49].stAttr},
    {0x1052, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[50].stAttr},
    {0x1053, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[51].stAttr},
    {0x1054, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[52].stAttr},   /* Channel 3 Phase L1 Current */
    {0x1055, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[53].stAttr},   /* Channel 3 Phase L2 Current */
    {0x1056, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[54].stAttr},   /* Channel 3 Phase L3 Current */
    {0x1057, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[55].stAttr},   /* Channel 3 Active Power */
    {0x1058, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[56].stAttr},
    {0x1059, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[57].stAttr},
    {0x1060, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[58].stAttr},   /* Channel 3 Power Factor */
    {0x1061, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[59].stAttr},
    {0x1062, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[60].stAttr},
    {0x1063, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[61].stAttr},
    {0x1064, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[62].stAttr},
    {0x1065, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[63].stAttr},
    {0x1066, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[64].stAttr},
    {0x1067, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[65].stAttr},
    {0x1068, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[66].stAttr},
    {0x1069, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[67].stAttr},
    {0x1070, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[68].stAttr},   /* Channel 3 Power Consumption */
    {0x1071, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[69].stAttr},
    {0x1072, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[70].stAttr},
    {0x1073, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[71].stAttr},
    {0x1074, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[72].stAttr},   /* Channel 4 Phase L1 Current */
    {0x1075, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[73].stAttr},   /* Channel 4 Phase L2 Current */
    {0x1076, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[74].stAttr},   /* Channel 4 Phase L3 Current */
    {0x1077, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[75].stAttr},   /* Channel 4 Active Power */
    {0x1078, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[76].stAttr},
    {0x1079, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[77].stAttr},
    {0x1080, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[78].stAttr},   /* Channel 4 Power Factor */
    {0x1081, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[79].stAttr},
    {0x1082, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[80].stAttr},
    {0x1083, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[81].stAttr},
    {0x1084, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[82].stAttr},
    {0x1085, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[83].stAttr},
    {0x1086, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[84].stAttr},
    {0x1087, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[85].stAttr},
    {0x1088, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[86].stAttr},
    {0x1089, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[87].stAttr},
    {0x1090, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[88].stAttr},   /* Channel 4 Power Consumption */
    {0x1091, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[89].stAttr},
    {0x1092, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[90].stAttr},
    {0x1093, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[91].stAttr},
    {0x1094, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampNl[0].stAttr},
    {0x1095, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[92].stAttr},
    {0x1096, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[93].stAttr},
    {0x1097, SIG_KIND_SAMPLE, IVRA_TYPE_U16, 4, &kSampU[1].stAttr},   /* Device Model */
    {0x1098, SIG_KIND_SAMPLE, IVRA_TYPE_RAW, AC_TEXT_LEN, &kSampNl[1].stAttr},   /* Version */
    {0x2001, SIG_KIND_SETTING, IVRA_TYPE_U16, 4, &kSet[0].stAttr},
    {0x2002, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSet[1].stAttr},
    {0x2003, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSet[2].stAttr},
    {0x2004, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSet[3].stAttr},
    {0x2005, SIG_KIND_SETTING, IVRA_TYPE_U16, 4, &kSet[4].stAttr},
    {0x2006, SIG_KIND_SETTING, IVRA_TYPE_U16, 4, &kSet[5].stAttr},
    {0x2007, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSet[6].stAttr},
    {0x2008, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSet[7].stAttr},
    {0x2009, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSet[8].stAttr},
    {0x2010, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSet[9].stAttr},
};

const EquipAlarmDesc g_astAcAmmeterAlarms[1] = {
    {AC_AMMETER_ALARM_COMM, 10, 0, 0, "EQSI1 1", nullptr},   /* Ac Meter Communicate Fail */
};

const void *const g_pAcAmmeterRelTable = &kRel;

const AcBlock g_astAcBlocks[AC_AMMETER_BLOCKS] = {
    {0x300, 9, kCfgRows, 9},
    {0x000, 12, kMainRows, 12},
    {0x06C, 5, kEnergyRows, 3},
    {0x100, 2, kVersionRows, 2},
    {0x00C, 24, kChannelRows[0], 20},
    {0x024, 24, kChannelRows[1], 20},
    {0x03C, 24, kChannelRows[2], 20},
    {0x054, 24, kChannelRows[3], 20},
};

#define PERF(sig, id, kind) {(sig), (id), ((kind) == 3) ? AMMETER_PERF_MASK_SUM : AMMETER_PERF_MASK, (kind), AMMETER_PERF_CLASS, 0}
const AmmeterPerfRow g_astAcPerfRows[AC_AMMETER_PERF_ROWS] = {
    PERF(0x1020, 0x3001, 1), PERF(0x1040, 0x3002, 1), PERF(0x1060, 0x3003, 1), PERF(0x1080, 0x3004, 1),
    PERF(0x1020, 0x3005, 2), PERF(0x1040, 0x3006, 2), PERF(0x1060, 0x3007, 2), PERF(0x1080, 0x3008, 2),
    PERF(0x1017, 0x3009, 1), PERF(0x1037, 0x3010, 1), PERF(0x1057, 0x3011, 1), PERF(0x1077, 0x3012, 1),
    PERF(0x1017, 0x3013, 2), PERF(0x1037, 0x3014, 2), PERF(0x1057, 0x3015, 2), PERF(0x1077, 0x3016, 2),
    PERF(0x1030, 0x3017, 3), PERF(0x1050, 0x3018, 3), PERF(0x1070, 0x3019, 3), PERF(0x1090, 0x3020, 3),
};
#undef PERF
