/*
 * A key stroke on the simulated board's panel from the device simulator
 * (devsim --key NAME): up, down, enter, escape, pressed once as the panel's
 * own tool presses it (lcdpanel press, beside devsim in the build).
 */
#ifndef DEVSIM_KEYS_H
#define DEVSIM_KEYS_H

#include <string>

namespace devsim {

/* lcdpanel's name of a key ("escape" is its "esc"), or "" for none of the four. */
std::string PanelKeyName(const std::string &key);
/* Runs "lcdpanel press --board BOARD KEY" of the folder of this program; its status, 2 for no key. */
int PressPanelKey(const char *pszSelf, const std::string &board, const std::string &key);

}  // namespace devsim

#endif
