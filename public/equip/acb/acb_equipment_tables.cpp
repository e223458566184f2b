/* The board's signal descriptors, relation table and alarm definitions. */
#include "acb_equipment.h"
#include "ivra_public.h"
#include "sig_table_rows.h"

namespace {

// Limits of unsigned sample signals, larger number first and smaller second; the setting rows
// further down put the smaller first. The first two arguments name the array and the row's own
// position in it, so a row inserted in the middle shifts the numbers after it, and the &kSampU[n]
// pointers in g_astAcbSigs must shift with them. Ids ascend but have gaps where another array
// holds the signal: row 5 is 0x1008 because 0x1006 and 0x1007 are float signals. A text argument
// is an expression whose SI numbers are positions in kRel, so row 12 depends on 0x1001 and 0x1037.
const SigSampleRowU kSampU[] = {
    SIG_SAMPLE_ROW(kSampU, 0, 0x1001, 5u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 1, 0x1002, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 2, 0x1003, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 3, 0x1004, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 4, 0x1005, 255u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 5, 0x1008, 100u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 6, 0x100B, 65535u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 7, 0x100C, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 8, 0x100D, 2u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 9, 0x100F, 65535u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 10, 0x1032, 100u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 11, 0x1033, 255u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 12, 0x1035, 1u, 0u, "ORNESI0 5NESI1 1", 0, 0),
    SIG_SAMPLE_ROW(kSampU, 13, 0x1037, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 14, 0x1039, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 15, 0x103B, 65535u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 16, 0x103D, 1u, 0u, "NEBLSI4 11324032 0", 0, 0),
    SIG_SAMPLE_ROW(kSampU, 17, 0x103E, 255u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 18, 0x103F, 7u, 0u, "DWBLSI4 30 2", 0, 0),
    SIG_SAMPLE_ROW(kSampU, 19, 0x1044, 1u, 0u, nullptr, 0, 0),
};
// Unsigned signals described without a limit pair; only the macro differs, the row type is that of
// kSampU. 0x100E is also position 4 of kRel, where several alarm texts pick out bits with a mask,
// so a numeric range would say little about its value. The descriptor table weaves these rows in
// by id: kSampNl[0] stands between kSampU[8] and kSampU[9].
const SigSampleRowU kSampNl[] = {
    SIG_SAMPLE_ROW_NL(kSampNl, 0, 0x100E, nullptr, 0, 0),
    SIG_SAMPLE_ROW_NL(kSampNl, 1, 0x1030, nullptr, 0, 0),
    SIG_SAMPLE_ROW_NL(kSampNl, 2, 0x1031, nullptr, 0, 0),
    SIG_SAMPLE_ROW_NL(kSampNl, 3, 0x103A, nullptr, 0, 0),
};
// Float signals need their own array because their limits are floats and some are negative, which
// an unsigned row could not hold. Rows 4 to 19 are the sixteen ids 0x1010 to 0x101F with one
// common range of -100 to 100, and rows 20 to 35 the sixteen ids 0x1020 to 0x102F with 0 to 5; a
// changed limit has to be repeated in the whole block. The limit of a calculated signal must
// follow its inputs: 480000 for 0x1041 is the 10000 limit of 0x1036, position 2 of kRel, times the
// 48.0 in its text.
const SigSampleRowF kSampF[] = {
    SIG_SAMPLE_ROW(kSampF, 0, 0x1006, 60.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 1, 0x1007, 200.0f, -200.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 2, 0x1009, 100.0f, -100.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 3, 0x100A, 100.0f, -100.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 4, 0x1010, 100.0f, -100.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 5, 0x1011, 100.0f, -100.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 6, 0x1012, 100.0f, -100.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 7, 0x1013, 100.0f, -100.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 8, 0x1014, 100.0f, -100.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 9, 0x1015, 100.0f, -100.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 10, 0x1016, 100.0f, -100.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 11, 0x1017, 100.0f, -100.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 12, 0x1018, 100.0f, -100.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 13, 0x1019, 100.0f, -100.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 14, 0x101A, 100.0f, -100.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 15, 0x101B, 100.0f, -100.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 16, 0x101C, 100.0f, -100.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 17, 0x101D, 100.0f, -100.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 18, 0x101E, 100.0f, -100.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 19, 0x101F, 100.0f, -100.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 20, 0x1020, 5.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 21, 0x1021, 5.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 22, 0x1022, 5.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 23, 0x1023, 5.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 24, 0x1024, 5.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 25, 0x1025, 5.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 26, 0x1026, 5.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 27, 0x1027, 5.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 28, 0x1028, 5.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 29, 0x1029, 5.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 30, 0x102A, 5.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 31, 0x102B, 5.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 32, 0x102C, 5.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 33, 0x102D, 5.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 34, 0x102E, 5.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 35, 0x102F, 5.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 36, 0x1036, 10000.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 37, 0x1038, 10000.0f, 0.0f, "DWMUSI2SI3 100.0", 0, 0),
    SIG_SAMPLE_ROW(kSampF, 38, 0x103C, 5.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 39, 0x1040, 5.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 40, 0x1041, 480000.0f, 0.0f, "MUSI2 48.0", 0, 0),
};
// Signals that carry raw bytes instead of a number, hence no limits. The row does not state a
// size; that is in g_astAcbSigs, where 0x1034 has 5 bytes and 0x1042 and 0x1043 have 2048 each,
// the value of ACB_ELABEL_LEN. The unsigned row type is reused only as a carrier for the
// attributes, so the value type must be taken from the descriptor, which says IVRA_TYPE_RAW.
const SigSampleRowU kText[] = {
    SIG_SAMPLE_ROW_NL(kText, 0, 0x1034, nullptr, 0, 0),
    SIG_SAMPLE_ROW_NL(kText, 1, 0x1042, nullptr, 0, 0),
    SIG_SAMPLE_ROW_NL(kText, 2, 0x1043, nullptr, 0, 0),
};
// Settings, with the smaller limit before the larger one, the reverse of the sample rows; copying
// a pair from one kind of row to the other without swapping it would turn the range round. Row 6
// goes up to 4294967295, the largest u32, so only its lower limit narrows the value. Row 5,
// 0x2006, is also the last entry of kRel, which lets the alarm with the text "EQSI7 1" depend on a
// setting and not on a sample.
const SigSetRowU kSetU[] = {
    SIG_SET_ROW(kSetU, 0, 0x2001, 6, 1u, 1u, 1u, nullptr),
    SIG_SET_ROW(kSetU, 1, 0x2002, 6, 0u, 5u, 0u, nullptr),
    SIG_SET_ROW(kSetU, 2, 0x2003, 6, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSetU, 3, 0x2004, 6, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSetU, 4, 0x2005, 6, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSetU, 5, 0x2006, 4, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSetU, 6, 0x2007, 6, 1262304000u, 4294967295u, 946684800u, nullptr),
    SIG_SET_ROW(kSetU, 7, 0x2008, 4, 0u, 100u, 0u, nullptr),
};

// A count followed directly by the references it counts. Users outside this source get the table
// only as an untyped pointer, so the compiler cannot catch a changed member order or width here.
struct AcbRelTable {
    // Must equal the number of filled entries in astRefs; nothing derives it from the array, so
    // both are edited together.
    u32 u32Count;
    // The size is fixed at eight. A ninth reference needs a larger array as well as a higher
    // count, and an array filled only in part would end in zeroed entries.
    ExprValueRef astRefs[8];
};
// The position of an entry is its number in the expression texts of the signals and alarms: SI0 is
// 0x1001, SI4 is 0x100E and SI7 is 0x2006. Reordering or removing an entry would silently point
// those texts at another signal, so new references belong at the end. For example, the sixteen
// cell alarms use SI5, which is 0x100F, each with its own bit from 1 up to 32768. The first number
// of the pair is 0 in all eight entries.
const AcbRelTable kRel = {8, {{0, 0x1001}, {0, 0x1037}, {0, 0x1036}, {0, 0x1008},
                              {0, 0x100E}, {0, 0x100F}, {0, 0x1039}, {0, 0x2006}}};

}  // namespace

// One descriptor per signal in ascending id order, tying the id to its kind, value type, size in
// bytes and attribute row. The samples 0x1001 to 0x1044 make 68 entries (20 unsigned, 4 without
// limits, 41 float, 3 raw) and the settings 0x2001 to 0x2008 another 8, together ACB_SIG_NUM. The
// compiler rejects surplus entries, but missing ones would leave zeroed descriptors at the end, so
// the constant has to change along with the list. Type and row must agree too: a float signal
// pointing into kSampU would have its limits stored as integers, and the pointer type would not
// reveal it.
const EquipSigDesc g_astAcbSigs[ACB_SIG_NUM] = {
    {0x1001, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[0].stAttr},
    {0x1002, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[1].stAttr},
    {0x1003, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[2].stAttr},
    {0x1004, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[3].stAttr},
    {0x1005, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[4].stAttr},
    {0x1006, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[0].stAttr},
    {0x1007, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[1].stAttr},
    {0x1008, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[5].stAttr},
    {0x1009, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[2].stAttr},
    {0x100A, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[3].stAttr},
    {0x100B, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[6].stAttr},
    {0x100C, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[7].stAttr},
    {0x100D, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[8].stAttr},
    {0x100E, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampNl[0].stAttr},
    {0x100F, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[9].stAttr},
    {0x1010, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[4].stAttr},
    {0x1011, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[5].stAttr},
    {0x1012, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[6].stAttr},
    {0x1013, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[7].stAttr},
    {0x1014, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[8].stAttr},
    {0x1015, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[9].stAttr},
    {0x1016, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[10].stAttr},
    {0x1017, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[11].stAttr},
    {0x1018, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[12].stAttr},
    {0x1019, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[13].stAttr},
    {0x101A, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[14].stAttr},
    {0x101B, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[15].stAttr},
    {0x101C, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[16].stAttr},
    {0x101D, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[17].stAttr},
    {0x101E, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[18].stAttr},
    {0x101F, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[19].stAttr},
    {0x1020, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[20].stAttr},
    {0x1021, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[21].stAttr},
    {0x1022, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[22].stAttr},
    {0x1023, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[23].stAttr},
    {0x1024, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[24].stAttr},
    {0x1025, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[25].stAttr},
    {0x1026, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[26].stAttr},
    {0x1027, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[27].stAttr},
    {0x1028, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[28].stAttr},
    {0x1029, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[29].stAttr},
    {0x102A, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[30].stAttr},
    {0x102B, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[31].stAttr},
    {0x102C, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[32].stAttr},
    {0x102D, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[33].stAttr},
    {0x102E, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[34].stAttr},
    {0x102F, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[35].stAttr},
    {0x1030, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampNl[1].stAttr},
    {0x1031, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampNl[2].stAttr},
    {0x1032, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[10].stAttr},
    {0x1033, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[11].stAttr},
    {0x1034, SIG_KIND_SAMPLE, IVRA_TYPE_RAW, 5, &kText[0].stAttr},
    {0x1035, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[12].stAttr},
    {0x1036, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[36].stAttr},
    {0x1037, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[13].stAttr},
    {0x1038, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[37].stAttr},
    {0x1039, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[14].stAttr},
    {0x103A, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampNl[3].stAttr},
    {0x103B, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[15].stAttr},
    {0x103C, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[38].stAttr},
    {0x103D, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[16].stAttr},
    {0x103E, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[17].stAttr},
    {0x103F, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[18].stAttr},
    {0x1040, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[39].stAttr},
    {0x1041, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[40].stAttr},
    {0x1042, SIG_KIND_SAMPLE, IVRA_TYPE_RAW, 2048, &kText[1].stAttr},
    {0x1043, SIG_KIND_SAMPLE, IVRA_TYPE_RAW, 2048, &kText[2].stAttr},
    {0x1044, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[19].stAttr},
    {0x2001, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSetU[0].stAttr},
    {0x2002, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSetU[1].stAttr},
    {0x2003, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSetU[2].stAttr},
    {0x2004, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSetU[3].stAttr},
    {0x2005, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSetU[4].stAttr},
    {0x2006, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSetU[5].stAttr},
    {0x2007, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSetU[6].stAttr},
    {0x2008, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSetU[7].stAttr},
};

/* Level in bits 0-1 (1 major, 2 minor), default enable in bit 3. */
const EquipAlarmDesc g_astAcbAlarms[ACB_ALARM_NUM] = {
    {0x35B6, 10, 50, 0, "ALEQSI1 0EQAV 96 13800 0", nullptr},   /* Comm Failure */
    {0x35B7, 10, 0, 0, nullptr, nullptr},
    {0x35B8, 9, 0, 0, "NEBLSI4 30 0", nullptr},                 /* Board Hardware Fault */
    {0x35B9, 10, 0, 0, nullptr, nullptr},
    {0x35BA, 10, 0, 0, nullptr, nullptr},
    {0x35BB, 10, 0, 0, nullptr, nullptr},
    {0x35BC, 10, 0, 0, nullptr, nullptr},
    {0x35BD, 10, 0, 0, "NEBLSI4 512 0", nullptr},               /* Dis High Temp Prot */
    {0x35BE, 10, 0, 0, nullptr, nullptr},
    {0x35BF, 10, 0, 0, "NEBLSI4 2048 0", nullptr},              /* Chg High Temp Prot */
    {0x35C0, 10, 0, 0, nullptr, nullptr},
    {0x35C1, 10, 0, 0, "NEBLSI4 49152 0", nullptr},             /* Overcharge Prot */
    {0x35C2, 10, 0, 0, nullptr, nullptr},
    {0x35C3, 10, 0, 0, "NEBLSI4 786432 0", nullptr},            /* Overdischarge Prot */
    {0x35C4, 10, 0, 0, nullptr, nullptr},
    {0x35C5, 10, 0, 0, nullptr, nullptr},
    {0x35C6, 10, 0, 0, nullptr, nullptr},
    {0x35C7, 10, 0, 0, nullptr, nullptr},
    {0x35C8, 9, 0, 0, "NEBLSI5 1 0", nullptr},   /* Electro Cell  1 Fault */
    {0x35C9, 9, 0, 0, "NEBLSI5 2 0", nullptr},   /* Electro Cell  2 Fault */
    {0x35CA, 9, 0, 0, "NEBLSI5 4 0", nullptr},   /* Electro Cell  3 Fault */
    {0x35CB, 9, 0, 0, "NEBLSI5 8 0", nullptr},   /* Electro Cell  4 Fault */
    {0x35CC, 9, 0, 0, "NEBLSI5 16 0", nullptr},   /* Electro Cell  5 Fault */
    {0x35CD, 9, 0, 0, "NEBLSI5 32 0", nullptr},   /* Electro Cell  6 Fault */
    {0x35CE, 9, 0, 0, "NEBLSI5 64 0", nullptr},   /* Electro Cell  7 Fault */
    {0x35CF, 9, 0, 0, "NEBLSI5 128 0", nullptr},   /* Electro Cell  8 Fault */
    {0x35D0, 9, 0, 0, "NEBLSI5 256 0", nullptr},   /* Electro Cell  9 Fault */
    {0x35D1, 9, 0, 0, "NEBLSI5 512 0", nullptr},   /* Electro Cell 10 Fault */
    {0x35D2, 9, 0, 0, "NEBLSI5 1024 0", nullptr},   /* Electro Cell 11 Fault */
    {0x35D3, 9, 0, 0, "NEBLSI5 2048 0", nullptr},   /* Electro Cell 12 Fault */
    {0x35D4, 9, 0, 0, "NEBLSI5 4096 0", nullptr},   /* Electro Cell 13 Fault */
    {0x35D5, 9, 0, 0, "NEBLSI5 8192 0", nullptr},   /* Electro Cell 14 Fault */
    {0x35D6, 9, 0, 0, "NEBLSI5 16384 0", nullptr},   /* Electro Cell 15 Fault */
    {0x35D7, 9, 0, 0, "NEBLSI5 32768 0", nullptr},   /* Electro Cell 16 Fault */
    {0x35D8, 10, 0, 0, "EQSI6 1", nullptr},                     /* Address Conflict */
    {0x35D9, 9, 0, 0, "EQSI7 1", nullptr},                      /* Upgrade Failed */
};

// Gives other sources access to kRel, which has internal linkage because of the unnamed namespace.
// A const object at namespace scope would be internal as well; the extern declaration in the
// included header is what makes this name visible to the linker. The pointer is a constant
// address, set before any constructor of a static object runs. Signal and alarm texts share this
// one table, so a change to its order has to be checked against both.
const void *const g_pAcbRelTable = &kRel;
