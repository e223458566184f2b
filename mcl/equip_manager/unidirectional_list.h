/*
 * A singly linked list of zero-filled payloads on one platform memory
 * handle, newest first. The sampled-value debounce keeps its per-equipment
 * state in one; the subscription objects of the report processor keep their
 * subscribers in one.
 */
#ifndef UNIDIRECTIONAL_LIST_H
#define UNIDIRECTIONAL_LIST_H

#include "qta_types.h"

typedef struct UniListNode {
    struct UniListNode *pNext;
    /* payload follows */
} UniListNode;

/* 0 when the payload matches. */
typedef u16 (*UniListPredicate)(void *pPayload, u32 u32UserValue);

class CUnidirectionalList {
public:
    CUnidirectionalList() = default;
    ~CUnidirectionalList() = default;   /* frees nothing: the owner calls Clear */

    void SetMemHandle(u32 u32Handle) { m_u32Handle = u32Handle; }
    u32 GetMemHandle() const { return m_u32Handle; }
    u16 GetCount() const;
    /* A zeroed node with an n-byte payload at the head; null for n = 0 or without memory. */
    void *Insert(u16 u16PayloadLen);
    void *Find(UniListPredicate pfnPredicate, u32 u32UserValue) const;
    UniListNode *GetHead() const { return m_pstHead; }
    static UniListNode *GetNext(const UniListNode *pstNode) { return (pstNode != nullptr) ? pstNode->pNext : nullptr; }
    static void *Payload(UniListNode *pstNode) { return (pstNode != nullptr) ? pstNode + 1 : nullptr; }
    /* The node that carries a payload returned by Insert, Find or Payload. */
    static UniListNode *NodeOfPayload(void *pPayload) { return static_cast<UniListNode *>(pPayload) - 1; }
    u16 RemoveIf(UniListPredicate pfnPredicate, u32 u32UserValue);
    void Clear();

private:
    UniListNode *m_pstHead = nullptr;
    u32 m_u32Handle = 0;
};

#endif
