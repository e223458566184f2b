/*
 * Fixture of the equipment manager's tests: a fresh board, the log, the
 * message manager and an initialised equipment manager whose task holds its
 * events (the start flag is never set here), so that tests drive the
 * periodic step themselves. Report recorders sit in report slots 0, 1, 2, 3
 * and 7.
 */
#ifndef EQM_TEST_FIXTURE_H
#define EQM_TEST_FIXTURE_H

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "board_fixture.h"
#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "run_log.h"
#include "test_model.h"

namespace eqmtest {

class EquipManagerTest : public zevtest::BoardTest, protected zevtest::LogReading {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        ASSERT_TRUE(zevtest::OpenRunLog(1));
        ASSERT_EQ(0u, IVRA_MsgManagerInit());
        m_pManager = GetEquipManager();
        ASSERT_NE(nullptr, m_pManager);
        ASSERT_EQ(0, m_pManager->Init());
        CEquipManagerReportProcess *pReport = CEquipManagerReportProcess::GetInstance();
        for (u16 u16Slot : {0, 1, 2, 3, 7}) {
            m_recorders[u16Slot] = std::make_unique<CReportRecorder>(u16Slot);
            ASSERT_EQ(0, pReport->SetRegObj(u16Slot, m_recorders[u16Slot].get()));
        }
    }
    void TearDown() override
    {
        if (m_pManager != nullptr) {
            m_pManager->ResetForTest();
        }
        BoardTest::TearDown();
    }
    CReportRecorder &Slot(u16 u16Slot) { return *m_recorders[u16Slot]; }

    CIvraEquipManager *m_pManager = nullptr;
    std::unique_ptr<CReportRecorder> m_recorders[EQM_REPORT_SLOTS];
};

/* Raw bytes of a value. */
template <typename T>
std::string Raw(T value)
{
    return std::string(reinterpret_cast<const char *>(&value), sizeof(T));
}

}  // namespace eqmtest

#endif
