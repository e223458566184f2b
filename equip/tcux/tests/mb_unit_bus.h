/*
 * Fixture of the Modbus unit tests: the model fixture with a queue for the
 * Modbus port module 19, where the units' requests land; the test reads them
 * back as requests, answers them by hand through ProcEquipMsg and drives the
 * units' runs one by one. The maintenance manager's label reads go to the
 * simulator's Modbus devices (Reads()).
 */
#ifndef MB_UNIT_BUS_H
#define MB_UNIT_BUS_H

#include <initializer_list>
#include <string>
#include <vector>

#include "ivra_equip_mgr.h"
#include "model_fixture.h"
#include "south_stand_in.h"

namespace mbtest {

/* A request as the port task receives it. */
struct MbReq {
    u16 type;
    u16 seq;
    u16 key;
    u16 timeout;
    u16 tag;
    u8 frameLen;
    u8 slave;
    u8 function;
    u16 reg;
    u16 count;                 /* count or single value */
    std::vector<u16> values;   /* of a write of several registers */
    std::string raw;
};

class MbUnitTest : public modeltest::ModelTest {
protected:
    void SetUp() override;
    void TearDown() override;

    /* Every request waiting at the port, in order; the maintenance manager's go to the simulator's
     * devices of Reads(). */
    std::vector<MbReq> Requests();
    /* The maintenance manager's file reads of the units, through the simulator's devices. */
    static southtest::CSouthReads &Reads();
    /* Runs with the port served after each and the maintenance manager's 200 ms tick every second run. */
    void Serve(CIvraEquipmentBase *pEquip, u32 u32Runs);
    /* The answer payload of the port: key, tag, result, the answer frame from its slave address on. */
    static std::string Answer(u16 u16Key, u16 u16Tag, u8 u8Result, u8 u8Slave, u8 u8Function,
                              const std::vector<u8> &data);
    /* A read answer of the registers given (byte count first). */
    static std::string ReadAnswer(u16 u16Key, u16 u16Tag, u8 u8Slave, const std::vector<u16> &regs);
    /* Hands a port answer to the equipment (0x609, source 19). */
    static u16 Deliver(CIvraEquipmentBase *pEquip, const std::string &payload, u16 u16Type = 0x0609);
    static u16 DeliverToFactory(CIvraEquipFactoryBase *pFactory, const std::string &payload);
    static void RunN(CIvraEquipmentBase *pEquip, u32 u32Runs);
    /* A set request of several signals from module 30, as the manager takes it. */
    static u16 SetRequest(CIvraEquipmentBase *pEquip, std::initializer_list<std::pair<u16, u32>> values);
    static u16 SetRequestF(CIvraEquipmentBase *pEquip, std::initializer_list<std::pair<u16, float>> values);

    u32 m_u32Served = 0;
};

}  // namespace mbtest

#endif
