/*
 * Stand-in devices for the models' tests: an equipment of any type whose
 * sampled signals (u32, s32 or float, no limits) the test writes, in place
 * of the south devices (rectifier group, rectifiers, TCUs, battery
 * cabinets) whose own models come with later subsystems. Registered with
 * the equipment manager; the model fixture removes it again.
 */
#ifndef STAND_IN_DEVICE_H
#define STAND_IN_DEVICE_H

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "equip_sig_access.h"
#include "ivra_equip_mgr.h"
#include "test_model.h"

namespace modeltest {

class StandInDevice {
public:
    /* signals: {id, data type} */
    StandInDevice(u16 u16EquipId, u16 u16Type, u32 u32Handle, std::initializer_list<std::pair<u16, u32>> signals)
    {
        m_attrs.reserve(signals.size());
        m_descs.reserve(signals.size());
        for (const auto &s : signals) {
            m_attrs.push_back(EquipSigSampleAttr{s.first, 0, nullptr, nullptr, nullptr, 0, 0});
        }
        size_t i = 0;
        for (const auto &s : signals) {
            m_descs.push_back(EquipSigDesc{s.first, SIG_KIND_SAMPLE, static_cast<u8>(s.second), 4, &m_attrs[i++]});
        }
        m_pEquip = new eqmtest::CTestEquip(u16EquipId, u32Handle, m_descs.data(), static_cast<u16>(m_descs.size()),
                                           u16Type);
    }
    /* Registers the device; the fixture deletes it when it removes the equipment. */
    bool Add() { return m_pEquip->m_u16InitResult == 0 && GetEquipManager()->AddEquip(m_pEquip) == 0; }
    CIvraEquipmentBase *Get() const { return m_pEquip; }
    void SetU(u16 u16Sig, u32 u32Value) { (void)EquipSetU32(m_pEquip, u16Sig, u32Value); }
    void SetF(u16 u16Sig, float fValue) { (void)EquipSetFloat(m_pEquip, u16Sig, fValue); }

private:
    std::vector<EquipSigSampleAttr> m_attrs;
    std::vector<EquipSigDesc> m_descs;
    eqmtest::CTestEquip *m_pEquip;
};

}  // namespace modeltest

#endif
