/*
 * The product's records and port resources as the registry answers them:
 * names, units, decimals, data types, limits and value texts of the types'
 * signals and alarms, the NMS's configuration items, type names, the
 * records' consistency with the models' tables, and every row of the
 * serial-port resource table.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "ivra_cfg_records.h"
#include "psu_public.h"
#include "tc_fan_tables.h"
#include "ivra_product_tables.h"

namespace {

// Fixture whose registry holds the product's static records and nothing a previous test left. The
// registry is shared by the whole process, so it is reset on both sides of a test. The system-type
// item is not registered here, so a type has the one record that SetUp gives it, while after
// IVRA_CfgInit the system type 0x8001 has two.
class CfgItemsProductTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The reset has to come before the registration loop, otherwise the records would be added
        // to those of an earlier user of the registry.
        CIvraCfgModule::GetInstance()->ResetForTest();
        const CfgTypeRecord *pstRecords = IvraGetCfgRecords();
        ASSERT_NE(nullptr, pstRecords);
        // A refused record is fatal and is reported by its index. Google Test then skips the test
        // body, so one bad record does not show up as a long list of missing names.
        for (u32 i = 0; i < IVRA_CFG_RECORD_TYPES; ++i) {
            ASSERT_EQ(0, IvraGetCfgInstance()->RegisterItem(&pstRecords[i])) << i;
        }
    }
    // TearDown also runs after a fatal failure in a test, so the registry is emptied in that case
    // too.
    void TearDown() override { CIvraCfgModule::GetInstance()->ResetForTest(); }
};

// Makes a null text comparable. Building a std::string from a null pointer is undefined, and the
// mark "<null>" keeps "no text" apart from an empty string, so a table row can expect either of
// them.
std::string Text(const char *psz) { return (psz != nullptr) ? psz : "<null>"; }

// What the registry must answer for one signal. The three texts go through Text, so "<null>" in a
// row stands for a null pointer. In the rows below data type 8 goes with one decimal and the other
// data types with none.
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
    // The rows mix sampled signals (ids 0x1xxx) and settings (ids 0x2xxx) of several equipment
    // types. A missing unit is expected as a null pointer, as for Rated Capacity, and not as an
    // empty text. An unnamed signal must still answer its data type and decimals.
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
        {0x8001, 0x1164, "Power Subrack E-label", "Power Subrack E-label", "<null>", 15, 0},
        {0x8001, 0x1104, "<null>", "<null>", "<null>", 5, 0},   /* internal: no display text, its type kept */
        {0x8004, 0x1029, "Total Battery Current", "Total Battery Current", "A", 8, 1},
        {0x8004, 0x1055, "Battery Status", "Battery Status", "<null>", 5, 0},
        {0x8004, 0x1054, "Backup Time", "Backup Time", "h", 8, 1},
        {0x8004, 0x10D4, "Battery Midpoint Voltage 9", "Battery Midpoint Voltage 9", "<null>", 8, 1},
        {0x8004, 0x20D5, "Battery6 Connected", "Battery6 Connected", "<null>", 5, 0},
        {0x8004, 0x202C, "Discharge Curve Point 11 Time", "Discharge Curve Point 11 Time", "<null>", 8, 1},
        {0x8004, 0x2002, "Rated Capacity", "Rated Capacity", "<null>", 8, 1},
        {0x8005, 0x1008, "Middle Voltage", "Middle Voltage", "V", 8, 1},
        {0x8005, 0x2005, "Battery Current Performance Enable", "Battery Current Performance Enable", "<null>", 6, 0},
        {0x8002, 0x1003, "DC Output Voltage", "DC Output Voltage", "V", 8, 1},
        {0x8002, 0x100B, "Software Version", "Software Version", "<null>", 14, 0},
        {0x8002, 0x1052, "Run Status", "Run Status", "<null>", 6, 0},
        {0x8003, 0x2012, "Hibernation Enable", "Hibernation Enable", "<null>", 6, 0},
        {0x8003, 0x2001, "Manual Control Voltage", "Manual Control Voltage", "<null>", 8, 1},
        {0x800A, 0x1030, "Channel 1 Power Consumption", "Channel 1 Power Consumption", "kWh", 8, 1},
        {0x8010, 0x1022, "Channel 2 Power Consumption", "Channel 2 Power Consumption", "kWh", 8, 1},
        {0x8033, 0x2045, "<null>", "<null>", "<null>", 8, 1},   /* a load's energy kept as a setting, unnamed */
        {0x8019, 0x1019, "Electrochemical Cell10 Temperature", "Electrochemical Cell10 Temperature", "<null>", 8, 1},
        {0x800F, 0x1001, "<null>", "<null>", "<null>", 5, 0},   /* the TCU names none of its signals */
    };
    CIvraCfg *pCfg = IvraGetCfgInstance();
    for (const ItemCase &c : kCases) {
        // Language 0 is English and 7 is German in the order of the product's language list. The
        // same expected text serves both, so a German entry that differs from the English one
        // fails here.
        for (u8 u8Lang : {0, 7}) {
            EXPECT_EQ(c.pszShort, Text(pCfg->GetSigShortName(c.u16Type, 1, c.u16Sig, u8Lang))) << std::hex << c.u16Sig;
            EXPECT_EQ(c.pszLong, Text(pCfg->GetSigName(c.u16Type, 1, c.u16Sig, u8Lang))) << std::hex << c.u16Sig;
            EXPECT_EQ(c.pszUnit, Text(pCfg->GetSigUnit(c.u16Type, 1, c.u16Sig, u8Lang))) << std::hex << c.u16Sig;
        }
        // Data type and decimals do not depend on a language, so they are asked once per signal,
        // outside the language loop.
        EXPECT_EQ(c.u8DataType, pCfg->GetDataType(c.u16Type, c.u16Sig)) << std::hex << c.u16Type << " " << c.u16Sig;
        EXPECT_EQ(c.u8Decimals, pCfg->GetDecimals(c.u16Type, c.u16Sig)) << std::hex << c.u16Type << " " << c.u16Sig;
    }
}

/* The settings the NMS's configuration service lists: those named and kept
 * in the settings file; the others, and the sampled signals, are none. */
TEST_F(CfgItemsProductTest, TheNamedKeptSettingsAreTheNmsItems)
{
    // bDescribed tells whether the type's record has a setting descriptor for the signal, bItem
    // whether that descriptor carries the NMS flag. bItem is looked at only when a descriptor was
    // found, so in a row with bDescribed false it has no effect.
    struct Case {
        u16 u16Type;
        u16 u16Sig;
        bool bDescribed;
        bool bItem;
    };
    // The rows cover three outcomes: described and listed, described but not listed, and not
    // described at all. Commands such as 0x2101 belong to the second group: they have a name, but
    // the NMS must not get them as configuration items.
    const Case kCases[] = {
        {0x8001, 0x2111, true, true},     /* DC OV threshold, kept */
        {0x8001, 0x2139, true, true},     /* the NMS's primary address, kept */
        {0x8001, 0x2101, true, false},    /* a command of the model, not kept */
        {0x8001, 0x2178, false, false},   /* not kept, no name */
        {0x8001, 0x1101, false, false},   /* system voltage, sampled */
        {0x8004, 0x2002, true, true},     /* rated capacity, kept */
        {0x8004, 0x2015, true, false},    /* charge control, a command */
        {0x8004, 0x2095, false, false},   /* kept, but a running total of the model without a name */
        {0x8003, 0x2012, true, true},     /* the rectifier group's hibernation */
    };
    CIvraCfg *pCfg = IvraGetCfgInstance();
    for (const Case &c : kCases) {
        // The trace prints the id in decimal: a failure of 0x2111 is reported as 8465.
        SCOPED_TRACE(std::to_string(c.u16Sig));
        u16 u16Count = 0;
        const CfgTypeRecord *const *ppstRecords = pCfg->GetGroup(c.u16Type, &u16Count);
        ASSERT_NE(nullptr, ppstRecords);
        const CfgSettingItem *pstFound = nullptr;
        // The search covers the settings of the type's first record. A sampled signal such as
        // 0x1101 is expected to be absent from that list, which is how it comes out as not
        // described.
        for (u32 i = 0; i < ppstRecords[0]->u32SettingCount; ++i) {
            if (ppstRecords[0]->pstSettings[i].u16SigId == c.u16Sig) {
                pstFound = &ppstRecords[0]->pstSettings[i];
            }
        }
        // Fatal on purpose: if the descriptor's presence is already wrong, the flag check below
        // would say nothing useful about this row.
        ASSERT_EQ(c.bDescribed, pstFound != nullptr);
        if (pstFound != nullptr) {
            // The flags share the 16-bit field u16Bits with other data, so they are taken out with
            // CFG_BITS_FLAGS before the NMS bit is tested.
            EXPECT_EQ(c.bItem, (CFG_BITS_FLAGS(pstFound->u16Bits) & CFG_FLAG_NMS_ITEMS) != 0);
        }
    }
    /* the NMS's configuration frames count a type's items in one byte */
    for (const IvraRecordSource &stSource : g_astCfgRecordSources) {
        u16 u16Count = 0;
        const CfgTypeRecord *const *ppstRecords = pCfg->GetGroup(stSource.u16EquipTypeId, &u16Count);
        ASSERT_NE(nullptr, ppstRecords);
        unsigned uItems = 0;
        // The items are added up over every record of the type's group, because the limit applies
        // to the type and not to a single record.
        for (u16 r = 0; r < u16Count; ++r) {
            for (u32 i = 0; i < ppstRecords[r]->u32SettingCount; ++i) {
                uItems += (CFG_BITS_FLAGS(ppstRecords[r]->pstSettings[i].u16Bits) & CFG_FLAG_NMS_ITEMS) != 0 ? 1 : 0;
            }
        }
        // 255 is the largest count one byte can carry; with 256 items the byte would read 0.
        // Whoever adds named, kept settings to a type has to stay within this limit.
        EXPECT_LE(uItems, 255u) << std::hex << stSource.u16EquipTypeId;
    }
}

/* Every name of a record belongs to a signal or an alarm its model declares,
 * each once, and every value text a map names lies in the record's table:
 * a name row with a mistyped id would name nothing on the unit. */
TEST_F(CfgItemsProductTest, EveryNameMeetsItsModelsSignalOrAlarm)
{
    for (const IvraRecordSource &stSource : g_astCfgRecordSources) {
        SCOPED_TRACE(std::to_string(stSource.u16EquipTypeId));
        // Sets of the ids the model declares. Looking a name's id up in them finds a mistyped id,
        // which the registry itself would not show as an error in a name query.
        std::set<u16> sigs;
        for (u32 i = 0; i < stSource.u32SigCount; ++i) {
            sigs.insert(stSource.pstSigs[i].u16SigId);
        }
        std::set<u16> alarms;
        for (u32 i = 0; i < stSource.u32AlarmCount; ++i) {
            alarms.insert(stSource.pstAlarms[i].u16AlarmId);
        }
        // A source may come without a names table. There is nothing to check then, and the pointer
        // must not be followed.
        if (stSource.pstNames == nullptr) {
            continue;
        }
        std::set<u16> named;
        for (u32 i = 0; i < stSource.pstNames->u32SigCount; ++i) {
            const IvraSigName &stName = stSource.pstNames->pstSigs[i];
            // A set holds an id at most once, so count gives 1 for a declared signal and 0 for one
            // the model does not know.
            EXPECT_EQ(1u, sigs.count(stName.u16SigId)) << std::hex << stName.u16SigId << " " << stName.pszShort;
            // insert reports false in second when the id is already in the set, so the second row
            // for the same signal fails here.
            EXPECT_TRUE(named.insert(stName.u16SigId).second) << std::hex << stName.u16SigId << " named twice";
            // The top four bits of a signal id are its kind: 0x1101 gives 1 and 0x2111 gives 2. An
            // alarm id such as 0x0644 put among the signal names by mistake gives 0 and is
            // refused.
            const u16 u16Kind = static_cast<u16>(stName.u16SigId >> 12);
            EXPECT_TRUE(u16Kind >= 1 && u16Kind <= 3) << std::hex << stName.u16SigId;
        }
        std::set<u16> alarmsNamed;
        // Alarm names follow the same two rules, declared by the model and named once. They have
        // no kind check, since alarm ids also start with 0, as 0x006C does.
        for (u32 i = 0; i < stSource.pstNames->u32AlarmCount; ++i) {
            const IvraAlarmName &stName = stSource.pstNames->pstAlarms[i];
            EXPECT_EQ(1u, alarms.count(stName.u16AlarmId)) << std::hex << stName.u16AlarmId << " " << stName.pszShort;
            EXPECT_TRUE(alarmsNamed.insert(stName.u16AlarmId).second) << std::hex << stName.u16AlarmId;
        }
    }
    /* the maps name texts of the tables the records carry */
    const CfgTypeRecord *pstRecords = IvraGetCfgRecords();
    CIvraCfg *pCfg = IvraGetCfgInstance();
    for (u32 r = 0; r < IVRA_CFG_RECORD_TYPES; ++r) {
        for (u32 i = 0; i < pstRecords[r].u32SettingCount; ++i) {
            const CfgSettingItem &stItem = pstRecords[r].pstSettings[i];
            const u16 u16Values = pCfg->GetEnumCount(pstRecords[r].u16EquipTypeId, stItem.u16SigId);
            // Settings without a value-text map, or with no listed values, have no texts to look
            // up.
            if (stItem.ppszEnumMap == nullptr || u16Values == 0) {
                continue;
            }
            CfgEnumEntry astList[16] = {};
            // Must stay ahead of the GetEnumList call: the list has 16 places, and a setting with
            // more values would not fit. A setting that grows beyond 16 values needs a larger
            // array here.
            ASSERT_LE(u16Values, 16);
            // Language 8 is the last of the nine. The number of entries written has to agree with
            // the count asked before, so that the loop below reads filled entries.
            ASSERT_EQ(u16Values, pCfg->GetEnumList(pstRecords[r].u16EquipTypeId, stItem.u16SigId, 8, astList, 16));
            for (u16 k = 0; k < u16Values; ++k) {
                // A null text means that a map entry leads to no text for this language.
                EXPECT_NE(nullptr, astList[k].pszText) << std::hex << stItem.u16SigId << " " << k;
            }
        }
    }
}

/* The battery types' signals are shown only where the site's battery is of
 * their kind (system "Battery Type": 1 or 3 lead-acid, 6 KAPH, 2 lithium;
 * the conditions of their menus): a screen never asks values of battery
 * equipment the site does not have, whose absence fails the whole value
 * answer. */
TEST_F(CfgItemsProductTest, BatterySignalsAreShownOnlyOnASiteOfTheirBatteryType)
{
    // The conditions are compared as literal text and are not evaluated here. Their last number is
    // the battery type: 6 for 0x8018 and 0x8019, 2 for 0x9014 and 0x9015, and 1 or 3 for 0x8004
    // and 0x8005. The system and the rectifier have no condition, which is a null pointer and not
    // an empty text.
    const struct {
        u16 u16Type;
        u16 u16Sig;
        const char *pszCondition;
    } kCases[] = {
        {0x8018, 0x1001, "ALEQSI7 1EQSI8 6"}, {0x8018, 0x1003, "ALEQSI7 1EQSI8 6"},
        {0x8019, 0x1019, "ALEQSI7 1EQSI8 6"}, {0x9014, 0x1055, "ALEQSI7 1EQSI8 2"},
        {0x9014, 0x1029, "ALEQSI7 1EQSI8 2"}, {0x9015, 0x1001, "ALEQSI7 1EQSI8 2"},
        {0x8004, 0x1029, "ALEQSI7 1OREQSI8 1EQSI8 3"}, {0x8004, 0x2002, "ALEQSI7 1OREQSI8 1EQSI8 3"},
        {0x8005, 0x1008, "ALEQSI7 1OREQSI8 1EQSI8 3"}, {0x8001, 0x1101, "<null>"},
        {0x8001, 0x2101, "<null>"},                    {0x8002, 0x1003, "<null>"},
    };
    CIvraCfg *pCfg = IvraGetCfgInstance();
    for (const auto &c : kCases) {
        EXPECT_EQ(c.pszCondition, Text(pCfg->GetDisplayCondition(c.u16Type, c.u16Sig)))
            << std::hex << c.u16Type << " " << c.u16Sig;
    }
}

TEST_F(CfgItemsProductTest, ValueTextsTheModelsDescriptionsList)
{
    CIvraCfg *pCfg = IvraGetCfgInstance();
    // Each row gives a raw value and the text it must turn into. A refused value is expected as
    // its return code in angle brackets, so good and refused values fit in one table.
    const struct {
        u16 u16Type;
        u16 u16Sig;
        u32 u32Value;
        const char *pszText;
    } kCases[] = {
        {0x8002, 0x1052, 3, "Comm. Failure"},
        {0x8002, 0x2003, 1, "Off"},
        {0x8003, 0x200D, 2, "High Efficiency"},
        {0x8003, 0x2033, 0, "Yes"},
        {0x8005, 0x2006, 3, "15 Minutes"},
        {0x8018, 0x2002, 0, "Disconnect"},
        {0x9014, 0x1055, 3, "Hibernating"},
        {0x8005, 0x2006, 2, "<1>"},   /* a value the description does not list */
    };
    for (const auto &c : kCases) {
        char szBuf[32] = "";
        // The value is handed over by address. The language is 4, yet the expected texts are the
        // English ones.
        const u16 u16Ret = pCfg->ValueToText(c.u16Type, c.u16Sig, 4, &c.u32Value, szBuf, sizeof(szBuf));
        EXPECT_EQ(c.pszText, (u16Ret == 0) ? std::string(szBuf) : "<" + std::to_string(u16Ret) + ">")
            << std::hex << c.u16Type << " " << c.u16Sig;
    }
    // Value 2 is refused above while 3 has a text, so the listed values have a gap. The count says
    // how many values are listed and must not be used as their upper bound.
    EXPECT_EQ(5, pCfg->GetEnumCount(0x8005, 0x2006));
}

TEST_F(CfgItemsProductTest, AlarmNamesLevelsNumbersAndTypeNames)
{
    CIvraCfg *pCfg = IvraGetCfgInstance();
    EXPECT_STREQ("AC SPD Fault", pCfg->GetAlarmShortName(0x8001, 1, 0x006C, 0));
    EXPECT_STREQ("Battery High Temperature", pCfg->GetAlarmShortName(0x8004, 4, 0x02BF, 0));
    EXPECT_STREQ("AC Phase Fail Batt Disch", pCfg->GetAlarmName(0x8004, 4, 0x29EE, 3));
    EXPECT_EQ(nullptr, pCfg->GetAlarmShortName(0x8004, 4, 0x2938, 0)) << "an alarm without registry text";
    EXPECT_STREQ("Rect. Comm. Failure", pCfg->GetAlarmName(0x8002, 3, 0x0642, 0));
    // The blank at the end belongs to the expected name; trimming it in the table or here makes
    // the comparison fail.
    EXPECT_STREQ("Indoor Vent High Temperature ", pCfg->GetAlarmName(0x800B, 555, 0x26E2, 0)) << "with its blank";
    EXPECT_STREQ("Load 9 Control Fault", pCfg->GetAlarmName(0x8033, 1, 0x2131, 0));
    EXPECT_STREQ("DC OV Thres.", pCfg->GetSigShortName(0x8001, 1, 0x2111, 0));
    // Type names are expected to be equal in the first and the last language. 0x8051 is a
    // registered type without a name and must answer a null pointer.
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
    // The reverse search: from an alarm id alone to the type that owns it. It answers 0 when no
    // type has the alarm, as for the signal id 0x1101 below.
    EXPECT_EQ(0x8004, pCfg->FindAlarmEquipType(0x2A2C));
    EXPECT_EQ(0x8001, pCfg->FindAlarmEquipType(0x283D)) << "DIN1 Alarm";
    /* default severities of the models' alarm tables: 0 critical, 1 major, 2 minor, 3 warning */
    EXPECT_EQ(2, pCfg->GetAlarmDefaultLevel(0x8001, 0x283D)) << "DIN1 Alarm: minor";
    // The level is looked up by type and alarm together: 0x2A2C is 1 for the battery group, but
    // the same id asked for the system gives 0. Since 0 is also the number of "critical", a caller
    // cannot learn from the level whether the type has the alarm.
    EXPECT_EQ(1, pCfg->GetAlarmDefaultLevel(0x8004, 0x2A2C)) << "Battery Temperature Sensor 1 Fault: major";
    EXPECT_EQ(3, pCfg->GetAlarmDefaultLevel(0x800B, 0x26DF)) << "Outdoor Temperature Sensor Missing: warning";
    EXPECT_EQ(0, pCfg->GetAlarmDefaultLevel(0x8001, 0x2A2C)) << "not an alarm of the system";
    EXPECT_EQ(0, pCfg->FindAlarmEquipType(0x1101)) << "a signal id";
    /* the running numbers of the alarms in their models' tables */
    EXPECT_EQ(1, pCfg->GetAlarmNumber(0x8002, 0x0644)) << "the rectifier's first alarm";
    // The numbers start at 1 and count table rows, including rows without a name, so 0 is free to
    // mean that there is no descriptor.
    EXPECT_EQ(4, pCfg->GetAlarmNumber(0x800E, 0x2BC3)) << "the fourth row of the diesel's table, after an unnamed one";
    EXPECT_EQ(0, pCfg->GetAlarmNumber(0x8004, 0x2938)) << "no descriptor";
    EXPECT_STREQ("Rectifier Fault", pCfg->GetAlarmFullName(0x8002, 0x0644, 0));
}

/* Every alarm of a rectifier's and of the fan group's alarm tables has its name in every language, so that
 * the alarm lists name an alarm of a lost rectifier or a stopped fan; the default levels are the tables'. */
TEST_F(CfgItemsProductTest, RectifierAndFanAlarmsNamed)
{
    CIvraCfg *pCfg = IvraGetCfgInstance();
    // The rows point into the models' own alarm tables, so an alarm added to one of them is
    // covered here at once and needs its registry name in all languages.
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
                // An empty text counts as missing, because a list would show a blank line for it.
                EXPECT_TRUE(pszName != nullptr && pszName[0] != '\0') << std::hex << t.u16Type << " " << u16Alarm;
            }
            // The reverse search must lead back to the same type, so an id in these tables must
            // not be answered for another type.
            EXPECT_EQ(t.u16Type, pCfg->FindAlarmEquipType(u16Alarm)) << std::hex << u16Alarm;
            // The low two bits of u16Flags hold the default severity. The mask 3 leaves 0 to 3,
            // the four levels from critical to warning.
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
    // Limits are answered as display text in the signal's own format, here with one decimal and
    // further down as a dotted address.
    ASSERT_EQ(0, pCfg->GetMinText(0x8001, 0x2104, szBuf, sizeof(szBuf)));
    EXPECT_STREQ("35.0", szBuf);
    ASSERT_EQ(0, pCfg->GetMaxText(0x8001, 0x2104, szBuf, sizeof(szBuf)));
    EXPECT_STREQ("56.0", szBuf);
    ASSERT_EQ(0, pCfg->GetMaxText(0x8001, 0x2142, szBuf, sizeof(szBuf)));
    EXPECT_STREQ("255.255.255.255", szBuf);
    ASSERT_EQ(0, pCfg->GetMaxText(0x8004, 0x2002, szBuf, sizeof(szBuf)));
    EXPECT_STREQ("10000.0", szBuf);
    // A known text is put into the buffer first, so that the check after the refused call proves
    // the buffer was left untouched.
    strcpy(szBuf, "kept");
    EXPECT_EQ(1, pCfg->GetMaxText(0x8001, 0x1101, szBuf, sizeof(szBuf))) << "a sampled signal has no limits";
    EXPECT_STREQ("kept", szBuf);
    // These limits of 0x2106 are expressions and come back as their text, without being worked out
    // to a number.
    EXPECT_STREQ("SI62", pCfg->GetMinExpression(0x8001, 0x2106));
    EXPECT_STREQ("SI63", pCfg->GetMaxExpression(0x8001, 0x2106));
    EXPECT_STREQ("GRSI65SI66", pCfg->GetCheckExpression(0x8001, 0x2104));
    float fMax = 0.0f;
    // Writes the limit itself and not a text, so the caller has to pass a variable of the signal's
    // type together with its size.
    ASSERT_EQ(0, pCfg->GetMaxValue(0x8003, 0x2034, &fMax, sizeof(fMax)));
    EXPECT_FLOAT_EQ(58.0f, fMax) << "the rectifier group's default output voltage";

    // The address is a number with its first part in the highest byte: C0 is printed first as 192,
    // 0A last as 10.
    const u32 u32Ip = 0xC0A8000Au;
    ASSERT_EQ(0, pCfg->ValueToText(0x8001, 0x2142, 0, &u32Ip, szBuf, sizeof(szBuf)));
    EXPECT_STREQ("192.168.0.10", szBuf);
    // 53.46 becomes 53.5: the text is rounded to the signal's one decimal and not cut off, which
    // would give 53.4.
    float fVolt = 53.46f;
    ASSERT_EQ(0, pCfg->ValueToText(0x8001, 0x1101, 0, &fVolt, szBuf, sizeof(szBuf)));
    EXPECT_STREQ("53.5", szBuf);
    const char acSite[8] = {'S', 'I', 'T', 'E', '0', '0', '0', '1'};   /* eight bytes, no terminator */
    // This call passes the value's length as well. The eight characters fill the array without a
    // terminator, so the length is what ends the text.
    ASSERT_EQ(0, pCfg->ValueToText(0x8001, 0x2180, 0, acSite, 8, szBuf, sizeof(szBuf)));
    EXPECT_STREQ("SITE0001", szBuf);
    EXPECT_EQ(8, pCfg->GetValueLength(0x8001, 0x2180));
    EXPECT_EQ(2048, pCfg->GetValueLength(0x8001, 0x1164)) << "an e-label";
    // All 32 bits set marks a value that is not available. It must come out as "NA" and not as an
    // unknown value of the battery status.
    const u32 u32Invalid = 0xFFFFFFFFu;
    ASSERT_EQ(0, pCfg->ValueToText(0x8004, 0x1055, 0, &u32Invalid, szBuf, sizeof(szBuf)));
    EXPECT_STREQ("NA", szBuf);
}

/* ---- serial-port resources ---- */

class PortResProductTest : public ::testing::Test {
protected:
    // The port registry is given the address of the product's static table, and TearDown takes it
    // away again so that later tests in the process start without one.
    void SetUp() override { IvraGetPortResCfgInstance()->SetPortResTable(&g_stPortResTable); }
    void TearDown() override { IvraGetPortResCfgInstance()->SetPortResTable(nullptr); }
};

TEST_F(PortResProductTest, PortRows)
{
    // The last row is a port the product does not have: its name and its protocol list are null,
    // and its flag and count are 0.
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
        // The list pointer is null exactly when the count is 0. The check is fatal, so the loop
        // below does not index a null list.
        ASSERT_EQ(p.u8Count == 0, pu8List == nullptr);
        for (u8 i = 0; i < p.u8Count; ++i) {
            // The position counts as well as the content: 0xCC01 must offer 2, 5 and 1 in this
            // order.
            EXPECT_EQ(p.au8Protocols[i], pu8List[i]) << std::hex << p.u16Port << " " << int(i);
        }
    }
}

TEST_F(PortResProductTest, ProtocolRows)
{
    // The last row is a protocol without an entry. It returns 1 and still fills in a range, from 0
    // to 0xFFFF.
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
        // Both outputs start at 7, a value no row expects, so a call that leaves them unwritten is
        // noticed, also when it returns 1.
        u16 u16Max = 7, u16Min = 7;
        EXPECT_EQ(p.u16Ret, pPorts->GetAddressRange(p.u8Protocol, &u16Max, &u16Min)) << int(p.u8Protocol);
        EXPECT_EQ(p.u16Max, u16Max) << int(p.u8Protocol);
        EXPECT_EQ(p.u16Min, u16Min) << int(p.u8Protocol);
        ASSERT_EQ(p.u8Bauds, pPorts->GetBaudCount(p.u8Protocol)) << int(p.u8Protocol);
        const u8 *pu8Bauds = pPorts->GetBaudList(p.u8Protocol);
        if (p.u8Bauds != 0) {
            ASSERT_NE(nullptr, pu8Bauds);
            // The list holds codes, not rates: code 1 stands for 9600 and code 2 for 19200, as
            // GetBaudText translates them.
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
    // The position in this list is the baud code. The codes do not follow the size of the rates (1
    // is 9600, 4 is 2400), so they must not be compared as speeds. Code 0 and the codes from 8 on
    // give a blank and not a null pointer.
    const char *const kTexts[] = {" ", "9600", "19200", "1200", "2400", "4800", "14400", "115200", " ", " "};
    for (u8 i = 0; i < sizeof(kTexts) / sizeof(kTexts[0]); ++i) {
        EXPECT_STREQ(kTexts[i], IvraGetPortResCfgInstance()->GetBaudText(i)) << int(i);
    }
    EXPECT_STREQ(" ", IvraGetPortResCfgInstance()->GetBaudText(0xFF));
}

}  // namespace
