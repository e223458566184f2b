/*
 * The energy object creator: the one place that knows which class implements
 * which manager kind. It constructs a manager for a key (equipment type,
 * equipment id, kind), initialises it, enters it in the scheduler and binds
 * its cells; it attaches managers to further equipment and tears them down
 * again. The device-manager base owns one creator; the plug-in ties the
 * device manager to its signal manager and scheduler with a binding.
 */
#ifndef EM_OBJECT_CREATOR_H
#define EM_OBJECT_CREATOR_H

#include "em_device_public.h"
#include "em_scheduler.h"
#include "em_signal_manage.h"
#include "msg_manager.h"

/* Manager kinds. */
#define EM_KIND_MAINS       2u
#define EM_KIND_LEAD_ACID   3u
#define EM_KIND_DIESEL      4u
#define EM_KIND_RESERVED5   5u
#define EM_KIND_LOADS       6u
#define EM_KIND_RECT_GROUP  7u
#define EM_KIND_RECTIFIER   8u
#define EM_KIND_LI_GROUP    9u
#define EM_KIND_AC_AIRCON   12u
/* EM_KIND_EFUSE 15u is declared with the signal manager */
#define EM_KIND_ACB_GROUP   16u
#define EM_KIND_ACB_MODULE  17u
#define EM_KIND_MINI_LI     18u

typedef u16 EmManagerKind;

typedef struct {
    u16 u16EquipType;
    u16 u16EquipId;
    u16 u16Kind;
} EmEquipKey;

class CIvraEmDeviceManagerBase;

typedef struct {
    CEMDeviceInterface *pLeadAcid;
    CEMDeviceInterface *pLoads;
    CEMDeviceInterface *pLiGroup;
    CEMDeviceInterface *pMiniLi;
    CEMDeviceInterface *pAcbModule;   /* only while it is being created */
    CEMDeviceInterface *pAcbGroup;
    CIvraEmDeviceManagerBase *pOwner;
} EmObjectCreator;

typedef struct EmPluginBinding {
    CIvraEmDeviceManagerBase *pDeviceManager;
    CEMSignalManager *pSignals;
    CEMScheduler *pScheduler;
    struct EmPluginBinding *pNext;
} EmPluginBinding;

/* The classes of the mains, diesel, load-route, AC air-conditioner and
 * e-fuse managers are registered here by their components; a kind without
 * a class creates nothing. */
typedef CEMDeviceInterface *(*EmManagerFactory)(void);
void EmCreator_SetFactory(u16 u16Kind, EmManagerFactory pfnFactory);

CEMDeviceInterface *EmCreator_CreateManager(EmObjectCreator *pstCreator, const EmEquipKey *pstKey,
                                            const EmDeviceCfg *pstCfg);
u16 EmCreator_DestroyManager(EmObjectCreator *pstCreator, const EmEquipKey *pstKey, CEMDeviceInterface *pManager);
u16 EmCreator_Subscribe(EmObjectCreator *pstCreator, const EmEquipKey *pstKey, CEMDeviceInterface *pManager);

/* Puts a binding at the head of the process-wide list; null when refused ("memerr"). */
EmPluginBinding *EmCreator_AddBinding(CIvraEmDeviceManagerBase *pOwner, CEMSignalManager *pSignals,
                                      CEMScheduler *pScheduler);
/* Unlinks and releases the binding of that device manager (for teardown). */
void EmCreator_RemoveBinding(CIvraEmDeviceManagerBase *pOwner);
EmPluginBinding *EmCreator_FindBinding(CIvraEmDeviceManagerBase *pOwner);
u16 EmCreator_AddSupply(CIvraEmDeviceManagerBase *pOwner, CEMSupplyDeviceInterface *pSupply);
u16 EmCreator_AddLoad(CIvraEmDeviceManagerBase *pOwner, CEMLoadDeviceInterface *pLoad);
u16 EmCreator_RemoveSupply(CIvraEmDeviceManagerBase *pOwner, CEMSupplyDeviceInterface *pSupply);
u16 EmCreator_RemoveLoad(CIvraEmDeviceManagerBase *pOwner, CEMLoadDeviceInterface *pLoad);

/*
 * The abstract device manager the plug-in knows: a device list and an owned
 * object creator; the lead-acid manager is read by the plug-in to route the
 * file-service answers.
 */
class CIvraEmDeviceManagerBase {
public:
    CIvraEmDeviceManagerBase();
    virtual ~CIvraEmDeviceManagerBase();
    virtual u16 Init() = 0;
    virtual void Run() = 0;
    virtual void OnMsg(const MsgHead *pstMsg) = 0;

    u16 InitDeviceList();
    u16 AddDevice(CEMDeviceInterface *pManager);
    u16 RemoveDevice(CEMDeviceInterface *pManager);
    CEMDeviceInterface *GetBattGroupManager() const { return m_pBattGroup; }

    u16 DeviceCount() const { return m_u16DeviceCount; }
    CEMDeviceInterface *Device(u16 u16Index) const { return static_cast<CEMDeviceInterface *>(m_ppDevices[u16Index]); }

protected:
    u16 m_u16DeviceCap = 0;
    u16 m_u16DeviceCount = 0;
    void **m_ppDevices = nullptr;
    EmObjectCreator *m_pstCreator = nullptr;
    CEMDeviceInterface *m_pBattGroup = nullptr;
};

#endif
