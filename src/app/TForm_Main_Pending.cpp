// Handlers of the main window whose commands are carried out elsewhere in
// the program and are not written yet. Each is an empty command until the
// code that carries it out replaces the definition here.
#include "app/TForm_Main.h"

// ---- Edit commands and the segment tool bar ----
void TForm_Main::Edit_ModifyExecute(QObject*) {}
void TForm_Main::Edit_WireColorExecute(QObject*) {}
void TForm_Main::Edit_DeleteExecute(QObject*) {}
void TForm_Main::Edit_CopyStartExecute(QObject*) {}
void TForm_Main::Edit_CopyEndExecute(QObject*) {}
void TForm_Main::Edit_StartToGNDExecute(QObject*) {}
void TForm_Main::Edit_EndToGNDExecute(QObject*) {}
void TForm_Main::Edit_CopyExecute(QObject*) {}
void TForm_Main::Edit_MoveExecute(QObject*) {}
void TForm_Main::Edit_RotateExecute(QObject*) {}
void TForm_Main::Edit_ScaleExecute(QObject*) {}
void TForm_Main::Edit_StackExecute(QObject*) {}

// ---- Tools commands ----
void TForm_Main::Tools_CheckIndividualWiresExecute(QObject*) {}
void TForm_Main::Tools_CheckWireSpacingExecute(QObject*) {}
void TForm_Main::Tools_DeleteDuplicateWiresExecute(QObject*) {}
