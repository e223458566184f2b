/*
 * System types as the start-up sees them: the default-value provider, the
 * system-type object, its product interface and the analogue-input channel
 * assignment.
 */
#ifndef IVRA_SYS_TYPE_DIFF_H
#define IVRA_SYS_TYPE_DIFF_H

#include "ivra_equip_mgr.h"
#include "qta_types.h"

/* Default values of the current system type. */
class CDiffSetDefaultVal : public CIvraDefaultValueIf {
public:
    /* Copies the default of a setting into pValue; 0 when the type has one. */
    u16 GetDefaultSetValue(u16 u16EquipTypeId, u16 u16SigId, void *pValue);
};
CDiffSetDefaultVal *GetDiffSetDefaultVal(void);

/* The product's side of the system types. */
class CIvraSysDiffInterfaceBase {
public:
    virtual ~CIvraSysDiffInterfaceBase() = default;
};

typedef struct {
    char szName[32];
} SysTypeRow;

class CIvraSysTypeDiff {
public:
    static u16 GetInstance(CIvraSysTypeDiff **ppInstance, u32 u32Flags);
    u16 SetDiffInterface(CIvraSysDiffInterfaceBase *pInterface);
    u16 Init(const SysTypeRow *pstTypes, u16 u16TypeCount, const char *pszDefaultName);
    u16 GetTypeNum() const { return m_u16TypeCount; }
    const SysTypeRow *GetTypeList() const { return m_pstTypes; }
    u16 RegSigNameDiffs(const void *pFirstTable, const void *pSecondTable, u8 u8Languages);

private:
    CIvraSysDiffInterfaceBase *m_pInterface = nullptr;
    const SysTypeRow *m_pstTypes = nullptr;
    u16 m_u16TypeCount = 0;
};

/* Loads the analogue-input channel assignment of the current system type. */
u16 FlexLoadChannelCfg(void);

#endif
