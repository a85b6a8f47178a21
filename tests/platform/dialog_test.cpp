// Dialog data exchange, messages, threads, timers, keys and the modal loop.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/ui/dialog.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/driver.h"
#include "platform/ui/thread.h"

using namespace platform;

namespace {

constexpr UINT kFormId = 9201;
// Ids 1 and 2 are IDOK and IDCANCEL, which ties the two buttons to OnOK and OnCancel. WS_GROUP on
// 1020 opens the radio group that 1021 and 1022 continue, so the order of these three entries
// decides which index each button has.
constexpr ControlTemplate kFormControls[] = {
    {1, ControlKind::PushButton, "OK", WS_VISIBLE | BS_DEFPUSHBUTTON, 10, 100, 50, 14},
    {2, ControlKind::PushButton, "Cancel", WS_VISIBLE, 70, 100, 50, 14},
    {1015, ControlKind::Edit, "", WS_VISIBLE, 10, 10, 80, 12},
    {1016, ControlKind::Edit, "", WS_VISIBLE, 10, 25, 80, 12},
    {1017, ControlKind::Edit, "", WS_VISIBLE, 10, 40, 80, 12},
    {1018, ControlKind::Edit, "", WS_VISIBLE, 10, 55, 80, 12},
    {1019, ControlKind::CheckBox, "CRC", WS_VISIBLE | BS_AUTOCHECKBOX, 100, 10, 50, 10},
    {1020, ControlKind::RadioButton, "A", WS_VISIBLE | WS_GROUP | BS_AUTORADIOBUTTON, 100, 25, 30, 10},
    {1021, ControlKind::RadioButton, "B", WS_VISIBLE | BS_AUTORADIOBUTTON, 100, 40, 30, 10},
    {1022, ControlKind::RadioButton, "C", WS_VISIBLE | BS_AUTORADIOBUTTON, 100, 55, 30, 10},
    {1023, ControlKind::ComboBox, "", WS_VISIBLE | CBS_DROPDOWNLIST, 100, 70, 60, 60},
    {1130, ControlKind::Static, "Status:", WS_VISIBLE, 10, 85, 100, 8},
};
constexpr DialogTemplate kForm = {kFormId, "Form", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 200, 120, "MS Shell Dlg", 8,
                                  kFormControls};

// A dialog that records what reaches it. Handlers append to log in the order they run, and the
// tests compare the whole list, so a new log entry in any handler changes the expected values
// below.
class Form : public CDialog {
public:
    Form() : CDialog(kFormId) {}
    double latitude = 0, longitude = 0, height = 0;
    int count = 0;
    int crc = 0;
    // Zero-based position in the group that starts at 1020, with -1 for no button checked: 2 means
    // control 1022.
    int radio = -1;
    int row = -1;
    CString name;
    CComboBox combo;
    // Has no lock: it relies on the handlers that append to it running on the user interface
    // thread, even when a worker triggers them.
    std::vector<std::string> log;
    std::atomic<int> statusAtMessage{-1};
    std::string statusTextAtMessage;
    bool slowTimer = false;  // the timer handler takes 3 ms

protected:
    // Runs in both directions, members to controls and back. The first failure ends it, so the
    // order of the lines decides which members are already changed by then. Each range check must
    // directly follow the exchange of its own field, because a refusal puts the focus on the
    // control exchanged last.
    void DoDataExchange(CDataExchange* dx) override {
        CDialog::DoDataExchange(dx);
        // Ties the member to its control. SetUp adds strings to the combo right after Create, so
        // this must already have run by then.
        DDX_Control(dx, 1023, combo);
        DDX_Text(dx, 1015, latitude);
        DDV_MinMaxDouble(dx, latitude, -90.0, 90.0);
        DDX_Text(dx, 1016, longitude);
        DDV_MinMaxDouble(dx, longitude, -180.0, 180.0);
        DDX_Text(dx, 1017, count);
        DDX_Text(dx, 1018, name);
        DDX_Check(dx, 1019, crc);
        DDX_Radio(dx, 1020, radio);
        DDX_CBIndex(dx, 1023, row);
    }
    // Copies the status text at the moment the message comes by, so a test can tell what the
    // control showed then and not later. The base class is called last because it turns Enter and
    // Esc into OnOK and OnCancel; that is why "key 27" is logged before "OnCancel".
    BOOL PreTranslateMessage(MSG* msg) override {
        if (msg->message == WM_USER + 1) {
            CString s;
            GetDlgItemText(1130, s);
            statusTextAtMessage = s.str();
            log.push_back("WM_USER+1");
        }
        if (msg->message == WM_KEYDOWN) log.push_back("key " + std::to_string(msg->wParam));
        return CDialog::PreTranslateMessage(msg);
    }
    // Logs before calling the base class, which reads the controls into the members and hides the
    // window.
    void OnOK() override {
        log.push_back("OnOK");
        CDialog::OnOK();
    }
    void OnCancel() override {
        log.push_back("OnCancel");
        CDialog::OnCancel();
    }
    void OnTimer(UINT_PTR id) {
        log.push_back("timer " + std::to_string(id));
        if (slowTimer) {
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
            // The slow timer test expects two entries, so a fifth appears only when one pump keeps
            // handing the timer over. Stopping it there makes the test fail on its count instead
            // of hanging.
            if (log.size() == 5) KillTimer(id);  // ends a pump that would otherwise never end
        }
    }
    // Returns a value no default handling would be likely to give, so the sender can tell that the
    // result of this very handler came back. The entry in log names the thread it ran on.
    LRESULT OnSetStatus(WPARAM w, LPARAM) {
        SetDlgItemText(1130, w ? "Status:Finished" : "Status:Processing");
        log.push_back(IsUiThread() ? "status on ui thread" : "status on worker");
        return 42;
    }
    DECLARE_MESSAGE_MAP()
};

// WM_USER+1 has no entry here because PreTranslateMessage picks it up before dispatch. WM_USER+7
// is sent, not posted, and so needs one.
BEGIN_MESSAGE_MAP(Form, CDialog)
    ON_WM_TIMER()
    ON_MESSAGE(WM_USER + 7, &Form::OnSetStatus)
END_MESSAGE_MAP()

class DialogTest : public ::testing::Test {
protected:
    // The template must be registered before Create looks it up by id. The two combo entries give
    // the row index something to select: row 1 is the second string.
    void SetUp() override {
        RegisterDialogTemplate(&kForm);
        ASSERT_TRUE(form.Create(kFormId));
        form.ShowWindow(SW_SHOW);
        form.combo.AddString("Korvana");
        form.combo.AddString("Novatel");
    }
    std::string text(int id) {
        CString s;
        form.GetDlgItemText(id, s);
        return s.str();
    }
    // Declared before the form so that it is built first and destroyed last; the form's window
    // never outlives the driver.
    HeadlessDriver driver;
    Form form;
};

TEST_F(DialogTest, MembersRoundTripThroughTheControls) {
    struct Case { double value; const char* shown; };
    // Doubles are shown with up to 15 significant digits and no trailing zeros: 30.12345678901234
    // has 16 digits and loses the last one, while 121.123456789012 has exactly 15 and stays whole.
    // Small values switch to exponent form.
    const Case cases[] = {
        {31.5, "31.5"}, {121.123456789012, "121.123456789012"}, {-0.000001, "-1e-06"}, {12, "12"},
        {30.12345678901234, "30.1234567890123"},
    };
    for (const Case& c : cases) {
        form.latitude = c.value;
        ASSERT_TRUE(form.UpdateData(FALSE));
        EXPECT_EQ(text(1015), c.shown);
    }
    form.latitude = 45.25;
    form.longitude = -120;
    form.count = -7;
    form.name = "D:/logs/a b.log";
    form.crc = 1;
    form.radio = 2;
    form.row = 1;
    ASSERT_TRUE(form.UpdateData(FALSE));
    EXPECT_EQ(text(1016), "-120");
    EXPECT_EQ(text(1017), "-7");
    EXPECT_EQ(form.IsDlgButtonChecked(1019), 1u);
    EXPECT_EQ(form.GetCheckedRadioButton(1020, 1022), 1022);
    EXPECT_EQ(form.combo.GetCurSel(), 1);
    // Wipes the members so that the values checked after UpdateData(TRUE) can have come only from
    // the controls.
    form.latitude = form.longitude = 0;
    form.count = 0;
    form.name.Empty();
    form.crc = 0;
    form.radio = -1;
    form.row = -1;
    ASSERT_TRUE(form.UpdateData(TRUE));
    EXPECT_EQ(form.latitude, 45.25);
    EXPECT_EQ(form.longitude, -120);
    EXPECT_EQ(form.count, -7);
    EXPECT_EQ(form.name, "D:/logs/a b.log");
    EXPECT_EQ(form.crc, 1);
    EXPECT_EQ(form.radio, 2);
    EXPECT_EQ(form.row, 1);
}

TEST_F(DialogTest, NumbersAreReadWhole) {
    struct Case { const char* typed; bool ok; double value; };
    // Blanks around a number are accepted, but anything else left over after it refuses the whole
    // text, so "31,5" is not read as 31.
    const Case cases[] = {
        {" 31.5 ", true, 31.5}, {"1e1", true, 10}, {"-0", true, 0}, {"31,5", false, 0}, {"", false, 0},
        {"12abc", false, 0},    {"abc", false, 0},  {"0x1A", true, 26},  // strtod reads hexadecimal, as the C library does
        // Words strtod takes for numbers, and a number beyond a double, are no numbers to a person.
        {"nan", false, 0},      {" inf", false, 0}, {"-infinity", false, 0}, {"1e999", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        form.SetDlgItemText(1015, c.typed);
        // Valid text in the other numeric fields leaves latitude as the only one that can stop the
        // exchange.
        form.SetDlgItemText(1016, "0");
        form.SetDlgItemText(1017, "0");
        // A value none of the cases yields, which shows that a refused text leaves the member as
        // it was.
        form.latitude = -1;
        EXPECT_EQ(form.UpdateData(TRUE), c.ok);
        if (c.ok) EXPECT_EQ(form.latitude, c.value);
        else EXPECT_EQ(form.latitude, -1);
    }
    // Eight of the twelve cases are refused, with one message each: the exchange stops at the bad
    // number and never gets to the range check.
    EXPECT_EQ(driver.messageTexts().size(), 8u);
    for (const std::string& text : driver.messageTexts()) EXPECT_EQ(text, "Please enter a number.");
}

// A float edit takes only what a float holds: a number beyond it would be
// stored as an infinity.
class FloatForm : public CDialog {
public:
    // Uses the same template as Form but exchanges a single control, so the other fields cannot
    // affect the result.
    FloatForm() : CDialog(kFormId) {}
    float seconds = 1;

protected:
    void DoDataExchange(CDataExchange* dx) override { DDX_Text(dx, 1015, seconds); }
};

TEST_F(DialogTest, AFloatTakesOnlyWhatAFloatHolds) {
    FloatForm floats;
    ASSERT_TRUE(floats.Create(kFormId));
    struct Case { const char* typed; bool ok; float value; };
    // The largest float is about 3.4e38, so -3e38 fits and 1e39 does not, although both are
    // ordinary doubles.
    const Case cases[] = {
        {"2.5", true, 2.5F}, {"-3e38", true, -3e38F}, {"1e39", false, 0}, {"-1e39", false, 0}, {"inf", false, 0},
        {"nan", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        floats.SetDlgItemText(1015, c.typed);
        floats.seconds = 1;
        EXPECT_EQ(floats.UpdateData(TRUE), c.ok);
        EXPECT_EQ(floats.seconds, c.ok ? c.value : 1.0F);
    }
    floats.DestroyWindow();
}

// A failed UpdateData(TRUE) undoes nothing. A caller that gets FALSE holds a mix of new and old
// members and should not go on to use them.
TEST_F(DialogTest, ExchangeThatFailsPartWayKeepsWhatWentBefore) {
    form.SetDlgItemText(1015, "10");      // good
    form.SetDlgItemText(1016, "200");     // out of the longitude range
    form.SetDlgItemText(1017, "5");       // after the failure: not read
    form.SetDlgItemText(1018, "name");
    form.count = 99;
    form.name = "before";
    EXPECT_FALSE(form.UpdateData(TRUE));
    EXPECT_EQ(form.latitude, 10);        // exchanged before the failure
    EXPECT_EQ(form.longitude, 200);      // read, then refused by the range check
    EXPECT_EQ(form.count, 99);           // never reached
    EXPECT_EQ(form.name, "before");
    EXPECT_EQ(driver.messageTexts(), (std::vector<std::string>{"Please enter a number between -180 and 180."}));
    // The user is taken to the field that was refused, here longitude, and not to the first or
    // last one of the form.
    EXPECT_EQ(CWnd::GetFocus(), form.GetDlgItem(1016));
    // An integer that is not one stops the exchange the same way.
    form.SetDlgItemText(1016, "20");
    form.SetDlgItemText(1017, "5.5");
    EXPECT_FALSE(form.UpdateData(TRUE));
    EXPECT_EQ(form.longitude, 20);
    EXPECT_EQ(form.count, 99);
    EXPECT_EQ(driver.messageTexts().back(), "Please enter an integer.");
}

// The worker's control writes and its posted message must keep their order. If the message could
// overtake them, the handler would see an earlier text such as "Status:57", or the button still
// enabled.
TEST_F(DialogTest, WorkerWritesAreSeenByTheMessagePostedAfterThem) {
    struct Run {
        static UINT Proc(LPVOID p) {
            auto* f = static_cast<Form*>(p);
            for (int i = 0; i < 200; ++i) f->SetDlgItemText(1130, ("Status:" + std::to_string(i)).c_str());
            f->SetDlgItemText(1130, "Status:Finished");
            f->GetDlgItem(1)->EnableWindow(FALSE);
            f->PostMessage(WM_USER + 1);
            return 0;
        }
    };
    AfxBeginThread(&Run::Proc, &form);
    ASSERT_TRUE(driver.waitForWorkers());
    ASSERT_TRUE(driver.pumpUntil([&] { return !form.log.empty(); }));
    EXPECT_EQ(form.log, (std::vector<std::string>{"WM_USER+1"}));
    EXPECT_EQ(form.statusTextAtMessage, "Status:Finished");
    EXPECT_FALSE(form.GetDlgItem(1)->IsWindowEnabled());
}

TEST_F(DialogTest, MessageBoxFromAWorkerWaitsForItsAnswer) {
    // A local class cannot use the automatic variables of the function around it, so the answer is
    // static. It therefore survives a repeated run of the test and is reset first.
    static std::atomic<int> answer{0};
    answer = 0;
    struct Run {
        static UINT Proc(LPVOID p) {
            answer = static_cast<Form*>(p)->MessageBox("Overwrite?", "Quorvix", MB_YESNO);
            return 0;
        }
    };
    AfxBeginThread(&Run::Proc, &form);
    ASSERT_TRUE(driver.dialogs().waitForQuestions(1));
    // Gives a MessageBox that wrongly returns at once the time to store its result, which the next
    // check would then notice.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(answer.load(), 0);  // still waiting
    driver.answerNextMessageBox(IDNO);
    ASSERT_TRUE(driver.waitForWorkers());
    EXPECT_EQ(answer.load(), IDNO);
    auto q = driver.dialogs().questions();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].messageBox.caption, "Quorvix");
    // Shows that the IDNO came from the answer given above and not from the driver's fallback.
    EXPECT_FALSE(q[0].answeredByDefault);
}

TEST_F(DialogTest, HandlersCalledFromAWorkerRunOnTheUserInterfaceThread) {
    static std::atomic<LRESULT> result{0};
    struct Run {
        static UINT Proc(LPVOID p) {
            result = static_cast<Form*>(p)->SendMessage(WM_USER + 7, 1, 0);
            return 0;
        }
    };
    AfxBeginThread(&Run::Proc, &form);
    // The worker sits in SendMessage until the handler has run on this thread, so the wait has to
    // serve sent messages; otherwise the two would wait for each other.
    ASSERT_TRUE(driver.waitForWorkers());
    EXPECT_EQ(result.load(), 42);
    EXPECT_EQ(form.log, (std::vector<std::string>{"status on ui thread"}));
    EXPECT_EQ(text(1130), "Status:Finished");
}

TEST_F(DialogTest, TimersAndMessagesToAGoneWindow) {
    // A minute is far longer than the test runs, so the first "timer 3" can come only from
    // FireWindowTimer. After KillTimer the same call reports FALSE.
    form.SetTimer(3, 60000);
    EXPECT_TRUE(FireWindowTimer(form.m_hWnd, 3));
    driver.pumpUntilIdle();
    EXPECT_EQ(form.log, (std::vector<std::string>{"timer 3"}));
    EXPECT_TRUE(form.KillTimer(3));
    EXPECT_FALSE(FireWindowTimer(form.m_hWnd, 3));
    form.SetTimer(4, 1);
    ASSERT_TRUE(driver.pumpUntil([&] { return form.log.size() == 2; }));
    EXPECT_EQ(form.log.back(), "timer 4");
    form.KillTimer(4);
    // A message posted to a window destroyed before it is handled is dropped.
    form.PostMessage(WM_USER + 1);
    form.DestroyWindow();
    // The dropped message still counts as one taken from the queue, but no handler sees it and log
    // stays at two entries.
    EXPECT_EQ(driver.pumpUntilIdle(), 1);
    EXPECT_EQ(form.log.size(), 2u);
}

// A timer of 1 ms whose handler takes 3 ms is due again as soon as the
// handler returns: one pump hands it over once, the next pump again.
TEST_F(DialogTest, ATimerShorterThanItsHandlerFiresOncePerPump) {
    form.slowTimer = true;
    form.SetTimer(5, 1);
    ASSERT_TRUE(driver.pumpUntil([&] { return !form.log.empty(); }));
    EXPECT_EQ(form.log.size(), 1u);
    // Longer than the 1 ms period, so the timer is certainly due when the single pump starts.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(PumpMessages(), 1);
    EXPECT_EQ(form.log.size(), 2u);
    form.KillTimer(5);
}

TEST_F(DialogTest, KeysPassPreTranslateMessageThenEnterAndEscEndTheDialog) {
    form.GetDlgItem(1015)->SetFocus();
    driver.pressKey(VK_ESCAPE);
    EXPECT_EQ(form.log, (std::vector<std::string>{"key 27", "OnCancel"}));
    form.log.clear();
    // Esc has hidden the dialog; it must be visible again for the final check to prove that Enter
    // hides it too.
    form.ShowWindow(SW_SHOW);
    // OnOK exchanges all fields, so each number must be valid and in range, or the dialog would
    // stay open with a message.
    form.SetDlgItemText(1015, "1");
    form.SetDlgItemText(1016, "2");
    form.SetDlgItemText(1017, "3");
    driver.pressKey(VK_RETURN, false, form.GetDlgItem(1015));
    EXPECT_EQ(form.log, (std::vector<std::string>{"key 13", "OnOK"}));
    EXPECT_EQ(form.count, 3);
    EXPECT_FALSE(form.IsWindowVisible());
}

TEST_F(DialogTest, APressOnTheCaptionAsksTheBackendToMoveTheWindow) {
    std::vector<HWND> moved;
    // The handler is shared by the whole process and refers to the local vector, so the previous
    // one is put back before the test returns.
    const WindowMoveHandler before = SetWindowMoveHandler([&](HWND w) { moved.push_back(w); });
    form.PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, 0);
    form.PostMessage(WM_NCLBUTTONDOWN, HTCAPTION + 1, 0);         // not the caption
    form.GetDlgItem(1015)->SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, 0);  // a control is no window to move
    driver.pumpUntilIdle();
    SetWindowMoveHandler(before);
    EXPECT_EQ(moved, std::vector<HWND>{form.m_hWnd});
}

// The callback runs inside DoModal, while the dialog is open, and its click on OK is what lets
// DoModal return. The window is gone afterwards, but the members keep what the exchange read, so
// count can still be checked.
TEST_F(DialogTest, ModalDialogRunsUntilEnded) {
    form.DestroyWindow();
    Form modal;
    driver.onModalDialog([&](CDialog& d) {
        EXPECT_EQ(&d, &modal);
        EXPECT_TRUE(d.IsWindowVisible());
        driver.type(&d, 1017, "8");
        driver.click(&d, IDOK);
    });
    EXPECT_EQ(modal.DoModal(), IDOK);
    EXPECT_EQ(modal.count, 8);
    EXPECT_EQ(modal.m_hWnd, nullptr);
    // Without an answer the driver cancels the dialog; nothing hangs.
    driver.onModalDialog(nullptr);
    Form unanswered;
    EXPECT_EQ(unanswered.DoModal(), IDCANCEL);
    // The dialog without a template returns -1 and is never shown, so it adds no third entry here.
    EXPECT_EQ(driver.modalDialogsShown(), (std::vector<UINT>{kFormId, kFormId}));
    CDialog missing(424242);
    EXPECT_EQ(missing.DoModal(), -1);
}

// The default loop (no driver, no backend) waits for messages until the
// dialog ends; a batch run's dialog may hide itself as it starts.
TEST(ModalLoop, DefaultLoopWaitsForTheEnd) {
    // There is no fixture here, because its driver would take over the modal loop; the template
    // has to be registered by hand.
    RegisterDialogTemplate(&kForm);
    struct Hiding : Form {
        BOOL OnInitDialog() override {
            Form::OnInitDialog();
            SetWindowPos(&CWnd::wndNoTopMost, 0, 0, 0, 0, SWP_HIDEWINDOW);
            // What a click on Cancel sends: the id in the low word and the notification in the
            // high word. It is posted, not sent, so it is handled only once the loop is running.
            PostMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            return TRUE;
        }
        void OnCancel() override {
            // Stays false if the loop takes a hidden window for a closed one and ends before the
            // posted Cancel arrives.
            hiddenWhileRunning = !IsWindowVisible();
            Form::OnCancel();
        }
        bool hiddenWhileRunning = false;
    } hiding;
    EXPECT_EQ(hiding.DoModal(), IDCANCEL);
    EXPECT_TRUE(hiding.hiddenWhileRunning);
}

}  // namespace
