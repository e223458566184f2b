/*
 * The product's configuration items: the names of the equipment types, and
 * the signals and alarms of the system (0x8001) and the battery group
 * (0x8004) with their short (LCD) and long names and units. A float shows
 * one decimal, every other value none. Data types and limits are those of
 * the equipment's own signal descriptors, which the groups hand the
 * registry; the named byte strings of the system that hold text (site id,
 * software version) are shown as texts, and its IPv4 settings as addresses.
 */
#include "ivra_cfg_items.h"

#include "batt_tables.h"
#include "equip_types.h"
#include "psu_public.h"
#include "system_equip_tables.h"
#include "tc_fan_tables.h"

// Builds the constant name and unit tables of the product's equipment types, and at start turns
// the signal descriptors of the system and the battery group into registrations with the
// configuration module. Text arrays feed item and alarm rows, rows feed the exported groups, and
// each group ties its rows to the descriptor tables of the equipment. The registration entry point
// walks the descriptors of two groups, splits them into samples and settings, and consults the
// item rows to decide which settings are marked as items. The split is kept in static stores,
// which must be filled before their addresses are handed over.
#define IN_EVERY_LANGUAGE(text) text, text, text, text, text, text, text, text, text

namespace {

// The macro writes its argument nine times, so the array gets one pointer per language slot, all
// reading the same English text. Nine has to agree with CFG_LANGUAGES: with a smaller constant the
// array has too many initialisers and does not compile, while with a larger one the extra slots
// are silently null pointers. A text that differs by language needs its own list of nine strings
// in place of the macro.
const char *const kSysTypeName[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Power System")};
// Used twice, by the battery group's item group and by the type name table under 0x8004, so both
// show the same words after an edit here.
const char *const kBattTypeName[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Battery Group")};

/* {id, short name, long name, value texts, value map, highest value, unit, display condition, data type, decimals} */
const char *const kSysT0[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("System Voltage")};
// A unit, not a name. The numbering follows the first use in the item rows, so units sit between
// names: system voltage takes T0 with unit T1, and later voltage rows point back to T1. Changing
// this text changes the unit of all those rows at once.
const char *const kSysT1[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("V")};
// Belongs to 0x125F, which stands second in the item table between 0x1101 and 0x1102. The text
// numbers follow the order of the rows, not the order of the ids.
const char *const kSysT2[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("LLVD Circuit Current")};
// The unit of the system's current rows, from this circuit current down to the fuel cell current
// at 0x126C. It is an array of its own, apart from the battery group's "A", so a change of the
// unit has to be made in both.
const char *const kSysT3[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("A")};
const char *const kSysT4[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Total Load Current")};
// The first short name that has a separate long one: 0x132C carries this text as its short name
// and T6 as its long name. Rows whose long name is null supply one text only. The short names that
// do have a long partner run to 20 characters at most.
const char *const kSysT5[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Rated System Cur")};
const char *const kSysT6[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Rated System Current")};
// The single AC voltage, 0x1103. The three phase voltages and the three line voltages have rows
// and ids of their own, so a reader that wants one phase must not take this row.
const char *const kSysT7[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("AC Voltage")};
// The E-label rows (0x1164, 0x1163, 0x126D and 0x1166) leave the data type column at 0, so the
// type of their descriptors stands. They are not switched to text as the software version is.
const char *const kSysT8[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Power Subrack E-label")};
const char *const kSysT9[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Monitoring E-label")};
const char *const kSysT10[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Cabinet E-label")};
// The hardware version, 0x1118, keeps its descriptor's type, while the software version at 0x1174
// is given CFG_TYPE_TEXT. The two version rows are therefore not interchangeable as patterns for a
// new row.
const char *const kSysT11[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("ZEV Hardware Version")};
// A signal, 0x1122, whose value is read like the other samples of this table. The alarm named "AC
// Failure" is a different entry with its own id, 0x060E, in the alarm table.
const char *const kSysT12[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("AC Failure Status")};
// Phase voltages and phase currents form two runs of ids that meet. For phase k the voltage is
// 0x1132 + k and the current 0x1135 + k, so L1 gives 0x1133 and 0x1136, and L3 gives 0x1135 and
// 0x1138. The value just before the run, 0x1132, is the overall AC current, not a phase.
const char *const kSysT13[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Phase L1 Voltage")};
const char *const kSysT14[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Phase L2 Voltage")};
const char *const kSysT15[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Phase L3 Voltage")};
const char *const kSysT16[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("AC Current")};
const char *const kSysT17[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Phase L1 Current")};
const char *const kSysT18[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Phase L2 Current")};
const char *const kSysT19[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Phase L3 Current")};
// The voltages between two phases take 0x1262 to 0x1264 in the order L1-L2, L2-L3, L3-L1. The
// alarms on the same pairs keep this order, so the third entry is L3-L1 in both places.
const char *const kSysT20[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("L1-L2 Line Voltage")};
const char *const kSysT21[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("L2-L3 Line Voltage")};
const char *const kSysT22[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("L3-L1 Line Voltage")};
// The frequency row shows no decimal, unlike the voltages and currents around it, which show one.
// A frequency is thus printed as a whole number followed by "Hz".
const char *const kSysT23[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("AC Frequency")};
const char *const kSysT24[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Hz")};
const char *const kSysT25[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("System Efficiency")};
// One percent sign serves the efficiency, the ambient humidity, both capacity limits of LLVD and
// LLVD2 and the two humidity thresholds. In the battery table the percentage rows leave the unit
// null, so nothing there refers to this array.
const char *const kSysT26[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("%")};
const char *const kSysT27[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Ambient Temperature")};
// Written with plain ASCII letters, so the text has one byte per character whatever encoding shows
// it. The ambient, Temp1 and Temp2 readings and their thresholds share it.
const char *const kSysT28[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("degC")};
const char *const kSysT29[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Ambient Humidity")};
const char *const kSysT30[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Extended Board E-label")};
// One of the two rows marked CFG_TYPE_TEXT, the other being the site id. The mark sits in the data
// type column, where most rows hold 0 to keep the type of the descriptor.
const char *const kSysT31[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Monitoring Software Version")};
// Temp1 and Temp2 are readings at 0x1180 and 0x1181. Their sensor settings, thresholds and alarms
// are separate rows with separate ids, so renaming the pair means changing those texts as well.
const char *const kSysT32[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Temp1")};
const char *const kSysT33[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Temp2")};
// The first six inputs run from 0x1004 to 0x1009, one id per input. DIN7 to DIN9 do not continue
// the run but stand at 0x130A to 0x130C, so an id cannot be computed from the input number alone.
// The battery group uses 0x1004 to 0x1008 for other signals, which is harmless because an id
// counts only together with its equipment type.
const char *const kSysT34[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("DIN1")};
const char *const kSysT35[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("DIN2")};
const char *const kSysT36[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("DIN3")};
const char *const kSysT37[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("DIN4")};
const char *const kSysT38[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("DIN5")};
const char *const kSysT39[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("DIN6")};
// The control status of output n is 0x1230 + n, in hexadecimal: ALM1 is 0x1231, ALM9 is 0x1239 and
// ALM10 is 0x123A. Three further blocks of twelve rows are numbered in the same way: clearing,
// alarm action and the plain ALM settings.
const char *const kSysT40[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("ALM1 Control Status")};
const char *const kSysT41[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("ALM2 Control Status")};
const char *const kSysT42[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("ALM3 Control Status")};
const char *const kSysT43[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("ALM4 Control Status")};
const char *const kSysT44[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("ALM5 Control Status")};
const char *const kSysT45[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("ALM6 Control Status")};
const char *const kSysT46[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("ALM7 Control Status")};
const char *const kSysT47[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("ALM8 Control Status")};
const char *const kSysT48[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("ALM9 Control Status")};
const char *const kSysT49[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("ALM10 Control Status")};
const char *const kSysT50[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("ALM11 Control Status")};
const char *const kSysT51[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("ALM12 Control Status")};
// A current in amperes with one decimal, at 0x126C. Whether a fuel cell is connected is a separate
// setting, 0x2454, far down in the same table.
const char *const kSysT52[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Fuel Cell Current")};
const char *const kSysT53[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Snmp DC Load Consumer")};
// The only use of this unit is the DC load row, 0x132B, which shows no decimal.
const char *const kSysT54[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("W")};
// The last three inputs, 0x130A to 0x130C. Their alarm conditions are a block apart as well, from
// 0x2620 on, so the first six inputs and these three have to be handled as two ranges.
const char *const kSysT55[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("DIN7")};
const char *const kSysT56[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("DIN8")};
const char *const kSysT57[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("DIN9")};
// From here on the rows carry ids of the 0x2000 range and name settings and controls, while the
// rows above are in the 0x1000 range. The tables do not state the kind; registration takes it from
// the descriptor of the signal, not from the id.
const char *const kSysT58[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("System Control Mode")};
// The second row marked CFG_TYPE_TEXT. Without the mark the byte string would be presented by the
// type of its descriptor, which holds plain bytes.
const char *const kSysT59[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Site ID")};
// The LLVD settings run from 0x2102 to 0x2107: enable, mode, voltage, connection voltage, time and
// capacity. The same six for LLVD2 are found by adding 0x50, so the mode is 0x2103 here and 0x2153
// there. The offset holds for these six rows and not for the control rows.
const char *const kSysT60[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("LLVD Enable")};
const char *const kSysT61[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("LLVD Mode")};
const char *const kSysT62[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("LLVD Voltage")};
// Short form of the text that follows it in the numbering: where a row has two names, the short
// one has number n and the long one n + 1. Here T63 and T64 both go into row 0x2105, so swapping
// the two lines' texts would put the long name on the small display.
const char *const kSysT63[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("LLVD Con. Volt.")};
const char *const kSysT64[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("LLVD Connection Voltage")};
const char *const kSysT65[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("LLVD Time")};
// Minutes, used by three rows: the LLVD time, the LLVD2 time and the buzzer duration. The LLVD
// delay time is in seconds and has its own unit text, so the two LLVD times must not be compared
// as bare numbers.
const char *const kSysT66[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Min")};
const char *const kSysT67[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("LLVD Capacity")};
// First of the LLVD2 block, 0x2152 to 0x2157. Its voltage and capacity rows have a short and a
// long name, while the matching LLVD rows give one name that serves alone.
const char *const kSysT68[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("LLVD2 Enable")};
const char *const kSysT69[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("LLVD2 Mode")};
const char *const kSysT70[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("LLVD2 Volt.")};
const char *const kSysT71[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("LLVD2 Voltage")};
const char *const kSysT72[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("LLVD2 Con. Volt.")};
const char *const kSysT73[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("LLVD2 Connection Voltage")};
const char *const kSysT74[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("LLVD2 Time")};
const char *const kSysT75[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("LLVD2 Cap.")};
const char *const kSysT76[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("LLVD2 Capacity")};
// The ids look decimal but are hexadecimal. This threshold is 0x2109 and the next is 0x2110, a
// step of seven and not of one, so the thresholds are not a gapless run and a loop that counts ids
// upward from here would land on values with no row.
const char *const kSysT77[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("AC OV Thres.")};
const char *const kSysT78[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("AC Overvoltage Threshold")};
const char *const kSysT79[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("AC UV Thres.")};
const char *const kSysT80[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("AC Undervoltage Threshold")};
const char *const kSysT81[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("DC OV Thres.")};
const char *const kSysT82[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("DC Overvoltage Threshold")};
const char *const kSysT83[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("DC UV Thres.")};
const char *const kSysT84[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("DC Undervoltage Threshold")};
// The ultra thresholds, 0x2113 and 0x2114, come after the plain overvoltage and undervoltage ones,
// 0x2111 and 0x2112. Each pair names the upper limit first.
const char *const kSysT85[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("DC Ultra OV Thres.")};
const char *const kSysT86[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("DC Ultra Overvoltage Threshold")};
const char *const kSysT87[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("DC Ultra UV Thres.")};
const char *const kSysT88[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("DC Ultra Undervoltage Threshold")};
// A setting of its own at 0x2210, listed before the four multiples although its id is higher than
// theirs.
const char *const kSysT89[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Time Speed Up")};
// The four multiples are for minutes, hours, days and years, in that order. Their ids are 0x2129,
// 0x2130, 0x2131 and 0x2132, again with a hexadecimal gap after the first. The unit is part of the
// name, so the unit column is null.
const char *const kSysT90[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Time Multiple (min)")};
const char *const kSysT91[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Time Multiple (h)")};
const char *const kSysT92[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Time Multiple (Day)")};
const char *const kSysT93[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Time Multiple (Year)")};
// The address rows are marked CFG_TYPE_IPV4, which has them shown as addresses and not by the type
// of their descriptors. Five rows carry the mark: these two servers and the device's own address,
// mask and gateway.
const char *const kSysT94[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Ferrox Primary IP")};
const char *const kSysT95[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Ferrox Primary Server IP Address")};
const char *const kSysT96[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Ferrox Backup IP")};
const char *const kSysT97[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Ferrox Backup Server IP Address")};
// The port, 0x2141, sits between address rows but keeps data type 0, because it is a plain number.
// Copying the IPv4 mark from a neighbouring row would turn it into a dotted address.
const char *const kSysT98[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Ferrox Port Number")};
// The device's own address, mask and gateway take 0x2142 to 0x2144, directly after the server
// port. All three need the IPv4 mark one by one, as the mark belongs to the row and not to a
// range.
const char *const kSysT99[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("IP Address")};
const char *const kSysT100[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Subnet Mask")};
const char *const kSysT101[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Default Gateway")};
// The DC entry is 0x2024 and the AC entry 0x2025. These name settings; the faults of the same two
// parts are alarms with other ids, and there the AC one comes first.
const char *const kSysT102[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("DC SPD")};
const char *const kSysT103[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("AC SPD")};
const char *const kSysT104[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Door Sensor")};
const char *const kSysT105[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Water Sensor")};
const char *const kSysT106[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Smoke Sensor")};
// The two ambient sensors are at 0x2030 and 0x2031, after the smoke sensor at 0x2028. Both have a
// short name of exactly 20 characters, the longest length found among the short names that come
// with a long one.
const char *const kSysT107[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Ambient Temp. Sensor")};
const char *const kSysT108[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Ambient Temperature Sensor")};
const char *const kSysT109[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Ambient Humi. Sensor")};
const char *const kSysT110[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Ambient Humidity Sensor")};
// Ambient limits are listed by meaning: high, low and ultra high temperature, then high and low
// humidity. The ultra high limit therefore stands third although its id, 0x2150, is the highest of
// the five. Temperatures use "degC" and humidities "%".
const char *const kSysT111[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Amb. HT Thres.")};
const char *const kSysT112[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Ambient High Temperature Threshold")};
const char *const kSysT113[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Amb. LT Thres.")};
const char *const kSysT114[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Ambient Low Temperature Threshold")};
const char *const kSysT115[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Amb. Ultra HT Thres.")};
const char *const kSysT116[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Ambient Ultra High Temperature Threshold")};
const char *const kSysT117[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Amb. HH Thres.")};
const char *const kSysT118[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Ambient High Humidity Threshold")};
const char *const kSysT119[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Amb. LH Thres.")};
const char *const kSysT120[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Ambient Low Humidity Threshold")};
// The two controls are 0x2159 and 0x2160. Adding 0x50, which leads from an LLVD setting to its
// LLVD2 partner, does not work for them.
const char *const kSysT121[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("LLVD Control")};
const char *const kSysT122[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("LLVD2 Control")};
// Resets and clearing entries name an action. Having a row here is not enough for such an entry to
// be flagged as an item at registration; its descriptor must also carry the persist flag.
const char *const kSysT123[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Reset Smoke Sensor")};
const char *const kSysT124[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Reset ZEV")};
// The clearing entry of output n is 0x236F + n: ALM1 gives 0x2370, ALM12 gives 0x237B. The id
// right after the last one, 0x237C, already belongs to the AC voltage record, so the block cannot
// grow in place.
const char *const kSysT125[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Clear ALM1 Asso.")};
const char *const kSysT126[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Clear ALM1 Association")};
const char *const kSysT127[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Clear ALM2 Asso.")};
const char *const kSysT128[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Clear ALM2 Association")};
const char *const kSysT129[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Clear ALM3 Asso.")};
const char *const kSysT130[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Clear ALM3 Association")};
const char *const kSysT131[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Clear ALM4 Asso.")};
const char *const kSysT132[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Clear ALM4 Association")};
const char *const kSysT133[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Clear ALM5 Asso.")};
const char *const kSysT134[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Clear ALM5 Association")};
const char *const kSysT135[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Clear ALM6 Asso.")};
const char *const kSysT136[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Clear ALM6 Association")};
const char *const kSysT137[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Clear ALM7 Asso.")};
const char *const kSysT138[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Clear ALM7 Association")};
const char *const kSysT139[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Clear ALM8 Asso.")};
const char *const kSysT140[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Clear ALM8 Association")};
const char *const kSysT141[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Clear ALM9 Asso.")};
const char *const kSysT142[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Clear ALM9 Association")};
const char *const kSysT143[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Clear ALM10 Asso.")};
const char *const kSysT144[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Clear ALM10 Association")};
const char *const kSysT145[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Clear ALM11 Asso.")};
const char *const kSysT146[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Clear ALM11 Association")};
const char *const kSysT147[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Clear ALM12 Asso.")};
const char *const kSysT148[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Clear ALM12 Association")};
// Starts a group of rows whose ids go back down to 0x2021 after the 0x2370 block. The table is not
// sorted, so a search has to look at the rows one after another.
const char *const kSysT149[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("AC Type")};
const char *const kSysT150[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("D.G. Function")};
const char *const kSysT151[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Diesel Generator Function")};
// The settings for the Temp1 and Temp2 sensors are 0x205C and 0x205E, two apart. The readings of
// the same two sensors are adjacent, so the offset between sensors differs from one block to the
// next.
const char *const kSysT152[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Temp1 Sensor")};
const char *const kSysT153[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Temp2 Sensor")};
// Battery sensor 1 has the higher id here: 0x2061 is sensor 1 and 0x2060 is sensor 2. Sorting
// these rows by id would reverse the sensors on screen, and deriving the id from the sensor number
// would set the wrong one.
const char *const kSysT154[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Batt. Temp. Sensor 1")};
const char *const kSysT155[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Battery Temperature Sensor 1")};
const char *const kSysT156[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Batt. Temp. Sensor 2")};
const char *const kSysT157[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Battery Temperature Sensor 2")};
// The four limits go sensor by sensor: Temp1 high 0x2063, Temp1 low 0x2064, Temp2 high 0x2065,
// Temp2 low 0x2066. The alarms they relate to go by kind instead, first both high ones and then
// both low ones. Pairing limits and alarms by position would therefore exchange Temp1 low with
// Temp2 high.
const char *const kSysT158[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Temp1 HT Alm. Thres")};
const char *const kSysT159[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Temp1 High Temperature Threshold")};
const char *const kSysT160[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Temp1 LT Alm. Thres")};
const char *const kSysT161[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Temp1 Low Temperature Threshold")};
const char *const kSysT162[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Temp2 HT Alm. Thres")};
const char *const kSysT163[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Temp2 High Temperature Threshold")};
const char *const kSysT164[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Temp2 LT Alm. Thres")};
const char *const kSysT165[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Temp2 Low Temperature Threshold")};
// A record has an enable row and, in the next id, a period row: 0x2301 and 0x2302 for the
// temperature, 0x2303 and 0x2304 for the system voltage. The period rows name no unit, so the
// number is shown bare.
const char *const kSysT166[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Ambient Temp Record Enable")};
const char *const kSysT167[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Ambient Temp Record Period")};
const char *const kSysT168[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("System Voltage Record Enable")};
const char *const kSysT169[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("System Voltage Record Period")};
// The conditions of DIN1 to DIN6 run from 0x2015 to 0x201A, that is 0x2014 plus the input number.
// The battery group uses the same ids for its charge and test controls, so these must be looked up
// with type 0x8001.
const char *const kSysT170[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("DIN1 Alm. Cond.")};
const char *const kSysT171[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("DIN1 Alarm Condition")};
const char *const kSysT172[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("DIN2 Alm. Cond.")};
const char *const kSysT173[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("DIN2 Alarm Condition")};
const char *const kSysT174[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("DIN3 Alm. Cond.")};
const char *const kSysT175[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("DIN3 Alarm Condition")};
const char *const kSysT176[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("DIN4 Alm. Cond.")};
const char *const kSysT177[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("DIN4 Alarm Condition")};
const char *const kSysT178[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("DIN5 Alm. Cond.")};
const char *const kSysT179[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("DIN5 Alarm Condition")};
const char *const kSysT180[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("DIN6 Alm. Cond.")};
const char *const kSysT181[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("DIN6 Alarm Condition")};
// The action of output n is 0x234F + n, from 0x2350 for ALM1 to 0x235B for ALM12. The rows have
// one name each, while the clearing rows of the same outputs have two.
const char *const kSysT182[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("ALM1 Alarm Action")};
const char *const kSysT183[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("ALM2 Alarm Action")};
const char *const kSysT184[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("ALM3 Alarm Action")};
const char *const kSysT185[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("ALM4 Alarm Action")};
const char *const kSysT186[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("ALM5 Alarm Action")};
const char *const kSysT187[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("ALM6 Alarm Action")};
const char *const kSysT188[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("ALM7 Alarm Action")};
const char *const kSysT189[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("ALM8 Alarm Action")};
const char *const kSysT190[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("ALM9 Alarm Action")};
const char *const kSysT191[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("ALM10 Alarm Action")};
const char *const kSysT192[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("ALM11 Alarm Action")};
const char *const kSysT193[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("ALM12 Alarm Action")};
// One setting, 0x224A, for the whole association, in contrast to the twelve rows per output before
// it.
const char *const kSysT194[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Alarm Associate DO")};
const char *const kSysT195[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Buzzer Enable")};
// The buzzer's enable is 0x2133 and its duration 0x2123, so unlike the records the two are not
// neighbours and the duration has the lower id.
const char *const kSysT196[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Buzzer Alm. Duration")};
const char *const kSysT197[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Buzzer Alarm Duration")};
// Six records follow from 0x237C to 0x2387, each as an enable with an even id and a period with
// the odd id after it. The order is AC voltage, phases L1 to L3, load current and humidity. Phase
// L2, for example, is enabled by 0x2380 and timed by 0x2381.
const char *const kSysT198[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("AC Voltage Record Enable")};
const char *const kSysT199[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("AC Voltage Record Period")};
const char *const kSysT200[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Phase L1 Voltage Record Enable")};
const char *const kSysT201[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Phase L1 Voltage Record Period")};
const char *const kSysT202[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Phase L2 Voltage Record Enable")};
const char *const kSysT203[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Phase L2 Voltage Record Period")};
const char *const kSysT204[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Phase L3 Voltage Record Enable")};
const char *const kSysT205[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Phase L3 Voltage Record Period")};
const char *const kSysT206[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Load DC Current  Record Enable")};
const char *const kSysT207[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Load DC Current  Record Period")};
const char *const kSysT208[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Ambient Humidity Record Enable")};
const char *const kSysT209[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Ambient Humidity Record Period")};
// This record has an enable row, 0x2389, without a period row beside it; the next row, 0x2390, is
// the clearing of the failure time. Code that takes id + 1 as the period of an enable would not
// find one here.
const char *const kSysT210[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Power Supply  Record Enable")};
const char *const kSysT211[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Clean AC Fail Time In 15 Days")};
// The LIGT condition is 0x2417, away from the conditions of the DIN inputs. The alarm it belongs
// with by name is 0x27EF.
const char *const kSysT212[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("LIGT Alm. Cond.")};
const char *const kSysT213[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("LIGT Alarm Condition")};
const char *const kSysT214[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("LLVD Delay Time")};
// Seconds, used by the LLVD delay time at 0x2418 alone. The LLVD time at 0x2106 is in minutes, so
// a delay of 120 here is as long as 2 there.
const char *const kSysT215[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("s")};
// The bare output names are settings from 0x2430 to 0x243B, or 0x242F + n for output n. They are
// easy to confuse with the status rows from 0x1231 on, which report an output and have "Control
// Status" in their name.
const char *const kSysT216[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("ALM1")};
const char *const kSysT217[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("ALM2")};
const char *const kSysT218[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("ALM3")};
const char *const kSysT219[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("ALM4")};
const char *const kSysT220[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("ALM5")};
const char *const kSysT221[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("ALM6")};
const char *const kSysT222[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("ALM7")};
const char *const kSysT223[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("ALM8")};
const char *const kSysT224[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("ALM9")};
const char *const kSysT225[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("ALM10")};
const char *const kSysT226[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("ALM11")};
const char *const kSysT227[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("ALM12")};
// INRS and BTEMP have their conditions at 0x2253 and 0x2255. Their alarms are adjacent at 0x27F3
// and 0x27F4, so the spacing of the conditions does not carry over.
const char *const kSysT228[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("INRS Alm. Cond.")};
const char *const kSysT229[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("INRS Alarm Condition")};
const char *const kSysT230[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("BTEMP Alm. Cond.")};
const char *const kSysT231[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("BTEMP Alarm Condition")};
const char *const kSysT232[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Fuel Cell Connected")};
// This is a setting of the system at 0x2022. The same number within the battery group is the time
// of the first point of the discharge curve, which shows why a signal id alone does not identify
// an entry.
const char *const kSysT233[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Battery Type")};
// Here the short name is an abbreviation and the long one spells it out. Both have to be given in
// the row for 0x259A, as a null long name would leave the abbreviation as the one text supplied.
const char *const kSysT234[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("TCB auto-sensing")};
const char *const kSysT235[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Temperature Cycle Battery auto-sensing")};
const char *const kSysT236[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Root Right Control")};
// The VLAN enable, id and priority and the DSCP value take 0x2458 to 0x245B without a gap. Their
// rows hold 0 as the highest value, so the limits are not to be found here but in the descriptors.
const char *const kSysT237[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("VLAN Enable")};
const char *const kSysT238[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("VLAN ID")};
const char *const kSysT239[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("VLAN Priority")};
const char *const kSysT240[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("IPv4 DSCP")};
const char *const kSysT241[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Monitor Workings Days")};
// Unit of the working days counter, 0x2606, and of no other row.
const char *const kSysT242[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Day")};
// Conditions of the last three inputs: DIN7 is 0x2620, DIN8 is 0x2621 and DIN9 is 0x2623. The
// value between, 0x2622, has no row, and 0x2624 is the root right control, so stepping by one from
// DIN7 leads to the wrong entry after DIN8.
const char *const kSysT243[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("DIN7 Alm. Cond.")};
const char *const kSysT244[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("DIN7 Alarm Condition")};
const char *const kSysT245[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("DIN8 Alm. Cond.")};
const char *const kSysT246[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("DIN8 Alarm Condition")};
const char *const kSysT247[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("DIN9 Alm. Cond.")};
const char *const kSysT248[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("DIN9 Alarm Condition")};
// From this text to the end of the system's strings the names belong to the alarm table. Alarm ids
// and signal ids are looked up in separate tables, so nothing links an alarm to the setting of a
// similar name except the wording.
const char *const kSysT249[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("AC SPD Fault")};
const char *const kSysT250[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("DC SPD Fault")};
const char *const kSysT251[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("AC Failure")};
// The phase alarms are three runs of three: overvoltage 0x0613 to 0x0615, undervoltage 0x0616 to
// 0x0618 and failure 0x061F to 0x0621. Phase k is the first id of its run plus k - 1, so
// undervoltage on L2 is 0x0617. The ids between the second and third run are not named.
const char *const kSysT252[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("AC Ph. L1 Overvolt.")};
const char *const kSysT253[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("AC Phase L1 Overvoltage")};
const char *const kSysT254[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("AC Ph. L2 Overvolt.")};
const char *const kSysT255[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("AC Phase L2 Overvoltage")};
const char *const kSysT256[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("AC Ph. L3 Overvolt.")};
const char *const kSysT257[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("AC Phase L3 Overvoltage")};
const char *const kSysT258[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("AC Ph. L1 Undervolt.")};
const char *const kSysT259[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("AC Phase L1 Undervoltage")};
const char *const kSysT260[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("AC Ph. L2 Undervolt.")};
const char *const kSysT261[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("AC Phase L2 Undervoltage")};
const char *const kSysT262[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("AC Ph. L3 Undervolt.")};
const char *const kSysT263[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("AC Phase L3 Undervoltage")};
// The three phase failure names serve two alarm ids each. L1 is shown for 0x061F and for 0x281B,
// L2 for 0x0620 and 0x281C, L3 for 0x0621 and 0x281D. Two alarms that read the same on screen can
// thus be different ones, and an edit here changes both.
const char *const kSysT264[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("AC Ph. L1 Failure")};
const char *const kSysT265[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("AC Phase L1 Failure")};
const char *const kSysT266[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("AC Ph. L2 Failure")};
const char *const kSysT267[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("AC Phase L2 Failure")};
const char *const kSysT268[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("AC Ph. L3 Failure")};
const char *const kSysT269[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("AC Phase L3 Failure")};
// The alarms without a phase, 0x0610 and 0x0611, come after the phase ones in the table although
// their ids are lower.
const char *const kSysT270[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("AC Overvolt.")};
const char *const kSysT271[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("AC Overvoltage")};
const char *const kSysT272[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("AC Undervolt.")};
const char *const kSysT273[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("AC Undervoltage")};
// The rows go by severity within each direction: ultra overvoltage 0x27AA, overvoltage 0x27A8,
// ultra undervoltage 0x27AB, undervoltage 0x27A9. In id order the plain pair comes first and the
// ultra pair second, so position and id do not run in step.
const char *const kSysT274[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("DC Ultra Overvolt.")};
const char *const kSysT275[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("DC Ultra Overvoltage")};
const char *const kSysT276[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("DC Overvolt.")};
const char *const kSysT277[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("DC Overvoltage")};
const char *const kSysT278[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("DC Ultra Undervolt.")};
const char *const kSysT279[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("DC Ultra Undervoltage")};
const char *const kSysT280[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("DC Undervolt.")};
const char *const kSysT281[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("DC Undervoltage")};
// The fuse alarm without a number, 0x27B9. The numbered ones start at the next id and have texts
// of their own further down.
const char *const kSysT282[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Load Fuse Break")};
// This alarm and the one for alarm space use 0xF000 and 0xF001, far above the other alarm ids.
// Code that sizes an array by the highest id, or treats the ids as one dense range, would have to
// cope with these two.
const char *const kSysT283[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("ZEV Fault")};
const char *const kSysT284[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Insuff. Alm Space")};
const char *const kSysT285[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Insufficient Alarm Space")};
// At 20 characters this is as long as the paired short names get. The full wording is in the text
// that follows, for the places that show long names.
const char *const kSysT286[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Very High Amb. Temp.")};
const char *const kSysT287[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Very High Ambient Temperature")};
const char *const kSysT288[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Unknown System Type")};
const char *const kSysT289[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Door Alarm")};
const char *const kSysT290[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Water Alarm")};
const char *const kSysT291[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Smoke Alarm")};
// Ambient temperature high and low and ambient humidity high and low are 0x01A0 to 0x01A3. The
// very high temperature alarm stands apart at 0x27E3.
const char *const kSysT292[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("High Amb. Temp.")};
const char *const kSysT293[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("High Ambient Temperature")};
const char *const kSysT294[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Low Amb. Temp.")};
const char *const kSysT295[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Low Ambient Temperature")};
const char *const kSysT296[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("High Amb. Humi.")};
const char *const kSysT297[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("High Ambient Humidity")};
const char *const kSysT298[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Low Amb. Humi.")};
const char *const kSysT299[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Low Ambient Humidity")};
// For each ambient sensor, missing and fault are separate alarms with adjacent ids: 0x2782 and
// 0x2783 for temperature, 0x277E and 0x277F for humidity. The temperature pair is listed first
// despite its higher ids.
const char *const kSysT300[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Amb. TS Missing")};
const char *const kSysT301[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Ambient Temperature Sensor Missing")};
const char *const kSysT302[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Amb. TS Fault")};
const char *const kSysT303[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Ambient Temperature Sensor Fault")};
const char *const kSysT304[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Amb. HS Missing")};
const char *const kSysT305[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Ambient Humidity Sensor Missing")};
const char *const kSysT306[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Amb. HS Fault")};
const char *const kSysT307[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Ambient Humidity Sensor Fault")};
const char *const kSysT308[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("LLVD Warning")};
const char *const kSysT309[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("LLVD Disconnected")};
const char *const kSysT310[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("LLVD2 Warning")};
const char *const kSysT311[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("LLVD2 Disconnected")};
// The numbered fuses have two texts each. Fuse n takes T(310 + 2n) as short name and the next
// number as long name, so fuse 1 has T312 and T313 and fuse 23 has T356 and T357. The ids jump
// once: fuses 1 to 4 are 0x27BA to 0x27BD, and fuse 5 is 0x27BF, from where they run on to 0x27D1.
// The id is therefore 0x27B9 + n up to fuse 4 and 0x27BA + n from fuse 5.
const char *const kSysT312[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Load Fuse1 Break.")};
const char *const kSysT313[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Load Fuse1 Break")};
const char *const kSysT314[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Load Fuse2 Break.")};
const char *const kSysT315[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Load Fuse2 Break")};
const char *const kSysT316[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Load Fuse3 Break.")};
const char *const kSysT317[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Load Fuse3 Break")};
const char *const kSysT318[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Load Fuse4 Break.")};
const char *const kSysT319[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Load Fuse4 Break")};
const char *const kSysT320[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Load Fuse5 Break.")};
const char *const kSysT321[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Load Fuse5 Break")};
const char *const kSysT322[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Load Fuse6 Break.")};
const char *const kSysT323[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Load Fuse6 Break")};
const char *const kSysT324[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Load Fuse7 Break.")};
const char *const kSysT325[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Load Fuse7 Break")};
const char *const kSysT326[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Load Fuse8 Break.")};
const char *const kSysT327[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Load Fuse8 Break")};
const char *const kSysT328[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Load Fuse9 Break.")};
const char *const kSysT329[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Load Fuse9 Break")};
const char *const kSysT330[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Load Fuse10 Break.")};
const char *const kSysT331[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Load Fuse10 Break")};
const char *const kSysT332[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Load Fuse11 Break.")};
const char *const kSysT333[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Load Fuse11 Break")};
const char *const kSysT334[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Load Fuse12 Break.")};
const char *const kSysT335[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Load Fuse12 Break")};
const char *const kSysT336[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Load Fuse13 Break.")};
const char *const kSysT337[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Load Fuse13 Break")};
const char *const kSysT338[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Load Fuse14 Break.")};
const char *const kSysT339[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Load Fuse14 Break")};
const char *const kSysT340[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Load Fuse15 Break.")};
const char *const kSysT341[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Load Fuse15 Break")};
const char *const kSysT342[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Load Fuse16 Break.")};
const char *const kSysT343[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Load Fuse16 Break")};
const char *const kSysT344[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Load Fuse17 Break.")};
const char *const kSysT345[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Load Fuse17 Break")};
const char *const kSysT346[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Load Fuse18 Break.")};
const char *const kSysT347[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Load Fuse18 Break")};
const char *const kSysT348[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Load Fuse19 Break.")};
const char *const kSysT349[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Load Fuse19 Break")};
const char *const kSysT350[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Load Fuse20 Break.")};
const char *const kSysT351[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Load Fuse20 Break")};
const char *const kSysT352[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Load Fuse21 Break.")};
const char *const kSysT353[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Load Fuse21 Break")};
const char *const kSysT354[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Load Fuse22 Break.")};
const char *const kSysT355[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Load Fuse22 Break")};
const char *const kSysT356[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Load Fuse23 Break.")};
const char *const kSysT357[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Load Fuse23 Break")};
// First of a gapless run of alarms, 0x27E4 to 0x27F4, that covers mains failure, the Temp sensors
// and several single alarms. In the row order, too, the run is interrupted by the DIN alarms,
// which have ids from 0x283D on.
const char *const kSysT358[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Long Mains Failure")};
// Missing comes first for both sensors, 0x27E5 and 0x27E6, and then fault for both, 0x27E7 and
// 0x27E8. A sensor's two alarms are thus two ids apart, not one.
const char *const kSysT359[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Temp1 Sensor Missing")};
const char *const kSysT360[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Temp2 Sensor Missing")};
const char *const kSysT361[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Temp1 Sensor Fault")};
const char *const kSysT362[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Temp2 Sensor Fault")};
// High is 0x27E9 for Temp1 and 0x27EA for Temp2, low is 0x27EB and 0x27EC. The thresholds are
// grouped by sensor instead, so the second threshold is Temp1 low while the second alarm is Temp2
// high.
const char *const kSysT363[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Temp1 High Temp.")};
const char *const kSysT364[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Temp1 High Temperature")};
const char *const kSysT365[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Temp2 High Temp.")};
const char *const kSysT366[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Temp2 High Temperature")};
const char *const kSysT367[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Temp1 Low Temp.")};
const char *const kSysT368[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Temp1 Low Temperature")};
const char *const kSysT369[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Temp2 Low Temp.")};
const char *const kSysT370[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Temp2 Low Temperature")};
// The alarm of input n is 0x283C + n for DIN1 to DIN8, ending at 0x2844. The run is unbroken here,
// in contrast to the readings and conditions of the same inputs, where DIN7 starts a new range.
const char *const kSysT371[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("DIN1 Alarm")};
const char *const kSysT372[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("DIN2 Alarm")};
const char *const kSysT373[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("DIN3 Alarm")};
const char *const kSysT374[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("DIN4 Alarm")};
const char *const kSysT375[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("DIN5 Alarm")};
const char *const kSysT376[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("DIN6 Alarm")};
const char *const kSysT377[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("DIN7 Alarm")};
const char *const kSysT378[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("DIN8 Alarm")};
const char *const kSysT379[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("TEC Alarm")};
const char *const kSysT380[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Heater Fault")};
const char *const kSysT381[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("LIGT Alarm")};
const char *const kSysT382[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Breaker Trip Alarm")};
// Two alarms about the check of the system's own measurements, voltage at 0x27F1 and current at
// 0x27F2. They are distinct from the overvoltage and overcurrent alarms and must keep their own
// names.
const char *const kSysT383[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Abn Sys. Volt. Check")};
const char *const kSysT384[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Abnormal System Voltage Check")};
const char *const kSysT385[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Abn Sys. Cur. Check")};
const char *const kSysT386[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Abnormal System Current Check")};
const char *const kSysT387[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("INRS Alarm")};
const char *const kSysT388[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("BTEMP Alarm")};
// The id is 0x27F6, with no row for 0x27F5, so this alarm does not directly follow the one before
// it. The value after it, 0x27F7, is the first custom alarm.
const char *const kSysT389[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("TCUA Alarm")};
const char *const kSysT390[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Load Breaker Trip")};
const char *const kSysT391[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Main AC Breaker Trip")};
const char *const kSysT392[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("DCD Comm Fail")};
// Line voltage alarms: overvoltage 0x281E to 0x2820, undervoltage 0x2821 to 0x2823, both in the
// order L1-L2, L2-L3, L3-L1. Adding 3 to an overvoltage id gives the undervoltage id of the same
// pair, for instance 0x281F and 0x2822 for L2-L3.
const char *const kSysT393[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("AC L1-L2 Overvolt")};
const char *const kSysT394[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("AC L1-L2 Overvoltage")};
const char *const kSysT395[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("AC L2-L3 Overvolt")};
const char *const kSysT396[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("AC L2-L3 Overvoltage")};
const char *const kSysT397[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("AC L3-L1 Overvolt")};
const char *const kSysT398[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("AC L3-L1 Overvoltage")};
const char *const kSysT399[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("AC L1-L2 Undervolt.")};
const char *const kSysT400[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("AC L1-L2 Undervoltage")};
const char *const kSysT401[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("AC L2-L3 Undervolt.")};
const char *const kSysT402[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("AC L2-L3 Undervoltage")};
const char *const kSysT403[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("AC L3-L1 Undervolt.")};
const char *const kSysT404[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("AC L3-L1 Undervoltage")};
// Custom alarm n is 0x27F6 + n, without a gap from 0x27F7 to 0x280A for number 20. In hexadecimal
// the run crosses from 0x27FF, which is alarm 9, to 0x2800, which is alarm 10. These names are
// constants, so the text shown for a custom alarm by this table does not change at run time.
const char *const kSysT405[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Custom Alarm 1")};
const char *const kSysT406[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Custom Alarm 2")};
const char *const kSysT407[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Custom Alarm 3")};
const char *const kSysT408[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Custom Alarm 4")};
const char *const kSysT409[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Custom Alarm 5")};
const char *const kSysT410[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Custom Alarm 6")};
const char *const kSysT411[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Custom Alarm 7")};
const char *const kSysT412[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Custom Alarm 8")};
const char *const kSysT413[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Custom Alarm 9")};
const char *const kSysT414[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Custom Alarm 10")};
const char *const kSysT415[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Custom Alarm 11")};
const char *const kSysT416[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Custom Alarm 12")};
const char *const kSysT417[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Custom Alarm 13")};
const char *const kSysT418[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Custom Alarm 14")};
const char *const kSysT419[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Custom Alarm 15")};
const char *const kSysT420[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Custom Alarm 16")};
const char *const kSysT421[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Custom Alarm 17")};
const char *const kSysT422[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Custom Alarm 18")};
const char *const kSysT423[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Custom Alarm 19")};
const char *const kSysT424[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Custom Alarm 20")};
// The last two alarms put undervoltage first, 0x2838, and overvoltage second, 0x2839. The AC
// alarms go the other way round, which matters when rows are copied.
const char *const kSysT425[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Power Sys Undervolt")};
const char *const kSysT426[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Power System Undervoltage")};
const char *const kSysT427[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Power Sys Overvolt")};
const char *const kSysT428[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Power System Overvoltage")};

// A null short name does not occur in these 187 rows, and the zero in the highest value column
// leaves the limit to the descriptor. Membership has an effect beyond the names: a persisted
// setting with a row here is registered as an item, and one without a row is registered without
// that mark. Adding or deleting a row therefore changes the registration as well as the display.
// The order is free for that test, which scans from the top and stops at the first match.
const CfgItemDesc kSysItems[] = {
    {0x1101, kSysT0, nullptr, nullptr, nullptr, 0, kSysT1, nullptr, 0, 1},
    {0x125F, kSysT2, nullptr, nullptr, nullptr, 0, kSysT3, nullptr, 0, 1},
    {0x1102, kSysT4, nullptr, nullptr, nullptr, 0, kSysT3, nullptr, 0, 1},
    {0x132C, kSysT5, kSysT6, nullptr, nullptr, 0, kSysT3, nullptr, 0, 1},
    {0x1103, kSysT7, nullptr, nullptr, nullptr, 0, kSysT1, nullptr, 0, 1},
    {0x1164, kSysT8, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x1163, kSysT9, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x126D, kSysT10, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x1118, kSysT11, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x1122, kSysT12, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x1133, kSysT13, nullptr, nullptr, nullptr, 0, kSysT1, nullptr, 0, 1},
    {0x1134, kSysT14, nullptr, nullptr, nullptr, 0, kSysT1, nullptr, 0, 1},
    {0x1135, kSysT15, nullptr, nullptr, nullptr, 0, kSysT1, nullptr, 0, 1},
    {0x1132, kSysT16, nullptr, nullptr, nullptr, 0, kSysT3, nullptr, 0, 1},
    {0x1136, kSysT17, nullptr, nullptr, nullptr, 0, kSysT3, nullptr, 0, 1},
    {0x1137, kSysT18, nullptr, nullptr, nullptr, 0, kSysT3, nullptr, 0, 1},
    {0x1138, kSysT19, nullptr, nullptr, nullptr, 0, kSysT3, nullptr, 0, 1},
    {0x1262, kSysT20, nullptr, nullptr, nullptr, 0, kSysT1, nullptr, 0, 1},
    {0x1263, kSysT21, nullptr, nullptr, nullptr, 0, kSysT1, nullptr, 0, 1},
    {0x1264, kSysT22, nullptr, nullptr, nullptr, 0, kSysT1, nullptr, 0, 1},
    {0x1221, kSysT23, nullptr, nullptr, nullptr, 0, kSysT24, nullptr, 0, 0},
    {0x1261, kSysT25, nullptr, nullptr, nullptr, 0, kSysT26, nullptr, 0, 1},
    {0x1113, kSysT27, nullptr, nullptr, nullptr, 0, kSysT28, nullptr, 0, 1},
    {0x1114, kSysT29, nullptr, nullptr, nullptr, 0, kSysT26, nullptr, 0, 1},
    {0x1166, kSysT30, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x1174, kSysT31, nullptr, nullptr, nullptr, 0, nullptr, nullptr, CFG_TYPE_TEXT, 0},
    {0x1180, kSysT32, nullptr, nullptr, nullptr, 0, kSysT28, nullptr, 0, 1},
    {0x1181, kSysT33, nullptr, nullptr, nullptr, 0, kSysT28, nullptr, 0, 1},
    {0x1004, kSysT34, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x1005, kSysT35, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x1006, kSysT36, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x1007, kSysT37, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x1008, kSysT38, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x1009, kSysT39, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x1231, kSysT40, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x1232, kSysT41, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x1233, kSysT42, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x1234, kSysT43, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x1235, kSysT44, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x1236, kSysT45, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x1237, kSysT46, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x1238, kSysT47, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x1239, kSysT48, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x123A, kSysT49, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x123B, kSysT50, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x123C, kSysT51, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x126C, kSysT52, nullptr, nullptr, nullptr, 0, kSysT3, nullptr, 0, 1},
    {0x132B, kSysT53, nullptr, nullptr, nullptr, 0, kSysT54, nullptr, 0, 0},
    {0x130A, kSysT55, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x130B, kSysT56, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x130C, kSysT57, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2101, kSysT58, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2180, kSysT59, nullptr, nullptr, nullptr, 0, nullptr, nullptr, CFG_TYPE_TEXT, 0},
    {0x2102, kSysT60, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2103, kSysT61, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2104, kSysT62, nullptr, nullptr, nullptr, 0, kSysT1, nullptr, 0, 1},
    {0x2105, kSysT63, kSysT64, nullptr, nullptr, 0, kSysT1, nullptr, 0, 1},
    {0x2106, kSysT65, nullptr, nullptr, nullptr, 0, kSysT66, nullptr, 0, 0},
    {0x2107, kSysT67, nullptr, nullptr, nullptr, 0, kSysT26, nullptr, 0, 1},
    {0x2152, kSysT68, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2153, kSysT69, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2154, kSysT70, kSysT71, nullptr, nullptr, 0, kSysT1, nullptr, 0, 1},
    {0x2155, kSysT72, kSysT73, nullptr, nullptr, 0, kSysT1, nullptr, 0, 1},
    {0x2156, kSysT74, nullptr, nullptr, nullptr, 0, kSysT66, nullptr, 0, 0},
    {0x2157, kSysT75, kSysT76, nullptr, nullptr, 0, kSysT26, nullptr, 0, 1},
    {0x2109, kSysT77, kSysT78, nullptr, nullptr, 0, kSysT1, nullptr, 0, 1},
    {0x2110, kSysT79, kSysT80, nullptr, nullptr, 0, kSysT1, nullptr, 0, 1},
    {0x2111, kSysT81, kSysT82, nullptr, nullptr, 0, kSysT1, nullptr, 0, 1},
    {0x2112, kSysT83, kSysT84, nullptr, nullptr, 0, kSysT1, nullptr, 0, 1},
    {0x2113, kSysT85, kSysT86, nullptr, nullptr, 0, kSysT1, nullptr, 0, 1},
    {0x2114, kSysT87, kSysT88, nullptr, nullptr, 0, kSysT1, nullptr, 0, 1},
    {0x2210, kSysT89, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2129, kSysT90, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2130, kSysT91, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2131, kSysT92, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2132, kSysT93, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2139, kSysT94, kSysT95, nullptr, nullptr, 0, nullptr, nullptr, CFG_TYPE_IPV4, 0},
    {0x2140, kSysT96, kSysT97, nullptr, nullptr, 0, nullptr, nullptr, CFG_TYPE_IPV4, 0},
    {0x2141, kSysT98, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2142, kSysT99, nullptr, nullptr, nullptr, 0, nullptr, nullptr, CFG_TYPE_IPV4, 0},
    {0x2143, kSysT100, nullptr, nullptr, nullptr, 0, nullptr, nullptr, CFG_TYPE_IPV4, 0},
    {0x2144, kSysT101, nullptr, nullptr, nullptr, 0, nullptr, nullptr, CFG_TYPE_IPV4, 0},
    {0x2024, kSysT102, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2025, kSysT103, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2026, kSysT104, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2027, kSysT105, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2028, kSysT106, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2030, kSysT107, kSysT108, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2031, kSysT109, kSysT110, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2145, kSysT111, kSysT112, nullptr, nullptr, 0, kSysT28, nullptr, 0, 1},
    {0x2146, kSysT113, kSysT114, nullptr, nullptr, 0, kSysT28, nullptr, 0, 1},
    {0x2150, kSysT115, kSysT116, nullptr, nullptr, 0, kSysT28, nullptr, 0, 1},
    {0x2147, kSysT117, kSysT118, nullptr, nullptr, 0, kSysT26, nullptr, 0, 1},
    {0x2148, kSysT119, kSysT120, nullptr, nullptr, 0, kSysT26, nullptr, 0, 1},
    {0x2159, kSysT121, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2160, kSysT122, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2149, kSysT123, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2166, kSysT124, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2370, kSysT125, kSysT126, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2371, kSysT127, kSysT128, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2372, kSysT129, kSysT130, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2373, kSysT131, kSysT132, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2374, kSysT133, kSysT134, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2375, kSysT135, kSysT136, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2376, kSysT137, kSysT138, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2377, kSysT139, kSysT140, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2378, kSysT141, kSysT142, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2379, kSysT143, kSysT144, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x237A, kSysT145, kSysT146, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x237B, kSysT147, kSysT148, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2021, kSysT149, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2032, kSysT150, kSysT151, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x205C, kSysT152, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x205E, kSysT153, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2061, kSysT154, kSysT155, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2060, kSysT156, kSysT157, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2063, kSysT158, kSysT159, nullptr, nullptr, 0, kSysT28, nullptr, 0, 1},
    {0x2064, kSysT160, kSysT161, nullptr, nullptr, 0, kSysT28, nullptr, 0, 1},
    {0x2065, kSysT162, kSysT163, nullptr, nullptr, 0, kSysT28, nullptr, 0, 1},
    {0x2066, kSysT164, kSysT165, nullptr, nullptr, 0, kSysT28, nullptr, 0, 1},
    {0x2301, kSysT166, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2302, kSysT167, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2303, kSysT168, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2304, kSysT169, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2015, kSysT170, kSysT171, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2016, kSysT172, kSysT173, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2017, kSysT174, kSysT175, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2018, kSysT176, kSysT177, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2019, kSysT178, kSysT179, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x201A, kSysT180, kSysT181, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2350, kSysT182, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2351, kSysT183, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2352, kSysT184, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2353, kSysT185, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2354, kSysT186, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2355, kSysT187, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2356, kSysT188, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2357, kSysT189, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2358, kSysT190, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2359, kSysT191, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x235A, kSysT192, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x235B, kSysT193, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x224A, kSysT194, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2133, kSysT195, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2123, kSysT196, kSysT197, nullptr, nullptr, 0, kSysT66, nullptr, 0, 0},
    {0x237C, kSysT198, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x237D, kSysT199, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x237E, kSysT200, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x237F, kSysT201, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2380, kSysT202, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2381, kSysT203, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2382, kSysT204, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2383, kSysT205, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2384, kSysT206, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2385, kSysT207, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2386, kSysT208, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2387, kSysT209, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2389, kSysT210, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2390, kSysT211, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2417, kSysT212, kSysT213, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2418, kSysT214, nullptr, nullptr, nullptr, 0, kSysT215, nullptr, 0, 0},
    {0x2430, kSysT216, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2431, kSysT217, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2432, kSysT218, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2433, kSysT219, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2434, kSysT220, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2435, kSysT221, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2436, kSysT222, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2437, kSysT223, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2438, kSysT224, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2439, kSysT225, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x243A, kSysT226, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x243B, kSysT227, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2253, kSysT228, kSysT229, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2255, kSysT230, kSysT231, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2454, kSysT232, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2022, kSysT233, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x259A, kSysT234, kSysT235, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2624, kSysT236, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2458, kSysT237, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2459, kSysT238, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x245A, kSysT239, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x245B, kSysT240, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2606, kSysT241, nullptr, nullptr, nullptr, 0, kSysT242, nullptr, 0, 0},
    {0x2620, kSysT243, kSysT244, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2621, kSysT245, kSysT246, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2623, kSysT247, kSysT248, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
};
// Rows of the same type as the items, but with three of the columns given: id, short name and long
// name. The language sets the remaining members to their defaults, so an alarm has no unit and no
// data type here. The table has 121 rows, counted by sizeof where the group is built, so a new row
// needs no number changed elsewhere. The rows are not in id order.
const CfgItemDesc kSysAlarms[] = {
    {0x006C, kSysT249, nullptr},
    {0x01A4, kSysT250, nullptr},
    {0x060E, kSysT251, nullptr},
    {0x0613, kSysT252, kSysT253},
    {0x0614, kSysT254, kSysT255},
    {0x0615, kSysT256, kSysT257},
    {0x0616, kSysT258, kSysT259},
    {0x0617, kSysT260, kSysT261},
    {0x0618, kSysT262, kSysT263},
    {0x061F, kSysT264, kSysT265},
    {0x0620, kSysT266, kSysT267},
    {0x0621, kSysT268, kSysT269},
    {0x0610, kSysT270, kSysT271},
    {0x0611, kSysT272, kSysT273},
    {0x27AA, kSysT274, kSysT275},
    {0x27A8, kSysT276, kSysT277},
    {0x27AB, kSysT278, kSysT279},
    {0x27A9, kSysT280, kSysT281},
    {0x27B9, kSysT282, nullptr},
    {0xF000, kSysT283, nullptr},
    {0xF001, kSysT284, kSysT285},
    {0x27E3, kSysT286, kSysT287},
    {0x2793, kSysT288, nullptr},
    {0x17CA, kSysT289, nullptr},
    {0x17B6, kSysT290, nullptr},
    {0x17C0, kSysT291, nullptr},
    {0x01A0, kSysT292, kSysT293},
    {0x01A1, kSysT294, kSysT295},
    {0x01A2, kSysT296, kSysT297},
    {0x01A3, kSysT298, kSysT299},
    {0x2782, kSysT300, kSysT301},
    {0x2783, kSysT302, kSysT303},
    {0x277E, kSysT304, kSysT305},
    {0x277F, kSysT306, kSysT307},
    {0x2774, kSysT308, nullptr},
    {0x2276, kSysT309, nullptr},
    {0x2278, kSysT310, nullptr},
    {0x2279, kSysT311, nullptr},
    {0x27BA, kSysT312, kSysT313},
    {0x27BB, kSysT314, kSysT315},
    {0x27BC, kSysT316, kSysT317},
    {0x27BD, kSysT318, kSysT319},
    {0x27BF, kSysT320, kSysT321},
    {0x27C0, kSysT322, kSysT323},
    {0x27C1, kSysT324, kSysT325},
    {0x27C2, kSysT326, kSysT327},
    {0x27C3, kSysT328, kSysT329},
    {0x27C4, kSysT330, kSysT331},
    {0x27C5, kSysT332, kSysT333},
    {0x27C6, kSysT334, kSysT335},
    {0x27C7, kSysT336, kSysT337},
    {0x27C8, kSysT338, kSysT339},
    {0x27C9, kSysT340, kSysT341},
    {0x27CA, kSysT342, kSysT343},
    {0x27CB, kSysT344, kSysT345},
    {0x27CC, kSysT346, kSysT347},
    {0x27CD, kSysT348, kSysT349},
    {0x27CE, kSysT350, kSysT351},
    {0x27CF, kSysT352, kSysT353},
    {0x27D0, kSysT354, kSysT355},
    {0x27D1, kSysT356, kSysT357},
    {0x27E4, kSysT358, nullptr},
    {0x27E5, kSysT359, nullptr},
    {0x27E6, kSysT360, nullptr},
    {0x27E7, kSysT361, nullptr},
    {0x27E8, kSysT362, nullptr},
    {0x27E9, kSysT363, kSysT364},
    {0x27EA, kSysT365, kSysT366},
    {0x27EB, kSysT367, kSysT368},
    {0x27EC, kSysT369, kSysT370},
    {0x283D, kSysT371, nullptr},
    {0x283E, kSysT372, nullptr},
    {0x283F, kSysT373, nullptr},
    {0x2840, kSysT374, nullptr},
    {0x2841, kSysT375, nullptr},
    {0x2842, kSysT376, nullptr},
    {0x2843, kSysT377, nullptr},
    {0x2844, kSysT378, nullptr},
    {0x27ED, kSysT379, nullptr},
    {0x27EE, kSysT380, nullptr},
    {0x27EF, kSysT381, nullptr},
    {0x27F0, kSysT382, nullptr},
    {0x27F1, kSysT383, kSysT384},
    {0x27F2, kSysT385, kSysT386},
    {0x27F3, kSysT387, nullptr},
    {0x27F4, kSysT388, nullptr},
    {0x27F6, kSysT389, nullptr},
    {0x2817, kSysT390, nullptr},
    {0x2818, kSysT391, nullptr},
    {0x2819, kSysT392, nullptr},
    {0x281B, kSysT264, kSysT265},
    {0x281C, kSysT266, kSysT267},
    {0x281D, kSysT268, kSysT269},
    {0x281E, kSysT393, kSysT394},
    {0x281F, kSysT395, kSysT396},
    {0x2820, kSysT397, kSysT398},
    {0x2821, kSysT399, kSysT400},
    {0x2822, kSysT401, kSysT402},
    {0x2823, kSysT403, kSysT404},
    {0x27F7, kSysT405, nullptr},
    {0x27F8, kSysT406, nullptr},
    {0x27F9, kSysT407, nullptr},
    {0x27FA, kSysT408, nullptr},
    {0x27FB, kSysT409, nullptr},
    {0x27FC, kSysT410, nullptr},
    {0x27FD, kSysT411, nullptr},
    {0x27FE, kSysT412, nullptr},
    {0x27FF, kSysT413, nullptr},
    {0x2800, kSysT414, nullptr},
    {0x2801, kSysT415, nullptr},
    {0x2802, kSysT416, nullptr},
    {0x2803, kSysT417, nullptr},
    {0x2804, kSysT418, nullptr},
    {0x2805, kSysT419, nullptr},
    {0x2806, kSysT420, nullptr},
    {0x2807, kSysT421, nullptr},
    {0x2808, kSysT422, nullptr},
    {0x2809, kSysT423, nullptr},
    {0x280A, kSysT424, nullptr},
    {0x2838, kSysT425, kSysT426},
    {0x2839, kSysT427, kSysT428},
};

// The two single temperatures, 0x1001 and 0x1002, leave the unit null. The overall battery
// temperature at 0x1060 is a third value with its own row and the unit "degC".
const char *const kBattT0[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Battery Temperature 1")};
const char *const kBattT1[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Battery Temperature 2")};
// Midpoint voltages 1 to 6 are 0x1003 to 0x1008, or 0x1002 + n. Numbers 7 to 12 continue at
// 0x10D2, so 0x10CB + n applies to them: number 7 gives 0x10D2 and number 12 gives 0x10D7. Texts
// and rows are split in the same way.
const char *const kBattT2[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Battery Midpoint Voltage 1")};
const char *const kBattT3[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Battery Midpoint Voltage 2")};
const char *const kBattT4[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Battery Midpoint Voltage 3")};
const char *const kBattT5[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Battery Midpoint Voltage 4")};
const char *const kBattT6[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Battery Midpoint Voltage 5")};
const char *const kBattT7[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Battery Midpoint Voltage 6")};
// The total current has a unit, which few battery rows do: just this one, the backup time and the
// overall temperature name one. The other rows pass null, so their values come without a unit from
// this table.
const char *const kBattT8[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Total Battery Current")};
// The same text as the system's ampere unit, held separately because the two sets of strings do
// not refer to each other.
const char *const kBattT9[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("A")};
const char *const kBattT10[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Current Limiting Status")};
const char *const kBattT11[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Test Status")};
// The backup time, 0x1054, is shown with one decimal and in hours, so half an hour appears as 0.5.
const char *const kBattT12[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Backup Time")};
const char *const kBattT13[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("h")};
// Shared by two signals, 0x1055 and 0x10CA. They appear under one name, and the id is what tells
// them apart.
const char *const kBattT14[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Battery Status")};
const char *const kBattT15[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Battery Temperature")};
const char *const kBattT16[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("degC")};
// The percentage is part of the name, and the unit column is null. This is the opposite of the
// system table, where percentages have the "%" unit.
const char *const kBattT17[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Total Remaining Capacity Percent")};
const char *const kBattT18[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Total Rated Capacity")};
const char *const kBattT19[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Battery Test Reason")};
// Second half of the midpoint voltages. The number in the name continues from 6, while the id
// jumps from 0x1008 to 0x10D2.
const char *const kBattT20[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Battery Midpoint Voltage 7")};
const char *const kBattT21[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Battery Midpoint Voltage 8")};
const char *const kBattT22[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Battery Midpoint Voltage 9")};
const char *const kBattT23[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Battery Midpoint Voltage 10")};
const char *const kBattT24[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Battery Midpoint Voltage 11")};
const char *const kBattT25[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Battery Midpoint Voltage 12")};
const char *const kBattT26[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Batt Off Reason")};
// Shown without a decimal, while the remaining capacity percentage shows one, so the two figures
// differ in precision when placed side by side.
const char *const kBattT27[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Battery SOH")};
const char *const kBattT28[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Temperature Cycle Battery Elabel")};
// Names both 0x2002 and 0x211E. The total rated capacity, 0x10C0, is a reading with a text of its
// own.
const char *const kBattT29[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Rated Capacity")};
// The two charging voltages, 0x2006 and 0x2007, show one decimal, so a stored 53.54 is displayed
// as 53.5. A difference below that step cannot be seen from the display.
const char *const kBattT30[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Equalized Charging Voltage")};
const char *const kBattT31[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Float Charging Voltage")};
const char *const kBattT32[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Pre-Equalized Charging Enable")};
const char *const kBattT33[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Charge Current Limit Coefficient")};
// The scheduled charge has three settings in a row: enable 0x200B, interval 0x200C and duration
// 0x200D. None of them shows a decimal or names a unit.
const char *const kBattT34[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Scheduled Equalized Charge Enable")};
const char *const kBattT35[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Scheduled Equalized Charge Interval")};
const char *const kBattT36[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Scheduled Equalized Charge Duration")};
const char *const kBattT37[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Time Test Mode")};
// Temperature compensation is spread over the table. The coefficient, the sensor choice and the
// nominal temperature are 0x200F to 0x2011, while the upper and lower limits are much later at
// 0x2092 and 0x2093.
const char *const kBattT38[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Temperature Compensation Coefficient")};
const char *const kBattT39[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Temperature Compensation Sensor")};
const char *const kBattT40[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Nominal Temperature")};
const char *const kBattT41[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Hibernation Enable")};
// This is 0x2015 of type 0x8004. In the system table 0x2015 is the condition of input DIN1, so the
// equipment type has to travel with the id wherever a setting is looked up.
const char *const kBattT42[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Charge Control")};
// The simple and the standard test are started by 0x2016 and 0x2017. The control of the short test
// is not next to them but at 0x203E, after the temperature limits.
const char *const kBattT43[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Simple Test Control")};
const char *const kBattT44[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Standard Test Control")};
// Enable, period and time of the short test are 0x2018 to 0x201A. Its end voltage is a separate
// setting at 0x2040.
const char *const kBattT45[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Short Test Enable")};
const char *const kBattT46[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Short Test Period")};
const char *const kBattT47[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Short Test Time")};
const char *const kBattT48[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("AC Fail Test Enable")};
const char *const kBattT49[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Scheduled Test Enable")};
const char *const kBattT50[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Scheduled Test Period")};
// The general end conditions of a test are four settings in two places: voltage 0x2020 and
// capacity 0x2021 here, temperature 0x2051 and time 0x2053 later. The first three show a decimal,
// the time does not. Short and simple tests have end voltages of their own.
const char *const kBattT51[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Test End Voltage")};
const char *const kBattT52[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Test End Capacity")};
// The times of the curve's points 1 to 11 have the ids 0x2021 + n, from 0x2022 to 0x202C. The
// texts for points 1 to 10 are used a second time for the ids 0x2202 to 0x220B, so point 1 is
// shown under the same name for 0x2022 and for 0x2202.
const char *const kBattT53[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Discharge Curve Point 1 Time")};
const char *const kBattT54[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Discharge Curve Point 2 Time")};
const char *const kBattT55[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Discharge Curve Point 3 Time")};
const char *const kBattT56[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Discharge Curve Point 4 Time")};
const char *const kBattT57[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Discharge Curve Point 5 Time")};
const char *const kBattT58[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Discharge Curve Point 6 Time")};
const char *const kBattT59[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Discharge Curve Point 7 Time")};
const char *const kBattT60[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Discharge Curve Point 8 Time")};
const char *const kBattT61[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Discharge Curve Point 9 Time")};
const char *const kBattT62[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Discharge Curve Point 10 Time")};
const char *const kBattT63[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Discharge Curve Point 11 Time")};
// The BLVD settings follow the pattern of the LLVD ones without a fixed offset. Enable, mode,
// voltage and time are 0x202E to 0x2031, then capacity and connection voltage follow at 0x2035 and
// 0x2036. In the LLVD block the connection voltage comes before the time.
const char *const kBattT64[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("BLVD Enable")};
const char *const kBattT65[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("BLVD Mode")};
const char *const kBattT66[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("BLVD Voltage")};
const char *const kBattT67[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("BLVD Time")};
const char *const kBattT68[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("BLVD Capacity")};
const char *const kBattT69[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("BLVD Connection Voltage")};
// The four temperature limits go from the top down: very high 0x2037, high 0x2038, low 0x2039 and
// very low 0x203A. The alarms of these names are 0x2A1F, 0x02BF, 0x02C0 and 0x2A20, so the alarm
// id cannot be reached from the id of its limit.
const char *const kBattT70[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Very High Temperature Alarm Threshold")};
const char *const kBattT71[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("High Temperature Alarm Threshold")};
const char *const kBattT72[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Low Temperature Alarm Threshold")};
const char *const kBattT73[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Very Low Temperature Alarm Threshold")};
const char *const kBattT74[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Charge Efficiency")};
const char *const kBattT75[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Short Test Control")};
const char *const kBattT76[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Short Test End Voltage")};
const char *const kBattT77[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Batt Test Elapse")};
const char *const kBattT78[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Charge Overcurrent Alarm Threshold")};
// A choice without a decimal, 0x2044. The voltage that goes with the same protection by name is
// 0x2050, which shows one.
const char *const kBattT79[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Very High Temperature Protection Mode")};
// The switch from float to equalized charge has a current coefficient 0x2047, a capacity
// percentage 0x2048 and a current duration 0x204C. The way back has a coefficient 0x2049 and a
// duration 0x204A. The maximum duration, 0x204B, lies between the two durations, so the names and
// not the ids show which direction a setting belongs to.
const char *const kBattT80[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Float to Equalized Charge Current Coefficient")};
const char *const kBattT81[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Float to Equalized Charge Capacity Percent")};
const char *const kBattT82[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Equalized to Float Charge Current Coefficient")};
const char *const kBattT83[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Equalized to Float Charge Current Duration")};
const char *const kBattT84[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Equalized Charge Maximum Duration")};
const char *const kBattT85[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Float to Equalized Charge Current Duration")};
const char *const kBattT86[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Low Capacity Alarm Threshold")};
const char *const kBattT87[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Simple Test Time")};
const char *const kBattT88[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Very High Temperature Protection Voltage")};
const char *const kBattT89[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Test End Temperature")};
const char *const kBattT90[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Current Imbalance Alarm Threshold")};
const char *const kBattT91[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Test End Time")};
// The control of BLVD, 0x2056, is away from its settings at 0x202E to 0x2036, and the delay time
// is further still at 0x211C.
const char *const kBattT92[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("BLVD Control")};
const char *const kBattT93[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Automatic Equalized Charge Enable")};
// An end voltage for one cell, with one decimal. The number of cells is the next id, 0x205B, and
// is a whole number.
const char *const kBattT94[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Battery Test Cell End Voltage")};
const char *const kBattT95[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Battery Cell Num")};
const char *const kBattT96[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Reset Capacity")};
const char *const kBattT97[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Scheduled Test Start Time")};
const char *const kBattT98[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("High Temp Off")};
const char *const kBattT99[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Annual Battery Tests")};
// Planned test n is 0x2069 + n, from 0x206A to 0x206F for six tests. The id before the run,
// 0x2069, is the setting for annual tests and not a test time.
const char *const kBattT100[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Planned Test Time 1")};
const char *const kBattT101[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Planned Test Time 2")};
const char *const kBattT102[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Planned Test Time 3")};
const char *const kBattT103[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Planned Test Time 4")};
const char *const kBattT104[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Planned Test Time 5")};
const char *const kBattT105[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Planned Test Time 6")};
const char *const kBattT106[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Mains Recovery Equalized Charge Enable")};
const char *const kBattT107[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Installation Time")};
const char *const kBattT108[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("AC Power Failure Duration")};
const char *const kBattT109[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Clear Test Log")};
const char *const kBattT110[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Voltage Imbalance Detection Mode")};
// The cell imbalance limit is 0x2090 and the limit for voltage imbalance 0x20FC. The detection
// mode at 0x208F precedes the first of them, so the two limits should not be mistaken for one
// another on the strength of their names.
const char *const kBattT111[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Cell Imbalance Alarm Threshold")};
const char *const kBattT112[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Temperature Compensation Upper Threshold")};
const char *const kBattT113[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Temperature Compensation Lower Threshold")};
const char *const kBattT114[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Constant Current Test Enable")};
const char *const kBattT115[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Constant Test Current")};
// States how many points the curve has, at 0x20A1, directly before the currents. The tables hold
// names for 20 points, so a point number above 20 would have no text and no row here.
const char *const kBattT116[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Discharge Curve Point Quantity")};
// The currents of all 20 points form one gapless run: point n is 0x20A1 + n, from 0x20A2 to
// 0x20B5. The times have no such run, being split after point 11. For point 12 the current is
// 0x20AD and the time 0x20B6.
const char *const kBattT117[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Discharge Curve Point 1 Current")};
const char *const kBattT118[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Discharge Curve Point 2 Current")};
const char *const kBattT119[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Discharge Curve Point 3 Current")};
const char *const kBattT120[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Discharge Curve Point 4 Current")};
const char *const kBattT121[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Discharge Curve Point 5 Current")};
const char *const kBattT122[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Discharge Curve Point 6 Current")};
const char *const kBattT123[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Discharge Curve Point 7 Current")};
const char *const kBattT124[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Discharge Curve Point 8 Current")};
const char *const kBattT125[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Discharge Curve Point 9 Current")};
const char *const kBattT126[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Discharge Curve Point 10 Current")};
const char *const kBattT127[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Discharge Curve Point 11 Current")};
const char *const kBattT128[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Discharge Curve Point 12 Current")};
const char *const kBattT129[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Discharge Curve Point 13 Current")};
const char *const kBattT130[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Discharge Curve Point 14 Current")};
const char *const kBattT131[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Discharge Curve Point 15 Current")};
const char *const kBattT132[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Discharge Curve Point 16 Current")};
const char *const kBattT133[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Discharge Curve Point 17 Current")};
const char *const kBattT134[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Discharge Curve Point 18 Current")};
const char *const kBattT135[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Discharge Curve Point 19 Current")};
const char *const kBattT136[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Discharge Curve Point 20 Current")};
// Times of points 12 to 20, which are 0x20AA + n: point 12 gives 0x20B6 and point 20 gives 0x20BE.
// Up to point 11 the rule is 0x2021 + n, so code that walks the curve needs both formulas and has
// to change over between 11 and 12.
const char *const kBattT137[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Discharge Curve Point 12 Time")};
const char *const kBattT138[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Discharge Curve Point 13 Time")};
const char *const kBattT139[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Discharge Curve Point 14 Time")};
const char *const kBattT140[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Discharge Curve Point 15 Time")};
const char *const kBattT141[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Discharge Curve Point 16 Time")};
const char *const kBattT142[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Discharge Curve Point 17 Time")};
const char *const kBattT143[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Discharge Curve Point 18 Time")};
const char *const kBattT144[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Discharge Curve Point 19 Time")};
const char *const kBattT145[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Discharge Curve Point 20 Time")};
// End voltage of the simple test, 0x20BF, directly after the last curve time. The run of curve ids
// thus ends without a gap, and counting one too far would hit this setting.
const char *const kBattT146[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Simple Test End Voltage")};
const char *const kBattT147[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Fast Charge Control")};
const char *const kBattT148[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Fast Charge Limiting Coefficient")};
// Battery n is 0x20CF + n, from 0x20D0 to 0x20DB for the twelve batteries. The number of strings
// is a different setting, 0x211D.
const char *const kBattT149[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Battery1 Connected")};
const char *const kBattT150[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Battery2 Connected")};
const char *const kBattT151[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Battery3 Connected")};
const char *const kBattT152[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Battery4 Connected")};
const char *const kBattT153[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Battery5 Connected")};
const char *const kBattT154[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Battery6 Connected")};
const char *const kBattT155[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Battery7 Connected")};
const char *const kBattT156[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Battery8 Connected")};
const char *const kBattT157[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Battery9 Connected")};
const char *const kBattT158[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Battery10 Connected")};
const char *const kBattT159[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Battery11 Connected")};
const char *const kBattT160[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Battery12 Connected")};
const char *const kBattT161[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Voltage Imbalance Alarm Threshold")};
// The charge status has a period, 0x20FE, and no enable row. The three records after it have both,
// with the enable at an even id and the period one above: 0x2110 and 0x2111 for the temperature,
// 0x2112 and 0x2113 for the current, 0x2114 and 0x2115 for the capacity.
const char *const kBattT162[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Battery Charge Status Performance Period")};
const char *const kBattT163[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Battery Temperature Performance Enable")};
const char *const kBattT164[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Battery Temperature Performance Period")};
const char *const kBattT165[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Total Current Performance Enable")};
const char *const kBattT166[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Total Current Performance Period")};
const char *const kBattT167[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Remaining Capacity Percent  Performance Enable")};
const char *const kBattT168[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Remaining Capacity Percent  Performance Period")};
const char *const kBattT169[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("BLVD Delay Time")};
const char *const kBattT170[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Battery String Quantity")};
// The two delays before a test have the ids 0x21E0 and 0x21E1 and no unit. They come between the
// second rated capacity row and the repeated curve times.
const char *const kBattT171[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("AC Recover Test Delay")};
const char *const kBattT172[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Boost Finished Test Delay")};
// The alarm names of the battery group start here. Each of them is used by one alarm row, and the
// rows take them in the order of their numbers.
const char *const kBattT173[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Battery High Temperature")};
const char *const kBattT174[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Battery Low Temperature")};
// Sensor 1 missing is 0x277A and sensor 2 missing is 0x277C. The faults of the two sensors are
// 0x2A2C and 0x29E0, so neither the spacing nor the order of the ids is the same in the two pairs.
const char *const kBattT175[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Battery Temperature Sensor 1 Missing")};
const char *const kBattT176[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Battery Temperature Sensor 2 Missing")};
const char *const kBattT177[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Battery Temperature Sensor 1 Fault")};
const char *const kBattT178[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Battery Temperature Sensor 2 Fault")};
// States such as equalized charging, discharging and testing are in the alarm table next to real
// faults. An entry in this list is therefore not by itself a sign that something is broken.
const char *const kBattT179[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Battery Equalized Charging")};
const char *const kBattT180[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("BLVD Disconnected")};
const char *const kBattT181[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Battery Equalized Charging Protection")};
const char *const kBattT182[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("BLVD Warning")};
const char *const kBattT183[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Battery Discharging")};
const char *const kBattT184[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Battery Temperature Compensation Activated")};
const char *const kBattT185[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Battery Not Detected")};
const char *const kBattT186[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Battery Reversely Connection")};
const char *const kBattT187[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Battery Very High Temperature")};
const char *const kBattT188[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Battery Very Low Temperature")};
const char *const kBattT189[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Battery Forcibly Connection")};
const char *const kBattT190[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Battery Test Cancelled")};
const char *const kBattT191[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Battery Current Imbalance")};
const char *const kBattT192[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Battery Charge Overcurrent")};
const char *const kBattT193[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Low Battery Capacity")};
const char *const kBattT194[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Battery Breaker Trip")};
const char *const kBattT195[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Battery Undervoltage")};
const char *const kBattT196[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Battery Testing")};
const char *const kBattT197[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Battery Test Negative")};
const char *const kBattT198[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("AC Phase Fail Batt Charge")};
const char *const kBattT199[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("AC Phase Fail Batt Disch")};

// Holds 182 rows for type 0x8004. The long name is null and the data type 0 in all of them, so
// there is one name per signal and no row overrides its descriptor's type. As with the system, a
// row here is one of the two conditions for a persisted setting to be registered as an item.
// Several texts serve two ids, so a row must be found by id and not by its name.
const CfgItemDesc kBattItems[] = {
    {0x1001, kBattT0, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x1002, kBattT1, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x1003, kBattT2, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x1004, kBattT3, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x1005, kBattT4, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x1006, kBattT5, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x1007, kBattT6, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x1008, kBattT7, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x1029, kBattT8, nullptr, nullptr, nullptr, 0, kBattT9, nullptr, 0, 1},
    {0x1052, kBattT10, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x1053, kBattT11, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x1054, kBattT12, nullptr, nullptr, nullptr, 0, kBattT13, nullptr, 0, 1},
    {0x1055, kBattT14, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x1060, kBattT15, nullptr, nullptr, nullptr, 0, kBattT16, nullptr, 0, 1},
    {0x10BF, kBattT17, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x10C0, kBattT18, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x10CA, kBattT14, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x10D1, kBattT19, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x10D2, kBattT20, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x10D3, kBattT21, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x10D4, kBattT22, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x10D5, kBattT23, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x10D6, kBattT24, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x10D7, kBattT25, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x10F1, kBattT26, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x10F5, kBattT27, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x10F9, kBattT28, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2002, kBattT29, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x2006, kBattT30, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x2007, kBattT31, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x2009, kBattT32, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x200A, kBattT33, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x200B, kBattT34, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x200C, kBattT35, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x200D, kBattT36, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x200E, kBattT37, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x200F, kBattT38, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x2010, kBattT39, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2011, kBattT40, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x2013, kBattT41, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2015, kBattT42, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2016, kBattT43, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2017, kBattT44, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2018, kBattT45, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2019, kBattT46, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x201A, kBattT47, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x201B, kBattT48, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x201C, kBattT49, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x201E, kBattT50, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2020, kBattT51, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x2021, kBattT52, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x2022, kBattT53, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x2023, kBattT54, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x2024, kBattT55, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x2025, kBattT56, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x2026, kBattT57, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x2027, kBattT58, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x2028, kBattT59, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x2029, kBattT60, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x202A, kBattT61, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x202B, kBattT62, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x202C, kBattT63, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x202E, kBattT64, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x202F, kBattT65, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2030, kBattT66, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x2031, kBattT67, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2035, kBattT68, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x2036, kBattT69, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x2037, kBattT70, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x2038, kBattT71, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x2039, kBattT72, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x203A, kBattT73, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x203D, kBattT74, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x203E, kBattT75, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2040, kBattT76, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x2041, kBattT77, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2043, kBattT78, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x2044, kBattT79, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2047, kBattT80, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x2048, kBattT81, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x2049, kBattT82, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x204A, kBattT83, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x204B, kBattT84, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x204C, kBattT85, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x204E, kBattT86, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x204F, kBattT87, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2050, kBattT88, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x2051, kBattT89, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x2052, kBattT90, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x2053, kBattT91, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2056, kBattT92, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2057, kBattT93, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x205A, kBattT94, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x205B, kBattT95, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x205C, kBattT96, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x205E, kBattT97, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2067, kBattT98, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2069, kBattT99, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x206A, kBattT100, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x206B, kBattT101, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x206C, kBattT102, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x206D, kBattT103, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x206E, kBattT104, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x206F, kBattT105, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2076, kBattT106, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2083, kBattT107, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2084, kBattT108, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x208C, kBattT109, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x208F, kBattT110, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2090, kBattT111, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x2092, kBattT112, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x2093, kBattT113, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x209E, kBattT114, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x209F, kBattT115, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x20A1, kBattT116, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x20A2, kBattT117, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x20A3, kBattT118, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x20A4, kBattT119, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x20A5, kBattT120, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x20A6, kBattT121, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x20A7, kBattT122, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x20A8, kBattT123, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x20A9, kBattT124, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x20AA, kBattT125, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x20AB, kBattT126, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x20AC, kBattT127, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x20AD, kBattT128, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x20AE, kBattT129, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x20AF, kBattT130, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x20B0, kBattT131, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x20B1, kBattT132, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x20B2, kBattT133, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x20B3, kBattT134, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x20B4, kBattT135, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x20B5, kBattT136, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x20B6, kBattT137, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x20B7, kBattT138, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x20B8, kBattT139, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x20B9, kBattT140, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x20BA, kBattT141, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x20BB, kBattT142, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x20BC, kBattT143, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x20BD, kBattT144, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x20BE, kBattT145, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x20BF, kBattT146, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x20C1, kBattT147, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x20C2, kBattT148, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x20D0, kBattT149, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x20D1, kBattT150, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x20D2, kBattT151, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x20D3, kBattT152, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x20D4, kBattT153, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x20D5, kBattT154, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x20D6, kBattT155, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x20D7, kBattT156, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x20D8, kBattT157, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x20D9, kBattT158, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x20DA, kBattT159, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x20DB, kBattT160, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x20FC, kBattT161, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x20FE, kBattT162, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2110, kBattT163, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2111, kBattT164, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2112, kBattT165, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2113, kBattT166, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2114, kBattT167, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2115, kBattT168, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x211C, kBattT169, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x211D, kBattT170, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x211E, kBattT29, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x21E0, kBattT171, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x21E1, kBattT172, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0},
    {0x2202, kBattT53, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x2203, kBattT54, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x2204, kBattT55, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x2205, kBattT56, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x2206, kBattT57, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x2207, kBattT58, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x2208, kBattT59, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x2209, kBattT60, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x220A, kBattT61, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
    {0x220B, kBattT62, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 1},
};
// The 27 alarms of the battery group, with one name each. The ids come from several ranges and are
// unsorted, for example 0x02BF, then 0x277A, then 0x2A2C, so a lookup has to compare row by row.
const CfgItemDesc kBattAlarms[] = {
    {0x02BF, kBattT173, nullptr},
    {0x02C0, kBattT174, nullptr},
    {0x277A, kBattT175, nullptr},
    {0x277C, kBattT176, nullptr},
    {0x2A2C, kBattT177, nullptr},
    {0x29E0, kBattT178, nullptr},
    {0x2A04, kBattT179, nullptr},
    {0x2777, kBattT180, nullptr},
    {0x2A05, kBattT181, nullptr},
    {0x2775, kBattT182, nullptr},
    {0x02E0, kBattT183, nullptr},
    {0x2A1E, kBattT184, nullptr},
    {0x2A29, kBattT185, nullptr},
    {0x2A2B, kBattT186, nullptr},
    {0x2A1F, kBattT187, nullptr},
    {0x2A20, kBattT188, nullptr},
    {0x2A2D, kBattT189, nullptr},
    {0x2A2E, kBattT190, nullptr},
    {0x2A2F, kBattT191, nullptr},
    {0x02C1, kBattT192, nullptr},
    {0x02C2, kBattT193, nullptr},
    {0x29E1, kBattT194, nullptr},
    {0x29E3, kBattT195, nullptr},
    {0x29EB, kBattT196, nullptr},
    {0x29EC, kBattT197, nullptr},
    {0x29ED, kBattT198, nullptr},
    {0x29EE, kBattT199, nullptr},
};

/* The type names, as the titles of the types' menus read; the intelligent air
 * conditioner and the battery cabinet (TCUX) by their own names. */
const char *const kType8002[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Rectifier")};
// The constants carry the type id in their names, which makes a wrong pairing in the type table
// easy to spot: kType8003 has to stand beside 0x8003. The group is 0x8003 and the single rectifier
// 0x8002, so the member has the lower id here.
const char *const kType8003[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Rectifier Group")};
const char *const kType8005[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Battery String")};
// One character short of the 20 that short names reach. A type has no second, longer name, so this
// abbreviation is what all users of the table see.
const char *const kType8014[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Batt. Cell Detector")};
// The group is 0x8018 and its member 0x8019, the reverse of the rectifiers, where the member comes
// first. Whether a type is a group cannot be told from the order of the ids.
const char *const kType8018[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("KAPH Group")};
const char *const kType8019[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("KAPH")};
// These two types are numbered from 0x9014, outside the 0x80xx range of the others. A test on the
// upper byte of the type id would leave them out.
const char *const kType9014[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Li-ion Battery Group")};
const char *const kType9015[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Li-ion Battery")};
const char *const kType8033[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("EFUSE")};
const char *const kType800B[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Temp. Control Group")};
// Also the type name in the fan group's own item group, so the menu title and the group agree as
// long as both point to this array.
const char *const kType800C[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Fan Group")};
const char *const kType8020[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Heater Device")};
const char *const kType8021[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("AC Air Conditioner")};
const char *const kType8009[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Int. AirCon")};
const char *const kType800F[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("TCU")};
const char *const kType8022[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Battery Cabinet")};
const char *const kType800A[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("AC Ammeter")};
const char *const kType8010[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("DC Ammeter")};
const char *const kType800E[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Diesel Generator")};
const char *const kType8023[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("TCUC")};
// The summary, 0x8011, and the single unit, 0x8012, are separate types with separate names.
const char *const kType8011[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("SSU Summary")};
const char *const kType8012[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("SSU")};

/* The alarms of a rectifier and of the fan group, named as their models' tables name them. */
const char *const kRectA0[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Rectifier Fault")};
// The names follow the row order of the alarm table below, which goes down from 0x0644 to 0x0642
// before it goes up. The number in the constant is the row and has no relation to the alarm id.
const char *const kRectA1[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Rect. Protection")};
const char *const kRectA2[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Rect. Comm. Failure")};
const char *const kRectA3[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Rect. Power Failure")};
const char *const kRectA4[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Rect. Overvoltage")};
const char *const kRectA5[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Rect. Phase Failure")};
const char *const kRectA6[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Rect Addr Abnormal")};
// Seven rows, of which only the id and the short name are filled. The rows give texts alone; the
// descriptors of the same alarms are joined to them in the rectifier's item group, so a row whose
// id has no descriptor would name an alarm that the type does not define.
const CfgItemDesc kRectAlarms[] = {
    {0x0644, kRectA0, nullptr},
    {0x0643, kRectA1, nullptr},
    {0x0642, kRectA2, nullptr},
    {0x0647, kRectA3, nullptr},
    {0x0648, kRectA4, nullptr},
    {0x064D, kRectA5, nullptr},
    {0x064E, kRectA6, nullptr},
};
// The constants count from 0 and the fans from 1, so kFanA0 is fan 1. The ids follow the fan
// number: fan n is 0x26E5 + n, up to 0x26E9 for fan 4.
const char *const kFanA0[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Fan 1 Fault")};
const char *const kFanA1[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Fan 2 Fault")};
const char *const kFanA2[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Fan 3 Fault")};
const char *const kFanA3[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Fan 4 Fault")};
// One row per fan for four fans. A fifth fan would need a text, a row and an alarm descriptor,
// while the count of the rows adjusts by itself.
const CfgItemDesc kFanAlarms[] = {
    {0x26E6, kFanA0, nullptr},
    {0x26E7, kFanA1, nullptr},
    {0x26E8, kFanA2, nullptr},
    {0x26E9, kFanA3, nullptr},
};

}  // namespace

// The values go in this order: type id and number of languages, type name, items, alarm texts,
// signal descriptors, alarm descriptors, with each table preceded by its count. A rectifier has
// alarms alone here, so the item and signal tables are null with a count of 0, and the counts are
// what keeps a loop from touching the null pointers. The seven texts and PSU_ALARM_NUM are
// independent counts, so a loop over one table must not use the other's.
const CfgItemGroup g_stRectCfgItems = {
    {0x8002, CFG_LANGUAGES}, kType8002, 0, nullptr, sizeof(kRectAlarms) / sizeof(kRectAlarms[0]), kRectAlarms,
    0, nullptr, PSU_ALARM_NUM, g_astPsuAlarms,
};

// Built like the rectifier's group, with alarm texts and alarm descriptors and no items or
// signals. Neither of these two groups is passed to the signal registration below, which could do
// nothing useful with an empty descriptor table.
const CfgItemGroup g_stFanCfgItems = {
    {0x800C, CFG_LANGUAGES}, kType800C, 0, nullptr, sizeof(kFanAlarms) / sizeof(kFanAlarms[0]), kFanAlarms,
    0, nullptr, TC_FAN_ALARM_COUNT, g_astFanAlarms,
};

// Fills all four tables. The item and alarm counts come from sizeof and follow the rows, whereas
// SYS_SIG_COUNT and SYS_ALARM_COUNT describe tables defined elsewhere. SYS_SIG_COUNT also sizes
// the static store of the system, so the registration loop and the store agree on the limit. Using
// another count here would either leave part of the store unused or cut the list short at the size
// of the store.
const CfgItemGroup g_stSysCfgItems = {
    {0x8001, CFG_LANGUAGES}, kSysTypeName, sizeof(kSysItems) / sizeof(kSysItems[0]), kSysItems,
    sizeof(kSysAlarms) / sizeof(kSysAlarms[0]), kSysAlarms, SYS_SIG_COUNT, g_astSysSigs,
    SYS_ALARM_COUNT, g_astSysAlarms,
};

// Joins the battery group's names with its descriptors in the same way as the system. The type id
// given here, 0x8004, is the one the registration passes on, so the signals are filed under
// whatever type this head states.
const CfgItemGroup g_stBattGroupCfgItems = {
    {0x8004, CFG_LANGUAGES}, kBattTypeName, sizeof(kBattItems) / sizeof(kBattItems[0]), kBattItems,
    sizeof(kBattAlarms) / sizeof(kBattAlarms[0]), kBattAlarms, BATT_GROUP_SIG_COUNT, g_astBattGroupSigs,
    BATT_GROUP_ALARM_COUNT, g_astBattGroupAlarms,
};

// One row for each of the 24 types named above. The dimension is fixed by IVRA_TYPE_NAME_ROWS: a
// row too many does not compile, but a row too few leaves entries with type id 0 and a null name
// at the end, so the constant has to change together with the list. The rows are grouped by kind
// and not sorted, 0x8009 coming after 0x8021, so a binary search would miss entries.
const CfgTypeName g_astCfgTypeNames[IVRA_TYPE_NAME_ROWS] = {
    {0x8001, kSysTypeName},
    {0x8002, kType8002},
    {0x8003, kType8003},
    {0x8004, kBattTypeName},
    {0x8005, kType8005},
    {0x8014, kType8014},
    {0x8018, kType8018},
    {0x8019, kType8019},
    {0x9014, kType9014},
    {0x9015, kType9015},
    {0x8033, kType8033},
    {0x800B, kType800B},
    {0x800C, kType800C},
    {0x8020, kType8020},
    {0x8021, kType8021},
    {0x8009, kType8009},
    {0x800F, kType800F},
    {0x8022, kType8022},
    {0x800A, kType800A},
    {0x8010, kType8010},
    {0x800E, kType800E},
    {0x8023, kType8023},
    {0x8011, kType8011},
    {0x8012, kType8012},
};

namespace {

/* The one signal group of a type, made from its descriptors once at start. */
template <u32 N>
struct SigGroupStore {
    // Both arrays have room for all N signals, because how many are samples and how many are
    // settings is known only once the descriptors have been read. Of 10 signals with 4 settings, 6
    // entries are used here and 4 in the other array. Together they never use more than N entries.
    CfgSigItem astSamples[N];
    // Entries beyond the count in the group stay zero from the static initialisation and are not
    // part of the registration.
    CfgSigItem astSets[N];
    // Points into the two arrays of the same store. Copying a store would leave the copy's group
    // pointing at the arrays of the original, so it has to be passed by pointer, as is done below.
    CfgSigGroup stGroup;
    // A list of pointers with a single element, because registration takes an array of groups and
    // a count. It points at the group in the same store.
    const CfgSigGroup *apstGroups[1];
};
// Static, so that the pointers handed to the module remain valid for the whole run; arrays on the
// stack of the registering function would be gone after it returns. Until registration has run,
// the store holds zero counts and null pointers. N is the number of the system's descriptors,
// which makes this a type of its own, different from the battery's store unless the counts happen
// to be equal.
SigGroupStore<SYS_SIG_COUNT> s_stSysGroup;
// Separate from the system's store, since both groups are registered one after the other and the
// second must not overwrite what the first has handed over.
SigGroupStore<BATT_GROUP_SIG_COUNT> s_stBattGroup;

/* Whether the type's item table describes the signal: one its users see and set. */
bool Described(const CfgItemGroup &stItems, u16 u16SigId)
{
    // A plain scan, since the item tables are not sorted by id. With a count of 0 the loop body
    // does not run, so a group whose item pointer is null is handled without a special case. The
    // id is compared alone, which is correct as long as the signal and the item table belong to
    // the same equipment type; the caller ensures this by taking both from one group.
    for (u32 i = 0; i < stItems.u32ItemCount; ++i) {
        if (stItems.pstItems[i].u16SigId == u16SigId) {
            // The first match decides, so a repeated id in the table would make no difference to
            // the answer.
            return true;
        }
    }
    // Reached for signals that have a descriptor but no row of names. They are still registered by
    // the caller, just without the item mark.
    return false;
}

// Turns the descriptors of one group into the form the configuration module takes: it sorts them
// into samples and settings in the static store, describes the two arrays in one group, and
// registers that under the type id of the item group. N is deduced from the store, so the array
// size cannot be given wrongly by a caller. The result is whatever the module returns, with 0 read
// as success by the entry point. Calling it again for the same store rewrites the entries in
// place.
template <u32 N>
u16 RegisterSigGroup(CIvraCfgModule *pCfg, const CfgItemGroup &stItems, SigGroupStore<N> *pstStore)
{
    // These serve as the next free index while the loop runs and as the final counts afterwards.
    // The order of the descriptors is kept within each of the two arrays.
    u16 u16Samples = 0;
    u16 u16Sets = 0;
    // Two limits apply: the number of descriptors and the size of the store. For the two calls in
    // use they are the same constant, so nothing is cut off. If a group ever had more descriptors
    // than N, the second test would stop the loop before it wrote past the arrays, and the
    // remaining signals would be left out without an error.
    for (u32 i = 0; i < stItems.u32SigDescCount && i < N; ++i) {
        const EquipSigDesc &stDesc = stItems.pstSigDescs[i];
        // The kind in the descriptor decides, not the id range. Everything that is not
        // SIG_KIND_SETTING goes to the samples, so a further kind added to the descriptors would
        // be registered as a sample unless it is handled here.
        if (stDesc.u8Kind == SIG_KIND_SETTING) {
            // The attribute pointer is untyped, and its real type depends on the kind. Reading it
            // as EquipSigSetAttr is right only inside this branch, after the kind has been found
            // to be a setting.
            const auto *pstAttr = static_cast<const EquipSigSetAttr *>(stDesc.pAttr);
            // Three conditions have to hold for a setting to count as an item: it has attributes,
            // they include the persist flag, and the item table describes it. The order matters,
            // as the null test guards the read of the flags and the table scan runs last, for
            // persisted settings only. The LLVD voltage, 0x2104, has a row in the system's table,
            // so it is an item if its descriptor has the persist flag; without the flag it is an
            // ordinary setting.
            const bool bItem = pstAttr != nullptr && (pstAttr->u16Flags & SIG_ATTR_PERSIST) != 0 &&
                               Described(stItems, stDesc.u16SigId);
            // The setting is stored whether or not it is an item; only the attribute differs,
            // being IVRA_CFG_ATTR_NMS_ITEM or 0. The cast is needed because the conditional yields
            // a type wider than u8, and braces refuse a narrowing conversion of a value not known
            // at compile time. The index moves on after the write, so the first setting lands in
            // slot 0.
            pstStore->astSets[u16Sets++] = {stDesc.u16SigId, stDesc.u8DataType,
                                            static_cast<u8>(bItem ? IVRA_CFG_ATTR_NMS_ITEM : 0u)};
        } else {
            // Samples get attribute 0 without a look at the item table, so a row of names for a
            // sample affects its display and not its registration.
            pstStore->astSamples[u16Samples++] = {stDesc.u16SigId, stDesc.u8DataType, 0};
        }
    }
    // Filled after the loop, since only now are the two counts final. With three samples and two
    // settings the group reads {3, samples, 2, settings}. If a type has no settings, the count is
    // 0 and the pointer still refers to the store's array.
    pstStore->stGroup = {u16Samples, pstStore->astSamples, u16Sets, pstStore->astSets};
    // Has to be set before the call below, which receives this list and follows the pointer in it.
    pstStore->apstGroups[0] = &pstStore->stGroup;
    // The type id comes from the same item group as the descriptors, so ids that mean different
    // things in two types, such as 0x2015, are filed under the right one. The 1 is the length of
    // the pointer list, not the number of signals.
    return pCfg->RegisterGroups(stItems.stHead.u16EquipTypeId, pstStore->apstGroups, 1);
}

}  // namespace

// Registers the signals of the system and of the battery group, the two types whose item groups
// have signal descriptors. It returns 0 when both registrations succeed and 1 otherwise, including
// for a null module. The stores are shared static data without a lock, so the call belongs to the
// start-up, from one thread.
u16 IvraCfgRegisterSigGroups(CIvraCfgModule *pCfg)
{
    // Tested before anything is built, so a null module leaves both stores untouched. The caller
    // gets the same 1 as for a failed registration and cannot tell the two apart.
    if (pCfg == nullptr) {
        return 1;
    }
    // The result is kept and not acted on at once, so that the battery group is registered even if
    // this call fails. Joining both calls with || in one expression would skip the second one
    // after an error in the first.
    const u16 u16Sys = RegisterSigGroup(pCfg, g_stSysCfgItems, &s_stSysGroup);
    // A failure here does not undo the registration of the system, which stays as it was made.
    const u16 u16Batt = RegisterSigGroup(pCfg, g_stBattGroupCfgItems, &s_stBattGroup);
    // Reduces the two results to one flag. Results of 0 and 0 give 0, while 0 and 5 give 1, as do
    // 5 and 0; the module's own code and the type that failed are not passed on.
    return (u16Sys != 0 || u16Batt != 0) ? 1 : 0;
}
