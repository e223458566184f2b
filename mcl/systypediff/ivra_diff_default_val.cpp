/*
 * Default values by system type: the lookups of the provider and the push of
 * a newly selected type's set values and alarm attributes into existing
 * equipment and alarm definitions. The provider holds nothing of its own;
 * every answer reads what system-type instance 0 holds at that moment.
 */
#include "ivra_diff_default_val.h"

#include <cstring>

#include "ivra_log.h"
#include "ivra_modules.h"

#define DIFF_LOG(...) IVRA_LOG(IVRA_MODULE_SYSTEM, IVRA_LOG_ERR, __VA_ARGS__)

namespace {

constexpr u16 kMaxLevel = 3;
constexpr u8 kMaxEnable = 1;
constexpr u16 kDiffValueLen = 4;

void ApplySetValueDiff(const SetSigCfg *pstCfg)
{
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager == nullptr || pstCfg->pSigValue == nullptr) {
        return;
    }
    u8 au8Value[kDiffValueLen];
    memcpy(au8Value, pstCfg->pSigValue, sizeof(au8Value));
    u16 u16Num = pManager->GetTypeEquipNum(pstCfg->u16EquipTypeID);
    for (u16 i = 1; i <= u16Num; ++i) {
        CIvraEquipmentBase *pEquip = nullptr;
        u16 u16Ret = pManager->GetEquipByTypeIndex(pstCfg->u16EquipTypeID, i, &pEquip);
        if (u16Ret != 0 || pEquip == nullptr) {
            DIFF_LOG("Get Ins %d,EqTyId %#x", u16Ret, pstCfg->u16EquipTypeID);
            continue;
        }
        /* a difference carries 4 value bytes: a longer signal cannot take it;
         * the value is checked like any value from outside the model */
        const EquipSigDesc *pstDesc = nullptr;
        u16Ret = pEquip->GetSigDesc(pstCfg->u16SigID, &pstDesc);
        if (u16Ret == 0 && (pstDesc == nullptr || pstDesc->u16Length > kDiffValueLen)) {
            u16Ret = IVRA_ERR_SYSTYPE_ARGUMENT;
        }
        if (u16Ret == 0) {
            u16Ret = pEquip->SetSigValueChecked(pstCfg->u16SigID, au8Value);
        }
        if (u16Ret != 0) {
            DIFF_LOG("PutSetVal %d,EqId %#x,SigId %#x", u16Ret, pstCfg->u16EquipTypeID, pstCfg->u16SigID);
        }
    }
}

void ApplyAlarmDiff(const AlmSigCfg *pstCfg)
{
    CTypeEquipAlarm *pAlarms = CTypeEquipAlarm::GetExisting();
    if (pAlarms == nullptr) {
        return;
    }
    const DiffAlarmParam stParam = DiffAlarmParamOf(pstCfg);
    const EquipAlarmParam stAlarmParam = {stParam.u16Relay, stParam.u16GenerateDelay, stParam.u16ClearDelay,
                                          stParam.u16Level, 0, 0};
    u16 u16Ret = pAlarms->SetAlarmParam(pstCfg->u16EquipTypeID, pstCfg->u16SigID, &stAlarmParam);
    if (u16Ret != 0) {
        DIFF_LOG("PutAlmAtt %d,EqTyId %#x,AlmId %#x", u16Ret, pstCfg->u16EquipTypeID, pstCfg->u16SigID);
    }
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager == nullptr) {
        return;
    }
    u16 u16Num = pManager->GetTypeEquipNum(pstCfg->u16EquipTypeID);
    for (u16 i = 1; i <= u16Num; ++i) {
        CIvraEquipmentBase *pEquip = nullptr;
        u16Ret = pManager->GetEquipByTypeIndex(pstCfg->u16EquipTypeID, i, &pEquip);
        if (u16Ret != 0 || pEquip == nullptr) {
            DIFF_LOG("Get Ins %d,EqTyId %#x", u16Ret, pstCfg->u16EquipTypeID);
            continue;
        }
        EquipInfo stInfo = {};
        u16Ret = pEquip->GetEquipInfo(&stInfo);
        if (u16Ret != 0) {
            DIFF_LOG("Get EqInfo %d,EqTyId %#x", u16Ret, pstCfg->u16EquipTypeID);
            continue;
        }
        if (pstCfg->u8AlarmEnable > kMaxEnable) {
            continue;
        }
        u16Ret = pManager->SetEquipAlarmEnable(stInfo.u16EquipId, pstCfg->u16SigID, pstCfg->u8AlarmEnable);
        if (u16Ret != 0) {
            DIFF_LOG("PutAlmEn %d,EqId %#x,AlmId %#x,Val %#x", u16Ret, stInfo.u16EquipId, pstCfg->u16SigID,
                     pstCfg->u8AlarmEnable);
        }
    }
}

}  // namespace

u16 DiffRelayDevId(u16 u16PhysicRelayId)
{
    return (u16PhysicRelayId == 0) ? 0 : static_cast<u16>(u16PhysicRelayId - DIFF_RELAY_BASE);
}

DiffAlarmParam DiffAlarmParamOf(const AlmSigCfg *pstCfg)
{
    DiffAlarmParam stParam;
    stParam.u16Relay = DiffRelayDevId(pstCfg->u16PhysicRelayId);
    stParam.u16GenerateDelay = pstCfg->u16GenerateDelay;
    stParam.u16ClearDelay = pstCfg->u16ClearDelay;
    stParam.u16Level = (pstCfg->u8AlarmLevel <= kMaxLevel) ? pstCfg->u8AlarmLevel : DIFF_KEEP_U16;
    return stParam;
}

CDiffSetDefaultVal *CDiffSetDefaultVal::GetInstance()
{
    static CDiffSetDefaultVal *s_pProvider = new CDiffSetDefaultVal;
    return s_pProvider;
}

CDiffSetDefaultVal *GetDiffSetDefaultVal(void) { return CDiffSetDefaultVal::GetInstance(); }

u16 CDiffSetDefaultVal::FindDiffEntry(u16 u16EquipTypeId, u16 u16Id, u16 u16Kind, SysTypeDiffEntry *pstEntry)
{
    if (pstEntry == nullptr || (u16Kind != SYSTYPE_KIND_SET && u16Kind != SYSTYPE_KIND_ALARM)) {
        return 1;
    }
    for (u32 u32Index = 0; u32Index < SYSTYPE_INSTANCES; ++u32Index) {
        CIvraSysTypeDiff *pSysDiff = nullptr;
        if (CIvraSysTypeDiff::GetInstance(&pSysDiff, u32Index) != 0) {
            continue;
        }
        u16 u16Ret = pSysDiff->FindDiff(u16EquipTypeId, u16Id, u16Kind, pstEntry);
        if (u16Ret == 0) {
            return 0;
        }
        if (u16Ret == IVRA_ERR_SYSTYPE_NO_DIFFS) {
            return 1;   /* an instance without a list ends the search */
        }
    }
    return 1;
}

u16 CDiffSetDefaultVal::GetDefaultValueRef(u16 u16EquipTypeId, u16 u16SigId, const void **ppValue)
{
    return GetDefaultSetValue(u16EquipTypeId, u16SigId, ppValue);
}

u16 CDiffSetDefaultVal::GetDefaultSetValue(u16 u16EquipTypeId, u16 u16SigId, const void **ppValue)
{
    SysTypeDiffEntry stEntry = {};
    if (ppValue == nullptr || FindDiffEntry(u16EquipTypeId, u16SigId, SYSTYPE_KIND_SET, &stEntry) != 0) {
        return 1;
    }
    const SetSigCfg *pstCfg = static_cast<const SetSigCfg *>(stEntry.pRecord);
    if (pstCfg->pSigValue == nullptr) {
        return 1;
    }
    *ppValue = pstCfg->pSigValue;
    return 0;
}

u16 CDiffSetDefaultVal::GetDefaultAlarmAttr(u16 u16EquipTypeId, u16 u16AlarmId, DiffAlarmParam *pstParam)
{
    SysTypeDiffEntry stEntry = {};
    if (pstParam == nullptr || FindDiffEntry(u16EquipTypeId, u16AlarmId, SYSTYPE_KIND_ALARM, &stEntry) != 0) {
        return 1;
    }
    *pstParam = DiffAlarmParamOf(static_cast<const AlmSigCfg *>(stEntry.pRecord));
    return 0;
}

u16 CDiffSetDefaultVal::GetDefaultAlarmEnable(u16 u16EquipTypeId, u16 u16AlarmId, u8 *pu8Enable)
{
    SysTypeDiffEntry stEntry = {};
    if (pu8Enable == nullptr || FindDiffEntry(u16EquipTypeId, u16AlarmId, SYSTYPE_KIND_ALARM, &stEntry) != 0) {
        return 1;
    }
    u8 u8Enable = static_cast<const AlmSigCfg *>(stEntry.pRecord)->u8AlarmEnable;
    *pu8Enable = (u8Enable <= kMaxEnable) ? u8Enable : DIFF_KEEP_U8;
    return 0;
}

u16 CDiffSetDefaultVal::GetDefaultAlarmCfg(u16 u16EquipTypeId, u16 u16AlarmId, AlmSigCfg *pstCfg)
{
    SysTypeDiffEntry stEntry = {};
    if (pstCfg == nullptr || FindDiffEntry(u16EquipTypeId, u16AlarmId, SYSTYPE_KIND_ALARM, &stEntry) != 0) {
        return 1;
    }
    *pstCfg = *static_cast<const AlmSigCfg *>(stEntry.pRecord);
    pstCfg->u16PhysicRelayId = DiffRelayDevId(pstCfg->u16PhysicRelayId);
    if (pstCfg->u8AlarmLevel > kMaxLevel) {
        pstCfg->u8AlarmLevel = DIFF_KEEP_U8;
    }
    return 0;
}

u16 ApplyDiffToEquips(const SysTypeDiffEntry *pstEntries, u16 u16Count)
{
    if (pstEntries == nullptr) {
        return IVRA_ERR_SYSTYPE_NO_DIFFS;
    }
    for (u16 i = 0; i < u16Count; ++i) {
        if (pstEntries[i].pRecord == nullptr) {
            continue;
        }
        u16 u16Kind = static_cast<u16>(pstEntries[i].u32Kind);
        if (u16Kind == SYSTYPE_KIND_SET) {
            ApplySetValueDiff(static_cast<const SetSigCfg *>(pstEntries[i].pRecord));
        } else if (u16Kind == SYSTYPE_KIND_ALARM) {
            ApplyAlarmDiff(static_cast<const AlmSigCfg *>(pstEntries[i].pRecord));
        }
    }
    return 0;
}
