/*
 * The command handlers the master/slave message processor dispatches to:
 * equipment data, settings and controls (CEquipMsgProcess), alarms
 * (CAlarmMsgProcess), electronic labels and the run log (CMsPluginElabel)
 * and the tester's software update (CMsSoftUpdate), each in files of its own.
 */
#ifndef MS_PLUGIN_HANDLERS_H
#define MS_PLUGIN_HANDLERS_H

#include "ms_alarm_msg.h"
#include "ms_elabel.h"
#include "ms_equip_msg.h"
#include "ms_plugin_cmd_list.h"
#include "ms_soft_update.h"

#endif
