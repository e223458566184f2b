/* The logic plug-in as the start-up sees it. */
#ifndef IVRA_PLC_H
#define IVRA_PLC_H

#include "qta_types.h"

#define IVRA_PLC_CFG_PATH "/home/sys_cfg/plc_cfg.ivra"

/* The relays the logic may drive: a control signal and its mirror per relay. */
typedef struct {
    u16 u16EquipTypeId;
    u16 u16EquipId;
    u16 u16EnableSigId;
    u16 u16Reserved1;
    u16 u16Reserved2;
    u16 u16RelayCount;
    u16 u16SigA;
    u16 u16SigB;
    const u16 (*pau16Pairs)[2];
} PlcRelayRecord;

typedef u16 (*PlcSendNamesHook)(void);
typedef struct {
    u8 (*pau8Names)[32];
    u16 u16Count;
    u16 u16NameLen;
    PlcSendNamesHook pfnSend;
} PlcAlarmNameRecord;

class CPlcPlugin {
public:
    u16 Init(const PlcRelayRecord *pstRelays, const PlcAlarmNameRecord *pstNames);

private:
    const PlcRelayRecord *m_pstRelays = nullptr;
    const PlcAlarmNameRecord *m_pstNames = nullptr;
};

CPlcPlugin *IvraGetPlcPluginInstance(void);
u16 Plc_PluginInit(CPlcPlugin *pPlugin, const PlcRelayRecord *pstRelays, const PlcAlarmNameRecord *pstNames);

#endif
