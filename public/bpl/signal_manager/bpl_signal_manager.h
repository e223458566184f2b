/*
 * The signal manager of the temperature-control and the dormancy plug-ins,
 * and the base of their device objects. A device object sees a handful of
 * equipment signals under its own local indices: values arrive only through
 * its OnSignal, and it changes equipment settings only through SetSignal,
 * which becomes 0x202 requests to module 1. The binding work is the shared
 * engine's (bpl_sig_engine.h); this class gives it the plug-ins' capacities
 * (one binding per subscription row of the type), values of up to four bytes,
 * a repeated binding kept once and the plug-ins' log texts.
 * Each plug-in owns one and calls it only from its own task.
 */
#ifndef BPL_SIGNAL_MANAGER_H
#define BPL_SIGNAL_MANAGER_H

#include "bpl_sig_engine.h"
#include "msg_manager.h"
#include "qta_types.h"

class CBplSignalManager;

typedef SigBinding BplSigBinding;
typedef SigEquipEntry BplEquipEntry;
typedef SigTypeSlot BplTypeSlot;

class CBplDeviceInterface {
public:
    CBplDeviceInterface() = default;
    /* "Buff leak err" when the derived class left its value buffer allocated. */
    virtual ~CBplDeviceInterface();
    CBplDeviceInterface(const CBplDeviceInterface &) = delete;
    CBplDeviceInterface &operator=(const CBplDeviceInterface &) = delete;
    /* Keeps the manager, allocates the value buffer and sets the count. 0 or 1. */
    virtual u16 Init(CBplSignalManager *pSignals) = 0;
    virtual void Run() = 0;
    /* Stores the four value bytes under the local index; 0. */
    virtual u16 OnSignal(u16 u16Index, const void *pValue) = 0;

    u16 GetSignalCount() const { return m_u16SignalCount; }

protected:
    u16 m_u16SignalCount = 0;
    u32 *m_pu32Values = nullptr;
};

class CBplSignalManager {
public:
    CBplSignalManager();
    virtual ~CBplSignalManager();

    u16 Init(u16 u16TypeCount, const u16 *pu16Types, u16 u16RowCount, const EmSigSubscribeRow *pstRows, u16 u16Module,
             u32 u32MemHandle)
    {
        return m_engine.Init(u16TypeCount, pu16Types, u16RowCount, pstRows, u16Module, u32MemHandle);
    }
    u16 SendSubscriptions() { return m_engine.SendSubscriptions(); }
    /* The answer's u16 result; "Sig reg err" when it is not 0. */
    u16 CheckRegAnswer(const MsgHead *pstMsg) { return m_engine.CheckRegAnswer(pstMsg); }
    u16 OnSigReport(const MsgHead *pstMsg) { return m_engine.OnSigReport(pstMsg); }
    BplEquipEntry *GetEquipEntry(u16 u16EquipType, u16 u16EquipId, u16 *pu16Capacity)
    {
        return m_engine.GetEquipEntry(u16EquipType, u16EquipId, pu16Capacity);
    }
    BplEquipEntry *FindEquipEntry(u16 u16EquipId) { return m_engine.FindEquipEntry(u16EquipId); }
    /* Binds the device's local signals to one equipment's. 0 or 1. */
    u16 InsertDevice(u16 u16EquipType, u16 u16EquipId, u16 u16Kind, CBplDeviceInterface *pDevice);
    /* Forgets the equipment's entry and the device's bindings everywhere; 1. */
    u16 RemoveDevice(u16 u16EquipType, u16 u16EquipId, CBplDeviceInterface *pDevice)
    {
        return m_engine.Remove(u16EquipType, u16EquipId, pDevice);
    }
    /* One 0x202 per binding of the device's local index; 0. */
    u16 SetSignal(CBplDeviceInterface *pDevice, u16 u16Index, const void *pValue)
    {
        return m_engine.SetSignal(pDevice, u16Index, pValue);
    }
    u16 SendSetSignalMsg(u16 u16EquipId, u16 u16SigId, const void *pValue)
    {
        return m_engine.SendSetSignalMsg(u16EquipId, u16SigId, pValue);
    }

    static BplSigBinding *Bindings(BplEquipEntry *pstEntry) { return CSigBindEngine::Bindings(pstEntry); }
    u16 TypeCount() const { return m_engine.TypeCount(); }
    const BplTypeSlot *TypeSlots() const { return m_engine.TypeSlots(); }
    u16 ModuleId() const { return m_engine.ModuleId(); }
    u32 MemHandle() const { return m_engine.MemHandle(); }

private:
    CSigBindEngine m_engine;
};

#endif
