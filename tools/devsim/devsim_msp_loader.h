/*
 * msp-loader@ttySn:A: a master of the master/slave line (msp-master's
 * polling, connecting and sending) that loads a package file into the
 * unit's slave at address A in numbered frames and checks every answer, its
 * codec written here from the frame layout (big-endian):
 *   start    {family}F0 FFFF {FF; 21; u16 frame count; u16 frame size; u8 window; FF}
 *   data     {family}F1 {5A; low byte of the number} {u16 number from 0; FFFF; the bytes}
 *   end      {family}F2 1234 {FFFF}
 *   activate {family}F3 5678 {01; FFFF}
 * each answered {the value word; u8 result[; u16 the last frame stored]}.
 * Data go in windows: a window's frames, then polls until its answer, which
 * must name the window's last frame (else the frames after the one named go
 * again); window 0 answers every frame. Frames of the slave with other
 * command words (its other services) are let pass. Keys (defaults in brackets):
 *   file []            host path of the package (the frames' content)
 *   size [128]         data bytes per frame (1..224)   window [4]
 *   family [0xE1]      the command words' high byte (0xE1, or 0xC9)
 *   identity []        a first frame of this text padded with FF to the size,
 *                      before the file's frames (the package's identity header)
 *   auto [1]           starts once connected (else on the action "start")
 *   activate [1]       the activation after the end
 *   repeat []          that frame is sent twice in a row
 *   endafter []        an end after the first window answered at or past that
 *                      many frames, which must be answered with 1
 *   actafter []        the same with an activation, which must not be answered
 *                      (the next answer then reports an error: result 1)
 *   pauseafter [], pause [0]  after that many frames, pause board ms without frames
 *   tries [300]        polls for one answer before it fails
 *   resends [3]        windows the unit did not store whole, and frames it did
 *                      not take, sent again before it fails
 *   period [20], wait [300], connect [1]  as msp-master
 * Get: "phase" (idle, start, data, end, activate, done, failed), "result"
 * ("ok", or "failed: <why>"), "acks" (the last frame of each data answer,
 * comma-separated), "frames" (data frames sent). The end of a run is traced
 * as "loader <result>".
 */
#ifndef DEVSIM_MSP_LOADER_H
#define DEVSIM_MSP_LOADER_H

#include <memory>

#include "devsim_devices.h"

namespace devsim {

std::unique_ptr<Device> MakeMspLoader(const DeviceDesc &desc);

}  // namespace devsim

#endif
