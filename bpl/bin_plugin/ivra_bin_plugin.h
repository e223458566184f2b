/* The network-management binary protocol as the start-up sees it. */
#ifndef IVRA_BIN_PLUGIN_H
#define IVRA_BIN_PLUGIN_H

#include "qta_types.h"

typedef struct {
    u16 u16Kind;
    u16 u16Type;
    u16 u16Owner;
} BinFileKind;

u16 IvraBinRegMspPortAgent(u16 u16PortModule);
u16 IvraBinRegTcpPortAgent(u16 u16First, u16 u16Second);
u16 IvraBinRegSoftwareManager(void);
u16 IvraBinRegFileTransferAgent(const BinFileKind *pstKinds, u16 u16Count);

class CBinFrame {
public:
    u16 Init(const void *pStartRecord);
};

CBinFrame *IvraGetBinPluginInstance(void);

#endif
