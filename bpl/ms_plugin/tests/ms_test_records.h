/*
 * A small command set, port list and equipment configuration of the
 * master/slave plug-in's in-process tests and fuzz target: the system and
 * deferred commands, a data query, a set command of minimum length 62 and a
 * code without a handler, one port (module 10, CC01) and the product's
 * equipment types.
 */
#ifndef MS_TEST_RECORDS_H
#define MS_TEST_RECORDS_H

#include "ms_plugin_cfg.h"
#include "ms_test_frames.h"

namespace mstest {

inline const MsPortEntry kPorts[] = {{kPort, 0xCC01}};
inline const char kText[] = "QZ PMU ZEV31T   48V Y 1509      ";
inline const MsPluginDevInfo kDevInfo = {0x01, 0x5A, {0x01, 0x0F, 0x09, 0x05}, 0x00, kText, 32};
inline const MsFieldCfg kFields20[24] = {};
inline const MsFieldCfg kFields8C[16] = {};
inline const MsPluginCmdCfg kCmds[] = {
    {0x00, 0x10, 0, nullptr}, {0x01, 0x00, 0, nullptr}, {0x02, 0x10, 0, nullptr}, {0x10, 0x10, 0, nullptr},
    {0x20, 0x20, 0, kFields20}, {0x53, 0x90, 0, nullptr}, {0x8C, 0x30, 0, kFields8C}, {0xA3, 0x90, 0, nullptr},
    {0xA4, 0x10, 0, nullptr}, {0xAA, 0x10, 0, nullptr},
};
inline const MsPluginPortCfg kPortCfg = {static_cast<u8>(sizeof(kCmds) / sizeof(kCmds[0])), 1, 0, kPorts, &kDevInfo};
inline const MsSigRef kAddressSig = {0x8002, 0x1002};
inline const MsSigRef kWatched = {1, 0x2101};
inline const MsSigRef kSubscribed[] = {{0x8001, 0x2101}};
inline const MsSubscriptionCfg kSubscription = {1, 0, 0, &kWatched, kSubscribed};
inline const MsCapability kCaps[MS_CAPABILITY_COUNT] = {
    {1, {1, 0, 0}}, {2, {0, 0, 0}}, {3, {1, 0, 0}}, {4, {1, 0, 0}},  {5, {0, 0, 0}},  {6, {0, 0, 0}},
    {7, {1, 0, 0}}, {8, {0, 0, 0}}, {9, {0, 0, 0}}, {10, {1, 0, 0}}, {11, {0, 0, 0}}, {15, {0x03, 0x04, 0x00}},
};
inline const MsEquipTypeEntry kTypeEntries[] = {{0x8001, 1}, {0x8002, 0}, {0x8004, 4}, {0x8003, 3}};
inline const MsEquipTypeListCfg kTypes = {4, kTypeEntries};
inline const MsPluginEquipCfg kEquipCfg = {&kAddressSig, &kSubscription, kCaps, nullptr, &kTypes};


}  // namespace mstest

#endif
