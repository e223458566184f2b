/*
 * The serial equipment-test mode's communication: its task "MS_PLUGIN"
 * (module 24) finishes the test-mode start-up in its periodic step.
 */
#ifndef IVRA_MS_ET_COMM_H
#define IVRA_MS_ET_COMM_H

#include "qta_types.h"

/* The test-mode task's first periodic step runs this (the system types,
 * the test-mode factories and the start of the shared MCL task). */
typedef u16 (*EtModeSetupStep)(void);

class CMsEtComm {
public:
    static CMsEtComm *GetInstance();
    u16 Init();
    void SetSetupStep(EtModeSetupStep pfnStep) { m_pfnSetup = pfnStep; }
    void Step();

private:
    CMsEtComm() = default;
    u32 m_u32TaskId = 0;
    u32 m_u32TimerId = 0;
    EtModeSetupStep m_pfnSetup = nullptr;
    bool m_bSetUp = false;
};

#endif
