/*
 * User manager (module 4): the unit's accounts per access channel, logins
 * and logouts with sessions and lockout, account administration by
 * message, and the user log.
 *
 * Accounts and their salted password hashes live in the user record store
 * (usr_record_store.h); every login, logout and reset leaves an entry in
 * the 3000-entry user log (CUserLog). The manager has no task of its own:
 * "EQMTASK" calls it through event bit 0x8 (messages of module 4) and 0x100
 * (its minute tick). Its peers are the LCD (module 20), the web bridge
 * (21) and the network-management protocol (28); account administration is
 * taken only from the web bridge and the network-management protocol.
 */
#ifndef IVRA_USR_MGR_H
#define IVRA_USR_MGR_H

#include <stdio.h>

#include "msg_manager.h"
#include "qta_types.h"
#include "usr_record_store.h"

#define IVRA_USER_LOG_PATH      "/mnt/log/usrmg_user_c02_log.ivra"
#define IVRA_USER_OLD_LOG_PATH  "/mnt/log/usrmg_user_log.ivra"

/* Answers carried in module-4 messages. */
#define USR_RES_OK             0u
#define USR_RES_FAIL           1u
#define USR_RES_ONLINE         2u
#define USR_RES_NO_ACCOUNT     3u
#define USR_RES_TABLE_FULL     4u
#define USR_RES_TOO_MANY_WEB   5u
#define USR_RES_WRONG_PASSWORD 6u
#define USR_RES_ON_HOLD        7u
#define USR_RES_EXISTS         8u
#define USR_RES_LOCKED         9u
#define USR_RES_SALT_ERASED    16u

/* Codes of the manager itself. */
#define USR_ERR_NO_TASK        0x2006u
#define USR_ERR_NO_MEMORY      0x2606u
#define USR_ERR_UNKNOWN_MSG    0x2607u
#define USR_ERR_TIMER          0x260Au
#define USR_ERR_NO_TABLE       0x2612u
#define USR_ERR_TABLE_MEMORY   0x2613u
#define USR_ERR_LOG_DELETE     0x260Cu

#define USR_CHANNEL_LUI    1u
#define USR_CHANNEL_WEB    2u
#define USR_CHANNEL_NMS    3u
#define USR_CHANNEL_EQUIP  7u
#define USR_NO_CHANNEL     255u

#define USR_LOG_MAX_PAGE   624u   /* entries of one 0x50A answer: 4 + 105 n fits a u16 */

typedef struct {
    u32 u32Time;          /* local seconds since 1970 */
    char szName[20];
    u8 au8Text[80];       /* a text, or kind, three ids and the data */
    u8 u8Channel;
    u8 au8Spare[3];
} UserLogRecord;
static_assert(sizeof(UserLogRecord) == 108, "a user-log record is 108 bytes");

/* The user log: a ring of 108-byte entries after an 8-byte head
 * {u32 format word; u16 count; u16 next}, kept open between appends. */
class CUserLog {
public:
    u16 Init(u16 u16Capacity);
    /* Appends one entry: 0, or 1 on any failure. */
    u16 WriteRecord(const UserLogRecord *pstRecord);
    u16 Close();
    /* The head's entry count (closes the file); 0 on failure. */
    u16 GetCount(u16 *pu16Count);
    /* n entries newest first from start s into pu8Out (105 bytes each); the number read. */
    u16 ReadEntries(u16 u16Start, u16 u16Wanted, u8 *pu8Out);
    u16 Clear();
    /* 0x507, 0x509, 0x50A, 0x50B; any other type gives USR_ERR_UNKNOWN_MSG. */
    u16 OnMessage(const MsgHead *pstMsg);
    bool IsOpen() const { return m_pFile != nullptr; }
    bool IsBusy() const { return m_u8Busy != 0; }
    u16 Count() const { return m_u16Count; }
    u16 NextIndex() const { return m_u16Next; }

private:
    u16 OpenOrCreate();
    u16 ConvertOld();
    u16 CreateNew();
    u16 Answer(const MsgHead *pstReq, const u8 *pu8Payload, u32 u32Len);

    u16 m_u16Capacity = 0;
    u16 m_u16Count = 0;
    u16 m_u16Next = 0;
    u16 m_u16HeadCount = 0;
    u16 m_u16HeadNext = 0;
    FILE *m_pFile = nullptr;
    u8 m_u8Busy = 0;
};

typedef struct {
    u16 u16Module;
    u16 u16Channel;
    const char *pszName;
} UsrChannelRow;

typedef struct {
    char szName[20];
    u16 u16Module;
    u8 u8Hold;
} UserSession;

typedef struct {
    char szName[20];
    u8 u8Failures;
    u8 u8Locked;
    u8 u8WindowIdle;
    u8 u8LockIdle;
    u8 u8WindowTicks;
    u8 u8LockTicks;
    u8 u8Kind;
} UserLockEntry;

class CIvraUsrMgrBase {
public:
    virtual ~CIvraUsrMgrBase() = default;
    virtual u16 SetOptions(u32 u32Bits) = 0;
    virtual u16 Init(u8 u8MaxUsers, u8 u8MaxWebSessions, u16 u16LogCapacity, const DefaultUserList *pstDefaults) = 0;
    virtual u16 SetChannelTable(const UsrChannelRow *pstRows, u16 u16Count) = 0;
    virtual const char *GetChannelName(u8 u8Channel) = 0;
};

class CUsrManager : public CIvraUsrMgrBase {
public:
    static CUsrManager *GetInstance();
    CUsrManager();
    ~CUsrManager() override;

    u16 SetOptions(u32 u32Bits) override;
    u16 Init(u8 u8MaxUsers, u8 u8MaxWebSessions, u16 u16LogCapacity, const DefaultUserList *pstDefaults) override;
    u16 SetChannelTable(const UsrChannelRow *pstRows, u16 u16Count) override;
    const char *GetChannelName(u8 u8Channel) override;

    u16 CloseUserLog();
    CUserLog &UserLog() { return m_userLog; }
    CUserRecordStore &Store() { return m_store; }
    bool IsStarted() const { return m_u8Started != 0; }

    /* Event handlers of "EQMTASK": messages of module 4 and the minute tick. */
    u16 OnMessages();
    u16 OnMinute();
    /* Handles one request of module 4 (the drain calls it per message). */
    u16 HandleMessage(const MsgHead *pstMsg);

    u8 SessionCount() const { return m_u8SessionCount; }
    u8 WebSessionCount() const { return m_u8WebSessions; }
    const UserSession *Session(u8 u8Index) const { return (u8Index < m_u8SessionCount) ? &m_pstSessions[u8Index] : nullptr; }
    const UserLockEntry *LockEntry(const char *pszName, u8 u8Kind) const;
    u8 LockEntryCount() const { return m_u8LockCount; }
    void StopTimer();

private:
    u8 ChannelOf(u16 u16Module) const;
    u16 ModuleOf(u8 u8Channel) const;
    const char *ChannelNameOf(u16 u16Module) const;
    u16 LoadLockTable();
    UserLockEntry *FindLock(const char *pszName, u8 u8Kind);
    void ResetLock(UserLockEntry *pstEntry);
    void CountFailure(UserLockEntry *pstEntry);
    void AddLock(const char *pszName, u8 u8Kind);
    void RemoveLock(const char *pszName, u8 u8Kind);
    int FindSession(const char *pszName, u16 u16Module) const;
    void WriteUserLog(const char *pszName, u16 u16Module, u8 u8Text);
    u16 CheckPassword(const char *pszName, u8 u8Kind, u8 u8Form, const u8 *pu8Password, u8 *pu8Level);
    u16 CheckLogin(const char *pszName, u16 u16Src, u8 u8Form, const u8 *pu8Password, u8 *pu8Level);
    u16 SendKickedOut(const char *pszName, u16 u16Dst, u16 u16NewModule, u16 u16Reason);
    u16 Answer(const MsgHead *pstReq, const u8 *pu8Payload, u32 u32Len);
    u16 AnswerResult(const MsgHead *pstReq, u16 u16Result);

    u16 HandleList(const MsgHead *pstMsg);
    u16 HandleLogin(const MsgHead *pstMsg, u8 u8Form, u32 u32Offset);
    u16 HandleAdd(const MsgHead *pstMsg, bool bHashed);
    u16 HandleDelete(const MsgHead *pstMsg);
    u16 HandleModify(const MsgHead *pstMsg, bool bHashed);
    u16 HandleLogout(const MsgHead *pstMsg);
    u16 HandleSetPswLevel(const MsgHead *pstMsg, u8 u8Form, u32 u32Offset);
    u16 HandleResetNms(const MsgHead *pstMsg);
    u16 HandleResetFactory(const MsgHead *pstMsg);
    u16 HandleSessionHold(const MsgHead *pstMsg);
    u16 HandlePswForm(const MsgHead *pstMsg);

    UserSession *m_pstSessions;
    UserLockEntry *m_pstLocks;
    u8 m_u8LockCount;
    CUserRecordStore m_store;
    CUserLog m_userLog;
    u8 m_u8SessionCount;
    u8 m_u8WebSessions;
    u8 m_u8MaxUsers;
    u8 m_u8MaxWebSessions;
    u16 m_u16LogCapacity;
    u8 m_u8PerKind;
    u8 m_u8AdminSplit;
    u32 m_u32TimerId;
    const UsrChannelRow *m_pstChannelRows;
    u16 m_u16ChannelCount;
    u8 m_u8MinuteCount;
    u8 m_u8Started;
};

CIvraUsrMgrBase *IvraGetUsrMgrInstance(void);

#endif
