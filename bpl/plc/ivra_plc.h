/*
 * The logic plug-in as the start-up sees it (IVRA_PlcInit): task
 * "PLC_PLUGIN" with message module 32 and a 1 s timer runs the site's logic
 * commands. Other tasks reach it only by messages to module 32, and read the
 * custom alarm names through the bounded copies below.
 */
#ifndef IVRA_PLC_H
#define IVRA_PLC_H

#include <atomic>

#include "qta_types.h"

#define IVRA_PLC_CFG_PATH "/home/sys_cfg/plc_cfg.ivra"

/* The start-up parameters: the system equipment, the restore signal, the
 * import-result signal (0 for none), the custom alarm state and configured
 * signals and the relay signal table {active-level setting; state signal}
 * per relay row (row 0 is (0, 0)). */
typedef struct {
    u16 u16EquipTypeId;
    u16 u16EquipId;
    u16 u16EnableSigId;     /* restore request */
    u16 u16Reserved1;       /* import-result signal */
    u16 u16Reserved2;
    u16 u16RelayCount;      /* rows of the relay signal table */
    u16 u16SigA;            /* custom alarm state word */
    u16 u16SigB;            /* custom alarm configured word */
    const u16 (*pau16Pairs)[2];
} PlcRelayRecord;

typedef u16 (*PlcSendNamesHook)(void);
typedef struct {
    u8 (*pau8Names)[32];
    u16 u16Count;
    u16 u16NameLen;
    PlcSendNamesHook pfnSend;
} PlcAlarmNameRecord;

class CPlcMsg;

class CPlcPlugin {
public:
    /* Task, timer, module 32, then the logic's state; 0 or the failing step's code. */
    u16 Init(const PlcRelayRecord *pstRelays, const PlcAlarmNameRecord *pstNames);
    void OnEvents(u32 u32Events);
    u32 TaskId() const { return m_u32TaskId; }
    u32 TickCount() const { return m_u32Tick; }
    u32 MemHandle() const { return m_u32Handle; }
    void SetMemHandle(u32 u32Handle) { m_u32Handle = u32Handle; }
    /* The logic's state once its start has finished, else null. */
    CPlcMsg *Msg() const { return m_bReady.load() ? m_pMsg : nullptr; }

private:
    u32 m_u32TaskId = 0;
    u32 m_u32TimerId = 0;
    CPlcMsg *m_pMsg = nullptr;
    u32 m_u32Tick = 0;
    u32 m_u32Handle = 0;
    std::atomic<bool> m_bReady{false};
};

CPlcPlugin *IvraGetPlcPluginInstance(void);
u16 Plc_PluginInit(CPlcPlugin *pPlugin, const PlcRelayRecord *pstRelays, const PlcAlarmNameRecord *pstNames);
u32 Plc_GetTickCount(void);

/* The 32 bytes of custom alarm name n (not necessarily terminated), copied
 * under the names' lock; 1 for n of 20 or more or before the plug-in runs. */
u16 Plc_CopyCustomAlarmName(u16 u16Number, u8 *pu8Out);
/* The whole 640-byte table, under the lock; 1 before the plug-in runs. */
u16 Plc_CopyCustomAlarmNames(u8 *pu8Out);

#endif
