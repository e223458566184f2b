/* The DC ammeter's signal descriptors, alarm and performance rows, in table order. */
#include "dc_ammeter_equip.h"
#include "ivra_public.h"
#include "sig_table_rows.h"

namespace {

/* Sampled signal k has the id 0x1000 + the two decimal digits of k as hex digits;
 * channel c holds 17 of them from k = 2 + 17 (c - 1), of which the first four are filled. */
const SigSampleRowF kSampF[] = {
    SIG_SAMPLE_ROW(kSampF, 0, 0x1002, 100000.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 1, 0x1003, 100000.0f, -100000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 2, 0x1004, 1000000000.0f, -1000000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 3, 0x1005, 1000000000.0f, -1000000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 4, 0x1006, 1000000000.0f, -1000000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 5, 0x1007, 1000000000.0f, -1000000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 6, 0x1008, 1000000000.0f, -1000000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 7, 0x1009, 1000000000.0f, -1000000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 8, 0x1010, 1000000000.0f, -1000000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 9, 0x1011, 1000000000.0f, -1000000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 10, 0x1012, 1000000000.0f, -1000000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 11, 0x1013, 1000000000.0f, -1000000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 12, 0x1014, 1000000000.0f, -1000000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 13, 0x1015, 1000000000.0f, -1000000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 14, 0x1016, 1000000000.0f, -1000000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 15, 0x1017, 1000000000.0f, -1000000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 16, 0x1018, 1000000000.0f, -1000000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 17, 0x1019, 100000.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 18, 0x1020, 100000.0f, -100000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 19, 0x1021, 1000000000.0f, -1000000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 20, 0x1022, 1000000000.0f, -1000000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 21, 0x1023, 1000000000.0f, -1000000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 22, 0x1024, 1000000000.0f, -1000000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 23, 0x1025, 1000000000.0f, -1000000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 24, 0x1026, 1000000000.0f, -1000000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 25, 0x1027, 1000000000.0f, -1000000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 26, 0x1028, 1000000000.0f, -1000000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 27, 0x1029, 1000000000.0f, -1000000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 28, 0x1030, 1000000000.0f, -1000000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 29, 0x1031, 1000000000.0f, -1000000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 30, 0x1032, 1000000000.0f, -1000000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 31, 0x1033, 1000000000.0f, -1000000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 32, 0x1034, 1000000000.0f, -1000000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 33, 0x1035, 1000000000.0f, -1000000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 34, 0x1036, 100000.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 35, 0x1037, 100000.0f, -100000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 36, 0x1038, 1000000000.0f, -1000000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 37, 0x1039, 1000000000.0f, -1000000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 38, 0x1040, 1000000000.0f, -1000000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 39, 0x1041, 1000000000.0f, -1000000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 40, 0x1042, 1000000000.0f, -1000000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 41, 0x1043, 1000000000.0f, -1000000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 42, 0x1044, 1000000000.0f, -1000000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 43, 0x1045, 1000000000.0f, -1000000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 44, 0x1046, 1000000000.0f, -1000000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 45, 0x1047, 1000000000.0f, -1000000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 46, 0x1048, 1000000000.0f, -1000000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 47, 0x1049, 1000000000.0f, -1000000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 48, 0x1050, 1000000000.0f, -1000000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 49, 0x1051, 1000000000.0f, -1000000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 50, 0x1052, 1000000000.0f, -1000000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 51, 0x1053, 100000.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 52, 0x1054, 100000.0f, -100000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 53, 0x1055, 1000000000.0f, -1000000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 54, 0x1056, 1000000000.0f, -1000000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 55, 0x1057, 1000000000.0f, -1000000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 56, 0x1058, 1000000000.0f, -1000000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 57, 0x1059, 1000000000.0f, -1000000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 58, 0x1060, 1000000000.0f, -1000000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 59, 0x1061, 1000000000.0f, -1000000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 60, 0x1062, 1000000000.0f, -1000000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 61, 0x1063, 1000000000.0f, -1000000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 62, 0x1064, 1000000000.0f, -1000000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 63, 0x1065, 1000000000.0f, -1000000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 64, 0x1066, 1000000000.0f, -1000000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 65, 0x1067, 1000000000.0f, -1000000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 66, 0x1068, 1000000000.0f, -1000000000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 67, 0x1069, 1000000000.0f, -1000000000.0f, nullptr, 0, 0),
};
/* u8 and u16 values are kept in the low bytes of a 4-byte value; so are their limits */
const SigSampleRowU kSampU[] = {
    SIG_SAMPLE_ROW(kSampU, 0, 0x1001, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 1, 0x1070, 65535u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 2, 0x1075, 2100u, 2000u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 3, 0x1076, 12u, 1u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 4, 0x1077, 31u, 1u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 5, 0x1078, 23u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 6, 0x1079, 59u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 7, 0x1080, 59u, 0u, nullptr, 0, 0),
};
// Rows of the raw signals, which unlike those of kSampF and kSampU name no upper or lower limit.
// The first four belong to the 16-byte texts that ReadAnswer prints from registers 0x101 to 0x104,
// the last to the 2048-byte label that LabelChunk stores once its final chunk has arrived. The
// number in each row is its own place in the array, and the descriptors below pick rows by that
// place: 0x1081 is row 4 here and is fetched as kSampNl[4]. A row put in the middle therefore
// shifts the numbers and the descriptors behind it.
const SigSampleRowU kSampNl[] = {
    SIG_SAMPLE_ROW_NL(kSampNl, 0, 0x1071, nullptr, 0, 0),
    SIG_SAMPLE_ROW_NL(kSampNl, 1, 0x1072, nullptr, 0, 0),
    SIG_SAMPLE_ROW_NL(kSampNl, 2, 0x1073, nullptr, 0, 0),
    SIG_SAMPLE_ROW_NL(kSampNl, 3, 0x1074, nullptr, 0, 0),
    SIG_SAMPLE_ROW_NL(kSampNl, 4, 0x1081, nullptr, 0, 0),
};
/* flags: 1 persisted, 2 applied by the model, 4 at once */
const SigSetRowU kSet[] = {
    SIG_SET_ROW(kSet, 0, 0x2001, 2, 2000u, 2100u, 2000u, nullptr),   /* year */
    SIG_SET_ROW(kSet, 1, 0x2002, 2, 1u, 12u, 1u, nullptr),   /* month */
    SIG_SET_ROW(kSet, 2, 0x2003, 2, 1u, 31u, 1u, nullptr),   /* day */
    SIG_SET_ROW(kSet, 3, 0x2004, 2, 0u, 23u, 0u, nullptr),   /* hour */
    SIG_SET_ROW(kSet, 4, 0x2005, 2, 0u, 59u, 0u, nullptr),   /* minute */
    SIG_SET_ROW(kSet, 5, 0x2006, 2, 0u, 59u, 0u, nullptr),   /* second */
    SIG_SET_ROW(kSet, 6, 0x2007, 2, 20u, 128u, 1u, nullptr),   /* device address */
    SIG_SET_ROW(kSet, 7, 0x2008, 7, 0u, 1u, 0u, nullptr),   /* baud rate */
    SIG_SET_ROW(kSet, 8, 0x2009, 2, 0u, 0u, 0u, nullptr),   /* clock synchronisation */
    SIG_SET_ROW(kSet, 9, 0x2010, 7, 4u, 4u, 1u, nullptr),   /* Channels */
    SIG_SET_ROW(kSet, 10, 0x2011, 6, 0u, 0u, 0u, nullptr),   /* Delete DC Ammeter Failing to Communicate */
    SIG_SET_ROW(kSet, 11, 0x2012, 2, 0u, 1u, 0u, nullptr),   /* removal flag */
};

// A count followed directly by the signal references it counts. Init passes this object to
// InitEquipData through a const void pointer, so the compiler can't compare the layout with what
// the receiver expects. Changing the order or the type of the members would still build and show
// up only at run time, which is why the layout has to be treated as fixed.
struct DcRelTable {
    // Number of entries in astRefs. It is written by hand in the initialiser and not derived from
    // the array, so the two have to be changed together.
    u32 u32Count;
    // Held inside the struct, not behind a pointer, so that one address reaches both the count and
    // the entries. The bound is fixed at 2: a third reference needs a larger bound here as well as
    // a larger count, and an initialiser with too many entries does not compile.
    ExprValueRef astRefs[2];
};
// Both references name signal 0x1001, the communication state, so the two entries are equal, and
// the count of 2 covers them both. The object is constant and has static storage, so the pointer
// handed out below stays valid for as long as the program runs, and every ammeter can be given the
// same table.
const DcRelTable kRel = {2, {{0, 0x1001}, {0, 0x1001}}};

}  // namespace

// Columns: id, kind, type, size in bytes, limits row. Ids 0x1001 to 0x1081 are 81 sampled signals;
// 12 settings make 93. A missing row would still compile and leave a zeroed one at the end.
// Sampled float k uses kSampF[k - 2], so 0x1053 uses row 51. SetSig looks types up here: a setting
// changed from U8 to another type is read from the caller as four bytes, not one. Numbers take 4
// bytes even when narrower. The raw sizes are those of the buffers filled in ReadAnswer and
// LabelChunk, so they must change together.
const EquipSigDesc g_astDcAmmeterSigs[DC_AMMETER_SIG_NUM] = {
    {0x1001, SIG_KIND_SAMPLE, IVRA_TYPE_U16, 4, &kSampU[0].stAttr},   /* communication state */
    {0x1002, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[0].stAttr},   /* Channel 1 Voltage */
    {0x1003, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[1].stAttr},   /* Channel 1 Current */
    {0x1004, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[2].stAttr},   /* Channel 1 Power */
    {0x1005, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[3].stAttr},   /* Channel 1 Power Consumption */
    {0x1006, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[4].stAttr},
    {0x1007, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[5].stAttr},
    {0x1008, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[6].stAttr},
    {0x1009, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[7].stAttr},
    {0x1010, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[8].stAttr},
    {0x1011, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[9].stAttr},
    {0x1012, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[10].stAttr},
    {0x1013, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[11].stAttr},
    {0x1014, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[12].stAttr},
    {0x1015, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[13].stAttr},
    {0x1016, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[14].stAttr},
    {0x1017, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[15].stAttr},
    {0x1018, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[16].stAttr},
    {0x1019, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[17].stAttr},   /* Channel 2 Voltage */
    {0x1020, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[18].stAttr},   /* Channel 2 Current */
    {0x1021, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[19].stAttr},   /* Channel 2 Power */
    {0x1022, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[20].stAttr},   /* Channel 2 Power Consumption */
    {0x1023, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[21].stAttr},
    {0x1024, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[22].stAttr},
    {0x1025, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[23].stAttr},
    {0x1026, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[24].stAttr},
    {0x1027, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[25].stAttr},
    {0x1028, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[26].stAttr},
    {0x1029, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[27].stAttr},
    {0x1030, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[28].stAttr},
    {0x1031, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[29].stAttr},
    {0x1032, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[30].stAttr},
    {0x1033, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[31].stAttr},
    {0x1034, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[32].stAttr},
    {0x1035, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[33].stAttr},
    {0x1036, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[34].stAttr},   /* Channel 3 Voltage */
    {0x1037, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[35].stAttr},   /* Channel 3 Current */
    {0x1038, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[36].stAttr},   /* Channel 3 Power */
    {0x1039, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[37].stAttr},   /* Channel 3 Power Consumption */
    {0x1040, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[38].stAttr},
    {0x1041, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[39].stAttr},
    {0x1042, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[40].stAttr},
    {0x1043, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[41].stAttr},
    {0x1044, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[42].stAttr},
    {0x1045, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[43].stAttr},
    {0x1046, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[44].stAttr},
    {0x1047, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[45].stAttr},
    {0x1048, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[46].stAttr},
    {0x1049, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[47].stAttr},
    {0x1050, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[48].stAttr},
    {0x1051, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[49].stAttr},
    {0x1052, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[50].stAttr},
    {0x1053, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[51].stAttr},   /* Channel 4 Voltage */
    {0x1054, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[52].stAttr},   /* Channel 4 Current */
    {0x1055, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[53].stAttr},   /* Channel 4 Power */
    {0x1056, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[54].stAttr},   /* Channel 4 Power Consumption */
    {0x1057, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[55].stAttr},
    {0x1058, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[56].stAttr},
    {0x1059, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[57].stAttr},
    {0x1060, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[58].stAttr},
    {0x1061, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[59].stAttr},
    {0x1062, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[60].stAttr},
    {0x1063, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[61].stAttr},
    {0x1064, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[62].stAttr},
    {0x1065, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[63].stAttr},
    {0x1066, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[64].stAttr},
    {0x1067, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[65].stAttr},
    {0x1068, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[66].stAttr},
    {0x1069, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[67].stAttr},
    {0x1070, SIG_KIND_SAMPLE, IVRA_TYPE_U16, 4, &kSampU[1].stAttr},   /* label length */
    {0x1071, SIG_KIND_SAMPLE, IVRA_TYPE_RAW, DC_TEXT_LEN, &kSampNl[0].stAttr},   /* Protocol Version */
    {0x1072, SIG_KIND_SAMPLE, IVRA_TYPE_RAW, DC_TEXT_LEN, &kSampNl[1].stAttr},   /* Software Version */
    {0x1073, SIG_KIND_SAMPLE, IVRA_TYPE_RAW, DC_TEXT_LEN, &kSampNl[2].stAttr},   /* Hardware Version */
    {0x1074, SIG_KIND_SAMPLE, IVRA_TYPE_RAW, DC_TEXT_LEN, &kSampNl[3].stAttr},
    {0x1075, SIG_KIND_SAMPLE, IVRA_TYPE_U16, 4, &kSampU[2].stAttr},
    {0x1076, SIG_KIND_SAMPLE, IVRA_TYPE_U8, 4, &kSampU[3].stAttr},
    {0x1077, SIG_KIND_SAMPLE, IVRA_TYPE_U8, 4, &kSampU[4].stAttr},
    {0x1078, SIG_KIND_SAMPLE, IVRA_TYPE_U8, 4, &kSampU[5].stAttr},
    {0x1079, SIG_KIND_SAMPLE, IVRA_TYPE_U8, 4, &kSampU[6].stAttr},
    {0x1080, SIG_KIND_SAMPLE, IVRA_TYPE_U8, 4, &kSampU[7].stAttr},
    {0x1081, SIG_KIND_SAMPLE, IVRA_TYPE_RAW, DC_LABEL_MAX, &kSampNl[4].stAttr},   /* DC Ammeter E-label */
    {0x2001, SIG_KIND_SETTING, IVRA_TYPE_U16, 4, &kSet[0].stAttr},
    {0x2002, SIG_KIND_SETTING, IVRA_TYPE_U8, 4, &kSet[1].stAttr},
    {0x2003, SIG_KIND_SETTING, IVRA_TYPE_U8, 4, &kSet[2].stAttr},
    {0x2004, SIG_KIND_SETTING, IVRA_TYPE_U8, 4, &kSet[3].stAttr},
    {0x2005, SIG_KIND_SETTING, IVRA_TYPE_U8, 4, &kSet[4].stAttr},
    {0x2006, SIG_KIND_SETTING, IVRA_TYPE_U8, 4, &kSet[5].stAttr},
    {0x2007, SIG_KIND_SETTING, IVRA_TYPE_U8, 4, &kSet[6].stAttr},
    {0x2008, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSet[7].stAttr},
    {0x2009, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSet[8].stAttr},
    {0x2010, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSet[9].stAttr},
    {0x2011, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSet[10].stAttr},
    {0x2012, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSet[11].stAttr},
};

// The single alarm, for lost communication. Its number appears in three places that have to agree:
// the bound here, the bound of the declaration in the header, and the literal 1 that Init passes
// to InitEquipAlarmData. A second row with only the two bounds raised would compile, but Init
// would still announce one alarm. Init gives that call a null pointer as its last argument; the
// reference table goes to InitEquipData with the signals instead.
const EquipAlarmDesc g_astDcAmmeterAlarms[1] = {
    {DC_AMMETER_ALARM_COMM, 10, 0, 0, "EQSI1 1", nullptr},   /* DC Ammeter Communicate Failure */
};

// kRel has internal linkage, so this pointer is how Init, in another source file, gets at it. A
// constant object at namespace scope would be internal too; the extern declaration in the included
// header is what makes this one, and the arrays around it, visible to other files. The value is
// the address of a static object, hence a constant: it is in place before any constructor of a
// global object runs, whatever the order of the source files.
const void *const g_pDcAmmeterRelTable = &kRel;

// Fills one performance row from a sampled signal, a performance id and a kind, and derives the
// mask from the kind so that the two can't disagree: PERF(0x1005, 0x3009, 3) gets
// AMMETER_PERF_MASK_SUM, while PERF(0x1004, 0x3001, 1) gets AMMETER_PERF_MASK. A new kind falls
// under the plain mask unless the condition is extended. With constant arguments the choice is
// made at compile time. The macro is undefined after the table, so its short name does not reach
// later code.
#define PERF(sig, id, kind) {(sig), (id), ((kind) == 3) ? AMMETER_PERF_MASK_SUM : AMMETER_PERF_MASK, (kind), AMMETER_PERF_CLASS, 0}
// Three kinds for four channels make the twelve rows. Kinds 1 and 2 both take the channel's power
// signal, so one power sample serves two rows; kind 3 takes the power consumption. Voltage and
// current have no row, although ReadAnswer calls ReportPerformance for them too. From channel to
// channel the signal moves by 17 in decimal digits: 0x1004, 0x1021, 0x1038, 0x1055. The
// performance ids count the same way, so 0x3009 is followed by 0x3010. kDcModel and the factory's
// parameters both point here with the same row count, so a change affects both.
const AmmeterPerfRow g_astDcPerfRows[DC_AMMETER_PERF_ROWS] = {
    PERF(0x1004, 0x3001, 1), PERF(0x1021, 0x3002, 1), PERF(0x1038, 0x3003, 1), PERF(0x1055, 0x3004, 1),
    PERF(0x1004, 0x3005, 2), PERF(0x1021, 0x3006, 2), PERF(0x1038, 0x3007, 2), PERF(0x1055, 0x3008, 2),
    PERF(0x1005, 0x3009, 3), PERF(0x1022, 0x3010, 3), PERF(0x1039, 0x3011, 3), PERF(0x1056, 0x3012, 3),
};
#undef PERF
