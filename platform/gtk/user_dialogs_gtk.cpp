#include "platform/gtk/user_dialogs_gtk.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/base/stop_request.h"
#include "platform/gtk/user_dialog_marks.h"

namespace platform::gtk {

// ---------------------------------------------------------------------------
// Rules without a display
// ---------------------------------------------------------------------------

namespace {

struct ButtonLabel {
    int id;
    const char* label;
};
constexpr ButtonLabel kButtonLabels[] = {
    {IDOK, "_OK"},       {IDCANCEL, "_Cancel"}, {IDABORT, "_Abort"}, {IDRETRY, "_Retry"},
    {IDIGNORE, "_Ignore"}, {IDYES, "_Yes"},     {IDNO, "_No"},
};

struct IconRow {
    UINT bits;
    MessageIcon icon;
};
constexpr IconRow kIcons[] = {
    {MB_ICONERROR, MessageIcon::Error},
    {MB_ICONQUESTION, MessageIcon::Question},
    {MB_ICONWARNING, MessageIcon::Warning},
    {MB_ICONINFORMATION, MessageIcon::Information},
};

// Pixels per inch of the font descriptions; the font dialog's sizes and the
// device contexts use the same figure.
constexpr double kPixelsPerInch = 96.0;

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

std::vector<MessageButton> MessageBoxButtonSet(UINT type) {
    std::vector<MessageButton> set;
    for (int id : MessageBoxButtons(type)) {
        for (const ButtonLabel& row : kButtonLabels)
            if (row.id == id) set.push_back({id, row.label});
    }
    return set;
}

MessageIcon MessageBoxIconOf(UINT type) {
    for (const IconRow& row : kIcons)
        if ((type & MB_ICONMASK) == row.bits) return row.icon;
    return MessageIcon::None;
}

std::optional<int> MessageBoxCloseAnswer(UINT type) {
    std::vector<int> buttons = MessageBoxButtons(type);
    for (int id : buttons)
        if (id == IDCANCEL) return IDCANCEL;
    if (buttons.size() == 1 && buttons[0] == IDOK) return IDOK;
    return std::nullopt;
}

std::string MessageBoxDisplayText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::vector<FileFilter> ParseFileFilter(std::string_view filter) {
    std::vector<std::string_view> parts;
    for (;;) {
        size_t bar = filter.find('|');
        parts.push_back(filter.substr(0, bar));
        if (bar == std::string_view::npos) break;
        filter.remove_prefix(bar + 1);
    }
    std::vector<FileFilter> filters;
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].empty() || parts[i + 1].empty()) break;
        FileFilter f;
        f.name = std::string(parts[i]);
        std::string_view patterns = parts[i + 1];
        for (;;) {
            size_t semi = patterns.find(';');
            std::string_view p = Trim(patterns.substr(0, semi));
            if (p == "*.*") p = "*";
            if (!p.empty()) f.patterns.emplace_back(p);
            if (semi == std::string_view::npos) break;
            patterns.remove_prefix(semi + 1);
        }
        if (f.patterns.empty()) break;
        filters.push_back(std::move(f));
    }
    return filters;
}

std::string CaseBlindPattern(std::string_view pattern) {
    std::string out;
    bool inBrackets = false;
    for (char c : pattern) {
        if (c == '[') inBrackets = true;
        if (c == ']') inBrackets = false;
        if (!inBrackets && IsAsciiLetter(c)) {
            char lower = static_cast<char>(c | 0x20);
            out += '[';
            out += lower;
            out += static_cast<char>(lower & ~0x20);
            out += ']';
        } else {
            out += c;
        }
    }
    return out;
}

std::string WithDefaultExtension(const std::string& path, std::string_view defaultExtension) {
    while (!defaultExtension.empty() && defaultExtension.front() == '.') defaultExtension.remove_prefix(1);
    if (defaultExtension.empty()) return path;
    size_t slash = path.find_last_of('/');
    std::string_view name = std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
    if (name.empty() || name.find('.') != std::string_view::npos) return path;
    return path + "." + std::string(defaultExtension);
}

LOGFONTA LogFontFromChoice(const FontChoice& choice, const LOGFONTA& base) {
    LOGFONTA font = base;
    std::memset(font.lfFaceName, 0, sizeof font.lfFaceName);
    // Cut at a character boundary: a UTF-8 continuation byte never starts the cut-off part.
    size_t length = std::min(choice.family.size(), static_cast<size_t>(LF_FACESIZE - 1));
    while (length > 0 && length < choice.family.size() &&
           (static_cast<unsigned char>(choice.family[length]) & 0xC0) == 0x80)
        --length;
    std::memcpy(font.lfFaceName, choice.family.data(), length);
    if (choice.points > 0) font.lfHeight = -static_cast<LONG>(std::lround(choice.points * kPixelsPerInch / 72.0));
    font.lfWidth = 0;
    font.lfWeight = std::clamp(choice.weight, 1, 1000);
    font.lfItalic = choice.italic ? 1 : 0;
    return font;
}

FontChoice ChoiceFromLogFont(const LOGFONTA& font) {
    FontChoice choice;
    choice.family.assign(font.lfFaceName, strnlen(font.lfFaceName, LF_FACESIZE));
    if (font.lfHeight != 0) choice.points = std::abs(font.lfHeight) * 72.0 / kPixelsPerInch;
    choice.weight = font.lfWeight == 0 ? FW_NORMAL : std::clamp(static_cast<int>(font.lfWeight), 100, 1000);
    choice.italic = font.lfItalic != 0;
    return choice;
}

// ---------------------------------------------------------------------------
// Showing a dialog on the GTK thread and waiting for its answer
// ---------------------------------------------------------------------------

namespace {

std::atomic<std::thread::id> gtkThread;
std::atomic<OwnerWindowResolver> ownerResolver{nullptr};

// One question on its way. The GTK thread builds the dialog, hands each
// response to `respond` until it says the answer is there, and then wakes
// whoever asked. The asker keeps the closures' captures alive until
// `finished`; after that the GTK thread calls none of them.
struct PendingDialog {
    std::function<GtkWidget*()> build;
    std::function<bool(GtkWidget* dialog, int response)> respond;  // true: answered
    std::function<void()> abandon;  // the dialog went away unanswered

    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    GMainLoop* nestedLoop = nullptr;
    // GTK thread only: the dialog while it is up, the source that looks for
    // a stop meanwhile, and whether a stop ended it (or kept it from being
    // shown at all).
    GtkWidget* dialog = nullptr;
    guint stopWatch = 0;
    std::atomic<bool> endedByStop{false};

    void finish() {
        {
            std::lock_guard lock(mutex);
            finished = true;
        }
        done.notify_all();
        if (nestedLoop) g_main_loop_quit(nestedLoop);
    }
    bool isFinished() {
        std::lock_guard lock(mutex);
        return finished;
    }
};

using PendingRef = std::shared_ptr<PendingDialog>;

void ReleasePendingRef(gpointer data, GClosure*) { delete static_cast<PendingRef*>(data); }
void ReleasePendingRefPlain(gpointer data) { delete static_cast<PendingRef*>(data); }

void OnResponse(GtkDialog* dialog, gint response, gpointer data) {
    PendingDialog& p = **static_cast<PendingRef*>(data);
    if (p.isFinished()) return;
    if (!p.respond(GTK_WIDGET(dialog), response)) return;
    p.finish();
    gtk_widget_destroy(GTK_WIDGET(dialog));
}

// Closing by the title bar or Esc is a response like the others; the
// dialog stays until `respond` accepts it.
gboolean OnDeleteEvent(GtkWidget* dialog, GdkEvent*, gpointer) {
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_DELETE_EVENT);
    return TRUE;
}

void OnDestroy(GtkWidget*, gpointer data) {
    PendingDialog& p = **static_cast<PendingRef*>(data);
    p.dialog = nullptr;
    if (p.stopWatch != 0) {
        g_source_remove(p.stopWatch);
        p.stopWatch = 0;
    }
    if (p.isFinished()) return;
    p.abandon();
    p.finish();
}

// The stop is a flag that a signal handler sets, which wakes no loop: while
// a dialog is up a short tick looks at it, as the wait for an outside
// program does. A stop takes the dialog away unanswered.
constexpr guint kStopLookMilliseconds = 20;

gboolean LookForStop(gpointer data) {
    PendingDialog& p = **static_cast<PendingRef*>(data);
    if (p.isFinished() || p.dialog == nullptr) {
        p.stopWatch = 0;
        return G_SOURCE_REMOVE;
    }
    if (!StopRequested()) return G_SOURCE_CONTINUE;
    p.stopWatch = 0;  // this source ends with this call
    p.endedByStop = true;
    gtk_widget_destroy(p.dialog);  // OnDestroy gives the unanswered answer and wakes the asker
    return G_SOURCE_REMOVE;
}

// A dialog asked for once the stop is requested is not shown: it ends at once, unanswered.
bool EndedByStopBeforeShown(PendingDialog& p) {
    if (!StopRequested()) return false;
    p.endedByStop = true;
    p.abandon();
    p.finish();
    return true;
}

GtkWindow* ActiveWindow() {
    GtkWindow* found = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next) {
        GtkWindow* window = GTK_WINDOW(w->data);
        if (gtk_widget_get_visible(GTK_WIDGET(window)) && gtk_window_is_active(window)) found = window;
    }
    g_list_free(windows);
    return found;
}

GtkWindow* ParentFor(HWND owner) {
    OwnerWindowResolver resolve = ownerResolver;
    if (resolve && owner) {
        if (void* window = resolve(owner)) return GTK_WINDOW(window);
    }
    return ActiveWindow();
}

void Show(const PendingRef& pending) {
    if (EndedByStopBeforeShown(*pending)) return;
    GtkWidget* dialog = pending->build();
    pending->dialog = dialog;
    pending->stopWatch = g_timeout_add_full(G_PRIORITY_DEFAULT, kStopLookMilliseconds, LookForStop,
                                            new PendingRef(pending), ReleasePendingRefPlain);
    MarkUserDialog(dialog);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    g_signal_connect_data(dialog, "response", G_CALLBACK(OnResponse), new PendingRef(pending), ReleasePendingRef,
                          GConnectFlags(0));
    g_signal_connect(dialog, "delete-event", G_CALLBACK(OnDeleteEvent), nullptr);
    g_signal_connect_data(dialog, "destroy", G_CALLBACK(OnDestroy), new PendingRef(pending), ReleasePendingRef,
                          GConnectFlags(0));
    gtk_window_present(GTK_WINDOW(dialog));
}

gboolean ShowFromIdle(gpointer data) {
    Show(*static_cast<PendingRef*>(data));
    return G_SOURCE_REMOVE;
}

// Shows the dialog and returns once it is answered.
void Ask(const PendingRef& pending) {
    if (std::this_thread::get_id() == gtkThread) {
        if (EndedByStopBeforeShown(*pending)) return;
        // Modal on the GTK thread: a nested loop keeps every window drawn and
        // the program's posted messages flowing while the person decides.
        GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
        pending->nestedLoop = loop;
        Show(pending);
        if (!pending->isFinished()) g_main_loop_run(loop);
        pending->nestedLoop = nullptr;
        g_main_loop_unref(loop);
        return;
    }
    // From a worker: an idle source (never a direct call, which could run
    // GTK on this thread while the GTK thread is not in its loop) shows the
    // dialog on the GTK thread; the worker waits for the answer.
    g_idle_add_full(G_PRIORITY_DEFAULT, ShowFromIdle, new PendingRef(pending), ReleasePendingRefPlain);
    std::unique_lock lock(pending->mutex);
    pending->done.wait(lock, [&] { return pending->finished; });
}

// GTK takes UTF-8 only; bytes that are not are shown as replacement marks.
std::string Utf8(std::string_view text) {
    gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    std::string out(valid);
    g_free(valid);
    return out;
}

const char* IconName(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Error: return "dialog-error";
        case MessageIcon::Question: return "dialog-question";
        case MessageIcon::Warning: return "dialog-warning";
        case MessageIcon::Information: return "dialog-information";
        case MessageIcon::None: break;
    }
    return nullptr;
}

// ---- message box ----

GtkWidget* BuildMessageBox(const MessageBoxRequest& request, GtkWindow* parent) {
    GtkWidget* dialog = gtk_dialog_new();
    gtk_window_set_title(GTK_WINDOW(dialog), Utf8(request.caption).c_str());
    if (parent) gtk_window_set_transient_for(GTK_WINDOW(dialog), parent);
    gtk_window_set_position(GTK_WINDOW(dialog), parent ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
    gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);
    gtk_window_set_skip_taskbar_hint(GTK_WINDOW(dialog), parent != nullptr);
    // A box that must be answered by one of its buttons offers no close.
    if (!MessageBoxCloseAnswer(request.type)) gtk_window_set_deletable(GTK_WINDOW(dialog), FALSE);

    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    gtk_container_set_border_width(GTK_CONTAINER(row), 12);
    if (const char* icon = IconName(MessageBoxIconOf(request.type))) {
        GtkWidget* image = gtk_image_new_from_icon_name(icon, GTK_ICON_SIZE_DIALOG);
        gtk_widget_set_valign(image, GTK_ALIGN_START);
        gtk_box_pack_start(GTK_BOX(row), image, FALSE, FALSE, 0);
    }
    // Plain text, never markup: page texts carry paths and log contents.
    GtkWidget* label = gtk_label_new(Utf8(MessageBoxDisplayText(request.text)).c_str());
    gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
    gtk_label_set_line_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD_CHAR);
    gtk_label_set_max_width_chars(GTK_LABEL(label), 70);
    gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
    gtk_label_set_selectable(GTK_LABEL(label), TRUE);
    gtk_widget_set_can_focus(label, FALSE);
    gtk_widget_set_name(label, kMessageTextName);
    gtk_box_pack_start(GTK_BOX(row), label, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), row, TRUE, TRUE, 0);
    gtk_widget_show_all(row);

    for (const MessageButton& button : MessageBoxButtonSet(request.type))
        gtk_dialog_add_button(GTK_DIALOG(dialog), button.label.c_str(), button.id);
    int defaultId = DefaultMessageBoxAnswer(request.type);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), defaultId);
    if (GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), defaultId))
        gtk_widget_grab_focus(button);
    return dialog;
}

// `parent` null: the window of the request's owner.
int AskMessageBox(const MessageBoxRequest& request, GtkWindow* parent = nullptr) {
    std::optional<int> closeAnswer = MessageBoxCloseAnswer(request.type);
    std::vector<MessageButton> buttons = MessageBoxButtonSet(request.type);
    int answer = closeAnswer.value_or(DefaultMessageBoxAnswer(request.type));
    auto pending = std::make_shared<PendingDialog>();
    pending->build = [&] { return BuildMessageBox(request, parent ? parent : ParentFor(request.owner)); };
    pending->respond = [&](GtkWidget*, int response) {
        for (const MessageButton& b : buttons) {
            if (b.id == response) {
                answer = response;
                return true;
            }
        }
        if (response == GTK_RESPONSE_DELETE_EVENT && closeAnswer) {
            answer = *closeAnswer;
            return true;
        }
        return false;
    };
    pending->abandon = [] {};  // a box destroyed unanswered gives its close or default answer
    Ask(pending);
    // A box a stop ended lets the run that asked go on with nothing.
    if (pending->endedByStop) answer = StoppedMessageBoxAnswer(request.type);
    return answer;
}

// ---- file dialogs ----

std::string CurrentFolder() {
    gchar* folder = g_get_current_dir();
    std::string out(folder);
    g_free(folder);
    return out;
}

void AddFilters(GtkFileChooser* chooser, const std::string& filter) {
    for (const FileFilter& f : ParseFileFilter(filter)) {
        GtkFileFilter* gtkFilter = gtk_file_filter_new();
        gtk_file_filter_set_name(gtkFilter, Utf8(f.name).c_str());
        for (const std::string& pattern : f.patterns)
            gtk_file_filter_add_pattern(gtkFilter, CaseBlindPattern(pattern).c_str());
        gtk_file_chooser_add_filter(chooser, gtkFilter);  // the chooser takes the reference
    }
}

void SetInitialName(GtkFileChooser* chooser, const FileDialogRequest& request) {
    std::string folder;
    std::string name = request.initialName;
    size_t slash = name.find_last_of('/');
    if (slash != std::string::npos) {
        folder = slash == 0 ? "/" : name.substr(0, slash);
        name = name.substr(slash + 1);
    }
    if (folder.empty() || !g_file_test(folder.c_str(), G_FILE_TEST_IS_DIR)) folder = CurrentFolder();
    gtk_file_chooser_set_current_folder(chooser, folder.c_str());
    if (name.empty()) return;
    if (!request.open) {
        gtk_file_chooser_set_current_name(chooser, Utf8(name).c_str());
    } else {
        std::string full = folder + (folder.back() == '/' ? "" : "/") + name;
        if (g_file_test(full.c_str(), G_FILE_TEST_IS_REGULAR)) gtk_file_chooser_set_filename(chooser, full.c_str());
    }
}

GtkWidget* BuildFileDialog(const FileDialogRequest& request, GtkWindow* parent) {
    std::string title = request.title.empty() ? (request.open ? "Open" : "Save As") : Utf8(request.title);
    GtkWidget* dialog = gtk_file_chooser_dialog_new(
        title.c_str(), parent, request.open ? GTK_FILE_CHOOSER_ACTION_OPEN : GTK_FILE_CHOOSER_ACTION_SAVE,
        "_Cancel", GTK_RESPONSE_CANCEL, request.open ? "_Open" : "_Save", GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    // The overwrite question is asked after the default extension is added,
    // about the file that will really be written.
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, FALSE);
    if (request.open && request.multiSelect) gtk_file_chooser_set_select_multiple(chooser, TRUE);
    AddFilters(chooser, request.filter);
    SetInitialName(chooser, request);
    return dialog;
}

std::vector<std::string> ChosenFiles(GtkFileChooser* chooser) {
    std::vector<std::string> paths;
    GSList* names = gtk_file_chooser_get_filenames(chooser);
    for (GSList* n = names; n; n = n->next) {
        paths.emplace_back(static_cast<char*>(n->data));
        g_free(n->data);
    }
    g_slist_free(names);
    return paths;
}

std::vector<std::string> AskFileDialog(const FileDialogRequest& request) {
    std::vector<std::string> answer;
    auto pending = std::make_shared<PendingDialog>();
    pending->build = [&] { return BuildFileDialog(request, ParentFor(request.owner)); };
    pending->respond = [&](GtkWidget* dialog, int response) {
        if (response != GTK_RESPONSE_ACCEPT) {
            answer.clear();
            return true;
        }
        std::vector<std::string> paths = ChosenFiles(GTK_FILE_CHOOSER(dialog));
        if (paths.empty()) return false;  // nothing on the local disk chosen yet
        if (!request.open) {
            paths.resize(1);
            paths[0] = WithDefaultExtension(paths[0], request.defaultExtension);
            if ((request.flags & OFN_OVERWRITEPROMPT) && g_file_test(paths[0].c_str(), G_FILE_TEST_EXISTS)) {
                MessageBoxRequest confirm;
                confirm.text = paths[0] + " already exists.\nDo you want to replace it?";
                const char* title = gtk_window_get_title(GTK_WINDOW(dialog));
                confirm.caption = title ? title : "";
                confirm.type = MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2;
                if (AskMessageBox(confirm, GTK_WINDOW(dialog)) != IDYES) return false;
            }
        }
        answer = std::move(paths);
        return true;
    };
    pending->abandon = [&] { answer.clear(); };
    Ask(pending);
    return answer;
}

// ---- folder browser ----

std::optional<std::string> AskFolder(const FolderRequest& request) {
    std::optional<std::string> answer;
    auto pending = std::make_shared<PendingDialog>();
    pending->build = [&] {
        std::string title = request.title.empty() ? "Browse For Folder" : Utf8(request.title);
        GtkWidget* dialog = gtk_file_chooser_dialog_new(title.c_str(), ParentFor(request.owner),
                                                        GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Cancel",
                                                        GTK_RESPONSE_CANCEL, "_OK", GTK_RESPONSE_ACCEPT, nullptr);
        gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
        gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(dialog), TRUE);
        gtk_file_chooser_set_create_folders(GTK_FILE_CHOOSER(dialog), (request.flags & BIF_NEWDIALOGSTYLE) != 0);
        gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), CurrentFolder().c_str());
        return dialog;
    };
    pending->respond = [&](GtkWidget* dialog, int response) {
        if (response != GTK_RESPONSE_ACCEPT) {
            answer.reset();
            return true;
        }
        gchar* folder = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
        if (!folder) return false;
        answer = std::string(folder);
        g_free(folder);
        return true;
    };
    pending->abandon = [&] { answer.reset(); };
    Ask(pending);
    return answer;
}

// ---- font dialog ----

std::optional<LOGFONTA> AskFont(const FontRequest& request) {
    std::optional<LOGFONTA> answer;
    auto pending = std::make_shared<PendingDialog>();
    pending->build = [&] {
        GtkWidget* dialog = gtk_font_chooser_dialog_new("Font", ParentFor(request.owner));
        FontChoice start = ChoiceFromLogFont(request.initial);
        PangoFontDescription* description = pango_font_description_new();
        if (!start.family.empty()) pango_font_description_set_family(description, Utf8(start.family).c_str());
        pango_font_description_set_size(description,
                                        static_cast<gint>(std::lround((start.points > 0 ? start.points : 9.0) *
                                                                      PANGO_SCALE)));
        pango_font_description_set_weight(description, static_cast<PangoWeight>(start.weight));
        pango_font_description_set_style(description, start.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
        gtk_font_chooser_set_font_desc(GTK_FONT_CHOOSER(dialog), description);
        pango_font_description_free(description);
        return dialog;
    };
    pending->respond = [&](GtkWidget* dialog, int response) {
        answer.reset();
        if (response != GTK_RESPONSE_OK) return true;
        PangoFontDescription* description = gtk_font_chooser_get_font_desc(GTK_FONT_CHOOSER(dialog));
        if (!description) return false;
        FontChoice choice;
        if (const char* family = pango_font_description_get_family(description)) choice.family = family;
        double size = static_cast<double>(pango_font_description_get_size(description)) / PANGO_SCALE;
        choice.points = pango_font_description_get_size_is_absolute(description) ? size * 72.0 / kPixelsPerInch
                                                                                  : size;
        choice.weight = static_cast<int>(pango_font_description_get_weight(description));
        choice.italic = pango_font_description_get_style(description) != PANGO_STYLE_NORMAL;
        pango_font_description_free(description);
        answer = LogFontFromChoice(choice, request.initial);
        return true;
    };
    pending->abandon = [&] { answer.reset(); };
    Ask(pending);
    return answer;
}

class GtkUserDialogs : public UserDialogService {
public:
    int messageBox(const MessageBoxRequest& request) override { return AskMessageBox(request); }
    std::vector<std::string> fileDialog(const FileDialogRequest& request) override { return AskFileDialog(request); }
    std::optional<std::string> browseFolder(const FolderRequest& request) override { return AskFolder(request); }
    std::optional<LOGFONTA> chooseFont(const FontRequest& request) override { return AskFont(request); }
};

}  // namespace

void InstallUserDialogs() {
    static GtkUserDialogs* service = new GtkUserDialogs;  // lives as long as the process
    gtkThread = std::this_thread::get_id();
    SetUserDialogs(service);
}

void SetOwnerWindowResolver(OwnerWindowResolver resolver) { ownerResolver = resolver; }

}  // namespace platform::gtk
