/*
 * A flat rectangle parallel to the xy plane is drawn from two opposite corners and one shared
 * height. Button_OKClick refuses degenerate corners and unusable facet counts, lets
 * PatchFacetCount settle the final count along each side, and passes the wires to Frame.Finish.
 * Only Edit_Z1 supplies the height; Edit_Z2 just shows the same text.
 */
#include "dialogs/shapes/TForm_Patch.h"

#include "settings/AppSettings.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

TForm_Patch* Form_Patch = nullptr;

TForm_Patch::TForm_Patch(QWidget* parent)
    : TFormShell(Form_Patch, this, "Form_Patch", QStringLiteral("Draw"), parent),
      Frame(this, SurfaceFrame::Kind::Patch, QStringLiteral("Patch"), "Edit_Np",
            QStringLiteral("0"), "Edit_Ns", QStringLiteral("0"))
{
    Edit_Np = Frame.FacetEdit1;
    Edit_Ns = Frame.FacetEdit2;
    Label_Point1 =
        Frame.AddPointRow("Label_Point1", {"X1", "Y1", "Z1"}, {"Edit_X1", "Edit_Y1", "Edit_Z1"},
                          {"0", "0", "0"}, {&Edit_X1, &Edit_Y1, &Edit_Z1});
    Label_Point2 =
        Frame.AddPointRow("Label_Point2", {"X2", "Y2", "Z2"}, {"Edit_X2", "Edit_Y2", "Edit_Z2"},
                          {"0", "0", "0"}, {&Edit_X2, &Edit_Y2, &Edit_Z2});
    // Both corners lie in one plane, so the second height is not open to editing; Edit_Z1Change
    // keeps it in step.
    Edit_Z2->setEnabled(false);
    // The stretch goes to a row past the last one, which takes up spare height and keeps the two
    // point rows together at the top.
    Frame.GeometryGrid->setRowStretch(Frame.GeometryGrid->rowCount(), 1);
    UpdateUnitCaptions();
    connect(Edit_Z1, &QLineEdit::textChanged, this, [this] { Edit_Z1Change(); });
    connect(Frame.Button_OK, &QPushButton::clicked, this, [this] { Button_OKClick(); });
}

void TForm_Patch::UpdateUnitCaptions()
{
    Label_Point1->setText(SurfaceFrame::WithLengthUnit("Point 1 ["));
    Label_Point2->setText(SurfaceFrame::WithLengthUnit("Point 2 ["));
    Frame.UpdateUnitCaptions();
}

void TForm_Patch::Edit_Z1Change() { Edit_Z2->setText(Edit_Z1->text()); }

void TForm_Patch::Button_OKClick()
{
    RunGuarded([this] {
        if (!Frame.AcceptNumbers())
            return;
        const double f = AppSettings.LengthUnitFactor;
        const double x1 = SurfaceFrame::Value(Edit_X1) / f;
        const double y1 = SurfaceFrame::Value(Edit_Y1) / f;
        const double x2 = SurfaceFrame::Value(Edit_X2) / f;
        const double y2 = SurfaceFrame::Value(Edit_Y2) / f;
        const double z = SurfaceFrame::Value(Edit_Z1) / f;
        // Sharing either coordinate would leave a rectangle with no area. The corners may
        // otherwise come in any order, so x2 - x1 and y2 - y1 can be negative further down.
        if (x1 == x2 || y1 == y2) {
            Frame.Refuse(QStringLiteral("Invalid points."), Frame.TabSheet1);
            return;
        }
        // Zero is let through here and is the default in both fields; PatchFacetCount receives it
        // along with the side length and MaxWaveNumber.
        const double np = SurfaceFrame::Value(Edit_Np);
        const double ns = SurfaceFrame::Value(Edit_Ns);
        // Counts past 65535 cannot be held; they are refused like negative ones.
        for (double typed : {np, ns})
            if (typed < 0 || std::ceil(typed) > 65535) {
                Frame.Refuse(QStringLiteral("Invalid number of facets."), Frame.TabSheet2);
                return;
            }
        SurfaceAttributes attributes;
        if (!Frame.CheckAndReadAttributes(attributes))
            return;
        // Fractions round up, so 2.3 becomes 3. The range check above ran on the doubles, because
        // converting one that does not fit the integer type is undefined.
        const std::uint64_t nx = PatchFacetCount(static_cast<std::uint32_t>(std::ceil(np)), x2 - x1,
                                                 AppSettings.MaxWaveNumber);
        const std::uint64_t ny = PatchFacetCount(static_cast<std::uint32_t>(std::ceil(ns)), y2 - y1,
                                                 AppSettings.MaxWaveNumber);
        // With nx = ny = 3 this gives 8 + 2 + 2 * 2 * 2 + 2 = 20, and a single facet each way
        // gives 8. Both counts must be at least 1, as nx - 1 is unsigned and would wrap at zero.
        // The sum uses the 64-bit counts, before they are narrowed for BuildPatchWires.
        if (!Frame.CheckWireCount(8 + (nx - 1) + 2 * (nx - 1) * (ny - 1) + (ny - 1)))
            return;
        const SurfaceWires wires = BuildPatchWires(
            x1, y1, x2, y2, z, static_cast<std::uint16_t>(nx), static_cast<std::uint16_t>(ny));
        Frame.Finish(wires, attributes);
    });
}
