/* The product's energy device manager. */
#include "em_scheduler_manage.h"

#include "em_public.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_public.h"

// Turns equipment announcements into energy device managers and ties each manager to the other
// equipment it reads. OnMsg hands a list or change message to its parser, which calls OnEquipAdded
// or OnEquipRemoved per equipment; these build through Create, link through Attach and tear down
// through Remove. The remembered ids and manager pointers are the shared state that makes the
// arrival order workable: a handler looks at what is already known and leaves its own mark for
// later ones. Init has to run before the first equipment.
#define EM_DM_LOG(level, ...) IVRA_LOG(IVRA_MODULE_ENERGY_MANAGE, (level), __VA_ARGS__)

/* Equipment types the device manager knows. */
#define EM_T_SYSTEM     0x8001u
// Handled on removal only, where it is accepted without doing anything; on addition it falls into
// the default case.
#define EM_T_RECTIFIER  0x8002u
#define EM_T_RECT_GROUP 0x8003u
#define EM_T_BATT_GROUP 0x8004u
#define EM_T_LI_GROUP   0x8006u
// Has no manager of its own: only its id is kept, so that battery managers can be attached to it.
#define EM_T_8008       0x8008u
#define EM_T_DIESEL     0x800Eu
#define EM_T_ACB_GROUP  0x8018u
#define EM_T_ACB_BOARD  0x8019u
#define EM_T_AIRCON     0x8021u
#define EM_T_EFUSE      0x8033u
#define EM_T_DIFF       0x8051u
#define EM_T_MINI_LI    0x9014u

// The first value is what a manager later reports as its priority, for example 300 for the diesel
// and 500 for an e-fuse. Kinds without a case, such as the rectifier group and the ACB module, get
// all zeros.
static EmDeviceCfg EmCfgOf(u16 u16Kind)
{
    switch (u16Kind) {
    case EM_KIND_MAINS:
        return {400, 0, 0};
    case EM_KIND_LEAD_ACID:
        return {300, 1, 5};
    case EM_KIND_DIESEL:
        return {300, 0, 0};
    case EM_KIND_LOADS:
    case EM_KIND_EFUSE:
        return {500, 0, 0};
    case EM_KIND_LI_GROUP:
    case EM_KIND_ACB_GROUP:
    case EM_KIND_MINI_LI:
        return {300, 0, 5};
    case EM_KIND_AC_AIRCON:
        return {400, 0, 0};
    default:
        return {0, 0, 0};
    }
}

// Puts every id and pointer back to "not known" and then prepares the device list, whose result is
// returned. Pointers are only cleared here; no manager is destroyed.
u16 CEMDeviceManager::Init()
{
    m_u16SystemId = m_u16Id8008 = m_u16BattGroupId = m_u16RectGroupId = m_u16DieselId = m_u16DiffId = EM_EQUIP_NONE;
    m_pLoads = m_pLiGroup = m_pAcbGroup = m_pMiniLi = m_pDiesel = m_pMains = m_pAircon = nullptr;
    // Not declared in this class but inherited, hence the separate line.
    m_pBattGroup = nullptr;
    // A free e-fuse slot is recognised by its null manager, so the id can be 0.
    for (auto &stSlot : m_astEfuse) {
        stSlot = {nullptr, 0};
    }
    // A free ACB slot is recognised by the id EM_EQUIP_NONE, not by the pointer. The member
    // initialiser leaves these ids at 0, so no board finds a slot until this loop has run.
    for (auto &stSlot : m_astAcb) {
        stSlot = {EM_EQUIP_NONE, nullptr};
    }
    return InitDeviceList();
}

// Builds a manager for the equipment and enters it in the device list. The caller gets a pointer
// only when both steps worked, so a non-null result is always a listed manager.
CEMDeviceInterface *CEMDeviceManager::Create(u16 u16Type, u16 u16Id, u16 u16Kind)
{
    EmEquipKey stKey = {u16Type, u16Id, u16Kind};
    EmDeviceCfg stCfg = EmCfgOf(u16Kind);
    CEMDeviceInterface *pManager = EmCreator_CreateManager(m_pstCreator, &stKey, &stCfg);
    if (pManager == nullptr) {
        return nullptr;
    }
    if (AddDevice(pManager) != 0) {
        /* not in the list it could never be removed: undo it where the kind can be destroyed */
        (void)EmCreator_DestroyManager(m_pstCreator, &stKey, pManager);
        return nullptr;
    }
    return pManager;
}

// Subscribes a manager to the signals of another equipment: the key joins the manager's own kind
// with the type and id of the equipment it is to read. A null manager or an unknown id is skipped
// quietly, which lets the handlers call this without checking what has arrived so far.
void CEMDeviceManager::Attach(CEMDeviceInterface *pManager, u16 u16Kind, u16 u16Type, u16 u16Id)
{
    if (pManager == nullptr || u16Id == EM_EQUIP_NONE) {
        return;
    }
    EmEquipKey stKey = {u16Type, u16Id, u16Kind};
    (void)EmCreator_Subscribe(m_pstCreator, &stKey, pManager);
}

// One system equipment yields two managers, mains and loads, told apart only by their kind. The
// result counts the failed steps out of three: mains, loads and taking the system id. With no
// class for mains and loads, a first system returns 2 and a second one 3.
u16 CEMDeviceManager::AddSystem(u16 u16Id)
{
    u16 u16Result = 0;
    m_pMains = Create(EM_T_SYSTEM, u16Id, EM_KIND_MAINS);
    if (m_pMains == nullptr) {
        u16Result = static_cast<u16>(u16Result + 1);
    } else {
        Attach(m_pMains, EM_KIND_MAINS, EM_T_DIESEL, m_u16DieselId);
        Attach(m_pMains, EM_KIND_MAINS, EM_T_RECT_GROUP, m_u16RectGroupId);
    }
    m_pLoads = Create(EM_T_SYSTEM, u16Id, EM_KIND_LOADS);
    if (m_pLoads == nullptr) {
        u16Result = static_cast<u16>(u16Result + 1);
    } else {
        // Unlike the mains, the loads are not attached to a rectifier group that is already known;
        // they get it only from AddRectGroup, when the group arrives after the system.
        Attach(m_pLoads, EM_KIND_LOADS, EM_T_DIFF, m_u16DiffId);
    }
    // The first system keeps its id. A further one counts as a failed step and the attachments
    // below are left out.
    if (m_u16SystemId != EM_EQUIP_NONE) {
        return static_cast<u16>(u16Result + 1);
    }
    m_u16SystemId = u16Id;
    // Managers that were there before the system are attached now. Those created later do it in
    // their own handler, from m_u16SystemId.
    Attach(m_pBattGroup, EM_KIND_LEAD_ACID, EM_T_SYSTEM, u16Id);
    Attach(m_pLiGroup, EM_KIND_LI_GROUP, EM_T_SYSTEM, u16Id);
    Attach(m_pAcbGroup, EM_KIND_ACB_GROUP, EM_T_SYSTEM, u16Id);
    for (auto &stSlot : m_astEfuse) {
        Attach(stSlot.pManager, EM_KIND_EFUSE, EM_T_SYSTEM, u16Id);
    }
    Attach(m_pDiesel, EM_KIND_DIESEL, EM_T_SYSTEM, u16Id);
    if (m_pMiniLi != nullptr) {
        EM_DM_LOG(IVRA_LOG_INF, "sys-MiniLi");
        Attach(m_pMiniLi, EM_KIND_MINI_LI, EM_T_SYSTEM, u16Id);
    }
    return u16Result;
}

// Only the id and the attachments matter here. As the result is 1 even when all of them worked, an
// equipment list with a rectifier group logs "0x8003 fail" in normal operation.
u16 CEMDeviceManager::AddRectGroup(u16 u16Id)
{
    m_u16RectGroupId = u16Id;
    (void)Create(EM_T_RECT_GROUP, u16Id, EM_KIND_RECT_GROUP);   /* no class: yields no manager */
    Attach(m_pBattGroup, EM_KIND_LEAD_ACID, EM_T_RECT_GROUP, u16Id);
    Attach(m_pMains, EM_KIND_MAINS, EM_T_RECT_GROUP, u16Id);
    Attach(m_pLoads, EM_KIND_LOADS, EM_T_RECT_GROUP, u16Id);
    // The check is for the log line; Attach would skip a null manager by itself.
    if (m_pLiGroup != nullptr) {
        EM_DM_LOG(IVRA_LOG_ERR, "P-L");
        Attach(m_pLiGroup, EM_KIND_LI_GROUP, EM_T_RECT_GROUP, u16Id);
    }
    if (m_pAcbGroup != nullptr) {
        EM_DM_LOG(IVRA_LOG_ERR, "P-ACB");
        Attach(m_pAcbGroup, EM_KIND_ACB_GROUP, EM_T_RECT_GROUP, u16Id);
    }
    if (m_pMiniLi != nullptr) {
        /* the mini lithium battery was announced first: its rectifier rows are bound now */
        EM_DM_LOG(IVRA_LOG_INF, "psu-MiniLi");
        Attach(m_pMiniLi, EM_KIND_MINI_LI, EM_T_RECT_GROUP, u16Id);
    }
    for (auto &stSlot : m_astEfuse) {
        Attach(stSlot.pManager, EM_KIND_EFUSE, EM_T_RECT_GROUP, u16Id);
    }
    return 1;   /* there is no rectifier-group manager */
}

u16 CEMDeviceManager::AddEfuse(u16 u16Id)
{
    int iSlot = -1;
    bool bKnown = false;
    // The scan has no early exit: it must see every slot to find a duplicate id, and it ends with
    // the highest free index. With both slots free the first e-fuse goes into slot 1 and the
    // second into slot 0.
    for (int i = 0; i < static_cast<int>(EM_EFUSE_SLOTS); ++i) {
        if (m_astEfuse[i].pManager != nullptr && m_astEfuse[i].u16Id == u16Id) {
            bKnown = true;
        }
        if (m_astEfuse[i].pManager == nullptr) {
            iSlot = i;   /* the last free one */
        }
    }
    CEMDeviceInterface *pManager = nullptr;
    // A duplicate id and a full table skip the creation, so they end in the same "Fail" line as a
    // creation that did not work.
    if (!bKnown && iSlot >= 0) {
        pManager = Create(EM_T_EFUSE, u16Id, EM_KIND_EFUSE);
    }
    if (pManager == nullptr) {
        EM_DM_LOG(IVRA_LOG_ERR, "Fail");
        return 1;
    }
    m_astEfuse[iSlot] = {pManager, u16Id};
    Attach(pManager, EM_KIND_EFUSE, EM_T_RECT_GROUP, m_u16RectGroupId);
    Attach(pManager, EM_KIND_EFUSE, EM_T_SYSTEM, m_u16SystemId);
    Attach(pManager, EM_KIND_EFUSE, EM_T_DIFF, m_u16DiffId);
    return 0;
}

/* The battery families announced by their own equipment: one manager, refused a second time. */
u16 CEMDeviceManager::AddSingle(u16 u16Type, u16 u16Id, u16 u16Kind, CEMDeviceInterface **ppRef, const char *pszFail)
{
    if (*ppRef != nullptr) {
        return 1;   /* built for one instance: a second would be an orphan */
    }
    *ppRef = Create(u16Type, u16Id, u16Kind);
    // Callers that pass no text, the lead-acid and diesel cases, fail without a log line here.
    if (*ppRef == nullptr) {
        if (pszFail != nullptr) {
            EM_DM_LOG(IVRA_LOG_ERR, "%s", pszFail);
        }
        return 1;
    }
    return 0;
}

// Returns 0 when the equipment was taken in, otherwise the number of failed steps, which only the
// system can bring above 1. A type without a case also returns 0, so unmanaged equipment in a list
// is not logged as a failure.
u16 CEMDeviceManager::OnEquipAdded(u16 u16Type, u16 u16Id)
{
    switch (u16Type) {
    case EM_T_SYSTEM:
        return AddSystem(u16Id);
    case EM_T_RECT_GROUP:
        return AddRectGroup(u16Id);
    case EM_T_BATT_GROUP:
        // Tested before the id is stored, otherwise a refused second group would replace the id of
        // the first.
        if (m_pBattGroup != nullptr) {
            return 1;
        }
        m_u16BattGroupId = u16Id;
        if (AddSingle(u16Type, u16Id, EM_KIND_LEAD_ACID, &m_pBattGroup, nullptr) != 0) {
            return 1;
        }
        Attach(m_pBattGroup, EM_KIND_LEAD_ACID, EM_T_RECT_GROUP, m_u16RectGroupId);
        Attach(m_pBattGroup, EM_KIND_LEAD_ACID, EM_T_SYSTEM, m_u16SystemId);
        Attach(m_pBattGroup, EM_KIND_LEAD_ACID, EM_T_8008, m_u16Id8008);
        Attach(m_pBattGroup, EM_KIND_LEAD_ACID, EM_T_DIESEL, m_u16DieselId);
        return 0;
    case EM_T_LI_GROUP:
    case EM_T_MINI_LI: {
        bool bLi = (u16Type == EM_T_LI_GROUP);
        // Both lithium families run through the same code; the pointer to the member decides which
        // of the two is filled.
        CEMDeviceInterface **ppRef = bLi ? &m_pLiGroup : &m_pMiniLi;
        u16 u16Kind = bLi ? EM_KIND_LI_GROUP : EM_KIND_MINI_LI;
        if (AddSingle(u16Type, u16Id, u16Kind, ppRef, "MLBFail") != 0) {
            return 1;
        }
        if (m_u16RectGroupId != EM_EQUIP_NONE) {
            EM_DM_LOG(IVRA_LOG_ERR, "P-L");
            Attach(*ppRef, u16Kind, EM_T_RECT_GROUP, m_u16RectGroupId);
        }
        if (m_u16SystemId != EM_EQUIP_NONE) {
            EM_DM_LOG(IVRA_LOG_ERR, "S-L");
            Attach(*ppRef, u16Kind, EM_T_SYSTEM, m_u16SystemId);
        }
        return 0;
    }
    case EM_T_8008:
        // The id itself is the "already announced" mark, as there is no manager pointer to test.
        if (m_u16Id8008 != EM_EQUIP_NONE) {
            return 1;
        }
        m_u16Id8008 = u16Id;
        Attach(m_pBattGroup, EM_KIND_LEAD_ACID, EM_T_8008, u16Id);
        Attach(m_pLiGroup, EM_KIND_LI_GROUP, EM_T_8008, u16Id);
        return 0;
    case EM_T_DIESEL:
        // As with the battery group, the test comes before the id is overwritten, because
        // AddSystem and other handlers attach to m_u16DieselId.
        if (m_pDiesel != nullptr) {
            return 1;
        }
        m_u16DieselId = u16Id;
        if (AddSingle(u16Type, u16Id, EM_KIND_DIESEL, &m_pDiesel, nullptr) != 0) {
            return 1;
        }
        Attach(m_pDiesel, EM_KIND_DIESEL, EM_T_SYSTEM, m_u16SystemId);
        Attach(m_pMains, EM_KIND_MAINS, EM_T_DIESEL, u16Id);
        Attach(m_pBattGroup, EM_KIND_LEAD_ACID, EM_T_DIESEL, u16Id);
        Attach(m_pAcbGroup, EM_KIND_ACB_GROUP, EM_T_DIESEL, u16Id);
        return 0;
    case EM_T_ACB_GROUP:
        if (AddSingle(u16Type, u16Id, EM_KIND_ACB_GROUP, &m_pAcbGroup, "ACBFail") != 0) {
            return 1;
        }
        if (m_u16RectGroupId != EM_EQUIP_NONE) {
            EM_DM_LOG(IVRA_LOG_ERR, "P-ACBL");
            Attach(m_pAcbGroup, EM_KIND_ACB_GROUP, EM_T_RECT_GROUP, m_u16RectGroupId);
        }
        if (m_u16SystemId != EM_EQUIP_NONE) {
            EM_DM_LOG(IVRA_LOG_ERR, "S-ACBL");
            Attach(m_pAcbGroup, EM_KIND_ACB_GROUP, EM_T_SYSTEM, m_u16SystemId);
        }
        Attach(m_pAcbGroup, EM_KIND_ACB_GROUP, EM_T_DIESEL, m_u16DieselId);
        return 0;
    case EM_T_ACB_BOARD: {
        CEMDeviceInterface *pModule = Create(u16Type, u16Id, EM_KIND_ACB_MODULE);
        if (pModule == nullptr) {
            return 1;
        }
        // Takes the lowest free slot, the reverse of the e-fuse table.
        for (auto &stSlot : m_astAcb) {
            if (stSlot.u16Id == EM_EQUIP_NONE) {
                stSlot = {u16Id, pModule};
                break;
            }
        }
        return 0;
    }
    // The air conditioner is attached to no other equipment, so its position in the list does not
    // matter.
    case EM_T_AIRCON:
        return AddSingle(u16Type, u16Id, EM_KIND_AC_AIRCON, &m_pAircon, "Create AcAircon fail");
    case EM_T_EFUSE:
        return AddEfuse(u16Id);
    case EM_T_DIFF:
        if (m_u16DiffId != EM_EQUIP_NONE) {
            return 1;
        }
        m_u16DiffId = u16Id;
        Attach(m_pLoads, EM_KIND_LOADS, EM_T_DIFF, u16Id);
        for (auto &stSlot : m_astEfuse) {
            Attach(stSlot.pManager, EM_KIND_EFUSE, EM_T_DIFF, u16Id);
        }
        return 0;
    default:
        return 0;
    }
}

// Takes the manager out of the device list first, then has the creator destroy it, then clears the
// caller's pointer. The cleared pointer is what lets the same type be added again. Equipment that
// has no manager is passed over.
void CEMDeviceManager::Remove(u16 u16Type, u16 u16Id, u16 u16Kind, CEMDeviceInterface **ppManager)
{
    if (*ppManager == nullptr) {
        return;
    }
    EmEquipKey stKey = {u16Type, u16Id, u16Kind};
    (void)RemoveDevice(*ppManager);
    (void)EmCreator_DestroyManager(m_pstCreator, &stKey, *ppManager);
    *ppManager = nullptr;
}

// Known types return 0 even if there was nothing to remove. Types without a case return 1; the
// system, the rectifier group, 0x8008 and 0x8051 are among them, so their ids stay known.
u16 CEMDeviceManager::OnEquipRemoved(u16 u16Type, u16 u16Id)
{
    switch (u16Type) {
    case EM_T_BATT_GROUP:
        Remove(u16Type, u16Id, EM_KIND_LEAD_ACID, &m_pBattGroup);
        m_u16BattGroupId = EM_EQUIP_NONE;
        return 0;
    case EM_T_LI_GROUP:
        Remove(u16Type, u16Id, EM_KIND_LI_GROUP, &m_pLiGroup);
        return 0;
    case EM_T_DIESEL:
        Remove(u16Type, u16Id, EM_KIND_DIESEL, &m_pDiesel);
        m_u16DieselId = EM_EQUIP_NONE;
        return 0;
    case EM_T_ACB_GROUP:
        Remove(u16Type, u16Id, EM_KIND_ACB_GROUP, &m_pAcbGroup);
        return 0;
    case EM_T_ACB_BOARD:
        for (auto &stSlot : m_astAcb) {
            if (stSlot.u16Id == u16Id) {
                Remove(u16Type, u16Id, EM_KIND_ACB_MODULE, &stSlot.pManager);
                stSlot.u16Id = EM_EQUIP_NONE;
                break;
            }
        }
        return 0;
    case EM_T_AIRCON:
        Remove(u16Type, u16Id, EM_KIND_AC_AIRCON, &m_pAircon);
        return 0;
    case EM_T_EFUSE:
        for (auto &stSlot : m_astEfuse) {
            // The pointer is tested as well as the id, because an empty slot holds id 0 and would
            // otherwise match equipment 0.
            if (stSlot.pManager != nullptr && stSlot.u16Id == u16Id) {
                Remove(u16Type, u16Id, EM_KIND_EFUSE, &stSlot.pManager);
                stSlot.u16Id = 0;
                break;
            }
        }
        return 0;
    case EM_T_MINI_LI:
        Remove(u16Type, u16Id, EM_KIND_MINI_LI, &m_pMiniLi);
        return 0;
    case EM_T_RECTIFIER:
        return 0;
    default:
        return 1;
    }
}

u16 EmDevMgr_CheckEquipList(const u8 *pu8Payload, u16 u16Length)
{
    if (u16Length < 4) {
        return 1;
    }
    const u8 *pu8Cursor = pu8Payload;
    u16 u16Instances = 0, u16Types = 0;
    IVRA_GetU16LE(&pu8Cursor, &u16Instances);
    IVRA_GetU16LE(&pu8Cursor, &u16Types);
    if (u16Instances > EM_LIST_MAX_INSTANCES) {
        return 1;
    }
    // Counted in 32 bits so that a large id count cannot wrap: 65535 ids add 131074 bytes and fail
    // the length test. A list of one battery group, {1, 1, 0x8004, 1, 3}, is 10 bytes long: the
    // offset goes from 4 to 10 and the ids reach 1.
    u32 u32Offset = 4, u32Ids = 0;
    for (u16 t = 0; t < u16Types; ++t) {
        // The four bytes of the group header must lie inside the payload before the count is read
        // from them.
        if (u32Offset + 4 > u16Length) {
            return 1;
        }
        const u8 *pu8Group = pu8Payload + u32Offset + 2;
        u16 u16N = 0;
        IVRA_GetU16LE(&pu8Group, &u16N);
        u32Offset += 4u + 2u * u16N;
        u32Ids += u16N;
        if (u32Offset > u16Length || u32Ids > u16Instances) {
            return 1;
        }
    }
    return (u32Ids == u16Instances) ? 0 : 1;
}

void CEMDeviceManager::OnEquipList(const u8 *pu8Payload, u16 u16Length)
{
    // The whole list is checked before the first equipment is added, so a bad list has no partial
    // effect and the reads below need no bounds of their own.
    if (EmDevMgr_CheckEquipList(pu8Payload, u16Length) != 0) {
        EM_DM_LOG(IVRA_LOG_ERR, "!");
        return;
    }
    const u8 *pu8Cursor = pu8Payload;
    u16 u16Instances = 0, u16Types = 0;
    IVRA_GetU16LE(&pu8Cursor, &u16Instances);
    IVRA_GetU16LE(&pu8Cursor, &u16Types);
    if (u16Instances == 0) {
        return;
    }
    for (u16 t = 0; t < u16Types; ++t) {
        u16 u16Type = 0, u16N = 0;
        IVRA_GetU16LE(&pu8Cursor, &u16Type);
        IVRA_GetU16LE(&pu8Cursor, &u16N);
        for (u16 i = 0; i < u16N; ++i) {
            u16 u16Id = 0;
            IVRA_GetU16LE(&pu8Cursor, &u16Id);
            // A refused equipment is logged and the loop goes on with the next one.
            if (OnEquipAdded(u16Type, u16Id) != 0) {
                EM_DM_LOG(IVRA_LOG_ERR, "%#x fail", u16Type);
            }
        }
    }
}

void CEMDeviceManager::OnEquipChange(const u8 *pu8Payload, u16 u16Length)
{
    if (u16Length < 6) {
        EM_DM_LOG(IVRA_LOG_ERR, "!");
        return;
    }
    const u8 *pu8Cursor = pu8Payload;
    u16 u16Added = 0, u16Type = 0, u16Id = 0;
    IVRA_GetU16LE(&pu8Cursor, &u16Added);
    IVRA_GetU16LE(&pu8Cursor, &u16Type);
    IVRA_GetU16LE(&pu8Cursor, &u16Id);
    // Only the value 1 means added; every other value is treated as a removal. Neither result is
    // logged.
    if (u16Added == 1) {
        (void)OnEquipAdded(u16Type, u16Id);
    } else {
        (void)OnEquipRemoved(u16Type, u16Id);
    }
}

// Routes the two equipment messages to their parsers and ignores all other types. The message is
// only read here, not freed.
void CEMDeviceManager::OnMsg(const MsgHead *pstMsg)
{
    if (pstMsg == nullptr) {
        return;
    }
    if (pstMsg->u16MsgType == IVRA_MSG_EQ_REG_EQUIP_CHANGE) {
        OnEquipList(IVRA_MsgPayload(pstMsg), pstMsg->u16PayloadLen);
    } else if (pstMsg->u16MsgType == IVRA_MSG_EQ_EQUIP_CHANGE) {
        OnEquipChange(IVRA_MsgPayload(pstMsg), pstMsg->u16PayloadLen);
    }
}
