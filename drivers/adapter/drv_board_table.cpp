/*
 * The board table: one row per board type the program runs on. Row 3 is the
 * unit's own board, the one the simulated board reports.
 */
#include "board.h"
#include "drv_adapter.h"

#define PCA_NONE {0, 0xFFFF}
#define E2_NONE  {0, nullptr}

const DrvBoardCfg g_astDrvBoardCfg[DRV_BOARD_NUM] = {
    {"SMU02B-MB", "R100C1", 0, {1, 1, 1, 1, 4, 1, 1, 1},
     {PCA_NONE, PCA_NONE, PCA_NONE, PCA_NONE, PCA_NONE},
     {{0, "50"}, E2_NONE, E2_NONE, E2_NONE, E2_NONE, E2_NONE, E2_NONE, E2_NONE, E2_NONE}},
    {"SMU11A-MB", "R101C1", 1, {1, 1, 1, 1, 1, 1, 1, 1},
     {{4, 0x00FF}, PCA_NONE, PCA_NONE, PCA_NONE, PCA_NONE},
     {{0, "50"}, {1, "53"}, {1, "55"}, E2_NONE, E2_NONE, E2_NONE, E2_NONE, E2_NONE, E2_NONE}},
    {"SMU03L-MB", "R102C1", 2, {1, 1, 1, 1, 1, 1, 1, 1},
     {PCA_NONE, PCA_NONE, PCA_NONE, PCA_NONE, PCA_NONE},
     {{0, "50"}, E2_NONE, E2_NONE, E2_NONE, E2_NONE, E2_NONE, E2_NONE, E2_NONE, E2_NONE}},
    {BRD_BOARD_NAME, BRD_BOARD_VERSION_CODE, 3, {1, 1, 1, 1, 8, 1, 8, 1},
     {{7, 0x001F}, {0, 0xFF0F}, PCA_NONE, PCA_NONE, PCA_NONE},
     {{0, "50"}, {1, "55"}, {1, "56"}, {1, "53"}, {1, "50"}, E2_NONE, E2_NONE, E2_NONE, E2_NONE}},
    {"SMU22C-MB", "R104C1", 4, {1, 1, 1, 1, 1, 1, 1, 1},
     {{0, 0xF17F}, PCA_NONE, PCA_NONE, PCA_NONE, PCA_NONE},
     {{0, "50"}, E2_NONE, E2_NONE, E2_NONE, E2_NONE, E2_NONE, E2_NONE, E2_NONE, E2_NONE}},
    {"IOB05-CAN", "R105C1", 5, {1, 1, 1, 4, 1, 1, 2, 2},
     {{7, 0xFFFF}, PCA_NONE, PCA_NONE, PCA_NONE, PCA_NONE},
     {{0, "50"}, {1, "56"}, {1, "55"}, {1, "54"}, E2_NONE, E2_NONE, E2_NONE, E2_NONE, E2_NONE}},
    {"SMU06D-MB", "R106C1", 6, {1, 1, 1, 1, 1, 1, 1, 1},
     {{0, 0x7F7F}, {1, 0xE1FF}, {3, 0x07FF}, {7, 0x00FF}, {2, 0xFFFF}},
     {{0, "50"}, {1, "53"}, {1, "51"}, {1, "52"}, {1, "55"}, E2_NONE, E2_NONE, E2_NONE, E2_NONE}},
    {"SMU07E-MB", "R107C1", 7, {1, 1, 1, 1, 1, 1, 1, 1},
     {PCA_NONE, PCA_NONE, PCA_NONE, PCA_NONE, PCA_NONE},
     {{0, "50"}, {1, "53"}, E2_NONE, E2_NONE, E2_NONE, E2_NONE, E2_NONE, E2_NONE, E2_NONE}},
    {"SMU08F-MB", "R108C1", 8, {1, 1, 1, 1, 1, 1, 1, 1},
     {PCA_NONE, PCA_NONE, PCA_NONE, PCA_NONE, PCA_NONE},
     {{0, "50"}, {1, "53"}, {1, "57"}, {1, "51"}, {1, "55"}, {1, "52"}, {1, "56"}, {1, "50"}, {1, "54"}}},
    {"SMU09G-MB", "R109C1", 9, {1, 1, 1, 1, 1, 1, 1, 1},
     {PCA_NONE, PCA_NONE, PCA_NONE, PCA_NONE, PCA_NONE},
     {{0, "50"}, {1, "53"}, {1, "57"}, {1, "51"}, {1, "55"}, {1, "52"}, {1, "56"}, {1, "50"}, {1, "54"}}},
    {"SMU10H-HD", "R110C1", 10, {1, 1, 1, 1, 72, 72, 72, 1},
     {PCA_NONE, PCA_NONE, PCA_NONE, PCA_NONE, PCA_NONE},
     {{0, "50"}, {1, "50"}, {1, "51"}, {2, "50"}, {2, "51"}, E2_NONE, E2_NONE, E2_NONE, E2_NONE}},
};
