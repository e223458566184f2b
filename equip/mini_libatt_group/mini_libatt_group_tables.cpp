/* The mini lithium battery group's signal descriptors, relation table and alarm definitions. */
#include "mini_libatt_group.h"

#include "ivra_public.h"
#include "sig_table_rows.h"

namespace {

/* clang-format off */
const SigSampleRowF kSampF[] = {
    SIG_SAMPLE_ROW(kSampF,  0, 0x1001, 100.0f, 0.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF,  1, 0x1003, 200.0f, -300.0f, "SI4", 0, 0),
    SIG_SAMPLE_ROW(kSampF,  2, 0x1004, 200.0f, -300.0f, "SI5", 0, 0),
    SIG_SAMPLE_ROW(kSampF,  3, 0x101D, 100000.0f, -100000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF,  4, 0x101E, 100000.0f, -100000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF,  5, 0x101F, 100000.0f, -100000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF,  6, 0x1020, 100000.0f, -100000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF,  7, 0x1021, 100000.0f, -100000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF,  8, 0x1022, 100000.0f, -100000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF,  9, 0x1023, 100000.0f, -100000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 10, 0x1024, 100000.0f, -100000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 11, 0x1025, 100000.0f, -100000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 12, 0x1026, 100000.0f, -100000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 13, 0x1027, 100000.0f, -100000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 14, 0x1028, 100000.0f, -100000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 15, 0x1029, 10000.0f, -10000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 16, 0x102A, 100000.0f, -100000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 17, 0x102B, 100000.0f, -100000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 18, 0x102C, 100000.0f, -100000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 19, 0x102D, 100000.0f, -100000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 20, 0x102E, 100000.0f, -100000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 21, 0x102F, 100000.0f, -100000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 22, 0x1030, 100000.0f, -100000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 23, 0x1031, 100000.0f, -100000.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 24, 0x1032, 90.0f, -90.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 25, 0x1033, 90.0f, -90.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 26, 0x1034, 90.0f, -90.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 27, 0x1035, 90.0f, -90.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 28, 0x1036, 90.0f, -90.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 29, 0x1037, 90.0f, -90.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 30, 0x1038, 90.0f, -90.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 31, 0x1039, 90.0f, -90.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 32, 0x103A, 90.0f, -90.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 33, 0x103B, 90.0f, -90.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 34, 0x103C, 90.0f, -90.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 35, 0x103D, 90.0f, -90.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 36, 0x1040, 90.0f, -90.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 37, 0x1041, 90.0f, -90.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 38, 0x1059, 200.0f, -300.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 39, 0x1060, 200.0f, -300.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 40, 0x10BF, 100.0f, 0.0f, nullptr, 0, 0),
};
// Unsigned samples, with the upper limit before the lower one. The number in a row repeats its
// position, and U_S(i) below picks rows by position, so a row put in the middle means renumbering
// the later rows and their uses in g_astMiniLiGroupSigs; one added at the end does not. The limits
// leave room for what the group writes: PresenceBits decides bits 0 to 11 of 0x1012, together at
// most 4095 against 65535, and OverVoltage writes 0 or 1 to 0x1058.
const SigSampleRowU kSampU[] = {
    SIG_SAMPLE_ROW(kSampU,  0, 0x1005, 1u, 0u, "AV 0 14706", 0, 0),
    SIG_SAMPLE_ROW(kSampU,  1, 0x1006, 1u, 0u, "AV 0 14703", 0, 0),
    SIG_SAMPLE_ROW(kSampU,  2, 0x1007, 1u, 0u, "ALEQSI6 0EQSI7 0", 0, 0),
    SIG_SAMPLE_ROW(kSampU,  3, 0x1010, 100u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU,  4, 0x1012, 65535u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU,  5, 0x1013, 2u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU,  6, 0x1014, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU,  7, 0x101A, 1u, 0u, "EQAV 0 14701 1", 0, 0),
    SIG_SAMPLE_ROW(kSampU,  8, 0x103E, 16u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU,  9, 0x1055, 4u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 10, 0x1057, 1u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 11, 0x1058, 1u, 0u, nullptr, 0, 0),
};
// The alarm summaries over the modules, in rows without limits. BatterySummaries writes 0 or 1 to
// each and takes the ids from the first column of kSummaries, so an id changed here has to change
// there as well. The row type is that of kSampU, but the row macro differs, and N_S(i) fetches
// from this array.
const SigSampleRowU kSampNl[] = {
    SIG_SAMPLE_ROW_NL(kSampNl, 0, 0x1008, nullptr, 0, 0),
    SIG_SAMPLE_ROW_NL(kSampNl, 1, 0x1009, nullptr, 0, 0),
    SIG_SAMPLE_ROW_NL(kSampNl, 2, 0x100A, nullptr, 0, 0),
    SIG_SAMPLE_ROW_NL(kSampNl, 3, 0x100B, nullptr, 0, 0),
};
// Of the last three numbers in a row, the first lies within the range given by the other two,
// upper bound before lower: 0x2031 has 480 between 5 and 1000. The ids 0x20D0 to 0x20DB must stay
// consecutive, because OverVoltage adds the input's index to 0x20D0 and to 0x1032; for index 3,
// 0x20D3 decides whether 0x1035 is looked at. The upper bounds of 0x201A and 0x201E, 6 and 4, are
// the very values RelayControl compares with, so lowering them would shut those states out.
const SigSetRowU kSetU[] = {
    SIG_SET_ROW(kSetU,  0, 0x20D0, 5, 1u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSetU,  1, 0x20D1, 5, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSetU,  2, 0x20D2, 5, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSetU,  3, 0x20D3, 5, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSetU,  4, 0x20D4, 5, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSetU,  5, 0x20D5, 5, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSetU,  6, 0x20D6, 5, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSetU,  7, 0x20D7, 5, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSetU,  8, 0x20D8, 5, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSetU,  9, 0x20D9, 5, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSetU, 10, 0x20DA, 5, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSetU, 11, 0x20DB, 5, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSetU, 12, 0x2006, 5, 1u, 2u, 0u, nullptr),
    SIG_SET_ROW(kSetU, 13, 0x2007, 5, 1u, 8u, 0u, nullptr),
    SIG_SET_ROW(kSetU, 14, 0x211F, 5, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSetU, 15, 0x200B, 5, 2u, 3u, 0u, nullptr),
    SIG_SET_ROW(kSetU, 16, 0x200C, 3, 1u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSetU, 17, 0x2056, 6, 1u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSetU, 18, 0x202E, 5, 1u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSetU, 19, 0x202F, 5, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSetU, 20, 0x2031, 5, 480u, 1000u, 5u, nullptr),
    SIG_SET_ROW(kSetU, 21, 0x2016, 5, 15u, 3600u, 0u, nullptr),
    SIG_SET_ROW(kSetU, 22, 0x2018, 5, 15u, 3600u, 0u, nullptr),
    SIG_SET_ROW(kSetU, 23, 0x201A, 7, 0u, 6u, 0u, nullptr),
    SIG_SET_ROW(kSetU, 24, 0x201B, 4, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSetU, 25, 0x201C, 4, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSetU, 26, 0x201E, 4, 0u, 4u, 0u, nullptr),
    SIG_SET_ROW(kSetU, 27, 0x2010, 6, 1u, 1u, 1u, nullptr),
    SIG_SET_ROW(kSetU, 28, 0x2011, 4, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSetU, 29, 0x2083, 7, 1262304000u, 0xFFFFFFFFu, 946684800u, nullptr),
};
// Float settings, with the numbers in the same order as in kSetU: 0x2039 has -10 between -35 and
// 20. They take four bytes like the unsigned ones, which is what lets SetSig copy four bytes
// before it looks at the id. No id in this array has a case of its own there, so a write with a
// valid pointer is accepted by the default branch.
const SigSetRowF kSetF[] = {
    SIG_SET_ROW(kSetF,  0, 0x2002, 5, 40.0f, 300.0f, 1.0f, nullptr),
    SIG_SET_ROW(kSetF,  1, 0x2200, 5, 54.0f, 56.5f, 53.5f, nullptr),
    SIG_SET_ROW(kSetF,  2, 0x200A, 5, 0.15f, 0.25f, 0.05f, nullptr),
    SIG_SET_ROW(kSetF,  3, 0x2043, 5, 0.25f, 0.5f, 0.05f, nullptr),
    SIG_SET_ROW(kSetF,  4, 0x2008, 5, 25.0f, 150.0f, 5.0f, nullptr),
    SIG_SET_ROW(kSetF,  5, 0x2009, 5, 300.0f, 3000.0f, 5.0f, nullptr),
    SIG_SET_ROW(kSetF,  6, 0x2030, 5, 43.2f, 47.8f, 35.0f, nullptr),
    SIG_SET_ROW(kSetF,  7, 0x2035, 5, 5.0f, 100.0f, 0.0f, nullptr),
    SIG_SET_ROW(kSetF,  8, 0x2013, 5, 0.05f, 0.25f, 0.05f, nullptr),
    SIG_SET_ROW(kSetF,  9, 0x2036, 5, 51.5f, 53.0f, 37.0f, nullptr),
    SIG_SET_ROW(kSetF, 10, 0x2015, 5, 1.0f, 5.0f, 0.0f, nullptr),
    SIG_SET_ROW(kSetF, 11, 0x2017, 5, 0.5f, 5.0f, 0.0f, nullptr),
    SIG_SET_ROW(kSetF, 12, 0x2019, 5, 0.25f, 0.5f, 0.05f, nullptr),
    SIG_SET_ROW(kSetF, 13, 0x201D, 5, 35.0f, 45.0f, 0.0f, nullptr),
    SIG_SET_ROW(kSetF, 14, 0x2038, 5, 50.0f, 80.0f, 25.0f, nullptr),
    SIG_SET_ROW(kSetF, 15, 0x2039, 5, -10.0f, 20.0f, -35.0f, nullptr),
};

// A count followed directly by the references. The table leaves this file as a const void pointer,
// so the compiler cannot compare this layout with the one its reader expects, and a changed field
// order would build without a warning.
struct MlgRelTable {
    // Kept by hand: a new reference needs this count, the array bound below and the initialiser
    // changed together.
    u32 u32Count;
    // With fewer initialisers than the bound, the remaining entries would be zero and still be
    // covered by the count.
    ExprValueRef astRefs[30];
};
// Each pair is an equipment number and a signal id. The signals under 0 are all in this group's
// own table, and so are the two under 559, which is MINI_LIBATT_GROUP_ID in decimal; those under 1
// are not. The order is part of the data: the strings in the alarm table use SI numbers up to
// SI29, which fits thirty entries counted from zero. Position 18, for instance, is 0x201C, the
// disconnected setting, and SI18 appears in the "BLVD Disconnected" row. Inserting an entry in the
// middle would shift the meaning of all later numbers.
const MlgRelTable kRel = {30, {
    {1, 0x2415}, {1, 0x2022}, {1, 0x2061}, {1, 0x2060}, {1, 0x1184}, {1, 0x1181}, {0, 0x100B}, {0, 0x1009},
    {0, 0x103E}, {1, 0x119A}, {1, 0x2101}, {0, 0x202E}, {0, 0x202F}, {559, 0x2007}, {559, 0x2006}, {0, 0x2030},
    {0, 0x2036}, {0, 0x1012}, {0, 0x201C}, {0, 0x201B}, {0, 0x201E}, {0, 0x1057}, {0, 0x200B}, {0, 0x1013},
    {0, 0x1060}, {0, 0x2038}, {0, 0x1059}, {0, 0x2039}, {1, 0x1185}, {1, 0x1183}}};

}  // namespace

// The id is taken from the row itself, so it is written once and cannot differ from the attributes
// the descriptor points to. The descriptor keeps the row's address, which stays valid because the
// row arrays live as long as the program.
#define F_S(i) {kSampF[i].stAttr.u16SigId, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[i].stAttr}
// Indexes count within one array only: U_S(3) is 0x1010 while F_S(3) is 0x101D. Both compile, so a
// mixed-up macro name silently describes another signal.
#define U_S(i) {kSampU[i].stAttr.u16SigId, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[i].stAttr}
// Same type and size as U_S; only the array differs, with valid indexes 0 to 3.
#define N_S(i) {kSampNl[i].stAttr.u16SigId, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampNl[i].stAttr}
// The kind is what separates settings from samples here; indexes run from 0 to 29.
#define U_SET(i) {kSetU[i].stAttr.u16SigId, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSetU[i].stAttr}
// Indexes run from 0 to 15. Float and unsigned settings are interleaved below: F_SET(13), 0x201D,
// stands between U_SET(25), 0x201C, and U_SET(26), 0x201E.
#define F_SET(i) {kSetF[i].stAttr.u16SigId, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[i].stAttr}

// Each row of the five arrays appears exactly once: 41 + 12 + 4 + 30 + 16 = 103, which is
// MLG_SIG_NUM. One entry too many fails to compile, but one too few compiles and leaves a zeroed
// descriptor at the end, so a new signal needs its row, its entry here and the higher count.
// Sample ids ascend, setting ids do not (0x20DB is followed by 0x2002), so the table as a whole is
// not sorted by id. The row arrays must stay above it, since objects in one source file are
// initialised in the order of their definitions.
const EquipSigDesc g_astMiniLiGroupSigs[MLG_SIG_NUM] = {
    F_S(0),  F_S(1),  F_S(2),  U_S(0),  U_S(1),  U_S(2),  N_S(0),  N_S(1),  N_S(2),  N_S(3),
    U_S(3),  U_S(4),  U_S(5),  U_S(6),  U_S(7),
    F_S(3),  F_S(4),  F_S(5),  F_S(6),  F_S(7),  F_S(8),  F_S(9),  F_S(10), F_S(11), F_S(12),
    F_S(13), F_S(14), F_S(15), F_S(16), F_S(17), F_S(18), F_S(19), F_S(20), F_S(21), F_S(22),
    F_S(23), F_S(24), F_S(25), F_S(26), F_S(27), F_S(28), F_S(29), F_S(30), F_S(31), F_S(32),
    F_S(33), F_S(34), F_S(35), U_S(8),  F_S(36), F_S(37), U_S(9),  U_S(10), U_S(11), F_S(38),
    F_S(39), F_S(40),
    U_SET(0),  U_SET(1),  U_SET(2),  U_SET(3),  U_SET(4),  U_SET(5),  U_SET(6),  U_SET(7),
    U_SET(8),  U_SET(9),  U_SET(10), U_SET(11),
    F_SET(0),  F_SET(1),  F_SET(2),  F_SET(3),  U_SET(12), U_SET(13), F_SET(4),  F_SET(5),
    U_SET(14), U_SET(15), U_SET(16), U_SET(17), U_SET(18), U_SET(19), F_SET(6),  U_SET(20),
    F_SET(7),  F_SET(8),  F_SET(9),  F_SET(10), U_SET(21), F_SET(11), U_SET(22), F_SET(12),
    U_SET(23), U_SET(24), U_SET(25), F_SET(13), U_SET(26), F_SET(14), F_SET(15), U_SET(27),
    U_SET(28), U_SET(29),
};

/* Level in bits 0-1, default enable in bit 3. */
const EquipAlarmDesc g_astMiniLiGroupAlarms[MLG_ALARM_NUM] = {
    {0x396D, 8,  60,  60,  "ALNESI17 0EQSI18 0", nullptr},              /* Battery Fuse Break */
    {0x396E, 9,  0,   0,   "ALEQSI19 1EQSI18 0", nullptr},              /* BLVD Warning */
    {0x396F, 8,  0,   0,   "EQSI18 1", nullptr},                        /* BLVD Disconnected */
    {0x3970, 11, 600, 300, "EQSI20 2", nullptr},                        /* Battery Discharging */
    {0x3971, 9,  60,  60,  "ALEQSI21 1ORNESI22 0NESI23 0", nullptr},    /* Battery Forcibly Connection */
    {0x3972, 10, 250, 60,  "ALORGRSI24SI25ALGRSI24SBSI25 5EQAV 0 14706 1OREQSI2 1EQSI3 1", nullptr},
    {0x3973, 11, 250, 60,  "ALORLNSI26SI27ALLESI26ADSI27 3EQAV 0 14707 1OREQSI2 1EQSI3 1", nullptr},
    {0x3974, 11, 60,  60,  "ALEQSI28 1EQSI2 1", nullptr},               /* Temperature Sensor 1 Missing */
    {0x3975, 11, 60,  60,  "ALEQSI29 1EQSI3 1", nullptr},               /* Temperature Sensor 2 Missing */
    {0x3976, 9,  60,  60,  "ALEQSI28 2EQSI2 1", nullptr},               /* Temperature Sensor 1 Fault */
    {0x3977, 9,  60,  60,  "ALEQSI29 2EQSI3 1", nullptr},               /* Temperature Sensor 2 Fault */
};
/* clang-format on */

const void *const g_pMiniLiGroupRelTable = &kRel;
