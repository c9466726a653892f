// The keyboard layout's own name of a key, as the key-name rules start from it.
#pragma once

#include <string>

namespace keltrane::platform {

// Names keys by their Windows virtual-key number under the current keyboard
// layout. The real backend asks xkbcommon (XkbKeyNames); tests use a table.
class KeyNameSource {
 public:
  virtual ~KeyNameSource() = default;

  // The layout's name of virtual key `virtualKey` (UTF-8, at most 260 code
  // points); empty when the key is unknown or the layout gives no name.
  virtual std::string KeyName(int virtualKey) const = 0;
};

}  // namespace keltrane::platform
