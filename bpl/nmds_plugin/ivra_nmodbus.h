/*
 * The north Modbus slave as the start-up sees it: a Modbus RTU master on the
 * serial port 0xCC01 reads and sets the unit through holding registers while
 * the port manager runs Modbus there. Start creates "NMODBUS_TASK", whose
 * engine (nmodbus_msg_process.h) serves the requests the Modbus port task
 * forwards, and the 100 ms timer that feeds the task's heartbeat.
 */
#ifndef IVRA_NMODBUS_H
#define IVRA_NMODBUS_H

#include "nmodbus_msg_process.h"
#include "qta_types.h"

#define NMB_TASK_NAME      "NMODBUS_TASK"
#define NMB_TASK_PRIORITY  3u
#define NMB_TASK_STACK     2048u
#define NMB_TICK_MS        100u
#define NMB_EVT_MSG        0x1u
#define NMB_EVT_TICK       0x2u
#define NMB_HEARTBEAT_LIMIT 120u   /* the watchdog's 2 s checks */

class CNModbusPlugin {
public:
    virtual u16 Start(const NModbusStartCfg *pstCfg);
    virtual ~CNModbusPlugin() = default;
    u32 TaskId() const { return m_u32TaskId; }

private:
    static void TaskEntry(u32 u32Arg0, u32 u32Arg1, u32 u32Arg2, u32 u32Arg3);
    static void OnTimer(uintptr_t uTaskId);

    u32 m_u32TaskId = 0;
    u32 m_u32TimerId = 0;
    NModbusStartCfg m_stCfg{};
};

/* Creates the memory handle "NModbus_frame" and then the singleton. */
CNModbusPlugin *IvraGetNModbusInstance(void);

#endif
