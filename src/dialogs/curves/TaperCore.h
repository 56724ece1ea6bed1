// The widget-free part of the tapered curve dialogs: a curve cut into N
// pieces laid end to end, whose radius and coating thickness change linearly
// from the first piece to the last.
//
// A member describes its curve through a TaperCurve (its own checks and its
// samples); RunTaperOk runs what all share: the checks in their order, every
// text read, the samples, the pieces made and counted, and only then the
// undo hook and the appends, so a refusal leaves the model as it was.
#pragma once

#include "dialogs/curves/CurveCore.h"

#include <array>
#include <vector>

// The class of the pieces: two-point straight pieces or three-point pieces.
enum class TaperPiece { Linear, Quadratic, Arc };

// Texts of the "Attributes" and "Materials" tabs of the tapered dialogs.
struct TaperFrameTexts {
    QString wires = QStringLiteral("0");
    QString seg = QStringLiteral("0");
    QString startRadius = QStringLiteral("0");
    QString endRadius = QStringLiteral("0");
    QString res = QStringLiteral("0");
    QString eps = QStringLiteral("1");
    QString mu = QStringLiteral("1");
    QString startThick = QStringLiteral("0");
    QString endThick = QStringLiteral("0");
};

class TaperCurve {
public:
    virtual ~TaperCurve() = default;
    virtual TaperPiece PieceClass() const = 0;
    // The member's geometry checks, in their order (geometry tab).
    virtual std::optional<CheckFailure> Check() const = 0;
    // Samples 0 to M of the curve for `pieces` pieces: M = pieces for the
    // straight pieces, 2 pieces for the others. Reads the geometry texts.
    virtual std::vector<Wire::Point3> Samples(unsigned pieces) const = 0;
    // Whether pieces whose three samples lie on one line must be refused
    // (the helix and the spirals, where whole turns per piece give them).
    virtual bool RefusesStraightPieces() const { return false; }
};

// One piece: a Linear through start and end, or a Quadratic or an ArcCurve
// through start, middle and end (an arc keeps the middle as its defining
// values); circular section of radius r, coating thickness t, magenta for an
// odd index k.
struct TaperPieceSpec {
    TaperPiece kind = TaperPiece::Linear;
    Wire::Point3 start{}, middle{}, end{};
    std::uint16_t count = 1;
    double radius = 0.0;
    double thickness = 0.0;
    double resistivity = 0.0;
    double permittivity = 1.0;
    double permeability = 1.0;
    unsigned index = 0;
};
std::unique_ptr<Wire> MakeTaperPiece(const TaperPieceSpec& spec);
// Extends the view to the piece and appends it to the list, which joins it
// to the previous piece.
void AddTaperPiece(WireList& list, std::unique_ptr<Wire> piece);

// The colour of the odd pieces.
inline constexpr std::uint32_t kTaperOddColor = 0xFF00FF;

// Whether the three points lie on one line, or two of them coincide:
// |D2 x D3| / (|D2| |D3|) below 1e-9 with D2 = middle - start and
// D3 = end - start.
bool SamplesInLine(const Wire::Point3& start, const Wire::Point3& middle, const Wire::Point3& end);

struct TaperOkOutcome {
    std::optional<CheckFailure> failure;  // nothing was appended
    std::vector<Wire*> appended;          // the pieces in curve order, owned by the list
};

TaperOkOutcome RunTaperOk(const TaperCurve& curve, const TaperFrameTexts& frame,
                          const CurveUnits& units, WireList& list);

namespace TaperMessage {
inline const QString InvalidWires = QStringLiteral("Invalid number of wires");
inline const QString InvalidSegments = QStringLiteral("Invalid number of segments per wire");
}  // namespace TaperMessage

// ---- The members ----

struct TaperLineTexts {
    std::array<QString, 3> p1{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")};
    std::array<QString, 3> p2{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")};
};

struct TaperThreePointTexts {
    std::array<QString, 9> points{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
                                  QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
                                  QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")};
};

// Circle (centre in p1), helix (start in p1) and spirals (start in p1).
struct TaperRoundTexts {
    std::array<QString, 3> p1{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")};
    QString radius = QStringLiteral("0");
    QString pitch = QStringLiteral("0");
    QString turns = QStringLiteral("0");
    QString theta = QStringLiteral("0");
    QString phi = QStringLiteral("0");
    QString rotation = QStringLiteral("0");
};

enum class TaperRound { Circle, Helix, ArchSpiral, LogSpiral };

std::unique_ptr<TaperCurve> MakeTaperLine(TaperLineTexts texts, double lengthFactor);
std::unique_ptr<TaperCurve> MakeTaperQuadratic(TaperThreePointTexts texts, double lengthFactor);
std::unique_ptr<TaperCurve> MakeTaperArc(TaperThreePointTexts texts, double lengthFactor);
std::unique_ptr<TaperCurve> MakeTaperRound(TaperRound kind, TaperRoundTexts texts,
                                           double lengthFactor);
