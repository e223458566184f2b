/* The YDN server as the start-up sees it. */
#ifndef IVRA_YDN_H
#define IVRA_YDN_H

#include "qta_types.h"

/* The product's side of the YDN server. */
class CYdnPluginInterface {
public:
    virtual ~CYdnPluginInterface() = default;
};

class CYdnServerEX {
public:
    u16 SetProductInterface(CYdnPluginInterface *pInterface);
    u16 Init(const void *pTables, const void *pEquipList);

private:
    CYdnPluginInterface *m_pInterface = nullptr;
};

CYdnServerEX *IvraGetYdnServerInstance(void);

#endif
