/*
 * The SNMP agent's scalars and tables as managers see them: net-snmp's
 * snmpget, snmpset, snmpwalk against the agent in this process over the
 * real equipment manager with the test model (one instance of the model's
 * type, two of the other type), a scripted alarm manager and the test MIB.
 * Every case runs in a process of its own (net-snmp is started once a
 * process).
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board.h"
#include "board_fixture.h"
#include "child_process.h"
#include "ivra_msg_types.h"
#include "messages.h"
#include "snmp_values_fixture.h"

namespace valuestest {

using namespace snmptest;

// This is a plain substring search: "INTEGER: 2" is also found in "INTEGER: 235". Where that
// matters, the tests put the OID and " = " in front of the value.
bool Has(const ToolRun &r, const std::string &text) { return r.out.find(text) != std::string::npos; }

/* The values of a walk, one per row, in row order ("TYPE: value"). */
std::vector<std::string> Values(const ToolRun &r)
{
    std::vector<std::string> out;
    size_t at = 0;
    while ((at = r.out.find(" = ", at)) != std::string::npos) {
        const size_t end = r.out.find('\n', at);
        out.push_back(r.out.substr(at + 3, end == std::string::npos ? std::string::npos : end - at - 3));
        at = (end == std::string::npos) ? r.out.size() : end;
    }
    return out;
}

/* The row indexes of a walk of one column. */
std::vector<unsigned> Rows(const ToolRun &r, const std::string &columnOid)
{
    std::vector<unsigned> out;
    size_t at = 0;
    // The added dot ends the column number, so a search for column 1 does not also take column 10.
    while ((at = r.out.find(columnOid + ".", at)) != std::string::npos) {
        at += columnOid.size() + 1;
        // stoul stops at the first character that is no digit: from "21 = Gauge32: 10" it takes
        // 21. The order of the output is kept, so the tests check the row order as well.
        out.push_back(static_cast<unsigned>(std::stoul(r.out.substr(at))));
    }
    return out;
}

// The values are put into the model before the agent starts, so its first refresh already finds
// them. The second equipment of the other type is what makes a scalar bound to that type
// ambiguous, which the set test expects to fail with genErr.
class SnmpScalarsTest : public SnmpValuesTest {
protected:
    /* The model (7) with known values, the other type twice (21, 22), then the agent. */
    void StartWithModels()
    {
        m_pModel = AddModel(kModelEquip, kModelType);
        const float fSet = 12.5f;
        const u32 u32Enum = 9;
        // The address in host order, highest byte first: C0.A8.01.0A is 192.168.1.10.
        const u32 u32Ip = 0xC0A8010Au;
        char acText[16] = "Room 4";
        const u32 u32U8 = 200;
        // Chosen so that the conversion has to drop a digit: 3.74 with one decimal is 37.4 tenths
        // and reads 37.
        const float fSample = 3.74f;
        ASSERT_EQ(0, m_pModel->Put(kFloat, &fSample));
        ASSERT_EQ(0, m_pModel->Put(kSetFloat, &fSet));
        ASSERT_EQ(0, m_pModel->Put(kSetEnum, &u32Enum));
        ASSERT_EQ(0, m_pModel->Put(kSetIp, &u32Ip));
        ASSERT_EQ(0, m_pModel->Put(kSetText, acText));
        ASSERT_EQ(0, m_pModel->Put(kU8, &u32U8));
        (void)AddModel(kOtherEquipA, kOtherType);
        (void)AddModel(kOtherEquipB, kOtherType);
        StartAgent();
    }
    CModelEquip *m_pModel = nullptr;
};

// One get per source kind checks the conversion from the model's value to the SNMP type, then the
// scalars that must not show up are tried with get, set and walk, and last a value that turns
// invalid while the agent runs.
TEST_F(SnmpScalarsTest, GetBySourceKindAfterConversion)
{
    // On a false return this process has no part in the case and leaves before an agent is
    // started.
    if (!zevtest::InOwnProcess()) {
        return;
    }
    StartWithModels();
    // The expected text is what the tool prints after " = ", type included, so a right number with
    // a wrong SNMP type fails too.
    const struct {
        unsigned uScalar;
        const char *pszValue;
    } kCases[] = {
        {kScU32, "Gauge32: 10"},                 /* the setting's default, from the refresh */
        {kScFloat, "INTEGER: 125"},              /* 12.5 with one decimal */
        {kScEnum, "INTEGER: 3"},                 /* value 9 is the third entry */
        {kScIp, "STRING: \"192.168.1.10\""},
        {kScText, "STRING: \"Room 4\""},
        {kScEquip, "Gauge32: 7"},
        {kScExpr, "INTEGER: 37"},                /* SI0 = 3.74 with one decimal */
        {kScFieldText, "STRING: \"Site A\""},    /* no field record yet: the default text */
        {kScFieldNumber, "INTEGER: 12"},
        {kScTrap, "INTEGER: 0"},
        {kScAlarmStatus, "INTEGER: 1"},          /* no alarm active */
        {kScAlarmRows, "Gauge32: 4"},            /* three alarms of the model's type, one of the other */
        {kScProduct, "INTEGER: 4200"},           /* the product's hook */
        {kScU8, "Gauge32: 200"},
    };
    for (const auto &c : kCases) {
        // Each scalar gets a request of its own, so that an error in one cannot hide the answers
        // of the others.
        const ToolRun r = Get({ScalarOid(c.uScalar)});
        EXPECT_TRUE(r.Ok() && Has(r, ScalarOid(c.uScalar) + " = " + c.pszValue)) << c.uScalar << ": " << r.out;
    }
    /* a kind-11 scalar gives no value, a deprecated one no object */
    const ToolRun hidden = Get({ScalarOid(kScHidden)});
    EXPECT_FALSE(Has(hidden, "INTEGER")) << hidden.out;
    /* SNMPv2c: the exception, and a walk goes past it; SNMPv1: noSuchName; a set: noSuchName */
    const ToolRun deprecated = Get({ScalarOid(kScDeprecated)});
    EXPECT_TRUE(Has(deprecated, "No Such Object")) << deprecated.out;
    std::vector<std::string> v1 = Args({ScalarOid(kScDeprecated)});
    // Element 0 of Args is the version option; the rest of the command line also serves SNMPv1.
    v1[0] = "-v1";
    const ToolRun deprecatedV1 = Tool("snmpget", v1);
    EXPECT_TRUE(Has(deprecatedV1, "noSuchName")) << deprecatedV1.out;
    const ToolRun deprecatedSet = Set({ScalarOid(kScDeprecated), "u", "1"});
    EXPECT_TRUE(Has(deprecatedSet, "noSuchName")) << deprecatedSet.out;
    // Cutting the last four characters, ".1.0", leaves the node above the scalars, which is where
    // the walk starts. The cut fits only a scalar number of one digit.
    const std::string scalars = ScalarOid(1).substr(0, ScalarOid(1).size() - 4);
    const ToolRun walk = Walk(scalars);
    EXPECT_TRUE(Has(walk, ScalarOid(kScReadCreate) + " = Gauge32: 10")) << "the walk goes past: " << walk.out;
    EXPECT_FALSE(Has(walk, ScalarOid(kScDeprecated))) << walk.out;
    /* an invalid u8 reads as 0x7FFFFFFF, after the next refresh */
    const u32 u32Invalid = 0xFF;
    ASSERT_EQ(0, m_pModel->Put(kU8, &u32Invalid));
    // The agent answers from the values of its last refresh; without the refresh asked for here
    // the get could still show 200.
    Step(true);
    const ToolRun invalid = Get({ScalarOid(kScU8)});
    EXPECT_TRUE(Has(invalid, "Gauge32: 2147483647")) << invalid.out;
}

// The cases run in order against one agent, and accepted values stay. A refused set that follows
// an accepted one of the same scalar therefore also proves that a refusal changes nothing, as the
// values read at the end show.
TEST_F(SnmpScalarsTest, SetBySourceKindAndTheStatusesOfRefusals)
{
    if (!zevtest::InOwnProcess()) {
        return;
    }
    StartWithModels();
    const struct {
        const char *pszWhat;
        unsigned uScalar;
        const char *pszType;
        std::string value;
        const char *pszError;   /* null: accepted */
    } kCases[] = {
        {"u32 within its limits", kScU32, "u", "42", nullptr},
        {"u32 above its upper limit", kScU32, "u", "101", "wrongValue"},
        {"a string for a number", kScU32, "s", "42", "wrongType"},
        {"float in tenths", kScFloat, "i", "235", nullptr},
        {"float above its limit", kScFloat, "i", "1001", "wrongValue"},
        {"enumeration position 2", kScEnum, "i", "2", nullptr},
        {"enumeration position 4 of 3", kScEnum, "i", "4", "wrongValue"},
        {"address", kScIp, "s", "10.1.2.3", nullptr},
        {"text", kScText, "s", "North", nullptr},
        {"text of 64 characters", kScText, "s", std::string(64, 'x'), "wrongLength"},
        {"negative lower limit on INTEGER: zero-extended, every value refused", kScS32Integer, "i", "10", "wrongValue"},
        {"the same limits on Integer32 compare signed", kScS32Integer32, "i", "-20", nullptr},
        {"below them on Integer32", kScS32Integer32, "i", "-51", "wrongValue"},
        {"read-create refuses", kScReadCreate, "u", "5", "notWritable"},
        {"read-only", kScEquip, "u", "5", "notWritable"},
        {"kind 11", kScHidden, "i", "1", "noCreation"},
        {"two equipment of the type", kScTwoInstances, "u", "5", "genErr"},
        {"kind 1 is set", kScAccept, "i", "7", nullptr},
        {"field text", kScFieldText, "s", "Depot 9", nullptr},
        {"field number beyond 65535", kScFieldNumber, "i", "70000", "wrongValue"},
        {"field number", kScFieldNumber, "i", "44", nullptr},
        {"product hook", kScProduct, "i", "5", nullptr},
        {"product hook refusing", kScProduct, "i", "13", "genErr"},
    };
    for (const auto &c : kCases) {
        // snmpset takes triples of OID, type letter and value; the letter is what makes the same
        // "42" once a Gauge32 and once a string of the wrong type.
        const ToolRun r = Set({ScalarOid(c.uScalar), c.pszType, c.value});
        if (c.pszError == nullptr) {
            EXPECT_TRUE(r.Ok()) << c.pszWhat << ": " << r.out;
        } else {
            // A refusal must show twice: the tool fails, and its output names the expected error
            // status.
            EXPECT_FALSE(r.Ok()) << c.pszWhat << ": " << r.out;
            EXPECT_TRUE(Has(r, c.pszError)) << c.pszWhat << ": " << r.out;
        }
    }
    /* what the sets changed: the model's settings, read back through the agent at once */
    EXPECT_EQ(42u, eqmtest::ValueOf(m_pModel, kSetU32));
    float fSet = 0.0f;
    u32 u32Bits = eqmtest::ValueOf(m_pModel, kSetFloat);
    // ValueOf gives the raw 32 bits; they are copied into a float, not converted. The 235 tenths
    // that were set are 23.5 here.
    memcpy(&fSet, &u32Bits, sizeof(fSet));
    EXPECT_FLOAT_EQ(23.5f, fSet);
    // The manager sends a position and the model keeps the value of that entry: position 2 stands
    // for 5, just as value 9 reads as position 3 in the get test.
    EXPECT_EQ(5u, eqmtest::ValueOf(m_pModel, kSetEnum));
    EXPECT_EQ(0x0A010203u, eqmtest::ValueOf(m_pModel, kSetIp));
    // A signed setting is compared through its 32-bit pattern: -20 is 0xFFFFFFEC.
    EXPECT_EQ(static_cast<u32>(-20), eqmtest::ValueOf(m_pModel, kSetS32));
    // The 7 comes from the kind-1 set. The hook's later 5 and 13 did not land here, although the
    // hook names this signal in its record.
    EXPECT_EQ(7u, eqmtest::ValueOf(m_pModel, kSetS16));
    char acText[16] = {0};
    ASSERT_EQ(0, m_pModel->GetSigValue(kSetText, acText));
    EXPECT_STREQ("North", acText);
    // Six scalars in one request: the answer must carry them all, so the checks below also cover a
    // get with several variables.
    const ToolRun back = Get({ScalarOid(kScU32), ScalarOid(kScFloat), ScalarOid(kScEnum), ScalarOid(kScIp),
                              ScalarOid(kScFieldText), ScalarOid(kScFieldNumber)});
    EXPECT_TRUE(Has(back, "Gauge32: 42")) << back.out;
    EXPECT_TRUE(Has(back, "INTEGER: 235")) << back.out;
    // The OID is part of the text, because the 235 of the float would match a bare "INTEGER: 2".
    EXPECT_TRUE(Has(back, ScalarOid(kScEnum) + " = INTEGER: 2")) << back.out;
    EXPECT_TRUE(Has(back, "STRING: \"10.1.2.3\"")) << back.out;
    EXPECT_TRUE(Has(back, "STRING: \"Depot 9\"")) << back.out;
    EXPECT_TRUE(Has(back, "INTEGER: 44")) << back.out;
    // 13 is the last value sent to the hook and the one it refuses; it is kept nevertheless, so
    // the genErr came from the hook itself and not from a check ahead of it.
    EXPECT_EQ(13u, s_u32HookSet) << "the hook saw the value";
    /* the operation log of the field text names the requester's address */
    bool bLogged = false;
    // Nothing in the fixture takes the queue of this module during the test, so the logs of all
    // sets above are still there, and the one wanted may stand anywhere among them.
    for (const zevtest::Reply &log : zevtest::DrainMessages(IVRA_MODULE_USER, 0)) {
        bLogged = bLogged || log.payload.find("127.0.0.1 set scFieldText->Depot 9") != std::string::npos;
    }
    EXPECT_TRUE(bLogged);
}

// The scalar accepts 0 as the order to clear the alarm list and refuses 5, which was not sent as a
// trap. Both attempts leave an entry in the operation log, so the log is checked for the refusal
// as well.
TEST_F(SnmpScalarsTest, TheTrapScalarRefusesANumberNotSentAndClears)
{
    if (!zevtest::InOwnProcess()) {
        return;
    }
    StartWithModels();
    const ToolRun refused = Set({ScalarOid(kScTrap), "i", "5"});
    EXPECT_TRUE(Has(refused, "wrongValue")) << refused.out;
    const ToolRun cleared = Set({ScalarOid(kScTrap), "i", "0"});
    EXPECT_TRUE(cleared.Ok()) << cleared.out;
    std::string logs;
    for (const zevtest::Reply &log : zevtest::DrainMessages(IVRA_MODULE_USER, 0)) {
        // The text is searched behind the first 25 bytes of the payload. A payload shorter than
        // that would make substr throw and fail the test.
        logs += log.payload.substr(25) + "\n";
    }
    EXPECT_NE(std::string::npos, logs.find("127.0.0.1 alarm num err! set scTrap->5")) << logs;
    EXPECT_NE(std::string::npos, logs.find("127.0.0.1 clear alarm list!")) << logs;
}

// Only m_pModel is taken over from the base. The table tests add their equipment themselves
// instead of calling StartWithModels, because each needs its own values, or a log file, in place
// before the agent starts.
class SnmpTablesTest : public SnmpScalarsTest {};

// The rows are numbered by equipment id and cover the other type only: the model, 7, is added as
// well and must not appear.
TEST_F(SnmpTablesTest, EquipmentRowsFollowTheEquipmentManager)
{
    if (!zevtest::InOwnProcess()) {
        return;
    }
    m_pModel = AddModel(kModelEquip, kModelType);
    CModelEquip *pA = AddModel(kOtherEquipA, kOtherType);
    CModelEquip *pB = AddModel(kOtherEquipB, kOtherType);
    // The two rows get different values on purpose. 21 keeps the default 10 and 22 has 33, so a
    // cell read from the wrong equipment shows at once.
    const u32 u32Value = 33;
    const float fSample = 1.5f;
    ASSERT_EQ(0, pB->Put(kSetU32, &u32Value));
    ASSERT_EQ(0, pA->Put(kFloat, &fSample));
    StartAgent();
    // Column 1 of the table's entry. Its instances are the row numbers, so a walk of it gives the
    // list of rows.
    const std::string index = TableOid(kTbEquip) + ".1.1";
    ToolRun walk = Walk(TableOid(kTbEquip));
    EXPECT_EQ((std::vector<unsigned>{21, 22}), Rows(walk, index)) << walk.out;
    EXPECT_TRUE(Has(walk, CellOid(kTbEquip, 2, 21) + " = Gauge32: 10")) << walk.out;
    EXPECT_TRUE(Has(walk, CellOid(kTbEquip, 2, 22) + " = Gauge32: 33")) << walk.out;
    EXPECT_TRUE(Has(walk, CellOid(kTbEquip, 3, 22) + " = STRING: \"unnamed\"")) << walk.out;
    EXPECT_TRUE(Has(walk, CellOid(kTbEquip, 4, 21) + " = INTEGER: 15")) << "1.5 with one decimal: " << walk.out;
    EXPECT_TRUE(Has(walk, CellOid(kTbEquip, 4, 22) + " = INTEGER: 0")) << walk.out;
    EXPECT_TRUE(Has(walk, CellOid(kTbEquip, 5, 22) + " = INTEGER: 4222")) << walk.out;
    EXPECT_TRUE(Has(walk, CellOid(kTbEquip, 6, 21) + " = INTEGER: 1")) << "RowStatus reads active: " << walk.out;
    /* a set of a cell goes to its own equipment and reads back from the table's cache */
    ToolRun set = Set({CellOid(kTbEquip, 2, 22), "u", "55", CellOid(kTbEquip, 3, 22), "s", "Rack"});
    EXPECT_TRUE(set.Ok()) << set.out;
    EXPECT_EQ(55u, eqmtest::ValueOf(pB, kSetU32));
    EXPECT_EQ(10u, eqmtest::ValueOf(pA, kSetU32));
    ToolRun get = Get({CellOid(kTbEquip, 2, 22), CellOid(kTbEquip, 3, 22), CellOid(kTbEquip, 3, 21)});
    EXPECT_TRUE(Has(get, "Gauge32: 55") && Has(get, "\"Rack\"") && Has(get, "\"unnamed\"")) << get.out;
    /* equipment added and removed */
    (void)AddModel(23, kOtherType);
    // The agent has to take the manager's news of the added equipment before the walk starts;
    // otherwise the walk could run over the old rows.
    Step();
    walk = Walk(index);
    EXPECT_EQ((std::vector<unsigned>{21, 22, 23}), Rows(walk, index)) << walk.out;
    // This destroys the object, so pA must not be used from here on.
    RemoveModel(pA);
    Step();
    walk = Walk(index);
    EXPECT_EQ((std::vector<unsigned>{22, 23}), Rows(walk, index)) << walk.out;
}

TEST_F(SnmpTablesTest, CountRowsFixedRowsAndRowStatus)
{
    if (!zevtest::InOwnProcess()) {
        return;
    }
    m_pModel = AddModel(kModelEquip, kModelType);
    // The same signals serve two tables: 4711 and -12 are expected in rows 1 and 2 of the count
    // table and again in the first two rows of the fixed table.
    const u32 u32U32 = 4711;
    const s32 s32S32 = -12;
    ASSERT_EQ(0, m_pModel->Put(kU32, &u32U32));
    ASSERT_EQ(0, m_pModel->Put(kS32, &s32S32));
    CModelEquip *pA = AddModel(kOtherEquipA, kOtherType);
    const u32 u32U8 = 9;
    const u32 u32U16 = 1234;
    // Put into the first equipment of the other type alone. Rows 3 and 4 of the fixed table read 9
    // and 1234 from it, so one signal list spans two equipments.
    ASSERT_EQ(0, pA->Put(kU8, &u32U8));
    ASSERT_EQ(0, pA->Put(kU16, &u32U16));
    (void)AddModel(kOtherEquipB, kOtherType);
    StartAgent();
    /* row source 4: the count's two rows, a kind-9 signal per row, the product's numbering from 100 */
    const std::string countIndex = TableOid(kTbCount) + ".1.1";
    ToolRun walk = Walk(TableOid(kTbCount));
    EXPECT_EQ((std::vector<unsigned>{1, 2}), Rows(walk, countIndex)) << walk.out;
    EXPECT_TRUE(Has(walk, CellOid(kTbCount, 2, 1) + " = INTEGER: 4711")) << walk.out;
    EXPECT_TRUE(Has(walk, CellOid(kTbCount, 2, 2) + " = INTEGER: -12")) << walk.out;
    EXPECT_TRUE(Has(walk, CellOid(kTbCount, 3, 1) + " = INTEGER: 100")) << walk.out;
    EXPECT_TRUE(Has(walk, CellOid(kTbCount, 3, 2) + " = INTEGER: 101")) << walk.out;
    /* the count changes: its report rebuilds the rows */
    ToolRun set = Set({ScalarOid(kScCount), "u", "3"});
    ASSERT_TRUE(set.Ok()) << set.out;
    Step();
    walk = Walk(countIndex);
    EXPECT_EQ((std::vector<unsigned>{1, 2, 3}), Rows(walk, countIndex)) << walk.out;
    /* row source 7: four rows, one shared value, a signal list by row */
    const std::string fixedIndex = TableOid(kTbFixed) + ".1.1";
    walk = Walk(TableOid(kTbFixed));
    EXPECT_EQ((std::vector<unsigned>{1, 2, 3, 4}), Rows(walk, fixedIndex)) << walk.out;
    EXPECT_TRUE(Has(walk, CellOid(kTbFixed, 2, 4) + " = Gauge32: 21")) << walk.out;
    EXPECT_TRUE(Has(walk, CellOid(kTbFixed, 3, 1) + " = INTEGER: 4711")) << walk.out;
    EXPECT_TRUE(Has(walk, CellOid(kTbFixed, 3, 2) + " = INTEGER: -12")) << walk.out;
    EXPECT_TRUE(Has(walk, CellOid(kTbFixed, 3, 3) + " = INTEGER: 9")) << walk.out;
    EXPECT_TRUE(Has(walk, CellOid(kTbFixed, 3, 4) + " = INTEGER: 1234")) << walk.out;
    /* RowStatus: a row outside 1..4, an existing row, createAndWait, then destroy and create again */
    const struct {
        const char *pszWhat;
        unsigned uRow;
        const char *pszValue;
        const char *pszError;
    } kStatus[] = {
        {"row 5 of four", 5, "4", "resourceUnavailable"},
        {"an existing row", 2, "4", "inconsistentValue"},
        {"createAndWait", 5, "5", "wrongValue"},
        {"destroy", 3, "6", nullptr},
        {"create the row again", 3, "4", nullptr},
    };
    for (const auto &c : kStatus) {
        const ToolRun r = Set({CellOid(kTbFixed, 5, c.uRow), "i", c.pszValue});
        if (c.pszError == nullptr) {
            EXPECT_TRUE(r.Ok()) << c.pszWhat << ": " << r.out;
        } else {
            EXPECT_TRUE(Has(r, c.pszError)) << c.pszWhat << ": " << r.out;
        }
        // The two requests for row 3 are the accepted ones, so the rows are compared after them.
        // The first digit picks the expectation: after the 6 the walk gives 1, 2, 4, and after the
        // 4 it gives all four again.
        if (c.uRow == 3) {
            walk = Walk(fixedIndex);
            const std::vector<unsigned> want = (c.pszValue[0] == '6') ? std::vector<unsigned>{1, 2, 4}
                                                                       : std::vector<unsigned>{1, 2, 3, 4};
            EXPECT_EQ(want, Rows(walk, fixedIndex)) << c.pszWhat << ": " << walk.out;
        }
    }
    std::string logs;
    for (const zevtest::Reply &log : zevtest::DrainMessages(IVRA_MODULE_USER, 0)) {
        logs += log.payload.substr(25) + "\n";
    }
    EXPECT_NE(std::string::npos, logs.find("127.0.0.1 delete a row! object name : fxRowStatus")) << logs;
    EXPECT_NE(std::string::npos, logs.find("127.0.0.1 create a row! object name : fxRowStatus")) << logs;
}

/* A total log: the head {valid; count; order of the slots} and 136-byte records. */
std::string BatteryLog(const std::vector<std::string> &records, const std::string &order)
{
    std::string head = Le32(1) + Le32(static_cast<unsigned long>(records.size())) + order;
    // The head is 44 bytes, 8 of them numbers, which leaves room for 36 order bytes; unused ones
    // are zero. Two records make a log of 44 + 2 * 136 = 316 bytes.
    head.resize(44, '\0');
    for (const std::string &r : records) {
        head += r;
    }
    return head;
}

std::string BatteryRecord(u8 u8Type, u8 u8Result, u8 u8Stop, u32 u32Start, float fEnd, float fCurrent, float fAh,
                          bool bNoTemperature)
{
    // The record starts as zeros and each field is written over its own place. The replacements
    // are as long as what they replace, so the size stays 136 and the later offsets hold.
    std::string r(136, '\0');
    r[1] = static_cast<char>(u8Type);
    r[2] = static_cast<char>(u8Result);
    r[3] = 1;
    r[4] = static_cast<char>(u8Stop);
    r.replace(8, 4, Le32(u32Start));
    r.replace(16, 4, F32le(0.25f));
    r.replace(24, 4, F32le(fEnd));
    r.replace(28, 4, F32le(fCurrent));
    r.replace(32, 4, F32le(fAh));
    // All bits set stands for a missing temperature; the agent is expected to show it as -1024.
    r.replace(36, 4, bNoTemperature ? Le32(0xFFFFFFFFul) : F32le(24.6f));
    return r;
}

// The rows follow the order bytes in the log's head, newest first, and not the place of the
// records in the file. The log must exist before the agent starts for the first walk to show it.
TEST_F(SnmpTablesTest, BatteryTestsFromThePlantedLogAndAgainWhenATestEnds)
{
    if (!zevtest::InOwnProcess()) {
        return;
    }
    // The start times are midnight UTC of 2024-01-01 and, for the newer record, 2024-02-01. The
    // measured values are chosen to show the rounding.
    const std::string older = BatteryRecord(1, 0, 2, 1704067200u, 47.26f, -20.04f, 35.5f, false);
    const std::string newer = BatteryRecord(3, 1, 4, 1706745600u, 46.04f, -18.96f, 40.4f, true);
    ASSERT_EQ(0, BRD_MkdirAll("/mnt/log/batt_test", 0755));
    zevtest::WriteBoardFile("/mnt/log/batt_test/batt_test_total.log", BatteryLog({older, newer}, "\x02\x01"));
    m_pModel = AddModel(kModelEquip, kModelType);
    StartAgent();
    ToolRun walk = Walk(TableOid(kTbBattery));
    const std::string index = TableOid(kTbBattery) + ".1.1";
    EXPECT_EQ((std::vector<unsigned>{1, 2}), Rows(walk, index)) << walk.out;
    /* order 1, the newest: slot 1 */
    const struct {
        unsigned uField;
        const char *pszValue;
    } kFields[] = {
        {1, "Gauge32: 3"},  {2, "STRING: \"2024-02-01 00:00\""}, {3, "Gauge32: 2"},   {4, "Gauge32: 1"},
        {5, "Gauge32: 25"}, {6, "Gauge32: 460"},                 {7, "INTEGER: -190"}, {8, "Gauge32: 40"},
        {9, "INTEGER: -1024"}, {10, "Gauge32: 4"},
    };
    for (const auto &f : kFields) {
        // Column 1 is the row index, so field n of the list stands in column n + 1.
        EXPECT_TRUE(Has(walk, CellOid(kTbBattery, 1 + f.uField, 1) + " = " + f.pszValue)) << f.uField << ": " << walk.out;
    }
    EXPECT_TRUE(Has(walk, CellOid(kTbBattery, 10, 2) + " = INTEGER: 25")) << "24.6 degrees: " << walk.out;
    /* a third test ends: the battery group's state report rebuilds the table */
    const std::string third = BatteryRecord(2, 0, 1, 1709251200u, 45.0f, -10.0f, 10.0f, false);
    // The file is replaced before the report is posted, because the report is what makes the agent
    // read it again.
    zevtest::WriteBoardFile("/mnt/log/batt_test/batt_test_total.log",
                            BatteryLog({older, newer, third}, "\x03\x02\x01"));
    // The payload is four 16-bit values and one of 32 bits, 12 bytes in all. The length given here
    // must match the report built below, or the copy would not fit the message.
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_SIG_REPORT, 0, 12);
    ASSERT_NE(nullptr, pstMsg);
    const std::string report = U16s({4, 1, 0x203C, 4}) + Le32(0);
    memcpy(IVRA_MsgPayload(pstMsg), report.data(), report.size());
    ASSERT_EQ(0, IVRA_MsgPost(IVRA_MODULE_SNMP, pstMsg, 1));
    Step();
    walk = Walk(index);
    EXPECT_EQ((std::vector<unsigned>{1, 2, 3}), Rows(walk, index)) << walk.out;
    ToolRun get = Get({CellOid(kTbBattery, 2, 1)});
    // The order now begins with slot 3, so row 1 shows type 2 of the third record where it showed
    // 3 before.
    EXPECT_TRUE(Has(get, "Gauge32: 2")) << "the newest is the third: " << get.out;
}

// One table lists the alarms the equipment types define, the other those active now. The test
// takes the agent through a raise, a load that gets no answer, and the end of both alarms, and
// checks the summary scalar along with the rows.
TEST_F(SnmpTablesTest, AlarmListActiveAlarmsAndTheirRebuilds)
{
    if (!zevtest::InOwnProcess()) {
        return;
    }
    m_pModel = AddModel(kModelEquip, kModelType);
    (void)AddModel(kOtherEquipA, kOtherType);
    StartAgent();
    ToolRun walk = Walk(TableOid(kTbAlarms));
    const std::string index = TableOid(kTbAlarms) + ".1.1";
    // The rows are numbered by alarm id: three alarms of the model's type and one of the other,
    // each listed whether it is active or not.
    EXPECT_EQ((std::vector<unsigned>{kAlarmA, kAlarmB, kAlarmC, kOtherAlarm}), Rows(walk, index)) << walk.out;
    EXPECT_TRUE(Has(walk, CellOid(kTbAlarms, 2, kAlarmA) + " = STRING: \"Model Fault\"")) << walk.out;
    EXPECT_TRUE(Has(walk, CellOid(kTbAlarms, 4, kAlarmA) + " = STRING: \"Model fault of the test equipment\""))
        << walk.out;
    /* levels: the type's defaults (major, warning, critical) as 1..4 */
    EXPECT_TRUE(Has(walk, CellOid(kTbAlarms, 3, kAlarmA) + " = INTEGER: 2")) << walk.out;
    EXPECT_TRUE(Has(walk, CellOid(kTbAlarms, 3, kAlarmB) + " = INTEGER: 4")) << walk.out;
    EXPECT_TRUE(Has(walk, CellOid(kTbAlarms, 3, kAlarmC) + " = INTEGER: 1")) << walk.out;
    const ToolRun notActive = Get({CellOid(kTbAlarms, 5, kAlarmA)});
    EXPECT_TRUE(Has(notActive, CellOid(kTbAlarms, 5, kAlarmA) + " = \"\"")) << "not active: " << notActive.out;
    /* an alarm raised: the active table and the summary follow */
    const Alarm stA = {11, kModelEquip, kAlarmA, 1704074522u};
    RaiseAlarm(stA);
    Step();
    const std::string activeIndex = TableOid(kTbActive) + ".1.1";
    walk = Walk(TableOid(kTbActive));
    EXPECT_EQ(std::vector<unsigned>{kAlarmA}, Rows(walk, activeIndex)) << walk.out;
    EXPECT_TRUE(Has(walk, CellOid(kTbActive, 2, kAlarmA) + " = STRING: \"Model Fault\"")) << walk.out;
    EXPECT_TRUE(Has(walk, CellOid(kTbActive, 3, kAlarmA) + " = STRING: \"2024-01-01 02:02:02\"")) << walk.out;
    /* the table's last column is no RowStatus: a set of it is a set of its value */
    const ToolRun note = Set({CellOid(kTbAlarms, 6, kAlarmA), "s", "Checked"});
    EXPECT_TRUE(note.Ok()) << note.out;
    // Alarm B is read along with A to show that the note was kept for its own row and not for the
    // whole column.
    ToolRun get = Get({CellOid(kTbAlarms, 6, kAlarmA), CellOid(kTbAlarms, 6, kAlarmB)});
    EXPECT_TRUE(Has(get, "\"Checked\"") && Has(get, "\"-\"")) << get.out;
    get = Get({ScalarOid(kScAlarmStatus), CellOid(kTbAlarms, 5, kAlarmA)});
    EXPECT_TRUE(Has(get, "INTEGER: 2") && Has(get, "2024-01-01 02:02:02")) << get.out;
    /* no answer to the next load: the rows and the summary stay as the last answer gave them */
    m_bAlarmsAnswer = false;
    RaiseAlarm({12, kModelEquip, kAlarmB, 1704074600u});
    Step();
    walk = Walk(activeIndex);
    EXPECT_EQ(std::vector<unsigned>{kAlarmA}, Rows(walk, activeIndex)) << walk.out;
    get = Get({ScalarOid(kScAlarmStatus)});
    EXPECT_TRUE(Has(get, "INTEGER: 2")) << "alarms are active: " << get.out;
    // Answers are allowed again before the alarms end; otherwise the agent would keep showing
    // alarm A from its last good load.
    m_bAlarmsAnswer = true;
    EndAlarm(stA);
    EndAlarm({12, kModelEquip, kAlarmB, 1704074600u});
    Step();
    walk = Walk(activeIndex);
    // With no active alarm the answer holds a count of zero, which must empty the table; unlike a
    // missing answer, it does not leave the old rows in place.
    EXPECT_TRUE(Rows(walk, activeIndex).empty()) << walk.out;
    get = Get({ScalarOid(kScAlarmStatus)});
    EXPECT_TRUE(Has(get, "INTEGER: 1")) << get.out;
}

// The request holds a valid alarm level first and a text that is too long second. The agent must
// check every variable before it sets the first one, so that the request fails as a whole.
TEST_F(SnmpTablesTest, AnAlarmLevelColumnFirstDoesNotExemptALaterValue)
{
    if (!zevtest::InOwnProcess()) {
        return;
    }
    m_pModel = AddModel(kModelEquip, kModelType);
    StartAgent();
    // Requests posted during the start are dropped from the record, so what is found below belongs
    // to this set.
    m_posted.clear();
    const ToolRun r = Set({CellOid(kTbAlarms, 3, kAlarmA), "i", "2", CellOid(kTbAlarms, 6, kAlarmA), "s",
                           std::string(200, 'n')});
    EXPECT_TRUE(Has(r, "wrongLength")) << r.out;
    // The level sent is the one alarm A has by default, so reading it back could not tell whether
    // it was set. The types of the posted requests can.
    for (u16 u16Type : m_posted) {
        EXPECT_NE(IVRA_MSG_EQ_SET_ALARM_PARAM, u16Type) << "nothing is set from a refused request";
    }
    const ToolRun note = Get({CellOid(kTbAlarms, 6, kAlarmA)});
    EXPECT_TRUE(Has(note, "STRING: \"-\"")) << note.out;
}

}  // namespace valuestest
