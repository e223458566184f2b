/* The update task's target table. */
#include "maintain_task.h"

#include <cstring>

#include "ivra_log.h"
#include "ivra_modules.h"

// Holds the file type and version pairs of one update request in a fixed table. AddTarget fills
// the lowest free entry and nothing frees one, so the used entries run unbroken from index 0 and a
// reader can step upwards until GetTargetFileType returns 1.
#define LOG_MT(level, ...) IVRA_LOG(IVRA_MODULE_SYS_MAINTAIN, (level), __VA_ARGS__)

CUpdateTask::CUpdateTask()
{
    for (Target &st : m_astTargets) {
        st.u8Used = 0;
        st.u8FileType = 0xFF;
        st.u8VersionLen = 0;
        memset(st.acVersion, 0, sizeof(st.acVersion));
    }
}

CUpdateTask::~CUpdateTask() { LOG_MT(IVRA_LOG_ERR, "!"); }

// Duplicates are not looked for: the same file type added twice takes two entries.
u16 CUpdateTask::AddTarget(u8 u8FileType, const u8 *pu8Version, u8 u8VersionLen)
{
    /* a longer version than an entry holds is refused, never cut into another version */
    if (u8VersionLen > UPDATE_TASK_VERSION_LEN || (pu8Version == nullptr && u8VersionLen != 0)) {
        return 1;
    }
    for (Target &st : m_astTargets) {
        if (st.u8Used != 0) {
            continue;
        }
        st.u8Used = 1;
        st.u8FileType = u8FileType;
        st.u8VersionLen = u8VersionLen;
        memset(st.acVersion, 0, sizeof(st.acVersion));
        if (u8VersionLen > 0) {
            memcpy(st.acVersion, pu8Version, u8VersionLen);
        }
        // A 32-byte version fills its entry with no terminator, so the log prints from a copy that
        // is one byte longer.
        char acText[UPDATE_TASK_VERSION_LEN + 1] = {};
        memcpy(acText, st.acVersion, u8VersionLen);
        LOG_MT(IVRA_LOG_WRN, "%d %s", u8FileType, acText);
        return 0;
    }
    return 1;
}

u16 CUpdateTask::GetTargetFileType(u8 u8Index, u8 *pu8FileType) const
{
    if (u8Index >= UPDATE_TASK_TARGETS || m_astTargets[u8Index].u8Used == 0 || pu8FileType == nullptr) {
        return 1;
    }
    *pu8FileType = m_astTargets[u8Index].u8FileType;
    return 0;
}

u16 CUpdateTask::GetTargetVersion(u8 u8Index, char *pszDest, u8 u8Capacity, u8 *pu8Length) const
{
    if (u8Index >= UPDATE_TASK_TARGETS || m_astTargets[u8Index].u8Used == 0 || pszDest == nullptr ||
        pu8Length == nullptr) {
        return 1;
    }
    const Target &st = m_astTargets[u8Index];
    // The check uses the stored length, even if a zero byte would end the copy sooner. No
    // terminator is written: the stored bytes 'V', '1', 0, '2' give two characters and length 2.
    if (u8Capacity < st.u8VersionLen) {
        LOG_MT(IVRA_LOG_ERR, "%d:%d", st.u8VersionLen, u8Capacity);
        return 1;
    }
    u8 n = 0;
    while (n < st.u8VersionLen && st.acVersion[n] != '\0') {
        pszDest[n] = st.acVersion[n];
        ++n;
    }
    *pu8Length = n;
    return 0;
}

template <>
void MaintainList_Destroy<CTask>(CTask *pElement)
{
    LOG_MT(IVRA_LOG_ERR, "!");
    // CTask's virtual destructor lets derived tasks be deleted through this pointer.
    delete pElement;
}
