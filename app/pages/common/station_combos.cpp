/*
 * Empties each given combo and refills it; a row can differ from its table index once a free entry
 * is skipped.
 */
#include "app/pages/common/station_combos.h"

#include "app/shell/real_value_table.h"

namespace pages {

void ListStationNames(std::initializer_list<CComboBox*> combos) {
    for (CComboBox* combo : combos) {
        combo->ResetContent();
        for (int i = 0; i < kRealValueCount; ++i)
            if (RealValueTable[i].name[0] != '\0') combo->AddString(RealValueTable[i].name);
    }
}

}  // namespace pages
