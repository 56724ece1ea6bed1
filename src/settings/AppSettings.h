// The main program's one block of global settings and run state.
//
// Every subsystem of the main program reads and writes these fields directly
// by name (`AppSettings.WaveNumber`), without accessors and without a lock,
// on the main thread only. The solver thread never touches this block: a step
// works on its own copy, taken on the main thread when the step starts, and
// hands back what the screen shows (the run time, stored factors) on the main
// thread when it ends; the engine reads the block it is given
// (engine/EngineSettings.h).
//
// Quantities are held in SI units (hertz, metres, ohms, henries, farads,
// watts) and angles in radians; the display-unit factors turn them into shown
// values (shown value = stored value x factor).
//
// The global instance starts with the defaults the main window sets at start,
// so code that runs without the main window (tests, the solver) sees them.
#pragma once

#include "platform/Canvas.h"

#include <QString>

#include <array>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// Text fields of the block are fixed, zero-terminated 8-bit character arrays.
// Copies `text` into `field`, cut so that the terminator always fits.
template <std::size_t N>
void CopySettingText(char (&field)[N], std::string_view text)
{
    const std::size_t n = text.size() < N - 1 ? text.size() : N - 1;
    for (std::size_t i = 0; i < n; ++i)
        field[i] = text[i];
    for (std::size_t i = n; i < N; ++i)
        field[i] = '\0';
}

struct AppSettingsBlock {
    // Builds the block with the start-up defaults (SetDefaultSettings).
    AppSettingsBlock();
    // Builds the block with every field zero, null or empty.
    struct ZeroFilled {};
    explicit AppSettingsBlock(ZeroFilled) {}

    bool operator==(const AppSettingsBlock&) const = default;

    // ---- Run control ----
    std::uint8_t SegmentToolbarShown{};  // segment tool bar of the selected wire is up
    std::uint8_t ProjectModified{};      // project changed since last save/open/new
    QString RecentFilePath;              // path a recent-project item hands to File Open
    std::int32_t CurrentTmpHandle{};     // "current.tmp" while open (negative: open failed)
    std::int32_t EphiTmpHandle{};        // "Ephi.tmp"
    std::int32_t EthetaTmpHandle{};      // "Etheta.tmp"
    std::int32_t PoyntingTmpHandle{};    // "Poynting.tmp"
    std::int32_t NgfTmpHandle{};         // "ngf.tmp" (stored matrix factors)
    std::int32_t EfieldTmpHandle{};      // "Efield.tmp"
    std::int32_t HfieldTmpHandle{};      // "Hfield.tmp"
    float SimulationTime{};              // seconds taken by the last run
    void* SolverThread{};  // solver thread object of the last run (it frees itself; never read)
    std::int32_t SimulationMode{};  // 0 currents, 1 far field, 2 near E field, 3 near H field

    // ---- Paths (zero-terminated, at most 255 characters) ----
    char ProjectName[256]{};    // base name of the project files
    char WorkFolder[256]{};     // result files, hand-over file, undo snapshot, velmor.cfg
    char ProjectFolder[256]{};  // folder of the current project files

    // ---- Workspace ----
    std::array<std::int32_t, 2> MouseLastPos{};    // last mouse position (x, y), pixels
    std::array<std::int32_t, 2> SelectionStart{};  // selection box start corner (x, y), pixels
    std::array<std::int32_t, 2> SelectionEnd{};    // selection box opposite corner (x, y), pixels
    std::array<double, 3> PickedPoint{};           // copied wire end (x, y, z), metres

    // ---- Display units (shown value = SI value x factor) ----
    double FrequencyUnitFactor{};
    double LengthUnitFactor{};
    double RadiusUnitFactor{};
    double InductanceUnitFactor{};
    double CapacitanceUnitFactor{};
    char FrequencyUnitText[4]{};
    char LengthUnitText[3]{};
    char RadiusUnitText[3]{};
    char InductanceUnitText[3]{};
    char CapacitanceUnitText[3]{};

    // ---- View ----
    std::array<float, 3>
        ViewAxisX{};  // view-space image of the model x axis ([1] screen x, [2] screen y)
    std::array<float, 3> ViewAxisY{};
    std::array<float, 3> ViewAxisZ{};
    std::int32_t ViewHeight{};   // height of the workspace paint box, pixels
    float ViewExtentNegative{};  // -ViewExtent
    float ViewExtent{};          // largest absolute coordinate of the model
    std::int32_t ViewCenterY{};  // screen y of the centre of the drawn range
    std::int32_t ViewCenterX{};  // screen x of the centre of the drawn range
    float ViewZoom{};
    std::uint8_t SmallAxes{};        // 1 small axis triad, 0 main axes
    platform::Canvas* ViewCanvas{};  // canvas of the workspace paint box (not owned)

    // ---- Preferences (stored in velmor.cfg) ----
    std::int32_t FrequencyUnitIndex{};    // 0 Hz, 1 KHz, 2 MHz, 3 GHz
    std::int32_t LengthUnitIndex{};       // 0 um, 1 mm, 2 cm, 3 m, 4 in, 5 ft
    std::int32_t RadiusUnitIndex{};       // same coding as the length unit
    std::int32_t InductanceUnitIndex{};   // 0 pH, 1 nH, 2 uH, 3 mH, 4 H
    std::int32_t CapacitanceUnitIndex{};  // 0 pF, 1 nF, 2 uF, 3 mF, 4 F
    platform::Color BackgroundColor{};    // workspace background
    platform::Color ForegroundColor{};    // default wire colour
    std::int32_t PenWidth{};              // wire pen width, 1 to 3 pixels
    std::uint8_t ShowMainToolbar{};
    std::uint8_t AskDelWires{};
    std::uint8_t AskAbort{};
    std::uint8_t AskExit{};
    float SourceSize{};  // source marker size (0 < size <= 100)
    platform::Color SourceColor{};
    platform::Color LoadColor{};
    std::int32_t SignificantDigits{};  // digits of FormatNumber
    std::uint8_t CalculateHfield{};    // Run ALL also computes the near H field
    std::uint8_t CloseCharts{};        // end the viewer programs at exit
    std::uint8_t PlotResults{};
    std::uint8_t ShowSegments{};  // draw segment ticks
    std::uint8_t CommaDecimal{};  // the comma is the locale's decimal symbol

    // ---- Frequencies ----
    std::int32_t FrequencyMode{};     // 0 single, 1 list, 2 sweep
    std::int32_t SweepLog{};          // 0 linear, 1 logarithmic sweep
    std::vector<double> Frequencies;  // frequencies of a run, Hz; FrequencyCount entries
    std::uint16_t FrequencyCount{};
    double FreqStart{};  // Hz
    double FreqStep{};   // Hz, or the factor of a logarithmic sweep
    double FreqStop{};   // Hz

    // ---- Medium ----
    double HostEpsR{};  // permittivity used for the wave number
    double HostMuR{};   // permeability used for the wave number
    double MediumEpsR{};
    double MediumMuR{};

    // ---- Ground ----
    std::int32_t EnvironmentKind{};  // 0 free space, 1 perfect ground, 2 real ground, 3 substrate
    std::int32_t RealGroundModel{};  // 0 Sommerfeld-Wait, 1 reflection coefficient, 2 radial screen
    double GroundHeight{};           // perfect ground plane height, m
    double GroundEpsR{};
    double GroundMuR{};
    double GroundConductivity{};      // S/m
    std::uint16_t GroundTypeIndex{};  // soil preset (0 "Custom")
    std::uint8_t ZeroOhmGNDs{};
    double RadialCount{};   // whole number held as a real
    double RadialLength{};  // m
    double RadialRadius{};  // m

    // ---- Substrate ----
    std::uint8_t FiniteSlab{};          // 1 finite slab with edge diffraction, 0 infinite
    double SlabThickness{};             // m; its ground plane lies at z = -thickness
    double SlabLx{};                    // m, centred on the origin
    double SlabLy{};                    // m, centred on the origin
    std::uint16_t SlabMaterialIndex{};  // slab preset (0 "Custom")

    // ---- Far field ----
    std::int32_t FarFieldOption{};           // 0 Full 3D, 1 Vertical, 2 Horizontal, 3 Custom
    std::array<double, 3> FarFieldOrigin{};  // phase reference point, m
    double FarFieldDistance{};               // m
    double PhiStart{};
    double PhiStep{};
    double PhiStop{};
    double ThetaStart{};
    double ThetaStep{};
    double ThetaStop{};

    // ---- Near field ----
    std::int32_t NearFieldCoords{};  // 0 Cartesian, 1 cylindrical, 2 spherical
    std::array<double, 3> NearFieldOrigin{};
    double NearXStart{};
    double NearXStep{};
    double NearXStop{};
    double NearYStart{};
    double NearYStep{};
    double NearYStop{};
    double NearZStart{};
    double NearZStep{};
    double NearZStop{};
    std::uint16_t NearXCount{};
    std::uint16_t NearYCount{};
    std::uint16_t NearZCount{};

    // ---- Excitation ----
    std::uint8_t IncidentWave{};  // 1 incident plane wave, 0 sources on the wires
    double IncidentEMajor{};
    double IncidentAxialRatio{};
    double IncidentPhaseRef{};  // rad
    double IncidentGamma{};     // rad
    double IncidentPhi{};       // rad
    double IncidentTheta{};     // rad
    std::uint8_t SetInputPowerOn{};
    double InputPower{};  // W

    // ---- Solver options ----
    std::uint8_t TakeLoads{};
    std::uint8_t TakeResistivity{};
    std::uint8_t TakeCoating{};
    std::uint8_t NgfEnabled{};
    std::uint8_t ExactKernel{};
    double RefImpedance{};          // ohms
    double QuadTolerance{};         // relative tolerance of the adaptive quadrature
    double InteractionDistance{};   // wavelengths
    std::uint16_t SizeThreshold{};  // largest unknown count solved in double precision

    // ---- Feeder ----
    std::int32_t CableType{};
    double NominalZ0{};
    double VelocityFactor{};
    double Att1{};
    double Att2{};
    double AttFreq1{};
    double AttFreq2{};
    double LineK0{};
    double LineK1{};
    double LineK2{};
    std::int32_t LineFreqIndex{};
    double LineInputPower{};
    double LineLength{};
    std::int32_t LineLoadType{};  // 0 antenna, 1 custom load LineRL + j LineXL
    double LineRL{};
    double LineXL{};
    double LineBalunFactor{};
    double LineBalunZ0{};
    double LineBalunIL{};

    // ---- Tuner ----
    std::int32_t TunerType{};
    double MinimumQ{};
    double InductorQ{};
    double CapacitorQ{};
    double TunerBalunFactor{};
    double TunerBalunZ0{};
    double TunerBalunIL{};
    double Cstray{};  // F
    std::int32_t TunerFreqIndex{};
    double TunerInputPower{};
    double TunerRs{};
    double TunerXs{};
    std::int32_t TunerLoadType{};  // 0 antenna, 1 feeder and antenna, 2 custom load
    double TunerRL{};
    double TunerXL{};
    std::uint8_t TunerSolution{};  // network solution found (0 none)
    double TunerX1{};
    double TunerX2{};
    double TunerX3{};
    double TunerFrequency{};  // Hz

    // ---- Result flags ----
    std::uint8_t ZinPlotType{};  // 0 Antenna, 1 Feeder, 2 Tuner
    std::uint8_t CurrentsDone{};
    std::uint8_t NgfReady{};
    std::uint8_t FarFieldDone{};
    std::uint8_t NearEDone{};
    std::uint8_t NearHDone{};

    // ---- Engine values of a run ----
    double RunFrequency{};  // Hz
    double WaveNumber{};    // rad/m
    double EffectiveEpsR{};
    double MaxWaveNumber{};  // rad/m at the highest frequency
    double GroundZ{};        // z of the ground plane, m
    std::complex<double> EfiePrefactor{};
    std::complex<double> GroundFactor{};

    // ---- Result selection ----
    std::int32_t SelectedFrequencyIndex{};
    std::int32_t CutPhiIndex{};
    std::int32_t CutThetaIndex{};
    std::int32_t Slice1PhiIndex{};
    std::int32_t Slice1ThetaIndex{};
    std::int32_t Slice2PhiIndex{};
    std::int32_t Slice2ThetaIndex{};
};

// The one instance of the program.
extern AppSettingsBlock AppSettings;

// Free-space constants used for wave numbers.
inline constexpr double kEpsilon0 = 8.85418781762e-12;
inline constexpr double kMu0 = 1.256637061435917e-6;

// Puts the whole block into its start-up state: every field zero, then the
// preference, display-unit, project, feeder, tuner and view defaults.
// Fields that depend on the main window (paint box sizes and canvas, the view
// turn, the folders and the project name) are set by the main window itself.
void SetDefaultSettings(AppSettingsBlock& settings);

// Wave number 2*pi*f*sqrt(eps0*HostEpsR*mu0*HostMuR) at frequency `hertz`.
double MaxWaveNumberAt(const AppSettingsBlock& settings, double hertz);
