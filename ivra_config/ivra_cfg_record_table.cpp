/*
 * The product's equipment types as the configuration registry's records are
 * built from them, in the order IVRA_CfgInit registers them: each type's
 * name, its model's signal and alarm tables and its name table.
 */
#include "ac_ammeter_equip.h"
#include "acb_equipment.h"
#include "acb_group.h"
#include "batt_tables.h"
#include "dc_ammeter_equip.h"
#include "diesel_equip.h"
#include "diff_equipment.h"
#include "efuse_equipment.h"
#include "equip_aircon.h"
#include "inquisitor_equip.h"
#include "ivra_cfg_records.h"
#include "mini_libatt_group.h"
#include "mini_libatt_tables.h"
#include "psu_group_equip.h"
#include "psu_public.h"
#include "ssu_equipment.h"
#include "ssu_summary.h"
#include "system_equip_tables.h"
#include "tc_aircond_equip.h"
#include "tc_fan_tables.h"
#include "tc_heater_equip.h"
#include "tc_summary_tables.h"
#include "tcu_equipment.h"
#include "tcuc_equip.h"
#include "tcux_equip.h"

/* the conditions of the battery types' menus (a battery group present, and of the type: 1 or 3 lead-acid,
 * 6 KAPH, 2 lithium); the lead-acid group and its strings exist on no other site */
#define LEAD_ACID_SITE "ALEQSI7 1OREQSI8 1EQSI8 3"
#define KAPH_SITE "ALEQSI7 1EQSI8 6"
#define LITHIUM_SITE "ALEQSI7 1EQSI8 2"

#define TABLES(sigs, alarms) sigs, sizeof(sigs) / sizeof(sigs[0]), alarms, sizeof(alarms) / sizeof(alarms[0])

const IvraRecordSource g_astCfgRecordSources[IVRA_CFG_RECORD_TYPES] = {
    {0x8001, "Power System",         TABLES(g_astSysSigs, g_astSysAlarms),                 &g_stSysNames},
    {0x8005, "Battery String",       TABLES(g_astBattStringSigs, g_astBattStringAlarms),   &g_stBattStringNames, LEAD_ACID_SITE},
    {0x8004, "Battery Group",        TABLES(g_astBattGroupSigs, g_astBattGroupAlarms),     &g_stBattGroupNames, LEAD_ACID_SITE},
    {0x8003, "Rectifier Group",      TABLES(g_astPsuGroupSigs, g_astPsuGroupAlarms),       &g_stRectGroupNames},
    {0x8002, "Rectifier",            TABLES(g_astPsuSigs, g_astPsuAlarms),                 &g_stRectNames},
    {0x800B, "Temp. Control Group",  TABLES(g_astTcSummarySigs, g_astTcSummaryAlarms),     &g_stTcSummaryNames},
    {0x800C, "Fan Group",            TABLES(g_astFanSigs, g_astFanAlarms),                 &g_stFanNames},
    {0x8014, "Batt. Cell Detector",  TABLES(g_astInqSigs, g_astInqAlarms),                 &g_stCellDetectorNames},
    {0x800E, "Diesel Generator",     g_pstDieselSigs, g_u32DieselSigCount, g_pstDieselAlarms, g_u32DieselAlarmCount,
     &g_stDieselNames},
    {0x8009, "Int. AirCon",          TABLES(g_astAirConSigs, g_astAirConAlarms),           &g_stAirConNames},
    {0x800A, "AC Ammeter",           TABLES(g_astAcAmmeterSigs, g_astAcAmmeterAlarms),     &g_stAcAmmeterNames},
    {0x8010, "DC Ammeter",           TABLES(g_astDcAmmeterSigs, g_astDcAmmeterAlarms),     &g_stDcAmmeterNames},
    {0x800F, "TCU",                  TABLES(g_astTcuSigs, g_astTcuAlarms),                 nullptr},
    {0x8033, "EFUSE",                TABLES(g_astEfuseSigs, g_astEfuseAlarms),             &g_stEfuseNames},
    {0x8020, "Heater Device",        g_pstTcHeaterSigs, g_u32TcHeaterSigCount, g_pstTcHeaterAlarms,
     g_u32TcHeaterAlarmCount, &g_stHeaterNames},
    {0x8021, "AC Air Conditioner",   g_pstTcAircondSigs, g_u32TcAircondSigCount, g_pstTcAircondAlarms,
     g_u32TcAircondAlarmCount, &g_stRelayAirConNames},
    {0x8022, "Battery Cabinet",      TABLES(g_astTcuxSigs, g_astTcuxAlarms),               nullptr},
    {0x8023, "TCUC",                 TABLES(g_astTcucSigs, g_astTcucAlarms),               nullptr},
    {0x8011, "SSU Summary",          TABLES(g_astSsuSummarySigs, g_astSsuSummaryAlarms),   nullptr},
    {0x8012, "SSU",                  TABLES(g_astSsuSigs, g_astSsuAlarms),                 nullptr},
    {0x8018, "KAPH Group",           TABLES(g_astAcbGroupSigs, g_astAcbGroupAlarms),       &g_stKaphGroupNames, KAPH_SITE},
    {0x8019, "KAPH",                 TABLES(g_astAcbSigs, g_astAcbAlarms),                 &g_stKaphNames, KAPH_SITE},
    {0x9014, "Li-ion Battery Group", TABLES(g_astMiniLiGroupSigs, g_astMiniLiGroupAlarms), &g_stMiniLiGroupNames, LITHIUM_SITE},
    {0x9015, "Li-ion Battery",       TABLES(g_astMiniLiBattSigs, g_astMiniLiBattAlarms),   &g_stMiniLiNames, LITHIUM_SITE},
    {0x8051, nullptr,                g_pstDiffSigs, g_u32DiffSigCount, nullptr, 0,         nullptr},
};

#undef TABLES
#undef LEAD_ACID_SITE
#undef KAPH_SITE
#undef LITHIUM_SITE
