// CChildWindow: a plain dialog without a template of its own, for hosting
// drawn content. It keeps the arrow keys to itself, never erases its
// background (its content covers it) and leaves creation, sizing and
// destruction to the default handling.
#pragma once

#include "platform/ui/dialog.h"

class CChildWindow : public CDialog {
public:
    CChildWindow();

    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnInitDialog() override;

    // Hooks that take a text and do nothing; each returns 0.
    int OnTitleText(CString text);
    int OnStatusText(CString text);
    int OnTipText(CString text);
    int OnNoteText(CString text);

    int m_nState;

protected:
    afx_msg LRESULT OnEraseBkgnd(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()
};
