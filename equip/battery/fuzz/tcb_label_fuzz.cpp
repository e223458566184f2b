/* Fuzz target: the temperature-cycle battery label reader, a 16-byte head then the text. */
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "batt_group_controls.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *pData, size_t uSize)
{
    if (uSize < BATT_TCB_HEAD_LEN) {
        return 0;
    }
    u16 u16Len = 0;
    if (!BattTcbHeadValid(pData, &u16Len)) {
        return 0;
    }
    if (u16Len > BATT_TCB_TEXT_MAX) {
        abort();
    }
    /* the text as the EEPROM gives it: as many bytes as the head says, zeros past the input */
    std::vector<u8> text(u16Len + 3u, 0);
    const size_t uAvail = uSize - BATT_TCB_HEAD_LEN;
    memcpy(text.data(), pData + BATT_TCB_HEAD_LEN, (uAvail < u16Len) ? uAvail : u16Len);
    u8 au8Signal[BATT_TCB_SIG_LEN];
    const u8 u8Result = BattTcbTextCheck(text.data(), u16Len, au8Signal);
    if (u8Result > 1) {
        abort();
    }
    /* the stored text ends in a line feed within the signal, its own or the one added */
    if (memchr(au8Signal, '\n', BATT_TCB_SIG_LEN) == nullptr) {
        abort();
    }
    return 0;
}
