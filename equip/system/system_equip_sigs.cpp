/* The signal descriptors and the relation table of the system equipment, in table order. */
#include "sig_table_rows.h"
#include "ivra_public.h"
#include "system_equip_tables.h"

namespace {

const SigSampleRowF kSysSampF[] = {
    SIG_SAMPLE_ROW(kSysSampF, 0, 0x1101, 100.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampF, 1, 0x125F, 30000.0f, -30000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampF, 2, 0x1102, 30000.0f, -30000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampF, 3, 0x132C, 10000.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampF, 4, 0x1103, 1000.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampF, 5, 0x1133, 400.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampF, 6, 0x1134, 400.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampF, 7, 0x1135, 400.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampF, 8, 0x1132, 20000.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampF, 9, 0x1136, 10000.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampF, 10, 0x1137, 10000.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampF, 11, 0x1138, 10000.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampF, 12, 0x1262, 400.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampF, 13, 0x1263, 400.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampF, 14, 0x1264, 400.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampF, 15, 0x1261, 100.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampF, 16, 0x1113, 80.0f, -20.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampF, 17, 0x1114, 100.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampF, 18, 0x1154, 10000.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampF, 19, 0x1153, 10000.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampF, 20, 0x1152, 10000.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampF, 21, 0x1177, 100.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampF, 22, 0x1178, 100.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampF, 23, 0x1180, 80.0f, -40.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampF, 24, 0x1181, 80.0f, -40.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampF, 25, 0x1184, 80.0f, -40.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampF, 26, 0x1111, 30000.0f, -30000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampF, 27, 0x1260, 30000.0f, -30000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampF, 28, 0x1265, 400.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampF, 29, 0x1266, 400.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampF, 30, 0x1267, 400.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampF, 31, 0x1268, 400.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampF, 32, 0x1269, 600.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampF, 33, 0x126A, 600.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampF, 34, 0x126B, 600.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampF, 35, 0x126C, 300000.0f, -300000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampF, 36, 0x1328, 4294967296.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampF, 37, 0x1329, 4294967296.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampF, 38, 0x132A, 4294967296.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampF, 39, 0x1451, 100.0f, 0.0f, nullptr, 0, 0),
};

const SigSampleRowU kSysSampU[] = {
    SIG_SAMPLE_ROW(kSysSampU, 0, 0x1104, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 1, 0x1105, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 2, 0x1106, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 3, 0x1107, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 4, 0x1108, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 5, 0x1109, 2u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 6, 0x1110, 2u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 7, 0x1160, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 8, 0x1159, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 9, 0x1115, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 10, 0x1116, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 11, 0x1162, 0xFFFFFFFFu, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 12, 0x1119, 0xFFFFFFFFu, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 13, 0x1120, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 14, 0x1121, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 15, 0x1122, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 16, 0x1123, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 17, 0x1124, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 18, 0x1125, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 19, 0x1126, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 20, 0x1127, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 21, 0x1128, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 22, 0x1129, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 23, 0x1130, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 24, 0x1131, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 25, 0x1221, 100u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 26, 0x1161, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 27, 0x1158, 0xFFFFFFFFu, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 28, 0x1157, 4u, 1u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 29, 0x1155, 100u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 30, 0x1165, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 31, 0x1167, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 32, 0x1168, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 33, 0x1169, 12u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 34, 0x1170, 12u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 35, 0x1171, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 36, 0x1172, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 37, 0x1173, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 38, 0x1175, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 39, 0x1176, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 40, 0x1179, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 41, 0x1182, 2u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 42, 0x1183, 2u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 43, 0x1185, 2u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 44, 0x1004, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 45, 0x1005, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 46, 0x1006, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 47, 0x1007, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 48, 0x1008, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 49, 0x1009, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 50, 0x1186, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 51, 0x1187, 255u, 1u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 52, 0x1188, 255u, 1u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 53, 0x1230, 255u, 1u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 54, 0x1189, 255u, 1u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 55, 0x118A, 255u, 1u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 56, 0x118B, 255u, 1u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 57, 0x118C, 255u, 1u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 58, 0x118D, 255u, 1u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 59, 0x118E, 255u, 1u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 60, 0x1231, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 61, 0x1232, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 62, 0x1233, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 63, 0x1234, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 64, 0x1235, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 65, 0x1236, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 66, 0x1237, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 67, 0x1238, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 68, 0x1239, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 69, 0x123A, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 70, 0x123B, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 71, 0x123C, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 72, 0x1190, 3u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 73, 0x1191, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 74, 0x1193, 2u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 75, 0x1194, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 76, 0x1200, 255u, 1u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 77, 0x1201, 255u, 1u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 78, 0x1202, 255u, 1u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 79, 0x1203, 255u, 1u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 80, 0x1204, 255u, 1u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 81, 0x1205, 255u, 1u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 82, 0x1206, 255u, 1u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 83, 0x1207, 255u, 1u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 84, 0x1208, 255u, 1u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 85, 0x1209, 255u, 1u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 86, 0x120A, 255u, 1u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 87, 0x1196, 2u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 88, 0x1197, 12u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 89, 0x1198, 2u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 90, 0x1199, 255u, 1u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 91, 0x119A, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 92, 0x1210, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 93, 0x1211, 255u, 1u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 94, 0x1212, 255u, 1u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 95, 0x1213, 10u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 96, 0x1240, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 97, 0x1241, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 98, 0x1242, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 99, 0x1243, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 100, 0x1244, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 101, 0x1245, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 102, 0x1246, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 103, 0x129F, 0xFFFFFFFFu, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 104, 0x132B, 3000000u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 105, 0x1331, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 106, 0x1332, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 107, 0x1330, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 108, 0x130A, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 109, 0x130B, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSysSampU, 110, 0x130C, 1u, 0u, nullptr, 0, 0),
};

const SigSetRowU kSysSetU[] = {
    SIG_SET_ROW(kSysSetU, 0, 0x2101, 2, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 1, 0x2178, 4, 1u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 2, 0x2183, 5, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 3, 0x2182, 5, 0u, 0xFFFFFFFFu, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 4, 0x2179, 5, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 5, 0x2151, 4, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 6, 0x2102, 5, 1u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 7, 0x2103, 5, 0u, 2u, 0u, "ORNESI64 6ALEQSI64 6NESI43 2"),
    SIG_SET_ROW_EXPR(kSysSetU,   8, 0x2106, 5, 180u, "SI63", "SI62", nullptr),
    SIG_SET_ROW(kSysSetU, 9, 0x2152, 5, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 10, 0x2153, 5, 0u, 2u, 0u, "ORNESI64 6ALEQSI64 6NESI45 2"),
    SIG_SET_ROW_EXPR(kSysSetU,  11, 0x2156, 5, 360u, "SI63", "SI62", nullptr),
    SIG_SET_ROW(kSysSetU, 12, 0x2206, 5, 0u, 360u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 13, 0x2210, 4, 1u, 600u, 1u, nullptr),
    SIG_SET_ROW(kSysSetU, 14, 0x2186, 5, 0u, 150u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 15, 0x2129, 4, 1u, 60u, 1u, nullptr),
    SIG_SET_ROW(kSysSetU, 16, 0x2130, 4, 1u, 3600u, 1u, nullptr),
    SIG_SET_ROW(kSysSetU, 17, 0x2131, 4, 1u, 0x15180u, 1u, nullptr),
    SIG_SET_ROW(kSysSetU, 18, 0x2132, 4, 1u, 0x80520u, 1u, nullptr),
    SIG_SET_ROW(kSysSetU, 19, 0x2138, 5, 2u, 24u, 1u, nullptr),
    SIG_SET_ROW(kSysSetU, 20, 0x2139, 5, 0xC0A8000Au, 0xFFFFFFFFu, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 21, 0x2140, 5, 0xC0A8000Au, 0xFFFFFFFFu, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 22, 0x2141, 5, 31220u, 65535u, 1u, nullptr),
    SIG_SET_ROW(kSysSetU, 23, 0x2142, 7, 0xC0A8000Au, 0xFFFFFFFFu, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 24, 0x2143, 7, 0xFFFFFF00u, 0xFFFFFFFFu, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 25, 0x2144, 7, 0xC0A80001u, 0xFFFFFFFFu, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 26, 0x2024, 5, 1u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 27, 0x2025, 5, 1u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 28, 0x2026, 5, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 29, 0x2027, 5, 1u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 30, 0x2028, 5, 1u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 31, 0x2030, 5, 1u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 32, 0x2031, 5, 1u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 33, 0x2184, 5, 0u, 150u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 34, 0x2108, 6, 0u, 5u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 35, 0x2158, 6, 0u, 5u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 36, 0x2159, 4, 1u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 37, 0x2160, 4, 1u, 1u, 0u, "EQSI41 2"),
    SIG_SET_ROW(kSysSetU, 38, 0x2161, 4, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 39, 0x2162, 4, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 40, 0x2163, 4, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 41, 0x2164, 4, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 42, 0x2149, 7, 1u, 1u, 1u, nullptr),
    SIG_SET_ROW(kSysSetU, 43, 0x2166, 6, 1u, 1u, 1u, nullptr),
    SIG_SET_ROW(kSysSetU, 44, 0x2370, 6, 1u, 1u, 1u, nullptr),
    SIG_SET_ROW(kSysSetU, 45, 0x2371, 6, 1u, 1u, 1u, nullptr),
    SIG_SET_ROW(kSysSetU, 46, 0x2372, 6, 1u, 1u, 1u, nullptr),
    SIG_SET_ROW(kSysSetU, 47, 0x2373, 6, 1u, 1u, 1u, nullptr),
    SIG_SET_ROW(kSysSetU, 48, 0x2374, 6, 1u, 1u, 1u, nullptr),
    SIG_SET_ROW(kSysSetU, 49, 0x2375, 6, 1u, 1u, 1u, nullptr),
    SIG_SET_ROW(kSysSetU, 50, 0x2376, 6, 1u, 1u, 1u, nullptr),
    SIG_SET_ROW(kSysSetU, 51, 0x2377, 6, 1u, 1u, 1u, nullptr),
    SIG_SET_ROW(kSysSetU, 52, 0x2378, 6, 1u, 1u, 1u, nullptr),
    SIG_SET_ROW(kSysSetU, 53, 0x2379, 6, 1u, 1u, 1u, nullptr),
    SIG_SET_ROW(kSysSetU, 54, 0x237A, 6, 1u, 1u, 1u, nullptr),
    SIG_SET_ROW(kSysSetU, 55, 0x237B, 6, 1u, 1u, 1u, nullptr),
    SIG_SET_ROW(kSysSetU, 56, 0x2021, 7, 1u, 2u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 57, 0x2029, 5, 12u, 30u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 58, 0x2033, 1, 0u, 12u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 59, 0x2034, 1, 0u, 7u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 60, 0x2035, 1, 0u, 12u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 61, 0x2036, 1, 0u, 7u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 62, 0x2037, 1, 0u, 20u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 63, 0x2038, 5, 1u, 2u, 1u, nullptr),
    SIG_SET_ROW(kSysSetU, 64, 0x2039, 3, 3u, 4u, 3u, nullptr),
    SIG_SET_ROW(kSysSetU, 65, 0x2040, 1, 2u, 12u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 66, 0x2041, 0, 3u, 7u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 67, 0x2042, 0, 1u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 68, 0x2043, 0, 4u, 7u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 69, 0x2044, 0, 1u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 70, 0x2045, 0, 0u, 7u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 71, 0x2046, 0, 1u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 72, 0x2032, 3, 0u, 3u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 73, 0x2047, 5, 1u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 74, 0x2048, 5, 1u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 75, 0x205C, 5, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 76, 0x205D, 5, 1u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 77, 0x205E, 5, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 78, 0x205F, 5, 1u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 79, 0x2061, 5, 1u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 80, 0x2060, 5, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 81, 0x2062, 5, 8u, 12u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 82, 0x2301, 7, 1u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 83, 0x2302, 7, 1u, 31u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 84, 0x2303, 7, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 85, 0x2304, 7, 1u, 31u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 86, 0x2305, 6, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 87, 0x2015, 5, 1u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 88, 0x2016, 5, 1u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 89, 0x2017, 5, 1u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 90, 0x2018, 5, 1u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 91, 0x2019, 5, 1u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 92, 0x201A, 5, 1u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 93, 0x2350, 5, 1u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 94, 0x2351, 5, 1u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 95, 0x2352, 5, 1u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 96, 0x2353, 5, 1u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 97, 0x2354, 5, 1u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 98, 0x2355, 5, 1u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 99, 0x2356, 5, 1u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 100, 0x2357, 5, 1u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 101, 0x2358, 5, 1u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 102, 0x2359, 5, 1u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 103, 0x235A, 5, 1u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 104, 0x235B, 5, 1u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 105, 0x224A, 0, 0u, 12u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 106, 0x224B, 3, 0u, 12u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 107, 0x224C, 3, 0u, 12u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 108, 0x224D, 3, 0u, 12u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 109, 0x224E, 3, 0u, 12u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 110, 0x2133, 5, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 111, 0x2123, 5, 10u, 100u, 1u, nullptr),
    SIG_SET_ROW(kSysSetU, 112, 0x237C, 7, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 113, 0x237D, 7, 1u, 31u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 114, 0x237E, 7, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 115, 0x237F, 7, 1u, 31u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 116, 0x2380, 7, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 117, 0x2381, 7, 1u, 31u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 118, 0x2382, 7, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 119, 0x2383, 7, 1u, 31u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 120, 0x2384, 7, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 121, 0x2385, 7, 1u, 31u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 122, 0x2386, 7, 1u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 123, 0x2387, 7, 1u, 31u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 124, 0x2389, 7, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 125, 0x2390, 6, 1u, 1u, 1u, nullptr),
    SIG_SET_ROW(kSysSetU, 126, 0x2391, 4, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 127, 0x2392, 4, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 128, 0x2393, 4, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 129, 0x2394, 4, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 130, 0x2395, 4, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 131, 0x2396, 4, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 132, 0x2397, 4, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 133, 0x2398, 4, 1u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 134, 0x2399, 4, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 135, 0x239A, 4, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 136, 0x239B, 4, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 137, 0x239C, 4, 1u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 138, 0x2412, 5, 4u, 16u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 139, 0x2413, 4, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 140, 0x2414, 4, 0u, 2u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 141, 0x2415, 5, 1u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 142, 0x2416, 5, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 143, 0x2417, 5, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 144, 0x2418, 5, 60u, 90u, 5u, nullptr),
    SIG_SET_ROW(kSysSetU, 145, 0x2419, 5, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 146, 0x241A, 5, 0u, 0x10000u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 147, 0x241B, 4, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 148, 0x2430, 5, 0u, 0u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 149, 0x2431, 5, 0u, 0u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 150, 0x2432, 5, 0u, 0u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 151, 0x2433, 5, 0u, 0u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 152, 0x2434, 5, 0u, 0u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 153, 0x2435, 5, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 154, 0x2436, 5, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 155, 0x2437, 5, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 156, 0x2438, 5, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 157, 0x2439, 5, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 158, 0x243A, 5, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 159, 0x243B, 5, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 160, 0x241C, 5, 1u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 161, 0x224F, 4, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 162, 0x2250, 4, 1u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 163, 0x2251, 4, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 164, 0x2252, 5, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 165, 0x2253, 5, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 166, 0x2254, 5, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 167, 0x2255, 5, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 168, 0x2440, 4, 0u, 0xFFFFFFF5u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 169, 0x2441, 4, 0u, 0xFFFFFFF5u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 170, 0x2442, 5, 0u, 12u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 171, 0x2443, 5, 0u, 12u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 172, 0x2444, 5, 0u, 2u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 173, 0x2445, 5, 4096u, 4096u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 174, 0x2447, 5, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 175, 0x244A, 5, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 176, 0x244B, 7, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 177, 0x244C, 7, 1u, 31u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 178, 0x244D, 7, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 179, 0x244E, 7, 1u, 31u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 180, 0x244F, 7, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 181, 0x2450, 7, 1u, 31u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 182, 0x2453, 4, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 183, 0x2454, 5, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 184, 0x2455, 5, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 185, 0x246A, 5, 1u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 186, 0x2022, 7, 1u, 6u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 187, 0x259A, 5, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 188, 0x246B, 4, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 189, 0x2023, 5, 1u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 190, 0x2610, 5, 3u, 4u, 3u, nullptr),
    SIG_SET_ROW(kSysSetU, 191, 0x2488, 5, 0u, 0xFFFFFFFFu, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 192, 0x2489, 5, 0u, 0xFFFFFFFFu, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 193, 0x2889, 4, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 194, 0x248C, 4, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 195, 0x2498, 4, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 196, 0x2499, 4, 1u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 197, 0x2510, 4, 0u, 10u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 198, 0x293F, 5, 255u, 255u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 199, 0x2624, 7, 1u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 200, 0x2458, 3, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 201, 0x2459, 7, 0u, 4094u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 202, 0x245A, 7, 5u, 7u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 203, 0x245B, 7, 46u, 63u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 204, 0x2606, 7, 0u, 65535u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 205, 0x2511, 4, 1000u, 10000u, 500u, nullptr),
    SIG_SET_ROW(kSysSetU, 206, 0x252F, 4, 5u, 100u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 207, 0x2620, 5, 1u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 208, 0x2621, 5, 1u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 209, 0x2622, 5, 0u, 0xFFFFFFFFu, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 210, 0x2623, 5, 1u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 211, 0x2679, 4, 0x186A0u, 0x186A0u, 0u, nullptr),
    SIG_SET_ROW(kSysSetU, 212, 0x262A, 4, 6u, 10u, 0u, nullptr),
};

const SigSetRowF kSysSetF[] = {
    SIG_SET_ROW(kSysSetF, 0, 0x2104, 5, 45.0f, 56.0f, 35.0f, "GRSI65SI66"),
    SIG_SET_ROW(kSysSetF, 1, 0x2105, 5, 51.5f, 58.0f, 37.0f, "GRSI65SI66"),
    SIG_SET_ROW(kSysSetF, 2, 0x2107, 5, 25.0f, 99.0f, 0.0f, nullptr),
    SIG_SET_ROW(kSysSetF, 3, 0x2154, 5, 44.0f, 56.0f, 35.0f, "GRSI67SI68"),
    SIG_SET_ROW(kSysSetF, 4, 0x2155, 5, 51.5f, 58.0f, 37.0f, "GRSI67SI68"),
    SIG_SET_ROW(kSysSetF, 5, 0x2157, 5, 15.0f, 99.0f, 0.0f, nullptr),
    SIG_SET_ROW(kSysSetF, 6, 0x2109, 5, 280.0f, 300.0f, 60.0f, "GRSI20SI27"),
    SIG_SET_ROW(kSysSetF, 7, 0x2110, 5, 180.0f, 300.0f, 60.0f, "GRSI20SI27"),
    SIG_SET_ROW(kSysSetF, 8, 0x2111, 5, 58.0f, 60.0f, 53.0f, nullptr),
    SIG_SET_ROW(kSysSetF, 9, 0x2112, 5, 45.0f, 57.0f, 35.0f, nullptr),
    SIG_SET_ROW(kSysSetF, 10, 0x2113, 5, 59.0f, 60.0f, 53.0f, nullptr),
    SIG_SET_ROW(kSysSetF, 11, 0x2114, 5, 44.0f, 57.0f, 35.0f, nullptr),
    SIG_SET_ROW(kSysSetF, 12, 0x2208, 5, 0.0f, 3.4e38f, 0.0f, nullptr),
    SIG_SET_ROW(kSysSetF, 13, 0x2209, 5, 0.0f, 3.4e38f, 0.0f, nullptr),
    SIG_SET_ROW(kSysSetF, 14, 0x2145, 7, 55.0f, 80.0f, 25.0f, nullptr),
    SIG_SET_ROW(kSysSetF, 15, 0x2146, 5, -20.0f, 20.0f, -20.0f, "GRSI36SI69"),
    SIG_SET_ROW(kSysSetF, 16, 0x2150, 5, 70.0f, 80.0f, 25.0f, "GESI35SI36"),
    SIG_SET_ROW(kSysSetF, 17, 0x2147, 5, 95.0f, 100.0f, 0.0f, "GRSI70SI71"),
    SIG_SET_ROW(kSysSetF, 18, 0x2148, 5, 5.0f, 100.0f, 0.0f, "GRSI70SI71"),
    SIG_SET_ROW(kSysSetF, 19, 0x2063, 5, 55.0f, 80.0f, 25.0f, nullptr),
    SIG_SET_ROW(kSysSetF, 20, 0x2064, 5, -20.0f, 20.0f, -20.0f, "GRSI72SI73"),
    SIG_SET_ROW(kSysSetF, 21, 0x2065, 5, 55.0f, 80.0f, 25.0f, nullptr),
    SIG_SET_ROW(kSysSetF, 22, 0x2066, 5, -20.0f, 20.0f, -20.0f, "GRSI74SI75"),
    SIG_SET_ROW(kSysSetF, 23, 0x2448, 5, 25.0f, 150.0f, 5.0f, nullptr),
    SIG_SET_ROW(kSysSetF, 24, 0x2449, 5, 300.0f, 3000.0f, 5.0f, nullptr),
    SIG_SET_ROW(kSysSetF, 25, 0x2456, 5, 0.0f, 3.4e38f, 0.0f, nullptr),
    SIG_SET_ROW(kSysSetF, 26, 0x2611, 4, 10.0f, 20.0f, 0.0f, nullptr),
    SIG_SET_ROW(kSysSetF, 27, 0x2612, 4, 10.0f, 20.0f, 0.0f, nullptr),
    SIG_SET_ROW(kSysSetF, 28, 0x2613, 4, 0.2f, 5.0f, 0.0f, nullptr),
    SIG_SET_ROW(kSysSetF, 29, 0x2614, 4, 0.2f, 5.0f, 0.0f, nullptr),
    SIG_SET_ROW(kSysSetF, 30, 0x2615, 4, 0.2f, 5.0f, 0.0f, nullptr),
    SIG_SET_ROW(kSysSetF, 31, 0x2616, 4, 0.2f, 5.0f, 0.0f, nullptr),
    SIG_SET_ROW(kSysSetF, 32, 0x2617, 4, 3.0f, 10.0f, 0.0f, nullptr),
    SIG_SET_ROW(kSysSetF, 33, 0x2618, 4, 3.0f, 10.0f, 0.0f, nullptr),
    SIG_SET_ROW(kSysSetF, 34, 0x2619, 4, 3.0f, 10.0f, 0.0f, nullptr),
    SIG_SET_ROW(kSysSetF, 35, 0x261A, 4, 5.0f, 10.0f, 0.0f, nullptr),
    SIG_SET_ROW(kSysSetF, 36, 0x261B, 4, 5.0f, 10.0f, 0.0f, nullptr),
    SIG_SET_ROW(kSysSetF, 37, 0x261C, 4, 2.0f, 10.0f, 0.0f, nullptr),
    SIG_SET_ROW(kSysSetF, 38, 0x261D, 4, 2.0f, 10.0f, 0.0f, nullptr),
    SIG_SET_ROW(kSysSetF, 39, 0x261E, 4, 2.0f, 10.0f, 0.0f, nullptr),
    SIG_SET_ROW(kSysSetF, 40, 0x261F, 4, 2.0f, 10.0f, 0.0f, nullptr),
    SIG_SET_ROW(kSysSetF, 41, 0x204F, 5, 0.0f, 10000.0f, 0.0f, nullptr),
    SIG_SET_ROW(kSysSetF, 42, 0x2678, 4, 35.0f, 56.0f, 35.0f, nullptr),
};

const SigSetRowS kSysSetS[] = {
    SIG_SET_ROW(kSysSetS, 0, 0x2411, 5, 0, 16, -16, nullptr),
};

const EquipSigSetAttr kSysSetRaw[] = {
    {0x2180, 5, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {0x2205, 5, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {0x2185, 5, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

const EquipSigDesc g_astSysSigs[] = {
    {0x1101, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT,    4, &kSysSampF[0].stAttr}, /* System Voltage */
    {0x125F, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT,    4, &kSysSampF[1].stAttr}, /* LLVD Circuit Current */
    {0x1102, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT,    4, &kSysSampF[2].stAttr}, /* Total Load Current */
    {0x132C, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT,    4, &kSysSampF[3].stAttr}, /* Rated System Cur */
    {0x1103, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT,    4, &kSysSampF[4].stAttr}, /* AC Voltage */
    {0x1104, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[0].stAttr},
    {0x1105, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[1].stAttr},
    {0x1106, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[2].stAttr},
    {0x1107, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[3].stAttr},
    {0x1108, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[4].stAttr},
    {0x1109, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[5].stAttr},
    {0x1110, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[6].stAttr},
    {0x1164, SIG_KIND_SAMPLE,  IVRA_TYPE_RAW,   2048, nullptr}, /* Power Subrack E-label */
    {0x1163, SIG_KIND_SAMPLE,  IVRA_TYPE_RAW,   2048, nullptr}, /* Monitoring E-label */
    {0x126D, SIG_KIND_SAMPLE,  IVRA_TYPE_RAW,   2048, nullptr}, /* Cabinet E-label */
    {0x1160, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[7].stAttr},
    {0x1159, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[8].stAttr},
    {0x1115, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[9].stAttr},
    {0x1116, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[10].stAttr},
    {0x1162, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[11].stAttr},
    {0x1118, SIG_KIND_SAMPLE,  IVRA_TYPE_RAW,      4, nullptr}, /* ZEV Hardware Version */
    {0x1119, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[12].stAttr},
    {0x1120, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[13].stAttr},
    {0x1121, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[14].stAttr},
    {0x1122, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[15].stAttr}, /* AC Failure Status */
    {0x1123, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[16].stAttr},
    {0x1124, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[17].stAttr},
    {0x1125, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[18].stAttr},
    {0x1126, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[19].stAttr},
    {0x1127, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[20].stAttr},
    {0x1128, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[21].stAttr},
    {0x1129, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[22].stAttr},
    {0x1130, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[23].stAttr},
    {0x1131, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[24].stAttr},
    {0x1133, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT,    4, &kSysSampF[5].stAttr}, /* Phase L1 Voltage */
    {0x1134, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT,    4, &kSysSampF[6].stAttr}, /* Phase L2 Voltage */
    {0x1135, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT,    4, &kSysSampF[7].stAttr}, /* Phase L3 Voltage */
    {0x1132, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT,    4, &kSysSampF[8].stAttr}, /* AC Current */
    {0x1136, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT,    4, &kSysSampF[9].stAttr}, /* Phase L1 Current */
    {0x1137, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT,    4, &kSysSampF[10].stAttr}, /* Phase L2 Current */
    {0x1138, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT,    4, &kSysSampF[11].stAttr}, /* Phase L3 Current */
    {0x1262, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT,    4, &kSysSampF[12].stAttr}, /* L1-L2 Line Voltage */
    {0x1263, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT,    4, &kSysSampF[13].stAttr}, /* L2-L3 Line Voltage */
    {0x1264, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT,    4, &kSysSampF[14].stAttr}, /* L3-L1 Line Voltage */
    {0x1221, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[25].stAttr}, /* AC Frequency */
    {0x1261, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT,    4, &kSysSampF[15].stAttr}, /* System Efficiency */
    {0x1161, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[26].stAttr},
    {0x1113, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT,    4, &kSysSampF[16].stAttr}, /* Ambient Temperature */
    {0x1114, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT,    4, &kSysSampF[17].stAttr}, /* Ambient Humidity */
    {0x1158, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[27].stAttr},
    {0x1157, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[28].stAttr},
    {0x1156, SIG_KIND_SAMPLE,  IVRA_TYPE_RAW,     31, nullptr},
    {0x1155, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[29].stAttr},
    {0x1154, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT,    4, &kSysSampF[18].stAttr},
    {0x1153, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT,    4, &kSysSampF[19].stAttr},
    {0x1152, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT,    4, &kSysSampF[20].stAttr},
    {0x1165, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[30].stAttr},
    {0x1166, SIG_KIND_SAMPLE,  IVRA_TYPE_RAW,   2048, nullptr}, /* Extended Board E-label */
    {0x1167, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[31].stAttr},
    {0x1168, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[32].stAttr},
    {0x1169, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[33].stAttr},
    {0x1170, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[34].stAttr},
    {0x1171, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[35].stAttr},
    {0x1172, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[36].stAttr},
    {0x1173, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[37].stAttr},
    {0x1174, SIG_KIND_SAMPLE,  IVRA_TYPE_RAW,     25, nullptr}, /* Monitoring Software Version */
    {0x1175, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[38].stAttr},
    {0x1176, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[39].stAttr},
    {0x1177, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT,    4, &kSysSampF[21].stAttr},
    {0x1178, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT,    4, &kSysSampF[22].stAttr},
    {0x1179, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[40].stAttr},
    {0x1180, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT,    4, &kSysSampF[23].stAttr}, /* Temp1 */
    {0x1181, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT,    4, &kSysSampF[24].stAttr}, /* Temp2 */
    {0x1182, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[41].stAttr},
    {0x1183, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[42].stAttr},
    {0x1184, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT,    4, &kSysSampF[25].stAttr},
    {0x1185, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[43].stAttr},
    {0x1004, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[44].stAttr}, /* DIN1 */
    {0x1005, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[45].stAttr}, /* DIN2 */
    {0x1006, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[46].stAttr}, /* DIN3 */
    {0x1007, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[47].stAttr}, /* DIN4 */
    {0x1008, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[48].stAttr}, /* DIN5 */
    {0x1009, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[49].stAttr}, /* DIN6 */
    {0x1186, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[50].stAttr},
    {0x1187, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[51].stAttr},
    {0x1188, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[52].stAttr},
    {0x1230, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[53].stAttr},
    {0x1189, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[54].stAttr},
    {0x118A, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[55].stAttr},
    {0x118B, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[56].stAttr},
    {0x118C, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[57].stAttr},
    {0x118D, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[58].stAttr},
    {0x118E, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[59].stAttr},
    {0x1111, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT,    4, &kSysSampF[26].stAttr},
    {0x1231, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[60].stAttr}, /* ALM1 Control Status */
    {0x1232, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[61].stAttr}, /* ALM2 Control Status */
    {0x1233, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[62].stAttr}, /* ALM3 Control Status */
    {0x1234, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[63].stAttr}, /* ALM4 Control Status */
    {0x1235, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[64].stAttr}, /* ALM5 Control Status */
    {0x1236, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[65].stAttr}, /* ALM6 Control Status */
    {0x1237, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[66].stAttr}, /* ALM7 Control Status */
    {0x1238, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[67].stAttr}, /* ALM8 Control Status */
    {0x1239, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[68].stAttr}, /* ALM9 Control Status */
    {0x123A, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[69].stAttr}, /* ALM10 Control Status */
    {0x123B, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[70].stAttr}, /* ALM11 Control Status */
    {0x123C, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[71].stAttr}, /* ALM12 Control Status */
    {0x118F, SIG_KIND_SAMPLE,  IVRA_TYPE_RAW,   4096, nullptr},
    {0x1190, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[72].stAttr},
    {0x1191, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[73].stAttr},
    {0x1193, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[74].stAttr},
    {0x1194, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[75].stAttr},
    {0x1195, SIG_KIND_SAMPLE,  IVRA_TYPE_RAW,     28, nullptr},
    {0x1200, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[76].stAttr},
    {0x1201, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[77].stAttr},
    {0x1202, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[78].stAttr},
    {0x1203, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[79].stAttr},
    {0x1204, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[80].stAttr},
    {0x1205, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[81].stAttr},
    {0x1206, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[82].stAttr},
    {0x1207, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[83].stAttr},
    {0x1208, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[84].stAttr},
    {0x1209, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[85].stAttr},
    {0x120A, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[86].stAttr},
    {0x1196, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[87].stAttr},
    {0x1197, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[88].stAttr},
    {0x1198, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[89].stAttr},
    {0x1199, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[90].stAttr},
    {0x119A, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[91].stAttr},
    {0x1210, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[92].stAttr},
    {0x1211, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[93].stAttr},
    {0x1212, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[94].stAttr},
    {0x1213, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[95].stAttr},
    {0x1240, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[96].stAttr},
    {0x1241, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[97].stAttr},
    {0x1242, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[98].stAttr},
    {0x1243, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[99].stAttr},
    {0x1244, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[100].stAttr},
    {0x1245, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[101].stAttr},
    {0x1246, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[102].stAttr},
    {0x1260, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT,    4, &kSysSampF[27].stAttr},
    {0x1265, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT,    4, &kSysSampF[28].stAttr},
    {0x1266, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT,    4, &kSysSampF[29].stAttr},
    {0x1267, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT,    4, &kSysSampF[30].stAttr},
    {0x1268, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT,    4, &kSysSampF[31].stAttr},
    {0x1269, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT,    4, &kSysSampF[32].stAttr},
    {0x126A, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT,    4, &kSysSampF[33].stAttr},
    {0x126B, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT,    4, &kSysSampF[34].stAttr},
    {0x126C, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT,    4, &kSysSampF[35].stAttr}, /* Fuel Cell Current */
    {0x129F, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[103].stAttr},
    {0x132D, SIG_KIND_SAMPLE,  IVRA_TYPE_RAW,     25, nullptr},
    {0x132E, SIG_KIND_SAMPLE,  IVRA_TYPE_RAW,     25, nullptr},
    {0x132B, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[104].stAttr}, /* Snmp DC Load Consumer */
    {0x1331, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[105].stAttr},
    {0x1332, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[106].stAttr},
    {0x1330, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[107].stAttr},
    {0x1328, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT,    4, &kSysSampF[36].stAttr},
    {0x1329, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT,    4, &kSysSampF[37].stAttr},
    {0x132A, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT,    4, &kSysSampF[38].stAttr},
    {0x130A, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[108].stAttr}, /* DIN7 */
    {0x130B, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[109].stAttr}, /* DIN8 */
    {0x130C, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,      4, &kSysSampU[110].stAttr}, /* DIN9 */
    {0x1451, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT,    4, &kSysSampF[39].stAttr},
    {0x2101, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[0].stAttr}, /* System Control Mode */
    {0x2178, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[1].stAttr},
    {0x2183, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[2].stAttr},
    {0x2182, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[3].stAttr},
    {0x2180, SIG_KIND_SETTING, IVRA_TYPE_RAW,      8, &kSysSetRaw[0]}, /* Site ID */
    {0x2179, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[4].stAttr},
    {0x2151, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[5].stAttr},
    {0x2102, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[6].stAttr}, /* LLVD Enable */
    {0x2103, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[7].stAttr}, /* LLVD Mode */
    {0x2104, SIG_KIND_SETTING, IVRA_TYPE_FLOAT,    4, &kSysSetF[0].stAttr}, /* LLVD Voltage */
    {0x2105, SIG_KIND_SETTING, IVRA_TYPE_FLOAT,    4, &kSysSetF[1].stAttr}, /* LLVD Con. Volt. */
    {0x2106, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[8].stAttr}, /* LLVD Time */
    {0x2107, SIG_KIND_SETTING, IVRA_TYPE_FLOAT,    4, &kSysSetF[2].stAttr}, /* LLVD Capacity */
    {0x2152, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[9].stAttr}, /* LLVD2 Enable */
    {0x2153, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[10].stAttr}, /* LLVD2 Mode */
    {0x2154, SIG_KIND_SETTING, IVRA_TYPE_FLOAT,    4, &kSysSetF[3].stAttr}, /* LLVD2 Volt. */
    {0x2155, SIG_KIND_SETTING, IVRA_TYPE_FLOAT,    4, &kSysSetF[4].stAttr}, /* LLVD2 Con. Volt. */
    {0x2156, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[11].stAttr}, /* LLVD2 Time */
    {0x2157, SIG_KIND_SETTING, IVRA_TYPE_FLOAT,    4, &kSysSetF[5].stAttr}, /* LLVD2 Cap. */
    {0x2109, SIG_KIND_SETTING, IVRA_TYPE_FLOAT,    4, &kSysSetF[6].stAttr}, /* AC OV Thres. */
    {0x2110, SIG_KIND_SETTING, IVRA_TYPE_FLOAT,    4, &kSysSetF[7].stAttr}, /* AC UV Thres. */
    {0x2111, SIG_KIND_SETTING, IVRA_TYPE_FLOAT,    4, &kSysSetF[8].stAttr}, /* DC OV Thres. */
    {0x2112, SIG_KIND_SETTING, IVRA_TYPE_FLOAT,    4, &kSysSetF[9].stAttr}, /* DC UV Thres. */
    {0x2113, SIG_KIND_SETTING, IVRA_TYPE_FLOAT,    4, &kSysSetF[10].stAttr}, /* DC Ultra OV Thres. */
    {0x2114, SIG_KIND_SETTING, IVRA_TYPE_FLOAT,    4, &kSysSetF[11].stAttr}, /* DC Ultra UV Thres. */
    {0x2206, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[12].stAttr},
    {0x2208, SIG_KIND_SETTING, IVRA_TYPE_FLOAT,    4, &kSysSetF[12].stAttr},
    {0x2209, SIG_KIND_SETTING, IVRA_TYPE_FLOAT,    4, &kSysSetF[13].stAttr},
    {0x2210, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[13].stAttr}, /* Time Speed Up */
    {0x2205, SIG_KIND_SETTING, IVRA_TYPE_RAW,     15, &kSysSetRaw[1]},
    {0x2186, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[14].stAttr},
    {0x2129, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[15].stAttr}, /* Time Multiple (min) */
    {0x2130, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[16].stAttr}, /* Time Multiple (h) */
    {0x2131, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[17].stAttr}, /* Time Multiple (Day) */
    {0x2132, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[18].stAttr}, /* Time Multiple (Year) */
    {0x2138, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[19].stAttr},
    {0x2139, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[20].stAttr}, /* Ferrox Primary IP */
    {0x2140, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[21].stAttr}, /* Ferrox Backup IP */
    {0x2141, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[22].stAttr}, /* Ferrox Port Number */
    {0x2142, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[23].stAttr}, /* IP Address */
    {0x2143, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[24].stAttr}, /* Subnet Mask */
    {0x2144, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[25].stAttr}, /* Default Gateway */
    {0x2024, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[26].stAttr}, /* DC SPD */
    {0x2025, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[27].stAttr}, /* AC SPD */
    {0x2026, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[28].stAttr}, /* Door Sensor */
    {0x2027, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[29].stAttr}, /* Water Sensor */
    {0x2028, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[30].stAttr}, /* Smoke Sensor */
    {0x2030, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[31].stAttr}, /* Ambient Temp. Sensor */
    {0x2031, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[32].stAttr}, /* Ambient Humi. Sensor */
    {0x2145, SIG_KIND_SETTING, IVRA_TYPE_FLOAT,    4, &kSysSetF[14].stAttr}, /* Amb. HT Thres. */
    {0x2146, SIG_KIND_SETTING, IVRA_TYPE_FLOAT,    4, &kSysSetF[15].stAttr}, /* Amb. LT Thres. */
    {0x2150, SIG_KIND_SETTING, IVRA_TYPE_FLOAT,    4, &kSysSetF[16].stAttr}, /* Amb. Ultra HT Thres. */
    {0x2147, SIG_KIND_SETTING, IVRA_TYPE_FLOAT,    4, &kSysSetF[17].stAttr}, /* Amb. HH Thres. */
    {0x2148, SIG_KIND_SETTING, IVRA_TYPE_FLOAT,    4, &kSysSetF[18].stAttr}, /* Amb. LH Thres. */
    {0x2185, SIG_KIND_SETTING, IVRA_TYPE_RAW,     15, &kSysSetRaw[2]},
    {0x2184, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[33].stAttr},
    {0x2108, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[34].stAttr},
    {0x2158, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[35].stAttr},
    {0x2159, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[36].stAttr}, /* LLVD Control */
    {0x2160, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[37].stAttr}, /* LLVD2 Control */
    {0x2161, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[38].stAttr},
    {0x2162, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[39].stAttr},
    {0x2163, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[40].stAttr},
    {0x2164, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[41].stAttr},
    {0x2149, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[42].stAttr}, /* Reset Smoke Sensor */
    {0x2166, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[43].stAttr}, /* Reset ZEV */
    {0x2370, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[44].stAttr}, /* Clear ALM1 Asso. */
    {0x2371, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[45].stAttr}, /* Clear ALM2 Asso. */
    {0x2372, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[46].stAttr}, /* Clear ALM3 Asso. */
    {0x2373, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[47].stAttr}, /* Clear ALM4 Asso. */
    {0x2374, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[48].stAttr}, /* Clear ALM5 Asso. */
    {0x2375, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[49].stAttr}, /* Clear ALM6 Asso. */
    {0x2376, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[50].stAttr}, /* Clear ALM7 Asso. */
    {0x2377, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[51].stAttr}, /* Clear ALM8 Asso. */
    {0x2378, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[52].stAttr}, /* Clear ALM9 Asso. */
    {0x2379, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[53].stAttr}, /* Clear ALM10 Asso. */
    {0x237A, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[54].stAttr}, /* Clear ALM11 Asso. */
    {0x237B, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[55].stAttr}, /* Clear ALM12 Asso. */
    {0x2021, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[56].stAttr}, /* AC Type */
    {0x2029, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[57].stAttr},
    {0x2033, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[58].stAttr},
    {0x2034, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[59].stAttr},
    {0x2035, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[60].stAttr},
    {0x2036, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[61].stAttr},
    {0x2037, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[62].stAttr},
    {0x2038, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[63].stAttr},
    {0x2039, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[64].stAttr},
    {0x2040, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[65].stAttr},
    {0x2041, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[66].stAttr},
    {0x2042, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[67].stAttr},
    {0x2043, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[68].stAttr},
    {0x2044, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[69].stAttr},
    {0x2045, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[70].stAttr},
    {0x2046, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[71].stAttr},
    {0x2032, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[72].stAttr}, /* D.G. Function */
    {0x2047, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[73].stAttr},
    {0x2048, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[74].stAttr},
    {0x205C, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[75].stAttr}, /* Temp1 Sensor */
    {0x205D, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[76].stAttr},
    {0x205E, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[77].stAttr}, /* Temp2 Sensor */
    {0x205F, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[78].stAttr},
    {0x2061, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[79].stAttr}, /* Batt. Temp. Sensor 1 */
    {0x2060, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[80].stAttr}, /* Batt. Temp. Sensor 2 */
    {0x2062, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[81].stAttr},
    {0x2063, SIG_KIND_SETTING, IVRA_TYPE_FLOAT,    4, &kSysSetF[19].stAttr}, /* Temp1 HT Alm. Thres */
    {0x2064, SIG_KIND_SETTING, IVRA_TYPE_FLOAT,    4, &kSysSetF[20].stAttr}, /* Temp1 LT Alm. Thres */
    {0x2065, SIG_KIND_SETTING, IVRA_TYPE_FLOAT,    4, &kSysSetF[21].stAttr}, /* Temp2 HT Alm. Thres */
    {0x2066, SIG_KIND_SETTING, IVRA_TYPE_FLOAT,    4, &kSysSetF[22].stAttr}, /* Temp2 LT Alm. Thres */
    {0x2301, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[82].stAttr}, /* Ambient Temp Record Enable */
    {0x2302, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[83].stAttr}, /* Ambient Temp Record Period */
    {0x2303, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[84].stAttr}, /* System Voltage Record Enable */
    {0x2304, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[85].stAttr}, /* System Voltage Record Period */
    {0x2305, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[86].stAttr},
    {0x2015, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[87].stAttr}, /* DIN1 Alm. Cond. */
    {0x2016, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[88].stAttr}, /* DIN2 Alm. Cond. */
    {0x2017, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[89].stAttr}, /* DIN3 Alm. Cond. */
    {0x2018, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[90].stAttr}, /* DIN4 Alm. Cond. */
    {0x2019, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[91].stAttr}, /* DIN5 Alm. Cond. */
    {0x201A, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[92].stAttr}, /* DIN6 Alm. Cond. */
    {0x2350, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[93].stAttr}, /* ALM1 Alarm Action */
    {0x2351, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[94].stAttr}, /* ALM2 Alarm Action */
    {0x2352, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[95].stAttr}, /* ALM3 Alarm Action */
    {0x2353, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[96].stAttr}, /* ALM4 Alarm Action */
    {0x2354, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[97].stAttr}, /* ALM5 Alarm Action */
    {0x2355, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[98].stAttr}, /* ALM6 Alarm Action */
    {0x2356, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[99].stAttr}, /* ALM7 Alarm Action */
    {0x2357, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[100].stAttr}, /* ALM8 Alarm Action */
    {0x2358, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[101].stAttr}, /* ALM9 Alarm Action */
    {0x2359, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[102].stAttr}, /* ALM10 Alarm Action */
    {0x235A, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[103].stAttr}, /* ALM11 Alarm Action */
    {0x235B, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[104].stAttr}, /* ALM12 Alarm Action */
    {0x224A, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[105].stAttr}, /* Alarm Associate DO */
    {0x224B, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[106].stAttr},
    {0x224C, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[107].stAttr},
    {0x224D, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[108].stAttr},
    {0x224E, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[109].stAttr},
    {0x2133, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[110].stAttr}, /* Buzzer Enable */
    {0x2123, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[111].stAttr}, /* Buzzer Alm. Duration */
    {0x237C, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[112].stAttr}, /* AC Voltage Record Enable */
    {0x237D, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[113].stAttr}, /* AC Voltage Record Period */
    {0x237E, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[114].stAttr}, /* Phase L1 Voltage Record Enable */
    {0x237F, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[115].stAttr}, /* Phase L1 Voltage Record Period */
    {0x2380, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[116].stAttr}, /* Phase L2 Voltage Record Enable */
    {0x2381, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[117].stAttr}, /* Phase L2 Voltage Record Period */
    {0x2382, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[118].stAttr}, /* Phase L3 Voltage Record Enable */
    {0x2383, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[119].stAttr}, /* Phase L3 Voltage Record Period */
    {0x2384, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[120].stAttr}, /* Load DC Current  Record Enable */
    {0x2385, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[121].stAttr}, /* Load DC Current  Record Period */
    {0x2386, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[122].stAttr}, /* Ambient Humidity Record Enable */
    {0x2387, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[123].stAttr}, /* Ambient Humidity Record Period */
    {0x2389, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[124].stAttr}, /* Power Supply  Record Enable */
    {0x2390, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[125].stAttr}, /* Clean AC Fail Time In 15 Days */
    {0x2391, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[126].stAttr},
    {0x2392, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[127].stAttr},
    {0x2393, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[128].stAttr},
    {0x2394, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[129].stAttr},
    {0x2395, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[130].stAttr},
    {0x2396, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[131].stAttr},
    {0x2397, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[132].stAttr},
    {0x2398, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[133].stAttr},
    {0x2399, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[134].stAttr},
    {0x239A, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[135].stAttr},
    {0x239B, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[136].stAttr},
    {0x239C, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[137].stAttr},
    {0x2411, SIG_KIND_SETTING, IVRA_TYPE_S32,      4, &kSysSetS[0].stAttr},
    {0x2412, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[138].stAttr},
    {0x2413, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[139].stAttr},
    {0x2414, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[140].stAttr},
    {0x2415, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[141].stAttr},
    {0x2416, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[142].stAttr},
    {0x2417, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[143].stAttr}, /* LIGT Alm. Cond. */
    {0x2418, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[144].stAttr}, /* LLVD Delay Time */
    {0x2419, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[145].stAttr},
    {0x241A, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[146].stAttr},
    {0x241B, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[147].stAttr},
    {0x2430, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[148].stAttr}, /* ALM1 */
    {0x2431, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[149].stAttr}, /* ALM2 */
    {0x2432, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[150].stAttr}, /* ALM3 */
    {0x2433, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[151].stAttr}, /* ALM4 */
    {0x2434, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[152].stAttr}, /* ALM5 */
    {0x2435, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[153].stAttr}, /* ALM6 */
    {0x2436, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[154].stAttr}, /* ALM7 */
    {0x2437, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[155].stAttr}, /* ALM8 */
    {0x2438, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[156].stAttr}, /* ALM9 */
    {0x2439, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[157].stAttr}, /* ALM10 */
    {0x243A, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[158].stAttr}, /* ALM11 */
    {0x243B, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[159].stAttr}, /* ALM12 */
    {0x241C, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[160].stAttr},
    {0x224F, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[161].stAttr},
    {0x2250, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[162].stAttr},
    {0x2251, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[163].stAttr},
    {0x2252, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[164].stAttr},
    {0x2253, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[165].stAttr}, /* INRS Alm. Cond. */
    {0x2254, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[166].stAttr},
    {0x2255, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[167].stAttr}, /* BTEMP Alm. Cond. */
    {0x2440, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[168].stAttr},
    {0x2441, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[169].stAttr},
    {0x2442, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[170].stAttr},
    {0x2443, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[171].stAttr},
    {0x2444, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[172].stAttr},
    {0x2445, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[173].stAttr},
    {0x2447, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[174].stAttr},
    {0x2448, SIG_KIND_SETTING, IVRA_TYPE_FLOAT,    4, &kSysSetF[23].stAttr},
    {0x2449, SIG_KIND_SETTING, IVRA_TYPE_FLOAT,    4, &kSysSetF[24].stAttr},
    {0x244A, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[175].stAttr},
    {0x244B, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[176].stAttr},
    {0x244C, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[177].stAttr},
    {0x244D, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[178].stAttr},
    {0x244E, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[179].stAttr},
    {0x244F, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[180].stAttr},
    {0x2450, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[181].stAttr},
    {0x2453, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[182].stAttr},
    {0x2454, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[183].stAttr}, /* Fuel Cell Connected */
    {0x2455, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[184].stAttr},
    {0x2456, SIG_KIND_SETTING, IVRA_TYPE_FLOAT,    4, &kSysSetF[25].stAttr},
    {0x246A, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[185].stAttr},
    {0x2022, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[186].stAttr}, /* Battery Type */
    {0x259A, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[187].stAttr}, /* TCB auto-sensing */
    {0x246B, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[188].stAttr},
    {0x2023, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[189].stAttr},
    {0x2610, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[190].stAttr},
    {0x2488, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[191].stAttr},
    {0x2489, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[192].stAttr},
    {0x2889, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[193].stAttr},
    {0x248C, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[194].stAttr},
    {0x2611, SIG_KIND_SETTING, IVRA_TYPE_FLOAT,    4, &kSysSetF[26].stAttr},
    {0x2612, SIG_KIND_SETTING, IVRA_TYPE_FLOAT,    4, &kSysSetF[27].stAttr},
    {0x2613, SIG_KIND_SETTING, IVRA_TYPE_FLOAT,    4, &kSysSetF[28].stAttr},
    {0x2614, SIG_KIND_SETTING, IVRA_TYPE_FLOAT,    4, &kSysSetF[29].stAttr},
    {0x2615, SIG_KIND_SETTING, IVRA_TYPE_FLOAT,    4, &kSysSetF[30].stAttr},
    {0x2616, SIG_KIND_SETTING, IVRA_TYPE_FLOAT,    4, &kSysSetF[31].stAttr},
    {0x2617, SIG_KIND_SETTING, IVRA_TYPE_FLOAT,    4, &kSysSetF[32].stAttr},
    {0x2618, SIG_KIND_SETTING, IVRA_TYPE_FLOAT,    4, &kSysSetF[33].stAttr},
    {0x2619, SIG_KIND_SETTING, IVRA_TYPE_FLOAT,    4, &kSysSetF[34].stAttr},
    {0x261A, SIG_KIND_SETTING, IVRA_TYPE_FLOAT,    4, &kSysSetF[35].stAttr},
    {0x261B, SIG_KIND_SETTING, IVRA_TYPE_FLOAT,    4, &kSysSetF[36].stAttr},
    {0x261C, SIG_KIND_SETTING, IVRA_TYPE_FLOAT,    4, &kSysSetF[37].stAttr},
    {0x261D, SIG_KIND_SETTING, IVRA_TYPE_FLOAT,    4, &kSysSetF[38].stAttr},
    {0x261E, SIG_KIND_SETTING, IVRA_TYPE_FLOAT,    4, &kSysSetF[39].stAttr},
    {0x261F, SIG_KIND_SETTING, IVRA_TYPE_FLOAT,    4, &kSysSetF[40].stAttr},
    {0x204F, SIG_KIND_SETTING, IVRA_TYPE_FLOAT,    4, &kSysSetF[41].stAttr},
    {0x2498, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[195].stAttr},
    {0x2499, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[196].stAttr},
    {0x2510, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[197].stAttr},
    {0x293F, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[198].stAttr},
    {0x2624, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[199].stAttr}, /* Root Right Control */
    {0x2458, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[200].stAttr}, /* VLAN Enable */
    {0x2459, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[201].stAttr}, /* VLAN ID */
    {0x245A, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[202].stAttr}, /* VLAN Priority */
    {0x245B, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[203].stAttr}, /* IPv4 DSCP */
    {0x2606, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[204].stAttr}, /* Monitor Workings Days */
    {0x2511, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[205].stAttr},
    {0x252F, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[206].stAttr},
    {0x2620, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[207].stAttr}, /* DIN7 Alm. Cond. */
    {0x2621, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[208].stAttr}, /* DIN8 Alm. Cond. */
    {0x2622, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[209].stAttr},
    {0x2623, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[210].stAttr}, /* DIN9 Alm. Cond. */
    {0x2678, SIG_KIND_SETTING, IVRA_TYPE_FLOAT,    4, &kSysSetF[42].stAttr},
    {0x2679, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[211].stAttr},
    {0x262A, SIG_KIND_SETTING, IVRA_TYPE_U32,      4, &kSysSetU[212].stAttr},
};

const SysEquipRelTable g_stSysEquipRelTable = {SYS_REL_COUNT, {
    {1, 0x244A},  /* 0 */
    {1, 0x132C},  /* 1 */
    {1, 0x2021},  /* 2 */
    {1, 0x2030},  /* 3 */
    {1, 0x2031},  /* 4 */
    {1, 0x205C},  /* 5 */
    {1, 0x205E},  /* 6 */
    {1, 0x2062},  /* 7 */
    {1, 0x2454},  /* 8 */
    {1, 0x1126},  /* 9 */
    {1, 0x1131},  /* 10 */
    {1, 0x1127},  /* 11 */
    {1, 0x1128},  /* 12 */
    {1, 0x1129},  /* 13 */
    {1, 0x1130},  /* 14 */
    {1, 0x1101},  /* 15 */
    {1, 0x2112},  /* 16 */
    {1, 0x224F},  /* 17 */
    {3, 0x1021},  /* 18 */
    {1, 0x1103},  /* 19 */
    {1, 0x2109},  /* 20 */
    {1, 0x1133},  /* 21 */
    {1, 0x1134},  /* 22 */
    {1, 0x1135},  /* 23 */
    {1, 0x1262},  /* 24 */
    {1, 0x1263},  /* 25 */
    {1, 0x1264},  /* 26 */
    {1, 0x2110},  /* 27 */
    {3, 0x1018},  /* 28 */
    {3, 0x1019},  /* 29 */
    {3, 0x1020},  /* 30 */
    {1, 0x1213},  /* 31 */
    {1, 0x2111},  /* 32 */
    {1, 0x2113},  /* 33 */
    {1, 0x2114},  /* 34 */
    {1, 0x2150},  /* 35 */
    {1, 0x2145},  /* 36 */
    {1, 0x1162},  /* 37 */
    {1, 0x1161},  /* 38 */
    {49, 0x2001},  /* 39 */
    {50, 0x2001},  /* 40 */
    {1, 0x2038},  /* 41 */
    {1, 0x2102},  /* 42 */
    {1, 0x2103},  /* 43 */
    {1, 0x2152},  /* 44 */
    {1, 0x2153},  /* 45 */
    {1, 0x119A},  /* 46 */
    {1, 0x2622},  /* 47 */
    {1, 0x2101},  /* 48 */
    {1, 0x2028},  /* 49 */
    {1, 0x2415},  /* 50 */
    {1, 0x205D},  /* 51 */
    {1, 0x205F},  /* 52 */
    {1, 0x2413},  /* 53 */
    {1, 0x2414},  /* 54 */
    {1, 0x2416},  /* 55 */
    {1, 0x2252},  /* 56 */
    {1, 0x2060},  /* 57 */
    {1, 0x2254},  /* 58 */
    {1, 0x2061},  /* 59 */
    {1, 0x2455},  /* 60 */
    {1, 0x2023},  /* 61 */
    {1, 0x252F},  /* 62 */
    {1, 0x2511},  /* 63 */
    {1, 0x2022},  /* 64 */
    {1, 0x2105},  /* 65 */
    {1, 0x2104},  /* 66 */
    {1, 0x2155},  /* 67 */
    {1, 0x2154},  /* 68 */
    {1, 0x2146},  /* 69 */
    {1, 0x2147},  /* 70 */
    {1, 0x2148},  /* 71 */
    {1, 0x2063},  /* 72 */
    {1, 0x2064},  /* 73 */
    {1, 0x2065},  /* 74 */
    {1, 0x2066},  /* 75 */
    {1, 0x2025},  /* 76 */
    {1, 0x2024},  /* 77 */
    {1, 0x2026},  /* 78 */
    {1, 0x2027},  /* 79 */
    {1, 0x2419},  /* 80 */
    {1, 0x1244},  /* 81 */
    {1, 0x1246},  /* 82 */
    {1, 0x2447},  /* 83 */
    {1, 0x2440},  /* 84 */
    {1, 0x248C},  /* 85 */
    {1, 0x1104},  /* 86 */
    {1, 0x1105},  /* 87 */
    {3, 0x1006},  /* 88 */
    {3, 0x1015},  /* 89 */
    {3, 0x1007},  /* 90 */
    {3, 0x1016},  /* 91 */
    {3, 0x1008},  /* 92 */
    {3, 0x1017},  /* 93 */
    {3, 0x1005},  /* 94 */
    {1, 0x1171},  /* 95 */
    {1, 0x241A},  /* 96 */
    {1, 0x1172},  /* 97 */
    {1, 0x1176},  /* 98 */
    {1, 0x1194},  /* 99 */
    {1, 0x1113},  /* 100 */
    {1, 0x1109},  /* 101 */
    {1, 0x1173},  /* 102 */
    {1, 0x1186},  /* 103 */
    {1, 0x1106},  /* 104 */
    {1, 0x1107},  /* 105 */
    {1, 0x1108},  /* 106 */
    {1, 0x1114},  /* 107 */
    {1, 0x1110},  /* 108 */
    {1, 0x2161},  /* 109 */
    {1, 0x2162},  /* 110 */
    {1, 0x2163},  /* 111 */
    {1, 0x2164},  /* 112 */
    {1, 0x1210},  /* 113 */
    {1, 0x1182},  /* 114 */
    {1, 0x1183},  /* 115 */
    {1, 0x1180},  /* 116 */
    {1, 0x1181},  /* 117 */
    {1, 0x1004},  /* 118 */
    {1, 0x2015},  /* 119 */
    {1, 0x1005},  /* 120 */
    {1, 0x2016},  /* 121 */
    {1, 0x1006},  /* 122 */
    {1, 0x2017},  /* 123 */
    {1, 0x2032},  /* 124 */
    {1, 0x1007},  /* 125 */
    {1, 0x2018},  /* 126 */
    {1, 0x1008},  /* 127 */
    {1, 0x2019},  /* 128 */
    {1, 0x1009},  /* 129 */
    {1, 0x201A},  /* 130 */
    {1, 0x130A},  /* 131 */
    {1, 0x2620},  /* 132 */
    {1, 0x130B},  /* 133 */
    {1, 0x2621},  /* 134 */
    {1, 0x1191},  /* 135 */
    {1, 0x1193},  /* 136 */
    {1, 0x2417},  /* 137 */
    {1, 0x1196},  /* 138 */
    {1, 0x2253},  /* 139 */
    {1, 0x1198},  /* 140 */
    {1, 0x2255},  /* 141 */
    {1, 0x1243},  /* 142 */
    {1, 0x1245},  /* 143 */
    {1, 0x1240},  /* 144 */
    {1, 0x2441},  /* 145 */
    {1, 0x2611},  /* 146 */
    {1, 0x2612},  /* 147 */
    {1, 0x2613},  /* 148 */
    {1, 0x2615},  /* 149 */
    {1, 0x2617},  /* 150 */
    {1, 0x2618},  /* 151 */
    {1, 0x2619},  /* 152 */
    {1, 0x261A},  /* 153 */
    {1, 0x261B},  /* 154 */
    {1, 0x261C},  /* 155 */
    {1, 0x261D},  /* 156 */
    {1, 0x261E},  /* 157 */
    {1, 0x261F},  /* 158 */
}};

namespace {
/* The run-time descriptor of the system type index, and the whole table with it first. */
u32 g_u32SysTypeMax = 0;
const u32 kSysTypeDefault = 0;
const u32 kSysTypeMin = 0;
const EquipSigSetAttr kSysTypeAttr = {SYS_TYPE_SIG_ID, SIG_ATTR_MODEL_SET | SIG_ATTR_MODEL_SYNC, &kSysTypeDefault,
                                      &g_u32SysTypeMax, &kSysTypeMin, nullptr, nullptr, nullptr};
EquipSigDesc g_astSysSigsWithType[SYS_SIG_COUNT + 1];
bool g_bSysTypeBuilt = false;
}  // namespace

u16 SystemEquip_BuildSysTypeDesc(u32 u32TypeNum)
{
    if (u32TypeNum == 0) {
        return 1;
    }
    g_u32SysTypeMax = u32TypeNum - 1;
    g_astSysSigsWithType[0] = EquipSigDesc{SYS_TYPE_SIG_ID, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSysTypeAttr};
    for (u32 i = 0; i < SYS_SIG_COUNT; ++i) {
        g_astSysSigsWithType[i + 1] = g_astSysSigs[i];
    }
    g_bSysTypeBuilt = true;
    return 0;
}

const EquipSigDesc *SystemEquip_GetSysSigTable(void) { return g_bSysTypeBuilt ? g_astSysSigsWithType : nullptr; }
