/*
 * The product's time zones. A row's offset code is 48 + 4 x its UTC offset
 * in hours; its rule is the daylight-saving record the time manager hands to
 * the platform when daylight saving is on (all zero for a zone without).
 * Rules: the start is local standard time, the end local daylight time; rule
 * type 2 counts the week-th weekday from the first of the month, type 3 the
 * last weekday on or before the given day.
 *
 * The zone names in the eight languages other than English belong to the
 * LCD text tables; until those exist every language shows the English name.
 */
#include "ivra_time_zones.h"

// Expands one literal into nine comma-separated copies, so an array initialised with it and no
// bound gets nine elements. A comma inside the quotes, as in "International Date Line,West", stays
// part of the literal and does not split the argument. To give one zone real translations, replace
// the macro in that zone's array with nine separate strings; the other zones are not affected.
#define IN_EVERY_LANGUAGE(text) text, text, text, text, text, text, text, text, text

namespace {

// Builds the time part of a rule. The date alone is not the changeover day: the rule type, week
// and weekday that follow in the record turn it into one. In this table the day is 1 wherever the
// type is 2 and the last day of the month wherever it is 3. The years are 2000 and 2099 in every
// record, so they do not tell one rule from another.
constexpr SysTime At(u16 u16Year, u8 u8Month, u8 u8Day, u8 u8Hour, u8 u8Minute)
{
    // The values go in by position, so this line depends on the member order of SysTime. Braces
    // also reject a narrowing conversion, and the last three members are zero in every time built
    // here.
    return SysTime{u16Year, u8Month, u8Day, u8Hour, u8Minute, 0, 0, 0};
}

// The record leaves this program's own code for the platform, so its size has to stay fixed. A
// member added, removed or padded differently stops the build here. Two members of equal size that
// change places would pass this check, yet every positional initialiser below would then fill the
// wrong one.
static_assert(sizeof(TzDstInfo) == 72, "the daylight-saving record is 72 bytes");

// One shared record for all rows without a rule. Because those rows point here, the rule pointer
// of every row in the table refers to a real object and none is null. An edit to this record would
// reach all of those zones at once.
const TzDstInfo kNoDst = {};

/* Daylight-saving rules: name, start and end (year, month, day, hh, mm), shift, rule types, weeks and weekdays. */
const TzDstInfo kDst4   = {"Alaska",                  At(2000,  3,  1,  2,  0), At(2099, 11,  1,  2,  0), 3600, 2, 2, 2, 0, 1, 0};
// The six numbers after the shift are start type, end type, start week, start weekday, end week,
// end weekday: both types come first, then a week and weekday pair for each side. Here 2, 3, 1, 0,
// 1, 0 means from the first Sunday of April to the last Sunday on or before 31 October. In 2024
// that gives 7 April and 27 October.
const TzDstInfo kDst5   = {"Tijuana",                 At(2000,  4,  1,  2,  0), At(2099, 10, 31,  2,  0), 3600, 2, 3, 1, 0, 1, 0};
// From the second Sunday of March to the first Sunday of November, which is 10 March and 3
// November in 2024. The two 02:00 values are on different clocks: at UTC -8 the start falls at
// 10:00 UTC, while the end, read on the daylight clock at UTC -7, falls at 09:00 UTC.
const TzDstInfo kDst6   = {"America",                 At(2000,  3,  1,  2,  0), At(2099, 11,  1,  2,  0), 3600, 2, 2, 2, 0, 1, 0};
// Same dates and hours as the Tijuana rule, but at UTC -7. The hours are local, so one set of
// values serves zones with different offsets, and each zone changes over at its own UTC instant.
const TzDstInfo kDst7   = {"Chihuahuan",              At(2000,  4,  1,  2,  0), At(2099, 10, 31,  2,  0), 3600, 2, 3, 1, 0, 1, 0};
// The name inside a rule is separate from the names in the table row: this record says "Canada",
// while zone 8 is listed as "Mountain Standard Time". Match a rule to its zone by the number in
// the identifier, not by the text.
const TzDstInfo kDst8   = {"Canada",                  At(2000,  3,  1,  2,  0), At(2099, 11,  1,  2,  0), 3600, 2, 2, 2, 0, 1, 0};
const TzDstInfo kDst12  = {"MidAmerica",              At(2000,  3,  1,  2,  0), At(2099, 11,  1,  2,  0), 3600, 2, 2, 2, 0, 1, 0};
// Central Time (kDst12) has the same offset but changes over in March and November, whereas this
// rule runs from the first Sunday of April to the last Sunday of October. The two records cannot
// be merged.
const TzDstInfo kDst93  = {"Mexico City",             At(2000,  4,  1,  2,  0), At(2099, 10, 31,  2,  0), 3600, 2, 3, 1, 0, 1, 0};
const TzDstInfo kDst15  = {"EastdAmerica",            At(2000,  3,  1,  2,  0), At(2099, 11,  1,  2,  0), 3600, 2, 2, 2, 0, 1, 0};
const TzDstInfo kDst18  = {"Atlantic",                At(2000,  3,  1,  2,  0), At(2099, 11,  1,  2,  0), 3600, 2, 2, 2, 0, 1, 0};
// The start month is later than the end month, so daylight time runs across the new year: from 13
// October 2024 to 9 March 2025, for example. Code that tests for a date between start and end must
// allow for this order. The end at 00:00 daylight time sets the clock back to 23:00 on the
// Saturday. The row of zone 21 has flag 0 although it points to this rule, so the flag cannot be
// derived from the pointer.
const TzDstInfo kDst21  = {"Santiago",                At(2000, 10,  1,  0,  0), At(2099,  3,  1,  0,  0), 3600, 2, 2, 2, 0, 2, 0};
// The only rule with a minute other than zero. At the start the clock goes from 00:01 to 01:01; at
// the end it goes from 00:01 back to 23:01 of the day before, so the local date changes twice that
// night.
const TzDstInfo kDst23  = {"Newfoundland",            At(2000,  3,  1,  0,  1), At(2099, 11,  1,  0,  1), 3600, 2, 2, 2, 0, 1, 0};
const TzDstInfo kDst24  = {"Brasilia",                At(2000, 10,  1,  0,  0), At(2099,  2,  1,  0,  0), 3600, 2, 2, 3, 0, 5, 0};
// Runs across the new year, from the first Sunday of October to the second Sunday of March. The
// week numbers of the two sides differ, so they must not be copied from one to the other.
const TzDstInfo kDst28  = {"Montevideo",              At(2000, 10,  1,  2,  0), At(2099,  3,  1,  2,  0), 3600, 2, 2, 1, 0, 2, 0};
// Weekday 6 is Saturday, the day before weekday 0. At UTC -3 the start at 22:00 on Saturday 30
// March 2024 is 01:00 UTC on Sunday 31 March, the same instant at which the European rules below
// begin. The end at 23:00 is read at UTC -2 and is also 01:00 UTC.
const TzDstInfo kDst96  = {"Greenland",               At(2000,  3, 31, 22,  0), At(2099, 10, 31, 23,  0), 3600, 3, 3, 1, 6, 1, 6};
// Local standard time is UTC here, so the start is 01:00 UTC; the end at 02:00 daylight time is
// 01:00 UTC as well. Type 3 with day 31 picks the last Sunday of the month, which in 2024 is 31
// March and 27 October. Lisbon and London repeat these values under their own names.
const TzDstInfo kDst32  = {"Dublin",                  At(2000,  3, 31,  1,  0), At(2099, 10, 31,  2,  0), 3600, 3, 3, 1, 0, 1, 0};
const TzDstInfo kDst98  = {"Lisbon",                  At(2000,  3, 31,  1,  0), At(2099, 10, 31,  2,  0), 3600, 3, 3, 1, 0, 1, 0};
const TzDstInfo kDst99  = {"London",                  At(2000,  3, 31,  1,  0), At(2099, 10, 31,  2,  0), 3600, 3, 3, 1, 0, 1, 0};
// The first of fourteen records, down to Sarajevo, that differ only in their name. The start at
// 02:00 standard time and the end at 03:00 daylight time are both 01:00 UTC, so these zones change
// together with Dublin and London. A change to the common rule has to be made in each of the
// fourteen.
const TzDstInfo kDst36  = {"Amsterdam",               At(2000,  3, 31,  2,  0), At(2099, 10, 31,  3,  0), 3600, 3, 3, 1, 0, 1, 0};
const TzDstInfo kDst100 = {"Berlin",                  At(2000,  3, 31,  2,  0), At(2099, 10, 31,  3,  0), 3600, 3, 3, 1, 0, 1, 0};
const TzDstInfo kDst101 = {"Rome",                    At(2000,  3, 31,  2,  0), At(2099, 10, 31,  3,  0), 3600, 3, 3, 1, 0, 1, 0};
const TzDstInfo kDst102 = {"Stockholm",               At(2000,  3, 31,  2,  0), At(2099, 10, 31,  3,  0), 3600, 3, 3, 1, 0, 1, 0};
const TzDstInfo kDst103 = {"Vienna",                  At(2000,  3, 31,  2,  0), At(2099, 10, 31,  3,  0), 3600, 3, 3, 1, 0, 1, 0};
const TzDstInfo kDst37  = {"Belgrade",                At(2000,  3, 31,  2,  0), At(2099, 10, 31,  3,  0), 3600, 3, 3, 1, 0, 1, 0};
const TzDstInfo kDst104 = {"Budapest",                At(2000,  3, 31,  2,  0), At(2099, 10, 31,  3,  0), 3600, 3, 3, 1, 0, 1, 0};
const TzDstInfo kDst105 = {"Prague",                  At(2000,  3, 31,  2,  0), At(2099, 10, 31,  3,  0), 3600, 3, 3, 1, 0, 1, 0};
const TzDstInfo kDst106 = {"Copenhagen",              At(2000,  3, 31,  2,  0), At(2099, 10, 31,  3,  0), 3600, 3, 3, 1, 0, 1, 0};
const TzDstInfo kDst107 = {"Paris",                   At(2000,  3, 31,  2,  0), At(2099, 10, 31,  3,  0), 3600, 3, 3, 1, 0, 1, 0};
const TzDstInfo kDst108 = {"Warsaw",                  At(2000,  3, 31,  2,  0), At(2099, 10, 31,  3,  0), 3600, 3, 3, 1, 0, 1, 0};
const TzDstInfo kDst38  = {"Brussels",                At(2000,  3, 31,  2,  0), At(2099, 10, 31,  3,  0), 3600, 3, 3, 1, 0, 1, 0};
const TzDstInfo kDst92  = {"Madrid",                  At(2000,  3, 31,  2,  0), At(2099, 10, 31,  3,  0), 3600, 3, 3, 1, 0, 1, 0};
const TzDstInfo kDst39  = {"Sarajevo",                At(2000,  3, 31,  2,  0), At(2099, 10, 31,  3,  0), 3600, 3, 3, 1, 0, 1, 0};
// The one zone at UTC +1 with a southern rule: it starts on the first Sunday of September and ends
// on the first Sunday of April of the next year. It therefore cannot share the values of the
// records above.
const TzDstInfo kDst47  = {"Windhoek",                At(2000,  9,  1,  2,  0), At(2099,  4,  1,  2,  0), 3600, 2, 2, 1, 0, 1, 0};
// Weekday 5 is Friday. The clock goes forward at 00:00 on the last Friday of March and back at
// 01:00 daylight time on the last Friday of October. That second change returns it to 00:00 of the
// same day, so the date does not step back.
const TzDstInfo kDst41  = {"Amman",                   At(2000,  3, 31,  0,  0), At(2099, 10, 31,  1,  0), 3600, 3, 3, 1, 5, 1, 5};
// Here the end is at 00:00 daylight time, so the clock returns to 23:00 on the Saturday and the
// last hour of that day occurs twice. The rule for Amman ends at 01:00 and has no such step.
const TzDstInfo kDst109 = {"Beirut",                  At(2000,  3, 31,  0,  0), At(2099, 10, 31,  0,  0), 3600, 3, 3, 1, 0, 1, 0};
// Both sides count from the first of the month: the first Friday of April and the first Friday of
// November. In 2024 these are 5 April and 1 November; a weekday that falls on the first itself
// counts as week 1.
const TzDstInfo kDst110 = {"Damascus",                At(2000,  4,  1,  0,  0), At(2099, 11,  1,  0,  0), 3600, 2, 2, 1, 5, 1, 5};
// At UTC +2 the start at 03:00 and the end at 04:00 daylight time are both 01:00 UTC, the same
// instant as for the UTC +1 group one hour earlier on the clock. Istanbul, Helsinki and Athens
// have the same values.
const TzDstInfo kDst111 = {"Kyiv",                    At(2000,  3, 31,  3,  0), At(2099, 10, 31,  4,  0), 3600, 3, 3, 1, 0, 1, 0};
const TzDstInfo kDst112 = {"Istanbul",                At(2000,  3, 31,  3,  0), At(2099, 10, 31,  4,  0), 3600, 3, 3, 1, 0, 1, 0};
const TzDstInfo kDst44  = {"Helsinki",                At(2000,  3, 31,  3,  0), At(2099, 10, 31,  4,  0), 3600, 3, 3, 1, 0, 1, 0};
// Type 3 looks back from the given day, so that day has to be the last one of its month: 30 for
// April and September, not 31. In 2024 the rule gives Friday 26 April and Friday 27 September.
const TzDstInfo kDst45  = {"Cairo",                   At(2000,  4, 30,  0,  0), At(2099,  9, 30,  0,  0), 3600, 3, 3, 1, 5, 1, 5};
// One hour earlier than Helsinki and Athens at the same offset: 02:00 standard time at UTC +2 is
// 00:00 UTC, not 01:00 UTC.
const TzDstInfo kDst46  = {"Minsk",                   At(2000,  3, 31,  2,  0), At(2099, 10, 31,  3,  0), 3600, 3, 3, 1, 0, 1, 0};
const TzDstInfo kDst48  = {"Athens",                  At(2000,  3, 31,  3,  0), At(2099, 10, 31,  4,  0), 3600, 3, 3, 1, 0, 1, 0};
// The two sides use different rule types. The start looks back from 31 March to the last Friday,
// the end counts forward to the second Sunday of September. In 2024 that is 29 March and 8
// September, since 1 September is itself the first Sunday. The row of zone 49 keeps this rule
// while its flag is 0.
const TzDstInfo kDst49  = {"Jerusalem",               At(2000,  3, 31,  2,  0), At(2099,  9,  1,  2,  0), 3600, 3, 2, 1, 5, 2, 0};
// The hours follow the local clock and not the common European instant: 02:00 at UTC +3 is 23:00
// UTC on the Saturday. St. Petersburg and Volgograd have the same values.
const TzDstInfo kDst53  = {"Moscow",                  At(2000,  3, 31,  2,  0), At(2099, 10, 31,  3,  0), 3600, 3, 3, 1, 0, 1, 0};
const TzDstInfo kDst113 = {"St. Petersburg",          At(2000,  3, 31,  2,  0), At(2099, 10, 31,  3,  0), 3600, 3, 3, 1, 0, 1, 0};
const TzDstInfo kDst114 = {"Volgograd",               At(2000,  3, 31,  2,  0), At(2099, 10, 31,  3,  0), 3600, 3, 3, 1, 0, 1, 0};
// Start and end fall on different weekdays: the third Sunday of March and the third Tuesday of
// September. In 2024 both happen to be the 17th.
const TzDstInfo kDst55  = {"Tehran",                  At(2000,  3,  1,  0,  0), At(2099,  9,  1,  0,  0), 3600, 2, 2, 3, 0, 3, 2};
const TzDstInfo kDst57  = {"Yerevan",                 At(2000,  3, 31,  2,  0), At(2099, 10, 31,  3,  0), 3600, 3, 3, 1, 0, 1, 0};
// The hours are 04:00 and 05:00, unlike Yerevan at the same offset, which uses 02:00 and 03:00. At
// UTC +4 and +5 respectively they are both 00:00 UTC.
const TzDstInfo kDst58  = {"Baku",                    At(2000,  3, 31,  4,  0), At(2099, 10, 31,  5,  0), 3600, 3, 3, 1, 0, 1, 0};
// The record of zone 67. Its name matches the short name kShort67 and not the long name
// "Alma-Ata", and it is a separate literal, so changing one leaves the other as it was.
const TzDstInfo kDst67  = {"ALMT",                    At(2000,  3, 31,  2,  0), At(2099, 10, 31,  3,  0), 3600, 3, 3, 1, 0, 1, 0};
const TzDstInfo kDst119 = {"Novosibirsk",             At(2000,  3, 31,  2,  0), At(2099, 10, 31,  3,  0), 3600, 3, 3, 1, 0, 1, 0};
const TzDstInfo kDst76  = {"CCT",                     At(2000,  3, 31,  2,  0), At(2099, 10, 31,  3,  0), 3600, 3, 3, 1, 0, 1, 0};
const TzDstInfo kDst79  = {"JST",                     At(2000,  3, 31,  2,  0), At(2099, 10, 31,  3,  0), 3600, 3, 3, 1, 0, 1, 0};
// From the first Sunday of October across the new year to the first Sunday of April. The end is
// 03:00 on the daylight clock, which is 02:00 standard time, so both changes come at the same
// standard hour. Hobart, Melbourne, Sydney and Canberra use the same values at UTC +10.
const TzDstInfo kDst80  = {"Adelaide",                At(2000, 10,  1,  2,  0), At(2099,  4,  1,  3,  0), 3600, 2, 2, 1, 0, 1, 0};
const TzDstInfo kDst125 = {"Vladivostok",             At(2000,  3, 31,  2,  0), At(2099, 10, 31,  3,  0), 3600, 3, 3, 1, 0, 1, 0};
const TzDstInfo kDst85  = {"Hobart",                  At(2000, 10,  1,  2,  0), At(2099,  4,  1,  3,  0), 3600, 2, 2, 1, 0, 1, 0};
const TzDstInfo kDst126 = {"Melbourne",               At(2000, 10,  1,  2,  0), At(2099,  4,  1,  3,  0), 3600, 2, 2, 1, 0, 1, 0};
const TzDstInfo kDst127 = {"Sydney",                  At(2000, 10,  1,  2,  0), At(2099,  4,  1,  3,  0), 3600, 2, 2, 1, 0, 1, 0};
const TzDstInfo kDst86  = {"Canberra",                At(2000, 10,  1,  2,  0), At(2099,  4,  1,  3,  0), 3600, 2, 2, 1, 0, 1, 0};
// The start is the last Sunday on or before 30 September, the end the first Sunday of April, hence
// types 3 and 2. An example is 29 September 2024 to 6 April 2025. Wellington repeats the rule, so
// both records have to change together.
const TzDstInfo kDst88  = {"Auckland",                At(2000,  9, 30,  2,  0), At(2099,  4,  1,  3,  0), 3600, 3, 2, 1, 0, 1, 0};
const TzDstInfo kDst128 = {"Wellington",              At(2000,  9, 30,  2,  0), At(2099,  4,  1,  3,  0), 3600, 3, 2, 1, 0, 1, 0};
const TzDstInfo kDst89  = {"Kamchatka",               At(2000,  3, 31,  2,  0), At(2099, 10, 31,  3,  0), 3600, 3, 3, 1, 0, 1, 0};

/* Long names. */
const char *const kName1[]    = {IN_EVERY_LANGUAGE("International Date Line,West")};
// The number in an identifier is the zone id of its row, not an index into the table. Ids have
// gaps, there is no zone 2 for instance, and rows do not follow id order. A table row receives
// only the address of the first string, without a length, so a reader has to keep its language
// index below nine.
const char *const kName3[]    = {IN_EVERY_LANGUAGE("Hawaii")};
const char *const kName4[]    = {IN_EVERY_LANGUAGE("Alaska")};
// There is no kShort5, so row 5 passes this array twice, as long and as short name. Other zones
// without a kShort array do the same, and an edit to such an array changes both names.
const char *const kName5[]    = {IN_EVERY_LANGUAGE("Tijuana")};
const char *const kName6[]    = {IN_EVERY_LANGUAGE("Pacific Standard Time")};
const char *const kName7[]    = {IN_EVERY_LANGUAGE("Chihuahuan")};
const char *const kName8[]    = {IN_EVERY_LANGUAGE("Mountain Standard Time")};
const char *const kName9[]    = {IN_EVERY_LANGUAGE("Arizona")};
const char *const kName12[]   = {IN_EVERY_LANGUAGE("Center Standard Time")};
const char *const kName13[]   = {IN_EVERY_LANGUAGE("Central America")};
// Zone 93 stands between 13 and 94 because the rows are arranged by rising offset code, not by id.
// Code that looks for an id has to compare ids and cannot rely on their order.
const char *const kName93[]   = {IN_EVERY_LANGUAGE("Mexico City")};
const char *const kName94[]   = {IN_EVERY_LANGUAGE("Lima")};
const char *const kName14[]   = {IN_EVERY_LANGUAGE("Bogota")};
const char *const kName15[]   = {IN_EVERY_LANGUAGE("East Standard Time")};
// A half-hour offset shows how the codes work west of UTC: -4:30 gives 48 + 4 x -4.5 = 30.
const char *const kName17[]   = {IN_EVERY_LANGUAGE("Caracas")};
const char *const kName18[]   = {IN_EVERY_LANGUAGE("Atlantic Standard Time")};
const char *const kName20[]   = {IN_EVERY_LANGUAGE("Georgetown")};
const char *const kName21[]   = {IN_EVERY_LANGUAGE("Santiago")};
const char *const kName23[]   = {IN_EVERY_LANGUAGE("Newfoundland")};
const char *const kName24[]   = {IN_EVERY_LANGUAGE("Brasilia")};
const char *const kName27[]   = {IN_EVERY_LANGUAGE("Cayenne")};
const char *const kName28[]   = {IN_EVERY_LANGUAGE("Montevideo")};
const char *const kName95[]   = {IN_EVERY_LANGUAGE("Buenos Aires")};
const char *const kName96[]   = {IN_EVERY_LANGUAGE("Greenland")};
const char *const kName97[]   = {IN_EVERY_LANGUAGE("Coordinated Universal Time -02")};
const char *const kName32[]   = {IN_EVERY_LANGUAGE("Dublin")};
const char *const kName98[]   = {IN_EVERY_LANGUAGE("Lisbon")};
const char *const kName99[]   = {IN_EVERY_LANGUAGE("London")};
const char *const kName33[]   = {IN_EVERY_LANGUAGE("Casablanca")};
const char *const kName34[]   = {IN_EVERY_LANGUAGE("Monrovia")};
// Shares offset code 48 with Dublin, Lisbon and London, but its row has flag 0 and no rule. The
// offset code or the label "UTC" alone therefore does not identify a zone; the id does.
const char *const kName35[]   = {IN_EVERY_LANGUAGE("Coordinated Universal Time")};
const char *const kName36[]   = {IN_EVERY_LANGUAGE("Amsterdam")};
const char *const kName100[]  = {IN_EVERY_LANGUAGE("Berlin")};
const char *const kName101[]  = {IN_EVERY_LANGUAGE("Rome")};
const char *const kName102[]  = {IN_EVERY_LANGUAGE("Stockholm")};
const char *const kName103[]  = {IN_EVERY_LANGUAGE("Vienna")};
const char *const kName37[]   = {IN_EVERY_LANGUAGE("Belgrade")};
const char *const kName104[]  = {IN_EVERY_LANGUAGE("Budapest")};
const char *const kName105[]  = {IN_EVERY_LANGUAGE("Prague")};
const char *const kName106[]  = {IN_EVERY_LANGUAGE("Copenhagen")};
const char *const kName107[]  = {IN_EVERY_LANGUAGE("Paris")};
const char *const kName108[]  = {IN_EVERY_LANGUAGE("Warsaw")};
const char *const kName38[]   = {IN_EVERY_LANGUAGE("Brussels")};
const char *const kName92[]   = {IN_EVERY_LANGUAGE("Madrid")};
const char *const kName39[]   = {IN_EVERY_LANGUAGE("Sarajevo")};
const char *const kName47[]   = {IN_EVERY_LANGUAGE("Windhoek")};
const char *const kName41[]   = {IN_EVERY_LANGUAGE("Amman")};
const char *const kName109[]  = {IN_EVERY_LANGUAGE("Beirut")};
const char *const kName110[]  = {IN_EVERY_LANGUAGE("Damascus")};
const char *const kName111[]  = {IN_EVERY_LANGUAGE("Kyiv")};
const char *const kName112[]  = {IN_EVERY_LANGUAGE("Istanbul")};
const char *const kName43[]   = {IN_EVERY_LANGUAGE("Harare")};
const char *const kName44[]   = {IN_EVERY_LANGUAGE("Helsinki")};
const char *const kName45[]   = {IN_EVERY_LANGUAGE("Cairo")};
const char *const kName46[]   = {IN_EVERY_LANGUAGE("Minsk")};
const char *const kName48[]   = {IN_EVERY_LANGUAGE("Athens")};
const char *const kName49[]   = {IN_EVERY_LANGUAGE("Jerusalem")};
const char *const kName50[]   = {IN_EVERY_LANGUAGE("Baghdad")};
const char *const kName52[]   = {IN_EVERY_LANGUAGE("Kuwait")};
const char *const kName53[]   = {IN_EVERY_LANGUAGE("Moscow")};
const char *const kName113[]  = {IN_EVERY_LANGUAGE("St. Petersburg")};
const char *const kName114[]  = {IN_EVERY_LANGUAGE("Volgograd")};
const char *const kName54[]   = {IN_EVERY_LANGUAGE("Nairobi")};
const char *const kName55[]   = {IN_EVERY_LANGUAGE("Tehran")};
const char *const kName56[]   = {IN_EVERY_LANGUAGE("Abu Dhabi")};
const char *const kName57[]   = {IN_EVERY_LANGUAGE("Yerevan")};
const char *const kName58[]   = {IN_EVERY_LANGUAGE("Baku")};
const char *const kName51[]   = {IN_EVERY_LANGUAGE("T'bilisi")};
const char *const kName60[]   = {IN_EVERY_LANGUAGE("Kabul")};
const char *const kName61[]   = {IN_EVERY_LANGUAGE("Tashkent")};
const char *const kName63[]   = {IN_EVERY_LANGUAGE("Islamabad")};
const char *const kName115[]  = {IN_EVERY_LANGUAGE("Karachi")};
const char *const kName64[]   = {IN_EVERY_LANGUAGE("Chennai")};
const char *const kName116[]  = {IN_EVERY_LANGUAGE("Kolkata")};
const char *const kName117[]  = {IN_EVERY_LANGUAGE("Mumbai")};
const char *const kName118[]  = {IN_EVERY_LANGUAGE("New Delhi")};
// The offset that needs the quarter-hour step of the code: +5:45 gives 48 + 4 x 5.75 = 71. A code
// counted in half hours could not hold it.
const char *const kName66[]   = {IN_EVERY_LANGUAGE("Kathmandu")};
const char *const kName67[]   = {IN_EVERY_LANGUAGE("Alma-Ata")};
const char *const kName68[]   = {IN_EVERY_LANGUAGE("Astana")};
const char *const kName119[]  = {IN_EVERY_LANGUAGE("Novosibirsk")};
const char *const kName69[]   = {IN_EVERY_LANGUAGE("Yangon")};
const char *const kName71[]   = {IN_EVERY_LANGUAGE("Bangkok")};
const char *const kName120[]  = {IN_EVERY_LANGUAGE("Hanoi")};
const char *const kName121[]  = {IN_EVERY_LANGUAGE("Jakarta")};
const char *const kName72[]   = {IN_EVERY_LANGUAGE("Beijing")};
const char *const kName73[]   = {IN_EVERY_LANGUAGE("Singapore")};
const char *const kName122[]  = {IN_EVERY_LANGUAGE("Kuala Lumpur")};
const char *const kName74[]   = {IN_EVERY_LANGUAGE("Perth")};
const char *const kName75[]   = {IN_EVERY_LANGUAGE("Taipei")};
const char *const kName123[]  = {IN_EVERY_LANGUAGE("Ulan Bator")};
const char *const kName76[]   = {IN_EVERY_LANGUAGE("Irkutsk")};
const char *const kName77[]   = {IN_EVERY_LANGUAGE("Osaka")};
const char *const kName124[]  = {IN_EVERY_LANGUAGE("Tokyo")};
const char *const kName78[]   = {IN_EVERY_LANGUAGE("Seoul")};
const char *const kName79[]   = {IN_EVERY_LANGUAGE("Yakutsk")};
const char *const kName80[]   = {IN_EVERY_LANGUAGE("Adelaide")};
const char *const kName81[]   = {IN_EVERY_LANGUAGE("Darwin")};
const char *const kName82[]   = {IN_EVERY_LANGUAGE("Brisbane")};
const char *const kName125[]  = {IN_EVERY_LANGUAGE("Vladivostok")};
const char *const kName84[]   = {IN_EVERY_LANGUAGE("The Territory of Guahan")};
const char *const kName85[]   = {IN_EVERY_LANGUAGE("Hobart")};
const char *const kName126[]  = {IN_EVERY_LANGUAGE("Melbourne")};
const char *const kName127[]  = {IN_EVERY_LANGUAGE("Sydney")};
const char *const kName86[]   = {IN_EVERY_LANGUAGE("Canberra")};
const char *const kName87[]   = {IN_EVERY_LANGUAGE("Magadan")};
const char *const kName88[]   = {IN_EVERY_LANGUAGE("Auckland")};
const char *const kName128[]  = {IN_EVERY_LANGUAGE("Wellington")};
const char *const kName89[]   = {IN_EVERY_LANGUAGE("Petropavlovsk-Kamchatka")};
const char *const kName90[]   = {IN_EVERY_LANGUAGE("Fiji")};
const char *const kName129[]  = {IN_EVERY_LANGUAGE("Coordinated Universal Time +12")};
// The last row and the highest offset code: 48 + 4 x 13 = 100. The range is not symmetrical around
// 48, since the lowest code is 0 for -12:00, so a limit of 96 would shut this zone out.
const char *const kName91[]   = {IN_EVERY_LANGUAGE("Nuku'alofa")};

/* Short names where they differ from the long ones. */
const char *const kShort1[]    = {IN_EVERY_LANGUAGE("IDLW")};
// Short names take the same nine entries as the long ones, since both are chosen by language. A
// zone that gets a short name of its own needs a new array here and also a change in its table
// row, which otherwise goes on pointing to the long name.
const char *const kShort3[]    = {IN_EVERY_LANGUAGE("HST")};
const char *const kShort4[]    = {IN_EVERY_LANGUAGE("AKST")};
// A row has room for one short name, so there is no separate abbreviation for daylight time: zone
// 6 has "PST" in the table whether or not its rule is in force.
const char *const kShort6[]    = {IN_EVERY_LANGUAGE("PST")};
const char *const kShort8[]    = {IN_EVERY_LANGUAGE("MST")};
const char *const kShort9[]    = {IN_EVERY_LANGUAGE("AZ")};
const char *const kShort12[]   = {IN_EVERY_LANGUAGE("CST")};
const char *const kShort13[]   = {IN_EVERY_LANGUAGE("CA")};
const char *const kShort15[]   = {IN_EVERY_LANGUAGE("EST")};
const char *const kShort18[]   = {IN_EVERY_LANGUAGE("AST")};
const char *const kShort23[]   = {IN_EVERY_LANGUAGE("NST")};
const char *const kShort24[]   = {IN_EVERY_LANGUAGE("BRT")};
const char *const kShort97[]   = {IN_EVERY_LANGUAGE("UTC-02")};
const char *const kShort35[]   = {IN_EVERY_LANGUAGE("UTC")};
const char *const kShort50[]   = {IN_EVERY_LANGUAGE("BT")};
const char *const kShort67[]   = {IN_EVERY_LANGUAGE("ALMT")};
const char *const kShort76[]   = {IN_EVERY_LANGUAGE("CCT")};
const char *const kShort79[]   = {IN_EVERY_LANGUAGE("JST")};
const char *const kShort84[]   = {IN_EVERY_LANGUAGE("GST")};
const char *const kShort89[]   = {IN_EVERY_LANGUAGE("Kamchatka")};
const char *const kShort129[]  = {IN_EVERY_LANGUAGE("UTC+12")};

// Stops the build when the number of LCD languages and the nine copies in the macro drift apart;
// without it a higher language index would read past the end of a name array. Only kName1 is
// measured, and it stands for the others because they use the same macro. An array written out by
// hand needs a check of its own. The size has to be taken here, where the array type is known,
// since a table row holds only a pointer.
static_assert(sizeof(kName1) / sizeof(kName1[0]) == IVRA_LCD_LANGUAGES, "a name in every LCD language");

}  // namespace

/* zone id, offset code, daylight-saving flag, long names, short names, label, rule */
const TimeZoneItem g_astTimeZoneTable[IVRA_TIME_ZONE_ROWS] = {
    {  1,   0, 0, kName1,   kShort1,   "UTC -12:00", &kNoDst},  /* International Date Line,West */
    {  3,   8, 0, kName3,   kShort3,   "UTC -10:00", &kNoDst},  /* Hawaii */
    {  4,  12, 1, kName4,   kShort4,   "UTC -9:00",  &kDst4},   /* Alaska */
    {  5,  16, 1, kName5,   kName5,    "UTC -8:00",  &kDst5},   /* Tijuana */
    {  6,  16, 1, kName6,   kShort6,   "UTC -8:00",  &kDst6},   /* Pacific Standard Time */
    {  7,  20, 1, kName7,   kName7,    "UTC -7:00",  &kDst7},   /* Chihuahuan */
    {  8,  20, 1, kName8,   kShort8,   "UTC -7:00",  &kDst8},   /* Mountain Standard Time */
    {  9,  20, 0, kName9,   kShort9,   "UTC -7:00",  &kNoDst},  /* Arizona */
    { 12,  24, 1, kName12,  kShort12,  "UTC -6:00",  &kDst12},  /* Center Standard Time */
    { 13,  24, 0, kName13,  kShort13,  "UTC -6:00",  &kNoDst},  /* Central America */
    { 93,  24, 1, kName93,  kName93,   "UTC -6:00",  &kDst93},  /* Mexico City */
    { 94,  28, 0, kName94,  kName94,   "UTC -5:00",  &kNoDst},  /* Lima */
    { 14,  28, 0, kName14,  kName14,   "UTC -5:00",  &kNoDst},  /* Bogota */
    { 15,  28, 1, kName15,  kShort15,  "UTC -5:00",  &kDst15},  /* East Standard Time */
    { 17,  30, 0, kName17,  kName17,   "UTC -4:30",  &kNoDst},  /* Caracas */
    { 18,  32, 1, kName18,  kShort18,  "UTC -4:00",  &kDst18},  /* Atlantic Standard Time */
    { 20,  32, 0, kName20,  kName20,   "UTC -4:00",  &kNoDst},  /* Georgetown */
    { 21,  32, 0, kName21,  kName21,   "UTC -4:00",  &kDst21},  /* Santiago */
    { 23,  34, 1, kName23,  kShort23,  "UTC -3:30",  &kDst23},  /* Newfoundland */
    { 24,  36, 0, kName24,  kShort24,  "UTC -3:00",  &kDst24},  /* Brasilia */
    { 27,  36, 0, kName27,  kName27,   "UTC -03:00", &kNoDst},  /* Cayenne */
    { 28,  36, 1, kName28,  kName28,   "UTC -03:00", &kDst28},  /* Montevideo */
    { 95,  36, 0, kName95,  kName95,   "UTC -03:00", &kNoDst},  /* Buenos Aires */
    { 96,  36, 1, kName96,  kName96,   "UTC -03:00", &kDst96},  /* Greenland */
    { 97,  40, 0, kName97,  kShort97,  "UTC-02:00",  &kNoDst},  /* Coordinated Universal Time -02 */
    { 32,  48, 1, kName32,  kName32,   "UTC",        &kDst32},  /* Dublin */
    { 98,  48, 1, kName98,  kName98,   "UTC",        &kDst98},  /* Lisbon */
    { 99,  48, 1, kName99,  kName99,   "UTC",        &kDst99},  /* London */
    { 33,  48, 0, kName33,  kName33,   "UTC",        &kNoDst},  /* Casablanca */
    { 34,  48, 0, kName34,  kName34,   "UTC",        &kNoDst},  /* Monrovia */
    { 35,  48, 0, kName35,  kShort35,  "UTC",        &kNoDst},  /* Coordinated Universal Time */
    { 36,  52, 1, kName36,  kName36,   "UTC +01:00", &kDst36},  /* Amsterdam */
    {100,  52, 1, kName100, kName100,  "UTC +01:00", &kDst100},  /* Berlin */
    {101,  52, 1, kName101, kName101,  "UTC +01:00", &kDst101},  /* Rome */
    {102,  52, 1, kName102, kName102,  "UTC +01:00", &kDst102},  /* Stockholm */
    {103,  52, 1, kName103, kName103,  "UTC +01:00", &kDst103},  /* Vienna */
    { 37,  52, 1, kName37,  kName37,   "UTC +01:00", &kDst37},  /* Belgrade */
    {104,  52, 1, kName104, kName104,  "UTC +01:00", &kDst104},  /* Budapest */
    {105,  52, 1, kName105, kName105,  "UTC +01:00", &kDst105},  /* Prague */
    {106,  52, 1, kName106, kName106,  "UTC +01:00", &kDst106},  /* Copenhagen */
    {107,  52, 1, kName107, kName107,  "UTC +01:00", &kDst107},  /* Paris */
    {108,  52, 1, kName108, kName108,  "UTC +01:00", &kDst108},  /* Warsaw */
    { 38,  52, 1, kName38,  kName38,   "UTC +01:00", &kDst38},  /* Brussels */
    { 92,  52, 1, kName92,  kName92,   "UTC +01:00", &kDst92},  /* Madrid */
    { 39,  52, 1, kName39,  kName39,   "UTC +01:00", &kDst39},  /* Sarajevo */
    { 47,  52, 1, kName47,  kName47,   "UTC +01:00", &kDst47},  /* Windhoek */
    { 41,  56, 1, kName41,  kName41,   "UTC +02:00", &kDst41},  /* Amman */
    {109,  56, 1, kName109, kName109,  "UTC +02:00", &kDst109},  /* Beirut */
    {110,  56, 1, kName110, kName110,  "UTC +02:00", &kDst110},  /* Damascus */
    {111,  56, 1, kName111, kName111,  "UTC +02:00", &kDst111},  /* Kyiv */
    {112,  56, 1, kName112, kName112,  "UTC +02:00", &kDst112},  /* Istanbul */
    { 43,  56, 0, kName43,  kName43,   "UTC +02:00", &kNoDst},  /* Harare */
    { 44,  56, 1, kName44,  kName44,   "UTC +02:00", &kDst44},  /* Helsinki */
    { 45,  56, 1, kName45,  kName45,   "UTC +02:00", &kDst45},  /* Cairo */
    { 46,  56, 1, kName46,  kName46,   "UTC +02:00", &kDst46},  /* Minsk */
    { 48,  56, 1, kName48,  kName48,   "UTC +02:00", &kDst48},  /* Athens */
    { 49,  56, 0, kName49,  kName49,   "UTC +02:00", &kDst49},  /* Jerusalem */
    { 50,  60, 0, kName50,  kShort50,  "UTC +03:00", &kNoDst},  /* Baghdad */
    { 52,  60, 0, kName52,  kName52,   "UTC +03:00", &kNoDst},  /* Kuwait */
    { 53,  60, 1, kName53,  kName53,   "UTC +03:00", &kDst53},  /* Moscow */
    {113,  60, 1, kName113, kName113,  "UTC +03:00", &kDst113},  /* St. Petersburg */
    {114,  60, 1, kName114, kName114,  "UTC +03:00", &kDst114},  /* Volgograd */
    { 54,  60, 0, kName54,  kName54,   "UTC +03:00", &kNoDst},  /* Nairobi */
    { 55,  62, 1, kName55,  kName55,   "UTC +03:30", &kDst55},  /* Tehran */
    { 56,  64, 0, kName56,  kName56,   "UTC +04:00", &kNoDst},  /* Abu Dhabi */
    { 57,  64, 1, kName57,  kName57,   "UTC +04:00", &kDst57},  /* Yerevan */
    { 58,  64, 1, kName58,  kName58,   "UTC +04:00", &kDst58},  /* Baku */
    { 51,  64, 0, kName51,  kName51,   "UTC +04:00", &kNoDst},  /* T'bilisi */
    { 60,  66, 0, kName60,  kName60,   "UTC +04:30", &kNoDst},  /* Kabul */
    { 61,  68, 0, kName61,  kName61,   "UTC +05:00", &kNoDst},  /* Tashkent */
    { 63,  68, 0, kName63,  kName63,   "UTC +05:00", &kNoDst},  /* Islamabad */
    {115,  68, 0, kName115, kName115,  "UTC +05:00", &kNoDst},  /* Karachi */
    { 64,  70, 0, kName64,  kName64,   "UTC +05:30", &kNoDst},  /* Chennai */
    {116,  70, 0, kName116, kName116,  "UTC +05:30", &kNoDst},  /* Kolkata */
    {117,  70, 0, kName117, kName117,  "UTC +05:30", &kNoDst},  /* Mumbai */
    {118,  70, 0, kName118, kName118,  "UTC +05:30", &kNoDst},  /* New Delhi */
    { 66,  71, 0, kName66,  kName66,   "UTC +05:45", &kNoDst},  /* Kathmandu */
    { 67,  72, 1, kName67,  kShort67,  "UTC +06:00", &kDst67},  /* Alma-Ata */
    { 68,  72, 0, kName68,  kName68,   "UTC +06:00", &kNoDst},  /* Astana */
    {119,  72, 1, kName119, kName119,  "UTC +06:00", &kDst119},  /* Novosibirsk */
    { 69,  74, 0, kName69,  kName69,   "UTC +06:30", &kNoDst},  /* Yangon */
    { 71,  76, 0, kName71,  kName71,   "UTC +07:00", &kNoDst},  /* Bangkok */
    {120,  76, 0, kName120, kName120,  "UTC +07:00", &kNoDst},  /* Hanoi */
    {121,  76, 0, kName121, kName121,  "UTC +07:00", &kNoDst},  /* Jakarta */
    { 72,  80, 0, kName72,  kName72,   "UTC +08:00", &kNoDst},  /* Beijing */
    { 73,  80, 0, kName73,  kName73,   "UTC +08:00", &kNoDst},  /* Singapore */
    {122,  80, 0, kName122, kName122,  "UTC +08:00", &kNoDst},  /* Kuala Lumpur */
    { 74,  80, 0, kName74,  kName74,   "UTC +08:00", &kNoDst},  /* Perth */
    { 75,  80, 0, kName75,  kName75,   "UTC +08:00", &kNoDst},  /* Taipei */
    {123,  80, 0, kName123, kName123,  "UTC +08:00", &kNoDst},  /* Ulan Bator */
    { 76,  80, 1, kName76,  kShort76,  "UTC +08:00", &kDst76},  /* Irkutsk */
    { 77,  84, 0, kName77,  kName77,   "UTC +09:00", &kNoDst},  /* Osaka */
    {124,  84, 0, kName124, kName124,  "UTC +09:00", &kNoDst},  /* Tokyo */
    { 78,  84, 0, kName78,  kName78,   "UTC +09:00", &kNoDst},  /* Seoul */
    { 79,  84, 1, kName79,  kShort79,  "UTC +09:00", &kDst79},  /* Yakutsk */
    { 80,  86, 1, kName80,  kName80,   "UTC +09:30", &kDst80},  /* Adelaide */
    { 81,  86, 0, kName81,  kName81,   "UTC +09:30", &kNoDst},  /* Darwin */
    { 82,  88, 0, kName82,  kName82,   "UTC +10:00", &kNoDst},  /* Brisbane */
    {125,  88, 1, kName125, kName125,  "UTC +10:00", &kDst125},  /* Vladivostok */
    { 84,  88, 0, kName84,  kShort84,  "UTC +10:00", &kNoDst},  /* The Territory of Guahan */
    { 85,  88, 1, kName85,  kName85,   "UTC +10:00", &kDst85},  /* Hobart */
    {126,  88, 1, kName126, kName126,  "UTC +10:00", &kDst126},  /* Melbourne */
    {127,  88, 1, kName127, kName127,  "UTC +10:00", &kDst127},  /* Sydney */
    { 86,  88, 1, kName86,  kName86,   "UTC +10:00", &kDst86},  /* Canberra */
    { 87,  92, 0, kName87,  kName87,   "UTC +11:00", &kNoDst},  /* Magadan */
    { 88,  96, 1, kName88,  kName88,   "UTC +12:00", &kDst88},  /* Auckland */
    {128,  96, 1, kName128, kName128,  "UTC +12:00", &kDst128},  /* Wellington */
    { 89,  96, 1, kName89,  kShort89,  "UTC +12:00", &kDst89},  /* Petropavlovsk-Kamchatka */
    { 90,  96, 0, kName90,  kName90,   "UTC +12:00", &kNoDst},  /* Fiji */
    {129,  96, 0, kName129, kShort129, "UTC +12:00", &kNoDst},  /* Coordinated Universal Time +12 */
    { 91, 100, 0, kName91,  kName91,   "UTC +13:00", &kNoDst},  /* Nuku'alofa */
};
