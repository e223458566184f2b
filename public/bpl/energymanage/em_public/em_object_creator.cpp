/* The energy object creator and the device-manager base. */
#include "em_object_creator.h"

#include <new>

#include "em_battery_manager.h"
#include "em_libattery_manager.h"
#include "em_mini_libatt_manager.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "qta.h"

#define EM_OC_SRC "../public/bpl/energymanage/em_public/em_object_creator"
#define EM_OC_LOG(level, ...) IVRA_LogPrint(IVRA_MODULE_ENERGY_MANAGE, (level), EM_OC_SRC, __LINE__, __VA_ARGS__)
#define EM_KIND_MAX 19u

static EmPluginBinding *s_pstBindings = nullptr;
static EmManagerFactory s_apfnFactories[EM_KIND_MAX] = {};

void EmCreator_SetFactory(u16 u16Kind, EmManagerFactory pfnFactory)
{
    if (u16Kind < EM_KIND_MAX) {
        s_apfnFactories[u16Kind] = pfnFactory;
    }
}

EmPluginBinding *EmCreator_AddBinding(CIvraEmDeviceManagerBase *pOwner, CEMSignalManager *pSignals,
                                      CEMScheduler *pScheduler)
{
    void *pMem = QTA_MemAlloc_F(EmPublic_MemHandle(), 0, sizeof(EmPluginBinding), EM_OC_SRC, __LINE__);
    if (pMem == nullptr) {
        EM_OC_LOG(IVRA_LOG_ERR, "memerr");
        return nullptr;
    }
    EmPluginBinding *pstBinding = static_cast<EmPluginBinding *>(pMem);
    *pstBinding = {pOwner, pSignals, pScheduler, s_pstBindings};
    s_pstBindings = pstBinding;
    return pstBinding;
}

void EmCreator_RemoveBinding(CIvraEmDeviceManagerBase *pOwner)
{
    for (EmPluginBinding **ppLink = &s_pstBindings; *ppLink != nullptr; ppLink = &(*ppLink)->pNext) {
        if ((*ppLink)->pDeviceManager == pOwner) {
            EmPluginBinding *pstGone = *ppLink;
            *ppLink = pstGone->pNext;
            (void)QTA_MemFree_F(EmPublic_MemHandle(), pstGone, EM_OC_SRC, __LINE__);
            return;
        }
    }
}

EmPluginBinding *EmCreator_FindBinding(CIvraEmDeviceManagerBase *pOwner)
{
    for (EmPluginBinding *pstBinding = s_pstBindings; pstBinding != nullptr; pstBinding = pstBinding->pNext) {
        if (pstBinding->pDeviceManager == pOwner) {
            return pstBinding;
        }
    }
    return nullptr;
}

u16 EmCreator_AddSupply(CIvraEmDeviceManagerBase *pOwner, CEMSupplyDeviceInterface *pSupply)
{
    EmPluginBinding *pstBinding = EmCreator_FindBinding(pOwner);
    if (pstBinding == nullptr) {
        return 1;
    }
    (void)pstBinding->pScheduler->AddSupply(pSupply);
    return 0;
}

u16 EmCreator_AddLoad(CIvraEmDeviceManagerBase *pOwner, CEMLoadDeviceInterface *pLoad)
{
    EmPluginBinding *pstBinding = EmCreator_FindBinding(pOwner);
    if (pstBinding == nullptr) {
        return 1;
    }
    (void)pstBinding->pScheduler->AddLoad(pLoad);
    return 0;
}

u16 EmCreator_RemoveSupply(CIvraEmDeviceManagerBase *pOwner, CEMSupplyDeviceInterface *pSupply)
{
    EmPluginBinding *pstBinding = EmCreator_FindBinding(pOwner);
    if (pSupply == nullptr || pstBinding == nullptr) {
        return 1;
    }
    pstBinding->pScheduler->RemoveSupply(pSupply);
    return 0;
}

u16 EmCreator_RemoveLoad(CIvraEmDeviceManagerBase *pOwner, CEMLoadDeviceInterface *pLoad)
{
    EmPluginBinding *pstBinding = EmCreator_FindBinding(pOwner);
    if (pLoad == nullptr || pstBinding == nullptr) {
        return 1;
    }
    pstBinding->pScheduler->RemoveLoad(pLoad);
    return 0;
}

/* The creator slot of a kind that may exist once, or null. */
static CEMDeviceInterface **EmSlotOf(EmObjectCreator *pstCreator, u16 u16Kind)
{
    switch (u16Kind) {
    case EM_KIND_LEAD_ACID:
        return &pstCreator->pLeadAcid;
    case EM_KIND_LOADS:
        return &pstCreator->pLoads;
    case EM_KIND_LI_GROUP:
        return &pstCreator->pLiGroup;
    case EM_KIND_ACB_GROUP:
        return &pstCreator->pAcbGroup;
    case EM_KIND_MINI_LI:
        return &pstCreator->pMiniLi;
    case EM_KIND_ACB_MODULE:
        return &pstCreator->pAcbModule;
    default:
        return nullptr;
    }
}

static CEMDeviceInterface *EmConstruct(u16 u16Kind)
{
    switch (u16Kind) {
    case EM_KIND_LEAD_ACID:
        return new CEMBattGroupManager;
    case EM_KIND_LI_GROUP:
        return new CEMLiBattGroupManager;
    case EM_KIND_ACB_GROUP:
        return new CEMAcbLiBattGroupManage;
    case EM_KIND_ACB_MODULE:
        return new CEMAcbLiBattManage;
    case EM_KIND_MINI_LI:
        return new CEMMiniLiBattManager;
    case EM_KIND_MAINS:
    case EM_KIND_DIESEL:
    case EM_KIND_LOADS:
    case EM_KIND_AC_AIRCON:
    case EM_KIND_EFUSE:
        return (s_apfnFactories[u16Kind] != nullptr) ? s_apfnFactories[u16Kind]() : nullptr;
    default:
        return nullptr;
    }
}

static bool EmIsBattery(u16 u16Kind)
{
    return u16Kind == EM_KIND_LEAD_ACID || u16Kind == EM_KIND_LI_GROUP || u16Kind == EM_KIND_ACB_GROUP ||
           u16Kind == EM_KIND_MINI_LI;
}

static CEMAcbLiBattGroupManage *EmAcbGroup(EmObjectCreator *pstCreator)
{
    return dynamic_cast<CEMAcbLiBattGroupManage *>(pstCreator->pAcbGroup);
}

/* Enters a new manager in the scheduler, or for an ACB module in its group; 0 or 1. */
static u16 EmEnter(EmObjectCreator *pstCreator, u16 u16Kind, CEMDeviceInterface *pManager)
{
    CIvraEmDeviceManagerBase *pOwner = pstCreator->pOwner;
    CEMSupplyDeviceInterface *pSupply = dynamic_cast<CEMSupplyDeviceInterface *>(pManager);
    CEMLoadDeviceInterface *pLoad = dynamic_cast<CEMLoadDeviceInterface *>(pManager);
    if (u16Kind == EM_KIND_ACB_MODULE) {
        CEMAcbLiBattGroupManage *pGroup = EmAcbGroup(pstCreator);
        CEMAcbLiBattManage *pModule = dynamic_cast<CEMAcbLiBattManage *>(pManager);
        return (pGroup != nullptr && pModule != nullptr) ? pGroup->RegAcbLiBatt(pModule) : 1;
    }
    if ((u16Kind == EM_KIND_MAINS || u16Kind == EM_KIND_DIESEL || EmIsBattery(u16Kind)) && pSupply != nullptr) {
        (void)EmCreator_AddSupply(pOwner, pSupply);
    }
    if ((u16Kind == EM_KIND_LOADS || u16Kind == EM_KIND_AC_AIRCON || u16Kind == EM_KIND_EFUSE || EmIsBattery(u16Kind)) &&
        pLoad != nullptr) {
        (void)EmCreator_AddLoad(pOwner, pLoad);
    }
    return 0;
}

static void EmLogCreated(u16 u16Kind, CEMDeviceInterface *pManager)
{
    void *pObject = dynamic_cast<void *>(pManager);
    switch (u16Kind) {
    case EM_KIND_MAINS:
        EM_OC_LOG(IVRA_LOG_ERR, "M%p", pObject);
        break;
    case EM_KIND_LEAD_ACID:
        EM_OC_LOG(IVRA_LOG_ERR, "! %p %p", pObject, static_cast<void *>(pManager));
        break;
    case EM_KIND_DIESEL:
        EM_OC_LOG(IVRA_LOG_ERR, "Sp%p", pObject);
        break;
    case EM_KIND_AC_AIRCON:
        EM_OC_LOG(IVRA_LOG_INF, "Ac%p", pObject);
        break;
    case EM_KIND_LI_GROUP:
    case EM_KIND_ACB_GROUP:
    case EM_KIND_ACB_MODULE:
    case EM_KIND_MINI_LI:
        EM_OC_LOG(IVRA_LOG_INF, "F>Li %p", pObject);
        break;
    default:
        break;
    }
}

CEMDeviceInterface *EmCreator_CreateManager(EmObjectCreator *pstCreator, const EmEquipKey *pstKey,
                                            const EmDeviceCfg *pstCfg)
{
    if (pstCreator == nullptr || pstKey == nullptr) {
        return nullptr;
    }
    EmPluginBinding *pstBinding = EmCreator_FindBinding(pstCreator->pOwner);
    if (pstBinding == nullptr) {
        return nullptr;
    }
    u16 u16Kind = pstKey->u16Kind;
    CEMDeviceInterface **ppSlot = EmSlotOf(pstCreator, u16Kind);
    if (u16Kind == EM_KIND_ACB_MODULE) {
        if (pstCreator->pAcbGroup == nullptr) {
            return nullptr;
        }
    } else if (ppSlot != nullptr && *ppSlot != nullptr) {
        return nullptr;
    }
    CEMDeviceInterface *pManager = EmConstruct(u16Kind);
    if (pManager == nullptr) {
        return nullptr;
    }
    if (ppSlot != nullptr) {
        *ppSlot = pManager;
    }
    u16 u16Failed = (pManager->Init(pstBinding->pSignals, pstCfg) != 0) ? 1 : 0;
    if (u16Failed == 0) {
        u16Failed = EmEnter(pstCreator, u16Kind, pManager);
    }
    if (u16Failed != 0) {
        delete pManager;
        if (ppSlot != nullptr) {
            *ppSlot = nullptr;
        }
        return nullptr;
    }
    EmLogCreated(u16Kind, pManager);
    (void)EmCreator_Subscribe(pstCreator, pstKey, pManager);
    return pManager;
}

u16 EmCreator_Subscribe(EmObjectCreator *pstCreator, const EmEquipKey *pstKey, CEMDeviceInterface *pManager)
{
    if (pManager == nullptr || pstCreator == nullptr || pstKey == nullptr) {
        return 1;
    }
    EmPluginBinding *pstBinding = EmCreator_FindBinding(pstCreator->pOwner);
    if (pstBinding == nullptr) {
        return 1;
    }
    return pstBinding->pSignals->SubscribeDevice(pstKey->u16EquipType, pstKey->u16EquipId, pstKey->u16Kind, pManager);
}

u16 EmCreator_DestroyManager(EmObjectCreator *pstCreator, const EmEquipKey *pstKey, CEMDeviceInterface *pManager)
{
    if (pstCreator == nullptr || pstKey == nullptr || pManager == nullptr) {
        return 1;
    }
    EmPluginBinding *pstBinding = EmCreator_FindBinding(pstCreator->pOwner);
    if (pstBinding == nullptr) {
        return 1;
    }
    (void)pstBinding->pSignals->UnsubscribeDevice(pstKey->u16EquipType, pstKey->u16EquipId, pManager);
    CIvraEmDeviceManagerBase *pOwner = pstCreator->pOwner;
    u16 u16Kind = pstKey->u16Kind;
    if (EmIsBattery(u16Kind)) {
        (void)EmCreator_RemoveSupply(pOwner, dynamic_cast<CEMSupplyDeviceInterface *>(pManager));
        (void)EmCreator_RemoveLoad(pOwner, dynamic_cast<CEMLoadDeviceInterface *>(pManager));
        *EmSlotOf(pstCreator, u16Kind) = nullptr;
    } else if (u16Kind == EM_KIND_DIESEL) {
        CEMSupplyDeviceInterface *pSupply = dynamic_cast<CEMSupplyDeviceInterface *>(pManager);
        if (pSupply != nullptr) {
            (void)EmCreator_RemoveSupply(pOwner, pSupply);
        }
    } else if (u16Kind == EM_KIND_AC_AIRCON || u16Kind == EM_KIND_EFUSE) {
        CEMLoadDeviceInterface *pLoad = dynamic_cast<CEMLoadDeviceInterface *>(pManager);
        if (pLoad != nullptr) {
            (void)EmCreator_RemoveLoad(pOwner, pLoad);
        }
    } else if (u16Kind == EM_KIND_ACB_MODULE) {
        CEMAcbLiBattManage *pModule = dynamic_cast<CEMAcbLiBattManage *>(pManager);
        CEMAcbLiBattGroupManage *pGroup = EmAcbGroup(pstCreator);
        if (pModule != nullptr && pGroup != nullptr) {
            (void)pGroup->UnRegAcbLi(pModule);
        }
    } else if (u16Kind != EM_KIND_RESERVED5) {
        EM_OC_LOG(IVRA_LOG_ERR, "! 0x%x", u16Kind);
        return 1;
    }
    delete pManager;
    return 0;
}

CIvraEmDeviceManagerBase::CIvraEmDeviceManagerBase()
{
    m_pstCreator = new (std::nothrow) EmObjectCreator{nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, this};
}

CIvraEmDeviceManagerBase::~CIvraEmDeviceManagerBase()
{
    delete m_pstCreator;
    m_pstCreator = nullptr;
    m_pBattGroup = nullptr;
    EmPublic_FreeArray(m_ppDevices);
    m_ppDevices = nullptr;
}

u16 CIvraEmDeviceManagerBase::InitDeviceList()
{
    void **ppArray = nullptr;
    if (EmPublic_AllocPtrArray(EM_ARRAY_STEP, &ppArray) != 0) {
        return 1;
    }
    EmPublic_FreeArray(m_ppDevices);
    m_ppDevices = ppArray;
    m_u16DeviceCap = EM_ARRAY_STEP;
    m_u16DeviceCount = 0;
    return 0;
}

u16 CIvraEmDeviceManagerBase::AddDevice(CEMDeviceInterface *pManager)
{
    return EmPublic_AddPtr(pManager, &m_u16DeviceCap, &m_u16DeviceCount, &m_ppDevices);
}

u16 CIvraEmDeviceManagerBase::RemoveDevice(CEMDeviceInterface *pManager)
{
    if (m_ppDevices == nullptr) {
        return 1;
    }
    return EmPublic_RemovePtr(pManager, &m_u16DeviceCount, m_ppDevices);
}
