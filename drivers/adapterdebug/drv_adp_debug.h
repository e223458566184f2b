/*
 * The adapter debug queue: task "adp_debug_task" answers text commands of a
 * local diagnostic tool over a System V message queue (key ftok of the
 * board's "/var/" with id 1). The tool creates the queue and sends command
 * lines as mtype 1; each reply fragment goes back as mtype 2 with its NUL.
 *
 * The program never creates the queue, and it uses one only while it belongs
 * to the unit's own user with no group or other access (mode 0600): a queue
 * that anyone else could write to or read from is treated as missing.
 */
#ifndef DRV_ADP_DEBUG_H
#define DRV_ADP_DEBUG_H

#include <stddef.h>

#include "qta_types.h"

#define DRV_ADP_DEBUG_KEY_PATH  "/var/"
#define DRV_ADP_DEBUG_KEY_ID    1
#define DRV_ADP_DEBUG_CMD_TYPE  1     /* tool -> program */
#define DRV_ADP_DEBUG_REPLY_TYPE 2    /* program -> tool */
#define DRV_ADP_DEBUG_TEXT_MAX  128u  /* a command line or a reply fragment, NUL included */
#define DRV_ADP_DEBUG_WORDS     16u

/* Where the replies of one command go: returns false when the fragment could
 * not be delivered (a long dump then stops). */
typedef bool (*DrvAdpReplyFn)(void *pCtx, const char *pszFragment);

/* Handles one received command text of u32Len bytes (not necessarily
 * terminated) as the debug task does: texts under 2 characters are ignored,
 * the cursor-up line ESC "[A" LF repeats the previous line, the last
 * character (the line feed) is removed, and the line is executed. */
void DRV_AdpDebugHandle(const char *pText, size_t len, DrvAdpReplyFn pfnReply, void *pCtx);

/* Creates task "adp_debug_task" once; run by the adapter's configuration. */
void DRV_AdpDebugStart(void);
/* Tests: the task leaves its queue alone until the next start, which looks
 * the queue up anew under the board root of that time. */
void DRV_AdpDebugResetForTest(void);

#endif
