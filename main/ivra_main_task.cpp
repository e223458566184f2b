/*
 * Task "main": the board start, the choice between the normal and the
 * equipment-test start-up, the start-up sequence itself, and then the
 * heartbeat check every 2000 ms for the life of the process.
 */
#include <cstdio>

#include "drv_adapter.h"
#include "drv_adc.h"
#include "drv_buzz.h"
#include "drv_dido.h"
#include "drv_key.h"
#include "drv_led.h"
#include "drv_pcb.h"
#include "drv_pwm.h"
#include "drv_rtc.h"
#include "drv_usb.h"
#include "heart_beat.h"
#include "ivra_config.h"
#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "ivra_main.h"
#include "ivra_modules.h"
#include "et_probix.h"
#include "ivra_ms_et_comm.h"
#include "ivra_port.h"
#include "ivra_private_info.h"
#include "ivra_product_public.h"
#include "ivra_product_tables.h"
#include "ivra_public.h"
#include "lui_site_maint.h"
#include "msg_manager.h"
#include "qta.h"


#define LOG_SYS(...) IVRA_LOG(IVRA_MODULE_SYSTEM, IVRA_LOG_ERR, __VA_ARGS__)

namespace {

constexpr u32 kRunLogLimit = 0x300000;
s32 g_s32KeeperPid = 0;
u32 g_u32IdleCycles = 0;

/* One step of the normal start-up and its log line. */
struct InitStep {
    const char *pszName;
    u16 (*pfnStep)();
};

u16 MsgManagerStep() { return IVRA_MsgManagerInit(); }
u16 HeartBeatStep() { return IVRA_HeartBeatManagerInit(IVRA_HEARTBEAT_MAX_TASKS); }

const InitStep kSteps[] = {
    {"IVRA_MsgManagerInit",         MsgManagerStep},
    {"IVRA_HeartBeatManagerInit",   HeartBeatStep},
    {"IVRA_PortInit",               IVRA_PortInit},
    {"IVRA_SysDiffInit",            IVRA_SysDiffInit},
    {"IVRA_CfgInit",                IVRA_CfgInit},
    {"IVRA_EquipManagerInit",       IVRA_EquipManagerInit},
    {"IVRA_FaultManagerInit",       IVRA_FaultManagerInit},
    {"IVRA_TimeManagerInit",        IVRA_TimeManagerInit},
    {"IVRA_PerformManceInit",       IVRA_PerformManceInit},
    {"IVRA_AlarmManagerInit",       IVRA_AlarmManagerInit},
    {"IVRA_UserManagerInit",        IVRA_UserManagerInit},
    {"IVRA_LuiInit",                IVRA_LuiInit},
    {"IVRA_WebInit",                IVRA_WebInit},
    {"IVRA_PsuDormantManagerInit",  IVRA_PsuDormantManagerInit},
    {"IVRA_EnergyManagePluginInit", IVRA_EnergyManagePluginInit},
    {"IVRA_UpdateManageInit",       IVRA_UpdateManageInit},
    {"IVRA_YdnPlugInInit",          IVRA_YdnPlugInInit},
    {"IVRA_MsPluginInit",           IVRA_MsPluginInit},
    {"IVRA_BinPluginInit",          IVRA_BinPluginInit},
    {"IVRA_SnmpAgentInit",          IVRA_SnmpAgentInit},
    {"IVRA_NtpPluginInit",          IVRA_NtpPluginInit},
    {"IVRA_TcPluginInit",           IVRA_TcPluginInit},
    {"IVRA_PlcInit",                IVRA_PlcInit},
    {"IVRA_NModbusInit",            IVRA_NModbusInit},
    {"IVRA_AteInit",                IVRA_AteInit},
};

void VersionBanner()
{
    char szMorvi[48] = {0};
    QTA_VersionMorviGet(szMorvi);
    LOG_SYS("%s", "");
    LOG_SYS("%s", "");
    LOG_SYS("==============System Start==========================");
    LOG_SYS("    Product Version: %s", IVRA_PRODUCT_VERSION);
    LOG_SYS("    iVra    Version: %s", IVRA_PLATFORM_VERSION);
    LOG_SYS("    BSP     Version: %s", DRV_GetBspVersion());
    LOG_SYS("    Adapter Version: %s", DRV_GetAdpVersion());
    LOG_SYS("    Morvi   Version: %s", szMorvi);
    LOG_SYS("    Release Date   : %s %s", __DATE__, __TIME__);
    LOG_SYS("====================================================");
}

/* The PWM steps are logged when they fail (the log is not started yet, so
 * these lines have no output). */
void PwmStep(i32 i32Ret, const char *pszWhat)
{
    if (i32Ret != 0) {
        IVRA_LOG(IVRA_MODULE_PLC, IVRA_LOG_INF, "%s\xA3\xACi32Ret = %d", pszWhat, static_cast<int>(i32Ret));
    }
}

}  // namespace

void IVRA_BoardInit(void)
{
    DRV_LedInit();
    DRV_KeyInit();
    if (DRV_RTCInit(RTC0_ID) == 0) {
        /* a failed read leaves the record meaningless: the system time stays as it is */
        SysTime stTime{};
        if (DRV_RtcRead(RTC0_ID, &stTime) == 0) {
            QTA_SystimeSet(&stTime);
        }
    }
    DRV_AdcInit(ADC0_ID);
    DRV_AdcInit(ADC1_ID);
    DRV_DiInit();
    DRV_DoInit();
    DRV_BuzzInit();
    DRV_PcbverInit();
    DRV_UsbInit(300);
    DRV_UsbAddHook([](u32 u32State) { (void)OnUsbEvent(u32State); });
    SiteMaint_SetUsbSource(GetUsbState, nullptr);   /* the LCD's site maintenance watches the stick */
    PwmStep(DRV_GpTimerInit(GPT0_ID, 250), "DRV_GpTimerInit Failed");
    for (u8 u8Channel = 0; u8Channel < 2; ++u8Channel) {
        PwmStep(DRV_PwmOutputCtl(GPT0_ID, u8Channel, 1), "DRV_PwmOutputCtl Failed");
        PwmStep(DRV_PwmDutyWrite(GPT0_ID, u8Channel, 125), "DRV_PwmDutyWrite Failed");
    }
}

u16 IVRA_SystemInit(void)
{
    u16 u16Ret = IVRA_PrintInit(kRunLogLimit);
    if (u16Ret != 0) {
        LOG_SYS("[SYSTEM_INIT]---IVRA_PrintInit: [%d].", u16Ret);
        return u16Ret;
    }
    u16Ret = IVRA_LogControl(0, 4, 3);
    if (u16Ret != 0) {
        LOG_SYS("[SYSTEM_INIT]---IVRA_LogControl: [%d].", u16Ret);
        return u16Ret;
    }
    VersionBanner();
    for (const InitStep &step : kSteps) {
        u16Ret = step.pfnStep();
        if (step.pfnStep == IVRA_SysDiffInit) {
            LOG_SYS("IVRA_SysDiffInit [%d]\n", u16Ret);
        } else {
            LOG_SYS("[SYSTEM_INIT]---%s: [%d].", step.pszName, u16Ret);
        }
        if (u16Ret != 0) {
            return u16Ret;
        }
    }
    u16Ret = IVRA_MclStartDispatch();
    if (u16Ret != 0) {
        LOG_SYS("[SYSTEM_INIT]---IVRA_MclStartDispatch: [%d].", u16Ret);
        return u16Ret;
    }
    LOG_SYS("[SYSTEM_INIT] Success...");
    return 0;
}

u16 IVRA_EtModeEnableMsPort(void)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_MS_PLUGIN, IVRA_MSG_PORT_ENABLE, 0, 6);
    if (pstMsg == nullptr) {
        return 1;
    }
    u8 *p = IVRA_MsgPayload(pstMsg);
    IVRA_PutU16LE(0, &p);
    *p++ = 1;
    *p++ = 3;
    IVRA_PutU16LE(10, &p);
    u16 u16Ret = IVRA_MsgPost(IVRA_MODULE_PORT_MSP1, pstMsg, 1);
    if (u16Ret != 0) {
        IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, "MsgPost Fail %x", u16Ret);
        IVRA_MsgFree(pstMsg);
        return u16Ret;
    }
    return 0;
}

u16 IVRA_EtModeSystemInit(void)
{
    u16 u16Ret = IVRA_PrintInit(kRunLogLimit);
    if (u16Ret != 0) {
        return u16Ret;
    }
    puts("============================================");
    puts("==============Et Mode System Start==================");
    printf("  Porduct Ver: %s\n", IVRA_PRODUCT_VERSION_ET);
    printf("     Ivra Ver: %s\n", IVRA_PLATFORM_VERSION);
    printf("     Qarn Ver: %s\n", IVRA_BUILD_NUMBER);
    puts("============================================");
    fflush(stdout);
    u16Ret = IVRA_LogControl(0, 4, 2);
    if (u16Ret != 0) {
        return u16Ret;
    }
    u16Ret = IVRA_MsgManagerInit();
    if (u16Ret != 0) {
        LOG_SYS("MsgManager Init Err: 0x%X", u16Ret);
        return u16Ret;
    }
    u16Ret = IVRA_PortParaInit();
    if (u16Ret != 0) {
        LOG_SYS("Port Para Init Error: 0x%X", u16Ret);
        return u16Ret;
    }
    struct EtPortFamily {
        u16 (*pfnInit)(const PortTableItem *, u16, u8 *);
        const char *pszError;
    };
    const EtPortFamily astFamilies[] = {
        {IVRA_PortCanInit, "PortCan Init Error: 0x%X"},
        {IVRA_PortMspInit, "Port Msp Init Err: 0x%X"},
        {IVRA_PortModbusInit, "Port Modbus Init Error: 0x%X"},
    };
    for (const EtPortFamily &family : astFamilies) {
        u16Ret = family.pfnInit(g_astEtPortTable, IVRA_ET_PORT_TABLE_ROWS, &g_u8EtTaskPriority);
        if (u16Ret != 0) {
            LOG_SYS(family.pszError, u16Ret);
            return u16Ret;
        }
    }
    LOG_SYS("PortModbusInitOK");
    u16Ret = IVRA_PortMgrInit(g_astEtUserPorts, IVRA_ET_USER_PORT_ROWS, &g_u8EtTaskPriority);
    if (u16Ret != 0) {
        IVRA_LOG(IVRA_MODULE_PORT_MANAGER, IVRA_LOG_ERR, "IVRA_PortMgrInitr: %#x", u16Ret);
        return u16Ret;
    }
    LOG_SYS("PortMgrInitOK");
    IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, "PortMgrInitOK");
    u16Ret = IVRA_SysDiffInit();
    LOG_SYS("Dif %d", u16Ret);
    if (u16Ret != 0) {
        return u16Ret;
    }
    CMsEtComm *pEtComm = CMsEtComm::GetInstance();
    if (pEtComm == nullptr) {
        return 1;
    }
    pEtComm->SetSetupSteps(IVRA_SysDiffInit, IVRA_EtModeRegFactories);
    CMsProbix *pProbix = CMsProbix::GetInstance();
    if (pProbix != nullptr) {
        pProbix->SetVersionText(IVRA_PRODUCT_VERSION_ET);
    }
    u16Ret = pEtComm->Init();
    if (u16Ret != 0) {
        return u16Ret;
    }
    return IVRA_EtModeEnableMsPort();
}

void IVRA_MainTask(u32 u32Arg0, u32 u32Arg1, u32 u32Arg2, u32 u32Arg3)
{
    (void)u32Arg0;
    (void)u32Arg1;
    (void)u32Arg2;
    (void)u32Arg3;
    IVRA_BoardInit();
    if (IVRA_GetEtModeFlag() != 0) {
        g_u32EtModeActive = 1;
        IVRA_SetPrivateFlags(0, -1);   /* one start in test mode only */
        IVRA_EtModeSystemInit();
    } else {
        g_u32EtModeActive = 0;
        IVRA_SetPrivateFlags(0xFF, 1);
        if (IVRA_SystemInit() != 0) {
            g_u32SystemRunning = 0;
        }
    }
    for (;;) {
        QTA_TaskDelay(2000);
        IVRA_HeartBeatCheck();
        if (g_s32KeeperPid == 0) {
            g_s32KeeperPid = IVRA_GetPidByName("keeper");
            IVRA_LOG(IVRA_MODULE_SYSTEM, IVRA_LOG_WRN, "TaskInit Ok KeeperId %d", static_cast<int>(g_s32KeeperPid));
        }
        if (++g_u32IdleCycles % 5 == 0) {
            puts("==========IdleTaskRuning=========");
            fflush(stdout);
        }
    }
}
