#include "probix_eeprom.h"

#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "board.h"

namespace {

void PutU32(u8 *pu8, u32 u32Value)
{
    pu8[0] = static_cast<u8>(u32Value);
    pu8[1] = static_cast<u8>(u32Value >> 8);
    pu8[2] = static_cast<u8>(u32Value >> 16);
    pu8[3] = static_cast<u8>(u32Value >> 24);
}

u32 GetU32(const u8 *pu8)
{
    return static_cast<u32>(pu8[0]) | (static_cast<u32>(pu8[1]) << 8) | (static_cast<u32>(pu8[2]) << 16) |
           (static_cast<u32>(pu8[3]) << 24);
}

void PutFloat(u8 *pu8, float fValue)
{
    u32 u32Bits = 0;
    memcpy(&u32Bits, &fValue, sizeof(u32Bits));
    PutU32(pu8, u32Bits);
}

float GetFloat(const u8 *pu8)
{
    const u32 u32Bits = GetU32(pu8);
    float fValue = 0.0f;
    memcpy(&fValue, &u32Bits, sizeof(fValue));
    return fValue;
}

u32 ByteSum(const u8 *pu8, u32 u32Len)
{
    u32 u32Sum = 0;
    for (u32 i = 0; i < u32Len; ++i) {
        u32Sum += pu8[i];
    }
    return u32Sum;
}

}  // namespace

void PackCoefficient(const COEFFICIENT &stCoef, u8 au8Out[COEF_RECORD_LEN])
{
    u8 *p = au8Out;
    for (float f : stCoef.m_k) { PutFloat(p, f); p += 4; }
    for (float f : stCoef.m_b) { PutFloat(p, f); p += 4; }
    for (float f : stCoef.m_Kref) { PutFloat(p, f); p += 4; }
    for (float f : stCoef.m_Ref) { PutFloat(p, f); p += 4; }
    PutU32(p, stCoef.sum);
}

void UnpackCoefficient(const u8 au8In[COEF_RECORD_LEN], COEFFICIENT *pstCoef)
{
    const u8 *p = au8In;
    for (float &f : pstCoef->m_k) { f = GetFloat(p); p += 4; }
    for (float &f : pstCoef->m_b) { f = GetFloat(p); p += 4; }
    for (float &f : pstCoef->m_Kref) { f = GetFloat(p); p += 4; }
    for (float &f : pstCoef->m_Ref) { f = GetFloat(p); p += 4; }
    pstCoef->sum = GetU32(p);
}

void PackDiviCoef(const DIVI_COEF &stDivi, u8 au8Out[DIVI_RECORD_LEN])
{
    PutU32(au8Out, stDivi.marker);
    for (u32 i = 0; i < DIVI_RATIOS; ++i) {
        PutFloat(au8Out + 4 + 4 * i, stDivi.ratio[i]);
    }
    PutU32(au8Out + DIVI_FIELDS_LEN, stDivi.sum);
}

void UnpackDiviCoef(const u8 au8In[DIVI_RECORD_LEN], DIVI_COEF *pstDivi)
{
    pstDivi->marker = GetU32(au8In);
    for (u32 i = 0; i < DIVI_RATIOS; ++i) {
        pstDivi->ratio[i] = GetFloat(au8In + 4 + 4 * i);
    }
    pstDivi->sum = GetU32(au8In + DIVI_FIELDS_LEN);
}

u32 CRC_CHECK(COEFFICIENT stCoef)
{
    u8 au8Bytes[COEF_RECORD_LEN];
    PackCoefficient(stCoef, au8Bytes);
    return ByteSum(au8Bytes, COEF_FIELDS_LEN);
}

u32 DIVIDOR_CRC_CHECK(DIVI_COEF stDivi)
{
    u8 au8Bytes[DIVI_RECORD_LEN];
    PackDiviCoef(stDivi, au8Bytes);
    return ByteSum(au8Bytes, DIVI_FIELDS_LEN);
}

void Set_Coeff(COEFFICIENT *pstCoef)
{
    static const float kDefaults[16] = {1.338f, 1.338f, 1.75f, 0.0f,    0.0f,    0.0f,     1.0f,     1.0f,
                                        1.0f,   1.0f,   1.0f,  2.658f, 7.9637f, 26.4258f, 75.0138f, 2483.4f};
    float *apfFields[16] = {&pstCoef->m_k[0],    &pstCoef->m_k[1],    &pstCoef->m_k[2],    &pstCoef->m_b[0],
                            &pstCoef->m_b[1],    &pstCoef->m_b[2],    &pstCoef->m_Kref[0], &pstCoef->m_Kref[1],
                            &pstCoef->m_Kref[2], &pstCoef->m_Kref[3], &pstCoef->m_Kref[4], &pstCoef->m_Ref[0],
                            &pstCoef->m_Ref[1],  &pstCoef->m_Ref[2],  &pstCoef->m_Ref[3],  &pstCoef->m_Ref[4]};
    for (u32 i = 0; i < 16; ++i) {
        *apfFields[i] = kDefaults[i];
    }
}

float DiviDefaultRatio() { return 1049.0f / 49.0f; }

void GetLebalHead(u8 au8Head[ELABEL_HEAD_LEN], u16 u16Len)
{
    memset(au8Head, 0xFF, ELABEL_HEAD_LEN - 1);
    au8Head[0] = 0x61;
    au8Head[1] = 0x41;
    au8Head[2] = static_cast<u8>(u16Len >> 8);
    au8Head[3] = static_cast<u8>(u16Len);
    au8Head[ELABEL_HEAD_LEN - 1] = static_cast<u8>(ByteSum(au8Head, ELABEL_HEAD_LEN - 1));
}

bool ElabelHeadValid(const u8 au8Head[ELABEL_HEAD_LEN], u16 *pu16Len)
{
    if (au8Head[0] != 0x61 || au8Head[1] != 0x41 ||
        au8Head[ELABEL_HEAD_LEN - 1] != static_cast<u8>(ByteSum(au8Head, ELABEL_HEAD_LEN - 1))) {
        return false;
    }
    *pu16Len = static_cast<u16>((au8Head[2] << 8) | au8Head[3]);
    return true;
}

int E2Open(const char *pszPath) { return BRD_Open(pszPath, O_RDWR | O_CLOEXEC, 0); }

void E2Close(int iFd)
{
    if (iFd >= 0) {
        close(iFd);
    }
}

bool E2Read(int iFd, u32 u32Offset, void *pBuf, u32 u32Len)
{
    return lseek(iFd, static_cast<off_t>(u32Offset), SEEK_SET) == static_cast<off_t>(u32Offset) &&
           read(iFd, pBuf, u32Len) == static_cast<ssize_t>(u32Len);
}

bool E2Write(int iFd, u32 u32Offset, const void *pBuf, u32 u32Len)
{
    return lseek(iFd, static_cast<off_t>(u32Offset), SEEK_SET) == static_cast<off_t>(u32Offset) &&
           write(iFd, pBuf, u32Len) == static_cast<ssize_t>(u32Len);
}
