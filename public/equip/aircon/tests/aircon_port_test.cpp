/*
 * The air conditioner against a real slave, in process: the Modbus port
 * task of COM5 and python3-pymodbus as unit 21 (register 18 missing), the
 * factory registered with the equipment manager, and set requests of the
 * LCD through module 1: a refused write goes out twice and the set fails;
 * a confirmed address change moves the requests to the new address.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "aircon_factory.h"
#include "equip_aircon.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "messages.h"
#include "modbus_port_rig.h"
#include "qta.h"

namespace {

using zevtest::ModbusSlave;

constexpr u16 kLcd = IVRA_MODULE_LUI;

void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        QTA_TaskDelay(100000);
    }
}

class AirConPortTest : public modeltest::ModbusPortRig {
protected:
    size_t Count(const ModbusSlave::Frame &frame) const
    {
        const std::vector<ModbusSlave::Frame> frames = m_slave.Frames();
        return static_cast<size_t>(std::count(frames.begin(), frames.end(), frame));
    }
    bool Written(u8 u8Unit, u16 u16Reg, u16 u16Value) const
    {
        for (const ModbusSlave::Write &w : m_slave.Writes()) {
            if (w.u8Unit == u8Unit && w.u16Register == u16Reg && w.u16Value == u16Value) {
                return true;
            }
        }
        return false;
    }
    std::string Frames() const
    {
        std::string out;
        for (const ModbusSlave::Frame &f : m_slave.Frames()) {
            for (u8 b : f) {
                char sz[4];
                snprintf(sz, sizeof(sz), "%02X ", b);
                out += sz;
            }
            out += "\n";
        }
        return out;
    }
    bool Pending(CIvraEquipmentBase *p, u16 u16Sig)
    {
        SetSigRequestInfo st = {};
        return p->GetSetSigRequest(u16Sig, &st) == 0;
    }
};

TEST_F(AirConPortTest, ARefusedWriteIsSentTwiceThenFailsAndAnAddressChangeMovesTheRequests)
{
    u32 u32Idle = 0;
    ASSERT_EQ(0u, QTA_TaskCreate("ACLCD", &u32Idle, IdleTask, 20, 0, 0, nullptr));
    ASSERT_EQ(0u, IVRA_MsgModuleReg(kLcd, u32Idle, 0x1, 64));
    ModbusSlave::RegMap regs;
    for (u16 r : {0x1000, 0x1006, 0x1008, 0x100C, 0x100E, 0x1010, 0x1012, 0x1014, 0x1018, 0x101C, 0x101D, 0x1020,
                  0x1021, 0x1E1A, 0x1E1C, 0x0104, 7, 10, 12, 14, 16, 20, 22, 28, 30, 0x200, 0x202}) {
        regs[21][r] = 1;
    }
    for (u16 r = 0x0300; r < 0x0309; ++r) {
        regs[21][r] = 0;
    }
    for (u16 r = 0x030C; r < 0x0311; ++r) {
        regs[21][r] = 0;
    }
    regs[21][0x0100] = 0;
    regs[25] = regs[21];
    ASSERT_TRUE(StartLine(regs));
    CAirConFactory *pFactory = new CAirConFactory(IVRA_MODULE_PORT_MODBUS5);
    ASSERT_EQ(0, m_pManager->RegisterFactory(pFactory));

    CAirConditioner *p = nullptr;
    auto Unit = [&]() {
        CIvraEquipmentBase *pEquip = nullptr;
        p = (m_pManager->GetEquipByTypeIndex(AIRCON_TYPE, 1, &pEquip) == 0) ? dynamic_cast<CAirConditioner *>(pEquip)
                                                                            : nullptr;
        return p != nullptr;
    };
    /* the slave opens its line a little after it says ready: probes repeat until one is answered */
    ASSERT_TRUE(TickUntil(pFactory, AIRCON_TYPE, Unit, 60000));
    ASSERT_TRUE(TickUntil(pFactory, AIRCON_TYPE, [&] { return Written(21, 14, 600); })) << Frames();
    ASSERT_TRUE(TickUntil(pFactory, AIRCON_TYPE, [&] { return U32(p, AIRCON_SIG_COMM) == 0; }));

    /* 0x2007 = 59.0: register 18 is missing, the device refuses it twice */
    (void)zevtest::DrainMessages(kLcd, 0);
    const float f59 = 59.0f;
    RequestSet(p, kLcd, 0x2007, &f59);
    ASSERT_TRUE(Pending(p, 0x2007));
    ASSERT_TRUE(TickUntil(pFactory, AIRCON_TYPE, [&] { return !Pending(p, 0x2007); }));
    const ModbusSlave::Frame refused = ModbusSlave::WithCrc({0x15, 0x06, 0x00, 0x12, 0x02, 0x4E});
    EXPECT_EQ(2u, Count(refused));
    EXPECT_FLOAT_EQ(60.0f, F(p, 0x2007)) << "kept";
    std::vector<zevtest::Reply> answers = zevtest::DrainMessages(kLcd, 0);
    ASSERT_EQ(1u, answers.size());
    EXPECT_EQ(IVRA_MSG_EQ_SET_SIG, answers[0].type);
    EXPECT_EQ(std::string("\x07\x20\x00\x00", 4), answers[0].payload.substr(answers[0].payload.size() - 4))
        << "0x2007 failed";
    for (int i = 0; i < 100; ++i) {
        Tick(pFactory, AIRCON_TYPE);
    }
    EXPECT_EQ(2u, Count(refused)) << "not sent again";

    /* 0x2001 = 25: confirmed by the device, then every request goes to 25 */
    const u32 u32New = 25;
    RequestSet(p, kLcd, AIRCON_SIG_ADDRESS, &u32New);
    ASSERT_TRUE(TickUntil(pFactory, AIRCON_TYPE, [&] { return !Pending(p, AIRCON_SIG_ADDRESS); }));
    EXPECT_TRUE(Written(21, 7, 25));
    EXPECT_EQ(25, p->GetAddress());
    EXPECT_EQ(25u, U32(p, AIRCON_SIG_ADDRESS));
    answers = zevtest::DrainMessages(kLcd, 0);
    ASSERT_EQ(1u, answers.size());
    EXPECT_EQ(std::string("\x01\x20\x01\x00", 4), answers[0].payload.substr(answers[0].payload.size() - 4));
    ASSERT_TRUE(m_slave.Mute(21, true));
    const size_t uAt25 = m_slave.Count(25, 3);
    ASSERT_TRUE(TickUntil(pFactory, AIRCON_TYPE, [&] { return m_slave.Count(25, 3) >= uAt25 + 5; }));
    EXPECT_EQ(0u, U32(p, AIRCON_SIG_COMM)) << "the unit answers at its new address";
    m_bDeleteRegistered = true;
}

}  // namespace
