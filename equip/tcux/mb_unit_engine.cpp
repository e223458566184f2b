/*
 * Polls one Modbus unit block by block, turns its answers into signal values and carries settings
 * back as register writes. A model calls EngineInit once and then the Step methods on each run;
 * StepQuery posts the next read, and ProcEquipMsg takes the answer, decodes it and moves on to the
 * next block. The awaiting flag ties the two together: posting sets it, and an answer or StepWait
 * clears it. Good answers hold the no-answer count at zero, and their absence leads through
 * FailureUpdate to slow polling until Recover starts afresh. The free functions at the end serve
 * discovery and persisted records.
 */
#include "mb_unit_engine.h"

#include <cstring>

#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_public.h"

#define LOG_MU(level, ...) IVRA_LogPrint(IVRA_MODULE_EQUIP_MANAGER, (level), "mb_unit_engine", __LINE__, __VA_ARGS__)

namespace {
constexpr u8 kFunRead = 3;
constexpr u8 kFunWrite1 = 6;
constexpr u8 kFunWriteN = 16;
constexpr u8 kResultException = 7;
// Function 6 with the top bit set (0x80 + 6), which is how Modbus marks an exception answer to a
// single write.
constexpr u8 kFunWrite1Exception = 0x86;
constexpr u16 kClockEvery = 100;
}  // namespace

// The maps structure is copied, but the block, register and set tables it points to are not, so
// they must outlive the object.
CMbUnitEquip::CMbUnitEquip(const EquipInfo *pstInfo, u32 u32MemHandle, u16 u16PortModule, const MbUnitMaps &stMaps)
    : CIvraEquipmentBase(pstInfo, u32MemHandle), m_u16PortModule(u16PortModule), m_stMaps(stMaps)
{
}

void CMbUnitEquip::EngineInit(u8 u8Address)
{
    memset(m_astWrites, 0, sizeof(m_astWrites));
    memset(m_au8Text, 0, sizeof(m_au8Text));
    m_u16NoAnswer = 0;
    m_u8Awaiting = 0;
    m_u16LevelTick = 0;
    m_u16WaitTick = 0;
    m_u8Address = u8Address;
    // Starting as failed makes the first good answer go through Recover, so OnRecovered also runs
    // for a unit just created. The query period is still the normal one until EnterFailure changes
    // it.
    m_u8Failed = 1;
    m_u8ReadLevel = 2;
    m_u8PassCount = 0;
    m_u8BlockIndex = 0;
    m_u8BlockRetries = 0;
}

/* ---- the periodic steps ---- */

void CMbUnitEquip::StepNoAnswer()
{
    ++m_u16NoAnswer;
    if (m_u16NoAnswer > MBU_FAIL_RUNS) {
        // Holding the count at 251 keeps it from wrapping to 0. It also means FailureUpdate(1) is
        // called again on every further run without an answer, so a model's version must bear
        // repetition.
        m_u16NoAnswer = MBU_FAIL_RUNS + 1;
        FailureUpdate(1);
    }
}

// The timer stands still during a failure. Otherwise the tick takes the values 0 to 1200, a cycle
// of 1201 runs; 1200 and the 0 after it are both multiples of 100, so two due runs can follow each
// other directly.
bool CMbUnitEquip::StepLevelTick()
{
    if (m_u8Failed != 0) {
        return false;
    }
    const bool bClock = (m_u16LevelTick % kClockEvery) == 0;
    ++m_u16LevelTick;
    if (m_u16LevelTick > MBU_LEVEL_RUNS) {
        // Only level 0 is raised. A pass at level 1 or 2 still under way keeps its level and its
        // pass count.
        if (m_u8ReadLevel == 0) {
            m_u8ReadLevel = 1;
            m_u8PassCount = 0;
        }
        m_u16LevelTick = 0;
    }
    return bClock;
}

void CMbUnitEquip::StepWait()
{
    if (m_u8Awaiting == 0) {
        m_u16WaitTick = 0;
        return;
    }
    ++m_u16WaitTick;
    if (m_u16WaitTick >= MBU_WAIT_RUNS) {
        // Gives up on a lost answer, which would otherwise block StepQuery for good. The block
        // index stays, so the same block is asked again.
        m_u8Awaiting = 0;
        m_u16WaitTick = 0;
    }
}

// The tick goes on counting while an answer is awaited, so after a slow answer the next read
// leaves without a further pause. With a period of 6 and quick answers, a read goes out every 7th
// run.
void CMbUnitEquip::StepQuery()
{
    ++m_u16QueryTick;
    if (m_u16QueryTick > m_u16QueryPeriod && m_u8Awaiting == 0) {
        NextRead();
        m_u16QueryTick = 0;
    }
}

void CMbUnitEquip::NextRead()
{
    const u8 u8Num = m_stMaps.u8BlockNum;
    // Four error answers in a row for a block bring the count to 4, and the block is passed over
    // so that it can't hold up the others.
    if (m_u8BlockRetries > 3) {
        m_u8BlockRetries = 0;
        ++m_u8BlockIndex;
    }
    /* at most two rounds: a pass that ends wraps to block 0, which is of level 0 */
    for (u16 u16Guard = 0; u16Guard <= 2u * u8Num; ++u16Guard) {
        while (m_u8BlockIndex < u8Num && m_stMaps.pstBlocks[m_u8BlockIndex].u8Level > m_u8ReadLevel) {
            ++m_u8BlockIndex;
        }
        if (m_u8BlockIndex < u8Num) {
            break;
        }
        m_u8BlockIndex = 0;
        ++m_u8PassCount;
        OnPassDone();
        // A raised level lasts for two pass ends, then falls back to 0. When the level rises in
        // the middle of a pass, the rest of that pass counts as the first, and only the second is
        // sure to cover every block of that level.
        if (m_u8PassCount > 1) {
            m_u8ReadLevel = 0;
            m_u8PassCount = 0;
        }
    }
    if (m_u8BlockIndex >= u8Num) {
        return;
    }
    const MbUnitBlock &stBlock = m_stMaps.pstBlocks[m_u8BlockIndex];
    // The block's first register is given a second time as the tag, by which ProcEquipMsg finds
    // the block again. The 6 is the request's length in bytes: slave, function, two for the
    // register and two for the count.
    const MbRequest stReq = {stBlock.u16First, stBlock.u8Count, GetEquipId(), MBU_READ_TIMEOUT,
                             stBlock.u16First, 6, m_u8Address, kFunRead};
    if (PostRequest(stReq, nullptr) == 0) {
        m_u8Awaiting = 1;
    }
}

/* ---- requests ---- */

u16 CMbUnitEquip::PostRequest(const MbRequest &stReq, const u16 *pu16Values)
{
    // A number is used up even if the post fails, so a later request never reuses it until the
    // 16-bit counter wraps.
    const u16 u16Seq = m_u16Sequence++;
    if (stReq.u8Function == kFunWriteN) {
        return EquipTool_MbSendWriteMulti(stReq, m_u16PortModule, u16Seq, IVRA_MSG_PORT_MB_WRITE, pu16Values);
    }
    return EquipTool_MbSendReq(&stReq, m_u16PortModule, u16Seq, IVRA_MSG_PORT_MB_WRITE);
}

u16 CMbUnitEquip::RawValue(const MbUnitSetRow &stRow, const void *pValue, u16 *pu16Raw)
{
    if (pValue == nullptr || stRow.u8Float > 1) {
        return 1;
    }
    if (stRow.u8Float == 1) {
        float fValue = 0.0f;
        // Copied bytewise because the caller's pointer need not be aligned for a float.
        memcpy(&fValue, pValue, sizeof(fValue));
        const float fScaled = fValue * static_cast<float>(stRow.u8Scale);
        /* outside the 32-bit range the truncation is undefined: such a value is no register value */
        if (!(fScaled > -2147483648.0f && fScaled < 2147483648.0f)) {
            return 1;
        }
        *pu16Raw = static_cast<u16>(static_cast<s32>(fScaled));
        return 0;
    }
    u32 u32Value = 0;
    memcpy(&u32Value, pValue, sizeof(u32Value));
    *pu16Raw = static_cast<u16>(u32Value * stRow.u8Scale);
    return 0;
}

u16 CMbUnitEquip::SendSingleWrite(u16 u16Row, u16 u16Raw)
{
    if (u16Row >= m_stMaps.u16SetNum || u16Row >= MBU_MAX_SET_ROWS) {
        return 1;
    }
    const u16 u16Reg = m_stMaps.pstSets[u16Row].u16Reg;
    // The slot is filled before the post, ready for a resend from ErrorAnswer. A newer write of
    // the same row replaces the older value, so a resend carries the latest one.
    m_astWrites[u16Row] = MbPendingWrite{u16Reg, u16Raw, 2};
    const MbRequest stReq = {u16Reg, u16Raw, GetEquipId(), SingleWriteTimeout(u16Reg), u16Reg, 6, m_u8Address,
                             kFunWrite1};
    const u16 u16Ret = PostRequest(stReq, nullptr);
    if (u16Ret == 0) {
        m_u8Awaiting = 1;
    }
    return u16Ret;
}

// Keeps no pending slot, so there is no automatic resend here; a model follows the outcome through
// OnMultiDone and OnMultiError. The length is 7 + 2n bytes, for example 19 for six registers, and
// the limit of 8 registers keeps it within a u8.
u16 CMbUnitEquip::SendMulti(u16 u16First, const u16 *pu16Values, u16 u16Count)
{
    if (u16Count == 0 || u16Count > MBU_MAX_MULTI) {
        return 1;
    }
    const MbRequest stReq = {u16First, u16Count, GetEquipId(), MBU_WRITE_TIMEOUT, u16First,
                             static_cast<u8>(7u + 2u * u16Count), m_u8Address, kFunWriteN};
    const u16 u16Ret = PostRequest(stReq, pu16Values);
    if (u16Ret == 0) {
        m_u8Awaiting = 1;
    }
    return u16Ret;
}

u16 CMbUnitEquip::FinishSet(u16 u16SigId, bool bDone)
{
    u8 u8Result = bDone ? 0 : 1;
    return FinishSetSigRequest(u16SigId, &u8Result, nullptr, 0);
}

/* ---- failure ---- */

void CMbUnitEquip::EnterFailure()
{
    // Pending write slots are left alone here and are cleared only by Recover.
    m_u8Failed = 1;
    m_u8Awaiting = 0;
    m_u16QueryPeriod = MBU_PERIOD_FAILED;
}

void CMbUnitEquip::Recover()
{
    m_u8Failed = 0;
    m_u8ReadLevel = 2;
    m_u8PassCount = 0;
    m_u8BlockIndex = 0;
    m_u8BlockRetries = 0;
    m_u16QueryPeriod = MBU_PERIOD_NORMAL;
    memset(m_astWrites, 0, sizeof(m_astWrites));
    // Must stay last: a write the hook sends then finds the unit out of failure, and its slot
    // isn't wiped by the memset above.
    OnRecovered();
}

/* ---- answers ---- */

u16 CMbUnitEquip::ProcEquipMsg(const MsgHead *pstMsg)
{
    if (pstMsg == nullptr) {
        return 1;
    }
    IVRA_TraceRecvMsg(pstMsg, pstMsg->u16PayloadLen, __FILE__, __LINE__);
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    MbReplyHead stHead;
    if (EquipTool_MbGetReplyHead(&pu8, pstMsg->u16PayloadLen, &stHead) != 0) {
        return 1;
    }
    // Cleared before any handler runs, because a resend or a hook may post a new request and set
    // it again.
    m_u8Awaiting = 0;
    const u16 u16DataLen = EquipTool_MbReplyDataLen(&stHead, pstMsg->u16PayloadLen);
    if (stHead.u8Result != MB_RESULT_OK) {
        OnErrorAnswer(stHead, pu8, u16DataLen);
        return ErrorAnswer(stHead);
    }
    OnGoodAnswer(stHead.u8Slave);
    // Any good answer counts as life, a write's as well as a read's, even if its tag is unknown
    // below.
    m_u16NoAnswer = 0;
    if (m_u8Failed != 0) {
        Recover();
    }
    switch (stHead.u8Function) {
    case kFunWrite1:
        SingleAnswer(stHead.u16Tag);
        return 0;
    case kFunWriteN:
        OnMultiDone(stHead.u16Tag);
        return 0;
    case kFunRead:
        break;
    default:
        return 1;
    }
    u8 u8Block = 0;
    while (u8Block < m_stMaps.u8BlockNum && m_stMaps.pstBlocks[u8Block].u16First != stHead.u16Tag) {
        ++u8Block;
    }
    if (u8Block >= m_stMaps.u8BlockNum) {
        return m_stMaps.u16UnknownTagResult;
    }
    /* the byte count, then at most the data bytes the answer holds */
    if (u16DataLen >= 1) {
        // The answer's own byte count may claim more than arrived, so the smaller of the two
        // limits the decoding.
        const u16 u16Count = pu8[0];
        const u16 u16Avail = static_cast<u16>(u16DataLen - 1);
        DecodeBlock(u8Block, pu8 + 1, (u16Count < u16Avail) ? u16Count : u16Avail);
    }
    OnReadDecoded();
    ++m_u8BlockIndex;
    m_u8BlockRetries = 0;
    return 0;
}

void CMbUnitEquip::SingleAnswer(u16 u16Tag)
{
    for (u16 i = 0; i < m_stMaps.u16SetNum; ++i) {
        const MbUnitSetRow &stRow = m_stMaps.pstSets[i];
        if (stRow.u16Reg == u16Tag) {
            // Emptying the slot stops a later error answer with the same tag from resending a
            // write that has already succeeded.
            m_astWrites[i] = MbPendingWrite{};
            if (stRow.u8Ends != 0) {
                (void)FinishSet(stRow.u16Sig, true);
            }
            return;
        }
    }
}

u16 CMbUnitEquip::ErrorAnswer(const MbReplyHead &stHead)
{
    LOG_MU(IVRA_LOG_INF, "Equip=%#x RegAddr=%#x Err=%#x Code=%#x", stHead.u16Key, stHead.u16Tag, stHead.u8Result,
           stHead.u8Function);
    u16 u16Ret = 0;
    // Asked first because the first register of a multiple write may also be a row of the set map,
    // and the loop below would then take the error for a single write's.
    if (OnMultiError(stHead.u16Tag, stHead.u8Result, &u16Ret)) {
        return u16Ret;
    }
    for (u16 i = 0; i < m_stMaps.u16SetNum && i < MBU_MAX_SET_ROWS; ++i) {
        const MbUnitSetRow &stRow = m_stMaps.pstSets[i];
        MbPendingWrite &stSlot = m_astWrites[i];
        if (stRow.u16Reg != stHead.u16Tag) {
            continue;
        }
        // The first failure without an exception turns 2 into 1 and sends the stored value again.
        // A second failure finds 1 and falls through to the block retry count, so no third copy
        // goes out.
        if (stHead.u8Result != kResultException && stSlot.u16Resend == 2) {
            stSlot.u16Resend = 1;
            LOG_MU(IVRA_LOG_ERR, "Resend Set Msg Reg %#x", stRow.u16Reg);
            const MbRequest stReq = {stSlot.u16Reg, stSlot.u16Raw, GetEquipId(), SingleWriteTimeout(stSlot.u16Reg),
                                     stSlot.u16Reg, 6, m_u8Address, kFunWrite1};
            if (PostRequest(stReq, nullptr) == 0) {
                m_u8Awaiting = 1;
            }
            return 1;
        }
        // The function code tells a refused write from a refused read that happens to start at the
        // same register. A refused write isn't repeated, as the unit did answer; the set request
        // ends as failed.
        if (stHead.u8Result == kResultException && stHead.u8Function == kFunWrite1Exception) {
            stSlot = MbPendingWrite{};
            (void)FinishSet(stRow.u16Sig, false);
            return 1;
        }
    }
    if (stHead.u8Result == kResultException) {
        /* an exception answer proves the unit is there */
        ++m_u8BlockIndex;
        m_u8BlockRetries = 0;
        m_u16NoAnswer = 0;
        if (m_u8Failed != 0) {
            Recover();
        }
    } else {
        ++m_u8BlockRetries;
    }
    return 1;
}

/* ---- decoding ---- */

const MbUnitRegRow *CMbUnitEquip::FindReg(u16 u16Reg, u16 *pu16Offset) const
{
    // The first row that covers the register wins. For a row at 0x0010 with span 4, register
    // 0x0012 gives offset 2.
    for (u16 i = 0; i < m_stMaps.u16RegNum; ++i) {
        const MbUnitRegRow &stRow = m_stMaps.pstRegs[i];
        if (u16Reg >= stRow.u16Reg && u16Reg - stRow.u16Reg < stRow.u8Span) {
            *pu16Offset = static_cast<u16>(u16Reg - stRow.u16Reg);
            return &stRow;
        }
    }
    return nullptr;
}

void CMbUnitEquip::DecodeBlock(u8 u8Block, const u8 *pu8Data, u16 u16Len)
{
    if (u8Block >= m_stMaps.u8BlockNum || pu8Data == nullptr) {
        return;
    }
    const MbUnitBlock &stBlock = m_stMaps.pstBlocks[u8Block];
    u16 u16Done = 0;
    u16 u16At = 0;
    while (u16Done < stBlock.u8Count) {
        // DecodeOne never reports more registers than the remaining bytes hold, so u16At can't
        // pass u16Len and the subtraction doesn't wrap. With 20 bytes for a block of 14 plain
        // registers, ten are stored and the last four signals keep their values.
        const u16 u16Used = DecodeOne(static_cast<u16>(stBlock.u16First + u16Done), pu8Data + u16At,
                                      static_cast<u16>(u16Len - u16At));
        if (u16Used == 0) {
            return;   /* the answer's data ends here */
        }
        u16Done = static_cast<u16>(u16Done + u16Used);
        u16At = static_cast<u16>(u16At + 2u * u16Used);
    }
}

/* Registers consumed, 0 when the data left is too short for the register's kind. */
u16 CMbUnitEquip::DecodeOne(u16 u16Reg, const u8 *pu8Data, u16 u16Left)
{
    u16 u16Offset = 0;
    const MbUnitRegRow *pstRow = FindReg(u16Reg, &u16Offset);
    if (u16Left < 2) {
        return 0;
    }
    const u8 *pu8 = pu8Data;
    // A register without a row is skipped, so a block may span gaps in the map.
    if (pstRow == nullptr) {
        return 1;
    }
    switch (pstRow->u8Kind) {
    case MBU_TEXT: {
        const u16 u16Bytes = static_cast<u16>(2u * pstRow->u8Span);
        if (u16Offset != 0 || u16Bytes > u16Left) {
            // A block that starts inside a text or 32-bit row steps over the remainder one
            // register at a time, as a partial value can't be stored.
            return (u16Offset != 0) ? 1 : 0;
        }
        StoreText(pstRow->u16Sig, pu8Data, u16Bytes);
        return pstRow->u8Span;
    }
    case MBU_U32: {
        if (u16Offset != 0 || u16Left < 4) {
            return (u16Offset != 0) ? 1 : 0;
        }
        u32 u32Value = 0;
        IVRA_GetU32BE(&pu8, &u32Value);
        (void)SetSigValue(pstRow->u16Sig, &u32Value);
        return 2;
    }
    default:
        break;
    }
    u16 u16Value = 0;
    IVRA_GetU16BE(&pu8, &u16Value);
    const u16 u16Sig = static_cast<u16>(pstRow->u16Sig + u16Offset);
    switch (pstRow->u8Kind) {
    case MBU_U16:
        StoreU16(u16Reg, u16Sig, u16Value);
        break;
    case MBU_S16:
        StoreS16(u16Reg, u16Sig, u16Value, pstRow->u8Arg);
        break;
    case MBU_BIT: {
        // All bits of the row share one signal word, so the offset moves the bit and not the
        // signal id. With first bit 4 and offset 2, a 1 sets bit 6 (0x40) and leaves the others.
        // The limit of 32 keeps the shift defined.
        const u32 u32Bit = static_cast<u32>(pstRow->u8Arg) + u16Offset;
        if (u32Bit < 32 && (u16Value == 0 || u16Value == 1)) {
            u32 u32Word = 0;
            (void)GetSigValue(pstRow->u16Sig, &u32Word);
            u32Word = (u16Value == 1) ? (u32Word | (1u << u32Bit)) : (u32Word & ~(1u << u32Bit));
            (void)SetSigValue(pstRow->u16Sig, &u32Word);
        }
        break;
    }
    default:
        break;
    }
    return 1;
}

void CMbUnitEquip::StoreU16(u16 u16Reg, u16 u16Sig, u16 u16Value)
{
    (void)u16Reg;
    const u32 u32Value = u16Value;
    (void)SetSigValue(u16Sig, &u32Value);
}

void CMbUnitEquip::StoreS16(u16 u16Reg, u16 u16Sig, u16 u16Raw, u8 u8Scale)
{
    (void)u16Reg;
    // The raw value is read as signed: 0xFF9C is -100, and with scale 10 it becomes -10.0. A scale
    // of 0 counts as 1 to avoid dividing by zero.
    const float fValue = static_cast<float>(static_cast<s16>(u16Raw)) / static_cast<float>(u8Scale == 0 ? 1 : u8Scale);
    (void)SetSigValue(u16Sig, &fValue);
}

void CMbUnitEquip::StoreText(u16 u16Sig, const u8 *pu8Text, u16 u16Len)
{
    const u16 u16Cmp = (u16Len < m_stMaps.u16TextLen) ? u16Len : m_stMaps.u16TextLen;
    const u16 u16Keep = (u16Cmp < MBU_MAX_TEXT) ? u16Cmp : static_cast<u16>(MBU_MAX_TEXT);
    // The unit has a single cache, zeroed by EngineInit, so the first text that isn't all zeros
    // also triggers a full read.
    if (memcmp(m_au8Text, pu8Text, u16Keep) != 0) {
        m_u8ReadLevel = 2;
        m_u8PassCount = 0;
        memcpy(m_au8Text, pu8Text, u16Keep);
    }
    u16 u16SigLen = 0;
    if (GetSigLength(u16Sig, &u16SigLen) != 0) {
        return;
    }
    u8 au8Value[MBU_MAX_TEXT] = {};
    memcpy(au8Value, pu8Text, (u16Len < sizeof(au8Value)) ? u16Len : sizeof(au8Value));
    // SetSigValue is given no length, so a signal longer than the local buffer is left unset.
    // Shorter texts are padded with zeros.
    if (u16SigLen <= sizeof(au8Value)) {
        (void)SetSigValue(u16Sig, au8Value);
    }
}

/* ---- shared by the two unit factories ---- */

u16 MbUnit_SendProbe(u16 u16PortModule, u16 u16Sequence, u16 u16Type, u16 u16Register, u8 u8Slave)
{
    const MbRequest stReq = {u16Register, 1, u16Type, MBU_READ_TIMEOUT, u16Register, 6, u8Slave, kFunRead};
    // The two kinds of post failure differ only in the log text; the caller sees 1 for both.
    const u16 u16Ret = EquipTool_MbSendReq(&stReq, u16PortModule, u16Sequence, IVRA_MSG_PORT_MB_QUERY);
    if (u16Ret == 1) {
        LOG_MU(IVRA_LOG_ERR, "Malloc Failed!");
        return 1;
    }
    if (u16Ret != 0) {
        LOG_MU(IVRA_LOG_ERR, "Msg_Post Failed!");
        return 1;
    }
    return 0;
}

u16 MbUnit_RecordAddress(const EquipInfo &stInfo)
{
    // Low byte first: address 36 is stored as 0x24, 0x00. MbUnit_SetRecordAddress must keep the
    // same order, or persisted units won't be found again.
    return static_cast<u16>(stInfo.au8Name[0] | (stInfo.au8Name[1] << 8));
}

void MbUnit_SetRecordAddress(EquipInfo *pstInfo, u16 u16Address)
{
    pstInfo->au8Name[0] = static_cast<u8>(u16Address & 0xFF);
    pstInfo->au8Name[1] = static_cast<u8>(u16Address >> 8);
}

u16 MbUnit_FindRecord(CIvraEquipManager *pManager, u16 u16Type, u16 u16Address, EquipInfo *pstInfo, u16 *pu16Num)
{
    u16 u16Count = 0;
    if (pManager == nullptr || pManager->GetEquipInfoRecordNum(&u16Count) != 0) {
        return 1;
    }
    // Record numbers start at 1. A failing fetch ends the search rather than skipping the record,
    // and the outputs are written only on a match.
    for (u16 i = 1; i <= u16Count; ++i) {
        EquipInfo stRec{};
        if (pManager->GetEquipInfoRecord(i, &stRec) != 0) {
            LOG_MU(IVRA_LOG_INF, " Error num = %d!", i - 1);
            return 1;
        }
        if (stRec.u16EquipTypeId == u16Type && MbUnit_RecordAddress(stRec) == u16Address) {
            *pstInfo = stRec;
            *pu16Num = i;
            return 0;
        }
    }
    return 1;
}

CIvraEquipmentBase *MbUnit_FirstOfType(CIvraEquipManager *pManager, u16 u16Type)
{
    CIvraEquipmentBase *pEquip = nullptr;
    if (pManager == nullptr || pManager->GetEquipByTypeIndex(u16Type, 1, &pEquip) != 0) {
        return nullptr;
    }
    return pEquip;
}
