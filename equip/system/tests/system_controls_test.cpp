/*
 * What set requests (0x0202) to the system equipment do: the threshold
 * cross-checks by requesting module, the LLVD controls in both control
 * modes, battery-type and system-type changes, Ethernet, VLAN and DSCP,
 * relay associations with Clear ALMn, and the install of an exported
 * diesel settings file after an import.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <dirent.h>

#include "batt_equip_factory.h"
#include "board.h"
#include "child_process.h"
#include "drv_adapter.h"
#include "ivra_alarm_mgr_base.h"
#include "drv_eeprom.h"
#include "io_resource_mgr.h"
#include "ivra_cfg.h"
#include "ivra_msg_types.h"
#include "ivra_sys_type_diff.h"
#include "ivra_sys_maintain_mgr.h"
#include "mcl_manager.h"
#include "messages.h"
#include "model_fixture.h"
#include "net_namespace.h"
#include "system_diesel_import.h"
#include "system_equip.h"
#include "system_equip_factory.h"

namespace {

using modeltest::ModelTest;

constexpr u16 kLcd = IVRA_MODULE_LUI;
constexpr u16 kEm = IVRA_MODULE_ENERGY_MANAGE;
constexpr u16 kMs = IVRA_MODULE_MS_PLUGIN;
constexpr u16 kNmodbus = IVRA_MODULE_NMODBUS;
// SetUp registers a queue for each of these modules and TearDown empties it. A module that a case
// sends from or reads from has to be listed here.
const u16 kClients[] = {kLcd, IVRA_MODULE_WEB, kEm, kMs, kNmodbus, IVRA_MODULE_PORT_MANAGER, IVRA_MODULE_PORT_CAN};

/* The product's relay table: row n is relay index n, named by signal 0x2430 + n - 1. */
#define RELAY_ROW(sig, dev, text, n) {0x8001, 1, sig, dev, text, {0}, {0x8001, 1, 0x2430 + (n) - 1}}
// Row 0 stands for no relay. The relay ids jump from 0xBF07 in row 8 to 0xBF19 in row 9, so an id
// cannot be calculated from an index: index 3 is 0xBF02, but index 10 is 0xBF1A. The cases below
// rely on these pairs.
CfgDoRow g_astRelays[13] = {
    {0x8001, 1, 0, 0, 2, {0}, {0}},
    RELAY_ROW(0x2350, 0xBF00, 0x4B, 1), RELAY_ROW(0x2351, 0xBF01, 0x4C, 2), RELAY_ROW(0x2352, 0xBF02, 0x4D, 3),
    RELAY_ROW(0x2353, 0xBF03, 0x4E, 4), RELAY_ROW(0x2354, 0xBF04, 0x4F, 5), RELAY_ROW(0x2355, 0xBF05, 0x50, 6),
    RELAY_ROW(0x2356, 0xBF06, 0x51, 7), RELAY_ROW(0x2357, 0xBF07, 0x52, 8), RELAY_ROW(0x2358, 0xBF19, 0x53, 9),
    RELAY_ROW(0x2359, 0xBF1A, 0x54, 10), RELAY_ROW(0x235A, 0xBF1B, 0x55, 11), RELAY_ROW(0x235B, 0xBF1C, 0x56, 12),
};
#undef RELAY_ROW
const CfgDoTable g_stRelays = {13, 0, g_astRelays, nullptr, {}};
/* The names of the relays' name signals, as the product's system record gives them. */
#define NAMES(text) {text, text, text, text, text, text, text, text, text}
const char *const kRelayNames[12][CFG_LANGUAGES] = {
    NAMES("ALM1"), NAMES("ALM2"), NAMES("ALM3"), NAMES("ALM4"),  NAMES("ALM5"),  NAMES("ALM6"),
    NAMES("ALM7"), NAMES("ALM8"), NAMES("ALM9"), NAMES("ALM10"), NAMES("ALM11"), NAMES("ALM12"),
};
#undef NAMES
// Here n counts from 0, while RELAY_ROW counts from 1: row 1 refers to signal 0x2430, which is
// NAME_ITEM(0) with the text ALM1.
#define NAME_ITEM(n)                                                                                          \
    {static_cast<u16>(0x2430 + (n)), CFG_BITS(0, CFG_TYPE_U32), 0, nullptr, kRelayNames[n], nullptr, nullptr, nullptr, \
     nullptr, nullptr, nullptr, nullptr, nullptr}
const CfgSettingItem kRelayNameItems[12] = {
    NAME_ITEM(0), NAME_ITEM(1), NAME_ITEM(2), NAME_ITEM(3), NAME_ITEM(4),  NAME_ITEM(5),
    NAME_ITEM(6), NAME_ITEM(7), NAME_ITEM(8), NAME_ITEM(9), NAME_ITEM(10), NAME_ITEM(11),
};
#undef NAME_ITEM
const CfgTypeRecord kRelayNameRecord = {SYS_EQUIP_TYPE, CFG_LANGUAGES, nullptr, nullptr, 0, nullptr, 12, kRelayNameItems};
// The same twelve ids as in rows 1 to 12 of g_astRelays. The table turns an index into an id and
// the resource manager keeps the owners by id, so both lists have to change together.
const u16 kRelayIds[] = {0xBF00, 0xBF01, 0xBF02, 0xBF03, 0xBF04, 0xBF05, 0xBF06, 0xBF07, 0xBF19, 0xBF1A, 0xBF1B, 0xBF1C};

const u32 kBattCfg[BATT_FACTORY_CFG_WORDS] = {0x8001, 0x2101, 0x1184, 0x1181, 0x2061, 0x2060,
                                              0x1185, 0x1183, 0x800F, 0x100B, 0x8022, 0x1003};

// Copies the bytes in the order of the machine, as Le32 does, while U16 puts the low byte first
// itself. The pieces of a payload agree on a little-endian host.
std::string F32(float f)
{
    std::string s(4, '\0');
    memcpy(&s[0], &f, 4);
    return s;
}
std::string Le32(u32 v)
{
    std::string s(4, '\0');
    memcpy(&s[0], &v, 4);
    return s;
}
std::string U16(u16 v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
/* One block {id; length; value}. */
std::string Block(u16 u16Sig, const std::string &value) { return U16(u16Sig) + U16(static_cast<u16>(value.size())) + value; }

// Sets up one system equipment with its relay table, relay resources and client queues. A case
// usually stores a starting state straight on the equipment, sends a set request as some module
// through Request, and then checks the stored signals, the run log or the other queues.
class SystemControlsTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        ASSERT_EQ(0, SysMaintain_SetMaxFileLen(SYS_MAINTAIN_MAX_FILE_LEN)) << "as the start-up sets it";
        // The class keeps static state that outlives m_pSystem, so a restart asked for in one case
        // would still be pending in the next.
        CSystemEquipment::ResetRunStepsForTest();
        DRV_EepromResetForTest();
        DRV_CfgResetForTest();
        ASSERT_EQ(0, DRV_CfgInit());
        ASSERT_EQ(0, IoResourceManagerInit());
        CIvraCfgModule::GetInstance()->ResetForTest();
        // The table and the relay names have to be in place before CreateEquip below, because
        // creating the equipment already cuts the table to the relays in use and registers the
        // alarm-level items.
        IvraGetCfgInstance()->SetDoTable(&g_stRelays);
        ASSERT_EQ(0, IvraGetCfgInstance()->RegisterItem(&kRelayNameRecord));
        const IoResourceKind stKind = {IORES_KIND_DO, 12, kRelayIds};
        ASSERT_EQ(0, GetIoResource()->RegisterResources(1, &stKind));
        const u32 u32Task = CMclManager::GetInstance()->GetTaskId();
        for (u16 u16Module : kClients) {
            ASSERT_EQ(0, IVRA_MsgModuleReg(u16Module, u32Task, 0x40000000u, 512)) << u16Module;
        }
        ASSERT_EQ(0, m_sysFactory.CreateEquip());
        m_pSystem = m_sysFactory.GetEquip();
        ASSERT_NE(nullptr, m_pSystem);
    }
    /* The unit with all twelve relays in use: the relay count set to 12 and
     * the relay table handed over afresh (the rows in use only shrink). */
    void UseTwelveRelays()
    {
        ASSERT_EQ(0, EquipSetU32(m_pSystem, kSigRelays, 12));
        // The reset also drops the record with the relay names, so it is registered again before
        // the relay items are built from the table and the count stored above.
        CIvraCfgModule::GetInstance()->ResetForTest();
        IvraGetCfgInstance()->SetDoTable(&g_stRelays);
        ASSERT_EQ(0, IvraGetCfgInstance()->RegisterItem(&kRelayNameRecord));
        m_pSystem->RegisterRelayItems();
        ASSERT_EQ(13, IvraGetCfgInstance()->GetDoCount());
    }
    static constexpr u16 kSigRelays = 0x2062;
    void TearDown() override
    {
        // Messages that a case left unread would otherwise still be queued under the same module
        // numbers when the next case looks at its replies.
        for (u16 u16Module : kClients) {
            Drain(u16Module);
        }
        IoResourceManagerResetForTest();
        CIvraCfgModule::GetInstance()->ResetForTest();
        CIvraSysTypeDiff::ResetForTest();
        CSystemEquipment::ResetRunStepsForTest();
        DRV_EepromResetForTest();
        DRV_CfgResetForTest();
        ModelTest::TearDown();
    }
    static void Drain(u16 u16Module) { (void)zevtest::DrainMessages(u16Module, 0); }
    /* The messages a module received. */
    using Got = zevtest::Reply;
    static std::vector<Got> Received(u16 u16Module) { return zevtest::DrainMessages(u16Module, 0); }
    /* Posts a set request of the blocks from the module; true when it was answered as accepted. */
    bool Request(u16 u16From, std::initializer_list<std::string> blocks)
    {
        // The payload is the equipment id, the number of blocks and then the blocks. Block(0x2022,
        // Le32(3)) gives the bytes 22 20 04 00 03 00 00 00: the id, the length 4 and the value.
        std::string payload = U16(SYS_EQUIP_ID) + U16(static_cast<u16>(blocks.size()));
        for (const std::string &b : blocks) {
            payload += b;
        }
        MsgHead *pstMsg = IVRA_MsgAlloc(u16From, IVRA_MSG_EQ_SET_SIG, 9, static_cast<u16>(payload.size()));
        EXPECT_NE(nullptr, pstMsg);
        if (pstMsg == nullptr) {
            return false;
        }
        memcpy(IVRA_MsgPayload(pstMsg), payload.data(), payload.size());
        (void)m_pManager->GetMsgProcess().ProcMsg(pstMsg);
        // The request is processed directly in this call and the message stays with the caller, so
        // it is freed here whether it was accepted or refused.
        IVRA_MsgFree(pstMsg);
        // This takes everything out of the sender's queue, not just the reply, so a case cannot
        // look at other messages to the sending module after a request.
        std::vector<Got> replies = Received(u16From);
        for (const Got &g : replies) {
            // The first reply of this type decides. The search starts at offset 6, behind the
            // three 16-bit words of the head. An accepted signal reads 22 20 01 00 there and a
            // refused one 22 20 00 00, so two zero bytes in a row mean that a signal was refused.
            // This relies on signal ids whose low byte is not zero.
            if (g.type == IVRA_MSG_EQ_SET_SIG) {
                /* accepted: {0; equipment; n; per signal {id; 1}} */
                return g.payload.size() > 2 && g.payload[0] == 0 && g.payload[1] == 0 &&
                       g.payload.find(std::string("\x00\x00", 2), 6) == std::string::npos;
            }
        }
        // A request that got no answer counts as not accepted.
        return false;
    }
    // Stores the battery type before the group is created, so that a later request for another
    // type is a change from u32Type. The group belongs to m_factory, and callers check the result
    // for null.
    CBattGroupEquipment *MakeGroup(u32 u32Type)
    {
        EXPECT_EQ(0, EquipSetU32(m_pSystem, 0x2415, 1));
        EXPECT_EQ(0, EquipSetU32(m_pSystem, 0x2022, u32Type));
        EXPECT_EQ(0, m_factory.CreateEquip());
        return m_factory.GetGroup();
    }
    bool Logged(const std::string &text) const { return RunLog().find(text) != std::string::npos; }
    size_t Count(const std::string &text) const
    {
        const std::string log = RunLog();
        size_t n = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) {
            ++n;
        }
        return n;
    }

    CSystemEquipFactory m_sysFactory;
    CBattEquipFactory m_factory{kBattCfg};
    // Points at the equipment that m_sysFactory made; the fixture does not delete it.
    CSystemEquipment *m_pSystem = nullptr;
};

TEST_F(SystemControlsTest, ThresholdCrossChecksByRequestingModule)
{
    struct Case {
        const char *pszName;
        u16 u16From;
        std::vector<std::pair<u16, float>> request;
        bool bAccepted;
        std::vector<std::pair<u16, float>> stored;
    };
    // The LCD and energy management get an out-of-order pair refused, and neither value is stored.
    // The plug-in and north Modbus get the outer limit moved instead: OV 58.5 with ultra OV 57.0
    // stores 58.5 in both. North Modbus has no such right for the ambient limits, where 75 above
    // 70 is refused. Equal OV and UV, 54.0 and 54.0, are refused even from the plug-in.
    const Case kCases[] = {
        {"OV above ultra OV from the LCD", kLcd, {{0x2111, 58.5f}, {0x2113, 57.0f}}, false, {{0x2111, 58.0f}, {0x2113, 59.0f}}},
        {"the same from energy management", kEm, {{0x2111, 58.5f}, {0x2113, 57.0f}}, false, {{0x2113, 59.0f}}},
        {"the same from the master/slave plug-in raises ultra OV", kMs, {{0x2111, 58.5f}, {0x2113, 57.0f}}, true,
         {{0x2111, 58.5f}, {0x2113, 58.5f}}},
        {"the same from north Modbus", kNmodbus, {{0x2111, 58.5f}, {0x2113, 57.0f}}, true, {{0x2113, 58.5f}}},
        {"ordered thresholds from the LCD", kLcd, {{0x2111, 57.0f}, {0x2112, 46.0f}}, true, {{0x2111, 57.0f}, {0x2112, 46.0f}}},
        {"OV not above UV from the plug-in", kMs, {{0x2111, 54.0f}, {0x2112, 54.0f}}, false, {{0x2111, 58.0f}, {0x2112, 45.0f}}},
        {"UV below ultra UV from the plug-in lowers ultra UV", kMs, {{0x2112, 43.0f}}, true, {{0x2112, 43.0f}, {0x2114, 43.0f}}},
        {"UV below ultra UV from the LCD", kLcd, {{0x2112, 43.0f}}, false, {{0x2112, 45.0f}, {0x2114, 44.0f}}},
        {"ambient HT above ultra HT from north Modbus", kNmodbus, {{0x2145, 75.0f}}, false, {{0x2145, 55.0f}, {0x2150, 70.0f}}},
        {"ambient HT above ultra HT from the plug-in raises ultra HT", kMs, {{0x2145, 75.0f}}, true,
         {{0x2145, 75.0f}, {0x2150, 75.0f}}},
        {"ambient HT below ultra HT from the LCD", kLcd, {{0x2145, 60.0f}}, true, {{0x2145, 60.0f}}},
    };
    for (const Case &c : kCases) {
        /* stored defaults: OV 58, UV 45, ultra OV 59, ultra UV 44, HT 55, LT -20, ultra HT 70 */
        const std::pair<u16, float> kDefaults[] = {{0x2111, 58.0f}, {0x2112, 45.0f}, {0x2113, 59.0f}, {0x2114, 44.0f},
                                                   {0x2145, 55.0f}, {0x2146, -20.0f}, {0x2150, 70.0f}};
        // The rows share one equipment, and an accepted row leaves its values behind, so the
        // starting values are written again for each row, straight on the equipment and not by a
        // request.
        for (const auto &d : kDefaults) {
            ASSERT_EQ(0, EquipSetFloat(m_pSystem, d.first, d.second));
        }
        std::string payload;
        std::vector<std::string> blocks;
        for (const auto &r : c.request) {
            blocks.push_back(Block(r.first, F32(r.second)));
        }
        bool bAccepted = false;
        // Request takes an initializer list, which cannot be made from a vector at run time, so
        // the blocks are written out. A row may therefore hold one or two settings; a third would
        // not be sent.
        if (blocks.size() == 1) {
            bAccepted = Request(c.u16From, {blocks[0]});
        } else {
            bAccepted = Request(c.u16From, {blocks[0], blocks[1]});
        }
        EXPECT_EQ(c.bAccepted, bAccepted) << c.pszName;
        for (const auto &s : c.stored) {
            EXPECT_FLOAT_EQ(s.second, F(m_pSystem, s.first)) << c.pszName << " " << std::hex << s.first;
        }
    }
}

TEST_F(SystemControlsTest, LlvdControlNeedsManualModeExceptFromEnergyManagement)
{
    struct Case {
        const char *pszName;
        u32 u32Mode;
        u16 u16From;
        bool bWithThreshold;
        bool bAccepted;
    };
    // The request is taken or refused as a whole. In automatic mode from the LCD the threshold
    // 57.0 would be valid by itself, yet 0x2111 keeps 58.0 because the control beside it is
    // refused.
    const Case kCases[] = {
        {"automatic mode from the LCD", 0, kLcd, false, false},
        {"automatic mode from energy management", 0, kEm, false, true},
        {"manual mode from the LCD", 1, kLcd, false, true},
        /* a valid DC threshold in the same request does not let the control through */
        {"automatic mode from the LCD with a DC threshold", 0, kLcd, true, false},
        {"manual mode from the LCD with a DC threshold", 1, kLcd, true, true},
    };
    for (const Case &c : kCases) {
        ASSERT_EQ(0, EquipSetU32(m_pSystem, 0x2101, c.u32Mode));
        // The control starts at 1 and the request asks for 0, so the stored value shows whether
        // the request took effect.
        ASSERT_EQ(0, EquipSetU32(m_pSystem, 0x2159, 1));
        ASSERT_EQ(0, EquipSetFloat(m_pSystem, 0x2111, 58.0f));
        const bool bAccepted = c.bWithThreshold ? Request(c.u16From, {Block(0x2159, Le32(0)), Block(0x2111, F32(57.0f))})
                                                : Request(c.u16From, {Block(0x2159, Le32(0))});
        EXPECT_EQ(c.bAccepted, bAccepted) << c.pszName;
        EXPECT_EQ(c.bAccepted ? 0u : 1u, U32(m_pSystem, 0x2159)) << c.pszName;
        if (c.bWithThreshold) {
            EXPECT_FLOAT_EQ(c.bAccepted ? 57.0f : 58.0f, F(m_pSystem, 0x2111)) << c.pszName;
        }
    }
}

TEST_F(SystemControlsTest, ManualModeIsRefusedWhileTheModeIsLocked)
{
    ASSERT_EQ(0, EquipSetU32(m_pSystem, 0x2101, 0));
    ASSERT_EQ(0, EquipSetU32(m_pSystem, 0x1120, 1));
    EXPECT_FALSE(Request(kLcd, {Block(0x2101, Le32(1))}));
    EXPECT_EQ(0u, U32(m_pSystem, 0x2101));
    // The lock stops the change to manual mode, not writes to the signal: the automatic mode that
    // is already stored is accepted while 0x1120 is 1.
    EXPECT_TRUE(Request(kLcd, {Block(0x2101, Le32(0))}));
    ASSERT_EQ(0, EquipSetU32(m_pSystem, 0x1120, 0));
    EXPECT_TRUE(Request(kLcd, {Block(0x2101, Le32(1))}));
    EXPECT_EQ(1u, U32(m_pSystem, 0x2101));
}

// The group keeps a set of voltages per battery type. Going from type 1 to 3 moves the 54.0 in use
// from 0x2007 to 0x21A0, then brings the stored 54.5 of 0x21A4 into 0x2007 and the 30.0 of 0x21A5
// into 0x2011.
TEST_F(SystemControlsTest, LeadAcidToTcbKeepsTheLlvdVoltagesAndDoesNotRestart)
{
    CBattGroupEquipment *pGroup = MakeGroup(1);
    ASSERT_NE(nullptr, pGroup);
    ASSERT_EQ(0, EquipSetFloat(pGroup, 0x2007, 54.0f));
    ASSERT_EQ(0, EquipSetFloat(pGroup, 0x21A4, 54.5f));
    ASSERT_EQ(0, EquipSetFloat(pGroup, 0x21A5, 30.0f));
    // Neither 47.0 nor 46.0 is the default of 45.0 that the next case shows for these two signals,
    // so a change that wrote the defaults would be noticed.
    ASSERT_EQ(0, EquipSetFloat(m_pSystem, 0x2104, 47.0f));
    ASSERT_EQ(0, EquipSetFloat(m_pSystem, 0x2112, 46.0f));
    EXPECT_TRUE(Request(kLcd, {Block(0x2022, Le32(3))}));
    EXPECT_EQ(3u, U32(m_pSystem, 0x2022));
    EXPECT_EQ(1u, U32(m_pSystem, 0x293F)) << "the previous type";
    EXPECT_FLOAT_EQ(54.0f, F(pGroup, 0x21A0)) << "lead-acid float voltage saved";
    EXPECT_FLOAT_EQ(54.5f, F(pGroup, 0x2007)) << "TCB float voltage restored";
    EXPECT_FLOAT_EQ(30.0f, F(pGroup, 0x2011));
    EXPECT_FLOAT_EQ(56.3f, F(pGroup, 0x21B7));
    EXPECT_FLOAT_EQ(52.3f, F(pGroup, 0x21B8));
    EXPECT_FLOAT_EQ(47.0f, F(m_pSystem, 0x2104));
    EXPECT_FLOAT_EQ(46.0f, F(m_pSystem, 0x2112));
    EXPECT_EQ(0, CSystemEquipment::s_u8RestartPending);
    EXPECT_TRUE(Logged("Batt Type Changed!1>3"));
}

TEST_F(SystemControlsTest, AnotherBatteryTypeSetsTheDefaultsAndRestarts)
{
    ASSERT_EQ(0, EquipSetU32(m_pSystem, 0x2022, 2));
    // The three voltages start at 47.0, which differs from the values expected afterwards (45.0,
    // 44.0 and 45.0), so passing needs the type change to have written them.
    ASSERT_EQ(0, EquipSetFloat(m_pSystem, 0x2104, 47.0f));
    ASSERT_EQ(0, EquipSetFloat(m_pSystem, 0x2154, 47.0f));
    ASSERT_EQ(0, EquipSetFloat(m_pSystem, 0x2112, 47.0f));
    EXPECT_TRUE(Request(kLcd, {Block(0x2022, Le32(4))}));
    EXPECT_EQ(4u, U32(m_pSystem, 0x2022));
    EXPECT_FLOAT_EQ(45.0f, F(m_pSystem, 0x2104));
    EXPECT_FLOAT_EQ(44.0f, F(m_pSystem, 0x2154));
    EXPECT_FLOAT_EQ(51.5f, F(m_pSystem, 0x2105));
    EXPECT_FLOAT_EQ(45.0f, F(m_pSystem, 0x2112));
    EXPECT_EQ(1, CSystemEquipment::s_u8RestartPending);
    EXPECT_TRUE(Logged("EQ_SYS: ========waitting monitor reset src id 0x1========")) << "asked by the model itself";
    /* the reboot comes from the 20th run on (a reboot ends the program, so only the runs before it here) */
    for (int i = 0; i < 19; ++i) {
        (void)m_pSystem->Run();
    }
    // The log of reboots may be missing or empty; both mean that none of the 19 runs rebooted.
    EXPECT_EQ("", zevtest::BoardFileExists("/sim/reboots.log") ? zevtest::ReadBoardFile("/sim/reboots.log") : "");
}

const FlexChannelCfg kFlex = {{0x09, 0x11, 0x19, 0x21, 0x29, 0x31, 0x02, 0x58, 0x0B, 0x13, 0x1B, 0x23, 0x2B, 0x33}};
// Both types share the same entries, so going from Alpha to Beta changes the type index and not
// the channel settings.
const SysTypeDiffEntry kTypeEntries[] = {{SYSTYPE_KIND_FLEX, &kFlex}};
const SysTypeDiffRow kTypes[] = {SYSTYPE_ROW("Alpha", 0, kTypeEntries), SYSTYPE_ROW("Beta", 1, kTypeEntries)};

TEST_F(SystemControlsTest, SystemTypeSelectionResetsTheConfigurationAndRestarts)
{
    ASSERT_EQ(0, BRD_MkdirAll("/mnt/log/bin", 0755));
    CIvraSysTypeDiff *pDiff = nullptr;
    ASSERT_EQ(0, CIvraSysTypeDiff::GetInstance(&pDiff, 0));
    ASSERT_EQ(0, pDiff->Init(kTypes, 2, "Alpha"));
    /* no type of that index: refused, nothing reset */
    EXPECT_FALSE(Request(kLcd, {Block(0x2181, Le32(7))}));
    EXPECT_EQ(0, CSystemEquipment::s_u8RestartPending);
    // Reading the queue also empties it, so the single message expected after the second request
    // can come from that request alone.
    EXPECT_TRUE(Received(IVRA_MODULE_PORT_MANAGER).empty());
    /* a known type: the equipment and port settings back to their defaults, then the restart */
    EXPECT_TRUE(Request(kLcd, {Block(0x2181, Le32(1))}));
    EXPECT_EQ(1, pDiff->GetCurTypeIndex());
    const std::vector<Got> port = Received(IVRA_MODULE_PORT_MANAGER);
    ASSERT_EQ(1u, port.size());
    EXPECT_EQ(IVRA_MSG_PORT_RESTORE_DEFAULT, port[0].type);
    EXPECT_EQ(IVRA_MODULE_ANONYMOUS, port[0].src);
    EXPECT_EQ(1, CSystemEquipment::s_u8RestartPending);
    EXPECT_TRUE(Logged("EQ_SYS: ========waitting monitor reset src id 0x14========"));
}

TEST_F(SystemControlsTest, AnAddressSetReappliesTheStoredMaskAndGateway)
{
    const u32 kAddr = (192u << 24) | (168u << 16) | 20u;   /* 192.168.0.20, where the gateway stays reachable */
    EXPECT_TRUE(Request(kLcd, {Block(0x2142, Le32(kAddr))}));
    EXPECT_EQ(kAddr, U32(m_pSystem, 0x2142));
    const std::string log = RunLog();
    const size_t uSet = log.find("EQ_SYS: set Eth:192.168.0.20");
    const size_t uMask = log.find("EQ_SYS: set ip with:255.255.255.0");
    const size_t uGateway = log.find("EQ_SYS: set ip with:192.168.0.1");
    ASSERT_NE(std::string::npos, uSet);
    ASSERT_NE(std::string::npos, uMask);
    ASSERT_NE(std::string::npos, uGateway);
    // The positions in the log give the order of the calls: address, mask, gateway. The gateway
    // comes last because it has to lie in the network that the new address and mask describe.
    EXPECT_LT(uSet, uMask);
    EXPECT_LT(uMask, uGateway);
    EXPECT_NE(std::string::npos, zevtest::ReadBoardFile("/sim/eth").find("192.168.0.20"));
}

/* ip (iproute2) with the words in the calling thread's network namespace; what it printed. */
std::string Ip(const std::vector<std::string> &words)
{
    std::string tool = "ip";
    // Takes the first path that can be executed. If none can, the bare name stays and finding the
    // tool is left to the start of the child.
    for (const char *pszPath : {"/usr/sbin/ip", "/sbin/ip", "/usr/bin/ip", "/bin/ip"}) {
        if (access(pszPath, X_OK) == 0) {
            tool = pszPath;
            break;
        }
    }
    std::vector<std::string> args = {tool};
    args.insert(args.end(), words.begin(), words.end());
    zevtest::Child ip(args);
    ip.CloseInput();
    std::string out;
    // An empty string ends the loop, so the output is taken up to the first empty line or to the
    // point where nothing more comes.
    for (std::string line = ip.Line(10000); !line.empty(); line = ip.Line(10000)) {
        out += line + "\n";
    }
    return out;
}

TEST_F(SystemControlsTest, IpReadsTheAddressAndPrefixTheDriverSetInANamespaceOfItsOwn)
{
    // The rest of the case runs where this returns true. Entering another network namespace
    // changes the process for good, so it must not happen in the process that runs the other
    // cases.
    if (!zevtest::InOwnProcess(120000)) {
        return;
    }
    std::string why;
    ASSERT_TRUE(zevtest::EnterOwnNetwork(&why)) << why;
    /* the namespace is this process's own; the port's interface in it: eth0 with the board's MAC */
    ASSERT_EQ(0, setenv("ZEV_OWN_NETNS", "1", 1));
    (void)Ip({"link", "add", "eth0", "address", "00:1e:5a:31:00:01", "type", "veth", "peer", "name", "zevpeer0"});
    // The output of the command that adds the interface is dropped, so this is where a failure to
    // create it shows, before the model is asked to set anything.
    ASSERT_NE(std::string::npos, Ip({"-o", "link", "show", "dev", "eth0"}).find("00:1e:5a:31:00:01"));
    EXPECT_EQ(std::string::npos, Ip({"-4", "-o", "addr", "show", "dev", "eth0"}).find("inet ")) << "nothing set yet";
    /* 192.168.0.20: the address, then the stored netmask 255.255.255.0 again */
    EXPECT_TRUE(Request(kLcd, {Block(0x2142, Le32((192u << 24) | (168u << 16) | 20u))}));
    const std::string addr = Ip({"-4", "-o", "addr", "show", "dev", "eth0"});
    EXPECT_NE(std::string::npos, addr.find("inet 192.168.0.20/24 ")) << addr;
    EXPECT_TRUE(Request(kLcd, {Block(0x2143, Le32(0xFFFF0000u))}));
    const std::string mask = Ip({"-4", "-o", "addr", "show", "dev", "eth0"});
    // 0xFFFF0000 has 16 leading one bits, hence the prefix 16 in place of 24. The address .20 has
    // to survive the change of the mask.
    EXPECT_NE(std::string::npos, mask.find("inet 192.168.0.20/16 ")) << mask;
    /* an interface of another MAC is left alone */
    (void)Ip({"link", "set", "dev", "eth0", "address", "02:00:00:00:00:09"});
    EXPECT_TRUE(Request(kLcd, {Block(0x2142, Le32((192u << 24) | (168u << 16) | 30u))}));
    // The request for .30 is accepted and recorded in /sim/eth, but the real interface keeps
    // .20/16, because its MAC is no longer that of the board.
    EXPECT_NE(std::string::npos, Ip({"-4", "-o", "addr", "show", "dev", "eth0"}).find("inet 192.168.0.20/16 "));
    EXPECT_NE(std::string::npos, zevtest::ReadBoardFile("/sim/eth").find("192.168.0.30")) << "the model took it";
}

TEST_F(SystemControlsTest, AGatewaySetSendsOnlyTheGateway)
{
    const u32 kGateway = (192u << 24) | (168u << 16) | 254u;
    EXPECT_TRUE(Request(kLcd, {Block(0x2144, Le32(kGateway))}));
    EXPECT_TRUE(Logged("EQ_SYS: set Eth:192.168.0.254"));
    // These lines come from applying the stored mask and gateway again, which follows an address
    // set and not a gateway set.
    EXPECT_FALSE(Logged("EQ_SYS: set ip with:"));
}

TEST_F(SystemControlsTest, VlanAndDscpApplyOnceAtTheFirstRunAndAgainOnceAfterChanges)
{
    (void)m_pSystem->Run();
    // Both settings are applied in the first run although no request came before it. The second
    // run must add no line, so the counts below stay at 1.
    EXPECT_EQ(1u, Count("EQ_SYS: set Vlan 0 0 5 0"));
    EXPECT_EQ(1u, Count("EQ_SYS: Set DSCP Priority 46 0"));
    (void)m_pSystem->Run();
    EXPECT_EQ(1u, Count("EQ_SYS: set Vlan "));
    EXPECT_TRUE(Request(kLcd, {Block(0x245A, Le32(3))}));
    EXPECT_TRUE(Request(kLcd, {Block(0x245A, Le32(4))}));
    (void)m_pSystem->Run();
    // Two requests before one run are applied together: one more line with the last value, 4, and
    // none with 3. DSCP was not touched, so its count stays at 1.
    EXPECT_EQ(2u, Count("EQ_SYS: set Vlan "));
    EXPECT_EQ(1u, Count("EQ_SYS: set Vlan 0 0 4 0"));
    EXPECT_EQ(1u, Count("EQ_SYS: Set DSCP Priority"));
    /* VLAN enable acts at once and is finished by the model */
    ASSERT_EQ(0, EquipSetU32(m_pSystem, 0x2459, 100));
    EXPECT_TRUE(Request(kLcd, {Block(0x2458, Le32(1))}));
    // No run follows the request, so the line has to come from the request itself. It carries the
    // enable, the 100 of 0x2459 and the 4 of 0x245A. It starts with a capital S, unlike the lines
    // counted above, and the search tells them apart.
    EXPECT_TRUE(Logged("EQ_SYS: Set Vlan 1 100 4 0"));
    EXPECT_EQ(1u, U32(m_pSystem, 0x2458));
}

TEST_F(SystemControlsTest, InitReadsTheInterfaceAddressesBack)
{
    // Other values are stored first, so that the addresses found afterwards must have been read
    // from the interface.
    ASSERT_EQ(0, EquipSetU32(m_pSystem, 0x2142, 0x01020304u));
    ASSERT_EQ(0, EquipSetU32(m_pSystem, 0x2143, 0xFF000000u));
    m_pSystem->ReadEthAddresses();
    EXPECT_EQ(0xC0A8000Au, U32(m_pSystem, 0x2142)) << "192.168.0.10 of the interface";
    EXPECT_EQ(0xFFFFFF00u, U32(m_pSystem, 0x2143));
    EXPECT_EQ(0xC0A80001u, U32(m_pSystem, 0x2144));
}

TEST_F(SystemControlsTest, AlarmLevelRelaysAreClaimedChangedAndCleared)
{
    UseTwelveRelays();
    CIoResourceManager *pIo = GetIoResource();
    /* index 10 holds 0xBF1A */
    EXPECT_TRUE(Request(kLcd, {Block(0x224B, Le32(10))}));
    EXPECT_EQ(10u, U32(m_pSystem, 0x224B));
    // The request stores an index, while the claim holds the relay id from that row of the table.
    // Both have to agree, as the owner count of the relay follows the claim.
    EXPECT_EQ(0xBF1A, m_pSystem->GetClaim(CSystemEquipment::CLAIM_CRI).u16Relay);
    ASSERT_NE(nullptr, pIo->GetItem(IORES_KIND_DO, 0xBF1A));
    EXPECT_EQ(1, pIo->GetItem(IORES_KIND_DO, 0xBF1A)->u16Owners);
    /* the same index again: nothing to do */
    EXPECT_TRUE(Request(kLcd, {Block(0x224B, Le32(10))}));
    /* to 3: 0xBF1A freed, 0xBF02 applied */
    EXPECT_TRUE(Request(kLcd, {Block(0x224B, Le32(3))}));
    EXPECT_EQ(0xBF02, m_pSystem->GetClaim(CSystemEquipment::CLAIM_CRI).u16Relay);
    EXPECT_EQ(0, pIo->GetItem(IORES_KIND_DO, 0xBF1A)->u16Owners);
    EXPECT_EQ(1, pIo->GetItem(IORES_KIND_DO, 0xBF02)->u16Owners);
    /* to 0: freed, always accepted */
    EXPECT_TRUE(Request(kLcd, {Block(0x224B, Le32(0))}));
    EXPECT_EQ(0, m_pSystem->GetClaim(CSystemEquipment::CLAIM_CRI).u16Relay);
    EXPECT_EQ(0, pIo->GetItem(IORES_KIND_DO, 0xBF02)->u16Owners);
    /* Clear ALM9 releases 0xBF19 and every level that held index 9 */
    EXPECT_TRUE(Request(kLcd, {Block(0x224C, Le32(9))}));
    EXPECT_TRUE(Request(kLcd, {Block(0x224E, Le32(9))}));
    EXPECT_TRUE(Request(kLcd, {Block(0x224D, Le32(4))}));
    // Two alarm levels may share one relay, and each counts as an owner. The clear has to give
    // back both claims and set both indexes to 0, while 0x224D with index 4 stays as it is.
    EXPECT_EQ(2, pIo->GetItem(IORES_KIND_DO, 0xBF19)->u16Owners);
    EXPECT_TRUE(Request(kLcd, {Block(0x2378, Le32(1))}));
    EXPECT_EQ(0u, U32(m_pSystem, 0x224C));
    EXPECT_EQ(0u, U32(m_pSystem, 0x224E));
    EXPECT_EQ(4u, U32(m_pSystem, 0x224D));
    EXPECT_EQ(0, pIo->GetItem(IORES_KIND_DO, 0xBF19)->u16Owners);
    EXPECT_TRUE(Logged("EQ_SYS: Free DO result MAJ 0"));
    EXPECT_TRUE(Logged("EQ_SYS: Free DO result WARN 0"));
}

/* The relay writes that reach the driver, in order: {relay, state}. */
std::vector<std::pair<u16, u8>> g_ledWrites;

TEST_F(SystemControlsTest, TheLedRelaysShowWhetherACriticalOrMajorAlarmIsActive)
{
    UseTwelveRelays();
    /* the driver's write is put back however the case ends */
    struct Hook {
        i32 (*pfnSaved)(u16, u8) = g_stDrvOps.DoWrite;
        // An ASSERT that fails leaves the case at once, so the driver's function is restored in a
        // destructor; a statement at the end would be skipped and later cases would write into
        // g_ledWrites.
        ~Hook() { g_stDrvOps.DoWrite = pfnSaved; }
    } stHook;
    g_ledWrites.clear();
    // The driver table takes a plain function pointer, which a lambda with captures cannot become,
    // so the writes are collected in a global.
    g_stDrvOps.DoWrite = [](u16 u16Relay, u8 u8State) -> i32 {
        g_ledWrites.emplace_back(u16Relay, u8State);
        return 0;
    };
    /* every 15th run writes both LEDs the same value */
    auto runs = [this](int iCount) {
        // Each call reports the writes of its own runs, but the run counter in the equipment goes
        // on between calls. The counts below are therefore chosen so that every group ends on a
        // multiple of 15.
        g_ledWrites.clear();
        for (int i = 0; i < iCount; ++i) {
            m_pSystem->DriveLeds();
        }
        return g_ledWrites;
    };
    using Writes = std::vector<std::pair<u16, u8>>;
    const Writes kOn = {{0xBF1A, 1}, {0xBF02, 1}};
    const Writes kOff = {{0xBF1A, 0}, {0xBF02, 0}};
    // These 15 runs use up one full period without a write. The next 14 then write nothing, and
    // the one after them is the 30th.
    EXPECT_EQ(Writes{}, runs(15)) << "no LED has a relay";
    /* index 10 holds 0xBF1A, index 3 0xBF02 */
    ASSERT_EQ(0, EquipSetU32(m_pSystem, 0x2442, 10));
    ASSERT_EQ(0, EquipSetU32(m_pSystem, 0x2443, 3));
    // The indexes were stored directly and not by a request, so no relay is claimed yet; this call
    // makes the claims from the stored values.
    m_pSystem->InitLedAssociations();
    ASSERT_EQ(0xBF1A, m_pSystem->GetClaim(CSystemEquipment::CLAIM_LED1).u16Relay);
    ASSERT_EQ(0xBF02, m_pSystem->GetClaim(CSystemEquipment::CLAIM_LED1 + 1).u16Relay);
    EXPECT_EQ(Writes{}, runs(14));
    EXPECT_EQ(kOn, runs(1)) << "no alarm";
    struct Case {
        const char *pszName;
        u16 u16Alarm;
        u8 u8Level;
        const Writes &leds;
    };
    // The relays carry 1 while no critical or major alarm is active and 0 while one is, so the
    // resting state is on. Warnings and minor alarms leave it unchanged.
    const Case kCases[] = {
        {"a warning", 0x0301, ALARM_LEVEL_WARNING, kOn},
        {"a minor alarm", 0x0302, ALARM_LEVEL_MINOR, kOn},
        {"a major alarm", 0x0303, ALARM_LEVEL_MAJOR, kOff},
        {"a critical alarm", 0x0304, ALARM_LEVEL_CRITICAL, kOff},
    };
    for (const Case &c : kCases) {
        const AlarmReport stStart = {SYS_EQUIP_ID, c.u16Alarm, 1000, 0, c.u8Level, 0, 1};
        ASSERT_EQ(0, m_pAlarm->ReportAlarm(&stStart)) << c.pszName;
        EXPECT_EQ(Writes{}, runs(14)) << c.pszName;
        EXPECT_EQ(c.leds, runs(1)) << c.pszName;
        // The end is reported with the same alarm id and level, plus the end bit in the level. It
        // must be ended here, or the next row would start with an active alarm.
        const AlarmReport stEnd = {SYS_EQUIP_ID, c.u16Alarm, 1001, 0, static_cast<u8>(c.u8Level | ALARM_REPORT_END), 0, 1};
        ASSERT_EQ(0, m_pAlarm->ReportAlarm(&stEnd)) << c.pszName;
        EXPECT_EQ(kOn, runs(15)) << c.pszName << " ended";
    }
}

TEST_F(SystemControlsTest, ARelayHeldExclusivelyByAnotherOwnerIsRefused)
{
    const IoResourceRequest stOther = {IORES_KIND_DO, 3, 0xBF04, 0};
    ASSERT_EQ(0, GetIoResource()->ApplyResource(stOther, IoResourceOwner{7, 0x1234}));
    // Index 5 is row 5 of the table, 0xBF04, which owner 7 took above. The claim fails, so the
    // whole request is refused and the index stays at 0.
    EXPECT_FALSE(Request(kLcd, {Block(0x224C, Le32(5))}));
    EXPECT_EQ(0u, U32(m_pSystem, 0x224C)) << "the stored index stays";
    EXPECT_TRUE(Logged("EQ_SYS: Alm Asso DO failure"));
}

TEST_F(SystemControlsTest, TheAlarmLevelItemsOfferNoAndTheRelays)
{
    CIvraCfg *pCfg = IvraGetCfgInstance();
    ASSERT_EQ(9, pCfg->GetEnumCount(SYS_EQUIP_TYPE, 0x224D)) << "0x2062 offers 8 relays, and no relay";
    CfgEnumEntry astList[9] = {};
    ASSERT_EQ(9, pCfg->GetEnumList(SYS_EQUIP_TYPE, 0x224D, 8, astList, 9));
    for (s32 i = 0; i < 9; ++i) {
        EXPECT_EQ(i, astList[i].s32Value);
        // Value 0 takes its text from row 0 of the table; the values 1 to 8 take theirs from the
        // names registered in SetUp.
        EXPECT_STREQ((i == 0) ? "No" : ("ALM" + std::to_string(i)).c_str(), astList[i].pszText) << i;
    }
    EXPECT_STREQ("Minor Alarm Associate DO", pCfg->GetSigName(SYS_EQUIP_TYPE, 1, 0x224D, 0));
    EXPECT_STREQ("Minor Alm. Asso. DO", pCfg->GetSigShortName(SYS_EQUIP_TYPE, 1, 0x224D, 0));
    EXPECT_EQ(9, IvraGetCfgInstance()->GetDoCount()) << "row 0 and the 8 relays in use";
}

/* An instance settings file of the diesel generator: {version 1; equipment; type; count; data length} and records. */
std::string DieselFile(u16 u16Equip, u16 u16Type, u16 u16HeadLen, const std::vector<std::string> &records)
{
    std::string body;
    for (const std::string &r : records) {
        body += r;
    }
    // The head is 12 bytes long. The data length is passed in and not calculated, so that a case
    // can give a wrong one. A record with a 32-bit value is 2 + 2 + 4 = 8 bytes, so two records
    // need 16.
    return Le32(1) + U16(u16Equip) + U16(u16Type) + U16(static_cast<u16>(records.size())) + U16(u16HeadLen) + body;
}

void EmptyDir(const std::string &dir)
{
    DIR *pDir = BRD_OpenDir(dir.c_str());
    ASSERT_NE(nullptr, pDir);
    std::vector<std::string> names;
    // The names are collected first and deleted after the folder is closed, because deleting while
    // reading leaves it open which entries are still returned. The folder must end in a slash, as
    // the name is simply appended.
    for (struct dirent *p = readdir(pDir); p != nullptr; p = readdir(pDir)) {
        if (strcmp(p->d_name, ".") != 0 && strcmp(p->d_name, "..") != 0) {
            names.push_back(p->d_name);
        }
    }
    closedir(pDir);
    for (const std::string &n : names) {
        (void)BRD_Unlink((dir + n).c_str());
    }
}

TEST_F(SystemControlsTest, TheDieselImportInstallsOnlyOneCheckedRegularFile)
{
    const std::string good = DieselFile(0x0502, 0x800E, 16, {Block(0x2001, Le32(3)), Block(0x2002, Le32(4))});
    const std::string otherGood = DieselFile(0x0501, 0x800E, 8, {Block(0x2003, Le32(9))});
    struct Case {
        const char *pszName;
        std::vector<std::pair<std::string, std::string>> upload;   /* name, contents ("->x" a link to x) */
        std::vector<std::pair<std::string, std::string>> usb;
        std::string installed;                                       /* "" nothing installed */
    };
    // A folder counts when exactly one name in it begins with the expected text. With one good
    // file in each folder the stick's replaces the uploaded one. The damaged file is one byte
    // short, and the wrong data length says 9 for a record of 8 bytes.
    const Case kCases[] = {
        {"a good file in the upload folder", {{"eqmg_equip_T800e_a.ivra", good}}, {}, good},
        {"a good file on the stick", {}, {{"eqmg_equip_T800e.ivra", good}}, good},
        {"one in each: the stick's stays", {{"eqmg_equip_T800e1", good}}, {{"eqmg_equip_T800e2", otherGood}}, otherGood},
        {"a link", {{"eqmg_equip_T800e_x", "->/home/sys_cfg/secret"}}, {}, ""},
        {"two matches", {{"eqmg_equip_T800e_1", good}, {"eqmg_equip_T800e_2", good}}, {}, ""},
        {"a damaged file", {{"eqmg_equip_T800e", good.substr(0, good.size() - 1)}}, {}, ""},
        {"a foreign type", {{"eqmg_equip_T800e", DieselFile(0x0501, 0x8002, 8, {Block(0x2003, Le32(9))})}}, {}, ""},
        {"a wrong data length", {{"eqmg_equip_T800e", DieselFile(0x0501, 0x800E, 9, {Block(0x2003, Le32(9))})}}, {}, ""},
        {"a name that does not begin so", {{"old_eqmg_equip_T800e", good}}, {}, ""},
        {"none", {}, {}, ""},
    };
    // The target of the link holds a valid file, so the link row can be refused for being a link
    // and not for its contents. The last check shows that the target was not changed.
    zevtest::WriteBoardFile("/home/sys_cfg/secret", good);
    for (const Case &c : kCases) {
        for (const char *pszDir : {SYS_DIESEL_UPLOAD_DIR, SYS_DIESEL_USB_DIR}) {
            ASSERT_EQ(0, BRD_MkdirAll(pszDir, 0755));
            EmptyDir(pszDir);
        }
        (void)BRD_Unlink(SYS_DIESEL_TARGET);
        for (int iDir = 0; iDir < 2; ++iDir) {
            const std::string dir = (iDir == 0) ? SYS_DIESEL_UPLOAD_DIR : SYS_DIESEL_USB_DIR;
            for (const auto &f : (iDir == 0) ? c.upload : c.usb) {
                // True when the text begins with the arrow: a search backwards from position 0 can
                // match nowhere else.
                if (f.second.rfind("->", 0) == 0) {
                    char szHost[512];
                    char szLink[512];
                    // symlink works on the host's file system, so both board paths are first
                    // turned into host paths.
                    ASSERT_EQ(0u, BRD_MapPath(f.second.substr(2).c_str(), szHost, sizeof(szHost)));
                    ASSERT_EQ(0u, BRD_MapPath((dir + f.first).c_str(), szLink, sizeof(szLink)));
                    ASSERT_EQ(0, symlink(szHost, szLink));
                } else {
                    zevtest::WriteBoardFile(dir + f.first, f.second);
                }
            }
        }
        (void)m_pSystem->ImportSigValue();
        if (c.installed.empty()) {
            EXPECT_FALSE(zevtest::BoardFileExists(SYS_DIESEL_TARGET)) << c.pszName;
        } else {
            EXPECT_EQ(c.installed, zevtest::ReadBoardFile(SYS_DIESEL_TARGET)) << c.pszName;
        }
    }
    EXPECT_EQ(good, zevtest::ReadBoardFile("/home/sys_cfg/secret"));
}

TEST_F(SystemControlsTest, ClearCommandClearsOnlyTheCurrentCheckBits)
{
    ASSERT_EQ(0, EquipSetU32(m_pSystem, 0x241A, 0xFF));
    EXPECT_EQ(0, m_pSystem->ClearCmd(0x27F1));
    EXPECT_EQ(0xFFu, U32(m_pSystem, 0x241A));
    EXPECT_EQ(0, m_pSystem->ClearCmd(0x27F2));
    // 0xFF becomes 0xF3: the command 0x27F2 clears bits 2 and 3 and leaves the others, while
    // 0x27F1 above changes nothing here.
    EXPECT_EQ(0xF3u, U32(m_pSystem, 0x241A));
}

}  // namespace

namespace {

/* A board label area: head {'a', 'A', length big-endian, 11 x 0xFF, sum}, the text 16 bytes on. */
void SeedLabel(u16 u16Dev, u32 u32Offset, const std::string &text)
{
    std::vector<u8> head = {'a', 'A', static_cast<u8>(text.size() >> 8), static_cast<u8>(text.size())};
    head.insert(head.end(), 11, 0xFF);
    // The sum covers the 15 bytes before it and is kept to 8 bits. For a text of 14 bytes it is
    // 0x61 + 0x41 + 0x00 + 0x0E + 11 x 0xFF = 2981, which leaves 0xA5. With the sum the head is 16
    // bytes long.
    u8 u8Sum = 0;
    for (u8 b : head) {
        u8Sum = static_cast<u8>(u8Sum + b);
    }
    head.push_back(u8Sum);
    modeltest::WriteEeprom(u16Dev, u32Offset, head);
    modeltest::WriteEeprom(u16Dev, u32Offset + 16, std::vector<u8>(text.begin(), text.end()));
}

TEST_F(SystemControlsTest, BoardLabelsBecomeSignalsOnceWithTheMonitoringBoardsDateAndBarCode)
{
    const std::string monitoring = "/$[ArchivesInfo Version]\nBoardType=SMU\nBarCode=21021234567AB\nManufactured=2013-05-20\n";
    SeedLabel(0xCB00, 0x0800, monitoring);
    // Shorter than the 67 leading bytes that the last case shows being skipped, so there is no
    // content to step to.
    const std::string xml(60, 'x');
    SeedLabel(0xCB02, 0x2000, xml);
    m_pSystem->ReadElabels();
    // 2013-05-20 at 00:00 UTC: 15845 days of 86400 seconds.
    EXPECT_EQ(1369008000u, U32(m_pSystem, 0x1119));
    char szBar[31] = {};
    ASSERT_EQ(0, m_pSystem->GetSigValue(0x1156, szBar));
    EXPECT_STREQ("21021234567AB", szBar);
    std::vector<char> label(2048);
    ASSERT_EQ(0, m_pSystem->GetSigValue(0x1163, label.data()));
    EXPECT_EQ(monitoring, std::string(label.data()));
    std::vector<char> xmlSig(4096);
    ASSERT_EQ(0, m_pSystem->GetSigValue(0x118F, xmlSig.data()));
    EXPECT_EQ(xml, std::string(xmlSig.data())) << "60 bytes: stored from the first byte";
    EXPECT_TRUE(Logged("XML lenth less than XML_OFFSET_TO_CONTENT"));
    /* labels without an area: given up after four tries, the others finished */
    for (int i = 0; i < 5; ++i) {
        m_pSystem->ReadElabels();
    }
    for (u32 i = 0; i < 5; ++i) {
        EXPECT_EQ(1, m_pSystem->GetElabelState(i).u8Started) << i;
        EXPECT_EQ(1, m_pSystem->GetElabelState(i).u8LengthKnown) << i;
    }
    /* read once: a changed label is not read again */
    SeedLabel(0xCB00, 0x0800, "Manufactured=2000-01-01\n");
    m_pSystem->ReadElabels();
    EXPECT_EQ(1369008000u, U32(m_pSystem, 0x1119));
}

/* A refused upload start is tried again in the next three runs, four runs in all, then given up. */
TEST_F(SystemControlsTest, ARefusedLabelIsTriedInFourRunsAndThenNeverAgain)
{
    const std::string monitoring = "BarCode=21021234567AB\nManufactured=2013-05-20\n";
    const std::string cabinet = "BoardType=CAB\n";
    /* no label areas yet: three refused runs */
    for (int i = 0; i < 3; ++i) {
        m_pSystem->ReadElabels();
    }
    // After three refused runs neither flag is set, so the label is still open and the fourth run
    // may read it.
    EXPECT_EQ(0, m_pSystem->GetElabelState(0).u8Started);
    EXPECT_EQ(0, m_pSystem->GetElabelState(0).u8LengthKnown);
    /* the monitoring board's area appears before the fourth run: read in it */
    SeedLabel(0xCB00, 0x0800, monitoring);
    m_pSystem->ReadElabels();
    std::vector<char> label(2048);
    ASSERT_EQ(0, m_pSystem->GetSigValue(0x1163, label.data()));
    EXPECT_EQ(monitoring, std::string(label.data()));
    EXPECT_EQ(1369008000u, U32(m_pSystem, 0x1119));
    /* the cabinet's start was refused in all four runs: given up, its area is never read */
    EXPECT_EQ(1, m_pSystem->GetElabelState(4).u8Started);
    EXPECT_EQ(1, m_pSystem->GetElabelState(4).u8LengthKnown);
    SeedLabel(0xCB03, 0x0000, cabinet);
    m_pSystem->ReadElabels();
    ASSERT_EQ(0, m_pSystem->GetSigValue(0x126D, label.data()));
    // The buffer still holds the monitoring label from above, so an empty text here shows that the
    // read replaced it with an empty value.
    EXPECT_EQ(std::string(), std::string(label.data()));
}

TEST_F(SystemControlsTest, AnXmlLabelIsStoredFromItsContentWithinItsBuffer)
{
    // 67 bytes of heading and 4000 of content make 4067, stored in the head as 0x0F and 0xE3. The
    // heading is to be left out, so the signal starts with the first c.
    std::string xml(67, 'h');
    xml += std::string(4000, 'c');
    SeedLabel(0xCB02, 0x2000, xml);
    m_pSystem->ReadElabels();
    std::vector<char> xmlSig(4096);
    ASSERT_EQ(0, m_pSystem->GetSigValue(0x118F, xmlSig.data()));
    EXPECT_EQ(std::string(4000, 'c'), std::string(xmlSig.data(), 4000));
    // The signal has 4096 bytes, of which the content fills 4000. The remaining 96 must be zero,
    // with nothing of the heading or of the text left behind them.
    EXPECT_EQ(std::string(96, '\0'), std::string(xmlSig.data() + 4000, 96));
}

}  // namespace
