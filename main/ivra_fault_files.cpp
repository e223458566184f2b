/*
 * The product's fault files: version summary and signal dumps.
 */
#include "ivra_fault_files.h"

#include <cstring>

#include "board.h"
#include "drv_adapter.h"
#include "ivra_config.h"
#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"
#include "qta.h"

namespace {

constexpr u32 kPathLen = 128;
constexpr u32 kValueBufLen = 2048;
constexpr u32 kTextBufLen = 128;

/* The types dumped into both signal files, in this order. */
const u16 kDumpTypes[] = {
    0x8001,   /* IVRA_EQUIP_TYPE_SYSTEM */
    0x8002,   /* IVRA_EQUIP_TYPE_PSU */
    0x8003,   /* IVRA_EQUIP_TYPE_PSU_GROUP */
    0x8004,   /* IVRA_EQUIP_TYPE_BATT_GROUP */
    0x8005,   /* IVRA_EQUIP_TYPE_BATT */
    0x800B,   /* IVRA_EQUIP_TYPE_TC_SUMMARY */
    0x800C,   /* IVRA_EQUIP_TYPE_FAN */
    0x8020,   /* IVRA_EQUIP_TYPE_HEATER */
    0x8021,   /* IVRA_EQUIP_TYPE_AC_DO */
    0x8022,   /* IVRA_EQUIP_TYPE_TCUX */
    0x8009,   /* IVRA_EQUIP_TYPE_AIRCON */
    0x800F,   /* IVRA_EQUIP_TYPE_TCU */
    0x800E,   /* IVRA_EQUIP_TYPE_DIESEL */
    0x800D,   /* IVRA_EQUIP_TYPE_800D */
    0x8008,   /* IVRA_EQUIP_TYPE_8008 */
    0x8014,   /* IVRA_EQUIP_TYPE_INQUISITOR */
    0x800A,   /* IVRA_EQUIP_TYPE_AC_AMMETER */
    0x8010,   /* IVRA_EQUIP_TYPE_DC_AMMETER */
    0x8023,   /* IVRA_EQUIP_TYPE_TCUC */
};

constexpr u16 kTypeSystem = 0x8001;
constexpr u16 kSigHardwareVersion = 0x1118;
constexpr u16 kNoSig = 0;

/* The devices whose versions the summary lists, one line per instance. */
struct VersionRow {
    const char *pszLabel;
    u16 u16TypeId;
    u16 u16SoftwareSig;
    u16 u16HardwareSig;
    u16 u16EsnSig;
};
const VersionRow kVersionRows[] = {
    {"PSU",      0x8002, 0x100B, 0x100A, 0x100C},
    {"DC_METER", 0x8010, 0x1072, 0x1073, kNoSig},
    {"AC_METER", 0x800A, 0x1098, kNoSig, kNoSig},
};

#define LOG_FILE(...) IVRA_LOG(IVRA_MODULE_PLC, IVRA_LOG_INF, __VA_ARGS__)
#define LOG_SEEK()    IVRA_LOG(IVRA_MODULE_BIN, IVRA_LOG_ERR, "fseek Fail")

/* A text signal into a zeroed buffer; false when it is absent, unreadable or too long. */
bool ReadText(CIvraEquipmentBase *pEquip, u16 u16SigId, char *pszBuf)
{
    memset(pszBuf, 0, kTextBufLen);
    u16 u16Len = 0;
    if (u16SigId == kNoSig || pEquip->GetSigLength(u16SigId, &u16Len) != 0 || u16Len >= kTextBufLen) {
        return false;
    }
    return pEquip->GetSigValue(u16SigId, pszBuf) == 0;
}

bool WriteU16(FILE *pFile, u16 u16Value)
{
    u8 au8Buf[2];
    u8 *p = au8Buf;
    IVRA_PutU16LE(u16Value, &p);
    return fwrite(au8Buf, 1, sizeof(au8Buf), pFile) == sizeof(au8Buf);
}

/* One record's signals of the file's kind, each through the callback; false when one fails. */
template <typename Visit>
bool VisitSignals(const CfgTypeRecord *pstRecord, u16 u16Kind, Visit visit)
{
    if (pstRecord == nullptr) {
        return true;
    }
    if (u16Kind == FAULT_FILE_SAMPLE_KIND) {
        for (u32 i = 0; pstRecord->pstSamples != nullptr && i < pstRecord->u32SampleCount; ++i) {
            if (!visit(pstRecord->pstSamples[i].u16SigId)) {
                return false;
            }
        }
    } else if (u16Kind == FAULT_FILE_SET_KIND) {
        for (u32 i = 0; pstRecord->pstSettings != nullptr && i < pstRecord->u32SettingCount; ++i) {
            if ((pstRecord->pstSettings[i].u32Attr & CFG_ATTR_SETTING_FLAG) == 0 &&
                !visit(pstRecord->pstSettings[i].u16SigId)) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

u16 GetFaultFileSigNum(const CfgTypeRecord *const *ppstGroups, u16 u16GroupNum, u16 u16Kind)
{
    u16 u16Count = 0;
    for (u16 g = 0; ppstGroups != nullptr && g < u16GroupNum; ++g) {
        VisitSignals(ppstGroups[g], u16Kind, [&u16Count](u16) {
            ++u16Count;
            return true;
        });
    }
    return u16Count;
}

u16 IVRA_WriteSignalEntry(FILE *pFile, CIvraEquipmentBase *pEquip, u16 u16SigId)
{
    u16 u16Len = 0;
    u16 u16Ret = pEquip->GetSigLength(u16SigId, &u16Len);
    if (u16Ret != 0) {
        return u16Ret;
    }
    if (u16Len > kValueBufLen) {
        return 1;
    }
    if (!WriteU16(pFile, u16SigId) || !WriteU16(pFile, u16Len)) {
        LOG_FILE("Write sDataIndexInfo err");
        return 1;
    }
    static u8 s_au8Value[kValueBufLen];
    u16Ret = pEquip->GetSigValue(u16SigId, s_au8Value);
    if (u16Ret != 0) {
        return u16Ret;
    }
    if (fwrite(s_au8Value, 1, u16Len, pFile) != u16Len) {
        LOG_FILE("Write acSigValue err");
        return 1;
    }
    return 0;
}

void IVRA_WriteSignalFile(const char *pszFolder, u16 u16Kind, const char *pszName)
{
    CIvraEquipManager *pManager = GetEquipManager();
    CIvraCfg *pCfg = IvraGetCfgInstance();
    if (pManager == nullptr || pCfg == nullptr) {
        IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, "!");
        return;
    }
    char szPath[kPathLen];
    snprintf(szPath, sizeof(szPath), "%s/%s", pszFolder, pszName);
    FILE *pFile = BRD_FOpen(szPath, "w+");
    if (pFile == nullptr) {
        LOG_FILE("Fault File(%s) Open File.", szPath);
        return;
    }
    if (fseek(pFile, 2, SEEK_SET) != 0) {
        LOG_SEEK();
        fclose(pFile);
        return;
    }
    u16 u16Total = 0;
    for (u16 u16Type : kDumpTypes) {
        u16 u16Num = pManager->GetTypeEquipNum(u16Type);
        u16 u16Groups = 0;
        const CfgTypeRecord *const *ppstGroups = pCfg->GetGroup(u16Type, &u16Groups);
        if (ppstGroups == nullptr) {
            continue;
        }
        u16 u16Sigs = GetFaultFileSigNum(ppstGroups, u16Groups, u16Kind);
        if (u16Num == 0 || u16Sigs == 0) {
            continue;
        }
        u16Total = static_cast<u16>(u16Total + u16Num);
        for (u16 i = 1; i <= u16Num; ++i) {
            CIvraEquipmentBase *pEquip = nullptr;
            EquipInfo stInfo{};
            if (pManager->GetEquipByTypeIndex(u16Type, i, &pEquip) != 0 || pEquip == nullptr ||
                pEquip->GetEquipInfo(&stInfo) != 0) {
                continue;
            }
            u8 au8Info[EQUIP_INFO_LEN];
            EquipInfoPack(&stInfo, au8Info);
            if (fwrite(au8Info, 1, sizeof(au8Info), pFile) != sizeof(au8Info) || !WriteU16(pFile, u16Sigs)) {
                LOG_FILE("Write Equip Info head err");
                fclose(pFile);
                return;
            }
            for (u16 g = 0; g < u16Groups; ++g) {
                bool bOk = VisitSignals(ppstGroups[g], u16Kind, [&](u16 u16SigId) {
                    return IVRA_WriteSignalEntry(pFile, pEquip, u16SigId) == 0;
                });
                if (!bOk) {
                    fclose(pFile);
                    return;
                }
            }
        }
    }
    if (fseek(pFile, 0, SEEK_SET) != 0) {
        LOG_SEEK();
    } else if (!WriteU16(pFile, u16Total)) {
        LOG_FILE("Write u16EquipTotalNum err");
    }
    fflush(pFile);
    fclose(pFile);
}

void IVRA_WriteVersionInfo(const char *pszFolder)
{
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager == nullptr) {
        IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, "!");
        return;
    }
    char szPath[kPathLen];
    snprintf(szPath, sizeof(szPath), "%s/%s", pszFolder, FAULT_FILE_VERSION);
    FILE *pFile = BRD_FOpen(szPath, "w+");
    if (pFile == nullptr) {
        LOG_FILE("Fault File(%s) Open File.", szPath);
        return;
    }
    if (fseek(pFile, 0, SEEK_SET) != 0) {
        LOG_SEEK();
        fclose(pFile);
        return;
    }
    char szText[kTextBufLen];
    fprintf(pFile, "Porduct Version: %s\n", IVRA_PRODUCT_VERSION);
    CIvraEquipmentBase *pSystem = nullptr;
    if (pManager->GetEquipByTypeIndex(kTypeSystem, 1, &pSystem) == 0 && pSystem != nullptr &&
        ReadText(pSystem, kSigHardwareVersion, szText)) {
        fprintf(pFile, "Hardware Version: %s\n", szText);
    }
    fprintf(pFile, "iVra Version: %s\n", IVRA_PLATFORM_VERSION);
    fprintf(pFile, "Adapter Version: %s", DRV_GetAdpVersion());
    char szMorvi[48] = {0};
    QTA_VersionMorviGet(szMorvi);
    fprintf(pFile, "Morvi Version: %.47s\n", szMorvi);
    fprintf(pFile, "Release Date : %s %s\n", __DATE__, __TIME__);
    for (const VersionRow &row : kVersionRows) {
        u16 u16Num = pManager->GetTypeEquipNum(row.u16TypeId);
        for (u16 i = 1; i <= u16Num; ++i) {
            CIvraEquipmentBase *pEquip = nullptr;
            EquipInfo stInfo{};
            if (pManager->GetEquipByTypeIndex(row.u16TypeId, i, &pEquip) != 0 || pEquip == nullptr) {
                continue;
            }
            pEquip->GetEquipInfo(&stInfo);
            if (stInfo.u16Ordinal != 0) {
                fprintf(pFile, "%s%d ", row.pszLabel, stInfo.u16Ordinal);
            } else if (u16Num == 1) {
                fprintf(pFile, "%s ", row.pszLabel);
            } else {
                fprintf(pFile, "%s%d ", row.pszLabel, i);
            }
            if (ReadText(pEquip, row.u16SoftwareSig, szText)) {
                fprintf(pFile, "Software: %s ", szText);
            }
            if (ReadText(pEquip, row.u16HardwareSig, szText)) {
                fprintf(pFile, "Hardware: %s ", szText);
            }
            if (ReadText(pEquip, row.u16EsnSig, szText)) {
                fprintf(pFile, "ESN: %s ", szText);
            }
            fprintf(pFile, "\n");
        }
    }
    fflush(pFile);
    fclose(pFile);
}

void IVRA_WriteFaultFiles(const char *pszFolder)
{
    if (pszFolder == nullptr) {
        return;
    }
    IVRA_WriteVersionInfo(pszFolder);
    IVRA_WriteSignalFile(pszFolder, FAULT_FILE_SAMPLE_KIND, FAULT_FILE_SAMPLE);
    IVRA_WriteSignalFile(pszFolder, FAULT_FILE_SET_KIND, FAULT_FILE_SET);
}
