/*
 * Defines the one shared set of globals that holds the loaded plot and gives it a start and an
 * end. InitializePlotUnit must run before a holder is dereferenced, since the pointers are null
 * until then. FinalizePlotUnit clears just the unit captions, while the holders' memory goes in
 * ReleasePlotHolders, which works independently of the start count.
 */
#include "viewers/graph/PlotState.h"

std::unique_ptr<Matrix> ComplexValues;
std::unique_ptr<Matrixd> RealValues;
std::unique_ptr<Matrix> EphiValues;
std::unique_ptr<Matrix> EthetaValues;
std::unique_ptr<Matrix> FieldComponent1;
std::unique_ptr<Matrix> FieldComponent2;
std::unique_ptr<Matrix> FieldComponent3;
std::vector<double> XValues;

QString XUnitText;
QString YUnitText;
double XUnitFactor = 0.0;
double YUnitFactor = 0.0;

std::int32_t PlotKind = 0;
std::int32_t PlotSubKind = 0;
std::int32_t PlotView = 0;
std::uint8_t XUnitIndex = 0;
std::int32_t PlotFrequencyUnit = 0;
std::int32_t PlotLengthUnit = 0;
double PlotFrequency = 0.0;
double PlotEpsR = 1.0;
double PlotMuR = 1.0;
double PlotDistance = 0.0;
double PlotPhi = 0.0;
double PlotTheta = 0.0;
std::uint8_t PlotCutFlag = 0;
double PlotFixedAngle = 0.0;
double PlotAngleStart = 0.0;
double PlotAngleStep = 0.0;
double PlotPeakDensity = 0.0;
double PlotAverageDensity = 0.0;
double PlotInputPower = 0.0;
double PlotStructureLoss = 0.0;
std::int32_t PlotFarFieldOption = 0;
std::int32_t PlotGroundType = 0;
std::int32_t PlotSlabType = 0;
std::int32_t LineAxis = 0;
double PlotCoordinate1 = 0.0;
double PlotCoordinate2 = 0.0;
double PlotCoordinate3 = 0.0;
double PlotLineStart = 0.0;
double PlotLineStep = 0.0;
double PlotLineStop = 0.0;
double PlotWaveImpedance = 0.0;
double PlotSphereArea = 0.0;

QString PlotName;
QString PlotWorkFolder;
QString PlotLastFolder;
std::uint8_t PlotLoaded = 0;
std::uint8_t PlotSaved = 1;

namespace {
// Starts not yet matched by a FinalizePlotUnit; two nested starts take it 0, 1, 2, and two ends
// bring it back to 0.
int g_initCount = 0;
}  // namespace

void InitializePlotUnit()
{
    // The test sees the count before the increment, so a nested start is counted but leaves the
    // loaded plot untouched.
    if (g_initCount++ > 0)
        return;
    // Assigning deletes a holder left from an earlier cycle, so raw pointers or references to the
    // old matrices must not be kept across this call.
    ComplexValues = std::make_unique<Matrix>();
    RealValues = std::make_unique<Matrixd>();
    EphiValues = std::make_unique<Matrix>();
    EthetaValues = std::make_unique<Matrix>();
    FieldComponent1 = std::make_unique<Matrix>();
    FieldComponent2 = std::make_unique<Matrix>();
    FieldComponent3 = std::make_unique<Matrix>();
    XValues.clear();
    XUnitText.clear();
    YUnitText.clear();
    XUnitFactor = 0.0;
    YUnitFactor = 0.0;

    // These repeat the initialisers above, so that a start after the count fell to 0 finds the
    // same state as the first; a changed default has to change in both places.
    PlotKind = 0;
    PlotSubKind = 0;
    PlotView = 0;
    XUnitIndex = 0;
    PlotFrequencyUnit = 0;
    PlotLengthUnit = 0;
    PlotFrequency = 0.0;
    PlotEpsR = 1.0;
    PlotMuR = 1.0;
    PlotDistance = 0.0;
    PlotPhi = 0.0;
    PlotTheta = 0.0;
    PlotCutFlag = 0;
    PlotFixedAngle = 0.0;
    PlotAngleStart = 0.0;
    PlotAngleStep = 0.0;
    PlotPeakDensity = 0.0;
    PlotAverageDensity = 0.0;
    PlotInputPower = 0.0;
    PlotStructureLoss = 0.0;
    PlotFarFieldOption = 0;
    PlotGroundType = 0;
    PlotSlabType = 0;
    LineAxis = 0;
    PlotCoordinate1 = 0.0;
    PlotCoordinate2 = 0.0;
    PlotCoordinate3 = 0.0;
    PlotLineStart = 0.0;
    PlotLineStep = 0.0;
    PlotLineStop = 0.0;
    PlotWaveImpedance = 0.0;
    PlotSphereArea = 0.0;

    PlotName.clear();
    PlotWorkFolder.clear();
    PlotLastFolder.clear();
    PlotLoaded = 0;
    PlotSaved = 1;
}

void FinalizePlotUnit()
{
    // Testing for 0 first keeps an unmatched end from taking the count to -1, after which two
    // nested starts would both reset the plot.
    if (g_initCount == 0 || --g_initCount > 0)
        return;
    YUnitText.clear();
    XUnitText.clear();
}

// Leaves the count alone: while it is above 0, a further InitializePlotUnit returns early and the
// holders stay null.
void ReleasePlotHolders()
{
    ComplexValues.reset();
    RealValues.reset();
    // Assigning a new vector gives up the storage, where clear() would keep the capacity.
    XValues = std::vector<double>();
    EphiValues.reset();
    EthetaValues.reset();
    FieldComponent1.reset();
    FieldComponent2.reset();
    FieldComponent3.reset();
}
