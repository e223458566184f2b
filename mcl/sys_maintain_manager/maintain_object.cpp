/* Soft timers of the maintenance objects and the protocol factory. */
#include "maintain_object.h"

#include "ivra_log.h"
#include "ivra_modules.h"
#include "maintain_list.h"

// Gives maintained objects a periodic tick timer and makes protocol objects from a table keyed by
// link type, south and upload. An object's driver stores the tick with SetCurrentTick and then
// calls CheckTimer, which runs the callback once the period has passed. ProtocolReg_Set writes
// creators and command ranges into the shared table; until it has, CreateProtocol finds no creator
// and returns null.
#define LOG_MO(level, ...) IVRA_LOG(IVRA_MODULE_SYS_MAINTAIN, (level), __VA_ARGS__)

u32 SysMaintain_MemHandle(void)
{
    // The lambda runs once, on the first call, and the static keeps its result. A failed
    // initialisation is kept too: the handle stays 0 and later calls of SysMaintain_MemAlloc
    // return null.
    static u32 s_u32Handle = []() {
        u32 u32Handle = 0;
        return (QTA_HandleInitialize("system maintain manager", &u32Handle) == QTA_OK) ? u32Handle : 0u;
    }();
    return s_u32Handle;
}

void *SysMaintain_MemAlloc(u32 u32Size)
{
    const u32 u32Handle = SysMaintain_MemHandle();
    return (u32Handle != 0) ? QTA_MemAlloc_F(u32Handle, 0, u32Size, __FILE__, __LINE__) : nullptr;
}

void SysMaintain_MemFree(void *pBlock)
{
    if (pBlock != nullptr) {
        (void)QTA_MemFree_F(SysMaintain_MemHandle(), pBlock, __FILE__, __LINE__);
    }
}

CMaintainObjectBase::~CMaintainObjectBase()
{
    m_u32TimerArmed = 0;
    m_u32Timeout = 0;
    m_u32StartTick = 0;
    m_pfnTimer = nullptr;
}

// The period counts from the tick last stored in the object, not from a clock. A new object holds
// tick 0, so store the tick before arming: with 0 stored, a timeout of 5 and a next tick of 5000,
// the first check already fires.
void CMaintainObjectBase::SetTimer(u32 u32Armed, u16 u16Timeout, MaintainTimerCallback pfnCallback)
{
    m_u32TimerArmed = u32Armed;
    m_u32Timeout = u16Timeout;
    m_pfnTimer = pfnCallback;
    m_u32StartTick = m_u32CurrentTick;
}

void CMaintainObjectBase::CheckTimer()
{
    if (m_u32TimerArmed == 0) {
        m_u32StartTick = m_u32CurrentTick;
        return;
    }
    // Unsigned subtraction gives the right distance across a tick wrap: start 0xFFFFFFFE and
    // current 3 give 5. The comparison is strict, so a timer armed at tick 100 with timeout 5
    // fires at 106, not 105.
    if (m_u32CurrentTick - m_u32StartTick > m_u32Timeout) {
        /* the period restarts before the callback, which may re-arm the timer itself */
        m_u32StartTick = m_u32CurrentTick;
        if (m_pfnTimer != nullptr) {
            m_pfnTimer(this);
        }
    }
}

namespace {

/* The keys are fixed at build time; the registrations fill ranges and creators. */
constexpr ProtocolRegEntry kBuiltTable[MAINTAIN_PROTOCOL_ENTRIES] = {
    /* id  link                    south upload */
    {0,  MAINTAIN_LINK_CAN,      1, 0, 0, 0, nullptr},
    {1,  MAINTAIN_LINK_MODBUS,   1, 0, 0, 0, nullptr},
    {2,  MAINTAIN_LINK_MS,       1, 0, 0, 0, nullptr},
    {3,  MAINTAIN_LINK_CAN,      1, 1, 0, 0, nullptr},
    {4,  MAINTAIN_LINK_MODBUS,   1, 1, 0, 0, nullptr},
    {5,  MAINTAIN_LINK_MS,       1, 1, 0, 0, nullptr},
    {6,  MAINTAIN_LINK_CAN,      0, 0, 0, 0, nullptr},
    {7,  MAINTAIN_LINK_MODBUS,   0, 0, 0, 0, nullptr},
    {8,  MAINTAIN_LINK_MS,       0, 0, 0, 0, nullptr},
    {9,  MAINTAIN_LINK_CAN,      0, 1, 0, 0, nullptr},
    {10, MAINTAIN_LINK_MODBUS,   0, 1, 0, 0, nullptr},
    {11, MAINTAIN_LINK_MS,       0, 1, 0, 0, nullptr},
    {12, MAINTAIN_LINK_RESERVED, 1, 0, 0, 0, nullptr},
    {13, MAINTAIN_LINK_RESERVED, 1, 1, 0, 0, nullptr},
    {14, MAINTAIN_LINK_RESERVED, 0, 0, 0, 0, nullptr},
    {15, MAINTAIN_LINK_RESERVED, 0, 1, 0, 0, nullptr},
};

ProtocolRegEntry g_astTable[MAINTAIN_PROTOCOL_ENTRIES] = {
    kBuiltTable[0],  kBuiltTable[1],  kBuiltTable[2],  kBuiltTable[3],  kBuiltTable[4],  kBuiltTable[5],
    kBuiltTable[6],  kBuiltTable[7],  kBuiltTable[8],  kBuiltTable[9],  kBuiltTable[10], kBuiltTable[11],
    kBuiltTable[12], kBuiltTable[13], kBuiltTable[14], kBuiltTable[15],
};

bool Keys(const ProtocolRegEntry &st, u32 u32LinkType, u32 u32South, u32 u32Upload)
{
    return st.u32LinkType == u32LinkType && st.u32South == u32South && st.u32Upload == u32Upload;
}

}  // namespace

void ProtocolReg_Set(u32 u32Id, u32 u32LinkType, u32 u32South, u32 u32Upload, u16 u16CommandLow,
                     u16 u16CommandHigh, ProtocolCreator pfnCreator)
{
    if (u32Id >= MAINTAIN_PROTOCOL_ENTRIES) {
        return;
    }
    // The keys are replaced along with the range and creator, so an id registered under other keys
    // is no longer found by its built ones.
    g_astTable[u32Id] = {u32Id, u32LinkType, u32South, u32Upload, u16CommandLow, u16CommandHigh, pfnCreator};
}

u16 ProtocolReg_Find(u32 u32LinkType, u32 u32South, u32 u32Upload, ProtocolRegEntry *pstOut)
{
    for (const ProtocolRegEntry &st : g_astTable) {
        if (Keys(st, u32LinkType, u32South, u32Upload)) {
            if (pstOut != nullptr) {
                *pstOut = st;
            }
            break;
        }
    }
    return 0;
}

u16 ProtocolReg_HasCreator(u32 u32LinkType, u32 u32South, u32 u32Upload)
{
    for (const ProtocolRegEntry &st : g_astTable) {
        // An entry without a creator does not end the search, unlike in ProtocolReg_Find, so a
        // later entry with the same keys still counts.
        if (Keys(st, u32LinkType, u32South, u32Upload) && st.pfnCreator != nullptr) {
            return 1;
        }
    }
    return 0;
}

// Success is 0 here, whereas ProtocolReg_HasCreator answers 1 for a hit. On a miss the caller's id
// is left untouched.
u16 ProtocolReg_GetIndex(u32 u32LinkType, u32 u32South, u32 u32Upload, u32 *pu32Id)
{
    for (const ProtocolRegEntry &st : g_astTable) {
        if (Keys(st, u32LinkType, u32South, u32Upload)) {
            if (pu32Id != nullptr) {
                *pu32Id = st.u32ProtocolId;
            }
            return 0;
        }
    }
    return 1;
}

CProtocolBase *CreateProtocol(u16 u16LinkType, u16 u16Port, u32 u32South, u32 u32Upload)
{
    LOG_MO(IVRA_LOG_ERR, "%#x %x %x %x", u16Port, u16LinkType, u32South, u32Upload);
    CProtocolBase *pProtocol = nullptr;
    for (const ProtocolRegEntry &st : g_astTable) {
        if (Keys(st, u16LinkType, u32South, u32Upload) && st.pfnCreator != nullptr) {
            pProtocol = st.pfnCreator(u16LinkType, u16Port, u32South, u32Upload);
            if (pProtocol != nullptr) {
                break;
            }
        }
    }
    if (pProtocol == nullptr) {
        return nullptr;
    }
    // ProtocolReg_Find returns 0 on a miss as well, so the entry starts zeroed. Id and range come
    // from the first entry with these keys, which is also the creating one while no two entries
    // share keys.
    ProtocolRegEntry stEntry = {};
    u32 u32Id = MAINTAIN_PROTOCOL_ENTRIES;
    (void)ProtocolReg_GetIndex(u16LinkType, u32South, u32Upload, &u32Id);
    (void)ProtocolReg_Find(u16LinkType, u32South, u32Upload, &stEntry);
    // The base fields are filled after the creator has returned, so a protocol's constructor still
    // sees their defaults.
    pProtocol->SetLinkType(u16LinkType);
    pProtocol->SetPort(u16Port);
    pProtocol->SetSouth(u32South);
    pProtocol->SetUpload(u32Upload);
    pProtocol->SetProtocolId(u32Id);
    pProtocol->SetCommandLow(stEntry.u16CommandLow);
    pProtocol->SetCommandHigh(stEntry.u16CommandHigh);
    return pProtocol;
}

void ProtocolReg_ResetForTest(void)
{
    for (u32 i = 0; i < MAINTAIN_PROTOCOL_ENTRIES; ++i) {
        g_astTable[i] = kBuiltTable[i];
    }
}
