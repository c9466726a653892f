// Writing and reading profile and macro exchange files.
#include "formats/ProfileFiles.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/Text.h"
#include "model/KeyFunctionType.h"
#include "formats/XmlDocument.h"
#include "store/ProfileStore.h"
#include "model/Records.h"

namespace keltrane {
namespace {

constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

constexpr const char* kProfileRoot = "profile";
constexpr const char* kMacroRoot = "macro";

int Decimal(const XmlDocument& doc, std::string_view attribute) {
    return text::ParseDecimal(doc.GetAttribute(attribute));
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

// Reads the `macroitems` of the `macroinfo` at the main position into steps of
// `macroId` numbered 0, 1, 2 ..., stores them, and comes back to the macroinfo.
void ReadSteps(XmlDocument& doc, ProfileStore& store, int macroId) {
    if (!doc.EnterElement()) return;
    if (doc.FindElement("macroitems") && doc.EnterElement()) {
        std::vector<MacroStep> steps;
        while (static_cast<int>(steps.size()) < kMaxImportedMacroSteps && doc.FindElement("item")) {
            MacroStep step;
            step.macroId = macroId;
            step.recordIndex = static_cast<int>(steps.size());
            step.description = doc.GetAttribute("desc");
            step.type = Decimal(doc, "type");
            step.value = Decimal(doc, "value");
            step.delayTime = Decimal(doc, "delay_time");
            steps.push_back(std::move(step));
        }
        store.AddMacroSteps(steps);
        doc.LeaveElement();
    }
    doc.LeaveElement();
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

ImportResult ProfileFiles::ImportProfile(const std::string& path, ProfileFilesListener* listener) {
    ImportResult result;
    XmlDocument first;
    if (!first.LoadFile(path)) return result;
    if (!first.FindElement(kProfileRoot) || !first.EnterElement()) return result;
    result.fileRead = true;
    result.name = ImportNameFromPath(path);

    // First pass: the macros. Read the database's macros once, before adding any.
    std::vector<MacroRecord> existing;
    m_store.ListMacros(existing);
    std::unordered_map<int, int> oldToNew;
    std::unordered_set<int> seen;
    int macroCount = 0;
    while (macroCount < kMaxImportedMacros && first.FindElement("macroinfo")) {
        ++macroCount;
        const std::string name = first.GetAttribute("name");
        const int oldId = Decimal(first, "macro_id");
        // A macro played by several keys is in the file once per key; it is
        // created (or matched) once.
        if (!seen.insert(oldId).second) continue;
        bool matched = false;
        for (const MacroRecord& macro : existing) {
            if (macro.macroId == oldId && macro.name == name) {
                matched = true;
                break;
            }
        }
        if (matched) continue;
        MacroRecord macro;
        macro.name = name;
        macro.playTimes = Decimal(first, "times");
        macro.delayType = Decimal(first, "type");
        macro.delayTime = Decimal(first, "delaytime");
        macro.linkCount = 0;
        const int newId = m_store.AddMacro(macro);
        oldToNew[oldId] = newId;
        if (newId <= 0) continue;
        ++result.macrosCreated;
        // The steps go in first, so the macro page shows them when it selects the macro.
        ReadSteps(first, m_store, newId);
        if (listener) listener->MacroAdded(newId, name);
    }

    // Second pass: the profile and its mappings, from the same text.
    XmlDocument second;
    if (!second.SetDocumentText(first.GetDocumentText())) return result;
    if (!second.FindElement(kProfileRoot) || !second.EnterElement()) return result;
    second.FindElement("profileinfo");
    ProfileRecord profile;
    profile.name = result.name;
    const int profileId = m_store.AddProfile(profile);
    if (profileId <= 0) return result;
    result.id = profileId;
    if (second.FindElement("keyitems") && second.EnterElement()) {
        int itemCount = 0;
        while (itemCount < kMaxImportedKeyItems && second.FindElement("item")) {
            ++itemCount;
            KeyMapping mapping;
            mapping.profile = profileId;
            mapping.fnLayer = Decimal(second, "fn_layer");
            mapping.keyCode = Decimal(second, "key_code");
            mapping.layoutValue = Decimal(second, "layout_value");
            mapping.layoutDesc = second.GetAttribute("layout_desc");
            mapping.macroType = Decimal(second, "macro_type");
            mapping.macroValue = Decimal(second, "macro_value");
            mapping.macroValue2 = Decimal(second, "macro_value2");
            mapping.macroValue3 = Decimal(second, "macro_value3");
            mapping.macroDesc = second.GetAttribute("macro_desc");
            if (mapping.macroType == static_cast<int>(KeyFunctionType::Macro)) {
                const auto it = oldToNew.find(mapping.macroValue);
                if (it != oldToNew.end()) mapping.macroValue = it->second;
            }
            if (m_store.SaveKeyMapping(mapping) > 0) ++result.mappingsSaved;
        }
        second.LeaveElement();
    }
    m_store.SetActiveProfile(profileId);
    if (listener) listener->ProfileAdded(profileId, result.name);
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
    XmlDocument doc;
    if (!doc.LoadFile(path)) return result;
    if (!doc.FindElement(kMacroRoot) || !doc.EnterElement()) return result;
    result.fileRead = true;
    // Only the first macroinfo is imported; a file without one creates nothing.
    if (!doc.FindElement("macroinfo")) return result;
    result.name = ImportNameFromPath(path);
    MacroRecord macro;
    macro.name = result.name;
    macro.playTimes = Decimal(doc, "times");
    macro.delayType = Decimal(doc, "type");
    macro.delayTime = Decimal(doc, "delaytime");
    macro.linkCount = 0;
    const int newId = m_store.AddMacro(macro);
    // A failed insert is not listed: an entry with id 0 would name no macro.
    if (newId <= 0) return result;
    result.id = newId;
    result.macrosCreated = 1;
    ReadSteps(doc, m_store, newId);
    if (listener) listener->MacroAdded(newId, result.name);
    return result;
}

}  // namespace keltrane
