/*
 * The binary-protocol package source of module 5, as far as the binary
 * plug-in's software download needs it today: it reads the descriptor
 * "config.txt" the NMS sent and lists its sub-packets, and it answers the
 * start and the state of an update task, which it only plays: nothing of a
 * package is run, moved or unpacked here (the signed-package update takes
 * its place, with the package check before anything runs).
 *
 *   0x714 {u8 n; path ending in "/config.txt"}
 *         -> {u16 result, 0 read, 1 refused or not readable; u8 N;
 *             N x {u16 EquipTypeID; u8 FileType; u8 n; FileName}}
 *   0x715 -                        (no answer)
 *   0x716 {u16 task id; u8 operation; u8 source; u16 type; u16 id; u8 count; ...}
 *         -> {u16 result, 0 started, 1 refused; u16 task id}
 *   0x717 {u16 task id; u8 byte}   -> {u16 task id; u8 byte; u8 state; u8 percent}:
 *         state 1 at the first two polls of a task, then 0 with 100 %;
 *         3 with 0 % without a task or after a stop
 *   0x719 {u16 task id; u8 value}  (no answer): the stop byte; non-zero ends the task
 *
 * Payloads little-endian; answers go to the request's source with its type
 * and sequence. A request shorter than its fields is refused (0x714, 0x716)
 * or dropped (0x717, 0x719).
 */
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
#include "north_source.h"
#include "package_description.h"

#define LOG_BU(level, ...) IVRA_LOG(IVRA_MODULE_SYS_MAINTAIN, (level), __VA_ARGS__)

namespace {

constexpr char kDescriptorTail[] = "/" PACKAGE_CONFIG_NAME;
constexpr u16 kStartHead = 9;          /* task id, operation, source, type, id, count */
constexpr u8 kPollsRunning = 2;
constexpr u8 kTaskNone = 3;

class CBinUpdate : public CNorthSourceBase {
public:
    static CBinUpdate *GetInstance()
    {
        static CBinUpdate *s_pInstance = new (std::nothrow) CBinUpdate;
        return s_pInstance;
    }
    u16 ProcMsg(const MsgHead *pstMsg) override
    {
        switch (pstMsg->u16MsgType) {
        case IVRA_MSG_UPD_BIN_PATH:
            return OnPath(pstMsg);
        case IVRA_MSG_UPD_BIN_START:
            return OnStart(pstMsg);
        case IVRA_MSG_UPD_BIN_STATE:
            return OnState(pstMsg);
        case IVRA_MSG_UPD_BIN_STOP:
            return OnStop(pstMsg);
        default:
            return 0;   /* 0x715: nothing is done with a downloaded package */
        }
    }

private:
    static void Answer(const MsgHead *pstRequest, const u8 *pu8Payload, size_t uLength)
    {
        MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_SYS_MAINTAIN, pstRequest->u16MsgType, pstRequest->u16Sequence,
                                        static_cast<u16>(uLength));
        if (pstMsg == nullptr) {
            LOG_BU(IVRA_LOG_ERR, "!");
            return;
        }
        memcpy(IVRA_MsgPayload(pstMsg), pu8Payload, uLength);
        IVRA_TraceSendMsg(pstMsg, static_cast<u16>(uLength), __FILE__, __LINE__);
        if (IVRA_MsgPost(pstRequest->u16SrcModule, pstMsg, 1) != 0) {
            IVRA_MsgFree(pstMsg);
        }
    }

    bool Busy() const
    {
        i32 i32State = SYS_UPDATE_NO_TASK;
        CSysMaintainManager *pManager = SysMaintain_GetManager();
        const bool bManagerRuns = pManager != nullptr && pManager->GetUpdateState(&i32State, nullptr) == 0 &&
                                  i32State == SYS_UPDATE_RUNNING;
        return m_bTaskRuns || bManagerRuns;
    }

    u16 OnPath(const MsgHead *pstMsg)
    {
        CPayloadReader rd(pstMsg);
        u8 u8Len = 0;
        const char *pcPath = rd.GetU8(&u8Len) ? reinterpret_cast<const char *>(rd.Take(u8Len)) : nullptr;
        const size_t uTail = sizeof(kDescriptorTail) - 1;
        std::vector<u8> out = {1, 0, 0};
        if (pcPath == nullptr || u8Len < uTail || memcmp(pcPath + u8Len - uTail, kDescriptorTail, uTail) != 0) {
            LOG_BU(IVRA_LOG_ERR, "BinPath !");
        } else if (Busy()) {
            LOG_BU(IVRA_LOG_ERR, "BinPath busy");
        } else {
            /* the package directory: the path less "/config.txt" */
            const std::string dir(pcPath, u8Len - uTail);
            if (m_clPackage.Load(dir.c_str(), PACKAGE_CONFIG_NAME) == 0) {
                out = {0, 0, 0};
                m_clPackage.SubFiles().ForEach([&](SubFileDescriptor *p) {
                    const u8 u8Name = static_cast<u8>(strlen(p->acFileName));
                    out.push_back(static_cast<u8>(p->u16EquipTypeId));
                    out.push_back(static_cast<u8>(p->u16EquipTypeId >> 8));
                    out.push_back(p->u8FileType);
                    out.push_back(u8Name);
                    out.insert(out.end(), p->acFileName, p->acFileName + u8Name);
                    ++out[2];
                });
            }
            LOG_BU(IVRA_LOG_ERR, "BinPath %s %d %d", dir.c_str(), out[0], out[2]);
        }
        Answer(pstMsg, out.data(), out.size());
        return 0;
    }

    u16 OnStart(const MsgHead *pstMsg)
    {
        m_u8Stop = 0;
        CPayloadReader rdTask(pstMsg);
        u16 u16Task = rdTask.U16();
        CPayloadReader rd(pstMsg);
        const u8 *pu8 = rd.Take(kStartHead);
        u16 u16Result = 1;
        if (pu8 != nullptr && pu8[8] != 0 && !Busy()) {
            if (++m_u16LastTask == 0) {
                m_u16LastTask = 1;
            }
            u16Task = m_u16LastTask;
            m_bTaskRuns = true;
            m_bTaskKnown = true;
            m_u8Polls = 0;
            u16Result = 0;
        }
        LOG_BU(IVRA_LOG_ERR, "BinStart %d %d", u16Result, u16Task);
        const u8 au8[4] = {static_cast<u8>(u16Result), static_cast<u8>(u16Result >> 8), static_cast<u8>(u16Task),
                           static_cast<u8>(u16Task >> 8)};
        Answer(pstMsg, au8, sizeof(au8));
        return 0;
    }

    u16 OnState(const MsgHead *pstMsg)
    {
        CPayloadReader rd(pstMsg);
        const u8 *pu8 = rd.Take(3);
        if (pu8 == nullptr) {
            return 1;
        }
        u8 u8State = kTaskNone;
        u8 u8Percent = 0;
        if (m_bTaskRuns && m_u8Polls < kPollsRunning) {
            u8State = 1;
            u8Percent = static_cast<u8>(100u * m_u8Polls / (kPollsRunning + 1u));
            ++m_u8Polls;
        } else if (m_bTaskKnown && m_u8Stop == 0) {
            m_bTaskRuns = false;
            u8State = 0;
            u8Percent = 100;
        }
        LOG_BU(IVRA_LOG_INF, "BinState %d %d %d", pu8[0] | (pu8[1] << 8), u8State, u8Percent);
        const u8 au8[5] = {pu8[0], pu8[1], pu8[2], u8State, u8Percent};
        Answer(pstMsg, au8, sizeof(au8));
        return 0;
    }

    u16 OnStop(const MsgHead *pstMsg)
    {
        CPayloadReader rd(pstMsg);
        const u8 *pu8 = rd.Take(3);
        if (pu8 == nullptr) {
            return 1;
        }
        m_u8Stop = pu8[2];
        if (m_u8Stop != 0) {
            m_bTaskRuns = false;
        }
        LOG_BU(IVRA_LOG_ERR, "BinStop %d %d", pu8[0] | (pu8[1] << 8), m_u8Stop);
        return 0;
    }

    CPackageDescription m_clPackage;
    u16 m_u16LastTask = 0;
    u8 m_u8Polls = 0;
    u8 m_u8Stop = 0;
    bool m_bTaskRuns = false;
    bool m_bTaskKnown = false;
};

}  // namespace

u16 BinUpdate_Register(void)
{
    return SysMaintain_SetNorthSource(NORTH_SOURCE_BIN, []() -> CNorthSourceBase * { return CBinUpdate::GetInstance(); });
}
