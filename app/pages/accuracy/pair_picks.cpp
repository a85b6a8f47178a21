#include "app/pages/accuracy/pair_picks.h"

#include "app/pages/common/log_list.h"

namespace accuracy {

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
    if (selected < 0 || selected >= picks / 2) {
        page.MessageBox("No item was selected!");
        return -1;
    }
    return selected;
}

CString NewPairName(CWnd& page, const CString& sourceName, const CString& referenceName, const CString* pairNames,
                    int count) {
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

}  // namespace accuracy
