/*
 * The NMS's real-time monitor end to end (the set-up of bin_nms_unit.h):
 * sitectl on a fresh board at a high time scale, the bus voltage driven
 * through the board's sampled block (dev/adc), the NMS over TLS through
 * openssl s_server. The NMS subscribes the ambient temperature (the
 * definitions file byte for byte), suspends and starts monitoring (the flag
 * in the settings file), gets the system's static signals reported, leaves
 * a report unacknowledged (sent again) and asks for it again; the bus
 * voltage moves by less than its dead-band (not reported) and then by more
 * (reported in steps of at least the dead-band); after a restart the list
 * and the current values hold the subscription, and unsubscribing empties
 * the file again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "bin_nms_unit.h"
#include "eventually.h"

namespace {

using bintest::NmsBytes;
using bintest::NmsFrameView;
using bintest::Be16;
using bintest::Be16At;
using bintest::Be32At;
using bintest::NmsUnit;

constexpr u16 kCmdReport = 0x0102;
constexpr u16 kCmdStart = 0x0105;
constexpr u16 kCmdSuspend = 0x0106;
constexpr u16 kCmdList = 0x0107;
constexpr u16 kCmdSubscribe = 0x0109;
constexpr u16 kCmdValues = 0x010A;

constexpr u16 kSysId = 1;
constexpr u16 kSigBus = 0x1101;       /* system voltage: static, report mode 1, float dead-band 0.2 */
constexpr u16 kSigAmbient = 0x1113;   /* ambient temperature */
/* the system's static signals, in the table's order */
const std::vector<u16> kSysStatic = {0x1101, 0x1102, 0x1122, 0x1261, 0x1190, 0x1242, 0x1244, 0x1246};
const char kDefFile[] = "/home/sys_cfg/bin_rt_sub_def.ivra";
float AsFloat(u32 u32Bits)
{
    float f = 0;
    memcpy(&f, &u32Bits, 4);
    return f;
}

/* The sampled block with the bus at a voltage: word 48 against ground (51) and reference (52), as
 * the default site lays it out (62371 counts for 53.5 V); the SPD senses healthy. */
std::string AdcBlock(double dVolts)
{
    std::string block(224, '\0');
    auto put = [&block](unsigned uWord, u32 u32Value) {
        for (int i = 0; i < 4; ++i) {
            block[uWord * 4 + i] = static_cast<char>(u32Value >> (8 * i));
        }
    };
    put(48, static_cast<u32>(std::lround(2000 + dVolts / 53.5 * 60371)));
    put(49, 2000);
    put(50, 2000);
    put(51, 2000);
    put(52, 62000);
    put(53, 5000);
    put(54, 5000);
    return block;
}

/* A fresh definitions file: the head {magic, 0, 0 records, no list} and 1000 free slots of 7 bytes. */
std::string FreshDefFile()
{
    return std::string("\x10\x01\x13\x20\x00\x00\x00\x00\x00\x00\xFF\xFF", 12) + std::string(7000, '\xFF');
}

/* 0x109 for one equipment: {1, id, n, n x (signal, operation, mode)}. */
NmsBytes SubscribeRequest(u16 u16Equip, const std::vector<std::pair<u16, u8>> &ops, u8 u8Mode)
{
    NmsBytes b = {1};
    Be16(b, u16Equip);
    b.push_back(static_cast<u8>(ops.size()));
    for (const auto &o : ops) {
        Be16(b, o.first);
        b.push_back(o.second);
        b.push_back(u8Mode);
    }
    return b;
}

/* A real-time report: the time stamp, then blocks {equipment, n, n x (signal, value, mode)}. */
struct RtEntry {
    u16 u16Equip;
    u16 u16Sig;
    u32 u32Value;
    u8 u8Mode;
};
struct RtReport {
    bool ok = false;
    u16 u16Word = 0;
    NmsBytes blocks;   /* what follows the time stamp */
    std::vector<RtEntry> entries;
    const RtEntry *Find(u16 u16Equip, u16 u16Sig) const
    {
        for (const RtEntry &e : entries) {
            if (e.u16Equip == u16Equip && e.u16Sig == u16Sig) {
                return &e;
            }
        }
        return nullptr;
    }
};
RtReport ParseReport(const NmsFrameView &f)
{
    RtReport r;
    if (!f.ok || f.data.size() < 10) {
        return r;
    }
    r.u16Word = f.u16Word;
    r.blocks.assign(f.data.begin() + 9, f.data.end());
    size_t at = 10;
    for (u8 b = 0; b < f.data[9]; ++b) {
        if (f.data.size() < at + 3) {
            return r;
        }
        const u16 u16Equip = Be16At(f.data, at);
        const u8 n = f.data[at + 2];
        at += 3;
        if (f.data.size() < at + 7u * n) {
            return r;
        }
        for (u8 i = 0; i < n; ++i, at += 7) {
            r.entries.push_back({u16Equip, Be16At(f.data, at), Be32At(f.data, at + 2), f.data[at + 6]});
        }
    }
    r.ok = at == f.data.size();
    return r;
}

class NmsMonitorUnit : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(NmsUnit::EnterNetwork()); }

    /* The next real-time report. */
    RtReport NextReport(int iLimitMs = bintest::kNmsFrameLimitMs)
    {
        const RtReport r = ParseReport(m_nms.FrameOf(kCmdReport, iLimitMs));
        EXPECT_TRUE(r.ok) << "a real-time report that fills its frame\n" << m_unit.RunLog();
        return r;
    }
    void Ack(u8 u8Value) { (void)m_nms.Send(kCmdReport, {u8Value}); }
    /* Acknowledges a report that waits for it (a value with report mode 1). One that does not wait is
     * left alone: the unit sends the next batch without an answer, and an acknowledgement that reached
     * it after that batch would be taken for the next one's (acknowledgements carry no word of theirs). */
    void AckIfWaiting(const RtReport &r)
    {
        for (const RtEntry &e : r.entries) {
            if (e.u8Mode == 1) {
                Ack(0);
                return;
            }
        }
    }
    /* Reports, each acknowledged when it waits, until one holds the signal of the equipment; that one
     * unacknowledged. */
    RtReport ReportWith(u16 u16Equip, u16 u16Sig)
    {
        for (int i = 0; i < 200; ++i) {
            const RtReport r = NextReport();
            if (!r.ok || r.Find(u16Equip, u16Sig) != nullptr) {
                return r;
            }
            AckIfWaiting(r);
        }
        ADD_FAILURE() << "no report of signal " << u16Sig;
        return RtReport{};
    }
    /* The bus voltage as the unit reads it, through the debugging console. */
    double BusVolts()
    {
        return zevtest::ConsoleNumber(m_unit.Answer({"v", "8001,1,1101"}), -1.0);
    }
    std::string Settings() { return m_unit.ReadFile(bintest::kBinSettingsFile); }

    NmsUnit m_nms;
    zevtest::UnitRun &m_unit = m_nms.Unit();
};

TEST_F(NmsMonitorUnit, SubscriptionReportsDeadBandAcknowledgementAndARestart)
{
    m_unit.WriteFile("/dev/adc", AdcBlock(53.5));
    ASSERT_TRUE(m_nms.Up());
    EXPECT_TRUE(m_unit.ReadFile(kDefFile) == FreshDefFile()) << "a fresh definitions file";
    /* the bus measured (a loaded host's start may bring the link up first): reports carry its value */
    ASSERT_TRUE(zevtest::Eventually(
        [&] { return m_unit.Answer({"v", "8001,1,1101"}).find("[Result] : 53.") != std::string::npos; }, 60000, 100))
        << m_unit.Answer({"v", "8001,1,1101"});

    /* a defined subscription: the ambient temperature of the system, report mode 0; one record that
     * points to itself at slot 12 */
    ASSERT_EQ(NmsBytes{0}, m_nms.Ask(kCmdSubscribe, SubscribeRequest(kSysId, {{kSigAmbient, 0}}, 0)).data)
        << m_unit.RunLog();
    std::string one = FreshDefFile();
    one.replace(8, 4, std::string("\x01\x00\x0C\x00", 4));
    one.replace(12, 7, std::string("\x01\x00\x13\x11\x0C\x00\x00", 7));
    EXPECT_TRUE(m_unit.ReadFile(kDefFile) == one) << "the record in the definitions file";
    /* its first report holds the value with the subscription's mode */
    const RtReport seeded = ReportWith(kSysId, kSigAmbient);
    ASSERT_TRUE(seeded.ok);
    EXPECT_EQ(0, seeded.Find(kSysId, kSigAmbient)->u8Mode);
    AckIfWaiting(seeded);

    /* monitoring suspended and started again: the flag at byte 24 of the settings file, and every
     * subscribed signal registered again, the system's static ones with report mode 1 */
    ASSERT_EQ(NmsBytes{0}, m_nms.Ask(kCmdSuspend).data);
    EXPECT_EQ(1, Settings().at(24));
    ASSERT_EQ(NmsBytes{0}, m_nms.Ask(kCmdStart).data);
    EXPECT_EQ(0, Settings().at(24));
    const RtReport first = ReportWith(kSysId, kSigBus);
    ASSERT_TRUE(first.ok);
    const RtEntry *pBus = first.Find(kSysId, kSigBus);
    EXPECT_EQ(1, pBus->u8Mode);
    EXPECT_NEAR(53.5, AsFloat(pBus->u32Value), 0.05);
    /* not acknowledged: the same report again after its wait, with a new word; asked for again at once */
    const RtReport again = NextReport();
    EXPECT_EQ(first.blocks, again.blocks);
    EXPECT_NE(first.u16Word, again.u16Word);
    Ack(3);
    const RtReport asked = NextReport();
    EXPECT_EQ(first.blocks, asked.blocks);
    EXPECT_NE(again.u16Word, asked.u16Word);
    Ack(0);

    /* the bus 0.1 V up, below the dead-band of 0.2: the unit reads it but does not report it */
    m_unit.WriteFile("/dev/adc", AdcBlock(53.6));
    ASSERT_TRUE(zevtest::Eventually([&] { return std::fabs(BusVolts() - 53.6) < 0.05; }, 60000, 50)) << BusVolts();
    /* then to 54.5 V: reported in steps of at least the dead-band until it holds */
    m_unit.WriteFile("/dev/adc", AdcBlock(54.5));
    std::vector<float> reported;
    float fLast = AsFloat(pBus->u32Value);
    for (int i = 0; i < 200 && (reported.empty() || std::fabs(reported.back() - 54.5f) >= 0.05f); ++i) {
        const RtReport r = ReportWith(kSysId, kSigBus);
        ASSERT_TRUE(r.ok);
        const float f = AsFloat(r.Find(kSysId, kSigBus)->u32Value);
        EXPECT_GE(std::fabs(f - fLast), 0.2f - 1e-4f) << "a change within the dead-band was reported: " << fLast << " -> " << f;
        reported.push_back(f);
        fLast = f;
        Ack(0);
    }
    ASSERT_FALSE(reported.empty());
    EXPECT_NEAR(54.5, reported.back(), 0.05);
    EXPECT_GE(reported.front(), 53.7f - 1e-4f) << "the first report after 53.6 V was read";

    /* over a restart: the list holds the static signals and then the defined one, the current values too */
    ASSERT_TRUE(m_nms.Restart());
    const NmsFrameView list = m_nms.Ask(kCmdList, {0x00, 0x01});
    ASSERT_TRUE(list.ok);
    NmsBytes expected = {0, 1, 0x00, 0x01, static_cast<u8>(kSysStatic.size() + 1)};
    for (u16 u16Sig : kSysStatic) {
        Be16(expected, u16Sig);
    }
    Be16(expected, kSigAmbient);
    EXPECT_EQ(expected, list.data);
    const NmsFrameView values = m_nms.Ask(kCmdValues);
    ASSERT_TRUE(values.ok);
    ASSERT_GE(values.data.size(), 11u);
    EXPECT_EQ(0, values.data[0]);
    bool bAmbient = false;
    size_t at = 11;
    for (u8 e = 0; e < values.data[10] && at + 3 <= values.data.size(); ++e) {
        const u16 u16Equip = Be16At(values.data, at);
        const u8 n = values.data[at + 2];
        at += 3;
        for (u8 i = 0; i < n && at + 6 <= values.data.size(); ++i, at += 6) {
            bAmbient = bAmbient || (u16Equip == kSysId && Be16At(values.data, at) == kSigAmbient);
        }
    }
    EXPECT_EQ(values.data.size(), at) << "values that fill the answer";
    EXPECT_TRUE(bAmbient) << "the defined subscription's current value";

    /* unsubscribed: the file is empty again */
    ASSERT_EQ(NmsBytes{0}, m_nms.Ask(kCmdSubscribe, SubscribeRequest(kSysId, {{kSigAmbient, 1}}, 0)).data);
    EXPECT_TRUE(m_unit.ReadFile(kDefFile) == FreshDefFile()) << "the only record removed";
    const std::string log = m_unit.ReadFile(bintest::kUserLog);
    EXPECT_NE(std::string::npos, log.find("Sig subscribe"));
    EXPECT_NE(std::string::npos, log.find("Realtime mointor"));
}

}  // namespace
