/*
 * Guards the steps by which a page builds its pairs from double clicks. The parity of `picks`
 * tells whose turn it is and its half is the number of complete pairs, so the page has to keep it
 * in step with its lists. Each check stops at the first failed test, shows one message and returns
 * -1, an empty name or false; nothing here changes the page's lists or picks.
 */
#include "app/pages/accuracy/pair_picks.h"

#include "app/pages/accuracy/dynamic_run.h"
#include "app/pages/common/log_list.h"
#include "platform/base/files.h"

namespace accuracy {

int PickedSourceRow(CWnd& page, const CListCtrl& list, int count, int picks, int maxPairs, const char* turnMessage) {
    const int row = pages::FirstSelectedRow(list);
    if (row < 0 || row >= count) {
        page.MessageBox("No item was selected!");
        return -1;
    }
    // With picks = 3, pair 0 is complete and the source of pair 1 waits, so another source is
    // turned away.
    if (picks % 2 == 1) {
        page.MessageBox(turnMessage);
        return -1;
    }
    // picks is even by now, so the half is exact: with maxPairs = 32, picks = 62 still lets a pair
    // start and 64 does not.
    if (picks / 2 >= maxPairs) {
        CString text;
        text.Format("The page holds at most %d pairs; delete some before pairing more.", maxPairs);
        page.MessageBox(text);
        return -1;
    }
    return row;
}

int PickedReferenceRow(CWnd& page, const CListCtrl& list, int count, int picks, const char* turnMessage) {
    const int row = pages::FirstSelectedRow(list);
    if (row < 0 || row >= count) {
        page.MessageBox("No item was selected!");
        return -1;
    }
    if (picks % 2 == 0) {
        page.MessageBox(turnMessage);
        return -1;
    }
    return row;
}

int PairRowToDelete(CWnd& page, const CListCtrl& pairList, int picks) {
    if (picks == 0) {
        page.MessageBox("Please Choose DD File Firstly!");
        return -1;
    }
    if (picks % 2 == 1) {
        page.MessageBox("You should select paired before delete item!");
        return -1;
    }
    const int selected = pages::FirstSelectedRow(pairList);
    // Only rows of complete pairs count: picks = 4 accepts rows 0 and 1.
    if (selected < 0 || selected >= picks / 2) {
        page.MessageBox("No item was selected!");
        return -1;
    }
    return selected;
}

CString NewPairName(CWnd& page, const CString& sourceName, const CString& referenceName, const CString* pairNames,
                    int count) {
    // Names are compared, not paths, so equally named logs from two folders are refused as well.
    if (sourceName == referenceName) {
        page.MessageBox("You could not select the same file");
        return {};
    }
    const CString name = sourceName + "-" + referenceName;
    for (int j = 0; j < count; ++j) {
        if (pairNames[j] == name) {
            page.MessageBox("You Have Choose This Group!");
            return {};
        }
    }
    return name;
}

bool MakeChosenRunFolder(CWnd& page, const std::string& runFolder, std::size_t capacity, const char* tooLongMessage) {
    // The terminating zero needs a byte too: a capacity of 260 takes at most 259 characters.
    if (runFolder.size() >= capacity) {
        page.MessageBox(tooLongMessage);
        return false;
    }
    if (!platform::createFolder(runFolder)) {
        // Nothing is written into a folder that could not be made.
        page.MessageBox(FolderFailedMessage(runFolder).c_str());
        return false;
    }
    return true;
}

}  // namespace accuracy
