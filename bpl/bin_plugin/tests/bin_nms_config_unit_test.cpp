/*
 * The NMS's configuration service end to end (the set-up of bin_nms_unit.h):
 * sitectl on a fresh board at a high time scale, the NMS over TLS through
 * openssl s_server. The NMS reads the system's configuration items, sets
 * one (the operation log holds the NMS user's record, the change comes back
 * as a change report), is refused an out-of-range value and a wrong type,
 * makes the unit add and remove its diesel generator by a setting (the
 * equipment reports and the relations), and reads the change counter before
 * and after a restart.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "bin_nms_unit.h"
#include "eventually.h"

namespace {

using bintest::EquipKey;
using bintest::NmsBytes;
using bintest::NmsFrameView;
using bintest::Be16;
using bintest::Be16At;
using bintest::Be32At;
using bintest::NmsUnit;

/* The configuration commands of the NMS. */
constexpr u16 kCmdQuery = bintest::kNmsCfgQuery;
constexpr u16 kCmdReport = 0x0305;
constexpr u16 kCmdSet = 0x0306;
constexpr u16 kCmdFixedA = 0x0309;
constexpr u16 kCmdAdded = 0x030A;
constexpr u16 kCmdFixedB = 0x030B;
constexpr u16 kCmdGone = 0x030C;
constexpr u16 kCmdRelations = 0x030D;
constexpr u16 kCmdCounter = 0x030E;

constexpr u16 kSystem = 0x8001;
constexpr u16 kBattGroup = 0x8004;
constexpr u16 kDieselType = 0x800E;
constexpr u16 kDieselId = 0x0501;
constexpr u16 kSigDcOv = 0x2111;        /* DC over-voltage threshold, float, 53..60, factory 58 */
constexpr u16 kSigNmsAddress = 0x2139;  /* the NMS's primary address */
constexpr u16 kSigSiteId = 0x2180;
constexpr u16 kSigDieselFunction = 0x2032;
/* NMS data types */
constexpr u8 kNmsU32 = 4;
constexpr u8 kNmsFloat = 7;
constexpr u8 kNmsText = 9;
constexpr u8 kNmsIpv4 = 10;

NmsBytes FloatBe(float f)
{
    u32 u32 = 0;
    memcpy(&u32, &f, 4);
    return {static_cast<u8>(u32 >> 24), static_cast<u8>(u32 >> 16), static_cast<u8>(u32 >> 8), static_cast<u8>(u32)};
}

/* {type, id} and a list of items {signal, NMS data type, length, value}. */
struct Item {
    u16 u16Sig;
    u8 u8Type;
    NmsBytes value;
};
NmsBytes SetRequest(u16 u16Type, u16 u16Id, const std::vector<Item> &items)
{
    NmsBytes b = EquipKey(u16Type, u16Id);
    b.push_back(static_cast<u8>(items.size()));
    for (const Item &i : items) {
        Be16(b, i.u16Sig);
        b.push_back(i.u8Type);
        Be16(b, static_cast<u16>(i.value.size()));
        b.insert(b.end(), i.value.begin(), i.value.end());
    }
    return b;
}
/* The items of a query answer {0, type, id, n, items} or of a change report {type, id, n, items}; false when they
 * do not fill the frame exactly. */
bool ParseItems(const NmsBytes &data, size_t uAt, std::map<u16, Item> *pItems)
{
    if (data.size() < uAt + 1) {
        return false;
    }
    const u8 n = data[uAt++];
    for (u8 i = 0; i < n; ++i) {
        if (data.size() < uAt + 5) {
            return false;
        }
        Item item{Be16At(data, uAt), data[uAt + 2], {}};
        const u16 u16Len = Be16At(data, uAt + 3);
        uAt += 5;
        if (data.size() < uAt + u16Len) {
            return false;
        }
        item.value.assign(data.begin() + static_cast<long>(uAt), data.begin() + static_cast<long>(uAt + u16Len));
        uAt += u16Len;
        (*pItems)[item.u16Sig] = item;
    }
    return uAt == data.size();
}

u32 CounterInFile(const std::string &file)
{
    u32 u32 = 0;
    if (file.size() >= 30) {
        memcpy(&u32, file.data() + 26, 4);
    }
    return u32;
}

class NmsConfigUnit : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(NmsUnit::EnterNetwork()); }
    void SetUp() override { ASSERT_TRUE(m_nms.Up()); }

    /* The system's configuration as the NMS reads it. */
    std::map<u16, Item> QuerySystem()
    {
        std::map<u16, Item> items;
        const NmsFrameView a = m_nms.Ask(kCmdQuery, EquipKey(kSystem, 1));
        EXPECT_TRUE(a.ok) << "no answer to the configuration query\n" << m_nms.Unit().RunLog();
        if (a.ok) {
            EXPECT_EQ((NmsBytes{0, 0x80, 0x01, 0x00, 0x01}), NmsBytes(a.data.begin(), a.data.begin() + 5));
            EXPECT_TRUE(ParseItems(a.data, 5, &items)) << "items that fill the answer";
        }
        return items;
    }
    u32 Counter()
    {
        const NmsFrameView a = m_nms.Ask(kCmdCounter);
        EXPECT_TRUE(a.ok && a.data.size() == 5 && a.data[0] == 0) << "the change counter's answer";
        return (a.ok && a.data.size() == 5) ? Be32At(a.data, 1) : 0;
    }
    /* Whether the settings file comes to hold the counter: it is stored just after its answer is sent. */
    bool StoredCounterBecomes(u32 u32Count)
    {
        return zevtest::Eventually(
            [&] { return CounterInFile(m_unit.ReadFile(bintest::kBinSettingsFile)) == u32Count; }, 30000, 10);
    }
    /* The change reports queued, taken out: how many came, and how many of them report the signal. */
    size_t TakeReports(u16 u16Sig, size_t *puOfSig)
    {
        size_t n = 0;
        *puOfSig = 0;
        for (;;) {
            const NmsFrameView f = m_nms.Take([](const NmsFrameView &v) { return v.u16Cmd == kCmdReport; }, 0);
            if (!f.ok) {
                return n;
            }
            ++n;
            std::map<u16, Item> items;
            if (ParseItems(f.data, 4, &items) && items.count(u16Sig) != 0) {
                ++*puOfSig;
            }
        }
    }

    NmsUnit m_nms;
    zevtest::UnitRun &m_unit = m_nms.Unit();
};

TEST_F(NmsConfigUnit, ReadSetAndRefusalsWithTheirLogAndReport)
{
    /* the system's configuration items: every kept setting, in the NMS's data types and byte order */
    std::map<u16, Item> items = QuerySystem();
    ASSERT_EQ(1u, items.count(kSigDcOv));
    EXPECT_EQ(kNmsFloat, items[kSigDcOv].u8Type);
    EXPECT_EQ(FloatBe(58.0f), items[kSigDcOv].value) << "the factory value, big-endian";
    ASSERT_EQ(1u, items.count(kSigNmsAddress));
    EXPECT_EQ(kNmsIpv4, items[kSigNmsAddress].u8Type);
    EXPECT_EQ((NmsBytes{192, 168, 0, 10}), items[kSigNmsAddress].value);
    ASSERT_EQ(1u, items.count(kSigSiteId));
    EXPECT_EQ(kNmsText, items[kSigSiteId].u8Type);
    EXPECT_EQ(0u, items.count(0x2178)) << "a setting not kept in the settings file is no configuration item";
    EXPECT_EQ(0u, items.count(0x1101)) << "a sampled signal is none";

    /* a set: answered 0, the change reported, the value read back, the NMS user's record in the operation log */
    const NmsFrameView set = m_nms.Ask(kCmdSet, SetRequest(kSystem, 1, {{kSigDcOv, kNmsFloat, FloatBe(59.0f)}}));
    ASSERT_TRUE(set.ok) << m_unit.RunLog();
    EXPECT_EQ(NmsBytes{0}, set.data) << "every signal set";
    const NmsFrameView report = m_nms.FrameOf(kCmdReport);
    ASSERT_TRUE(report.ok) << "the change report\n" << m_unit.RunLog();
    std::map<u16, Item> reported;
    ASSERT_TRUE(ParseItems(report.data, 4, &reported));
    EXPECT_EQ(EquipKey(kSystem, 1), NmsBytes(report.data.begin(), report.data.begin() + 4));
    ASSERT_EQ(1u, reported.size());
    EXPECT_EQ(kNmsFloat, reported[kSigDcOv].u8Type);
    EXPECT_EQ(FloatBe(59.0f), reported[kSigDcOv].value);
    EXPECT_EQ(FloatBe(59.0f), QuerySystem()[kSigDcOv].value);
    /* the user log: 8-byte head, entries {u32 time; char name[20]; text[80]; u8 channel; 3 spare}, the text
     * {u8 kind 0; u16 type; u16 equipment; u16 signal; the value as the unit holds it} */
    const std::string record = std::string("\x00\x01\x80\x01\x00\x11\x21", 7);
    std::string log;
    EXPECT_TRUE(zevtest::Eventually(
        [&] {
            log = m_unit.ReadFile(bintest::kUserLog);
            return log.find(record) != std::string::npos;
        },
        30000, 20))
        << "the set's record in the operation log";
    unsigned uEntries = 0;
    for (size_t at = 8; at + 108 <= log.size(); at += 108) {
        if (log.compare(at + 24, record.size(), record) != 0) {
            continue;
        }
        ++uEntries;
        EXPECT_EQ(std::string("vxrdkohrs") + std::string(11, '\0'), log.substr(at + 4, 20)) << "the NMS's user";
        EXPECT_EQ(3, log[at + 104]) << "the NMS's channel";
        float fValue = 0;
        memcpy(&fValue, log.data() + at + 24 + record.size(), 4);
        EXPECT_EQ(59.0f, fValue);
    }
    EXPECT_EQ(1u, uEntries);

    /* refusals: a value out of range (reason 33, the signal's failure logged), an id of another type (16) */
    const size_t uLogFrom = m_unit.RunLog().size();
    const NmsFrameView high = m_nms.Ask(kCmdSet, SetRequest(kSystem, 1, {{kSigDcOv, kNmsFloat, FloatBe(61.0f)}}));
    ASSERT_TRUE(high.ok);
    EXPECT_EQ((NmsBytes{255, 1, 0x21, 0x11, 33}), high.data);
    EXPECT_TRUE(m_unit.WaitForInRunLog("set sig e:0x8001,q:0x1,s:0x2111", uLogFrom, 30000));
    const NmsFrameView other = m_nms.Ask(kCmdSet, SetRequest(kBattGroup, 1, {{kSigDcOv, kNmsFloat, FloatBe(59.5f)},
                                                                            {kSigSiteId, kNmsText, {'x'}}}));
    ASSERT_TRUE(other.ok);
    EXPECT_EQ((NmsBytes{255, 2, 0xFF, 0xFF, 16, 0xFF, 0xFF, 16}), other.data);
    EXPECT_EQ(FloatBe(59.0f), QuerySystem()[kSigDcOv].value) << "nothing refused was set";

    /* the answers of fixed form */
    EXPECT_EQ((NmsBytes{2, 0xFF, 0xFF}), m_nms.Ask(kCmdFixedA).data);
    EXPECT_EQ(NmsBytes{2}, m_nms.Ask(kCmdFixedB).data);
}

TEST_F(NmsConfigUnit, EquipmentAddedAndRemovedByASettingAndTheCounterOverARestart)
{
    /* the start's equipment made first (the battery string comes some time after its group): then the
     * only addition is the test's own */
    ASSERT_TRUE(m_nms.WaitForEquipment(0x8005, 5)) << m_nms.Unit().RunLog();
    m_nms.Drain();
    const u32 u32Before = Counter();
    /* the diesel generator function on: the unit makes the diesel generator's equipment */
    ASSERT_EQ(NmsBytes{0}, m_nms.Ask(kCmdSet, SetRequest(kSystem, 1, {{kSigDieselFunction, kNmsU32, {0, 0, 0, 1}}})).data);
    const NmsFrameView added = m_nms.FrameOf(kCmdAdded);
    ASSERT_TRUE(added.ok) << m_unit.RunLog();
    EXPECT_EQ(EquipKey(kDieselType, kDieselId), added.data);
    /* the NMS's relation list holds it, and the system */
    const NmsFrameView rel = m_nms.Ask(kCmdRelations);
    ASSERT_TRUE(rel.ok);
    ASSERT_GE(rel.data.size(), 3u);
    EXPECT_EQ(0, rel.data[0]);
    const u16 u16N = Be16At(rel.data, 1);
    ASSERT_EQ(3u + 6u * u16N, rel.data.size());
    std::map<u16, u16> types;
    for (u16 i = 0; i < u16N; ++i) {
        types[Be16At(rel.data, 5 + 6 * i)] = Be16At(rel.data, 3 + 6 * i);
    }
    EXPECT_EQ(kDieselType, types[kDieselId]);
    EXPECT_EQ(kSystem, types[1]);
    EXPECT_EQ(kBattGroup, types[4]);
    /* off again: the equipment goes */
    ASSERT_EQ(NmsBytes{0}, m_nms.Ask(kCmdSet, SetRequest(kSystem, 1, {{kSigDieselFunction, kNmsU32, {0, 0, 0, 0}}})).data);
    const NmsFrameView gone = m_nms.FrameOf(kCmdGone);
    ASSERT_TRUE(gone.ok) << m_unit.RunLog();
    EXPECT_EQ((NmsBytes{0x05, 0x01}), gone.data);

    /* the counter: one for each change report and each equipment change; stored when it is asked */
    const u32 u32After = Counter();
    size_t uOfFunction = 0;
    const size_t uReports = TakeReports(kSigDieselFunction, &uOfFunction);
    EXPECT_EQ(2u, uOfFunction) << "the function's two changes reported";
    EXPECT_GE(u32After, u32Before + uOfFunction + 2);
    EXPECT_LE(u32After, u32Before + uReports + 2) << "no more than the reports that came and the two changes";
    EXPECT_TRUE(StoredCounterBecomes(u32After)) << CounterInFile(m_unit.ReadFile(bintest::kBinSettingsFile));
    ASSERT_TRUE(m_nms.Restart());
    const u32 u32Restarted = Counter();
    EXPECT_GE(u32Restarted, u32After + 1) << "the stored count and one for the start";
    EXPECT_TRUE(StoredCounterBecomes(u32Restarted)) << CounterInFile(m_unit.ReadFile(bintest::kBinSettingsFile));
}

}  // namespace
