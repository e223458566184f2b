/*
 * What the heater and the relay air conditioner share: a device switched by
 * one fixed relay of the board, held through the IO-resource manager, with
 * its relay state mirrored into the system equipment, a fault input (a
 * board digital input of the system equipment) and a fault alarm mirror.
 */
#ifndef TC_RELAY_DEVICE_H
#define TC_RELAY_DEVICE_H

#include "equip_base.h"

/* The signals and texts that tell one relay device from the other. */
struct TcRelayDeviceDesc {
    const char *pszSource;       /* log source */
    u16 u16Relay;                /* relay device id, always this one */
    u16 u16SigSysType;           /* own setting: type of the system equipment */
    u16 u16SigDoIndexId;         /* own setting: id of the system setting with the relay number */
    u16 u16SigControl;           /* own setting: the switch */
    u16 u16SigControlState;      /* own sample: copy of the switch */
    u16 u16SigFaultInput;        /* own sample: fault input active */
    u16 u16SigFaultState;        /* own sample: debounced fault alarm state */
    u16 u16SysFaultInputNum;     /* system setting: the fault input number */
    u16 u16FaultAlarm;           /* own alarm mirrored into the fault state */
    bool bInverted;              /* the relay is driven with the inverted switch */
    bool bLogNoRelay;            /* relay number 0 is logged */
    const char *pszSysTypeFail;
    const char *pszDoIndexFail;
    const char *pszDoNumFail;
    const char *pszFreeFail;
    const char *pszApplyFail;
    const char *pszCtrlStateFail;
    const char *pszAlarmFail;
    const char *pszControlFail;  /* the switch cannot be read */
    const char *pszApplyNoIo;    /* no IO-resource manager to apply to */
};

class CTcRelayDevice : public CIvraEquipmentBase {
public:
    CTcRelayDevice(const EquipInfo *pstInfo, u32 u32MemHandle, const TcRelayDeviceDesc *pstDesc);
    ~CTcRelayDevice() override = default;

    u16 ProcEquipMsg(const MsgHead *pstMsg) override;

    /* The relay number configured in the system equipment (1-based, 0 none) and the relay held. */
    u32 GetRelayNum() const { return m_u32DoCfgNum; }
    u16 GetRelayHeld() const { return m_u16Held; }

protected:
    /* Reads the type of the system equipment and the relay number; 0 or 1. */
    u16 ReadRelayConfig();
    /* Holds the relay (0), or frees it when no relay number is configured (1). */
    u16 TakeRelay();
    /* The switch into its state signal and onto the relay; 1 when the evaluation stops. */
    u16 DriveOutput();
    /* The fault input of the system equipment, debounced into the fault-input signal. */
    void EvaluateFaultInput();
    /* Five equal answers of the fault alarm in a row set the fault state. */
    void MirrorFaultAlarm();
    /* The first-run configuration and relay. */
    void FirstRun();
    /* Finishes the set request of the switch: refused without a relay number. */
    void FinishControl(const void *pValue);
    /* The first equipment of a type (0: the system equipment's type); its absence
     * logged "!" (no manager) or pszNoInstance, unless that is null. */
    CIvraEquipmentBase *FindSystem(u16 u16Type, const char *pszNoInstance);

    const TcRelayDeviceDesc *m_pstDesc;
    u32 m_u32RunCount;
    u32 m_u32Control;
    u32 m_u32DoCfgNum;
    u16 m_u16InUse;
    u16 m_u16SysType;
    u16 m_u16Held;
    bool m_bFirstRunDone;
    u32 m_u32BlockedCount;
    u32 m_u32FreeCount;
    u32 m_u32ActiveCount;
    u32 m_u32InactiveCount;
    u32 m_u32AlarmOnCount;
    u32 m_u32AlarmOffCount;
};

#endif
