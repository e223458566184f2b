/*
 * The alarm definitions of the system equipment: level byte (bits 0-1 the
 * severity 0 critical .. 3 warning, bit 3 set as stored), raise and clear
 * delays in tenths of a second, raise and clear expressions over the
 * relation table. The four DC voltage alarms without expressions are decided
 * by the model (system_equip_dc.cpp).
 */
#include "system_equip_tables.h"

const EquipAlarmDesc g_astSysAlarms[] = {
    /* alarm  level  raise clear raise expression, clear expression */
    {0x006C, 0x9,  50,  50, "ALEQSI86 0EQSI76 1", "OREQSI86 1EQSI76 0"},  /* AC SPD Fault */
    {0x01A4, 0x9,  50,  50, "ALEQSI87 0EQSI77 1", "OREQSI87 1EQSI77 0"},  /* DC SPD Fault */
    {0x060E, 0x9,  30,  50, "ALEQSI18 1EQAV 1 10212 0", "OREQSI18 0EQAV 1 10212 1"},  /* AC Failure */
    {0x0613, 0xA, 350,  30, "ALALALGRSI88SI20EQSI18 0EQSI2 1GRSI89 0", "ORORORLNSI88SBSI20 10EQSI89 0NESI18 0NESI2 1"},  /* AC Ph. L1 Overvolt. */
    {0x0614, 0xA, 350,  30, "ALALALGRSI90SI20EQSI18 0EQSI2 1GRSI91 0", "ORORORLNSI90SBSI20 10EQSI91 0NESI18 0NESI2 1"},  /* AC Ph. L2 Overvolt. */
    {0x0615, 0xA, 350,  30, "ALALALGRSI92SI20EQSI18 0EQSI2 1GRSI93 0", "ORORORLNSI92SBSI20 10EQSI93 0NESI18 0NESI2 1"},  /* AC Ph. L3 Overvolt. */
    {0x0616, 0xA, 350,  30, "ALALALALLNSI88SI27EQSI28 0EQSI18 0EQSI2 1GRSI89 0", "OROROROREQSI89 0NESI2 1GRSI88ADSI27 10NESI18 0NESI28 0"},  /* AC Ph. L1 Undervolt. */
    {0x0617, 0xA, 350,  30, "ALALALALLNSI90SI27EQSI29 0EQSI18 0EQSI2 1GRSI91 0", "OROROROREQSI91 0NESI2 1GRSI90ADSI27 10NESI18 0NESI29 0"},  /* AC Ph. L2 Undervolt. */
    {0x0618, 0xA, 350,  30, "ALALALALLNSI92SI27EQSI30 0EQSI18 0EQSI2 1GRSI93 0", "OROROROREQSI93 0NESI2 1GRSI92ADSI27 10NESI18 0NESI30 0"},  /* AC Ph. L3 Undervolt. */
    {0x061F, 0x9, 300,  30, "ALALEQSI2 1EQSI18 0EQSI28 1", "ORORNESI2 1NESI18 0NESI28 1"},  /* AC Ph. L1 Failure */
    {0x0620, 0x9, 300,  30, "ALALEQSI2 1EQSI18 0EQSI29 1", "ORORNESI2 1NESI18 0NESI29 1"},  /* AC Ph. L2 Failure */
    {0x0621, 0x9, 300,  30, "ALALEQSI2 1EQSI18 0EQSI30 1", "ORORNESI2 1NESI18 0NESI30 1"},  /* AC Ph. L3 Failure */
    {0x0610, 0xA, 350,  30, "ALALALGRSI19SI20EQSI2 0EQSI18 0GRSI94 0", "OROROREQSI94 0NESI2 0LNSI19SBSI20SI146NESI18 0"},  /* AC Overvolt. */
    {0x0611, 0xA, 350,  30, "ALALALLNSI19SI27EQSI2 0EQSI18 0GRSI94 0", "OROROREQSI94 0NESI2 0GRSI19ADSI27SI147NESI18 0"},  /* AC Undervolt. */
    {0x27AA, 0x1, 100, 100, "ALALGRSI15SI33EQSI95 0EQBLSI96 3 0", "ORORLNSI15SBSI33SI148EQSI95 1NEBLSI96 3 0"},  /* DC Ultra Overvolt. */
    {0x27A8, 0xA,   0,   0, nullptr, nullptr},  /* DC Overvolt. */
    {0x27AB, 0x0, 100, 100, "ALALALLNSI15SI34EQSI97 0EQSI17 0EQBLSI96 3 0", "ORORGRSI15ADSI34SI149EQSI97 1NEBLSI96 3 0"},  /* DC Ultra Undervolt. */
    {0x27A9, 0x9,   0,   0, nullptr, nullptr},  /* DC Undervolt. */
    {0x27B9, 0x9,  50,  50, "ALEQSI98 1OREQSI80 0EQSI99 0", "OREQSI98 0EQSI99 1"},  /* Load Fuse Break */
    {0xF000, 0x9,  50,  50, "EQSI38 1", nullptr},  /* ZEV Fault */
    {0xF001, 0x3,  30,  30, nullptr, nullptr},  /* Insuff. Alm Space */
    {0x27E3, 0x1,  50,  50, "ALALALGRSI100SI35EQSI101 0EQSI102 0EQSI3 1", "ORORORLNSI100SBSI35SI150NESI101 0EQSI102 1EQSI3 0"},  /* Very High Amb. Temp. */
    {0x2793, 0x8,   0,   0, "EQSI103 1", nullptr},  /* Unknown System Type */
    {0x17CA, 0x9,  20,  20, "ALALEQSI104 0NESI78 0EQBLSI47 49152 0", nullptr},  /* Door Alarm */
    {0x17B6, 0x8,  50,  50, "ALALEQSI105 0NESI79 0EQBLSI47 12288 0", nullptr},  /* Water Alarm */
    {0x17C0, 0x8,  50,   0, "ALALEQSI106 1NESI49 0EQBLSI47 196608 0", nullptr},  /* Smoke Alarm */
    {0x01A0, 0xA,  50,  50, "ALALGESI100SI36EQSI101 0EQSI3 1", "ORORLNSI100SBSI36SI151NESI101 0EQSI3 0"},  /* High Amb. Temp. */
    {0x01A1, 0xB,  50,  50, "ALALLESI100SI69EQSI101 0EQSI3 1", "ORORGRSI100ADSI69SI152NESI101 0EQSI3 0"},  /* Low Amb. Temp. */
    {0x01A2, 0xB,  50,  50, "ALALGESI107SI70EQSI108 0EQSI4 1", "ORORLNSI107SBSI70SI153NESI108 0EQSI4 0"},  /* High Amb. Humi. */
    {0x01A3, 0xB,  50,  50, "ALALLESI107SI71EQSI108 0EQSI4 1", "ORORGRSI107ADSI71SI154NESI108 0EQSI4 0"},  /* Low Amb. Humi. */
    {0x2782, 0xB,  50,  50, "ALEQSI101 1EQSI3 1", "ORNESI101 1EQSI3 0"},  /* Amb. TS Missing */
    {0x2783, 0x9,  50,  50, "ALEQSI101 2EQSI3 1", "ORNESI101 2EQSI3 0"},  /* Amb. TS Fault */
    {0x277E, 0xB,  50,  50, "ALEQSI108 1EQSI4 1", "ORNESI108 1EQSI4 0"},  /* Amb. HS Missing */
    {0x277F, 0xA,  50,  50, "ALEQSI108 2EQSI4 1", "ORNESI108 2EQSI4 0"},  /* Amb. HS Fault */
    {0x2774, 0x9,   0,   0, "EQSI109 1", nullptr},  /* LLVD Warning */
    {0x2276, 0x9,   0,   0, "EQSI110 1", nullptr},  /* LLVD Disconnected */
    {0x2278, 0x9,   0,   0, "ALEQSI111 1EQSI41 2", nullptr},  /* LLVD2 Warning */
    {0x2279, 0x9,   0,   0, "ALEQSI112 1EQSI41 2", nullptr},  /* LLVD2 Disconnected */
    {0x27BA, 0x1,  50,  50, "EQBLSI37 2 2", nullptr},  /* Load Fuse1 Break. */
    {0x27BB, 0x1,  50,  50, "EQBLSI37 4 4", nullptr},  /* Load Fuse2 Break. */
    {0x27BC, 0x1,  50,  50, "EQBLSI37 8 8", nullptr},  /* Load Fuse3 Break. */
    {0x27BD, 0x1,  50,  50, "EQBLSI37 16 16", nullptr},  /* Load Fuse4 Break. */
    {0x27BF, 0x1,  50,  50, "EQBLSI37 32 32", nullptr},  /* Load Fuse5 Break. */
    {0x27C0, 0x1,  50,  50, "EQBLSI37 64 64", nullptr},  /* Load Fuse6 Break. */
    {0x27C1, 0x1,  50,  50, "EQBLSI37 128 128", nullptr},  /* Load Fuse7 Break. */
    {0x27C2, 0x1,  50,  50, "EQBLSI37 256 256", nullptr},  /* Load Fuse8 Break. */
    {0x27C3, 0x1,  50,  50, "EQBLSI37 512 512", nullptr},  /* Load Fuse9 Break. */
    {0x27C4, 0x1,  50,  50, "EQBLSI37 1024 1024", nullptr},  /* Load Fuse10 Break. */
    {0x27C5, 0x1,  50,  50, "EQBLSI37 2048 2048", nullptr},  /* Load Fuse11 Break. */
    {0x27C6, 0x1,  50,  50, "EQBLSI37 4096 4096", nullptr},  /* Load Fuse12 Break. */
    {0x27C7, 0x1,  50,  50, "EQBLSI37 8192 8192", nullptr},  /* Load Fuse13 Break. */
    {0x27C8, 0x1,  50,  50, "EQBLSI37 16384 16384", nullptr},  /* Load Fuse14 Break. */
    {0x27C9, 0x1,  50,  50, "EQBLSI37 32768 32768", nullptr},  /* Load Fuse15 Break. */
    {0x27CA, 0x1,  50,  50, "EQBLSI37 65536 65536", nullptr},  /* Load Fuse16 Break. */
    {0x27CB, 0x1,  50,  50, "EQBLSI37 131072 131072", nullptr},  /* Load Fuse17 Break. */
    {0x27CC, 0x1,  50,  50, "EQBLSI37 262144 262144", nullptr},  /* Load Fuse18 Break. */
    {0x27CD, 0x1,  50,  50, "EQBLSI37 524288 524288", nullptr},  /* Load Fuse19 Break. */
    {0x27CE, 0x1,  50,  50, "EQBLSI37 1048576 1048576", nullptr},  /* Load Fuse20 Break. */
    {0x27CF, 0x1,  50,  50, "EQBLSI37 2097152 2097152", nullptr},  /* Load Fuse21 Break. */
    {0x27D0, 0x1,  50,  50, "EQBLSI37 4194304 4194304", nullptr},  /* Load Fuse22 Break. */
    {0x27D1, 0x1,  50,  50, "EQBLSI37 8388608 8388608", nullptr},  /* Load Fuse23 Break. */
    {0x27E4, 0x1, 200,   0, "EQSI113 1", nullptr},  /* Long Mains Failure */
    {0x27E5, 0x9,  50,  30, "ALEQSI114 1EQSI5 1", nullptr},  /* Temp1 Sensor Missing */
    {0x27E6, 0xB,  50,  30, "ALEQSI115 1EQSI6 1", nullptr},  /* Temp2 Sensor Missing */
    {0x27E7, 0x9,  50,  30, "ALEQSI114 2EQSI5 1", nullptr},  /* Temp1 Sensor Fault */
    {0x27E8, 0xB,  50,  30, "ALEQSI115 2EQSI6 1", nullptr},  /* Temp2 Sensor Fault */
    {0x27E9, 0xA,  50,  30, "ALALGESI116SI72EQSI5 1EQSI114 0", "ORORLNSI116SBSI72SI155EQSI5 0NESI114 0"},  /* Temp1 High Temp. */
    {0x27EA, 0xA,  50,  30, "ALALGESI117SI74EQSI6 1EQSI115 0", "ORORLNSI117SBSI74SI156EQSI6 0NESI115 0"},  /* Temp2 High Temp. */
    {0x27EB, 0xA,  50,  30, "ALALLESI116SI73EQSI5 1EQSI114 0", "ORORGRSI116ADSI73SI157EQSI5 0NESI114 0"},  /* Temp1 Low Temp. */
    {0x27EC, 0xA,  50,  30, "ALALLESI117SI75EQSI6 1EQSI115 0", "ORORGRSI117ADSI75SI158EQSI6 0NESI115 0"},  /* Temp2 Low Temp. */
    {0x283D, 0xA,  50,  50, "EQSI118SI119", "NESI118SI119"},  /* DIN1 Alarm */
    {0x283E, 0xA,  50,  50, "EQSI120SI121", "NESI120SI121"},  /* DIN2 Alarm */
    {0x283F, 0xA,  50,  50, "ALEQSI122SI123LNSI124 2", "ORNESI122SI123GRSI124 1"},  /* DIN3 Alarm */
    {0x2840, 0xA,  50,  50, "ALEQSI125SI126EQSI124 0", "ORNESI125SI126NESI124 0"},  /* DIN4 Alarm */
    {0x2841, 0xA,  50,  50, "ALEQSI127SI128EQSI53 0", "ORNESI127SI128NESI53 0"},  /* DIN5 Alarm */
    {0x2842, 0xA,  50,  50, "ALEQSI129SI130EQSI54 0", "ORNESI129SI130NESI54 0"},  /* DIN6 Alarm */
    {0x2843, 0xA,  50,  50, "ALEQSI131SI132EQBLSI47 12288 4096", "ORNESI131SI132NEBLSI47 12288 4096"},  /* DIN7 Alarm */
    {0x2844, 0xA,  50,  50, "ALEQSI133SI134EQBLSI47 49152 16384", "ORNESI133SI134NEBLSI47 49152 16384"},  /* DIN8 Alarm */
    {0x27ED, 0x9,  50,  50, "ALEQSI129 0EQSI54 1", "ORNESI129 0NESI54 1"},  /* TEC Alarm */
    {0x27EE, 0x9,  50,  50, "ALEQSI135 1EQSI53 1", "OREQSI135 0NESI53 1"},  /* Heater Fault */
    {0x27EF, 0xA,  50,  50, "ALALEQSI136SI137EQSI55 1EQSI5 0", "ORORNESI136SI137EQSI55 0EQSI5 1"},  /* LIGT Alarm */
    {0x27F0, 0x9,  50,  50, "ALNESI99 0EQSI80 1", "OREQSI99 0EQSI80 0"},  /* Breaker Trip Alarm */
    {0x27F1, 0x9,  30,  30, "NEBLSI96 3 0", nullptr},  /* Abn Sys. Volt. Check */
    {0x27F2, 0x9,  30,  30, "NEBLSI96 12 0", nullptr},  /* Abn Sys. Cur. Check */
    {0x27F3, 0xA,  50,  50, "ALALALALEQSI56 1EQSI52 0EQSI57 0EQSI138SI139EQSI6 0", "OROROROREQSI56 0EQSI52 1EQSI57 1NESI138SI139EQSI6 1"},  /* INRS Alarm */
    {0x27F4, 0xA,  50,  50, "ALALEQSI58 1EQSI59 0EQSI140SI141", "OROREQSI58 0EQSI59 1NESI140SI141"},  /* BTEMP Alarm */
    {0x27F6, 0x9,  50,  50, "ALEQSI129 0EQSI54 2", "ORNESI129 0NESI54 2"},  /* TCUA Alarm */
    {0x2817, 0x8,  60,  60, "EQSI142 1", nullptr},  /* Load Breaker Trip */
    {0x2818, 0x8,  60,  60, "EQSI143 1", nullptr},  /* Main AC Breaker Trip */
    {0x2819, 0x9,  60,  60, "ALEQSI83 1EQSI144 1", nullptr},  /* DCD Comm Fail */
    {0x281B, 0x9,  50,  30, "ALALEQSI2 2NEBLSI31 1 0EQSI18 0", "ORORNESI2 2EQBLSI31 1 0NESI18 0"},  /* AC Ph. L1 Failure */
    {0x281C, 0x9,  50,  30, "ALALEQSI2 2NEBLSI31 2 0EQSI18 0", "ORORNESI2 2EQBLSI31 2 0NESI18 0"},  /* AC Ph. L2 Failure */
    {0x281D, 0x9,  50,  30, "ALALEQSI2 2NEBLSI31 4 0EQSI18 0", "ORORNESI2 2EQBLSI31 4 0NESI18 0"},  /* AC Ph. L3 Failure */
    {0x281E, 0xA, 350,  30, "ALALALGRSI88SI20EQSI18 0EQSI2 2GRSI89 0", "ORORORLNSI88SBSI20 10EQSI89 0NESI18 0NESI2 2"},  /* AC L1-L2 Overvolt */
    {0x281F, 0xA, 350,  30, "ALALALGRSI90SI20EQSI18 0EQSI2 2GRSI91 0", "ORORORLNSI90SBSI20 10EQSI91 0NESI18 0NESI2 2"},  /* AC L2-L3 Overvolt */
    {0x2820, 0xA, 350,  30, "ALALALGRSI92SI20EQSI18 0EQSI2 2GRSI93 0", "ORORORLNSI92SBSI20 10EQSI93 0NESI18 0NESI2 2"},  /* AC L3-L1 Overvolt */
    {0x2821, 0xA, 400,  30, "ALALALALALALLNSI88SI27EQSI28 0EQSI18 0EQSI2 2GRSI89 0EQAV 1 10267 0EQAV 1 10268 0", "OROROROROROREQSI89 0NESI2 2GRSI88ADSI27 10NESI18 0NESI28 0EQAV 1 10267 1EQAV 1 10268 1"},  /* AC L1-L2 Undervolt. */
    {0x2822, 0xA, 400,  30, "ALALALALALALLNSI90SI27EQSI29 0EQSI18 0EQSI2 2GRSI91 0EQAV 1 10268 0EQAV 1 10269 0", "OROROROROROREQSI91 0NESI2 2GRSI90ADSI27 10NESI18 0NESI29 0EQAV 1 10268 1EQAV 1 10269 1"},  /* AC L2-L3 Undervolt. */
    {0x2823, 0xA, 400,  30, "ALALALALALALLNSI92SI27EQSI30 0EQSI18 0EQSI2 2GRSI93 0EQAV 1 10267 0EQAV 1 10269 0", "OROROROROROREQSI93 0NESI2 2GRSI92ADSI27 10NESI18 0NESI30 0EQAV 1 10267 1EQAV 1 10269 1"},  /* AC L3-L1 Undervolt. */
    {0x27F7, 0x9,  30,  30, "NEBLSI145 1 0", nullptr},  /* Custom Alarm 1 */
    {0x27F8, 0x9,  30,  30, "NEBLSI145 2 0", nullptr},  /* Custom Alarm 2 */
    {0x27F9, 0x9,  30,  30, "NEBLSI145 4 0", nullptr},  /* Custom Alarm 3 */
    {0x27FA, 0x9,  30,  30, "NEBLSI145 8 0", nullptr},  /* Custom Alarm 4 */
    {0x27FB, 0x9,  30,  30, "NEBLSI145 16 0", nullptr},  /* Custom Alarm 5 */
    {0x27FC, 0x9,  30,  30, "NEBLSI145 32 0", nullptr},  /* Custom Alarm 6 */
    {0x27FD, 0x9,  30,  30, "NEBLSI145 64 0", nullptr},  /* Custom Alarm 7 */
    {0x27FE, 0x9,  30,  30, "NEBLSI145 128 0", nullptr},  /* Custom Alarm 8 */
    {0x27FF, 0x9,  30,  30, "NEBLSI145 256 0", nullptr},  /* Custom Alarm 9 */
    {0x2800, 0x9,  30,  30, "NEBLSI145 512 0", nullptr},  /* Custom Alarm 10 */
    {0x2801, 0x9,  30,  30, "NEBLSI145 1024 0", nullptr},  /* Custom Alarm 11 */
    {0x2802, 0x9,  30,  30, "NEBLSI145 2048 0", nullptr},  /* Custom Alarm 12 */
    {0x2803, 0x9,  30,  30, "NEBLSI145 4096 0", nullptr},  /* Custom Alarm 13 */
    {0x2804, 0x9,  30,  30, "NEBLSI145 8192 0", nullptr},  /* Custom Alarm 14 */
    {0x2805, 0x9,  30,  30, "NEBLSI145 16384 0", nullptr},  /* Custom Alarm 15 */
    {0x2806, 0x9,  30,  30, "NEBLSI145 32768 0", nullptr},  /* Custom Alarm 16 */
    {0x2807, 0x9,  30,  30, "NEBLSI145 65536 0", nullptr},  /* Custom Alarm 17 */
    {0x2808, 0x9,  30,  30, "NEBLSI145 131072 0", nullptr},  /* Custom Alarm 18 */
    {0x2809, 0x9,  30,  30, "NEBLSI145 262144 0", nullptr},  /* Custom Alarm 19 */
    {0x280A, 0x9,  30,  30, "NEBLSI145 524288 0", nullptr},  /* Custom Alarm 20 */
    {0x2838, 0x1,   0,   0, nullptr, nullptr},  /* Power Sys Undervolt */
    {0x2839, 0x2,   0,   0, nullptr, nullptr},  /* Power Sys Overvolt */
};

/* {own alarm, restrained own alarm}, registered at Init. */
const AlarmRestrainRow g_astSysRestrains[] = {
    {0, 0x27AB, 0, 0x27A9},
    {0, 0x27AA, 0, 0x27A8},
    {0, 0x27E3, 0, 0x01A0},
    {0, 0x27F1, 0, 0x27A8},
    {0, 0x27F1, 0, 0x27A9},
    {0, 0x27F1, 0, 0x27AB},
    {0, 0x27F1, 0, 0x27AA},
    {0, 0x27E4, 0, 0x060E},
};
