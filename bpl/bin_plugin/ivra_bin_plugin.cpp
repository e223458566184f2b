/* Binary plug-in singleton and its registrations; the protocol is not part of the unit yet. */
#include "ivra_bin_plugin.h"

#include <new>

u16 IvraBinRegMspPortAgent(u16 u16PortModule) { return (u16PortModule < 64) ? 0 : 1; }

u16 IvraBinRegTcpPortAgent(u16 u16First, u16 u16Second)
{
    (void)u16First;
    (void)u16Second;
    return 0;
}

u16 IvraBinRegSoftwareManager(void) { return 0; }

u16 IvraBinRegFileTransferAgent(const BinFileKind *pstKinds, u16 u16Count)
{
    return (pstKinds != nullptr && u16Count != 0) ? 0 : 1;
}

u16 CBinFrame::Init(const void *pStartRecord) { return (pStartRecord != nullptr) ? 0 : 1; }

CBinFrame *IvraGetBinPluginInstance(void)
{
    static CBinFrame *s_pInstance = new CBinFrame;
    return s_pInstance;
}
