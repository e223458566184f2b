/*
 * The equipment manager: the one object through which the rest of sitectl
 * reaches equipment. The start-up (IVRA_EquipManagerInit) initialises it and
 * registers every equipment factory; models find each other and read and set
 * signals through it; plug-ins reach it by messages to module 1, which its
 * task "EQMTASK" drains; menus and the debug server call it directly.
 *
 * It is a thin composition: the factory and instance tables with the
 * periodic step (CEquipManagerFacAndObjManage), the message processor of
 * module 1 (CEquipManagerMsgProcess), the persisted equipment list
 * (CEquipInfoRecord), the report processor (CEquipManagerReportProcess), the
 * signal-expression evaluator (CSigExpression) and the alarm definitions
 * (CTypeEquipAlarm). Everything that changes the tables runs in "EQMTASK".
 */
#ifndef IVRA_EQUIP_MGR_H
#define IVRA_EQUIP_MGR_H

#include "equip_alarm.h"
#include "equip_base.h"
#include "equip_fac_obj_manage.h"
#include "equip_info_record.h"
#include "equip_msg_process.h"
#include "equip_plugin_reg.h"
#include "equip_report_process.h"
#include "equip_result.h"
#include "equip_sample_delay.h"
#include "equip_types.h"
#include "io_resource_mgr.h"
#include "mcl_manager.h"
#include "qta_types.h"
#include "sig_expression.h"

#define IVRA_EQUIP_MAX_FACTORIES EQM_MAX_FACTORIES

/* Supplier of the default values of the current system type. */
class CIvraDefaultValueIf {
public:
    virtual ~CIvraDefaultValueIf() = default;
    /* 0 and the address of the default value of a setting when the system type has one. */
    virtual u16 GetDefaultValueRef(u16 u16EquipTypeId, u16 u16SigId, const void **ppValue)
    {
        (void)u16EquipTypeId;
        (void)u16SigId;
        (void)ppValue;
        return 1;
    }
};

/* An object called on every 10 ms tick of the equipment manager, before anything else. */
class CIvraEquipTickHook {
public:
    virtual ~CIvraEquipTickHook() = default;
    virtual void OnTick() = 0;
};

class CIvraEquipManagerBase {
public:
    virtual ~CIvraEquipManagerBase() = default;
    virtual u16 Init() = 0;
    virtual u16 RegisterFactory(CIvraEquipFactoryBase *pFactory) = 0;
    virtual u16 AddEquip(CIvraEquipmentBase *pEquip) = 0;
    virtual u16 DeleteEquip(CIvraEquipmentBase *pEquip) = 0;
    virtual u16 NewEquipId(u16 *pu16Id) = 0;
    virtual u16 AddEquipIdRange(u16 u16First, u16 u16Last) = 0;
    virtual u16 NewEquipIdInRange(u16 u16First, u16 u16Last, u16 *pu16Id) = 0;
    virtual u16 AddEquipInfoRecord(const EquipInfo *pstInfo) = 0;
    virtual u16 GetEquipInfoRecordNum(u16 *pu16Count) = 0;
    virtual u16 GetEquipInfoRecord(u16 u16Index, EquipInfo *pstInfo) = 0;
    virtual u16 ReservedRecordOp(u16 u16Arg) = 0;
    virtual u16 DeleteEquipInfoRecord(u16 u16Index) = 0;
    virtual u16 GetTypeEquipNum(u16 u16TypeId) = 0;
    virtual u16 GetEquipByTypeIndex(u16 u16TypeId, u16 u16N, CIvraEquipmentBase **ppEquip) = 0;
    virtual u16 SetEquipRelation(u16 u16EquipId, u16 u16RelatedId) = 0;
    virtual u16 ResetEquipConfig(u16 u16TypeId, u16 u16EquipId) = 0;
    virtual u16 DeleteTypeAlarmFile(u16 u16TypeId) = 0;
    virtual u16 GetTypeAlarmParam(u16 u16TypeId, u16 u16AlarmId, u8 *pu8Param8) = 0;
    virtual u16 SetTypeAlarmParam(u16 u16TypeId, u16 u16AlarmId, const u8 *pu8Param16) = 0;
    virtual u16 GetEquipAlarmEnable(u16 u16EquipId, u16 u16AlarmId, u8 *pu8Enable) = 0;
    virtual u16 SetEquipAlarmEnable(u16 u16EquipId, u16 u16AlarmId, u8 u8Enable) = 0;
    virtual u16 SetDefaultValueIf(CIvraDefaultValueIf *pProvider) = 0;
    virtual u16 SetTickHook(CIvraEquipTickHook *pHook) = 0;
    virtual u16 SetFirstRunHook(EquipFirstRunHook pfnHook) = 0;
    virtual u16 ReservedOp(u16 u16Arg) = 0;
};

class CIvraEquipManager : public CIvraEquipManagerBase {
public:
    /* The singleton; null when the memory handle "equip manager" cannot be created. */
    static CIvraEquipManager *GetInstance();
    ~CIvraEquipManager() override;

    u16 Init() override;
    u16 RegisterFactory(CIvraEquipFactoryBase *pFactory) override;
    u16 AddEquip(CIvraEquipmentBase *pEquip) override;
    u16 DeleteEquip(CIvraEquipmentBase *pEquip) override;
    u16 NewEquipId(u16 *pu16Id) override;
    u16 AddEquipIdRange(u16 u16First, u16 u16Last) override;
    u16 NewEquipIdInRange(u16 u16First, u16 u16Last, u16 *pu16Id) override;
    u16 AddEquipInfoRecord(const EquipInfo *pstInfo) override;
    u16 GetEquipInfoRecordNum(u16 *pu16Count) override;
    u16 GetEquipInfoRecord(u16 u16Index, EquipInfo *pstInfo) override;
    u16 ReservedRecordOp(u16 u16Arg) override;
    u16 DeleteEquipInfoRecord(u16 u16Index) override;
    u16 GetTypeEquipNum(u16 u16TypeId) override;
    u16 GetEquipByTypeIndex(u16 u16TypeId, u16 u16N, CIvraEquipmentBase **ppEquip) override;
    u16 SetEquipRelation(u16 u16EquipId, u16 u16RelatedId) override;
    u16 ResetEquipConfig(u16 u16TypeId, u16 u16EquipId) override;
    u16 DeleteTypeAlarmFile(u16 u16TypeId) override;
    u16 GetTypeAlarmParam(u16 u16TypeId, u16 u16AlarmId, u8 *pu8Param8) override;
    u16 SetTypeAlarmParam(u16 u16TypeId, u16 u16AlarmId, const u8 *pu8Param16) override;
    u16 GetEquipAlarmEnable(u16 u16EquipId, u16 u16AlarmId, u8 *pu8Enable) override;
    u16 SetEquipAlarmEnable(u16 u16EquipId, u16 u16AlarmId, u8 u8Enable) override;
    u16 SetDefaultValueIf(CIvraDefaultValueIf *pProvider) override;
    u16 SetTickHook(CIvraEquipTickHook *pHook) override;
    u16 SetFirstRunHook(EquipFirstRunHook pfnHook) override;
    u16 ReservedOp(u16 u16Arg) override;
    virtual u16 ProcMsgQueue();
    virtual u16 OnTick();

    u16 GetEquipNum() const { return m_stTables.GetEquipNum(); }
    CIvraEquipmentBase *FindEquip(u16 u16EquipId) const { return m_stTables.FindEquip(u16EquipId); }
    CIvraEquipmentBase *FindEquipByRef(u16 u16EquipId, const ExprValueRef *pstRef) const;
    CIvraEquipmentBase *FindEquipByTypeOrder(u16 u16TypeId, u16 u16Order) const;
    u16 GetEquipOrderInType(u16 u16TypeId, u16 u16EquipId) const;
    CEquipBaseData *GetEquipData(u16 u16EquipId) const { return m_stTables.GetEquipData(u16EquipId); }
    u16 GetEquipInfo(u16 u16EquipId, EquipInfo *pstInfo) const { return m_stTables.GetEquipInfo(u16EquipId, pstInfo); }
    u16 GetEquipTypeId(u16 u16EquipId, u16 *pu16TypeId) const;
    u16 GetEquipIdList(u16 *pu16Ids) const { return m_stTables.GetEquipIdList(pu16Ids); }
    u16 GetEquipTypeNum(u16 u16Module) { return m_stTables.GetEquipTypeNum(u16Module); }
    u16 GetEquipTypeList(u16 u16Module, u16 *pu16Types) { return m_stTables.GetEquipTypeList(u16Module, pu16Types); }
    u16 SetEquipState(u16 u16EquipId, u16 u16State) { return m_stTables.SetEquipStateById(u16EquipId, u16State); }
    u16 GetEquipInfoItemNum(u16 u16EquipId, u16 *pu16Count);
    u16 GetEquipInfoItem(u16 u16EquipId, u16 u16ItemId, void *pItemArg);
    u16 GetEquipInfoItemLen(u16 u16EquipId, u16 u16ItemId, u16 *pu16Length);
    u16 GetHistoryEquipInfo(u16 u16EquipId, EquipInfo *pstInfo);
    void SetCfgTickCallback(EquipTickCallback pfnCallback) { m_stProcess.SetTickCallback(pfnCallback); }
    void SetCfgExportCallback(EquipMsgHandler pfnHandler) { m_stProcess.SetCfgExportHandler(pfnHandler); }
    void SetCfgImportCallback(EquipMsgHandler pfnHandler) { m_stProcess.SetCfgImportHandler(pfnHandler); }
    /* The alarm manager's AlarmMgrCallbacks record, for the alarm definitions (made here when no
     * equipment has made them yet). */
    u16 RegAlarmCallbacks(const void *pCallbacks);
    u16 CheckEquipCfgFile(u16 u16EquipId, const char *pszPath);
    CIvraDefaultValueIf *GetDefaultValueIf() const { return m_pDefaults; }
    /* The system type's alarm values and the relay table, handed over by the start-up. */
    void SetAlarmDefaultIf(CIvraAlarmDefaultIf *pProvider) { m_pAlarmDefaults = pProvider; }
    CIvraAlarmDefaultIf *GetAlarmDefaultIf() const { return m_pAlarmDefaults; }
    void SetRelayRegistry(CIvraRelayRegistryIf *pRegistry) { m_pRelayRegistry = pRegistry; }
    CIvraRelayRegistryIf *GetRelayRegistry() const { return m_pRelayRegistry; }
    CSigExpression *GetSigExpression() const { return m_pExpr; }
    u16 GetRelSigValueByIndex(u16 u16EquipId, u16 u16Index, ExprValueCell *pstCell);
    u16 GetRelSigValue(u16 u16EquipId, const ExprValueRef *pstRef, ExprValueCell *pstCell);
    u16 GetAlarmValueForExpr(u16 u16EquipId, const ExprValueRef *pstRef, ExprValueCell *pstCell);

    /* The relation table of expression references made with equipment id 0; 1 for null. */
    u16 SetSysRelTable(const void *pTable);
    CEquipManagerFacAndObjManage &GetFacAndObjManage() { return m_stTables; }
    CEquipManagerMsgProcess &GetMsgProcess() { return m_stProcess; }
    CEquipInfoRecord &GetInfoRecord() { return m_stInfoList; }
    u32 GetMemHandle() const { return m_u32MemHandle; }
    u32 GetTimerId() const { return m_u32TimerId; }
    /* Tests: the tick timer stopped, no tick hook, and the next step is the first one again. */
    void ResetForTest();
    u16 GetFactoryNum() const { return m_stTables.GetFactoryNum(); }
    CIvraEquipFactoryBase *GetFactory(u16 u16Index) const { return m_stTables.GetFactory(u16Index); }

private:
    void StopTick();
    explicit CIvraEquipManager(u32 u32MemHandle);

    u32 m_u32TimerId;
    CIvraDefaultValueIf *m_pDefaults;
    CIvraAlarmDefaultIf *m_pAlarmDefaults;
    CIvraRelayRegistryIf *m_pRelayRegistry;
    CIvraEquipTickHook *m_pTickHook;
    CEquipInfoRecord m_stInfoList;
    CEquipManagerFacAndObjManage m_stTables;
    CEquipManagerMsgProcess m_stProcess;
    CEquipManagerReportProcess *m_pReport;
    CSigExpression *m_pExpr;
    const void *m_pSysRelTable;
    u32 m_u32MemHandle;
};

CIvraEquipManager *GetEquipManager(void);

/* A report of the data blocks and tables through the manager's report hook. */
u16 EquipMgrReport(u16 u16Slot, const void *pRecord);

/* Handlers of "EQMTASK"'s event bits 0x1 and 0x10. */
void IVRA_EquipMsgEventHandler(void);
void IVRA_EquipTickEventHandler(void);

/* Services of the equipment manager started by IVRA_EquipManagerInit: the
 * configuration export (equip_config.h), the configuration import
 * (equip_import_config.h) and the file service (equip_file_process.h);
 * 1 when the service cannot be created. */
u16 EquipConfigInit(void);
u16 EquipImportConfigInit(void);
u16 EquipFileProcessInit(void);

/* Expression references with equipment id 0 resolve through this table. */
u16 IVRA_EquipMgrSetSysRelTable(const void *pTable);


#endif
