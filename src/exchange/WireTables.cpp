// Readers of the DXF LINE entities and of the two straight-wire tables.
#include "exchange/WireTables.h"

#include "engine/SpecialFunctions.h"
#include "model/Helpers.h"
#include "model/Linear.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "platform/Dialogs.h"
#include "settings/AppSettings.h"

#include <QString>

#include <array>
#include <cmath>
#include <iterator>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace {

// Both count functions return 0 for anything above this limit, and callers reject 0, so the later
// casts to the 16-bit segments field lose nothing.
constexpr std::uint32_t kMaxSegments = 65535;

using Point = std::array<double, 3>;

// One straight wire to append, all values in metres.
struct StraightWire {
    Point start{};
    Point end{};
    double radius = 0.0;
    std::uint16_t segments = 0;
    // The two coating defaults stay in force for DXF and MM wires, since only the EZ reader sets
    // these fields.
    double coatingPermittivity = 1.0;
    double coatingThickness = 0.0;
};

std::string ReadWhole(std::istream& file)
{
    // The state is cleared first because seekg does nothing on a stream whose fail flag is still
    // set.
    file.clear();
    file.seekg(0, std::ios::beg);
    std::string data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
        throw std::ios_base::failure("read failed");
    return data;
}

double Distance(const Point& a, const Point& b)
{
    return std::sqrt((b[0] - a[0]) * (b[0] - a[0]) + (b[1] - a[1]) * (b[1] - a[1]) +
                     (b[2] - a[2]) * (b[2] - a[2]));
}

// The segment count a file gives (> 0), cut toward zero; 0 when the cut gives
// 0 or more than 16 bits hold.
std::uint32_t GivenSegmentCount(double value)
{
    const double n = std::trunc(value);
    // The negated comparison also turns away NaN, and the range is settled before the cast because
    // converting an out-of-range double to an integer is undefined. So 12.9 gives 12, while 0.4
    // and 70000 give 0.
    if (!(n >= 1.0) || n > kMaxSegments)
        return 0;
    return static_cast<std::uint32_t>(n);
}

// Appends through the import's batch, so each wire costs the same however
// many came before it. A wire the wire file could not hold again (ends so
// far apart that its direction is not finite) is not appended: false.
bool Append(WireList::Batch& wires, const StraightWire& w, std::uint8_t& added)
{
    auto wire = std::make_unique<Linear>();
    wire->SetSectionAndMaterial(w.segments, SectionKind::Circular, w.radius, 0.0, 0.0,
                                w.coatingPermittivity, 1.0, w.coatingThickness);
    wire->SetByTwoPoints(w.start[0], w.start[1], w.start[2], w.end[0], w.end[1], w.end[2], true);
    // This test comes before the view extent and the list are touched, so a rejected wire leaves
    // no trace in either and is freed on return.
    if (!wire->GeometryUsable())
        return false;
    wire->ExtendViewExtent();
    wires.Append(std::move(wire));
    // Only ever raised here; the importers reset it once on entry, so one good wire is enough
    // whatever follows it.
    added = 1;
    return true;
}

const char* const kNotFiniteLine = "Wire coordinates or length not finite at line no. %1";

void LineError(const char* message, int line)
{
    platform::MessageDlg(QString::fromLatin1(message).arg(line), platform::MessageKind::Error,
                         platform::MessageButtons::Ok);
}

// A number of a wire table: the system's decimal symbol, nothing else.
bool TableNumber(const QString& text, double& value)
{
    // The exception becomes a plain false, so one unreadable number costs its own line and the
    // import goes on.
    try {
        value = TextToFloat(text);
        return true;
    } catch (const ConversionError&) {
        return false;
    }
}

// ---- DXF ----

struct DxfEntity {
    // An empty slot means the group never appeared, which differs from a given 0. A group that
    // occurs twice keeps its later value.
    std::array<std::optional<double>, 6> values;  // 10, 20, 30, 11, 21, 31
    bool bad = false;
};

// Slots 0 to 2 are the start point and 3 to 5 the end point, the order FinishDxfEntity relies on;
// -1 marks a group to pass over.
int CoordinateSlot(int code)
{
    switch (code) {
    case 10:
        return 0;
    case 20:
        return 1;
    case 30:
        return 2;
    case 11:
        return 3;
    case 21:
        return 4;
    case 31:
        return 5;
    default:
        return -1;
    }
}

// The lines of the file one at a time, CR and every blank dropped; a last
// line without a line end counts only when something is left of it. One
// line is held at a time, so a big file costs no memory per line.
class DxfLineReader {
public:
    // Only a reference to the text is kept, so the string must outlive the reader.
    explicit DxfLineReader(const std::string& data) : data_(data) {}

    bool Next(QString& line)
    {
        if (pos_ >= data_.size())
            return false;
        buffer_.clear();
        while (pos_ < data_.size()) {
            const char c = data_[pos_++];
            // An empty line is returned too, because dropping it would shift the pairing of group
            // codes and values for the rest of the file.
            if (c == '\n')
                return Take(line);
            if (c != '\r' && c != ' ')
                buffer_.push_back(c);
        }
        return !buffer_.empty() && Take(line);
    }

private:
    bool Take(QString& line)
    {
        line = QString::fromLatin1(buffer_.data(), static_cast<qsizetype>(buffer_.size()));
        return true;
    }

    const std::string& data_;
    std::size_t pos_ = 0;
    std::string buffer_;
};

// Appends the wire of a finished entity or reports it; true when it was bad.
bool FinishDxfEntity(const DxfEntity& e, WireList::Batch& wires, std::uint8_t& added)
{
    const auto& v = e.values;
    // Both x and y of each end are required. Slots 2 and 5, the z values, may be missing, as in a
    // flat drawing, and then read 0.
    if (e.bad || !v[0] || !v[1] || !v[3] || !v[4])
        return true;
    StraightWire w;
    w.start = {*v[0], *v[1], v[2].value_or(0.0)};
    w.end = {*v[3], *v[4], v[5].value_or(0.0)};
    if (w.start == w.end) {
        platform::MessageDlg(QStringLiteral("Start Point equal to End Point."),
                             platform::MessageKind::Error, platform::MessageButtons::Ok);
        // Equal ends have just had their own box, so false keeps them from raising the general DXF
        // error box as well.
        return false;
    }
    const double length = Distance(w.start, w.end);
    const std::uint32_t n = AutomaticSegmentCount(length);
    if (n == 0)
        return true;
    w.segments = static_cast<std::uint16_t>(n);
    // A wire 10 m long gets a radius of 0.05 m.
    w.radius = 0.005 * length;
    // Append reports success while this function reports a bad entity, hence the negation.
    return !Append(wires, w, added);
}

// ---- MM ----

bool IsMmSeparator(QChar c) { return c == u' ' || c == u','; }

// Cuts the eight values out of one line; false when the line ends before the
// eighth value has begun.
bool CutMmValues(const QString& line, std::array<QString, 8>& values)
{
    qsizetype p = 0;
    const qsizetype size = line.size();
    for (int i = 0; i < 7; ++i) {
        if (p >= size)
            return false;
        qsizetype end = p + 1;  // a value's first character always belongs to it
        while (end < size && !IsMmSeparator(line[end]))
            ++end;
        values[i] = line.mid(p, end - p);
        p = end;
        // A tab is skipped here once a blank or comma has ended the value, but it does not end a
        // value itself: "1<tab>2" stays one piece of text.
        while (p < size && (IsMmSeparator(line[p]) || line[p] == u'\t'))
            ++p;
    }
    if (p >= size)
        return false;
    QString last = line.mid(p);
    last.remove(u' ');
    last.remove(u',');
    values[7] = last;
    return true;
}

// ---- EZ ----

constexpr std::size_t kEzRecordSize = 106;

// Offsets count bytes from 0 at the start of the record. The last field ends at 96 + 8 = 104,
// inside the 106 bytes, and a new field must stay within them because EzText does not check.
struct EzField {
    std::size_t offset;
    std::size_t width;
};

// x1, y1, z1, x2, y2, z2, diameter, segments, permittivity, thickness.
constexpr std::array<EzField, 10> kEzFields{
    {{13, 7}, {21, 7}, {29, 7}, {46, 7}, {54, 7}, {62, 7}, {70, 9}, {82, 4}, {89, 6}, {96, 8}}};

QString EzText(const std::string& record, const EzField& f)
{
    return QString::fromLatin1(record.data() + f.offset, static_cast<qsizetype>(f.width));
}

}  // namespace

std::uint32_t AutomaticSegmentCount(double length)
{
    // With the wave number k = 2 pi / wavelength, 5 L k / pi equals 10 L / wavelength. For L = 10
    // m and k = 0.2 per metre this is 3.18, rounded up to 4.
    const double n = std::ceil(5.0 * length * AppSettings.MaxWaveNumber / std::numbers::pi);
    // Written as a negation so that NaN fails as well as infinity and counts that are too large.
    if (!(n <= kMaxSegments))
        return 0;
    return n < 1.0 ? 1u : static_cast<std::uint32_t>(n);
}

void ImportDxfFile(std::istream& file, WireList& wires, std::uint8_t& added)
{
    added = 0;
    const std::string data = ReadWhole(file);
    DxfLineReader lines(data);
    WireList::Batch batch(wires);
    bool anyBad = false;
    std::optional<DxfEntity> entity;
    QString codeText;
    QString value;
    // The file as pairs of lines: a group code and its value.
    while (lines.Next(codeText) && lines.Next(value)) {
        bool codeOk = false;
        const int code = codeText.toInt(&codeOk);
        if (!codeOk)
            continue;
        // Group 0 both closes the open entity and may open the next. For a type other than LINE
        // the entity stays empty, so the coordinates of a circle, say, are passed over below.
        if (code == 0) {
            if (entity)
                anyBad |= FinishDxfEntity(*entity, batch, added);
            entity.reset();
            if (value == QStringLiteral("LINE"))
                entity.emplace();
            continue;
        }
        if (!entity)
            continue;
        const int slot = CoordinateSlot(code);
        if (slot < 0)
            continue;
        QString text = value;
        try {
            entity->values[slot] = ParseDecimal(text);
        } catch (const ConversionError&) {
            // The entity stays open and is only marked, so its remaining groups are still consumed
            // and FinishDxfEntity rejects it as a whole.
            entity->bad = true;
        }
    }
    // The last entity may have no group 0 after it, so it is finished here.
    if (entity)
        anyBad |= FinishDxfEntity(*entity, batch, added);
    if (anyBad)
        platform::MessageDlg(QString::fromLatin1(kDxfErrorText), platform::MessageKind::Error,
                             platform::MessageButtons::Ok);
}

void ImportTextWires(std::istream& file, WireList& wires, const double& lengthFactor,
                     const double& radiusFactor, std::uint8_t& added)
{
    added = 0;
    const std::string data = ReadWhole(file);
    WireList::Batch batch(wires);
    // Counts every CR LF line, including empty and rejected ones, so the number in a message
    // matches the line in the file.
    int number = 0;
    std::size_t start = 0;
    // Comparing p + 1 with the size keeps data[p + 1] in range and also holds for an empty file,
    // where size() - 1 would wrap round.
    for (std::size_t p = 0; p + 1 < data.size(); ++p) {
        if (data[p] != '\r' || data[p + 1] != '\n')
            continue;
        ++number;
        const QString line =
            QString::fromLatin1(data.data() + start, static_cast<qsizetype>(p - start));
        start = p + 2;

        std::array<QString, 8> texts;
        std::array<double, 8> v{};
        bool good = CutMmValues(line, texts);
        for (std::size_t i = 0; good && i < texts.size(); ++i)
            good = TableNumber(texts[i], v[i]);
        std::uint32_t given = 0;
        // A count of 0 or less leaves given at 0, which selects the automatic count further down.
        // A positive count that cannot be used, such as 0.5, makes the line bad instead of falling
        // back to automatic.
        if (good && v[7] > 0.0) {
            given = GivenSegmentCount(v[7]);
            good = given > 0;
        }
        if (!good) {
            LineError("Error in text file at line no. %1", number);
            continue;
        }
        StraightWire w;
        // The factors are units per metre: with a factor of 1000, 2500 in the file becomes 2.5 m.
        w.start = {v[0] / lengthFactor, v[1] / lengthFactor, v[2] / lengthFactor};
        w.end = {v[3] / lengthFactor, v[4] / lengthFactor, v[5] / lengthFactor};
        w.radius = v[6] / radiusFactor;
        if (w.start == w.end) {
            LineError("Start Point equal to End Point at line no. %1", number);
            continue;
        }
        // The negation rejects NaN along with zero and negative radii.
        if (!(w.radius > 0.0)) {
            LineError("Invalid wire radius at line no. %1", number);
            continue;
        }
        const std::uint32_t n = given > 0 ? given : AutomaticSegmentCount(Distance(w.start, w.end));
        if (n == 0) {
            LineError("Error in text file at line no. %1", number);
            continue;
        }
        w.segments = static_cast<std::uint16_t>(n);
        if (!Append(batch, w, added))
            LineError(kNotFiniteLine, number);
    }
}

void ImportDataWires(std::istream& file, WireList& wires, const double& lengthFactor,
                     const double& radiusFactor, std::uint8_t& added)
{
    added = 0;
    file.clear();
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    // tellg returns -1 on failure, which must be caught before the cast to an unsigned size below.
    if (size < 0)
        throw std::ios_base::failure("size unknown");
    file.seekg(0, std::ios::beg);
    // Whole division drops a partial tail: 250 bytes give two records, and the last 38 bytes are
    // never read.
    const std::size_t records = static_cast<std::size_t>(size) / kEzRecordSize;
    std::string record(kEzRecordSize, '\0');
    WireList::Batch batch(wires);
    for (std::size_t r = 0; r < records; ++r) {
        const int number = static_cast<int>(r + 1);
        if (!file.read(record.data(), static_cast<std::streamsize>(kEzRecordSize)))
            throw std::ios_base::failure("read failed");

        std::array<double, 10> v{};
        bool good = true;
        bool gauge = false;
        for (std::size_t i = 0; i < kEzFields.size(); ++i) {
            QString text = EzText(record, kEzFields[i]);
            if (i == 6) {
                // The gauge is whatever follows the mark, so a field holding "#12" yields 12 with
                // gauge set. A mark in the ninth character is not seen, and the text then goes to
                // TableNumber unchanged.
                const qsizetype mark = text.left(8).indexOf(u'#');
                if (mark >= 0) {
                    gauge = true;
                    text = text.mid(mark + 1);
                }
            }
            // The conversion stands on the left of &&, so each field is converted even after one
            // has failed.
            good = TableNumber(text, v[i]) && good;
        }
        std::uint32_t given = 0;
        if (good && v[7] > 0.0) {
            given = GivenSegmentCount(v[7]);
            good = given > 0;
        }
        if (!good) {
            LineError("Error in text file at line no. %1", number);
            continue;
        }
        StraightWire w;
        w.start = {v[0] / lengthFactor, v[1] / lengthFactor, v[2] / lengthFactor};
        w.end = {v[3] / lengthFactor, v[4] / lengthFactor, v[5] / lengthFactor};
        // The gauge result is used as metres directly; only a plain diameter is in the
        // cross-section unit and needs the division.
        const double diameter = gauge ? AwgDiameter(v[6]) : v[6] / radiusFactor;
        w.coatingPermittivity = v[8];
        w.coatingThickness = v[9] / radiusFactor;
        if (w.start == w.end) {
            LineError("Start Point equal to End Point at line no. %1", number);
            continue;
        }
        if (!(diameter > 0.0)) {
            LineError("Invalid wire diameter at line no. %1", number);
            continue;
        }
        if (w.coatingThickness < 0.0) {
            LineError("Invalid coating thickness at line no. %1", number);
            continue;
        }
        const std::uint32_t n = given > 0 ? given : AutomaticSegmentCount(Distance(w.start, w.end));
        if (n == 0) {
            LineError("Error in text file at line no. %1", number);
            continue;
        }
        w.segments = static_cast<std::uint16_t>(n);
        // The table gives a diameter but the wire takes a radius: 2 with a factor of 1000 is 0.002
        // m across, so the radius is 0.001 m.
        w.radius = diameter / 2.0;
        if (!Append(batch, w, added))
            LineError(kNotFiniteLine, number);
    }
}
