// The shell registration of document types on the desktop: an extension's
// MIME type from the shared MIME-info globs of the XDG data folders, and the
// program offered for types in the user's mimeapps.list without touching
// anyone's default or other entries.
#include "platform/win/DesktopFileTypes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& p)
{
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void Write(const fs::path& p, const std::string& text)
{
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

class DesktopFileTypes : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/vesk-types-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root_ = tmpl;
        Save("XDG_DATA_HOME", (root_ / "home").string());
        Save("XDG_DATA_DIRS", (root_ / "local").string() + ":" + (root_ / "system").string());
        // The system knows text files and a competing guess for ".pxv"; the
        // program's own package, installed under another prefix, weighs more.
        // Wildcards inside a glob match too, after every plain "*.ext" glob.
        Write(root_ / "system/mime/globs2", "# comment\n50:text/plain:*.txt\n40:application/x-other:*.pxv\n"
                                            "60:text/x-java:*.java\n90:application/x-dash:*.*-template\n"
                                            "10:text/x-plain-template:*.txt-template\n");
        Write(root_ / "local/mime/globs2", "50:application/x-veskpro-project:*.pxv\n10:text/x-weak:*.txt\n");
    }
    void TearDown() override
    {
        for (auto& [name, value] : saved_) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
        fs::remove_all(root_);
    }
    void Save(const std::string& name, const std::string& value)
    {
        const char* old = std::getenv(name.c_str());
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        setenv(name.c_str(), value.c_str(), 1);
    }
    fs::path List() const { return root_ / "home/applications/mimeapps.list"; }

    fs::path root_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(DesktopFileTypes, AnExtensionsTypeIsTheHeaviestGlobs)
{
    const struct {
        const char* extension;
        const char* type;
    } cases[] = {
        {".pxv", "application/x-veskpro-project"},
        {"PXV", "application/x-veskpro-project"},
        {".txt", "text/plain"},
        {".java", "text/x-java"},
        {".nothing", ""},
        {".java-template", "application/x-dash"},
        {".JAVA-TEMPLATE", "application/x-dash"},
        {".txt-template", "text/x-plain-template"},
        {".java-templates", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(vesk::MimeTypeOfExtension(c.extension), c.type) << c.extension;
}

TEST_F(DesktopFileTypes, TheProgramJoinsTheListsAndTakesNoDefault)
{
    const std::string before = "[Default Applications]\ntext/plain=other.desktop;\n\n"
                               "[Added Associations]\ntext/plain=other.desktop;\n# a note\n\n"
                               "[Removed Associations]\ntext/x-java=veskpro.desktop;\n";
    Write(List(), before);
    ASSERT_TRUE(vesk::OfferForMimeTypes({"text/plain", "application/x-veskpro-project"}, "veskpro.desktop", "Vesk Pro",
                                        "/opt/v/veskpro"));
    EXPECT_EQ(Read(List()), "[Default Applications]\ntext/plain=other.desktop;\n\n"
                            "[Added Associations]\ntext/plain=other.desktop;veskpro.desktop;\n# a note\n"
                            "application/x-veskpro-project=veskpro.desktop;\n\n"
                            "[Removed Associations]\ntext/x-java=veskpro.desktop;\n");
    // A second start changes nothing.
    const std::string once = Read(List());
    ASSERT_TRUE(vesk::OfferForMimeTypes({"text/plain", "application/x-veskpro-project"}, "veskpro.desktop", "Vesk Pro",
                                        "/opt/v/veskpro"));
    EXPECT_EQ(Read(List()), once);
    // No entry installed anywhere: the user's own starts this program, one
    // file a start (the file manager starts one per file, each handed over).
    const std::string entry = Read(root_ / "home/applications/veskpro.desktop");
    EXPECT_NE(entry.find("Exec=\"/opt/v/veskpro\" %f\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("MimeType=text/plain;application/x-veskpro-project;\n"), std::string::npos) << entry;
}

TEST_F(DesktopFileTypes, AnInstalledEntryIsUsedAndAMissingListIsMade)
{
    Write(root_ / "system/applications/veskpro.desktop", "[Desktop Entry]\n");
    ASSERT_TRUE(vesk::OfferForMimeTypes({"text/plain"}, "veskpro.desktop", "Vesk Pro", "/usr/bin/veskpro"));
    EXPECT_EQ(Read(List()), "[Added Associations]\ntext/plain=veskpro.desktop;\n");
    EXPECT_FALSE(fs::exists(root_ / "home/applications/veskpro.desktop")) << "the installed entry is the one";
}

// The running program offers itself: the entry it writes starts this
// process's executable.
TEST_F(DesktopFileTypes, TheRunningProgramOffersItsOwnExecutable)
{
    ASSERT_TRUE(vesk::OfferThisProgramForMimeTypes({vesk::MimeTypeOfExtension(".java-template")}, "Vesk Pro"));
    EXPECT_EQ(Read(List()), "[Added Associations]\napplication/x-dash=veskpro.desktop;\n");
    const std::string entry = Read(root_ / "home/applications/veskpro.desktop");
    EXPECT_NE(entry.find("Exec=\"" + fs::read_symlink("/proc/self/exe").string() + "\" %f\n"), std::string::npos)
        << entry;
}

} // namespace
