/*
 * Test rig of the Modbus device models against a real slave, in process:
 * the model fixture, the Modbus port task of COM5 (module 19, CC05, the
 * board's ttyS5) as the unit runs it, python3-pymodbus on the line's peer
 * end, and a tick that runs the test's factory and its instances once and
 * hands the port's answers waiting for module 1 to the equipment manager's
 * dispatcher, which routes them to the factory or the instance by key.
 * The port task stays for the process: one test per binary.
 */
#ifndef MODBUS_PORT_RIG_H
#define MODBUS_PORT_RIG_H

#include <functional>

#include "model_fixture.h"
#include "modbus_slave.h"

namespace modeltest {

class ModbusPortRig : public ModelTest {
protected:
    /* Starts the port task and the slave with its map; false when either does not come up. */
    bool StartLine(const zevtest::ModbusSlave::RegMap &regs);
    void TearDown() override;
    /* One 100 ms step of the factory (registered with the manager) and of every instance of the type,
     * then the answers that came within u32WaitMs of host time (10 ms: a request every 50 ms at most,
     * which the port's queue of 32 keeps up with). */
    void Tick(CIvraEquipFactoryBase *pFactory, u16 u16Type, u32 u32WaitMs = 10);
    /* Ticks until the condition holds; false after the limit. */
    bool TickUntil(CIvraEquipFactoryBase *pFactory, u16 u16Type, const std::function<bool()> &done, u32 u32Limit = 20000);
    /* A set request of module u16From (which gets the answer) through module 1. */
    void RequestSet(CIvraEquipmentBase *pEquip, u16 u16From, u16 u16Sig, const void *pValue);
    void Pump(u32 u32WaitMs);

    zevtest::ModbusSlave m_slave;
};

}  // namespace modeltest

#endif
