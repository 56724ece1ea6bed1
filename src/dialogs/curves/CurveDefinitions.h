// The geometry of each curve dialog, built from the texts of its geometry
// tabs: the checks of its definitions, the setter it runs and the defining
// values it hands the wire; and the reverse, the texts that show a wire
// again for Modify.
//
// Lengths are typed in the length unit (divided by CurveUnits::length),
// angles in degrees. The ...TextsFromWire functions start from `base` and
// write the texts that the wire's definition shows; the others keep their
// texts, as the edits of a dialog keep theirs.
#pragma once

#include "dialogs/curves/CurveCore.h"

#include <array>

class Linear;
class ArcCurve;
class Quadratic;
class Circle;
class Helix;
class SpiralCurve;

// ---- Line: 0 "2 Points", 1 "Start - Direction - Length" ----
struct LineTexts {
    int option = 0;
    std::array<QString, 3> p1{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")};
    std::array<QString, 3> p2{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")};
    QString theta = QStringLiteral("0");
    QString phi = QStringLiteral("0");
    QString length = QStringLiteral("0");
};

class LineDefinition : public CurveDefinition {
public:
    LineDefinition(LineTexts texts, double lengthFactor) : t_(std::move(texts)), lf_(lengthFactor)
    {}
    std::optional<CheckFailure> Check(bool preview) const override;
    std::unique_ptr<Wire> NewWire() const override;
    void Place(Wire& wire, const std::optional<Wire::Point3>& first) const override;

private:
    LineTexts t_;
    double lf_;
};

LineTexts LineTextsFromWire(const Linear& wire, double lengthFactor, LineTexts base = {});

// ---- Arc: 0 "3 Points", 1 "Start - Center - End"; Quadratic ----
struct ThreePointTexts {
    int option = 0;
    // X1, Y1, Z1, X2, ..., Z3.
    std::array<QString, 9> points{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
                                  QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
                                  QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")};
};

// True when the three points (nine numbers, in the order of the edits) give
// a cross product (P2 - P1) x (P3 - P1) that is exactly 0.
bool PointsInLine(const std::array<double, 9>& p);

class ArcDefinition : public CurveDefinition {
public:
    ArcDefinition(ThreePointTexts texts, double lengthFactor)
        : t_(std::move(texts)), lf_(lengthFactor)
    {}
    std::optional<CheckFailure> Check(bool preview) const override;
    std::unique_ptr<Wire> NewWire() const override;
    void Place(Wire& wire, const std::optional<Wire::Point3>& first) const override;

private:
    ThreePointTexts t_;
    double lf_;
};

ThreePointTexts ArcTextsFromWire(const ArcCurve& wire, double lengthFactor,
                                 ThreePointTexts base = {});

class QuadraticDefinition : public CurveDefinition {
public:
    QuadraticDefinition(ThreePointTexts texts, double lengthFactor)
        : t_(std::move(texts)), lf_(lengthFactor)
    {}
    std::optional<CheckFailure> Check(bool preview) const override;
    std::unique_ptr<Wire> NewWire() const override;
    void Place(Wire& wire, const std::optional<Wire::Point3>& first) const override;

private:
    ThreePointTexts t_;
    double lf_;
};

ThreePointTexts QuadraticTextsFromWire(const Quadratic& wire, double lengthFactor,
                                       ThreePointTexts base = {});

// ---- Circle: option 0 "Center - Radius - Orientation" (direction 0
// "Angles", 1 "Vector"), option 1 "3 Points" ----
struct CircleTexts {
    int option = 0;
    int direction = 0;
    std::array<QString, 9> points{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
                                  QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
                                  QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")};
    QString radius = QStringLiteral("0");
    QString theta = QStringLiteral("0");
    QString phi = QStringLiteral("0");
    std::array<QString, 3> normal{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1")};
    QString rotation = QStringLiteral("0");
};

class CircleDefinition : public CurveDefinition {
public:
    CircleDefinition(CircleTexts texts, double lengthFactor)
        : t_(std::move(texts)), lf_(lengthFactor)
    {}
    std::optional<CheckFailure> Check(bool preview) const override;
    std::unique_ptr<Wire> NewWire() const override;
    void Place(Wire& wire, const std::optional<Wire::Point3>& first) const override;
    // At least 2 segments.
    double RaiseAutomaticCount(const Wire& wire, double n) const override;

private:
    CircleTexts t_;
    double lf_;
};

CircleTexts CircleTextsFromWire(const Circle& wire, double lengthFactor, CircleTexts base = {});

// ---- Helix: option 0 "Start - Radius - Pitch - Turns" (direction 0
// "Angles", 1 "Vector"), option 1 "Start - End - Radius - Turns" ----
struct HelixTexts {
    int option = 0;
    int direction = 0;
    std::array<QString, 3> p1{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")};
    QString radius = QStringLiteral("0");
    QString pitch = QStringLiteral("0");
    QString turns = QStringLiteral("0");
    std::array<QString, 3> p2{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")};
    QString radius2 = QStringLiteral("0");
    QString turns2 = QStringLiteral("0");
    QString rotation2 = QStringLiteral("0");
    QString theta = QStringLiteral("0");
    QString phi = QStringLiteral("0");
    std::array<QString, 3> axis{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1")};
    QString rotation = QStringLiteral("0");
};

class HelixDefinition : public CurveDefinition {
public:
    HelixDefinition(HelixTexts texts, double lengthFactor) : t_(std::move(texts)), lf_(lengthFactor)
    {}
    std::optional<CheckFailure> Check(bool preview) const override;
    std::unique_ptr<Wire> NewWire() const override;
    void Place(Wire& wire, const std::optional<Wire::Point3>& first) const override;
    // At least one segment per started turn above one turn.
    double RaiseAutomaticCount(const Wire& wire, double n) const override;

private:
    HelixTexts t_;
    double lf_;
};

HelixTexts HelixTextsFromWire(const Helix& wire, double lengthFactor, HelixTexts base = {});

// ---- Archimedean and logarithmic spirals ----
struct SpiralTexts {
    std::array<QString, 3> p1{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")};
    QString radius = QStringLiteral("0");
    QString pitch = QStringLiteral("0");
    QString turns = QStringLiteral("0");
    QString theta = QStringLiteral("0");
    QString phi = QStringLiteral("0");
    QString rotation = QStringLiteral("0");
};

class SpiralDefinition : public CurveDefinition {
public:
    SpiralDefinition(bool logarithmic, SpiralTexts texts, double lengthFactor)
        : log_(logarithmic), t_(std::move(texts)), lf_(lengthFactor)
    {}
    std::optional<CheckFailure> Check(bool preview) const override;
    std::unique_ptr<Wire> NewWire() const override;
    void Place(Wire& wire, const std::optional<Wire::Point3>& first) const override;
    // At least one segment per started turn above one turn.
    double RaiseAutomaticCount(const Wire& wire, double n) const override;

private:
    bool log_;
    SpiralTexts t_;
    double lf_;
};

SpiralTexts SpiralTextsFromWire(const SpiralCurve& wire, double lengthFactor,
                                SpiralTexts base = {});
