/* The pending command list of the master/slave plug-in. */
#include "ms_plugin_cmd_list.h"

#include <cstring>
#include <new>

#include "ivra_public.h"
#include "qta.h"

CMsPluginCmdList *CMsPluginCmdList::GetInstance()
{
    static CMsPluginCmdList *s_pInstance = new (std::nothrow) CMsPluginCmdList;
    return s_pInstance;
}

CMsPluginCmdList::~CMsPluginCmdList() { Reset(); }

u16 CMsPluginCmdList::NextSeq()
{
    /* 1 .. 5 are the fixed sequences: an answer under one of them would be
     * taken by the address query, the subscription, the port query or the
     * software update, and the command would never be answered. */
    m_u16LastSeq = (m_u16LastSeq == 0xFFFF || m_u16LastSeq < MS_SEQ_FIRST - 1) ? MS_SEQ_FIRST
                                                                                 : static_cast<u16>(m_u16LastSeq + 1);
    return m_u16LastSeq;
}

MsPendingCmd *CMsPluginCmdList::Add(u16 u16TableIndex, u16 u16CfgIndex, u16 u16ValueWord,
                                    const MsCmdContext *pstContext, u16 u16ReplyModule)
{
    u32 u32Handle = IVRA_GetPublicHandle();
    MsPendingCmd *pstCmd =
        static_cast<MsPendingCmd *>(QTA_MemAlloc_F(u32Handle, 0, sizeof(MsPendingCmd), __FILE__, __LINE__));
    if (pstCmd == nullptr) {
        return nullptr;
    }
    Node *pstNode = static_cast<Node *>(QTA_MemAlloc_F(u32Handle, 0, sizeof(Node), __FILE__, __LINE__));
    if (pstNode == nullptr) {
        QTA_MemFree_F(u32Handle, pstCmd, __FILE__, __LINE__);
        return nullptr;
    }
    memset(pstCmd, 0, sizeof(MsPendingCmd));
    pstCmd->u16TableIndex = u16TableIndex;
    pstCmd->u16CfgIndex = u16CfgIndex;
    pstCmd->u16ValueWord = u16ValueWord;
    pstCmd->u16Seq = NextSeq();
    pstCmd->u16Ttl = MS_CMD_TTL;
    pstCmd->u16ReplyModule = u16ReplyModule;
    if (pstContext != nullptr) {
        pstCmd->stContext = *pstContext;
    }
    pstNode->pstCmd = pstCmd;
    pstNode->pstNext = m_stHead.pstNext;
    m_stHead.pstNext = pstNode;
    return pstCmd;
}

MsPendingCmd *CMsPluginCmdList::FindBySeq(u16 u16Seq) const
{
    for (const Node *pstNode = m_stHead.pstNext; pstNode != nullptr; pstNode = pstNode->pstNext) {
        if (pstNode->pstCmd->u16Seq == u16Seq) {
            return pstNode->pstCmd;
        }
    }
    return nullptr;
}

void CMsPluginCmdList::Remove(MsPendingCmd **ppstCmd)
{
    if (ppstCmd == nullptr || *ppstCmd == nullptr) {
        return;
    }
    u32 u32Handle = IVRA_GetPublicHandle();
    for (Node *pstPrev = &m_stHead; pstPrev->pstNext != nullptr; pstPrev = pstPrev->pstNext) {
        Node *pstNode = pstPrev->pstNext;
        if (pstNode->pstCmd == *ppstCmd) {
            pstPrev->pstNext = pstNode->pstNext;
            QTA_MemFree_F(u32Handle, pstNode->pstCmd, __FILE__, __LINE__);
            QTA_MemFree_F(u32Handle, pstNode, __FILE__, __LINE__);
            *ppstCmd = nullptr;
            return;
        }
    }
}

void CMsPluginCmdList::Tick()
{
    u32 u32Handle = IVRA_GetPublicHandle();
    Node *pstPrev = &m_stHead;
    while (pstPrev->pstNext != nullptr) {
        Node *pstNode = pstPrev->pstNext;
        if (pstNode->pstCmd->u16Ttl > 0) {
            pstNode->pstCmd->u16Ttl--;
        }
        if (pstNode->pstCmd->u16Ttl == 0) {
            pstPrev->pstNext = pstNode->pstNext;
            QTA_MemFree_F(u32Handle, pstNode->pstCmd, __FILE__, __LINE__);
            QTA_MemFree_F(u32Handle, pstNode, __FILE__, __LINE__);
        } else {
            pstPrev = pstNode;
        }
    }
}

u32 CMsPluginCmdList::Count() const
{
    u32 u32Count = 0;
    for (const Node *pstNode = m_stHead.pstNext; pstNode != nullptr; pstNode = pstNode->pstNext) {
        u32Count++;
    }
    return u32Count;
}

void CMsPluginCmdList::Reset()
{
    u32 u32Handle = IVRA_GetPublicHandle();
    while (m_stHead.pstNext != nullptr) {
        Node *pstNode = m_stHead.pstNext;
        m_stHead.pstNext = pstNode->pstNext;
        QTA_MemFree_F(u32Handle, pstNode->pstCmd, __FILE__, __LINE__);
        QTA_MemFree_F(u32Handle, pstNode, __FILE__, __LINE__);
    }
    m_u16LastSeq = MS_SEQ_FIRST - 1;
}
