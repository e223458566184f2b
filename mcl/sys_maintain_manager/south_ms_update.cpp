/* The master/slave software download (see south_ms_update.h). */
#include "south_ms_update.h"

#include <cstring>
#include <new>

#include "board.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_sys_maintain.h"
#include "ivra_sys_maintain_mgr.h"
#include "maintain_equip.h"
#include "south_protocol.h"

#define LOG_SU(level, ...) IVRA_LOG(IVRA_MODULE_SYS_MAINTAIN, (level), __VA_ARGS__)

namespace {

constexpr u16 kFirstDelay = 50;
constexpr u16 kTimeout = 30;
constexpr u16 kRestartPause = 300;
constexpr u8 kFailures = 6;      /* more than this restarts the attempt */
constexpr u8 kAttempts = 2;      /* restarts; the next failed attempt fails the file */
constexpr u8 kStepStart = 0xF0;
constexpr u8 kStepData = 0xF1;
constexpr u8 kStepEnd = 0xF2;
constexpr u8 kStepActivate = 0xF3;
constexpr u16 kShortAnswer = 5;  /* the length of start, end and activate answers */
constexpr u16 kDataAnswer = 7;

}  // namespace

u16 CUpdateMsSouth::Command(u8 u8Step) const
{
    const u16 u16Base = (m_pstFile != nullptr && m_pstFile->u8FileType == IVRA_FILE_TYPE_ELABEL) ? SOUTH_MS_CMD_LABEL
                                                                                                : SOUTH_MS_CMD_FILE;
    return static_cast<u16>((u16Base & 0xFF00u) | u8Step);
}

void CUpdateMsSouth::Enter(u8 u8State, u16 u16Ticks)
{
    m_u8State = u8State;
    SetTimer(1, u16Ticks, OnTimeout);
}

void CUpdateMsSouth::Reset()
{
    SetTimer(0, 0, nullptr);
    m_acPath[0] = '\0';
    m_u8Address = 255;
    m_u8State = 0;
    m_u8RetryCnt = 0;
    m_u8AttemptCnt = 0;
    m_u16NextBlock = 0;
    m_u16BlockCount = 0;
}

void CUpdateMsSouth::UpdateStart(CMaintainEquipBase *pEquip, SubFileDescriptor *pstFile)
{
    if (m_u8State != 0) {
        LOG_SU(IVRA_LOG_ERR, "! %d", m_u8State);
        return;
    }
    if (pEquip == nullptr || pstFile == nullptr) {
        return;
    }
    Reset();
    (void)South_RegisterMs(GetPort(), SOUTH_MS_CMD_FILE, SOUTH_MS_CMD_FILE | kStepActivate);
    (void)South_RegisterMs(GetPort(), SOUTH_MS_CMD_LABEL, SOUTH_MS_CMD_LABEL | kStepActivate);
    m_pstFile = pstFile;
    m_pEquip = pEquip;
    m_u8Address = pEquip->GetAddress();
    LOG_SU(IVRA_LOG_ERR, "%d", m_u8Address);
    const int iLen = snprintf(m_acPath, sizeof(m_acPath), "%s/%s", pstFile->acDirectory, pstFile->acFileName);
    if (iLen < 0 || static_cast<size_t>(iLen) >= sizeof(m_acPath)) {
        m_acPath[0] = '\0';   /* no file of that name: every start fails and the attempts run out */
    }
    Enter(1, kFirstDelay);
}

u16 CUpdateMsSouth::SendFrame(u8 u8Step, const u8 *pu8Data, u16 u16Len)
{
    const u16 u16Ret = South_SendMsFrame(GetPort(), m_u8Address, Command(u8Step), pu8Data, u16Len);
    if (u16Ret != 0) {
        LOG_SU(IVRA_LOG_ERR, "memerr");
    }
    return u16Ret;
}

void CUpdateMsSouth::SendStart()
{
    Enter(1, kTimeout);
    FILE *pFile = (m_acPath[0] != '\0') ? BRD_FOpen(m_acPath, "r+") : nullptr;
    if (pFile == nullptr) {
        LOG_SU(IVRA_LOG_ERR, "%s", m_acPath);
        return;
    }
    const bool bEnd = fseek(pFile, 0, SEEK_END) == 0;
    const long lSize = bEnd ? ftell(pFile) : -1;
    (void)fclose(pFile);
    if (lSize < 0) {
        LOG_SU(IVRA_LOG_ERR, "%s", m_acPath);
        return;
    }
    m_u16BlockCount = static_cast<u16>((static_cast<u32>(lSize) + SOUTH_MS_BLOCK - 1u) / SOUTH_MS_BLOCK);
    const u8 au8Data[10] = {0xFF, 0xFF, 0xFF, 0xFF, static_cast<u8>(m_u16BlockCount >> 8),
                            static_cast<u8>(m_u16BlockCount), 0, SOUTH_MS_BLOCK, 1, 6};
    (void)SendFrame(kStepStart, au8Data, sizeof(au8Data));
}

void CUpdateMsSouth::SendData()
{
    LOG_SU(IVRA_LOG_INF, "%d:%d", m_u16NextBlock, m_u16BlockCount);
    Enter(2, kTimeout);
    u8 au8Data[6 + SOUTH_MS_BLOCK] = {0xFF, 0xFF, static_cast<u8>(m_u16NextBlock >> 8), static_cast<u8>(m_u16NextBlock),
                                      0xFF, 0xFF};
    FILE *pFile = (m_acPath[0] != '\0') ? BRD_FOpen(m_acPath, "r+") : nullptr;
    if (pFile == nullptr ||
        fseek(pFile, static_cast<long>(static_cast<u32>(m_u16NextBlock) * SOUTH_MS_BLOCK), SEEK_SET) != 0) {
        LOG_SU(IVRA_LOG_ERR, "%s", m_acPath);
        if (pFile != nullptr) {
            (void)fclose(pFile);
        }
        return;
    }
    const size_t uRead = fread(au8Data + 6, 1, SOUTH_MS_BLOCK, pFile);
    (void)fclose(pFile);
    if (uRead == 0) {
        LOG_SU(IVRA_LOG_INF, "fr");
        (void)SendFrame(kStepData, au8Data, 6);
        m_u16NextBlock = m_u16BlockCount;
        return;
    }
    (void)SendFrame(kStepData, au8Data, static_cast<u16>(6u + uRead));
    ++m_u16NextBlock;
}

void CUpdateMsSouth::SendEnd()
{
    Enter(3, kTimeout);
    const u8 au8Data[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    (void)SendFrame(kStepEnd, au8Data, sizeof(au8Data));
}

void CUpdateMsSouth::SendActivate()
{
    Enter(4, kTimeout);
    const u8 au8Data[5] = {0xFF, 0xFF, 1, 0xFF, 0xFF};
    (void)SendFrame(kStepActivate, au8Data, sizeof(au8Data));
}

void CUpdateMsSouth::SendOfState()
{
    switch (m_u8State) {
    case 1:
        SendStart();
        break;
    case 2:
        if (m_u16NextBlock > 0) {
            --m_u16NextBlock;
        }
        SendData();
        break;
    case 3:
        SendEnd();
        break;
    case 4:
        SendActivate();
        break;
    default:
        SetTimer(0, 0, nullptr);
        break;
    }
}

void CUpdateMsSouth::RestartAttempt()
{
    LOG_SU(IVRA_LOG_ERR, "%d", m_u8AttemptCnt);
    ++m_u8AttemptCnt;
    if (m_u8AttemptCnt > kAttempts) {
        Reset();
        if (m_pEquip != nullptr) {
            m_pEquip->FileFinished(MAINTAIN_STATE_FAILED);
        }
        return;
    }
    m_u16NextBlock = 0;
    m_u8RetryCnt = 0;
    Enter(1, kRestartPause);
}

void CUpdateMsSouth::OnTimeout(CMaintainObjectBase *pObject)
{
    CUpdateMsSouth *pSelf = static_cast<CUpdateMsSouth *>(pObject);
    LOG_SU(IVRA_LOG_ERR, "%d:%d", pSelf->m_u8State, pSelf->m_u8RetryCnt);
    ++pSelf->m_u8RetryCnt;
    if (pSelf->m_u8RetryCnt > kFailures) {
        pSelf->RestartAttempt();
        return;
    }
    pSelf->SendOfState();
}

u16 CUpdateMsSouth::Check(const SouthMsAnswer &stAnswer, u8 u8Step, u16 u16Length) const
{
    if (stAnswer.u8Address != m_u8Address) {
        return 2;
    }
    if (stAnswer.u16Length != u16Length) {
        return 3;
    }
    return (stAnswer.u16Command != Command(u8Step)) ? 4 : 0;
}

u16 CUpdateMsSouth::OnStart(const SouthMsAnswer &stAnswer)
{
    if (stAnswer.u8Status != 0) {
        ++m_u8RetryCnt;
        SendStart();
        return 1;
    }
    const u16 u16Check = Check(stAnswer, kStepStart, kShortAnswer);
    if (u16Check != 0) {
        return u16Check;
    }
    if (stAnswer.pu8After[2] != 0) {
        SendStart();
        ++m_u8RetryCnt;
        return 1;
    }
    SendData();
    m_u8RetryCnt = 0;
    return 0;
}

u16 CUpdateMsSouth::OnData(const SouthMsAnswer &stAnswer)
{
    LOG_SU(IVRA_LOG_INF, "%d", stAnswer.u8Status);
    if (stAnswer.u8Status != 0) {
        ++m_u8RetryCnt;
        return 1;
    }
    const u16 u16Check = Check(stAnswer, kStepData, kDataAnswer);
    if (u16Check != 0) {
        return u16Check;
    }
    const u8 u8Result = stAnswer.pu8After[2];
    const u16 u16Block = South_Be16(stAnswer.pu8After + 3);
    LOG_SU(IVRA_LOG_INF, "%d:%d", u16Block, m_u16NextBlock);
    if (u8Result != 0) {
        if (u16Block == 0) {
            m_u16NextBlock = 0;   /* the device asks for the file from its start */
        }
        ++m_u8RetryCnt;
    } else {
        if (static_cast<u32>(u16Block) + 1u != m_u16NextBlock) {
            LOG_SU(IVRA_LOG_ERR, "%d:%d", u16Block, m_u16NextBlock);
        }
        if (m_u16NextBlock >= u16Block) {
            m_u16NextBlock = static_cast<u16>(u16Block + 1u);
        }
    }
    const u32 u32Done = static_cast<u32>(m_u16NextBlock) * SOUTH_MS_BLOCK;
    m_pstFile->u32DoneLen = (u32Done < m_pstFile->u32FileLen) ? u32Done : m_pstFile->u32FileLen;
    if (u8Result == 0) {
        m_u8RetryCnt = 0;
    }
    if (m_u16NextBlock == m_u16BlockCount) {
        SendEnd();
    } else {
        SendData();
    }
    return 0;
}

u16 CUpdateMsSouth::OnEnd(const SouthMsAnswer &stAnswer)
{
    if (stAnswer.u8Status != 0) {
        ++m_u8RetryCnt;
        SendEnd();
        return 1;
    }
    const u16 u16Check = Check(stAnswer, kStepEnd, kShortAnswer);
    if (u16Check != 0) {
        return u16Check;
    }
    LOG_SU(IVRA_LOG_ERR, "Stop %d", stAnswer.pu8After[2]);
    m_u8RetryCnt = 0;
    SendActivate();
    return 0;
}

u16 CUpdateMsSouth::OnActivate(const SouthMsAnswer &stAnswer)
{
    if (stAnswer.u8Status != 0) {
        ++m_u8RetryCnt;
        SendActivate();
        return 1;
    }
    const u16 u16Check = Check(stAnswer, kStepActivate, kShortAnswer);
    if (u16Check != 0) {
        return u16Check;
    }
    LOG_SU(IVRA_LOG_ERR, "Act %d", stAnswer.pu8After[2]);
    Reset();
    if (m_pEquip != nullptr) {
        m_pEquip->FileFinished(MAINTAIN_STATE_DONE);
    }
    return 0;
}

u16 CUpdateMsSouth::ProcRecvData(const MsgHead *pstMsg)
{
    if (m_u8State == 0) {
        return 0;
    }
    if (m_u8RetryCnt > kFailures) {
        RestartAttempt();
        return 1;
    }
    SouthMsAnswer stAnswer = {};
    /* the value word and the result (and a data answer's block) are read as the length says */
    if (!South_ReadMsAnswer(pstMsg, &stAnswer) || stAnswer.u16AfterLen < 3 ||
        (m_u8State == 2 && stAnswer.u8Status == 0 && stAnswer.u16AfterLen < 5)) {
        return 1;
    }
    switch (m_u8State) {
    case 1:
        return OnStart(stAnswer);
    case 2:
        return OnData(stAnswer);
    case 3:
        return OnEnd(stAnswer);
    default:
        return OnActivate(stAnswer);
    }
}

void CUpdateMsSouth::Stop(CMaintainEquipBase *pEquip)
{
    (void)pEquip;
    LOG_SU(IVRA_LOG_ERR, "Stop");
    Reset();
}

CProtocolBase *SouthMsUpdate_Create(u16 u16LinkType, u16 u16Port, u32 u32South, u32 u32Upload)
{
    (void)u16LinkType;
    (void)u16Port;
    (void)u32South;
    (void)u32Upload;
    LOG_SU(IVRA_LOG_ERR, "!");
    return new (std::nothrow) CUpdateMsSouth;
}

/* The range runs from the label's command words to the files': the answers of a label download
 * (0xC9Fx) reach the object too. */
u16 SouthMsUpdate_Register(void)
{
    ProtocolReg_Set(2, MAINTAIN_LINK_MS, 1, 0, SOUTH_MS_CMD_LABEL, SOUTH_MS_CMD_FILE | kStepActivate, SouthMsUpdate_Create);
    return 0;
}
