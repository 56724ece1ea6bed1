// The main window's picture lists and the pictures of its tool buttons.
#include "app/TForm_Main.h"

#include "widgets/ImageLists.h"

#include <QToolBar>
#include <QToolButton>

#include <utility>

// Builds the window's two picture lists and turns the tool buttons into picture-only buttons.
// ImageList1 is filled first because the button loop takes its icons and its size from it;
// ImageList2 is only created and painted here. The buttons are used without a null check, so they
// must all exist before this runs.
void TForm_Main::AssignToolButtonPictures()
{
    ImageList1 = new TImageList(16, 16, this);
    ImageList1->setObjectName(QStringLiteral("ImageList1"));
    PaintMainPictures(*ImageList1);
    ImageList2 = new TImageList(89, 65, this);
    ImageList2->setObjectName(QStringLiteral("ImageList2"));
    PaintSectionPictures(*ImageList2);

    // The buttons show their pictures only; the caption is the tooltip.
    namespace P = MainPicture;
    // Pairs each button with its index in ImageList1. A picture may serve two buttons: Delete and
    // Modify appear both here and among the segment tool bar's entries.
    const std::pair<QToolButton*, int> buttons[] = {
        {ToolButton_New, P::New},
        {ToolButton_Open, P::Open},
        {ToolButton_Save, P::Save},
        {ToolButton_Undo, P::Undo},
        {ToolButton_SourceLoad, P::SourceLoad},
        {ToolButton_Modify, P::Modify},
        {ToolButton_WireColor, P::WireColor},
        {ToolButton_Delete, P::Delete},
        {ToolButton_Preferences, P::Preferences},
        {ToolButton_WireProperties, P::WireProperties},
        {ToolButton_ProjectDetails, P::ProjectDetails},
        {ToolButton_Select, P::Select},
        {ToolButton_SelectionBox, P::SelectionBox},
        {ToolButton_DrawLine, P::DrawLine},
        {ToolButton_RotateX, P::RotateX},
        {ToolButton_RotateY, P::RotateY},
        {ToolButton_RotateZ, P::RotateZ},
        {ToolButton_Rotate3D, P::Rotate3D},
        {ToolButton_Move, P::Move},
        {ToolButton_Zoom, P::Zoom},
        {ToolButton_XYPlane, P::XYPlane},
        {ToolButton_YZPlane, P::YZPlane},
        {ToolButton_ZXPlane, P::ZXPlane},
        {ToolButton_Center, P::Center},
        {ToolButton_Home, P::Home},
        {ToolButton_RunALL, P::RunAll},
        {ToolButton_RunCurrentsFarField, P::RunCurrentsFarField},
        {ToolButton_RunCurrentsNearField, P::RunCurrentsNearField},
        {ToolButton_Zin, P::InputImpedance},
        {ToolButton_CurrentDist, P::CurrentDistribution},
        {ToolButton_FarField3D, P::FarField3D},
        {ToolButton_FarFieldPolar, P::FarFieldPolar},
        {ToolButton_FarFieldPolar2, P::FarFieldPolar2},
        {ToolButton_FarFieldRect, P::FarFieldRect},
        {ToolButton6, P::ExportResults},
        {ToolButton_Help, P::Help},
        // Segment tool bar, in its edit mode.
        {ToolButton_0, P::HalfWay},
        {ToolButton_1, P::AddSource},
        {ToolButton_2, P::AddLoad},
        {ToolButton_TL, P::TransLines},
        {ToolButton_3, P::Delete},
        {ToolButton_4, P::Modify},
        {ToolButton_Exit, P::ExitBar},
    };
    // Taken from the list rather than written again as 16 x 16, so buttons and pictures stay the
    // same size if the list changes.
    const QSize size(ImageList1->Width(), ImageList1->Height());
    ToolBar_Standard->setIconSize(size);
    ToolBar_Standard->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (const auto& [button, index] : buttons) {
        // A tooltip that is already set is kept. Otherwise the caption moves there, since the
        // icon-only style hides it.
        if (button->toolTip().isEmpty())
            button->setToolTip(button->text());
        button->setIcon(ImageList1->Icon(index));
        // Set on each button too, as not every button need sit on ToolBar_Standard.
        button->setIconSize(size);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
}
