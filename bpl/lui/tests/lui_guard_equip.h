/*
 * Test support of the background menu's reboot guard: the equipment manager
 * started (its task owns the modules 1, 2 and 4 then, so the message manager
 * is started afresh first) with a system equipment (type 0x8001, id 1) that
 * holds the guard's two settings, the board clock at a fixed time. Removed
 * again by its destructor.
 */
#ifndef LUI_GUARD_EQUIP_H
#define LUI_GUARD_EQUIP_H

#include <gtest/gtest.h>

#include "board_time.h"
#include "equip_types.h"
#include "ivra_equip_mgr.h"
#include "lui_pdu_back.h"
#include "msg_manager.h"
#include "test_model.h"

namespace luitest {

class GuardEquip {
public:
    static constexpr u32 kNow = 1766000000u;
    /* Call from the test (ASSERT inside). */
    void Start()
    {
        ASSERT_EQ(0u, IVRA_MsgManagerInit());
        CIvraEquipManager *pManager = GetEquipManager();
        ASSERT_NE(nullptr, pManager);
        ASSERT_EQ(0, pManager->Init());
        ASSERT_EQ(0u, QTA_HandleInitialize("guard equip", &m_u32Handle));
        m_pSystem = new eqmtest::CTestEquip(1, m_u32Handle, Sigs(), 2, LUI_SYS_EQUIP_TYPE);
        ASSERT_EQ(0, m_pSystem->m_u16InitResult);
        ASSERT_EQ(0, pManager->AddEquip(m_pSystem));
        m_bAdded = true;
        const SysTime stNow = zevtest::TimeOf(kNow);
        ASSERT_EQ(0u, QTA_SystimeSet(&stNow));
    }
    /* Call before the board goes (the fixture's TearDown). */
    void Stop()
    {
        if (m_pSystem != nullptr) {
            if (!m_bAdded || GetEquipManager()->DeleteEquip(m_pSystem) == 0) {
                delete m_pSystem;
            }
            m_pSystem = nullptr;
            GetEquipManager()->ResetForTest();
        }
    }
    ~GuardEquip() { Stop(); }
    u32 Get(u16 u16Sig) const
    {
        u32 u32 = 0;
        (void)m_pSystem->GetSigValue(u16Sig, &u32);
        return u32;
    }
    void Set(u32 u32Count, u32 u32Start)
    {
        (void)m_pSystem->SetSigValue(LUI_SIG_REBOOT_COUNT, &u32Count);
        (void)m_pSystem->SetSigValue(LUI_SIG_REBOOT_START, &u32Start);
    }
    /* The system equipment taken away (1) or back (0). */
    void Remove(bool bRemove)
    {
        ASSERT_EQ(0, bRemove ? GetEquipManager()->DeleteEquip(m_pSystem) : GetEquipManager()->AddEquip(m_pSystem));
        m_bAdded = !bRemove;
    }

private:
    static const EquipSigDesc *Sigs()
    {
        static const EquipSigSampleAttr kAttr[2] = {{LUI_SIG_REBOOT_COUNT, 0, nullptr, nullptr, nullptr, 0, 0},
                                                    {LUI_SIG_REBOOT_START, 0, nullptr, nullptr, nullptr, 0, 0}};
        static const EquipSigDesc kSigs[2] = {{LUI_SIG_REBOOT_COUNT, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kAttr[0]},
                                              {LUI_SIG_REBOOT_START, SIG_KIND_SAMPLE, IVRA_TYPE_U32, 4, &kAttr[1]}};
        return kSigs;
    }
    u32 m_u32Handle = 0;
    eqmtest::CTestEquip *m_pSystem = nullptr;
    bool m_bAdded = false;
};

}  // namespace luitest

#endif
