/*
 * Fuzz target: the readers of the production records a board EEPROM holds:
 * the electronic-label head, COEFFICIENT and DIVI_COEF with their sums. A
 * record read and written again must give its bytes back.
 */
#include <stddef.h>
#include <string.h>

#include "probix_eeprom.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *pData, size_t uSize)
{
    if (uSize >= ELABEL_HEAD_LEN) {
        u16 u16Len = 0;
        if (ElabelHeadValid(pData, &u16Len)) {
            u8 au8Head[ELABEL_HEAD_LEN];
            GetLebalHead(au8Head, u16Len);
            if (au8Head[2] != pData[2] || au8Head[3] != pData[3]) {
                __builtin_trap();
            }
        }
    }
    if (uSize >= COEF_RECORD_LEN) {
        COEFFICIENT stCoef{};
        UnpackCoefficient(pData, &stCoef);
        u8 au8Back[COEF_RECORD_LEN];
        PackCoefficient(stCoef, au8Back);
        if (memcmp(au8Back, pData, COEF_RECORD_LEN) != 0 || CRC_CHECK(stCoef) > 64u * 255u) {
            __builtin_trap();
        }
    }
    if (uSize >= DIVI_RECORD_LEN) {
        DIVI_COEF stDivi{};
        UnpackDiviCoef(pData, &stDivi);
        u8 au8Back[DIVI_RECORD_LEN];
        PackDiviCoef(stDivi, au8Back);
        if (memcmp(au8Back, pData, DIVI_RECORD_LEN) != 0 || DIVIDOR_CRC_CHECK(stDivi) > 56u * 255u) {
            __builtin_trap();
        }
    }
    return 0;
}
