/*
 * System-type object and default values. The difference tables are not part
 * of the unit yet: no type is known and no setting has a type default.
 */
#include "ivra_sys_type_diff.h"

#include <new>

u16 CDiffSetDefaultVal::GetDefaultSetValue(u16 u16EquipTypeId, u16 u16SigId, void *pValue)
{
    (void)u16EquipTypeId;
    (void)u16SigId;
    (void)pValue;
    return 1;
}

CDiffSetDefaultVal *GetDiffSetDefaultVal(void)
{
    static CDiffSetDefaultVal *s_pProvider = new CDiffSetDefaultVal;
    return s_pProvider;
}

u16 CIvraSysTypeDiff::GetInstance(CIvraSysTypeDiff **ppInstance, u32 u32Flags)
{
    (void)u32Flags;
    static CIvraSysTypeDiff *s_pInstance = new CIvraSysTypeDiff;
    if (ppInstance == nullptr || s_pInstance == nullptr) {
        return 1;
    }
    *ppInstance = s_pInstance;
    return 0;
}

u16 CIvraSysTypeDiff::SetDiffInterface(CIvraSysDiffInterfaceBase *pInterface)
{
    if (pInterface == nullptr) {
        return 1;
    }
    m_pInterface = pInterface;
    return 0;
}

u16 CIvraSysTypeDiff::Init(const SysTypeRow *pstTypes, u16 u16TypeCount, const char *pszDefaultName)
{
    (void)pszDefaultName;
    m_pstTypes = pstTypes;
    m_u16TypeCount = (pstTypes != nullptr) ? u16TypeCount : 0;
    return 0;
}

u16 CIvraSysTypeDiff::RegSigNameDiffs(const void *pFirstTable, const void *pSecondTable, u8 u8Languages)
{
    (void)pFirstTable;
    (void)pSecondTable;
    (void)u8Languages;
    return 0;
}

u16 FlexLoadChannelCfg(void) { return 0; }
