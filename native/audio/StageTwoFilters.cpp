#include "audio/StageTwoFilters.h"

namespace zr {

// How the taps were made. The first four taps of each filter are fixed
// values; the other 46 (23 for 96 kHz, see below) were designed to the
// response the capture expects, by least squares on the magnitude:
//
// - Target (44.1 and 48 kHz), in dB, straight lines on a log-frequency axis
//   between these points (Hz, dB): (10, -24) (50, -13) (100, -7) (250, 0)
//   (1000, 12) (2500, 20) (5000, 24) (7500, 20) (10000, 14) (13000, 9)
//   (15000, 6) (17500, 9) (20000, 11) and flat above. So: -12 to -14 dB at
//   50 Hz, 0 dB near 250 Hz, +24 dB at 5 kHz, +14 dB at 10 kHz, a dip near
//   15 kHz.
// - Target (96 kHz): (10, 0) (50, 0) (100, 1.5) (250, 6) (1000, 18)
//   (2500, 26) (5000, 30) (7500, 26) (10000, 20) (13000, 15) (15000, 12)
//   (17500, 15) (20000, 17) (24000, 17) (30000, 8) (40000, 0) and flat
//   above: about 0 dB at 50 Hz and +30 dB at 5 kHz. Its even taps 0, 2, ...,
//   48 are the 48 kHz filter's taps 0 to 24 (that filter at twice the rate),
//   its taps 1 and 3 are fixed too, and only the 23 odd taps from 5 on were
//   designed. 50 taps at 96 kHz last 0.5 ms, too short to shape the bass,
//   which stays near 0 dB.
// - Fit: 600 frequencies spaced evenly on a log axis from 20 Hz to just
//   below Nyquist; the error at each is weighted by 1 / target magnitude (so
//   that it counts in relative terms, about like decibels) times
//   1 + 4 exp(-((log2(f / p)) / 0.15)^2 / 2) summed over p = 50, 250, 5000
//   and 10000 Hz (the four described points count five times more).
// - Method: iterative phase update. Starting from the minimum phase of the
//   target, each round solves the weighted complex least-squares problem for
//   the free taps against target magnitude times the current phase (fixed
//   taps moved to the right-hand side), then takes the new filter's phase;
//   300 rounds. Taps are rounded to 7 significant digits.
//
// Resulting response (dB at 50 Hz / 250 Hz / 5 kHz / 10 kHz / 15 kHz):
//   44.1 kHz: -13.0 / +0.2 / +24.1 / +14.3 / +5.7 (15 kHz is the dip's floor)
//   48 kHz:   -13.0 / +0.2 / +24.0 / +14.1 / +6.3
//   96 kHz:    +0.1 / +6.0 / +29.4 / +20.4 / +11.8
// The filter tests check these figures.

namespace {

constexpr float kFilter44100[kStageTwoFilterTaps] = {
    2.36821f, 3.57428f, 3.09571f, -0.392399f, -3.116979f, -2.016762f,
    -3.733439f, -1.481643f, 0.1021136f, 1.10041f, 0.5131566f, -0.3770608f,
    -0.5770134f, -0.001760989f, 1.137343f, 0.5446748f, -0.03160993f, -0.9790591f,
    -0.1169057f, 0.2024986f, 0.804017f, -0.2296584f, -0.3526087f, -0.584851f,
    0.4324126f, 0.3061122f, 0.3107263f, -0.484052f, -0.1320359f, -0.01323714f,
    0.500944f, -0.06847367f, -0.2169699f, -0.4442393f, 0.198901f, 0.3091582f,
    0.3513187f, -0.2541588f, -0.2536919f, -0.1598501f, 0.3105515f, 0.1735972f,
    0.004631419f, -0.3044522f, -0.07820807f, 0.0853554f, 0.293001f, 0.06557957f,
    -0.04959258f, -0.2515375f
};

constexpr float kFilter48000[kStageTwoFilterTaps] = {
    2.369809f, 3.532199f, 3.386006f, 0.5711528f, -3.941861f, -2.285204f,
    -2.907934f, -1.490022f, -0.3125195f, 0.2061551f, 0.2090716f, -0.2035254f,
    0.2317491f, -0.08128588f, 0.5247236f, 0.1302089f, 0.4598787f, -0.2182233f,
    0.1009846f, -0.335309f, 0.1828066f, -0.1818278f, 0.2468733f, -0.193892f,
    0.1210387f, -0.2370721f, 0.1444972f, -0.1066718f, 0.2097277f, -0.05162645f,
    0.1598691f, -0.1197559f, 0.07166157f, -0.1504026f, 0.02890401f, -0.1310613f,
    0.06963179f, -0.04507606f, 0.1353842f, 0.02794807f, 0.1295387f, -0.01467118f,
    0.04866179f, -0.07443717f, 0.001328403f, -0.07429054f, 0.01201355f, -0.05421207f,
    0.01587555f, -0.03083558f
};

constexpr float kFilter96000[kStageTwoFilterTaps] = {
    2.369809f, 3.144882f, 3.532199f, 3.684799f, 3.386006f, 2.354442f,
    0.5711528f, -1.347626f, -3.941861f, -3.461354f, -2.285204f, -2.153211f,
    -2.907934f, -2.585566f, -1.490022f, -0.3047369f, -0.3125195f, 0.2219965f,
    0.2061551f, 0.1642593f, 0.2090716f, 0.01716391f, -0.2035254f, 0.4484381f,
    0.2317491f, -0.1993562f, -0.08128588f, 0.4721529f, 0.5247236f, 0.1156663f,
    0.1302089f, 0.7988271f, 0.4598787f, -0.462259f, -0.2182233f, 0.4932988f,
    0.1009846f, -0.682637f, -0.335309f, 0.5485295f, 0.1828066f, -0.544463f,
    -0.1818278f, 0.4148853f, 0.2468733f, -0.3541825f, -0.193892f, 0.3372745f,
    0.1210387f, -0.2917533f
};

}  // namespace

std::span<const float> stageTwoInputFilter(float sampleRate) {
  if (sampleRate == 44100.0f) return kFilter44100;
  if (sampleRate == 48000.0f) return kFilter48000;
  if (sampleRate == 96000.0f) return kFilter96000;
  return {};
}

}  // namespace zr
