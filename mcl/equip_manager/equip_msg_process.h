/*
 * Message processor of module 1: every message that reaches the equipment
 * manager's queue is handed to CEquipManagerMsgProcess::ProcMsg in
 * "EQMTASK", which routes it by type to the equipment manager's handlers,
 * the report processor, the configuration export and import, the alarm
 * configuration, the file service, the IO resources, one instance or the
 * factories. The routing comes with the message service; until then every
 * message is logged and dropped (0x2110), and nothing is answered.
 */
#ifndef EQUIP_MSG_PROCESS_H
#define EQUIP_MSG_PROCESS_H

#include "msg_manager.h"
#include "qta_types.h"

class CEquipManagerFacAndObjManage;
class CEquipManagerReportProcess;
class CSigExpression;

#define EQM_ERR_MSG_CLASS 0x2110u

typedef u16 (*EquipTickCallback)(void);
typedef u16 (*EquipMsgHandler)(const MsgHead *pstMsg);

class CEquipManagerMsgProcess {
public:
    CEquipManagerMsgProcess() = default;
    virtual ~CEquipManagerMsgProcess() = default;

    u16 Init(CEquipManagerFacAndObjManage *pTables, CEquipManagerReportProcess *pReport, CSigExpression *pExpr);
    void SetTickCallback(EquipTickCallback pfnCallback) { m_pfnTick = pfnCallback; }
    void SetCfgExportHandler(EquipMsgHandler pfnHandler) { m_pfnExport = pfnHandler; }
    void SetCfgImportHandler(EquipMsgHandler pfnHandler) { m_pfnImport = pfnHandler; }
    u16 RunTickCallback();
    u16 ProcMsg(const MsgHead *pstMsg);
    u16 GetEquipAlarmEnable(u16 u16EquipId, u16 u16AlarmId, u8 *pu8Enable);
    u16 SetEquipAlarmEnable(u16 u16EquipId, u16 u16AlarmId, u8 u8Enable);

private:
    EquipTickCallback m_pfnTick = nullptr;
    EquipMsgHandler m_pfnExport = nullptr;
    EquipMsgHandler m_pfnImport = nullptr;
    CEquipManagerFacAndObjManage *m_pTables = nullptr;
    CEquipManagerReportProcess *m_pReport = nullptr;
    CSigExpression *m_pExpr = nullptr;
};

/* The handler of the file-service types 0x0150..0x015F. */
u16 SetEquipFileMsgHook(EquipMsgHandler pfnHook);

#endif
