// The step tables of the pages that list source and reference logs and pair
// them (the "Dynamic" and "Heading" pages): what a step does and the
// controls it does it with.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/driver.h"

namespace pairsteps {

enum Op { AddSrc, AddRef, PickSrc, PickRef, SelectSrcType, DelSrc, DelRef, DelAllSrc, DelAllRef, DelPair, DelAllPairs,
          ClearAll };

struct Step {
    Op op;
    int row;  // list row, combo row, or log index for the adds (-1: none selected)
    const char* message;  // "" for none
    std::vector<std::string> sources, references, pairs;  // the lists' rows afterwards
};

// The page's controls for each kind of step.
struct Controls {
    int sourceList, referenceList, pairList;
    int sourceType;  // the source-type combo; 0 on a page without one
    int deleteOneSource, deleteOneReference, deleteOnePair;
    int deleteAllSources, deleteAllReferences, deleteAllPairs, clearAll;
};

// Does what `s` asks of `page`; the adds hand the log index to `addSource`
// or `addReference`. Call it inside ASSERT_NO_FATAL_FAILURE.
inline void DoStep(platform::HeadlessDriver& driver, CWnd* page, const Controls& ids, const Step& s,
                   const std::function<void(int)>& addSource, const std::function<void(int)>& addReference) {
    switch (s.op) {
        case AddSrc: addSource(s.row); break;
        case AddRef: addReference(s.row); break;
        case PickSrc: ASSERT_TRUE(driver.doubleClickListRow(page, ids.sourceList, s.row)); break;
        case PickRef: ASSERT_TRUE(driver.doubleClickListRow(page, ids.referenceList, s.row)); break;
        case SelectSrcType: ASSERT_TRUE(driver.pickComboRow(page, ids.sourceType, s.row)); break;
        case DelSrc:
            driver.pickListRow(page, ids.sourceList, s.row);  // fails on an empty list
            ASSERT_TRUE(driver.click(page, ids.deleteOneSource));
            break;
        case DelRef:
            driver.pickListRow(page, ids.referenceList, s.row);
            ASSERT_TRUE(driver.click(page, ids.deleteOneReference));
            break;
        case DelPair:
            driver.pickListRow(page, ids.pairList, s.row);
            ASSERT_TRUE(driver.click(page, ids.deleteOnePair));
            break;
        case DelAllSrc: ASSERT_TRUE(driver.click(page, ids.deleteAllSources)); break;
        case DelAllRef: ASSERT_TRUE(driver.click(page, ids.deleteAllReferences)); break;
        case DelAllPairs: ASSERT_TRUE(driver.click(page, ids.deleteAllPairs)); break;
        case ClearAll: ASSERT_TRUE(driver.click(page, ids.clearAll)); break;
    }
}

}  // namespace pairsteps
