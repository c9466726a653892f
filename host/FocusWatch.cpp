// The focus watch of each session backend.
#include "host/FocusWatch.h"

#include "host/ActiveWindowWatch.h"
#include "host/WaylandToplevelWatch.h"

namespace keltrane::host {

std::unique_ptr<FocusWatch> MakeFocusWatch(platform::FocusBackend backend) {
  if (backend == platform::FocusBackend::kWaylandToplevel) return std::make_unique<WaylandToplevelWatch>();
  return std::make_unique<ActiveWindowWatch>();
}

}  // namespace keltrane::host
