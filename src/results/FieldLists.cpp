#include "results/FieldLists.h"

#include "engine/Losses.h"
#include "engine/PowerBudget.h"
#include "files/PlotBodies.h"
#include "files/ResultFiles.h"
#include "model/Helpers.h"
#include "model/ModelContainers.h"
#include "model/TransLine.h"
#include "model/WireList.h"
#include "results/ViewerHandOver.h"
#include "settings/AppSettings.h"

#include <QStringList>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double kDegrees = 180.0 / std::numbers::pi;

QString Number(double value) { return FormatNumber(value + 0.0); }

// `text` right-aligned by leading blanks to `width` characters.
QString Pad(const char* text, int width)
{
    const QString t = QString::fromUtf8(text);
    return QString(std::max<int>(0, width - static_cast<int>(t.size())), QLatin1Char(' ')) + t;
}

QString Blanks(int count, const QString& text) { return QString(count, QLatin1Char(' ')) + text; }

double PhaseDegrees(complexd z)
{
    if (z.real() == 0.0 && z.imag() == 0.0)
        return 0.0;
    return std::atan2(z.imag(), z.real()) * kDegrees;
}

// Real, imaginary part, magnitude and phase of `z` into four cells from `column`.
void SetComplex(ResultTable& table, int column, int row, complexd z)
{
    table.SetCell(column, row, Number(z.real()));
    table.SetCell(column + 1, row, Number(z.imag()));
    table.SetCell(column + 2, row, Number(std::hypot(z.real(), z.imag())));
    table.SetCell(column + 3, row, Number(PhaseDegrees(z)));
}

void AppendComplex(QStringList& cells, complexd z)
{
    cells << Number(z.real()) << Number(z.imag()) << Number(std::hypot(z.real(), z.imag()))
          << Number(PhaseDegrees(z));
}

int FrequencyTotal()
{
    const AppSettingsBlock& s = AppSettings;
    if (s.Frequencies.size() < s.FrequencyCount)
        throw PlotDataError("The frequency list is incomplete.");
    return s.FrequencyCount;
}

std::uint16_t FrequencyIndex(int k)
{
    if (k < 0 || k >= FrequencyTotal())
        throw PlotDataError("The chosen frequency is not one of the run.");
    return static_cast<std::uint16_t>(k);
}

QString FrequencyText(int k)
{
    const AppSettingsBlock& s = AppSettings;
    return FloatToText(s.Frequencies[static_cast<std::size_t>(k)] * s.FrequencyUnitFactor);
}

// The far-field values of one direction from column `first` on.
void SetFarFieldValues(ResultTable& table, int first, int row, complexd eTheta, complexd ePhi)
{
    const double total = std::sqrt(std::norm(eTheta) + std::norm(ePhi));
    const Polarisation p = PolarisationOf(eTheta, ePhi);
    table.SetCell(first, row, Number(total));
    SetComplex(table, first + 1, row, eTheta);
    SetComplex(table, first + 5, row, ePhi);
    SetComplex(table, first + 9, row, p.right);
    SetComplex(table, first + 13, row, p.left);
    table.SetCell(first + 17, row, Number(p.axialRatio));
    table.SetCell(first + 18, row, Number(p.axialRatioDb));
}

struct Heading {
    const char* title;
    int titleWidth;
    const char* unit;
    int unitWidth;
};

void SetHeadings(ResultTable& table, int first, std::initializer_list<Heading> headings)
{
    int column = first;
    for (const Heading& h : headings) {
        table.SetTitle(column, Pad(h.title, h.titleWidth));
        table.SetUnit(column, Pad(h.unit, h.unitWidth));
        ++column;
    }
}

// The three far-field files read record by record.
class FarFieldRecords {
public:
    FarFieldRecords()
        : phiCount_(FarFieldPhiCount()), thetaCount_(FarFieldThetaCount()),
          ePhiFile_(OpenResultFile(ResultFileName::Ephi)),
          eThetaFile_(OpenResultFile(ResultFileName::Etheta)),
          poyntingFile_(OpenResultFile(ResultFileName::Poynting))
    {
        if (phiCount_ == 0 || thetaCount_ == 0)
            throw PlotDataError("The far-field grid of the settings holds no direction.");
        RequireComplexGrid(ePhiFile_, "E-phi far-field", phiCount_, thetaCount_);
        RequireComplexGrid(eThetaFile_, "E-theta far-field", phiCount_, thetaCount_);
        ePhi_.resize(std::size_t{phiCount_} * thetaCount_);
        eTheta_.resize(ePhi_.size());
    }

    // Reads record k and returns the factor that brings it to the input
    // power (1 without scaling or with Pin 0).
    double Read(std::uint16_t k)
    {
        platform::BinaryReader ePhiIn(ePhiFile_);
        platform::BinaryReader eThetaIn(eThetaFile_);
        platform::BinaryReader poyntingIn(poyntingFile_);
        if (!ReadComplexRecord(ePhiIn, k, phiCount_, thetaCount_, ePhi_))
            ThrowRecordRefused("E-phi far-field", k);
        if (!ReadComplexRecord(eThetaIn, k, phiCount_, thetaCount_, eTheta_))
            ThrowRecordRefused("E-theta far-field", k);
        PowerRecord p;
        if (!ReadPowerRecord(poyntingIn, k, p))
            ThrowRecordRefused("far-field power", k);
        return InputPowerScalingOn() ? InputPowerScale(p.InputPower) : 1.0;
    }

    complexd EPhi(int p, int t) const { return ePhi_[Index(p, t)]; }
    complexd ETheta(int p, int t) const { return eTheta_[Index(p, t)]; }
    std::uint16_t PhiCount() const { return phiCount_; }
    std::uint16_t ThetaCount() const { return thetaCount_; }

private:
    std::size_t Index(int p, int t) const
    {
        if (p < 0 || p >= phiCount_ || t < 0 || t >= thetaCount_)
            throw PlotDataError("The chosen direction is not one of the far-field grid.");
        return static_cast<std::size_t>(p) * thetaCount_ + static_cast<std::size_t>(t);
    }

    std::uint16_t phiCount_;
    std::uint16_t thetaCount_;
    std::vector<complexd> ePhi_;
    std::vector<complexd> eTheta_;
    std::ifstream ePhiFile_;
    std::ifstream eThetaFile_;
    std::ifstream poyntingFile_;
};

// ---- Near field ----

const char* ComponentName(bool magnetic, int coords, int component)
{
    static const char* const kE[3][3] = {
        {"Ex", "Ey", "Ez"}, {"Er", "E-phi", "Ez"}, {"Er", "E-theta", "E-phi"}};
    static const char* const kH[3][3] = {
        {"Hx", "Hy", "Hz"}, {"Hr", "H-phi", "Hz"}, {"Hr", "H-theta", "H-phi"}};
    return (magnetic ? kH : kE)[coords][component];
}

int Coords() { return std::clamp(AppSettings.NearFieldCoords, 0, 2); }

// One near-field record with its input-power factor applied.
struct NearFieldGrids {
    std::uint16_t nx = 0;
    std::uint16_t ny = 0;
    std::uint16_t nz = 0;
    std::vector<complexd> c1;
    std::vector<complexd> c2;
    std::vector<complexd> c3;

    std::size_t Index(int i, int j, int k) const
    {
        return (static_cast<std::size_t>(i) * ny + static_cast<std::size_t>(j)) * nz +
               static_cast<std::size_t>(k);
    }
};

double CurrentsInputPowerScale(platform::BinaryReader& in, std::vector<complexd>& currents,
                               std::uint16_t k)
{
    if (!ReadComplexRecord(in, k, static_cast<std::uint16_t>(currents.size()), 1, currents))
        ThrowRecordRefused("currents", k);
    const auto ports = ModelTransLineList->PortUnknowns;
    double inputPower = 0.0;
    double loss = 0.0;
    PowerBudget(*ModelWireList, static_cast<std::uint16_t>(currents.size() - ports),
                currents.data(), AppSettings.Frequencies[k], inputPower, loss);
    return InputPowerScale(inputPower);
}

// Reads near-field records and, with scaling, the currents of the same
// frequency.
class NearFieldRecords {
public:
    explicit NearFieldRecords(bool magnetic)
        : file_(OpenResultFile(magnetic ? ResultFileName::Hfield : ResultFileName::Efield)),
          magnetic_(magnetic)
    {
        const AppSettingsBlock& s = AppSettings;
        grids_.nx = s.NearXCount;
        grids_.ny = s.NearYCount;
        grids_.nz = s.NearZCount;
        const std::size_t n = std::size_t{grids_.nx} * grids_.ny * grids_.nz;
        if (n == 0)
            throw PlotDataError("The near-field grid of the settings holds no point.");
        RequireFieldGrid(file_, magnetic ? "near H-field" : "near E-field", grids_.nx, grids_.ny,
                         grids_.nz);
        grids_.c1.resize(n);
        grids_.c2.resize(n);
        grids_.c3.resize(n);
        if (InputPowerScalingOn()) {
            currents_.resize(ResultUnknownCount(*ModelWireList, *ModelConnectList,
                                                *ModelGNDConnectList, *ModelTransLineList));
            currentFile_ = OpenResultFile(ResultFileName::Current);
        }
    }

    const NearFieldGrids& Read(std::uint16_t k)
    {
        platform::BinaryReader in(file_);
        if (!ReadFieldGridRecord(in, k, grids_.nx, grids_.ny, grids_.nz, grids_.c1, grids_.c2,
                                 grids_.c3))
            ThrowRecordRefused(magnetic_ ? "near H-field" : "near E-field", k);
        if (currentFile_.is_open()) {
            platform::BinaryReader currentIn(currentFile_);
            const double factor = CurrentsInputPowerScale(currentIn, currents_, k);
            if (factor != 1.0)
                for (std::vector<complexd>* grid : {&grids_.c1, &grids_.c2, &grids_.c3})
                    for (complexd& v : *grid)
                        v *= factor;
        }
        return grids_;
    }

private:
    std::ifstream file_;
    std::ifstream currentFile_;
    std::vector<complexd> currents_;
    NearFieldGrids grids_;
    bool magnetic_;
};

QString FieldUnit(bool magnetic)
{
    return magnetic ? QStringLiteral("A/m") : QStringLiteral("V/m");
}

// Title and unit cells of the near-field pattern; `exported` gives every
// field title 21 characters (the list keeps the spherical "Real (E-phi)" at 20).
void PatternHeadings(bool magnetic, bool exported, QStringList& titles, QStringList& units)
{
    const AppSettingsBlock& s = AppSettings;
    const int coords = Coords();
    const QString length = QString::fromLatin1(s.LengthUnitText);
    titles << QStringLiteral("    No.") << Pad("X", 20) << Pad("Y", 20) << Pad("Z", 20)
           << Pad(magnetic ? "H-total" : "E-total", 21);
    units << QStringLiteral("     ---") << Blanks(19, length) << Blanks(19, length)
          << Blanks(19, length) << Blanks(16, FieldUnit(magnetic));
    static const char* const kParts[4] = {"Real", "Imag", "Abs", "Phase"};
    for (int c = 0; c < 3; ++c)
        for (int p = 0; p < 4; ++p) {
            const QString title = QString::fromLatin1(kParts[p]) + QStringLiteral(" (") +
                                  QString::fromLatin1(ComponentName(magnetic, coords, c)) +
                                  QStringLiteral(")");
            const bool narrow = !exported && coords == 2 && c == 2 && p == 0;
            titles << Pad(title.toLatin1().constData(), narrow ? 20 : 21);
            units << Blanks(16, p == 3 ? QStringLiteral("deg") : FieldUnit(magnetic));
        }
}

// The Cartesian coordinates (metres) of grid point (i, j, k).
struct PointPlace {
    double x;
    double y;
    double z;
};

PointPlace PlaceOf(int i, int j, int k)
{
    const AppSettingsBlock& s = AppSettings;
    const double x0 = s.NearFieldOrigin[0];
    const double y0 = s.NearFieldOrigin[1];
    const double z0 = s.NearFieldOrigin[2];
    switch (Coords()) {
    case 1: {
        const double r = i * s.NearXStep + s.NearXStart;
        const double phi = j * s.NearYStep + s.NearYStart;
        return {r * std::cos(phi) + x0, r * std::sin(phi) + y0,
                k * s.NearZStep + (s.NearZStart + z0)};
    }
    case 2: {
        const double r = i * s.NearXStep + s.NearXStart;
        const double theta = j * s.NearYStep + s.NearYStart;
        const double phi = k * s.NearZStep + s.NearZStart;
        return {r * std::cos(phi) * std::sin(theta) + x0, r * std::sin(phi) * std::sin(theta) + y0,
                r * std::cos(theta) + z0};
    }
    default:
        return {i * s.NearXStep + (s.NearXStart + x0), j * s.NearYStep + (s.NearYStart + y0),
                k * s.NearZStep + (s.NearZStart + z0)};
    }
}

// The cells of the row of point (i, j, k).
void PointCells(const NearFieldGrids& g, int i, int j, int k, QStringList& cells)
{
    const double factor = AppSettings.LengthUnitFactor;
    const std::size_t n = g.Index(i, j, k);
    const PointPlace place = PlaceOf(i, j, k);
    const complexd c1 = g.c1[n];
    const complexd c2 = g.c2[n];
    const complexd c3 = g.c3[n];
    cells.clear();
    cells << QString::number(n + 1) << Number(place.x * factor) << Number(place.y * factor)
          << Number(place.z * factor)
          << Number(std::sqrt(std::norm(c1) + std::norm(c2) + std::norm(c3)));
    AppendComplex(cells, c1);
    AppendComplex(cells, c2);
    AppendComplex(cells, c3);
}

}  // namespace

Polarisation PolarisationOf(complexd eTheta, complexd ePhi)
{
    Polarisation p;
    const complexd jEPhi(-ePhi.imag(), ePhi.real());
    p.right = (eTheta + jEPhi) * kCircularFactor;
    p.left = (eTheta - jEPhi) * kCircularFactor;
    const double right = std::abs(p.right);
    const double left = std::abs(p.left);
    const double sum = right + left;
    p.axialRatio = sum == 0.0 ? 0.0 : (right - left) / sum;
    p.axialRatioDb = p.axialRatio == 0.0 ? -100.0 : 20.0 * std::log10(std::abs(p.axialRatio));
    return p;
}

CaptionedTable FarFieldSpectrumList(int thetaIndex, int phiIndex)
{
    const AppSettingsBlock& s = AppSettings;
    const int count = FrequencyTotal();
    FarFieldRecords records;
    CaptionedTable list;
    list.caption = QString::asprintf("Far-Field at Theta = %G deg, Phi = %G deg",
                                     (s.ThetaStart + thetaIndex * s.ThetaStep) * kDegrees,
                                     (s.PhiStart + phiIndex * s.PhiStep) * kDegrees) +
                   QString::asprintf("  (Distance = %G ", s.FarFieldDistance * s.LengthUnitFactor) +
                   QString::fromLatin1(s.LengthUnitText) + QStringLiteral(")");
    ResultTable& table = list.table;
    table.SetSize(21, count);
    SetHeadings(table, 0,
                {{"No.", 7, "---", 7},
                 {"Frequency", 20, "", 0},
                 {"E-total", 21, "V/m", 19},
                 {"Real (E-theta)", 21, "V/m", 19},
                 {"Imag (E-theta)", 21, "V/m", 19},
                 {"Abs (E-theta)", 21, "V/m", 19},
                 {"Phase (E-theta)", 21, "deg", 19},
                 {"Real (E-phi)", 20, "V/m", 19},
                 {"Imag (E-phi)", 21, "V/m", 19},
                 {"Abs (E-phi)", 21, "V/m", 19},
                 {"Phase (E-phi)", 21, "deg", 19},
                 {"Real (E-right)", 21, "V/m", 19},
                 {"Imag (E-right)", 21, "V/m", 19},
                 {"Abs (E-right)", 21, "V/m", 19},
                 {"Phase (E-right)", 21, "deg", 19},
                 {"Real (E-left)", 22, "V/m", 19},
                 {"Imag (E-left)", 23, "V/m", 19},
                 {"Abs (E-left)", 23, "V/m", 19},
                 {"Phase (E-left)", 23, "deg", 19},
                 {"Axial Ratio", 23, "---", 20},
                 {"Axial Ratio", 23, "dB", 19}});
    table.SetUnit(1, Blanks(16, QString::fromLatin1(s.FrequencyUnitText)));
    for (int f = 0; f < count; ++f) {
        const int row = f + ResultTable::FirstValueRow;
        const double factor = records.Read(static_cast<std::uint16_t>(f));
        table.SetCell(0, row, QString::number(f + 1));
        table.SetCell(1, row, FrequencyText(f));
        SetFarFieldValues(table, 2, row, records.ETheta(phiIndex, thetaIndex) * factor,
                          records.EPhi(phiIndex, thetaIndex) * factor);
    }
    return list;
}

CaptionedTable FarFieldPatternList(int k)
{
    const AppSettingsBlock& s = AppSettings;
    const std::uint16_t index = FrequencyIndex(k);
    FarFieldRecords records;
    const double factor = records.Read(index);
    CaptionedTable list;
    list.caption =
        QString::asprintf("Far-Field at %G ", s.Frequencies[index] * s.FrequencyUnitFactor) +
        QString::fromLatin1(s.FrequencyUnitText);
    ResultTable& table = list.table;
    const int thetaCount = records.ThetaCount();
    table.SetSize(22, records.PhiCount() * thetaCount);
    SetHeadings(table, 0,
                {{"No.", 7, "---", 8},
                 {"Theta", 20, "deg", 19},
                 {"Phi", 19, "deg", 19},
                 {"E-total", 21, "V/m", 19},
                 {"Real (E-theta)", 22, "V/m", 19},
                 {"Imag (E-theta)", 22, "V/m", 19},
                 {"Abs (E-theta)", 22, "V/m", 19},
                 {"Phase (E-theta)", 22, "deg", 19},
                 {"Real (E-phi)", 21, "V/m", 19},
                 {"Imag (E-phi)", 21, "V/m", 19},
                 {"Abs (E-phi)", 22, "V/m", 19},
                 {"Phase (E-phi)", 22, "deg", 19},
                 {"Real (E-right)", 23, "V/m", 19},
                 {"Imag (E-right)", 23, "V/m", 19},
                 {"Abs (E-right)", 23, "V/m", 19},
                 {"Phase (E-right)", 23, "deg", 19},
                 {"Real (E-left)", 23, "V/m", 19},
                 {"Imag (E-left)", 23, "V/m", 19},
                 {"Abs (E-left)", 23, "V/m", 19},
                 {"Phase (E-left)", 23, "deg", 19},
                 {"Axial Ratio", 23, "---", 20},
                 {"Axial Ratio", 23, "dB", 19}});
    for (int p = 0; p < records.PhiCount(); ++p) {
        const QString phi = Number((s.PhiStart + p * s.PhiStep) * kDegrees);
        for (int t = 0; t < thetaCount; ++t) {
            const int n = p * thetaCount + t;
            const int row = n + ResultTable::FirstValueRow;
            table.SetCell(0, row, QString::number(n + 1));
            table.SetCell(1, row, Number((s.ThetaStart + t * s.ThetaStep) * kDegrees));
            table.SetCell(2, row, phi);
            SetFarFieldValues(table, 3, row, records.ETheta(p, t) * factor,
                              records.EPhi(p, t) * factor);
        }
    }
    return list;
}

std::int32_t NearFieldSpectrumKind(bool magnetic)
{
    return (magnetic ? GraphPlotKind::NearFieldSweepH : GraphPlotKind::NearFieldSweepE) +
           2 * Coords();
}

CaptionedTable NearFieldSpectrumList(bool magnetic, int ix, int iy, int iz)
{
    const AppSettingsBlock& s = AppSettings;
    const int count = FrequencyTotal();
    if (ix < 0 || ix >= s.NearXCount || iy < 0 || iy >= s.NearYCount || iz < 0 ||
        iz >= s.NearZCount)
        throw PlotDataError("The chosen point is not one of the near-field grid.");
    const int coords = Coords();
    const QString field =
        magnetic ? QStringLiteral("Near H-Field at ") : QStringLiteral("Near E-Field at ");
    const QString length = QString::fromLatin1(s.LengthUnitText);
    const double lf = s.LengthUnitFactor;
    const double x0 = s.NearFieldOrigin[0];
    const double y0 = s.NearFieldOrigin[1];
    const double z0 = s.NearFieldOrigin[2];
    const double a = s.NearXStart + ix * s.NearXStep;
    const double b = s.NearYStart + iy * s.NearYStep;
    const double c = s.NearZStart + iz * s.NearZStep;
    CaptionedTable list;
    if (coords == 0)
        list.caption = field +
                       QString::asprintf("(X, Y, Z) = (%G, %G, %G)", (x0 + a) * lf, (y0 + b) * lf,
                                         (z0 + c) * lf) +
                       QStringLiteral(" [") + length + QStringLiteral("]");
    else if (coords == 1)
        list.caption = field + QString::asprintf("(R, Phi, Z) = (%G ", a * lf) + length +
                       QString::asprintf(", %G deg, ", b * kDegrees) +
                       QString::asprintf("%G ", (z0 + c) * lf) + length + QStringLiteral(")");
    else
        list.caption = field + QString::asprintf("(R, Theta, Phi) = (%G ", a * lf) + length +
                       QStringLiteral(", ") +
                       QString::asprintf("%G deg, %G deg)", b * kDegrees, c * kDegrees);

    ResultTable& table = list.table;
    table.SetSize(15, count);
    table.SetTitle(0, QStringLiteral("    No."));
    table.SetUnit(0, QStringLiteral("    ---"));
    table.SetTitle(1, Blanks(11, QStringLiteral("Frequency")));
    table.SetUnit(1, Blanks(16, QString::fromLatin1(s.FrequencyUnitText)));
    table.SetTitle(2, Blanks(14, magnetic ? QStringLiteral("H-total") : QStringLiteral("E-total")));
    table.SetUnit(2, Blanks(16, FieldUnit(magnetic)));
    static const char* const kParts[4] = {"Real", "Imag", "Abs", "Phase"};
    static const int kLead[4] = {12, 12, 13, 11};
    for (int comp = 0; comp < 3; ++comp)
        for (int p = 0; p < 4; ++p) {
            const int column = 3 + 4 * comp + p;
            table.SetTitle(
                column,
                Blanks(kLead[p], QString::fromLatin1(kParts[p]) + QStringLiteral(" (") +
                                     QString::fromLatin1(ComponentName(magnetic, coords, comp)) +
                                     QStringLiteral(")")));
            table.SetUnit(column, Blanks(16, p == 3 ? QStringLiteral("deg") : FieldUnit(magnetic)));
        }

    NearFieldRecords records(magnetic);
    for (int f = 0; f < count; ++f) {
        const int row = f + ResultTable::FirstValueRow;
        const NearFieldGrids& g = records.Read(static_cast<std::uint16_t>(f));
        const std::size_t n = g.Index(ix, iy, iz);
        table.SetCell(0, row, QString::number(f + 1));
        table.SetCell(1, row, FrequencyText(f));
        table.SetCell(
            2, row,
            Number(std::sqrt(std::norm(g.c1[n]) + std::norm(g.c2[n]) + std::norm(g.c3[n]))));
        SetComplex(table, 3, row, g.c1[n]);
        SetComplex(table, 7, row, g.c2[n]);
        SetComplex(table, 11, row, g.c3[n]);
    }
    return list;
}

CaptionedTable NearFieldPatternList(bool magnetic, int k)
{
    const AppSettingsBlock& s = AppSettings;
    const std::uint16_t index = FrequencyIndex(k);
    NearFieldRecords records(magnetic);
    const NearFieldGrids& g = records.Read(index);
    CaptionedTable list;
    list.caption =
        (magnetic ? QStringLiteral("Near H-Field at ") : QStringLiteral("Near E-Field at ")) +
        QString::asprintf("%G ", s.Frequencies[index] * s.FrequencyUnitFactor) +
        QString::fromLatin1(s.FrequencyUnitText);
    ResultTable& table = list.table;
    table.SetSize(17, static_cast<int>(g.c1.size()));
    QStringList titles;
    QStringList units;
    PatternHeadings(magnetic, false, titles, units);
    for (int c = 0; c < 17; ++c) {
        table.SetTitle(c, titles[c]);
        table.SetUnit(c, units[c]);
    }
    QStringList cells;
    for (int i = 0; i < g.nx; ++i)
        for (int j = 0; j < g.ny; ++j)
            for (int kk = 0; kk < g.nz; ++kk) {
                PointCells(g, i, j, kk, cells);
                const int row = static_cast<int>(g.Index(i, j, kk)) + ResultTable::FirstValueRow;
                for (int c = 0; c < 17; ++c)
                    table.SetCell(c, row, cells[c]);
            }
    return list;
}

void StreamNearFieldPattern(bool magnetic, int k,
                            const std::function<void(const QStringList&)>& line)
{
    const std::uint16_t index = FrequencyIndex(k);
    NearFieldRecords records(magnetic);
    const NearFieldGrids& g = records.Read(index);
    QStringList titles;
    QStringList units;
    PatternHeadings(magnetic, true, titles, units);
    line(titles);
    line(units);
    QStringList cells;
    if (Coords() == 0) {
        for (int i = 0; i < g.nx; ++i)
            for (int j = 0; j < g.ny; ++j)
                for (int kk = 0; kk < g.nz; ++kk) {
                    PointCells(g, i, j, kk, cells);
                    line(cells);
                }
        return;
    }
    for (int kk = 0; kk < g.nz; ++kk)
        for (int j = 0; j < g.ny; ++j)
            for (int i = 0; i < g.nx; ++i) {
                PointCells(g, i, j, kk, cells);
                line(cells);
            }
}
