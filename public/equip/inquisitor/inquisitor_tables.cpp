/* The detector's signal descriptors, operand list, alarm definitions, cell types and restraints. */
#include "inquisitor_equip.h"
#include "ivra_public.h"
#include "sig_table_rows.h"

namespace {

/* Cell type 0 with one string, type 1 with fewer than three, type 2 with up to four:
 * the decoded registers always fit into the 27 read. */
const char kStringsFit[] = "ORORALEQSI1 0EQSI0 1ALEQSI1 1LNSI0 3ALEQSI1 2LESI0 4";
// Expressions are in prefix form: the operator stands before its two operands, and SIn is entry n
// of kRel. This one is EQ(SI5, 1), true while signal 0x2011 holds 1. Longer ones nest the same
// way: in ALNEBLSI3 16 0LNSI1 2, AL joins NE(BL(SI3, 16), 0), bit 4 of the imbalance word is set,
// with LN(SI1, 2), the cell type is below 2. With SI3 = 48 and SI1 = 1 both halves hold. With SI1
// = 2 the second fails, because for that type the bit stands for the first cell of string 2, which
// alarm 0x2408 tests.
const char kClearing[] = "EQSI5 1";

/* clang-format off */
const SigSampleRowU kSampU[] = {
    SIG_SAMPLE_ROW_NL(kSampU, 0, 0x1050, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 1, 0x101D, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 2, 0x101E, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 3, 0x1020, 0xFFFFFFFFu, 0u, nullptr, 0, 0),
};
// Each row gives the highest value before the lowest, so 0x1002 spans -4000 to 4000, and 0x1003
// and 0x1004 span -300 to 200. The negative side of 0x1002 is in use: the port test answers
// register 0x201 with 0x8064 and expects -10.0 there. The macro takes the array and the row number
// along with the signal id, so a row inserted in the middle means renumbering the ones after it
// and the &kHead[n].stAttr pointers in g_astInqSigs. Those pointers go by position, and the
// compiler does not notice an id paired with another signal's row.
const SigSampleRowF kHead[] = {
    SIG_SAMPLE_ROW(kHead, 0, 0x1001, 100.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kHead, 1, 0x1002, 4000.0f, -4000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kHead, 2, 0x1003, 200.0f, -300.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kHead, 3, 0x1004, 200.0f, -300.0f, nullptr, 0, 0),
};
/* cell voltages, string averages and the copies of strings 2 to 4: 0..100 V */
const SigSampleRowF kVolt[] = {
    SIG_SAMPLE_ROW(kVolt, 0, 0x1005, 100.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kVolt, 1, 0x1006, 100.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kVolt, 2, 0x1007, 100.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kVolt, 3, 0x1008, 100.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kVolt, 4, 0x1009, 100.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kVolt, 5, 0x100A, 100.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kVolt, 6, 0x100B, 100.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kVolt, 7, 0x100C, 100.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kVolt, 8, 0x100D, 100.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kVolt, 9, 0x100E, 100.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kVolt, 10, 0x100F, 100.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kVolt, 11, 0x1010, 100.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kVolt, 12, 0x1011, 100.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kVolt, 13, 0x1012, 100.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kVolt, 14, 0x1013, 100.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kVolt, 15, 0x1014, 100.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kVolt, 16, 0x1015, 100.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kVolt, 17, 0x1016, 100.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kVolt, 18, 0x1017, 100.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kVolt, 19, 0x1018, 100.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kVolt, 20, 0x1019, 100.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kVolt, 21, 0x101A, 100.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kVolt, 22, 0x101B, 100.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kVolt, 23, 0x101C, 100.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kVolt, 24, 0x1038, 100.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kVolt, 25, 0x1039, 100.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kVolt, 26, 0x103A, 100.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kVolt, 27, 0x103B, 100.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kVolt, 28, 0x1040, 100.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kVolt, 29, 0x1041, 100.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kVolt, 30, 0x1042, 100.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kVolt, 31, 0x1043, 100.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kVolt, 32, 0x1044, 100.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kVolt, 33, 0x1045, 100.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kVolt, 34, 0x1046, 100.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kVolt, 35, 0x1047, 100.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kVolt, 36, 0x1048, 100.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kVolt, 37, 0x1049, 100.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kVolt, 38, 0x104A, 100.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kVolt, 39, 0x104B, 100.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kVolt, 40, 0x104C, 100.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kVolt, 41, 0x104D, 100.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kVolt, 42, 0x104E, 100.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kVolt, 43, 0x104F, 100.0f, 0.0f, nullptr, 0, 0),
};
// In every row the second of the last three numbers is the largest and the third the smallest,
// with the first between them: 0x2008 runs from 1 to 4. Where all three agree, as in 0x2006,
// 0x2007 and 0x2009, a single value is in range. The cell type 0x2002 and the string count 0x2008
// carry the same condition because a change to either can break the pair: type 2 with four strings
// satisfies the last branch, while type 1 with four strings satisfies none. An edit to kStringsFit
// therefore affects both settings.
const SigSetRowU kSetU[] = {
    SIG_SET_ROW(kSetU, 0, 0x2002, 3, 0u, 2u, 0u, kStringsFit),
    SIG_SET_ROW(kSetU, 1, 0x2005, 4, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSetU, 2, 0x2006, 6, 1u, 1u, 1u, nullptr),
    SIG_SET_ROW(kSetU, 3, 0x2007, 6, 1u, 1u, 1u, nullptr),
    SIG_SET_ROW(kSetU, 4, 0x2008, 7, 1u, 4u, 1u, kStringsFit),
    SIG_SET_ROW(kSetU, 5, 0x2009, 6, 0u, 0u, 0u, nullptr),
    SIG_SET_ROW(kSetU, 6, 0x2010, 0, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSetU, 7, 0x2011, 0, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSetU, 8, 0x2012, 5, 1u, 1u, 0u, nullptr),
};
// The float settings sit apart from the integer ones because the row types differ, so array
// positions do not follow the signal ids: in g_astInqSigs, 0x2003 and 0x2004 point here, between
// kSetU[0] for 0x2002 and kSetU[1] for 0x2005. The ranges are 5 to 30 for 0x2003 and 1 to 30 for
// 0x2004, and no expression ties the two together. A new row also needs a descriptor with
// IVRA_TYPE_FLOAT and a larger INQ_SIG_NUM; too many descriptors stop the build, but too few leave
// zero-filled entries at the end without an error.
const SigSetRowF kSetF[] = {
    SIG_SET_ROW(kSetF, 0, 0x2003, 5, 20.0f, 30.0f, 5.0f, nullptr),
    SIG_SET_ROW(kSetF, 1, 0x2004, 5, 10.0f, 30.0f, 1.0f, nullptr),
};
/* clang-format on */

struct InqRelTable {
    // Number of entries of astRefs in use, kept by hand beside the list. The position of an entry
    // is its SI number, so GRSI0 1 reads astRefs[0], signal 0x2008, and is true from two strings
    // on. Moving an entry changes the meaning of every expression that names it or a shifted
    // neighbour, and the build reports nothing, since the expressions are plain text. A new
    // operand goes at the end as SI6, with both this count and the array bound raised to 7, so
    // that the existing numbers keep their signals.
    u32 u32Count;
    ExprValueRef astRefs[6];
};
/* SI0 strings, SI1 cell type, SI2 communication lost, SI3 imbalance bits, SI4 abnormal voltage, SI5 clearing */
const InqRelTable kRel = {6, {{0, 0x2008}, {0, 0x2002}, {0, 0x101D}, {0, 0x1020}, {0, 0x101E}, {0, 0x2011}}};

}  // namespace

// kRel and its type are private to this file, so this pointer is how the operand list is handed
// out. Being untyped, it gives its reader no check on the layout: the count comes first and the
// references follow, and a change to InqRelTable has to be matched wherever the pointer is cast
// back. A const object at namespace scope is visible outside its file only if a declaration makes
// it extern, so the name depends on one in an included header. The value is a constant address,
// set before any constructor runs at start-up.
const void *const g_pInqRelTable = &kRel;

/* clang-format off */
const EquipSigDesc g_astInqSigs[INQ_SIG_NUM] = {
    {0x1050, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4, &kSampU[0].stAttr},
    {0x1001, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kHead[0].stAttr},
    {0x1002, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kHead[1].stAttr},
    {0x1003, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kHead[2].stAttr},
    {0x1004, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kHead[3].stAttr},
    {0x1005, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kVolt[0].stAttr},
    {0x1006, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kVolt[1].stAttr},
    {0x1007, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kVolt[2].stAttr},
    {0x1008, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kVolt[3].stAttr},
    {0x1009, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kVolt[4].stAttr},
    {0x100A, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kVolt[5].stAttr},
    {0x100B, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kVolt[6].stAttr},
    {0x100C, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kVolt[7].stAttr},
    {0x100D, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kVolt[8].stAttr},
    {0x100E, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kVolt[9].stAttr},
    {0x100F, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kVolt[10].stAttr},
    {0x1010, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kVolt[11].stAttr},
    {0x1011, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kVolt[12].stAttr},
    {0x1012, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kVolt[13].stAttr},
    {0x1013, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kVolt[14].stAttr},
    {0x1014, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kVolt[15].stAttr},
    {0x1015, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kVolt[16].stAttr},
    {0x1016, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kVolt[17].stAttr},
    {0x1017, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kVolt[18].stAttr},
    {0x1018, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kVolt[19].stAttr},
    {0x1019, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kVolt[20].stAttr},
    {0x101A, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kVolt[21].stAttr},
    {0x101B, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kVolt[22].stAttr},
    {0x101C, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kVolt[23].stAttr},
    {0x101D, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4, &kSampU[1].stAttr},
    {0x101E, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4, &kSampU[2].stAttr},
    {0x1020, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4, &kSampU[3].stAttr},
    {0x1038, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kVolt[24].stAttr},
    {0x1039, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kVolt[25].stAttr},
    {0x103A, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kVolt[26].stAttr},
    {0x103B, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kVolt[27].stAttr},
    {0x1040, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kVolt[28].stAttr},
    {0x1041, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kVolt[29].stAttr},
    {0x1042, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kVolt[30].stAttr},
    {0x1043, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kVolt[31].stAttr},
    {0x1044, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kVolt[32].stAttr},
    {0x1045, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kVolt[33].stAttr},
    {0x1046, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kVolt[34].stAttr},
    {0x1047, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kVolt[35].stAttr},
    {0x1048, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kVolt[36].stAttr},
    {0x1049, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kVolt[37].stAttr},
    {0x104A, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kVolt[38].stAttr},
    {0x104B, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kVolt[39].stAttr},
    {0x104C, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kVolt[40].stAttr},
    {0x104D, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kVolt[41].stAttr},
    {0x104E, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kVolt[42].stAttr},
    {0x104F, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kVolt[43].stAttr},
    {0x2002, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[0].stAttr},
    {0x2003, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[0].stAttr},
    {0x2004, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[1].stAttr},
    {0x2005, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[1].stAttr},
    {0x2006, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[2].stAttr},
    {0x2007, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[3].stAttr},
    {0x2008, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[4].stAttr},
    {0x2009, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[5].stAttr},
    {0x2010, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[6].stAttr},
    {0x2011, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[7].stAttr},
    {0x2012, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[8].stAttr},
};

/* Attribute word 11 (warning, enabled) and 30 s delays unless said otherwise; the imbalance
 * alarms end only on the clearing command (0x2011 = 1). */
const EquipAlarmDesc g_astInqAlarms[INQ_ALARM_NUM] = {
    {0x23EE, 11, 300, 300, "NEBLSI3 1 0",                                               kClearing}, /* Battery1 Cell1 Imbalance */
    {0x23EF, 11, 300, 300, "NEBLSI3 2 0",                                               kClearing}, /* Battery1 Cell2 Imbalance */
    {0x23F0, 11, 300, 300, "NEBLSI3 4 0",                                               kClearing}, /* Battery1 Cell3 Imbalance */
    {0x23F1, 11, 300, 300, "NEBLSI3 8 0",                                               kClearing}, /* Battery1 Cell4 Imbalance */
    {0x23F2, 11, 300, 300, "ALNEBLSI3 16 0LNSI1 2",                                     kClearing}, /* Battery1 Cell5 Imbalance */
    {0x23F3, 11, 300, 300, "ALNEBLSI3 32 0LNSI1 2",                                     kClearing}, /* Battery1 Cell6 Imbalance */
    {0x23F4, 11, 300, 300, "ALNEBLSI3 64 0LNSI1 2",                                     kClearing}, /* Battery1 Cell7 Imbalance */
    {0x23F5, 11, 300, 300, "ALNEBLSI3 128 0LNSI1 2",                                    kClearing}, /* Battery1 Cell8 Imbalance */
    {0x23F6, 11, 300, 300, "ALNEBLSI3 256 0EQSI1 0",                                    kClearing}, /* Battery1 Cell9 Imbalance */
    {0x23F7, 11, 300, 300, "ALNEBLSI3 512 0EQSI1 0",                                    kClearing}, /* Battery1 Cell10 Imbalance */
    {0x23F8, 11, 300, 300, "ALNEBLSI3 1024 0EQSI1 0",                                   kClearing}, /* Battery1 Cell11 Imbalance */
    {0x23F9, 11, 300, 300, "ALNEBLSI3 2048 0EQSI1 0",                                   kClearing}, /* Battery1 Cell12 Imbalance */
    {0x23FA, 11, 300, 300, "ALNEBLSI3 4096 0EQSI1 0",                                   kClearing}, /* Battery1 Cell13 Imbalance */
    {0x23FB, 11, 300, 300, "ALNEBLSI3 8192 0EQSI1 0",                                   kClearing}, /* Battery1 Cell14 Imbalance */
    {0x23FC, 11, 300, 300, "ALNEBLSI3 16384 0EQSI1 0",                                  kClearing}, /* Battery1 Cell15 Imbalance */
    {0x23FD, 11, 300, 300, "ALNEBLSI3 32768 0EQSI1 0",                                  kClearing}, /* Battery1 Cell16 Imbalance */
    {0x23FE, 11, 300, 300, "ALNEBLSI3 65536 0EQSI1 0",                                  kClearing}, /* Battery1 Cell17 Imbalance */
    {0x23FF, 11, 300, 300, "ALNEBLSI3 131072 0EQSI1 0",                                 kClearing}, /* Battery1 Cell18 Imbalance */
    {0x2400, 11, 300, 300, "ALNEBLSI3 262144 0EQSI1 0",                                 kClearing}, /* Battery1 Cell19 Imbalance */
    {0x2401, 11, 300, 300, "ALNEBLSI3 524288 0EQSI1 0",                                 kClearing}, /* Battery1 Cell20 Imbalance */
    {0x2402, 11, 300, 300, "ALNEBLSI3 1048576 0EQSI1 0",                                kClearing}, /* Battery1 Cell21 Imbalance */
    {0x2403, 11, 300, 300, "ALNEBLSI3 2097152 0EQSI1 0",                                kClearing}, /* Battery1 Cell22 Imbalance */
    {0x2404, 11, 300, 300, "ALNEBLSI3 4194304 0EQSI1 0",                                kClearing}, /* Battery1 Cell23 Imbalance */
    {0x2405, 11, 300, 300, "ALNEBLSI3 8388608 0EQSI1 0",                                kClearing}, /* Battery1 Cell24 Imbalance */
    {0x2406,  9,   0,   0, "EQSI2 1",                                                   nullptr},   /* Detector Communication Fail */
    {0x2407, 11, 150, 150, "ALNESI4 0EQSI2 0",                                          nullptr},   /* Abnormal Voltage Check */
    {0x2408, 11, 300, 300, "ALORALNEBLSI3 16 0EQSI1 2ALNEBLSI3 256 0EQSI1 1GRSI0 1",    kClearing}, /* Battery2 Cell1 Imbalance */
    {0x2409, 11, 300, 300, "ALORALNEBLSI3 32 0EQSI1 2ALNEBLSI3 512 0EQSI1 1GRSI0 1",    kClearing}, /* Battery2 Cell2 Imbalance */
    {0x240A, 11, 300, 300, "ALORALNEBLSI3 64 0EQSI1 2ALNEBLSI3 1024 0EQSI1 1GRSI0 1",   kClearing}, /* Battery2 Cell3 Imbalance */
    {0x240B, 11, 300, 300, "ALORALNEBLSI3 128 0EQSI1 2ALNEBLSI3 2048 0EQSI1 1GRSI0 1",  kClearing}, /* Battery2 Cell4 Imbalance */
    {0x240C, 11, 300, 300, "ALALNEBLSI3 4096 0EQSI1 1GRSI0 1",                          kClearing}, /* Battery2 Cell5 Imbalance */
    {0x240D, 11, 300, 300, "ALALNEBLSI3 8192 0EQSI1 1GRSI0 1",                          kClearing}, /* Battery2 Cell6 Imbalance */
    {0x240E, 11, 300, 300, "ALALNEBLSI3 16384 0EQSI1 1GRSI0 1",                         kClearing}, /* Battery2 Cell7 Imbalance */
    {0x240F, 11, 300, 300, "ALALNEBLSI3 32768 0EQSI1 1GRSI0 1",                         kClearing}, /* Battery2 Cell8 Imbalance */
    {0x2410, 11, 300, 300, "ALNEBLSI3 256 0GRSI0 2",                                    kClearing}, /* Battery3 Cell1 Imbalance */
    {0x2411, 11, 300, 300, "ALNEBLSI3 512 0GRSI0 2",                                    kClearing}, /* Battery3 Cell2 Imbalance */
    {0x2412, 11, 300, 300, "ALNEBLSI3 1024 0GRSI0 2",                                   kClearing}, /* Battery3 Cell3 Imbalance */
    {0x2413, 11, 300, 300, "ALNEBLSI3 2048 0GRSI0 2",                                   kClearing}, /* Battery3 Cell4 Imbalance */
    {0x2414, 11, 300, 300, "ALNEBLSI3 4096 0GRSI0 3",                                   kClearing}, /* Battery4 Cell1 Imbalance */
    {0x2415, 11, 300, 300, "ALNEBLSI3 8192 0GRSI0 3",                                   kClearing}, /* Battery4 Cell2 Imbalance */
    {0x2416, 11, 300, 300, "ALNEBLSI3 16384 0GRSI0 3",                                  kClearing}, /* Battery4 Cell3 Imbalance */
    {0x2417, 11, 300, 300, "ALNEBLSI3 32768 0GRSI0 3",                                  kClearing}, /* Battery4 Cell4 Imbalance */
};
/* clang-format on */

/* Cell type 0: 24 cells of 2 V; 1: 8 blocks of 6 V; 2: 4 blocks of 12 V. */
const InqCellType g_astInqCellTypes[3] = {{24, 2}, {8, 6}, {4, 12}};

// Each row names an alarm and the first and last id, both included, of the alarms it restrains.
// The imbalance alarms need two rows per source because 0x2406 and 0x2407 lie between their
// blocks: 0x23EE to 0x2405 holds 24 alarms and 0x2408 to 0x2417 holds 16, while one range over
// both would take in the communication and voltage alarms too. The relation runs one way: lost
// communication restrains abnormal voltage, not the reverse. The imbalance expressions test
// neither SI2 nor SI4, so they depend on these rows for that. An imbalance id outside both blocks
// needs rows of its own.
const InqRestrainRow g_astInqRestraints[5] = {
    {INQ_ALARM_COMM,     INQ_ALARM_ABNORMAL, INQ_ALARM_ABNORMAL},
    {INQ_ALARM_COMM,     0x23EE,             0x2405},
    {INQ_ALARM_COMM,     0x2408,             0x2417},
    {INQ_ALARM_ABNORMAL, 0x23EE,             0x2405},
    {INQ_ALARM_ABNORMAL, 0x2408,             0x2417},
};
