/*
 * Electronic labels and the run log of the master/slave plug-in. The copy
 * is a fixed command of the board shell and the packing is done in process;
 * no text of the master reaches a command or a path. The archive and its two
 * copies stay until the next preparation, so that a master that lost the
 * last block can ask for it again.
 */
#include "ms_elabel.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "board.h"
#include "ivra_archive.h"
#include "ivra_log.h"
#include "ivra_public.h"
#include "ivra_system.h"
#include "ms_plugin.h"
#include "ms_plugin_msg_process.h"
#include "qta.h"

#define MS_LOG(...) IVRA_LOG(IVRA_MODULE_MS_PLUGIN, IVRA_LOG_ERR, __VA_ARGS__)

namespace {

constexpr u16 kNoSig = 0xFFFF;
constexpr u16 kAnswerHead = MS_FRAME_HEAD_LEN;
constexpr u16 kStartData = 7;                /* {result, sub-command, BE block count, block size, object, FF} */
constexpr u16 kBlockHead = 7;                /* {result, five request bytes, block length} */
constexpr u16 kLabelAnswerHead = 10;         /* 0x201: {result; equipment; n; signal; value length} */
constexpr u32 kRunLogChunks = MS_RUNLOG_KEEP / MS_RUNLOG_CHUNK;
static_assert(kRunLogChunks * MS_RUNLOG_CHUNK == MS_RUNLOG_KEEP, "the kept run log is whole chunks");

u16 Le16(const u8 *pu8) { return static_cast<u16>(pu8[0] | (pu8[1] << 8)); }

/* Label sources by object id: 0x10 and 0xFF source 1, 0x20 source 2, 0x50 source 4, 0x60 source 5. */
int FixedSource(u8 u8Object)
{
    switch (u8Object) {
    case 0x10:
    case 0xFF: return 0;
    case 0x20: return 1;
    case 0x50: return 3;
    case 0x60: return 4;
    default: return -1;
    }
}

/* 0x10 and 0xFF name the same label. */
bool SameObject(u8 u8A, u8 u8B)
{
    return u8A == u8B || (FixedSource(u8A) == 0 && FixedSource(u8B) == 0);
}

}  // namespace

CMsPluginElabel *CMsPluginElabel::GetInstance()
{
    static CMsPluginElabel *s_pInstance = new (std::nothrow) CMsPluginElabel;
    return s_pInstance;
}

u16 CMsPluginElabel::Init()
{
    (void)snprintf(m_szArchive, sizeof(m_szArchive), "%s%s", MS_RUNLOG_DIR, MS_RUNLOG_ARCHIVE);
    (void)snprintf(m_szCut, sizeof(m_szCut), "%s%s", MS_RUNLOG_DIR, MS_RUNLOG_CUT);
    (void)snprintf(m_szCopy, sizeof(m_szCopy), "%s%s", MS_RUNLOG_DIR, MS_RUNLOG_COPY);
    return 0;
}

void CMsPluginElabel::ProcCmd(MsPendingCmd *pstCmd, const MsgHead *pstMsg)
{
    if (pstCmd == nullptr || pstMsg == nullptr) {
        return;
    }
    if (pstMsg->u16PayloadLen < MS_RX_DATA) {
        return;
    }
    if (m_szArchive[0] == '\0') {
        (void)Init();
    }
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    const u32 u32Data = pstMsg->u16PayloadLen - MS_RX_DATA;
    memset(pstCmd->au8Work, 0, sizeof(pstCmd->au8Work));
    memcpy(pstCmd->au8Work, pu8 + MS_RX_DATA, u32Data < sizeof(pstCmd->au8Work) ? u32Data : sizeof(pstCmd->au8Work));
    m_u8DevType = pu8[MS_RX_CODE - 1];
    const u8 *pu8Work = pstCmd->au8Work;
    switch (pu8Work[0]) {
    case MS_LABEL_START:
        m_u8Open = 0;
        m_u16Blocks = 0;
        m_u32Total = 0;
        m_u8BlockSize = pu8Work[1] < MS_LABEL_BLOCK_MAX ? pu8Work[1] : static_cast<u8>(MS_LABEL_BLOCK_MAX);
        if (pu8Work[2] == MS_LABEL_RUN_LOG) {
            CMsPlugin *pPlugin = CMsPlugin::GetInstance();
            if (pPlugin != nullptr && pPlugin->GetTaskId() != 0) {
                (void)QTA_EventWrite(pPlugin->GetTaskId(), MS_EVT_RUNLOG);
            }
            /* stale: no answer now; the master asks again once the archive is ready */
            if (u8RunLogStale == 0) {
                StartRunLog(pstCmd);
            }
            CMsPluginCmdList::GetInstance()->Remove(&pstCmd);
            return;
        }
        m_u16LenSig = kNoSig;
        QueryLabel(pstCmd, pu8Work[2], MS_LABEL_START);
        return;
    case MS_LABEL_BLOCK:
        if (pu8Work[3] == MS_LABEL_RUN_LOG) {
            AnswerBlock(pstCmd, nullptr);
            CMsPluginCmdList::GetInstance()->Remove(&pstCmd);
            return;
        }
        QueryLabel(pstCmd, pu8Work[3], MS_LABEL_BLOCK);
        return;
    default:
        CMsPluginCmdList::GetInstance()->Remove(&pstCmd);
        return;
    }
}

void CMsPluginElabel::QueryLabel(MsPendingCmd *pstCmd, u8 u8Object, u8 u8Sub)
{
    CMsPlugin *pPlugin = CMsPlugin::GetInstance();
    CMsMessageProcessor *pProc = CMsMessageProcessor::GetInstance();
    const MsPluginEquipCfg *pstEquip = pPlugin != nullptr ? pPlugin->EquipCfg() : nullptr;
    const MsLabelSource *const *ppstSources = pstEquip != nullptr ? pstEquip->ppstLabels : nullptr;
    u16 u16Equip = 0;
    u16 u16Sig = kNoSig;
    u16 u16LenSig = kNoSig;
    const int iFixed = FixedSource(u8Object);
    if (ppstSources != nullptr && iFixed >= 0 && ppstSources[iFixed] != nullptr) {
        u16Equip = ppstSources[iFixed]->u16EquipId;
        u16Sig = ppstSources[iFixed]->u16DataSig;
        u16LenSig = ppstSources[iFixed]->u16LenSig;
    } else if (ppstSources != nullptr && pProc != nullptr && u8Object >= 0x11 && u8Object <= 0x1F &&
               ppstSources[0] != nullptr) {
        MsEquipTypeList stList{};
        const u16 u16K = static_cast<u16>(u8Object - 0x10);
        if (pProc->GetTypeList(ppstSources[0]->u16EquipType, &stList) == 0 && u16K <= stList.u16Count) {
            u16Equip = stList.au16Ids[u16K - 1];
            u16Sig = ppstSources[0]->u16DataSig;
        }
    } else if (ppstSources != nullptr && pProc != nullptr && u8Object >= 0x30 && u8Object <= 0x4F &&
               ppstSources[2] != nullptr) {
        MsEquipTypeList stList{};
        const u16 u16K = static_cast<u16>(u8Object - 0x30);
        if (pProc->GetTypeList(ppstSources[2]->u16EquipType, &stList) == 0) {
            u16Equip = stList.au16Ids[u16K];
            u16Sig = ppstSources[2]->u16DataSig;
        }
    }
    if (u16Equip == 0 || u16Sig == kNoSig) {
        AnswerStart(pstCmd, 1);
        CMsPluginCmdList::GetInstance()->Remove(&pstCmd);
        return;
    }
    if (iFixed >= 0) {
        m_u16LenSig = u16LenSig;
    }
    const u16 u16Ask = (u8Sub == MS_LABEL_START && m_u16LenSig != kNoSig) ? m_u16LenSig : u16Sig;
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_MS_PLUGIN, IVRA_MSG_EQ_QUERY_SIG, pstCmd->u16Seq, 6);
    if (pstMsg == nullptr) {
        return;
    }
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    IVRA_PutU16LE(u16Equip, &pu8);
    IVRA_PutU16LE(1, &pu8);
    IVRA_PutU16LE(u16Ask, &pu8);
    (void)pPlugin->SendMsg(pstMsg, IVRA_MODULE_EQUIP_MANAGER);
}

void CMsPluginElabel::OnAnswer(MsPendingCmd *pstCmd, const MsgHead *pstMsg)
{
    if (pstCmd == nullptr || pstMsg == nullptr || pstMsg->u16Sequence != pstCmd->u16Seq) {
        return;
    }
    if (pstCmd->au8Work[0] == MS_LABEL_BLOCK) {
        AnswerBlock(pstCmd, pstMsg);
        return;
    }
    if (pstCmd->au8Work[0] != MS_LABEL_START) {
        return;
    }
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    const u32 u32Len = pstMsg->u16PayloadLen;
    if (u32Len < kLabelAnswerHead || Le16(pu8) != 0) {
        AnswerStart(pstCmd, 1);
        return;
    }
    const u16 u16ValueLen = Le16(pu8 + 8);
    if (m_u16LenSig == kNoSig) {
        m_u32Total = u16ValueLen;
    } else {
        /* the length signal's u32 value; a shorter value gives what it holds */
        u32 u32Total = 0;
        for (u32 b = 0; b < 4 && b < u16ValueLen && kLabelAnswerHead + b < u32Len; b++) {
            u32Total |= static_cast<u32>(pu8[kLabelAnswerHead + b]) << (8 * b);
        }
        m_u32Total = u32Total;
    }
    AnswerStart(pstCmd, 0);
}

void CMsPluginElabel::SendFrame(const MsPendingCmd *pstCmd, const u8 *pu8Data, u16 u16DataLen)
{
    CMsPlugin *pPlugin = CMsPlugin::GetInstance();
    if (pPlugin == nullptr) {
        return;
    }
    MsgHead *pstAns = IVRA_MsgAlloc(IVRA_MODULE_MS_PLUGIN, IVRA_MSG_PORT_SEND, 0,
                                    static_cast<u16>(kAnswerHead + u16DataLen));
    if (pstAns == nullptr) {
        return;
    }
    u8 *pu8 = IVRA_MsgPayload(pstAns);
    CMsMessageProcessor::PutFrameHead(&pu8, m_u8DevType, MS_LABEL_CODE, static_cast<u16>(u16DataLen + 4),
                                      pstCmd->u16ValueWord);
    memcpy(pu8, pu8Data, u16DataLen);
    (void)pPlugin->SendMsg(pstAns, pstCmd->u16ReplyModule);
}

/* Result 0 opens the transfer: ceil(total / block size) blocks. A count beyond 0xFFFF cannot be
 * told to the master and fails the start. */
void CMsPluginElabel::AnswerStart(const MsPendingCmd *pstCmd, u16 u16Result)
{
    u8 au8Data[kStartData] = {};
    u32 u32Blocks = 0;
    if (u16Result == 0 && m_u8BlockSize != 0) {
        u32Blocks = (m_u32Total + m_u8BlockSize - 1u) / m_u8BlockSize;
    }
    if (u16Result == 0 && u32Blocks <= 0xFFFF) {
        m_u16Blocks = static_cast<u16>(u32Blocks);
        m_u8Object = pstCmd->au8Work[2];
        m_u8Open = 1;
        au8Data[0] = 0;
        au8Data[1] = pstCmd->au8Work[0];
        au8Data[2] = static_cast<u8>(m_u16Blocks >> 8);
        au8Data[3] = static_cast<u8>(m_u16Blocks & 0xFF);
        au8Data[4] = m_u8BlockSize;
        au8Data[5] = m_u8Object;
        au8Data[6] = 0xFF;
    } else {
        m_u8Open = 0;
        au8Data[0] = 1;
    }
    SendFrame(pstCmd, au8Data, kStartData);
}

void CMsPluginElabel::AnswerBlock(const MsPendingCmd *pstCmd, const MsgHead *pstLabel)
{
    u8 au8Data[kBlockHead + MS_LABEL_BLOCK_MAX] = {};
    const u16 u16FullLen = static_cast<u16>(kBlockHead + m_u8BlockSize);
    const u8 u8Object = pstCmd->au8Work[3];
    const u16 u16Index = static_cast<u16>((pstCmd->au8Work[1] << 8) | pstCmd->au8Work[2]);
    /* a block of another object than the open transfer's is refused: its bytes are not these */
    bool bOk = m_u8Open == 1 && u16Index < m_u16Blocks && SameObject(u8Object, m_u8Object);
    u32 u32Len = 0;
    const u32 u32Offset = static_cast<u32>(u16Index) * m_u8BlockSize;
    if (bOk) {
        u32Len = (u16Index + 1u == m_u16Blocks) ? m_u32Total - u32Offset : m_u8BlockSize;
    }
    if (bOk && u8Object == MS_LABEL_RUN_LOG) {
        FILE *pFile = BRD_FOpen(m_szArchive, "rb");
        size_t uRead = 0;
        if (pFile != nullptr) {
            if (fseek(pFile, static_cast<long>(u32Offset), SEEK_SET) == 0) {
                uRead = fread(au8Data + kBlockHead, 1, u32Len, pFile);
            }
            fclose(pFile);
        }
        if (uRead != u32Len) {
            MS_LOG("%d %d", static_cast<int>(uRead), static_cast<int>(u32Len));
            bOk = false;
        }
    } else if (bOk) {
        /* the label's bytes are read within the answer's value */
        const u8 *pu8 = pstLabel != nullptr ? IVRA_MsgPayload(pstLabel) : nullptr;
        const u32 u32MsgLen = pstLabel != nullptr ? pstLabel->u16PayloadLen : 0;
        const u32 u32ValueLen = (u32MsgLen >= kLabelAnswerHead && Le16(pu8) == 0) ? Le16(pu8 + 8) : 0;
        const u32 u32Have = u32MsgLen >= kLabelAnswerHead ? u32MsgLen - kLabelAnswerHead : 0;
        bOk = u32ValueLen <= u32Have && u32Offset + u32Len <= u32ValueLen;
        if (bOk) {
            memcpy(au8Data + kBlockHead, pu8 + kLabelAnswerHead + u32Offset, u32Len);
        }
    }
    if (!bOk) {
        memset(au8Data, 0, sizeof(au8Data));
        au8Data[0] = 1;
        SendFrame(pstCmd, au8Data, u16FullLen);
        return;
    }
    au8Data[0] = 0;
    memcpy(au8Data + 1, pstCmd->au8Work, 5);
    au8Data[6] = static_cast<u8>(u32Len);
    SendFrame(pstCmd, au8Data, static_cast<u16>(kBlockHead + u32Len));
    if (u8Object == MS_LABEL_RUN_LOG && u16Index + 1u == m_u16Blocks) {
        /* the next transfer prepares a new archive; this one stays for a repeated last block */
        u8RunLogStale = 1;
        MS_LOG("%s", m_szArchive);
    }
}

void CMsPluginElabel::StartRunLog(MsPendingCmd *pstCmd)
{
    MS_LOG("%s", m_szArchive);
    FILE *pFile = BRD_FOpen(m_szArchive, "rb");
    if (pFile == nullptr) {
        return;
    }
    long lSize = -1;
    if (fseek(pFile, 0, SEEK_END) == 0) {
        lSize = ftell(pFile);
    }
    fclose(pFile);
    if (lSize < 0) {
        return;
    }
    m_u32Total = static_cast<u32>(lSize);
    MS_LOG("%d", static_cast<int>(lSize));
    AnswerStart(pstCmd, 0);
}

void CMsPluginElabel::DeleteFiles()
{
    (void)IVRA_FDelete(IVRA_MODULE_MS_PLUGIN, m_szArchive, __FILE__, __LINE__);
    (void)IVRA_FDelete(IVRA_MODULE_MS_PLUGIN, m_szCut, __FILE__, __LINE__);
    (void)IVRA_FDelete(IVRA_MODULE_MS_PLUGIN, m_szCopy, __FILE__, __LINE__);
}

bool CMsPluginElabel::CutCopy(FILE *pCopy, long lSize)
{
    CMsPlugin *pPlugin = CMsPlugin::GetInstance();
    FILE *pCut = BRD_FOpen(m_szCut, "wb");
    if (pCut == nullptr) {
        return false;
    }
    u8 *pu8Buf = pPlugin != nullptr ? static_cast<u8 *>(QTA_MemAlloc_F(pPlugin->MemHandle(), 0, MS_RUNLOG_CHUNK,
                                                                        __FILE__, __LINE__))
                                    : nullptr;
    if (pu8Buf == nullptr) {
        MS_LOG("M!");
        fclose(pCut);
        return false;
    }
    bool bOk = fseek(pCopy, lSize - static_cast<long>(MS_RUNLOG_KEEP), SEEK_SET) == 0;
    for (u32 k = 0; bOk && k < kRunLogChunks; k++) {
        if (fread(pu8Buf, 1, MS_RUNLOG_CHUNK, pCopy) != MS_RUNLOG_CHUNK) {
            MS_LOG("fr");
            bOk = false;
        } else if (fwrite(pu8Buf, 1, MS_RUNLOG_CHUNK, pCut) != MS_RUNLOG_CHUNK) {
            MS_LOG("fw");
            bOk = false;
        }
    }
    QTA_MemFree_F(pPlugin->MemHandle(), pu8Buf, __FILE__, __LINE__);
    if (fclose(pCut) != 0) {
        MS_LOG("fw");
        bOk = false;
    }
    return bOk;
}

void CMsPluginElabel::PrepareRunLog()
{
    if (u8RunLogStale == 0) {
        return;
    }
    if (m_szArchive[0] == '\0') {
        (void)Init();
    }
    DeleteFiles();
    char szCommand[2 * BRD_PATH_MAX];
    (void)snprintf(szCommand, sizeof(szCommand), "cp %s %s", IVRA_RUN_LOG_PATH, m_szCopy);
    if (IVRA_System(szCommand) != 0) {
        return;
    }
    FILE *pCopy = BRD_FOpen(m_szCopy, "rb");
    if (pCopy == nullptr) {
        MS_LOG("fo");
        return;
    }
    long lSize = -1;
    if (fseek(pCopy, 0, SEEK_END) == 0) {
        lSize = ftell(pCopy);
    }
    const char *pszPack = m_szCopy;
    if (lSize > static_cast<long>(MS_RUNLOG_KEEP)) {
        if (!CutCopy(pCopy, lSize)) {
            fclose(pCopy);
            return;
        }
        pszPack = m_szCut;
    }
    fclose(pCopy);
    if (lSize < 0 || IVRA_ArchiveFileBzip2(m_szArchive, pszPack) != 0) {
        return;
    }
    FILE *pArchive = BRD_FOpen(m_szArchive, "rb");
    if (pArchive != nullptr) {
        fclose(pArchive);
        u8RunLogStale = 0;
        MS_LOG("%d", 0);
    }
}
