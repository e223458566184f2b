/*
 * The INFO layouts of the product's YDN commands as node tables: the query,
 * alarm and parameter tables, and the 26-row command table that points into
 * them. Offsets in the comments count INFO bytes of one block.
 */
#include "ivra_ydn.h"

namespace {

// These fill the type field of query, alarm and set entries alike and name the equipment a value
// comes from. That need not be the equipment a block repeats over: the rectifier block of
// 0x41/0x43 also holds BG and GRP signals beside its PSU ones.
constexpr u16 SYS = YDN_EQUIP_TYPE_SYSTEM;
constexpr u16 PSU = YDN_EQUIP_TYPE_PSU;
constexpr u16 GRP = YDN_EQUIP_TYPE_PSU_GROUP;
constexpr u16 BG = YDN_EQUIP_TYPE_BATT_GROUP;
constexpr u16 BS = YDN_EQUIP_TYPE_BATT;
constexpr u16 TCS = YDN_EQUIP_TYPE_TC_SUMMARY;
constexpr u16 FAN = YDN_EQUIP_TYPE_FAN;
// Marks an entry with no signal behind it. The field that otherwise holds the signal or alarm id
// is then the byte to send, as in CONST_LEAF(kC1E, 0x1E).
constexpr u16 K = YDN_CONST_TYPE;

/* One-entry leaves: value type, equipment type, signal (or constant), map. */
#define LEAF(name, vt, type, sig) \
    const YdnSigEntry name##_e[] = {{vt, type, sig, nullptr}}; \
    const YdnSigLeaf name = {1, name##_e}
// The raw value goes out as the code its map gives it. The entry keeps the map's address, so the
// map must be a named object defined above the use. The entry array is called after the leaf with
// _e added, and the last semicolon is left to the place of use.
#define LEAF_MAP(name, type, sig, map) \
    const YdnSigEntry name##_e[] = {{YDN_VT_ENUM, type, sig, &map}}; \
    const YdnSigLeaf name = {1, name##_e}
// A constant is one byte wide, as the offsets show: kC1E is at 17 in kAcAnalog, its 40 blank bytes
// follow from 18, and the next field is at 58.
#define CONST_LEAF(name, value) LEAF(name, 0, K, value)
// Give it an array, not a pointer, for which sizeof would yield a wrong count without an error.
// The cast limits a table to 255 rows: with 256 the count would silently become 0.
#define COUNT(a) static_cast<u8>(sizeof(a) / sizeof((a)[0]))
// A node with a single leaf. The zeros and the null are the block size, the number of indexes in a
// block, the sub-node array and its length, which a repeating node such as index 0 of kQueryNodes
// fills in instead of a leaf. The index is written out because a position without a row still
// takes up blank bytes in an answer.
#define NODE(index, kind, leaf) {index, kind, 0, 0, nullptr, 0, &(leaf)}
// Needed in query tables wherever a blank is one byte wide, since an index left out there counts
// as four. Without BLANK1(23), 0x42/0x46 would grow from 217 to 220 bytes and the fields behind it
// would move by three.
#define BLANK1(index) {index, 9, 1, 0, nullptr, 0, nullptr}

/* ---- shared constants ---- */
CONST_LEAF(kC00, 0x00);
CONST_LEAF(kC01, 0x01);

/* ================= queries ================= */

/* 0x40/0x41, one block of 150 per system instance */
const YdnSigEntry kAcVoltA_e[] = {{YDN_VT_FLOAT, GRP, 0x1006, nullptr}, {YDN_VT_FLOAT, GRP, 0x1002, nullptr}};
// Two signals stand behind one field: offsets 1 and 5 in kAcAnalog leave room for a single float,
// so the entries are alternatives and not two values to send. Its node has kind 17, while the next
// two nodes, with one entry each, have kind 16.
const YdnSigLeaf kAcVoltA = {2, kAcVoltA_e};
LEAF(kAcVoltB, YDN_VT_FLOAT, GRP, 0x1007);
LEAF(kAcVoltC, YDN_VT_FLOAT, GRP, 0x1008);
// Four bytes on the line like a YDN_VT_FLOAT, from 13 to 17 in kAcAnalog, although the value type
// differs. The FAN leaves of 0x42/0x41 use the same type.
LEAF(kAcFreq, YDN_VT_INTFLOAT, SYS, 0x1221);
CONST_LEAF(kC1E, 0x1E);
LEAF(kSys1328, YDN_VT_FLOAT, SYS, 0x1328);
LEAF(kSys1329, YDN_VT_FLOAT, SYS, 0x1329);
// The widths must add up to the 150 stated in node 0 of kQueryNodes: 17 bytes up to index 4, one
// constant, 40 blank, two floats and 84 blank. DATAFLAG and the instance count in front make the
// 152 bytes that the tests expect with one system.
const YdnNode kAcAnalog[] = {
    NODE(0, 2, kC01),             /*   0 */
    NODE(1, 17, kAcVoltA),        /*   1 */
    NODE(2, 16, kAcVoltB),        /*   5 */
    NODE(3, 16, kAcVoltC),        /*   9 */
    NODE(4, 2, kAcFreq),          /*  13 */
    NODE(5, 2, kC1E),             /*  17; 6..15: 40 blank */
    NODE(16, 2, kSys1328),        /*  58 */
    NODE(17, 2, kSys1329),        /*  62; 18..38: 84 blank */
};

/* 0x40/0x46: 21 bytes */
LEAF(kSys2109, YDN_VT_FLOAT, SYS, 0x2109);
LEAF(kSys2110, YDN_VT_FLOAT, SYS, 0x2110);

/* 0x41/0x41: one block of 57 per rectifier */
LEAF(kSys1101, YDN_VT_FLOAT, SYS, 0x1101);
LEAF(kRect1008, YDN_VT_FLOAT, PSU, 0x1008);
CONST_LEAF(kC0D, 0x0D);
LEAF(kGrp2003, YDN_VT_FLOAT, GRP, 0x2003);
LEAF(kRect1003, YDN_VT_FLOAT, PSU, 0x1003);
LEAF(kRect1011, YDN_VT_FLOAT, PSU, 0x1011);
// Five fields of 17 bytes and 40 blank bytes make the 57 of a block. The float of query node 8
// goes out once ahead of the blocks, so three rectifiers give 1 DATAFLAG + 4 + 1 count + 3 x 57 =
// 177 bytes.
const YdnNode kRectAnalog[] = {
    NODE(0, 2, kRect1008),        /*  0 */
    NODE(1, 2, kC0D),             /*  4 */
    NODE(2, 2, kGrp2003),         /*  5 */
    NODE(3, 2, kRect1003),        /*  9; 4: 4 blank */
    NODE(5, 2, kRect1011),        /* 17; 6..14: 36 blank */
};

/* 0x41/0x43: one block of 20 per rectifier */
const YdnEnumEntry kMapDirect01[] = {{0, 0x00}, {1, 0x01}};
// The number of pairs is written by hand and has to follow the array. A pair is the raw value,
// then the code on the line: this map passes 0 and 1 through, and kInverse01 swaps them.
const YdnEnumMap kDirect01 = {2, kMapDirect01};
const YdnEnumEntry kMapInverse01[] = {{0, 0x01}, {1, 0x00}};
const YdnEnumMap kInverse01 = {2, kMapInverse01};
const YdnEnumEntry kMapBattState[] = {{0, 0x00}, {1, 0x01}, {5, 0x02}};
// Raw 0, 1 and 5 become 0, 1 and 2; raw 2, 3 and 4 have no pair. Another state needs a pair of its
// own and a higher count here.
const YdnEnumMap kBattState = {3, kMapBattState};
const YdnEnumEntry kMapGrp2008[] = {{0, 0x83}, {1, 0x00}};
// Here raw 0 is the value with a nonzero code, 0x83, and raw 1 gives 0x00. kGrp1048Map runs the
// other way, raw 1 giving 0x84, so the two maps cannot stand in for each other.
const YdnEnumMap kGrp2008Map = {2, kMapGrp2008};
const YdnEnumEntry kMapGrp1048[] = {{1, 0x84}, {0, 0x00}};
const YdnEnumMap kGrp1048Map = {2, kMapGrp1048};
LEAF_MAP(kRect1009, PSU, 0x1009, kDirect01);
LEAF_MAP(kRect1014, PSU, 0x1014, kInverse01);
LEAF_MAP(kBg202D, BG, 0x202D, kBattState);
CONST_LEAF(kC10, 0x10);
LEAF_MAP(kGrp2008, GRP, 0x2008, kGrp2008Map);
LEAF_MAP(kGrp1048, GRP, 0x1048, kGrp1048Map);
// Twenty one-byte positions, which is why the 14 blank ones are spelled out. Left as gaps they
// would take 56 bytes, and the block would be 62 long instead of the 20 given in query node 10.
const YdnNode kRectStatus[] = {
    NODE(0, 2, kRect1009), NODE(1, 2, kRect1014), NODE(2, 2, kBg202D), NODE(3, 2, kC10),
    BLANK1(4), BLANK1(5), BLANK1(6),
    NODE(7, 2, kGrp2008), NODE(8, 2, kGrp1048),
    BLANK1(9), BLANK1(10), BLANK1(11), BLANK1(12), BLANK1(13), BLANK1(14), BLANK1(15), BLANK1(16), BLANK1(17),
    BLANK1(18), BLANK1(19),
};

/* 0x41/0xE1: one block of 21 per rectifier */
LEAF(kRect1002, YDN_VT_U8, PSU, 0x1002);
LEAF(kRect100C, YDN_VT_TEXT20, PSU, 0x100C);
// One byte and a 20-byte text make the 21 of a block. This command has no DATAFLAG, so its answer
// opens with the rectifier count: three rectifiers give 03 first and 1 + 3 x 21 = 64 bytes in all.
// The tests wait on that first byte before they check lengths.
const YdnNode kRectIdentity[] = {NODE(0, 2, kRect1002), NODE(1, 2, kRect100C)};

/* 0x42/0x41: one block of 231 + 4 x BattNum per system instance */
LEAF(kSys1102, YDN_VT_FLOAT, SYS, 0x1102);
const YdnSigEntry kBattCurrents_e[] = {
    {YDN_VT_FLOAT, BG, 0x10A0, nullptr}, {YDN_VT_FLOAT, BG, 0x10A1, nullptr}, {YDN_VT_FLOAT, BG, 0x10A2, nullptr},
    {YDN_VT_FLOAT, BG, 0x10A3, nullptr}, {YDN_VT_FLOAT, BG, 0x10A4, nullptr}, {YDN_VT_FLOAT, BG, 0x10A5, nullptr},
};
// Six entries are the most this field can send; the BattNum byte ahead of them tells how many
// floats follow. With BattNum 2 the field is 1 + 2 x 4 = 9 bytes, and R in the offsets of
// kDcAnalog is 17.
const YdnSigLeaf kBattCurrents = {6, kBattCurrents_e};
CONST_LEAF(kC37, 0x37);
LEAF(kBg1029, YDN_VT_FLOAT, BG, 0x1029);
LEAF(kBg1003, YDN_VT_FLOAT, BG, 0x1003);
LEAF(kBg1004, YDN_VT_FLOAT, BG, 0x1004);
LEAF(kBg1005, YDN_VT_FLOAT, BG, 0x1005);
LEAF(kBg1006, YDN_VT_FLOAT, BG, 0x1006);
LEAF(kBg1007, YDN_VT_FLOAT, BG, 0x1007);
LEAF(kBg1008, YDN_VT_FLOAT, BG, 0x1008);
LEAF(kBg10CB, YDN_VT_FLOAT, BG, 0x10CB);
LEAF(kBg10CC, YDN_VT_FLOAT, BG, 0x10CC);
LEAF(kBg10CD, YDN_VT_FLOAT, BG, 0x10CD);
LEAF(kBg10CE, YDN_VT_FLOAT, BG, 0x10CE);
LEAF(kBg10CF, YDN_VT_FLOAT, BG, 0x10CF);
LEAF(kBg10D0, YDN_VT_FLOAT, BG, 0x10D0);
LEAF(kBg1060, YDN_VT_FLOAT, BG, 0x1060);
LEAF(kSys1113, YDN_VT_FLOAT, SYS, 0x1113);
LEAF(kTcs1001, YDN_VT_FLOAT, TCS, 0x1001);
LEAF(kTcs1002, YDN_VT_FLOAT, TCS, 0x1002);
LEAF(kSys1114, YDN_VT_FLOAT, SYS, 0x1114);
LEAF(kFan1002, YDN_VT_INTFLOAT, FAN, 0x1002);
LEAF(kFan1004, YDN_VT_INTFLOAT, FAN, 0x1004);
LEAF(kFan1006, YDN_VT_INTFLOAT, FAN, 0x1006);
LEAF(kFan1008, YDN_VT_INTFLOAT, FAN, 0x1008);
LEAF(kSys132A, YDN_VT_FLOAT, SYS, 0x132A);
LEAF(kBg10FC, YDN_VT_FLOAT, BG, 0x10FC);
// The 231 in query node 12 is the length without any battery float: 9 bytes up to and including
// BattNum, and 222 from R on. With six floats a block has 255 bytes. The tests read BattNum at
// INFO byte 10, behind DATAFLAG, count and two floats, so a field added ahead of node 2 would
// break them.
const YdnNode kDcAnalog[] = {
    NODE(0, 2, kSys1101),         /* 0 */
    NODE(1, 2, kSys1102),         /* 4 */
    NODE(2, 18, kBattCurrents),   /* 8: BattNum, then BattNum floats; R = 9 + 4 BattNum */
    NODE(3, 2, kC00),             /* R+0 */
    NODE(4, 2, kC37),             /* R+1 */
    NODE(5, 2, kBg1029),          /* R+2; 6..11: 24 blank */
    NODE(12, 2, kBg1003), NODE(13, 2, kBg1004), NODE(14, 2, kBg1005), NODE(15, 2, kBg1006),   /* R+30 */
    NODE(16, 2, kBg1007), NODE(17, 2, kBg1008), NODE(18, 2, kBg10CB), NODE(19, 2, kBg10CC),
    NODE(20, 2, kBg10CD), NODE(21, 2, kBg10CE), NODE(22, 2, kBg10CF), NODE(23, 2, kBg10D0),
    NODE(24, 2, kBg1060),         /* R+78; 25..29: 20 blank */
    NODE(30, 2, kSys1113),        /* R+102 */
    NODE(31, 2, kTcs1001), NODE(32, 2, kTcs1002), NODE(33, 2, kSys1114),   /* 34, 35: 8 blank */
    NODE(36, 2, kFan1002),        /* R+126 */
    NODE(37, 2, kFan1004), NODE(38, 2, kFan1006), NODE(39, 2, kFan1008),   /* 40..47: 32 blank */
    NODE(48, 2, kSys132A),        /* R+174 */
    NODE(49, 2, kBg10FC),         /* R+178; 50..59: 40 blank */
};

/* 0x42/0x46: 217 bytes, top-level nodes 13..82 */
LEAF(kSys2111, YDN_VT_FLOAT, SYS, 0x2111);
LEAF(kSys2112, YDN_VT_FLOAT, SYS, 0x2112);
CONST_LEAF(kC43, 0x43);
LEAF(kBg200B, YDN_VT_U8, BG, 0x200B);
LEAF(kBg2057, YDN_VT_U8, BG, 0x2057);
LEAF(kBg201C, YDN_VT_U8, BG, 0x201C);
// One 16-bit signal goes out as two one-byte fields, the high byte at the lower index: 0x0102 is
// sent as 01 02. The signals 0x2053 and 0x200C are split in the same way. The set table takes each
// of the three as one U16 value, so the two tables have to change together.
LEAF(kBg201EHigh, YDN_VT_HIGH, BG, 0x201E);
LEAF(kBg201ELow, YDN_VT_LOW, BG, 0x201E);
LEAF(kBg2053High, YDN_VT_HIGH, BG, 0x2053);
LEAF(kBg2053Low, YDN_VT_LOW, BG, 0x2053);
LEAF(kBg200CHigh, YDN_VT_HIGH, BG, 0x200C);
LEAF(kBg200CLow, YDN_VT_LOW, BG, 0x200C);
// There is no high-byte field beside this one, so the answer carries a single byte of the signal.
// Command type 0xC7 of 0x42/0x48 sets the same signal from one byte.
LEAF(kBg2001Low, YDN_VT_LOW, BG, 0x2001);
LEAF(kBg2043, YDN_VT_FLOAT, BG, 0x2043);
LEAF(kBg2038, YDN_VT_FLOAT, BG, 0x2038);
LEAF(kBg2039, YDN_VT_FLOAT, BG, 0x2039);
LEAF(kSys2145, YDN_VT_FLOAT, SYS, 0x2145);
LEAF(kSys2146, YDN_VT_FLOAT, SYS, 0x2146);
LEAF(kSys2147, YDN_VT_FLOAT, SYS, 0x2147);
LEAF(kSys2148, YDN_VT_FLOAT, SYS, 0x2148);
LEAF(kBg200A, YDN_VT_FLOAT, BG, 0x200A);
LEAF(kBg2007, YDN_VT_FLOAT, BG, 0x2007);
LEAF(kBg2006, YDN_VT_FLOAT, BG, 0x2006);
LEAF(kBg2030, YDN_VT_FLOAT, BG, 0x2030);
LEAF(kBg2036, YDN_VT_FLOAT, BG, 0x2036);
LEAF(kSys2104, YDN_VT_FLOAT, SYS, 0x2104);
LEAF(kSys2105, YDN_VT_FLOAT, SYS, 0x2105);
LEAF(kSys2154, YDN_VT_FLOAT, SYS, 0x2154);
LEAF(kSys2155, YDN_VT_FLOAT, SYS, 0x2155);
LEAF(kBg211E, YDN_VT_FLOAT, BG, 0x211E);
LEAF(kBg2020, YDN_VT_FLOAT, BG, 0x2020);
LEAF(kBg2021, YDN_VT_FLOAT, BG, 0x2021);
LEAF(kBg200F, YDN_VT_FLOAT, BG, 0x200F);
LEAF(kBg2011, YDN_VT_FLOAT, BG, 0x2011);

/* 0xE1/0x81: 1 byte */
const YdnEnumEntry kMapSys2101[] = {{1, 0xE1}, {0, 0xE0}};
// The codes are the command types that set the signal through 0xE1/0x80. Sending E1 there writes 1
// by set node 63, and 0xE1/0x81 then reads raw 1 back as E1; E0 does the same for 0. A change to
// either side has to be made in both.
const YdnEnumMap kSys2101Map = {2, kMapSys2101};
LEAF_MAP(kSys2101, SYS, 0x2101, kSys2101Map);

/* 0xE1/0x90: 24 bytes */
LEAF_MAP(kGrp2012, GRP, 0x2012, kInverse01);
LEAF(kGrp2010, YDN_VT_U8, GRP, 0x2010);
LEAF(kGrp200FHigh, YDN_VT_HIGH, GRP, 0x200F);
LEAF(kGrp200FLow, YDN_VT_LOW, GRP, 0x200F);
LEAF(kGrp200B, YDN_VT_U8, GRP, 0x200B);

/* The query table, top-level nodes by index (a missing index is 4 blank bytes). */
const YdnNode kQueryNodes[] = {
    {0, 1, 150, 39, kAcAnalog, COUNT(kAcAnalog), nullptr},   /* 0x40/0x41 */
    /* 1: 0x40/0x43 has its fixed answer */
    NODE(2, 2, kSys2109),         /* 0x40/0x46: 0 */
    NODE(3, 2, kSys2110),         /* 4; 4..6: 12 blank */
    NODE(7, 2, kC00),             /* 20 */
    NODE(8, 2, kSys1101),         /* 0x41/0x41 */
    {9, 7, 57, 15, kRectAnalog, COUNT(kRectAnalog), nullptr},
    {10, 7, 20, 20, kRectStatus, COUNT(kRectStatus), nullptr},       /* 0x41/0x43 */
    {11, 7, 21, 2, kRectIdentity, COUNT(kRectIdentity), nullptr},    /* 0x41/0xE1 */
    {12, 1, 231, 60, kDcAnalog, COUNT(kDcAnalog), nullptr},          /* 0x42/0x41 */
    NODE(13, 2, kSys2111),        /* 0x42/0x46: 0 */
    NODE(14, 2, kSys2112),        /* 4 */
    NODE(15, 2, kC43),            /* 8 */
    NODE(16, 2, kBg200B), NODE(17, 2, kBg2057), NODE(18, 2, kBg201C),               /* 9 */
    NODE(19, 2, kBg201EHigh), NODE(20, 2, kBg201ELow),                               /* 12 */
    NODE(21, 2, kBg2053High), NODE(22, 2, kBg2053Low), BLANK1(23),                  /* 14 */
    NODE(24, 2, kBg200CHigh), NODE(25, 2, kBg200CLow), NODE(26, 2, kBg2001Low),     /* 17; 27, 28: 8 blank */
    BLANK1(29),                   /* 28 */
    NODE(30, 2, kSys2111), NODE(31, 2, kSys2112), NODE(32, 2, kBg2043), NODE(33, 2, kBg2038),   /* 29 */
    NODE(34, 2, kBg2039), NODE(35, 2, kSys2145), NODE(36, 2, kSys2146), NODE(37, 2, kSys2147),
    NODE(38, 2, kSys2148), NODE(39, 2, kBg200A), NODE(40, 2, kBg2007), NODE(41, 2, kBg2006),
    NODE(42, 2, kBg2030), NODE(43, 2, kBg2036), NODE(44, 2, kSys2104), NODE(45, 2, kSys2105),
    NODE(46, 2, kSys2154), NODE(47, 2, kSys2155),                                   /* 97; 48..51: 16 blank */
    NODE(52, 2, kBg211E), NODE(53, 2, kBg2020), NODE(54, 2, kBg2021), NODE(55, 2, kBg200F),     /* 117 */
    NODE(56, 2, kBg2011),         /* 133 */
    BLANK1(57), BLANK1(58), BLANK1(59), BLANK1(60), BLANK1(61), BLANK1(62), BLANK1(63), BLANK1(64),
                                  /* 137; 65..82: 72 blank */
    NODE(83, 2, kSys2101),        /* 0xE1/0x81 */
    NODE(84, 2, kGrp2012), NODE(85, 2, kGrp2010), NODE(86, 2, kGrp200FHigh), NODE(87, 2, kGrp200FLow),  /* 0xE1/0x90 */
    NODE(88, 2, kGrp200B),        /* 4 */
    BLANK1(89), BLANK1(90), BLANK1(91),   /* 5..7; 92..95: 16 blank */
};
// The count is of rows, not of indexes, and the two part early: array position 1 already holds
// index 2. A node has to be found by its index field. The commands share this one run of indexes,
// so renumbering a node also touches the ranges in the command descriptors.
const YdnNodeTable kQueryTable = {COUNT(kQueryNodes), kQueryNodes};

/* ================= alarms ================= */
/* One-entry alarm leaves: equipment type, alarm id, code (an absent index is 1 blank byte). */
#define ALM(name, type, alarm, code) \
    const u32 name##_c = code; \
    const YdnAlarmEntry name##_e[] = {{3, type, alarm, &name##_c}}; \
    const YdnAlarmLeaf name = {1, name##_e}
// Two alarms report through the same byte with a code each: in kA02BF, alarm 0x02BF stands for
// 0xB0 and 0x02C0 for 0xB1. The codes are named constants because an entry holds a pointer to its
// code, and at namespace scope they live as long as the program.
#define ALM2(name, type, a1, c1, a2, c2) \
    const u32 name##_c1 = c1; \
    const u32 name##_c2 = c2; \
    const YdnAlarmEntry name##_e[] = {{3, type, a1, &name##_c1}, {3, type, a2, &name##_c2}}; \
    const YdnAlarmLeaf name = {2, name##_e}
// The byte to send sits in the alarm id field and the code pointer is null, so whatever reads the
// entry has to look for K in the type before it follows the pointer.
#define ALM_CONST(name, value) \
    const YdnAlarmEntry name##_e[] = {{3, K, value, nullptr}}; \
    const YdnAlarmLeaf name = {1, name##_e}

// Alarm tables need these beside the constants of the queries because their leaves have a layout
// of their own. NODE takes the address of either sort, so a query leaf put into an alarm table by
// mistake still compiles.
ALM_CONST(kA00, 0x00);
ALM_CONST(kA01, 0x01);
ALM_CONST(kA12, 0x12);
ALM_CONST(kA97, 0x97);

/* 0x40/0x44: 28 bytes per system instance */
const u32 kCode1 = 0x01, kCode2 = 0x02, kCode3 = 0x03;
const YdnAlarmEntry kAcPhaseA_e[] = {
    {3, SYS, 0x0613, &kCode2}, {3, SYS, 0x0616, &kCode1}, {3, SYS, 0x061F, &kCode3}, {3, SYS, 0x0610, &kCode2},
    {3, SYS, 0x0611, &kCode1}, {3, SYS, 0x2821, &kCode1}, {3, SYS, 0x281E, &kCode2}, {3, SYS, 0x281B, &kCode3},
};
// Eight alarms share three codes, so the code does not tell which alarm is behind it: 0x0613,
// 0x0610 and 0x281E all stand for 0x02. Alarms 0x0610 and 0x0611 are listed here and not in the
// next two leaves. The count is written by hand and must match the array.
const YdnAlarmLeaf kAcPhaseA = {8, kAcPhaseA_e};
const YdnAlarmEntry kAcPhaseB_e[] = {
    {3, SYS, 0x0614, &kCode2}, {3, SYS, 0x0617, &kCode1}, {3, SYS, 0x0620, &kCode3},
    {3, SYS, 0x2822, &kCode1}, {3, SYS, 0x281F, &kCode2}, {3, SYS, 0x281C, &kCode3},
};
const YdnAlarmLeaf kAcPhaseB = {6, kAcPhaseB_e};
const YdnAlarmEntry kAcPhaseC_e[] = {
    {3, SYS, 0x0615, &kCode2}, {3, SYS, 0x0618, &kCode1}, {3, SYS, 0x0621, &kCode3},
    {3, SYS, 0x2823, &kCode1}, {3, SYS, 0x2820, &kCode2}, {3, SYS, 0x281D, &kCode3},
};
const YdnAlarmLeaf kAcPhaseC = {6, kAcPhaseC_e};
ALM(kA006C, SYS, 0x006C, 0x81);
ALM(kA060E, SYS, 0x060E, 0x84);
// Fields and gaps are both one byte in an alarm table, so index and byte offset are the same
// number. That is why the node of this table gives 28 both as block size and as number of indexes,
// where kAcAnalog has 150 and 39.
const YdnNode kAcAlarms[] = {
    NODE(0, 2, kA01), NODE(1, 2, kAcPhaseA), NODE(2, 2, kAcPhaseB), NODE(3, 2, kAcPhaseC),   /* 4: blank */
    NODE(5, 2, kA00), NODE(6, 2, kA12), NODE(7, 2, kA006C),                                  /* 8..10: blank */
    NODE(11, 2, kA060E),                                                                     /* 12..27: blank */
};

/* 0x41/0x44: 20 bytes per rectifier */
ALM(kA0644, PSU, 0x0644, 0x01);
ALM(kA0642, PSU, 0x0642, 0x80);
ALM(kA0643, PSU, 0x0643, 0x81);
// Four rows serve a block of 20 bytes: indexes 4..19 go out blank because alarm node 1 states 20
// indexes.
const YdnNode kRectAlarms[] = {NODE(0, 2, kA0644), NODE(1, 2, kA12), NODE(2, 2, kA0642), NODE(3, 2, kA0643)};

/* 0x42/0x44: 154 bytes per system instance */
ALM2(kA27A9, SYS, 0x27A9, 0x01, 0x27A8, 0x02);
ALM(kA01A4, SYS, 0x01A4, 0x81);
ALM(kA27B9, SYS, 0x27B9, 0x82);
// Makes six leaves for one alarm id with the codes base + 1 to base + 6; base itself is not among
// them. The three uses below give 0x83..0x88, 0x8F..0x94 and 0x95..0x9A. The leaves of one use
// differ in nothing but the code, so the string they stand for has to come from the node kind that
// STRING_NODES sets.
#define STRING_ALARMS(name, alarm, base) \
    ALM(name##1, BS, alarm, base + 1); ALM(name##2, BS, alarm, base + 2); ALM(name##3, BS, alarm, base + 3); \
    ALM(name##4, BS, alarm, base + 4); ALM(name##5, BS, alarm, base + 5); ALM(name##6, BS, alarm, base + 6)
STRING_ALARMS(kA2A06_, 0x2A06, 0x82);
STRING_ALARMS(kA2A0C_, 0x2A0C, 0x8E);
STRING_ALARMS(kA2A12_, 0x2A12, 0x94);
ALM(kA02C1, BG, 0x02C1, 0x89);
ALM(kA2775, BG, 0x2775, 0x9B);
ALM(kA2777, BG, 0x2777, 0x9C);
ALM(kA2774, SYS, 0x2774, 0x9D);
ALM(kA2276, SYS, 0x2276, 0x9E);
ALM(kA2278, SYS, 0x2278, 0x9F);
ALM(kA2279, SYS, 0x2279, 0xA0);
ALM(kA2A05, BG, 0x2A05, 0xAA);
ALM(kA2A2F, BG, 0x2A2F, 0xAB);
ALM(kA02E0, BG, 0x02E0, 0xAE);
ALM(kA2A04, BG, 0x2A04, 0xAF);
ALM2(kA02BF, BG, 0x02BF, 0xB0, 0x02C0, 0xB1);
ALM2(kA277A, BG, 0x277A, 0xB2, 0x2A2C, 0xB3);
ALM2(kA277C, BG, 0x277C, 0xB4, 0x29E0, 0xB5);
ALM2(kA01A0, SYS, 0x01A0, 0xBE, 0x01A1, 0xBF);
ALM2(kA2782, SYS, 0x2782, 0xC0, 0x2783, 0xC1);
ALM2(kA01A2, SYS, 0x01A2, 0xC6, 0x01A3, 0xC7);
ALM2(kA277E, SYS, 0x277E, 0xC8, 0x277F, 0xC9);
ALM(kA17CA, SYS, 0x17CA, 0xCE);
ALM(kA17B6, SYS, 0x17B6, 0xCF);
ALM(kA17C0, SYS, 0x17C0, 0xD0);
ALM(kA283D, SYS, 0x283D, 0xD2);
ALM(kA283E, SYS, 0x283E, 0xD3);
ALM(kA283F, SYS, 0x283F, 0xD4);
ALM(kA2840, SYS, 0x2840, 0xD5);
ALM(kA2841, SYS, 0x2841, 0xD6);
ALM(kA2842, SYS, 0x2842, 0xD7);
ALM(kA26E6, FAN, 0x26E6, 0xDE);
ALM(kA26E7, FAN, 0x26E7, 0xDF);
ALM(kA26E8, FAN, 0x26E8, 0xE0);
ALM(kA26E9, FAN, 0x26E9, 0xE1);
ALM(kA26E2, TCS, 0x26E2, 0xEA);
ALM2(kA26DE, TCS, 0x26DE, 0xED, 0x26E0, 0xEE);
ALM2(kA26DF, TCS, 0x26DF, 0xEF, 0x26E1, 0x80);
// Kinds 19 to 24 belong to leaves 1 to 6, and this pairing ties a code to its string. Six indexes
// in a row must be free from the first: the use at 18 fills 18..23 and the next begins at 24.
#define STRING_NODES(first, name) \
    NODE(first, 19, name##1), NODE(first + 1, 20, name##2), NODE(first + 2, 21, name##3), \
    NODE(first + 3, 22, name##4), NODE(first + 4, 23, name##5), NODE(first + 5, 24, name##6)
// Positions do not follow the codes, so both have to be right. For string 2, alarm 0x2A0C is at
// byte 19 of the block with code 0x8E + 2 = 0x90; in the first block that is INFO byte 21 counted
// from 0, behind DATAFLAG and count.
const YdnNode kDcAlarms[] = {
    NODE(0, 2, kA27A9), NODE(1, 2, kA00), NODE(2, 2, kA97), NODE(3, 2, kA01A4),        /* 4: blank */
    NODE(5, 2, kA27B9),
    STRING_NODES(6, kA2A06_),                                                          /* 6..11 */
    NODE(12, 2, kA02C1),                                                               /* 13..17: blank */
    STRING_NODES(18, kA2A0C_),                                                         /* 18..23 */
    STRING_NODES(24, kA2A12_),                                                         /* 24..29 */
    NODE(30, 2, kA2775), NODE(31, 2, kA2777), NODE(32, 2, kA2774), NODE(33, 2, kA2276),
    NODE(34, 2, kA2278), NODE(35, 2, kA2279),                                          /* 36..44: blank */
    NODE(45, 2, kA2A05), NODE(46, 2, kA2A2F),                                          /* 47, 48: blank */
    NODE(49, 2, kA02E0), NODE(50, 2, kA2A04), NODE(51, 2, kA02BF), NODE(52, 2, kA277A),
    NODE(53, 2, kA277C),                                                               /* 54..57: blank */
    NODE(58, 2, kA01A0), NODE(59, 2, kA2782),                                          /* 60, 61: blank */
    NODE(62, 2, kA01A2), NODE(63, 2, kA277E),                                          /* 64, 65: blank */
    NODE(66, 2, kA17CA), NODE(67, 2, kA17B6), NODE(68, 2, kA17C0),                     /* 69: blank */
    NODE(70, 2, kA283D), NODE(71, 2, kA283E), NODE(72, 2, kA283F), NODE(73, 2, kA2840),
    NODE(74, 2, kA2841), NODE(75, 2, kA2842),                                          /* 76..81: blank */
    NODE(82, 2, kA26E6), NODE(83, 2, kA26E7), NODE(84, 2, kA26E8), NODE(85, 2, kA26E9), /* 86..93: blank */
    NODE(94, 2, kA26E2),                                                               /* 95, 96: blank */
    NODE(97, 2, kA26DE), NODE(98, 2, kA26DF),                                          /* 99..153: blank */
};

/* 0xE1/0xF7: 56 bytes, top-level nodes 3..58 */
ALM(kAF000, SYS, 0xF000, 0x81);
ALM(kA2262, GRP, 0x2262, 0x83);
ALM(kA2263, GRP, 0x2263, 0x84);
ALM(kA2266, GRP, 0x2266, 0x85);
ALM(kA2267, GRP, 0x2267, 0x86);
ALM(kA2264, GRP, 0x2264, 0x87);
ALM(kA2265, GRP, 0x2265, 0x88);
ALM(kA2268, GRP, 0x2268, 0x89);
ALM(kA226A, GRP, 0x226A, 0x8A);
ALM(kA2269, GRP, 0x2269, 0x8B);
ALM(kA27AA, SYS, 0x27AA, 0x8C);
ALM(kA27AB, SYS, 0x27AB, 0x8D);
ALM(kA27E3, SYS, 0x27E3, 0x8E);
ALM(kA2A1F, BG, 0x2A1F, 0x8F);
ALM(kA2A20, BG, 0x2A20, 0x90);
ALM(kA27E4, SYS, 0x27E4, 0x91);

// From index 3 on, the rows are single bytes of 0xE1/0xF7, and the offset is the index minus 3:
// node 19 is byte 16. The 39 blank bytes of 20..58 then complete the 56.
const YdnNode kAlarmNodes[] = {
    {0, 12, 28, 28, kAcAlarms, COUNT(kAcAlarms), nullptr},       /* 0x40/0x44 */
    {1, 15, 20, 20, kRectAlarms, COUNT(kRectAlarms), nullptr},   /* 0x41/0x44 */
    {2, 12, 154, 154, kDcAlarms, COUNT(kDcAlarms), nullptr},     /* 0x42/0x44 */
    NODE(3, 2, kAF000),           /* 0xE1/0xF7: 0; 4: blank */
    NODE(5, 2, kA2262), NODE(6, 2, kA2263), NODE(7, 2, kA2266), NODE(8, 2, kA2267), NODE(9, 2, kA2264),
    NODE(10, 2, kA2265), NODE(11, 2, kA2268), NODE(12, 2, kA226A), NODE(13, 2, kA2269),
    NODE(14, 2, kA27AA), NODE(15, 2, kA27AB), NODE(16, 2, kA27E3),
    NODE(17, 2, kA2A1F), NODE(18, 2, kA2A20), NODE(19, 2, kA27E4),   /* 16; 20..58: blank */
};
const YdnNodeTable kAlarmTable = {COUNT(kAlarmNodes), kAlarmNodes};

/* ================= parameters ================= */
const u32 kV0 = 0, kV1 = 1, kV2 = 2;
// The value a YDN_SK_CONST node writes. It comes from the table and not from the INFO, since the
// command type already says what to set: 0x10 of 0x41/0x45 writes 1 to BG 0x2015, and 0x1F writes
// 0. The sense varies by signal, as 0x20 writes 0 to PSU 0x2003 and 0x2F writes 1.
const YdnSetConst kSet0 = {1, &kV0};
const YdnSetConst kSet1 = {1, &kV1};
const YdnSetConst kSet2 = {1, &kV2};
const YdnEnumEntry kMapCode2012[] = {{0, 0x01}, {1, 0x00}};
// Swaps 0 and 1, so it gives the same result read in either direction. 0xE1/0x90 shows the same
// signal through kInverse01, which holds the same pairs: a set with 01 stores 0 and reads back as
// 01. The two maps have to stay alike.
const YdnEnumMap kCode2012 = {2, kMapCode2012};
// Goes in the type field of set nodes 66..77, where six nodes share each command type and the type
// alone does not settle the signal. INFO E1 03 means the third of the six under 0xE1, node 74,
// which writes 1 to 0x2017.
constexpr u16 SYS6 = 3;   /* one of six system signals, by the byte after the command type */

// The value follows the command type in the INFO: four bytes here, which makes the 5 that the rows
// of 0x40/0x48, 0x41/0x80 and 0xE1/0x94 ask for. U8V and U16V take one and two bytes.
#define FLT(i, cmd, type, sig) {i, cmd, YDN_SK_FLOAT, 0, type, sig, nullptr}
#define U8V(i, cmd, type, sig) {i, cmd, YDN_SK_U8, 0, type, sig, nullptr}
#define U16V(i, cmd, type, sig) {i, cmd, YDN_SK_U16, 0, type, sig, nullptr}
// Takes the address of c, so pass one of the named kSet constants and not a number.
#define CST(i, cmd, type, sig, c) {i, cmd, YDN_SK_CONST, 0, type, sig, &c}
#define F2I(i, cmd, type, sig) {i, cmd, YDN_SK_FLOAT_INT, 0, type, sig, nullptr}

// A command type means something only within its command: 0xE1 sets GRP 0x2001 under 0x41/0x80,
// SYS 0x2154 under 0x42/0x48 and SYS 0x2101 under 0xE1/0x80. The index range in the command's
// descriptor keeps them apart, so a new node needs an index inside the range of its own command.
// Indexes 49..61 have no node but lie within the range of 0x42/0x48.
const YdnSetNode kSetNodes[] = {
    /* 0x40/0x48 */
    FLT(0, 0x80, SYS, 0x2109), FLT(1, 0x81, SYS, 0x2110),
    /* 0x41/0x45 */
    CST(5, 0x10, BG, 0x2015, kSet1), CST(6, 0x1F, BG, 0x2015, kSet0),
    CST(7, 0x11, BG, 0x2017, kSet1), CST(8, 0xE4, BG, 0x2017, kSet0),
    CST(9, 0x20, PSU, 0x2003, kSet0), CST(10, 0x2F, PSU, 0x2003, kSet1),
    CST(11, 0xE9, BG, 0x203E, kSet1), CST(12, 0xEA, BG, 0x203E, kSet0),
    /* 0x41/0x80 */
    FLT(13, 0xE0, GRP, 0x2003), FLT(14, 0xE1, GRP, 0x2001), FLT(15, 0xE2, GRP, 0x2002),
    /* 0x42/0x48 */
    FLT(16, 0x80, SYS, 0x2111), FLT(17, 0x81, SYS, 0x2112),
    U8V(18, 0xC0, BG, 0x200B), U8V(19, 0xC1, BG, 0x2057), U8V(20, 0xC2, BG, 0x201C),
    U16V(21, 0xC3, BG, 0x201E), U16V(22, 0xC4, BG, 0x2053), U8V(23, 0xC5, BG, 0x200D),
    U16V(24, 0xC6, BG, 0x200C), U8V(25, 0xC7, BG, 0x2001),
    FLT(26, 0xD1, SYS, 0x2111), FLT(27, 0xD2, SYS, 0x2112), FLT(28, 0xD3, BG, 0x2043), FLT(29, 0xD4, BG, 0x2038),
    FLT(30, 0xD5, BG, 0x2039), FLT(31, 0xD6, SYS, 0x2145), FLT(32, 0xD7, SYS, 0x2146), FLT(33, 0xD8, SYS, 0x2147),
    FLT(34, 0xD9, SYS, 0x2148), FLT(35, 0xDA, BG, 0x200A), FLT(36, 0xDB, BG, 0x2007), FLT(37, 0xDC, BG, 0x2006),
    FLT(38, 0xDD, BG, 0x2030), FLT(39, 0xDE, BG, 0x2036), FLT(40, 0xDF, SYS, 0x2104), FLT(41, 0xE0, SYS, 0x2105),
    FLT(42, 0xE1, SYS, 0x2154), FLT(43, 0xE2, SYS, 0x2155),
    FLT(44, 0xE7, BG, 0x211E), FLT(45, 0xE8, BG, 0x2020), FLT(46, 0xE9, BG, 0x2021), FLT(47, 0xEA, BG, 0x200F),
    FLT(48, 0xEB, BG, 0x2011),
    /* 0xE1/0x80 */
    CST(62, 0xE0, SYS, 0x2101, kSet0), CST(63, 0xE1, SYS, 0x2101, kSet1),
    /* 0xE1/0x84 */
    CST(64, 0xE1, SYS, 0x2133, kSet0), CST(65, 0xE0, SYS, 0x2133, kSet1),
    /* 0xE1/0x85: the n-th of six signals, n = 1..6 */
    CST(66, 0xE0, SYS6, 0x2015, kSet0), CST(67, 0xE0, SYS6, 0x2016, kSet0), CST(68, 0xE0, SYS6, 0x2017, kSet0),
    CST(69, 0xE0, SYS6, 0x2018, kSet0), CST(70, 0xE0, SYS6, 0x2019, kSet0), CST(71, 0xE0, SYS6, 0x201A, kSet0),
    CST(72, 0xE1, SYS6, 0x2015, kSet1), CST(73, 0xE1, SYS6, 0x2016, kSet1), CST(74, 0xE1, SYS6, 0x2017, kSet1),
    CST(75, 0xE1, SYS6, 0x2018, kSet1), CST(76, 0xE1, SYS6, 0x2019, kSet1), CST(77, 0xE1, SYS6, 0x201A, kSet1),
    /* 0xE1/0x91 */
    {78, 0xE1, YDN_SK_ENUM, 0, GRP, 0x2012, &kCode2012},
    U8V(79, 0xE2, GRP, 0x2010), U16V(80, 0xE3, GRP, 0x200F), U8V(81, 0xE4, GRP, 0x200B),
    /* 0xE1/0x92 */
    CST(82, 0xE1, SYS, 0x2166, kSet1), CST(83, 0xE2, GRP, 0x2009, kSet1),
    CST(84, 0xE3, SYS, 0x2149, kSet1), CST(85, 0xE4, BG, 0x205D, kSet2),
    /* 0xE1/0x93 */
    F2I(86, 0xE1, GRP, 0x2014), F2I(87, 0xE2, GRP, 0x2015),
    /* 0xE1/0x94 */
    FLT(88, 0xE0, SYS, 0x2113), FLT(89, 0xE1, SYS, 0x2114), FLT(90, 0xE2, SYS, 0x2150),
    FLT(91, 0xE3, BG, 0x2037), FLT(92, 0xE4, BG, 0x203A),
};
const YdnSetTable kSetTable = {COUNT(kSetNodes), kSetNodes};

/* ================= commands ================= */
constexpr u8 NOFLAG = 6;
// Stands for an answer without a DATAFLAG byte: the 21 bytes of 0x40/0x46 are all nodes. NOFLAG
// does not mean that: 0x42/0x41 has NOFLAG with group 2, and its answer still opens with DATAFLAG.
constexpr u8 NOGROUP = 4;
// The first two numbers are the first index and the one after the last, so {0, 1} is node 0 alone;
// then come the flag, the group and the table the range refers to.
const YdnCmdDesc kD4041 = {0, 1, NOFLAG, 1, &kQueryTable};
// Index 1 has no row in the query table, as the answer's contents are fixed, but flag and group
// still count. A fresh unit answers the first read with DATAFLAG 0x11 and the second with 0x01.
const YdnCmdDesc kD4043 = {1, 2, 1, 1, &kQueryTable};
const YdnCmdDesc kD4044 = {0, 1, 2, 1, &kAlarmTable};
const YdnCmdDesc kD4046 = {2, 8, NOFLAG, NOGROUP, &kQueryTable};
const YdnCmdDesc kD4048 = {0, 2, NOFLAG, NOGROUP, &kSetTable};
const YdnCmdDesc kD4141 = {8, 10, NOFLAG, 3, &kQueryTable};
// The flags 1 to 5 are each given to one status or alarm command. The group goes by CID1: 1 for
// 0x40, 3 for 0x41 and 2 for 0x42, in those descriptors that have one.
const YdnCmdDesc kD4143 = {10, 11, 3, 3, &kQueryTable};
const YdnCmdDesc kD4144 = {1, 2, 4, 3, &kAlarmTable};
const YdnCmdDesc kD4145 = {5, 13, NOFLAG, NOGROUP, &kSetTable};
const YdnCmdDesc kD4180 = {13, 16, NOFLAG, NOGROUP, &kSetTable};
const YdnCmdDesc kD41E1 = {11, 12, NOFLAG, NOGROUP, &kQueryTable};
const YdnCmdDesc kD4241 = {12, 13, NOFLAG, 2, &kQueryTable};
const YdnCmdDesc kD4244 = {2, 3, 5, 2, &kAlarmTable};
const YdnCmdDesc kD4246 = {13, 83, NOFLAG, NOGROUP, &kQueryTable};
const YdnCmdDesc kD4248 = {16, 62, NOFLAG, NOGROUP, &kSetTable};
const YdnCmdDesc kDE181 = {83, 84, NOFLAG, NOGROUP, &kQueryTable};
const YdnCmdDesc kDE180 = {62, 64, NOFLAG, NOGROUP, &kSetTable};
const YdnCmdDesc kDE1F7 = {3, 59, NOFLAG, NOGROUP, &kAlarmTable};
const YdnCmdDesc kDE184 = {64, 66, NOFLAG, NOGROUP, &kSetTable};
const YdnCmdDesc kDE185 = {66, 78, NOFLAG, NOGROUP, &kSetTable};
// The end lies beyond the last row of the table, 91, on purpose of length: 92..95 supply 16 blank
// bytes. Ending at 92 would cut the answer from 24 bytes to 8.
const YdnCmdDesc kDE190 = {84, 96, NOFLAG, NOGROUP, &kQueryTable};
const YdnCmdDesc kDE191 = {78, 82, NOFLAG, NOGROUP, &kSetTable};
const YdnCmdDesc kDE192 = {82, 86, NOFLAG, NOGROUP, &kSetTable};
const YdnCmdDesc kDE193 = {86, 88, NOFLAG, NOGROUP, &kSetTable};
const YdnCmdDesc kDE194 = {88, 93, NOFLAG, NOGROUP, &kSetTable};

}  // namespace

constexpr u8 Q = YDN_CMD_QUERY, S = YDN_CMD_SET, A = YDN_CMD_ALARM, B = YDN_CMD_BATT_LOG;
// For commands whose values differ in width, where no single length fits. It lets a lone command
// type through, yet 0x42/0x48 with just C3 is still answered with RTN 6, because that type needs
// its two value bytes.
constexpr u8 ONE_OR_MORE = YDN_INFO_AT_LEAST_ONE;

// A row is CID1, CID2, kind, INFO length and descriptor. A wrong length is answered with RTN 6, as
// for 0x42/0x41 with empty INFO, and a pair without a row, such as 0x40/0x42, with RTN 4. The
// common commands 0x4D to 0x51 are answered without a row here. The battery log row has a null
// descriptor, its data coming from the log and not from nodes, so its kind must be checked before
// the pointer is used. Fewer rows than YDN_CMD_ROWS would compile and leave zeroed ones at the
// end.
const YdnCmdItem g_astYdnCmdTable[YDN_CMD_ROWS] = {
    {0x40, 0x41, Q, 1, &kD4041},
    {0x40, 0x43, Q, 1, &kD4043},
    {0x40, 0x44, A, 1, &kD4044},
    {0x40, 0x46, Q, 0, &kD4046},
    {0x40, 0x48, S, 5, &kD4048},
    {0x41, 0x41, Q, 0, &kD4141},
    {0x41, 0x43, Q, 0, &kD4143},
    {0x41, 0x44, A, 0, &kD4144},
    {0x41, 0x45, S, 2, &kD4145},
    {0x41, 0x80, S, 5, &kD4180},
    {0x41, 0xE1, Q, 0, &kD41E1},
    {0x42, 0x41, Q, 1, &kD4241},
    {0x42, 0x44, A, 1, &kD4244},
    {0x42, 0x46, Q, 0, &kD4246},
    {0x42, 0x48, S, ONE_OR_MORE, &kD4248},
    {0xE1, 0x81, Q, 0, &kDE181},
    {0xE1, 0x80, S, 1, &kDE180},
    {0xE1, 0xF7, A, 0, &kDE1F7},
    {0xE1, 0x84, S, 1, &kDE184},
    {0xE1, 0x85, S, 2, &kDE185},
    {0xE1, 0x90, Q, 0, &kDE190},
    {0xE1, 0x91, S, ONE_OR_MORE, &kDE191},
    {0xE1, 0x92, S, 1, &kDE192},
    {0xE1, 0x93, S, 5, &kDE193},
    {0xE1, 0x94, S, 5, &kDE194},
    {0xE1, 0x97, B, 1, nullptr},
};
