/* YDN server singleton; the YDN command set is not part of the unit yet. */
#include "ivra_ydn.h"

#include <new>

u16 CYdnServerEX::SetProductInterface(CYdnPluginInterface *pInterface)
{
    if (pInterface == nullptr) {
        return 1;
    }
    m_pInterface = pInterface;
    return 0;
}

u16 CYdnServerEX::Init(const void *pTables, const void *pEquipList)
{
    (void)pTables;
    (void)pEquipList;
    return (m_pInterface != nullptr) ? 0 : 1;
}

CYdnServerEX *IvraGetYdnServerInstance(void)
{
    static CYdnServerEX *s_pInstance = new CYdnServerEX;
    return s_pInstance;
}
