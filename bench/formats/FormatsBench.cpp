// Prints the time of loading the full-size layout (file, parse, maps, matrix,
// key items; no database switch) and of exporting and importing a profile with
// 100 mappings and 10 macros of 100 steps.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "formats/KeyboardLayout.h"
#include "formats/ProfileFiles.h"
#include "store/ProfileStore.h"

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Counts what a keyboard view receives, as the toolkit's control would store it.
class CountingView : public keltrane::LayoutKeyboardView {
 public:
  void ClearItem() override { keys = 0; }
  void SetRect(const keltrane::LayoutRect&) override {}
  void SetKeyboardImage(const std::string&) override {}
  void SetWidthAndHeight(int, int) override {}
  void AddKeyItem(const std::string&, const std::string&, std::uint32_t, const keltrane::LayoutRect&,
                  const std::string&) override {
    ++keys;
  }
  int keys = 0;
};

class ThreeViews : public keltrane::LayoutTarget {
 public:
  keltrane::LayoutKeyboardView* KeyboardView(int bit) override {
    return bit == keltrane::kFeatureCustomKeys ? &a : bit == keltrane::kFeatureLighting ? &b : &c;
  }
  CountingView a, b, c;
};

void Summary(const char* what, std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  std::printf("%-44s median %8.3f ms  min %8.3f ms  max %8.3f ms  (%zu runs)\n", what, samples[samples.size() / 2],
              samples.front(), samples.back(), samples.size());
}

}  // namespace

int main() {
  const std::string layoutFile = std::string(KELTRANE_DATA_DIR) + "/layouts/k7pro.xml";
  std::vector<double> loads;
  int keys = 0;
  for (int i = 0; i < 200; ++i) {
    ThreeViews views;
    keltrane::KeyboardLayout layout;
    const auto start = Clock::now();
    if (!layout.LoadFile(layoutFile, &views)) {
      std::printf("cannot load %s\n", layoutFile.c_str());
      return 1;
    }
    loads.push_back(Milliseconds(Clock::now() - start));
    keys = views.a.keys;
  }
  std::printf("full-size layout: %d keys\n", keys);
  Summary("load full-size layout (3 views)", loads);

  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("keltrane-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::vector<double> exports;
  std::vector<double> imports;
  for (int run = 0; run < 5; ++run) {
    keltrane::ProfileStore source;
    keltrane::ProfileStore target;
    source.OpenOrCreate((dir / ("source" + std::to_string(run) + ".db")).string());
    target.OpenOrCreate((dir / ("target" + std::to_string(run) + ".db")).string());
    keltrane::ProfileRecord profile;
    profile.name = "Bench";
    const int profileId = source.AddProfile(profile);
    std::vector<int> macroIds;
    for (int m = 0; m < 10; ++m) {
      keltrane::MacroRecord macro;
      macro.name = "Macro " + std::to_string(m);
      macro.playTimes = 1;
      const int id = source.AddMacro(macro);
      macroIds.push_back(id);
      std::vector<keltrane::MacroStep> steps;
      for (int s = 0; s < 100; ++s) {
        keltrane::MacroStep step;
        step.macroId = id;
        step.type = s % 2 ? keltrane::kStepTypeKeyReleased : keltrane::kStepTypeKeyPressed;
        step.recordIndex = s;
        step.value = 65 + s % 26;
        step.delayTime = 20;
        step.description = "A";
        steps.push_back(step);
      }
      source.AddMacroSteps(steps);
    }
    for (int k = 0; k < 100; ++k) {
      keltrane::KeyMapping mapping;
      mapping.profile = profileId;
      mapping.keyCode = 4 + k;
      if (k < 10) {
        mapping.macroType = 3;
        mapping.macroValue = macroIds[k];
        mapping.macroDesc = "Macro";
      } else {
        mapping.macroType = 2;
        mapping.macroValue = 4 + (k * 7) % 97;
        mapping.macroDesc = "Key";
      }
      source.SaveKeyMapping(mapping);
    }
    const std::string file = (dir / ("bench" + std::to_string(run) + ".xml")).string();
    auto start = Clock::now();
    keltrane::ProfileFiles(source).ExportProfile(profileId, "Bench", file);
    exports.push_back(Milliseconds(Clock::now() - start));
    start = Clock::now();
    const keltrane::ImportResult result = keltrane::ProfileFiles(target).ImportProfile(file, nullptr);
    imports.push_back(Milliseconds(Clock::now() - start));
    if (result.mappingsSaved != 100 || result.macrosCreated != 10) {
      std::printf("import incomplete: %d mappings, %d macros\n", result.mappingsSaved, result.macrosCreated);
    }
  }
  std::printf("profile: 100 mappings, 10 macros x 100 steps, file %lld bytes\n",
              static_cast<long long>(fs::file_size(dir / "bench0.xml")));
  Summary("export profile", exports);
  Summary("import profile (into an empty database)", imports);
  fs::remove_all(dir);
  return 0;
}
