/* IO-resource manager: admission, holdings per owner, status reports and the messages 0x0161..0x0166. */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io_resource_mgr.h"
#include "module_one_fixture.h"

namespace eqmtest {
namespace {

// Exercises the IO-resource manager both by direct calls and by dispatched messages, with two
// module numbers acting as the message senders. Tests usually register three relays, apply for or
// release points, and then compare the mode, the owner count and the status reports that reached a
// subscriber. Received messages are drained by each check, so the order of the checks decides
// which reports a later one sees.
constexpr u16 kPlc = 32;
constexpr u16 kLui = 20;

// Takes the mode first, while the structure begins with the kind; the kind comes last here so that
// it can default to the relays.
IoResourceRequest Req(u16 u16Mode, u16 u16Index, u16 u16Kind = IORES_KIND_DO) { return {u16Kind, u16Mode, u16Index, 0}; }

class IoResourceTest : public ModuleOneTest {
protected:
    void SetUp() override
    {
        ModuleOneTest::SetUp();
        m_pIo = GetIoResource();
        ASSERT_NE(nullptr, m_pIo);
    }
    void RegisterRelays()
    {
        static const u16 kRelays[] = {1, 2, 3};
        const IoResourceKind stKind = {IORES_KIND_DO, 3, kRelays};
        ASSERT_EQ(0, m_pIo->RegisterResources(1, &stKind));
    }
    u16 Mode(u16 u16Index, u16 u16Kind = IORES_KIND_DO)
    {
        // The preset shows a call that left its output alone. A point that is not registered reads
        // as 0, the same as a free one, so Mode cannot tell these two apart.
        u16 u16Mode = 0xFFFF;
        (void)m_pIo->GetResourceMode(u16Kind, u16Index, &u16Mode);
        return u16Mode;
    }
    u16 Owners(u16 u16Index)
    {
        const IoResourceItem *pstItem = m_pIo->GetItem(IORES_KIND_DO, u16Index);
        // 0xFFFF marks an unknown point, as 0 is a valid count for a free one.
        return (pstItem != nullptr) ? pstItem->u16Owners : 0xFFFF;
    }
    /* The status reports a subscriber got, as {kind; index; mode}. */
    std::vector<std::string> Reports(u16 u16Module)
    {
        std::vector<std::string> reports;
        for (const Reply &r : RecvAll(u16Module)) {
            EXPECT_EQ(IVRA_MSG_EQ_IO_STATUS, r.type);
            EXPECT_EQ(0, r.seq);
            reports.push_back(r.payload);
        }
        return reports;
    }
    CIoResourceManager *m_pIo = nullptr;
};

TEST_F(IoResourceTest, TheAdmissionTableDecidesWhoMayHoldAPoint)
{
    RegisterRelays();
    struct Case {
        const char *pszName;
        u16 u16Held;       /* mode the point is held in first by {0x1001, 1}; 0 free */
        IoResourceRequest stRequest;
        u16 u16Expected;
    };
    const Case astCases[] = {
        {"free, mode 1", 0, Req(1, 1), 0},
        {"free, mode 2", 0, Req(2, 1), 0},
        {"free, mode 3", 0, Req(3, 1), 0},
        {"free, mode 4", 0, Req(4, 1), 0},
        {"free, mode 0", 0, Req(0, 1), IORES_ERR_REFUSED},
        {"free, mode 5", 0, Req(5, 1), IORES_ERR_REFUSED},
        {"shared, mode 1", 1, Req(1, 1), 0},
        {"shared, mode 2", 1, Req(2, 1), IORES_ERR_REFUSED},
        {"mode 4, mode 1", 4, Req(1, 1), IORES_ERR_REFUSED},
        {"mode 2, mode 2", 2, Req(2, 1), IORES_ERR_REFUSED},
        {"unknown index", 0, Req(1, 9), IORES_ERR_NOT_REGISTERED},
        {"index 0", 0, Req(1, 0), IORES_ERR_NOT_REGISTERED},
        {"unknown kind", 0, Req(1, 1, 2), IORES_ERR_NOT_REGISTERED},
    };
    for (const Case &c : astCases) {
        // Kind in the low half, index in the high half: this is point 1. Freeing it before each
        // row makes the rows independent of each other.
        ASSERT_EQ(0, m_pIo->FreeResource(IORES_KIND_DO | (1u << 16))) << c.pszName;
        if (c.u16Held != 0) {
            ASSERT_EQ(0, m_pIo->ApplyResource(Req(c.u16Held, 1), {0x1001, 1})) << c.pszName;
        }
        EXPECT_EQ(c.u16Expected, m_pIo->ApplyResource(c.stRequest, {0x1002, 7})) << c.pszName;
        // A refused request must leave the point as it was: with mode 1 held and mode 2 asked for,
        // it stays 1. In the rows with an unknown index or kind, point 1 has to stay free.
        const u16 u16Expected = (c.u16Expected == 0) ? c.stRequest.u16Mode : c.u16Held;
        EXPECT_EQ(u16Expected, Mode(1)) << c.pszName;
    }
}

TEST_F(IoResourceTest, SharedHoldersReleaseOneByOneAndEveryChangeIsReported)
{
    RegisterRelays();
    EXPECT_EQ(0, Dispatch(kLui, IVRA_MSG_EQ_IO_REG_STATUS, ""));
    (void)RecvAll(kLui);
    ASSERT_EQ(0, m_pIo->ApplyResource(Req(1, 2), {0x1005, 0x30}));
    ASSERT_EQ(0, m_pIo->ApplyResource(Req(1, 2), {0x1006, 0x30}));
    // Applying twice succeeds and is reported again, but adds no holder: two owners, three
    // reports.
    ASSERT_EQ(0, m_pIo->ApplyResource(Req(1, 2), {0x1006, 0x30})) << "the same owner again";
    EXPECT_EQ(2, Owners(2));
    EXPECT_EQ((std::vector<std::string>{U16s({1, 2, 1}), U16s({1, 2, 1}), U16s({1, 2, 1})}), Reports(kLui));

    // An owner is the pair of both numbers; 0x1006 with 0x31 is somebody else than 0x1006 with
    // 0x30.
    EXPECT_EQ(IORES_ERR_NOT_OWNER, m_pIo->ReleaseResource(Req(1, 2), {0x1006, 0x31}));
    EXPECT_EQ(IORES_ERR_MODE, m_pIo->ReleaseResource(Req(4, 2), {0x1006, 0x30}));
    EXPECT_EQ(2, Owners(2));
    EXPECT_TRUE(Reports(kLui).empty()) << "a refused release changes nothing";
    // The point stays in mode 1 while one holder is left, and only the last release brings it to
    // 0. Both releases are reported, the first with the mode unchanged.
    ASSERT_EQ(0, m_pIo->ReleaseResource(Req(1, 2), {0x1005, 0x30}));
    EXPECT_EQ(1, Mode(2));
    EXPECT_EQ(1, Owners(2));
    EXPECT_EQ(IORES_ERR_NOT_OWNER, m_pIo->ReleaseResource(Req(1, 2), {0x1005, 0x30}))
        << "the last holder is not given up by someone else";
    EXPECT_EQ(1, Mode(2));
    ASSERT_EQ(0, m_pIo->ReleaseResource(Req(1, 2), {0x1006, 0x30}));
    EXPECT_EQ(0, Mode(2));
    EXPECT_EQ((std::vector<std::string>{U16s({1, 2, 1}), U16s({1, 2, 0})}), Reports(kLui));
    // Nobody holds the point any more, so the answer is the missing owner even though the mode 0
    // asked for matches.
    EXPECT_EQ(IORES_ERR_NO_OWNER, m_pIo->ReleaseResource(Req(0, 2), {0x1006, 0x30}));
    EXPECT_EQ(IORES_ERR_NOT_REGISTERED, m_pIo->ReleaseResource(Req(1, 7), {0x1006, 0x30}));
}

TEST_F(IoResourceTest, FreeingTakesThePointFromEveryHolder)
{
    RegisterRelays();
    ASSERT_EQ(0, m_pIo->ApplyResource(Req(4, 3), {0, 0}));
    // Freeing names no owner and works whatever the mode, unlike a release.
    EXPECT_EQ(0, m_pIo->FreeResource(IORES_KIND_DO | (3u << 16)));
    EXPECT_EQ(0, Mode(3));
    EXPECT_EQ(0u, CountInLog("]:0x3\n"));
    // The second call also returns 0; only the log line tells it from a call that really freed
    // something.
    EXPECT_EQ(0, m_pIo->FreeResource(IORES_KIND_DO | (3u << 16))) << "already free counts as freed";
    EXPECT_EQ(1u, CountInLog("]:0x3\n"));
    EXPECT_EQ(1, m_pIo->FreeResource(5u | (3u << 16)));
    EXPECT_EQ(1u, CountInLog("]:0x1\n"));
    EXPECT_EQ(1, m_pIo->FreeResource(IORES_KIND_DO | (8u << 16)));
    // The preset of 9 proves that a failed query still writes 0 to its output.
    u16 u16Mode = 9;
    EXPECT_EQ(1, m_pIo->GetResourceMode(IORES_KIND_DO, 8, &u16Mode));
    EXPECT_EQ(0, u16Mode);
}

TEST_F(IoResourceTest, RegistrationsMergeAndKeepTheHoldings)
{
    // Used twice: with a count of 0 the call itself is refused, and later the entry is refused
    // because it brings no indexes to a kind that is already registered.
    const IoResourceKind stNone = {IORES_KIND_DO, 0, nullptr};
    EXPECT_EQ(IORES_ERR_REGISTER_ARG, m_pIo->RegisterResources(0, &stNone));
    EXPECT_EQ(IORES_ERR_REGISTER_ARG, m_pIo->RegisterResources(1, nullptr));
    RegisterRelays();
    ASSERT_EQ(0, m_pIo->ApplyResource(Req(4, 2), {0x1001, 1}));
    EXPECT_EQ(IORES_ERR_REGISTER_ARG, m_pIo->RegisterResources(1, &stNone)) << "a merge needs indexes";
    // Index 3 is already known, so only 5 and 4 are added: 3 + 2 = 5 points, with the new ones at
    // the end in the order given, not sorted.
    static const u16 kMore[] = {3, 5, 4};
    static const u16 kOther[] = {1};
    const IoResourceKind astKinds[] = {{IORES_KIND_DO, 3, kMore}, {2, 1, kOther}};
    ASSERT_EQ(0, m_pIo->RegisterResources(2, astKinds));
    EXPECT_EQ(5, m_pIo->GetResourceCount(IORES_KIND_DO));
    EXPECT_EQ(1, m_pIo->GetResourceCount(2));
    EXPECT_EQ(4, Mode(2)) << "the holding survives the merge";
    EXPECT_EQ(0, Dispatch(kPlc, IVRA_MSG_EQ_IO_GET_RESOURCES, "", 3));
    Reply stList = Only(kPlc);
    EXPECT_EQ(3, stList.seq);
    // Result 0, then 2 kinds. Kind 1 has 5 points as index and mode: 1-0, 2-4, 3-0, 5-0, 4-0. Kind
    // 2 has one point: 1-0.
    EXPECT_EQ(U16s({0, 2, 1, 5, 1, 0, 2, 4, 3, 0, 5, 0, 4, 0, 2, 1, 1, 0}), stList.payload);
}

TEST_F(IoResourceTest, WithoutRegisteredPointsTheListIsNotAnswered)
{
    EXPECT_EQ(1, Dispatch(kPlc, IVRA_MSG_EQ_IO_GET_RESOURCES, ""));
    // The subscription is refused in its return value and gets no answer, yet it is entered: the
    // report after the later apply proves it.
    EXPECT_EQ(1, Dispatch(kPlc, IVRA_MSG_EQ_IO_REG_STATUS, ""));
    EXPECT_TRUE(RecvAll(kPlc).empty());
    RegisterRelays();
    ASSERT_EQ(0, m_pIo->ApplyResource(Req(2, 1), {1, 1}));
    EXPECT_EQ(1u, Reports(kPlc).size()) << "subscribed all the same";
}

TEST_F(IoResourceTest, StateRequestsListModesAndOwners)
{
    RegisterRelays();
    ASSERT_EQ(0, m_pIo->ApplyResource(Req(1, 3), {0x1001, 0x10}));
    ASSERT_EQ(0, m_pIo->ApplyResource(Req(1, 3), {0x1002, 0x11}));
    // Asks for two points of kind 1, first 3 and then 1; the answer keeps that order.
    EXPECT_EQ(0, Dispatch(kPlc, IVRA_MSG_EQ_IO_GET_STATE, U16s({1, 2, 3, 1}), 6));
    Reply stState = Only(kPlc);
    EXPECT_EQ(IVRA_MSG_EQ_IO_GET_STATE, stState.type);
    EXPECT_EQ(6, stState.seq);
    // Result 0, kind 1, 2 points. Point 3 is in mode 1 with 2 owners, followed by their two pairs;
    // point 1 is in mode 0 with 0 owners and so has no pairs.
    EXPECT_EQ(U16s({0, 1, 2, 3, 1, 2, 0x1001, 0x10, 0x1002, 0x11, 1, 0, 0}), stState.payload);
    const std::string astRefused[] = {
        U16s({1, 0}),             /* no index */
        U16s({2, 1, 1}),          /* unknown kind */
        U16s({1, 4, 1, 2, 3, 1}), /* more indexes than the kind has */
        U16s({1, 2, 1, 7}),       /* an unknown index */
        U16s({1, 2, 1}),          /* count above the indexes */
        U16s({1}),                /* no count */
    };
    for (const std::string &payload : astRefused) {
        (void)Dispatch(kPlc, IVRA_MSG_EQ_IO_GET_STATE, payload);
        // A refusal is the single code 2, without any part of the list, even when some of the
        // indexes are valid.
        EXPECT_EQ(U16s({2}), Only(kPlc).payload);
    }
}

TEST_F(IoResourceTest, StatusSubscribersAreListedOnceAndTenAtMost)
{
    RegisterRelays();
    const std::string list = U16s({0, 1, 1, 3, 1, 0, 2, 0, 3, 0});
    // Subscribing twice gives the full list both times; the single report counted further down
    // shows that the module was entered once.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(0, Dispatch(kPlc, IVRA_MSG_EQ_IO_REG_STATUS, "", 9));
        Reply stList = Only(kPlc);
        EXPECT_EQ(IVRA_MSG_EQ_IO_REG_STATUS, stList.type);
        EXPECT_EQ(list, stList.payload);
    }
    // Nine modules, which together with kPlc fill the ten places, so module 31 is turned away.
    const u16 au16Others[] = {20, 21, 22, 24, 26, 27, 28, 29, 30};
    for (u16 u16Module : au16Others) {
        EXPECT_EQ(0, Dispatch(u16Module, IVRA_MSG_EQ_IO_REG_STATUS, ""));
        EXPECT_EQ(list, Only(u16Module).payload);
    }
    EXPECT_EQ(1, Dispatch(31, IVRA_MSG_EQ_IO_REG_STATUS, ""));
    EXPECT_EQ(U16s({1}), Only(31).payload) << "the eleventh";
    ASSERT_EQ(0, m_pIo->ApplyResource(Req(3, 1), {1, 1}));
    EXPECT_EQ(1u, Reports(kPlc).size());
    for (u16 u16Module : au16Others) {
        EXPECT_EQ(1u, Reports(u16Module).size()) << u16Module;
    }
    // A refused subscriber gets no reports, only the code 1 it was answered with.
    EXPECT_TRUE(RecvAll(31).empty());
    EXPECT_EQ(0, Dispatch(kPlc, IVRA_MSG_EQ_IO_STATUS, U16s({1, 1, 0})));
    EXPECT_TRUE(RecvAll(kPlc).empty()) << "a report sent to module 1 is ignored";
}

TEST_F(IoResourceTest, TheLogicHoldsAndFreesRelaysByMessage)
{
    RegisterRelays();
    EXPECT_EQ(0, Dispatch(kLui, IVRA_MSG_EQ_IO_REG_STATUS, ""));
    (void)RecvAll(kLui);
    struct Case {
        const char *pszName;
        u16 u16Type;
        std::string payload;
        u16 u16Answer;
        bool bReport;
    };
    // The rows build on each other: the first takes point 2 in mode 4, the second is refused
    // because of that, a later one frees it, and freeing it again then answers 3. An apply is
    // exactly six 16-bit fields, 12 bytes, so both 8 and 14 bytes are refused.
    const Case astCases[] = {
        {"apply in mode 4", IVRA_MSG_EQ_IO_APPLY, U16s({1, 4, 2, 0, 0, 0}), 0, true},
        {"mode 1 on a mode-4 point", IVRA_MSG_EQ_IO_APPLY, U16s({1, 1, 2, 0, 0x1009, 3}), 2, false},
        {"mode 5", IVRA_MSG_EQ_IO_APPLY, U16s({1, 5, 1, 0, 0, 0}), 2, false},
        {"a kind never registered", IVRA_MSG_EQ_IO_APPLY, U16s({6, 1, 1, 0, 0, 0}), 1, false},
        {"eight bytes", IVRA_MSG_EQ_IO_APPLY, U16s({1, 1, 1, 0}), 1, false},
        {"fourteen bytes", IVRA_MSG_EQ_IO_APPLY, U16s({1, 1, 1, 0, 0, 0, 0}), 1, false},
        {"free the held point", IVRA_MSG_EQ_IO_SET_STATE, U16s({1, 2}), 0, true},
        {"free a free point", IVRA_MSG_EQ_IO_SET_STATE, U16s({1, 2}), 3, false},
        {"free an unknown index", IVRA_MSG_EQ_IO_SET_STATE, U16s({1, 9}), 2, false},
        {"free an unknown kind", IVRA_MSG_EQ_IO_SET_STATE, U16s({4, 2}), 1, false},
        {"free without index", IVRA_MSG_EQ_IO_SET_STATE, U16s({1}), 1, false},
    };
    for (const Case &c : astCases) {
        (void)Dispatch(kPlc, c.u16Type, c.payload, 5);
        Reply stReply = Only(kPlc);
        EXPECT_EQ(c.u16Type, stReply.type) << c.pszName;
        EXPECT_EQ(5, stReply.seq) << c.pszName;
        EXPECT_EQ(U16s({c.u16Answer}), stReply.payload) << c.pszName;
        // Reading the subscriber's queue on each row ties a report to the row that caused it: only
        // a real change sends one.
        EXPECT_EQ(c.bReport ? 1u : 0u, Reports(kLui).size()) << c.pszName;
    }
    // The refused rows after the freeing must not have taken the point again.
    EXPECT_EQ(0, Mode(2));
}

}  // namespace
}  // namespace eqmtest
