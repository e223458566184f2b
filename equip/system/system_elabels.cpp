/*
 * Run step 9 of the system equipment: the electronic labels of up to five
 * boards, fetched once after start through the maintenance manager and
 * published as raw signals; the monitoring board's label also gives the
 * manufacturing date (0x1119) and the bar code (0x1156).
 */
#include "system_elabels.h"

#include <cstring>

#include "equip_sig_access.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_sys_maintain_mgr.h"
#include "qta.h"
#include "system_equip.h"

// Fetches each board's electronic label once and publishes it as a raw signal, taking the date and
// bar code out of the label of file type 1. ReadElabels is called on each run and keeps its
// progress per board in m_astElabel, so an upload that cannot be started is tried again on a later
// run. The two parsers, SysElabelDate and SysElabelBarCode, work on plain bytes with a length and
// find their value through ValueAfter.
#define LOG_EL(...) IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, __VA_ARGS__)

namespace {

constexpr u32 kLabels = 5;
constexpr u8 kXmlType = 4;

/* File type to destination signal and its size. */
struct LabelRow {
    u8 u8FileType;
    u16 u16SigId;
    u32 u32Size;
};
const LabelRow kLabelRows[] = {
    {1, 0x1163, 2048}, {2, 0x1166, 2048}, {3, 0x1164, 2048}, {4, 0x118F, 4096}, {5, 0x126D, 2048},
};

// Null for a file type without a row; the caller then publishes nothing.
const LabelRow *RowOf(u8 u8FileType)
{
    for (const LabelRow &row : kLabelRows) {
        if (row.u8FileType == u8FileType) {
            return &row;
        }
    }
    return nullptr;
}

/* The offset just after the "=" that follows the key, or -1. */
long ValueAfter(const u8 *pu8Text, u32 u32Len, const char *pszKey)
{
    // The search is bounded by u32Len and does not need a terminated text. The keys passed in end
    // in "=" themselves, so the first "=" found from the key's start is the key's own:
    // "Manufactured=" at offset 0 has it at 12 and the result is 13. The result can equal u32Len
    // when nothing follows, so callers must check before reading.
    const size_t uKey = strlen(pszKey);
    const void *pAt = (u32Len >= uKey) ? memmem(pu8Text, u32Len, pszKey, uKey) : nullptr;
    if (pAt == nullptr) {
        return -1;
    }
    const u32 u32From = static_cast<u32>(static_cast<const u8 *>(pAt) - pu8Text);
    const void *pEq = memchr(pu8Text + u32From, '=', u32Len - u32From);
    return (pEq == nullptr) ? -1 : static_cast<long>(static_cast<const u8 *>(pEq) - pu8Text) + 1;
}

// Other characters are not refused here: a space gives -16 and a colon 10.
int Digit(u8 u8Char) { return static_cast<int>(u8Char) - '0'; }

}  // namespace

u16 SysElabelDate(const u8 *pu8Text, u32 u32Len, u32 *pu32Seconds)
{
    if (pu8Text == nullptr || pu32Seconds == nullptr) {
        return 1;
    }
    const long lAt = ValueAfter(pu8Text, u32Len, "Manufactured=");
    // The offset is at most u32Len, so the unsigned subtraction cannot wrap. Ten bytes are needed
    // because p[9] is the last one read.
    if (lAt < 0 || u32Len - static_cast<u32>(lAt) < 10) {
        return 1;
    }
    const u8 *p = pu8Text + lAt;
    // The separators p[4] and p[7] are skipped unchecked. "2019-03-07" gives 2019, 3 and 7.
    const int iYear = Digit(p[0]) * 1000 + Digit(p[1]) * 100 + Digit(p[2]) * 10 + Digit(p[3]);
    const int iMonth = Digit(p[5]) * 10 + Digit(p[6]);
    const int iDay = Digit(p[8]) * 10 + Digit(p[9]);
    // Keeps the casts below from cutting a value: a month of 256 would otherwise become 0. Whether
    // the date exists in the calendar is left to the conversion.
    if (iYear < 0 || iYear > 0xFFFF || iMonth < 0 || iMonth > 0xFF || iDay < 0 || iDay > 0xFF) {
        return 2;
    }
    SysTime stTime = {};
    stTime.u16Year = static_cast<u16>(iYear);
    stTime.u8Month = static_cast<u8>(iMonth);
    stTime.u8Day = static_cast<u8>(iDay);
    u32 u32High = 0;
    u32 u32Low = 0;
    if (QTA_SystimeSecSince1970(&stTime, &u32High, &u32Low) != 0) {
        return 2;
    }
    *pu32Seconds = u32Low;
    return 0;
}

u16 SysElabelBarCode(const u8 *pu8Text, u32 u32Len, char szOut[SYS_BARCODE_MAX + 1])
{
    if (pu8Text == nullptr || szOut == nullptr) {
        return 1;
    }
    // Clearing all 31 bytes first gives the terminating zero for any length and an empty string
    // when the key is missing.
    memset(szOut, 0, SYS_BARCODE_MAX + 1);
    const long lAt = ValueAfter(pu8Text, u32Len, "BarCode=");
    if (lAt < 0) {
        return 1;
    }
    // The length is tested before the byte is read, so a key at the very end gives an empty string
    // and still returns 0.
    for (u32 i = 0; i < SYS_BARCODE_MAX && static_cast<u32>(lAt) + i < u32Len; ++i) {
        const u8 u8Char = pu8Text[lAt + i];
        if (u8Char == '\n' || u8Char == 0) {
            break;
        }
        szOut[i] = static_cast<char>(u8Char);
    }
    return 0;
}

void CSystemEquipment::ReadElabels()
{
    for (u32 i = 0; i < kLabels; ++i) {
        ElabelState &st = m_astElabel[i];
        // Both flags at 1 mean the board is finished, whether its label was published or given up.
        if (st.u8Started == 1 && st.u8LengthKnown == 1) {
            continue;
        }
        CSysMaintainManager *pMaintain = SysMaintain_GetManager();
        if (pMaintain == nullptr) {
            return;
        }
        const u16 u16Item = static_cast<u16>(i + 2);
        u16 u16ItemLen = 0;
        u8 au8Item[SYS_INFO_ITEM_HEAD + 64] = {};
        // A failed read of the item uses up no retry; the board is looked at again on the next
        // run.
        if (GetInfoItemLen(u16Item, &u16ItemLen) != 0 || GetInfoItem(u16Item, au8Item) != 0) {
            continue;
        }
        const u16 u16EquipId = static_cast<u16>(au8Item[0] | (au8Item[1] << 8));
        const u8 u8FileType = au8Item[3];
        if (st.u8Started == 0) {
            if (pMaintain->StartUpload(u16EquipId, u8FileType) == 0) {
                st.u8Started = 1;
            } else {
                // The count starts at 3, so the first three failures take it to 2, 1 and 0 and the
                // fourth gives up. The decrement then wraps to 65535, which no longer matters
                // because both flags are set.
                if (st.u16Retries == 0) {
                    st.u8Started = 1;
                    st.u8LengthKnown = 1;
                }
                --st.u16Retries;
                continue;
            }
        }
        if (st.u8LengthKnown != 0) {
            continue;
        }
        u16 u16Len = 0;
        if (pMaintain->GetUploadLen(u16EquipId, u8FileType, &u16Len) != 0) {
            LOG_EL("ElabelGetLength !");
        }
        // Set before the checks below, so a label is fetched at most once: an empty or too long
        // one, or a failed allocation, is not tried again.
        st.u8LengthKnown = 1;
        const bool bXml = u8FileType == kXmlType;
        const u32 u32BufSize = bXml ? 4096u : 2048u;
        // Leaves at least one zero byte behind the text in the cleared buffer, so at most 2047
        // bytes are taken, or 4095 for XML.
        if (u16Len == 0 || u16Len > u32BufSize - 1) {
            continue;
        }
        u8 *pu8Buf = static_cast<u8 *>(QTA_MemAlloc_F(m_u32MemHandle, 0, u32BufSize, __FILE__, __LINE__));
        if (pu8Buf == nullptr) {
            continue;
        }
        memset(pu8Buf, 0, u32BufSize);
        if (pMaintain->GetUploadData(u16EquipId, u8FileType, u16Len, pu8Buf) != 0) {
            LOG_EL("ElabelGetValue !");
        }
        if (bXml) {
            if (u16Len <= SYS_XML_OFFSET) {
                LOG_EL("XML lenth less than XML_OFFSET_TO_CONTENT");
            } else {
                /* the content moves to the front and the end fills with zeros, within the buffer */
                memmove(pu8Buf, pu8Buf + SYS_XML_OFFSET, u32BufSize - SYS_XML_OFFSET);
                // The move copies 4029 bytes, so the last 67 would otherwise still hold the old
                // end of the buffer.
                memset(pu8Buf + u32BufSize - SYS_XML_OFFSET, 0, SYS_XML_OFFSET);
            }
        }
        const LabelRow *pstRow = RowOf(u8FileType);
        // SetSigValue gets a pointer without a length, so the buffer must be at least as large as
        // the signal.
        if (pstRow != nullptr && pstRow->u32Size <= u32BufSize) {
            (void)SetSigValue(pstRow->u16SigId, pu8Buf);
        }
        if (u8FileType == 1) {
            u32 u32Seconds = 0;
            const u16 u16Date = SysElabelDate(pu8Buf, u16Len, &u32Seconds);
            // The bar code is looked for only after the date was read, so a label without a usable
            // date changes neither 0x1119 nor 0x1156.
            if (u16Date == 0) {
                (void)EquipSetU32(this, 0x1119, u32Seconds);
                char szBar[SYS_BARCODE_MAX + 1];
                if (SysElabelBarCode(pu8Buf, u16Len, szBar) == 0) {
                    (void)SetSigValue(0x1156, szBar);
                } else {
                    LOG_EL("EQ_SYS: PutEsnData Error!\n");
                }
            } else {
                if (u16Date == 2) {
                    LOG_EL("EQ_SYS: GetRetSec Err ");
                }
                LOG_EL("EQ_SYS: PutManufactData Error!\n");
            }
        }
        QTA_MemFree_F(m_u32MemHandle, pu8Buf, __FILE__, __LINE__);
    }
}
