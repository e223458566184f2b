/*
 * What the AC and DC smart ammeters on COM5 share: the run of 100 ms that
 * counts down a delete request, ends an unanswered wait after 50 runs, paces
 * the block queries (a pause of 50 runs after each cycle, then one block
 * every query interval + 1 runs) and detects the loss of communication
 * after 150 silent runs; the block cursor; the single Modbus requests of the
 * models; and the performance reports of their filled signals (kinds 1 and 2
 * the value, kind 3 the increase since the previous sample).
 * Everything runs in "EQMTASK".
 */
#ifndef AMMETER_BASE_H
#define AMMETER_BASE_H

#include "equip_base.h"
#include "equip_tool_ms.h"

/* One performance item of a model (the same layout in both models). */
typedef struct {
    u16 u16SigId;
    u16 u16PerfId;
    u32 u32PeriodMask;
    u8 u8Kind;      /* 1 maximum, 2 minimum, 3 sum of increases */
    u8 u8Class;     /* the value class handed to the performance manager (3: float) */
    u16 u16Pad;
} AmmeterPerfRow;

#define AMMETER_PERF_MASK        0x40008880u
#define AMMETER_PERF_MASK_SUM    0x400088C0u
#define AMMETER_PERF_CLASS       3u

/* What differs between the models for the shared steps. */
typedef struct {
    u16 u16RemoveSig;               /* the removal flag the factory looks at */
    const AmmeterPerfRow *pstPerfRows;
    u16 u16PerfRows;
    u16 *pu16DeleteCountdown;       /* shared by every instance of the type */
} AmmeterModelCfg;

#define AMMETER_SIG_COMM         0x1001u
#define AMMETER_START_DELAY      49u    /* runs of pause after a cycle: counted beyond this */
#define AMMETER_INTERVAL         25u
#define AMMETER_INTERVAL_FAILED  75u
#define AMMETER_WAIT_LIMIT       49u
#define AMMETER_SILENT_LIMIT     150u
#define AMMETER_DELETE_RUNS      10u
#define AMMETER_TIMEOUT          3u     /* port time-out of every request, 100 ms units */

class CModbusAmmeterBase : public CIvraEquipmentBase {
public:
    CModbusAmmeterBase(const EquipInfo *pstInfo, u16 u16PortModule, u32 u32MemHandle, const AmmeterModelCfg *pstCfg);
    ~CModbusAmmeterBase() override;

    /* Stores the slave address and builds the model's signals and alarm. */
    virtual u16 Init(u16 u16Address) = 0;
    u16 Run() override;

    u16 GetSlaveAddress() const { return m_u16Address; }
    /* State for the tests and the bench. */
    bool IsWaiting() const { return m_u16Waiting != 0; }
    u16 GetBlockIndex() const { return m_u16BlockIndex; }
    u16 GetBlockCount() const { return m_u16BlockCount; }
    u16 GetSequence() const { return m_u16Sequence; }
    u32 GetSilentRuns() const { return m_u32SilentRuns; }
    u16 GetQueryInterval() const { return m_u16QueryInterval; }

protected:
    /* Sends the query of the current block when nothing is awaited. */
    virtual void SendBlockQuery() = 0;
    /* Every 150 silent runs: the model's device signals become invalid. */
    virtual void InvalidateDeviceSignals() = 0;
    /* A step after the shared ones (the DC clock). */
    virtual void RunExtra() {}

    /* The previous values of the performance rows, all "none". 0, or 1 without memory. */
    u16 AllocPrevious();
    /* Steps the block cursor; a wrap ends the cycle: pause, then the first block at once. */
    void NextBlock();
    /* An answer came: normal interval, silence and break log reset. */
    void MarkAnswered();
    void EndWait()
    {
        m_u16Waiting = 0;
        m_u16WaitRuns = 0;
    }
    /* A request of this equipment {register, count, key = id, time-out 3, tag, frame 6, slave, function}
     * posted as 0x609 with the current sequence; a posted one counts the sequence up. */
    u16 SendSingle(u16 u16Register, u16 u16Count, u16 u16Tag, u8 u8Function);
    u16 NextSequence() { return m_u16Sequence++; }
    MbRequest Request(u16 u16Register, u16 u16Count, u16 u16Tag, u8 u8FrameLen, u8 u8Function) const;
    /* Reports a filled signal to every performance row of it. */
    void ReportPerformance(u16 u16SigId, float fValue);
    void ForgetPrevious();

    u16 m_u16PortModule;
    u16 m_u16Address = 0;
    u16 m_u16Waiting = 0;
    u16 m_u16WaitRuns = 0;
    u16 m_u16BlockIndex = 0;
    u16 m_u16BlockCount = 0;
    u16 m_u16Sequence = 0;
    u32 m_u32SilentRuns = 0;
    u16 m_u16QueryInterval = AMMETER_INTERVAL;
    u16 m_u16StartDelay = 0;
    u16 m_u16IntervalRuns = 0;
    u32 m_u32BreakLog = 1;
    u8 m_u8DeleteRequested = 0;
    u32 m_u32MemHandle;
    float *m_pfPrevious = nullptr;
    const AmmeterModelCfg *m_pstCfg;
};

/* The frame of a read answer after its head: byte count and data, bounded by
 * the payload and the frame's length. Null when it does not hold the byte
 * count, or when the byte count is not u16Expected (any even count up to
 * the data present when u16Expected is 0). */
const u8 *Ammeter_ReadData(const MbReplyHead *pstHead, const u8 *pu8Cursor, u16 u16PayloadLen, u16 u16Expected,
                           u8 *pu8ByteCount);

#endif
