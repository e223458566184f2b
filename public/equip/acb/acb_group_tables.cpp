/* The group's signal descriptors, relation table and alarm definitions. */
#include "acb_group.h"
#include "ivra_public.h"
#include "sig_table_rows.h"

namespace {

// Unsigned sample rows. Each row is given its own table and position, and g_astAcbGroupSigs picks
// it by that position, so a row put in the middle means renumbering the rows below it and their
// descriptors. Among the rows without an expression, Summaries writes 0x1007, 0x1010, 0x1017,
// 0x101C and the board count 0x101F, PerfReadBack writes 0x1008, and StateOfHealth writes 0x1020
// to 0x102F. For address 5, that last method arrives at 0x101F + 5 = 0x1024, which is row 18 here,
// so these sixteen ids must stay consecutive.
const SigSampleRowU kSampU[] = {
    SIG_SAMPLE_ROW(kSampU, 0, 0x1001, 4u, 0u, "SI2", 0, 0),
    SIG_SAMPLE_ROW(kSampU, 1, 0x1007, 100u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 2, 0x1008, 3000000u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 3, 0x1010, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 4, 0x1011, 1u, 0u, "NEBLSI9 49152 0", 0, 0),
    SIG_SAMPLE_ROW(kSampU, 5, 0x1012, 1u, 0u, "ALEQSI10SI4NESI4 0", 0, 0),
    SIG_SAMPLE_ROW(kSampU, 6, 0x1013, 1u, 0u, "NEBLSI9 64 0", 0, 0),
    SIG_SAMPLE_ROW(kSampU, 7, 0x1014, 1u, 0u, "NEBLSI9 1024 0", 0, 0),
    SIG_SAMPLE_ROW(kSampU, 8, 0x1015, 1u, 0u, "NEBLSI9 1048576 0", 0, 0),
    SIG_SAMPLE_ROW(kSampU, 9, 0x1016, 1u, 0u, "ALALALNESI2 0EQSI11SI4EQSI10 0NESI4 0", 0, 0),
    SIG_SAMPLE_ROW(kSampU, 10, 0x1017, 100u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 11, 0x1018, 3u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 12, 0x101C, 100u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 13, 0x101F, 100u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 14, 0x1020, 100u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 15, 0x1021, 100u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 16, 0x1022, 100u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 17, 0x1023, 100u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 18, 0x1024, 100u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 19, 0x1025, 100u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 20, 0x1026, 100u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 21, 0x1027, 100u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 22, 0x1028, 100u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 23, 0x1029, 100u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 24, 0x102A, 100u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 25, 0x102B, 100u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 26, 0x102C, 100u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 27, 0x102D, 100u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 28, 0x102E, 100u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 29, 0x102F, 100u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 30, 0x1033, 1u, 0u, "NEBLSI9 2048 0", 0, 0),
    SIG_SAMPLE_ROW(kSampU, 31, 0x1035, 1u, 0u, "NEBLSI9 128 0", 0, 0),
    SIG_SAMPLE_ROW(kSampU, 32, 0x1036, 1u, 0u, "NEBLSI9 2097152 0", 0, 0),
    SIG_SAMPLE_ROW(kSampU, 33, 0x1037, 65535u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 34, 0x1038, 12u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 35, 0x1042, 1u, 0u, "AV 0 13812", 0, 0),
    SIG_SAMPLE_ROW(kSampU, 36, 0x1043, 1u, 0u, "AV 0 13814", 0, 0),
    SIG_SAMPLE_ROW(kSampU, 37, 0x1044, 1u, 0u, "AV 0 13816", 0, 0),
};
// Float sample rows, numbered separately from the unsigned ones: 0x1002 is row 0 here although it
// is the second signal of the group. Summaries writes 0x1002, 0x1004, 0x100B, 0x100C, 0x101A and
// 0x101B, and PerfReadBack writes 0x100E; none of these rows has an expression. Row 1, signal
// 0x1003, does have one and is not written by those methods, yet Statistics and CycleCounter rely
// on its sign. A value below zero means discharge there, so its pair of numbers has to reach to
// both sides of zero.
const SigSampleRowF kSampF[] = {
    SIG_SAMPLE_ROW(kSampF, 0, 0x1002, 100.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 1, 0x1003, 4000.0f, -4000.0f, "SI5", 0, 0),
    SIG_SAMPLE_ROW(kSampF, 2, 0x1004, 100.0f, -50.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 3, 0x1005, 100.0f, 0.0f, "SI6", 0, 0),
    SIG_SAMPLE_ROW(kSampF, 4, 0x1006, 256.0f, 0.0f, "DWDWMUSI6SI7SB0.01SI3 100", 0, 0),
    SIG_SAMPLE_ROW(kSampF, 5, 0x1009, 25228800.0f, 0.0f, "MUSI8 48", 0, 0),
    SIG_SAMPLE_ROW(kSampF, 6, 0x100A, 10000.0f, 1.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 7, 0x100B, 10000.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 8, 0x100C, 480000.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 9, 0x100E, 25228800.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 10, 0x101A, 5.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 11, 0x101B, 5.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 12, 0x1039, 4000.0f, -4000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 13, 0x103A, 4000.0f, -4000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 14, 0x1040, 200.0f, -300.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 15, 0x1041, 200.0f, -300.0f, nullptr, 0, 0),
};
// The one sample row that takes no pair of numbers. Signal 0x100D is a set of bits, the OR of the
// boards' 0x100E words, so its size as a number says nothing: boards with 0x80 and 0x4000 together
// give 0x4080. Summaries writes 0 when no communicating board has a valid word, whereas its other
// signals turn invalid in that case. The signal also stands at position 9 of kRel, so a new
// meaning for a bit has to be checked against the expressions in this file too.
const SigSampleRowU kSampNl[] = {
    SIG_SAMPLE_ROW_NL(kSampNl, 0, 0x100D, nullptr, 0, 0),
};
// Unsigned settings, again picked by position from the descriptor list. In each row the first of
// the three values lies within the other two, the larger of which comes first, as in 3, 4, 0 for
// 0x2011. That battery state drives Statistics, where 2 and 3 count as charging and 4 as
// discharging, so the values must keep these meanings. 0x2010 is raised by Summaries when more
// boards are present than it says. 0x2001, 0x2004 and 0x2016 are passed on to the boards, 0x2002
// goes through OnOffGate and 0x2005 sets the rescan signal.
const SigSetRowU kSetU[] = {
    SIG_SET_ROW(kSetU, 0, 0x2001, 6, 1u, 1u, 1u, nullptr),
    SIG_SET_ROW(kSetU, 1, 0x2002, 2, 1u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSetU, 2, 0x2003, 4, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSetU, 3, 0x2004, 6, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSetU, 4, 0x2005, 6, 1u, 1u, 1u, nullptr),
    SIG_SET_ROW(kSetU, 5, 0x2006, 4, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSetU, 6, 0x2010, 5, 0u, 100u, 0u, nullptr),
    SIG_SET_ROW(kSetU, 7, 0x2011, 4, 3u, 4u, 0u, nullptr),
    SIG_SET_ROW(kSetU, 8, 0x2016, 7, 1262304000u, 4294967295u, 946684800u, nullptr),
    SIG_SET_ROW(kSetU, 9, 0x2027, 7, 0u, 480u, 0u, nullptr),
    SIG_SET_ROW(kSetU, 10, 0x2030, 5, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSetU, 11, 0x2034, 4, 1u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSetU, 12, 0x2035, 4, 1u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSetU, 13, 0x2036, 4, 6u, 6u, 0u, nullptr),
    SIG_SET_ROW(kSetU, 14, 0x2042, 5, 1u, 6u, 0u, nullptr),
    SIG_SET_ROW(kSetU, 15, 0x2043, 5, 1u, 12u, 0u, nullptr),
    SIG_SET_ROW(kSetU, 16, 0x2050, 5, 1u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSetU, 17, 0x2051, 5, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSetU, 18, 0x2052, 5, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSetU, 19, 0x2053, 5, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSetU, 20, 0x2054, 5, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSetU, 21, 0x2055, 5, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSetU, 22, 0x2056, 5, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSetU, 23, 0x2057, 5, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSetU, 24, 0x2058, 5, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSetU, 25, 0x2059, 5, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSetU, 26, 0x205A, 5, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSetU, 27, 0x205B, 5, 0u, 1u, 0u, nullptr),
};
// Float settings, with the values in the same order as above. Rows 0, 1 and 3 belong together in
// CycleCounter: 0x2012 scales the capacity, 0x2015 holds the percentage discharged so far, and
// 0x2013 is the limit above which one cycle is counted and 0x2015 returns to 0. With the limit at
// 85 and 0.0625 added per run, 1360 runs reach exactly 85 and the next one completes the cycle. A
// scale under 0.05 stops the counting, although the row's lowest value is 0. CycleCounter itself
// writes 0x2015, so that setting changes without an operator.
const SigSetRowF kSetF[] = {
    SIG_SET_ROW(kSetF, 0, 0x2012, 5, 0.8f, 1.0f, 0.0f, nullptr),
    SIG_SET_ROW(kSetF, 1, 0x2013, 7, 85.0f, 90.0f, 0.0f, nullptr),
    SIG_SET_ROW(kSetF, 2, 0x2014, 5, 50.0f, 100.0f, 0.0f, nullptr),
    SIG_SET_ROW(kSetF, 3, 0x2015, 5, 0.0f, 100.0f, 0.0f, nullptr),
    SIG_SET_ROW(kSetF, 4, 0x2021, 5, 80.0f, 150.0f, 0.0f, nullptr),
    SIG_SET_ROW(kSetF, 5, 0x2022, 5, 1.0f, 1.0f, 0.8f, nullptr),
    SIG_SET_ROW(kSetF, 6, 0x2023, 5, 56.4f, 58.0f, 42.0f, nullptr),
    SIG_SET_ROW(kSetF, 7, 0x2024, 5, 54.5f, 58.0f, 42.0f, nullptr),
    SIG_SET_ROW(kSetF, 8, 0x2025, 5, 0.4f, 1.0f, 0.05f, nullptr),
    SIG_SET_ROW(kSetF, 9, 0x2026, 5, 0.75f, 1.0f, 0.15f, nullptr),
    SIG_SET_ROW(kSetF, 10, 0x2031, 5, 47.0f, 53.0f, 35.0f, nullptr),
    SIG_SET_ROW(kSetF, 11, 0x2032, 5, 50.0f, 70.0f, 35.0f, nullptr),
    SIG_SET_ROW(kSetF, 12, 0x2033, 5, 0.0f, 0.0f, -50.0f, nullptr),
    SIG_SET_ROW(kSetF, 13, 0x2040, 5, 300.0f, 3000.0f, 5.0f, nullptr),
    SIG_SET_ROW(kSetF, 14, 0x2041, 5, 25.0f, 150.0f, 5.0f, nullptr),
};

/* Reference 0 is the group, 1 the system equipment. */
struct AcbGroupRelTable {
    // Number of entries in astRefs. It is written by hand next to the array, so a new reference
    // needs three changes together: the array size, this number in kRel and the entry itself. The
    // table leaves this file as an untyped pointer, which carries no size of its own.
    u32 u32Count;
    // Each entry pairs an equipment reference with a signal id, so {0, 0x1003} is the group's own
    // current and {1, 0x2101} a signal of the system equipment. The size is fixed: one entry too
    // many does not compile, but one too few does, and the last place would then silently be
    // filled with zeros.
    ExprValueRef astRefs[26];
};
// The order of the entries matters. The expressions in the sample rows and alarms use numbers
// after SI that go up to 25, the last position of these 26 entries, so new references belong at
// the end; one put in the middle would shift those behind it. Counting starts at 0: the first line
// holds positions 0 to 5, which puts the battery state 0x2011 at 2 and the current 0x1003 at 3,
// and the last line holds 24 and 25. An entry may be used by several expressions, so look through
// both kinds of text before changing one.
const AcbGroupRelTable kRel = {26,
                               {{1, 0x2022}, {1, 0x2415}, {0, 0x2011}, {0, 0x1003}, {0, 0x101F}, {0, 0x1039},
                                {0, 0x2014}, {0, 0x100B}, {0, 0x100E}, {0, 0x100D}, {0, 0x101C}, {0, 0x1017},
                                {1, 0x2101}, {0, 0x1038}, {0, 0x2023}, {0, 0x2024}, {0, 0x2025}, {0, 0x2026},
                                {0, 0x2032}, {0, 0x2033}, {1, 0x2061}, {1, 0x2060}, {0, 0x1004}, {0, 0x1037},
                                {1, 0x1185}, {1, 0x1183}}};

}  // namespace

// One descriptor per signal, in rising order of id: 38 unsigned, 16 float and 1 bit-set sample
// rows plus 28 unsigned and 15 float settings make the 98 of ACB_GROUP_SIG_NUM. The data type must
// agree with the table the pointer leads into, U32 with a U table or kSampNl and FLOAT with an F
// table, and the id must equal the one in that row; the compiler checks neither. The length is 4
// throughout, which matches the four bytes SetSig copies. The header's extern declaration gives
// this const array external linkage, so that Init can reach it from the other source file.
const EquipSigDesc g_astAcbGroupSigs[ACB_GROUP_SIG_NUM] = {
    {0x1001, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[0].stAttr},
    {0x1002, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[0].stAttr},
    {0x1003, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[1].stAttr},
    {0x1004, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[2].stAttr},
    {0x1005, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[3].stAttr},
    {0x1006, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[4].stAttr},
    {0x1007, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[1].stAttr},
    {0x1008, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[2].stAttr},
    {0x1009, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[5].stAttr},
    {0x100A, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[6].stAttr},
    {0x100B, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[7].stAttr},
    {0x100C, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[8].stAttr},
    {0x100D, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampNl[0].stAttr},
    {0x100E, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[9].stAttr},
    {0x1010, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[3].stAttr},
    {0x1011, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[4].stAttr},
    {0x1012, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[5].stAttr},
    {0x1013, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[6].stAttr},
    {0x1014, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[7].stAttr},
    {0x1015, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[8].stAttr},
    {0x1016, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[9].stAttr},
    {0x1017, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[10].stAttr},
    {0x1018, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[11].stAttr},
    {0x101A, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[10].stAttr},
    {0x101B, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[11].stAttr},
    {0x101C, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[12].stAttr},
    {0x101F, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[13].stAttr},
    {0x1020, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[14].stAttr},
    {0x1021, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[15].stAttr},
    {0x1022, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[16].stAttr},
    {0x1023, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[17].stAttr},
    {0x1024, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[18].stAttr},
    {0x1025, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[19].stAttr},
    {0x1026, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[20].stAttr},
    {0x1027, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[21].stAttr},
    {0x1028, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[22].stAttr},
    {0x1029, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[23].stAttr},
    {0x102A, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[24].stAttr},
    {0x102B, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[25].stAttr},
    {0x102C, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[26].stAttr},
    {0x102D, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[27].stAttr},
    {0x102E, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[28].stAttr},
    {0x102F, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[29].stAttr},
    {0x1033, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[30].stAttr},
    {0x1035, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[31].stAttr},
    {0x1036, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[32].stAttr},
    {0x1037, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[33].stAttr},
    {0x1038, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[34].stAttr},
    {0x1039, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[12].stAttr},
    {0x103A, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[13].stAttr},
    {0x1040, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[14].stAttr},
    {0x1041, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[15].stAttr},
    {0x1042, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[35].stAttr},
    {0x1043, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[36].stAttr},
    {0x1044, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[37].stAttr},
    {0x2001, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSetU[0].stAttr},
    {0x2002, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSetU[1].stAttr},
    {0x2003, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSetU[2].stAttr},
    {0x2004, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSetU[3].stAttr},
    {0x2005, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSetU[4].stAttr},
    {0x2006, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSetU[5].stAttr},
    {0x2010, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSetU[6].stAttr},
    {0x2011, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSetU[7].stAttr},
    {0x2012, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[0].stAttr},
    {0x2013, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[1].stAttr},
    {0x2014, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[2].stAttr},
    {0x2015, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[3].stAttr},
    {0x2016, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSetU[8].stAttr},
    {0x2021, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[4].stAttr},
    {0x2022, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[5].stAttr},
    {0x2023, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[6].stAttr},
    {0x2024, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[7].stAttr},
    {0x2025, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[8].stAttr},
    {0x2026, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[9].stAttr},
    {0x2027, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSetU[9].stAttr},
    {0x2030, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSetU[10].stAttr},
    {0x2031, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[10].stAttr},
    {0x2032, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[11].stAttr},
    {0x2033, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[12].stAttr},
    {0x2034, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSetU[11].stAttr},
    {0x2035, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSetU[12].stAttr},
    {0x2036, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSetU[13].stAttr},
    {0x2040, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[13].stAttr},
    {0x2041, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[14].stAttr},
    {0x2042, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSetU[14].stAttr},
    {0x2043, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSetU[15].stAttr},
    {0x2050, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSetU[16].stAttr},
    {0x2051, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSetU[17].stAttr},
    {0x2052, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSetU[18].stAttr},
    {0x2053, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSetU[19].stAttr},
    {0x2054, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSetU[20].stAttr},
    {0x2055, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSetU[21].stAttr},
    {0x2056, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSetU[22].stAttr},
    {0x2057, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSetU[23].stAttr},
    {0x2058, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSetU[24].stAttr},
    {0x2059, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSetU[25].stAttr},
    {0x205A, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSetU[26].stAttr},
    {0x205B, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSetU[27].stAttr},
};

/* Level in bits 0-1 (0 critical .. 3 warning), default enable in bit 3. */
const EquipAlarmDesc g_astAcbGroupAlarms[ACB_GROUP_ALARM_NUM] = {
    {0x35E8, 9, 100, 50, "EQSI11 0", nullptr},                 /* All KAPH Comm. Fail */
    {0x35E9, 11, 3000, 10, "EQSI2 4", nullptr},                /* Batt Discharge */
    {0x35EA, 9, 50, 50, "NEBLSI9 12288 0", nullptr},           /* Battery Overvoltage */
    {0x35EB, 9, 50, 50, "NEBLSI9 196608 0", nullptr},          /* Battery Undervoltage */
    {0x35EC, 9, 50, 50, "NEBLSI9 49152 0", nullptr},           /* Batt Overvolt Prot */
    {0x35ED, 9, 50, 50, "NEBLSI9 786432 0", nullptr},          /* Batt Undervolt Prot */
    {0x35EE, 9, 50, 50, "NEBLSI9 2560 0", nullptr},            /* High Temp Protection */
    {0x35EF, 9, 50, 50, "NEBLSI9 128 0", nullptr},             /* Low Temp Protection */
    {0x35F0, 9, 50, 50, "NEBLSI9 2097152 0", nullptr},         /* Chg Overcur Prot */
    {0x35F1, 9, 50, 50, "NEBLSI9 4194304 0", nullptr},         /* Batt Dis Overcur */
    {0x35F2, 9, 50, 50, "NEBLSI9 8388608 0", nullptr},         /* Dis Overcur Prot */
    {0x35F3, 9, 600, 300, "ORNEBLSI9 1048576 0GRSI3MUSI17SI7", "ALEQBLSI9 1048576 0LNSI3MUSI16SI7"},   /* Chg Overcurrent */
    {0x35F4, 10, 100, 100, "ORGRSI22SI18ALGRSI22SBSI18 2EQAV 0 13812 1", nullptr},   /* Batt. High Temp. */
    {0x35F5, 10, 100, 100, "ORLNSI22SI19ALLNSI22ADSI19 2EQAV 0 13813 1", nullptr},   /* Batt. Low Temp. */
    {0x35F6, 9, 0, 0, "EQSI2 1", nullptr},                     /* BLVD Disconnected */
    {0x35F7, 1, 0, 0, nullptr, nullptr},
    {0x35F8, 8, 60, 60, "NESI23 0", nullptr},                  /* Batt. Fuse Break */
    {0x35F9, 11, 60, 60, "ALEQSI24 1EQSI20 1", nullptr},       /* Batt. TS 1 Missing */
    {0x35FA, 11, 60, 60, "ALEQSI25 1EQSI21 1", nullptr},       /* Batt. TS 2 Missing */
    {0x35FB, 9, 60, 60, "ALEQSI24 2EQSI20 1", nullptr},        /* Batt. TS 1 Fault */
    {0x35FC, 9, 60, 60, "ALEQSI25 2EQSI21 1", nullptr},        /* Batt. TS 2 Fault */
};

// Hands the table out as an untyped pointer because its struct exists only in this file's unnamed
// namespace. CAcbGroup::Init gives it to InitEquipData together with the signal descriptors, while
// the alarm call there passes nullptr in the matching place. The pointer itself is const and would
// be private to this file without the extern declaration in acb_group.h, so that include has to
// stay. It holds the address of a static object and thus is set before any constructor runs.
const void *const g_pAcbGroupRelTable = &kRel;
