#include "ivra_product_public.h"

#include <atomic>
#include <cstring>

#include "drv_eeprom.h"
#include "ivra_alarm_mgr_base.h"
#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_perf_mgr.h"
#include "ivra_public.h"
#include "msg_manager.h"
#include "qta.h"

#define LOG_PUB(...) IVRA_LogPrint(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, PRODUCT_LOG_SOURCE, __LINE__, __VA_ARGS__)

const float g_afDefaultAdCoef[PRODUCT_AD_COEF_NUM] = {1.338f, 1.338f, 1.75f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f,
                                                     1.0f,   1.0f,   1.0f,  2.658f, 7.9637f, 26.4258f, 75.0183f, 2483.4f};

namespace {
std::atomic<u32> g_u32UsbState{0};
}  // namespace

u16 CheckByteSum(const u8 *pu8Bytes, u32 u32Expected, u16 u16Length)
{
    u32 u32Sum = 0;
    for (u16 i = 0; i < u16Length; ++i) {
        u32Sum += pu8Bytes[i];
    }
    return (u32Sum == u32Expected) ? 0 : 1;
}

u8 ByteSum8(const u8 *pu8Bytes, u32 u32Length)
{
    u8 u8Sum = 0;
    for (u32 i = 0; i < u32Length; ++i) {
        u8Sum = static_cast<u8>(u8Sum + pu8Bytes[i]);
    }
    return u8Sum;
}

char ToUpperChar(char *pcChar)
{
    if (*pcChar >= 'a' && *pcChar <= 'z') {
        *pcChar = static_cast<char>(*pcChar - 'a' + 'A');
    }
    return *pcChar;
}

float CalcAvgExceptMaxMin(const float *pfSamples, u32 u32Count)
{
    if (pfSamples == nullptr || u32Count == 0) {
        return 0.0f;
    }
    float fSum = 0.0f;
    float fMax = pfSamples[0];
    float fMin = pfSamples[0];
    for (u32 i = 0; i < u32Count; ++i) {
        fSum += pfSamples[i];
        if (pfSamples[i] > fMax) {
            fMax = pfSamples[i];
        } else if (pfSamples[i] < fMin) {
            fMin = pfSamples[i];
        }
    }
    if (u32Count <= 2) {
        return fSum / static_cast<float>(u32Count);
    }
    return (fSum - fMax - fMin) / static_cast<float>(u32Count - 2);
}

const ProductAlarmRow *FindAlarmRow(const ProductAlarmRow *pstRows, u16 u16Count, u16 u16AlarmId)
{
    for (u16 i = 0; pstRows != nullptr && i < u16Count; ++i) {
        if (pstRows[i].u16AlarmId == u16AlarmId) {
            return &pstRows[i];
        }
    }
    return nullptr;
}

void ReportEquipAlarm(const ProductAlarmTable *pstTable, u16 u16AlarmId, u16 u16State)
{
    const ProductAlarmRow *pstRow = (pstTable == nullptr) ? nullptr : FindAlarmRow(pstTable->pstRows, pstTable->u16Count, u16AlarmId);
    if (pstRow == nullptr) {
        LOG_PUB("ReportEquipAlarm Error u16AlarmId = %x \n", u16AlarmId);
        return;
    }
    CIvraAlarmMgrBase *pAlarm = IvraGetAlarmMgrInstance();
    if (pAlarm == nullptr) {
        return;
    }
    SysTime stTime{};
    u32 u32High = 0;
    u32 u32Sec = 0;
    if (IVRA_GetLocalTime(&stTime) != 0 || QTA_SystimeSecSince1970(&stTime, &u32High, &u32Sec) != 0) {
        LOG_PUB("EQ_SYS: GetRetSec Err ");
        return;
    }
    AlarmReport stReport{};
    stReport.u16EquipId = pstTable->u16EquipId;
    stReport.u16AlarmId = pstRow->u16AlarmId;
    stReport.u32Time = u32Sec;
    stReport.u32Value = pstRow->u32Value;
    stReport.u8Flags = static_cast<u8>((pstRow->u8Flags & ALARM_REPORT_LEVEL_MASK) |
                                       (((pstRow->u8Flags & 0x4u) != 0) ? ALARM_REPORT_MARK : 0u) |
                                       ((u16State == 0) ? ALARM_REPORT_END : 0u));
    stReport.u16SubId = 0;
    const u32 u32Delay = (u16State == 1) ? pstRow->u32RaiseDelay : (u16State == 0) ? pstRow->u32ClearDelay : 0;
    if (u32Delay != 0) {
        (void)pAlarm->ReportToFilter(&stReport, u32Delay);
    } else {
        (void)pAlarm->ReportAlarm(&stReport);
    }
}

u16 ReportPerformance(const ProductPerfTable *pstTable, u16 u16PerfId, const void *pValue, u32 u32DefaultMask)
{
    CIvraPerformanceMgrBase *pPerf = IvraGetPerformanceMgrInstance();
    if (pPerf == nullptr) {
        return 1;
    }
    const ProductPerfEntry *pstEntry = nullptr;
    for (u16 i = 0; pstTable != nullptr && i < pstTable->u16Count; ++i) {
        if (pstTable->pstEntries[i].u16PerfId == u16PerfId) {
            pstEntry = &pstTable->pstEntries[i];
            break;
        }
    }
    if (pstEntry == nullptr) {
        LOG_PUB("ReportPerformance u16PerformanceId  Err !\n");
        return 1;
    }
    const PerfReport stKey = {pstTable->u16EquipId, u16PerfId,
                              (pstEntry->u32PeriodMask != 0) ? pstEntry->u32PeriodMask : u32DefaultMask};
    return pPerf->ReportValue(&stKey, pstEntry->u8Kind, pValue, pstEntry->u8ValueType);
}

u16 RegAlarmRestrains(u16 u16EquipId, const AlarmRestrainRow *pstRows, u16 u16Count)
{
    CIvraAlarmMgrBase *pAlarm = IvraGetAlarmMgrInstance();
    if (pAlarm == nullptr) {
        return 1;
    }
    for (u16 i = 0; pstRows != nullptr && i < u16Count; ++i) {
        const AlarmRestrainRow &stRow = pstRows[i];
        const EquipAlarmId stA = {(stRow.u16FirstEquipId != 0) ? stRow.u16FirstEquipId : u16EquipId, stRow.u16FirstAlarmId, 0};
        const EquipAlarmId stB = {(stRow.u16SecondEquipId != 0) ? stRow.u16SecondEquipId : u16EquipId,
                                  stRow.u16SecondAlarmId, 0};
        const u16 u16Ret = pAlarm->AddRestrain(&stA, &stB);
        if (u16Ret != 0) {
            LOG_PUB("Err[%d]", u16Ret);
        }
    }
    return 0;
}

u16 AddEquipInfoOnce(const EquipInfo *pstInfo)
{
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager == nullptr || pstInfo == nullptr) {
        return 1;
    }
    u16 u16Num = 0;
    if (pManager->GetEquipInfoRecordNum(&u16Num) == 0) {
        for (u16 i = 1; i <= u16Num; ++i) {
            EquipInfo stStored{};
            if (pManager->GetEquipInfoRecord(i, &stStored) == 0 && stStored.u16EquipTypeId == pstInfo->u16EquipTypeId &&
                stStored.u16EquipId == pstInfo->u16EquipId) {
                return 0;
            }
        }
    }
    return pManager->AddEquipInfoRecord(pstInfo);
}

u16 LoadAdCoefficientsChecked(float afCoef[PRODUCT_AD_COEF_NUM], u32 *pu32StoredSum, u8 *pu8Stored)
{
    u8 au8Block[PRODUCT_AD_COEF_NUM * 4] = {};
    u8 au8Sum[4] = {};
    (void)DRV_EepromRead(EEPROM0_ID, PRODUCT_AD_COEF_OFFSET, au8Block, sizeof(au8Block));
    (void)DRV_EepromRead(EEPROM0_ID, PRODUCT_AD_SUM_OFFSET, au8Sum, sizeof(au8Sum));
    const u8 *pu8Cursor = au8Sum;
    u32 u32Sum = 0;
    IVRA_GetU32LE(&pu8Cursor, &u32Sum);
    const bool bStored = CheckByteSum(au8Block, u32Sum, sizeof(au8Block)) == 0;
    if (bStored) {
        memcpy(afCoef, au8Block, sizeof(au8Block));
    } else {
        memcpy(afCoef, g_afDefaultAdCoef, sizeof(g_afDefaultAdCoef));
    }
    if (pu32StoredSum != nullptr) {
        *pu32StoredSum = u32Sum;
    }
    if (pu8Stored != nullptr) {
        *pu8Stored = bStored ? 1 : 0;
    }
    return 0;
}

u16 LoadAdCoefficients(float afCoef[PRODUCT_AD_COEF_NUM]) { return LoadAdCoefficientsChecked(afCoef, nullptr, nullptr); }

u16 SendEmptyMsg(u16 u16SrcModule, u16 u16DstModule, u16 u16MsgType)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(u16SrcModule, u16MsgType, 0, 0);
    if (pstMsg == nullptr) {
        return 1;
    }
    if (IVRA_MsgPost(u16DstModule, pstMsg, 1) != 0) {
        IVRA_MsgFree(pstMsg);
        return 1;
    }
    return 0;
}

namespace {
u32 (*g_pfnSecondSource)(void) = nullptr;
u32 (*g_pfnMillSecSource)(void) = nullptr;
}

void SetSecondNowSource(u32 (*pfnSource)(void)) { g_pfnSecondSource = pfnSource; }
void SetMillSecNowSource(u32 (*pfnSource)(void)) { g_pfnMillSecSource = pfnSource; }

u32 GetSecondNow(void)
{
    if (g_pfnSecondSource != nullptr) {
        return g_pfnSecondSource();
    }
    u32 u32Sec = 0;
    u32 u32Ms = 0;
    (void)QTA_SecondNow(&u32Sec, &u32Ms);
    return u32Sec;
}

u32 GetMillSecNow(void)
{
    if (g_pfnMillSecSource != nullptr) {
        return g_pfnMillSecSource();
    }
    u32 u32High = 0;
    u32 u32Low = 0;
    (void)QTA_MillSecNow(&u32High, &u32Low);
    return u32Low;
}

u32 GetSysTimeSec(void)
{
    SysTime stTime{};
    u32 u32High = 0;
    u32 u32Sec = 0;
    if (QTA_SystimeGet(&stTime) != 0 || QTA_SystimeSecSince1970(&stTime, &u32High, &u32Sec) != 0) {
        return 0;
    }
    return u32Sec;
}

u32 OnUsbEvent(u32 u32Value)
{
    g_u32UsbState.store(u32Value);
    return u32Value;
}

u32 GetUsbState(void) { return g_u32UsbState.load(); }

u16 GetFaultFileSigNum(const CfgSignalGroup *const *ppstGroups, u16 u16GroupNum, u16 u16Mode)
{
    u16 u16Num = 0;
    for (u16 i = 0; ppstGroups != nullptr && i < u16GroupNum; ++i) {
        const CfgSignalGroup *pstGroup = ppstGroups[i];
        if (pstGroup == nullptr) {
            continue;
        }
        if (u16Mode == 0) {
            u16Num = static_cast<u16>(u16Num + pstGroup->u16SampleNum);
        } else if (u16Mode == 1) {
            for (u16 j = 0; pstGroup->pstSetEntries != nullptr && j < pstGroup->u16SetNum; ++j) {
                if ((pstGroup->pstSetEntries[j].u8Attr & 0x4u) == 0) {
                    ++u16Num;
                }
            }
        }
    }
    return u16Num;
}
