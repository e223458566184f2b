/*
 * Shared helpers of every component of sitectl: the byte packers of message
 * payloads and files, the invalid marker of each signal data type, the local
 * time of day, a millisecond clock, small file helpers, a hexadecimal
 * formatter, the gate of relay writes during relay tests and the report of a
 * file-access fault.
 */
#ifndef IVRA_PUBLIC_H
#define IVRA_PUBLIC_H

#include <stdio.h>

#include "qta.h"

/* ---- result codes ---- */
#define IVRA_OK                   0u
#define IVRA_ERR_TIME_READ        0x2B06u   /* the system time cannot be read */
#define IVRA_ERR_TIME_CONVERT     0x2B15u   /* the local time cannot be formed */
#define IVRA_ERR_FILE_MISSING     0x21D3u   /* the file cannot be opened for update */

/* ---- signal data types and their invalid markers ---- */
#define IVRA_TYPE_U8     1u
#define IVRA_TYPE_S8     2u
#define IVRA_TYPE_U16    3u
#define IVRA_TYPE_S16    4u
#define IVRA_TYPE_U32    5u
#define IVRA_TYPE_S32    7u
#define IVRA_TYPE_FLOAT  8u
#define IVRA_TYPE_RAW    15u   /* value without range check */

#define IVRA_INVALID_U8     0xFFu
#define IVRA_INVALID_S8     0x7Fu
#define IVRA_INVALID_U16    0xFFFFu
#define IVRA_INVALID_S16    0x7FFFu
#define IVRA_INVALID_U32    0xFFFFFFFFu
#define IVRA_INVALID_S32    0x7FFFFFFFu
#define IVRA_INVALID_FLOAT  0xFFFFFFFFu   /* bit pattern */

/* Two float signal values are equal when they differ by less than this. */
#define IVRA_FLOAT_EPSILON  1e-05f

/* Writes the type's marker in the type's width at the value's start; 1 for a type without one. */
u16 IVRA_SetInvalidValue(u32 u32Type, void *pValue);
/* 1 when the value differs from its type's marker (and for types without one), else 0. */
u16 IVRA_IsValidValue(u32 u32Type, const void *pValue);

/* 1 while the unit runs the equipment-test start-up, else 0; set by task "main". */
extern u32 g_u32EtModeActive;
/* 1 when two floats are equal within IVRA_FLOAT_EPSILON. */
u16 IVRA_FloatEqual(float fA, float fB);

/* ---- byte packers: the cursor advances by the value's size ---- */
void IVRA_PutU16LE(u16 u16Value, u8 **ppu8Cursor);
void IVRA_PutU32LE(u32 u32Value, u8 **ppu8Cursor);
void IVRA_GetU16LE(const u8 **ppu8Cursor, u16 *pu16Out);
void IVRA_GetU32LE(const u8 **ppu8Cursor, u32 *pu32Out);
void IVRA_PutU16BE(u16 u16Value, u8 **ppu8Cursor);
void IVRA_PutU32BE(u32 u32Value, u8 **ppu8Cursor);
void IVRA_GetU16BE(const u8 **ppu8Cursor, u16 *pu16Out);
void IVRA_GetU32BE(const u8 **ppu8Cursor, u32 *pu32Out);
void IVRA_PutFloatLE(const void *pValue, u8 **ppu8Cursor);    /* the 4 bytes of a 32-bit value */
void IVRA_GetFloatLE(const u8 **ppu8Cursor, void *pOut);

/* ---- memory ---- */
/* The process-wide memory handle "public_handle" that new and delete use
 * (the platform's own handle until the log's start has created it). */
u32 IVRA_GetPublicHandle(void);
u16 IVRA_CreatePublicHandle(void);

/* ---- time ---- */
u16 IVRA_GetLocalTime(SysTime *pstTime);
u16 IVRA_GetLocalSeconds(u32 *pu32High, u32 *pu32Low);
void IVRA_SetLocalTimeMode(u32 u32Mode);          /* 1: the system clock; else the fixed seconds */
void IVRA_SetFixedTimeSeconds(u32 u32Seconds);
u32 IVRA_GetCpuTickMs(void);

/* ---- files ---- */
u16 IVRA_FileTooShort(FILE *pFile, u32 u32Length);
u16 IVRA_FileExists(const char *pszPath);
u16 IVRA_CopyFileData(FILE *pSource, FILE *pTarget, u32 u32Size);
int IVRA_RemoveFile(const char *pszPath);
int IVRA_FDelete(u16 u16Module, const char *pszPath, const char *pszCallerFile, u32 u32CallerLine);

/* ---- other ---- */
void IVRA_BytesToHex(const u8 *pu8Bytes, char *pszOut, u32 u32Count);
void IVRA_SetDoTestMode(u8 u8Mode);
u16 IVRA_DoWrite(u32 u32Relay, u32 u32State, u8 u8Mode);
u16 IVRA_ReportFileFault(void);

/* Names items of some equipment types for the configuration registry and the LCD. */
typedef struct {
    u16 u16Unused;
    u16 u16EquipTypeId;
    u16 u16Number;
    u16 u16Language;   /* 0..8 */
} SigNameRef;
typedef u16 (*IvraSigNameHook)(const SigNameRef *pstRef, char *pszBuf, u32 u32Size);
u16 IVRA_SetSigNameHook(IvraSigNameHook pfnHook);
IvraSigNameHook IVRA_GetSigNameHook(void);

/* The equipment names of the LCD menus: the product's hook names the
 * equipment of a request into a zeroed buffer of 47 bytes and answers 0, or
 * non-zero for equipment it does not name. */
typedef struct {
    u16 u16EquipId;
    u16 u16EquipTypeId;
    u16 u16Number;
    u16 u16Language;
    u8 u8Flags;         /* 3 from the LCD menus */
    u8 au8Zero[3];
} EquipNameRequest;
#define IVRA_EQUIP_NAME_SIZE 47u
typedef u16 (*IvraEquipNameHook)(const EquipNameRequest *pstRequest, char *pszBuf, u32 u32Size);
/* 1 for a null hook, else 0. */
u16 IVRA_SetEquipNameHook(IvraEquipNameHook pfnHook);
IvraEquipNameHook IVRA_GetEquipNameHook(void);

u16 IVRA_StrCheckStub(const char *pszText, const char *pszExpected, u32 u32Maximum);
u32 IVRA_GetLastErr(void);

#endif
