// The user's model data: data folder, model database, model switch and the
// language texts of the default rows.
#include "app/ModelData.h"

#include "app/AppState.h"
#include "app/Language.h"
#include "formats/KeyboardLayout.h"
#include "model/LanguageKeys.h"
#include "platform/Paths.h"
#include "store/DatabaseFile.h"
#include "store/DefaultRows.h"
#include "store/ProfileStore.h"

namespace keltrane {

std::string UserDataFolder() { return platform::DataFolder(DeviceName()); }

std::string UserModelDatabasePath(const std::string& modelName) {
  return ModelDatabasePath(UserDataFolder(), modelName);
}

bool SwitchModel(KeyboardLayout& layout, int deviceType, const std::vector<DeviceEntry>& models, ProfileStore* store,
                 const std::string& dataFolder, const std::string& moduleFolder, LayoutTarget* target) {
  const DeviceEntry* model = layout.SelectModel(deviceType, models);
  if (store) {
    store->CloseDatabase();
    if (model) store->OpenModelDatabase(dataFolder, model->name);
  }
  return layout.LoadSelectedLayout(moduleFolder, target);
}

std::string DefaultProfileBaseName() { return LanguageText(lang::kProfileWord); }

std::string DefaultMusicLayerName() { return MusicLayerName(LanguageText(lang::kMusicLayerWord)); }

std::string ProfileDisplayName(const std::string& storedName) {
  return ProfileDisplayName(storedName, CurrentLanguageId(), DefaultProfileBaseName());
}

}  // namespace keltrane
