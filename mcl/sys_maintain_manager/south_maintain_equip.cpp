/* The maintained objects of south devices (see south_maintain_equip.h). */
#include "south_maintain_equip.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

#include "board.h"
#include "ivra_archive.h"
#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "ivra_sys_maintain_mgr.h"

#define LOG_SE(level, ...) IVRA_LOG(IVRA_MODULE_SYS_MAINTAIN, (level), __VA_ARGS__)

namespace {

/* The south protocol of the object's link type and port: download (0) or upload (1). */
CSouthProtocolBase *SouthProtocol(const CMaintainEquipBase &equip, u32 u32Upload)
{
    CSysMaintainManager *pOwner = equip.GetOwner();
    return (pOwner == nullptr) ? nullptr
                               : dynamic_cast<CSouthProtocolBase *>(
                                     pOwner->FindProtocol(equip.GetLinkType(), equip.GetPort(), 1, u32Upload));
}

/* The guard of a running update: it ends as failed, its protocol stopped. */
void OnGuardExpiry(CMaintainObjectBase *pObject)
{
    CMaintainEquipBase *pSelf = static_cast<CMaintainEquipBase *>(pObject);
    const u8 u8State = pSelf->GetState();
    pSelf->SetTimer(0, 0, nullptr);
    LOG_SE(IVRA_LOG_ERR, "!");
    if (u8State == MAINTAIN_STATE_RUNNING) {
        pSelf->Stop();
        pSelf->FileFinished(MAINTAIN_STATE_FAILED);
        (void)pSelf->SetState(MAINTAIN_STATE_FAILED);
    }
}

/* The end of an object's part of the update: its state, the port's equipment back to 0, the guard off. */
void EndPart(CMaintainEquipBase &equip, u8 u8State)
{
    (void)equip.SetState(u8State);
    if (equip.GetOwner() != nullptr) {
        (void)equip.GetOwner()->SetPortEquipState(equip.GetPort(), 0);
    }
    equip.SetTimer(0, 0, nullptr);
}

}  // namespace

/* ---- an ordinary south device ---- */

CSouthMaintainEquip::CSouthMaintainEquip(u16 u16EquipId) : CMaintainEquipBase(u16EquipId)
{
    m_clJob.SetState(MAINTAIN_STATE_IDLE);
}

CSouthMaintainEquip::~CSouthMaintainEquip()
{
    LOG_SE(IVRA_LOG_ERR, "%x", m_u16EquipId);
    m_pstCursor = nullptr;
}

void CSouthMaintainEquip::Start()
{
    LOG_SE(IVRA_LOG_INF, "I");
    SubFile_DumpList(m_clFileList);
    DumpFileRecords();
    SetTimer(1, static_cast<u16>(MAINTAIN_GUARD_TICKS), OnGuardExpiry);
    m_pstCursor = m_clFileList.Head();
    StartNextFile();
}

void CSouthMaintainEquip::StartNextFile()
{
    if (m_pstCursor == nullptr || m_pstCursor->pElement == nullptr ||
        m_pstCursor->pElement->u32TransferState != SUB_FILE_ASSIGNED) {
        return;
    }
    LOG_SE(IVRA_LOG_ERR, "%d", m_pstCursor->pElement->u8FileType);
    CSouthProtocolBase *pProtocol = SouthProtocol(*this, 0);
    if (pProtocol != nullptr) {
        pProtocol->UpdateStart(this, m_pstCursor->pElement);
    } else {
        FileFinished(MAINTAIN_STATE_FAILED);
    }
}

void CSouthMaintainEquip::FileFinished(u16 u16Result)
{
    if (m_pstCursor == nullptr || m_pstCursor->pElement == nullptr) {
        return;
    }
    const u8 u8FileType = m_pstCursor->pElement->u8FileType;
    m_pstCursor = m_pstCursor->pNext;
    LOG_SE(IVRA_LOG_ERR, "%#x %d", m_u16EquipId, u16Result);
    if (u16Result == MAINTAIN_STATE_FAILED) {
        (void)SetState(MAINTAIN_STATE_FAILED);
        if (m_pOwner != nullptr) {
            (void)m_pOwner->SetPortEquipState(m_u16Port, 0);
        }
        CIvraEquipManager *pManager = GetEquipManager();
        CIvraEquipmentBase *pEquip = (pManager != nullptr) ? pManager->FindEquip(m_u16EquipId) : nullptr;
        u16 u16SigId = 0;
        const u16 u16Found = GetFailSigId(u8FileType, &u16SigId);
        if (u16Found == 1) {
            LOG_SE(IVRA_LOG_ERR, "!");
        }
        if (pEquip != nullptr && u16Found == 0) {
            const u32 u32One = 1;
            (void)pEquip->SetSigValue(u16SigId, &u32One);
            (void)pEquip->SetSig(m_u16EquipId, u16SigId, &u32One);
            LOG_SE(IVRA_LOG_ERR, "%#x %d", u16SigId, 1);
        }
        SetTimer(0, 0, nullptr);
        m_pstCursor = nullptr;   /* the files after a failed one are not sent */
        if (m_pOwner != nullptr) {
            m_pOwner->ContinueUpdate(MAINTAIN_STATE_FAILED, m_clJob.GetTaskId());
        }
        return;
    }
    if (u16Result == MAINTAIN_STATE_DONE && m_pstCursor != nullptr && m_pstCursor->pElement != nullptr) {
        StartNextFile();
        return;
    }
    if (u16Result == MAINTAIN_STATE_DONE && m_pstCursor == nullptr && m_pOwner != nullptr) {
        EndPart(*this, MAINTAIN_STATE_DONE);
        m_pOwner->ContinueUpdate(MAINTAIN_STATE_DONE, m_clJob.GetTaskId());
    }
}

void CSouthMaintainEquip::Stop()
{
    if (m_clJob.GetState() != MAINTAIN_STATE_RUNNING) {
        return;
    }
    CSouthProtocolBase *pProtocol = SouthProtocol(*this, 0);
    if (pProtocol != nullptr) {
        pProtocol->Stop(this);
    } else {
        LOG_SE(IVRA_LOG_ERR, "n");
    }
    if (m_pOwner != nullptr) {
        m_pOwner->ContinueUpdate(MAINTAIN_STATE_FAILED, m_clJob.GetTaskId());
    }
}

void CSouthMaintainEquip::SumFiles()
{
    m_u32TotalSum = 0;
    m_u32DoneSum = 0;
    for (CFileDescriptorList::Node *p = m_clFileList.Head(); p != nullptr && p->pElement != nullptr; p = p->pNext) {
        m_u32TotalSum += p->pElement->u32FileLen;
        m_u32DoneSum += p->pElement->u32DoneLen;
    }
}

u32 CSouthMaintainEquip::GetTotalLen()
{
    SumFiles();
    m_clJob.SetTotalLen(m_u32TotalSum);
    return m_u32TotalSum;
}

u32 CSouthMaintainEquip::GetDoneLen()
{
    SumFiles();
    m_clJob.SetDoneLen(m_u32DoneSum);
    return m_u32DoneSum;
}

void CSouthMaintainEquip::StopUpload()
{
    CSouthProtocolBase *pProtocol = SouthProtocol(*this, 1);
    if (pProtocol != nullptr) {
        pProtocol->StopUpload(this, 0);
    }
}

u16 CSouthMaintainEquip::UploadFinished(u16 u16Result)
{
    LOG_SE(IVRA_LOG_INF, "%d", m_u16Port);
    m_u8UploadFailed = (u16Result == MAINTAIN_STATE_FAILED) ? 1 : 0;
    return 0;
}

u16 CSouthMaintainEquip::GetCurrentVersion(u8 u8FileType, char *pszBuffer, u8 u8Capacity, u8 *pu8Length)
{
    *pu8Length = 0;
    const MaintainFileRecord *pstRecord = FindRecordWithData(u8FileType);
    if (pstRecord == nullptr) {
        return 1;
    }
    MaintainKind0 stBlock = {};
    if (!MaintainRecord_Kind0(pstRecord, &stBlock)) {
        return 0;
    }
    const u8 n = stBlock.u8VersionLen;
    if (n > UPDATE_TASK_VERSION_LEN || n > u8Capacity) {
        LOG_SE(IVRA_LOG_ERR, "!");
        return 1;
    }
    memset(pszBuffer, 0, n);
    memcpy(pszBuffer, stBlock.acVersion, strnlen(stBlock.acVersion, n));
    *pu8Length = n;
    char acText[UPDATE_TASK_VERSION_LEN + 1] = {};
    memcpy(acText, pszBuffer, n);
    LOG_SE(IVRA_LOG_ERR, "%s %d", acText, n);
    return 0;
}

/* ---- a south monitoring device ---- */

CSouthMaintaimMonitorEquip::CSouthMaintaimMonitorEquip(u16 u16EquipId) : CMaintainEquipBase(u16EquipId)
{
    m_clJob.SetState(MAINTAIN_STATE_IDLE);
    snprintf(m_stArchive.acDirectory, sizeof(m_stArchive.acDirectory), "%s", PACKAGE_WORK_DIR);
    snprintf(m_stArchive.acFileName, sizeof(m_stArchive.acFileName), "%s", SOUTH_ARCHIVE_NAME);
    snprintf(m_stArchive.acPath, sizeof(m_stArchive.acPath), "%s", SOUTH_ARCHIVE_PATH);
    ClearArchive();
}

CSouthMaintaimMonitorEquip::~CSouthMaintaimMonitorEquip()
{
    LOG_SE(IVRA_LOG_ERR, "%x", m_u16EquipId);
    m_pstCursor = nullptr;
}

void CSouthMaintaimMonitorEquip::ClearArchive()
{
    m_stArchive.u8FileType = 0xFF;
    m_stArchive.u32DoneLen = 0;
    m_stArchive.u32FileLen = 0xFFFFFFFFu;
}

void CSouthMaintaimMonitorEquip::Start()
{
    LOG_SE(IVRA_LOG_ERR, "!");
    LOG_SE(IVRA_LOG_INF, "I");
    SubFile_DumpList(m_clFileList);
    DumpFileRecords();
    if (PackArchive() != 0) {
        FileFinished(MAINTAIN_STATE_FAILED);
        return;
    }
    SetTimer(1, static_cast<u16>(MAINTAIN_GUARD_TICKS), OnGuardExpiry);
    StartNextFile();
}

u16 CSouthMaintaimMonitorEquip::PackArchive()
{
    /* in-process: no name of the package reaches a shell */
    if (BRD_Unlink(SOUTH_ARCHIVE_PATH) != 0 && errno != ENOENT) {
        LOG_SE(IVRA_LOG_ERR, "!");
    }
    const char *apszNames[3 + PACKAGE_MAX_SUB_FILES] = {PACKAGE_CONFIG_NAME, "update.sh", "bsp_update.sh"};
    u32 u32Count = 3;
    for (m_pstCursor = m_clFileList.Head();
         m_pstCursor != nullptr && m_pstCursor->pElement != nullptr &&
         m_pstCursor->pElement->u32TransferState == SUB_FILE_ASSIGNED && u32Count < sizeof(apszNames) / sizeof(apszNames[0]);
         m_pstCursor = m_pstCursor->pNext) {
        LOG_SE(IVRA_LOG_ERR, "%s", m_pstCursor->pElement->acFileName);
        apszNames[u32Count++] = m_pstCursor->pElement->acFileName;
    }
    m_pstCursor = nullptr;
    u32 u32Missing = 0;
    if (IVRA_ArchiveNamedFiles(SOUTH_ARCHIVE_PATH, PACKAGE_WORK_DIR, apszNames, u32Count, &u32Missing) != 0 ||
        u32Missing != 0) {
        LOG_SE(IVRA_LOG_ERR, "! %d", static_cast<int>(u32Missing));
    }
    m_stArchive.u8FileType = 0xFF;
    m_stArchive.u32DoneLen = 0;
    struct stat st;
    if (BRD_Stat(SOUTH_ARCHIVE_PATH, &st) != 0 || !S_ISREG(st.st_mode)) {
        return 1;
    }
    m_u32PackedLen = static_cast<u32>(st.st_size);
    m_stArchive.u32FileLen = m_u32PackedLen;
    LOG_SE(IVRA_LOG_ERR, "%d", static_cast<int>(m_u32PackedLen));
    return 0;
}

void CSouthMaintaimMonitorEquip::StartNextFile()
{
    CSouthProtocolBase *pProtocol = SouthProtocol(*this, 0);
    if (pProtocol != nullptr) {
        pProtocol->UpdateStart(this, &m_stArchive);
    } else {
        FileFinished(MAINTAIN_STATE_FAILED);
    }
}

void CSouthMaintaimMonitorEquip::FileFinished(u16 u16Result)
{
    LOG_SE(IVRA_LOG_ERR, "%#x,%d", m_u16EquipId, u16Result);
    if (u16Result == MAINTAIN_STATE_FAILED) {
        EndPart(*this, MAINTAIN_STATE_FAILED);
        if (m_pOwner != nullptr) {
            m_pOwner->ContinueUpdate(MAINTAIN_STATE_FAILED, m_clJob.GetTaskId());
        }
    } else if (u16Result == MAINTAIN_STATE_DONE && m_pOwner != nullptr) {
        EndPart(*this, MAINTAIN_STATE_DONE);
        m_pOwner->ContinueUpdate(MAINTAIN_STATE_DONE, m_clJob.GetTaskId());
    } else if (u16Result == MAINTAIN_STATE_IDLE) {
        /* the protocol moved nothing */
        SetTimer(0, 0, nullptr);
        m_clJob.SetState(MAINTAIN_STATE_IDLE);
        if (m_pOwner != nullptr) {
            m_pOwner->ContinueUpdate(MAINTAIN_STATE_DONE, m_clJob.GetTaskId());
        }
    }
    ClearArchive();
}

void CSouthMaintaimMonitorEquip::Stop()
{
    LOG_SE(IVRA_LOG_ERR, "Err %d", m_clJob.GetState());
    if (m_clJob.GetState() != MAINTAIN_STATE_RUNNING) {
        return;
    }
    CSouthProtocolBase *pProtocol = SouthProtocol(*this, 0);
    if (pProtocol != nullptr) {
        pProtocol->Stop(this);
    }
    if (m_pOwner != nullptr) {
        m_pOwner->ContinueUpdate(MAINTAIN_STATE_FAILED, m_clJob.GetTaskId());
    }
}

u16 CSouthMaintaimMonitorEquip::HasFileType(u8 u8FileType)
{
    (void)u8FileType;
    LOG_SE(IVRA_LOG_ERR, "!");
    CIvraEquipManager *pManager = GetEquipManager();
    u16 u16Items = 0;
    if (pManager != nullptr && pManager->GetEquipInfoItemNum(m_u16EquipId, &u16Items) == 0 && u16Items > 0) {
        return 1;
    }
    LOG_SE(IVRA_LOG_ERR, "!");
    return 0;
}

u32 CSouthMaintaimMonitorEquip::GetTotalLen()
{
    u32 u32Sum = 0;
    for (CFileDescriptorList::Node *p = m_clFileList.Head();
         p != nullptr && p->pElement != nullptr && p->pElement->u32TransferState == SUB_FILE_ASSIGNED; p = p->pNext) {
        u32Sum += p->pElement->u32FileLen;
    }
    m_clJob.SetTotalLen(u32Sum);
    return u32Sum;
}

u32 CSouthMaintaimMonitorEquip::GetDoneLen()
{
    m_u32ArchiveDone = m_stArchive.u32DoneLen;
    m_clJob.SetDoneLen(m_u32ArchiveDone / 2u);
    return m_u32ArchiveDone / 2u;
}

u16 CSouthMaintaimMonitorEquip::GetCurrentVersion(u8 u8FileType, char *pszBuffer, u8 u8Capacity, u8 *pu8Length)
{
    (void)u8FileType;
    (void)pszBuffer;
    (void)u8Capacity;
    (void)pu8Length;
    return 0;
}
