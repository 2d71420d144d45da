// Files on device paths: names without case, share modes that hold across
// programs, folder searches in name order, the wide C file calls in text
// mode, special folders, refused paths, and libraries loaded by name.
#include "device_fixture.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/library.h"
#include "platform/process.h"
#include "platform/text.h"
#include "platform/sync.h"

#include <filesystem>
#include <fstream>

using fixture::Device;
using fixture::Program;

namespace {

// Opens an existing file unless told otherwise. The caller must close the handle; after
// INVALID_HANDLE_VALUE the last error holds the reason.
HANDLE Open(const char16_t* path, DWORD access, DWORD share, DWORD creation = OPEN_EXISTING)
{
    return CreateFile(path, access, share, nullptr, creation, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Does a single read of at most 256 bytes and decodes them as UTF-8, which is enough for the short
// texts here. It shares reading only, so a handle still open for writing makes it return the
// marker.
std::u16string ReadAll(const char16_t* path)
{
    HANDLE f = Open(path, GENERIC_READ, FILE_SHARE_READ);
    if (f == INVALID_HANDLE_VALUE) return u"<none>";
    char buffer[256];
    DWORD read = 0;
    ReadFile(f, buffer, sizeof buffer, &read, nullptr);
    CloseHandle(f);
    return WideFromUtf8(std::string(buffer, read));
}

TEST(Files, PathsWithoutCaseAndFromTheRoot)
{
    Device device;
    // Share mode 0 locks out other opens, so this handle must be closed before ReadAll can
    // succeed.
    HANDLE f = Open(u"\\My Documents\\Notes.TXT", GENERIC_WRITE, 0, CREATE_ALWAYS);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(f, "hello", 5, &written, nullptr));
    CloseHandle(f);
    EXPECT_EQ(ReadAll(u"\\my documents\\notes.txt"), u"hello");
    // A path without a leading separator also starts at the root, and forward slashes work like
    // backslashes.
    EXPECT_EQ(ReadAll(u"My Documents/NOTES.txt"), u"hello");
    // Lookups ignore case, but the host file keeps the spelling it was created with.
    EXPECT_TRUE(std::filesystem::exists(device.root() + "/My Documents/Notes.TXT"));
    // The first ".." leads back to the root and the second would climb above it. Such a path is
    // refused as malformed instead of being looked up on the host.
    EXPECT_EQ(Open(u"\\My Documents\\..\\..\\etc\\passwd", GENERIC_READ, FILE_SHARE_READ), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_PATHNAME));
    // A path into the device's own ".device" folder reports no attributes to a program.
    EXPECT_EQ(GetFileAttributes(u"\\.device\\socket"), INVALID_FILE_ATTRIBUTES);
}

// One pair of opens on the same file: the access and sharing of the handle held first, those of
// the second attempt, and whether that attempt succeeds.
struct ShareCase {
    const char* name;
    DWORD firstAccess, firstShare, secondAccess, secondShare;
    bool secondOpens;
};

class ShareModes : public ::testing::TestWithParam<ShareCase> {};

TEST_P(ShareModes, HoldAcrossPrograms)
{
    const ShareCase& c = GetParam();
    Device device;
    Program& a = device.Start("a");
    HANDLE held = INVALID_HANDLE_VALUE;
    // The first handle is opened inside program "a" and the second by the test's driver, so the
    // share modes have to hold between programs. OPEN_ALWAYS creates the file if needed.
    a.Run([&] { held = Open(u"\\Temp\\shared.bin", c.firstAccess, c.firstShare, OPEN_ALWAYS); });
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    device.UseDriver();
    // The different spelling checks that sharing is tracked by file and not by the path text.
    HANDLE second = Open(u"\\TEMP\\Shared.bin", c.secondAccess, c.secondShare);
    EXPECT_EQ(second != INVALID_HANDLE_VALUE, c.secondOpens);
    if (second != INVALID_HANDLE_VALUE) CloseHandle(second);
    else EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    // The handle was opened in program "a", so it is closed there as well.
    a.Run([&] { CloseHandle(held); });
    // Once closed, anyone may open it.
    device.UseDriver();
    // Asking for full access with no sharing succeeds only if no earlier handle still counts, so
    // this also catches a refused open that left a trace.
    HANDLE after = Open(u"\\Temp\\shared.bin", GENERIC_READ | GENERIC_WRITE, 0);
    EXPECT_NE(after, INVALID_HANDLE_VALUE);
    CloseHandle(after);
}

// The check runs both ways: each side's access must be covered by the other's sharing. In
// SecondMustShareWhatFirstDoes the first handle allows reading, but the second shares only reading
// while the first holds write access, so it is refused. The lambda turns row names into test
// names, so they must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Platform, ShareModes,
    ::testing::Values(ShareCase{"NoSharingLocksOut", GENERIC_READ, 0, GENERIC_READ, FILE_SHARE_READ, false},
                      ShareCase{"ReadersShare", GENERIC_READ, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ, true},
                      ShareCase{"WriterNeedsWriteShare", GENERIC_READ, FILE_SHARE_READ, GENERIC_WRITE, FILE_SHARE_READ,
                                false},
                      ShareCase{"SecondMustShareWhatFirstDoes", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                GENERIC_READ, FILE_SHARE_READ, false},
                      ShareCase{"BothShareAll", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Files, SearchesGoByNameWithoutCase)
{
    fixture::DeviceSetup setup;
    // Runs on the root folder to lay out the files, in an order that is not sorted, so the sorted
    // result below cannot come from creation order.
    setup.prepare = [](const std::string& root) {
        std::filesystem::create_directories(root + "/My Documents/My Pictures/sub");
        for (const char* name : {"b.jpg", "A.JPG", "c.png", "a2.jpg"})
            std::ofstream(root + "/My Documents/My Pictures/" + name) << name;
    };
    Device device(setup);
    WIN32_FIND_DATA data;
    std::vector<std::u16string> names;
    HANDLE find = FindFirstFile(u"\\My Documents\\My Pictures\\*.jpg", &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    // FindFirstFile has already filled in the first match, so the loop body must run before
    // FindNextFile overwrites it.
    do names.push_back(data.cFileName);
    while (FindNextFile(find, &data));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    FindClose(find);
    // "*.jpg" also finds "A.JPG". Without case, "a.jpg" comes before "a2.jpg" because the full
    // stop sorts before the digit 2.
    EXPECT_EQ(names, (std::vector<std::u16string>{u"A.JPG", u"a2.jpg", u"b.jpg"}));
    find = FindFirstFile(u"\\My Documents\\My Pictures\\*", &data);
    bool sawFolder = false;
    // Files and folders come from the same search, and only the attribute tells them apart, so
    // both name and attribute must match in one entry.
    do sawFolder |= std::u16string(data.cFileName) == u"sub" && (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    while (FindNextFile(find, &data));
    FindClose(find);
    EXPECT_TRUE(sawFolder);
    EXPECT_EQ(FindFirstFile(u"\\My Documents\\My Pictures\\*.gif", &data), INVALID_HANDLE_VALUE);
    // A search with no match at all ends in ERROR_FILE_NOT_FOUND, while one that runs out of
    // entries ends in ERROR_NO_MORE_FILES.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(Files, WideTextModeReadsAndWritesUtf16Lines)
{
    Device device;
    FILE* out = _wfopen(u"\\Temp\\lang.ini", u"w");
    ASSERT_NE(out, nullptr);
    fputws(u"s_Unlock=slide to unlock\n", out);
    fputws(u"s_Kelvo=Kelvo\n", out);
    // Closing flushes the text to the host file, which is read back as raw bytes next.
    std::fclose(out);
    std::ifstream raw(device.root() + "/Temp/lang.ini", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(raw)), std::istreambuf_iterator<char>());
    // Each character takes two bytes, low byte first, and no byte-order mark is written. The
    // explicit length of 4 is needed because the expected bytes contain zeros.
    EXPECT_EQ(bytes.substr(0, 4), std::string("s\0_\0", 4));
    // The "\n" passed to fputws has become a carriage return and a line feed.
    EXPECT_EQ(bytes.substr(bytes.size() - 4), std::string("\r\0\n\0", 4));

    // A byte-order mark at the start is skipped in text mode.
    FILE* bom = _wfopen(u"\\Temp\\bom.ini", u"wb");
    // Opened as binary, so the mark and the "\r\n" pairs reach the file unchanged and the reader
    // has something to translate.
    fputws(u"\xFEFFk=v\r\nx=y\r\n", bom);
    std::fclose(bom);
    FILE* in = _wfopen(u"\\Temp\\BOM.ini", u"r");
    ASSERT_NE(in, nullptr);
    WCHAR line[16];
    ASSERT_NE(fgetws(line, 16, in), nullptr);
    // Mark and carriage return are both gone: the line is k, =, v and "\n".
    EXPECT_EQ(std::u16string(line), u"k=v\n");
    // The size counts the terminator, so 3 leaves room for two characters and the call stops in
    // the middle of the line.
    ASSERT_NE(fgetws(line, 3, in), nullptr);
    EXPECT_EQ(std::u16string(line), u"x=");
    std::fclose(in);
}

TEST(Files, SpecialFoldersAndFileOperations)
{
    Device device;
    WCHAR path[MAX_PATH];
    ASSERT_TRUE(SHGetSpecialFolderPath(nullptr, path, CSIDL_PROGRAM_FILES, FALSE));
    EXPECT_EQ(std::u16string(path), u"\\Program Files");
    // TRUE asks for the folder to be created if it is missing, so its attributes can be checked
    // right after.
    ASSERT_TRUE(SHGetSpecialFolderPath(nullptr, path, CSIDL_MYPICTURES, TRUE));
    EXPECT_EQ(std::u16string(path), u"\\My Documents\\My Pictures");
    EXPECT_TRUE(GetFileAttributes(path) & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_TRUE(CreateDirectory(u"\\Temp\\x", nullptr));
    // "X" and "x" name the same folder, so the second creation fails.
    EXPECT_FALSE(CreateDirectory(u"\\Temp\\X", nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    HANDLE f = Open(u"\\Temp\\x\\a.txt", GENERIC_WRITE, 0, CREATE_NEW);
    CloseHandle(f);
    // An existing file gives ERROR_FILE_EXISTS here, unlike the ERROR_ALREADY_EXISTS that
    // CreateDirectory reports.
    EXPECT_EQ(Open(u"\\Temp\\x\\a.txt", GENERIC_WRITE, 0, CREATE_NEW), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
    // TRUE forbids overwriting, so the same copy succeeds once and then fails on the file it made.
    EXPECT_TRUE(CopyFile(u"\\Temp\\x\\a.txt", u"\\Temp\\x\\b.txt", TRUE));
    EXPECT_FALSE(CopyFile(u"\\Temp\\x\\a.txt", u"\\Temp\\x\\b.txt", TRUE));
    EXPECT_TRUE(MoveFile(u"\\Temp\\x\\b.txt", u"\\Temp\\x\\c.txt"));
    // Both "a.txt" and the renamed "c.txt" are still inside. A folder can go only when it is
    // empty, so the deletes below must come first.
    EXPECT_FALSE(RemoveDirectory(u"\\Temp\\x"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
    EXPECT_TRUE(DeleteFile(u"\\Temp\\x\\a.txt"));
    EXPECT_TRUE(DeleteFile(u"\\Temp\\x\\c.txt"));
    EXPECT_TRUE(RemoveDirectory(u"\\Temp\\x"));
    EXPECT_FALSE(DeleteFile(u"\\Temp\\x\\a.txt"));
}

TEST(Files, AReadOnlyFileIsNotDeletedAndReplacingNeedsTheOldFile)
{
    Device device;
    CreateDirectory(u"\\Temp", nullptr);
    CloseHandle(Open(u"\\Temp\\kept.txt", GENERIC_WRITE, 0, CREATE_NEW));
    // The read-only bit alone blocks deletion. It has to be cleared before the later DeleteFile
    // can succeed.
    ASSERT_TRUE(SetFileAttributes(u"\\Temp\\kept.txt", FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(DeleteFile(u"\\Temp\\kept.txt"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_NE(GetFileAttributes(u"\\Temp\\kept.txt"), INVALID_FILE_ATTRIBUTES);
    ASSERT_TRUE(SetFileAttributes(u"\\Temp\\kept.txt", FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(DeleteFile(u"\\Temp\\kept.txt"));

    HANDLE file = Open(u"\\Temp\\new.txt", GENERIC_WRITE, 0, CREATE_NEW);
    DWORD written = 0;
    WriteFile(file, "new", 3, &written, nullptr);
    CloseHandle(file);
    // The first path is the file to be replaced and the second the one that takes its place. With
    // no old file the call fails, and "new.txt" stays for the next try.
    EXPECT_FALSE(DeleteAndRenameFile(u"\\Temp\\old.txt", u"\\Temp\\new.txt"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // The old file is created empty, so the text read at the end can only have come from
    // "new.txt".
    CloseHandle(Open(u"\\Temp\\old.txt", GENERIC_WRITE, 0, CREATE_NEW));
    EXPECT_TRUE(DeleteAndRenameFile(u"\\Temp\\old.txt", u"\\Temp\\new.txt"));
    EXPECT_EQ(GetFileAttributes(u"\\Temp\\new.txt"), INVALID_FILE_ATTRIBUTES);
    file = Open(u"\\Temp\\old.txt", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    // Four zeroed bytes for a read of three keep the text terminated.
    char text[4] = {};
    DWORD read = 0;
    ReadFile(file, text, 3, &read, nullptr);
    CloseHandle(file);
    EXPECT_EQ(std::string(text), "new");
}

TEST(Libraries, ServedByNameOrReportedMissing)
{
    Device device;
    // Library names match without case, and "toolhelp" below shows that the ".dll" ending may be
    // left out.
    HMODULE core = LoadLibrary(u"COREDLL.DLL");
    EXPECT_NE(core, nullptr);
    HMODULE toolhelp = LoadLibrary(u"toolhelp");
    ASSERT_NE(toolhelp, nullptr);
    // The lookup yields the very function this test is linked with, so calling through the pointer
    // and calling by name are the same.
    EXPECT_EQ(GetProcAddress(toolhelp, u"Process32First"), reinterpret_cast<FARPROC>(&Process32First));
    EXPECT_EQ(GetProcAddress(toolhelp, u"NoSuchCall"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    // MAKEINTRESOURCE packs a number into the pointer itself, so the lookup must recognise an
    // ordinal and not read it as a string.
    EXPECT_EQ(GetProcAddress(toolhelp, MAKEINTRESOURCE(999)), nullptr);
    // A library the platform does not serve gives null and a last error, so a program can go on
    // without it.
    EXPECT_EQ(LoadLibrary(u"HTCAPI.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

}  // namespace
