// Software key actions on the virtual input device, macro playback and the
// main window's key action records.
#include "host/KeyActions.h"

#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <vector>

#include "base/Text.h"
#include "device/ShortcutTable.h"
#include "formats/KeyCodes.h"
#include "host/KeyUsage.h"
#include "model/KeyFunctionType.h"
#include "platform/KeyCodeTable.h"
#include "platform/Realtime.h"
#include "store/ProfileStore.h"

namespace keltrane::host {

namespace {

// The left Ctrl key: the generic Ctrl virtual key (17) has no HID usage.
constexpr int kVirtualKeyCtrl = 162;
constexpr int kVirtualKeyV = 86;

bool SleepFor(int ms, const std::function<bool()>& stopped) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  platform::SleepUntil(deadline, stopped);
  return !(stopped && stopped());
}

// Sets or clears the HID usage of a macro step: the media and program usages
// go to the consumer part, every other usage to the keyboard part.
void SetUsage(VHidev& device, int usage, bool pressed) {
  const int consumer = ConsumerUsageOfKeyValue(usage);
  if (consumer != 0) {
    device.SetConsumer(consumer, pressed);
  } else if (usage > 0 && usage < 256) {
    device.SetKey(usage, pressed);
  }
}

}  // namespace

int ConsumerUsageOfKeyValue(int value) {
  // ConsumerKeys() lists the usages in key value order, 232 first.
  const auto keys = ConsumerKeys();
  const int index = value - kFirstSpecialFunctionCode;
  if (index < 0 || index >= static_cast<int>(keys.size()) || value > kLastFunctionCode) return 0;
  return keys[static_cast<std::size_t>(index)].usage;
}

int MouseBitOfButtonValue(int value) {
  switch (value) {
    case 1:
      return 0;  // left
    case 2:
      return 2;  // middle
    case 3:
      return 1;  // right
    case 7:
      return 4;  // button 5
    case 8:
      return 3;  // button 4
    default:
      return -1;
  }
}

int MouseButtonOfStep(const MacroStep& step) {
  // The recorder names mouse steps after their button; a key (Backspace is
  // virtual key 8, like button 4's code) never carries these names.
  for (int xButton : {1, 2, 3, 8, 9}) {
    const platform::MouseButtonName button = platform::MouseButtonFromX(xButton);
    if (button.name == step.description && button.code == step.value) return button.code;
  }
  return 0;
}

bool PlayShortcut(VHidev& device, int value, const PauseFunction& pause) {
  const std::vector<ShortcutStep> steps = ShortcutTable::Steps(value);
  if (steps.empty()) return false;
  for (const ShortcutStep& step : steps) {
    device.SetKey(step.usage, !step.released);
    if (!pause(kShortcutPauseMs)) break;
  }
  device.ReleaseAll();
  return true;
}

std::vector<int> ModifierUsagesOf(int modifierBits) {
  // Left Ctrl, Shift, Alt and GUI of the keyboard page, in the order they are pressed.
  static constexpr std::pair<int, int> kModifiers[] = {
      {kModifierCtrl, 0xE0}, {kModifierShift, 0xE1}, {kModifierAlt, 0xE2}, {kModifierWin, 0xE3}};
  std::vector<int> usages;
  for (const auto& [bit, usage] : kModifiers)
    if (modifierBits & bit) usages.push_back(usage);
  return usages;
}

SoftwareKeyActions::SoftwareKeyActions(VHidev& device, MappingLookup lookup, MacroQueue queue, KeyActionPoster* poster,
                                       PauseFunction pause)
    : m_device(device),
      m_lookup(std::move(lookup)),
      m_queue(std::move(queue)),
      m_poster(poster),
      m_pause(std::move(pause)) {}

bool SoftwareKeyActions::Pause(int ms, unsigned generation) {
  const auto stopped = [this, generation] { return m_generation.load() != generation; };
  if (m_pause) return m_pause(ms) && !stopped();
  return SleepFor(ms, stopped);
}

int SoftwareKeyActions::OnFilterKey(std::uint8_t /*flags*/, std::uint16_t keyCode, int pressed) {
  KeyMapping mapping;
  if (!m_lookup || !m_lookup(keyCode, &mapping)) return 0;
  const bool down = pressed != 0;
  const int value = mapping.macroValue;
  switch (static_cast<KeyFunctionType>(mapping.macroType)) {
    case KeyFunctionType::Key:
      if (!m_device.FindVirtualDevice()) return 0;
      if (value >= 0 && value < kFirstSpecialFunctionCode) {
        // A key combination: its modifiers go down before the key and up after it, in reverse order. The key
        // stays down as long as the mapped key, so the system repeats it as it repeats the key itself.
        const std::vector<int> modifiers = ModifierUsagesOf(mapping.macroValue2);
        if (down) {
          for (int usage : modifiers) m_device.SetKey(usage, true);
          m_device.SetKey(value, true);
        } else {
          m_device.SetKey(value, false);
          for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it) m_device.SetKey(*it, false);
        }
      } else if (const int usage = ConsumerUsageOfKeyValue(value); usage != 0) {
        m_device.SetConsumer(usage, down);
      }
      return 0;
    case KeyFunctionType::MouseButton: {
      const int bit = MouseBitOfButtonValue(value);
      if (bit >= 0 && m_device.FindVirtualDevice()) m_device.SetMouseButton(bit, down);
      return 0;
    }
    case KeyFunctionType::Shortcut:
      if (down && m_device.FindVirtualDevice()) {
        const unsigned generation = m_generation.load();
        PlayShortcut(m_device, value, [this, generation](int ms) { return Pause(ms, generation); });
      }
      return 0;
    case KeyFunctionType::Macro:
      if (down && m_queue) m_queue(value);
      return 0;
    case KeyFunctionType::StartProgram:
    case KeyFunctionType::OpenAddress:
    case KeyFunctionType::TypeText:
    case KeyFunctionType::SwitchProfile:
      if (down && m_poster) m_poster->PostKeyAction(value);
      return 0;
    default:
      return 0;
  }
}

bool SoftwareKeyActions::PlayMacro(ProfileStore& store, int macroId) {
  const unsigned generation = m_generation.load();
  if (!m_device.FindVirtualDevice()) return false;
  m_device.ReleaseAll();
  MacroRecord macro;
  if (!store.GetMacro(macroId, macro)) return false;
  std::vector<MacroStep> steps;
  store.ListMacroSteps(macroId, steps);
  // Without a step to play, repeating would only write releases, as often as
  // the stored count says (a damaged row may say millions).
  const bool playable = std::any_of(steps.begin(), steps.end(), [](const MacroStep& step) {
    return step.type == kStepTypeKeyPressed || step.type == kStepTypeKeyReleased;
  });
  if (!playable) return true;
  for (int round = 0; round < macro.playTimes; ++round) {
    if (m_generation.load() != generation) return false;
    for (const MacroStep& step : steps) {
      if (step.type != kStepTypeKeyPressed && step.type != kStepTypeKeyReleased) continue;
      const bool pressed = step.type == kStepTypeKeyPressed;
      if (const int button = MouseButtonOfStep(step); button != 0) {
        m_device.SetMouseButton(MouseBitOfButtonValue(button), pressed);
      } else {
        SetUsage(m_device, VirtualKeyToHidUsage(step.value), pressed);
      }
      if (!Pause(std::max(step.delayTime, kMinimumMacroStepMs), generation)) {
        m_device.ReleaseAll();
        return false;
      }
    }
    m_device.ReleaseAll();
  }
  return true;
}

void SoftwareKeyActions::StopPlayback() { m_generation.fetch_add(1); }

std::string WebAddressOf(const std::string& typed) {
  if (typed.empty()) return {};
  // A scheme is letters, digits, '+', '-' and '.' after a first letter, then "://".
  const std::size_t colon = typed.find("://");
  bool hasScheme = colon != std::string::npos && colon > 0 && std::isalpha(static_cast<unsigned char>(typed[0]));
  for (std::size_t i = 0; hasScheme && i < colon; ++i) {
    const unsigned char c = static_cast<unsigned char>(typed[i]);
    hasScheme = std::isalnum(c) || c == '+' || c == '-' || c == '.';
  }
  if (hasScheme) {
    // Only web pages: a stored or imported file:, javascript: or other address opens nothing.
    std::string scheme = typed.substr(0, colon);
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return scheme == "http" || scheme == "https" ? typed : std::string();
  }
  const std::string host = typed.find("www.") == std::string::npos ? "www." + typed : typed;
  return "https://" + host;
}

void RunKeyAction(const KeyActionData& data, KeyActionRunner& runner) {
  switch (static_cast<KeyFunctionType>(data.type)) {
    case KeyFunctionType::StartProgram:
      if (!data.parameter.empty()) runner.StartProgram(data.parameter);
      return;
    case KeyFunctionType::OpenAddress:
      if (const std::string address = WebAddressOf(data.description); !address.empty()) runner.OpenAddress(address);
      return;
    case KeyFunctionType::TypeText:
      if (!data.description.empty()) runner.PasteText(data.description);
      return;
    case KeyFunctionType::SwitchProfile:
      runner.SwitchProfile(text::ParseDecimal(data.parameter));
      return;
    default:
      return;
  }
}

bool RunKeyActionRecord(ProfileStore& store, int actionId, KeyActionRunner& runner) {
  KeyActionData data;
  if (!store.GetKeyActionData(actionId, data)) return false;
  RunKeyAction(data, runner);
  return true;
}

std::string ProgramPathOf(const std::string& typed) {
  const std::string name = text::TrimSpace(typed);
  if (name.empty()) return {};
  if (name.find('/') == std::string::npos) {
    gchar* found = g_find_program_in_path(name.c_str());
    if (!found) return {};
    std::string path = found;
    g_free(found);
    return path;
  }
  // A path is taken as it is only when absolute: a relative one would depend on where the program was started.
  if (name[0] != '/') return {};
  struct stat info {};
  if (stat(name.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || access(name.c_str(), X_OK) != 0) return {};
  return name;
}

bool StartProgramWithoutShell(const std::string& path) {
  if (path.empty()) return false;
  gchar* argv[] = {const_cast<gchar*>(path.c_str()), nullptr};
  // Without G_SPAWN_DO_NOT_REAP_CHILD the child is started through an
  // intermediate process, so no zombie is left behind.
  GError* error = nullptr;
  const gboolean started =
      g_spawn_async(nullptr, argv, nullptr, G_SPAWN_STDIN_FROM_DEV_NULL, nullptr, nullptr, nullptr, &error);
  if (error) g_error_free(error);
  return started != FALSE;
}

void PasteTextThroughClipboard(const std::string& text, ClipboardText& clipboard, VHidev& device,
                               const PauseFunction& pause) {
  if (text.empty()) return;
  std::string previous;
  const bool hadText = clipboard.Get(&previous);
  clipboard.Set(text);
  if (device.FindVirtualDevice()) {
    const int ctrl = VirtualKeyToHidUsage(kVirtualKeyCtrl);
    const int v = VirtualKeyToHidUsage(kVirtualKeyV);
    device.SetKey(ctrl, true);
    device.SetKey(v, true);
    pause(kPasteHoldMs);
    device.SetKey(v, false);
    device.SetKey(ctrl, false);
    // The target program fetches the text after it sees Ctrl+V; give it the
    // same time before the earlier content comes back.
    pause(kPasteHoldMs);
  }
  if (hadText) {
    clipboard.Set(previous);
  } else {
    clipboard.Clear();
  }
}

}  // namespace keltrane::host
