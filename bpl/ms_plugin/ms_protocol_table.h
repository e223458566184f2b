/*
 * The master/slave protocol table: every command code the plug-in can serve,
 * described once (handler group, field count, answer length and how each
 * field is coded on the wire), and the eleven value maps between equipment
 * signal values and wire bytes. The product's command set chooses which of
 * these codes are served and which signal feeds each field; the two are
 * matched by command code and, field by field, by position. Constant data
 * and look-ups only; the message processor and the equipment, alarm and
 * battery-test handlers read it.
 */
#ifndef MS_PROTOCOL_TABLE_H
#define MS_PROTOCOL_TABLE_H

#include "qta_types.h"

/* ---- field types (MsFieldDesc::u8Type) ---- */
#define MS_FIELD_BYTE               0u    /* 1 byte as it is */
#define MS_FIELD_WORD               1u    /* u16, big-endian on the wire */
#define MS_FIELD_DATE               2u    /* seconds since 1970 <-> year - 2000, month, day */
#define MS_FIELD_TIME_OF_DAY        3u    /* seconds since 1970 <-> hour, minute, second */
#define MS_FIELD_DWORD              4u    /* u32, big-endian on the wire */
#define MS_FIELD_FLOAT              5u    /* IEEE single, big-endian on the wire */
#define MS_FIELD_BLOCK8             6u    /* 8 request bytes, no coder */
#define MS_FIELD_TEXT10             7u    /* 10 bytes as they are */
#define MS_FIELD_BLOCK64            8u    /* 64 request bytes, no coder */
#define MS_FIELD_BIT                9u    /* alarm rows only, no coder */
#define MS_FIELD_ROUNDED_BYTE       10u   /* float <-> rounded byte */
#define MS_FIELD_DATE_TIME          11u   /* seconds since 1970 <-> year - 2000, month, day, hour, minute */
#define MS_FIELD_PREFIXED_DWORD     12u   /* 0x00, then the u32 big-endian (answers only) */
#define MS_FIELD_COMMAND            13u   /* no data; a set gives the value 1 */
#define MS_FIELD_BLOCK42            14u   /* 42 bytes as they are */
#define MS_FIELD_SECONDS_AS_MINUTES 15u   /* u32 seconds <-> big-endian float minutes */
#define MS_FIELD_FLOAT_PER_MINUTE   16u   /* float per second <-> big-endian float per minute */
#define MS_FIELD_SET_ONE            17u   /* the u32 1 */
#define MS_FIELD_SET_ZERO           18u   /* the u32 0 */
#define MS_FIELD_FLOAT_AS_MINUTES   19u   /* float hours -> u16 big-endian minutes (answers only) */
#define MS_FIELD_SERIAL_LINE        20u   /* "SN=", 20 bytes, CR LF (answers only) */
#define MS_FIELD_DATE_LINE          21u   /* "DATE=YY_MM_DD", CR LF (answers only) */
#define MS_FIELD_HOURS_MINUTES      22u   /* hours byte and minutes byte <-> whole hours */
#define MS_FIELD_HOURS_AS_MINUTES   23u   /* u32 hours <-> u16 big-endian minutes */
#define MS_FIELD_TYPE_COUNT         24u   /* types from here on: 4-byte values without a coder */

/* ---- handler groups: high nibble of MsCmdTableRow::u8Group ---- */
#define MS_GROUP_MASK          0xF0u
#define MS_GROUP_SYSTEM        0x10u
#define MS_GROUP_DATA_QUERY    0x20u
#define MS_GROUP_SET           0x30u    /* parameter set and control */
#define MS_GROUP_SUB_QUERY     0x40u
#define MS_GROUP_SUB_SET       0x50u
#define MS_GROUP_BATT_TEST_LOG 0x60u
#define MS_GROUP_ALARM         0x70u
#define MS_GROUP_BLOCK_QUERY   0x80u
#define MS_GROUP_PROCESSOR     0x90u    /* answered by the message processor itself */
#define MS_GROUP_LABEL         0xA0u    /* electronic label */
/* low nibble: 1 answered on request only, 0 also sent unasked as a change report */
#define MS_GROUP_ON_REQUEST    0x01u

#define MS_MAP_NONE        0xFFu   /* MsFieldDesc::u8Map of a field without a value map */
#define MS_VALUE_MAP_COUNT 11u
#define MS_CMD_ROW_COUNT   87u
#define MS_CMD_ROW_NONE    0xFFFFu

/*
 * One field of a command's data. u8Map is the index of the value map that
 * codes it (MS_MAP_NONE: none); in alarm rows (group 0x70) it is the alarm's
 * state byte, and block-query rows (group 0x80) do not read it.
 */
typedef struct {
    u8 u8Map;
    u8 u8Type;
} MsFieldDesc;

/* One sub-command of the sub-command query and set rows (groups 0x40, 0x50). */
typedef struct {
    u16 u16SubCode;
    u8 u8SubCodeWidth;      /* 0: one byte on the wire; else two bytes, big-endian */
    u8 u8ReportFlag;        /* 1: a change report carries the sub-code alone; 0: the value follows it */
    u8 u8FieldCount;
    const MsFieldDesc *pstFields;
} MsSubCmdDesc;

typedef struct {
    u8 u8Signal;            /* the low byte of the signal value */
    u8 u8Wire;
} MsValuePair;

typedef struct {
    u8 u8Count;
    const MsValuePair *pstPairs;
} MsValuePairs;

/*
 * One command code. The answer length counts the value word and the answer
 * data after the two command bytes: the answer frame's length field is this
 * plus 2, the message that carries the answer has this plus 6 payload bytes.
 * Rows of groups 0x40 and 0x50 point to sub-commands (u8FieldCount of them)
 * and have no field list; the others point to u8FieldCount fields, or to
 * nothing when the command has no fields.
 */
typedef struct {
    u8 u8Code;              /* low byte of the command word */
    u8 u8Group;
    u8 u8FieldCount;
    u8 u8AnswerLen;
    const MsFieldDesc *pstFields;
    const MsSubCmdDesc *pstSubCmds;
} MsCmdTableRow;

/* The row at an index of the table (0 .. MS_CMD_ROW_COUNT - 1); null beyond it. */
const MsCmdTableRow *MsCmdRowAt(u16 u16Index);
/* The index of the first row with the code: 0 found; 1 none (the index is left as it was). */
u16 MsFindCmdRow(u8 u8Code, u16 *pu16Index);
/* The first row with the code, or null. */
const MsCmdTableRow *MsFindCmdRowOf(u8 u8Code);
/* A value map by index; null for MS_MAP_NONE and any index from MS_VALUE_MAP_COUNT on. */
const MsValuePairs *MsValueMap(u8 u8Map);

inline u8 MsRowHandlerGroup(const MsCmdTableRow &stRow)
{
    return static_cast<u8>(stRow.u8Group & MS_GROUP_MASK);
}

inline bool MsRowIsReport(const MsCmdTableRow &stRow)
{
    return (stRow.u8Group & 0x0Fu) == 0u;
}

#endif
