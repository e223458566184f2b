/* The port agent on a bin-adapter port: registers the plug-in for the
 * packets the adapter reassembles, and the in-band transfer sessions. */
#include <new>

#include "bin_file_transfer.h"
#include "ivra_bin_plugin.h"

u16 CBinPortAgentMsp::Start(CBinFrame *pCore)
{
    (void)pCore;
    (void)FileTransf_RegisterInBand();
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_BIN, IVRA_MSG_PORT_REG, 0, 1);
    if (pstMsg == nullptr) {
        return 5;
    }
    if (IVRA_MsgPost(m_u16PortModule, pstMsg, 1) != 0) {
        IVRA_MsgFree(pstMsg);
        return 6;
    }
    return 0;
}

u16 IvraBinRegMspPortAgent(u16 u16PortModule)
{
    CBinFrame *pCore = CBinFrame::GetInstance();
    IBinPortAgent *pAgent = new (std::nothrow) CBinPortAgentMsp(u16PortModule);
    if (pCore == nullptr || pAgent == nullptr || pCore->RegisterPortAgent(pAgent) != 0) {
        delete pAgent;
        return 1;
    }
    return 0;
}
