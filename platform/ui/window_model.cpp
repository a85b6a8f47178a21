/*
 * Keeps every window, timer, queued message and the focus in one process-wide Model behind a
 * recursive lock. Work enters the queue from PostMessageTo, from RunOnUiThread and from timers
 * found due. PumpMessages and TakeQueuedMessage take it out again on the user-interface thread,
 * dropping messages whose window has gone. Handlers, modal loops and backend callbacks run after
 * the function that calls them has let go of the lock, so any of them may destroy windows, and
 * liveness is checked again after each such call.
 */
#include "platform/ui/window_model.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <future>
#include <thread>
#include <unordered_map>

#include "platform/ui/cwnd.h"
#include "platform/ui/message_loop.h"

namespace platform {

namespace {

// `pending` is true while a WM_TIMER for this timer sits in the queue. It stops a second one from
// being queued and is cleared when the message is taken out.
struct Timer {
    WindowState* window;
    std::uint64_t serial;
    UINT_PTR id;
    std::chrono::milliseconds interval;
    std::chrono::steady_clock::time_point due;
    bool pending;
};

// An entry is either a message or a marshalled call; a non-empty `call` marks the second kind, and
// only then is `done` set. `serial` is the target window's serial at posting time. A new window
// may get the address of a destroyed one, so the pointer alone does not prove that the message is
// still meant for it.
struct QueueEntry {
    MSG msg;
    std::uint64_t serial = 0;
    std::function<void()> call;  // a call marshalled to the user-interface thread
    std::shared_ptr<std::promise<void>> done;
};

struct Model {
    std::recursive_mutex mutex;
    std::condition_variable_any wake;
    std::vector<ModelObserver*> observers;
    std::vector<std::unique_ptr<WindowState>> topLevel;
    // Maps each living window to its serial. A pointer is looked up here before it is
    // dereferenced, so a stale or null handle is simply not found.
    std::unordered_map<const WindowState*, std::uint64_t> live;
    std::uint64_t nextSerial = 1;
    WindowState* focus = nullptr;
    std::deque<QueueEntry> queue;
    std::vector<Timer> timers;
    std::atomic<bool> hasUiThread{false};
    std::thread::id uiThread;
    int baseX = 6;
    int baseY = 13;
    std::vector<std::string> commandLine;
    std::string appName;
    ModalLoop modalLoop;
};

Model& model() {
    static Model* m = new Model;  // lives as long as the process: workers may outlive main
    return *m;
}

// Called with the model lock held, which keeps the observer list still while it is walked.
void wakeObservers() {
    Model& m = model();
    m.wake.notify_all();
    for (ModelObserver* o : m.observers) o->wakeUp();
}

void markUiThreadIfNone() {
    Model& m = model();
    if (!m.hasUiThread.load()) {
        ModelLock lock(m.mutex);
        // Two threads can both pass the first test, so it is repeated under the lock and only one
        // of them becomes the user-interface thread. The id is stored before the flag because
        // IsUiThread reads both without the lock.
        if (!m.hasUiThread.load()) {
            m.uiThread = std::this_thread::get_id();
            m.hasUiThread.store(true);
        }
    }
}

// Removes every reference the model holds to a window and its descendants while their records
// still exist. The lock must be held. Children go first, so observers hear Destroyed for a child
// before its parent, and at that moment the window already counts as not live.
void forgetWindow(WindowState* w) {
    Model& m = model();
    for (auto& c : w->children) forgetWindow(c.get());
    m.live.erase(w);
    if (m.focus == w) m.focus = nullptr;
    m.timers.erase(std::remove_if(m.timers.begin(), m.timers.end(), [w](const Timer& t) { return t.window == w; }),
                   m.timers.end());
    // The bound object can outlive the record, so its handle is cleared here; otherwise it would
    // point at freed memory.
    if (w->permanent) {
        w->permanent->m_hWnd = nullptr;
        w->permanent = nullptr;
    }
    if (w->temporary) w->temporary->m_hWnd = nullptr;
    NotifyChange(w, Change::Destroyed);
}

// Lists a window before its descendants: a dialog D with children A and B gives D, A, B.
void collectPreOrder(WindowState* w, std::vector<WindowState*>& out) {
    out.push_back(w);
    for (auto& c : w->children) collectPreOrder(c.get(), out);
}

}  // namespace

const char* ControlKindName(ControlKind kind) {
    switch (kind) {
        case ControlKind::Dialog: return "dialog";
        case ControlKind::Static: return "static";
        case ControlKind::Edit: return "edit";
        case ControlKind::PushButton: return "push button";
        case ControlKind::CheckBox: return "check box";
        case ControlKind::RadioButton: return "radio button";
        case ControlKind::GroupBox: return "group box";
        case ControlKind::ComboBox: return "combo box";
        case ControlKind::ListView: return "list view";
        case ControlKind::TabControl: return "tab control";
        case ControlKind::ProgressBar: return "progress bar";
        case ControlKind::Custom: return "custom";
    }
    return "?";
}

WindowState::WindowState(ControlKind kind, int id) : kind(kind), id(id) {}
WindowState::~WindowState() = default;

// Searches direct children only. When several share an id, the first in template order is
// returned.
WindowState* WindowState::child(int childId) const {
    for (auto& c : children)
        if (c->id == childId) return c.get();
    return nullptr;
}

WindowState* WindowState::topLevel() {
    WindowState* w = this;
    while (w->parent) w = w->parent;
    return w;
}

std::recursive_mutex& ModelMutex() { return model().mutex; }

void AddModelObserver(ModelObserver* observer) {
    ModelLock lock(ModelMutex());
    model().observers.push_back(observer);
}

void RemoveModelObserver(ModelObserver* observer) {
    ModelLock lock(ModelMutex());
    auto& o = model().observers;
    o.erase(std::remove(o.begin(), o.end(), observer), o.end());
}

// Observers must not add or remove observers from this callback. The recursive lock would let
// them, but the loop is iterating that same vector.
void NotifyChange(WindowState* window, Change change) {
    for (ModelObserver* o : model().observers) o->windowChanged(*window, change);
}

WindowState* CreateWindowState(ControlKind kind, int id, WindowState* parent,
                               const std::function<void(WindowState&)>& init) {
    markUiThreadIfNone();
    Model& m = model();
    ModelLock lock(m.mutex);
    auto state = std::make_unique<WindowState>(kind, id);
    WindowState* raw = state.get();
    raw->serial = m.nextSerial++;
    raw->parent = parent;
    // `init` runs before the window is linked to its parent or listed as live, so a message posted
    // to it from there is refused and a timer set there is ignored.
    if (init) init(*raw);
    if (parent) parent->children.push_back(std::move(state));
    else m.topLevel.push_back(std::move(state));
    // Registered before the notice goes out, so an observer that looks the window up finds it
    // alive.
    m.live.emplace(raw, raw->serial);
    NotifyChange(raw, Change::Created);
    return raw;
}

bool IsLiveWindow(const WindowState* window) {
    if (!window) return false;
    ModelLock lock(ModelMutex());
    return model().live.count(window) != 0;
}

std::vector<WindowState*> TopLevelWindows() {
    ModelLock lock(ModelMutex());
    std::vector<WindowState*> r;
    for (auto& w : model().topLevel) r.push_back(w.get());
    return r;
}

void DestroyWindowState(WindowState* window, bool sendMessages) {
    if (!IsLiveWindow(window)) return;
    if (sendMessages) {
        // WM_DESTROY reaches the window before its children, as handlers expect.
        std::vector<WindowState*> order;
        {
            ModelLock lock(ModelMutex());
            collectPreOrder(window, order);
        }
        for (WindowState* w : order) {
            CWnd* wnd = nullptr;
            {
                ModelLock lock(ModelMutex());
                // A WM_DESTROY handler that ran earlier in this loop may have destroyed this
                // window too, so the collected pointer is looked up before use.
                if (!model().live.count(w)) continue;
                wnd = CWnd::FromHandle(w);
            }
            if (wnd) wnd->SendMessage(WM_DESTROY, 0, 0);
        }
        // The handlers may also have destroyed the window itself, and then nothing is left to do.
        if (!IsLiveWindow(window)) return;
    }
    Model& m = model();
    std::unique_ptr<WindowState> owned;
    {
        ModelLock lock(m.mutex);
        forgetWindow(window);
        auto& siblings = window->parent ? window->parent->children : m.topLevel;
        for (auto it = siblings.begin(); it != siblings.end(); ++it) {
            if (it->get() == window) {
                // Taking ownership out of the list delays the deletion of the record and its
                // children until the function returns.
                owned = std::move(*it);
                siblings.erase(it);
                break;
            }
        }
    }
    // Temporary wrappers die with the state, outside the lock.
}

// Each ancestor's top left corner is added in turn. A control at (10,20,40,30) in a dialog whose
// corner is at (100,50) gives (110,70,140,80).
CRect ScreenRect(const WindowState* window) {
    ModelLock lock(ModelMutex());
    CRect r = window->rect;
    for (const WindowState* p = window->parent; p; p = p->parent) r.OffsetRect(p->rect.left, p->rect.top);
    return r;
}

WindowState* FocusWindow() {
    ModelLock lock(ModelMutex());
    return model().focus;
}

void SetFocusWindow(WindowState* window) {
    ModelLock lock(ModelMutex());
    WindowState* old = model().focus;
    if (old == window) return;
    // The new focus is stored before either notice, so an observer told about the old window
    // already sees the new one. Null clears the focus.
    model().focus = window;
    if (old) NotifyChange(old, Change::Focus);
    if (window) NotifyChange(window, Change::Focus);
}

bool IsUiThread() {
    Model& m = model();
    return m.hasUiThread.load() && m.uiThread == std::this_thread::get_id();
}

void SetUiThread() {
    Model& m = model();
    ModelLock lock(m.mutex);
    m.uiThread = std::this_thread::get_id();
    m.hasUiThread.store(true);
}

bool PostMessageTo(WindowState* window, UINT message, WPARAM wParam, LPARAM lParam) {
    Model& m = model();
    ModelLock lock(m.mutex);
    auto it = m.live.find(window);
    if (it == m.live.end()) return false;
    QueueEntry e;
    e.msg.hwnd = window;
    e.msg.message = message;
    e.msg.wParam = wParam;
    e.msg.lParam = lParam;
    GetCursorPos(&e.msg.pt);  // where the mouse was when the message was posted
    e.serial = it->second;
    m.queue.push_back(std::move(e));
    wakeObservers();
    return true;
}

// An exception thrown by `call` reaches the caller either way: directly when run here, or through
// the promise when another thread ran it. The caller must not hold the model lock when it has to
// wait, because the user-interface thread needs that lock to take the entry and both would then
// wait for ever.
void RunOnUiThread(const std::function<void()>& call) {
    Model& m = model();
    if (!m.hasUiThread.load() || IsUiThread()) {
        call();
        return;
    }
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> f = done->get_future();
    {
        ModelLock lock(m.mutex);
        QueueEntry e;
        e.call = call;
        e.done = done;
        m.queue.push_back(std::move(e));
        wakeObservers();
    }
    f.get();
}

namespace {

// Needs the model lock. A timer that is already pending is skipped, so each has at most one
// WM_TIMER from here waiting, however late the pump is.
void postDueTimers() {
    Model& m = model();
    auto now = std::chrono::steady_clock::now();
    for (Timer& t : m.timers) {
        if (!t.pending && t.due <= now) {
            t.pending = true;
            QueueEntry e;
            e.msg.hwnd = t.window;
            e.msg.message = WM_TIMER;
            e.msg.wParam = t.id;
            e.serial = t.serial;
            m.queue.push_back(std::move(e));
        }
    }
}

// Hands one queued message to its window: every window from the target up
// to its top-level window may take it in PreTranslateMessage; otherwise the
// target's window procedure gets it.
// Where the mouse was when the message last taken from the queue was posted.
POINT& lastMessagePoint() {
    static POINT point{0, 0};
    return point;
}

void dispatch(QueueEntry& e) {
    if (e.call) {
        // The exception is passed to the waiting worker rather than allowed to unwind through the
        // pump.
        try {
            e.call();
            e.done->set_value();
        } catch (...) {
            e.done->set_exception(std::current_exception());
        }
        return;
    }
    // PreTranslateMessage gets a pointer to this copy, so what one window changes in it is seen by
    // the next window and by the final SendMessage.
    MSG msg = e.msg;
    {
        ModelLock lock(ModelMutex());
        lastMessagePoint() = msg.pt;
        auto it = model().live.find(msg.hwnd);
        // The address may be live again under a different window, in which case the serial differs
        // and the message is dropped.
        if (it == model().live.end() || it->second != e.serial) return;
        if (msg.message == WM_TIMER) {
            for (Timer& t : model().timers)
                if (t.window == msg.hwnd && t.id == msg.wParam) {
                    t.pending = false;
                    // The next due time counts from now, not from the missed one. A 100 ms timer
                    // due at 1000 but taken at 1250 is next due at 1350, so late ticks are not
                    // made up.
                    t.due = std::chrono::steady_clock::now() + t.interval;
                }
        }
    }
    for (WindowState* w = msg.hwnd; w;) {
        CWnd* wnd;
        {
            ModelLock lock(ModelMutex());
            if (!model().live.count(w)) return;
            wnd = CWnd::FromHandle(w);
        }
        if (wnd->PreTranslateMessage(&msg)) return;
        ModelLock lock(ModelMutex());
        // PreTranslateMessage may have destroyed `w`, so it is looked up again before its parent
        // is read.
        if (!model().live.count(w)) return;
        w = w->parent;
    }
    CWnd* target;
    {
        ModelLock lock(ModelMutex());
        // A parent may have destroyed the target while declining the message.
        if (!model().live.count(msg.hwnd)) return;
        target = CWnd::FromHandle(msg.hwnd);
    }
    target->SendMessage(msg.message, msg.wParam, msg.lParam);
}

}  // namespace

// Timers that are due when the pump starts are posted once; a timer that
// falls due again while its handler runs waits for the next pump, so a
// timer shorter than its handler cannot keep one pump going for ever.
int PumpMessages() {
    markUiThreadIfNone();
    Model& m = model();
    int handled = 0;
    {
        ModelLock lock(m.mutex);
        postDueTimers();
    }
    // Messages posted by handlers during this loop are handled in the same pump. The lock is
    // released before each dispatch so that workers can post meanwhile. The count includes entries
    // that dispatch drops.
    while (true) {
        QueueEntry e;
        {
            ModelLock lock(m.mutex);
            if (m.queue.empty()) break;
            e = std::move(m.queue.front());
            m.queue.pop_front();
        }
        dispatch(e);
        ++handled;
    }
    return handled;
}

// Do not call this with the model lock held: the wait gives up only one level of the recursive
// mutex, and no other thread could then post.
int WaitAndPump(std::chrono::milliseconds timeout) {
    markUiThreadIfNone();
    Model& m = model();
    {
        std::unique_lock<std::recursive_mutex> lock(m.mutex);
        auto deadline = std::chrono::steady_clock::now() + timeout;
        // The wait ends at the earliest timer: with a timeout of 100 ms and a timer due in 30 ms
        // it lasts at most about 30 ms, and PumpMessages then posts that timer. Pending timers are
        // left out because their message is already in the queue.
        for (const Timer& t : m.timers)
            if (!t.pending) deadline = std::min(deadline, t.due);
        m.wake.wait_until(lock, deadline, [&] { return !m.queue.empty(); });
    }
    return PumpMessages();
}

bool HasQueuedMessages() {
    ModelLock lock(ModelMutex());
    return !model().queue.empty();
}

void SetWindowTimer(WindowState* window, UINT_PTR id, UINT milliseconds) {
    Model& m = model();
    ModelLock lock(m.mutex);
    if (!m.live.count(window)) return;
    auto interval = std::chrono::milliseconds(milliseconds);
    // Setting a timer that exists restarts it with the new interval instead of adding another.
    // `pending` is left alone, so a WM_TIMER already queued still arrives.
    for (Timer& t : m.timers) {
        if (t.window == window && t.id == id) {
            t.interval = interval;
            t.due = std::chrono::steady_clock::now() + interval;
            return;
        }
    }
    m.timers.push_back(Timer{window, window->serial, id, interval, std::chrono::steady_clock::now() + interval, false});
    wakeObservers();
}

// Returns whether such a timer existed. A WM_TIMER it has already queued is not withdrawn and is
// still delivered.
bool KillWindowTimer(WindowState* window, UINT_PTR id) {
    Model& m = model();
    ModelLock lock(m.mutex);
    auto before = m.timers.size();
    m.timers.erase(std::remove_if(m.timers.begin(), m.timers.end(),
                                  [&](const Timer& t) { return t.window == window && t.id == id; }),
                   m.timers.end());
    return m.timers.size() != before;
}

bool FireWindowTimer(WindowState* window, UINT_PTR id) {
    Model& m = model();
    ModelLock lock(m.mutex);
    for (Timer& t : m.timers) {
        if (t.window == window && t.id == id) {
            // Only makes the timer due; the message itself is queued by the next pump. If one is
            // already pending, no second one is added.
            t.due = std::chrono::steady_clock::now();
            wakeObservers();
            return true;
        }
    }
    return false;
}

void SetDialogBaseUnits(int averageCharWidth, int charHeight) {
    ModelLock lock(ModelMutex());
    model().baseX = averageCharWidth > 0 ? averageCharWidth : 6;
    model().baseY = charHeight > 0 ? charHeight : 13;
}

// Converts the four edges, not the width and height, and integer division drops the fraction. With
// base units 6 and 13, 50 units across give 300 / 4 = 75 pixels and 14 down give 182 / 8 = 22.
CRect DialogUnitsToPixels(const CRect& dlu) {
    ModelLock lock(ModelMutex());
    // A dialog unit is a quarter of the average character width across and
    // an eighth of the character height down.
    auto x = [](int v) { return v * model().baseX / 4; };
    auto y = [](int v) { return v * model().baseY / 8; };
    return CRect(x(dlu.left), y(dlu.top), x(dlu.right), y(dlu.bottom));
}

void SetCommandLine(int argc, const char* const* argv) {
    ModelLock lock(ModelMutex());
    model().commandLine.assign(argv, argv + argc);
}

// Returns a reference to the stored words without taking the lock, so SetCommandLine must not run
// while a caller is still using it.
const std::vector<std::string>& CommandLineWords() { return model().commandLine; }

void SetApplicationName(const std::string& name) {
    ModelLock lock(ModelMutex());
    model().appName = name;
}

// A name that was set wins; otherwise it comes from the program path without folder and last
// extension. "/opt/bin/tool.v2.bin" gives "tool.v2", and a leading dot is kept, so ".tool" stays
// as it is.
std::string ApplicationName() {
    ModelLock lock(ModelMutex());
    Model& m = model();
    if (!m.appName.empty()) return m.appName;
    if (!m.commandLine.empty()) {
        std::string p = m.commandLine[0];
        p = p.substr(p.find_last_of('/') + 1);
        size_t dot = p.rfind('.');
        return dot == std::string::npos || dot == 0 ? p : p.substr(0, dot);
    }
    return "Quorvix";
}

ModalLoop SetModalLoop(ModalLoop loop) {
    ModelLock lock(ModelMutex());
    ModalLoop old = std::move(model().modalLoop);
    model().modalLoop = std::move(loop);
    return old;
}

namespace {
WindowMoveHandler& moveHandler() {
    static WindowMoveHandler handler;
    return handler;
}
}  // namespace

WindowMoveHandler SetWindowMoveHandler(WindowMoveHandler handler) {
    ModelLock lock(ModelMutex());
    WindowMoveHandler old = std::move(moveHandler());
    moveHandler() = std::move(handler);
    return old;
}

void RequestWindowMove(HWND window) {
    WindowMoveHandler handler;
    {
        ModelLock lock(ModelMutex());
        // The liveness test must come first, since `window->parent` may be read only when the
        // record exists. Child windows are ignored.
        if (!model().live.count(window) || window->parent) return;
        handler = moveHandler();
    }
    if (handler) handler(window);
}

// Works on a copy of the installed loop, so the lock is free while it runs and the loop can be
// replaced meanwhile. The built-in loop tests `ended` before each wait, and its 100 ms limit makes
// sure the test is repeated even when no message arrives.
void RunModalLoop(HWND dialog, const std::function<bool()>& ended) {
    ModalLoop loop;
    {
        ModelLock lock(ModelMutex());
        loop = model().modalLoop;
    }
    if (loop) {
        loop(dialog, ended);
        return;
    }
    while (!ended()) WaitAndPump(std::chrono::milliseconds(100));
}

}  // namespace platform

// ---- modal mouse loops ----
namespace platform {

namespace {
MessageWaiter& messageWaiter() {
    static MessageWaiter waiter;
    return waiter;
}
}  // namespace

// Unlike PumpMessages, this looks for due timers on every round. With `remove` false the message
// stays at the front and its timer stays pending, but stale messages are still discarded and
// worker calls still run.
bool TakeQueuedMessage(MSG& out, bool remove) {
    markUiThreadIfNone();
    Model& m = model();
    while (true) {
        QueueEntry e;
        {
            ModelLock lock(m.mutex);
            postDueTimers();
            if (m.queue.empty()) return false;
            QueueEntry& front = m.queue.front();
            if (!front.call) {
                auto it = m.live.find(front.msg.hwnd);
                if (it == m.live.end() || it->second != front.serial) {
                    m.queue.pop_front();  // its window has gone
                    continue;
                }
                out = front.msg;
                if (!remove) return true;
                lastMessagePoint() = out.pt;
                if (out.message == WM_TIMER) {
                    // A message handed out here does not pass through dispatch, so its timer is
                    // rearmed in the same way at this point.
                    for (Timer& t : m.timers)
                        if (t.window == out.hwnd && t.id == out.wParam) {
                            t.pending = false;
                            t.due = std::chrono::steady_clock::now() + t.interval;
                        }
                }
                m.queue.pop_front();
                return true;
            }
            // Calls carried over from workers run as they come.
            e = std::move(front);
            m.queue.pop_front();
        }
        dispatch(e);
    }
}

POINT LastMessagePoint() {
    ModelLock lock(ModelMutex());
    return lastMessagePoint();
}

MessageWaiter SetMessageWaiter(MessageWaiter waiter) {
    ModelLock lock(ModelMutex());
    MessageWaiter old = std::move(messageWaiter());
    messageWaiter() = std::move(waiter);
    return old;
}

bool WaitForInput() {
    MessageWaiter waiter;
    {
        ModelLock lock(ModelMutex());
        waiter = messageWaiter();
    }
    if (waiter) return waiter();
    // Without a backend nothing else will come once the queue stays empty.
    Model& m = model();
    std::unique_lock<std::recursive_mutex> lock(m.mutex);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    for (const Timer& t : m.timers)
        if (!t.pending) deadline = std::min(deadline, t.due);
    m.wake.wait_until(lock, deadline, [&] { return !m.queue.empty(); });
    if (!m.queue.empty()) return true;
    // A due timer counts as input although nothing is queued yet: the next TakeQueuedMessage posts
    // it and returns it.
    for (const Timer& t : m.timers)
        if (!t.pending && t.due <= std::chrono::steady_clock::now()) return true;
    return false;
}

}  // namespace platform
