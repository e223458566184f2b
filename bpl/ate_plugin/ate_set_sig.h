/*
 * The record by which the factory-test service asks the ATE equipment to
 * write one signal of any equipment: the service stages it, then sends a
 * set request for ATE signal 0x2001; the ATE equipment takes it when it
 * processes that request. One record per process; a request that finds
 * none staged changes nothing.
 */
#ifndef ATE_SET_SIG_H
#define ATE_SET_SIG_H

#include "qta_types.h"

typedef struct {
    u16 u16EquipTypeId;   /* target equipment type */
    u16 u16EquipId;       /* target equipment id */
    u16 u16SigId;
    u16 u16DataType;      /* value type of the signal */
    u8 au8Value[4];
} AteSetSigRecord;

/* Stages a record, replacing one not yet taken: 0, or 1 for a null record. */
u16 AteStageSetSig(const AteSetSigRecord *pstRecord);
/* Takes the staged record and clears it: 0 and the record, or 1 when none is staged. */
u16 AteTakeSetSig(AteSetSigRecord *pstRecord);

#endif
