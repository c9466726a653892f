#include "platform/Paths.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace keltrane::platform;
using keltrane::testing::ScopedEnv;
using keltrane::testing::TempDir;

TEST(Paths, EnsureDirectoryCreatesEveryMissingLevel) {
    TempDir tmp;
    std::string deep = tmp / "a/b/c/Keltrane Files/db";
    EXPECT_TRUE(EnsureDirectory(deep));
    EXPECT_TRUE(std::filesystem::is_directory(deep));
    EXPECT_TRUE(EnsureDirectory(deep)) << "an existing folder succeeds again";
    EXPECT_TRUE(EnsureDirectory(tmp / "a//b\\c2")) << "doubled and backward separators are tolerated";
    EXPECT_TRUE(std::filesystem::is_directory(tmp / "a/b/c2"));
}

TEST(Paths, EnsureDirectoryFailsWhereAFileStands) {
    TempDir tmp;
    tmp.Write("file", "x");
    EXPECT_FALSE(EnsureDirectory(tmp / "file"));
    EXPECT_FALSE(EnsureDirectory(tmp / "file/sub"));
}

TEST(Paths, DataFolderFollowsXdgDataHomeAndEndsInSeparator) {
    struct Case {
        const char* xdg;  // null: unset
        const char* home;
        const char* name;
        const char* expected;
    } cases[] = {
        {"/x/data", "/h", "Keltrane", "/x/data/Keltrane Files/"},
        {"/x/data/", "/h", "Keltrane", "/x/data/Keltrane Files/"},
        {nullptr, "/home/u", "Keltrane", "/home/u/.local/share/Keltrane Files/"},
        {"relative/is/ignored", "/home/u", "K", "/home/u/.local/share/K Files/"},
        {"/x", "/h", "", "/x/ Files/"},
    };
    for (const auto& c : cases) {
        ScopedEnv home("HOME", c.home);
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg ? c.xdg : "");
        if (!c.xdg) ::unsetenv("XDG_DATA_HOME");
        EXPECT_EQ(DataFolder(c.name), c.expected) << (c.xdg ? c.xdg : "(unset)");
    }
}

TEST(Paths, ModuleFolderOverrideAndSlashForms) {
    SetModuleFolderForTesting("/opt/k");
    EXPECT_EQ(ModuleFolder(), "/opt/k/");
    EXPECT_EQ(ModuleFolderNoSlash(), "/opt/k");
    SetModuleFolderForTesting("");
    EXPECT_EQ(ModuleFolder().back(), '/');
    EXPECT_TRUE(std::filesystem::is_directory(ModuleFolder()));
}

TEST(Paths, NormalizePath) {
    EXPECT_EQ(NormalizePath("layouts\\k7pro.xml"), "layouts/k7pro.xml");
    EXPECT_EQ(NormalizePath("/opt/k//config.xml"), "/opt/k/config.xml");
    EXPECT_EQ(NormalizePath("icon//icon_pc.png"), "icon/icon_pc.png");
    EXPECT_EQ(NormalizePath("/a\\\\b"), "/a/b");
}

// Names from the catalogue become one folder or file name: nothing in them
// leads out of the parent folder.
TEST(Paths, NamesUsedInPathsCannotLeaveTheirFolder) {
    const std::pair<std::string, std::string> cases[] = {
        {"Keltrane", "Keltrane"},
        {"Teclado Ção ✓", "Teclado Ção ✓"},
        {"../../etc", "_.._etc"},
        {"..", ""},
        {".", ""},
        {".hidden", "hidden"},
        {"a/b", "a_b"},
        {"..\\..\\x", "_.._x"},
        {std::string("nul\0byte", 8), "nul_byte"},
        {"tab\there\n", "tab_here_"},
        {"", ""},
    };
    for (const auto& [name, safe] : cases) EXPECT_EQ(SafeFileName(name), safe) << name;

    ScopedEnv xdg("XDG_DATA_HOME", "/x/data");
    for (const auto& [name, safe] : cases) {
        const std::filesystem::path folder = std::filesystem::path(DataFolder(name)).lexically_normal();
        EXPECT_EQ(folder.parent_path().parent_path(), "/x/data") << name;
        EXPECT_EQ(folder.parent_path().filename(), safe + " Files") << name;
    }
}
