/*
 * User manager singleton and its user log, kept in memory until the user
 * manager proper is part of the unit.
 */
#include "ivra_usr_mgr.h"

#include <new>

#include "qta.h"

u16 CUserLog::WriteRecord(const UserLogRecord *pstRecord)
{
    if (pstRecord == nullptr) {
        return 1;
    }
    m_astRecords[m_u32Count % kKept] = *pstRecord;
    ++m_u32Count;
    return 0;
}

bool CUserLog::LatestRecord(u32 u32Back, UserLogRecord *pstRecord) const
{
    if (pstRecord == nullptr || u32Back >= m_u32Count || u32Back >= kKept) {
        return false;
    }
    *pstRecord = m_astRecords[(m_u32Count - 1 - u32Back) % kKept];
    return true;
}

CUsrManager *CUsrManager::GetInstance()
{
    static CUsrManager *s_pInstance = nullptr;
    static u32 s_u32Handle = 0;
    if (s_pInstance == nullptr && QTA_HandleInitialize("user manager", &s_u32Handle) == 0) {
        s_pInstance = new CUsrManager;
    }
    return s_pInstance;
}

u16 CUsrManager::Init(u32 u32MaxUsers, u32 u32MaxTries, u32 u32LockSeconds, const void *pRecord)
{
    (void)u32MaxUsers;
    (void)u32MaxTries;
    (void)u32LockSeconds;
    (void)pRecord;
    m_bStarted = true;
    return 0;
}

u16 CUsrManager::CloseUserLog() { return 0; }

CIvraUsrMgrBase *IvraGetUsrMgrInstance(void) { return CUsrManager::GetInstance(); }
