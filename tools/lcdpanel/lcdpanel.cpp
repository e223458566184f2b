/*
 * lcdpanel: the simulated board's front panel for a person.
 *
 *   lcdpanel shot [--board DIR] [--scale N] FILE.png   the LCD as a PNG (128 x 48 x N, default 4)
 *   lcdpanel text [--board DIR]                        the LCD as 48 rows of '#' (dark) and '.'
 *   lcdpanel press [--board DIR] STROKE ...            queues key strokes
 *
 * The LCD is the board file sim/dev/lcd, one byte a pixel, rows top-down: 0
 * a dark pixel, any other value a light one. The PNG is 8-bit grey, dark
 * pixels 24 and light ones 232; while the backlight is off (sim/dev/lcd.state)
 * dark 16 and light 112. A stroke is keys joined by '+' (up, down, enter,
 * esc) with an optional ":READS" (reads of the key task it is held for,
 * default 1); each goes to sim/dev/key.strokes as the key device's
 * active-low byte and its reads. DIR defaults to ZEV_BOARD_ROOT.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <zlib.h>

#include "board.h"

namespace {

constexpr unsigned kWidth = 128;
constexpr unsigned kHeight = 48;
constexpr unsigned kMaxScale = 32;
constexpr unsigned kMaxReads = 100000;

int Usage()
{
    fprintf(stderr, "usage: lcdpanel shot [--board DIR] [--scale N] FILE.png\n"
                    "       lcdpanel text [--board DIR]\n"
                    "       lcdpanel press [--board DIR] STROKE ...   (STROKE: up|down|enter|esc joined by +, [:READS])\n");
    return 2;
}

bool ReadBoard(const char *pszPath, std::string *pOut)
{
    FILE *pFile = BRD_FOpen(pszPath, "rb");
    if (pFile == nullptr) {
        return false;
    }
    char acBuf[4096];
    size_t got = 0;
    while ((got = fread(acBuf, 1, sizeof(acBuf), pFile)) > 0) {
        pOut->append(acBuf, got);
    }
    fclose(pFile);
    return true;
}

bool ReadPicture(std::string *pPicture)
{
    if (!ReadBoard("/sim/dev/lcd", pPicture) || pPicture->size() != kWidth * kHeight) {
        fprintf(stderr, "lcdpanel: no 128 x 48 panel in sim/dev/lcd\n");
        return false;
    }
    return true;
}

bool BacklightOn()
{
    std::string state;
    unsigned uBacklight = 1;
    unsigned uContrast = 0;
    if (ReadBoard("/sim/dev/lcd.state", &state)) {
        (void)sscanf(state.c_str(), "backlight %u contrast %u", &uBacklight, &uContrast);
    }
    return uBacklight != 0;
}

void PutU32BE(std::string *pOut, unsigned long ulValue)
{
    for (int i = 3; i >= 0; --i) {
        pOut->push_back(static_cast<char>((ulValue >> (8 * i)) & 0xFF));
    }
}

void Chunk(std::string *pOut, const char *pszType, const std::string &data)
{
    PutU32BE(pOut, data.size());
    std::string body(pszType, 4);
    body += data;
    pOut->append(body);
    PutU32BE(pOut, crc32(0, reinterpret_cast<const Bytef *>(body.data()), static_cast<uInt>(body.size())));
}

int Shot(const std::string &file, unsigned uScale)
{
    std::string picture;
    if (!ReadPicture(&picture)) {
        return 1;
    }
    const bool bLit = BacklightOn();
    const unsigned char ucDark = bLit ? 24 : 16;
    const unsigned char ucLight = bLit ? 232 : 112;
    const unsigned uW = kWidth * uScale;
    const unsigned uH = kHeight * uScale;
    std::string raw;
    raw.reserve((uW + 1) * uH);
    for (unsigned y = 0; y < uH; ++y) {
        raw.push_back('\0');   /* filter: none */
        for (unsigned x = 0; x < uW; ++x) {
            const char c = picture[(y / uScale) * kWidth + x / uScale];
            raw.push_back(static_cast<char>((c == 0) ? ucDark : ucLight));
        }
    }
    uLongf ulPacked = compressBound(static_cast<uLong>(raw.size()));
    std::vector<Bytef> packed(ulPacked);
    if (compress2(packed.data(), &ulPacked, reinterpret_cast<const Bytef *>(raw.data()),
                  static_cast<uLong>(raw.size()), 9) != Z_OK) {
        fprintf(stderr, "lcdpanel: cannot compress the picture\n");
        return 1;
    }
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string head;
    PutU32BE(&head, uW);
    PutU32BE(&head, uH);
    head += std::string("\x08\x00\x00\x00\x00", 5);   /* 8 bits, grey, deflate, no filter, no interlace */
    Chunk(&png, "IHDR", head);
    Chunk(&png, "IDAT", std::string(reinterpret_cast<const char *>(packed.data()), ulPacked));
    Chunk(&png, "IEND", std::string());
    FILE *pOut = fopen(file.c_str(), "wb");
    if (pOut == nullptr) {
        fprintf(stderr, "lcdpanel: cannot write %s\n", file.c_str());
        return 1;
    }
    const bool bDone = fwrite(png.data(), 1, png.size(), pOut) == png.size();
    return (fclose(pOut) == 0 && bDone) ? 0 : 1;
}

int Text()
{
    std::string picture;
    if (!ReadPicture(&picture)) {
        return 1;
    }
    for (unsigned y = 0; y < kHeight; ++y) {
        std::string row;
        for (unsigned x = 0; x < kWidth; ++x) {
            row.push_back((picture[y * kWidth + x] == 0) ? '#' : '.');
        }
        printf("%s\n", row.c_str());
    }
    return 0;
}

/* A stroke as the key device's active-low byte and its reads; false for a wrong one. */
bool ParseStroke(const std::string &stroke, unsigned *puRaw, unsigned *puReads)
{
    std::string keys = stroke;
    *puReads = 1;
    const size_t uColon = stroke.find(':');
    if (uColon != std::string::npos) {
        keys = stroke.substr(0, uColon);
        const std::string reads = stroke.substr(uColon + 1);
        char *pszEnd = nullptr;
        const unsigned long ulReads = strtoul(reads.c_str(), &pszEnd, 10);
        if (reads.empty() || *pszEnd != '\0' || ulReads == 0 || ulReads > kMaxReads) {
            return false;
        }
        *puReads = static_cast<unsigned>(ulReads);
    }
    /* the key bits of the device: up bit 3, down bit 0, enter bit 1, esc bit 2, cleared while pressed */
    struct Key {
        const char *pszName;
        unsigned uBit;
    };
    static const Key kKeys[] = {{"up", 0x08}, {"down", 0x01}, {"enter", 0x02}, {"esc", 0x04}};
    unsigned uRaw = 0x0F;
    size_t uStart = 0;
    while (uStart <= keys.size()) {
        const size_t uPlus = keys.find('+', uStart);
        const std::string name = keys.substr(uStart, (uPlus == std::string::npos) ? std::string::npos : uPlus - uStart);
        bool bKnown = false;
        for (const Key &key : kKeys) {
            if (name == key.pszName) {
                uRaw &= ~key.uBit;
                bKnown = true;
            }
        }
        if (!bKnown) {
            return false;
        }
        if (uPlus == std::string::npos) {
            break;
        }
        uStart = uPlus + 1;
    }
    *puRaw = uRaw;
    return true;
}

int Press(const std::vector<std::string> &strokes)
{
    if (strokes.empty()) {
        return Usage();
    }
    std::string lines;
    for (const std::string &stroke : strokes) {
        unsigned uRaw = 0;
        unsigned uReads = 0;
        if (!ParseStroke(stroke, &uRaw, &uReads)) {
            fprintf(stderr, "lcdpanel: no stroke \"%s\"\n", stroke.c_str());
            return 2;
        }
        char acLine[32];
        snprintf(acLine, sizeof(acLine), "%02X %u\n", uRaw, uReads);
        lines += acLine;
    }
    int iFd = BRD_Open("/sim/dev/key.strokes", O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (iFd < 0 || flock(iFd, LOCK_EX) != 0) {
        fprintf(stderr, "lcdpanel: cannot queue the strokes in sim/dev/key.strokes\n");
        if (iFd >= 0) {
            close(iFd);
        }
        return 1;
    }
    const bool bDone = write(iFd, lines.data(), lines.size()) == static_cast<ssize_t>(lines.size());
    (void)flock(iFd, LOCK_UN);
    close(iFd);
    return bDone ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        return Usage();
    }
    const std::string command = argv[1];
    const char *pszBoard = getenv("ZEV_BOARD_ROOT");
    std::string board = (pszBoard != nullptr) ? pszBoard : "";
    unsigned uScale = 4;
    std::vector<std::string> rest;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--board" && i + 1 < argc) {
            board = argv[++i];
        } else if (arg == "--scale" && i + 1 < argc) {
            char *pszEnd = nullptr;
            const unsigned long ulScale = strtoul(argv[++i], &pszEnd, 10);
            if (*pszEnd != '\0' || ulScale == 0 || ulScale > kMaxScale) {
                return Usage();
            }
            uScale = static_cast<unsigned>(ulScale);
        } else {
            rest.push_back(arg);
        }
    }
    if (board.empty()) {
        fprintf(stderr, "lcdpanel: no board (--board DIR or ZEV_BOARD_ROOT)\n");
        return 2;
    }
    if (BRD_SetRoot(board.c_str()) != 0) {
        return 2;
    }
    if (command == "shot" && rest.size() == 1) {
        return Shot(rest[0], uScale);
    }
    if (command == "text" && rest.empty()) {
        return Text();
    }
    if (command == "press") {
        return Press(rest);
    }
    return Usage();
}
