/*
 * Message manager: module table, message blocks, post and receive.
 *
 * It has no task of its own; every operation runs in the caller's task. The
 * table lock "MsgMgr" is held while an entry is registered; posts and
 * receives read the entry without it (a registration publishes its queue id
 * last, and an entry is never rewritten while the unit runs). Queue and
 * event operations run outside the lock. Queues carry the messages'
 * addresses (one pointer per entry), so a message is never copied between
 * tasks.
 */
#include "msg_manager.h"

#include <atomic>
#include <cstring>

#include "qta.h"

namespace {

struct ModuleEntry {
    u32 u32QueueId;     /* 0: not registered */
    u32 u32TaskId;
    u32 u32EventBit;
};

struct ModuleSlot {
    std::atomic<u32> u32QueueId{0};   /* written last: a reader that sees it sees the rest */
    std::atomic<u32> u32TaskId{0};
    std::atomic<u32> u32EventBit{0};
};

ModuleSlot g_astModules[IVRA_MSG_MODULE_MAX];
u32 g_u32TableLock = 0;
u32 g_u32MsgHandle = 0;

constexpr u32 kEntrySize = sizeof(MsgHead *);

/* Per receiver, the sources it has refused once (bit = source module). */
std::atomic<u64> g_au64Refused[IVRA_MSG_MODULE_MAX];

class TableLock {
public:
    TableLock() { QTA_SemaP(g_u32TableLock, 0); }
    ~TableLock() { QTA_SemaV(g_u32TableLock); }
    TableLock(const TableLock &) = delete;
    TableLock &operator=(const TableLock &) = delete;
};

ModuleEntry ReadEntry(u16 u16Module)
{
    const ModuleSlot &slot = g_astModules[u16Module];
    ModuleEntry entry;
    entry.u32QueueId = slot.u32QueueId.load(std::memory_order_acquire);
    entry.u32TaskId = slot.u32TaskId.load(std::memory_order_relaxed);
    entry.u32EventBit = slot.u32EventBit.load(std::memory_order_relaxed);
    return entry;
}

}  // namespace

u16 IVRA_MsgManagerInit(void)
{
    for (ModuleSlot &slot : g_astModules) {
        slot.u32QueueId.store(0, std::memory_order_relaxed);
        slot.u32TaskId.store(0, std::memory_order_relaxed);
        slot.u32EventBit.store(0, std::memory_order_relaxed);
    }
    for (std::atomic<u64> &refused : g_au64Refused) {
        refused.store(0);
    }
    if (QTA_SemaCreate("MsgMgr", 1, 0, &g_u32TableLock) < 0) {
        return IVRA_MSG_ERR_LOCK;
    }
    if (QTA_HandleInitialize("msg manager", &g_u32MsgHandle) != 0) {
        return 1;
    }
    return 0;
}

u16 IVRA_MsgModuleReg(u16 u16Module, u32 u32TaskId, u32 u32EventBit, u32 u32Depth)
{
    if (u16Module >= IVRA_MSG_MODULE_MAX) {
        return IVRA_MSG_ERR_MODULE;
    }
    if (u32Depth == 0) {
        return IVRA_MSG_ERR_DEPTH;
    }
    TableLock lock;
    ModuleSlot &slot = g_astModules[u16Module];
    if (slot.u32QueueId.load(std::memory_order_relaxed) != 0) {
        return IVRA_MSG_ERR_REGISTERED;
    }
    u32 u32QueueId = 0;
    if (QTA_QueueCreate("Que", u32Depth, &u32QueueId, 0, kEntrySize) != 0) {
        return IVRA_MSG_ERR_QUEUE_CREATE;
    }
    slot.u32TaskId.store(u32TaskId, std::memory_order_relaxed);
    slot.u32EventBit.store(u32EventBit, std::memory_order_relaxed);
    slot.u32QueueId.store(u32QueueId, std::memory_order_release);
    return 0;
}

MsgHead *IVRA_MsgAlloc(u16 u16SrcModule, u16 u16MsgType, u16 u16Sequence, u16 u16PayloadLen)
{
    u32 u32Size = IVRA_MSG_HEAD_LEN + static_cast<u32>(u16PayloadLen);
    void *pBlock = QTA_MemAlloc_F(g_u32MsgHandle, 0, u32Size, __FILE__, __LINE__);
    if (pBlock == nullptr) {
        return nullptr;
    }
    memset(pBlock, 0, u32Size);
    MsgHead *pstMsg = static_cast<MsgHead *>(pBlock);
    pstMsg->u16SrcModule = u16SrcModule;
    pstMsg->u16MsgType = u16MsgType;
    pstMsg->u16Sequence = u16Sequence;
    pstMsg->u16PayloadLen = u16PayloadLen;
    return pstMsg;
}

u16 IVRA_MsgPost(u16 u16DstModule, MsgHead *pstMsg, u32 u32Timeout)
{
    if (pstMsg == nullptr) {
        return IVRA_MSG_ERR_NULL;
    }
    if (u16DstModule >= IVRA_MSG_MODULE_MAX) {
        return IVRA_MSG_ERR_MODULE;
    }
    pstMsg->u16DstModule = u16DstModule;
    ModuleEntry entry = ReadEntry(u16DstModule);
    if (QTA_QueueWrite(entry.u32QueueId, &pstMsg, kEntrySize, u32Timeout) != 0) {
        return IVRA_MSG_ERR_QUEUE_WRITE;
    }
    if (QTA_EventWrite(entry.u32TaskId, entry.u32EventBit) != 0) {
        /* The sender frees a message whose post failed, so it must not stay
         * queued. When the receiver has taken it meanwhile, it was delivered. */
        if (QTA_QueueWithdraw(entry.u32QueueId, &pstMsg, kEntrySize) != 0) {
            return 0;
        }
        return IVRA_MSG_ERR_EVENT;
    }
    return 0;
}

u16 IVRA_MsgRecv(u16 u16Module, MsgHead **ppstMsg, u32 u32Timeout)
{
    if (ppstMsg == nullptr) {
        return IVRA_MSG_ERR_NULL;
    }
    if (u16Module >= IVRA_MSG_MODULE_MAX) {
        return IVRA_MSG_ERR_MODULE;
    }
    ModuleEntry entry = ReadEntry(u16Module);
    if (entry.u32QueueId == 0) {
        return IVRA_MSG_ERR_NO_QUEUE;
    }
    MsgHead *pstMsg = nullptr;
    u32 u32Read = 0;
    if (QTA_QueueRead(entry.u32QueueId, &pstMsg, kEntrySize, &u32Read, u32Timeout) != 0 || u32Read != kEntrySize) {
        return IVRA_MSG_ERR_RECV;
    }
    *ppstMsg = pstMsg;
    return 0;
}

void IVRA_MsgFree(MsgHead *pstMsg)
{
    if (pstMsg != nullptr) {
        QTA_MemFree_F(g_u32MsgHandle, pstMsg, __FILE__, __LINE__);
    }
}

u16 IVRA_MsgCheckSender(u16 u16Receiver, const MsgHead *pstMsg, bool *pbFirst)
{
    if (pbFirst != nullptr) {
        *pbFirst = false;
    }
    if (pstMsg == nullptr || u16Receiver >= IVRA_MSG_MODULE_MAX) {
        return IVRA_MSG_ERR_SENDER;
    }
    const u16 u16Source = pstMsg->u16SrcModule;
    if (u16Source < IVRA_MSG_MODULE_MAX && u16Source != u16Receiver && ReadEntry(u16Source).u32QueueId != 0) {
        return 0;
    }
    /* sources beyond the table share the last bit */
    const u64 u64Bit = 1ull << ((u16Source < IVRA_MSG_MODULE_MAX) ? u16Source : IVRA_MSG_MODULE_MAX - 1);
    const u64 u64Before = g_au64Refused[u16Receiver].fetch_or(u64Bit);
    if (pbFirst != nullptr) {
        *pbFirst = (u64Before & u64Bit) == 0;
    }
    return IVRA_MSG_ERR_SENDER;
}
