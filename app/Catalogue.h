// The device catalogue (config.xml): keyboard models, their USB identities and
// the software's name, version and addresses.
#pragma once

#include <string>
#include <vector>

#include "model/CatalogueEntry.h"

namespace keltrane {

struct SoftwareInfo {
  std::string version;
  std::string website;
  std::string store;
  std::string upgrade;
  // Base64 of the Ed25519 public key that signs the update packages (`key` of `upgrade`).
  std::string upgradeKey;
};

// What the full load hands to the rest of the program. Every call has an empty
// default so a caller implements only what it shows.
class CatalogueListener {
 public:
  virtual ~CatalogueListener() = default;
  // One call per `keyboard`, in file order (the device list control).
  virtual void AddDevice(const DeviceEntry& /*model*/) {}
  // One call per `mode`, in file order (the discovery's table of USB identities).
  virtual void AddConnection(const CatalogueEntry& /*connection*/) {}
  // "Ver: <version>".
  virtual void SetVersionLabel(const std::string& /*text*/) {}
  // The copyright line.
  virtual void SetCopyrightLabel(const std::string& /*text*/) {}
  // Called once at the end of the load with device type 201.
  virtual void LoadLayout(int /*deviceType*/) {}
  // Called last: start watching for keyboards arriving and leaving.
  virtual void RegisterHotplug() {}
};

inline constexpr int kStartDeviceType = 201;

class Catalogue {
 public:
  // Full load of `path` (normally ModuleFolder() + "config.xml"). Empties both
  // lists first. A missing or malformed file leaves the lists and the software
  // information empty; the layout load and the hot-plug registration happen in
  // every case. Returns whether the file was read and well formed.
  bool Load(const std::string& path, CatalogueListener* listener);

  const std::vector<DeviceEntry>& Models() const { return m_models; }
  const std::vector<CatalogueEntry>& Connections() const { return m_connections; }
  std::vector<CatalogueEntry>& Connections() { return m_connections; }
  const SoftwareInfo& Software() const { return m_software; }

  // The first model of the given device type, or null.
  const DeviceEntry* FindModel(int deviceType) const;

 private:
  std::vector<DeviceEntry> m_models;
  std::vector<CatalogueEntry> m_connections;
  SoftwareInfo m_software;
};

// Start-up name load: the `name` of `software` (anywhere among the children of
// the root `config`), or the empty text when the file is missing, malformed or
// has no such element.
std::string LoadDeviceNameFromCatalogue(const std::string& path);

}  // namespace keltrane
