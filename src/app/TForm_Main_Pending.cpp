// Handlers of the main window whose commands are carried out elsewhere in
// the program and are not written yet. Each is an empty command until the
// code that carries it out replaces the definition here.
#include "app/TForm_Main.h"

// ---- Edit commands and the segment tool bar ----

// ---- Draw commands ----
void TForm_Main::Draw_LineExecute(QObject*) {}
void TForm_Main::Draw_ArcExecute(QObject*) {}
void TForm_Main::Draw_CircleExecute(QObject*) {}
void TForm_Main::Draw_HelixExecute(QObject*) {}
void TForm_Main::Draw_QuadraticExecute(QObject*) {}
void TForm_Main::Draw_ArchspiralExecute(QObject*) {}
void TForm_Main::Draw_LogspiralExecute(QObject*) {}
void TForm_Main::Draw_PatchExecute(QObject*) {}
void TForm_Main::Draw_PlateExecute(QObject*) {}
void TForm_Main::Draw_DiscExecute(QObject*) {}
void TForm_Main::Draw_FlatRingExecute(QObject*) {}
void TForm_Main::Draw_ConeExecute(QObject*) {}
void TForm_Main::Draw_TruncConeExecute(QObject*) {}
void TForm_Main::Draw_CylinderExecute(QObject*) {}
void TForm_Main::Draw_SphereExecute(QObject*) {}
void TForm_Main::Draw_ParaboloidExecute(QObject*) {}
void TForm_Main::Draw_TaperLineExecute(QObject*) {}
void TForm_Main::Draw_TaperArcExecute(QObject*) {}
void TForm_Main::Draw_TaperCircleExecute(QObject*) {}
void TForm_Main::Draw_TaperHelixExecute(QObject*) {}
void TForm_Main::Draw_TaperQuadraticExecute(QObject*) {}
void TForm_Main::Draw_TaperArchSpiralExecute(QObject*) {}
void TForm_Main::Draw_TaperLogSpiralExecute(QObject*) {}
void TForm_Main::Draw_TabularInputExecute(QObject*) {}
void TForm_Main::Draw_TransLinesExecute(QObject*) {}
