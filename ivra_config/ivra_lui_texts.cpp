/*
 * The LCD's text tables in its nine languages (English, Chinese, Russian,
 * Spanish, Portuguese, French, Italian, German, Turkish): the common texts by
 * id and the menu titles by menu-tree row. A language whose text is not known
 * yet carries the English one; row 19 has English and Chinese only.
 */
#include "ivra_lui_texts.h"

#define ALL9(s) {s, s, s, s, s, s, s, s, s}

namespace {

/* ---- common texts ---- */
const char *const kC001[] = {"Yes", "是", "Да", "Sí", "Sim", "Oui", "Sì", "Ja", "Evet"};
const char *const kC002[] = {"No", "否", "Нет", "No", "Não", "Non", "No", "Nein", "Hayır"};
const char *const kC003[] = ALL9("No Control Info.");
const char *const kC004[] = ALL9("Enable");
const char *const kC005[] = ALL9("Disable");
const char *const kC006[] = {"English", "中文", "Русский", "Español", "Português", "Français", "Italiano", "Deutsch", "Türkçe"};
const char *const kC007[] = ALL9("Critical");
const char *const kC008[] = ALL9("Major");
const char *const kC009[] = ALL9("Minor");
const char *const kC010[] = ALL9("Warning");
const char *const kC011[] = ALL9("No Alarm");
const char *const kC012[] = ALL9("Loading");
const char *const kC013[] = ALL9("Enter Password.");
const char *const kC014[] = ALL9("Incorrect.");
const char *const kC015[] = ALL9("Same as Old.");
const char *const kC016[] = ALL9("Enter Old Password.");
const char *const kC017[] = ALL9("Enter New Password.");
const char *const kC018[] = ALL9("Enter Again.");
const char *const kC019[] = {"Login failed.", "登录失败", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
const char *const kC020[] = ALL9("Date and Time");
const char *const kC021[] = ALL9("Time");
const char *const kC022[] = ALL9("Time Zone");
const char *const kC023[] = ALL9("DST Enable");
const char *const kC024[] = ALL9("NTP Enable");
const char *const kC025[] = ALL9("NTP Primary IP");
const char *const kC026[] = ALL9("NTP Backup IP");
const char *const kC027[] = ALL9("NTP Port Nummber");
const char *const kC028[] = ALL9("NTP Sync. Interval");
const char *const kC029[] = ALL9("Contrast");
const char *const kC030[] = ALL9("IP Address");
const char *const kC031[] = ALL9("Subnet Mask");
const char *const kC032[] = ALL9("Default Gateway");
const char *const kC033[] = ALL9("Save as Default");
const char *const kC034[] = ALL9("Restore Default");
const char *const kC035[] = ALL9("Restore Factory Set.");
const char *const kC036[] = ALL9("Delete His. Alarms");
const char *const kC037[] = ALL9("Log Out Current User");
const char *const kC038[] = ALL9("Not Detected");
const char *const kC039[] = ALL9("Record No.");
const char *const kC040[] = ALL9("Test Type");
const char *const kC041[] = ALL9("Manual test");
const char *const kC042[] = ALL9("AC fail test");
const char *const kC043[] = ALL9("Scheduled test");
const char *const kC044[] = ALL9("Simplified test");
const char *const kC045[] = ALL9("No test");
const char *const kC046[] = ALL9("Start Time");
const char *const kC047[] = ALL9("Test Result");
const char *const kC048[] = ALL9("No result");
const char *const kC049[] = ALL9("Test normal");
const char *const kC050[] = ALL9("Batt. pre-alarm");
const char *const kC051[] = ALL9("Test abnormal");
const char *const kC052[] = ALL9("End Time");
const char *const kC053[] = ALL9("End Voltage");
const char *const kC054[] = ALL9("Avg. Dis. Cur.");
const char *const kC055[] = ALL9("Dis. Capacity");
const char *const kC056[] = ALL9("Battery Temperature");
const char *const kC057[] = ALL9("Stop Reason");
const char *const kC058[] = ALL9("Low voltage");
const char *const kC059[] = ALL9("Exceeded time limit");
const char *const kC060[] = ALL9("Mains recovery");
const char *const kC061[] = ALL9("Stop test manually");
const char *const kC062[] = ALL9("Fault alarm");
const char *const kC063[] = ALL9("Low capacity");
const char *const kC064[] = ALL9("Low temperature");
const char *const kC065[] = ALL9("No Record");
const char *const kC066[] = ALL9("Alarm Enable");
const char *const kC067[] = ALL9("Alarm Severity");
const char *const kC068[] = ALL9("Output Relay");
const char *const kC069[] = ALL9("Generation Delay");
const char *const kC070[] = ALL9("Clear Delay");
const char *const kC071[] = ALL9("None");
const char *const kC072[] = ALL9("All");
const char *const kC073[] = ALL9("No.");
const char *const kC074[] = ALL9("Alm0");
const char *const kC075[] = ALL9("Alm1");
const char *const kC076[] = ALL9("Alm2");
const char *const kC077[] = ALL9("Alm3");
const char *const kC078[] = ALL9("Alm4");
const char *const kC079[] = ALL9("Alm5");
const char *const kC080[] = ALL9("Alm6");
const char *const kC081[] = ALL9("Alm7");
const char *const kC082[] = ALL9("Alm8");
const char *const kC083[] = ALL9("Alm9");
const char *const kC084[] = ALL9("Alm10");
const char *const kC085[] = ALL9("Alm11");
const char *const kC086[] = ALL9("Alm12");
const char *const kC087[] = ALL9("Clear Alarm");
const char *const kC088[] = ALL9("Short test");
const char *const kC089[] = ALL9("No Cause");
const char *const kC090[] = ALL9("Test Enable");
const char *const kC091[] = ALL9("Test Duration");
const char *const kC092[] = ALL9("ALM");
const char *const kC093[] = ALL9("Open");
const char *const kC094[] = ALL9("Close");
const char *const kC095[] = ALL9("Port Mode");
const char *const kC096[] = ALL9("Protocol Type");
const char *const kC097[] = ALL9("Manual");
const char *const kC098[] = ALL9("Automatic");
const char *const kC099[] = ALL9("Baud Rate");
const char *const kC100[] = ALL9("Comm. Address");
const char *const kC101[] = ALL9("IP Address");
const char *const kC102[] = ALL9("Port Number");
const char *const kC104[] = ALL9("Parity Bit");
const char *const kC105[] = ALL9("Phone Number");
const char *const kC106[] = {"Event", "偶校验", "Event", "Event", "Event", "Event", "Event", "Event", "Event"};
const char *const kC107[] = {"Odd", "奇校验", "Odd", "Odd", "Odd", "Odd", "Odd", "Odd", "Odd"};
const char *const kC111[] = ALL9("No Data.");
const char *const kC112[] = ALL9("Failed to obtain.");
const char *const kC113[] = ALL9("Save Config");

/* ---- menu titles, by row of the menu-tree tables ---- */
const char *const kT002[] = ALL9("Version");
const char *const kT003[] = ALL9("Language");
const char *const kT004[] = ALL9("Main Menu");
const char *const kT005[] = ALL9("Active Alarm");
const char *const kT006[] = ALL9("Running Information");
const char *const kT007[] = ALL9("Power System");
const char *const kT008[] = ALL9("Rectifier");
const char *const kT009[] = ALL9("Rectifier Group");
const char *const kT010[] = ALL9("Rectifier Group");
const char *const kT011[] = ALL9("Rectifier");
const char *const kT012[] = ALL9("Rectifier");
const char *const kT013[] = ALL9("Battery");
const char *const kT014[] = ALL9("Battery Group");
const char *const kT015[] = ALL9("Battery String");
const char *const kT016[] = ALL9("Batt. Cell Detector");
const char *const kT017[] = ALL9("Battery Test Records");
const char *const kT018[] = ALL9("ESS");
const char *const kT019[] = ALL9("KAPH Group");
const char *const kT020[] = ALL9("KAPH");
const char *const kT021[] = ALL9("Low Cap Li-ion Batt");
const char *const kT022[] = ALL9("Li-ion Battery Group");
const char *const kT023[] = ALL9("Li-ion Battery");
const char *const kT024[] = ALL9("EFUSE");
const char *const kT025[] = ALL9("Basic Information");
const char *const kT026[] = ALL9("Load 0");
const char *const kT027[] = ALL9("Load 1");
const char *const kT028[] = ALL9("Load 2");
const char *const kT029[] = ALL9("Load 3");
const char *const kT030[] = ALL9("Load 4");
const char *const kT031[] = ALL9("Load 5");
const char *const kT032[] = ALL9("Load 6");
const char *const kT033[] = ALL9("Load 7");
const char *const kT034[] = ALL9("Load 8");
const char *const kT035[] = ALL9("Load 9");
const char *const kT036[] = ALL9("EFUSE");
const char *const kT037[] = ALL9("EFUSE1");
const char *const kT038[] = ALL9("Basic Information");
const char *const kT039[] = ALL9("Load 0");
const char *const kT040[] = ALL9("Load 1");
const char *const kT041[] = ALL9("Load 2");
const char *const kT042[] = ALL9("Load 3");
const char *const kT043[] = ALL9("Load 4");
const char *const kT044[] = ALL9("Load 5");
const char *const kT045[] = ALL9("Load 6");
const char *const kT046[] = ALL9("Load 7");
const char *const kT047[] = ALL9("Load 8");
const char *const kT048[] = ALL9("Load 9");
const char *const kT049[] = ALL9("EFUSE2");
const char *const kT050[] = ALL9("Basic Information");
const char *const kT051[] = ALL9("Load 0");
const char *const kT052[] = ALL9("Load 1");
const char *const kT053[] = ALL9("Load 2");
const char *const kT054[] = ALL9("Load 3");
const char *const kT055[] = ALL9("Load 4");
const char *const kT056[] = ALL9("Load 5");
const char *const kT057[] = ALL9("Load 6");
const char *const kT058[] = ALL9("Load 7");
const char *const kT059[] = ALL9("Load 8");
const char *const kT060[] = ALL9("Load 9");
const char *const kT061[] = ALL9("Temp. Control Info.");
const char *const kT062[] = ALL9("Temp. Control Group");
const char *const kT063[] = ALL9("Fan Group");
const char *const kT064[] = ALL9("Heater Device");
const char *const kT065[] = ALL9("AC Air Conditioner");
const char *const kT066[] = ALL9("Int. A/C");
const char *const kT067[] = ALL9("TCU");
const char *const kT068[] = ALL9("Batt. Cabinet");
const char *const kT069[] = ALL9("AC Ammeter");
const char *const kT070[] = ALL9("DC Ammeter");
const char *const kT071[] = ALL9("Diesel Generator");
const char *const kT072[] = ALL9("TCUC Group");
const char *const kT073[] = ALL9("TCUC");
const char *const kT074[] = ALL9("SSU");
const char *const kT075[] = ALL9("SSU Summary");
const char *const kT076[] = ALL9("SSU");
const char *const kT077[] = ALL9("Historical Alarm");
const char *const kT078[] = ALL9("Performance");
const char *const kT079[] = ALL9("Performance");
const char *const kT080[] = ALL9("Performance");
const char *const kT081[] = ALL9("Setting Wizard");
const char *const kT082[] = ALL9("Battery Parameters");
const char *const kT083[] = ALL9("Date and Time");
const char *const kT084[] = ALL9("Network Parameters");
const char *const kT085[] = ALL9("Parameters Settings");
const char *const kT086[] = ALL9("Power System");
const char *const kT087[] = ALL9("Rectifier");
const char *const kT088[] = ALL9("Rectifier");
const char *const kT089[] = ALL9("Energy Saving");
const char *const kT090[] = ALL9("Energy Saving");
const char *const kT091[] = ALL9("Battery");
const char *const kT092[] = ALL9("Basic Parameters");
const char *const kT093[] = ALL9("Temp. Comp. Para.");
const char *const kT094[] = ALL9("BLVD Parameters");
const char *const kT095[] = ALL9("Temp. Prot. Para.");
const char *const kT096[] = ALL9("Charge Parameters");
const char *const kT097[] = ALL9("Standard Test Para.");
const char *const kT098[] = ALL9("Short Test Para.");
const char *const kT099[] = ALL9("Alarm Parameters");
const char *const kT100[] = ALL9("Other Parameters");
const char *const kT101[] = ALL9("Batt. Cell Detector");
const char *const kT102[] = ALL9("ESS");
const char *const kT103[] = ALL9("Basic Parameters");
const char *const kT104[] = ALL9("BLVD Parameters");
const char *const kT105[] = ALL9("Charge Parameters");
const char *const kT106[] = ALL9("Alarm Parameters");
const char *const kT107[] = ALL9("Low Cap Li-ion Batt");
const char *const kT108[] = ALL9("Basic Parameters");
const char *const kT109[] = ALL9("BLVD Parameters");
const char *const kT110[] = ALL9("Alarm Parameters");
const char *const kT111[] = ALL9("Other Parameters");
const char *const kT112[] = ALL9("EFUSE");
const char *const kT113[] = ALL9("Basic Parameters");
const char *const kT114[] = ALL9("Load Off Voltage");
const char *const kT115[] = ALL9("Load On Voltage");
const char *const kT116[] = ALL9("Load Off Time");
const char *const kT117[] = ALL9("Load Overcur Thres");
const char *const kT118[] = ALL9("Other Parameters");
const char *const kT119[] = ALL9("EFUSE");
const char *const kT120[] = ALL9("EFUSE1");
const char *const kT121[] = ALL9("Basic Parameters");
const char *const kT122[] = ALL9("Load Off Voltage");
const char *const kT123[] = ALL9("Load On Voltage");
const char *const kT124[] = ALL9("Load Off Time");
const char *const kT125[] = ALL9("Load Overcur Thres");
const char *const kT126[] = ALL9("Other Parameters");
const char *const kT127[] = ALL9("EFUSE2");
const char *const kT128[] = ALL9("Basic Parameters");
const char *const kT129[] = ALL9("Load Off Voltage");
const char *const kT130[] = ALL9("Load On Voltage");
const char *const kT131[] = ALL9("Load Off Time");
const char *const kT132[] = ALL9("Load Overcur Thres");
const char *const kT133[] = ALL9("Other Parameters");
const char *const kT134[] = ALL9("DI Dry Contact Para.");
const char *const kT135[] = ALL9("DO Dry Contact Para.");
const char *const kT136[] = ALL9("Alarm Config");
const char *const kT137[] = ALL9("Alarm Level DO Para.");
const char *const kT138[] = ALL9("Clear ALM Asso.");
const char *const kT139[] = ALL9("Temp. Control Group");
const char *const kT140[] = ALL9("Fan Group");
const char *const kT141[] = ALL9("Heater Device");
const char *const kT142[] = ALL9("AC Air Conditioner");
const char *const kT143[] = ALL9("Int. A/C");
const char *const kT144[] = ALL9("TCU");
const char *const kT145[] = ALL9("Batt. Cabinet Para.");
const char *const kT146[] = ALL9("AC Ammeter");
const char *const kT147[] = ALL9("DC Ammeter");
const char *const kT148[] = ALL9("Diesel Generator");
const char *const kT149[] = ALL9("TCUC Group");
const char *const kT150[] = ALL9("TCUC");
const char *const kT151[] = ALL9("SSU");
const char *const kT152[] = ALL9("Alarm Parameters");
const char *const kT153[] = ALL9("Comm. Parameters");
const char *const kT154[] = ALL9("Network Parameters");
const char *const kT155[] = ALL9("Serial Port");
const char *const kT156[] = ALL9("YDN1363 Protocol");
const char *const kT157[] = ALL9("Modbus Protocol");
const char *const kT158[] = ALL9("Northbound");
const char *const kT159[] = ALL9("Southbound");
const char *const kT160[] = ALL9("M/S Protocol");
const char *const kT161[] = ALL9("Northbound");
const char *const kT162[] = ALL9("Southbound");
const char *const kT163[] = ALL9("Local Parameters");
const char *const kT164[] = ALL9("Language");
const char *const kT165[] = ALL9("Site ID");
const char *const kT166[] = ALL9("System Type");
const char *const kT167[] = ALL9("Date and Time");
const char *const kT168[] = ALL9("LCD Contrast");
const char *const kT169[] = ALL9("Change Password");
const char *const kT170[] = ALL9("Restore Settings");
const char *const kT171[] = ALL9("Running Control");
const char *const kT172[] = ALL9("Power System");
const char *const kT173[] = ALL9("Rectifier");
const char *const kT174[] = ALL9("Rectifier Group");
const char *const kT175[] = ALL9("Rectifier Group");
const char *const kT176[] = ALL9("Rectifier");
const char *const kT177[] = ALL9("Rectifier");
const char *const kT178[] = ALL9("Battery");
const char *const kT179[] = ALL9("ESS");
const char *const kT180[] = ALL9("KAPH Group");
const char *const kT181[] = ALL9("KAPH");
const char *const kT182[] = ALL9("Low Cap Li-ion Batt");
const char *const kT183[] = ALL9("EFUSE");
const char *const kT184[] = ALL9("EFUSE");
const char *const kT185[] = ALL9("EFUSE1");
const char *const kT186[] = ALL9("EFUSE2");
const char *const kT187[] = ALL9("Batt. Cell Detector");
const char *const kT188[] = ALL9("Fan Group");
const char *const kT189[] = ALL9("Heater Device");
const char *const kT190[] = ALL9("AC Air Conditioner");
const char *const kT191[] = ALL9("Int. A/C");
const char *const kT192[] = ALL9("TCU");
const char *const kT193[] = ALL9("Batt. Cabinet");
const char *const kT194[] = ALL9("AC Ammeter");
const char *const kT195[] = ALL9("DC Ammeter");
const char *const kT196[] = ALL9("Diesel Generator");
const char *const kT197[] = ALL9("TCUC Group");
const char *const kT198[] = ALL9("TCUC");
const char *const kT199[] = ALL9("SSU");
const char *const kT200[] = ALL9("SSU Summary");
const char *const kT201[] = ALL9("SSU");
const char *const kT202[] = ALL9("Clear Alarm");
const char *const kT203[] = ALL9("Historical Alarm");
const char *const kT204[] = ALL9("Active Alarm");
const char *const kT205[] = ALL9("Clear Batt. Test Log");
const char *const kT206[] = ALL9("Output Relay Test");
const char *const kT207[] = ALL9("Hiber. Test Para.");
const char *const kT208[] = ALL9("Rect. Hiber. Speedup");
const char *const kT209[] = ALL9("Basic Parameters");
const char *const kT210[] = ALL9("LLVD Parameters");
const char *const kT211[] = ALL9("AC&DC Volt. Para.");
const char *const kT212[] = ALL9("Sensor Config. Para.");
const char *const kT213[] = ALL9("Temp&Humi Para.");
const char *const kT214[] = ALL9("Other Parameters");
const char *const kT215[] = ALL9("Basic Information");
const char *const kT216[] = ALL9("DO Control Status");
const char *const kT217[] = ALL9("Site Maintenance");
const char *const kT218[] = ALL9("U Disk Upgrade");
const char *const kT219[] = ALL9("U Disk Export File");
const char *const kT220[] = ALL9("U Disk Site Config");

}  // namespace

const LuiLanguageRow g_astLuiLanguages[IVRA_LUI_LANGUAGE_ROWS] = {
    {0, 1, LUI_FONT_6X12},    /* English */
    {1, 2, LUI_FONT_12X12},   /* Chinese */
    {2, 1, LUI_FONT_6X12},    /* Russian */
    {3, 1, LUI_FONT_6X12},    /* Spanish */
    {4, 1, LUI_FONT_6X12},    /* Portuguese */
    {5, 1, LUI_FONT_6X12},    /* French */
    {6, 1, LUI_FONT_6X12},    /* Italian */
    {7, 1, LUI_FONT_6X12},    /* German */
    {8, 1, LUI_FONT_6X12},    /* Turkish */
};

const LuiTextRow g_astLuiCommonTexts[IVRA_LUI_COMMON_TEXT_ROWS] = {
    {1, kC001},
    {2, kC002},
    {3, kC003},
    {4, kC004},
    {5, kC005},
    {6, kC006},
    {7, kC007},
    {8, kC008},
    {9, kC009},
    {10, kC010},
    {11, kC011},
    {12, kC012},
    {13, kC013},
    {14, kC014},
    {15, kC015},
    {16, kC016},
    {17, kC017},
    {18, kC018},
    {19, kC019},
    {20, kC020},
    {21, kC021},
    {22, kC022},
    {23, kC023},
    {24, kC024},
    {25, kC025},
    {26, kC026},
    {27, kC027},
    {28, kC028},
    {29, kC029},
    {30, kC030},
    {31, kC031},
    {32, kC032},
    {33, kC033},
    {34, kC034},
    {35, kC035},
    {36, kC036},
    {37, kC037},
    {38, kC038},
    {39, kC039},
    {40, kC040},
    {41, kC041},
    {42, kC042},
    {43, kC043},
    {44, kC044},
    {45, kC045},
    {46, kC046},
    {47, kC047},
    {48, kC048},
    {49, kC049},
    {50, kC050},
    {51, kC051},
    {52, kC052},
    {53, kC053},
    {54, kC054},
    {55, kC055},
    {56, kC056},
    {57, kC057},
    {58, kC058},
    {59, kC059},
    {60, kC060},
    {61, kC061},
    {62, kC062},
    {63, kC063},
    {64, kC064},
    {65, kC065},
    {66, kC066},
    {67, kC067},
    {68, kC068},
    {69, kC069},
    {70, kC070},
    {71, kC071},
    {72, kC072},
    {73, kC073},
    {74, kC074},
    {75, kC075},
    {76, kC076},
    {77, kC077},
    {78, kC078},
    {79, kC079},
    {80, kC080},
    {81, kC081},
    {82, kC082},
    {83, kC083},
    {84, kC084},
    {85, kC085},
    {86, kC086},
    {87, kC087},
    {88, kC088},
    {89, kC089},
    {90, kC090},
    {91, kC091},
    {92, kC092},
    {93, kC093},
    {94, kC094},
    {95, kC095},
    {96, kC096},
    {97, kC097},
    {98, kC098},
    {99, kC099},
    {100, kC100},
    {101, kC101},
    {102, kC102},
    {104, kC104},
    {105, kC105},
    {106, kC106},
    {107, kC107},
    {111, kC111},
    {112, kC112},
    {113, kC113},
};

const LuiTextRow g_astLuiMenuTitles[IVRA_LUI_TITLE_ROWS] = {
    {2, kT002},
    {3, kT003},
    {4, kT004},
    {5, kT005},
    {6, kT006},
    {7, kT007},
    {8, kT008},
    {9, kT009},
    {10, kT010},
    {11, kT011},
    {12, kT012},
    {13, kT013},
    {14, kT014},
    {15, kT015},
    {16, kT016},
    {17, kT017},
    {18, kT018},
    {19, kT019},
    {20, kT020},
    {21, kT021},
    {22, kT022},
    {23, kT023},
    {24, kT024},
    {25, kT025},
    {26, kT026},
    {27, kT027},
    {28, kT028},
    {29, kT029},
    {30, kT030},
    {31, kT031},
    {32, kT032},
    {33, kT033},
    {34, kT034},
    {35, kT035},
    {36, kT036},
    {37, kT037},
    {38, kT038},
    {39, kT039},
    {40, kT040},
    {41, kT041},
    {42, kT042},
    {43, kT043},
    {44, kT044},
    {45, kT045},
    {46, kT046},
    {47, kT047},
    {48, kT048},
    {49, kT049},
    {50, kT050},
    {51, kT051},
    {52, kT052},
    {53, kT053},
    {54, kT054},
    {55, kT055},
    {56, kT056},
    {57, kT057},
    {58, kT058},
    {59, kT059},
    {60, kT060},
    {61, kT061},
    {62, kT062},
    {63, kT063},
    {64, kT064},
    {65, kT065},
    {66, kT066},
    {67, kT067},
    {68, kT068},
    {69, kT069},
    {70, kT070},
    {71, kT071},
    {72, kT072},
    {73, kT073},
    {74, kT074},
    {75, kT075},
    {76, kT076},
    {77, kT077},
    {78, kT078},
    {79, kT079},
    {80, kT080},
    {81, kT081},
    {82, kT082},
    {83, kT083},
    {84, kT084},
    {85, kT085},
    {86, kT086},
    {87, kT087},
    {88, kT088},
    {89, kT089},
    {90, kT090},
    {91, kT091},
    {92, kT092},
    {93, kT093},
    {94, kT094},
    {95, kT095},
    {96, kT096},
    {97, kT097},
    {98, kT098},
    {99, kT099},
    {100, kT100},
    {101, kT101},
    {102, kT102},
    {103, kT103},
    {104, kT104},
    {105, kT105},
    {106, kT106},
    {107, kT107},
    {108, kT108},
    {109, kT109},
    {110, kT110},
    {111, kT111},
    {112, kT112},
    {113, kT113},
    {114, kT114},
    {115, kT115},
    {116, kT116},
    {117, kT117},
    {118, kT118},
    {119, kT119},
    {120, kT120},
    {121, kT121},
    {122, kT122},
    {123, kT123},
    {124, kT124},
    {125, kT125},
    {126, kT126},
    {127, kT127},
    {128, kT128},
    {129, kT129},
    {130, kT130},
    {131, kT131},
    {132, kT132},
    {133, kT133},
    {134, kT134},
    {135, kT135},
    {136, kT136},
    {137, kT137},
    {138, kT138},
    {139, kT139},
    {140, kT140},
    {141, kT141},
    {142, kT142},
    {143, kT143},
    {144, kT144},
    {145, kT145},
    {146, kT146},
    {147, kT147},
    {148, kT148},
    {149, kT149},
    {150, kT150},
    {151, kT151},
    {152, kT152},
    {153, kT153},
    {154, kT154},
    {155, kT155},
    {156, kT156},
    {157, kT157},
    {158, kT158},
    {159, kT159},
    {160, kT160},
    {161, kT161},
    {162, kT162},
    {163, kT163},
    {164, kT164},
    {165, kT165},
    {166, kT166},
    {167, kT167},
    {168, kT168},
    {169, kT169},
    {170, kT170},
    {171, kT171},
    {172, kT172},
    {173, kT173},
    {174, kT174},
    {175, kT175},
    {176, kT176},
    {177, kT177},
    {178, kT178},
    {179, kT179},
    {180, kT180},
    {181, kT181},
    {182, kT182},
    {183, kT183},
    {184, kT184},
    {185, kT185},
    {186, kT186},
    {187, kT187},
    {188, kT188},
    {189, kT189},
    {190, kT190},
    {191, kT191},
    {192, kT192},
    {193, kT193},
    {194, kT194},
    {195, kT195},
    {196, kT196},
    {197, kT197},
    {198, kT198},
    {199, kT199},
    {200, kT200},
    {201, kT201},
    {202, kT202},
    {203, kT203},
    {204, kT204},
    {205, kT205},
    {206, kT206},
    {207, kT207},
    {208, kT208},
    {209, kT209},
    {210, kT210},
    {211, kT211},
    {212, kT212},
    {213, kT213},
    {214, kT214},
    {215, kT215},
    {216, kT216},
    {217, kT217},
    {218, kT218},
    {219, kT219},
    {220, kT220},
};
