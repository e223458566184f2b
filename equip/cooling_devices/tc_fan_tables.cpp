/* The fan group's signal descriptors, relation table, alarm rows and performance rows, in table order. */
#include "tc_fan_tables.h"

#include "ivra_public.h"
#include "sig_table_rows.h"

namespace {

const SigSampleRowU kSampU[] = {
    SIG_SAMPLE_ROW(kSampU, 0, 0x1002, 10000u, 0u, nullptr, 0, 0),   /* Fan 1 Speed */
    SIG_SAMPLE_ROW(kSampU, 1, 0x1003, 2u, 0u, nullptr, 0, 0),   /* Fan 1 Status */
    SIG_SAMPLE_ROW(kSampU, 2, 0x1004, 10000u, 0u, nullptr, 0, 0),   /* Fan 2 Speed */
    SIG_SAMPLE_ROW(kSampU, 3, 0x1005, 2u, 0u, nullptr, 0, 0),   /* Fan 2 Status */
    SIG_SAMPLE_ROW(kSampU, 4, 0x1006, 10000u, 0u, nullptr, 0, 0),   /* Fan 3 Speed */
    SIG_SAMPLE_ROW(kSampU, 5, 0x1007, 2u, 0u, nullptr, 0, 0),   /* Fan 3 Status */
    SIG_SAMPLE_ROW(kSampU, 6, 0x1008, 10000u, 0u, nullptr, 0, 0),   /* Fan 4 Speed */
    SIG_SAMPLE_ROW(kSampU, 7, 0x1009, 2u, 0u, nullptr, 0, 0),   /* Fan 4 Status */
    SIG_SAMPLE_ROW(kSampU, 8, 0x1010, 1u, 0u, nullptr, 0, 0),   /* Fan Fault */
};

const SigSetRowU kSetU[] = {
    SIG_SET_ROW(kSetU, 0, 0x2001, 0x1, 4u, 4u, 0u, nullptr),   /* configured fan count */
    SIG_SET_ROW(kSetU, 1, 0x2005, 0x6, 0u, 1u, 0u, nullptr),   /* Fan Control Mode: 1 open loop */
    SIG_SET_ROW(kSetU, 2, 0x2003, 0x0, 50u, 100u, 0u, nullptr),   /* Fan 1&3 Speed Ratio(%) */
    SIG_SET_ROW(kSetU, 3, 0x2004, 0x0, 50u, 100u, 0u, nullptr),   /* Fan 2&4 Speed Ratio(%) */
    SIG_SET_ROW(kSetU, 4, 0x2247, 0x6, 50u, 100u, 0u, nullptr),   /* Fan Speed Ratio: both ratios */
    SIG_SET_ROW(kSetU, 5, 0x2006, 0x1, 5500u, 200000u, 0u, nullptr),   /* maximum speed of fans 1 and 3 */
    SIG_SET_ROW(kSetU, 6, 0x2007, 0x1, 100u, 100u, 0u, nullptr),   /* a percentage the model does not use */
    SIG_SET_ROW(kSetU, 7, 0x2019, 0x1, 0u, 20000u, 0u, nullptr),   /* first curves, fans 1 and 3: s0 */
    SIG_SET_ROW(kSetU, 8, 0x2020, 0x1, 2000u, 20000u, 0u, nullptr),   /* first curves, fans 1 and 3: s1 */
    SIG_SET_ROW(kSetU, 9, 0x2021, 0x1, 5500u, 20000u, 0u, nullptr),   /* first curves, fans 1 and 3: s2 */
    SIG_SET_ROW(kSetU, 10, 0x2022, 0x1, 5500u, 20000u, 0u, nullptr),   /* first curves, fans 1 and 3: s3 */
    SIG_SET_ROW(kSetU, 11, 0x2023, 0x1, 5500u, 20000u, 0u, nullptr),   /* first curves, fans 1 and 3: s4 */
    SIG_SET_ROW(kSetU, 12, 0x2024, 0x1, 5500u, 20000u, 0u, nullptr),   /* first curves, fans 1 and 3: s5 */
    SIG_SET_ROW(kSetU, 13, 0x2035, 0x1, 0u, 20000u, 0u, nullptr),   /* first curves, fans 2 and 4: s0 */
    SIG_SET_ROW(kSetU, 14, 0x2036, 0x1, 2000u, 20000u, 0u, nullptr),   /* first curves, fans 2 and 4: s1 */
    SIG_SET_ROW(kSetU, 15, 0x2037, 0x1, 5500u, 20000u, 0u, nullptr),   /* first curves, fans 2 and 4: s2 */
    SIG_SET_ROW(kSetU, 16, 0x2038, 0x1, 5500u, 20000u, 0u, nullptr),   /* first curves, fans 2 and 4: s3 */
    SIG_SET_ROW(kSetU, 17, 0x2039, 0x1, 5500u, 20000u, 0u, nullptr),   /* first curves, fans 2 and 4: s4 */
    SIG_SET_ROW(kSetU, 18, 0x2040, 0x1, 5500u, 20000u, 0u, nullptr),   /* first curves, fans 2 and 4: s5 */
    SIG_SET_ROW(kSetU, 19, 0x2041, 0x0, 1u, 1u, 0u, nullptr),   /* Hydrogen Emission */
    SIG_SET_ROW(kSetU, 20, 0x2042, 0x1, 180u, 60000u, 0u, nullptr),   /* minimum run time (s) */
    SIG_SET_ROW(kSetU, 21, 0x2243, 0x1, 30u, 60000u, 0u, nullptr),   /* minimum stop time (s) */
    SIG_SET_ROW(kSetU, 22, 0x2244, 0x1, 0u, 1u, 0u, nullptr),   /* work/stop temperatures override the curves */
    SIG_SET_ROW(kSetU, 23, 0x20a0, 0x7, 1u, 1u, 0u, nullptr),   /* Fan Speed1 Performance Enable: 0 records */
    SIG_SET_ROW(kSetU, 24, 0x20a1, 0x7, 1u, 31u, 0u, nullptr),   /* Fan Speed1 Performance Period */
    SIG_SET_ROW(kSetU, 25, 0x20a2, 0x7, 1u, 1u, 0u, nullptr),   /* Fan Speed2 Performance Enable: 0 records */
    SIG_SET_ROW(kSetU, 26, 0x20a3, 0x7, 1u, 31u, 0u, nullptr),   /* Fan Speed2 Performance Period */
    SIG_SET_ROW(kSetU, 27, 0x20a4, 0x7, 1u, 1u, 0u, nullptr),   /* Fan Speed3 Performance Enable: 0 records */
    SIG_SET_ROW(kSetU, 28, 0x20a5, 0x7, 1u, 31u, 0u, nullptr),   /* Fan Speed3 Performance Period */
    SIG_SET_ROW(kSetU, 29, 0x20a6, 0x7, 1u, 1u, 0u, nullptr),   /* Fan Speed4 Performance Enable: 0 records */
    SIG_SET_ROW(kSetU, 30, 0x20a7, 0x7, 1u, 31u, 0u, nullptr),   /* Fan Speed4 Performance Period */
    SIG_SET_ROW(kSetU, 31, 0x2269, 0x1, 0u, 1u, 0u, nullptr),   /* second curve set on */
    SIG_SET_ROW(kSetU, 32, 0x2248, 0x1, 0u, 1u, 0u, nullptr),   /* Curve Select */
    SIG_SET_ROW(kSetU, 33, 0x2253, 0x1, 0u, 20000u, 0u, nullptr),   /* second curves, fans 1 and 3: s0 */
    SIG_SET_ROW(kSetU, 34, 0x2254, 0x1, 1600u, 20000u, 0u, nullptr),   /* second curves, fans 1 and 3: s1 */
    SIG_SET_ROW(kSetU, 35, 0x2255, 0x1, 4000u, 20000u, 0u, nullptr),   /* second curves, fans 1 and 3: s2 */
    SIG_SET_ROW(kSetU, 36, 0x2256, 0x1, 4000u, 20000u, 0u, nullptr),   /* second curves, fans 1 and 3: s3 */
    SIG_SET_ROW(kSetU, 37, 0x2257, 0x1, 4000u, 20000u, 0u, nullptr),   /* second curves, fans 1 and 3: s4 */
    SIG_SET_ROW(kSetU, 38, 0x2258, 0x1, 4000u, 20000u, 0u, nullptr),   /* second curves, fans 1 and 3: s5 */
    SIG_SET_ROW(kSetU, 39, 0x2263, 0x1, 0u, 20000u, 0u, nullptr),   /* second curves, fans 2 and 4: s0 */
    SIG_SET_ROW(kSetU, 40, 0x2264, 0x1, 1600u, 20000u, 0u, nullptr),   /* second curves, fans 2 and 4: s1 */
    SIG_SET_ROW(kSetU, 41, 0x2265, 0x1, 4000u, 20000u, 0u, nullptr),   /* second curves, fans 2 and 4: s2 */
    SIG_SET_ROW(kSetU, 42, 0x2266, 0x1, 4000u, 20000u, 0u, nullptr),   /* second curves, fans 2 and 4: s3 */
    SIG_SET_ROW(kSetU, 43, 0x2267, 0x1, 4000u, 20000u, 0u, nullptr),   /* second curves, fans 2 and 4: s4 */
    SIG_SET_ROW(kSetU, 44, 0x2268, 0x1, 4000u, 20000u, 0u, nullptr),   /* second curves, fans 2 and 4: s5 */
    SIG_SET_ROW(kSetU, 45, 0x2300, 0x1, 0u, 200000u, 0u, nullptr),   /* maximum speed of fans 2 and 4 */
    SIG_SET_ROW(kSetU, 46, 0x2301, 0x1, 0u, 1u, 0u, nullptr),   /* fans 2 and 4 use 0x2300 */
    SIG_SET_ROW(kSetU, 47, 0x2309, 0x1, 0u, 1u, 0u, nullptr),   /* door rule */
};

const SigSetRowF kSetF[] = {
    SIG_SET_ROW(kSetF, 0, 0x2008, 0x1, 55.0f, 100.0f, -50.0f, nullptr),   /* door temperature */
    SIG_SET_ROW(kSetF, 1, 0x2009, 0x1, -20.0f, 100.0f, -50.0f, nullptr),   /* first curves, fans 1 and 3: t0 */
    SIG_SET_ROW(kSetF, 2, 0x2010, 0x1, 0.0f, 100.0f, -50.0f, nullptr),   /* first curves, fans 1 and 3: t1 */
    SIG_SET_ROW(kSetF, 3, 0x2011, 0x1, 40.0f, 100.0f, -50.0f, nullptr),   /* first curves, fans 1 and 3: t2 */
    SIG_SET_ROW(kSetF, 4, 0x2012, 0x1, 55.0f, 100.0f, -50.0f, nullptr),   /* first curves, fans 1 and 3: t3 */
    SIG_SET_ROW(kSetF, 5, 0x2013, 0x1, 55.0f, 100.0f, -50.0f, nullptr),   /* first curves, fans 1 and 3: t4 */
    SIG_SET_ROW(kSetF, 6, 0x2014, 0x1, 55.0f, 100.0f, -50.0f, nullptr),   /* first curves, fans 1 and 3: t5 */
    SIG_SET_ROW(kSetF, 7, 0x2015, 0x1, 55.0f, 100.0f, -50.0f, nullptr),   /* first curves, fans 1 and 3: t6 */
    SIG_SET_ROW(kSetF, 8, 0x2016, 0x1, 55.0f, 100.0f, -50.0f, nullptr),   /* first curves, fans 1 and 3: t7 */
    SIG_SET_ROW(kSetF, 9, 0x2017, 0x1, 60.0f, 100.0f, -50.0f, nullptr),   /* first curves, fans 1 and 3: t8 */
    SIG_SET_ROW(kSetF, 10, 0x2018, 0x1, 65.0f, 100.0f, -50.0f, nullptr),   /* first curves, fans 1 and 3: t9 */
    SIG_SET_ROW(kSetF, 11, 0x2025, 0x1, 33.0f, 100.0f, -50.0f, nullptr),   /* first curves, fans 2 and 4: t0 */
    SIG_SET_ROW(kSetF, 12, 0x2026, 0x1, 40.0f, 100.0f, -50.0f, nullptr),   /* first curves, fans 2 and 4: t1 */
    SIG_SET_ROW(kSetF, 13, 0x2027, 0x1, 40.0f, 100.0f, -50.0f, nullptr),   /* first curves, fans 2 and 4: t2 */
    SIG_SET_ROW(kSetF, 14, 0x2028, 0x1, 55.0f, 100.0f, -50.0f, nullptr),   /* first curves, fans 2 and 4: t3 */
    SIG_SET_ROW(kSetF, 15, 0x2029, 0x1, 55.0f, 100.0f, -50.0f, nullptr),   /* first curves, fans 2 and 4: t4 */
    SIG_SET_ROW(kSetF, 16, 0x2030, 0x1, 55.0f, 100.0f, -50.0f, nullptr),   /* first curves, fans 2 and 4: t5 */
    SIG_SET_ROW(kSetF, 17, 0x2031, 0x1, 55.0f, 100.0f, -50.0f, nullptr),   /* first curves, fans 2 and 4: t6 */
    SIG_SET_ROW(kSetF, 18, 0x2032, 0x1, 55.0f, 100.0f, -50.0f, nullptr),   /* first curves, fans 2 and 4: t7 */
    SIG_SET_ROW(kSetF, 19, 0x2033, 0x1, 60.0f, 100.0f, -50.0f, nullptr),   /* first curves, fans 2 and 4: t8 */
    SIG_SET_ROW(kSetF, 20, 0x2034, 0x1, 65.0f, 100.0f, -50.0f, nullptr),   /* first curves, fans 2 and 4: t9 */
    SIG_SET_ROW(kSetF, 21, 0x2245, 0x1, 35.0f, 50.0f, -20.0f, "GRSI5SI6"),   /* Work Temperature */
    SIG_SET_ROW(kSetF, 22, 0x2246, 0x1, 30.0f, 50.0f, -20.0f, "GRSI5SI6"),   /* Stop Temperature */
    SIG_SET_ROW(kSetF, 23, 0x2249, 0x1, -20.0f, 100.0f, -50.0f, nullptr),   /* second curves, fans 1 and 3: t0 */
    SIG_SET_ROW(kSetF, 24, 0x224a, 0x1, -15.0f, 100.0f, -50.0f, nullptr),   /* second curves, fans 1 and 3: t1 */
    SIG_SET_ROW(kSetF, 25, 0x224b, 0x1, 40.0f, 100.0f, -50.0f, nullptr),   /* second curves, fans 1 and 3: t2 */
    SIG_SET_ROW(kSetF, 26, 0x224c, 0x1, 50.0f, 100.0f, -50.0f, nullptr),   /* second curves, fans 1 and 3: t3 */
    SIG_SET_ROW(kSetF, 27, 0x224d, 0x1, 50.0f, 100.0f, -50.0f, nullptr),   /* second curves, fans 1 and 3: t4 */
    SIG_SET_ROW(kSetF, 28, 0x224e, 0x1, 50.0f, 100.0f, -50.0f, nullptr),   /* second curves, fans 1 and 3: t5 */
    SIG_SET_ROW(kSetF, 29, 0x224f, 0x1, 50.0f, 100.0f, -50.0f, nullptr),   /* second curves, fans 1 and 3: t6 */
    SIG_SET_ROW(kSetF, 30, 0x2250, 0x1, 50.0f, 100.0f, -50.0f, nullptr),   /* second curves, fans 1 and 3: t7 */
    SIG_SET_ROW(kSetF, 31, 0x2251, 0x1, 55.0f, 100.0f, -50.0f, nullptr),   /* second curves, fans 1 and 3: t8 */
    SIG_SET_ROW(kSetF, 32, 0x2252, 0x1, 60.0f, 100.0f, -50.0f, nullptr),   /* second curves, fans 1 and 3: t9 */
    SIG_SET_ROW(kSetF, 33, 0x2259, 0x1, 35.0f, 100.0f, -50.0f, nullptr),   /* second curves, fans 2 and 4: t0 */
    SIG_SET_ROW(kSetF, 34, 0x225a, 0x1, 40.0f, 100.0f, -50.0f, nullptr),   /* second curves, fans 2 and 4: t1 */
    SIG_SET_ROW(kSetF, 35, 0x225b, 0x1, 40.0f, 100.0f, -50.0f, nullptr),   /* second curves, fans 2 and 4: t2 */
    SIG_SET_ROW(kSetF, 36, 0x225c, 0x1, 50.0f, 100.0f, -50.0f, nullptr),   /* second curves, fans 2 and 4: t3 */
    SIG_SET_ROW(kSetF, 37, 0x225d, 0x1, 50.0f, 100.0f, -50.0f, nullptr),   /* second curves, fans 2 and 4: t4 */
    SIG_SET_ROW(kSetF, 38, 0x225e, 0x1, 50.0f, 100.0f, -50.0f, nullptr),   /* second curves, fans 2 and 4: t5 */
    SIG_SET_ROW(kSetF, 39, 0x225f, 0x1, 50.0f, 100.0f, -50.0f, nullptr),   /* second curves, fans 2 and 4: t6 */
    SIG_SET_ROW(kSetF, 40, 0x2260, 0x1, 50.0f, 100.0f, -50.0f, nullptr),   /* second curves, fans 2 and 4: t7 */
    SIG_SET_ROW(kSetF, 41, 0x2261, 0x1, 55.0f, 100.0f, -50.0f, nullptr),   /* second curves, fans 2 and 4: t8 */
    SIG_SET_ROW(kSetF, 42, 0x2262, 0x1, 60.0f, 100.0f, -50.0f, nullptr),   /* second curves, fans 2 and 4: t9 */
};

}  // namespace

const EquipSigDesc g_astFanSigs[TC_FAN_SIG_COUNT] = {
    {0x1002, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4, &kSampU[0].stAttr},
    {0x1003, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4, &kSampU[1].stAttr},
    {0x1004, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4, &kSampU[2].stAttr},
    {0x1005, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4, &kSampU[3].stAttr},
    {0x1006, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4, &kSampU[4].stAttr},
    {0x1007, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4, &kSampU[5].stAttr},
    {0x1008, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4, &kSampU[6].stAttr},
    {0x1009, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4, &kSampU[7].stAttr},
    {0x1010, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4, &kSampU[8].stAttr},
    {0x2001, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[0].stAttr},
    {0x2005, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[1].stAttr},
    {0x2003, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[2].stAttr},
    {0x2004, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[3].stAttr},
    {0x2247, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[4].stAttr},
    {0x2006, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[5].stAttr},
    {0x2007, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[6].stAttr},
    {0x2008, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[0].stAttr},
    {0x2009, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[1].stAttr},
    {0x2010, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[2].stAttr},
    {0x2011, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[3].stAttr},
    {0x2012, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[4].stAttr},
    {0x2013, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[5].stAttr},
    {0x2014, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[6].stAttr},
    {0x2015, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[7].stAttr},
    {0x2016, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[8].stAttr},
    {0x2017, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[9].stAttr},
    {0x2018, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[10].stAttr},
    {0x2019, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[7].stAttr},
    {0x2020, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[8].stAttr},
    {0x2021, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[9].stAttr},
    {0x2022, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[10].stAttr},
    {0x2023, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[11].stAttr},
    {0x2024, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[12].stAttr},
    {0x2025, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[11].stAttr},
    {0x2026, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[12].stAttr},
    {0x2027, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[13].stAttr},
    {0x2028, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[14].stAttr},
    {0x2029, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[15].stAttr},
    {0x2030, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[16].stAttr},
    {0x2031, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[17].stAttr},
    {0x2032, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[18].stAttr},
    {0x2033, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[19].stAttr},
    {0x2034, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[20].stAttr},
    {0x2035, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[13].stAttr},
    {0x2036, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[14].stAttr},
    {0x2037, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[15].stAttr},
    {0x2038, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[16].stAttr},
    {0x2039, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[17].stAttr},
    {0x2040, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[18].stAttr},
    {0x2041, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[19].stAttr},
    {0x2042, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[20].stAttr},
    {0x2243, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[21].stAttr},
    {0x2244, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[22].stAttr},
    {0x2245, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[21].stAttr},
    {0x2246, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[22].stAttr},
    {0x20a0, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[23].stAttr},
    {0x20a1, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[24].stAttr},
    {0x20a2, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[25].stAttr},
    {0x20a3, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[26].stAttr},
    {0x20a4, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[27].stAttr},
    {0x20a5, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[28].stAttr},
    {0x20a6, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[29].stAttr},
    {0x20a7, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[30].stAttr},
    {0x2269, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[31].stAttr},
    {0x2248, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[32].stAttr},
    {0x2249, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[23].stAttr},
    {0x224a, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[24].stAttr},
    {0x224b, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[25].stAttr},
    {0x224c, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[26].stAttr},
    {0x224d, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[27].stAttr},
    {0x224e, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[28].stAttr},
    {0x224f, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[29].stAttr},
    {0x2250, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[30].stAttr},
    {0x2251, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[31].stAttr},
    {0x2252, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[32].stAttr},
    {0x2253, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[33].stAttr},
    {0x2254, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[34].stAttr},
    {0x2255, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[35].stAttr},
    {0x2256, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[36].stAttr},
    {0x2257, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[37].stAttr},
    {0x2258, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[38].stAttr},
    {0x2259, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[33].stAttr},
    {0x225a, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[34].stAttr},
    {0x225b, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[35].stAttr},
    {0x225c, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[36].stAttr},
    {0x225d, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[37].stAttr},
    {0x225e, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[38].stAttr},
    {0x225f, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[39].stAttr},
    {0x2260, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[40].stAttr},
    {0x2261, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[41].stAttr},
    {0x2262, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[42].stAttr},
    {0x2263, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[39].stAttr},
    {0x2264, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[40].stAttr},
    {0x2265, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[41].stAttr},
    {0x2266, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[42].stAttr},
    {0x2267, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[43].stAttr},
    {0x2268, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[44].stAttr},
    {0x2300, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[45].stAttr},
    {0x2301, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[46].stAttr},
    {0x2309, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[47].stAttr},
};

/* Equipment 0 is the fan group itself, 1 the system equipment. */
const TcFanRelTable g_stFanRelTable = {TC_FAN_REL_COUNT, {
    {0, 0x2001},  /* 0 */
    {1, 0x119a},  /* 1 */
    {0, 0x2005},  /* 2 */
    {0, 0x2244},  /* 3 */
    {0, 0x2269},  /* 4 */
    {0, 0x2245},  /* 5 */
    {0, 0x2246},  /* 6 */
    {0, 0x1003},  /* 7 */
    {0, 0x1005},  /* 8 */
    {0, 0x1007},  /* 9 */
    {0, 0x1009},  /* 10 */
}};

const EquipAlarmDesc g_astFanAlarms[TC_FAN_ALARM_COUNT] = {
    /* alarm  attribute raise clear raise expression */
    {0x26e6, 0x9, 10, 60, "EQSI7 1", nullptr},    /* Fan 1 Fault */
    {0x26e7, 0x9, 10, 60, "EQSI8 1", nullptr},    /* Fan 2 Fault */
    {0x26e8, 0x9, 10, 60, "EQSI9 1", nullptr},    /* Fan 3 Fault */
    {0x26e9, 0x9, 10, 60, "EQSI10 1", nullptr},   /* Fan 4 Fault */
};

/* The last speed (kind 4, u32) for the periods of mask 2, whatever mask the caller passes. */
const ProductPerfEntry g_astFanPerfEntries[TC_FAN_NUM] = {
    {0x3001, 2, 4, 2}, {0x3002, 2, 4, 2}, {0x3003, 2, 4, 2}, {0x3004, 2, 4, 2},
};

const TcFanSigs g_astFanSigIds[TC_FAN_NUM] = {
    {0x1002, 0x1003, 0x20a0, 0x20a1, 0x3001, 0x26e6},
    {0x1004, 0x1005, 0x20a2, 0x20a3, 0x3002, 0x26e7},
    {0x1006, 0x1007, 0x20a4, 0x20a5, 0x3003, 0x26e8},
    {0x1008, 0x1009, 0x20a6, 0x20a7, 0x3004, 0x26e9},
};
