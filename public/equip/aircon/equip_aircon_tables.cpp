/* The air conditioner's signal descriptors, operand list, alarm definitions, poll table, value map
 * and settings table. */
#include "equip_aircon.h"
#include "ivra_public.h"
#include "sig_table_rows.h"

namespace {

/* 0x2015 at least 0x2016 + 5 */
const char kHysteresis[] = "GESI3ADSI4 5";

/* clang-format off */
const SigSampleRowU kSampU[] = {
    SIG_SAMPLE_ROW(kSampU, 0, 0x1001, 3u, 1u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 1, 0x1002, 3u, 1u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 2, 0x1007, 10000u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 3, 0x1008, 10000u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 4, 0x1010, 175200u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 5, 0x1011, 175200u, 0u, nullptr, 0, 0),
    SIG_SAMPLE_ROW_NL(kSampU, 6, 0x1012, nullptr, 0, 0),
    SIG_SAMPLE_ROW_NL(kSampU, 7, 0x1013, nullptr, 0, 0),
    SIG_SAMPLE_ROW_NL(kSampU, 8, 0x1015, nullptr, 0, 0),
    SIG_SAMPLE_ROW_NL(kSampU, 9, 0x1016, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampU, 10, 0x1018, 1u, 0u, nullptr, 0, 0),
};
// The first number of a pair is the upper limit and the second the lower, in the unit of the
// decoded value rather than in register counts: register value 235 is divided by 10 and compared
// as 23.5 with 100.0 and -50.0. The _NL rows carry no limits. The second macro argument is the
// row's own place in the array, and g_astAirConSigs picks rows by that place, so 0x1009 must stay
// at index 4. A row put in the middle means renumbering the rows after it and their descriptors.
const SigSampleRowF kSampF[] = {
    SIG_SAMPLE_ROW(kSampF, 0, 0x1003, 100.0f, -50.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW(kSampF, 1, 0x1004, 100.0f, -50.0f, nullptr, 0, 0),
    SIG_SAMPLE_ROW_NL(kSampF, 2, 0x1005, nullptr, 0, 0),
    SIG_SAMPLE_ROW_NL(kSampF, 3, 0x1006, nullptr, 0, 0),
    SIG_SAMPLE_ROW_NL(kSampF, 4, 0x1009, nullptr, 0, 0),
};
// These two signals are described as IVRA_TYPE_RAW, so there is no number to limit and the U32 row
// type merely carries the attributes. The lengths stand in g_astAirConSigs: 0x1014 has five bytes,
// room for a version text such as V007 and a closing zero. 0x1017 has four bytes there, far fewer
// than a label may have; a label of 30 bytes is kept in the label store under the unit's id and is
// not held in the signal value.
const SigSampleRowU kText[] = {
    SIG_SAMPLE_ROW_NL(kText, 0, 0x1014, nullptr, 0, 0),
    SIG_SAMPLE_ROW_NL(kText, 1, 0x1017, nullptr, 0, 0),
};
// After the fourth argument come the default, the upper limit and the lower limit. 0x2001 thus
// starts at 21 and ranges from 21 to 30, the same ten addresses the factory probes, and 0x2013
// starts at 1 and may be 1 or 2. 0x2012 and 0x2018 have 1 in all three places, so their range
// holds a single value. The rows are not sorted by id: 0x2017 stands before 0x2013, and the
// descriptors refer to them by index, so 0x2017 is kSetU[3] and 0x2013 is kSetU[4].
const SigSetRowU kSetU[] = {
    SIG_SET_ROW(kSetU, 0, 0x2001, 2, 21u, 30u, 21u, nullptr),
    SIG_SET_ROW(kSetU, 1, 0x2002, 2, 9600u, 19200u, 9600u, nullptr),
    SIG_SET_ROW(kSetU, 2, 0x2012, 2, 1u, 1u, 1u, nullptr),
    SIG_SET_ROW(kSetU, 3, 0x2017, 4, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSetU, 4, 0x2013, 2, 1u, 2u, 1u, nullptr),
    SIG_SET_ROW(kSetU, 5, 0x2014, 5, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSetU, 6, 0x2018, 6, 1u, 1u, 1u, nullptr),
    SIG_SET_ROW(kSetU, 7, 0x2019, 0, 0u, 1u, 0u, nullptr),
    SIG_SET_ROW(kSetU, 8, 0x201A, 5, 0u, 1u, 0u, nullptr),
};
/* 0x2005's default 255 means "not set yet": the model replaces it at its start */
const SigSetRowF kSetF[] = {
    SIG_SET_ROW(kSetF, 0, 0x2003, 3, 28.0f, 50.0f, 20.0f, nullptr),
    SIG_SET_ROW(kSetF, 1, 0x2004, 2, 3.0f, 10.0f, 1.0f, nullptr),
    SIG_SET_ROW(kSetF, 2, 0x2005, 3, 255.0f, 80.0f, 25.0f, nullptr),
    SIG_SET_ROW(kSetF, 3, 0x2006, 2, -40.0f, 5.0f, -40.0f, nullptr),
    SIG_SET_ROW(kSetF, 4, 0x2007, 2, 60.0f, 60.0f, 58.0f, nullptr),
    SIG_SET_ROW(kSetF, 5, 0x2008, 2, 44.0f, 51.5f, 44.0f, nullptr),
    SIG_SET_ROW(kSetF, 6, 0x2009, 2, 44.0f, 51.5f, 43.2f, nullptr),
    SIG_SET_ROW(kSetF, 7, 0x2010, 2, 0.0f, 5.0f, -40.0f, nullptr),
    SIG_SET_ROW(kSetF, 8, 0x2011, 2, 3.0f, 15.0f, 1.0f, nullptr),
    SIG_SET_ROW(kSetF, 9, 0x2015, 5, 45.0f, 45.0f, 40.0f, kHysteresis),
    SIG_SET_ROW(kSetF, 10, 0x2016, 5, 37.0f, 40.0f, 35.0f, kHysteresis),
};
/* clang-format on */

struct AirConRelTable {
    // Number of entries in use in astRefs. It has to follow the list when an operand is added or
    // removed: with 6 the operands SI0 to SI5 exist, and a condition that names SI6 would have no
    // entry behind it.
    u32 u32Count;
    // The position in this array is the number written after SI in the condition strings, so the
    // order is part of their meaning. SI3 and SI4 in kHysteresis are 0x2015 and 0x2016: the
    // defaults 45 and 37 pass, as 45 is at least 37 + 5, while 41 and 37 would not. SI5 is the bit
    // word 0x1015, which the alarm conditions mask: "NEBLSI5 4096 0" holds while bit 12 is set.
    // Swapping two entries changes the conditions without a compile error.
    ExprValueRef astRefs[6];
};
/* SI0 0x2017, SI1 0x2014, SI2 communication, SI3 0x2015, SI4 0x2016, SI5 the alarm bits */
const AirConRelTable kRel = {6, {{0, 0x2017}, {0, 0x2014}, {0, 0x1016}, {0, 0x2015}, {0, 0x2016}, {0, 0x1015}}};

}  // namespace

// Gives other code the operand list although its type is local to this file. A void pointer
// carries no type, so whoever reads it relies on the layout, the count first and the references
// after it, and the compiler will not notice if the members of AirConRelTable change places. A
// const object at namespace scope has internal linkage unless it was declared extern before, so
// the definition needs that declaration to be visible here. The table has static storage and must
// not be freed.
const void *const g_pAirConRelTable = &kRel;

/* clang-format off */
const EquipSigDesc g_astAirConSigs[AIRCON_SIG_NUM] = {
    {0x1001, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4, &kSampU[0].stAttr},
    {0x1002, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4, &kSampU[1].stAttr},
    {0x1003, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kSampF[0].stAttr},
    {0x1004, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kSampF[1].stAttr},
    {0x1005, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kSampF[2].stAttr},
    {0x1006, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kSampF[3].stAttr},
    {0x1007, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4, &kSampU[2].stAttr},
    {0x1008, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4, &kSampU[3].stAttr},
    {0x1009, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kSampF[4].stAttr},
    {0x1010, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4, &kSampU[4].stAttr},
    {0x1011, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4, &kSampU[5].stAttr},
    {0x1012, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4, &kSampU[6].stAttr},
    {0x1013, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4, &kSampU[7].stAttr},
    {0x1014, SIG_KIND_SAMPLE,  IVRA_TYPE_RAW,   5, &kText[0].stAttr},
    {0x1015, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4, &kSampU[8].stAttr},
    {0x1016, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4, &kSampU[9].stAttr},
    {0x1017, SIG_KIND_SAMPLE,  IVRA_TYPE_RAW,   4, &kText[1].stAttr},
    {0x1018, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4, &kSampU[10].stAttr},
    {0x2001, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[0].stAttr},
    {0x2002, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[1].stAttr},
    {0x2003, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[0].stAttr},
    {0x2004, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[1].stAttr},
    {0x2005, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[2].stAttr},
    {0x2006, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[3].stAttr},
    {0x2007, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[4].stAttr},
    {0x2008, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[5].stAttr},
    {0x2009, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[6].stAttr},
    {0x2010, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[7].stAttr},
    {0x2011, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[8].stAttr},
    {0x2012, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[2].stAttr},
    {0x2017, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[3].stAttr},
    {0x2013, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[4].stAttr},
    {0x2014, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[5].stAttr},
    {0x2015, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[9].stAttr},
    {0x2016, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[10].stAttr},
    {0x2018, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[6].stAttr},
    {0x2019, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[7].stAttr},
    {0x201A, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[8].stAttr},
};

/* Attribute words 9 (major) and 10 (minor), enabled, no delays; the conditions read the bit word 0x1015. */
const EquipAlarmDesc g_astAirConAlarms[AIRCON_ALARM_NUM] = {
    {0x248B,  9, 0, 0, nullptr,            nullptr},
    {0x2486,  9, 0, 0, "NEBLSI5 2 0",      nullptr},   /* Internal Fan Fault */
    {0x2487,  9, 0, 0, "NEBLSI5 4 0",      nullptr},   /* External Fan Fault */
    {0x2489,  9, 0, 0, "NEBLSI5 8 0",      nullptr},   /* Compressor Fault */
    {0x248C, 10, 0, 0, "NEBLSI5 16 0",     nullptr},   /* Cabinet Return Air Temperature Sensor Fault */
    {0x248D,  9, 0, 0, nullptr,            nullptr},
    {0x248E, 10, 0, 0, nullptr,            nullptr},
    {0x248F,  9, 0, 0, nullptr,            nullptr},
    {0x2490,  9, 0, 0, nullptr,            nullptr},
    {0x2491, 10, 0, 0, nullptr,            nullptr},
    {0x2492, 10, 0, 0, nullptr,            nullptr},
    {0x2493, 10, 0, 0, nullptr,            nullptr},
    {0x2494,  9, 0, 0, "NEBLSI5 4096 0",   nullptr},   /* Evaporator Frozen */
    {0x2495,  9, 0, 0, "NEBLSI5 8192 0",   nullptr},   /* Frequent High Pressure */
    {0x248A,  9, 0, 0, "NEBLSI5 16384 0",  nullptr},   /* Communicate Failure */
};

/* {register; count; first value-map entry}, read in this order */
const AirConPollRow g_astAirConPoll[AIRCON_POLL_ROWS] = {
    {0x1000, 1, 0},
    {0x1006, 1, 1},
    {0x1008, 1, 2},
    {0x100C, 1, 3},
    {0x100E, 1, 4},
    {0x1010, 1, 5},
    {0x1012, 1, 6},
    {0x1014, 1, 7},
    {0x1018, 1, 8},
    {0x101C, 2, 9},     /* one 32-bit value */
    {0x1020, 2, 10},    /* one 32-bit value */
    {0x1E1A, 1, 11},
    {0x1E1C, 1, 12},
    {0x0104, 1, 13},
    {0x0300, 9, 14},    /* alarm entries */
    {0x030C, 5, 23},    /* alarm entries */
};

/* {signal or alarm id; scale}: the signals in poll order, then the 14 alarm entries (bit = position) */
const AirConValueRow g_astAirConValues[AIRCON_VALUE_ROWS] = {
    {0x1001, 1.0f},
    {0x1002, 1.0f},
    {0x1003, 10.0f},
    {0x1004, 10.0f},
    {0x1005, 10.0f},
    {0x1006, 10.0f},
    {0x1007, 10.0f},
    {0x1008, 10.0f},
    {0x1009, 10.0f},
    {0x1010, 1.0f},
    {0x1011, 1.0f},
    {0x1012, 1.0f},
    {0x1013, 1.0f},
    {0x1014, 1.0f},
    {0x248B, 1.0f},
    {0x2486, 1.0f},
    {0x2487, 1.0f},
    {0x2489, 1.0f},
    {0x248C, 1.0f},
    {0x248D, 1.0f},
    {0x248E, 1.0f},
    {0x248F, 1.0f},
    {0x2490, 1.0f},
    {0x2491, 1.0f},
    {0x2492, 1.0f},
    {0x2493, 1.0f},
    {0x2494, 1.0f},
    {0x2495, 1.0f},
};

/* {signal; register; scale}: the settings written to the device */
const AirConSetRow g_astAirConSets[AIRCON_SET_ROWS] = {
    {0x2001, 7,      1.0f},
    {0x2003, 10,     10.0f},
    {0x2004, 12,     10.0f},
    {0x2005, 14,     10.0f},
    {0x2006, 16,     10.0f},
    {0x2007, 18,     10.0f},
    {0x2008, 20,     10.0f},
    {0x2009, 22,     10.0f},
    {0x2010, 28,     10.0f},
    {0x2011, 30,     10.0f},
    {0x2012, 0x0200, 1.0f},
    {0x2013, 0x0202, 1.0f},
};
/* clang-format on */
