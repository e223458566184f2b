/*
 * The product's requests of web_server, answered in "WEBTASK" through the
 * bridge's product hook: the numbers, names and name differences of the
 * system types (system-type object 0) and battery types (object 1), the
 * import of a type file that web_server placed in /tmp/, and one default
 * value of the current system type. Also the web text-resource table that
 * the start-up hands to the command executor.
 *
 * Requests and answers (little-endian; the answer goes back under the
 * request's mtype with header {21, 0, type, sequence, 0, length}):
 *   0x1F101  -                      u32 system types, u32 battery types
 *   0x1F102  u32 kind, u32 position L x 28-byte name, u32 type index
 *                                   (all zero unless kind 0 and a listed position)
 *   0x1F103  u32 object index       u16 n, n x 14 bytes of the current type's
 *                                   name differences; none without the object
 *   0x10201  u32 kind, 28-byte name u16 result, 0 imported and selected
 *   0x1F104  -                      u32 default of signal 9770 of type 0x8001, else 6
 * A request shorter than its fields counts as one that names nothing: zeros
 * for 0x1F102, no answer for 0x1F103, result 1 for 0x10201.
 */
#ifndef IVRA_WEB_PRODUCT_H
#define IVRA_WEB_PRODUCT_H

#include "ivra_cmd_execute.h"
#include "qta_types.h"

#define WEB_MTYPE_TYPE_COUNTS    0x1F101L
#define WEB_MTYPE_TYPE_NAME      0x1F102L
#define WEB_MTYPE_TYPE_ENTRIES   0x1F103L
#define WEB_MTYPE_TYPE_IMPORT    0x10201L
#define WEB_MTYPE_DEFAULT_VALUE  0x1F104L

#define WEB_TYPE_FILE_DIR        "/tmp/"               /* where web_server places a type file */
#define WEB_SYS_TYPE_DIR         "/mnt/log/bin/"       /* system types (kind 0) */
#define WEB_BATT_TYPE_DIR        "/mnt/log/batt_bin/"  /* battery types (any other kind) */

#define WEB_DEFAULT_EQUIP_TYPE   0x8001u
#define WEB_DEFAULT_SIG_ID       9770u
#define WEB_DEFAULT_NONE         6u                    /* the answer when the type gives no default */

#define WEB_TEXT_LANGUAGES       9u
#define WEB_TEXT_ROWS            601u

/* Builds the tables, sets WebProductPoll as the bridge's product hook: 0;
 * 1 without the bridge. Called between the bridge's start and its product
 * pre-send list. */
u16 IvraWebProductInit(void);
/* The name and type-index tables of system-type object 0 as its list stands
 * now (built anew on every call; none without the registry or the object). */
void WebProductBuildTables(void);
/* One request of each product mtype, in the order 0x1F101, 0x1F102, 0x1F103,
 * 0x10201, 0x1F104. */
void WebProductPoll(void);

/* The answer payload of one product request, without queues (also for the
 * fuzz target): false when the request gets no answer; else its bytes in
 * pOut (u32Room bytes, WEB_PRODUCT_ANSWER_MAX suffice) and *pu16Len. An
 * import request copies, registers and selects as described above. */
#define WEB_PRODUCT_ANSWER_MAX 65535u
bool WebProductAnswerOf(u32 u32MType, const u8 *pRequest, u16 u16Len, u8 *pOut, u32 u32Room, u16 *pu16Len);

/* The web text-resource table: 601 rows in nine languages. */
extern const ResTextRow WebTextTable[];
extern const ResTextTable WebTextTableDesc;

#endif
