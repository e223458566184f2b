/*
 * The bounded readers of the logic command requests (add, modify, import,
 * export) that the web bridge and the file agent send to the logic plug-in,
 * and the file transfers of import and export. Every field is read within
 * the payload's length; a body with a code the logic does not know is
 * refused before anything changes, because such a command would stop every
 * later command's evaluation each cycle.
 */
#ifndef PLC_REQUESTS_H
#define PLC_REQUESTS_H

#include "plc_cfg.h"
#include "qta_types.h"

#define PLC_BODY_LEN     30u
#define PLC_PATH_BUF     256u

/* A custom alarm name taken from after a body: at most 32 bytes, up to the
 * first zero, within the payload. */
struct PlcName {
    bool bPresent = false;
    u8 au8Text[PLC_NAME_LEN] = {0};
    u32 u32Len = 0;
};

/* A body's fields into the command (inputs, logic, hysteresis, output);
 * 0, or 1 for a short payload or a code outside the known ones. */
u16 PlcParseBody(const u8 *pu8Body, u32 u32Len, PlcCmd *pCmd);
/* Add and modify: {u16 id; body; [name]}. The name is taken for a custom
 * alarm output only. 0 or 1. */
u16 PlcParseEdit(const u8 *pu8Payload, u32 u32Len, u16 *pu16Id, PlcCmd *pCmd, PlcName *pName);
/* Import and export: {u8 kind; u16 length; path}. The path lies within the
 * payload, carries no zero before its end (one trailing zero is allowed) and
 * is confined to the transfer areas (never the configuration folder). The
 * canonical board path is written to pszOut. 0 or 1. */
u16 PlcParsePath(const u8 *pu8Payload, u32 u32Len, char *pszOut, u32 u32OutSize);

/* Copies the configuration file to a confined path: a temporary file in the
 * target folder, flushed, then renamed over the target. 0 or 1. */
u16 PlcExportFile(const char *pszCfgPath, const char *pszTarget);

#endif
