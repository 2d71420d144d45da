// The export after a Save, byte for byte against the file of the built-in
// options (data/built_in_export.reg): paths and quotes escaped for a
// registry editor, texts holding CR or LF and values too long to read left
// out, the file ending after the Exceptions section without a ZqVEXE key,
// a second Save replacing the file, and a file that cannot be made.
#include "settings/settings_export.h"

#include "settings/tests/settings_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using settingsfixture::SettingsTest;

namespace {

// UTF-8 lines as the export writes them: UTF-16LE, each ending in CR LF.
std::string AsExported(const std::string& text)
{
    std::string bytes;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        for (char16_t c : WideFromUtf8(line) + u"\r\n") {
            bytes.push_back(static_cast<char>(c & 0xFF));
            bytes.push_back(static_cast<char>(c >> 8));
        }
    }
    return bytes;
}

std::string FileText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

class Export : public SettingsTest {
protected:
    Export()
    {
        SetText(u"Wallpaper", u"\\Storage Card\\My Pictures\\Holidays\\beach.jpg");
        SetText(u"UnlockRunEXE", u"\"\\Windows\\run.exe\" -x");
        SetValue(u"ExceptionEXE00", REG_SZ, settingsfixture::TextBytes(u"cprog.exe"), suite::kExceptionsKey);
        SetValue(u"ExceptionEXE01", REG_SZ, settingsfixture::TextBytes(u"tmail.exe"), suite::kExceptionsKey);
        // Written by another program: a line of its own, a section of its own.
        SetValue(u"ExceptionEXE03", REG_SZ,
                 settingsfixture::TextBytes(u"x.exe\"\r\n[HKEY_LOCAL_MACHINE\\Software]\r\n\"y\"=\"z"),
                 suite::kExceptionsKey);
        SetValue(u"ExceptionEXE05", REG_SZ, settingsfixture::TextBytes(u"a\nb"), suite::kExceptionsKey);
        SetValue(u"ExceptionEXE07", REG_SZ, settingsfixture::TextBytes(std::u16string(200, u'x')),
                 suite::kExceptionsKey);
        SetValue(u"ExceptionEXE19", REG_SZ, {}, suite::kExceptionsKey);
    }
    std::string Expected()
    {
        return FileText(std::string(KELVO_SOURCE_DIR) + "/settings/tests/data/built_in_export.reg");
    }
    std::string ExportPath() { return device.root() + "/Program Files/Kelvo/kelvo Settings.reg"; }
    bool Save()
    {
        Load();
        return Read<bool>([] { return SaveSettings(); });
    }
};

TEST_F(Export, HoldsEveryOptionEscapedAndEndsAfterTheExceptions)
{
    ASSERT_TRUE(Save());
    EXPECT_EQ(FileText(ExportPath()), AsExported(Expected()));
}

TEST_F(Export, WithTheLaunchListItsSectionFollowsAndASecondSaveReplacesTheFile)
{
    std::string launchers = "\n[HKEY_CURRENT_USER\\Software\\Holvane\\Kelvo\\ZqVEXE]\n";
    for (int n = 0; n < 9; ++n) {
        for (const char* part : {"File", "Parameters"}) {
            const std::string name = std::to_string(n) + part;
            SetValue(WideFromUtf8(name).c_str(), REG_SZ, {}, suite::kLaunchersKey);
            launchers += "\"" + name + "\"=\"\"\n";
        }
    }
    ASSERT_TRUE(Save());
    ASSERT_TRUE(Read<bool>([] { return SaveSettings(); }));
    EXPECT_EQ(FileText(ExportPath()), AsExported(Expected() + launchers));
}

TEST_F(Export, AFileThatCannotBeMadeLeavesTheSaveStanding)
{
    std::filesystem::create_directory(ExportPath());
    Load();
    On([] { RowAt({6, 3}).value = 0; });
    EXPECT_TRUE(Read<bool>([] { return SaveSettings(); }));
    EXPECT_EQ(Stored(u"BottomCurtain"), std::vector<BYTE>{0});
    EXPECT_TRUE(std::filesystem::is_directory(ExportPath()));
}

}  // namespace
