/*
 * A participant of the configuration export: the export calls BeginExport
 * before it copies a file of the participant and EndExport afterwards, with
 * the kind of that file, so the participant can keep its own writes of the
 * file apart. The fault manager is one (kind 0xAA, its health file).
 */
#ifndef FILE_EXPORT_PROCESS_H
#define FILE_EXPORT_PROCESS_H

#include "qta_types.h"

class CFileExportProcessBase {
public:
    virtual ~CFileExportProcessBase() = default;
    virtual u16 BeginExport(u8 u8Kind) = 0;
    virtual u16 EndExport(u8 u8Kind) = 0;
};

#endif
