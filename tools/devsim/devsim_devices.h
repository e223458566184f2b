/*
 * The device kinds of the simulator (see devsim.h for what each does) and
 * the table of their keys with defaults.
 */
#ifndef DEVSIM_DEVICES_H
#define DEVSIM_DEVICES_H

#include <memory>
#include <string>
#include <vector>

#include "devsim.h"
#include "devsim_wire.h"

namespace devsim {

class Device {
public:
    explicit Device(const DeviceDesc &desc) : m_desc(desc) {}
    virtual ~Device() = default;
    const DeviceDesc &Desc() const { return m_desc; }
    int Address() const { return m_desc.address; }

    /* CAN side: joined the bus; a frame heard. Frames to send go to *pOut. */
    virtual void Join(std::vector<CanFrame> * /*pOut*/) {}
    virtual void OnCan(const CanFrame & /*f*/, std::vector<CanFrame> * /*pOut*/) {}
    /* A load shared on the bus (can-rect "load"): the load's text ("" for
     * none), whether the device carries its part now, and how many of the
     * devices of its bus with the same load carry (told before each frame). */
    virtual std::string SharedLoad() const { return ""; }
    virtual bool Carries() const { return false; }
    virtual void SetCarriers(u32 /*u32Count*/) {}

    /* Serial side: a good frame for its address (or the broadcast); the
     * frame to send at the next poll (kept until Sent); its acknowledgement. */
    virtual void OnMsp(const MspFrame & /*f*/) {}
    virtual bool MspHead(MspFrame * /*pOut*/) const { return false; }
    virtual void MspDone() {}

    /* Master side of a serial line: a master drives its line itself, and
     * every byte heard on the line goes to it instead of the slaves. Tick
     * comes on every pass of the simulator (board ms, host ms); Heard with
     * the raw bytes of the line. Both put the raw bytes to write in
     * pIo->out and the trace lines (without time and port) in pIo->trace. */
    struct MasterIo {
        Bytes out;
        std::vector<std::string> trace;
    };
    virtual bool IsMaster() const { return false; }
    virtual void Tick(u64 /*u64BoardMs*/, u64 /*u64HostMs*/, MasterIo * /*pIo*/) {}
    virtual void Heard(const u8 * /*pu8*/, size_t /*len*/, u64 /*u64HostMs*/, MasterIo * /*pIo*/) {}

    /* A key or an action (see devsim.h); false with a reason. */
    virtual bool Set(const std::string &key, const std::string &value, std::vector<CanFrame> *pOut,
                     std::string *pError);
    virtual std::string Get(const std::string &key) const;

protected:
    DeviceDesc m_desc;
};

/* The master/slave rectifier (devsim_msp_rect.cpp). */
std::unique_ptr<Device> MakeMspRect(const DeviceDesc &desc);
/* The mini lithium battery module (devsim_msp_minili.cpp). */
std::unique_ptr<Device> MakeMspMiniLi(const DeviceDesc &desc);

/* Hex text of whole bytes -> bytes; false for anything else. */
bool BytesOfHex(const std::string &text, Bytes *pOut);
/* A master/slave frame as the trace shows it: "<dir> <address> <command word>[ <data>]". */
std::string FrameText(const char *pszDir, u8 u8Addr, u16 u16Cmd, const Bytes &data);

/* The device of a parsed desc, or null with a reason. */
std::unique_ptr<Device> MakeDevice(const DeviceDesc &desc, std::string *pError);

/* Key values: numbers in C notation (0x.. hex), decimals. */
bool ParseU32(const std::string &text, u32 *pValue);
bool ParseReal(const std::string &text, double *pValue);
/* The same with a leading minus allowed. */
bool ParseSignedReal(const std::string &text, double *pValue);
/* A device's key as a number or a decimal (signed or not); 0 when it is
 * unset or does not read as one. */
u32 Key(const DeviceDesc &desc, const char *pszKey);
double Real(const DeviceDesc &desc, const char *pszKey);
double SignedReal(const DeviceDesc &desc, const char *pszKey);

}  // namespace devsim

#endif
