/*
 * Test support of the temperature-control tests: the product's signal
 * manager with module 1 as a queue the test reads, the basic parameters, and
 * device managers made and bound as the scheduler makes them; values are fed
 * straight to a device and its set requests (0x202) read back.
 */
#ifndef TC_TEST_BENCH_H
#define TC_TEST_BENCH_H

#include <gtest/gtest.h>

#include <string.h>

#include <memory>
#include <ostream>
#include <vector>

#include "board_fixture.h"
#include "bpl_signal_manager.h"
#include "bytes.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_tc_rows.h"
#include "messages.h"
#include "msg_manager.h"
#include "qta.h"
#include "run_log.h"
#include "tc_basic_para.h"
#include "tc_device_base.h"
#include "tc_values.h"

namespace tctest {

/* One set request as module 1 receives it. */
struct SetReq {
    u16 u16EquipId;
    u16 u16SigId;
    u32 u32Value;
    bool operator==(const SetReq &o) const
    {
        return u16EquipId == o.u16EquipId && u16SigId == o.u16SigId && u32Value == o.u32Value;
    }
};

inline std::ostream &operator<<(std::ostream &os, const SetReq &s)
{
    return os << "{" << s.u16EquipId << ", 0x" << std::hex << s.u16SigId << std::dec << ", " << s.u32Value << "}";
}

inline void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        QTA_TaskDelay(100000);
    }
}

inline u32 F(float f) { return Tc_Bits(f); }

class TcBench : public zevtest::BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        ASSERT_TRUE(zevtest::OpenRunLog(1, 0x400000));
        ASSERT_EQ(0u, IVRA_MsgManagerInit());
        static u32 s_u32Idle = 0;
        if (s_u32Idle == 0) {
            ASSERT_EQ(0u, QTA_TaskCreate("TCIDLE", &s_u32Idle, IdleTask, 20, 0, 0, nullptr));
        }
        ASSERT_EQ(0u, IVRA_MsgModuleReg(IVRA_MODULE_EQUIP_MANAGER, s_u32Idle, 0x1, 4000));
        static u32 s_u32Mem = 0;
        if (s_u32Mem == 0) {
            ASSERT_EQ(QTA_OK, QTA_HandleInitialize("TcTest", &s_u32Mem));
        }
        m_signals.reset(new CBplSignalManager);
        m_pSignals = m_signals.get();
        const TcPluginInitPara &p = g_stTcPluginInitPara;
        ASSERT_EQ(0u, m_pSignals->Init(p.u16TypeCount, p.pu16Types, p.u16RowCount, p.pstRows, IVRA_MODULE_TEMP_CTL,
                                       s_u32Mem));
        m_subscriptions = zevtest::DrainMessages(IVRA_MODULE_EQUIP_MANAGER, 0);
        ASSERT_EQ(0u, m_basic.Init(m_pSignals));
    }
    void TearDown() override
    {
        (void)zevtest::DrainMessages(IVRA_MODULE_EQUIP_MANAGER, 0);
        BoardTest::TearDown();
    }

    /* A device as the scheduler makes it: initialised, attached and bound to its equipment. */
    void Make(CTCDeviceManagerBase &dev, u16 u16Type, u16 u16EquipId, u16 u16Kind)
    {
        ASSERT_EQ(0u, dev.Init(m_pSignals));
        dev.SetEquipId(u16EquipId);
        dev.Attach(&m_basic, u16Kind);
        ASSERT_EQ(0u, m_pSignals->InsertDevice(u16Type, u16EquipId, u16Kind, &dev));
    }
    static void Put(CBplDeviceInterface &dev, u16 u16Index, u32 u32Value) { (void)dev.OnSignal(u16Index, &u32Value); }
    /* Basic parameters given and refreshed. */
    void Basic(u16 u16Index, u32 u32Value)
    {
        Put(m_basic, u16Index, u32Value);
        m_basic.Run();
    }

    std::vector<SetReq> Sets()
    {
        std::vector<SetReq> out;
        for (const zevtest::Reply &r : zevtest::DrainMessages(IVRA_MODULE_EQUIP_MANAGER, 0)) {
            if (r.type == IVRA_MSG_EQ_SET_SIG && r.payload.size() == 12) {
                out.push_back({zevtest::U16At(r.payload, 0), zevtest::U16At(r.payload, 4), zevtest::U32At(r.payload, 8)});
            }
        }
        return out;
    }

    /* The signal manager outlives the basic parameters and the devices of a test. */
    std::unique_ptr<CBplSignalManager> m_signals;
    CBplSignalManager *m_pSignals = nullptr;
    CTempCtlBasicPara m_basic;
    std::vector<zevtest::Reply> m_subscriptions;
};

}  // namespace tctest

#endif
