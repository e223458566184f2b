/*
 * Bus address allocation: the start sequence, conflicts by fixed flag and
 * token, announcements, moving registrations, reports and the periodic
 * check, against claims and announcements of scripted devices.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "can_addr.h"

namespace {

// Builds a registration over the full key range, so tests differ only in protocol, address, reply
// type and owner. The owner key comes back as the first two bytes of a report, low byte first.
CanRegEntry Reg(u16 u16Module, u8 u8Protocol, u8 u8Address, u16 u16Reply, u16 u16Owner)
{
    CanRegEntry e{};
    e.u16Module = u16Module;
    e.u8Protocol = u8Protocol;
    e.u8Address = u8Address;
    e.u16FirstKey = 0;
    e.u16LastKey = 0xFFFF;
    e.u16ReplyType = u16Reply;
    e.u16OwnerKey = u16Owner;
    return e;
}

/* A device's claim as it reads on the bus, split as the receiver splits it. */
CanEnergyHead Claim(u8 u8Src, u8 u8Prev, u8 u8Addr, bool bFixed, u32 u32Token, u8 u8Flag, u8 u8Mode)
{
    // Claim data: previous address, address with bit 7 as the fixed flag, token low byte first,
    // mode. Claim(3, 255, 3, true, 78, 1, 1) gives 255, 0x83, 78, 0, 0, 0, 1.
    const u8 au8Data[7] = {u8Prev, static_cast<u8>(u8Addr | (bFixed ? 0x80 : 0)), static_cast<u8>(u32Token),
                           static_cast<u8>(u32Token >> 8), static_cast<u8>(u32Token >> 16),
                           static_cast<u8>(u32Token >> 24), u8Mode};
    CanEnergyHead h;
    CAN_EnergySplit(CAN_EnergyFrame(CAN_PROTO_ADDR, CAN_BROADCAST, u8Src, u8Flag, CAN_CMD_ADDR_CLAIM, au8Data, 7), &h);
    return h;
}

// An announcement carries just the previous and the current address, with no token or fixed flag
// to settle a conflict by.
CanEnergyHead Alive(u8 u8Src, u8 u8Prev, u8 u8Addr)
{
    const u8 au8Data[2] = {u8Prev, u8Addr};
    CanEnergyHead h;
    CAN_EnergySplit(CAN_EnergyFrame(CAN_PROTO_ADDR, CAN_BROADCAST, u8Src, 0, CAN_CMD_ADDR_ALIVE, au8Data, 2), &h);
    return h;
}

// Runs the allocation without a bus or a clock. Make builds it over m_table with callbacks that
// record frames and logs and read a scripted tick; RunTimer plays the part of the port's tick
// timer and main task; Last decodes the newest claim. Tests may add registrations before or after
// Make, as the allocation works on the same table.
class CanAddrTest : public ::testing::Test {
protected:
    void Make(u32 u32Token, u8 u8Fixed, u8 u8Default = 1)
    {
        // The range 1 to 8 is fixed for all tests. An address that is not fixed is 1 plus the
        // tick's low byte modulo 8, so each test picks its address through m_u32Tick.
        CanAddrConfig cfg{u32Token, u8Default, u8Fixed, 1, 8};
        CanAddrAlloc::Io io;
        io.write = [this](const DrvCanFrame &f) {
            m_sent.push_back(f);
            return true;
        };
        // Reads the member at call time, so a test can change the tick between the start and a
        // conflict.
        io.tick = [this] { return m_u32Tick; };
        io.log = [this](const char *psz) { m_logs.push_back(psz); };
        m_alloc.reset(new CanAddrAlloc(m_table, cfg, io));
    }
    /* Runs the timer until it expires: the ticks it took. */
    u32 RunTimer(std::vector<CanDelivery> *pOut)
    {
        // Expired is called only after Tick has reported the expiry, as the port does. Counting
        // from 1 keeps 0 free to mean that the timer did not expire within the limit.
        for (u32 n = 1; n < 1000; ++n) {
            if (m_alloc->Tick()) {
                m_alloc->Expired(pOut);
                return n;
            }
        }
        return 0;
    }
    /* The fields of a claim the unit sent. */
    struct Sent {
        u8 u8Src, u8Flag, u8Prev, u8Addr, u8Mode;
        u32 u32Token;
    };
    Sent Last()
    {
        // Needs at least one sent frame, as back() on an empty vector is undefined.
        const DrvCanFrame &f = m_sent.back();
        EXPECT_EQ(CAN_PROTO_ADDR, CAN_ProtocolOf(f.id));
        EXPECT_EQ(CAN_BROADCAST, (f.id >> 16) & 0x7F);
        // The identifier holds the source from bit 9 and the flag in bit 8. data[0] is the
        // command, so the claim's fields start at data[1]. The top token byte is widened before
        // the shift to keep it out of the sign bit.
        return Sent{static_cast<u8>((f.id >> 9) & 0x7F), static_cast<u8>((f.id >> 8) & 1), f.data[1], f.data[2],
                    f.data[7], static_cast<u32>(f.data[3] | (f.data[4] << 8) | (f.data[5] << 16) |
                                                (static_cast<u32>(f.data[6]) << 24))};
    }
    CanRegTable m_table;
    // Declared after m_table so that it is destroyed first, while the table it works on still
    // exists.
    std::unique_ptr<CanAddrAlloc> m_alloc;
    std::vector<DrvCanFrame> m_sent;
    std::vector<std::string> m_logs;
    u32 m_u32Tick = 0x1234;   /* 0x34 mod 8 = 4: address 5 */
};

TEST_F(CanAddrTest, StartSequenceClaimsCollectsAndReports)
{
    m_table.Add(Reg(0x40, CAN_PROTO_ADDR, CAN_ANY_ADDRESS, CAN_MSG_ADDR_REPORT, 0x0102));
    m_table.Add(Reg(0x41, 15, CAN_ANY_ADDRESS, CAN_MSG_ADDR_REPORT, 0x0304));   /* the same bucket */
    m_table.Add(Reg(0x42, CAN_PROTO_ADDR, CAN_ANY_ADDRESS, 0x700, 0));         /* no reports */
    Make(0, 0);
    m_alloc->Start();
    ASSERT_EQ(1u, m_sent.size());
    EXPECT_EQ(8, m_sent[0].length);
    EXPECT_EQ(CAN_CMD_ADDR_CLAIM, m_sent[0].data[0]);
    Sent s = Last();
    EXPECT_EQ(5, s.u8Src);
    EXPECT_EQ(5, s.u8Addr) << "not fixed: bit 7 clear";
    EXPECT_EQ(CAN_ADDR_NONE, s.u8Prev);
    EXPECT_EQ(0, s.u8Mode);
    EXPECT_EQ(0u, s.u32Token) << "a token other than 0xFFFFFFFF stays";
    EXPECT_FALSE(m_alloc->Ready());

    std::vector<CanDelivery> out;
    // The first expiry makes the port ready and sends the collection request, but gives no report
    // yet.
    EXPECT_EQ(CAN_ADDR_TIMER_TICKS, RunTimer(&out)) << "1.2 s";
    EXPECT_TRUE(m_alloc->Ready());
    ASSERT_EQ(2u, m_sent.size());
    s = Last();
    EXPECT_EQ(5, s.u8Addr) << "the collection request keeps the address";
    EXPECT_EQ(1, s.u8Mode);
    EXPECT_EQ(0, s.u8Flag);
    EXPECT_TRUE(out.empty());

    /* two devices answer */
    m_alloc->Frame(Claim(2, 2, 2, false, 77, 1, 1));
    m_alloc->Frame(Claim(3, 255, 3, true, 78, 1, 1));
    EXPECT_EQ(2u, m_sent.size()) << "answers are not answered";
    EXPECT_FALSE(m_alloc->Complete());
    EXPECT_EQ(CAN_ADDR_TIMER_TICKS, RunTimer(&out));
    EXPECT_TRUE(m_alloc->Complete());
    EXPECT_EQ(5, m_alloc->Previous()) << "the previous address becomes the own one";
    ASSERT_EQ(2u, out.size());
    EXPECT_EQ(0x41, out[0].u16Module) << "bucket order: the newest first";
    // Owner 0x0304 reads 04 03, then own address 5, two pairs, 255 to 3 and 2 to 2. The 0x700
    // registration gets nothing, which leaves two deliveries.
    EXPECT_EQ((std::vector<u8>{0x04, 0x03, 5, 2, 255, 3, 2, 2}), out[0].payload) << "newest pair first";
    EXPECT_EQ(0x40, out[1].u16Module);
    EXPECT_EQ(CAN_MSG_ADDR_REPORT, out[1].u16Type);
    EXPECT_EQ(0x02, out[1].payload[0]);
    EXPECT_EQ(0x01, out[1].payload[1]);
}

TEST_F(CanAddrTest, TheProductTokenTakesTheTickAtStart)
{
    Make(0xFFFFFFFFu, 0);
    m_alloc->Start();
    // The sum wraps in 32 bits: 0xFFFFFFFF plus 0x1234 is 0x1233.
    EXPECT_EQ(0xFFFFFFFFu + 0x1234u, m_alloc->Token());
    EXPECT_EQ(0xFFFFFFFFu + 0x1234u, Last().u32Token);
}

TEST_F(CanAddrTest, ConflictsOverTheOwnAddress)
{
    // The rules as a table. A fixed address beats one that is not; if neither is fixed, the lower
    // token keeps the address. Equal tokens make the unit move and add the tick to its token, so
    // 100 becomes 358 and a repeat of the tie is unlikely. Two fixed units both stay, and the
    // conflict is logged.
    struct Case {
        const char *pszWhat;
        u8 u8OwnFixed;
        u32 u32OwnToken;
        bool bOtherFixed;
        u32 u32OtherToken;
        u8 u8Expect;        /* own address afterwards */
        u32 u32ExpectToken;
        bool bLogged;       /* "!" */
    };
    /* own address 5 after the start; the new tick 0x0102 gives address 3 */
    const Case kCases[] = {
        {"higher other token", 0, 100, false, 200, 5, 100, false},
        {"lower other token", 0, 100, false, 50, 3, 100, false},
        {"equal tokens", 0, 100, false, 100, 3, 100 + 0x0102, false},
        {"other fixed", 0, 100, true, 200, 3, 100, false},
        {"own fixed", 1, 100, false, 50, 5, 100, false},
        {"both fixed", 1, 100, true, 50, 5, 100, true},
    };
    for (const Case &c : kCases) {
        // Frames and logs live in the fixture and would otherwise carry over from the previous
        // case.
        m_sent.clear();
        m_logs.clear();
        m_u32Tick = 0x1234;
        // The default 5 serves the fixed cases; the others reach 5 through the tick 0x1234. All
        // six therefore start from the same address.
        Make(c.u32OwnToken, c.u8OwnFixed, 5);
        m_alloc->Start();
        std::vector<CanDelivery> out;
        RunTimer(&out);
        ASSERT_TRUE(m_alloc->Ready()) << c.pszWhat;
        // Set after the start, so it affects only the conflict: 0x02 modulo 8 is 2, which gives
        // address 3.
        m_u32Tick = 0x0102;
        size_t before = m_sent.size();
        m_alloc->Frame(Claim(9, 255, 5, c.bOtherFixed, c.u32OtherToken, 0, 0));
        EXPECT_EQ(c.u8Expect, m_alloc->Own()) << c.pszWhat;
        EXPECT_EQ(c.u32ExpectToken, m_alloc->Token()) << c.pszWhat;
        // The unit answers with one claim whether it keeps its address or moves.
        ASSERT_EQ(before + 1, m_sent.size()) << c.pszWhat << ": a plain claim for the own address";
        EXPECT_EQ(c.u8Expect, Last().u8Addr & 0x7F) << c.pszWhat;
        EXPECT_EQ(0, Last().u8Mode) << c.pszWhat;
        EXPECT_EQ(c.u8OwnFixed != 0, (Last().u8Addr & 0x80) != 0) << c.pszWhat;
        bool bBang = false;
        for (const std::string &l : m_logs) {
            bBang = bBang || l == "!";
        }
        EXPECT_EQ(c.bLogged, bBang) << c.pszWhat;
        EXPECT_FALSE(m_alloc->Ready()) << c.pszWhat << ": not ready for 1.2 s after a claim";
    }
}

TEST_F(CanAddrTest, AClaimForAnotherAddressOnlyPausesThePort)
{
    Make(0, 0);
    m_alloc->Start();
    std::vector<CanDelivery> out;
    RunTimer(&out);
    size_t before = m_sent.size();
    // The claimed address 2 is not the own 5, so nothing is sent and the address stays, yet the
    // port waits a full timer run before it is ready again.
    m_alloc->Frame(Claim(2, 255, 2, false, 1, 0, 0));
    EXPECT_FALSE(m_alloc->Ready());
    EXPECT_EQ(before, m_sent.size());
    EXPECT_EQ(5, m_alloc->Own());
    EXPECT_EQ(CAN_ADDR_TIMER_TICKS, RunTimer(&out));
    EXPECT_TRUE(m_alloc->Ready());
}

TEST_F(CanAddrTest, AnAnnouncementWithTheOwnAddressStartsAnotherRound)
{
    Make(0, 0);
    m_alloc->Start();
    std::vector<CanDelivery> out;
    // Two runs are needed: the first ends the claim, the second the collection of answers.
    RunTimer(&out);
    RunTimer(&out);
    ASSERT_TRUE(m_alloc->Complete());
    m_u32Tick = 0x0100;   /* address 1 */
    // Source and address equal the own address 5, so another device is using it. The unit moves to
    // 1 and goes through both steps again.
    m_alloc->Frame(Alive(5, 5, 5));
    EXPECT_EQ(1, m_alloc->Own());
    EXPECT_EQ(0, Last().u8Mode);
    RunTimer(&out);
    EXPECT_EQ(1, Last().u8Mode) << "a collection request follows";
    EXPECT_EQ(1, Last().u8Addr);
}

TEST_F(CanAddrTest, AnnouncementsAreRecordedOnceAndCompactionKeepsTheNewest)
{
    Make(0, 0);
    m_alloc->Start();
    std::vector<CanDelivery> out;
    RunTimer(&out);
    m_alloc->Frame(Alive(2, 2, 2));
    m_alloc->Frame(Alive(2, 2, 2));
    EXPECT_EQ(1u, m_alloc->Table().size()) << "an announcement is not recorded twice";
    // With flag 1 this is an answer and is recorded even though the same pair is already there.
    m_alloc->Frame(Claim(2, 2, 2, false, 7, 1, 1));
    m_alloc->Frame(Claim(6, 4, 2, false, 8, 1, 1));
    EXPECT_EQ(3u, m_alloc->Table().size()) << "answers are always recorded";
    // Added before the expiry so that the report has a receiver; the test reads the compacted
    // table from its payload.
    m_table.Add(Reg(0x40, CAN_PROTO_ADDR, CAN_ANY_ADDRESS, CAN_MSG_ADDR_REPORT, 1));
    RunTimer(&out);
    ASSERT_EQ(1u, out.size());
    // All three records are for address 2. Only the last one, 4 to 2, is left, behind owner 1, own
    // address 5 and a count of 1.
    EXPECT_EQ((std::vector<u8>{1, 0, 5, 1, 4, 2}), out[0].payload) << "one pair per address, the newest";
}

TEST_F(CanAddrTest, ADeviceMovingTakesItsRegistrationsAlong)
{
    m_table.Add(Reg(0x50, 0x21, 3, 0x700, 1));
    m_table.Add(Reg(0x51, 0x22, 4, 0x701, 1));
    m_table.Add(Reg(0x52, 0x21, CAN_ANY_ADDRESS, 0x702, 1));
    // The low byte is 0, which gives address 1 and keeps the unit clear of 3, 4 and 5 used below.
    m_u32Tick = 0x1200;   /* own address 1 */
    Make(0, 0);
    m_alloc->Start();
    std::vector<CanDelivery> out;
    RunTimer(&out);
    // The device says it was at 3 and is now at 5; a registration bound to 3 has to follow it.
    m_alloc->Frame(Alive(5, 3, 5));
    RunTimer(&out);
    EXPECT_EQ(2u, m_table.Match(0x21, 0, 5).size()) << "the one bound to 3, and the any-address one";
    EXPECT_EQ(1u, m_table.Match(0x21, 0, 3).size()) << "only the any-address one is left on 3";
    // Bound to 4, which did not move, so it must stay as it was.
    EXPECT_EQ(1u, m_table.Match(0x22, 0, 4).size());
}

TEST_F(CanAddrTest, LateRegistrationsAndThePeriodicCheck)
{
    Make(0, 0);
    m_alloc->Start();
    std::vector<CanDelivery> out;
    RunTimer(&out);
    m_alloc->Frame(Claim(2, 2, 2, false, 7, 1, 1));
    RunTimer(&out);
    ASSERT_TRUE(m_alloc->Complete());
    // The table is handed over even though no registration was there to receive a report.
    EXPECT_TRUE(m_alloc->Table().empty()) << "the first report took the snapshot";

    CanRegEntry late = Reg(0x60, CAN_PROTO_ADDR, CAN_ANY_ADDRESS, CAN_MSG_ADDR_REPORT, 9);
    m_table.Add(late);
    out.clear();
    m_alloc->Registered(late, &out);
    ASSERT_EQ(1u, out.size());
    // The live table is empty at this point, so the pair 2 to 2 can only come from the snapshot.
    EXPECT_EQ((std::vector<u8>{9, 0, 5, 1, 2, 2}), out[0].payload) << "the snapshot for an empty table";
    EXPECT_NE(m_logs.end(), std::find(m_logs.begin(), m_logs.end(), "0new"));
    out.clear();
    m_alloc->Registered(Reg(0x61, 0x21, CAN_ANY_ADDRESS, 0x700, 9), &out);
    EXPECT_TRUE(out.empty()) << "other reply types get no report";

    /* no change on the bus: nothing */
    m_alloc->Frame(Alive(2, 2, 2));
    // Check compares what was heard in this period with the snapshot. Device 2 alone matches it,
    // so no report is made.
    m_alloc->Check(&out);
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(m_alloc->Table().empty()) << "each period starts empty";
    /* a device appears: every 0x606 registration hears of it */
    m_alloc->Frame(Alive(2, 2, 2));
    // Device 2 has to announce itself again as well, since the previous check emptied the table;
    // otherwise it would count as gone.
    m_alloc->Frame(Alive(7, 7, 7));
    m_alloc->Check(&out);
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ((std::vector<u8>{9, 0, 5, 2, 7, 7, 2, 2}), out[0].payload);
    /* and disappears */
    out.clear();
    // Device 7 stays silent in this period, and its absence alone is the change that gets
    // reported.
    m_alloc->Frame(Alive(2, 2, 2));
    m_alloc->Check(&out);
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ((std::vector<u8>{9, 0, 5, 1, 2, 2}), out[0].payload);
}

TEST_F(CanAddrTest, ThePeriodsTableIsBounded)
{
    Make(0, 0);
    m_alloc->Start();
    std::vector<CanDelivery> out;
    RunTimer(&out);
    for (u32 i = 0; i < CAN_ADDR_TABLE_MAX + 5; ++i) {
        // Answers are recorded without looking for duplicates, so one device repeating itself is
        // enough to fill the table; the last five find it full.
        m_alloc->Frame(Claim(2, 2, 2, false, i, 1, 1));
    }
    EXPECT_EQ(CAN_ADDR_TABLE_MAX, m_alloc->Table().size());
    EXPECT_NE(m_logs.end(), std::find(m_logs.begin(), m_logs.end(), "addr table full 2"));
}

}  // namespace
