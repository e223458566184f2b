/*
 * The product's records of the north master/slave plug-in: its command set
 * (60 codes with their handler groups and field lists), its port and device
 * information, its equipment configuration, and the tester's software
 * update (one TCUC row, one lock).
 *
 * The field lists have the shape of the protocol rows (one {selector, signal
 * id} per field, or per field of each sub-command); selector 0 marks a field
 * this product does not serve, answered with the field type's invalid filler.
 */
#include "ivra_ms_records.h"

#include "ivra_config.h"
#include "ivra_modules.h"
#include "ivra_product_public.h"
#include "ivra_sys_type_tables.h"

namespace {

const MsPortEntry kMsPorts[] = {{IVRA_MODULE_PORT_MSP1, 0xCC01}};
const char kMsDevText[] = "QZ PMU ZEV31T   48V Y 1509      ";
static_assert(sizeof(kMsDevText) == 33, "the device text is 32 characters");
const MsPluginDevInfo kMsDevInfo = {0x01, 0x5A, {0x01, 0x0F, 0x09, 0x05}, 0x00, kMsDevText, 32};

const MsSigRef kMsAddressSig = {0x8002, 0x1002};
const MsSigRef kMsWatched = {1, 0x2101};
const MsSigRef kMsSubscribed[] = {{0x8001, 0x2101}};
const MsSubscriptionCfg kMsSubscription = {1, 0, 0, &kMsWatched, kMsSubscribed};

const MsCapability kMsCapabilities[MS_CAPABILITY_COUNT] = {
    {1, {1, 0, 0}},  {2, {0, 0, 0}},  {3, {1, 0, 0}},  {4, {1, 0, 0}},   {5, {0, 0, 0}},  {6, {0, 0, 0}},
    {7, {1, 0, 0}},  {8, {0, 0, 0}},  {9, {0, 0, 0}},  {10, {1, 0, 0}},  {11, {0, 0, 0}}, {15, {0x03, 0x04, 0x00}},
};

const MsLabelSource kMsLabelSystem = {0x8001, 1, 0x1163, 0xFFFF};
const MsLabelSource kMsLabelRectifier = {0x8002, 0, 0x1039, 0xFFFF};
const MsLabelSource kMsLabelSystem2 = {0x8001, 1, 0x1164, 0xFFFF};
const MsLabelSource kMsLabelSystem3 = {0x8001, 1, 0x118F, 0x2445};
const MsLabelSource *const kMsLabels[MS_LABEL_SOURCES] = {&kMsLabelSystem, nullptr, &kMsLabelRectifier,
                                                          &kMsLabelSystem2, &kMsLabelSystem3};

const MsEquipTypeEntry kMsTypeEntries[] = {{0x8001, 1}, {0x8002, 0}, {0x8004, 4}, {0x8003, 3}};
const MsEquipTypeListCfg kMsTypes = {4, kMsTypeEntries};

/* field lists, by command code */
const MsFieldCfg kF03[1] = {};
const MsFieldCfg kF20[24] = {};
const MsFieldCfg kF21[13] = {};
const MsFieldCfg kF23[10] = {};
const MsFieldCfg kF27[21] = {};
const MsFieldCfg kF28[21] = {};
const MsFieldCfg kF29[11] = {};
const MsFieldCfg kF40[38] = {};
const MsFieldCfg kF41_0[30] = {};
const MsFieldCfg kF41_1[30] = {};
const MsFieldCfg kF41_2[40] = {};
const MsSubCmdCfg kS41[] = {{0x00, 0, kF41_0}, {0x01, 0, kF41_1}, {0x02, 0, kF41_2}};
const MsFieldCfg kF50[50] = {};
const MsFieldCfg kF51[1] = {};
const MsFieldCfg kF80[25] = {};
const MsFieldCfg kF81[2] = {};
const MsFieldCfg kF82[5] = {};
const MsFieldCfg kF83[7] = {};
const MsFieldCfg kF85[10] = {};
const MsFieldCfg kF86[11] = {};
const MsFieldCfg kF87[4] = {};
const MsFieldCfg kF88[8] = {};
const MsFieldCfg kF89[28] = {};
const MsFieldCfg kF8A[4] = {};
const MsFieldCfg kF8B[4] = {};
const MsFieldCfg kF8C[16] = {};
const MsFieldCfg kF8D[16] = {};
const MsFieldCfg kF8E_200[4] = {};
const MsFieldCfg kF8E_201[4] = {};
const MsFieldCfg kF8E_202[4] = {};
const MsSubCmdCfg kS8E[] = {{0x200, 0, kF8E_200}, {0x201, 0, kF8E_201}, {0x202, 0, kF8E_202}};
const MsFieldCfg kF90[25] = {};
const MsFieldCfg kF91[2] = {};
const MsFieldCfg kF92[5] = {};
const MsFieldCfg kF93[7] = {};
const MsFieldCfg kF95[10] = {};
const MsFieldCfg kF96[11] = {};
const MsFieldCfg kF97[4] = {};
const MsFieldCfg kF98[8] = {};
const MsFieldCfg kF99[28] = {};
const MsFieldCfg kF9D_1[1] = {};
const MsFieldCfg kF9D_2[1] = {};
const MsFieldCfg kF9D_55[2] = {};
const MsSubCmdCfg kS9D[] = {{0x01, 0, kF9D_1}, {0x02, 0, kF9D_2}, {0x55, 0, kF9D_55}};
const MsFieldCfg kFA2[2] = {};
const MsFieldCfg kFA5[1] = {};
const MsFieldCfg kFA6[1] = {};
const MsFieldCfg kFA8[1] = {};
const MsFieldCfg kFA9[2] = {};
const MsFieldCfg kFAB_1[4] = {};
const MsFieldCfg kFAB_2[4] = {};
const MsFieldCfg kFAB_3[4] = {};
const MsFieldCfg kFAB_55[4] = {};
const MsSubCmdCfg kSAB[] = {{0x01, 0, kFAB_1}, {0x02, 0, kFAB_2}, {0x03, 0, kFAB_3}, {0x55, 0, kFAB_55}};
const MsFieldCfg kFAC_1[4] = {};
const MsFieldCfg kFAC_2[4] = {};
const MsFieldCfg kFAC_3[4] = {};
const MsFieldCfg kFAC_55[4] = {};
const MsSubCmdCfg kSAC[] = {{0x01, 0, kFAC_1}, {0x02, 0, kFAC_2}, {0x03, 0, kFAC_3}, {0x55, 0, kFAC_55}};
const MsFieldCfg kFAD[1] = {};
const MsFieldCfg kFAF[13] = {};
const MsFieldCfg kFB0[13] = {};
const MsFieldCfg kFB2[21] = {};
const MsFieldCfg kFF8[40] = {};
const MsAlarmField kA30[110] = {};
const MsAlarmSetField kA9E[43] = {};
const MsAlarmSetField kA9F[43] = {};

}  // namespace

const MsPluginCmdCfg g_astMsCmdCfg[IVRA_MS_CMD_ROWS] = {
    {0x00, 0x10, 0, nullptr},
    {0x01, 0x00, 0, nullptr},
    {0x02, 0x10, 0, nullptr},
    {0x03, 0x30, 0, kF03},
    {0x10, 0x10, 0, nullptr},
    {0x20, 0x20, 0, kF20},
    {0x21, 0x20, 0, kF21},
    {0x23, 0x20, 0, kF23},
    {0x27, 0x30, 0, kF27},
    {0x28, 0x20, 0, kF28},
    {0x29, 0x20, 0, kF29},
    {0x30, 0x70, 0, kA30},
    {0x40, 0x20, 0, kF40},
    {0x41, 0x40, 0, kS41},
    {0x50, 0x20, 0, kF50},
    {0x51, 0x20, 0, kF51},
    {0x53, 0x90, 0, nullptr},
    {0x80, 0x30, 0, kF80},
    {0x81, 0x30, 0, kF81},
    {0x82, 0x30, 0, kF82},
    {0x83, 0x30, 0, kF83},
    {0x85, 0x30, 0, kF85},
    {0x86, 0x30, 0, kF86},
    {0x87, 0x30, 0, kF87},
    {0x88, 0x30, 0, kF88},
    {0x89, 0x30, 0, kF89},
    {0x8A, 0x30, 0, kF8A},
    {0x8B, 0x20, 0, kF8B},
    {0x8C, 0x30, 0, kF8C},
    {0x8D, 0x20, 0, kF8D},
    {0x8E, 0x40, 0, kS8E},
    {0x90, 0x20, 0, kF90},
    {0x91, 0x20, 0, kF91},
    {0x92, 0x20, 0, kF92},
    {0x93, 0x20, 0, kF93},
    {0x95, 0x20, 0, kF95},
    {0x96, 0x20, 0, kF96},
    {0x97, 0x20, 0, kF97},
    {0x98, 0x20, 0, kF98},
    {0x99, 0x20, 0, kF99},
    {0x9D, 0x50, 0, kS9D},
    {0x9E, 0x70, 0, kA9E},
    {0x9F, 0x70, 0, kA9F},
    {0xA0, 0x60, 0, nullptr},
    {0xA2, 0x20, 0, kFA2},
    {0xA3, 0x90, 0, nullptr},
    {0xA4, 0x10, 0, nullptr},
    {0xA5, 0x30, 0, kFA5},
    {0xA6, 0x20, 0, kFA6},
    {0xA8, 0x30, 0, kFA8},
    {0xA9, 0x20, 0, kFA9},
    {0xAA, 0x10, 0, nullptr},
    {0xAB, 0x50, 0, kSAB},
    {0xAC, 0x40, 0, kSAC},
    {0xAD, 0x30, 0, kFAD},
    {0xAF, 0x30, 0, kFAF},
    {0xB0, 0x20, 0, kFB0},
    {0xB2, 0x20, 0, kFB2},
    {0xF8, 0x20, 0, kFF8},
    {0xFB, 0xA0, 0, nullptr},
};

const MsPluginPortCfg g_stMsPortCfg = {IVRA_MS_CMD_ROWS, 1, 0, kMsPorts, &kMsDevInfo};
const MsPluginEquipCfg g_stMsEquipCfg = {&kMsAddressSig, &kMsSubscription, kMsCapabilities, kMsLabels, &kMsTypes};

namespace {

/* TCUC units: version signal 0x1116, first asked on the fourth tick, one update at a time */
const MsSoftUpdateCfgRow kMsSoftUpdateRows[] = {{0x8023, 0x1116, 3, 0}};
const MsSoftUpdateProduct kMsSoftUpdateProduct = {
    &IVRA_PRODUCT_VERSION_ET[sizeof("ZEV ") - 1], "ZEV31T", SendEmptyMsg,
    g_astSysTypeTable, IVRA_SYS_TYPE_ROWS, g_astOldSysTypeTable, IVRA_OLD_SYS_TYPE_ROWS,
};

}  // namespace

const MsSoftUpdateCfg g_stMsSoftUpdateCfg = {1, kMsSoftUpdateRows, &kMsSoftUpdateProduct};
