/*
 * The north package sources as the maintenance manager reaches them: the web
 * server (key 0), the binary protocol (1) and a USB stick (2). A source
 * registers a getter of its object; module 5 hands it the messages of its
 * key. No source is part of the unit yet: their messages change nothing.
 */
#ifndef NORTH_SOURCE_H
#define NORTH_SOURCE_H

#include "msg_manager.h"
#include "qta_types.h"

#define NORTH_SOURCE_WEB   0u
#define NORTH_SOURCE_BIN   1u
#define NORTH_SOURCE_USB   2u
#define NORTH_SOURCE_KEYS  3u

class CNorthSourceBase {
public:
    virtual ~CNorthSourceBase() = default;
    virtual u16 ProcMsg(const MsgHead *pstMsg) = 0;
};

typedef CNorthSourceBase *(*NorthSourceGetter)(void);

/* 0, or 1 for a key beyond the three. */
u16 SysMaintain_SetNorthSource(u16 u16Key, NorthSourceGetter pfnGetter);

#endif
