/*
 * One intelligent air conditioner (type 0x8009) on a Modbus port. Every
 * fifth run (every 52nd while communication is lost) it sends one request
 * to the port task as 0x609 with its equipment id as key: a queued setting
 * write (register per the settings table, each tried at most twice) or the
 * read of the next of its 16 poll rows, decoded into the signals and the
 * alarm bit word 0x1015. More than 200 runs without a good answer is loss
 * of communication (bit 14, 0x1016, values invalid). From 18 s after
 * creation or recovery it reads the device's electronic label (length
 * register 0x0100, 200-byte chunks from register 1024), stores it in the
 * label file of its type and answers the label query of signal 0x1017; a
 * change of the running status goes to the performance manager; 0x2018
 * asks the factory for removal. Runs in "EQMTASK", Run every 100 ms.
 */
#ifndef EQUIP_AIRCON_H
#define EQUIP_AIRCON_H

#include "equip_elabel.h"
#include "equip_tool_ms.h"
#include "ivra_equip_mgr.h"

#define AIRCON_TYPE             0x8009u
#define AIRCON_FIRST_ADDR       21u
#define AIRCON_LAST_ADDR        30u
#define AIRCON_MAX_UNITS        10u

/* ---- signals ---- */
#define AIRCON_SIG_RUNNING      0x1001u
#define AIRCON_SIG_VERSION      0x1014u    /* raw, 5 bytes: "V%03d" */
#define AIRCON_SIG_ALARMS       0x1015u
#define AIRCON_SIG_COMM         0x1016u    /* 0 ok, 1 lost */
#define AIRCON_SIG_ELABEL       0x1017u
#define AIRCON_SIG_FAULT        0x1018u
#define AIRCON_SIG_ADDRESS      0x2001u
#define AIRCON_SIG_TEMP_SET     0x2003u
#define AIRCON_SIG_HIGH_TEMP    0x2005u
#define AIRCON_SIG_DELETE       0x2018u
#define AIRCON_SIG_DELETED      0x2019u
#define AIRCON_SIG_NO_PERF      0x201Au

#define AIRCON_ALARM_COMM       0x248Au
#define AIRCON_COMM_LOST_BIT    0x4000u
#define AIRCON_FAULT_BITS       0x300Eu    /* bits 1, 2, 3, 12 and 13 */
#define AIRCON_PERF_RUNNING     0x3001u
#define AIRCON_PERF_MASK        0xA0000000u

#define AIRCON_SIG_NUM          38u
#define AIRCON_ALARM_NUM        15u
#define AIRCON_POLL_ROWS        16u
#define AIRCON_VALUE_ROWS       28u
#define AIRCON_ALARM_ENTRIES    14u
#define AIRCON_SET_ROWS         12u
#define AIRCON_INFO_LEN         48u

/* ---- registers ---- */
#define AIRCON_REG_ADDRESS      7u
#define AIRCON_REG_VERSION      0x0104u
#define AIRCON_REG_ELABEL_LEN   0x0100u
#define AIRCON_REG_ELABEL       1024u
#define AIRCON_ELABEL_CHUNK     200u       /* bytes: 100 registers */
#define AIRCON_ELABEL_MAX       2048u      /* a longer length from the device is refused */

#define AIRCON_ERR_NO_MEMORY    0x8D05u

/* ---- pacing, in runs ---- */
#define AIRCON_INTERVAL         3u
#define AIRCON_INTERVAL_LOST    50u
#define AIRCON_LOST_AFTER       200u
#define AIRCON_REWRITE_AFTER    1201u
#define AIRCON_DELETE_AFTER     10u
#define AIRCON_ELABEL_AFTER     180u
#define AIRCON_WAIT_LIMIT       10u
#define AIRCON_ROW_FAILURES     3u
#define AIRCON_ELABEL_FAILURES  3u
#define AIRCON_WRITE_TRIES      2u

typedef struct {
    u16 u16Register;
    u16 u16Count;
    u16 u16FirstValue;    /* index into the value map */
} AirConPollRow;

typedef struct {
    u16 u16Id;            /* signal, or alarm id of an alarm entry */
    float fScale;
} AirConValueRow;

typedef struct {
    u16 u16SigId;
    u16 u16Register;
    float fScale;
} AirConSetRow;

extern const EquipSigDesc g_astAirConSigs[AIRCON_SIG_NUM];
extern const EquipAlarmDesc g_astAirConAlarms[AIRCON_ALARM_NUM];
extern const void *const g_pAirConRelTable;
extern const AirConPollRow g_astAirConPoll[AIRCON_POLL_ROWS];
extern const AirConValueRow g_astAirConValues[AIRCON_VALUE_ROWS];
extern const AirConSetRow g_astAirConSets[AIRCON_SET_ROWS];

/* One queued setting write, per row of the settings table. */
typedef struct {
    u16 u16Value;
    u16 u16Pending;
    u16 u16TriesLeft;
    u8 u8Slave;
} AirConWriteSlot;

class CAirConditioner : public CIvraEquipmentBase {
public:
    CAirConditioner(const EquipInfo *pstInfo, u16 u16PortModule, u32 u32MemHandle);
    ~CAirConditioner() override;

    u16 Init(u8 u8Address);
    u16 SetSig(u16 u16EquipId, u16 u16SigId, const void *pValue) override;
    u16 Run() override;
    u16 ProcEquipMsg(const MsgHead *pstMsg) override;
    u16 ProcQuerySigMsg(const MsgHead *pstMsg) override;
    u16 GetInfoItemNum(u16 *pu16Count) override;
    u16 GetInfoItem(u16 u16ItemId, void *pItemArg) override;
    u16 GetInfoItemLen(u16 u16ItemId, u16 *pu16Length) override;

    u8 GetAddress() const { return m_u8Address; }
    u16 GetPollRow() const { return m_u16PollRow; }
    u16 GetPollInterval() const { return m_u16PollInterval; }
    u16 GetCommLost() const { return m_u16CommLost; }
    bool ElabelEnabled() const { return m_u8ElabelEnabled != 0; }
    u16 GetElabelLength() const { return m_u16ElabelLen; }
    const AirConWriteSlot &GetSlot(u16 u16Index) const { return m_astSlots[u16Index]; }

private:
    u16 PollStep();
    u16 ElabelStep();
    u16 SendRead(u16 u16Register, u16 u16Count, u16 u16Sequence);
    void QueueTempWrites();
    void ApplyLoss();
    void ApplyRecovery();
    void GiveUpElabel();
    void ReleaseElabel();
    u16 DecodeRead(u16 u16Tag, const u8 *pu8Data, u16 u16Avail);
    void DecodeAlarmEntry(u16 u16Entry, u16 u16Value);
    void DecodeU32(u16 u16SigId, u32 u32Value);
    u16 OnElabelAnswer(u16 u16Tag, const u8 *pu8Data, u16 u16Avail);
    u16 ConfirmWrite(u16 u16Tag);
    bool IsElabelTag(u16 u16Tag) const;

    u16 m_u16PollInterval = AIRCON_INTERVAL;
    u16 m_u16IntervalCounter = 0;
    u16 m_u16Silence = 0;
    u16 m_u16PollRow = 0;
    u16 m_u16Waiting = 0;
    u8 m_u8Address = 0;
    u16 m_u16PortModule;
    u16 m_u16Sequence = 0;
    u16 m_u16CommLost = 1;
    u16 m_u16RowFailures = 0;
    u16 m_u16WaitCounter = 0;
    AirConWriteSlot m_astSlots[AIRCON_SET_ROWS] = {};
    u16 m_u16RewriteCounter = 0;
    u32 m_u32LastRunning = 0;
    u16 m_u16DeleteCounter = 0;
    u16 m_u16ElabelPhase = 0;
    u32 m_u32MemHandle;
    u8 m_u8DeleteRequested = 0;
    u8 m_u8ElabelEnabled = 1;
    u16 m_u16ElabelNeedsLen = 1;
    u16 m_u16ElabelNeedsData = 1;
    u16 m_u16ElabelTimer = 0;
    u16 m_u16ElabelFailures = 0;
    u16 m_u16ElabelLen = 0;
    u16 m_u16ElabelChunk = 0;
    u8 *m_pu8Elabel = nullptr;
};

#endif
