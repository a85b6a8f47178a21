// The checks of the pages that pair a source log with a reference log pick by
// pick (a double click in the source list, then one in the reference list)
// and make their run folder when it is chosen: the "Dynamic" and "Heading"
// pages. `picks` counts the picks made: even
// while the next pick is a source, odd while a source waits for its
// reference; pair k is made of picks 2k and 2k + 1.
//
// Each function tells the person through `page`'s message box why it
// refuses; the page then leaves its lists and picks as they were.
#pragma once

#include <cstddef>
#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/cwnd.h"

namespace accuracy {

// The source row a double click in the source list picks for a new pair:
// the list's first selected row, or -1 when no listed log (of `count`) is
// selected, a source waits for its reference (`turnMessage` says so), or
// the page holds `maxPairs` pairs already.
int PickedSourceRow(CWnd& page, const CListCtrl& list, int count, int picks, int maxPairs, const char* turnMessage);

// The reference row a double click in the reference list picks for the
// waiting pair, or -1 when no listed log is selected or no source waits
// (`turnMessage` says so).
int PickedReferenceRow(CWnd& page, const CListCtrl& list, int count, int picks, const char* turnMessage);

// The pair row a "delete one" button removes: the pair list's first selected
// row, or -1 when there is no pair, a source waits for its reference, or no
// pair row is selected.
int PairRowToDelete(CWnd& page, const CListCtrl& pairList, int picks);

// The pair name "<source>-<reference>" for the names of the two picked logs;
// empty when both logs have the same name or one of the `count` pairs made
// before (`pairNames`) has that name already.
CString NewPairName(CWnd& page, const CString& sourceName, const CString& referenceName, const CString* pairNames,
                    int count);

// Makes `runFolder`, the folder a "SaveAs" choice names, for a page that
// keeps its path in `capacity` bytes. False when the path does not fit
// (the page's `tooLongMessage` is told) or the folder cannot be made.
bool MakeChosenRunFolder(CWnd& page, const std::string& runFolder, std::size_t capacity, const char* tooLongMessage);

}  // namespace accuracy
