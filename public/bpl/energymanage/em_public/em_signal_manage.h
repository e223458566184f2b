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

#include "bpl_sig_engine.h"
#include "em_device_public.h"
#include "msg_manager.h"
#include "qta_types.h"

/* Room for two managers of this kind on one equipment (the e-fuses). */
#define EM_KIND_EFUSE 15u

/* The engine's records under the energy management's names; a binding's
 * device is the CEMDeviceInterface it was subscribed with. */
typedef SigBinding EmSigBinding;
typedef SigEquipEntry EmSigEquipBlock;
typedef SigTypeSlot EmSigTypeEntry;

class CEMSignalManager {
public:
    CEMSignalManager();
    virtual ~CEMSignalManager();

    u16 Init(u16 u16TypeCount, const u16 *pu16Types, u16 u16RowCount, const EmSigSubscribeRow *pstRows, u16 u16Module,
             u32 u32MemHandle)
    {
        return m_engine.Init(u16TypeCount, pu16Types, u16RowCount, pstRows, u16Module, u32MemHandle);
    }
    u16 Resubscribe() { return m_engine.SendSubscriptions(); }
    /* The answer's u16 result; "!" when it is not 0. */
    u16 CheckRegAnswer(const MsgHead *pstMsg) { return m_engine.CheckRegAnswer(pstMsg); }
    u16 OnSigReport(const MsgHead *pstMsg) { return m_engine.OnSigReport(pstMsg); }
    u16 SubscribeDevice(u16 u16EquipType, u16 u16EquipId, u16 u16Kind, CEMDeviceInterface *pDevice);
    u16 UnsubscribeDevice(u16 u16EquipType, u16 u16EquipId, CEMDeviceInterface *pDevice)
    {
        return m_engine.Remove(u16EquipType, u16EquipId, pDevice);
    }
    u16 SetDeviceSignal(CEMDeviceInterface *pDevice, u16 u16Index, const void *pValue)
    {
        return m_engine.SetSignal(pDevice, u16Index, pValue);
    }
    u16 SendSetSignalMsg(u16 u16EquipId, u16 u16SigId, const void *pValue)
    {
        return m_engine.SendSetSignalMsg(u16EquipId, u16SigId, pValue);
    }
    EmSigEquipBlock *GetEquipBlock(u16 u16EquipType, u16 u16EquipId, u16 *pu16Capacity)
    {
        return m_engine.GetEquipEntry(u16EquipType, u16EquipId, pu16Capacity);
    }
    EmSigEquipBlock *FindEquipBlock(u16 u16EquipId) { return m_engine.FindEquipEntry(u16EquipId); }

    static EmSigBinding *Bindings(EmSigEquipBlock *pstBlock) { return CSigBindEngine::Bindings(pstBlock); }
    u16 TypeCount() const { return m_engine.TypeCount(); }
    const EmSigTypeEntry *TypeEntries() const { return m_engine.TypeSlots(); }
    u16 ModuleId() const { return m_engine.ModuleId(); }
    u32 MemHandle() const { return m_engine.MemHandle(); }

private:
    CSigBindEngine m_engine;
};

/* Checks a 0x20A payload: every record lies inside the length. 0 or 1. */
static inline u16 EmSig_CheckReport(const u8 *pu8Payload, u16 u16Length) { return Sig_CheckReport(pu8Payload, u16Length); }

#endif
