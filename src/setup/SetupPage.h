// The Setup page: its category panels and controls, the handlers that
// arrange them, the frequency list files and Apply Configuration, which
// validates the page and stores it in the settings block.
//
// The page handlers never write AppSettings; only Apply does, through the
// page's values (setup/SetupValues.h): the rest of the program reads and
// writes the page's fields as values, never its controls. What Apply
// needs of the rest of the program (the undo snapshot, the result state, the
// results grid, the calculator pages, the page control) it reaches through
// the hooks of SetupPageHost, which the main window fills in.
#pragma once

#include "platform/Dialogs.h"
#include "setup/SetupValues.h"
#include "widgets/Widgets.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;

// What the Setup page asks of the window that holds it. Every hook must be
// set before the page's first Apply.
struct SetupPageHost {
    // Brings the Setup page, or the Workspace page, to the front.
    std::function<void()> showSetupPage;
    std::function<void()> showWorkspacePage;
    // Shows or hides the start/end-to-ground menu items.
    std::function<void(bool shown)> showGroundItems;
    // The undo snapshot of the state before a change, and Undo enabled.
    std::function<void()> writeUndoSnapshot;
    std::function<void()> enableUndo;
    // The result-state update of the main window (0: the settings changed;
    // 1 to 4: a step's results are valid again).
    std::function<void(std::uint32_t code)> updateResultsState;
    // Relists the results grid from the result files, its impedance columns
    // included while the far field is marked done.
    std::function<void()> listResultsAgain;
    // The frequencies changed: the calculator pages take the new items.
    std::function<void(const QStringList& items, QObject* sender)> frequenciesChanged;
    // The incident-wave preview for the angles gamma, theta and phi:
    // up-down positions in whole degrees and the edit texts.
    std::function<void(const std::array<int, 3>& positions, const std::array<QString, 3>& texts)>
        showIncidentWavePreview;
};

// The page's controls, named as the program names them (objectName). Only
// the page itself reaches them; the rest of the program goes through the
// page's values.
struct SetupPageControls {
    // The page's own scroll area around the category panels.
    QScrollArea* ScrollBox_Panels = nullptr;

    TCategoryPanelGroup* CategoryPanelGroup1 = nullptr;
    TCategoryPanelGroup* CategoryPanelGroup2 = nullptr;
    TCategoryPanelGroup* CategoryPanelGroup3 = nullptr;
    TCategoryPanel* Panel_Frequency = nullptr;
    TCategoryPanel* Panel_Environment = nullptr;
    TCategoryPanel* Panel_FarField = nullptr;
    TCategoryPanel* Panel_NearField = nullptr;
    TCategoryPanel* Panel_Excitation = nullptr;
    TCategoryPanel* Panel_Settings = nullptr;

    // Frequency panel
    TRadioGroup* RadioGroup_FreqMode = nullptr;
    QGroupBox* GroupBox_Single = nullptr;
    QLineEdit* Edit_FreqSingle = nullptr;
    QLabel* Label_SingleFreq = nullptr;
    QLabel* Label_Wavelength = nullptr;
    QLabel* Label_WLUnit = nullptr;
    QGroupBox* GroupBox_List = nullptr;
    QPlainTextEdit* Memo_FreqList = nullptr;
    QPushButton* Button_Open = nullptr;
    QPushButton* Button_Save = nullptr;
    QGroupBox* GroupBox_Sweep = nullptr;
    QLineEdit* Edit_FreqStart = nullptr;
    QLabel* Label_FreqStart = nullptr;
    QLabel* Label_UnitFreqStart = nullptr;
    QLineEdit* Edit_FreqStep = nullptr;
    QLabel* Label_FreqStep = nullptr;
    QLabel* Label_xFreq = nullptr;
    QLineEdit* Edit_FreqStop = nullptr;
    QLabel* Label_FreqStop = nullptr;
    QLabel* Label_UnitFreqStop = nullptr;
    TRadioGroup* RadioGroup_LinLog = nullptr;

    // Environment panel: medium
    QGroupBox* GroupBox_Medium = nullptr;
    QLineEdit* Edit_FieldDielr = nullptr;
    QLabel* Label_FieldDielr = nullptr;
    QLabel* Label_FieldEpsilon = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Edit_FieldMagr = nullptr;
    QLabel* Label_FieldMagr = nullptr;
    QLabel* Label_FieldMu = nullptr;
    QLabel* Label2 = nullptr;

    // Environment panel: ground plane and substrate
    QGroupBox* GroupBox_GroundPlane = nullptr;
    TRadioGroup* RadioGroup_GND = nullptr;
    QLineEdit* Edit_GHeight = nullptr;
    QLabel* Label_GHeight = nullptr;
    QLabel* Label_ZPosition = nullptr;
    QComboBox* ComboBox_RealGroundOptions = nullptr;
    QLabel* Label_RealGroundOptions = nullptr;
    QComboBox* ComboBox_RealGroundType = nullptr;
    QCheckBox* CheckBox_ZeroOhmGNDs = nullptr;
    QLineEdit* Edit_GDielr = nullptr;
    QLabel* Label_GDielr = nullptr;
    QLabel* Label_GEpsilon = nullptr;
    QLabel* Label_GDielrSub = nullptr;
    QLineEdit* Edit_GMagr = nullptr;
    QLabel* Label_GMagr = nullptr;
    QLabel* Label_GMu = nullptr;
    QLineEdit* Edit_GConduct = nullptr;
    QLabel* Label_GConduct = nullptr;
    QLabel* Label_GSigma = nullptr;
    QLineEdit* Edit_RadialsNumber = nullptr;
    QLabel* Label_RadialsNumber = nullptr;
    QLineEdit* Edit_RadialsLength = nullptr;
    QLabel* Label_RadialsLength = nullptr;
    QLineEdit* Edit_RadialsRadius = nullptr;
    QLabel* Label_RadialsRadius = nullptr;
    QLineEdit* Edit_SDielr = nullptr;
    QLabel* Label_SDielr = nullptr;
    QLabel* Label_SEpsilon = nullptr;
    QLabel* Label_SEpsilon_r = nullptr;
    QLineEdit* Edit_SMagr = nullptr;
    QLabel* Label_SMagr = nullptr;
    QLabel* Label_SMu = nullptr;
    QLineEdit* Edit_SlabThickness = nullptr;
    QLabel* Label_SlabThickness = nullptr;
    QLabel* Label_H = nullptr;
    QComboBox* ComboBox_SlabType = nullptr;
    QLabel* Label_SlabType = nullptr;
    QLineEdit* Edit_SlabLx = nullptr;
    QLabel* Label_SlabLx = nullptr;
    QLineEdit* Edit_SlabLy = nullptr;
    QLabel* Label_SlabLy = nullptr;
    QComboBox* ComboBox_SlabMaterial = nullptr;

    // Far-field panel
    QLineEdit* Edit_X0 = nullptr;
    QLineEdit* Edit_Y0 = nullptr;
    QLineEdit* Edit_Z0 = nullptr;
    QLabel* Label_FarFieldOrigin = nullptr;
    QLabel* Label_X0 = nullptr;
    QLabel* Label_Y0 = nullptr;
    QLabel* Label_Z0 = nullptr;
    QLineEdit* Edit_Distance = nullptr;
    QLabel* Label_Distance = nullptr;
    TRadioGroup* RadioGroup_FarField = nullptr;
    QGroupBox* GroupBox_Theta = nullptr;
    QLineEdit* Edit_ThetaStart = nullptr;
    QLineEdit* Edit_ThetaStep = nullptr;
    QLineEdit* Edit_ThetaStop = nullptr;
    QGroupBox* GroupBox_Phi = nullptr;
    QLineEdit* Edit_PhiStart = nullptr;
    QLineEdit* Edit_PhiStep = nullptr;
    QLineEdit* Edit_PhiStop = nullptr;

    // Near-field panel
    QLineEdit* Edit_Xf = nullptr;
    QLineEdit* Edit_Yf = nullptr;
    QLineEdit* Edit_Zf = nullptr;
    QLabel* Label_NearFieldOrigin = nullptr;
    QLabel* Label_Xf = nullptr;
    QLabel* Label_Yf = nullptr;
    QLabel* Label_Zf = nullptr;
    TRadioGroup* RadioGroup_NearField = nullptr;
    QGroupBox* GroupBox_X = nullptr;
    QLineEdit* Edit_Xstart = nullptr;
    QLineEdit* Edit_Xstep = nullptr;
    QLineEdit* Edit_Xstop = nullptr;
    QGroupBox* GroupBox_Y = nullptr;
    QLineEdit* Edit_Ystart = nullptr;
    QLineEdit* Edit_Ystep = nullptr;
    QLineEdit* Edit_Ystop = nullptr;
    QGroupBox* GroupBox_Z = nullptr;
    QLineEdit* Edit_Zstart = nullptr;
    QLineEdit* Edit_Zstep = nullptr;
    QLineEdit* Edit_Zstop = nullptr;

    // Excitation panel
    TRadioGroup* RadioGroup_Excitation = nullptr;
    QCheckBox* CheckBox_SetInputPower = nullptr;
    QLineEdit* Edit_SetInputPower = nullptr;
    QLabel* Label_SetInputPowerW = nullptr;
    QLineEdit* Edit_Emajor = nullptr;
    QLabel* Label_Emajor = nullptr;
    QLabel* Label_ExcVm = nullptr;
    QLineEdit* Edit_AxialRatio = nullptr;
    QLabel* Label_AxialRatio = nullptr;
    QLineEdit* Edit_DeltaRef = nullptr;
    QLabel* Label_DeltaRef = nullptr;
    QLabel* Label_Excdeg = nullptr;
    QGroupBox* GroupBox_IncWave = nullptr;
    QLineEdit* Edit_IncPhi = nullptr;
    QLabel* Label_Phi = nullptr;
    QLineEdit* Edit_IncTheta = nullptr;
    QLabel* Label_IncTheta = nullptr;
    QLineEdit* Edit_Gamma = nullptr;
    QLabel* Label_Gamma = nullptr;
    QPushButton* Button_3DView = nullptr;

    // Settings panel
    QGroupBox* GroupBox_Options = nullptr;
    QCheckBox* CheckBox_TakeLoads = nullptr;
    QCheckBox* CheckBox_Resistivity = nullptr;
    QCheckBox* CheckBox_NGF = nullptr;
    QCheckBox* CheckBox_Coating = nullptr;
    QGroupBox* GroupBox_Zref = nullptr;
    QLineEdit* Edit_RefImpedance = nullptr;
    QLabel* Label_Ohm = nullptr;
    QGroupBox* GroupBox_Accuracy = nullptr;
    QLineEdit* Edit_QuadTol = nullptr;
    QLabel* Label_QuadTol = nullptr;
    QLabel* Label_Tol = nullptr;
    QLineEdit* Edit_InteractDist = nullptr;
    QLabel* Label_InteractDist = nullptr;
    QLabel* Label_Lambda = nullptr;
    QLineEdit* Edit_SizeThreshold = nullptr;
    QLabel* Label_SizeThreshold = nullptr;
    QCheckBox* CheckBox_ExactKernel = nullptr;
};

class SetupPage : public QObject, private SetupPageControls {
    Q_OBJECT
public:
    // Builds the page into `sheet`; the frequency list files are chosen
    // through `openList` and `saveList`, which the window shares.
    SetupPage(QWidget* sheet, SetupPageHost host, platform::FileDialogRequest& openList,
              platform::FileDialogRequest& saveList);

    // Apply Configuration: validates the page in its fixed order and, when
    // every field passes, converts every field it stores (a text that is no
    // number raises ConversionError with nothing stored), then stores the
    // page into AppSettings, drops the results the changes make invalid and
    // marks the project as modified. A refused field shows its error box,
    // brings the Setup page to the front and gives false with nothing
    // stored. `writeSnapshot` false (NEC import, bulk run) changes the
    // settings without writing the undo snapshot.
    bool ApplyConfiguration(QObject* Sender, bool writeSnapshot = true);
    void Action_ApplyExecute(QObject* Sender = nullptr);
    // The message Apply Configuration would refuse the page with, or an empty
    // text; shows nothing (the bulk run reports it in its summary).
    QString Refusal() const;
    // The wavelength read-out from the single frequency and the medium.
    void Action_CalculateWavelengthExecute(QObject* Sender = nullptr);

    // The texts of a new session that the configuration file cannot change.
    void WriteStartTexts();
    // The unit captions and the unit-dependent texts from AppSettings, as a
    // new session shows them.
    void WriteUnitTexts();
    // Rewrites the page from AppSettings, as File Open and Edit Undo do
    // (handlers of the selectors run, the wavelength follows the texts).
    void WriteFromSettings();

    // After a change of units: the unit captions of the frequency panel and
    // every unit-dependent text rewritten from the stored values (the
    // wavelength read-out from the texts, run with `Sender`).
    void RedisplayUnitValues(QObject* Sender = nullptr);
    // The near-field axes' group titles in the length unit `unit`, for the
    // coordinate system chosen (the angular axes keep "deg").
    void WriteNearFieldUnit(const QString& unit);

    // The controls the calculator pages share: the reference impedance and
    // the set input power with its check box.
    struct PowerControls {
        QLineEdit* refImpedance = nullptr;
        QCheckBox* setInputPower = nullptr;
        QLineEdit* inputPower = nullptr;
    };
    PowerControls PowerLinks() const;

    // The texts and choices of the page's fields.
    SetupValues Values() const;
    // Writes the values into the page: each selector is set and its handler
    // run once, then the texts, so the page shows exactly the values.
    void ShowValues(const SetupValues& values);
    // The same for putting the page back as it was (a command taken back):
    // each step on its own, so one that fails for want of memory (a
    // selector's handler writing its presets) leaves the others done; the
    // texts and choices themselves are set without allocating. Never throws.
    void RestoreValues(const SetupValues& values) noexcept;

    // The controls, for the tests that drive the page as a user does.
    const SetupPageControls& ControlsForTests() const { return *this; }

    // The project notes beside the panels (the main window keeps them).
    QPlainTextEdit* MemoSide = nullptr;

    // Handlers
    void Edit_FieldMagrChange(QObject* Sender = nullptr);
    void RadioGroup_FreqModeClick(QObject* Sender = nullptr);
    void RadioGroup_LinLogClick(QObject* Sender = nullptr);
    void Button_OpenClick(QObject* Sender = nullptr);
    void Button_SaveClick(QObject* Sender = nullptr);
    void RadioGroup_GNDClick(QObject* Sender = nullptr);
    void ComboBox_RealGroundOptionsChange(QObject* Sender = nullptr);
    void ComboBox_RealGroundTypeChange(QObject* Sender = nullptr);
    void ComboBox_SlabTypeChange(QObject* Sender = nullptr);
    void ComboBox_SlabMaterialChange(QObject* Sender = nullptr);
    void RadioGroup_FarFieldClick(QObject* Sender = nullptr);
    void Edit_ThetaStartChange(QObject* Sender = nullptr);
    void Edit_PhiStartChange(QObject* Sender = nullptr);
    void RadioGroup_NearFieldClick(QObject* Sender = nullptr);
    void RadioGroup_ExcitationClick(QObject* Sender = nullptr);
    void CheckBox_SetInputPowerClick(QObject* Sender = nullptr);
    void Button_3DViewClick(QObject* Sender = nullptr);

private:
    // ShowValues with each of its steps run through `step`.
    template <class Step>
    void ShowValuesBy(const SetupValues& values, const Step& step);

    using Handler = void (SetupPage::*)(QObject*);

    // The edit of a near-field axis (0 to 2) and part (0 start, 1 step,
    // 2 stop), and the control of a field.
    QLineEdit* NearAxisEdit(int axis, int part) const;
    QWidget* FieldWidget(SetupField field) const;
    // Writes the far-field angles of `v` that a rule may have changed.
    void ShowFarFieldAngles(const SetupValues& v);

    void Build(QWidget* sheet);
    void ConnectHandlers();
    // Runs `handler` with `sender` each time `sender` emits `signal`; an
    // exception escaping the handler is shown in an error box.
    template <typename Sender, typename Signal>
    void Route(Sender* sender, Signal signal, Handler handler)
    {
        connect(sender, signal, this, [this, sender, handler] {
            RunGuarded([this, sender, handler] { (this->*handler)(sender); });
        });
    }

    SetupPageHost host_;
    platform::FileDialogRequest& openList_;
    platform::FileDialogRequest& saveList_;
};
