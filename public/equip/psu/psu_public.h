/*
 * What the rectifier factories, the rectifier models and the rectifier group
 * share: type and signal ids, the rectifier's signal, relation and alarm
 * tables, the creation of the one group (type 0x8003, id 3), the persisted
 * equipment info record of a rectifier, the answer to a query of its
 * electronic label, and the sampler inside every rectifier that uploads
 * the label once through the maintenance manager (at most one upload at a
 * time in the whole unit). Everything runs in "EQMTASK".
 */
#ifndef PSU_PUBLIC_H
#define PSU_PUBLIC_H

#include "equip_port_cfg.h"
#include "ivra_equip_mgr.h"
#include "msg_manager.h"

#define PSU_TYPE              0x8002u
#define PSU_GROUP_TYPE        0x8003u
#define PSU_GROUP_ID          3u
#define PSU_ELABEL_FILE       0x8002u
#define PSU_SIG_NUM           65u
#define PSU_ALARM_NUM         7u
#define PSU_SERIAL_LEN        20u
#define PSU_LINK_CAN          1u
#define PSU_LINK_MS           2u
#define PSU_COMM_OK           1u
#define PSU_COMM_LOST         2u
#define PSU_LOAD_FAULT_ADDR   126u
#define PSU_ONOFF_REQUESTER   55u     /* requester id allowed to switch rectifiers in automatic mode */

/* Rectifier signals (sampled). */
#define PSU_SIG_SLOT          0x1002u
#define PSU_SIG_RUN_STATUS    0x1052u
#define PSU_SIG_OUT_VOLT      0x1003u
#define PSU_SIG_MOD_CURR      0x1053u
#define PSU_SIG_OUT_CURR      0x1008u
#define PSU_SIG_OUT_POWER     0x100Fu
#define PSU_SIG_AC_VOLT       0x1011u
#define PSU_SIG_PHASE_VOLT_A  0x1004u
#define PSU_SIG_TEMP          0x1007u
#define PSU_SIG_CUR_LIMITING  0x1014u
#define PSU_SIG_HW_VER        0x100Au
#define PSU_SIG_SW_VER        0x100Bu
#define PSU_SIG_BARCODE       0x100Cu
#define PSU_SIG_ELABEL        0x1039u
#define PSU_SIG_OFF           0x1009u
#define PSU_SIG_RATED_CURR    0x1001u
#define PSU_SIG_PHASE         0x1010u
#define PSU_SIG_INPUT_KIND    0x1012u
#define PSU_SIG_STATUS        0x1016u
#define PSU_SIG_COMM          0x1017u
#define PSU_SIG_CURR_LIMIT    0x1018u
#define PSU_SIG_ADDR          0x101Eu
#define PSU_SIG_DATE          0x1020u
#define PSU_SIG_MS_AC_IN      0x1021u
#define PSU_SIG_IN_CURR       0x1023u
#define PSU_SIG_IN_CURR_A     0x1024u
#define PSU_SIG_RATED_EFF     0x1028u
#define PSU_SIG_FAULT         0x1030u
#define PSU_SIG_PROTECT       0x1031u
#define PSU_SIG_COMM_FAIL     0x1034u
#define PSU_SIG_AC_FAIL       0x1035u
#define PSU_SIG_POWER_FAIL    0x1036u
#define PSU_SIG_IN_POWER      0x1037u
#define PSU_SIG_ELABEL_BUSY   0x1040u
#define PSU_SIG_SW_MINOR      0x1041u
#define PSU_SIG_SW_MAJOR      0x1042u
#define PSU_SIG_DATE2         0x1047u
#define PSU_SIG_PHASE_LOSS    0x1048u
#define PSU_SIG_RUN_TIME      0x1051u
#define PSU_SIG_LOST_LINES    0x1054u
#define PSU_SIG_SUPPLY_MODE   0x1055u
#define PSU_SIG_QUERY_STATE   0x1057u
#define PSU_SIG_ADDR_ABNORMAL 0x1058u
/* Rectifier settings. */
#define PSU_SET_ONOFF         0x2003u
#define PSU_SET_OV_RESET      0x2004u
#define PSU_SET_INDICATOR     0x2005u
#define PSU_SET_OFF_TIME      0x2006u
#define PSU_SET_UPDATE_FAULT  0x2008u
#define PSU_SET_INFO_SLOT     0x2009u
#define PSU_SET_MAX_COEF      0x200Au     /* maximum current coefficient from the group */

/* Group signals the rectifier side reads or writes. */
#define PSG_SIG_FAULT_SUM     0x1004u
#define PSG_SIG_LINK          0x1013u
#define PSG_SIG_PHASE_A_LOST  0x1018u
#define PSG_SIG_ALL_AC_FAIL   0x1021u
#define PSG_SIG_CTRL_MODE     0x1041u
#define PSG_SIG_AC_TYPE       0x1042u
#define PSG_SIG_SEQ_START     0x1048u
#define PSG_SIG_READDRESS     0x1052u
#define PSG_SIG_LINE_FAIL     0x1059u
#define PSG_SIG_OBJ_NUM       0x1060u
#define PSG_SIG_ADDR_MODE     0x1061u
#define PSG_SET_MAX_CURR      0x2030u
#define PSG_SET_DEFAULT_VOLT  0x2034u
#define PSG_SET_OV_THRES      0x2002u
#define PSG_SET_WALKIN_TIME   0x2004u
#define PSG_SET_WALKIN_EN     0x2008u
#define PSG_SET_SEQ_INTERVAL  0x2005u
#define PSG_SET_LOST_PHASE_EN 0x203Au
#define PSG_SET_ADDR_BY_ID    0x203Cu
#define PSG_SET_UPDATE_FAULT  0x202Fu
#define PSG_SET_EXPECTED      0x200Au

/* The rectifier's tables (psu_tables.cpp). */
extern const EquipSigDesc g_astPsuSigs[PSU_SIG_NUM];
extern const EquipAlarmDesc g_astPsuAlarms[PSU_ALARM_NUM];
extern const void *const g_pPsuRelTable;

/* Registration of the factories with the equipment manager: 0, 1 for a null
 * record or no manager, or the manager's error. */
u16 Psu_RegCanFactory(const PsuPortCfg *pstPort, const PsuSysSigCfg *pstSys);
u16 Psu_RegMsFactory(const PsuPortCfg *pstPort, const PsuSysSigCfg *pstSys);

/* Makes sure the group exists: 0 when it exists or was created. */
u16 Psu_CreateGroupEquip(const PsuSysSigCfg *pstSys);
CIvraEquipmentBase *Psu_FindEquip(u16 u16Type, u16 u16EquipId);
/* 1 a rectifier on CAN, 2 on the master/slave port, 0 anything else. */
u16 Psu_GetKind(CIvraEquipmentBase *pEquip);
/* 1 when a present rectifier is busy (equipment state 1). */
u16 Psu_AnyBusy(CIvraEquipManager *pManager);
/* Keeps exactly one persisted info record equal to the given one. */
u16 Psu_SyncEquipInfoRecord(const EquipInfo *pstInfo);
/* The Init step of the rectifier models: the group pointer, signals and alarms. */
u16 Psu_InitEquipSignals(CIvraEquipmentBase **ppGroup, CIvraEquipmentBase *pPsu);
/* A query of exactly the one signal 0x1039. */
bool Psu_IsElabelQuery(const MsgHead *pstMsg, u16 *pu16EquipId, u16 *pu16SigId);
/* 0 answered with a label, 2 answered with an empty one, 1 without memory, else the post error. */
u16 Psu_AnswerElabelQuery(const MsgHead *pstMsg, u16 u16EquipId, u16 u16SigId);
u16 Psu_ProcQuerySigMsg(CIvraEquipmentBase *pPsu, const MsgHead *pstMsg);
/* Asks a master/slave port to drop the registrations of the rectifier's address. */
void Psu_UnregMsAddr(u16 u16PortModule, CIvraEquipmentBase *pPsu);

/* The label-upload busy flag shared by every sampler (the group clears it once a minute). */
extern u32 g_u32PsuElabelBusy;

class CEquipElabelSample {
public:
    CEquipElabelSample() = default;
    virtual ~CEquipElabelSample() = default;
    /* 1 when an upload was started or is running, else 0. */
    int Step(int iCommState, u16 u16FileId, u16 u16EquipId);
    void Restart();
    u8 GetState() const { return m_ucState; }

private:
    u8 m_ucState = 0;       /* 0 idle, 1 running, 2 done or given up */
    u8 m_ucRetryCnt = 0;
    u8 m_ucWaitCnt = 0;
};

#define PSU_LOG(level, ...) IVRA_LogPrint(IVRA_MODULE_EQUIP_MANAGER, (level), "psu_public", __LINE__, __VA_ARGS__)

#endif
