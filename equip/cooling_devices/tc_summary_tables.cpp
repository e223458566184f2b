/* The summary's signal descriptors, relation table and alarm definitions, in table order. */
#include "tc_summary_tables.h"

#include "ivra_public.h"
#include "sig_table_rows.h"

namespace {

const SigSampleRowF kSampF[] = {
    SIG_SAMPLE_ROW(kSampF, 0, 0x1001, 100.0f, -40.0f, nullptr, 0, 0),   /* Indoor Return Vent Temperature */
    SIG_SAMPLE_ROW(kSampF, 1, 0x1002, 100.0f, -40.0f, nullptr, 0, 0),   /* Outdoor Ambient Temperature */
};

const SigSampleRowU kSampU[] = {
    SIG_SAMPLE_ROW(kSampU, 0, 0x1003, 2u, 0u, nullptr, 0, 0),   /* indoor sensor: 0 normal, 1 missing, 2 fault */
    SIG_SAMPLE_ROW(kSampU, 1, 0x1004, 2u, 0u, nullptr, 0, 0),   /* outdoor sensor */
    SIG_SAMPLE_ROW(kSampU, 2, 0x1005, 1u, 0u, nullptr, 0, 0),   /* air conditioner missing */
};

const SigSetRowF kSetF[] = {
    SIG_SET_ROW(kSetF, 0, 0x2001, 0x0, 25.0f, 80.0f, -20.0f, nullptr),   /* test indoor temperature */
    SIG_SET_ROW(kSetF, 1, 0x2002, 0x0, 25.0f, 80.0f, -20.0f, nullptr),   /* test outdoor temperature */
    SIG_SET_ROW(kSetF, 2, 0x2003, 0x0, 25.0f, 80.0f, -20.0f, nullptr),   /* test battery temperature */
    SIG_SET_ROW(kSetF, 3, 0x2224, 0x1, 38.0f, 50.0f, 35.0f, "GESI7ADSI8 3"),    /* Air Conditioner Work Temperature */
    SIG_SET_ROW(kSetF, 4, 0x2225, 0x1, 33.0f, 45.0f, 27.0f, "GESI7ADSI8 3"),    /* Air Conditioner Stop Temperature */
    SIG_SET_ROW(kSetF, 5, 0x2233, 0x1, 45.0f, 50.0f, 38.0f, "GESI9ADSI10 3"),   /* intelligent mode work temperature */
    SIG_SET_ROW(kSetF, 6, 0x2234, 0x1, 37.0f, 45.0f, 33.0f, "GESI9ADSI10 3"),   /* intelligent mode stop temperature */
    SIG_SET_ROW(kSetF, 7, 0x2236, 0x1, 33.0f, 80.0f, -20.0f, nullptr),  /* battery cooling start temperature */
    SIG_SET_ROW(kSetF, 8, 0x2005, 0x5, 68.0f, 80.0f, 25.0f, "GRSI11SI12"),      /* indoor high-temperature alarm */
    SIG_SET_ROW(kSetF, 9, 0x2006, 0x5, 65.0f, 80.0f, 25.0f, "GRSI11SI12"),      /* its clear threshold */
};

const SigSetRowU kSetU[] = {
    SIG_SET_ROW(kSetU, 0, 0x2011, 0x0, 0u, 1u, 0u, nullptr),        /* temperature test mode */
    SIG_SET_ROW(kSetU, 1, 0x2238, 0x1, 7200u, 60000u, 0u, nullptr), /* manual-control time-out (s) */
    SIG_SET_ROW(kSetU, 2, 0x2013, 0x1, 2u, 2u, 0u, nullptr),        /* Temperature Control Mode */
    SIG_SET_ROW(kSetU, 3, 0x2301, 0x0, 0u, 50000u, 0u, nullptr),    /* type of the system equipment */
    SIG_SET_ROW(kSetU, 4, 0x2101, 0x7, 1u, 1u, 0u, nullptr),        /* heater management on */
    SIG_SET_ROW(kSetU, 5, 0x2102, 0x7, 1u, 1u, 0u, nullptr),        /* relay air conditioner on */
    SIG_SET_ROW(kSetU, 6, 0x2103, 0x5, 1u, 1u, 0u, nullptr),        /* indoor sensor in use */
    SIG_SET_ROW(kSetU, 7, 0x2104, 0x5, 1u, 1u, 0u, nullptr),        /* outdoor sensor in use */
    SIG_SET_ROW(kSetU, 8, 0x2009, 0x5, 1u, 1u, 0u, nullptr),        /* kept for the plug-in */
};

}  // namespace

const EquipSigDesc g_astTcSummarySigs[TC_SUMMARY_SIG_COUNT] = {
    {0x1001, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kSampF[0].stAttr},
    {0x1002, SIG_KIND_SAMPLE,  IVRA_TYPE_FLOAT, 4, &kSampF[1].stAttr},
    {0x1003, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4, &kSampU[0].stAttr},
    {0x1004, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4, &kSampU[1].stAttr},
    {0x1005, SIG_KIND_SAMPLE,  IVRA_TYPE_U32,   4, &kSampU[2].stAttr},
    {0x2001, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[0].stAttr},
    {0x2002, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[1].stAttr},
    {0x2003, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[2].stAttr},
    {0x2011, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[0].stAttr},
    {0x2238, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[1].stAttr},
    {0x2013, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[2].stAttr},
    {0x2224, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[3].stAttr},
    {0x2225, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[4].stAttr},
    {0x2233, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[5].stAttr},
    {0x2234, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[6].stAttr},
    {0x2236, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[7].stAttr},
    {0x2301, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[3].stAttr},
    {0x2101, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[4].stAttr},
    {0x2102, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[5].stAttr},
    {0x2103, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[6].stAttr},
    {0x2104, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[7].stAttr},
    {0x2005, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[8].stAttr},
    {0x2006, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[9].stAttr},
    {0x2009, SIG_KIND_SETTING, IVRA_TYPE_U32,   4, &kSetU[8].stAttr},
};

/* Equipment 0 is the summary itself, 1 the system equipment. */
const TcSummaryRelTable g_stTcSummaryRelTable = {TC_SUMMARY_REL_COUNT, {
    {1, 0x205d},  /* 0 */
    {0, 0x2103},  /* 1 */
    {1, 0x205f},  /* 2 */
    {0, 0x2104},  /* 3 */
    {0, 0x2011},  /* 4 */
    {0, 0x2009},  /* 5 */
    {0, 0x2013},  /* 6 */
    {0, 0x2224},  /* 7 */
    {0, 0x2225},  /* 8 */
    {0, 0x2233},  /* 9 */
    {0, 0x2234},  /* 10 */
    {0, 0x2005},  /* 11 */
    {0, 0x2006},  /* 12 */
    {0, 0x1003},  /* 13 */
    {0, 0x1004},  /* 14 */
    {0, 0x1001},  /* 15 */
    {0, 0x1005},  /* 16 */
}};

const EquipAlarmDesc g_astTcSummaryAlarms[TC_SUMMARY_ALARM_COUNT] = {
    /* alarm  attribute raise clear raise expression, clear expression */
    {0x26de, 0x9, 20, 20, "ALALEQSI13 1EQSI0 1EQSI1 1", nullptr},   /* Indoor Return Vent Temperature Sensor Missing */
    {0x26df, 0xB, 20, 20, "ALALEQSI14 1EQSI2 1EQSI3 1", nullptr},   /* Outdoor Temperature Sensor Missing */
    {0x26e0, 0x9, 20, 20, "ALALEQSI13 2EQSI0 1EQSI1 1", nullptr},   /* Indoor Return Vent Temperature Sensor Fault */
    {0x26e1, 0xB, 20, 20, "ALALEQSI14 2EQSI2 1EQSI3 1", nullptr},   /* Outdoor Temperature Sensor Fault */
    {0x26e2, 0x8, 100, 50, "ALALALGESI15SI11EQSI0 1EQSI13 0EQSI1 1",
     "ORORLESI15SI12NESI13 0EQSI1 0"},                                /* Indoor Vent High Temperature */
    {0x26ee, 0x9, 20, 20, "EQSI16 1", nullptr},                       /* Air Conditioner Missing */
};
