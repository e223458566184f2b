/*
 * Bus address allocation (see can_addr.h). One lock serialises the two
 * tasks of the port; the allocation timer alone is touched from the timer
 * context.
 *
 * The table of one period holds at most CAN_ADDR_TABLE_MAX pairs: further
 * claims and announcements are dropped and logged until the next check.
 */
#include "can_addr.h"

#include <cstdarg>
#include <cstdio>

namespace {

constexpr u8 kAddrBucket = CAN_PROTO_ADDR % CAN_BUCKETS;

u32 Le32(const u8 *p)
{
    return static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8) | (static_cast<u32>(p[2]) << 16) |
           (static_cast<u32>(p[3]) << 24);
}

}  // namespace

CanAddrAlloc::CanAddrAlloc(CanRegTable &table, const CanAddrConfig &stCfg, Io io)
    : m_table(table), m_io(std::move(io)), m_u32Token(stCfg.u32Token), m_u8Own(stCfg.u8Default),
      m_bFixed(stCfg.u8Fixed != 0), m_u8Lowest(stCfg.u8Lowest), m_u8Highest(stCfg.u8Highest)
{
}

void CanAddrAlloc::Log(const char *pszFormat, ...)
{
    if (!m_io.log) {
        return;
    }
    char szLine[64];
    va_list args;
    va_start(args, pszFormat);
    vsnprintf(szLine, sizeof(szLine), pszFormat, args);
    va_end(args);
    m_io.log(szLine);
}

u8 CanAddrAlloc::RandomAddress(u32 u32Given)
{
    u32 u32T = (m_io.tick ? m_io.tick() : 0u) & 0xFFFFu;
    if (m_u32Token == u32Given) {
        m_u32Token += u32T;
        Log("%#x", m_u32Token);
    }
    u32 u32Span = (m_u8Highest >= m_u8Lowest) ? static_cast<u32>(m_u8Highest - m_u8Lowest) + 1u : 1u;
    u8 u8Addr = static_cast<u8>(m_u8Lowest + ((u32T % 256u) % u32Span));
    Log("%d", u8Addr);
    return u8Addr;
}

DrvCanFrame CanAddrAlloc::ClaimFrame(u8 u8Flag, u8 u8Mode) const
{
    const u8 au8Data[7] = {m_u8Previous,
                           static_cast<u8>((m_u8Own & 0x7F) | (m_bFixed ? 0x80 : 0)),
                           static_cast<u8>(m_u32Token & 0xFF),
                           static_cast<u8>((m_u32Token >> 8) & 0xFF),
                           static_cast<u8>((m_u32Token >> 16) & 0xFF),
                           static_cast<u8>(m_u32Token >> 24),
                           u8Mode};
    return CAN_EnergyFrame(CAN_PROTO_ADDR, CAN_BROADCAST, m_u8Own, u8Flag, CAN_CMD_ADDR_CLAIM, au8Data, 7);
}

void CanAddrAlloc::Claim(u8 u8Mode)
{
    if (u8Mode == 0 && !m_bFixed) {
        m_u8Own = RandomAddress(0xFFFFFFFFu);
    }
    if (u8Mode == 1) {
        m_table_.clear();
    }
    if (m_io.write) {
        m_io.write(ClaimFrame(0, u8Mode));
    }
    m_u8Timer.store(1);
    m_bCollecting = (u8Mode == 1);
}

void CanAddrAlloc::Start()
{
    std::lock_guard<std::recursive_mutex> lock(m_mtx);
    m_bCollectPending = true;
    Claim(0);
}

bool CanAddrAlloc::Tick()
{
    u8 u8Now = m_u8Timer.load();
    if (u8Now == 0) {
        return false;
    }
    if (u8Now + 1u > CAN_ADDR_TIMER_TICKS) {
        /* a claim that restarted the timer meanwhile wins */
        return m_u8Timer.compare_exchange_strong(u8Now, 0);
    }
    m_u8Timer.compare_exchange_strong(u8Now, static_cast<u8>(u8Now + 1));
    return false;
}

void CanAddrAlloc::Record(u8 u8Previous, u8 u8Address)
{
    if (m_table_.size() >= CAN_ADDR_TABLE_MAX) {
        Log("addr table full %d", u8Address);
        return;
    }
    m_table_.push_back(Pair{u8Previous, u8Address});
}

void CanAddrAlloc::Frame(const CanEnergyHead &stHead)
{
    std::lock_guard<std::recursive_mutex> lock(m_mtx);
    const u8 *pu8 = stHead.au8Data;   /* data bytes 1.. of the frame */
    if (stHead.u16Cmd == CAN_CMD_ADDR_CLAIM) {
        u8 u8Addr = pu8[1] & 0x7F;
        bool bOtherFixed = (pu8[1] & 0x80) != 0;
        u32 u32Other = Le32(pu8 + 2);
        if (pu8[6] == 1) {
            if (stHead.u8Flag == 0) {
                /* a collection request: answer with the own claim */
                m_table_.clear();
                if (m_io.write) {
                    m_io.write(ClaimFrame(1, 1));
                }
                m_u8Timer.store(1);
                m_bCollecting = true;
            }
            Record(pu8[0], u8Addr);
            return;
        }
        m_bNotReady = true;
        m_u8Timer.store(1);
        m_bCollecting = false;
        if (u8Addr != m_u8Own) {
            return;
        }
        if (m_bFixed) {
            if (bOtherFixed) {
                Log("!");
            }
        } else if (bOtherFixed || m_u32Token >= u32Other) {
            u8 u8New = RandomAddress(u32Other);
            if (!m_bPrevSaved && m_u8Previous != CAN_ADDR_NONE) {
                m_u8Previous = m_u8Own;
                m_bPrevSaved = true;
            }
            m_u8Own = u8New;
        }
        if (m_io.write) {
            m_io.write(ClaimFrame(0, 0));
        }
        return;
    }
    if (stHead.u16Cmd != CAN_CMD_ADDR_ALIVE) {
        return;
    }
    if (stHead.u8Src != m_u8Own) {
        for (const Pair &p : m_table_) {
            if (p.u8Address == stHead.u8Src) {
                return;
            }
        }
        Record(pu8[0], pu8[1] & 0x7F);
        return;
    }
    /* another device uses the own address */
    m_bCollectPending = true;
    Claim(0);
}

void CanAddrAlloc::Announce()
{
    std::lock_guard<std::recursive_mutex> lock(m_mtx);
    const u8 au8Data[2] = {m_u8Previous, m_u8Own};
    if (m_io.write) {
        m_io.write(CAN_EnergyFrame(CAN_PROTO_ADDR, CAN_BROADCAST, m_u8Own, 0, CAN_CMD_ADDR_ALIVE, au8Data, 2));
    }
}

void CanAddrAlloc::Compact()
{
    std::vector<Pair> kept;
    for (size_t i = m_table_.size(); i-- > 0;) {
        bool bNewer = false;
        for (const Pair &k : kept) {
            bNewer = bNewer || k.u8Address == m_table_[i].u8Address;
        }
        if (!bNewer) {
            kept.push_back(m_table_[i]);
        }
    }
    m_table_ = kept;
}

void CanAddrAlloc::ReportOne(const CanRegEntry &e, const std::vector<Pair> &pairs, std::vector<CanDelivery> *pOut)
{
    CanDelivery d{e.u16Module, e.u16ReplyType, {}};
    d.payload.push_back(static_cast<u8>(e.u16OwnerKey & 0xFF));
    d.payload.push_back(static_cast<u8>(e.u16OwnerKey >> 8));
    d.payload.push_back(m_u8Own);
    d.payload.push_back(static_cast<u8>(pairs.size()));
    for (const Pair &p : pairs) {
        d.payload.push_back(p.u8Previous);
        d.payload.push_back(p.u8Address);
    }
    pOut->push_back(std::move(d));
    Log("%d", static_cast<int>(pairs.size()));
}

void CanAddrAlloc::TakeSnapshot()
{
    m_snapshot = m_table_;
    m_bHaveSnapshot = true;
    m_table_.clear();
}

void CanAddrAlloc::ReportAll(std::vector<CanDelivery> *pOut)
{
    Compact();
    for (const CanRegEntry &e : m_table.BucketWithReply(kAddrBucket, CAN_MSG_ADDR_REPORT)) {
        ReportOne(e, m_table_, pOut);
    }
    if (!m_bHaveSnapshot) {
        TakeSnapshot();
    }
}

void CanAddrAlloc::Expired(std::vector<CanDelivery> *pOut)
{
    std::lock_guard<std::recursive_mutex> lock(m_mtx);
    for (const Pair &p : m_table_) {
        if (p.u8Previous != CAN_ANY_ADDRESS && p.u8Previous != p.u8Address) {
            m_table.MoveAddress(p.u8Previous, p.u8Address);
        }
    }
    m_bNotReady = false;
    m_bPrevSaved = false;
    if (m_bCollectPending) {
        m_bCollectPending = false;
        Claim(1);
    } else if (m_bCollecting) {
        ReportAll(pOut);
        if (m_u8Previous == CAN_ADDR_NONE) {
            m_u8Previous = m_u8Own;
        }
        m_bCollecting = false;
        m_bComplete = true;
    }
}

void CanAddrAlloc::Check(std::vector<CanDelivery> *pOut)
{
    std::lock_guard<std::recursive_mutex> lock(m_mtx);
    if (!m_bHaveSnapshot) {
        TakeSnapshot();
        return;
    }
    bool bDiffers = m_table_.size() != m_snapshot.size();
    for (const Pair &s : m_snapshot) {
        bool bFound = false;
        for (const Pair &t : m_table_) {
            bFound = bFound || (t.u8Previous == s.u8Previous && t.u8Address == s.u8Address);
        }
        bDiffers = bDiffers || !bFound;
    }
    if (bDiffers) {
        ReportAll(pOut);
        m_snapshot = m_table_;
    }
    m_table_.clear();
}

void CanAddrAlloc::Registered(const CanRegEntry &stEntry, std::vector<CanDelivery> *pOut)
{
    std::lock_guard<std::recursive_mutex> lock(m_mtx);
    if (stEntry.u16ReplyType != CAN_MSG_ADDR_REPORT || !m_bComplete) {
        return;
    }
    if (m_table_.empty()) {
        Log("0new");
        ReportOne(stEntry, m_snapshot, pOut);
        return;
    }
    ReportOne(stEntry, m_table_, pOut);
}

u8 CanAddrAlloc::Own() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mtx);
    return m_u8Own;
}

u8 CanAddrAlloc::Previous() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mtx);
    return m_u8Previous;
}

u32 CanAddrAlloc::Token() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mtx);
    return m_u32Token;
}

bool CanAddrAlloc::Ready() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mtx);
    return !m_bNotReady;
}

bool CanAddrAlloc::Complete() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mtx);
    return m_bComplete;
}

std::vector<CanAddrAlloc::Pair> CanAddrAlloc::Table() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mtx);
    return m_table_;
}
