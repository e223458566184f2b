/*
 * The registration objects of the report processor: how a module follows
 * equipment by message.
 *
 *   slot 0  CPluginRegEquipChange      0x0107 -> 0x0108 on every addition and removal
 *   slot 1  CPluginRegTypeEquipSig     0x010B -> 0x020A for signals of every instance of a type
 *   slot 3  CPluginRegEquipSig         0x0209 -> 0x020A for signals of one equipment
 *   slot 4  CPluginRegEquipShield      0x010E    a module hides equipment types from itself
 *   slot 7  CPluginRegEquipChangeInfo  0x0111 -> 0x0207 with the info changes of each tick
 *
 * Subscriptions are never withdrawn by their modules; the removal of an
 * equipment drops the per-equipment signal subscriptions to it. The lists
 * change only in "EQMTASK" (registrations, removals) and are only ever
 * prepended to or shortened there; reports walk them from whatever task
 * changes a value.
 */
#ifndef EQUIP_PLUGIN_REG_H
#define EQUIP_PLUGIN_REG_H

#include "equip_report_process.h"

#define EQM_SUB_KEY_LEN        4u
#define EQM_SUB_IDS_PER_BLOCK  12u

/* Ids of one subscription, twelve to a block; an id 0 marks a free place. */
typedef struct SubIdBlock {
    u16 au16Ids[EQM_SUB_IDS_PER_BLOCK];
    struct SubIdBlock *pNext;
} SubIdBlock;

/* A subscription node: the key {u16 id; u16 second} as raw little-endian
 * bytes (an equipment type id and the module for slot 1, an equipment id and
 * the module for slot 3, the module and 0 for slot 4), then the first block. */
typedef struct {
    u8 au8Key[EQM_SUB_KEY_LEN];
    SubIdBlock stFirst;
} SubNode;

/* The key of a subscription node. */
void EquipSubKey(u16 u16Id, u16 u16Second, u8 *pu8Key);

/* The subscription store over a registration object's list. A prefix is the
 * first 1 to 4 key bytes; longer prefixes match nothing (counts 0, others 1). */
class CEquipRegSigManage {
public:
    explicit CEquipRegSigManage(CUnidirectionalList *pList) : m_pList(pList) {}
    virtual ~CEquipRegSigManage() = default;
    CEquipRegSigManage(const CEquipRegSigManage &) = delete;
    CEquipRegSigManage &operator=(const CEquipRegSigManage &) = delete;

    /* 0; 1 without list or key, or without memory for an id block; 0x2163 without memory for a node. */
    u16 AddSig(const u8 *pu8Key, u16 u16Id);
    /* 0 when the node of the key holds the id, else 1. */
    u16 HasSig(const u8 *pu8Key, u16 u16Id) const;
    /* Frees the node of the key with its id blocks; 0 (also without node), 1 without list. */
    u16 RemoveKey(const u8 *pu8Key);
    u16 CountKeys(const u8 *pu8Prefix, u16 u16PrefixLen) const;
    u16 GetKeys(const u8 *pu8Prefix, u16 u16PrefixLen, u8 *pu8Keys) const;
    u16 CountKeysWithSig(const u8 *pu8Prefix, u16 u16PrefixLen, u16 u16Id) const;
    u16 GetKeysWithSig(const u8 *pu8Prefix, u16 u16PrefixLen, u16 u16Id, u8 *pu8Keys) const;
    /* The non-zero ids of a node, block by block and place by place (as little-endian u16). */
    u16 CountSigs(const u8 *pu8Key) const;
    u16 GetSigs(const u8 *pu8Key, u8 *pu8Ids) const;
    /* Frees every node and id block. */
    void Clear();

    SubNode *FindNode(const u8 *pu8Key) const;
    /* The nodes whose key starts with the prefix (and that hold the id, when it is not 0), in list order. */
    SubNode *NextNode(SubNode *pstAfter, const u8 *pu8Prefix, u16 u16PrefixLen, u16 u16Id) const;
    static bool NodeHas(const SubNode *pstNode, u16 u16Id);

private:
    CUnidirectionalList *m_pList;
};

class CPluginRegEquipChange : public CPluginRegProcessBase {
public:
    CPluginRegEquipChange(u16 u16Slot, u16 u16ExtraSize, CEquipManagerFacAndObjManage *pTables)
        : CPluginRegProcessBase(u16Slot, u16ExtraSize, pTables)
    {
    }
    u16 Register(const MsgHead *pstMsg) override;
    u16 DropEquip(u32 u32Arg, const EquipInfo *pstInfo) override;
    u16 Report(const void *pRecord) override;
};

/* A registration object whose list holds subscription nodes (slots 1, 3 and 4). */
class CPluginRegSigStore : public CPluginRegProcessBase {
public:
    CPluginRegSigStore(u16 u16Slot, u16 u16ExtraSize, CEquipManagerFacAndObjManage *pTables)
        : CPluginRegProcessBase(u16Slot, u16ExtraSize, pTables), m_stSigs(&m_stList)
    {
    }
    ~CPluginRegSigStore() override { m_stSigs.Clear(); }
    CEquipRegSigManage &Sigs() { return m_stSigs; }

protected:
    CEquipRegSigManage m_stSigs;
};

class CPluginRegTypeEquipSig : public CPluginRegSigStore {
public:
    using CPluginRegSigStore::CPluginRegSigStore;
    u16 Register(const MsgHead *pstMsg) override;
    u16 DropEquip(u32 u32Arg, const EquipInfo *pstInfo) override;
    u16 Report(const void *pRecord) override;

private:
    u16 ReportChange(const EquipSigChangeRecord *pstChange);
    u16 ReportNewEquip(const EquipNewInstanceRecord *pstNew);
};

class CPluginRegEquipSig : public CPluginRegSigStore {
public:
    using CPluginRegSigStore::CPluginRegSigStore;
    u16 Register(const MsgHead *pstMsg) override;
    u16 DropEquip(u32 u32Arg, const EquipInfo *pstInfo) override;
    u16 Report(const void *pRecord) override;
};

class CPluginRegEquipShield : public CPluginRegSigStore {
public:
    using CPluginRegSigStore::CPluginRegSigStore;
    u16 Register(const MsgHead *pstMsg) override;
    u16 DropEquip(u32 u32Arg, const EquipInfo *pstInfo) override;
    u16 Report(const void *pRecord) override;
};

class CPluginRegEquipChangeInfo : public CPluginRegProcessBase, public CReportEquipInfoTimeProcessBase {
public:
    CPluginRegEquipChangeInfo(u16 u16Slot, u16 u16ExtraSize, CEquipManagerFacAndObjManage *pTables);
    ~CPluginRegEquipChangeInfo() override { m_stPending.Clear(); }
    u16 Register(const MsgHead *pstMsg) override;
    u16 DropEquip(u32 u32Arg, const EquipInfo *pstInfo) override;
    u16 Report(const void *pRecord) override;
    u16 OnTick() override { return SendPendingReports(); }
    /* Every module gets one 0x0207 with the changes since the last tick, newest first. */
    virtual u16 SendPendingReports();

private:
    CUnidirectionalList m_stPending;
};

/* The start-up of the registration objects, called by IVRA_EquipManagerInit:
 * each creates its object and installs it in its slot; 0x21BC without report
 * processor or instance tables, 0x2117 without memory. The equipment-info
 * object also becomes the report processor's timed object. */
u16 PluginRegEquipChangeInit(void);
u16 PluginRegTypeEquipSigInit(void);
u16 PluginRegEquipSigInit(void);
u16 PluginRegEquipShieldInit(void);
u16 PluginRegEquipChangeInfoInit(void);

#endif
