// The Tuner and Feeder calculations: one guarded block each, in the order
// the pages show their results.
#include "calculators/CalculatorPages.h"
#include "calculators/CalculatorText.h"

#include "engine/FeederTuner.h"
#include "engine/MatchingNetworks.h"
#include "files/ResultFiles.h"
#include "model/CableTypes.h"
#include "model/Helpers.h"
#include "model/ModelContainers.h"
#include "model/TransLine.h"
#include "platform/BinaryIO.h"
#include "settings/AppSettings.h"
#include "widgets/FormBuilders.h"
#include "widgets/Widgets.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <numbers>
#include <optional>
#include <tuple>

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// 2000 / ln(10): nepers per metre to dB per 100 m.
constexpr double kNeperPerMetreToDbPer100m = 868.5889638065057;

// The tuner's and the feeder's entries that the project file keeps.
auto TunerEntries(const AppSettingsBlock& s)
{
    return std::tuple(s.TunerType, s.MinimumQ, s.InductorQ, s.CapacitorQ, s.TunerBalunFactor,
                      s.TunerBalunZ0, s.TunerBalunIL, s.Cstray, s.TunerFreqIndex, s.TunerInputPower,
                      s.TunerRs, s.TunerXs, s.TunerLoadType, s.TunerRL, s.TunerXL);
}

auto FeederEntries(const AppSettingsBlock& s)
{
    return std::tuple(s.CableType, s.NominalZ0, s.VelocityFactor, s.Att1, s.Att2, s.AttFreq1,
                      s.AttFreq2, s.LineK0, s.LineK1, s.LineK2, s.LineFreqIndex, s.LineInputPower,
                      s.LineLength, s.LineLoadType, s.LineRL, s.LineXL, s.LineBalunFactor,
                      s.LineBalunZ0, s.LineBalunIL);
}

// The power record of the frequency from "Poynting.tmp" in the work folder;
// false when it cannot be read (the antenna's share then stays blank).
bool ReadPowerRecordOf(int index, PowerRecord& record)
{
    if (index < 0 || index > 0xFFFF)
        return false;
    std::ifstream stream(std::filesystem::path(AppSettings.WorkFolder) / ResultFileName::Poynting,
                         std::ios::binary);
    if (!stream)
        return false;
    platform::BinaryReader in(stream);
    return ReadPowerRecord(in, static_cast<std::uint16_t>(index), record);
}

// The radiated power of the antenna fed with `powerAtLoad`: by the
// simulation's structure loss where that covers every loss (free space or a
// perfect ground, or a finite slab, without lossy lines), else by the power
// density on the far-field sphere.
double RadiatedPower(double powerAtLoad, const PowerRecord& r)
{
    const AppSettingsBlock& s = AppSettings;
    const bool lossyLines = ModelTransLineList && ModelTransLineList->Lossy != 0;
    const bool structureLossCoversAll =
        !lossyLines && (s.EnvironmentKind == 0 || s.EnvironmentKind == 1 ||
                        (s.EnvironmentKind == 3 && s.FiniteSlab != 0));
    const double ratio = Finite(structureLossCoversAll ? r.StructureLoss / r.InputPower
                                                       : r.AverageDensity / r.InputPower);
    if (structureLossCoversAll)
        return Finite(powerAtLoad * (1.0 - ratio));
    const double sphere = 4.0 * std::numbers::pi * s.FarFieldDistance * s.FarFieldDistance;
    return Finite(powerAtLoad * sphere * ratio);
}

// Empties the budget figures a calculation is about to write, so that a
// figure it cannot give shows blank instead of a value of an earlier one.
void Blank(std::initializer_list<QLineEdit*> edits)
{
    for (QLineEdit* edit : edits)
        WriteText(edit, QString());
}

void WriteMatch(QLineEdit* rhoEdit, QLineEdit* vswrEdit, QLineEdit* lossEdit, double rho)
{
    WriteNumber(rhoEdit, rho);
    // Rho of 1 (a pure reactance) has no VSWR: the calculation stops here.
    WriteNumber(vswrEdit, (1.0 + rho) / (1.0 - rho));
    WriteText(lossEdit, ReturnLossText(rho));
}

}  // namespace

void CalculatorPages::ShowSeries(QLineEdit* value, QLabel* unit, QLineEdit* reactance, double X,
                                 double w)
{
    const AppSettingsBlock& s = AppSettings;
    if (X >= 0.0) {
        WriteNumber(value, X / w * s.InductanceUnitFactor);
        unit->setText(Text(s.InductanceUnitText));
    } else {
        WriteNumber(value, -1.0 / (w * X) * s.CapacitanceUnitFactor);
        unit->setText(Text(s.CapacitanceUnitText));
    }
    WriteNumber(reactance, X);
}

void CalculatorPages::ShowShunt(QLineEdit* value, QLabel* unit, QLineEdit* reactance, double B,
                                double w)
{
    const AppSettingsBlock& s = AppSettings;
    if (B > 0.0) {
        WriteNumber(value, 1.0 / (w * B) * s.InductanceUnitFactor);
        unit->setText(Text(s.InductanceUnitText));
    } else {
        WriteNumber(value, -B / w * s.CapacitanceUnitFactor);
        unit->setText(Text(s.CapacitanceUnitText));
    }
    if (B == 0.0)
        WriteText(reactance, QStringLiteral("INF"));
    else
        WriteNumber(reactance, 1.0 / B);
}

void CalculatorPages::ShowNote(QLabel* note, const QString& text)
{
    note->setText(text);
    note->setVisible(!text.isEmpty());
}

std::optional<double> CalculatorPages::AntennaEfficiency(int index, QString& why) const
{
    why.clear();
    if (antenna_) {
        const AntennaShown shown = antenna_(index);
        why = shown.note;
        if (!shown.efficiency)
            return std::nullopt;
        return *shown.efficiency / 100.0;
    }
    PowerRecord record;
    // A record whose sphere did not converge holds no radiated power.
    if (!ReadPowerRecordOf(index, record) || SphereNotConverged(record))
        return std::nullopt;
    return RadiatedPower(1.0, record);
}

void CalculatorPages::BlankTunerLoadFigures()
{
    // The power at the load hands its text to the Setup page on a change:
    // its blank is no power to hand over.
    {
        const QSignalBlocker quiet(Edit_TunerPowerAtLoad);
        WriteText(Edit_TunerPowerAtLoad, QString());
    }
    Blank({Edit_TunerZL,
           Edit_TunerZLAbs,
           Edit_TunerZLPhase,
           Edit_TunerRhoLoad,
           Edit_TunerVSWRLoad,
           Edit_TunerRLLoad,
           Edit_NetworkQ,
           Edit_Ls,
           Edit_Xs,
           Edit_Lp1,
           Edit_Xp1,
           Edit_Lp2,
           Edit_Xp2,
           Edit_Lp,
           Edit_Xp,
           Edit_Ls1,
           Edit_Xs1,
           Edit_Ls2,
           Edit_Xs2,
           Edit_TunerNetworkLoss,
           Edit_TunerBalunLoss,
           Edit_TotalTunerLoss,
           Edit_TunerZin,
           Edit_TunerZinAbs,
           Edit_TunerZinPhase,
           Edit_TunerRhoInput,
           Edit_TunerVSWRInput,
           Edit_TunerRLInput,
           Edit_TunerRadiatedPower,
           Edit_TunerAntennaLoss,
           Edit_TunerFeederLoss,
           Edit_TunerSystemLoss});
}

void CalculatorPages::BlankFeederLoadFigures()
{
    {
        const QSignalBlocker quiet(Edit_LinePowerAtLoad);
        WriteText(Edit_LinePowerAtLoad, QString());
    }
    Blank({Edit_LineZload, Edit_LineAbsZload, Edit_LinePhaseZload, Edit_LineRHOload,
           Edit_LineVSWRload, Edit_LineRLload, Edit_LineZin, Edit_LineAbsZin, Edit_LinePhaseZin,
           Edit_LineRHOin, Edit_LineVSWRin, Edit_LineRLin, Edit_LineLoss, Edit_LineBalunLoss,
           Edit_TotalFeederLoss, Edit_LineRadiatedPower, Edit_LineAntennaLoss, Edit_LineAntennaEff,
           Edit_LineSystemLoss});
}

void CalculatorPages::CalculateTuner()
{
    AppSettingsBlock& s = AppSettings;

    // A load from the run whose resistance the results grid withholds (the
    // fetch left the resistance empty): nothing is formed from it.
    ShowNote(Label_TunerNote, QString());
    if (RadioGroup_TunerLoadType->ItemIndex() != 2 && !tunerWithheld_.isEmpty() &&
        Edit_TunerRL->text().isEmpty()) {
        BlankTunerLoadFigures();
        ShowNote(Label_TunerNote,
                 tunerWithheld_ + QStringLiteral(" The tuner shows no load resistance there, nor "
                                                 "the match, network or powers formed from it."));
        throw CalculationStop{};
    }

    // Entries, in the order the settings are listed; none is stored before
    // the design is through.
    const int type = ComboBox_TunerType->currentIndex();
    if (type < 0 || type > 6)
        throw CalculationStop{};
    const double minimumQ = ReadEntry(Edit_MinimumQ);
    const double QL = ReadEntry(Edit_InductorQ);
    const double QC = ReadEntry(Edit_CapacitorQ);
    const double n = ReadEntry(Edit_TunerBalunFactor);
    const double balunZ0 = ReadEntry(Edit_TunerBalunZ0);
    const double balunIL = ReadEntry(Edit_TunerBalunIL);
    const double cstray = Finite(ReadEntry(Edit_Cstray) / s.CapacitanceUnitFactor);
    const int freqIndex = ComboBox_TunerFreq->currentIndex();
    const double inputPower = ReadEntry(Edit_TunerInputPower);
    const double Rs = ReadEntry(Edit_TunerRs);
    const double Xs = ReadEntry(Edit_TunerXs);
    const int loadType = RadioGroup_TunerLoadType->ItemIndex();
    const double RL = ReadEntry(Edit_TunerRL);
    const double XL = ReadEntry(Edit_TunerXL);

    if (freqIndex < 0 || freqIndex >= static_cast<int>(s.Frequencies.size()))
        throw CalculationStop{};
    const double f = s.Frequencies[static_cast<std::size_t>(freqIndex)];
    const double w = kTwoPi * f;

    // Load and its match against the reference impedance.
    const complexd ZL(RL, XL);
    WriteImpedance(Edit_TunerZL, ZL);
    WriteNumber(Edit_TunerZLAbs, std::abs(ZL));
    WriteNumber(Edit_TunerZLPhase, ImpedanceAngleDegrees(ZL));
    WriteMatch(Edit_TunerRhoLoad, Edit_TunerVSWRLoad, Edit_TunerRLLoad,
               ReflectionMagnitude(ZL, complexd(s.RefImpedance, 0.0)));

    // Transformer (its insertion loss as a series resistance), then the
    // stray capacitance across it: the load the network sees.
    const double k = std::pow(10.0, -balunIL / 10.0);
    complexd Z = Finite(complexd(RL / n + (1.0 - k) * balunZ0, XL / n));
    if (cstray != 0.0) {
        const complexd Y = Finite(1.0 / Z) + complexd(0.0, w * cstray);
        Z = Finite(1.0 / Y);
    }

    // Lossless design, shown as it comes; then the lossy input impedance.
    const complexd Zs(Rs, Xs);
    const std::uint8_t highPass = (type == 2 || type == 4 || type == 6) ? 1 : 0;
    double X1 = s.TunerX1;
    double X2 = s.TunerX2;
    double X3 = s.TunerX3;
    complexd Zin = Z;
    complexd y11;
    complexd y12;
    int code = 0;
    // An element with a quality factor of 0 has no finite loss resistance.
    const auto requireQ = [QL, QC] {
        if (QL == 0.0 || QC == 0.0)
            throw CalculationStop{};
    };
    switch (type) {
    case 0:
        WriteText(Edit_NetworkQ, QStringLiteral("0"));
        break;
    case 1:
    case 2: {
        double X = 0.0;
        double B = 0.0;
        const double Q = Finite(LNetworkDesign(highPass, Zs, Z, X, B));
        Finite(X);
        Finite(B);
        X1 = X;
        X2 = B;
        WriteNumber(Edit_NetworkQ, Q);
        ShowSeries(Edit_Ls, Label_LsUnit, Edit_Xs, X, w);
        if (Rs <= Z.real()) {
            ShowShunt(Edit_Lp2, Label_Lp2Unit, Edit_Xp2, B, w);
            requireQ();
            Zin = LNetworkLoadShuntImpedance(X, B, QL, QC, Z);
            SeriesElementAdmittances(X, QL, QC, y11, y12);
            code = 1;
        } else {
            ShowShunt(Edit_Lp1, Label_Lp1Unit, Edit_Xp1, B, w);
            requireQ();
            Zin = LNetworkInputShuntImpedance(X, B, QL, QC, Z);
            LNetworkAdmittances(X, B, QL, QC, y11, y12);
            code = 2;
        }
        break;
    }
    case 3:
    case 4: {
        double Bin = 0.0;
        double X = 0.0;
        double Bload = 0.0;
        const double Q = Finite(PiNetworkDesign(highPass, Zs, Z, minimumQ, Bin, X, Bload));
        Finite(Bin);
        Finite(X);
        Finite(Bload);
        X1 = X;
        X2 = Bload;
        X3 = Bin;
        WriteNumber(Edit_NetworkQ, Q);
        ShowShunt(Edit_Lp1, Label_Lp1Unit, Edit_Xp1, Bin, w);
        ShowSeries(Edit_Ls, Label_LsUnit, Edit_Xs, X, w);
        ShowShunt(Edit_Lp2, Label_Lp2Unit, Edit_Xp2, Bload, w);
        requireQ();
        Zin = PiNetworkImpedance(Bin, X, Bload, QL, QC, Z);
        ShuntSeriesAdmittances(Bin, X, QL, QC, y11, y12);
        code = 3;
        break;
    }
    default: {
        double Xin = 0.0;
        double B = 0.0;
        double Xload = 0.0;
        const double Q = Finite(TNetworkDesign(highPass, Zs, Z, minimumQ, Xin, B, Xload));
        Finite(Xin);
        Finite(B);
        Finite(Xload);
        X1 = Xin;
        X2 = B;
        X3 = Xload;
        WriteNumber(Edit_NetworkQ, Q);
        ShowSeries(Edit_Ls1, Label_Ls1Unit, Edit_Xs1, Xin, w);
        ShowShunt(Edit_Lp, Label_LpUnit, Edit_Xp, B, w);
        ShowSeries(Edit_Ls2, Label_Ls2Unit, Edit_Xs2, Xload, w);
        requireQ();
        Zin = TNetworkImpedance(Xin, B, Xload, QL, QC, Z);
        TNetworkAdmittances(Xin, B, Xload, QL, QC, y11, y12);
        code = 4;
        break;
    }
    }
    Finite(Zin);

    // Design and input impedance are through: store the entries with the
    // design, so that the results grid rebuilds exactly this tuner.
    const auto tunerBefore = TunerEntries(s);
    s.TunerType = type;
    s.MinimumQ = minimumQ;
    s.InductorQ = QL;
    s.CapacitorQ = QC;
    s.TunerBalunFactor = n;
    s.TunerBalunZ0 = balunZ0;
    s.TunerBalunIL = balunIL;
    s.Cstray = cstray;
    s.TunerFreqIndex = freqIndex;
    s.TunerInputPower = inputPower;
    s.TunerRs = Rs;
    s.TunerXs = Xs;
    s.TunerLoadType = loadType;
    s.TunerRL = RL;
    s.TunerXL = XL;
    s.TunerFrequency = f;
    s.TunerX1 = X1;
    s.TunerX2 = X2;
    s.TunerX3 = X3;
    s.TunerSolution = static_cast<std::uint8_t>(code);
    NoteStored(TunerEntries(s) != tunerBefore);
    ShowTunerNetworkControls(code);

    Blank({Edit_TunerNetworkLoss, Edit_TunerBalunLoss, Edit_TotalTunerLoss, Edit_TunerRadiatedPower,
           Edit_TunerAntennaLoss, Edit_TunerFeederLoss, Edit_TunerSystemLoss});

    // Power entering the network over the power into its load. A series path
    // of 0 ohms has infinite admittances, which the ratio takes as equal port
    // voltages.
    const double h = type == 0 ? 1.0 : Finite(NetworkPowerRatio(Zin, Z, y11, y12));

    // Powers from the tuner input to its load.
    const double networkLoss = Finite((1.0 - 1.0 / h) * inputPower);
    WriteNumber(Edit_TunerNetworkLoss, networkLoss);
    const double balunLoss = (1.0 - k) * (inputPower - networkLoss);
    WriteNumber(Edit_TunerBalunLoss, balunLoss);
    const double tunerLoss = networkLoss + balunLoss;
    WriteNumber(Edit_TotalTunerLoss, tunerLoss);
    const double powerAtLoad = inputPower - tunerLoss;
    WriteNumber(Edit_TunerPowerAtLoad, powerAtLoad);

    // The input in series with the source reactance.
    const complexd shown = Zin + complexd(0.0, Xs);
    WriteImpedance(Edit_TunerZin, shown);
    WriteNumber(Edit_TunerZinAbs, std::abs(shown));
    WriteNumber(Edit_TunerZinPhase, ImpedanceAngleDegrees(shown));
    WriteMatch(Edit_TunerRhoInput, Edit_TunerVSWRInput, Edit_TunerRLInput,
               ReflectionMagnitude(shown, complexd(s.RefImpedance, 0.0)));

    // The antenna's share, with far-field results of discrete sources.
    if (s.FarFieldDone == 0 || s.IncidentWave != 0)
        return;
    if (loadType == 0) {
        QString why;
        const std::optional<double> efficiency = AntennaEfficiency(freqIndex, why);
        ShowNote(Label_TunerNote, why);
        if (!efficiency) {
            if (!why.isEmpty())
                ShowNote(Label_TunerNote,
                         why + QStringLiteral(" The tuner shows no radiated power or antenna "
                                              "loss there."));
            return;
        }
        const double radiated = Finite(powerAtLoad * *efficiency);
        WriteNumber(Edit_TunerRadiatedPower, radiated);
        const double antennaLoss = powerAtLoad - radiated;
        WriteNumber(Edit_TunerAntennaLoss, antennaLoss);
        WriteText(Edit_TunerFeederLoss, QStringLiteral("0"));
        WriteNumber(Edit_TunerSystemLoss, tunerLoss + antennaLoss);
    } else if (loadType == 1) {
        // The feeder page's figures scaled to the power the tuner delivers;
        // what it leaves out stays out here, for its reason.
        ShowNote(Label_TunerNote, Label_LineNote->text());
        const double r = Finite(ReadEntry(Edit_TunerPowerAtLoad) / ReadEntry(Edit_LineInputPower));
        WriteNumber(Edit_TunerRadiatedPower, r * ReadEntry(Edit_LineRadiatedPower));
        const double antennaLoss = Finite(r * ReadEntry(Edit_LineAntennaLoss));
        WriteNumber(Edit_TunerAntennaLoss, antennaLoss);
        const double feederLoss = Finite(r * ReadEntry(Edit_TotalFeederLoss));
        WriteNumber(Edit_TunerFeederLoss, feederLoss);
        WriteNumber(Edit_TunerSystemLoss, tunerLoss + antennaLoss + feederLoss);
    }
}

void CalculatorPages::CalculateFeeder()
{
    AppSettingsBlock& s = AppSettings;
    const double ff = s.FrequencyUnitFactor;
    const double lf = s.LengthUnitFactor;

    // Entries, in the order the settings are listed.
    const int cable = ComboBox_CableType->currentIndex();
    if (cable < 0 || cable >= CableTypeCount)
        throw CalculationStop{};
    const double Z0 = ReadEntry(Edit_NominalZ0);
    const double vf = ReadEntry(Edit_VelocityFactor);
    const double att1 = Finite(ReadEntry(Edit_Att1) * lf);
    const double att2 = Finite(ReadEntry(Edit_Att2) * lf);
    const double attFreq1 = Finite(ReadEntry(Edit_AttFreq1) / ff);
    const double attFreq2 = Finite(ReadEntry(Edit_AttFreq2) / ff);
    const double k0 = ReadEntry(Edit_LineK0);
    const double k1 = ReadEntry(Edit_LineK1);
    const double k2 = ReadEntry(Edit_LineK2);
    const int freqIndex = ComboBox_LineFreq->currentIndex();
    const double inputPower = ReadEntry(Edit_LineInputPower);
    const double length = Finite(ReadEntry(Edit_LineLength) / lf);
    const int loadType = RadioGroup_LineLoadType->ItemIndex();
    // A load from the run whose resistance the results grid withholds (the
    // fetch left the resistance empty): the line is shown, nothing formed
    // from the load, and the resistance stored before stays.
    const bool withheld =
        loadType == 0 && !lineWithheld_.isEmpty() && Edit_LineRL->text().isEmpty();
    ShowNote(Label_LineNote, QString());
    const double RL = withheld ? s.LineRL : ReadEntry(Edit_LineRL);
    const double XL = ReadEntry(Edit_LineXL);
    const double n = ReadEntry(Edit_LineBalunFactor);
    const double balunZ0 = ReadEntry(Edit_LineBalunZ0);
    const double balunIL = ReadEntry(Edit_LineBalunIL);

    if (freqIndex < 0 || freqIndex >= static_cast<int>(s.Frequencies.size()))
        throw CalculationStop{};
    const double f = s.Frequencies[static_cast<std::uint16_t>(freqIndex)];

    // Line constants. The loss curve A f^p through the two points needs two
    // distinct positive frequencies and losses of one sign; a zero loss
    // point makes the line lossless.
    const bool rlgc = CableUsesRlgcModel(static_cast<std::uint16_t>(cable));
    if (!rlgc && att1 != 0.0 && att2 != 0.0 &&
        (attFreq1 <= 0.0 || attFreq2 <= 0.0 || attFreq1 == attFreq2 || att2 / att1 <= 0.0))
        throw CalculationStop{};
    const FeedLineConstants line =
        ComputeFeedLineConstants(cable, Z0, vf, att1, att2, attFreq1, attFreq2, k0, k1, k2, f);
    Finite(line.beta0);
    const complexd gamma = Finite(line.gamma);
    const complexd Zc = Finite(line.Zc);

    // The line is through: store the entries.
    const auto feederBefore = FeederEntries(s);
    s.CableType = cable;
    s.NominalZ0 = Z0;
    s.VelocityFactor = vf;
    s.Att1 = att1;
    s.Att2 = att2;
    s.AttFreq1 = attFreq1;
    s.AttFreq2 = attFreq2;
    s.LineK0 = k0;
    s.LineK1 = k1;
    s.LineK2 = k2;
    s.LineFreqIndex = freqIndex;
    s.LineInputPower = inputPower;
    s.LineLength = length;
    s.LineLoadType = loadType;
    s.LineRL = RL;
    s.LineXL = XL;
    s.LineBalunFactor = n;
    s.LineBalunZ0 = balunZ0;
    s.LineBalunIL = balunIL;
    NoteStored(FeederEntries(s) != feederBefore);

    const double beta = gamma.imag();
    const double loss = gamma.real() * kNeperPerMetreToDbPer100m;  // dB per 100 m
    WriteImpedance(Edit_CharacteristicZ0, Zc);
    if (rlgc)
        WriteNumber(Edit_TrueVF, vf * line.beta0 / beta);
    else
        WriteText(Edit_TrueVF, FloatToText(vf));
    const double wavelengths = length * beta / kTwoPi;
    WriteNumber(Edit_TrueLengthWL, wavelengths);
    WriteNumber(Edit_TrueLengthDeg, 360.0 * wavelengths);
    WriteNumber(Edit_Att, loss / lf);
    WriteNumber(Edit_TotalAtt, loss * 0.01 * length);
    if (withheld) {
        BlankFeederLoadFigures();
        ShowNote(Label_LineNote,
                 lineWithheld_ + QStringLiteral(" The feeder shows no load resistance there, nor "
                                                "the input impedance, match or powers formed "
                                                "from it."));
        return;
    }

    // The raw load against the line's own impedance.
    const complexd ZL(RL, XL);
    WriteImpedance(Edit_LineZload, ZL);
    WriteNumber(Edit_LineAbsZload, std::abs(ZL));
    WriteNumber(Edit_LinePhaseZload, ImpedanceAngleDegrees(ZL));
    WriteMatch(Edit_LineRHOload, Edit_LineVSWRload, Edit_LineRLload, ReflectionMagnitude(ZL, Zc));

    // Transformer at the load end, then the line.
    const double k = std::pow(10.0, -balunIL / 10.0);
    const complexd ZT = Finite(complexd(RL / n + (1.0 - k) * balunZ0, XL / n));
    const complexd gammaL = Finite((ZT - Zc) / (ZT + Zc));
    const complexd gammaIn = gammaL * std::exp(-2.0 * gamma * length);
    const complexd Zin = Finite(Zc * (1.0 + gammaIn) / (1.0 - gammaIn));
    WriteImpedance(Edit_LineZin, Zin);
    WriteNumber(Edit_LineAbsZin, std::abs(Zin));
    WriteNumber(Edit_LinePhaseZin, ImpedanceAngleDegrees(Zin));
    WriteMatch(Edit_LineRHOin, Edit_LineVSWRin, Edit_LineRLin, ReflectionMagnitude(Zin, Zc));

    Blank({Edit_LineLoss, Edit_LineBalunLoss, Edit_TotalFeederLoss, Edit_LineRadiatedPower,
           Edit_LineAntennaLoss, Edit_LineAntennaEff, Edit_LineSystemLoss});

    // Powers: a unit current into ZT needs V and I at the line input.
    const complexd gl = gamma * length;
    const complexd C = std::cosh(gl);
    const complexd S = std::sinh(gl);
    const complexd V = ZT * C + Zc * S;
    const complexd I = C + ZT / Zc * S;
    // A line without attenuation (and so a real impedance) passes on all it
    // takes: the ratio of the load's power to the input's would only carry
    // the rounding of a strongly mismatched load's powers.
    const bool lossless = gamma.real() == 0.0 && Zc.imag() == 0.0;
    const double delivered = lossless ? 1.0 : Finite(ZT.real() / (V * std::conj(I)).real());
    const double powerAtEnd = delivered * inputPower;
    WriteNumber(Edit_LineLoss, std::fabs(inputPower - powerAtEnd));
    const double balunLoss = (1.0 - k) * powerAtEnd;
    WriteNumber(Edit_LineBalunLoss, balunLoss);
    WriteNumber(Edit_TotalFeederLoss, std::fabs(inputPower - powerAtEnd + balunLoss));
    const double powerAtLoad = powerAtEnd - balunLoss;
    WriteNumber(Edit_LinePowerAtLoad, powerAtLoad);

    // The antenna's share, with far-field results of discrete sources.
    if (loadType != 0 || s.FarFieldDone == 0 || s.IncidentWave != 0)
        return;
    QString why;
    const std::optional<double> efficiency = AntennaEfficiency(freqIndex, why);
    ShowNote(Label_LineNote, why);
    if (!efficiency) {
        if (!why.isEmpty())
            ShowNote(Label_LineNote, why + QStringLiteral(" The feeder shows no radiated power, "
                                                          "antenna loss or efficiency there."));
        return;
    }
    const double radiated = Finite(powerAtLoad * *efficiency);
    WriteNumber(Edit_LineRadiatedPower, radiated);
    WriteNumber(Edit_LineAntennaLoss, powerAtLoad - radiated);
    WriteNumber(Edit_LineAntennaEff, 100.0 * radiated / powerAtLoad);
    WriteNumber(Edit_LineSystemLoss, inputPower - radiated);
}
