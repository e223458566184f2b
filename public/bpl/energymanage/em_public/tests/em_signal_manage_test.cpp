/*
 * The signal manager with the product's subscription table: capacities and
 * the ten subscriptions, reports into the cells of bound managers, set
 * requests for a manager's cells, and the binding and removal of managers.
 * Module 1 is a queue the test reads.
 */
#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "board_fixture.h"
#include "em_public.h"
#include "em_signal_manage.h"
#include "ivra_em_rows.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "msg_manager.h"
#include "qta.h"
#include "run_log.h"

namespace {

using zevtest::RunLog;

// One call of OnSignal. pManager serves only for comparing addresses.
struct Delivery {
    const void *pManager;
    u16 u16Index;
    u32 u32Value;
};

// Shared by the managers of a test, so the order of entries is the order of delivery across them.
// It is emptied before and after each test because the entries point to locals of the test body.
std::vector<Delivery> g_deliveries;

class CellManager : public CEMDeviceInterface {
public:
    // The count has to be set before subscribing: SubscribeDevice refuses a manager with 0 cells.
    explicit CellManager(u16 u16Cells) { m_u16CellCount = u16Cells; }
    u32 Init(CEMSignalManager *, const EmDeviceCfg *) override { return 0; }
    void Run() override {}
    u32 OnSignal(u16 u16Index, const void *pValue) override
    {
        u32 u32Value = 0;
        // The value arrives as untyped bytes, and copying avoids any alignment requirement. Four
        // bytes are read, so a signal that reaches a cell here must carry at least that many.
        memcpy(&u32Value, pValue, 4);
        g_deliveries.push_back({this, u16Index, u32Value});
        return 0;
    }
};

struct Sent {
    u16 u16Src;
    u16 u16Type;
    std::vector<u8> payload;
};

// Exists to give the module registration a task id. The test reads the queue itself, so this task
// just sleeps and must not return.
void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        QTA_TaskDelay(100000);
    }
}

/* One 0x20A payload: equipment id, then {signal id, length, value bytes}. */
struct Record {
    u16 u16SigId;
    std::vector<u8> value;
};

// Fields are little-endian, with the record count after the equipment id. Report(5, {{0x2300,
// U32Bytes(1)}}) gives 05 00, 01 00, then 00 23, 04 00, 01 00 00 00. The tests that damage a
// report rely on these offsets.
std::vector<u8> Report(u16 u16EquipId, const std::vector<Record> &records)
{
    std::vector<u8> out = {static_cast<u8>(u16EquipId), static_cast<u8>(u16EquipId >> 8),
                           static_cast<u8>(records.size()), static_cast<u8>(records.size() >> 8)};
    for (const Record &r : records) {
        out.push_back(static_cast<u8>(r.u16SigId));
        out.push_back(static_cast<u8>(r.u16SigId >> 8));
        out.push_back(static_cast<u8>(r.value.size()));
        out.push_back(static_cast<u8>(r.value.size() >> 8));
        out.insert(out.end(), r.value.begin(), r.value.end());
    }
    return out;
}

std::vector<u8> U32Bytes(u32 u32Value)
{
    return {static_cast<u8>(u32Value), static_cast<u8>(u32Value >> 8), static_cast<u8>(u32Value >> 16),
            static_cast<u8>(u32Value >> 24)};
}

// What the signal manager sends ends up in module 1's queue and is read with Drain. Reports go the
// other way through Deliver, which calls OnSigReport directly and bypasses the queue.
class EmSignalTest : public zevtest::BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        ASSERT_TRUE(zevtest::OpenRunLog(1, 0x100000));
        ASSERT_EQ(0u, IVRA_MsgManagerInit());
        // Static, so the task is created by the first test and its id reused by the later ones,
        // while the module is registered anew for each.
        static u32 s_u32Idle = 0;
        if (s_u32Idle == 0) {
            ASSERT_EQ(0u, QTA_TaskCreate("EMIDLE", &s_u32Idle, IdleTask, 20, 0, 0, nullptr));
        }
        ASSERT_EQ(0u, IVRA_MsgModuleReg(IVRA_MODULE_EQUIP_MANAGER, s_u32Idle, 0x1, 64));
        g_deliveries.clear();
    }
    void TearDown() override
    {
        (void)Drain();
        g_deliveries.clear();
        BoardTest::TearDown();
    }

    // A successful Init leaves ten subscription messages in module 1's queue. Tests that check
    // later traffic drain them first, or they would be counted with it.
    u16 InitProduct()
    {
        return m_signals.Init(IVRA_EM_TYPE_COUNT, g_au16EmTypes, IVRA_EM_ROW_COUNT, g_astEmSigRows,
                              IVRA_MODULE_ENERGY_MANAGE, EmPublic_MemHandle());
    }

    // The timeout of 0 makes the loop end once the queue is empty instead of waiting. The payload
    // is copied out before the message is freed, as the receiver has to free it.
    std::vector<Sent> Drain()
    {
        std::vector<Sent> out;
        MsgHead *pstMsg = nullptr;
        while (IVRA_MsgRecv(IVRA_MODULE_EQUIP_MANAGER, &pstMsg, 0) == 0) {
            const u8 *pu8 = IVRA_MsgPayload(pstMsg);
            out.push_back({pstMsg->u16SrcModule, pstMsg->u16MsgType, std::vector<u8>(pu8, pu8 + pstMsg->u16PayloadLen)});
            IVRA_MsgFree(pstMsg);
        }
        return out;
    }

    // The message is allocated and freed here, so OnSigReport must not free it. The result is
    // expected to be 0 even for the malformed reports: a rejected report shows only in the log and
    // in the absence of deliveries.
    void Deliver(const std::vector<u8> &payload)
    {
        MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_SIG_REPORT, 0,
                                        static_cast<u16>(payload.size()));
        ASSERT_NE(nullptr, pstMsg);
        memcpy(IVRA_MsgPayload(pstMsg), payload.data(), payload.size());
        EXPECT_EQ(0u, m_signals.OnSigReport(pstMsg));
        IVRA_MsgFree(pstMsg);
    }


    CEMSignalManager m_signals;
};

// Does no range check; callers assert the payload size first.
u16 GetU16(const std::vector<u8> &bytes, size_t uOffset) { return static_cast<u16>(bytes[uOffset] | (bytes[uOffset + 1] << 8)); }

// Index i pairs table entry, message and expectation, so the order of the types matters too. A
// payload is type, count and 2 bytes per id: 72 ids make 4 + 144 = 148 bytes. The capacity is a
// separate number and can exceed the id count, as 113 against 102 for 0x8001.
TEST_F(EmSignalTest, ProductTableGivesTheCapacitiesAndTenSubscriptions)
{
    ASSERT_EQ(0u, InitProduct());
    struct TypeCase {
        u16 u16Type, u16Capacity, u16N;
    };
    const TypeCase kTypes[] = {
        {0x8004, 234, 234}, {0x8018, 32, 32}, {0x8019, 14, 14}, {0x8001, 113, 102}, {0x8003, 55, 48},
        {0x8033, 144, 72},  {0x8021, 2, 2},   {0x800E, 22, 22}, {0x8051, 39, 31},   {0x9014, 21, 21},
    };
    ASSERT_EQ(10, m_signals.TypeCount());
    std::vector<Sent> sent = Drain();
    ASSERT_EQ(10u, sent.size());
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(kTypes[i].u16Type, m_signals.TypeEntries()[i].u16EquipType);
        EXPECT_EQ(kTypes[i].u16Capacity, m_signals.TypeEntries()[i].u16Capacity) << std::hex << kTypes[i].u16Type;
        EXPECT_EQ(IVRA_MODULE_ENERGY_MANAGE, sent[i].u16Src);
        EXPECT_EQ(IVRA_MSG_EQ_REG_TYPE_SIG, sent[i].u16Type);
        ASSERT_EQ(4u + 2u * kTypes[i].u16N, sent[i].payload.size()) << std::hex << kTypes[i].u16Type;
        EXPECT_EQ(kTypes[i].u16Type, GetU16(sent[i].payload, 0));
        EXPECT_EQ(kTypes[i].u16N, GetU16(sent[i].payload, 2));
    }
    EXPECT_EQ(148u, sent[5].payload.size()) << "0x8033 carries 72 ids";
    /* ids in table order: the air conditioner's two, the first e-fuse id */
    EXPECT_EQ(0x2235, GetU16(sent[6].payload, 4));
    EXPECT_EQ(0x2300, GetU16(sent[6].payload, 6));
    EXPECT_EQ(0x2002, GetU16(sent[5].payload, 4));
    EXPECT_EQ(0x200C, GetU16(sent[5].payload, 6));
}

// Each call spoils one argument and leaves the others valid, so each check is tested on its own.
// The single Drain at the end covers all four.
TEST_F(EmSignalTest, BadArgumentsSubscribeNothing)
{
    EXPECT_EQ(1u, m_signals.Init(0, g_au16EmTypes, IVRA_EM_ROW_COUNT, g_astEmSigRows, 22, EmPublic_MemHandle()));
    EXPECT_EQ(1u, m_signals.Init(10, nullptr, IVRA_EM_ROW_COUNT, g_astEmSigRows, 22, EmPublic_MemHandle()));
    EXPECT_EQ(1u, m_signals.Init(10, g_au16EmTypes, 0, g_astEmSigRows, 22, EmPublic_MemHandle()));
    EXPECT_EQ(1u, m_signals.Init(10, g_au16EmTypes, IVRA_EM_ROW_COUNT, nullptr, 22, EmPublic_MemHandle()));
    EXPECT_TRUE(Drain().empty());
}

TEST_F(EmSignalTest, ReportsReachTheBoundCellsAndSkipOtherRecords)
{
    ASSERT_EQ(0u, InitProduct());
    (void)Drain();
    CellManager aircon(2);
    ASSERT_EQ(0u, m_signals.SubscribeDevice(0x8021, 5, 12, &aircon));
    /* an equipment nobody is attached to: ignored */
    Deliver(Report(6, {{0x2300, U32Bytes(9)}}));
    EXPECT_TRUE(g_deliveries.empty());
    // Four records, two deliveries: 0x2300 goes to cell 1, 0x7777 is bound to nothing, the 6-byte
    // 0x2235 has the wrong length, and the 4-byte one goes to cell 0. A skipped record must still
    // be stepped over by its own length, or the last one would be misread. Deliveries follow the
    // record order, not the cell order.
    Deliver(Report(5, {{0x2300, U32Bytes(0x40200000)}, {0x7777, {1, 2}}, {0x2235, {9, 9, 9, 9, 9, 9}}, {0x2235, U32Bytes(3)}}));
    ASSERT_EQ(2u, g_deliveries.size());
    EXPECT_EQ(1, g_deliveries[0].u16Index);
    EXPECT_EQ(0x40200000u, g_deliveries[0].u32Value);
    EXPECT_EQ(0, g_deliveries[1].u16Index);
    EXPECT_EQ(3u, g_deliveries[1].u32Value);
}

// A report is taken whole or not at all. Several of these payloads begin with a valid record for
// cell 1, and even that one must not be delivered, so the lengths have to be checked before the
// first delivery.
TEST_F(EmSignalTest, InconsistentReportsChangeNothing)
{
    ASSERT_EQ(0u, InitProduct());
    (void)Drain();
    CellManager aircon(2);
    ASSERT_EQ(0u, m_signals.SubscribeDevice(0x8021, 5, 12, &aircon));
    std::vector<u8> good = Report(5, {{0x2300, U32Bytes(1)}, {0x2235, U32Bytes(2)}});
    std::vector<std::vector<u8>> bad = {
        {5, 0},                                            /* no count */
        std::vector<u8>(good.begin(), good.end() - 1),     /* last value cut */
        std::vector<u8>(good.begin(), good.begin() + 9),   /* second record cut */
    };
    std::vector<u8> overCount = good;
    // Low byte of the record count; two records follow.
    overCount[2] = 3;                                      /* more records than follow */
    bad.push_back(overCount);
    std::vector<u8> longLen = good;
    // Low byte of the first record's length, after the 4-byte header and the 2-byte signal id.
    longLen[6] = 200;                                      /* a length past the end */
    bad.push_back(longLen);
    for (const std::vector<u8> &payload : bad) {
        Deliver(payload);
    }
    EXPECT_TRUE(g_deliveries.empty());
    EXPECT_NE(std::string::npos, RunLog().find("!"));
}

// Both managers attach to equipment 1; the third argument, 6 or 15, selects which table rows are
// bound, so the same signal lands in different cells.
TEST_F(EmSignalTest, OneSignalReachesTwoManagersInBindingOrder)
{
    ASSERT_EQ(0u, InitProduct());
    (void)Drain();
    CellManager load(81), efuse(141);
    ASSERT_EQ(0u, m_signals.SubscribeDevice(0x8001, 1, 6, &load));
    ASSERT_EQ(0u, m_signals.SubscribeDevice(0x8001, 1, 15, &efuse));
    /* "Time Multiple (min)": cell 2 of the load manager, cell 102 of the e-fuse manager */
    Deliver(Report(1, {{0x2129, U32Bytes(60)}}));
    ASSERT_EQ(2u, g_deliveries.size());
    EXPECT_EQ(&load, g_deliveries[0].pManager);
    EXPECT_EQ(2, g_deliveries[0].u16Index);
    EXPECT_EQ(&efuse, g_deliveries[1].pManager);
    EXPECT_EQ(102, g_deliveries[1].u16Index);
}

// Each manager is bound to its own e-fuse equipment and to the shared equipment 1. Removing the
// second by its e-fuse must also take its 11 bindings out of the shared block, leaving 22 - 11 =
// 11, while that block stays because the first still uses it.
TEST_F(EmSignalTest, RemovingOneOfTwoEfuseManagersKeepsTheOther)
{
    ASSERT_EQ(0u, InitProduct());
    (void)Drain();
    CellManager first(141), second(141);
    ASSERT_EQ(0u, m_signals.SubscribeDevice(0x8033, 10, 15, &first));
    ASSERT_EQ(0u, m_signals.SubscribeDevice(0x8001, 1, 15, &first));
    ASSERT_EQ(0u, m_signals.SubscribeDevice(0x8033, 11, 15, &second));
    ASSERT_EQ(0u, m_signals.SubscribeDevice(0x8001, 1, 15, &second));
    // This pointer is used again after the removal, which works only because block 1 keeps
    // bindings and is not released.
    EmSigEquipBlock *pstSystem = m_signals.FindEquipBlock(1);
    ASSERT_NE(nullptr, pstSystem);
    EXPECT_EQ(22, pstSystem->u16Used) << "11 system rows for each e-fuse manager";
    EXPECT_EQ(72, m_signals.FindEquipBlock(11)->u16Used);

    EXPECT_EQ(1u, m_signals.UnsubscribeDevice(0x8033, 11, &second));
    EXPECT_EQ(nullptr, m_signals.FindEquipBlock(11)) << "the removed e-fuse's block is released";
    ASSERT_NE(nullptr, m_signals.FindEquipBlock(10));
    EXPECT_EQ(11, pstSystem->u16Used);
    // The remaining bindings must fill places 0 to 10 without a gap, since u16Used bounds the
    // walk.
    for (u16 b = 0; b < pstSystem->u16Used; ++b) {
        EXPECT_EQ(&first, CEMSignalManager::Bindings(pstSystem)[b].pDevice);
    }
    EXPECT_EQ(nullptr, CEMSignalManager::Bindings(pstSystem)[11].pDevice) << "freed places are zero";
    Deliver(Report(1, {{0x1101, U32Bytes(0x42500000)}}));
    ASSERT_EQ(1u, g_deliveries.size());
    EXPECT_EQ(&first, g_deliveries[0].pManager);
    EXPECT_EQ(116, g_deliveries[0].u16Index);
}

// Uses the binding in reverse: cell 0 of this manager leads back to signal 0x2235 of equipment
// 0x0123. The expected bytes are equipment id, count 1, signal id, length 4 and the value, each
// low byte first.
TEST_F(EmSignalTest, SetDeviceSignalSendsOneRequestPerBoundCell)
{
    ASSERT_EQ(0u, InitProduct());
    (void)Drain();
    CellManager aircon(2);
    ASSERT_EQ(0u, m_signals.SubscribeDevice(0x8021, 0x0123, 12, &aircon));
    u32 u32Value = 0x11223344u;
    EXPECT_EQ(0u, m_signals.SetDeviceSignal(&aircon, 0, &u32Value));
    std::vector<Sent> sent = Drain();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(IVRA_MSG_EQ_SET_SIG, sent[0].u16Type);
    EXPECT_EQ(IVRA_MODULE_ENERGY_MANAGE, sent[0].u16Src);
    const std::vector<u8> kExpected = {0x23, 0x01, 1, 0, 0x35, 0x22, 4, 0, 0x44, 0x33, 0x22, 0x11};
    EXPECT_EQ(kExpected, sent[0].payload);
    /* an index no row binds sends nothing */
    CellManager mains(7);
    ASSERT_EQ(0u, m_signals.SubscribeDevice(0x800E, 0x0200, 2, &mains));
    EXPECT_EQ(0u, m_signals.SetDeviceSignal(&mains, 6, &u32Value));
    EXPECT_TRUE(Drain().empty());
}

// Two refusals: 0x8006 is not among the ten types of the table, and a manager without cells is
// turned down even for a known type. Both name equipment 3, so one lookup shows that neither left
// a block behind.
TEST_F(EmSignalTest, SubscribeFailuresBindNothing)
{
    ASSERT_EQ(0u, InitProduct());
    (void)Drain();
    CellManager lithium(68), empty(0);
    EXPECT_EQ(1u, m_signals.SubscribeDevice(0x8006, 3, 9, &lithium));
    EXPECT_NE(std::string::npos, RunLog().find("! 0x8006"));
    EXPECT_EQ(1u, m_signals.SubscribeDevice(0x8004, 3, 3, &empty));
    EXPECT_EQ(nullptr, m_signals.FindEquipBlock(3));
}

// Type 0x8021 has a capacity of 2, which the first manager's two cells use up. Subscribing the
// second still returns 0; the skipped binding shows only in the log line, which names type,
// equipment, 0xc for the 12 passed in, the manager's address and the signal.
TEST_F(EmSignalTest, AFullBlockSkipsTheBindingAndKeepsTheOthers)
{
    ASSERT_EQ(0u, InitProduct());
    (void)Drain();
    CellManager first(2), second(2);
    ASSERT_EQ(0u, m_signals.SubscribeDevice(0x8021, 7, 12, &first));
    ASSERT_EQ(0u, m_signals.SubscribeDevice(0x8021, 7, 12, &second));
    char szAst[80];
    snprintf(szAst, sizeof(szAst), "AST 0x8021 0x7 0xc %#lx 0x2235",
             static_cast<unsigned long>(reinterpret_cast<uintptr_t>(static_cast<CEMDeviceInterface *>(&second))));
    EXPECT_NE(std::string::npos, RunLog().find(szAst)) << RunLog();
    Deliver(Report(7, {{0x2235, U32Bytes(1)}}));
    ASSERT_EQ(1u, g_deliveries.size());
    EXPECT_EQ(&first, g_deliveries[0].pManager);
    (void)m_signals.UnsubscribeDevice(0x8021, 7, &first);
}

}  // namespace
