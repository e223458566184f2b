/*
 * Events played into a running site (the "event" lines of devsim_site.h).
 *
 * The running site's devsim watches the board's control file
 * sim/site/control: each whole line is the name of an event of the site,
 * applied at once to the running simulators (device keys), to the sampled
 * block dev/adc (a word written in place: the unit keeps the file open) and
 * to the input devices sim/dev/<node> (rewritten whole under their name).
 * Each event is traced as "<ms> event NAME" in the first simulator's trace
 * ("<ms> event NAME refused: reason" when a change could not be made, "<ms>
 * event NAME unknown" for a name the site does not have), and the count of
 * control bytes taken goes to sim/site/applied as "<count> <inode>": the
 * control file it counts in, as each lay-out of a site makes that file anew
 * and a count of the one before must not pass for one of the new file.
 *
 * `devsim [--board DIR] --event NAME` appends the name and waits until the
 * running site has taken it (the board of ZEV_BOARD_ROOT without --board,
 * so `./zev attach devsim --event NAME` plays it into `./zev sim --site`).
 * The names a site takes are in sim/site/events.
 */
#ifndef DEVSIM_CONTROL_H
#define DEVSIM_CONTROL_H

#include <sys/types.h>

#include <string>
#include <vector>

#include "devsim.h"
#include "devsim_site.h"

namespace devsim {

/* The longest line of the control file taken as it is (an event name has 32 characters at most). */
constexpr size_t kControlLineMax = 64;

/* The whole lines at the start of a piece of the control file, without their ends and cut to
 * kControlLineMax; *puUsed is the bytes they take. A piece of more than kControlLineMax bytes
 * without an end of line is used up as one line (no name). */
std::vector<std::string> ControlLines(const std::string &text, size_t *puUsed);

class SiteControl {
public:
    /* The site's simulators, each with the devices it was given (SimulatorsOf). */
    SiteControl(const Site &site, const std::vector<Simulator *> &sims,
                const std::vector<std::vector<std::string>> &groups);

    /* Starts where sim/site/applied says (a devsim started again on the board
     * goes on), else at the start of the control file. */
    void Begin();
    /* Takes the whole lines added to the control file since, and applies them. */
    void Poll();
    /* Applies one event now; false with a reason (the changes before the failed one hold). */
    bool Apply(const std::string &name, std::string *pError);

private:
    bool ApplyKeys(const SiteChange &change, std::string *pError);
    void Note(const std::string &text);

    Site m_site;
    std::vector<Simulator *> m_sims;
    std::vector<std::vector<std::string>> m_groups;
    long long m_llTaken = 0;
    ino_t m_inoControl = 0;   /* the control file m_llTaken counts in */
};

/* Appends the event to the board's control file and waits up to iWaitMs
 * (host time) until the running site has taken it. 0 taken; 1 not taken in
 * time (no site running); 2 no such event of the site, or no site laid out. */
int SendEvent(const std::string &name, int iWaitMs, std::string *pError);

}  // namespace devsim

#endif
