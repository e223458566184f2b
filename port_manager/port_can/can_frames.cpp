/*
 * Frames of the energy CAN bus (see can_frames.h).
 *
 * Reassembly is keyed by source address and protocol number, so blocks of
 * two protocols from one device do not spoil each other; as that lets one
 * device hold many blocks at once, at most CAN_PARTIALS_MAX are held and a
 * first segment beyond them is dropped.
 */
#include "can_frames.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "port_modbus_rtu.h"

namespace {

constexpr u8 kSegMore = 0x80;
constexpr u8 kSegBytes = 6;

u16 Le16(const u8 *p) { return static_cast<u16>(p[0] | (p[1] << 8)); }

void PutLe16(std::vector<u8> *pOut, u16 u16V)
{
    pOut->push_back(static_cast<u8>(u16V & 0xFF));
    pOut->push_back(static_cast<u8>(u16V >> 8));
}

bool SameFields(const CanRegEntry &a, const CanRegEntry &b)
{
    return a.u16Module == b.u16Module && a.u8Protocol == b.u8Protocol && a.u8Address == b.u8Address &&
           a.u16FirstKey == b.u16FirstKey && a.u16LastKey == b.u16LastKey && a.u16ReplyType == b.u16ReplyType &&
           a.u16OwnerKey == b.u16OwnerKey && a.u8Layout == b.u8Layout;
}

}  // namespace

u32 CAN_EnergyId(u8 u8Protocol, u8 u8Dst, u8 u8Src, u8 u8Flag, u16 u16Cmd)
{
    return (static_cast<u32>(u8Protocol & 0x3F) << 23) | (static_cast<u32>(u8Dst & 0x7F) << 16) |
           (static_cast<u32>(u8Src & 0x7F) << 9) | (static_cast<u32>(u8Flag & 1) << 8) |
           ((static_cast<u32>(u16Cmd) >> 8) & 0x3F);
}

u8 CAN_ProtocolOf(u32 u32Id) { return static_cast<u8>((u32Id >> 23) & 0x3F); }

void CAN_EnergySplit(const DrvCanFrame &stFrame, CanEnergyHead *pstHead)
{
    memset(pstHead, 0, sizeof(*pstHead));
    pstHead->u8Protocol = CAN_ProtocolOf(stFrame.id);
    pstHead->u8Dst = static_cast<u8>((stFrame.id >> 16) & 0x7F);
    pstHead->u8Src = static_cast<u8>((stFrame.id >> 9) & 0x7F);
    pstHead->u8Flag = static_cast<u8>((stFrame.id >> 8) & 1);
    u8 u8Dlc = (stFrame.length <= 8) ? stFrame.length : 8;
    pstHead->u16Cmd = static_cast<u16>(((stFrame.id & 0x3F) << 8) | (u8Dlc > 0 ? stFrame.data[0] : 0));
    pstHead->u8Len = (u8Dlc > 0) ? static_cast<u8>(u8Dlc - 1) : 0;
    memcpy(pstHead->au8Data, stFrame.data + 1, pstHead->u8Len);
}

void CAN_RawSplit(const DrvCanFrame &stFrame, CanRawHead *pstHead)
{
    memset(pstHead, 0, sizeof(*pstHead));
    pstHead->u8Protocol = CAN_ProtocolOf(stFrame.id);
    pstHead->u8Dst = static_cast<u8>((stFrame.id >> 16) & 0x7F);
    pstHead->u8Key = static_cast<u8>((stFrame.id >> 8) & 0xFF);
    pstHead->u8Flag = static_cast<u8>((stFrame.id >> 7) & 1);
    pstHead->u8Bit0 = static_cast<u8>(stFrame.id & 1);
    pstHead->u8Dlc = (stFrame.length <= 8) ? stFrame.length : 8;
    memcpy(pstHead->au8Data, stFrame.data, sizeof(pstHead->au8Data));
}

DrvCanFrame CAN_EnergyFrame(u8 u8Protocol, u8 u8Dst, u8 u8Src, u8 u8Flag, u16 u16Cmd, const u8 *pu8Data, u8 u8Len)
{
    DrvCanFrame stFrame{};
    u8Len = (u8Len <= 7) ? u8Len : 7;
    stFrame.id = CAN_EnergyId(u8Protocol, u8Dst, u8Src, u8Flag, u16Cmd);
    stFrame.length = static_cast<u8>(u8Len + 1);
    stFrame.data[0] = static_cast<u8>(u16Cmd & 0xFF);
    if (u8Len > 0 && pu8Data != nullptr) {
        memcpy(stFrame.data + 1, pu8Data, u8Len);
    }
    return stFrame;
}

bool CAN_EnergySendFrame(const u8 *pu8Payload, u16 u16Len, u8 u8Own, CanSendPlan *pstPlan)
{
    if (pu8Payload == nullptr || u16Len < 6 || pu8Payload[5] >= 8 || u16Len < 6u + pu8Payload[5]) {
        return false;
    }
    u16 u16Cmd = static_cast<u16>(pu8Payload[3] | ((pu8Payload[4] & 0x3F) << 8));
    pstPlan->frames.assign(1, CAN_EnergyFrame(pu8Payload[1], pu8Payload[0], u8Own, pu8Payload[2] & 1, u16Cmd,
                                              pu8Payload + 6, pu8Payload[5]));
    pstPlan->u8Tries = static_cast<u8>(pu8Payload[2] >> 1);
    return true;
}

bool CAN_RawSendFrame(const u8 *pu8Payload, u16 u16Len, CanSendPlan *pstPlan)
{
    if (pu8Payload == nullptr || u16Len < 6 || pu8Payload[5] >= 9) {
        return false;
    }
    DrvCanFrame stFrame{};
    /* the low bits stay in their field: 0x7E + 0 or 1 */
    stFrame.id = (static_cast<u32>(pu8Payload[1] & 0x3F) << 23) | (static_cast<u32>(pu8Payload[0] & 0x7F) << 16) |
                 (static_cast<u32>(pu8Payload[2]) << 8) | (static_cast<u32>(pu8Payload[3] & 1) << 7) |
                 ((0x7Eu + pu8Payload[4]) & 0x7Fu);
    stFrame.length = pu8Payload[5];
    u16 u16Have = static_cast<u16>(u16Len - 6);
    memcpy(stFrame.data, pu8Payload + 6, (u16Have < stFrame.length) ? u16Have : stFrame.length);
    pstPlan->frames.assign(1, stFrame);
    pstPlan->u8Tries = static_cast<u8>(pu8Payload[3] >> 1);
    return true;
}

bool CAN_BlockSegments(const u8 *pu8Head, const u8 *pu8Data, u16 u16Len, u8 u8Own, CanSendPlan *pstPlan)
{
    if (pu8Head == nullptr || (u16Len > 0 && pu8Data == nullptr) || u16Len > 0xFFFFu - 2) {
        return false;
    }
    std::vector<u8> block;
    block.reserve(u16Len + 4u);
    block.push_back(static_cast<u8>((u16Len + 2) >> 8));
    block.push_back(static_cast<u8>((u16Len + 2) & 0xFF));
    block.insert(block.end(), pu8Data, pu8Data + u16Len);
    u16 u16Crc = IVRA_PortCrc16(block.data(), static_cast<u16>(block.size()));
    block.push_back(static_cast<u8>(u16Crc >> 8));
    block.push_back(static_cast<u8>(u16Crc & 0xFF));

    u16 u16Cmd = static_cast<u16>(pu8Head[3] | ((pu8Head[4] & 0x3F) << 8));
    u32 u32Id = CAN_EnergyId(pu8Head[1], pu8Head[0], u8Own, pu8Head[2] & 1, u16Cmd);
    size_t segments = (block.size() + kSegBytes - 1) / kSegBytes;
    pstPlan->frames.clear();
    pstPlan->frames.reserve(segments);
    for (size_t i = 0; i < segments; ++i) {
        DrvCanFrame stFrame{};
        stFrame.id = u32Id;
        size_t at = i * kSegBytes;
        size_t n = (block.size() - at < kSegBytes) ? block.size() - at : kSegBytes;
        stFrame.data[0] = static_cast<u8>(u16Cmd & 0xFF);
        stFrame.data[1] = (segments == 1) ? 0 : static_cast<u8>((i % 128) | (i + 1 < segments ? kSegMore : 0));
        memcpy(stFrame.data + 2, block.data() + at, n);
        stFrame.length = static_cast<u8>(2 + n);
        pstPlan->frames.push_back(stFrame);
    }
    pstPlan->u8Tries = static_cast<u8>(pu8Head[2] >> 1);
    return true;
}

bool CAN_RegParse(const u8 *pu8Payload, u16 u16Len, u16 u16Module, CanRegEntry *pstEntry)
{
    if (pu8Payload == nullptr || u16Len < 11) {
        return false;
    }
    memset(pstEntry, 0, sizeof(*pstEntry));
    pstEntry->u16Module = u16Module;
    pstEntry->u8Layout = pu8Payload[0];
    pstEntry->u8Protocol = pu8Payload[1];
    pstEntry->u16FirstKey = Le16(pu8Payload + 2);
    pstEntry->u16LastKey = Le16(pu8Payload + 4);
    pstEntry->u8Address = pu8Payload[6];
    pstEntry->u16ReplyType = Le16(pu8Payload + 7);
    pstEntry->u16OwnerKey = Le16(pu8Payload + 9);
    return true;
}

bool CanRegTable::Add(const CanRegEntry &stEntry)
{
    std::lock_guard<std::mutex> lock(m_mtx);
    std::vector<CanRegEntry> &bucket = m_aBuckets[stEntry.u8Protocol % CAN_BUCKETS];
    for (CanRegEntry &e : bucket) {
        if (e.u8Released != 0) {
            e = stEntry;
            e.u8Released = 0;
            return true;
        }
    }
    bucket.insert(bucket.begin(), stEntry);
    bucket.front().u8Released = 0;
    return false;
}

bool CanRegTable::Release(const CanRegEntry &stEntry)
{
    std::lock_guard<std::mutex> lock(m_mtx);
    for (CanRegEntry &e : m_aBuckets[stEntry.u8Protocol % CAN_BUCKETS]) {
        if (e.u8Released == 0 && SameFields(e, stEntry)) {
            e.u8Released = 1;
            return true;
        }
    }
    return false;
}

int CanRegTable::LayoutOf(u8 u8Protocol) const
{
    std::lock_guard<std::mutex> lock(m_mtx);
    for (const CanRegEntry &e : m_aBuckets[u8Protocol % CAN_BUCKETS]) {
        if (e.u8Released == 0 && e.u8Protocol == u8Protocol) {
            return e.u8Layout;
        }
    }
    return -1;
}

std::vector<CanRegEntry> CanRegTable::Match(u8 u8Protocol, u16 u16Key, u8 u8Address) const
{
    std::vector<CanRegEntry> out;
    std::lock_guard<std::mutex> lock(m_mtx);
    for (const CanRegEntry &e : m_aBuckets[u8Protocol % CAN_BUCKETS]) {
        if (e.u8Released == 0 && e.u8Protocol == u8Protocol && e.u16FirstKey <= u16Key && u16Key <= e.u16LastKey &&
            (e.u8Address == u8Address || e.u8Address == CAN_ANY_ADDRESS)) {
            out.push_back(e);
        }
    }
    return out;
}

std::vector<CanRegEntry> CanRegTable::WithReply(u8 u8Protocol, u16 u16ReplyType) const
{
    std::vector<CanRegEntry> out;
    std::lock_guard<std::mutex> lock(m_mtx);
    for (const CanRegEntry &e : m_aBuckets[u8Protocol % CAN_BUCKETS]) {
        if (e.u8Released == 0 && e.u8Protocol == u8Protocol && e.u16ReplyType == u16ReplyType) {
            out.push_back(e);
        }
    }
    return out;
}

std::vector<CanRegEntry> CanRegTable::BucketWithReply(u8 u8Bucket, u16 u16ReplyType) const
{
    std::vector<CanRegEntry> out;
    std::lock_guard<std::mutex> lock(m_mtx);
    for (const CanRegEntry &e : m_aBuckets[u8Bucket % CAN_BUCKETS]) {
        if (e.u8Released == 0 && e.u16ReplyType == u16ReplyType) {
            out.push_back(e);
        }
    }
    return out;
}

void CanRegTable::MoveAddress(u8 u8From, u8 u8To)
{
    std::lock_guard<std::mutex> lock(m_mtx);
    for (std::vector<CanRegEntry> &bucket : m_aBuckets) {
        for (CanRegEntry &e : bucket) {
            if (e.u8Released == 0 && e.u8Address == u8From) {
                e.u8Address = u8To;
            }
        }
    }
}

u32 CanRegTable::Size() const
{
    std::lock_guard<std::mutex> lock(m_mtx);
    u32 u32N = 0;
    for (const std::vector<CanRegEntry> &bucket : m_aBuckets) {
        u32N += static_cast<u32>(bucket.size());
    }
    return u32N;
}

void CanRegTable::Clear()
{
    std::lock_guard<std::mutex> lock(m_mtx);
    for (std::vector<CanRegEntry> &bucket : m_aBuckets) {
        bucket.clear();
    }
}

void CAN_DeliverEnergy(const std::vector<CanRegEntry> &entries, const CanEnergyHead &stHead, const u8 *pu8Block,
                       u16 u16BlockLen, bool bBlock, std::vector<CanDelivery> *pOut)
{
    for (const CanRegEntry &e : entries) {
        CanDelivery d{e.u16Module, e.u16ReplyType, {}};
        PutLe16(&d.payload, e.u16OwnerKey);
        d.payload.push_back(stHead.u8Src);
        d.payload.push_back(stHead.u8Protocol);
        d.payload.push_back(stHead.u8Flag);
        PutLe16(&d.payload, stHead.u16Cmd);
        if (bBlock) {
            d.payload.insert(d.payload.end(), pu8Block, pu8Block + u16BlockLen);
        } else {
            d.payload.push_back(stHead.u8Len);
            d.payload.insert(d.payload.end(), stHead.au8Data, stHead.au8Data + sizeof(stHead.au8Data));
        }
        pOut->push_back(std::move(d));
    }
}

void CAN_DeliverRaw(const std::vector<CanRegEntry> &entries, const CanRawHead &stHead, std::vector<CanDelivery> *pOut)
{
    for (const CanRegEntry &e : entries) {
        CanDelivery d{e.u16Module, e.u16ReplyType, {}};
        PutLe16(&d.payload, e.u16OwnerKey);
        d.payload.push_back(stHead.u8Dst);
        d.payload.push_back(stHead.u8Protocol);
        d.payload.push_back(stHead.u8Key);
        d.payload.push_back(stHead.u8Flag);
        d.payload.push_back(stHead.u8Bit0);
        d.payload.push_back(stHead.u8Dlc);
        d.payload.insert(d.payload.end(), stHead.au8Data, stHead.au8Data + sizeof(stHead.au8Data));
        pOut->push_back(std::move(d));
    }
}

CanReassembler::Result CanReassembler::Feed(u8 u8Src, u8 u8Protocol, const u8 *pu8Data, u8 u8Dlc,
                                            std::vector<u8> *pBlock)
{
    if (u8Dlc < 2) {
        return kDropped;
    }
    u8 u8M = static_cast<u8>(((u8Dlc <= 8) ? u8Dlc : 8) - 2);
    u8 u8Q = pu8Data[1];
    const u8 *pu8Bytes = pu8Data + 2;
    auto it = m_partials.begin();
    while (it != m_partials.end() && !(it->u8Src == u8Src && it->u8Protocol == u8Protocol)) {
        ++it;
    }
    if (it != m_partials.end() && u8Q == 0x00 && it->u8Next != 0) {
        m_partials.erase(it);   /* a new start in the middle of a block */
        it = m_partials.end();
    }
    if (it != m_partials.end()) {
        Partial &p = *it;
        if ((u8Q & 0x7F) != p.u8Next || p.buf.size() + u8M > p.u16Total) {
            m_partials.erase(it);
            return kError;
        }
        p.buf.insert(p.buf.end(), pu8Bytes, pu8Bytes + u8M);
        p.u8Next = static_cast<u8>((p.u8Next + 1) % 128);
        if ((u8Q & kSegMore) != 0) {
            return kInProgress;
        }
        *pBlock = std::move(p.buf);
        pBlock->resize(p.u16Total, 0);   /* what never came reads as zero */
        m_partials.erase(it);
        return kComplete;
    }
    if ((u8Q != 0x00 && u8Q != kSegMore) || u8M < 2) {
        return kError;
    }
    u32 u32Total = ((static_cast<u32>(pu8Bytes[0]) << 8) | pu8Bytes[1]) + 2u;
    if (u32Total < u8M || u32Total > 0xFFFFu) {
        return kError;
    }
    if (u8Q == 0x00) {
        pBlock->assign(pu8Bytes, pu8Bytes + u8M);
        pBlock->resize(u32Total, 0);
        return kComplete;
    }
    if (m_partials.size() >= CAN_PARTIALS_MAX) {
        return kDropped;
    }
    Partial p{u8Src, u8Protocol, 1, 0, static_cast<u16>(u32Total), {}};
    p.buf.reserve(u32Total);
    p.buf.assign(pu8Bytes, pu8Bytes + u8M);
    m_partials.push_front(std::move(p));
    return kInProgress;
}

void CanReassembler::Age()
{
    for (auto it = m_partials.begin(); it != m_partials.end();) {
        if (it->u8Age < CAN_PARTIAL_MAX_AGE) {
            ++it->u8Age;
            ++it;
        } else {
            it = m_partials.erase(it);
        }
    }
}

bool CAN_BlockCheck(const std::vector<u8> &block, u16 *pu16Crc, u16 *pu16Got)
{
    *pu16Crc = 0;
    *pu16Got = 0;
    if (block.size() < 4) {
        return false;
    }
    size_t body = block.size() - 2;
    *pu16Crc = IVRA_PortCrc16(block.data(), static_cast<u16>(body));
    *pu16Got = static_cast<u16>((block[body] << 8) | block[body + 1]);
    return *pu16Crc == *pu16Got;
}

void CanReceiver::Log(const char *pszFormat, ...)
{
    if (!m_log) {
        return;
    }
    char szLine[96];
    va_list args;
    va_start(args, pszFormat);
    vsnprintf(szLine, sizeof(szLine), pszFormat, args);
    va_end(args);
    m_log(szLine);
}

void CanReceiver::Frame(const DrvCanFrame &stFrame, std::vector<CanDelivery> *pOut)
{
    u8 u8Protocol = CAN_ProtocolOf(stFrame.id);
    if (u8Protocol == CAN_PROTO_ADDR) {
        Energy(stFrame, pOut);
        return;
    }
    int iLayout = m_table.LayoutOf(u8Protocol);
    if (iLayout == static_cast<int>(CAN_LAYOUT_RAW)) {
        Raw(stFrame, pOut);
    } else if (iLayout == static_cast<int>(CAN_LAYOUT_ENERGY)) {
        Energy(stFrame, pOut);
    }
}

void CanReceiver::Energy(const DrvCanFrame &stFrame, std::vector<CanDelivery> *pOut)
{
    CanEnergyHead stHead;
    CAN_EnergySplit(stFrame, &stHead);
    if (stHead.u8Dst != m_u8Own && stHead.u8Dst != CAN_BROADCAST) {
        return;
    }
    if (stHead.u8Protocol == CAN_PROTO_ADDR && (stHead.u16Cmd == 16 || stHead.u16Cmd == 17)) {
        if (m_addr) {
            m_addr(stHead);
        }
        return;
    }
    if (stHead.u16Cmd < CAN_SEG_FIRST || stHead.u16Cmd > CAN_SEG_LAST) {
        CAN_DeliverEnergy(m_table.Match(stHead.u8Protocol, stHead.u16Cmd, stHead.u8Src), stHead, nullptr, 0, false,
                          pOut);
        return;
    }
    std::vector<u8> block;
    u8 u8Dlc = (stFrame.length <= 8) ? stFrame.length : 8;
    if (m_reasm.Feed(stHead.u8Src, stHead.u8Protocol, stFrame.data, u8Dlc, &block) != CanReassembler::kComplete) {
        return;
    }
    u16 u16Crc = 0;
    u16 u16Got = 0;
    if (!CAN_BlockCheck(block, &u16Crc, &u16Got)) {
        if (block.size() >= 4) {
            Log("%#x:%#x", u16Crc, u16Got);
        }
        return;
    }
    CAN_DeliverEnergy(m_table.Match(stHead.u8Protocol, stHead.u16Cmd, stHead.u8Src), stHead, block.data() + 2,
                      static_cast<u16>(block.size() - 4), true, pOut);
}

void CanReceiver::Raw(const DrvCanFrame &stFrame, std::vector<CanDelivery> *pOut)
{
    CanRawHead stHead;
    CAN_RawSplit(stFrame, &stHead);
    CAN_DeliverRaw(m_table.Match(stHead.u8Protocol, stHead.u8Key, stHead.u8Dst), stHead, pOut);
}
