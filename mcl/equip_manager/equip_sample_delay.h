/*
 * Debounce of sampled two-state signals: a sampled u32 signal whose
 * attribute record has an on-delay or off-delay takes a new value 1 or 0
 * only after it has been sampled unchanged for that many ticks of its
 * equipment (one tick is 100 ms). One hook object serves the signal data
 * blocks of all equipment; each data block keeps its signals' debounce
 * state in its own list (10 entries per node).
 *
 * The data block calls the hook when a signal is created, when a sampled
 * value is set (after the range check) and on every tick of its equipment.
 * EquipSampleDelayInit installs the hook during IVRA_EquipManagerInit,
 * before any factory creates equipment.
 */
#ifndef EQUIP_SAMPLE_DELAY_H
#define EQUIP_SAMPLE_DELAY_H

#include "equip_types.h"
#include "unidirectional_list.h"

class CEquipBaseData;
struct EquipSigNode;

#define EQM_SAMPLE_ENTRIES_PER_NODE 10u

typedef struct {
    u16 u16SigId;       /* 0: free */
    u16 u16Pending;     /* 0 none, 1 a new 1 is pending, 2 a new 0 is pending */
    u16 u16Ticks;
    u16 u16Spare;
} SampleDelayEntry;

class CEquipSampleDelayBase {
public:
    virtual ~CEquipSampleDelayBase() = default;
    virtual void OnTick(CUnidirectionalList *pList, CEquipBaseData *pData) = 0;
    /* 0: store and report as usual; 3: held back. */
    virtual u16 OnSampleSet(CUnidirectionalList *pList, EquipSigNode *pstNode, const EquipSigSampleAttr *pstAttr,
                            const u8 *pu8Value) = 0;
    virtual u16 OnSigCreate(CUnidirectionalList *pList, EquipSigNode *pstNode) = 0;
};

class CEquipSampleDelay : public CEquipSampleDelayBase {
public:
    void OnTick(CUnidirectionalList *pList, CEquipBaseData *pData) override;
    u16 OnSampleSet(CUnidirectionalList *pList, EquipSigNode *pstNode, const EquipSigSampleAttr *pstAttr,
                    const u8 *pu8Value) override;
    u16 OnSigCreate(CUnidirectionalList *pList, EquipSigNode *pstNode) override;
};

/* Creates the hook and installs it; 1 when memory is short. */
u16 EquipSampleDelayInit(void);
/* The installed hook, or null. */
CEquipSampleDelayBase *EquipSampleDelayHook(void);
/* Installs another hook object (null removes it). */
void EquipSampleDelaySetHook(CEquipSampleDelayBase *pHook);

#endif
