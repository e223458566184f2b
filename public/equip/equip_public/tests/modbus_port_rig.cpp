#include "modbus_port_rig.h"

#include <cstring>

#include "board_fixture.h"
#include "drv_uart.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_port.h"
#include "qta.h"

namespace modeltest {

namespace {
const DrvUartPara kLine = {9600, 0, 0, DRV_UART_PARITY_NONE};
const u8 kOwnAddress = 0;
const PortTableItem kTable[] = {
    {IVRA_PORT_LINK_SERIAL, IVRA_PORT_PROTO_MODBUS, 0xCC05, IVRA_MODULE_PORT_MODBUS5, 0, &kLine, &kOwnAddress},
};
}  // namespace

bool ModbusPortRig::StartLine(const zevtest::ModbusSlave::RegMap &regs)
{
    u8 u8Priority = 27;
    if (IVRA_PortParaInit() != 0 || IVRA_PortModbusInit(kTable, 1, &u8Priority) != 0) {
        return false;
    }
    return m_slave.Start(zevtest::HostPath("/sim/tty/ttyS5"), regs);
}

void ModbusPortRig::TearDown()
{
    m_slave.Stop();
    ModelTest::TearDown();
}

void ModbusPortRig::Pump(u32 u32WaitMs)
{
    MsgHead *pstMsg = nullptr;
    while (IVRA_MsgRecv(IVRA_MODULE_EQUIP_MANAGER, &pstMsg, u32WaitMs) == 0 && pstMsg != nullptr) {
        (void)m_pManager->GetMsgProcess().ProcMsg(pstMsg);
        IVRA_MsgFree(pstMsg);
        pstMsg = nullptr;
    }
}

void ModbusPortRig::Tick(CIvraEquipFactoryBase *pFactory, u16 u16Type, u32 u32WaitMs)
{
    if (pFactory != nullptr) {
        (void)pFactory->CreateEquip();
    }
    const u16 u16Num = m_pManager->GetTypeEquipNum(u16Type);
    for (u16 i = 1; i <= u16Num; ++i) {
        CIvraEquipmentBase *pEquip = nullptr;
        if (m_pManager->GetEquipByTypeIndex(u16Type, i, &pEquip) == 0 && pEquip != nullptr) {
            (void)pEquip->Run();
        }
    }
    Pump(u32WaitMs);
}

bool ModbusPortRig::TickUntil(CIvraEquipFactoryBase *pFactory, u16 u16Type, const std::function<bool()> &done,
                              u32 u32Limit)
{
    for (u32 i = 0; i < u32Limit; ++i) {
        if (done()) {
            return true;
        }
        Tick(pFactory, u16Type);
    }
    return done();
}

void ModbusPortRig::RequestSet(CIvraEquipmentBase *pEquip, u16 u16From, u16 u16Sig, const void *pValue)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(u16From, IVRA_MSG_EQ_SET_SIG, 1, 12);
    ASSERT_NE(nullptr, pstMsg);
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    const u16 au16[4] = {pEquip->GetEquipId(), 1, u16Sig, 4};
    memcpy(pu8, au16, 8);
    memcpy(pu8 + 8, pValue, 4);
    (void)m_pManager->GetMsgProcess().ProcMsg(pstMsg);
    IVRA_MsgFree(pstMsg);
}

}  // namespace modeltest
