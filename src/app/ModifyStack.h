// The options of the Modify Wires and Stack Wires dialogs as the two box
// commands use them: every field converted once, before the command takes
// its undo snapshot or changes a wire, so that a text that is no number or a
// count past 16 bits ends the command with nothing changed.
#pragma once

#include <cstdint>
#include <optional>

class TForm_Modify;
class TForm_Stack;
class Wire;

struct ModifyWireOptions {
    enum class Count { Keep, PerWire, PerWavelength };
    Count count = Count::Keep;
    double segmentsPerWire = 0.0;        // " Segments per Wire" (0: ten per wavelength)
    double segmentsPerWavelength = 0.0;  // " Segments per Wavelength"
    struct Section {
        std::int32_t kind = 0;  // SectionKind
        double a = 0.0;         // metres
        double b = 0.0;         // metres
    };
    std::optional<Section> section;
    std::optional<double> resistivity;       // ohm metres
    std::optional<double> permittivity;      // relative
    std::optional<double> permeability;      // relative
    std::optional<double> coatingThickness;  // metres
    bool deleteSources = false;
    bool deleteLoads = false;
};

// The ticked fields of the dialog, sizes divided by RadiusUnitFactor.
// Throws ConversionError for a ticked field that is no number.
ModifyWireOptions ReadModifyOptions(const TForm_Modify& form);

// The segment count the options give `wire` at AppSettings.MaxWaveNumber:
// the whole part of the count per wire (0: ceil(L 5 k / pi)), ceil(L (s / 2)
// k / pi) for s per wavelength, or the wire's own count; at least 1. Empty
// when the count does not fit 16 bits.
std::optional<std::uint16_t> ModifiedSegmentCount(const Wire& wire,
                                                  const ModifyWireOptions& options);

// Segment s of a wire of n segments as the segment of a wire of `newCount`
// segments at the same relative place: floor(newCount (s + 1) / (n + 1)),
// the quotient rounded to single precision first.
std::uint16_t RenumberedSegment(std::uint16_t s, std::uint16_t n, std::uint16_t newCount);

// Moves every source and every load of `from` to `to` (which may be the same
// wire), each to RenumberedSegment(s, n, newCount), keeping their order. Two
// records landing on one segment leave the later one in the earlier one's
// place, as Wire::SetSource and Wire::SetLoad replace a record.
void MoveRecordsRenumbered(Wire& from, Wire& to, std::uint16_t n, std::uint16_t newCount);

struct StackOptions {
    double theta = 0.0;    // axis direction, radians
    double phi = 0.0;      // radians
    double spacing = 0.0;  // metres
    std::uint16_t elements = 0;
    int position = 0;  // 0 centred, 1 forward, 2 backward
};

// The stack's fields: theta and phi from degrees, the spacing divided by
// LengthUnitFactor, the number of elements rounded up. Throws
// ConversionError for a text that is no number; empty when the number of
// elements does not fit 16 bits.
std::optional<StackOptions> ReadStackOptions(const TForm_Stack& form);
