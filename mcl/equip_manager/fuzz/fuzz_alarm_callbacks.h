/*
 * Fuzz support: alarm-manager callbacks that take every report and keep
 * nothing, for the targets that run the equipment manager without module 2.
 */
#ifndef ZEV_FUZZ_ALARM_CALLBACKS_H
#define ZEV_FUZZ_ALARM_CALLBACKS_H

#include "ivra_alarm_mgr_base.h"

namespace fuzzsupport {

inline u16 NoReport(const AlarmReport *) { return 0; }
inline u16 NoFilter(const AlarmReport *, u32) { return 0; }
inline u16 NoAttrs(const EquipAlarmId *, const u8 *, u16) { return 0; }
inline u16 NoState(const EquipAlarmId *, u16 *pu16State)
{
    *pu16State = 0;
    return 0;
}
inline u16 NoNotify(const EquipAlarmId *, const u8 *, u16) { return 0; }
inline const AlarmMgrCallbacks kQuietAlarmCallbacks = {NoReport, NoFilter, NoAttrs, NoState, NoNotify};

}  // namespace fuzzsupport

#endif
