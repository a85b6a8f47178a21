/*
 * Turns the page-facing dialog calls into request structures, passes them to the current
 * UserDialogService and translates its reply into return codes and caller buffers. Without a
 * service set, the unattended one prints to stderr and gives default or empty answers. The
 * scripted service installs itself while it lives, records each question and answers from queues
 * that other code fills. One mutex guards its queues and questions, and one condition variable
 * announces changes to either.
 */
#include "platform/ui/user_dialogs.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/base/stop_request.h"
#include "platform/ui/dialog_template.h"

namespace platform {

namespace {

UnattendedUserDialogs& unattended() {
    static UnattendedUserDialogs* s = new UnattendedUserDialogs;
    return *s;
}

std::mutex& serviceMutex() {
    static std::mutex* m = new std::mutex;
    return *m;
}

UserDialogService*& currentService() {
    static UserDialogService* s = nullptr;
    return s;
}

}  // namespace

std::vector<int> MessageBoxButtons(UINT type) {
    switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL: return {IDOK, IDCANCEL};
        case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
        case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
        case MB_YESNO: return {IDYES, IDNO};
        case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
        default: return {IDOK};
    }
}

// The default-button bits give an index into the button list: MB_YESNO with MB_DEFBUTTON2 (0x100)
// gives index 1, so IDNO. An index past the end, such as MB_OK with MB_DEFBUTTON3, falls back to
// the first button.
int DefaultMessageBoxAnswer(UINT type) {
    std::vector<int> buttons = MessageBoxButtons(type);
    size_t index = (type & MB_DEFMASK) >> 8;
    return index < buttons.size() ? buttons[index] : buttons[0];
}

// Looks for the most declining button the box has, in the order Cancel, No, Abort. MB_YESNOCANCEL
// gives IDCANCEL, MB_YESNO gives IDNO and MB_ABORTRETRYIGNORE gives IDABORT; a plain OK box has
// none of them and takes its default.
int StoppedMessageBoxAnswer(UINT type) {
    const std::vector<int> buttons = MessageBoxButtons(type);
    for (int wanted : {IDCANCEL, IDNO, IDABORT})
        for (int id : buttons)
            if (id == wanted) return id;
    return DefaultMessageBoxAnswer(type);
}

// The lock covers only the lookup, not the dialog that follows, so a service must outlive any call
// already made through the returned reference.
UserDialogService& UserDialogs() {
    std::lock_guard lock(serviceMutex());
    UserDialogService* s = currentService();
    return s ? *s : unattended();
}

// Null brings back the unattended service. The caller gets the former pointer and can restore it
// later; ownership does not change hands.
UserDialogService* SetUserDialogs(UserDialogService* service) {
    std::lock_guard lock(serviceMutex());
    UserDialogService* old = currentService();
    currentService() = service;
    return old;
}

namespace {
std::atomic<int> g_boxesUp{0};
// A lock-free atomic can be read even inside a signal handler; the build stops on a platform where
// this does not hold.
static_assert(std::atomic<int>::is_always_lock_free);
}  // namespace

int MessageBoxesUp() { return g_boxesUp.load(); }

int ShowMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) {
    // The destructor lowers the count even when the service throws, so MessageBoxesUp cannot stay
    // too high. Boxes open at once in several threads add up.
    struct Up {
        Up() { g_boxesUp.fetch_add(1); }
        ~Up() { g_boxesUp.fetch_sub(1); }
    } up;
    MessageBoxRequest r;
    r.owner = owner;
    r.text = text;
    r.caption = caption;
    r.type = type;
    return UserDialogs().messageBox(r);
}

// ---- unattended ----

int UnattendedUserDialogs::messageBox(const MessageBoxRequest& request) {
    std::fprintf(stderr, "%s: %s\n", request.caption.c_str(), request.text.c_str());
    std::fflush(stderr);
    return DefaultMessageBoxAnswer(request.type);
}

// An empty list means cancelled: CFileDialog::DoModal turns it into IDCANCEL.
std::vector<std::string> UnattendedUserDialogs::fileDialog(const FileDialogRequest& request) {
    std::fprintf(stderr, "%s file dialog%s%s not shown in an unattended run: no file chosen\n",
                 request.open ? "open" : "save", request.title.empty() ? "" : " ", request.title.c_str());
    return {};
}

std::optional<std::string> UnattendedUserDialogs::browseFolder(const FolderRequest& request) {
    std::fprintf(stderr, "folder browser%s%s not shown in an unattended run: no folder chosen\n",
                 request.title.empty() ? "" : " ", request.title.c_str());
    return std::nullopt;
}

std::optional<LOGFONTA> UnattendedUserDialogs::chooseFont(const FontRequest&) {
    std::fprintf(stderr, "font dialog not shown in an unattended run: font unchanged\n");
    return std::nullopt;
}

// ---- scripted ----

ScriptedUserDialogs::ScriptedUserDialogs() { previous_ = SetUserDialogs(this); }

// Puts back the service found at construction, so nested scripted services must be destroyed in
// reverse order of construction.
ScriptedUserDialogs::~ScriptedUserDialogs() { SetUserDialogs(previous_); }

void ScriptedUserDialogs::answerMessageBox(int button) {
    std::lock_guard lock(mutex_);
    buttons_.push_back(button);
    // Threads waiting for an answer and threads in waitForQuestions share this condition variable.
    // Waking just one could pick a thread whose condition has not changed, so all are woken.
    changed_.notify_all();
}

// An empty list is a scripted cancel. It differs from having no answer queued, which marks the
// question as answered by default.
void ScriptedUserDialogs::answerFile(std::vector<std::string> paths) {
    std::lock_guard lock(mutex_);
    files_.push_back(std::move(paths));
    changed_.notify_all();
}

// A nullopt here likewise scripts a cancelled browser and still counts as an answer.
void ScriptedUserDialogs::answerFolder(std::optional<std::string> folder) {
    std::lock_guard lock(mutex_);
    folders_.push_back(std::move(folder));
    changed_.notify_all();
}

void ScriptedUserDialogs::answerFont(std::optional<LOGFONTA> font) {
    std::lock_guard lock(mutex_);
    fonts_.push_back(font);
    changed_.notify_all();
}

std::vector<ScriptedUserDialogs::Question> ScriptedUserDialogs::questions() const {
    std::lock_guard lock(mutex_);
    return questions_;
}

std::vector<std::string> ScriptedUserDialogs::messageTexts() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> texts;
    for (const Question& q : questions_)
        if (q.kind == Kind::MessageBox) texts.push_back(q.messageBox.text);
    return texts;
}

// Counts questions from the start, including those already answered, so a test passes a running
// total. False when the time-out passes first.
bool ScriptedUserDialogs::waitForQuestions(size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return questions_.size() >= count; });
}

// Takes the oldest answer from the queue into out, or returns false and leaves out untouched. The
// caller holds the lock, which the wait releases so that answers can be added. Only a thread other
// than the user-interface thread waits, up to answerTimeout; the user-interface thread gets false
// at once when the queue is empty.
template <class T>
bool ScriptedUserDialogs::take(std::deque<T>& queue, T& out, std::unique_lock<std::mutex>& lock) {
    if (StopRequested()) return false;
    if (queue.empty() && !IsUiThread()) {
        // The stop is a flag a signal handler sets, which wakes no one: the
        // wait looks at it in short slices.
        const auto deadline = std::chrono::steady_clock::now() + answerTimeout;
        while (queue.empty() && !StopRequested() && std::chrono::steady_clock::now() < deadline)
            changed_.wait_for(lock, std::chrono::milliseconds(20), [&] { return !queue.empty(); });
    }
    // Tested again because the loop also ends on a stop or the deadline. A stop wins over an
    // answer that is already queued, and that answer stays in the queue.
    if (queue.empty() || StopRequested()) return false;
    out = std::move(queue.front());
    queue.pop_front();
    return true;
}

int ScriptedUserDialogs::messageBox(const MessageBoxRequest& request) {
    std::unique_lock lock(mutex_);
    // An index, not a reference: while take waits, another thread may add a question and make the
    // vector move its elements.
    size_t index = questions_.size();
    Question q{};
    q.kind = Kind::MessageBox;
    q.messageBox = request;
    questions_.push_back(q);
    // Announced before waiting for the answer, so a test blocked in waitForQuestions can see the
    // question and then supply one.
    changed_.notify_all();
    int answer = 0;
    bool answered = take(buttons_, answer, lock);
    // For an unanswered MB_YESNO box without default-button bits, a stop gives IDNO while a
    // time-out gives IDYES.
    if (!answered)
        answer = StopRequested() ? StoppedMessageBoxAnswer(request.type) : DefaultMessageBoxAnswer(request.type);
    questions_[index].answeredByDefault = !answered;
    questions_[index].answer = answer;
    return answer;
}

std::vector<std::string> ScriptedUserDialogs::fileDialog(const FileDialogRequest& request) {
    std::unique_lock lock(mutex_);
    size_t index = questions_.size();
    Question q{};
    q.kind = Kind::File;
    q.file = request;
    questions_.push_back(q);
    changed_.notify_all();
    // Stays empty when take fails, so an unanswered dialog reads as cancelled.
    std::vector<std::string> paths;
    bool answered = take(files_, paths, lock);
    questions_[index].answeredByDefault = !answered;
    questions_[index].paths = paths;
    return paths;
}

std::optional<std::string> ScriptedUserDialogs::browseFolder(const FolderRequest& request) {
    std::unique_lock lock(mutex_);
    size_t index = questions_.size();
    Question q{};
    q.kind = Kind::Folder;
    q.folder = request;
    questions_.push_back(q);
    changed_.notify_all();
    std::optional<std::string> folder;
    bool answered = take(folders_, folder, lock);
    questions_[index].answeredByDefault = !answered;
    questions_[index].chosenFolder = folder;
    return folder;
}

std::optional<LOGFONTA> ScriptedUserDialogs::chooseFont(const FontRequest& request) {
    std::unique_lock lock(mutex_);
    size_t index = questions_.size();
    Question q{};
    q.kind = Kind::Font;
    q.font = request;
    questions_.push_back(q);
    changed_.notify_all();
    std::optional<LOGFONTA> font;
    bool answered = take(fonts_, font, lock);
    // Only the flag is recorded; unlike paths and folders, the font chosen is not kept in the
    // question.
    questions_[index].answeredByDefault = !answered;
    return font;
}

}  // namespace platform

// ---- page-facing shapes ----

int AfxMessageBox(LPCTSTR text, UINT type, UINT) {
    return platform::ShowMessageBox(nullptr, text ? text : "", platform::ApplicationName(), type);
}

// The text starts empty and the outcome of the lookup is not examined, so the box is shown either
// way.
int AfxMessageBox(UINT stringId, UINT type, UINT helpId) {
    std::string text;
    platform::LoadStringResource(stringId, text);
    return AfxMessageBox(text.c_str(), type, helpId);
}

int MessageBox(HWND owner, LPCTSTR text, LPCTSTR caption, UINT type) {
    // The system's own box says "Error" when no caption is given.
    return platform::ShowMessageBox(owner, text ? text : "", caption ? caption : "Error", type);
}

CFileDialog::CFileDialog(BOOL openFileDialog, LPCTSTR defaultExtension, LPCTSTR fileName, DWORD flags,
                         LPCTSTR filter, CWnd* parent, DWORD, BOOL)
    : open_(openFileDialog != FALSE),
      defaultExtension_(defaultExtension ? defaultExtension : ""),
      initialName_(fileName ? fileName : ""),
      filter_(filter ? filter : ""),
      parent_(parent) {
    m_ofn.Flags = flags;
    // Filled with zeros and copied one short of its length, so a longer initial name is cut but
    // still terminated. The request later uses initialName_, which keeps the full name.
    ownBuffer_.assign(MAX_PATH, '\0');
    std::strncpy(ownBuffer_.data(), initialName_.c_str(), MAX_PATH - 1);
    m_ofn.lpstrFile = ownBuffer_.data();
    m_ofn.nMaxFile = MAX_PATH;
}

// Sends m_ofn's current title and flags, so a caller may change them after construction. On IDOK
// both the buffer and chosen_ hold the answer; on IDCANCEL neither is changed, and an earlier
// selection stays readable.
INT_PTR CFileDialog::DoModal() {
    platform::FileDialogRequest r;
    r.owner = parent_ ? parent_->m_hWnd : nullptr;
    r.open = open_;
    r.title = m_ofn.lpstrTitle ? m_ofn.lpstrTitle : "";
    r.defaultExtension = defaultExtension_;
    r.initialName = initialName_;
    r.filter = filter_;
    r.flags = m_ofn.Flags;
    r.multiSelect = (m_ofn.Flags & OFN_ALLOWMULTISELECT) != 0;
    std::vector<std::string> paths = platform::UserDialogs().fileDialog(r);
    if (!r.multiSelect && paths.size() > 1) paths.resize(1);
    if (paths.empty()) return IDCANCEL;
    // The answer as the caller's buffer holds it: one full path, or (several
    // names) the folder, then each name, each closed by a zero, and a final zero.
    std::string packed;
    if (paths.size() == 1) {
        packed = paths[0];
        packed += '\0';
    } else {
        // The folder comes from the first path alone, so the packed form suits names from one
        // folder: /a/x and /a/y become "/a", "x", "y" and a final zero, 8 bytes in all. chosen_
        // still keeps each full path.
        std::string folder = paths[0].substr(0, paths[0].find_last_of('/'));
        packed = folder;
        packed += '\0';
        for (const std::string& p : paths) {
            packed += p.substr(p.find_last_of('/') + 1);
            packed += '\0';
        }
    }
    packed += '\0';
    // Reads the buffer and size from m_ofn, so a caller that supplies a larger buffer must set
    // both lpstrFile and nMaxFile. The size includes the closing zeros: the single path /a/x needs
    // 6 bytes.
    if (!m_ofn.lpstrFile || packed.size() > m_ofn.nMaxFile) return IDCANCEL;
    std::memcpy(m_ofn.lpstrFile, packed.data(), packed.size());
    chosen_ = std::move(paths);
    return IDOK;
}

CString CFileDialog::GetPathName() const { return chosen_.empty() ? CString() : CString(chosen_[0]); }

CString CFileDialog::GetFileName() const {
    if (chosen_.empty()) return CString();
    return CString(chosen_[0].substr(chosen_[0].find_last_of('/') + 1));
}

// Splits at the last dot, as GetFileTitle does: a.tar.gz has the extension gz and the title a.tar.
// A name without a dot has no extension and is its own title.
CString CFileDialog::GetFileExt() const {
    std::string name = GetFileName().str();
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? CString() : CString(name.substr(dot + 1));
}

CString CFileDialog::GetFileTitle() const {
    std::string name = GetFileName().str();
    size_t dot = name.rfind('.');
    return CString(dot == std::string::npos ? name : name.substr(0, dot));
}

CString CFileDialog::GetFolderPath() const {
    if (chosen_.empty()) return CString();
    size_t slash = chosen_[0].find_last_of('/');
    return CString(slash == std::string::npos ? std::string() : chosen_[0].substr(0, slash));
}

// A position is the path's index plus one stored as a pointer, which leaves null free to mean the
// end.
POSITION CFileDialog::GetStartPosition() const {
    return chosen_.empty() ? nullptr : reinterpret_cast<POSITION>(static_cast<std::uintptr_t>(1));
}

// With two paths, position 1 returns the first and becomes 2; position 2 returns the second and
// becomes null. A null or out-of-range position gives an empty string.
CString CFileDialog::GetNextPathName(POSITION& position) const {
    size_t i = static_cast<size_t>(reinterpret_cast<std::uintptr_t>(position)) - 1;
    if (!position || i >= chosen_.size()) {
        position = nullptr;
        return CString();
    }
    position = i + 1 < chosen_.size() ? reinterpret_cast<POSITION>(static_cast<std::uintptr_t>(i + 2)) : nullptr;
    return CString(chosen_[i]);
}

struct ITEMIDLIST {
    std::string path;
};

// Null means no folder was chosen. Otherwise the caller owns the returned item and frees it with
// CoTaskMemFree. A null info sends a request with default fields.
LPITEMIDLIST SHBrowseForFolder(BROWSEINFO* info) {
    platform::FolderRequest r;
    if (info) {
        r.owner = info->hwndOwner;
        r.title = info->lpszTitle ? info->lpszTitle : "";
        r.flags = info->ulFlags;
    }
    std::optional<std::string> folder = platform::UserDialogs().browseFolder(r);
    if (!folder) return nullptr;
    if (info && info->pszDisplayName) {
        // The display name is only the last part of the path: /home/data gives data. Without a
        // slash, find_last_of plus one wraps to 0 and the whole string is used.
        std::string name = folder->substr(folder->find_last_of('/') + 1);
        std::strncpy(info->pszDisplayName, name.c_str(), MAX_PATH - 1);
        info->pszDisplayName[MAX_PATH - 1] = '\0';
    }
    return new ITEMIDLIST{*folder};
}

// The size counts the closing zero, so a path of 4 characters needs 5. When it does not fit, the
// caller gets an empty string, not a shortened path.
BOOL SHGetPathFromIDListEx(LPCITEMIDLIST item, LPSTR path, DWORD size) {
    if (!item || !path || size == 0) return FALSE;
    if (item->path.size() + 1 > size) {
        path[0] = '\0';
        return FALSE;
    }
    std::memcpy(path, item->path.c_str(), item->path.size() + 1);
    return TRUE;
}

BOOL SHGetPathFromIDList(LPCITEMIDLIST item, LPSTR path) { return SHGetPathFromIDListEx(item, path, MAX_PATH); }

// Deletes its argument as an ITEMIDLIST, so only pointers from SHBrowseForFolder, or null, may be
// passed.
void CoTaskMemFree(void* memory) { delete static_cast<ITEMIDLIST*>(memory); }

// Works on a copy of the initial font. lpLogFont points at that copy, so the caller's structure
// receives the result only if the caller redirects lpLogFont to it before DoModal.
CFontDialog::CFontDialog(LPLOGFONT initial, DWORD flags, CDC*, CWnd* parent) : parent_(parent) {
    if (initial) font_ = *initial;
    m_cf.lpLogFont = &font_;
    m_cf.Flags = flags | (initial ? CF_INITTOLOGFONTSTRUCT : 0);
}

INT_PTR CFontDialog::DoModal() {
    platform::FontRequest r;
    r.owner = parent_ ? parent_->m_hWnd : nullptr;
    r.initial = font_;
    r.flags = m_cf.Flags;
    std::optional<LOGFONTA> chosen = platform::UserDialogs().chooseFont(r);
    if (!chosen) return IDCANCEL;
    font_ = *chosen;
    // GetFaceName reads the name up to its zero, so one is forced in case the service filled the
    // whole array.
    font_.lfFaceName[LF_FACESIZE - 1] = '\0';
    if (m_cf.lpLogFont && m_cf.lpLogFont != &font_) *m_cf.lpLogFont = font_;
    m_cf.iPointSize = GetSize();
    return IDOK;
}

void CFontDialog::GetCurrentFont(LPLOGFONT font) const {
    if (font) *font = font_;
}
CString CFontDialog::GetFaceName() const { return CString(font_.lfFaceName); }
// Tenths of a point, taking 96 pixels per inch for a negative height: -16 gives (11520 + 48) / 96
// = 120, or 12 points. The 48 rounds to nearest: -13 is 97.5 and gives 98. A positive height is
// taken as whole points.
int CFontDialog::GetSize() const { return font_.lfHeight < 0 ? (-font_.lfHeight * 720 + 48) / 96 : font_.lfHeight * 10; }
int CFontDialog::GetWeight() const { return font_.lfWeight; }
BOOL CFontDialog::IsBold() const { return font_.lfWeight >= FW_BOLD; }
BOOL CFontDialog::IsItalic() const { return font_.lfItalic != 0; }
