/*
 * Test support of the south protocols: a south equipment model with one
 * kind-0 information item per file type (its port, link type, address,
 * protocol number, version and failure signal), a package of real files in
 * the work folder with its config.txt, and the maintenance request that
 * updates one equipment with them. The fixture runs the maintenance manager
 * in the test's thread: module 5's queue is read by DrainQueue and the 200 ms
 * tick is the test's Tick.
 */
#ifndef SOUTH_FIXTURE_H
#define SOUTH_FIXTURE_H

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "equip_test_fixture.h"
#include "ivra_sys_maintain_mgr.h"
#include "messages.h"
#include "qta_types.h"

namespace southtest {

using Bytes = std::vector<u8>;

constexpr u16 kPeer = IVRA_MODULE_WEB;   /* the requester of updates and states */

/* One file type of a model: a kind-0 information item. */
struct ModelFile {
    u8 u8FileType = 0xB0;
    u16 u16FailSig = eqmtest::kSetU32;
};

struct ModelLink {
    u16 u16Port = 0;
    u16 u16LinkType = 0;
    u8 u8Address = 0;
    u16 u16ProtocolNo = 0;
    std::string version = "V1";
    u8 u8Rank = 1;
    bool bMonitor = false;   /* answers 1 to the monitoring-device query */
};

class CSouthModel : public eqmtest::CTestEquip {
public:
    CSouthModel(u16 u16Id, const ModelLink &link, std::vector<ModelFile> files);
    u16 GetInfoItemNum(u16 *pu16Count) override;
    u16 GetInfoItemLen(u16 u16Item, u16 *pu16Length) override;
    u16 GetInfoItem(u16 u16Item, void *pItem) override;
    u16 GetUpdateProtocol(u16 *pu16Rank) override;
    u16 GetMaintainFlag() override { return m_link.bMonitor ? 1 : 0; }
    /* The value of a u32 signal. */
    u32 U32(u16 u16Sig);

private:
    ModelLink m_link;
    std::vector<ModelFile> m_files;
};

/* A file of a package. */
struct PackageFile {
    std::string name;
    Bytes content;
    u8 u8FileType = 0xB0;
    std::string version = "V2";
    u16 u16Crc = 13614;
};

/* Bytes 0, 1, ..., n - 1 (modulo 256). */
Bytes Counting(size_t n);

class SouthTest : public eqmtest::EquipManagerTest {
protected:
    void SetUp() override;
    void TearDown() override;

    CSouthModel *AddModel(u16 u16Id, const ModelLink &link, std::vector<ModelFile> files = {ModelFile{}});
    /* Writes the files and their config.txt into the work folder and loads the description. */
    void WritePackage(const std::vector<PackageFile> &files, const std::string &extra = "");
    /* The maintenance request for the equipment and every file type and version of the package: its
     * answer ("0000" accepted). */
    std::string RequestUpdate(u16 u16EquipId, const std::vector<PackageFile> &files);
    /* The answer to the state request (0x71C) as hex: {state, progress, count, entries}. */
    std::string State();
    /* module 5's messages, then the port's, until nothing more comes (the port stand-in of the test's
     * kind gives its Pump as pump; none: module 5 only). */
    void Settle();
    /* n ticks of 200 ms, each settled. */
    void Ticks(u32 u32Count);
    /* Ticks until the condition holds (checked after each); the number of ticks, or the limit + 1. */
    u32 TicksUntil(const std::function<bool()> &cond, u32 u32Limit);
    /* With real port tasks: ticks 200 board ms apart (the time scale's share of host time), module 5's
     * queue read meanwhile; until the condition holds or the limit (as TicksUntil). */
    u32 BoardTicksUntil(const std::function<bool()> &cond, u32 u32Limit);
    CMaintainEquipBase *Object(u16 u16EquipId) { return m_pMaintain->FindMaintainEquip(u16EquipId); }
    u8 ObjectState(u16 u16EquipId) { return Object(u16EquipId)->GetState(); }
    std::vector<zevtest::Reply> Ask(u16 u16Type, const Bytes &payload);

    CSysMaintainManager *m_pMaintain = nullptr;
    std::function<u32()> m_pump;
    std::vector<std::unique_ptr<CSouthModel>> m_models;
    u32 m_u32Idle = 0;
    u16 m_u16Seq = 0;
};

}  // namespace southtest

#endif
