/*
 * Plays the user in tests by turning each action into a call of the input layer and then pumping
 * the queue, so that posted follow-up work is done before the action returns. While a driver
 * exists its own modal loop and message waiter replace the installed ones, and its destructor puts
 * those back. Control ids are resolved to handles first, and a lookup that fails passes a null
 * handle on.
 */
#include "platform/ui/driver.h"

#include "platform/ui/input.h"
#include "platform/ui/thread.h"

namespace platform {

HeadlessDriver::HeadlessDriver() {
    SetUiThread();
    // The loop runs inside DoModal in place of waiting for a user. It records the dialog, lets its
    // opening messages run, calls the handler if the dialog is still open, and then closes
    // whatever the handler left. `ended` is asked again after each step because any pumped message
    // may have ended the dialog.
    previousLoop_ = SetModalLoop([this](HWND dialog, const std::function<bool()>& ended) {
        auto* d = dynamic_cast<CDialog*>(CWnd::FromHandle(dialog));
        if (d) {
            modalShown_.push_back(d->GetTemplateId());
            pumpUntilIdle();
            if (modalHandler_ && !ended()) modalHandler_(*d);
        }
        pumpUntilIdle();
        // Cancel is posted as a button click, so the dialog's own cancel handling runs in the pump
        // that follows.
        if (!ended() && IsLiveWindow(dialog)) PostMessageTo(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        pumpUntilIdle();
        // A dialog that refuses Cancel as well ends here, so the test goes on.
        if (!ended() && d) d->EndDialog(IDCANCEL);
    });
    // A modal mouse loop that has read every queued message gets no more.
    previousWaiter_ = SetMessageWaiter([] { return HasQueuedMessages(); });
}

HeadlessDriver::~HeadlessDriver() {
    // Pumping comes first, so a dialog opened by a leftover message still meets this driver's
    // loop. That loop captures `this` and must be replaced before the members are destroyed.
    pumpUntilIdle();
    SetModalLoop(std::move(previousLoop_));
    SetMessageWaiter(std::move(previousWaiter_));
}

bool HeadlessDriver::mouse(CWnd* window, UINT message, CPoint point, UINT keyFlags) {
    return window && input::Mouse(window->m_hWnd, message, point, keyFlags);
}

bool HeadlessDriver::drag(CWnd* window, CPoint from, const std::vector<CPoint>& path, bool right) {
    const UINT held = right ? MK_RBUTTON : MK_LBUTTON;
    bool ok = mouse(window, right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, from, held);
    CPoint last = from;
    for (const CPoint& p : path) {
        // The call stands before `&& ok`, so every move is still queued after an earlier one
        // failed.
        ok = mouse(window, WM_MOUSEMOVE, p, held) && ok;
        last = p;
    }
    // The release carries no held-button flag, and an empty path releases at `from`.
    ok = mouse(window, right ? WM_RBUTTONUP : WM_LBUTTONUP, last, 0) && ok;
    pumpUntilIdle();
    return ok;
}

HWND HeadlessDriver::control(CWnd* dialog, int id) const {
    if (!dialog || !dialog->m_hWnd) return nullptr;
    ModelLock lock(ModelMutex());
    return dialog->m_hWnd->child(id);
}

bool HeadlessDriver::click(CWnd* dialog, int id) {
    bool ok = input::Click(control(dialog, id));
    pumpUntilIdle();
    return ok;
}

bool HeadlessDriver::type(CWnd* dialog, int id, const std::string& text) {
    bool ok = input::TypeText(control(dialog, id), text);
    pumpUntilIdle();
    return ok;
}

bool HeadlessDriver::pickComboRow(CWnd* dialog, int id, int row) {
    bool ok = input::ChooseComboRow(control(dialog, id), row);
    pumpUntilIdle();
    return ok;
}

bool HeadlessDriver::pickListRow(CWnd* dialog, int id, int row, bool extend) {
    bool ok = input::ClickListRow(control(dialog, id), row, extend);
    pumpUntilIdle();
    return ok;
}

bool HeadlessDriver::doubleClickListRow(CWnd* dialog, int id, int row) {
    bool ok = input::DoubleClickListRow(control(dialog, id), row);
    pumpUntilIdle();
    return ok;
}

bool HeadlessDriver::selectTab(CWnd* dialog, int id, int index) {
    bool ok = input::SelectTab(control(dialog, id), index);
    pumpUntilIdle();
    return ok;
}

bool HeadlessDriver::pressKey(UINT virtualKey, bool system, CWnd* target) {
    bool ok = input::PressKey(virtualKey, system, target ? target->m_hWnd : nullptr);
    pumpUntilIdle();
    return ok;
}

bool HeadlessDriver::closeWindow(CWnd* window) {
    bool ok = window && input::CloseWindow(window->m_hWnd);
    pumpUntilIdle();
    return ok;
}

bool HeadlessDriver::systemMenuCommand(CWnd* window, UINT id) {
    bool ok = window && input::SystemMenuCommand(window->m_hWnd, id);
    pumpUntilIdle();
    return ok;
}

int HeadlessDriver::pumpUntilIdle() {
    // Handling messages can queue new ones, so rounds repeat until one handles nothing.
    int total = 0;
    while (int n = PumpMessages()) total += n;
    return total;
}

bool HeadlessDriver::waitForWorkers(std::chrono::milliseconds timeout) {
    bool ok = WaitForWorkerThreads(timeout);
    pumpUntilIdle();
    return ok;
}

bool HeadlessDriver::pumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        // The condition is tested before the clock, so one that already holds succeeds even with a
        // zero timeout.
        if (std::chrono::steady_clock::now() >= deadline) return false;
        WaitAndPump(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace platform
