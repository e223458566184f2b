/*
 * The YDN server's configuration records: the eight YDN equipment types
 * with their maximum instances, the DATAFLAG rows of the three groups
 * (1 AC distribution, 2 DC distribution, 3 rectifiers), the switch signals
 * whose change sets a switch bit and the alarms whose change sets an alarm
 * bit; and the one YDN port module.
 */
#include "ivra_ydn_cfg.h"

#include "ivra_modules.h"

namespace {

#define ONE_TYPE(name, type, max) const YdnTypeLimit name[] = {{type, max}}
ONE_TYPE(kTy1, YDN_EQUIP_TYPE_SYSTEM, 1);
ONE_TYPE(kTy2, YDN_EQUIP_TYPE_SYSTEM, 1);
ONE_TYPE(kTy3, YDN_EQUIP_TYPE_PSU, 20);
ONE_TYPE(kTy4, YDN_EQUIP_TYPE_PSU_GROUP, 1);
ONE_TYPE(kTy5, YDN_EQUIP_TYPE_BATT_GROUP, 1);
ONE_TYPE(kTy6, YDN_EQUIP_TYPE_BATT, 6);
ONE_TYPE(kTy7, YDN_EQUIP_TYPE_TC_SUMMARY, 1);
ONE_TYPE(kTy8, YDN_EQUIP_TYPE_FAN, 1);

const YdnTypeRow kTypeRows[] = {
    {1, 1, kTy1}, {2, 1, kTy2}, {3, 1, kTy3}, {4, 1, kTy4},
    {5, 1, kTy5}, {6, 1, kTy6}, {7, 1, kTy7}, {8, 1, kTy8},
};

/* {group, flag id, kind 1 switch / 2 alarm / 3 group head, 0} */
const YdnDataFlagRow kDataFlagRows[] = {
    {1, 0, 3, 0}, {1, 1, 1, 0}, {1, 2, 2, 0},
    {2, 0, 3, 0}, {2, 5, 2, 0},
    {3, 0, 3, 0}, {3, 3, 1, 0}, {3, 4, 2, 0},
};

const YdnSwitchSigRow kSwitchSigRows[] = {
    {YDN_EQUIP_TYPE_BATT_GROUP, 0x202D, 3},
    {YDN_EQUIP_TYPE_PSU,        0x1009, 3},
    {YDN_EQUIP_TYPE_PSU,        0x1014, 3},
    {YDN_EQUIP_TYPE_PSU_GROUP,  0x2008, 3},
};

const YdnAlarmFlagRow kAlarmFlagRows[] = {
    /* group 1 (AC distribution) */
    {0x0613, 2}, {0x0616, 2}, {0x061F, 2}, {0x0610, 2}, {0x0611, 2}, {0x0614, 2}, {0x0617, 2},
    {0x0620, 2}, {0x0615, 2}, {0x0618, 2}, {0x0621, 2}, {0x006C, 2}, {0x060E, 2},
    /* group 3 (rectifiers) */
    {0x0644, 4}, {0x0642, 4}, {0x0643, 4},
    /* group 2 (DC distribution) */
    {0x27A9, 5}, {0x27A8, 5}, {0x01A4, 5}, {0x27B9, 5}, {0x2A06, 5}, {0x2A0C, 5}, {0x2A12, 5}, {0x2775, 5},
    {0x2777, 5}, {0x2774, 5}, {0x2276, 5}, {0x2278, 5}, {0x2279, 5}, {0x2A05, 5}, {0x02E0, 5}, {0x2A04, 5},
    {0x02BF, 5}, {0x277A, 5}, {0x277C, 5}, {0x01A0, 5}, {0x01A1, 5}, {0x2782, 5}, {0x2783, 5}, {0x26DE, 5},
    {0x26E0, 5}, {0x26DF, 5}, {0x26E1, 5}, {0x01A2, 5}, {0x01A3, 5}, {0x277E, 5}, {0x277F, 5}, {0x17CA, 5},
    {0x17B6, 5}, {0x17C0, 5}, {0x283D, 5}, {0x283E, 5}, {0x283F, 5}, {0x2840, 5}, {0x2841, 5}, {0x2842, 5},
    {0x26E6, 5}, {0x26E7, 5}, {0x26E8, 5}, {0x26E9, 5}, {0x26E2, 5}, {0x02C1, 5},
};

#define ROWS(a) static_cast<u16>(sizeof(a) / sizeof((a)[0]))
const YdnMainCfg kMainCfg = {ROWS(kTypeRows), ROWS(kDataFlagRows), kDataFlagRows, kTypeRows};
const u16 kPortModules[] = {IVRA_MODULE_PORT_YDN1};

}  // namespace

const YdnServerCfg g_stYdnServerCfg = {kSwitchSigRows, kAlarmFlagRows, &kMainCfg, ROWS(kSwitchSigRows),
                                       ROWS(kAlarmFlagRows)};
const YdnPortList g_stYdnPortList = {1, kPortModules};
