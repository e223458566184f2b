/*
 * The start-up records of the north master/slave plug-in: the product's
 * command set, its ports and device information, and its equipment
 * configuration. The product configuration layer owns them (constants that
 * live as long as the process); the plug-in keeps the pointers and never
 * copies or frees them.
 */
#ifndef MS_PLUGIN_CFG_H
#define MS_PLUGIN_CFG_H

#include "qta_types.h"

#define MS_MAX_PORTS        5u    /* a port count of 6 or more is refused */
#define MS_CAPABILITY_COUNT 12u
#define MS_LABEL_SOURCES    5u

/* One port of the plug-in: its port task's module and its device id. */
typedef struct {
    u16 u16Module;
    u16 u16Device;
} MsPortEntry;

/* What command 0x02 answers. */
typedef struct {
    u8 u8Ident1;
    u8 u8Ident2;
    u8 au8Version[4];
    u8 u8Trailing;
    const char *pszText;
    u8 u8TextLen;
} MsPluginDevInfo;

typedef struct {
    u8 u8CmdRows;               /* rows of the command set */
    u8 u8PortCount;             /* below 6 */
    u16 u16Zero;
    const MsPortEntry *pstPorts;
    const MsPluginDevInfo *pstDevInfo;
} MsPluginPortCfg;

/* {equipment type or equipment id, signal id}. */
typedef struct {
    u16 u16Id;
    u16 u16SigId;
} MsSigRef;

typedef struct {
    u8 u8Count;                 /* entries */
    u8 u8ChangeScan;            /* 1: signal reports are scanned for change reports */
    u16 u16Zero;
    const MsSigRef *pstWatched; /* {equipment id, signal id} whose reported value is kept */
    const MsSigRef *pstEntries; /* {equipment type id, signal id} subscribed to */
} MsSubscriptionCfg;

typedef struct {
    u8 u8Key;
    u8 au8Value[3];             /* key 15: three bytes, every other key: one */
} MsCapability;

/* An electronic-label source. */
typedef struct {
    u16 u16EquipType;
    u16 u16EquipId;             /* 0: chosen by instance */
    u16 u16DataSig;
    u16 u16LenSig;              /* 0xFFFF: none */
} MsLabelSource;

typedef struct {
    u16 u16Type;
    u16 u16Selector;            /* the equipment id naming the single equipment of the type; 0 for many */
} MsEquipTypeEntry;

typedef struct {
    u16 u16Count;
    const MsEquipTypeEntry *pstEntries;
} MsEquipTypeListCfg;

/* Each pointer may be null, which turns its feature off. */
typedef struct {
    const MsSigRef *pstAddressSig;            /* {type, signal}: that type's list is kept by address */
    const MsSubscriptionCfg *pstSubscription;
    const MsCapability *pstCapabilities;      /* MS_CAPABILITY_COUNT entries */
    const MsLabelSource *const *ppstLabels;   /* MS_LABEL_SOURCES pointers, each may be null */
    const MsEquipTypeListCfg *pstTypes;
} MsPluginEquipCfg;

/* A field of a command: where its value lives. Selector 0: not served (the
 * answer carries the field's invalid filler); 1..0x7FFF an equipment id; top
 * bit set an equipment type whose instances are taken by position. */
typedef struct {
    u16 u16Selector;
    u16 u16SigId;
} MsFieldCfg;

/* A sub-command of a command of handler groups 0x40 and 0x50. */
typedef struct {
    u16 u16SubCode;
    u16 u16Zero;
    const MsFieldCfg *pstFields;
} MsSubCmdCfg;

/* An alarm entry of an alarm field (4 bytes). */
typedef struct {
    u16 u16AlarmId;             /* 0xFFFF: none */
    u8 u8Value;                 /* the field's value while the alarm is active */
    u8 u8Zero;
} MsAlarmEntry;

/* A value pair of a signal-fed alarm field. */
typedef struct {
    u8 u8Signal;
    u8 u8Field;
} MsAlarmValuePair;

/* A field of alarm command 0x30. */
typedef struct {
    u16 u16Selector;
    u16 u16SigEquip;
    u16 u16EntryCount;
    u16 u16SigId;               /* 0xFFFF: fed by alarms */
    const MsAlarmEntry *pAlarms;        /* entry count entries */
    const MsAlarmValuePair *pPairs;     /* entry count pairs, or null */
} MsAlarmField;

/* A field of alarm-setting commands 0x9E and 0x9F. */
typedef struct {
    u16 u16EquipType;           /* 0: names no alarms */
    u16 u16EquipId;
    u16 u16AlarmCount;
    u16 u16Reserved;
    const MsAlarmEntry *pAlarms;        /* alarm count entries; only the ids are read */
} MsAlarmSetField;

/* One row of the command set; codes in ascending order. */
typedef struct {
    u8 u8Code;
    u8 u8Group;                 /* handler group */
    u16 u16Zero;
    const void *pFields;        /* MsFieldCfg, MsSubCmdCfg, MsAlarmField or MsAlarmSetField list, or null */
} MsPluginCmdCfg;

#endif
