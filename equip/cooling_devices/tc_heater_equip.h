/*
 * The cabinet heater on relay 0xBF1A (type 0x8020, id 557, child of the
 * summary). "Heater Control" 0x2119 switches it; the relay is driven with
 * the inverted switch every 2 s.
 */
#ifndef TC_HEATER_EQUIP_H
#define TC_HEATER_EQUIP_H

#include "tc_relay_device.h"

#define TC_HEATER_TYPE 0x8020u
#define TC_HEATER_ID   557u

class CHeaterImp : public CTcRelayDevice {
public:
    CHeaterImp(const EquipInfo *pstInfo, u32 u32MemHandle);
    ~CHeaterImp() override = default;

    u16 Init();
    u16 SetSig(u16 u16EquipId, u16 u16SigId, const void *pValue) override;
    u16 Run() override;

    /* One evaluation (every 20th run), for the tests. */
    void Evaluate();
};

/* The model's signal and alarm tables, from which the product builds its record of the
 * configuration registry. */
extern const EquipSigDesc *const g_pstTcHeaterSigs;
extern const u32 g_u32TcHeaterSigCount;
extern const EquipAlarmDesc *const g_pstTcHeaterAlarms;
extern const u32 g_u32TcHeaterAlarmCount;

#endif
