/*
 * Creates a CChildWindow from a small dialog template under the headless driver and checks what it
 * does with focus, keys and background erasing. Messages are handed straight to
 * PreTranslateMessage, so its return value alone tells whether a key is swallowed.
 */
#include "app/shell/child_window.h"

#include <gtest/gtest.h>

#include "platform/ui/dialog_template.h"
#include "platform/ui/driver.h"

namespace {

constexpr UINT IDD_HOSTED = 9301;
constexpr platform::ControlTemplate kHostedControls[] = {
    {1001, platform::ControlKind::Edit, "", WS_VISIBLE | WS_TABSTOP, 5, 5, 60, 12},
};
constexpr platform::DialogTemplate kHostedDialog = {IDD_HOSTED, "Hosted", WS_POPUP | WS_CAPTION, 0, 0, 100, 40,
                                                    "MS Shell Dlg", 8, kHostedControls};

TEST(ChildWindowTest, ArrowKeysStayWithTheWindowOtherKeysPassOn) {
    // Declared before the window, so the driver is destroyed after it.
    platform::HeadlessDriver driver;
    platform::RegisterDialogTemplate(&kHostedDialog);
    CChildWindow window;
    // Read before Create, so this is the value a newly constructed window has.
    EXPECT_EQ(window.m_nState, 0);
    ASSERT_TRUE(window.Create(IDD_HOSTED));
    // OnInitDialog returns FALSE: the first control is not given the focus
    EXPECT_NE(CWnd::GetFocus(), window.GetDlgItem(1001));
    struct Case {
        UINT message;
        WPARAM key;
        BOOL swallowed;
    };
    // Both the message and the key decide: VK_LEFT is swallowed as WM_KEYDOWN but passes as
    // WM_KEYUP, and VK_DOWN passes as WM_SYSKEYDOWN.
    const Case cases[] = {
        {WM_KEYDOWN, VK_LEFT, TRUE},  {WM_KEYDOWN, VK_UP, TRUE},     {WM_KEYDOWN, VK_RIGHT, TRUE},
        {WM_KEYDOWN, VK_DOWN, TRUE},  {WM_KEYDOWN, 'A', FALSE},      {WM_KEYDOWN, VK_TAB, FALSE},
        {WM_KEYUP, VK_LEFT, FALSE},   {WM_SYSKEYDOWN, VK_DOWN, FALSE},
    };
    for (const Case& c : cases) {
        MSG msg{};
        // The key is addressed to the edit control, as when the user types in it; the window must
        // still filter it.
        msg.hwnd = window.GetDlgItem(1001)->m_hWnd;
        msg.message = c.message;
        msg.wParam = c.key;
        EXPECT_EQ(window.PreTranslateMessage(&msg), c.swallowed) << c.message << " " << c.key;
    }
    // the background is never erased
    EXPECT_EQ(window.SendMessage(WM_ERASEBKGND), 0);
    // Four hooks of one signature, called through member pointers; each must answer 0.
    for (int (CChildWindow::*hook)(CString) :
         {&CChildWindow::OnTitleText, &CChildWindow::OnStatusText, &CChildWindow::OnTipText, &CChildWindow::OnNoteText})
        EXPECT_EQ((window.*hook)("text"), 0);
    window.DestroyWindow();
}

}  // namespace
