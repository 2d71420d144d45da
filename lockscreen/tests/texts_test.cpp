// kelvo's texts from lang.ini: the lookup rules on small files, the built-in
// texts, the texts that need their option, the labels made from them and the
// owner line.
#include "lockscreen/core/texts.h"
#include "lockscreen/tests/theme_fixture.h"

#include <filesystem>

using lockfixture::InProgramFolder;
using lockfixture::ThemedLockScreen;

namespace {

// Checks the texts kelvo ends up with by preparing a language file, owner values and options,
// running the real loader and looking at what it left behind. The file and the registry values are
// written first, then Loaded clears the texts, applies the options and loads. Texts are compared
// on the returned copy, while labels and the owner line are read from the shared pictures inside
// kelvo.Run. Owner changes after the load arrive through a service message, without another load.
class Texts : public ThemedLockScreen {
protected:
    Texts() : ThemedLockScreen("qvga") {}
    void WriteLang(const std::u16string& text)
    {
        lockfixture::WriteUtf16File(InProgramFolder(device, "lang.ini"), text);
    }
    // Clears only lockTexts, so options set by an earlier call stay on and a test with several
    // loads can only add to them. The callback runs before LoadLockTexts because the options
    // decide which texts are filled.
    LockTexts Loaded(const std::function<void()>& before = [] {})
    {
        LockTexts texts;
        OnKelvo([&] {
            lockTexts = LockTexts();
            before();
            LoadLockTexts();
            texts = lockTexts;
        });
        return texts;
    }
    void SetOwner(const std::u16string& name, const std::u16string& telephone)
    {
        device.UseDriver();
        HKEY key = nullptr;
        RegCreateKeyEx(HKEY_CURRENT_USER, u"ControlPanel\\Owner", 0, nullptr, 0, 0, nullptr, &key, nullptr);
        // The size is in bytes and leaves out the terminating null: "Ann Smith" is stored as 18
        // bytes. An empty string still writes the value, with length zero.
        RegSetValueEx(key, u"Name", 0, REG_SZ, reinterpret_cast<const BYTE*>(name.data()),
                      static_cast<DWORD>(name.size() * 2));
        RegSetValueEx(key, u"Telephone", 0, REG_SZ, reinterpret_cast<const BYTE*>(telephone.data()),
                      static_cast<DWORD>(telephone.size() * 2));
        RegCloseKey(key);
    }
    // The width the owner line of that text has.
    LONG OwnerWidth(const std::u16string& line)
    {
        LONG width = 0;
        kelvo.Run([&] {
            GfxImage image;
            // Measuring with the real text renderer keeps the expected width independent of the
            // font. Height and weight have to match those of the owner line, since the tests
            // compare the widths for equality.
            image.RenderText(mainDisplay, smallTextHeight, FW_NORMAL, 0xC8C8C8, line.c_str(), DT_SINGLELINE, 0, 0, 0, 0,
                             false, 0);
            width = image.width;
        });
        return width;
    }
};

// The getter returns a pointer into the LockTexts it is given, so one table can cover members of
// any array size. That object has to outlive the pointer.
struct LangCase {
    const char* name;
    std::u16string file;
    const WCHAR* (*field)(const LockTexts&);
    std::u16string expected;
};

class LangFile : public Texts, public ::testing::WithParamInterface<LangCase> {};

TEST_P(LangFile, GivesTheText)
{
    // Replaces the whole installed file, so a key the case leaves out has no entry at all.
    WriteLang(GetParam().file);
    LockTexts texts = Loaded();
    EXPECT_EQ(std::u16string(GetParam().field(texts)), GetParam().expected);
}

// The lambda captures nothing, which lets it convert to the plain function pointer in LangCase.
#define TEXT_FIELD(member) [](const LockTexts& t) -> const WCHAR* { return t.member; }

// The cases pin down a plain search for the key with its equals sign: it may stand behind a
// semicolon, and the first hit wins. 40 letters for s_EnterPw come back as 29. With bare line
// feeds the value stops before the next line but keeps its own line feed.
INSTANTIATE_TEST_SUITE_P(
    Cases, LangFile,
    ::testing::Values(
        LangCase{"TheFirstOfTwoLinesWins", u"s_Busy=occupied\r\ns_Busy=engaged\r\n", TEXT_FIELD(busyText), u"occupied"},
        LangCase{"ACommentWithTheKeyWins", u"; s_Calling=is the dialer's\r\ns_Calling=calling\r\n",
                 TEXT_FIELD(callingText), u"is the dialer's"},
        LangCase{"CutToTheFieldsSize", u"s_EnterPw=" + std::u16string(40, u'p') + u"\r\n",
                 TEXT_FIELD(enterPasswordText), std::u16string(29, u'p')},
        LangCase{"LeadingSpacesStay", u"s_Cancel=  Back\r\n", TEXT_FIELD(cancelText), u"  Back"},
        LangCase{"LineFeedEndsBelongToTheText", u"s_In=im\ns_Day=Tag\n", TEXT_FIELD(inText), u"im\n"},
        LangCase{"AfterTheByteOrderMark", u"\uFEFFs_In=dans\r\n", TEXT_FIELD(inText), u"dans"},
        LangCase{"AMissingKeyGivesTheBuiltInText", u"s_In=dans\r\n", TEXT_FIELD(unlockText), u"slide to unlock"},
        LangCase{"KeysCompareWithCase", u"s_busy=lower\r\n", TEXT_FIELD(busyText), u"busy"},
        LangCase{"AKeyWithoutItsEqualsSignIsNoEntry", u"s_Owner\r\n", TEXT_FIELD(ownerText), u"Owner:"},
        LangCase{"TheEmergencyEndButtonWithoutCallerId", u"s_EndCall=Hang up\r\n", TEXT_FIELD(endCallText),
                 u"Hang up"}),
    [](const ::testing::TestParamInfo<LangCase>& info) { return std::string(info.param.name); });

#undef TEXT_FIELD

TEST_F(Texts, WithoutAFileEveryTextIsBuiltIn)
{
    // The fixture has installed a lang.ini, which would otherwise supply the texts. CallerID is
    // set because missedCallText stays empty without it, even as a built-in text.
    std::filesystem::remove(InProgramFolder(device, "lang.ini"));
    LockTexts texts = Loaded([] { lockSettings.CallerID = 1; });
    EXPECT_EQ(std::u16string(texts.unlockText), u"slide to unlock");
    EXPECT_EQ(std::u16string(texts.noServiceText), u"No Service");
    EXPECT_EQ(std::u16string(texts.missedCallText), u"Missed Call");
    EXPECT_EQ(std::u16string(texts.ownerText), u"Owner:");
}

TEST_F(Texts, TheInstalledFileGivesTheEnglishTexts)
{
    LockTexts texts = Loaded([] {
        lockSettings.CallerID = 1;
        lockSettings.SendBusySMS = 1;
        lockSettings.VolumeControl = 1;
    });
    EXPECT_EQ(std::u16string(texts.emergencyText), u"Emergency Call");
    EXPECT_EQ(std::u16string(texts.busySmsBody), u"I'm busy right now. I'll call you back later.");
    EXPECT_EQ(std::u16string(texts.ringtoneText), u"Ringtone");
    EXPECT_EQ(std::u16string(texts.powerOffText), u"slide to power off");
}

TEST_F(Texts, CallAndVolumeTextsNeedTheirOption)
{
    // No option is set here, so the call and volume texts stay empty. The text for yesterday shows
    // that the load itself took place.
    LockTexts texts = Loaded();
    EXPECT_EQ(texts.missedCallText[0], 0);
    EXPECT_EQ(texts.answerWord[0], 0);
    EXPECT_EQ(texts.sendText[0], 0);
    EXPECT_EQ(texts.vibrateText[0], 0);
    EXPECT_EQ(std::u16string(texts.yesterdayText), u"Yesterday");
    kelvo.Run([] {
        EXPECT_EQ(infoColumnPictures.missedCallLabel.width, 0);
        EXPECT_EQ(volumePictures.vibrateLabel.width, 0);
    });

    texts = Loaded([] { lockSettings.CallerID = 1; });
    EXPECT_EQ(std::u16string(texts.answerWord), u"answer");
    EXPECT_EQ(texts.sendSmsText[0], 0);
    kelvo.Run([] {
        EXPECT_GT(infoColumnPictures.missedCallLabel.width, 0);
        // A rough lower bound: with a missed-call label 60 wide, the other label must be wider
        // than 30.
        EXPECT_GT(infoColumnPictures.lastCallLabel.width, infoColumnPictures.missedCallLabel.width / 2);
        EXPECT_EQ(popupPictures.busySmsSend.width, 0);
    });

    texts = Loaded([] {
        lockSettings.CallerID = 1;
        lockSettings.SendBusySMS = 1;
        lockSettings.VolumeControl = 1;
    });
    EXPECT_EQ(std::u16string(texts.sendText), u"Send");
    kelvo.Run([] {
        EXPECT_GT(popupPictures.busySmsSend.width, 0);
        EXPECT_GT(popupPictures.busySmsCancel.width, 0);
        for (const GfxImage* label :
             {&volumePictures.vibrateLabel, &volumePictures.silentLabel, &volumePictures.systemLabel,
              &volumePictures.ringtoneLabel, &volumePictures.volumeLabel})
            EXPECT_GT(label->width, 0);
    });
}

TEST_F(Texts, TheBusySmsNeedsCallerIdToo)
{
    // SendBusySMS alone must leave the body empty; the installed file fills it once CallerID is on
    // as well.
    LockTexts texts = Loaded([] { lockSettings.SendBusySMS = 1; });
    EXPECT_EQ(texts.busySmsBody[0], 0);
}

TEST_F(Texts, TheOwnerLineHasTheNameAndTheTelephone)
{
    SetOwner(u"Ann Smith", u"555 1234");
    Loaded([] { lockSettings.ShowOwnerInfo = 1; });
    LONG width = 0, height = 0;
    LockScreenLayout layout;
    kelvo.Run([&] {
        width = framePictures.ownerLine.width;
        height = framePictures.ownerLine.height;
        layout = lockLayout;
    });
    EXPECT_EQ(width, OwnerWidth(u"Owner: Ann Smith (555 1234)"));
    // The line sits flush in the bottom right corner of the 240 by 320 screen: a width of 150
    // would put it at x 90.
    EXPECT_EQ(layout.ownerX, 240 - width);
    EXPECT_EQ(layout.ownerY, 320 - height);
}

TEST_F(Texts, TheOwnerLineFollowsTheControlPanel)
{
    // With an empty telephone the brackets disappear too, not just the number.
    SetOwner(u"Ann Smith", u"");
    Loaded([] { lockSettings.ShowOwnerInfo = 1; });
    LONG width = 0;
    kelvo.Run([&] { width = framePictures.ownerLine.width; });
    EXPECT_EQ(width, OwnerWidth(u"Owner: Ann Smith"));

    // A name too long for its field reads as none.
    SetOwner(std::u16string(51, u'n'), u"");
    // The message alone makes kelvo read the owner again; ShowOwnerInfo is still on from the load
    // above.
    FromService(suite::WM_CHANGE_OWNERINFO);
    kelvo.Run([&] { width = framePictures.ownerLine.width; });
    EXPECT_EQ(width, 0);

    // 50 characters is the longest name shown. One more is not cut but drops the whole line.
    SetOwner(std::u16string(50, u'n'), u"");
    FromService(suite::WM_CHANGE_OWNERINFO);
    kelvo.Run([&] { width = framePictures.ownerLine.width; });
    EXPECT_EQ(width, OwnerWidth(u"Owner: " + std::u16string(50, u'n')));

    SetOwner(u"", u"");
    FromService(suite::WM_CHANGE_OWNERINFO);
    LockScreenLayout layout;
    kelvo.Run([&] {
        width = framePictures.ownerLine.width;
        layout = lockLayout;
    });
    EXPECT_EQ(width, 0);
    // With nothing to show the width is 0, so the right-aligned position falls on the screen edge,
    // 240 - 0.
    EXPECT_EQ(layout.ownerX, 240);
}

TEST_F(Texts, NoOwnerLineWithoutShowOwnerInfo)
{
    // The owner is filled in so that the missing option is the only reason for an empty line.
    SetOwner(u"Ann Smith", u"555 1234");
    Loaded();
    kelvo.Run([] { EXPECT_EQ(framePictures.ownerLine.width, 0); });
}

}  // namespace
