// The application object: shows the main dialog modally; the process ends
// when it closes (batch and automatic runs end the process from a page).
#pragma once

#include "platform/ui/thread.h"

class CPelmoraApp : public CWinApp {
public:
    CPelmoraApp() : CWinApp(nullptr) {}
    BOOL InitInstance() override;
};
