/* The start of the electronic-label service; it serves nothing yet. */
#include "ivra_bin_plugin.h"

u16 BinElabelServiceInit(CBinFrame *pCore)
{
    (void)pCore;
    return 0;
}
