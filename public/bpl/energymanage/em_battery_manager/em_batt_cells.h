/*
 * The value block of the lead-acid battery-group manager: one 4-byte cell
 * per local signal index (a float or an unsigned 32-bit value, as the
 * signal's type says, 0xFFFFFFFF invalid), the names of the cells that the
 * manager, its state machine and its event checks use, and the readers and
 * set requests that every part of the manager shares.
 */
#ifndef EM_BATT_CELLS_H
#define EM_BATT_CELLS_H

#include "em_device_public.h"
#include "qta_types.h"

class CEMSignalManager;

#define EM_BATT_GROUP_CELLS 335u
#define EM_BATT_STRINGS     8u
#define EM_BATT_INVALID     0xFFFFFFFFu

/* Local signal indexes of the lead-acid manager (kind 3). */
enum : u16 {
    BC_BACKUP_TIME = 0,       /* BattBackupTime (h) */
    BC_TM_DAY = 1,            /* "Time Multiple (Day)" */
    BC_TM_HOUR = 2,           /* "Time Multiple (h)" */
    BC_TM_MIN = 3,            /* "Time Multiple (min)" */
    BC_CURVE_POINTS = 7,      /* DischCurvePoints */
    BC_CURVE_TIME1 = 8,       /* DischCurveTime1..20 (min), 8..27 */
    BC_CURVE_RATE1 = 28,      /* DischCurveRate1..20 (x rated capacity), 28..47 */
    BC_EC_VOLT = 48,          /* "EC Voltage" */
    BC_HIBER_VOLT = 49,
    BC_BUS_VOLT = 50,
    BC_CHG_EFFICIENCY = 51,   /* ChargeEfficiency */
    BC_CUR_LOW_PCT = 53,
    BC_MGR_STATE = 54,        /* BattMgrState */
    BC_MAINS_REC_EC_EN = 55,  /* "Mains Recovery EC En" */
    BC_AC_FAIL_DUR = 56,      /* "AC Fail Duration" (min) */
    BC_CHG_COEF_USE = 57,
    BC_CHG_LIMIT_COEF = 58,   /* "Charge Limit Coef." */
    BC_FAST_ACTIVE = 59,
    BC_FAST_COEF = 60,        /* "Fast Charge Coef." */
    BC_FAST_CTL = 61,         /* "Fast Charge Control" */
    BC_BC_TIMEOUT_ALM = 62,   /* BcTimeoutAlarm */
    BC_FC_VOLT = 63,          /* "FC Voltage" */
    BC_CONN_STRINGS = 64,
    BC_B2_SRC = 65,
    BC_VHT_PROT_VOLT = 67,    /* "Very HT Prot. Volt." */
    BC_CONN_STATE = 69,       /* BattConnState, 6 connected */
    BC_CHARGE_CTL = 70,       /* "Charge Control" */
    BC_LOWCUR_HOLD = 71,      /* never subscribed: the 120 s hold */
    BC_BLVD_CTL = 72,         /* "BLVD Control" */
    BC_VHT_ALM_THRES = 73,    /* "Very HT Alarm Thres." */
    BC_VHT_PROT_MODE = 74,    /* "Very HT Prot. Mode" */
    BC_DC_UV_THRES = 75,      /* "DC UV Thres." */
    BC_B1_SRC = 76,
    BC_B0_SRC = 77,
    BC_OFF_FLAG = 78,         /* BattOffFlag */
    BC_OFF_PENDING = 79,      /* BattOffPending */
    BC_CAP_RESET_CMD = 80,    /* CapResetCmd */
    BC_AUTO_EC_EN = 81,       /* "Auto. EC Enable" */
    BC_RECTA_VOLT_SET = 82,
    BC_RECT_VOLT = 83,        /* "Manual Control Volt." of the rectifier group */
    BC_RECT_LIMIT = 84,       /* "Cur. Limiting Coef." of the rectifier group */
    BC_CC_TEST = 85,          /* "Constant Cur. Test" */
    BC_CC_TEST_CUR = 86,      /* "Constant Test Cur." */
    BC_TEST_END_VOLT = 87,
    BC_SHORT_END_VOLT = 88,
    BC_SIMPLE_END_VOLT = 89,
    BC_CUR_LIMITED = 90,      /* ChgCurLimited */
    BC_LOAD_CUR = 91,
    BC_RATED_CUR = 92,
    BC_RATED_CUR2 = 93,
    BC_INSTALL_TIME = 94,     /* "Installation Time" */
    BC_OVERCUR_COEF = 95,     /* "Overcur. Alm. Thres." */
    BC_TC_COEF = 96,          /* "TC Coefficient" */
    BC_TC_ACTIVE = 97,        /* TempCompActive */
    BC_NOM_TEMP = 98,
    BC_TC_LOW = 99,
    BC_TC_HIGH = 100,
    BC_TEMP_COUNT = 101,      /* BattTempCount */
    BC_TEMP_EXTRA = 102,
    BC_TEMP_FIRST = 103,      /* "Battery Temperature" */
    BC_B10_FIRST = 107,       /* twelve flags 107..118 */
    BC_SCHED_EC_EN = 119,     /* "Sche. EC Enable" */
    BC_RECTA_OUT_VOLT = 120,
    BC_RECTA_OUT_POWER = 121,
    BC_RECT_MAX_AC = 122,
    BC_RECT_ALL_AC_FAIL = 123,
    BC_ANNUAL_TESTS = 124,
    BC_RECT_TOTAL_CUR = 125,
    BC_P019_SRC = 126,
    BC_PE0_SRC = 127,
    BC_P700_SRC = 128,
    BC_RECT_BATT_CTRL = 129,
    BC_P800_SRC = 130,
    BC_PROTECT_BLOCK = 131,   /* ProtectBlock */
    BC_RECT_COUNT = 132,
    BC_RECT_OFF_COUNT = 133,
    BC_CTRL_MODE = 134,       /* "System Control Mode", 1 manual */
    BC_MAINS_FAIL = 135,      /* source of A0 */
    BC_B7_SRC = 136,
    BC_PRE_EC_EN = 137,       /* "Pre-EC Enable" */
    BC_DORM_LEVEL = 138,      /* DormLevel */
    BC_DORMANCY = 139,
    BC_MAINS_FAIL_FREQ = 140, /* MainsFailFreq of the last 15 days */
    BC_HIB_EN = 141,          /* "Hibernation Enable" */
    BC_HIB_MAX_DAYS0 = 142,   /* HibMaxDays0 */
    BC_HIB_MAX_DAYS1 = 143,   /* HibMaxDays1 */
    BC_A3_SRC = 147,
    BC_A1_SRC = 148,
    BC_A2_SRC = 149,
    BC_SOFT_CHG_REQ = 150,
    BC_STRING_SLOTS = 151,
    BC_EC_MAX_DUR = 152,      /* "EC Max Duration" (h) */
    BC_SCHED_EC_DUR = 153,    /* "Sche. EC Duration" (h) */
    BC_BC_END_FLOOR = 155,
    BC_EC_FC_COEF = 156,      /* "EC-FC Cur. Coef." */
    BC_EC_FC_DUR = 157,       /* "EC-FC Cur. Duration" (min) */
    BC_SCHED_EC_INTERVAL = 162, /* "Sche. EC Interval" (days) */
    BC_FC_EC_COEF = 166,      /* "FC-EC Cur. Coef." */
    BC_FC_EC_DUR = 167,       /* "FC-EC Cur. Duration" (min) */
    BC_FULL_HOLDOFF = 168,    /* never subscribed: the 7-day hold-off */
    BC_FC_EC_CAP_PCT = 172,   /* "FC-EC Cap. Percent" */
    BC_HIB_READY_HOURS = 176, /* HibReadyHours */
    BC_BLVD_MODE = 177,       /* "BLVD Mode": 0 voltage, 1 time, 2 capacity */
    BC_BLVD_VOLT = 178,       /* "BLVD Voltage" */
    BC_BLVD_TIME = 179,       /* "BLVD Time" (min) */
    BC_BLVD_CAP_COEF = 180,   /* BlvdCapCurCoef */
    BC_BLVD_CON_VOLT = 181,   /* "BLVD Con. Volt." */
    BC_BLVD_CAP = 182,        /* "BLVD Capacity" (%) */
    BC_BLVD_EN = 183,         /* "BLVD Enable" */
    BC_PROTECT_VOLT = 184,    /* ProtectVolt */
    BC_B5_SRC = 185,
    BC_FUSE_BREAK1 = 186,     /* StringFuseBreak1..8 */
    BC_SHORT_TEST_CTL = 196,  /* "Short Test Control" */
    BC_SIMPLE_TEST_CTL = 197, /* SimpleTestCtrl */
    BC_TEST_ABORT_ALM = 198,  /* TestAbortAlarm */
    BC_TEST_END_TEMP = 199,   /* "Test End Temperature" */
    BC_SHORT_TEST_TIME = 200, /* "Short Test Time" (min) */
    BC_TEST_END_TIME = 201,   /* "Test End Time" (min) */
    BC_SIMPLE_TEST_TIME = 202, /* SimpleTestTime (min) */
    BC_AUTO_TEST_EN = 204,    /* AutoTestEnable */
    BC_STD_TEST_CTL = 205,    /* "Standard Test Ctrl." */
    BC_TIME_TEST_MODE = 206,  /* "Time Test Mode" */
    BC_SCHED_TEST_PERIOD = 207, /* "Sche. Test Period" (days) */
    BC_TOTAL_BATT_CUR = 211,  /* "Total Batt. Current" */
    BC_STRING_CUR1 = 212,
    BC_MIN_STRING_CAP = 220,
    BC_STRING_CAP1 = 221,
    BC_CAP_SEEN1 = 229,       /* StringCapSeen1..8: the rated capacity last taken over */
    BC_REMAIN_AH1 = 237,      /* StringRemainCap1..8 (Ah) */
    BC_FIXED_CAP1 = 245,      /* StringCorrCap1..8: the corrected capacity (Ah) */
    BC_REMAIN_CAP1 = 253,     /* StringRemainPct1..8 (%) */
    BC_B8_SRC = 261,
    BC_BATT_CHECK_RESULT = 262,
    BC_MIDVOLT1 = 263,        /* twelve flags 263..274 */
    BC_PLANNED_TEST1 = 275,   /* six times 275..280 */
    BC_OUT_2074 = 281,
    BC_OUT_2075 = 282,
    BC_OUT_2089 = 283,
    BC_OUT_203C = 284,
    BC_CAP_RESET_REQ = 286,
    BC_DG_START_CAP = 287,    /* "Cap. To Start D.G." (%) */
    BC_DG_STOP_CAP = 288,     /* "Cap. To Stop D.G." (%) */
    BC_DG_CTRL_MODE = 289,    /* DgCtrlMode */
    BC_CUR_IMB_THRES = 301,
    BC_CUR_IMB = 302,
    BC_DG_RUNNING = 303,
    BC_BLVD_TIME_SHARED = 290, /* the supply-fault time, for the other managers */
    BC_LLVD_EN = 291,         /* LLVD: enable, mode, voltage, time, capacity (291..295) */
    BC_LLVD2_EN = 296,        /* LLVD2: likewise (296..300) */
    BC_OUT_2118 = 304,
    BC_BLVD_DELAY = 305,      /* "BLVD Delay Time" (s) */
    BC_SYS_STATUS = 308,      /* status word S */
    BC_SOFT_CHG_MODE = 309,
    BC_CHARGE_INHIBIT = 311,
    BC_RECT_LINK = 314,
    BC_DG_FUNCTION = 315,
    BC_RECT_WORK_COUNT = 317,
    BC_CHG_VOLT_UPPER = 318,
    BC_CHG_VOLT_LOWER = 319,
    BC_RECT_2016 = 320,
    BC_BC_TEMP_LIMIT = 321,
    BC_BC_HOT_LIMIT = 322,    /* never subscribed: the 5-minute limit */
    BC_BATT_CAP_CLASS = 323,
    BC_OUT_2184 = 324,
    BC_OUT_2185 = 325,
    BC_RECT_HIB_EN = 326,     /* "Hibernation Enable" of the rectifier group */
    BC_SYS_LVD_VOLT = 327,    /* SysLvdVolt */
    BC_SYS_LVD_TIME = 328,    /* SysLvdTime (min) */
    BC_WALKIN_EN = 329,
    BC_WALKIN_TIME = 330,
    BC_SEQ_START_INT = 331,
};

/* BattMgrState values. */
#define BMS_FLOAT 0u
#define BMS_BOOST 1u
#define BMS_HIBERNATE 3u
#define BMS_OFF 4u
#define BMS_TEST 5u

/* Time units of the duration settings. */
#define EM_BATT_UNIT_DAY  1u
#define EM_BATT_UNIT_HOUR 2u
#define EM_BATT_UNIT_MIN  3u

/* The readers: 0 and the value when the index lies in the block and the cell is valid; else 1, out untouched. */
u16 EmBatt_GetU32(const u32 *pu32Cells, u16 u16Index, u32 *pu32Out);
u16 EmBatt_GetF32(const u32 *pu32Cells, u16 u16Index, float *pfOut);
/* Whether a cell holds a valid value equal to u32Value. */
bool EmBatt_Is(const u32 *pu32Cells, u16 u16Index, u32 u32Value);
void EmBatt_PutU32(u32 *pu32Cells, u16 u16Index, u32 u32Value);
void EmBatt_PutF32(u32 *pu32Cells, u16 u16Index, float fValue);
/* Divisor of a time multiple cell (EmPublic_TimeMultiple): an unreadable, invalid or zero multiple counts as 1. */
u32 EmBatt_TimeMultiple(const u32 *pu32Cells, u16 u16Index);
/* A duration setting (or its default when invalid) in seconds. */
u32 EmBatt_TimeSetting(const u32 *pu32Cells, u16 u16Index, u32 u32Unit, u32 u32Default);
/* Equal within 0.001. */
bool EmBatt_Near(float fA, float fB);

/* The set requests of the manager's parts: a 0x202 for the cell's equipment signal. */
struct EmBattLink {
    CEMSignalManager *pSignals;
    CEMDeviceInterface *pDevice;
    u32 *pu32Cells;

    void SetU32(u16 u16Index, u32 u32Value) const;
    void SetF32(u16 u16Index, float fValue) const;
    /* Writes the cell and sets the signal. */
    void WriteSetU32(u16 u16Index, u32 u32Value) const;
};

#endif
