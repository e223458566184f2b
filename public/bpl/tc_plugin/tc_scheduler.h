/*
 * The temperature-control scheduler: learns from the equipment manager which
 * equipment exists (0x107 list, 0x108 changes), creates one device object per
 * fan group, heater and air conditioner, binds them and the shared basic
 * parameters to the right equipment's signals, and every two seconds runs
 * them in a fixed order, passing each the facts it needs of the others: the
 * fans-failed fact to the air conditioners, the fan permission to the fans.
 */
#ifndef TC_SCHEDULER_H
#define TC_SCHEDULER_H

#include "bpl_signal_manager.h"
#include "msg_manager.h"
#include "qta_types.h"
#include "tc_aircon_manager.h"
#include "tc_basic_para.h"
#include "tc_fan_manager.h"
#include "tc_heater_manager.h"
#include "tc_plugin_para.h"

#define TC_FAN_SLOTS 2u
#define TC_AC_SLOTS 11u
#define TC_TYPE_MODBUS_AC 0x8009u
#define TC_NO_ID 0xFFFFu

typedef struct TcEquipRegistration {
    struct TcEquipRegistration *pNext;
    u16 u16EquipType;
    u16 u16EquipId;     /* TC_NO_ID until an instance is known */
    u16 u16Kind;
    u8 u8DeviceType;    /* 1: every instance gets its own device object */
} TcEquipRegistration;

typedef struct {
    CTCDeviceManagerBase *pDevice;
    u16 u16EquipType;
    u16 u16EquipId;
    u16 u16Kind;
    u16 u16Index;
} TcDeviceSlot;

class CTempCtlScheduler {
public:
    CTempCtlScheduler();
    virtual ~CTempCtlScheduler();
    CTempCtlScheduler(const CTempCtlScheduler &) = delete;
    CTempCtlScheduler &operator=(const CTempCtlScheduler &) = delete;

    u16 Init(CBplSignalManager *pSignals, const TcPluginInitPara *pstPara);
    void OnMsg(const MsgHead *pstMsg);
    void OnEquipList(const u8 *pu8Payload, u16 u16Length);
    void OnEquipChange(const u8 *pu8Payload, u16 u16Length);
    u16 AddEquip(u16 u16Type, u16 u16EquipId);
    void RemoveEquip(u16 u16Type, u16 u16EquipId);
    void Run();

    u32 FansFailed() const;
    u32 FanPermission() const;

    CTempCtlBasicPara *BasicPara() const { return m_pBasic; }
    const TcEquipRegistration *Registrations() const { return m_pstRegs; }
    const TcDeviceSlot &FanSlot(u16 i) const { return m_astFans[i]; }
    const TcDeviceSlot &HeaterSlot() const { return m_stHeater; }
    const TcDeviceSlot &AcSlot(u16 i) const { return m_astAcs[i]; }
    u16 RunCounter() const { return m_u16Runs; }

private:
    void AddRegistration(u16 u16Type, u16 u16Kind);
    u16 CreateBasicPara();
    void BindEquip(u16 u16Type, u16 u16EquipId);
    u16 CreateDevice(u16 u16Type, u16 u16EquipId, u16 u16Kind);
    void BindDeviceToKnown(CTCDeviceManagerBase *pDevice, u16 u16Kind);
    void BindKindRows(const TcEquipRegistration *pstReg);
    bool HasDeviceFor(u16 u16Type, u16 u16EquipId) const;

    CBplSignalManager *m_pSignals = nullptr;
    CTempCtlBasicPara *m_pBasic = nullptr;
    TcEquipRegistration *m_pstRegs = nullptr;
    TcDeviceSlot m_astFans[TC_FAN_SLOTS];
    TcDeviceSlot m_stHeater;
    TcDeviceSlot m_astAcs[TC_AC_SLOTS];
    u8 m_u8Resubscribe = 0;
    u16 m_u16Runs = 0;
};

#endif
