/*
 * The rectifier dormancy plug-in: task "PSUDORPLUG" (module 29, a 2-second
 * timer). It learns the site's equipment from module 1 (0x107 answer, 0x108
 * reports), keeps one group object bound to the system, the rectifier group
 * and the system-type difference equipment, and one rectifier object per
 * rectifier, and runs the group's control step every cycle from the second.
 * Only its own task touches it; module 1 is reached only by messages.
 */
#ifndef PSU_DORMANT_PLUGIN_H
#define PSU_DORMANT_PLUGIN_H

#include "bpl_signal_manager.h"
#include "msg_manager.h"
#include "psu_dormant_group_obj.h"
#include "psu_dormant_psu_obj.h"
#include "qta_types.h"

#define PSUDOR_TASK_NAME     "PSUDORPLUG"
#define PSUDOR_PRIORITY      5u
#define PSUDOR_STACK         4096u
#define PSUDOR_EVENT_MSG     0x20u
#define PSUDOR_EVENT_TICK    0x40u
#define PSUDOR_QUEUE         1000u
#define PSUDOR_WATCHDOG      120u
#define PSUDOR_TABLE_SIZE    300u

#define PSUDOR_TYPE_SYSTEM   0x8001u
#define PSUDOR_TYPE_PSU      0x8002u
#define PSUDOR_TYPE_GROUP    0x8003u
#define PSUDOR_TYPE_DIFF     0x8051u
#define PSUDOR_KIND_GROUP    7u
#define PSUDOR_KIND_PSU      8u
#define PSUDOR_NO_ID         0xFFFFu

/* One tracked rectifier; an entry with an id and no object is a rectifier
 * reported before the rectifier group, created when the group comes. */
typedef struct {
    u16 u16EquipId;   /* 0: free */
    CPsuDormantPsuObj *pPsu;
} PsuDormantTableEntry;

struct PsuDormantPlugin {
    u8 u8FirstRun = 1;
    CBplSignalManager stSignals;
    CPsuDormantGroupObj *pGroup = nullptr;
    u16 u16SystemId = PSUDOR_NO_ID;
    u16 u16GroupId = PSUDOR_NO_ID;
    u16 u16DiffId = PSUDOR_NO_ID;
    PsuDormantTableEntry *pstTable = nullptr;
};

/* The start-up's call: handle, plug-in, table, subscriptions, task, module, timer. */
u16 PsuDormant_PluginInit(u16 u16TypeCount, const u16 *pu16Types, u16 u16Rows, const EmSigSubscribeRow *pstRows);
/* The plug-in's objects without task, module and timer (also the tests' start). */
u16 PsuDormant_InitObjects(u16 u16TypeCount, const u16 *pu16Types, u16 u16Rows, const EmSigSubscribeRow *pstRows);
/* The single instance, or null before the start. */
PsuDormantPlugin *PsuDormant_Instance(void);
/* Frees the instance and everything it created (tests). */
void PsuDormant_Destroy(void);

u16 PsuDormant_SendEquipChangeReg(void);
void PsuDormant_DrainQueue(void);
void PsuDormant_Periodic(void);
u16 PsuDormant_OnMsg(const MsgHead *pstMsg);
/* 0x107 answer: u16 total; u16 types; per type u16 type, u16 n, n × u16 id. */
u16 PsuDormant_OnEquipList(const u8 *pu8Payload, u16 u16Length);
/* 0x108: u16 1 added / 0 removed; u16 type; u16 id; the rest is not read. */
u16 PsuDormant_OnEquipChange(const u8 *pu8Payload, u16 u16Length);
u16 PsuDormant_AddEquip(u16 u16Type, u16 u16EquipId);
u16 PsuDormant_RemoveEquip(u16 u16Type, u16 u16EquipId);
u16 PsuDormant_CreateGroup(u16 u16EquipId);
u16 PsuDormant_CreatePsu(u16 u16EquipId);
/* The tracked rectifier object of an equipment id, or null. */
CPsuDormantPsuObj *PsuDormant_FindPsu(u16 u16EquipId);

#endif
