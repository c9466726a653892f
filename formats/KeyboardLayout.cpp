// Reading a layout description into KeyboardLayout and feeding the views.
#include "formats/KeyboardLayout.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "formats/XmlDocument.h"
#include "platform/Paths.h"
#include "store/ProfileStore.h"

namespace keltrane {
namespace {

constexpr const char* kRootElement = "device.info";
constexpr const char* kPictureFolder = "keyboard/";
constexpr const char* kLayoutFolder = "layouts/";
constexpr int kViewFeatureBits[] = {kFeatureCustomKeys, kFeatureLighting, kFeatureAlways};

int Decimal(const XmlDocument& doc, std::string_view attribute) {
    return ParseDecimalAttribute(doc.GetAttribute(attribute));
}

bool IsYes(const XmlDocument& doc, std::string_view attribute) {
    return Decimal(doc, attribute) == 1;
}

int SaturatingAdd(int a, int b) {
    const long long sum = static_cast<long long>(a) + b;
    if (sum > INT_MAX) return INT_MAX;
    if (sum < INT_MIN) return INT_MIN;
    return static_cast<int>(sum);
}

}  // namespace

bool ParseRowColumn(std::string_view text, int* row, int* column) {
    if (text.find(',') == std::string_view::npos) return false;
    *row = ParseDecimalAttribute(text.substr(0, 1));
    // A text shorter than two characters is its own "last two characters".
    const std::size_t tail = text.size() == 3 ? 1 : std::min<std::size_t>(2, text.size());
    *column = ParseDecimalAttribute(text.substr(text.size() - tail));
    return true;
}

LayoutRect ParseKeyRect(std::string_view text) {
    int parts[4] = {0, 0, 0, 0};
    std::size_t start = 0;
    for (int i = 0; i < 4 && start <= text.size(); ++i) {
        const std::size_t end = text.find('#', start);
        parts[i] = ParseDecimalAttribute(text.substr(start, end == std::string_view::npos ? text.size() - start : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return {parts[0], parts[1], SaturatingAdd(parts[0], parts[2]), SaturatingAdd(parts[1], parts[3])};
}

bool KeyboardLayout::Load(int deviceType, const std::vector<DeviceEntry>& models, ProfileStore* store,
                          const std::string& moduleFolder, LayoutTarget* target) {
    m_firmwareUrl.clear();
    const DeviceEntry* model = nullptr;
    for (const DeviceEntry& entry : models) {
        if (entry.deviceType == deviceType) {
            model = &entry;
            break;
        }
    }
    m_modelName = model ? model->name : std::string();
    m_layoutName = model ? model->layoutName : std::string();
    m_deviceType = deviceType;
    if (store) {
        store->CloseDatabase();
        // Without a model there is no database to open: a file named after the
        // empty text would collect data that belongs to no keyboard.
        if (model) store->OpenModelDatabase(m_modelName);
    }
    if (!model || m_layoutName.empty()) return false;
    std::string folder = moduleFolder;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return LoadFile(platform::NormalizePath(folder + kLayoutFolder + m_layoutName + ".xml"), target);
}

bool KeyboardLayout::LoadFile(const std::string& path, LayoutTarget* target) {
    XmlDocument doc;
    if (!doc.LoadFile(path, platform::kMaxLayoutFileBytes)) return false;
    return Read(doc, target);
}

bool KeyboardLayout::LoadText(std::string_view text, LayoutTarget* target) {
    XmlDocument doc;
    if (!doc.SetDocumentText(text)) return false;
    return Read(doc, target);
}

bool KeyboardLayout::Read(XmlDocument& doc, LayoutTarget* target) {
    if (!doc.FindElement(kRootElement) || !doc.EnterElement()) return false;
    LayoutTarget noTarget;
    LayoutTarget& out = target ? *target : noTarget;

    if (doc.FindElement("menu")) {
        m_featureFlags = kFeatureMenuBase;
        if (IsYes(doc, "macro")) m_featureFlags |= kFeatureMacros;
        if (IsYes(doc, "light_mode")) m_featureFlags |= kFeatureLighting;
        out.SetTabItemVisible(kTabItemCustomKeys, HasFeature(kFeatureCustomKeys));
        out.SetTabItemVisible(kTabItemMacros, HasFeature(kFeatureMacros));
        out.SetTabItemVisible(kTabItemLighting, HasFeature(kFeatureLighting));
    }
    if (doc.FindElement("function")) m_sleepTimer = IsYes(doc, "sleep_time");
    if (doc.FindElement("firmware")) {
        m_firmwareVersion = doc.GetAttribute("version");
        m_firmwareFile = doc.GetAttribute("file");
        m_firmwareUrl = doc.GetAttribute("url");
        out.ShowFirmwareUpdate(!m_firmwareVersion.empty() && !m_firmwareFile.empty());
    }
    if (doc.FindElement("light")) {
        m_rgbKeyboard = IsYes(doc, "rgb_keyboard");
        m_defaultMode = Decimal(doc, "default_mode");
        m_defaultBrightness = Decimal(doc, "default_brightness");
        m_defaultSpeed = Decimal(doc, "default_speed");
        m_brightnessMax = Decimal(doc, "brightness_max");
        m_speedMax = Decimal(doc, "speed_max");
        out.SetBrightnessMax(m_brightnessMax);
        out.SetSpeedMax(m_speedMax);
        m_lightModes.clear();
        doc.EnterElement();
        while (doc.FindElement("info")) {
            m_lightModes.push_back({doc.GetAttribute("name"), Decimal(doc, "mode"), Decimal(doc, "attribute")});
        }
        doc.LeaveElement();
    }

    m_keyPositions.clear();
    m_lightPositions.clear();
    m_rowCount = 0;
    m_columnCount = 0;
    for (auto& row : m_matrix) row.fill(kNoKey);
    m_keys.clear();
    std::vector<LayoutKeyboardView*> views;
    for (int bit : kViewFeatureBits) {
        if (!HasFeature(bit)) continue;
        if (LayoutKeyboardView* view = out.KeyboardView(bit)) views.push_back(view);
    }
    for (LayoutKeyboardView* view : views) view->ClearItem();

    if (doc.FindElement("Keyboard")) {
        const int x = Decimal(doc, "xpos");
        const int y = Decimal(doc, "ypos");
        const int width = Decimal(doc, "width");
        const int height = Decimal(doc, "height");
        m_keyboardImage = doc.GetAttribute("image");
        m_rowCount = Decimal(doc, "row_count");
        m_columnCount = Decimal(doc, "col_count");
        m_keyboardRect = {x, y, SaturatingAdd(x, width), SaturatingAdd(y, height)};
        const std::string picture = platform::NormalizePath(kPictureFolder + m_keyboardImage);
        for (LayoutKeyboardView* view : views) {
            view->SetRect(m_keyboardRect);
            view->SetKeyboardImage(picture);
            view->SetWidthAndHeight(width, height);
        }
        doc.EnterElement();
        if (doc.FindElement("KeyItems")) {
            doc.EnterElement();
            while (doc.FindElement("key")) {
                LayoutKey key;
                key.code = ParseHexAttribute(doc.GetAttribute("code"));
                key.name = doc.GetAttribute("name");
                key.description = doc.GetAttribute("desc");
                const int keyIndex = Decimal(doc, "key_index");
                key.icon = doc.GetAttribute("icon");
                if (keyIndex >= 0 && keyIndex < kKeyTablePositions) {
                    key.keyIndex = keyIndex;
                    m_keyPositions[key.code] = keyIndex;
                    m_lightPositions[key.code] = keyIndex;
                }
                int row = 0;
                int column = 0;
                if (ParseRowColumn(doc.GetAttribute("row_col"), &row, &column) && row >= 0 &&
                    row < kMatrixRows && column >= 0 && column < kMatrixColumns) {
                    key.row = row;
                    key.column = column;
                    m_matrix[row][column] = static_cast<std::uint8_t>(key.code & 0xFF);
                }
                key.rect = ParseKeyRect(doc.GetAttribute("rect"));
                for (LayoutKeyboardView* view : views) {
                    view->AddKeyItem(key.name, key.description, key.code, key.rect, key.icon);
                }
                m_keys.push_back(std::move(key));
            }
            doc.LeaveElement();
        }
        doc.LeaveElement();
    }
    return true;
}

std::vector<LightModeDefaults> KeyboardLayout::LightModeDefaultsList() const {
    std::vector<LightModeDefaults> list;
    list.reserve(m_lightModes.size());
    for (const LightModeEntry& entry : m_lightModes) list.push_back({entry.name, entry.mode, entry.attribute});
    return list;
}

int KeyboardLayout::KeyPosition(std::uint32_t code) const {
    const auto it = m_keyPositions.find(code);
    return it == m_keyPositions.end() ? -1 : it->second;
}

int KeyboardLayout::LightPosition(std::uint32_t code) const {
    const auto it = m_lightPositions.find(code);
    return it == m_lightPositions.end() ? -1 : it->second;
}

std::uint8_t KeyboardLayout::MatrixAt(int row, int column) const {
    if (row < 0 || row >= kMatrixRows || column < 0 || column >= kMatrixColumns) return kNoKey;
    return m_matrix[row][column];
}

}  // namespace keltrane
