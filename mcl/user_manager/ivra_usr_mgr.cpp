/*
 * User manager: sessions, logins with lockout, account administration and
 * the dispatch of module 4.
 *
 * Failed logins are counted and locked on every remote channel (the web
 * bridge and the network-management protocol) on the account that was
 * checked; accounts are administered only from the web bridge and the
 * network-management protocol, and the user log is cleared only from the
 * web bridge. No password or digest ever reaches a log line.
 */
#include "ivra_usr_mgr.h"

#include <cstring>
#include <memory>
#include <new>

#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"
#include "mcl_manager.h"

namespace {

#define USR_LOG(level, ...) IVRA_LOG(IVRA_MODULE_USER, (level), __VA_ARGS__)

// Columns are module, channel and name. Both lookup directions scan from the top and take the
// first match, so row order matters: module 0 appears in several rows, and ChannelOf(0) yields 4.
// Rows with module 0 mainly give a channel number its name.
const UsrChannelRow kChannels[] = {
    {IVRA_MODULE_LUI, 1,  "LUI"},
    {IVRA_MODULE_WEB, 2,  "WEB"},
    {IVRA_MODULE_BIN, 3,  "Ferrox"},
    {0,               4,  "Q8300"},
    {0,               5,  "ModBus"},
    {0,               6,  "CAN"},
    {0,               7,  "Equip"},
    {0,               8,  "YDN"},
    {0,               9,  "Q7100"},
    {0,               10, "SNMP"},
    {0,               11, "Pallo App"},
    {0,               12, "ELOCK"},
};

// Numbers passed to WriteUserLog, which turns them into stored text through TextOf. A new value
// needs a case there too, otherwise the record gets an empty text.
enum LogText : u8 { kTextLogin = 1, kTextLogout, kTextReset, kTextKicked };

const char *TextOf(u8 u8Text)
{
    switch (u8Text) {
    case kTextLogin:  return "Login";
    case kTextLogout: return "Logout";
    case kTextReset:  return "Reset User and password to factory configure";
    case kTextKicked: return "Logout due to the same user login";
    default:          return "";
    }
}

constexpr u32 kMinuteMs = 60000;
// CountFailure compares with "greater than", so failures one to four are only counted and the
// fifth (5 > 4) sets the lock.
constexpr u8 kMaxFailures = 4;    /* the fifth failure locks */
// Minutes a failure count survives. The first failure starts the window and later ones do not
// extend it; the fifth tick of OnMinute clears the count.
constexpr u8 kWindowTicks = 5;
constexpr u8 kLockTicks = 59;     /* unlocked above this: a lock lasts 60 minutes */
// One entry of the account list: 20 bytes of name, then level, online flag, channel of the session
// and kind, one byte each, which makes 24.
constexpr u32 kListEntryLen = 24;

u32 g_u32Handle = 0;
bool g_bHandle = false;

// Creates the memory and timer handle on first use and reuses it afterwards. A failed attempt
// returns 0 and leaves g_bHandle false, so the next call tries again.
u32 UsrHandle()
{
    if (!g_bHandle) {
        if (QTA_HandleInitialize("user manager", &g_u32Handle) != 0) {
            USR_LOG(IVRA_LOG_ERR, "hdl ! 0x%x", 0u);
            return 0;
        }
        g_bHandle = true;
    }
    return g_u32Handle;
}

// Does no work itself: it writes an event to the task whose id was given when the timer was
// started. OnMinute then runs from that task's event handler and not from the timer callback,
// which matters because the session and lock tables are used without a mutex.
void UsrTimerCb(uintptr_t uTaskId) { (void)QTA_EventWrite(static_cast<u32>(uTaskId), IVRA_MCL_EVT_USER_TIMER); }

void OnUserMessages()
{
    CUsrManager *pMgr = CUsrManager::GetInstance();
    if (pMgr != nullptr) {
        (void)pMgr->OnMessages();
    }
}

void OnUserMinute()
{
    CUsrManager *pMgr = CUsrManager::GetInstance();
    if (pMgr != nullptr) {
        (void)pMgr->OnMinute();
    }
}

/* A 20-byte name field as a terminated text. */
struct Name {
    // One byte longer than the wire field, because a name may fill all 20 bytes and then carries
    // no terminator of its own.
    char sz[USR_NAME_LEN + 1];
};

Name NameAt(const u8 *pu8Field)
{
    Name stName{};
    memcpy(stName.sz, pu8Field, USR_NAME_LEN);
    stName.sz[USR_NAME_LEN] = '\0';
    return stName;
}

// The length bound lets it compare stored fields that fill all 20 bytes without a terminator.
// Bytes after a terminator are ignored, so padding does not matter.
bool SameName(const char *pszA, const char *pszB) { return strncmp(pszA, pszB, USR_NAME_LEN) == 0; }

bool AllZero(const u8 *pu8, u32 u32Len)
{
    // The OR of all bytes is zero only if every byte is zero. A length of 0 therefore counts as
    // all zero.
    u8 u8Or = 0;
    for (u32 i = 0; i < u32Len; ++i) {
        u8Or |= pu8[i];
    }
    return u8Or == 0;
}

/* Compares without stopping at the first difference. */
bool SameHash(const u8 *pu8A, const char *pszB)
{
    u8 u8Diff = 0;
    for (u32 i = 0; i < USR_HASH_LEN; ++i) {
        u8Diff |= static_cast<u8>(pu8A[i] ^ static_cast<u8>(pszB[i]));
    }
    return u8Diff == 0;
}

// Lists the requests that HandleMessage accepts from the web bridge and the network-management
// protocol alone. A new request that changes accounts without proof of the old password belongs
// here. IVRA_MSG_USR_MODIFY is absent, as HandleModify checks the old password itself.
bool IsAdministration(u16 u16Type)
{
    switch (u16Type) {
    case IVRA_MSG_USR_ADD: case IVRA_MSG_USR_DELETE: case IVRA_MSG_USR_SET_PSW_LEVEL:
    case IVRA_MSG_USR_SET_PSW_LEVEL_HASHED: case IVRA_MSG_USR_ADD_HASHED: case IVRA_MSG_USR_RESET_NMS_USER:
    case IVRA_MSG_USR_RESET_FACTORY: case IVRA_MSG_USR_SET_PSW_LEVEL_EX:
        return true;
    default:
        return false;
    }
}

// Form 0 is a plain password of 6 bytes; any other form takes 64. An unknown form also gives 64,
// so callers have to reject forms above 2 themselves.
u32 PasswordLen(u8 u8Form) { return (u8Form == 0) ? 6u : 64u; }

/* The value a password field stands for, in the account's scheme: the
 * digest of a plain password, the older form where the scheme asks for it. */
u16 ValueOf(u8 u8Form, const u8 *pu8Password, u8 u8Scheme, u8 *pu8Value, bool bLogOld)
{
    if (u8Form == 0) {
        // The wire field has no terminator, so the six characters are copied into a zeroed buffer
        // of seven.
        char szPlain[7] = {};
        memcpy(szPlain, pu8Password, 6);
        if (UsrSha256Text(szPlain, 6, pu8Value) != 0) {
            return USR_RES_FAIL;
        }
        // A digested plain password is from here on the same as one that arrived as form 1, so the
        // scheme test below applies to both.
        u8Form = 1;
    } else {
        memcpy(pu8Value, pu8Password, USR_HASH_LEN);
    }
    // Form 2 is left as it came, since it is taken to be in the account's form already. Example: a
    // plain password for an account of scheme 4 is digested, becomes form 1 and is then converted;
    // the same account with form 2 gets a bare copy.
    if (u8Form == 1 && (u8Scheme == 2 || u8Scheme == 4)) {
        if (bLogOld) {
            USR_LOG(IVRA_LOG_INF, "old zev");
        }
        UsrOlderForm(pu8Value);
    }
    return 0;
}

}  // namespace

CUsrManager *CUsrManager::GetInstance()
{
    // The single instance is built in a block from the QTA allocator by placement new, so it must
    // not be released with delete. If the handle or the block cannot be had, the pointer stays
    // null and a later call tries again; callers have to expect null.
    static CUsrManager *s_pInstance = nullptr;
    if (s_pInstance == nullptr && UsrHandle() != 0) {
        void *pBlock = QTA_MemAlloc_F(UsrHandle(), 0, sizeof(CUsrManager), __FILE__, __LINE__);
        s_pInstance = (pBlock != nullptr) ? new (pBlock) CUsrManager : nullptr;
    }
    return s_pInstance;
}

CIvraUsrMgrBase *IvraGetUsrMgrInstance(void) { return CUsrManager::GetInstance(); }

// Sets the defaults that hold until SetOptions and Init are called: accounts are told apart by
// kind, the admin split is on, and both tables are absent. With zero counts the lookup loops do
// not touch the null tables.
CUsrManager::CUsrManager()
    : m_pstSessions(nullptr), m_pstLocks(nullptr), m_u8LockCount(0), m_u8SessionCount(0), m_u8WebSessions(0),
      m_u8MaxUsers(0), m_u8MaxWebSessions(0), m_u16LogCapacity(0), m_u8PerKind(1), m_u8AdminSplit(1),
      m_u32TimerId(0), m_pstChannelRows(nullptr), m_u16ChannelCount(0), m_u8MinuteCount(0), m_u8Started(0)
{
}

CUsrManager::~CUsrManager()
{
    // The timer goes first, so that no further minute events are raised for an object whose tables
    // are being released.
    StopTimer();
    (void)m_userLog.Close();
    if (m_pstSessions != nullptr) {
        (void)QTA_MemFree_F(UsrHandle(), m_pstSessions, __FILE__, __LINE__);
    }
    if (m_pstLocks != nullptr) {
        (void)QTA_MemFree_F(UsrHandle(), m_pstLocks, __FILE__, __LINE__);
    }
}

void CUsrManager::StopTimer()
{
    // An id of 0 means no timer is running, which makes repeated calls harmless.
    if (m_u32TimerId != 0) {
        (void)QTA_ReltmrStop(&m_u32TimerId);
        m_u32TimerId = 0;
    }
}

// Bit 0 makes name and kind together identify an account, bit 1 sets the admin split; the value 1
// gives per-kind accounts without the split. Call it before Init, which hands both settings to the
// store; a later call would change only the lookups made here.
u16 CUsrManager::SetOptions(u32 u32Bits)
{
    m_u8PerKind = static_cast<u8>(u32Bits & 1u);
    m_u8AdminSplit = static_cast<u8>((u32Bits >> 1) & 1u);
    return 0;
}

u16 CUsrManager::SetChannelTable(const UsrChannelRow *pstRows, u16 u16Count)
{
    if (pstRows == nullptr || u16Count == 0) {
        return USR_ERR_NO_TABLE;
    }
    // The pointer is kept and the rows are not copied, so the table must stay valid and unchanged
    // as long as the manager uses it. It replaces the built-in table entirely for lookups in both
    // directions.
    m_pstChannelRows = pstRows;
    m_u16ChannelCount = u16Count;
    return 0;
}

// Maps a sender to the channel number, which also serves as the kind of its accounts. An unlisted
// sender yields USR_NO_CHANNEL.
u8 CUsrManager::ChannelOf(u16 u16Module) const
{
    const UsrChannelRow *pstRows = (m_pstChannelRows != nullptr) ? m_pstChannelRows : kChannels;
    const u16 u16Count = (m_pstChannelRows != nullptr) ? m_u16ChannelCount : sizeof(kChannels) / sizeof(kChannels[0]);
    for (u16 i = 0; i < u16Count; ++i) {
        if (pstRows[i].u16Module == u16Module) {
            return static_cast<u8>(pstRows[i].u16Channel);
        }
    }
    return USR_NO_CHANNEL;
}

// The reverse of ChannelOf, used to find the session that belongs to an account's kind. A listed
// channel without a module gives 0, an unlisted one 0xFFFF.
u16 CUsrManager::ModuleOf(u8 u8Channel) const
{
    const UsrChannelRow *pstRows = (m_pstChannelRows != nullptr) ? m_pstChannelRows : kChannels;
    const u16 u16Count = (m_pstChannelRows != nullptr) ? m_u16ChannelCount : sizeof(kChannels) / sizeof(kChannels[0]);
    for (u16 i = 0; i < u16Count; ++i) {
        if (pstRows[i].u16Channel == u8Channel) {
            return pstRows[i].u16Module;
        }
    }
    return 0xFFFF;
}

const char *CUsrManager::ChannelNameOf(u16 u16Module) const
{
    const UsrChannelRow *pstRows = (m_pstChannelRows != nullptr) ? m_pstChannelRows : kChannels;
    const u16 u16Count = (m_pstChannelRows != nullptr) ? m_u16ChannelCount : sizeof(kChannels) / sizeof(kChannels[0]);
    for (u16 i = 0; i < u16Count; ++i) {
        if (pstRows[i].u16Module == u16Module) {
            return pstRows[i].pszName;
        }
    }
    // A printable blank and not null, because callers pass the result straight to a %s in a log
    // line.
    return " ";
}

const char *CUsrManager::GetChannelName(u8 u8Channel)
{
    const UsrChannelRow *pstRows = (m_pstChannelRows != nullptr) ? m_pstChannelRows : kChannels;
    const u16 u16Count = (m_pstChannelRows != nullptr) ? m_u16ChannelCount : sizeof(kChannels) / sizeof(kChannels[0]);
    for (u16 i = 0; i < u16Count; ++i) {
        if (pstRows[i].u16Channel == u8Channel) {
            return pstRows[i].pszName;
        }
    }
    // Unlike ChannelNameOf, an unknown channel gives null here, so the caller must test the result
    // before using it as text.
    return nullptr;
}

// Builds the state in order of dependence: the account store, the user log, the session table, the
// lock table made from the loaded accounts, and last the timer that drives both. An error return
// leaves m_u8Started as it was; what had already been allocated is kept and reused by another
// call.
u16 CUsrManager::Init(u8 u8MaxUsers, u8 u8MaxWebSessions, u16 u16LogCapacity, const DefaultUserList *pstDefaults)
{
    // A repeated Init would otherwise overwrite the id of a running periodic timer, which could
    // then no longer be stopped.
    StopTimer();
    m_u8SessionCount = 0;
    m_u8WebSessions = 0;
    m_u8LockCount = 0;
    m_u8MaxUsers = u8MaxUsers;
    m_u8MaxWebSessions = u8MaxWebSessions;
    m_u16LogCapacity = u16LogCapacity;
    u16 u16Ret = m_store.Init(pstDefaults, m_u8PerKind, m_u8AdminSplit);
    if (u16Ret != 0) {
        return u16Ret;
    }
    /* the accounts are needed; the user log is not: one that cannot be
     * opened or made is logged and left out (its appends then fail) */
    u16Ret = m_userLog.Init(u16LogCapacity);
    if (u16Ret != 0) {
        USR_LOG(IVRA_LOG_ERR, "!%s %#x", IVRA_USER_LOG_PATH, u16Ret);
    }
    if (m_pstSessions == nullptr) {
        // Two places are added to the web sessions for logins from other channels: with three web
        // sessions the table holds five. CheckLogin and HandleResetFactory use the same sum, so
        // all three must change together.
        const u32 u32Size = sizeof(UserSession) * (m_u8MaxWebSessions + 2u);
        m_pstSessions = static_cast<UserSession *>(QTA_MemAlloc_F(UsrHandle(), 0, u32Size, __FILE__, __LINE__));
        if (m_pstSessions == nullptr) {
            USR_LOG(IVRA_LOG_ERR, "memerr");
            return USR_ERR_NO_MEMORY;
        }
        memset(m_pstSessions, 0, u32Size);
    }
    u16Ret = LoadLockTable();
    if (u16Ret != 0) {
        return u16Ret;
    }
    CMclManager *pHost = CMclManager::GetInstance();
    if (pHost == nullptr) {
        return USR_ERR_NO_TASK;
    }
    // The host's task id travels as the callback argument and tells UsrTimerCb where to write the
    // event. The period is one minute, the unit in which all lock and window ticks are counted.
    if (QTA_ReltmrCbkStart(&m_u32TimerId, UsrHandle(), kMinuteMs, 0, pHost->GetTaskId(), QTA_TIMER_PERIODIC,
                           UsrTimerCb) != 0) {
        m_u32TimerId = 0;
        return USR_ERR_TIMER;
    }
    (void)pHost->RegEventHandler(IVRA_MCL_EVT_USER_MSG, OnUserMessages);
    (void)pHost->RegEventHandler(IVRA_MCL_EVT_USER_TIMER, OnUserMinute);
    m_u8Started = 1;
    return 0;
}

u16 CUsrManager::CloseUserLog() { return m_userLog.Close(); }

// Rebuilds the lock table as a mirror of the stored accounts, with all counters cleared.
// HandleLogin relies on the mirror: a web login whose name has no entry is refused as an unknown
// account. The block is allocated once and reused when a factory reset calls this again.
u16 CUsrManager::LoadLockTable()
{
    if (m_pstLocks == nullptr && m_u8MaxUsers != 0) {
        const u32 u32Size = sizeof(UserLockEntry) * m_u8MaxUsers;
        m_pstLocks = static_cast<UserLockEntry *>(QTA_MemAlloc_F(UsrHandle(), 0, u32Size, __FILE__, __LINE__));
        if (m_pstLocks == nullptr) {
            return USR_ERR_NO_MEMORY;
        }
        memset(m_pstLocks, 0, u32Size);
    }
    // The nothrow form returns null when memory is short, which the next test catches, so no
    // exception leaves the method. The other handlers load their images the same way.
    std::unique_ptr<RecordImage> image(new (std::nothrow) RecordImage);
    if (!image || m_store.LoadRecords(image.get()) != 0) {
        return USR_ERR_NO_MEMORY;
    }
    m_u8LockCount = 0;
    USR_LOG(IVRA_LOG_INF, "record num %d", image->stHead.u8Count);
    /* the table never takes more than maxUsers entries */
    for (u32 i = 0; i < image->stHead.u8Count && m_u8LockCount < m_u8MaxUsers; ++i) {
        AddLock(image->astRecords[i].szName, image->astRecords[i].u8Kind);
    }
    return 0;
}

void CUsrManager::AddLock(const char *pszName, u8 u8Kind)
{
    // Also guards the array bound: the count is raised only while it is below m_u8MaxUsers, the
    // number of entries allocated.
    if (m_pstLocks == nullptr || m_u8LockCount >= m_u8MaxUsers) {
        return;
    }
    UserLockEntry &stEntry = m_pstLocks[m_u8LockCount++];
    memset(&stEntry, 0, sizeof(stEntry));
    memcpy(stEntry.szName, pszName, USR_NAME_LEN);
    stEntry.u8Kind = u8Kind;
    // The idle flags must be 1 for an entry at rest, so the zero fill above is not enough; with
    // zeros the minute tick would treat both timers as running.
    ResetLock(&stEntry);
}

void CUsrManager::RemoveLock(const char *pszName, u8 u8Kind)
{
    for (u8 i = 0; i < m_u8LockCount; ++i) {
        // With per-kind accounts the same name may have one entry per kind, so the kind has to
        // match as well. Without them the name alone decides.
        if (SameName(m_pstLocks[i].szName, pszName) && (m_u8PerKind == 0 || m_pstLocks[i].u8Kind == u8Kind)) {
            // Closes the gap so that the used entries stay contiguous. Removing index 1 of 4 moves
            // two entries down. Pointers obtained from FindLock are no longer valid for the
            // shifted entries.
            memmove(&m_pstLocks[i], &m_pstLocks[i + 1], sizeof(UserLockEntry) * (m_u8LockCount - i - 1u));
            --m_u8LockCount;
            return;
        }
    }
}

// Returns a pointer into the table, valid until an entry is removed or the table is rebuilt. Null
// means no such account, and both ResetLock and CountFailure accept that, so callers may pass the
// result on untested.
UserLockEntry *CUsrManager::FindLock(const char *pszName, u8 u8Kind)
{
    for (u8 i = 0; i < m_u8LockCount; ++i) {
        if (SameName(m_pstLocks[i].szName, pszName) && (m_u8PerKind == 0 || m_pstLocks[i].u8Kind == u8Kind)) {
            return &m_pstLocks[i];
        }
    }
    return nullptr;
}

const UserLockEntry *CUsrManager::LockEntry(const char *pszName, u8 u8Kind) const
{
    return const_cast<CUsrManager *>(this)->FindLock(pszName, u8Kind);
}

// Returns an entry to rest: not locked, no failures, both timers stopped. It is used for new
// entries and after a correct password.
void CUsrManager::ResetLock(UserLockEntry *pstEntry)
{
    if (pstEntry == nullptr) {
        return;
    }
    pstEntry->u8Failures = 0;
    pstEntry->u8Locked = 0;
    pstEntry->u8WindowIdle = 1;
    pstEntry->u8LockIdle = 1;
    pstEntry->u8WindowTicks = 0;
    pstEntry->u8LockTicks = 0;
}

void CUsrManager::CountFailure(UserLockEntry *pstEntry)
{
    if (pstEntry == nullptr) {
        return;
    }
    ++pstEntry->u8Failures;
    if (pstEntry->u8Failures > kMaxFailures) {
        USR_LOG(IVRA_LOG_WRN, "%s login fail reach max times,locked!", NameAt(reinterpret_cast<const u8 *>(pstEntry->szName)).sz);
        pstEntry->u8Locked = 1;
        // The count restarts at zero with the lock, so that after the lock ends five new failures
        // are needed for the next one.
        pstEntry->u8Failures = 0;
        pstEntry->u8LockTicks = 0;
        pstEntry->u8LockIdle = 0;
    }
    // Only the first failure starts the window. A failure in the third minute leaves the tick
    // count alone, so the whole count is forgotten at the fifth tick after the start.
    if (pstEntry->u8WindowIdle) {
        pstEntry->u8WindowTicks = 0;
        pstEntry->u8WindowIdle = 0;
    }
}

// Returns the index, or -1 for none. Without per-kind accounts a session is found by name
// whichever module holds it, and this is what lets CheckLogin move a session from one module to
// another.
int CUsrManager::FindSession(const char *pszName, u16 u16Module) const
{
    for (u8 i = 0; i < m_u8SessionCount; ++i) {
        if (SameName(m_pstSessions[i].szName, pszName) && (m_u8PerKind == 0 || m_pstSessions[i].u16Module == u16Module)) {
            return i;
        }
    }
    return -1;
}

void CUsrManager::WriteUserLog(const char *pszName, u16 u16Module, u8 u8Text)
{
    u32 u32High = 0;
    u32 u32Seconds = 0;
    // A record without a time is not written, so a clock error drops the entry. The high word of
    // the time is not stored.
    u16 u16Ret = IVRA_GetLocalSeconds(&u32High, &u32Seconds);
    if (u16Ret != 0) {
        USR_LOG(IVRA_LOG_ERR, "%#x", u16Ret);
        return;
    }
    UserLogRecord stRecord{};
    stRecord.u32Time = u32Seconds;
    // The record was zeroed and at most 19 characters are copied, so the name in the log keeps a
    // terminator; a name of 20 characters loses its last one.
    strncpy(stRecord.szName, pszName, 19);
    const char *pszText = TextOf(u8Text);
    // The length comes from the text and not from the field, so any text added to TextOf has to
    // fit au8Text. The longest one now has 44 characters.
    memcpy(stRecord.au8Text, pszText, strlen(pszText));
    stRecord.u8Channel = ChannelOf(u16Module);
    (void)m_userLog.WriteRecord(&stRecord);
}

// Checks a password against the stored account without touching locks or sessions; those are the
// caller's task. The level is written only on success, so the caller must set it beforehand. The
// accounts are loaded anew on each call, so changes already stored take effect at once.
u16 CUsrManager::CheckPassword(const char *pszName, u8 u8Kind, u8 u8Form, const u8 *pu8Password, u8 *pu8Level)
{
    std::unique_ptr<RecordImage> image(new (std::nothrow) RecordImage);
    if (!image || m_store.LoadRecords(image.get()) != 0) {
        return USR_RES_FAIL;
    }
    const int iIndex = m_store.FindUser(*image, pszName, u8Kind);
    if (iIndex < 0) {
        return USR_RES_NO_ACCOUNT;
    }
    const UserRecord &stRecord = image->astRecords[iIndex];
    u8 au8Value[USR_HASH_LEN];
    if (ValueOf(u8Form, pu8Password, stRecord.u8Scheme, au8Value, true) != 0) {
        return USR_RES_FAIL;
    }
    // The index links the two tables: the salt of an account sits at the same position as its
    // record. The salted result replaces the value in place and is what the stored hash holds.
    u16 u16Ret = m_store.SaltHash(static_cast<u8>(iIndex), au8Value, stRecord.u8Scheme);
    if (u16Ret != 0) {
        // An erased salt gets its own result code, so that the peer can tell it from a wrong
        // password or a general failure.
        return (u16Ret == USR_SALT_ERASED) ? USR_RES_SALT_ERASED : USR_RES_FAIL;
    }
    if (!SameHash(au8Value, stRecord.acHash)) {
        return USR_RES_WRONG_PASSWORD;
    }
    *pu8Level = stRecord.u8Level;
    return 0;
}

// Payload: one length byte, the name without padding, then the new module and the reason, both low
// byte first. A four-letter name gives 1 + 4 + 4 = 9 bytes. Reason 0 stands for a login of the
// same user elsewhere, 1 for a factory reset.
u16 CUsrManager::SendKickedOut(const char *pszName, u16 u16Dst, u16 u16NewModule, u16 u16Reason)
{
    const u8 u8Len = static_cast<u8>(strnlen(pszName, USR_NAME_LEN));
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_USER, IVRA_MSG_USR_KICKED_OUT, 0, static_cast<u16>(1 + u8Len + 4));
    if (pstMsg == nullptr) {
        return USR_ERR_NO_MEMORY;
    }
    u8 *p = IVRA_MsgPayload(pstMsg);
    *p++ = u8Len;
    memcpy(p, pszName, u8Len);
    p += u8Len;
    IVRA_PutU16LE(u16NewModule, &p);
    IVRA_PutU16LE(u16Reason, &p);
    u16 u16Ret = IVRA_MsgPost(u16Dst, pstMsg, 1);
    if (u16Ret != 0) {
        // The message belongs to this code until the post succeeds; after a failed post it has to
        // be freed here or it leaks. Answer follows the same rule.
        IVRA_MsgFree(pstMsg);
    }
    return u16Ret;
}

// Checks the password and then opens a session or takes over an existing one. The web session
// count must stay equal to the number of entries whose module is the web bridge, so each change of
// an entry's module adjusts it. Locked accounts are refused earlier, in HandleLogin.
u16 CUsrManager::CheckLogin(const char *pszName, u16 u16Src, u8 u8Form, const u8 *pu8Password, u8 *pu8Level)
{
    if (m_pstSessions == nullptr) {
        return USR_RES_NO_ACCOUNT;
    }
    const u8 u8Channel = ChannelOf(u16Src);
    u16 u16Ret = CheckPassword(pszName, u8Channel, u8Form, pu8Password, pu8Level);
    if (u16Ret != 0) {
        USR_LOG(IVRA_LOG_WRN, "%s user name invalid or password incorrect", pszName);
        return u16Ret;
    }
    // A correct password clears the failures here, before the session limits are tested, so a
    // login refused for lack of room still resets the count.
    if (u8Channel == USR_CHANNEL_WEB) {
        ResetLock(FindLock(pszName, USR_CHANNEL_WEB));
    }
    const bool bWeb = u16Src == IVRA_MODULE_WEB;
    const int iSession = FindSession(pszName, u16Src);
    if (iSession < 0) {
        // Only a new web session is held to this limit. A login over an existing web session takes
        // that place and needs no free one.
        if (bWeb && m_u8WebSessions >= m_u8MaxWebSessions) {
            return USR_RES_TOO_MANY_WEB;
        }
        if (m_u8SessionCount >= m_u8MaxWebSessions + 2u) {
            return USR_RES_TOO_MANY_WEB;   /* the session table is full */
        }
        UserSession &stSession = m_pstSessions[m_u8SessionCount++];
        memset(&stSession, 0, sizeof(stSession));
        memcpy(stSession.szName, pszName, strnlen(pszName, USR_NAME_LEN));
        stSession.u16Module = u16Src;
        if (bWeb) {
            ++m_u8WebSessions;
        }
        return 0;
    }
    // The hold is looked up on the first session with this name, whatever its module.
    // HandleSessionHold marks an entry by the same search, so both must keep the same order and
    // test.
    for (u8 i = 0; i < m_u8SessionCount; ++i) {
        if (SameName(m_pstSessions[i].szName, pszName)) {
            if (m_pstSessions[i].u8Hold) {
                *pu8Level = 0;
                return USR_RES_ON_HOLD;
            }
            break;
        }
    }
    UserSession &stSession = m_pstSessions[iSession];
    USR_LOG(IVRA_LOG_INF, "user %s,%d", pszName, stSession.u16Module);
    // Applies when the session found belongs to another module, which is possible only without
    // per-kind accounts. Moving it to the web bridge needs a free web place.
    if (stSession.u16Module != u16Src && bWeb && m_u8WebSessions >= m_u8MaxWebSessions) {
        *pu8Level = 0;
        return USR_RES_TOO_MANY_WEB;
    }
    // The old holder is told before the entry changes. If the notice cannot be sent, the old
    // session stays as it is and the new login is refused with that error.
    u16Ret = SendKickedOut(pszName, stSession.u16Module, u16Src, 0);
    if (u16Ret != 0) {
        *pu8Level = 0;
        return u16Ret;
    }
    // This must come before the module is overwritten below, because the record names the channel
    // that lost the session.
    WriteUserLog(pszName, stSession.u16Module, kTextKicked);
    USR_LOG(IVRA_LOG_INF, "%s kicked out", pszName);
    const u16 u16Old = stSession.u16Module;
    stSession.u16Module = u16Src;
    // Up for the new holder, then down if the old one was the web bridge too. A web login over a
    // web session goes from 2 to 3 and back to 2; one taken over from the panel stays at 3.
    if (bWeb) {
        ++m_u8WebSessions;
    }
    if (u16Old == IVRA_MODULE_WEB && m_u8WebSessions > 0) {
        --m_u8WebSessions;
    }
    return 0;
}

// Replies under the request's own type and sequence number, which lets the peer match the two. The
// return value tells whether the reply was sent, not whether the request succeeded.
u16 CUsrManager::Answer(const MsgHead *pstReq, const u8 *pu8Payload, u32 u32Len)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_USER, pstReq->u16MsgType, pstReq->u16Sequence, static_cast<u16>(u32Len));
    if (pstMsg == nullptr) {
        return USR_ERR_NO_MEMORY;
    }
    memcpy(IVRA_MsgPayload(pstMsg), pu8Payload, u32Len);
    u16 u16Ret = IVRA_MsgPost(pstReq->u16SrcModule, pstMsg, 1);
    if (u16Ret != 0) {
        IVRA_MsgFree(pstMsg);
    }
    return u16Ret;
}

u16 CUsrManager::AnswerResult(const MsgHead *pstReq, u16 u16Result)
{
    // Results travel low byte first: 0x0102 goes out as 02 01.
    const u8 au8Out[2] = {static_cast<u8>(u16Result), static_cast<u8>(u16Result >> 8)};
    return Answer(pstReq, au8Out, 2);
}

u16 CUsrManager::OnMessages()
{
    MsgHead *pstMsg = nullptr;
    // Takes messages until the queue is empty, so one event may stand for several messages.
    // HandleMessage only reads the message; it is freed here whatever the outcome.
    while (IVRA_MsgRecv(IVRA_MODULE_USER, &pstMsg, 1) == 0) {
        u16 u16Ret = HandleMessage(pstMsg);
        IVRA_MsgFree(pstMsg);
        if (u16Ret != 0) {
            USR_LOG(IVRA_LOG_ERR, "%x", u16Ret);
        }
    }
    return 0;
}

u16 CUsrManager::HandleMessage(const MsgHead *pstMsg)
{
    if (pstMsg == nullptr) {
        return USR_ERR_NO_MEMORY;
    }
    /* the trace would show passwords: only the header is traced */
    IVRA_TraceRecvMsg(pstMsg, 0, __FILE__, __LINE__);
    const u16 u16Type = pstMsg->u16MsgType;
    const u16 u16Src = pstMsg->u16SrcModule;
    // The sender is tested before any payload is read. The refusal is answered, so the peer does
    // not wait for a reply.
    if (IsAdministration(u16Type) && u16Src != IVRA_MODULE_WEB && u16Src != IVRA_MODULE_BIN) {
        USR_LOG(IVRA_LOG_WRN, "%#x from %d refused", u16Type, u16Src);
        return AnswerResult(pstMsg, USR_RES_FAIL);
    }
    const u8 *pu8Payload = IVRA_MsgPayload(pstMsg);
    switch (u16Type) {
    case IVRA_MSG_USR_GET_LIST:             return HandleList(pstMsg);
    case IVRA_MSG_USR_LOGIN:                return HandleLogin(pstMsg, 0, 0);
    case IVRA_MSG_USR_LOGIN_HASHED:         return HandleLogin(pstMsg, 1, 0);
    case IVRA_MSG_USR_LOGIN_EX:
        // The extended form carries the password form in its first byte, and offset 1 skips it.
        // With an empty payload the form is taken as 0 and the length test in the handler then
        // refuses the request.
        return HandleLogin(pstMsg, (pstMsg->u16PayloadLen > 0) ? pu8Payload[0] : 0, 1);
    case IVRA_MSG_USR_ADD:                  return HandleAdd(pstMsg, false);
    case IVRA_MSG_USR_ADD_HASHED:           return HandleAdd(pstMsg, true);
    case IVRA_MSG_USR_DELETE:               return HandleDelete(pstMsg);
    case IVRA_MSG_USR_MODIFY:               return HandleModify(pstMsg, false);
    case IVRA_MSG_USR_MODIFY_HASHED:        return HandleModify(pstMsg, true);
    case IVRA_MSG_USR_LOGOUT:               return HandleLogout(pstMsg);
    case IVRA_MSG_USR_SET_PSW_LEVEL:        return HandleSetPswLevel(pstMsg, 0, 0);
    case IVRA_MSG_USR_SET_PSW_LEVEL_HASHED: return HandleSetPswLevel(pstMsg, 1, 0);
    case IVRA_MSG_USR_SET_PSW_LEVEL_EX:
        return HandleSetPswLevel(pstMsg, (pstMsg->u16PayloadLen > 0) ? pu8Payload[0] : 0, 1);
    case IVRA_MSG_USR_RESET_NMS_USER:       return HandleResetNms(pstMsg);
    case IVRA_MSG_USR_RESET_FACTORY:        return HandleResetFactory(pstMsg);
    case IVRA_MSG_USR_SET_SESSION_HOLD:     return HandleSessionHold(pstMsg);
    case IVRA_MSG_USR_GET_PSW_FORM:         return HandlePswForm(pstMsg);
    case IVRA_MSG_USR_CLEAR_LOG:
        if (u16Src != IVRA_MODULE_WEB) {
            return AnswerResult(pstMsg, USR_RES_FAIL);
        }
        return m_userLog.OnMessage(pstMsg);
    case IVRA_MSG_USR_OPER_LOG:
    case IVRA_MSG_USR_REBOOT_LOG:
    case IVRA_MSG_USR_GET_LOG:
        return m_userLog.OnMessage(pstMsg);
    default:
        // An unknown type gets no reply; the error goes back to OnMessages, which logs it.
        return USR_ERR_UNKNOWN_MSG;
    }
}

// Answers with a count byte followed by the entries, leaving out accounts of the
// network-management kind. If the accounts cannot be loaded the answer is still sent, with a count
// of 0.
u16 CUsrManager::HandleList(const MsgHead *pstMsg)
{
    std::unique_ptr<RecordImage> image(new (std::nothrow) RecordImage);
    u8 u8Listed = 0;
    std::unique_ptr<u8[]> out(new (std::nothrow) u8[1 + kListEntryLen * USR_MAX_RECORDS]);
    if (!out) {
        return USR_ERR_NO_MEMORY;
    }
    u16 u16Ret = image ? m_store.LoadRecords(image.get()) : USR_ERR_NO_MEMORY;
    if (u16Ret != 0) {
        USR_LOG(IVRA_LOG_ERR, "%x", u16Ret);
    } else {
        for (u32 i = 0; i < image->stHead.u8Count; ++i) {
            const UserRecord &stRecord = image->astRecords[i];
            if (stRecord.u8Kind == USR_CHANNEL_NMS) {
                continue;
            }
            // The position follows the number listed and not the record index, so skipped accounts
            // leave no holes. The second listed entry starts at 1 + 24 = 25.
            u8 *p = out.get() + 1 + kListEntryLen * u8Listed;
            memcpy(p, stRecord.szName, USR_NAME_LEN);
            p[20] = stRecord.u8Level;
            // The account's kind is turned back into a module, so that with per-kind accounts only
            // a session of that channel marks it as online.
            const int iSession = FindSession(stRecord.szName, ModuleOf(stRecord.u8Kind));
            p[21] = (iSession >= 0) ? 1 : 0;
            p[22] = (iSession >= 0) ? ChannelOf(m_pstSessions[iSession].u16Module) : 0;
            p[23] = stRecord.u8Kind;
            ++u8Listed;
        }
    }
    out[0] = u8Listed;
    return Answer(pstMsg, out.get(), 1 + kListEntryLen * u8Listed);
}

// Two paths: the network-management protocol gets a password check and no session, and its answer
// carries level 0; other senders go through CheckLogin and receive the account's level. The answer
// is three bytes: the result, low byte first, and the level.
u16 CUsrManager::HandleLogin(const MsgHead *pstMsg, u8 u8Form, u32 u32Offset)
{
    const u16 u16Src = pstMsg->u16SrcModule;
    const u8 *pu8Payload = IVRA_MsgPayload(pstMsg) + u32Offset;
    // For the extended form with a plain password this is 1 + 20 + 6 = 27 bytes; for the basic
    // plain login it is 26.
    const u32 u32Need = u32Offset + USR_NAME_LEN + PasswordLen(u8Form);
    u8 u8Level = 0;
    u16 u16Result = 0;
    if (pstMsg->u16PayloadLen < u32Need || u8Form > 2) {
        const u8 au8Out[3] = {USR_RES_FAIL, 0, 0};
        return Answer(pstMsg, au8Out, 3);
    }
    const Name stName = NameAt(pu8Payload);
    const u8 *pu8Password = pu8Payload + USR_NAME_LEN;
    if (u16Src == IVRA_MODULE_BIN) {
        std::unique_ptr<RecordImage> image(new (std::nothrow) RecordImage);
        u8 u8Kind = USR_CHANNEL_NMS;
        // The account's own kind has priority; the web account is used only if the accounts
        // loaded, no network-management account has the name and a web account does. The kind
        // chosen also selects the lock entry, so failures on the fall-back count together with
        // those from the web bridge.
        if (image && m_store.LoadRecords(image.get()) == 0 && m_store.FindUser(*image, stName.sz, USR_CHANNEL_NMS) < 0 &&
            m_store.FindUser(*image, stName.sz, USR_CHANNEL_WEB) >= 0) {
            u8Kind = USR_CHANNEL_WEB;   /* the fall-back to the web account */
        }
        UserLockEntry *pstLock = FindLock(stName.sz, u8Kind);
        // Tested before the password, so a locked account is refused even with the right one, and
        // attempts during the lock are not counted.
        if (pstLock != nullptr && pstLock->u8Locked) {
            u16Result = USR_RES_LOCKED;
        } else {
            u16Result = CheckPassword(stName.sz, u8Kind, u8Form, pu8Password, &u8Level);
            // An unknown account or a storage failure is no wrong guess and leaves the count
            // unchanged.
            if (u16Result == USR_RES_WRONG_PASSWORD) {
                CountFailure(pstLock);
            } else if (u16Result == 0) {
                ResetLock(pstLock);
            }
        }
        if (u16Result != 0) {
            USR_LOG(IVRA_LOG_WRN, "%s user name invalid or password incorrect", stName.sz);
        }
        const u8 au8Out[3] = {static_cast<u8>(u16Result), static_cast<u8>(u16Result >> 8), 0};
        return Answer(pstMsg, au8Out, 3);
    }
    if (u16Src == IVRA_MODULE_WEB) {
        const UserLockEntry *pstLock = FindLock(stName.sz, USR_CHANNEL_WEB);
        if (pstLock == nullptr) {
            USR_LOG(IVRA_LOG_WRN, "%s user name invalid or password incorrect", stName.sz);
            u16Result = USR_RES_NO_ACCOUNT;
        } else if (pstLock->u8Locked) {
            u16Result = USR_RES_LOCKED;
        }
    }
    if (u16Result == 0) {
        u16Result = CheckLogin(stName.sz, u16Src, u8Form, pu8Password, &u8Level);
    }
    // CheckLogin may already have filled in the level before refusing for another reason, such as
    // too many sessions; a refused login must not report it.
    if (u16Result != 0) {
        u8Level = 0;
    }
    const u8 au8Out[3] = {static_cast<u8>(u16Result), static_cast<u8>(u16Result >> 8), u8Level};
    u16 u16Ret = Answer(pstMsg, au8Out, 3);
    if (u16Ret != 0) {
        return u16Ret;
    }
    if (u16Result == 0) {
        USR_LOG(IVRA_LOG_INF, "%s.%s login,online %d", ChannelNameOf(u16Src), stName.sz, m_u8WebSessions);
        // Logins from the web bridge are not written to the user log here; HandleLogout treats
        // them the same way.
        if (u16Src != IVRA_MODULE_WEB) {
            WriteUserLog(stName.sz, u16Src, kTextLogin);
        }
    } else if (u16Result == USR_RES_WRONG_PASSWORD && u16Src == IVRA_MODULE_WEB) {
        CountFailure(FindLock(stName.sz, USR_CHANNEL_WEB));
    }
    return 0;
}

u16 CUsrManager::HandleLogout(const MsgHead *pstMsg)
{
    if (pstMsg->u16PayloadLen < USR_NAME_LEN) {
        return AnswerResult(pstMsg, USR_RES_FAIL);
    }
    const Name stName = NameAt(IVRA_MsgPayload(pstMsg));
    const u16 u16Src = pstMsg->u16SrcModule;
    u16 u16Result = 0;
    // With per-kind accounts a module can end only its own session; without them the name alone
    // finds the entry.
    const int iSession = FindSession(stName.sz, u16Src);
    if (m_u8SessionCount == 0) {
        u16Result = USR_RES_FAIL;
    } else if (iSession < 0) {
        u16Result = USR_RES_NO_ACCOUNT;
    } else {
        // Keeps the used entries contiguous, as the scans rely on m_u8SessionCount. Ending index 1
        // of 3 moves one entry down, and the freed last place is then cleared.
        memmove(&m_pstSessions[iSession], &m_pstSessions[iSession + 1],
                sizeof(UserSession) * (m_u8SessionCount - iSession - 1u));
        --m_u8SessionCount;
        memset(&m_pstSessions[m_u8SessionCount], 0, sizeof(UserSession));
        if (u16Src == IVRA_MODULE_WEB && m_u8WebSessions > 0) {
            --m_u8WebSessions;
        }
    }
    u16 u16Ret = AnswerResult(pstMsg, u16Result);
    if (u16Ret == 0 && u16Result == 0) {
        USR_LOG(IVRA_LOG_INF, "%s.%s logout, online %d", ChannelNameOf(u16Src), stName.sz, m_u8WebSessions);
        if (u16Src != IVRA_MODULE_WEB) {
            WriteUserLog(stName.sz, u16Src, kTextLogout);
        }
    }
    return u16Ret;
}

// The new account and its salt are appended at the same index in two images and saved together.
// Nothing is stored before SaveBoth, so an error return up to that point leaves the stored
// accounts as they were.
u16 CUsrManager::HandleAdd(const MsgHead *pstMsg, bool bHashed)
{
    const u32 u32PswLen = bHashed ? USR_HASH_LEN : 6u;
    // Name, password, level and kind: 20 + 6 + 1 + 1 = 28 bytes with a plain password.
    if (pstMsg->u16PayloadLen < USR_NAME_LEN + u32PswLen + 2u) {
        return AnswerResult(pstMsg, USR_RES_FAIL);
    }
    const u8 *p = IVRA_MsgPayload(pstMsg);
    const Name stName = NameAt(p);
    const u8 u8Level = p[USR_NAME_LEN + u32PswLen];
    const u8 u8Kind = p[USR_NAME_LEN + u32PswLen + 1];
    std::unique_ptr<RecordImage> image(new (std::nothrow) RecordImage);
    std::unique_ptr<SaltImage> salts(new (std::nothrow) SaltImage);
    std::unique_ptr<SaltImage> oldSalts(new (std::nothrow) SaltImage);
    if (!image || !salts || !oldSalts) {
        return AnswerResult(pstMsg, USR_RES_FAIL);
    }
    if (m_store.LoadRecords(image.get()) != 0) {
        return AnswerResult(pstMsg, USR_RES_FAIL);
    }
    if (m_store.LoadSalts(salts.get()) != 0) {
        USR_LOG(IVRA_LOG_ERR, "open file err");
        return AnswerResult(pstMsg, USR_RES_FAIL);
    }
    if (image->stHead.u8Count >= m_u8MaxUsers) {
        return AnswerResult(pstMsg, USR_RES_TABLE_FULL);
    }
    if (stName.sz[0] == '\0') {
        return AnswerResult(pstMsg, USR_RES_FAIL);
    }
    if (m_store.FindUser(*image, stName.sz, u8Kind) >= 0) {
        return AnswerResult(pstMsg, USR_RES_EXISTS);
    }
    const u8 u8Index = image->stHead.u8Count;
    // Appending needs a salt for each account already present, or the new salt would land at an
    // index with gaps below it. Surplus salts do not block the request; the count set further down
    // cuts them off.
    if (salts->u32Count < u8Index) {
        return AnswerResult(pstMsg, USR_RES_FAIL);   /* the salts are out of step with the accounts */
    }
    *oldSalts = *salts;
    UserRecord stRecord{};
    memcpy(stRecord.szName, stName.sz, USR_NAME_LEN);
    UserSaltRecord &stSalt = salts->astRecords[u8Index];
    memcpy(stSalt.szName, stName.sz, USR_NAME_LEN);
    salts->u32Count = u8Index + 1u;
    u8 au8Value[USR_HASH_LEN];
    // New accounts use scheme 3, for which ValueOf keeps the digest and does not convert it to the
    // older form.
    if (UsrRandomSalt(stSalt.au8Salt) != 0 || ValueOf(bHashed ? 1 : 0, p + USR_NAME_LEN, 3, au8Value, false) != 0) {
        return AnswerResult(pstMsg, USR_RES_FAIL);
    }
    u16 u16Ret = UsrSaltWith(stSalt.au8Salt, au8Value, 3);
    if (u16Ret != 0) {
        return AnswerResult(pstMsg, (u16Ret == USR_SALT_ERASED) ? USR_RES_SALT_ERASED : USR_RES_FAIL);
    }
    memcpy(stRecord.acHash, au8Value, USR_HASH_LEN);
    stRecord.u8Level = u8Level;
    stRecord.u8Kind = (m_u8PerKind != 0) ? static_cast<u8>(u8Kind & 0x0F) : 0;
    stRecord.u8Scheme = 3;
    image->astRecords[u8Index] = stRecord;
    image->stHead.u8Count = static_cast<u8>(u8Index + 1);
    if (m_store.SaveBoth(*image, *salts, *oldSalts) != 0) {
        USR_LOG(IVRA_LOG_ERR, "write psw salt err");
        return AnswerResult(pstMsg, USR_RES_FAIL);
    }
    // The lock entry follows only after a successful save, so the table does not gain a name that
    // has no stored account. Without this entry a web login to the new account would be refused.
    AddLock(stName.sz, stRecord.u8Kind);
    return AnswerResult(pstMsg, 0);
}

u16 CUsrManager::HandleDelete(const MsgHead *pstMsg)
{
    if (pstMsg->u16PayloadLen < USR_NAME_LEN + 1u) {
        return AnswerResult(pstMsg, USR_RES_FAIL);
    }
    const u8 *p = IVRA_MsgPayload(pstMsg);
    const Name stName = NameAt(p);
    const u8 u8Kind = p[USR_NAME_LEN];
    // An account in use is not deleted, which keeps its session from outliving it.
    if (FindSession(stName.sz, ModuleOf(u8Kind)) >= 0) {
        return AnswerResult(pstMsg, USR_RES_ONLINE);
    }
    std::unique_ptr<RecordImage> image(new (std::nothrow) RecordImage);
    std::unique_ptr<SaltImage> salts(new (std::nothrow) SaltImage);
    std::unique_ptr<SaltImage> oldSalts(new (std::nothrow) SaltImage);
    if (!image || !salts || !oldSalts || m_store.LoadRecords(image.get()) != 0) {
        return AnswerResult(pstMsg, USR_RES_FAIL);
    }
    if (m_store.LoadSalts(salts.get()) != 0) {
        USR_LOG(IVRA_LOG_ERR, "open file err");
        return AnswerResult(pstMsg, USR_RES_FAIL);
    }
    const int iIndex = m_store.FindUser(*image, stName.sz, u8Kind);
    if (iIndex < 0) {
        return AnswerResult(pstMsg, USR_RES_NO_ACCOUNT);
    }
    /* the account and its salt go together or not at all */
    if (static_cast<u32>(iIndex) >= salts->u32Count) {
        USR_LOG(IVRA_LOG_ERR, "delete record err %d", iIndex);
        return AnswerResult(pstMsg, USR_RES_FAIL);
    }
    *oldSalts = *salts;
    // Read before the move below, which overwrites this record with the next one; RemoveLock needs
    // the kind afterwards.
    const u8 u8Removed = image->astRecords[iIndex].u8Kind;
    // Records and salts are shifted by the same index, because position is what pairs them.
    // Shifting just one table would check the later accounts against their neighbours' salts.
    memmove(&image->astRecords[iIndex], &image->astRecords[iIndex + 1],
            sizeof(UserRecord) * (image->stHead.u8Count - iIndex - 1u));
    --image->stHead.u8Count;
    memmove(&salts->astRecords[iIndex], &salts->astRecords[iIndex + 1],
            sizeof(UserSaltRecord) * (salts->u32Count - iIndex - 1u));
    --salts->u32Count;
    if (m_store.SaveBoth(*image, *salts, *oldSalts) != 0) {
        return AnswerResult(pstMsg, USR_RES_FAIL);
    }
    RemoveLock(stName.sz, u8Removed);
    return AnswerResult(pstMsg, 0);
}

// Lets a user change the password, and possibly lower the level, after proving the old password.
// All checks and changes are made on the loaded images; the stored data changes at the final save.
u16 CUsrManager::HandleModify(const MsgHead *pstMsg, bool bHashed)
{
    const u32 u32PswLen = bHashed ? USR_HASH_LEN : 6u;
    // The plain form needs 20 + 2 * 6 + 2 = 34 bytes: name, old and new password, level and kind.
    if (pstMsg->u16PayloadLen < USR_NAME_LEN + 2u * u32PswLen + 2u) {
        return AnswerResult(pstMsg, USR_RES_FAIL);
    }
    const u8 *p = IVRA_MsgPayload(pstMsg);
    const Name stName = NameAt(p);
    const u8 *pu8Old = p + USR_NAME_LEN;
    const u8 *pu8New = pu8Old + u32PswLen;
    const u8 u8Level = pu8New[u32PswLen];
    const u8 u8Kind = pu8New[u32PswLen + 1];
    std::unique_ptr<RecordImage> image(new (std::nothrow) RecordImage);
    std::unique_ptr<SaltImage> salts(new (std::nothrow) SaltImage);
    std::unique_ptr<SaltImage> oldSalts(new (std::nothrow) SaltImage);
    if (!image || !salts || !oldSalts || m_store.LoadRecords(image.get()) != 0) {
        return AnswerResult(pstMsg, USR_RES_FAIL);
    }
    if (m_store.LoadSalts(salts.get()) != 0) {
        USR_LOG(IVRA_LOG_ERR, "open file fail");
        return AnswerResult(pstMsg, USR_RES_FAIL);
    }
    const int iIndex = m_store.FindUser(*image, stName.sz, u8Kind);
    if (iIndex < 0) {
        return AnswerResult(pstMsg, USR_RES_NO_ACCOUNT);
    }
    if (static_cast<u32>(iIndex) >= salts->u32Count) {
        USR_LOG(IVRA_LOG_ERR, "read salt err %#x", USR_ERR_READ);   /* no salt record at the account's index */
        return AnswerResult(pstMsg, USR_RES_FAIL);
    }
    UserRecord &stRecord = image->astRecords[iIndex];
    UserSaltRecord &stSalt = salts->astRecords[iIndex];
    u8 au8Value[USR_HASH_LEN];
    // A hashed request is passed as form 2, so the value is used as received; the peer has to send
    // it in the form the account's scheme expects. HandlePswForm tells it which one that is.
    if (ValueOf(bHashed ? 2 : 0, pu8Old, stRecord.u8Scheme, au8Value, false) != 0) {
        return AnswerResult(pstMsg, USR_RES_FAIL);
    }
    u16 u16Ret = UsrSaltWith(stSalt.au8Salt, au8Value, stRecord.u8Scheme);
    if (u16Ret != 0) {
        return AnswerResult(pstMsg, (u16Ret == USR_SALT_ERASED) ? USR_RES_SALT_ERASED : USR_RES_FAIL);
    }
    if (!SameHash(au8Value, stRecord.acHash)) {
        return AnswerResult(pstMsg, USR_RES_WRONG_PASSWORD);
    }
    *oldSalts = *salts;
    bool bNewSalt = false;
    // A hashed new password of zeros means "keep the password", and then only the level may
    // change. The plain form has no such value and sets a new password each time.
    if (!bHashed || !AllZero(pu8New, USR_HASH_LEN)) {
        if (ValueOf(bHashed ? 2 : 0, pu8New, stRecord.u8Scheme, au8Value, false) != 0 ||
            UsrRandomSalt(stSalt.au8Salt) != 0) {
            return AnswerResult(pstMsg, USR_RES_FAIL);
        }
        // The value is formed for the old scheme and salted under the upgraded one. The record
        // must receive the new hash and the new scheme together, as a later check reads the scheme
        // to repeat the calculation.
        const u8 u8Scheme = UsrUpgradeScheme(stRecord.u8Scheme);
        u16Ret = UsrSaltWith(stSalt.au8Salt, au8Value, u8Scheme);
        if (u16Ret != 0) {
            return AnswerResult(pstMsg, (u16Ret == USR_SALT_ERASED) ? USR_RES_SALT_ERASED : USR_RES_FAIL);
        }
        memcpy(stRecord.acHash, au8Value, USR_HASH_LEN);
        stRecord.u8Scheme = u8Scheme;
        bNewSalt = true;
    }
    /* a change of one's own password never raises the account's level */
    if (u8Level != 0 && u8Level <= stRecord.u8Level) {
        stRecord.u8Level = u8Level;
    }
    // Without a new salt only the account file needs writing. With one, hash and salt must be
    // stored together, since neither is of use without its counterpart.
    u16Ret = bNewSalt ? m_store.SaveBoth(*image, *salts, *oldSalts) : m_store.SaveRecords(*image);
    if (u16Ret != 0 && bNewSalt) {
        USR_LOG(IVRA_LOG_ERR, "write psw salt err");
    }
    return AnswerResult(pstMsg, (u16Ret == 0) ? 0 : USR_RES_FAIL);
}

// Sets password and level without asking for the old password, so it depends on the sender test in
// HandleMessage. Unlike HandleModify, it may raise the level. A zero level and a zero digest each
// mean "leave unchanged".
u16 CUsrManager::HandleSetPswLevel(const MsgHead *pstMsg, u8 u8Form, u32 u32Offset)
{
    const u32 u32PswLen = PasswordLen(u8Form);
    // A plain extended request needs 1 + 20 + 6 + 2 = 29 bytes. Forms above 2 are rejected here
    // because PasswordLen does not do so.
    if (u8Form > 2 || pstMsg->u16PayloadLen < u32Offset + USR_NAME_LEN + u32PswLen + 2u) {
        return AnswerResult(pstMsg, USR_RES_FAIL);
    }
    const u8 *p = IVRA_MsgPayload(pstMsg) + u32Offset;
    const Name stName = NameAt(p);
    const u8 *pu8Password = p + USR_NAME_LEN;
    const u8 u8Level = pu8Password[u32PswLen];
    const u8 u8Kind = pu8Password[u32PswLen + 1];
    std::unique_ptr<RecordImage> image(new (std::nothrow) RecordImage);
    std::unique_ptr<SaltImage> salts(new (std::nothrow) SaltImage);
    std::unique_ptr<SaltImage> oldSalts(new (std::nothrow) SaltImage);
    if (!image || !salts || !oldSalts || m_store.LoadRecords(image.get()) != 0) {
        return AnswerResult(pstMsg, USR_RES_FAIL);
    }
    if (m_store.LoadSalts(salts.get()) != 0) {
        USR_LOG(IVRA_LOG_ERR, "open file fail");
        return AnswerResult(pstMsg, USR_RES_FAIL);
    }
    const int iIndex = m_store.FindUser(*image, stName.sz, u8Kind);
    if (iIndex < 0) {
        return AnswerResult(pstMsg, USR_RES_NO_ACCOUNT);
    }
    UserRecord &stRecord = image->astRecords[iIndex];
    u8 au8Value[USR_HASH_LEN] = {};
    if (u8Form == 0) {
        if (ValueOf(0, pu8Password, stRecord.u8Scheme, au8Value, false) != 0) {
            return AnswerResult(pstMsg, USR_RES_FAIL);
        }
        // Records the form ValueOf has just produced. A plain password for an account of scheme 2
        // becomes form 2 and is then stored under scheme 4; for one of scheme 3 it becomes form 1
        // and stays at scheme 3.
        u8Form = (stRecord.u8Scheme == 2 || stRecord.u8Scheme == 4) ? 2 : 1;
    } else {
        memcpy(au8Value, pu8Password, USR_HASH_LEN);
    }
    // In form 2 the first 32 bytes decide; whatever follows them does not make the value count as
    // a new password.
    const bool bEmpty = AllZero(au8Value, (u8Form == 2) ? 32u : USR_HASH_LEN);
    bool bNewSalt = false;
    if (!bEmpty) {
        // The salt is needed only for a new password, so a change of level alone still works for
        // an account without a salt record.
        if (static_cast<u32>(iIndex) >= salts->u32Count) {
            USR_LOG(IVRA_LOG_ERR, "read salt err %#x", USR_ERR_READ);   /* no salt record at the account's index */
            return AnswerResult(pstMsg, USR_RES_FAIL);
        }
        *oldSalts = *salts;
        UserSaltRecord &stSalt = salts->astRecords[iIndex];
        /* the value's own form decides the scheme it is stored in */
        const u8 u8Scheme = (u8Form == 2) ? 4 : 3;
        if (UsrRandomSalt(stSalt.au8Salt) != 0) {
            return AnswerResult(pstMsg, USR_RES_FAIL);
        }
        u16 u16Ret = UsrSaltWith(stSalt.au8Salt, au8Value, u8Scheme);
        if (u16Ret != 0) {
            return AnswerResult(pstMsg, (u16Ret == USR_SALT_ERASED) ? USR_RES_SALT_ERASED : USR_RES_FAIL);
        }
        memcpy(stRecord.acHash, au8Value, USR_HASH_LEN);
        stRecord.u8Scheme = u8Scheme;
        bNewSalt = true;
    }
    if (u8Level != 0) {
        stRecord.u8Level = u8Level;
    }
    const u16 u16Ret = bNewSalt ? m_store.SaveBoth(*image, *salts, *oldSalts) : m_store.SaveRecords(*image);
    if (u16Ret != 0 && bNewSalt) {
        USR_LOG(IVRA_LOG_ERR, "write psw salt err");
    }
    return AnswerResult(pstMsg, (u16Ret == 0) ? 0 : USR_RES_FAIL);
}

u16 CUsrManager::HandleResetNms(const MsgHead *pstMsg)
{
    return AnswerResult(pstMsg, (m_store.RestoreNmsDefault() == 0) ? 0 : USR_RES_FAIL);
}

// Ends all sessions, deletes the stored accounts, reloads the store and rebuilds the lock table
// from it.
u16 CUsrManager::HandleResetFactory(const MsgHead *pstMsg)
{
    // The holders are told first, while the table still says which module to address. A notice
    // that cannot be sent is logged and does not stop the reset.
    for (u8 i = 0; m_pstSessions != nullptr && i < m_u8SessionCount; ++i) {
        const Name stName = NameAt(reinterpret_cast<const u8 *>(m_pstSessions[i].szName));
        if (SendKickedOut(stName.sz, m_pstSessions[i].u16Module, 0, 1) != 0) {
            USR_LOG(IVRA_LOG_ERR, "!Name:%s", stName.sz);
        }
    }
    if (m_pstSessions != nullptr) {
        memset(m_pstSessions, 0, sizeof(UserSession) * (m_u8MaxWebSessions + 2u));
    }
    m_u8SessionCount = 0;
    m_u8WebSessions = 0;
    m_u8LockCount = 0;
    u16 u16Result = 0;
    // The order matters and the chain stops at the first failure: the file must be gone before the
    // reload, and the locks are built from what the reload left.
    if (m_store.DeleteRecordFile() != 0 || m_store.Reload() != 0 || LoadLockTable() != 0) {
        u16Result = USR_RES_FAIL;
    }
    if (u16Result == 0) {
        // The reset concerns no particular user, so a placeholder stands in the name field; the
        // channel is that of the requester.
        WriteUserLog("--", pstMsg->u16SrcModule, kTextReset);
    }
    return AnswerResult(pstMsg, u16Result);
}

u16 CUsrManager::HandleSessionHold(const MsgHead *pstMsg)
{
    // The answer is the result in two bytes followed by the 20-byte name. It starts as a failure
    // and turns to success once a session is found.
    u8 au8Out[22] = {USR_RES_FAIL, 0};
    if (pstMsg->u16PayloadLen < USR_NAME_LEN + 1u) {
        return Answer(pstMsg, au8Out, sizeof(au8Out));
    }
    const u8 *p = IVRA_MsgPayload(pstMsg);
    const Name stName = NameAt(p);
    const u8 u8Hold = p[USR_NAME_LEN];
    USR_LOG(IVRA_LOG_INF, "%s, Lock=%d", stName.sz, u8Hold);
    memcpy(au8Out + 2, stName.sz, strlen(stName.sz));
    for (u8 i = 0; i < m_u8SessionCount; ++i) {
        if (SameName(m_pstSessions[i].szName, stName.sz)) {
            // Stored as received: any value other than zero makes CheckLogin refuse a login that
            // would take over the session, and zero lifts the hold.
            m_pstSessions[i].u8Hold = u8Hold;
            au8Out[0] = 0;
            break;
        }
    }
    return Answer(pstMsg, au8Out, sizeof(au8Out));
}

u16 CUsrManager::HandlePswForm(const MsgHead *pstMsg)
{
    // The third byte is the form; 255 remains when no account was found or loaded.
    u8 au8Out[3] = {USR_RES_FAIL, 0, 255};
    std::unique_ptr<RecordImage> image(new (std::nothrow) RecordImage);
    if (pstMsg->u16PayloadLen >= USR_NAME_LEN + 1u && image && m_store.LoadRecords(image.get()) == 0) {
        const u8 *p = IVRA_MsgPayload(pstMsg);
        const Name stName = NameAt(p);
        const int iIndex = m_store.FindUser(*image, stName.sz, p[USR_NAME_LEN]);
        if (iIndex < 0) {
            au8Out[0] = USR_RES_NO_ACCOUNT;
        } else {
            const u8 u8Scheme = image->astRecords[iIndex].u8Scheme;
            au8Out[0] = 0;
            // Tells the peer which form to send: scheme 3 expects form 1 and scheme 4 form 2.
            // Other schemes are reported by their own number, so scheme 2 also gives 2.
            au8Out[2] = (u8Scheme == 3) ? 1 : (u8Scheme == 4) ? 2 : u8Scheme;
        }
    }
    return Answer(pstMsg, au8Out, sizeof(au8Out));
}

// Runs once a minute and is the only clock for failure windows and locks. It also closes an idle
// user log at every third call.
u16 CUsrManager::OnMinute()
{
    if (++m_u8MinuteCount >= 3) {
        m_u8MinuteCount = 0;
        if (m_userLog.IsOpen() && !m_userLog.IsBusy()) {
            (void)m_userLog.Close();
        }
    }
    for (u8 i = 0; i < m_u8LockCount; ++i) {
        UserLockEntry &stEntry = m_pstLocks[i];
        // The idle flag is tested first, so a stopped window does not count. A window started
        // between two ticks ends at the fifth tick, hence after more than four and at most about
        // five minutes.
        if (!stEntry.u8WindowIdle && ++stEntry.u8WindowTicks >= kWindowTicks) {
            stEntry.u8Failures = 0;
            stEntry.u8WindowTicks = 0;
            stEntry.u8WindowIdle = 1;
        }
        // Runs separately from the window: the tick count has to reach 60 (60 > 59) before the
        // account is released. The failure count is not touched here, as CountFailure cleared it
        // when it set the lock.
        if (!stEntry.u8LockIdle && ++stEntry.u8LockTicks > kLockTicks) {
            stEntry.u8LockTicks = 0;
            stEntry.u8LockIdle = 1;
            stEntry.u8Locked = 0;
            USR_LOG(IVRA_LOG_INF, "%s is unlocked", NameAt(reinterpret_cast<const u8 *>(stEntry.szName)).sz);
        }
    }
    return 0;
}
