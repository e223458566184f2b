/* The certificate manager as a removable module of the core; it serves nothing yet. */
#include <new>

#include "ivra_bin_plugin.h"

namespace {

class CBinCertManager : public IRemovableModule {
public:
    u16 Init(CBinFrame *pCore) override
    {
        (void)pCore;
        return 0;
    }
};

}  // namespace

IRemovableModule *BinCertManager(void)
{
    static CBinCertManager *s_pManager = new (std::nothrow) CBinCertManager;
    return s_pManager;
}
