// The library's compiled-in resources: the scroll-bar thumb images and the Open Sans Semibold font.
#pragma once

#include <cstddef>
#include <vector>

#include "lumoui/Types.h"

namespace LumoUI {

// PNG bytes of the thumb strips: 101 horizontal (22 x 20, 4 states stacked), 102 vertical
// (28 x 239, 4 states side by side). Drawn once with cairo and encoded. Null for another id.
const std::vector<BYTE>* BuiltinPng(UINT id);
// The embedded font file's bytes; size 0 when the build had no font file.
const BYTE* BuiltinFontData(size_t* size);

}  // namespace LumoUI
