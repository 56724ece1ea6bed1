/*
 * Stores transmission lines between pairs of model points, draws and transforms them, and reads
 * and writes their file records. The list owns its lines through raw Next links: Append takes a
 * line out of its unique_ptr, and Delete, Clear or the destruction of the list frees it. Drawing
 * and the active count both go by the two port flags, so changing the flags of a linked line
 * leaves ActiveCount as it was until it is recounted. DrawAll sets the pen colour for each line
 * before Draw, which leaves the colour to its caller.
 */
#include "model/TransLine.h"

#include "model/Helpers.h"
#include "model/ModelContainers.h"
#include "model/WireDrawing.h"
#include "settings/AppSettings.h"

#include <cmath>
#include <stdexcept>

// ---------------------------------------------------------------------------
// TransLine
// ---------------------------------------------------------------------------

void TransLine::Set(const Point3& end1, const Point3& end2, std::uint8_t end1OnPort,
                    std::uint8_t end2OnPort, std::uint16_t cableType, double z0,
                    double velocityFactor, double length, double loss1, double loss2, double loss3,
                    double loss4, complexd y1, complexd y2)
{
    End1 = end1;
    End2 = end2;
    End1OnPort = end1OnPort;
    End2OnPort = end2OnPort;
    CableType = cableType;
    Z0 = z0;
    VelocityFactor = velocityFactor;
    Length = length;
    Loss = {loss1, loss2, loss3, loss4};
    Y1 = y1;
    Y2 = y2;
    // Set resets the colour too, so a caller that wants another one has to assign Color
    // afterwards, as ReadRecord does.
    Color = kDefaultColor;
}

void TransLine::Draw() const
{
    platform::Canvas* canvas = AppSettings.ViewCanvas;
    if (!IsActive() || canvas == nullptr)
        return;
    // The width is taken from the canvas and put back at the end; the style is not saved but left
    // Solid.
    const int width = canvas->PenWidth();
    canvas->SetPenStyle(platform::PenStyle::Dash);
    canvas->SetPenWidth(1);
    const FloatPoint3 p1 = ToFloatPoint(End1);
    const FloatPoint3 p2 = ToFloatPoint(End2);
    const platform::CanvasPoint a = ProjectToPixel(p1);
    const platform::CanvasPoint b = ProjectToPixel(p2);
    canvas->MoveTo(a.x, a.y);
    canvas->LineTo(b.x, b.y);
    canvas->SetPenStyle(platform::PenStyle::Solid);
    FloatPoint3 d = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
    // The head takes 5% of the line's length in model units: a 10 m line gets a head of 0.5 m.
    const float length = 0.05f * std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    DrawArrowHead(p2, d, length, 15.0f);
    canvas->SetPenWidth(width);
}

bool TransLine::InsideBox(std::int32_t x, std::int32_t y, float halfWidth, float halfHeight) const
{
    for (const Point3* end : {&End1, &End2}) {
        const FloatPoint3 p = ToFloatPoint(*end);
        float sx, sy;
        ProjectToScreen(p[0], p[1], p[2], sx, sy);
        // Written as a negated <= so that a NaN screen coordinate counts as outside; a plain >
        // test would let it through.
        if (!(std::fabs(sx - static_cast<float>(x)) <= halfWidth) ||
            !(std::fabs(sy - static_cast<float>(y)) <= halfHeight))
            return false;
    }
    return true;
}

void TransLine::Rotate(double angle, double theta, double phi, double ax, double ay, double az)
{
    for (Point3* end : {&End1, &End2}) {
        Point3& p = *end;
        // The end is input and output at once, so it turns in place. The helper takes theta and
        // phi before the angle, unlike this method.
        RotatePointAboutAxis(p[0], p[1], p[2], ax, ay, az, theta, phi, angle, p[0], p[1], p[2]);
    }
}

void TransLine::Move(double dx, double dy, double dz)
{
    for (Point3* end : {&End1, &End2}) {
        (*end)[0] += dx;
        (*end)[1] += dy;
        (*end)[2] += dz;
    }
}

void TransLine::Scale(std::uint8_t mode, double factor, double xFactor, double yFactor,
                      double zFactor)
{
    // Only the ends are scaled: Length is stored separately from them and keeps its value.
    if (mode == 0) {
        for (Point3* end : {&End1, &End2})
            for (double& c : *end)
                c *= factor;
    } else if (mode == 2) {
        for (Point3* end : {&End1, &End2}) {
            (*end)[0] *= xFactor;
            (*end)[1] *= yFactor;
            (*end)[2] *= zFactor;
        }
    }
}

void TransLine::WriteRecord(platform::BinaryWriter& out) const
{
    // The record has no tags or field lengths, so this order is the format and ReadRecord has to
    // follow it step for step.
    for (double c : End1)
        out.F64(c);
    for (double c : End2)
        out.F64(c);
    out.U8(End1OnPort);
    out.U8(End2OnPort);
    out.U16(CableType);
    out.F64(Z0);
    out.F64(VelocityFactor);
    out.F64(Length);
    for (double v : Loss)
        out.F64(v);
    out.ComplexD(Y1);
    out.ComplexD(Y2);
    out.I32(static_cast<std::int32_t>(Color));
}

void TransLine::ReadRecord(platform::BinaryReader& in, std::uint16_t version)
{
    // For older versions nothing is consumed, so the reader stays in place for whatever follows.
    if (version < kFirstVersionWithLines)
        return;
    // Read into a copy first, so that a short record leaves the line as it was.
    Point3 end1, end2;
    for (double& c : end1)
        c = in.F64();
    for (double& c : end2)
        c = in.F64();
    const std::uint8_t end1OnPort = in.U8();
    const std::uint8_t end2OnPort = in.U8();
    const std::uint16_t cableType = in.U16();
    const double z0 = in.F64();
    const double velocityFactor = in.F64();
    const double length = in.F64();
    std::array<double, 4> loss;
    for (double& v : loss)
        v = in.F64();
    const complexd y1 = in.ComplexD();
    const complexd y2 = in.ComplexD();
    const std::int32_t color = in.I32();

    Set(end1, end2, end1OnPort, end2OnPort, cableType, z0, velocityFactor, length, loss[0], loss[1],
        loss[2], loss[3], y1, y2);
    // Has to come after Set, which has just put kDefaultColor there.
    Color = static_cast<platform::Color>(color);
}

void DrawViewLine(const std::array<float, 3>& p1, const std::array<float, 3>& p2,
                  platform::Color color)
{
    platform::Canvas* canvas = AppSettings.ViewCanvas;
    if (canvas == nullptr)
        return;
    const platform::Color saved = canvas->PenColor();
    canvas->SetPenColor(color);
    const platform::CanvasPoint a = ProjectToPixel(p1);
    const platform::CanvasPoint b = ProjectToPixel(p2);
    canvas->MoveTo(a.x, a.y);
    canvas->LineTo(b.x, b.y);
    canvas->SetPenColor(saved);
}

// ---------------------------------------------------------------------------
// TransLineList
// ---------------------------------------------------------------------------

TransLineList::~TransLineList() { Clear(); }

void TransLineList::Append(std::unique_ptr<TransLine> line)
{
    if (!line)
        return;
    // Tested before release(): `line` still owns the object here, so the throw frees it. The test
    // also keeps the 16-bit count from wrapping to 0.
    if (count_ == 0xFFFF)
        throw std::length_error("The transmission-line list is full.");
    TransLine* raw = line.release();
    raw->Next = nullptr;
    if (tail_ != nullptr)
        tail_->Next = raw;
    else
        head_ = raw;
    tail_ = raw;
    ++count_;
    if (raw->IsActive())
        ++ActiveCount;
}

bool TransLineList::Delete(TransLine* line)
{
    if (line == nullptr)
        return false;
    TransLine* previous = nullptr;
    TransLine* l = head_;
    while (l != nullptr && l != line) {
        previous = l;
        l = l->Next;
    }
    // The search compares addresses only and does not read through `line`, so a pointer from
    // another list simply ends here.
    if (l == nullptr)
        return false;
    if (previous != nullptr)
        previous->Next = l->Next;
    else
        head_ = l->Next;
    // Removing the last line moves the tail back: for A, B, C without C it becomes B. For a single
    // line `previous` is null, so head and tail both end up null.
    if (tail_ == l)
        tail_ = previous;
    --count_;
    // ActiveCount is public and can be set from outside; the guard keeps it from wrapping below 0
    // to 65535.
    if (l->IsActive() && ActiveCount > 0)
        --ActiveCount;
    delete l;
    return true;
}

void TransLineList::DeleteCurrentLine() { Delete(CurrentTransLine); }

void TransLineList::Clear()
{
    TransLine* l = head_;
    while (l != nullptr) {
        // The link is read before the delete, since it goes with the line.
        TransLine* next = l->Next;
        // The selection never outlives its line.
        if (l == CurrentTransLine)
            CurrentTransLine = nullptr;
        delete l;
        l = next;
    }
    head_ = nullptr;
    tail_ = nullptr;
    count_ = 0;
    ActiveCount = 0;
}

void TransLineList::DrawAll() const
{
    platform::Canvas* canvas = AppSettings.ViewCanvas;
    if (canvas == nullptr)
        return;
    const platform::Color saved = canvas->PenColor();
    for (const TransLine* l = head_; l != nullptr; l = l->Next) {
        canvas->SetPenColor(l->Color);
        l->Draw();
    }
    canvas->SetPenColor(saved);
}
