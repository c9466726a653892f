// ProfileFiles: export and import of profile files (a profile's key mappings
// with the macros they play) and macro files (one macro with its steps).
#pragma once

#include <string>

#include "store/ProfileImport.h"

namespace keltrane {

class ProfileStore;

// Page updates of the imports; every call has an empty default.
class ProfileFilesListener {
public:
    virtual ~ProfileFilesListener() = default;
    // A macro was created (macro page: add it to the list and select it).
    virtual void MacroAdded(int /*macroId*/, const std::string& /*name*/) {}
    // A profile was created and made active (profiles panel: list and select it,
    // load it on the custom-key page, send it to the keyboard).
    virtual void ProfileAdded(int /*profileId*/, const std::string& /*name*/) {}
};

// What an import created.
struct ImportResult {
    bool fileRead = false;  // the file was read, well formed and had the right root
    int id = 0;             // the new profile or macro; 0 when none was created
    std::string name;       // its name (from the file name)
    int macrosCreated = 0;  // macros added by a profile import
    int mappingsSaved = 0;  // key mappings stored by a profile import
    ImportFailure failure = ImportFailure::None;  // why nothing was created
    std::string reason;     // the same for the user, with the reader's detail
};

// Reading a file into checked plain data touches no database, so it may run
// on any thread. Each returns ImportFailure::None when the whole file was read
// and is within the limits (kMaxImportedKeyItems and the others); otherwise
// the data is incomplete and `reason` says why.
ImportFailure ParseProfileFile(const std::string& path, ProfileImport& data, std::string& reason);
ImportFailure ParseMacroFile(const std::string& path, ImportedMacro& data, std::string& reason);

// All operations run on the window thread and use `store` under its own lock.
class ProfileFiles {
public:
    explicit ProfileFiles(ProfileStore& store) : m_store(store) {}

    // Writes profile `profileId` under `profileName`: its layer-0 key mappings
    // in table order and, per macro mapping in that order, the macro with its
    // steps (a macro that can no longer be read is left out). Returns whether
    // the whole file was written.
    bool ExportProfile(int profileId, const std::string& profileName, const std::string& path);

    // Imports a profile file as a new profile named after the file (the file's
    // name cut before its first full stop). Macros of the file that the
    // database holds with the same name and id are reused; the others are
    // created and the file's mappings are relinked to the new ids. The new
    // profile becomes the active one. All or nothing: the whole file is read
    // and checked first, then stored in one transaction; an unreadable,
    // malformed, wrong-root or oversized file, or a failing store, creates
    // nothing, and the result says why. The listener hears of the new macros
    // and the profile only once everything is stored.
    ImportResult ImportProfile(const std::string& path, ProfileFilesListener* listener);

    // Writes macro `macroId` with its steps. False when the macro cannot be
    // read or the file cannot be written.
    bool ExportMacro(int macroId, const std::string& path);

    // Imports the first macro of a macro file as a new macro named after the
    // file, with its steps numbered 0, 1, 2 ... in file order; all or nothing
    // like ImportProfile.
    ImportResult ImportMacro(const std::string& path, ProfileFilesListener* listener);

private:
    ProfileStore& m_store;
};

// The name an imported file gives: the file name without its folder, cut before
// its first full stop; the whole file name when it has none.
std::string ImportNameFromPath(const std::string& path);

}  // namespace keltrane
