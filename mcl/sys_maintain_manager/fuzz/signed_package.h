/*
 * Fuzz support of the package sources: a signing key of the run's own
 * (EC P-256, made in-process), its public half laid into bank 0 as the
 * unit's update key, and package descriptions signed with it, so that fuzzed
 * requests can reach what comes after the signed-package check.
 */
#ifndef SIGNED_PACKAGE_FUZZ_H
#define SIGNED_PACKAGE_FUZZ_H

#include <string>
#include <utility>
#include <vector>

namespace zevfuzz {

/* The key made and its public half written as bank 0's update key (IVRA_ROOT_DIR set to the
 * bank); false when that fails. */
bool MakeUpdateKey();
/* The config.txt of a package: its keys, a digest line for each of the other files (name,
 * content), the signature line. Empty without a key. */
std::string SignedConfig(const std::string &keys, const std::vector<std::pair<std::string, std::string>> &files);

}  // namespace zevfuzz

#endif
