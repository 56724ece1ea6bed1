// What the nine surface dialogs share: the page control with the geometry,
// "Attributes" and "Materials" tabs, the OK and Cancel buttons, the cross
// section and material controls with their handlers, the attribute checks
// and the last steps of OK that turn a list of grid wires into model wires.
//
// The main window lends the dialogs of this folder that change the model a
// few hooks (ShapeDialogsHost): the undo hook, called once right before the
// first change and never when nothing changes, the Run Currents enabling and
// the workspace repaint.
#pragma once

#include "dialogs/shapes/SurfaceGrids.h"
#include "widgets/Widgets.h"

#include <QString>

#include <cstdint>
#include <functional>

class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

struct ShapeDialogsHostHooks {
    // Writes the undo snapshot of the model as it is now.
    std::function<void()> WriteUndoSnapshot;
    // Enables the main window's Run Currents menu item.
    std::function<void()> EnableRunCurrents;
    // Repaints the workspace, dropping any highlight drawn over it.
    std::function<void()> RepaintWorkspace;
};
extern ShapeDialogsHostHooks ShapeDialogsHost;

// Calls the hook when it is set.
void CallHook(const std::function<void()>& hook);

class SurfaceFrame {
public:
    enum class Kind {
        Patch,       // sections "Flat" and "Rectangular", no segment count
        Plate,       // the frame as it is
        Rotational,  // with the Curved/Straight option and the orientation angles
    };

    // Builds the tabs and buttons into `form`. The facet edits get the names
    // and default texts given; the geometry tab is captioned `shape`.
    SurfaceFrame(TDialogForm* form, Kind kind, const QString& shape, const char* facet1Name,
                 const QString& facet1Default, const char* facet2Name,
                 const QString& facet2Default);

    TDialogForm* Form;
    Kind FrameKind;
    TPageControl* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;  // the geometry tab
    QWidget* TabSheet2 = nullptr;  // "Attributes"
    QWidget* TabSheet3 = nullptr;  // "Materials"
    QGridLayout* GeometryGrid = nullptr;
    // Rotational shapes only.
    QComboBox* ComboBox_Options = nullptr;
    QLineEdit* Edit_Theta = nullptr;
    QLineEdit* Edit_Phi = nullptr;

    QLineEdit* FacetEdit1 = nullptr;
    QLineEdit* FacetEdit2 = nullptr;
    QLineEdit* Edit_Nseg = nullptr;  // not on the patch
    QLabel* Label3 = nullptr;        // the patch's note on automatic facet counts
    QComboBox* ComboBox_Section = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Label_r1 = nullptr;  // not on the patch
    QLineEdit* Edit_r1 = nullptr;
    QLabel* Label_r2 = nullptr;
    QLineEdit* Edit_r2 = nullptr;
    QLabel* Label_w = nullptr;  // Label1 on the patch
    QComboBox* ComboBox_res = nullptr;
    QLineEdit* Edit_res = nullptr;
    QGroupBox* GroupBox_Coating = nullptr;
    QLineEdit* Edit_eps = nullptr;
    QLineEdit* Edit_mu = nullptr;
    QLabel* Label_Thickness = nullptr;
    QLineEdit* Edit_Thickness = nullptr;
    QPushButton* Button_OK = nullptr;
    QPushButton* Button_Cancel = nullptr;

    // Adds a row "caption [unit]" with edits named `names` (captions
    // `captions`, default texts `defaults`) to the geometry tab. Returns the
    // caption label; the edits go to `edits`.
    QLabel* AddPointRow(const char* labelName, const QStringList& captions,
                        const QStringList& names, const QStringList& defaults,
                        std::vector<QLineEdit**> edits);
    // Adds "caption" with one edit.
    QLabel* AddValueRow(const char* labelName, const char* editName, const QString& deflt,
                        QLineEdit** edit);
    // Adds the orientation angles (rotational shapes), after the form's rows.
    void AddOrientationRow();

    // The caption `text` followed by the length unit and "]".
    static QString WithLengthUnit(const char* text);
    // Unit captions shared by the frame: "a  [", "t  [", "Thickness  [".
    void UpdateUnitCaptions();

    // Handlers.
    void ComboBox_SectionChange();
    void ComboBox_resChange();
    void Button_CancelClick();

    // ---- Helpers of OK ----
    bool Curved() const;
    // The SectionKind of the chosen item: 0, 2, 4.
    std::int32_t Section() const;
    // Run first by OK: true when every edit in use holds a number that stays
    // finite in stored units; otherwise the first one that does not is refused
    // (error box naming the field, its tab in front, the edit focused).
    bool AcceptNumbers() const;
    // Shows the error box, brings `tab` to the front; returns false.
    bool Refuse(const QString& message, QWidget* tab) const;
    // The number in the edit (ConversionError for a text that is no number).
    static double Value(const QLineEdit* edit);
    // Reads a facet edit: refused (false) with "Invalid number of facets."
    // when it is <= 0 or its count would pass 65535; `count` is its ceiling.
    bool ReadFacets(const QLineEdit* edit, std::uint32_t& count) const;
    // Reads the count of lines around a rotational shape: refused as
    // ReadFacets, and also for 1 (every ring would close on itself) and, with
    // "Straight segments", for 2 (the two chords of a ring would coincide).
    bool ReadAroundFacets(const QLineEdit* edit, std::uint32_t& count) const;
    // Reads a size of the geometry tab (in the length unit as typed):
    // refused with `message` on the geometry tab when it is <= 0 under
    // "Curved segments", or exactly 0 under "Straight segments" (which would
    // give wires of zero length).
    bool ReadSize(const QLineEdit* edit, const QString& message, double& typed) const;
    // Three edits divided by the length unit factor.
    static SurfacePoint ReadPoint(const QLineEdit* x, const QLineEdit* y, const QLineEdit* z);
    // Rows 3 to 6 of the frame's checks, reading the attributes and materials
    // into `attributes`.
    bool CheckAndReadAttributes(SurfaceAttributes& attributes) const;
    // The frame from the orientation angles.
    AngleFrame Orientation() const;
    // Refuses a surface of more wires than a model can hold ("Invalid number
    // of facets.", before anything is allocated).
    bool CheckWireCount(std::uint64_t wires) const;
    // The last steps of OK: the wires are made (a refusal shows its message
    // and changes nothing), then the undo hook runs, the wires are appended,
    // Run Currents is enabled and the dialog closes with OK.
    bool Finish(const SurfaceWires& wires, const SurfaceAttributes& attributes);
};
