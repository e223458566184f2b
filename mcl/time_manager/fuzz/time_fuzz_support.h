/*
 * The time manager as the fuzz targets meet it: a board of their own with
 * the product's zone table, the message manager, a peer module that takes
 * the answers and notices, and the settings file read the way the start
 * reads it.
 */
#ifndef TIME_FUZZ_SUPPORT_H
#define TIME_FUZZ_SUPPORT_H

#include "ivra_time_mgr.h"

namespace timefuzz {

constexpr u16 kPeer = IVRA_MODULE_WEB;

/* The manager on its board, set up once; null when that failed. */
CTimeManager *Manager();
/* The steps of the start over the settings file as it now is. */
void ReadSettingsFile(CTimeManager *pTime);
/* Drops every message waiting for the peer module. */
void DrainPeer();

}  // namespace timefuzz

#endif
