/*
 * Factory of the unit's own temperature-control devices. From the manager's
 * periodic create call it creates the temperature-control summary (type
 * 0x800B, id 555) once system setting 0x2047 is on; at later calls the fan
 * group (556) while system setting 0x2048 is on, the heater (557) and the
 * relay air conditioner (558) while the summary's switch of each is on, all
 * below the summary.
 */
#ifndef TC_GROUP_FACTORY_H
#define TC_GROUP_FACTORY_H

#include "ivra_equip_mgr.h"
#include "tc_aircond_equip.h"
#include "tc_fan_equip.h"
#include "tc_heater_equip.h"
#include "tc_summary_equip.h"

#define TC_FACTORY_CFG_WORDS 7u

class CTcGroupFactory : public CIvraEquipFactoryBase {
public:
    /* Words: summary id, summary type, system type, then the system settings that hold the
     * heater's relay and fault input numbers and the air conditioner's. */
    explicit CTcGroupFactory(const u32 au32Cfg[TC_FACTORY_CFG_WORDS]);
    ~CTcGroupFactory() override;

    u16 CreateEquip() override;
    u16 OnDeviceMsg(const MsgHead *pstMsg) override;
    u16 GetTypeList(u16 *pu16Types) override;
    u16 GetTypeNum(u16 *pu16Count) override;

    CTcSummaryImp *GetSummary() const { return m_pTcSummary; }
    CFanImp *GetFan() const { return m_pFan; }
    CHeaterImp *GetHeater() const { return m_pHeater; }
    CACcondImp *GetAirCond() const { return m_pAirCond; }

private:
    u16 CreateSummary();
    u16 CreateFan();
    u16 CreateHeater();
    u16 CreateAirCond();
    CIvraEquipmentBase *FindSummary(const char *pszMissing);

    CTcSummaryImp *m_pTcSummary;
    CFanImp *m_pFan;
    CHeaterImp *m_pHeater;
    CACcondImp *m_pAirCond;
    u32 m_u32Handle;
    u32 m_u32SummaryCreated;
    u32 m_u32FanCreated;
    u32 m_u32HeaterCreated;
    u32 m_u32AirCondCreated;
    u32 m_au32Cfg[TC_FACTORY_CFG_WORDS];
    CIvraEquipManager *m_pManager;
    CIvraEquipmentBase *m_pSystem;
};

#endif
