// The desktop's file dialog, as the pages and dialogs ask for a file.
#pragma once

#include <string>
#include <vector>

namespace keltrane::ui {

// What the dialog asks for.
struct FileChooserRequest {
  std::string title{};
  bool save = false;                    // a file to write: the name is proposed and overwriting is confirmed
  std::string suggestedName{};          // the proposed name of a file to write
  std::string filterName{};             // empty: no filter
  std::vector<std::string> patterns{};  // the filter's patterns ("*.xml")
  std::string folder{};                 // empty: the dialog's own choice
};

// Runs the desktop's file dialog (GtkFileChooserNative, the portal's where the session has one) modally and returns
// the chosen path; empty when the user cancelled. Window thread.
std::string ChooseFileWithDesktop(const FileChooserRequest& request);

}  // namespace keltrane::ui
