#include "model_fixture.h"

#include "drv_eeprom.h"

namespace modeltest {

void WriteEeprom(u16 u16Dev, u32 u32Offset, const std::vector<u8> &bytes)
{
    ASSERT_EQ(static_cast<i32>(bytes.size()), DRV_EepromWrite(u16Dev, u32Offset, bytes.data(), static_cast<u32>(bytes.size())));
}

}  // namespace modeltest
