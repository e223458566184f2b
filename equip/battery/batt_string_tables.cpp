/* The battery string's signal descriptors, relation table and alarm definitions, in table order. */
#include "batt_tables.h"
#include "ivra_public.h"
#include "sig_table_rows.h"

namespace {

// The descriptors further down point into these rows by position, so a row's place matters as much
// as its id: 0x100E is row 8 and its descriptor takes kBsSampF[8].stAttr. A row inserted in the
// middle shifts the later ones, and both the index arguments and those pointers have to follow. Of
// the two float figures the larger comes first. Only 0x1016 carries an expression: SI3 names entry
// 3 of the relation table, {4, 0x2002}, so this row depends on a signal of the group.
const SigSampleRowF kBsSampF[] = {
    SIG_SAMPLE_ROW(kBsSampF,  0, 0x1016, 10000.0f, 5.0f, "SI3", 0, 0),
    SIG_SAMPLE_ROW(kBsSampF,  1, 0x1001, 100000.0f, -100000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kBsSampF,  2, 0x1003, 100000.0f, -100000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kBsSampF,  3, 0x1004, 100000.0f, -100000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kBsSampF,  4, 0x1005, 10000.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kBsSampF,  5, 0x1006, 100.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kBsSampF,  6, 0x1007, 90.0f, -90.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kBsSampF,  7, 0x1008, 90.0f, -90.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kBsSampF,  8, 0x100E, 65.0f, -65.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kBsSampF,  9, 0x100F, 65.0f, -65.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kBsSampF, 10, 0x1010, 65.0f, -65.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kBsSampF, 11, 0x1011, 65.0f, -65.0f, nullptr, 0, 0),
};

// Integer rows stand apart from the float ones because their limits are u32, and they are numbered
// from 0 again: row 5 here is 0x1012, while row 5 of kBsSampF is 0x1006. The 0/1 signals 0x100A to
// 0x100C, 0x1012 to 0x1015 and 0x1017 are the operands of the alarm expressions, which compare
// them with 1. 0x1018 has the same 12 and 1 as the string number setting 0x200F; both match
// BATT_STRING_MAX and need changing with it.
const SigSampleRowU kBsSampU[] = {
    SIG_SAMPLE_ROW(kBsSampU,  0, 0x1009, 1u, 0u, nullptr, 50, 50),
    SIG_SAMPLE_ROW(kBsSampU,  1, 0x100A, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kBsSampU,  2, 0x100B, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kBsSampU,  3, 0x100C, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kBsSampU,  4, 0x100D, 1u, 0u, nullptr, 300, 60),
    SIG_SAMPLE_ROW(kBsSampU,  5, 0x1012, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kBsSampU,  6, 0x1013, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kBsSampU,  7, 0x1014, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kBsSampU,  8, 0x1015, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kBsSampU,  9, 0x1017, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kBsSampU, 10, 0x1018, 12u, 1u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kBsSampU, 11, 0x10CA, 6u, 0u, nullptr, 0, 0),
};

// Rows 0 to 11 come in pairs, a 0/1 setting followed by one that goes up to 31, as 0x2005 is
// followed by 0x2006. The order is not by id, since 0x2005 and 0x2006 stand before 0x2003 and
// 0x2004, so look a row up by its index and not by counting ids. The first figure differs between
// the 0/1 rows: 0 for 0x2005 and 0x2003, 1 for the other four.
const SigSetRowU kBsSetU[] = {
    SIG_SET_ROW(kBsSetU,  0, 0x2005, 7, 0u, 1u, 0u, nullptr),    /* Battery Current Performance Enable: 0 enable */
    SIG_SET_ROW(kBsSetU,  1, 0x2006, 7, 1u, 31u, 0u, nullptr),   /* Battery Current Performance Period */
    SIG_SET_ROW(kBsSetU,  2, 0x2003, 7, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kBsSetU,  3, 0x2004, 7, 1u, 31u, 0u, nullptr),
    SIG_SET_ROW(kBsSetU,  4, 0x2007, 7, 1u, 1u, 0u, nullptr),
    SIG_SET_ROW(kBsSetU,  5, 0x2008, 7, 1u, 31u, 0u, nullptr),
    SIG_SET_ROW(kBsSetU,  6, 0x2009, 7, 1u, 1u, 0u, nullptr),
    SIG_SET_ROW(kBsSetU,  7, 0x200A, 7, 1u, 31u, 0u, nullptr),
    SIG_SET_ROW(kBsSetU,  8, 0x200B, 7, 1u, 1u, 0u, nullptr),
    SIG_SET_ROW(kBsSetU,  9, 0x200C, 7, 1u, 31u, 0u, nullptr),
    SIG_SET_ROW(kBsSetU, 10, 0x200D, 7, 1u, 1u, 0u, nullptr),
    SIG_SET_ROW(kBsSetU, 11, 0x200E, 7, 1u, 31u, 0u, nullptr),
    SIG_SET_ROW(kBsSetU, 12, 0x200F, 4, 1u, 12u, 1u, nullptr),   /* string number (slot) */
};

}  // namespace

// The 24 samples and 13 settings make the 37 of BATT_STRING_SIG_COUNT. The header declares the
// array with that size, so adding an entry without raising the count does not compile; that
// declaration also gives the const array external linkage. The compiler does not compare an
// entry's id with the row it points to. Float entries must point into kBsSampF and u32 entries
// into kBsSampU or kBsSetU, as the limits there have the matching type. The row tables are static,
// so the pointers stay valid for the whole run.
const EquipSigDesc g_astBattStringSigs[] = {
    {0x1016, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kBsSampF[0].stAttr},   /* Rated Capacity */
    {0x1001, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kBsSampF[1].stAttr},   /* Current */
    {0x1003, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kBsSampF[2].stAttr},
    {0x1004, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kBsSampF[3].stAttr},
    {0x1005, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kBsSampF[4].stAttr},   /* Remaining Capacity */
    {0x1006, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kBsSampF[5].stAttr},   /* Remaining Capacity Percent */
    {0x1007, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kBsSampF[6].stAttr},
    {0x1008, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kBsSampF[7].stAttr},   /* Middle Voltage */
    {0x1009, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4, &kBsSampU[0].stAttr},
    {0x100A, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4, &kBsSampU[1].stAttr},
    {0x100B, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4, &kBsSampU[2].stAttr},
    {0x100C, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4, &kBsSampU[3].stAttr},
    {0x100D, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4, &kBsSampU[4].stAttr},
    {0x100E, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kBsSampF[8].stAttr},   /* Battery Cell1 Voltage */
    {0x100F, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kBsSampF[9].stAttr},   /* Battery Cell2 Voltage */
    {0x1010, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kBsSampF[10].stAttr},  /* Battery Cell3 Voltage */
    {0x1011, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kBsSampF[11].stAttr},  /* Battery Cell4 Voltage */
    {0x1012, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4, &kBsSampU[5].stAttr},
    {0x1013, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4, &kBsSampU[6].stAttr},
    {0x1014, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4, &kBsSampU[7].stAttr},
    {0x1015, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4, &kBsSampU[8].stAttr},
    {0x1017, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4, &kBsSampU[9].stAttr},
    {0x1018, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4, &kBsSampU[10].stAttr},
    {0x10CA, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4, &kBsSampU[11].stAttr},  /* Battery Status */
    {0x2005, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kBsSetU[0].stAttr},
    {0x2006, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kBsSetU[1].stAttr},
    {0x2003, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kBsSetU[2].stAttr},
    {0x2004, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kBsSetU[3].stAttr},
    {0x2007, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kBsSetU[4].stAttr},
    {0x2008, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kBsSetU[5].stAttr},
    {0x2009, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kBsSetU[6].stAttr},
    {0x200A, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kBsSetU[7].stAttr},
    {0x200B, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kBsSetU[8].stAttr},
    {0x200C, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kBsSetU[9].stAttr},
    {0x200D, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kBsSetU[10].stAttr},
    {0x200E, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kBsSetU[11].stAttr},
    {0x200F, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kBsSetU[12].stAttr},
};

/* Equipment 4 is the group, 0 the string itself. */
const BattStringRelTable g_stBattStringRelTable = {BATT_STRING_REL_COUNT, {
    {4, 0x1071},  /* 0 fuse/shunt mode */
    {4, 0x208F},  /* 1 imbalance detection mode */
    {0, 0x1018},  /* 2 */
    {4, 0x2002},  /* 3 per-string rated capacity */
    {0, 0x100C},  /* 4 */
    {0, 0x100A},  /* 5 */
    {0, 0x100B},  /* 6 */
    {0, 0x1012},  /* 7 */
    {0, 0x1013},  /* 8 */
    {0, 0x1014},  /* 9 */
    {0, 0x1015},  /* 10 */
    {0, 0x1017},  /* 11 */
}};

// The number after SI is an index into g_stBattStringRelTable: EQSI4 1 takes entry 4, {0, 0x100C},
// and holds while the string's own 0x100C equals 1. Entries 4 to 11 serve the eight alarms in
// order, and their equipment 0 lets one table do for all twelve strings. The index sits inside a
// text, so the compiler cannot check it: a relation entry inserted before entry 4 would make each
// alarm test its neighbour's signal. Append new entries at the end, and raise
// BATT_STRING_REL_COUNT with them.
const EquipAlarmDesc g_astBattStringAlarms[] = {
    /* alarm  attribute raise clear raise expression */
    {0x2A06, 0x8,  100,  60, "EQSI4 1",  nullptr},   /* Battery Fuse Break */
    {0x2A0C, 0xB,  100,  60, "EQSI5 1",  nullptr},   /* Battery Middle Voltage Imbalance */
    {0x2A12, 0x9,  300,  60, "EQSI6 1",  nullptr},   /* Battery Missing */
    {0x2A21, 0xB,  300, 300, "EQSI7 1",  nullptr},   /* Battery Cell1 Voltage Imbalance */
    {0x2A22, 0xB,  300, 300, "EQSI8 1",  nullptr},   /* Battery Cell2 Voltage Imbalance */
    {0x2A23, 0xB,  300, 300, "EQSI9 1",  nullptr},   /* Battery Cell3 Voltage Imbalance */
    {0x2A24, 0xB,  300, 300, "EQSI10 1", nullptr},   /* Battery Cell4 Voltage Imbalance */
    {0x2A2A, 0x3,  300, 300, "EQSI11 1", nullptr},
};
