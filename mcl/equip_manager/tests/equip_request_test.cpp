/* Set requests, queries and signal subscriptions of one equipment, by message and between equipment. */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "module_one_fixture.h"

namespace eqmtest {
namespace {

// The first model of a test gets this id; tests with a second one use 0x1003 for it.
constexpr u16 kEid = 0x1002;
constexpr u16 kWeb = 21;

// Builds one signal's part of a set request: id, length in bytes, value. The length is taken from
// the value given, so a two-byte value yields a block that contradicts a four-byte descriptor; a
// four-byte value gives 8 bytes in total.
std::string Block(u16 u16SigId, const std::string &value)
{
    return U16s({u16SigId, static_cast<unsigned>(value.size())}) + value;
}

// Puts the equipment id and the number of blocks, 4 bytes together, before the blocks. The count
// is right by construction, so tests of malformed requests patch or cut the finished string.
std::string SetRequest(u16 u16EquipId, const std::vector<std::string> &blocks)
{
    std::string out = U16s({u16EquipId, static_cast<unsigned>(blocks.size())});
    for (const std::string &b : blocks) {
        out += b;
    }
    return out;
}

/* The value a settings file holds for a signal; "" when it holds none. */
std::string Stored(u16 u16EquipId, u16 u16SigId, u16 u16TypeId = kSetType)
{
    // The buffer holds 16 bytes, more than the signals read here need, and its size is passed on
    // as the limit.
    u8 au8[16] = {0};
    u16 u16Len = 0;
    if (CEquipBaseData::ReadRecordValue(u16TypeId, u16EquipId, u16SigId, &u16Len, au8, sizeof(au8)) != 0) {
        return "";
    }
    // The length is given explicitly because values contain zero bytes: 30 is stored as four
    // bytes, three of them zero, and a C string would stop early.
    return std::string(reinterpret_cast<const char *>(au8), u16Len);
}

using RequestTest = ModuleOneTest;

TEST_F(RequestTest, TwoBaseSettingsAreStoredAndAnsweredNewestFirst)
{
    CSetModel *pModel = AddSetModel(kEid);
    Post(kWeb, IVRA_MSG_EQ_SET_SIG, SetRequest(kEid, {Block(kBaseSet, U32(30)), Block(kPlainSet, U32(500))}), 0x55);
    Reply stReply = Only(kWeb);
    EXPECT_EQ(IVRA_MSG_EQ_SET_SIG, stReply.type);
    EXPECT_EQ(0x55, stReply.seq);
    EXPECT_EQ(IVRA_MODULE_EQUIP_MANAGER, stReply.src);
    // After the code 0 come the equipment, the number of signals and a pair per signal: its id and
    // 1 for set or 0 for not set. The second block of the request is listed first.
    EXPECT_EQ(U16s({0, kEid, 2, kPlainSet, 1, kBaseSet, 1}), stReply.payload);
    EXPECT_EQ(30u, ValueOf(pModel, kBaseSet));
    EXPECT_EQ(500u, ValueOf(pModel, kPlainSet));
    EXPECT_EQ(U32(30), Stored(kEid, kBaseSet)) << "persistent setting in the settings file";
    // This setting was applied in memory, as checked above, but has no record in the file, so
    // being set and being persistent are separate matters.
    EXPECT_EQ("", Stored(kEid, kPlainSet));
    EXPECT_TRUE(pModel->m_setSigCalls.empty()) << "the base applies these settings";
    ASSERT_EQ(1u, pModel->m_baseSetAtCheck.size());
    // The requested 30 had not yet replaced the default 50 when the model was asked, so a model's
    // check must take new values from the request and not from memory.
    EXPECT_EQ(50u, pModel->m_baseSetAtCheck[0]) << "the model judges with memory restored";
}

TEST_F(RequestTest, ARefusedRequestChangesNothingAndIsAnsweredWithItsCode)
{
    struct Case {
        const char *pszName;
        std::string payload;
        u16 u16Code;
    };
    // In a request with one U32 block the equipment id is at bytes 0-1, the count at 2-3, the
    // signal at 4-5, the length at 6-7 and the value at 8-11. So replace(2, 2) changes the count,
    // substr(0, 10) leaves half the value, and substr(0, 6) ends before the length.
    const Case astCases[] = {
        {"second value above its limit", SetRequest(kEid, {Block(kBaseSet, U32(30)), Block(kPlainSet, U32(1001))}), 0x2128},
        {"below its limit", SetRequest(kEid, {Block(kModelSync, Bytes<s32>(-1))}), 0x2128},
        {"invalid marker of a setting without limits", SetRequest(kEid, {Block(kChecked, U32(0xFFFFFFFFu))}), 0x2128},
        {"limit by expression: A above B", SetRequest(kEid, {Block(kLimA, Bytes<s32>(5)), Block(kLimB, Bytes<s32>(3))}), 0x2128},
        {"check expression: above the base setting", SetRequest(kEid, {Block(kChecked, U32(60))}), 0x2129},
        {"a sampled value", SetRequest(kEid, {Block(kBaseSet, U32(30)), Block(kSample, U32(1))}), 0x2125},
        {"length other than the descriptor's", SetRequest(kEid, {Block(kBaseSet, std::string("\x01\x00", 2))}), 0x2125},
        {"unknown signal", SetRequest(kEid, {Block(kBaseSet, U32(30)), Block(0x3999, U32(1))}), 0x2124},
        {"no blocks", U16s({kEid, 0}), 0x2127},
        {"no block count", U16s({kEid}), 0x2127},
        {"one signal twice", SetRequest(kEid, {Block(kBaseSet, U32(30)), Block(kBaseSet, U32(31))}), 0x2126},
        {"block count above the blocks", SetRequest(kEid, {Block(kBaseSet, U32(30))}).replace(2, 2, U16s({2})), 0x2125},
        {"value cut short", SetRequest(kEid, {Block(kBaseSet, U32(30))}).substr(0, 10), 0x2125},
        {"block head cut short", SetRequest(kEid, {Block(kBaseSet, U32(30))}).substr(0, 6), 0x2125},
        {"length beyond the payload", U16s({kEid, 1, kRawSet, 0xFFFF}) + "abcdef", 0x2125},
    };
    // One model serves all the cases, so a value or a pending request left behind by one case
    // would show in the checks of the next.
    CSetModel *pModel = AddSetModel(kEid);
    for (const Case &c : astCases) {
        EXPECT_EQ(c.u16Code, Dispatch(kWeb, IVRA_MSG_EQ_SET_SIG, c.payload)) << c.pszName;
        Reply stReply = Only(kWeb);
        // A refused request is answered with the code alone; there is no equipment id and no list
        // of signals.
        EXPECT_EQ(U16s({c.u16Code}), stReply.payload) << c.pszName;
        // Dispatch was given no sequence here, so the answer repeats the one it uses by default.
        EXPECT_EQ(7, stReply.seq) << c.pszName;
        // Several cases put a valid new value for this signal before the bad block. It must stay
        // 50, which requires the whole request to be judged before any part is applied.
        EXPECT_EQ(50u, ValueOf(pModel, kBaseSet)) << c.pszName;
        EXPECT_EQ(0u, ValueOf(pModel, kPlainSet)) << c.pszName;
        EXPECT_EQ(0u, ValueOf(pModel, kLimA)) << c.pszName;
        EXPECT_EQ(0u, ValueOf(pModel, kModelSync)) << c.pszName;
        EXPECT_EQ(0u, ValueOf(pModel, kChecked)) << c.pszName;
        // GetSetSigRequest returns 1 when the signal has no pending request; with a null pointer
        // it is used just to ask.
        EXPECT_EQ(1, pModel->GetSetSigRequest(kBaseSet, nullptr)) << c.pszName << ": nothing pending";
    }
    EXPECT_TRUE(pModel->m_setSigCalls.empty());
    EXPECT_TRUE(pModel->m_baseSetAtCheck.empty()) << "refused before the model's check";
    EXPECT_EQ("", Stored(kEid, kBaseSet)) << "no value reached the settings file";
    EXPECT_EQ("", Stored(kEid, kModelSync));
}

TEST_F(RequestTest, LimitsAndChecksSeeTheOtherRequestedValues)
{
    CSetModel *pModel = AddSetModel(kEid);
    /* A <= B by their limit expressions: 5 and 7 fit together, not against the stored 0 */
    EXPECT_EQ(0, Dispatch(kWeb, IVRA_MSG_EQ_SET_SIG, SetRequest(kEid, {Block(kLimA, Bytes<s32>(5)), Block(kLimB, Bytes<s32>(7))})));
    // Both signals start at 0, so 5 for A would break A <= B if it were compared with the stored
    // B. It passes because B's requested 7 is used.
    EXPECT_EQ(U16s({0, kEid, 2, kLimB, 1, kLimA, 1}), Only(kWeb).payload);
    EXPECT_EQ(5u, ValueOf(pModel, kLimA));
    EXPECT_EQ(7u, ValueOf(pModel, kLimB));
    /* the checked setting may not exceed the base setting: 60 passes with a requested 70 */
    EXPECT_EQ(0, Dispatch(kWeb, IVRA_MSG_EQ_SET_SIG, SetRequest(kEid, {Block(kChecked, U32(60)), Block(kBaseSet, U32(70))})));
    EXPECT_EQ(U16s({0, kEid, 2, kBaseSet, 1, kChecked, 1}), Only(kWeb).payload);
    // The stored base setting was 50, which would refuse 60. The block raising it to 70 comes
    // second in the request, so the check sees requested values regardless of their order.
    EXPECT_EQ(60u, ValueOf(pModel, kChecked));
}

TEST_F(RequestTest, TheModelsVetoKeepsMemoryAndSettingsFile)
{
    struct Case {
        const char *pszName;
        u16 u16SigId;
        u16 u16ModelResult;
        u16 u16Result;
        bool bSet;
    };
    // A refusing synchronous model makes the handler return 0x215E, while an asynchronous one
    // leaves it at 0. The requester sees no difference: in both cases the answer has code 0 and
    // the flag 0 for the signal.
    const Case astCases[] = {
        {"synchronous model refuses", kModelSync, 1, 0x215E, false},
        {"asynchronous model refuses", kModelAsync, 1, 0, false},
        {"synchronous model accepts", kModelSync, 0, 0, true},
    };
    for (const Case &c : astCases) {
        // Each case gets a model of its own, with an id derived from the number of equipment
        // present, so that its memory, call list and settings file start unused.
        CSetModel *pModel = AddSetModel(static_cast<u16>(m_equips.size() + kEid));
        const u16 u16Eid = pModel->GetEquipId();
        pModel->m_u16SetSigResult = c.u16ModelResult;
        EXPECT_EQ(c.u16Result, Dispatch(kWeb, IVRA_MSG_EQ_SET_SIG, SetRequest(u16Eid, {Block(c.u16SigId, U32(40))})))
            << c.pszName;
        EXPECT_EQ(U16s({0, u16Eid, 1, c.u16SigId, c.bSet ? 1u : 0u}), Only(kWeb).payload) << c.pszName;
        // The base hands these signals to the model, once per request, in contrast to settings it
        // applies itself.
        EXPECT_EQ(std::vector<u16>{c.u16SigId}, pModel->m_setSigCalls) << c.pszName;
        EXPECT_EQ(c.bSet ? 40u : 0u, ValueOf(pModel, c.u16SigId)) << c.pszName;
        /* the file follows the applied value only */
        EXPECT_EQ(c.bSet ? U32(40) : std::string(), Stored(u16Eid, c.u16SigId)) << c.pszName;
    }
}

TEST_F(RequestTest, AnAsynchronousModelFinishesLaterAndTheSignalIsHeldUntilThen)
{
    CSetModel *pModel = AddSetModel(kEid);
    // The return value 0 means the request was accepted, not that the value is set; the outcome is
    // known when the model finishes.
    EXPECT_EQ(0, Dispatch(kWeb, IVRA_MSG_EQ_SET_SIG, SetRequest(kEid, {Block(kModelAsync, U32(40))}), 1));
    EXPECT_TRUE(RecvAll(kWeb).empty()) << "the answer waits for the model";
    u8 au8Requested[4] = {0};
    // The fields start with 9, a value none of the checked ones may have afterwards, so a field
    // left unwritten is noticed. The last member points to the caller's buffer, which receives the
    // requested value.
    SetSigRequestInfo stInfo = {9, 9, 9, 9, au8Requested};
    ASSERT_EQ(0, pModel->GetSetSigRequest(kModelAsync, &stInfo));
    // With 0 here the requester below is a module number; for an internal request it is an
    // equipment id.
    EXPECT_EQ(0, stInfo.u16Internal);
    EXPECT_EQ(kWeb, stInfo.u16Requester);
    EXPECT_EQ(1, stInfo.u16Sequence);
    EXPECT_EQ(U32(40), std::string(reinterpret_cast<char *>(au8Requested), 4));

    // The pending request blocks the signal for other modules too. The code is the one for a
    // signal named twice in a request, and the first request goes on undisturbed.
    EXPECT_EQ(0x2126, Dispatch(22, IVRA_MSG_EQ_SET_SIG, SetRequest(kEid, {Block(kModelAsync, U32(41))}), 2));
    EXPECT_EQ(U16s({0x2126}), Only(22).payload);

    // The model passes its result in this variable, 0 for success; the call may also change it, as
    // the test with a different value shows.
    u8 u8Result = 0;
    const u32 u32Applied = 40;
    EXPECT_EQ(0, pModel->FinishSetSigRequest(kModelAsync, &u8Result, &u32Applied, 1));
    Reply stReply = Only(kWeb);
    // The answer repeats the sequence of the original request, and module 22's refused attempt in
    // between has not replaced it.
    EXPECT_EQ(1, stReply.seq);
    EXPECT_EQ(U16s({0, kEid, 1, kModelAsync, 1}), stReply.payload);
    EXPECT_EQ(40u, ValueOf(pModel, kModelAsync));
    // The file is written when the request finishes, together with memory, and not when the
    // request arrives.
    EXPECT_EQ(U32(40), Stored(kEid, kModelAsync));
    EXPECT_EQ(1, pModel->GetSetSigRequest(kModelAsync, nullptr));
    // A second finish finds no request, so a model must be ready for this code whenever it reports
    // a result twice or too late.
    EXPECT_EQ(0x216E, pModel->FinishSetSigRequest(kModelAsync, &u8Result, &u32Applied, 0));
}

TEST_F(RequestTest, AFinishWithAnotherValueThanRequestedSetsNothing)
{
    CSetModel *pModel = AddSetModel(kEid);
    (void)Dispatch(kWeb, IVRA_MSG_EQ_SET_SIG, SetRequest(kEid, {Block(kModelAsync, U32(40)), Block(kBaseSet, U32(20))}));
    // One answer covers the whole request, so it is held back until the last signal is decided,
    // even though the base setting is done.
    EXPECT_TRUE(RecvAll(kWeb).empty());
    EXPECT_EQ(20u, ValueOf(pModel, kBaseSet)) << "the base's part is applied at once";
    u8 u8Result = 0;
    const u32 u32Applied = 39;
    EXPECT_EQ(0, pModel->FinishSetSigRequest(kModelAsync, &u8Result, &u32Applied, 1));
    // The call itself succeeds with 0, but the model's success is turned into 1 because 39 is not
    // the requested 40. A model has to look at this variable to learn the outcome.
    EXPECT_EQ(1, u8Result);
    // The parts are judged separately: the base setting keeps its new value although the other
    // signal failed.
    EXPECT_EQ(U16s({0, kEid, 2, kBaseSet, 1, kModelAsync, 0}), Only(kWeb).payload);
    EXPECT_EQ(0u, ValueOf(pModel, kModelAsync));
    EXPECT_EQ("", Stored(kEid, kModelAsync));
}

TEST_F(RequestTest, AModelThatFinishesWithinItsSetIsAnsweredOnce)
{
    CSetModel *pModel = AddSetModel(kEid);
    // The model now finishes the request inside the call that hands it over, so the request must
    // already be findable at that point, and the code after the call must cope with its being
    // gone.
    pModel->m_bFinishInSetSig = true;
    EXPECT_EQ(0, Dispatch(kWeb, IVRA_MSG_EQ_SET_SIG, SetRequest(kEid, {Block(kModelAsync, U32(12))})));
    EXPECT_EQ(U16s({0, kEid, 1, kModelAsync, 1}), Only(kWeb).payload);
    EXPECT_EQ(12u, ValueOf(pModel, kModelAsync));
    // Forty ticks are more than the 38 a pending request lives, so a forgotten one would send a
    // second answer here.
    Ticks(pModel, 40);
    EXPECT_TRUE(RecvAll(kWeb).empty()) << "nothing left to age";
}

TEST_F(RequestTest, APendingRequestAgesOutAfterThirtyEightTicks)
{
    CSetModel *pModel = AddSetModel(kEid);
    (void)Dispatch(kWeb, IVRA_MSG_EQ_SET_SIG, SetRequest(kEid, {Block(kModelAsync, U32(40))}), 3);
    // The request must survive 37 ticks and end with the next one, so both sides of the limit are
    // tested.
    Ticks(pModel, 37);
    EXPECT_TRUE(RecvAll(kWeb).empty());
    Ticks(pModel, 1);
    Reply stReply = Only(kWeb);
    EXPECT_EQ(3, stReply.seq);
    // Expiry is answered like a failed set: code 0 for the request and flag 0 for the signal.
    EXPECT_EQ(U16s({0, kEid, 1, kModelAsync, 0}), stReply.payload);
    EXPECT_EQ(0u, ValueOf(pModel, kModelAsync));
    // The signal is free again after expiry, and a late result from the model can no longer change
    // the value.
    EXPECT_EQ(1, pModel->GetSetSigRequest(kModelAsync, nullptr));
    u8 u8Result = 0;
    EXPECT_EQ(0x216E, pModel->FinishSetSigRequest(kModelAsync, &u8Result, nullptr, 0)) << "too late";
}

TEST_F(RequestTest, TheModelsCheckRefusesTheWholeRequest)
{
    CSetModel *pModel = AddSetModel(kEid);
    pModel->m_u16CheckResult = 5;
    EXPECT_EQ(0x215D, Dispatch(kWeb, IVRA_MSG_EQ_SET_SIG, SetRequest(kEid, {Block(kBaseSet, U32(30))})));
    // The requester gets a plain 1; neither the model's own 5 nor the 0x215D returned to the
    // caller reaches it.
    EXPECT_EQ(U16s({1}), Only(kWeb).payload);
    EXPECT_EQ(50u, ValueOf(pModel, kBaseSet));
    pModel->m_u16CheckResult = 0;
    // The same signal is requested again, because a request left over from the refusal would make
    // this one fail with 0x2126.
    EXPECT_EQ(0, Dispatch(kWeb, IVRA_MSG_EQ_SET_SIG, SetRequest(kEid, {Block(kBaseSet, U32(30))})))
        << "no request was left pending";
    EXPECT_EQ(U16s({0, kEid, 1, kBaseSet, 1}), Only(kWeb).payload);
}

TEST_F(RequestTest, ABusyEquipmentTakesNoSettingsAndSaysNothing)
{
    CSetModel *pModel = AddSetModel(kEid);
    ASSERT_EQ(0, m_pManager->SetEquipState(kEid, 1));
    // A busy equipment is the exception among refused set requests: the caller sees 1, but no
    // message goes out and the requester has to notice the missing answer.
    EXPECT_EQ(1, Dispatch(kWeb, IVRA_MSG_EQ_SET_SIG, SetRequest(kEid, {Block(kBaseSet, U32(30))})));
    EXPECT_TRUE(RecvAll(kWeb).empty());
    EXPECT_EQ(50u, ValueOf(pModel, kBaseSet));
}

TEST_F(RequestTest, QueriesAnswerTheCurrentValuesInTheOrderAsked)
{
    CSetModel *pModel = AddSetModel(kEid);
    const u32 u32Sample = 777;
    // Sampled values can be set by the equipment's own code this way, although a set request for
    // this signal is refused.
    ASSERT_EQ(0, pModel->SetSigValue(kSample, &u32Sample));
    EXPECT_EQ(0, Dispatch(kWeb, IVRA_MSG_EQ_QUERY_SIG, U16s({kEid, 3, kSample, kBaseSet, kPlainSet}), 9));
    Reply stReply = Only(kWeb);
    EXPECT_EQ(IVRA_MSG_EQ_QUERY_SIG, stReply.type);
    EXPECT_EQ(9, stReply.seq);
    // The head takes three 16-bit fields, 6 bytes, and each signal takes id, length and a
    // four-byte value, 8 bytes: 30 in total.
    EXPECT_EQ(6u + 3u * 8u, stReply.payload.size());
    EXPECT_EQ(U16s({0, kEid, 3, kSample, 4}) + U32(777) + U16s({kBaseSet, 4}) + U32(50) + U16s({kPlainSet, 4}) + U32(0),
              stReply.payload);
    /* a 6-byte value of type 15 travels with its own length */
    EXPECT_EQ(0, Dispatch(kWeb, IVRA_MSG_EQ_QUERY_SIG, U16s({kEid, 1, kRawSet})));
    // The receiver has to step through the answer by the length given with each signal, since a
    // fixed step of 8 bytes would fail here.
    EXPECT_EQ(U16s({0, kEid, 1, kRawSet, 6}) + std::string(6, '\0'), Only(kWeb).payload);
}

TEST_F(RequestTest, AFailedQueryIsAnsweredWithOne)
{
    struct Case {
        const char *pszName;
        std::string payload;
        u16 u16Code;
    };
    // The second case names a valid signal before the unknown one: a single bad id fails the whole
    // query and no partial values are sent. The last payload has one byte, too short even for the
    // equipment id.
    const Case astCases[] = {
        {"no signal", U16s({kEid, 0}), 0x215C},
        {"unknown signal", U16s({kEid, 2, kBaseSet, 0x3999}), 0x214D},
        {"count above the ids", U16s({kEid, 3, kBaseSet, kSample}), EQM_ERR_MSG_SHORT},
        {"no count", U16s({kEid}), EQM_ERR_MSG_SHORT},
        {"unknown equipment", U16s({0x1999, 1, kBaseSet}), 0x211A},
        {"no equipment id", std::string("\x02", 1), EQM_ERR_MSG_SHORT},
    };
    (void)AddSetModel(kEid);
    for (const Case &c : astCases) {
        EXPECT_EQ(c.u16Code, Dispatch(kWeb, IVRA_MSG_EQ_QUERY_SIG, c.payload)) << c.pszName;
        // The cause stays in the return value; the requester gets 1 whatever went wrong, in place
        // of the leading 0 of a good answer.
        EXPECT_EQ(U16s({1}), Only(kWeb).payload) << c.pszName;
    }
}

/* ---- internal requests ---- */

TEST_F(RequestTest, InternalRequestsAreJudgedByTheModelAloneAndTellTheRequester)
{
    CSetModel *pTarget = AddSetModel(kEid);
    CSetModel *pAsker = AddSetModel(0x1003);
    const u32 u32Value = 150;   /* above the limit: between equipment the model decides */
    // The arguments are the requesting equipment, the signal, the length and the value. No message
    // is involved: the outcome is delivered by a call to the requester.
    EXPECT_EQ(0, pTarget->StartSetSigRequest(0x1003, kBaseSet, 4, &u32Value));
    EXPECT_EQ(150u, ValueOf(pTarget, kBaseSet));
    ASSERT_EQ(1u, pAsker->m_told.size());
    EXPECT_EQ(kEid, pAsker->m_told[0].u16EquipId);
    EXPECT_EQ(kBaseSet, pAsker->m_told[0].u16SigId);
    // Here 0 means success, the reverse of the per-signal flag in message answers, where 1 means
    // set.
    EXPECT_EQ(0, pAsker->m_told[0].u8Result);

    struct Case {
        const char *pszName;
        u16 u16SigId;
        u16 u16Length;
        u16 u16ModelResult;
        u16 u16CheckResult;
        u16 u16Expected;
    };
    // The refusal codes are the other way round from requests by message: an asynchronous refusal
    // is returned as 0x2174, a synchronous one as 0. The requester is told 1 in both cases.
    const Case astCases[] = {
        {"unknown signal", 0x3999, 4, 0, 0, 0x2124},
        {"a sampled value", kSample, 4, 0, 0, 0x2125},
        {"wrong length", kBaseSet, 2, 0, 0, 0x2125},
        {"the model's check", kBaseSet, 4, 0, 1, 0x2173},
        {"asynchronous model refuses", kModelAsync, 4, 1, 0, 0x2174},
        {"synchronous model refuses", kModelSync, 4, 1, 0, 0},
    };
    for (const Case &c : astCases) {
        // The list is emptied for each case, so the count of one below also proves that a failure
        // is told a single time.
        pAsker->m_told.clear();
        // Both results are set anew in each case, so a refusal arranged for one does not carry
        // over to the next.
        pTarget->m_u16SetSigResult = c.u16ModelResult;
        pTarget->m_u16CheckResult = c.u16CheckResult;
        const u32 u32Other = 7;
        EXPECT_EQ(c.u16Expected, pTarget->StartSetSigRequest(0x1003, c.u16SigId, c.u16Length, &u32Other)) << c.pszName;
        ASSERT_EQ(1u, pAsker->m_told.size()) << c.pszName;
        EXPECT_EQ(1, pAsker->m_told[0].u8Result) << c.pszName;
        EXPECT_EQ(1, pTarget->GetSetSigRequest(c.u16SigId, nullptr)) << c.pszName << ": nothing left pending";
    }
    // The cases with wrong length and failing check tried to write to this signal, and its 150
    // from the start of the test is intact.
    EXPECT_EQ(150u, ValueOf(pTarget, kBaseSet));
    EXPECT_EQ(0u, ValueOf(pTarget, kModelSync));
}

TEST_F(RequestTest, AnInternalAsynchronousRequestEndsByFinishOrByAge)
{
    CSetModel *pTarget = AddSetModel(kEid);
    CSetModel *pAsker = AddSetModel(0x1003);
    const u32 u32Value = 33;
    EXPECT_EQ(0, pTarget->StartSetSigRequest(0x1003, kModelAsync, 4, &u32Value));
    EXPECT_TRUE(pAsker->m_told.empty());
    SetSigRequestInfo stInfo = {};
    ASSERT_EQ(0, pTarget->GetSetSigRequest(kModelAsync, &stInfo));
    // The mark decides how the requester is reached: 1 means the number below is an equipment id
    // and the result goes there by a call.
    EXPECT_EQ(1, stInfo.u16Internal);
    EXPECT_EQ(0x1003, stInfo.u16Requester);
    u8 u8Result = 0;
    // The model may leave out the value: with a null pointer and 0 the requested 33 is what gets
    // stored.
    EXPECT_EQ(0, pTarget->FinishSetSigRequest(kModelAsync, &u8Result, nullptr, 0));
    ASSERT_EQ(1u, pAsker->m_told.size());
    EXPECT_EQ(0, pAsker->m_told[0].u8Result);
    EXPECT_EQ(33u, ValueOf(pTarget, kModelAsync));

    pAsker->m_told.clear();
    const u32 u32Next = 34;
    EXPECT_EQ(0, pTarget->StartSetSigRequest(0x1003, kModelAsync, 4, &u32Next));
    // Internal requests age by the same ticks as those from modules; at the limit the requester is
    // told 1 and the old value stays.
    Ticks(pTarget, EQM_REQ_MAX_AGE);
    ASSERT_EQ(1u, pAsker->m_told.size());
    EXPECT_EQ(1, pAsker->m_told[0].u8Result);
    EXPECT_EQ(33u, ValueOf(pTarget, kModelAsync));

    /* an absent requester is told nothing; the set goes on */
    EXPECT_EQ(0, pTarget->StartSetSigRequest(0x1777, kBaseSet, 4, &u32Next));
    // The value 34 timed out on the other signal a moment ago but is set here, as the base applies
    // this one without waiting for a model.
    EXPECT_EQ(34u, ValueOf(pTarget, kBaseSet));
}

/* ---- subscriptions of one equipment ---- */

TEST_F(RequestTest, ASubscriptionIsAnsweredThenGetsTheValuesAndEveryChange)
{
    CSetModel *pModel = AddSetModel(kEid);
    EXPECT_EQ(0, Dispatch(kWeb, IVRA_MSG_EQ_REG_EQUIP_SIG, U16s({kEid, 2, kSample, kBaseSet}), 0x31));
    // Both messages must come in this order: a subscriber learns that it is registered before it
    // gets values.
    std::vector<Reply> replies = RecvAll(kWeb);
    ASSERT_EQ(2u, replies.size());
    EXPECT_EQ(IVRA_MSG_EQ_REG_EQUIP_SIG, replies[0].type);
    EXPECT_EQ(U16s({0}), replies[0].payload);
    EXPECT_EQ(IVRA_MSG_EQ_SIG_REPORT, replies[1].type);
    // The first values repeat the sequence of the subscription, so the subscriber can match them
    // to it; later changes carry 0.
    EXPECT_EQ(0x31, replies[1].seq);
    EXPECT_EQ(U16s({kEid, 2, kSample, 4}) + U32(0) + U16s({kBaseSet, 4}) + U32(50), replies[1].payload);

    const u32 u32Sample = 12;
    // A change is reported with the changed signal alone, not with the whole set subscribed to.
    ASSERT_EQ(0, pModel->SetSigValue(kSample, &u32Sample));
    Reply stReport = Only(kWeb);
    EXPECT_EQ(IVRA_MSG_EQ_SIG_REPORT, stReport.type);
    EXPECT_EQ(0, stReport.seq);
    EXPECT_EQ(U16s({kEid, 1, kSample, 4}) + U32(12), stReport.payload);
    ASSERT_EQ(0, pModel->SetSigValue(kSample, &u32Sample));
    EXPECT_TRUE(RecvAll(kWeb).empty()) << "an unchanged value is no change";
    const u32 u32Plain = 5;
    ASSERT_EQ(0, pModel->SetSigValue(kPlainSet, &u32Plain));
    EXPECT_TRUE(RecvAll(kWeb).empty()) << "not subscribed";

    /* the same signal again: answered and followed by its value, stored once */
    EXPECT_EQ(0, Dispatch(kWeb, IVRA_MSG_EQ_REG_EQUIP_SIG, U16s({kEid, 1, kSample})));
    EXPECT_EQ(2u, RecvAll(kWeb).size());
    const u32 u32Again = 13;
    ASSERT_EQ(0, pModel->SetSigValue(kSample, &u32Again));
    // Had the repeated subscription been stored as a second entry, this change could arrive twice.
    EXPECT_EQ(1u, RecvAll(kWeb).size());
}

TEST_F(RequestTest, AFailedSubscriptionIsAnsweredOnceAndRegistersNothing)
{
    struct Case {
        const char *pszName;
        u16 u16Src;
        std::string payload;
        u16 u16Code;
    };
    // The second case lists a valid signal first. It must not be subscribed either, so the ids are
    // checked before any is stored.
    const Case astCases[] = {
        {"from module 0", 0, U16s({kEid, 1, kSample}), 0x2161},
        {"unknown signal among valid ones", kWeb, U16s({kEid, 2, kSample, 0x3999}), 0x2162},
        {"count above the ids", kWeb, U16s({kEid, 2, kSample}), EQM_ERR_MSG_SHORT},
        {"unknown equipment", kWeb, U16s({0x1999, 1, kSample}), 0x211A},
    };
    CSetModel *pModel = AddSetModel(kEid);
    /* module 0 sends nothing back to read; its answer goes to a queue nobody registered */
    for (const Case &c : astCases) {
        EXPECT_EQ(c.u16Code, Dispatch(c.u16Src, IVRA_MSG_EQ_REG_EQUIP_SIG, c.payload)) << c.pszName;
        if (c.u16Src != 0) {
            EXPECT_EQ(U16s({1}), Only(c.u16Src).payload) << c.pszName;
        }
    }
    const u32 u32Sample = 12;
    // The sample changes from 0 to 12, which would be reported to any subscriber, so an entry left
    // by the failed cases would be seen.
    ASSERT_EQ(0, pModel->SetSigValue(kSample, &u32Sample));
    EXPECT_TRUE(RecvAll(kWeb).empty()) << "no subscription was left behind";

    /* no signal: answered 0, then 1 since there is nothing to report */
    EXPECT_EQ(0x215C, Dispatch(kWeb, IVRA_MSG_EQ_REG_EQUIP_SIG, U16s({kEid, 0})));
    std::vector<Reply> replies = RecvAll(kWeb);
    // An empty subscription is not refused as such. It passes registration, and then gathering its
    // values fails with the code a query without signals gives, 0x215C.
    ASSERT_EQ(2u, replies.size());
    EXPECT_EQ(U16s({0}), replies[0].payload);
    EXPECT_EQ(U16s({1}), replies[1].payload);
}

}  // namespace
}  // namespace eqmtest
