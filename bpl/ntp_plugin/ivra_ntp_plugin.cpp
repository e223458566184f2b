/* NTP client singleton; the synchronisation is not part of the unit yet. */
#include "ivra_ntp_plugin.h"

#include <new>

CNtpPlugin *CNtpPlugin::GetInstance()
{
    static CNtpPlugin *s_pInstance = new CNtpPlugin;
    return s_pInstance;
}

u16 CNtpPlugin::Start() { return 0; }
