/* Maintained objects (see maintain_equip.h). */
#include "maintain_equip.h"

#include <cstring>
#include <new>

#include "equip_elabel.h"
#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "ivra_payload_reader.h"
#include "ivra_sys_maintain_mgr.h"

#define LOG_ME(level, ...) IVRA_LOG(IVRA_MODULE_SYS_MAINTAIN, (level), __VA_ARGS__)
#define LOG_EL(...) IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, __VA_ARGS__)

namespace {

constexpr auto MemAlloc = SysMaintain_MemAlloc;
constexpr auto MemFree = SysMaintain_MemFree;

}  // namespace

bool MaintainRecord_Kind0(const MaintainFileRecord *pstRecord, MaintainKind0 *pstOut)
{
    if (pstRecord == nullptr || pstRecord->u8Kind != 0 || pstRecord->pu8Data == nullptr) {
        return false;
    }
    /* a block shorter than the layout reads as zeros beyond its end */
    u8 au8Block[MAINTAIN_KIND0_LEN] = {};
    memcpy(au8Block, pstRecord->pu8Data,
           (pstRecord->u16DataLen < MAINTAIN_KIND0_LEN) ? pstRecord->u16DataLen : MAINTAIN_KIND0_LEN);
    CPayloadReader rd(au8Block, sizeof(au8Block));
    pstOut->u16Port = rd.U16();
    pstOut->u16LinkType = rd.U16();
    pstOut->u8Address = rd.U8();
    pstOut->u8VersionLen = rd.U8();
    pstOut->u16ProtocolNo = rd.U16();
    memcpy(pstOut->acVersion, rd.Take(sizeof(pstOut->acVersion)), sizeof(pstOut->acVersion));
    pstOut->u16FailSigId = rd.U16();
    (void)rd.U16();
    pstOut->u32FeatureCode = rd.U32();
    return true;
}

template <>
void MaintainList_Destroy<MaintainFileRecord>(MaintainFileRecord *pElement)
{
    LOG_ME(IVRA_LOG_ERR, "!");
    MemFree(pElement->pu8Data);
    MemFree(pElement);
}

template <>
void MaintainList_Destroy<CMaintainEquipBase>(CMaintainEquipBase *pElement)
{
    LOG_ME(IVRA_LOG_ERR, "! %x", pElement->GetEquipId());
    delete pElement;
}

/* ---- the base ---- */

CMaintainEquipBase::CMaintainEquipBase(u16 u16EquipId) : m_u16EquipId(u16EquipId) {}

CMaintainEquipBase::~CMaintainEquipBase()
{
    m_clFileList.Clear();
    m_clFileRecords.Clear();
    m_pOwner = nullptr;
    FreeUpload();
}

void CMaintainEquipBase::FreeUpload()
{
    MemFree(m_pu8UploadData);
    m_pu8UploadData = nullptr;
}

u16 CMaintainEquipBase::Reset()
{
    m_clFileList.Clear();
    m_clJob.SetState(MAINTAIN_STATE_IDLE);
    m_clFileRecords.Clear();
    return 0;
}

u16 CMaintainEquipBase::ClearFileRecords()
{
    m_clFileRecords.Clear();
    return 0;
}

u16 CMaintainEquipBase::HasFileType(u8 u8FileType)
{
    return m_clFileRecords.FindFirst([u8FileType](MaintainFileRecord *p) { return p->u8FileType == u8FileType; }) !=
                   nullptr
               ? 1
               : 0;
}

void CMaintainEquipBase::FileFinished(u16 u16Result)
{
    if (m_pOwner != nullptr) {
        m_pOwner->ContinueUpdate(u16Result, m_clJob.GetTaskId());
    }
}

MaintainFileRecord *CMaintainEquipBase::FindRecordWithData(u8 u8FileType) const
{
    return m_clFileRecords.FindFirst(
        [u8FileType](MaintainFileRecord *p) { return p->u8FileType == u8FileType && p->pu8Data != nullptr; });
}

u16 CMaintainEquipBase::GetFailSigId(u8 u8FileType, u16 *pu16SigId)
{
    if (pu16SigId != nullptr) {
        *pu16SigId = 0;
    }
    MaintainKind0 stBlock = {};
    const MaintainFileRecord *pstRecord = FindRecordWithData(u8FileType);
    if (pstRecord == nullptr) {
        return 1;
    }
    if (pu16SigId != nullptr && MaintainRecord_Kind0(pstRecord, &stBlock)) {
        *pu16SigId = stBlock.u16FailSigId;
    }
    return 0;
}

u16 CMaintainEquipBase::GetFileEquipType(u8 u8FileType, u16 *pu16Type)
{
    const MaintainFileRecord *pstRecord =
        m_clFileRecords.FindFirst([u8FileType](MaintainFileRecord *p) { return p->u8FileType == u8FileType; });
    if (pstRecord == nullptr) {
        return 1;
    }
    if (pu16Type != nullptr) {
        *pu16Type = pstRecord->u16FileEquipType;
    }
    return 0;
}

u16 CMaintainEquipBase::GetFeatureCode(u8 u8FileType, u32 *pu32Code)
{
    *pu32Code = PACKAGE_ANY_FEATURE;
    const MaintainFileRecord *pstRecord = FindRecordWithData(u8FileType);
    MaintainKind0 stBlock = {};
    if (m_u16EquipId == MAINTAIN_UNIT_ID || !MaintainRecord_Kind0(pstRecord, &stBlock)) {
        return 0;
    }
    *pu32Code = stBlock.u32FeatureCode;
    return 0;
}

u16 CMaintainEquipBase::IsOnPort(u16 u16Port) const
{
    MaintainKind0 stBlock = {};
    return m_clFileRecords.FindFirst([&](MaintainFileRecord *p) {
               return MaintainRecord_Kind0(p, &stBlock) && stBlock.u16Port == u16Port;
           }) != nullptr
               ? 1
               : 0;
}

u16 CMaintainEquipBase::LoadEquipInfo()
{
    CIvraEquipManager *pManager = CIvraEquipManager::GetInstance();
    if (pManager == nullptr) {
        return 1;
    }
    (void)pManager->GetEquipTypeId(m_u16EquipId, &m_u16EquipTypeId);
    u16 u16Items = 0;
    (void)pManager->GetEquipInfoItemNum(m_u16EquipId, &u16Items);
    if (u16Items == 0) {
        LOG_ME(IVRA_LOG_ERR, "!");
        m_u8UpdateRank = MAINTAIN_RANK_NEVER;
        return 0;
    }
    u16 u16RankResult = 0;
    if (m_u16EquipId == MAINTAIN_UNIT_ID) {
        m_u8UpdateRank = MAINTAIN_RANK_UNIT;
    } else {
        CIvraEquipmentBase *pEquip = pManager->FindEquip(m_u16EquipId);
        if (pEquip == nullptr) {
            return 1;
        }
        u16 u16Rank = MAINTAIN_RANK_NEVER;
        u16RankResult = pEquip->GetUpdateProtocol(&u16Rank);
        m_u8UpdateRank = static_cast<u8>(u16Rank);
        m_u8DeviceKind = static_cast<u8>(pEquip->GetMaintainFlag());
    }
    LOG_ME(IVRA_LOG_ERR, "! %d %d", u16Items, u16RankResult);
    for (u16 u16Item = 1; u16Item <= u16Items; ++u16Item) {
        MaintainFileRecord *pstRecord = static_cast<MaintainFileRecord *>(MemAlloc(sizeof(MaintainFileRecord)));
        if (pstRecord == nullptr) {
            return 1;
        }
        memset(pstRecord, 0, sizeof(*pstRecord));
        u16 u16Len = 0;
        if (pManager->GetEquipInfoItemLen(m_u16EquipId, u16Item, &u16Len) != 0) {
            LOG_ME(IVRA_LOG_ERR, "! 0x%x %d", m_u16EquipId, u16Item);
            MemFree(pstRecord);
            return 1;
        }
        LOG_ME(IVRA_LOG_INF, "%d %d", m_u16EquipId, u16Len);
        /* the model fills the item head and its block in one image, with room to spare */
        const u32 u32ImageLen = MAINTAIN_ITEM_HEAD + static_cast<u32>(u16Len) + MAINTAIN_ITEM_SLACK + 1u;
        u8 *pu8Image = static_cast<u8 *>(MemAlloc(u32ImageLen));
        pstRecord->pu8Data = static_cast<u8 *>(MemAlloc(static_cast<u32>(u16Len) + 1u));
        if (pu8Image == nullptr || pstRecord->pu8Data == nullptr) {
            LOG_ME(IVRA_LOG_ERR, "!");
            MemFree(pu8Image);
            MemFree(pstRecord->pu8Data);
            MemFree(pstRecord);
            return 1;
        }
        memset(pu8Image, 0, u32ImageLen);
        memset(pstRecord->pu8Data, 0, static_cast<u32>(u16Len) + 1u);
        if (pManager->GetEquipInfoItem(m_u16EquipId, u16Item, pu8Image) != 0) {
            LOG_ME(IVRA_LOG_ERR, "!");
            MemFree(pu8Image);
            MemFree(pstRecord->pu8Data);
            MemFree(pstRecord);
            return 1;
        }
        CPayloadReader rd(pu8Image, MAINTAIN_ITEM_HEAD);
        pstRecord->u16EquipId = rd.U16();
        pstRecord->u8FileType = rd.U8();
        pstRecord->u8Model = rd.U8();
        pstRecord->u8Kind = rd.U8();
        (void)rd.U8();
        pstRecord->u16ModelWord = rd.U16();
        pstRecord->u16FileEquipType = 0;
        pstRecord->u16DataLen = u16Len;
        memcpy(pstRecord->pu8Data, pu8Image + MAINTAIN_ITEM_HEAD, u16Len);
        MemFree(pu8Image);
        MaintainKind0 stBlock = {};
        if (MaintainRecord_Kind0(pstRecord, &stBlock)) {
            m_u16Port = stBlock.u16Port;
            m_u16LinkType = stBlock.u16LinkType;
            m_u8Address = stBlock.u8Address;
            m_u16ProtocolNo = stBlock.u16ProtocolNo;
            LOG_ME(IVRA_LOG_ERR, "! %d %x", m_u16ProtocolNo, pstRecord->u8FileType);
        }
        if (m_clFileRecords.Append(pstRecord) != 0) {
            MaintainList_Destroy(pstRecord);
            return 1;
        }
    }
    return 0;
}

u16 CMaintainEquipBase::StartUpload(u8 u8FileType)
{
    CSouthProtocolBase *pProtocol =
        (m_pOwner == nullptr) ? nullptr
                              : dynamic_cast<CSouthProtocolBase *>(m_pOwner->FindProtocol(m_u16LinkType, m_u16Port, 1, 1));
    if (pProtocol == nullptr) {
        LOG_ME(IVRA_LOG_INF, "I %d %d", m_u16LinkType, m_u16Port);
        return 1;
    }
    if (pProtocol->IsBusy() == 1) {
        return 1;
    }
    (void)ClearFileRecords();
    (void)LoadEquipInfo();
    m_u8UploadFailed = 0;
    m_u16UploadLen = MAINTAIN_NO_UPLOAD;
    FreeUpload();
    SubFileDescriptor stFile;
    stFile.u8FileType = u8FileType;
    pProtocol->UpdateStart(this, &stFile);
    if (m_u8UploadFailed == 1) {
        m_u8UploadFailed = 0;
        return 1;
    }
    return 0;
}

void CMaintainEquipBase::SetUpload(u8 *pu8Data, u16 u16Length)
{
    FreeUpload();
    m_pu8UploadData = pu8Data;
    m_u16UploadLen = (pu8Data != nullptr) ? u16Length : MAINTAIN_NO_UPLOAD;
}

u16 CMaintainEquipBase::GetUploadLen(u16 *pu16Length)
{
    if (m_u8UploadFailed == 1) {
        m_u16UploadLen = MAINTAIN_NO_UPLOAD;
        m_u8UploadFailed = 0;
        return 1;
    }
    if (pu16Length != nullptr) {
        *pu16Length = m_u16UploadLen;
    }
    return 0;
}

u16 CMaintainEquipBase::GetUploadData(void **ppData)
{
    if (m_u8UploadFailed == 1) {
        m_u16UploadLen = MAINTAIN_NO_UPLOAD;
        m_u8UploadFailed = 0;
        FreeUpload();
        return 1;
    }
    *ppData = m_pu8UploadData;
    if (m_pu8UploadData != nullptr) {
        m_pu8UploadData = nullptr;
        m_u16UploadLen = MAINTAIN_NO_UPLOAD;
    }
    return 0;
}

u16 CMaintainEquipBase::SaveElabel(u16 u16EquipId)
{
    if (m_u8UploadFailed == 1) {
        m_u16UploadLen = MAINTAIN_NO_UPLOAD;
        m_u8UploadFailed = 0;
        FreeUpload();
        LOG_EL("EEr %#x", u16EquipId);
        return 2;
    }
    if (m_pu8UploadData == nullptr) {
        return 1;
    }
    CIvraEquipManager *pManager = GetEquipManager();
    u16 u16Count = 0;
    u16 u16TypeId = 0;
    if (pManager != nullptr && pManager->GetEquipInfoRecordNum(&u16Count) == 0) {
        for (u16 i = 1; i <= u16Count; ++i) {
            EquipInfo stInfo = {};
            if (pManager->GetEquipInfoRecord(i, &stInfo) != 0) {
                return 2;
            }
            if (stInfo.u16EquipId == u16EquipId) {
                u16TypeId = stInfo.u16EquipTypeId;
                break;
            }
        }
    }
    /* an equipment not in the persisted list yet is filed under its present type, never under 0 */
    if (u16TypeId == 0 && pManager != nullptr) {
        (void)pManager->GetEquipTypeId(u16EquipId, &u16TypeId);
    }
    LOG_EL("EOk %#x %#x %d", u16TypeId, u16EquipId, m_u16UploadLen);
    char acText[64] = {};
    memcpy(acText, m_pu8UploadData, (m_u16UploadLen < sizeof(acText) - 1) ? m_u16UploadLen : sizeof(acText) - 1);
    LOG_EL("%s", acText);
    const EquipElabelKey stKey = {u16TypeId, u16EquipId, 0};
    const u16 u16Ret = EquipElabel_Write(&stKey, m_u16UploadLen, m_pu8UploadData);
    FreeUpload();
    m_u16UploadLen = MAINTAIN_NO_UPLOAD;
    if (u16Ret != 0) {
        LOG_EL("EEr %#x %d", u16EquipId, u16Ret);
        return 2;
    }
    return 0;
}

void CMaintainEquipBase::DumpFileRecords() const
{
    m_clFileRecords.ForEach([](MaintainFileRecord *p) {
        LOG_ME(IVRA_LOG_ERR, "! %d %d %d", p->u8FileType, p->u8Model, p->u8Kind);
    });
}

SubFileDescriptor *CMaintainEquipBase::FindByFileType(u8 u8FileType) const
{
    return m_clFileList.FindFirst([u8FileType](SubFileDescriptor *p) { return p->u8FileType == u8FileType; });
}
