/*
 * The object creator and the product's device manager with the product's
 * subscription table and test classes for the kinds whose managers are not
 * part of the unit (mains, loads, e-fuse): what the equipment list creates,
 * where each manager is attached, the refusals and the removals.
 */
#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "board_fixture.h"
#include "em_ac_aircon_manager.h"
#include "em_battery_manager.h"
#include "em_diesel_sp_manager.h"
#include "em_efuse_manager.h"
#include "em_libattery_manager.h"
#include "em_lvd_manager.h"
#include "em_mains_manager.h"
#include "em_object_creator.h"
#include "em_public.h"
#include "em_scheduler_manage.h"
#include "ivra_em_rows.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "messages.h"
#include "msg_manager.h"
#include "qta.h"
#include "run_log.h"

namespace {

using zevtest::RunLog;

/* A supply or load of the kinds whose classes come with their own component. */
class TestSupply : public CEMSupplyDeviceInterface {
public:
    // The cell count is kept aside and reaches the base class's m_u16CellCount only in Init,
    // together with the configuration.
    explicit TestSupply(u16 u16Cells) : m_u16Cells(u16Cells) {}
    u32 Init(CEMSignalManager *, const EmDeviceCfg *pstCfg) override
    {
        m_stCfg = *pstCfg;
        m_u16CellCount = m_u16Cells;
        return 0;
    }
    void Run() override {}
    u32 OnSignal(u16, const void *) override { return 0; }
    u32 GetState() override { return 0; }
    // Hands back the configured priority, so the value EmCfgOf chose passes through the test class
    // unchanged.
    u16 GetPriority() override { return m_stCfg.u16Priority; }
    u32 SwitchOn() override { return 0; }
    u32 SwitchOff() override { return 0; }
    const EmPowerInfo *GetPowerInfo() override { return nullptr; }
    u16 m_u16Cells;
    EmDeviceCfg m_stCfg = {0, 0, 0};
};

// The load-side twin of TestSupply. The base class is the point of having two: the tests look for
// a manager in the scheduler's supply or load list by casting it to the matching interface.
class TestLoad : public CEMLoadDeviceInterface {
public:
    explicit TestLoad(u16 u16Cells) : m_u16Cells(u16Cells) {}
    u32 Init(CEMSignalManager *, const EmDeviceCfg *pstCfg) override
    {
        m_stCfg = *pstCfg;
        m_u16CellCount = m_u16Cells;
        return 0;
    }
    void Run() override {}
    u32 OnSignal(u16, const void *) override { return 0; }
    u32 GetState() override { return 0; }
    u16 GetPriority() override { return m_stCfg.u16Priority; }
    u32 SwitchOn() override { return 0; }
    u32 SwitchOff() override { return 0; }
    const EmPowerInfo *GetPowerInfo() override { return nullptr; }
    u16 m_u16Cells;
    EmDeviceCfg m_stCfg = {0, 0, 0};
};

// Plain functions, as EmCreator_SetFactory keeps one per kind. The objects come from new and end
// up in the device list, which TearDown empties with delete.
CEMDeviceInterface *NewMains() { return new TestSupply(7); }
CEMDeviceInterface *NewLoads() { return new TestLoad(81); }
CEMDeviceInterface *NewEfuse() { return new TestLoad(141); }

// Writes each value low byte first, the order the list parser reads: 0x8001 becomes 0x01, 0x80.
std::vector<u8> U16s(const std::vector<u16> &values)
{
    std::vector<u8> out;
    for (u16 v : values) {
        out.push_back(static_cast<u8>(v));
        out.push_back(static_cast<u8>(v >> 8));
    }
    return out;
}

// Joins a real signal manager, scheduler and device manager, so a test can announce equipment and
// then see what was created, scheduled and bound. Every test starts with empty lists and the three
// test classes installed; a test that wants a product class replaces the factory before it
// announces anything.
class EmDeviceMgrTest : public zevtest::BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        ASSERT_TRUE(zevtest::OpenRunLog(1, 0x100000));
        ASSERT_EQ(0u, IVRA_MsgManagerInit());
        // Static because the task is created once per process; later tests register the module
        // with the same task id.
        static u32 s_u32Idle = 0;
        if (s_u32Idle == 0) {
            ASSERT_EQ(0u, QTA_TaskCreate("EMIDLE", &s_u32Idle, zevtest::IdleTask, 20, 0, 0, nullptr));
        }
        ASSERT_EQ(0u, IVRA_MsgModuleReg(IVRA_MODULE_EQUIP_MANAGER, s_u32Idle, 0x1, 256));
        EmCreator_SetFactory(EM_KIND_MAINS, NewMains);
        EmCreator_SetFactory(EM_KIND_LOADS, NewLoads);
        EmCreator_SetFactory(EM_KIND_EFUSE, NewEfuse);
        ASSERT_EQ(0u, m_signals.Init(IVRA_EM_TYPE_COUNT, g_au16EmTypes, IVRA_EM_ROW_COUNT, g_astEmSigRows,
                                     IVRA_MODULE_ENERGY_MANAGE, EmPublic_MemHandle()));
        // Empties the equipment manager's queue of anything the signal manager's Init sent, so
        // that it does not stay there during the test.
        Drain();
        // The binding is found by the device manager's address, so TearDown has to remove it
        // before this object goes away.
        ASSERT_NE(nullptr, EmCreator_AddBinding(&m_devices, &m_signals, &m_sched));
        // Needed before any equipment is announced: it marks the ACB slots as free.
        ASSERT_EQ(0u, m_devices.Init());
    }
    void TearDown() override
    {
        // Always takes entry 0, because each removal shortens the list. Deleting directly also
        // covers the kinds that the creator has no destroy step for.
        while (m_devices.DeviceCount() > 0) {
            CEMDeviceInterface *pManager = m_devices.Device(0);
            (void)m_devices.RemoveDevice(pManager);
            delete pManager;
        }
        EmCreator_RemoveBinding(&m_devices);
        // Factories are stored per kind outside the fixture and outlive a test. The air
        // conditioner and the diesel are in the list because some tests install those classes
        // themselves.
        for (u16 u16Kind : {EM_KIND_MAINS, EM_KIND_LOADS, EM_KIND_EFUSE, EM_KIND_AC_AIRCON, EM_KIND_DIESEL}) {
            EmCreator_SetFactory(u16Kind, nullptr);
        }
        Drain();
        BoardTest::TearDown();
    }
    void Drain()
    {
        MsgHead *pstMsg = nullptr;
        // The timeout of 0 ends the loop as soon as the queue is empty. Each received message has
        // to be freed by the receiver.
        while (IVRA_MsgRecv(IVRA_MODULE_EQUIP_MANAGER, &pstMsg, 0) == 0) {
            IVRA_MsgFree(pstMsg);
        }
    }
    // Takes a list as 16-bit values: instance count, type group count, then for each group the
    // type, the number of ids and the ids.
    void List(const std::vector<u16> &values)
    {
        std::vector<u8> payload = U16s(values);
        m_devices.OnEquipList(payload.data(), static_cast<u16>(payload.size()));
    }
    u16 Used(u16 u16EquipId)
    {
        EmSigEquipBlock *pstBlock = m_signals.FindEquipBlock(u16EquipId);
        return pstBlock == nullptr ? 0 : pstBlock->u16Used;
    }
    /* Bindings of one manager in one equipment's block. */
    u16 BoundTo(u16 u16EquipId, CEMDeviceInterface *pManager)
    {
        EmSigEquipBlock *pstBlock = m_signals.FindEquipBlock(u16EquipId);
        u16 u16Count = 0;
        // An equipment without a block gives 0, the same answer as a block in which the manager
        // has no binding.
        for (u16 b = 0; pstBlock != nullptr && b < pstBlock->u16Used; ++b) {
            u16Count = static_cast<u16>(u16Count + (CEMSignalManager::Bindings(pstBlock)[b].pDevice == pManager));
        }
        return u16Count;
    }

    CEMSignalManager m_signals;
    CEMScheduler m_sched;
    CEMDeviceManager m_devices;
};

const u16 kS = 1, kR = 2, kB = 3, kE = 10;

// The usual start order, with the system first. Each later equipment must be attached to those
// before it, and the rectifier group also to the managers that are already there.
TEST_F(EmDeviceMgrTest, StartListSystemRectifiersBatteryEfuse)
{
    List({4, 4, 0x8001, 1, kS, 0x8003, 1, kR, 0x8004, 1, kB, 0x8033, 1, kE});
    // Four equipment and four managers, but not one each: the system gives two, the rectifier
    // group none, the battery group and the e-fuse one each.
    ASSERT_EQ(4, m_devices.DeviceCount());
    CEMDeviceInterface *pBattery = m_devices.GetBattGroupManager();
    ASSERT_NE(nullptr, pBattery);
    ASSERT_NE(nullptr, dynamic_cast<CEMBattGroupManager *>(pBattery));
    ASSERT_NE(nullptr, m_devices.m_pMains);
    ASSERT_NE(nullptr, m_devices.m_pLoads);
    EXPECT_EQ(nullptr, m_devices.m_astEfuse[0].pManager);
    ASSERT_NE(nullptr, m_devices.m_astEfuse[1].pManager) << "the last free slot";
    CEMDeviceInterface *pEfuse = m_devices.m_astEfuse[1].pManager;

    // The battery group stands in both scheduler lists, as a supply and as a load. That is why two
    // supplies and three loads come from four managers.
    ASSERT_EQ(2, m_sched.SupplyCount());
    EXPECT_EQ(dynamic_cast<CEMSupplyDeviceInterface *>(m_devices.m_pMains), m_sched.Supplies()[0].pDevice);
    EXPECT_EQ(dynamic_cast<CEMSupplyDeviceInterface *>(pBattery), m_sched.Supplies()[1].pDevice);
    ASSERT_EQ(3, m_sched.LoadCount());
    EXPECT_EQ(dynamic_cast<CEMLoadDeviceInterface *>(m_devices.m_pLoads), m_sched.Loads()[0].pDevice);
    EXPECT_EQ(dynamic_cast<CEMLoadDeviceInterface *>(pBattery), m_sched.Loads()[1].pDevice);
    EXPECT_EQ(dynamic_cast<CEMLoadDeviceInterface *>(pEfuse), m_sched.Loads()[2].pDevice);

    /* rows per type and kind of the product table */
    EXPECT_EQ(1, BoundTo(kS, m_devices.m_pMains));
    EXPECT_EQ(1, BoundTo(kR, m_devices.m_pMains));
    EXPECT_EQ(33, BoundTo(kS, m_devices.m_pLoads));
    EXPECT_EQ(7, BoundTo(kR, m_devices.m_pLoads)) << "the rectifier group came after the system";
    EXPECT_EQ(234, BoundTo(kB, pBattery));
    // Here the battery came after the rectifier group and the system, so these bindings come from
    // its own handler.
    EXPECT_EQ(23, BoundTo(kR, pBattery));
    EXPECT_EQ(34, BoundTo(kS, pBattery));
    EXPECT_EQ(72, BoundTo(kE, pEfuse));
    EXPECT_EQ(7, BoundTo(kR, pEfuse));
    EXPECT_EQ(11, BoundTo(kS, pEfuse));

    std::string strLog = RunLog();
    // Expected even though the group was attached everywhere: AddRectGroup returns 1 because the
    // group has no manager.
    EXPECT_NE(std::string::npos, strLog.find("0x8003 fail"));
    EXPECT_EQ(std::string::npos, strLog.find("0x8004 fail"));
    EXPECT_NE(std::string::npos, strLog.find("BGM:"));
    char szLine[64];
    // The two casts can give different addresses: the first yields the start of the whole object,
    // the second that of its interface part. The log line must show both, in this order.
    snprintf(szLine, sizeof(szLine), "! %p %p", dynamic_cast<void *>(pBattery), static_cast<void *>(pBattery));
    EXPECT_NE(std::string::npos, strLog.find(szLine));
    snprintf(szLine, sizeof(szLine), "M%p", dynamic_cast<void *>(m_devices.m_pMains));
    EXPECT_NE(std::string::npos, strLog.find(szLine));
}

// The order matters for the loads only. AddSystem attaches the new mains to a known rectifier
// group but not the new loads, so the same two equipment give 0 bindings here and 7 in the start
// list.
TEST_F(EmDeviceMgrTest, RectifierGroupBeforeTheSystemIsNotGivenToTheLoads)
{
    List({2, 2, 0x8003, 1, kR, 0x8001, 1, kS});
    ASSERT_NE(nullptr, m_devices.m_pLoads);
    EXPECT_EQ(0, BoundTo(kR, m_devices.m_pLoads));
    EXPECT_EQ(1, BoundTo(kR, m_devices.m_pMains)) << "the mains is attached to a known rectifier group";
}

TEST_F(EmDeviceMgrTest, AcbBoardsNeedTheirGroup)
{
    // Board 20 comes before its group and is refused, group 21 is created, then board 22 is
    // accepted. That leaves two managers, and board 22 in slot 0, because the refused board never
    // took a slot.
    List({3, 3, 0x8019, 1, 20, 0x8018, 1, 21, 0x8019, 1, 22});
    std::string strLog = RunLog();
    EXPECT_NE(std::string::npos, strLog.find("0x8019 fail")) << "the board before the group";
    ASSERT_NE(nullptr, m_devices.m_pAcbGroup);
    EXPECT_EQ(2, m_devices.DeviceCount());
    EXPECT_EQ(22, m_devices.m_astAcb[0].u16Id);
    CEMAcbLiBattGroupManage *pGroup = dynamic_cast<CEMAcbLiBattGroupManage *>(m_devices.m_pAcbGroup);
    ASSERT_NE(nullptr, pGroup);
    EXPECT_EQ(1, pGroup->m_u16ModuleCount);
    EXPECT_EQ(16, pGroup->m_u16ModuleCap);
    EXPECT_NE(std::string::npos, strLog.find("RegAcbLiBatt"));
    EXPECT_EQ(14, BoundTo(22, m_devices.m_astAcb[0].pManager));
    /* the board's removal unregisters it from the group */
    EXPECT_EQ(0, m_devices.OnEquipRemoved(0x8019, 22));
    EXPECT_EQ(0, pGroup->m_u16ModuleCount);
    EXPECT_EQ(EM_EQUIP_NONE, m_devices.m_astAcb[0].u16Id);
    EXPECT_NE(std::string::npos, RunLog().find("UnRegAcbLi"));
}

// Slots are filled from the top: e-fuse 10 takes slot 1 and 11 takes slot 0. The repeated 10 and
// the third e-fuse are both refused with 1, without adding a manager.
TEST_F(EmDeviceMgrTest, TwoEfusesAtMostAndEachOnce)
{
    EXPECT_EQ(0, m_devices.OnEquipAdded(0x8033, 10));
    EXPECT_EQ(1, m_devices.OnEquipAdded(0x8033, 10));
    EXPECT_NE(std::string::npos, RunLog().find("Fail"));
    EXPECT_EQ(0, m_devices.OnEquipAdded(0x8033, 11));
    EXPECT_EQ(10, m_devices.m_astEfuse[1].u16Id);
    EXPECT_EQ(11, m_devices.m_astEfuse[0].u16Id);
    EXPECT_EQ(1, m_devices.OnEquipAdded(0x8033, 12));
    EXPECT_EQ(2, m_devices.DeviceCount());
    /* removing one frees its slot and its block; the other keeps its bindings */
    CEMDeviceInterface *pKept = m_devices.m_astEfuse[1].pManager;
    EXPECT_EQ(0, m_devices.OnEquipRemoved(0x8033, 11));
    EXPECT_EQ(nullptr, m_devices.m_astEfuse[0].pManager);
    // A released e-fuse slot has id 0, not EM_EQUIP_NONE; the null manager is what marks it as
    // free.
    EXPECT_EQ(0, m_devices.m_astEfuse[0].u16Id);
    EXPECT_EQ(nullptr, m_signals.FindEquipBlock(11));
    EXPECT_EQ(72, BoundTo(10, pKept));
    EXPECT_EQ(1, m_sched.LoadCount());
}

TEST_F(EmDeviceMgrTest, ASecondInstanceOfASingleManagerTypeIsRefused)
{
    struct Case {
        u16 u16Type;
        u16 u16Devices;
    };
    // The second number is the running total of managers, as nothing is removed between the cases:
    // each type adds one with id 30 and none with id 31.
    const Case kCases[] = {{0x8004, 1}, {0x8006, 2}, {0x8018, 3}, {0x9014, 4}};
    for (const Case &c : kCases) {
        EXPECT_EQ(0, m_devices.OnEquipAdded(c.u16Type, 30)) << std::hex << c.u16Type;
        EXPECT_EQ(1, m_devices.OnEquipAdded(c.u16Type, 31)) << std::hex << c.u16Type;
        EXPECT_EQ(c.u16Devices, m_devices.DeviceCount()) << std::hex << c.u16Type;
        EXPECT_EQ(nullptr, m_signals.FindEquipBlock(31)) << "nothing is bound for the refused one";
    }
    EXPECT_NE(nullptr, m_devices.GetBattGroupManager()) << "the first keeps its reference";
    // Each of the four battery families is both a supply and a load, so both lists hold four
    // entries.
    EXPECT_EQ(4, m_sched.SupplyCount());
    EXPECT_EQ(4, m_sched.LoadCount());
}

/* The mini lithium battery reads six rows of the rectifier group, twelve of the
 * system and 21 of its own equipment: the first two are bound at its creation
 * when those equipment are known, else as soon as each appears. */
TEST_F(EmDeviceMgrTest, TheMiniLithiumBatteryIsBoundToTheRectifierGroupAndSystemKnownBeforeIt)
{
    // With the mini lithium battery last, its own handler finds both ids already stored and makes
    // the two attachments.
    List({3, 3, 0x8003, 1, kR, 0x8001, 1, kS, 0x9014, 1, 40});
    ASSERT_NE(nullptr, m_devices.m_pMiniLi);
    EXPECT_EQ(6, BoundTo(kR, m_devices.m_pMiniLi));
    EXPECT_EQ(12, BoundTo(kS, m_devices.m_pMiniLi));
    EXPECT_EQ(21, BoundTo(40, m_devices.m_pMiniLi));
    const std::string strLog = RunLog();
    // The log text is the same for both lithium families, and with no 0x8006 group here it can
    // only come from the mini battery.
    EXPECT_NE(std::string::npos, strLog.find("P-L"));
    EXPECT_NE(std::string::npos, strLog.find("S-L"));
}

// The reverse order of the test before. The bindings must come out the same, 21, 6 and 12, but now
// each arriving equipment attaches the waiting battery.
TEST_F(EmDeviceMgrTest, TheMiniLithiumBatteryIsBoundToTheRectifierGroupAndSystemAnnouncedAfterIt)
{
    ASSERT_EQ(0, m_devices.OnEquipAdded(0x9014, 40));
    ASSERT_NE(nullptr, m_devices.m_pMiniLi);
    EXPECT_EQ(21, BoundTo(40, m_devices.m_pMiniLi));
    (void)m_devices.OnEquipAdded(0x8003, kR);   /* 1: there is no rectifier-group manager */
    EXPECT_EQ(6, BoundTo(kR, m_devices.m_pMiniLi));
    EXPECT_NE(std::string::npos, RunLog().find("psu-MiniLi"));
    // Checked between the two announcements, to show that the system rows come with the system and
    // not with the rectifier group.
    EXPECT_EQ(0, BoundTo(kS, m_devices.m_pMiniLi));
    (void)m_devices.OnEquipAdded(0x8001, kS);
    EXPECT_EQ(12, BoundTo(kS, m_devices.m_pMiniLi));
    EXPECT_NE(std::string::npos, RunLog().find("sys-MiniLi"));
    // The creation path logs "P-L" only when a rectifier group is known; the late path logs
    // "psu-MiniLi" instead.
    EXPECT_EQ(std::string::npos, RunLog().find("P-L")) << "nothing was known at its creation";
}

// A removal has to undo the whole creation: the reference, both scheduler entries, the list entry
// and the signal block.
TEST_F(EmDeviceMgrTest, RemovingTheBatteryGroupEmptiesItsSlot)
{
    ASSERT_EQ(0, m_devices.OnEquipAdded(0x8004, kB));
    EXPECT_EQ(1, m_sched.SupplyCount());
    EXPECT_EQ(0, m_devices.OnEquipRemoved(0x8004, kB));
    EXPECT_EQ(nullptr, m_devices.GetBattGroupManager());
    EXPECT_EQ(0, m_sched.SupplyCount());
    EXPECT_EQ(0, m_sched.LoadCount());
    EXPECT_EQ(0, m_devices.DeviceCount());
    EXPECT_EQ(nullptr, m_signals.FindEquipBlock(kB));
    EXPECT_NE(std::string::npos, RunLog().find("~CEMDI:"));
    // A reference left over from the removal would make this second announcement return 1.
    ASSERT_EQ(0, m_devices.OnEquipAdded(0x8004, kB)) << "the slot is free again";
    EXPECT_EQ(1, m_sched.SupplyCount());
    EXPECT_EQ(1, m_devices.OnEquipRemoved(0x8007, 5)) << "a type the device manager does not know";
    // A single rectifier is a known type without a manager, so its removal succeeds and does
    // nothing.
    EXPECT_EQ(0, m_devices.OnEquipRemoved(0x8002, 5));
}

TEST_F(EmDeviceMgrTest, KindsWithoutADestroyStepAreLeftInPlace)
{
    ASSERT_EQ(0, m_devices.OnEquipAdded(0x8001, kS));
    // Built by hand, with only the device manager filled in, so that the creator can be called
    // directly. The refusal must come before any of the null members is needed.
    EmObjectCreator stCreator = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &m_devices};
    EmEquipKey stKey = {0x8001, kS, EM_KIND_MAINS};
    EXPECT_EQ(1, EmCreator_DestroyManager(&stCreator, &stKey, m_devices.m_pMains));
    EXPECT_NE(std::string::npos, RunLog().find("! 0x2"));
    // The mains and the loads of the one system are both still listed after the refused destroy.
    EXPECT_EQ(2, m_devices.DeviceCount());
    /* kinds 5, 7 and 8 create nothing */
    for (u16 u16Kind : {5, 7, 8}) {
        EmEquipKey stNone = {0x8001, kS, u16Kind};
        EmDeviceCfg stCfg = {0, 0, 0};
        EXPECT_EQ(nullptr, EmCreator_CreateManager(&stCreator, &stNone, &stCfg));
    }
}

TEST_F(EmDeviceMgrTest, KindsWithoutAClassCreateNothing)
{
    EmCreator_SetFactory(EM_KIND_MAINS, nullptr);
    EmCreator_SetFactory(EM_KIND_LOADS, nullptr);
    // The count is 2 because the system id is stored even without the two managers. That stored id
    // is what makes the next call fail in the third step too.
    EXPECT_EQ(2, m_devices.OnEquipAdded(0x8001, kS)) << "the mains and loads steps fail, the system step holds";
    EXPECT_EQ(3, m_devices.OnEquipAdded(0x8001, kS)) << "a second system fails in all three steps";
    // SetUp installs no factory for this kind, so the creation fails without further preparation.
    EXPECT_EQ(1, m_devices.OnEquipAdded(0x8021, 40));
    EXPECT_NE(std::string::npos, RunLog().find("Create AcAircon fail"));
    EXPECT_EQ(0, m_devices.DeviceCount());
}

// Runs the product's own mains and air-conditioner classes through the path that the other tests
// cover with test classes. The loads still come from TestLoad.
TEST_F(EmDeviceMgrTest, TheBuiltMainsAndAirconManagersAreCreatedScheduledAndBound)
{
    EmCreator_SetFactory(EM_KIND_MAINS, EmNewMainsManager);
    EmCreator_SetFactory(EM_KIND_AC_AIRCON, EmNewAcAirconManager);
    List({3, 3, 0x8001, 1, kS, 0x8003, 1, kR, 0x8021, 1, 40});
    ASSERT_NE(nullptr, dynamic_cast<CEMMainsManager *>(m_devices.m_pMains));
    ASSERT_NE(nullptr, dynamic_cast<CEMAcAirconManager *>(m_devices.m_pAircon));
    EXPECT_STREQ("mains", m_devices.m_pMains->GetName());
    EXPECT_STREQ("Ac Aircon", m_devices.m_pAircon->GetName());
    ASSERT_EQ(1, m_sched.SupplyCount());
    EXPECT_EQ(dynamic_cast<CEMSupplyDeviceInterface *>(m_devices.m_pMains), m_sched.Supplies()[0].pDevice);
    bool bAirconLoad = false;
    // Searches the whole list, so the test does not depend on where the air conditioner stands
    // among the loads.
    for (u16 i = 0; i < m_sched.LoadCount(); ++i) {
        bAirconLoad |= m_sched.Loads()[i].pDevice == dynamic_cast<CEMLoadDeviceInterface *>(m_devices.m_pAircon);
    }
    EXPECT_TRUE(bAirconLoad);
    EXPECT_EQ(1, BoundTo(kS, m_devices.m_pMains));
    // The rectifier group follows the system in this list, so this binding is made by AddRectGroup
    // on the existing mains.
    EXPECT_EQ(1, BoundTo(kR, m_devices.m_pMains));
    EXPECT_EQ(2, BoundTo(40, m_devices.m_pAircon));
    EXPECT_EQ(std::string::npos, RunLog().find("Create AcAircon fail"));
}

// Only the loads use the product class here; the mains of the same system is still a TestSupply.
TEST_F(EmDeviceMgrTest, TheBuiltLoadManagerIsCreatedScheduledAndBound)
{
    EmCreator_SetFactory(EM_KIND_LOADS, EmNewLoadManager);
    List({1, 1, 0x8001, 1, kS});
    ASSERT_NE(nullptr, dynamic_cast<CEMLoadManager *>(m_devices.m_pLoads));
    EXPECT_STREQ("load", m_devices.m_pLoads->GetName());
    bool bScheduled = false;
    for (u16 i = 0; i < m_sched.LoadCount(); ++i) {
        bScheduled |= m_sched.Loads()[i].pDevice == dynamic_cast<CEMLoadDeviceInterface *>(m_devices.m_pLoads);
    }
    EXPECT_TRUE(bScheduled);
    // Asks only for at least one binding; the exact number for the system rows is checked in the
    // start list test.
    EXPECT_LT(0, BoundTo(kS, m_devices.m_pLoads));
}

// Two e-fuses and a diesel from the product's classes, all announced after the system, so each
// handler makes the system attachment itself.
TEST_F(EmDeviceMgrTest, TheBuiltDieselAndEfuseManagersAreCreatedScheduledAndBound)
{
    EmCreator_SetFactory(EM_KIND_DIESEL, EmNewDieselManager);
    EmCreator_SetFactory(EM_KIND_EFUSE, EmNewEfuseManager);
    const u16 kD = 20;
    // The type 0x8033 appears in two groups of one id each. The parser treats groups
    // independently, so this works like one group with two ids.
    List({4, 4, 0x8001, 1, kS, 0x800E, 1, kD, 0x8033, 1, kE, 0x8033, 1, 11});
    ASSERT_NE(nullptr, dynamic_cast<CEMDieselSpManager *>(m_devices.m_pDiesel));
    EXPECT_STREQ("DieselSp", m_devices.m_pDiesel->GetName());
    // The priority is the first value EmCfgOf gives for the diesel kind, carried through the
    // product class.
    EXPECT_EQ(300, dynamic_cast<CEMSupplyDeviceInterface *>(m_devices.m_pDiesel)->GetPriority());
    bool bDieselSupply = false;
    for (u16 i = 0; i < m_sched.SupplyCount(); ++i) {
        bDieselSupply |= m_sched.Supplies()[i].pDevice == dynamic_cast<CEMSupplyDeviceInterface *>(m_devices.m_pDiesel);
    }
    EXPECT_TRUE(bDieselSupply);
    /* thirteen rows of the generator and three of the system */
    EXPECT_EQ(13, BoundTo(kD, m_devices.m_pDiesel));
    EXPECT_EQ(3, BoundTo(kS, m_devices.m_pDiesel));
    // Both slots must be filled, with e-fuse 11 in slot 0 and 10 in slot 1, so the bindings are
    // looked up by the id stored in the slot.
    for (u16 s = 0; s < 2; ++s) {
        CEMDeviceInterface *pEfuse = m_devices.m_astEfuse[s].pManager;
        ASSERT_NE(nullptr, dynamic_cast<CEMEfuseManager *>(pEfuse)) << s;
        EXPECT_STREQ("efuse", pEfuse->GetName());
        EXPECT_EQ(500, dynamic_cast<CEMLoadDeviceInterface *>(pEfuse)->GetPriority());
        EXPECT_EQ(72, BoundTo(m_devices.m_astEfuse[s].u16Id, pEfuse));
        EXPECT_EQ(11, BoundTo(kS, pEfuse));
        bool bLoad = false;
        for (u16 i = 0; i < m_sched.LoadCount(); ++i) {
            bLoad |= m_sched.Loads()[i].pDevice == dynamic_cast<CEMLoadDeviceInterface *>(pEfuse);
        }
        EXPECT_TRUE(bLoad) << s;
    }
    // The factory must build a new object on each call; a shared one would pass all the checks in
    // the loop.
    EXPECT_NE(m_devices.m_astEfuse[0].pManager, m_devices.m_astEfuse[1].pManager);
    char szLine[64];
    snprintf(szLine, sizeof(szLine), "Sp%p", dynamic_cast<void *>(m_devices.m_pDiesel));
    EXPECT_NE(std::string::npos, RunLog().find(szLine));
    /* the generator's removal takes its manager out of the scheduler */
    const u16 u16Supplies = m_sched.SupplyCount();
    EXPECT_EQ(0, m_devices.OnEquipRemoved(0x800E, kD));
    EXPECT_EQ(nullptr, m_devices.m_pDiesel);
    // Compared with the count taken just before, so exactly one supply has gone and the mains is
    // still there.
    EXPECT_EQ(u16Supplies - 1, m_sched.SupplyCount());
    EXPECT_NE(std::string::npos, RunLog().find("~CEMDS:"));
}

// Each list breaks one rule of EmDevMgr_CheckEquipList. Since the check comes before any creation,
// even the valid part of a list must leave no manager behind.
TEST_F(EmDeviceMgrTest, BadListsCreateNothing)
{
    std::vector<std::vector<u16>> lists = {
        {0, 1, 0x8004, 1, kB},                 /* ids beyond the instance count */
        {2, 1, 0x8004, 1, kB},                 /* fewer ids than instances */
        {1, 2, 0x8004, 1, kB},                 /* a second type group missing */
        {1, 1, 0x8004, 2, kB},                 /* the id list cut */
    };
    // 81 instances is one above the limit of 80. Counts and length agree otherwise, so the limit
    // alone refuses this list.
    std::vector<u16> big = {81, 1, 0x8019, 81};
    for (u16 i = 0; i < 81; ++i) {
        big.push_back(static_cast<u16>(100 + i));
    }
    lists.push_back(big);
    // For the four short lists, each 10 bytes long: one id exceeds 0 instances; one id falls short
    // of 2; the second group would start at offset 10, the end of the data; two ids would need 12
    // bytes.
    for (const std::vector<u16> &list : lists) {
        List(list);
    }
    std::vector<u8> payload = U16s({1, 1, 0x8004, 1, kB});
    // The payload is valid but its length is given as 3, less than the 4 bytes of the two counts.
    m_devices.OnEquipList(payload.data(), 3);
    EXPECT_EQ(0, m_devices.DeviceCount());
    EXPECT_EQ(nullptr, m_devices.GetBattGroupManager());
    // An empty list passes the check and returns before the group loop, so it is accepted and
    // creates nothing.
    List({0, 0});
    EXPECT_EQ(0, m_devices.DeviceCount());
}

}  // namespace
