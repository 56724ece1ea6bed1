// Inner workings of the NEC card reader (ImportNecFile): the card lines of a
// file, the field reader of one card and the reader that owns the pending
// tables for one import. Only the reader's own sources include this header.
#pragma once

#include "exchange/NecImport.h"
#include "model/Complex.h"
#include "model/Wire.h"
#include "model/WireList.h"

#include <QString>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <vector>

class Wire;

namespace nec {

// Thrown by the reader when the import must be refused as a whole; `message`
// is the card's line of the report.
class ImportRefusal : public std::runtime_error {
public:
    explicit ImportRefusal(QString text)
        : std::runtime_error("NEC import refused"), message(std::move(text))
    {}
    QString message;
};

// One line of the file: its number (from 1), its text without the line end,
// and the card code (its first two non-blank characters) with its position.
struct CardLine {
    int number = 0;
    QString text;
    QString code;           // empty when the line holds fewer than two non-blank characters
    qsizetype codeAt = -1;  // index of the code in text
};

// Splits a text into lines (LF, CR LF and a lone CR end a line) and finds
// each line's code.
std::vector<CardLine> SplitCardLines(const QString& text);

// Reads the fields of one card from its line and converts them. Fields are
// separated by a run of blanks and tabs holding at most one comma (so
// column-aligned decks read as they look); the same separator may stand
// between the code and the first field, or none at all ("GW1 ..."). A second
// comma in a run starts the next field, which then fails to convert. A field
// missing at the end of the line reads as an empty text, and as 0.
class CardFields {
public:
    CardFields(const CardLine& line);

    // The next field's text; empty once the line has no more fields.
    QString Next();
    // True when no further field follows on the line.
    bool AtEnd() const { return pos_ >= line_.size(); }

    // Converts a whole-number field (types, tags, segment numbers, counts)
    // with the system's decimal symbol; a real field (coordinates and
    // electrical values) with ParseDecimal. A missing (empty) field is 0, as
    // the card format defines. On failure the card is marked incomplete and
    // false is returned, `value` unchanged.
    bool Whole(const QString& field, double& value);
    bool Real(QString field, double& value);
    // Reads and converts the next field.
    bool NextWhole(double& value) { return Whole(Next(), value); }
    bool NextReal(double& value) { return Real(Next(), value); }

    bool Complete() const { return complete_; }

private:
    // Steps over a separator: blanks and tabs with at most one comma.
    void SkipSeparator();

    const QString& line_;
    qsizetype pos_;
    bool complete_ = true;
};

// The value written as text with AppSettings.SignificantDigits significant
// digits and read back.
double RoundToSignificant(double value);

// ---- Pending tables: what the source, load, insulation and line cards ask
// for, applied to each wire of the matching tag as it is made. ----

// Segment numbers of the source, load and line rows count over all segments
// of the wires that carry the row's tag, in the order the cards made them.
// A number names the segment of its whole part, from 1 up to the tag's count:
// 1.5 the first, 11.5 the eleventh of eleven, 1.5 the one segment of a tag of
// one; anything below 1, however little (0.5, 1E-201, -0), names none, nor
// does NaN, nor does a whole part past the count (12 or 12.5 of eleven).
inline bool NamesASegment(double number) { return number >= 1.0; }
// The segment number a number names (its whole part), for one that
// NamesASegment.
inline double SegmentNamed(double number) { return std::trunc(number); }

struct SourceRow {
    double type = 0.0, tag = 0.0, segment = 0.0;
    complexd value{};  // rms source value
    int line = 0;
    bool reported = false;  // an error of this card is in the report
};

struct LoadRow {
    double type = 0.0, tag = 0.0, first = 0.0, last = 0.0;
    double r = 0.0, second = 0.0, third = 0.0;
    int line = 0;
    bool reported = false;
};

struct CoatRow {
    double tag = -1.0, permittivity = 1.0, outerRadius = 0.0;
    int line = 0;
    bool reported = false;
};

struct LineEnd {
    double tag = 0.0, segment = 0.0;
    Wire* wire = nullptr;     // the wire of the tag that holds the segment
    std::uint16_t index = 0;  // its segment index
};

struct LineRow {
    LineEnd end1, end2;
    double z0 = 0.0, length = 0.0;
    complexd y1{}, y2{};
    int line = 0;
    bool reported = false;
};

// A table of rows written one card after another. A card starts a fresh row
// at the write index; the index moves on only after a complete card. An
// incomplete card (a field that cannot be read) is reported and has no
// effect: its row is written over by the next card of its kind, and the rows
// exclude it when none follows.
template <class Row>
class PendingTable {
public:
    Row& Begin(int line)
    {
        if (rows_.size() <= next_)
            rows_.resize(next_ + 1);
        rows_[next_] = Row{};
        rows_[next_].line = line;
        return rows_[next_];
    }
    void End(bool complete)
    {
        if (complete)
            ++next_;
    }
    // The rows of the complete cards, in card order (once the cards of the
    // table's pass are read).
    std::vector<Row>& Rows()
    {
        rows_.resize(next_);
        return rows_;
    }

private:
    std::vector<Row> rows_;
    std::size_t next_ = 0;
};

// A wire this import added, with the tag and the line (from 1) of the card
// that made it.
struct AddedWire {
    Wire* wire;
    double tag;
    int line;
};

// The wires of one tag in the order they were made, with the number of
// segments before each (the tag-wide number of its first segment, minus 1).
struct TagWires {
    std::vector<Wire*> wires;
    std::vector<std::uint32_t> before;
    std::uint32_t total = 0;
};

// Where a tag-wide segment number falls: the wire and its segment index.
struct SegmentPlace {
    Wire* wire = nullptr;
    std::size_t wireIndex = 0;
    std::uint16_t index = 0;
};

// What the rows ask to put on one wire, in row order: sources, then loads
// and, when the import makes its lines, line ports (a port marker displaces
// a load on its segment). A later record for a segment replaces an earlier
// one in its place, as Wire::SetLoad and Wire::SetSource do.
struct LoadWrite {
    std::uint16_t first, last;  // segment indices
    std::int32_t kind;
    double r, value;
    double c = 0.0;  // capacitance of the R-L-C kinds
};
struct SourceWrite {
    std::uint16_t segment;
    const SourceRow* row;
};
struct WirePlan {
    std::vector<SourceWrite> sources;
    std::vector<LoadWrite> loads;
};

// The segments a load row reaches on one wire, with the tag-wide number of
// the wire's first segment less 1.
struct LoadReach {
    const LoadRow* row;
    Wire* wire;
    std::uint32_t before;
    std::uint16_t first, last;
};

class Reader {
public:
    Reader(WireList& wires, ConnectList& connections, TransLineList& lines,
           NecImportSettings& settings, std::uint8_t& wiresImported);

    // Runs the passes over the lines, creates the lines when no card was
    // malformed (unsupported cards do not count). Returns the report.
    // Throws ImportRefusal when the import must be refused; the model is
    // then left half changed for the caller to put back.
    NecImportOutcome Run(const std::vector<CardLine>& lines, QString& notes);

private:
    // Adds "Line <n>: ..." (the message's %d replaced) to the error text.
    void Report(int line, const char* message);
    void Report(int line, const QString& message);

    // Source, load, insulation and line cards (tables).
    void ReadEx(const CardLine& line);
    void ReadLd(const CardLine& line);
    void ReadIs(const CardLine& line);
    void ReadTl(const CardLine& line);
    // Geometry.
    void ReadGeometry(const CardLine& line);
    void ReadGw(const CardLine& line);
    void ReadGh(const CardLine& line);
    void ReadGa(const CardLine& line);
    void ReadGm(const CardLine& line);
    void ReadGs(const CardLine& line);
    // Settings.
    void ReadFr(const CardLine& line);
    void ReadGe(const CardLine& line);
    void ReadGn(const CardLine& line);
    void ReadRp(const CardLine& line);
    void ReadEk(const CardLine& line);

    // The segment count of a new wire: NS truncated when positive, else ten
    // segments per wavelength of AppSettings.MaxWaveNumber over the length.
    // False (reported) when the count passes 65535.
    bool SegmentCount(const CardLine& line, double ns, double length, std::uint16_t minimum,
                      std::uint16_t& n);
    // Sets section and material from the tables, runs `place` (the geometry
    // setter), appends the wire and attaches the tables' rows of `tag`.
    template <class W, class Place>
    void MakeWire(double tag, std::uint16_t n, double radius, Place place);
    // Resistivity and coating of a wire of tag T and radius a; `coat` is
    // the insulation row they come from, if any.
    void LookUpMaterial(double tag, double radius, double& resistivity, double& permittivity,
                        double& thickness, const CoatRow*& coat);
    // Resistivity and coating rows that name the tag itself, for a copy;
    // returns the insulation row used, if any, and whether it changed the
    // copy's coat.
    const CoatRow* ApplyOwnMaterial(Wire& wire, double tag, bool& coatChanged);
    // Notes that the reported card of `line` still took effect.
    void TakenWithError(int line) { takenWithErrorLines_.push_back(line); }
    // The same for the reported insulation row of a wire just made, when it
    // gave the wire other coat values than the wire had without it.
    void CoatTaken(const CoatRow* coat, bool changed)
    {
        if (coat != nullptr && coat->reported && changed)
            TakenWithError(coat->line);
    }
    // The first conductivity ("LD 5") and insulation row of each tag, once
    // the tables are complete.
    void IndexMaterialRows();
    // Appends a wire made by this import (through one batch while the wires
    // stay where they are).
    void AppendWire(std::unique_ptr<Wire> wire);
    // Turns (x, then y, then z, each when not 0; degrees) and moves
    // CurrentWire.
    static void TransformCurrentWire(double rox, double roy, double roz, double xs, double ys,
                                     double zs);
    // Empties and rebuilds the junctions; a list past 65,535 junctions
    // refuses the import in the name of the geometry card being read.
    void RebuildConnections();
    // Refuses the import with the message of the geometry card being read.
    [[noreturn]] void Refuse(const char* message) const;
    // After the geometry: splits every wire of this import (straight or
    // curved) at each of its inner segment ends (the ends of the card's
    // segments) where an end of another wire lies, or an inner segment end
    // of another wire of this import that crosses it, within the NEC join
    // tolerance of a thousandth of the shorter segment (FindInnerJoins).
    // The pieces keep the wire's curve, tag, material and segment density,
    // so the rows' tag-wide segment numbers fall on the segments the deck
    // means; the junctions are rebuilt. A wire that cannot be cut stays
    // whole and its touched points go to `unsplit_`. Returns the number of
    // wires split.
    std::size_t SplitAtInnerJunctions();
    // After the geometry: finds the segments that the tag-wide numbers of
    // the tables' sources, loads and line ends name, and reports the rows
    // that reach no wire. PlaceRows puts them there.
    void AttachRows();
    // Once every card is read: puts the sources and loads that AttachRows
    // found on their wires, and the line ports only when the lines are made
    // (`linesMade`): a port of no line would hold its segment against a load
    // of the deck and the user. A port displaces a load on its segment, and
    // the report names each load so not imported.
    void PlaceRows(bool linesMade);
    // Puts the plans on their wires.
    void ApplyPlans();
    // Once every card is read, the wires of this import against the deck's
    // ground (DeckHasGround, the plane z = 0): under "GE 1", which connects
    // to the ground every wire end within a thousandth of its end segment's
    // length of it (above or below), a straight wire's end that close and
    // not yet a ground contact is put on the ground, each named in `notes`;
    // a curved wire is moved whole (turned first when both its ends are to
    // lie on the plane), unless another wire joins it away from the ground:
    // then its end stays open, named among the differences. Then every
    // wire that goes below the plane (WireBelowGround) is reported as an
    // error of the card that made it, by its number in the wire list.
    // `lines` are the deck's lines.
    void CheckAgainstGround(const std::vector<CardLine>& lines, QString& notes);
    // Where the tag-wide segment number s of the tag falls, if anywhere.
    std::optional<SegmentPlace> Locate(double tag, double s) const;
    // True when this import made a wire of the tag (tag 0: any wire).
    bool HasWireOfTag(double tag) const;
    void CreateLines();

    WireList& wires_;
    ConnectList& connections_;
    TransLineList& lines_;
    NecImportSettings& settings_;
    std::uint8_t& wiresImported_;

    PendingTable<SourceRow> sources_;
    PendingTable<LoadRow> loads_;
    PendingTable<CoatRow> coats_;
    PendingTable<LineRow> lineRows_;
    std::vector<AddedWire> added_;
    std::map<double, TagWires> tags_;  // built by AttachRows
    // Found by AttachRows, put on the wires by PlaceRows.
    std::unordered_map<Wire*, WirePlan> plans_;
    std::vector<LoadReach> loadReach_;
    std::map<double, const LoadRow*> conductivityRows_;
    std::map<double, const CoatRow*> coatRows_;
    std::unique_ptr<WireList::Batch> batch_;
    QString errors_;
    std::vector<int> errorLines_;  // the line of each error reported
    // The lines of the reported cards that still took effect.
    std::vector<int> takenWithErrorLines_;
    std::size_t splitWires_ = 0;
    // The geometry card being read, or the last one once the pass is over.
    const CardLine* geometryLine_ = nullptr;
    // The cards the model holds otherwise than the deck asks.
    QStringList differences_;
    // The lines of the load cards none of whose segments took the load.
    std::vector<int> notTakenLines_;
    QStringList differenceClauses_;
    // The "GN" card that left the ground type 2, if the last one did.
    int sommerfeldLine_ = 0;
    // The value of the last complete "GE" card (a "GN" card may set the
    // record's ground plane otherwise); NaN without one.
    double geCard_ = std::nan("");
    // Inner segment ends touched without a junction on wires that could not
    // be cut, with the wire's tag.
    struct UnsplitPoint {
        std::array<double, 3> point;
        double tag;
    };
    std::vector<UnsplitPoint> unsplit_;
};

}  // namespace nec
