// What the program asks of the editing component "Scilexer.DLL": Scintilla's
// and Lexilla's own message numbers and values, plus the two messages of the
// older component interface that the program still sends and that the
// component's shim (codeview/scilexer/) answers.
#ifndef TALLIX_CODEVIEW_SCINTILLA_INTERFACE_H
#define TALLIX_CODEVIEW_SCINTILLA_INTERFACE_H

#include <SciLexer.h>
#include <Scintilla.h>

// wParam: a lexer number (SCLEX_*). The shim installs Lexilla's BASIC lexer
// for SCLEX_VB; Scintilla 5 itself only takes lexer objects (SCI_SETILEXER).
#ifndef SCI_SETLEXER
#define SCI_SETLEXER 4001
#endif

// Accepted and ignored: styles always have eight bits since Scintilla 3.4.
#ifndef SCI_SETSTYLEBITS
#define SCI_SETSTYLEBITS 2090
#endif

#endif
