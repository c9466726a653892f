// Loading the device catalogue with the forward-only XML cursor.
#include "app/Catalogue.h"

#include "formats/XmlDocument.h"

#include <limits>

namespace keltrane {

int32_t ParseDecimalAttribute(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1) value = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<int32_t>::max()) value = std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min()) value = std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

uint32_t ParseHexAttribute(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) i += 2;
    uint64_t value = 0;
    for (; i < text.size(); ++i) {
        char c = text[i];
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else break;
        value = value * 16 + static_cast<uint64_t>(digit);
        if (value > 0xFFFFFFFFu) value = 0xFFFFFFFFu;
    }
    return static_cast<uint32_t>(value);
}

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
                CatalogueRecord record;
                record.name = doc.GetAttribute("name");
                record.deviceType = ParseDecimalAttribute(doc.GetAttribute("device_type"));
                record.layoutName = doc.GetAttribute("device_info");
                DeviceEntry model{record};
                m_models.push_back(model);
                out.AddDevice(model);

                doc.EnterElement();
                while (doc.FindElement("mode")) {
                    record.modeValue = ParseDecimalAttribute(doc.GetAttribute("value"));
                    record.modeLabel = doc.GetAttribute("desc");
                    record.vendorId = ParseHexAttribute(doc.GetAttribute("vid"));
                    record.productId = ParseHexAttribute(doc.GetAttribute("pid"));
                    record.name = doc.GetAttribute("product_name");
                    record.hidInterface = doc.GetAttribute("hid_interface");
                    CatalogueEntry connection{record};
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
            if (doc.FindElement("upgrade")) m_software.upgrade = doc.GetAttribute("url");
            if (doc.FindElement("copyright")) out.SetCopyrightLabel(doc.GetAttribute("info"));
            doc.LeaveElement();
        }
    }
    out.LoadLayout(kStartDeviceType);
    out.RegisterHotplug();
    return readable;
}

}  // namespace keltrane
