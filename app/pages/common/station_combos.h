// The combo boxes in which a page offers the names of the reference-position
// table (RealValueTable) as stations.
#pragma once

#include <initializer_list>

#include "platform/ui/controls.h"

namespace pages {

// Each combo is emptied and lists every name of the table in table order;
// free entries are passed over.
void ListStationNames(std::initializer_list<CComboBox*> combos);

}  // namespace pages
