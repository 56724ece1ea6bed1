/*
 * Builds the far-field and near-field result tables as text. A spectrum list follows one direction
 * or grid point over the frequencies of the run, and a pattern list shows the whole grid at one
 * frequency. Two record readers load one frequency at a time and supply the factor that brings it
 * to the set input power. Where there is no factor, a spectrum list leaves the values blank and
 * adds a note, while a pattern throws. Pattern grids are moved into row objects that format cells
 * on request from settings copied at their creation, so a record must be read before it is taken.
 */
#include "results/FieldLists.h"

#include "engine/Losses.h"
#include "files/PlotBodies.h"
#include "files/ResultFiles.h"
#include "model/Helpers.h"
#include "model/ModelContainers.h"
#include "model/TransLine.h"
#include "model/WireList.h"
#include "results/InputResolution.h"
#include "results/ResultText.h"
#include "results/ViewerHandOver.h"
#include "settings/AppSettings.h"
#include "settings/DisplayUnits.h"

#include <QStringList>

#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <vector>

namespace {

// `text` right-aligned by leading blanks to `width` characters.
QString Pad(const char* text, int width)
{
    const QString t = QString::fromUtf8(text);
    // A text longer than `width` comes back whole, because the number of blanks stops at 0. "Abs
    // (E-phi)" has 11 characters, so a width of 21 puts 10 blanks before it.
    return QString(std::max<int>(0, width - static_cast<int>(t.size())), QLatin1Char(' ')) + t;
}

// Here the count is that of the blanks and not of the whole cell, so the result grows with the
// text: 16 blanks before "V/m" end at character 19.
QString Blanks(int count, const QString& text) { return QString(count, QLatin1Char(' ')) + text; }

// Real, imaginary part, magnitude and phase of `z` into four cells from `column`.
void SetComplex(ResultTable& table, int column, int row, complexd z)
{
    table.SetCell(column, row, Number(z.real()));
    table.SetCell(column + 1, row, Number(z.imag()));
    table.SetCell(column + 2, row, Number(std::hypot(z.real(), z.imag())));
    table.SetCell(column + 3, row, Number(PhaseDegrees(z)));
}

// The number of frequencies of the run. A list shorter than its count is refused here, so callers
// may index s.Frequencies with anything below the returned number.
int FrequencyTotal()
{
    const AppSettingsBlock& s = AppSettings;
    if (s.Frequencies.size() < s.FrequencyCount)
        throw PlotDataError("The frequency list is incomplete.");
    return s.FrequencyCount;
}

std::uint16_t FrequencyIndex(int k)
{
    // The range is checked before the cast: a negative or too large k must not wrap round to the
    // number of some other record.
    if (k < 0 || k >= FrequencyTotal())
        throw PlotDataError("The chosen frequency is not one of the run.");
    return static_cast<std::uint16_t>(k);
}

// Checks no range itself; the callers take k from loops bounded by FrequencyTotal. The unit factor
// is for display only, and calculations use the stored frequency without it.
QString FrequencyText(int k)
{
    const AppSettingsBlock& s = AppSettings;
    return FloatToText(s.Frequencies[static_cast<std::size_t>(k)] * s.FrequencyUnitFactor);
}

// The far-field values of one direction from column `first` on.
void SetFarFieldValues(ResultTable& table, int first, int row, complexd eTheta, complexd ePhi)
{
    // std::norm is the squared magnitude, so the total is the root of the summed squares whatever
    // the phases: magnitudes of 3 and 4 V/m give 5 V/m.
    const double total = std::sqrt(std::norm(eTheta) + std::norm(ePhi));
    const Polarisation p = PolarisationOf(eTheta, ePhi);
    table.SetCell(first, row, Number(total));
    // Four blocks of four cells follow the total, at offsets 1, 5, 9 and 13, then the axial ratio
    // at 17 and its dB value at 18. These 19 columns must keep the order of the headings in
    // FarFieldSpectrumList.
    SetComplex(table, first + 1, row, eTheta);
    SetComplex(table, first + 5, row, ePhi);
    SetComplex(table, first + 9, row, p.right);
    SetComplex(table, first + 13, row, p.left);
    table.SetCell(first + 17, row, Number(p.axialRatio));
    table.SetCell(first + 18, row, Number(p.axialRatioDb));
}

// The heading of one column; each width is the full length to which Pad fills the text.
struct FieldHeading {
    const char* title;
    int titleWidth;
    const char* unit;
    int unitWidth;
};

void SetFieldHeadings(ResultTable& table, int first, std::initializer_list<FieldHeading> headings)
{
    // A heading's place in the braces decides its column, so one added or dropped in the middle
    // shifts every heading after it against the values.
    int column = first;
    for (const FieldHeading& h : headings) {
        table.SetTitle(column, Pad(h.title, h.titleWidth));
        table.SetUnit(column, Pad(h.unit, h.unitWidth));
        ++column;
    }
}

// The three far-field files read record by record (FarFieldResultFiles),
// with the input-power factor of each record.
class FarFieldRecords {
public:
    // Reads record k and returns the factor that brings it to the input
    // power: 1 without scaling, none where its input power is not positive
    // (0 where no source's resistance carries a digit).
    std::optional<double> Read(std::uint16_t k)
    {
        // The record is loaded first because its input power comes with it. The factor is only
        // returned, not applied: the caller multiplies the single values, or passes it on to
        // TakeScaled.
        files_.Read(k);
        if (!InputPowerScalingOn())
            return 1.0;
        return InputPowerScale(files_.Power.InputPower, AppSettings);
    }

    // The grids of the record last read, each value times `factor`; the
    // records keep nothing afterwards.
    void TakeScaled(double factor, std::vector<complexd>& eTheta, std::vector<complexd>& ePhi)
    {
        // The values are scaled in place and then moved out, which avoids a second copy of the
        // grids. EPhi and ETheta have no values to give until another Read.
        for (std::vector<complexd>* grid : {&files_.ETheta, &files_.EPhi})
            for (complexd& v : *grid)
                v = v * factor;
        eTheta = std::move(files_.ETheta);
        ePhi = std::move(files_.EPhi);
    }

    // Both accessors give the value as the file holds it, without the input-power factor.
    complexd EPhi(int p, int t) const { return files_.EPhi[Index(p, t)]; }
    complexd ETheta(int p, int t) const { return files_.ETheta[Index(p, t)]; }
    std::uint16_t PhiCount() const { return files_.PhiCount(); }
    std::uint16_t ThetaCount() const { return files_.ThetaCount(); }

private:
    std::size_t Index(int p, int t) const
    {
        // Phi and theta are checked one by one, because a bad theta could still give an index
        // inside the grid: with 37 thetas, p = 2 and t = 37 would give 111, which is p = 3 and t =
        // 0.
        if (p < 0 || p >= PhiCount() || t < 0 || t >= ThetaCount())
            throw PlotDataError("The chosen direction is not one of the far-field grid.");
        // Phi is outermost: with 37 thetas, p = 2 and t = 5 give 2 * 37 + 5 = 79.
        return static_cast<std::size_t>(p) * ThetaCount() + static_cast<std::size_t>(t);
    }

    FarFieldResultFiles files_;
};

// ---- Near field ----

const char* ComponentName(bool magnetic, int coords, int component)
{
    // The first index is the coordinate system (0 Cartesian, 1 cylindrical, 2 spherical), the
    // second the component in the order of c1, c2 and c3. Neither is checked here, so `coords` has
    // to come from Coords().
    static const char* const kE[3][3] = {
        {"Ex", "Ey", "Ez"}, {"Er", "E-phi", "Ez"}, {"Er", "E-theta", "E-phi"}};
    static const char* const kH[3][3] = {
        {"Hx", "Hy", "Hz"}, {"Hr", "H-phi", "Hz"}, {"Hr", "H-theta", "H-phi"}};
    return (magnetic ? kH : kE)[coords][component];
}

// The clamp keeps a setting outside 0 to 2 from indexing past the name tables; it is taken as the
// nearest system instead.
int Coords() { return std::clamp(AppSettings.NearFieldCoords, 0, 2); }

// One near-field record with its input-power factor applied.
struct NearFieldGrids {
    // The counts belong to the first, second and third coordinate of the system in force, so in
    // spherical coordinates they count r, theta and phi.
    std::uint16_t nx = 0;
    std::uint16_t ny = 0;
    std::uint16_t nz = 0;
    // One value per grid point in the order of Index; ComponentName tells which component each
    // vector holds.
    std::vector<complexd> c1;
    std::vector<complexd> c2;
    std::vector<complexd> c3;

    std::size_t Index(int i, int j, int k) const
    {
        // The third coordinate runs fastest. With ny = 3 and nz = 4, point (1, 2, 3) has the index
        // (1 * 3 + 2) * 4 + 3 = 23. NearFieldPatternRows::PlaceOfPoint reverses this, so the two
        // must change together.
        return (static_cast<std::size_t>(i) * ny + static_cast<std::size_t>(j)) * nz +
               static_cast<std::size_t>(k);
    }
};

std::optional<double> CurrentsInputPowerScale(platform::BinaryReader& in,
                                              std::vector<complexd>& currents, std::uint16_t k)
{
    // The size of `currents` sets how many values are read, so the caller must have sized it to
    // the number of unknowns beforehand.
    if (!ReadComplexRecord(in, k, static_cast<std::uint16_t>(currents.size()), 1, currents))
        ThrowRecordRefused("currents", k);
    // The near-field lists derive the factor from the solved currents of the same frequency, where
    // the far-field lists take the input power from the power record.
    return ResolvedPowerFactor(*ModelWireList, *ModelConnectList, *ModelGNDConnectList,
                               *ModelTransLineList, currents, AppSettings.Frequencies[k]);
}

// The factor of a list of one frequency k; throws PlotDataError with the
// reason where there is none.
double FactorOrThrow(const std::optional<double>& factor, std::uint16_t k)
{
    // The run is judged only when a factor is missing, to word the reason; a list that has its
    // factor skips that work.
    if (!factor)
        throw PlotDataError(NoScaleReason({k}, JudgeRunInputs()).toStdString());
    return *factor;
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
        // Starting the product in std::size_t matters: three 16-bit counts would otherwise be
        // multiplied as int and could overflow it.
        const std::size_t n = std::size_t{grids_.nx} * grids_.ny * grids_.nz;
        if (n == 0)
            throw PlotDataError("The near-field grid of the settings holds no point.");
        RequireFieldGrid(file_, magnetic ? "near H-field" : "near E-field", grids_.nx, grids_.ny,
                         grids_.nz);
        // The grids get their full size once and are then refilled by each Read, so a spectrum
        // list does not allocate them anew for every frequency.
        grids_.c1.resize(n);
        grids_.c2.resize(n);
        grids_.c3.resize(n);
        // The currents are opened only when scaling is on. Read later tests whether this file is
        // open, so the choice holds for the life of the reader even if the setting changes.
        if (InputPowerScalingOn()) {
            currents_.resize(ResultUnknownCount(*ModelWireList, *ModelConnectList,
                                                *ModelGNDConnectList, *ModelTransLineList));
            currentFile_ = OpenResultFile(ResultFileName::Current);
        }
    }

    // Record k with its factor applied; null where it has none (the grids
    // then hold nothing to show).
    const NearFieldGrids* Read(std::uint16_t k)
    {
        platform::BinaryReader in(file_);
        // Each read replaces the values of the record before, so the scaling further down is
        // applied once per record and does not pile up.
        if (!ReadFieldGridRecord(in, k, grids_.nx, grids_.ny, grids_.nz, grids_.c1, grids_.c2,
                                 grids_.c3))
            ThrowRecordRefused(magnetic_ ? "near H-field" : "near E-field", k);
        if (currentFile_.is_open()) {
            platform::BinaryReader currentIn(currentFile_);
            const std::optional<double> factor = CurrentsInputPowerScale(currentIn, currents_, k);
            if (!factor)
                return nullptr;
            if (*factor != 1.0)
                for (std::vector<complexd>* grid : {&grids_.c1, &grids_.c2, &grids_.c3})
                    for (complexd& v : *grid)
                        v *= *factor;
        }
        // The pointer leads to the reader's own grids; the next Read overwrites what it shows, so
        // callers use the values before reading on.
        return &grids_;
    }

    // Record k, the grids handed over (the records keep none of them);
    // throws PlotDataError with the reason where it has no factor.
    NearFieldGrids Take(std::uint16_t k)
    {
        // Given an empty optional, FactorOrThrow does not return, so the grids are handed over
        // only when they carry their factor.
        if (Read(k) == nullptr)
            FactorOrThrow(std::nullopt, k);
        // The move leaves the three vectors empty, so Take is the last call on a reader: a further
        // Read would find no room for its values.
        return std::move(grids_);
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
    // The place is headed X, Y and Z in every coordinate system, because PointGrid::PlaceOf
    // converts each point to Cartesian coordinates.
    titles << QStringLiteral("    No.") << Pad("X", 20) << Pad("Y", 20) << Pad("Z", 20)
           << Pad(magnetic ? "H-total" : "E-total", 21);
    units << QStringLiteral("     ---") << Blanks(19, length) << Blanks(19, length)
          << Blanks(19, length) << Blanks(16, FieldUnit(magnetic));
    static const char* const kParts[4] = {"Real", "Imag", "Abs", "Phase"};
    // Components outside and parts inside give the columns 5 to 16 in the order in which
    // NearFieldPatternRows::FieldValue takes a column number apart.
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

// What the near-field pattern rows read of the settings, taken when the
// list is made.
struct PointGrid {
    // The initialisers read the settings when the object is made. Cells are formatted later, on
    // request, and must still belong to the grid that was read, not to settings changed since. The
    // x, y and z steps stand for the first, second and third coordinate of the system, whatever it
    // is.
    int coords = Coords();
    double x0 = AppSettings.NearFieldOrigin[0];
    double y0 = AppSettings.NearFieldOrigin[1];
    double z0 = AppSettings.NearFieldOrigin[2];
    double xStart = AppSettings.NearXStart;
    double xStep = AppSettings.NearXStep;
    double yStart = AppSettings.NearYStart;
    double yStep = AppSettings.NearYStep;
    double zStart = AppSettings.NearZStart;
    double zStep = AppSettings.NearZStep;
    double lengthFactor = AppSettings.LengthUnitFactor;

    PointPlace PlaceOf(int i, int j, int k) const
    {
        // The coordinates are r, phi, z in system 1 and r, theta, phi in system 2, with the angles
        // in radians. The origin is added after the conversion, since it is a Cartesian offset.
        switch (coords) {
        case 1: {
            const double r = i * xStep + xStart;
            const double phi = j * yStep + yStart;
            return {r * std::cos(phi) + x0, r * std::sin(phi) + y0, k * zStep + (zStart + z0)};
        }
        case 2: {
            const double r = i * xStep + xStart;
            const double theta = j * yStep + yStart;
            const double phi = k * zStep + zStart;
            // With r = 2, theta = 90 degrees, phi = 0 and the origin at (1, 0, 0), the point lies
            // at x = 3 and y = 0, with z at 0 but for rounding.
            return {r * std::cos(phi) * std::sin(theta) + x0,
                    r * std::sin(phi) * std::sin(theta) + y0, r * std::cos(theta) + z0};
        }
        default:
            return {i * xStep + (xStart + x0), j * yStep + (yStart + y0),
                    k * zStep + (zStart + z0)};
        }
    }
};

// The number texts as the lists write them, with the digits and decimal
// symbol of the moment the list was made.
class NumberFormat {
public:
    // Adding 0.0 turns a negative zero into a positive one, so a zero does not reach FormatNumber
    // with a minus sign; other values are unchanged.
    QString operator()(double value) const { return FormatNumber(value + 0.0, digits_, symbol_); }

private:
    int digits_ = AppSettings.SignificantDigits;
    QString symbol_ = DecimalSymbol();
};

// Real part, imaginary part, magnitude and phase of z: part 0 to 3.
double ComplexPart(complexd z, int part)
{
    switch (part) {
    case 0:
        return z.real();
    case 1:
        return z.imag();
    case 2:
        return std::hypot(z.real(), z.imag());
    default:
        return PhaseDegrees(z);
    }
}

// The rows of the near-field pattern, one per grid point in point order:
// number, place, total and the four parts of each component.
class NearFieldPatternRows : public ResultRows {
public:
    // Number, three coordinates, the total, and four parts of each of three components: 1 + 3 + 1
    // + 12.
    static constexpr int kColumns = 17;

    explicit NearFieldPatternRows(NearFieldGrids grids) : g_(std::move(grids)) {}

    QString Cell(int column, int valueRow) const override
    {
        // Value rows count from 0 without the heading rows, so the row is the point index itself
        // and the number shown is one more.
        const std::size_t n = static_cast<std::size_t>(valueRow);
        if (column == 0)
            return QString::number(n + 1);
        if (column <= 3) {
            const PointPlace place = PlaceOfPoint(n);
            const double coordinate = column == 1 ? place.x : column == 2 ? place.y : place.z;
            return number_(coordinate * grid_.lengthFactor);
        }
        return number_(FieldValue(column, n));
    }

    // The cells of the row of point (i, j, k).
    void Row(int i, int j, int k, QStringList& cells) const
    {
        // The number comes from the point's place in the grid and not from the order of the calls,
        // so a row keeps the same number here as in Cell whatever order the points are asked for.
        const std::size_t n = g_.Index(i, j, k);
        const PointPlace place = grid_.PlaceOf(i, j, k);
        const double factor = grid_.lengthFactor;
        cells.clear();
        cells << QString::number(n + 1) << number_(place.x * factor) << number_(place.y * factor)
              << number_(place.z * factor);
        for (int column = 4; column < kColumns; ++column)
            cells << number_(FieldValue(column, n));
    }

    const NearFieldGrids& Grids() const { return g_; }

private:
    PointPlace PlaceOfPoint(std::size_t n) const
    {
        // Takes the index apart again: with ny = 3 and nz = 4, n = 23 gives perI = 12, i = 1, j =
        // 11 / 4 = 2 and k = 3. The divisors are not 0, since NearFieldRecords refuses a grid
        // without points.
        const std::size_t perI = std::size_t{g_.ny} * g_.nz;
        const auto i = static_cast<int>(n / perI);
        const auto j = static_cast<int>(n % perI / g_.nz);
        const auto k = static_cast<int>(n % g_.nz);
        return grid_.PlaceOf(i, j, k);
    }

    // Column 4 (the total) and the component columns from 5 on.
    double FieldValue(int column, std::size_t n) const
    {
        const complexd c1 = g_.c1[n];
        const complexd c2 = g_.c2[n];
        const complexd c3 = g_.c3[n];
        if (column == 4)
            return std::sqrt(std::norm(c1) + std::norm(c2) + std::norm(c3));
        // Column 14, for example, is 9 past the first component column: 9 / 4 = 2 picks c3 and 9 %
        // 4 = 1 its imaginary part.
        const int component = (column - 5) / 4;
        return ComplexPart(component == 0 ? c1 : component == 1 ? c2 : c3, (column - 5) % 4);
    }

    NearFieldGrids g_;
    PointGrid grid_;
    NumberFormat number_;
};

// The rows of the far-field pattern, phi outermost: number, theta, phi and
// the far-field values of the direction.
class FarFieldPatternRows : public ResultRows {
public:
    FarFieldPatternRows(int thetaCount, std::vector<complexd> eTheta, std::vector<complexd> ePhi)
        : thetaCount_(thetaCount), eTheta_(std::move(eTheta)), ePhi_(std::move(ePhi))
    {}

    QString Cell(int column, int valueRow) const override
    {
        // The reverse of the phi-outermost index: with 37 thetas, value row 79 is phi 2 and theta
        // 5.
        const int p = valueRow / thetaCount_;
        const int t = valueRow % thetaCount_;
        switch (column) {
        case 0:
            return QString::number(valueRow + 1);
        case 1:
            // The grid's start and step are in radians; only the text is in degrees.
            return number_((thetaStart_ + t * thetaStep_) * kDegreesPerRadian);
        case 2:
            return number_((phiStart_ + p * phiStep_) * kDegreesPerRadian);
        default:
            break;
        }
        const std::size_t n = static_cast<std::size_t>(valueRow);
        const complexd eTheta = eTheta_[n];
        const complexd ePhi = ePhi_[n];
        // Counted from the total on, the values are 0 for the total, 1 to 4 for E-theta, 5 to 8
        // for E-phi, 9 to 12 for right, 13 to 16 for left, then the axial ratio and its dB value.
        // Column 15 gives 12, and (12 - 1) % 4 = 3 is the phase of the right-hand part.
        const int value = column - 3;
        if (value == 0)
            return number_(std::sqrt(std::norm(eTheta) + std::norm(ePhi)));
        if (value <= 8)
            return number_(ComplexPart(value <= 4 ? eTheta : ePhi, (value - 1) % 4));
        // The circular parts are worked out anew for each cell that needs them and not stored,
        // which keeps the memory of a large pattern to its two grids.
        const Polarisation pol = PolarisationOf(eTheta, ePhi);
        if (value <= 16)
            return number_(ComplexPart(value <= 12 ? pol.right : pol.left, (value - 1) % 4));
        return number_(value == 17 ? pol.axialRatio : pol.axialRatioDb);
    }

private:
    // Has to be the theta count of the grids handed over, because Cell splits the row number by
    // it.
    int thetaCount_;
    double thetaStart_ = AppSettings.ThetaStart;
    double thetaStep_ = AppSettings.ThetaStep;
    double phiStart_ = AppSettings.PhiStart;
    double phiStep_ = AppSettings.PhiStep;
    std::vector<complexd> eTheta_;  // by direction, phi outermost
    std::vector<complexd> ePhi_;
    NumberFormat number_;
};

}  // namespace

Polarisation PolarisationOf(complexd eTheta, complexd ePhi)
{
    Polarisation p;
    // This is j times E-phi: j (a + jb) = -b + ja.
    const complexd jEPhi(-ePhi.imag(), ePhi.real());
    p.right = (eTheta + jEPhi) * kCircularFactor;
    p.left = (eTheta - jEPhi) * kCircularFactor;
    const double right = std::abs(p.right);
    const double left = std::abs(p.left);
    const double sum = right + left;
    // The sign tells the sense: positive where the right-hand part is larger, negative where the
    // left-hand one is. With E-theta = 1 and E-phi = -j the left part vanishes and the ratio is 1;
    // with E-phi = 0 both parts are equal and it is 0. A vanishing field gets 0 instead of 0 / 0.
    p.axialRatio = sum == 0.0 ? 0.0 : (right - left) / sum;
    // A ratio of 0 has no finite logarithm, so -100 dB is written for it. The magnitude is taken
    // first, so the sense of rotation shows only in the plain ratio.
    p.axialRatioDb = p.axialRatio == 0.0 ? -100.0 : 20.0 * std::log10(std::abs(p.axialRatio));
    return p;
}

CaptionedTable FarFieldSpectrumList(int thetaIndex, int phiIndex)
{
    // Reads every frequency's record in turn and picks one direction from each. The direction is
    // checked where its values are fetched, in FarFieldRecords::Index.
    const AppSettingsBlock& s = AppSettings;
    const int count = FrequencyTotal();
    FarFieldRecords records;
    CaptionedTable list;
    list.caption = QString::asprintf("Far-Field at Theta = %G deg, Phi = %G deg",
                                     (s.ThetaStart + thetaIndex * s.ThetaStep) * kDegreesPerRadian,
                                     (s.PhiStart + phiIndex * s.PhiStep) * kDegreesPerRadian) +
                   QString::asprintf("  (Distance = %G ", s.FarFieldDistance * s.LengthUnitFactor) +
                   QString::fromLatin1(s.LengthUnitText) + QStringLiteral(")");
    ResultTable& table = list.table;
    table.SetSize(21, count);
    SetFieldHeadings(table, 0,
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
    // The unit of the frequency column comes from the settings, so it is set after the headings,
    // which would otherwise overwrite it with their empty text.
    table.SetUnit(1, Blanks(16, QString::fromLatin1(s.FrequencyUnitText)));
    std::vector<std::size_t> leftOut;
    for (int f = 0; f < count; ++f) {
        const int row = f + ResultTable::FirstValueRow;
        const std::optional<double> factor = records.Read(static_cast<std::uint16_t>(f));
        table.SetCell(0, row, QString::number(f + 1));
        table.SetCell(1, row, FrequencyText(f));
        // A frequency without a factor keeps its row with number and frequency, so row numbers
        // still match the run; its field cells stay unset and the note below the list names it.
        if (!factor) {
            leftOut.push_back(static_cast<std::size_t>(f));
            continue;
        }
        SetFarFieldValues(table, 2, row, records.ETheta(phiIndex, thetaIndex) * *factor,
                          records.EPhi(phiIndex, thetaIndex) * *factor);
    }
    list.note = LeftOutNote(QStringLiteral("list"), leftOut);
    return list;
}

CaptionedTable FarFieldPatternList(int k)
{
    const AppSettingsBlock& s = AppSettings;
    // The frequency is checked before any file is opened or any setting is indexed with it.
    const std::uint16_t index = FrequencyIndex(k);
    FarFieldRecords records;
    // With a single frequency there is nothing left to show without a factor, so this throws the
    // reason where the spectrum list would leave a row blank.
    const double factor = FactorOrThrow(records.Read(index), index);
    CaptionedTable list;
    list.caption =
        QString::asprintf("Far-Field at %G ", s.Frequencies[index] * s.FrequencyUnitFactor) +
        QString::fromLatin1(s.FrequencyUnitText);
    ResultTable& table = list.table;
    const int thetaCount = records.ThetaCount();
    std::vector<complexd> eTheta;
    std::vector<complexd> ePhi;
    records.TakeScaled(factor, eTheta, ePhi);
    // The table holds the rows object and asks it for cells, so no text is stored for each cell.
    // The 22 columns are number, theta and phi followed by the 19 far-field values.
    table.SetComputedRows(
        22, records.PhiCount() * thetaCount,
        std::make_shared<FarFieldPatternRows>(thetaCount, std::move(eTheta), std::move(ePhi)));
    SetFieldHeadings(table, 0,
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
    return list;
}

std::int32_t NearFieldSpectrumKind(bool magnetic)
{
    // Each step of the coordinate system moves the kind on by 2, so this sum depends on the
    // numbering of GraphPlotKind: cylindrical coordinates give the base kind plus 2, spherical
    // ones plus 4.
    return (magnetic ? GraphPlotKind::NearFieldSweepH : GraphPlotKind::NearFieldSweepE) +
           2 * Coords();
}

CaptionedTable NearFieldSpectrumList(bool magnetic, int ix, int iy, int iz)
{
    const AppSettingsBlock& s = AppSettings;
    const int count = FrequencyTotal();
    // The indices are checked up front because NearFieldGrids::Index checks nothing: a bad one
    // could silently give the value of another point.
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
    // The point in the grid's own coordinates, still without the origin.
    const double a = s.NearXStart + ix * s.NearXStep;
    const double b = s.NearYStart + iy * s.NearYStep;
    const double c = s.NearZStart + iz * s.NearZStep;
    CaptionedTable list;
    // The origin enters only where it can simply be added: to all three Cartesian coordinates and
    // to the cylindrical z. R and the angles are measured from the origin, so they are shown as
    // they are.
    if (coords == 0)
        list.caption = field +
                       QString::asprintf("(X, Y, Z) = (%G, %G, %G)", (x0 + a) * lf, (y0 + b) * lf,
                                         (z0 + c) * lf) +
                       QStringLiteral(" [") + length + QStringLiteral("]");
    else if (coords == 1)
        list.caption = field + QString::asprintf("(R, Phi, Z) = (%G ", a * lf) + length +
                       QString::asprintf(", %G deg, ", b * kDegreesPerRadian) +
                       QString::asprintf("%G ", (z0 + c) * lf) + length + QStringLiteral(")");
    else
        list.caption =
            field + QString::asprintf("(R, Theta, Phi) = (%G ", a * lf) + length +
            QStringLiteral(", ") +
            QString::asprintf("%G deg, %G deg)", b * kDegreesPerRadian, c * kDegreesPerRadian);

    ResultTable& table = list.table;
    table.SetSize(15, count);
    table.SetTitle(0, QStringLiteral("    No."));
    table.SetUnit(0, QStringLiteral("    ---"));
    table.SetTitle(1, Blanks(11, QStringLiteral("Frequency")));
    table.SetUnit(1, Blanks(16, QString::fromLatin1(s.FrequencyUnitText)));
    table.SetTitle(2, Blanks(14, magnetic ? QStringLiteral("H-total") : QStringLiteral("E-total")));
    table.SetUnit(2, Blanks(16, FieldUnit(magnetic)));
    static const char* const kParts[4] = {"Real", "Imag", "Abs", "Phase"};
    // The blanks make up for the length of each part's name, so that all four names end at
    // character 16: 12 + 4 for Real and Imag, 13 + 3 for Abs, 11 + 5 for Phase.
    static const int kLead[4] = {12, 12, 13, 11};
    for (int comp = 0; comp < 3; ++comp)
        for (int p = 0; p < 4; ++p) {
            // Three columns come before the components, so the phase of the last one is 3 + 4 * 2
            // + 3 = 14, the last of the 15 columns.
            const int column = 3 + 4 * comp + p;
            table.SetTitle(
                column,
                Blanks(kLead[p], QString::fromLatin1(kParts[p]) + QStringLiteral(" (") +
                                     QString::fromLatin1(ComponentName(magnetic, coords, comp)) +
                                     QStringLiteral(")")));
            table.SetUnit(column, Blanks(16, p == 3 ? QStringLiteral("deg") : FieldUnit(magnetic)));
        }

    NearFieldRecords records(magnetic);
    std::vector<std::size_t> leftOut;
    for (int f = 0; f < count; ++f) {
        const int row = f + ResultTable::FirstValueRow;
        const NearFieldGrids* read = records.Read(static_cast<std::uint16_t>(f));
        table.SetCell(0, row, QString::number(f + 1));
        table.SetCell(1, row, FrequencyText(f));
        // As in the far-field list, the row stays with its number and frequency, and the note
        // names the frequency.
        if (read == nullptr) {
            leftOut.push_back(static_cast<std::size_t>(f));
            continue;
        }
        const NearFieldGrids& g = *read;
        const std::size_t n = g.Index(ix, iy, iz);
        table.SetCell(
            2, row,
            Number(std::sqrt(std::norm(g.c1[n]) + std::norm(g.c2[n]) + std::norm(g.c3[n]))));
        SetComplex(table, 3, row, g.c1[n]);
        SetComplex(table, 7, row, g.c2[n]);
        SetComplex(table, 11, row, g.c3[n]);
    }
    list.note = LeftOutNote(QStringLiteral("list"), leftOut);
    return list;
}

CaptionedTable NearFieldPatternList(bool magnetic, int k)
{
    const AppSettingsBlock& s = AppSettings;
    const std::uint16_t index = FrequencyIndex(k);
    NearFieldRecords records(magnetic);
    // Take either delivers scaled grids or throws, so the rows do not need to know about the
    // factor.
    auto rows = std::make_shared<NearFieldPatternRows>(records.Take(index));
    CaptionedTable list;
    list.caption =
        (magnetic ? QStringLiteral("Near H-Field at ") : QStringLiteral("Near E-Field at ")) +
        QString::asprintf("%G ", s.Frequencies[index] * s.FrequencyUnitFactor) +
        QString::fromLatin1(s.FrequencyUnitText);
    ResultTable& table = list.table;
    // The number of points is taken before the call, because `rows` is moved in that call and
    // arguments are evaluated in no fixed order.
    const auto points = static_cast<int>(rows->Grids().c1.size());
    table.SetComputedRows(NearFieldPatternRows::kColumns, points, std::move(rows));
    QStringList titles;
    QStringList units;
    PatternHeadings(magnetic, false, titles, units);
    for (int c = 0; c < NearFieldPatternRows::kColumns; ++c) {
        table.SetTitle(c, titles[c]);
        table.SetUnit(c, units[c]);
    }
    return list;
}

void StreamNearFieldPattern(bool magnetic, int k,
                            const std::function<void(const QStringList&)>& line)
{
    // Writes the same rows as NearFieldPatternList but hands them to `line` one at a time, after
    // the titles and the units, so the text of the whole pattern is never held at once.
    const std::uint16_t index = FrequencyIndex(k);
    NearFieldRecords records(magnetic);
    const NearFieldPatternRows rows(records.Take(index));
    const NearFieldGrids& g = rows.Grids();
    QStringList titles;
    QStringList units;
    PatternHeadings(magnetic, true, titles, units);
    line(titles);
    line(units);
    // One list is refilled for every row, so `line` has to use or copy the cells before it
    // returns.
    QStringList cells;
    if (Coords() == 0) {
        // Cartesian points go out in storage order, so their numbers run 1, 2, 3 without a gap.
        for (int i = 0; i < g.nx; ++i)
            for (int j = 0; j < g.ny; ++j)
                for (int kk = 0; kk < g.nz; ++kk) {
                    rows.Row(i, j, kk, cells);
                    line(cells);
                }
        return;
    }
    // In the other two systems the first coordinate runs fastest, yet each row keeps its number in
    // storage order. With ny = 3 and nz = 4 the first lines are therefore numbered 1, 13, 25.
    for (int kk = 0; kk < g.nz; ++kk)
        for (int j = 0; j < g.ny; ++j)
            for (int i = 0; i < g.nx; ++i) {
                rows.Row(i, j, kk, cells);
                line(cells);
            }
}
