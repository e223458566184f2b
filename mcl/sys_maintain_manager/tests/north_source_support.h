/*
 * Test support of the north package sources in one process: the manager of
 * module 5 on a fresh board with the build's update key in bank 0, a peer
 * module that asks and takes the answers, packages signed with the build's
 * key by GNU tar, zip, sha256sum and openssl (update_package.h), and the
 * update states a source sees (a task running, the unit's update done).
 */
#ifndef NORTH_SOURCE_SUPPORT_H
#define NORTH_SOURCE_SUPPORT_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <dirent.h>

#include "board.h"
#include "board_banks.h"
#include "equip_test_fixture.h"
#include "ivra_sys_maintain.h"
#include "ivra_sys_maintain_mgr.h"
#include "maintain_equip.h"
#include "messages.h"
#include "update_package.h"

namespace northtest {

using Bytes = std::vector<u8>;

inline std::string Hex(const std::string &s)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}
inline std::string Le16(u16 v) { return std::string{static_cast<char>(v), static_cast<char>(v >> 8)}; }
/* {u8 n; text}. */
inline std::string Text(const std::string &text) { return std::string(1, static_cast<char>(text.size())) + text; }

/* A package's description: its big version and sub files {equipment type, file type, name, length,
 * version}; "SubCount" follows the list. */
struct SubFile {
    u16 u16Type;
    u8 u8FileType;
    std::string name;
    size_t uLen;
    std::string version;
};
inline std::string Config(const std::string &bigVersion, const std::vector<SubFile> &files)
{
    std::string text = "<BigPacket>\nType=224\nBigName=pkg.tar.gz\nBigVersion=" + bigVersion +
                       "\nPatch=1\nSubCount=" + std::to_string(files.size()) + "\n<SubPacket>\n";
    int n = 0;
    for (const SubFile &f : files) {
        text += "SubPacket=" + std::to_string(++n) + "\nEquipTypeID=" + std::to_string(f.u16Type) +
                "\nFileType=" + std::to_string(f.u8FileType) + "\nFileName=" + f.name +
                "\nFileLen=" + std::to_string(f.uLen) + "\nFileCrc=1\nSubVersion=" + f.version + "\n";
    }
    return text;
}

/* The files of a package with that description: config.txt, update.sh and each sub file of its length. */
inline std::vector<pkgtest::PackageFile> Files(const std::string &config, const std::vector<SubFile> &files)
{
    std::vector<pkgtest::PackageFile> out = {{"config.txt", config}, {"update.sh", "#!/bin/sh\necho OK\n"}};
    for (const SubFile &f : files) {
        out.push_back({f.name, std::string(f.uLen, static_cast<char>('a' + out.size()))});
    }
    return out;
}

/* The names and contents of a board folder's files (a folder as "<dir>"). */
inline std::map<std::string, std::string> Tree(const std::string &boardFolder)
{
    std::map<std::string, std::string> out;
    DIR *pDir = BRD_OpenDir(boardFolder.c_str());
    for (struct dirent *pEnt = pDir != nullptr ? readdir(pDir) : nullptr; pEnt != nullptr; pEnt = readdir(pDir)) {
        const std::string name = pEnt->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        struct stat st;
        const std::string path = boardFolder + "/" + name;
        out[name] = (BRD_Lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) ? "<dir>" : zevtest::ReadBoardFile(path);
    }
    if (pDir != nullptr) {
        closedir(pDir);
    }
    return out;
}

class NorthSourceTest : public eqmtest::EquipManagerTest {
protected:
    explicit NorthSourceTest(u16 u16Peer) : m_u16Peer(u16Peer) {}
    void SetUp() override
    {
        EquipManagerTest::SetUp();
        ASSERT_EQ(0u, QTA_TaskCreate("PEERS", &m_u32Peer, zevtest::IdleTask, 20, 0, 0, nullptr));
        ASSERT_EQ(0u, IVRA_MsgModuleReg(m_u16Peer, m_u32Peer, 0x1, 64));
        m_pMaintain = SysMaintain_GetManager();
        ASSERT_NE(nullptr, m_pMaintain);
        m_pMaintain->ResetForTest();
        for (const char *pszDir : {BRD_BANK0_DIR, "/tmp", "/mnt/usb/sda1"}) {
            ASSERT_EQ(0, BRD_MkdirAll(pszDir, 0755));
        }
        ASSERT_TRUE(pkgtest::RunTool({"/bin/cp", ZEV_UPDATE_PUBLIC_KEY, zevtest::HostPath(BRD_BANK0_ROOT "update_key.pem")}));
        setenv("IVRA_ROOT_DIR", BRD_BANK0_ROOT, 1);
    }
    void TearDown() override
    {
        unsetenv("IVRA_ROOT_DIR");
        m_pMaintain->ResetForTest();
        (void)zevtest::DrainMessages(m_u16Peer, 0);
        EquipManagerTest::TearDown();
    }
    /* The answers of module 5 to one request of the peer, in order. */
    std::vector<zevtest::Reply> Send(u16 u16Type, const std::string &payload)
    {
        MsgHead *pstMsg = IVRA_MsgAlloc(m_u16Peer, u16Type, ++m_u16Seq, static_cast<u16>(payload.size()));
        EXPECT_NE(nullptr, pstMsg);
        if (pstMsg == nullptr) {
            return {};
        }
        memcpy(IVRA_MsgPayload(pstMsg), payload.data(), payload.size());
        (void)m_pMaintain->ProcMsg(pstMsg);
        IVRA_MsgFree(pstMsg);
        return zevtest::DrainMessages(m_u16Peer, 0);
    }
    /* The one answer as hex, "none" or "several"; its type and sequence are the request's. */
    std::string Ask(u16 u16Type, const std::string &payload)
    {
        const std::vector<zevtest::Reply> replies = Send(u16Type, payload);
        if (replies.size() != 1) {
            return replies.empty() ? "none" : "several";
        }
        EXPECT_EQ(u16Type, replies[0].type);
        EXPECT_EQ(m_u16Seq, replies[0].seq);
        return Hex(replies[0].payload);
    }
    /* A signed package at the board path (a zip for ".zip", else a tar.gz). */
    void Pack(const std::vector<pkgtest::PackageFile> &files, const std::string &boardPath, bool bSign = true)
    {
        ASSERT_TRUE(pkgtest::SignedArchive(files, zevtest::HostPath(boardPath), nullptr, bSign)) << boardPath;
    }
    /* The files signed as a package in a folder of their own, then copied into the board folder
     * (which may hold other files); without bSign config.txt has no digests and no signature. */
    void SignedFolder(const std::vector<pkgtest::PackageFile> &files, const std::string &boardFolder, bool bSign = true)
    {
        zevtest::TempDir folder("signsrc");
        ASSERT_FALSE(folder.Path().empty());
        for (const pkgtest::PackageFile &f : files) {
            FILE *pFile = fopen((folder.Path() + "/" + f.name).c_str(), "wb");
            ASSERT_NE(nullptr, pFile);
            ASSERT_EQ(f.content.size(), fwrite(f.content.data(), 1, f.content.size(), pFile));
            ASSERT_EQ(0, fclose(pFile));
        }
        if (bSign) {
            ASSERT_TRUE(pkgtest::RunTool({"/bin/sh", ZEV_SIGN_PACKAGE, folder.Path(), ZEV_UPDATE_SIGNING_KEY}));
        }
        ASSERT_EQ(0, BRD_MkdirAll(boardFolder.c_str(), 0755));
        for (const pkgtest::PackageFile &f : files) {
            ASSERT_TRUE(pkgtest::RunTool({"/bin/cp", folder.Path() + "/" + f.name, zevtest::HostPath(boardFolder + "/" + f.name)}));
        }
    }
    /* The manager with a task: its objects as the unit's own object in that state (1 running, 0 done). */
    void UnitObjectIn(u8 u8State)
    {
        if (m_pMaintain->FindMaintainEquip(MAINTAIN_UNIT_ID) == nullptr) {
            ASSERT_EQ(0, m_pMaintain->AddMaintainEquip(MAINTAIN_UNIT_ID));
        }
        MaintainRequest stRequest = {};
        stRequest.u16EquipId = SYS_MAINTAIN_ANY_EQUIP;
        stRequest.u8Count = 20;   /* a task without targets */
        ASSERT_EQ(0, m_pMaintain->StartUpdateTask(&stRequest));
        ASSERT_EQ(0, m_pMaintain->FindMaintainEquip(MAINTAIN_UNIT_ID)->SetState(u8State));
    }
    i32 UpdateState()
    {
        i32 i32State = -1;
        (void)m_pMaintain->GetUpdateState(&i32State, nullptr);
        return i32State;
    }

    CSysMaintainManager *m_pMaintain = nullptr;
    u16 m_u16Peer;
    u32 m_u32Peer = 0;
    u16 m_u16Seq = 0;
};

}  // namespace northtest

#endif
