/*
 * Fuzz target: what reaches the services that move files for the NMS from
 * outside. An input is a run of steps {u8 kind; u8 length; bytes}: the NMS's
 * commands (0x0701, 0x040A, 0x0407, 0x040E), type-51, type-4 and agent
 * (64, 65) session starts with the bytes as their parameters, the sessions'
 * data, end and control commands, the answers of the fault manager (0x0A01),
 * of module 5 (0x714, 0x716, 0x717) and of the logic plug-in (0x0E08,
 * 0x0E07) to the newest request of their type, and runs of ticks. Whatever
 * they hold, the unit's frames keep their layouts: log offers of 16 or 28
 * data bytes, software frames of their sizes with a percentage up to 100,
 * and file requests only for plain names of at most 32 characters.
 */
#include "bin_service_fuzz_support.h"

#include "bin_general_file_transfer_agent.h"
#include "bin_log_service.h"
#include "bin_software_manager.h"
#include "fuzz_records.h"

using namespace binfuzz;

namespace {

constexpr u16 kOwners[] = {IVRA_MODULE_SYS_MAINTAIN, IVRA_MODULE_FAULT, IVRA_MODULE_PLC};
const BinFileKindEntry kKinds[2] = {{IVRA_MODULE_PLC, 65, 0, 1800}, {IVRA_MODULE_PLC, 64, 1, 1800}};
constexpr u16 kApp = 0x0102;

bool SetUpOwners()
{
    if (!SetUp()) {
        return false;
    }
    u32 u32Task = 0;
    if (QTA_TaskCreate("OWNERS", &u32Task, Idle, 20, 0, 0, nullptr) != 0) {
        return false;
    }
    for (u16 u16Module : kOwners) {
        if (IVRA_MsgModuleReg(u16Module, u32Task, 0x1, 256) != 0) {
            return false;
        }
    }
    return true;
}

/* The newest request of each type at the owners, by type. */
struct Pending {
    u16 u16Path = 0, u16Start = 0, u16State = 0, u16Export = 0, u16Agent = 0, u16Import = 0;
};

void TakeOwners(Pending *pst)
{
    for (u16 u16Module : kOwners) {
        MsgHead *pstMsg = nullptr;
        while (IVRA_MsgRecv(u16Module, &pstMsg, 0) == 0 && pstMsg != nullptr) {
            const u16 u16Seq = pstMsg->u16Sequence;
            switch (pstMsg->u16MsgType) {
            case IVRA_MSG_UPD_BIN_PATH: pst->u16Path = u16Seq; break;
            case IVRA_MSG_UPD_BIN_START: pst->u16Start = u16Seq; break;
            case IVRA_MSG_UPD_BIN_STATE: pst->u16State = u16Seq; break;
            case IVRA_MSG_FAULT_ONECLICK_EXPORT: pst->u16Export = u16Seq; break;
            case IVRA_MSG_FILE_AGENT_REQ: pst->u16Agent = u16Seq; break;
            case IVRA_MSG_PLC_IMPORT: pst->u16Import = u16Seq; break;
            default: break;
            }
            IVRA_MsgFree(pstMsg);
            pstMsg = nullptr;
        }
    }
}

bool PlainName(const u8 *p, size_t n)
{
    if (n == 0 || n > BIN_SW_NAME_MAX || p[0] == '.') {
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        const u8 c = p[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
              c == '-')) {
            return false;
        }
    }
    return true;
}

/* The unit's frames checked; the word of the newest block request of each session kept. */
void CheckFrames(u16 *pu16BlockWord)
{
    MsgHead *pstMsg = nullptr;
    while (IVRA_MsgRecv(kTcp, &pstMsg, 0) == 0 && pstMsg != nullptr) {
        const u8 *p = IVRA_MsgPayload(pstMsg);
        const size_t uLen = pstMsg->u16PayloadLen;
        if (pstMsg->u16MsgType == IVRA_MSG_PORT_SEND && uLen >= 10) {
            const u16 u16Cmd = static_cast<u16>((p[4] << 8) | p[5]);
            const u16 u16Word = static_cast<u16>((p[6] << 8) | p[7]);
            const u8 *pu8Data = p + 8;
            const size_t uData = uLen - 10;
            bool bOk = true;
            switch (u16Cmd) {
            case BIN_CMD_LOG_REQUEST:
            case BIN_CMD_LOG_DAILY: bOk = (uData == 16 && pu8Data[15] == 0) || (uData == 28 && pu8Data[15] == 1); break;
            case BIN_CMD_SW_DOWNLOAD: bOk = uData == 3; break;
            case BIN_CMD_SW_ACTIVATE: bOk = uData == 5; break;
            case BIN_CMD_SW_PROGRESS: bOk = uData == 4 && pu8Data[3] <= 100; break;
            case BIN_CMD_SW_RESULT: bOk = uData == 4; break;
            case BIN_CMD_SW_FILE_REQ: bOk = uData >= 3 && uData == 3u + pu8Data[2] && PlainName(pu8Data + 3, pu8Data[2]); break;
            case BIN_CMD_FT_DATA_REQ:
                if (uData >= 2) {
                    pu16BlockWord[pu8Data[1] & 3] = u16Word;
                }
                break;
            default: break;
            }
            if (!bOk) {
                __builtin_trap();
            }
        }
        IVRA_MsgFree(pstMsg);
        pstMsg = nullptr;
    }
}

void Answer(CBinFrame *pCore, u16 u16From, u16 u16Type, u16 *pu16Seq, const u8 *pu8, size_t uLen)
{
    if (*pu16Seq != 0) {
        Deliver(pCore, u16From, u16Type, *pu16Seq, pu8, uLen);
        *pu16Seq = 0;
    }
}

/* A session start 0x0B07 {app, type, compress 0, sid, parameter length, parameters}. */
void StartSession(CBinFrame *pCore, u8 u8Type, u16 u16Sid, const u8 *pu8, size_t uLen)
{
    std::vector<u8> d = {static_cast<u8>(kApp >> 8), static_cast<u8>(kApp), u8Type, 0, static_cast<u8>(u16Sid >> 8),
                         static_cast<u8>(u16Sid), static_cast<u8>(uLen >> 8), static_cast<u8>(uLen)};
    d.insert(d.end(), pu8, pu8 + uLen);
    Command(pCore, BIN_CMD_FT_START_IN, 0x0B07, d.data(), d.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *pData, size_t uSize)
{
    static const bool s_bReady = SetUpOwners();
    if (!s_bReady || uSize > 4096) {
        return 0;
    }
    Unit unit;
    if (!unit.Start()) {
        return 0;
    }
    CBinFrame *pCore = &unit.m_core;
    /* the product's in-band limit and, by the first byte, the log service's hold option */
    BinPluginStartCfg stCfg = Cfg();
    stCfg.u32MaxInBandSize = 65536;
    stCfg.u16LogOption = (uSize > 0) ? (pData[0] >> 7) : 0;
    if (pCore->Prepare(&stCfg) != 0) {
        return 0;
    }
    (void)FileAgent_Register(pCore, kKinds, 2);
    (void)BinSoftwareManager_Register(pCore);
    (void)FileTransf_RegisterInBand();
    if (BinLogServiceInit(pCore) != 0 || CBinSoftwareManager::GetInstance()->Init(pCore) != 0 ||
        CFileTransferAgentMgr::GetInstance()->Init(pCore) != 0) {
        return 0;
    }
    Pending stPending;
    u16 au16BlockWord[4] = {};
    zevfuzz::FuzzRecords steps(pData, uSize);
    zevfuzz::FuzzRecord stStep;
    while (steps.Next(&stStep, 1)) {
        const u8 u8Kind = stStep.pu8Head[0];
        const u8 *pu8 = stStep.pu8Data;
        const size_t uLen = stStep.uLen;
        const u16 u16Sid = static_cast<u16>(0x0100 + (u8Kind >> 6));
        switch (u8Kind & 0x0F) {
        case 0: Command(pCore, BIN_CMD_LOG_REQUEST, 0x0701, pu8, uLen); break;
        case 1: Answer(pCore, IVRA_MODULE_FAULT, IVRA_MSG_FAULT_ONECLICK_EXPORT, &stPending.u16Export, pu8, uLen); break;
        case 2: StartSession(pCore, BIN_FILE_TYPE_LOG, u16Sid, pu8, uLen); break;
        case 3: Command(pCore, BIN_CMD_SW_DOWNLOAD, 0x040A, pu8, uLen); break;
        case 4: Command(pCore, BIN_CMD_SW_ACTIVATE, 0x0407, pu8, uLen); break;
        case 5: Command(pCore, BIN_CMD_SW_RESULT, 0x040E, pu8, uLen); break;
        case 6: Answer(pCore, IVRA_MODULE_SYS_MAINTAIN, IVRA_MSG_UPD_BIN_PATH, &stPending.u16Path, pu8, uLen); break;
        case 7: Answer(pCore, IVRA_MODULE_SYS_MAINTAIN, IVRA_MSG_UPD_BIN_START, &stPending.u16Start, pu8, uLen); break;
        case 8: Answer(pCore, IVRA_MODULE_SYS_MAINTAIN, IVRA_MSG_UPD_BIN_STATE, &stPending.u16State, pu8, uLen); break;
        case 9: StartSession(pCore, BIN_FILE_TYPE_SW, u16Sid, pu8, uLen); break;
        case 10: StartSession(pCore, (u8Kind & 0x10) != 0 ? 64 : 65, u16Sid, pu8, uLen); break;
        case 11:
            Answer(pCore, IVRA_MODULE_PLC, IVRA_MSG_FILE_AGENT_REQ, &stPending.u16Agent, pu8, uLen);
            Answer(pCore, IVRA_MODULE_PLC, IVRA_MSG_PLC_IMPORT, &stPending.u16Import, pu8, uLen);
            break;
        case 12: {
            /* a block of a download, the input byte after the length its last flag */
            std::vector<u8> d = {static_cast<u8>(u16Sid >> 8), static_cast<u8>(u16Sid), 0, static_cast<u8>(uLen >> 8),
                                 static_cast<u8>(uLen)};
            d.insert(d.end(), pu8, pu8 + uLen);
            d.push_back(static_cast<u8>(uLen & 1));
            Command(pCore, BIN_CMD_FT_DATA_BLOCK, au16BlockWord[u16Sid & 3], d.data(), d.size());
            break;
        }
        case 13: {
            /* the end acknowledged, then a block request of an upload from the bytes' offset */
            const u8 au8Ack[] = {static_cast<u8>(kApp >> 8), static_cast<u8>(kApp), uLen > 0 ? pu8[0] : u8(0),
                                 static_cast<u8>(u16Sid >> 8), static_cast<u8>(u16Sid), 0};
            Command(pCore, BIN_CMD_FT_END, 0x0B04, au8Ack, sizeof(au8Ack));
            const u8 au8Req[] = {static_cast<u8>(u16Sid >> 8), static_cast<u8>(u16Sid), 0x03, 0xE8, 0, 0,
                                 0, static_cast<u8>(uLen), static_cast<u8>(uLen > 1 ? pu8[1] & 1 : 0)};
            Command(pCore, BIN_CMD_FT_DATA_REQ, 0x0B05, au8Req, sizeof(au8Req));
            break;
        }
        case 14: {
            static const u16 kControls[] = {BIN_CMD_FT_SUSPEND, BIN_CMD_FT_RESUME, BIN_CMD_FT_ABORT};
            const u8 au8Ctl[] = {static_cast<u8>(kApp >> 8), static_cast<u8>(kApp), uLen > 0 ? pu8[0] : u8(4)};
            Command(pCore, kControls[(u8Kind >> 4) % 3], 0x0B02, au8Ctl, sizeof(au8Ctl));
            break;
        }
        default:
            /* ticks: the length in tens, the NMS's keep-alive holding the link up */
            for (size_t i = 0; i < uLen * 10; ++i) {
                pCore->OnTimer();
                if (i % 1000 == 999) {
                    Command(pCore, BIN_CMD_KEEP_ALIVE, 1, nullptr, 0);
                }
            }
            break;
        }
        TakeOwners(&stPending);
        CheckFrames(au16BlockWord);
        DrainAll();
    }
    CFileTransfSessionMgr::GetInstance()->DeleteAll();
    return 0;
}
