/* The plug-ins' signal manager on the shared binding engine, and the device base. */
#include "bpl_signal_manager.h"

#include "ivra_log.h"
#include "ivra_modules.h"

namespace {

const SigEngineProfile kBplProfile = {
    "../public/bpl/signal_manager/bpl_signal_manager",
    SIG_NO_KIND,        /* one binding per subscription row of the type */
    0,                  /* a value of up to four bytes arrives zero-filled to four */
    1,                  /* an equipment reported twice (0x107, then 0x108) binds once */
    SIG_FULL_LOG_ASSERT,
    1,
    "Sig reg err",
    nullptr,
    "Err type %#x",
    "memerr",
    "Insert %#x %#x %#x %#x",
    "DeviceSignal err",
    "Insert error",
    "SigIdxReachMax",
    "SendSetSigMsg fail",
    "Malloc fail",
};

void DeliverToDevice(void *pDevice, u16 u16Index, const void *pValue)
{
    (void)static_cast<CBplDeviceInterface *>(pDevice)->OnSignal(u16Index, pValue);
}

}  // namespace

CBplDeviceInterface::~CBplDeviceInterface()
{
    if (m_pu32Values != nullptr) {
        IVRA_LogPrint(0, IVRA_LOG_ERR, "../public/bpl/signal_manager/bpl_signal_manager", __LINE__, "Buff leak err");
    }
}

CBplSignalManager::CBplSignalManager() : m_engine(&kBplProfile, DeliverToDevice, IVRA_MODULE_ENERGY_MANAGE) {}

/* The bindings live until the process ends; the engine releases its tables with the object. */
CBplSignalManager::~CBplSignalManager() = default;

u16 CBplSignalManager::InsertDevice(u16 u16EquipType, u16 u16EquipId, u16 u16Kind, CBplDeviceInterface *pDevice)
{
    const u16 u16Signals = (pDevice == nullptr) ? 0 : pDevice->GetSignalCount();
    return m_engine.Insert(u16EquipType, u16EquipId, u16Kind, pDevice, u16Signals);
}
