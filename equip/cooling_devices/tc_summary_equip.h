/*
 * The temperature-control summary (type 0x800B, id 555): the parent of the
 * fan group, the heater and the relay air conditioner. Every 2 s it filters
 * the two cabinet temperatures of the system equipment, debounces their
 * sensor states and watches whether a Modbus air conditioner (type 0x8009)
 * is present while the site is configured for one. Its settings are read by
 * the temperature-control plug-in.
 */
#ifndef TC_SUMMARY_EQUIP_H
#define TC_SUMMARY_EQUIP_H

#include "equip_base.h"

#define TC_SUMMARY_TYPE      0x800Bu
#define TC_SUMMARY_ID        555u
#define TC_SUMMARY_SIG_COUNT 24u
#define TC_SUMMARY_REL_COUNT 17u
#define TC_SUMMARY_ALARM_COUNT 6u

class CTcSummaryImp : public CIvraEquipmentBase {
public:
    CTcSummaryImp(const EquipInfo *pstInfo, u32 u32MemHandle);
    ~CTcSummaryImp() override = default;

    /* Builds the signal and alarm blocks; 0 or 1. */
    u16 Init();

    u16 SetSig(u16 u16EquipId, u16 u16SigId, const void *pValue) override;
    u16 Run() override;
    u16 ProcEquipMsg(const MsgHead *pstMsg) override;

    /* One evaluation (every 20th run), for the tests. */
    void Evaluate();

private:
    void FilterTemp(u32 u32Index, float fValue, bool bInvalid);
    void DebounceSensor(u32 u32Index, u32 u32State);
    void SuperviseAirCond();
    CIvraEquipmentBase *FindSystem();

    u32 m_u32RunCount;
    u32 m_u32SysType;
    /* filter and debounce state of the two temperatures */
    float m_afLastTemp[2];
    u32 m_au32ChangeCount[2];
    u32 m_au32StateCount[2][3];
    u32 m_u32AcPresentCount;
    u32 m_u32AcAbsentCount;
};

#endif
