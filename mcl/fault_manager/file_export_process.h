/*
 * A participant of the configuration export: the export calls BeginExport
 * before it copies a file of the participant and EndExport afterwards, with
 * the kind of that file, so the participant can keep its own writes of the
 * file apart. The fault manager is one (kind 0xAA, its health file). The
 * interface is the configuration export's own (equip_config.h).
 */
#ifndef FILE_EXPORT_PROCESS_H
#define FILE_EXPORT_PROCESS_H

#include "equip_config.h"

#endif
