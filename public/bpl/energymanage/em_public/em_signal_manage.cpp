/* The energy-management signal manager. */
#include "em_signal_manage.h"

#include <stdint.h>
#include <string.h>

#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_public.h"
#include "qta.h"

#define EM_SIG_SRC "../public/bpl/energymanage/em_public/em_signal_manage"
#define EM_SIG_FAST_CELLS 512u
#define EM_SIG_NO_ROW 0xFFFFu
#define EM_SIG_LOG(...) IVRA_LogPrint(m_u16Module, IVRA_LOG_ERR, EM_SIG_SRC, __LINE__, __VA_ARGS__)

CEMSignalManager::~CEMSignalManager()
{
    m_pstRows = nullptr;
    if (m_pstTypes != nullptr) {
        /* the blocks go with the table, so that a torn-down signal manager leaves nothing allocated */
        for (u16 i = 0; i < m_u16TypeCount; ++i) {
            EmSigEquipBlock *pstBlock = m_pstTypes[i].pstHead;
            while (pstBlock != nullptr) {
                EmSigEquipBlock *pstNext = pstBlock->pNext;
                (void)QTA_MemFree_F(m_u32MemHandle, pstBlock, EM_SIG_SRC, __LINE__);
                pstBlock = pstNext;
            }
        }
        (void)QTA_MemFree_F(m_u32MemHandle, m_pstTypes, EM_SIG_SRC, __LINE__);
        m_pstTypes = nullptr;
    }
}

u16 CEMSignalManager::Init(u16 u16TypeCount, const u16 *pu16Types, u16 u16RowCount, const EmSigSubscribeRow *pstRows,
                           u16 u16Module, u32 u32MemHandle)
{
    if (u16RowCount == 0 || pstRows == nullptr || u16TypeCount == 0 || pu16Types == nullptr) {
        return 1;
    }
    m_u16Module = u16Module;
    m_u32MemHandle = u32MemHandle;
    m_u16RowCount = u16RowCount;
    m_pstRows = pstRows;
    m_u16TypeCount = u16TypeCount;
    u32 u32Size = static_cast<u32>(u16TypeCount) * sizeof(EmSigTypeEntry);
    void *pMem = QTA_MemAlloc_F(u32MemHandle, 0, u32Size, EM_SIG_SRC, __LINE__);
    if (pMem == nullptr) {
        m_u16TypeCount = 0;
        return 1;
    }
    memset(pMem, 0, u32Size);
    m_pstTypes = static_cast<EmSigTypeEntry *>(pMem);
    for (u16 i = 0; i < u16TypeCount; ++i) {
        m_pstTypes[i].u16EquipType = pu16Types[i];
    }
    for (u16 r = 0; r < u16RowCount; ++r) {
        for (u16 i = 0; i < u16TypeCount; ++i) {
            if (m_pstTypes[i].u16EquipType != pstRows[r].u16EquipTypeId) {
                continue;
            }
            m_pstTypes[i].u16Capacity = static_cast<u16>(m_pstTypes[i].u16Capacity + 1);
            if (pstRows[r].u16ManagerKind == EM_KIND_EFUSE) {
                m_pstTypes[i].u16Capacity = static_cast<u16>(m_pstTypes[i].u16Capacity + 1);
            }
        }
    }
    return Resubscribe();
}

u16 CEMSignalManager::Resubscribe()
{
    for (u16 i = 0; i < m_u16TypeCount; ++i) {
        u16 u16Type = m_pstTypes[i].u16EquipType;
        u16 u16N = 0;
        for (u16 r = 0; r < m_u16RowCount; ++r) {
            if (m_pstRows[r].u16EquipTypeId == u16Type) {
                ++u16N;
            }
        }
        MsgHead *pstMsg = IVRA_MsgAlloc(m_u16Module, IVRA_MSG_EQ_REG_TYPE_SIG, 0, static_cast<u16>(4 + 2 * u16N));
        if (pstMsg == nullptr) {
            return 1;
        }
        u8 *pu8Cursor = IVRA_MsgPayload(pstMsg);
        IVRA_PutU16LE(u16Type, &pu8Cursor);
        IVRA_PutU16LE(u16N, &pu8Cursor);
        for (u16 r = 0; r < m_u16RowCount; ++r) {
            if (m_pstRows[r].u16EquipTypeId == u16Type) {
                IVRA_PutU16LE(m_pstRows[r].u16SigId, &pu8Cursor);
            }
        }
        if (IVRA_MsgPost(IVRA_MODULE_EQUIP_MANAGER, pstMsg, 0) != 0) {
            IVRA_MsgFree(pstMsg);
            return 1;
        }
    }
    return 0;
}

u16 CEMSignalManager::CheckRegAnswer(const MsgHead *pstMsg)
{
    if (pstMsg->u16PayloadLen < 2) {
        EM_SIG_LOG("!");
        return 1;
    }
    const u8 *pu8Cursor = IVRA_MsgPayload(pstMsg);
    u16 u16Result = 0;
    IVRA_GetU16LE(&pu8Cursor, &u16Result);
    if (u16Result != 0) {
        EM_SIG_LOG("!");
    }
    return u16Result;
}

u16 EmSig_CheckReport(const u8 *pu8Payload, u16 u16Length)
{
    if (u16Length < 4) {
        return 1;
    }
    const u8 *pu8Cursor = pu8Payload + 2;
    u16 u16N = 0;
    IVRA_GetU16LE(&pu8Cursor, &u16N);
    u32 u32Offset = 4;
    for (u16 i = 0; i < u16N; ++i) {
        if (u32Offset + 4 > u16Length) {
            return 1;
        }
        const u8 *pu8Rec = pu8Payload + u32Offset + 2;
        u16 u16ValueLen = 0;
        IVRA_GetU16LE(&pu8Rec, &u16ValueLen);
        u32Offset += 4u + u16ValueLen;
        if (u32Offset > u16Length) {
            return 1;
        }
    }
    return 0;
}

EmSigEquipBlock *CEMSignalManager::FindEquipBlock(u16 u16EquipId)
{
    for (u16 i = 0; i < m_u16TypeCount; ++i) {
        for (EmSigEquipBlock *pstBlock = m_pstTypes[i].pstHead; pstBlock != nullptr; pstBlock = pstBlock->pNext) {
            if (pstBlock->u16EquipId == u16EquipId) {
                return pstBlock;
            }
        }
    }
    return nullptr;
}

u16 CEMSignalManager::OnSigReport(const MsgHead *pstMsg)
{
    const u8 *pu8Payload = IVRA_MsgPayload(pstMsg);
    /* a record reaching past the payload would be read from beyond the message */
    if (EmSig_CheckReport(pu8Payload, pstMsg->u16PayloadLen) != 0) {
        EM_SIG_LOG("!");
        return 0;
    }
    const u8 *pu8Cursor = pu8Payload;
    u16 u16EquipId = 0, u16N = 0;
    IVRA_GetU16LE(&pu8Cursor, &u16EquipId);
    IVRA_GetU16LE(&pu8Cursor, &u16N);
    EmSigEquipBlock *pstBlock = FindEquipBlock(u16EquipId);
    if (pstBlock == nullptr) {
        return 0;
    }
    EmSigBinding *pstBindings = Bindings(pstBlock);
    for (u16 i = 0; i < u16N; ++i) {
        u16 u16SigId = 0, u16Len = 0;
        IVRA_GetU16LE(&pu8Cursor, &u16SigId);
        IVRA_GetU16LE(&pu8Cursor, &u16Len);
        /* the cells are four bytes wide: a value of another length reaches none */
        if (u16Len == 4) {
            for (u16 b = 0; b < pstBlock->u16Used; ++b) {
                if (pstBindings[b].u16SigId != u16SigId) {
                    continue;
                }
                u32 u32Value = 0;
                memcpy(&u32Value, pu8Cursor, 4);
                if (pstBindings[b].pDevice != nullptr) {
                    (void)pstBindings[b].pDevice->OnSignal(pstBindings[b].u16LocalIndex, &u32Value);
                }
            }
        }
        pu8Cursor += u16Len;
    }
    return 0;
}

EmSigTypeEntry *CEMSignalManager::FindType(u16 u16EquipType)
{
    for (u16 i = 0; i < m_u16TypeCount; ++i) {
        if (m_pstTypes[i].u16EquipType == u16EquipType) {
            return &m_pstTypes[i];
        }
    }
    return nullptr;
}

EmSigEquipBlock *CEMSignalManager::GetEquipBlock(u16 u16EquipType, u16 u16EquipId, u16 *pu16Capacity)
{
    EmSigTypeEntry *pstType = FindType(u16EquipType);
    if (pstType == nullptr) {
        EM_SIG_LOG("! %#x", u16EquipType);
        return nullptr;
    }
    for (EmSigEquipBlock *pstBlock = pstType->pstHead; pstBlock != nullptr; pstBlock = pstBlock->pNext) {
        if (pstBlock->u16EquipId == u16EquipId) {
            *pu16Capacity = pstType->u16Capacity;
            return pstBlock;
        }
    }
    u32 u32Size = sizeof(EmSigEquipBlock) + static_cast<u32>(pstType->u16Capacity) * sizeof(EmSigBinding);
    void *pMem = QTA_MemAlloc_F(m_u32MemHandle, 0, u32Size, EM_SIG_SRC, __LINE__);
    if (pMem == nullptr) {
        EM_SIG_LOG("memerr");
        return nullptr;
    }
    memset(pMem, 0, u32Size);
    EmSigEquipBlock *pstBlock = static_cast<EmSigEquipBlock *>(pMem);
    pstBlock->u16EquipId = u16EquipId;
    pstBlock->pNext = pstType->pstHead;
    pstType->pstHead = pstBlock;
    *pu16Capacity = pstType->u16Capacity;
    return pstBlock;
}

u16 CEMSignalManager::SubscribeDevice(u16 u16EquipType, u16 u16EquipId, u16 u16Kind, CEMDeviceInterface *pDevice)
{
    if (pDevice == nullptr || pDevice->m_u16CellCount == 0) {
        EM_SIG_LOG("!");
        return 1;
    }
    u16 u16Cells = pDevice->m_u16CellCount;
    u16 u16Capacity = 0;
    EmSigEquipBlock *pstBlock = GetEquipBlock(u16EquipType, u16EquipId, &u16Capacity);
    if (pstBlock == nullptr) {
        EM_SIG_LOG("!");
        return 1;
    }
    pstBlock->u16EquipId = u16EquipId;
    EmSigBinding *pstBindings = Bindings(pstBlock);
    /* the first row of each cell, found in one pass over the table */
    u16 au16FirstRow[EM_SIG_FAST_CELLS];
    bool bFast = (u16Cells <= EM_SIG_FAST_CELLS);
    if (bFast) {
        for (u16 i = 0; i < u16Cells; ++i) {
            au16FirstRow[i] = EM_SIG_NO_ROW;
        }
        for (u16 r = 0; r < m_u16RowCount; ++r) {
            const EmSigSubscribeRow &stRow = m_pstRows[r];
            if (stRow.u16EquipTypeId == u16EquipType && stRow.u16ManagerKind == u16Kind &&
                stRow.u16LocalIndex < u16Cells && au16FirstRow[stRow.u16LocalIndex] == EM_SIG_NO_ROW) {
                au16FirstRow[stRow.u16LocalIndex] = r;
            }
        }
    }
    for (u16 i = 0; i < u16Cells; ++i) {
        const EmSigSubscribeRow *pstRow = nullptr;
        if (bFast) {
            pstRow = (au16FirstRow[i] == EM_SIG_NO_ROW) ? nullptr : &m_pstRows[au16FirstRow[i]];
        } else {
            for (u16 r = 0; r < m_u16RowCount; ++r) {
                if (m_pstRows[r].u16EquipTypeId == u16EquipType && m_pstRows[r].u16ManagerKind == u16Kind &&
                    m_pstRows[r].u16LocalIndex == i) {
                    pstRow = &m_pstRows[r];
                    break;
                }
            }
        }
        if (pstRow == nullptr) {
            continue;
        }
        if (pstBlock->u16Used >= u16Capacity) {
            /* the binding cannot be stored; the ones already made stay valid */
            EM_SIG_LOG("AST %#x %#x %#x %#lx %#x", u16EquipType, u16EquipId, u16Kind,
                       static_cast<unsigned long>(reinterpret_cast<uintptr_t>(pDevice)), pstRow->u16SigId);
            continue;
        }
        pstBindings[pstBlock->u16Used] = {pDevice, pstRow->u16SigId, i};
        pstBlock->u16Used = static_cast<u16>(pstBlock->u16Used + 1);
    }
    return 0;
}

u16 CEMSignalManager::UnsubscribeDevice(u16 u16EquipType, u16 u16EquipId, CEMDeviceInterface *pDevice)
{
    EmSigTypeEntry *pstType = FindType(u16EquipType);
    if (pstType != nullptr) {
        EmSigEquipBlock **ppstLink = &pstType->pstHead;
        while (*ppstLink != nullptr) {
            if ((*ppstLink)->u16EquipId == u16EquipId) {
                EmSigEquipBlock *pstGone = *ppstLink;
                *ppstLink = pstGone->pNext;
                (void)QTA_MemFree_F(m_u32MemHandle, pstGone, EM_SIG_SRC, __LINE__);
                break;
            }
            ppstLink = &(*ppstLink)->pNext;
        }
    }
    for (u16 i = 0; i < m_u16TypeCount; ++i) {
        for (EmSigEquipBlock *pstBlock = m_pstTypes[i].pstHead; pstBlock != nullptr; pstBlock = pstBlock->pNext) {
            EmSigBinding *pstBindings = Bindings(pstBlock);
            u16 b = 0;
            while (b < pstBlock->u16Used) {
                if (pstBindings[b].pDevice != pDevice) {
                    ++b;
                    continue;
                }
                memmove(&pstBindings[b], &pstBindings[b + 1],
                        static_cast<size_t>(pstBlock->u16Used - b - 1) * sizeof(EmSigBinding));
                pstBlock->u16Used = static_cast<u16>(pstBlock->u16Used - 1);
                memset(&pstBindings[pstBlock->u16Used], 0, sizeof(EmSigBinding));
            }
        }
    }
    return 1;
}

u16 CEMSignalManager::SetDeviceSignal(CEMDeviceInterface *pDevice, u16 u16Index, const void *pValue)
{
    for (u16 i = 0; i < m_u16TypeCount; ++i) {
        for (EmSigEquipBlock *pstBlock = m_pstTypes[i].pstHead; pstBlock != nullptr; pstBlock = pstBlock->pNext) {
            EmSigBinding *pstBindings = Bindings(pstBlock);
            for (u16 b = 0; b < m_pstTypes[i].u16Capacity; ++b) {
                if (pstBindings[b].pDevice == pDevice && pstBindings[b].u16LocalIndex == u16Index &&
                    SendSetSignalMsg(pstBlock->u16EquipId, pstBindings[b].u16SigId, pValue) != 0) {
                    EM_SIG_LOG("!");
                }
            }
        }
    }
    return 0;
}

u16 CEMSignalManager::SendSetSignalMsg(u16 u16EquipId, u16 u16SigId, const void *pValue)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(m_u16Module, IVRA_MSG_EQ_SET_SIG, 0, 12);
    if (pstMsg == nullptr) {
        EM_SIG_LOG("M!");
        return 1;
    }
    u8 *pu8Cursor = IVRA_MsgPayload(pstMsg);
    IVRA_PutU16LE(u16EquipId, &pu8Cursor);
    IVRA_PutU16LE(1, &pu8Cursor);
    IVRA_PutU16LE(u16SigId, &pu8Cursor);
    IVRA_PutU16LE(4, &pu8Cursor);
    memcpy(pu8Cursor, pValue, 4);
    if (IVRA_MsgPost(IVRA_MODULE_EQUIP_MANAGER, pstMsg, 0) != 0) {
        IVRA_MsgFree(pstMsg);
        return 1;
    }
    return 0;
}
