// The options of `wrp correct` that reproduce a correction: what the gallery
// prints under each panel and on standard error.
#pragma once

#include <string>
#include <vector>

#include "corrector.h"

namespace wrp_cli {

// One word group ("--tilt 40") per option, from the parameter table: the
// target first, then every parameter given that the target reads, in table
// order, then the output size.
std::vector<std::string> correctOptionWords(const Target& target, const CorrectionParams& params,
                                            Size outSize);

}  // namespace wrp_cli
