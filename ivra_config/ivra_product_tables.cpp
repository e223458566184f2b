/*
 * The product's tables. The parts filled at load (the CAN energy masks and
 * the signal references of the relay rows) are written by a static
 * initialiser before main runs.
 */
#include "ivra_product_tables.h"

#include <cstring>

#include "drv_can.h"
#include "drv_uart.h"
#include "equip_base.h"
#include "ivra_equip_mgr.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_plc.h"
#include "msg_manager.h"
#include "port_binadapter.h"
#include "port_msp.h"
#include "port_ydn.h"

namespace {

/* Link and protocol parameter records; their contents belong to the ports. */
/* Serial line A: 9600 bit/s, 8 data bits, 1 stop bit, no parity; every serial row uses it. */
const DrvUartPara kSerialLineA = {9600, 0, 0, DRV_UART_PARITY_NONE};
const u8 kModbusCc05Para = 0;    /* own address 0: master of the line */
const u8 kModbusCc01Para = 33;
const YdnPortPara kYdnPara = {1, 1};
const BinAdpMspPara kBamLink = {0xC9EF, IVRA_MODULE_PORT_MSP1};
const BinAdpYdnPara kBayLink = {IVRA_MODULE_PORT_YDN1};
/* CAN bus 0: 125 kbit/s, every identifier accepted */
const DrvCanPara kCanLink = {DRV_CAN_RATE_125K, 0, 0};

}  // namespace

CanEnergyPara g_astCanEnergyPara[2] = {
    {0, 1, 0x0801, 0},
    {0, 1, 0x0801, 0},
};

const PortTableItem g_astPortTable[IVRA_PORT_TABLE_ROWS] = {
    /* link                    protocol                     device  module                        */
    {IVRA_PORT_LINK_ADAPTER, IVRA_PORT_PROTO_BIN_ADP_MSP, 0,      IVRA_MODULE_PORT_BIN_ADP_MSP, 0, &kBamLink, nullptr},
    {IVRA_PORT_LINK_ADAPTER, IVRA_PORT_PROTO_BIN_ADP_YDN, 0,      IVRA_MODULE_PORT_BIN_ADP_YDN, 0, &kBayLink, nullptr},
    {IVRA_PORT_LINK_SERIAL,  IVRA_PORT_PROTO_MSP,         0xCC02, IVRA_MODULE_PORT_MSP2,        0, &kSerialLineA, &g_stMspMasterPara},
    {IVRA_PORT_LINK_SERIAL,  IVRA_PORT_PROTO_MODBUS,      0xCC05, IVRA_MODULE_PORT_MODBUS5,     0, &kSerialLineA, &kModbusCc05Para},
    {IVRA_PORT_LINK_SERIAL,  IVRA_PORT_PROTO_MODBUS,      0xCC01, IVRA_MODULE_PORT_MODBUS1,     0, &kSerialLineA, &kModbusCc01Para},
    {IVRA_PORT_LINK_SERIAL,  IVRA_PORT_PROTO_YDN,         0xCC01, IVRA_MODULE_PORT_YDN1,        0, &kSerialLineA, &kYdnPara},
    {IVRA_PORT_LINK_SERIAL,  IVRA_PORT_PROTO_MSP,         0xCC01, IVRA_MODULE_PORT_MSP1,        0, &kSerialLineA, &g_stMspSlavePara},
    {IVRA_PORT_LINK_CAN,     IVRA_PORT_PROTO_CAN_ENERGY,  0xCA00, IVRA_MODULE_PORT_CAN,         0, &kCanLink, g_astCanEnergyPara},
    {IVRA_PORT_LINK_SERIAL,  IVRA_PORT_PROTO_MSP,         0xCC05, IVRA_MODULE_PORT_MSP5,        0, &kSerialLineA, &g_stMspMasterPara},
    {IVRA_PORT_LINK_NET,     IVRA_PORT_PROTO_TCP_BIN,     0,      IVRA_MODULE_PORT_TCP_BIN,     0, nullptr, nullptr},
};

namespace {
const PortProtocolOption kCc01Options[] = {
    {IVRA_PORT_PROTO_YDN, 0, IVRA_MODULE_PORT_YDN1, 0},
    {IVRA_PORT_PROTO_MSP, 1, IVRA_MODULE_PORT_MSP1, 0},
    {IVRA_PORT_PROTO_MODBUS, 0, IVRA_MODULE_PORT_MODBUS1, 0},
};
const PortProtocolOption kCc05Options[] = {
    {IVRA_PORT_PROTO_MODBUS, 0, IVRA_MODULE_PORT_MODBUS5, 0},
    {IVRA_PORT_PROTO_MSP, 1, IVRA_MODULE_PORT_MSP5, 0},
};
const PortProtocolOption kEtCc01Options[] = {
    {IVRA_PORT_PROTO_YDN, 0, IVRA_MODULE_PORT_YDN1, 0},
    {IVRA_PORT_PROTO_MSP, 1, IVRA_MODULE_PORT_MSP1, 0},
};
const CanEnergyPara kEtCanEnergyPara = {0xFFFFFFFFu, 1, 0x7F01, 0};
}  // namespace

const PortMgrPortCfg g_astUserPorts[IVRA_USER_PORT_ROWS] = {
    {0xCC01, 1, 1, 3, kCc01Options},
    {0xCC05, 0, 0, 2, kCc05Options},
};

const PortTableItem g_astEtPortTable[IVRA_ET_PORT_TABLE_ROWS] = {
    {IVRA_PORT_LINK_SERIAL, IVRA_PORT_PROTO_MSP,        0xCC01, IVRA_MODULE_PORT_MSP1,    0, &kSerialLineA, &g_stMspSlavePara},
    {IVRA_PORT_LINK_SERIAL, IVRA_PORT_PROTO_MODBUS,     0xCC05, IVRA_MODULE_PORT_MODBUS5, 0, &kSerialLineA, nullptr},
    {IVRA_PORT_LINK_SERIAL, IVRA_PORT_PROTO_MSP,        0xCC02, IVRA_MODULE_PORT_MSP2,    0, &kSerialLineA, &g_stMspMasterPara},
    {IVRA_PORT_LINK_CAN,    IVRA_PORT_PROTO_CAN_ENERGY, 0xCA00, IVRA_MODULE_PORT_CAN,     0, &kCanLink, &kEtCanEnergyPara},
    {IVRA_PORT_LINK_SERIAL, IVRA_PORT_PROTO_MSP,        0xCC05, IVRA_MODULE_PORT_MSP5,    0, &kSerialLineA, &g_stMspMasterPara},
};

const PortMgrPortCfg g_astEtUserPorts[IVRA_ET_USER_PORT_ROWS] = {
    {0xCC01, 1, 1, 2, kEtCc01Options},
    {0xCC05, 0, 0, 2, kCc05Options},
};

u8 g_u8EtTaskPriority = 27;

CfgDoRow g_astRelayTable[IVRA_RELAY_ROWS] = {
    /* setting: type, equip, signal; DO device id; text id; state and name signals (filled at load) */
    {0x8001, 1, 0,      0,      2,    {0}, {0}},
    {0x8001, 1, 0x2350, 0xBF00, 0x4B, {0}, {0}},
    {0x8001, 1, 0x2351, 0xBF01, 0x4C, {0}, {0}},
    {0x8001, 1, 0x2352, 0xBF02, 0x4D, {0}, {0}},
    {0x8001, 1, 0x2353, 0xBF03, 0x4E, {0}, {0}},
    {0x8001, 1, 0x2354, 0xBF04, 0x4F, {0}, {0}},
    {0x8001, 1, 0x2355, 0xBF05, 0x50, {0}, {0}},
    {0x8001, 1, 0x2356, 0xBF06, 0x51, {0}, {0}},
    {0x8001, 1, 0x2357, 0xBF07, 0x52, {0}, {0}},
    {0x8001, 1, 0x2358, 0xBF19, 0x53, {0}, {0}},
    {0x8001, 1, 0x2359, 0xBF1A, 0x54, {0}, {0}},
    {0x8001, 1, 0x235A, 0xBF1B, 0x55, {0}, {0}},
    {0x8001, 1, 0x235B, 0xBF1C, 0x56, {0}, {0}},
};

/* The settings that choose the relay of each alarm severity: critical, major, minor, warning. */
const CfgDoTable g_stRelayTableDesc = {
    IVRA_RELAY_ROWS, 0, g_astRelayTable, nullptr,
    {{0x8001, 1, 0x224B}, {0x8001, 1, 0x224C}, {0x8001, 1, 0x224D}, {0x8001, 1, 0x224E}},
};

const SysRelTable g_stSysRelTable = {
    22,
    {
        {1, 0x2031}, {1, 0x2030}, {1, 0x205C}, {1, 0x205E}, {1, 0x2250}, {1, 0x2047}, {1, 0x2889}, {1, 0x2415},
        {1, 0x2022}, {4, 0x202E}, {1, 0x2102}, {1, 0x2152}, {1, 0x2178}, {1, 0x2133}, {1, 0x246B}, {1, 0x2498},
        {1, 0x2499}, {1, 0x2510}, {0x22F, 0x202E}, {1, 0x1331}, {1, 0x1332}, {0x60, 0x2030},
    },
};

/* The digital inputs the user can name: input i's alarm condition (kind 0)
 * and alarm (kind 1) of the system carry its name; its default name is the
 * English name of its signal "DINi". */
#define RENAME_ROW(i, name, sig, cond, alarm) {i, name, {{0x8001, cond, 0}, {0x8001, alarm, 1}}, {0x8001, 1, sig}}
const CfgRenameEntry g_astRenameTable[IVRA_RENAME_ROWS] = {
    RENAME_ROW(0, "DIN1", 0x1004, 0x2015, 0x283D), RENAME_ROW(1, "DIN2", 0x1005, 0x2016, 0x283E),
    RENAME_ROW(2, "DIN3", 0x1006, 0x2017, 0x283F), RENAME_ROW(3, "DIN4", 0x1007, 0x2018, 0x2840),
    RENAME_ROW(4, "DIN5", 0x1008, 0x2019, 0x2841), RENAME_ROW(5, "DIN6", 0x1009, 0x201A, 0x2842),
    RENAME_ROW(6, "DIN7", 0x130A, 0x2620, 0x2843), RENAME_ROW(7, "DIN8", 0x130B, 0x2621, 0x2844),
};
#undef RENAME_ROW

u8 g_aau8CustomAlarmNames[IVRA_CUSTOM_ALARM_COUNT][IVRA_CUSTOM_ALARM_NAME_LEN] = {};

const CfgProductHooks g_stCfgHooks = {nullptr, nullptr, IVRA_GetCustomAlarmName, IVRA_GetCustomAlarmName, nullptr};

namespace {

/* Second and third signal references of the relay rows. */
struct SigRef {
    u16 u16Type;
    u16 u16Equip;
    u16 u16Sig;
};

struct ProductTablesAtLoad {
    ProductTablesAtLoad()
    {
        for (CanEnergyPara &para : g_astCanEnergyPara) {
            para.u32Mask = 0xFFFFFFFFu;
        }
        SigRef astSecond[IVRA_RELAY_ROWS] = {};
        SigRef astThird[IVRA_RELAY_ROWS] = {};
        for (u16 i = 1; i < IVRA_RELAY_ROWS; ++i) {
            astSecond[i] = {0x8001, 1, static_cast<u16>(0x2391 + (i - 1))};
            astThird[i] = {0x8001, 1, static_cast<u16>(0x2430 + (i - 1))};
        }
        for (u16 i = 0; i < IVRA_RELAY_ROWS; ++i) {
            g_astRelayTable[i].au16StateSig[0] = astSecond[i].u16Type;
            g_astRelayTable[i].au16StateSig[1] = astSecond[i].u16Equip;
            g_astRelayTable[i].au16StateSig[2] = astSecond[i].u16Sig;
            g_astRelayTable[i].au16NameSig[0] = astThird[i].u16Type;
            g_astRelayTable[i].au16NameSig[1] = astThird[i].u16Equip;
            g_astRelayTable[i].au16NameSig[2] = astThird[i].u16Sig;
        }
    }
};
const ProductTablesAtLoad g_stAtLoad;

/* Texts of the TCUC names, per language (Chinese second). */
const char *const kDevCabinet[9] = {"Dev TCUC", ("\xE8\xAE\xBE\xE5\xA4\x87\xE6\x9F\x9C" "TCUC"), "Dev TCUC", "Dev TCUC",
                                    "Dev TCUC", "Dev TCUC", "Dev TCUC", "Dev TCUC", "Dev TCUC"};
const char *const kBatCabinet[9] = {"Bat TCUC", ("\xE7\x94\xB5\xE6\xB1\xA0\xE6\x9F\x9C" "TCUC"), "Bat TCUC", "Bat TCUC",
                                    "Bat TCUC", "Bat TCUC", "Bat TCUC", "Bat TCUC", "Bat TCUC"};

/* An integer signal of the system equipment, or the fallback when it has none. */
s32 SystemSigOr(CIvraEquipmentBase *pSystem, u16 u16SigId, s32 s32Fallback)
{
    u8 au8Value[8] = {0};
    const EquipSigDesc *pstDesc = nullptr;
    if (pSystem->GetSigValueAndDesc(u16SigId, au8Value, &pstDesc) != 0 || pstDesc == nullptr) {
        return s32Fallback;
    }
    u16 u16Half = 0;
    u32 u32Word = 0;
    float f = 0;
    memcpy(&u16Half, au8Value, sizeof(u16Half));
    memcpy(&u32Word, au8Value, sizeof(u32Word));
    memcpy(&f, au8Value, sizeof(f));
    switch (pstDesc->u8DataType) {
        case IVRA_TYPE_U8: return au8Value[0];
        case IVRA_TYPE_S8: return static_cast<s8>(au8Value[0]);
        case IVRA_TYPE_U16: return u16Half;
        case IVRA_TYPE_S16: return static_cast<s16>(u16Half);
        case IVRA_TYPE_U32:
        case IVRA_TYPE_S32: return static_cast<s32>(u32Word);
        case IVRA_TYPE_FLOAT: return (f > -32768.0f && f < 32768.0f) ? static_cast<s32>(f) : s32Fallback;
        default: return s32Fallback;
    }
}

}  // namespace

u16 IVRA_GetDoDevId(u16 u16Row) { return (u16Row < IVRA_RELAY_ROWS) ? g_astRelayTable[u16Row].u16DoDevId : 0; }

const char *IVRA_GetCustomAlarmName(u16 u16EquipTypeId, u16 u16Unused, u16 u16SigId, u16 u16Language)
{
    (void)u16Unused;
    (void)u16Language;   /* the user's names in every language */
    if (u16EquipTypeId != 0x8001 || u16SigId < IVRA_CUSTOM_ALARM_FIRST ||
        u16SigId >= IVRA_CUSTOM_ALARM_FIRST + IVRA_CUSTOM_ALARM_COUNT) {
        return nullptr;
    }
    /* the logic writes the names in its own task: the caller gets a bounded,
     * terminated copy of its own, valid until its next lookup */
    static thread_local u8 s_au8Name[IVRA_CUSTOM_ALARM_NAME_LEN + 1];
    memset(s_au8Name, 0, sizeof(s_au8Name));
    if (Plc_CopyCustomAlarmName(static_cast<u16>(u16SigId - IVRA_CUSTOM_ALARM_FIRST), s_au8Name) != 0) {
        memcpy(s_au8Name, g_aau8CustomAlarmNames[u16SigId - IVRA_CUSTOM_ALARM_FIRST], IVRA_CUSTOM_ALARM_NAME_LEN);
    }
    return (s_au8Name[0] != 0) ? reinterpret_cast<const char *>(s_au8Name) : nullptr;
}

u16 IVRA_SendPlcAlarmNames(void)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_SYSTEM, IVRA_MSG_WEB_PLC_ALARM_NAMES, 8001,
                                    static_cast<u16>(sizeof(g_aau8CustomAlarmNames)));
    if (pstMsg == nullptr) {
        return 1;
    }
    if (Plc_CopyCustomAlarmNames(IVRA_MsgPayload(pstMsg)) != 0) {
        memcpy(IVRA_MsgPayload(pstMsg), g_aau8CustomAlarmNames, sizeof(g_aau8CustomAlarmNames));
    }
    if (IVRA_MsgPost(IVRA_MODULE_WEB, pstMsg, 0) != 0) {
        IVRA_MsgFree(pstMsg);
        return 1;
    }
    return 0;
}

u16 IVRA_PsuCanAddrToIndex(u16 u16Address)
{
    const u16 u16Group = static_cast<u16>(u16Address >> 8);
    const u16 u16Number = static_cast<u16>(u16Address & 0xFFu);
    if (u16Group == 0 || u16Number == 0) {
        return 0;
    }
    CIvraEquipManager *pManager = GetEquipManager();
    CIvraEquipmentBase *pSystem = nullptr;
    if (pManager == nullptr || pManager->GetEquipByTypeIndex(0x8001, 1, &pSystem) != 0 || pSystem == nullptr) {
        return 0;
    }
    const s32 s32Offset = SystemSigOr(pSystem, 0x2411, 0);
    const s32 s32PerGroup = SystemSigOr(pSystem, 0x2412, 4);
    /* computed in 16 bits, as the rectifier numbering always was */
    const s16 s16Index = static_cast<s16>(u16Number + s32PerGroup * (u16Group - 1) + s32Offset);
    return (s16Index < 0) ? 0 : static_cast<u16>(s16Index);
}

s16 IVRA_PsuMsAddrToIndex(u16 u16Address) { return static_cast<s16>(u16Address + 1); }

namespace {

/* The name of a TCUC by its number in a language: 36 and 37 the equipment
 * cabinets 1 and 2, 53 to 56 the battery cabinets 1 to 4, any other number
 * the unit's own name and the number (none for 0). */
void TcucName(u16 u16Language, u32 u32Number, char *pszBuf, u32 u32Size)
{
    const u16 u16Lang = (u16Language < 9) ? u16Language : 0;
    const char *pszText = "TCUC";
    if (u32Number >= 36 && u32Number <= 37) {
        pszText = kDevCabinet[u16Lang];
        u32Number -= 35;
    } else if (u32Number >= 53 && u32Number <= 56) {
        pszText = kBatCabinet[u16Lang];
        u32Number -= 52;
    }
    if (u32Number == 0) {
        snprintf(pszBuf, u32Size, "%s", pszText);
    } else {
        snprintf(pszBuf, u32Size, "%s%u", pszText, u32Number);
    }
}

}  // namespace

u16 IVRA_TcuSigNameHook(const SigNameRef *pstRef, char *pszBuf, u32 u32Size)
{
    if (pszBuf == nullptr || u32Size == 0) {
        return 1;
    }
    memset(pszBuf, 0, u32Size);
    if (pstRef == nullptr || IvraGetCfgInstance() == nullptr || pstRef->u16EquipTypeId != 0x8023) {
        return 1;
    }
    TcucName(pstRef->u16Language, pstRef->u16Number, pszBuf, u32Size);
    return 0;
}

u16 IVRA_EquipNameHook(const EquipNameRequest *pstRequest, char *pszBuf, u32 u32Size)
{
    if (pszBuf == nullptr || u32Size == 0 || pstRequest == nullptr || pstRequest->u16EquipTypeId != 0x8023) {
        return 1;
    }
    TcucName(pstRequest->u16Language, pstRequest->u16Number, pszBuf, u32Size);
    return 0;
}
