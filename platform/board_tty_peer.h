/*
 * The other end of one of the unit's serial lines, as the programs beside
 * it hold it (the device simulator, lumportd's ports): the pseudo-terminal
 * that the board's link sim/tty/<node> names (board_serial.cpp makes a new
 * link, beside and renamed over, for each terminal it opens).
 *
 * A link outlives its line: once the unit closed its terminal, the number is
 * free for any pseudo-terminal of the host, and opening it again through the
 * old link would take another program's bytes. So a line is known by its
 * link itself (device and inode), a line that hung up is not opened again
 * through the same link, a terminal younger than its link is not the one the
 * link was made for, and what was opened is looked at again before it is
 * taken.
 */
#ifndef ZEV_BOARD_TTY_PEER_H
#define ZEV_BOARD_TTY_PEER_H

#include <string>

#include <sys/types.h>

namespace plat {

class TtyPeer {
public:
    /* The line of the board node name (the link sim/tty/<node>, e.g. "ttyS1"). */
    explicit TtyPeer(std::string node);
    ~TtyPeer();
    TtyPeer(TtyPeer &&other) noexcept;
    TtyPeer &operator=(TtyPeer &&other) noexcept;
    TtyPeer(const TtyPeer &) = delete;
    TtyPeer &operator=(const TtyPeer &) = delete;

    /* Looks at the link (one lstat while the open line's link stays): closes
     * the line when its link changed or went, and opens the terminal of a
     * new link. True when a new terminal was opened (the caller starts its
     * state of the line afresh). */
    bool Check();
    /* The unit's end hung up: the line is closed and not opened again
     * through the link it had. */
    void HungUp();
    /* Closes the line; the next Check opens it again through a link that is
     * still there. */
    void Close();
    /* The open terminal (non-blocking), -1 for none. */
    int Fd() const { return m_iFd; }
    const std::string &Node() const { return m_node; }

private:
    struct LinkId {
        dev_t dev = 0;
        ino_t ino = 0;
        bool operator==(const LinkId &o) const { return dev == o.dev && ino == o.ino; }
        bool operator!=(const LinkId &o) const { return !(*this == o); }
    };

    std::string m_node;
    int m_iFd = -1;
    LinkId m_link;   /* the link of the line open on m_iFd */
    LinkId m_gone;   /* the link of the line that hung up, while it is there */
};

}  // namespace plat

#endif
