/*
 * Checks the product's tables and name hooks by calling them directly, and the start-up steps by
 * running them on a test board and then asking the shared managers and registries what they hold.
 * Log lines, message queues and table addresses serve as evidence of what a step did. Much of this
 * state belongs to the whole process: tests that fill the custom alarm names clear them again, and
 * the board fixture resets the registry. The message manager has to be up before a module gets a
 * queue. The equipment-test set-up needs untouched state and therefore runs in a process of its
 * own.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board_fixture.h"
#include "ivra_cfg.h"
#include "ivra_config.h"
#include "ivra_diff_default_val.h"
#include "ivra_equip_mgr.h"
#include "ivra_flex_channel.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_port.h"
#include "mcl_manager.h"
#include "qta.h"
#include "ivra_cfg_records.h"
#include "ivra_product_tables.h"
#include "ivra_sys_type_diff.h"
#include "msg_manager.h"
#include "msg_result.h"
#include "run_log.h"

namespace {

using zevtest::RunLog;

TEST(ProductTablesTest, RelayRowsAndTheirResourceIndex)
{
    struct Case {
        u16 u16Row;
        u16 u16Expected;
    };
    // Rows 1 and 8 are the ends of one run of resource ids, rows 9 and 12 those of another that
    // starts at 0xBF19, so an id cannot be computed from the row across 8 and 9. Row 0 is a
    // placeholder, and it answers 0 just like the rows past the end.
    const Case astCases[] = {{0, 0}, {1, 0xBF00}, {8, 0xBF07}, {9, 0xBF19}, {12, 0xBF1C}, {13, 0}, {0xFFFF, 0}};
    for (const Case &c : astCases) {
        EXPECT_EQ(c.u16Expected, IVRA_GetDoDevId(c.u16Row)) << c.u16Row;
    }
    /* the signal references are filled at load */
    EXPECT_EQ(0x2391, g_astRelayTable[1].au16StateSig[2]);
    EXPECT_EQ(0x239C, g_astRelayTable[12].au16StateSig[2]);
    EXPECT_EQ(0x243B, g_astRelayTable[12].au16NameSig[2]);
    EXPECT_EQ(0, g_astRelayTable[0].au16StateSig[0]);
    EXPECT_EQ(0xFFFFFFFFu, g_astCanEnergyPara[0].u32Mask);
    EXPECT_EQ(0xFFFFFFFFu, g_astCanEnergyPara[1].u32Mask);
}

TEST(ProductTablesTest, CustomAlarmNames)
{
    // Needs the name table still empty, which is why each test that writes to it clears it at its
    // end.
    EXPECT_EQ(nullptr, IVRA_GetCustomAlarmName(0x8001, 0, 10231, 0)) << "unnamed until set";
    // The table is indexed from alarm 10231: entry 0 is 10231 and entry 19 is 10250. The lengths
    // 10 and 6 include the terminator.
    memcpy(g_aau8CustomAlarmNames[0], "Door open", 10);
    memcpy(g_aau8CustomAlarmNames[19], "Smoke", 6);
    EXPECT_STREQ("Door open", IVRA_GetCustomAlarmName(0x8001, 0, 10231, 0));
    EXPECT_STREQ("Door open", IVRA_GetCustomAlarmName(0x8001, 0, 10231, 8)) << "the user's name in every language";
    EXPECT_STREQ("Smoke", IVRA_GetCustomAlarmName(0x8001, 0, 10250, 0));
    // The ids just outside the twenty entries, 10251 and 10230, and another equipment type must
    // give a null pointer and not read beside the table.
    EXPECT_EQ(nullptr, IVRA_GetCustomAlarmName(0x8001, 0, 10251, 0));
    EXPECT_EQ(nullptr, IVRA_GetCustomAlarmName(0x8001, 0, 10230, 0));
    EXPECT_EQ(nullptr, IVRA_GetCustomAlarmName(0x8002, 0, 10231, 0));
    // Long and short alarm names come from the same function. Signal names and units have no
    // product hook.
    EXPECT_EQ(IVRA_GetCustomAlarmName, g_stCfgHooks.pfnAlarmName);
    EXPECT_EQ(IVRA_GetCustomAlarmName, g_stCfgHooks.pfnAlarmShortName);
    EXPECT_EQ(nullptr, g_stCfgHooks.pfnSigName);
    EXPECT_EQ(nullptr, g_stCfgHooks.pfnSigShortName);
    EXPECT_EQ(nullptr, g_stCfgHooks.pfnUnit);
    /* a name of the whole 32 bytes comes back bounded and terminated */
    memset(g_aau8CustomAlarmNames[5], 'A', sizeof(g_aau8CustomAlarmNames[5]));
    memset(g_aau8CustomAlarmNames[6], 'B', sizeof(g_aau8CustomAlarmNames[6]));
    EXPECT_EQ(std::string(32, 'A'), IVRA_GetCustomAlarmName(0x8001, 0, 10236, 0));
    memset(g_aau8CustomAlarmNames, 0, sizeof(g_aau8CustomAlarmNames));
}

// Body of a task that only serves as the owner of a message queue. It never reads the queue, so
// the test itself can take out what was sent.
void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        (void)QTA_TaskDelay(1000);
    }
}

TEST(ProductTablesTest, CustomAlarmNamesArePublishedToTheWebBridge)
{
    // The message manager must be up before the web module can register, and the module needs the
    // id of an existing task as its owner.
    ASSERT_EQ(0u, IVRA_MsgManagerInit());
    u32 u32Task = 0;
    ASSERT_EQ(0u, QTA_TaskCreate("WEBIDLE", &u32Task, IdleTask, 20, 0, 0, nullptr));
    ASSERT_EQ(0u, IVRA_MsgModuleReg(IVRA_MODULE_WEB, u32Task, 0x1, 4));
    memcpy(g_aau8CustomAlarmNames[2], "Fuel low", 9);
    ASSERT_EQ(0u, IVRA_SendPlcAlarmNames());
    MsgHead *pstMsg = nullptr;
    ASSERT_EQ(0u, IVRA_MsgRecv(IVRA_MODULE_WEB, &pstMsg, 1));
    EXPECT_EQ(0u, pstMsg->u16SrcModule);
    EXPECT_EQ(0xFF01u, pstMsg->u16MsgType);
    EXPECT_EQ(8001u, pstMsg->u16Sequence);
    // The whole table is sent, unused names included: 20 names of 32 bytes make 640.
    ASSERT_EQ(640u, pstMsg->u16PayloadLen);
    EXPECT_EQ(0, memcmp(IVRA_MsgPayload(pstMsg), g_aau8CustomAlarmNames, 640));
    // The receiver owns the message and has to free it.
    IVRA_MsgFree(pstMsg);
    memset(g_aau8CustomAlarmNames, 0, sizeof(g_aau8CustomAlarmNames));
}

TEST(ProductTablesTest, TcucNames)
{
    struct Case {
        u16 u16Type;
        u16 u16Number;
        u16 u16Language;
        u16 u16Result;
        const char *pszText;
    };
    // The number in the name is counted from the start of its range: 54 is the second battery
    // cabinet after 53 and gives 2, and 36 is the first equipment cabinet and gives 1. Outside the
    // ranges the number is used as it is.
    const Case astCases[] = {
        {0x8023, 54, 0, 0, "Bat TCUC2"},
        {0x8023, 53, 1, 0, "\xE7\x94\xB5\xE6\xB1\xA0\xE6\x9F\x9C" "TCUC1"},
        {0x8023, 36, 0, 0, "Dev TCUC1"},
        {0x8023, 37, 8, 0, "Dev TCUC2"},
        {0x8023, 5, 3, 0, "TCUC5"},
        {0x8023, 0, 0, 0, "TCUC"},
        {0x8022, 5, 0, 1, ""},
    };
    for (const Case &c : astCases) {
        SigNameRef stRef = {0, c.u16Type, c.u16Number, c.u16Language};
        char szBuf[32];
        // The buffer starts without any terminator, so the hook has to write one itself. For the
        // declined type the empty text also has to come from the hook.
        memset(szBuf, 'x', sizeof(szBuf));
        EXPECT_EQ(c.u16Result, IVRA_TcuSigNameHook(&stRef, szBuf, sizeof(szBuf))) << c.u16Number;
        EXPECT_STREQ(c.pszText, szBuf) << c.u16Number;
    }
}

TEST(ProductTablesTest, EquipmentNamesOfTcucOnly)
{
    /* 36 and 37 the equipment cabinets 1 and 2, 53 to 56 the battery cabinets 1 to 4, any other
     * number the unit's name and the number, 0 the name alone; every other type is declined */
    struct Case {
        u16 u16Type;
        u16 u16Number;
        u16 u16Language;
        u16 u16Result;
        const char *pszName;
    };
    // The rows step over both edges of the two special ranges: 35 and 38 beside 36 and 37, 52 and
    // 57 beside 53 to 56. The declined types include 0x8001 with number 36, which shows that the
    // type is decisive before the number.
    const Case astCases[] = {
        {0x8023, 36, 0, 0, "Dev TCUC1"},
        {0x8023, 37, 0, 0, "Dev TCUC2"},
        {0x8023, 36, 1, 0, "\xE8\xAE\xBE\xE5\xA4\x87\xE6\x9F\x9C" "TCUC1"},
        {0x8023, 53, 0, 0, "Bat TCUC1"},
        {0x8023, 56, 7, 0, "Bat TCUC4"},
        {0x8023, 35, 0, 0, "TCUC35"},
        {0x8023, 38, 2, 0, "TCUC38"},
        {0x8023, 52, 0, 0, "TCUC52"},
        {0x8023, 57, 0, 0, "TCUC57"},
        {0x8023, 1, 8, 0, "TCUC1"},
        {0x8023, 0, 0, 0, "TCUC"},
        {0x8022, 5, 0, 1, ""},
        {0x8001, 36, 0, 1, ""},
        {0x8024, 53, 0, 1, ""},
    };
    for (const Case &c : astCases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.u16Type << std::dec << " number " << c.u16Number);
        const EquipNameRequest stRequest = {7, c.u16Type, c.u16Number, c.u16Language, 3, {0, 0, 0}};
        char szName[IVRA_EQUIP_NAME_SIZE] = {0};   /* zeroed, as the menus hand it over */
        EXPECT_EQ(c.u16Result, IVRA_EquipNameHook(&stRequest, szName, sizeof(szName)));
        EXPECT_STREQ(c.pszName, szName);
    }
    char szName[IVRA_EQUIP_NAME_SIZE] = {0};
    // A null request must be refused without touching the name, which stays empty.
    EXPECT_NE(0u, IVRA_EquipNameHook(nullptr, szName, sizeof(szName)));
    EXPECT_STREQ("", szName);
}

// Index and address are not interchangeable: address 5 belongs to index 6.
TEST(ProductTablesTest, MasterSlaveRectifierIndex) { EXPECT_EQ(6, IVRA_PsuMsAddrToIndex(5)); }

// Board with an open run log and a working message manager, the ground the start-up steps need.
// The port tests read their results from the log, so it is opened before a step runs.
class ProductWrappersTest : public zevtest::BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        ASSERT_TRUE(zevtest::OpenRunLog(4));
        ASSERT_EQ(0u, IVRA_MsgManagerInit());
    }
    void TearDown() override
    {
        // The configuration registry outlives the board, so it is emptied here; otherwise records
        // of one test would still be registered in the next.
        CIvraCfgModule::GetInstance()->ResetForTest();
        BoardTest::TearDown();
    }
};

TEST_F(ProductWrappersTest, PortInitLogsEveryFamilyInOrder)
{
    ASSERT_EQ(0, IVRA_PortInit());
    std::string log = RunLog();
    size_t at = 0;
    for (const char *pszLine : {"PortCanInitOK", "PortModbusInitOK", "PortYdnInitOK", "PortMspInitOK", "PortBinAdpInitOK",
                                "PortYdnAdpInitOK", "PortTcpBinInitOK", "PortMgrInitOK"}) {
        // Each search starts where the previous line was found. A line that was logged too early
        // is therefore not found, and the test checks the order as well as the presence.
        size_t next = log.find(pszLine, at);
        ASSERT_NE(std::string::npos, next) << pszLine;
        at = next;
    }
}

/* A port mutex that cannot be made ends the port step with 0 and starts no
 * port: the start-up goes on without ports rather than stopping. */
TEST_F(ProductWrappersTest, PortParameterFailureEndsThePortStepWithZeroAndStartsNoPort)
{
    // Makes the next creation of the port parameters fail. The setting is taken back right after
    // the call, so that it cannot reach another test.
    IVRA_PortParaFailNextForTest(1);
    EXPECT_EQ(0, IVRA_PortInit());
    IVRA_PortParaFailNextForTest(0);
    std::string log = RunLog();
    // PortInit returns 0 here just as it does on success, so the log line is what tells the two
    // apart.
    EXPECT_NE(std::string::npos, log.find("Port Para Init Error: 0xB07")) << log;
    for (const char *pszLine : {"PortCanInitOK", "PortModbusInitOK", "PortYdnInitOK", "PortMspInitOK", "PortBinAdpInitOK",
                                "PortYdnAdpInitOK", "PortTcpBinInitOK", "PortMgrInitOK"}) {
        EXPECT_EQ(std::string::npos, log.find(pszLine)) << pszLine << "\n" << log;
    }
    /* no port module has a queue: nothing was started */
    std::vector<u16> modules{IVRA_MODULE_PORT_MANAGER};
    // The port manager is put in by hand, then every port module of the product's table is added.
    for (const PortTableItem &stRow : g_astPortTable) {
        modules.push_back(stRow.u16PortModule);
    }
    for (u16 u16Module : modules) {
        MsgHead *pstMsg = IVRA_MsgAlloc(0, IVRA_MSG_PORT_ENABLE, 0, 6);
        ASSERT_NE(nullptr, pstMsg);
        // Posting to a module without a queue fails with the queue-write error, which shows that
        // the module was never registered.
        EXPECT_EQ(IVRA_MSG_ERR_QUEUE_WRITE, IVRA_MsgPost(u16Module, pstMsg, 1)) << u16Module;
        // A message that could not be posted still belongs to the sender, so it is freed here.
        IVRA_MsgFree(pstMsg);
    }
}

// Owner of the two port queues below. It never reads them, so the factories' registrations just
// stay in the queue.
void IdlePortTask(u32, u32, u32, u32)
{
    for (;;) {
        QTA_TaskDelay(100000);
    }
}

TEST_F(ProductWrappersTest, EquipManagerInitRegistersTheRelaysAndTheFactoriesInOrder)
{
    /* the rectifier factories register their keys with the CAN port's and the master/slave port's queues */
    static u32 s_u32Port = 0;
    // The task id is static because the task outlives the test: when the test is repeated in the
    // same process, the task is reused and not created twice.
    if (s_u32Port == 0) {
        ASSERT_EQ(0u, QTA_TaskCreate("CANIDLE", &s_u32Port, IdlePortTask, 20, 0, 0, nullptr));
    }
    ASSERT_EQ(0u, IVRA_MsgModuleReg(IVRA_MODULE_PORT_CAN, s_u32Port, 0x1, 64));
    ASSERT_EQ(0u, IVRA_MsgModuleReg(IVRA_MODULE_PORT_MSP2, s_u32Port, 0x2, 64));
    ASSERT_EQ(0, IVRA_CfgInit());
    ASSERT_EQ(0, IVRA_EquipManagerInit());
    EXPECT_EQ(IVRA_RELAY_ROWS, GetIoResource()->GetResourceCount(1));
    CIvraEquipManager *pManager = GetEquipManager();
    /* the rectifiers twice: on CAN, then on the master/slave port; the lithium battery boards and the mini lithium battery last */
    const u16 au16FirstTypes[] = {0x8001, 0x8002, 0x8002, 0x8004, 0x8051, 0x800A, 0x8010, 0x8014, 0x8009,
                                  0x800B, 0x800E, 0x8033, 0x800F, 0x8022, 0x8023, 0x8012, 0x8019, 0x9014};
    // Fatal, because the loop below uses the factory number as an index into the expected list.
    ASSERT_EQ(sizeof(au16FirstTypes) / sizeof(au16FirstTypes[0]), pManager->GetFactoryNum());
    for (u16 i = 0; i < pManager->GetFactoryNum(); ++i) {
        u16 au16Types[8] = {0};
        ASSERT_EQ(0, pManager->GetFactory(i)->GetTypeList(au16Types));
        // A factory may serve several types; its first one identifies it here, as 0x8004 does for
        // the battery group with its strings.
        EXPECT_EQ(au16FirstTypes[i], au16Types[0]) << i;
    }
}

/* The records IVRA_CfgInit registers: 26 of 25 types, the system's first and
 * the system-type item second, the others in the product's order. */
void ExpectTheProductsRecords()
{
    CIvraCfg *pCfg = IvraGetCfgInstance();
    const CfgTypeRecord *pstRecords = IvraGetCfgRecords();
    // A fatal failure in this helper ends the helper only; the test that called it goes on.
    ASSERT_NE(nullptr, pstRecords);
    static const u16 kOrder[IVRA_CFG_RECORD_TYPES] = {0x8001, 0x8005, 0x8004, 0x8003, 0x8002, 0x800B, 0x800C,
                                                      0x8014, 0x800E, 0x8009, 0x800A, 0x8010, 0x800F, 0x8033,
                                                      0x8020, 0x8021, 0x8022, 0x8023, 0x8011, 0x8012, 0x8018,
                                                      0x8019, 0x9014, 0x9015, 0x8051};
    u32 u32Records = 0;
    for (u32 i = 0; i < IVRA_CFG_RECORD_TYPES; ++i) {
        u16 u16Count = 0;
        const CfgTypeRecord *const *ppstGroup = pCfg->GetGroup(kOrder[i], &u16Count);
        ASSERT_NE(nullptr, ppstGroup) << std::hex << kOrder[i];
        EXPECT_EQ(kOrder[i], pstRecords[i].u16EquipTypeId) << i;
        // Compares addresses: the registry keeps a pointer to the product's record and no copy, so
        // the records must stay in place as long as they are registered.
        EXPECT_EQ(&pstRecords[i], ppstGroup[0]) << std::hex << kOrder[i];
        // Adds up the group sizes. 25 types with one record each and the system's second one make
        // 26.
        u32Records += u16Count;
    }
    EXPECT_EQ(26u, u32Records);
    u16 u16Count = 0;
    const CfgTypeRecord *const *ppstSystem = pCfg->GetGroup(0x8001, &u16Count);
    ASSERT_EQ(2, u16Count);
    // The second record has to be the one the system-type item holds now. After the item has been
    // built anew, a pointer to the former record would be noticed here.
    EXPECT_EQ(IVRA_GetSysTypeItem()->pstRecord, ppstSystem[1]);
    EXPECT_EQ(9, pCfg->GetLanguageCount());
}

TEST_F(ProductWrappersTest, CfgInitHandsTheRegistryItsTables)
{
    ASSERT_EQ(0, IVRA_CfgInit());
    CIvraCfg *pCfg = IvraGetCfgInstance();
    ExpectTheProductsRecords();
    EXPECT_EQ(IVRA_RELAY_ROWS, pCfg->GetDoCount());
    EXPECT_EQ(0xBF19, pCfg->GetDoDevId(9));
    // The name is written after the start-up and is still found, so the hooks read the table at
    // each query and nothing is copied at registration.
    memcpy(g_aau8CustomAlarmNames[0], "Door open", 10);
    EXPECT_STREQ("Door open", pCfg->GetAlarmName(0x8001, 1, 10231, 0)) << "the product's alarm-name hooks";
    EXPECT_STREQ("Door open", pCfg->GetAlarmShortName(0x8001, 1, 10231, 3));
    memset(g_aau8CustomAlarmNames, 0, sizeof(g_aau8CustomAlarmNames));
    EXPECT_STREQ("System Voltage", pCfg->GetSigShortName(0x8001, 1, 0x1101, 0));
    EXPECT_STREQ("Total Battery Current", pCfg->GetSigShortName(0x8004, 4, 0x1029, 0));
    EXPECT_STREQ("Rectifier", pCfg->GetEquipTypeNameByTypeId(0x8002, 0));
    /* the start-up hands over the product's own port table */
    EXPECT_EQ(&g_stPortResTable.pstPorts[0], IvraGetPortResCfgInstance()->FindPort(0xCC01));
    EXPECT_EQ(g_stPortResTable.pu8DefaultBauds, IvraGetPortResCfgInstance()->GetDefaultBaudList());
}

// A hook that declines everything. It serves as an address that can be told from the product's
// hook.
u16 OtherEquipNames(const EquipNameRequest *, char *, u32) { return 1; }

TEST_F(ProductWrappersTest, CfgInitRegistersTheEquipmentNameHook)
{
    // Another hook is set first, so the last check proves that IVRA_CfgInit replaced it and does
    // not merely see what an earlier test had registered.
    ASSERT_EQ(0u, IVRA_SetEquipNameHook(OtherEquipNames));
    EXPECT_EQ(1u, IVRA_SetEquipNameHook(nullptr)) << "a null hook is refused";
    EXPECT_EQ(OtherEquipNames, IVRA_GetEquipNameHook()) << "and the one before stays";
    ASSERT_EQ(0, IVRA_CfgInit());
    EXPECT_EQ(IVRA_EquipNameHook, IVRA_GetEquipNameHook());
}

TEST_F(ProductWrappersTest, SysDiffInitChoosesTheDefaultTypeAndBuildsTheTypeItem)
{
    ASSERT_EQ(0, IVRA_SysDiffInit());
    // The cast converts to the interface the manager keeps before the two addresses are compared.
    EXPECT_EQ(static_cast<CIvraDefaultValueIf *>(GetDiffSetDefaultVal()), GetEquipManager()->GetDefaultValueIf());
    CIvraSysTypeDiff *pSysDiff = nullptr;
    ASSERT_EQ(0, CIvraSysTypeDiff::GetInstance(&pSysDiff, 0));
    char szName[SYSTYPE_NAME_LEN] = {0};
    ASSERT_EQ(0, pSysDiff->GetCurTypeName(szName));
    EXPECT_STREQ("ZEV31T Generic", szName);
    EXPECT_EQ(90, pSysDiff->GetCurTypeIndex());
    EXPECT_EQ(0x09, FlexGetChannelCode(0)) << "the channel assignment is loaded";

    const SysTypeEnumItem *pItem = IVRA_GetSysTypeItem();
    ASSERT_NE(nullptr, pItem->pstRecord);
    EXPECT_EQ(0x8001, pItem->pstRecord->u16EquipTypeId);
    EXPECT_EQ(9, pItem->pstRecord->u16Languages);
    EXPECT_EQ(pItem->ppszValueNames, pItem->pstRecord->ppszTexts) << "the value names are the record's texts";
    EXPECT_EQ(0x2181, pItem->u16SigId);
    EXPECT_EQ(0u, pItem->u32MinValue);
    EXPECT_EQ(95u, pItem->u32MaxValue);
    ASSERT_EQ(96, pItem->u16ValueNum);
    /* the list runs from the newest name: the last table row first */
    EXPECT_STREQ("Unknown", pItem->ppszValueNames[0]);
    // The names lie in groups of nine, one per language: 0 to 8 belong to the first listed type, 9
    // starts the next, and 95 * 9 + 8 = 863 is the last text of all.
    EXPECT_STREQ("Unknown", pItem->ppszValueNames[8]);
    EXPECT_STREQ("Reserved type 94", pItem->ppszValueNames[9]);
    EXPECT_STREQ("Reserved type 00", pItem->ppszValueNames[95 * 9 + 8]);
    // Copied into a string of its own, because the second IVRA_SysDiffInit below builds the item's
    // text again.
    const std::string text = pItem->pszValueText;
    // Each part links the position of a type's first name with the setting's value. The list runs
    // backwards, so the position is (95 - value) * 9: value 95 is at 0, 94 at 9, 1 at 846 and 0 at
    // 855.
    EXPECT_EQ(0u, text.find("[ID0=95]/[ID9=94]/[ID18=93]/"));
    const std::string tail = "/[ID846=1]/[ID855=0]";
    // Must hold before the subtraction below: sizes are unsigned, and a text shorter than the tail
    // would give a huge start position.
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(tail, text.substr(text.size() - tail.size())) << "without the final /";

    /* the equipment-test start-up runs it again: the item is built anew, the same */
    ASSERT_EQ(0, IVRA_SysDiffInit());
    EXPECT_EQ(text, std::string(IVRA_GetSysTypeItem()->pszValueText));
    ASSERT_EQ(0, IVRA_CfgInit());
    ExpectTheProductsRecords();

    /* the registry reads the setting's values as the types' names */
    CIvraCfg *pCfg = IvraGetCfgInstance();
    EXPECT_EQ(96, pCfg->GetEnumCount(0x8001, 0x2181));
    struct Case {
        u32 u32Value;
        const char *pszText;
    };
    // Goes the whole way from value to name. Value 90 is read at position (95 - 90) * 9 = 45, the
    // name that the type table gives for index 90.
    for (const Case &c : {Case{95, "Unknown"}, Case{94, "Reserved type 94"}, Case{0, "Reserved type 00"},
                          Case{90, "ZEV31T Generic"}}) {
        char szText[32] = "";
        EXPECT_EQ(0, pCfg->ValueToText(0x8001, 0x2181, 8, &c.u32Value, szText, sizeof(szText))) << c.u32Value;
        EXPECT_STREQ(c.pszText, szText) << c.u32Value;
    }
    // 96 is the first value past the maximum of 95. It is refused with 1 and the caller's buffer
    // keeps its text.
    const u32 u32Beyond = 96;
    char szText[32] = "kept";
    EXPECT_EQ(1, pCfg->ValueToText(0x8001, 0x2181, 0, &u32Beyond, szText, sizeof(szText)));
    EXPECT_STREQ("kept", szText);
}

}  // namespace

namespace {

// Adds nothing to the board on purpose: the child process brings up log, messages and system type
// itself, and its first check wants them untouched.
class EtModeSetupTest : public zevtest::BoardTest {};

/* The type list of a factory (empty when it has none). */
std::vector<u16> FactoryTypes(CIvraEquipFactoryBase *pFactory)
{
    u16 u16Num = 0;
    // The count is asked first, because GetTypeList is given no buffer size. A count above 16 is
    // treated like a failure, so the vector is not sized from a senseless number.
    if (pFactory == nullptr || pFactory->GetTypeNum(&u16Num) != 0 || u16Num == 0 || u16Num > 16) {
        return {};
    }
    std::vector<u16> types(u16Num);
    return (pFactory->GetTypeList(types.data()) == 0) ? types : std::vector<u16>{};
}

/* What the set-up made, as bits of the exit status of a fresh process. */
int EtModeSetupFindings()
{
    // Findings are gathered as bits and the function runs on after a failure, so one exit status
    // can report several. The highest bit is 0x40, which fits into the eight bits an exit status
    // carries.
    int iFailed = 0;
    CMclManager *pMcl = CMclManager::GetInstance();
    // 0xFFFFFFFF is the id of a task that does not exist yet. If the task or the dispatch is
    // already there, the later checks would prove nothing about the set-up.
    iFailed |= (pMcl->GetTaskId() != 0xFFFFFFFFu || IVRA_MclDispatchStarted() != 0) ? 0x01 : 0;   /* fresh */
    // The three steps run in this order, and the chain stops at the first that fails.
    iFailed |= (IVRA_PrintInit(0) != 0 || IVRA_MsgManagerInit() != 0 || IVRA_SysDiffInit() != 0) ? 0x02 : 0;
    /* the port modules the factories ask, owned by a task that never reads them */
    u32 u32Idle = 0;
    iFailed |= (QTA_TaskCreate("PORTIDLE", &u32Idle, IdleTask, 20, 0, 0, nullptr) != 0) ? 0x02 : 0;
    // All four port modules must have a queue before the factories are registered. One idle task
    // can own them all.
    for (u16 u16Port : {IVRA_MODULE_PORT_CAN, IVRA_MODULE_PORT_MSP2, IVRA_MODULE_PORT_MSP5, IVRA_MODULE_PORT_MODBUS5}) {
        iFailed |= (IVRA_MsgModuleReg(u16Port, u32Idle, 0x1, 64) != 0) ? 0x02 : 0;
    }
    iFailed |= (IVRA_EtModeRegFactories() != 0) ? 0x04 : 0;
    // The name is asked only for an existing task. Otherwise the pointer stays null, which the
    // next line tests before it compares.
    const char *pszName = (pMcl->GetTaskId() != 0xFFFFFFFFu) ? QTA_TaskNameGet(pMcl->GetTaskId()) : nullptr;
    iFailed |= (pszName == nullptr || strcmp(pszName, "EQMTASK") != 0) ? 0x08 : 0;
    /* the dispatch is the test-mode task's to start, after the set-up */
    iFailed |= (IVRA_MclDispatchStarted() != 0) ? 0x10 : 0;
    /* the system equipment first, the battery group and its strings, the TCUC
     * (0x8023) and the air conditioner (0x8009) among the rest */
    CIvraEquipManager *pManager = GetEquipManager();
    const u16 u16Num = pManager->GetFactoryNum();
    bool bSystemFirst = u16Num > 0 && FactoryTypes(pManager->GetFactory(0)) == std::vector<u16>{0x8001};
    bool bBatt = false;
    bool bTcuc = false;
    bool bAircon = false;
    for (u16 i = 0; i < u16Num; ++i) {
        const std::vector<u16> types = FactoryTypes(pManager->GetFactory(i));
        // The list has to match as a whole: one factory for the battery group and its strings, the
        // group first.
        bBatt |= types == std::vector<u16>{0x8004, 0x8005};
        for (u16 t : types) {
            bTcuc |= t == 0x8023;
            bAircon |= t == 0x8009;
        }
    }
    iFailed |= (!bSystemFirst || !bBatt) ? 0x20 : 0;
    iFailed |= (!bTcuc || !bAircon) ? 0x40 : 0;
    return iFailed;
}

TEST_F(EtModeSetupTest, SetupCreatesTheMclTaskAndRegistersTheTestFactoriesWithoutStartingDispatch)
{
    /* in a process of its own, which no other case has given a shared task or factories */
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // _exit runs no destructors and does not write out buffered output, hence the fflush before
    // it. The empty pattern accepts any error output, so the status alone decides. A failing
    // status is the sum of its bits: 36 is 4 plus 0x20, a failed set-up and a missing system or
    // battery factory.
    EXPECT_EXIT(
        {
            const int iFindings = EtModeSetupFindings();
            fflush(nullptr);
            zevtest::RemoveTree(m_strRoot);   /* the child's own board: no TearDown runs after _exit */
            _exit(iFindings);
        },
        ::testing::ExitedWithCode(0), "")
        << "bits: 1 not fresh, 2 no log or messages, 4 set-up failed, 8 no EQMTASK, 0x10 dispatch started, 0x20 system "
           "or battery factory, 0x40 TCUC or air-conditioner factory";
}

}  // namespace
