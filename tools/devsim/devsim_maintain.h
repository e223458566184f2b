/*
 * The simulator's devices of the unit's south software download and file
 * read-back (see devsim.h), their codecs written from the wire formats:
 *
 *   can-update@canN:A   a CAN device in the raw identifier layout on protocol
 *                       "proto" that takes a download: BEGIN (211) is
 *                       answered {u32 frames, u16 file CRC, u16 its window},
 *                       TRANSMIT (212) frames are counted with their CRC-16
 *                       (polynomial 0x1021, shift-in form, 0 at BEGIN),
 *                       CONFIRM (213) and END (214) are answered {u32 frames
 *                       received, u16 CRC}; a window that follows a CONFIRM
 *                       that did not match is counted again from the last
 *                       matching one. RT_GET_ELABEL (210) is answered with
 *                       its label in frames {result nibble and a 12-bit frame
 *                       number from 1, 6 bytes}, m_Cnt 0 on the last.
 *   msp-update@ttySn:A  a master/slave slave that takes a download with the
 *                       command words 0xE1F0..0xE1F3 (0xC9F0..0xC9F3 for a
 *                       label file): start, blocks of 128 bytes by number,
 *                       end, activation, each answered {FF FF, result} (a
 *                       block also with its number); and a read of its label
 *                       on 0xE1FB: the start answered with the packet count
 *                       and size, each packet {2, number, 2 bytes, L, L bytes}.
 *
 * Keys of both: label (its text, \r \n \\ as escapes; none: the read is not
 * answered), labellen (the text padded with 'x' to that length), silent (1:
 * nothing is answered). can-update: proto [0x21], window [32], labelcode
 * (the result nibble of every label frame), labelfirst [1] (the number of
 * its first label frame), endlow (the first N END answers count one frame
 * less), badconfirm (the first N CONFIRM answers carry a wrong CRC),
 * confirmcmd [213] (the command of its CONFIRM answers). msp-update: packet
 * [128] (its label packet size), count0 (a start answer of 0 packets), dup
 * (asked for packet N it answers packet N - 1 again), nak0 (its first answer
 * to block N is a refusal naming block 0), startfail (the first N starts are
 * refused), answerhigh (the high byte of its answers' command words).
 * Get: can-update "begins", "transmits", "confirms", "ends", "labels",
 * "result" ("ok" after an END that matched what it received, "bad" after
 * one that did not), "file" (the hex of what it received up to that END);
 * msp-update "starts", "blocks", "ends", "activations", "labels",
 * "sums" ("ok" while every packet request carried the sum of its first
 * eleven bytes and a zero), "file" (the hex of the blocks received).
 *
 * Other kinds answer label reads with their "label" key through the same
 * helpers (can-rect, can-ssu, can-liboard: CanLabelAnswer; msp-rect:
 * PutMaintainLabel).
 */
#ifndef DEVSIM_MAINTAIN_H
#define DEVSIM_MAINTAIN_H

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "devsim_devices.h"
#include "devsim_wire.h"

namespace devsim {

constexpr u8 kCanGetLabel = 210;
constexpr u8 kCanBegin = 211;
constexpr u8 kCanTransmit = 212;
constexpr u8 kCanConfirm = 213;
constexpr u8 kCanEnd = 214;
constexpr u16 kMspMaintainLabel = 0xE1FB;

std::unique_ptr<Device> MakeCanUpdate(const DeviceDesc &desc);
std::unique_ptr<Device> MakeMspUpdate(const DeviceDesc &desc);

/* The CRC-16 of the polynomial 0x1021 in the shift-in form, continuing from u16Crc. */
u16 CanUpdateCrc(u16 u16Crc, const u8 *pu8Data, size_t len);

/* The text of a device's "label" key with its escapes, padded to "labellen"; empty: none. */
std::string LabelText(const DeviceDesc &desc);

/* A label read of the unit (key 210, flag set) to the address on the protocol: the answer frames
 * of the text into *pOut, from the address, numbered from u16First with the result code; false
 * for any other frame (nothing is added). */
bool CanLabelAnswer(const RawFields &request, u8 u8Proto, u8 u8Addr, const std::string &text, u8 u8Code,
                    u16 u16First, std::vector<CanFrame> *pOut);

/* The answer data after the head {FF FF, result} to a 0xE1FB request's data: the start {1, u16
 * count, size, 0x30, 0} or the packet asked for {2, u16 number, 0x30, 0, L, L bytes}. u16Dup: the
 * packet (from 1) answered with the one before it; 0xFFFF none. False for a request it does not
 * answer. */
bool PutMaintainLabel(const Bytes &request, const std::string &text, u8 u8PacketSize, bool bNoPackets, u16 u16Dup,
                      Bytes *pAnswer);

/*
 * A device of the Modbus maintenance function 0x41 for the unit's tests in
 * one process (on a line the tests run python3-pymodbus with the same
 * behaviour, platform/testing/modbus_maintain_slave.py). It answers a
 * request frame {address, 0x41, sub-function, N, data} (no CRC) with its
 * answer frame, or nothing. Keys ("key=value,..."): label and labellen as
 * above (label<type> and labellen<type>, the file type in two hex digits,
 * for one file type), packet [128] (the packet size of its size answer), need [1] (its
 * need-for-update at the package and file requests), activetype (none: the
 * package answer has one data byte; else the fourth of four), block [224]
 * (the block length of its start answer), busy [0] (activation polls
 * answered busy before done), percent (the percentage of busy answers; none:
 * 10 more each poll), short [0] (the first N data answers take one byte
 * less), crcbad [0] (the first N CRC answers are wrong), silent (sub-
 * functions, as a list "1+2+13", left unanswered; "all" every one).
 * Get: "file" (the hex of the blocks in index order), "n<sub-function>"
 * (requests of it), "activated" (the data byte of the last activation).
 */
class MbMaintain {
public:
    MbMaintain(u8 u8Address, const std::string &keys);
    bool Answer(const Bytes &request, Bytes *pAnswer);
    std::string Get(const std::string &key) const;

private:
    bool Silent(u8 u8Sub) const;
    DeviceDesc m_desc;
    std::map<u32, Bytes> m_blocks;
    std::map<u8, u32> m_counts;
    u32 m_u32Polls = 0;
    u32 m_u32Short = 0;
    u32 m_u32CrcBad = 0;
    u8 m_u8Activated = 0;
};

}  // namespace devsim

#endif
