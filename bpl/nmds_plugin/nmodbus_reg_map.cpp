/* The north Modbus slave's register map: 30 blocks, ordered by first register. */
#include "nmodbus_reg_map.h"

namespace {

#define F NMB_TYPE_FLOAT
#define U NMB_TYPE_U32
#define E NMB_TYPE_ENUM
#define N NMB_TYPE_NONE
#define A NMB_COND_ALWAYS

/* Block 0: identity (constants). Decimals column: registers of the item; condition column: 1 dynamic. */
const NModbusRegItem kIdentity[] = {
    /* reg  value/id          type format         regs dynamic */
    {0,     11,               N,   NMB_FMT_U16,   1,   0},
    {1,     2,                N,   NMB_FMT_U16,   1,   0},
    {2,     112,              N,   NMB_FMT_U16,   1,   0},
    {3,     NMB_DYN_VERSION,  N,   NMB_FMT_U16,   1,   1},
    {4,     NMB_DYN_HARDWARE, N,   NMB_FMT_U16,   1,   1},
    {5,     NMB_DYN_TYPE_NAME, N,  NMB_FMT_TEXT,  14,  1},
};

const NModbusRegItem kSystemValues[] = {
    /* reg  signal type format       dec cond */
    {4096,  4353,  F,   NMB_FMT_U16, 1,  A},   /* System Voltage */
    {4097,  4354,  F,   NMB_FMT_U16, 1,  A},   /* Total Load Current */
    {4098,  4703,  F,   NMB_FMT_U16, 1,  A},   /* LLVD Circuit Current */
    {4100,  4355,  F,   NMB_FMT_U16, 1,  4},   /* AC Voltage (single-phase AC) */
    {4101,  4402,  F,   NMB_FMT_U16, 1,  4},   /* AC Current */
    {4102,  4403,  F,   NMB_FMT_U16, 1,  5},   /* Phase L1 Voltage (three-phase AC) */
    {4103,  4404,  F,   NMB_FMT_U16, 1,  5},   /* Phase L2 Voltage */
    {4104,  4405,  F,   NMB_FMT_U16, 1,  5},   /* Phase L3 Voltage */
    {4105,  4406,  F,   NMB_FMT_U16, 1,  5},   /* Phase L1 Current */
    {4106,  4407,  F,   NMB_FMT_U16, 1,  5},   /* Phase L2 Current */
    {4107,  4408,  F,   NMB_FMT_U16, 1,  5},   /* Phase L3 Current */
    {4108,  4641,  U,   NMB_FMT_U16, 0,  A},   /* AC Frequency */
    {4109,  4371,  F,   NMB_FMT_S16, 0,  A},   /* Ambient Temperature */
    {4110,  4372,  F,   NMB_FMT_S16, 0,  A},   /* Ambient Humidity */
};

const NModbusRegItem kRectGroupValues[] = {
    {4352,  4097,  F,   NMB_FMT_U16, 1,  A},   /* Total Output Current */
    {4353,  4114,  U,   NMB_FMT_U16, 0,  A},
    {4354,  4109,  U,   NMB_FMT_U32, 0,  A},   /* Total DC Power */
};

const NModbusRegItem kBattGroupValues[] = {
    {5120,  4181,  E,   NMB_FMT_U16, 0,  A},   /* Battery Status */
    {5121,  4137,  F,   NMB_FMT_S16, 1,  A},   /* Total Battery Current */
    {5122,  4287,  F,   NMB_FMT_U16, 0,  A},   /* Total Remaining Capacity Percent */
    {5123,  4097,  F,   NMB_FMT_S16, 0,  A},   /* Battery Temperature 1 */
    {5124,  8193,  U,   NMB_FMT_U16, 0,  A},
};

const NModbusRegItem kTcSummaryValues[] = {
    {5376,  4098,  F,   NMB_FMT_S16, 0,  A},   /* Outdoor Ambient Temperature */
};

const NModbusRegItem kFanGroupValues[] = {
    {5424,  4098,  U,   NMB_FMT_U16, 0,  A},   /* Fan 1 Speed */
    {5425,  4100,  U,   NMB_FMT_U16, 0,  A},   /* Fan 2 Speed */
    {5426,  4102,  U,   NMB_FMT_U16, 0,  A},   /* Fan 3 Speed */
    {5427,  4104,  U,   NMB_FMT_U16, 0,  A},   /* Fan 4 Speed */
    {5428,  8193,  E,   NMB_FMT_U16, 0,  A},
};

const NModbusRegItem kAirconValues[] = {
    {5472,  4097,  E,   NMB_FMT_U16, 0,  A},   /* Running Status */
    {5473,  4098,  E,   NMB_FMT_U16, 0,  A},   /* Compressor status */
    {5474,  4103,  U,   NMB_FMT_U16, 0,  A},   /* Internal Fan Speed */
    {5475,  4104,  U,   NMB_FMT_U16, 0,  A},   /* External Fan Speed */
    {5476,  4112,  U,   NMB_FMT_U32, 0,  A},   /* Air Conditioner Runtime */
    {5478,  4113,  U,   NMB_FMT_U32, 0,  A},   /* Compressor Runtime */
};

const NModbusRegItem kTcuxValues[] = {
    {5632,  4098,  F,   NMB_FMT_S16, 0,  A},   /* Indoor Ambient Temperature */
    {5633,  4099,  F,   NMB_FMT_S16, 0,  A},   /* Battery Temperature */
    {5634,  4113,  E,   NMB_FMT_U16, 0,  A},   /* Air Conditioner Status */
    {5635,  4114,  E,   NMB_FMT_U16, 0,  A},   /* Compressor status */
    {5636,  4115,  U,   NMB_FMT_U16, 0,  A},   /* Internal Fan Speed */
    {5637,  4116,  U,   NMB_FMT_U16, 0,  A},   /* External Fan Speed */
    {5638,  4117,  U,   NMB_FMT_U32, 0,  A},   /* Air Conditioner Runtime */
    {5640,  4118,  U,   NMB_FMT_U32, 0,  A},   /* Compressor Runtime */
    {5642,  4102,  U,   NMB_FMT_U16, 0,  A},   /* Fan 1 Speed */
    {5643,  4103,  U,   NMB_FMT_U16, 0,  A},   /* Fan 2 Speed */
    {5644,  4104,  U,   NMB_FMT_U16, 0,  A},   /* Fan 3 Speed */
    {5645,  4105,  U,   NMB_FMT_U16, 0,  A},   /* Fan 4 Speed */
    {5646,  4100,  U,   NMB_FMT_U16, 0,  A},
};

const NModbusRegItem kZero5872[] = {{5872, 0, N, NMB_FMT_U16, 1, 0}};
const NModbusRegItem kZero6145[] = {{6145, 0, N, NMB_FMT_U16, 1, 0}};

const NModbusRegItem kSystemSettings[] = {
    {8448,  8450,  E,   NMB_FMT_U16, 0,  A},   /* LLVD Enable */
    {8449,  8452,  F,   NMB_FMT_U16, 1,  A},   /* LLVD Voltage */
    {8450,  8453,  F,   NMB_FMT_U16, 1,  A},   /* LLVD Connection Voltage */
    {8451,  8530,  E,   NMB_FMT_U16, 0,  A},   /* LLVD2 Enable */
    {8452,  8532,  F,   NMB_FMT_U16, 1,  A},   /* LLVD2 Voltage */
    {8453,  8533,  F,   NMB_FMT_U16, 1,  A},   /* LLVD2 Connection Voltage */
    {8454,  8457,  F,   NMB_FMT_U16, 0,  A},   /* AC Overvoltage Threshold */
    {8455,  8464,  F,   NMB_FMT_U16, 0,  A},   /* AC Undervoltage Threshold */
    {8456,  8465,  F,   NMB_FMT_U16, 1,  A},   /* DC Overvoltage Threshold */
    {8457,  8466,  F,   NMB_FMT_U16, 1,  A},   /* DC Undervoltage Threshold */
};

const NModbusRegItem kBattSettings[] = {
    {8960,  8194,  F,   NMB_FMT_U16, 0,  A},   /* Rated Capacity */
    {8961,  8199,  F,   NMB_FMT_U16, 1,  A},   /* Float Charging Voltage */
    {8962,  8198,  F,   NMB_FMT_U16, 1,  A},   /* Equalized Charging Voltage */
    {8963,  8238,  E,   NMB_FMT_U16, 0,  A},   /* BLVD Enable */
    {8964,  8240,  F,   NMB_FMT_U16, 1,  A},   /* BLVD Voltage */
    {8965,  8246,  F,   NMB_FMT_U16, 1,  A},   /* BLVD Connection Voltage */
    {8966,  8202,  F,   NMB_FMT_U16, 2,  A},   /* Charge Current Limit Coefficient */
};

/* The two pairs share registers; the temperature-control mode picks one. */
const NModbusRegItem kTcSummarySettings[] = {
    {9216,  8740,  F,   NMB_FMT_S16, 1,  0},   /* Air Conditioner Work Temperature (TC mode 1) */
    {9217,  8741,  F,   NMB_FMT_S16, 1,  0},   /* Air Conditioner Stop Temperature (TC mode 1) */
    {9216,  8755,  F,   NMB_FMT_S16, 1,  1},   /* Air Conditioner Work Temperature (other modes) */
    {9217,  8756,  F,   NMB_FMT_S16, 1,  1},   /* Air Conditioner Stop Temperature (other modes) */
};

const NModbusRegItem kTcuxSettings[] = {
    {9472,  8209,  F,   NMB_FMT_S16, 1,  2},   /* Air Conditioner Work Temperature (cabinet mode 1) */
    {9473,  8210,  F,   NMB_FMT_S16, 1,  2},   /* Air Conditioner Stop Temperature (cabinet mode 1) */
    {9472,  8211,  F,   NMB_FMT_S16, 1,  3},   /* Air Conditioner Work Temperature (other modes) */
    {9473,  8212,  F,   NMB_FMT_S16, 1,  3},   /* Air Conditioner Stop Temperature (other modes) */
};

const NModbusRegItem kSystemControls[] = {
    {12288, 8550,  E,   NMB_FMT_U16, 0,  A},   /* Reset ZEV */
    {12289, 8521,  E,   NMB_FMT_U16, 0,  A},   /* Reset Smoke Sensor */
};

const NModbusRegItem kAirconControls[] = {
    {12336, 8215,  E,   NMB_FMT_U16, 0,  A},   /* Air Conditioner Control Mode */
    {12337, 8211,  E,   NMB_FMT_U16, 0,  A},   /* Air Conditioner Power-on/off */
};

const NModbusRegItem kFanGroupControls[] = {
    {12338, 8197,  E,   NMB_FMT_U16, 0,  A},   /* Fan Control Mode */
    {12339, 8775,  U,   NMB_FMT_U16, 0,  A},   /* Fan Speed Ratio */
};

const NModbusRegItem kTcuxControls[] = {
    {12352, 8196,  E,   NMB_FMT_U16, 0,  A},   /* Air Conditioner Control Mode */
    {12353, 8197,  E,   NMB_FMT_U16, 0,  A},   /* Air Conditioner Power-on/off */
    {12354, 8201,  E,   NMB_FMT_U16, 0,  A},   /* Fan Control Mode */
    {12355, 8202,  U,   NMB_FMT_U16, 0,  A},   /* Fan Speed Ratio */
};

/* Condition column: statistic kind, 6 the record of the last hour, 31 the current statistic. */
const NModbusRegItem kSystemStats[] = {
    {16384, 12548, F,   NMB_FMT_U64, 2,  6},    /* Mains Power Consumption */
    {16388, 12547, F,   NMB_FMT_U64, 2,  6},    /* DC Load Power Consumption */
    {16392, 12605, F,   NMB_FMT_U64, 2,  6},    /* Diesel Generator Output Power */
    {16400, 12548, F,   NMB_FMT_U64, 2,  31},   /* Mains Power Consumption */
    {16404, 12547, F,   NMB_FMT_U64, 2,  31},   /* DC Load Power Consumption */
    {16408, 12605, F,   NMB_FMT_U64, 2,  31},   /* Diesel Generator Output Power */
};

const NModbusAlarmItem kSystemAlarms[] = {
    {20480, 108},   {20481, 420},   {20482, 1550},  {20483, 1555},  {20484, 1556},  {20485, 1557},
    {20486, 1558},  {20487, 1559},  {20488, 1560},  {20489, 1567},  {20490, 1568},  {20491, 1569},
    {20492, 1552},  {20493, 1553},  {20494, 10152}, {20495, 10153}, {20496, 10169}, {20497, 6090},
    {20498, 6070},  {20499, 6080},  {20500, 416},   {20501, 10115}, {20502, 10111}, {20503, 10100},
    {20504, 8822},  {20505, 8824},  {20506, 8825},
};

const NModbusAlarmItem kRectGroupAlarms[] = {{20736, 8802}};   /* Rectifier Missing */

const NModbusAlarmItem kRectAlarms[] = {
    {20768, 1604},   /* Rectifier Fault */
    {20769, 1603},   /* Rectifier Protection */
    {20770, 1602},   /* Rectifier Communication Failure */
    {20771, 1607},   /* Rectifier Power Failure */
    {20772, 1608},   /* Rectifier Overvoltage */
};

const NModbusAlarmItem kBattGroupAlarms[] = {
    {21760, 703}, {21761, 10796}, {21762, 10103}, {21763, 10101}, {21764, 10797},
};

const NModbusAlarmItem kBattStringAlarms[] = {{21792, 10758}, {21793, 10764}};

const NModbusAlarmItem kTcSummaryAlarms[] = {{22272, 9952}, {22273, 9953}};

const NModbusAlarmItem kFanGroupAlarms[] = {{22304, 9958}, {22305, 9959}, {22306, 9960}, {22307, 9961}};

const NModbusAlarmItem kAirconAlarms[] = {
    {22336, 9350}, {22337, 9351}, {22338, 9353}, {22339, 9364}, {22340, 9365}, {22341, 9354},
};

const NModbusAlarmItem kTcuxAlarms[] = {
    {22368, 10627}, {22369, 10630}, {22370, 10631}, {22371, 10632}, {22372, 10628}, {22373, 10629},
    {22374, 10613}, {22375, 10614}, {22376, 10615}, {22377, 10616}, {22378, 10620}, {22379, 10636},
    {22380, 10610}, {22381, 10611}, {22382, 10621}, {22383, 10633}, {22386, 10609},
};

#undef F
#undef U
#undef E
#undef N
#undef A

template <typename T, unsigned n>
constexpr u8 Count(const T (&)[n])
{
    return static_cast<u8>(n);
}

constexpr s16 Type(u16 u16Type) { return static_cast<s16>(u16Type); }

const s16 kNone = NMB_NO_EQUIP;
const u8 kR = NMB_ACCESS_READ;
const u8 kRW = NMB_ACCESS_READ | NMB_ACCESS_WRITE;

}  // namespace

const NModbusRegBlock g_astNModbusRegMap[NMB_BLOCK_COUNT] = {
    /* equipment      first  last   stride max kind               access items                                    */
    {kNone,          0,     5,     0,  1, NMB_KIND_CONST,     kR,  Count(kIdentity),          kIdentity,          nullptr},
    {Type(0x8001),   4096,  4110,  0,  1, NMB_KIND_SIGNAL,    kR,  Count(kSystemValues),      kSystemValues,      nullptr},
    {Type(0x8003),   4352,  4354,  0,  1, NMB_KIND_SIGNAL,    kR,  Count(kRectGroupValues),   kRectGroupValues,   nullptr},
    {Type(0x8004),   5120,  5124,  0,  1, NMB_KIND_SIGNAL,    kR,  Count(kBattGroupValues),   kBattGroupValues,   nullptr},
    {Type(0x800B),   5376,  5376,  0,  1, NMB_KIND_SIGNAL,    kR,  Count(kTcSummaryValues),   kTcSummaryValues,   nullptr},
    {Type(0x800C),   5424,  5428,  0,  1, NMB_KIND_SIGNAL,    kR,  Count(kFanGroupValues),    kFanGroupValues,    nullptr},
    {Type(0x8009),   5472,  5478,  16, 2, NMB_KIND_SIGNAL,    kR,  Count(kAirconValues),      kAirconValues,      nullptr},
    {Type(0x8022),   5632,  5646,  32, 1, NMB_KIND_SIGNAL,    kR,  Count(kTcuxValues),        kTcuxValues,        nullptr},
    {kNone,          5872,  5872,  0,  1, NMB_KIND_CONST,     kR,  Count(kZero5872),          kZero5872,          nullptr},
    {kNone,          6145,  6145,  0,  1, NMB_KIND_CONST,     kR,  Count(kZero6145),          kZero6145,          nullptr},
    {kNone,          8192,  8197,  0,  1, NMB_KIND_CLOCK,     kRW, 0,                         nullptr,            nullptr},
    {kNone,          8208,  8208,  0,  1, NMB_KIND_ADDRESS,   kRW, 0,                         nullptr,            nullptr},
    {Type(0x8001),   8448,  8457,  0,  1, NMB_KIND_SETTING,   kRW, Count(kSystemSettings),    kSystemSettings,    nullptr},
    {Type(0x8004),   8960,  8966,  0,  1, NMB_KIND_SETTING,   kRW, Count(kBattSettings),      kBattSettings,      nullptr},
    {Type(0x800B),   9216,  9217,  0,  1, NMB_KIND_SETTING,   kRW, Count(kTcSummarySettings), kTcSummarySettings, nullptr},
    {Type(0x8022),   9472,  9473,  32, 1, NMB_KIND_SETTING,   kRW, Count(kTcuxSettings),      kTcuxSettings,      nullptr},
    {Type(0x8001),   12288, 12289, 0,  1, NMB_KIND_SETTING_B, kRW, Count(kSystemControls),    kSystemControls,    nullptr},
    {Type(0x8009),   12336, 12337, 0,  1, NMB_KIND_SETTING_B, kRW, Count(kAirconControls),    kAirconControls,    nullptr},
    {Type(0x800C),   12338, 12339, 0,  1, NMB_KIND_SETTING_B, kRW, Count(kFanGroupControls),  kFanGroupControls,  nullptr},
    {Type(0x8022),   12352, 12355, 32, 1, NMB_KIND_SETTING_B, kRW, Count(kTcuxControls),      kTcuxControls,      nullptr},
    {Type(0x8001),   16384, 16408, 0,  1, NMB_KIND_STAT,      kR,  Count(kSystemStats),       kSystemStats,       nullptr},
    {Type(0x8001),   20480, 20506, 0,  1, NMB_KIND_ALARM,     kR,  Count(kSystemAlarms),      nullptr,            kSystemAlarms},
    {Type(0x8003),   20736, 20736, 0,  1, NMB_KIND_ALARM,     kR,  Count(kRectGroupAlarms),   nullptr,            kRectGroupAlarms},
    {Type(0x8002),   20768, 20772, 16, 8, NMB_KIND_ALARM,     kR,  Count(kRectAlarms),        nullptr,            kRectAlarms},
    {Type(0x8004),   21760, 21764, 0,  1, NMB_KIND_ALARM,     kR,  Count(kBattGroupAlarms),   nullptr,            kBattGroupAlarms},
    {Type(0x8005),   21792, 21793, 16, 6, NMB_KIND_ALARM,     kR,  Count(kBattStringAlarms),  nullptr,            kBattStringAlarms},
    {Type(0x800B),   22272, 22273, 0,  1, NMB_KIND_ALARM,     kR,  Count(kTcSummaryAlarms),   nullptr,            kTcSummaryAlarms},
    {Type(0x800C),   22304, 22307, 0,  1, NMB_KIND_ALARM,     kR,  Count(kFanGroupAlarms),    nullptr,            kFanGroupAlarms},
    {Type(0x8009),   22336, 22341, 16, 2, NMB_KIND_ALARM,     kR,  Count(kAirconAlarms),      nullptr,            kAirconAlarms},
    {Type(0x8022),   22368, 22386, 32, 1, NMB_KIND_ALARM,     kR,  Count(kTcuxAlarms),        nullptr,            kTcuxAlarms},
};
