/*
 * The report processor: nine report slots, each holding one registration
 * object that turns the equipment manager's reports (equipment added or
 * removed, signal changed, state changed, equipment info changed) into
 * messages to the modules that registered for them. The instance tables and
 * the signal data blocks report here through the manager's report hook; the
 * registration requests of module 1 arrive here from its message dispatch.
 *
 * The registration objects of slots 0, 1, 3, 4 and 7 are created by the
 * Plugin...Init functions of the start-up (equip_plugin_reg.h); slot 2 and
 * the unused slots stay empty and answer 0x21BB.
 */
#ifndef EQUIP_REPORT_PROCESS_H
#define EQUIP_REPORT_PROCESS_H

#include "equip_types.h"
#include "msg_manager.h"
#include "unidirectional_list.h"

class CIvraEquipmentBase;
class CIvraEquipFactoryBase;
class CEquipManagerFacAndObjManage;

#define EQM_REPORT_SLOTS              9u
#define EQM_REPORT_EQUIP_CHANGE       0u
#define EQM_REPORT_TYPE_SIG           1u
#define EQM_REPORT_EQUIP_STATE        2u
#define EQM_REPORT_EQUIP_SIG          3u
#define EQM_REPORT_SHIELD             4u
#define EQM_REPORT_INFO_CHANGE        7u

#define EQM_REPORT_KIND_SIG_CHANGE    1u
#define EQM_REPORT_KIND_NEW_EQUIP     2u

#define EQM_ERR_REPORT_SLOT_BAD       0x21ADu   /* SetRegObj: slot above 8 or null object */
#define EQM_ERR_REPORT_SLOT_EMPTY     0x21BBu

/* Report records, by slot. */
typedef struct {                 /* slot 0 */
    u16 u16Change;               /* 1 added, 0 removed */
    EquipInfo stInfo;
} EquipChangeReport;

typedef struct {                 /* slot 1 kind 1 */
    u16 u16EquipTypeId;
    u16 u16EquipId;
    u16 u16SigId;
    u16 u16Length;
    const void *pValue;
} EquipSigChangeRecord;

typedef struct {                 /* slot 1 kind 2 */
    u16 u16EquipTypeId;
    CIvraEquipmentBase *pEquip;
} EquipNewInstanceRecord;

typedef struct {                 /* slot 1 */
    u32 u32Kind;
    const void *pRecord;
} EquipTypeSigReport;

typedef struct {                 /* slot 2 */
    u16 u16EquipTypeId;
    u16 u16EquipId;
    u16 u16State;
} EquipStateReport;

typedef struct {                 /* slot 3 */
    CIvraEquipmentBase *pEquip;
    u16 u16EquipTypeId;
    u16 u16EquipId;
    u16 u16SigId;
    u16 u16Length;
    const void *pValue;
} EquipSigReport;

typedef struct {                 /* slot 4 */
    u16 u16Operation;            /* 0 count, 1 list */
    u16 u16Module;
    CIvraEquipFactoryBase *pFactory;
    void *pAnswer;               /* u16 count or u16 array */
} EquipShieldQuestion;

/* A subscriber of the module lists: its module id (and room for an extra payload). */
typedef struct {
    u16 u16Module;
    void *pExtra;           /* the node's extra payload, null when it has none */
} PluginModuleNode;

class CPluginRegProcessBase {
public:
    CPluginRegProcessBase() = default;
    CPluginRegProcessBase(u16 u16Slot, u16 u16ExtraSize, CEquipManagerFacAndObjManage *pTables);
    virtual ~CPluginRegProcessBase();
    CPluginRegProcessBase(const CPluginRegProcessBase &) = delete;
    CPluginRegProcessBase &operator=(const CPluginRegProcessBase &) = delete;
    virtual u16 Register(const MsgHead *pstMsg) = 0;
    virtual u16 DropEquip(u32 u32Arg, const EquipInfo *pstInfo) = 0;
    virtual u16 Report(const void *pRecord) = 0;

    /* 1 when no node of the module is in the list, 0 when one is. */
    u16 IsPluginUnreg(u16 u16Module) const;
    /* A zeroed module node of the request's source at the head of the list; null without memory. */
    PluginModuleNode *NewPluginNode(const MsgHead *pstMsg);
    CUnidirectionalList &GetList() { return m_stList; }

protected:
    u16 m_u16Slot = 0;
    u16 m_u16ExtraSize = 0;
    CUnidirectionalList m_stList;
    CEquipManagerFacAndObjManage *m_pTables = nullptr;
};

class CReportEquipInfoTimeProcessBase {
public:
    virtual ~CReportEquipInfoTimeProcessBase() = default;
    virtual u16 OnTick() = 0;
};

class CEquipManagerReportProcess {
public:
    static CEquipManagerReportProcess *GetInstance();
    virtual ~CEquipManagerReportProcess() = default;

    u16 SetFacAndObjManage(CEquipManagerFacAndObjManage *pTables);
    CEquipManagerFacAndObjManage *GetFacAndObjManage() const { return m_pTables; }
    u16 SetRegObj(u16 u16Slot, CPluginRegProcessBase *pObject);
    CPluginRegProcessBase *GetRegObj(u16 u16Slot) const;
    void SetTimedObj(CReportEquipInfoTimeProcessBase *pObject) { m_pTimed = pObject; }
    u16 Register(u16 u16Slot, const MsgHead *pstMsg);
    u16 DropEquip(u16 u16Slot, u32 u32Arg, const EquipInfo *pstInfo);
    u16 Report(u16 u16Slot, const void *pRecord);
    u16 OnTick();

private:
    CEquipManagerReportProcess() = default;
    CPluginRegProcessBase *m_apSlots[EQM_REPORT_SLOTS] = {};
    CEquipManagerFacAndObjManage *m_pTables = nullptr;
    CReportEquipInfoTimeProcessBase *m_pTimed = nullptr;
};

#endif
