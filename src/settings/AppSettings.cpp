/*
 * Holds the program's single settings block and puts it into its start state. Default construction
 * runs SetDefaultSettings, which first replaces the whole block with a zero-filled one and then
 * assigns the defaults group by group. Order matters in two places: the unit indices precede the
 * unit setters, and the host medium and frequency precede the wave number derived from them.
 * Fields not assigned here, such as the folders and CurrentsDone, stay zero or empty.
 */
#include "settings/AppSettings.h"

#include "settings/DisplayUnits.h"

#include <cmath>
#include <numbers>

AppSettingsBlock AppSettings;

AppSettingsBlock::AppSettingsBlock() { SetDefaultSettings(*this); }

// Grows linearly with frequency and reads the host constants from the block. At 3e8 Hz with both
// constants 1 it gives about 6.2875 rad/m.
double MaxWaveNumberAt(const AppSettingsBlock& s, double hertz)
{
    return 2.0 * std::numbers::pi * hertz * std::sqrt(kEpsilon0 * s.HostEpsR * kMu0 * s.HostMuR);
}

void SetDefaultSettings(AppSettingsBlock& s)
{
    // The tag picks the constructor that sets no defaults; the default constructor would call this
    // function again and recurse without end.
    s = AppSettingsBlock(AppSettingsBlock::ZeroFilled{});

    // View: the unturned axes; the main window turns them and sets the
    // paint-box dependent centre, height and canvas.
    s.SmallAxes = 1;
    s.ViewExtentNegative = -0.0f;
    s.ViewExtent = 0.0f;
    s.ViewZoom = 0.8f;
    s.ViewAxisX = {1.0f, 0.0f, 0.0f};
    s.ViewAxisY = {0.0f, 1.0f, 0.0f};
    s.ViewAxisZ = {0.0f, 0.0f, 1.0f};

    // Preferences.
    s.BackgroundColor = platform::clBlack;
    s.ForegroundColor = platform::clWhite;
    s.PenWidth = 2;
    // Units MHz, m, mm, uH and pF; the setters fill in factors and texts.
    s.FrequencyUnitIndex = 2;
    s.LengthUnitIndex = 3;
    s.RadiusUnitIndex = 1;
    s.InductanceUnitIndex = 2;
    s.CapacitanceUnitIndex = 0;
    SetFrequencyUnit(s);
    SetLengthUnit(s);
    SetRadiusUnit(s);
    SetInductanceUnit(s);
    SetCapacitanceUnit(s);
    s.ShowMainToolbar = 1;
    s.AskDelWires = 0;
    s.AskAbort = 0;
    s.AskExit = 0;
    s.SourceSize = 20.0f;
    s.SourceColor = platform::clYellow;
    s.LoadColor = platform::clGreen;
    s.SignificantDigits = 6;
    s.CalculateHfield = 0;
    s.CloseCharts = 0;
    s.PlotResults = 0;
    s.ShowSegments = 0;
    s.CommaDecimal = 0;

    // Frequencies and medium.
    s.Frequencies.assign(1, 3e8);
    // Must match the number of entries in Frequencies, here one.
    s.FrequencyCount = 1;
    // Mode 0 is a single frequency, so the sweep limits below are only initial values for mode 2.
    s.FrequencyMode = 0;
    s.SweepLog = 0;
    s.FreqStart = 1e8;
    s.FreqStep = 1e8;
    s.FreqStop = 5e8;
    s.HostEpsR = 1.0;
    s.HostMuR = 1.0;
    s.MediumEpsR = 1.0;
    s.MediumMuR = 1.0;
    // Needs HostEpsR, HostMuR and Frequencies already set; with the host constants still zero the
    // result would be 0.
    s.MaxWaveNumber = MaxWaveNumberAt(s, s.Frequencies[0]);

    // Ground.
    s.EnvironmentKind = 0;
    s.RealGroundModel = 0;
    s.GroundHeight = 0.0;
    s.GroundEpsR = 13.0;
    s.GroundMuR = 1.0;
    s.GroundConductivity = 0.005;
    s.GroundTypeIndex = 0;
    s.ZeroOhmGNDs = 0;
    s.RadialCount = 120.0;
    s.RadialLength = 0.25;
    s.RadialRadius = 0.001;

    // Substrate.
    s.FiniteSlab = 0;
    s.SlabThickness = 0.01;
    s.SlabLx = 2.0;
    s.SlabLy = 2.0;
    s.SlabMaterialIndex = 0;

    // Far field: phi 0 to 2 pi and theta 0 to pi in steps of 5 degrees.
    s.FarFieldOption = 0;
    s.FarFieldOrigin = {0.0, 0.0, 0.0};
    s.FarFieldDistance = 1.0;
    s.PhiStart = 0.0;
    // This is pi / 36, so phi spans 72 steps and theta 36, which makes 73 and 37 angles with both
    // ends counted.
    s.PhiStep = 0.08726646259971647;
    s.PhiStop = 2.0 * std::numbers::pi;
    s.ThetaStart = 0.0;
    s.ThetaStep = 0.08726646259971647;
    s.ThetaStop = std::numbers::pi;

    // Near field: one point at (1, 1, 1) from the origin.
    s.NearFieldCoords = 0;
    s.NearFieldOrigin = {0.0, 0.0, 0.0};
    s.NearXStart = 1.0;
    s.NearXStep = 1.0;
    s.NearXStop = 1.0;
    s.NearYStart = 1.0;
    s.NearYStep = 1.0;
    s.NearYStop = 1.0;
    s.NearZStart = 1.0;
    s.NearZStep = 1.0;
    s.NearZStop = 1.0;
    // One per axis, because start equals stop; the counts are separate fields and must agree with
    // the ranges.
    s.NearXCount = 1;
    s.NearYCount = 1;
    s.NearZCount = 1;

    // Excitation.
    s.IncidentWave = 0;
    s.IncidentEMajor = 1.0;
    s.IncidentAxialRatio = 0.0;
    s.IncidentPhaseRef = 0.0;
    s.IncidentGamma = 0.0;
    s.IncidentPhi = 0.0;
    s.IncidentTheta = std::numbers::pi / 2.0;
    s.SetInputPowerOn = 0;
    s.InputPower = 1000.0;

    // Solver options.
    s.TakeLoads = 1;
    s.TakeResistivity = 1;
    s.TakeCoating = 1;
    s.NgfEnabled = 0;
    s.ExactKernel = 1;
    s.RefImpedance = 50.0;
    s.QuadTolerance = 0.001;
    s.InteractionDistance = 1.0;
    s.SizeThreshold = 4000;

    // Feeder.
    s.CableType = 0;
    s.NominalZ0 = 50.0;
    s.VelocityFactor = 1.0;
    s.Att1 = 0.0;
    s.Att2 = 0.0;
    s.AttFreq1 = 1e6;
    s.AttFreq2 = 1e8;
    s.LineK0 = 0.0;
    s.LineK1 = 0.0;
    s.LineK2 = 0.0;
    s.LineFreqIndex = 0;
    s.LineInputPower = 1000.0;
    s.LineLength = 1.0;
    // 0 selects the antenna, so LineRL and LineXL describe a load only once this is 1.
    s.LineLoadType = 0;
    s.LineRL = 50.0;
    s.LineXL = 0.0;
    s.LineBalunFactor = 1.0;
    s.LineBalunZ0 = 50.0;
    s.LineBalunIL = 0.0;

    // Tuner.
    s.TunerType = 1;
    s.MinimumQ = 0.0;
    s.InductorQ = 250.0;
    s.CapacitorQ = 1000.0;
    s.TunerBalunFactor = 1.0;
    s.TunerBalunZ0 = 50.0;
    s.TunerBalunIL = 0.0;
    s.Cstray = 0.0;
    s.TunerFreqIndex = 0;
    s.TunerInputPower = 1000.0;
    s.TunerRs = 50.0;
    s.TunerXs = 0.0;
    // 0 selects the antenna; TunerRL and TunerXL belong to the custom load, 2.
    s.TunerLoadType = 0;
    s.TunerRL = 100.0;
    s.TunerXL = 0.0;

    s.ZinPlotType = 0;
    s.PickedPoint = {0.0, 0.0, 0.0};
}
