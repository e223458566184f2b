/*
 * The singly linked lists of the maintenance manager: the maintained
 * objects (appended in the order of registration), the protocol objects and
 * the update task (newest at the head), each maintained object's assigned
 * sub files and equipment file records, and the package's sub files. A node
 * {element, next} is a block of the maintenance memory handle; the list owns
 * its elements, so removing a node destroys its element. A walk reads a
 * node's next pointer before it hands the element on, so the callee may
 * remove the element it was given. Everything runs on "EQMTASK": no lock.
 */
#ifndef MAINTAIN_LIST_H
#define MAINTAIN_LIST_H

#include "qta.h"
#include "qta_types.h"

/* The memory handle "system maintain manager", made on first use; 0 when it cannot be had. */
u32 SysMaintain_MemHandle(void);
/* A block of that handle (null when none can be had) and its release (null is ignored). */
void *SysMaintain_MemAlloc(u32 u32Size);
void SysMaintain_MemFree(void *pBlock);

/* How a list destroys one element (logs as the list kind does, then deletes). */
template <typename T>
void MaintainList_Destroy(T *pElement);

template <typename T>
class CMaintainList {
public:
    struct Node {
        T *pElement;
        Node *pNext;
    };

    CMaintainList() = default;
    CMaintainList(const CMaintainList &) = delete;
    CMaintainList &operator=(const CMaintainList &) = delete;
    ~CMaintainList() { Clear(); }

    /* 0, or 1 when no node could be had (the element is not taken). */
    u16 Append(T *pElement)
    {
        Node *pNode = NewNode(pElement);
        if (pNode == nullptr) {
            return 1;
        }
        if (m_pTail == nullptr) {
            m_pHead = pNode;
        } else {
            m_pTail->pNext = pNode;
        }
        m_pTail = pNode;
        return 0;
    }
    u16 PushFront(T *pElement)
    {
        Node *pNode = NewNode(pElement);
        if (pNode == nullptr) {
            return 1;
        }
        pNode->pNext = m_pHead;
        m_pHead = pNode;
        if (m_pTail == nullptr) {
            m_pTail = pNode;
        }
        return 0;
    }
    Node *FindNode(const T *pElement) const
    {
        for (Node *p = m_pHead; p != nullptr; p = p->pNext) {
            if (p->pElement == pElement) {
                return p;
            }
        }
        return nullptr;
    }
    /* Unlinks the element's node and destroys both; 1 when it is not listed. */
    u16 Remove(T *pElement)
    {
        Node *pPrev = nullptr;
        for (Node *p = m_pHead; p != nullptr; pPrev = p, p = p->pNext) {
            if (p->pElement != pElement) {
                continue;
            }
            (pPrev == nullptr ? m_pHead : pPrev->pNext) = p->pNext;
            if (m_pTail == p) {
                m_pTail = pPrev;
            }
            FreeNode(p);
            return 0;
        }
        return 1;
    }
    /* The element of a node replaced by another, in place; the old one destroyed. */
    void Replace(Node *pNode, T *pElement)
    {
        T *pOld = pNode->pElement;
        pNode->pElement = pElement;
        if (pOld != nullptr) {
            MaintainList_Destroy(pOld);
        }
    }
    void Clear()
    {
        Node *p = m_pHead;
        m_pHead = nullptr;
        m_pTail = nullptr;
        while (p != nullptr) {
            Node *pNext = p->pNext;
            FreeNode(p);
            p = pNext;
        }
    }
    u16 Count() const
    {
        u16 n = 0;
        for (Node *p = m_pHead; p != nullptr; p = p->pNext) {
            ++n;
        }
        return n;
    }
    Node *Head() const { return m_pHead; }
    T *First() const { return (m_pHead != nullptr) ? m_pHead->pElement : nullptr; }
    /* Calls fn(element) for every element from the head until it answers true; true when it did. */
    template <typename F>
    bool WalkUntil(F fn) const
    {
        for (Node *p = m_pHead; p != nullptr;) {
            Node *pNext = p->pNext;
            if (p->pElement != nullptr && fn(p->pElement)) {
                return true;
            }
            p = pNext;
        }
        return false;
    }
    template <typename F>
    void ForEach(F fn) const
    {
        (void)WalkUntil([&fn](T *pElement) {
            fn(pElement);
            return false;
        });
    }
    template <typename F>
    T *FindFirst(F fn) const
    {
        T *pFound = nullptr;
        (void)WalkUntil([&](T *pElement) {
            if (fn(pElement)) {
                pFound = pElement;
                return true;
            }
            return false;
        });
        return pFound;
    }
    /* Removes (and destroys) every element for which fn answers true. */
    template <typename F>
    void RemoveIf(F fn)
    {
        Node *pPrev = nullptr;
        for (Node *p = m_pHead; p != nullptr;) {
            Node *pNext = p->pNext;
            if (p->pElement != nullptr && fn(p->pElement)) {
                (pPrev == nullptr ? m_pHead : pPrev->pNext) = pNext;
                if (m_pTail == p) {
                    m_pTail = pPrev;
                }
                FreeNode(p);
            } else {
                pPrev = p;
            }
            p = pNext;
        }
    }

private:
    static Node *NewNode(T *pElement)
    {
        const u32 u32Handle = SysMaintain_MemHandle();
        void *pMem = (u32Handle != 0) ? QTA_MemAlloc_F(u32Handle, 0, sizeof(Node), __FILE__, __LINE__) : nullptr;
        if (pMem == nullptr) {
            return nullptr;
        }
        Node *pNode = static_cast<Node *>(pMem);
        pNode->pElement = pElement;
        pNode->pNext = nullptr;
        return pNode;
    }
    static void FreeNode(Node *pNode)
    {
        if (pNode->pElement != nullptr) {
            MaintainList_Destroy(pNode->pElement);
        }
        (void)QTA_MemFree_F(SysMaintain_MemHandle(), pNode, __FILE__, __LINE__);
    }

    Node *m_pTail = nullptr;
    Node *m_pHead = nullptr;
};

#endif
