/*
 * The product's configuration items and port resources as the registry
 * answers them: names, units, decimals, data types and limits of the
 * system's and the battery group's signals and alarms, type names, and
 * every row of the serial-port resource table.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ivra_cfg_items.h"
#include "psu_public.h"
#include "tc_fan_tables.h"

namespace {

class CfgItemsProductTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CIvraCfg *pCfg = IvraGetCfgInstance();
        pCfg->ResetForTest();
        ASSERT_EQ(0, pCfg->RegisterItem(&g_stSysCfgItems));
        ASSERT_EQ(0, pCfg->RegisterItem(&g_stBattGroupCfgItems));
        ASSERT_EQ(0, pCfg->RegisterItem(&g_stRectCfgItems));
        ASSERT_EQ(0, pCfg->RegisterItem(&g_stFanCfgItems));
        ASSERT_EQ(0, pCfg->SetTypeNames(g_astCfgTypeNames, IVRA_TYPE_NAME_ROWS));
    }
    void TearDown() override { IvraGetCfgInstance()->ResetForTest(); }
};

std::string Text(const char *psz) { return (psz != nullptr) ? psz : "<null>"; }

struct ItemCase {
    u16 u16Type;
    u16 u16Sig;
    const char *pszShort;
    const char *pszLong;
    const char *pszUnit;
    u8 u8DataType;
    u8 u8Decimals;
};

TEST_F(CfgItemsProductTest, SignalNamesUnitsTypesAndDecimals)
{
    const ItemCase kCases[] = {
        {0x8001, 0x1101, "System Voltage", "System Voltage", "V", 8, 1},
        {0x8001, 0x132C, "Rated System Cur", "Rated System Current", "A", 8, 1},
        {0x8001, 0x1221, "AC Frequency", "AC Frequency", "Hz", 5, 0},
        {0x8001, 0x1113, "Ambient Temperature", "Ambient Temperature", "degC", 8, 1},
        {0x8001, 0x132B, "Snmp DC Load Consumer", "Snmp DC Load Consumer", "W", 5, 0},
        {0x8001, 0x2105, "LLVD Con. Volt.", "LLVD Connection Voltage", "V", 8, 1},
        {0x8001, 0x2106, "LLVD Time", "LLVD Time", "Min", 5, 0},
        {0x8001, 0x2142, "IP Address", "IP Address", "<null>", 13, 0},
        {0x8001, 0x2180, "Site ID", "Site ID", "<null>", 14, 0},
        {0x8001, 0x1104, "<null>", "<null>", "<null>", 5, 0},   /* internal: no display text */
        {0x8004, 0x1029, "Total Battery Current", "Total Battery Current", "A", 8, 1},
        {0x8004, 0x1055, "Battery Status", "Battery Status", "<null>", 5, 0},
        {0x8004, 0x1054, "Backup Time", "Backup Time", "h", 8, 1},
        {0x8004, 0x10D4, "Battery Midpoint Voltage 9", "Battery Midpoint Voltage 9", "<null>", 8, 1},
        {0x8004, 0x20D5, "Battery6 Connected", "Battery6 Connected", "<null>", 5, 0},
        {0x8004, 0x202C, "Discharge Curve Point 11 Time", "Discharge Curve Point 11 Time", "<null>", 8, 1},
        {0x8004, 0x20B6, "Discharge Curve Point 12 Time", "Discharge Curve Point 12 Time", "<null>", 8, 1},
        {0x8004, 0x2002, "Rated Capacity", "Rated Capacity", "<null>", 8, 1},
        {0x8002, 0x1001, "<null>", "<null>", "<null>", 0, 0},   /* a type without item data */
    };
    CIvraCfg *pCfg = IvraGetCfgInstance();
    for (const ItemCase &c : kCases) {
        for (u8 u8Lang : {0, 7}) {
            EXPECT_EQ(c.pszShort, Text(pCfg->GetSigShortName(c.u16Type, 1, c.u16Sig, u8Lang))) << std::hex << c.u16Sig;
            EXPECT_EQ(c.pszLong, Text(pCfg->GetSigName(c.u16Type, 1, c.u16Sig, u8Lang))) << std::hex << c.u16Sig;
            EXPECT_EQ(c.pszUnit, Text(pCfg->GetSigUnit(c.u16Type, 1, c.u16Sig, u8Lang))) << std::hex << c.u16Sig;
        }
        EXPECT_EQ(c.u8DataType, pCfg->GetDataType(c.u16Type, c.u16Sig)) << std::hex << c.u16Sig;
        EXPECT_EQ(c.u8Decimals, pCfg->GetDecimals(c.u16Type, c.u16Sig)) << std::hex << c.u16Sig;
    }
}

/* The signal groups the NMS's configuration service lists: the settings of
 * the descriptors, those described and kept in the settings file as its
 * items, and the sampled signals beside them. */
TEST_F(CfgItemsProductTest, SignalGroupsMarkTheDescribedKeptSettingsAsNmsItems)
{
    CIvraCfg *pCfg = IvraGetCfgInstance();
    ASSERT_EQ(0, IvraCfgRegisterSigGroups(pCfg));
    EXPECT_EQ(1, IvraCfgRegisterSigGroups(pCfg)) << "the types hold their groups already";
    struct Case {
        u16 u16Type;
        u16 u16Sig;
        bool bSetting;
        u8 u8Attr;
    };
    const Case kCases[] = {
        {0x8001, 0x2111, true, IVRA_CFG_ATTR_NMS_ITEM},   /* DC OV threshold, kept */
        {0x8001, 0x2139, true, IVRA_CFG_ATTR_NMS_ITEM},   /* the NMS's primary address, kept */
        {0x8001, 0x2178, true, 0},                        /* not kept in the settings file */
        {0x8001, 0x1101, false, 0},                       /* system voltage, sampled */
        {0x8004, 0x2002, true, IVRA_CFG_ATTR_NMS_ITEM},   /* rated capacity, kept */
        {0x8004, 0x2015, true, 0},
        {0x8004, 0x2095, true, 0},                        /* kept, but a running total of the model without item */
        {0x8004, 0x1029, false, 0},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(std::to_string(c.u16Sig));
        u16 u16Count = 0;
        const CfgSigGroup *const *ppGroups = pCfg->GetGroup(c.u16Type, &u16Count);
        ASSERT_NE(nullptr, ppGroups);
        ASSERT_EQ(1u, u16Count);
        const CfgSigItem *pFound = nullptr;
        bool bSetting = false;
        for (u16 i = 0; i < ppGroups[0]->u16SetNum; ++i) {
            if (ppGroups[0]->pstSets[i].u16SigId == c.u16Sig) {
                pFound = &ppGroups[0]->pstSets[i];
                bSetting = true;
            }
        }
        for (u16 i = 0; i < ppGroups[0]->u16SampleNum; ++i) {
            if (ppGroups[0]->pstSamples[i].u16SigId == c.u16Sig) {
                pFound = &ppGroups[0]->pstSamples[i];
            }
        }
        ASSERT_NE(nullptr, pFound);
        EXPECT_EQ(c.bSetting, bSetting);
        EXPECT_EQ(c.u8Attr, pFound->u8Attr);
    }
    /* the NMS's configuration frames count a type's items in one byte */
    for (u16 u16Type : {0x8001, 0x8004}) {
        u16 u16Count = 0;
        const CfgSigGroup *const *ppGroups = pCfg->GetGroup(u16Type, &u16Count);
        ASSERT_NE(nullptr, ppGroups);
        unsigned uItems = 0;
        for (u16 i = 0; i < ppGroups[0]->u16SetNum; ++i) {
            uItems += (ppGroups[0]->pstSets[i].u8Attr & 0x0C) != 0 ? 1 : 0;
        }
        EXPECT_LE(uItems, 255u) << std::hex << u16Type;
        EXPECT_GT(uItems, 0u) << std::hex << u16Type;
    }
    EXPECT_EQ(nullptr, pCfg->GetGroup(0x8002, nullptr)) << "a type without item data has no groups";
}

TEST_F(CfgItemsProductTest, AlarmNamesAndTypeNames)
{
    CIvraCfg *pCfg = IvraGetCfgInstance();
    EXPECT_STREQ("AC SPD Fault", pCfg->GetAlarmShortName(0x8001, 1, 0x006C, 0));
    EXPECT_STREQ("Battery High Temperature", pCfg->GetAlarmShortName(0x8004, 4, 0x02BF, 0));
    EXPECT_STREQ("AC Phase Fail Batt Disch", pCfg->GetAlarmName(0x8004, 4, 0x29EE, 3));
    EXPECT_EQ(nullptr, pCfg->GetAlarmShortName(0x8004, 4, 0x2938, 0)) << "an alarm without registry text";
    const struct {
        u16 u16Type;
        const char *pszName;
    } kTypes[] = {
        {0x8001, "Power System"}, {0x8002, "Rectifier"}, {0x8003, "Rectifier Group"}, {0x8004, "Battery Group"},
        {0x8005, "Battery String"}, {0x800E, "Diesel Generator"}, {0x8023, "TCUC"}, {0x8012, "SSU"},
        {0x8009, "Int. AirCon"}, {0x8022, "Battery Cabinet"},
        {0x8051, "<null>"},
    };
    for (const auto &t : kTypes) {
        EXPECT_EQ(t.pszName, Text(pCfg->GetEquipTypeNameByTypeId(t.u16Type, 0))) << std::hex << t.u16Type;
        EXPECT_EQ(t.pszName, Text(pCfg->GetEquipTypeNameByTypeId(t.u16Type, 8))) << std::hex << t.u16Type;
    }
    EXPECT_EQ(0x8004, pCfg->FindAlarmEquipType(0x2A2C));
    EXPECT_EQ(0x8001, pCfg->FindAlarmEquipType(0x283D)) << "DIN1 Alarm";
    /* default severities of the models' alarm tables: 0 critical, 1 major, 2 minor, 3 warning */
    EXPECT_EQ(2, pCfg->GetAlarmDefaultLevel(0x8001, 0x283D)) << "DIN1 Alarm: minor";
    EXPECT_EQ(1, pCfg->GetAlarmDefaultLevel(0x8004, 0x2A2C)) << "Battery Temperature Sensor 1 Fault: major";
    EXPECT_EQ(0, pCfg->GetAlarmDefaultLevel(0x8001, 0x2A2C)) << "not an alarm of the system";
    EXPECT_EQ(0, pCfg->FindAlarmEquipType(0x1101)) << "a signal id";
}

/* Every alarm of a rectifier's and of the fan group's alarm tables has its name in every language, so that
 * the alarm lists name an alarm of a lost rectifier or a stopped fan; the default levels are the tables'. */
TEST_F(CfgItemsProductTest, RectifierAndFanAlarmsNamed)
{
    CIvraCfg *pCfg = IvraGetCfgInstance();
    const struct {
        u16 u16Type;
        const EquipAlarmDesc *pstTable;
        u32 u32Rows;
    } kTables[] = {{0x8002, g_astPsuAlarms, PSU_ALARM_NUM}, {0x800C, g_astFanAlarms, TC_FAN_ALARM_COUNT}};
    for (const auto &t : kTables) {
        for (u32 i = 0; i < t.u32Rows; ++i) {
            const u16 u16Alarm = t.pstTable[i].u16AlarmId;
            for (u8 u8Language = 0; u8Language < CFG_LANGUAGES; ++u8Language) {
                const char *pszName = pCfg->GetAlarmShortName(t.u16Type, 11, u16Alarm, u8Language);
                EXPECT_TRUE(pszName != nullptr && pszName[0] != '\0') << std::hex << t.u16Type << " " << u16Alarm;
            }
            EXPECT_EQ(t.u16Type, pCfg->FindAlarmEquipType(u16Alarm)) << std::hex << u16Alarm;
            EXPECT_EQ(t.pstTable[i].u16Flags & 3u, pCfg->GetAlarmDefaultLevel(t.u16Type, u16Alarm)) << std::hex << u16Alarm;
        }
    }
    EXPECT_STREQ("Rect. Comm. Failure", pCfg->GetAlarmShortName(0x8002, 11, 0x0642, 0));
    EXPECT_STREQ("Fan 4 Fault", pCfg->GetAlarmShortName(0x800C, 1, 0x26E9, 0));
}

TEST_F(CfgItemsProductTest, LimitsAndValuesOfTheDescriptors)
{
    CIvraCfg *pCfg = IvraGetCfgInstance();
    char szBuf[48] = {0};
    ASSERT_EQ(0, pCfg->GetMinText(0x8001, 0x2104, szBuf, sizeof(szBuf)));
    EXPECT_STREQ("35.0", szBuf);
    ASSERT_EQ(0, pCfg->GetMaxText(0x8001, 0x2104, szBuf, sizeof(szBuf)));
    EXPECT_STREQ("56.0", szBuf);
    ASSERT_EQ(0, pCfg->GetMaxText(0x8001, 0x1101, szBuf, sizeof(szBuf)));
    EXPECT_STREQ("100.0", szBuf);
    ASSERT_EQ(0, pCfg->GetMaxText(0x8001, 0x2142, szBuf, sizeof(szBuf)));
    EXPECT_STREQ("255.255.255.255", szBuf);
    ASSERT_EQ(0, pCfg->GetMaxText(0x8004, 0x2002, szBuf, sizeof(szBuf)));
    EXPECT_STREQ("10000.0", szBuf);
    EXPECT_STREQ("SI62", pCfg->GetMinExpression(0x8001, 0x2106));
    EXPECT_STREQ("SI63", pCfg->GetMaxExpression(0x8001, 0x2106));
    u32 u32Max = 0;
    ASSERT_EQ(0, pCfg->GetMaxValue(0x8004, 0x2001, &u32Max, sizeof(u32Max)));
    EXPECT_EQ(12u, u32Max);

    const u32 u32Ip = 0xC0A8000Au;
    ASSERT_EQ(0, pCfg->ValueToText(0x8001, 0x2142, 0, &u32Ip, szBuf, sizeof(szBuf)));
    EXPECT_STREQ("192.168.0.10", szBuf);
    float fVolt = 53.46f;
    ASSERT_EQ(0, pCfg->ValueToText(0x8001, 0x1101, 0, &fVolt, szBuf, sizeof(szBuf)));
    EXPECT_STREQ("53.5", szBuf);
    const char acSite[8] = {'S', 'I', 'T', 'E', '0', '0', '0', '1'};   /* eight bytes, no terminator */
    ASSERT_EQ(0, pCfg->ValueToText(0x8001, 0x2180, 0, acSite, szBuf, sizeof(szBuf)));
    EXPECT_STREQ("SITE0001", szBuf);
    const u32 u32Invalid = 0xFFFFFFFFu;
    ASSERT_EQ(0, pCfg->ValueToText(0x8004, 0x1055, 0, &u32Invalid, szBuf, sizeof(szBuf)));
    EXPECT_STREQ("NA", szBuf);
}

/* ---- serial-port resources ---- */

class PortResProductTest : public ::testing::Test {
protected:
    void SetUp() override { IvraGetPortResCfgInstance()->SetPortResTable(&g_stPortResTable); }
    void TearDown() override { IvraGetPortResCfgInstance()->SetPortResTable(nullptr); }
};

TEST_F(PortResProductTest, PortRows)
{
    const struct {
        u16 u16Port;
        const char *pszName;
        u8 u8Flag;
        u8 u8Count;
        u8 au8Protocols[3];
    } kPorts[] = {
        {0xCC01, "Northbound", 1, 3, {2, 5, 1}},
        {0xCC05, "Southbound", 0, 2, {2, 1}},
        {0xCC02, "<null>", 0, 0, {}},
    };
    CIvraPortResCfg *pPorts = IvraGetPortResCfgInstance();
    EXPECT_EQ(2, pPorts->GetPortCount());
    for (const auto &p : kPorts) {
        EXPECT_EQ(p.pszName, Text(pPorts->GetPortName(p.u16Port, 0))) << std::hex << p.u16Port;
        EXPECT_EQ(p.pszName, Text(pPorts->GetPortName(p.u16Port, 8))) << std::hex << p.u16Port;
        EXPECT_EQ(p.u8Flag, pPorts->GetPortFlag(p.u16Port));
        ASSERT_EQ(p.u8Count, pPorts->GetPortProtocolCount(p.u16Port));
        const u8 *pu8List = pPorts->GetPortProtocols(p.u16Port);
        ASSERT_EQ(p.u8Count == 0, pu8List == nullptr);
        for (u8 i = 0; i < p.u8Count; ++i) {
            EXPECT_EQ(p.au8Protocols[i], pu8List[i]) << std::hex << p.u16Port << " " << int(i);
        }
    }
}

TEST_F(PortResProductTest, ProtocolRows)
{
    const struct {
        u8 u8Protocol;
        const char *pszName;
        u16 u16Ret;
        u16 u16Max;
        u16 u16Min;
        u8 u8Bauds;
    } kProtocols[] = {
        {2, "M/S Protocol", 0, 31, 0, 2},
        {5, "YDN1363 Protocol", 0, 254, 1, 2},
        {1, "Modbus Protocol", 0, 247, 0, 2},
        {3, "<null>", 1, 0xFFFF, 0, 0},
    };
    CIvraPortResCfg *pPorts = IvraGetPortResCfgInstance();
    for (const auto &p : kProtocols) {
        EXPECT_EQ(p.pszName, Text(pPorts->GetProtocolName(p.u8Protocol, 0))) << int(p.u8Protocol);
        u16 u16Max = 7, u16Min = 7;
        EXPECT_EQ(p.u16Ret, pPorts->GetAddressRange(p.u8Protocol, &u16Max, &u16Min)) << int(p.u8Protocol);
        EXPECT_EQ(p.u16Max, u16Max) << int(p.u8Protocol);
        EXPECT_EQ(p.u16Min, u16Min) << int(p.u8Protocol);
        ASSERT_EQ(p.u8Bauds, pPorts->GetBaudCount(p.u8Protocol)) << int(p.u8Protocol);
        const u8 *pu8Bauds = pPorts->GetBaudList(p.u8Protocol);
        if (p.u8Bauds != 0) {
            ASSERT_NE(nullptr, pu8Bauds);
            EXPECT_EQ(1, pu8Bauds[0]);
            EXPECT_EQ(2, pu8Bauds[1]);
            EXPECT_STREQ("9600", IvraGetPortResCfgInstance()->GetBaudText(pu8Bauds[0]));
            EXPECT_STREQ("19200", IvraGetPortResCfgInstance()->GetBaudText(pu8Bauds[1]));
        } else {
            EXPECT_EQ(nullptr, pu8Bauds);
        }
        EXPECT_EQ(0, pPorts->GetParityCount(p.u8Protocol)) << "no parity choice";
    }
}

TEST_F(PortResProductTest, BaudTexts)
{
    const char *const kTexts[] = {" ", "9600", "19200", "1200", "2400", "4800", "14400", "115200", " ", " "};
    for (u8 i = 0; i < sizeof(kTexts) / sizeof(kTexts[0]); ++i) {
        EXPECT_STREQ(kTexts[i], IvraGetPortResCfgInstance()->GetBaudText(i)) << int(i);
    }
    EXPECT_STREQ(" ", IvraGetPortResCfgInstance()->GetBaudText(0xFF));
}

}  // namespace
