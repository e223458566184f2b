/*
 * The energy-management signal manager: binds the numbered signal cells of
 * the energy device managers to signals of equipment instances. From the
 * product's subscription rows it subscribes, per equipment type, to every
 * signal a manager kind needs (0x10B to module 1); it writes reported values
 * (0x20A) into the bound cells through the managers' OnSignal; a manager
 * changes an equipment signal by naming its own cell (a 0x202 set request).
 * Only task "ENERGYMANAGEPLUG" calls it.
 */
#ifndef EM_SIGNAL_MANAGE_H
#define EM_SIGNAL_MANAGE_H

#include "em_device_public.h"
#include "msg_manager.h"
#include "qta_types.h"

/* A manager of this kind, attached to an equipment of this type, keeps this
 * signal in this cell. */
typedef struct {
    u16 u16ManagerKind;
    u16 u16LocalIndex;
    u16 u16EquipTypeId;
    u16 u16SigId;
} EmSigSubscribeRow;

/* Room for two managers of this kind on one equipment (the e-fuses). */
#define EM_KIND_EFUSE 15u

typedef struct {
    CEMDeviceInterface *pDevice;
    u16 u16SigId;
    u16 u16LocalIndex;
} EmSigBinding;

/* One equipment instance with at least one manager attached; the type's
 * capacity of bindings follows the header. */
typedef struct EmSigEquipBlock {
    struct EmSigEquipBlock *pNext;
    u16 u16EquipId;
    u16 u16Used;
} EmSigEquipBlock;

typedef struct {
    u16 u16EquipType;
    u16 u16Capacity;
    EmSigEquipBlock *pstHead;   /* newest first */
} EmSigTypeEntry;

class CEMSignalManager {
public:
    CEMSignalManager() = default;
    virtual ~CEMSignalManager();

    u16 Init(u16 u16TypeCount, const u16 *pu16Types, u16 u16RowCount, const EmSigSubscribeRow *pstRows, u16 u16Module,
             u32 u32MemHandle);
    u16 Resubscribe();
    /* The answer's u16 result; "!" when it is not 0. */
    u16 CheckRegAnswer(const MsgHead *pstMsg);
    u16 OnSigReport(const MsgHead *pstMsg);
    u16 SubscribeDevice(u16 u16EquipType, u16 u16EquipId, u16 u16Kind, CEMDeviceInterface *pDevice);
    u16 UnsubscribeDevice(u16 u16EquipType, u16 u16EquipId, CEMDeviceInterface *pDevice);
    u16 SetDeviceSignal(CEMDeviceInterface *pDevice, u16 u16Index, const void *pValue);
    u16 SendSetSignalMsg(u16 u16EquipId, u16 u16SigId, const void *pValue);
    EmSigEquipBlock *GetEquipBlock(u16 u16EquipType, u16 u16EquipId, u16 *pu16Capacity);
    EmSigEquipBlock *FindEquipBlock(u16 u16EquipId);

    static EmSigBinding *Bindings(EmSigEquipBlock *pstBlock) { return reinterpret_cast<EmSigBinding *>(pstBlock + 1); }
    u16 TypeCount() const { return m_u16TypeCount; }
    const EmSigTypeEntry *TypeEntries() const { return m_pstTypes; }
    u16 ModuleId() const { return m_u16Module; }
    u32 MemHandle() const { return m_u32MemHandle; }

private:
    EmSigTypeEntry *FindType(u16 u16EquipType);

    u16 m_u16RowCount = 0;
    const EmSigSubscribeRow *m_pstRows = nullptr;
    u16 m_u16Module = 22;
    u32 m_u32MemHandle = 0;
    u16 m_u16TypeCount = 0;
    EmSigTypeEntry *m_pstTypes = nullptr;
};

/* Checks a 0x20A payload: every record lies inside the length. 0 or 1. */
u16 EmSig_CheckReport(const u8 *pu8Payload, u16 u16Length);

#endif
