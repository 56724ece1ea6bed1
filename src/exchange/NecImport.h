// Reader of NEC card files (the input deck of the Numerical Electromagnetics
// Code): wires, sources, loads, wire insulation and transmission lines are
// added to the model; the frequency, ground and radiation-pattern cards are
// handed back to the caller.
//
// A card is a line whose first two non-blank characters are a known card
// code: "CM" (comment), "EX", "LD", "IS", "TL", "GW", "GH", "GA", "GM", "GS",
// "FR", "GE", "GN", "RP", "EK", in either case. "EK" carries the Exact
// Kernel choice and "KH" (a tuning of the kernel's approximation) is read
// without effect. Structure, ground and network cards the reader does not
// build ("GR", "GX", "GC", "GF", "GD", "SP", "SM", "SC", "NT", "WG", "NX")
// are reported ("Line n: GR command not supported"), since the model differs
// from the deck, but they cost nothing else: the wires, sources, loads and
// transmission lines the deck describes are still imported. Other lines
// ("CE", output and run cards such as "EN", "NE", "XQ", unknown codes, blank
// lines) are skipped without a message.
// Fields are separated by any run of blanks and tabs holding at most one
// comma (column-aligned decks read as written); two commas in a row leave a
// field that does not convert. Fields missing at the end of a line are 0, and
// the card's checks judge them. Whatever follows a card's last field on its
// line is ignored. A field the card reads that does not convert (a letter,
// "1O", a number past a double's range) makes the card incomplete ("Line 7:
// incomplete LD command"): such a card has no effect at all, no wire, row or
// setting, as if the deck lacked it. Fields the card does not read (option
// fields of the format) are not converted. Lengths are metres, angles
// degrees. Real values are read with ParseDecimal (a "." decimal point, also
// under the decimal-comma preference); whole numbers (types, tags, segment
// numbers, counts) with the system's symbol.
//
// Segment numbers of "EX", "LD" and "TL" count over all segments of the
// wires that carry the tag, in the order the cards made them (a tag may name
// several "GW" cards, or a wire and its "GM" copies); each row goes to the one
// segment its number falls on, a fraction to the segment of its whole part
// (11.5 is the last of 11 segments, 12 names none). Rows for a whole tag
// (conductivity, coating, "LD" segments 0 to 0) reach every wire of the
// tag. Tag 0 names no wire: "GW", "GH" and "GA" cards of tag 0 make wires
// that no row reaches by tag (and "GM" copies of them keep tag 0).
//
// Loads: "LD 0" is R, L and C in series and "LD 1" the three in parallel, on
// every segment of the row's range (a zero value is an element the card
// leaves out). "LD 1" makes ParallelRLC loads; "LD 0" makes SeriesRLC loads
// when it has both L and C, else R-L or R-C loads. "LD 4" is R + jX, "LD 5"
// the conductivity.
//
// Every bad card is reported as a line "Line <n>: ..." of an error report that
// is appended to the notes text, and one error box is shown at the end (a
// deck whose cards were all taken, some held otherwise, gets an information
// box instead); what the valid cards made stays in the model, but no
// transmission line is created when the file had any error. Unsupported cards are listed in the
// same report and named once in the box; they suppress nothing. So are the
// cards the model holds otherwise than the deck asks: a "GH" whose other
// radii differ from its start radius (the helix is made untapered with the
// start radius), a "GN 2" ground (the Sommerfeld ground goes to the
// Setup page as "Sommerfeld-Wait/Asymptotic", under which horizontal wires
// get no ground loss) and an "LD" load on a segment that is a "TL" port (a
// segment holds one load record, and the port marker is that record: the
// port is kept, the load is not imported there; a card left with no segment
// is also named as not taken in the import's summary).
//
// The wires of the deck are judged against the deck's ground (DeckHasGround,
// the plane z = 0) once every card is read. Under "GE 1", which connects to
// the ground every wire end within a thousandth of its end segment's length
// of it, such an end of a straight wire is put on the ground (z = 0) and the
// notes say so; a curved wire ("GH", "GA") is moved whole by as much (turned
// about its start first when both its ends are to lie on the plane), and the
// notes say so too, unless another wire joins it away from the ground: then
// its end stays where it is, named among the cards held otherwise. A wire
// that then goes below the plane (WireBelowGround) is an error of the card
// that made it ("Line 3: wire 1 goes below the ground plane (z = 0) in
// GW"): the wire is kept, and a Run refuses the model until it is raised.
//
// Two faults refuse the whole import, since the model could not be kept as
// the deck describes it: a card whose wire (made, moved, turned, scaled or
// copied) would not be finite (Wire::GeometryUsable; a wire file could not
// hold it), and a junction list that the cards or the split at inner segment
// ends would take past 65,535 junctions. The import then leaves the model,
// the notes and the settings exactly as they were, and its report is that
// card's one message ("Line 3: wire coordinates or length not finite in GM", "Line 5: too many
// segments or junctions in GM"). Any other failure (stream, memory) also
// leaves the model as it was before it passes on.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <istream>
#include <vector>

class WireList;
class ConnectList;
class TransLineList;

// The values of the "FR", "GE", "GN" and "RP" cards. A card writes its own
// fields only; the caller presets the four marker fields (Preset) so that a
// card the file lacks shows as its marker. The reader changes no setting.
struct NecImportSettings {
    // "FR": IFRQ (0 linear sweep, otherwise multiplicative), NFRQ, FMHZ
    // (megahertz; preset 0 = no card), DELFRQ (megahertz or factor; -1 when
    // the card gives no increment).
    double FrequencyType = 0.0;
    double FrequencyCount = 0.0;
    double StartFrequency = 0.0;
    double FrequencyIncrement = 0.0;
    // "GE": -1, 0 or 1 as in the card (preset -2 = no card).
    double GroundPlane = -2.0;
    // "GN": IPERF -1, 0, 1 or 2, or 3 for a radial wire screen (preset -2 =
    // no card); NRADL; EPSE; SIG (S/m); radial length and wire radius (m).
    double GroundType = -2.0;
    double RadialCount = 0.0;
    double GroundPermittivity = 0.0;
    double GroundConductivity = 0.0;
    double RadialLength = 0.0;
    double RadialWireRadius = 0.0;
    // "RP": mode (0 normal far field; preset -1 = no card), NTH, NPH,
    // THETS, PHIS, DTH, DPH (degrees), RFLD (m). An incomplete "FR", "GE",
    // "GN" or "RP" card leaves the record as the cards before it left it.
    double PatternMode = -1.0;
    double ThetaCount = 0.0;
    double PhiCount = 0.0;
    double ThetaStart = 0.0;
    double PhiStart = 0.0;
    double ThetaStep = 0.0;
    double PhiStep = 0.0;
    double PatternDistance = 0.0;
    // "EK": 1 for "EK" or "EK 0" (Exact Kernel on), 0 for "EK -1" (off);
    // preset -1 = no card, the choice stays as it is.
    double ExactKernel = -1.0;

    // Sets the five presence markers: start frequency 0, ground plane -2,
    // ground type -2, pattern mode -1, exact kernel -1.
    void Preset();
};

// Whether the deck's ground cards give the model a ground plane (at z = 0)
// as the Setup page takes them: a "GE" card of 1 or -1 (a perfect ground
// unless a "GN" card makes it real), or a "GN" card of a real ground (type
// 0 or 2, or a radial screen).
bool DeckHasGround(const NecImportSettings& s);

// What an import found wrong with a deck, in the order of the report.
struct NecImportOutcome {
    // "Line n: ..." of the malformed cards (the Part's messages).
    QStringList errors;
    // "Line n: GR command not supported", one per card the reader does not
    // build, and the distinct codes of those cards in file order.
    QStringList unsupported;
    QStringList unsupportedCodes;
    // The lines of those cards, in file order.
    std::vector<int> unsupportedLines;
    // "Line n: ..." for each card the model holds otherwise than the deck
    // asks, and for each a clause the box names it by.
    QStringList differences;
    QStringList differenceClauses;
    // The lines of the cards among those that the model holds nothing of:
    // an "LD" card whose every segment is a "TL" port.
    std::vector<int> notTakenLines;
    // The lines of the malformed cards, once each, in file order.
    std::vector<int> errorLines;
    // Those of them whose card still changed the model or the settings
    // record (a source of a type other than 0, 5 or 6 is a voltage source; a
    // coat of no permittivity still covers its wires; a frequency, ground or
    // ground-plane card with a value out of range keeps its values; a "GM"
    // card that fills the model keeps the copies it made), once each, in
    // file order.
    std::vector<int> takenWithErrorLines;
    // The whole import was refused: `errors` holds its one message and the
    // model, the notes and the settings are as they were.
    bool refused = false;
    // The lines of the sound "TL" cards whose lines were not created, since
    // the deck had errors, in file order.
    std::vector<int> linesNotCreated;
    // A malformed card's word that reads as a number with its comma as a
    // decimal point, as "line 3: \"0,25\""; empty when there is none.
    QString decimalComma;

    bool Clean() const { return errors.isEmpty() && unsupported.isEmpty(); }
    // A card of the deck was not taken whole: a malformed card, a card the
    // reader does not build, a card the model holds nothing of, or the whole
    // deck refused. Only then is the import's box an error box; a deck whose
    // cards were all taken, some held otherwise, gets an information box.
    bool CardNotTaken() const { return refused || !Clean() || !notTakenLines.empty(); }
    // Something to report: not clean, or a card held otherwise.
    bool Reported() const { return !Clean() || !differences.isEmpty(); }
    // The first message of the report (errors first); empty when clean.
    QString FirstMessage() const;
};

// The rms value the import keeps for (one part of) an "EX" card's peak
// value: times 0.7071067812, rounded to AppSettings.SignificantDigits
// significant digits.
double NecRmsOfPeak(double peak);

// Message of the error box shown after a file with errors; with the
// outcome, followed by a paragraph on decimal commas where the deck's
// malformed cards write one.
QString NecImportErrorBoxText();
QString NecImportErrorBoxText(const NecImportOutcome& outcome);
// Message of the box shown after a deck with something to report: the error
// text above for malformed cards, one sentence that names the unsupported
// cards the model lacks and one that names what it holds otherwise; for a
// refused import the refusal and that nothing was imported.
QString NecImportBoxText(const NecImportOutcome& outcome);

// Shows the box of an outcome with something to report (NecImportBoxText):
// an error box where a card was not taken, else an information box.
void ShowNecImportBox(const NecImportOutcome& outcome);

// The import without a box: reads the deck as ImportNecFile does, appends
// the same report to `notes` and returns what was wrong. The bulk run uses
// it to skip decks without stopping at a box.
NecImportOutcome ReadNecFile(std::istream& file, WireList& wires, ConnectList& connections,
                             TransLineList& lines, QString& notes, std::uint8_t& wiresImported,
                             NecImportSettings& settings);

// Reads the whole file from its start (the stream is left open) and appends
// its wires to `wires`, with their sources, loads, conductivity and coating,
// and, when the file has no error, its transmission lines to `lines`. The
// "GM" and "GS" cards transform only the wires this file adds; they empty and
// rebuild `connections` from the whole wire list. Comment text and the error
// report are appended to `notes` (lines end with CR LF). `wiresImported` is
// set to 0 first and to 1 once a wire was added. The card values go to
// `settings` (fields of absent cards are left as they are).
//
// Uses AppSettings.CommaDecimal, SignificantDigits (rounding of source values
// and resistivities) and MaxWaveNumber (automatic segment counts); changes
// CurrentWire (null after a "GM" or "GS" card) and raises the view extent.
// Card errors never throw; a failure of the stream or of memory passes on
// once the model is put back as it was. A refused import (see above) leaves
// the model, `notes`, `settings` and CurrentWire as they were and
// `wiresImported` 0.
void ImportNecFile(std::istream& file, WireList& wires, ConnectList& connections,
                   TransLineList& lines, QString& notes, std::uint8_t& wiresImported,
                   NecImportSettings& settings);

// The same with the 19 card values as separate references, in the order
// IFRQ, NFRQ, FMHZ, DELFRQ; GE flag; GN kind, NRADL, EPSE, SIG, radial
// length, radial wire radius; RP mode, NTH, NPH, THETS, PHIS, DTH, DPH, RFLD.
// Each is written only when the file holds its card.
void ImportNecFile(std::istream& file, WireList& wires, ConnectList& connections,
                   TransLineList& lines, QString& notes, std::uint8_t& wiresImported, double& ifrq,
                   double& nfrq, double& fmhz, double& delfrq, double& groundPlane,
                   double& groundType, double& nradl, double& epse, double& sig,
                   double& radialLength, double& radialWireRadius, double& patternMode, double& nth,
                   double& nph, double& thets, double& phis, double& dth, double& dph,
                   double& rfld);
