// A headless driver for tests: acts as the person at the window would -
// clicks, types, picks combo and list rows, selects tabs, presses keys,
// answers message boxes and file dialogs - and pumps the message queue until
// it is idle, all on the calling (user-interface) thread. Controls are found
// by their dialog and control id; an action on a control that is missing,
// hidden or disabled fails (false) and changes nothing.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "platform/ui/dialog.h"
#include "platform/ui/user_dialogs.h"

namespace platform {

class HeadlessDriver {
public:
    // Makes the calling thread the user-interface thread and installs a
    // scripted user-dialog service for the driver's life.
    HeadlessDriver();
    ~HeadlessDriver();

    bool click(CWnd* dialog, int id);
    bool type(CWnd* dialog, int id, const std::string& text);
    bool pickComboRow(CWnd* dialog, int id, int row);
    bool pickListRow(CWnd* dialog, int id, int row, bool extend = false);
    bool doubleClickListRow(CWnd* dialog, int id, int row);
    bool selectTab(CWnd* dialog, int id, int index);
    bool pressKey(UINT virtualKey, bool system = false, CWnd* target = nullptr);
    bool closeWindow(CWnd* window);
    bool systemMenuCommand(CWnd* window, UINT id);

    // The mouse. `mouse` queues one message (input::Mouse) without pumping,
    // so that a test can line up what a handler's modal loop will read;
    // `drag` presses the button at `from`, moves through `path`, releases it
    // at the last point (with the right button when `right`) and pumps. A
    // modal loop that has read everything lined up loses the capture and
    // ends: the driver's person has let go of the mouse.
    bool mouse(CWnd* window, UINT message, CPoint point, UINT keyFlags = 0);
    bool drag(CWnd* window, CPoint from, const std::vector<CPoint>& path, bool right = false);

    // Modal dialogs (DoModal) while the driver lives: `handler` acts on the
    // dialog (clicks, types ... through this driver); a dialog still open
    // afterwards is cancelled, so no test hangs on one. Without a handler every
    // modal dialog is cancelled at once. The resource ids of the modal dialogs
    // shown, in order:
    void onModalDialog(std::function<void(CDialog&)> handler) { modalHandler_ = std::move(handler); }
    const std::vector<UINT>& modalDialogsShown() const { return modalShown_; }

    // Answers for questions still to come (in order, per kind).
    void answerNextMessageBox(int button) { dialogs_.answerMessageBox(button); }
    void answerNextFileDialog(std::vector<std::string> paths) { dialogs_.answerFile(std::move(paths)); }
    void cancelNextFileDialog() { dialogs_.cancelFile(); }
    void answerNextFolder(std::optional<std::string> folder) { dialogs_.answerFolder(std::move(folder)); }
    ScriptedUserDialogs& dialogs() { return dialogs_; }
    std::vector<std::string> messageTexts() const { return dialogs_.messageTexts(); }

    // Handles queued messages until none is left; the number handled.
    int pumpUntilIdle();
    // Pumps until no worker thread runs; false on time-out. The time-outs
    // given by default only catch a hang, which is forever: they are wide,
    // so that a run that is merely slow on a loaded machine stays inside.
    bool waitForWorkers(std::chrono::milliseconds timeout = std::chrono::minutes(10));
    // Pumps until `condition` holds; false on time-out.
    bool pumpUntil(const std::function<bool()>& condition,
                   std::chrono::milliseconds timeout = std::chrono::minutes(10));

    HWND control(CWnd* dialog, int id) const;

private:
    ScriptedUserDialogs dialogs_;
    std::function<void(CDialog&)> modalHandler_;
    std::vector<UINT> modalShown_;
    ModalLoop previousLoop_;
    MessageWaiter previousWaiter_;
};

}  // namespace platform
