/*
 * The device simulator: scripted south devices on the simulated board's
 * CAN buses and serial lines, for the tests and for `devsim` beside a
 * running unit (./zev attach devsim --board DIR [--trace FILE]
 * [--for SECONDS] DEVICE...).
 *
 * A device is data: "kind@port[:address][,key=value]...", e.g.
 * "can-rect@can0:3,curr=20,silent=4", "listen@ttyS2:5" or
 * "ydn-master@ttyS1:1,period=50". Ports: can0..can2
 * (members of the user-space bus sim/can/can<n>/), and the serial lines by
 * node or UART id, ttyS1..ttyS5 = CC01..CC05 (the peer end sim/tty/ttyS<n>
 * of the unit's pseudo-terminal; several devices may share one line, each
 * a slave of the master/slave line protocol at its own address). A key
 * without "=" is set to 1.
 *
 * Kinds and their keys (defaults in brackets):
 *   listen@canN            a silent bus member: only the trace shows what passes.
 *   listen@ttySn:A         a slave at A that echoes and acknowledges each frame
 *                          and answers it at its next poll with a frame of the
 *                          same command word and data; 's' when it has nothing.
 *   can-rect@canN:A        a rectifier at soft address A (126: not addressed) on
 *                          protocol 0x21, raw identifier layout:
 *     hw [0x0100 + A]      hardware address (identity value 6)
 *     sn [ZEVR + A as 8 digits]  serial characters 1-12 (identity values 3, 4),
 *                          sent as given; cut or padded with '0' to 12
 *     rated [0x00640000]   rated-information word (identity value 1; 50 A)
 *     volt [53.5] curr [10] output voltage (V) and current (A)
 *     load [none]          a site load (A) in place of curr: the rectifiers of
 *                          this simulator's bus with the same load that are on
 *                          share it equally, each up to its rated current (also
 *                          while it does not answer), so switching one off moves
 *                          its part to the others
 *     ac [230]             AC input voltage (V, reply row 0x178)
 *     status [0]           status word (reply row 0x183; 0x20000000 AC failure)
 *     silent [none]        answers the first N queries, then no query, probe or
 *                          control (setting the key again starts the count anew)
 *     reply3 [0]           query replies carry reply code 3
 *   It answers a probe (key 0x50, length 0) with identity values 1-6, a query
 *   (key 0x40) with the 15 reply rows (0x171, 0x173, 0x170, 0x182, 0x181,
 *   0x175, 0x132, 0x179-0x17B, 0x180, 0x174, 0x172, 0x183, 0x178), obeys
 *   controls (key 0x80: 0x132 on 0 / off 1, 0x133 lock reset, 0x135
 *   indicator, 0x13A re-addressing) and keeps settings (key 0x81), to its
 *   address or to address 0; what is sent to its address is answered with
 *   the same frame on its key. After a re-addressing request it announces
 *   itself with key 0x10 on protocol 0x20. It answers the unit's collection
 *   requests (protocol 63) with a claim of its address and token
 *   0x52000000 + hw << 8 + A, and contests no address. Frames with the
 *   identifier's flag bit 7 clear are other devices' answers: ignored.
 *   Signals of a stopped rectifier (control 0x132 = 1): current and power 0,
 *   status bit 0x200.
 *   msp-rect@ttySn:A       a rectifier at master/slave address A (0..30), command
 *                          words 0xC8xx:
 *     class [0]            its 0xC845 answer (data byte 3); none: no answer
 *     sfid [1]             rectifier type code (0xC802 byte 45; 1 is 50 A, 6 30 A)
 *     ver [1.00]           software version major.minor (0xC802 bytes 3, 4)
 *     sn [ZEVM + A as 16 digits]  bar code (0xC841 bytes 21-40), cut or padded
 *                          with '0' to 20
 *     volt [53.5] curr [10] ac [230]  output voltage and current, AC voltage
 *     silent [none]        answers the first N polls, then nothing at all
 *   It answers 0xC845, 0xC841 (production date 24-06-15, AC-input byte 0),
 *   0xC802 (hardware A, second date 24-06-16, efficiency index 6) and the
 *   polls 0xC823 (status 0), 0xC824, 0xC846 (50 Hz, 96 %, 30 degrees);
 *   0xC829 switches it (data byte 2: 0 on) and is answered with 0x55 on or
 *   0xAA off; 0xC842 and 0xC844 are kept and answered with result 0.
 *   A stopped rectifier gives current and power 0.
 *   msp-minili@ttySn:A     a mini lithium battery module at master/slave address A
 *                          (23..30), command words 0xC2xx:
 *     volt [52.0] curr [0] module voltage (V) and current (A, negative discharging)
 *     soc [80] state [0]   charge in per cent and the module's state byte
 *     tmax [25] tmin [20]  highest and lowest temperature (degrees)
 *     ver [1.00]           software version major.minor (0xC202 data 0, 1)
 *     alarms [34 zeros]    the 17 alarm bytes of 0xC211 as hex digits: 0-2 faults,
 *                          then minor and protection bytes in turn
 *     announce [0]         1: an announcement 0xC201 before the first answer
 *     silent [none]        answers the first N measurement polls, then nothing
 *   It answers 0xC202, 0xC210 and 0xC211 with FF FF, result 0 and the values;
 *   Get: "polls" (0xC210 frames), "frames", "0x<command>" (the last data), "n0x<command>".
 *   msp-tcu@ttySn:A        a temperature-control unit at master/slave address A,
 *                          command words 0xCCxx:
 *     type [0xF7]          its type byte (0xCC4E data 3: 0xF7 return air, 0xC6 exhaust)
 *     temp [25] fan [2000] its temperature (degC, 0xCC20) and fan speeds (0xCC2D)
 *     ver [2.07]           software version (0xCC02 data 3, 4)
 *     silent [none]        answers the first N frames, then nothing at all
 *   It answers the probe 0xCC02 and every command of the unit's poll list
 *   (0xCC4E, 0xCC25, 0xCC62, 0xCC20, 0xCC2D, 0xCC26), the thresholds 0xCC28
 *   and the reset 0xCC03 with result 0, and a one-block label. Get: "frames",
 *   "0x<cmd>" the last data, "n<cmd>" how often it came.
 *   msp-efuse@ttySn:A      an e-fuse board with ten loads at master/slave address
 *                          A, command words 0xCBxx:
 *     volt [53.5] curr [2] input voltage (V), current of each load that is on (A)
 *     sn [ZEVEF + A as 6 digits]  the bar code of its label
 *     silent [none]        answers the first N frames, then nothing at all
 *   It answers the search 0xCB28, the configuration 0xCB30 (1 input, 10 loads),
 *   0xCB31 (states: bit 0 off, mode 2), 0xCB36 (currents), 0xCB37 (voltage),
 *   0xCB38 (no faults), acknowledges 0xCB5C, 0xCB5A and 0xCB42 by echoing their
 *   first data byte, answers 0xCB43 with its signal id, switches loads on
 *   0xCB41 (bit 0 of the action: off; target 0xAA all) and answers done, and
 *   sends a one-block label. Get: "order" (the acknowledged command words in
 *   order), "load<n>" ("on"/"off"), "frames", "0x<cmd>" the last data, "n<cmd>"
 *   counts.
 *   can-node@canN:A        a bus member taking part in the address allocation
 *                          with address A (moves within 1..8 when it yields):
 *     token [0x4E000000 + A] its identity token
 *     fixed [0]            its address is fixed
 *     prev [255]           its previous address
 *     quiet [0]            no claim when it joins the bus
 *   It claims its address when it joins, answers collection requests, and on
 *   a plain claim of its address keeps it (fixed, or the lower token) and
 *   claims it again, or yields to the next address of 1..8 and claims that.
 *
 *   can-liboard@canN:A     a lithium battery board at address A on protocol 0x37,
 *                          raw identifier layout:
 *     S [0xE000 + A]       identity word (address item 2, data 2-3)
 *     T [0x16580000 + A]   identity long (item 2, data 4-7): bits 22-27 year - 2000 (25),
 *                          18-21 month (6), 0-17 serial number
 *     switch [A]           its address switch (item 6)
 *     volt [52.0] soc [80] soh [98] cells [3.25]  battery voltage (V), state of
 *                          charge and of health (%), every cell's voltage (V)
 *     0x<item>=<value>     any poll item's answer instead of the board's own
 *                          (items 0x107, 0x108, 0x160-0x16F a float, 0x10F, 0x170,
 *                          0x171 a u32 in data 4-7, the others in data 2-3)
 *     silent [none]        answers the first N queries and polls, then none
 *   It answers an address query (key 0x50) with items 1-8, poll A (key 0x40)
 *   with items 0x102-0x10F and poll B (key 0x60) with 0x150-0x172, and keeps
 *   the controls (key 0x80, to its address or 0) and the clock and date
 *   frames (key 0x81) it is sent. Controls 0x102-0x105 set the poll A item of
 *   the same number (0x102 the run state: 5 switches on, 4 off; 0x103 the
 *   ready flag, set by the first power-on command, which also switches the
 *   board off until the group switches it on again), and 0x105 = 1 (the end
 *   of the first power-on, acknowledged in 0x105) clears the ready flag
 *   0x103; a key of such an item given while running holds again until the
 *   next control. The action "restart" sends a restart frame
 *   (protocol 0x36, key 0x10). Get: "polls", "clock" and "date" (the last
 *   such frame's data in hex), "0x<item>" the last control value of an item.
 *   can-ssu@canN:A         an SSU solar module at CAN address A on protocol 0x25,
 *                          raw identifier layout:
 *     hw [A - 1]           hardware address h:l (identity 6; slot 4h + l + 1)
 *     sn [ZEVSSU + A as 6 digits]  serial characters 0-11 (identities 3, 4)
 *     word [2024-11, number A]  identity word of identity 2 (bits 22-27 year - 2000,
 *                          18-21 month, 0-17 number); rated [100] its u16 (half amperes)
 *     volt [53.5] curr [10] pv [80] status [0]  output voltage and current, PV
 *                          voltage (V) and status word
 *     silent [none]        answers the first N queries, then none
 *     rediscover [0]       asks for a rediscovery (protocol 0x1C, control 0x10)
 *                          when it joins the bus
 *   It answers an identity query (control 0x50, to 0 or its address) with
 *   identities 6, 1, 2, 3, 4, 5, a read (0x40) with 0x175, 0x181, 0x178,
 *   0x173 and 0x183, and a set (0x80) to its address with the same value id;
 *   sets to 0 or its address are kept (0x132 1 switches it off: current 0,
 *   status bit 9). Get: "reads", "on", "0x<id>" the last value set, "n<id>"
 *   how often it was set.
 *   can-load@canN:A        the external load-current device at address A on
 *                          protocol 0x10, raw identifier layout:
 *     value [12.5]         the value it reports (a float)
 *     silent [none]        answers the first N queries, then neither query nor
 *                          probe (setting the key again starts the count anew)
 *   It answers a probe (key 0x40) with key 0x40 and eight zero bytes, and a
 *   query (key 0x42) with key 0x42 and {0x00, signal code 201, 0, 0, the
 *   float's bits most significant first}; only what is sent to its address
 *   with the flag bit set. Read requests (key 0x81) get no answer.
 *   io-board@canN:A        a basic I/O board with three serial ports for the
 *                          unit's CAN bridge daemon, A its address word (0x78
 *                          = 120 is board 1, 0x79 board 2, 0..0x37 board 0):
 *     proto [51]           the protocol number of its frames
 *     hb [1]               its heartbeat value
 *   It sends a heartbeat (command 226) when it joins the bus and on the
 *   action "heartbeat"; "send" with "P:HEX" sends the characters its port P
 *   (0..2) received (command 225, up to 7), "report" with "P:HEX" (7 bytes:
 *   speed big-endian, bits, parity, stop) its port's settings (224). Get:
 *   "settings<P>" the hex of the last settings frame for port P, "data<P>"
 *   the hex of every character sent to port P, "parity<P>" the parity of the
 *   last data frame, "frames" how many frames of the unit it took.
 *   msp-master@ttySn:A     a master of the master/slave line protocol polling
 *                          the unit's slave at address A:
 *     period [100]         board ms from one poll or frame to the next
 *     wait [300]           host ms it waits for an echo, ACK or answer
 *     connect [1]          answers the slave's identity frame (command word
 *                          0xC901, L 46) with the connect frame {0xC901, FF FF}
 *   It polls with 0x20 + A (ninth bit), acknowledges a good answer frame with
 *   0x7F and refuses a bad sum with 0x70; a frame of its queue goes with
 *   0xC0 + A, the rest after the echo, and is sent once more (0xE0 + A) when
 *   the echo or the ACK does not come, then dropped.
 *   ydn-master@ttySn:ADR   a YD/T 1363.3 master polling ADR (0..254):
 *     ver [0x21] cid1 [0xEF] cid2 [0xEE]  the poll's head
 *     period [200] wait [300]             as for msp-master
 *   It sends the poll (no INFO), or the next command of its queue in its
 *   place, and takes the answer up to CR.
 *   The masters take every byte of their line: a line with a master has no
 *   slaves of the simulator.
 *   at-modem@ttySn         a GSM/GPRS modem, the one device of its line (no
 *                          address), AT command lines ended by CR:
 *     speed [115200]       the speed it runs at; AT+IPR=<n> sets it (after its
 *                          OK), and it keeps it across a power cycle
 *     creg [1]             its answers to AT+CREG?, in turn, joined by ':' (the
 *                          last one stays): a state 0-5 gives "+CREG: 0,<n>",
 *                          err "+CME ERROR: 10" (a reply without comma)
 *     sim [1]              its answers to AT%TSIM in the same way: "%TSIM <n>"
 *     boot [3000]          board ms after a power-up before it hears anything
 *     echo [1]             it echoes what it hears (ATE0 off, ATE1 on; on again
 *                          at every power-up)
 *     stuck [0]            1: it does not follow its power control
 *   It hears the unit only at its own speed: the unit's settings calls come
 *   on the line's socket sim/tty/<node>.termios (until the first one, 9600).
 *   It runs while the board's power control /dev/gprs does not begin with
 *   'D' (no such file: always). A line that is no AT command gets only its
 *   echo; AT, ATE0/1, AT+CREG?, AT%TSIM, AT+IPR? and AT+IPR=<n> are answered
 *   with CR LF around each line and OK, anything else with ERROR. Get:
 *   "speed", "echo", "power" (on/off), "unit" (the unit's speed as told),
 *   "lines" (command lines heard), "last" (the last one).
 *
 *   can-update@canN:A, msp-update@ttySn:A  devices that take the unit's software
 *                        downloads and send their labels (devsim_maintain.h).
 *   The "label" key of can-rect, can-ssu, can-liboard and msp-rect (text with
 *   \r \n escapes, padded with 'x' to "labellen") is their electronic label,
 *   sent when the unit reads it back (CAN command 210, master/slave 0xE1FB);
 *   without it the read is not answered.
 *
 * Runtime changes (Set): any key of the device; besides, can-node takes
 * "claim" (a plain claim now), "announce" (an announcement now) and
 * "address" (moves: the old address becomes the previous one, then an
 * announcement and a claim of the new one); msp-master takes "send" with
 * the hex of a command word and its data ("400101AA") and queues that
 * frame; ydn-master takes "send" with the hex of a CID2 and its INFO and
 * sends that command in place of its next poll. Get reads keys back and the
 * state a device keeps: msp-rect "on", "polls", "frames", "0x<command>" (the
 * hex data of the last frame of that command it was sent) and "n0x<command>"
 * (how many); can-rect "on" (1/0), "blink", "polls", "current" (A, as it
 * reports it), and
 * "0x<value id>" for the last control (byte) or setting (the u32 of data
 * bytes 4-7; a float is that / 1024) received; can-node "address", "token";
 * can-load "polls", "probes"; msp-master "connected" (1 once its connect
 * frame was acknowledged, 0 after an identity frame), "polls", "frames"
 * (received), "last" (hex of the last frame's command word and data),
 * "queued"; ydn-master "polls", "answers", "last" (hex "RTN[ INFO]", a
 * blank INFO byte as "__"),
 * "queued".
 *
 * Trace, a line per frame, hex in capitals, board ms = real ms since the
 * start x ZEV_TIME_SCALE:
 *   <ms> can0 U|D <identifier, 8 digits> <length> <data>
 *   <ms> <uart id> U|D <address> <command word> <data>
 *   <ms> <uart id> D dropped <address> <command word> <data>   (msp-master)
 *   <ms> <uart id> U|D ydn <VER ADR CID1 CID2|RTN> <INFO>   (a blank byte "__")
 *   <ms> <port> U|D bad <bytes>
 *   <ms> <uart id> U at <speed> <line> | D at <reply>   (at-modem: CR, LF and
 *                                        other control bytes as \r, \n, \xHH)
 *   <ms> <uart id> U off <bytes> | U lost <speed> <bytes>   (at-modem: heard
 *                                        while off or booting, or at another speed)
 *   <ms> <uart id> power on|off
 * U from the unit (anything heard that no device of this simulator sent),
 * D from a device. Empty data leaves the last field out. The devices of one
 * simulator share its member of a bus, so they do not hear each other.
 *
 * The simulator works on the current board root (ZEV_BOARD_ROOT); it may
 * start before the unit and goes on across the unit's restarts (a line
 * whose pseudo-terminal changed is opened again; a line that ended is not,
 * through the link it left, whose terminal number may be another program's
 * by then).
 *
 * For the edge cases no device makes (no echo, a NAK, a bad sum), a test
 * drives a line byte by byte with devsim::ScriptedLine (devsim_line.h).
 * The masters' polls are not traced, only the frames (MSP) or every frame
 * both ways (YDN).
 */
#ifndef DEVSIM_H
#define DEVSIM_H

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "devsim_wire.h"
#include "qta_types.h"

namespace devsim {

/* One device as data. */
struct DeviceDesc {
    std::string kind;
    std::string port;      /* canonical: "can0".."can2", "ttyS1".."ttyS5" */
    int address = -1;      /* -1: none */
    std::map<std::string, std::string> keys;
};
/* "kind@port[:address][,key[=value]]..." -> desc with every key of the kind
 * (defaults filled in); false with a reason for anything else. */
bool ParseDevice(const std::string &text, DeviceDesc *pDesc, std::string *pError);
/* "can0:3", "ttyS2:5": the device's place. */
std::string PlaceOf(const DeviceDesc &desc);

class Simulator {
public:
    /* The trace also goes to the file when one is named ("-": standard output). */
    explicit Simulator(const std::string &tracePath = "");
    ~Simulator();   /* stops */
    Simulator(const Simulator &) = delete;
    Simulator &operator=(const Simulator &) = delete;

    /* Adds a device (before or after Start); false with a reason. */
    bool Add(const std::string &device, std::string *pError = nullptr);
    /* Removes the device at the place ("can0:3"). */
    bool Remove(const std::string &place);
    /* Changes a key of the device at the place, or runs an action. */
    bool Set(const std::string &place, const std::string &key, const std::string &value = "1",
             std::string *pError = nullptr);
    /* A key or state of the device at the place ("" for none). */
    std::string Get(const std::string &place, const std::string &key) const;

    /* Joins the buses and lines of the devices and serves them on a thread of its own. */
    bool Start(std::string *pError = nullptr);
    void Stop();

    /* A line of the trace that is no frame ("<ms> TEXT"), e.g. an event of the site. */
    void Note(const std::string &text);

    /* Sends a frame on a bus as a device would (traced D). */
    bool SendCan(const std::string &bus, const CanFrame &frame);

    /* The trace so far, and a wait for a line holding the text from line uFrom
     * on (host time limit); the index of that line in *puAt. The lines are
     * kept in memory for them unless KeepTrace(false) was called (a program
     * that only writes its trace file), then both see none. */
    void KeepTrace(bool bKeep);
    std::vector<std::string> Trace() const;
    size_t TraceSize() const;
    bool WaitTrace(const std::string &text, size_t uFrom, int iTimeoutMs, size_t *puAt = nullptr) const;

    /* For the fuzz target: one 16-byte bus frame or a chunk of line bytes,
     * handled as if it had been received (answers are traced, not sent); a
     * master of the line has its turn first, so one due to poll takes the
     * bytes as its answer. */
    void FeedCan(const std::string &bus, const u8 *pu8Raw, size_t len);
    void FeedLine(const std::string &line, const u8 *pu8Data, size_t len);

    class Impl;

private:
    std::unique_ptr<Impl> m_pImpl;
};

}  // namespace devsim

#endif
