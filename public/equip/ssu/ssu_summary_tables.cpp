/* The SSU summary's signal descriptors, relation table and alarm definitions. */
#include "ivra_public.h"
#include "sig_table_rows.h"
#include "ssu_summary.h"

namespace {

const SigSampleRowF kSampF[] = {
    SIG_SAMPLE_ROW(kSampF, 0, 0x1001, 10000000.0f, 0.0f, nullptr, 0, 0),   /* total energy, kWh */
    SIG_SAMPLE_ROW(kSampF, 1, 0x1002, 1000.0f, 0.0f, nullptr, 0, 0),       /* total output current */
    SIG_SAMPLE_ROW(kSampF, 2, 0x1003, 1000.0f, 0.0f, nullptr, 0, 0),       /* rated current of the system */
    SIG_SAMPLE_ROW(kSampF, 3, 0x1004, 200.0f, 0.0f, nullptr, 0, 0),        /* highest PV voltage */
    SIG_SAMPLE_ROW(kSampF, 4, 0x1005, 100000.0f, 0.0f, nullptr, 0, 0),     /* total output power */
    SIG_SAMPLE_ROW(kSampF, 5, 0x100D, 1000.0f, 0.0f, nullptr, 0, 0),       /* rated current available */
};
const SigSampleRowU kSampU[] = {
    SIG_SAMPLE_ROW(kSampU, 0, 0x1006, 1u, 0u, nullptr, 0, 0),              /* control mode */
    SIG_SAMPLE_ROW(kSampU, 1, 0x1007, 100u, 0u, nullptr, 0, 0),            /* modules present */
    SIG_SAMPLE_ROW(kSampU, 2, 0x1008, 100u, 0u, nullptr, 0, 0),            /* in communication failure */
    SIG_SAMPLE_ROW(kSampU, 3, 0x1009, 100u, 0u, nullptr, 0, 0),            /* in fault */
    SIG_SAMPLE_ROW(kSampU, 4, 0x100A, 100u, 0u, nullptr, 0, 0),            /* in protection */
    SIG_SAMPLE_ROW(kSampU, 5, 0x100B, 1u, 0u, "EQSI0SI1", 0, 0),           /* all modules failed */
    SIG_SAMPLE_ROW(kSampU, 6, 0x100E, 100u, 0u, nullptr, 0, 0),            /* switched off */
};
const SigSampleRowU kSampNl[] = {
    SIG_SAMPLE_ROW_NL(kSampNl, 0, 0x100C, nullptr, 0, 0),                  /* PV-array fault on any */
};
const SigSetRowU kSetU[] = {
    SIG_SET_ROW(kSetU, 0, 0x2001, 6, 0u, 1u, 0u, "EQSI2 1"),     /* on/off all, manual mode only */
    SIG_SET_ROW(kSetU, 1, 0x2002, 6, 1u, 1u, 1u, nullptr),       /* reset all */
    SIG_SET_ROW(kSetU, 2, 0x2003, 6, 1u, 1u, 1u, nullptr),       /* clear the lost-module alarm */
    SIG_SET_ROW(kSetU, 3, 0x2009, 7, 0u, 1u, 0u, nullptr),       /* over-voltage restart */
    SIG_SET_ROW(kSetU, 4, 0x200A, 7, 300u, 300u, 50u, nullptr),  /* over-voltage restart interval, s */
    SIG_SET_ROW(kSetU, 5, 0x200B, 7, 0u, 1u, 0u, nullptr),       /* second restart switch */
    SIG_SET_ROW(kSetU, 6, 0x200C, 7, 8u, 200u, 8u, nullptr),     /* second restart interval, s */
    SIG_SET_ROW(kSetU, 7, 0x200D, 7, 0u, 10u, 0u, nullptr),      /* sequential start-up interval, s */
    SIG_SET_ROW(kSetU, 8, 0x200E, 5, 0u, 100u, 0u, nullptr),     /* expected modules */
    SIG_SET_ROW(kSetU, 9, 0x200F, 6, 0u, 1u, 0u, nullptr),       /* indicator of all */
    SIG_SET_ROW(kSetU, 10, 0x2010, 5, 24u, 1000u, 1u, nullptr),
    SIG_SET_ROW(kSetU, 11, 0x2012, 5, 0u, 1u, 0u, nullptr),      /* solar equalised charge */
};
const SigSetRowF kSetF[] = {
    SIG_SET_ROW(kSetF, 0, 0x2005, 6, 53.5f, 58.0f, 42.0f, nullptr),   /* output voltage of all, V */
    SIG_SET_ROW(kSetF, 1, 0x2006, 6, 104.0f, 104.0f, 0.0f, nullptr),  /* current limit of all, % */
    SIG_SET_ROW(kSetF, 2, 0x2007, 7, 53.5f, 58.0f, 48.0f, nullptr),   /* second voltage, V */
    SIG_SET_ROW(kSetF, 3, 0x2008, 7, 59.5f, 60.5f, 58.5f, nullptr),   /* high voltage limit, V */
    SIG_SET_ROW(kSetF, 4, 0x2011, 5, 180.0f, 400.0f, 50.0f, nullptr),
    SIG_SET_ROW(kSetF, 5, 0x2013, 5, 12.0f, 24.0f, 1.0f, nullptr),    /* equalised-charge time, h */
    SIG_SET_ROW(kSetF, 6, 0x2014, 5, 0.5f, 1.0f, 0.2f, nullptr),      /* increment voltage, V */
};

struct SummaryRelTable {
    u32 u32Count;
    ExprValueRef astRefs[5];
};
const SummaryRelTable kRel = {5, {{0, 0x1008}, {0, 0x1007}, {0, 0x1006}, {0, 0x2012}, {0, 0x200E}}};

}  // namespace

const EquipSigDesc g_astSsuSummarySigs[SSU_SUMMARY_SIG_NUM] = {
    {0x1001, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[0].stAttr},
    {0x1002, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[1].stAttr},
    {0x1003, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[2].stAttr},
    {0x1004, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[3].stAttr},
    {0x1005, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[4].stAttr},
    {0x1006, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[0].stAttr},
    {0x1007, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[1].stAttr},
    {0x1008, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[2].stAttr},
    {0x1009, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[3].stAttr},
    {0x100A, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[4].stAttr},
    {0x100B, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[5].stAttr},
    {0x100C, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampNl[0].stAttr},
    {0x100D, SIG_KIND_SAMPLE, IVRA_TYPE_FLOAT, 4, &kSampF[5].stAttr},
    {0x100E, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kSampU[6].stAttr},
    {0x2001, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSetU[0].stAttr},
    {0x2002, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSetU[1].stAttr},
    {0x2003, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSetU[2].stAttr},
    {0x2005, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[0].stAttr},
    {0x2006, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[1].stAttr},
    {0x2007, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[2].stAttr},
    {0x2008, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[3].stAttr},
    {0x2009, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSetU[3].stAttr},
    {0x200A, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSetU[4].stAttr},
    {0x200B, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSetU[5].stAttr},
    {0x200C, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSetU[6].stAttr},
    {0x200D, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSetU[7].stAttr},
    {0x200E, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSetU[8].stAttr},
    {0x200F, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSetU[9].stAttr},
    {0x2010, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSetU[10].stAttr},
    {0x2011, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[4].stAttr},
    {0x2012, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSetU[11].stAttr},
    {0x2013, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[5].stAttr},
    {0x2014, SIG_KIND_SETTING, IVRA_TYPE_FLOAT, 4, &kSetF[6].stAttr},
};

const EquipAlarmDesc g_astSsuSummaryAlarms[SSU_SUMMARY_ALARM_NUM] = {
    {0x2294, 0x09, 100, 100, "EQSI0SI1", nullptr},   /* all modules in communication failure */
    {0x2296, 0x0B, 250, 10, "LNSI1SI4", nullptr},    /* fewer modules than expected */
};

const void *const g_pSsuSummaryRelTable = &kRel;
