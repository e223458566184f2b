/*
 * The update task of the tester's software update (one per started
 * update, "ProbixUp%X%X"): waits for the entry's lock, makes the work
 * folder, fetches the file and installs it as its entry's kind asks (see
 * ms_soft_update.h). Only CMsSoftUpdate starts it.
 */
#ifndef MS_UPDATE_TASK_H
#define MS_UPDATE_TASK_H

#include "ms_soft_update.h"
#include "qta_types.h"

/* Makes the task for the entry, which the caller marked busy; it takes its
 * own copies of the two texts. 0, else 1 (no task: the entry is untouched). */
u16 MsUpdateTask_Start(const CMsSoftUpdate *pOwner, MsSoftVerEntry *pstEntry, const char *pszFile,
                       const char *pszServer);

/* Activates a downloaded system-type difference file of the work folder:
 * its name from the file name's eighth character to the first '_' (1 to 27
 * characters), checked, copied into the bin folder, loaded and applied; the
 * managers then restore their defaults. 0, else 1. */
u16 MsUpdateTask_ActivateSysDiffFile(const MsSoftUpdateProduct *pstProduct, const char *pszWorkDir,
                                     const char *pszFile);

#endif
