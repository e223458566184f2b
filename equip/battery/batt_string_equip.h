/*
 * One battery string of the lead-acid battery group (type 0x8005, ids
 * 5..16, slot = id - 4), made by the battery factory. It measures nothing
 * itself: once a second it copies its string's values from the group,
 * derives its status from alarms and reports its current as a performance
 * value; users' clear commands become clear requests in the group.
 */
#ifndef BATT_STRING_EQUIP_H
#define BATT_STRING_EQUIP_H

#include "batt_tables.h"
#include "equip_base.h"
#include "ivra_product_public.h"

#define BATT_STRING_PERF_ID   0x3002u

class CBattEquipment : public CIvraEquipmentBase {
public:
    CBattEquipment(const EquipInfo *pstInfo, u32 u32MemHandle);
    ~CBattEquipment() override = default;

    /* 0, 1 without equipment manager or battery group, else the sum of the table results. */
    u16 Init();

    u16 SetSig(u16 u16EquipId, u16 u16SigId, const void *pValue) override;
    u16 Run() override;
    u16 ProcEquipMsg(const MsgHead *pstMsg) override;
    u16 ResumeDefault() override;
    u16 ImportSigValue() override;
    u16 ClearCmd(u16 u16AlarmId) override;
    u16 OnAlarmReport(u16 u16Flag, const void *pAlarmRecord) override;

    /* The once-a-second pass and the status, for their tests. */
    void SecondPass();
    void UpdateStatus();
    u32 GetIndex() const { return m_u32Index; }

private:
    void CopyCurrent();
    void CopyTable();
    void CopyCells();
    bool Disconnected();
    void CopyRemaining();
    void LowVoltageFlag();
    void MissingLatch();
    void ReportCurrent();

    u16 m_u16SecondCount;
    u16 m_u16ReportCount;
    u32 m_u32StartUp;
    CIvraEquipmentBase *m_pGroup;
    float m_afAdCoef[PRODUCT_AD_COEF_NUM];
    ProductPerfTable m_stPerf;
    u8 m_u8Period;
    u32 m_u32Index;
};

#endif
