/* The AC air conditioner's load manager: power asked for and start permission. */
#include "em_ac_aircon_manager.h"

#include <math.h>
#include <string.h>

#include <new>

#include "em_public.h"
#include "em_signal_manage.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"
#include "qta.h"

#define EM_AC_SRC "../public/bpl/energymanage/em_ac_aircon_manager/em_ac_aircon_manager"
#define EM_AC_LOG(...) IVRA_LogPrint(IVRA_MODULE_ENERGY_MANAGE, IVRA_LOG_ERR, EM_AC_SRC, __LINE__, __VA_ARGS__)

#define EM_VT_U32 5u
#define EM_VT_FLOAT 8u
// Highest count that is still raised: 32766 + 2 is 32768, so the u16 counter stops there and
// cannot wrap to 0.
#define EM_AC_COUNT_MAX 32766u
// In steps of 2 this is reached at the tenth sufficient grant in a row.
#define EM_AC_START_WAIT 20u
#define EM_AC_GRANT_TOLERANCE 0.001

/* The request state last logged, shared by every instance. */
static u32 s_u32LastLogged = 0;

// Returns null when memory runs out; nothing is thrown for the allocation.
CEMDeviceInterface *EmNewAcAirconManager(void) { return new (std::nothrow) CEMAcAirconManager; }

CEMAcAirconManager::~CEMAcAirconManager()
{
    if (m_pu32Cells != nullptr) {
        (void)QTA_MemFree_F(EmPublic_MemHandle(), m_pu32Cells, EM_AC_SRC, __LINE__);
        m_pu32Cells = nullptr;
    }
}

u32 CEMAcAirconManager::Init(CEMSignalManager *pSignals, const EmDeviceCfg *pstCfg)
{
    if (pSignals == nullptr || pstCfg == nullptr) {
        return 1;
    }
    m_pSignals = pSignals;
    m_stCfg = *pstCfg;
    void *pMem = QTA_MemAlloc_F(EmPublic_MemHandle(), 0, EM_AIRCON_CELLS * 4u, EM_AC_SRC, __LINE__);
    if (pMem == nullptr) {
        return 1;
    }
    // Zeroed cells mean no request, so the power stays 0 until signals arrive.
    memset(pMem, 0, EM_AIRCON_CELLS * 4u);
    m_pu32Cells = static_cast<u32 *>(pMem);
    m_u16CellCount = EM_AIRCON_CELLS;
    m_u32State = 1;
    m_stPower = {EM_POWER_GENERAL, 0.0f};
    m_u16GrantCnt = 0;
    return 0;
}

void CEMAcAirconManager::Run() {}

// Copies four raw bytes whatever the signal's type, so pValue must point to at least four. An
// index out of range or a null value is ignored and still returns 0.
u32 CEMAcAirconManager::OnSignal(u16 u16Index, const void *pValue)
{
    if (m_pu32Cells != nullptr && pValue != nullptr && u16Index < m_u16CellCount) {
        memcpy(&m_pu32Cells[u16Index], pValue, 4);
    }
    return 0;
}

const char *CEMAcAirconManager::GetName() { return "Ac Aircon"; }
u32 CEMAcAirconManager::GetState() { return m_u32State; }
u16 CEMAcAirconManager::GetPriority() { return m_stCfg.u16Priority; }
u32 CEMAcAirconManager::SwitchOn() { return 0; }
u32 CEMAcAirconManager::SwitchOff() { return 0; }

const EmPowerInfo *CEMAcAirconManager::GetPowerInfo()
{
    // While the request or the rated power is not valid, the power computed last is returned
    // unchanged.
    if (m_pu32Cells == nullptr || IVRA_IsValidValue(EM_VT_U32, &m_pu32Cells[0]) == 0 ||
        IVRA_IsValidValue(EM_VT_FLOAT, &m_pu32Cells[1]) == 0) {
        return &m_stPower;
    }
    u32 u32Request = m_pu32Cells[0];
    float fRatedKw = 0.0f;
    memcpy(&fRatedKw, &m_pu32Cells[1], 4);
    float fPower = 0.0f;
    // Cell 1 is in kW, the result in W: a rating of 1.5 asks for 4500 under request 1 or 2 and for
    // 1500 under request 3. Other requests ask for 0.
    if (u32Request == 1 || u32Request == 2) {
        fPower = fRatedKw * 3.0f * 1000.0f;
    } else if (u32Request == 3) {
        fPower = fRatedKw * 1000.0f;
    }
    m_stPower.fPower = fPower;
    if (u32Request != s_u32LastLogged) {
        EM_AC_LOG("%d->%d", static_cast<int>(s_u32LastLogged), static_cast<int>(u32Request));
        s_u32LastLogged = u32Request;
    }
    return &m_stPower;
}

// Compares the grant with the power GetPowerInfo stored last, so that call has to come first in a
// round. Any request other than 1 restarts the count.
void CEMAcAirconManager::SetGrantedPower(u32 u32Kind, float fGranted)
{
    (void)u32Kind;
    if (m_pu32Cells == nullptr || m_pu32Cells[0] != 1) {
        m_u16GrantCnt = 0;
        return;
    }
    double dGap = static_cast<double>(fGranted) - static_cast<double>(m_stPower.fPower);
    // Asked for 4500, a grant of 4500 or more counts; 4499 falls short and sets the count back to
    // 0.
    if (fabs(dGap) <= EM_AC_GRANT_TOLERANCE || dGap > 0.0) {
        if (m_u16GrantCnt <= EM_AC_COUNT_MAX) {
            m_u16GrantCnt = static_cast<u16>(m_u16GrantCnt + 2u);
        }
    } else {
        m_u16GrantCnt = 0;
    }
    // From the tenth grant on, the permission is sent again at each call until a short grant or
    // another request clears the count.
    if (m_u16GrantCnt >= EM_AC_START_WAIT && m_pSignals != nullptr) {
        u32 u32Permit = 2;
        (void)m_pSignals->SetDeviceSignal(this, 0, &u32Permit);
    }
}
