/*
 * Plays the Modbus port by hand: what the units send piles up in the port module's queue until
 * Requests() drains it, gives the manager's reads to Reads() and decodes the rest into MbReq.
 * Answers travel the other way without a queue: Answer() or ReadAnswer() builds the payload, and
 * Deliver() or DeliverToFactory() wraps it in a message and calls the receiver directly, so it has
 * been processed on return. SetUp() must have registered the queues before a unit runs, and
 * TearDown() removes the units first and empties the queues last, so that no request is left for
 * the next test.
 */
#include "mb_unit_bus.h"

#include <cstring>

#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_sys_maintain_mgr.h"
#include "messages.h"
#include "qta.h"

namespace mbtest {

namespace {
// Owner task for the two registered queues. It receives nothing, so messages stay queued until the
// test thread fetches them.
void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        QTA_TaskDelay(100000);
    }
}
// The port's own header fields come low byte first: 34 12 gives 0x1234. The u8 casts keep a char
// above 0x7F from being sign-extended; the caller makes sure that at + 1 is inside the string.
u16 Le16(const std::string &s, size_t at) { return static_cast<u16>(static_cast<u8>(s[at]) | (static_cast<u8>(s[at + 1]) << 8)); }
// Fields of the Modbus frame itself come high byte first.
u16 Be16(const std::string &s, size_t at) { return static_cast<u16>((static_cast<u8>(s[at]) << 8) | static_cast<u8>(s[at + 1])); }

// Payload: equipment id, number of signals, then id, length 4 and four raw bytes for each signal,
// so one signal makes 12 bytes. T must be four bytes wide, as memcpy takes exactly that many.
template <typename T>
u16 SetRequestOf(CIvraEquipmentBase *pEquip, std::initializer_list<std::pair<u16, T>> values)
{
    std::vector<u8> p;
    auto put16 = [&p](u16 v) { p.insert(p.end(), {static_cast<u8>(v), static_cast<u8>(v >> 8)}); };
    put16(pEquip->GetEquipId());
    put16(static_cast<u16>(values.size()));
    for (const auto &v : values) {
        put16(v.first);
        put16(4);
        u8 au8[4];
        memcpy(au8, &v.second, 4);
        p.insert(p.end(), au8, au8 + 4);
    }
    MsgHead *pstMsg = IVRA_MsgAlloc(30, IVRA_MSG_EQ_SET_SIG, 1, static_cast<u16>(p.size()));
    if (pstMsg == nullptr) {
        return 0xFFFF;
    }
    memcpy(IVRA_MsgPayload(pstMsg), p.data(), p.size());
    const u16 u16Ret = pEquip->GetData()->ProcMsg(pstMsg);
    IVRA_MsgFree(pstMsg);
    return u16Ret;
}
}  // namespace

void MbUnitTest::SetUp()
{
    ModelTest::SetUp();
    static u32 s_u32Idle = 0;
    // The task is created once per process and outlives the single test; a non-zero id tells that
    // it is there.
    if (s_u32Idle == 0) {
        ASSERT_EQ(0u, QTA_TaskCreate("MBUIDLE", &s_u32Idle, IdleTask, 20, 0, 0, nullptr));
    }
    ASSERT_EQ(0u, IVRA_MsgModuleReg(IVRA_MODULE_PORT_MODBUS5, s_u32Idle, 0x1, 4096));
    ASSERT_EQ(0u, IVRA_MsgModuleReg(30, s_u32Idle, 0x2, 4096));
    Reads().Start();
}

southtest::CSouthReads &MbUnitTest::Reads()
{
    static southtest::CSouthReads s_reads;
    return s_reads;
}

void MbUnitTest::Serve(CIvraEquipmentBase *pEquip, u32 u32Runs)
{
    // m_u32Served runs on across calls, so the tick falls on every second run overall: after Serve
    // of 3 runs, the next single run ticks. Requests() after the tick serves what the tick sent.
    for (u32 i = 0; i < u32Runs; ++i) {
        (void)pEquip->Run();
        (void)Requests();
        if ((++m_u32Served % 2) == 0) {
            Reads().Tick();
            (void)Requests();
        }
    }
}

void MbUnitTest::TearDown()
{
    u16 au16Ids[EQM_MAX_EQUIPS] = {};
    const u16 u16Num = m_pManager->GetEquipNum();
    (void)m_pManager->GetEquipIdList(au16Ids);
    // Walks a copy of the ids, because the deletes shrink the manager's list.
    for (u16 i = 0; i < u16Num; ++i) {
        (void)SysMaintain_DelEquip(au16Ids[i]);
    }
    Reads().Stop();
    ModelTest::TearDown();
    (void)zevtest::DrainMessages(IVRA_MODULE_PORT_MODBUS5, 0);
    (void)zevtest::DrainMessages(30, 0);
}

std::vector<MbReq> MbUnitTest::Requests()
{
    std::vector<zevtest::Reply> replies;
    // Serving one read can bring the next, so rounds repeat until nothing was taken and Settle()
    // has no more to report. The cap of 1000 ends an exchange that would not stop.
    for (u32 u32Round = 0; u32Round < 1000; ++u32Round) {
        bool bTaken = false;
        MsgHead *pstMsg = nullptr;
        while (IVRA_MsgRecv(IVRA_MODULE_PORT_MODBUS5, &pstMsg, 0) == 0 && pstMsg != nullptr) {
            if (Reads().Take(IVRA_MODULE_PORT_MODBUS5, pstMsg)) {
                bTaken = true;
            } else {
                replies.push_back({pstMsg->u16SrcModule, pstMsg->u16MsgType, pstMsg->u16Sequence,
                                   std::string(reinterpret_cast<const char *>(IVRA_MsgPayload(pstMsg)),
                                               pstMsg->u16PayloadLen)});
            }
            IVRA_MsgFree(pstMsg);
            pstMsg = nullptr;
        }
        if (!Reads().Settle() && !bTaken) {
            break;
        }
    }
    std::vector<MbReq> out;
    for (const zevtest::Reply &r : replies) {
        MbReq q{};
        q.type = r.type;
        q.seq = r.seq;
        q.raw = r.payload;
        // 13 bytes are six of port header, the frame length and the six from slave to count. A
        // shorter payload keeps only type, seq and raw, with the other fields zero.
        if (r.payload.size() >= 13) {
            q.key = Le16(r.payload, 0);
            q.timeout = Le16(r.payload, 2);
            q.tag = Le16(r.payload, 4);
            q.frameLen = static_cast<u8>(r.payload[6]);
            q.slave = static_cast<u8>(r.payload[7]);
            q.function = static_cast<u8>(r.payload[8]);
            q.reg = Be16(r.payload, 9);
            q.count = Be16(r.payload, 11);
            if (q.function == 16) {
                // Byte 13 is the byte count, so the registers start at 14; an odd last byte is
                // dropped.
                for (size_t at = 14; at + 1 < r.payload.size(); at += 2) {
                    q.values.push_back(Be16(r.payload, at));
                }
            }
        }
        out.push_back(q);
    }
    return out;
}

std::string MbUnitTest::Answer(u16 u16Key, u16 u16Tag, u8 u8Result, u8 u8Slave, u8 u8Function,
                               const std::vector<u8> &data)
{
    std::string s;
    s += static_cast<char>(u16Key & 0xFF);
    s += static_cast<char>(u16Key >> 8);
    s += static_cast<char>(u16Tag & 0xFF);
    s += static_cast<char>(u16Tag >> 8);
    s += static_cast<char>(u8Result);
    // The length counts slave, function and data: a one-register read has three data bytes and
    // gives 5.
    s += static_cast<char>(2 + data.size());
    s += static_cast<char>(u8Slave);
    s += static_cast<char>(u8Function);
    s.append(data.begin(), data.end());
    return s;
}

std::string MbUnitTest::ReadAnswer(u16 u16Key, u16 u16Tag, u8 u8Slave, const std::vector<u16> &regs)
{
    std::vector<u8> data = {static_cast<u8>(2 * regs.size())};
    for (u16 r : regs) {
        data.push_back(static_cast<u8>(r >> 8));
        data.push_back(static_cast<u8>(r));
    }
    return Answer(u16Key, u16Tag, 0, u8Slave, 3, data);
}

u16 MbUnitTest::Deliver(CIvraEquipmentBase *pEquip, const std::string &payload, u16 u16Type)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_PORT_MODBUS5, u16Type, 0, static_cast<u16>(payload.size()));
    EXPECT_NE(nullptr, pstMsg);
    if (pstMsg == nullptr) {
        return 0xFFFF;
    }
    memcpy(IVRA_MsgPayload(pstMsg), payload.data(), payload.size());
    // A direct call; the message stays with this function, which frees it afterwards.
    const u16 u16Ret = pEquip->ProcEquipMsg(pstMsg);
    IVRA_MsgFree(pstMsg);
    return u16Ret;
}

u16 MbUnitTest::DeliverToFactory(CIvraEquipFactoryBase *pFactory, const std::string &payload)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_PORT_MODBUS5, IVRA_MSG_PORT_MB_QUERY, 0, static_cast<u16>(payload.size()));
    EXPECT_NE(nullptr, pstMsg);
    if (pstMsg == nullptr) {
        return 0xFFFF;
    }
    memcpy(IVRA_MsgPayload(pstMsg), payload.data(), payload.size());
    // Goes to the factory, since no unit need exist yet for a probe's answer.
    const u16 u16Ret = pFactory->OnDeviceMsg(pstMsg);
    IVRA_MsgFree(pstMsg);
    return u16Ret;
}

// Leaves the requests in the queue; the test drains them with Requests() before it counts new
// ones.
void MbUnitTest::RunN(CIvraEquipmentBase *pEquip, u32 u32Runs)
{
    for (u32 i = 0; i < u32Runs; ++i) {
        (void)pEquip->Run();
    }
}

u16 MbUnitTest::SetRequest(CIvraEquipmentBase *pEquip, std::initializer_list<std::pair<u16, u32>> values)
{
    return SetRequestOf(pEquip, values);
}

u16 MbUnitTest::SetRequestF(CIvraEquipmentBase *pEquip, std::initializer_list<std::pair<u16, float>> values)
{
    return SetRequestOf(pEquip, values);
}

}  // namespace mbtest
