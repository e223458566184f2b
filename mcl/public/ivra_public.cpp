/*
 * Shared helpers: byte packers, invalid markers, local time, the millisecond
 * clock, file helpers and the small services listed in ivra_public.h.
 */
#include "ivra_public.h"

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include <unistd.h>

#include "board.h"
#include "drv_dido.h"
#include "ivra_alarm_mgr_base.h"
#include "ivra_log.h"
#include "ivra_modules.h"

// Holds stateless helpers beside a few process-wide settings. The packers, marker functions and
// hex formatter work only on the caller's memory, while the clock mode, relay gate, name hooks and
// memory handle are atomics that one task can set and another read. The global new and delete are
// replaced here and take their memory through the public handle, so the handle's value affects
// allocations all over the program. The time functions build on each other: local seconds come
// from local time, which starts from the system clock or from a fixed number of seconds.
u32 g_u32EtModeActive = 0;

namespace {

// Constant-initialised, so it already reads 0 when a static constructor elsewhere calls new before
// main starts.
std::atomic<u32> g_u32PublicHandle{0};
std::atomic<u32> g_u32LocalTimeMode{1};
std::atomic<u32> g_u32FixedSeconds{0};
std::atomic<u8> g_u8DoTestMode{0};
std::atomic<IvraSigNameHook> g_pfnSigNameHook{nullptr};
std::atomic<IvraEquipNameHook> g_pfnEquipNameHook{nullptr};

constexpr u16 kFileFaultEventId = 0xF000;
constexpr u32 kCopyBlock = 100;

}  // namespace

/* ---- values and markers ---- */

u16 IVRA_SetInvalidValue(u32 u32Type, void *pValue)
{
    if (pValue == nullptr) {
        return 1;
    }
    switch (u32Type) {
        case IVRA_TYPE_U8: *static_cast<u8 *>(pValue) = IVRA_INVALID_U8; return 0;
        case IVRA_TYPE_S8: *static_cast<u8 *>(pValue) = IVRA_INVALID_S8; return 0;
        // Copied with memcpy because the value may sit at an odd address, for instance inside a
        // packed payload.
        case IVRA_TYPE_U16: { u16 v = IVRA_INVALID_U16; memcpy(pValue, &v, 2); return 0; }
        case IVRA_TYPE_S16: { u16 v = IVRA_INVALID_S16; memcpy(pValue, &v, 2); return 0; }
        case IVRA_TYPE_U32:
        case IVRA_TYPE_FLOAT: { u32 v = IVRA_INVALID_U32; memcpy(pValue, &v, 4); return 0; }
        case IVRA_TYPE_S32: { u32 v = IVRA_INVALID_S32; memcpy(pValue, &v, 4); return 0; }
        default: return 1;
    }
}

u16 IVRA_IsValidValue(u32 u32Type, const void *pValue)
{
    if (pValue == nullptr) {
        return 0;
    }
    u8 u8Byte = 0;
    u16 u16Half = 0;
    u32 u32Word = 0;
    // Only the low byte of the type selects the marker, so 0x0103 is checked as IVRA_TYPE_U16. A
    // null value was already answered with 0, not valid.
    switch (u32Type & 0xFFu) {
        case IVRA_TYPE_U8: memcpy(&u8Byte, pValue, 1); return (u8Byte != IVRA_INVALID_U8) ? 1 : 0;
        case IVRA_TYPE_S8: memcpy(&u8Byte, pValue, 1); return (u8Byte != IVRA_INVALID_S8) ? 1 : 0;
        case IVRA_TYPE_U16: memcpy(&u16Half, pValue, 2); return (u16Half != IVRA_INVALID_U16) ? 1 : 0;
        case IVRA_TYPE_S16: memcpy(&u16Half, pValue, 2); return (u16Half != IVRA_INVALID_S16) ? 1 : 0;
        case IVRA_TYPE_U32:
        // Floats are compared as bits. The marker 0xFFFFFFFF is a NaN, which as a float would
        // compare unequal even to itself and so would never be recognised.
        case IVRA_TYPE_FLOAT: memcpy(&u32Word, pValue, 4); return (u32Word != IVRA_INVALID_U32) ? 1 : 0;
        case IVRA_TYPE_S32: memcpy(&u32Word, pValue, 4); return (u32Word != IVRA_INVALID_S32) ? 1 : 0;
        default: return 1;
    }
}

// The tolerance is absolute, not relative. From 128 upwards neighbouring floats lie more than
// 1e-05 apart, so there only identical values are equal. A NaN on either side gives 0, and so do
// two infinities of the same sign, since their difference is a NaN.
u16 IVRA_FloatEqual(float fA, float fB) { return (std::fabs(fA - fB) < IVRA_FLOAT_EPSILON) ? 1 : 0; }

/* ---- byte packers ---- */

void IVRA_PutU16LE(u16 u16Value, u8 **ppu8Cursor)
{
    // 0x1234 is stored as 34 12. The packers do not know the buffer's end, so the caller must make
    // sure that the value's bytes fit before calling.
    u8 *p = *ppu8Cursor;
    p[0] = static_cast<u8>(u16Value);
    p[1] = static_cast<u8>(u16Value >> 8);
    *ppu8Cursor = p + 2;
}

void IVRA_PutU32LE(u32 u32Value, u8 **ppu8Cursor)
{
    // 0x12345678 is stored as 78 56 34 12, whatever the byte order of the processor.
    u8 *p = *ppu8Cursor;
    p[0] = static_cast<u8>(u32Value);
    p[1] = static_cast<u8>(u32Value >> 8);
    p[2] = static_cast<u8>(u32Value >> 16);
    p[3] = static_cast<u8>(u32Value >> 24);
    *ppu8Cursor = p + 4;
}

void IVRA_GetU16LE(const u8 **ppu8Cursor, u16 *pu16Out)
{
    const u8 *p = *ppu8Cursor;
    *pu16Out = static_cast<u16>(p[0] | (p[1] << 8));
    *ppu8Cursor = p + 2;
}

void IVRA_GetU32LE(const u8 **ppu8Cursor, u32 *pu32Out)
{
    // Each byte is widened to u32 before its shift. Left as int, a top byte of 0x80 or more
    // shifted by 24 would run into the sign bit.
    const u8 *p = *ppu8Cursor;
    *pu32Out = static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8) | (static_cast<u32>(p[2]) << 16) |
               (static_cast<u32>(p[3]) << 24);
    *ppu8Cursor = p + 4;
}

void IVRA_PutU16BE(u16 u16Value, u8 **ppu8Cursor)
{
    // The same 0x1234 is stored here as 12 34, high byte first.
    u8 *p = *ppu8Cursor;
    p[0] = static_cast<u8>(u16Value >> 8);
    p[1] = static_cast<u8>(u16Value);
    *ppu8Cursor = p + 2;
}

void IVRA_PutU32BE(u32 u32Value, u8 **ppu8Cursor)
{
    u8 *p = *ppu8Cursor;
    p[0] = static_cast<u8>(u32Value >> 24);
    p[1] = static_cast<u8>(u32Value >> 16);
    p[2] = static_cast<u8>(u32Value >> 8);
    p[3] = static_cast<u8>(u32Value);
    *ppu8Cursor = p + 4;
}

void IVRA_GetU16BE(const u8 **ppu8Cursor, u16 *pu16Out)
{
    const u8 *p = *ppu8Cursor;
    *pu16Out = static_cast<u16>((p[0] << 8) | p[1]);
    *ppu8Cursor = p + 2;
}

void IVRA_GetU32BE(const u8 **ppu8Cursor, u32 *pu32Out)
{
    const u8 *p = *ppu8Cursor;
    *pu32Out = (static_cast<u32>(p[0]) << 24) | (static_cast<u32>(p[1]) << 16) | (static_cast<u32>(p[2]) << 8) |
               static_cast<u32>(p[3]);
    *ppu8Cursor = p + 4;
}

void IVRA_PutFloatLE(const void *pValue, u8 **ppu8Cursor)
{
    // The value travels as its bit pattern with no float arithmetic, so markers and NaNs arrive
    // unchanged. 1.0f is 0x3F800000 and is stored as 00 00 80 3F.
    u32 u32Bits = 0;
    memcpy(&u32Bits, pValue, 4);
    IVRA_PutU32LE(u32Bits, ppu8Cursor);
}

void IVRA_GetFloatLE(const u8 **ppu8Cursor, void *pOut)
{
    u32 u32Bits = 0;
    IVRA_GetU32LE(ppu8Cursor, &u32Bits);
    // pOut needs no alignment and may be any 4-byte object, not only a float.
    memcpy(pOut, &u32Bits, 4);
}

/* ---- memory ---- */

u32 IVRA_GetPublicHandle(void) { return g_u32PublicHandle.load(); }

u16 IVRA_CreatePublicHandle(void)
{
    u32 u32Handle = 0;
    u32 u32Ret = QTA_HandleInitialize("public_handle", &u32Handle);
    if (u32Ret != 0) {
        return static_cast<u16>(u32Ret);
    }
    // Stored only after success; on failure new and delete go on with the handle they had.
    g_u32PublicHandle.store(u32Handle);
    return 0;
}

/* All new and delete go through "public_handle", so that the platform's
 * accounting and damage checks see them. Living in this file makes sure the
 * routing is linked into every program that uses the shared helpers. The
 * nothrow forms return null on a full partition and their callers check; the
 * throwing forms have callers (the standard library among them) that use the
 * block unchecked, and without exceptions a failure there ends the unit as a
 * fatal error, which the crash box records. A failure is logged without the
 * log's lock and without allocating: it may come from inside the log. */
namespace {

void *PublicAlloc(std::size_t size) noexcept
{
    // The platform call takes a 32-bit size. A larger request would be cut to a small block by the
    // cast, so it is treated as a failed allocation instead.
    void *p = (size <= 0xFFFFFFFFu)
                  ? QTA_MemAlloc_F(IVRA_GetPublicHandle(), 0, static_cast<u32>(size), __FILE__, __LINE__)
                  : nullptr;
    if (p == nullptr) {
        IVRA_LogPrintRaw(IVRA_MODULE_SYSTEM, IVRA_LOG_ERR, __FILE__, __LINE__, "%d", static_cast<int>(size));
    }
    return p;
}

void *PublicAllocOrDie(std::size_t size) noexcept
{
    void *p = PublicAlloc(size);
    if (p == nullptr) {
        IVRA_LogPrintRaw(IVRA_MODULE_SYSTEM, IVRA_LOG_ERR, __FILE__, __LINE__, "new %lu: out of memory",
                         static_cast<unsigned long>(size));
        abort();
    }
    return p;
}

}  // namespace

// The throwing forms never return null, because PublicAllocOrDie aborts first. The nothrow forms
// below pass the null on to their caller.
void *operator new(std::size_t size) { return PublicAllocOrDie(size); }
void *operator new[](std::size_t size) { return PublicAllocOrDie(size); }
void *operator new(std::size_t size, const std::nothrow_t &) noexcept { return PublicAlloc(size); }
void *operator new[](std::size_t size, const std::nothrow_t &) noexcept { return PublicAlloc(size); }

void operator delete(void *p) noexcept
{
    // Deleting null is legal in C++ and must do nothing.
    if (p != nullptr) {
        QTA_MemFree_F(IVRA_GetPublicHandle(), p, __FILE__, __LINE__);
    }
}

// Every other form of delete ends in the plain one above, so a block is returned the same way
// whichever new made it. The size given to the sized forms is not needed.
void operator delete[](void *p) noexcept { operator delete(p); }
void operator delete(void *p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void *p, std::size_t) noexcept { operator delete(p); }
void operator delete(void *p, const std::nothrow_t &) noexcept { operator delete(p); }
void operator delete[](void *p, const std::nothrow_t &) noexcept { operator delete(p); }

/* ---- time ---- */

u16 IVRA_GetLocalTime(SysTime *pstTime)
{
    if (pstTime == nullptr) {
        return IVRA_ERR_TIME_READ;
    }
    SysTime stUtc{};
    if (g_u32LocalTimeMode.load() == 1) {
        if (QTA_SystimeGet(&stUtc) != 0) {
            return IVRA_ERR_TIME_READ;
        }
    } else {
        // The fixed seconds are taken as UTC, like the system clock, so both sources pass through
        // the same zone conversion below.
        QTA_SystimeSec2Time(g_u32FixedSeconds.load(), &stUtc);
    }
    if (QTA_TzGmt2LocalTime(&stUtc, pstTime) != 0) {
        return IVRA_ERR_TIME_CONVERT;
    }
    return 0;
}

u16 IVRA_GetLocalSeconds(u32 *pu32High, u32 *pu32Low)
{
    if (pu32High == nullptr || pu32Low == nullptr) {
        return 1;
    }
    SysTime stLocal{};
    u16 u16Ret = IVRA_GetLocalTime(&stLocal);
    if (u16Ret != 0) {
        return u16Ret;
    }
    // The local calendar time is turned into seconds, so the result counts from 1970 on the local
    // clock and not in UTC. In a zone 8 hours ahead it is 28800 larger than the UTC count.
    if (QTA_SystimeSecSince1970(&stLocal, pu32High, pu32Low) != 0) {
        return 1;
    }
    *pu32High = 0;
    return 0;
}

void IVRA_SetLocalTimeMode(u32 u32Mode) { g_u32LocalTimeMode.store(u32Mode); }

void IVRA_SetFixedTimeSeconds(u32 u32Seconds) { g_u32FixedSeconds.store(u32Seconds); }

u32 IVRA_GetCpuTickMs(void)
{
    u32 u32Low = 0;
    u32 u32High = 0;
    u32 u32MsHigh = 0;
    u32 u32MsLow = 0;
    QTA_GetCpuTick(&u32Low, &u32High);
    u32 u32Ret = QTA_CpuTick2Ms(u32Low, u32High, &u32MsHigh, &u32MsLow);
    if (u32Ret != 0) {
        IVRA_LOG(IVRA_MODULE_SYSTEM, IVRA_LOG_ERR, "0x%x", u32Ret);
        return 0;
    }
    // Only the low word is returned, so the clock wraps after 4294967296 ms, about 49.7 days.
    // Subtracting two readings as u32 still gives the right interval across one wrap, for example
    // 5 - 0xFFFFFFFB = 10; comparing them with < does not.
    return u32MsLow;
}

/* ---- files ---- */

u16 IVRA_FileTooShort(FILE *pFile, u32 u32Length)
{
    u16 u16Need = static_cast<u16>(u32Length);
    // The seek leaves the file position at the end, so a caller that goes on to read must seek
    // back first.
    if (pFile == nullptr || u16Need == 0 || fseek(pFile, 0, SEEK_END) != 0) {
        return 1;
    }
    long lSize = ftell(pFile);
    if (lSize < 0) {
        return 1;
    }
    /* compared in full: a file longer than 64 KiB is never too short */
    return (lSize < static_cast<long>(u16Need)) ? 1 : 0;
}

u16 IVRA_FileExists(const char *pszPath)
{
    // "r+" creates nothing but needs write access, so a file that may only be read is also
    // reported as missing.
    FILE *pFile = (pszPath != nullptr) ? BRD_FOpen(pszPath, "r+") : nullptr;
    if (pFile == nullptr) {
        return IVRA_ERR_FILE_MISSING;
    }
    fclose(pFile);
    return 0;
}

u16 IVRA_CopyFileData(FILE *pSource, FILE *pTarget, u32 u32Size)
{
    u16 u16Size = static_cast<u16>(u32Size);
    printf("\r\n u16FileSize = 0x%x! \r\n", u16Size);
    if (u16Size == 0 || pSource == nullptr || pTarget == nullptr) {
        IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, "!");
        return 1;
    }
    u8 *pu8Buf = static_cast<u8 *>(QTA_MemAlloc_F(IVRA_GetPublicHandle(), 0, kCopyBlock, __FILE__, __LINE__));
    if (pu8Buf == nullptr) {
        IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, "memerr");
        return 1;
    }
    u16 u16Result = 0;
    // Rounded up, so that a partial last block is counted: 250 bytes give (250 + 99) / 100 = 3
    // blocks of 100, 100 and 50, and 200 bytes give exactly 2.
    u32 u32Blocks = (u16Size + kCopyBlock - 1) / kCopyBlock;
    // The first failing block ends the loop. The blocks before it stay in the target, so after a
    // result of 1 the target may hold part of the data.
    for (u32 i = 0; i < u32Blocks && u16Result == 0; ++i) {
        u32 u32Len = (i + 1 < u32Blocks) ? kCopyBlock : u16Size - i * kCopyBlock;
        long lOffset = static_cast<long>(i * kCopyBlock);
        // Offsets count from the start of both files, so the positions the caller left them at do
        // not matter.
        if (fseek(pSource, lOffset, SEEK_SET) != 0 || fseek(pTarget, lOffset, SEEK_SET) != 0) {
            IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, "!");
            u16Result = 1;
        } else if (fread(pu8Buf, 1, u32Len, pSource) != u32Len) {
            IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, "fr");
            IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, "!");
            u16Result = 1;
        } else if (fwrite(pu8Buf, 1, u32Len, pTarget) != u32Len) {
            IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, "fw");
            IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, "!");
            u16Result = 1;
        } else if (fflush(pTarget) != 0) {
            IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, "ff");
            IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, "!");
            u16Result = 1;
        }
    }
    QTA_MemFree_F(IVRA_GetPublicHandle(), pu8Buf, __FILE__, __LINE__);
    return u16Result;
}

int IVRA_RemoveFile(const char *pszPath) { return BRD_Unlink(pszPath); }

int IVRA_FDelete(u16 u16Module, const char *pszPath, const char *pszCallerFile, u32 u32CallerLine)
{
    if (pszPath == nullptr) {
        return 1;
    }
    // Opening the file is the test for its existence, so a file that cannot be opened for reading
    // also gives 0 and is left alone.
    FILE *pFile = BRD_FOpen(pszPath, "r");
    if (pFile == nullptr) {
        return 0;   /* nothing to delete */
    }
    fclose(pFile);
    int iRet = BRD_Unlink(pszPath);
    if (iRet != 0) {
        // The caller's file and line go into the text, because the log's own position would name
        // this helper for every failed delete.
        IVRA_LogPrint(u16Module, IVRA_LOG_ERR, __FILE__, __LINE__, "%s Rtn=%#x err=%#x file=%s line=%d", "fdelete",
                      static_cast<unsigned>(iRet), static_cast<unsigned>(errno),
                      pszCallerFile != nullptr ? pszCallerFile : "", static_cast<int>(u32CallerLine));
    }
    return iRet;
}

/* ---- other ---- */

void IVRA_BytesToHex(const u8 *pu8Bytes, char *pszOut, u32 u32Count)
{
    static const char kHex[] = "0123456789abcdef";
    if (pu8Bytes == nullptr || pszOut == nullptr) {
        return;
    }
    // Writes two characters per byte, high half first, and no terminating zero: 1F A0 becomes
    // "1fa0". The output needs 2 * u32Count bytes, and a caller who wants a string must end it.
    for (u32 i = 0; i < u32Count; ++i) {
        pszOut[2 * i] = kHex[pu8Bytes[i] >> 4];
        pszOut[2 * i + 1] = kHex[pu8Bytes[i] & 0x0F];
    }
}

void IVRA_SetDoTestMode(u8 u8Mode) { g_u8DoTestMode.store(u8Mode); }

u16 IVRA_DoWrite(u32 u32Relay, u32 u32State, u8 u8Mode)
{
    // A write passes only when its mode equals the current one. The gate starts at 0, so callers
    // with mode 0 get through; after IVRA_SetDoTestMode(1) they are refused and only callers with
    // mode 1 reach the relays.
    if (u8Mode != g_u8DoTestMode.load()) {
        return 1;   /* a relay test holds the relays */
    }
    DRV_DoWrite(u32Relay, u32State);
    return 0;
}

u16 IVRA_ReportFileFault(void)
{
    CIvraAlarmMgrBase *pAlarmMgr = IvraGetAlarmMgrInstance();
    if (pAlarmMgr == nullptr) {
        return 1;
    }
    u16 u16EventId = kFileFaultEventId;
    return pAlarmMgr->ReportAlarmNow(&u16EventId);
}

u16 IVRA_SetSigNameHook(IvraSigNameHook pfnHook)
{
    // Null is refused, so a hook once set can be replaced but not removed.
    if (pfnHook == nullptr) {
        return 1;
    }
    g_pfnSigNameHook.store(pfnHook);
    return 0;
}

IvraSigNameHook IVRA_GetSigNameHook(void) { return g_pfnSigNameHook.load(); }

u16 IVRA_SetEquipNameHook(IvraEquipNameHook pfnHook)
{
    if (pfnHook == nullptr) {
        return 1;
    }
    g_pfnEquipNameHook.store(pfnHook);
    return 0;
}

// Gives null until a hook has been set, so the caller must test the result before calling through
// it.
IvraEquipNameHook IVRA_GetEquipNameHook(void) { return g_pfnEquipNameHook.load(); }

u16 IVRA_StrCheckStub(const char *pszText, const char *pszExpected, u32 u32Maximum)
{
    (void)pszText;
    (void)pszExpected;
    (void)u32Maximum;
    return 0;
}

u32 IVRA_GetLastErr(void) { return 0; }
