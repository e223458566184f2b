/*
 * The alarm definitions of the system equipment, the battery group and the
 * battery string, row by row in table order against the tables they are
 * written from: alarm id, level byte (severity and default-enable bit),
 * raise and clear delays in tenths of a second, raise and clear expressions;
 * and the restrain rows registered beside them. The display names come with
 * the rows so that a failure names its alarm.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "batt_tables.h"
#include "system_equip_tables.h"

namespace {

// One expected alarm row. ExpectRows compares the fields one by one with the EquipAlarmDesc at the
// same index, except the name, which goes only into the failure message. The pointers refer to
// string literals, so a row owns nothing and can be a plain constant.
struct AlarmRow {
    u16 u16Id;
    // The system rows build this word with Sys(), the group and string rows give it as a number.
    // Sys(kMajor, 1) is 1 | (1 << 3) = 9, and Sys(kWarning, 1) is 3 | 8 = 11, the 0x000B of the
    // group rows. A row with bit 3 clear, such as 0x0001, is an alarm that is off until it is
    // enabled.
    u16 u16Flags;
    // Kept in the table's own unit, tenths of a second: 350 is 35 seconds and 50 is 5 seconds. A
    // value entered in seconds would be ten times too short.
    u16 u16Raise;
    u16 u16Clear;
    // Null where the table row has no raise expression, as for 0x27A8 and 0x29E3. Such an alarm
    // cannot be raised by an expression and depends on code that sets it, as UndervoltageAlarm
    // does for 0x29E3.
    const char *pszRaise;
    // Null is an expected value here and is checked like a text: a table row that gains a clear
    // expression fails until the row here gains it too.
    const char *pszClear;
    // May be null, as in the rows of 0x2938 and 0x2A2A. Since it is not compared, a wrong name
    // here fails no test but sends the reader of a failure to the wrong alarm.
    const char *pszName;
};

// The numbers are the stored bits 0-1 of the level byte, so they must not be renumbered. The four
// values fill the two bits exactly; a fifth would run into bit 2. The enum is unscoped so that
// Sys() can OR a value without a cast.
enum Severity : u16 { kCritical = 0, kMajor = 1, kMinor = 2, kWarning = 3 };

/* The system's level byte: the severity in bits 0-1, the flag column in bit 3. */
constexpr u16 Sys(Severity eSeverity, u16 u16B3) { return static_cast<u16>(eSeverity | (u16B3 << 3)); }

// Turns a null expression into a visible word, so that the comparison works on contents instead of
// addresses and never dereferences null. Null against null passes, null against an expression
// fails and prints "(none)" beside the text.
std::string Text(const char *psz) { return (psz == nullptr) ? std::string("(none)") : std::string(psz); }

// Compares a whole alarm table with its expected rows, index by index. N comes from the array
// passed by reference, so the number of expected rows is never written down separately. Because
// the match is by position and not by alarm id, a new alarm must be entered here at the same place
// as in the table; a row inserted in only one of them shifts all that follow.
template <size_t N>
void ExpectRows(const EquipAlarmDesc *pstTable, size_t uCount, const AlarmRow (&astExpected)[N])
{
    // Has to be fatal: the loop below runs to N and would read past the end of pstTable if the
    // table were shorter. With 8 expected rows and a table of 7, pstTable[7] would be read. The
    // assertion leaves only this helper, so the calling test goes on with its next check.
    ASSERT_EQ(N, uCount);
    for (size_t i = 0; i < N; ++i) {
        const AlarmRow &e = astExpected[i];
        const EquipAlarmDesc &a = pstTable[i];
        // The trace lives until the end of the loop body, so it is attached to the failures of
        // this row alone. The index counts from 0: the first system row reads "row 0 AC SPD
        // Fault". It is needed beside the name because names repeat; "AC Ph. L1 Failure" belongs
        // to both 0x061F and 0x281B.
        SCOPED_TRACE(testing::Message() << "row " << i << " " << Text(e.pszName));
        // The field checks do not stop the loop, so one run lists each differing field of each
        // row. When the ids differ from some row onwards, the tables are out of step there and the
        // later failures are only its consequence.
        EXPECT_EQ(e.u16Id, a.u16AlarmId);
        // The whole word is compared, not only the severity and bit 3, so a further bit set in the
        // table fails as well. A failure of 9 against 1 means the same severity with bit 3 lost.
        EXPECT_EQ(e.u16Flags, a.u16Flags);
        // Raise and clear delays are checked separately because they often differ: the phase
        // overvoltage rows wait 350 tenths to raise but only 30 to clear, that is 35 seconds
        // against 3.
        EXPECT_EQ(e.u16Raise, a.u16GenerateDelay);
        EXPECT_EQ(e.u16Clear, a.u16ClearDelay);
        // The expressions are compared as exact text and are not evaluated. Two spellings with the
        // same meaning still fail, and a changed space or signal number shows up directly in the
        // message.
        EXPECT_EQ(Text(e.pszRaise), Text(a.pszGenerateExpr));
        EXPECT_EQ(Text(e.pszClear), Text(a.pszClearExpr));
    }
}

// The same positional comparison for the restrain rows. The first pair of a row names the alarm
// that holds back, the second pair the alarm held back, so the two pairs cannot be swapped: {0,
// 0x27AB, 0, 0x27A9} lets the ultra undervoltage alarm suppress the plain undervoltage alarm and
// not the reverse.
template <size_t N>
void ExpectRestrains(const AlarmRestrainRow *pstTable, size_t uCount, const AlarmRestrainRow (&astExpected)[N])
{
    // Guards the indexing of pstTable as in ExpectRows, since the loop bound is the expected count
    // and not the table's own.
    ASSERT_EQ(N, uCount);
    for (size_t i = 0; i < N; ++i) {
        // Restrain rows have no display name, so the index from 0 is what identifies a failing
        // row: "restrain row 3" of the battery group is the one with 0x27F2 and 0x02C1.
        SCOPED_TRACE(testing::Message() << "restrain row " << i);
        // The equipment numbers are relative to the owner of the table, with 0 for the owner
        // itself. In the battery group's table {1, 0x060E, 0, 0x2A1E} lets the system's AC failure
        // hold back an alarm of the group; the system's own rows use 0 on both sides.
        EXPECT_EQ(astExpected[i].u16FirstEquipId, pstTable[i].u16FirstEquipId);
        EXPECT_EQ(astExpected[i].u16FirstAlarmId, pstTable[i].u16FirstAlarmId);
        EXPECT_EQ(astExpected[i].u16SecondEquipId, pstTable[i].u16SecondEquipId);
        EXPECT_EQ(astExpected[i].u16SecondAlarmId, pstTable[i].u16SecondAlarmId);
    }
}

/* alarm, level byte, raise, clear, raise expression, clear expression, display name */
const AlarmRow kSystemAlarms[] = {
    {0x006C, Sys(kMajor, 1), 50, 50, "ALEQSI86 0EQSI76 1", "OREQSI86 1EQSI76 0", "AC SPD Fault"},
    {0x01A4, Sys(kMajor, 1), 50, 50, "ALEQSI87 0EQSI77 1", "OREQSI87 1EQSI77 0", "DC SPD Fault"},
    {0x060E, Sys(kMajor, 1), 30, 50, "ALEQSI18 1EQAV 1 10212 0", "OREQSI18 0EQAV 1 10212 1", "AC Failure"},
    {0x0613, Sys(kMinor, 1), 350, 30, "ALALALGRSI88SI20EQSI18 0EQSI2 1GRSI89 0", "ORORORLNSI88SBSI20 10EQSI89 0NESI18 0NESI2 1", "AC Ph. L1 Overvolt."},
    {0x0614, Sys(kMinor, 1), 350, 30, "ALALALGRSI90SI20EQSI18 0EQSI2 1GRSI91 0", "ORORORLNSI90SBSI20 10EQSI91 0NESI18 0NESI2 1", "AC Ph. L2 Overvolt."},
    {0x0615, Sys(kMinor, 1), 350, 30, "ALALALGRSI92SI20EQSI18 0EQSI2 1GRSI93 0", "ORORORLNSI92SBSI20 10EQSI93 0NESI18 0NESI2 1", "AC Ph. L3 Overvolt."},
    {0x0616, Sys(kMinor, 1), 350, 30, "ALALALALLNSI88SI27EQSI28 0EQSI18 0EQSI2 1GRSI89 0", "OROROROREQSI89 0NESI2 1GRSI88ADSI27 10NESI18 0NESI28 0", "AC Ph. L1 Undervolt."},
    {0x0617, Sys(kMinor, 1), 350, 30, "ALALALALLNSI90SI27EQSI29 0EQSI18 0EQSI2 1GRSI91 0", "OROROROREQSI91 0NESI2 1GRSI90ADSI27 10NESI18 0NESI29 0", "AC Ph. L2 Undervolt."},
    {0x0618, Sys(kMinor, 1), 350, 30, "ALALALALLNSI92SI27EQSI30 0EQSI18 0EQSI2 1GRSI93 0", "OROROROREQSI93 0NESI2 1GRSI92ADSI27 10NESI18 0NESI30 0", "AC Ph. L3 Undervolt."},
    {0x061F, Sys(kMajor, 1), 300, 30, "ALALEQSI2 1EQSI18 0EQSI28 1", "ORORNESI2 1NESI18 0NESI28 1", "AC Ph. L1 Failure"},
    {0x0620, Sys(kMajor, 1), 300, 30, "ALALEQSI2 1EQSI18 0EQSI29 1", "ORORNESI2 1NESI18 0NESI29 1", "AC Ph. L2 Failure"},
    {0x0621, Sys(kMajor, 1), 300, 30, "ALALEQSI2 1EQSI18 0EQSI30 1", "ORORNESI2 1NESI18 0NESI30 1", "AC Ph. L3 Failure"},
    {0x0610, Sys(kMinor, 1), 350, 30, "ALALALGRSI19SI20EQSI2 0EQSI18 0GRSI94 0", "OROROREQSI94 0NESI2 0LNSI19SBSI20SI146NESI18 0", "AC Overvolt."},
    {0x0611, Sys(kMinor, 1), 350, 30, "ALALALLNSI19SI27EQSI2 0EQSI18 0GRSI94 0", "OROROREQSI94 0NESI2 0GRSI19ADSI27SI147NESI18 0", "AC Undervolt."},
    {0x27AA, Sys(kMajor, 0), 100, 100, "ALALGRSI15SI33EQSI95 0EQBLSI96 3 0", "ORORLNSI15SBSI33SI148EQSI95 1NEBLSI96 3 0", "DC Ultra Overvolt."},
    {0x27A8, Sys(kMinor, 1), 0, 0, nullptr, nullptr, "DC Overvolt."},
    {0x27AB, Sys(kCritical, 0), 100, 100, "ALALALLNSI15SI34EQSI97 0EQSI17 0EQBLSI96 3 0", "ORORGRSI15ADSI34SI149EQSI97 1NEBLSI96 3 0", "DC Ultra Undervolt."},
    {0x27A9, Sys(kMajor, 1), 0, 0, nullptr, nullptr, "DC Undervolt."},
    {0x27B9, Sys(kMajor, 1), 50, 50, "ALEQSI98 1OREQSI80 0EQSI99 0", "OREQSI98 0EQSI99 1", "Load Fuse Break"},
    {0xF000, Sys(kMajor, 1), 50, 50, "EQSI38 1", nullptr, "ZEV Fault"},
    {0xF001, Sys(kWarning, 0), 30, 30, nullptr, nullptr, "Insuff. Alm Space"},
    {0x27E3, Sys(kMajor, 0), 50, 50, "ALALALGRSI100SI35EQSI101 0EQSI102 0EQSI3 1", "ORORORLNSI100SBSI35SI150NESI101 0EQSI102 1EQSI3 0", "Very High Amb. Temp."},
    {0x2793, Sys(kCritical, 1), 0, 0, "EQSI103 1", nullptr, "Unknown System Type"},
    {0x17CA, Sys(kMajor, 1), 20, 20, "ALALEQSI104 0NESI78 0EQBLSI47 49152 0", nullptr, "Door Alarm"},
    {0x17B6, Sys(kCritical, 1), 50, 50, "ALALEQSI105 0NESI79 0EQBLSI47 12288 0", nullptr, "Water Alarm"},
    {0x17C0, Sys(kCritical, 1), 50, 0, "ALALEQSI106 1NESI49 0EQBLSI47 196608 0", nullptr, "Smoke Alarm"},
    {0x01A0, Sys(kMinor, 1), 50, 50, "ALALGESI100SI36EQSI101 0EQSI3 1", "ORORLNSI100SBSI36SI151NESI101 0EQSI3 0", "High Amb. Temp."},
    {0x01A1, Sys(kWarning, 1), 50, 50, "ALALLESI100SI69EQSI101 0EQSI3 1", "ORORGRSI100ADSI69SI152NESI101 0EQSI3 0", "Low Amb. Temp."},
    {0x01A2, Sys(kWarning, 1), 50, 50, "ALALGESI107SI70EQSI108 0EQSI4 1", "ORORLNSI107SBSI70SI153NESI108 0EQSI4 0", "High Amb. Humi."},
    {0x01A3, Sys(kWarning, 1), 50, 50, "ALALLESI107SI71EQSI108 0EQSI4 1", "ORORGRSI107ADSI71SI154NESI108 0EQSI4 0", "Low Amb. Humi."},
    {0x2782, Sys(kWarning, 1), 50, 50, "ALEQSI101 1EQSI3 1", "ORNESI101 1EQSI3 0", "Amb. TS Missing"},
    {0x2783, Sys(kMajor, 1), 50, 50, "ALEQSI101 2EQSI3 1", "ORNESI101 2EQSI3 0", "Amb. TS Fault"},
    {0x277E, Sys(kWarning, 1), 50, 50, "ALEQSI108 1EQSI4 1", "ORNESI108 1EQSI4 0", "Amb. HS Missing"},
    {0x277F, Sys(kMinor, 1), 50, 50, "ALEQSI108 2EQSI4 1", "ORNESI108 2EQSI4 0", "Amb. HS Fault"},
    {0x2774, Sys(kMajor, 1), 0, 0, "EQSI109 1", nullptr, "LLVD Warning"},
    {0x2276, Sys(kMajor, 1), 0, 0, "EQSI110 1", nullptr, "LLVD Disconnected"},
    {0x2278, Sys(kMajor, 1), 0, 0, "ALEQSI111 1EQSI41 2", nullptr, "LLVD2 Warning"},
    {0x2279, Sys(kMajor, 1), 0, 0, "ALEQSI112 1EQSI41 2", nullptr, "LLVD2 Disconnected"},
    {0x27BA, Sys(kMajor, 0), 50, 50, "EQBLSI37 2 2", nullptr, "Load Fuse1 Break."},
    {0x27BB, Sys(kMajor, 0), 50, 50, "EQBLSI37 4 4", nullptr, "Load Fuse2 Break."},
    {0x27BC, Sys(kMajor, 0), 50, 50, "EQBLSI37 8 8", nullptr, "Load Fuse3 Break."},
    {0x27BD, Sys(kMajor, 0), 50, 50, "EQBLSI37 16 16", nullptr, "Load Fuse4 Break."},
    {0x27BF, Sys(kMajor, 0), 50, 50, "EQBLSI37 32 32", nullptr, "Load Fuse5 Break."},
    {0x27C0, Sys(kMajor, 0), 50, 50, "EQBLSI37 64 64", nullptr, "Load Fuse6 Break."},
    {0x27C1, Sys(kMajor, 0), 50, 50, "EQBLSI37 128 128", nullptr, "Load Fuse7 Break."},
    {0x27C2, Sys(kMajor, 0), 50, 50, "EQBLSI37 256 256", nullptr, "Load Fuse8 Break."},
    {0x27C3, Sys(kMajor, 0), 50, 50, "EQBLSI37 512 512", nullptr, "Load Fuse9 Break."},
    {0x27C4, Sys(kMajor, 0), 50, 50, "EQBLSI37 1024 1024", nullptr, "Load Fuse10 Break."},
    {0x27C5, Sys(kMajor, 0), 50, 50, "EQBLSI37 2048 2048", nullptr, "Load Fuse11 Break."},
    {0x27C6, Sys(kMajor, 0), 50, 50, "EQBLSI37 4096 4096", nullptr, "Load Fuse12 Break."},
    {0x27C7, Sys(kMajor, 0), 50, 50, "EQBLSI37 8192 8192", nullptr, "Load Fuse13 Break."},
    {0x27C8, Sys(kMajor, 0), 50, 50, "EQBLSI37 16384 16384", nullptr, "Load Fuse14 Break."},
    {0x27C9, Sys(kMajor, 0), 50, 50, "EQBLSI37 32768 32768", nullptr, "Load Fuse15 Break."},
    {0x27CA, Sys(kMajor, 0), 50, 50, "EQBLSI37 65536 65536", nullptr, "Load Fuse16 Break."},
    {0x27CB, Sys(kMajor, 0), 50, 50, "EQBLSI37 131072 131072", nullptr, "Load Fuse17 Break."},
    {0x27CC, Sys(kMajor, 0), 50, 50, "EQBLSI37 262144 262144", nullptr, "Load Fuse18 Break."},
    {0x27CD, Sys(kMajor, 0), 50, 50, "EQBLSI37 524288 524288", nullptr, "Load Fuse19 Break."},
    {0x27CE, Sys(kMajor, 0), 50, 50, "EQBLSI37 1048576 1048576", nullptr, "Load Fuse20 Break."},
    {0x27CF, Sys(kMajor, 0), 50, 50, "EQBLSI37 2097152 2097152", nullptr, "Load Fuse21 Break."},
    {0x27D0, Sys(kMajor, 0), 50, 50, "EQBLSI37 4194304 4194304", nullptr, "Load Fuse22 Break."},
    {0x27D1, Sys(kMajor, 0), 50, 50, "EQBLSI37 8388608 8388608", nullptr, "Load Fuse23 Break."},
    {0x27E4, Sys(kMajor, 0), 200, 0, "EQSI113 1", nullptr, "Long Mains Failure"},
    {0x27E5, Sys(kMajor, 1), 50, 30, "ALEQSI114 1EQSI5 1", nullptr, "Temp1 Sensor Missing"},
    {0x27E6, Sys(kWarning, 1), 50, 30, "ALEQSI115 1EQSI6 1", nullptr, "Temp2 Sensor Missing"},
    {0x27E7, Sys(kMajor, 1), 50, 30, "ALEQSI114 2EQSI5 1", nullptr, "Temp1 Sensor Fault"},
    {0x27E8, Sys(kWarning, 1), 50, 30, "ALEQSI115 2EQSI6 1", nullptr, "Temp2 Sensor Fault"},
    {0x27E9, Sys(kMinor, 1), 50, 30, "ALALGESI116SI72EQSI5 1EQSI114 0", "ORORLNSI116SBSI72SI155EQSI5 0NESI114 0", "Temp1 High Temp."},
    {0x27EA, Sys(kMinor, 1), 50, 30, "ALALGESI117SI74EQSI6 1EQSI115 0", "ORORLNSI117SBSI74SI156EQSI6 0NESI115 0", "Temp2 High Temp."},
    {0x27EB, Sys(kMinor, 1), 50, 30, "ALALLESI116SI73EQSI5 1EQSI114 0", "ORORGRSI116ADSI73SI157EQSI5 0NESI114 0", "Temp1 Low Temp."},
    {0x27EC, Sys(kMinor, 1), 50, 30, "ALALLESI117SI75EQSI6 1EQSI115 0", "ORORGRSI117ADSI75SI158EQSI6 0NESI115 0", "Temp2 Low Temp."},
    {0x283D, Sys(kMinor, 1), 50, 50, "EQSI118SI119", "NESI118SI119", "DIN1 Alarm"},
    {0x283E, Sys(kMinor, 1), 50, 50, "EQSI120SI121", "NESI120SI121", "DIN2 Alarm"},
    {0x283F, Sys(kMinor, 1), 50, 50, "ALEQSI122SI123LNSI124 2", "ORNESI122SI123GRSI124 1", "DIN3 Alarm"},
    {0x2840, Sys(kMinor, 1), 50, 50, "ALEQSI125SI126EQSI124 0", "ORNESI125SI126NESI124 0", "DIN4 Alarm"},
    {0x2841, Sys(kMinor, 1), 50, 50, "ALEQSI127SI128EQSI53 0", "ORNESI127SI128NESI53 0", "DIN5 Alarm"},
    {0x2842, Sys(kMinor, 1), 50, 50, "ALEQSI129SI130EQSI54 0", "ORNESI129SI130NESI54 0", "DIN6 Alarm"},
    {0x2843, Sys(kMinor, 1), 50, 50, "ALEQSI131SI132EQBLSI47 12288 4096", "ORNESI131SI132NEBLSI47 12288 4096", "DIN7 Alarm"},
    {0x2844, Sys(kMinor, 1), 50, 50, "ALEQSI133SI134EQBLSI47 49152 16384", "ORNESI133SI134NEBLSI47 49152 16384", "DIN8 Alarm"},
    {0x27ED, Sys(kMajor, 1), 50, 50, "ALEQSI129 0EQSI54 1", "ORNESI129 0NESI54 1", "TEC Alarm"},
    {0x27EE, Sys(kMajor, 1), 50, 50, "ALEQSI135 1EQSI53 1", "OREQSI135 0NESI53 1", "Heater Fault"},
    {0x27EF, Sys(kMinor, 1), 50, 50, "ALALEQSI136SI137EQSI55 1EQSI5 0", "ORORNESI136SI137EQSI55 0EQSI5 1", "LIGT Alarm"},
    {0x27F0, Sys(kMajor, 1), 50, 50, "ALNESI99 0EQSI80 1", "OREQSI99 0EQSI80 0", "Breaker Trip Alarm"},
    {0x27F1, Sys(kMajor, 1), 30, 30, "NEBLSI96 3 0", nullptr, "Abn Sys. Volt. Check"},
    {0x27F2, Sys(kMajor, 1), 30, 30, "NEBLSI96 12 0", nullptr, "Abn Sys. Cur. Check"},
    {0x27F3, Sys(kMinor, 1), 50, 50, "ALALALALEQSI56 1EQSI52 0EQSI57 0EQSI138SI139EQSI6 0", "OROROROREQSI56 0EQSI52 1EQSI57 1NESI138SI139EQSI6 1", "INRS Alarm"},
    {0x27F4, Sys(kMinor, 1), 50, 50, "ALALEQSI58 1EQSI59 0EQSI140SI141", "OROREQSI58 0EQSI59 1NESI140SI141", "BTEMP Alarm"},
    {0x27F6, Sys(kMajor, 1), 50, 50, "ALEQSI129 0EQSI54 2", "ORNESI129 0NESI54 2", "TCUA Alarm"},
    {0x2817, Sys(kCritical, 1), 60, 60, "EQSI142 1", nullptr, "Load Breaker Trip"},
    {0x2818, Sys(kCritical, 1), 60, 60, "EQSI143 1", nullptr, "Main AC Breaker Trip"},
    {0x2819, Sys(kMajor, 1), 60, 60, "ALEQSI83 1EQSI144 1", nullptr, "DCD Comm Fail"},
    {0x281B, Sys(kMajor, 1), 50, 30, "ALALEQSI2 2NEBLSI31 1 0EQSI18 0", "ORORNESI2 2EQBLSI31 1 0NESI18 0", "AC Ph. L1 Failure"},
    {0x281C, Sys(kMajor, 1), 50, 30, "ALALEQSI2 2NEBLSI31 2 0EQSI18 0", "ORORNESI2 2EQBLSI31 2 0NESI18 0", "AC Ph. L2 Failure"},
    {0x281D, Sys(kMajor, 1), 50, 30, "ALALEQSI2 2NEBLSI31 4 0EQSI18 0", "ORORNESI2 2EQBLSI31 4 0NESI18 0", "AC Ph. L3 Failure"},
    {0x281E, Sys(kMinor, 1), 350, 30, "ALALALGRSI88SI20EQSI18 0EQSI2 2GRSI89 0", "ORORORLNSI88SBSI20 10EQSI89 0NESI18 0NESI2 2", "AC L1-L2 Overvolt"},
    {0x281F, Sys(kMinor, 1), 350, 30, "ALALALGRSI90SI20EQSI18 0EQSI2 2GRSI91 0", "ORORORLNSI90SBSI20 10EQSI91 0NESI18 0NESI2 2", "AC L2-L3 Overvolt"},
    {0x2820, Sys(kMinor, 1), 350, 30, "ALALALGRSI92SI20EQSI18 0EQSI2 2GRSI93 0", "ORORORLNSI92SBSI20 10EQSI93 0NESI18 0NESI2 2", "AC L3-L1 Overvolt"},
    {0x2821, Sys(kMinor, 1), 400, 30, "ALALALALALALLNSI88SI27EQSI28 0EQSI18 0EQSI2 2GRSI89 0EQAV 1 10267 0EQAV 1 10268 0", "OROROROROROREQSI89 0NESI2 2GRSI88ADSI27 10NESI18 0NESI28 0EQAV 1 10267 1EQAV 1 10268 1", "AC L1-L2 Undervolt."},
    {0x2822, Sys(kMinor, 1), 400, 30, "ALALALALALALLNSI90SI27EQSI29 0EQSI18 0EQSI2 2GRSI91 0EQAV 1 10268 0EQAV 1 10269 0", "OROROROROROREQSI91 0NESI2 2GRSI90ADSI27 10NESI18 0NESI29 0EQAV 1 10268 1EQAV 1 10269 1", "AC L2-L3 Undervolt."},
    {0x2823, Sys(kMinor, 1), 400, 30, "ALALALALALALLNSI92SI27EQSI30 0EQSI18 0EQSI2 2GRSI93 0EQAV 1 10267 0EQAV 1 10269 0", "OROROROROROREQSI93 0NESI2 2GRSI92ADSI27 10NESI18 0NESI30 0EQAV 1 10267 1EQAV 1 10269 1", "AC L3-L1 Undervolt."},
    {0x27F7, Sys(kMajor, 1), 30, 30, "NEBLSI145 1 0", nullptr, "Custom Alarm 1"},
    {0x27F8, Sys(kMajor, 1), 30, 30, "NEBLSI145 2 0", nullptr, "Custom Alarm 2"},
    {0x27F9, Sys(kMajor, 1), 30, 30, "NEBLSI145 4 0", nullptr, "Custom Alarm 3"},
    {0x27FA, Sys(kMajor, 1), 30, 30, "NEBLSI145 8 0", nullptr, "Custom Alarm 4"},
    {0x27FB, Sys(kMajor, 1), 30, 30, "NEBLSI145 16 0", nullptr, "Custom Alarm 5"},
    {0x27FC, Sys(kMajor, 1), 30, 30, "NEBLSI145 32 0", nullptr, "Custom Alarm 6"},
    {0x27FD, Sys(kMajor, 1), 30, 30, "NEBLSI145 64 0", nullptr, "Custom Alarm 7"},
    {0x27FE, Sys(kMajor, 1), 30, 30, "NEBLSI145 128 0", nullptr, "Custom Alarm 8"},
    {0x27FF, Sys(kMajor, 1), 30, 30, "NEBLSI145 256 0", nullptr, "Custom Alarm 9"},
    {0x2800, Sys(kMajor, 1), 30, 30, "NEBLSI145 512 0", nullptr, "Custom Alarm 10"},
    {0x2801, Sys(kMajor, 1), 30, 30, "NEBLSI145 1024 0", nullptr, "Custom Alarm 11"},
    {0x2802, Sys(kMajor, 1), 30, 30, "NEBLSI145 2048 0", nullptr, "Custom Alarm 12"},
    {0x2803, Sys(kMajor, 1), 30, 30, "NEBLSI145 4096 0", nullptr, "Custom Alarm 13"},
    {0x2804, Sys(kMajor, 1), 30, 30, "NEBLSI145 8192 0", nullptr, "Custom Alarm 14"},
    {0x2805, Sys(kMajor, 1), 30, 30, "NEBLSI145 16384 0", nullptr, "Custom Alarm 15"},
    {0x2806, Sys(kMajor, 1), 30, 30, "NEBLSI145 32768 0", nullptr, "Custom Alarm 16"},
    {0x2807, Sys(kMajor, 1), 30, 30, "NEBLSI145 65536 0", nullptr, "Custom Alarm 17"},
    {0x2808, Sys(kMajor, 1), 30, 30, "NEBLSI145 131072 0", nullptr, "Custom Alarm 18"},
    {0x2809, Sys(kMajor, 1), 30, 30, "NEBLSI145 262144 0", nullptr, "Custom Alarm 19"},
    {0x280A, Sys(kMajor, 1), 30, 30, "NEBLSI145 524288 0", nullptr, "Custom Alarm 20"},
    {0x2838, Sys(kMajor, 0), 0, 0, nullptr, nullptr, "Power Sys Undervolt"},
    {0x2839, Sys(kMinor, 0), 0, 0, nullptr, nullptr, "Power Sys Overvolt"},
};

/* {own alarm, restrained own alarm} of the system equipment */
const AlarmRestrainRow kSystemRestrains[] = {
    {0, 0x27AB, 0, 0x27A9}, {0, 0x27AA, 0, 0x27A8}, {0, 0x27E3, 0, 0x01A0}, {0, 0x27F1, 0, 0x27A8},
    {0, 0x27F1, 0, 0x27A9}, {0, 0x27F1, 0, 0x27AB}, {0, 0x27F1, 0, 0x27AA}, {0, 0x27E4, 0, 0x060E},
};

/* alarm, attribute word, raise, clear, raise expression, clear expression, display name */
const AlarmRow kBatteryGroupAlarms[] = {
    {0x02BF, 0x000A, 250, 60, "ORGRSI136SI85ALGRSI136SBSI85 2EQAV 4 703 1", nullptr, "Battery High Temperature"},
    {0x02C0, 0x000B, 250, 60, "ORLNSI51SI52ALLESI51ADSI52 2EQAV 4 704 1", nullptr, "Battery Low Temperature"},
    {0x277A, 0x000B, 60, 60, "ALEQSI137 1EQSI3 1", "ORNESI137 1EQSI3 0", "Battery Temperature Sensor 1 Missing"},
    {0x277C, 0x000B, 60, 60, "ALEQSI138 1EQSI4 1", "ORNESI138 1EQSI4 0", "Battery Temperature Sensor 2 Missing"},
    {0x2A2C, 0x0009, 60, 60, "ALEQSI137 2EQSI3 1", "ORNESI137 2EQSI3 0", "Battery Temperature Sensor 1 Fault"},
    {0x29E0, 0x0009, 60, 60, "ALEQSI138 2EQSI4 1", "ORNESI138 2EQSI4 0", "Battery Temperature Sensor 2 Fault"},
    {0x2A04, 0x0003, 0, 0, "EQSI139 1", "NESI139 1", "Battery Equalized Charging"},
    {0x2777, 0x0009, 0, 0, "EQSI140 1", "EQSI140 0", "BLVD Disconnected"},
    {0x2A05, 0x0009, 0, 0, "EQSI141 1", "EQSI141 0", "Battery Equalized Charging Protection"},
    {0x2775, 0x0009, 0, 0, "ALEQSI142 1EQSI140 0", "OREQSI142 0EQSI140 1", "BLVD Warning"},
    {0x02E0, 0x000B, 600, 300, "ALEQSI2 2NESI66 0", nullptr, "Battery Discharging"},
    {0x2A1E, 0x0003, 0, 0, "EQSI143 1", "EQSI143 0", "Battery Temperature Compensation Activated"},
    {0x2A29, 0x000B, 100, 60, "ALNESI66 0EQSI144 0", "OREQSI66 0NESI144 0", "Battery Not Detected"},
    {0x2A2B, 0x0009, 0, 0, "EQSI145 1", "EQSI145 0", "Battery Reversely Connection"},
    {0x2A1F, 0x0001, 200, 60, "ALORGRSI136SI86ALGRSI136SBSI86 2EQAV 4 10783 1GRABSBSI85SI86 0.01", nullptr, "Battery Very High Temperature"},
    {0x2A20, 0x0002, 200, 60, "ALORLNSI51SI87ALLNSI51ADSI87 2EQAV 4 10784 1GRABSBSI52SI87 0.01", nullptr, "Battery Very Low Temperature"},
    {0x2A2D, 0x0009, 60, 60, "ALEQSI146 1EQSI147 1", "OREQSI146 0EQSI147 0", "Battery Forcibly Connection"},
    {0x2A2E, 0x0003, 60, 60, "EQSI148 1", "EQSI148 0", "Battery Test Cancelled"},
    {0x2A2F, 0x000B, 600, 300, "EQSI149 1", nullptr, "Battery Current Imbalance"},
    {0x02C1, 0x0009, 0, 0, "EQSI150 1", nullptr, "Battery Charge Overcurrent"},
    {0x02C2, 0x000B, 300, 300, "ALALORLNSI151SI152LNSI151 1EQSI140 0NESI66 0", "ORORGRSI151ADSI152 3EQSI140 1EQSI66 0", "Low Battery Capacity"},
    {0x2938, 0x0003, 60, 60, "EQSI153 1", nullptr, nullptr},
    {0x29E1, 0x0008, 60, 60, "EQSI154 1", nullptr, "Battery Breaker Trip"},
    {0x29E3, 0x0001, 0, 0, nullptr, nullptr, "Battery Undervoltage"},
    {0x29EB, 0x0003, 0, 0, "EQSI155 1", nullptr, "Battery Testing"},
    {0x29EC, 0x0001, 0, 0, "EQSI156 1", nullptr, "Battery Test Negative"},
    {0x29ED, 0x0001, 60, 60, "ALALALALEQSI157 1NESI2 2NESI66 0EQAV 1 1550 0EQSI135 1", nullptr, "AC Phase Fail Batt Charge"},
    {0x29EE, 0x0001, 60, 60, "ALALALALEQSI157 1EQSI2 2NESI66 0EQAV 1 1550 0EQSI135 1", nullptr, "AC Phase Fail Batt Disch"},
};

/* equipment 0 is the group itself, 1 the system equipment */
const AlarmRestrainRow kBatteryGroupRestrains[] = {
    {0, 0x2A1F, 0, 0x02BF}, {0, 0x2A20, 0, 0x02C0}, {0, 0x2777, 0, 0x02C2}, {1, 0x27F2, 0, 0x02C1}, {1, 0x060E, 0, 0x2A1E},
};

// The flags are in decimal here: 8 is severity 0 with bit 3, 9 is severity 1 with bit 3, 11 is
// severity 3 with bit 3, and 3 is severity 3 with bit 3 clear. None of these rows has a clear
// expression. The raise delays of 100 and 300 are 10 and 30 seconds. The four cell alarms 0x2A21
// to 0x2A24 have consecutive ids in cell order, and they differ only in id, signal and name.
const AlarmRow kBatteryStringAlarms[] = {
    {0x2A06, 8, 100, 60, "EQSI4 1", nullptr, "Battery Fuse Break"},
    {0x2A0C, 11, 100, 60, "EQSI5 1", nullptr, "Battery Middle Voltage Imbalance"},
    {0x2A12, 9, 300, 60, "EQSI6 1", nullptr, "Battery Missing"},
    {0x2A21, 11, 300, 300, "EQSI7 1", nullptr, "Battery Cell1 Voltage Imbalance"},
    {0x2A22, 11, 300, 300, "EQSI8 1", nullptr, "Battery Cell2 Voltage Imbalance"},
    {0x2A23, 11, 300, 300, "EQSI9 1", nullptr, "Battery Cell3 Voltage Imbalance"},
    {0x2A24, 11, 300, 300, "EQSI10 1", nullptr, "Battery Cell4 Voltage Imbalance"},
    {0x2A2A, 3, 300, 300, "EQSI11 1", nullptr, nullptr},
};

// Covers the alarm table of the system equipment and the restrain table registered with it. The
// order of the rows is part of what is checked, so sorting the table by alarm id would fail here:
// 0x0610 stands after 0x0621, for example.
TEST(AlarmTables, SystemEquipmentRowByRow)
{
    // SYS_ALARM_COUNT is the length that goes with g_astSysAlarms. Handing it over beside the
    // pointer lets ExpectRows find a missing or extra row before it compares contents.
    ExpectRows(g_astSysAlarms, SYS_ALARM_COUNT, kSystemAlarms);
    // Runs even when the alarm rows have failed, because a fatal assertion inside ExpectRows
    // returns only from that helper. Both tables are therefore reported in one run.
    ExpectRestrains(g_astSysRestrains, SYS_RESTRAIN_COUNT, kSystemRestrains);
}

// The battery group's rows carry the attribute word as a plain number, so Sys() is not involved.
// 0x000A is severity 2 with bit 3, 0x0008 is severity 0 with bit 3, and 0x0002 is severity 2 with
// bit 3 clear.
TEST(AlarmTables, BatteryGroupRowByRow)
{
    ExpectRows(g_astBattGroupAlarms, BATT_GROUP_ALARM_COUNT, kBatteryGroupAlarms);
    // Two of these five rows start from equipment 1, so the battery group's alarms depend on
    // alarms of the system equipment: 0x27F2 holds back the charge overcurrent 0x02C1. An id
    // changed in the system table has to be followed here.
    ExpectRestrains(g_astBattGroupRestrains, BATT_GROUP_RESTRAIN_COUNT, kBatteryGroupRestrains);
}

// One table serves all battery strings, so a change to a row applies to each string equipment.
// Only the alarm rows are compared here; that the imbalance 0x2A0C holds back 0x2A12 is exercised
// on live strings by BattStringTest.
TEST(AlarmTables, BatteryStringRowByRow)
{
    ExpectRows(g_astBattStringAlarms, BATT_STRING_ALARM_COUNT, kBatteryStringAlarms);
}

}  // namespace
