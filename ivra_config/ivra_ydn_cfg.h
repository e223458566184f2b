/* The YDN server's configuration records of the product: YDN types, DATAFLAG rows, switch signals and alarm flags. */
#ifndef IVRA_YDN_CFG_H
#define IVRA_YDN_CFG_H

#include "ydn_server.h"

extern const YdnServerCfg g_stYdnServerCfg;
extern const YdnPortList g_stYdnPortList;

#endif
