/* The web source of update packages (see web_update.h). */
#include "web_update.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "board.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_payload_reader.h"
#include "ivra_sys_maintain.h"
#include "ivra_sys_maintain_mgr.h"
#include "package_description.h"
#include "package_files.h"

#define LOG_WU(level, ...) IVRA_LOG(IVRA_MODULE_SYS_MAINTAIN, (level), __VA_ARGS__)

namespace {

constexpr size_t kArchivePathMax = 96;
constexpr u32 kAnswerMax = 0xFFFFu;

void Answer(const MsgHead *pstRequest, const u8 *pu8Payload, size_t uLength)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_SYS_MAINTAIN, pstRequest->u16MsgType, pstRequest->u16Sequence,
                                    static_cast<u16>(uLength));
    if (pstMsg == nullptr) {
        LOG_WU(IVRA_LOG_ERR, "!");
        return;
    }
    if (uLength > 0) {
        memcpy(IVRA_MsgPayload(pstMsg), pu8Payload, uLength);
    }
    IVRA_TraceSendMsg(pstMsg, static_cast<u16>(uLength), __FILE__, __LINE__);
    if (IVRA_MsgPost(pstRequest->u16SrcModule, pstMsg, 1) != 0) {
        IVRA_MsgFree(pstMsg);
    }
}

void AnswerResult(const MsgHead *pstRequest, u16 u16Result)
{
    const u8 au8[2] = {static_cast<u8>(u16Result), static_cast<u8>(u16Result >> 8)};
    Answer(pstRequest, au8, sizeof(au8));
}

void PutEntry(std::vector<u8> &out, u16 u16EquipTypeId, u8 u8FileType, const char *pcVersion, u8 u8Len)
{
    out.push_back(static_cast<u8>(u16EquipTypeId));
    out.push_back(static_cast<u8>(u16EquipTypeId >> 8));
    out.push_back(u8FileType);
    out.push_back(u8Len);
    out.insert(out.end(), pcVersion, pcVersion + u8Len);
}

/* A text of at most 32 bytes, or empty for a longer one; false when the payload is short. */
bool ReadText(CPayloadReader &rd, char *pszOut)
{
    memset(pszOut, 0, WEB_TEXT_MAX + 1);
    u8 u8Len = 0;
    if (!rd.GetU8(&u8Len)) {
        return false;
    }
    const u8 *pu8 = rd.Take(u8Len);
    if (pu8 == nullptr) {
        return false;
    }
    if (u8Len <= WEB_TEXT_MAX) {
        memcpy(pszOut, pu8, u8Len);
    }
    return true;
}

}  // namespace

bool SysMaintain_ArchivePath(const char *pszDir, const char *pszName, std::string &path)
{
    const std::string dir(pszDir);
    if (!SysMaintain_PlainName(pszName) || dir.empty() || dir.back() == '/' ||
        !(SysMaintain_PlainFolder(pszDir, "/tmp", true) || SysMaintain_PlainFolder(pszDir, "/mnt/usb", true))) {
        return false;
    }
    path = dir + "/" + pszName;
    struct stat st;
    return path.size() <= kArchivePathMax && BRD_Lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

CWebUpdate *CWebUpdate::GetInstance()
{
    static CWebUpdate *s_pInstance = new (std::nothrow) CWebUpdate;
    return s_pInstance;
}

void CWebUpdate::ResetForTest()
{
    *this = CWebUpdate();
}

u16 CWebUpdate::ProcMsg(const MsgHead *pstMsg)
{
    if (pstMsg == nullptr) {
        return 1;
    }
    switch (pstMsg->u16MsgType) {
    case IVRA_MSG_UPD_WEB_PREPARE:
        return OnPrepare(pstMsg);
    case IVRA_MSG_UPD_WEB_START:
        return OnStart(pstMsg);
    case IVRA_MSG_UPD_WEB_PROGRESS:
        return OnProgress(pstMsg);
    case IVRA_MSG_UPD_WEB_FINISH:
        return OnFinish(pstMsg);
    case IVRA_MSG_UPD_WEB_DELETE:
        return OnDelete(pstMsg);
    default:
        return 1;
    }
}

u16 CWebUpdate::OnPrepare(const MsgHead *pstMsg)
{
    CPayloadReader rd(pstMsg);
    char acDir[WEB_TEXT_MAX + 1];
    char acName[WEB_TEXT_MAX + 1];
    if (!ReadText(rd, acDir) || !ReadText(rd, acName)) {
        LOG_WU(IVRA_LOG_ERR, "BigPacketPath %s 0x%x", "", 1u);
        AnswerResult(pstMsg, 1);
        return 0;
    }
    CSysMaintainManager *pManager = SysMaintain_GetManager();
    u16 u16Result = 0;
    std::string path;
    i32 i32State = SYS_UPDATE_NO_TASK;
    if (pManager == nullptr) {
        u16Result = WEB_ERR_NO_MANAGER;
    } else if (pManager->GetUpdateState(&i32State, nullptr) == 0 && i32State == SYS_UPDATE_RUNNING) {
        u16Result = WEB_ERR_RUNNING;
    } else if (!SysMaintain_ArchivePath(acDir, acName, path)) {
        u16Result = WEB_ERR_NO_ARCHIVE;
    } else {
        /* a checked package replaces the work folder whole, the previous one's files with it */
        u16Result = UnpackUpdatePackage(path.c_str());
        if (u16Result == 0) {
            pManager->Package().MarkNotLoaded();
            u16Result = pManager->LoadPackageDescription(PACKAGE_WORK_DIR, PACKAGE_CONFIG_NAME);
            memcpy(m_acPackageDir, acDir, sizeof(m_acPackageDir));
            memcpy(m_acPackageName, acName, sizeof(m_acPackageName));
            m_u8ArchivePrepared = 1;
        }
    }
    LOG_WU(IVRA_LOG_ERR, "BigPacketPath %s 0x%x", path.c_str(), u16Result);
    AnswerResult(pstMsg, u16Result);
    return 0;
}

u16 CWebUpdate::OnStart(const MsgHead *pstMsg)
{
    m_u8FinalReported = 0;
    CPayloadReader rd(pstMsg);
    u16 u16EquipTypeId = 0;
    u8 u8FileType = 0;
    u8 u8Len = 0;
    const bool bRead = rd.GetU16(&u16EquipTypeId) && rd.GetU8(&u8FileType) && rd.GetU8(&u8Len);
    const u8 *pu8Version = bRead ? rd.Take(u8Len) : nullptr;
    if (pu8Version == nullptr || u8Len > WEB_START_VERSION_MAX) {
        LOG_WU(IVRA_LOG_ERR, "StartUpda ET %d FT %d Ver %s Ret 0x%x", u16EquipTypeId, u8FileType, "", 1u);
        AnswerResult(pstMsg, 1);
        return 0;
    }
    m_u16EquipTypeId = u16EquipTypeId;
    m_u8FileType = u8FileType;
    m_u8VersionLen = u8Len;
    memset(m_acVersion, 0, sizeof(m_acVersion));
    memcpy(m_acVersion, pu8Version, u8Len);
    CSysMaintainManager *pManager = SysMaintain_GetManager();
    u16 u16Result = WEB_ERR_NO_MANAGER;
    if (pManager != nullptr) {
        u8 au8Entry[2 + WEB_START_VERSION_MAX] = {u8FileType, u8Len};
        memcpy(au8Entry + 2, pu8Version, u8Len);
        MaintainRequest stRequest = {};
        stRequest.u8Operation = 0;
        stRequest.u8Source = 0;
        stRequest.u16EquipTypeId = u16EquipTypeId;
        stRequest.u16EquipId = SYS_MAINTAIN_ANY_EQUIP;
        stRequest.u8Count = (u16EquipTypeId == 0) ? SYS_MAINTAIN_ALL_TARGETS : 1;
        stRequest.pu8Entries = (u16EquipTypeId == 0) ? nullptr : au8Entry;
        stRequest.u32EntriesLen = (u16EquipTypeId == 0) ? 0 : 2u + u8Len;
        u16Result = pManager->StartUpdateTask(&stRequest);
        LOG_WU(IVRA_LOG_ERR, "ET %d %d 0x%x", u16EquipTypeId, stRequest.u8Count, u16Result);
    }
    char acVersion[WEB_TEXT_MAX + 1] = {};
    memcpy(acVersion, m_acVersion, m_u8VersionLen);
    LOG_WU(IVRA_LOG_ERR, "StartUpda ET %d FT %d Ver %s Ret 0x%x", u16EquipTypeId, u8FileType, acVersion, u16Result);
    AnswerResult(pstMsg, u16Result);
    return 0;
}

u16 CWebUpdate::OnProgress(const MsgHead *pstMsg)
{
    CSysMaintainManager *pManager = SysMaintain_GetManager();
    i32 i32State = SYS_UPDATE_NO_TASK;
    u16 u16Percent = 0;
    u8 u8State = SYS_UPDATE_NO_TASK;
    if (pManager != nullptr) {
        (void)pManager->GetUpdateState(&i32State, &u16Percent);
        LOG_WU(IVRA_LOG_INF, "Process %d %d", i32State, u16Percent);
        if (i32State == SYS_UPDATE_RUNNING) {
            u8State = SYS_UPDATE_RUNNING;
            m_u8FinalReported = 0;
        } else if (m_u8FinalReported != 0) {
            u8State = SYS_UPDATE_NO_TASK;
        } else {
            u8State = static_cast<u8>(i32State);
            if (i32State != SYS_UPDATE_NO_TASK) {
                m_u8FinalReported = 1;
            }
        }
    } else {
        u16Percent = 0;
    }
    std::vector<u8> out = {u8State, static_cast<u8>(u16Percent)};
    PutEntry(out, m_u16EquipTypeId, m_u8FileType, m_acVersion, m_u8VersionLen);
    char acVersion[WEB_TEXT_MAX + 1] = {};
    memcpy(acVersion, m_acVersion, m_u8VersionLen);
    LOG_WU(IVRA_LOG_ERR, "ET %d FT %d Ver %s State %d Proc %d", m_u16EquipTypeId, m_u8FileType, acVersion, u8State,
           u16Percent);
    Answer(pstMsg, out.data(), out.size());
    return 0;
}

u16 CWebUpdate::OnFinish(const MsgHead *pstMsg)
{
    CSysMaintainManager *pManager = SysMaintain_GetManager();
    std::vector<u8> out = {0};
    u16 u16Result = 0;
    if (pManager == nullptr) {
        u16Result = WEB_ERR_NO_MANAGER;
    } else {
        CPackageDescription &package = pManager->Package();
        if (package.GetNotLoaded() != 0) {
            u16Result = pManager->LoadPackageDescription(PACKAGE_WORK_DIR, PACKAGE_CONFIG_NAME);
            if (u16Result == 0) {
                snprintf(m_acPackageDir, sizeof(m_acPackageDir), "%s", PACKAGE_WORK_DIR);
                snprintf(m_acPackageName, sizeof(m_acPackageName), "%s", package.GetBigName());
                m_u8ArchivePrepared = 0;
            }
        }
        if (u16Result == 0) {
            u8 u8Count = 0;
            if (FileExists(m_acPackageDir, m_acPackageName) == 0) {
                const char *pszBig = package.GetBigVersion();
                PutEntry(out, 0, package.GetPackageType(), pszBig, static_cast<u8>(strlen(pszBig)));
                ++u8Count;
            }
            package.SubFiles().ForEach([&](SubFileDescriptor *p) {
                if (CheckFileLength(p->acDirectory, p->acFileName, p->u32FileLen) != 0) {
                    LOG_WU(IVRA_LOG_ERR, "%d", p->u8FileType);
                    return;
                }
                PutEntry(out, p->u16EquipTypeId, p->u8FileType, p->acVersion, p->u8VersionLen);
                ++u8Count;
            });
            out[0] = u8Count;
        }
    }
    LOG_WU(IVRA_LOG_ERR, "FileNum %d %d 0x%x", out[0], static_cast<int>(out.size()), u16Result);
    Answer(pstMsg, out.data(), out.size());
    return 0;
}

u16 CWebUpdate::OnDelete(const MsgHead *pstMsg)
{
    CPayloadReader rd(pstMsg);
    u8 u8Count = 0;
    (void)rd.GetU8(&u8Count);
    std::vector<u8> out = {0};
    CSysMaintainManager *pManager = SysMaintain_GetManager();
    u8 u8Done = 0;
    for (u8 i = 0; i < u8Count; ++i) {
        const u8 *pu8Entry = rd.Cursor();
        u16 u16EquipTypeId = 0;
        u8 u8FileType = 0;
        u8 u8Len = 0;
        if (!rd.GetU16(&u16EquipTypeId) || !rd.GetU8(&u8FileType) || !rd.GetU8(&u8Len)) {
            break;
        }
        const u8 *pu8Version = rd.Take(u8Len);
        if (pu8Version == nullptr || out.size() + 4u + u8Len + 2u > kAnswerMax) {
            break;   /* an entry cut short ends the list */
        }
        char acVersion[WEB_TEXT_MAX + 1] = {};
        u16 u16Result = 1;
        if (u8Len > WEB_TEXT_MAX) {
            u16Result = 1;
        } else if (pManager == nullptr) {
            memcpy(acVersion, pu8Version, u8Len);
            u16Result = WEB_ERR_NO_MANAGER;
        } else {
            memcpy(acVersion, pu8Version, u8Len);
            CPackageDescription &package = pManager->Package();
            const char *pszBig = package.GetBigVersion();
            if (u16EquipTypeId == 0 && u8FileType == package.GetPackageType() &&
                strncmp(acVersion, pszBig, strlen(pszBig)) == 0) {
                u16Result = WEB_ERR_NO_ARCHIVE;
                if (m_u8ArchivePrepared != 0) {
                    u16Result = RemovePackageFile(m_acPackageDir, m_acPackageName);
                    m_u8ArchivePrepared = 0;
                }
            } else {
                SubFileDescriptor *pstFile = package.FindByTypeAndVersion(u8FileType, acVersion);
                if (pstFile != nullptr && pstFile->u16EquipTypeId == u16EquipTypeId) {
                    u16Result = RemovePackageFile(pstFile->acDirectory, pstFile->acFileName);
                }
            }
        }
        LOG_WU(IVRA_LOG_ERR, "DelFile ET %d FT %d Ver %s State %d", u16EquipTypeId, u8FileType, acVersion, u16Result);
        out.insert(out.end(), pu8Entry, pu8Entry + 4 + u8Len);
        out.push_back(static_cast<u8>(u16Result));
        out.push_back(static_cast<u8>(u16Result >> 8));
        ++u8Done;
    }
    out[0] = u8Done;
    Answer(pstMsg, out.data(), out.size());
    return 0;
}

u16 WebUpdate_Register(void)
{
    return SysMaintain_SetNorthSource(NORTH_SOURCE_WEB, []() -> CNorthSourceBase * { return CWebUpdate::GetInstance(); });
}
