// Writing and reading profile and macro exchange files.
#include "formats/ProfileFiles.h"

#include <unordered_set>
#include <vector>

#include "app/Catalogue.h"
#include "formats/KeyFunctionType.h"
#include "formats/XmlDocument.h"
#include "platform/FileRead.h"
#include "store/ProfileStore.h"
#include "store/Records.h"

namespace keltrane {
namespace {

constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

constexpr const char* kProfileRoot = "profile";
constexpr const char* kMacroRoot = "macro";

int Decimal(const XmlDocument& doc, std::string_view attribute) {
    return ParseDecimalAttribute(doc.GetAttribute(attribute));
}

void SetNumber(XmlDocument& doc, std::string_view attribute, int value) {
    doc.SetAttribute(attribute, std::to_string(value));
}

// Adds `macroitems` with one `item` per step under the element at the main
// position, and comes back to that element.
void WriteSteps(XmlDocument& doc, const std::vector<MacroStep>& steps) {
    doc.EnterElement();
    doc.AddElement("macroitems");
    doc.EnterElement();
    for (const MacroStep& step : steps) {
        doc.AddElement("item");
        doc.SetAttribute("desc", step.description);
        SetNumber(doc, "type", step.type);
        SetNumber(doc, "value", step.value);
        SetNumber(doc, "delay_time", step.delayTime);
    }
    doc.LeaveElement();
    doc.LeaveElement();
}

// Reads the `macroitems` of the `macroinfo` at the main position into
// `steps`, and comes back to the macroinfo. False when the macro has more than
// kMaxImportedMacroSteps steps or the file more than `stepBudget` in all
// (the budget is reduced by the steps read).
bool ReadSteps(XmlDocument& doc, std::vector<MacroStep>& steps, int& stepBudget) {
    if (!doc.EnterElement()) return true;
    bool within = true;
    if (doc.FindElement("macroitems") && doc.EnterElement()) {
        while (doc.FindElement("item")) {
            if (static_cast<int>(steps.size()) >= kMaxImportedMacroSteps || stepBudget <= 0) {
                within = false;
                break;
            }
            --stepBudget;
            MacroStep step;
            step.recordIndex = static_cast<int>(steps.size());
            step.description = doc.GetAttribute("desc");
            step.type = Decimal(doc, "type");
            step.value = Decimal(doc, "value");
            step.delayTime = Decimal(doc, "delay_time");
            steps.push_back(std::move(step));
        }
        doc.LeaveElement();
    }
    doc.LeaveElement();
    return within;
}

// Reads the items of the `keyitems` at the main position into `mappings`, and
// comes back to the keyitems. False when there are more than kMaxImportedKeyItems.
bool ReadMappings(XmlDocument& doc, std::vector<KeyMapping>& mappings) {
    if (!doc.EnterElement()) return true;
    bool within = true;
    while (doc.FindElement("item")) {
        if (static_cast<int>(mappings.size()) >= kMaxImportedKeyItems) {
            within = false;
            break;
        }
        KeyMapping mapping;
        mapping.fnLayer = Decimal(doc, "fn_layer");
        mapping.keyCode = Decimal(doc, "key_code");
        mapping.layoutValue = Decimal(doc, "layout_value");
        mapping.layoutDesc = doc.GetAttribute("layout_desc");
        mapping.macroType = Decimal(doc, "macro_type");
        mapping.macroValue = Decimal(doc, "macro_value");
        mapping.macroValue2 = Decimal(doc, "macro_value2");
        mapping.macroValue3 = Decimal(doc, "macro_value3");
        mapping.macroDesc = doc.GetAttribute("macro_desc");
        mappings.push_back(std::move(mapping));
    }
    doc.LeaveElement();
    return within;
}

// Loads the file and enters its root named `root`.
ImportFailure OpenImportFile(XmlDocument& doc, const std::string& path, const char* root, std::string& reason) {
    std::string bytes;
    const platform::FileReadResult read = platform::ReadRegularFile(path, platform::kMaxProfileFileBytes, bytes);
    if (!read.ok()) {
        reason = platform::DescribeReadError(read);
        return ImportFailure::FileUnreadable;
    }
    if (!doc.LoadBytes(bytes)) {
        reason = DescribeImportFailure(ImportFailure::NotWellFormed);
        return ImportFailure::NotWellFormed;
    }
    if (!doc.FindElement(root) || !doc.EnterElement()) {
        reason = DescribeImportFailure(ImportFailure::WrongRoot);
        return ImportFailure::WrongRoot;
    }
    return ImportFailure::None;
}

ImportFailure TooMany(std::string& reason, const std::string& what, int limit) {
    reason = "more than " + std::to_string(limit) + " " + what;
    return ImportFailure::TooManyItems;
}

}  // namespace

std::string ImportNameFromPath(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t stop = name.find('.');
    if (stop != std::string::npos) name.erase(stop);
    return name;
}

bool ProfileFiles::ExportProfile(int profileId, const std::string& profileName, const std::string& path) {
    std::vector<KeyMapping> mappings;
    m_store.ListKeyMappings(profileId, kKeyMappingLayer, mappings);

    XmlDocument doc;
    doc.SetDocumentText(kDeclaration);
    doc.AddElement(kProfileRoot);
    doc.EnterElement();
    doc.AddElement("profileinfo");
    doc.SetAttribute("name", profileName);
    doc.AddElement("keyitems");
    doc.EnterElement();
    std::vector<int> macroIds;
    for (const KeyMapping& mapping : mappings) {
        doc.AddElement("item");
        SetNumber(doc, "fn_layer", mapping.fnLayer);
        SetNumber(doc, "key_code", mapping.keyCode);
        SetNumber(doc, "layout_value", mapping.layoutValue);
        doc.SetAttribute("layout_desc", mapping.layoutDesc);
        SetNumber(doc, "macro_type", mapping.macroType);
        SetNumber(doc, "macro_value", mapping.macroValue);
        SetNumber(doc, "macro_value2", mapping.macroValue2);
        SetNumber(doc, "macro_value3", mapping.macroValue3);
        doc.SetAttribute("macro_desc", mapping.macroDesc);
        if (mapping.macroType == static_cast<int>(KeyFunctionType::Macro)) macroIds.push_back(mapping.macroValue);
    }
    doc.LeaveElement();
    // One macroinfo per macro mapping, in mapping order (a macro played by two
    // keys is written twice, as readers of older files expect).
    for (int macroId : macroIds) {
        MacroRecord macro;
        if (!m_store.GetMacro(macroId, macro)) continue;
        std::vector<MacroStep> steps;
        m_store.ListMacroSteps(macroId, steps);
        doc.AddElement("macroinfo");
        doc.SetAttribute("name", macro.name);
        SetNumber(doc, "macro_id", macro.macroId);
        SetNumber(doc, "times", macro.playTimes);
        SetNumber(doc, "type", macro.delayType);
        SetNumber(doc, "delaytime", macro.delayTime);
        WriteSteps(doc, steps);
    }
    return doc.SaveFile(path);
}

ImportFailure ParseProfileFile(const std::string& path, ProfileImport& data, std::string& reason) {
    data = ProfileImport();
    XmlDocument doc;
    if (ImportFailure failure = OpenImportFile(doc, path, kProfileRoot, reason); failure != ImportFailure::None)
        return failure;
    data.name = ImportNameFromPath(path);

    // One pass over the root's children. The macros: one macroinfo per key
    // that plays one, so a macro played by several keys is in the file
    // several times; its first copy counts. The mappings: the first keyitems
    // after the profileinfo, or the first keyitems when there is no profileinfo.
    std::unordered_set<int> seen;
    int macroInfos = 0;
    int stepBudget = kMaxImportedStepsTotal;
    bool profileInfoSeen = false;
    bool keyItemsBefore = false;  // a keyitems came before any profileinfo
    bool keyItemsAfter = false;   // a keyitems came after the profileinfo
    std::vector<KeyMapping> mappingsBefore;
    while (doc.FindElement()) {
        const std::string tag = doc.GetTagName();
        if (tag == "profileinfo") {
            profileInfoSeen = true;
        } else if (tag == "keyitems") {
            std::vector<KeyMapping>* into = nullptr;
            if (profileInfoSeen && !keyItemsAfter) {
                keyItemsAfter = true;
                into = &data.mappings;
            } else if (!profileInfoSeen && !keyItemsBefore) {
                keyItemsBefore = true;
                into = &mappingsBefore;
            }
            if (into && !ReadMappings(doc, *into)) return TooMany(reason, "key items", kMaxImportedKeyItems);
        } else if (tag == "macroinfo") {
            if (++macroInfos > kMaxImportedKeyItems) return TooMany(reason, "macro entries", kMaxImportedKeyItems);
            const int fileId = Decimal(doc, "macro_id");
            if (!seen.insert(fileId).second) continue;
            if (static_cast<int>(data.macros.size()) >= kMaxImportedMacros)
                return TooMany(reason, "macros", kMaxImportedMacros);
            ImportedMacro macro;
            macro.fileMacroId = fileId;
            macro.macro.name = doc.GetAttribute("name");
            macro.macro.playTimes = Decimal(doc, "times");
            macro.macro.delayType = Decimal(doc, "type");
            macro.macro.delayTime = Decimal(doc, "delaytime");
            if (!ReadSteps(doc, macro.steps, stepBudget))
                return TooMany(reason, "macro steps",
                               stepBudget <= 0 ? kMaxImportedStepsTotal : kMaxImportedMacroSteps);
            data.macros.push_back(std::move(macro));
        }
    }
    if (!profileInfoSeen) data.mappings = std::move(mappingsBefore);
    return ImportFailure::None;
}

ImportFailure ParseMacroFile(const std::string& path, ImportedMacro& data, std::string& reason) {
    data = ImportedMacro();
    XmlDocument doc;
    if (ImportFailure failure = OpenImportFile(doc, path, kMacroRoot, reason); failure != ImportFailure::None)
        return failure;
    // Only the first macroinfo is imported; a file without one creates nothing.
    if (!doc.FindElement("macroinfo")) {
        reason = DescribeImportFailure(ImportFailure::NoMacro);
        return ImportFailure::NoMacro;
    }
    data.macro.name = ImportNameFromPath(path);
    data.macro.playTimes = Decimal(doc, "times");
    data.macro.delayType = Decimal(doc, "type");
    data.macro.delayTime = Decimal(doc, "delaytime");
    int stepBudget = kMaxImportedMacroSteps;
    if (!ReadSteps(doc, data.steps, stepBudget)) return TooMany(reason, "macro steps", kMaxImportedMacroSteps);
    return ImportFailure::None;
}

namespace {

// Fills the failure of `result` from a store write; true when it succeeded.
bool TakeWrite(ImportResult& result, const ImportWrite& write) {
    result.failure = write.failure;
    if (!write.ok()) {
        result.reason = DescribeImportFailure(write.failure);
        return false;
    }
    result.id = write.id;
    result.macrosCreated = static_cast<int>(write.createdMacros.size());
    result.mappingsSaved = write.mappingsSaved;
    return true;
}

}  // namespace

ImportResult ProfileFiles::ImportProfile(const std::string& path, ProfileFilesListener* listener) {
    ImportResult result;
    ProfileImport data;
    result.failure = ParseProfileFile(path, data, result.reason);
    result.fileRead = result.failure == ImportFailure::None || result.failure == ImportFailure::TooManyItems;
    if (result.failure != ImportFailure::None) return result;
    result.name = data.name;
    const ImportWrite write = m_store.ImportProfile(data);
    if (!TakeWrite(result, write)) return result;
    if (listener) {
        for (const auto& [id, name] : write.createdMacros) listener->MacroAdded(id, name);
        listener->ProfileAdded(result.id, result.name);
    }
    return result;
}

bool ProfileFiles::ExportMacro(int macroId, const std::string& path) {
    MacroRecord macro;
    if (!m_store.GetMacro(macroId, macro)) return false;
    std::vector<MacroStep> steps;
    m_store.ListMacroSteps(macroId, steps);

    XmlDocument doc;
    doc.SetDocumentText(kDeclaration);
    doc.AddElement(kMacroRoot);
    doc.EnterElement();
    doc.AddElement("macroinfo");
    doc.SetAttribute("name", macro.name);
    SetNumber(doc, "times", macro.playTimes);
    SetNumber(doc, "type", macro.delayType);
    SetNumber(doc, "delaytime", macro.delayTime);
    WriteSteps(doc, steps);
    return doc.SaveFile(path);
}

ImportResult ProfileFiles::ImportMacro(const std::string& path, ProfileFilesListener* listener) {
    ImportResult result;
    ImportedMacro data;
    result.failure = ParseMacroFile(path, data, result.reason);
    result.fileRead = result.failure == ImportFailure::None || result.failure == ImportFailure::NoMacro ||
                      result.failure == ImportFailure::TooManyItems;
    if (result.failure != ImportFailure::None) return result;
    result.name = data.macro.name;
    const ImportWrite write = m_store.ImportMacro(data);
    if (!TakeWrite(result, write)) return result;
    if (listener) listener->MacroAdded(result.id, result.name);
    return result;
}

}  // namespace keltrane
