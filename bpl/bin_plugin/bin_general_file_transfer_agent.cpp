/* The file-transfer agent's registration with the product's file kinds; it serves nothing yet. */
#include "ivra_bin_plugin.h"

u16 IvraBinRegFileTransferAgent(const BinFileKind *pstKinds, u16 u16Count)
{
    return (pstKinds != nullptr && u16Count != 0) ? 0 : 1;
}
