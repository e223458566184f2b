/*
 * The peer end of a serial line of the simulated board (board_tty_peer.h).
 */
#include "board_tty_peer.h"

#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "board.h"

namespace plat {

namespace {

/* a was changed last after b was (the change time: a terminal's is when it
 * was made and its owner set, before the board made its link) */
bool Younger(const struct stat &a, const struct stat &b)
{
    return a.st_ctim.tv_sec != b.st_ctim.tv_sec ? a.st_ctim.tv_sec > b.st_ctim.tv_sec
                                                : a.st_ctim.tv_nsec > b.st_ctim.tv_nsec;
}

}  // namespace

TtyPeer::TtyPeer(std::string node) : m_node(std::move(node)) {}

TtyPeer::~TtyPeer() { Close(); }

TtyPeer::TtyPeer(TtyPeer &&other) noexcept
    : m_node(std::move(other.m_node)), m_iFd(other.m_iFd), m_link(other.m_link), m_gone(other.m_gone)
{
    other.m_iFd = -1;
}

TtyPeer &TtyPeer::operator=(TtyPeer &&other) noexcept
{
    if (this != &other) {
        Close();
        m_node = std::move(other.m_node);
        m_iFd = other.m_iFd;
        m_link = other.m_link;
        m_gone = other.m_gone;
        other.m_iFd = -1;
    }
    return *this;
}

void TtyPeer::Close()
{
    if (m_iFd >= 0) {
        close(m_iFd);
    }
    m_iFd = -1;
}

void TtyPeer::HungUp()
{
    if (m_iFd >= 0) {
        m_gone = m_link;
    }
    Close();
}

bool TtyPeer::Check()
{
    char szHost[BRD_PATH_MAX];
    const std::string board = "/sim/tty/" + m_node;
    if (BRD_MapPath(board.c_str(), szHost, sizeof(szHost)) != 0) {
        Close();
        return false;
    }
    struct stat stLink;
    const bool bLink = lstat(szHost, &stLink) == 0 && S_ISLNK(stLink.st_mode);
    const LinkId id = bLink ? LinkId{stLink.st_dev, stLink.st_ino} : LinkId{};
    if (id != m_gone) {
        m_gone = LinkId{};   /* the link changed: a later one may reuse the old inode number */
    }
    if (m_iFd >= 0 && bLink && id == m_link) {
        return false;
    }
    Close();
    struct stat stTerm;
    if (!bLink || id == m_gone || stat(szHost, &stTerm) != 0 || Younger(stTerm, stLink)) {
        return false;
    }
    const int iFd = open(szHost, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (iFd < 0) {
        return false;
    }
    /* the link may have been replaced, or the terminal freed and made anew,
     * between the look and the open: then again at the next check */
    struct stat stOpened;
    struct stat stAgain;
    if (fstat(iFd, &stOpened) != 0 || stOpened.st_rdev != stTerm.st_rdev || Younger(stOpened, stLink) ||
        lstat(szHost, &stAgain) != 0 || LinkId{stAgain.st_dev, stAgain.st_ino} != id) {
        close(iFd);
        return false;
    }
    m_iFd = iFd;
    m_link = id;
    return true;
}

}  // namespace plat
