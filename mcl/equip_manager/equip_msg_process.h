/*
 * Message processor of module 1: every message that reaches the equipment
 * manager's queue is handed to CEquipManagerMsgProcess::ProcMsg in
 * "EQMTASK", which routes it by type:
 *
 *   0x01xx  the equipment manager's own requests (lists, values, info,
 *           expressions, factory reset), the registrations of the report
 *           processor, the configuration export and import, the alarm
 *           configuration, the file service and the IO resources
 *   0x02xx  one equipment, named by the payload's first u16 (query, set,
 *           subscription)
 *   0x06xx  answers and reports of the port tasks, to the factories of a type
 *           or to one equipment, by the payload's first u16
 *   other   logged and dropped (0x2110)
 *
 * The message stays the caller's; answers are new messages to the request's
 * source with the request's type and sequence. Failures of 0x01xx are
 * logged once per run of equal codes (and every 1001st repeat). Requests
 * come from every plug-in and, through the web bridge, from outside the
 * unit: every handler reads its payload through CPayloadReader.
 */
#ifndef EQUIP_MSG_PROCESS_H
#define EQUIP_MSG_PROCESS_H

#include "equip_result.h"
#include "equip_types.h"
#include "msg_manager.h"
#include "qta_types.h"

class CEquipManagerFacAndObjManage;
class CEquipManagerReportProcess;
class CSigExpression;

typedef u16 (*EquipTickCallback)(void);
typedef u16 (*EquipMsgHandler)(const MsgHead *pstMsg);

#define EQM_EXPR_TEXT_MAX    300u   /* bytes of one expression of 0x010A */
#define EQM_LOG_REPEAT_EVERY 1000u  /* a run of equal failure codes is logged again after this many repeats */

/* The settings-file and alarm-file patterns that the factory reset removes from /home/sys_cfg/. */
#define EQM_RESTORE_DIR      "/home/sys_cfg/"
#define EQM_RESTORE_PREFIX   "eqmg_equip_"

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

    /* ---- routing ---- */
    u16 ProcEquipMgrMsg(const MsgHead *pstMsg);
    u16 ProcGeneralMsg(const MsgHead *pstMsg);
    u16 ProcRegMsg(const MsgHead *pstMsg);
    u16 ProcAlarmCfgMsg(const MsgHead *pstMsg);
    u16 ProcDeviceTypeMsg(const MsgHead *pstMsg, u16 u16TypeId);
    u16 ProcEquipIdMsg(const MsgHead *pstMsg);
    u16 ProcPortMsg(const MsgHead *pstMsg);
    void LogMsgError(u16 u16Source, u16 u16Type, u16 u16Code);
    void LogUnknownEquip(u16 u16EquipId, u16 u16Source, u16 u16Type);
    u16 AnswerUnknownEquip(const MsgHead *pstMsg);

    /* ---- handlers of the equipment manager's own requests ---- */
    u16 ProcGetTypeList(const MsgHead *pstMsg);
    u16 ProcGetEquipList(const MsgHead *pstMsg);
    u16 ProcGetTypeEquips(const MsgHead *pstMsg);
    u16 ProcRestoreDefault(const MsgHead *pstMsg);
    /* Removes the settings and alarm files of every equipment type, not the equipment list. */
    u16 DeleteEquipFiles();
    u16 ProcGetRelations(const MsgHead *pstMsg);
    u16 ProcRegEquipChange(const MsgHead *pstMsg);
    u16 ProcGetSigValues(const MsgHead *pstMsg);
    u16 ProcEvalExpr(const MsgHead *pstMsg);
    u16 ProcGetEquipInfo(const MsgHead *pstMsg);
    u16 ProcAlarmEnableMsg(const MsgHead *pstMsg);
    u16 ProcSetAlarmRelation(const MsgHead *pstMsg);
    u16 ProcGetAlarmRelation(const MsgHead *pstMsg);

private:
    u16 AnswerInfoGroups(const MsgHead *pstMsg, u16 u16Source, const EquipInfo *pstRecords, u16 u16Records,
                         const u16 *pu16Types, u16 u16Types);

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
