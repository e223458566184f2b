/*
 * The start-up wrappers of the product configuration layer, in start-up
 * order. Records handed to components are static: a component may keep a
 * pointer to what it is given.
 */
#include "ivra_config.h"

#include <cstring>
#include <new>

#include "acb_factory.h"
#include "ac_ammeter_factory.h"
#include "aircon_factory.h"
#include "ate_equip.h"
#include "ate_service.h"
#include "batt_equip_factory.h"
#include "dc_ammeter_factory.h"
#include "diesel_sp_factory.h"
#include "diff_factory.h"
#include "efuse_factory.h"
#include "inquisitor_factory.h"
#include "ivra_alarm_mgr_base.h"
#include "bin_cert_manager.h"
#include "ivra_bin_plugin.h"
#include "ivra_cert_cfg.h"
#include "ivra_rt_def_table.h"
#include "ivra_cfg.h"
#include "ivra_cfg_records.h"
#include "ivra_cmd_execute.h"
#include "ivra_diff_default_val.h"
#include "em_ac_aircon_manager.h"
#include "em_diesel_sp_manager.h"
#include "em_efuse_manager.h"
#include "em_lvd_manager.h"
#include "em_mains_manager.h"
#include "em_object_creator.h"
#include "em_plugin.h"
#include "em_scheduler_manage.h"
#include "ivra_dormant_rows.h"
#include "ivra_em_rows.h"
#include "ivra_equip_mgr.h"
#include "ivra_fault_files.h"
#include "ivra_fault_mgr.h"
#include "ivra_flex_channel.h"
#include "ivra_log.h"
#include "ivra_lui.h"
#include "ivra_lui_menus.h"
#include "ivra_lui_texts.h"
#include "ivra_modules.h"
#include "ivra_ms_records.h"
#include "ivra_msg_types.h"
#include "ivra_nmodbus.h"
#include "ivra_ntp_plugin.h"
#include "ivra_perf_mgr.h"
#include "ivra_plc.h"
#include "ivra_port.h"
#include "ivra_product_tables.h"
#include "ivra_psu_dormant.h"
#include "ivra_public.h"
#include "ivra_snmp_agent.h"
#include "snmp_product_hooks.h"
#include "ivra_sys_maintain.h"
#include "version_files.h"
#include "ivra_sys_diff_interface.h"
#include "ivra_sys_type_diff.h"
#include "ivra_sys_type_tables.h"
#include "ivra_tc_plugin.h"
#include "ivra_tc_rows.h"
#include "ivra_time_mgr.h"
#include "ivra_time_zones.h"
#include "ivra_usr_mgr.h"
#include "ivra_web.h"
#include "ivra_web_product.h"
#include "ivra_ydn.h"
#include "ivra_ydn_cfg.h"
#include "mini_libatt_factory.h"
#include "ms_plugin.h"
#include "psu_public.h"
#include "ssu_factory.h"
#include "system_equip_factory.h"
#include "tc_group_factory.h"
#include "tcu_factory.h"
#include "tcuc_factory.h"
#include "tcux_factory.h"

#define LOG_SYS(...) IVRA_LOG(IVRA_MODULE_SYSTEM, IVRA_LOG_ERR, __VA_ARGS__)

namespace {

/* ---- port families ---- */

struct PortFamily {
    u16 (*pfnInit)(const PortTableItem *, u16, u8 *);
    const char *pszError;
    const char *pszOk;
};

const PortFamily kPortFamilies[] = {
    {IVRA_PortCanInit,    "Port Can Init Error: 0x%X",         "PortCanInitOK"},
    {IVRA_PortModbusInit, "Port Modbus Init Error: 0x%X",      "PortModbusInitOK"},
    {IVRA_PortYdnInit,    "Port Ydn Init Error: 0x%X",         "PortYdnInitOK"},
    {IVRA_PortMspInit,    "Port Msp Init Error: 0x%X",         "PortMspInitOK"},
    {IVRA_PortBinAdpInit, "Port Binadapter Init Error: 0x%X",  "PortBinAdpInitOK"},
    {IVRA_PortYdnAdpInit, "Port Ydnadapter Init Error: 0x%X",  "PortYdnAdpInitOK"},
    {IVRA_PortTcpBinInit, "0x%X",                              "PortTcpBinInitOK"},
};

/* ---- configuration items ---- */

/* The system-type enumeration item of the system setting 0x2181, built by
 * IVRA_SysDiffInit from the list of known types, and its record. */
constexpr u16 kSysTypeSigId = 0x2181;
constexpr u16 kItemLanguages = 9;
const char *g_pszSysTypeMap = nullptr;
extern CfgTypeRecord g_stSysTypeRecord;
SysTypeEnumItem g_stSysTypeItem = {kSysTypeSigId, 0, 0, 0, nullptr, nullptr, &g_stSysTypeRecord};
const CfgSettingItem g_stSysTypeSetting = {kSysTypeSigId, CFG_BITS(0, CFG_TYPE_ENUM), 0, nullptr, nullptr, nullptr,
                                           nullptr, &g_pszSysTypeMap, &g_stSysTypeItem.u32MinValue,
                                           &g_stSysTypeItem.u32MaxValue, nullptr, nullptr, nullptr};
CfgTypeRecord g_stSysTypeRecord = {0x8001, kItemLanguages, nullptr, nullptr, 0, nullptr, 1, &g_stSysTypeSetting};
const u16 kCfgTypeList[] = {0x8002};
/* the digital inputs when the system type does not give their number (0x262A) */
constexpr u8 kRenamableInputs = 6;
/* The name-override texts of the system types (two tables, 9 languages a
 * row): the product's types carry no name overrides yet, so both are empty. */
const char *const *const kNameDiffTexts1 = nullptr;
const char *const *const kNameDiffTexts2 = nullptr;
constexpr u16 kNameDiffRows = 0;

/* ---- factories ---- */


u16 RegisterNew(CIvraEquipFactoryBase *pFactory)
{
    if (pFactory == nullptr) {
        LOG_SYS("No memory space!");
        return 1;
    }
    return GetEquipManager()->RegisterFactory(pFactory);
}

const u32 kBattCfg[12] = {0x8001, 0x2101, 0x1184, 0x1181, 0x2061, 0x2060, 0x1185, 0x1183, 0x800F, 0x100B, 0x8022, 0x1003};
const u32 kTcCfg[7] = {0x22B, 0x800B, 0x8001, 0x2033, 0x2034, 0x2035, 0x2036};
const PsuSysSigCfg kPsuSys = {0x8001, 0x2021, 0x2101, 0x1102, 0x1101, 4, 0x8003, 3};
const PsuPortCfg kPsuCan = {IVRA_MODULE_PORT_CAN, 0xFF, 0xFF, 10, 12, 0xFFFF, 0xFFFF, IVRA_PsuCanAddrToIndex,
                            nullptr, nullptr, nullptr, nullptr};
const PsuPortCfg kPsuMs = {IVRA_MODULE_PORT_MSP2, 0xFF, 0xFF, 2, 12, 0xFFFF, 0xFFFF,
                           [](u16 u16Addr) { return static_cast<u16>(IVRA_PsuMsAddrToIndex(u16Addr)); },
                           nullptr, nullptr, nullptr, nullptr};
const EquipPortCfg kAcAmmeterPort = {IVRA_MODULE_PORT_MODBUS5, 1, 1};
const EquipPortCfg kDcAmmeterPort = {IVRA_MODULE_PORT_MODBUS5, 20, 20};
const InquisitorCfg kInquisitor = {IVRA_MODULE_PORT_MODBUS5, 112, 0};
const u16 kAirConModule = IVRA_MODULE_PORT_MODBUS5;
const EquipPortCfg kTcuPort = {IVRA_MODULE_PORT_MSP5, 0, 31};
const SsuPortCfg kSsuItem = {IVRA_MODULE_PORT_CAN, 8, 1, 1};
const SsuSysSigRef kSsuSys = {0x8001, 1, 0x2101};
const AcbPortCfg kAcbPort = {IVRA_MODULE_PORT_CAN, 16};
const AcbSysSigCfg kAcbSys = {0x8001, 0x2101, 0x2022, 0};
const MiniLiBattPortCfg kMiniLiBattPort = {23, 30, IVRA_MODULE_PORT_MSP5};
const MiniLiBattSysSigCfg kMiniLiBattSys = {0x8001, 0x2101, 0x2022};

struct FactoryRow {
    u16 (*pfnRegister)();
    const char *pszError;   /* logged under module 32 at level 2 with the result */
    bool bStop;
};

const FactoryRow kFactories[] = {
    {[]() { return RegisterNew(new (std::nothrow) CSystemEquipFactory); }, "SystemFactory reg error", true},
    {[]() {
         u16 u16Can = Psu_RegCanFactory(&kPsuCan, &kPsuSys);
         return static_cast<u16>(u16Can + Psu_RegMsFactory(&kPsuMs, &kPsuSys));
     },
     "PsuFactory reg error.", true},
    {[]() { return RegisterNew(new (std::nothrow) CBattEquipFactory(kBattCfg)); }, "Batt EquipFactory register error.", true},
    {[]() { return RegisterNew(new (std::nothrow) CDiffEquipFactory); }, "Diff EquipFactory register error.", true},
    {[]() { return AcAmmeter_RegFactory(1, &kAcAmmeterPort); }, "Ac Mmeter reg err = x%x", true},
    {[]() { return DcAmmeter_RegFactory(1, &kDcAmmeterPort); }, "Dc Mmeter reg err = x%x", true},
    {[]() { return Inquisitor_RegFactory(&kInquisitor); }, "Inquisitor reg err = x%x", true},
    {[]() { return AirCon_RegFactory(1, &kAirConModule); }, "Aircon Factory reg Err with code %x", true},
    {[]() { return RegisterNew(new (std::nothrow) CTcGroupFactory(kTcCfg)); }, "Tc Equip Factory register error.", true},
    {[]() { return RegisterNew(new (std::nothrow) CDieselSpFactory); }, "DieselSp Factory register error.", true},
    {[]() { return Efuse_RegFactory((13u << 16) | 12u, IVRA_MODULE_PORT_MSP5); }, "Efuse Factory reg err0x%x", false},
    {[]() { return Tcu_RegFactory(1, &kTcuPort); }, "tcu Factory reg Err with code %x", true},
    {[]() { return RegisterNew(new (std::nothrow) CTcuxFactory(IVRA_MODULE_PORT_MODBUS5)); }, "TcuxFactory register error.", true},
    {[]() { return RegisterNew(new (std::nothrow) CTcucFactory(IVRA_MODULE_PORT_MODBUS5)); }, "TcucFactory register error.", true},
    {[]() { return Ssu_RegFactory(1, &kSsuItem, &kSsuSys); }, "SsuFactory reg error.", false},
    {[]() { return Acb_RegFactory(1, &kAcbPort, &kAcbSys); }, "AcbFactory reg error.", true},
    {[]() { return MiniLiBatt_RegFactory(1, &kMiniLiBattPort, &kMiniLiBattSys); }, "MiniLiBatt reg err = x%x", true},
};

/* ---- other product records ---- */

const char *const kExtraExportFiles[2] = {"/mnt/log/usrmg_user_c02_log.ivra", "/mnt/log/alarm_log_file.log"};
const FaultMgrInitPara kFaultPara = {60, 20, 10, 60};
const CmdExecuteCfg kCmdExecuteCfg = {16, 4096, &WebTextTableDesc};
const u16 kWebProductTypes[] = {IVRA_MSG_WEB_PLC_ALARM_NAMES};
const WebPreSendTypeList kWebProductMsgTypes = {1, kWebProductTypes};
const u16 kDormantTypes[] = {0x8001, 0x8003, 0x8002, 0x8051};
/* The general file agent's kinds: the logic plug-in's configuration out (65) and in (64), 180 s each. */
const BinFileKindEntry kBinFileKinds[2] = {
    {IVRA_MODULE_PLC, 65, 0, 1800},
    {IVRA_MODULE_PLC, 64, 1, 1800},
};
const NModbusStartCfg kNModbusPort = {IVRA_MODULE_PORT_MODBUS1, 0xCC01};
/* The SNMP agent's product hooks (one entry, kind 12; an empty entry ends the table), the hooks' texts
 * (the version and the names of digital inputs 7 to 12), and the agent's texts: the factory communities,
 * the fixed part of the pass-phrase key, the MIB's maker texts. */
const SnmpProductOps kSnmpProductOps[2] = {{nullptr, SnmpProductGetValue, SnmpProductSetValue},
                                           {nullptr, nullptr, nullptr}};
const SnmpProductHookCfg kSnmpHookCfg = {IVRA_PRODUCT_VERSION_ET, {"LIGT", "INRS", "BTEMP", "WATER", "SMOKE", "DOOR"}};
const SnmpProductTexts kSnmpTexts = {"vgokt", "bzeqom", "Tq7#Lm2w", "Tolvar Technologies",
                                     "Tolvar network management support"};

u16 kPlcRelayPairs[IVRA_RELAY_ROWS][2];
PlcRelayRecord g_stPlcRelays = {0x8001, 1, 0x2305, 0, 0, IVRA_RELAY_ROWS, 0x2441, 0x2440, kPlcRelayPairs};
const PlcAlarmNameRecord kPlcNames = {g_aau8CustomAlarmNames, IVRA_CUSTOM_ALARM_COUNT, IVRA_CUSTOM_ALARM_NAME_LEN,
                                      IVRA_SendPlcAlarmNames};

/* The certificate manager's settings: the factory key's pass phrase and the
 * folders the web server uploads a certificate set to. */
const char *const kCertUploadDirs[] = {"/tmp/", "/mnt/usb/"};
const BinCertProductCfg kCertCfg = {IVRA_FACTORY_KEY_PASS, kCertUploadDirs, 2};

/* The binary plug-in's start record. */
const BinPluginStartCfg kBinStart = {
    1, 0x8001, 1, {4, 255, 7},
    4438, 8576, 8569, 0, 8514, 8505, 8512, 4468,   /* ESN, site id, address mode, addresses, servers, version */
    15010, 8513,                                   /* device type code, server port signal */
    IVRA_MODULE_PORT_BIN_ADP_MSP, IVRA_MODULE_PORT_TCP_BIN, 0,
    1, 0, 5, 8388608u, 9000, 0xFFFF, 1, 1000, IVRA_BIN_RT_DEF_ROWS, g_astBinRtDefTable, 0};

/* The enumeration item of the system-type setting from the list of known
 * types (newest first, as the list runs); 1 when its memory cannot be had. */
u16 BuildSysTypeItem(CIvraSysTypeDiff *pSysDiff)
{
    const u32 u32Handle = IVRA_GetPublicHandle();
    if (g_stSysTypeItem.ppszValueNames != nullptr) {
        QTA_MemFree_F(u32Handle, g_stSysTypeItem.ppszValueNames, __FILE__, __LINE__);
    }
    if (g_stSysTypeItem.pszValueText != nullptr) {
        QTA_MemFree_F(u32Handle, g_stSysTypeItem.pszValueText, __FILE__, __LINE__);
    }
    g_stSysTypeItem.ppszValueNames = nullptr;
    g_stSysTypeItem.pszValueText = nullptr;
    g_stSysTypeRecord.ppszTexts = nullptr;
    g_pszSysTypeMap = nullptr;
    const u16 u16Num = pSysDiff->GetTypeNum();
    g_stSysTypeItem.u16ValueNum = u16Num;
    g_stSysTypeItem.u32MinValue = 0;
    g_stSysTypeItem.u32MaxValue = (u16Num != 0) ? u16Num - 1u : 0u;
    /* a piece "[ID%d=%d]/" is at most 4 + 6 + 1 + 5 + 2 characters for 16-bit numbers */
    constexpr u32 kPieceMax = 18;
    const u32 u32TextSize = static_cast<u32>(u16Num) * kPieceMax + 1u;
    const char **ppszNames = static_cast<const char **>(QTA_MemAlloc_F(
        u32Handle, 0, (static_cast<u32>(u16Num) * kItemLanguages + 1u) * sizeof(char *), __FILE__, __LINE__));
    char *pszText = static_cast<char *>(QTA_MemAlloc_F(u32Handle, 0, u32TextSize, __FILE__, __LINE__));
    if (ppszNames == nullptr || pszText == nullptr) {
        if (ppszNames != nullptr) {
            QTA_MemFree_F(u32Handle, ppszNames, __FILE__, __LINE__);
        }
        if (pszText != nullptr) {
            QTA_MemFree_F(u32Handle, pszText, __FILE__, __LINE__);
        }
        return 1;
    }
    u32 u32Used = 0;
    pszText[0] = '\0';
    u16 u16Pos = 0;
    for (const SysTypeNameNode *p = pSysDiff->GetTypeList(); p != nullptr && u16Pos < u16Num; p = p->pNext, ++u16Pos) {
        for (u16 i = 0; i < kItemLanguages; ++i) {
            ppszNames[u16Pos * kItemLanguages + i] = p->szName;
        }
        int iLen = snprintf(pszText + u32Used, u32TextSize - u32Used, "[ID%u=%u]/",
                            static_cast<unsigned>(kItemLanguages * u16Pos), static_cast<unsigned>(p->u16TypeIndex));
        if (iLen > 0 && u32Used + static_cast<u32>(iLen) < u32TextSize) {
            u32Used += static_cast<u32>(iLen);
        }
    }
    if (u32Used != 0) {
        pszText[u32Used - 1] = '\0';   /* without the final "/" */
    }
    g_stSysTypeItem.ppszValueNames = ppszNames;
    g_stSysTypeItem.pszValueText = pszText;
    g_stSysTypeRecord.ppszTexts = ppszNames;
    g_pszSysTypeMap = pszText;
    return 0;
}

}  // namespace

u16 IVRA_PortInit(void)
{
    u8 u8Priority = 27;
    u16 u16Ret = IVRA_PortParaInit();
    if (u16Ret != 0) {
        LOG_SYS("Port Para Init Error: 0x%X", u16Ret);
        return 0;   /* the unit starts without its ports rather than not at all */
    }
    for (const PortFamily &family : kPortFamilies) {
        u16Ret = family.pfnInit(g_astPortTable, IVRA_PORT_TABLE_ROWS, &u8Priority);
        if (u16Ret != 0) {
            LOG_SYS(family.pszError, u16Ret);
            return u16Ret;
        }
        LOG_SYS("%s", family.pszOk);
    }
    u16Ret = IVRA_PortMgrInit(g_astUserPorts, IVRA_USER_PORT_ROWS, &u8Priority);
    if (u16Ret != 0) {
        IVRA_LOG(IVRA_MODULE_PORT_MANAGER, IVRA_LOG_ERR, "IVRA_PortMgrInitr: %#x", u16Ret);
    } else {
        LOG_SYS("PortMgrInitOK");
    }
    return u16Ret;
}

u16 IVRA_SysDiffInit(void)
{
    CDiffSetDefaultVal *pDefaults = GetDiffSetDefaultVal();
    CIvraEquipManager *pManager = GetEquipManager();
    if (pDefaults == nullptr || pManager == nullptr) {
        return 1;
    }
    pManager->SetDefaultValueIf(pDefaults);
    CIvraSysTypeDiff *pSysDiff = nullptr;
    if (CIvraSysTypeDiff::GetInstance(&pSysDiff, 0) != 0) {
        return 1;
    }
    /* the interface holds nothing: one serves every call */
    static CSysDiffInterface *s_pInterface = new (std::nothrow) CSysDiffInterface;
    if (s_pInterface == nullptr) {
        return 1;
    }
    pSysDiff->SetDiffInterface(s_pInterface);
    u16 u16Ret = pSysDiff->Init(g_astSysTypeTable, IVRA_SYS_TYPE_ROWS,
                                g_astSysTypeTable[IVRA_SYS_TYPE_DEFAULT_ROW].szName);
    LOG_SYS("pSysDiff->Init Success!u16Ret =[%#x]\n", u16Ret);
    if (BuildSysTypeItem(pSysDiff) != 0) {
        return 1;
    }
    /* the system equipment adds this descriptor of its type index first */
    if (SystemEquip_BuildSysTypeDesc(pSysDiff->GetTypeNum()) != 0) {
        return 1;
    }
    FlexLoadChannelCfg();
    return 0;
}

const SysTypeEnumItem *IVRA_GetSysTypeItem(void) { return &g_stSysTypeItem; }

u16 IVRA_CfgInit(void)
{
    CIvraCfg *pCfg = IvraGetCfgInstance();
    const CfgTypeRecord *pstRecords = IvraGetCfgRecords();
    if (pCfg == nullptr || pstRecords == nullptr) {
        return 1;
    }
    /* the system type's record, the system-type item, then the other types */
    pCfg->RegisterItem(&pstRecords[0]);
    pCfg->RegisterItem(&g_stSysTypeRecord);
    for (u32 i = 1; i < IVRA_CFG_RECORD_TYPES; ++i) {
        pCfg->RegisterItem(&pstRecords[i]);
    }
    pCfg->SetExprSignalTable(&g_stSysRelTable);
    pCfg->SetTimeZoneTable(g_astTimeZoneTable, IVRA_TIME_ZONE_ROWS);
    pCfg->SetDoTable(&g_stRelayTableDesc);
    CIvraPortResCfg *pPortRes = IvraGetPortResCfgInstance();
    if (pPortRes == nullptr) {
        return 1;
    }
    pPortRes->SetPortResTable(&g_stPortResTable);
    CIvraSysTypeDiff *pSysDiff = nullptr;
    if (CIvraSysTypeDiff::GetInstance(&pSysDiff, 0) != 0) {
        return 1;
    }
    pSysDiff->RegSigNameDiffs(kNameDiffTexts1, kNameDiffTexts2, kNameDiffRows, kItemLanguages);
    u8 u8Inputs = kRenamableInputs;
    const void *pDefault = nullptr;
    if (GetDiffSetDefaultVal()->GetDefaultSetValue(0x8001, 0x262A, &pDefault) == 0) {
        u8Inputs = *static_cast<const u8 *>(pDefault);
    }
    /* the table has a row for each input the board can have */
    pCfg->LoadModifiedNames(g_astRenameTable, (u8Inputs < IVRA_RENAME_ROWS) ? u8Inputs : IVRA_RENAME_ROWS, 9);
    pCfg->SetProductHooks(&g_stCfgHooks);
    IVRA_SetSigNameHook(IVRA_TcuSigNameHook);
    (void)IVRA_SetEquipNameHook(IVRA_EquipNameHook);
    pCfg->SetNumberedTypes(kCfgTypeList, 1);
    return 0;
}

void IVRA_IoResourceDoInit(void)
{
    CIoResourceManager *pIo = GetIoResource();
    CIvraCfg *pCfg = IvraGetCfgInstance();
    if (pIo == nullptr || pCfg == nullptr) {
        return;
    }
    u16 u16Count = pCfg->GetDoCount();
    if (u16Count > 32) {
        IVRA_LOG(IVRA_MODULE_SYSTEM, IVRA_LOG_INF, "DO number is biger than IVRA_DO_NUM_MAX.");
        return;
    }
    u16 au16Index[32] = {0};
    for (u16 i = 0; i < u16Count; ++i) {
        au16Index[i] = pCfg->GetDoDevId(i);
    }
    const IoResourceKind stKind = {1, u16Count, au16Index};
    pIo->RegisterResources(1, &stKind);
}

namespace {

/* The current system type's alarm values, as the alarm definitions ask for them. */
class CSysTypeAlarmDefaults : public CIvraAlarmDefaultIf {
public:
    u16 GetDefaultAlarmAttr(u16 u16EquipTypeId, u16 u16AlarmId, EquipAlarmDefaultAttr *pstAttr) override
    {
        CDiffSetDefaultVal *pDefaults = GetDiffSetDefaultVal();
        DiffAlarmParam stParam = {};
        if (pstAttr == nullptr || pDefaults == nullptr ||
            pDefaults->GetDefaultAlarmAttr(u16EquipTypeId, u16AlarmId, &stParam) != 0) {
            return 1;
        }
        *pstAttr = EquipAlarmDefaultAttr{stParam.u16Relay, stParam.u16GenerateDelay, stParam.u16ClearDelay,
                                         stParam.u16Level};
        return 0;
    }
    u16 GetDefaultAlarmEnable(u16 u16EquipTypeId, u16 u16AlarmId, u8 *pu8Enable) override
    {
        CDiffSetDefaultVal *pDefaults = GetDiffSetDefaultVal();
        return (pDefaults != nullptr) ? pDefaults->GetDefaultAlarmEnable(u16EquipTypeId, u16AlarmId, pu8Enable) : 1;
    }
    u16 GetDefaultAlarmRelays(u16 u16EquipTypeId, u16 u16AlarmId, EquipAlarmDefaultRelays *pstRelays) override
    {
        CDiffSetDefaultVal *pDefaults = GetDiffSetDefaultVal();
        AlmSigCfg stCfg = {};
        if (pstRelays == nullptr || pDefaults == nullptr ||
            pDefaults->GetDefaultAlarmCfg(u16EquipTypeId, u16AlarmId, &stCfg) != 0) {
            return 1;
        }
        /* the relay number comes converted to its resource index */
        *pstRelays = EquipAlarmDefaultRelays{stCfg.u16PhysicRelayId, stCfg.u16RelayMask};
        return 0;
    }
};

/* The relay table of the configuration registry, as the alarm relations ask for it. */
class CCfgRelayRegistry : public CIvraRelayRegistryIf {
public:
    u16 GetResourceCount() override
    {
        CIvraCfg *pCfg = IvraGetCfgInstance();
        return (pCfg != nullptr) ? pCfg->GetDoCount() : 0;
    }
    u16 GetResourceByRow(u16 u16Row) override
    {
        CIvraCfg *pCfg = IvraGetCfgInstance();
        return (pCfg != nullptr) ? pCfg->GetDoDevId(u16Row) : 0;
    }
    s32 GetResourceRow(u16 u16Resource) override
    {
        CIvraCfg *pCfg = IvraGetCfgInstance();
        return (pCfg != nullptr) ? pCfg->FindDoIndex(u16Resource) : -1;
    }
    u16 GetResourceOfSig(const AlarmSigRef *pstRef) override
    {
        CIvraCfg *pCfg = IvraGetCfgInstance();
        if (pCfg == nullptr || pstRef == nullptr) {
            return 0;
        }
        const CfgSigRef stRef = {pstRef->u16EquipTypeId, pstRef->u16EquipId, pstRef->u16SigId};
        return pCfg->FindDoDevId(&stRef);
    }
    u16 GetSigOfResource(AlarmSigRef *pstRef, u16 u16Resource) override
    {
        CIvraCfg *pCfg = IvraGetCfgInstance();
        CfgSigRef stRef = {};
        if (pCfg == nullptr || pstRef == nullptr || pCfg->GetDoSignal(&stRef, u16Resource) != 0) {
            return 1;
        }
        *pstRef = AlarmSigRef{stRef.u16EquipTypeId, stRef.u16EquipId, stRef.u16SigId};
        return 0;
    }
};

CSysTypeAlarmDefaults g_stAlarmDefaults;
CCfgRelayRegistry g_stRelayRegistry;

}  // namespace

u32 IVRA_FactoryRowCount(void) { return sizeof(kFactories) / sizeof(kFactories[0]); }

u16 IVRA_RegisterFactoryRow(u32 u32Row)
{
    return (u32Row < IVRA_FactoryRowCount()) ? kFactories[u32Row].pfnRegister() : 1;
}

u16 IVRA_EquipManagerInit(void)
{
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager == nullptr) {
        return 1;
    }
    u16 u16Ret = pManager->Init();
    if (u16Ret != 0) {
        return u16Ret;
    }
    /* the alarm definitions take the system type's alarm values and the relay table from here */
    pManager->SetAlarmDefaultIf(&g_stAlarmDefaults);
    pManager->SetRelayRegistry(&g_stRelayRegistry);
    EquipConfigInit();
    EquipImportConfigInit();
    EquipFileProcessInit();
    IoResourceManagerInit();
    IVRA_IoResourceDoInit();
    PluginRegEquipChangeInit();
    PluginRegTypeEquipSigInit();
    EquipSampleDelayInit();
    PluginRegEquipSigInit();
    CmdExecute_Init(&kCmdExecuteCfg);
    PluginRegEquipShieldInit();
    for (u32 i = 0; i < IVRA_FactoryRowCount(); ++i) {
        u16Ret = IVRA_RegisterFactoryRow(i);
        if (u16Ret == 0) {
            continue;
        }
        IVRA_LOG(IVRA_MODULE_PLC, IVRA_LOG_INF, kFactories[i].pszError, u16Ret);
        if (kFactories[i].bStop) {
            return u16Ret;
        }
    }
    PluginRegEquipChangeInfoInit();
    return 0;
}

u16 IVRA_FaultManagerInit(void)
{
    CIvraFaultManagerBase *pFault = IvraGetFaultManagerInstance();
    if (pFault == nullptr) {
        return 1;
    }
    pFault->EnableMemDamageCheck();
    pFault->SetExtraExportFiles(kExtraExportFiles, 2);
    pFault->SetFaultFileWriter(IVRA_WriteFaultFiles);
    return pFault->Init(&kFaultPara);
}

u16 IVRA_TimeManagerInit(void)
{
    CTimeManager *pTime = CTimeManager::GetInstance();
    return (pTime != nullptr) ? pTime->Start(72) : 1;
}

u16 IVRA_PerformManceInit(void)
{
    CIvraPerformanceMgrBase *pPerf = IvraGetPerformanceMgrInstance();
    if (pPerf == nullptr) {
        return 1;
    }
    u32 au32Params[IVRA_PERF_PARAM_COUNT] = {0};
    const u32 au32Pos[] = {0, 1, 3, 4, 6, 7, 11, 15, 29, 30, 31};
    const u32 au32Val[] = {10000, 120000, 10000, 10000, 99000, 24800, 12400, 2480, 30000, 1240, 10};
    for (size_t i = 0; i < sizeof(au32Pos) / sizeof(au32Pos[0]); ++i) {
        au32Params[au32Pos[i]] = au32Val[i];
    }
    return pPerf->Init(au32Params, 1);
}

u16 IVRA_AlarmManagerInit(void)
{
    /* the manager registers its event handlers and the equipment callbacks itself */
    CIvraAlarmMgrBase *pAlarm = IvraGetAlarmMgrInstance();
    if (pAlarm == nullptr) {
        return 1;
    }
    (void)pAlarm->SetHistoryFullThreshold(80);
    return pAlarm->Init(12500, 12500, 12500, 12500, 1);
}

u16 IVRA_UserManagerInit(void)
{
    CIvraUsrMgrBase *pUsr = IvraGetUsrMgrInstance();
    return (pUsr != nullptr) ? pUsr->Init(16, 3, 3000, nullptr) : 1;
}

u16 IVRA_LuiFilterLocalEquipMsg(void)
{
    CLuiFrame *pFrame = CLuiFrame::GetInstance();
    if (pFrame == nullptr) {
        return 1;
    }
    MsgHead *pstMsg = pFrame->AllocMsg(IVRA_MSG_EQ_REG_SHIELD, 4);
    if (pstMsg == nullptr) {
        return 1;
    }
    u8 *p = IVRA_MsgPayload(pstMsg);
    IVRA_PutU16LE(1, &p);
    IVRA_PutU16LE(0x8051, &p);
    u16 u16Ret = pFrame->SendMsg(IVRA_MODULE_EQUIP_MANAGER, pstMsg, LUI_OWNER_CURRENT);
    if (u16Ret != 0) {
        IVRA_MsgFree(pstMsg);
    }
    return u16Ret;
}

u16 IVRA_LuiInit(void)
{
    CLuiFrame *pFrame = CLuiFrame::GetInstance();
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    if (pFrame == nullptr || pDisplay == nullptr) {
        return 1;
    }
    u16 u16Ret = pDisplay->Init();
    if (u16Ret != 0) {
        return u16Ret;
    }
    for (const LuiFontRow &stFont : g_astLuiFonts) {
        u16Ret = pDisplay->RegisterFont(&stFont);
        if (u16Ret != 0) {
            return u16Ret;
        }
    }
    u16Ret = pDisplay->SetLanguageList(IVRA_LUI_LANGUAGE_ROWS, g_astLuiLanguages);
    if (u16Ret != 0) {
        return u16Ret;
    }
    (void)pDisplay->SetLanguage(0);
    (void)LUI_RegisterCommonTextTable(g_astLuiCommonTexts, IVRA_LUI_COMMON_TEXT_ROWS, IVRA_LUI_LANGUAGE_ROWS);
    u8 u8Lines = 3;
    const void *pDefault = nullptr;
    if (GetDiffSetDefaultVal()->GetDefaultSetValue(0x8001, 9744, &pDefault) == 0) {
        u8Lines = *static_cast<const u8 *>(pDefault);
        IVRA_LOG(IVRA_MODULE_LUI, IVRA_LOG_ERR, "u8LCDDisplayLineNum\xEF\xBC\x9A%d", u8Lines);
    }
    if (LUI_GetDefaultMenuTreeSize() != LUI_GetPduMenuTreeSize()) {
        IVRA_LOG(IVRA_MODULE_LUI, IVRA_LOG_ERR, "Warn!  ");
        return 1;
    }
    if (LUI_SetEquipMenuFactories() != 0) {
        return 1;
    }
    pFrame->HoldFirstScreenForTitles();
    if (u8Lines == 4) {
        if (LUI_SetPduEquipMenuFactories() != 0) {
            return 1;
        }
        (void)pDisplay->SetLineGap(0);
        u16Ret = pFrame->Init(LUI_GetPduMenuTree(), LUI_GetPduMenuTreeSize());
    } else {
        u16Ret = pFrame->Init(LUI_GetDefaultMenuTree(), LUI_GetDefaultMenuTreeSize());
    }
    if (u16Ret != 0) {
        return u16Ret;
    }
    u16Ret = pFrame->SetTitleTable(g_astLuiMenuTitles, IVRA_LUI_TITLE_ROWS, IVRA_LUI_LANGUAGE_ROWS);
    if (u16Ret != 0) {
        return u16Ret;
    }
    if (IVRA_LuiFilterLocalEquipMsg() != 0) {
        LOG_SYS("Filter local equip msg err");
    }
    return 0;
}

namespace {

/* The web server's 82-byte input-name record (0x10401) into the registry, which saves and announces it. */
u16 WebStoreModifiedName(const u8 *pu8Record, u32 u32Len)
{
    CIvraCfg *pCfg = IvraGetCfgInstance();
    if (pCfg == nullptr || pu8Record == nullptr || u32Len != WEB_CFG_NAME_RECORD_LEN) {
        return 1;
    }
    CfgModifyRecord stRecord = {};
    CfgUnpackModifyRecord(pu8Record, &stRecord);
    return pCfg->SetModifiedName(&stRecord);
}

}  // namespace

u16 IVRA_WebInit(void)
{
    CWebFrame *pWeb = IvraGetWebInstance();
    if (pWeb == nullptr) {
        return 1;
    }
    pWeb->SetNameModifier(WebStoreModifiedName);
    u16 u16Ret = pWeb->Start();
    if (u16Ret != 0) {
        return u16Ret;
    }
    IvraWebProductInit();
    (void)pWeb->RegisterPreSendTypes(&kWebProductMsgTypes);
    return 0;
}

u16 IVRA_PsuDormantManagerInit(void) { return PsuDormant_PluginInit(4, kDormantTypes, IVRA_DORMANT_ROW_COUNT, g_astDormantRows); }

u16 IVRA_EnergyManagePluginInit(void)
{
    CEMDeviceManager *pDevices = new (std::nothrow) CEMDeviceManager;
    if (pDevices == nullptr) {
        return 1;
    }
    CEnergyManagePlugin *pPlugin = IvraGetEnergyManagePluginInstance();
    if (pPlugin == nullptr) {
        delete pDevices;
        return 1;
    }
    EmCreator_SetFactory(EM_KIND_MAINS, EmNewMainsManager);
    EmCreator_SetFactory(EM_KIND_AC_AIRCON, EmNewAcAirconManager);
    EmCreator_SetFactory(EM_KIND_LOADS, EmNewLoadManager);
    EmCreator_SetFactory(EM_KIND_DIESEL, EmNewDieselManager);
    EmCreator_SetFactory(EM_KIND_EFUSE, EmNewEfuseManager);
    static EmPluginInitPara s_stPara;
    s_stPara = {IVRA_EM_TYPE_COUNT, g_au16EmTypes, IVRA_EM_ROW_COUNT, g_astEmSigRows, pDevices};
    return pPlugin->Init(&s_stPara);
}

u16 IVRA_UpdateManageInit(void)
{
    SouthMsUpload_Register();
    SouthMsUpdate_Register();
    SouthCanUpdate_Register();
    SouthCanUpload_Register();
    SouthMbUpload_Register();
    /* the build's version in the maker's scheme, for the bank's version file */
    (void)SysMaintain_SetSoftwareVersion(&IVRA_PLATFORM_VERSION[sizeof("iVRA ") - 1]);
    SysMaintain_Init();
    NorthMsUpdate_Init(10);
    WebUpdate_Register();
    BinUpdate_Register();
    UsbUpdate_Register();
    SouthMbUpdate_Register();
    SysMaintain_SetMaxFileLen(4096);
    return 0;
}

u16 IVRA_YdnPlugInInit(void)
{
    CYdnServerEX *pYdn = IvraGetYdnServerInstance();
    if (pYdn == nullptr) {
        return 1;
    }
    CYdnPluginInterface *pInterface = new (std::nothrow) CYdnPluginInterface;
    if (pInterface == nullptr) {
        return 1;
    }
    pYdn->SetProductInterface(pInterface);
    return pYdn->Init(&g_stYdnServerCfg, &g_stYdnPortList);
}

u16 IVRA_MsPluginInit(void)
{
    CMsPlugin *pMs = IvraGetMsPluginInstance();
    if (pMs == nullptr) {
        return 1;
    }
    pMs->SetSoftUpdateCfg(&g_stMsSoftUpdateCfg);
    return pMs->Init(g_astMsCmdCfg, &g_stMsPortCfg, &g_stMsEquipCfg);
}

u16 IVRA_BinPluginInit(void)
{
    IvraBinRegMspPortAgent(IVRA_MODULE_PORT_BIN_ADP_YDN);
    IvraBinRegTcpPortAgent(1, 0);
    IvraBinRegSoftwareManager();
    IvraBinRegFileTransferAgent(kBinFileKinds, 2);
    BinCertSetProductCfg(&kCertCfg);
    CBinFrame *pBin = IvraGetBinPluginInstance();
    return (pBin != nullptr) ? pBin->Start(&kBinStart) : 1;
}

u16 IVRA_SnmpAgentInit(void)
{
    CIvraSnmpAgentBase *pSnmp = IvraGetSnmpAgentInstance();
    SnmpSetProductTexts(&kSnmpTexts);
    SnmpSetProductHookCfg(&kSnmpHookCfg);
    return (pSnmp != nullptr) ? pSnmp->Init(1, kSnmpProductOps) : 1;
}

u16 IVRA_NtpPluginInit(void)
{
    CNtpPlugin *pNtp = CNtpPlugin::GetInstance();
    return (pNtp != nullptr) ? pNtp->Start() : 1;
}

u16 IVRA_TcPluginInit(void)
{
    CTempCtlPlugin *pTc = IvraGetTempCtlPluginInstance();
    return (pTc != nullptr) ? pTc->Init(&g_stTcPluginInitPara) : 1;
}

u16 IVRA_PlcInit(void)
{
    for (u16 i = 1; i < IVRA_RELAY_ROWS; ++i) {
        kPlcRelayPairs[i][0] = g_astRelayTable[i].u16SigId;
        kPlcRelayPairs[i][1] = g_astRelayTable[i].au16StateSig[2];
    }
    return Plc_PluginInit(IvraGetPlcPluginInstance(), &g_stPlcRelays, &kPlcNames);
}

u16 IVRA_NModbusInit(void)
{
    CNModbusPlugin *pModbus = IvraGetNModbusInstance();
    return (pModbus != nullptr) ? pModbus->Start(&kNModbusPort) : 1;
}

u16 IVRA_AteInit(void)
{
    /* the ATE equipment relays the factory-test service's writes of any signal */
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager == nullptr) {
        return 1;
    }
    CAteEquipFactory *pFactory = new (std::nothrow) CAteEquipFactory;
    if (pFactory == nullptr) {
        return 1;
    }
    const u16 u16Ret = pManager->RegisterFactory(pFactory);
    if (u16Ret != 0) {
        delete pFactory;
        return u16Ret;
    }
    CIvraAtePluginBase *pAte = IvraGetAtePluginInstance();
    return (pAte != nullptr) ? pAte->Init() : 1;
}

/* The equipment-test start-up's copy of the battery factory's words. */
const u32 kEtBattCfg[12] = {0x8001, 0x2101, 0x1184, 0x1181, 0x2061, 0x2060, 0x1185, 0x1183, 0x800F, 0x100B, 0x8022, 0x1003};

/* Registers a factory the test mode made; a refused one is destroyed. */
u16 EtRegisterNew(CIvraEquipFactoryBase *pFactory, const char *pszNoMemory, const char *pszRefused)
{
    if (pFactory == nullptr) {
        IVRA_LOG(IVRA_MODULE_MS_PLUGIN, IVRA_LOG_ERR, "%s", pszNoMemory);
        return 1;
    }
    const u16 u16Ret = GetEquipManager()->RegisterFactory(pFactory);
    if (u16Ret != 0) {
        IVRA_LOG(IVRA_MODULE_MS_PLUGIN, IVRA_LOG_ERR, "%s", pszRefused);
        delete pFactory;
    }
    return u16Ret;
}

u16 IVRA_EtModeRegFactories(void)
{
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager == nullptr) {
        return 1;
    }
    u16 u16Ret = pManager->Init();
    if (u16Ret != 0) {
        IVRA_LOG(IVRA_MODULE_MS_PLUGIN, IVRA_LOG_ERR, "EquipManageInit Err u16Ret = [%d]", u16Ret);
        return u16Ret;
    }
    pManager->SetAlarmDefaultIf(&g_stAlarmDefaults);
    pManager->SetRelayRegistry(&g_stRelayRegistry);
    u16Ret = EtRegisterNew(new (std::nothrow) CSystemEquipFactory, "Creat SystemEquipFactory Err",
                           "Reg SystemEquipFactory Err");
    if (u16Ret != 0) {
        return u16Ret;
    }
    const u16 u16Can = Psu_RegCanFactory(&kPsuCan, &kPsuSys);
    u16Ret = static_cast<u16>(u16Can + Psu_RegMsFactory(&kPsuMs, &kPsuSys));
    if (u16Ret != 0) {
        IVRA_LOG(IVRA_MODULE_MS_PLUGIN, IVRA_LOG_ERR, "PsuFactory reg error.");
        return u16Ret;
    }
    u16Ret = EtRegisterNew(new (std::nothrow) CBattEquipFactory(kEtBattCfg), "Creat CBattEquipFactory Err!",
                           "Batt EquipFactory register error.");
    if (u16Ret != 0) {
        return u16Ret;
    }
    u16Ret = Tcu_RegFactory(1, &kTcuPort);
    if (u16Ret != 0) {
        IVRA_LOG(IVRA_MODULE_MS_PLUGIN, IVRA_LOG_ERR, "tcu Factory reg Err with code %x", u16Ret);
        return u16Ret;
    }
    u16Ret = EtRegisterNew(new (std::nothrow) CTcucFactory(IVRA_MODULE_PORT_MODBUS5), "No memory space!",
                           "TcucFactory register error.");
    if (u16Ret != 0) {
        return u16Ret;
    }
    u16Ret = AirCon_RegFactory(1, &kAirConModule);
    if (u16Ret != 0) {
        IVRA_LOG(IVRA_MODULE_MS_PLUGIN, IVRA_LOG_ERR, "Aircon Factory reg Err with code %x", u16Ret);
    }
    return u16Ret;
}
