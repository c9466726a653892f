// The user's data of a keyboard model: the data folder of the current device
// name, the model's database in it, the switch of layout and database when
// another model is chosen, and the language texts the default rows take.
#pragma once

#include <string>
#include <vector>

#include "model/CatalogueEntry.h"

namespace keltrane {

class KeyboardLayout;
class LayoutTarget;
class ProfileStore;

// platform::DataFolder(DeviceName()): the one place that composes the folder.
std::string UserDataFolder();

// The model's database in the user's data folder:
// UserDataFolder() + "db/<modelName>_data_v1.db".
std::string UserModelDatabasePath(const std::string& modelName);

// Switches to the model of `deviceType`: `layout` selects the first model of
// `models` with that type, `store` (when not null) closes its database and
// opens that model's one in `dataFolder`, then the layout file is read from
// `moduleFolder` (KeyboardLayout::LoadSelectedLayout). When no model has that
// type the store is left closed: a database named after no model would collect
// data that belongs to no keyboard. Returns whether the layout file was read.
bool SwitchModel(KeyboardLayout& layout, int deviceType, const std::vector<DeviceEntry>& models, ProfileStore* store,
                 const std::string& dataFolder, const std::string& moduleFolder, LayoutTarget* target);

// Language text 65 of the current language: the base of the default profile names.
std::string DefaultProfileBaseName();

// Language text 101 followed by " 1": the name of the default music layer.
std::string DefaultMusicLayerName();

// ProfileDisplayName with the current language id and its text 65.
std::string ProfileDisplayName(const std::string& storedName);

}  // namespace keltrane
