/*
 * The relays the system equipment claims from the IO-resource manager: one
 * per alarm level (critical, major, minor, warning), one for the diesel
 * generator, two LED-like relays. A setting names a relay by its index
 * 1..12 in the product's relay table; a change frees the held relay and
 * applies for the new one. "Clear ALMn Asso." releases a relay from every
 * alarm. The four alarm-level settings are registered as configuration
 * items that offer "No" and the relay names.
 */
#include <cstdio>
#include <cstring>

#include "equip_alarm.h"
#include "equip_sig_access.h"
#include "io_resource_mgr.h"
#include "ivra_cfg.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "qta.h"
#include "system_equip.h"

// Each purpose owns one DoClaim in m_astClaims, whose relay field is the driver id held now, or 0
// for none. Start-up methods reset the claims and apply the stored settings; later changes go
// through ChangeAssociation, which frees, applies and keeps the relay field in step with the
// resource manager. Settings hold a relay index while claims hold a driver id, and DoDevId and
// IndexOfRelay convert between them. The setters called for a user request end it with
// FinishSetSigRequest. RegisterRelayItems stands apart and only describes the four alarm-level
// settings to the configuration registry.
#define LOG_DO(level, ...) IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, (level), __VA_ARGS__)

namespace {

constexpr u16 kClassDo = IORES_KIND_DO;
// The kind decides how a relay is given back: an alarm claim is released under its owner's name,
// an own claim is freed by class and relay alone.
constexpr u16 kKindAlarm = 1;
constexpr u16 kKindOwn = 3;
constexpr u16 kSigDgFunction = 0x2032;
constexpr u16 kSigDgRelay = 0x2040;
constexpr u16 kSigAlarmAsso = 0x224B;   /* 0x224B..0x224E: critical, major, minor, warning */
constexpr u16 kSigLedAsso = 0x2442;     /* 0x2442, 0x2443 */
constexpr u16 kSigRelayCount = 0x2062;
constexpr u32 kRelayIndexMax = 12;

const char *const kLevelNames[4] = {"CRI", "MAJ", "MIN", "WARN"};

/* The driver id of relay index n through the product's relay table that the
 * registry holds (row n); 0 for none. */
u16 DoDevId(u16 u16Index)
{
    CIvraCfg *pCfg = IvraGetCfgInstance();
    return (pCfg != nullptr && u16Index != 0) ? pCfg->GetDoDevId(u16Index) : 0;
}

/* The relay index (1..12) of a driver id, 0 when none. */
u32 IndexOfRelay(u16 u16Relay)
{
    // A relay of 0 never enters the loop; otherwise an index without a relay, which also yields 0,
    // could be taken as a match.
    for (u16 n = 1; u16Relay != 0 && n <= kRelayIndexMax; ++n) {
        if (DoDevId(n) == u16Relay) {
            return n;
        }
    }
    return 0;
}

/* ---- configuration items of the alarm-level settings ---- */
const char *const kNo[CFG_LANGUAGES] = {"No", "No", "No", "No", "No", "No", "No", "No", "No"};
struct ItemText {
    const char *pszShort;
    const char *pszLong;
};
const ItemText kItemTexts[4] = {
    {"Cri. Alm. Asso. DO", "Critical Alarm Associate DO"},
    {"Major Alm. Asso. DO", "Major Alarm Associate DO"},
    {"Minor Alm. Asso. DO", "Minor Alarm Associate DO"},
    {"Warn. Alm. Asso. DO", "Warning Alarm Associate DO"},
};

}  // namespace

// Gives back the held relay but does not clear the claim; the caller sets u16Relay to 0 once this
// returns 0. Holding nothing counts as success, so it may be called on an empty claim.
u16 CSystemEquipment::FreeAssociation(DoClaim *pstClaim, u16 u16OwnerSig)
{
    if (pstClaim->u16Relay == 0) {
        return 0;
    }
    CIoResourceManager *pIo = GetIoResource();
    if (pIo == nullptr) {
        return 1;
    }
    if (pstClaim->u16Kind == kKindOwn) {
        // The resource is one word with the class in the low half and the relay in the high half:
        // relay 0xBF02 gives 0xBF020000 plus the class.
        return pIo->FreeResource(static_cast<u32>(pstClaim->u16Class) | (static_cast<u32>(pstClaim->u16Relay) << 16));
    }
    if (pstClaim->u16Kind == kKindAlarm) {
        // Class, kind, relay and owner repeat what ApplyAssociation passed, so u16OwnerSig must be
        // the same setting that claimed the relay.
        const IoResourceRequest stRequest = {pstClaim->u16Class, pstClaim->u16Kind, pstClaim->u16Relay, 0};
        return pIo->ReleaseResource(stRequest, IoResourceOwner{GetEquipId(), u16OwnerSig});
    }
    return 1;
}

// Applies with the claim's class and kind, which must be set beforehand, and leaves recording the
// relay to the caller. Every failure comes back as 1; the manager's own code appears only in the
// log.
u16 CSystemEquipment::ApplyAssociation(DoClaim *pstClaim, u16 u16Relay, u16 u16OwnerSig)
{
    CIoResourceManager *pIo = GetIoResource();
    if (pIo == nullptr || u16Relay == 0) {
        return 1;
    }
    const IoResourceRequest stRequest = {pstClaim->u16Class, pstClaim->u16Kind, u16Relay, 0};
    const u16 u16Ret = pIo->ApplyResource(stRequest, IoResourceOwner{GetEquipId(), u16OwnerSig});
    LOG_DO(IVRA_LOG_ERR, "EQ_SYS: Asso DO %x %x %x", static_cast<unsigned>(u16Ret), static_cast<unsigned>(u16OwnerSig),
           static_cast<unsigned>(u16Relay));
    return (u16Ret == 0) ? 0 : 1;
}

u16 CSystemEquipment::ChangeAssociation(DoClaim *pstClaim, u16 u16Index, u16 u16OwnerSig)
{
    // Index 0 means no relay. The result is 0 even if the release fails, but the claim then still
    // names its relay, so the next change tries to free it again.
    if (u16Index == 0) {
        if (FreeAssociation(pstClaim, u16OwnerSig) == 0) {
            pstClaim->u16Relay = 0;
        }
        return 0;
    }
    if (IvraGetCfgInstance() == nullptr) {
        LOG_DO(IVRA_LOG_ERR, "IvraGetCfg failed  %%>_<%%");
        return 1;
    }
    const u16 u16Relay = DoDevId(u16Index);
    // The relay is already held, so it is not dropped and claimed again for nothing.
    if (u16Relay == pstClaim->u16Relay) {
        return 0;
    }
    // The old relay goes first, and if it cannot be freed the new one is not applied, so a claim
    // never holds two.
    u16 u16Ret = FreeAssociation(pstClaim, u16OwnerSig);
    if (u16Ret != 0) {
        return u16Ret;
    }
    // Cleared before applying: if the new relay is refused, the claim is correctly empty, and the
    // old relay is not taken back.
    pstClaim->u16Relay = 0;
    u16Ret = ApplyAssociation(pstClaim, u16Relay, u16OwnerSig);
    if (u16Ret == 0) {
        pstClaim->u16Relay = u16Relay;
    }
    return u16Ret;
}

// Publishes the index of the relay really held, so 0x1170 reads 0 after a refused claim even
// though the setting still names a relay.
void CSystemEquipment::SetDgIndexMirror()
{
    (void)EquipSetU32(this, 0x1170, IndexOfRelay(m_astClaims[CLAIM_DG].u16Relay));
}

void CSystemEquipment::InitDgAssociation()
{
    // Overwrites the claim without freeing anything, so it must run before a relay is held.
    m_astClaims[CLAIM_DG] = DoClaim{kClassDo, kKindOwn, 0, 0};
    const u32 u32Function = EquipGetU32(this, kSigDgFunction);
    // Only functions 2 and 3 use a relay; for the others the claim stays empty.
    if (u32Function == 2 || u32Function == 3) {
        (void)ChangeAssociation(&m_astClaims[CLAIM_DG], static_cast<u16>(EquipGetU32(this, kSigDgRelay)),
                                kSigDgFunction);
        SetDgIndexMirror();
    }
    (void)EquipSetU32(this, 0x1169, EquipGetU32(this, kSigDgRelay));
}

void CSystemEquipment::SetDgFunction(u8 u8Function)
{
    // The function comes from the argument because the request is still open. Any function but 2
    // and 3 turns into index 0, which releases the relay.
    const u16 u16Index = (u8Function == 2 || u8Function == 3) ? static_cast<u16>(EquipGetU32(this, kSigDgRelay)) : 0;
    const u16 u16Ret = ChangeAssociation(&m_astClaims[CLAIM_DG], u16Index, kSigDgFunction);
    SetDgIndexMirror();
    if (u16Ret != 0) {
        LOG_DO(IVRA_LOG_ERR, "EQ_SYS: DG Asso DO failure");
    }
    // The request is closed after the claim has been tried, so the requester gets the real
    // outcome.
    u8 u8Result = (u16Ret != 0) ? 1 : 0;
    const u32 u32Value = u8Function;
    (void)FinishSetSigRequest(kSigDgFunction, &u8Result, &u32Value, 0);
}

// Brings the claim in line with settings that are already stored, so there is no request to
// finish. It frees directly instead of passing index 0 to ChangeAssociation, which would hide a
// failed release from the returned code.
u16 CSystemEquipment::ImportDgAssociation()
{
    const u32 u32Function = EquipGetU32(this, kSigDgFunction);
    u16 u16Ret = 0;
    if (u32Function == 2 || u32Function == 3) {
        u16Ret = ChangeAssociation(&m_astClaims[CLAIM_DG], static_cast<u16>(EquipGetU32(this, kSigDgRelay)),
                                   kSigDgFunction);
    } else {
        u16Ret = FreeAssociation(&m_astClaims[CLAIM_DG], kSigDgFunction);
        if (u16Ret == 0) {
            m_astClaims[CLAIM_DG].u16Relay = 0;
        }
    }
    SetDgIndexMirror();
    return u16Ret;
}

// Setting i belongs to claim CLAIM_CRI + i, so the four claims must be consecutive and in the
// order of the settings. A refused level is logged and the next one is still tried; its setting
// keeps the index.
void CSystemEquipment::InitAlarmAssociations()
{
    u16 au16Ret[4] = {};
    for (u32 i = 0; i < 4; ++i) {
        DoClaim *pstClaim = &m_astClaims[CLAIM_CRI + i];
        *pstClaim = DoClaim{kClassDo, kKindAlarm, 0, 0};
        const u16 u16Sig = static_cast<u16>(kSigAlarmAsso + i);
        const u16 u16Index = static_cast<u16>(EquipGetU32(this, u16Sig));
        au16Ret[i] = ChangeAssociation(pstClaim, u16Index, u16Sig);
        LOG_DO(IVRA_LOG_ERR, "EQ_SYS: Asso DO %x %x %d", static_cast<unsigned>(au16Ret[i]), static_cast<unsigned>(u16Sig),
               static_cast<int>(u16Index));
    }
    LOG_DO(IVRA_LOG_ERR, "EQ_SYS: Asso DO result %x %x %x %x", static_cast<unsigned>(au16Ret[0]),
           static_cast<unsigned>(au16Ret[1]), static_cast<unsigned>(au16Ret[2]), static_cast<unsigned>(au16Ret[3]));
}

void CSystemEquipment::SetAlarmAssociation(u16 u16SigId, u8 u8Index)
{
    // u16SigId must lie in 0x224B..0x224E, as the offset is not checked: 0x224D selects the third
    // claim, minor.
    DoClaim *pstClaim = &m_astClaims[CLAIM_CRI + (u16SigId - kSigAlarmAsso)];
    const u16 u16Ret = ChangeAssociation(pstClaim, u8Index, u16SigId);
    LOG_DO(IVRA_LOG_ERR, "EQ_SYS: Asso DO %x %x %d", static_cast<unsigned>(u16Ret), static_cast<unsigned>(u16SigId),
           static_cast<int>(u8Index));
    u8 u8Result = 0;
    if (u16Ret != 0) {
        LOG_DO(IVRA_LOG_ERR, "EQ_SYS: Alm Asso DO failure");
        u8Result = 1;
    }
    const u32 u32Value = u8Index;
    (void)FinishSetSigRequest(u16SigId, &u8Result, &u32Value, 0);
}

void CSystemEquipment::ClearAlarmAssociation(u16 u16SigId)
{
    // The command's offset gives both the relay index n and the driver id, whose range has a gap
    // after the eighth relay. 0x2372 gives k = 2, index 3 and 0xBF02; 0x2379 gives k = 9, index 10
    // and 0xBF1A.
    const u32 k = static_cast<u32>(u16SigId - 0x2370);
    const u32 n = k + 1;
    const u16 u16Relay = static_cast<u16>((k < 8) ? 0xBF00 + k : 0xBF19 + (k - 8));
    CTypeEquipAlarm *pAlarms = GetTypeEquipAlarm();
    if (pAlarms != nullptr) {
        CIoResourceManager *pIo = GetIoResource();
        u16 u16Mode = 0;
        // With a resource manager, the relay is released from the alarms only if its mode is 1,
        // the value of kKindAlarm, so one claimed for another purpose is left alone. Without a
        // manager the mode cannot be asked and the release is made directly.
        if (pIo == nullptr) {
            (void)pAlarms->ReleaseAlarmResource(u16Relay);
        } else if (pIo->GetResourceMode(kClassDo, u16Relay, &u16Mode) == 0 && u16Mode == 1) {
            (void)pAlarms->ReleaseAlarmResource(u16Relay);
        }
    }
    for (u32 i = 0; i < 4; ++i) {
        const u16 u16Sig = static_cast<u16>(kSigAlarmAsso + i);
        // The loop does not stop at a match, because several levels may name the same relay.
        if (EquipGetU32(this, u16Sig) != n) {
            continue;
        }
        DoClaim *pstClaim = &m_astClaims[CLAIM_CRI + i];
        const u16 u16Ret = FreeAssociation(pstClaim, u16Sig);
        // The setting goes to 0 only together with the claim; after a failed release both still
        // name the relay.
        if (u16Ret == 0) {
            pstClaim->u16Relay = 0;
            (void)EquipSetU32(this, u16Sig, 0);
        }
        LOG_DO(IVRA_LOG_ERR, "EQ_SYS: Free DO result %s %x", kLevelNames[i], static_cast<unsigned>(u16Ret));
    }
}

void CSystemEquipment::RegisterRelayItems()
{
    CIvraCfg *pCfg = IvraGetCfgInstance();
    if (pCfg == nullptr) {
        LOG_DO(IVRA_LOG_ERR, "EQ_SYS: pIvraCfg = Null");
        return;
    }
    const u32 u32Relays = EquipGetU32(this, kSigRelayCount);
    (void)pCfg->SetDoCount(static_cast<u16>(u32Relays));
    // One row more than there are relays, for the "No" row at index 0.
    const u32 u32Rows = u32Relays + 1;
    /* the text table (rows x languages), the map, its pointer, the four settings and the record live as long
     * as the program */
    const u32 u32MapLen = 16u * u32Rows + 1u;
    // The parts follow each other in one block: texts, four items, record, map pointer, map. The
    // pointers and structures come first to stay aligned, and the characters, which need no
    // alignment, come last. A change to this sum must match the pointer arithmetic below.
    const u32 u32Size = u32Rows * CFG_LANGUAGES * sizeof(const char *) + 4u * sizeof(CfgSettingItem) +
                        sizeof(CfgTypeRecord) + sizeof(const char *) + u32MapLen + 8u;
    u8 *pu8Block = static_cast<u8 *>(QTA_MemAlloc_F(m_u32MemHandle, 0, u32Size, __FILE__, __LINE__));
    if (pu8Block == nullptr) {
        return;
    }
    memset(pu8Block, 0, u32Size);
    auto **ppszTexts = reinterpret_cast<const char **>(pu8Block);
    auto *pstItems = reinterpret_cast<CfgSettingItem *>(pu8Block + u32Rows * CFG_LANGUAGES * sizeof(const char *));
    auto *pstRecord = reinterpret_cast<CfgTypeRecord *>(pstItems + 4);
    auto **ppszMap = reinterpret_cast<const char **>(pstRecord + 1);
    char *pszMap = reinterpret_cast<char *>(ppszMap + 1);
    for (u32 l = 0; l < CFG_LANGUAGES; ++l) {
        ppszTexts[l] = kNo[l];
    }
    for (u32 j = 1; j < u32Rows; ++j) {
        /* a relay is named by its name signal */
        const u16 u16Key = pCfg->GetDoDevId(static_cast<u16>(j));
        for (u32 l = 0; l < CFG_LANGUAGES; ++l) {
            // A relay without a driver id or a name still gets a non-null text, so no null pointer
            // is left in the table.
            const char *pszName = (u16Key != 0) ? pCfg->GetDoShortName(u16Key, static_cast<u8>(l)) : nullptr;
            ppszTexts[j * CFG_LANGUAGES + l] = (pszName != nullptr) ? pszName : "";
        }
    }
    u32 u32At = 0;
    for (u32 j = 0; j < u32Rows; ++j) {
        // Each entry ties a setting value to the first text of its row: two relays give
        // "[ID0=0]/[ID9=1]/[ID18=2]". The factor 9 must equal CFG_LANGUAGES, since row j starts at
        // text j * CFG_LANGUAGES.
        const int iLen = snprintf(pszMap + u32At, u32MapLen - u32At, "[ID%u=%u]/", static_cast<unsigned>(9u * j),
                                  static_cast<unsigned>(j));
        // An entry that does not fit is given up whole: u32At still points behind the last
        // complete one, and the terminator written below cuts off the rest.
        if (iLen <= 0 || static_cast<u32>(iLen) >= u32MapLen - u32At) {
            break;
        }
        u32At += static_cast<u32>(iLen);
    }
    if (u32At > 0) {
        pszMap[u32At - 1] = 0;   /* no "/" after the last entry */
    }
    *ppszMap = pszMap;
    // Static because the registered items keep pointers to these arrays after this method returns.
    static const char *s_aapszNames[4][CFG_LANGUAGES];
    static const char *s_aapszLong[4][CFG_LANGUAGES];
    for (u32 i = 0; i < 4; ++i) {
        for (u32 l = 0; l < CFG_LANGUAGES; ++l) {
            s_aapszNames[i][l] = kItemTexts[i].pszShort;
            s_aapszLong[i][l] = kItemTexts[i].pszLong;
        }
        /* a relay's number, 0 to the relay count, whose value texts are the relays' names; its limits the model's */
        const u16 u16Sig = static_cast<u16>(kSigAlarmAsso + i);
        const EquipSigDesc *pstDesc = nullptr;
        // pAttr is read as setting attributes only when the descriptor's kind says so; otherwise
        // the item is registered with null limits.
        const EquipSigSetAttr *pstAttr = (GetSigDesc(u16Sig, &pstDesc) == 0 && pstDesc != nullptr &&
                                          pstDesc->u8Kind == SIG_KIND_SETTING)
                                             ? static_cast<const EquipSigSetAttr *>(pstDesc->pAttr)
                                             : nullptr;
        pstItems[i] = CfgSettingItem{u16Sig,
                                     CFG_BITS(0, CFG_TYPE_U32),
                                     0,
                                     s_aapszLong[i],
                                     s_aapszNames[i],
                                     nullptr,
                                     nullptr,
                                     ppszMap,
                                     (pstAttr != nullptr) ? pstAttr->pMin : nullptr,
                                     (pstAttr != nullptr) ? pstAttr->pMax : nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr};
    }
    *pstRecord = CfgTypeRecord{SYS_EQUIP_TYPE, CFG_LANGUAGES, nullptr, ppszTexts, 0, nullptr, 4, pstItems};
    (void)pCfg->RegisterItem(pstRecord);
}

void CSystemEquipment::InitLedAssociations()
{
    for (u32 i = 0; i < 2; ++i) {
        DoClaim *pstClaim = &m_astClaims[CLAIM_LED1 + i];
        *pstClaim = DoClaim{kClassDo, kKindOwn, 0, 0};
        const u16 u16Sig = static_cast<u16>(kSigLedAsso + i);
        const u32 u32Index = EquipGetU32(this, u16Sig);
        // The claim has just been reset and holds nothing, so index 0 needs no release.
        if (u32Index == 0) {
            continue;
        }
        const u16 u16Ret = ChangeAssociation(pstClaim, static_cast<u16>(u32Index), u16Sig);
        LOG_DO(IVRA_LOG_ERR, "EQ_SYS: Asso DO %x %x %d", static_cast<unsigned>(u16Ret), static_cast<unsigned>(u16Sig),
               static_cast<int>(u32Index));
        // A refused relay is only logged, and the second one is still tried.
        if (u16Ret != 0) {
            LOG_DO(IVRA_LOG_ERR, "InitLedDo error, i = %d, u32DOAssoIndex = %d, u16Ret = %d", static_cast<int>(i),
                   static_cast<int>(u32Index), static_cast<int>(u16Ret));
        }
    }
}
