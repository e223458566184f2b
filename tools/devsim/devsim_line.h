/*
 * A scripted station on a serial line of the simulated board: the test
 * itself drives the peer end sim/tty/<node> of the unit's pseudo-terminal
 * byte by byte, for the edge cases a device of the simulator never makes
 * (no echo, a NAK, a bad sum, an answer withheld). Bytes are raw as on the
 * peer end: the ninth bit in the PARMRK form, FF 00 X for an address byte
 * and FF FF for a data byte FF.
 *
 * Run takes one command of the line script and gives its one-line answer,
 * hex in small letters, "-" when nothing came:
 *   w <hex>                     write the bytes                 -> "ok"
 *   r <count> <secs>            read until count bytes or the time
 *   x <expect> <reply> <secs>   read until the bytes expect came, then write
 *                               reply at once (within the unit's 50 ms)
 *   flush                       drop what is waiting to be read  -> "ok"
 *   reopen                      close the line and open it again -> "ok"
 */
#ifndef DEVSIM_LINE_H
#define DEVSIM_LINE_H

#include <string>
#include <vector>

#include "qta_types.h"

namespace devsim {

class ScriptedLine {
public:
    /* The line by node, "ttyS1".."ttyS5", on the current board root; or, for
     * a unit with a board root of its own, the host path of its peer end. */
    explicit ScriptedLine(const std::string &node);
    ~ScriptedLine();
    ScriptedLine(const ScriptedLine &) = delete;
    ScriptedLine &operator=(const ScriptedLine &) = delete;

    /* Opens the peer end (raw, what waits is dropped); false when there is none. */
    bool Open();
    void Close();
    bool IsOpen() const { return m_iFd >= 0; }

    bool Write(const std::vector<u8> &bytes);
    /* Up to count bytes, fewer when the time passes first; what comes after
     * them stays for the next read. */
    std::vector<u8> Read(size_t count, int iTimeoutMs);
    /* Reads until expect came (or the time), then writes reply; what was read. */
    std::vector<u8> Exchange(const std::vector<u8> &expect, const std::vector<u8> &reply, int iTimeoutMs);
    void Flush();

    /* One command of the line script; "?" for one it does not know. */
    std::string Run(const std::string &command);

private:
    std::string m_node;
    int m_iFd = -1;
};

}  // namespace devsim

#endif
