// Template of the "INS" page: the source and reference logs, the optional
// configuration text, the output folder and "Process", in the group "Ins Noise".
#include "app/resources/templates.h"

namespace resources {
namespace {
using K = platform::ControlKind;
constexpr DWORD kButton = WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kEdit = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
constexpr int kLabel = -1;

constexpr platform::ControlTemplate kControls[] = {
    {kLabel, K::GroupBox, "Ins Noise", WS_VISIBLE, 5, 5, 385, 110},
    {1380, K::Edit, "", kEdit, 12, 20, 290, 12},
    {1378, K::PushButton, "Open Source", kButton, 310, 19, 70, 14},
    {1381, K::Edit, "", kEdit, 12, 40, 290, 12},
    {1379, K::PushButton, "Open Refere", kButton, 310, 39, 70, 14},
    {1384, K::Edit, "", kEdit, 12, 60, 290, 12},
    {1385, K::PushButton, "Open Config", kButton, 310, 59, 70, 14},
    {1382, K::Edit, "", kEdit, 12, 80, 290, 12},
    {1383, K::PushButton, "Save", kButton, 310, 79, 70, 14},
    {1004, K::PushButton, "Process", kButton, 310, 97, 70, 14},
};
}  // namespace

const platform::DialogTemplate kInsPage = {IDD_INS, "", WS_CHILD, 0, 0, 395, 334, "MS Shell Dlg", 8, kControls};

}  // namespace resources
