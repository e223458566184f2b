/*
 * The plug-ins' signal manager: subscriptions per type with repeats kept,
 * reports into every binding of a signal, items skipped by their length,
 * set requests per binding, the entry capacity (a full entry refuses without
 * a reboot, a repeated binding is kept once) and removal. Module 1 is a queue
 * the test reads.
 */
#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "board_fixture.h"
#include "bpl_signal_manager.h"
#include "bytes.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "messages.h"
#include "msg_manager.h"
#include "qta.h"
#include "run_log.h"

namespace {

using zevtest::Bytes;
using zevtest::PutU16;
using zevtest::PutU32;
using zevtest::RunLog;

// One value as a device received it. The device is kept only as an address to compare with, never
// used to reach the object.
struct Delivery {
    const void *pDevice;
    u16 u16Index;
    u32 u32Value;
};

// Filled by all recording devices in the order the values arrive, so a test can check order as
// well as content. A test that counts a second round clears it first.
std::vector<Delivery> g_deliveries;

/* A device that records what reaches it. */
class RecordingDevice : public CBplDeviceInterface {
public:
    // The count is set here because the tests bind a device without calling its Init. InsertDevice
    // reads it through GetSignalCount, and a device with 0 signals is refused.
    explicit RecordingDevice(u16 u16Signals) { m_u16SignalCount = u16Signals; }
    u16 Init(CBplSignalManager *) override { return 0; }
    void Run() override {}
    u16 OnSignal(u16 u16Index, const void *pValue) override
    {
        u32 u32Value = 0;
        // Reads four bytes whatever length the report gave, so it relies on the manager having
        // filled a shorter value up to four.
        memcpy(&u32Value, pValue, 4);
        g_deliveries.push_back({this, u16Index, u32Value});
        return 0;
    }
    // Sets the protected pointer from outside. The base destructor only compares it with null and
    // frees nothing, so memory that is not from the heap may be passed.
    void LeaveBuffer(u32 *pu32Values) { m_pu32Values = pu32Values; }
};

/* kind, local index, type, signal: the heater kind (1) sees two heater
 * signals and the summary's; kind 3 repeats 0x2013 under two indices. */
const EmSigSubscribeRow kRows[] = {
    {1, 0, 0x8020, 0x2119},
    {1, 1, 0x8020, 0x1001},
    {1, 2, 0x800B, 0x2101},
    {3, 0, 0x8009, 0x2013},
    {3, 1, 0x8009, 0x2014},
    {3, 2, 0x8009, 0x2013},
    {0, 0, 0x8001, 0x1160},   /* type not in the list: never subscribed or bound */
    {1, 3, 0x8020, 0x2120},
};
// The order matters: requests go out in it and TypeSlots() is indexed by it, so 0x8020 is slot 0
// and 0x8009 slot 2.
const u16 kTypes[] = {0x8020, 0x800B, 0x8009};
const u16 kRowCount = static_cast<u16>(sizeof(kRows) / sizeof(kRows[0]));

// Gives module 1 a task id to register with. It handles no message, so what is posted to module 1
// stays queued until Drain reads it.
void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        QTA_TaskDelay(100000);
    }
}

struct Item {
    u16 u16SigId;
    Bytes value;
};

// Builds a 0x20A payload: equipment id, item count, then per item its signal id, value length and
// value bytes. One item with a 4-byte value gives 2 + 2 + 2 + 2 + 4 = 12 bytes. Count and lengths
// come from the real sizes, so a malformed report has to be made by changing the result.
Bytes Report(u16 u16EquipId, const std::vector<Item> &items)
{
    Bytes out;
    PutU16(out, u16EquipId);
    PutU16(out, static_cast<u16>(items.size()));
    for (const Item &it : items) {
        PutU16(out, it.u16SigId);
        PutU16(out, static_cast<u16>(it.value.size()));
        out.insert(out.end(), it.value.begin(), it.value.end());
    }
    return out;
}

Bytes U32Bytes(u32 u32Value)
{
    Bytes b;
    PutU32(b, u32Value);
    return b;
}

// Each test gets a new fixture object and with it an empty signal manager, while the task and the
// memory handle made in SetUp serve all the tests.
class BplSignalTest : public zevtest::BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        ASSERT_TRUE(zevtest::OpenRunLog(1, 0x100000));
        ASSERT_EQ(0u, IVRA_MsgManagerInit());
        // Static because SetUp runs before every test and the task must be created only once; 0
        // means not created yet.
        static u32 s_u32Idle = 0;
        if (s_u32Idle == 0) {
            ASSERT_EQ(0u, QTA_TaskCreate("BPLIDLE", &s_u32Idle, IdleTask, 20, 0, 0, nullptr));
        }
        ASSERT_EQ(0u, IVRA_MsgModuleReg(IVRA_MODULE_EQUIP_MANAGER, s_u32Idle, 0x1, 64));
        static u32 s_u32Mem = 0;
        if (s_u32Mem == 0) {
            ASSERT_EQ(QTA_OK, QTA_HandleInitialize("BplSigTest", &s_u32Mem));
        }
        m_u32Mem = s_u32Mem;
        g_deliveries.clear();
    }
    // Takes what is still queued off module 1 before the board goes down, and drops the records,
    // whose device addresses belong to objects of the finished test.
    void TearDown() override
    {
        (void)Drain();
        g_deliveries.clear();
        BoardTest::TearDown();
    }

    // Init also sends the subscriptions, so three 0x10B messages are queued afterwards. Tests that
    // look at set requests drain them first.
    u16 InitTable()
    {
        return m_signals.Init(3, kTypes, kRowCount, kRows, IVRA_MODULE_TEMP_CTL, m_u32Mem);
    }

    std::vector<zevtest::Reply> Drain() { return zevtest::DrainMessages(IVRA_MODULE_EQUIP_MANAGER, 0); }

    // Calls the manager directly instead of going through a queue. OnSigReport gives 0 for
    // malformed reports too, so the tests judge by the deliveries. The message stays the caller's
    // and is freed here.
    void Deliver(const Bytes &payload)
    {
        MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_SIG_REPORT, 0,
                                        static_cast<u16>(payload.size()));
        ASSERT_NE(nullptr, pstMsg);
        memcpy(IVRA_MsgPayload(pstMsg), payload.data(), payload.size());
        EXPECT_EQ(0u, m_signals.OnSigReport(pstMsg));
        IVRA_MsgFree(pstMsg);
    }

    // Gives 0 both for a missing entry and for one without bindings; FindEquipEntry tells the two
    // apart.
    u16 Used(u16 u16EquipId)
    {
        BplEquipEntry *pstEntry = m_signals.FindEquipEntry(u16EquipId);
        return pstEntry == nullptr ? 0 : pstEntry->u16Used;
    }

    u32 m_u32Mem = 0;
    CBplSignalManager m_signals;
};

Bytes Str2Bytes(const std::string &s) { return Bytes(s.begin(), s.end()); }

TEST_F(BplSignalTest, SubscribesEveryTypeInOrderWithRepeatsKept)
{
    ASSERT_EQ(0u, InitTable());
    std::vector<zevtest::Reply> sent = Drain();
    ASSERT_EQ(3u, sent.size()) << "one request per listed type; 0x8001 is not listed";
    // Type, count, then the signals in row order, low byte first. Type 0x8020 collects the first,
    // second and last row of the table: 0x2119, 0x1001 and 0x2120.
    const std::vector<Bytes> kExpected = {
        {0x20, 0x80, 3, 0, 0x19, 0x21, 0x01, 0x10, 0x20, 0x21},
        {0x0B, 0x80, 1, 0, 0x01, 0x21},
        {0x09, 0x80, 3, 0, 0x13, 0x20, 0x14, 0x20, 0x13, 0x20},
    };
    for (size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(IVRA_MSG_EQ_REG_TYPE_SIG, sent[i].type);
        EXPECT_EQ(IVRA_MODULE_TEMP_CTL, sent[i].src);
        EXPECT_EQ(kExpected[i], Str2Bytes(sent[i].payload)) << i;
    }
    EXPECT_EQ(3, m_signals.TypeSlots()[0].u16Capacity);
    EXPECT_EQ(1, m_signals.TypeSlots()[1].u16Capacity);
    EXPECT_EQ(3, m_signals.TypeSlots()[2].u16Capacity);
    /* sending again gives the same requests */
    ASSERT_EQ(0u, m_signals.SendSubscriptions());
    EXPECT_EQ(3u, Drain().size());
}

TEST_F(BplSignalTest, BadArgumentsAreRefused)
{
    EXPECT_EQ(1u, m_signals.Init(0, kTypes, kRowCount, kRows, IVRA_MODULE_TEMP_CTL, m_u32Mem));
    EXPECT_EQ(1u, m_signals.Init(3, nullptr, kRowCount, kRows, IVRA_MODULE_TEMP_CTL, m_u32Mem));
    EXPECT_EQ(1u, m_signals.Init(3, kTypes, 0, kRows, IVRA_MODULE_TEMP_CTL, m_u32Mem));
    EXPECT_EQ(1u, m_signals.Init(3, kTypes, kRowCount, nullptr, IVRA_MODULE_TEMP_CTL, m_u32Mem));
    EXPECT_TRUE(Drain().empty());
    // A refused Init leaves the module id from the constructor in place; the temperature control's
    // id passed above was not taken over.
    EXPECT_EQ(22, m_signals.ModuleId());
}

TEST_F(BplSignalTest, ASignalUnderTwoIndicesReachesBothAndUnboundItemsAreSkippedByLength)
{
    ASSERT_EQ(0u, InitTable());
    RecordingDevice aircon(3);
    // The three rows of kind 3 for 0x8009 become three bindings, which fills the entry's capacity
    // of 3.
    ASSERT_EQ(0u, m_signals.InsertDevice(0x8009, 40, 3, &aircon));
    EXPECT_EQ(3, Used(40));
    /* an unbound item of 6 bytes, a 2-byte value, the repeated signal */
    Deliver(Report(40, {{0x7777, {1, 2, 3, 4, 5, 6}}, {0x2014, {0x34, 0x12}}, {0x2013, U32Bytes(0x41200000)}}));
    // No delivery for 0x7777, one for 0x2014 and two for 0x2013. They follow the item order of the
    // report, and within one item the order of the bindings.
    ASSERT_EQ(3u, g_deliveries.size());
    EXPECT_EQ(1, g_deliveries[0].u16Index);
    EXPECT_EQ(0x1234u, g_deliveries[0].u32Value) << "a shorter value arrives zero-filled";
    EXPECT_EQ(0, g_deliveries[1].u16Index);
    EXPECT_EQ(2, g_deliveries[2].u16Index);
    EXPECT_EQ(0x41200000u, g_deliveries[1].u32Value);
    EXPECT_EQ(0x41200000u, g_deliveries[2].u32Value);
    /* an equipment without an entry reaches nobody */
    g_deliveries.clear();
    Deliver(Report(41, {{0x2013, U32Bytes(1)}}));
    EXPECT_TRUE(g_deliveries.empty());
}

TEST_F(BplSignalTest, AReportReachingPastItsLengthChangesNothing)
{
    ASSERT_EQ(0u, InitTable());
    RecordingDevice aircon(3);
    ASSERT_EQ(0u, m_signals.InsertDevice(0x8009, 40, 3, &aircon));
    // 4 + 2 * (4 + 4) = 20 bytes. The count is at offset 2 and the first item's length at offset
    // 6, the places changed below. With the last byte cut off, the first item is still whole, yet
    // it must not be delivered: the check covers the whole report before any value goes out.
    const Bytes kWhole = Report(40, {{0x2014, U32Bytes(5)}, {0x2013, U32Bytes(6)}});
    const std::vector<Bytes> kBad = {
        Bytes(kWhole.begin(), kWhole.end() - 1),   /* last value cut short */
        Bytes(kWhole.begin(), kWhole.begin() + 3), /* no count */
        Bytes(kWhole.begin(), kWhole.begin() + 6), /* item head cut */
        [&] { Bytes b = kWhole; b[2] = 3; return b; }(),   /* one item more than there are */
        [&] { Bytes b = kWhole; b[6] = 0xFF; b[7] = 0xFF; return b; }(),   /* a length past the end */
    };
    for (size_t i = 0; i < kBad.size(); ++i) {
        Deliver(kBad[i]);
        EXPECT_TRUE(g_deliveries.empty()) << i;
    }
    // The control case: the intact report delivers 0x2014 once and 0x2013 twice, so the silence
    // above was not due to a missing binding.
    Deliver(kWhole);
    EXPECT_EQ(3u, g_deliveries.size());
}

TEST_F(BplSignalTest, BindingOrderAcrossEquipmentAndSetSignalPerBinding)
{
    ASSERT_EQ(0u, InitTable());
    (void)Drain();
    // Kind 1 has rows under two types, so the device needs both equipment instances to receive all
    // of its indices 0 to 3.
    RecordingDevice heater(4);
    ASSERT_EQ(0u, m_signals.InsertDevice(0x8020, 557, 1, &heater));
    ASSERT_EQ(0u, m_signals.InsertDevice(0x800B, 555, 1, &heater));
    EXPECT_EQ(3, Used(557)) << "indices 0, 1 and 3 of the heater's rows";
    EXPECT_EQ(1, Used(555)) << "index 2 from the summary";
    Deliver(Report(555, {{0x2101, U32Bytes(7)}}));
    ASSERT_EQ(1u, g_deliveries.size());
    EXPECT_EQ(2, g_deliveries[0].u16Index);

    u32 u32Value = 0x11223344u;
    EXPECT_EQ(0u, m_signals.SetSignal(&heater, 0, &u32Value));
    std::vector<zevtest::Reply> sent = Drain();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(IVRA_MSG_EQ_SET_SIG, sent[0].type);
    // Equipment 557 (0x022D), one item, signal 0x2119, length 4, then the value, all low byte
    // first.
    const Bytes kSet = {0x2D, 0x02, 1, 0, 0x19, 0x21, 4, 0, 0x44, 0x33, 0x22, 0x11};
    EXPECT_EQ(kSet, Str2Bytes(sent[0].payload));
    /* an index without a binding sends nothing */
    EXPECT_EQ(0u, m_signals.SetSignal(&heater, 9, &u32Value));
    EXPECT_TRUE(Drain().empty());
}

TEST_F(BplSignalTest, OneIndexBoundToTwoEquipmentSendsTwoRequestsInListOrder)
{
    ASSERT_EQ(0u, InitTable());
    (void)Drain();
    RecordingDevice aircon(3);
    ASSERT_EQ(0u, m_signals.InsertDevice(0x8009, 40, 3, &aircon));
    ASSERT_EQ(0u, m_signals.InsertDevice(0x8009, 41, 3, &aircon));
    u32 u32Value = 1;
    EXPECT_EQ(0u, m_signals.SetSignal(&aircon, 1, &u32Value));
    std::vector<zevtest::Reply> sent = Drain();
    ASSERT_EQ(2u, sent.size());
    // In a set request the equipment id is at offset 0, the count at 2 and the signal id at 4.
    EXPECT_EQ(41, zevtest::U16At(sent[0].payload, 0)) << "the newest entry heads its type's list";
    EXPECT_EQ(40, zevtest::U16At(sent[1].payload, 0));
    EXPECT_EQ(0x2014, zevtest::U16At(sent[0].payload, 4));
}

TEST_F(BplSignalTest, ARepeatedBindingIsKeptOnceAndAFullEntryRefusesWithoutReboot)
{
    ASSERT_EQ(0u, InitTable());
    RecordingDevice first(3), second(3);
    ASSERT_EQ(0u, m_signals.InsertDevice(0x8009, 40, 3, &first));
    EXPECT_NE(std::string::npos, RunLog().find("SigIdxReachMax")) << "two of three slots used";
    // The entry is already full here, so the repeat must be recognised before the capacity counts;
    // otherwise this call would log the ASSERT line.
    ASSERT_EQ(0u, m_signals.InsertDevice(0x8009, 40, 3, &first));
    EXPECT_EQ(3, Used(40)) << "the same equipment reported again adds nothing";
    EXPECT_EQ(std::string::npos, RunLog().find("ASSERT!"));

    // The result is 0 although nothing is bound; only the log and the unchanged count show the
    // refusal.
    ASSERT_EQ(0u, m_signals.InsertDevice(0x8009, 40, 3, &second));
    char szAssert[96];
    // Equipment 40 prints as 0x28, and 0x2013 is the first row that finds no slot. The device
    // appears as the low 32 bits of its base class address, hence the two casts.
    snprintf(szAssert, sizeof(szAssert), "ASSERT! 0x8009 0x28 0x3 %#x 0x2013 3",
             static_cast<unsigned>(reinterpret_cast<uintptr_t>(static_cast<CBplDeviceInterface *>(&second))));
    EXPECT_NE(std::string::npos, RunLog().find(szAssert)) << RunLog();
    EXPECT_EQ(std::string::npos, RunLog().find("Reboot")) << "the unit keeps running";
    EXPECT_EQ(3, Used(40));
    Deliver(Report(40, {{0x2014, U32Bytes(9)}}));
    ASSERT_EQ(1u, g_deliveries.size());
    EXPECT_EQ(&first, g_deliveries[0].pDevice);
}

TEST_F(BplSignalTest, RemovalFreesTheEntryAndTheDevicesBindingsElsewhere)
{
    ASSERT_EQ(0u, InitTable());
    RecordingDevice heater(4), other(4);
    ASSERT_EQ(0u, m_signals.InsertDevice(0x8020, 557, 1, &heater));
    ASSERT_EQ(0u, m_signals.InsertDevice(0x800B, 555, 1, &other));
    // The entry goes together with the binding of the other device, although the heater is the one
    // passed. 1 is the normal result here.
    ASSERT_EQ(1u, m_signals.RemoveDevice(0x800B, 555, &heater)) << "the summary's entry goes";
    EXPECT_EQ(nullptr, m_signals.FindEquipEntry(555));
    ASSERT_EQ(0u, m_signals.InsertDevice(0x800B, 555, 1, &other));
    // Type 0x800B has one row and so a capacity of 1, already taken. The heater gets no binding,
    // though the call returns 0.
    ASSERT_EQ(0u, m_signals.InsertDevice(0x800B, 555, 1, &heater));
    /* an equipment id without an entry: the device's bindings elsewhere still go */
    EXPECT_EQ(1u, m_signals.RemoveDevice(0x8020, 999, &heater));
    EXPECT_EQ(0, Used(557));
    ASSERT_EQ(1, Used(555));
    EXPECT_EQ(&other, CBplSignalManager::Bindings(m_signals.FindEquipEntry(555))[0].pDevice);
    // Entry 557 itself stays in the list with no bindings, so it can still be looked up and its
    // first slot read.
    EXPECT_EQ(nullptr, CBplSignalManager::Bindings(m_signals.FindEquipEntry(557))[0].pDevice) << "freed slots are zero";
}

TEST_F(BplSignalTest, RefusedInsertionsAndErrorAnswersAreLogged)
{
    ASSERT_EQ(0u, InitTable());
    RecordingDevice none(0), system(2);
    EXPECT_EQ(1u, m_signals.InsertDevice(0x8020, 557, 1, &none));
    EXPECT_NE(std::string::npos, RunLog().find("DeviceSignal err"));
    // 0x8001 has a row in the table but is not among the listed types, so it has no slot to hold
    // an entry.
    EXPECT_EQ(1u, m_signals.InsertDevice(0x8001, 1, 0, &system));
    EXPECT_NE(std::string::npos, RunLog().find("Err type 0x8001"));
    EXPECT_NE(std::string::npos, RunLog().find("Insert error"));
    EXPECT_EQ(nullptr, m_signals.FindEquipEntry(1));

    MsgHead *pstAnswer = IVRA_MsgAlloc(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_REG_TYPE_SIG, 0, 2);
    ASSERT_NE(nullptr, pstAnswer);
    IVRA_MsgPayload(pstAnswer)[0] = 0;
    IVRA_MsgPayload(pstAnswer)[1] = 0;
    // The good answer comes first because the log keeps its lines: after the bad one, the text
    // could no longer be absent.
    EXPECT_EQ(0u, m_signals.CheckRegAnswer(pstAnswer));
    EXPECT_EQ(std::string::npos, RunLog().find("Sig reg err"));
    IVRA_MsgPayload(pstAnswer)[0] = 5;
    EXPECT_EQ(5u, m_signals.CheckRegAnswer(pstAnswer));
    EXPECT_NE(std::string::npos, RunLog().find("Sig reg err"));
    IVRA_MsgFree(pstAnswer);
}

TEST_F(BplSignalTest, ADeviceDestroyedWithItsBufferIsReported)
{
    static u32 s_au32Values[2];
    {
        // The inner block ends the device's life, so its destructor has logged before the log is
        // read.
        RecordingDevice leaky(2);
        leaky.LeaveBuffer(s_au32Values);
    }
    EXPECT_NE(std::string::npos, RunLog().find("Buff leak err"));
}

}  // namespace
