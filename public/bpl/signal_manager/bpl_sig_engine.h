/*
 * The binding engine behind the plug-ins' signal managers (the energy
 * management's and the one of the temperature control and the dormancy).
 * From a product's subscription rows it subscribes, per equipment type, to
 * the signals the plug-in's devices need (0x10B to module 1); it keeps, per
 * known equipment instance, which device receives which signal under which
 * local index; it hands reported values (0x20A) to the bound devices; and it
 * turns a device's request to set one of its local signals into 0x202 set
 * requests. The owning plug-in's thin class gives the engine what differs:
 * the capacity rule, the width rule of values, whether a repeated binding is
 * kept once, the log texts and the way a value reaches a device.
 * Only the owning plug-in's task calls it; it keeps no global state.
 */
#ifndef BPL_SIG_ENGINE_H
#define BPL_SIG_ENGINE_H

#include "msg_manager.h"
#include "qta_types.h"

/* A device of this kind, attached to an equipment of this type, keeps this
 * signal under this local index. */
typedef struct {
    u16 u16ManagerKind;
    u16 u16LocalIndex;
    u16 u16EquipTypeId;
    u16 u16SigId;
} EmSigSubscribeRow;

/* The device is opaque to the engine: the thin class hands it over and gets
 * it back in its delivery function. */
typedef struct {
    void *pDevice;
    u16 u16SigId;
    u16 u16LocalIndex;
} SigBinding;

/* One known equipment instance; the type's capacity of bindings follows it. */
typedef struct SigEquipEntry {
    struct SigEquipEntry *pNext;
    u16 u16EquipId;
    u16 u16Used;
} SigEquipEntry;

typedef struct {
    u16 u16EquipType;
    u16 u16Capacity;
    SigEquipEntry *pstHead;   /* newest first */
} SigTypeSlot;

/* Hands one value (4 bytes) to the device under its local index. */
typedef void (*SigDeliverFn)(void *pDevice, u16 u16Index, const void *pValue);

#define SIG_NO_KIND 0xFFFFu

/* How the entry-full line is written. */
#define SIG_FULL_LOG_AST    0u   /* "AST type id kind device sig" (device as %#lx) */
#define SIG_FULL_LOG_ASSERT 1u   /* "ASSERT! type id kind device sig capacity" (device as %#x) */

/* What differs between the owners. A null text logs nothing. */
typedef struct {
    const char *pszSource;       /* source name in the log lines */
    u16 u16DoubleKind;           /* rows of this kind count twice in a capacity; SIG_NO_KIND: none */
    u8 u8ExactWidth;             /* 1: only 4-byte values reach a device; 0: up to 4 bytes, zero-filled */
    u8 u8KeepOnce;               /* 1: a binding equal to one the entry holds is not added again */
    u8 u8FullLog;                /* SIG_FULL_LOG_* */
    u32 u32PostWait;             /* wait argument of IVRA_MsgPost */
    const char *pszRegErr;       /* answer to 0x10B not 0 */
    const char *pszBadReport;    /* a 0x20A whose items reach past its length */
    const char *pszTypeErr;      /* "%#x" with the type: the type is not subscribed */
    const char *pszMemErr;       /* no memory for an entry */
    const char *pszInsert;       /* "%#x %#x %#x %#x" type, id, kind, device: debug line of a binding */
    const char *pszNoSignals;    /* a device without signals */
    const char *pszInsertErr;    /* no entry for the binding */
    const char *pszNearFull;     /* one free binding slot left */
    const char *pszSetFail;      /* a set request not sent */
    const char *pszMallocFail;   /* a set request not allocated */
} SigEngineProfile;

class CSigBindEngine {
public:
    CSigBindEngine(const SigEngineProfile *pstProfile, SigDeliverFn pfnDeliver, u16 u16Module);
    ~CSigBindEngine();
    CSigBindEngine(const CSigBindEngine &) = delete;
    CSigBindEngine &operator=(const CSigBindEngine &) = delete;

    u16 Init(u16 u16TypeCount, const u16 *pu16Types, u16 u16RowCount, const EmSigSubscribeRow *pstRows, u16 u16Module,
             u32 u32MemHandle);
    /* One 0x10B per type, in the type order; 1 at the first one not sent. */
    u16 SendSubscriptions();
    u16 CheckRegAnswer(const MsgHead *pstMsg);
    u16 OnSigReport(const MsgHead *pstMsg);
    /* u16Signals: the device's count of local signals. 0 bound, 1 refused. */
    u16 Insert(u16 u16EquipType, u16 u16EquipId, u16 u16Kind, void *pDevice, u16 u16Signals);
    u16 Remove(u16 u16EquipType, u16 u16EquipId, const void *pDevice);
    u16 SetSignal(const void *pDevice, u16 u16Index, const void *pValue);
    u16 SendSetSignalMsg(u16 u16EquipId, u16 u16SigId, const void *pValue);
    SigEquipEntry *GetEquipEntry(u16 u16EquipType, u16 u16EquipId, u16 *pu16Capacity);
    SigEquipEntry *FindEquipEntry(u16 u16EquipId);

    static SigBinding *Bindings(SigEquipEntry *pstEntry) { return reinterpret_cast<SigBinding *>(pstEntry + 1); }
    u16 TypeCount() const { return m_u16TypeCount; }
    const SigTypeSlot *TypeSlots() const { return m_pstTypes; }
    u16 ModuleId() const { return m_u16Module; }
    u32 MemHandle() const { return m_u32MemHandle; }

private:
    SigTypeSlot *FindType(u16 u16EquipType);
    void LogText(u8 u8Level, u32 u32Line, const char *pszText);

    const SigEngineProfile *m_pstProfile;
    SigDeliverFn m_pfnDeliver;
    u16 m_u16RowCount = 0;
    const EmSigSubscribeRow *m_pstRows = nullptr;
    u16 m_u16Module;
    u32 m_u32MemHandle = 0;
    u16 m_u16TypeCount = 0;
    SigTypeSlot *m_pstTypes = nullptr;
};

/* Checks a 0x20A payload: every item lies inside the length. 0 or 1. */
u16 Sig_CheckReport(const u8 *pu8Payload, u16 u16Length);

#endif
