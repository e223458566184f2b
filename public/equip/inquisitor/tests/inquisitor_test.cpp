/* The battery cell detectors in process: the factory's probes, creation in address order and removal;
 * the detector's requests, block decoding, imbalance check, latched alarms, loss and cell-type writes. */
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "inquisitor_equip.h"
#include "inquisitor_factory.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "bytes.h"
#include "messages.h"
#include "model_fixture.h"
#include "qta.h"

namespace inqtest {
namespace {

using Bytes = std::vector<u8>;

// The tests stand in for this port module: SetUp registers a queue under it, the factory and the
// detectors send their requests there, and Sent() drains them for inspection.
constexpr u16 kPort = IVRA_MODULE_PORT_MODBUS5;
// Slave address of index 0. Index n is asked at 112 + n, so the five indexes cover 112 to 116.
constexpr u8 kBase = 112;

// Owner of the port's queue. It just sleeps and takes no message, so requests stay queued until a
// test drains them.
void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        QTA_TaskDelay(100000);
    }
}

// Two upper-case digits per byte, separated by blanks. The last blank is cut off; empty input is
// returned as it is, because size() - 1 would wrap around there.
std::string Hex(const std::string &s)
{
    std::string out;
    // Room for two digits, the blank and the terminator.
    char sz[4];
    for (unsigned char c : s) {
        snprintf(sz, sizeof(sz), "%02X ", c);
        out += sz;
    }
    return out.empty() ? out : out.substr(0, out.size() - 1);
}

/* The port's answer: key and tag LE, result, frame length, then the frame from its slave address on. */
Bytes Answer(u16 u16Key, u16 u16Tag, u8 u8Result, u8 u8Slave, u8 u8Function, const Bytes &rest)
{
    // The length byte counts the slave address, the function and the rest, but not the six bytes
    // before them. A probe answer with the rest 02 00 01 therefore carries length 5.
    Bytes b = {static_cast<u8>(u16Key), static_cast<u8>(u16Key >> 8), static_cast<u8>(u16Tag),
               static_cast<u8>(u16Tag >> 8), u8Result, static_cast<u8>(rest.size() + 2), u8Slave, u8Function};
    b.insert(b.end(), rest.begin(), rest.end());
    return b;
}

/* A read answer's data: byte count, then the registers big-endian. */
Bytes Regs(const std::vector<u16> &regs)
{
    // The count is a single byte: 27 registers give 54, and more than 127 registers would wrap it.
    Bytes b = {static_cast<u8>(regs.size() * 2)};
    for (u16 r : regs) {
        b.push_back(static_cast<u8>(r >> 8));
        b.push_back(static_cast<u8>(r));
    }
    return b;
}

// The fixture plays the Modbus port on both sides. Requests are read back through Sent(), and
// answers are built with Answer() and handed by Deliver() straight to the factory or to one
// detector. Time passes through calls: each CreateEquip() is one step of the factory's pacing and
// each Run() one step of a detector's, so the tests count calls instead of waiting.
class InqTest : public modeltest::ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        // Static, so the task is created by the first test and its id is reused by the later ones
        // in the same process.
        static u32 s_u32Idle = 0;
        if (s_u32Idle == 0) {
            ASSERT_EQ(0u, QTA_TaskCreate("INQIDLE", &s_u32Idle, IdleTask, 20, 0, 0, nullptr));
        }
        ASSERT_EQ(0u, IVRA_MsgModuleReg(kPort, s_u32Idle, 0x1, 4096));
        // The probe index belongs to the class and outlives a factory. Without the reset, the
        // first index asked would depend on the test that ran before.
        CInquisitorFactory::ResetProbeIndex();
        m_pFactory = new CInquisitorFactory(&m_stCfg);
    }
    void TearDown() override
    {
        // The model is taken down while the factory still exists. The queue is drained last, so
        // that no request is left for the next test.
        ModelTest::TearDown();
        delete m_pFactory;
        (void)zevtest::DrainMessages(kPort, 0);
    }
    /* A factory of another registration record (the first one's instances stay with it). */
    void UseCfg(const InquisitorCfg &stCfg)
    {
        // The factory receives the address of the member, not of the argument, so the record stays
        // in place when a caller passes a temporary.
        m_stCfg = stCfg;
        delete m_pFactory;
        m_pFactory = new CInquisitorFactory(&m_stCfg);
    }
    /* Every detector removed and a fresh factory. */
    void ClearAll()
    {
        // The order matters: the alarms are removed while the id can still be read from the
        // detector, and the manager gives up its pointer before the object is deleted.
        for (u16 i = 0; i < INQ_MAX_DETECTORS; ++i) {
            CInquisitorEquip *p = m_pFactory->GetSlot(i);
            if (p != nullptr) {
                (void)m_pAlarm->RemoveEquipAlarms(p->GetEquipId());
                ASSERT_EQ(0, m_pManager->DeleteEquip(p));
                delete p;
            }
        }
        // The loop leaves the factory's slots alone, so they would still point to deleted
        // detectors; a new factory takes its place. The registration record stays the same.
        UseCfg(m_stCfg);
    }
    std::vector<zevtest::Reply> Sent() { return zevtest::DrainMessages(kPort, 0); }
    // Wraps the payload in a message, has it processed synchronously and frees it again. Without a
    // detector the message goes to the factory, as probe answers do. Returns the handler's result,
    // or 0xFFFF when no message could be allocated.
    u16 Deliver(const Bytes &payload, u16 u16Type, u16 u16Seq, CInquisitorEquip *pEquip)
    {
        MsgHead *pstMsg = IVRA_MsgAlloc(kPort, u16Type, u16Seq, static_cast<u16>(payload.size()));
        EXPECT_NE(nullptr, pstMsg);
        if (pstMsg == nullptr) {
            return 0xFFFF;
        }
        // An empty vector may return a null data(), which must not be passed to memcpy.
        if (!payload.empty()) {
            memcpy(IVRA_MsgPayload(pstMsg), payload.data(), payload.size());
        }
        const u16 u16Ret = (pEquip == nullptr) ? m_pFactory->OnDeviceMsg(pstMsg) : pEquip->ProcEquipMsg(pstMsg);
        IVRA_MsgFree(pstMsg);
        return u16Ret;
    }
    /* The probe answer of a detector at the address. */
    u16 ProbeAnswer(u8 u8Addr, u16 u16Value = 1, u8 u8Result = 0)
    {
        // A probe has no detector behind it yet, so its key is the type. The answers to a
        // detector's own requests carry its equipment id instead.
        return Deliver(Answer(INQ_TYPE, INQ_CELL_TYPE_REG, u8Result, u8Addr, 3, Regs({u16Value})),
                       IVRA_MSG_PORT_MB_QUERY, 0, nullptr);
    }
    // Detection in one step: a good probe answer is delivered without a probe having been sent.
    // The result can be null, so callers assert it. The new detector's start-up write is left in
    // the queue, which is why many tests drain it before counting requests.
    CInquisitorEquip *Create(u8 u8Index)
    {
        EXPECT_EQ(0, ProbeAnswer(static_cast<u8>(kBase + u8Index)));
        return m_pFactory->GetSlot(u8Index);
    }
    /* The block answer and the cell-type write answer of a detector. */
    u16 Block(CInquisitorEquip *p, const std::vector<u16> &regs, u8 u8Result = 0)
    {
        // Read and write answers share one message type; the sequence number tells the detector
        // which of its requests is being answered.
        return Deliver(Answer(p->GetEquipId(), INQ_BLOCK_REG, u8Result, p->GetAddress(), 3, Regs(regs)),
                       IVRA_MSG_PORT_MB_WRITE, INQ_SEQ_READ, p);
    }
    u16 WriteAnswer(CInquisitorEquip *p, u8 u8Code, u8 u8Result = 0)
    {
        // The answer to function 6 echoes the register and the value, with no byte count. The high
        // byte of the value is fixed and the low byte is the cell-type code, so code 2 gives 88 65
        // 18 02.
        return Deliver(Answer(p->GetEquipId(), INQ_CELL_TYPE_REG, u8Result, p->GetAddress(), 6,
                              {0x88, 0x65, INQ_CELL_TYPE_HIGH, u8Code}),
                       IVRA_MSG_PORT_MB_WRITE, INQ_SEQ_WRITE, p);
    }
    /* A set request of the LCD (module 15) through module 1. */
    void RequestSet(CInquisitorEquip *p, u16 u16Sig, u32 u32Value)
    {
        // Twelve bytes of payload: four 16-bit words, then the value at offset 8, both copied in
        // the host's byte order.
        MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_LUI, IVRA_MSG_EQ_SET_SIG, 1, 12);
        ASSERT_NE(nullptr, pstMsg);
        u8 *pu8 = IVRA_MsgPayload(pstMsg);
        const u16 au16[4] = {p->GetEquipId(), 1, u16Sig, 4};
        memcpy(pu8, au16, 8);
        memcpy(pu8 + 8, &u32Value, 4);
        (void)m_pManager->GetMsgProcess().ProcMsg(pstMsg);
        IVRA_MsgFree(pstMsg);
    }
    bool Pending(CInquisitorEquip *p, u16 u16Sig)
    {
        // A return of 0 means that a set request for this signal is still waiting for its result.
        SetSigRequestInfo st = {};
        return p->GetSetSigRequest(u16Sig, &st) == 0;
    }
    void Runs(CInquisitorEquip *p, u32 n)
    {
        for (u32 i = 0; i < n; ++i) {
            (void)p->Run();
        }
    }
    /* A confirmed start-up write and no request waiting. */
    void Settle(CInquisitorEquip *p)
    {
        // Echoing the detector's own code confirms the start-up write. Otherwise its repetitions
        // would mix with the requests a test wants to count, and its pending state with the user's
        // writes.
        ASSERT_EQ(0, WriteAnswer(p, p->GetCode()));
        ASSERT_EQ(0u, p->GetStartupPending());
        (void)Sent();
    }
    std::vector<u16> ManagerOrder()
    {
        // Lists the index signal of each detector in the manager's order. Type indexes start at 1;
        // a position that cannot be read is left out, so the comparison then fails on a shorter
        // list.
        std::vector<u16> out;
        const u16 u16Num = m_pManager->GetTypeEquipNum(INQ_TYPE);
        for (u16 i = 1; i <= u16Num; ++i) {
            CIvraEquipmentBase *pEquip = nullptr;
            if (m_pManager->GetEquipByTypeIndex(INQ_TYPE, i, &pEquip) == 0) {
                out.push_back(static_cast<u16>(U32(pEquip, INQ_SIG_INDEX)));
            }
        }
        return out;
    }
    // Every signal of the type's table by id, as a raw 32-bit value, so that one comparison shows
    // whether an answer changed any of them.
    static std::map<u16, u32> Snapshot(CIvraEquipmentBase *p)
    {
        std::map<u16, u32> out;
        for (const EquipSigDesc &d : g_astInqSigs) {
            out[d.u16SigId] = U32(p, d.u16SigId);
        }
        return out;
    }
    // A failed ASSERT in here leaves this helper but not the test that called it; the test goes on
    // and is reported as failed.
    static void SetF(CIvraEquipmentBase *p, u16 u16Sig, float f) { ASSERT_EQ(0, EquipSetFloat(p, u16Sig, f)); }
    /* A 0x609 request of the detector: the payload's Modbus frame part (bytes 7..12). */
    static std::string FrameOf(const zevtest::Reply &r) { return Hex(r.payload.substr(7, 6)); }

    // Port, base address and initial cell type. The type decides how many cells a string has: 8
    // for type 1 and 4 for type 2.
    InquisitorCfg m_stCfg = {kPort, kBase, 0};
    CInquisitorFactory *m_pFactory = nullptr;
};

/* ---- factory ---- */

TEST_F(InqTest, TheFirstProbeAsksIndexZeroAndAnUnansweredProbeWaits200Calls)
{
    // The very first call already probes; there is no wait before it.
    ASSERT_EQ(0, m_pFactory->CreateEquip());
    std::vector<zevtest::Reply> sent = Sent();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(IVRA_MSG_PORT_MB_QUERY, sent[0].type);
    EXPECT_EQ(IVRA_MODULE_EQUIP_MANAGER, sent[0].src);
    EXPECT_EQ(0, sent[0].seq);
    // The time-out is little-endian in steps of 100 ms, so 03 00 is 300 ms. The 06 is the length
    // of the frame that follows, which carries no CRC.
    EXPECT_EQ("14 80 03 00 65 88 06 70 03 88 65 00 01", Hex(sent[0].payload))
        << "key 0x8014, 300 ms, tag 0x8865, then the frame 70 03 88 65 00 01";
    EXPECT_EQ(200, m_pFactory->GetProbeCountdown());
    // These 200 calls count the pause down in silence; the call after them sends the next probe.
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(0, m_pFactory->CreateEquip());
    }
    EXPECT_TRUE(Sent().empty());
    ASSERT_EQ(0, m_pFactory->CreateEquip());
    sent = Sent();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ("71 03 88 65 00 01", FrameOf(sent[0])) << "the next index, 113";
}

TEST_F(InqTest, AnswersSetTheCountdownAndOnlyGoodAnswersInRangeCreate)
{
    struct Case {
        u8 u8Addr;
        u16 u16Value;
        u8 u8Result;
        u16 u16Countdown;
        bool bCreated;
    };
    // The rows share one factory and build on each other. 111 and 117 lie just outside the valid
    // addresses. Result 3 directly follows result 2, so its 180 must have been set by that answer
    // and cannot be left over from an earlier one.
    const Case kCases[] = {
        {112, 0, 0, 180, true},     /* a value of 0 creates too */
        {117, 1, 0, 180, false},    /* base + 5 */
        {111, 1, 0, 180, false},
        {113, 1, 2, 200, false},    /* the port's queue was full */
        {113, 1, 3, 180, false},    /* no answer */
        {116, 7, 0, 180, true},
    };
    for (const Case &c : kCases) {
        const u16 u16Before = m_pManager->GetTypeEquipNum(INQ_TYPE);
        EXPECT_EQ(0, ProbeAnswer(c.u8Addr, c.u16Value, c.u8Result)) << int(c.u8Addr);
        EXPECT_EQ(c.u16Countdown, m_pFactory->GetProbeCountdown()) << int(c.u8Addr);
        EXPECT_EQ(u16Before + (c.bCreated ? 1 : 0), m_pManager->GetTypeEquipNum(INQ_TYPE)) << int(c.u8Addr);
    }
    /* a second answer of a found index creates nothing more */
    EXPECT_EQ(0, ProbeAnswer(112));
    // 112 and 116 were created by the table; the repeated answer for 112 adds no third one.
    EXPECT_EQ(2, m_pManager->GetTypeEquipNum(INQ_TYPE));
    /* another type, another key or a too short answer */
    EXPECT_EQ(IVRA_ERR_INQUISITOR_BAD_MSG,
              Deliver(Answer(INQ_TYPE, INQ_CELL_TYPE_REG, 0, 113, 3, Regs({1})), IVRA_MSG_PORT_MB_WRITE, 0, nullptr));
    // 0x8009 is the key of another type, so the answer is refused although its address and data
    // would fit.
    EXPECT_EQ(IVRA_ERR_INQUISITOR_BAD_MSG,
              Deliver(Answer(0x8009, INQ_CELL_TYPE_REG, 0, 113, 3, Regs({1})), IVRA_MSG_PORT_MB_QUERY, 0, nullptr));
    EXPECT_EQ(IVRA_ERR_INQUISITOR_BAD_MSG, Deliver({0x14, 0x80, 0x65}, IVRA_MSG_PORT_MB_QUERY, 0, nullptr));
    EXPECT_EQ(2, m_pManager->GetTypeEquipNum(INQ_TYPE));
}

TEST_F(InqTest, FoundIndexesAreSkippedWithoutWaitingAndFiveFoundSendNothing)
{
    // Gaps are left on purpose: with 0 and 2 found, index 1 is the next one to be asked.
    ASSERT_NE(nullptr, Create(0));
    ASSERT_NE(nullptr, Create(2));
    (void)Sent();
    // The countdown left by the last answer has to run out before the skipping can be seen.
    ASSERT_EQ(180, m_pFactory->GetProbeCountdown());
    for (int i = 0; i < 180; ++i) {
        ASSERT_EQ(0, m_pFactory->CreateEquip());
    }
    ASSERT_TRUE(Sent().empty());
    /* index 0 is found: that call probes nothing; the next one asks index 1 */
    ASSERT_EQ(0, m_pFactory->CreateEquip());
    EXPECT_TRUE(Sent().empty());
    ASSERT_EQ(0, m_pFactory->CreateEquip());
    std::vector<zevtest::Reply> sent = Sent();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ("71 03 88 65 00 01", FrameOf(sent[0]));
    // The remaining three indexes complete the five.
    for (u8 i : {1, 3, 4}) {
        ASSERT_NE(nullptr, Create(i));
    }
    (void)Sent();
    // Far more calls than the longest pause of 200, so the silence cannot come from the countdown
    // alone.
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(0, m_pFactory->CreateEquip());
    }
    for (const zevtest::Reply &r : Sent()) {
        EXPECT_NE(IVRA_MSG_PORT_MB_QUERY, r.type) << Hex(r.payload);
    }
}

TEST_F(InqTest, DetectorsStandInTheManagerInAddressOrder)
{
    struct Case {
        std::vector<u8> present;
        u8 u8New;
        std::vector<u16> order;
    };
    // The new detector goes between two others, before a single one, behind the last and before
    // several. Appending it in order of detection would fail every row but the third.
    const Case kCases[] = {
        {{0, 3}, 1, {0, 1, 3}},
        {{4}, 0, {0, 4}},
        {{1, 2, 3}, 4, {1, 2, 3, 4}},
        {{1, 2, 4}, 0, {0, 1, 2, 4}},
    };
    for (const Case &c : kCases) {
        // Each row needs an empty manager, as an index that is already found creates nothing.
        ClearAll();
        for (u8 i : c.present) {
            ASSERT_NE(nullptr, Create(i));
        }
        ASSERT_NE(nullptr, Create(c.u8New));
        EXPECT_EQ(c.order, ManagerOrder()) << int(c.u8New);
    }
}

TEST_F(InqTest, ADetectorKeepsItsPersistedIdAndANewOneGetsOneRecord)
{
    EquipInfo stOld = {};
    stOld.u16EquipId = 0x1234;
    stOld.u16EquipTypeId = INQ_TYPE;
    // The first byte of a record's name holds the slave address. 114 is 112 + 2, so this record
    // belongs to index 2 and is planted before that detector is found.
    stOld.au8Name[0] = 114;
    ASSERT_EQ(0, m_pManager->AddEquipInfoRecord(&stOld));
    u16 u16Records = 0;
    ASSERT_EQ(0, m_pManager->GetEquipInfoRecordNum(&u16Records));
    CInquisitorEquip *pOld = Create(2);
    ASSERT_NE(nullptr, pOld);
    EXPECT_EQ(0x1234, pOld->GetEquipId());
    EXPECT_EQ(2u, U32(pOld, INQ_SIG_INDEX));
    u16 u16After = 0;
    ASSERT_EQ(0, m_pManager->GetEquipInfoRecordNum(&u16After));
    // The stored record is reused: finding the detector adds none.
    EXPECT_EQ(u16Records, u16After);
    CInquisitorEquip *pNew = Create(4);
    ASSERT_NE(nullptr, pNew);
    EXPECT_NE(0x1234, pNew->GetEquipId());
    ASSERT_EQ(0, m_pManager->GetEquipInfoRecordNum(&u16After));
    ASSERT_EQ(u16Records + 1, u16After);
    EquipInfo stRec = {};
    // Record numbers start at 1, so the count is also the number of the newest record.
    ASSERT_EQ(0, m_pManager->GetEquipInfoRecord(u16After, &stRec));
    EXPECT_EQ(INQ_TYPE, stRec.u16EquipTypeId);
    // 112 + 4, the address by which a later detection finds this id again.
    EXPECT_EQ(116, stRec.au8Name[0]);
    EXPECT_EQ(pNew->GetEquipId(), stRec.u16EquipId);
}

TEST_F(InqTest, DeletionFlagsTheDetectorAfter101RunsAndTheFactoryRemovesIt)
{
    CInquisitorEquip *p = Create(1);
    ASSERT_NE(nullptr, p);
    // Saved now, because p is not used any more once the factory has removed the detector.
    const u16 u16Id = p->GetEquipId();
    u32 u32Zero = 0;
    // The delete command is given with the value 0 and does not act at once; the detector raises
    // its deleted flag later, from Run().
    ASSERT_EQ(0, p->SetSig(u16Id, INQ_SIG_DELETE, &u32Zero));
    Runs(p, 100);
    EXPECT_EQ(0u, U32(p, INQ_SIG_DELETED));
    // CreateEquip() also looks for flagged detectors. It must leave this one alone as long as the
    // flag is 0.
    ASSERT_EQ(0, m_pFactory->CreateEquip());
    ASSERT_EQ(p, m_pFactory->GetSlot(1)) << "not removed before its flag";
    Runs(p, 1);
    EXPECT_EQ(1u, U32(p, INQ_SIG_DELETED));
    ASSERT_EQ(0, m_pFactory->CreateEquip());
    EXPECT_EQ(nullptr, m_pFactory->GetSlot(1));
    // The index counts as not found again, so it can be probed and created anew.
    EXPECT_EQ(0, m_pFactory->GetFound(1));
    EXPECT_EQ(nullptr, m_pManager->FindEquip(u16Id));
    /* found again later with the same id from its record */
    CInquisitorEquip *pAgain = Create(1);
    ASSERT_NE(nullptr, pAgain);
    // Removal leaves the persisted record in place, and the new object takes its id from there.
    EXPECT_EQ(u16Id, pAgain->GetEquipId());
}

/* ---- requests ---- */

TEST_F(InqTest, ANewDetectorWritesItsCellTypeAndReadsTheBlockEvery200Runs)
{
    CInquisitorEquip *p = Create(0);
    ASSERT_NE(nullptr, p);
    const u16 u16Id = p->GetEquipId();
    std::vector<zevtest::Reply> sent = Sent();
    // The write is sent during creation, before any Run().
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(IVRA_MSG_PORT_MB_WRITE, sent[0].type);
    EXPECT_EQ(INQ_SEQ_WRITE, sent[0].seq);
    EXPECT_EQ(u16Id, zevtest::U16At(sent[0].payload, 0));
    // 0A 00 is ten steps of 100 ms. The written value 0x1802 consists of the fixed high byte 24
    // and code 2.
    EXPECT_EQ("0A 00 65 88 06 70 06 88 65 18 02", Hex(sent[0].payload.substr(2))) << "1 s, cell type 0: 24 and code 2";
    EXPECT_EQ(0u, U32(p, INQ_SIG_CELL_TYPE));
    EXPECT_EQ(0u, U32(p, INQ_SIG_FIRST_START));
    EXPECT_EQ(1u, p->GetStartupPending());

    Runs(p, 1);
    sent = Sent();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(INQ_SEQ_READ, sent[0].seq);
    // 0x1B is 27: three head values and 24 cells.
    EXPECT_EQ("05 00 00 02 06 70 03 02 00 00 1B", Hex(sent[0].payload.substr(2))) << "500 ms, 27 registers from 0x0200";
    Runs(p, 198);
    EXPECT_TRUE(Sent().empty());
    /* run 200: the start-up write's first repetition, 200 runs after the write at creation */
    Runs(p, 1);
    sent = Sent();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ("70 06 88 65 18 02", FrameOf(sent[0]));
    EXPECT_EQ(2u, p->GetStartupTries());
    /* run 202: the next read, 200 runs after the first */
    Runs(p, 1);
    EXPECT_TRUE(Sent().empty());
    Runs(p, 1);
    sent = Sent();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ("70 03 02 00 00 1B", FrameOf(sent[0]));

    /* pacing after the answers: 40 after a good one or a failure, 200 after a full queue */
    struct Case {
        u8 u8Result;
        u16 u16Countdown;
    };
    // Only result 2 earns the long pause. 7 stands for a result without a meaning of its own and
    // is paced like the other failures. The 200 placed between values of 40 shows that each answer
    // sets the countdown anew.
    for (const Case &c : {Case{0, 40}, Case{3, 40}, Case{2, 200}, Case{7, 40}}) {
        ASSERT_EQ(0, Block(p, {0, 0, 0}, c.u8Result));
        EXPECT_EQ(c.u16Countdown, p->GetPollCountdown()) << int(c.u8Result);
    }
}

TEST_F(InqTest, TheStartUpWriteIsRepeatedThreeTimesAtMostAndEndsOnItsMatch)
{
    CInquisitorEquip *p = Create(0);
    ASSERT_NE(nullptr, p);
    (void)Sent();
    u32 u32Writes = 0;
    // 2000 runs are well beyond the few pauses of 200 that the repetitions need, so an extra one
    // would be seen. The queue is drained on every run, and reads are told from writes by the
    // sequence number.
    for (int i = 0; i < 2000; ++i) {
        Runs(p, 1);
        for (const zevtest::Reply &r : Sent()) {
            u32Writes += (r.seq == INQ_SEQ_WRITE) ? 1u : 0u;
        }
    }
    // The write sent at creation was drained before the loop and is not in this count.
    EXPECT_EQ(3u, u32Writes) << "three repetitions after the first write";
    EXPECT_EQ(0u, p->GetStartupPending());
    EXPECT_EQ(0, p->GetWriteCountdown()) << "a later write of the user is not blocked";

    /* a failed answer with tries left waits 40 runs; the match ends the pending state */
    CInquisitorEquip *q = Create(1);
    ASSERT_NE(nullptr, q);
    // The echoed code is right here; it is the result 3 that makes the answer a failure.
    ASSERT_EQ(0, WriteAnswer(q, 2, 3));
    EXPECT_EQ(40, q->GetWriteCountdown());
    EXPECT_EQ(1u, q->GetStartupPending());
    ASSERT_EQ(0, WriteAnswer(q, 6));
    EXPECT_EQ(1u, q->GetStartupPending()) << "an echo of another code is no confirmation";
    ASSERT_EQ(0, WriteAnswer(q, 2));
    EXPECT_EQ(0u, q->GetStartupPending());
    EXPECT_EQ(0, q->GetWriteCountdown());
}

/* ---- decoding ---- */

TEST_F(InqTest, TheBlockDecodesHeadValuesCellsAndAverages)
{
    UseCfg({kPort, kBase, 1});   /* cell type 1: 8 blocks of 6 V */
    CInquisitorEquip *p = Create(0);
    ASSERT_NE(nullptr, p);
    Settle(p);
    ASSERT_EQ(1u, U32(p, INQ_SIG_CELL_TYPE));
    ASSERT_EQ(8, p->GetCells());
    u32 u32Two = 2;
    ASSERT_EQ(0, EquipSetU32InRange(p, INQ_SIG_STRINGS, 2)) << "two strings of cell type 1 fit";
    // The count is written once directly with the range check and once as a user's set command;
    // both must accept two strings.
    ASSERT_EQ(0, p->SetSig(p->GetEquipId(), INQ_SIG_STRINGS, &u32Two));
    std::vector<u16> regs = {9850, 0x8064, 2512};
    for (u16 c = 0; c < 8; ++c) {
        regs.push_back(static_cast<u16>(6000 + c));
    }
    // With 8 cells a string takes ten registers, and the last two hold no cell. String 2 therefore
    // starts at register 13 of the block, not 11. Decoded by mistake, 0xAAAA would show up as
    // 43.69 V.
    regs.insert(regs.end(), {0xAAAA, 0xAAAA});
    for (u16 c = 0; c < 8; ++c) {
        regs.push_back(static_cast<u16>(6100 + c));
    }
    regs.insert(regs.end(), {0xBBBB, 0xBBBB});
    ASSERT_EQ(0, Block(p, regs));
    // State of charge and temperature come in hundredths, the current in tenths: 9850 is 98.5 and
    // 2512 is 25.12.
    EXPECT_FLOAT_EQ(98.5f, F(p, INQ_SIG_SOC));
    // The current is not two's complement: bit 15 is the sign and the rest the magnitude. 0x8064
    // read as a signed 16-bit number would be -32668.
    EXPECT_FLOAT_EQ(-10.0f, F(p, INQ_SIG_CURRENT)) << "0x8064: sign bit and magnitude 100";
    EXPECT_FLOAT_EQ(25.12f, F(p, INQ_SIG_TEMP));
    EXPECT_TRUE(Invalid(p, 0x1004)) << "not fed";
    for (u16 c = 0; c < 8; ++c) {
        EXPECT_FLOAT_EQ((6000 + c) / 1000.0f, F(p, static_cast<u16>(0x1005 + c))) << c;
        // The signals of the strings follow each other without the gap of the registers: 0x1005 +
        // 8 = 0x100D is the first cell of string 2.
        EXPECT_FLOAT_EQ((6100 + c) / 1000.0f, F(p, static_cast<u16>(0x100D + c))) << c;
    }
    EXPECT_TRUE(Invalid(p, 0x1015)) << "cells beyond the two strings stay invalid";
    // The average of 6000 to 6007 mV is 6003.5 mV.
    EXPECT_NEAR(6.0035f, F(p, 0x1038), 1e-4);
    EXPECT_NEAR(6.1035f, F(p, 0x1039), 1e-4);
    /* the copies of string 2 at the fiftieth run */
    Runs(p, 1);
    for (u16 c = 0; c < 8; ++c) {
        EXPECT_FLOAT_EQ((6100 + c) / 1000.0f, F(p, static_cast<u16>(0x1040 + c))) << c;
    }
    EXPECT_TRUE(Invalid(p, 0x1048)) << "no third string";
    ASSERT_EQ(0, Block(p, {0, 0x0064, 0}));
    EXPECT_FLOAT_EQ(10.0f, F(p, INQ_SIG_CURRENT));
    // An answer of three registers updates the head values and leaves the cells at what the
    // earlier block gave them.
    EXPECT_FLOAT_EQ(6.0f, F(p, 0x1005)) << "registers beyond the byte count are not decoded";
}

TEST_F(InqTest, ACellJumpingMoreThan500MillivoltsIsLogged)
{
    UseCfg({kPort, kBase, 2});   /* 4 cells of 12 V */
    CInquisitorEquip *p = Create(0);
    ASSERT_NE(nullptr, p);
    // The first block is the reference from which the jumps of the second are measured.
    ASSERT_EQ(0, Block(p, {0, 0, 0, 12000, 12000, 12000, 12000}));
    // The steps are +500, +501, -501 and 0 mV: the limit itself is still allowed, and a fall
    // counts like a rise. The cell number in the log line starts at 0.
    ASSERT_EQ(0, Block(p, {0, 0, 0, 12500, 12501, 11499, 12000}));
    EXPECT_EQ(0u, CountInLog("! 1 0 12000 12500")) << "500 is no jump";
    EXPECT_EQ(1u, CountInLog("! 1 1 12000 12501"));
    EXPECT_EQ(1u, CountInLog("! 1 2 12000 11499"));
}

TEST_F(InqTest, MalformedAnswersChangeNothingAndReadNothingOutOfBounds)
{
    CInquisitorEquip *p = Create(0);
    ASSERT_NE(nullptr, p);
    Settle(p);
    ASSERT_EQ(0, Block(p, {5000, 10, 2000, 2000, 2001, 2002}));
    // Some silent runs first, so that the silence counter is above 0 and its clearing by an answer
    // can be seen.
    Runs(p, 30);
    const std::map<u16, u32> before = Snapshot(p);
    const u16 u16Id = p->GetEquipId();
    // One register more than the 27 a detector asks for.
    Bytes big = Regs(std::vector<u16>(28, 1111));   /* 56 data bytes */
    struct Case {
        const char *pszName;
        Bytes payload;
        u16 u16Seq;
        bool bClearsSilence;
    };
    // The first three rows end before the data they announce or need. The oversized answer is
    // complete in itself, so it counts as a sign of life and clears the silence, yet none of it is
    // decoded. 0x83 is function 3 with the exception bit set.
    const Case kCases[] = {
        {"shorter than the head", {0x01, 0x10, 0x00, 0x02, 0x00}, 0, false},
        {"head only", Answer(u16Id, 0x0200, 0, 0x70, 3, {}), 0, false},
        {"byte count beyond the payload", Answer(u16Id, 0x0200, 0, 0x70, 3, {20, 0x13, 0x88}), 0, false},
        {"above 54 bytes", Answer(u16Id, 0x0200, 0, 0x70, 3, big), 0, true},
        {"unknown function", Answer(u16Id, 0x0200, 0, 0x70, 4, Regs({1, 2, 3})), 0, false},
        {"exception function", Answer(u16Id, 0x0200, 0, 0x70, 0x83, {2}), 0, false},
        {"write answer of another register", Answer(u16Id, 0x8865, 0, 0x70, 6, {0x88, 0x66, 24, 2}), 1, false},
        {"short write answer", Answer(u16Id, 0x8865, 0, 0x70, 6, {0x88, 0x65, 24}), 1, false},
    };
    for (const Case &c : kCases) {
        const u16 u16Silence = p->GetSilence();
        (void)Deliver(c.payload, IVRA_MSG_PORT_MB_WRITE, c.u16Seq, p);
        EXPECT_EQ(before, Snapshot(p)) << c.pszName;
        EXPECT_EQ(c.bClearsSilence ? 0 : u16Silence, p->GetSilence()) << c.pszName;
        // The start-up write was confirmed before, and no malformed answer may make it pending
        // again.
        EXPECT_EQ(0u, p->GetStartupPending()) << c.pszName;
    }
}

/* ---- imbalance ---- */

TEST_F(InqTest, TheFiftiethRunChecksEveryValidCellAgainstItsStringAverage)
{
    UseCfg({kPort, kBase, 2});   /* 4 cells per string */
    CInquisitorEquip *p = Create(0);
    ASSERT_NE(nullptr, p);
    Settle(p);
    u32 u32Two = 2;
    ASSERT_EQ(0, EquipSetU32InRange(p, INQ_SIG_STRINGS, 2));
    ASSERT_EQ(0, p->SetSig(p->GetEquipId(), INQ_SIG_STRINGS, &u32Two));
    struct Case {
        const char *pszName;
        float fThreshold;
        float afCells[8];     /* NAN: invalid */
        float afAverage[2];
        u32 u32Bits;
        u32 u32Abnormal;
    };
    const float X = NAN;
    Runs(p, 1);   /* the check of the first run; then every fiftieth */
    // At 20 % the limits around 2.0 V are 1.6 and 2.4 V, around 12.0 V they are 9.6 and 14.4 V; at
    // 5 % around 2.0 V they are 1.9 and 2.1 V. Bits count through the strings: with 4 cells each,
    // cells 3 and 4 of string 2 are bits 6 and 7, hence 0xC0. In the last row 3.0 V alone would
    // set bit 4, but the abnormal cell clears the whole word.
    const Case kCases[] = {
        {"2.41 against 2.0 at 20 %", 20, {2.41f, 2.0f, 2.0f, 2.0f, 2.0f, 2.0f, 2.0f, 2.0f}, {2.0f, 2.0f}, 0x1, 0},
        {"2.39 stays", 20, {2.39f, 2.0f, 2.0f, 2.0f, 2.0f, 2.0f, 2.0f, 2.0f}, {2.0f, 2.0f}, 0x0, 0},
        {"1.59 below", 20, {2.0f, 1.59f, 2.0f, 2.0f, 2.0f, 2.0f, 2.0f, 2.0f}, {2.0f, 2.0f}, 0x2, 0},
        {"string 2 against its own average", 20, {2.0f, 2.0f, 2.0f, 2.0f, 12.0f, 12.0f, 14.5f, 9.5f}, {2.0f, 12.0f}, 0xC0, 0},
        {"5 % threshold", 5, {2.11f, 2.09f, 2.0f, 2.0f, 2.0f, 2.0f, 2.0f, 2.0f}, {2.0f, 2.0f}, 0x1, 0},
        {"an invalid cell is not judged", 20, {X, 2.0f, 2.0f, 3.0f, 2.0f, 2.0f, 2.0f, 2.0f}, {2.0f, 2.0f}, 0x8, 0},
        {"0.1 V: abnormal, every bit cleared", 20, {2.0f, 2.0f, 2.0f, 2.0f, 3.0f, 0.1f, 2.0f, 2.0f}, {2.0f, 2.0f}, 0x0, 1},
    };
    for (const Case &c : kCases) {
        SetF(p, INQ_SIG_THRESHOLD, c.fThreshold);
        for (u16 i = 0; i < 8; ++i) {
            if (std::isnan(c.afCells[i])) {
                ASSERT_EQ(0, p->SetSigInvalid(static_cast<u16>(INQ_SIG_CELL_FIRST + i)));
            } else {
                SetF(p, static_cast<u16>(INQ_SIG_CELL_FIRST + i), c.afCells[i]);
            }
        }
        // The averages are set by hand, as no block arrives to calculate them. They need not match
        // the cells of the row.
        SetF(p, 0x1038, c.afAverage[0]);
        SetF(p, 0x1039, c.afAverage[1]);
        // With the single run before the loop, each row ends exactly on a check: run 51, 101 and
        // so on. The seven rows take 351 runs, which stays below the silence that would count as
        // lost communication.
        Runs(p, 49);
        Runs(p, 1);   /* the fiftieth */
        EXPECT_EQ(c.u32Bits, U32(p, INQ_SIG_IMBALANCE)) << c.pszName;
        EXPECT_EQ(c.u32Abnormal, U32(p, INQ_SIG_ABNORMAL)) << c.pszName;
    }
}

TEST_F(InqTest, ImbalanceBitsAreClearedWhileLostOrClearing)
{
    UseCfg({kPort, kBase, 2});
    CInquisitorEquip *p = Create(0);
    ASSERT_NE(nullptr, p);
    Settle(p);
    // Cell 1 lies 50 % above the average of its string, the other three lie on it.
    auto Cells = [&]() {
        SetF(p, 0x1005, 3.0f);
        for (u16 i = 1; i < 4; ++i) {
            SetF(p, static_cast<u16>(0x1005 + i), 2.0f);
        }
        SetF(p, 0x1038, 2.0f);
    };
    Cells();
    Runs(p, 1);
    ASSERT_EQ(1u, U32(p, INQ_SIG_IMBALANCE));
    /* the user's clearing command */
    u32 u32One = 1;
    ASSERT_EQ(0, p->SetSig(p->GetEquipId(), INQ_SIG_CLEAR_CMD, &u32One));
    ASSERT_EQ(1u, U32(p, INQ_SIG_CLEARING));
    Raise(p->GetEquipId(), 0x23EE);   /* the latched alarm is still active */
    // The deviation is put in place again, so that the 0 below comes from the clearing state and
    // not from missing values.
    Cells();
    Runs(p, 50);
    EXPECT_EQ(0u, U32(p, INQ_SIG_IMBALANCE));
    EXPECT_EQ(1u, U32(p, INQ_SIG_CLEARING)) << "held while an imbalance alarm is active";
    Raise(p->GetEquipId(), 0x23EE, false);
    // With the alarm gone, one run ends the clearing state; it does not wait for the next check.
    Runs(p, 1);
    EXPECT_EQ(0u, U32(p, INQ_SIG_CLEARING));
    Cells();
    // 1 + 50 + 1 + 49 = 101 runs, which is a check again. The bit returns because the cell still
    // deviates.
    Runs(p, 49);
    ASSERT_EQ(1u, U32(p, INQ_SIG_IMBALANCE));
    /* communication lost */
    Runs(p, 600);
    ASSERT_EQ(1u, U32(p, INQ_SIG_COMM_LOST));
    SetF(p, 0x1038, 2.0f);
    // Fifty runs contain one check wherever they start.
    Runs(p, 50);
    EXPECT_EQ(0u, U32(p, INQ_SIG_IMBALANCE));
}

TEST_F(InqTest, ImbalanceAlarmsLatchUntilTheClearingCommand)
{
    UseCfg({kPort, kBase, 2});
    CInquisitorEquip *p = Create(0);
    ASSERT_NE(nullptr, p);
    Settle(p);
    CEquipAlarmSig &block = p->GetData()->GetAlarmBlock();
    auto Flag = [&](u16 u16Alarm) {
        // A value that is neither 0 nor 1, so a call that leaves the flag unwritten is noticed.
        u16 u16Flag = 0xEE;
        EXPECT_EQ(0, block.GetAlarmFlag(u16Alarm, &u16Flag));
        return u16Flag;
    };
    // The word is set directly and the test makes no Run(), so no check recalculates it between
    // the refreshes. Bit 2 belongs to alarm 0x23EE + 2 = 0x23F0.
    ASSERT_EQ(0, EquipSetU32(p, INQ_SIG_IMBALANCE, 0x4));   /* cell 3 of string 1 */
    ASSERT_EQ(0, block.RefreshAlarms());
    EXPECT_EQ(1, Flag(0x23F0));
    EXPECT_EQ(0, Flag(0x23EE));
    ASSERT_EQ(0, EquipSetU32(p, INQ_SIG_IMBALANCE, 0));
    ASSERT_EQ(0, block.RefreshAlarms());
    EXPECT_EQ(1, Flag(0x23F0)) << "held after its condition has gone";
    u32 u32One = 1;
    ASSERT_EQ(0, p->SetSig(p->GetEquipId(), INQ_SIG_CLEAR_CMD, &u32One));
    ASSERT_EQ(0, block.RefreshAlarms());
    EXPECT_EQ(0, Flag(0x23F0)) << "ended by the clearing command";
    /* cell type 2, one string: bit 4 is no cell of string 1 */
    ASSERT_EQ(0, EquipSetU32(p, INQ_SIG_CLEARING, 0));
    ASSERT_EQ(0, EquipSetU32(p, INQ_SIG_IMBALANCE, 0x10));
    ASSERT_EQ(0, block.RefreshAlarms());
    EXPECT_EQ(0, Flag(0x23F2));
    EXPECT_EQ(0, Flag(0x2408)) << "string 2 needs more than one string";
}

/* ---- communication ---- */

TEST_F(InqTest, SixHundredOneSilentRunsLoseCommunicationAndAnAnswerEndsIt)
{
    CInquisitorEquip *p = Create(0);
    ASSERT_NE(nullptr, p);
    Settle(p);
    // The answer restarts the silence count, so the runs below are counted from here.
    ASSERT_EQ(0, Block(p, {5000, 10, 2000, 2100}));
    Runs(p, 601);
    EXPECT_EQ(0u, U32(p, INQ_SIG_COMM_LOST));
    EXPECT_FLOAT_EQ(2.1f, F(p, 0x1005));
    // Run 601 is still tolerated; the one after it reports the loss and invalidates the values.
    Runs(p, 1);
    EXPECT_EQ(1u, U32(p, INQ_SIG_COMM_LOST));
    EXPECT_TRUE(Invalid(p, 0x1005));
    EXPECT_TRUE(Invalid(p, INQ_SIG_SOC));
    /* set invalid on every call while it lasts */
    SetF(p, 0x1005, 2.0f);
    SetF(p, 0x1040, 2.0f);
    Runs(p, 1);
    EXPECT_TRUE(Invalid(p, 0x1005));
    EXPECT_TRUE(Invalid(p, 0x1040));
    // The answer stores its values at once, but the lost flag falls only on the next run. That run
    // must not invalidate the fresh values any more.
    ASSERT_EQ(0, Block(p, {5000, 10, 2000, 2200}));
    EXPECT_FLOAT_EQ(2.2f, F(p, 0x1005));
    Runs(p, 1);
    EXPECT_EQ(0u, U32(p, INQ_SIG_COMM_LOST));
    EXPECT_FLOAT_EQ(2.2f, F(p, 0x1005));
}

/* ---- the user's cell-type write ---- */

TEST_F(InqTest, TheUsersCellTypeWriteIsConfirmedByItsEchoAndASecondOneFailsAtOnce)
{
    CInquisitorEquip *p = Create(0);
    ASSERT_NE(nullptr, p);
    Settle(p);
    RequestSet(p, INQ_SIG_CELL_TYPE, 2);
    ASSERT_TRUE(Pending(p, INQ_SIG_CELL_TYPE));
    std::vector<zevtest::Reply> sent = Sent();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ("70 06 88 65 18 0C", FrameOf(sent[0])) << "code 12";
    EXPECT_EQ(INQ_SEQ_WRITE, sent[0].seq);
    // The countdown marks a write in flight and is what a second request meets.
    EXPECT_EQ(200, p->GetWriteCountdown());
    /* a second one while the first is in flight */
    RequestSet(p, INQ_SIG_CELL_TYPE, 1);
    // The second request sends no frame. The echo of code 12 that follows still completes the
    // first one.
    EXPECT_TRUE(Sent().empty());
    ASSERT_EQ(0, WriteAnswer(p, 12));
    EXPECT_FALSE(Pending(p, INQ_SIG_CELL_TYPE));
    EXPECT_EQ(2u, U32(p, INQ_SIG_CELL_TYPE));
    // The number of cells per string and the code follow the confirmed type, not the requested
    // one.
    EXPECT_EQ(4, p->GetCells());
    EXPECT_EQ(12, p->GetCode());
    EXPECT_EQ(0, p->GetWriteCountdown());

    /* an echo that does not match, and a failed answer, fail the request */
    RequestSet(p, INQ_SIG_CELL_TYPE, 1);
    ASSERT_TRUE(Pending(p, INQ_SIG_CELL_TYPE));
    // Code 2 belongs to type 0, while type 1 was requested. The request fails, and type and cell
    // count stay as confirmed before.
    ASSERT_EQ(0, WriteAnswer(p, 2));
    EXPECT_FALSE(Pending(p, INQ_SIG_CELL_TYPE));
    EXPECT_EQ(2u, U32(p, INQ_SIG_CELL_TYPE));
    EXPECT_EQ(4, p->GetCells());
    RequestSet(p, INQ_SIG_CELL_TYPE, 0);   /* type 0 with one string fits */
    ASSERT_TRUE(Pending(p, INQ_SIG_CELL_TYPE));
    // The echoed code fits the requested type 0, so it is the result 3 alone that fails the
    // request.
    ASSERT_EQ(0, WriteAnswer(p, 2, 3));
    EXPECT_FALSE(Pending(p, INQ_SIG_CELL_TYPE));
    EXPECT_EQ(2u, U32(p, INQ_SIG_CELL_TYPE));
    // A failed write frees the countdown too, so the user can try again at once.
    EXPECT_EQ(0, p->GetWriteCountdown());
}

TEST_F(InqTest, RestraintsAreRegisteredForTheImbalanceAndAbnormalAlarms)
{
    CInquisitorEquip *p = Create(0);
    ASSERT_NE(nullptr, p);
    const u16 u16Id = p->GetEquipId();
    /* while communication has failed, neither the abnormal voltage nor an imbalance is reported */
    Raise(u16Id, INQ_ALARM_COMM);
    Raise(u16Id, INQ_ALARM_ABNORMAL);
    // Two imbalance alarms far apart in the range stand for the whole group.
    Raise(u16Id, 0x23EE);
    Raise(u16Id, 0x2417);
    EXPECT_TRUE(Active(u16Id, INQ_ALARM_COMM));
    EXPECT_FALSE(Active(u16Id, INQ_ALARM_ABNORMAL));
    EXPECT_FALSE(Active(u16Id, 0x23EE));
    EXPECT_FALSE(Active(u16Id, 0x2417));
}

}  // namespace
}  // namespace inqtest
