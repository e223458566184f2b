/*
 * Pending commands of the master/slave plug-in: a request that waits for the
 * managers' answers, matched back by its sequence number, and dropped when
 * no answer completed it within 15 ticks of 2 s. Only task "MS_PLUGIN"
 * touches the list.
 */
#ifndef MS_PLUGIN_CMD_LIST_H
#define MS_PLUGIN_CMD_LIST_H

#include "qta_types.h"

#define MS_WORK_AREA_LEN   66u
#define MS_CMD_TTL         15u
#define MS_SEQ_ADDRESS     1u    /* fixed sequences: the rectifier address query */
#define MS_SEQ_SUBSCRIBE   3u    /* the signal subscription */
#define MS_SEQ_PORT_INFO   4u    /* the port settings query */
#define MS_SEQ_SOFT_UPDATE 5u    /* the tester's software update */
#define MS_SEQ_FIRST       6u    /* pending commands: 6 .. 0xFFFF, then 6 again */
#define MS_REPLY_ALL_PORTS 85u   /* reply module of an unasked alarm report */
#define MS_EQ_SLOTS        32u   /* slots of an equipment list */
#define MS_EQ_NO_LIST      255u
#define MS_EQ_BATT_RECORD_LEN 136u

#define MS_ALARM_BUF_LEN   68u   /* the largest alarm picture: 0x30's answer length 71 less 3 */

/* The command context: how the command's fields group by selector. */
typedef struct {
    u8 u8Present;
    u8 u8SelectorCount;
    u8 u8EntryCount;
    u8 u8PerInstance;
    u8 au8PerSelector[4];
    u16 au16Selectors[4];
} MsCmdContext;
static_assert(sizeof(MsCmdContext) == 16, "the command context is 16 bytes");

typedef struct {
    u16 u16TableIndex;     /* row of the protocol table */
    u16 u16CfgIndex;       /* row of the command set */
    u16 u16ValueWord;      /* 0xFFFF for unasked reports */
    u16 u16Seq;
    u16 u16Ttl;            /* ticks left */
    u16 u16ReplyModule;
    u8 au8Work[MS_WORK_AREA_LEN];
    MsCmdContext stContext;
    /* answers of a restore seen so far, by kind (port manager, equipment manager) */
    u8 u8RestorePort;
    u8 u8RestoreEquip;
    /* ---- the equipment handler's state of this command ---- */
    u8 u8EqMode;                  /* 1 answers coded from values, 0 a set decoded into values */
    u8 u8EqContinuation;          /* 1: the field list holds continuation fields */
    u8 u8EqListIndex;             /* the selected equipment list, MS_EQ_NO_LIST none */
    u8 u8EqAddressOrdered;        /* 1: that list is the one kept by address */
    u16 u16EqInstances;           /* instances the command covers */
    u16 u16EqListType;            /* the selected list's type */
    u16 au16EqSlots[MS_EQ_SLOTS]; /* the selected list as the request was built from it */
    u8 u8EqSubIndex;              /* the sub-command asked */
    u8 u8EqSent;                  /* set requests posted */
    u8 u8EqUnanswered;            /* set requests not yet answered */
    u8 u8EqDataLen;               /* request data bytes kept in the work area */
    u8 u8EqBattCount;             /* record count of the battery-test log head */
    u8 u8EqBattHasCopy;           /* 1: au8EqBattRecord holds the first test's record */
    u8 au8EqBattRecord[MS_EQ_BATT_RECORD_LEN];
    /* alarm commands 0x30, 0x9E, 0x9F: this command's own picture and counts, so that two
     * commands in flight complete independently */
    u8 au8AlarmBuf[MS_ALARM_BUF_LEN];
    u8 u8AlarmBufReady;    /* 1 once the first answer filled the picture's defaults */
    u8 u8AlarmDue;         /* answers of the managers still awaited */
    u8 u8AlarmRefused;     /* 0x9E: a request was refused */
    u8 u8AlarmTypesSeen;   /* bit k: the level answer of the context's type k came */
    u16 u16AlarmInstances; /* instances of the per-instance type */
    u16 u16AlarmRemaining; /* of them, not yet taken */
} MsPendingCmd;

class CMsPluginCmdList {
public:
    static CMsPluginCmdList *GetInstance();
    virtual ~CMsPluginCmdList();

    /* Null when no memory: nothing stays allocated. */
    MsPendingCmd *Add(u16 u16TableIndex, u16 u16CfgIndex, u16 u16ValueWord, const MsCmdContext *pstContext,
                      u16 u16ReplyModule);
    u16 NextSeq();
    /* The newest command of the sequence, or null. */
    MsPendingCmd *FindBySeq(u16 u16Seq) const;
    /* Frees the command and nulls the caller's pointer; one not in the list is left alone. */
    void Remove(MsPendingCmd **ppstCmd);
    /* One 2 s tick: commands whose time ran out are dropped unanswered. */
    void Tick();
    u32 Count() const;
    /* Empties the list and starts the numbering again (in-process tests). */
    void Reset();

private:
    struct Node {
        Node *pstNext;
        MsPendingCmd *pstCmd;
    };
    CMsPluginCmdList() = default;
    u16 m_u16LastSeq = MS_SEQ_FIRST - 1;
    Node m_stHead = {nullptr, nullptr};
};

#endif
