// The NEC deck, DXF and script writers.
//
// The deck and the script carry the same cards; one routine produces them
// and a notation turns each card into a line: "GW 1 11 0 ..." for the deck,
// "GW(1, 11, 0, ...)" for the script, whose cards leave out some constant
// fields.
#include "exchange/WireExport.h"

#include "exchange/NecImport.h"
#include "files/PlotBodies.h"
#include "model/Complex.h"
#include "model/Linear.h"
#include "model/TransLine.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "settings/AppSettings.h"

#include <QString>
#include <QStringList>

#include <charconv>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr double kDegreesPerRadian = 180.0 * (1.0 / std::numbers::pi);
// The deck's factor from rms to peak values, as a decimal constant.
constexpr double kPeakFactor = 1.4142136;

// "%1.<digits>g" with "." whatever the locale.
std::string Real(double value, int digits)
{
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
    return std::string(buffer, result.ptr);
}

std::string R8(double value) { return Real(value, 8); }
std::string Int(long long value) { return std::to_string(value); }

enum class Notation { Deck, Script };

// Writes one card per call in the chosen notation.
class CardOut {
public:
    CardOut(std::ostream& out, Notation notation) : out_(out), notation_(notation) {}

    bool Deck() const { return notation_ == Notation::Deck; }

    void Card(const char* name, const std::vector<std::string>& words)
    {
        out_ << name;
        if (Deck()) {
            for (const std::string& w : words)
                out_ << ' ' << w;
        } else {
            out_ << '(';
            for (std::size_t i = 0; i < words.size(); ++i)
                out_ << (i == 0 ? "" : ", ") << words[i];
            out_ << ')';
        }
        out_ << '\n';
    }
    void Line(const char* text) { out_ << text << '\n'; }

private:
    std::ostream& out_;
    Notation notation_;
};

bool IsStraight(const Wire& w) { return w.Kind == WireKind::Linear; }

Wire::Point3 PointOf(const Wire& w, double t)
{
    Wire::Point3 p{};
    double dx, dy, dz;
    w.PointTangentAt(t, p[0], p[1], p[2], dx, dy, dz);
    return p;
}

// The straight pieces that stand for a wire, one per segment, as the points
// they run through: a straight wire is its two ends; a curved wire is cut at
// its segment ends (segment s covers T0 + (s + 0.5) Step to T0 + (s + 1.5)
// Step), its first piece starting at the wire's start and its last ending at
// its end, so that N + 1 points give N pieces. A circle's pieces run from
// segment end to segment end all round, its last point equal to its first.
std::vector<Wire::Point3> ChainPoints(const Wire& w)
{
    if (IsStraight(w))
        return {w.Start, w.End};
    std::vector<Wire::Point3> points;
    points.reserve(w.N + 1u);
    if (w.IsClosed()) {
        for (unsigned s = 0; s <= w.N; ++s)
            points.push_back(PointOf(w, w.T0 + (s % w.N + 0.5) * w.Step));
        return points;
    }
    points.push_back(w.Start);
    for (unsigned s = 1; s < w.N; ++s)
        points.push_back(PointOf(w, w.T0 + (s + 0.5) * w.Step));
    points.push_back(w.End);
    return points;
}

// A port marker that a line end lies on: tag and segment number.
struct PortHit {
    long long tag = 0;
    long long segment = 0;
};

// The first wire in list order with a port marker at `point`; within that
// wire the last matching marker counts, as every marker of it is tested.
std::optional<PortHit> FindPort(const WireList& wires, const std::array<double, 3>& point)
{
    long long tag = 1;
    for (const Wire* w = wires.Head(); w != nullptr; w = w->Next, ++tag) {
        std::optional<PortHit> hit;
        for (const WireLoad* l = w->Loads.get(); l != nullptr; l = l->Next.get()) {
            if (l->Kind != LoadKind::PortMarker)
                continue;
            double x, y, z, dx, dy, dz;
            w->PointTangentAt(w->SegmentCenter(l->Segment), x, y, z, dx, dy, dz);
            if (PointsCoincide({x, y, z}, w->EquivalentRadius, point, w->EquivalentRadius))
                hit = PortHit{tag, l->Segment + 1LL};
        }
        if (hit)
            return hit;
    }
    return std::nullopt;
}

bool HasWires(const WireList& wires) { return wires.Head() != nullptr; }

void WriteGround(CardOut& c, const WireList& wires)
{
    const auto& s = AppSettings;
    const bool deck = c.Deck();
    switch (s.EnvironmentKind) {
    case 0:
        if (HasWires(wires))
            c.Card("GE", {"0"});
        break;
    case 1:
        if (HasWires(wires))
            c.Card("GE", {"1"});
        if (deck)
            c.Card("GN", {"1", "0", "0", "0", "0", "0", "0", "0"});
        else
            c.Card("GN", {"1", "0", "0", "0", "0", "0"});
        break;
    case 2: {
        if (HasWires(wires))
            c.Card("GE", {s.ZeroOhmGNDs ? "1" : "-1"});
        const std::string eps = R8(s.GroundEpsR);
        const std::string sigma = R8(s.GroundConductivity);
        std::string type = "2";
        std::string radials = "0";
        std::string length = "0";
        std::string radius = "0";
        if (s.RealGroundModel == 1) {
            type = "0";
        } else if (s.RealGroundModel == 2) {
            radials = R8(s.RadialCount);
            length = R8(s.RadialLength);
            radius = R8(s.RadialRadius);
        }
        if (deck)
            c.Card("GN", {type, radials, "0", "0", eps, sigma, length, radius});
        else
            c.Card("GN", {type, radials, eps, sigma, length, radius});
        break;
    }
    default:
        break;
    }
}

void WriteLines(CardOut& c, const WireList& wires, const TransLineList& lines,
                ExportOmissions& omitted)
{
    for (const TransLine* t = lines.Head(); t != nullptr; t = t->Next) {
        if (!t->End1OnPort || !t->End2OnPort)
            continue;
        const std::optional<PortHit> a = FindPort(wires, t->End1);
        const std::optional<PortHit> b = FindPort(wires, t->End2);
        if (!a || !b) {
            ++omitted.lines;
            continue;
        }
        c.Card("TL", {Int(a->tag), Int(a->segment), Int(b->tag), Int(b->segment), R8(t->Z0),
                      R8(t->Length / t->VelocityFactor), R8(t->Y1.real()), R8(t->Y1.imag()),
                      R8(t->Y2.real()), R8(t->Y2.imag())});
    }
}

void WriteLoads(CardOut& c, const WireList& wires)
{
    const bool deck = c.Deck();
    long long tag = 1;
    for (const Wire* w = wires.Head(); w != nullptr; w = w->Next, ++tag) {
        const std::string t = Int(tag);
        for (const WireLoad* l = w->Loads.get(); l != nullptr; l = l->Next.get()) {
            const std::string seg = Int(l->Segment + 1LL);
            std::string type;
            std::string v2 = "0";
            std::string v3 = "0";
            switch (l->Kind) {
            case LoadKind::SeriesRL:
                type = "0";
                v2 = R8(l->LCX);
                break;
            case LoadKind::SeriesRC:
                type = "0";
                v3 = R8(l->LCX);
                break;
            case LoadKind::ResistanceReactance:
                type = "4";
                v2 = R8(l->LCX);
                break;
            case LoadKind::SeriesRLC:
            case LoadKind::ParallelRLC:
                type = l->Kind == LoadKind::SeriesRLC ? "0" : "1";
                v2 = R8(l->LCX);
                v3 = R8(l->C);
                break;
            default:
                continue;
            }
            if (deck)
                c.Card("LD", {type, t, seg, seg, R8(l->R), v2, v3});
            else
                c.Card("LD", {type, t, seg, R8(l->R), v2, v3});
        }
        if (w->Resistivity != 0.0) {
            const std::string conductivity = R8(1.0 / w->Resistivity);
            if (deck)
                c.Card("LD", {"5", t, "0", "0", conductivity, "0", "0"});
            else
                c.Card("LD", {"5", t, "0", conductivity, "0", "0"});
        }
    }
}

void WriteCoatings(CardOut& c, const WireList& wires)
{
    long long tag = 1;
    for (const Wire* w = wires.Head(); w != nullptr; w = w->Next, ++tag) {
        if (w->CoatingThickness == 0.0)
            continue;
        const std::string eps = R8(w->CoatingPermittivity);
        const std::string outer = R8(w->EquivalentRadius + w->CoatingThickness);
        if (c.Deck())
            c.Card("IS", {"0", Int(tag), "0", "0", eps, "0", outer});
        else
            c.Card("IS", {Int(tag), eps, outer});
    }
}

void WriteFrequency(CardOut& c, ExportOmissions& omitted)
{
    const auto& s = AppSettings;
    std::string type = "0";
    std::string count = "1";
    std::string first;
    std::string step;
    if (s.FrequencyMode == 0 || s.FrequencyMode == 1) {
        const double f = s.Frequencies.empty() ? 0.0 : s.Frequencies.front();
        omitted.frequencyListCut = s.FrequencyMode == 1 && s.FrequencyCount > 1;
        first = R8(f * 1e-6);
        step = "0.0";
    } else if (s.SweepLog == 0) {
        count = Int(LinearCount(s.FreqStart, s.FreqStep, s.FreqStop));
        first = R8(s.FreqStart * 1e-6);
        step = R8(s.FreqStep * 1e-6);
    } else {
        type = "1";
        count = Int(MultiplicativeCount(s.FreqStart, s.FreqStep, s.FreqStop));
        first = R8(s.FreqStart * 1e-6);
        step = R8(s.FreqStep);
    }
    if (c.Deck())
        c.Card("FR", {type, count, "0", "0", first, step});
    else
        c.Card("FR", {type, count, first, step});
}

// The real and imaginary parts of a source's peak value for its "EX" card.
// The import keeps an rms value to SignificantDigits digits: where the
// peak value to those digits reads back through the import as the very
// source the model holds, it is written so ("1" for the 0.707107 V an "EX"
// of 1 gave, not 1.0000003), a part below those digits as 0. Any other
// source is written to 8 digits.
std::pair<std::string, std::string> PeakParts(const WireSource& s)
{
    const double peak = kPeakFactor * s.Amplitude;
    const double re = std::cos(s.Phase) * peak;
    const double im = std::sin(s.Phase) * peak;
    const int digits = AppSettings.SignificantDigits;
    if (digits >= 1 && digits < 8 && std::isfinite(peak) && peak != 0.0) {
        const double least = std::abs(peak) * std::pow(10.0, -digits);
        const auto part = [&](double value) {
            return std::abs(value) < least ? std::string("0") : Real(value, digits);
        };
        const std::string reText = part(re);
        const std::string imText = part(im);
        const auto read = [](const std::string& text) {
            double value = 0.0;
            std::from_chars(text.data(), text.data() + text.size(), value);
            return value;
        };
        const complexd back{NecRmsOfPeak(read(reText)), NecRmsOfPeak(read(imText))};
        if (std::abs(back) == s.Amplitude && std::atan2(back.imag(), back.real()) == s.Phase)
            return {reText, imText};
    }
    return {R8(re), R8(im)};
}

void WriteSources(CardOut& c, const WireList& wires)
{
    long long tag = 1;
    for (const Wire* w = wires.Head(); w != nullptr; w = w->Next, ++tag) {
        for (const WireSource* s = w->Sources.get(); s != nullptr; s = s->Next.get()) {
            const std::string type = s->Kind == SourceKind::Voltage ? "0" : "6";
            const auto [re, im] = PeakParts(*s);
            if (c.Deck())
                c.Card("EX", {type, Int(tag), Int(s->Segment + 1LL), "0", re, im});
            else
                c.Card("EX", {type, Int(tag), Int(s->Segment + 1LL), re, im});
        }
    }
}

ExportOmissions WriteCards(std::ostream& out, const WireList& wires, const TransLineList& lines,
                           Notation notation)
{
    const auto& s = AppSettings;
    ExportOmissions omitted;
    CardOut c(out, notation);
    if (c.Deck()) {
        c.Line("CM VELMOR Studio");
        c.Line("CM ");
        c.Line("CE");
    } else {
        c.Line("// VELMOR Studio");
        c.Line("// ");
        c.Line("//");
        c.Line("antenna = [");
    }
    long long tag = 1;
    for (const Wire* w = wires.Head(); w != nullptr; w = w->Next, ++tag) {
        if (IsStraight(*w)) {
            c.Card("GW", {Int(tag), Int(w->N), R8(w->Start[0]), R8(w->Start[1]), R8(w->Start[2]),
                          R8(w->End[0]), R8(w->End[1]), R8(w->End[2]), R8(w->EquivalentRadius)});
            continue;
        }
        // A curved wire: one card of one segment per segment, all under its
        // tag, so that the tag-wide segment numbers of the EX, LD and TL
        // cards name its own segments.
        const std::vector<Wire::Point3> points = ChainPoints(*w);
        for (std::size_t i = 1; i < points.size(); ++i) {
            const Wire::Point3& a = points[i - 1];
            const Wire::Point3& b = points[i];
            c.Card("GW", {Int(tag), "1", R8(a[0]), R8(a[1]), R8(a[2]), R8(b[0]), R8(b[1]), R8(b[2]),
                          R8(w->EquivalentRadius)});
        }
    }
    WriteGround(c, wires);
    WriteLines(c, wires, lines, omitted);
    WriteLoads(c, wires);
    WriteCoatings(c, wires);
    WriteFrequency(c, omitted);
    WriteSources(c, wires);
    // The kernel choice is written either way, so that a deck read back
    // gives the choice it was written with ("EK -1" is the format's return
    // to the approximate kernel).
    if (s.ExactKernel)
        c.Card("EK", {});
    else
        c.Card("EK", {"-1"});
    if (c.Deck()) {
        c.Card("RP", {"0", Int(LinearCount(s.ThetaStart, s.ThetaStep, s.ThetaStop)),
                      Int(LinearCount(s.PhiStart, s.PhiStep, s.PhiStop)), "1001",
                      R8(s.ThetaStart * kDegreesPerRadian), R8(s.PhiStart * kDegreesPerRadian),
                      R8(s.ThetaStep * kDegreesPerRadian), R8(s.PhiStep * kDegreesPerRadian),
                      R8(s.FarFieldDistance)});
        c.Line("EN");
    } else {
        c.Line("];");
        c.Line("");
        c.Line("mputl(antenna,'C:/DirectoryName/filename.nec');");
    }
    return omitted;
}

}  // namespace

int LinearCount(double start, double step, double stop)
{
    const double n = AngleGridSteps(start, step, stop) + 1.0;
    if (!(n >= 1.0) || n > 2147483647.0)
        return 1;
    return static_cast<int>(n);
}

int MultiplicativeCount(double start, double factor, double stop)
{
    if (!(factor > 1.0))
        return 1;
    return LinearCount(0.0, std::log(factor), std::log(stop / start));
}

QString ExportOmissionsText(const ExportOmissions& omitted)
{
    QStringList parts;
    if (omitted.lines > 0)
        parts << QStringLiteral("%1 transmission line(s) left out: an end lies on no port of a "
                                "wire.")
                     .arg(omitted.lines);
    if (omitted.frequencyListCut)
        parts << QStringLiteral("The frequency list was cut to its first entry.");
    return parts.join(u'\n');
}

ExportFormat ExportFormatFor(const QString& fileName, int filterIndex)
{
    const QString name = fileName.mid(fileName.lastIndexOf(u'/') + 1).toLower();
    if (name.endsWith(QLatin1String(".nec")) || name.endsWith(QLatin1String(".txt")))
        return ExportFormat::NecDeck;
    if (name.endsWith(QLatin1String(".dxf")))
        return ExportFormat::Dxf;
    if (name.endsWith(QLatin1String(".sce")))
        return ExportFormat::Script;
    constexpr int kDxfFilter = 3;
    constexpr int kScriptFilter = 4;
    return filterIndex == kDxfFilter      ? ExportFormat::Dxf
           : filterIndex == kScriptFilter ? ExportFormat::Script
                                          : ExportFormat::NecDeck;
}

ExportOmissions ExportNecFile(std::ostream& out, const WireList& wires, const TransLineList& lines)
{
    return WriteCards(out, wires, lines, Notation::Deck);
}

ExportOmissions ExportSceFile(std::ostream& out, const WireList& wires, const TransLineList& lines)
{
    return WriteCards(out, wires, lines, Notation::Script);
}

void ExportDxfFile(std::ostream& out, const WireList& wires)
{
    out << "0\nSECTION\n2\nENTITIES\n";
    for (const Wire* w = wires.Head(); w != nullptr; w = w->Next) {
        // A straight wire is one line, a curved wire one line per segment.
        const std::vector<Wire::Point3> points = ChainPoints(*w);
        for (std::size_t p = 1; p < points.size(); ++p) {
            out << "0\nLINE\n8\n0\n";
            static constexpr const char* kCodes[6] = {"10", "20", "30", "11", "21", "31"};
            for (int i = 0; i < 6; ++i) {
                const double v = i < 3 ? points[p - 1][i] : points[p][i - 3];
                out << kCodes[i] << '\n' << Real(v, 6) << '\n';
            }
        }
    }
    out << "0\nENDSEC\n0\nEOF\n";
}
