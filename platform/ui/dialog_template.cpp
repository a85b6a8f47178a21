/*
 * Keeps one process-wide registry, guarded by a single mutex, of dialog templates and strings by
 * id, plus a list of control lookups that found nothing. Templates are held as bare pointers while
 * texts are copied, so a template must outlive its registration but a text need not. Callers get a
 * pointer or a copy, which they use after the lock is released.
 */
#include "platform/ui/dialog_template.h"

#include "platform/ui/cstring.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace platform {

namespace {

struct Registry {
    std::mutex mutex;
    std::map<UINT, const DialogTemplate*> dialogs;
    std::map<UINT, std::string> strings;
    std::vector<std::pair<UINT, int>> missing;
};

// Allocated on first use and never deleted, so code running during static construction or
// destruction can still reach it.
Registry& registry() {
    static Registry* r = new Registry;
    return *r;
}

}  // namespace

void RegisterDialogTemplate(const DialogTemplate* dialogTemplate) {
    if (!dialogTemplate) return;
    std::lock_guard lock(registry().mutex);
    registry().dialogs[dialogTemplate->resourceId] = dialogTemplate;
}

const DialogTemplate* FindDialogTemplate(UINT resourceId) {
    std::lock_guard lock(registry().mutex);
    auto it = registry().dialogs.find(resourceId);
    return it == registry().dialogs.end() ? nullptr : it->second;
}

void RegisterString(UINT id, const char* text) {
    std::lock_guard lock(registry().mutex);
    registry().strings[id] = text ? text : "";
}

bool LoadStringResource(UINT id, std::string& text) {
    std::lock_guard lock(registry().mutex);
    auto it = registry().strings.find(id);
    if (it == registry().strings.end()) return false;
    text = it->second;
    return true;
}

std::vector<std::pair<UINT, int>> MissingControlLookups() {
    std::lock_guard lock(registry().mutex);
    return registry().missing;
}

void ClearMissingControlLookups() {
    std::lock_guard lock(registry().mutex);
    registry().missing.clear();
}

void RecordMissingControlLookup(UINT dialogId, int controlId) {
    std::lock_guard lock(registry().mutex);
    auto& m = registry().missing;
    std::pair<UINT, int> p{dialogId, controlId};
    // A pair is kept once, at its first occurrence: recording (100, 7) twice leaves one entry.
    if (std::find(m.begin(), m.end(), p) == m.end()) m.push_back(p);
}

std::vector<int> IdsMissingFromTemplate(UINT resourceId, std::span<const int> wanted) {
    // FindDialogTemplate takes the lock itself; holding it here too would deadlock, as std::mutex
    // is not recursive.
    const DialogTemplate* t = FindDialogTemplate(resourceId);
    std::vector<int> missing;
    for (int id : wanted)
        if (!t || !t->find(id)) missing.push_back(id);
    return missing;
}

}  // namespace platform

BOOL CString::LoadString(UINT id) {
    // A failed lookup returns before the assignment, so the string keeps its old value.
    std::string text;
    if (!platform::LoadStringResource(id, text)) return FALSE;
    *this = text;
    return TRUE;
}
