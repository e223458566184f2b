/* Maintained objects (see maintain_equip.h). */
#include "maintain_equip.h"

#include <cstring>
#include <new>

#include "drv_eeprom.h"
#include "equip_elabel.h"
#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "ivra_payload_reader.h"
#include "ivra_sys_maintain_mgr.h"

#define LOG_ME(level, ...) IVRA_LOG(IVRA_MODULE_SYS_MAINTAIN, (level), __VA_ARGS__)
#define LOG_EL(...) IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, __VA_ARGS__)

namespace {

constexpr u16 kItemSlack = 64;       /* room beyond the reported length for a model that writes more */
constexpr u8 kKindText = 2;          /* a record of the unit whose block is a version text */
constexpr u16 kLabelHead = 16;

void *MemAlloc(u32 u32Size) { return SysMaintain_MemAlloc(u32Size); }

void MemFree(void *p) { SysMaintain_MemFree(p); }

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
        const u32 u32ImageLen = MAINTAIN_ITEM_HEAD + static_cast<u32>(u16Len) + kItemSlack + 1u;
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


/* ---- the unit ---- */

CMonitorMaintain::CMonitorMaintain(u16 u16EquipId) : CMaintainEquipBase(u16EquipId)
{
    m_clJob.SetState(MAINTAIN_STATE_IDLE);
    m_clJob.SetDoneLen(0);
}

void CMonitorMaintain::Start()
{
    LOG_ME(IVRA_LOG_ERR, "!");
    (void)SetState(MAINTAIN_STATE_RUNNING);
    m_u8BspPending = (FindByFileType(IVRA_FILE_TYPE_BSP) != nullptr) ? 1 : 0;
    m_u8AppPending = (FindByFileType(IVRA_FILE_TYPE_APP) != nullptr) ? 1 : 0;
    /* the unit's own update is not built: its part ends as failed */
    LOG_ME(IVRA_LOG_ERR, "own update not built %d %d", m_u8BspPending, m_u8AppPending);
    if (m_pOwner != nullptr) {
        m_pOwner->ContinueUpdate(MAINTAIN_STATE_FAILED, m_clJob.GetTaskId());
    }
}

u32 CMonitorMaintain::GetTotalLen()
{
    const SubFileDescriptor *pstBsp = FindByFileType(IVRA_FILE_TYPE_BSP);
    const SubFileDescriptor *pstApp = FindByFileType(IVRA_FILE_TYPE_APP);
    const u64 u64Sum = static_cast<u64>((pstBsp != nullptr) ? pstBsp->u32FileLen : 0) +
                       static_cast<u64>((pstApp != nullptr) ? pstApp->u32FileLen : 0);
    const u32 u32Total = static_cast<u32>(u64Sum / 50u);
    m_clJob.SetTotalLen(u32Total);
    return u32Total;
}

u8 CMonitorMaintain::GetProgress()
{
    const u32 u32Total = m_clJob.GetTotalLen();
    return (u32Total == 0) ? 0 : static_cast<u8>(m_clJob.GetDoneLen() / u32Total);
}

u16 CMonitorMaintain::GetCurrentVersion(u8 u8FileType, char *pszBuffer, u8 u8Capacity, u8 *pu8Length)
{
    *pu8Length = 0;
    const MaintainFileRecord *pstRecord = FindRecordWithData(u8FileType);
    if (pstRecord == nullptr) {
        return 1;
    }
    if (pstRecord->u8Kind != kKindText) {
        return 0;
    }
    const size_t uLen = strnlen(reinterpret_cast<const char *>(pstRecord->pu8Data), pstRecord->u16DataLen);
    if (uLen > UPDATE_TASK_VERSION_LEN || uLen > u8Capacity) {
        LOG_ME(IVRA_LOG_ERR, "!");
        return 1;
    }
    memcpy(pszBuffer, pstRecord->pu8Data, uLen);
    *pu8Length = static_cast<u8>(uLen);
    char acText[UPDATE_TASK_VERSION_LEN + 1] = {};
    memcpy(acText, pszBuffer, uLen);
    LOG_ME(IVRA_LOG_ERR, "! %s %d", acText, static_cast<int>(uLen));
    return 0;
}

u16 CMonitorMaintain::StartUpload(u8 u8FileType)
{
    LOG_ME(IVRA_LOG_INF, "! %#x", u8FileType);
    m_u8UploadFailed = 0;
    m_u16UploadLen = MAINTAIN_NO_UPLOAD;
    FreeUpload();
    CIvraEquipManager *pManager = GetEquipManager();
    u16 u16Items = 0;
    if (pManager == nullptr || pManager->GetEquipInfoItemNum(MAINTAIN_UNIT_ID, &u16Items) != 0 || u16Items == 0) {
        LOG_ME(IVRA_LOG_ERR, "!");
        m_u8UploadFailed = 1;
        /* no label read: the label sampler asks again */
        return 1;
    }
    for (u16 u16Item = 1; u16Item <= u16Items; ++u16Item) {
        u16 u16Len = 0;
        if (pManager->GetEquipInfoItemLen(MAINTAIN_UNIT_ID, u16Item, &u16Len) != 0) {
            LOG_ME(IVRA_LOG_ERR, "! %d", u16Item);
            m_u8UploadFailed = 1;
            return 1;
        }
        const u32 u32ImageLen = MAINTAIN_ITEM_HEAD + static_cast<u32>(u16Len) + kItemSlack + 1u;
        u8 *pu8Image = static_cast<u8 *>(MemAlloc(u32ImageLen));
        if (pu8Image == nullptr) {
            LOG_ME(IVRA_LOG_ERR, "memerr");
            m_u8UploadFailed = 1;
            return 1;
        }
        memset(pu8Image, 0, u32ImageLen);
        const u16 u16Get = pManager->GetEquipInfoItem(MAINTAIN_UNIT_ID, u16Item, pu8Image);
        LOG_ME(IVRA_LOG_ERR, "! 0x%x:0x%x", u16Item, u8FileType);
        if (u16Get != 0 || pu8Image[3] != u8FileType) {
            MemFree(pu8Image);
            continue;
        }
        u16 u16Ret = 1;
        if (pu8Image[2] == IVRA_FILE_TYPE_ELABEL) {
            u16Ret = ReadBoardElabel(pu8Image + MAINTAIN_ITEM_HEAD, u16Len);
        }
        MemFree(pu8Image);
        return u16Ret;
    }
    return 1;
}

u16 CMonitorMaintain::ReadBoardElabel(const u8 *pu8ItemData, u16 u16ItemLen)
{
    /* {u16; u16 EEPROM device id; u16 offset}; a shorter block reads zeros */
    u8 au8Area[6] = {};
    memcpy(au8Area, pu8ItemData, (u16ItemLen < sizeof(au8Area)) ? u16ItemLen : sizeof(au8Area));
    CPayloadReader rd(au8Area, sizeof(au8Area));
    (void)rd.U16();
    const u16 u16Dev = rd.U16();
    const u16 u16Offset = rd.U16();
    u8 au8Head[kLabelHead] = {};
    const i32 i32Read = DRV_EepromRead(u16Dev, u16Offset, au8Head, sizeof(au8Head));
    if (i32Read < static_cast<i32>(sizeof(au8Head)) || au8Head[0] != 'a' || au8Head[1] != 'A') {
        LOG_ME(IVRA_LOG_ERR, "! %d %c %c", static_cast<int>(i32Read), au8Head[0], au8Head[1]);
        m_u8UploadFailed = 1;
        return 1;
    }
    u8 u8Sum = 0;
    for (u32 i = 0; i < 15; ++i) {
        u8Sum = static_cast<u8>(u8Sum + au8Head[i]);
    }
    const u32 u32Len = static_cast<u32>(au8Head[2]) * 256u + au8Head[3];
    if (u8Sum != au8Head[15] || u32Len < 1 || u32Len > SysMaintain_GetMaxFileLen()) {
        LOG_ME(IVRA_LOG_ERR, "!");
        m_u8UploadFailed = 1;
        return 1;
    }
    u8 *pu8Text = static_cast<u8 *>(MemAlloc(u32Len + 1u));
    if (pu8Text == nullptr) {
        LOG_ME(IVRA_LOG_ERR, "memerr");
        return 1;
    }
    const i32 i32Text = DRV_EepromRead(u16Dev, static_cast<u16>(u16Offset + kLabelHead), pu8Text, u32Len);
    if (i32Text < static_cast<i32>(u32Len)) {
        MemFree(pu8Text);
        m_u8UploadFailed = 1;
        LOG_ME(IVRA_LOG_ERR, "! %d %d", static_cast<int>(i32Text), static_cast<int>(u32Len));
        return 1;
    }
    pu8Text[u32Len] = 0;
    SetUpload(pu8Text, static_cast<u16>(u32Len + 1u));
    m_u8UploadFailed = 0;
    LOG_ME(IVRA_LOG_ERR, "! %d", static_cast<int>(m_u16UploadLen));
    return 0;
}
