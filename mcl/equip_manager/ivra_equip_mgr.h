/*
 * Equipment manager as the start-up sees it: the factory base, the manager
 * singleton, its services and the shared MCL task's dispatch start.
 */
#ifndef IVRA_EQUIP_MGR_H
#define IVRA_EQUIP_MGR_H

#include "mcl_manager.h"
#include "qta_types.h"

#define IVRA_EQUIP_MAX_FACTORIES 80u

class CIvraEquipFactoryBase {
public:
    virtual ~CIvraEquipFactoryBase() = default;
    /* Creates the instances still missing; called by the periodic step. */
    virtual u16 CreateEquip() = 0;
    virtual u16 GetTypeList(u16 *pu16Types) = 0;
    virtual u16 GetTypeNum(u16 *pu16Count) = 0;
};

/* Supplier of the default values of the current system type. */
class CIvraDefaultValueIf {
public:
    virtual ~CIvraDefaultValueIf() = default;
};

class CIvraEquipManager {
public:
    u16 Init();
    /* 0, or 1 for a null factory or a full table. */
    u16 RegisterFactory(CIvraEquipFactoryBase *pFactory);
    u16 SetDefaultValueIf(CIvraDefaultValueIf *pProvider);
    u16 GetFactoryNum() const { return m_u16Factories; }
    CIvraEquipFactoryBase *GetFactory(u16 u16Index) const;

private:
    CIvraEquipFactoryBase *m_apFactories[IVRA_EQUIP_MAX_FACTORIES] = {};
    u16 m_u16Factories = 0;
    CIvraDefaultValueIf *m_pDefaults = nullptr;
};

CIvraEquipManager *GetEquipManager(void);

/* Services of the equipment manager, started by the product configuration. */
u16 EquipConfigInit(void);
u16 EquipImportConfigInit(void);
u16 EquipFileProcessInit(void);
u16 PluginRegEquipChangeInit(void);
u16 PluginRegTypeEquipSigInit(void);
u16 EquipSampleDelayInit(void);
u16 PluginRegEquipSigInit(void);
u16 PluginRegEquipShieldInit(void);
u16 PluginRegEquipChangeInfoInit(void);

/* Expression references with equipment id 0 resolve through this table. */
u16 IVRA_EquipMgrSetSysRelTable(const void *pTable);


/* ---- IO resources ---- */
typedef struct {
    u16 u16Kind;
    u16 u16Count;
    const u16 *pu16Index;
} IoResourceKind;

class CIoResourceManager {
public:
    u16 RegisterResources(u16 u16KindCount, const IoResourceKind *pstKinds);
    u16 GetResourceCount(u16 u16Kind) const;

private:
    IoResourceKind m_astKinds[4] = {};
    u16 m_au16Index[4][32] = {};
    u16 m_u16Kinds = 0;
};

u16 IoResourceManagerInit(void);
CIoResourceManager *GetIoResource(void);

#endif
