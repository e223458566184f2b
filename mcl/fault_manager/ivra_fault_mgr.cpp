/*
 * Fault manager singleton. It keeps what the product hands it; its task,
 * health files and debug server are not part of the unit yet.
 */
#include "ivra_fault_mgr.h"

#include <new>

u16 CFaultManager::Init(const FaultMgrInitPara *pstPara)
{
    if (pstPara == nullptr) {
        return 1;
    }
    m_stPara = *pstPara;
    return 0;
}

u16 CFaultManager::SetExtraExportFiles(const char *const *ppszFiles, u16 u16Count)
{
    if (ppszFiles == nullptr && u16Count != 0) {
        return 1;
    }
    m_ppszExtraFiles = ppszFiles;
    m_u16ExtraFiles = u16Count;
    return 0;
}

u16 CFaultManager::SetFaultFileWriter(IvraFaultFileWriter pfnWriter)
{
    m_pfnWriter = pfnWriter;
    return 0;
}

CFaultManager *IvraGetFaultManagerInstance(void)
{
    static CFaultManager *s_pInstance = new CFaultManager;
    return s_pInstance;
}
