/* The rectifier group's signal descriptors, relation table and alarm definitions, in table order. */
#include "ivra_public.h"
#include "psu_group_equip.h"
#include "sig_table_rows.h"

namespace {

// The second argument repeats the row's position and goes to the macro together with the array's
// name, so renumber it when rows move. The maximum comes before the minimum, and a swapped pair
// still compiles.
#define SU(i, id, max, min) SIG_SAMPLE_ROW(kGSampU, i, id, max, min, nullptr, 0, 0)
// The descriptors further down pick these rows by index, not by signal id. A row inserted in the
// middle shifts every later one, and a signal then silently takes its neighbour's limits, so add
// new rows at the end. Only 0x1013 has a minimum other than 0: it runs from 1 to 2, so 0 lies
// outside its range.
const SigSampleRowU kGSampU[] = {
    SU(0, 0x100D, 100000000u, 0u), SU(1, 0x1024, 150u, 0u), SU(2, 0x1005, 100u, 0u), SU(3, 0x1013, 2u, 1u),
    SU(4, 0x1018, 1u, 0u),         SU(5, 0x1019, 1u, 0u),   SU(6, 0x1020, 1u, 0u),   SU(7, 0x1021, 1u, 0u),
    SU(8, 0x1042, 2u, 0u),         SU(9, 0x1004, 32u, 0u),  SU(10, 0x100C, 100u, 0u), SU(11, 0x1011, 100u, 0u),
    SU(12, 0x1015, 100u, 0u),      SU(13, 0x1016, 100u, 0u), SU(14, 0x1017, 100u, 0u), SU(15, 0x1022, 1u, 0u),
    SU(16, 0x1023, 1u, 0u),        SU(17, 0x1032, 1u, 0u),  SU(18, 0x1053, 1u, 0u),  SU(19, 0x1025, 100u, 0u),
    SU(20, 0x1026, 2u, 0u),        SU(21, 0x1027, 100u, 0u), SU(22, 0x1028, 1u, 0u), SU(23, 0x1029, 100u, 0u),
    SU(24, 0x1048, 1u, 0u),        SU(25, 0x105A, 2u, 0u),
};
#undef SU
#define SF(i, id, max, min) SIG_SAMPLE_ROW(kGSampF, i, id, max, min, nullptr, 0, 0)
// Rows are not in id order: 0x1058 sits at index 1 and 0x105B to 0x105D at 10 to 12. Look a row up
// by its id before using its index in a descriptor.
const SigSampleRowF kGSampF[] = {
    SF(0, 0x1001, 20000.0f, 0.0f), SF(1, 0x1058, 20000.0f, 0.0f), SF(2, 0x1002, 1000.0f, 0.0f),
    SF(3, 0x1003, 20000.0f, 0.0f), SF(4, 0x1006, 600.0f, 0.0f),   SF(5, 0x1007, 600.0f, 0.0f),
    SF(6, 0x1008, 600.0f, 0.0f),   SF(7, 0x1009, 10000.0f, 0.0f), SF(8, 0x100A, 10000.0f, 0.0f),
    SF(9, 0x100B, 10000.0f, 0.0f), SF(10, 0x105B, 600.0f, 0.0f),  SF(11, 0x105C, 600.0f, 0.0f),
    SF(12, 0x105D, 600.0f, 0.0f),  SF(13, 0x100F, 10000.0f, 0.0f), SF(14, 0x1014, 200.0f, 0.0f),
    SF(15, 0x105F, 20000.0f, 0.0f),
};
#undef SF
// For signals without limits; neither a maximum nor a minimum is passed.
#define NL(i, id) SIG_SAMPLE_ROW_NL(kGSampNl, i, id, nullptr, 0, 0)
// Unsigned and float signals share this array, for instance 0x1041 as u32 and 0x1046 as float.
// That works because no limit of either type is given here and the value type comes from the
// descriptor alone. A signal that gains limits has to move to the array of its own type.
const SigSampleRowU kGSampNl[] = {
    NL(0, 0x1041), NL(1, 0x1046), NL(2, 0x1012), NL(3, 0x1050), NL(4, 0x1051), NL(5, 0x1052), NL(6, 0x1054),
    NL(7, 0x1055), NL(8, 0x1056), NL(9, 0x1059), NL(10, 0x1060), NL(11, 0x1061), NL(12, 0x1062),
};
#undef NL

// Expressions are in prefix form, an operator followed by its two operands, and SIn stands for
// entry n of kGroupRel, counted from 0. This one reads entry 12, signal 0x1004, and holds while it
// differs from 8, the value the alarm for lost communication with all rectifiers tests for.
const char kNotAllLost[] = "NESI12 8";
// AL wants both of its conditions to hold: 0x2014 below 0x2015 minus 5, and the condition above.
// The defaults 5 and 75 compare 5 with 70 and pass; 70 and 75 fail, as 70 is not below 70. The
// distance of 5 matches the two capacity alarms, which clear at 0x2014 plus 5 and at 0x2015 minus
// 5.
const char kCapacityCond[] = "ALLNSI13SBSI14 5NESI12 8";

// The order is default, maximum, minimum, then the condition, which is nullptr for a setting
// without one.
#define GF(i, id, fl, def, max, min, cond) SIG_SET_ROW(kGSetF, i, id, fl, def, max, min, cond)
// Row 5 has no fixed limits: its maximum is SI11, signal 0x203E, and its minimum SI10, signal
// 0x203D, so its range follows those two settings. With their defaults it is 41.0 to 59.0, and the
// default 53.5 fits. The lower limit can be set to 45.0 at most and the upper to 50.0 at least, so
// the two cannot cross; keep that gap when changing rows 7 and 8.
const SigSetRowF kGSetF[] = {
    GF(0, 0x2034, 7, 53.5f, 58.0f, 48.0f, kNotAllLost),   /* Default Output Volt */
    GF(1, 0x2030, 7, 121.0f, 121.0f, 10.0f, kNotAllLost), /* Maximum Limited Current */
    GF(2, 0x2002, 7, 59.5f, 60.5f, 56.0f, kNotAllLost),   /* Overvoltage Protection Threshold */
    GF(3, 0x2013, 7, 0.2f, 1.0f, 0.05f, nullptr),         /* Min. Redundant Coefficient */
    GF(4, 0x200C, 7, 72.0f, 168.0f, 0.5f, nullptr),       /* Hibernation Stop Duration */
    SIG_SET_ROW_EXPR(kGSetF, 5, 0x2001, 6, 53.5f, "SI11", "SI10", nullptr),   /* Manual Control Voltage */
    GF(6, 0x2003, 6, 121.0f, 121.0f, 1.0f, nullptr),      /* Manual Control Current Limit Coefficient */
    GF(7, 0x203D, 6, 41.0f, 45.0f, 35.0f, nullptr),       /* lower limit of 0x2001 */
    GF(8, 0x203E, 6, 59.0f, 65.0f, 50.0f, nullptr),       /* upper limit of 0x2001 */
};
#undef GF
#define GU(i, id, fl, def, max, min, cond) SIG_SET_ROW(kGSetU, i, id, fl, def, max, min, cond)
// A row whose maximum equals its minimum admits one value and serves as a command: 0x2006 takes
// only 0, while 0x2023, 0x2007 and 0x2009 take only 1. Ids jump between rows, for example from
// 0x2021 at index 30 to 0x2035 at 31, so an index cannot be computed from an id. Both capacity
// rows carry the same condition because a change of either can break the distance between them.
const SigSetRowU kGSetU[] = {
    GU(0, 0x2014, 5, 5u, 150u, 0u, kCapacityCond),   /* High Rectifier Capacity */
    GU(1, 0x2015, 5, 75u, 150u, 0u, kCapacityCond),  /* Low Rectifier Capacity */
    GU(2, 0x2005, 7, 0u, 20u, 0u, kNotAllLost),      /* Sequential Start Interval */
    GU(3, 0x2012, 7, 0u, 1u, 0u, nullptr),           /* Hibernation Enable */
    GU(4, 0x200D, 7, 0u, 2u, 0u, nullptr),           /* Hibernation Mode */
    GU(5, 0x2010, 7, 2u, 100u, 1u, nullptr),         /* Minimum Working Rectifiers */
    GU(6, 0x200F, 7, 7u, 365u, 1u, nullptr),         /* Circulation Period */
    GU(7, 0x200B, 7, 80u, 100u, 50u, nullptr),       /* Best Efficiency Point */
    GU(8, 0x2011, 7, 0u, 2u, 0u, nullptr),           /* Phase Balance */
    GU(9, 0x2033, 5, 1u, 1u, 0u, nullptr),           /* Hibernation Without Battery */
    GU(10, 0x2031, 4, 0u, 3u, 0u, nullptr),          /* Speedup Multiple */
    GU(11, 0x2032, 5, 120u, 120u, 20u, nullptr),     /* Test Duration */
    GU(12, 0x2006, 6, 0u, 0u, 0u, kNotAllLost),      /* Turn on All Rectifiers */
    GU(13, 0x2023, 7, 1u, 1u, 1u, nullptr),          /* Delete Comm. Fail Rectifier Information */
    GU(14, 0x2007, 6, 1u, 1u, 1u, kNotAllLost),      /* Overvoltage Lock Reset */
    GU(15, 0x2008, 7, 0u, 1u, 0u, kNotAllLost),      /* WALK-IN Enable */
    GU(16, 0x2004, 7, 8u, 200u, 8u, kNotAllLost),    /* WALK-IN Time */
    GU(17, 0x2009, 6, 1u, 1u, 1u, nullptr),          /* Clear Rectifier Loss Alarm */
    GU(18, 0x200A, 7, 0u, 400u, 0u, nullptr),        /* expected rectifier count */
    GU(19, 0x2016, 4, 0u, 1u, 0u, nullptr),          /* hibernation active */
    GU(20, 0x2017, 5, 0u, 12u, 0u, nullptr),         /* Rectifier Num */
    GU(21, 0x2018, 5, 0u, 12u, 0u, nullptr), GU(22, 0x2019, 5, 0u, 12u, 0u, nullptr),
    GU(23, 0x201A, 5, 0u, 12u, 0u, nullptr), GU(24, 0x201B, 5, 0u, 12u, 0u, nullptr),
    GU(25, 0x201C, 5, 0u, 12u, 0u, nullptr), GU(26, 0x201D, 5, 0u, 12u, 0u, nullptr),
    GU(27, 0x201E, 5, 0u, 12u, 0u, nullptr), GU(28, 0x201F, 5, 0u, 12u, 0u, nullptr),
    GU(29, 0x2020, 5, 0u, 12u, 0u, nullptr), GU(30, 0x2021, 5, 0u, 12u, 0u, nullptr),
    GU(31, 0x2035, 5, 0u, 12u, 0u, nullptr), GU(32, 0x2036, 5, 0u, 12u, 0u, nullptr),
    GU(33, 0x2022, 5, 1u, 1u, 0u, nullptr),
    GU(34, 0x2024, 6, 0u, 1u, 0u, nullptr),          /* control release */
    GU(35, 0x2025, 4, 255u, 255u, 0u, nullptr), GU(36, 0x2026, 4, 255u, 255u, 0u, nullptr),
    GU(37, 0x2027, 4, 255u, 255u, 0u, nullptr), GU(38, 0x2028, 4, 255u, 255u, 0u, nullptr),
    GU(39, 0x2029, 4, 255u, 255u, 0u, nullptr), GU(40, 0x202A, 4, 255u, 255u, 0u, nullptr),
    GU(41, 0x202B, 4, 255u, 255u, 0u, nullptr), GU(42, 0x202C, 4, 255u, 255u, 0u, nullptr),
    GU(43, 0x202D, 4, 255u, 255u, 0u, nullptr), GU(44, 0x202E, 4, 255u, 255u, 0u, nullptr),
    GU(45, 0x2037, 4, 255u, 255u, 0u, nullptr), GU(46, 0x2038, 4, 255u, 255u, 0u, nullptr),
    GU(47, 0x202F, 6, 0u, 1u, 0u, nullptr),          /* update fault */
    GU(48, 0x2039, 7, 30u, 1000u, 0u, nullptr),
    GU(49, 0x203A, 7, 0u, 1u, 0u, nullptr),          /* Lost Phase Enable */
    GU(50, 0x203B, 6, 0u, 1u, 0u, nullptr),          /* bus re-scan command */
    GU(51, 0x203C, 5, 0u, 1u, 0u, nullptr),
};
#undef GU

// The count stands in front because the table is exported as an untyped pointer, so its length
// cannot be learned from the type.
struct GroupRelTable {
    u32 u32Count;
    // The size has to match the count stored in front. With 27 entries the highest index an
    // expression may use is SI26.
    ExprValueRef astRefs[27];
};
// Expressions address entries by position, so new signals go at the end and the count grows with
// them; an insertion would make every later SIn read another signal. 0x1004, 0x2014 and 0x2015
// appear twice: at 12 to 14 with 3, the group's id, and at 21, 24 and 25 with 0. The setting
// conditions use the first set and the alarms the second, so neither is a spare.
const GroupRelTable kGroupRel = {
    27,
    {{0, 0x100C}, {0, 0x1013}, {0, 0x2012}, {0, 0x1042}, {0, 0x105A}, {0, 0x2031}, {0, 0x1041},
     {0, 0x1005}, {0, 0x1012}, {0, 0x2008}, {0, 0x203D}, {0, 0x203E}, {3, 0x1004}, {3, 0x2014},
     {3, 0x2015}, {0, 0x200A}, {0, 0x1062}, {0, 0x1003}, {0, 0x1001}, {0, 0x1014}, {0, 0x1021},
     {0, 0x1004}, {0, 0x2016}, {0, 0x1024}, {0, 0x2014}, {0, 0x2015}, {0, 0x202F}}};

}  // namespace

// The literal 4 goes into every row, as both types used here, u32 and float, are four bytes wide.
// A signal of another width cannot use this macro.
#define D(id, kind, type, attr) {id, kind, type, 4, attr}
// These short names serve the one table below and are undefined after it, so that they cannot
// clash with other code.
#define SMP SIG_KIND_SAMPLE
#define SET SIG_KIND_SETTING
#define T_U IVRA_TYPE_U32
#define T_F IVRA_TYPE_FLOAT
// The 55 samples and 61 settings have to add up to PSG_SIG_NUM, 116. One row too many fails to
// compile, but a missing one leaves a zeroed descriptor at the end without an error. The type in a
// row must agree with the array it points into, except for kGSampNl, which serves both types.
const EquipSigDesc g_astPsuGroupSigs[PSG_SIG_NUM] = {
    D(0x1001, SMP, T_F, &kGSampF[0].stAttr),  D(0x1058, SMP, T_F, &kGSampF[1].stAttr),
    D(0x100D, SMP, T_U, &kGSampU[0].stAttr),  D(0x1024, SMP, T_U, &kGSampU[1].stAttr),
    D(0x1005, SMP, T_U, &kGSampU[2].stAttr),  D(0x1013, SMP, T_U, &kGSampU[3].stAttr),
    D(0x1018, SMP, T_U, &kGSampU[4].stAttr),  D(0x1019, SMP, T_U, &kGSampU[5].stAttr),
    D(0x1020, SMP, T_U, &kGSampU[6].stAttr),  D(0x1021, SMP, T_U, &kGSampU[7].stAttr),
    D(0x1041, SMP, T_U, &kGSampNl[0].stAttr), D(0x1042, SMP, T_U, &kGSampU[8].stAttr),
    D(0x1046, SMP, T_F, &kGSampNl[1].stAttr), D(0x1012, SMP, T_U, &kGSampNl[2].stAttr),
    D(0x1002, SMP, T_F, &kGSampF[2].stAttr),  D(0x1003, SMP, T_F, &kGSampF[3].stAttr),
    D(0x1004, SMP, T_U, &kGSampU[9].stAttr),  D(0x1006, SMP, T_F, &kGSampF[4].stAttr),
    D(0x1007, SMP, T_F, &kGSampF[5].stAttr),  D(0x1008, SMP, T_F, &kGSampF[6].stAttr),
    D(0x1009, SMP, T_F, &kGSampF[7].stAttr),  D(0x100A, SMP, T_F, &kGSampF[8].stAttr),
    D(0x100B, SMP, T_F, &kGSampF[9].stAttr),  D(0x105B, SMP, T_F, &kGSampF[10].stAttr),
    D(0x105C, SMP, T_F, &kGSampF[11].stAttr), D(0x105D, SMP, T_F, &kGSampF[12].stAttr),
    D(0x100C, SMP, T_U, &kGSampU[10].stAttr), D(0x100F, SMP, T_F, &kGSampF[13].stAttr),
    D(0x1011, SMP, T_U, &kGSampU[11].stAttr), D(0x1014, SMP, T_F, &kGSampF[14].stAttr),
    D(0x1015, SMP, T_U, &kGSampU[12].stAttr), D(0x1016, SMP, T_U, &kGSampU[13].stAttr),
    D(0x1017, SMP, T_U, &kGSampU[14].stAttr), D(0x1022, SMP, T_U, &kGSampU[15].stAttr),
    D(0x1023, SMP, T_U, &kGSampU[16].stAttr), D(0x1032, SMP, T_U, &kGSampU[17].stAttr),
    D(0x1053, SMP, T_U, &kGSampU[18].stAttr), D(0x1025, SMP, T_U, &kGSampU[19].stAttr),
    D(0x1026, SMP, T_U, &kGSampU[20].stAttr), D(0x1027, SMP, T_U, &kGSampU[21].stAttr),
    D(0x1028, SMP, T_U, &kGSampU[22].stAttr), D(0x1029, SMP, T_U, &kGSampU[23].stAttr),
    D(0x1048, SMP, T_U, &kGSampU[24].stAttr), D(0x1050, SMP, T_F, &kGSampNl[3].stAttr),
    D(0x1051, SMP, T_F, &kGSampNl[4].stAttr), D(0x1052, SMP, T_U, &kGSampNl[5].stAttr),
    D(0x1054, SMP, T_F, &kGSampNl[6].stAttr), D(0x1055, SMP, T_F, &kGSampNl[7].stAttr),
    D(0x1056, SMP, T_F, &kGSampNl[8].stAttr), D(0x1059, SMP, T_U, &kGSampNl[9].stAttr),
    D(0x105A, SMP, T_U, &kGSampU[25].stAttr), D(0x105F, SMP, T_F, &kGSampF[15].stAttr),
    D(0x1060, SMP, T_U, &kGSampNl[10].stAttr), D(0x1061, SMP, T_U, &kGSampNl[11].stAttr),
    D(0x1062, SMP, T_U, &kGSampNl[12].stAttr),
    /* settings, in table order */
    D(0x2034, SET, T_F, &kGSetF[0].stAttr),   D(0x2030, SET, T_F, &kGSetF[1].stAttr),
    D(0x2014, SET, T_U, &kGSetU[0].stAttr),   D(0x2015, SET, T_U, &kGSetU[1].stAttr),
    D(0x2005, SET, T_U, &kGSetU[2].stAttr),   D(0x2002, SET, T_F, &kGSetF[2].stAttr),
    D(0x2012, SET, T_U, &kGSetU[3].stAttr),   D(0x200D, SET, T_U, &kGSetU[4].stAttr),
    D(0x2010, SET, T_U, &kGSetU[5].stAttr),   D(0x200F, SET, T_U, &kGSetU[6].stAttr),
    D(0x200B, SET, T_U, &kGSetU[7].stAttr),   D(0x2013, SET, T_F, &kGSetF[3].stAttr),
    D(0x2011, SET, T_U, &kGSetU[8].stAttr),   D(0x2033, SET, T_U, &kGSetU[9].stAttr),
    D(0x200C, SET, T_F, &kGSetF[4].stAttr),   D(0x2031, SET, T_U, &kGSetU[10].stAttr),
    D(0x2032, SET, T_U, &kGSetU[11].stAttr),  D(0x2001, SET, T_F, &kGSetF[5].stAttr),
    D(0x2003, SET, T_F, &kGSetF[6].stAttr),   D(0x2006, SET, T_U, &kGSetU[12].stAttr),
    D(0x2023, SET, T_U, &kGSetU[13].stAttr),  D(0x2007, SET, T_U, &kGSetU[14].stAttr),
    D(0x2008, SET, T_U, &kGSetU[15].stAttr),  D(0x2004, SET, T_U, &kGSetU[16].stAttr),
    D(0x2009, SET, T_U, &kGSetU[17].stAttr),  D(0x200A, SET, T_U, &kGSetU[18].stAttr),
    D(0x2016, SET, T_U, &kGSetU[19].stAttr),  D(0x2017, SET, T_U, &kGSetU[20].stAttr),
    D(0x2018, SET, T_U, &kGSetU[21].stAttr),  D(0x2019, SET, T_U, &kGSetU[22].stAttr),
    D(0x201A, SET, T_U, &kGSetU[23].stAttr),  D(0x201B, SET, T_U, &kGSetU[24].stAttr),
    D(0x201C, SET, T_U, &kGSetU[25].stAttr),  D(0x201D, SET, T_U, &kGSetU[26].stAttr),
    D(0x201E, SET, T_U, &kGSetU[27].stAttr),  D(0x201F, SET, T_U, &kGSetU[28].stAttr),
    D(0x2020, SET, T_U, &kGSetU[29].stAttr),  D(0x2021, SET, T_U, &kGSetU[30].stAttr),
    D(0x2035, SET, T_U, &kGSetU[31].stAttr),  D(0x2036, SET, T_U, &kGSetU[32].stAttr),
    D(0x2022, SET, T_U, &kGSetU[33].stAttr),  D(0x2024, SET, T_U, &kGSetU[34].stAttr),
    D(0x2025, SET, T_U, &kGSetU[35].stAttr),  D(0x2026, SET, T_U, &kGSetU[36].stAttr),
    D(0x2027, SET, T_U, &kGSetU[37].stAttr),  D(0x2028, SET, T_U, &kGSetU[38].stAttr),
    D(0x2029, SET, T_U, &kGSetU[39].stAttr),  D(0x202A, SET, T_U, &kGSetU[40].stAttr),
    D(0x202B, SET, T_U, &kGSetU[41].stAttr),  D(0x202C, SET, T_U, &kGSetU[42].stAttr),
    D(0x202D, SET, T_U, &kGSetU[43].stAttr),  D(0x202E, SET, T_U, &kGSetU[44].stAttr),
    D(0x2037, SET, T_U, &kGSetU[45].stAttr),  D(0x2038, SET, T_U, &kGSetU[46].stAttr),
    D(0x202F, SET, T_U, &kGSetU[47].stAttr),  D(0x2039, SET, T_U, &kGSetU[48].stAttr),
    D(0x203A, SET, T_U, &kGSetU[49].stAttr),  D(0x203B, SET, T_U, &kGSetU[50].stAttr),
    D(0x203C, SET, T_U, &kGSetU[51].stAttr),  D(0x203D, SET, T_F, &kGSetF[7].stAttr),
    D(0x203E, SET, T_F, &kGSetF[8].stAttr),
};
#undef D
#undef SMP
#undef SET
#undef T_U
#undef T_F

// The first expression raises the alarm; the second, where present, clears it at a shifted
// threshold, so a value near the limit does not toggle it. With 0x1014 at 100, 0x2263 needs 0x1003
// minus 0x1001 to be at most 120 and clears from 130. 0x2264 and 0x2265 split the same margin
// while 0x1004 is 2: the first from 130 up, the second up to 120, and between them neither is
// newly raised. The clearing parts are joined by OR, so losing a precondition also clears the
// alarm.
const EquipAlarmDesc g_astPsuGroupAlarms[PSG_ALARM_NUM] = {
    {0x2262, 9, 150, 10, "ALLNSI8SI15EQSI16 1", nullptr},   /* Rectifier Missing */
    {0x2263, 3, 60, 10, "ALALLESBSI17SI18MUSI19 1.2EQSI20 0EQSI16 1",
     "ORORGESBSI17SI18MUSI19 1.3EQSI20 1EQSI16 0"},        /* Insuff. Rdnt. Rects. */
    {0x2264, 2, 50, 50, "ALALALEQSI21 2GESBSI17SI18MUSI19 1.3EQSI20 0EQSI16 1",
     "ORORORNESI21 2LESBSI17SI18MUSI19 1.2EQSI20 1EQSI16 0"},   /* Rect. Fault (Rdnt.) */
    {0x2265, 1, 50, 50, "ALALALEQSI21 2LESBSI17SI18MUSI19 1.2EQSI20 0EQSI16 1",
     "ORORORNESI21 2GESBSI17SI18MUSI19 1.3EQSI20 1EQSI16 0"},   /* Rect Fault(Non-rdnt) */
    {0x2266, 9, 250, 50, "ALEQSI21 4EQSI20 0", nullptr},       /* Multi-Rect. Fault */
    {0x2260, 9, 10, 10, "ALEQSI21 8EQSI20 0", nullptr},        /* All Rects Comm. Fail */
    {0x2268, 3, 30, 10, "EQSI22 1", nullptr},                  /* Rect Hiber Activated */
    {0x2269, 2, 50, 10, "ALLESI23SI24NESI8 0", "ORGESI23ADSI24 5EQSI8 0"},     /* High Rect. Capacity */
    {0x226A, 8, 50, 10, "ALGESI23SI25NESI8 0", "ORLESI23SBSI25 5EQSI8 0"},     /* Low Rect. Capacity */
    {0x2267, 9, 10, 10, "EQSI26 1", nullptr},                  /* Rect. Upgrade Fault */
};

// The struct type is local to this file, hence the void pointer. A const object would have
// internal linkage by default; the extern declaration in the header is what makes this one visible
// to other files.
const void *const g_pPsuGroupRelTable = &kGroupRel;
