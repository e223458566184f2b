/* The air conditioners in process: the factory's probes, creation and removal; the unit's writes and
 * polls against a scripted register map, decoding, loss and recovery, the label and its query. */
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "aircon_factory.h"
#include "bytes.h"
#include "equip_aircon.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "messages.h"
#include "model_fixture.h"
#include "perf_ring_file.h"
#include "qta.h"

namespace actest {
namespace {

using Bytes = std::vector<u8>;

// Stands in for the Modbus port: the tests register this module themselves and read its queue, so
// requests of the factory and the units stay there until Take collects them.
constexpr u16 kPort = IVRA_MODULE_PORT_MODBUS5;
// Sender of the set requests and label queries; the answers come back to this module's queue.
constexpr u16 kTester = IVRA_MODULE_LUI;

// Gives the registered modules an owning task. It does not touch their queues, so a message waits
// until the test drains it.
void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        QTA_TaskDelay(100000);
    }
}

std::string Hex(const Bytes &b)
{
    std::string out;
    char sz[4];
    for (u8 c : b) {
        snprintf(sz, sizeof(sz), "%02X ", c);
        out += sz;
    }
    // Cuts the blank after the last byte, so that {0x15, 0x06} gives "15 06" and compares equal to
    // the literals in the tests.
    return out.empty() ? out : out.substr(0, out.size() - 1);
}

/* One request the unit sent to the port. */
struct Request {
    u16 u16Type;
    u16 u16Seq;
    // The factory's probes carry AIRCON_TYPE here, a unit's own requests its equipment id. Answers
    // bring the key back unchanged.
    u16 u16Key;
    u16 u16TimeOut;
    // The first register of the request. A Modbus read answer does not name its register, so the
    // receiver finds the rows to decode through this tag.
    u16 u16Tag;
    u8 u8Slave;
    u8 u8Function;
    u16 u16Register;
    u16 u16Count;   /* the value of a write */
    // Value of m_u32Run when the request was taken; the timing tests subtract two of these to get
    // the distance in Run calls.
    u32 u32Run;
    // The request as it would stand on the line without its CRC, register and value high byte
    // first. Unit 21 writing 280 to register 10 reads "15 06 00 0A 01 18".
    std::string Frame() const
    {
        return Hex({u8Slave, u8Function, static_cast<u8>(u16Register >> 8), static_cast<u8>(u16Register),
                    static_cast<u8>(u16Count >> 8), static_cast<u8>(u16Count)});
    }
};

/* The port's answer: key and tag LE, result, frame length, then the frame from its slave address on. */
Bytes Answer(u16 u16Key, u16 u16Tag, u8 u8Result, u8 u8Slave, u8 u8Function, const Bytes &rest)
{
    // The frame length counts the slave address and the function besides rest. One register makes
    // rest three bytes (byte count, high, low) and the length 5; the largest label chunk of 100
    // registers gives 201 + 2 = 203, which still fits the byte.
    Bytes b = {static_cast<u8>(u16Key), static_cast<u8>(u16Key >> 8), static_cast<u8>(u16Tag),
               static_cast<u8>(u16Tag >> 8), u8Result, static_cast<u8>(rest.size() + 2), u8Slave, u8Function};
    b.insert(b.end(), rest.begin(), rest.end());
    return b;
}

// Body of a Modbus read answer: the count is in bytes, not registers, and each register goes high
// byte first. {0x0118} becomes 02 01 18. The count byte has room for 127 registers.
Bytes Regs(const std::vector<u16> &regs)
{
    Bytes b = {static_cast<u8>(regs.size() * 2)};
    for (u16 r : regs) {
        b.push_back(static_cast<u8>(r >> 8));
        b.push_back(static_cast<u8>(r));
    }
    return b;
}

// Runs the factory and the units in the test's own thread, with no port task between. Create makes
// a unit by handing the factory a probe answer; Runs then calls Run, collects what the unit sent
// and lets Serve answer from m_regs before the next call. Since no real time passes, tests can
// state on which call a request goes out. A test sets m_regs, m_refused and m_bSilent before Runs
// and reads m_sent and the unit's signals after it.
class AirConTest : public modeltest::ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        // Static because the task lives on after a test: it is created once per process, while the
        // modules are registered again in each SetUp with the same task id.
        static u32 s_u32Idle = 0;
        if (s_u32Idle == 0) {
            ASSERT_EQ(0u, QTA_TaskCreate("ACIDLE", &s_u32Idle, IdleTask, 20, 0, 0, nullptr));
        }
        ASSERT_EQ(0u, IVRA_MsgModuleReg(kPort, s_u32Idle, 0x1, 4096));
        ASSERT_EQ(0u, IVRA_MsgModuleReg(kTester, s_u32Idle, 0x2, 64));
        // The tests call this factory directly and do not register it with the manager, so the
        // fixture owns it and TearDown deletes it.
        m_pFactory = new CAirConFactory(kPort);
    }
    // Both queues are emptied at the end, otherwise requests left by this test would turn up in
    // the next test's first Take or SetAnswers.
    void TearDown() override
    {
        ModelTest::TearDown();
        delete m_pFactory;
        (void)zevtest::DrainMessages(kPort, 0);
        (void)zevtest::DrainMessages(kTester, 0);
    }

    /* Every unit removed and a fresh factory. */
    void ClearAll()
    {
        // Goes by address and looks each unit up afresh, because a deletion shifts the manager's
        // type indexes and a loop over those would skip units.
        for (u8 a = AIRCON_FIRST_ADDR; a <= AIRCON_LAST_ADDR; ++a) {
            CAirConditioner *p = Unit(a);
            if (p != nullptr) {
                // DeleteEquip takes the unit out of the manager but leaves the object to the
                // caller, hence the delete that follows.
                ASSERT_EQ(0, m_pManager->DeleteEquip(p));
                delete p;
            }
        }
        delete m_pFactory;
        // A new factory starts its call count and its address cycle again, so the next probe is
        // due on the 62nd call and starts looking at 21.
        m_pFactory = new CAirConFactory(kPort);
        (void)Take();
    }
    /* The requests waiting in the port's queue. */
    std::vector<Request> Take()
    {
        std::vector<Request> out;
        for (const zevtest::Reply &r : zevtest::DrainMessages(kPort, 0)) {
            const Bytes p(r.payload.begin(), r.payload.end());
            // The fields read below reach up to byte 12: key, timeout and tag in bytes 0 to 5,
            // then from byte 7 on the slave address, the function, the register and the count. The
            // last two are in Modbus order, high byte first, and are put together by hand.
            if (p.size() < 13) {
                ADD_FAILURE() << "short request";
                continue;
            }
            out.push_back({r.type, r.seq, zevtest::U16At(p, 0), zevtest::U16At(p, 2), zevtest::U16At(p, 4), p[7], p[8],
                           static_cast<u16>((p[9] << 8) | p[10]), static_cast<u16>((p[11] << 8) | p[12]), m_u32Run});
        }
        return out;
    }
    // Hands a message straight to its receiver, the factory when pUnit is null and otherwise the
    // unit, so its effects can be checked as soon as this returns. The message is allocated and
    // freed here whatever the receiver answers. 0xFFFF reports a failed allocation and differs
    // from the 0 and 1 the tests expect.
    u16 Deliver(const Bytes &payload, u16 u16Type, u16 u16Seq, CIvraEquipmentBase *pUnit)
    {
        MsgHead *pstMsg = IVRA_MsgAlloc(kPort, u16Type, u16Seq, static_cast<u16>(payload.size()));
        EXPECT_NE(nullptr, pstMsg);
        if (pstMsg == nullptr) {
            return 0xFFFF;
        }
        if (!payload.empty()) {
            memcpy(IVRA_MsgPayload(pstMsg), payload.data(), payload.size());
        }
        const u16 u16Ret = (pUnit == nullptr) ? m_pFactory->OnDeviceMsg(pstMsg) : pUnit->ProcEquipMsg(pstMsg);
        IVRA_MsgFree(pstMsg);
        return u16Ret;
    }
    /* The probe answer of a unit at the address. */
    u16 ProbeAnswer(u8 u8Addr, u16 u16Value = 7)
    {
        // The key is the equipment type because no unit exists yet. The factory returns 0 when the
        // answer led to a new unit and 1 when it did not; the default value 7 matters, since a
        // version of 0 creates nothing.
        return Deliver(Answer(AIRCON_TYPE, AIRCON_REG_VERSION, 0, u8Addr, 3, Regs({u16Value})), IVRA_MSG_PORT_MB_QUERY, 1,
                       nullptr);
    }
    // Searches by the unit's present address, so a unit moved from 21 to 25 is found under 25. The
    // manager's type index starts at 1.
    CAirConditioner *Unit(u8 u8Addr)
    {
        const u16 u16Num = m_pManager->GetTypeEquipNum(AIRCON_TYPE);
        for (u16 i = 1; i <= u16Num; ++i) {
            CIvraEquipmentBase *pEquip = nullptr;
            if (m_pManager->GetEquipByTypeIndex(AIRCON_TYPE, i, &pEquip) == 0) {
                auto *p = dynamic_cast<CAirConditioner *>(pEquip);
                if (p != nullptr && p->GetAddress() == u8Addr) {
                    return p;
                }
            }
        }
        return nullptr;
    }
    // The factory creates the unit while it handles the answer, so the lookup can follow at once.
    // The result is null if nothing was created, which callers assert.
    CAirConditioner *Create(u8 u8Addr)
    {
        EXPECT_EQ(0, ProbeAnswer(u8Addr));
        return Unit(u8Addr);
    }

    /* The scripted device: read answers from the map (a missing register is an exception),
     * writes stored and echoed; a refused register answers an exception; silent: nothing. */
    void Serve(CAirConditioner *p, const std::vector<Request> &reqs)
    {
        for (const Request &r : reqs) {
            // Recorded before the silent check, so that tests can also count and time requests
            // that get no answer.
            m_sent.push_back(r);
            // Probes have another message type and belong to the factory; they are recorded but
            // not answered here.
            if (m_bSilent || r.u16Type != IVRA_MSG_PORT_MB_WRITE) {
                continue;
            }
            Bytes ans;
            if (r.u8Function == 3) {
                std::vector<u16> regs;
                bool bAll = true;
                for (u16 i = 0; i < r.u16Count; ++i) {
                    auto it = m_regs.find(static_cast<u16>(r.u16Register + i));
                    bAll = bAll && it != m_regs.end();
                    // bAll stays false after the first missing register, so the iterator is not
                    // dereferenced when it points to the end. The zeros pushed from then on are
                    // not sent, because the answer becomes an exception.
                    regs.push_back(bAll ? it->second : 0);
                }
                // A Modbus exception repeats the function with the top bit set, 3 as 0x83 and 6 as
                // 0x86, followed by the code; 2 is an illegal data address. The result byte is
                // non-zero as well.
                ans = bAll ? Answer(r.u16Key, r.u16Tag, 0, r.u8Slave, 3, Regs(regs))
                           : Answer(r.u16Key, r.u16Tag, 7, r.u8Slave, 0x83, {2});
            } else if (m_refused.count(r.u16Register) != 0) {
                ans = Answer(r.u16Key, r.u16Tag, 7, r.u8Slave, 0x86, {2});
            } else {
                // Keeping the value lets a test read what the device now holds, such as 280 in
                // register 10. The answer repeats register and value, as Modbus does for function
                // 6.
                m_regs[r.u16Register] = r.u16Count;
                ans = Answer(r.u16Key, r.u16Tag, 0, r.u8Slave, 6,
                             {static_cast<u8>(r.u16Register >> 8), static_cast<u8>(r.u16Register),
                              static_cast<u8>(r.u16Count >> 8), static_cast<u8>(r.u16Count)});
            }
            (void)Deliver(ans, r.u16Type, r.u16Seq, p);
        }
    }
    // One step is a Run call followed by the answers to what it sent, so the unit sees an answer
    // before its next call. The counter goes up first, which gives requests of the first call the
    // number 1.
    void Runs(CAirConditioner *p, u32 n)
    {
        for (u32 i = 0; i < n; ++i) {
            ++m_u32Run;
            (void)p->Run();
            Serve(p, Take());
        }
    }
    /* A set request of the LCD through module 1. */
    void RequestSet(CIvraEquipmentBase *p, u16 u16Sig, const void *pValue)
    {
        // Twelve bytes: the equipment id, the number of signals (1), the signal id, the value
        // length (4), then the value. pValue must therefore point to four readable bytes, a u32 or
        // a float.
        MsgHead *pstMsg = IVRA_MsgAlloc(kTester, IVRA_MSG_EQ_SET_SIG, 1, 12);
        ASSERT_NE(nullptr, pstMsg);
        u8 *pu8 = IVRA_MsgPayload(pstMsg);
        const u16 au16[4] = {p->GetEquipId(), 1, u16Sig, 4};
        memcpy(pu8, au16, 8);
        memcpy(pu8 + 8, pValue, 4);
        (void)m_pManager->GetMsgProcess().ProcMsg(pstMsg);
        IVRA_MsgFree(pstMsg);
    }
    bool Pending(CIvraEquipmentBase *p, u16 u16Sig)
    {
        // The lookup returns 0 as long as the request is open; the device's answer or the second
        // failure ends it.
        SetSigRequestInfo st = {};
        return p->GetSetSigRequest(u16Sig, &st) == 0;
    }
    /* The answers of the set requests (0x202) the tester got: their result bytes. */
    std::vector<std::string> SetAnswers()
    {
        // Reading empties the tester's queue, so some tests call this just to drop earlier
        // answers. The last four bytes of an answer are the signal id, low byte first, and the
        // result: "07 20 00 00" says that 0x2007 failed.
        std::vector<std::string> out;
        for (const zevtest::Reply &r : zevtest::DrainMessages(kTester, 0)) {
            if (r.type == IVRA_MSG_EQ_SET_SIG) {
                out.push_back(Hex(Bytes(r.payload.begin(), r.payload.end())));
            }
        }
        return out;
    }
    // Function 3 selects the reads, polls and label reads alike, and 6 the writes.
    std::vector<Request> SentOf(u8 u8Function)
    {
        std::vector<Request> out;
        for (const Request &r : m_sent) {
            if (r.u8Function == u8Function) {
                out.push_back(r);
            }
        }
        return out;
    }
    std::string Version(CIvraEquipmentBase *p)
    {
        // One byte longer than the five-byte signal and zeroed, so the text is terminated whatever
        // the unit copies.
        char ac[6] = {};
        EXPECT_EQ(0, p->GetSigValue(AIRCON_SIG_VERSION, ac));
        return std::string(ac);
    }
    /* Every register the poll table reads, with plausible values. */
    void FullMap()
    {
        // Starts from 0 in each polled register, so no alarm entry is set. The label length
        // register is not in the poll table and stays missing, so label reads fail until a test
        // adds it. The values below decode to running status 1, 0x1003 = 23.5 and the version
        // V007.
        for (const AirConPollRow &row : g_astAirConPoll) {
            for (u16 i = 0; i < row.u16Count; ++i) {
                m_regs[static_cast<u16>(row.u16Register + i)] = 0;
            }
        }
        m_regs[0x1000] = 1;
        m_regs[0x1008] = 235;
        m_regs[0x0104] = 7;
    }
    /* A label of n bytes in the device's registers from 1024. */
    std::string Label(u16 u16Len)
    {
        std::string s;
        for (u16 i = 0; i < u16Len; ++i) {
            s.push_back(static_cast<char>('A' + (i % 26)));
        }
        m_regs[AIRCON_REG_ELABEL_LEN] = u16Len;
        // Two characters share a register, the first in the high byte: "AB" is 0x4142. Rounding up
        // gives an odd length its last register, with 0 in the low byte, so 151 bytes take 76
        // registers.
        for (u16 i = 0; i < (u16Len + 1) / 2; ++i) {
            const u8 hi = static_cast<u8>(s[2 * i]);
            const u8 lo = (2 * i + 1 < u16Len) ? static_cast<u8>(s[2 * i + 1]) : 0;
            m_regs[static_cast<u16>(AIRCON_REG_ELABEL + i)] = static_cast<u16>((hi << 8) | lo);
        }
        return s;
    }
    std::string StoredLabel(u16 u16Id)
    {
        // Labels are stored per equipment type and id. A missing label and an empty one both come
        // back as an empty string.
        const EquipElabelKey stKey = {AIRCON_TYPE, u16Id, 0};
        u16 u16Len = 0;
        if (EquipElabel_GetLength(&stKey, &u16Len) != 0 || u16Len == 0) {
            return "";
        }
        std::vector<u8> buf(u16Len);
        u8 *pu8 = buf.data();
        EXPECT_EQ(0, EquipElabel_Read(&stKey, &pu8, u16Len));
        return std::string(buf.begin(), buf.end());
    }
    // Copies the value of each signal in the descriptor table, samples and settings, at its
    // described length, so one comparison shows a change anywhere in the unit's signals.
    static std::map<u16, std::vector<u8>> Snapshot(CIvraEquipmentBase *p)
    {
        std::map<u16, std::vector<u8>> out;
        for (const EquipSigDesc &d : g_astAirConSigs) {
            std::vector<u8> v(d.u16Length, 0);
            EXPECT_EQ(0, p->GetSigValue(d.u16SigId, v.data()));
            out[d.u16SigId] = v;
        }
        return out;
    }

    CAirConFactory *m_pFactory = nullptr;
    // One map serves every slave address, so a unit that changes its address still finds its
    // registers and several units can share the values.
    std::map<u16, u16> m_regs;
    // Registers whose writes are refused. Serve looks at the key alone, not at the bool.
    std::map<u16, bool> m_refused;
    // Grows over the whole test until the test clears it; clearing it marks the start of the part
    // to be checked.
    std::vector<Request> m_sent;
    bool m_bSilent = false;
    // Counts the calls of all units in a test and is not reset between them, so tests with several
    // units subtract a start value.
    u32 m_u32Run = 0;
};

/* ---- factory ---- */

TEST_F(AirConTest, OneProbeOfRegister0x0104Per62CallsCyclingThroughTheAddresses)
{
    std::vector<Request> probes;
    // 682 calls bring probes on calls 62, 124 and so on up to 682, eleven in total. Ten cover 21
    // to 30 and the eleventh shows the return to 21.
    for (u32 i = 1; i <= 62 * 11; ++i) {
        ASSERT_EQ(0, m_pFactory->CreateEquip());
        for (const Request &r : Take()) {
            probes.push_back(r);
            EXPECT_EQ(0u, i % 62) << "call " << i;
        }
    }
    ASSERT_EQ(11u, probes.size());
    for (size_t i = 0; i < probes.size(); ++i) {
        const Request &r = probes[i];
        EXPECT_EQ(IVRA_MSG_PORT_MB_QUERY, r.u16Type);
        EXPECT_EQ(AIRCON_TYPE, r.u16Key);
        EXPECT_EQ(3, r.u16TimeOut);
        EXPECT_EQ(0x0104, r.u16Tag);
        EXPECT_EQ(21 + (i % 10), r.u8Slave) << i;
        EXPECT_EQ("03 01 04 00 01", r.Frame().substr(3));
        if (i > 0) {
            EXPECT_EQ(static_cast<u16>(probes[i - 1].u16Seq + 1), r.u16Seq) << "one shared counter";
        }
    }
}

TEST_F(AirConTest, PresentAddressesAreSkippedInOnePassAndTenUnitsStopTheProbes)
{
    /* units at 21 and 22 in that order: 21 moves to 22, then 22 to 23 */
    ASSERT_NE(nullptr, Create(21));
    ASSERT_NE(nullptr, Create(22));
    // 62 calls are one probe period, so the result is the single probe that was due, or nothing.
    // Requests of other types are dropped.
    auto Probe = [&]() {
        for (int i = 0; i < 62; ++i) {
            (void)m_pFactory->CreateEquip();
        }
        std::vector<Request> r = Take();
        for (auto it = r.begin(); it != r.end();) {
            // erase returns the element after the removed one, so the iterator moves on in just
            // one of the two cases.
            it = (it->u16Type == IVRA_MSG_PORT_MB_QUERY) ? it + 1 : r.erase(it);
        }
        return r;
    };
    std::vector<Request> r = Probe();
    ASSERT_EQ(1u, r.size());
    EXPECT_EQ(23, r[0].u8Slave);
    /* in the opposite order only one step: 22 is probed although in use, and its answer creates nothing */
    ClearAll();
    // The units are compared in the order of their creation. Candidate 21 differs from the first
    // unit, 22, matches the second and becomes 22; the unit at 22 has been passed by then, so 22
    // is probed.
    ASSERT_NE(nullptr, Create(22));
    ASSERT_NE(nullptr, Create(21));
    r = Probe();
    ASSERT_EQ(1u, r.size());
    EXPECT_EQ(22, r[0].u8Slave);
    EXPECT_EQ(1, ProbeAnswer(22)) << "the manager refuses a second instance of the same id";
    EXPECT_EQ(2, m_pManager->GetTypeEquipNum(AIRCON_TYPE));
    /* ten present: no probe at all */
    for (u8 a = 23; a <= 30; ++a) {
        ASSERT_NE(nullptr, Create(a));
    }
    (void)Take();
    for (int i = 0; i < 62 * 3; ++i) {
        (void)m_pFactory->CreateEquip();
    }
    for (const Request &q : Take()) {
        EXPECT_NE(IVRA_MSG_PORT_MB_QUERY, q.u16Type);
    }
}

TEST_F(AirConTest, OnlyANonZeroAnswerFrom21To30CreatesAndAFoundUnitGetsItsRecordBack)
{
    EXPECT_EQ(1, ProbeAnswer(20));
    EXPECT_EQ(1, ProbeAnswer(31));
    EXPECT_EQ(1, ProbeAnswer(24, 0));
    // A port error: the result is not 0 and no register data follows. The next case has result 0
    // but announces two bytes and brings one.
    EXPECT_EQ(1, Deliver(Answer(AIRCON_TYPE, 0x0104, 3, 24, 3, {}), IVRA_MSG_PORT_MB_QUERY, 1, nullptr));
    EXPECT_EQ(1, Deliver(Answer(AIRCON_TYPE, 0x0104, 0, 24, 3, {2, 0}), IVRA_MSG_PORT_MB_QUERY, 1, nullptr))
        << "a register cut short";
    EXPECT_EQ(0, m_pManager->GetTypeEquipNum(AIRCON_TYPE));
    u16 u16Records = 0;
    ASSERT_EQ(0, m_pManager->GetEquipInfoRecordNum(&u16Records));
    CAirConditioner *p = Create(24);
    ASSERT_NE(nullptr, p);
    u16 u16After = 0;
    ASSERT_EQ(0, m_pManager->GetEquipInfoRecordNum(&u16After));
    ASSERT_EQ(u16Records + 1, u16After);
    EquipInfo stRec = {};
    ASSERT_EQ(0, m_pManager->GetEquipInfoRecord(u16After, &stRec));
    // Record numbers start at 1, so the new count is also the number of the newest record. The
    // address in the first name byte tells the units of this type apart when one is found again.
    EXPECT_EQ(AIRCON_TYPE, stRec.u16EquipTypeId);
    EXPECT_EQ(24, stRec.au8Name[0]);
    EXPECT_EQ(p->GetEquipId(), stRec.u16EquipId);
    EXPECT_EQ(24u, U32(p, AIRCON_SIG_ADDRESS));
    /* removed and found again: the same id, no second record */
    const u16 u16Id = p->GetEquipId();
    // Deleting the unit leaves its record in place. The next answer from 24 matches it, so the
    // unit gets its old id back and the record count stays the same.
    ASSERT_EQ(0, m_pManager->DeleteEquip(p));
    delete p;
    p = Create(24);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(u16Id, p->GetEquipId());
    ASSERT_EQ(0, m_pManager->GetEquipInfoRecordNum(&u16After));
    EXPECT_EQ(u16Records + 1, u16After);
}

TEST_F(AirConTest, ADeletedUnitIsRemovedAtTheFactorysNextCallBeforeAnyProbe)
{
    CAirConditioner *p = Create(21);
    ASSERT_NE(nullptr, p);
    const u16 u16Id = p->GetEquipId();
    // Brings the factory to one call before its probe, so that removal and probe fall due on the
    // same call.
    for (int i = 0; i < 61; ++i) {
        (void)m_pFactory->CreateEquip();
    }
    (void)Take();
    u32 u32One = 1;
    RequestSet(p, AIRCON_SIG_DELETE, &u32One);
    m_bSilent = true;
    Runs(p, 10);
    EXPECT_EQ(0u, U32(p, AIRCON_SIG_DELETED));
    Runs(p, 1);
    EXPECT_EQ(1u, U32(p, AIRCON_SIG_DELETED)) << "11 calls after the request";
    (void)Take();
    ASSERT_EQ(0, m_pFactory->CreateEquip());
    EXPECT_EQ(nullptr, m_pManager->FindEquip(u16Id));
    EXPECT_TRUE(Take().empty()) << "the removal ends the call: no probe although it was due";
    // The due probe is postponed by the removal, not lost: it goes out on the very next call
    // rather than 62 calls later.
    ASSERT_EQ(0, m_pFactory->CreateEquip());
    EXPECT_EQ(1u, Take().size());
}

/* ---- writes and polls ---- */

TEST_F(AirConTest, ANewUnitWritesItsTwoTemperaturesAndThenPollsTheSixteenRows)
{
    FullMap();
    CAirConditioner *p = Create(21);
    ASSERT_NE(nullptr, p);
    // 18 requests at one per five calls: two writes and then sixteen polls. 90 calls also end well
    // before the label length is read, so no label request mixes with the polls.
    Runs(p, 5 * 18);
    ASSERT_GE(m_sent.size(), 18u);
    EXPECT_EQ("15 06 00 0A 01 18", m_sent[0].Frame()) << "0x2003 = 28.0";
    EXPECT_EQ("15 06 00 0E 02 58", m_sent[1].Frame()) << "0x2005 still 255 becomes 60.0";
    EXPECT_EQ(5u, m_sent[0].u32Run);
    EXPECT_EQ(10u, m_sent[1].u32Run);
    EXPECT_EQ(5, m_sent[0].u16TimeOut);
    EXPECT_EQ(280, m_regs[10]);
    EXPECT_EQ(600, m_regs[14]);
    for (size_t i = 0; i < 16; ++i) {
        const Request &r = m_sent[2 + i];
        EXPECT_EQ(g_astAirConPoll[i].u16Register, r.u16Register) << i;
        EXPECT_EQ(g_astAirConPoll[i].u16Count, r.u16Count) << i;
        EXPECT_EQ(r.u16Register, r.u16Tag);
        EXPECT_EQ(3, r.u16TimeOut);
        // The two writes take calls 5 and 10, so the first poll goes out on call 15 and the
        // sixteenth on call 90.
        EXPECT_EQ(5u * (3 + i), r.u32Run) << "one request every fifth call";
        EXPECT_EQ(p->GetEquipId(), r.u16Key);
    }
    EXPECT_EQ("15 03 10 00 00 01", m_sent[2].Frame());
    EXPECT_EQ("V007", Version(p));
    EXPECT_FLOAT_EQ(60.0f, F(p, AIRCON_SIG_HIGH_TEMP));
    EXPECT_FLOAT_EQ(23.5f, F(p, 0x1003));
    EXPECT_EQ(1u, U32(p, AIRCON_SIG_RUNNING));
    EXPECT_EQ(0u, U32(p, AIRCON_SIG_COMM));
}

TEST_F(AirConTest, TheHighTemperatureDefaultIs50AtAddresses23To26)
{
    struct Case {
        u8 u8Addr;
        float fHigh;
    };
    // The pairs 22/23 and 26/27 stand on both sides of the range's ends. The value is read without
    // a Run call, so it must be in place as soon as the unit is created.
    for (const Case &c : {Case{22, 60.0f}, Case{23, 50.0f}, Case{26, 50.0f}, Case{27, 60.0f}}) {
        CAirConditioner *p = Create(c.u8Addr);
        ASSERT_NE(nullptr, p);
        EXPECT_FLOAT_EQ(c.fHigh, F(p, AIRCON_SIG_HIGH_TEMP)) << int(c.u8Addr);
    }
}

TEST_F(AirConTest, SettingsGoOutScaledAndARefusedWriteIsSentTwiceThenFails)
{
    FullMap();
    CAirConditioner *p = Create(21);
    ASSERT_NE(nullptr, p);
    // Lets the two start writes on calls 5 and 10 pass. 20 is a multiple of 5, so the next request
    // falls on the fifth call of the Runs that follow.
    Runs(p, 20);
    m_sent.clear();
    (void)SetAnswers();
    struct Case {
        u16 u16Sig;
        float fValue;
        const char *pszFrame;
    };
    const Case kCases[] = {
        {0x2005, 30.5f, "15 06 00 0E 01 31"},    /* 305 */
        {0x2006, -12.3f, "15 06 00 10 FF 85"},   /* -123 as signed 16 bits */
        {0x2003, 20.0f, "15 06 00 0A 00 C8"},
        {0x2009, 43.2f, "15 06 00 16 01 B0"},
    };
    for (const Case &c : kCases) {
        m_sent.clear();
        RequestSet(p, c.u16Sig, &c.fValue);
        EXPECT_TRUE(Pending(p, c.u16Sig)) << std::hex << c.u16Sig;
        Runs(p, 5);
        ASSERT_EQ(1u, SentOf(6).size()) << std::hex << c.u16Sig;
        EXPECT_EQ(c.pszFrame, SentOf(6)[0].Frame());
        EXPECT_FALSE(Pending(p, c.u16Sig)) << "finished by the device's answer";
        EXPECT_FLOAT_EQ(c.fValue, F(p, c.u16Sig));
    }
    const u32 u32Two = 2;
    m_sent.clear();
    RequestSet(p, 0x2013, &u32Two);
    Runs(p, 5);
    ASSERT_EQ(1u, SentOf(6).size());
    EXPECT_EQ("15 06 02 02 00 02", SentOf(6)[0].Frame());

    /* a refused register: the second failure finishes the set as failed */
    m_refused[18] = true;
    m_sent.clear();
    (void)SetAnswers();
    const float f59 = 59.0f;
    RequestSet(p, 0x2007, &f59);
    // 30 calls have room for six requests, so exactly two writes among them show that there is no
    // third attempt.
    Runs(p, 30);
    const std::vector<Request> writes = SentOf(6);
    ASSERT_EQ(2u, writes.size());
    EXPECT_EQ("15 06 00 12 02 4E", writes[0].Frame());
    EXPECT_EQ(writes[0].Frame(), writes[1].Frame());
    EXPECT_FALSE(Pending(p, 0x2007));
    EXPECT_FLOAT_EQ(60.0f, F(p, 0x2007)) << "kept";
    const std::vector<std::string> answers = SetAnswers();
    ASSERT_EQ(1u, answers.size());
    EXPECT_EQ("07 20 00 00", answers[0].substr(answers[0].size() - 11)) << "0x2007 failed";
}

TEST_F(AirConTest, ARowFailingFourTimesIsLeftAndUnansweredPollsAreGivenUpAfterElevenSteps)
{
    FullMap();
    m_regs.erase(0x1006);   /* row 1 answers an exception */
    CAirConditioner *p = Create(21);
    ASSERT_NE(nullptr, p);
    // Eight requests: the two start writes and six reads, just enough to see the failed row four
    // times and the row after it once.
    Runs(p, 5 * 8);
    std::vector<u16> rows;
    for (const Request &r : SentOf(3)) {
        rows.push_back(r.u16Register);
    }
    ASSERT_GE(rows.size(), 6u);
    EXPECT_EQ((std::vector<u16>{0x1000, 0x1006, 0x1006, 0x1006, 0x1006, 0x1008}),
              std::vector<u16>(rows.begin(), rows.begin() + std::min<size_t>(rows.size(), 6)))
        << "four failed reads of the row, then the next row";
    /* a silent device: each poll waits eleven steps, then the next goes out at once */
    m_sent.clear();
    m_bSilent = true;
    Runs(p, 60);
    const std::vector<Request> polls = SentOf(3);
    ASSERT_GE(polls.size(), 3u);
    for (size_t i = 1; i < polls.size(); ++i) {
        EXPECT_EQ(16u, polls[i].u32Run - polls[i - 1].u32Run) << "four counting calls, then eleven waiting, then the poll";
    }
}

TEST_F(AirConTest, AfterTwelveHundredRunsTheTwoTemperaturesAreWrittenAgain)
{
    FullMap();
    CAirConditioner *p = Create(23);
    ASSERT_NE(nullptr, p);
    Runs(p, 1200);
    // The start writes went out on calls 5 and 10, and the later 1190 calls brought no other
    // write. The renewal then falls within the next 30 calls.
    std::vector<Request> writes = SentOf(6);
    ASSERT_EQ(2u, writes.size()) << "the two at the start";
    m_sent.clear();
    Runs(p, 30);
    writes = SentOf(6);
    ASSERT_EQ(2u, writes.size());
    EXPECT_EQ("17 06 00 0A 01 18", writes[0].Frame());
    EXPECT_EQ("17 06 00 0E 01 F4", writes[1].Frame()) << "50.0 at address 23";
}

TEST_F(AirConTest, AConfirmedAddressChangeMovesLaterRequestsToTheNewAddress)
{
    FullMap();
    CAirConditioner *p = Create(21);
    ASSERT_NE(nullptr, p);
    Runs(p, 20);
    m_sent.clear();
    const u32 u32New = 25;
    RequestSet(p, AIRCON_SIG_ADDRESS, &u32New);
    Runs(p, 5);
    ASSERT_EQ(1u, m_sent.size());
    // The write itself still goes to the old address; the unit takes 25 over only when the device
    // has confirmed it. The address has scale 1, so 25 goes out as 0x19.
    EXPECT_EQ("15 06 00 07 00 19", m_sent[0].Frame());
    EXPECT_EQ(25, p->GetAddress());
    EXPECT_EQ(25u, U32(p, AIRCON_SIG_ADDRESS));
    Runs(p, 10);
    ASSERT_EQ(3u, m_sent.size());
    EXPECT_EQ(25, m_sent[1].u8Slave);
    EXPECT_EQ(25, m_sent[2].u8Slave);
}

TEST_F(AirConTest, TheVersionTextAndTheAlarmBitsDecodeAsTheirRowsSay)
{
    CAirConditioner *p = Create(21);
    ASSERT_NE(nullptr, p);
    const u16 u16Id = p->GetEquipId();
    // No request has to be open for this: the unit decodes by tag, so a register can be given to
    // it directly.
    auto Read = [&](u16 u16Reg, const std::vector<u16> &regs) {
        return Deliver(Answer(u16Id, u16Reg, 0, 21, 3, Regs(regs)), IVRA_MSG_PORT_MB_WRITE, 5, p);
    };
    ASSERT_EQ(0, Read(0x0104, {7}));
    EXPECT_EQ("V007", Version(p));
    ASSERT_EQ(0, Read(0x0104, {12345}));
    EXPECT_EQ("V123", Version(p)) << "cut to four characters";
    struct Case {
        u16 u16Reg;
        std::vector<u16> regs;
        u32 u32Bits;
        u32 u32Fault;
    };
    // The cases build on each other, as each starts with the bits the one before left. The row at
    // 0x0300 holds bits 0 to 8 and the one at 0x030C bits 9 to 13. In the third case entry 0 is 2
    // and keeps bit 0, and entry 1 sets bit 1: 0x3. The fourth adds bit 12: 0x1003. The fifth
    // clears it and sets bits 9 to 11: 0x0E03. Bits 0, 9, 10 and 11 alone do not raise the fault
    // signal; bits 1, 3 and 13 do.
    const Case kCases[] = {
        {0x0300, {1, 0, 0, 1, 0, 0, 0, 0, 0}, 0x9, 1},       /* bit 3 is a fault bit */
        {0x0300, {1, 0, 0, 0, 0, 0, 0, 0, 0}, 0x1, 0},
        {0x0300, {2, 1, 2, 2, 2, 2, 2, 2, 2}, 0x3, 1},       /* 2 leaves a bit as it was */
        {0x030C, {0, 0, 0, 1, 0}, 0x1003, 1},                /* bit 12 */
        {0x030C, {1, 1, 1, 0, 0}, 0x0E03, 1},
        {0x0300, {0, 0, 2, 2, 2, 2, 2, 2, 2}, 0x0E00, 0},
        {0x030C, {2, 2, 2, 2, 1}, 0x2E00, 1},                /* bit 13 */
    };
    for (const Case &c : kCases) {
        ASSERT_EQ(0, Read(c.u16Reg, c.regs));
        EXPECT_EQ(c.u32Bits, U32(p, AIRCON_SIG_ALARMS)) << std::hex << c.u32Bits;
        EXPECT_EQ(c.u32Fault, U32(p, AIRCON_SIG_FAULT)) << std::hex << c.u32Bits;
    }
    /* the two run-time rows give one 32-bit value */
    ASSERT_EQ(0, Read(0x101C, {0x0001, 0x0002}));
    EXPECT_EQ(0x10002u, U32(p, 0x1010));
    ASSERT_EQ(0, Read(0x1020, {0x0000, 0x1234}));
    EXPECT_EQ(0x1234u, U32(p, 0x1011));
    // 0xFF9C is -100 as a signed 16-bit value; read as unsigned it would give 6543.6.
    ASSERT_EQ(0, Read(0x100E, {0xFF9C}));
    EXPECT_FLOAT_EQ(-10.0f, F(p, 0x1005)) << "signed, divided by 10";
}

TEST_F(AirConTest, ARunningStatusChangeIsAPerformanceValueUnless0x201AIsSet)
{
    CAirConditioner *p = Create(21);
    ASSERT_NE(nullptr, p);
    const u16 u16Id = p->GetEquipId();
    auto Running = [&](u16 v) {
        return Deliver(Answer(u16Id, 0x1000, 0, 21, 3, Regs({v})), IVRA_MSG_PORT_MB_WRITE, 5, p);
    };
    /* the mask's uncertain period keeps every reported value as a record */
    auto Latest = [&]() -> u32 {
        u32 au32Caps[31] = {};
        for (u8 i = 0; i < 31; ++i) {
            au32Caps[i] = m_pPerf->RecordCapacity(i);
        }
        PerfRecord stRec = {};
        bool bFound = false;
        EXPECT_EQ(0, PerfRingNewestOf(au32Caps, IVRA_PERF_PERIOD_UNCERTAIN, u16Id, AIRCON_PERF_RUNNING, &stRec, &bFound));
        // 0xEE stands for "no record found" and differs from the status values 1 to 3 used here.
        return bFound ? stRec.u32Value : 0xEEu;
    };
    ASSERT_EQ(0, Running(2));
    EXPECT_EQ(2u, Latest());
    ASSERT_EQ(0, Running(3));
    EXPECT_EQ(3u, Latest());
    ASSERT_EQ(0, EquipSetU32(p, AIRCON_SIG_NO_PERF, 1));
    // The signal still takes the new status 1; just the record is left out, so the newest one
    // keeps the 3 from before.
    ASSERT_EQ(0, Running(1));
    EXPECT_EQ(1u, U32(p, AIRCON_SIG_RUNNING));
    EXPECT_EQ(3u, Latest()) << "not recorded while 0x201A is 1";
}

/* ---- loss and recovery ---- */

TEST_F(AirConTest, MoreThan200SilentCallsLoseCommunicationAndTheFirstAnswerRecovers)
{
    FullMap();
    CAirConditioner *p = Create(21);
    ASSERT_NE(nullptr, p);
    Runs(p, 100);
    ASSERT_EQ(0u, U32(p, AIRCON_SIG_COMM));
    // Sets bits 0 and 1, so that the later check shows the loss clearing the alarms the device had
    // reported and leaving bit 14 alone.
    ASSERT_EQ(0, Deliver(Answer(p->GetEquipId(), 0x0300, 0, 21, 3, Regs({1, 1, 0, 0, 0, 0, 0, 0, 0})),
                         IVRA_MSG_PORT_MB_WRITE, 1, p));
    ASSERT_EQ(0x3u, U32(p, AIRCON_SIG_ALARMS));
    m_bSilent = true;
    m_sent.clear();
    // The limit is checked from both sides: after 200 silent calls nothing has changed, and call
    // 201 marks the loss.
    Runs(p, 200);
    EXPECT_EQ(0u, U32(p, AIRCON_SIG_COMM));
    EXPECT_EQ(1u, U32(p, AIRCON_SIG_RUNNING)) << "200 silent calls keep the values";
    Runs(p, 1);
    EXPECT_EQ(1u, U32(p, AIRCON_SIG_COMM));
    EXPECT_EQ(AIRCON_COMM_LOST_BIT, U32(p, AIRCON_SIG_ALARMS)) << "exactly bit 14";
    for (u16 i = 0; i < 13; ++i) {   /* the version text (raw) has no invalid marker */
        EXPECT_TRUE(Invalid(p, g_astAirConValues[i].u16Id)) << std::hex << g_astAirConValues[i].u16Id;
    }
    // An interval of 50 gives a poll every 52nd call, and the normal 3 gives one every fifth.
    EXPECT_EQ(50, p->GetPollInterval());
    /* invalid again on every call */
    ASSERT_EQ(0, EquipSetU32(p, AIRCON_SIG_RUNNING, 2));
    Runs(p, 1);
    EXPECT_TRUE(Invalid(p, AIRCON_SIG_RUNNING));
    /* the alarm follows bit 14 */
    ASSERT_EQ(0, p->GetData()->GetAlarmBlock().RefreshAlarms());
    u16 u16Flag = 0;
    ASSERT_EQ(0, p->GetData()->GetAlarmBlock().GetAlarmFlag(AIRCON_ALARM_COMM, &u16Flag));
    EXPECT_EQ(1, u16Flag);
    /* polled every 52nd call while lost */
    m_sent.clear();
    Runs(p, 52 * 4);
    const std::vector<Request> polls = SentOf(3);
    ASSERT_GE(polls.size(), 3u);
    for (size_t i = 1; i < polls.size(); ++i) {
        EXPECT_EQ(52u, polls[i].u32Run - polls[i - 1].u32Run);
    }
    /* recovery */
    m_bSilent = false;
    // More than the 52 calls between two polls, so at least one poll goes out and its answer ends
    // the loss.
    Runs(p, 60);
    EXPECT_EQ(0u, U32(p, AIRCON_SIG_COMM));
    EXPECT_EQ(0u, U32(p, AIRCON_SIG_ALARMS) & AIRCON_COMM_LOST_BIT);
    EXPECT_EQ(3, p->GetPollInterval());
    EXPECT_TRUE(p->ElabelEnabled()) << "the label is read again";
}

/* ---- electronic label ---- */

TEST_F(AirConTest, TheLabelIsReadInChunksFrom18SecondsAfterTheFirstAnswerAndStored)
{
    struct Case {
        u16 u16Len;
        std::vector<u16> counts;
    };
    // 450 bytes are 225 registers, read as 100, 100 and 25. 400 bytes are exactly two full chunks
    // and must not bring an empty third one. 151 and 150 differ in the register for the odd last
    // byte, and 1 is the shortest label.
    const Case kCases[] = {
        {450, {100, 100, 25}},
        {151, {76}},
        {150, {75}},
        {400, {100, 100}},
        {1, {1}},
    };
    u8 u8Addr = 21;
    // Each case takes a new unit at the next address. The earlier units stay registered but are
    // not run, so the requests seen here are the new unit's.
    for (const Case &c : kCases) {
        m_regs.clear();
        m_sent.clear();
        FullMap();
        const std::string label = Label(c.u16Len);
        CAirConditioner *p = Create(u8Addr++);
        ASSERT_NE(nullptr, p);
        const u32 u32Start = m_u32Run;
        Runs(p, 200 + 40 * static_cast<u32>(c.counts.size()));
        std::vector<u16> counts;
        std::vector<u32> runs;
        u32 u32LenRun = 0;
        for (const Request &r : SentOf(3)) {
            if (r.u16Register == AIRCON_REG_ELABEL_LEN) {
                u32LenRun = r.u32Run;
            } else if (r.u16Register >= AIRCON_REG_ELABEL && r.u16Register < 0x1000) {
                // counts still holds the chunks before this one, so the expected start registers
                // are 1024, 1124 and 1224.
                EXPECT_EQ(AIRCON_REG_ELABEL + 100u * counts.size(), r.u16Register);
                counts.push_back(r.u16Count);
                runs.push_back(r.u32Run);
            }
        }
        EXPECT_EQ(c.counts, counts) << c.u16Len;
        /* the first answer at run 5 restarted the timer: the length read 181 runs later */
        EXPECT_EQ(u32Start + 5u + 181u, u32LenRun) << c.u16Len;
        /* the answers come at once here: a chunk on every fourth value of the phase, which restarts at 0 */
        for (size_t i = 1; i < runs.size(); ++i) {
            EXPECT_EQ(3u, runs[i] - runs[i - 1]);
        }
        EXPECT_EQ(label, StoredLabel(p->GetEquipId())) << c.u16Len;
    }
}

TEST_F(AirConTest, LabelLengthsOf0OrAbove2048AndThreeFailuresEndTheReading)
{
    struct Case {
        u16 u16Len;
        bool bMissing;   /* the length register answers an exception */
        u32 u32LenReads;
    };
    // 2049 is one above the largest accepted length. An unusable length ends the reading after one
    // request, while an exception is retried and given up after the third.
    const Case kCases[] = {{0, false, 1}, {65535, false, 1}, {2049, false, 1}, {100, true, 3}};
    u8 u8Addr = 21;
    for (const Case &c : kCases) {
        m_regs.clear();
        m_sent.clear();
        FullMap();
        if (!c.bMissing) {
            m_regs[AIRCON_REG_ELABEL_LEN] = c.u16Len;
        }
        CAirConditioner *p = Create(u8Addr++);
        ASSERT_NE(nullptr, p);
        Runs(p, 600);
        u32 u32LenReads = 0, u32Chunks = 0;
        for (const Request &r : SentOf(3)) {
            u32LenReads += (r.u16Register == AIRCON_REG_ELABEL_LEN) ? 1u : 0u;
            u32Chunks += (r.u16Register >= AIRCON_REG_ELABEL && r.u16Register < 0x1000) ? 1u : 0u;
        }
        EXPECT_EQ(c.u32LenReads, u32LenReads) << c.u16Len;
        EXPECT_EQ(0u, u32Chunks) << c.u16Len;
        EXPECT_FALSE(p->ElabelEnabled()) << c.u16Len;
        EXPECT_EQ("", StoredLabel(p->GetEquipId()));
        EXPECT_EQ(0u, U32(p, AIRCON_SIG_COMM)) << "the rest of the model goes on";
    }
}

TEST_F(AirConTest, TheLabelQueryOfExactly0x1017IsAnsweredWithTheStoredLabel)
{
    FullMap();
    const std::string label = Label(30);
    CAirConditioner *p = Create(21);
    ASSERT_NE(nullptr, p);
    // The length is read on call 186; the rest leaves time for the single chunk of 15 registers
    // and for storing the label.
    Runs(p, 260);
    ASSERT_EQ(label, StoredLabel(p->GetEquipId()));
    // Asks for the given signals in one message: the equipment id, the number of signals, then
    // their ids. The answer is sent during the call, so the queue can be drained right after it.
    auto Query = [&](const std::vector<u16> &sigs) {
        zevtest::Bytes b;
        zevtest::PutU16(b, p->GetEquipId());
        zevtest::PutU16(b, static_cast<u16>(sigs.size()));
        for (u16 s : sigs) {
            zevtest::PutU16(b, s);
        }
        MsgHead *pstMsg = IVRA_MsgAlloc(kTester, IVRA_MSG_EQ_QUERY_SIG, 77, static_cast<u16>(b.size()));
        memcpy(IVRA_MsgPayload(pstMsg), b.data(), b.size());
        (void)p->ProcQuerySigMsg(pstMsg);
        IVRA_MsgFree(pstMsg);
        return zevtest::DrainMessages(kTester, 0);
    };
    std::vector<zevtest::Reply> ans = Query({AIRCON_SIG_ELABEL});
    ASSERT_EQ(1u, ans.size());
    EXPECT_EQ(77, ans[0].seq);
    EXPECT_EQ(IVRA_MSG_EQ_QUERY_SIG, ans[0].type);
    zevtest::Bytes want;
    // Head of a label answer: result 0, the equipment id, one signal, its id and the label's real
    // length, 30. The text follows without a terminator.
    for (u16 v : {u16(0), p->GetEquipId(), u16(1), u16(AIRCON_SIG_ELABEL), u16(30)}) {
        zevtest::PutU16(want, v);
    }
    zevtest::PutText(want, label);
    EXPECT_EQ(std::string(want.begin(), want.end()), ans[0].payload);
    /* two signals: the base answers with their values */
    ans = Query({AIRCON_SIG_ELABEL, AIRCON_SIG_RUNNING});
    ASSERT_EQ(1u, ans.size());
    EXPECT_NE(std::string(want.begin(), want.end()), ans[0].payload);
    EXPECT_EQ(std::string::npos, ans[0].payload.find(label));
}

TEST_F(AirConTest, MalformedAnswersChangeNothing)
{
    FullMap();
    CAirConditioner *p = Create(21);
    ASSERT_NE(nullptr, p);
    Runs(p, 100);
    // Taken once for all the cases. No Run call comes between, so a difference can stem only from
    // a delivered answer.
    const auto before = Snapshot(p);
    const u16 u16Id = p->GetEquipId();
    struct Case {
        const char *pszName;
        Bytes payload;
    };
    const Case kCases[] = {
        {"shorter than the head", {0x01, 0x10, 0x00, 0x10, 0x00}},
        {"head only", Answer(u16Id, 0x1000, 0, 21, 3, {})},
        {"byte count beyond the payload", Answer(u16Id, 0x1000, 0, 21, 3, {4, 0, 2})},
        {"byte count beyond the frame length", [&] {
             // The payload is complete, with a byte count of 4, but the frame length is lowered
             // from 7 to 3, which covers just the address, the function and the byte count. The
             // two lengths contradict each other, so the registers must not be decoded. The value
             // 2 differs from the stored status 1, so a decoded answer would show.
             Bytes b = Answer(u16Id, 0x1000, 0, 21, 3, Regs({2, 2}));
             b[5] = 3;
             return b;
         }()},
        {"unknown tag", Answer(u16Id, 0x1234, 0, 21, 3, Regs({2}))},
        {"a chunk without a label being read", Answer(u16Id, 1024, 0, 21, 3, Regs({0x4142}))},
        {"unknown function", Answer(u16Id, 0x1000, 0, 21, 4, Regs({2}))},
        {"an empty byte count", Answer(u16Id, 0x1000, 0, 21, 3, {0})},
    };
    for (const Case &c : kCases) {
        (void)Deliver(c.payload, IVRA_MSG_PORT_MB_WRITE, 9, p);
        EXPECT_EQ(before, Snapshot(p)) << c.pszName;
    }
}

TEST_F(AirConTest, TheTwoInformationItemsCarryTheLabelKindAndTheVersion)
{
    FullMap();
    CAirConditioner *p = Create(21);
    ASSERT_NE(nullptr, p);
    Runs(p, 100);
    u16 u16Num = 0;
    ASSERT_EQ(0, m_pManager->GetEquipInfoItemNum(p->GetEquipId(), &u16Num));
    EXPECT_EQ(2, u16Num);
    for (u16 u16Item : {1, 2}) {
        u16 u16Len = 0;
        ASSERT_EQ(0, p->GetInfoItemLen(u16Item, &u16Len));
        // The item is read into a buffer of 8 + 48 bytes, so its length has to be certain before
        // GetInfoItem writes there.
        ASSERT_EQ(48, u16Len);
        u8 au8[8 + 48] = {};
        ASSERT_EQ(0, p->GetInfoItem(u16Item, au8));
        EXPECT_EQ(p->GetEquipId(), au8[0] | (au8[1] << 8));
        // The eight bytes in front name the unit, the kind (0xAB for the label, 0xB0 for the
        // version) and the item number. The 48-byte item after them starts with the same five
        // bytes in both cases, the last being 0x30, its length.
        EXPECT_EQ(u16Item == 1 ? 0xAB : 0xB0, au8[2]);
        EXPECT_EQ(u16Item, au8[3]);
        EXPECT_EQ(0, au8[4]);
        EXPECT_EQ("AB 01 00 00 30", Hex(Bytes(au8 + 8, au8 + 13)));
        EXPECT_EQ(u16Item == 1 ? 0 : 6, au8[13]);
        EXPECT_EQ(u16Item == 1 ? std::string() : std::string("V007"), std::string(reinterpret_cast<char *>(au8 + 16)));
    }
    u16 u16Len = 0;
    // Items count from 1, so 3 and 0 are the nearest numbers outside the range; both calls return
    // 1.
    EXPECT_EQ(1, p->GetInfoItemLen(3, &u16Len));
    u8 au8[64] = {};
    EXPECT_EQ(1, p->GetInfoItem(0, au8));
}

TEST_F(AirConTest, TheRegistrationTakesOnePortModule)
{
    // A single value, not a list: with a count of 2 the function has to refuse before it reads a
    // second module.
    const u16 u16Module = kPort;
    EXPECT_EQ(1, AirCon_RegFactory(2, &u16Module));
    EXPECT_EQ(1, AirCon_RegFactory(0, &u16Module));
    EXPECT_EQ(1, AirCon_RegFactory(1, nullptr));
}

}  // namespace
}  // namespace actest
