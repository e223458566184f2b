/* The USB source of update packages (see usb_update.h). */
#include "usb_update.h"

#include <cstring>
#include <new>
#include <string>

#include <sys/stat.h>

#include "board.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_payload_reader.h"
#include "ivra_sys_maintain.h"
#include "ivra_sys_maintain_mgr.h"
#include "web_update.h"

#define LOG_UU(level, ...) IVRA_LOG(IVRA_MODULE_SYS_MAINTAIN, (level), __VA_ARGS__)

namespace {

/* A text of the request; false when the payload is short. */
bool ReadText(CPayloadReader &rd, std::string &text)
{
    u8 u8Len = 0;
    if (!rd.GetU8(&u8Len)) {
        return false;
    }
    const u8 *pu8 = rd.Take(u8Len);
    if (pu8 == nullptr) {
        return false;
    }
    text.assign(reinterpret_cast<const char *>(pu8), u8Len);
    return text.find('\0') == std::string::npos;
}

u16 Verdict(const std::string &dir, const std::string &name)
{
    CSysMaintainManager *pManager = SysMaintain_GetManager();
    i32 i32State = SYS_UPDATE_NO_TASK;
    if (pManager != nullptr && pManager->GetUpdateState(&i32State, nullptr) == 0 && i32State == SYS_UPDATE_RUNNING) {
        return USB_UPD_ERR_RUNNING;
    }
    if (name.find(".tar.gz") == std::string::npos && name.find(".zip") == std::string::npos) {
        return USB_UPD_ERR_BAD_PACKAGE;
    }
    std::string path;
    std::string folder(dir);
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    if (folder.compare(0, 8, "/mnt/usb") != 0 || !SysMaintain_ArchivePath(folder.c_str(), name.c_str(), path)) {
        return USB_UPD_ERR_NO_PACKAGE;
    }
    struct stat st;
    if (BRD_Lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return USB_UPD_ERR_NO_PACKAGE;
    }
    return (static_cast<u64>(st.st_size) > USB_UPD_PACKAGE_MAX) ? USB_UPD_ERR_BAD_PACKAGE : 0;
}

}  // namespace

CUsbUpdate *CUsbUpdate::GetInstance()
{
    static CUsbUpdate *s_pInstance = new (std::nothrow) CUsbUpdate;
    return s_pInstance;
}

u16 CUsbUpdate::ProcMsg(const MsgHead *pstMsg)
{
    if (pstMsg == nullptr || pstMsg->u16MsgType != IVRA_MSG_UPD_USB_START) {
        return 1;
    }
    CPayloadReader rd(pstMsg);
    std::string dir;
    std::string name;
    const u16 u16Result = (ReadText(rd, dir) && ReadText(rd, name)) ? Verdict(dir, name) : USB_UPD_ERR_NO_PACKAGE;
    LOG_UU(IVRA_LOG_ERR, "usb package %d", u16Result);
    MsgHead *pstAnswer = IVRA_MsgAlloc(IVRA_MODULE_SYS_MAINTAIN, pstMsg->u16MsgType, pstMsg->u16Sequence, 3);
    if (pstAnswer == nullptr) {
        return 1;
    }
    u8 *pu8 = IVRA_MsgPayload(pstAnswer);
    pu8[0] = static_cast<u8>(u16Result);
    pu8[1] = static_cast<u8>(u16Result >> 8);
    pu8[2] = 0;   /* no files: nothing is unpacked here */
    IVRA_TraceSendMsg(pstAnswer, 3, __FILE__, __LINE__);
    if (IVRA_MsgPost(pstMsg->u16SrcModule, pstAnswer, 1) != 0) {
        IVRA_MsgFree(pstAnswer);
    }
    return 0;
}

u16 UsbUpdate_Register(void)
{
    return SysMaintain_SetNorthSource(NORTH_SOURCE_USB, []() -> CNorthSourceBase * { return CUsbUpdate::GetInstance(); });
}
