// The GTK user dialogs: the rules without a display as tables, then, when a
// display is there (Xvfb in CI), real dialogs answered by clicking their
// buttons from the GTK thread and from workers.
#include "platform/gtk/user_dialogs_gtk.h"

#include <fnmatch.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "platform/gtk/user_dialog_probe.h"
#include "tests/gtk/test_display.h"
#include "tests/support/hang_limit.h"

namespace {

using namespace std::chrono_literals;
using platform::gtk::FileFilter;
using platform::gtk::FontChoice;
using platform::gtk::MessageIcon;
namespace probe = platform::gtk::probe;
namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// Without a display
// ---------------------------------------------------------------------------

struct FilterCase {
    const char* filter;
    std::vector<FileFilter> expected;
};

// The string is read as bar-separated pairs of name and patterns, and the patterns are split at
// semicolons, trimmed, and dropped when blank: "*.log; *.ASC ;*.txt" gives three. "*.*" becomes
// "*", since as a plain wildcard it would miss names without a dot. Reading ends at the first
// empty entry or at a pair without usable patterns, and what came before is kept.
TEST(FileFilterParsing, NamesAndPatternsAsTheFilterStringGivesThem) {
    const FilterCase cases[] = {
        {"Text (*.txt)|*.txt|All Files (*.*)|*.*||", {{"Text (*.txt)", {"*.txt"}}, {"All Files (*.*)", {"*"}}}},
        {"文本文件(*.log)|*.log|所有文件(*.*)|*.*||", {{"文本文件(*.log)", {"*.log"}}, {"所有文件(*.*)", {"*"}}}},
        {"Logs|*.log; *.ASC ;*.txt||", {{"Logs", {"*.log", "*.ASC", "*.txt"}}}},
        {"Logs|*.log;;*.txt;||", {{"Logs", {"*.log", "*.txt"}}}},
        {"Logs|*.log", {{"Logs", {"*.log"}}}},                 // no closing bars
        {"A|*.a||B|*.b||", {{"A", {"*.a"}}}},                  // ends at the first empty entry
        {"A|*.a|B", {{"A", {"*.a"}}}},                         // a name without patterns
        {"A|*.a|B|", {{"A", {"*.a"}}}},
        {"A| ; |B|*.b||", {}},                                 // patterns all blank
        {"", {}},
        {"||", {}},
    };
    for (const FilterCase& c : cases) {
        std::vector<FileFilter> got = platform::gtk::ParseFileFilter(c.filter);
        // Must stop the test on a difference, because the loop below indexes both lists by the
        // size of one.
        ASSERT_EQ(got.size(), c.expected.size()) << c.filter;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].name, c.expected[i].name) << c.filter;
            EXPECT_EQ(got[i].patterns, c.expected[i].patterns) << c.filter;
        }
    }
}

// Each ASCII letter outside a bracket class becomes a pair such as [lL], while digits, wildcards
// and Chinese characters stay as they are. fnmatch has to cover the whole name, so "*.ASC" takes
// "b.asc" but not "b.ascx".
TEST(FileFilterParsing, PatternsMatchWhateverTheCaseOfTheName) {
    struct Case {
        const char* pattern;
        const char* expected;
        std::vector<const char*> matching;
        std::vector<const char*> notMatching;
    };
    const Case cases[] = {
        {"*.log", "*.[lL][oO][gG]", {"a.log", "GAVLAB.LOG", "x.Log"}, {"a.log.txt", "alog"}},
        {"*.ASC", "*.[aA][sS][cC]", {"gavlab_OneEach.ASC", "b.asc"}, {"b.ascx"}},
        {"*", "*", {"anything", "A.B"}, {}},
        {"rover_2024?.bin", "[rR][oO][vV][eE][rR]_2024?.[bB][iI][nN]", {"ROVER_20241.BIN"}, {"rover_2024.bin"}},
        {"*.[ch]", "*.[ch]", {"a.c", "b.h"}, {"a.o"}},  // a bracket class is left as written
        {"日志*.txt", "日志*.[tT][xX][tT]", {"日志01.TXT"}, {"日志01.log"}},
    };
    for (const Case& c : cases) {
        std::string pattern = platform::gtk::CaseBlindPattern(c.pattern);
        EXPECT_EQ(pattern, c.expected);
        // fnmatch returns 0 for a match and a nonzero value otherwise.
        for (const char* name : c.matching) EXPECT_EQ(fnmatch(pattern.c_str(), name, 0), 0) << c.pattern << " " << name;
        for (const char* name : c.notMatching)
            EXPECT_NE(fnmatch(pattern.c_str(), name, 0), 0) << c.pattern << " " << name;
    }
}

// Only the part after the last slash decides: "/data.v2/report" still gets ".log", while "/data/"
// has no name to extend. An extension given as ".txt" must not lead to two dots, and an empty one
// adds nothing.
TEST(SaveDialogName, DefaultExtensionOnlyWhenTheNameHasNone) {
    struct Case {
        const char* path;
        const char* extension;
        const char* expected;
    };
    const Case cases[] = {
        {"/data/report", "txt", "/data/report.txt"},
        {"/data/report.csv", "txt", "/data/report.csv"},
        {"/data/report.TXT", "txt", "/data/report.TXT"},
        {"/data.v2/report", "log", "/data.v2/report.log"},  // a dot in the folder is no extension
        {"/data/报告", "log", "/data/报告.log"},
        {"/data/report", ".txt", "/data/report.txt"},
        {"/data/report", "", "/data/report"},
        {"/data/", "txt", "/data/"},
        {"report", "kml", "report.kml"},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::gtk::WithDefaultExtension(c.path, c.extension), c.expected);
}

// The underscore in a label marks the GTK mnemonic letter. The last row adds icon and
// default-button bits to MB_YESNO and expects the same set, so the button choice has to mask those
// bits out.
TEST(MessageBoxRules, ButtonsInOrderWithTheirCloseAnswer) {
    struct Case {
        UINT type;
        std::vector<int> ids;
        std::vector<std::string> labels;
        // Empty when closing the box is no answer: the set has neither a Cancel nor a lone OK.
        std::optional<int> closeAnswer;
    };
    const Case cases[] = {
        {MB_OK, {IDOK}, {"_OK"}, IDOK},
        {MB_OKCANCEL, {IDOK, IDCANCEL}, {"_OK", "_Cancel"}, IDCANCEL},
        {MB_ABORTRETRYIGNORE, {IDABORT, IDRETRY, IDIGNORE}, {"_Abort", "_Retry", "_Ignore"}, std::nullopt},
        {MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}, {"_Yes", "_No", "_Cancel"}, IDCANCEL},
        {MB_YESNO, {IDYES, IDNO}, {"_Yes", "_No"}, std::nullopt},
        {MB_RETRYCANCEL, {IDRETRY, IDCANCEL}, {"_Retry", "_Cancel"}, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, {IDYES, IDNO}, {"_Yes", "_No"}, std::nullopt},
    };
    for (const Case& c : cases) {
        std::vector<int> ids;
        std::vector<std::string> labels;
        for (const auto& b : platform::gtk::MessageBoxButtonSet(c.type)) {
            ids.push_back(b.id);
            labels.push_back(b.label);
        }
        EXPECT_EQ(ids, c.ids) << c.type;
        EXPECT_EQ(labels, c.labels) << c.type;
        EXPECT_EQ(platform::gtk::MessageBoxCloseAnswer(c.type), c.closeAnswer) << c.type;
    }
}

// The icon is picked out of a type that also carries button and default bits. In the text, "\r\n"
// must count as one line end and a lone "\r" as one too, so "a\r\nb" gives two lines, not three.
// Percent signs and markup come through untouched, as the text is shown literally.
TEST(MessageBoxRules, IconAndText) {
    const std::pair<UINT, MessageIcon> icons[] = {
        {MB_OK, MessageIcon::None},
        {MB_ICONERROR, MessageIcon::Error},
        {MB_YESNO | MB_ICONQUESTION, MessageIcon::Question},
        {MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2, MessageIcon::Warning},
        {MB_ICONINFORMATION, MessageIcon::Information},
    };
    for (const auto& [type, icon] : icons) EXPECT_EQ(platform::gtk::MessageBoxIconOf(type), icon) << type;
    EXPECT_EQ(platform::gtk::MessageBoxDisplayText("a\r\nb\rc\nd\r"), "a\nb\nc\nd\n");
    EXPECT_EQ(platform::gtk::MessageBoxDisplayText("50% <b>&amp;</b>"), "50% <b>&amp;</b>");
}

// The struct starts zeroed and the copy stops one byte short of the array, so the face name stays
// terminated. The zeroed rest also lets whole structs be compared byte by byte further down.
LOGFONTA FontWith(const char* face, LONG height, LONG weight) {
    LOGFONTA f{};
    std::strncpy(f.lfFaceName, face, LF_FACESIZE - 1);
    f.lfHeight = height;
    f.lfWeight = weight;
    return f;
}

// Points become pixels at 96 dpi, rounded and negated: 12 * 96 / 72 = 16 gives -16, 10.5 gives
// -14, and 8 points is 10.67, so -11. A face name is cut to the 31 bytes that fit before the
// terminator, at a character boundary.
TEST(FontMapping, ChoiceBecomesPixelHeightWeightAndItalic) {
    LOGFONTA base = FontWith("Times New Roman", -12, 400);
    base.lfUnderline = 1;
    base.lfStrikeOut = 1;
    base.lfCharSet = GB2312_CHARSET;
    base.lfPitchAndFamily = 18;
    // Nonzero, so that the check for 0 below shows the old font's width being dropped rather than
    // carried over.
    base.lfWidth = 7;
    struct Case {
        FontChoice choice;
        const char* face;
        LONG height;
        LONG weight;
        BYTE italic;
    };
    const Case cases[] = {
        {{"DejaVu Sans", 12, 700, true}, "DejaVu Sans", -16, 700, 1},
        {{"WenQuanYi Zen Hei", 10.5, 400, false}, "WenQuanYi Zen Hei", -14, 400, 0},
        {{"Sans", 9, 300, false}, "Sans", -12, 300, 0},
        {{"Sans", 0, 400, false}, "Sans", -12, 400, 0},  // no size: the height before stays
        {{"A123456789B123456789C123456789D123456789", 8, 1000, false}, "A123456789B123456789C123456789D", -11, 1000, 0},
        // ten three-byte characters fill 30 bytes; the eleventh would not fit whole
        {{"文泉驿正黑文泉驿正黑文泉驿", 14, 400, false}, "文泉驿正黑文泉驿正黑", -19, 400, 0},
    };
    for (const Case& c : cases) {
        LOGFONTA f = platform::gtk::LogFontFromChoice(c.choice, base);
        EXPECT_STREQ(f.lfFaceName, c.face);
        EXPECT_EQ(f.lfHeight, c.height) << c.face;
        EXPECT_EQ(f.lfWeight, c.weight) << c.face;
        EXPECT_EQ(f.lfItalic, c.italic) << c.face;
        EXPECT_EQ(f.lfWidth, 0);
        // What the chooser does not offer stays as it was.
        EXPECT_EQ(f.lfUnderline, 1);
        EXPECT_EQ(f.lfStrikeOut, 1);
        EXPECT_EQ(f.lfCharSet, GB2312_CHARSET);
        EXPECT_EQ(f.lfPitchAndFamily, 18);
    }
}

// The reverse of the mapping above: the sign of the height is ignored, 16 * 72 / 96 = 12 points
// and 14 gives 10.5. A weight of 0 becomes 400, and 1200 is held at 1000.
TEST(FontMapping, DescriptionGivesTheChoosersStartingFont) {
    struct Case {
        LOGFONTA font;
        double points;
        int weight;
    };
    const Case cases[] = {
        {FontWith("Times New Roman", -16, 700), 12, 700},
        {FontWith("Sans", 16, 400), 12, 400},  // a cell height is taken as the pixel height
        {FontWith("Sans", 0, 0), 0, 400},      // any size; weight "don't care" is regular
        {FontWith("Sans", -14, 1200), 10.5, 1000},
    };
    for (const Case& c : cases) {
        FontChoice choice = platform::gtk::ChoiceFromLogFont(c.font);
        EXPECT_EQ(choice.family, c.font.lfFaceName);
        EXPECT_DOUBLE_EQ(choice.points, c.points);
        EXPECT_EQ(choice.weight, c.weight);
    }
    // A description survives the way through the chooser unchanged.
    LOGFONTA font = FontWith("DejaVu Serif", -13, 600);
    // 13 pixels are 9.75 points, which turn back into exactly 13, so rounding loses nothing on the
    // way.
    font.lfItalic = 1;
    LOGFONTA back = platform::gtk::LogFontFromChoice(platform::gtk::ChoiceFromLogFont(font), font);
    // Compares every byte, including those after the face name's terminator, so leftovers of a
    // longer name would fail here too.
    EXPECT_EQ(std::memcmp(&back, &font, sizeof font), 0);
}

// ---------------------------------------------------------------------------
// On a display
// ---------------------------------------------------------------------------

// The display of the test program (its own Xvfb server when there is one).
bool DisplayOpen(std::string* why = nullptr) {
    // The choosers keep their settings in memory: no desktop settings
    // service is needed, and none of the user's is changed.
    setenv("GSETTINGS_BACKEND", "memory", 0);
    return gtktest::OpenTestDisplay(why);
}

// Puts the GTK dialogs in place of the installed dialog service for one test and puts the old
// service back afterwards. The test body runs on the GTK thread and has to keep the main loop
// turning: a question asked by a worker is shown and answered only while the loop runs, which the
// helpers below do inside their waits.
class GtkUserDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!DisplayOpen(&why)) GTEST_SKIP() << why;
        // Taken before the GTK dialogs are installed, so that what TearDown puts back is the
        // service from before this test.
        previous_ = platform::SetUserDialogs(nullptr);
        platform::gtk::InstallUserDialogs();
        // A test whose answer went astray fails on the default answer instead of hanging.
        watchdog_ = probe::DestroyUserDialogsAfter(testsupport::kHangLimit);
        // The process id and the test's name keep parallel runs and neighbouring tests out of each
        // other's files.
        folder_ = fs::path(GW_TEST_TEMP_DIR) /
                  ("gtk_dialogs_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier process with the same id may have left; the save test relies on
        // its file not being there yet.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override {
        // googletest calls TearDown even after a skip in SetUp, when there is nothing to undo. The
        // answer is the remembered one, so no second start is tried.
        if (!DisplayOpen()) return;
        // Otherwise the timer could fire during a later test and destroy that test's dialogs.
        probe::CancelTimer(watchdog_);
        platform::SetUserDialogs(previous_);
        // The condition never holds, so this simply runs the main loop for the full 50 ms.
        probe::RunUntil([] { return false; }, 50ms);  // let closed windows go
        fs::remove_all(folder_);
    }

    // Asks on a worker thread, as the pages' runs do; the test answers on
    // the GTK thread (this one) and then collects the worker's answer.
    template <class F>
    static auto AskFromWorker(F ask) {
        // The async policy is needed: a deferred call would run on the thread that collects it,
        // which is the GTK thread, and not on a worker.
        return std::async(std::launch::async, ask);
    }
    template <class T>
    static bool Ready(const std::future<T>& answer) {
        // A zero wait only looks at the state, so it can be polled from the main loop without
        // blocking it.
        return answer.wait_for(0s) == std::future_status::ready;
    }
    // Runs the main loop until the worker is done. Calling get() straight away would block the
    // very thread that has to show the dialog and pass on its answer.
    template <class T>
    static T Collect(std::future<T>& answer) {
        if (!probe::RunUntil([&] { return Ready(answer); }, testsupport::kHangLimit)) {
            ADD_FAILURE() << "the question was not answered";
            // Destroying the open dialogs is meant to release the waiting worker, and the loop
            // runs on so its answer can get through before get() blocks.
            probe::DestroyAll();
            probe::RunUntil([&] { return Ready(answer); }, 20s);
        }
        return answer.get();
    }
    // A chooser still reading its folder lets a click go by (as it would for
    // a person that quick): click until the click is taken.
    static bool ClickUntil(std::string_view label, const std::function<bool()>& taken) {
        // The state is looked at before each click, so no further click is sent once one has
        // worked. Between clicks the main loop runs for up to 500 ms, which gives the chooser time
        // to finish reading. False means the limit passed without the click being taken.
        const auto deadline = std::chrono::steady_clock::now() + testsupport::kHangLimit;
        while (std::chrono::steady_clock::now() < deadline) {
            if (taken()) return true;
            probe::ClickButton(label);
            if (probe::RunUntil(taken, 500ms)) return true;
        }
        return false;
    }
    // Looks at the shown dialog again and again while the main loop runs, because a worker's
    // dialog can open only from that loop. The result is a copy of the last look and is empty when
    // no dialog was up then.
    static std::optional<probe::ShownDialog> WaitShown(const std::function<bool(const probe::ShownDialog&)>& is) {
        std::optional<probe::ShownDialog> shown;
        probe::RunUntil(
            [&] {
                shown = probe::Shown();
                return shown && is(*shown);
            },
            testsupport::kHangLimit);
        return shown;
    }
    // The stream is a temporary, so the file is written and closed by the end of the statement.
    static void Touch(const fs::path& path) { std::ofstream(path) << "x\n"; }

    platform::UserDialogService* previous_ = nullptr;
    unsigned watchdog_ = 0;
    // Starts empty for each test and is removed again in TearDown.
    fs::path folder_;
};

TEST_F(GtkUserDialogs, MessageBoxOnTheGtkThreadIsModalAndAnsweredByItsButton) {
    std::optional<probe::ShownDialog> seen;
    // Set up before the box opens, because ShowMessageBox on this thread returns only after an
    // answer. The callback runs from inside that call, notes what is shown and presses the button
    // that lets it return.
    probe::WhenShown([](const auto&) { return true; }, [&] {
        seen = probe::Shown();
        probe::ClickButton("No");
    });
    int answer = platform::ShowMessageBox(nullptr, "Delete the selected logs?", "Quorvix",
                                          MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2);
    EXPECT_EQ(answer, IDNO);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->title, "Quorvix");
    EXPECT_EQ(seen->text, "Delete the selected logs?");
    EXPECT_EQ(seen->buttons, (std::vector<std::string>{"Yes", "No", "Cancel"}));
    // MB_DEFBUTTON2 puts the focus on the second button, here No.
    EXPECT_EQ(seen->focusedButton, "No");
    // The set has a Cancel, so closing the box would be a valid answer.
    EXPECT_TRUE(seen->closable);
}

TEST_F(GtkUserDialogs, MessageBoxFromAWorkerWaitsForTheAnswerOnTheGtkThread) {
    auto answer = AskFromWorker([] { return platform::ShowMessageBox(nullptr, "Cannot open the log", "Static",
                                                                     MB_RETRYCANCEL | MB_ICONERROR); });
    auto shown = WaitShown([](const auto& d) { return d.text == "Cannot open the log"; });
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->buttons, (std::vector<std::string>{"Retry", "Cancel"}));
    // Without a default-button flag the first button has the focus.
    EXPECT_EQ(shown->focusedButton, "Retry");
    EXPECT_EQ(answer.wait_for(100ms), std::future_status::timeout);  // still waiting for a person
    // A click reports whether the button was found and pressed; the worker gets its answer once
    // Collect runs the loop.
    ASSERT_TRUE(probe::ClickButton("Retry"));
    EXPECT_EQ(Collect(answer), IDRETRY);
}

// Goes through the button sets on a worker. Where closing has an answer, that answer must arrive;
// where it has none, the box must outlive the close request, keep the worker waiting and still
// take a click on its first button.
TEST_F(GtkUserDialogs, ClosingGivesCancelOrOkAndIsRefusedWithoutThem) {
    struct Case {
        UINT type;
        int closeAnswer;  // 0: the box stays; then its first button answers
        const char* first;
    };
    const Case cases[] = {
        {MB_OKCANCEL, IDCANCEL, "OK"},
        {MB_OK | MB_ICONWARNING, IDOK, "OK"},
        {MB_YESNOCANCEL, IDCANCEL, "Yes"},
        {MB_YESNO, 0, "Yes"},
        {MB_ABORTRETRYIGNORE, 0, "Abort"},
    };
    for (const Case& c : cases) {
        // The worker borrows c by reference, which holds because a full pass collects the answer
        // before the loop moves to the next case.
        auto answer = AskFromWorker([&] { return platform::ShowMessageBox(nullptr, "close me", "Quorvix", c.type); });
        auto shown = WaitShown([](const auto& d) { return d.text == "close me"; });
        ASSERT_TRUE(shown) << c.type;
        EXPECT_EQ(shown->closable, c.closeAnswer != 0) << c.type;
        // True even for the boxes that stay open, so it tells that the request was delivered and
        // not that the box went away.
        ASSERT_TRUE(probe::Close());
        if (c.closeAnswer) {
            EXPECT_EQ(Collect(answer), c.closeAnswer) << c.type;
            continue;
        }
        // Gives a close that was wrongly accepted time to take effect, so the checks after it
        // would notice.
        probe::RunUntil([] { return false; }, 100ms);
        EXPECT_TRUE(probe::Shown()) << c.type;
        EXPECT_EQ(answer.wait_for(0s), std::future_status::timeout) << c.type;
        ASSERT_TRUE(probe::ClickButton(c.first));
        // The expected id comes from the shared button table: for MB_YESNO its first entry has to
        // match the button labelled Yes.
        EXPECT_EQ(Collect(answer), platform::MessageBoxButtons(c.type)[0]) << c.type;
    }
}

TEST_F(GtkUserDialogs, ChineseTextIsDrawnWithACjkFont) {
    const std::string text = "程序所在文件路径过长，文件名称有超过256字节的风险！\r\n请设置路径！";
    auto answer = AskFromWorker([&] { return platform::ShowMessageBox(nullptr, text, "测试项目", MB_OK | MB_ICONINFORMATION); });
    // Waits for any text instead of the exact one, so a wrong conversion shows up as a readable
    // difference below and not as a timeout.
    auto shown = WaitShown([](const auto& d) { return !d.text.empty(); });
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->title, "测试项目");
    // The "\r\n" of the message arrives as a single "\n"; the characters around it are unchanged.
    EXPECT_EQ(shown->text, "程序所在文件路径过长，文件名称有超过256字节的风险！\n请设置路径！");
    EXPECT_EQ(shown->missingGlyphs, 0) << "no font on this machine covers the Chinese text";
    // For a look by eye: the picture lands in the build folder.
    const std::string picture = (fs::path(gtktest::OutputFolder()) / "user_dialog_cjk.png").string();
    ASSERT_TRUE(probe::SavePicture(picture));
    // A size above 1000 bytes rules out an empty or cut-off picture; what it shows is left to the
    // eye.
    EXPECT_GT(fs::file_size(picture), 1000u);
    ASSERT_TRUE(probe::ClickButton("OK"));
    EXPECT_EQ(Collect(answer), IDOK);
}

// Saves the same name twice. The typed "report" becomes "report.txt" both times, but only the
// second round finds that file on disk and so has to ask first. The first answer to that question
// is No, which must lead back to the chooser with the request still open, and the second is Yes,
// which ends it.
TEST_F(GtkUserDialogs, SaveAddsTheDefaultExtensionAndAsksBeforeReplacing) {
    platform::FileDialogRequest request;
    request.open = false;
    request.defaultExtension = "txt";
    request.filter = "Text (*.txt)|*.txt|All Files (*.*)|*.*||";
    request.flags = OFN_OVERWRITEPROMPT;
    const std::string expected = (folder_ / "report.txt").string();
    // Opens the chooser from a worker, moves it to the test's folder and types the name, leaving
    // the Save click to the caller. The checks are EXPECT and not ASSERT because the lambda
    // returns a value, while a failing ASSERT returns nothing.
    auto askAndType = [&] {
        auto answer = AskFromWorker([&] { return platform::UserDialogs().fileDialog(request); });
        auto shown = WaitShown([](const auto& d) { return d.fileChooser; });
        EXPECT_TRUE(shown && shown->title == "Save As");
        EXPECT_TRUE(probe::ShowFolder(folder_.string()));
        EXPECT_TRUE(probe::TypeName("report"));
        return answer;
    };

    auto first = askAndType();
    // No such file exists in the fresh folder, so the click on Save leads straight to the answer.
    EXPECT_TRUE(ClickUntil("Save", [&] { return Ready(first); }));
    EXPECT_EQ(Collect(first), std::vector<std::string>{expected});

    // The question about replacing is a box of its own, modal on the GTK
    // thread while the chooser waits: it is answered from the main loop.
    Touch(expected);
    auto second = askAndType();
    auto isConfirm = [](const probe::ShownDialog& d) { return !d.fileChooser; };
    std::optional<probe::ShownDialog> confirm;
    bool refused = false;
    // In place before Save is clicked, since the question may open while that click is still being
    // handled.
    probe::WhenShown(isConfirm, [&] {
        confirm = probe::Shown();
        refused = probe::ClickButton("No");  // back to the chooser, which stays open
    });
    // Waits for the flag and not for the future: after No the request goes on, so the future would
    // not become ready.
    ASSERT_TRUE(ClickUntil("Save", [&] { return refused; }));
    ASSERT_TRUE(confirm);
    EXPECT_EQ(confirm->text, expected + " already exists.\nDo you want to replace it?");
    EXPECT_EQ(confirm->buttons, (std::vector<std::string>{"Yes", "No"}));
    EXPECT_EQ(confirm->focusedButton, "No");
    EXPECT_TRUE(WaitShown([](const auto& d) { return d.fileChooser; }));
    EXPECT_FALSE(Ready(second));

    // A new hook for the second question, this time pressing Yes.
    bool accepted = false;
    probe::WhenShown(isConfirm, [&] { accepted = probe::ClickButton("Yes"); });
    ASSERT_TRUE(ClickUntil("Save", [&] { return accepted; }));
    EXPECT_EQ(Collect(second), std::vector<std::string>{expected});
}

// The filter names "*.log", yet B.LOG must be offered as well, so the test also shows that the
// filter ignores case in a real chooser.
TEST_F(GtkUserDialogs, OpenWithMultiSelectReturnsEveryChosenPathAndCancelNone) {
    Touch(folder_ / "a.log");
    Touch(folder_ / "B.LOG");
    platform::FileDialogRequest request;
    request.open = true;
    request.multiSelect = true;
    request.flags = OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST;
    request.filter = "Log (*.log)|*.log||";
    request.title = "选择日志";
    // In the order std::sort gives by bytes, where the capital B comes before the small a. The
    // chosen paths are sorted below, so the chooser's own order does not matter.
    const std::vector<std::string> both = {(folder_ / "B.LOG").string(), (folder_ / "a.log").string()};

    auto answer = AskFromWorker([&] { return platform::UserDialogs().fileDialog(request); });
    auto shown = WaitShown([](const auto& d) { return d.fileChooser; });
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->title, "选择日志");
    ASSERT_TRUE(probe::ShowFolder(folder_.string()));
    // The selection holds once the chooser has read the folder.
    EXPECT_TRUE(probe::RunUntil(
        [&] {
            // Selecting is repeated on each look, because a selection made before the folder is
            // read would not hold both files.
            probe::SelectAll();
            return probe::SelectedFiles().size() == 2;
        },
        testsupport::kHangLimit));
    EXPECT_TRUE(ClickUntil("Open", [&] { return Ready(answer); }));
    std::vector<std::string> chosen = Collect(answer);
    std::sort(chosen.begin(), chosen.end());
    EXPECT_EQ(chosen, both);

    auto cancelled = AskFromWorker([&] { return platform::UserDialogs().fileDialog(request); });
    ASSERT_TRUE(WaitShown([](const auto& d) { return d.fileChooser; }));
    EXPECT_TRUE(ClickUntil("Cancel", [&] { return Ready(cancelled); }));
    // Cancel is told apart from a choice by the empty list alone.
    EXPECT_TRUE(Collect(cancelled).empty());
}

// Uses the same chooser probes as the file dialogs; here the confirming button is labelled OK and
// the folder being shown is itself the answer.
TEST_F(GtkUserDialogs, FolderBrowserReturnsTheFolder) {
    platform::FolderRequest request;
    request.title = "请选择需要的目录";
    request.flags = BIF_USENEWUI;
    auto answer = AskFromWorker([&] { return platform::UserDialogs().browseFolder(request); });
    auto shown = WaitShown([](const auto& d) { return d.fileChooser; });
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->title, "请选择需要的目录");
    ASSERT_TRUE(probe::ShowFolder(folder_.string()));
    EXPECT_TRUE(ClickUntil("OK", [&] { return Ready(answer); }));
    EXPECT_EQ(Collect(answer), std::optional<std::string>(folder_.string()));
}

// Follows a font through the whole dialog: size, weight and slant come from the chooser, while the
// underline, which it does not offer, must be carried over from the request.
TEST_F(GtkUserDialogs, FontDialogGivesTheChosenFontKeepingTheRest) {
    platform::FontRequest request;
    request.initial = FontWith("Times New Roman", -12, 400);
    request.initial.lfUnderline = 1;
    auto answer = AskFromWorker([&] { return platform::UserDialogs().chooseFont(request); });
    ASSERT_TRUE(WaitShown([](const auto& d) { return d.fontChooser; }));
    // A Pango description: family, style words, then the size in points. The style words must end
    // up in weight 700 and the italic flag and not in the face name, and 12 points become -16
    // pixels.
    ASSERT_TRUE(probe::SetFont("DejaVu Sans Bold Oblique 12"));
    EXPECT_TRUE(ClickUntil("Select", [&] { return Ready(answer); }));
    std::optional<LOGFONTA> font = Collect(answer);
    ASSERT_TRUE(font);
    EXPECT_STREQ(font->lfFaceName, "DejaVu Sans");
    EXPECT_EQ(font->lfHeight, -16);
    EXPECT_EQ(font->lfWeight, 700);
    EXPECT_EQ(font->lfItalic, 1);  // oblique is what the face calls its slant
    EXPECT_EQ(font->lfUnderline, 1);
}

}  // namespace
