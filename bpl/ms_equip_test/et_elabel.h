/*
 * Electronic labels of the equipment-test mode: the production tester reads
 * (command 0xFB) and writes (command 0xFE) the labels kept in the board
 * EEPROMs. Sub-command 1 of 0xFB reads and checks a label's head, 2 one
 * 128-byte block of its text, 3 reports where the text lies and how long it
 * is; 0xFE writes bytes through the 16-bit label address map. The test-mode
 * frame hands both commands here, with device type 0xC9 or 0xE1, and the
 * answers carry the request's device type. Runs in the test-mode task only.
 */
#ifndef ET_ELABEL_H
#define ET_ELABEL_H

#include "msg_manager.h"
#include "qta_types.h"

#define ET_ELABEL_CMD_READ    0xFBu
#define ET_ELABEL_CMD_WRITE   0xFEu
#define ET_ELABEL_WRITE_MARK  0x22u   /* first request byte of 0xFE */
#define ET_ELABEL_HEAD_LEN    16u
#define ET_ELABEL_BLOCK       128u
#define ET_ELABEL_WRITE_ANSWER_LEN 5u

/* One label area, by the area code of the requests. The text lies from the
 * text offset to the last byte of the area's room (text offset + room - 1). */
typedef struct {
    u8 u8Code;
    u16 u16Device;
    u16 u16HeadOffset;
    u16 u16TextOffset;
    u16 u16TextAddress;   /* the text's first byte in the 0xFE address map */
    u8 u8Flags;           /* reported by sub-command 3 */
    u16 u16Room;          /* bytes of text the area holds */
} EtElabelArea;

/* The area of a code; null for any other code. */
const EtElabelArea *EtFindElabelArea(u8 u8Code);

/* Maps a 0xFE address and length to an EEPROM device and offset: 0, or 1
 * when the bytes do not lie wholly inside one range of the map. */
u16 EtMapElabelAddress(u16 u16Address, u8 u8Length, u16 *pu16Device, u32 *pu32Offset);

/* The text length of a 16-byte head, capped to the room (a head may claim
 * more than its area holds); 0 for a head that fails its check. *pbValid
 * tells which. */
u16 EtElabelTextLen(const u8 au8Head[ET_ELABEL_HEAD_LEN], u16 u16Room, bool *pbValid);

class CMsEquipElabel {
public:
    CMsEquipElabel() = default;
    virtual ~CMsEquipElabel();
    CMsEquipElabel(const CMsEquipElabel &) = delete;
    CMsEquipElabel &operator=(const CMsEquipElabel &) = delete;

    static CMsEquipElabel *GetInstance();

    /* Command 0xFB: one answer to module 10 (none for a payload without a command word). */
    void ProcElabelCmd(const MsgHead *pstReq);
    /* Command 0xFE with the request's command code: one answer to module 10. */
    void WriteElabel(const MsgHead *pstReq, u8 u8Code);

    /* Sub-commands 1, 2 and 3 of 0xFB: the data after the sub-command head,
     * written at the cursor of the answer; failures marked in the answer. */
    void StartElabelRead(const u8 *pu8Data, u16 u16Len, MsgHead *pstAns, u8 **ppu8Cursor);
    void ReadElabelBlock(const u8 *pu8Data, u16 u16Len, MsgHead *pstAns, u8 **ppu8Cursor);
    void GetElabelInfo(const u8 *pu8Data, u16 u16Len, MsgHead *pstAns, u8 **ppu8Cursor);

    /* Payload byte 6 of the request: the high byte of its command word. */
    static u8 GetDevType(const MsgHead *pstReq);
    /* Answer length of a read sub-command: 1 -> 7, 2 -> 135, 3 -> 7, else 0. */
    static u16 GetAnswerLen(u8 u8Sub);
    /* The low 8 bits of the sum of the bytes. */
    static u8 CheckSum(const u8 *pu8Bytes, u32 u32Count);

    u8 HeadRead() const { return m_u8HeadRead; }
    u8 AreaCode() const { return m_u8Area; }
    u16 TextLen() const { return m_u16TextLen; }
    u16 BlockCount() const { return m_u16BlockCount; }

private:
    u8 m_u8HeadRead = 0;        /* 1 once a sub-command 1 has been answered */
    u8 m_u8Area = 0;            /* area code of that sub-command 1 */
    u16 m_u16TextLen = 0;       /* 0 when its head failed the check */
    u16 m_u16BlockCount = 0;    /* (text length + 127) / 128 */
};

#endif
