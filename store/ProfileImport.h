// The checked contents of an imported profile or macro file, ready to be stored in one transaction.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "store/Records.h"

namespace keltrane {

// Why an import created nothing. The store is left exactly as it was in every case.
enum class ImportFailure {
    None,
    FileUnreadable,  // missing, not a regular file, too large, no permission
    NotWellFormed,   // not well-formed XML
    WrongRoot,       // a profile file given as macro file or the other way round
    NoMacro,         // a macro file without a macro
    TooManyItems,    // more items than an import takes (limits below)
    StoreClosed,     // no database is open
    WriteFailed,     // a row could not be written (full disk, I/O error, read-only file)
    CommitFailed,    // the transaction could not be committed
};

// Limits that keep a hostile file from flooding the database; a file past any
// of them is refused as a whole.
inline constexpr int kMaxImportedKeyItems = 1024;    // key items of a profile file
inline constexpr int kMaxImportedMacros = 256;       // distinct macros of a profile file
inline constexpr int kMaxImportedMacroSteps = 10000; // steps of one macro
inline constexpr int kMaxImportedStepsTotal = 50000; // steps of all macros of one file

// A short English description of a failure ("file too large" and the like come
// from the reader; this names the kind).
const char* DescribeImportFailure(ImportFailure failure);

// One macro of a file with its steps in file order. `fileMacroId` is the id the
// macro had in the database it was exported from (0 in macro files); the
// steps' macro ids and record indexes are set when they are stored.
struct ImportedMacro {
    int fileMacroId = 0;
    MacroRecord macro;
    std::vector<MacroStep> steps;
};

// A checked profile file: each macro once (first occurrence), and the key
// mappings with the macro ids of the file.
struct ProfileImport {
    std::string name;
    std::vector<ImportedMacro> macros;
    std::vector<KeyMapping> mappings;
};

// What an import wrote, filled only when the whole transaction was committed.
struct ImportWrite {
    ImportFailure failure = ImportFailure::None;
    int id = 0;  // the new profile (profile import) or macro (macro import)
    std::vector<std::pair<int, std::string>> createdMacros;  // id and name, in file order
    int mappingsSaved = 0;

    bool ok() const { return failure == ImportFailure::None; }
};

}  // namespace keltrane
