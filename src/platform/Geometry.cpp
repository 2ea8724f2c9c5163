// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Geometry.h"

#include <algorithm>
#include <cmath>

namespace tavro::platform {

namespace {
// Measures colour contrast by undoing the sRGB curve per channel, weighting the channels into a
// luminance and comparing two of them, then uses that to replace hard-to-read text colours.
double Linear(int channel) {
  const double c = channel / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double Luminance(Color c) {
  return 0.2126 * Linear(RedOf(c)) + 0.7152 * Linear(GreenOf(c)) + 0.0722 * Linear(BlueOf(c));
}
constexpr double kReadable = 4.5;
}  // namespace

double ContrastRatio(Color a, Color b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Color ReadableTextColor(Color text, Color back) {
  // Grey 0x777777 on white reaches about 4.48, just too little, so black (21) replaces it.
  if (ContrastRatio(text, back) >= kReadable) return text;
  constexpr Color kBlack = Rgb(0, 0, 0), kWhite = Rgb(255, 255, 255);
  return ContrastRatio(kBlack, back) >= ContrastRatio(kWhite, back) ? kBlack : kWhite;
}

}  // namespace tavro::platform
