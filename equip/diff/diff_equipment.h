/*
 * The system-type difference equipment (type 0x8051, id 81): no device and no
 * port. Once a second it copies 32 battery signals from the first instance of
 * the battery family that the system's "Battery Type" (0x8001 0x2022) names
 * (lead-acid group 0x8004, ACB lithium group 0x8018 or mini lithium group
 * 0x9014) into its own fixed signals, so that the rectifier dormancy and other
 * consumers read one set of ids whatever battery the site has.
 */
#ifndef DIFF_EQUIPMENT_H
#define DIFF_EQUIPMENT_H

#include "equip_base.h"
#include "ivra_equip_mgr.h"

#define DIFF_EQUIP_TYPE   0x8051u
#define DIFF_EQUIP_ID     81u
#define DIFF_COPY_ROWS    32u
#define DIFF_COPY_PERIOD  10u     /* runs of 100 ms */
#define DIFF_RUN_WRAP     119u    /* the counter goes 1..120, then 0 */
#define DIFF_NO_SIGNAL    0xFFFFu

/* One row of the copy table: the destination, its data type, the source
 * signal per family (lead-acid, ACB lithium, mini lithium; DIFF_NO_SIGNAL:
 * none) and the 4 bytes stored when there is no source signal. */
typedef struct {
    u16 u16DstSigId;
    u8 u8DataType;
    u16 au16SrcSigId[3];
    u32 u32CopyDefault;
} DiffCopyRow;

/* The copy table in copy order, DIFF_COPY_ROWS rows. */
const DiffCopyRow *Diff_CopyTable();
/* The column of the copy table for a battery type, with its source type; 1
 * when the battery type names no source. */
u16 Diff_SourceOfBatteryType(u32 u32BatteryType, u16 *pu16Column, u16 *pu16SrcType);
/* The lithium state conversions and the check duration of battery type 2;
 * applied to data type 5 rows only. */
u32 Diff_ConvertValue(u16 u16SrcSigId, u16 u16DstSigId, u32 u32BatteryType, u32 u32Value);

class CDiffEquipment : public CIvraEquipmentBase {
public:
    CDiffEquipment(const EquipInfo *pstInfo, u32 u32MemHandle);
    ~CDiffEquipment() override = default;

    u16 Init();
    /* Settings are overwritten by the copy: a set request has no effect. */
    u16 SetSig(u16 u16EquipId, u16 u16SigId, const void *pValue) override;
    u16 Run() override;
    u16 ProcEquipMsg(const MsgHead *pstMsg) override;

    /* 1 without manager, without a known battery type or without source instance. */
    u16 CopyBatterySignals();
    u16 GetRunCounter() const { return m_u16RunCounter; }

private:
    CIvraEquipManager *m_pManager;
    u16 m_u16RunCounter;
};

/* The model's signal table, from which the product builds its record of the
 * configuration registry. */
extern const EquipSigDesc *const g_pstDiffSigs;
extern const u32 g_u32DiffSigCount;

#endif
