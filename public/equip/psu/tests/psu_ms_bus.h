/*
 * Test rig of the master/slave rectifiers: the model fixture, the queue of
 * the master/slave port (module 14) read by scripted rectifiers that answer
 * the frames the unit sends as the port would deliver their replies (0x603
 * to the factory, 0x604 to a rectifier), the group, the master/slave
 * factory, and a tick that runs the factory, the rectifiers and the group
 * once.
 */
#ifndef PSU_MS_BUS_H
#define PSU_MS_BUS_H

#include <string>
#include <vector>

#include "model_fixture.h"
#include "south_stand_in.h"
#include "psu_factory_ms.h"
#include "psu_group_equip.h"

namespace psutest {

struct MsSent {
    u32 u32Tick;
    u8 u8Kind;     /* 1 frame, 5 address search */
    u8 u8Addr;
    u16 u16Cmd;
    std::vector<u8> data;
};

struct MsRect {
    u8 u8Addr;
    int iClass = 0;            /* the 0xC845 answer, -1 none */
    u8 u8Sfid = 1;
    u8 u8Major = 1, u8Minor = 0;
    u8 u8AcIn = 0;
    std::string serial = "ZEVMS000000000000001";
    bool bSilent = false;      /* answers the scan but no poll */
    bool bGone = false;        /* answers nothing */
    u16 u16Volt = 5350, u16Curr = 1000;
    u8 au8Status[3] = {0, 0, 0};
    s16 s16Ac = 23000;
    u32 u32Polls = 0;
};

class PsuMsBusTest : public modeltest::ModelTest {
protected:
    void SetUp() override;
    void TearDown() override;
    void Tick(u32 u32Count = 1);
    /* The port's queue until nothing more comes: the models' frames to the line, the maintenance
     * manager's label reads to the simulator's devices of m_reads. */
    void Pump();
    bool PumpOnce();
    /* A reply as the port delivers it: {u16 key, connection type, address, BE length, BE command, data}. */
    static std::vector<u8> Reply(u16 u16Key, u8 u8Conn, u8 u8Addr, u16 u16Cmd, const std::vector<u8> &data);
    u16 ToFactory(const std::vector<u8> &payload, u16 u16Src = IVRA_MODULE_PORT_MSP2);
    u16 ToPsu(CEquipMsPsu *pPsu, const std::vector<u8> &payload, u16 u16Src = IVRA_MODULE_PORT_MSP2);
    std::vector<CEquipMsPsu *> Psus();
    CEquipMsPsu *PsuAt(u8 u8Addr);
    /* Ticks until the scan has created a rectifier for every scripted one (false after the limit). */
    bool ScanAll(u32 u32Limit = 2000);
    std::vector<MsSent> FramesOf(u16 u16Cmd) const;
    u32 LogCount(const std::string &text) const;

    CPsuFactoryMs *m_pFactory = nullptr;
    CEquipPsuGroup *m_pGroup = nullptr;
    std::vector<MsRect> m_rects;
    std::vector<MsSent> m_sent;
    u32 m_u32Tick = 0;
    u32 m_u32Regs = 0;
    u32 m_u32Unregs = 0;
    southtest::CSouthReads m_reads;   /* the maintenance manager's label reads */
};

extern const PsuPortCfg kMsPort;

}  // namespace psutest

#endif
