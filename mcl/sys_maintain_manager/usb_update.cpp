/* The USB source of update packages (see usb_update.h). */
#include "usb_update.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "board.h"
#include "ivra_archive.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_payload_reader.h"
#include "ivra_sys_maintain.h"
#include "ivra_sys_maintain_mgr.h"
#include "package_description.h"
#include "package_files.h"

#define LOG_UU(level, ...) IVRA_LOG(IVRA_MODULE_SYS_MAINTAIN, (level), __VA_ARGS__)

namespace {

/* A text of the request: false when it is cut short, longer than 32 bytes or holds a zero. */
bool ReadText(CPayloadReader &rd, std::string &text)
{
    u8 u8Len = 0;
    const u8 *pu8 = rd.GetU8(&u8Len) ? rd.Take(u8Len) : nullptr;
    if (pu8 == nullptr) {
        return false;
    }
    // Assigned before the checks, so the caller can log a text that is then refused. A zero is
    // refused because the later c_str() calls would see a shorter text than the string holds.
    text.assign(reinterpret_cast<const char *>(pu8), u8Len);
    return u8Len <= USB_UPD_TEXT_MAX && text.find('\0') == std::string::npos;
}

/* The work folder emptied in-process; the description of what it held is gone with it. */
void ClearUpdateDir(CSysMaintainManager *pManager)
{
    if (IVRA_MakeFreshFolder(PACKAGE_WORK_DIR) != 0) {
        LOG_UU(IVRA_LOG_ERR, "! %s", PACKAGE_WORK_DIR);
    }
    pManager->Package().MarkNotLoaded();
}

/* The archive's size, then the signed unpack into the work folder: 0, 19 or 1. */
u16 UnpackUsbPackage(const std::string &archive)
{
    const int iFd = BRD_Open(archive.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC, 0);
    if (iFd >= 0) {
        const off_t lEnd = lseek(iFd, 0, SEEK_END);
        close(iFd);
        if (lEnd < 0) {
            IVRA_LOG(IVRA_MODULE_BIN, IVRA_LOG_ERR, "E!%s", archive.c_str());
        } else if (static_cast<u64>(lEnd) > USB_UPD_PACKAGE_MAX) {
            // 0xC00000 is 12582912 bytes: an archive of just that size goes on to the unpack, one
            // byte more ends here with 19.
            IVRA_LOG(IVRA_MODULE_BIN, IVRA_LOG_ERR, "e%d", static_cast<int>(lEnd));
            return USB_UPD_ERR_BAD_PACKAGE;
        }
    }
    return (UnpackUpdatePackage(archive.c_str()) == 0) ? 0 : USB_UPD_ERR_UNPACK;
}

/* {u8 length, version} of each sub file that is there with its length; false without sub files. */
bool BuildVersionList(const CFileDescriptorList &files, std::vector<u8> &list, u8 &u8Count)
{
    // A sub file that is missing or has the wrong length is logged and left out, without failing
    // the list. If all are left out the result is still true with a count of 0, and the answer
    // then offers the big version alone.
    u8Count = 0;
    if (files.Count() == 0) {
        LOG_UU(IVRA_LOG_ERR, "no sub files");
        return false;
    }
    files.ForEach([&](SubFileDescriptor *p) {
        if (CheckFileLength(p->acDirectory, p->acFileName, p->u32FileLen) != 0) {
            LOG_UU(IVRA_LOG_ERR, "%s", p->acFileName);
            return;
        }
        // "R2" is appended as 02 52 32.
        list.push_back(p->u8VersionLen);
        list.insert(list.end(), p->acVersion, p->acVersion + p->u8VersionLen);
        ++u8Count;
    });
    return true;
}

// Works in two halves. Up to ClearUpdateDir it only reads and checks, so a refusal there leaves
// the work folder and the loaded description alone; after it the old package is gone whatever the
// result. On a non-zero return answer is not filled, and ProcMsg builds one from the code.
u16 RequestPackage(const MsgHead *pstMsg, std::vector<u8> &answer)
{
    CSysMaintainManager *pManager = SysMaintain_GetManager();
    if (pManager == nullptr) {
        return USB_UPD_ERR_NO_PACKAGE;
    }
    u8 u8Busy = 0;
    pManager->IsUpdateBusy(&u8Busy);
    if (u8Busy != 0) {
        LOG_UU(IVRA_LOG_ERR, "update state = %d", static_cast<int>(pManager->GetReportedState()));
        return USB_UPD_ERR_RUNNING;
    }
    CPayloadReader rd(pstMsg);
    std::string dir;
    std::string name;
    // The name stands behind the folder in the payload, so it is read only when the folder was
    // read.
    const bool bRead = ReadText(rd, dir) && ReadText(rd, name);
    LOG_UU(IVRA_LOG_ERR, "Path = %s, Name = %s", dir.c_str(), name.c_str());
    /* on a stick, named plainly: a refused request changes nothing */
    if (!bRead || !SysMaintain_PlainFolder(dir.c_str(), USB_UPD_ROOT, false)) {
        return USB_UPD_ERR_BAD_PACKAGE;
    }
    // "/mnt/usb/a/" becomes "/mnt/usb/a", so joining the name below does not double the slash.
    while (dir.size() > 1 && dir.back() == '/') {
        dir.pop_back();
    }
    const std::string archive = dir + "/" + name;
    const bool bArchive = GetArchiveKind(name.c_str()) != PKG_KIND_NONE;
    struct stat st;
    // Lstat looks at the entry itself, so a link is not a regular file here even when it points to
    // one. The check is for archive names only; another name skips it and goes on with an emptied
    // folder.
    if (bArchive && (!SysMaintain_PlainName(name.c_str()) || BRD_Lstat(archive.c_str(), &st) != 0 ||
                     !S_ISREG(st.st_mode))) {
        return USB_UPD_ERR_BAD_PACKAGE;
    }
    ClearUpdateDir(pManager);
    if (bArchive) {
        const u16 u16Unpack = UnpackUsbPackage(archive);
        if (u16Unpack != 0) {
            LOG_UU(IVRA_LOG_ERR, "%d", u16Unpack);
            // A failed unpack may have left part of the package behind, so the folder is emptied a
            // second time.
            ClearUpdateDir(pManager);
            return u16Unpack;
        }
    } else {
        LOG_UU(IVRA_LOG_ERR, "PktName[%s] is not exist!", name.c_str());
    }
    LOG_UU(IVRA_LOG_ERR, "%s", (FileExists(PACKAGE_WORK_DIR, PKG_UPDATE_SCRIPT) == 0) ? "find sh" : "No update.sh!");
    // The result is kept and looked at only after the list: when the load fails and there are no
    // sub files either, the answer is 18, not 16.
    const u16 u16Load = pManager->LoadPackageDescription(PACKAGE_WORK_DIR, PACKAGE_CONFIG_NAME);
    std::vector<u8> list;
    u8 u8Count = 0;
    if (!BuildVersionList(pManager->Package().SubFiles(), list, u8Count)) {
        return USB_UPD_ERR_NO_LIST;
    }
    if (u16Load != 0) {
        return USB_UPD_ERR_NO_PACKAGE;
    }
    const char *pszBig = pManager->Package().GetBigVersion();
    // The length is bounded by the field's size, so a version that fills it without a terminator
    // is not read past its end.
    const u8 u8BigLen = static_cast<u8>(strnlen(pszBig, PACKAGE_TEXT_LEN));
    // The first two bytes are the result 0. The count includes the big version, so two sub files
    // that are there give 3.
    answer = {0, 0, static_cast<u8>(u8Count + 1u), u8BigLen};
    answer.insert(answer.end(), pszBig, pszBig + u8BigLen);
    answer.insert(answer.end(), list.begin(), list.end());
    return 0;
}

}  // namespace

CUsbUpdate *CUsbUpdate::GetInstance()
{
    // Made on the first call and kept for the life of the process. Without memory it is null and
    // stays null, since the initialiser runs only once.
    static CUsbUpdate *s_pInstance = new (std::nothrow) CUsbUpdate;
    return s_pInstance;
}

// Another message type, or null, returns 0 without an answer. For the start request the result
// travels in the answer, so a refused package also returns 0 here; 1 means that no answer could be
// allocated.
u16 CUsbUpdate::ProcMsg(const MsgHead *pstMsg)
{
    if (pstMsg == nullptr || pstMsg->u16MsgType != IVRA_MSG_UPD_USB_START) {
        return 0;
    }
    std::vector<u8> answer;
    const u16 u16Result = RequestPackage(pstMsg, answer);
    if (u16Result != 0) {
        // A failure is answered with its code alone, low byte first: 19 goes out as 13 00. The
        // answer is therefore never empty when it is copied below.
        answer = {static_cast<u8>(u16Result), static_cast<u8>(u16Result >> 8)};
    }
    // The answer repeats the request's type and sequence number, by which the sender can match it
    // to its request.
    MsgHead *pstAnswer =
        IVRA_MsgAlloc(IVRA_MODULE_SYS_MAINTAIN, pstMsg->u16MsgType, pstMsg->u16Sequence, static_cast<u16>(answer.size()));
    if (pstAnswer == nullptr) {
        return 1;
    }
    memcpy(IVRA_MsgPayload(pstAnswer), answer.data(), answer.size());
    IVRA_TraceSendMsg(pstAnswer, static_cast<u16>(answer.size()), __FILE__, __LINE__);
    // Once posted, the message belongs to the receiver and must not be touched; only when the post
    // fails is it still ours to free.
    if (IVRA_MsgPost(pstMsg->u16SrcModule, pstAnswer, 1) != 0) {
        IVRA_MsgFree(pstAnswer);
    }
    return 0;
}

u16 UsbUpdate_Register(void)
{
    // Registers a function instead of the object, so the instance is made when that function is
    // first called.
    return SysMaintain_SetNorthSource(NORTH_SOURCE_USB, []() -> CNorthSourceBase * { return CUsbUpdate::GetInstance(); });
}
