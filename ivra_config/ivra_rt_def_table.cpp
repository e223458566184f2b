/*
 * The binary plug-in's real-time definition table: per equipment type the
 * signals always monitored for the NMS (report mode 1) and the dead-bands
 * of its reported values (u32 5, s32 7, float 8). The rows' order is the
 * product's; a type's row is the first that names it.
 */
#include "ivra_rt_def_table.h"

namespace {

constexpr BinRtStaticSig kStatic1[] = {
    {0x800A, 0x1001, 1},
};
constexpr BinRtStaticSig kStatic2[] = {
    {0x8005, 0x1001, 1},
    {0x8005, 0x1018, 1},
};
constexpr BinRtStaticSig kStatic3[] = {
    {0x8014, 0x101D, 1},
};
constexpr BinRtStaticSig kStatic4[] = {
    {0x8004, 0x1055, 1},
    {0x8004, 0x1029, 1},
    {0x8004, 0x1052, 1},
    {0x8004, 0x1053, 1},
    {0x8004, 0x1060, 1},
    {0x8004, 0x1061, 1},
    {0x8004, 0x1068, 1},
    {0x8004, 0x1069, 1},
    {0x8004, 0x1070, 1},
    {0x8004, 0x1071, 1},
    {0x8004, 0x10D1, 1},
};
constexpr BinRtStaticSig kStatic6[] = {
    {0x8010, 0x1001, 1},
};
constexpr BinRtStaticSig kStatic7[] = {
    {0x8009, 0x1001, 1},
    {0x8009, 0x1003, 1},
    {0x8009, 0x1016, 1},
};
constexpr BinRtStaticSig kStatic8[] = {
    {0x800E, 0x1102, 1},
};
constexpr BinRtStaticSig kStatic11[] = {
    {0x8002, 0x1052, 1},
    {0x8002, 0x1014, 1},
    {0x8002, 0x1012, 1},
    {0x8002, 0x1017, 1},
};
constexpr BinRtStaticSig kStatic12[] = {
    {0x8003, 0x1001, 1},
    {0x8003, 0x1005, 1},
    {0x8003, 0x1013, 1},
    {0x8003, 0x1018, 1},
    {0x8003, 0x1019, 1},
    {0x8003, 0x1020, 1},
    {0x8003, 0x1021, 1},
    {0x8003, 0x1041, 1},
    {0x8003, 0x1042, 1},
    {0x8003, 0x1012, 1},
    {0x8003, 0x1004, 1},
    {0x8003, 0x105A, 1},
};
constexpr BinRtStaticSig kStatic13[] = {
    {0x8001, 0x1101, 1},
    {0x8001, 0x1102, 1},
    {0x8001, 0x1122, 1},
    {0x8001, 0x1261, 1},
    {0x8001, 0x1190, 1},
    {0x8001, 0x1242, 1},
    {0x8001, 0x1244, 1},
    {0x8001, 0x1246, 1},
};
constexpr BinRtStaticSig kStatic14[] = {
    {0x800F, 0x1001, 1},
    {0x800F, 0x1002, 1},
    {0x800F, 0x1017, 1},
    {0x800F, 0x101A, 1},
};
constexpr BinRtStaticSig kStatic16[] = {
    {0x8022, 0x1004, 1},
    {0x8022, 0x1010, 1},
    {0x8022, 0x1021, 1},
    {0x8022, 0x1027, 1},
};
constexpr BinRtStaticSig kStatic17[] = {
    {0x8023, 0x1080, 1},
    {0x8023, 0x1081, 1},
    {0x8023, 0x1082, 1},
    {0x8023, 0x1117, 1},
    {0x8023, 0x1119, 1},
    {0x8023, 0x111A, 1},
    {0x8023, 0x111B, 1},
    {0x8023, 0x111C, 1},
    {0x8023, 0x111D, 1},
    {0x8023, 0x111E, 1},
    {0x8023, 0x111F, 1},
    {0x8023, 0x1120, 1},
    {0x8023, 0x1121, 1},
};
constexpr BinRtStaticSig kStatic18[] = {
    {0x8011, 0x1006, 1},
};
constexpr BinRtStaticSig kStatic19[] = {
    {0x8012, 0x101C, 1},
};
constexpr BinRtStaticSig kStatic21[] = {
    {0x8018, 0x1038, 1},
};
constexpr BinRtStaticSig kStatic22[] = {
    {0x9015, 0x1029, 1},
};
constexpr BinRtStaticSig kStatic23[] = {
    {0x9014, 0x1029, 1},
    {0x9014, 0x103E, 1},
    {0x9014, 0x1055, 1},
    {0x9014, 0x100B, 1},
};
constexpr BinRtDeadband kBand1[] = {
    {0x800A, 0x1001, BinRtFloatBits(0.5f), 8},
    {0x800A, 0x1002, BinRtFloatBits(1.0f), 8},
    {0x800A, 0x1003, BinRtFloatBits(0.1f), 8},
    {0x800A, 0x1004, 50, 5},
    {0x800A, 0x1005, BinRtFloatBits(0.2f), 8},
    {0x800A, 0x1006, BinRtFloatBits(5.0f), 8},
    {0x800A, 0x1007, BinRtFloatBits(10.0f), 8},
    {0x800A, 0x1008, 10, 7},
    {0x800A, 0x1009, BinRtFloatBits(100.0f), 8},
    {0x800A, 0x100A, BinRtFloatBits(0.5f), 8},
    {0x800A, 0x100B, BinRtFloatBits(1.0f), 8},
    {0x800A, 0x100C, 50, 5},
    {0x800A, 0x100D, BinRtFloatBits(2.0f), 8},
    {0x800A, 0x100E, BinRtFloatBits(0.2f), 8},
    {0x800A, 0x100F, BinRtFloatBits(5.0f), 8},
    {0x800A, 0x1010, 10, 7},
    {0x800A, 0x1011, BinRtFloatBits(0.05f), 8},
    {0x800A, 0x1012, BinRtFloatBits(100.0f), 8},
    {0x800A, 0x1013, BinRtFloatBits(0.5f), 8},
    {0x800A, 0x1014, 50, 5},
    {0x800A, 0x1015, BinRtFloatBits(0.1f), 8},
    {0x800A, 0x1016, BinRtFloatBits(2.0f), 8},
    {0x800A, 0x1017, BinRtFloatBits(0.2f), 8},
    {0x800A, 0x1018, 10, 7},
    {0x800A, 0x1019, BinRtFloatBits(10.0f), 8},
    {0x800A, 0x101A, BinRtFloatBits(0.05f), 8},
    {0x800A, 0x101B, BinRtFloatBits(100.0f), 8},
    {0x800A, 0x101C, 50, 5},
};
constexpr BinRtDeadband kBand2[] = {
    {0x8005, 0x1001, BinRtFloatBits(1.0f), 8},
    {0x8005, 0x1018, BinRtFloatBits(0.1f), 8},
    {0x8005, 0x1002, BinRtFloatBits(2.0f), 8},
    {0x8005, 0x1003, 10, 7},
    {0x8005, 0x1004, BinRtFloatBits(5.0f), 8},
    {0x8005, 0x1005, BinRtFloatBits(10.0f), 8},
    {0x8005, 0x1006, BinRtFloatBits(0.05f), 8},
    {0x8005, 0x1007, 50, 5},
};
constexpr BinRtDeadband kBand3[] = {
    {0x8014, 0x1050, 1, 5},
    {0x8014, 0x1005, BinRtFloatBits(0.2f), 8},
    {0x8014, 0x1006, BinRtFloatBits(0.2f), 8},
    {0x8014, 0x1007, BinRtFloatBits(0.2f), 8},
    {0x8014, 0x1008, BinRtFloatBits(0.2f), 8},
    {0x8014, 0x1009, BinRtFloatBits(0.2f), 8},
    {0x8014, 0x100A, BinRtFloatBits(0.2f), 8},
    {0x8014, 0x100B, BinRtFloatBits(0.2f), 8},
    {0x8014, 0x100C, BinRtFloatBits(0.2f), 8},
    {0x8014, 0x100D, BinRtFloatBits(0.2f), 8},
    {0x8014, 0x100E, BinRtFloatBits(0.2f), 8},
    {0x8014, 0x100F, BinRtFloatBits(0.2f), 8},
    {0x8014, 0x1010, BinRtFloatBits(0.2f), 8},
    {0x8014, 0x1011, BinRtFloatBits(0.2f), 8},
    {0x8014, 0x1012, BinRtFloatBits(0.2f), 8},
    {0x8014, 0x1013, BinRtFloatBits(0.2f), 8},
    {0x8014, 0x1014, BinRtFloatBits(0.2f), 8},
    {0x8014, 0x1015, BinRtFloatBits(0.2f), 8},
    {0x8014, 0x1016, BinRtFloatBits(0.2f), 8},
    {0x8014, 0x1017, BinRtFloatBits(0.2f), 8},
    {0x8014, 0x1018, BinRtFloatBits(0.2f), 8},
    {0x8014, 0x1019, BinRtFloatBits(0.2f), 8},
    {0x8014, 0x101A, BinRtFloatBits(0.2f), 8},
    {0x8014, 0x101B, BinRtFloatBits(0.2f), 8},
    {0x8014, 0x101C, BinRtFloatBits(0.2f), 8},
    {0x8014, 0x1040, BinRtFloatBits(0.2f), 8},
    {0x8014, 0x1041, BinRtFloatBits(0.2f), 8},
    {0x8014, 0x1042, BinRtFloatBits(0.2f), 8},
    {0x8014, 0x1043, BinRtFloatBits(0.2f), 8},
    {0x8014, 0x1044, BinRtFloatBits(0.2f), 8},
    {0x8014, 0x1045, BinRtFloatBits(0.2f), 8},
    {0x8014, 0x1046, BinRtFloatBits(0.2f), 8},
    {0x8014, 0x1047, BinRtFloatBits(0.2f), 8},
    {0x8014, 0x1048, BinRtFloatBits(0.2f), 8},
    {0x8014, 0x1049, BinRtFloatBits(0.2f), 8},
    {0x8014, 0x104A, BinRtFloatBits(0.2f), 8},
    {0x8014, 0x104B, BinRtFloatBits(0.2f), 8},
    {0x8014, 0x104C, BinRtFloatBits(0.2f), 8},
    {0x8014, 0x104D, BinRtFloatBits(0.2f), 8},
    {0x8014, 0x104E, BinRtFloatBits(0.2f), 8},
    {0x8014, 0x104F, BinRtFloatBits(0.2f), 8},
};
constexpr BinRtDeadband kBand4[] = {
    {0x8004, 0x1055, BinRtFloatBits(0.5f), 8},
    {0x8004, 0x1029, BinRtFloatBits(1.0f), 8},
    {0x8004, 0x1052, BinRtFloatBits(0.1f), 8},
    {0x8004, 0x1053, 10, 7},
    {0x8004, 0x1060, BinRtFloatBits(0.2f), 8},
    {0x8004, 0x1061, BinRtFloatBits(5.0f), 8},
    {0x8004, 0x1068, BinRtFloatBits(10.0f), 8},
};
constexpr BinRtDeadband kBand5[] = {
    {0x800B, 0x1001, BinRtFloatBits(0.05f), 8},
    {0x800B, 0x1002, BinRtFloatBits(100.0f), 8},
};
constexpr BinRtDeadband kBand6[] = {
    {0x8010, 0x1001, BinRtFloatBits(0.5f), 8},
    {0x8010, 0x1002, BinRtFloatBits(1.0f), 8},
    {0x8010, 0x1003, BinRtFloatBits(0.1f), 8},
    {0x8010, 0x1004, 1, 5},
    {0x8010, 0x1005, BinRtFloatBits(0.2f), 8},
    {0x8010, 0x1006, BinRtFloatBits(5.0f), 8},
    {0x8010, 0x1007, BinRtFloatBits(10.0f), 8},
    {0x8010, 0x1008, 100, 5},
    {0x8010, 0x1009, BinRtFloatBits(100.0f), 8},
    {0x8010, 0x100A, BinRtFloatBits(0.5f), 8},
    {0x8010, 0x100B, BinRtFloatBits(1.0f), 8},
    {0x8010, 0x100C, 1, 5},
    {0x8010, 0x100D, BinRtFloatBits(2.0f), 8},
    {0x8010, 0x100E, BinRtFloatBits(0.2f), 8},
    {0x8010, 0x100F, BinRtFloatBits(5.0f), 8},
    {0x8010, 0x1010, 100, 5},
};
constexpr BinRtDeadband kBand7[] = {
    {0x8009, 0x1001, BinRtFloatBits(0.05f), 8},
    {0x8009, 0x1003, BinRtFloatBits(100.0f), 8},
    {0x8009, 0x1016, BinRtFloatBits(0.5f), 8},
    {0x8009, 0x1002, 1, 5},
    {0x8009, 0x1004, BinRtFloatBits(0.1f), 8},
    {0x8009, 0x1005, BinRtFloatBits(2.0f), 8},
};
constexpr BinRtDeadband kBand9[] = {
    {0x800C, 0x1001, BinRtFloatBits(0.2f), 8},
    {0x800C, 0x1002, BinRtFloatBits(5.0f), 8},
    {0x800C, 0x1003, BinRtFloatBits(10.0f), 8},
    {0x800C, 0x1004, 2, 5},
};
constexpr BinRtDeadband kBand11[] = {
    {0x8002, 0x1052, BinRtFloatBits(100.0f), 8},
    {0x8002, 0x1014, BinRtFloatBits(0.5f), 8},
    {0x8002, 0x1012, BinRtFloatBits(1.0f), 8},
    {0x8002, 0x1017, 2, 7},
    {0x8002, 0x1001, BinRtFloatBits(2.0f), 8},
    {0x8002, 0x1002, BinRtFloatBits(0.2f), 8},
    {0x8002, 0x1003, BinRtFloatBits(5.0f), 8},
    {0x8002, 0x1004, 2, 5},
    {0x8002, 0x1005, BinRtFloatBits(0.05f), 8},
    {0x8002, 0x1006, BinRtFloatBits(100.0f), 8},
    {0x8002, 0x1007, BinRtFloatBits(0.5f), 8},
};
constexpr BinRtDeadband kBand12[] = {
    {0x8003, 0x1001, BinRtFloatBits(1.0f), 8},
    {0x8003, 0x1005, BinRtFloatBits(0.1f), 8},
    {0x8003, 0x1013, BinRtFloatBits(2.0f), 8},
    {0x8003, 0x1018, 1, 7},
    {0x8003, 0x1019, BinRtFloatBits(5.0f), 8},
    {0x8003, 0x1020, BinRtFloatBits(10.0f), 8},
    {0x8003, 0x1021, BinRtFloatBits(0.05f), 8},
    {0x8003, 0x1041, 10, 5},
    {0x8003, 0x1042, BinRtFloatBits(0.5f), 8},
    {0x8003, 0x1012, BinRtFloatBits(1.0f), 8},
};
constexpr BinRtDeadband kBand13[] = {
    {0x8001, 0x1101, BinRtFloatBits(0.2f), 8},
    {0x8001, 0x1102, BinRtFloatBits(1.0f), 8},
    {0x8001, 0x1103, BinRtFloatBits(5.0f), 8},
    {0x8001, 0x1133, BinRtFloatBits(5.0f), 8},
    {0x8001, 0x1134, BinRtFloatBits(5.0f), 8},
    {0x8001, 0x1135, BinRtFloatBits(5.0f), 8},
    {0x8001, 0x1132, BinRtFloatBits(1.0f), 8},
    {0x8001, 0x1136, BinRtFloatBits(1.0f), 8},
    {0x8001, 0x1137, BinRtFloatBits(1.0f), 8},
    {0x8001, 0x1138, BinRtFloatBits(1.0f), 8},
    {0x8001, 0x1262, BinRtFloatBits(5.0f), 8},
    {0x8001, 0x1263, BinRtFloatBits(5.0f), 8},
    {0x8001, 0x1264, BinRtFloatBits(5.0f), 8},
    {0x8001, 0x1221, 1, 5},
    {0x8001, 0x1261, BinRtFloatBits(1.0f), 8},
    {0x8001, 0x1113, BinRtFloatBits(2.0f), 8},
    {0x8001, 0x1114, BinRtFloatBits(10.0f), 8},
    {0x8001, 0x1180, BinRtFloatBits(2.0f), 8},
    {0x8001, 0x1181, BinRtFloatBits(2.0f), 8},
};
constexpr BinRtDeadband kBand14[] = {
    {0x800F, 0x1001, 1, 5},
    {0x800F, 0x1002, 1, 5},
    {0x800F, 0x1003, 100, 5},
    {0x800F, 0x1004, 100, 5},
    {0x800F, 0x1005, 100, 5},
    {0x800F, 0x1006, 100, 5},
    {0x800F, 0x1007, 100, 5},
    {0x800F, 0x100A, 2, 7},
    {0x800F, 0x100B, 2, 7},
    {0x800F, 0x1017, 1, 5},
    {0x800F, 0x101A, 1, 5},
};
constexpr BinRtDeadband kBand15[] = {
    {0x8033, 0x1001, BinRtFloatBits(0.1f), 8},
    {0x8033, 0x1002, BinRtFloatBits(2.0f), 8},
    {0x8033, 0x1003, BinRtFloatBits(0.2f), 8},
    {0x8033, 0x1004, 10, 7},
    {0x8033, 0x1005, BinRtFloatBits(10.0f), 8},
    {0x8033, 0x1006, BinRtFloatBits(0.05f), 8},
    {0x8033, 0x1007, BinRtFloatBits(100.0f), 8},
    {0x8033, 0x1008, 50, 5},
    {0x8033, 0x1009, BinRtFloatBits(1.0f), 8},
    {0x8033, 0x100A, BinRtFloatBits(0.1f), 8},
    {0x8033, 0x100B, BinRtFloatBits(2.0f), 8},
    {0x8033, 0x100C, 10, 7},
    {0x8033, 0x100D, BinRtFloatBits(5.0f), 8},
    {0x8033, 0x100E, BinRtFloatBits(10.0f), 8},
    {0x8033, 0x100F, BinRtFloatBits(0.05f), 8},
    {0x8033, 0x1010, 50, 5},
    {0x8033, 0x1011, BinRtFloatBits(0.5f), 8},
    {0x8033, 0x1012, BinRtFloatBits(1.0f), 8},
    {0x8033, 0x1013, BinRtFloatBits(0.1f), 8},
    {0x8033, 0x1014, 10, 7},
    {0x8033, 0x1015, BinRtFloatBits(0.2f), 8},
    {0x8033, 0x1016, BinRtFloatBits(5.0f), 8},
    {0x8033, 0x1017, BinRtFloatBits(10.0f), 8},
    {0x8033, 0x1018, 50, 5},
    {0x8033, 0x1019, BinRtFloatBits(100.0f), 8},
    {0x8033, 0x101A, BinRtFloatBits(0.5f), 8},
    {0x8033, 0x101B, BinRtFloatBits(1.0f), 8},
    {0x8033, 0x101C, 10, 7},
    {0x8033, 0x101D, BinRtFloatBits(2.0f), 8},
    {0x8033, 0x101E, BinRtFloatBits(0.2f), 8},
    {0x8033, 0x101F, BinRtFloatBits(5.0f), 8},
};
constexpr BinRtDeadband kBand16[] = {
    {0x8022, 0x1004, BinRtFloatBits(10.0f), 8},
    {0x8022, 0x1010, BinRtFloatBits(0.05f), 8},
    {0x8022, 0x1021, BinRtFloatBits(100.0f), 8},
    {0x8022, 0x1027, 2, 5},
    {0x8022, 0x1001, BinRtFloatBits(1.0f), 8},
    {0x8022, 0x1002, BinRtFloatBits(0.1f), 8},
    {0x8022, 0x1003, BinRtFloatBits(2.0f), 8},
    {0x8022, 0x1005, 2, 7},
    {0x8022, 0x1006, BinRtFloatBits(5.0f), 8},
    {0x8022, 0x1007, BinRtFloatBits(10.0f), 8},
    {0x8022, 0x1008, BinRtFloatBits(0.05f), 8},
    {0x8022, 0x1009, 2, 5},
};
constexpr BinRtDeadband kBand17[] = {
    {0x8023, 0x1080, BinRtFloatBits(0.5f), 8},
    {0x8023, 0x1081, BinRtFloatBits(1.0f), 8},
    {0x8023, 0x1082, BinRtFloatBits(0.1f), 8},
    {0x8023, 0x1117, 2, 7},
    {0x8023, 0x1119, BinRtFloatBits(0.2f), 8},
    {0x8023, 0x111A, BinRtFloatBits(5.0f), 8},
    {0x8023, 0x111B, BinRtFloatBits(10.0f), 8},
    {0x8023, 0x111C, 2, 5},
    {0x8023, 0x111D, BinRtFloatBits(100.0f), 8},
    {0x8023, 0x111E, BinRtFloatBits(0.5f), 8},
    {0x8023, 0x111F, BinRtFloatBits(1.0f), 8},
    {0x8023, 0x1120, 2, 7},
    {0x8023, 0x1121, BinRtFloatBits(2.0f), 8},
    {0x8023, 0x1001, BinRtFloatBits(0.2f), 8},
    {0x8023, 0x1002, BinRtFloatBits(5.0f), 8},
    {0x8023, 0x1003, 2, 5},
    {0x8023, 0x1004, BinRtFloatBits(0.05f), 8},
    {0x8023, 0x1005, BinRtFloatBits(100.0f), 8},
    {0x8023, 0x1006, BinRtFloatBits(0.5f), 8},
    {0x8023, 0x1007, 2, 7},
    {0x8023, 0x1008, BinRtFloatBits(0.1f), 8},
    {0x8023, 0x1009, BinRtFloatBits(2.0f), 8},
    {0x8023, 0x100A, BinRtFloatBits(0.2f), 8},
};
constexpr BinRtDeadband kBand18[] = {
    {0x8011, 0x1006, BinRtFloatBits(5.0f), 8},
    {0x8011, 0x1001, BinRtFloatBits(10.0f), 8},
};
constexpr BinRtDeadband kBand19[] = {
    {0x8012, 0x101C, BinRtFloatBits(0.05f), 8},
    {0x8012, 0x1001, BinRtFloatBits(100.0f), 8},
    {0x8012, 0x1002, BinRtFloatBits(0.5f), 8},
};
constexpr BinRtDeadband kBand22[] = {
    {0x9015, 0x1029, BinRtFloatBits(1.0f), 8},
    {0x9015, 0x1001, BinRtFloatBits(0.1f), 8},
    {0x9015, 0x1002, BinRtFloatBits(2.0f), 8},
    {0x9015, 0x1003, 2, 5},
    {0x9015, 0x1004, BinRtFloatBits(5.0f), 8},
    {0x9015, 0x1005, BinRtFloatBits(10.0f), 8},
    {0x9015, 0x1006, BinRtFloatBits(0.05f), 8},
};
constexpr BinRtDeadband kBand23[] = {
    {0x9014, 0x1029, BinRtFloatBits(100.0f), 8},
    {0x9014, 0x103E, BinRtFloatBits(0.5f), 8},
    {0x9014, 0x1055, BinRtFloatBits(1.0f), 8},
};

}  // namespace

/* One row per equipment type: static count, dead-band count, their lists. */
constexpr BinRtDefRow g_astBinRtDefTable[IVRA_BIN_RT_DEF_ROWS] = {
    {0, 0, nullptr, nullptr},
    {1, 28, kStatic1, kBand1},
    {2, 8, kStatic2, kBand2},
    {1, 41, kStatic3, kBand3},
    {11, 7, kStatic4, kBand4},
    {0, 2, nullptr, kBand5},
    {1, 16, kStatic6, kBand6},
    {3, 6, kStatic7, kBand7},
    {1, 0, kStatic8, nullptr},
    {0, 4, nullptr, kBand9},
    {0, 0, nullptr, nullptr},
    {4, 11, kStatic11, kBand11},
    {12, 10, kStatic12, kBand12},
    {8, 19, kStatic13, kBand13},
    {4, 11, kStatic14, kBand14},
    {0, 31, nullptr, kBand15},
    {4, 12, kStatic16, kBand16},
    {13, 23, kStatic17, kBand17},
    {1, 2, kStatic18, kBand18},
    {1, 3, kStatic19, kBand19},
    {0, 0, nullptr, nullptr},
    {1, 0, kStatic21, nullptr},
    {1, 7, kStatic22, kBand22},
    {4, 3, kStatic23, kBand23},
};
