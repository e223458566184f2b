/*
 * The in-process fixture of the north Modbus slave's tests: a fresh board,
 * the message manager and stand-in modules (queues of an idle task) for the
 * equipment manager, the alarm manager, the performance manager, the time
 * manager and the Modbus port task. The engine is handed what they would
 * post to module 54; the test reads what it sent from the stand-ins' queues.
 */
#ifndef NMODBUS_FIXTURE_H
#define NMODBUS_FIXTURE_H

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "board_fixture.h"
#include "bytes.h"
#include "messages.h"
#include "msg_manager.h"
#include "nmodbus_lists.h"
#include "nmodbus_msg_process.h"
#include "qta.h"

namespace nmbtest {

constexpr u16 kPort = 45;
constexpr u16 kPortDevice = 0xCC01;
constexpr u16 kSystem = 0x8001;
constexpr u16 kRect = 0x8002;
constexpr u16 kRectGroup = 0x8003;
constexpr u16 kAircon = 0x8009;
constexpr u16 kTcSummary = 0x800B;

using namespace zevtest::lefields;

/* The 4 bytes of a float, least significant first. */
inline std::string F32(float f)
{
    u32 u = 0;
    static_assert(sizeof(u) == sizeof(f), "32-bit float");
    memcpy(&u, &f, sizeof(u));
    return U32(u);
}

inline std::string Raw(std::initializer_list<int> l)
{
    std::string s;
    for (int b : l) {
        s.push_back(static_cast<char>(b));
    }
    return s;
}

class NModbusTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_strRoot = zevtest::MakeBoardRoot();
        ASSERT_EQ(0u, IVRA_MsgManagerInit());
        ASSERT_EQ(0u, QTA_TaskCreate("PEERS", &s_u32Task, zevtest::IdleTask, 20, 0, 0, nullptr));
        for (u16 u16Module : kStandIns) {
            ASSERT_EQ(0u, IVRA_MsgModuleReg(u16Module, s_u32Task, 0x1, 64));
        }
    }
    static void TearDownTestSuite() { zevtest::RemoveTree(s_strRoot); }
    void SetUp() override
    {
        m_pEquip = CNModbusEquipManage::GetInstance();
        m_pAlarm = CNModbusAlarmManage::GetInstance();
        m_pEquip->Reset();
        m_pAlarm->Reset();
        m_pProc = CNModbusMsgProcess::GetInstance();
        m_pProc->BindForTest({kPort, kPortDevice});
        Drain();
    }
    void TearDown() override
    {
        Drain();
        m_pEquip->Reset();
        m_pAlarm->Reset();
    }
    static void Drain()
    {
        for (u16 u16Module : kStandIns) {
            (void)zevtest::DrainMessages(u16Module, 0);
        }
    }
    static std::vector<zevtest::Reply> At(u16 u16Module) { return zevtest::DrainMessages(u16Module, 0); }

    /* Hands the engine a message as its task would take it from its queue; the handler's result. */
    u16 Send(u16 u16From, u16 u16Type, u16 u16Seq, const std::string &payload)
    {
        MsgHead *pstMsg = IVRA_MsgAlloc(u16From, u16Type, u16Seq, static_cast<u16>(payload.size()));
        EXPECT_NE(nullptr, pstMsg);
        if (pstMsg == nullptr) {
            return 0xFFFF;
        }
        std::copy(payload.begin(), payload.end(), IVRA_MsgPayload(pstMsg));
        u16 u16Ret = m_pProc->HandleMsg(pstMsg);
        IVRA_MsgFree(pstMsg);
        return u16Ret;
    }
    /* The equipment list answer: per type its id and equipment ids. */
    u16 GiveList(const std::vector<std::pair<u16, std::vector<u16>>> &types)
    {
        std::string body;
        u32 n = 0;
        for (const auto &t : types) {
            n += static_cast<u32>(t.second.size());
            body += U16(t.first) + U16(static_cast<u32>(t.second.size()));
            for (u16 id : t.second) {
                body += U16(id);
            }
        }
        return Send(1, IVRA_MSG_EQ_REG_EQUIP_CHANGE, 0, U16(n) + U16(static_cast<u32>(types.size())) + body);
    }
    /* A request frame (address, function, data) as the port forwards it. */
    u16 Request(const std::string &frame)
    {
        return Send(kPort, IVRA_MSG_PORT_RECV, 0,
                    Raw({0, static_cast<int>(frame.size())}) + frame);
    }
    /* The frames the engine sent to the port (each without its length byte, which is checked). */
    std::vector<std::string> PortFrames()
    {
        std::vector<std::string> out;
        for (const zevtest::Reply &r : At(kPort)) {
            EXPECT_EQ(IVRA_MSG_PORT_RECV, r.type);
            EXPECT_EQ(0u, r.seq);
            if (r.payload.empty()) {
                ADD_FAILURE() << "an empty answer";
                continue;
            }
            EXPECT_EQ(static_cast<size_t>(static_cast<u8>(r.payload[0])), r.payload.size() - 1);
            out.push_back(r.payload.substr(1));
        }
        return out;
    }

    CNModbusEquipManage *m_pEquip = nullptr;
    CNModbusAlarmManage *m_pAlarm = nullptr;
    CNModbusMsgProcess *m_pProc = nullptr;
    static inline std::string s_strRoot;
    static inline u32 s_u32Task = 0;
    static constexpr u16 kStandIns[] = {1, 2, 3, 7, kPort};
};

/* Big-endian frame text helpers. */
inline std::string Be16(unsigned v) { return Raw({static_cast<int>((v >> 8) & 0xFF), static_cast<int>(v & 0xFF)}); }

}  // namespace nmbtest

#endif
