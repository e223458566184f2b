/*
 * Fuzz target: the port manager's settings file as any bytes of 140 or more
 * (a shorter file reboots the unit) read onto the normal configurable ports.
 */
#include <stddef.h>

#include <vector>

#include "fuzz_board.h"
#include "ivra_port.h"
#include "port_mgr.h"

namespace {

const PortProtocolOption kCc01[] = {{5, 0, 15, 0}, {2, 1, 10, 0}, {1, 0, 45, 0}};
const PortProtocolOption kCc05[] = {{1, 0, 19, 0}, {2, 1, 18, 0}};
const PortMgrPortCfg kUserPorts[] = {{0xCC01, 1, 1, 3, kCc01}, {0xCC05, 0, 0, 2, kCc05}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8 *pu8Data, size_t uSize)
{
    if (!zevfuzz::BoardReady()) {
        return 0;
    }
    std::vector<u8> file(pu8Data, pu8Data + uSize);
    if (file.size() < PORT_MGR_INFO_LEN) {
        file.resize(PORT_MGR_INFO_LEN, 0);
    }
    if (!zevfuzz::PutBoardFile(IVRA_PORT_MGR_INFO_PATH, file.data(), file.size())) {
        return 0;
    }
    PortMgrSetTable(kUserPorts, 2);
    (void)PortMgrLoadSettings();
    u16 u16Sel = PortMgrSelected(0xCC01);
    if (u16Sel != 0xFFFF && u16Sel != 5 && u16Sel != 2 && u16Sel != 1) {
        __builtin_trap();   /* only an option of the port can be selected */
    }
    zevfuzz::RemoveBoardFile(IVRA_PORT_MGR_INFO_PATH);
    return 0;
}
