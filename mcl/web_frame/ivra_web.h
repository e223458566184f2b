/*
 * The bridge to the separate web-server process, as the start-up sees it:
 * the server's start command, the bridge singleton and its start.
 */
#ifndef IVRA_WEB_H
#define IVRA_WEB_H

#include "qta_types.h"

#define IVRA_WEB_CMD_LEN 224u

typedef struct {
    u16 u16Count;
    const u16 *pu16Types;
} WebProductMsgTypes;

/* Stores the command that starts web_server (at most 224 bytes). */
void IVRA_WebSetServerCmd(const char *pszCommand);
const char *IVRA_WebGetServerCmd(void);

class CWebFrame {
public:
    /* Creates task "WEBTASK", registers module 21 and starts web_server. */
    u16 Init();
    u16 SetProductMsgTypes(const WebProductMsgTypes *pstTypes);

private:
    const WebProductMsgTypes *m_pstTypes = nullptr;
    u32 m_u32TaskId = 0;
};

CWebFrame *IvraGetWebInstance(void);

#endif
