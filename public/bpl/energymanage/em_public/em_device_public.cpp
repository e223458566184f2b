/* Destructors and default operations of the energy device interfaces. */
#include "em_device_public.h"

#include <stdint.h>

#include "ivra_log.h"
#include "ivra_modules.h"

#define EM_DEV_SRC "../public/bpl/energymanage/em_public/em_device_public"

CEMDeviceInterface::~CEMDeviceInterface()
{
    /* the manager has released the block; the pointer is only forgotten */
    IVRA_LogPrint(IVRA_MODULE_ENERGY_MANAGE, IVRA_LOG_INF, EM_DEV_SRC, __LINE__, "~CEMDI:%#lx",
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(this)));
    m_pu32Cells = nullptr;
}

void CEMDeviceInterface::ReservedHook(u32 u32Arg) { (void)u32Arg; }

const char *CEMDeviceInterface::GetName() { return "unknown"; }

CEMSupplyDeviceInterface::~CEMSupplyDeviceInterface()
{
    IVRA_LogPrint(IVRA_MODULE_ENERGY_MANAGE, IVRA_LOG_INF, EM_DEV_SRC, __LINE__, "~CEMSD:%#lx",
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(this)));
}

void CEMSupplyDeviceInterface::SetGrantedPower(u32 u32Kind, float fGranted)
{
    (void)u32Kind;
    (void)fGranted;
}

CEMLoadDeviceInterface::~CEMLoadDeviceInterface()
{
    IVRA_LogPrint(IVRA_MODULE_ENERGY_MANAGE, IVRA_LOG_INF, EM_DEV_SRC, __LINE__, "~CEMLD:%#lx",
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(this)));
}

void CEMLoadDeviceInterface::SetGrantedPower(u32 u32Kind, float fGranted)
{
    (void)u32Kind;
    (void)fGranted;
}
