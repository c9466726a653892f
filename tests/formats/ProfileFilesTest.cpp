// Export and import of profile and macro files against a real database.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "formats/ProfileFiles.h"
#include "formats/XmlDocument.h"
#include "store/ProfileStore.h"
#include "tests/store/StoreTestSupport.h"

namespace keltrane {
namespace {

namespace fs = std::filesystem;

class RecordingListener : public ProfileFilesListener {
public:
    void MacroAdded(int id, const std::string& name) override {
        macros.push_back({id, name});
        // What the macro page would show on selecting it.
        std::vector<MacroStep> steps;
        stepsWhenAdded.push_back(store ? store->ListMacroSteps(id, steps) : -1);
    }
    void ProfileAdded(int id, const std::string& name) override { profiles.push_back({id, name}); }
    std::vector<std::pair<int, std::string>> macros;
    std::vector<std::pair<int, std::string>> profiles;
    std::vector<int> stepsWhenAdded;
    ProfileStore* store = nullptr;
};

class ProfileFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("keltrane-files-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        ASSERT_TRUE(m_source.OpenOrCreate((m_dir / "source.db").string()));
        ASSERT_TRUE(m_target.OpenOrCreate((m_dir / "target.db").string()));
    }
    void TearDown() override {
        m_source.CloseDatabase();
        m_target.CloseDatabase();
        fs::remove_all(m_dir);
    }
    std::string Path(const std::string& name) const { return (m_dir / name).string(); }

    int AddMacro(ProfileStore& store, const std::string& name, int steps, int playTimes = 2) {
        MacroRecord macro;
        macro.name = name;
        macro.playTimes = playTimes;
        macro.delayType = 1;
        macro.delayTime = 15;
        const int id = store.AddMacro(macro);
        std::vector<MacroStep> list;
        for (int i = 0; i < steps; ++i) {
            MacroStep step;
            step.macroId = id;
            step.type = i % 2 == 0 ? kStepTypeKeyPressed : kStepTypeKeyReleased;
            // Stored out of order on purpose: the file must follow record_index.
            step.recordIndex = steps - 1 - i;
            step.value = 65 + i;
            step.delayTime = 10 * i;
            step.description = "K<&>\"'" + std::to_string(i);
            list.push_back(step);
        }
        store.AddMacroSteps(list);
        return id;
    }

    void Map(ProfileStore& store, int profile, int keyCode, int type, int value, const std::string& desc) {
        KeyMapping mapping;
        mapping.profile = profile;
        mapping.keyCode = keyCode;
        mapping.macroType = type;
        mapping.macroValue = value;
        mapping.macroDesc = desc;
        mapping.layoutValue = 7;
        mapping.layoutDesc = "layout & co";
        ASSERT_GT(store.SaveKeyMapping(mapping), 0);
    }

    // A profile in the source database with two macros on three keys and one key function.
    int BuildSourceProfile() {
        // Pad the macro table so that the source ids differ from the ids an
        // empty database hands out.
        m_source.CreateMacro("padding 1");
        m_source.CreateMacro("padding 2");
        m_macroA = AddMacro(m_source, "Macro A", 4);
        m_macroB = AddMacro(m_source, "Macro B", 3, 5);
        ProfileRecord profile;
        profile.name = "Source";
        const int id = m_source.AddProfile(profile);
        Map(m_source, id, 4, 3, m_macroA, "Macro A");
        Map(m_source, id, 5, 2, 41, "ESC");
        Map(m_source, id, 6, 3, m_macroB, "Macro B");
        Map(m_source, id, 7, 3, m_macroA, "Macro A");
        return id;
    }

    std::vector<KeyMapping> Mappings(ProfileStore& store, int profile) {
        std::vector<KeyMapping> list;
        store.ListKeyMappings(profile, 0, list);
        return list;
    }

    fs::path m_dir;
    ProfileStore m_source;
    ProfileStore m_target;
    int m_macroA = 0;
    int m_macroB = 0;
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(ProfileFilesTest, export_writes_the_elements_and_attributes_in_order) {
    const int profile = BuildSourceProfile();
    ProfileFiles files(m_source);
    ASSERT_TRUE(files.ExportProfile(profile, "Shown name", Path("p.xml")));
    const std::string text = ReadFile(Path("p.xml"));
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n", 0), 0u);
    EXPECT_NE(text.find("<profileinfo name=\"Shown name\""), std::string::npos);
    EXPECT_NE(text.find("<item fn_layer=\"0\" key_code=\"4\" layout_value=\"7\" layout_desc=\"layout &amp; co\" "
                        "macro_type=\"3\" macro_value=\"" + std::to_string(m_macroA) +
                        "\" macro_value2=\"0\" macro_value3=\"0\" macro_desc=\"Macro A\""),
              std::string::npos);
    EXPECT_NE(text.find("<macroinfo name=\"Macro B\" macro_id=\"" + std::to_string(m_macroB) +
                        "\" times=\"5\" type=\"1\" delaytime=\"15\""),
              std::string::npos);
    // Steps in record-index order: the last inserted step has index 0.
    EXPECT_NE(text.find("<item desc=\"K&lt;&amp;&gt;&quot;&apos;3\" type=\"3\" value=\"68\" delay_time=\"30\""),
              std::string::npos);
    // One macroinfo per macro mapping: Macro A twice.
    std::size_t count = 0;
    for (std::size_t at = text.find("<macroinfo"); at != std::string::npos; at = text.find("<macroinfo", at + 1)) ++count;
    EXPECT_EQ(count, 3u);
    EXPECT_LT(text.find("keyitems"), text.find("<macroinfo"));
}

TEST_F(ProfileFilesTest, import_into_an_empty_database_creates_macros_and_relinks_the_keys) {
    const int profile = BuildSourceProfile();
    ASSERT_TRUE(ProfileFiles(m_source).ExportProfile(profile, "Source", Path("Gaming.v2.xml")));

    RecordingListener listener;
    listener.store = &m_target;
    const ImportResult result = ProfileFiles(m_target).ImportProfile(Path("Gaming.v2.xml"), &listener);
    ASSERT_TRUE(result.fileRead);
    EXPECT_EQ(result.name, "Gaming");
    EXPECT_EQ(result.macrosCreated, 2);  // Macro A appears twice in the file but is created once
    EXPECT_EQ(result.mappingsSaved, 4);
    ASSERT_GT(result.id, 0);
    EXPECT_EQ(m_target.GetActiveProfile(), result.id);
    ASSERT_EQ(listener.profiles.size(), 1u);
    EXPECT_EQ(listener.profiles[0], (std::pair<int, std::string>{result.id, "Gaming"}));

    std::vector<MacroRecord> macros;
    ASSERT_EQ(m_target.ListMacros(macros), 2);
    EXPECT_EQ(macros[0].name, "Macro A");
    EXPECT_EQ(macros[1].name, "Macro B");
    EXPECT_EQ(macros[1].playTimes, 5);
    EXPECT_NE(macros[0].macroId, m_macroA);
    ASSERT_EQ(listener.macros.size(), 2u);
    EXPECT_EQ(listener.macros[0].first, macros[0].macroId);
    EXPECT_EQ(listener.stepsWhenAdded, (std::vector<int>{4, 3}));

    std::vector<MacroStep> steps;
    ASSERT_EQ(m_target.ListMacroSteps(macros[0].macroId, steps), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(steps[i].recordIndex, i);
        EXPECT_EQ(steps[i].value, 65 + 3 - i);
        EXPECT_EQ(steps[i].description, "K<&>\"'" + std::to_string(3 - i));
    }

    for (const KeyMapping& mapping : Mappings(m_target, result.id)) {
        if (mapping.keyCode == 4 || mapping.keyCode == 7) {
            EXPECT_EQ(mapping.macroValue, macros[0].macroId);
        }
        if (mapping.keyCode == 6) {
            EXPECT_EQ(mapping.macroValue, macros[1].macroId);
        }
        if (mapping.keyCode == 5) {
            EXPECT_EQ(mapping.macroValue, 41);
        }
        EXPECT_EQ(mapping.layoutDesc, "layout & co");
        EXPECT_EQ(mapping.layoutValue, 7);
    }
}

TEST_F(ProfileFilesTest, importing_the_same_file_twice_creates_everything_again) {
    const int profile = BuildSourceProfile();
    ASSERT_TRUE(ProfileFiles(m_source).ExportProfile(profile, "Source", Path("Twice.xml")));
    ProfileFiles files(m_target);
    const ImportResult first = files.ImportProfile(Path("Twice.xml"), nullptr);
    const ImportResult second = files.ImportProfile(Path("Twice.xml"), nullptr);
    EXPECT_EQ(second.macrosCreated, 2);
    EXPECT_NE(first.id, second.id);
    std::vector<MacroRecord> macros;
    EXPECT_EQ(m_target.ListMacros(macros), 4);
    std::vector<ProfileRecord> profiles;
    ASSERT_EQ(m_target.ListProfiles(profiles), 2);
    EXPECT_EQ(profiles[0].name, "Twice");
    EXPECT_EQ(profiles[1].name, "Twice");
    // The second profile's keys play the second copies.
    for (const KeyMapping& mapping : Mappings(m_target, second.id)) {
        if (mapping.macroType == 3) {
            EXPECT_GE(mapping.macroValue, macros[2].macroId);
        }
    }
}

TEST_F(ProfileFilesTest, importing_into_its_own_database_reuses_the_macros) {
    const int profile = BuildSourceProfile();
    ProfileFiles files(m_source);
    ASSERT_TRUE(files.ExportProfile(profile, "Source", Path("Back.xml")));
    RecordingListener listener;
    const ImportResult result = files.ImportProfile(Path("Back.xml"), &listener);
    EXPECT_EQ(result.macrosCreated, 0);
    EXPECT_TRUE(listener.macros.empty());
    std::vector<MacroRecord> macros;
    EXPECT_EQ(m_source.ListMacros(macros), 4);
    for (const KeyMapping& mapping : Mappings(m_source, result.id)) {
        if (mapping.keyCode == 4) {
            EXPECT_EQ(mapping.macroValue, m_macroA);
        }
        if (mapping.keyCode == 6) {
            EXPECT_EQ(mapping.macroValue, m_macroB);
        }
    }
    // A renamed macro no longer matches by name and is created again.
    ASSERT_TRUE(m_source.RenameMacro(m_macroB, "Renamed"));
    EXPECT_EQ(files.ImportProfile(Path("Back.xml"), nullptr).macrosCreated, 1);
}

TEST_F(ProfileFilesTest, a_profile_without_mappings_exports_empty_keyitems) {
    ProfileRecord record;
    record.name = "Empty";
    const int profile = m_source.AddProfile(record);
    ASSERT_TRUE(ProfileFiles(m_source).ExportProfile(profile, "Empty", Path("empty.xml")));
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadFile(Path("empty.xml")));
    ASSERT_TRUE(doc.FindElement("profile"));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.FindElement("keyitems"));
    ASSERT_TRUE(doc.EnterElement());
    EXPECT_FALSE(doc.FindElement("item"));
    doc.LeaveElement();
    EXPECT_FALSE(doc.FindElement("macroinfo"));
    const ImportResult result = ProfileFiles(m_target).ImportProfile(Path("empty.xml"), nullptr);
    EXPECT_GT(result.id, 0);
    EXPECT_EQ(result.mappingsSaved, 0);
}

TEST_F(ProfileFilesTest, macro_export_and_import_round_trip) {
    const int id = AddMacro(m_source, "Stored name", 5, 3);
    ProfileFiles files(m_source);
    ASSERT_TRUE(files.ExportMacro(id, Path("combo.release.xml")));
    const std::string text = ReadFile(Path("combo.release.xml"));
    EXPECT_NE(text.find("<macroinfo name=\"Stored name\" times=\"3\" type=\"1\" delaytime=\"15\">"), std::string::npos);
    EXPECT_EQ(text.find("macro_id"), std::string::npos);

    RecordingListener listener;
    const ImportResult result = ProfileFiles(m_target).ImportMacro(Path("combo.release.xml"), &listener);
    ASSERT_GT(result.id, 0);
    EXPECT_EQ(result.name, "combo");
    ASSERT_EQ(listener.macros.size(), 1u);
    EXPECT_EQ(listener.macros[0], (std::pair<int, std::string>{result.id, "combo"}));
    MacroRecord macro;
    ASSERT_TRUE(m_target.GetMacro(result.id, macro));
    EXPECT_EQ(macro.name, "combo");
    EXPECT_EQ(macro.playTimes, 3);
    EXPECT_EQ(macro.delayTime, 15);
    std::vector<MacroStep> steps;
    ASSERT_EQ(m_target.ListMacroSteps(result.id, steps), 5);
    EXPECT_EQ(steps[0].value, 69);
    EXPECT_EQ(steps[4].recordIndex, 4);
    EXPECT_FALSE(files.ExportMacro(9999, Path("none.xml")));
    EXPECT_FALSE(fs::exists(Path("none.xml")));
}

TEST_F(ProfileFilesTest, a_macro_file_with_two_macroinfo_imports_only_the_first) {
    std::ofstream(Path("two.xml")) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<macro>"
                                      "<macroinfo name=\"one\" times=\"1\" type=\"0\" delaytime=\"0\"><macroitems>"
                                      "<item desc=\"A\" type=\"2\" value=\"65\" delay_time=\"5\"/></macroitems></macroinfo>"
                                      "<macroinfo name=\"two\" times=\"9\" type=\"0\" delaytime=\"0\"><macroitems>"
                                      "<item desc=\"B\" type=\"2\" value=\"66\" delay_time=\"5\"/>"
                                      "<item desc=\"B\" type=\"3\" value=\"66\" delay_time=\"5\"/></macroitems></macroinfo></macro>";
    const ImportResult result = ProfileFiles(m_target).ImportMacro(Path("two.xml"), nullptr);
    std::vector<MacroRecord> macros;
    ASSERT_EQ(m_target.ListMacros(macros), 1);
    EXPECT_EQ(macros[0].name, "two");  // named after the file
    EXPECT_EQ(macros[0].playTimes, 1);
    std::vector<MacroStep> steps;
    EXPECT_EQ(m_target.ListMacroSteps(result.id, steps), 1);
}

TEST_F(ProfileFilesTest, import_names_come_from_the_file_name) {
    const std::pair<const char*, const char*> cases[] = {
        {"/a/b/Gaming.v2.xml", "Gaming"}, {"Gaming.xml", "Gaming"}, {"/a.b/c/name", "name"},
        {"/x/.hidden.xml", ""}, {"C:\\Users\\me\\FPS.xml", "FPS"}, {"/a/b/", ""}};
    for (const auto& [path, name] : cases) EXPECT_EQ(ImportNameFromPath(path), name) << path;
}

TEST_F(ProfileFilesTest, unreadable_malformed_or_wrong_root_files_create_nothing) {
    std::ofstream(Path("broken.xml")) << "<profile><keyitems><item key_code=\"4\"";
    std::ofstream(Path("macro-root.xml")) << "<macro><macroinfo name=\"x\"/></macro>";
    std::ofstream(Path("profile-root.xml")) << "<profile><macroinfo name=\"x\" macro_id=\"1\"/></profile>";
    std::ofstream(Path("no-info.xml")) << "<macro><other/></macro>";
    ProfileFiles files(m_target);
    for (const char* name : {"missing.xml", "broken.xml", "macro-root.xml"}) {
        const ImportResult result = files.ImportProfile(Path(name), nullptr);
        EXPECT_FALSE(result.fileRead) << name;
        EXPECT_EQ(result.id, 0) << name;
    }
    for (const char* name : {"missing.xml", "broken.xml", "profile-root.xml", "no-info.xml"}) {
        EXPECT_EQ(files.ImportMacro(Path(name), nullptr).id, 0) << name;
    }
    std::vector<MacroRecord> macros;
    std::vector<ProfileRecord> profiles;
    EXPECT_EQ(m_target.ListMacros(macros), 0);
    EXPECT_EQ(m_target.ListProfiles(profiles), 0);
}

TEST_F(ProfileFilesTest, a_closed_store_creates_nothing_and_lists_nothing) {
    const int profile = BuildSourceProfile();
    ASSERT_TRUE(ProfileFiles(m_source).ExportProfile(profile, "Source", Path("p.xml")));
    m_target.CloseDatabase();
    RecordingListener listener;
    const ImportResult result = ProfileFiles(m_target).ImportProfile(Path("p.xml"), &listener);
    EXPECT_TRUE(result.fileRead);
    EXPECT_EQ(result.id, 0);
    EXPECT_TRUE(listener.profiles.empty());
    EXPECT_TRUE(listener.macros.empty());
    // A readable macro file whose insert fails lists no entry with id 0.
    ASSERT_TRUE(ProfileFiles(m_source).ExportMacro(m_macroA, Path("m.xml")));
    const ImportResult macro = ProfileFiles(m_target).ImportMacro(Path("m.xml"), &listener);
    EXPECT_TRUE(macro.fileRead);
    EXPECT_EQ(macro.id, 0);
    EXPECT_TRUE(listener.macros.empty());
}

TEST_F(ProfileFilesTest, a_key_listed_twice_keeps_its_last_item_as_saving_it_twice_would) {
    std::ofstream(Path("twice.xml")) << "<profile><profileinfo name=\"x\"/><keyitems>"
                                        "<item fn_layer=\"0\" key_code=\"4\" macro_type=\"2\" macro_value=\"10\"/>"
                                        "<item fn_layer=\"0\" key_code=\"4\" macro_type=\"2\" macro_value=\"11\"/>"
                                        "<item fn_layer=\"0\" key_code=\"5\" macro_type=\"2\" macro_value=\"12\"/>"
                                        "<item fn_layer=\"0\" key_code=\"5\" macro_type=\"2\" macro_value=\"0\"/>"
                                        "<item fn_layer=\"0\" key_code=\"0\" macro_type=\"2\" macro_value=\"7\"/>"
                                        "<item fn_layer=\"1\" key_code=\"4\" macro_type=\"2\" macro_value=\"13\"/>"
                                        "</keyitems></profile>";
    const ImportResult result = ProfileFiles(m_target).ImportProfile(Path("twice.xml"), nullptr);
    ASSERT_GT(result.id, 0) << result.reason;
    EXPECT_EQ(result.mappingsSaved, 2);
    const std::vector<KeyMapping> layer0 = Mappings(m_target, result.id);
    ASSERT_EQ(layer0.size(), 1u);
    EXPECT_EQ(layer0[0].keyCode, 4);
    EXPECT_EQ(layer0[0].macroValue, 11);
    std::vector<KeyMapping> layer1;
    ASSERT_EQ(m_target.ListKeyMappings(result.id, 1, layer1), 1);
    EXPECT_EQ(layer1[0].macroValue, 13);
}

// A profile file with `keyItems` key items, then `macros` macroinfo entries
// (ids 0, 1, ... unless `sameId`), the first with `firstSteps` steps and each
// other with `otherSteps`.
std::string HostileProfile(int keyItems, int macros, int firstSteps, int otherSteps = 0, bool sameId = false) {
    std::string text = "<profile><profileinfo name=\"x\"/><keyitems>";
    for (int i = 0; i < keyItems; ++i) {
        text += "<item fn_layer=\"0\" key_code=\"" + std::to_string(i + 1) +
                "\" macro_type=\"99999999999\" macro_value=\"-99999999999\" macro_value2=\"1\"/>";
    }
    text += "</keyitems>";
    for (int i = 0; i < macros; ++i) {
        text += "<macroinfo name=\"m" + std::to_string(i) + "\" macro_id=\"" + std::to_string(sameId ? 7 : i) +
                "\" times=\"4294967296\"><macroitems>";
        for (int s = 0; s < (i == 0 ? firstSteps : otherSteps); ++s)
            text += "<item type=\"2\" value=\"65\" delay_time=\"-1\"/>";
        text += "</macroitems></macroinfo>";
    }
    for (int i = 0; i < 200; ++i) text += "<deep>";
    for (int i = 0; i < 200; ++i) text += "</deep>";
    text += "</profile>";
    return text;
}

TEST_F(ProfileFilesTest, a_file_at_every_limit_is_imported_whole) {
    std::ofstream(Path("limits.xml")) << HostileProfile(kMaxImportedKeyItems, kMaxImportedMacros, kMaxImportedMacroSteps);
    const ImportResult result = ProfileFiles(m_target).ImportProfile(Path("limits.xml"), nullptr);
    ASSERT_GT(result.id, 0) << result.reason;
    EXPECT_EQ(result.failure, ImportFailure::None);
    EXPECT_EQ(result.mappingsSaved, kMaxImportedKeyItems);
    EXPECT_EQ(result.macrosCreated, kMaxImportedMacros);
    std::vector<MacroRecord> macros;
    m_target.ListMacros(macros);
    ASSERT_FALSE(macros.empty());
    EXPECT_EQ(macros[0].playTimes, 2147483647);
    std::vector<MacroStep> steps;
    EXPECT_EQ(m_target.ListMacroSteps(macros[0].macroId, steps), kMaxImportedMacroSteps);
    const std::vector<KeyMapping> mappings = Mappings(m_target, result.id);
    ASSERT_FALSE(mappings.empty());
    EXPECT_EQ(mappings[0].macroType, 2147483647);
    EXPECT_EQ(mappings[0].macroValue, -2147483647 - 1);
}

TEST_F(ProfileFilesTest, a_file_past_any_limit_is_refused_whole) {
    BuildSourceProfile();  // the target must keep what it holds
    ProfileRecord kept;
    kept.name = "Kept";
    ASSERT_GT(m_target.AddProfile(kept), 0);
    const std::string before = testing::RawConnection(Path("target.db")).DumpAllTables();
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"key items", HostileProfile(kMaxImportedKeyItems + 1, 0, 0)},
        {"distinct macros", HostileProfile(0, kMaxImportedMacros + 1, 0)},
        {"steps of one macro", HostileProfile(0, 1, kMaxImportedMacroSteps + 1)},
        {"steps of all macros", HostileProfile(0, 6, kMaxImportedMacroSteps, kMaxImportedMacroSteps)},
        {"macro entries", HostileProfile(0, kMaxImportedKeyItems + 1, 1, 1, true)},
        // The old failure: 18 MB of bare items became millions of rows.
        {"bare steps", "<profile><macroinfo macro_id=\"1\"><macroitems>" + [] {
             std::string items;
             for (int i = 0; i < 200000; ++i) items += "<item/>";
             return items;
         }() + "</macroitems></macroinfo></profile>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(Path("past.xml"), std::ios::trunc) << c.text;
        RecordingListener listener;
        const ImportResult result = ProfileFiles(m_target).ImportProfile(Path("past.xml"), &listener);
        EXPECT_EQ(result.failure, ImportFailure::TooManyItems);
        EXPECT_TRUE(result.fileRead);
        EXPECT_EQ(result.id, 0);
        EXPECT_NE(result.reason.find("more than"), std::string::npos) << result.reason;
        EXPECT_TRUE(listener.macros.empty());
        EXPECT_TRUE(listener.profiles.empty());
        EXPECT_EQ(testing::RawConnection(Path("target.db")).DumpAllTables(), before);
    }
    // A macro file past its step limit is refused the same way.
    std::string macro = "<macro><macroinfo><macroitems>";
    for (int s = 0; s <= kMaxImportedMacroSteps; ++s) macro += "<item type=\"2\" value=\"65\"/>";
    std::ofstream(Path("long.xml")) << macro + "</macroitems></macroinfo></macro>";
    const ImportResult result = ProfileFiles(m_target).ImportMacro(Path("long.xml"), nullptr);
    EXPECT_EQ(result.failure, ImportFailure::TooManyItems);
    EXPECT_EQ(result.id, 0);
    EXPECT_EQ(testing::RawConnection(Path("target.db")).DumpAllTables(), before);
}

}  // namespace
}  // namespace keltrane
