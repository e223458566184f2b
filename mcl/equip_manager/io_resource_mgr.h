/*
 * The IO-resource manager: who holds which of the board's output points.
 *
 * Relay outputs (kind 1, registered at start-up from the relay table) are
 * shared by the system equipment's associations, the alarm relations, unit
 * models and the user-programmable logic. For every registered point the
 * manager keeps its mode (0 free, 1 to 4 held) and its owners {equipment id;
 * tag}; a constant admission table decides whether a new holder is let in,
 * and every change is reported (0x0164) to the modules that asked for it
 * (0x0163). Holders switch their relays themselves (IVRA_DoWrite); holdings
 * are not persisted, every holder applies again after a restart.
 *
 * Models call it directly through GetIoResource in "EQMTASK"; the logic
 * plug-in, the LCD menus and the web server send 0x0161..0x0166 to module 1,
 * whose dispatch hands them to ProcIoMsg. No lock guards the table.
 */
#ifndef IO_RESOURCE_MGR_H
#define IO_RESOURCE_MGR_H

#include "msg_manager.h"
#include "qta_types.h"

#define IORES_KIND_DO            1u     /* the board's relay outputs */
#define IORES_MODE_FREE          0u
#define IORES_MODE_SHARED        1u     /* admits further holders in the same mode */
#define IORES_MODE_MAX           4u
#define IORES_STATUS_SUBSCRIBERS 10u

/* Results of the release step shared by FreeResource and message 0x0165. */
#define IORES_RELEASE_NO_KIND    1u
#define IORES_RELEASE_NO_INDEX   2u
#define IORES_RELEASE_FREE       3u

/* What RegisterResources takes per kind. */
typedef struct {
    u16 u16Kind;
    u16 u16Count;
    const u16 *pu16Index;
} IoResourceKind;

/* A request to hold or release a point (also the first 8 bytes of 0x0166). */
typedef struct {
    u16 u16Kind;
    u16 u16Mode;
    u16 u16Index;
    u16 u16Reserved;
} IoResourceRequest;

/* A holder; two owners are the same when both fields are equal. */
typedef struct {
    u16 u16EquipId;
    u16 u16Tag;
} IoResourceOwner;

typedef struct {
    u16 u16Mode;
    u16 u16Owners;
    u16 u16Index;               /* the point's number, non-zero */
    IoResourceOwner *pstOwners;
} IoResourceItem;

typedef struct {
    u16 u16Kind;
    u16 u16Items;
    IoResourceItem *pstItems;
} IoResourceRow;

typedef struct {
    u16 u16Rows;
    IoResourceRow *pstRows;
} IoResourceTable;

class CIvraIoResourceManagerBase {
public:
    virtual ~CIvraIoResourceManagerBase() = default;
    virtual u16 RegisterResources(u16 u16KindCount, const IoResourceKind *pstKinds) = 0;
    virtual u16 ProcIoMsg(const MsgHead *pstMsg) = 0;
    virtual u16 ApplyResource(IoResourceRequest stRequest, IoResourceOwner stOwner) = 0;
    virtual u16 FreeResource(u32 u32KindAndIndex) = 0;
    virtual u16 ReleaseResource(IoResourceRequest stRequest, IoResourceOwner stOwner) = 0;
    virtual u16 GetResourceMode(u16 u16Kind, u16 u16Index, u16 *pu16Mode) = 0;
};

class CIoResourceManager : public CIvraIoResourceManagerBase {
public:
    explicit CIoResourceManager(u32 u32MemHandle) : m_u32Handle(u32MemHandle) {}
    ~CIoResourceManager() override;
    CIoResourceManager(const CIoResourceManager &) = delete;
    CIoResourceManager &operator=(const CIoResourceManager &) = delete;

    /* Builds the table, or merges new kinds and indexes into it (existing holdings stay). */
    u16 RegisterResources(u16 u16KindCount, const IoResourceKind *pstKinds) override;
    /* 0x0161..0x0166; 1 for any other type. */
    u16 ProcIoMsg(const MsgHead *pstMsg) override;
    u16 ApplyResource(IoResourceRequest stRequest, IoResourceOwner stOwner) override;
    /* Frees a point whatever its owners: kind in the low 16 bits, index in the high 16 bits. */
    u16 FreeResource(u32 u32KindAndIndex) override;
    u16 ReleaseResource(IoResourceRequest stRequest, IoResourceOwner stOwner) override;
    u16 GetResourceMode(u16 u16Kind, u16 u16Index, u16 *pu16Mode) override;

    /* The number of registered points of a kind (0 for an unknown kind). */
    u16 GetResourceCount(u16 u16Kind) const;
    /* The owners of a point (null when it has none) and their count; null for an unknown point. */
    const IoResourceItem *GetItem(u16 u16Kind, u16 u16Index) const;
    /* 0 added or already listed, 1 when the ten places are taken. */
    u16 AddStatusSubscriber(u16 u16Module);
    /* 0x0164 {kind; index; mode} to every status subscriber; 0x2116 when a message cannot be had. */
    u16 SendStatusReport(u16 u16Kind, u16 u16Index, u16 u16Mode);
    /* Tests: drops the table with its holdings; the manager and its memory handle stay. */
    void ResetForTest();

private:
    IoResourceRow *FindRow(u16 u16Kind) const;
    IoResourceItem *FindItem(u16 u16Kind, u16 u16Index) const;
    u16 ReleaseStep(u16 u16Kind, u16 u16Index);
    u16 BuildTable(u16 u16KindCount, const IoResourceKind *pstKinds);
    u16 MergeTable(u16 u16KindCount, const IoResourceKind *pstKinds);
    void FreeTable(IoResourceTable *pstTable, bool bOwners);
    void *Alloc(u32 u32Size);
    void Free(void *p);
    u16 AnswerResourceList(const MsgHead *pstMsg);
    u16 AnswerState(const MsgHead *pstMsg);

    IoResourceTable *m_pstTable = nullptr;
    u32 m_u32Handle;
};

/* Creates the manager with its memory handle "IoResourceManager"; 1 when it cannot be had. */
u16 IoResourceManagerInit(void);
/* The manager, or null before IoResourceManagerInit. */
CIoResourceManager *GetIoResource(void);
/* Tests: no registered point, no holder, no status subscriber, as after IoResourceManagerInit. */
void IoResourceManagerResetForTest(void);

#endif
