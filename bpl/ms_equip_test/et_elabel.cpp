/*
 * The label commands. A head is {'a', 'A', u16 big-endian text length,
 * 11 filler bytes, the low 8 bits of the sum of bytes 0..14}; the text
 * follows it. Every request field is read within the request's payload: a
 * request too short for its fields is answered as failed.
 */
#include "et_elabel.h"

#include "drv_eeprom.h"
#include "et_answer.h"
#include "ivra_log.h"
#include "ivra_modules.h"

namespace {

constexpr u16 kDevMain = EEPROM0_ID;        /* 0xCB00: the main board */
constexpr u16 kDevBack = EEPROM0_ID + 2;    /* 0xCB02 */

// The address column is what kMap turns back into the text offset: 0x9010 maps to 0x0010 and
// 0x9810 to 0x2010 on kDevBack. The two tables must therefore change together. Room is the number
// of text bytes the area can hold, 2032 for code 0x50.
const EtElabelArea kAreas[] = {
    /* code  device    head    text    address flags room */
    {0xFF, kDevMain, 0x0800, 0x0810, 0x0810, 0x01, 0x17FF - 0x0810},
    {0x50, kDevBack, 0x0000, 0x0010, 0x9010, 0x51, 0x0800 - 0x0010},
    {0x6F, kDevBack, 0x2000, 0x2010, 0x9810, 0x6F, 0x3000 - 0x2010},
};

/* The write map of 0xFE, tested in this order: [first, end) of addresses and the device offset of first. */
struct MapRow {
    u32 u32First;
    u32 u32End;
    u16 u16Device;
    u32 u32Offset;
};
const MapRow kMap[] = {
    {0x9000, 0x9800, kDevBack, 0x0000},
    {0x9800, 0xA800, kDevBack, 0x2000},
    {0x0800, 0x17FF, kDevMain, 0x0800},   /* 0x17FF itself is not writable */
};

struct SubLen {
    u8 u8Sub;
    u8 u8Len;
};
// Lengths count the result byte and six field bytes, which makes 7; subcommand 2 adds a full
// 128-byte block, which makes 135. A handler that writes more fields needs a larger entry here.
const SubLen kAnswerLens[] = {{1, 7}, {2, 135}, {3, 7}};

u16 GetBe16(const u8 *pu8) { return static_cast<u16>((pu8[0] << 8) | pu8[1]); }

void PutBe16(u16 u16Value, u8 **ppu8Cursor)
{
    u8 *pu8 = *ppu8Cursor;
    pu8[0] = static_cast<u8>(u16Value >> 8);
    pu8[1] = static_cast<u8>(u16Value);
    *ppu8Cursor = pu8 + 2;
}

/* Reads the area's head: 0, or 1 when the EEPROM does not give all 16 bytes. */
u16 ReadHead(const EtElabelArea &stArea, u8 au8Head[ET_ELABEL_HEAD_LEN])
{
    const i32 i32Ret = DRV_EepromRead(stArea.u16Device, stArea.u16HeadOffset, au8Head, ET_ELABEL_HEAD_LEN);
    // A short read and an error code both differ from 16, so both count as failure.
    return (i32Ret == static_cast<i32>(ET_ELABEL_HEAD_LEN)) ? 0 : 1;
}

}  // namespace

const EtElabelArea *EtFindElabelArea(u8 u8Code)
{
    for (const EtElabelArea &stArea : kAreas) {
        if (stArea.u8Code == u8Code) {
            return &stArea;
        }
    }
    return nullptr;
}

// The whole range must fit in one row: 0x9010 with length 0x20 gives offset 0x0010, while 0x97F0
// with the same length ends at 0x9810, across two rows, and is refused. The end is computed in 32
// bits so that it cannot wrap near 0xFFFF. On refusal the outputs are left untouched.
u16 EtMapElabelAddress(u16 u16Address, u8 u8Length, u16 *pu16Device, u32 *pu32Offset)
{
    const u32 u32End = static_cast<u32>(u16Address) + u8Length;
    for (const MapRow &stRow : kMap) {
        if (u16Address >= stRow.u32First && u32End <= stRow.u32End) {
            *pu16Device = stRow.u16Device;
            *pu32Offset = u16Address - stRow.u32First + stRow.u32Offset;
            return 0;
        }
    }
    return 1;
}

u16 EtElabelTextLen(const u8 au8Head[ET_ELABEL_HEAD_LEN], u16 u16Room, bool *pbValid)
{
    *pbValid = au8Head[0] == 'a' && au8Head[1] == 'A' &&
               au8Head[ET_ELABEL_HEAD_LEN - 1] == CMsEquipElabel::CheckSum(au8Head, ET_ELABEL_HEAD_LEN - 1);
    if (!*pbValid) {
        return 0;
    }
    const u16 u16Len = GetBe16(au8Head + 2);
    // The stored length is cut to the area's room, so a head claiming 0xFFFF in a 2032-byte area
    // yields 2032.
    return (u16Len < u16Room) ? u16Len : u16Room;
}

CMsEquipElabel::~CMsEquipElabel() = default;

// One shared instance is needed because the text length and block count found by subcommand 1 must
// survive until the later block requests.
CMsEquipElabel *CMsEquipElabel::GetInstance()
{
    static CMsEquipElabel s_instance;
    return &s_instance;
}

// Reads byte 6 unchecked; both callers first make sure that the payload has at least 8 bytes.
u8 CMsEquipElabel::GetDevType(const MsgHead *pstReq) { return IVRA_MsgPayload(pstReq)[ET_REQ_DEV_TYPE]; }

u16 CMsEquipElabel::GetAnswerLen(u8 u8Sub)
{
    for (const SubLen &stRow : kAnswerLens) {
        if (stRow.u8Sub == u8Sub) {
            return stRow.u8Len;
        }
    }
    return 0;
}

// The sum wraps modulo 256: bytes 0xFF and 0x02 give 0x01.
u8 CMsEquipElabel::CheckSum(const u8 *pu8Bytes, u32 u32Count)
{
    u8 u8Sum = 0;
    for (u32 i = 0; i < u32Count; ++i) {
        u8Sum = static_cast<u8>(u8Sum + pu8Bytes[i]);
    }
    return u8Sum;
}

void CMsEquipElabel::ProcElabelCmd(const MsgHead *pstReq)
{
    if (pstReq->u16PayloadLen < ET_REQ_DATA - 2) {
        return;   /* no command word: nothing to answer to */
    }
    const u8 u8Dev = GetDevType(pstReq);
    u16 u16DataLen = 0;
    const u8 *pu8Data = EtRequestData(pstReq, &u16DataLen);
    // A request without data becomes subcommand 0, which has no length entry and so gets the bare
    // frame head.
    const u8 u8Sub = (u16DataLen > 0) ? pu8Data[0] : 0;
    const u16 u16AnswerLen = GetAnswerLen(u8Sub);
    MsgHead *pstAns = EtAllocAnswer(u16AnswerLen);
    if (pstAns == nullptr) {
        return;
    }
    u8 *pu8Cursor = IVRA_MsgPayload(pstAns);
    EtPackFrameHead(&pu8Cursor, u8Dev, ET_ELABEL_CMD_READ, u16AnswerLen);
    switch (u8Sub) {
    case 1:
        StartElabelRead(pu8Data, u16DataLen, pstAns, &pu8Cursor);
        break;
    case 2:
        ReadElabelBlock(pu8Data, u16DataLen, pstAns, &pu8Cursor);
        break;
    case 3:
        GetElabelInfo(pu8Data, u16DataLen, pstAns, &pu8Cursor);
        break;
    default:
        break;   /* the frame head alone, without a result byte */
    }
    (void)EtPostAnswer(pstAns);
}

void CMsEquipElabel::StartElabelRead(const u8 *pu8Data, u16 u16Len, MsgHead *pstAns, u8 **ppu8Cursor)
{
    // The area code is the third data byte, so three bytes must be present before it is read.
    const EtElabelArea *pstArea = (u16Len >= 3) ? EtFindElabelArea(pu8Data[2]) : nullptr;
    u8 au8Head[ET_ELABEL_HEAD_LEN] = {};
    if (pstArea == nullptr || ReadHead(*pstArea, au8Head) != 0) {
        EtSetAnswerFail(pstAns);
        return;
    }
    bool bValid = false;
    m_u16TextLen = EtElabelTextLen(au8Head, pstArea->u16Room, &bValid);
    // Rounds up: 300 bytes give 3 blocks and 0 bytes give 0 blocks.
    m_u16BlockCount = static_cast<u16>((m_u16TextLen + ET_ELABEL_BLOCK - 1) / ET_ELABEL_BLOCK);
    // A bad head is still answered as a success, but with 0 blocks, so every later block request
    // fails its range check.
    if (!bValid) {
        IVRA_LOG(IVRA_MODULE_MS_PLUGIN, IVRA_LOG_ERR, "elabel header check err!");
    }
    u8 *pu8 = *ppu8Cursor;
    *pu8++ = 1;
    PutBe16(m_u16BlockCount, &pu8);
    *pu8++ = static_cast<u8>(ET_ELABEL_BLOCK);
    *pu8++ = pstArea->u8Code;
    *pu8++ = 0xFF;
    *ppu8Cursor = pu8;
    // Set only on this path; a start that failed above leaves the state of the previous one in
    // place.
    m_u8HeadRead = 1;
    m_u8Area = pstArea->u8Code;
}

void CMsEquipElabel::ReadElabelBlock(const u8 *pu8Data, u16 u16Len, MsgHead *pstAns, u8 **ppu8Cursor)
{
    if (u16Len < 5) {
        EtSetAnswerFail(pstAns);
        return;
    }
    const u16 u16Block = GetBe16(pu8Data + 1);
    // Requires an earlier successful start; with a block count of 0 no block number passes.
    if (m_u8HeadRead != 1 || u16Block >= m_u16BlockCount) {
        EtSetAnswerFail(pstAns);
        return;
    }
    u16 u16Size = ET_ELABEL_BLOCK;
    if (u16Block + 1u == m_u16BlockCount) {
        /* the last block: the frame shrinks to its bytes and stays consistent */
        u16Size = static_cast<u16>(m_u16TextLen - ET_ELABEL_BLOCK * u16Block);
        // For 300 bytes of text, block 2 carries 300 - 256 = 44 bytes: the payload drops from 143
        // to 59 and the length field becomes 55, still payload minus 4. A full last block changes
        // nothing.
        pstAns->u16PayloadLen = static_cast<u16>(pstAns->u16PayloadLen - (ET_ELABEL_BLOCK - u16Size));
        u8 *pu8Length = IVRA_MsgPayload(pstAns) + 2;
        PutBe16(static_cast<u16>(u16Size + 11u), &pu8Length);
    }
    u8 *pu8 = *ppu8Cursor;
    *pu8++ = 2;
    PutBe16(u16Block, &pu8);
    *pu8++ = pu8Data[3];
    *pu8++ = pu8Data[4];
    *pu8++ = static_cast<u8>(u16Size);   /* 128 is 0x80 */
    *ppu8Cursor = pu8 + u16Size;
    /* the block lies in the request's area, whatever area the head came from; never past its room */
    const EtElabelArea *pstArea = EtFindElabelArea(pu8Data[3]);
    const u32 u32Start = static_cast<u32>(ET_ELABEL_BLOCK) * u16Block;
    // The block count belongs to the area of the last start, so the area named here needs its own
    // check: block 15 at full size ends at 2048 and is refused for the 2032-byte area.
    if (pstArea == nullptr || u32Start + u16Size > pstArea->u16Room) {
        EtSetAnswerFail(pstAns);
        return;
    }
    // The text is read straight into the answer. If that fails, the fields already written stay
    // and only the result byte changes.
    const i32 i32Ret = DRV_EepromRead(pstArea->u16Device, pstArea->u16TextOffset + u32Start, pu8, u16Size);
    if (i32Ret != static_cast<i32>(u16Size)) {
        EtSetAnswerFail(pstAns);
    }
}

// Works from a fresh head and leaves the block-reading state alone, so it may come between block
// requests. An invalid head is reported as text length 0.
void CMsEquipElabel::GetElabelInfo(const u8 *pu8Data, u16 u16Len, MsgHead *pstAns, u8 **ppu8Cursor)
{
    const EtElabelArea *pstArea = (u16Len >= 2) ? EtFindElabelArea(pu8Data[1]) : nullptr;
    u8 au8Head[ET_ELABEL_HEAD_LEN] = {};
    if (pstArea == nullptr || ReadHead(*pstArea, au8Head) != 0) {
        EtSetAnswerFail(pstAns);
        return;
    }
    bool bValid = false;
    const u16 u16TextLen = EtElabelTextLen(au8Head, pstArea->u16Room, &bValid);
    u8 *pu8 = *ppu8Cursor;
    *pu8++ = 3;
    PutBe16(pstArea->u16TextAddress, &pu8);
    *pu8++ = pstArea->u8Flags;
    PutBe16(u16TextLen, &pu8);
    *ppu8Cursor = pu8;
}

void CMsEquipElabel::WriteElabel(const MsgHead *pstReq, u8 u8Code)
{
    if (pstReq->u16PayloadLen < ET_REQ_DATA - 2) {
        return;
    }
    MsgHead *pstAns = EtAllocAnswer(ET_ELABEL_WRITE_ANSWER_LEN);
    if (pstAns == nullptr) {
        return;
    }
    u8 *pu8Cursor = IVRA_MsgPayload(pstAns);
    EtPackFrameHead(&pu8Cursor, GetDevType(pstReq), u8Code, ET_ELABEL_WRITE_ANSWER_LEN);
    u16 u16DataLen = 0;
    const u8 *pu8Data = EtRequestData(pstReq, &u16DataLen);
    u16 u16Device = 0;
    u32 u32Offset = 0;
    bool bDone = false;
    // The order matters: the length byte at index 3 may be read only after four bytes are known to
    // exist, and then the data it announces must be present too.
    if (u16DataLen >= 4 && pu8Data[0] == ET_ELABEL_WRITE_MARK && u16DataLen >= 4u + pu8Data[3]) {
        const u16 u16Address = GetBe16(pu8Data + 1);
        const u8 u8Length = pu8Data[3];
        // The mapping must succeed first because it fills in the device and offset for the write.
        // A partial write counts as failed.
        bDone = EtMapElabelAddress(u16Address, u8Length, &u16Device, &u32Offset) == 0 &&
                DRV_EepromWrite(u16Device, u32Offset, pu8Data + 4, u8Length) == static_cast<i32>(u8Length);
    }
    if (bDone) {
        for (u16 i = 0; i < 4; ++i) {
            pu8Cursor[i] = pu8Data[i];   /* 0x22, address high and low, length */
        }
    } else {
        EtSetAnswerFail(pstAns);
    }
    (void)EtPostAnswer(pstAns);
}
