/*
 * The north Modbus slave's engine (module 54, in "NMODBUS_TASK"). The Modbus
 * port task (module 45) forwards the frames of functions 3 to 16 addressed
 * to the unit as 0x605; the engine maps their registers through the register
 * map to equipment signals (equipment manager, module 1), alarm states (its
 * active-alarm list, kept from the alarm manager's reports), statistics
 * (performance manager, module 3), the clock (time manager, module 7) and
 * the port's own address, and sends the answer frame back to the port, which
 * appends the CRC. One request is served at a time: the requests it sends
 * while serving one carry that request's sequence, and answers of another
 * sequence are dropped.
 */
#ifndef NMODBUS_MSG_PROCESS_H
#define NMODBUS_MSG_PROCESS_H

#include "msg_manager.h"
#include "nmodbus_lists.h"
#include "nmodbus_reg_map.h"
#include "qta_types.h"

/* Results of the engine (besides those of the lists). */
#define NMB_ERR_STALE        9u    /* an answer of another request */
#define NMB_ERR_NO_BLOCK     18u
#define NMB_ERR_NO_REGISTER  19u
#define NMB_ERR_NOT_SERVED   20u   /* a frame that gets no answer */

#define NMB_MAX_REGISTERS    125u
#define NMB_MAX_ADDRESS      247u
#define NMB_TYPE_NAME_LEN    28u

/* Modbus exception codes. */
#define NMB_EXC_FUNCTION  1u
#define NMB_EXC_ADDRESS   2u
#define NMB_EXC_VALUE     3u

typedef struct {
    u16 u16PortModule;
    u16 u16PortDevice;
} NModbusStartCfg;

typedef struct {
    const NModbusRegBlock *pstBlock;
    u8 u8BlockIndex;
    u8 u8Instance;
    u8 u8InstanceCount;
} NModbusBlockHit;

/* Where a signal of an equipment lies in the map. */
typedef struct {
    u16 u16Register;
    u8 u8DataType;
    u8 u8Format;
    u8 u8Decimals;
} NModbusRegPlace;

/* The version number of a software version text ("ZEV V100R001C02SPC003"):
 * the number after the first "C" x 100 + the number after "SPC"; 0xFFFF when
 * the text has neither. */
u16 NModbusVersionNumber(const char *pszVersion);

/* Writes a 4-byte value (little-endian) into the registers from pu16Regs on,
 * at most u16Room of them, in the item's format and scale; registers nothing
 * writes keep their value. */
void NModbusEncodeValue(u8 u8DataType, u8 u8Format, u8 u8Decimals, const u8 au8Value[4], u16 *pu16Regs, u16 u16Room);

class CNModbusMsgProcess {
public:
    static CNModbusMsgProcess *GetInstance();
    virtual ~CNModbusMsgProcess() = default;

    /* The task's start: the eight steps, 0 or the first failure's result. */
    u16 Init(u32 u32TaskId, const NModbusStartCfg &stCfg, u32 u32WaitMs = 800);
    /* Takes every message of module 54's queue. */
    void DispatchMsgs();
    /* One message as the dispatcher hands it over (the caller frees it). */
    u16 HandleMsg(const MsgHead *pstMsg);

    u16 OnRequest(const MsgHead *pstMsg);
    u16 FindBlock(u8 u8From, u8 u8Access, u8 u8Kind, NModbusBlockHit *pstHit) const;
    bool CheckCondition(u8 u8Cond) const;
    u16 FindRegister(u16 u16EquipId, u16 u16Id, u8 u8Kind, u8 u8StatKind, NModbusRegPlace *pstPlace) const;
    /* Adds a set-signal entry for the register of the item (13 bytes room); false when it gives none. */
    bool DecodeRegister(const NModbusRegItem &stItem, u16 u16Value, u8 **ppu8Entry);

    /* Start values and engine links for tests that run the engine without its task. */
    void BindForTest(const NModbusStartCfg &stCfg);
    u16 Sequence() const { return m_u16Sequence; }
    u16 VersionNumber() const { return m_u16Version; }
    u16 HardwareVersion() const { return m_u16Hardware; }
    u8 AcTypeFlag() const { return m_u8AcType; }

private:
    CNModbusMsgProcess() = default;
    u16 DispatchList(const MsgHead *pstMsg);
    u16 OnResult16(const MsgHead *pstMsg);
    u16 OnPortReg(const MsgHead *pstMsg);
    u16 OnSigReport(const MsgHead *pstMsg);
    u16 OnSystemInfo(const MsgHead *pstMsg);
    u16 OnSigValues(const MsgHead *pstMsg);
    u16 OnSetResult(const MsgHead *pstMsg);
    u16 OnAddressResult(const MsgHead *pstMsg);
    u16 OnClockResult(const MsgHead *pstMsg);
    u16 OnStatistic(const MsgHead *pstMsg);
    u16 OnActiveAlarms(const MsgHead *pstMsg);

    void ClearRequest();
    bool Current(const MsgHead *pstMsg, u16 u16Type);
    u16 ReadRequest();
    u16 WriteRequest(const u8 *pu8Values);
    u16 ReadSignals();
    u16 ReadConstants();
    u16 ReadClock();
    u16 ReadAddress();
    u16 ReadAlarms();
    u16 ReadStatistics();
    u16 WriteClock(const u8 *pu8Values);
    u16 WriteAddress(const u8 *pu8Values);
    u16 WriteSettings(const u8 *pu8Values);

    u16 SendException(u8 u8Code);
    u16 SendRead(const u16 *pu16Regs);
    u16 SendWriteAnswer();
    u16 SendToPort(const u8 *pu8Frame, u16 u16Len);
    u16 SendStartup();
    u16 AskSystemInfo();

    CNModbusEquipManage *m_pEquip = nullptr;
    CNModbusAlarmManage *m_pAlarm = nullptr;
    u8 m_u8Address = 0;
    u8 m_u8TcMode = 2;
    u8 m_u8CabinetMode = 2;
    u8 m_u8AcType = 0;
    u16 m_u16Sequence = 0;
    u8 m_u8StatQueries = 0;
    u8 m_u8StatAnswers = 0;
    u16 *m_pu16StatBuf = nullptr;
    u16 m_u16Start = 0;
    u16 m_u16Count = 0;
    u16 m_u16Value = 0;
    u8 m_u8Function = 0;
    u16 m_u16Awaited = 0;      /* the answer type the current request waits for, 0 none */
    NModbusBlockHit m_stHit{};
    u16 m_u16PortModule = 0;
    u16 m_u16PortDevice = 0;
    u16 m_u16Version = 0xFFFF;
    u16 m_u16Hardware = 0xFFFF;
    u8 m_au8TypeName[NMB_TYPE_NAME_LEN] = {};
    enum SystemInfo : u8 { kInfoAsked, kInfoRefused, kInfoKnown };
    SystemInfo m_eSystemInfo = kInfoAsked;
};

#endif
