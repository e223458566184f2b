/*
 * Fuzz target: the text of a site description, and after a NUL byte a piece
 * of the control file of a running site. A site that is taken holds
 * only devices the simulator takes, spread over simulators that take each
 * of them, Modbus units on lines pinned to Modbus,
 * a map of each line that names every register it holds, and events that
 * each leave every device one the simulator takes. The control piece gives
 * whole lines no longer than a name may be, within the bytes used, and uses
 * up a piece that holds no line end once it is longer than any name.
 */
#include <stddef.h>

#include <string>

#include "devsim.h"
#include "devsim_control.h"
#include "devsim_site.h"

extern "C" int LLVMFuzzerTestOneInput(const u8 *pu8Data, size_t uSize)
{
    const std::string input(reinterpret_cast<const char *>(pu8Data), uSize);
    const size_t uNul = input.find('\0');
    const std::string text = input.substr(0, uNul);
    if (uNul != std::string::npos) {
        const std::string control = input.substr(uNul + 1);
        size_t uUsed = 0;
        const std::vector<std::string> lines = devsim::ControlLines(control, &uUsed);
        size_t uEnds = 0;
        for (char c : control.substr(0, uUsed)) {
            uEnds += (c == '\n') ? 1 : 0;
        }
        const bool bSkipped = uEnds == 0 && uUsed != 0;
        if (uUsed > control.size() || (uUsed != 0 && !bSkipped && control[uUsed - 1] != '\n') ||
            lines.size() != (bSkipped ? 1 : uEnds) || (bSkipped && control.size() <= devsim::kControlLineMax) ||
            control.find('\n', uUsed) != std::string::npos) {
            __builtin_trap();
        }
        for (const std::string &l : lines) {
            if (l.size() > devsim::kControlLineMax || l.find('\n') != std::string::npos) {
                __builtin_trap();
            }
        }
    }
    devsim::Site site;
    std::string error;
    if (!devsim::ParseSite(text, &site, &error)) {
        if (error.compare(0, 5, "line ") != 0 && error.find("Modbus units") == std::string::npos &&
            error.compare(0, 6, "event ") != 0 && error != "no event mains-fail") {
            __builtin_trap();
        }
        return 0;
    }
    for (const std::string &d : site.devices) {
        devsim::DeviceDesc desc;
        if (!devsim::ParseDevice(d, &desc, &error)) {
            __builtin_trap();
        }
    }
    /* every device in exactly one simulator, none of them with two at a place */
    size_t uDevices = 0;
    for (const std::vector<std::string> &group : devsim::SimulatorsOf(site)) {
        devsim::Simulator sim;
        for (const std::string &d : group) {
            if (!sim.Add(d, &error)) {
                __builtin_trap();
            }
            ++uDevices;
        }
    }
    if (uDevices != site.devices.size()) {
        __builtin_trap();
    }
    for (const auto &l : site.modbus) {
        if (site.ports.count(static_cast<uint16_t>(0xCC00 + (l.first[4] - '0'))) == 0) {
            __builtin_trap();
        }
        const std::string map = devsim::ModbusMapOf(site, l.first);
        for (const auto &unit : l.second) {
            if (map.find("\"" + std::to_string(unit.first) + "\": {") == std::string::npos) {
                __builtin_trap();
            }
        }
    }
    for (const auto &w : site.adc) {
        if (w.first > 55) {
            __builtin_trap();
        }
    }
    if (site.systemType.empty() || site.systemType.size() > 27) {
        __builtin_trap();
    }
    for (const auto &ev : site.events) {
        devsim::Site after = site;
        if (!devsim::ApplyEvent(ev.first, &after, &error) || after.devices.size() != site.devices.size()) {
            __builtin_trap();
        }
        for (const std::string &d : after.devices) {
            devsim::DeviceDesc desc;
            if (!devsim::ParseDevice(d, &desc, &error)) {
                __builtin_trap();
            }
        }
    }
    return 0;
}
