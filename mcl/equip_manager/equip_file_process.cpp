/*
 * The file service of module 1: the five requests, their answers and the
 * move of one file.
 */
#include "equip_file_process.h"

#include <cstring>
#include <new>

#include "board.h"
#include "equip_file_util.h"
#include "equip_mem.h"
#include "equip_msg_process.h"
#include "equip_msg_util.h"
#include "equip_result.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"

namespace {

#define EQM_LOG_ERR(...) IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, __VA_ARGS__)

constexpr u16 kOk = 0;
constexpr u16 kFailed = 1;
constexpr u16 kShort = 2;
constexpr u32 kChunkHead = 6;      /* u32 offset; u16 length */

CEquipFileProcess *g_pFileProcess = nullptr;

/* A path as it travels: its L bytes in place and, when it passes, its canonical form. */
struct RequestPath {
    u8 u8Len = 0;
    const u8 *pu8Bytes = nullptr;
    bool bAllowed = false;
    bool bChangeable = false;   /* allowed, and outside the unit's own settings files */
    char szPath[EQM_PATH_BUF] = {0};
};

constexpr char kOwnSettingsDir[] = "/home/sys_cfg/";

/* Whether the L bytes are one non-empty text followed only by zero bytes
 * (senders pad fixed-width name fields with more than one). */
bool IsPaddedText(const u8 *pu8Bytes, u8 u8Len)
{
    const void *pEnd = memchr(pu8Bytes, '\0', u8Len);
    if (pEnd == nullptr || pEnd == pu8Bytes) {
        return false;
    }
    for (const u8 *p = static_cast<const u8 *>(pEnd); p < pu8Bytes + u8Len; ++p) {
        if (*p != 0) {
            return false;
        }
    }
    return true;
}

/* Reads u8 L and L bytes; false when they are not in the payload (then the
 * path is echoed empty). A path that is there but is not one text followed
 * only by zero bytes, or does not lie within the areas, is kept for the echo
 * and marked refused. */
bool TakePath(CPayloadReader *pReader, RequestPath *pstPath)
{
    *pstPath = RequestPath{};
    u8 u8Len = 0;
    if (!pReader->GetU8(&u8Len)) {
        return false;
    }
    const u8 *pu8Bytes = pReader->Take(u8Len);
    if (pu8Bytes == nullptr) {
        return false;
    }
    pstPath->u8Len = u8Len;
    pstPath->pu8Bytes = pu8Bytes;
    if (u8Len < 2 || !IsPaddedText(pu8Bytes, u8Len)) {
        return true;
    }
    pstPath->bAllowed = EquipConfinePath(reinterpret_cast<const char *>(pu8Bytes), EQM_AREAS_FILE_SERVICE, false,
                                         pstPath->szPath, sizeof(pstPath->szPath)) == 0;
    pstPath->bChangeable =
        pstPath->bAllowed && strncmp(pstPath->szPath, kOwnSettingsDir, sizeof(kOwnSettingsDir) - 1) != 0;
    return true;
}


}  // namespace

CEquipFileProcess *CEquipFileProcess::GetInstance()
{
    if (g_pFileProcess == nullptr) {
        g_pFileProcess = new CEquipFileProcess;
    }
    return g_pFileProcess;
}

u16 EquipFileMsgHook(const MsgHead *pstMsg)
{
    CEquipFileProcess *pService = CEquipFileProcess::GetInstance();
    return (pService != nullptr) ? pService->ProcMsg(pstMsg) : 1;
}

u16 EquipFileProcessInit(void)
{
    CEquipFileProcess *pService = CEquipFileProcess::GetInstance();
    if (pService == nullptr) {
        return 1;
    }
    (void)pService->Init();
    return 0;
}

u16 CEquipFileProcess::Init() { return SetEquipFileMsgHook(EquipFileMsgHook); }

u16 CEquipFileProcess::ProcMsg(const MsgHead *pstMsg)
{
    if (pstMsg == nullptr) {
        return 0;
    }
    IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_DBG, "mt%#x:0x%x", pstMsg->u16SrcModule, pstMsg->u16MsgType);
    switch (pstMsg->u16MsgType) {
        case IVRA_MSG_EQ_PLUGIN_CREATE_FILE: (void)ProcCreateFile(pstMsg); break;
        case IVRA_MSG_EQ_PLUGIN_DELETE_FILE: (void)ProcDeleteFile(pstMsg); break;
        case IVRA_MSG_EQ_PLUGIN_WRITE_FILE: (void)ProcWriteFile(pstMsg); break;
        case IVRA_MSG_EQ_PLUGIN_READ_FILE: (void)ProcReadFile(pstMsg); break;
        case IVRA_MSG_EQ_PLUGIN_MOVE_FILE: (void)ProcMoveFiles(pstMsg); break;
        default: break;
    }
    return 0;
}

u16 CEquipFileProcess::SendFileAnswer(u16 u16Result, u8 u8PathLen, const u8 *pu8Path, u16 u16DstModule,
                                      u16 u16MsgType, u16 u16Sequence)
{
    MsgHead *pstAnswer = IVRA_MsgAlloc(IVRA_MODULE_EQUIP_MANAGER, u16MsgType, u16Sequence, u8PathLen + 3u);
    if (pstAnswer == nullptr) {
        return 1;
    }
    u8 *pu8At = IVRA_MsgPayload(pstAnswer);
    IVRA_PutU16LE(u16Result, &pu8At);
    *pu8At++ = u8PathLen;
    if (u8PathLen != 0) {
        memcpy(pu8At, pu8Path, u8PathLen);
    }
    IVRA_TraceSendMsg(pstAnswer, pstAnswer->u16PayloadLen, __FILE__, __LINE__);
    return (EquipPostMsg(u16DstModule, pstAnswer) == 0) ? 0 : 1;
}

/* ---- 0x0151 ---- */

u16 CEquipFileProcess::ProcCreateFile(const MsgHead *pstMsg)
{
    CPayloadReader reader(pstMsg);
    RequestPath stPath;
    (void)TakePath(&reader, &stPath);
    u16 u16Result = EQM_FILE_REFUSED;
    if (stPath.bChangeable) {
        FILE *pFile = EquipOpenFile(stPath.szPath, "a+");
        u16Result = (pFile != nullptr) ? kOk : kFailed;
        if (pFile != nullptr) {
            fclose(pFile);
        }
    }
    return SendFileAnswer(u16Result, stPath.u8Len, stPath.pu8Bytes, pstMsg->u16SrcModule, pstMsg->u16MsgType,
                          pstMsg->u16Sequence);
}

/* ---- 0x0152 ---- */

u16 CEquipFileProcess::ProcDeleteFile(const MsgHead *pstMsg)
{
    CPayloadReader reader(pstMsg);
    RequestPath stPath;
    (void)TakePath(&reader, &stPath);
    u16 u16Result = EQM_FILE_REFUSED;
    if (stPath.bChangeable) {
        FILE *pFile = EquipOpenFile(stPath.szPath, "r+");
        u16Result = kFailed;
        if (pFile != nullptr) {
            fclose(pFile);
            u16Result = (IVRA_RemoveFile(stPath.szPath) == 0) ? kOk : kFailed;
        }
    }
    return SendFileAnswer(u16Result, stPath.u8Len, stPath.pu8Bytes, pstMsg->u16SrcModule, pstMsg->u16MsgType,
                          pstMsg->u16Sequence);
}

/* ---- 0x0153 ---- */

u16 CEquipFileProcess::ProcWriteFile(const MsgHead *pstMsg)
{
    EQM_LOG_ERR("wf");
    CPayloadReader reader(pstMsg);
    RequestPath stPath;
    u8 u8Chunks = 0;
    bool bWhole = TakePath(&reader, &stPath) && reader.GetU8(&u8Chunks);
    /* every chunk must be there before the first is written */
    const CPayloadReader chunks = reader;
    bool bBounded = true;
    for (u8 i = 0; bWhole && i < u8Chunks; ++i) {
        const u8 *pu8Head = reader.Take(kChunkHead);
        if (pu8Head == nullptr) {
            bWhole = false;
            break;
        }
        const u8 *p = pu8Head;
        u32 u32Offset = 0;
        u16 u16Length = 0;
        IVRA_GetU32LE(&p, &u32Offset);
        IVRA_GetU16LE(&p, &u16Length);
        bBounded = bBounded && static_cast<u64>(u32Offset) + u16Length <= EQM_FILE_SERVICE_SIZE_MAX;
        bWhole = reader.Take(u16Length) != nullptr;
    }
    if (!bWhole || !stPath.bChangeable) {
        return SendFileAnswer(EQM_FILE_REFUSED, stPath.u8Len, stPath.pu8Bytes, pstMsg->u16SrcModule,
                              pstMsg->u16MsgType, pstMsg->u16Sequence);
    }
    if (!bBounded) {
        EQM_LOG_ERR("wf beyond %u", EQM_FILE_SERVICE_SIZE_MAX);
        return SendFileAnswer(kFailed, stPath.u8Len, stPath.pu8Bytes, pstMsg->u16SrcModule, pstMsg->u16MsgType,
                              pstMsg->u16Sequence);
    }
    FILE *pFile = EquipOpenFile(stPath.szPath, "r+");
    if (pFile == nullptr) {
        FILE *pNew = EquipOpenFile(stPath.szPath, "a+");
        if (pNew == nullptr) {
            EQM_LOG_ERR("err");
            return 1;
        }
        fclose(pNew);
        pFile = EquipOpenFile(stPath.szPath, "r+");
        if (pFile == nullptr) {
            return 1;
        }
    }
    reader = chunks;
    u16 u16Result = kOk;
    for (u8 i = 0; i < u8Chunks && u16Result == kOk; ++i) {
        const u8 *p = reader.Take(kChunkHead);
        u32 u32Offset = 0;
        u16 u16Length = 0;
        IVRA_GetU32LE(&p, &u32Offset);
        IVRA_GetU16LE(&p, &u16Length);
        const u8 *pu8Data = reader.Take(u16Length);
        /* an offset beyond the end extends the file, within the bound checked above */
        if (fseek(pFile, static_cast<long>(u32Offset), SEEK_SET) != 0 ||
            fwrite(pu8Data, 1, u16Length, pFile) != u16Length || fflush(pFile) != 0) {
            u16Result = kFailed;
        }
    }
    u16 u16Ret = SendFileAnswer(u16Result, stPath.u8Len, stPath.pu8Bytes, pstMsg->u16SrcModule, pstMsg->u16MsgType,
                                pstMsg->u16Sequence);
    fclose(pFile);
    return u16Ret;
}

/* ---- 0x0154 ---- */

u16 CEquipFileProcess::ProcReadFile(const MsgHead *pstMsg)
{
    CPayloadReader reader(pstMsg);
    RequestPath stPath;
    u32 u32Offset = 0;
    u16 u16Length = 0;
    const bool bPath = TakePath(&reader, &stPath);
    const u8 *pu8Where = bPath ? reader.Take(6) : nullptr;
    if (pu8Where != nullptr) {
        IVRA_GetU32LE(&pu8Where, &u32Offset);
        IVRA_GetU16LE(&pu8Where, &u16Length);
    } else {
        stPath.bAllowed = false;   /* refused, echoed with offset and length 0 */
    }
    /* the answer carries the path, offset, length and all M bytes in one payload */
    const u32 u32AnswerLen = stPath.u8Len + 9u + u16Length;
    if (u32AnswerLen > 0xFFFFu) {
        return EQM_ERR_MSG_ALLOC;
    }
    MsgHead *pstAnswer = IVRA_MsgAlloc(IVRA_MODULE_EQUIP_MANAGER, pstMsg->u16MsgType, pstMsg->u16Sequence,
                                       static_cast<u16>(u32AnswerLen));
    if (pstAnswer == nullptr) {
        return EQM_ERR_MSG_ALLOC;
    }
    u8 *pu8At = IVRA_MsgPayload(pstAnswer);
    u8 *pu8Data = pu8At + 2u + 1u + stPath.u8Len + 6u;   /* zeroed by the allocation */
    u16 u16Result = EQM_FILE_REFUSED;
    if (stPath.bAllowed) {
        FILE *pFile = EquipOpenFile(stPath.szPath, "r+");
        u16Result = kFailed;
        if (pFile != nullptr) {
            size_t uRead = 0;
            if (u32Offset <= 0x7FFFFFFFu && fseek(pFile, static_cast<long>(u32Offset), SEEK_SET) == 0) {
                uRead = fread(pu8Data, 1, u16Length, pFile);
            }
            u16Result = (uRead == u16Length) ? kOk : kShort;
            fclose(pFile);
        }
    }
    IVRA_PutU16LE(u16Result, &pu8At);
    *pu8At++ = stPath.u8Len;
    if (stPath.u8Len != 0) {
        memcpy(pu8At, stPath.pu8Bytes, stPath.u8Len);
        pu8At += stPath.u8Len;
    }
    IVRA_PutU32LE(u32Offset, &pu8At);
    IVRA_PutU16LE(u16Length, &pu8At);
    return EquipPostMsg(pstMsg->u16SrcModule, pstAnswer);
}

/* ---- 0x0155 ---- */

u16 CEquipFileProcess::MoveFile(const char *pszSource, const char *pszDest)
{
    if (strcmp(pszSource, pszDest) == 0) {
        return kShort;
    }
    FILE *pSource = EquipOpenFile(pszSource, "r+");
    if (pSource == nullptr) {
        return kFailed;
    }
    FILE *pOld = EquipOpenFile(pszDest, "r+");
    if (pOld != nullptr) {
        fclose(pOld);
        if (IVRA_RemoveFile(pszDest) != 0) {
            fclose(pSource);
            return kShort;
        }
    }
    FILE *pDest = EquipOpenFile(pszDest, "a+");
    if (pDest == nullptr) {
        fclose(pSource);
        return kShort;
    }
    const long lSize = EquipFileSize(pSource);
    const bool bOk = lSize > 0 && EquipCopyOpenFile(pSource, pDest);
    fclose(pSource);
    if (!bOk) {
        fclose(pDest);
        return kShort;   /* the source stays; the destination keeps what was written */
    }
    const int iRemoved = IVRA_RemoveFile(pszSource);
    fclose(pDest);
    return (iRemoved == 0) ? kOk : kShort;
}

u16 CEquipFileProcess::ProcMoveFiles(const MsgHead *pstMsg)
{
    CPayloadReader reader(pstMsg);
    u16 u16Pairs = 0;
    (void)reader.GetU16(&u16Pairs);
    /* every pair must be there before the first is moved; a list that runs
     * past the payload moves nothing and every pair is answered refused */
    const CPayloadReader pairs = reader;
    bool bWhole = true;
    for (u16 i = 0; bWhole && i < u16Pairs; ++i) {
        RequestPath stSource;
        RequestPath stDest;
        bWhole = TakePath(&reader, &stSource) && TakePath(&reader, &stDest);
    }
    if (u16Pairs + 2u > 0xFFFFu) {
        return EQM_ERR_MSG_SHORT;   /* the count alone would not fit an answer */
    }
    MsgHead *pstAnswer = IVRA_MsgAlloc(IVRA_MODULE_EQUIP_MANAGER, pstMsg->u16MsgType, pstMsg->u16Sequence,
                                       static_cast<u16>(u16Pairs + 2u));
    if (pstAnswer == nullptr) {
        return EQM_ERR_MSG_ALLOC;
    }
    u8 *pu8At = IVRA_MsgPayload(pstAnswer);
    IVRA_PutU16LE(u16Pairs, &pu8At);
    reader = pairs;
    for (u16 i = 0; i < u16Pairs; ++i) {
        RequestPath stSource;
        RequestPath stDest;
        u16 u16Result = EQM_FILE_REFUSED;
        if (bWhole) {
            (void)TakePath(&reader, &stSource);
            (void)TakePath(&reader, &stDest);
            if (stSource.bChangeable && stDest.bChangeable) {
                u16Result = MoveFile(stSource.szPath, stDest.szPath);
            }
        }
        *pu8At++ = static_cast<u8>(u16Result);
    }
    IVRA_TraceSendMsg(pstAnswer, pstAnswer->u16PayloadLen, __FILE__, __LINE__);
    return EquipPostMsg(pstMsg->u16SrcModule, pstAnswer);
}
