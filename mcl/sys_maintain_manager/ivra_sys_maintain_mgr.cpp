#include "ivra_sys_maintain_mgr.h"

#include <cstring>
#include <new>

#include "drv_eeprom.h"
#include "equip_elabel.h"
#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "ivra_modules.h"

#define LOG_SM(...) IVRA_LOG(IVRA_MODULE_SYS_MAINTAIN, IVRA_LOG_ERR, __VA_ARGS__)

namespace {
constexpr u16 kUnitEquipId = 1;
constexpr u32 kItemHead = 8;        /* {u16 equipment id; u8 kind; u8 sub; u8 type; u8; u16 length} */
constexpr u32 kItemMax = 64;
}  // namespace

u16 CSysMaintainManager::AddEquip(u16 u16EquipId)
{
    if (HasEquip(u16EquipId)) {
        return 0;
    }
    if (m_u16EquipNum >= SYS_MAINTAIN_MAX_EQUIPS) {
        return 1;
    }
    m_au16Equips[m_u16EquipNum++] = u16EquipId;
    return 0;
}

bool CSysMaintainManager::HasEquip(u16 u16EquipId) const
{
    for (u16 i = 0; i < m_u16EquipNum; ++i) {
        if (m_au16Equips[i] == u16EquipId) {
            return true;
        }
    }
    return false;
}

u16 CSysMaintainManager::DelEquip(u16 u16EquipId)
{
    for (u16 i = 0; i < m_u16EquipNum; ++i) {
        if (m_au16Equips[i] == u16EquipId) {
            memmove(&m_au16Equips[i], &m_au16Equips[i + 1], (m_u16EquipNum - i - 1u) * sizeof(m_au16Equips[0]));
            --m_u16EquipNum;
            if (m_u16SouthUpload == u16EquipId) {
                m_u16SouthUpload = 0;
            }
            return 0;
        }
    }
    return 1;
}

void CSysMaintainManager::ClearUpload()
{
    m_bFailed = false;
    m_u16UploadLen = 0xFFFF;
}

u16 CSysMaintainManager::ReadBoardElabel(const u8 *pu8ItemData)
{
    const u16 u16Dev = static_cast<u16>(pu8ItemData[2] | (pu8ItemData[3] << 8));
    const u16 u16Offset = static_cast<u16>(pu8ItemData[4] | (pu8ItemData[5] << 8));
    u8 au8Head[SYS_MAINTAIN_LABEL_HEAD] = {};
    const i32 i32Read = DRV_EepromRead(u16Dev, u16Offset, au8Head, sizeof(au8Head));
    if (i32Read < static_cast<i32>(sizeof(au8Head)) || au8Head[0] != 'a' || au8Head[1] != 'A') {
        LOG_SM("! %d %c %c", static_cast<int>(i32Read), au8Head[0], au8Head[1]);
        m_bFailed = true;
        return 1;
    }
    u8 u8Sum = 0;
    for (u32 i = 0; i < 15; ++i) {
        u8Sum = static_cast<u8>(u8Sum + au8Head[i]);
    }
    const u32 u32Len = static_cast<u32>(au8Head[2]) * 256u + au8Head[3];
    if (u8Sum != au8Head[15] || u32Len < 1 || u32Len > SYS_MAINTAIN_MAX_FILE_LEN) {
        LOG_SM("!");
        m_bFailed = true;
        return 1;
    }
    const i32 i32Text = DRV_EepromRead(u16Dev, u16Offset + SYS_MAINTAIN_LABEL_HEAD, m_au8Upload, u32Len);
    if (i32Text < static_cast<i32>(u32Len)) {
        m_bFailed = true;
        LOG_SM("! %d %d", static_cast<int>(i32Text), static_cast<int>(u32Len));
        return 1;
    }
    m_au8Upload[u32Len] = 0;
    m_u16UploadLen = static_cast<u16>(u32Len + 1);
    m_bFailed = false;
    LOG_SM("! %d", static_cast<int>(m_u16UploadLen));
    return 0;
}

u16 CSysMaintainManager::StartUpload(u16 u16EquipId, u16 u16FileType)
{
    /* every label sampler asks about once a second: a trace, not an error */
    IVRA_LOG(IVRA_MODULE_SYS_MAINTAIN, IVRA_LOG_INF, "! %#x", u16FileType);
    ClearUpload();
    if (u16EquipId != kUnitEquipId && HasEquip(u16EquipId) && u16FileType == 0) {
        m_u16SouthUpload = u16EquipId;
        if (m_u16PlantedId == u16EquipId && m_u16PlantedLen > 0) {
            memcpy(m_au8Upload, m_au8Planted, m_u16PlantedLen);
            m_u16UploadLen = m_u16PlantedLen;
        }
        return 0;
    }
    if (u16EquipId != kUnitEquipId && HasEquip(u16EquipId)) {
        /* no upload protocol of the south devices yet: only a placed upload is done */
        for (const PlantedUpload &stUp : m_astUploads) {
            if (stUp.u16EquipId == u16EquipId && stUp.u16FileType == u16FileType) {
                m_u16SouthUpload = u16EquipId;
                memcpy(m_au8Upload, stUp.au8Data, stUp.u16Length);
                m_u16UploadLen = stUp.u16Length;
                return 0;
            }
        }
        m_bFailed = true;
        return 1;
    }
    if (u16EquipId != kUnitEquipId || !HasEquip(u16EquipId)) {
        m_bFailed = true;
        return 1;
    }
    CIvraEquipManager *pManager = GetEquipManager();
    u16 u16Num = 0;
    if (pManager == nullptr || pManager->GetEquipInfoItemNum(u16EquipId, &u16Num) != 0 || u16Num == 0) {
        LOG_SM("!");
        m_bFailed = true;
        return 1;   /* no label read: the sampler tries it again */
    }
    /* the unit's label of that file type: the e-label item whose sub-kind it is */
    for (u16 u16Item = 1; u16Item <= u16Num; ++u16Item) {
        u16 u16Len = 0;
        if (pManager->GetEquipInfoItemLen(u16EquipId, u16Item, &u16Len) != 0 || u16Len > kItemMax) {
            LOG_SM("! %d", u16Item);
            m_bFailed = true;
            return 1;
        }
        u8 au8Item[kItemHead + kItemMax] = {};
        if (pManager->GetEquipInfoItem(u16EquipId, u16Item, au8Item) != 0) {
            m_bFailed = true;
            return 1;
        }
        if (au8Item[2] != SYS_MAINTAIN_ITEM_ELABEL || au8Item[3] != u16FileType) {
            continue;
        }
        LOG_SM("! 0x%x:0x%x", u16Item, u16FileType);
        return ReadBoardElabel(au8Item + kItemHead);
    }
    return 1;
}

u16 CSysMaintainManager::GetUploadLen(u16 u16EquipId, u16 u16FileType, u16 *pu16Length)
{
    (void)u16FileType;
    const bool bSouth = u16EquipId != kUnitEquipId && u16EquipId == m_u16SouthUpload && m_u16UploadLen != 0xFFFF;
    if (pu16Length == nullptr || (u16EquipId != kUnitEquipId && !bSouth) || !HasEquip(u16EquipId) || m_bFailed) {
        return 2;
    }
    *pu16Length = m_u16UploadLen;
    return (m_u16UploadLen == 0xFFFF) ? 1 : 0;
}

u16 CSysMaintainManager::GetUploadData(u16 u16EquipId, u16 u16FileType, u16 u16Length, u8 *pu8Dest)
{
    (void)u16FileType;
    const bool bSouth = u16EquipId != kUnitEquipId && u16EquipId == m_u16SouthUpload;
    if ((u16EquipId != kUnitEquipId && !bSouth) || !HasEquip(u16EquipId) || pu8Dest == nullptr || m_bFailed) {
        return 2;
    }
    /* a south device's label may be taken shorter than received (the caller's buffer) */
    if (m_u16UploadLen == 0xFFFF || (m_u16UploadLen != u16Length && !(bSouth && u16Length < m_u16UploadLen))) {
        return 1;
    }
    memcpy(pu8Dest, m_au8Upload, u16Length);
    m_u16UploadLen = 0xFFFF;
    return 0;
}

u16 CSysMaintainManager::SaveElabel(u16 u16EquipId, u16 u16FileType)
{
    if (u16FileType != 0 || u16EquipId == 0 || m_u16SouthUpload != u16EquipId) {
        return 2;
    }
    m_u16SouthUpload = 0;
    CIvraEquipManager *pManager = GetEquipManager();
    u16 u16Type = 0;
    if (m_u16PlantedId != u16EquipId || m_u16PlantedLen == 0 || pManager == nullptr ||
        pManager->GetEquipTypeId(u16EquipId, &u16Type) != 0) {
        return 2;
    }
    const EquipElabelKey stKey = {u16Type, u16EquipId, 0};
    return (EquipElabel_Write(&stKey, m_u16PlantedLen, m_au8Planted) == 0) ? 0 : 2;
}

void CSysMaintainManager::PlantLabelForTest(u16 u16EquipId, const u8 *pu8Text, u16 u16Length)
{
    m_u16PlantedId = u16EquipId;
    m_u16PlantedLen = (pu8Text == nullptr || u16Length > sizeof(m_au8Planted)) ? 0 : u16Length;
    if (m_u16PlantedLen > 0) {
        memcpy(m_au8Planted, pu8Text, m_u16PlantedLen);
    }
}

void CSysMaintainManager::PlantUploadForTest(u16 u16EquipId, u16 u16FileType, const u8 *pu8Data, u16 u16Length)
{
    PlantedUpload *pstFree = nullptr;
    for (PlantedUpload &stUp : m_astUploads) {
        if (stUp.u16EquipId == u16EquipId && stUp.u16FileType == u16FileType) {
            stUp.u16EquipId = 0;
        }
        if (stUp.u16EquipId == 0 && pstFree == nullptr) {
            pstFree = &stUp;
        }
    }
    if (pstFree == nullptr || pu8Data == nullptr || u16Length == 0 || u16Length > SYS_MAINTAIN_MAX_FILE_LEN ||
        u16FileType == 0) {
        return;
    }
    pstFree->u16EquipId = u16EquipId;
    pstFree->u16FileType = u16FileType;
    pstFree->u16Length = u16Length;
    memcpy(pstFree->au8Data, pu8Data, u16Length);
}

CSysMaintainManager *SysMaintain_GetManager(void)
{
    static CSysMaintainManager *s_pManager = new (std::nothrow) CSysMaintainManager;
    return s_pManager;
}

u16 SysMaintain_AddEquip(u16 u16EquipId)
{
    CSysMaintainManager *pManager = SysMaintain_GetManager();
    return (pManager == nullptr) ? 1 : pManager->AddEquip(u16EquipId);
}

u16 SysMaintain_DelEquip(u16 u16EquipId)
{
    CSysMaintainManager *pManager = SysMaintain_GetManager();
    return (pManager == nullptr) ? 1 : pManager->DelEquip(u16EquipId);
}
