// The live lighting engines as the main window runs them: the music visualizer or the music level and the screen
// colour sync, switched on and off by the light page, and read by the device worker's live lighting frame.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "lighting/AudioCapture.h"
#include "lighting/LevelReporter.h"
#include "lighting/ScreenLight.h"
#include "lighting/Visualizer.h"

namespace keltrane::lighting {

// What the light page tells the engines. The main window answers from its
// current tab and the current lighting mode; any thread may ask.
class LightPageState {
 public:
  virtual ~LightPageState() = default;
  // True while the light page is the page shown.
  virtual bool LightPageShown() = 0;
  // The light flags (config_func) of the current lighting mode: 0x200 music, 0x400 screen.
  virtual int LightFlags() = 0;
};

struct LiveLightingOptions {
  std::string audioServer;  // PulseAudio server; empty: the default one
  std::string display;      // X display of the screen sync; empty: $DISPLAY
  // Where the screen sync reads the screen: the X11 root window, or the screen cast portal in a Wayland session.
  platform::ScreenBackend screen = platform::ScreenBackend::kXShm;
  std::string portalBus;     // the portal's D-Bus address; empty: the session bus
  std::string settingsName;  // device name of the settings file that keeps the portal's restore token
  int audioPeriodMs = 33;
  // The scheduling calls of the capture thread; null uses the system's.
  platform::SchedulingCalls* scheduling = nullptr;
};

class LiveLighting : public MusicLevelTarget {
 public:
  // `sendLevel` takes each music level of a command set B keyboard to the
  // keyboard (the keyboard operations' music level); it runs on the capture thread.
  LiveLighting(LightPageState& page, std::function<void(int level)> sendLevel, LiveLightingOptions options = {});
  ~LiveLighting() override;  // stops every thread
  LiveLighting(const LiveLighting&) = delete;
  LiveLighting& operator=(const LiveLighting&) = delete;

  // Takes the connected keyboard's key matrix and command set, and starts the
  // render and screen threads, which idle until Refresh enables them. A matrix
  // without rows or columns starts nothing. Window thread.
  void Start(int matrixRows, int matrixColumns, bool levelReporting);

  // Re-reads the page state: the visualizer (set A) or the music level (set B)
  // runs while the page is shown with the music flag, the screen sync while it is
  // shown with the screen flag. The audio capture runs only while music is
  // wanted, so nothing records the computer's sound otherwise. Call it when the
  // tab, the lighting mode or the keyboard changes. Window thread.
  void Refresh();

  // Stops the capture and both threads (the next Start starts them again).
  void Stop();

  // The milliseconds between two reads of the audio capture (the music level's report interval). A running
  // capture is restarted with the new period; a period of 0 or less is ignored. Window thread.
  void SetAudioPeriod(int periodMs);
  // The period the next capture reads at; any thread.
  int AudioPeriod() const;

  // The live colour (0x00BBGGRR) of a matrix place: from the screen grid when
  // `screen`, else from the visualizer's current image; 0 outside the matrix or
  // before Start. Any thread (the worker's live lighting frame).
  std::uint32_t LiveColour(int row, int column, bool screen) const;

  // The engines, for the light page's settings (look, spectrum settings, gain).
  Visualizer& Spectrum() { return m_visualizer; }
  LevelReporter& Levels() { return m_levels; }
  ScreenLight& Screen() { return m_screen; }

  // Whether an audio capture is open now (it may have ended quietly when there
  // is no sound server).
  bool CaptureOpen() const;

  // MusicLevelTarget: asked for every captured block of a set B keyboard.
  bool MusicWanted() override;
  void SendMusicLevel(int level) override;

 private:
  bool MusicShown();

  LightPageState& m_page;
  const std::function<void(int)> m_sendLevel;
  const LiveLightingOptions m_options;

  Visualizer m_visualizer;
  SpectrumFeed m_feed{m_visualizer};
  LevelReporter m_levels{*this};
  ScreenLight m_screen;

  mutable std::mutex m_mutex;  // guards the fields below
  SamplingMap m_map;
  int m_rows = 0;
  int m_columns = 0;
  bool m_levelReporting = false;
  int m_periodMs;
  std::unique_ptr<AudioCapture> m_capture;  // made and ended on the window thread only
};

}  // namespace keltrane::lighting
