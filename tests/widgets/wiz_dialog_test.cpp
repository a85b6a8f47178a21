/*
 * Checks how a wizard host lists, creates, shows, steps between and drops its page dialogs, using
 * a headless driver for keys and closing. The fixture registers the dialog templates first,
 * because host and pages are created from them by resource id. AddPage only lists a page; its
 * window is made when the page is first activated, and the counters in Page tell a new window from
 * one shown again. The tests compare the m_bCreated and m_bShown flags with the real windows, and
 * the page objects belong to the test, not to the host.
 */
#include "widgets/wiz_dialog.h"

#include <gtest/gtest.h>

#include "platform/ui/dialog_template.h"
#include "platform/ui/driver.h"
#include "platform/ui/input.h"

using namespace platform;

namespace {

constexpr UINT kHostId = 9301;
// kUnregistered has no template, so a page listed under it can't get a window.
constexpr UINT kPageA = 9302, kPageB = 9303, kPageC = 9304, kUnregistered = 9399;
constexpr int kPlaceholder = 1086;

// The placeholder lacks WS_VISIBLE: it only lends its rectangle to the pages. The check box and
// the status text serve the tests for keys and colours.
constexpr ControlTemplate kHostControls[] = {
    {1070, ControlKind::TabControl, "", WS_VISIBLE, 0, 0, 395, 18},
    {kPlaceholder, ControlKind::Static, "", 0, 0, 13, 395, 334},
    {1100, ControlKind::CheckBox, "Flag", WS_VISIBLE | BS_AUTOCHECKBOX, 300, 2, 40, 10},
    {1101, ControlKind::Static, "Status:", WS_VISIBLE, 340, 2, 40, 10},
};
constexpr DialogTemplate kHost = {kHostId, "Quorvix", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 395, 347,
                                  "MS Shell Dlg", 8, kHostControls};
constexpr ControlTemplate kPageControls[] = {
    {2001, ControlKind::PushButton, "Process", WS_VISIBLE, 10, 10, 50, 14},
};
// None of the pages has WS_VISIBLE, so a visible page proves that the host showed it. All three
// share one control list, so id 2001 exists in each page.
constexpr DialogTemplate kPageTemplates[] = {
    {kPageA, "", WS_CHILD, 0, 0, 200, 100, "MS Shell Dlg", 8, kPageControls},
    {kPageB, "", WS_CHILD, 0, 0, 200, 100, "MS Shell Dlg", 8, kPageControls},
    {kPageC, "", WS_CHILD, 0, 0, 100, 50, "MS Shell Dlg", 8, kPageControls},
};

// Counts the calls the host makes on a page and gives fixed answers to Back and Next.
class Page : public CWizDialog {
public:
    // The answers follow the wizard convention: 0 goes to the neighbouring page, -1 stays, and
    // another value is the resource id of the page to go to. Back comes before next in the
    // argument list.
    explicit Page(CWnd* parent = nullptr, LRESULT back = 0, LRESULT next = 0)
        : CWizDialog(parent), backAnswer(back), nextAnswer(next) {}
    int initCount = 0, createCount = 0, destroyPageCount = 0;
    LRESULT backAnswer, nextAnswer;
    // The base class still does its own initialisation; the count rises once for each window made.
    BOOL OnInitDialog() override {
        ++initCount;
        return CWizDialog::OnInitDialog();
    }
    BOOL OnCreatePage() override {
        ++createCount;
        return TRUE;
    }
    void OnDestroyPage() override { ++destroyPageCount; }
    LRESULT OnWizardBack() override { return backAnswer; }
    LRESULT OnWizardNext() override { return nextAnswer; }
};

// Counts model changes, to see that a call changed nothing.
struct ChangeCounter : ModelObserver {
    int changes = 0;
    void windowChanged(WindowState&, Change) override { ++changes; }
};

class WizDialogTest : public ::testing::Test {
protected:
    // A failed assertion here is fatal, so the test body does not run without a host window.
    void SetUp() override {
        RegisterDialogTemplate(&kHost);
        for (const DialogTemplate& t : kPageTemplates) RegisterDialogTemplate(&t);
        ASSERT_TRUE(host.Create(kHostId));
        // The host template has no WS_VISIBLE either, and IsWindowVisible is false for a child of
        // a hidden parent, so the visibility checks on pages need this call.
        host.ShowWindow(SW_SHOW);
        // Must precede the first activation, when the page is placed; with the default id 0 it
        // would be centred instead.
        for (Page* p : {&a, &b, &c}) p->SetPlaceholderID(kPlaceholder);
    }
    HeadlessDriver driver;
    CWizDialog host{kHostId, nullptr};
    // Declared after the host, so the pages are destroyed before it.
    Page a, b, c;
};

TEST_F(WizDialogTest, DefaultsAfterConstruction) {
    // Only construction by number records a resource id; a template name leaves it at 0.
    CWizDialog byId(kPageA, nullptr), byName("x", nullptr), plain;
    EXPECT_EQ(byId.m_nResourceID, kPageA);
    EXPECT_EQ(byName.m_nResourceID, 0u);
    EXPECT_EQ(plain.m_nResourceID, 0u);
    for (CWizDialog* d : {&byId, &byName, &plain}) {
        EXPECT_EQ(d->m_nPlaceholderID, 0);
        EXPECT_FALSE(d->m_bCreated);
        EXPECT_FALSE(d->m_bShown);
        // The one flag that starts out set: a page replaces the active one unless told otherwise.
        EXPECT_TRUE(d->m_bExclusive);
        EXPECT_FALSE(d->m_bEnableOK);
        EXPECT_FALSE(d->m_bEnableCancel);
        EXPECT_EQ(d->GetBackColor(), GetSysColor(COLOR_BTNFACE));
        EXPECT_EQ(d->GetPageCount(), 0);
        EXPECT_EQ(d->GetFirstPage(), nullptr);
        EXPECT_EQ(d->GetLastPage(), nullptr);
        EXPECT_EQ(d->GetActivePage(), nullptr);
    }
}

TEST_F(WizDialogTest, AddPageRefusesNullAndDuplicates) {
    EXPECT_FALSE(host.AddPage(nullptr, kPageA, TRUE));
    EXPECT_TRUE(host.AddPage(&a, kPageA, TRUE));
    EXPECT_TRUE(host.AddPage(&b, kPageB, FALSE));
    // Passes another id and another exclusive flag on purpose, so that a refused call that still
    // stored them would be noticed.
    EXPECT_FALSE(host.AddPage(&a, kPageC, FALSE));
    EXPECT_EQ(host.GetPageCount(), 2);
    EXPECT_EQ(a.m_nResourceID, kPageA);  // the refused second add changed nothing
    EXPECT_TRUE(a.m_bExclusive);
    EXPECT_EQ(b.m_nResourceID, kPageB);
    EXPECT_FALSE(b.m_bExclusive);
    EXPECT_EQ(host.GetPage(1), &b);
    // An index past either end gives null, not an error.
    EXPECT_EQ(host.GetPage(2), nullptr);
    EXPECT_EQ(host.GetPage(-1), nullptr);
    EXPECT_EQ(host.GetPageIndex(&b), 1);
    EXPECT_EQ(host.GetPageIndex(&c), -1);
    EXPECT_EQ(a.m_hWnd, nullptr);  // not created by AddPage
}

TEST_F(WizDialogTest, PagesAreCreatedOnceInsideThePlaceholder) {
    host.AddPage(&a, kPageA, TRUE);
    host.AddPage(&b, kPageB, TRUE);
    // Going a, b, a, b activates each page twice. The counts of 1 below show that a page left
    // behind is hidden and later shown again with the window it had.
    EXPECT_TRUE(host.Wizard(&a));
    EXPECT_TRUE(host.Wizard(&b));
    EXPECT_TRUE(host.Wizard(&a));
    EXPECT_TRUE(host.Wizard(&b));
    EXPECT_EQ(a.initCount, 1);
    EXPECT_EQ(a.createCount, 1);
    EXPECT_EQ(b.initCount, 1);
    EXPECT_TRUE(a.m_bCreated);
    EXPECT_FALSE(a.m_bShown);
    EXPECT_FALSE(a.IsWindowVisible());
    EXPECT_TRUE(b.m_bShown);
    EXPECT_TRUE(b.IsWindowVisible());
    EXPECT_EQ(host.GetActivePage(), &b);
    EXPECT_EQ(host.GetActiveIndex(), 1);
    EXPECT_EQ(a.GetParent(), &host);
    // Both pages take the placeholder's rectangle; the placeholder is left as it was.
    CRect placeholder, page;
    host.GetDlgItem(kPlaceholder)->GetWindowRect(&placeholder);
    b.GetWindowRect(&page);
    EXPECT_EQ(page, placeholder);
    // Page a is hidden by now but keeps the place it was given.
    a.GetWindowRect(&page);
    EXPECT_EQ(page, placeholder);
    EXPECT_FALSE(host.GetDlgItem(kPlaceholder)->IsWindowVisible());
}

TEST_F(WizDialogTest, PageWithoutPlaceholderIsCentred) {
    struct Case { int placeholder; const char* why; };
    // Both an unset id and an id with no matching control fall back to the centre of the host.
    for (const Case& cs : {Case{0, "no placeholder"}, Case{4242, "no such control"}}) {
        SCOPED_TRACE(cs.why);
        Page p;
        p.SetPlaceholderID(cs.placeholder);
        host.AddPage(&p, kPageC, TRUE);
        ASSERT_TRUE(host.Wizard(&p));
        CRect hostRect, pageRect;
        host.GetWindowRect(&hostRect);
        p.GetWindowRect(&pageRect);
        EXPECT_EQ(pageRect.CenterPoint(), hostRect.CenterPoint());
        // The host lists pages by address, so p must leave the list before it goes out of scope.
        // RemovePage leaves the window standing, hence the separate DestroyPage, which also works
        // on a page no longer listed.
        host.RemovePage(&p);
        host.DestroyPage(&p);
    }
}

TEST_F(WizDialogTest, ActivatingTheActivePageChangesNothing) {
    host.AddPage(&a, kPageA, TRUE);
    ASSERT_TRUE(host.Wizard(&a));
    ChangeCounter counter;
    // Registered only after the first activation, whose window creation would count as changes,
    // and removed before the local counter ends.
    AddModelObserver(&counter);
    EXPECT_TRUE(host.Wizard(&a));
    RemoveModelObserver(&counter);
    EXPECT_EQ(counter.changes, 0);
    EXPECT_EQ(a.initCount, 1);
}

TEST_F(WizDialogTest, WizardWithAnUnlistedPageOrAFailedCreation) {
    host.AddPage(&a, kPageA, TRUE);
    EXPECT_FALSE(host.Wizard(&b));
    EXPECT_EQ(b.m_hWnd, nullptr);
    // The cast chooses the overload that takes a page, as Wizard also accepts a number.
    EXPECT_FALSE(host.Wizard(static_cast<CWizDialog*>(nullptr)));
    ASSERT_TRUE(host.Wizard(&a));
    // Listing succeeds because the template isn't looked up until the page is activated.
    host.AddPage(&c, kUnregistered, TRUE);
    EXPECT_TRUE(host.Wizard(&c));  // TRUE although its window could not be made
    EXPECT_EQ(c.m_hWnd, nullptr);
    EXPECT_FALSE(c.m_bCreated);
    EXPECT_FALSE(c.m_bShown);
    EXPECT_FALSE(a.m_bShown);  // the page shown before was hidden first
    EXPECT_FALSE(a.IsWindowVisible());
    // Page a was hidden and c never got a window, so there is no active page to fall back on.
    EXPECT_EQ(host.GetActivePage(), nullptr);
}

TEST_F(WizDialogTest, NonExclusivePageShowsBesideTheActiveOne) {
    host.AddPage(&a, kPageA, TRUE);
    host.AddPage(&c, kPageC, FALSE);
    host.Wizard(&a);
    host.Wizard(&c);
    EXPECT_TRUE(a.IsWindowVisible());
    EXPECT_TRUE(c.IsWindowVisible());
    EXPECT_EQ(host.GetActivePage(), &a);  // a non-exclusive page is never the active one
    // Deactivating hides the exclusive page alone; c stays on screen.
    EXPECT_TRUE(host.DeactivatePage());
    EXPECT_FALSE(a.IsWindowVisible());
    EXPECT_TRUE(c.IsWindowVisible());
    // Having nothing to deactivate counts as success.
    EXPECT_TRUE(host.DeactivatePage());  // no active page
}

TEST_F(WizDialogTest, BackAndNext) {
    // p2 refuses Back with -1 and sends Next to kPageA, which is p1. p3 answers Back with an id
    // that no page was added under.
    Page p1(nullptr, 0, 0), p2(nullptr, -1, kPageA), p3(nullptr, 4242, 0);
    host.AddPage(&p1, kPageA, TRUE);
    host.AddPage(&p2, kPageB, TRUE);
    host.AddPage(&p3, kPageC, TRUE);
    EXPECT_FALSE(host.WizardNext());  // no active page
    host.Wizard(&p1);
    // The answer is 0, but there is no page before the first. The active page stays visible, so a
    // refused step must not hide it.
    EXPECT_FALSE(host.WizardBack());  // back from the first page
    EXPECT_EQ(host.GetActivePage(), &p1);
    EXPECT_TRUE(p1.IsWindowVisible());
    EXPECT_TRUE(host.WizardNext());   // 0: the next page
    EXPECT_EQ(host.GetActivePage(), &p2);
    EXPECT_FALSE(host.WizardBack());  // -1: stay
    EXPECT_EQ(host.GetActivePage(), &p2);
    EXPECT_TRUE(host.WizardNext());   // a resource id: that page
    EXPECT_EQ(host.GetActivePage(), &p1);
    host.Wizard(&p3);
    EXPECT_FALSE(host.WizardNext());  // next from the last page
    EXPECT_EQ(host.GetActivePage(), &p3);
    EXPECT_TRUE(p3.IsWindowVisible());
    EXPECT_FALSE(host.WizardBack());  // an id no page has
    EXPECT_EQ(host.GetActivePage(), &p3);
    // The active page p3 plays no part here: p1 is the first page in the list with a window, and
    // p2 follows it.
    EXPECT_EQ(host.GetNextPage(), &p2);  // after the first created page
    // Page numbers count from 1 here, unlike GetPageIndex and GetActiveIndex. With three pages, 0
    // and 4 are therefore out of range.
    EXPECT_TRUE(host.Wizard(2));
    EXPECT_EQ(host.GetActivePage(), &p2);
    EXPECT_FALSE(host.Wizard(0));
    EXPECT_FALSE(host.Wizard(4));
    EXPECT_TRUE(host.SetActivePageByResource(kPageC));
    EXPECT_EQ(host.GetActivePage(), &p3);
    EXPECT_TRUE(host.SetFirstPage());
    EXPECT_EQ(host.GetActivePage(), &p1);
}

TEST_F(WizDialogTest, HideRemoveAndDestroyPages) {
    host.AddPage(&a, kPageA, TRUE);
    host.AddPage(&b, kPageB, TRUE);
    EXPECT_FALSE(host.HidePage(&a));   // never created
    EXPECT_FALSE(host.HidePage(&c));   // not listed
    EXPECT_FALSE(host.HidePage(nullptr));
    host.Wizard(&a);
    // Takes the page out of the list and leaves its window and flags alone, so a second call finds
    // nothing to remove.
    EXPECT_TRUE(host.RemovePage(&a));
    EXPECT_FALSE(host.RemovePage(&a));
    EXPECT_TRUE(a.IsWindowVisible());  // removing does not hide
    host.Wizard(&b);
    EXPECT_TRUE(a.IsWindowVisible());  // no longer the host's page: not deactivated
    EXPECT_TRUE(host.HidePage(&b));
    EXPECT_FALSE(b.m_bShown);
    EXPECT_FALSE(host.DestroyPage(nullptr));
    EXPECT_TRUE(host.DestroyPage(&b));
    EXPECT_EQ(b.destroyPageCount, 1);
    EXPECT_EQ(b.m_hWnd, nullptr);
    EXPECT_FALSE(b.m_bCreated);
    // With a removed, b has moved up to index 0.
    EXPECT_EQ(host.GetPageIndex(&b), 0);  // still listed
    EXPECT_TRUE(host.DestroyPage(&b));     // no window: nothing to do
    // OnDestroyPage runs only when there is a window to destroy, so the count stays at 1.
    EXPECT_EQ(b.destroyPageCount, 1);
    host.Wizard(&b);                       // created anew
    // DestroyPage cleared m_bCreated, so this activation makes a second window and initialises it
    // again.
    EXPECT_EQ(b.initCount, 2);
}

TEST_F(WizDialogTest, DestroyingTheHostLeavesThePagesAlive) {
    host.AddPage(&a, kPageA, TRUE);
    host.AddPage(&b, kPageB, TRUE);
    host.Wizard(&a);
    host.Wizard(&b);
    host.DestroyWindow();
    // The host forgets its pages along with its window, but the page objects live on in the
    // fixture.
    EXPECT_EQ(host.GetPageCount(), 0);
    for (Page* p : {&a, &b}) {
        EXPECT_EQ(p->m_hWnd, nullptr);  // the windows went with their parent
        EXPECT_FALSE(p->m_bCreated);
        EXPECT_FALSE(p->m_bShown);
        EXPECT_EQ(p->initCount, 1);
    }
    // The page objects are intact and can be hosted again.
    ASSERT_TRUE(host.Create(kHostId));
    // The list was emptied, so the page must be added again before Wizard accepts it.
    host.AddPage(&a, kPageA, TRUE);
    EXPECT_TRUE(host.Wizard(&a));
    EXPECT_EQ(a.initCount, 2);
}

TEST_F(WizDialogTest, EnterAndEscDoNothingUntilEnabled) {
    host.AddPage(&a, kPageA, TRUE);
    host.Wizard(&a);
    // Create was called directly on the host, so the test sets both flags by hand; the checks
    // further down can then see whether closing clears them.
    host.m_bCreated = host.m_bShown = TRUE;
    a.GetDlgItem(2001)->SetFocus();
    driver.pressKey(VK_RETURN);
    driver.pressKey(VK_ESCAPE);
    // Closing the window is held back just like the two keys while the flags are off.
    driver.closeWindow(&host);
    EXPECT_TRUE(host.IsWindowVisible());
    EXPECT_TRUE(host.m_bShown);
    // In a page, Enter and Esc are the page's own OK and Cancel: the host's
    // flags do not close it from there.
    host.EnableCancle(TRUE);
    host.EnableOK(TRUE);
    driver.pressKey(VK_ESCAPE, false, a.GetDlgItem(2001));
    driver.pressKey(VK_RETURN, false, a.GetDlgItem(2001));
    EXPECT_TRUE(host.IsWindowVisible());
    EXPECT_TRUE(host.m_bShown);
    // On the host's own controls they are the host's.
    driver.pressKey(VK_ESCAPE, false, host.GetDlgItem(1100));
    // Closing hides the host without destroying it: its controls are still used below, after
    // ShowWindow brings it back.
    EXPECT_FALSE(host.IsWindowVisible());
    EXPECT_FALSE(host.m_bCreated);
    EXPECT_FALSE(host.m_bShown);
    host.ShowWindow(SW_SHOW);
    // Set again by hand for the Enter check; m_bCreated stays FALSE, and Enter still closes the
    // host.
    host.m_bShown = TRUE;
    driver.pressKey(VK_RETURN, false, host.GetDlgItem(1100));
    EXPECT_FALSE(host.IsWindowVisible());
    EXPECT_FALSE(host.m_bShown);
}

TEST_F(WizDialogTest, BackgroundBrushAndControlOperations) {
    HWND flag = host.GetDlgItem(1100)->m_hWnd;
    HWND status = host.GetDlgItem(1101)->m_hWnd;
    EXPECT_EQ(input::BackgroundColorOf(host.m_hWnd), GetSysColor(COLOR_BTNFACE));
    host.SetBackColor(RGB(10, 20, 30));
    host.AddColorWnd(1101u);
    // Names the same control by object instead of by id; both forms must come down to one list
    // entry.
    host.AddColorWnd(host.GetDlgItem(1101));  // no duplicates
    EXPECT_EQ(host.m_ColorWndList.size(), 1u);
    EXPECT_EQ(input::BackgroundColorOf(host.m_hWnd), RGB(10, 20, 30));
    EXPECT_EQ(input::BackgroundColorOf(status), RGB(10, 20, 30));
    // The check box was not added to the list, so it keeps the system colour although the dialog
    // around it has changed.
    EXPECT_EQ(input::BackgroundColorOf(flag), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(host.GetBackColor(), RGB(10, 20, 30));

    EXPECT_TRUE(host.EnableCtrl(1100, FALSE));
    EXPECT_FALSE(host.GetDlgItem(1100)->IsWindowEnabled());
    EXPECT_TRUE(host.EnableCtrl(4242, FALSE));  // no such control: still TRUE
    // The check box was disabled above, yet its state can still be set and read.
    host.SetControlCheck(1100, BST_CHECKED);
    EXPECT_EQ(host.GetControlCheck(1100), BST_CHECKED);
}

// A page object that never gets a window (one page keeps such an object of
// another page class for its helper functions): its control operations do
// nothing and report nothing missing.
TEST_F(WizDialogTest, WindowlessPageIsHarmless) {
    // The record outlives a single test, so lookups left by earlier tests must not reach the final
    // check.
    ClearMissingControlLookups();
    Page windowless;
    EXPECT_EQ(windowless.GetDlgItem(2001), nullptr);
    windowless.SetDlgItemText(2001, "x");
    // With no window there is nothing to exchange, and both directions report success.
    EXPECT_TRUE(windowless.UpdateData(TRUE));
    EXPECT_TRUE(windowless.UpdateData(FALSE));
    EXPECT_TRUE(windowless.EnableCtrl(2001, FALSE));
    // 0 is BST_UNCHECKED, so an absent control reads as not checked.
    EXPECT_EQ(windowless.GetControlCheck(2001), 0);
    EXPECT_FALSE(windowless.DestroyWindow());
    EXPECT_TRUE(MissingControlLookups().empty());
}

}  // namespace
