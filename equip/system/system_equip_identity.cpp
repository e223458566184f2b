/*
 * The system equipment's identity: divider coefficients, the board's
 * hardware version, the XML label length, the version texts, the system
 * type, and the seven information items through which the maintenance
 * manager reads versions and the board's label areas.
 */
#include <cstdio>
#include <cstring>

#include "board.h"
#include "drv_eeprom.h"
#include "drv_pcb.h"
#include "equip_sig_access.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_sys_type_diff.h"
#include "qta.h"
#include "system_equip.h"

#define LOG_EQ(...) IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, __VA_ARGS__)

namespace {

// 4 bytes of magic plus 13 floats of 4 bytes; the stored sum follows directly, 408 + 56 = 464.
constexpr u32 kDividerLen = 56;
// Room for 24 characters and the terminator; snprintf cuts longer version texts to fit.
constexpr u32 kVersionSigLen = 25;
constexpr u32 kAreaLen = 40;
constexpr u16 kXmlLenMax = 4098;
constexpr u16 kXmlLenMin = 2;

/* The power-system models this unit is built into: {name, rated current}. */
struct PowerSysModel {
    char szName[SYSTYPE_NAME_LEN];
    float fRatedCurrent;
};
// Names are compared over the full SYSTYPE_NAME_LEN bytes, so the zero padding after each name
// takes part in the match.
const PowerSysModel kPowerSysModels[] = {
    {"ZEV31T Generic", 200.0f},
    {"ZEV31T Reserved 1", 200.0f},
    {"ZEV31T Reserved 2", 200.0f},
};
const u16 kPowerSysModelNum = sizeof(kPowerSysModels) / sizeof(kPowerSysModels[0]);

/* EEPROM area descriptor: {u8 1; u8 0xC7; u16 device; u16 word; u16 16; 8-character component code; 24 zeros}. */
struct InfoArea {
    u16 u16Dev;
    u16 u16Word;
};
#define SYS_COMPONENT_CODE "ZEV31TMB"

struct InfoItemRow {
    u8 u8Kind;
    u8 u8Sub;
    u8 u8Type;      /* 1 data block, 2 version text */
    u16 u16Len;
    InfoArea stArea;
};
// The item id is the row's position plus one, so moving a row changes the id under which it is
// read. The length in the last row is not what GetInfoItemLen reports for it.
const InfoItemRow kInfoItems[SYS_INFO_ITEMS] = {
    /* kind sub  type  length  area */
    {180, 180, 2, SYS_VERSION_TEXT_LEN, {0, 0}},
    {171, 1,   1, kAreaLen,             {0xCB00, 0x0800}},
    {171, 2,   1, kAreaLen,             {0xCB01, 0x0000}},
    {171, 3,   1, kAreaLen,             {0xCB02, 0x0000}},
    {171, 4,   1, kAreaLen,             {0xCB02, 0x2000}},
    {171, 5,   1, kAreaLen,             {0xCB03, 0x0000}},
    {160, 160, 2, 14,                   {0, 0}},
};
constexpr u8 kKindBspVersion = 160;
constexpr u8 kKindSoftware = 180;

// Writes exactly kAreaLen bytes, 16-bit values low byte first: device 0xCB02 with word 0x2000
// gives 02 CB 00 20 in bytes 2 to 5. The memset supplies the 24 zeros behind the component code.
void PackArea(const InfoArea &stArea, u8 *pu8Out)
{
    memset(pu8Out, 0, kAreaLen);
    pu8Out[0] = 1;
    pu8Out[1] = 0xC7;
    pu8Out[2] = static_cast<u8>(stArea.u16Dev);
    pu8Out[3] = static_cast<u8>(stArea.u16Dev >> 8);
    pu8Out[4] = static_cast<u8>(stArea.u16Word);
    pu8Out[5] = static_cast<u8>(stArea.u16Word >> 8);
    pu8Out[6] = 16;
    pu8Out[7] = 0;
    memcpy(pu8Out + 8, SYS_COMPONENT_CODE, 8);
}

}  // namespace

// pszOut must hold SYS_VERSION_LINE_MAX + 1 bytes and is a valid string on every return, empty for
// a null line or one without the marker. "version:  V100R001" followed by a newline gives
// "V100R001" and 8.
u16 SysParseVersionLine(const char *pszLine, char *pszOut)
{
    pszOut[0] = '\0';
    if (pszLine == nullptr) {
        return 0;
    }
    const char *pszAt = strstr(pszLine, "version:");
    if (pszAt == nullptr) {
        return 0;
    }
    pszAt += strlen("version:");
    while (*pszAt == ' ') {
        ++pszAt;
    }
    u16 u16Len = 0;
    while (u16Len < SYS_VERSION_LINE_MAX && pszAt[u16Len] != '\0' && pszAt[u16Len] != '\r' && pszAt[u16Len] != '\n') {
        pszOut[u16Len] = pszAt[u16Len];
        ++u16Len;
    }
    pszOut[u16Len] = '\0';
    return u16Len;
}

// The read results are not checked: the buffers start as zeros, so a block that was never filled
// fails the magic test and the defaults apply.
void CSystemEquipment::LoadDivider()
{
    u8 au8Block[kDividerLen] = {};
    u8 au8Sum[4] = {};
    (void)DRV_EepromRead(EEPROM0_ID, SYS_DIVIDER_OFFSET, au8Block, kDividerLen);
    (void)DRV_EepromRead(EEPROM0_ID, SYS_DIVIDER_SUM_OFFSET, au8Sum, sizeof(au8Sum));
    // The sum is stored low byte first, so bytes 10 02 00 00 (hex) give 0x0210 = 528.
    const u32 u32Sum = static_cast<u32>(au8Sum[0]) | (static_cast<u32>(au8Sum[1]) << 8) |
                       (static_cast<u32>(au8Sum[2]) << 16) | (static_cast<u32>(au8Sum[3]) << 24);
    memcpy(&m_stDivider.u32Magic, au8Block, 4);
    memcpy(m_stDivider.afCoef, au8Block + 4, sizeof(m_stDivider.afCoef));
    // Either mismatch replaces all 13 coefficients, so read and default values are never mixed.
    // u32Magic keeps what was read and therefore does not tell whether the defaults are in use.
    if (m_stDivider.u32Magic != SYS_DIVIDER_MAGIC || CheckByteSum(au8Block, u32Sum, kDividerLen) != 0) {
        for (float &fCoef : m_stDivider.afCoef) {
            fCoef = SYS_DIVIDER_DEFAULT;
        }
    }
    const float *pf = m_stDivider.afCoef;
    LOG_EQ("divi_coef %f %f %f %f %f %f %f %f %f %f %f %f %f", pf[0], pf[1], pf[2], pf[3], pf[4], pf[5], pf[6], pf[7],
           pf[8], pf[9], pf[10], pf[11], pf[12]);
}

void CSystemEquipment::ReadHardwareVersion()
{
    (void)DRV_PcbverInit();
    const i32 i32Ver = DRV_PcbverRead();
    if (i32Ver < 0) {
        LOG_EQ("EQ_SYS: Hardware Version Err");
        LOG_EQ("EQ_SYS: Init hardware version err");
        return;
    }
    // Only the low byte is used, as a one-character text: 0x41 becomes "A". The zeros behind it
    // terminate the string for the signal and the log.
    char acVersion[4] = {static_cast<char>(i32Ver & 0xFF), 0, 0, 0};
    (void)SetSigValue(0x1118, acVersion);
    LOG_EQ("EQ_SYS: Hardware Version = %s", acVersion);
}

void CSystemEquipment::ReadXmlLength()
{
    u8 au8Len[2] = {};
    const i32 i32Read = DRV_EepromRead(SYS_XML_LEN_DEV, SYS_XML_LEN_OFFSET, au8Len, 2);
    if (i32Read < 2) {
        LOG_EQ("Read XML Lenth Error! %d\n", static_cast<int>(i32Read));
        LOG_EQ("EQ_SYS: Read xml lenth err");
        return;
    }
    // Low byte first, as elsewhere in the EEPROM data: bytes 0x10 and 0x02 give 528, and 526 goes
    // to 0x2445 after the subtraction below.
    u32 u32Len = au8Len[0] + 256u * au8Len[1];
    if (u32Len > kXmlLenMax || u32Len < kXmlLenMin) {
        LOG_EQ("XML lenth invalid ! ,u32FileLen= %d", static_cast<int>(u32Len));
    }
    u32Len -= 2;   /* a length below 2 wraps and is refused by the range of 0x2445 */
    LOG_EQ("u32FileLen = %d", static_cast<int>(u32Len));
    (void)EquipSetU32InRange(this, 0x2445, u32Len);
}

void CSystemEquipment::WriteVersions()
{
    char acText[kVersionSigLen] = {};
    snprintf(acText, sizeof(acText), "%s", SYS_SOFTWARE_VERSION);
    (void)SetSigValue(0x1174, acText);
    char acMorvi[48] = {};
    (void)QTA_VersionMorviGet(acMorvi);
    // The buffer is reused for three texts; clearing it keeps the tail of a longer earlier text
    // from staying behind the new terminator.
    memset(acText, 0, sizeof(acText));
    snprintf(acText, sizeof(acText), "%s", acMorvi);
    (void)SetSigValue(0x132E, acText);
    memset(acText, 0, sizeof(acText));
    const char *pszBsp = DRV_GetBspVersion();
    if (pszBsp != nullptr) {
        snprintf(acText, sizeof(acText), "%s", pszBsp);
    }
    (void)SetSigValue(0x132D, acText);
    // A starting value only: the first GetInfoItem for the board version overwrites it with what
    // the board tool prints.
    memset(m_szBspVersion, 0, sizeof(m_szBspVersion));
    snprintf(m_szBspVersion, sizeof(m_szBspVersion), "%s", SYS_BSP_VERSION_INITIAL);
}

// Without the type-difference instance nothing is written at all. If only the name cannot be read,
// 0x1195 and the rated current stay untouched, 0x1186 becomes 1, and the remaining signals are
// still set.
void CSystemEquipment::ReadSystemType()
{
    char acName[SYSTYPE_NAME_LEN] = "Unknown";
    u32 u32Unknown = 1;
    CIvraSysTypeDiff *pSysDiff = nullptr;
    if (CIvraSysTypeDiff::GetInstance(&pSysDiff, 0) != 0 || pSysDiff == nullptr) {
        return;
    }
    char acRead[SYSTYPE_NAME_LEN] = {};
    if (pSysDiff->GetCurTypeName(acRead) != 0) {
        LOG_EQ("EQ_SYS: Get system type failure");
    } else {
        acRead[SYSTYPE_NAME_LEN - 1] = '\0';
        memcpy(acName, acRead, sizeof(acName));
        (void)SetSigValue(0x1195, acName);
        LOG_EQ("EQ_SYS: SYS Type = %s", acName);
        // Eight bytes include the terminator, so only the exact name "Unknown" leaves the flag at
        // 1.
        if (memcmp(acName, "Unknown", 8) != 0) {
            u32Unknown = 0;
        }
        // A readable name that is not in the table still counts as known; it just leaves the rated
        // current 0x132C as it was. The full-length compare works because acRead was zeroed before
        // the read.
        for (u16 i = 0; i < kPowerSysModelNum; ++i) {
            if (memcmp(acName, kPowerSysModels[i].szName, SYSTYPE_NAME_LEN) == 0) {
                (void)EquipSetFloat(this, 0x132C, kPowerSysModels[i].fRatedCurrent);
                break;
            }
        }
    }
    (void)EquipSetU32(this, 0x1186, u32Unknown);
    (void)EquipSetU32(this, SYS_TYPE_SIG_ID, pSysDiff->GetCurTypeIndex());
    for (u16 u16Sig : {0x1103, 0x1101, 0x1133, 0x1134, 0x1135, 0x1113, 0x1114, 0x1184, 0x1180, 0x1181, 0x1198, 0x1193,
                       0x1196}) {
        (void)SetSigInvalid(u16Sig);
    }
    (void)EquipSetU32(this, 0x1190, 3);
    memset(m_au32TypeState, 0, sizeof(m_au32TypeState));
    if (EquipGetU32(this, 0x2415, 1) == 0) {
        (void)EquipSetU32(this, 0x2032, 0);
    }
    (void)EquipSetU32(this, 0x119A, 0);
}

// Runs the board's "version" command and parses its first line only. pszBuf is cleared first, so a
// failed start or a line without the marker gives an empty text and length 0, replacing whatever
// the buffer held.
u16 CSystemEquipment::ReadBspVersion(char *pszBuf)
{
    memset(pszBuf, 0, SYS_BSP_VERSION_LEN);
    FILE *pPipe = BRD_Popen("version", "r");
    if (pPipe == nullptr) {
        return 0;
    }
    char acLine[SYS_VERSION_LINE_MAX + 1] = {};
    u16 u16Len = 0;
    if (fgets(acLine, sizeof(acLine), pPipe) != nullptr) {
        u16Len = SysParseVersionLine(acLine, pszBuf);
    }
    /* the rest of the output is not wanted */
    char acDrain[64];
    // Reads to the end of the output before closing, so the command can finish writing.
    while (fgets(acDrain, sizeof(acDrain), pPipe) != nullptr) {
    }
    (void)BRD_Pclose(pPipe);
    LOG_EQ("Version:%s:len:%d", pszBuf, u16Len);
    return u16Len;
}

u16 CSystemEquipment::GetInfoItemNum(u16 *pu16Count)
{
    if (pu16Count != nullptr) {
        *pu16Count = SYS_INFO_ITEMS;
    }
    return 0;
}

// The caller provides the space: 8 bytes of head plus the content, up to 48 bytes for a label
// area. Byte 5 is never written, and the length in bytes 6 and 7 is filled in only for the board
// version.
u16 CSystemEquipment::GetInfoItem(u16 u16ItemId, void *pItemArg)
{
    if (u16ItemId == 0 || u16ItemId > SYS_INFO_ITEMS || pItemArg == nullptr) {
        return 1;
    }
    const InfoItemRow &stRow = kInfoItems[u16ItemId - 1];
    u8 *pu8 = static_cast<u8 *>(pItemArg);
    const u16 u16Id = GetEquipId();
    pu8[0] = static_cast<u8>(u16Id);
    pu8[1] = static_cast<u8>(u16Id >> 8);
    pu8[2] = stRow.u8Kind;
    pu8[3] = stRow.u8Sub;
    pu8[4] = stRow.u8Type;
    u8 *pu8Content = pu8 + SYS_INFO_ITEM_HEAD;
    if (stRow.u8Type == 1) {
        PackArea(stRow.stArea, pu8Content);
    }
    if (stRow.u8Kind == kKindSoftware) {
        static_assert(sizeof(SYS_SOFTWARE_VERSION) == SYS_VERSION_TEXT_LEN + 1, "the version text is 21 characters");
        // Copies the 21 characters without a terminator; the assertion above stops the build if
        // the text changes length without SYS_VERSION_TEXT_LEN.
        memcpy(pu8Content, SYS_SOFTWARE_VERSION, SYS_VERSION_TEXT_LEN);
    }
    if (stRow.u8Kind == kKindBspVersion) {
        // Runs the command on each request, so the call takes as long as the tool does. The whole
        // 32-byte buffer is copied, while the head carries the text length: "V100R001C00B01" gives
        // 14 in byte 6 and 0 in byte 7.
        const u16 u16Len = ReadBspVersion(m_szBspVersion);
        memcpy(pu8Content, m_szBspVersion, SYS_BSP_VERSION_LEN);
        pu8[6] = static_cast<u8>(u16Len);
        pu8[7] = static_cast<u8>(u16Len >> 8);
    }
    return 0;
}

u16 CSystemEquipment::GetInfoItemLen(u16 u16ItemId, u16 *pu16Length)
{
    if (u16ItemId == 0 || u16ItemId > SYS_INFO_ITEMS || pu16Length == nullptr) {
        return 1;
    }
    const InfoItemRow &stRow = kInfoItems[u16ItemId - 1];
    // Reports the full 32 bytes that GetInfoItem copies, not the text length, so a caller sizing
    // its buffer from this value has room for the content; the 8-byte head comes on top.
    if (stRow.u8Kind == kKindBspVersion) {
        *pu16Length = SYS_BSP_VERSION_LEN;
        LOG_EQ("Version:%s:len:%d", m_szBspVersion, SYS_BSP_VERSION_LEN);
        return 0;
    }
    *pu16Length = stRow.u16Len;
    return 0;
}
