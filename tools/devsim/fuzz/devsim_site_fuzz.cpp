/*
 * Fuzz target: the text of a site description. A site that is taken holds
 * only devices the simulator takes, spread over simulators that take each
 * of them, Modbus units on lines pinned to Modbus,
 * a map of each line that names every register it holds, and events that
 * each leave every device one the simulator takes.
 */
#include <stddef.h>

#include <string>

#include "devsim.h"
#include "devsim_site.h"

extern "C" int LLVMFuzzerTestOneInput(const u8 *pu8Data, size_t uSize)
{
    const std::string text(reinterpret_cast<const char *>(pu8Data), uSize);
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
