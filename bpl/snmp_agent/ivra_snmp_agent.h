/*
 * The SNMP agent of sitectl: task "SNMP_AGENT" (module 27) runs net-snmp's
 * master agent, serves SNMP v1, v2c and v3 managers on UDP (port from the
 * settings, 161 by default), and answers the web server's SNMP settings
 * requests 0xC01..0xC04 relayed by the web bridge.
 *
 * The start-up calls IVRA_SnmpAgentInit, which hands Init the product's
 * hook table. All of the agent runs on its own task: a 20 ms event steps
 * net-snmp's loop without blocking, a 60 s event refreshes, a posted
 * message is dispatched. While net-snmp serves a request, a nested wait
 * for an answer handles answers and alarm reports only; equipment changes,
 * signal reports and the settings requests wait, in their order, until the
 * poll step is over (a settings change would otherwise free the user of
 * the request being answered).
 */
#ifndef IVRA_SNMP_AGENT_H
#define IVRA_SNMP_AGENT_H

#include "msg_manager.h"
#include "qta_types.h"
#include "snmp_mib_init.h"
#include "snmp_msg.h"
#include "snmp_settings.h"
#include "snmp_trap.h"

#define IVRA_SNMP_EVT_MSG       0x1u
#define IVRA_SNMP_EVT_POLL      0x2u
#define IVRA_SNMP_EVT_REFRESH   0x4u
#define IVRA_SNMP_POLL_MS       20u
#define IVRA_SNMP_REFRESH_MS    60000u
#define IVRA_SNMP_QUEUE_DEPTH   100u
#define IVRA_SNMP_HEARTBEAT     600u
/* The battery group's signal that reads 0 when a battery test has ended. */
#define SNMP_BATT_GROUP_TYPE    0x8004u
#define SNMP_BATT_TEST_STATE_SIG 0x203Cu

/* What a product hook is asked with: a scalar's or a column's descriptor
 * (for a column, equipment id = the row index). A set hook may change the
 * three ids; a scalar takes them back into its binding. */
struct SnmpHookRecord {
    u32 access;
    u32 syntax;
    u32 status;
    u32 sourceKind;
    u16 equipType;
    u16 equipId;
    u16 sigId;
    char text[128];
    u32 rowSource;
    SnmpSigDesc tableDesc;
};

/* The product's hooks of product-kind objects: entry k serves kind 12 + k;
 * an entry without any operation ends the table. The value is a 128-byte
 * buffer: a 32-bit integer in its first four bytes, or a text. 0 when done. */
struct SnmpProductOps {
    /* The row indexes of a product table (at most u16Capacity) and their number. */
    u16 (*rowList)(const SnmpHookRecord *pstRecord, u16 *pu16Rows, u16 u16Capacity, u16 *pu16Count);
    u16 (*getValue)(const SnmpHookRecord *pstRecord, u8 *pu8Value);
    u16 (*setValue)(SnmpHookRecord *pstRecord, const u8 *pu8Value);
};
extern const SnmpProductOps *g_pSnmpProductOps;
extern u32 g_uiSnmpAgentRunning;
extern u32 g_ulSnmpMemHandle;
/* The entry of a product kind (12..29), or null when the table has none. */
const SnmpProductOps *SnmpProductEntry(u32 u32Kind);

#define SNMP_ALARM_LEVEL_MAPS   64u
#define SNMP_TABLE_CACHES       SNMP_MAX_TABLES
#define SNMP_COLUMN_CACHES      64u
#define SNMP_CACHE_INSTANCES    100u

/* The cached signals of the equipment of one row-source-3 table. */
struct SnmpTableCache {
    u16 equipType;
    u16 instanceCount;
    SnmpSigBatch inst[SNMP_CACHE_INSTANCES];
};

/* The cached signals of one kind-9 column: one equipment, a signal per row. */
struct SnmpColumnCache {
    u16 equipType;
    SnmpSigBatch batch;
};

class CIvraSnmpAgentBase {
public:
    virtual u16 Init(u8 u8SignalDiffer, const SnmpProductOps *pOps) = 0;
    virtual u16 WaitReply(MsgHead **ppstOut, u16 u16Type, u16 u16Sequence, u32 u32MaxEmpty) = 0;
    virtual char *GetUserName() = 0;

protected:
    virtual ~CIvraSnmpAgentBase() {}
};

class CSnmpAgent : public CIvraSnmpAgentBase {
public:
    static CSnmpAgent *GetInstance();

    u16 Init(u8 u8SignalDiffer, const SnmpProductOps *pOps) override;
    u16 WaitReply(MsgHead **ppstOut, u16 u16Type, u16 u16Sequence, u32 u32MaxEmpty) override;
    char *GetUserName() override;
    virtual ~CSnmpAgent() {}

    /* The start steps after the timers: MIB, net-snmp, users, the server; 0 when it serves. */
    u16 StartServing();
    /* What the task does for the events it read (IVRA_SNMP_EVT_...): a message, a poll step, a refresh. */
    void HandleEvents(u32 u32Events);
    void DispatchMsg(const MsgHead *pstMsg);
    static void AnswerResult(u16 u16Result, u16 u16Type, u16 u16Dst, u16 u16Sequence);
    /* The messages kept while net-snmp served a request, in their order. */
    void DispatchKept();

    CSnmpAgentUsrMgmt &UsrMgmt() { return m_cUsrMgmt; }
    void SetConfigChanged() { m_uiConfigChanged = 1; }
    u8 SignalDiffer() const { return m_ucSignalDiffer; }
    /* The start-up's own setting of the switch (Init sets it for the unit). */
    void SetSignalDiffer(u8 u8On);

    /* ---- what the handlers read between requests ---- */
    u16 FindAlarmLevel(u16 u16AlarmId, u16 *pu16Level) const;
    u8 *FindTableCacheValue(const SnmpSigDesc &stDesc);
    u8 *FindColumnCacheValue(const SnmpSigDesc &stDesc);
    void UpdateTableCacheValue(const SnmpSigDesc &stDesc);
    void UpdateColumnCacheValue(const SnmpSigDesc &stDesc);
    /* The next free alarm-level map (null when all 64 are used). */
    SnmpAlarmLevelMap *FreeAlarmLevelMap();
    void ClearAlarmLevelMaps();

    /* ---- the refresh, every 60 s and once at the start ---- */
    void Refresh();
    void ReloadAlarmLevels();
    void RefreshScalars();
    void RefreshSingleColumns();
    void RebuildCaches();

    /* ---- reports ---- */
    void OnSigReport(const MsgHead *pstMsg);
    u16 OnAlarmReport(const MsgHead *pstMsg);
    void FlushPendingTraps();
    u32 PendingTrapCount() const { return m_u32PendingTraps; }

    /* The settings requests of the web server. */
    u16 OnGetConfig(const MsgHead *pstMsg);
    u16 OnSetConfig(const MsgHead *pstMsg);
    u16 OnGetTraps(const MsgHead *pstMsg);
    u16 OnSetTraps(const MsgHead *pstMsg);

private:
    CSnmpAgent();
    static void TaskEntry(u32 u32Arg0, u32 u32Arg1, u32 u32Arg2, u32 u32Arg3);
    void TaskBody();
    bool Keep(const MsgHead *pstMsg);
    u16 Subscribe();
    void BuildColumnCache(u16 u16Table);
    void BuildTableCache(u16 u16Table);

    u8 m_ucSignalDiffer;
    SnmpAlarmLevelMap m_astAlarmLevelMap[SNMP_ALARM_LEVEL_MAPS];
    u16 m_usColumnCacheNum;
    u32 m_ulTaskId;
    u32 m_ulPollTimer;
    u32 m_ulRefreshTimer;
    CSnmpAgentUsrMgmt m_cUsrMgmt;
    CSnmpAgentMibInit m_cMibInit;
    u32 m_uiConfigChanged;
    u32 m_uiAlarmReported;
    MsgHead *m_apstKept[IVRA_SNMP_QUEUE_DEPTH];
    u32 m_u32KeptCount;
    /* traps waiting to be sent, oldest first */
    SnmpTrapRecord *m_apstPendingTrap[IVRA_SNMP_QUEUE_DEPTH];
    u32 m_u32PendingTraps;
    SnmpTableCache m_astTableCache[SNMP_TABLE_CACHES];
    SnmpColumnCache m_astColumnCache[SNMP_COLUMN_CACHES];
};

CIvraSnmpAgentBase *IvraGetSnmpAgentInstance(void);

/* The requester of the request being served (operation logs of sets). */
extern char SnmpRequesterName[32];
extern char SnmpRequesterLabel[32];

#endif
