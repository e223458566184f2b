/* The TCUX's register blocks and maps, signal descriptors, relation table and alarm definitions. */
#include "ivra_public.h"
#include "sig_table_rows.h"
#include "tcux_equip.h"

namespace {

/* clang-format off */
const MbUnitBlock kBlocks[] = {
    {0x0006, 14, 0},
    {0x0003, 1,  2},
    {0x0420, 1,  2},
    {0x0460, 5,  2},
    {0x0300, 5,  1},
    {0x0150, 1,  0},
    {0x0146, 1,  0},
    {0x0100, 2,  0},
    {0x0120, 16, 0},
    {0x0140, 4,  0},
    {0x0160, 8,  0},
    {0x0176, 1,  0},
    {0x0601, 7,  0},
    {0x0620, 3,  0},
    {0x0690, 6,  0},
    {0x06A0, 4,  0},
};

/* register, registers, kind, signal, scale or first bit, invalid on failure */
const MbUnitRegRow kRegs[] = {
    {0x0003, 1,  MBU_U16,  0x1017, 0,  0},
    {0x0006, 14, MBU_TEXT, 0x1001, 0,  0},
    {0x0100, 1,  MBU_S16,  0x1002, 10, 1},
    {0x0101, 1,  MBU_U16,  0x1027, 0,  0},
    {0x0120, 1,  MBU_S16,  0x1003, 10, 1},
    {0x0121, 1,  MBU_U16,  0x1024, 0,  0},
    {0x0126, 4,  MBU_S16,  0x1031, 10, 1},
    {0x012C, 4,  MBU_S16,  0x1041, 10, 1},
    {0x0140, 4,  MBU_U16,  0x1006, 0,  1},
    {0x0146, 1,  MBU_U16,  0x1004, 0,  0},
    {0x0150, 1,  MBU_U16,  0x1010, 0,  0},
    {0x0160, 1,  MBU_U16,  0x1011, 0,  1},
    {0x0161, 1,  MBU_U16,  0x1012, 0,  1},
    {0x0162, 1,  MBU_U16,  0x1013, 0,  1},
    {0x0163, 1,  MBU_U16,  0x1014, 0,  1},
    {0x0164, 2,  MBU_U32,  0x1015, 0,  1},
    {0x0166, 2,  MBU_U32,  0x1016, 0,  1},
    {0x0176, 1,  MBU_U16,  0x1018, 0,  0},
    {0x0620, 1,  MBU_BIT,  0x1022, 0,  0},
    {0x0622, 1,  MBU_BIT,  0x1022, 1,  0},
    {0x0621, 1,  MBU_BIT,  0x1022, 2,  0},
    {0x0605, 1,  MBU_BIT,  0x1022, 3,  0},
    {0x0604, 1,  MBU_BIT,  0x1022, 4,  0},
    {0x0690, 1,  MBU_BIT,  0x1022, 5,  0},
    {0x0607, 1,  MBU_BIT,  0x1022, 6,  0},
    {0x0606, 1,  MBU_BIT,  0x1022, 7,  0},
    {0x0692, 1,  MBU_BIT,  0x1022, 8,  0},
    {0x0691, 1,  MBU_BIT,  0x1022, 9,  0},
    {0x0694, 1,  MBU_BIT,  0x1022, 10, 0},
    {0x0693, 1,  MBU_BIT,  0x1022, 11, 0},
    {0x0601, 1,  MBU_BIT,  0x1022, 12, 0},
    {0x0602, 1,  MBU_BIT,  0x1022, 13, 0},
    {0x0603, 1,  MBU_BIT,  0x1022, 14, 0},
    {0x06A0, 4,  MBU_BIT,  0x1022, 16, 0},
    {0x0695, 1,  MBU_BIT,  0x1022, 20, 0},
    {0x0420, 1,  MBU_S16,  0x2003, 1,  0},
    {0x0460, 1,  MBU_U16,  0x2010, 0,  0},
    {0x0461, 1,  MBU_S16,  0x2011, 10, 0},
    {0x0462, 1,  MBU_S16,  0x2012, 10, 0},
    {0x0463, 1,  MBU_S16,  0x2013, 10, 0},
    {0x0464, 1,  MBU_S16,  0x2014, 10, 0},
    {0x0300, 1,  MBU_U16,  0x2004, 0,  0},
    {0x0301, 1,  MBU_U16,  0x2005, 0,  0},
    {0x0303, 1,  MBU_U16,  0x2009, 0,  0},
    {0x0304, 1,  MBU_U16,  0x200A, 0,  0},
};

/* register, signal, scale, float, the answer ends the request */
const MbUnitSetRow kSets[TCUX_SET_ROWS] = {
    {0x0420, 0x2003, 1,  1, 1},
    {0x0460, 0x2010, 1,  0, 1},
    {0x0461, 0x2011, 10, 1, 1},
    {0x0462, 0x2012, 10, 1, 1},
    {0x0463, 0x2013, 10, 1, 1},
    {0x0464, 0x2014, 10, 1, 1},
    {0x0300, 0x2004, 1,  0, 1},
    {0x0301, 0x2005, 1,  0, 1},
    {0x0303, 0x2009, 1,  0, 1},
    {0x0304, 0x200A, 1,  0, 1},
    {0x0320, 0x2020, 1,  0, 1},
};

// Limits of the float readings, with the higher number first in every row. The second macro
// argument repeats the row's own position, and g_astTcuxSigs points at these rows by index, so a
// row inserted in the middle means renumbering the rows after it and correcting the descriptors as
// well. The two groups of four, 0x1031 to 0x1034 and 0x1041 to 0x1044, are each filled by one
// register row of span 4, and each group shares one pair of limits.
const SigSampleRowF kSampF[] = {
    SIG_SAMPLE_ROW(kSampF, 0,  0x1002, 100.0f, -40.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 1,  0x1003, 100.0f, -40.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 2,  0x1031, 65.0f,  -65.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 3,  0x1032, 65.0f,  -65.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 4,  0x1033, 65.0f,  -65.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 5,  0x1034, 65.0f,  -65.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 6,  0x1041, 90.0f,  -90.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 7,  0x1042, 90.0f,  -90.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 8,  0x1043, 90.0f,  -90.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 9,  0x1044, 90.0f,  -90.0f, nullptr, 0, 0),
};
// Limits of the whole-number readings, higher number first. The 4 for 0x1004 belongs with the four
// signals 0x1006 to 0x1009: StoreU16 compares that count with the position of each of them, so a
// fifth would need a change here, in the register map and in that range test. For 0x1030 the upper
// number is the largest a u32 can hold, so it excludes nothing. Signals 0x1011 and 0x1012 start at
// 1, not 0. 0x1021 has no register row; the unit class writes it itself when the communication
// state changes.
const SigSampleRowU kSampU[] = {
    SIG_SAMPLE_ROW(kSampU, 0,  0x1030, 4294967295u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 1,  0x1040, 6u,      0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 2,  0x1004, 4u,      0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 3,  0x1006, 10000u,  0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 4,  0x1007, 10000u,  0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 5,  0x1008, 10000u,  0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 6,  0x1009, 10000u,  0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 7,  0x1010, 1u,      0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 8,  0x1011, 3u,      1u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 9,  0x1012, 3u,      1u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 10, 0x1013, 10000u,  0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 11, 0x1014, 10000u,  0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 12, 0x1018, 32768u,  0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 13, 0x1021, 1u,      0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 14, 0x1024, 6u,      0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 15, 0x1025, 256u,    0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 16, 0x1026, 256u,    0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 17, 0x1027, 1u,      0u, nullptr, 0, 0),
};
// Readings declared without a numeric range. They include the two raw signals 0x1001 and 0x1020,
// the two values built from register pairs, 0x1015 and 0x1016, and the bit word 0x1022. That word
// is gathered from many registers: the single-bit rows fill bits 0 to 14 and bit 20, and the row
// at 0x06A0 with first bit 16 and span 4 fills bits 16 to 19. Bit 15 has no source. A limit on the
// word as a number would therefore say little about its single bits.
const SigSampleRowU kSampNl[] = {
    SIG_SAMPLE_ROW_NL(kSampNl, 0, 0x1001, nullptr, 0, 0),
    SIG_SAMPLE_ROW_NL(kSampNl, 1, 0x1015, nullptr, 0, 0),
    SIG_SAMPLE_ROW_NL(kSampNl, 2, 0x1016, nullptr, 0, 0),
    SIG_SAMPLE_ROW_NL(kSampNl, 3, 0x1017, nullptr, 0, 0),
    SIG_SAMPLE_ROW_NL(kSampNl, 4, 0x1020, nullptr, 0, 0),
    SIG_SAMPLE_ROW_NL(kSampNl, 5, 0x1022, nullptr, 0, 0),
};
// Whole-number settings. In every row the first of the three unsigned numbers lies between the
// third and the second, as in 50, 100, 0 for 0x200A, and a new row should keep to that. Where all
// three are 1, as for 0x2020 and 0x2021, 1 is the only value between them. Six of these signals
// have a row in kSets with the float flag at 0 and so reach a register. For 0x2021 SetSig only
// starts the removal countdown, and 0x2001 and 0x2022 are written by the unit class itself.
const SigSetRowU kSetU[] = {
    SIG_SET_ROW(kSetU, 0,  0x2023, 4, 0u,     2u,     0u,     nullptr),
    SIG_SET_ROW(kSetU, 1,  0x2001, 2, 31u,    40u,    31u,    nullptr),
    SIG_SET_ROW(kSetU, 2,  0x2002, 2, 9600u,  19200u, 9600u,  nullptr),
    SIG_SET_ROW(kSetU, 3,  0x2004, 2, 0u,     1u,     0u,     nullptr),
    SIG_SET_ROW(kSetU, 4,  0x2005, 2, 1u,     2u,     1u,     nullptr),
    SIG_SET_ROW(kSetU, 5,  0x2006, 2, 0u,     1u,     0u,     nullptr),
    SIG_SET_ROW(kSetU, 6,  0x2009, 2, 0u,     1u,     0u,     nullptr),
    SIG_SET_ROW(kSetU, 7,  0x200A, 2, 50u,    100u,   0u,     nullptr),
    SIG_SET_ROW(kSetU, 8,  0x2010, 2, 1u,     2u,     0u,     nullptr),
    SIG_SET_ROW(kSetU, 9,  0x2020, 2, 1u,     1u,     1u,     nullptr),
    SIG_SET_ROW(kSetU, 10, 0x2021, 6, 1u,     1u,     1u,     nullptr),
    SIG_SET_ROW(kSetU, 11, 0x2022, 0, 0u,     1u,     0u,     nullptr),
    SIG_SET_ROW(kSetU, 12, 0x2031, 5, 1u,     1u,     0u,     nullptr),
    SIG_SET_ROW(kSetU, 13, 0x2032, 5, 1u,     1u,     0u,     nullptr),
    SIG_SET_ROW(kSetU, 14, 0x2033, 5, 0u,     1u,     0u,     nullptr),
    SIG_SET_ROW(kSetU, 15, 0x2034, 5, 0u,     1u,     0u,     nullptr),
};
// Float settings, with the three numbers in the same relation as in kSetU: for 0x2003, 50 lies
// between 25 and 80. A signal listed here needs IVRA_TYPE_FLOAT in its descriptor and, if it has a
// row in kSets, the float flag set there; 0x2003 and 0x2011 to 0x2014 are the five that do. The
// lowest number among the four mode temperatures is 27, far above 0. SetSig depends on that
// distance, because it takes a raw 0 in a pending pair to mean that the value has not arrived yet.
const SigSetRowF kSetF[] = {
    SIG_SET_ROW(kSetF, 0, 0x2003, 2, 50.0f,  80.0f,    25.0f, nullptr),
    SIG_SET_ROW(kSetF, 1, 0x2007, 2, 45.0f,  45.0f,    40.0f, nullptr),
    SIG_SET_ROW(kSetF, 2, 0x2008, 2, 37.0f,  40.0f,    35.0f, nullptr),
    SIG_SET_ROW(kSetF, 3, 0x2011, 2, 38.0f,  50.0f,    35.0f, nullptr),
    SIG_SET_ROW(kSetF, 4, 0x2012, 2, 33.0f,  45.0f,    27.0f, nullptr),
    SIG_SET_ROW(kSetF, 5, 0x2013, 2, 38.0f,  50.0f,    38.0f, nullptr),
    SIG_SET_ROW(kSetF, 6, 0x2014, 2, 33.0f,  45.0f,    33.0f, nullptr),
    SIG_SET_ROW(kSetF, 7, 0x200F, 2, 100.0f, 10000.0f, 5.0f,  nullptr),
};

// The table is handed on as a plain const void pointer, so the compiler cannot check its layout
// for whoever reads it. Changing the order or type of the members would still build here while the
// reader went on expecting the old form.
struct TcuxRelTable {
    // Has to equal the number of filled entries, since the type of the array is lost behind the
    // void pointer.
    u32 u32Count;
    // The array has a fixed size: fewer initialisers leave zeroed entries at the end, and more
    // than 16 do not compile.
    ExprValueRef astRefs[16];
};
// The count is written by hand and matches the 16 references that follow it. Counted from zero,
// entries 13, 14 and 15 are 0x1021, 0x1022 and 0x1018, the three signals that FailureUpdate sets
// to a definite value instead of marking them invalid. Each signal named here also has a
// descriptor in g_astTcuxSigs. Add new references at the end and raise both the count and the
// array size, so that the existing entries keep their positions.
const TcuxRelTable kRel = {16, {{0, 0x1027}, {0, 0x1004}, {0, 0x1010}, {0, 0x2004}, {0, 0x2006}, {0, 0x2009},
                                {0, 0x2010}, {0, 0x2007}, {0, 0x2008}, {0, 0x2011}, {0, 0x2012}, {0, 0x2013},
                                {0, 0x2014}, {0, 0x1021}, {0, 0x1022}, {0, 0x1018}}};

}  // namespace

// Ties the tables together for the engine, and the CTcux constructor passes it to the base class.
// The block and register counts come from sizeof and follow the tables by themselves, but the set
// rows use TCUX_SET_ROWS: if a row is removed without lowering that number, the array keeps 11
// entries and the last one is all zero. FailureUpdate walks the register rows and SetSig the set
// rows by these counts, and SetSig passes the row index on to SendSingleWrite, so that index must
// refer to this same table.
const MbUnitMaps g_stTcuxMaps = {kBlocks, sizeof(kBlocks) / sizeof(kBlocks[0]), kRegs, sizeof(kRegs) / sizeof(kRegs[0]),
                                 kSets, TCUX_SET_ROWS, 28, 0};
// A const object at namespace scope is normally private to its source file. The extern
// declarations in tcux_equip.h, included above, are what make this pointer and the tables around
// it visible to the unit class, so that include must stay.
const void *const g_pTcuxRelTable = &kRel;

// One descriptor per signal, 58 in all: 34 samples from the three sample tables and 24 settings
// from the two setting tables, each attribute row used once. The id here must equal the id in the
// attribute row it points at, because the link is made by index alone; kSampU[2], for example, has
// to be the row of 0x1004. The fourth column is the size in bytes: 4 for each number, and 28 for
// the text 0x1001, which is read from 14 registers of two bytes. The entries are not sorted by id,
// so a lookup cannot assume that order.
const EquipSigDesc g_astTcuxSigs[TCUX_SIG_NUM] = {
    {0x1001, SIG_KIND_SAMPLE,  IVRA_TYPE_RAW,   28,  &kSampNl[0].stAttr},
    {0x1002, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4,   &kSampF[0].stAttr},
    {0x1003, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4,   &kSampF[1].stAttr},
    {0x1030, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4,   &kSampU[0].stAttr},
    {0x1031, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4,   &kSampF[2].stAttr},
    {0x1032, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4,   &kSampF[3].stAttr},
    {0x1033, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4,   &kSampF[4].stAttr},
    {0x1034, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4,   &kSampF[5].stAttr},
    {0x1040, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4,   &kSampU[1].stAttr},
    {0x1004, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4,   &kSampU[2].stAttr},
    {0x1006, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4,   &kSampU[3].stAttr},
    {0x1007, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4,   &kSampU[4].stAttr},
    {0x1008, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4,   &kSampU[5].stAttr},
    {0x1009, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4,   &kSampU[6].stAttr},
    {0x1010, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4,   &kSampU[7].stAttr},
    {0x1011, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4,   &kSampU[8].stAttr},
    {0x1012, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4,   &kSampU[9].stAttr},
    {0x1013, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4,   &kSampU[10].stAttr},
    {0x1014, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4,   &kSampU[11].stAttr},
    {0x1015, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4,   &kSampNl[1].stAttr},
    {0x1016, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4,   &kSampNl[2].stAttr},
    {0x1017, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4,   &kSampNl[3].stAttr},
    {0x1018, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4,   &kSampU[12].stAttr},
    {0x1020, SIG_KIND_SAMPLE,  IVRA_TYPE_RAW,   500, &kSampNl[4].stAttr},
    {0x1021, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4,   &kSampU[13].stAttr},
    {0x1022, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4,   &kSampNl[5].stAttr},
    {0x1024, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4,   &kSampU[14].stAttr},
    {0x1025, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4,   &kSampU[15].stAttr},
    {0x1026, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4,   &kSampU[16].stAttr},
    {0x1027, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4,   &kSampU[17].stAttr},
    {0x1041, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4,   &kSampF[6].stAttr},
    {0x1042, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4,   &kSampF[7].stAttr},
    {0x1043, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4,   &kSampF[8].stAttr},
    {0x1044, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4,   &kSampF[9].stAttr},
    {0x2023, SIG_KIND_SETTING, IVRA_TYPE_U32,   4,   &kSetU[0].stAttr},
    {0x2001, SIG_KIND_SETTING, IVRA_TYPE_U32,   4,   &kSetU[1].stAttr},
    {0x2002, SIG_KIND_SETTING, IVRA_TYPE_U32,   4,   &kSetU[2].stAttr},
    {0x2003, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4,   &kSetF[0].stAttr},
    {0x2004, SIG_KIND_SETTING, IVRA_TYPE_U32,   4,   &kSetU[3].stAttr},
    {0x2005, SIG_KIND_SETTING, IVRA_TYPE_U32,   4,   &kSetU[4].stAttr},
    {0x2006, SIG_KIND_SETTING, IVRA_TYPE_U32,   4,   &kSetU[5].stAttr},
    {0x2007, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4,   &kSetF[1].stAttr},
    {0x2008, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4,   &kSetF[2].stAttr},
    {0x2009, SIG_KIND_SETTING, IVRA_TYPE_U32,   4,   &kSetU[6].stAttr},
    {0x200A, SIG_KIND_SETTING, IVRA_TYPE_U32,   4,   &kSetU[7].stAttr},
    {0x2010, SIG_KIND_SETTING, IVRA_TYPE_U32,   4,   &kSetU[8].stAttr},
    {0x2011, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4,   &kSetF[3].stAttr},
    {0x2012, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4,   &kSetF[4].stAttr},
    {0x2013, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4,   &kSetF[5].stAttr},
    {0x2014, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4,   &kSetF[6].stAttr},
    {0x2020, SIG_KIND_SETTING, IVRA_TYPE_U32,   4,   &kSetU[9].stAttr},
    {0x2021, SIG_KIND_SETTING, IVRA_TYPE_U32,   4,   &kSetU[10].stAttr},
    {0x2022, SIG_KIND_SETTING, IVRA_TYPE_U32,   4,   &kSetU[11].stAttr},
    {0x200F, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4,   &kSetF[7].stAttr},
    {0x2031, SIG_KIND_SETTING, IVRA_TYPE_U32,   4,   &kSetU[12].stAttr},
    {0x2032, SIG_KIND_SETTING, IVRA_TYPE_U32,   4,   &kSetU[13].stAttr},
    {0x2033, SIG_KIND_SETTING, IVRA_TYPE_U32,   4,   &kSetU[14].stAttr},
    {0x2034, SIG_KIND_SETTING, IVRA_TYPE_U32,   4,   &kSetU[15].stAttr},
};

/* Level in bits 0-1, default enable in bit 3; generate and clear delays in tenths of a second. */
const EquipAlarmDesc g_astTcuxAlarms[TCUX_ALARM_NUM] = {
    {0x2971, 9,  10,  0,  "EQSI13 1",           nullptr},   /* battery cabinet communication failure */
    {0x2972, 10, 0,   0,  nullptr,              nullptr},
    {0x2973, 9,  0,   0,  "NEBLSI14 2 0",       nullptr},   /* battery temperature sensor fault */
    {0x2974, 11, 0,   0,  "NEBLSI14 4 0",       nullptr},   /* battery temperature sensor missing */
    {0x2975, 9,  10,  0,  "NEBLSI14 65536 0",   nullptr},   /* fan 1 fault */
    {0x2976, 9,  10,  0,  "NEBLSI14 131072 0",  nullptr},   /* fan 2 fault */
    {0x2977, 9,  10,  0,  "NEBLSI14 262144 0",  nullptr},   /* fan 3 fault */
    {0x2978, 9,  10,  0,  "NEBLSI14 524288 0",  nullptr},   /* fan 4 fault */
    {0x297B, 11, 0,   0,  nullptr,              nullptr},
    {0x297C, 10, 0,   0,  "NEBLSI14 16 0",      nullptr},   /* battery cabinet high temperature */
    {0x297D, 9,  0,   0,  "NEBLSI14 256 0",     nullptr},   /* indoor return vent temperature sensor fault */
    {0x297E, 9,  0,   0,  nullptr,              nullptr},
    {0x297F, 8,  0,   0,  nullptr,              nullptr},
    {0x2980, 11, 0,   0,  "NEBLSI14 1024 0",    nullptr},   /* outdoor temperature sensor fault */
    {0x2981, 11, 0,   0,  nullptr,              nullptr},
    {0x2982, 10, 10,  0,  "NEBLSI15 16 0",      nullptr},   /* cabinet return air temperature sensor fault */
    {0x2983, 9,  10,  0,  "NEBLSI15 2 0",       nullptr},   /* internal fan fault */
    {0x2984, 9,  10,  0,  "NEBLSI15 8192 0",    nullptr},   /* frequent high pressure */
    {0x2985, 9,  10,  0,  "NEBLSI15 16384 0",   nullptr},   /* air-conditioner communication failure */
    {0x2986, 9,  10,  0,  "NEBLSI15 4 0",       nullptr},   /* external fan fault */
    {0x2987, 9,  10,  0,  "NEBLSI15 8 0",       nullptr},   /* air-conditioner compressor fault */
    {0x2988, 9,  10,  0,  "NEBLSI15 4096 0",    nullptr},   /* air-conditioner evaporator frozen */
    {0x2989, 9,  0,   0,  "NEBLSI14 4096 0",    nullptr},   /* door alarm */
    {0x298A, 8,  0,   0,  nullptr,              nullptr},
    {0x298B, 8,  0,   0,  nullptr,              nullptr},
    {0x298C, 9,  0,   0,  "NEBLSI14 64 0",      nullptr},   /* battery cabinet temperature sensor fault */
    {0x298D, 11, 0,   0,  nullptr,              nullptr},
    {0x298E, 8,  100, 10, nullptr,              nullptr},
    {0x298F, 8,  100, 10, nullptr,              nullptr},
    {0x2990, 8,  100, 10, nullptr,              nullptr},
    {0x2991, 8,  100, 10, nullptr,              nullptr},
    {0x2994, 11, 100, 10, nullptr,              nullptr},
    {0x2995, 11, 100, 10, nullptr,              nullptr},
    {0x2996, 11, 100, 10, nullptr,              nullptr},
    {0x2997, 11, 100, 10, nullptr,              nullptr},
    {0x332D, 9,  10,  0,  "NEBLSI14 1048576 0", nullptr},   /* air conditioner missing */
};
/* clang-format on */
