// Writers of the model in other programs' formats: a NEC card deck, the
// wires as DXF LINE entities, and a script of card calls.
//
// Each writes plain 8-bit text at the stream's position, a single LF after
// every line, reals with "." whatever the locale ("%1.8g" for the deck and
// the script, "%1.6g" for DXF), lengths in metres, frequencies in megahertz
// and angles in degrees. A wire's tag is its 1-based position in the list
// (wires of every kind counted); a segment number is the index plus 1. The
// writers read the model and AppSettings and change neither; a stream
// failure is left for the caller to find on the stream.
#pragma once

#include <QString>

#include <cstdint>
#include <ostream>

class WireList;
class TransLineList;

// Curved wires (arcs, circles, helices, spirals, quadratic wires): the deck
// and the script write each as a chain of straight GW cards of one segment,
// one per segment, all under the wire's tag, running through its segment ends
// (its first card from the wire's start, its last to its end; a circle's
// chain closes on itself). The tag-wide segment numbers of the EX, LD, IS and
// TL cards then name the wire's own segments, which the NEC import maps back
// to the same segment of the chain it makes. The DXF writes the same chain
// as LINE entities.
//
// What the deck or the script could not carry: a line whose two ends are on
// ports is left out when an end matches no port marker; a frequency list of
// several entries is cut to its first.
struct ExportOmissions {
    int lines = 0;
    bool frequencyListCut = false;

    bool Any() const { return lines > 0 || frequencyListCut; }
};

// The text of the one warning box shown after an export with omissions.
QString ExportOmissionsText(const ExportOmissions& omitted);

// NEC deck: "CM VELMOR Studio", "CM ", "CE", GW per straight wire and GW
// chains for curved wires, GE (only
// when the model has a wire) and GN by the environment, TL per line between
// ports, LD per load and conductivity, IS per coated wire, FR, EX per
// source, EK with the exact kernel ("EK -1" without it), RP, EN.
ExportOmissions ExportNecFile(std::ostream& out, const WireList& wires, const TransLineList& lines);

// DXF: an ENTITIES section with one LINE entity on layer "0" per straight
// wire and a chain of LINE entities per curved wire.
void ExportDxfFile(std::ostream& out, const WireList& wires);

// Script: the deck's content as calls GW(...), GE(...), ... inside
// "antenna = [" ... "];", followed by an empty line and
// "mputl(antenna,'C:/DirectoryName/filename.nec');".
ExportOmissions ExportSceFile(std::ostream& out, const WireList& wires, const TransLineList& lines);

// The writer an export uses. A file name whose extension is one the export
// knows decides (".nec" and ".txt" the deck, ".dxf" the DXF, ".sce" the
// script, in any letter case); for any other name the save dialog's filter
// does (3 "DXF", 4 "SCE", every other index the deck).
enum class ExportFormat { NecDeck, Dxf, Script };
ExportFormat ExportFormatFor(const QString& fileName, int filterIndex);

// Number of values start, start + step, ... up to stop (a quotient within
// 1e-9 of a whole number counts as that number); 1 when that is no count of
// at least 1 (a step of 0 or against the range).
int LinearCount(double start, double step, double stop);
// Number of values start, start x factor, ... up to stop; 1 for a factor not
// above 1 or a range that gives no count.
int MultiplicativeCount(double start, double factor, double stop);
