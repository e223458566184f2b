/* The binary-protocol package source (see bin_update.h). */
#include "bin_update.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_payload_reader.h"
#include "ivra_sys_maintain.h"
#include "ivra_sys_maintain_mgr.h"
#include "package_check.h"
#include "package_description.h"
#include "package_files.h"
#include "qta.h"

/* The source's own lines go under module 28, the manager's side of them under module 5. */
#define LOG_BIN(level, ...) IVRA_LOG(IVRA_MODULE_BIN, (level), __VA_ARGS__)
#define LOG_BU(level, ...) IVRA_LOG(IVRA_MODULE_SYS_MAINTAIN, (level), __VA_ARGS__)

namespace {

constexpr char kFolderRoot[] = "/tmp";
constexpr u8 kStateNoTask = 3;    /* what the NMS reads for "no update task" */

/* A working buffer of the source's memory handle, given back at the end of its scope. */
class CBuffer {
public:
    // With handle 0 nothing is allocated and Get() returns null, the same as after a failed
    // allocation, so users need just one check.
    CBuffer(u32 u32Handle, u32 u32Size)
        : m_u32Handle(u32Handle),
          m_pu8(u32Handle != 0 ? static_cast<u8 *>(QTA_MemAlloc_F(u32Handle, 0, u32Size, __FILE__, __LINE__)) : nullptr)
    {
        // The handlers rely on the zero fill: it terminates texts copied into a buffer one byte
        // longer, and it leaves the result bytes at the head of an answer at 0.
        if (m_pu8 != nullptr) {
            memset(m_pu8, 0, u32Size);
        }
    }
    ~CBuffer()
    {
        if (m_pu8 != nullptr) {
            (void)QTA_MemFree_F(m_u32Handle, m_pu8, __FILE__, __LINE__);
        }
    }
    // A copy would hold the same pointer, and the block would be freed twice.
    CBuffer(const CBuffer &) = delete;
    CBuffer &operator=(const CBuffer &) = delete;
    u8 *Get() const { return m_pu8; }

private:
    u32 m_u32Handle;
    u8 *m_pu8;
};

/* Posts an answer of module 28 to the request's source: 0, or 1 (nothing sent). */
u16 Answer(const MsgHead *pstRequest, const u8 *pu8Payload, u32 u32Length)
{
    MsgHead *pstMsg =
        IVRA_MsgAlloc(IVRA_MODULE_BIN, pstRequest->u16MsgType, pstRequest->u16Sequence, static_cast<u16>(u32Length));
    if (pstMsg == nullptr) {
        LOG_BU(IVRA_LOG_ERR, "memerr");
        return 1;
    }
    if (u32Length > 0) {
        memcpy(IVRA_MsgPayload(pstMsg), pu8Payload, u32Length);
    }
    // Traced before the post, because afterwards the receiver may already have taken and freed the
    // message.
    IVRA_TraceSendMsg(pstMsg, static_cast<u16>(u32Length), __FILE__, __LINE__);
    if (IVRA_MsgPost(pstRequest->u16SrcModule, pstMsg, 1) != 0) {
        // A message that could not be posted still belongs to this function; after a successful
        // post it belongs to the receiver.
        IVRA_MsgFree(pstMsg);
        return 1;
    }
    return 0;
}

u16 AnswerRefused(const MsgHead *pstRequest)
{
    // Result 1 as a little-endian u16, then a sub file count of 0.
    static const u8 s_au8Refused[3] = {1, 0, 0};
    return Answer(pstRequest, s_au8Refused, sizeof(s_au8Refused));
}

u16 AnswerStart(const MsgHead *pstRequest, u16 u16Result, u16 u16Task)
{
    // Low byte first: result 1 and task 0x0102 become 01 00 02 01.
    const u8 au8[4] = {static_cast<u8>(u16Result), static_cast<u8>(u16Result >> 8), static_cast<u8>(u16Task),
                       static_cast<u8>(u16Task >> 8)};
    return Answer(pstRequest, au8, sizeof(au8));
}

/* An update runs, or the unit's own finished update waits for its restart. */
bool ManagerBusy(CSysMaintainManager *pManager)
{
    // Preset because the call's return value is ignored: if it leaves the state untouched, the
    // manager counts as idle.
    i32 i32State = SYS_UPDATE_NO_TASK;
    (void)pManager->GetUpdateState(&i32State, nullptr);
    return i32State == SYS_UPDATE_RUNNING || i32State == SYS_UPDATE_UNIT_DONE;
}

/* The loaded package's folder holds up for a start: config.txt signed, every listed file with its
 * digest, the sub files and the scripts among the listed ones. */
bool PackageHoldsUp(CPackageDescription &package)
{
    if (package.GetNotLoaded() != 0) {
        LOG_BU(IVRA_LOG_ERR, "no package");
        return false;
    }
    // Holds pointers into the package's own descriptors, not copies of the names, so the
    // description must not be reloaded before the check below is done.
    std::vector<const char *> used = {PKG_UPDATE_SCRIPT, "bsp_update.sh"};
    package.SubFiles().ForEach([&used](SubFileDescriptor *p) { used.push_back(p->acFileName); });
    return PackageCheck_VerifyShared(package.GetDirectory(), true, used.data(), used.size()) == 0;
}

}  // namespace

CBinUpdate::CBinUpdate()
{
    if (QTA_HandleInitialize("Bin_UPDATE", &m_u32Handle) != QTA_OK) {
        // The object stays usable with handle 0: path requests are refused and downloads dropped
        // for want of a buffer, while the state and stop messages need none and still work.
        m_u32Handle = 0;
    }
}

CBinUpdate *CBinUpdate::GetInstance()
{
    // Built once, on the first call. If that allocation fails, the null pointer is kept and later
    // calls return it too, without another try.
    static CBinUpdate *s_pInstance = new (std::nothrow) CBinUpdate;
    return s_pInstance;
}

u16 CBinUpdate::ProcMsg(const MsgHead *pstMsg)
{
    if (pstMsg == nullptr) {
        return 1;
    }
    switch (pstMsg->u16MsgType) {
    case IVRA_MSG_UPD_BIN_PATH:
        return OnPath(pstMsg);
    case IVRA_MSG_UPD_BIN_DOWNLOAD:
        return OnDownload(pstMsg);
    case IVRA_MSG_UPD_BIN_START:
        return OnStart(pstMsg);
    case IVRA_MSG_UPD_BIN_STATE:
        return OnState(pstMsg);
    case IVRA_MSG_UPD_BIN_STOP:
        return OnStop(pstMsg);
    // An unknown type is ignored and does not count as an error.
    default:
        return 0;
    }
}

u16 CBinUpdate::OnPath(const MsgHead *pstMsg)
{
    CPayloadReader rd(pstMsg);
    u8 u8Len = 0;
    const u8 *pu8Path = rd.GetU8(&u8Len) ? rd.Take(u8Len) : nullptr;
    // A zero inside the path would end the C string early, so the folder that is checked would
    // differ from the counted length.
    if (pu8Path == nullptr || memchr(pu8Path, '\0', u8Len) != nullptr) {
        LOG_BIN(IVRA_LOG_ERR, "PLen!");
        return AnswerRefused(pstMsg);
    }
    LOG_BIN(IVRA_LOG_ERR, "PLen:%d", u8Len);
    // The sum is unsigned int, so a length of 255 gives 256 and does not wrap to 0. The extra byte
    // stays zero and ends the string for the log.
    CBuffer path(m_u32Handle, u8Len + 1u);
    if (path.Get() == nullptr) {
        return AnswerRefused(pstMsg);
    }
    memcpy(path.Get(), pu8Path, u8Len);
    LOG_BIN(IVRA_LOG_ERR, "Path:%s", reinterpret_cast<const char *>(path.Get()));
    /* the folder keeps its final '/' */
    const std::string dir = (u8Len > BIN_UPD_ARCHIVE_NAME_LEN)
                                ? std::string(reinterpret_cast<const char *>(path.Get()), u8Len - BIN_UPD_ARCHIVE_NAME_LEN)
                                : std::string();
    // "/tmp/ivra.tar.gz" has 16 characters, so the first 5, "/tmp/", remain. A path of 11
    // characters or fewer leaves an empty folder.
    LOG_BIN(IVRA_LOG_ERR, "Path:%s", dir.c_str());
    CSysMaintainManager *pManager = SysMaintain_GetManager();
    if (pManager == nullptr) {
        return AnswerRefused(pstMsg);
    }
    // Has to come before the load below, which changes the package held by the same manager that
    // runs the update.
    if (ManagerBusy(pManager)) {
        LOG_BU(IVRA_LOG_ERR, "Err");
        return AnswerRefused(pstMsg);
    }
    /* a folder the description can name, beneath /tmp; a description signed by the maker */
    if (dir.size() > PACKAGE_TEXT_LEN || !SysMaintain_PlainFolder(dir.c_str(), kFolderRoot, true) ||
        PackageCheck_VerifyShared(dir.c_str(), false, nullptr, 0) != 0 ||
        pManager->LoadPackageDescription(dir.c_str(), PACKAGE_CONFIG_NAME) != 0) {
        // The checks stop at the first failure, so their order matters: length and location of the
        // folder first, then the signature, and only then is the description loaded into the
        // manager.
        LOG_BIN(IVRA_LOG_ERR, "Err");
        return AnswerRefused(pstMsg);
    }
    const CFileDescriptorList &files = pManager->Package().SubFiles();
    const u16 u16Count = files.Count();
    if (u16Count == 0) {
        LOG_BIN(IVRA_LOG_ERR, "!");
        return AnswerRefused(pstMsg);
    }
    u32 u32ListLen = 0;
    // An entry takes 4 bytes plus its name: "rect.bin" and "app.bin" give 12 + 11 = 23, and with
    // the head of 3 the answer is 26 bytes long.
    files.ForEach([&u32ListLen](SubFileDescriptor *p) { u32ListLen += 4u + static_cast<u32>(strlen(p->acFileName)); });
    CBuffer answer(m_u32Handle, u32ListLen + 3u);
    if (answer.Get() == nullptr) {
        LOG_BIN(IVRA_LOG_ERR, "%d", u16Count);
        return AnswerRefused(pstMsg);
    }
    // Entries start behind the head. Its two result bytes keep the zero of the buffer, which means
    // ready, and the third receives the count further down.
    u8 *pu8At = answer.Get() + 3;
    // Has to write exactly what the sum above counted, since the buffer has no room beyond it.
    // Type 8, file type 176 and "rect.bin" become 08 00 B0 08 and the eight characters.
    files.ForEach([&pu8At](SubFileDescriptor *p) {
        const u8 u8Name = static_cast<u8>(strlen(p->acFileName));
        pu8At[0] = static_cast<u8>(p->u16EquipTypeId);
        pu8At[1] = static_cast<u8>(p->u16EquipTypeId >> 8);
        pu8At[2] = p->u8FileType;
        pu8At[3] = u8Name;
        memcpy(pu8At + 4, p->acFileName, u8Name);
        pu8At += 4u + u8Name;
        LOG_BU(IVRA_LOG_ERR, "%d %d %d %s", p->u16EquipTypeId, p->u8FileType, u8Name, p->acFileName);
    });
    answer.Get()[2] = static_cast<u8>(u16Count);
    LOG_BIN(IVRA_LOG_ERR, "FileNum:%d,%d,0x%x", u16Count, static_cast<int>(u32ListLen), 0u);
    const u16 u16Ret = Answer(pstMsg, answer.Get(), u32ListLen + 3u);
    LOG_BIN(IVRA_LOG_ERR, "ret:%d,%d", 0, u16Count);
    return u16Ret;
}

u16 CBinUpdate::OnDownload(const MsgHead *pstMsg)
{
    CPayloadReader rd(pstMsg);
    u16 u16State = 0;
    u8 u8Len = 0;
    // Take is reached only when both fields could be read, so u8Len is never used unset. A short
    // request ends here without an answer.
    const u8 *pu8Text = (rd.GetU16(&u16State) && rd.GetU8(&u8Len)) ? rd.Take(u8Len) : nullptr;
    if (pu8Text == nullptr) {
        return 1;
    }
    CBuffer text(m_u32Handle, u8Len + 1u);
    CBuffer answer(m_u32Handle, u8Len + 3u);
    if (text.Get() == nullptr || answer.Get() == nullptr) {
        LOG_BIN(IVRA_LOG_ERR, "Err");
        return 1;
    }
    memcpy(text.Get(), pu8Text, u8Len);
    // The download state is only logged; nothing in the source keeps it or acts on it.
    LOG_BIN(IVRA_LOG_ERR, "DldState:%d,%d,%s", u16State, u8Len, reinterpret_cast<const char *>(text.Get()));
    // The text "ok" is answered as 00 00 02 followed by its two characters.
    answer.Get()[2] = u8Len;
    memcpy(answer.Get() + 3, pu8Text, u8Len);
    return Answer(pstMsg, answer.Get(), u8Len + 3u);
}

u16 CBinUpdate::OnStart(const MsgHead *pstMsg)
{
    CPayloadReader rd(pstMsg);
    MaintainRequest stRequest = {};
    // The fields are read in the order they have on the wire, without a check after each one;
    // rd.Ok() below covers them together.
    stRequest.u16TaskId = rd.U16();
    stRequest.u8Operation = rd.U8();
    stRequest.u8Source = rd.U8();
    stRequest.u16EquipTypeId = rd.U16();
    stRequest.u16EquipId = rd.U16();
    stRequest.u8Count = rd.U8();
    // Kept aside because StartUpdateTask gets the request by pointer and puts the new task's id
    // into it.
    const u16 u16AskedTask = stRequest.u16TaskId;
    /* the fixed part and every entry it counts within the payload, else nothing changes */
    if (!rd.Ok() || !SysMaintain_TargetsFit(rd.Cursor(), rd.Left(), stRequest.u8Count)) {
        LOG_BIN(IVRA_LOG_ERR, "short %d", pstMsg->u16PayloadLen);
        return AnswerStart(pstMsg, 1, u16AskedTask);
    }
    CSysMaintainManager *pManager = SysMaintain_GetManager();
    // Freed when this function returns, so the entries handed over in the request are valid only
    // during the call of StartUpdateTask.
    CBuffer entries(m_u32Handle, pstMsg->u16PayloadLen + 3u);
    if (pManager == nullptr || entries.Get() == nullptr) {
        LOG_BU(IVRA_LOG_ERR, "memerr");
        return 1;
    }
    // Drops a permission to restart left by an earlier stop message. It comes after the length
    // check, so a short request leaves the flag alone, but it also applies when the start is
    // refused further down.
    pManager->SetUnitRebootFlag(0);
    LOG_BU(IVRA_LOG_ERR, "%d %d %d 0x%x 0x%x %d", stRequest.u16TaskId, stRequest.u8Operation, stRequest.u8Source,
           stRequest.u16EquipTypeId, stRequest.u16EquipId, stRequest.u8Count);
    // With a count of 0 or the value for all targets the entry pointer stays null and the length
    // 0, as set by the initializer.
    if (stRequest.u8Count != 0 && stRequest.u8Count != SYS_MAINTAIN_ALL_TARGETS) {
        memcpy(entries.Get(), rd.Cursor(), rd.Left());
        stRequest.pu8Entries = entries.Get();
        stRequest.u32EntriesLen = rd.Left();
    }
    // The path request had only the signature of config.txt checked; the files themselves are
    // checked here, just before use. If that fails, StartUpdateTask is not called and the answer
    // carries 1.
    const u16 u16Result = PackageHoldsUp(pManager->Package()) ? pManager->StartUpdateTask(&stRequest) : 1;
    return AnswerStart(pstMsg, u16Result, u16Result == 0 ? stRequest.u16TaskId : u16AskedTask);
}

u16 CBinUpdate::OnState(const MsgHead *pstMsg)
{
    CPayloadReader rd(pstMsg);
    const u8 *pu8 = rd.Take(3);
    CSysMaintainManager *pManager = SysMaintain_GetManager();
    if (pu8 == nullptr || pManager == nullptr) {
        return 1;
    }
    // Bytes 34 12 give 0x1234. The id is only logged and echoed: the state below is the manager's
    // overall one, whichever task was asked for.
    const u16 u16Task = static_cast<u16>(pu8[0] | (pu8[1] << 8));
    LOG_BIN(IVRA_LOG_INF, "TskID:%d,0x%x", u16Task, pu8[2]);
    i32 i32State = SYS_UPDATE_NO_TASK;
    u16 u16Progress = 0;
    (void)pManager->GetUpdateState(&i32State, &u16Progress);
    LOG_BIN(IVRA_LOG_INF, "TskID:%d,%d,%d,%d", u16Task, pu8[2], static_cast<int>(i32State), u16Progress);
    // States other than the two translated below go out with their own number.
    u8 u8State = static_cast<u8>(i32State);
    if (i32State == SYS_UPDATE_NO_TASK) {
        u8State = kStateNoTask;
    } else if (i32State == SYS_UPDATE_UNIT_DONE) {
        u8State = SYS_UPDATE_DONE;
    }
    // The first three bytes go back as received, so the requester can match the answer to its
    // question.
    const u8 au8[5] = {pu8[0], pu8[1], pu8[2], u8State, static_cast<u8>(u16Progress)};
    return Answer(pstMsg, au8, sizeof(au8));
}

u16 CBinUpdate::OnStop(const MsgHead *pstMsg)
{
    CPayloadReader rd(pstMsg);
    const u8 *pu8 = rd.Take(3);
    CSysMaintainManager *pManager = SysMaintain_GetManager();
    if (pu8 == nullptr || pManager == nullptr) {
        return 1;
    }
    // Applied whatever task id the message names; the id serves the log only.
    pManager->SetUnitRebootFlag(pu8[2]);
    LOG_BIN(IVRA_LOG_ERR, "TskID:%d,%d", pu8[0] | (pu8[1] << 8), pu8[2]);
    return 0;
}

u16 BinUpdate_Register(void)
{
    // Passes a function instead of the object, so registering does not build the source; that
    // happens when the function is first called. The lambda captures nothing, which lets it serve
    // as a plain function pointer.
    return SysMaintain_SetNorthSource(NORTH_SOURCE_BIN, []() -> CNorthSourceBase * { return CBinUpdate::GetInstance(); });
}
