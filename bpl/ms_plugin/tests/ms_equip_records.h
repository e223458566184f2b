/*
 * A command set of known field lists for the equipment handler's tests, fuzz
 * target and benchmark (the product's lists name no signals): the system
 * (equipment 1), the rectifier group (3), the battery group (4) and the
 * rectifiers (type 0x8002, by address) feed the fields of the data queries
 * 0x40, 0x50, 0x51, 0x53, 0x90 and 0xF8, the sub-command queries 0x41 and
 * 0xAC, the block query 0xC2, the sets 0x80, 0x83, 0x8C and 0xC9, the
 * sub-command sets 0x76 and 0xAB and the battery-test log 0xA0. Signal ids
 * tell the field: 0x11xx 0x50, 0x12xx 0x40, 0x13xx 0x41, 0x14xx 0x53,
 * 0x15xx 0x80 per rectifier, 0x16xx 0xF8, 0x2xxx the system, 0x3001 the
 * rectifier group, 0x4xxx the battery group; 0xC9 sets three settings of
 * the equipment manager's test model (0x3003 [0, 100], 0x3007 [0, 1000],
 * 0x3006 checked to be at most 0x3003) of the system.
 */
#ifndef MS_EQUIP_RECORDS_H
#define MS_EQUIP_RECORDS_H

#include <cstddef>

#include "ms_plugin_cfg.h"
#include "ms_test_records.h"

namespace mseqtest {

constexpr u16 kRect = 0x8002;
constexpr u16 kCont = 0x8888;

template <size_t N>
struct CfgList {
    MsFieldCfg a[N];
};

/* 0x50: ten groups {byte, date, byte} then ten {mapped byte, dword}, per rectifier */
inline CfgList<50> Make50()
{
    CfgList<50> l{};
    for (int g = 0; g < 10; g++) {
        l.a[3 * g] = {kRect, 0x1101};
        l.a[3 * g + 1] = {kCont, 0x1102};
        l.a[3 * g + 2] = {kCont, 0x1103};
        l.a[30 + 2 * g] = {kRect, 0x1104};
        l.a[30 + 2 * g + 1] = {kCont, 0x1105};
    }
    return l;
}

/* 0x40: six system fields, thirteen not served, twelve per rectifier, seven not served */
inline CfgList<38> Make40()
{
    CfgList<38> l{};
    for (int i = 0; i < 6; i++) {
        l.a[i] = {1, static_cast<u16>(0x2001 + i)};
    }
    for (int i = 19; i < 31; i++) {
        l.a[i] = {kRect, 0x1201};
    }
    return l;
}

/* 0x41 sub-command 1: ten groups {byte, float, float} per rectifier from address 11 on */
inline CfgList<30> Make41Sub1()
{
    CfgList<30> l{};
    for (int g = 0; g < 10; g++) {
        l.a[3 * g] = {kRect, 0x1301};
        l.a[3 * g + 1] = {kCont, 0x1302};
        l.a[3 * g + 2] = {kCont, 0x1303};
    }
    return l;
}

/* 0x80 and 0x90: the switch and three system fields, the group's control byte, ten per rectifier */
inline CfgList<25> Make80()
{
    CfgList<25> l{};
    l.a[0] = {1, 0x2101};
    l.a[1] = {1, 0x2102};
    l.a[2] = {1, 0x2103};
    l.a[3] = {1, 0x2104};
    l.a[4] = {3, 0x3001};
    for (int i = 5; i < 15; i++) {
        l.a[i] = {kRect, 0x1501};
    }
    return l;
}

/* 0xF8: ten fixed slot flags of the system, then {byte, float, float} per rectifier */
inline CfgList<40> MakeF8()
{
    CfgList<40> l{};
    for (int j = 0; j < 10; j++) {
        l.a[j] = {1, static_cast<u16>(0x2401 + j)};
        l.a[10 + 3 * j] = {kRect, 0x1601};
        l.a[11 + 3 * j] = {kCont, 0x1602};
        l.a[12 + 3 * j] = {kCont, 0x1603};
    }
    return l;
}

inline const CfgList<50> kCfg50 = Make50();
inline const CfgList<38> kCfg40 = Make40();
inline const CfgList<30> kCfg41Sub1 = Make41Sub1();
inline const CfgList<25> kCfg80 = Make80();
inline const CfgList<40> kCfgF8 = MakeF8();
inline const MsFieldCfg kCfg41Sub0[30] = {};
inline const MsFieldCfg kCfg41Sub2[40] = {};
inline const MsSubCmdCfg kSubs41[3] = {{0x00, 0, kCfg41Sub0}, {0x01, 0, kCfg41Sub1.a}, {0x02, 0, kCfg41Sub2}};
inline const MsFieldCfg kCfg51[1] = {{4, 0x4101}};
/* 0x53: the fields of signal 0xFFFF are not asked for */
inline const MsFieldCfg kCfg53[8] = {{0, 0x1401}, {0, 0x1402}, {0, 0xFFFF}, {0, 0xFFFF},
                                     {0, 0x1405}, {0, 0xFFFF}, {0, 0xFFFF}, {0, 0xFFFF}};
/* 0x76: one dword of the system per sub-command */
inline const MsFieldCfg kCfg76[6][1] = {{{1, 0x2300}}, {{1, 0x2301}}, {{1, 0x2302}},
                                        {{1, 0x2303}}, {{1, 0x2304}}, {{1, 0x2305}}};
inline const MsSubCmdCfg kSubs76[6] = {{0, 0, kCfg76[0]}, {1, 0, kCfg76[1]}, {2, 0, kCfg76[2]},
                                       {3, 0, kCfg76[3]}, {4, 0, kCfg76[4]}, {5, 0, kCfg76[5]}};
/* 0x83: {mapped, mapped, float, float} of the system, {mapped, float, float} of the battery group */
inline const MsFieldCfg kCfg83[7] = {{1, 0x2201}, {1, 0x2202}, {1, 0x2203}, {1, 0x2204},
                                     {4, 0x4201}, {4, 0x4202}, {4, 0x4203}};
inline const MsFieldCfg kCfg8C[16] = {};
/* 0xAB and 0xAC: the battery group's two switches and two bytes */
inline const MsFieldCfg kCfgAB[4] = {{4, 0x4001}, {4, 0x4002}, {4, 0x4003}, {4, 0x4004}};
inline const MsSubCmdCfg kSubsAB[4] = {{0x01, 0, kCfgAB}, {0x02, 0, kCfgAB}, {0x03, 0, kCfgAB}, {0x55, 0, kCfgAB}};
/* 0xC2: eight floats, the last two not served */
inline const MsFieldCfg kCfgC2[8] = {{4, 0x4301}, {4, 0x4302}, {4, 0x4303}, {4, 0x4304},
                                     {4, 0x4305}, {4, 0x4306}, {0, 0},      {0, 0}};
/* 0xC9: three dwords of the system, three not served */
inline const MsFieldCfg kCfgC9[6] = {{1, 0x3003}, {1, 0x3007}, {1, 0x3006}, {0, 0}, {0, 0}, {0, 0}};

inline const MsPluginCmdCfg kCmds[] = {
    {0x02, 0x10, 0, nullptr},     {0x40, 0x20, 0, kCfg40.a},    {0x41, 0x40, 0, kSubs41},
    {0x50, 0x20, 0, kCfg50.a},    {0x51, 0x20, 0, kCfg51},      {0x53, 0x90, 0, kCfg53},
    {0x76, 0x50, 0, kSubs76},     {0x80, 0x30, 0, kCfg80.a},    {0x83, 0x30, 0, kCfg83},
    {0x8C, 0x30, 0, kCfg8C},      {0x90, 0x20, 0, kCfg80.a},    {0xA0, 0x60, 0, nullptr},
    {0xAB, 0x50, 0, kSubsAB},     {0xAC, 0x40, 0, kSubsAB},     {0xC2, 0x80, 0, kCfgC2},
    {0xC9, 0x30, 0, kCfgC9},      {0xF8, 0x20, 0, kCfgF8.a},
};
inline const MsPluginPortCfg kPortCfg = {static_cast<u8>(sizeof(kCmds) / sizeof(kCmds[0])), 1, 0, mstest::kPorts,
                                         &mstest::kDevInfo};

}  // namespace mseqtest

#endif
