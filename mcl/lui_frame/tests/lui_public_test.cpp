/*
 * The LCD's request builders byte by byte as the peers receive them, their
 * refusals (nothing sent), the reply readers on answers whose counts or
 * lengths run past the payload, and the operation log's 105-byte message
 * in its record and text forms.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "bytes.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_public.h"
#include "lui_public.h"
#include "lui_test_support.h"
#include "run_log.h"
#include "sim_control.h"

namespace {

using namespace zevtest::lefields;

// Both helpers read by draining, so a queue is empty once either has run. That lets a test call
// them case after case and see just the messages of the latest request.
class LuiPublicTest : public luitest::FrameTest {
protected:
    /* The one message a module got since the last call ("" type 0 when none or several). */
    zevtest::Reply Sent(u16 u16Module)
    {
        // With none or several messages the expectation fails without ending the test, and the
        // caller gets a blank reply whose later comparisons fail as well instead of indexing an
        // empty vector.
        const auto got = zevtest::DrainMessages(u16Module);
        EXPECT_EQ(1u, got.size()) << "messages to module " << u16Module;
        return (got.size() == 1) ? got[0] : zevtest::Reply{0, 0, 0, ""};
    }
    // This count consumes what it counts. Use it after the last send of a test, not before reading
    // a message with Sent.
    size_t Pending(u16 u16Module) { return zevtest::DrainMessages(u16Module).size(); }
};

/* A reply message as the frame hands it to a menu. */
struct Msg {
    // Builds a real message of the message manager so that the parsers read their type and length
    // from its head, as they do for a delivered reply. p stays null when the allocation fails.
    explicit Msg(u16 u16Type, const std::string &payload)
    {
        // The payload size goes into the head as 16 bits and is what the parsers must stay within.
        // The shortened payloads below therefore give a message that is truly shorter, not one
        // with a wrong length.
        p = IVRA_MsgAlloc(IVRA_MODULE_EQUIP_MANAGER, u16Type, 0, static_cast<u16>(payload.size()));
        if (p != nullptr) {
            memcpy(IVRA_MsgPayload(p), payload.data(), payload.size());
        }
    }
    ~Msg() { IVRA_MsgFree(p); }
    // The message has a single owner. A copy would hold the same pointer and the two destructors
    // would free it twice.
    Msg(const Msg &) = delete;
    Msg &operator=(const Msg &) = delete;
    MsgHead *p = nullptr;
};

// Compares whole payloads, so a changed field width, order or padding fails here. Each request
// must give one message to the expected module, with the LCD as its source.
TEST_F(LuiPublicTest, RequestsAsThePeersReceiveThem)
{
    const char *const kTexts[] = {"EQSI6 1", "A"};
    // Little-endian {u16 signal 3; u16 length 2; value 34 12}. It is the same content that
    // LUI_SendSetSigValue has to build from 3, &u16Value and 2, so both cases expect one payload.
    const u8 kEntry[] = {3, 0, 2, 0, 0x34, 0x12};
    const u16 u16Value = 0x1234;
    const u16 kSigs[] = {0x1101, 0x2A03};
    const u16 kEquips[] = {0x0102, 0x0304};
    const u16 kAlarms[] = {0x3001, 0x3002};
    // The send calls are stored and run later in the loop. Lambdas that capture by reference rely
    // on the arrays above living until the loop is done.
    struct Case {
        const char *pszName;
        std::function<u16()> send;
        u16 u16Module;
        u16 u16Type;
        std::string payload;
    };
    // Lengths are counted in different ways. An expression carries a u16 length without terminator
    // ("EQSI6 1" gives 7), while the path's length byte includes its NUL ("/a" gives 3, and 1 + 3
    // + 4 + 2 makes the 10 bytes named in the title). Login uses fixed fields of 20 and 6 bytes:
    // "admin" gets 15 NULs, "1" gets 5, and a name of 20 characters has no terminator at all.
    const Case cases[] = {
        {"set request: the entry copied whole", [&] { return LUI_SendSetSigRequest(7, kEntry, 0); },
         IVRA_MODULE_EQUIP_MANAGER, 514, U16(7) + U16(1) + U16(3) + U16(2) + U8(0x34) + U8(0x12)},
        {"set value: the same entry built", [&] { return LUI_SendSetSigValue(7, 3, &u16Value, 2, 0); },
         IVRA_MODULE_EQUIP_MANAGER, 514, U16(7) + U16(1) + U16(3) + U16(2) + U8(0x34) + U8(0x12)},
        {"active alarms", [] { return LUI_SendActiveAlarmQuery(0x0102, 5, 0); }, IVRA_MODULE_ALARM, 770,
         U16(0x0102) + U8(5)},
        {"all equipment", [] { return LUI_SendAllEquipListQuery(0); }, IVRA_MODULE_EQUIP_MANAGER, 258, ""},
        {"equipment of a type", [] { return LUI_SendEquipIdListQuery(0x8004, 0); }, IVRA_MODULE_EQUIP_MANAGER, 259,
         U16(0x8004)},
        {"equipment records", [] { return LUI_SendEquipInfoQuery(0, 1, 0); }, IVRA_MODULE_EQUIP_MANAGER, 269,
         U16(0) + U16(1)},
        {"expressions", [&] { return LUI_SendFormulaEvalRequest(2, 9, kTexts, 0); }, IVRA_MODULE_EQUIP_MANAGER, 266,
         U16(2) + U16(9) + U16(7) + "EQSI6 1" + U16(1) + "A"},
        {"no expression", [&] { return LUI_SendFormulaEvalRequest(0, 9, kTexts, 0); }, IVRA_MODULE_EQUIP_MANAGER,
         266, U16(0) + U16(9)},
        {"file read of /a: length field 10", [] { return LUI_SendReadFileRequest("/a", 0x10, 0x20, 0); },
         IVRA_MODULE_EQUIP_MANAGER, 340, U8(3) + std::string("/a", 3) + U32(0x10) + U16(0x20)},
        {"signal query with n = 0", [&] { return LUI_SendSigQuery(5, 0, kSigs, 0); }, IVRA_MODULE_EQUIP_MANAGER,
         513, U16(5) + U16(0)},
        {"signal query of two", [&] { return LUI_SendSigQuery(5, 2, kSigs, 0); }, IVRA_MODULE_EQUIP_MANAGER, 513,
         U16(5) + U16(2) + U16(0x1101) + U16(0x2A03)},
        {"signal-change subscription", [&] { return LUI_SendSigChangeSubscribe(0x8004, 2, kSigs, 0); },
         IVRA_MODULE_EQUIP_MANAGER, 267, U16(0x8004) + U16(2) + U16(0x1101) + U16(0x2A03)},
        {"alarm configuration", [] { return LUI_SendAlarmCfgQuery(0x8002, 0x3005, 0); }, IVRA_MODULE_EQUIP_MANAGER,
         323, U16(0x8002) + U16(1) + U16(0x3005)},
        {"equipment and alarm pairs", [&] { return LUI_SendEquipSigPairQuery(kEquips, kAlarms, 2, 0); },
         IVRA_MODULE_EQUIP_MANAGER, 328, U16(2) + U16(0x0102) + U16(0x3001) + U16(0x0304) + U16(0x3002)},
        {"login: name and password NUL-padded", [] { return LUI_SendLoginRequest("admin", "1", 0); },
         IVRA_MODULE_USER, 1282, std::string("admin") + std::string(15, '\0') + "1" + std::string(5, '\0')},
        {"logout: the name NUL-padded", [] { return LUI_SendLogoutRequest("admin", 0); }, IVRA_MODULE_USER, 1286,
         std::string("admin") + std::string(15, '\0')},
        {"logout: a 20-character name without terminator", [] { return LUI_SendLogoutRequest("abcdefghijklmnopqrst", 0); },
         IVRA_MODULE_USER, 1286, std::string("abcdefghijklmnopqrst")},
        {"set value of 124 bytes", [] {
             // Static storage keeps the 124 bytes available to a lambda that captures nothing. 124
             // is the largest value accepted; the refusal test below tries 125.
             static const std::string kValue(LUI_SET_VALUE_MAX, 'v');
             return LUI_SendSetSigValue(7, 3, kValue.data(), LUI_SET_VALUE_MAX, 0);
         },
         IVRA_MODULE_EQUIP_MANAGER, 514, U16(7) + U16(1) + U16(3) + U16(124) + std::string(124, 'v')},
        {"login: a 20-character name without terminator",
         [] { return LUI_SendLoginRequest("abcdefghijklmnopqrst", "123456", 0); }, IVRA_MODULE_USER, 1282,
         std::string("abcdefghijklmnopqrst") + "123456"},
        {"alarm count", [] { return LUI_SendAlarmCountQuery(769, 0, 0); }, IVRA_MODULE_ALARM, 769, U8(0)},
    };
    // The queue is read after each send, so a message that went to the wrong module or was sent
    // twice is reported under the name of its own case.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszName);
        EXPECT_EQ(0u, c.send());
        const zevtest::Reply got = Sent(c.u16Module);
        EXPECT_EQ(c.u16Type, got.type);
        EXPECT_EQ(IVRA_MODULE_LUI, got.src);
        EXPECT_EQ(c.payload, got.payload);
    }
    // No reply is ever delivered here, so each accepted request must still be pending. The
    // expected number follows the table, and a new case that sends one request needs no change
    // here.
    EXPECT_EQ(static_cast<u16>(sizeof(cases) / sizeof(cases[0])), m_pFrame->PendingCount());
}

// Covers arguments that must be turned down before anything is allocated for a peer or recorded as
// pending. The return value depends on the function, so each case states its own.
TEST_F(LuiPublicTest, RefusedRequestsSendNothing)
{
    // The null comes after two good texts. A builder that checks the texts while already filling
    // or posting the message would show up as a message in the queue.
    const char *const kNullThird[] = {"A", "B", nullptr};
    const u8 au8Big[LUI_SET_VALUE_MAX + 1] = {};
    const u16 kIds[] = {1, 2};
    /* an entry whose value length says 125 bytes */
    u8 au8BigEntry[4 + LUI_SET_VALUE_MAX + 1] = {3, 0, LUI_SET_VALUE_MAX + 1, 0};
    struct Case {
        const char *pszName;
        std::function<u16()> send;
        u16 u16Ret;
    };
    // A count of 0 is not treated alike. Expressions and signal queries accept n = 0 with a list
    // (see the test above) but give 0x2208 when the list is null, even for n = 0. Subscriptions
    // and pairs refuse n = 0 itself with 1. A path of 255 characters needs 256 bytes with its NUL,
    // one more than its length byte can hold.
    const Case cases[] = {
        {"a null third expression", [&] { return LUI_SendFormulaEvalRequest(3, 0, kNullThird, 0); }, 0x2208},
        {"no expression list", [] { return LUI_SendFormulaEvalRequest(1, 0, nullptr, 0); }, 0x2208},
        {"no expression list and n = 0", [] { return LUI_SendFormulaEvalRequest(0, 0, nullptr, 0); }, 0x2208},
        {"no set entry", [] { return LUI_SendSetSigRequest(1, nullptr, 0); }, 1},
        {"a set entry of 125 value bytes", [&] { return LUI_SendSetSigRequest(1, au8BigEntry, 0); }, 1},
        {"a value of 125 bytes", [&] { return LUI_SendSetSigValue(1, 2, au8Big, LUI_SET_VALUE_MAX + 1, 0); }, 1},
        {"no value", [] { return LUI_SendSetSigValue(1, 2, nullptr, 2, 0); }, 1},
        {"no signal list", [] { return LUI_SendSigQuery(1, 2, nullptr, 0); }, 0x2208},
        {"no signal list and n = 0", [] { return LUI_SendSigQuery(1, 0, nullptr, 0); }, 0x2208},
        {"a subscription of n = 0", [&] { return LUI_SendSigChangeSubscribe(0x8004, 0, kIds, 0); }, 1},
        {"a subscription without list", [] { return LUI_SendSigChangeSubscribe(0x8004, 2, nullptr, 0); }, 1},
        {"pairs of n = 0", [&] { return LUI_SendEquipSigPairQuery(kIds, kIds, 0, 0); }, 1},
        {"pairs without equipment", [&] { return LUI_SendEquipSigPairQuery(nullptr, kIds, 2, 0); }, 1},
        {"pairs without alarms", [&] { return LUI_SendEquipSigPairQuery(kIds, nullptr, 2, 0); }, 1},
        {"no login name", [] { return LUI_SendLoginRequest(nullptr, "1", 0); }, 1},
        {"no password", [] { return LUI_SendLoginRequest("admin", nullptr, 0); }, 1},
        {"no logout name", [] { return LUI_SendLogoutRequest(nullptr, 0); }, 1},
        {"a 21-character logout name", [] { return LUI_SendLogoutRequest("abcdefghijklmnopqrstu", 0); }, 1},
        {"no path", [] { return LUI_SendReadFileRequest(nullptr, 0, 1, 0); }, 1},
        {"a path too long for its length byte",
         [] { return LUI_SendReadFileRequest(std::string(255, 'a').c_str(), 0, 1, 0); }, 1},
        {"a 7-character password", [] { return LUI_SendLoginRequest("admin", "1234567", 0); }, 1},
        {"a 21-character name", [] { return LUI_SendLoginRequest("abcdefghijklmnopqrstu", "1", 0); }, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszName);
        EXPECT_EQ(c.u16Ret, c.send());
    }
    // Checked once after the loop: the counts are unsigned, so a sum of 0 means that both queues
    // stayed empty through all the cases.
    EXPECT_EQ(0u, Pending(IVRA_MODULE_EQUIP_MANAGER) + Pending(IVRA_MODULE_USER));
    EXPECT_EQ(0u, m_pFrame->PendingCount());
}

/* Every memory handle of the message manager (the messages come from it) fails its next allocations. */
void FailMessages(u32 u32Count)
{
    u32 u32Max = 0;
    // A fatal assertion leaves just this helper, and googletest allows it only in a function
    // returning void. The calling test goes on, with its failure already recorded.
    ASSERT_EQ(0u, QTA_HandleMaxGetSafe(&u32Max));
    bool bFound = false;
    // Handles are numbered from 1, and the maximum itself is included.
    for (u32 h = 1; h <= u32Max; ++h) {
        char szName[32] = {};
        // A handle whose name can't be read is skipped rather than taken as an error, as not every
        // number up to the maximum need be in use.
        if (QTA_HandleNameGet(h, szName, sizeof(szName)) == 0 && std::string(szName) == "msg manager") {
            // The search goes on after a match, because several handles may carry this name and an
            // allocation could be served from any of them.
            SIM_MemFailNext(h, u32Count);
            bFound = true;
        }
    }
    // Without this check a renamed handle would leave allocation working, and the test would fail
    // later with results that don't point to the cause.
    ASSERT_TRUE(bFound);
}

// The arguments are all valid, so the allocation is what fails. Callers tell the outcomes apart by
// value, and the two groups, 1 and 0x2207, have to stay as they are.
TEST_F(LuiPublicTest, WithoutAMessageEachRequestGivesItsOwnResult)
{
    const u16 kIds[] = {1, 2};
    const char *const kTexts[] = {"A"};
    const u8 kEntry[] = {3, 0, 2, 0, 0x34, 0x12};
    struct Case {
        const char *pszName;
        std::function<u16()> send;
        u16 u16Ret;
    };
    // The alarm count query gives 1 here, although it gives 0 when the message exists but can't be
    // posted (see the failed post test). Allocation and posting are reported separately.
    const Case cases[] = {
        {"all equipment", [] { return LUI_SendAllEquipListQuery(0); }, 1},
        {"equipment of a type", [] { return LUI_SendEquipIdListQuery(0x8004, 0); }, 1},
        {"equipment records", [] { return LUI_SendEquipInfoQuery(0, 0, 0); }, 1},
        {"alarm configuration", [] { return LUI_SendAlarmCfgQuery(0x8004, 1, 0); }, 1},
        {"active alarms", [] { return LUI_SendActiveAlarmQuery(0, 0, 0); }, 1},
        {"alarm count", [] { return LUI_SendAlarmCountQuery(769, 0, 0); }, 1},
        {"login", [] { return LUI_SendLoginRequest("admin", "1", 0); }, 1},
        {"logout", [] { return LUI_SendLogoutRequest("admin", 0); }, 1},
        {"signal-change subscription", [&] { return LUI_SendSigChangeSubscribe(0x8004, 2, kIds, 0); }, 0x2207},
        {"expressions", [&] { return LUI_SendFormulaEvalRequest(1, 1, kTexts, 0); }, 0x2207},
        {"pairs", [&] { return LUI_SendEquipSigPairQuery(kIds, kIds, 2, 0); }, 0x2207},
        {"file read", [] { return LUI_SendReadFileRequest("/a", 0, 1, 0); }, 0x2207},
        {"signal query", [&] { return LUI_SendSigQuery(1, 2, kIds, 0); }, 0x2207},
        {"set request", [&] { return LUI_SendSetSigRequest(1, kEntry, 0); }, 0x2207},
        {"set value", [] { return LUI_SendSetSigValue(1, 3, "ab", 2, 0); }, 0x2207},
    };
    // 1000 is far more than the 15 requests need, so the failures can't run out midway even if one
    // request tries several allocations.
    FailMessages(1000);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszName);
        EXPECT_EQ(c.u16Ret, c.send());
    }
    // A count of 0 drops the failures still left over, so the checks below and later tests get a
    // working message manager again.
    FailMessages(0);
    EXPECT_EQ(0u, Pending(IVRA_MODULE_EQUIP_MANAGER) + Pending(IVRA_MODULE_USER) + Pending(IVRA_MODULE_ALARM));
    EXPECT_EQ(0u, m_pFrame->PendingCount());
}

TEST_F(LuiPublicTest, APathOf254CharactersFitsItsLengthByte)
{
    // 254 characters and the NUL make 255, the largest number a length byte can hold. One
    // character more is refused.
    const std::string path(254, 'p');
    EXPECT_EQ(0u, LUI_SendReadFileRequest(path.c_str(), 1, 2, 0));
    const zevtest::Reply got = Sent(IVRA_MODULE_EQUIP_MANAGER);
    // 255 bytes of path with its NUL, plus 7: the length byte, a u32 and a u16. The size is
    // asserted first because the next lines index into the payload.
    ASSERT_EQ(255u + 7u, got.payload.size());
    // Plain char may be signed, in which case the byte 0xFF would compare as -1 without the cast.
    EXPECT_EQ(255, static_cast<u8>(got.payload[0]));
    // The path starts at index 1, so its 254 characters end at 254 and the terminator sits at 255.
    EXPECT_EQ('\0', got.payload[255]);
}

TEST_F(LuiPublicTest, AFailedPostFreesTheRequestAndLeavesNothingPending)
{
    /* module 2 without a queue: the post fails */
    ASSERT_EQ(0u, IVRA_MsgManagerInit());
    // Registers the equipment manager alone after the fresh start, so the alarm module, which both
    // requests below address, has no queue to post to.
    ASSERT_EQ(0u, IVRA_MsgModuleReg(IVRA_MODULE_EQUIP_MANAGER, m_u32Idle, 0x1, 64));
    // Any non-zero result will do, unlike the fixed codes expected when no message can be
    // allocated.
    EXPECT_NE(0u, LUI_SendActiveAlarmQuery(1, 0, 0));
    EXPECT_EQ(0u, LUI_SendAlarmCountQuery(769, 0, 0)) << "the count query reports 0 whatever the post did";
    // A request that was never delivered gets no answer, so neither of the two may stay recorded
    // as waiting for one.
    EXPECT_EQ(0u, m_pFrame->PendingCount());
}

std::string EquipEntry(u16 u16Id, u16 u16Number, const std::string &name)
{
    // One 24-byte entry: id, number, then 20 bytes of name. The resize pads a short name with
    // NULs, and a name of 20 characters fills the field without a terminator.
    std::string s = U16(u16Id) + U16(u16Number) + name;
    s.resize(24, '\0');
    return s;
}

// Runs the parser and the counter on the same replies. The parser writes up to a capacity, while
// the counter takes none, so their results may differ: with capacity 3 two entries are filled but
// 4 are counted.
TEST_F(LuiPublicTest, EquipmentInfoReplies)
{
    // Layout: u16 status, a second u16, u16 group count, then per group a type, an entry count and
    // the 24-byte entries. Two groups of two make 6 + 52 + 52 = 110 bytes.
    const std::string kTwoAndTwo = U16(0) + U16(0) + U16(2) + U16(0x8004) + U16(2) + EquipEntry(1, 1, "Batt1") +
                                   EquipEntry(2, 2, "Batt2") + U16(0x8002) + U16(2) + EquipEntry(3, 1, "Rect1") +
                                   EquipEntry(4, 2, "Rect2");
    const std::string kOrdinals = U16(0) + U16(0) + U16(1) + U16(0x8004) + U16(3) + EquipEntry(1, 0, "a") +
                                  EquipEntry(2, 5, "b") + EquipEntry(3, 0, "c");
    // Same bytes except that the second word becomes 1 (offset 2 is its low byte). That alone
    // decides whether ordinals of 0 are replaced for display.
    std::string kRecords = kOrdinals;
    kRecords[2] = 1;
    const std::string kSingle = U16(0) + U16(0) + U16(1) + U16(0x8001) + U16(1) + EquipEntry(9, 0, "System");
    const std::string kLongName = U16(0) + U16(0) + U16(1) + U16(0x8001) + U16(1) +
                                  EquipEntry(9, 1, "ABCDEFGHIJKLMNOPQRST");
    struct Case {
        const char *pszName;
        u16 u16Type;
        std::string payload;
        u16 u16Capacity;
        u16 u16Ret;
        u16 u16Count;       /* LUI_CountEquipInfoEntries */
        std::vector<std::vector<u16>> filled;   /* {id, type, number, display} */
    };
    // When the second word is 0 and a group has several entries, a number of 0 is shown as its
    // position: 0, 5, 0 gives 1, 5, 3. A group is filled whole or not at all, so with capacity 3
    // the second pair is left out and the result is 1. Entries of earlier good groups remain even
    // when the result is 1. 0xFFFF entries would take 1,572,840 bytes, so the length check must
    // not be done in 16 bits.
    const Case cases[] = {
        {"capacity 3 and groups of 2 and 2: two filled", 269, kTwoAndTwo, 3, 1, 4,
         {{1, 0x8004, 1, 1}, {2, 0x8004, 2, 2}}},
        {"capacity 4: all four", 269, kTwoAndTwo, 4, 0, 4,
         {{1, 0x8004, 1, 1}, {2, 0x8004, 2, 2}, {3, 0x8002, 1, 1}, {4, 0x8002, 2, 2}}},
        {"ordinals 0, 5, 0 of present equipment: 1, 5, 3", 269, kOrdinals, 8, 0, 3,
         {{1, 0x8004, 0, 1}, {2, 0x8004, 5, 5}, {3, 0x8004, 0, 3}}},
        {"records keep their ordinals", 269, kRecords, 8, 0, 3,
         {{1, 0x8004, 0, 0}, {2, 0x8004, 5, 5}, {3, 0x8004, 0, 0}}},
        {"a group of one keeps its ordinal", 269, kSingle, 8, 0, 1, {{9, 0x8001, 0, 0}}},
        {"a non-zero status", 269, U16(1) + kTwoAndTwo.substr(2), 8, 1, 0, {}},
        {"no group", 269, U16(0) + U16(0) + U16(0), 8, 1, 0, {}},
        {"another message type", 268, kTwoAndTwo, 8, 1, 0, {}},
        {"the second group's count runs past the payload", 269, kTwoAndTwo.substr(0, kTwoAndTwo.size() - 1), 8, 1,
         2, {{1, 0x8004, 1, 1}, {2, 0x8004, 2, 2}}},
        {"a group count past the groups", 269, U16(0) + U16(0) + U16(3) + kTwoAndTwo.substr(6), 8, 1, 4,
         {{1, 0x8004, 1, 1}, {2, 0x8004, 2, 2}, {3, 0x8002, 1, 1}, {4, 0x8002, 2, 2}}},
        {"a header cut short", 269, U16(0) + U16(0) + U8(1), 8, 1, 0, {}},
        {"an equipment count of 0xFFFF", 269, U16(0) + U16(0) + U16(1) + U16(0x8004) + U16(0xFFFF) +
         EquipEntry(1, 1, "x"), 8, 1, 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszName);
        Msg reply(c.u16Type, c.payload);
        ASSERT_NE(nullptr, reply.p);
        // One element more than the largest capacity used, 8, leaves room for the marker even if
        // an array were filled to capacity.
        LuiEquipEntry astOut[9] = {};
        // The marker sits right behind the last entry expected, so it also catches a partly
        // accepted group, not just a write past the capacity.
        astOut[c.filled.size()].u16EquipId = 0xBEEF;
        EXPECT_EQ(c.u16Ret, LUI_ParseEquipInfoReply(reply.p, astOut, c.u16Capacity));
        EXPECT_EQ(c.u16Count, LUI_CountEquipInfoEntries(reply.p));
        for (size_t i = 0; i < c.filled.size(); ++i) {
            EXPECT_EQ(c.filled[i][0], astOut[i].u16EquipId) << i;
            EXPECT_EQ(c.filled[i][1], astOut[i].u16EquipTypeId) << i;
            EXPECT_EQ(c.filled[i][2], astOut[i].u16Number) << i;
            EXPECT_EQ(c.filled[i][3], astOut[i].u16DisplayNumber) << i;
        }
        EXPECT_EQ(0xBEEF, astOut[c.filled.size()].u16EquipId) << "nothing written past the entries filled";
    }
    Msg named(269, kLongName);
    LuiEquipEntry stOne = {};
    EXPECT_EQ(0u, LUI_ParseEquipInfoReply(named.p, &stOne, 1));
    // The length is given explicitly because a name of 20 characters has no NUL to stop at.
    EXPECT_EQ("ABCDEFGHIJKLMNOPQRST", std::string(stOne.szName, 20));
    EXPECT_EQ(1u, LUI_ParseEquipInfoReply(named.p, nullptr, 1));
    // Four 16-bit fields and 20 name characters make 28, with no room for a terminator.
    EXPECT_EQ(28u, sizeof(LuiEquipEntry));
}

// Results carry no text of their own. The n-th entry answers the n-th expression sent, so the
// reader finds the text in the list first and uses its position in the reply.
TEST_F(LuiPublicTest, FormulaResults)
{
    // The log must be open before the lookups, since the last line of this test waits for a
    // message that one of them writes.
    ASSERT_TRUE(zevtest::OpenRunLog(IVRA_LOG_ERR, 0));
    const char *const kList[] = {"EQSI1 1", "EQSI2 1", "EQSI3 1"};
    // {u16 n = 3; u16 9} and three 8-byte entries of error, data type and 4-byte value: 28 bytes.
    // The third entry has error 0x2A and so must not be handed out despite its value of 1.
    const std::string kThree = U16(3) + U16(9) + U16(0) + U16(6) + U32(1) + U16(0) + U16(6) + U32(2) + U16(0x2A) +
                               U16(6) + U32(1);
    struct Case {
        const char *pszName;
        std::string payload;
        u16 u16ListCount;
        const char *pszText;
        bool bFound;
        u32 u32Value;
    };
    // The position has to lie within both the reply's n and the list's count. Cut to 4 + 8 + 7 =
    // 19 bytes, the reply holds the first entry whole but lacks the last byte of the second, so
    // the second text gives null.
    const Case cases[] = {
        {"the first text", kThree, 3, "EQSI1 1", true, 1},
        {"the second text: its own entry", kThree, 3, "EQSI2 1", true, 2},
        {"an entry with an error", kThree, 3, "EQSI3 1", false, 0},
        {"a text not sent", kThree, 3, "EQSI4 1", false, 0},
        {"a text beyond the reply's n", U16(1) + kThree.substr(2), 3, "EQSI2 1", false, 0},
        {"a text beyond the list's count", kThree, 1, "EQSI2 1", false, 0},
        {"n runs past the payload", kThree.substr(0, 4 + 8 + 7), 3, "EQSI2 1", false, 0},
        {"a payload of 3 bytes", kThree.substr(0, 3), 3, "EQSI1 1", false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszName);
        const u8 *pu8 = LUI_GetFormulaResult(reinterpret_cast<const u8 *>(c.payload.data()),
                                             static_cast<u16>(c.payload.size()), kList, c.u16ListCount, c.pszText);
        EXPECT_EQ(c.bFound, pu8 != nullptr);
        // The pointer returned skips the error word. For the second text it is 4 + 8 + 2 = 14
        // bytes into the payload, at the data type, with the value two bytes further on.
        if (pu8 != nullptr) {
            EXPECT_EQ(6, pu8[0] | (pu8[1] << 8)) << "the data type first";
            EXPECT_EQ(c.u32Value, static_cast<u32>(pu8[2] | (pu8[3] << 8) | (pu8[4] << 16) | (pu8[5] << 24)));
        }
    }
    EXPECT_EQ(nullptr, LUI_GetFormulaResult(nullptr, 20, kList, 3, "EQSI1 1"));
    EXPECT_EQ(nullptr, LUI_GetFormulaResult(reinterpret_cast<const u8 *>(kThree.data()), 28, nullptr, 3, "EQSI1 1"));
    // The error word of the third entry, 0x2A, appears in hexadecimal. The log is the one place
    // where the cause is visible, as the caller just gets null.
    EXPECT_TRUE(zevtest::WaitForLog("! 2a"));
}

// Entries have variable length, so finding one means stepping over those before it. Both readers
// must check the head and then the data of an entry against the payload before using them.
TEST_F(LuiPublicTest, ListReadersStopAtThePayload)
{
    // A 4-byte head with n = 2, then {id; id; length; data}. The first entry takes 6 + 2 bytes
    // from offset 4, so the second starts at 12 and ends at 22.
    const std::string kPairs = U16(0) + U16(2) + U16(1) + U16(7) + U16(2) + U16(0x55) + U16(1) + U16(8) + U16(4) +
                               U32(0x11223344);
    struct Case {
        const char *pszName;
        std::string payload;
        u16 u16Id1;
        u16 u16Id2;
        int iAt;   /* offset of the entry found, -1 none */
    };
    // The ids are compared in order: 7, 1 does not match the entry 1, 7. With 9 bytes there are 5
    // left after the head, one short of an entry's 6-byte head. With n = 3 the search for 2, 2
    // reaches offset 22, the end of the payload, and has to stop there.
    const Case cases[] = {
        {"the first pair", kPairs, 1, 7, 4},
        {"the second pair", kPairs, 1, 8, 12},
        {"a pair with one id matching", kPairs, 7, 1, -1},
        {"the second entry's data past the payload", kPairs.substr(0, kPairs.size() - 1), 1, 8, -1},
        {"a count past the entries", U16(0) + U16(3) + kPairs.substr(4), 2, 2, -1},
        {"an entry head cut short", kPairs.substr(0, 9), 1, 7, -1},
        {"a payload of 3 bytes", kPairs.substr(0, 3), 1, 7, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszName);
        const u8 *pu8 = reinterpret_cast<const u8 *>(c.payload.data());
        const u8 *pu8Found = LUI_FindIdPairEntry(pu8, static_cast<u16>(c.payload.size()), c.u16Id1, c.u16Id2);
        EXPECT_EQ(c.iAt, (pu8Found != nullptr) ? static_cast<int>(pu8Found - pu8) : -1);
    }
    EXPECT_EQ(nullptr, LUI_FindIdPairEntry(nullptr, 20, 1, 7));

    /* {4-byte head; u16 n; entries}: an entry whose length runs past the payload is not found */
    const std::string kValues = U16(0) + U16(7) + U16(2) + U16(3) + U16(2) + U16(0x1234) + U16(4) + U16(4) + U32(9);
    const u8 *pu8Values = reinterpret_cast<const u8 *>(kValues.data());
    // Signal 4 starts at 4 + 2 + 6 = 12, after the head, n and the 6 bytes of signal 3. Its value
    // ends exactly at the payload's 20 bytes, so one byte less in the next check makes it
    // unfindable.
    EXPECT_EQ(pu8Values + 12, LUI_FindReplyEntry(pu8Values, static_cast<u16>(kValues.size()), 4));
    EXPECT_EQ(nullptr, LUI_FindReplyEntry(pu8Values, static_cast<u16>(kValues.size() - 1), 4));
}

TEST_F(LuiPublicTest, ReplyCopies)
{
    struct Case {
        const char *pszName;
        u16 u16Type;
        std::string payload;
        bool bCopied;
    };
    // In a 266 the first word is the number of results, not a status, so a value of 1 there must
    // not block the copy. Other types need a complete status word of 0. An empty 266 still gives a
    // non-null pointer, which keeps it distinct from a refusal.
    const Case cases[] = {
        {"a 266 whatever its first word", 266, U16(1) + U16(9), true},
        {"a leading status 0", 513, U16(0) + U16(7) + U16(0), true},
        {"a leading status 1", 513, U16(1) + U16(7), false},
        {"a payload of one byte", 513, U8(0), false},
        {"an empty 266", 266, "", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszName);
        Msg reply(c.u16Type, c.payload);
        u8 *pu8Copy = LUI_CopyReplyData(reply.p);
        EXPECT_EQ(c.bCopied, pu8Copy != nullptr);
        if (pu8Copy != nullptr) {
            EXPECT_EQ(c.payload, std::string(reinterpret_cast<char *>(pu8Copy), c.payload.size()));
            // Overwriting the message proves that the copy has its own storage and stays usable
            // once the frame has released the reply.
            memset(IVRA_MsgPayload(reply.p), 0xEE, c.payload.size());
            EXPECT_EQ(c.payload, std::string(reinterpret_cast<char *>(pu8Copy), c.payload.size()))
                << "a copy, not the message's payload";
        }
        // The copy belongs to the caller and goes back through LUI_MemFree, independently of the
        // message that Msg frees.
        LUI_MemFree(pu8Copy);
    }
    EXPECT_EQ(nullptr, LUI_CopyReplyData(nullptr));
}

TEST_F(LuiPublicTest, AlarmCountAndSetReplies)
{
    struct Case {
        const char *pszName;
        u16 u16Expected;
        u16 u16ReplyType;
        std::string payload;
        u16 u16Ret;
        u16 u16Count;
    };
    // Two kinds of refusal differ in the output. With the right type but a bad payload the count
    // is set to 0; with a type that doesn't match or isn't supported it is left alone, seen here
    // as 0x7777. A 769 needs 1 + 4 * 2 = 9 bytes, and 1 + 2 + 3 + 4 gives 10.
    const Case cases[] = {
        {"769: the four counts added", 769, 769, U8(0) + U16(1) + U16(2) + U16(3) + U16(4), 0, 10},
        {"769: another selector echoed is refused, counting 0", 769, 769, U8(1) + U16(1) + U16(2) + U16(3) + U16(4),
         1, 0},
        {"769: the last count cut short is refused, counting 0", 769, 769, U8(0) + U16(1) + U16(2) + U16(3) + U8(4),
         1, 0},
        {"769: an empty payload", 769, 769, "", 1, 0},
        {"780: its count", 780, 780, U16(12), 0, 12},
        {"780: one byte is refused, counting 0", 780, 780, U8(12), 1, 0},
        {"a reply of another type", 769, 780, U8(0) + U16(1) + U16(2) + U16(3) + U16(4), 1, 0x7777},
        {"another expected type", 771, 771, U8(0) + U16(1) + U16(2) + U16(3) + U16(4), 1, 0x7777},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszName);
        Msg reply(c.u16ReplyType, c.payload);
        u16 u16Count = 0x7777;
        // The second argument, 0, is the selector that was asked for. A 769 has to echo it in its
        // first byte, while a 780 starts directly with its count.
        EXPECT_EQ(c.u16Ret, LUI_ParseAlarmCountReply(c.u16Expected, 0, reply.p, &u16Count));
        EXPECT_EQ(c.u16Count, u16Count);
    }

    // {status 0; equipment 7; n 2} and two 4-byte entries of signal and result: signal 3 was set,
    // signal 4 was refused with 1.
    const std::string kSet = U16(0) + U16(7) + U16(2) + U16(3) + U16(0) + U16(4) + U16(1);
    struct SetCase {
        const char *pszName;
        std::string payload;
        u16 u16Sig;
        u16 u16Ret;
        u16 u16Result;
    };
    // The return value says whether the reply could be read, the output says what happened to the
    // signal. A refused signal therefore returns 0 with result 1, and an unreadable reply returns
    // 1 and leaves the output untouched.
    const SetCase setCases[] = {
        {"the first signal set", kSet, 3, 0, 0},
        {"the second refused", kSet, 4, 0, 1},
        {"a count past the entries", U16(0) + U16(7) + U16(3) + kSet.substr(6), 5, 1, 0x7777},
        {"the second entry cut short", kSet.substr(0, kSet.size() - 1), 4, 1, 0x7777},
        {"another equipment", U16(0) + U16(8) + kSet.substr(4), 3, 1, 0x7777},
        {"a status of 1", U16(1) + kSet.substr(2), 3, 1, 0x7777},
    };
    for (const SetCase &c : setCases) {
        SCOPED_TRACE(c.pszName);
        Msg reply(514, c.payload);
        u16 u16Result = 0x7777;
        EXPECT_EQ(c.u16Ret, LUI_ParseSetSigReply(reply.p, 7, c.u16Sig, &u16Result));
        EXPECT_EQ(c.u16Result, u16Result);
    }
}

TEST_F(LuiPublicTest, SignalQueryRepliesShortAndInconsistent)
{
    /* {status 0; equipment 7; n 2; {signal 3; 2; 0x1234}; {signal 4; 4; 0x11223344}} */
    const std::string kTwo = U16(0) + U16(7) + U16(2) + U16(3) + U16(2) + U16(0x1234) + U16(4) + U16(4) +
                             U32(0x11223344);
    struct Case {
        const char *pszName;
        u16 u16Type;
        std::string payload;
        u16 u16Sig;
        u16 u16OutSize;
        u16 u16Ret;
        std::string value;   /* the bytes copied */
    };
    // The codes separate the stages: 0x2209 for a wrong type or null argument, 0x220A for a bad
    // status or equipment, 0x220B when the entry is absent or cut short, and 1 for a buffer that
    // is too small. Four bytes already hold status and equipment, so a missing n counts as 0x220B.
    // An earlier length of 0x0100 leads past the 20 bytes and ends the search before signal 4.
    const Case cases[] = {
        {"the first signal", 513, kTwo, 3, 8, 0, U16(0x1234)},
        {"the second signal", 513, kTwo, 4, 8, 0, U32(0x11223344)},
        {"a buffer exactly the value's size", 513, kTwo, 4, 4, 0, U32(0x11223344)},
        {"a buffer one byte smaller than the value", 513, kTwo, 4, 3, 1, ""},
        {"no buffer room at all", 513, kTwo, 3, 0, 1, ""},
        {"an absent signal", 513, kTwo, 5, 8, 0x220B, ""},
        {"another answer type", 514, kTwo, 3, 8, 0x2209, ""},
        {"a non-zero status", 513, U16(1) + kTwo.substr(2), 3, 8, 0x220A, ""},
        {"another equipment", 513, U16(0) + U16(8) + kTwo.substr(4), 3, 8, 0x220A, ""},
        {"an empty payload", 513, "", 3, 8, 0x220A, ""},
        {"a payload of 3 bytes", 513, kTwo.substr(0, 3), 3, 8, 0x220A, ""},
        {"status and equipment without n", 513, kTwo.substr(0, 4), 3, 8, 0x220B, ""},
        {"n cut short", 513, kTwo.substr(0, 5), 3, 8, 0x220B, ""},
        {"n past the entries", 513, U16(0) + U16(7) + U16(3) + kTwo.substr(6), 5, 8, 0x220B, ""},
        {"the wanted entry's head cut short", 513, kTwo.substr(0, 6 + 6 + 3), 4, 8, 0x220B, ""},
        {"the wanted value cut short", 513, kTwo.substr(0, kTwo.size() - 1), 4, 8, 0x220B, ""},
        {"an earlier entry's length past the payload", 513,
         U16(0) + U16(7) + U16(2) + U16(3) + U16(0x0100) + U16(0x1234) + U16(4) + U16(4) + U32(1), 4, 8, 0x220B, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszName);
        Msg reply(c.u16Type, c.payload);
        ASSERT_NE(nullptr, reply.p);
        // One byte more than the largest size passed, 8, so there is always a filler byte left to
        // check behind the buffer.
        u8 au8Out[9];
        memset(au8Out, 0xEE, sizeof(au8Out));
        EXPECT_EQ(c.u16Ret, LUI_ParseSigQueryReply(reply.p, 7, c.u16Sig, au8Out, c.u16OutSize));
        EXPECT_EQ(c.value, std::string(reinterpret_cast<char *>(au8Out), c.value.size()));
        // For a refused reply the expected value is empty, so this demands that all nine bytes are
        // untouched: no partial copy before an error.
        EXPECT_EQ(std::string(sizeof(au8Out) - c.value.size(), '\xEE'),
                  std::string(reinterpret_cast<char *>(au8Out) + c.value.size(), sizeof(au8Out) - c.value.size()))
            << "nothing written past the value";
    }
    Msg reply(513, kTwo);
    EXPECT_EQ(0x2209u, LUI_ParseSigQueryReply(reply.p, 7, 3, nullptr, 8));
    u8 au8Out[4] = {};
    EXPECT_EQ(0x2209u, LUI_ParseSigQueryReply(nullptr, 7, 3, au8Out, sizeof(au8Out)));
}

// A text of up to 199 characters is logged. From 200 on, a line with its length replaces it, so an
// overlong text is reported rather than shortened.
TEST_F(LuiPublicTest, LogLinesUnderTheUserName)
{
    ASSERT_TRUE(zevtest::OpenRunLog(IVRA_LOG_ERR, 0));
    const std::string k199(199, 'k');
    const std::string k200(200, 'm');
    const std::string k250(250, 'z');
    LUI_LOG(IVRA_LOG_ERR, "%s", k199.c_str());
    LUI_LOG(IVRA_LOG_ERR, "%s", k200.c_str());
    LUI_LOG(IVRA_LOG_ERR, "%s", k250.c_str());
    LUI_LOG(IVRA_LOG_ERR, "value %d of %s", 42, "x");
    // This line is logged last and waited for first, so the earlier ones can be counted straight
    // after. The prefix "user=admin. " takes 12 of the 199 characters the log keeps, which leaves
    // 187 of the 199 k's.
    EXPECT_TRUE(zevtest::WaitForLog("user=admin. value 42 of x"));
    /* the log itself keeps 199 characters of a message */
    EXPECT_EQ(1u, zevtest::CountInLog("user=admin. " + k199.substr(0, 199 - 12)));
    EXPECT_EQ(0u, zevtest::CountInLog("vsnprintf_s err = 199"));
    EXPECT_EQ(1u, zevtest::CountInLog("user=admin. vsnprintf_s err = 200"));
    EXPECT_EQ(1u, zevtest::CountInLog("user=admin. vsnprintf_s err = 250"));
    EXPECT_EQ(0u, zevtest::CountInLog(k200.substr(0, 199))) << "a text of 200 characters is not logged";
}

/* Seconds since 1970 of a board time, by the C library. */
u32 Seconds(const SysTime &t)
{
    // struct tm counts years from 1900 and months from 0. timegm applies no time zone, so the
    // board's local fields are turned into seconds just as they stand.
    struct tm stTm = {};
    stTm.tm_year = t.u16Year - 1900;
    stTm.tm_mon = t.u8Month - 1;
    stTm.tm_mday = t.u8Day;
    stTm.tm_hour = t.u8Hour;
    stTm.tm_min = t.u8Minute;
    stTm.tm_sec = t.u8Second;
    return static_cast<u32>(timegm(&stTm));
}

// The record form has 32 bytes ahead of its data: name 20, time 4, channel 1, a zero byte and
// three u16 fields. Up to 13 data bytes follow, and the rest of the 105 bytes is zero.
TEST_F(LuiPublicTest, OperationLogRecordForm)
{
    ASSERT_TRUE(zevtest::OpenRunLog(IVRA_LOG_ERR, 0));
    // The values 0xA0 to 0xB3 are all non-zero, so a data byte sent beyond the 13th can't pass for
    // padding.
    u8 au8Data[20];
    for (u8 i = 0; i < 20; ++i) {
        au8Data[i] = static_cast<u8>(0xA0 + i);
    }
    struct Case {
        const char *pszName;
        u16 u16DataLen;
        u16 u16Sent;
    };
    const Case cases[] = {{"20 data bytes send 13", 20, 13}, {"13 send 13", 13, 13}, {"none", 0, 0}, {"one", 1, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszName);
        const LuiOperLogRecord stRecord = {0x8004, 0x0102, 0x0203, c.u16DataLen, au8Data, 0};
        // The message takes its time from the clock during the call. Reading the clock before and
        // after gives a range that still holds when a second passes in between.
        SysTime stBefore = {};
        SysTime stAfter = {};
        ASSERT_EQ(0u, IVRA_GetLocalTime(&stBefore));
        EXPECT_EQ(0u, m_pFrame->SendOperLogRecord(&stRecord, 0));
        ASSERT_EQ(0u, IVRA_GetLocalTime(&stAfter));
        const zevtest::Reply got = Sent(IVRA_MODULE_USER);
        EXPECT_EQ(IVRA_MSG_USR_OPER_LOG, got.type);
        ASSERT_EQ(105u, got.payload.size());
        EXPECT_EQ(std::string("admin") + std::string(15, '\0'), got.payload.substr(0, 20));
        const u32 u32Time = zevtest::U32At(got.payload, 20);
        EXPECT_LE(Seconds(stBefore), u32Time);
        EXPECT_GE(Seconds(stAfter), u32Time);
        EXPECT_EQ(1, got.payload[24]) << "channel 1, the LCD";
        EXPECT_EQ(U8(0) + U16(0x8004) + U16(0x0102) + U16(0x0203), got.payload.substr(25, 7));
        EXPECT_EQ(std::string(reinterpret_cast<const char *>(au8Data), c.u16Sent), got.payload.substr(32, c.u16Sent));
        // For 13 data bytes this covers the last 60 bytes, and for no data all 73 after the ids.
        // Nothing left over from memory may reach the peer.
        EXPECT_EQ(std::string(105 - 32 - c.u16Sent, '\0'), got.payload.substr(32 + c.u16Sent));
    }
    EXPECT_TRUE(zevtest::WaitForLog("operate log too long! len = 20"));
    // The limit itself is not reported: 13 bytes fit and just the longer record leaves a line in
    // the log.
    EXPECT_EQ(0u, zevtest::CountInLog("operate log too long! len = 13"));
    EXPECT_EQ(1u, LUI_SendOperLogRecord(nullptr, 0));
}

TEST_F(LuiPublicTest, AFailedLocalTimeIsLoggedAndReturned)
{
    ASSERT_TRUE(zevtest::OpenRunLog(IVRA_LOG_ERR, 0));
    // A null output is used to provoke the failure. The code is passed on to the caller unchanged
    // besides being logged.
    EXPECT_EQ(IVRA_ERR_TIME_READ, LUI_GetLocalTime(nullptr));
    // The expected line is built from the constant in the same hexadecimal form, so the check
    // doesn't depend on the number behind it.
    char szLine[40];
    (void)snprintf(szLine, sizeof(szLine), "GetLocalTime Fail %x", IVRA_ERR_TIME_READ);
    EXPECT_TRUE(zevtest::WaitForLog(szLine));
    SysTime stTime = {};
    EXPECT_EQ(0u, LUI_GetLocalTime(&stTime));
    // The struct starts zeroed, so a year of at least 2000 shows that it was really filled.
    EXPECT_LE(2000, stTime.u16Year);
}

// The text form shares the first 25 bytes with the record form and uses the remaining 80 for the
// text. The last of them stays NUL, hence 79 characters at most.
TEST_F(LuiPublicTest, OperationLogTextForm)
{
    // The repeating alphabet makes a shifted or wrongly cut text differ from the expected one,
    // which a single repeated letter would hide.
    std::string text100;
    for (int i = 0; i < 100; ++i) {
        text100.push_back(static_cast<char>('a' + i % 26));
    }
    struct Case {
        const char *pszName;
        std::string text;
        std::string sent;
    };
    // Unlike an oversized set value or login name, a long text is shortened and still sent with
    // result 0.
    const Case cases[] = {
        {"100 characters send the first 79", text100, text100.substr(0, 79)},
        {"79 characters whole", text100.substr(0, 79), text100.substr(0, 79)},
        {"a short text", "Modify language:English -> Deutsch", "Modify language:English -> Deutsch"},
        {"an empty text", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszName);
        EXPECT_EQ(0u, m_pFrame->SendOperLogText(c.text.c_str(), 0));
        const zevtest::Reply got = Sent(IVRA_MODULE_USER);
        ASSERT_EQ(105u, got.payload.size());
        EXPECT_EQ(std::string("admin") + std::string(15, '\0'), got.payload.substr(0, 20));
        EXPECT_EQ(1, got.payload[24]);
        // Compares the complete field up to the end of the message. For 79 characters one NUL
        // remains, and for the empty text all 80 bytes are NUL.
        EXPECT_EQ(c.sent + std::string(80 - c.sent.size(), '\0'), got.payload.substr(25));
    }
    EXPECT_EQ(1u, LUI_SendOperLogText(nullptr, 0));
}

}  // namespace
