/*
 * Test rig of the SSU modules: the model fixture, the CAN port's queue
 * (module 12) read by a small bus of scripted modules that answer what the
 * unit sends as the CAN port would deliver it (identity answers 1..6 to the
 * factory as 0x603, values to a module as 0x604), and a tick that runs the
 * factory, the modules and the summary once. Label reads of the maintenance
 * manager go to the simulator's devices (m_reads).
 */
#ifndef SSU_BUS_H
#define SSU_BUS_H

#include <string>
#include <vector>

#include "model_fixture.h"
#include "south_stand_in.h"
#include "ssu_equipment.h"
#include "ssu_factory.h"
#include "ssu_summary.h"

namespace ssutest {

/* A frame the unit sent: tick, address, control byte, data. */
struct Sent {
    u32 u32Tick;
    u8 u8Addr;
    u8 u8Control;
    std::vector<u8> data;
    u16 ProtoSig() const { return static_cast<u16>((data[0] << 8) | data[1]); }
    u32 Long() const
    {
        return (static_cast<u32>(data[4]) << 24) | (static_cast<u32>(data[5]) << 16) | (static_cast<u32>(data[6]) << 8) |
               data[7];
    }
};

struct SimModule {
    u8 u8Addr;
    u16 u16Hw;                 /* h:l of the hardware address */
    std::string text12;        /* serial characters 0-11 */
    u32 u32SerialWord;
    u16 u16Rated;              /* twice the rated current in bits 0-9 */
    bool bSilent = false;      /* answers nothing */
    u32 u32Status = 0;
    u32 u32OutCurrRaw = 10u * 1024u;   /* 10 A */
};

extern const SsuPortCfg kPort;
extern const SsuSysSigRef kSys;

class SsuBusTest : public modeltest::ModelTest {
protected:
    void SetUp() override;
    void TearDown() override;
    void MakeFactory(const SsuPortCfg &stPort);
    /* The factory's step, the modules' and the summary's runs, then the bus answers. */
    void Tick(u32 u32Count = 1);
    /* The port's queue until nothing more comes: the models' frames to the bus, the maintenance
     * manager's label reads to the simulator's devices of m_reads. */
    void Pump();
    bool PumpOnce();
    /* A frame as the CAN port delivers it: head {address, protocol, control, 1, 0, 8}, data. */
    static std::vector<u8> Payload(u16 u16Key, u8 u8Addr, u8 u8Protocol, u8 u8Control, const std::vector<u8> &data);
    void PostToFactory(u8 u8Addr, u8 u8Protocol, u8 u8Control, const std::vector<u8> &data, u16 u16Src = 12);
    void PostToModule(CIvraEquipmentBase *pModule, u8 u8Addr, u8 u8Control, const std::vector<u8> &data);
    void Identity(const SimModule &m);
    std::vector<CSsuEquipment *> Modules();
    CSsuEquipment *ModuleAt(u8 u8Addr);
    CSsuEquipment *ModuleOfSlot(u16 u16Slot);
    CSsuSummary *Summary();
    std::vector<Sent> SentWith(u8 u8Control, u8 u8Addr) const;
    /* Ticks until the scanner is in the state (or the limit): true when reached. */
    bool RunToState(u16 u16State, u32 u32Limit = 400);
    u32 LogCount(const std::string &text) const;

    CSsuFactory *m_pFactory = nullptr;
    CSsuPortScanner *m_pScanner = nullptr;
    std::vector<SimModule> m_bus;
    std::vector<Sent> m_sent;
    std::vector<std::vector<u8>> m_regs;     /* 0x601 payloads */
    std::vector<std::vector<u8>> m_unregs;   /* 0x602 payloads */
    u32 m_u32Tick = 0;
    southtest::CSouthReads m_reads;   /* the maintenance manager's label reads */
};

SimModule MakeModule(u8 u8Addr, u8 u8High, u8 u8Low, const char *pszText12);

}  // namespace ssutest

#endif
