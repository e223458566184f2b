/*
 * Floats share the u32 cells bit for bit, copied with memcpy so that no numeric conversion or
 * aliasing comes in; set requests go to the signal manager and do not write the cell here.
 */
#include "em_acbli_cells.h"

#include <math.h>
#include <string.h>

float CEMAcbLiCells::F32(u16 u16Index) const
{
    float fValue = 0.0f;
    memcpy(&fValue, &m_pSigValues[u16Index], 4);
    return fValue;
}

void CEMAcbLiCells::PutF(u16 u16Index, float fValue) { memcpy(&m_pSigValues[u16Index], &fValue, 4); }

void CEMAcbLiCells::Req(u16 u16Index, u32 u32Value)
{
    // Without a signal manager the request is dropped silently.
    if (m_pSigMgr != nullptr) {
        (void)m_pSigMgr->SetDeviceSignal(m_pDevice, u16Index, &u32Value);
    }
}

void CEMAcbLiCells::ReqF(u16 u16Index, float fValue)
{
    if (m_pSigMgr != nullptr) {
        (void)m_pSigMgr->SetDeviceSignal(m_pDevice, u16Index, &fValue);
    }
}

/* An invalid (NaN) operand gives way to the other one. */
float EmAcb_Min(float fA, float fB) { return fminf(fA, fB); }
float EmAcb_Max(float fA, float fB) { return fmaxf(fA, fB); }
// NaN is near nothing.
bool EmAcb_Near(float fA, float fB) { return fabsf(fA - fB) <= 0.001f; }
