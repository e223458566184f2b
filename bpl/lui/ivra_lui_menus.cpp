/*
 * The product's two menu-tree tables, 222 rows each with the same parents and
 * parameters: the default table of the generic menus and the four-line table
 * of the four-line set. A row's index is also the key of its title. Rows 0 and
 * 221 have no parent: the root and the background menu. Both tables take the
 * same parameter records; a conditional row (node kind 2) creates its
 * record's class through the conditional factory, and the rows 217 to 221 are
 * the same in both. The four-line action menus that come later show their
 * title and return on Escape.
 */
#include "ivra_lui_menus.h"

#include <new>

#include "drv_ids.h"
#include "ivra_modules.h"
#include "ivra_port_res.h"
#include "lui_menu_alarm.h"
#include "lui_menu_alarm_cfg.h"
#include "lui_menu_alarm_maint.h"
#include "lui_menu_batt_test.h"
#include "lui_menu_datetime.h"
#include "lui_menu_do_test.h"
#include "lui_menu_dynamic.h"
#include "lui_menu_local.h"
#include "lui_menu_normal.h"
#include "lui_menu_perfmg.h"
#include "lui_menu_plain.h"
#include "lui_menu_port.h"
#include "lui_menu_protocol.h"
#include "lui_menu_running.h"
#include "lui_menu_sample.h"
#include "lui_menu_setsig.h"
#include "lui_menu_version.h"
#include "lui_pdu_back.h"
#include "lui_pdu_batt_test.h"
#include "lui_pdu_datetime.h"
#include "lui_pdu_local.h"
#include "lui_pdu_maint.h"
#include "lui_pdu_ports.h"
#include "lui_pdu_helpers.h"
#include "lui_pdu_menus.h"
#include "lui_site_maint.h"
#include "system_equip.h"

namespace {

/* ---- the generic menus' factories ---- */
CIvraMenuBase *NewBarMenuAlarmForceFinish(const void *pParam) { return CBarMenuAlarmForceFinish::Create(pParam); }
CIvraMenuBase *NewBarMenuBattTest(const void *pParam) { return CBarMenuBattTest::Create(pParam); }
CIvraMenuBase *NewBarMenuChangePassword(const void *pParam) { return CBarMenuChangePassword::Create(pParam); }
CIvraMenuBase *NewBarMenuContrast(const void *pParam) { return CBarMenuContrast::Create(pParam); }
CIvraMenuBase *NewBarMenuDateTimeMsg(const void *pParam) { return LUI_CreateDateTimeMenu(pParam); }
CIvraMenuBase *NewBarMenuDelHistAlarm(const void *pParam) { return CBarMenuDelHistAlarm::Create(pParam); }
CIvraMenuBase *NewBarMenuDoTest(const void *pParam) { return CBarMenuDoTest::Create(pParam); }
CIvraMenuBase *NewBarMenuLanguageWizard(const void *pParam) { return CBarMenuLanguageWizard::Create(pParam); }
CIvraMenuBase *NewBarMenuPort(const void *pParam) { return CBarMenuPort::Create(pParam); }
CIvraMenuBase *NewBarMenuPortocolSet(const void *pParam) { return CBarMenuPortocolSet::Create(pParam); }
CIvraMenuBase *NewBarMenuResumeCfg(const void *pParam) { return CBarMenuResumeCfg::Create(pParam); }
CIvraMenuBase *NewBarMenuSample(const void *pParam) { return CBarMenuSample::Create(pParam); }
CIvraMenuBase *NewBarMenuSetSig(const void *pParam) { return CBarMenuSetSig::Create(pParam); }
CIvraMenuBase *NewBarMenuVersion(const void *pParam) { return CBarMenuVersion::Create(pParam); }
CIvraMenuBase *NewMainMenuPerfmg(const void *pParam) { return CMainMenuPerfmg::Create(pParam); }
CIvraMenuBase *NewMenuActiveAlarm(const void *pParam) { return CMenuActiveAlarm::Create(pParam); }
CIvraMenuBase *NewMenuBlank(const void *pParam) { return CMenuBlank::Create(pParam); }
CIvraMenuBase *NewMenuByEquipType(const void *pParam) { return CMenuByEquipType::Create(pParam); }
CIvraMenuBase *NewMenuDynamicNormal(const void *pParam) { return CMenuDynamicNormal::Create(pParam); }
CIvraMenuBase *NewMenuHistoryAlarm(const void *pParam) { return CMenuHistoryAlarm::Create(pParam); }
CIvraMenuBase *NewMenuNormal(const void *pParam) { return CMenuNormal::Create(pParam); }
CIvraMenuBase *NewMenuNormalEquipTypeList(const void *pParam) { return CMenuNormalEquipTypeList::Create(pParam); }
CIvraMenuBase *NewMenuRunning(const void *pParam) { return CMenuRunning::Create(pParam); }
CIvraMenuBase *NewSiteMaintainMenu(const void *pParam) { return CSiteMaintainMenu::NewMenu(pParam); }
/* the site-maintenance rows' kinds (218-220 of both trees) */
const u8 kSiteUpgrade = SITE_MAINT_KIND_UPGRADE;
const u8 kSiteExport = SITE_MAINT_KIND_EXPORT;
const u8 kSiteConfig = SITE_MAINT_KIND_CONFIG;

/* ---- the four-line menus' factories ---- */
CIvraMenuBase *NewPduBarMenuLanguageWizard(const void *pParam) { return CPduBarMenuLanguageWizard::Create(pParam); }
CIvraMenuBase *NewPduBarMenuSample(const void *pParam) { return CPduBarMenuSample::Create(pParam); }
CIvraMenuBase *NewPduBarMenuSetSig(const void *pParam) { return CPduBarMenuSetSig::Create(pParam); }
CIvraMenuBase *NewPduBarMenuVersion(const void *pParam) { return CPduBarMenuVersion::Create(pParam); }
CIvraMenuBase *NewPduMenuActiveAlarm(const void *pParam) { return CPduMenuActiveAlarm::Create(pParam); }
CIvraMenuBase *NewPduMenuBlank(const void *pParam) { return CPduMenuBlank::Create(pParam); }
CIvraMenuBase *NewPduMenuByEquipType(const void *pParam) { return CPduMenuByEquipType::Create(pParam); }
CIvraMenuBase *NewPduMenuDynamicNormal(const void *pParam) { return CPduMenuDynamicNormal::Create(pParam); }
CIvraMenuBase *NewPduMenuHistoryAlarm(const void *pParam) { return CPduMenuHistoryAlarm::Create(pParam); }
CIvraMenuBase *NewPduMenuNormal(const void *pParam) { return CPduMenuNormal::Create(pParam); }
CIvraMenuBase *NewPduMenuNormalEquipTypeList(const void *pParam) { return CPduMenuNormalEquipTypeList::Create(pParam); }
CIvraMenuBase *NewPduMenuRunning(const void *pParam) { return CPduMenuRunning::Create(pParam); }
CIvraMenuBase *NewPduBarMenuDateTimeMsg(const void *pParam) { return PDU_LUI_NewDateTimeMenu(pParam); }
CIvraMenuBase *NewPduBarMenuBattTest(const void *pParam) { return CPduBarMenuBattTest::Create(pParam); }
CIvraMenuBase *NewPduBarMenuPortocolSet(const void *pParam) { return CPduBarMenuPortocolSet::NewMenu(pParam); }
CIvraMenuBase *NewPduBarMenuPort(const void *pParam) { return CPduBarMenuPort::NewMenu(pParam); }
CIvraMenuBase *NewPduBarMenuDoTest(const void *pParam) { return CPduBarMenuDoTest::NewMenu(pParam); }
CIvraMenuBase *NewPduBarMenuAlarmForceFinish(const void *pParam) { return CPduBarMenuAlarmForceFinish::NewMenu(pParam); }
CIvraMenuBase *NewPduBarMenuResumeCfg(const void *pParam) { return CPduBarMenuResumeCfg::Create(pParam); }
CIvraMenuBase *NewPduBarMenuDelHistAlarm(const void *pParam) { return CPduBarMenuDelHistAlarm::Create(pParam); }
CIvraMenuBase *NewPduBarMenuContrast(const void *pParam) { return CPduBarMenuContrast::Create(pParam); }
CIvraMenuBase *NewPduBarMenuChangePassword(const void *pParam) { return CPduBarMenuChangePassword::Create(pParam); }
/* the action menus of the four-line set that come later: their title, Escape returns */

/* ---- signal lists of the rows that carry one ---- */
const LuiSigRef kSigs014[] = {
    {4, 0x8004, 0x1055}, {4, 0x8004, 0x1029}, {4, 0x8004, 0x10C0}, {4, 0x8004, 0x10BF},
    {4, 0x8004, 0x1054}, {4, 0x8004, 0x1052}, {4, 0x8004, 0x1053}, {4, 0x8004, 0x10F5},
    {4, 0x8004, 0x1001}, {4, 0x8004, 0x1002},
};
const LuiSigList kList014 = {10, kSigs014, 0, 0};
const LuiSigRef kSigs084[] = {
    {1, 0x8001, 0x2142}, {1, 0x8001, 0x2143}, {1, 0x8001, 0x2144}, {1, 0x8001, 0x245B},
    {1, 0x8001, 0x2458}, {1, 0x8001, 0x2459}, {1, 0x8001, 0x245A},
};
const LuiSigList kList084 = {7, kSigs084, 1, 0};
const LuiSigRef kSigs092[] = {
    {4, 0x8004, 0x20D0}, {4, 0x8004, 0x20D1}, {4, 0x8004, 0x20D2}, {4, 0x8004, 0x20D3},
    {4, 0x8004, 0x20D4}, {4, 0x8004, 0x20D5}, {4, 0x8004, 0x20D6}, {4, 0x8004, 0x20D7},
    {4, 0x8004, 0x20D8}, {4, 0x8004, 0x20D9}, {4, 0x8004, 0x20DA}, {4, 0x8004, 0x20DB},
    {4, 0x8004, 0x2002}, {4, 0x8004, 0x2007}, {4, 0x8004, 0x2006}, {4, 0x8004, 0x200A},
    {4, 0x8004, 0x202E}, {4, 0x8004, 0x2013},
};
const LuiSigList kList092 = {18, kSigs092, 1, 0};
const LuiSigRef kSigs165[] = {
    {1, 0x8001, 0x2180},
};
const LuiSigList kList165 = {1, kSigs165, 1, 0};
const LuiSigRef kSigs215[] = {
    {1, 0x8001, 0x1101}, {1, 0x8001, 0x125F}, {1, 0x8001, 0x1102}, {1, 0x8001, 0x132C},
    {1, 0x8001, 0x1103}, {1, 0x8001, 0x1132}, {1, 0x8001, 0x1133}, {1, 0x8001, 0x1134},
    {1, 0x8001, 0x1135}, {1, 0x8001, 0x1136}, {1, 0x8001, 0x1137}, {1, 0x8001, 0x1138},
    {1, 0x8001, 0x1262}, {1, 0x8001, 0x1263}, {1, 0x8001, 0x1264}, {1, 0x8001, 0x1221},
    {1, 0x8001, 0x1261}, {1, 0x8001, 0x1113}, {1, 0x8001, 0x1114}, {1, 0x8001, 0x1180},
    {1, 0x8001, 0x1181}, {1, 0x8001, 0x126C},
};
const LuiSigList kList215 = {22, kSigs215, 0, 0};
const LuiSigRef kSigs216[] = {
    {1, 0x8001, 0x1231}, {1, 0x8001, 0x1232}, {1, 0x8001, 0x1233}, {1, 0x8001, 0x1234},
    {1, 0x8001, 0x1235}, {1, 0x8001, 0x1236}, {1, 0x8001, 0x1237}, {1, 0x8001, 0x1238},
    {1, 0x8001, 0x1239}, {1, 0x8001, 0x123A}, {1, 0x8001, 0x123B}, {1, 0x8001, 0x123C},
};
const LuiSigList kList216 = {12, kSigs216, 0, 0};

/* ---- signal lists of the rows left to the product: settings and values of the row's type, by title ---- */
const LuiSigRef kSigs093[] = {
    {4, 0x8004, 0x200F}, {4, 0x8004, 0x2010}, {4, 0x8004, 0x2011}, {4, 0x8004, 0x2092}, {4, 0x8004, 0x2093},
};
const LuiSigList kList093 = {5, kSigs093, 1, 0};
const LuiSigRef kSigs094[] = {
    {4, 0x8004, 0x202E}, {4, 0x8004, 0x202F}, {4, 0x8004, 0x2030}, {4, 0x8004, 0x2031},
    {4, 0x8004, 0x2035}, {4, 0x8004, 0x2036}, {4, 0x8004, 0x211C},
};
const LuiSigList kList094 = {7, kSigs094, 1, 0};
const LuiSigRef kSigs095[] = {
    {4, 0x8004, 0x2044}, {4, 0x8004, 0x2050}, {4, 0x8004, 0x2067},
};
const LuiSigList kList095 = {3, kSigs095, 1, 0};
const LuiSigRef kSigs096[] = {
    {4, 0x8004, 0x2006}, {4, 0x8004, 0x2007}, {4, 0x8004, 0x2009}, {4, 0x8004, 0x200A}, {4, 0x8004, 0x200B},
    {4, 0x8004, 0x200C}, {4, 0x8004, 0x200D}, {4, 0x8004, 0x2047}, {4, 0x8004, 0x2048}, {4, 0x8004, 0x2049},
    {4, 0x8004, 0x204A}, {4, 0x8004, 0x204B}, {4, 0x8004, 0x204C}, {4, 0x8004, 0x2057}, {4, 0x8004, 0x2076},
    {4, 0x8004, 0x203D},
};
const LuiSigList kList096 = {16, kSigs096, 1, 0};
const LuiSigRef kSigs097[] = {
    {4, 0x8004, 0x2020}, {4, 0x8004, 0x2021}, {4, 0x8004, 0x2053}, {4, 0x8004, 0x2051}, {4, 0x8004, 0x205A},
};
const LuiSigList kList097 = {5, kSigs097, 1, 0};
const LuiSigRef kSigs098[] = {
    {4, 0x8004, 0x2018}, {4, 0x8004, 0x2019}, {4, 0x8004, 0x201A}, {4, 0x8004, 0x2040},
};
const LuiSigList kList098 = {4, kSigs098, 1, 0};
const LuiSigRef kSigs099[] = {
    {4, 0x8004, 0x2037}, {4, 0x8004, 0x2038}, {4, 0x8004, 0x2039}, {4, 0x8004, 0x203A}, {4, 0x8004, 0x2043},
    {4, 0x8004, 0x204E}, {4, 0x8004, 0x2052}, {4, 0x8004, 0x2090}, {4, 0x8004, 0x20FC},
};
const LuiSigList kList099 = {9, kSigs099, 1, 0};
const LuiSigRef kSigs134[] = {
    {1, 0x8001, 0x2015}, {1, 0x8001, 0x2016}, {1, 0x8001, 0x2017}, {1, 0x8001, 0x2018}, {1, 0x8001, 0x2019},
    {1, 0x8001, 0x201A}, {1, 0x8001, 0x2620}, {1, 0x8001, 0x2621}, {1, 0x8001, 0x2623},
};
const LuiSigList kList134 = {9, kSigs134, 1, 0};
const LuiSigRef kSigs138[] = {
    {1, 0x8001, 0x2370}, {1, 0x8001, 0x2371}, {1, 0x8001, 0x2372}, {1, 0x8001, 0x2373},
    {1, 0x8001, 0x2374}, {1, 0x8001, 0x2375}, {1, 0x8001, 0x2376}, {1, 0x8001, 0x2377},
    {1, 0x8001, 0x2378}, {1, 0x8001, 0x2379}, {1, 0x8001, 0x237A}, {1, 0x8001, 0x237B},
};
const LuiSigList kList138 = {12, kSigs138, 1, 0};
const LuiSigRef kSigs178[] = {
    {4, 0x8004, 0x2015}, {4, 0x8004, 0x2016}, {4, 0x8004, 0x2017}, {4, 0x8004, 0x203E}, {4, 0x8004, 0x2056},
};
const LuiSigList kList178 = {5, kSigs178, 1, 0};
const LuiSigRef kSigs205[] = {
    {4, 0x8004, 0x208C},
};
const LuiSigList kList205 = {1, kSigs205, 1, 0};
const LuiSigRef kSigs210[] = {
    {1, 0x8001, 0x2102}, {1, 0x8001, 0x2103}, {1, 0x8001, 0x2104}, {1, 0x8001, 0x2105}, {1, 0x8001, 0x2106},
    {1, 0x8001, 0x2107}, {1, 0x8001, 0x2152}, {1, 0x8001, 0x2153}, {1, 0x8001, 0x2154}, {1, 0x8001, 0x2155},
    {1, 0x8001, 0x2156}, {1, 0x8001, 0x2157}, {1, 0x8001, 0x2418},
};
const LuiSigList kList210 = {13, kSigs210, 1, 0};
const LuiSigRef kSigs211[] = {
    {1, 0x8001, 0x2109}, {1, 0x8001, 0x2110}, {1, 0x8001, 0x2111}, {1, 0x8001, 0x2112}, {1, 0x8001, 0x2113},
    {1, 0x8001, 0x2114},
};
const LuiSigList kList211 = {6, kSigs211, 1, 0};
const LuiSigRef kSigs212[] = {
    {1, 0x8001, 0x2024}, {1, 0x8001, 0x2025}, {1, 0x8001, 0x2026}, {1, 0x8001, 0x2027}, {1, 0x8001, 0x2028},
    {1, 0x8001, 0x2030}, {1, 0x8001, 0x2031}, {1, 0x8001, 0x205C}, {1, 0x8001, 0x205E}, {1, 0x8001, 0x2061},
    {1, 0x8001, 0x2060},
};
const LuiSigList kList212 = {11, kSigs212, 1, 0};
const LuiSigRef kSigs213[] = {
    {1, 0x8001, 0x2145}, {1, 0x8001, 0x2146}, {1, 0x8001, 0x2150}, {1, 0x8001, 0x2147}, {1, 0x8001, 0x2148},
    {1, 0x8001, 0x2063}, {1, 0x8001, 0x2064}, {1, 0x8001, 0x2065}, {1, 0x8001, 0x2066},
};
const LuiSigList kList213 = {9, kSigs213, 1, 0};
/* the rows whose title gives no plain choice: no signals */
const LuiSigList kSetListEmpty = {0, nullptr, 1, 0};
const LuiSigList kSampleListEmpty = {0, nullptr, 0, 0};

/* ---- the per-equipment templates: the first entry's type is the template's; one menu per instance ---- */
/* the rectifier's values and controls (its own signals: it has no display texts of its own) */
const LuiSigRef kSigsRectValues[] = {
    {0xFFFF, 0x8002, 0x1003}, {0xFFFF, 0x8002, 0x1008}, {0xFFFF, 0x8002, 0x100F}, {0xFFFF, 0x8002, 0x1011},
    {0xFFFF, 0x8002, 0x1007}, {0xFFFF, 0x8002, 0x1002},
};
const LuiSigList kListRectValues = {6, kSigsRectValues, 0, 0};
const LuiSigRef kSigsRectControls[] = {
    {0xFFFF, 0x8002, 0x2003}, {0xFFFF, 0x8002, 0x2004},
};
const LuiSigList kListRectControls = {2, kSigsRectControls, 1, 0};
/* a type that matches no equipment */
const LuiSigRef kSigsNoType[] = {
    {0xFFFF, 0xFFFF, 0x1001},
};
const LuiSigList kListNoType = {1, kSigsNoType, 0, 0};
constexpr u16 kRectLocate = 0x2005;   /* the rectifier's indicator: lit while its menu is open */
const LuiTemplateItem kTplRectValues = {LUI_TEMPLATE_SAMPLE, kRectLocate, &kListRectValues};
const LuiTemplateItem kTplRectControls = {LUI_TEMPLATE_SET, kRectLocate, &kListRectControls};
const LuiTemplateItem kTplNoType = {LUI_TEMPLATE_SAMPLE, LUI_NO_FOCUS_SIGNAL, &kListNoType};
const LuiTemplateItem kTplSampleEmpty = {LUI_TEMPLATE_SAMPLE, LUI_NO_FOCUS_SIGNAL, &kSampleListEmpty};
const LuiTemplateItem kTplSetEmpty = {LUI_TEMPLATE_SET, LUI_NO_FOCUS_SIGNAL, &kSetListEmpty};

/* ---- the performance lists: three system signals, then the row's battery family's ---- */
const LuiPerfSignal kPerf078[] = {
    {1, 0x8001, 0x3104, 31}, {1, 0x8001, 0x313D, 31}, {1, 0x8001, 0x3103, 31}, {4, 0x8004, 0x3013, 31},
};
const LuiPerfSignal kPerf079[] = {
    {1, 0x8001, 0x3104, 31}, {1, 0x8001, 0x313D, 31}, {1, 0x8001, 0x3103, 31}, {0x60, 0x8018, 0x3008, 31},
};
const LuiPerfSignal kPerf080[] = {
    {1, 0x8001, 0x3104, 31}, {1, 0x8001, 0x313D, 31}, {1, 0x8001, 0x3103, 31}, {0x22F, 0x9014, 0x3001, 31},
};
const LuiPerfSignalList kPerfList078 = {4, kPerf078};
const LuiPerfSignalList kPerfList079 = {4, kPerf079};
const LuiPerfSignalList kPerfList080 = {4, kPerf080};

/* ---- the alarm configuration: the type list, its signal lists and the alarm's record template ---- */
const AlarmCfgMenuParam kAlarmCfgTemplate = {0, 0, {1, 1, 1, 0, 0}};
const LuiAlarmCfgListItem kAlarmCfgList = {1, 1, LUI_ALARM_CFG_CHILD_LIST, &kAlarmCfgTemplate,
                                           CMenuNormalSignalList::Create};

/* ---- the parameters of the running screen, the version screen, the wizards and the plain lists ---- */
const LuiSigRef kRunningRefs[] = {
    {1,   0x8001, 0x1101}, {1,   0x8001, 0x1102}, {4,   0x8004, 0x1055}, {4,   0x8004, 0x1029}, {96,  0x8018, 0x1001},
    {96,  0x8018, 0x1003}, {559, 0x9014, 0x1055}, {559, 0x9014, 0x1029}, {1,   0x8001, 0x2101},
};
const LuiSigList kRunningItems = {9, kRunningRefs, 0, 0};
/* the product word, a blank and the release version, zero-padded */
const char kVersionText[LUI_VERSION_TEXT_LEN] = SYS_SOFTWARE_VERSION;
const LuiLanguageWizardParam kWizardRoot = {LUI_LANGUAGES, 60};    /* back to the running screen after 60 s */
const LuiLanguageWizardParam kWizardLocal = {LUI_LANGUAGES, -1};   /* never back by itself */
const u8 kLevelOpen = 0;
const u8 kLevelGuarded = 1;

/* ---- the protocol rows: level, protocol, port task, serial port, option byte ---- */
/* the option byte: a Modbus row shows the address only with 1, an M/S or YDN row hides it only with 2 */
const u8 kOption1 = 1;
const u8 kOption0 = 0;
const LuiProtocolMenuParam kProto156 = {1, PORT_RES_PROTO_YDN,    IVRA_MODULE_PORT_YDN1,    UART0_ID + 1, &kOption1};
const LuiProtocolMenuParam kProto158 = {1, PORT_RES_PROTO_MODBUS, IVRA_MODULE_PORT_MODBUS1, UART0_ID + 1, &kOption1};
const LuiProtocolMenuParam kProto159 = {1, PORT_RES_PROTO_MODBUS, IVRA_MODULE_PORT_MODBUS5, UART0_ID + 5, &kOption0};
const LuiProtocolMenuParam kProto161 = {1, PORT_RES_PROTO_MS,     IVRA_MODULE_PORT_MSP1,    UART0_ID + 1, &kOption1};
const LuiProtocolMenuParam kProto162 = {1, PORT_RES_PROTO_MS,     IVRA_MODULE_PORT_MSP5,    UART0_ID + 5, &kOption0};

/* ---- the conditional rows' records, shared by both tables ---- */
const LuiConditionalItem kCond013 = {NewMenuDynamicNormal, nullptr, "ALEQSI7 1OREQSI8 1EQSI8 3"};
const LuiConditionalItem kCond018 = {NewMenuDynamicNormal, nullptr, "ALEQSI7 1EQSI8 6"};
const LuiConditionalItem kCond021 = {NewMenuDynamicNormal, nullptr, "ALEQSI7 1EQSI8 2"};
const LuiConditionalItem kCond024 = {NewMenuDynamicNormal, nullptr, "ALALEQSI15 1EQSI16 0GRBLSI17 1 0"};
const LuiConditionalItem kCond036 = {NewMenuDynamicNormal, nullptr, "ALALEQSI15 1EQSI16 1GRBLSI17 3 0"};
const LuiConditionalItem kCond037 = {NewMenuDynamicNormal, nullptr, "ALALEQSI15 1EQSI16 1GRBLSI17 1 0"};
const LuiConditionalItem kCond049 = {NewMenuDynamicNormal, nullptr, "ALALEQSI15 1EQSI16 1GRBLSI17 2 0"};
const LuiConditionalItem kCond061 = {NewMenuDynamicNormal, nullptr, "OREQSI4 1EQSI5 1"};
const LuiConditionalItem kCond072 = {NewMenuDynamicNormal, nullptr, "EQSI14 1"};
const LuiConditionalItem kCond074 = {NewMenuDynamicNormal, nullptr, "EQSI6 1"};
const LuiConditionalItem kCond078 = {NewMainMenuPerfmg, &kPerfList078, "ALEQSI7 1OREQSI8 1EQSI8 3"};
const LuiConditionalItem kCond079 = {NewMainMenuPerfmg, &kPerfList079, "ALEQSI7 1EQSI8 6"};
const LuiConditionalItem kCond080 = {NewMainMenuPerfmg, &kPerfList080, "ALEQSI7 1EQSI8 2"};
const LuiConditionalItem kCond082 = {NewBarMenuSetSig, &kList092, "ALEQSI7 1OREQSI8 1EQSI8 3"};
const LuiConditionalItem kCond091 = {NewMenuDynamicNormal, &kLevelGuarded, "ALEQSI7 1OREQSI8 1EQSI8 3"};
const LuiConditionalItem kCond094 = {NewBarMenuSetSig, &kList094, "EQSI9 1"};
const LuiConditionalItem kCond102 = {NewMenuDynamicNormal, &kLevelGuarded, "ALEQSI7 1EQSI8 6"};
const LuiConditionalItem kCond104 = {NewMenuDynamicNormal, &kLevelGuarded, "EQSI21 1"};
const LuiConditionalItem kCond107 = {NewMenuDynamicNormal, &kLevelGuarded, "ALEQSI7 1EQSI8 2"};
const LuiConditionalItem kCond109 = {NewBarMenuSetSig, &kSetListEmpty, "EQSI18 1"};
const LuiConditionalItem kCond112 = {NewMenuDynamicNormal, &kLevelGuarded, "ALALEQSI15 1EQSI16 0GRBLSI17 1 0"};
const LuiConditionalItem kCond116 = {NewBarMenuSetSig, &kSetListEmpty, "EQSI19 1"};
const LuiConditionalItem kCond119 = {NewMenuDynamicNormal, &kLevelGuarded, "ALALEQSI15 1EQSI16 1GRBLSI17 3 0"};
const LuiConditionalItem kCond120 = {NewMenuDynamicNormal, &kLevelGuarded, "ALALEQSI15 1EQSI16 1GRBLSI17 1 0"};
const LuiConditionalItem kCond124 = {NewBarMenuSetSig, &kSetListEmpty, "EQSI19 1"};
const LuiConditionalItem kCond127 = {NewMenuDynamicNormal, &kLevelGuarded, "ALALEQSI15 1EQSI16 1GRBLSI17 2 0"};
const LuiConditionalItem kCond131 = {NewBarMenuSetSig, &kSetListEmpty, "EQSI20 1"};
const LuiConditionalItem kCond149 = {NewMenuDynamicNormal, nullptr, "EQSI14 1"};
const LuiConditionalItem kCond178 = {NewBarMenuSetSig, &kList178, "ALEQSI7 1OREQSI8 1EQSI8 3"};
const LuiConditionalItem kCond179 = {NewMenuDynamicNormal, &kLevelGuarded, "ALEQSI7 1EQSI8 6"};
const LuiConditionalItem kCond183 = {NewBarMenuSetSig, &kSetListEmpty, "ALALEQSI15 1EQSI16 0GRBLSI17 1 0"};
const LuiConditionalItem kCond184 = {NewMenuDynamicNormal, &kLevelGuarded, "ALALEQSI15 1EQSI16 1GRBLSI17 3 0"};
const LuiConditionalItem kCond185 = {NewBarMenuSetSig, &kSetListEmpty, "ALALEQSI15 1EQSI16 1GRBLSI17 1 0"};
const LuiConditionalItem kCond186 = {NewBarMenuSetSig, &kSetListEmpty, "ALALEQSI15 1EQSI16 1GRBLSI17 2 0"};
const LuiConditionalItem kCond197 = {NewMenuDynamicNormal, nullptr, "EQSI14 1"};
const LuiConditionalItem kCond199 = {NewMenuDynamicNormal, &kLevelGuarded, "EQSI6 1"};
const LuiConditionalItem kCond205 = {NewBarMenuSetSig, &kList205, "ALEQSI7 1OREQSI8 1EQSI8 3"};
const LuiConditionalItem kCond210 = {NewBarMenuSetSig, &kList210, "OREQSI10 1EQSI11 1"};
const LuiConditionalItem kCond213 = {NewBarMenuSetSig, &kList213, "OROROREQSI0 1EQSI1 1EQSI2 1EQSI3 1"};

/* rows 83 and 167: through the time manager, all eight items */
const u8 kDateTimeKinds[] = {0, 1, 2, 3, 4, 5, 6, 7};
const LuiDateTimeParam kDateTime = {1, 8, kDateTimeKinds};

const LuiMenuTreeRow kDefaultTree[IVRA_LUI_MENU_ROWS] = {
    {  -1, 0, nullptr, NewMenuBlank,                      nullptr     },  /*   0 CMenuBlank */
    {   0, 0, nullptr, NewMenuRunning,                    &kRunningItems },  /*   1 CMenuRunning */
    {   0, 0, nullptr, NewBarMenuVersion,                 kVersionText },  /*   2 "Version" CBarMenuVersion */
    {   0, 0, nullptr, NewBarMenuLanguageWizard,          &kWizardRoot },  /*   3 "Language" CBarMenuLanguageWizard */
    {   1, 0, nullptr, NewMenuNormal,                     &kLevelOpen  },  /*   4 "Main Menu" CMenuNormal */
    {   4, 0, nullptr, NewMenuActiveAlarm,                nullptr     },  /*   5 "Active Alarm" CMenuActiveAlarm */
    {   4, 0, nullptr, NewMenuDynamicNormal,              nullptr     },  /*   6 "Running Information" CMenuDynamicNormal */
    {   6, 0, nullptr, NewMenuNormal,                     &kLevelOpen  },  /*   7 "Power System" CMenuNormal */
    {   6, 0, nullptr, NewMenuDynamicNormal,              nullptr     },  /*   8 "Rectifier" CMenuDynamicNormal */
    {   8, 0, nullptr, NewMenuByEquipType,                &kTplSampleEmpty },  /*   9 "Rectifier Group" CMenuByEquipType */
    {   8, 0, nullptr, NewMenuByEquipType,                &kTplNoType },  /*  10 "Rectifier Group" CMenuByEquipType */
    {   8, 0, nullptr, NewMenuByEquipType,                &kTplRectValues },  /*  11 "Rectifier" CMenuByEquipType */
    {   8, 0, nullptr, NewMenuByEquipType,                &kTplSampleEmpty },  /*  12 "Rectifier" CMenuByEquipType */
    {   6, 0, nullptr, LUI_CreateConditionalNode,         &kCond013   },  /*  13 "Battery" CMenuDynamicNormal (kind 2) */
    {  13, 0, nullptr, NewBarMenuSample,                  &kList014   },  /*  14 "Battery Group" CBarMenuSample */
    {  13, 0, nullptr, NewMenuByEquipType,                &kTplSampleEmpty },  /*  15 "Battery String" CMenuByEquipType */
    {  13, 0, nullptr, NewMenuByEquipType,                &kTplSampleEmpty },  /*  16 "Batt. Cell Detector" CMenuByEquipType */
    {  13, 0, nullptr, NewBarMenuBattTest,                nullptr     },  /*  17 "Battery Test Records" CBarMenuBattTest */
    {   6, 0, nullptr, LUI_CreateConditionalNode,         &kCond018   },  /*  18 "ESS" CMenuDynamicNormal (kind 2) */
    {  18, 0, nullptr, NewMenuByEquipType,                &kTplSampleEmpty },  /*  19 "KAPH Group" CMenuByEquipType */
    {  18, 0, nullptr, NewMenuByEquipType,                &kTplSampleEmpty },  /*  20 "KAPH" CMenuByEquipType */
    {   6, 0, nullptr, LUI_CreateConditionalNode,         &kCond021   },  /*  21 "Low Cap Li-ion Batt" CMenuDynamicNormal (kind 2) */
    {  21, 0, nullptr, NewMenuByEquipType,                &kTplSampleEmpty },  /*  22 "Li-ion Battery Group" CMenuByEquipType */
    {  21, 0, nullptr, NewMenuByEquipType,                &kTplSampleEmpty },  /*  23 "Li-ion Battery" CMenuByEquipType */
    {   6, 0, nullptr, LUI_CreateConditionalNode,         &kCond024   },  /*  24 "EFUSE" CMenuDynamicNormal (kind 2) */
    {  24, 0, nullptr, NewBarMenuSample,                  &kSampleListEmpty },  /*  25 "Basic Information" CBarMenuSample */
    {  24, 0, nullptr, NewBarMenuSample,                  &kSampleListEmpty },  /*  26 "Load 0" CBarMenuSample */
    {  24, 0, nullptr, NewBarMenuSample,                  &kSampleListEmpty },  /*  27 "Load 1" CBarMenuSample */
    {  24, 0, nullptr, NewBarMenuSample,                  &kSampleListEmpty },  /*  28 "Load 2" CBarMenuSample */
    {  24, 0, nullptr, NewBarMenuSample,                  &kSampleListEmpty },  /*  29 "Load 3" CBarMenuSample */
    {  24, 0, nullptr, NewBarMenuSample,                  &kSampleListEmpty },  /*  30 "Load 4" CBarMenuSample */
    {  24, 0, nullptr, NewBarMenuSample,                  &kSampleListEmpty },  /*  31 "Load 5" CBarMenuSample */
    {  24, 0, nullptr, NewBarMenuSample,                  &kSampleListEmpty },  /*  32 "Load 6" CBarMenuSample */
    {  24, 0, nullptr, NewBarMenuSample,                  &kSampleListEmpty },  /*  33 "Load 7" CBarMenuSample */
    {  24, 0, nullptr, NewBarMenuSample,                  &kSampleListEmpty },  /*  34 "Load 8" CBarMenuSample */
    {  24, 0, nullptr, NewBarMenuSample,                  &kSampleListEmpty },  /*  35 "Load 9" CBarMenuSample */
    {   6, 0, nullptr, LUI_CreateConditionalNode,         &kCond036   },  /*  36 "EFUSE" CMenuDynamicNormal (kind 2) */
    {  36, 0, nullptr, LUI_CreateConditionalNode,         &kCond037   },  /*  37 "EFUSE1" CMenuDynamicNormal (kind 2) */
    {  37, 0, nullptr, NewBarMenuSample,                  &kSampleListEmpty },  /*  38 "Basic Information" CBarMenuSample */
    {  37, 0, nullptr, NewBarMenuSample,                  &kSampleListEmpty },  /*  39 "Load 0" CBarMenuSample */
    {  37, 0, nullptr, NewBarMenuSample,                  &kSampleListEmpty },  /*  40 "Load 1" CBarMenuSample */
    {  37, 0, nullptr, NewBarMenuSample,                  &kSampleListEmpty },  /*  41 "Load 2" CBarMenuSample */
    {  37, 0, nullptr, NewBarMenuSample,                  &kSampleListEmpty },  /*  42 "Load 3" CBarMenuSample */
    {  37, 0, nullptr, NewBarMenuSample,                  &kSampleListEmpty },  /*  43 "Load 4" CBarMenuSample */
    {  37, 0, nullptr, NewBarMenuSample,                  &kSampleListEmpty },  /*  44 "Load 5" CBarMenuSample */
    {  37, 0, nullptr, NewBarMenuSample,                  &kSampleListEmpty },  /*  45 "Load 6" CBarMenuSample */
    {  37, 0, nullptr, NewBarMenuSample,                  &kSampleListEmpty },  /*  46 "Load 7" CBarMenuSample */
    {  37, 0, nullptr, NewBarMenuSample,                  &kSampleListEmpty },  /*  47 "Load 8" CBarMenuSample */
    {  37, 0, nullptr, NewBarMenuSample,                  &kSampleListEmpty },  /*  48 "Load 9" CBarMenuSample */
    {  36, 0, nullptr, LUI_CreateConditionalNode,         &kCond049   },  /*  49 "EFUSE2" CMenuDynamicNormal (kind 2) */
    {  49, 0, nullptr, NewBarMenuSample,                  &kSampleListEmpty },  /*  50 "Basic Information" CBarMenuSample */
    {  49, 0, nullptr, NewBarMenuSample,                  &kSampleListEmpty },  /*  51 "Load 0" CBarMenuSample */
    {  49, 0, nullptr, NewBarMenuSample,                  &kSampleListEmpty },  /*  52 "Load 1" CBarMenuSample */
    {  49, 0, nullptr, NewBarMenuSample,                  &kSampleListEmpty },  /*  53 "Load 2" CBarMenuSample */
    {  49, 0, nullptr, NewBarMenuSample,                  &kSampleListEmpty },  /*  54 "Load 3" CBarMenuSample */
    {  49, 0, nullptr, NewBarMenuSample,                  &kSampleListEmpty },  /*  55 "Load 4" CBarMenuSample */
    {  49, 0, nullptr, NewBarMenuSample,                  &kSampleListEmpty },  /*  56 "Load 5" CBarMenuSample */
    {  49, 0, nullptr, NewBarMenuSample,                  &kSampleListEmpty },  /*  57 "Load 6" CBarMenuSample */
    {  49, 0, nullptr, NewBarMenuSample,                  &kSampleListEmpty },  /*  58 "Load 7" CBarMenuSample */
    {  49, 0, nullptr, NewBarMenuSample,                  &kSampleListEmpty },  /*  59 "Load 8" CBarMenuSample */
    {  49, 0, nullptr, NewBarMenuSample,                  &kSampleListEmpty },  /*  60 "Load 9" CBarMenuSample */
    {   6, 0, nullptr, LUI_CreateConditionalNode,         &kCond061   },  /*  61 "Temp. Control Info." CMenuDynamicNormal (kind 2) */
    {  61, 0, nullptr, NewMenuByEquipType,                &kTplSampleEmpty },  /*  62 "Temp. Control Group" CMenuByEquipType */
    {  61, 0, nullptr, NewMenuByEquipType,                &kTplSampleEmpty },  /*  63 "Fan Group" CMenuByEquipType */
    {  61, 0, nullptr, NewMenuByEquipType,                &kTplSampleEmpty },  /*  64 "Heater Device" CMenuByEquipType */
    {  61, 0, nullptr, NewMenuByEquipType,                &kTplSampleEmpty },  /*  65 "AC Air Conditioner" CMenuByEquipType */
    {  61, 0, nullptr, NewMenuByEquipType,                &kTplSampleEmpty },  /*  66 "Int. A/C" CMenuByEquipType */
    {  61, 0, nullptr, NewMenuByEquipType,                &kTplSampleEmpty },  /*  67 "TCU" CMenuByEquipType */
    {   6, 0, nullptr, NewMenuByEquipType,                &kTplSampleEmpty },  /*  68 "Batt. Cabinet" CMenuByEquipType */
    {   6, 0, nullptr, NewMenuByEquipType,                &kTplSampleEmpty },  /*  69 "AC Ammeter" CMenuByEquipType */
    {   6, 0, nullptr, NewMenuByEquipType,                &kTplSampleEmpty },  /*  70 "DC Ammeter" CMenuByEquipType */
    {   6, 0, nullptr, NewMenuByEquipType,                &kTplSampleEmpty },  /*  71 "Diesel Generator" CMenuByEquipType */
    {   6, 0, nullptr, LUI_CreateConditionalNode,         &kCond072   },  /*  72 "TCUC Group" CMenuDynamicNormal (kind 2) */
    {  72, 0, nullptr, NewMenuByEquipType,                &kTplSampleEmpty },  /*  73 "TCUC" CMenuByEquipType */
    {   6, 0, nullptr, LUI_CreateConditionalNode,         &kCond074   },  /*  74 "SSU" CMenuDynamicNormal (kind 2) */
    {  74, 0, nullptr, NewMenuByEquipType,                &kTplSampleEmpty },  /*  75 "SSU Summary" CMenuByEquipType */
    {  74, 0, nullptr, NewMenuByEquipType,                &kTplSampleEmpty },  /*  76 "SSU" CMenuByEquipType */
    {   6, 0, nullptr, NewMenuHistoryAlarm,               nullptr     },  /*  77 "Historical Alarm" CMenuHistoryAlarm */
    {   6, 0, nullptr, LUI_CreateConditionalNode,         &kCond078   },  /*  78 "Performance" CMainMenuPerfmg (kind 2) */
    {   6, 0, nullptr, LUI_CreateConditionalNode,         &kCond079   },  /*  79 "Performance" CMainMenuPerfmg (kind 2) */
    {   6, 0, nullptr, LUI_CreateConditionalNode,         &kCond080   },  /*  80 "Performance" CMainMenuPerfmg (kind 2) */
    {   4, 0, nullptr, NewMenuDynamicNormal,              &kLevelGuarded },  /*  81 "Setting Wizard" CMenuDynamicNormal */
    {  81, 0, nullptr, LUI_CreateConditionalNode,         &kCond082   },  /*  82 "Battery Parameters" CBarMenuSetSig (kind 2) */
    {  81, 0, nullptr, NewBarMenuDateTimeMsg,             &kDateTime  },  /*  83 "Date and Time" CBarMenuDateTimeMsg */
    {  81, 0, nullptr, NewBarMenuSetSig,                  &kList084   },  /*  84 "Network Parameters" CBarMenuSetSig */
    {   4, 0, nullptr, NewMenuDynamicNormal,              &kLevelGuarded },  /*  85 "Parameters Settings" CMenuDynamicNormal */
    {  85, 0, nullptr, NewMenuDynamicNormal,              &kLevelGuarded },  /*  86 "Power System" CMenuDynamicNormal */
    {  85, 0, nullptr, NewMenuByEquipType,                &kTplSetEmpty },  /*  87 "Rectifier" CMenuByEquipType */
    {  85, 0, nullptr, NewMenuByEquipType,                &kTplSetEmpty },  /*  88 "Rectifier" CMenuByEquipType */
    {  85, 0, nullptr, NewMenuByEquipType,                &kTplSetEmpty },  /*  89 "Energy Saving" CMenuByEquipType */
    {  85, 0, nullptr, NewMenuByEquipType,                &kTplSetEmpty },  /*  90 "Energy Saving" CMenuByEquipType */
    {  85, 0, nullptr, LUI_CreateConditionalNode,         &kCond091   },  /*  91 "Battery" CMenuDynamicNormal (kind 2) */
    {  91, 0, nullptr, NewBarMenuSetSig,                  &kList092   },  /*  92 "Basic Parameters" CBarMenuSetSig */
    {  91, 0, nullptr, NewBarMenuSetSig,                  &kList093   },  /*  93 "Temp. Comp. Para." CBarMenuSetSig */
    {  91, 0, nullptr, LUI_CreateConditionalNode,         &kCond094   },  /*  94 "BLVD Parameters" CBarMenuSetSig (kind 2) */
    {  91, 0, nullptr, NewBarMenuSetSig,                  &kList095   },  /*  95 "Temp. Prot. Para." CBarMenuSetSig */
    {  91, 0, nullptr, NewBarMenuSetSig,                  &kList096   },  /*  96 "Charge Parameters" CBarMenuSetSig */
    {  91, 0, nullptr, NewBarMenuSetSig,                  &kList097   },  /*  97 "Standard Test Para." CBarMenuSetSig */
    {  91, 0, nullptr, NewBarMenuSetSig,                  &kList098   },  /*  98 "Short Test Para." CBarMenuSetSig */
    {  91, 0, nullptr, NewBarMenuSetSig,                  &kList099   },  /*  99 "Alarm Parameters" CBarMenuSetSig */
    {  91, 0, nullptr, NewBarMenuSetSig,                  &kSetListEmpty },  /* 100 "Other Parameters" CBarMenuSetSig */
    {  91, 0, nullptr, NewMenuByEquipType,                &kTplSetEmpty },  /* 101 "Batt. Cell Detector" CMenuByEquipType */
    {  85, 0, nullptr, LUI_CreateConditionalNode,         &kCond102   },  /* 102 "ESS" CMenuDynamicNormal (kind 2) */
    { 102, 0, nullptr, NewBarMenuSetSig,                  &kSetListEmpty },  /* 103 "Basic Parameters" CBarMenuSetSig */
    { 102, 0, nullptr, LUI_CreateConditionalNode,         &kCond104   },  /* 104 "BLVD Parameters" CMenuDynamicNormal (kind 2) */
    { 102, 0, nullptr, NewBarMenuSetSig,                  &kSetListEmpty },  /* 105 "Charge Parameters" CBarMenuSetSig */
    { 102, 0, nullptr, NewBarMenuSetSig,                  &kSetListEmpty },  /* 106 "Alarm Parameters" CBarMenuSetSig */
    {  85, 0, nullptr, LUI_CreateConditionalNode,         &kCond107   },  /* 107 "Low Cap Li-ion Batt" CMenuDynamicNormal (kind 2) */
    { 107, 0, nullptr, NewBarMenuSetSig,                  &kSetListEmpty },  /* 108 "Basic Parameters" CBarMenuSetSig */
    { 107, 0, nullptr, LUI_CreateConditionalNode,         &kCond109   },  /* 109 "BLVD Parameters" CBarMenuSetSig (kind 2) */
    { 107, 0, nullptr, NewBarMenuSetSig,                  &kSetListEmpty },  /* 110 "Alarm Parameters" CBarMenuSetSig */
    { 107, 0, nullptr, NewBarMenuSetSig,                  &kSetListEmpty },  /* 111 "Other Parameters" CBarMenuSetSig */
    {  85, 0, nullptr, LUI_CreateConditionalNode,         &kCond112   },  /* 112 "EFUSE" CMenuDynamicNormal (kind 2) */
    { 112, 0, nullptr, NewBarMenuSetSig,                  &kSetListEmpty },  /* 113 "Basic Parameters" CBarMenuSetSig */
    { 112, 0, nullptr, NewBarMenuSetSig,                  &kSetListEmpty },  /* 114 "Load Off Voltage" CBarMenuSetSig */
    { 112, 0, nullptr, NewBarMenuSetSig,                  &kSetListEmpty },  /* 115 "Load On Voltage" CBarMenuSetSig */
    { 112, 0, nullptr, LUI_CreateConditionalNode,         &kCond116   },  /* 116 "Load Off Time" CBarMenuSetSig (kind 2) */
    { 112, 0, nullptr, NewBarMenuSetSig,                  &kSetListEmpty },  /* 117 "Load Overcur Thres" CBarMenuSetSig */
    { 112, 0, nullptr, NewBarMenuSetSig,                  &kSetListEmpty },  /* 118 "Other Parameters" CBarMenuSetSig */
    {  85, 0, nullptr, LUI_CreateConditionalNode,         &kCond119   },  /* 119 "EFUSE" CMenuDynamicNormal (kind 2) */
    { 119, 0, nullptr, LUI_CreateConditionalNode,         &kCond120   },  /* 120 "EFUSE1" CMenuDynamicNormal (kind 2) */
    { 120, 0, nullptr, NewBarMenuSetSig,                  &kSetListEmpty },  /* 121 "Basic Parameters" CBarMenuSetSig */
    { 120, 0, nullptr, NewBarMenuSetSig,                  &kSetListEmpty },  /* 122 "Load Off Voltage" CBarMenuSetSig */
    { 120, 0, nullptr, NewBarMenuSetSig,                  &kSetListEmpty },  /* 123 "Load On Voltage" CBarMenuSetSig */
    { 120, 0, nullptr, LUI_CreateConditionalNode,         &kCond124   },  /* 124 "Load Off Time" CBarMenuSetSig (kind 2) */
    { 120, 0, nullptr, NewBarMenuSetSig,                  &kSetListEmpty },  /* 125 "Load Overcur Thres" CBarMenuSetSig */
    { 120, 0, nullptr, NewBarMenuSetSig,                  &kSetListEmpty },  /* 126 "Other Parameters" CBarMenuSetSig */
    { 119, 0, nullptr, LUI_CreateConditionalNode,         &kCond127   },  /* 127 "EFUSE2" CMenuDynamicNormal (kind 2) */
    { 127, 0, nullptr, NewBarMenuSetSig,                  &kSetListEmpty },  /* 128 "Basic Parameters" CBarMenuSetSig */
    { 127, 0, nullptr, NewBarMenuSetSig,                  &kSetListEmpty },  /* 129 "Load Off Voltage" CBarMenuSetSig */
    { 127, 0, nullptr, NewBarMenuSetSig,                  &kSetListEmpty },  /* 130 "Load On Voltage" CBarMenuSetSig */
    { 127, 0, nullptr, LUI_CreateConditionalNode,         &kCond131   },  /* 131 "Load Off Time" CBarMenuSetSig (kind 2) */
    { 127, 0, nullptr, NewBarMenuSetSig,                  &kSetListEmpty },  /* 132 "Load Overcur Thres" CBarMenuSetSig */
    { 127, 0, nullptr, NewBarMenuSetSig,                  &kSetListEmpty },  /* 133 "Other Parameters" CBarMenuSetSig */
    { 152, 0, nullptr, NewBarMenuSetSig,                  &kList134   },  /* 134 "DI Dry Contact Para." CBarMenuSetSig */
    { 152, 0, nullptr, NewBarMenuSetSig,                  &kSetListEmpty },  /* 135 "DO Dry Contact Para." CBarMenuSetSig */
    { 152, 0, nullptr, NewMenuNormalEquipTypeList,        &kAlarmCfgList },  /* 136 "Alarm Config" CMenuNormalEquipTypeList */
    { 152, 0, nullptr, NewBarMenuSetSig,                  &kSetListEmpty },  /* 137 "Alarm Level DO Para." CBarMenuSetSig */
    { 152, 0, nullptr, NewBarMenuSetSig,                  &kList138   },  /* 138 "Clear ALM Asso." CBarMenuSetSig */
    {  85, 0, nullptr, NewMenuByEquipType,                &kTplSetEmpty },  /* 139 "Temp. Control Group" CMenuByEquipType */
    {  85, 0, nullptr, NewMenuByEquipType,                &kTplSetEmpty },  /* 140 "Fan Group" CMenuByEquipType */
    {  85, 0, nullptr, NewMenuByEquipType,                &kTplSetEmpty },  /* 141 "Heater Device" CMenuByEquipType */
    {  85, 0, nullptr, NewMenuByEquipType,                &kTplSetEmpty },  /* 142 "AC Air Conditioner" CMenuByEquipType */
    {  85, 0, nullptr, NewMenuByEquipType,                &kTplSetEmpty },  /* 143 "Int. A/C" CMenuByEquipType */
    {  85, 0, nullptr, NewMenuByEquipType,                &kTplSetEmpty },  /* 144 "TCU" CMenuByEquipType */
    {  85, 0, nullptr, NewMenuByEquipType,                &kTplSetEmpty },  /* 145 "Batt. Cabinet Para." CMenuByEquipType */
    {  85, 0, nullptr, NewMenuByEquipType,                &kTplSetEmpty },  /* 146 "AC Ammeter" CMenuByEquipType */
    {  85, 0, nullptr, NewMenuByEquipType,                &kTplSetEmpty },  /* 147 "DC Ammeter" CMenuByEquipType */
    {  85, 0, nullptr, NewMenuByEquipType,                &kTplSetEmpty },  /* 148 "Diesel Generator" CMenuByEquipType */
    {  85, 0, nullptr, LUI_CreateConditionalNode,         &kCond149   },  /* 149 "TCUC Group" CMenuDynamicNormal (kind 2) */
    { 149, 0, nullptr, NewMenuByEquipType,                &kTplSetEmpty },  /* 150 "TCUC" CMenuByEquipType */
    {  85, 0, nullptr, NewMenuByEquipType,                &kTplSetEmpty },  /* 151 "SSU" CMenuByEquipType */
    {  85, 0, nullptr, NewMenuNormal,                     &kLevelGuarded },  /* 152 "Alarm Parameters" CMenuNormal */
    {  85, 0, nullptr, NewMenuNormal,                     &kLevelGuarded },  /* 153 "Comm. Parameters" CMenuNormal */
    { 153, 0, nullptr, NewBarMenuSetSig,                  &kList084   },  /* 154 "Network Parameters" CBarMenuSetSig */
    { 153, 0, nullptr, NewBarMenuPort,                    nullptr     },  /* 155 "Serial Port" CBarMenuPort */
    { 153, 0, nullptr, NewBarMenuPortocolSet,             &kProto156  },  /* 156 "YDN1363 Protocol" CBarMenuPortocolSet */
    { 153, 0, nullptr, NewMenuNormal,                     &kLevelGuarded },  /* 157 "Modbus Protocol" CMenuNormal */
    { 157, 0, nullptr, NewBarMenuPortocolSet,             &kProto158  },  /* 158 "Northbound" CBarMenuPortocolSet */
    { 157, 0, nullptr, NewBarMenuPortocolSet,             &kProto159  },  /* 159 "Southbound" CBarMenuPortocolSet */
    { 153, 0, nullptr, NewMenuNormal,                     &kLevelGuarded },  /* 160 "M/S Protocol" CMenuNormal */
    { 160, 0, nullptr, NewBarMenuPortocolSet,             &kProto161  },  /* 161 "Northbound" CBarMenuPortocolSet */
    { 160, 0, nullptr, NewBarMenuPortocolSet,             &kProto162  },  /* 162 "Southbound" CBarMenuPortocolSet */
    {  85, 0, nullptr, NewMenuNormal,                     &kLevelGuarded },  /* 163 "Local Parameters" CMenuNormal */
    { 163, 0, nullptr, NewBarMenuLanguageWizard,          &kWizardLocal },  /* 164 "Language" CBarMenuLanguageWizard */
    { 163, 0, nullptr, NewBarMenuSetSig,                  &kList165   },  /* 165 "Site ID" CBarMenuSetSig */
    { 163, 0, nullptr, NewBarMenuSetSig,                  &kSetListEmpty },  /* 166 "System Type" CBarMenuSetSig */
    { 163, 0, nullptr, NewBarMenuDateTimeMsg,             &kDateTime  },  /* 167 "Date and Time" CBarMenuDateTimeMsg */
    { 163, 0, nullptr, NewBarMenuContrast,                nullptr     },  /* 168 "LCD Contrast" CBarMenuContrast */
    { 163, 0, nullptr, NewBarMenuChangePassword,          nullptr     },  /* 169 "Change Password" CBarMenuChangePassword */
    {  85, 0, nullptr, NewBarMenuResumeCfg,               nullptr     },  /* 170 "Restore Settings" CBarMenuResumeCfg */
    {   4, 0, nullptr, NewMenuDynamicNormal,              &kLevelGuarded },  /* 171 "Running Control" CMenuDynamicNormal */
    { 171, 0, nullptr, NewBarMenuSetSig,                  &kSetListEmpty },  /* 172 "Power System" CBarMenuSetSig */
    { 171, 0, nullptr, NewMenuDynamicNormal,              &kLevelGuarded },  /* 173 "Rectifier" CMenuDynamicNormal */
    { 173, 0, nullptr, NewMenuByEquipType,                &kTplSetEmpty },  /* 174 "Rectifier Group" CMenuByEquipType */
    { 173, 0, nullptr, NewMenuByEquipType,                &kTplSetEmpty },  /* 175 "Rectifier Group" CMenuByEquipType */
    { 173, 0, nullptr, NewMenuByEquipType,                &kTplRectControls },  /* 176 "Rectifier" CMenuByEquipType */
    { 173, 0, nullptr, NewMenuByEquipType,                &kTplSetEmpty },  /* 177 "Rectifier" CMenuByEquipType */
    { 171, 0, nullptr, LUI_CreateConditionalNode,         &kCond178   },  /* 178 "Battery" CBarMenuSetSig (kind 2) */
    { 171, 0, nullptr, LUI_CreateConditionalNode,         &kCond179   },  /* 179 "ESS" CMenuDynamicNormal (kind 2) */
    { 179, 0, nullptr, NewMenuByEquipType,                &kTplSetEmpty },  /* 180 "KAPH Group" CMenuByEquipType */
    { 179, 0, nullptr, NewMenuByEquipType,                &kTplSetEmpty },  /* 181 "KAPH" CMenuByEquipType */
    { 171, 0, nullptr, NewMenuByEquipType,                &kTplSetEmpty },  /* 182 "Low Cap Li-ion Batt" CMenuByEquipType */
    { 171, 0, nullptr, LUI_CreateConditionalNode,         &kCond183   },  /* 183 "EFUSE" CBarMenuSetSig (kind 2) */
    { 171, 0, nullptr, LUI_CreateConditionalNode,         &kCond184   },  /* 184 "EFUSE" CMenuDynamicNormal (kind 2) */
    { 184, 0, nullptr, LUI_CreateConditionalNode,         &kCond185   },  /* 185 "EFUSE1" CBarMenuSetSig (kind 2) */
    { 184, 0, nullptr, LUI_CreateConditionalNode,         &kCond186   },  /* 186 "EFUSE2" CBarMenuSetSig (kind 2) */
    { 171, 0, nullptr, NewMenuByEquipType,                &kTplSetEmpty },  /* 187 "Batt. Cell Detector" CMenuByEquipType */
    { 171, 0, nullptr, NewMenuByEquipType,                &kTplSetEmpty },  /* 188 "Fan Group" CMenuByEquipType */
    { 171, 0, nullptr, NewMenuByEquipType,                &kTplSetEmpty },  /* 189 "Heater Device" CMenuByEquipType */
    { 171, 0, nullptr, NewMenuByEquipType,                &kTplSetEmpty },  /* 190 "AC Air Conditioner" CMenuByEquipType */
    { 171, 0, nullptr, NewMenuByEquipType,                &kTplSetEmpty },  /* 191 "Int. A/C" CMenuByEquipType */
    { 171, 0, nullptr, NewMenuByEquipType,                &kTplSetEmpty },  /* 192 "TCU" CMenuByEquipType */
    { 171, 0, nullptr, NewMenuByEquipType,                &kTplSetEmpty },  /* 193 "Batt. Cabinet" CMenuByEquipType */
    { 171, 0, nullptr, NewMenuByEquipType,                &kTplSetEmpty },  /* 194 "AC Ammeter" CMenuByEquipType */
    { 171, 0, nullptr, NewMenuByEquipType,                &kTplSetEmpty },  /* 195 "DC Ammeter" CMenuByEquipType */
    { 171, 0, nullptr, NewMenuByEquipType,                &kTplSetEmpty },  /* 196 "Diesel Generator" CMenuByEquipType */
    { 171, 0, nullptr, LUI_CreateConditionalNode,         &kCond197   },  /* 197 "TCUC Group" CMenuDynamicNormal (kind 2) */
    { 197, 0, nullptr, NewMenuByEquipType,                &kTplSetEmpty },  /* 198 "TCUC" CMenuByEquipType */
    { 171, 0, nullptr, LUI_CreateConditionalNode,         &kCond199   },  /* 199 "SSU" CMenuDynamicNormal (kind 2) */
    { 199, 0, nullptr, NewMenuByEquipType,                &kTplSetEmpty },  /* 200 "SSU Summary" CMenuByEquipType */
    { 199, 0, nullptr, NewMenuByEquipType,                &kTplSetEmpty },  /* 201 "SSU" CMenuByEquipType */
    { 171, 0, nullptr, NewMenuNormal,                     &kLevelGuarded },  /* 202 "Clear Alarm" CMenuNormal */
    { 202, 0, nullptr, NewBarMenuDelHistAlarm,            nullptr     },  /* 203 "Historical Alarm" CBarMenuDelHistAlarm */
    { 202, 0, nullptr, NewBarMenuAlarmForceFinish,        nullptr     },  /* 204 "Active Alarm" CBarMenuAlarmForceFinish */
    { 171, 0, nullptr, LUI_CreateConditionalNode,         &kCond205   },  /* 205 "Clear Batt. Test Log" CBarMenuSetSig (kind 2) */
    { 171, 0, nullptr, NewBarMenuDoTest,                  nullptr     },  /* 206 "Output Relay Test" CBarMenuDoTest */
    { 171, 0, nullptr, NewMenuDynamicNormal,              &kLevelGuarded },  /* 207 "Hiber. Test Para." CMenuDynamicNormal */
    { 207, 0, nullptr, NewMenuByEquipType,                &kTplSetEmpty },  /* 208 "Rect. Hiber. Speedup" CMenuByEquipType */
    {  86, 0, nullptr, NewBarMenuSetSig,                  &kSetListEmpty },  /* 209 "Basic Parameters" CBarMenuSetSig */
    {  86, 0, nullptr, LUI_CreateConditionalNode,         &kCond210   },  /* 210 "LLVD Parameters" CBarMenuSetSig (kind 2) */
    {  86, 0, nullptr, NewBarMenuSetSig,                  &kList211   },  /* 211 "AC&DC Volt. Para." CBarMenuSetSig */
    {  86, 0, nullptr, NewBarMenuSetSig,                  &kList212   },  /* 212 "Sensor Config. Para." CBarMenuSetSig */
    {  86, 0, nullptr, LUI_CreateConditionalNode,         &kCond213   },  /* 213 "Temp&Humi Para." CBarMenuSetSig (kind 2) */
    {  86, 0, nullptr, NewBarMenuSetSig,                  &kSetListEmpty },  /* 214 "Other Parameters" CBarMenuSetSig */
    {   7, 0, nullptr, NewBarMenuSample,                  &kList215   },  /* 215 "Basic Information" CBarMenuSample */
    {   7, 0, nullptr, NewBarMenuSample,                  &kList216   },  /* 216 "DO Control Status" CBarMenuSample */
    {   4, 0, nullptr, NewMenuDynamicNormal,              &kLevelGuarded },  /* 217 "Site Maintenance" CMenuDynamicNormal */
    { 217, 0, nullptr, NewSiteMaintainMenu,               &kSiteUpgrade },  /* 218 "U Disk Upgrade" CSiteMaintainMenu */
    { 217, 0, nullptr, NewSiteMaintainMenu,               &kSiteExport },  /* 219 "U Disk Export File" CSiteMaintainMenu */
    { 217, 0, nullptr, NewSiteMaintainMenu,               &kSiteConfig },  /* 220 "U Disk Site Config" CSiteMaintainMenu */
    {  -1, 0, nullptr, CPduBarMenuBack::Create,           nullptr     },  /* 221 CPduBarMenuBack */
};

const LuiMenuTreeRow kPduTree[IVRA_LUI_MENU_ROWS] = {
    {  -1, 0, nullptr, NewPduMenuBlank,                   nullptr     },  /*   0 CPduMenuBlank */
    {   0, 0, nullptr, NewPduMenuRunning,                 &kRunningItems },  /*   1 CPduMenuRunning */
    {   0, 0, nullptr, NewPduBarMenuVersion,              kVersionText },  /*   2 "Version" CPduBarMenuVersion */
    {   0, 0, nullptr, NewPduBarMenuLanguageWizard,       &kWizardRoot },  /*   3 "Language" CPduBarMenuLanguageWizard */
    {   1, 0, nullptr, NewPduMenuNormal,                  &kLevelOpen  },  /*   4 "Main Menu" CPduMenuNormal */
    {   4, 0, nullptr, NewPduMenuActiveAlarm,             nullptr     },  /*   5 "Active Alarm" CPduMenuActiveAlarm */
    {   4, 0, nullptr, NewPduMenuDynamicNormal,           nullptr     },  /*   6 "Running Information" CPduMenuDynamicNormal */
    {   6, 0, nullptr, NewPduMenuNormal,                  &kLevelOpen  },  /*   7 "Power System" CPduMenuNormal */
    {   6, 0, nullptr, NewPduMenuDynamicNormal,           nullptr     },  /*   8 "Rectifier" CPduMenuDynamicNormal */
    {   8, 0, nullptr, NewPduMenuByEquipType,             &kTplSampleEmpty },  /*   9 "Rectifier Group" CPduMenuByEquipType */
    {   8, 0, nullptr, NewPduMenuByEquipType,             &kTplNoType },  /*  10 "Rectifier Group" CPduMenuByEquipType */
    {   8, 0, nullptr, NewPduMenuByEquipType,             &kTplRectValues },  /*  11 "Rectifier" CPduMenuByEquipType */
    {   8, 0, nullptr, NewPduMenuByEquipType,             &kTplSampleEmpty },  /*  12 "Rectifier" CPduMenuByEquipType */
    {   6, 0, nullptr, PDU_LUI_NewConditionalMenu,        &kCond013   },  /*  13 "Battery" CMenuDynamicNormal (kind 2) */
    {  13, 0, nullptr, NewPduBarMenuSample,               &kList014   },  /*  14 "Battery Group" CPduBarMenuSample */
    {  13, 0, nullptr, NewPduMenuByEquipType,             &kTplSampleEmpty },  /*  15 "Battery String" CPduMenuByEquipType */
    {  13, 0, nullptr, NewPduMenuByEquipType,             &kTplSampleEmpty },  /*  16 "Batt. Cell Detector" CPduMenuByEquipType */
    {  13, 0, nullptr, NewPduBarMenuBattTest,             nullptr     },  /*  17 "Battery Test Records" CPduBarMenuBattTest */
    {   6, 0, nullptr, PDU_LUI_NewConditionalMenu,        &kCond018   },  /*  18 "ESS" CMenuDynamicNormal (kind 2) */
    {  18, 0, nullptr, NewPduMenuByEquipType,             &kTplSampleEmpty },  /*  19 "KAPH Group" CPduMenuByEquipType */
    {  18, 0, nullptr, NewPduMenuByEquipType,             &kTplSampleEmpty },  /*  20 "KAPH" CPduMenuByEquipType */
    {   6, 0, nullptr, PDU_LUI_NewConditionalMenu,        &kCond021   },  /*  21 "Low Cap Li-ion Batt" CMenuDynamicNormal (kind 2) */
    {  21, 0, nullptr, NewPduMenuByEquipType,             &kTplSampleEmpty },  /*  22 "Li-ion Battery Group" CPduMenuByEquipType */
    {  21, 0, nullptr, NewPduMenuByEquipType,             &kTplSampleEmpty },  /*  23 "Li-ion Battery" CPduMenuByEquipType */
    {   6, 0, nullptr, PDU_LUI_NewConditionalMenu,        &kCond024   },  /*  24 "EFUSE" CMenuDynamicNormal (kind 2) */
    {  24, 0, nullptr, NewPduBarMenuSample,               &kSampleListEmpty },  /*  25 "Basic Information" CPduBarMenuSample */
    {  24, 0, nullptr, NewPduBarMenuSample,               &kSampleListEmpty },  /*  26 "Load 0" CPduBarMenuSample */
    {  24, 0, nullptr, NewPduBarMenuSample,               &kSampleListEmpty },  /*  27 "Load 1" CPduBarMenuSample */
    {  24, 0, nullptr, NewPduBarMenuSample,               &kSampleListEmpty },  /*  28 "Load 2" CPduBarMenuSample */
    {  24, 0, nullptr, NewPduBarMenuSample,               &kSampleListEmpty },  /*  29 "Load 3" CPduBarMenuSample */
    {  24, 0, nullptr, NewPduBarMenuSample,               &kSampleListEmpty },  /*  30 "Load 4" CPduBarMenuSample */
    {  24, 0, nullptr, NewPduBarMenuSample,               &kSampleListEmpty },  /*  31 "Load 5" CPduBarMenuSample */
    {  24, 0, nullptr, NewPduBarMenuSample,               &kSampleListEmpty },  /*  32 "Load 6" CPduBarMenuSample */
    {  24, 0, nullptr, NewPduBarMenuSample,               &kSampleListEmpty },  /*  33 "Load 7" CPduBarMenuSample */
    {  24, 0, nullptr, NewPduBarMenuSample,               &kSampleListEmpty },  /*  34 "Load 8" CPduBarMenuSample */
    {  24, 0, nullptr, NewPduBarMenuSample,               &kSampleListEmpty },  /*  35 "Load 9" CPduBarMenuSample */
    {   6, 0, nullptr, PDU_LUI_NewConditionalMenu,        &kCond036   },  /*  36 "EFUSE" CMenuDynamicNormal (kind 2) */
    {  36, 0, nullptr, PDU_LUI_NewConditionalMenu,        &kCond037   },  /*  37 "EFUSE1" CMenuDynamicNormal (kind 2) */
    {  37, 0, nullptr, NewPduBarMenuSample,               &kSampleListEmpty },  /*  38 "Basic Information" CPduBarMenuSample */
    {  37, 0, nullptr, NewPduBarMenuSample,               &kSampleListEmpty },  /*  39 "Load 0" CPduBarMenuSample */
    {  37, 0, nullptr, NewPduBarMenuSample,               &kSampleListEmpty },  /*  40 "Load 1" CPduBarMenuSample */
    {  37, 0, nullptr, NewPduBarMenuSample,               &kSampleListEmpty },  /*  41 "Load 2" CPduBarMenuSample */
    {  37, 0, nullptr, NewPduBarMenuSample,               &kSampleListEmpty },  /*  42 "Load 3" CPduBarMenuSample */
    {  37, 0, nullptr, NewPduBarMenuSample,               &kSampleListEmpty },  /*  43 "Load 4" CPduBarMenuSample */
    {  37, 0, nullptr, NewPduBarMenuSample,               &kSampleListEmpty },  /*  44 "Load 5" CPduBarMenuSample */
    {  37, 0, nullptr, NewPduBarMenuSample,               &kSampleListEmpty },  /*  45 "Load 6" CPduBarMenuSample */
    {  37, 0, nullptr, NewPduBarMenuSample,               &kSampleListEmpty },  /*  46 "Load 7" CPduBarMenuSample */
    {  37, 0, nullptr, NewPduBarMenuSample,               &kSampleListEmpty },  /*  47 "Load 8" CPduBarMenuSample */
    {  37, 0, nullptr, NewPduBarMenuSample,               &kSampleListEmpty },  /*  48 "Load 9" CPduBarMenuSample */
    {  36, 0, nullptr, PDU_LUI_NewConditionalMenu,        &kCond049   },  /*  49 "EFUSE2" CMenuDynamicNormal (kind 2) */
    {  49, 0, nullptr, NewPduBarMenuSample,               &kSampleListEmpty },  /*  50 "Basic Information" CPduBarMenuSample */
    {  49, 0, nullptr, NewPduBarMenuSample,               &kSampleListEmpty },  /*  51 "Load 0" CPduBarMenuSample */
    {  49, 0, nullptr, NewPduBarMenuSample,               &kSampleListEmpty },  /*  52 "Load 1" CPduBarMenuSample */
    {  49, 0, nullptr, NewPduBarMenuSample,               &kSampleListEmpty },  /*  53 "Load 2" CPduBarMenuSample */
    {  49, 0, nullptr, NewPduBarMenuSample,               &kSampleListEmpty },  /*  54 "Load 3" CPduBarMenuSample */
    {  49, 0, nullptr, NewPduBarMenuSample,               &kSampleListEmpty },  /*  55 "Load 4" CPduBarMenuSample */
    {  49, 0, nullptr, NewPduBarMenuSample,               &kSampleListEmpty },  /*  56 "Load 5" CPduBarMenuSample */
    {  49, 0, nullptr, NewPduBarMenuSample,               &kSampleListEmpty },  /*  57 "Load 6" CPduBarMenuSample */
    {  49, 0, nullptr, NewPduBarMenuSample,               &kSampleListEmpty },  /*  58 "Load 7" CPduBarMenuSample */
    {  49, 0, nullptr, NewPduBarMenuSample,               &kSampleListEmpty },  /*  59 "Load 8" CPduBarMenuSample */
    {  49, 0, nullptr, NewPduBarMenuSample,               &kSampleListEmpty },  /*  60 "Load 9" CPduBarMenuSample */
    {   6, 0, nullptr, PDU_LUI_NewConditionalMenu,        &kCond061   },  /*  61 "Temp. Control Info." CMenuDynamicNormal (kind 2) */
    {  61, 0, nullptr, NewPduMenuByEquipType,             &kTplSampleEmpty },  /*  62 "Temp. Control Group" CPduMenuByEquipType */
    {  61, 0, nullptr, NewPduMenuByEquipType,             &kTplSampleEmpty },  /*  63 "Fan Group" CPduMenuByEquipType */
    {  61, 0, nullptr, NewPduMenuByEquipType,             &kTplSampleEmpty },  /*  64 "Heater Device" CPduMenuByEquipType */
    {  61, 0, nullptr, NewPduMenuByEquipType,             &kTplSampleEmpty },  /*  65 "AC Air Conditioner" CPduMenuByEquipType */
    {  61, 0, nullptr, NewPduMenuByEquipType,             &kTplSampleEmpty },  /*  66 "Int. A/C" CPduMenuByEquipType */
    {  61, 0, nullptr, NewPduMenuByEquipType,             &kTplSampleEmpty },  /*  67 "TCU" CPduMenuByEquipType */
    {   6, 0, nullptr, NewPduMenuByEquipType,             &kTplSampleEmpty },  /*  68 "Batt. Cabinet" CPduMenuByEquipType */
    {   6, 0, nullptr, NewPduMenuByEquipType,             &kTplSampleEmpty },  /*  69 "AC Ammeter" CPduMenuByEquipType */
    {   6, 0, nullptr, NewPduMenuByEquipType,             &kTplSampleEmpty },  /*  70 "DC Ammeter" CPduMenuByEquipType */
    {   6, 0, nullptr, NewPduMenuByEquipType,             &kTplSampleEmpty },  /*  71 "Diesel Generator" CPduMenuByEquipType */
    {   6, 0, nullptr, PDU_LUI_NewConditionalMenu,        &kCond072   },  /*  72 "TCUC Group" CMenuDynamicNormal (kind 2) */
    {  72, 0, nullptr, NewPduMenuByEquipType,             &kTplSampleEmpty },  /*  73 "TCUC" CPduMenuByEquipType */
    {   6, 0, nullptr, PDU_LUI_NewConditionalMenu,        &kCond074   },  /*  74 "SSU" CMenuDynamicNormal (kind 2) */
    {  74, 0, nullptr, NewPduMenuByEquipType,             &kTplSampleEmpty },  /*  75 "SSU Summary" CPduMenuByEquipType */
    {  74, 0, nullptr, NewPduMenuByEquipType,             &kTplSampleEmpty },  /*  76 "SSU" CPduMenuByEquipType */
    {   6, 0, nullptr, NewPduMenuHistoryAlarm,            nullptr     },  /*  77 "Historical Alarm" CPduMenuHistoryAlarm */
    {   6, 0, nullptr, PDU_LUI_NewConditionalMenu,        &kCond078   },  /*  78 "Performance" CMainMenuPerfmg (kind 2) */
    {   6, 0, nullptr, PDU_LUI_NewConditionalMenu,        &kCond079   },  /*  79 "Performance" CMainMenuPerfmg (kind 2) */
    {   6, 0, nullptr, PDU_LUI_NewConditionalMenu,        &kCond080   },  /*  80 "Performance" CMainMenuPerfmg (kind 2) */
    {   4, 0, nullptr, NewPduMenuDynamicNormal,           &kLevelGuarded },  /*  81 "Setting Wizard" CPduMenuDynamicNormal */
    {  81, 0, nullptr, PDU_LUI_NewConditionalMenu,        &kCond082   },  /*  82 "Battery Parameters" CBarMenuSetSig (kind 2) */
    {  81, 0, nullptr, NewPduBarMenuDateTimeMsg,          &kDateTime  },  /*  83 "Date and Time" CPduBarMenuDateTimeMsg */
    {  81, 0, nullptr, NewPduBarMenuSetSig,               &kList084   },  /*  84 "Network Parameters" CPduBarMenuSetSig */
    {   4, 0, nullptr, NewPduMenuDynamicNormal,           &kLevelGuarded },  /*  85 "Parameters Settings" CPduMenuDynamicNormal */
    {  85, 0, nullptr, NewPduMenuDynamicNormal,           &kLevelGuarded },  /*  86 "Power System" CPduMenuDynamicNormal */
    {  85, 0, nullptr, NewPduMenuByEquipType,             &kTplSetEmpty },  /*  87 "Rectifier" CPduMenuByEquipType */
    {  85, 0, nullptr, NewPduMenuByEquipType,             &kTplSetEmpty },  /*  88 "Rectifier" CPduMenuByEquipType */
    {  85, 0, nullptr, NewPduMenuByEquipType,             &kTplSetEmpty },  /*  89 "Energy Saving" CPduMenuByEquipType */
    {  85, 0, nullptr, NewPduMenuByEquipType,             &kTplSetEmpty },  /*  90 "Energy Saving" CPduMenuByEquipType */
    {  85, 0, nullptr, PDU_LUI_NewConditionalMenu,        &kCond091   },  /*  91 "Battery" CMenuDynamicNormal (kind 2) */
    {  91, 0, nullptr, NewPduBarMenuSetSig,               &kList092   },  /*  92 "Basic Parameters" CPduBarMenuSetSig */
    {  91, 0, nullptr, NewPduBarMenuSetSig,               &kList093   },  /*  93 "Temp. Comp. Para." CPduBarMenuSetSig */
    {  91, 0, nullptr, PDU_LUI_NewConditionalMenu,        &kCond094   },  /*  94 "BLVD Parameters" CBarMenuSetSig (kind 2) */
    {  91, 0, nullptr, NewPduBarMenuSetSig,               &kList095   },  /*  95 "Temp. Prot. Para." CPduBarMenuSetSig */
    {  91, 0, nullptr, NewPduBarMenuSetSig,               &kList096   },  /*  96 "Charge Parameters" CPduBarMenuSetSig */
    {  91, 0, nullptr, NewPduBarMenuSetSig,               &kList097   },  /*  97 "Standard Test Para." CPduBarMenuSetSig */
    {  91, 0, nullptr, NewPduBarMenuSetSig,               &kList098   },  /*  98 "Short Test Para." CPduBarMenuSetSig */
    {  91, 0, nullptr, NewPduBarMenuSetSig,               &kList099   },  /*  99 "Alarm Parameters" CPduBarMenuSetSig */
    {  91, 0, nullptr, NewPduBarMenuSetSig,               &kSetListEmpty },  /* 100 "Other Parameters" CPduBarMenuSetSig */
    {  91, 0, nullptr, NewPduMenuByEquipType,             &kTplSetEmpty },  /* 101 "Batt. Cell Detector" CPduMenuByEquipType */
    {  85, 0, nullptr, PDU_LUI_NewConditionalMenu,        &kCond102   },  /* 102 "ESS" CMenuDynamicNormal (kind 2) */
    { 102, 0, nullptr, NewPduBarMenuSetSig,               &kSetListEmpty },  /* 103 "Basic Parameters" CPduBarMenuSetSig */
    { 102, 0, nullptr, PDU_LUI_NewConditionalMenu,        &kCond104   },  /* 104 "BLVD Parameters" CMenuDynamicNormal (kind 2) */
    { 102, 0, nullptr, NewPduBarMenuSetSig,               &kSetListEmpty },  /* 105 "Charge Parameters" CPduBarMenuSetSig */
    { 102, 0, nullptr, NewPduBarMenuSetSig,               &kSetListEmpty },  /* 106 "Alarm Parameters" CPduBarMenuSetSig */
    {  85, 0, nullptr, PDU_LUI_NewConditionalMenu,        &kCond107   },  /* 107 "Low Cap Li-ion Batt" CMenuDynamicNormal (kind 2) */
    { 107, 0, nullptr, NewPduBarMenuSetSig,               &kSetListEmpty },  /* 108 "Basic Parameters" CPduBarMenuSetSig */
    { 107, 0, nullptr, PDU_LUI_NewConditionalMenu,        &kCond109   },  /* 109 "BLVD Parameters" CBarMenuSetSig (kind 2) */
    { 107, 0, nullptr, NewPduBarMenuSetSig,               &kSetListEmpty },  /* 110 "Alarm Parameters" CPduBarMenuSetSig */
    { 107, 0, nullptr, NewPduBarMenuSetSig,               &kSetListEmpty },  /* 111 "Other Parameters" CPduBarMenuSetSig */
    {  85, 0, nullptr, PDU_LUI_NewConditionalMenu,        &kCond112   },  /* 112 "EFUSE" CMenuDynamicNormal (kind 2) */
    { 112, 0, nullptr, NewPduBarMenuSetSig,               &kSetListEmpty },  /* 113 "Basic Parameters" CPduBarMenuSetSig */
    { 112, 0, nullptr, NewPduBarMenuSetSig,               &kSetListEmpty },  /* 114 "Load Off Voltage" CPduBarMenuSetSig */
    { 112, 0, nullptr, NewPduBarMenuSetSig,               &kSetListEmpty },  /* 115 "Load On Voltage" CPduBarMenuSetSig */
    { 112, 0, nullptr, PDU_LUI_NewConditionalMenu,        &kCond116   },  /* 116 "Load Off Time" CBarMenuSetSig (kind 2) */
    { 112, 0, nullptr, NewPduBarMenuSetSig,               &kSetListEmpty },  /* 117 "Load Overcur Thres" CPduBarMenuSetSig */
    { 112, 0, nullptr, NewPduBarMenuSetSig,               &kSetListEmpty },  /* 118 "Other Parameters" CPduBarMenuSetSig */
    {  85, 0, nullptr, PDU_LUI_NewConditionalMenu,        &kCond119   },  /* 119 "EFUSE" CMenuDynamicNormal (kind 2) */
    { 119, 0, nullptr, PDU_LUI_NewConditionalMenu,        &kCond120   },  /* 120 "EFUSE1" CMenuDynamicNormal (kind 2) */
    { 120, 0, nullptr, NewPduBarMenuSetSig,               &kSetListEmpty },  /* 121 "Basic Parameters" CPduBarMenuSetSig */
    { 120, 0, nullptr, NewPduBarMenuSetSig,               &kSetListEmpty },  /* 122 "Load Off Voltage" CPduBarMenuSetSig */
    { 120, 0, nullptr, NewPduBarMenuSetSig,               &kSetListEmpty },  /* 123 "Load On Voltage" CPduBarMenuSetSig */
    { 120, 0, nullptr, PDU_LUI_NewConditionalMenu,        &kCond124   },  /* 124 "Load Off Time" CBarMenuSetSig (kind 2) */
    { 120, 0, nullptr, NewPduBarMenuSetSig,               &kSetListEmpty },  /* 125 "Load Overcur Thres" CPduBarMenuSetSig */
    { 120, 0, nullptr, NewPduBarMenuSetSig,               &kSetListEmpty },  /* 126 "Other Parameters" CPduBarMenuSetSig */
    { 119, 0, nullptr, PDU_LUI_NewConditionalMenu,        &kCond127   },  /* 127 "EFUSE2" CMenuDynamicNormal (kind 2) */
    { 127, 0, nullptr, NewPduBarMenuSetSig,               &kSetListEmpty },  /* 128 "Basic Parameters" CPduBarMenuSetSig */
    { 127, 0, nullptr, NewPduBarMenuSetSig,               &kSetListEmpty },  /* 129 "Load Off Voltage" CPduBarMenuSetSig */
    { 127, 0, nullptr, NewPduBarMenuSetSig,               &kSetListEmpty },  /* 130 "Load On Voltage" CPduBarMenuSetSig */
    { 127, 0, nullptr, PDU_LUI_NewConditionalMenu,        &kCond131   },  /* 131 "Load Off Time" CBarMenuSetSig (kind 2) */
    { 127, 0, nullptr, NewPduBarMenuSetSig,               &kSetListEmpty },  /* 132 "Load Overcur Thres" CPduBarMenuSetSig */
    { 127, 0, nullptr, NewPduBarMenuSetSig,               &kSetListEmpty },  /* 133 "Other Parameters" CPduBarMenuSetSig */
    { 152, 0, nullptr, NewPduBarMenuSetSig,               &kList134   },  /* 134 "DI Dry Contact Para." CPduBarMenuSetSig */
    { 152, 0, nullptr, NewPduBarMenuSetSig,               &kSetListEmpty },  /* 135 "DO Dry Contact Para." CPduBarMenuSetSig */
    { 152, 0, nullptr, NewPduMenuNormalEquipTypeList,     &kAlarmCfgList },  /* 136 "Alarm Config" CPduMenuNormalEquipTypeList */
    { 152, 0, nullptr, NewPduBarMenuSetSig,               &kSetListEmpty },  /* 137 "Alarm Level DO Para." CPduBarMenuSetSig */
    { 152, 0, nullptr, NewPduBarMenuSetSig,               &kList138   },  /* 138 "Clear ALM Asso." CPduBarMenuSetSig */
    {  85, 0, nullptr, NewPduMenuByEquipType,             &kTplSetEmpty },  /* 139 "Temp. Control Group" CPduMenuByEquipType */
    {  85, 0, nullptr, NewPduMenuByEquipType,             &kTplSetEmpty },  /* 140 "Fan Group" CPduMenuByEquipType */
    {  85, 0, nullptr, NewPduMenuByEquipType,             &kTplSetEmpty },  /* 141 "Heater Device" CPduMenuByEquipType */
    {  85, 0, nullptr, NewPduMenuByEquipType,             &kTplSetEmpty },  /* 142 "AC Air Conditioner" CPduMenuByEquipType */
    {  85, 0, nullptr, NewPduMenuByEquipType,             &kTplSetEmpty },  /* 143 "Int. A/C" CPduMenuByEquipType */
    {  85, 0, nullptr, NewPduMenuByEquipType,             &kTplSetEmpty },  /* 144 "TCU" CPduMenuByEquipType */
    {  85, 0, nullptr, NewPduMenuByEquipType,             &kTplSetEmpty },  /* 145 "Batt. Cabinet Para." CPduMenuByEquipType */
    {  85, 0, nullptr, NewPduMenuByEquipType,             &kTplSetEmpty },  /* 146 "AC Ammeter" CPduMenuByEquipType */
    {  85, 0, nullptr, NewPduMenuByEquipType,             &kTplSetEmpty },  /* 147 "DC Ammeter" CPduMenuByEquipType */
    {  85, 0, nullptr, NewPduMenuByEquipType,             &kTplSetEmpty },  /* 148 "Diesel Generator" CPduMenuByEquipType */
    {  85, 0, nullptr, PDU_LUI_NewConditionalMenu,        &kCond149   },  /* 149 "TCUC Group" CMenuDynamicNormal (kind 2) */
    { 149, 0, nullptr, NewPduMenuByEquipType,             &kTplSetEmpty },  /* 150 "TCUC" CPduMenuByEquipType */
    {  85, 0, nullptr, NewPduMenuByEquipType,             &kTplSetEmpty },  /* 151 "SSU" CPduMenuByEquipType */
    {  85, 0, nullptr, NewPduMenuNormal,                  &kLevelGuarded },  /* 152 "Alarm Parameters" CPduMenuNormal */
    {  85, 0, nullptr, NewPduMenuNormal,                  &kLevelGuarded },  /* 153 "Comm. Parameters" CPduMenuNormal */
    { 153, 0, nullptr, NewPduBarMenuSetSig,               &kList084   },  /* 154 "Network Parameters" CPduBarMenuSetSig */
    { 153, 0, nullptr, NewPduBarMenuPort,                 nullptr     },  /* 155 "Serial Port" CPduBarMenuPort */
    { 153, 0, nullptr, NewPduBarMenuPortocolSet,          &kProto156  },  /* 156 "YDN1363 Protocol" CPduBarMenuPortocolSet */
    { 153, 0, nullptr, NewPduMenuNormal,                  &kLevelGuarded },  /* 157 "Modbus Protocol" CPduMenuNormal */
    { 157, 0, nullptr, NewPduBarMenuPortocolSet,          &kProto158  },  /* 158 "Northbound" CPduBarMenuPortocolSet */
    { 157, 0, nullptr, NewPduBarMenuPortocolSet,          &kProto159  },  /* 159 "Southbound" CPduBarMenuPortocolSet */
    { 153, 0, nullptr, NewPduMenuNormal,                  &kLevelGuarded },  /* 160 "M/S Protocol" CPduMenuNormal */
    { 160, 0, nullptr, NewPduBarMenuPortocolSet,          &kProto161  },  /* 161 "Northbound" CPduBarMenuPortocolSet */
    { 160, 0, nullptr, NewPduBarMenuPortocolSet,          &kProto162  },  /* 162 "Southbound" CPduBarMenuPortocolSet */
    {  85, 0, nullptr, NewPduMenuNormal,                  &kLevelGuarded },  /* 163 "Local Parameters" CPduMenuNormal */
    { 163, 0, nullptr, NewPduBarMenuLanguageWizard,       &kWizardLocal },  /* 164 "Language" CPduBarMenuLanguageWizard */
    { 163, 0, nullptr, NewPduBarMenuSetSig,               &kList165   },  /* 165 "Site ID" CPduBarMenuSetSig */
    { 163, 0, nullptr, NewPduBarMenuSetSig,               &kSetListEmpty },  /* 166 "System Type" CPduBarMenuSetSig */
    { 163, 0, nullptr, NewPduBarMenuDateTimeMsg,          &kDateTime  },  /* 167 "Date and Time" CPduBarMenuDateTimeMsg */
    { 163, 0, nullptr, NewPduBarMenuContrast,             nullptr     },  /* 168 "LCD Contrast" CPduBarMenuContrast */
    { 163, 0, nullptr, NewPduBarMenuChangePassword,       nullptr     },  /* 169 "Change Password" CPduBarMenuChangePassword */
    {  85, 0, nullptr, NewPduBarMenuResumeCfg,            nullptr     },  /* 170 "Restore Settings" CPduBarMenuResumeCfg */
    {   4, 0, nullptr, NewPduMenuDynamicNormal,           &kLevelGuarded },  /* 171 "Running Control" CPduMenuDynamicNormal */
    { 171, 0, nullptr, NewPduBarMenuSetSig,               &kSetListEmpty },  /* 172 "Power System" CPduBarMenuSetSig */
    { 171, 0, nullptr, NewPduMenuDynamicNormal,           &kLevelGuarded },  /* 173 "Rectifier" CPduMenuDynamicNormal */
    { 173, 0, nullptr, NewPduMenuByEquipType,             &kTplSetEmpty },  /* 174 "Rectifier Group" CPduMenuByEquipType */
    { 173, 0, nullptr, NewPduMenuByEquipType,             &kTplSetEmpty },  /* 175 "Rectifier Group" CPduMenuByEquipType */
    { 173, 0, nullptr, NewPduMenuByEquipType,             &kTplRectControls },  /* 176 "Rectifier" CPduMenuByEquipType */
    { 173, 0, nullptr, NewPduMenuByEquipType,             &kTplSetEmpty },  /* 177 "Rectifier" CPduMenuByEquipType */
    { 171, 0, nullptr, PDU_LUI_NewConditionalMenu,        &kCond178   },  /* 178 "Battery" CBarMenuSetSig (kind 2) */
    { 171, 0, nullptr, PDU_LUI_NewConditionalMenu,        &kCond179   },  /* 179 "ESS" CMenuDynamicNormal (kind 2) */
    { 179, 0, nullptr, NewPduMenuByEquipType,             &kTplSetEmpty },  /* 180 "KAPH Group" CPduMenuByEquipType */
    { 179, 0, nullptr, NewPduMenuByEquipType,             &kTplSetEmpty },  /* 181 "KAPH" CPduMenuByEquipType */
    { 171, 0, nullptr, NewPduMenuByEquipType,             &kTplSetEmpty },  /* 182 "Low Cap Li-ion Batt" CPduMenuByEquipType */
    { 171, 0, nullptr, PDU_LUI_NewConditionalMenu,        &kCond183   },  /* 183 "EFUSE" CBarMenuSetSig (kind 2) */
    { 171, 0, nullptr, PDU_LUI_NewConditionalMenu,        &kCond184   },  /* 184 "EFUSE" CMenuDynamicNormal (kind 2) */
    { 184, 0, nullptr, PDU_LUI_NewConditionalMenu,        &kCond185   },  /* 185 "EFUSE1" CBarMenuSetSig (kind 2) */
    { 184, 0, nullptr, PDU_LUI_NewConditionalMenu,        &kCond186   },  /* 186 "EFUSE2" CBarMenuSetSig (kind 2) */
    { 171, 0, nullptr, NewPduMenuByEquipType,             &kTplSetEmpty },  /* 187 "Batt. Cell Detector" CPduMenuByEquipType */
    { 171, 0, nullptr, NewPduMenuByEquipType,             &kTplSetEmpty },  /* 188 "Fan Group" CPduMenuByEquipType */
    { 171, 0, nullptr, NewPduMenuByEquipType,             &kTplSetEmpty },  /* 189 "Heater Device" CPduMenuByEquipType */
    { 171, 0, nullptr, NewPduMenuByEquipType,             &kTplSetEmpty },  /* 190 "AC Air Conditioner" CPduMenuByEquipType */
    { 171, 0, nullptr, NewPduMenuByEquipType,             &kTplSetEmpty },  /* 191 "Int. A/C" CPduMenuByEquipType */
    { 171, 0, nullptr, NewPduMenuByEquipType,             &kTplSetEmpty },  /* 192 "TCU" CPduMenuByEquipType */
    { 171, 0, nullptr, NewPduMenuByEquipType,             &kTplSetEmpty },  /* 193 "Batt. Cabinet" CPduMenuByEquipType */
    { 171, 0, nullptr, NewPduMenuByEquipType,             &kTplSetEmpty },  /* 194 "AC Ammeter" CPduMenuByEquipType */
    { 171, 0, nullptr, NewPduMenuByEquipType,             &kTplSetEmpty },  /* 195 "DC Ammeter" CPduMenuByEquipType */
    { 171, 0, nullptr, NewPduMenuByEquipType,             &kTplSetEmpty },  /* 196 "Diesel Generator" CPduMenuByEquipType */
    { 171, 0, nullptr, PDU_LUI_NewConditionalMenu,        &kCond197   },  /* 197 "TCUC Group" CMenuDynamicNormal (kind 2) */
    { 197, 0, nullptr, NewPduMenuByEquipType,             &kTplSetEmpty },  /* 198 "TCUC" CPduMenuByEquipType */
    { 171, 0, nullptr, PDU_LUI_NewConditionalMenu,        &kCond199   },  /* 199 "SSU" CMenuDynamicNormal (kind 2) */
    { 199, 0, nullptr, NewPduMenuByEquipType,             &kTplSetEmpty },  /* 200 "SSU Summary" CPduMenuByEquipType */
    { 199, 0, nullptr, NewPduMenuByEquipType,             &kTplSetEmpty },  /* 201 "SSU" CPduMenuByEquipType */
    { 171, 0, nullptr, NewPduMenuNormal,                  &kLevelGuarded },  /* 202 "Clear Alarm" CPduMenuNormal */
    { 202, 0, nullptr, NewPduBarMenuDelHistAlarm,         nullptr     },  /* 203 "Historical Alarm" CPduBarMenuDelHistAlarm */
    { 202, 0, nullptr, NewPduBarMenuAlarmForceFinish,     nullptr     },  /* 204 "Active Alarm" CPduBarMenuAlarmForceFinish */
    { 171, 0, nullptr, PDU_LUI_NewConditionalMenu,        &kCond205   },  /* 205 "Clear Batt. Test Log" CBarMenuSetSig (kind 2) */
    { 171, 0, nullptr, NewPduBarMenuDoTest,               nullptr     },  /* 206 "Output Relay Test" CPduBarMenuDoTest */
    { 171, 0, nullptr, NewPduMenuDynamicNormal,           &kLevelGuarded },  /* 207 "Hiber. Test Para." CPduMenuDynamicNormal */
    { 207, 0, nullptr, NewPduMenuByEquipType,             &kTplSetEmpty },  /* 208 "Rect. Hiber. Speedup" CPduMenuByEquipType */
    {  86, 0, nullptr, NewPduBarMenuSetSig,               &kSetListEmpty },  /* 209 "Basic Parameters" CPduBarMenuSetSig */
    {  86, 0, nullptr, PDU_LUI_NewConditionalMenu,        &kCond210   },  /* 210 "LLVD Parameters" CBarMenuSetSig (kind 2) */
    {  86, 0, nullptr, NewPduBarMenuSetSig,               &kList211   },  /* 211 "AC&DC Volt. Para." CPduBarMenuSetSig */
    {  86, 0, nullptr, NewPduBarMenuSetSig,               &kList212   },  /* 212 "Sensor Config. Para." CPduBarMenuSetSig */
    {  86, 0, nullptr, PDU_LUI_NewConditionalMenu,        &kCond213   },  /* 213 "Temp&Humi Para." CBarMenuSetSig (kind 2) */
    {  86, 0, nullptr, NewPduBarMenuSetSig,               &kSetListEmpty },  /* 214 "Other Parameters" CPduBarMenuSetSig */
    {   7, 0, nullptr, NewPduBarMenuSample,               &kList215   },  /* 215 "Basic Information" CPduBarMenuSample */
    {   7, 0, nullptr, NewPduBarMenuSample,               &kList216   },  /* 216 "DO Control Status" CPduBarMenuSample */
    {   4, 0, nullptr, NewMenuDynamicNormal,              &kLevelGuarded },  /* 217 "Site Maintenance" CMenuDynamicNormal */
    { 217, 0, nullptr, NewSiteMaintainMenu,               &kSiteUpgrade },  /* 218 "U Disk Upgrade" CSiteMaintainMenu */
    { 217, 0, nullptr, NewSiteMaintainMenu,               &kSiteExport },  /* 219 "U Disk Export File" CSiteMaintainMenu */
    { 217, 0, nullptr, NewSiteMaintainMenu,               &kSiteConfig },  /* 220 "U Disk Site Config" CSiteMaintainMenu */
    {  -1, 0, nullptr, CPduBarMenuBack::Create,           nullptr     },  /* 221 CPduBarMenuBack */
};

/* The menus the templates make per equipment: the tree's value and settings menus on that equipment. */
CIvraMenuBase *NewEquipSampleMenu(const void *pMenuParam, u16 u16EquipId)
{
    CBarMenuSample *pMenu = new (std::nothrow) CBarMenuSample(static_cast<const LuiSigList *>(pMenuParam));
    if (pMenu != nullptr) {
        pMenu->SetEquipId(u16EquipId);
    }
    return pMenu;
}

CIvraMenuBase *NewEquipSetMenu(const void *pMenuParam, u16 u16EquipId)
{
    CBarMenuSetSig *pMenu = new (std::nothrow) CBarMenuSetSig(static_cast<const LuiSigList *>(pMenuParam));
    if (pMenu != nullptr) {
        pMenu->SetEquipId(u16EquipId);
    }
    return pMenu;
}

void NumberEquipSampleMenu(CIvraMenuBase *pMenu, u16 u16Number)
{
    static_cast<CBarMenuSample *>(pMenu)->SetNumber(u16Number);
}

void NumberEquipSetMenu(CIvraMenuBase *pMenu, u16 u16Number)
{
    static_cast<CBarMenuSetSig *>(pMenu)->SetNumber(u16Number);
}

}  // namespace

u16 LUI_SetEquipMenuFactories(void)
{
    u16 u16Ret = CMenuByEquipType::SetMenuFactory(LUI_TEMPLATE_SAMPLE, NewEquipSampleMenu);
    u16Ret |= CMenuByEquipType::SetMenuFactory(LUI_TEMPLATE_SET, NewEquipSetMenu);
    u16Ret |= CMenuByEquipType::SetMenuNumberer(LUI_TEMPLATE_SAMPLE, NumberEquipSampleMenu);
    u16Ret |= CMenuByEquipType::SetMenuNumberer(LUI_TEMPLATE_SET, NumberEquipSetMenu);
    return u16Ret;
}

u16 LUI_SetPduEquipMenuFactories(void) { return PDU_LUI_SetEquipMenuFactories(); }

u16 LUI_GetDefaultMenuTreeSize(void) { return IVRA_LUI_MENU_ROWS; }
u16 LUI_GetPduMenuTreeSize(void) { return IVRA_LUI_MENU_ROWS; }
const LuiMenuTreeRow *LUI_GetDefaultMenuTree(void) { return kDefaultTree; }
const LuiMenuTreeRow *LUI_GetPduMenuTree(void) { return kPduTree; }
