// NEC card reader: the frame (lines, fields, numbers, passes, the error
// report), the source, load, insulation and line cards that fill the pending
// tables, and the frequency, ground and pattern cards. The geometry cards and
// what the tables do to the wires are in NecImportWires.cpp.
#include "exchange/NecImport.h"

#include "exchange/ImportCheckpoint.h"
#include "exchange/NecReader.h"
#include "model/Helpers.h"
#include "model/SourceAmplitude.h"
#include "platform/Dialogs.h"
#include "settings/AppSettings.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

namespace nec {

namespace {

// The card gives peak values; the model keeps rms values.
constexpr double kPeakToRms = 0.7071067812;

bool IsSeparator(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char(',') || c == QLatin1Char('\t');
}

bool IsBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

// A word of the line between blanks that reads as a number once its one
// comma is a point ("0,25"), empty when there is none: a deck that writes
// decimal commas, which the card format reads as field separators.
QString DecimalCommaWord(const QString& text)
{
    static const QRegularExpression number(QStringLiteral(
        "^[+-]?[0-9]*,[0-9]+([eE][+-]?[0-9]+)?$|^[+-]?[0-9]+,[0-9]*[eE][+-]?[0-9]+$"));
    static const QRegularExpression blanks(QStringLiteral("[ \t]+"));
    for (const QString& word : text.split(blanks, Qt::SkipEmptyParts))
        if (number.match(word).hasMatch())
            return word;
    return {};
}

}  // namespace

// ---------------------------------------------------------------------------
// Lines and fields
// ---------------------------------------------------------------------------

std::vector<CardLine> SplitCardLines(const QString& text)
{
    std::vector<CardLine> lines;
    const qsizetype size = text.size();
    qsizetype begin = 0;
    int number = 1;
    while (begin < size) {
        qsizetype end = begin;
        while (end < size && text[end] != QLatin1Char('\n') && text[end] != QLatin1Char('\r'))
            ++end;
        CardLine line;
        line.number = number;
        line.text = text.mid(begin, end - begin);
        qsizetype at = 0;
        while (at < line.text.size() && IsBlank(line.text[at]))
            ++at;
        if (at + 1 < line.text.size() && !IsBlank(line.text[at + 1])) {
            // Codes are read in either case, as NEC engines do ("gw" is "GW").
            line.code = line.text.mid(at, 2).toUpper();
            line.codeAt = at;
        }
        lines.push_back(std::move(line));
        // Step over the line end: CR LF together, or a lone LF or CR.
        if (end < size && text[end] == QLatin1Char('\r')) {
            ++end;
            if (end < size && text[end] == QLatin1Char('\n'))
                ++end;
        } else if (end < size) {
            ++end;
        }
        begin = end;
        ++number;
    }
    return lines;
}

CardFields::CardFields(const CardLine& line)
    : line_(line.text), pos_(line.codeAt < 0 ? line.text.size() : line.codeAt + 2)
{
    SkipSeparator();
}

void CardFields::SkipSeparator()
{
    const qsizetype size = line_.size();
    while (pos_ < size && IsBlank(line_[pos_]))
        ++pos_;
    if (pos_ < size && line_[pos_] == QLatin1Char(','))
        ++pos_;
    while (pos_ < size && IsBlank(line_[pos_]))
        ++pos_;
}

QString CardFields::Next()
{
    const qsizetype size = line_.size();
    if (pos_ >= size)
        return {};
    // A field starts with whatever follows the separator, a second comma
    // included, and runs to the next blank, comma or tab.
    const qsizetype begin = pos_++;
    while (pos_ < size && !IsSeparator(line_[pos_]))
        ++pos_;
    QString field = line_.mid(begin, pos_ - begin);
    SkipSeparator();
    return field;
}

bool CardFields::Whole(const QString& field, double& value)
{
    if (field.isEmpty()) {
        value = 0.0;  // missing at the end of the line
        return true;
    }
    try {
        value = TextToFloat(field);
        return true;
    } catch (const ConversionError&) {
        complete_ = false;
        return false;
    }
}

bool CardFields::Real(QString field, double& value)
{
    if (field.isEmpty()) {
        value = 0.0;
        return true;
    }
    try {
        value = ParseDecimal(field);
        return true;
    } catch (const ConversionError&) {
        complete_ = false;
        return false;
    }
}

double RoundToSignificant(double value)
{
    const QString point = QStringLiteral(".");
    return TextToFloat(FormatNumber(value, AppSettings.SignificantDigits, point), point);
}

}  // namespace nec

double NecRmsOfPeak(double peak) { return nec::RoundToSignificant(peak * nec::kPeakToRms); }

namespace nec {

// ---------------------------------------------------------------------------
// Frame
// ---------------------------------------------------------------------------

Reader::Reader(WireList& wires, ConnectList& connections, TransLineList& lines,
               NecImportSettings& settings, std::uint8_t& wiresImported)
    : wires_(wires), connections_(connections), lines_(lines), settings_(settings),
      wiresImported_(wiresImported)
{}

void Reader::Report(int line, const char* message) { Report(line, QString::fromLatin1(message)); }

void Reader::Report(int line, const QString& message)
{
    errors_ += QString(message).replace(QStringLiteral("%d"), QString::number(line));
    errors_ += QStringLiteral("\r\n");
    errorLines_.push_back(line);
}

NecImportOutcome Reader::Run(const std::vector<CardLine>& lines, QString& notes)
{
    wiresImported_ = 0;

    // Pass 1: comments, in file order, before anything else goes to the notes.
    for (const CardLine& line : lines)
        if (line.code == QLatin1String("CM"))
            notes += line.text.mid(line.codeAt + 2) + QStringLiteral("\r\n");

    // One pass per card group, so that the tables are full before the first
    // wire is made, and the errors are listed pass by pass.
    using Handler = void (Reader::*)(const CardLine&);
    struct Pass {
        const char* codes[5];
        Handler handler;
    };
    static const Pass passes[] = {
        {{"EX"}, &Reader::ReadEx},
        {{"LD"}, &Reader::ReadLd},
        {{"IS"}, &Reader::ReadIs},
        {{"TL"}, &Reader::ReadTl},
        {{"GW", "GH", "GA", "GM", "GS"}, &Reader::ReadGeometry},
        {{"FR"}, &Reader::ReadFr},
        {{"GE"}, &Reader::ReadGe},
        {{"GN"}, &Reader::ReadGn},
        {{"RP"}, &Reader::ReadRp},
        {{"EK"}, &Reader::ReadEk},
    };
    for (const Pass& pass : passes) {
        if (pass.handler == &Reader::ReadGeometry)
            IndexMaterialRows();
        for (const CardLine& line : lines) {
            if (line.code.isEmpty())
                continue;
            for (const char* code : pass.codes) {
                if (code != nullptr && line.code == QLatin1String(code)) {
                    (this->*pass.handler)(line);
                    break;
                }
            }
        }
        if (pass.handler == &Reader::ReadGeometry) {
            batch_.reset();
            splitWires_ = SplitAtInnerJunctions();
            AttachRows();
        }
    }

    // The wires against the deck's ground, which its cards are now read.
    CheckAgainstGround(lines, notes);

    // The lines are made only from a deck without errors; their ports, and
    // the sources and loads, go on the wires now.
    const bool linesMade = errors_.isEmpty();
    PlaceRows(linesMade);

    NecImportOutcome outcome;
    outcome.errors = errors_.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    outcome.errorLines = errorLines_;
    std::sort(outcome.errorLines.begin(), outcome.errorLines.end());
    outcome.errorLines.erase(std::unique(outcome.errorLines.begin(), outcome.errorLines.end()),
                             outcome.errorLines.end());
    outcome.takenWithErrorLines = takenWithErrorLines_;
    std::sort(outcome.takenWithErrorLines.begin(), outcome.takenWithErrorLines.end());
    outcome.takenWithErrorLines.erase(
        std::unique(outcome.takenWithErrorLines.begin(), outcome.takenWithErrorLines.end()),
        outcome.takenWithErrorLines.end());
    // A malformed card that writes a decimal comma: the likely cause.
    for (const int number : outcome.errorLines) {
        const QString word = DecimalCommaWord(lines[static_cast<std::size_t>(number - 1)].text);
        if (!word.isEmpty()) {
            outcome.decimalComma = QStringLiteral("line %1: \"%2\"").arg(number).arg(word);
            break;
        }
    }

    // Structure, ground and network cards this reader does not build: the
    // model differs from the deck, which the report says, but what the deck
    // does describe is all there. Cards that only ask for output or run the
    // program, and "KH" (a tuning of the kernel's approximation), are left
    // alone.
    static const char* const unsupported[] = {"GR", "GX", "GC", "GF", "GD", "SP",
                                              "SM", "SC", "NT", "WG", "NX"};
    for (const CardLine& line : lines) {
        for (const char* code : unsupported) {
            if (line.code == QLatin1String(code)) {
                outcome.unsupported << QStringLiteral("Line %1: %2 command not supported")
                                           .arg(line.number)
                                           .arg(line.code);
                outcome.unsupportedLines.push_back(line.number);
                if (!outcome.unsupportedCodes.contains(line.code))
                    outcome.unsupportedCodes << line.code;
                break;
            }
        }
    }

    // The Sommerfeld ground of the last "GN" card goes to the Setup page as
    // the Sommerfeld-Wait method, whose ground loss terms leave out
    // horizontal wires.
    if (sommerfeldLine_ != 0 && settings_.GroundType == 2.0) {
        differences_ << QStringLiteral("Line %1: GN 2 (Sommerfeld ground) is computed as "
                                       "\"Sommerfeld-Wait/Asymptotic\", which gives horizontal "
                                       "wires no ground loss")
                            .arg(sommerfeldLine_);
        differenceClauses_ << QStringLiteral(
            "the GN 2 ground gives horizontal wires no ground loss");
    }
    outcome.differences = differences_;
    outcome.differenceClauses = differenceClauses_;
    outcome.notTakenLines = notTakenLines_;

    if (splitWires_ != 0)
        notes += QStringLiteral("Wires split where other wires join them at inner segment ends: ") +
                 QString::number(splitWires_) + QStringLiteral("\r\n");
    for (const UnsplitPoint& u : unsplit_)
        notes += QStringLiteral("Wire of tag %1 not split where another wire joins it at an inner "
                                "segment end: (%2, %3, %4)\r\n")
                     .arg(u.tag)
                     .arg(u.point[0])
                     .arg(u.point[1])
                     .arg(u.point[2]);

    if (linesMade)
        CreateLines();
    else
        for (const LineRow& row : lineRows_.Rows())
            if (!row.reported)
                outcome.linesNotCreated.push_back(row.line);
    return outcome;
}

// ---------------------------------------------------------------------------
// Source, load, insulation and transmission-line cards
// ---------------------------------------------------------------------------

void Reader::ReadEx(const CardLine& line)
{
    CardFields f(line);
    SourceRow& row = sources_.Begin(line.number);
    double v;
    f.NextWhole(row.type);
    f.NextWhole(row.tag);
    f.NextWhole(row.segment);
    f.Next();  // option field of the format
    complexd card{};
    if (f.NextReal(v))
        card.real(v);
    // A card may end after the real part: the imaginary part is then 0.
    if (!f.AtEnd() && f.NextReal(v))
        card.imag(v);
    row.value = {NecRmsOfPeak(card.real()), NecRmsOfPeak(card.imag())};
    sources_.End(f.Complete());

    if (!f.Complete())
        Report(line.number, "Line %d: incomplete EX command");
    else if (row.type != 0.0 && row.type != 5.0 && row.type != 6.0)
        Report(line.number, "Line %d: source type must be 0, 5 or 6 in EX");
    else if (row.value == complexd{})
        Report(line.number, "Line %d: null voltage source in EX");
    // The range is the model's, on the rms value it holds (and its Source
    // dialog takes again).
    else if (!SourceAmplitudeUsable(std::abs(row.value)))
        Report(line.number, "Line %d: source amplitude (RMS) outside 1E-100 to 1E100 in EX");
    else if (!NamesASegment(row.segment))
        Report(line.number, "Line %d: invalid segment position in EX");
    else
        return;
    row.reported = true;
}

void Reader::ReadLd(const CardLine& line)
{
    CardFields f(line);
    LoadRow& row = loads_.Begin(line.number);
    f.NextWhole(row.type);
    f.NextWhole(row.tag);
    // The segment range: first and last segment (last 0: the first alone;
    // both 0: every segment of the tag).
    f.NextWhole(row.first);
    f.NextWhole(row.last);
    f.NextReal(row.r);
    // A conductivity card for every wire (tag 0) needs no more fields; the
    // others may end after L or X.
    if (row.tag != 0.0) {
        f.NextReal(row.second);
        if (!f.AtEnd())
            f.NextReal(row.third);
    }
    loads_.End(f.Complete());

    const bool allSegments = row.first == 0.0 && row.last == 0.0;
    const bool rangeValid =
        allSegments || (NamesASegment(row.first) &&
                        (row.last == 0.0 || SegmentNamed(row.last) >= SegmentNamed(row.first)));
    if (!f.Complete())
        Report(line.number, "Line %d: incomplete LD command");
    else if (row.type != 0.0 && row.type != 1.0 && row.type != 4.0 && row.type != 5.0)
        Report(line.number, "Line %d: load type must be 0, 1, 4 or 5 in LD");
    else if (row.type != 5.0 && !rangeValid)
        Report(line.number, "Line %d: invalid segment position in LD");
    else
        return;
    row.reported = true;
}

void Reader::ReadIs(const CardLine& line)
{
    CardFields f(line);
    CoatRow& row = coats_.Begin(line.number);
    f.Next();  // type field of the format
    f.NextWhole(row.tag);
    f.Next();  // segment range of the format: the coat covers the whole wire
    f.Next();
    f.NextReal(row.permittivity);
    f.Next();  // conductivity of the coat
    f.NextReal(row.outerRadius);
    coats_.End(f.Complete());

    if (!f.Complete())
        Report(line.number, "Line %d: incomplete IS command");
    else if (!(row.permittivity > 0.0))
        Report(line.number, "Line %d: permittivity must be greater than zero in IS");
    else if (!(row.outerRadius > 0.0))
        Report(line.number, "Line %d: insulation radius must be greater than zero in IS");
    else
        return;
    row.reported = true;
}

void Reader::ReadTl(const CardLine& line)
{
    CardFields f(line);
    LineRow& row = lineRows_.Begin(line.number);
    f.NextWhole(row.end1.tag);
    f.NextWhole(row.end1.segment);
    f.NextWhole(row.end2.tag);
    f.NextWhole(row.end2.segment);
    f.NextReal(row.z0);
    f.NextReal(row.length);
    // A card may end after the length: no shunt admittances.
    if (!f.AtEnd()) {
        double re = 0.0, im = 0.0;
        if (f.NextReal(re))
            row.y1.real(re);
        if (f.NextReal(im))
            row.y1.imag(im);
        if (f.NextReal(re))
            row.y2.real(re);
        if (f.NextReal(im))
            row.y2.imag(im);
    }
    lineRows_.End(f.Complete());

    if (!f.Complete())
        Report(line.number, "Line %d: incomplete TL command");
    else if (row.z0 == 0.0)
        Report(line.number, "Line %d: null characterictic impedance in TL");
    else
        return;
    row.reported = true;
}

// ---------------------------------------------------------------------------
// Frequency, ground and pattern cards
// ---------------------------------------------------------------------------

// The settings cards write straight into the record; an incomplete card
// (a field that cannot be read) is reported and puts the record back as the
// cards before it left it, so it has no effect.

void Reader::ReadFr(const CardLine& line)
{
    CardFields f(line);
    const NecImportSettings before = settings_;
    NecImportSettings& s = settings_;
    f.NextWhole(s.FrequencyType);
    f.NextWhole(s.FrequencyCount);
    f.Next();  // option fields of the format
    f.Next();
    s.FrequencyIncrement = 0.0;
    f.NextReal(s.StartFrequency);
    if (f.AtEnd()) {
        // Five fields: a single frequency, no increment given.
        if (f.Complete())
            s.FrequencyIncrement = -1.0;
    } else {
        f.NextReal(s.FrequencyIncrement);
    }

    if (!f.Complete()) {
        settings_ = before;
        return Report(line.number, "Line %d: incomplete FR command");
    }
    // A card read in full keeps its values in the record, reported or not.
    if (!(s.StartFrequency > 0.0))
        Report(line.number, "Line %d: invalid frequency in FR");
    else if (s.FrequencyIncrement < 0.0 && s.FrequencyIncrement != -1.0)
        Report(line.number, "Line %d: invalid frequency increment in FR");
    else if (!(s.FrequencyCount > 0.0) && s.FrequencyIncrement != 0.0)
        Report(line.number, "Line %d: invalid number of frequency steps in FR");
    else if (s.FrequencyType != 0.0 && !(s.FrequencyIncrement > 0.0))
        Report(line.number, "Line %d: invalid frequency multiplication factor in FR");
    else
        return;
    TakenWithError(line.number);
}

void Reader::ReadGe(const CardLine& line)
{
    // "GE" without a value (a blank field reads as 0): no ground plane.
    CardFields f(line);
    double v = 0.0;
    if (!f.NextWhole(v))
        return Report(line.number, "Line %d: incomplete GE command");
    settings_.GroundPlane = v;
    geCard_ = v;
    // The record keeps a type out of range.
    if (v != -1.0 && v != 0.0 && v != 1.0) {
        Report(line.number, "Line %d: type in GE must be -1, 0 or 1");
        TakenWithError(line.number);
    }
}

void Reader::ReadGn(const CardLine& line)
{
    CardFields f(line);
    const NecImportSettings before = settings_;
    const int sommerfeldBefore = sommerfeldLine_;
    NecImportSettings& s = settings_;
    const auto clearScreen = [&s] {
        s.RadialCount = 0.0;
        s.GroundPermittivity = 0.0;
        s.GroundConductivity = 0.0;
        s.RadialLength = 0.0;
        s.RadialWireRadius = 0.0;
    };
    // An incomplete card leaves the ground, and the Sommerfeld ground of the
    // cards before it, as they were.
    const auto incomplete = [&] {
        Report(line.number, "Line %d: incomplete GN command");
        settings_ = before;
        sommerfeldLine_ = sommerfeldBefore;
    };

    double type = 0.0;
    if (!f.NextWhole(type))
        return incomplete();
    sommerfeldLine_ = 0;
    if (f.AtEnd()) {
        // A card of one field: "GN -1" (no ground) or "GN 1" (perfect ground)
        // also decide the ground plane; any other lone type is incomplete.
        if (type == -1.0) {
            s.GroundType = -1.0;
            s.GroundPlane = 0.0;
        } else if (type == 1.0) {
            s.GroundType = 1.0;
            s.GroundPlane = 1.0;
        } else {
            return incomplete();
        }
        clearScreen();
        return;
    }
    s.GroundType = type;
    if (type == 1.0 || type == -1.0) {
        clearScreen();
        return;
    }

    f.NextWhole(s.RadialCount);
    f.Next();  // option fields of the format
    f.Next();
    f.NextReal(s.GroundPermittivity);
    f.NextReal(s.GroundConductivity);
    // A card may end after the conductivity: no radial screen data.
    if (!f.AtEnd()) {
        f.NextReal(s.RadialLength);
        f.NextReal(s.RadialWireRadius);
    }
    if (!f.Complete()) {
        incomplete();
        return;
    }

    const bool exempt = type != 0.0 && type != 2.0 && s.RadialCount == 0.0;
    if (type != -1.0 && type != 0.0 && type != 1.0 && type != 2.0)
        Report(line.number, "Line %d: invalid type of ground in GN");
    else if (s.RadialCount < 0.0)
        Report(line.number, "Line %d: invalid number of radials in GN");
    else if (!(s.GroundPermittivity > 0.0) && !exempt)
        Report(line.number, "Line %d: invalid relative permittivity in GN");
    else if (!(s.GroundConductivity > 0.0) && !exempt)
        Report(line.number, "Line %d: invalid conductivity in GN");
    else if (s.RadialCount > 0.0 && !(s.RadialLength > 0.0))
        Report(line.number, "Line %d: invalid radials length in GN");
    else if (s.RadialCount > 0.0 && !(s.RadialWireRadius > 0.0))
        Report(line.number, "Line %d: invalid radial wire radius in GN");
    else if (s.RadialCount > 0.0)
        s.GroundType = 3.0;  // radial wire ground screen
    // A card read in full keeps its values in the record, reported or not.
    if (!errorLines_.empty() && errorLines_.back() == line.number)
        TakenWithError(line.number);
    if (s.GroundType == 2.0)
        sommerfeldLine_ = line.number;
}

void Reader::ReadRp(const CardLine& line)
{
    CardFields f(line);
    const NecImportSettings before = settings_;
    NecImportSettings& s = settings_;
    f.NextWhole(s.PatternMode);
    f.NextWhole(s.ThetaCount);
    f.NextWhole(s.PhiCount);
    f.Next();  // output option of the format
    f.NextReal(s.ThetaStart);
    f.NextReal(s.PhiStart);
    f.NextReal(s.ThetaStep);
    f.NextReal(s.PhiStep);
    f.NextReal(s.PatternDistance);
    if (!f.Complete()) {
        Report(line.number, "Line %d: incomplete RP command");
        settings_ = before;
        return;
    }
    if (s.ThetaStep == 0.0)
        s.ThetaStep = 5.0;
    if (s.PhiStep == 0.0)
        s.PhiStep = 5.0;
}

void Reader::ReadEk(const CardLine& line)
{
    // "EK" or "EK 0" asks for the exact kernel, "EK -1" returns to the
    // approximate one.
    CardFields f(line);
    double v = 0.0;
    if (!f.NextWhole(v))
        return Report(line.number, "Line %d: incomplete EK command");
    if (v != 0.0 && v != -1.0)
        return Report(line.number, "Line %d: type in EK must be -1 or 0");
    settings_.ExactKernel = v == 0.0 ? 1.0 : 0.0;
}

}  // namespace nec

// ---------------------------------------------------------------------------
// Entry points
// ---------------------------------------------------------------------------

void NecImportSettings::Preset()
{
    StartFrequency = 0.0;
    GroundPlane = -2.0;
    GroundType = -2.0;
    PatternMode = -1.0;
    ExactKernel = -1.0;
}

bool DeckHasGround(const NecImportSettings& s)
{
    const double g = s.GroundPlane;
    const double t = s.GroundType;
    return g == 1.0 || g == -1.0 || t == 0.0 || t == 2.0 || t == 3.0;
}

QString NecImportOutcome::FirstMessage() const
{
    if (!errors.isEmpty())
        return errors.front();
    if (!unsupported.isEmpty())
        return unsupported.front();
    return differences.isEmpty() ? QString() : differences.front();
}

namespace {

const char* const kReportHint =
    "Please check the Note panel in the Setup tab for a detailed report.";

// The sentence that names the cards the model lacks.
QString DiffersSentence(const QStringList& codes)
{
    return QStringLiteral("The model differs from the NEC file: the %1 card(s) are not supported.")
        .arg(codes.join(QStringLiteral(", ")));
}

// The sentence that names what the model holds otherwise than the deck.
QString HeldOtherwiseSentence(const QStringList& clauses)
{
    return QStringLiteral("The model differs from the NEC file: %1.")
        .arg(clauses.join(QStringLiteral("; ")));
}

// The sentences of the unsupported cards and of the differences, each when
// there are any.
QStringList DifferenceSentences(const NecImportOutcome& outcome)
{
    QStringList sentences;
    if (!outcome.unsupportedCodes.isEmpty())
        sentences << DiffersSentence(outcome.unsupportedCodes);
    if (!outcome.differenceClauses.isEmpty())
        sentences << HeldOtherwiseSentence(outcome.differenceClauses);
    return sentences;
}

}  // namespace

QString NecImportErrorBoxText()
{
    return QStringLiteral("Error in NEC file.\n") + QLatin1String(kReportHint);
}

QString NecImportErrorBoxText(const NecImportOutcome& outcome)
{
    QString text = NecImportErrorBoxText();
    if (!outcome.decimalComma.isEmpty())
        text += QStringLiteral("\n \nThe file seems to write numbers with a decimal comma (%1). "
                               "NEC cards take a decimal point (0.25): a comma separates two "
                               "fields.")
                    .arg(outcome.decimalComma);
    return text;
}

QString NecImportBoxText(const NecImportOutcome& outcome)
{
    if (outcome.refused)
        return outcome.FirstMessage() + QStringLiteral("\nNothing was imported from the NEC file.");
    const QStringList sentences = DifferenceSentences(outcome);
    if (sentences.isEmpty())
        return NecImportErrorBoxText(outcome);
    const QString differs = sentences.join(u'\n');
    if (outcome.errors.isEmpty())
        return differs + u'\n' + QLatin1String(kReportHint);
    return NecImportErrorBoxText(outcome) + u'\n' + differs;
}

void ShowNecImportBox(const NecImportOutcome& outcome)
{
    if (!outcome.Reported())
        return;
    if (outcome.CardNotTaken())
        platform::ShowError(NecImportBoxText(outcome));
    else
        platform::ShowInformation(NecImportBoxText(outcome));
}

NecImportOutcome ReadNecFile(std::istream& file, WireList& wires, ConnectList& connections,
                             TransLineList& lines, QString& notes, std::uint8_t& wiresImported,
                             NecImportSettings& settings)
{
    wiresImported = 0;
    file.clear();
    file.seekg(0, std::ios::beg);
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    const std::vector<nec::CardLine> cardLines = nec::SplitCardLines(
        QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size())));

    // All or nothing: a refusal or a failure puts back the model, the notes
    // and the settings as they were.
    ImportCheckpoint checkpoint(wires, connections, lines);
    const NecImportSettings settingsBefore = settings;
    const qsizetype notesBefore = notes.size();
    const auto putBack = [&] {
        checkpoint.Restore();
        settings = settingsBefore;
        notes.truncate(notesBefore);
        wiresImported = 0;
    };
    NecImportOutcome outcome;
    try {
        nec::Reader reader(wires, connections, lines, settings, wiresImported);
        outcome = reader.Run(cardLines, notes);
    } catch (const nec::ImportRefusal& refusal) {
        putBack();
        outcome = NecImportOutcome();
        outcome.errors << refusal.message;
        outcome.refused = true;
        return outcome;
    } catch (...) {
        putBack();
        throw;
    }
    if (!outcome.Reported())
        return outcome;

    notes += QStringLiteral("\r\nNEC ERROR REPORT\r\n----------------------------\r\n");
    for (const QString& line : outcome.errors + outcome.unsupported + outcome.differences)
        notes += line + QStringLiteral("\r\n");
    QStringList closing;
    if (!outcome.errors.isEmpty())
        closing << QStringLiteral(
            "If 'TL' lines are present, they will not be imported until the errors are "
            "corrected.");
    closing << DifferenceSentences(outcome);
    notes += QStringLiteral("\r\n") + closing.join(QStringLiteral("\r\n"));
    return outcome;
}

void ImportNecFile(std::istream& file, WireList& wires, ConnectList& connections,
                   TransLineList& lines, QString& notes, std::uint8_t& wiresImported,
                   NecImportSettings& settings)
{
    const NecImportOutcome outcome =
        ReadNecFile(file, wires, connections, lines, notes, wiresImported, settings);
    ShowNecImportBox(outcome);
}

void ImportNecFile(std::istream& file, WireList& wires, ConnectList& connections,
                   TransLineList& lines, QString& notes, std::uint8_t& wiresImported, double& ifrq,
                   double& nfrq, double& fmhz, double& delfrq, double& groundPlane,
                   double& groundType, double& nradl, double& epse, double& sig,
                   double& radialLength, double& radialWireRadius, double& patternMode, double& nth,
                   double& nph, double& thets, double& phis, double& dth, double& dph, double& rfld)
{
    NecImportSettings s;
    double* const fields[] = {&ifrq,
                              &nfrq,
                              &fmhz,
                              &delfrq,
                              &groundPlane,
                              &groundType,
                              &nradl,
                              &epse,
                              &sig,
                              &radialLength,
                              &radialWireRadius,
                              &patternMode,
                              &nth,
                              &nph,
                              &thets,
                              &phis,
                              &dth,
                              &dph,
                              &rfld};
    double* const members[] = {
        &s.FrequencyType,      &s.FrequencyCount, &s.StartFrequency,   &s.FrequencyIncrement,
        &s.GroundPlane,        &s.GroundType,     &s.RadialCount,      &s.GroundPermittivity,
        &s.GroundConductivity, &s.RadialLength,   &s.RadialWireRadius, &s.PatternMode,
        &s.ThetaCount,         &s.PhiCount,       &s.ThetaStart,       &s.PhiStart,
        &s.ThetaStep,          &s.PhiStep,        &s.PatternDistance};
    // The values go in as they stand, so a card the file lacks leaves them.
    for (std::size_t i = 0; i < std::size(fields); ++i)
        *members[i] = *fields[i];
    ImportNecFile(file, wires, connections, lines, notes, wiresImported, s);
    for (std::size_t i = 0; i < std::size(fields); ++i)
        *fields[i] = *members[i];
}
