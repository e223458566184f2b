/*
 * The equipment manager's memory handle "equip manager", for the parts of
 * the equipment manager that allocate on it (record files, temporary value
 * buffers, the expression evaluator, the manager itself).
 */
#ifndef EQUIP_MEM_H
#define EQUIP_MEM_H

#include "qta_types.h"

/* The handle, created with the manager on first use; 0 when it cannot be had. */
u32 EquipMgrMemHandle(void);

#define EQM_ALLOC(size) QTA_MemAlloc_F(EquipMgrMemHandle(), 0, (size), __FILE__, __LINE__)
#define EQM_FREE(p) QTA_MemFree_F(EquipMgrMemHandle(), (p), __FILE__, __LINE__)

#endif
