// Presents an emulated keyboard to a real Linux kernel through /dev/uhid: its vendor
// collections become hidraw nodes answered by the emulator, its keyboard interface
// an evdev keyboard whose keys the test presses.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "sim/EmulatedKeyboard.h"

namespace keltrane::sim {

// One UHID device per interface, so each gets its own hidraw node. The interface
// number travels in the physical path, "keltrane-emu-<n>/input<interface>", the
// form USB HID gives its interfaces; the host reads it back from there because
// hidapi reports no interface number for a device without a USB parent.
class UhidKeyboard {
 public:
  explicit UhidKeyboard(std::shared_ptr<EmulatedKeyboard> keyboard);
  ~UhidKeyboard();
  UhidKeyboard(const UhidKeyboard&) = delete;
  UhidKeyboard& operator=(const UhidKeyboard&) = delete;

  // Creates the devices (boot keyboard on interface 0, consumer control on 2, and
  // the command and light collections the keyboard's identity presents) and starts
  // answering the kernel.
  // False, with LastError set and nothing left behind, when /dev/uhid cannot be used.
  bool Plug();
  // Removes every device; their nodes disappear. Safe when not plugged.
  void Unplug();
  bool Plugged() const { return !m_devices.empty(); }

  // Plug, Unplug and the key calls come from one thread.

  // Presses or releases a key on the boot keyboard interface by its HID usage
  // (page 7; 0xE0..0xE7 are the modifiers). At most six other keys are held at once;
  // a seventh press fails. False when not plugged or the kernel refuses the report.
  bool PressKey(std::uint8_t usage);
  bool ReleaseKey(std::uint8_t usage);

  // Presses a consumer-control usage (page 0x0C, e.g. 0xE9 volume up) on interface 2,
  // or releases the one held; one usage is held at a time. False when not plugged.
  bool PressConsumer(std::uint16_t usage);
  bool ReleaseConsumer();

  // The physical path given to the device of an interface.
  std::string Phys(int interfaceNumber) const;
  const std::string& LastError() const { return m_error; }

 private:
  struct Device {
    int interfaceNumber = -1;
    int fd = -1;
  };
  bool Create(int interfaceNumber, const std::vector<std::uint8_t>& descriptor);
  void Run();
  void Serve(const Device& device);
  bool SendKeys();
  bool SendInput(int interfaceNumber, const std::uint8_t* data, std::size_t size);

  const std::shared_ptr<EmulatedKeyboard> m_keyboard;
  const int m_instance;
  std::vector<Device> m_devices;
  int m_stopFd = -1;
  std::thread m_thread;
  std::string m_error;

  std::mutex m_keysLock;  // guards the held keys and the boot report writes
  std::uint8_t m_modifiers = 0;
  std::vector<std::uint8_t> m_keys;
};

}  // namespace keltrane::sim
