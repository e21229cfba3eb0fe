// The library's only output: one line on standard output per corrected frame.
#pragma once

namespace wrp {

void announceCorrectedFrame();

}  // namespace wrp
