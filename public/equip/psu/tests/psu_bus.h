/*
 * Test rig of the CAN rectifiers: the model fixture, the CAN port's queue
 * (module 12) read by a small bus of scripted rectifiers that answer the
 * frames the unit sends as the CAN port would post their answers (0x603 to
 * the factory, 0x604 to a rectifier), and a tick that runs the factory, the
 * rectifiers and the group once.
 */
#ifndef PSU_BUS_H
#define PSU_BUS_H

#include <string>
#include <vector>

#include "model_fixture.h"
#include "south_stand_in.h"
#include "psu_factory_can.h"
#include "psu_group_equip.h"

namespace psutest {

struct Frame {
    u32 u32Tick;
    u32 u32Id;          /* the identifier the CAN port sends it under */
    std::vector<u8> data;
};

struct Rect {
    u8 u8Soft;
    u16 u16Hw;
    std::string serial;   /* 20 characters: 12 letters or digits, then the serial-word part */
    u32 u32Rated;
    u32 u32SerialWord;
    u32 u32Silent;        /* answers this many queries, then none (0: always) */
    u32 u32Queries = 0;
};

class PsuBusTest : public modeltest::ModelTest {
protected:
    void SetUp() override;
    void TearDown() override;
    /* The factory's tick, the rectifiers' and the group's runs, then the bus answers. */
    void Tick(u32 u32Count = 1);
    /* The port's queue until nothing more comes: the models' frames to the bus, the maintenance
     * manager's label reads to the simulator's devices of m_reads. */
    void Pump();
    bool PumpOnce();
    void PostToFactory(u16 u16Type, u8 u8Addr, u8 u8Protocol, u8 u8Func, const std::vector<u8> &data, u16 u16Src = 12);
    u16 PostToPsu(CEquipCanPsu *pPsu, const std::vector<u8> &data, u16 u16Src = 12);
    void Identity(const Rect &r);
    void Announce();
    std::vector<CEquipCanPsu *> Psus();
    CEquipCanPsu *PsuAt(u8 u8Addr);
    u32 LogCount(const std::string &text) const;

    CPsuFactoryCan *m_pFactory = nullptr;
    std::vector<Rect> m_rects;
    std::vector<Frame> m_frames;
    u32 m_u32Tick = 0;
    u32 m_u32Regs = 0;
    u32 m_u32Unregs = 0;
    southtest::CSouthReads m_reads;   /* the maintenance manager's label reads */
};

extern const PsuSysSigCfg kSys;
extern const PsuPortCfg kPort;

}  // namespace psutest

#endif
