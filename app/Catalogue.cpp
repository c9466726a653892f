// Loading the device catalogue with the forward-only XML cursor.
#include "app/Catalogue.h"

#include "base/Text.h"
#include "formats/XmlDocument.h"

namespace keltrane {

std::string LoadDeviceNameFromCatalogue(const std::string& path) {
  XmlDocument doc;
  if (!doc.LoadFile(path, platform::kMaxCatalogueFileBytes)) return {};
  if (!doc.FindElement("config") || !doc.EnterElement()) return {};
  if (!doc.FindElement("software")) return {};
  return doc.GetAttribute("name");
}

const DeviceEntry* Catalogue::FindModel(int deviceType) const {
  for (const auto& model : m_models)
    if (model.deviceType == deviceType) return &model;
  return nullptr;
}

bool Catalogue::Load(const std::string& path, CatalogueListener* listener) {
  CatalogueListener none;
  CatalogueListener& out = listener ? *listener : none;
  m_models.clear();
  m_connections.clear();

  XmlDocument doc;
  bool readable = doc.LoadFile(path, platform::kMaxCatalogueFileBytes) && doc.FindElement("config");
  if (readable) {
    doc.EnterElement();
    if (doc.FindElement("device.info")) {
      doc.EnterElement();
      while (doc.FindElement("keyboard")) {
        CatalogueEntry record;
        record.name = doc.GetAttribute("name");
        record.deviceType = text::ParseDecimal(doc.GetAttribute("device_type"));
        record.layoutName = doc.GetAttribute("device_info");
        const DeviceEntry model = record;
        m_models.push_back(model);
        out.AddDevice(model);

        doc.EnterElement();
        while (doc.FindElement("mode")) {
          record.modeValue = text::ParseDecimal(doc.GetAttribute("value"));
          record.modeLabel = doc.GetAttribute("desc");
          record.vendorId = text::ParseHex(doc.GetAttribute("vid"));
          record.productId = text::ParseHex(doc.GetAttribute("pid"));
          record.name = doc.GetAttribute("product_name");
          record.hidInterface = doc.GetAttribute("hid_interface");
          const CatalogueEntry connection = record;
          m_connections.push_back(connection);
          out.AddConnection(connection);
        }
        doc.LeaveElement();
      }
      doc.LeaveElement();
    }
    if (doc.FindElement("software")) {
      m_software.version = doc.GetAttribute("version");
      out.SetVersionLabel("Ver: " + m_software.version);
      doc.EnterElement();
      if (doc.FindElement("website")) m_software.website = doc.GetAttribute("url");
      if (doc.FindElement("store")) m_software.store = doc.GetAttribute("url");
      if (doc.FindElement("upgrade")) {
        m_software.upgrade = doc.GetAttribute("url");
        m_software.upgradeKey = doc.GetAttribute("key");
      }
      if (doc.FindElement("copyright")) out.SetCopyrightLabel(doc.GetAttribute("info"));
      doc.LeaveElement();
    }
  }
  out.LoadLayout(kStartDeviceType);
  out.RegisterHotplug();
  return readable;
}

}  // namespace keltrane
