// Identifiers of the dialog fixture's resources.
#pragma once

#define IDC_STATIC (-1)

// A "please wait" dialog as the plug-in shows it while the host works.
#define IDD_CALCULATING 1102
#define IDC_CALC_TEXT 102

// A modal dialog with an edit control, a check box, OK and Cancel.
#define IDD_NAME 2001
#define IDC_NAME 1001
#define IDC_RESERVE 1002

// The classic template layout (DIALOG, not DIALOGEX), without DS_SETFONT.
#define IDD_CLASSIC 2002
#define IDC_CLASSIC_TEXT 201

// A resizable dialog with a control of a registered class that hosts a view, as the plug-in's
// configurator has.
#define IDD_HOST 2003
#define IDC_HOST_VIEW 1010
#define IDC_HOST_CODE 1011

// The configurator's layout (OK, a hosted control of a registered class, Cancel, a label with
// IDC_STATIC, an edit), resizable.
#define IDD_HOSTED 2010
#define IDC_HOSTED 1101
#define IDC_HOSTED_CODE 1102

// An icon of two images (fixture.ico); also under the name "FixtureNamedIcon".
#define IDI_FIXTURE 301
