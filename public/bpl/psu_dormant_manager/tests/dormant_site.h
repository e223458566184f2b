/*
 * Fixture of the dormancy tests: the plug-in's objects without its task, and
 * the test playing module 1. The test's module 1 keeps a few equipment
 * instances as plain signal maps, answers the plug-in's subscriptions with
 * the current values, applies its set requests and reports the changes, and
 * lets each rectifier confirm an on/off command by reporting 0x1009 a few
 * cycles later, as a real rectifier does.
 */
#ifndef DORMANT_SITE_H
#define DORMANT_SITE_H

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "board_fixture.h"
#include "psu_dormant_plugin.h"
#include "run_log.h"

namespace dormtest {

struct SimEquip {
    u16 u16Type = 0;
    std::map<u16, u32> sigs;
    /* a pending on/off confirmation: the value and the cycles left */
    int iConfirmIn = -1;
    u32 u32ConfirmValue = 0;
};

struct SetRecord {
    u16 u16EquipId;
    u16 u16SigId;
    u32 u32Value;
    u32 u32Cycle;
};

u32 Bits(float f);
float Float(u32 u);

class DormantSite : public zevtest::BoardTest, protected zevtest::LogReading {
protected:
    void SetUp() override;
    void TearDown() override;

    /* equipment of the test's module 1 */
    void AddSystem(u16 u16Id = 1);
    void AddGroup(u16 u16Id = 3);
    void AddDiff(u16 u16Id = 81);
    void AddPsu(u16 u16Id, float fCapacity, u32 u32RunTime, u32 u32Efficiency = 90, u32 u32Phase = 0);
    /* the plug-in hears of the equipment: one 0x107 answer, types in this order */
    void SendList(const std::vector<u16> &types);
    void SendChange(u16 u16Op, u16 u16Type, u16 u16Id);
    /* a value changes at the equipment and is reported when subscribed */
    void Set(u16 u16Id, u16 u16Sig, u32 u32Value);
    void SetF(u16 u16Id, u16 u16Sig, float f) { Set(u16Id, u16Sig, Bits(f)); }
    u32 Get(u16 u16Id, u16 u16Sig) { return m_equips[u16Id].sigs[u16Sig]; }

    /* a site of a system (1), a rectifier group (3), the difference equipment
     * (81) and rectifiers 101.. of the given capacities, listed in that order */
    void StandardSite(const std::vector<float> &capacities, const std::vector<u32> &runTimes);
    /* the acceptance site's settings: automatic, enabled, high efficiency, no phase
     * balance, no battery needed, k 0.1, best efficiency 80, minimum 1, the load */
    void AcceptanceSettings(float fLoad);

    /* a fresh plug-in and an empty module 1 */
    void Restart();
    /* messages both ways until nothing is left */
    void Pump();
    /* one timer tick of the plug-in, after the rectifiers' confirmations due */
    void Cycle();
    void Cycles(u32 u32N)
    {
        for (u32 i = 0; i < u32N; ++i) {
            Cycle();
        }
    }
    /* the sets of one signal the plug-in requested, in order */
    std::vector<SetRecord> SetsOf(u16 u16Sig) const;
    /* rectifiers whose command 0x2003 is 1 */
    u32 SleepingCount();

    CPsuDormantGroupObj *Group() { return PsuDormant_Instance()->pGroup; }
    CPsuDormantPsuObj *Psu(u16 u16Id) { return PsuDormant_FindPsu(u16Id); }

    std::map<u16, SimEquip> m_equips;
    std::map<u16, std::vector<u16>> m_subscribed;   /* type → signals */
    std::vector<std::string> m_subscriptionPayloads;
    std::vector<SetRecord> m_sets;
    u32 m_u32EquipChangeRegs = 0;
    u32 m_u32Cycle = 0;
    int m_iConfirmCycles = 2;     /* a rectifier confirms its command after this many cycles */
    bool m_bConfirm = true;

private:
    void ReportAll(u16 u16Type);
    void Report(u16 u16Id, const std::vector<u16> &sigs);
    bool ServeModuleOne();
};

}  // namespace dormtest

#endif
