// The user-dialog service: message boxes, file dialogs, the folder browser
// and the font dialog all go through one interface, with three
// implementations - scripted (tests queue answers and read every question),
// unattended (batch and automatic runs: the text goes to standard error and
// the default answer is taken at once, so no run ever waits on a hidden
// window) and the real dialogs of the window backend.
//
// The service may be asked from any thread. A question asked from a worker
// waits for its answer (the backend shows the dialog on the user-interface
// thread); the scripted service lets a test answer such a waiting question.
//
// A dialog is a wait like any other: once the stop is requested
// (platform/base/stop_request.h: SIGTERM, SIGINT, SIGHUP or the window's
// close confirmed during a run) a dialog that is up goes away unanswered and
// one asked for after it is not shown. A message box so ended gives
// StoppedMessageBoxAnswer, the other dialogs choose nothing; the run that
// asked sees the stop and goes no further.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/cwnd.h"
#include "platform/ui/gdi_objects.h"

namespace platform {

struct MessageBoxRequest {
    HWND owner = nullptr;
    std::string text;
    std::string caption;
    UINT type = MB_OK;  // button set, icon and default button (MB_...)
};

struct FileDialogRequest {
    HWND owner = nullptr;
    bool open = true;              // false: a save dialog
    std::string title;
    std::string defaultExtension;  // without the dot, e.g. "log"
    std::string initialName;
    std::string filter;            // "Text (*.txt)|*.txt|All Files (*.*)|*.*||"
    DWORD flags = 0;               // OFN_...
    bool multiSelect = false;
};

struct FolderRequest {
    HWND owner = nullptr;
    std::string title;
    UINT flags = 0;  // BIF_...
};

struct FontRequest {
    HWND owner = nullptr;
    LOGFONTA initial{};
    DWORD flags = 0;
};

// The answer a message box gives when nobody chooses: its default button
// (the first button, or the one MB_DEFBUTTON2/3 names).
int DefaultMessageBoxAnswer(UINT type);
// The buttons of a type, in order (IDOK, IDCANCEL, IDYES ...).
std::vector<int> MessageBoxButtons(UINT type);
// The answer of a message box that a stop ended: the one that goes on with
// nothing (Cancel, else No, else Abort), the default of a box without any.
int StoppedMessageBoxAnswer(UINT type);

class UserDialogService {
public:
    virtual ~UserDialogService() = default;
    // One of the type's buttons.
    virtual int messageBox(const MessageBoxRequest& request) = 0;
    // Chosen full paths ("/" separated); empty = cancelled.
    virtual std::vector<std::string> fileDialog(const FileDialogRequest& request) = 0;
    virtual std::optional<std::string> browseFolder(const FolderRequest& request) = 0;
    virtual std::optional<LOGFONTA> chooseFont(const FontRequest& request) = 0;
};

// The service in use; the unattended one until another is installed.
UserDialogService& UserDialogs();
// Installs a service (null: back to the unattended one); returns the one before.
UserDialogService* SetUserDialogs(UserDialogService* service);

// Writes each question to standard error and takes the default answer:
// the default button, no file, no folder, no font.
class UnattendedUserDialogs : public UserDialogService {
public:
    int messageBox(const MessageBoxRequest& request) override;
    std::vector<std::string> fileDialog(const FileDialogRequest& request) override;
    std::optional<std::string> browseFolder(const FolderRequest& request) override;
    std::optional<LOGFONTA> chooseFont(const FontRequest& request) override;
};

// Answers from queues filled by the test and records every question.
// A question whose queue is empty takes the default answer at once when it
// is asked on the user-interface thread (nobody could answer it later), and
// waits for an answer (up to answerTimeout, then the default; a test should
// queue the answer) when a worker
// asks it. A stop ends that wait as it ends a real dialog (the stopped
// answer, answeredByDefault set); a question asked once the stop is
// requested takes it at once and leaves the queued answers.
class ScriptedUserDialogs : public UserDialogService {
public:
    enum class Kind { MessageBox, File, Folder, Font };
    struct Question {
        Kind kind;
        MessageBoxRequest messageBox;
        FileDialogRequest file;
        FolderRequest folder;
        FontRequest font;
        bool answeredByDefault = false;
        int answer = 0;                   // message boxes
        std::vector<std::string> paths;   // file dialogs
        std::optional<std::string> chosenFolder;
    };

    ScriptedUserDialogs();   // installs itself
    ~ScriptedUserDialogs() override;  // puts back the service before it

    void answerMessageBox(int button);
    void answerFile(std::vector<std::string> paths);  // empty = cancel
    void cancelFile() { answerFile({}); }
    void answerFolder(std::optional<std::string> folder);
    void answerFont(std::optional<LOGFONTA> font);

    std::vector<Question> questions() const;
    std::vector<std::string> messageTexts() const;  // texts of the message boxes asked so far
    // Waits until at least `count` questions have been asked.
    bool waitForQuestions(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    std::chrono::milliseconds answerTimeout{std::chrono::seconds(5)};

    int messageBox(const MessageBoxRequest& request) override;
    std::vector<std::string> fileDialog(const FileDialogRequest& request) override;
    std::optional<std::string> browseFolder(const FolderRequest& request) override;
    std::optional<LOGFONTA> chooseFont(const FontRequest& request) override;

private:
    template <class T>
    bool take(std::deque<T>& queue, T& out, std::unique_lock<std::mutex>& lock);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<int> buttons_;
    std::deque<std::vector<std::string>> files_;
    std::deque<std::optional<std::string>> folders_;
    std::deque<std::optional<LOGFONTA>> fonts_;
    std::vector<Question> questions_;
    UserDialogService* previous_;
};

// Message box through the service (any thread).
int ShowMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type);
// How many message boxes asked through ShowMessageBox wait for their answer
// now. Lock-free: a stop's observer may read it in a signal handler.
int MessageBoxesUp();

}  // namespace platform

// ---- the shapes page code calls ----

int AfxMessageBox(LPCTSTR text, UINT type = MB_OK, UINT helpId = 0);
int AfxMessageBox(UINT stringId, UINT type = MB_OK, UINT helpId = 0);
int MessageBox(HWND owner, LPCTSTR text, LPCTSTR caption, UINT type);

constexpr DWORD OFN_READONLY = 0x1;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x2;
constexpr DWORD OFN_HIDEREADONLY = 0x4;
constexpr DWORD OFN_NOCHANGEDIR = 0x8;
constexpr DWORD OFN_ALLOWMULTISELECT = 0x200;
constexpr DWORD OFN_PATHMUSTEXIST = 0x800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x1000;
constexpr DWORD OFN_EXPLORER = 0x80000;

struct OPENFILENAME {
    DWORD Flags = 0;
    LPSTR lpstrFile = nullptr;  // the page's own buffer, or the dialog's
    DWORD nMaxFile = 0;
    LPCSTR lpstrTitle = nullptr;
    LPCSTR lpstrInitialDir = nullptr;
};

// File open or save dialog. With OFN_ALLOWMULTISELECT the chosen names are
// walked with GetStartPosition/GetNextPathName. When the names do not fit
// m_ofn.lpstrFile (nMaxFile bytes: the folder, a zero, each name and a zero,
// a closing zero), DoModal answers IDCANCEL, as the platform does.
class CFileDialog {
public:
    explicit CFileDialog(BOOL openFileDialog, LPCTSTR defaultExtension = nullptr, LPCTSTR fileName = nullptr,
                         DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR filter = nullptr,
                         CWnd* parent = nullptr, DWORD size = 0, BOOL vistaStyle = TRUE);
    virtual ~CFileDialog() = default;
    virtual INT_PTR DoModal();

    CString GetPathName() const;
    CString GetFileName() const;
    CString GetFileExt() const;
    CString GetFileTitle() const;
    CString GetFolderPath() const;
    POSITION GetStartPosition() const;
    CString GetNextPathName(POSITION& position) const;

    OPENFILENAME m_ofn;

private:
    bool open_;
    std::string defaultExtension_;
    std::string initialName_;
    std::string filter_;
    CWnd* parent_;
    std::vector<std::string> chosen_;
    std::vector<char> ownBuffer_;
};

// The folder browser in its Win32 shape.
constexpr UINT BIF_RETURNONLYFSDIRS = 0x1;
constexpr UINT BIF_EDITBOX = 0x10;
constexpr UINT BIF_NEWDIALOGSTYLE = 0x40;
constexpr UINT BIF_USENEWUI = BIF_EDITBOX | BIF_NEWDIALOGSTYLE;
constexpr int MAX_PATH = 260;

struct BROWSEINFO {
    HWND hwndOwner = nullptr;
    const void* pidlRoot = nullptr;
    LPSTR pszDisplayName = nullptr;  // MAX_PATH bytes, receives the folder's own name
    LPCSTR lpszTitle = nullptr;
    UINT ulFlags = 0;
    void* lpfn = nullptr;
    LPARAM lParam = 0;
    int iImage = 0;
};
struct ITEMIDLIST;
using LPITEMIDLIST = ITEMIDLIST*;
using LPCITEMIDLIST = const ITEMIDLIST*;
// Null when cancelled; free the result with CoTaskMemFree.
LPITEMIDLIST SHBrowseForFolder(BROWSEINFO* info);
// Copies the folder into `path` (MAX_PATH bytes); FALSE when it does not fit.
BOOL SHGetPathFromIDList(LPCITEMIDLIST item, LPSTR path);
// The same into a buffer of `size` bytes.
BOOL SHGetPathFromIDListEx(LPCITEMIDLIST item, LPSTR path, DWORD size);
void CoTaskMemFree(void* memory);

constexpr DWORD CF_SCREENFONTS = 0x1;
constexpr DWORD CF_INITTOLOGFONTSTRUCT = 0x40;
constexpr DWORD CF_EFFECTS = 0x100;

struct CHOOSEFONT {
    LPLOGFONT lpLogFont = nullptr;
    int iPointSize = 0;  // tenths of a point
    DWORD Flags = 0;
    COLORREF rgbColors = 0;
};

class CFontDialog {
public:
    explicit CFontDialog(LPLOGFONT initial = nullptr, DWORD flags = CF_EFFECTS | CF_SCREENFONTS, CDC* printer = nullptr,
                         CWnd* parent = nullptr);
    virtual ~CFontDialog() = default;
    virtual INT_PTR DoModal();
    void GetCurrentFont(LPLOGFONT font) const;
    CString GetFaceName() const;
    int GetSize() const;  // tenths of a point
    int GetWeight() const;
    BOOL IsBold() const;
    BOOL IsItalic() const;
    CHOOSEFONT m_cf;

private:
    LOGFONTA font_{};
    CWnd* parent_;
};
