#include "app/LightRules.h"

namespace keltrane {

namespace {

// Where each area's index lives: the field (0 speed, 1 direction, 2 colorindex) and the shift.
struct AreaField {
  int field;
  int shift;
};
constexpr AreaField kAreaFields[kLightAreas] = {{0, 0}, {1, 0}, {1, 4}, {2, 0}, {2, 4}, {0, 4}};

int& FieldOf(LightSetting& row, int field) {
  return field == 0 ? row.speed : field == 1 ? row.direction : row.colorIndex;
}

}  // namespace

int AreaIndex(const LightSetting& row, int area) {
  if (area < 0 || area >= kLightAreas) return 0;
  LightSetting copy = row;
  const int index = (FieldOf(copy, kAreaFields[area].field) >> kAreaFields[area].shift) & 0xF;
  return index <= 6 ? index : 0;
}

void SetAreaIndex(LightSetting& row, int area, int index) {
  if (area < 0 || area >= kLightAreas) return;
  if (index < 0 || index > 6) index = 0;
  int& field = FieldOf(row, kAreaFields[area].field);
  const int shift = kAreaFields[area].shift;
  field = (field & ~(0xF << shift)) | (index << shift);
}

bool StoreLightRow(ProfileStore& store, const LightSetting& row) {
  if (!store.UpdateLightSetting(kGlobalProfile, row.mode, row)) return false;
  LightSetting stored;
  return store.GetLightSetting(kGlobalProfile, row.mode, stored) && stored.brightness == row.brightness &&
         stored.speed == row.speed && stored.direction == row.direction && stored.colorful == row.colorful &&
         stored.colorIndex == row.colorIndex && stored.colorValue == row.colorValue && stored.reserved == row.reserved;
}

bool ModeChoiceWritesLighting(int flags) {
  return !((flags & (lightbit::kMusic | lightbit::kScreen)) && !(flags & lightbit::kPerKey));
}

}  // namespace keltrane
