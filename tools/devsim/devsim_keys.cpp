/* Panel keys from the device simulator (devsim_keys.h). */
#include "devsim_keys.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace devsim {

std::string PanelKeyName(const std::string &key)
{
    if (key == "up" || key == "down" || key == "enter") {
        return key;
    }
    return (key == "escape") ? "esc" : "";
}

int PressPanelKey(const char *pszSelf, const std::string &board, const std::string &key)
{
    const std::string name = PanelKeyName(key);
    if (name.empty()) {
        fprintf(stderr, "devsim: no key %s (up, down, enter, escape)\n", key.c_str());
        return 2;
    }
    std::string self = pszSelf;
    const size_t uSlash = self.rfind('/');
    const std::string program = (uSlash == std::string::npos) ? "lcdpanel" : self.substr(0, uSlash + 1) + "lcdpanel";
    const pid_t pid = fork();
    if (pid == 0) {
        if (uSlash == std::string::npos) {
            execlp("lcdpanel", "lcdpanel", "press", "--board", board.c_str(), name.c_str(), static_cast<char *>(nullptr));
        } else {
            execl(program.c_str(), "lcdpanel", "press", "--board", board.c_str(), name.c_str(), static_cast<char *>(nullptr));
        }
        _exit(127);
    }
    int iStatus = 0;
    if (pid < 0 || waitpid(pid, &iStatus, 0) != pid || !WIFEXITED(iStatus)) {
        fprintf(stderr, "devsim: cannot run %s\n", program.c_str());
        return 1;
    }
    return WEXITSTATUS(iStatus);
}

}  // namespace devsim
