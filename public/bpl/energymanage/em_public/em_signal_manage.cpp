/* The energy-management signal manager: the shared binding engine with the
 * energy management's capacities (two e-fuse managers per equipment), its
 * exact-width values and its log texts. */
#include "em_signal_manage.h"

#include "ivra_modules.h"

namespace {

const SigEngineProfile kEmProfile = {
    "../public/bpl/energymanage/em_public/em_signal_manage",
    EM_KIND_EFUSE,      /* an e-fuse row has room for both managers of the e-fuse */
    1,                  /* the cells are four bytes wide: a value of another length reaches none */
    0,
    SIG_FULL_LOG_AST,
    0,
    "!",                /* answer to 0x10B not 0 */
    "!",                /* report reaching past its length */
    "! %#x",            /* type not subscribed */
    "memerr",
    nullptr,            /* no debug line per binding */
    "!",                /* device without cells */
    "!",                /* no block for the binding */
    nullptr,            /* no warning before a block is full */
    "!",                /* set request not sent */
    "M!",               /* set request not allocated */
};

void DeliverToManager(void *pDevice, u16 u16Index, const void *pValue)
{
    (void)static_cast<CEMDeviceInterface *>(pDevice)->OnSignal(u16Index, pValue);
}

}  // namespace

CEMSignalManager::CEMSignalManager() : m_engine(&kEmProfile, DeliverToManager, IVRA_MODULE_ENERGY_MANAGE) {}

CEMSignalManager::~CEMSignalManager() = default;

u16 CEMSignalManager::SubscribeDevice(u16 u16EquipType, u16 u16EquipId, u16 u16Kind, CEMDeviceInterface *pDevice)
{
    const u16 u16Cells = (pDevice == nullptr) ? 0 : pDevice->m_u16CellCount;
    /* the binding keeps the interface pointer, which DeliverToManager turns back */
    return m_engine.Insert(u16EquipType, u16EquipId, u16Kind, pDevice, u16Cells);
}
