// How keyboard usages, consumer usages and the filter's table key codes map to
// evdev key codes.
#pragma once

#include <span>

namespace keltrane::host {

// The key code the filter's key table uses for evdev key `evdevCode` (the
// stored key code: the HID usage of the key's virtual key); 0 when none.
int TableKeyCodeOfEvdev(int evdevCode);

// The evdev key that produces keyboard usage `usage` (0..255); 0 when none.
int EvdevOfKeyboardUsage(int usage);

// The evdev key of a consumer-page usage the program sends; 0 when none.
int EvdevOfConsumerUsage(int usage);

// A consumer-page usage the program sends and the evdev key it becomes.
struct ConsumerKey {
  int usage;
  int evdev;
};

// Every consumer usage the program sends, with its evdev key.
std::span<const ConsumerKey> ConsumerKeys();

}  // namespace keltrane::host
