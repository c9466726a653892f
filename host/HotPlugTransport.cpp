// The kernel's identity of a hidraw node, and the interface-number filling transport.
#include "host/HotPlugTransport.h"

#include <fstream>
#include <sstream>

namespace keltrane::host {
namespace {

constexpr std::string_view kDevPrefix = "/dev/";

std::string NodeName(const std::string& node) {
  if (node.rfind(kDevPrefix, 0) == 0) return node.substr(kDevPrefix.size());
  return node;
}

}  // namespace

std::optional<HidNodeIdentity> ReadHidrawIdentity(const std::string& node,
                                                  const std::string& sysfsRoot) {
  const std::string name = NodeName(node);
  // Only a plain node name may become part of the path.
  if (name.rfind("hidraw", 0) != 0 || name.find('/') != std::string::npos) return std::nullopt;
  std::ifstream file(sysfsRoot + "/class/hidraw/" + name + "/device/uevent");
  if (!file) return std::nullopt;
  std::ostringstream text;
  text << file.rdbuf();
  return IdentityFromHidUevent(text.str(), name);
}

HidrawInterfaceTransport::HidrawInterfaceTransport(std::unique_ptr<HidTransport> inner,
                                                   std::string sysfsRoot)
    : m_inner(std::move(inner)), m_sysfsRoot(std::move(sysfsRoot)) {}

std::vector<HidDeviceInfo> HidrawInterfaceTransport::Enumerate() {
  if (!m_inner) return {};
  std::vector<HidDeviceInfo> list = m_inner->Enumerate();
  for (HidDeviceInfo& info : list) {
    if (info.interfaceNumber >= 0 || info.path.rfind("/dev/hidraw", 0) != 0) continue;
    if (auto id = ReadHidrawIdentity(info.path, m_sysfsRoot)) info.interfaceNumber = id->interfaceNumber;
  }
  return list;
}

std::unique_ptr<HidHandle> HidrawInterfaceTransport::Open(const std::string& path) {
  return m_inner ? m_inner->Open(path) : nullptr;
}

}  // namespace keltrane::host
