/*
 * The cell detector against a real slave, in process: the Modbus port task
 * of COM5 and python3-pymodbus as detector 112, the factory registered with
 * the equipment manager. The start-up write lands, the block is decoded,
 * and the LCD's cell-type write goes out, is confirmed by the device's echo
 * and changes the decoding; a second one while it is in flight fails.
 */
#include <cstring>
#include <string>
#include <vector>

#include "inquisitor_equip.h"
#include "inquisitor_factory.h"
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

class InquisitorPortTest : public modeltest::ModbusPortRig {
protected:
    bool Written(u8 u8Unit, u16 u16Reg, u16 u16Value) const
    {
        for (const ModbusSlave::Write &w : m_slave.Writes()) {
            if (w.u8Unit == u8Unit && w.u16Register == u16Reg && w.u16Value == u16Value) {
                return true;
            }
        }
        return false;
    }
    bool Pending(CIvraEquipmentBase *p, u16 u16Sig)
    {
        SetSigRequestInfo st = {};
        return p->GetSetSigRequest(u16Sig, &st) == 0;
    }
};

TEST_F(InquisitorPortTest, TheStartUpAndTheUsersCellTypeWritesLandAndTheBlockIsDecoded)
{
    u32 u32Idle = 0;
    ASSERT_EQ(0u, QTA_TaskCreate("INQLCD", &u32Idle, IdleTask, 20, 0, 0, nullptr));
    ASSERT_EQ(0u, IVRA_MsgModuleReg(kLcd, u32Idle, 0x1, 64));
    ModbusSlave::RegMap regs;
    regs[112][0x8865] = 0;
    regs[112][0x200] = 5000;
    regs[112][0x201] = 0x8064;
    regs[112][0x202] = 2000;
    for (u16 c = 0; c < 24; ++c) {
        regs[112][static_cast<u16>(0x203 + c)] = static_cast<u16>(12000 + c);
    }
    ASSERT_TRUE(StartLine(regs));
    const InquisitorCfg stCfg = {IVRA_MODULE_PORT_MODBUS5, 112, 0};
    CInquisitorFactory::ResetProbeIndex();
    CInquisitorFactory *pFactory = new CInquisitorFactory(&stCfg);
    ASSERT_EQ(0, m_pManager->RegisterFactory(pFactory));

    ASSERT_TRUE(TickUntil(pFactory, INQ_TYPE, [&] { return pFactory->GetSlot(0) != nullptr; }, 60000));
    CInquisitorEquip *p = pFactory->GetSlot(0);
    ASSERT_TRUE(TickUntil(pFactory, INQ_TYPE, [&] { return Written(112, 0x8865, 0x1802) && p->GetStartupPending() == 0; }));
    ASSERT_TRUE(TickUntil(pFactory, INQ_TYPE, [&] { return !Invalid(p, 0x1005); }));
    EXPECT_FLOAT_EQ(-10.0f, F(p, 0x1002));
    EXPECT_FLOAT_EQ(12.0f, F(p, 0x1005));
    EXPECT_FLOAT_EQ(12.023f, F(p, 0x101C));

    /* cell type 2 (4 blocks of 12 V): code 12 on the line, confirmed by the echo */
    (void)zevtest::DrainMessages(kLcd, 0);
    const u32 u32Type2 = 2, u32Type1 = 1;
    RequestSet(p, kLcd, INQ_SIG_CELL_TYPE, &u32Type2);
    ASSERT_TRUE(Pending(p, INQ_SIG_CELL_TYPE));
    RequestSet(p, kLcd, INQ_SIG_CELL_TYPE, &u32Type1);
    std::vector<zevtest::Reply> answers = zevtest::DrainMessages(kLcd, 0);
    ASSERT_EQ(1u, answers.size()) << "the second write fails at once";
    const std::string &first = answers[0].payload;
    EXPECT_TRUE((first.size() == 2 && first != std::string("\x00\x00", 2)) ||
                (first.size() >= 4 && first.substr(first.size() - 4) == std::string("\x02\x20\x00\x00", 4)))
        << "refused: by the manager (its code) while the first is pending, or by the detector";
    ASSERT_TRUE(TickUntil(pFactory, INQ_TYPE, [&] { return !Pending(p, INQ_SIG_CELL_TYPE); }));
    /* the slave prints a write before it answers, but the rig reads the print on its own thread: the
     * echo can reach the unit first */
    EXPECT_TRUE(m_slave.WaitWrite(112, 0x8865, 0x180C));
    EXPECT_EQ(2u, U32(p, INQ_SIG_CELL_TYPE));
    EXPECT_EQ(4, p->GetCells());
    answers = zevtest::DrainMessages(kLcd, 0);
    ASSERT_EQ(1u, answers.size());
    EXPECT_EQ(std::string("\x02\x20\x01\x00", 4), answers[0].payload.substr(answers[0].payload.size() - 4));
    /* the next block decodes four cells, then two skipped registers */
    ASSERT_EQ(0, p->SetSigInvalid(0x1005));
    ASSERT_TRUE(TickUntil(pFactory, INQ_TYPE, [&] { return !Invalid(p, 0x1005); }));
    EXPECT_NEAR((12000 + 12001 + 12002 + 12003) / 4000.0, F(p, 0x1038), 1e-3);
}

}  // namespace
