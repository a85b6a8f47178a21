/*
 * Checks the answers that message boxes, file, folder and font dialogs give when no person is
 * there to click. Pure functions map a box type to its default or stopped answer; the dialog calls
 * themselves run either against the unattended service, which writes to standard error, or against
 * a HeadlessDriver, which takes answers queued beforehand and records the questions. In the
 * scripted tests an answer is therefore queued before the dialog that uses it opens. The stop
 * request and the application name outlive a single call, so the tests that set them reset them at
 * their end.
 */
#include "platform/ui/user_dialogs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <future>
#include <thread>

#include "platform/base/stop_request.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/driver.h"

using namespace platform;

namespace {

TEST(UserDialogs, DefaultAnswerIsTheDefaultButton) {
    struct Case { UINT type; int answer; };
    // The button number counts within the set the type shows: with MB_YESNOCANCEL the third is
    // Cancel, while MB_YESNO with MB_DEFBUTTON2 gives No.
    const Case cases[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_RETRYCANCEL, IDRETRY},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
        {MB_OK | MB_DEFBUTTON3, IDOK},  // no third button: the first
    };
    for (const Case& c : cases) EXPECT_EQ(DefaultMessageBoxAnswer(c.type), c.answer) << c.type;
}

// A box a stop ends gives the answer that goes on with nothing.
TEST(UserDialogs, AStoppedBoxAnswersCancelOrNo) {
    struct Case { UINT type; int answer; };
    // The default button plays no part here: MB_ABORTRETRYIGNORE with MB_DEFBUTTON2 gives Abort,
    // though its default answer is Retry. A box with only an OK button can answer nothing but OK.
    const Case cases[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, IDNO},
        {MB_YESNOCANCEL, IDCANCEL},
        {MB_RETRYCANCEL, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDABORT},
    };
    for (const Case& c : cases) EXPECT_EQ(StoppedMessageBoxAnswer(c.type), c.answer) << c.type;
}

// A worker's question that waits for its answer ends at a stop, as a real
// box does; a question asked after the stop is not answered from the queue.
TEST(UserDialogs, AStopEndsTheWaitOfAScriptedQuestion) {
    HeadlessDriver driver;
    driver.dialogs().answerTimeout = std::chrono::hours(1);  // only the stop can end the wait
    auto asked = std::async(std::launch::async, [] { return AfxMessageBox("go on?", MB_YESNO); });
    // The stop must come after the question is pending; asked later, it would take the path of a
    // question put after the stop, which is checked separately below.
    ASSERT_TRUE(driver.dialogs().waitForQuestions(1));
    RequestStop();
    // Ten minutes is well short of the one-hour answer timeout, so a ready future shows that the
    // stop ended the wait and not the timeout.
    ASSERT_EQ(asked.wait_for(std::chrono::minutes(10)), std::future_status::ready) << "the stop did not end the wait";
    EXPECT_EQ(asked.get(), IDNO);
    driver.answerNextMessageBox(IDYES);
    EXPECT_EQ(AfxMessageBox("and now?", MB_YESNO), IDNO);
    const auto q = driver.dialogs().questions();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_TRUE(q[0].answeredByDefault);
    EXPECT_TRUE(q[1].answeredByDefault);
    // Without this the stop would still be in force for later tests in the same process, and their
    // boxes would get the stopped answers.
    ClearStopRequest();
}

TEST(UserDialogs, UnattendedRunsWriteToStandardErrorAndNeverWait) {
    ASSERT_EQ(&UserDialogs(), &UserDialogs());  // the unattended service until another is set
    SetApplicationName("Quorvix");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(AfxMessageBox("Please Choose ASCII File Firstly!"), IDOK);
    EXPECT_EQ(AfxMessageBox("Delete?", MB_YESNO | MB_DEFBUTTON2), IDNO);
    CFileDialog files(TRUE, "log", nullptr, OFN_ALLOWMULTISELECT, "LOG Files (*.log)|*.log||");
    EXPECT_EQ(files.DoModal(), IDCANCEL);
    BROWSEINFO bi{};
    bi.lpszTitle = "Select a folder";
    EXPECT_EQ(SHBrowseForFolder(&bi), nullptr);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Quorvix: Please Choose ASCII File Firstly!\n"), std::string::npos);
    EXPECT_NE(err.find("Quorvix: Delete?\n"), std::string::npos);
    EXPECT_NE(err.find("file dialog"), std::string::npos);
    EXPECT_NE(err.find("Select a folder"), std::string::npos);
    SetApplicationName("");
}

TEST(UserDialogs, ScriptedAnswersAndRecordsEveryQuestion) {
    HeadlessDriver driver;
    RegisterString(9601, "&About Quorvix...");
    CString about;
    EXPECT_TRUE(about.LoadString(9601));
    EXPECT_EQ(about, "&About Quorvix...");
    EXPECT_FALSE(about.LoadString(9602));
    EXPECT_EQ(about, "&About Quorvix...");  // unchanged when there is no such string
    driver.answerNextMessageBox(IDOK);
    // The unsigned argument selects the overload that takes a string id, so the recorded text is
    // the registered string.
    EXPECT_EQ(AfxMessageBox(9601u), IDOK);
    EXPECT_EQ(driver.messageTexts().back(), "&About Quorvix...");
    driver.answerNextMessageBox(IDNO);
    EXPECT_EQ(AfxMessageBox("first?", MB_YESNO), IDNO);
    EXPECT_EQ(MessageBox(nullptr, "second", nullptr, MB_OKCANCEL), IDOK);  // nothing queued: the default
    auto q = driver.dialogs().questions();
    ASSERT_EQ(q.size(), 3u);
    // Index 0 is the box opened by string id, 1 is "first?" with its queued No, and 2 is "second",
    // which found the queue empty. The null caption of the last one is recorded as "Error".
    EXPECT_FALSE(q[1].answeredByDefault);
    EXPECT_TRUE(q[2].answeredByDefault);
    EXPECT_EQ(q[2].messageBox.caption, "Error");
    EXPECT_EQ(q[2].answer, IDOK);
}

TEST(UserDialogs, FileDialogFillsTheCallersBuffer) {
    HeadlessDriver driver;
    // Several names: the folder, each name, each closed by a zero, and a last zero.
    driver.answerNextFileDialog({"/data/run 1/a.log", "/data/run 1/b.LOG"});
    CFileDialog dlg(TRUE, "log", nullptr, OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT,
                    "ASCII Files (*.log)|*.log|All Files (*.*)|*.*||");
    // The buffer starts full of 'x' so that a zero the dialog fails to write shows up in the
    // comparison.
    std::vector<char> buffer(8320, 'x');
    dlg.m_ofn.lpstrFile = buffer.data();
    dlg.m_ofn.nMaxFile = 8320;
    ASSERT_EQ(dlg.DoModal(), IDOK);
    const char packed[] = "/data/run 1\0a.log\0b.LOG\0";
    // sizeof also counts the zero the compiler adds to the literal, which is the closing one: 12
    // bytes for the folder, 6 for each name and 1 at the end make 25.
    EXPECT_EQ(std::memcmp(buffer.data(), packed, sizeof packed), 0);
    std::vector<std::string> paths;
    for (POSITION p = dlg.GetStartPosition(); p;) paths.push_back(dlg.GetNextPathName(p).str());
    EXPECT_EQ(paths, (std::vector<std::string>{"/data/run 1/a.log", "/data/run 1/b.LOG"}));
    auto q = driver.dialogs().questions();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_TRUE(q[0].file.multiSelect);
    EXPECT_EQ(q[0].file.defaultExtension, "log");
    EXPECT_EQ(q[0].file.filter, "ASCII Files (*.log)|*.log|All Files (*.*)|*.*||");

    // One name: its full path; its pieces.
    driver.answerNextFileDialog({"/data/g.2.log"});
    CFileDialog single(TRUE, "log");
    ASSERT_EQ(single.DoModal(), IDOK);
    EXPECT_EQ(single.GetPathName(), "/data/g.2.log");
    EXPECT_EQ(single.GetFileName(), "g.2.log");
    // Only the last extension is cut off, so the dot inside "g.2" stays in the title.
    EXPECT_EQ(single.GetFileTitle(), "g.2");
    EXPECT_EQ(single.GetFileExt(), "log");
    EXPECT_EQ(single.GetFolderPath(), "/data");

    // Names that do not fit the caller's buffer: cancelled, buffer untouched past its size.
    driver.answerNextFileDialog({"/a/" + std::string(40, 'n') + ".log", "/a/b.log"});
    CFileDialog small(TRUE, "log", nullptr, OFN_ALLOWMULTISELECT);
    std::vector<char> tiny(16, 'x');
    small.m_ofn.lpstrFile = tiny.data();
    small.m_ofn.nMaxFile = 16;
    EXPECT_EQ(small.DoModal(), IDCANCEL);
    EXPECT_EQ(small.GetStartPosition(), nullptr);
}

TEST(UserDialogs, FolderAndFontDialogs) {
    HeadlessDriver driver;
    driver.answerNextFolder(std::string("/data/logs"));
    BROWSEINFO bi{};
    char display[MAX_PATH] = {};
    bi.pszDisplayName = display;
    bi.lpszTitle = "Select a folder";
    bi.ulFlags = BIF_EDITBOX;
    LPITEMIDLIST item = SHBrowseForFolder(&bi);
    ASSERT_NE(item, nullptr);
    char path[MAX_PATH];
    EXPECT_TRUE(SHGetPathFromIDList(item, path));
    EXPECT_STREQ(path, "/data/logs");
    EXPECT_STREQ(display, "logs");
    char small[5];
    // The path takes 10 characters and a zero, 11 bytes, so a buffer of 5 must be refused rather
    // than filled with a shortened path.
    EXPECT_FALSE(SHGetPathFromIDListEx(item, small, sizeof small));
    // The caller owns the returned item list and frees it once the path has been read from it.
    CoTaskMemFree(item);
    EXPECT_EQ(driver.dialogs().questions()[0].folder.title, "Select a folder");

    LOGFONTA chosen{};
    chosen.lfHeight = -19;
    chosen.lfWeight = FW_BOLD;
    std::strcpy(chosen.lfFaceName, "SimHei");
    driver.dialogs().answerFont(chosen);
    CFontDialog fd;
    ASSERT_EQ(fd.DoModal(), IDOK);
    EXPECT_EQ(fd.GetFaceName(), "SimHei");
    // The size is in tenths of a point: a height of 19 pixels at 96 per inch is 19 * 720 / 96 =
    // 142.5, rounded up to 143. The negative sign of lfHeight marks a character height and is
    // dropped.
    EXPECT_EQ(fd.GetSize(), 143);
    EXPECT_TRUE(fd.IsBold());
    // An empty optional scripts a cancelled dialog, as opposed to a chosen font.
    driver.dialogs().answerFont(std::nullopt);
    CFontDialog cancelled;
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
}

}  // namespace
