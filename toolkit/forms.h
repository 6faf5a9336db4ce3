// Window and control creation with the program's scaling and font rules,
// and the small routines the rest of the program uses on windows.
//
// Positions and sizes given to the creation routines are layout units:
// x and widths are multiplied by ScaleX, y and heights by ScaleY, and the
// product is cut toward zero. Outside dialogs both factors are 1 (pixels);
// while an in-memory dialog is up they are its pixels per dialog unit.
#ifndef TALLIX_TOOLKIT_FORMS_H
#define TALLIX_TOOLKIT_FORMS_H

#include <windows.h>

#include <string>

extern float ScaleX;               // x and widths, layout units to pixels
extern float ScaleY;               // y and heights
extern char ORVO_ClassName[2048];  // class of the main window ("TALLIX")
extern HINSTANCE ProgramInstance;  // windows are made and resources loaded here
extern WNDCLASSEXA FormClassTemplate;

// What the toolkit could not make (class, window, bitmap, font, template).
// The program carries on without it; tests read the record. Count only
// grows; What describes the latest failure.
struct ToolkitFailureRecord {
  int Count;
  char What[256];
};
extern ToolkitFailureRecord ToolkitFailure;

// Records one failure: what could not be made and of which name or id.
void NoteToolkitFailure(const char *what, const std::string &name);

// Runs once per program run (later calls do nothing): scale 1, the program
// instance, the class template (icon 300, arrow cursor, button-face
// background, CS_OWNDC | CS_HREDRAW | CS_VREDRAW) and the common controls
// (dwICC 0x33F).
void InitToolkit();

// Runs InitToolkit when needed; "PIXELS" in any letter case sets both
// scale factors to 1. Other names change nothing.
void SetScaleMode(const char *mode);

// A layout x or width, and a y or height, in pixels (cut toward zero).
int ScaledX(int value);
int ScaledY(int value);

// Copies name into ORVO_ClassName and registers the class template with
// it and windowProc. Returns the class atom, 0 on failure (recorded; a name
// of 2048 characters or more is refused).
ATOM RegisterFormClass(const char *name, WNDPROC windowProc);

// Gives the window's class the program's icon resource iconId (low 16 bits).
void SetFormIcon(HWND window, int iconId);

// Top-level window of class ORVO_ClassName, no parent, no menu. Its outer
// size is the scaled width + 4 by the scaled height + 12 layout units.
// Every creation routine gives the new window DEFAULT_GUI_FONT and returns
// it, or null when it could not be made (recorded).
HWND CreateForm(const char *caption, int x, int y, int width, int height, DWORD style,
                DWORD exStyle);

// Child controls; id is the child id. Classes: "button", "edit", "static",
// "Combobox" (no text), or className for CreateControl.
HWND CreateButton(const char *caption, HWND parent, int id, int x, int y, int width, int height,
                  DWORD style, DWORD exStyle);
HWND CreateMultiLineEdit(const char *text, HWND parent, int id, int x, int y, int width, int height,
                         DWORD style, DWORD exStyle);
HWND CreateEdit(const char *text, HWND parent, int id, int x, int y, int width, int height,
                DWORD style, DWORD exStyle);
HWND CreateLabel(const char *text, HWND parent, int id, int x, int y, int width, int height,
                 DWORD style, DWORD exStyle);
HWND CreateComboBox(HWND parent, int id, int x, int y, int width, int height, DWORD style,
                    DWORD exStyle);
HWND CreateControl(const char *className, HWND parent, const char *text, int id, int x, int y,
                   int width, int height, DWORD style, DWORD exStyle);

// A "button" showing the program's bitmap resource bitmapId (low 16 bits).
// Style 0 means WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_BITMAP; exStyle
// (DWORD)-1 means WS_EX_STATICEDGE. Width and height 0 load the bitmap at
// its own size and size the button to it (which also raises it to the top
// of its siblings). A bitmap that cannot be loaded is recorded; the button
// is still made, without an image.
HWND CreateBitmapButton(HWND parent, int id, int x, int y, int width, int height, int bitmapId,
                        DWORD style, DWORD exStyle);

// Which edges FitCaptionWidth may move.
enum FitEdge {
  FIT_RIGHT,  // the right edge moves right: room lies after the control
  FIT_LEFT,   // the left edge moves left: a label ending where its field begins
  FIT_BOTH    // both, keeping the centre: one of a row of buttons
};

// Widens a label or push button whose caption, in the control's own font,
// is wider than the control: a layout in units of one font drawn in another
// (Wine's stand-in for the system font is narrower than Windows') clips
// captions. Never narrows, never moves the left edge past the parent's
// client area. Returns true when the control was widened.
bool FitCaptionWidth(HWND control, FitEdge edge);

// The window's whole text; SetText replaces it.
std::string GetText(HWND window);
void SetText(HWND window, const char *text);

// Gives the window's class a solid background brush of colour, deletes the
// brush it replaces and repaints the window with erasing.
void SetFormColor(HWND window, COLORREF colour);

// For WM_CTLCOLORSTATIC: sets the text and background colours of dc and
// returns the brush to answer with. The brush handed out by the previous
// call is deleted, so at most one exists.
HBRUSH SetStaticColors(COLORREF textColour, COLORREF backColour, HDC dc);

// The program's colour: the main window's background, the rebar's bands,
// the "in" label and the code view's marking of search words.
const COLORREF ProgramColour = RGB(241, 237, 188);

// The height MakeFont asks for: trunc(-points * dotsPerInch / 72).
int FontHeightForPoints(float points, int dotsPerInch);

// A new font of the given point size at the screen's vertical resolution;
// the caller owns it. Null when it could not be made (recorded).
// A window's outer rectangle (left, top, width, height in pixels, any
// values) moved and cut so that it lies whole in the work area of the
// monitor nearest to it: a placement stored on a monitor since unplugged,
// or edited by hand, must not open the window where nobody can reach it.
// A rectangle already inside is left as it is.
void FitRectOnScreen(int &left, int &top, int &width, int &height);

HFONT MakeFont(const char *face, float points, int weight, BOOL italic, BOOL underline,
               BOOL strikeOut, BYTE charSet);

#endif
