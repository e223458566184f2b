/*
 * Test support: an EEPROM image of the board with an electronic label as
 * the maintenance manager reads it: blank bytes (0xFF), at the offset a
 * 16-byte head {'a', 'A', the text's length big-endian, 11 bytes, the sum
 * of the 15 before}, then the text. The monitoring board's label lies at
 * 0x0800 of /sys/class/i2c-adapter/i2c-0/0-0050/eeprom; its "BarCode=" is
 * the unit's ESN.
 */
#ifndef ZEV_TESTING_BOARD_LABEL_H
#define ZEV_TESTING_BOARD_LABEL_H

#include <string>

namespace zevtest {

#define ZEV_BOARD_LABEL_EEPROM "/sys/class/i2c-adapter/i2c-0/0-0050/eeprom"

inline std::string BoardLabelImage(size_t uOffset, const std::string &text, size_t uSize = 8192)
{
    std::string image(uSize, '\xFF');
    std::string head = {'a', 'A', static_cast<char>(text.size() >> 8), static_cast<char>(text.size())};
    head += std::string(11, '\xFF');
    unsigned char u8Sum = 0;
    for (char c : head) {
        u8Sum = static_cast<unsigned char>(u8Sum + static_cast<unsigned char>(c));
    }
    head += static_cast<char>(u8Sum);
    image.replace(uOffset, head.size(), head);
    image.replace(uOffset + 16, text.size(), text);
    return image;
}

}  // namespace zevtest

#endif
