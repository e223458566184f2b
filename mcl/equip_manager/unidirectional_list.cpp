/* The singly linked payload list. */
#include "unidirectional_list.h"

#include <cstring>

#include "qta.h"

// Walks the whole list, as no counter is kept.
u16 CUnidirectionalList::GetCount() const
{
    u16 u16Count = 0;
    for (const UniListNode *p = m_pstHead; p != nullptr; p = p->pNext) {
        ++u16Count;
    }
    return u16Count;
}

void *CUnidirectionalList::Insert(u16 u16PayloadLen)
{
    if (u16PayloadLen == 0) {
        return nullptr;
    }
    // Node and payload share one block: with 8-byte pointers, a 10-byte payload takes 18 bytes.
    u32 u32Size = static_cast<u32>(sizeof(UniListNode)) + u16PayloadLen;
    UniListNode *pstNode = static_cast<UniListNode *>(QTA_MemAlloc_F(m_u32Handle, 0, u32Size, __FILE__, __LINE__));
    if (pstNode == nullptr) {
        return nullptr;
    }
    memset(pstNode, 0, u32Size);
    pstNode->pNext = m_pstHead;
    m_pstHead = pstNode;
    return Payload(pstNode);
}

// Searches from the head, so the newest of several matches is returned.
void *CUnidirectionalList::Find(UniListPredicate pfnPredicate, u32 u32UserValue) const
{
    if (pfnPredicate == nullptr) {
        return nullptr;
    }
    for (UniListNode *p = m_pstHead; p != nullptr; p = p->pNext) {
        if (pfnPredicate(Payload(p), u32UserValue) == 0) {
            return Payload(p);
        }
    }
    return nullptr;
}

u16 CUnidirectionalList::RemoveIf(UniListPredicate pfnPredicate, u32 u32UserValue)
{
    if (pfnPredicate == nullptr) {
        return 0;
    }
    u16 u16Removed = 0;
    // Holds the address of the pointer that leads to the current node, so removing the head needs
    // no special case. After a removal it stays put, because that pointer already leads to the
    // next node.
    UniListNode **ppLink = &m_pstHead;
    while (*ppLink != nullptr) {
        UniListNode *pstNode = *ppLink;
        if (pfnPredicate(Payload(pstNode), u32UserValue) == 0) {
            *ppLink = pstNode->pNext;
            // Already unlinked; payload pointers into this node end here.
            QTA_MemFree_F(m_u32Handle, pstNode, __FILE__, __LINE__);
            ++u16Removed;
        } else {
            ppLink = &pstNode->pNext;
        }
    }
    return u16Removed;
}

void CUnidirectionalList::Clear()
{
    while (m_pstHead != nullptr) {
        // Read before the free, since the node's memory is gone afterwards.
        UniListNode *pstNext = m_pstHead->pNext;
        QTA_MemFree_F(m_u32Handle, m_pstHead, __FILE__, __LINE__);
        m_pstHead = pstNext;
    }
}
