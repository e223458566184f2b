/*
 * The PPP link of the simulated board, for the modem's dial-up: the board's
 * scripts /etc/ppp/ppp-on and /etc/ppp/ppp-off and the board shell's
 * stand-ins of pppd, ifconfig and ping. Nothing dials, no interface or route
 * of the host is made and no packet is sent: the link is board state in
 * sim/ppp/.
 *
 *   sim/ppp/address  (a test's) the address the link obtains, a dotted quad;
 *                    without it pppd runs and the link never gets one
 *   sim/ppp/refuse   (a test's) the call fails: pppd ends at once (exit 1)
 *   sim/ppp/silent   (a test's) hosts that answer no ping, one a line
 *   sim/ppp/ppp0     the link is up: its address (pppd's, gone when it ends)
 *
 * ppp-on NUMBER [APN [USER [PASSWORD]]] starts pppd in the background;
 * pppd enters itself into the board's process table under the unit and
 * lives until ppp-off or the end of the unit. `ifconfig ppp0` shows the link
 * as the kernel's ifconfig does (or fails with "Device not found"); any
 * other ifconfig call is only recorded. ping answers while the link is up,
 * except for a silent host. Every call is recorded with its argument vector
 * ("stand-in: NAME WORDS" in sim/shell.log, a word that is empty or holds
 * other characters than letters, digits and ._/:@,+- in single quotes; a
 * password, empty or not, as [withheld]).
 */
#include <cstring>
#include <string>

#include "board.h"
#include "board_internal.h"

/* What the PPP stand-ins share, after the board shell's own helpers (a
 * macro, so that each body is one literal with it). */
#define PPP_HELPERS \
    "__zev_ppp=\"$__zev_sim/ppp\"\n" \
    "# the words as the record shows them\n" \
    "__zev_words() {\n" \
    "    __w=\"\"\n" \
    "    for __a in \"$@\"; do\n" \
    "        case \"$__a\" in\n" \
    "            \"\"|*[!A-Za-z0-9._/:@,+-]*) __a=\"'$(printf '%s' \"$__a\" | sed \"s/'/'\\\\\\\\''/g\")'\" ;;\n" \
    "        esac\n" \
    "        __w=\"$__w $__a\"\n" \
    "    done\n" \
    "    printf '%s' \"${__w# }\"\n" \
    "}\n" \
    "__zev_record() { __zev_note \"stand-in: $(__zev_words \"$@\")\"; }\n" \
    "# the link's address while it is up, nothing while it is down\n" \
    "__zev_link() { [ -f \"$__zev_ppp/ppp0\" ] && sed -n 1p \"$__zev_ppp/ppp0\" 2>/dev/null; }\n"

namespace plat {

const char kPppdStandIn[] = PPP_HELPERS R"SH(
__out="" __mask=""
for __a in "$@"; do
    if [ -n "$__mask" ]; then
        __out="$__out [withheld]" __mask=""
        continue
    fi
    [ "$__a" != password ] || __mask=1
    __out="$__out $(__zev_words "$__a")"
done
__zev_note "stand-in: pppd${__out}"
if [ -e "$__zev_ppp/refuse" ]; then
    echo "pppd: the call was refused" >&2
    exit 1
fi
if [ -z "${ZEV_UNIT_PID:-}" ]; then
    echo "pppd: no unit to follow" >&2
    exit 1
fi
mkdir -p "$__zev_ppp"
echo "$$ $(__zev_start $$) pppd $ZEV_UNIT_PID" | __zev_add "$__zev_sim/procs"
trap 'rm -f "$__zev_ppp/ppp0"; exit 0' TERM INT HUP
__addr=$(sed -n '1{/^[0-9]\{1,3\}\(\.[0-9]\{1,3\}\)\{3\}$/p;q}' "$__zev_ppp/address" 2>/dev/null)
if [ -n "$__addr" ]; then
    printf '%s\n' "$__addr" | dd of="$__zev_ppp/ppp0" oflag=nofollow status=none 2>/dev/null
    __zev_note "pppd: ppp0 up at $__addr"
fi
while kill -0 "$ZEV_UNIT_PID" 2>/dev/null; do sleep 0.1; done
rm -f "$__zev_ppp/ppp0"
)SH";

const char kIfconfigStandIn[] = PPP_HELPERS R"SH(
__zev_record ifconfig "$@"
[ $# -eq 1 ] && [ "$1" = ppp0 ] || exit 0
__a=$(__zev_link)
if [ -z "$__a" ]; then
    echo "ifconfig: ppp0: error fetching interface information: Device not found" >&2
    exit 1
fi
printf 'ppp0      Link encap:Point-to-Point Protocol  \n'
printf '          inet addr:%s  P-t-P:10.64.64.64  Mask:255.255.255.255\n' "$__a"
printf '          UP POINTOPOINT RUNNING NOARP MULTICAST  MTU:1500  Metric:1\n'
printf '          RX packets:0 errors:0 dropped:0 overruns:0 frame:0\n'
printf '          TX packets:0 errors:0 dropped:0 overruns:0 carrier:0\n'
printf '          collisions:0 txqueuelen:3 \n'
printf '          RX bytes:0 (0.0 B)  TX bytes:0 (0.0 B)\n\n'
)SH";

const char kPingStandIn[] = PPP_HELPERS R"SH(
__zev_record ping "$@"
__host="" __skip=""
for __a in "$@"; do
    if [ -n "$__skip" ]; then __skip=""; continue; fi
    case "$__a" in
        -c|-s|-t|-I|-W|-w|-i|-p|-Q|-S|-l|-m|-M) __skip=1 ;;
        -*) ;;
        *) __host="$__a" ;;
    esac
done
if [ -z "$__host" ]; then
    echo "ping: no host" >&2
    exit 2
fi
if [ -z "$(__zev_link)" ]; then
    echo "ping: sendto: Network is unreachable" >&2
    exit 1
fi
echo "PING $__host: 1 data bytes"
if grep -qxF -e "$__host" "$__zev_ppp/silent" 2>/dev/null; then
    printf '\n--- %s ping statistics ---\n1 packets transmitted, 0 packets received, 100%% packet loss\n' "$__host"
    exit 1
fi
printf '9 bytes from %s: seq=0 ttl=52\n\n--- %s ping statistics ---\n' "$__host" "$__host"
printf '1 packets transmitted, 1 packets received, 0%% packet loss\n'
)SH";

}  // namespace plat

namespace {

/* The board's PPP start script: pppd on the modem's port with the dial
 * number and the access point in its chat, the user and password. */
const char kPppOn[] = PPP_HELPERS R"SH(
if [ $# -lt 1 ]; then
    echo "usage: ppp-on NUMBER [APN [USER [PASSWORD]]]" >&2
    exit 2
fi
if [ $# -ge 4 ]; then
    __zev_note "stand-in: $(__zev_words /etc/ppp/ppp-on "$1" "$2" "$3") [withheld]"
else
    __zev_record /etc/ppp/ppp-on "$@"
fi
pppd /dev/ttyS4 115200 modem noipdefault defaultroute usepeerdns \
    connect "chat -v '' AT OK 'AT+CGDCONT=1,\"IP\",\"${2:-}\"' OK 'ATD$1' CONNECT" \
    user "${3:-}" password "${4:-}" </dev/null >/dev/null 2>&1 &
exit 0
)SH";

/* The board's PPP stop script: ends the board's pppd and waits for its end. */
const char kPppOff[] = PPP_HELPERS R"SH(
__zev_record /etc/ppp/ppp-off "$@"
__pids=$(__zev_pids_of pppd)
if [ -z "$__pids" ]; then
    rm -f "$__zev_ppp/ppp0"
    echo "ERROR: PPP link is not active on ppp0" >&2
    exit 1
fi
for __p in $__pids; do kill -TERM "$__p" 2>/dev/null; done
for __p in $__pids; do
    __n=0
    while [ -n "$(__zev_start "$__p")" ] && [ $__n -lt 40 ]; do sleep 0.05; __n=$((__n + 1)); done
done
rm -f "$__zev_ppp/ppp0"
exit 0
)SH";

struct Script {
    const char *pszPath;
    const char *pszName;
    const char *pszBody;
};

const Script kScripts[] = {
    {"/etc/ppp/ppp-on", "ppp-on", kPppOn},
    {"/etc/ppp/ppp-off", "ppp-off", kPppOff},
};

}  // namespace

u32 BRD_PppLayout(void)
{
    /* the link's folder is there for a test or an operator to put its files in */
    if (BRD_MkdirAll("/etc/ppp", 0755) != 0 || BRD_MkdirAll("/sim/ppp", 0755) != 0) {
        return 1;
    }
    u32 u32Fail = 0;
    for (const Script &script : kScripts) {
        const std::string text = BRD_StandInProgram(script.pszName, script.pszBody);
        u32Fail += (BRD_WriteFileWhole(script.pszPath, text.data(), text.size(), 0755, false) >= 0) ? 0u : 1u;
    }
    return (u32Fail == 0) ? 0u : 1u;
}
