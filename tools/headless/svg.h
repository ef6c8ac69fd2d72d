#pragma once
// A snapshot as an SVG picture: the 80x25 cells in the PC's sixteen colours
// with the border around them, box-drawing and block characters drawn as
// shapes so that frames join across cells, other glyphs as monospace text.
#include <string>

#include "console/virtual/virtual_platform.h"

namespace headless {

std::string snapshot_svg(const con::Snapshot& shot);

}  // namespace headless
