/* NTP client as the start-up sees it: its singleton and start. */
#ifndef IVRA_NTP_PLUGIN_H
#define IVRA_NTP_PLUGIN_H

#include "qta_types.h"

class CNtpPlugin {
public:
    static CNtpPlugin *GetInstance();
    u16 Start();
};

#endif
