// The dialog templates of the main dialog, the About box, the progress window and the eleven tab
// pages. Each page's template lives in its own file of this folder (named
// after the page); a page's own work adds the rest of its controls there.
#pragma once

#include "platform/ui/dialog_template.h"

namespace resources {

enum : UINT {
    IDD_ABOUTBOX = 100,
    IDR_MAINFRAME = 128,  // the program icon
    IDD_MAIN = 153,
    IDD_STATIC = 158,
    IDD_DYNAMIC = 159,
    IDD_NOISE = 160,
    IDD_NEMA = 167,
    IDD_PROGRESS = 166,  // the progress window
    IDD_INITIAL = 168,
    IDD_CONTINUE = 170,
    IDD_HEADING = 171,
    IDD_SIMULATOR = 173,
    IDD_RANGEPLOT = 175,
    IDD_AUTO = 177,
    IDD_INS = 179,
    IDS_ABOUTBOX = 101,
};

extern const platform::DialogTemplate kMainDialog;
extern const platform::DialogTemplate kAboutDialog;
extern const platform::DialogTemplate kStaticPage;
extern const platform::DialogTemplate kDynamicPage;
extern const platform::DialogTemplate kNoisePage;
extern const platform::DialogTemplate kInitialPage;
extern const platform::DialogTemplate kContinuePage;
extern const platform::DialogTemplate kNemaPage;
extern const platform::DialogTemplate kHeadingPage;
extern const platform::DialogTemplate kSimulatorPage;
extern const platform::DialogTemplate kRangePlotPage;
extern const platform::DialogTemplate kInsPage;
extern const platform::DialogTemplate kAutoPage;
extern const platform::DialogTemplate kProgressDialog;

}  // namespace resources
