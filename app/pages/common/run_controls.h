// What a page whose run goes on in a worker thread does with its controls and
// with the flag that lets one run go at a time.
#pragma once

#include <atomic>
#include <cstddef>

#include "platform/ui/window_model.h"
#include "widgets/wiz_dialog.h"

namespace pages {

// Enables or disables the controls `ids` of `page` as one, under the window
// model's lock: the run's worker takes them, and a click or a look from
// another thread in between finds all of them changed or none.
template <std::size_t N>
void EnableControlsAsOne(CWizDialog& page, const int (&ids)[N], BOOL enable) {
    platform::ModelLock lock(platform::ModelMutex());
    for (const int id : ids) page.EnableCtrl(static_cast<DWORD>(id), enable);
}

// Held by a run for as long as it lasts: its run controls are disabled while
// it is held and enabled again when the run returns, however it returns (a
// refusal, a loss, a failed step, its end), so no return leaves the page
// without the button that starts the next run.
template <std::size_t N>
class RunControlsHeld {
public:
    RunControlsHeld(CWizDialog& page, const int (&ids)[N]) : page_(page), ids_(ids) {
        EnableControlsAsOne(page_, ids_, FALSE);
    }
    ~RunControlsHeld() { EnableControlsAsOne(page_, ids_, TRUE); }
    RunControlsHeld(const RunControlsHeld&) = delete;
    RunControlsHeld& operator=(const RunControlsHeld&) = delete;

private:
    CWizDialog& page_;
    const int (&ids_)[N];
};

// Held by a run's worker: clears the page's "a run is under way" flag when
// the worker returns, however it returns, so the page takes another run.
class RunFlagClearedOnReturn {
public:
    explicit RunFlagClearedOnReturn(std::atomic<bool>& flag) : flag_(flag) {}
    ~RunFlagClearedOnReturn() { flag_ = false; }
    RunFlagClearedOnReturn(const RunFlagClearedOnReturn&) = delete;
    RunFlagClearedOnReturn& operator=(const RunFlagClearedOnReturn&) = delete;

private:
    std::atomic<bool>& flag_;
};

}  // namespace pages
