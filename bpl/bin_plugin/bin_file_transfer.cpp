/* The start of the file-transfer session manager; it serves nothing yet. */
#include "ivra_bin_plugin.h"

u16 BinFileTransfSessionInit(CBinFrame *pCore)
{
    (void)pCore;
    return 0;
}
