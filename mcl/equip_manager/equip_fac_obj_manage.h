/*
 * The equipment manager's tables: the registered factories (at most 80, in
 * registration order), the present instances (at most 80, in order of
 * addition), the equipment-id allocator with its registered id ranges, and
 * the relation pairs between instances. It answers every lookup of an
 * instance by id, type or order and runs the periodic step: each 10 ms tick
 * of "EQMTASK" serves one tenth of the instances and, while no instance is
 * busy, one tenth of the factories, so every instance runs once in 100 ms.
 *
 * Factories and instances are owned by whoever made them; the tables hold
 * plain pointers. Everything that changes the tables runs in "EQMTASK".
 *
 * The step's lookups are kept, not searched: the instances' ids and type
 * ids in table order with a small hash of the ids (an id found is the first
 * instance with it, as a walk of the table finds it), and the number of
 * busy instances. Each instance's data block tells the table it is in when
 * its id or type changes and when its state turns busy or idle.
 */
#ifndef EQUIP_FAC_OBJ_MANAGE_H
#define EQUIP_FAC_OBJ_MANAGE_H

#include "equip_base.h"
#include "equip_info_record.h"
#include "equip_types.h"
#include "msg_manager.h"

class CIvraEquipFactoryBase {
public:
    virtual ~CIvraEquipFactoryBase() = default;
    /* Creates, initialises and adds the instances still missing; called by the periodic step only. */
    virtual u16 CreateEquip() = 0;
    /* A port message addressed to one of its equipment types. */
    virtual u16 OnDeviceMsg(const MsgHead *pstMsg)
    {
        (void)pstMsg;
        return 0;
    }
    virtual u16 ReservedOp(u32 u32Arg)
    {
        (void)u32Arg;
        return 0;
    }
    virtual u16 GetTypeList(u16 *pu16Types) = 0;
    virtual u16 GetTypeNum(u16 *pu16Count) = 0;
};

#define EQM_ID_SLOTS 256u   /* slots of the hash of instance ids: above three times the instances */

typedef u16 (*EquipReportHook)(u16 u16Slot, const void *pRecord);
typedef u16 (*EquipDropHook)(u16 u16Slot, u32 u32Arg, const void *pRecord);
typedef void (*EquipFirstRunHook)(void);

typedef struct {
    u16 u16EquipId;
    u16 u16RelatedId;
} EquipRelationPair;

typedef struct {
    u16 u16First;
    u16 u16Last;
} EquipIdRange;

class CEquipManagerFacAndObjManage {
public:
    CEquipManagerFacAndObjManage() = default;
    virtual ~CEquipManagerFacAndObjManage() = default;

    u16 Init(CEquipInfoRecord *pInfoList, EquipReportHook pfnReport, EquipDropHook pfnDrop);
    u16 RegisterFactory(CIvraEquipFactoryBase *pFactory);
    u16 CheckFactoryTypes(CIvraEquipFactoryBase *pFactory);
    u16 AddEquip(CIvraEquipmentBase *pEquip);
    u16 DeleteEquip(CIvraEquipmentBase *pEquip);
    u16 NewEquipId(u16 *pu16Id);
    u16 AddEquipIdRange(u16 u16First, u16 u16Last);
    u16 NewEquipIdInRange(u16 u16First, u16 u16Last, u16 *pu16Id);
    u16 SetEquipRelation(u16 u16EquipId, u16 u16RelatedId);
    u16 GetRelatedEquip(u16 u16EquipId) const;

    CIvraEquipmentBase *FindEquip(u16 u16EquipId) const;
    CEquipBaseData *GetEquipData(u16 u16EquipId) const;
    CIvraEquipmentBase *GetEquipByIndex(u16 u16Position) const;
    u16 GetEquipInfo(u16 u16EquipId, EquipInfo *pstInfo) const;
    u16 GetEquipTypeId(u16 u16EquipId, u16 *pu16TypeId) const;
    u16 GetEquipIdList(u16 *pu16Ids) const;
    u16 GetTypeEquipNum(u16 u16TypeId) const;
    u16 GetEquipByTypeIndex(u16 u16TypeId, u16 u16N, CIvraEquipmentBase **ppEquip) const;
    u16 GetEquipOrderInType(u16 u16TypeId, u16 u16EquipId) const;
    CIvraEquipmentBase *FindEquipByTypeOrder(u16 u16TypeId, u16 u16Order) const;
    u16 GetEquipStateById(u16 u16EquipId, u16 *pu16State) const;
    u16 SetEquipStateById(u16 u16EquipId, u16 u16State);
    u16 GetEquipInfoItemNum(u16 u16EquipId, u16 *pu16Count);
    u16 GetEquipInfoItem(u16 u16EquipId, u16 u16ItemId, void *pItemArg);
    u16 GetEquipInfoItemLen(u16 u16EquipId, u16 u16ItemId, u16 *pu16Length);

    u16 GetEquipTypeNum(u16 u16Module);
    u16 GetEquipTypeList(u16 u16Module, u16 *pu16Types);
    u16 GetUniqueEquipTypeList(u16 u16Module, u16 *pu16Count, u16 *pu16Types);
    u16 IsEquipTypeRegistered(u16 u16TypeId);
    u16 DeliverToFactories(const MsgHead *pstMsg, u16 u16TypeId, u16 *pu16Result);
    u16 ProcEquipMsgById(const MsgHead *pstMsg, u16 u16EquipId, u16 *pu16Result);
    u16 LoadEquipInfoList(u16 *pu16Count, EquipInfo **ppstList);
    u16 SetFirstRunHook(EquipFirstRunHook pfnHook);
    u16 PeriodicRun();
    /* Tests: the next periodic run is the first again (phase 0, first-run work, no first-run hook). */
    void ResetForTest();

    /* ---- groups of the equipment-list messages (little-endian, written at the cursor) ---- */
    static void SortIds(u16 *pu16Ids, u16 u16Count);
    /* Ascending by equipment id when any ordinal is 0, else by ordinal. */
    static void SortInfoEntries(EquipInfo *pstEntries, u16 u16Count);
    /* {type; n; n x equipment id}, the present instances of the type in ascending id order. */
    u16 PutTypeGroup(u16 u16TypeId, u8 **ppu8At) const;
    /* {type; n; n x {equipment id; ordinal; name[20]}} of the given records of that type; 0x2117 without memory. */
    static u16 PutTypeInfoGroup(u16 u16TypeId, const EquipInfo *pstRecords, u16 u16Records, u8 **ppu8At);
    /* m x {equipment id; related equipment id} in table order. */
    void PutRelations(u8 **ppu8At) const;

    /* The report and drop hooks as the data blocks and the manager use them; 0x21BF without hook. */
    u16 Report(u16 u16Slot, const void *pRecord) const;
    u16 Drop(u16 u16Slot, u32 u32Arg, const void *pRecord) const;

    u16 GetEquipNum() const { return m_u16EquipCount; }
    /* Instances of the table whose state is not 0. */
    u16 GetBusyNum() const { return m_u16BusyCount; }
    /* From the data block of an instance in the table. */
    void OnEquipBusyChange(const CIvraEquipmentBase *pEquip, bool bBusy);
    void OnEquipInfoChange(const CIvraEquipmentBase *pEquip);
    u16 GetFactoryNum() const { return m_u16FactoryCount; }
    CIvraEquipFactoryBase *GetFactory(u16 u16Index) const;
    u16 GetLastEquipId() const { return m_u16LastId; }

private:
    u16 CheckEquipForAdd(CIvraEquipmentBase *pEquip) const;
    void RemoveRelation(u16 u16EquipId);
    u16 CheckRangeOverlap(u16 u16First, u16 u16Last) const;
    u16 StoreIdRange(u16 u16First, u16 u16Last);
    u16 CheckIdInRanges(u16 u16First, u16 u16Last) const;
    bool IsEquipIdFree(u16 u16Id) const;
    u16 FindFreeIdInRange(u16 u16First, u16 u16Last, u16 *pu16Id) const;
    u16 AskShieldTypeNum(u16 u16Module, CIvraEquipFactoryBase *pFactory, u16 *pu16Count);
    u16 AskShieldTypeList(u16 u16Module, CIvraEquipFactoryBase *pFactory, u16 *pu16Types);
    u16 FactoryTypes(CIvraEquipFactoryBase *pFactory, u16 *pu16Count, u16 **ppu16Types);
    u16 FactoryMakesType(CIvraEquipFactoryBase *pFactory, u16 u16TypeId, bool *pbMakes);
    void FirstRun();
    void RebuildIdIndex();
    /* The instance's position, or the instance count when it is not in the table. */
    u16 PositionOf(const CIvraEquipmentBase *pEquip) const;
    void IndexId(u16 u16Position);
    void IndexIdInto(u8 *pu8Slots, u16 u16Position) const;

    CEquipInfoRecord *m_pInfoList = nullptr;
    CIvraEquipmentBase *m_apEquips[EQM_MAX_EQUIPS] = {};
    u16 m_u16EquipCount = 0;
    u16 m_au16Ids[EQM_MAX_EQUIPS] = {};
    u16 m_au16Types[EQM_MAX_EQUIPS] = {};
    /* 1 where the instance's state is not 0: the periodic step skips it without reaching into it */
    u8 m_au8Busy[EQM_MAX_EQUIPS] = {};
    /* open addressing over the ids: a slot holds a position + 1, 0 when free */
    u8 m_au8IdSlots[EQM_ID_SLOTS] = {};
    u16 m_u16BusyCount = 0;
    u16 m_u16LastId = EQM_FIRST_LAST_ID;
    EquipRelationPair m_astRelations[EQM_MAX_EQUIPS] = {};
    CIvraEquipFactoryBase *m_apFactories[EQM_MAX_FACTORIES] = {};
    u16 m_u16FactoryCount = 0;
    EquipIdRange m_astRanges[EQM_MAX_ID_RANGES] = {};
    EquipReportHook m_pfnReport = nullptr;
    EquipDropHook m_pfnDrop = nullptr;
    EquipFirstRunHook m_pfnFirstRun = nullptr;
};

#endif
