/* A run's own update key and signed descriptions (see signed_package.h). */
#include "signed_package.h"

#include <cstdio>
#include <cstdlib>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include "board.h"
#include "board_banks.h"
#include "fuzz_board.h"

namespace zevfuzz {

namespace {

// Made once by MakeUpdateKey and kept for the life of the process; SignedConfig signs with it, so
// MakeUpdateKey has to succeed first.
EVP_PKEY *g_pKey = nullptr;

// Two lowercase digits per byte, leading zero kept: 0x0A gives "0a". sz holds the two digits and
// the terminator.
std::string Hex(const unsigned char *pu8, size_t uLen)
{
    std::string out;
    char sz[3];
    for (size_t i = 0; i < uLen; ++i) {
        snprintf(sz, sizeof(sz), "%02x", pu8[i]);
        out += sz;
    }
    return out;
}

}  // namespace

bool MakeUpdateKey()
{
    // A repeated call keeps the existing key, so descriptions signed earlier still match the
    // public half written again below.
    if (g_pKey == nullptr) {
        g_pKey = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    }
    BIO *pBio = BIO_new(BIO_s_mem());
    if (g_pKey == nullptr || pBio == nullptr || PEM_write_bio_PUBKEY(pBio, g_pKey) != 1) {
        BIO_free(pBio);
        return false;
    }
    char *pcPem = nullptr;
    // pcPem points into the BIO's own buffer and is not terminated, so lLen bounds it and the BIO
    // is freed only after the write.
    const long lLen = BIO_get_mem_data(pBio, &pcPem);
    const bool bOk = BRD_MkdirAll(BRD_BANK0_DIR, 0755) == 0 &&
                     PutBoardFile(BRD_BANK0_ROOT "update_key.pem", reinterpret_cast<const u8 *>(pcPem),
                                  static_cast<size_t>(lLen));
    BIO_free(pBio);
    return bOk && setenv("IVRA_ROOT_DIR", BRD_BANK0_ROOT, 1) == 0;
}

std::string SignedConfig(const std::string &keys, const std::vector<std::pair<std::string, std::string>> &files)
{
    if (g_pKey == nullptr) {
        return std::string();
    }
    std::string text = keys;
    // Without this newline the first digest line would run on from the last key.
    if (!text.empty() && text.back() != '\n') {
        text += '\n';
    }
    for (const auto &file : files) {
        unsigned char au8Digest[EVP_MAX_MD_SIZE];
        unsigned int uDigest = 0;
        if (EVP_Digest(file.second.data(), file.second.size(), au8Digest, &uDigest, EVP_sha256(), nullptr) != 1) {
            return std::string();
        }
        text += "Sha256=" + Hex(au8Digest, uDigest) + " " + file.first + "\n";
    }
    EVP_MD_CTX *pCtx = EVP_MD_CTX_new();
    // A DER-encoded P-256 signature takes at most 72 bytes. uSig goes in as the capacity and comes
    // back as the length used.
    unsigned char au8Sig[256];
    size_t uSig = sizeof(au8Sig);
    const bool bOk = pCtx != nullptr && EVP_DigestSignInit(pCtx, nullptr, EVP_sha256(), nullptr, g_pKey) == 1 &&
                     EVP_DigestSign(pCtx, au8Sig, &uSig, reinterpret_cast<const unsigned char *>(text.data()),
                                    text.size()) == 1;
    EVP_MD_CTX_free(pCtx);
    return bOk ? text + "Signature=" + Hex(au8Sig, uSig) + "\n" : std::string();
}

}  // namespace zevfuzz
