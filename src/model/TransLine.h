// Transmission lines between two points of the model and their list.
//
// A line joins two points, each normally the centre of a wire segment that
// carries a port marker (a WireLoad of kind LoadKind::PortMarker). It is not a
// wire and has no basis functions: the solution takes it as a two-port
// admittance network between its two port segments. A line is "active" when
// both of its ends lie on ports; only active lines are drawn and enter the
// solution.
//
// Record: each line is stored in the wire file as a 144-byte record,
// little-endian, field by field, without gaps:
//   0 end 1 (3 f64), 24 end 2 (3 f64), 48 end 1 on port (u8), 49 end 2 on
//   port (u8), 50 cable type (u16), 52 Z0, 60 velocity factor, 68 length (f64
//   each), 76 loss 1 .. loss 4 (4 f64), 108 Y1, 124 Y2 (f64 real, imaginary),
//   140 colour (i32).
// The two-port admittances and the list link are not stored. Files before
// version 85 hold no line records.
#pragma once

#include "model/Complex.h"
#include "platform/BinaryIO.h"
#include "platform/Canvas.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

class TransLine {
public:
    using Point3 = std::array<double, 3>;

    static constexpr std::size_t kRecordSize = 144;
    // First wire-file version whose files carry line records.
    static constexpr std::uint16_t kFirstVersionWithLines = 85;
    // Pen colour that Set gives a line: orange.
    static constexpr platform::Color kDefaultColor = 0x00A5FF;

    // ---- Fields ----
    Point3 End1{};                // point of port 1, metres
    Point3 End2{};                // point of port 2, metres
    std::uint8_t End1OnPort = 0;  // 1 when end 1 lies on a port marker
    std::uint8_t End2OnPort = 0;  // 1 when end 2 lies on a port marker
    std::uint16_t CableType = 0;  // index into CableTypeTable; selects the loss model
    // Nominal characteristic impedance, ohms. Negative reverses the sign of
    // y12; 0 means a network given directly by its admittances.
    double Z0 = 0.0;
    double VelocityFactor = 0.0;  // relative to the speed of light
    double Length = 0.0;          // metres
    // Two-point model: attenuation 1 (dB/100 m), frequency 1 (Hz),
    // attenuation 2 (dB/100 m), frequency 2 (Hz). RLGC model: K0, K1, K2, unused.
    std::array<double, 4> Loss{};
    complexd Y1{};              // shunt admittance added at port 1, siemens
    complexd Y2{};              // shunt admittance added at port 2, siemens
    platform::Color Color = 0;  // pen colour, 0x00BBGGRR
    TransLine* Next = nullptr;  // next line of its TransLineList (the list owns the lines)

    TransLine() = default;
    TransLine(const TransLine&) = delete;
    TransLine& operator=(const TransLine&) = delete;

    // Stores every value in this order and sets the colour to kDefaultColor.
    void Set(const Point3& end1, const Point3& end2, std::uint8_t end1OnPort,
             std::uint8_t end2OnPort, std::uint16_t cableType, double z0, double velocityFactor,
             double length, double loss1, double loss2, double loss3, double loss4, complexd y1,
             complexd y2);

    // Both ends on ports.
    bool IsActive() const { return End1OnPort != 0 && End2OnPort != 0; }

    // Draws an active line on the workspace canvas (AppSettings.ViewCanvas):
    // a dashed segment between the projected ends with a filled arrow head at
    // end 2. An inactive line, or no canvas, draws nothing. The pen colour is
    // the caller's; pen width and style are restored.
    void Draw() const;

    // True when both projected ends lie in the box of centre (x, y) pixels and
    // the given half width and half height (inclusive).
    bool InsideBox(std::int32_t x, std::int32_t y, float halfWidth, float halfHeight) const;

    // Both ends rotated right-handedly by `angle` about the axis through
    // (ax, ay, az) with the direction of polar angle theta and azimuth phi.
    void Rotate(double angle, double theta, double phi, double ax, double ay, double az);
    // Both ends translated.
    void Move(double dx, double dy, double dz);
    // Mode 0: every coordinate of both ends times `factor`; mode 2: x, y and
    // z of both ends times their own factors; mode 1 (the line-length mode of
    // straight wires) and any other mode: no change.
    void Scale(std::uint8_t mode, double factor, double xFactor, double yFactor, double zFactor);

    // The 144-byte record.
    void WriteRecord(platform::BinaryWriter& out) const;
    // Reads the 144-byte record when `version` is kFirstVersionWithLines or
    // more; reads nothing otherwise. The read is checked: a short record
    // throws platform::BinaryReadError and leaves the line unchanged.
    void ReadRecord(platform::BinaryReader& in, std::uint16_t version);
};

// A straight line between the projections of two model points in the given
// pen colour on the workspace canvas; the pen colour is restored afterwards.
// Highlights a row of the transmission-line and tabular-input grids.
void DrawViewLine(const std::array<float, 3>& p1, const std::array<float, 3>& p2,
                  platform::Color color);

// The model's transmission lines in a singly linked list that owns them.
class TransLineList {
public:
    std::uint16_t ActiveCount = 0;   // lines with both ends on ports (the port check recounts it)
    std::uint16_t PortUnknowns = 0;  // set by the solver run, stored in the wire file
    std::uint8_t Lossy = 0;          // some active line has losses (set by the port check)

    TransLineList() = default;
    ~TransLineList();
    TransLineList(const TransLineList&) = delete;
    TransLineList& operator=(const TransLineList&) = delete;

    TransLine* Head() const { return head_; }
    // Number of lines.
    std::uint16_t Count() const { return count_; }

    // Links the line at the tail (its next link null), adds 1 to the count
    // and, when it is active, to the active count. A null line is ignored.
    // Throws std::length_error when the list already holds 65535 lines (the
    // most that the u16 count of the wire file can carry); the line is then
    // freed.
    void Append(std::unique_ptr<TransLine> line);

    // Unlinks and frees `line`, taking 1 from the count and, when it is
    // active, from the active count. Returns false, doing nothing, when the
    // line is null or not in the list.
    bool Delete(TransLine* line);

    // Delete(CurrentTransLine); CurrentTransLine is left for the caller to
    // reset.
    void DeleteCurrentLine();

    // Frees every line: head null, count and active count 0, and
    // CurrentTransLine null when it named one of them (a selection in another
    // list stays). The port unknowns and the lossy flag keep their values. The list
    // object itself stays; its owner frees it.
    void Clear();

    // Draws every line in list order in its own colour; the canvas pen
    // colour is restored at the end.
    void DrawAll() const;

private:
    TransLine* head_ = nullptr;
    TransLine* tail_ = nullptr;
    std::uint16_t count_ = 0;
};
