/*
 * Defines the program's one model and the 31 ISO band centre frequencies, 20 to 20000, used as
 * defaults.
 */
#include "model/model.h"

namespace kestra {

Model g_model;

const std::array<int, BAND_COUNT> ISO_BAND_FREQS = {
    20,   25,   32,   40,   50,   63,   80,   100,  125,   160,   200,   250,   315,   400,   500,  630,
    800,  1000, 1250, 1600, 2000, 2500, 3150, 4000, 5000,  6300,  8000,  10000, 12500, 16000, 20000};

}  // namespace kestra
