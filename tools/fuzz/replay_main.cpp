/*
 * Seed replay for a fuzz target in the ordinary test build: runs the target's
 * entry once over every file given (or every file of every folder given), so
 * a target that stops building or a seed that crashes fails the suite. The
 * clang build of ./zev fuzz links libFuzzer's own main instead.
 */
#include <dirent.h>
#include <stdio.h>
#include <sys/stat.h>

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *pData, size_t uSize);
extern "C" int LLVMFuzzerInitialize(int *piArgc, char ***pppArgv) __attribute__((weak));

static bool ReadWhole(const std::string &path, std::vector<unsigned char> *pBytes)
{
    FILE *pFile = fopen(path.c_str(), "rb");
    if (pFile == nullptr) {
        return false;
    }
    unsigned char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), pFile)) > 0) {
        pBytes->insert(pBytes->end(), buf, buf + n);
    }
    bool bOk = ferror(pFile) == 0;
    fclose(pFile);
    return bOk;
}

static int RunOne(const std::string &path, unsigned *puCount)
{
    std::vector<unsigned char> bytes;
    if (!ReadWhole(path, &bytes)) {
        fprintf(stderr, "cannot read %s\n", path.c_str());
        return 1;
    }
    /* A copy of exactly the file's size, so a read past the end is seen by ASan. */
    unsigned char *pCopy = new unsigned char[bytes.empty() ? 1 : bytes.size()];
    for (size_t i = 0; i < bytes.size(); ++i) {
        pCopy[i] = bytes[i];
    }
    LLVMFuzzerTestOneInput(pCopy, bytes.size());
    delete[] pCopy;
    ++*puCount;
    return 0;
}

int main(int argc, char **argv)
{
    if (LLVMFuzzerInitialize != nullptr) {
        LLVMFuzzerInitialize(&argc, &argv);
    }
    unsigned uCount = 0;
    int iStatus = 0;
    for (int i = 1; i < argc; ++i) {
        struct stat st;
        if (stat(argv[i], &st) != 0) {
            fprintf(stderr, "no such seed or folder: %s\n", argv[i]);
            iStatus = 1;
            continue;
        }
        if (!S_ISDIR(st.st_mode)) {
            iStatus |= RunOne(argv[i], &uCount);
            continue;
        }
        DIR *pDir = opendir(argv[i]);
        if (pDir == nullptr) {
            iStatus = 1;
            continue;
        }
        std::vector<std::string> names;
        while (struct dirent *pEnt = readdir(pDir)) {
            if (pEnt->d_name[0] != '.') {
                names.push_back(std::string(argv[i]) + "/" + pEnt->d_name);
            }
        }
        closedir(pDir);
        for (const std::string &name : names) {
            iStatus |= RunOne(name, &uCount);
        }
    }
    if (uCount == 0) {
        fprintf(stderr, "no seeds replayed\n");
        return 1;
    }
    printf("replayed %u seeds\n", uCount);
    return iStatus;
}
