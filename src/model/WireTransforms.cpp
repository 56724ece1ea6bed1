#include "model/WireTransforms.h"

#include "model/ArcCurve.h"
#include "model/Circle.h"
#include "model/Helix.h"
#include "model/Helpers.h"
#include "model/Linear.h"
#include "model/ModelContainers.h"
#include "model/Quadratic.h"
#include "model/Spiral.h"
#include "model/WireList.h"

#include <cmath>
#include <memory>

namespace {

using P3 = Wire::Point3;

// What a transform does to each kind of value of a definition. The default
// leaves a value as it is.
class DefinitionMap {
public:
    virtual ~DefinitionMap() = default;
    virtual void Point(P3&) const {}
    // A direction held as its azimuth phi and polar angle theta.
    virtual void Angles(double& /*phi*/, double& /*theta*/) const {}
    // A direction held as a vector.
    virtual void Vector(P3&) const {}
    // A length, radius or pitch.
    virtual void Size(double&) const {}
    // Whether directions change (then the frame of a curve turns with them).
    virtual bool TurnsDirections() const { return false; }
    // Whether the map is a mirror image (a negative scale factor).
    virtual bool Mirrors() const { return false; }
};

class Translation : public DefinitionMap {
public:
    Translation(double dx, double dy, double dz) : d_{dx, dy, dz} {}
    void Point(P3& p) const override
    {
        for (int i = 0; i < 3; ++i)
            p[i] += d_[i];
    }

private:
    P3 d_;
};

class Rotation : public DefinitionMap {
public:
    Rotation(double angle, double theta, double phi, double ax, double ay, double az)
        : angle_(angle), theta_(theta), phi_(phi), axisPoint_{ax, ay, az}
    {}
    void Point(P3& p) const override { Turn(p, axisPoint_); }
    void Vector(P3& v) const override { Turn(v, {0.0, 0.0, 0.0}); }
    bool TurnsDirections() const override { return true; }
    void Angles(double& phi, double& theta) const override
    {
        P3 u = {std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)};
        Turn(u, {0.0, 0.0, 0.0});
        DirectionToAngles(u[0], u[1], u[2], phi, theta);
    }

private:
    void Turn(P3& p, const P3& through) const
    {
        RotatePointAboutAxis(p[0], p[1], p[2], through[0], through[1], through[2], theta_, phi_,
                             angle_, p[0], p[1], p[2]);
    }
    double angle_, theta_, phi_;
    P3 axisPoint_;
};

class UniformScaling : public DefinitionMap {
public:
    explicit UniformScaling(double k) : k_(k) {}
    void Point(P3& p) const override
    {
        for (double& c : p)
            c *= k_;
    }
    void Size(double& s) const override { s *= k_; }
    bool Mirrors() const override { return k_ < 0.0; }

private:
    double k_;
};

class AxisScaling : public DefinitionMap {
public:
    AxisScaling(double fx, double fy, double fz) : f_{fx, fy, fz} {}
    void Point(P3& p) const override
    {
        for (int i = 0; i < 3; ++i)
            p[i] *= f_[i];
    }

private:
    P3 f_;
};

// The defining values i, i + 1 and i + 2 as a point.
P3 ValuePoint(const Wire& w, std::size_t i)
{
    return {w.DefiningValueOr0(i), w.DefiningValueOr0(i + 1), w.DefiningValueOr0(i + 2)};
}

// Runs `set(rotation)`, the setter of a curve whose frame is built from its
// axis and then turned about it by the rotation angle. When the map turns
// directions, the frame built from the turned axis alone generally differs
// from the turned frame (about any axis but the curve's own), so the
// rotation angle is then corrected until U is src's U turned: the curve
// comes out as the same curve turned. `src` may be `dst`; its U is read
// before the setter runs.
template <class Set>
void SetWithTurnedFrame(const Curve& src, const Curve& dst, const DefinitionMap& map,
                        double rotation, Set set)
{
    P3 target = src.U;
    map.Vector(target);
    set(rotation);
    if (!map.TurnsDirections())
        return;
    const P3& u = dst.U;
    const P3& n = dst.Normal;
    const double c = u[0] * target[0] + u[1] * target[1] + u[2] * target[2];
    const double s = (u[1] * target[2] - u[2] * target[1]) * n[0] +
                     (u[2] * target[0] - u[0] * target[2]) * n[1] +
                     (u[0] * target[1] - u[1] * target[0]) * n[2];
    const double delta = std::atan2(s, c);
    if (delta != 0.0)
        set(rotation + delta);
}

// Reads the definition of `src`, passes its values through `map` and runs
// the setter of src's class and mode on `dst` (a wire of the same class, or
// src itself) with the store flag. Every value is read before the setter
// runs. Returns false, changing nothing, when the classes do not match.
bool Redefine(const Wire& src, Wire& dst, const DefinitionMap& map)
{
    if (const auto* s = dynamic_cast<const Linear*>(&src)) {
        auto* d = dynamic_cast<Linear*>(&dst);
        if (d == nullptr)
            return false;
        P3 start = s->Start;
        map.Point(start);
        if (s->Mode == Linear::ByLengthAndAngles) {
            double phi = s->DefiningValueOr0(0), theta = s->DefiningValueOr0(1);
            double length = s->DefiningValueOr0(2);
            map.Angles(phi, theta);
            map.Size(length);
            d->SetByLengthAndAngles(start[0], start[1], start[2], phi, theta, length, true);
        } else {
            P3 end = s->End;
            map.Point(end);
            d->SetByTwoPoints(start[0], start[1], start[2], end[0], end[1], end[2], true);
        }
        return true;
    }
    if (const auto* s = dynamic_cast<const Quadratic*>(&src)) {
        auto* d = dynamic_cast<Quadratic*>(&dst);
        if (d == nullptr)
            return false;
        P3 start = s->Start, middle = s->Middle, end = s->End;
        map.Point(start);
        map.Point(middle);
        map.Point(end);
        d->SetByThreePoints(start[0], start[1], start[2], middle[0], middle[1], middle[2], end[0],
                            end[1], end[2], true);
        return true;
    }
    if (const auto* s = dynamic_cast<const ArcCurve*>(&src)) {
        auto* d = dynamic_cast<ArcCurve*>(&dst);
        if (d == nullptr)
            return false;
        P3 start = s->Start, third = ValuePoint(*s, 0);
        map.Point(start);
        map.Point(third);
        if (s->Mode == ArcCurve::ByStartCenterEnd) {
            P3 center = s->Center;
            map.Point(center);
            d->SetByStartCenterEnd(start[0], start[1], start[2], center[0], center[1], center[2],
                                   third[0], third[1], third[2], true);
        } else {
            // `third` is the second point of the arc here.
            P3 end = s->End;
            map.Point(end);
            d->SetByThreePoints(start[0], start[1], start[2], third[0], third[1], third[2], end[0],
                                end[1], end[2], true);
        }
        return true;
    }
    if (const auto* s = dynamic_cast<const Circle*>(&src)) {
        auto* d = dynamic_cast<Circle*>(&dst);
        if (d == nullptr)
            return false;
        P3 center = s->Center;
        double radius = s->Radius;
        switch (s->Mode) {
        case Circle::ByThreePoints: {
            P3 p1 = s->Start, p2 = ValuePoint(*s, 0), p3 = ValuePoint(*s, 3);
            map.Point(p1);
            map.Point(p2);
            map.Point(p3);
            d->SetByThreePoints(p1[0], p1[1], p1[2], p2[0], p2[1], p2[2], p3[0], p3[1], p3[2],
                                true);
            break;
        }
        case Circle::ByCenterRadiusVector: {
            P3 normal = ValuePoint(*s, 0);
            const double rotation = s->DefiningValueOr0(3);
            map.Point(center);
            map.Size(radius);
            map.Vector(normal);
            SetWithTurnedFrame(*s, *d, map, rotation, [&](double r) {
                d->SetByCenterRadiusVector(center[0], center[1], center[2], radius, normal[0],
                                           normal[1], normal[2], r, true);
            });
            break;
        }
        default: {
            double phi = s->DefiningValueOr0(0), theta = s->DefiningValueOr0(1);
            const double rotation = s->DefiningValueOr0(2);
            map.Point(center);
            map.Size(radius);
            map.Angles(phi, theta);
            SetWithTurnedFrame(*s, *d, map, rotation, [&](double r) {
                d->SetByCenterRadiusAngles(center[0], center[1], center[2], radius, phi, theta, r,
                                           true);
            });
            break;
        }
        }
        return true;
    }
    if (const auto* s = dynamic_cast<const Helix*>(&src)) {
        auto* d = dynamic_cast<Helix*>(&dst);
        if (d == nullptr)
            return false;
        P3 start = s->Start;
        double radius = s->Radius, pitch = s->Pitch;
        const double turns = s->Turns;
        map.Point(start);
        map.Size(radius);
        switch (s->Mode) {
        case Helix::ByStartEnd: {
            P3 end = s->End;
            map.Point(end);
            // A mirror image winds the other way: with the radius (scaled by a
            // negative factor) the turns change sign.
            const double wound = map.Mirrors() ? -turns : turns;
            SetWithTurnedFrame(*s, *d, map, s->DefiningValueOr0(0), [&](double r) {
                d->SetByStartEndRadiusTurns(start[0], start[1], start[2], end[0], end[1], end[2],
                                            radius, wound, r, true);
            });
            break;
        }
        case Helix::ByAxisVector: {
            P3 axis = ValuePoint(*s, 0);
            const double rotation = s->DefiningValueOr0(3);
            map.Size(pitch);
            map.Vector(axis);
            SetWithTurnedFrame(*s, *d, map, rotation, [&](double r) {
                d->SetByStartRadiusPitchTurnsVector(start[0], start[1], start[2], radius, pitch,
                                                    turns, axis[0], axis[1], axis[2], r, true);
            });
            break;
        }
        default: {
            double phi = s->DefiningValueOr0(0), theta = s->DefiningValueOr0(1);
            const double rotation = s->DefiningValueOr0(2);
            map.Size(pitch);
            map.Angles(phi, theta);
            SetWithTurnedFrame(*s, *d, map, rotation, [&](double r) {
                d->SetByStartRadiusPitchTurns(start[0], start[1], start[2], radius, pitch, turns,
                                              phi, theta, r, true);
            });
            break;
        }
        }
        return true;
    }
    if (const auto* s = dynamic_cast<const SpiralCurve*>(&src)) {
        auto* d = dynamic_cast<SpiralCurve*>(&dst);
        if (d == nullptr || d->Kind != s->Kind)
            return false;
        P3 start = s->Start;
        double startRadius = s->StartRadius, pitch = s->Pitch;
        double phi = s->DefiningValueOr0(0), theta = s->DefiningValueOr0(1);
        const double turns = s->Turns, rotation = s->DefiningValueOr0(2);
        map.Point(start);
        map.Size(startRadius);
        map.Size(pitch);
        map.Angles(phi, theta);
        SetWithTurnedFrame(*s, *d, map, rotation, [&](double r) {
            d->SetByStartRadiusPitchTurns(start[0], start[1], start[2], startRadius, pitch, turns,
                                          phi, theta, r, true);
        });
        return true;
    }
    return false;
}

// A new wire of w's class with w's section and material, for the trial run
// of a transform.
std::unique_ptr<Wire> ScratchOf(const Wire& w)
{
    std::unique_ptr<Wire> scratch = CreateWire(w.Kind);
    scratch->SetSectionAndMaterial(w.N, w.Section, w.A, w.B, w.Resistivity, w.CoatingPermittivity,
                                   w.CoatingPermeability, w.CoatingThickness);
    return scratch;
}

// Throws WireGeometryError when the wire a transform built is not usable.
void RequireUsable(const Wire& w)
{
    if (!w.GeometryUsable())
        throw WireGeometryError();
}

// Redefines w in place under the map, after a trial run on a scratch wire
// proved the result usable.
void RedefineChecked(Wire& w, const DefinitionMap& map)
{
    std::unique_ptr<Wire> trial = ScratchOf(w);
    if (!Redefine(w, *trial, map))
        return;
    RequireUsable(*trial);
    Redefine(w, w, map);
}

}  // namespace

void MoveCurrentWire(double dx, double dy, double dz)
{
    if (CurrentWire == nullptr)
        return;
    RedefineChecked(*CurrentWire, Translation(dx, dy, dz));
}

void RotateCurrentWire(double angle, double theta, double phi, double ax, double ay, double az)
{
    if (CurrentWire == nullptr)
        return;
    RedefineChecked(*CurrentWire, Rotation(angle, theta, phi, ax, ay, az));
}

void ScaleCurrentWire(std::uint8_t mode, double factor, std::uint8_t scaleSection,
                      std::uint8_t scaleCoating, double xFactor, double yFactor, double zFactor)
{
    Wire* w = CurrentWire;
    if (w == nullptr)
        return;
    auto* linear = dynamic_cast<Linear*>(w);
    const bool twoPointLine = linear != nullptr && linear->Mode == Linear::ByTwoPoints;
    switch (mode) {
    case ScaleMode::SingleFactor: {
        // The geometry is checked before the section changes, so a refused
        // scaling leaves the wire whole.
        const UniformScaling scaling(factor);
        std::unique_ptr<Wire> trial = ScratchOf(*w);
        if (Redefine(*w, *trial, scaling))
            RequireUsable(*trial);
        if (scaleSection != 0) {
            const double thickness =
                scaleCoating != 0 ? w->CoatingThickness * factor : w->CoatingThickness;
            w->SetSectionAndMaterial(w->N, w->Section, w->A * factor, w->B * factor, w->Resistivity,
                                     w->CoatingPermittivity, w->CoatingPermeability, thickness);
        }
        Redefine(*w, *w, scaling);
        break;
    }
    case ScaleMode::LineLength: {
        if (!twoPointLine || factor == 0.0)
            break;
        P3 start = linear->Start, end = linear->End;
        const P3 d = {end[0] - start[0], end[1] - start[1], end[2] - start[2]};
        for (int i = 0; i < 3; ++i) {
            if (factor > 0.0)
                end[i] = start[i] + factor * d[i];
            else
                start[i] = end[i] + factor * d[i];
        }
        Linear trial;
        trial.SetSectionAndMaterial(w->N, w->Section, w->A, w->B, w->Resistivity,
                                    w->CoatingPermittivity, w->CoatingPermeability,
                                    w->CoatingThickness);
        trial.SetByTwoPoints(start[0], start[1], start[2], end[0], end[1], end[2], true);
        RequireUsable(trial);
        linear->SetByTwoPoints(start[0], start[1], start[2], end[0], end[1], end[2], true);
        break;
    }
    case ScaleMode::PerAxis: {
        const auto* arc = dynamic_cast<const ArcCurve*>(w);
        const bool threePointArc = arc != nullptr && arc->Mode == ArcCurve::ByThreePoints;
        if (twoPointLine || threePointArc || w->Kind == WireKind::Quadratic)
            RedefineChecked(*w, AxisScaling(xFactor, yFactor, zFactor));
        break;
    }
    default:
        break;
    }
}

std::unique_ptr<Wire> CopyOfCurrentWire(double dx, double dy, double dz)
{
    const Wire* source = CurrentWire;
    if (source == nullptr)
        return nullptr;
    std::unique_ptr<Wire> copy = CreateWire(source->Kind);
    copy->SetSectionAndMaterial(source->N, source->Section, source->A, source->B,
                                source->Resistivity, source->CoatingPermittivity,
                                source->CoatingPermeability, source->CoatingThickness);
    if (!Redefine(*source, *copy, Translation(dx, dy, dz)))
        return nullptr;
    RequireUsable(*copy);
    return copy;
}

void CopyCurrentWire(WireList& list, double dx, double dy, double dz)
{
    std::unique_ptr<Wire> copy = CopyOfCurrentWire(dx, dy, dz);
    if (!copy)
        return;
    copy->ExtendViewExtent();
    list.Append(std::move(copy));
}
