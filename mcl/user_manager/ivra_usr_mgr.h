/*
 * User manager as the rest of the unit sees it: its singleton, its start and
 * its user log. Until the user manager proper is part of the unit, the user
 * log keeps its latest records in memory.
 */
#ifndef IVRA_USR_MGR_H
#define IVRA_USR_MGR_H

#include "qta_types.h"

#define IVRA_USER_LOG_PATH "/mnt/log/usrmg_user_c02_log.ivra"

typedef struct {
    u32 u32Time;          /* local seconds since 1970 */
    char szName[20];
    u8 au8Text[80];       /* a text, or kind, three ids and the data */
    u8 u8Channel;
    u8 au8Spare[3];
} UserLogRecord;
static_assert(sizeof(UserLogRecord) == 108, "a user-log record is 108 bytes");

class CUserLog {
public:
    u16 WriteRecord(const UserLogRecord *pstRecord);
    /* The i-th latest record (0 = newest); false when there are fewer. */
    bool LatestRecord(u32 u32Back, UserLogRecord *pstRecord) const;

private:
    static constexpr u32 kKept = 16;
    UserLogRecord m_astRecords[kKept] = {};
    u32 m_u32Count = 0;
};

class CIvraUsrMgrBase {
public:
    virtual ~CIvraUsrMgrBase() = default;
    virtual u16 Init(u32 u32MaxUsers, u32 u32MaxTries, u32 u32LockSeconds, const void *pRecord) = 0;
};

class CUsrManager : public CIvraUsrMgrBase {
public:
    static CUsrManager *GetInstance();
    u16 Init(u32 u32MaxUsers, u32 u32MaxTries, u32 u32LockSeconds, const void *pRecord) override;
    u16 CloseUserLog();
    CUserLog &UserLog() { return m_userLog; }
    bool IsStarted() const { return m_bStarted; }

private:
    CUsrManager() = default;
    CUserLog m_userLog;
    bool m_bStarted = false;
};

CIvraUsrMgrBase *IvraGetUsrMgrInstance(void);

#endif
