/*
 * A command set of the alarm and label tests (and their fuzz target) with
 * field lists whose every entry is known: 0x30 (110 fields), 0x9E and 0x9F
 * (43 fields), 0xFB and the label sources; two ports (modules 10 and 11) and
 * the product's equipment types, the rectifiers kept by address.
 *
 * 0x30: field 0 (byte) alarms 0x3001 -> 0x01, 0x3002 -> 0x02 of equipment 1;
 * field 1 (byte) alarm 0x3003 -> 0x05; fields 24..31 (bits of picture byte
 * 24) alarms 0x3101..0x3108 -> 1; fields 33..35 (bits of byte 26) alarm
 * 0x3201 -> 1 of each rectifier in turn; field 49 (byte 28) signal 0x2101
 * of equipment 1 {0 -> 0x00, 1 -> 0x01, 2 -> 0x55}; field 55 (bit 7 of byte
 * 34) signal 0x2201 of equipment 4 {1 -> 1}; field 63 (byte 35, per
 * instance of 0x8003) signal 0x2301 of equipment 3 {7 -> 0x33}; field 64
 * (byte 36) signal 0x2102 of equipment 1 {1 -> 0x11}.
 *
 * 0x9E/0x9F: field 0 {0x8001, 1, 0x3001}; 1 {0x8001, 1, 0x3002 0x3003};
 * 2 {0x8002, every rectifier, 0x3201}; 3 {0x8001, 1, 0x3004}; 6 {0x8001, 1,
 * 0x3005}; 7 {0x8001, 1, 0x3006 0x3007}; 9 {0x8004, 4, 0x3401}; 16 {0x8002,
 * every rectifier, 0x3202}; the others name no alarms.
 */
#ifndef MS_ALARM_TEST_RECORDS_H
#define MS_ALARM_TEST_RECORDS_H

#include <array>

#include "ms_plugin_cfg.h"
#include "ms_test_frames.h"

namespace msalarm {

constexpr u16 kPortA = mstest::kPort;
constexpr u16 kPortB = 11;
inline const MsPortEntry kPorts[] = {{kPortA, 0xCC01}, {kPortB, 0xCC02}};
inline const char kText[] = "QZ PMU ZEV31T   48V Y 1509      ";
inline const MsPluginDevInfo kDevInfo = {0x01, 0x5A, {0x01, 0x0F, 0x09, 0x05}, 0x00, kText, 32};

inline const MsAlarmEntry kA0[] = {{0x3001, 0x01, 0}, {0x3002, 0x02, 0}};
inline const MsAlarmEntry kA1[] = {{0x3003, 0x05, 0}};
inline const MsAlarmEntry kBits[8] = {{0x3101, 1, 0}, {0x3102, 1, 0}, {0x3103, 1, 0}, {0x3104, 1, 0},
                                      {0x3105, 1, 0}, {0x3106, 1, 0}, {0x3107, 1, 0}, {0x3108, 1, 0}};
inline const MsAlarmEntry kRectAlarm[] = {{0x3201, 1, 0}};
inline const MsAlarmEntry kNone3[] = {{0xFFFF, 0, 0}, {0xFFFF, 0, 0}, {0xFFFF, 0, 0}};
inline const MsAlarmValuePair kP49[] = {{0, 0x00}, {1, 0x01}, {2, 0x55}};
inline const MsAlarmValuePair kP55[] = {{1, 1}};
inline const MsAlarmValuePair kP63[] = {{7, 0x33}};
inline const MsAlarmValuePair kP64[] = {{1, 0x11}};

inline std::array<MsAlarmField, 110> MakeStatusFields()
{
    std::array<MsAlarmField, 110> f{};
    f[0] = {1, 0, 2, 0xFFFF, kA0, nullptr};
    f[1] = {1, 0, 1, 0xFFFF, kA1, nullptr};
    for (int i = 0; i < 8; i++) {
        f[24 + i] = {1, 0, 1, 0xFFFF, &kBits[i], nullptr};
    }
    for (int i = 33; i <= 35; i++) {
        f[i] = {0x8002, 0, 1, 0xFFFF, kRectAlarm, nullptr};
    }
    f[49] = {1, 0, 3, 0x2101, kNone3, kP49};
    f[55] = {4, 0, 1, 0x2201, kNone3, kP55};
    f[63] = {0x8003, 3, 1, 0x2301, kNone3, kP63};
    f[64] = {1, 0, 1, 0x2102, kNone3, kP64};
    return f;
}
inline const std::array<MsAlarmField, 110> kStatusFields = MakeStatusFields();

inline const MsAlarmEntry kS0[] = {{0x3001, 0, 0}};
inline const MsAlarmEntry kS1[] = {{0x3002, 0, 0}, {0x3003, 0, 0}};
inline const MsAlarmEntry kS2[] = {{0x3201, 0, 0}};
inline const MsAlarmEntry kS3[] = {{0x3004, 0, 0}};
inline const MsAlarmEntry kS6[] = {{0x3005, 0, 0}};
inline const MsAlarmEntry kS7[] = {{0x3006, 0, 0}, {0x3007, 0, 0}};
inline const MsAlarmEntry kS9[] = {{0x3401, 0, 0}};
inline const MsAlarmEntry kS16[] = {{0x3202, 0, 0}};

inline std::array<MsAlarmSetField, 43> MakeSetFields()
{
    std::array<MsAlarmSetField, 43> f{};
    f[0] = {0x8001, 1, 1, 0, kS0};
    f[1] = {0x8001, 1, 2, 0, kS1};
    f[2] = {0x8002, 0, 1, 0, kS2};
    f[3] = {0x8001, 1, 1, 0, kS3};
    f[6] = {0x8001, 1, 1, 0, kS6};
    f[7] = {0x8001, 1, 2, 0, kS7};
    f[9] = {0x8004, 4, 1, 0, kS9};
    f[16] = {0x8002, 0, 1, 0, kS16};
    return f;
}
inline const std::array<MsAlarmSetField, 43> kSetFields = MakeSetFields();

inline const MsPluginCmdCfg kCmds[] = {
    {0x02, 0x10, 0, nullptr},
    {0x30, 0x70, 0, kStatusFields.data()},
    {0x9E, 0x70, 0, kSetFields.data()},
    {0x9F, 0x70, 0, kSetFields.data()},
    {0xFB, 0xA0, 0, nullptr},
};
inline const MsPluginPortCfg kPortCfg = {static_cast<u8>(sizeof(kCmds) / sizeof(kCmds[0])), 2, 0, kPorts, &kDevInfo};
inline const MsSigRef kAddressSig = {0x8002, 0x1002};
inline const MsLabelSource kUnitLabel = {0x8001, 1, 0x1163, 0xFFFF};
inline const MsLabelSource kRectLabel = {0x8002, 0, 0x1039, 0xFFFF};
inline const MsLabelSource kSource4 = {0x8001, 1, 0x1164, 0xFFFF};
inline const MsLabelSource kSource5 = {0x8001, 1, 0x118F, 0x2445};
inline const MsLabelSource *const kLabels[MS_LABEL_SOURCES] = {&kUnitLabel, nullptr, &kRectLabel, &kSource4,
                                                                &kSource5};
inline const MsEquipTypeEntry kTypeEntries[] = {{0x8001, 1}, {0x8002, 0}, {0x8004, 4}, {0x8003, 3}};
inline const MsEquipTypeListCfg kTypes = {4, kTypeEntries};
inline const MsPluginEquipCfg kEquipCfg = {&kAddressSig, nullptr, nullptr, kLabels, &kTypes};

}  // namespace msalarm

#endif
