/* The general file-transfer agent (see bin_general_file_transfer_agent.h). */
#include "bin_general_file_transfer_agent.h"

#include <cstring>
#include <new>

#include "ivra_payload_reader.h"
#include "ivra_public.h"
#include "qta.h"

#include "bin_frame_internal.h"

namespace {

/* The agent's own copy of the product's table, the transfers it serves
 * (newest first) and the core that started it. */
BinFileKindEntry *g_pstRows = nullptr;
u8 g_u8Rows = 0;
BinAgentTransfer *g_pstTransfers = nullptr;
CBinFrame *g_pCore = nullptr;
u32 g_u32Handle = 0;   /* the plug-in's memory handle, of the process */

void DeleteLocalFile(const FileTransfHead *pstHead)
{
    char szPath[BIN_AGENT_PATH_LEN + 1];
    FileAgent_LocalPath(pstHead, szPath, sizeof(szPath));
    (void)BinDeleteFile(szPath);
}

/* The record unlinked and freed, its local file deleted when bDeleteFile. */
void RemoveTransfer(BinAgentTransfer *pstTransfer, bool bDeleteFile)
{
    for (BinAgentTransfer **ppLink = &g_pstTransfers; *ppLink != nullptr; ppLink = &(*ppLink)->pNext) {
        if (*ppLink == pstTransfer) {
            *ppLink = pstTransfer->pNext;
            if (bDeleteFile) {
                DeleteLocalFile(&pstTransfer->stHead);
            }
            QTA_MemFree_F(g_u32Handle, pstTransfer, __FILE__, __LINE__);
            return;
        }
    }
}

/* Every record of an earlier core goes with its files: their sessions and requests are gone. */
void ClearTransfers()
{
    while (g_pstTransfers != nullptr) {
        RemoveTransfer(g_pstTransfers, true);
    }
}

/* The u16 result that starts an owner's answer; 1 after a time-out or for an answer without one. */
u16 OwnerResult(u8 u8TimedOut, const MsgHead *pstAnswer)
{
    if (u8TimedOut != 0 || pstAnswer == nullptr) {
        return 1;
    }
    CPayloadReader rd(pstAnswer);
    u16 u16Result = 1;
    return rd.GetU16(&u16Result) ? u16Result : 1;
}

u16 OnExportAnswer(CBinFrame *, u8 u8TimedOut, MsgHead *pstAnswer, u16, uintptr_t uCtx)
{
    BinAgentTransfer *pstTransfer = FileAgent_FindTransfer(static_cast<u16>(uCtx));
    if (pstTransfer == nullptr || pstTransfer->u32State != BIN_AGENT_EXPORTING) {
        return 0;   /* the session has gone: a late answer is dropped */
    }
    const u16 u16Failed = OwnerResult(u8TimedOut, pstAnswer);
    BIN_LOG(IVRA_LOG_INF, "prepare %x", u16Failed);
    char szPath[BIN_AGENT_PATH_LEN + 1];
    FileAgent_LocalPath(&pstTransfer->stHead, szPath, sizeof(szPath));
    const FileTransfHead stHead = pstTransfer->stHead;
    if (u16Failed != 0) {
        /* nothing the owner may have left behind stays */
        RemoveTransfer(pstTransfer, true);
    }
    (void)CFileTransfSessionMgr::GetInstance()->SetSessionFile(&stHead, (u16Failed != 0) ? 1 : 0, szPath);
    return 0;
}

u16 OnImportAnswer(CBinFrame *, u8, MsgHead *, u16, uintptr_t uCtx)
{
    BinAgentTransfer *pstTransfer = FileAgent_FindTransfer(static_cast<u16>(uCtx));
    if (pstTransfer != nullptr && pstTransfer->u32State == BIN_AGENT_IMPORTING) {
        /* taken in or not, the file has served */
        RemoveTransfer(pstTransfer, true);
    }
    return 0;
}

/* 0x0E08 {u8 type; u16 29; path; u16 parameter length; parameters} to the owner. */
u16 RequestExport(const BinFileKindEntry *pstRow, const BinAgentTransfer *pstTransfer, u16 u16ParamLen,
                  const u8 *pu8Params)
{
    const u32 u32Len = 1u + 2u + BIN_AGENT_PATH_LEN + 2u + u16ParamLen;
    if (u32Len > 0xFFFFu) {
        return 1;
    }
    MsgHead *pstMsg =
        IVRA_MsgAlloc(IVRA_MODULE_BIN, IVRA_MSG_FILE_AGENT_REQ, g_pCore->NextMsgSeq(), static_cast<u16>(u32Len));
    if (pstMsg == nullptr) {
        return 1;
    }
    u8 *p = IVRA_MsgPayload(pstMsg);
    *p++ = pstTransfer->stHead.u8FileType;
    IVRA_PutU16LE(BIN_AGENT_PATH_LEN, &p);
    char szPath[BIN_AGENT_PATH_LEN + 1];
    FileAgent_LocalPath(&pstTransfer->stHead, szPath, sizeof(szPath));
    memcpy(p, szPath, BIN_AGENT_PATH_LEN);
    p += BIN_AGENT_PATH_LEN;
    IVRA_PutU16LE(u16ParamLen, &p);
    if (u16ParamLen != 0) {
        memcpy(p, pu8Params, u16ParamLen);
    }
    IVRA_TraceSendMsg(pstMsg, static_cast<u16>(u32Len), __FILE__, __LINE__);
    if (g_pCore->AddPendingRequest(pstRow->u16Module, pstMsg, OnExportAnswer, 0, pstTransfer->stHead.u16SessionId,
                                   pstRow->u16Ticks) != 0) {
        IVRA_MsgFree(pstMsg);
        return 1;
    }
    return 0;
}

/* 0x0E07 {u8 type; u16 29; path} to the owner. */
u16 RequestImport(const BinFileKindEntry *pstRow, const BinAgentTransfer *pstTransfer)
{
    u8 au8Data[1 + 2 + BIN_AGENT_PATH_LEN + 1];
    u8 *p = au8Data;
    *p++ = pstTransfer->stHead.u8FileType;
    IVRA_PutU16LE(BIN_AGENT_PATH_LEN, &p);
    FileAgent_LocalPath(&pstTransfer->stHead, reinterpret_cast<char *>(p), BIN_AGENT_PATH_LEN + 1);
    const BinRequestDesc stReq = {pstRow->u16Module, IVRA_MSG_PLC_IMPORT, au8Data, 1 + 2 + BIN_AGENT_PATH_LEN, 0,
                                  pstTransfer->stHead.u16SessionId, BIN_AGENT_IMPORT_TICKS, OnImportAnswer};
    return g_pCore->SendRequest(&stReq, __FILE__, __LINE__);
}

}  // namespace

void FileAgent_LocalPath(const FileTransfHead *pstHead, char *pszOut, size_t uSize)
{
    snprintf(pszOut, uSize, "/tmp/bin_file_general_%02X_%04X", pstHead->u8FileType, pstHead->u16SessionId);
}

const BinFileKindEntry *FileAgent_FindKind(u8 u8FileType)
{
    for (u8 i = 0; i < g_u8Rows; ++i) {
        if (g_pstRows[i].u8FileType == u8FileType) {
            return &g_pstRows[i];
        }
    }
    return nullptr;
}

BinAgentTransfer *FileAgent_FindTransfer(u16 u16SessionId)
{
    for (BinAgentTransfer *p = g_pstTransfers; p != nullptr; p = p->pNext) {
        if (p->stHead.u16SessionId == u16SessionId) {
            return p;
        }
    }
    return nullptr;
}

u16 FileAgent_Register(CBinFrame *pCore, const BinFileKindEntry *pstRows, u8 u8Count)
{
    CFileTransfSessionMgr::GetInstance()->AddUserSlots(u8Count);
    delete[] g_pstRows;
    g_pstRows = (pstRows != nullptr && u8Count != 0) ? new (std::nothrow) BinFileKindEntry[u8Count] : nullptr;
    g_u8Rows = (g_pstRows != nullptr) ? u8Count : 0;
    if (g_pstRows != nullptr) {
        memcpy(g_pstRows, pstRows, sizeof(BinFileKindEntry) * u8Count);
    }
    if (pCore != nullptr) {
        (void)pCore->RegisterRemovableModule(CFileTransferAgentMgr::GetInstance());
    }
    return 0;
}

u16 IvraBinRegFileTransferAgent(const BinFileKindEntry *pstKinds, u8 u8Count)
{
    return FileAgent_Register(CBinFrame::GetInstance(), pstKinds, u8Count);
}

CFileTransferAgentMgr *CFileTransferAgentMgr::GetInstance()
{
    static CFileTransferAgentMgr *s_pInstance = new (std::nothrow) CFileTransferAgentMgr;
    return s_pInstance;
}

u16 CFileTransferAgentMgr::Init(CBinFrame *pCore)
{
    if (pCore == nullptr) {
        return 1;
    }
    ClearTransfers();
    g_pCore = pCore;
    g_u32Handle = pCore->GetMemHandle();
    CFileTransferAgentUser *pUser = CFileTransferAgentUser::GetInstance();
    if (pUser == nullptr) {
        return BIN_AGENT_RES_NO_USER;
    }
    for (u8 i = 0; i < g_u8Rows; ++i) {
        if (CFileTransfSessionMgr::GetInstance()->RegisterUser(g_pstRows[i].u8FileType, pUser) != 0) {
            return BIN_AGENT_RES_USER_REG;
        }
    }
    return 0;
}

CFileTransferAgentUser *CFileTransferAgentUser::GetInstance()
{
    static CFileTransferAgentUser *s_pInstance = new (std::nothrow) CFileTransferAgentUser;
    return s_pInstance;
}

u16 CFileTransferAgentUser::OnStart(const FileTransfHead *pstHead, u16 u16ParamLen, const u8 *pu8Params,
                                    u8 *pu8Direction, u32 *)
{
    CFileTransfSessionMgr *pMgr = CFileTransfSessionMgr::GetInstance();
    const BinFileKindEntry *pstRow = FileAgent_FindKind(pstHead->u8FileType);
    void *pMem = (pstRow != nullptr && g_pCore != nullptr)
                     ? QTA_MemAlloc_F(g_u32Handle, 0, sizeof(BinAgentTransfer), __FILE__, __LINE__)
                     : nullptr;
    if (pMem == nullptr) {
        (void)pMgr->SetSessionFile(pstHead, 1, nullptr);
        return 1;
    }
    BinAgentTransfer *pstTransfer = new (pMem) BinAgentTransfer{BIN_AGENT_RECEIVING, *pstHead, g_pstTransfers};
    g_pstTransfers = pstTransfer;
    *pu8Direction = pstRow->u8Direction;
    if (pstRow->u8Direction == 1) {
        char szPath[BIN_AGENT_PATH_LEN + 1];
        FileAgent_LocalPath(pstHead, szPath, sizeof(szPath));
        (void)pMgr->SetSessionFile(pstHead, 0, szPath);
        return 0;
    }
    pstTransfer->u32State = BIN_AGENT_EXPORTING;
    if (RequestExport(pstRow, pstTransfer, u16ParamLen, pu8Params) != 0) {
        RemoveTransfer(pstTransfer, false);
        (void)pMgr->SetSessionFile(pstHead, 1, nullptr);
    }
    return 0;
}

u16 CFileTransferAgentUser::OnEnd(const FileTransfHead *pstHead, u8 u8Code)
{
    const BinFileKindEntry *pstRow = FileAgent_FindKind(pstHead->u8FileType);
    BinAgentTransfer *pstTransfer = FileAgent_FindTransfer(pstHead->u16SessionId);
    if (pstRow == nullptr || pstTransfer == nullptr) {
        return 1;
    }
    if (pstRow->u8Direction == 1 && u8Code == 0) {
        pstTransfer->u32State = BIN_AGENT_IMPORTING;
        if (RequestImport(pstRow, pstTransfer) != 0) {
            RemoveTransfer(pstTransfer, true);
        }
        return 0;
    }
    RemoveTransfer(pstTransfer, true);
    return 0;
}
