/*
 * Carries straight wires and their sources and loads between the model and three editable grids.
 * Opening writes each record into a row with its exact stored values; closing parses the rows into
 * specs, builds wires from them, compares these with the model and replaces the old ones only if
 * something differs. Source and load rows name their wire by number, so wire rows have to be
 * parsed first. Data starts at grid row 2, which puts wire number n in row n + 1.
 */
#include "dialogs/shapes/TForm_TabularInput.h"

#include "dialogs/shapes/SurfaceFrame.h"
#include "model/Connections.h"
#include "model/Helpers.h"
#include "model/Linear.h"
#include "model/ModelContainers.h"
#include "model/TransLine.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "platform/Dialogs.h"
#include "settings/AppSettings.h"

#include <QVBoxLayout>
#include <QVariantList>

#include <cmath>
#include <numbers>
#include <vector>

TForm_TabularInput* Form_TabularInput = nullptr;

namespace {

QString Unit(const char* text) { return QString::fromLatin1(text); }

void WriteHeader(TEditableGrid& g, const QStringList& captions, const QStringList& units)
{
    // Captions fill row 0 and units row 1. The loop is bounded by captions, so units needs at
    // least as many entries.
    for (int c = 0; c < captions.size(); ++c) {
        g.SetCells(c, 0, captions[c]);
        g.SetCells(c, 1, units[c]);
    }
}

// Rows 2 to 9 numbered, the rows of `count` records written by `write`, the
// rows below emptied, the row count set, the buffer and selection reset.
template <class Write>
void FillGrid(TEditableGrid& g, int count, const Write& write)
{
    if (g.RowCount() < 10)
        g.SetRowCount(10);
    for (int r = 2; r <= 9; ++r)
        g.SetCells(0, r, QString::number(r - 1));
    // Growing comes before the writes and shrinking after them: 12 records use rows 2 to 13, so
    // the count goes to 14 here.
    if (count + 2 > g.RowCount())
        g.SetRowCount(count + 2);
    for (int k = 0; k < count; ++k) {
        // Clears what an earlier opening left in cells that `write` does not fill, such as the
        // amounts on a port marker's row.
        g.EmptyDataColumns(k + 2);
        g.SetCells(0, k + 2, QString::number(k + 1));
        write(k, k + 2);
    }
    for (int r = count + 2; r < g.RowCount(); ++r)
        g.EmptyDataColumns(r);
    // An empty table keeps 10 rows, which leaves eight numbered blank ones to type in; 3 records
    // give 5 rows.
    g.SetRowCount(count == 0 ? 10 : count + 2);
    g.ResetForShowing();
}

bool Blank(const TEditableGrid& g, int row)
{
    // Column 0 is skipped because it holds the row number, which is there even when nothing has
    // been typed.
    for (int c = 1; c <= g.LastDataCol(); ++c)
        if (!g.Cells(c, row).trimmed().isEmpty())
            return false;
    return true;
}

// An integer cell; false when it is none.
bool ReadInteger(const TEditableGrid& g, int col, int row, long long& value)
{
    bool ok = false;
    // Takes whole numbers only: "3" is read, while "3.0" and an empty cell give false. The 64-bit
    // result lets callers check the range before narrowing.
    value = g.Cells(col, row).trimmed().toLongLong(&ok);
    return ok;
}

// A parsed source row, held until its wire is built. The segment counts from 0, although the
// Position column counts from 1, and the phase is in radians.
struct SourceSpec {
    std::uint16_t segment;
    std::int32_t kind;
    double amplitude, phase;
    std::int32_t impedanceKind;
    double r, lcx;
};

struct LoadSpec {
    std::uint16_t segment;
    std::int32_t kind;
    double r, lcx;
    double c;  // capacitance of an R-L-C load
};

// A parsed wire row in model units, together with the attachments bound to it. The initial values
// are those of a newly typed row; b stays 0 unless a recorded section is restored.
struct WireSpec {
    int row = 0;
    std::uint16_t n = 0;
    Wire::Point3 start{}, end{};
    std::int32_t section = SectionKind::Circular;
    double a = 0, b = 0, res = 0, eps = 1, mu = 1, thick = 0;
    platform::Color colour = 0;
    std::vector<SourceSpec> sources;
    std::vector<LoadSpec> loads;
};

// The record kept on a wire row (on its Segs cell): permeability, colour.
QVariant WireRecord(const Wire& w)
{
    // FormClose reads these back by position and only from a list of exactly two entries, so order
    // and count must match there.
    return QVariantList{w.CoatingPermeability, static_cast<qulonglong>(w.Color)};
}
// The record kept on a wire's Radius cell: the section and its sizes.
QVariant SectionRecord(const Wire& w) { return QVariantList{w.Section, w.A, w.B}; }

// Applies the attachments of a spec in row order, as Wire::SetSource and
// Wire::SetLoad do (a later row on the same segment takes its place).
void Attach(Wire& w, const WireSpec& s)
{
    for (const SourceSpec& x : s.sources) {
        auto src = std::make_unique<WireSource>();
        src->Kind = x.kind;
        src->Amplitude = x.amplitude;
        src->Phase = x.phase;
        src->ImpedanceKind = x.impedanceKind;
        src->R = x.r;
        src->LCX = x.lcx;
        w.SetSource(std::move(src), x.segment);
    }
    for (const LoadSpec& x : s.loads) {
        auto load = std::make_unique<WireLoad>();
        load->Kind = x.kind;
        load->R = x.r;
        load->LCX = x.lcx;
        load->C = x.c;
        w.SetLoad(std::move(load), x.segment);
    }
}

// Builds a wire that stands outside the model until FormClose appends it, so it can be compared
// and thrown away freely.
std::unique_ptr<Linear> MakeWire(const WireSpec& s)
{
    auto w = std::make_unique<Linear>();
    w->SetSectionAndMaterial(s.n, s.section, s.a, s.b, s.res, s.eps, s.mu, s.thick);
    w->SetByTwoPoints(s.start[0], s.start[1], s.start[2], s.end[0], s.end[1], s.end[2], true);
    w->Color = s.colour;
    // Comes after the segment count is set, since each attachment names a segment from 0 to n - 1.
    Attach(*w, s);
    return w;
}

// Walks both lists in step, so the same sources in another order count as different. Exact
// comparison of doubles works because unchanged cells give back the stored values, not the rounded
// text.
bool SameSources(const Wire& a, const Wire& b)
{
    const WireSource* x = a.Sources.get();
    const WireSource* y = b.Sources.get();
    for (; x && y; x = x->Next.get(), y = y->Next.get())
        if (x->Segment != y->Segment || x->Kind != y->Kind || x->Amplitude != y->Amplitude ||
            x->Phase != y->Phase || x->ImpedanceKind != y->ImpedanceKind || x->R != y->R ||
            x->LCX != y->LCX)
            return false;
    // Both lists must end together; if one is longer, its pointer is still set here.
    return !x && !y;
}

bool SameLoads(const Wire& a, const Wire& b)
{
    const WireLoad* x = a.Loads.get();
    const WireLoad* y = b.Loads.get();
    for (; x && y; x = x->Next.get(), y = y->Next.get())
        if (x->Segment != y->Segment || x->Kind != y->Kind || x->R != y->R || x->LCX != y->LCX ||
            x->C != y->C)
            return false;
    return !x && !y;
}

// The cast below is unchecked, so `old` must be of kind Linear; FormClose collects only such
// wires.
bool SameWire(const Wire& old, const Linear& made)
{
    const auto& o = static_cast<const Linear&>(old);
    // A wire in a mode other than ByTwoPoints never counts as the same, so it leads to a rebuild
    // even if no cell was edited. Swapped ends also count as a change.
    return o.Mode == Linear::ByTwoPoints && o.Start == made.Start && o.End == made.End &&
           o.N == made.N && o.Section == made.Section && o.A == made.A && o.B == made.B &&
           o.Resistivity == made.Resistivity && o.CoatingPermittivity == made.CoatingPermittivity &&
           o.CoatingPermeability == made.CoatingPermeability &&
           o.CoatingThickness == made.CoatingThickness && o.Color == made.Color &&
           SameSources(o, made) && SameLoads(o, made);
}

}  // namespace

TForm_TabularInput::TForm_TabularInput(QWidget* parent)
    : TFormShell(Form_TabularInput, this, "Form_TabularInput", QStringLiteral("Tabular Input"),
                 parent)
{
    auto* layout = new QVBoxLayout(this);
    PageControl1 = new TPageControl(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1);
    // Makes one tab filled by a grid. The grid comes back through the reference and the page as
    // the result, so each call sets two members.
    auto page = [&](const char* sheet, const QString& caption, TEditableGrid*& grid,
                    const char* gridName, int cols, const QString& suffix) {
        auto* w = new QWidget;
        PageControl1->addTab(w, caption);
        w->setObjectName(QString::fromLatin1(sheet));
        auto* l = new QVBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        grid = new TEditableGrid(cols, cols, 10, 1, suffix, false, w);
        grid->setObjectName(QString::fromLatin1(gridName));
        l->addWidget(grid);
        return w;
    };
    TabSheetW = page("TabSheetW", QStringLiteral(" Wires "), StringGridW, "StringGridW", 12,
                     QStringLiteral("W"));
    TabSheetS = page("TabSheetS", QStringLiteral(" Sources "), StringGridS, "StringGridS", 6,
                     QStringLiteral("S"));
    TabSheetL = page("TabSheetL", QStringLiteral(" Loads "), StringGridL, "StringGridL", 6,
                     QStringLiteral("L"));
    StringGridW->FixedCellClicked = [this](int row) { StringGridWFixedCellClick(row); };
    resize(722, 325);
}

void TForm_TabularInput::showEvent(QShowEvent* event)
{
    // The grids are filled before the base class handles the event, so they hold the current model
    // when the window appears.
    FormShow();
    TFormShell::showEvent(event);
}

// QDialog's accept and reject both end here. The result passed in is ignored: what decides is
// FormClose, and a completed close reports mrOk.
void TForm_TabularInput::done(int)
{
    // FormClose may show message boxes while the dialog is still open; a second close request
    // arriving then must not run it again.
    if (closing_)
        return;
    closing_ = true;
    // Stays false when FormClose throws, as it does for an unreadable amplitude, so the dialog
    // remains open.
    bool close = false;
    RunGuarded([&] { close = FormClose(); });
    closing_ = false;
    if (close)
        QDialog::done(mrOk);
}

void TForm_TabularInput::FormShow()
{
    const double luf = AppSettings.LengthUnitFactor;
    const double ruf = AppSettings.RadiusUnitFactor;
    const QString length = QStringLiteral("        ") + Unit(AppSettings.LengthUnitText);
    const QString size = QStringLiteral("        ") + Unit(AppSettings.RadiusUnitText);
    WriteHeader(*StringGridW,
                {"       No.", "      Segs", "        X1", "        Y1", "        Z1", "        X2",
                 "        Y2", "        Z2", "     Radius", "  Resistivity", " Coat. Perm.",
                 " Coat. Thick."},
                {"       ---", "        ---", length, length, length, length, length, length, size,
                 "    Ohm m", "        ---", size});
    WriteHeader(
        *StringGridS,
        {"       No.", "      Type", "   Wire No.", "    Position", "  Amplitude", "     Phase"},
        {"       ---", "       V | I", "        ---", "        ---", "      V | A", "      deg"});
    WriteHeader(
        *StringGridL,
        {"       No.", "      Type", "   Wire No.", "    Position", "        R", "    L | C | Z"},
        {"       ---", "    L | C | Z", "        ---", "        ---", "      Ohm", " H | F | Ohm"});

    // Collected first because FillGrid needs the count in advance and the attachments need each
    // wire's index: wires[k] is wire number k + 1 in all three tables.
    std::vector<Wire*> wires;
    for (CurrentWire = ModelWireList->Head(); CurrentWire; CurrentWire = CurrentWire->Next)
        if (CurrentWire->Kind == WireKind::Linear)
            wires.push_back(CurrentWire);
    CurrentWire = nullptr;

    TEditableGrid& w = *StringGridW;
    FillGrid(w, static_cast<int>(wires.size()), [&](int k, int r) {
        const Wire& x = *wires[static_cast<std::size_t>(k)];
        w.SetValueCell(1, r, QString::number(x.N), x.N);
        w.SetRecord(1, r, WireRecord(x));
        for (int c = 0; c < 3; ++c) {
            // The text is in display units and the kept value in model units: with a length factor
            // of 1000, a stored 0.5 is shown as 500 and kept as 0.5.
            w.SetValueCell(2 + c, r, FormatNumber(x.Start[c] * luf), x.Start[c]);
            w.SetValueCell(5 + c, r, FormatNumber(x.End[c] * luf), x.End[c]);
        }
        // The cell shows one equivalent radius, from which A and B of another section cannot be
        // recovered. The section record therefore sits on this same cell and holds as long as the
        // radius is not edited.
        w.SetValueCell(8, r, FormatNumber(x.EquivalentRadius * ruf), x.EquivalentRadius);
        w.SetRecord(8, r, SectionRecord(x));
        w.SetValueCell(9, r, FormatNumber(x.Resistivity), x.Resistivity);
        w.SetValueCell(10, r, FormatNumber(x.CoatingPermittivity), x.CoatingPermittivity);
        w.SetValueCell(11, r, FormatNumber(x.CoatingThickness * ruf), x.CoatingThickness);
    });

    // A source or a load with the 1-based number of its wire; the other pointer is null. The
    // pointers lead into the model and are used only during this call.
    struct Attached {
        int wire;
        const WireSource* source;
        const WireLoad* load;
    };
    std::vector<Attached> sources, loads;
    for (std::size_t k = 0; k < wires.size(); ++k) {
        for (const WireSource* s = wires[k]->Sources.get(); s; s = s->Next.get())
            sources.push_back({static_cast<int>(k + 1), s, nullptr});
        for (const WireLoad* l = wires[k]->Loads.get(); l; l = l->Next.get())
            loads.push_back({static_cast<int>(k + 1), nullptr, l});
    }
    TEditableGrid& s = *StringGridS;
    FillGrid(s, static_cast<int>(sources.size()), [&](int k, int r) {
        const Attached& a = sources[static_cast<std::size_t>(k)];
        const WireSource& x = *a.source;
        // The internal impedance stays with the row while its type does.
        s.SetRecordedText(1, r,
                          x.Kind == SourceKind::Voltage ? QStringLiteral("V") : QStringLiteral("I"),
                          QVariantList{x.ImpedanceKind, x.R, x.LCX});
        s.SetCells(2, r, QString::number(a.wire));
        s.SetCells(3, r, QString::number(x.Segment + 1));
        s.SetValueCell(4, r, FloatToText(x.Amplitude), x.Amplitude);
        // Shown in degrees, kept in radians: pi / 2 appears as 90.
        s.SetValueCell(5, r, FormatNumber(x.Phase * 180 / std::numbers::pi), x.Phase);
    });
    TEditableGrid& l = *StringGridL;
    FillGrid(l, static_cast<int>(loads.size()), [&](int k, int r) {
        const Attached& a = loads[static_cast<std::size_t>(k)];
        const WireLoad& x = *a.load;
        l.SetCells(2, r, QString::number(a.wire));
        l.SetCells(3, r, QString::number(x.Segment + 1));
        if (x.Kind == LoadKind::PortMarker) {
            // A port marker has no letter: its row comes back as the marker
            // while its type cell is left as it is.
            l.SetRecordedText(1, r, QString(), QVariantList{LoadKind::PortMarker});
            // The amount cells stay empty, which is fine because FormClose does not read them for
            // an unchanged marker row.
            return;
        }
        if (x.Kind == LoadKind::SeriesRLC || x.Kind == LoadKind::ParallelRLC) {
            // The table has no columns for an R-L-C load: its row comes back
            // as the load while its type cell is left as it is.
            l.SetRecordedText(1, r, QStringLiteral("LC"), QVariantList{x.Kind, x.R, x.LCX, x.C});
            l.SetValueCell(4, r, FloatToText(x.R), x.R);
            l.SetValueCell(5, r, FloatToText(x.LCX), x.LCX);
            return;
        }
        const char* letter = x.Kind == LoadKind::SeriesRL   ? "L"
                             : x.Kind == LoadKind::SeriesRC ? "C"
                                                            : "Z";
        l.SetCells(1, r, QString::fromLatin1(letter));
        l.SetValueCell(4, r, FloatToText(x.R), x.R);
        l.SetValueCell(5, r, FloatToText(x.LCX), x.LCX);
    });
    changed_ = false;
}

// Everything that can refuse the input comes before the undo snapshot, so an exception or a return
// of false leaves the model as it was. Keep new checks above that point.
bool TForm_TabularInput::FormClose()
{
    const double luf = AppSettings.LengthUnitFactor;
    const double ruf = AppSettings.RadiusUnitFactor;
    changed_ = false;
    TEditableGrid& w = *StringGridW;
    TEditableGrid& s = *StringGridS;
    TEditableGrid& l = *StringGridL;

    // 1. Every wire row.
    std::vector<WireSpec> specs;
    // Maps a grid row to its index in specs, with -1 for blank or dropped rows. If row 3 is blank,
    // row 4 becomes specs[1], yet source and load rows still call it wire 3.
    std::vector<int> specOfRow(static_cast<std::size_t>(w.RowCount()), -1);
    bool wireErrors = false;
    bool highResistivity = false;
    for (int r = 2; r < w.RowCount(); ++r) {
        if (Blank(w, r))
            continue;
        WireSpec spec;
        spec.row = r;
        double segs = 0, radius = 0;
        // The count must be whole and fit 16 bits: 12 passes, 12.5 and 70000 drop the row. 0
        // passes too and asks for the automatic count below.
        bool ok =
            w.ReadNumber(1, r, segs) && segs == std::floor(segs) && segs >= 0 && segs <= 65535;
        for (int c = 0; c < 3 && ok; ++c)
            ok = w.ReadNumber(2 + c, r, spec.start[c], 1.0, luf) &&
                 w.ReadNumber(5 + c, r, spec.end[c], 1.0, luf);
        ok = ok && w.ReadNumber(8, r, radius, 1.0, ruf);
        if (!ok) {
            wireErrors = true;
            continue;
        }
        // Segments, end points and radius are compulsory; from here on an unreadable cell takes
        // its default instead of dropping the row.
        if (!w.ReadNumber(9, r, spec.res))
            spec.res = 0;
        if (!w.ReadNumber(10, r, spec.eps))
            spec.eps = 1;
        if (!w.ReadNumber(11, r, spec.thick, 1.0, ruf))
            spec.thick = 0;
        // Written as !(radius > 0) so that NaN is turned away too; radius <= 0 would let it
        // through.
        if (spec.start == spec.end || !(radius > 0) || spec.res < 0 || spec.eps < 1 ||
            spec.thick < 0) {
            wireErrors = true;
            continue;
        }
        double n = segs;
        if (n == 0) {
            double d = 0;
            for (int c = 0; c < 3; ++c)
                d += (spec.end[c] - spec.start[c]) * (spec.end[c] - spec.start[c]);
            // With wave number k and wavelength 2 pi / k this is ten segments per wavelength,
            // rounded up. A length of 0.73 at k = 2 pi gives 0.73 * 5 * 2 = 7.3, hence 8 segments.
            n = std::ceil(std::sqrt(d) * 5 * AppSettings.MaxWaveNumber / std::numbers::pi);
            // A wave number of 0 gives 0 segments, raised to 1 here; the negated test catches NaN
            // as well.
            if (!(n >= 1))
                n = 1;
            // A longer wire is dropped here, because the cast to 16 bits below could not hold its
            // count.
            if (!(n <= 65535)) {
                wireErrors = true;
                continue;
            }
        }
        spec.n = static_cast<std::uint16_t>(n);
        spec.a = radius;
        const QVariantList section = w.Record(8, r).toList();
        // An untouched radius brings back the stored section with A and B. Once it is edited, the
        // row becomes a circular wire of the typed radius.
        if (w.Unchanged(8, r) && section.size() == 3) {
            spec.section = section[0].toInt();
            spec.a = section[1].toDouble();
            spec.b = section[2].toDouble();
        }
        const QVariantList record = w.Record(1, r).toList();
        spec.colour = AppSettings.ForegroundColor;
        // Unlike the section, these do not depend on an unchanged cell: a row with a record takes
        // permeability and colour from it.
        if (record.size() == 2) {
            spec.mu = record[0].toDouble();
            spec.colour = static_cast<platform::Color>(record[1].toULongLong());
        }
        // Dropped rows never get here, so an omitted wire causes no resistivity warning.
        highResistivity = highResistivity || spec.res > 1e-5;
        // Taken before push_back, while size() is still the index this spec will get.
        specOfRow[static_cast<std::size_t>(r)] = static_cast<int>(specs.size());
        specs.push_back(spec);
    }

    // 2. Source and load rows bound to a built wire. A number that cannot be
    // read stops the close here, with nothing changed.
    bool attachErrors = false;
    // Gives null for a missing or out-of-range wire number and for a wire row that was blank or
    // dropped; the callers then skip the row. With 10 grid rows, wire 8 in row 9 is the last one
    // accepted. The returned pointers stay valid because specs no longer grows.
    auto boundSpec = [&](const TEditableGrid& g, int r) -> WireSpec* {
        long long wireNo = 0;
        if (!ReadInteger(g, 2, r, wireNo) || wireNo < 1 || wireNo + 1 >= w.RowCount())
            return nullptr;
        const int k = specOfRow[static_cast<std::size_t>(wireNo + 1)];
        return k < 0 ? nullptr : &specs[static_cast<std::size_t>(k)];
    };
    // A cell that holds no number stops the close with its table in front,
    // the cell chosen, and a box naming its column and row.
    auto refuse = [this](TEditableGrid& g, int col, int r) {
        QWidget* page = &g == StringGridS ? TabSheetS : TabSheetL;
        PageControl1->setCurrentWidget(page);
        g.setCurrentCell(r, col);
        // The exception leaves FormClose for RunGuarded in done(), so refuse never returns and the
        // code after a call to it can rely on a number having been read.
        throw ConversionError(
            QStringLiteral("Invalid %1 in row %2 of the %3 table.")
                .arg(g.Cells(col, 0).trimmed(), g.Cells(0, r),
                     &g == StringGridS ? QStringLiteral("Sources") : QStringLiteral("Loads"))
                .toStdString());
    };
    // Separates two failures: text that is no integer goes to refuse, while a number outside 1 to
    // n returns false and leaves segment unset. With n = 10, position 10 gives segment 9.
    auto position = [&](TEditableGrid& g, int r, const WireSpec& spec, int& segment) {
        long long p = 0;
        if (!ReadInteger(g, 3, r, p))
            refuse(g, 3, r);
        if (p < 1 || p > spec.n)
            return false;
        segment = static_cast<int>(p - 1);
        return true;
    };
    for (int r = 2; r < s.RowCount(); ++r) {
        WireSpec* spec = boundSpec(s, r);
        if (!spec)
            continue;
        int segment = 0;
        // The result is only acted on after the other cells are read, so an unreadable amplitude
        // or phase stops the close even when the position is outside the wire.
        const bool inside = position(s, r, *spec, segment);
        SourceSpec x{};
        // Any text other than V or v, an empty cell included, makes a current source.
        x.kind = (s.Cells(1, r) == QLatin1String("V") || s.Cells(1, r) == QLatin1String("v"))
                     ? SourceKind::Voltage
                     : SourceKind::Current;
        if (!s.ReadNumber(4, r, x.amplitude))
            refuse(s, 4, r);
        // The last two arguments multiply and divide, so 90 degrees become pi / 2.
        if (!s.ReadNumber(5, r, x.phase, std::numbers::pi, 180))
            refuse(s, 5, r);
        if (!inside) {
            attachErrors = true;
            continue;
        }
        x.segment = static_cast<std::uint16_t>(segment);
        const QVariantList impedance = s.Record(1, r).toList();
        // A typed row has no three-entry record and takes the defaults, as does a row whose type
        // was edited.
        if (s.Unchanged(1, r) && impedance.size() == 3) {
            x.impedanceKind = impedance[0].toInt();
            x.r = impedance[1].toDouble();
            x.lcx = impedance[2].toDouble();
        } else {
            x.impedanceKind = LoadKind::SeriesRL;
            x.r = x.kind == SourceKind::Voltage ? 0.0 : 1e6;
            x.lcx = 0;
        }
        spec->sources.push_back(x);
    }
    for (int r = 2; r < l.RowCount(); ++r) {
        WireSpec* spec = boundSpec(l, r);
        if (!spec)
            continue;
        int segment = 0;
        const bool inside = position(l, r, *spec, segment);
        LoadSpec x{};
        const QVariantList record = l.Record(1, r).toList();
        // Typing a type over the marker's empty cell makes the row an ordinary load, and its two
        // amounts are then required.
        const bool marker =
            l.Unchanged(1, r) && record.size() == 1 && record[0].toInt() == LoadKind::PortMarker;
        if (marker) {
            x.kind = LoadKind::PortMarker;
        } else if (l.Unchanged(1, r) && record.size() == 4) {
            // R and L as the cells show them, C as recorded.
            x.kind = record[0].toInt();
            x.c = record[3].toDouble();
            if (!l.ReadNumber(4, r, x.r))
                refuse(l, 4, r);
            if (!l.ReadNumber(5, r, x.lcx))
                refuse(l, 5, r);
        } else {
            const QString t = l.Cells(1, r);
            // Everything but L and C in either case, an empty cell included, is read as the Z
            // type.
            x.kind = (t == QLatin1String("L") || t == QLatin1String("l")) ? LoadKind::SeriesRL
                     : (t == QLatin1String("C") || t == QLatin1String("c"))
                         ? LoadKind::SeriesRC
                         : LoadKind::ResistanceReactance;
            if (!l.ReadNumber(4, r, x.r))
                refuse(l, 4, r);
            if (!l.ReadNumber(5, r, x.lcx))
                refuse(l, 5, r);
        }
        if (!inside) {
            attachErrors = true;
            continue;
        }
        // The cast loses nothing: position has limited the segment to n - 1, at most 65534.
        x.segment = static_cast<std::uint16_t>(segment);
        spec->loads.push_back(x);
    }

    // 3. Make the wires; compare them with the straight wires of the model.
    std::vector<std::unique_ptr<Linear>> made;
    // A 64-bit sum, so that many wires of up to 65535 segments each cannot wrap around before the
    // limit is tested.
    std::uint64_t segments = 0;
    for (const WireSpec& spec : specs) {
        made.push_back(MakeWire(spec));
        segments += spec.n;
    }
    // Uses the same filter and order as FormShow, so old[k] is the wire that was shown as number k
    // + 1.
    std::vector<Wire*> old;
    for (Wire* x = ModelWireList->Head(); x; x = x->Next)
        if (x->Kind == WireKind::Linear)
            old.push_back(x);
    // What the wires of other kinds use: a total of 300 with 120 in straight wires leaves 180, to
    // which the new segments are added.
    std::uint64_t others = ModelWireList->Total();
    for (Wire* x : old)
        others -= x->N;
    // The second test allows two connection records for each new wire on top of those already in
    // the list.
    if (others + segments > 65535 ||
        (ModelConnectList ? ModelConnectList->Count() : 0) + 2 * made.size() > 65535) {
        platform::ShowError(QStringLiteral(
            "The wires would take the model past 65535 segments; nothing has been changed."));
        return false;
    }
    // Rows that give back exactly the wires there are leave the model as it
    // is, order included; any change rebuilds them all after the others.
    bool same = old.size() == made.size();
    // Wires are compared by position, so the size test has to come first: old[k] is only in range
    // when both counts agree.
    for (std::size_t k = 0; same && k < made.size(); ++k)
        same = SameWire(*old[k], *made[k]);
    changed_ = !same;

    if (changed_) {
        // The snapshot must precede the first deletion, or undo would bring back a model already
        // missing wires.
        CallHook(ShapeDialogsHost.WriteUndoSnapshot);
        for (Wire* x : old) {
            // The deletion works on CurrentWire, so each wire is made current first. Looping over
            // the collected pointers avoids reading Next from a wire that is gone.
            CurrentWire = x;
            ModelWireList->DeleteCurrentWire(*ModelConnectList);
        }
        // Leaves no wire current; the pointers in old must not be followed from here on.
        CurrentWire = nullptr;
        for (auto& x : made) {
            // Has to come before the append, which moves the wire away and leaves x null.
            x->ExtendViewExtent();
            ModelWireList->Append(std::move(x));
        }
    }
    // The reports come after the rebuild and also appear when the remaining rows match the model
    // and nothing was replaced.
    if (wireErrors)
        platform::ShowInformation(QStringLiteral("Wires with errors have been omitted."));
    if (attachErrors)
        platform::ShowInformation(
            QStringLiteral("Sources and loads with errors have been omitted."));
    if (highResistivity)
        platform::ShowWarning(QStringLiteral(
            "You have set a very high resistivity.\nNote that the resistivity of Aluminum is "
            "2.65E-8 and that of Copper is 1.74E-8 [Ohm m]."));
    return true;
}

// Previews the wire of a row from its six coordinates as typed, so segments and radius may still
// be missing. One unreadable coordinate ends it before anything is repainted.
void TForm_TabularInput::StringGridWFixedCellClick(int row)
{
    TEditableGrid& g = *StringGridW;
    std::array<float, 3> p1{}, p2{};
    for (int k = 0; k < 3; ++k) {
        double a = 0, b = 0;
        if (!g.ReadNumber(2 + k, row, a, 1.0, AppSettings.LengthUnitFactor) ||
            !g.ReadNumber(5 + k, row, b, 1.0, AppSettings.LengthUnitFactor))
            return;
        p1[k] = SaturatedFloat(a);
        p2[k] = SaturatedFloat(b);
    }
    // The repaint comes before the line; in the other order it could paint over the line just
    // drawn.
    CallHook(ShapeDialogsHost.RepaintWorkspace);
    DrawViewLine(p1, p2, 255);
}
