/*
 * Alarm manager singleton. Until the alarm manager proper is part of the
 * unit there is none, and callers take the "no alarm manager" path.
 */
#include "ivra_alarm_mgr_base.h"

CIvraAlarmMgrBase *IvraGetAlarmMgrInstance(void) { return nullptr; }
