// The rules of a light mode's stored settings that the light page and the command line share.
#pragma once

#include "model/LightModeBits.h"
#include "model/Records.h"
#include "store/ProfileStore.h"

namespace keltrane {

// The zones mode's areas.
inline constexpr int kLightAreas = 6;

// Area k (0–5) of a zones mode keeps its colour index (0–6) in one four-bit field of the row: areas 1 and 6 in the
// low and high bits of speed, 2 and 3 of direction, 4 and 5 of colorindex. AreaIndex reads it; SetAreaIndex writes
// it (an index outside 0–6 is stored as 0).
int AreaIndex(const LightSetting& row, int area);
void SetAreaIndex(LightSetting& row, int area, int index);

// Stores `row` in the lighting rows of profile 1 and reads it back: true only when the store kept every setting
// as given (the light page and the command line store a mode's settings through it).
bool StoreLightRow(ProfileStore& store, const LightSetting& row);

// Whether choosing a mode of bit set `flags` sends a lighting task: the music and screen modes (but not the
// per-key mode) are lit by the live lighting instead.
bool ModeChoiceWritesLighting(int flags);

}  // namespace keltrane
