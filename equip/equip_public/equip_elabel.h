/*
 * Electronic labels: the manufacturing data (board codes, serial numbers,
 * as text) that south devices report. The device models collect them and
 * keep them in one label file per equipment type, "/mnt/log/elable_0x" + the
 * type id in uppercase hexadecimal; north interfaces and the maintenance
 * manager read them back. What a label says is the models' business.
 *
 * The file is a sequence of blocks from offset 0, without file head, all
 * integers little-endian: {u16 file id; u16 key 1; u16 key 2; u16 length L;
 * u32 reserved 0; L data bytes}. Key 1 (the equipment id) 0 marks a free
 * block, whose length and data stay and which a later label of the same
 * length may take; blocks are never moved or removed, the file only grows.
 *
 * Called in the tasks of their callers ("EQMTASK" for the models, the
 * maintenance task); every operation opens and closes the file itself and
 * holds no lock.
 */
#ifndef EQUIP_ELABEL_H
#define EQUIP_ELABEL_H

#include "qta_types.h"

#define ELABEL_DIR_PREFIX     "/mnt/log/elable_"
#define ELABEL_NAME_LEN       128u
#define ELABEL_HEAD_LEN       12u

/* ---- result codes ---- */
#define ELABEL_ERR_DELETE       1u        /* the file exists and cannot be removed */
#define ELABEL_ERR_FREE_WRITE   0x2004u   /* a freed block's head was not fully written back */
#define ELABEL_ERR_SEEK         0x21B4u
#define ELABEL_ERR_SHORT        0x21B5u   /* a block head, or the data on reading, is short */
#define ELABEL_ERR_SIZE         0x21B6u   /* the file size cannot be told */
#define ELABEL_ERR_NO_PLACE     0x21B7u   /* writing: the scan for a place failed */
#define ELABEL_ERR_CREATE       0x21B8u   /* the file cannot be created */
#define ELABEL_ERR_OPEN         0x21B9u   /* the file cannot be opened for reading and writing */
#define ELABEL_ERR_WRITE        0x21BAu   /* writing: head or data short */

typedef struct {
    u16 u16FileId;      /* in practice an equipment type id, for instance 0x8002 for rectifiers */
    u16 u16Key1;        /* in practice the equipment id of the device; 0 is reserved for free blocks */
    u16 u16Key2;        /* a sub-key, 0 where a device has one label */
} EquipElabelKey;

/* The file name of a file id into a buffer of ELABEL_NAME_LEN bytes. */
void EquipElabel_FileName(u16 u16FileId, char *pszName);

/* Writes a label: in place when the key's block has that length, else into a
 * free block of that length, else at the end; other blocks of the key are freed. */
u16 EquipElabel_Write(const EquipElabelKey *pstKey, u16 u16Length, const u8 *pu8Data);
/* The data length of the key's last live block; 0 (and result 0) without one. */
u16 EquipElabel_GetLength(const EquipElabelKey *pstKey, u16 *pu16Length);
/* Copies the data of the key's last block into *ppu8Buf, which holds u16Capacity
 * bytes (the length comes from EquipElabel_GetLength); nothing without a block.
 * A label longer than the buffer is not read (0x21B5). */
u16 EquipElabel_Read(const EquipElabelKey *pstKey, u8 **ppu8Buf, u16 u16Capacity);
/* Frees every block of (key 1, key 2); creates the file when there is none. */
u16 EquipElabel_Erase(u16 u16FileId, u16 u16Key1, u16 u16Key2);
/* Removes the label file; 0 also when there is none. */
u16 EquipElabel_DeleteFile(u16 u16FileId);

#endif
