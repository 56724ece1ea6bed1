// Small free functions used across the program: number texts, the conductor
// material presets and geometry helpers (angles, frames, rotations, a
// quadratic solver and a relative comparison).
//
// Number texts shown to the user carry the decimal symbol of the system
// locale (QLocale::system()); the process locale is never changed. Every
// conversion also exists with the symbol given explicitly, and tests can
// replace the system symbol for a scope with ScopedDecimalSymbol.
#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

// ---------------------------------------------------------------------------
// Numbers and text
// ---------------------------------------------------------------------------

// Raised by the text-to-number conversions for a text that is no number.
class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// x times x, formed in extended precision.
long double SquareOf(double x);

// True when bit 0 of the count is set.
bool IsOdd(std::uint16_t count);

// The decimal symbol of number texts shown to the user: the one of the system
// locale, or the one a live ScopedDecimalSymbol set.
QString DecimalSymbol();

// True when the system's decimal symbol (as DecimalSymbol gives it) is a comma.
bool SystemUsesDecimalComma();

// Replaces the decimal symbol that DecimalSymbol reports while it lives (for
// tests: they cannot change the system locale). Scopes nest.
class ScopedDecimalSymbol {
public:
    explicit ScopedDecimalSymbol(const QString& symbol);
    ~ScopedDecimalSymbol();
    ScopedDecimalSymbol(const ScopedDecimalSymbol&) = delete;
    ScopedDecimalSymbol& operator=(const ScopedDecimalSymbol&) = delete;

private:
    QString previous_;
    bool hadPrevious_;
};

// The value as "%1.*G" writes it with AppSettings.SignificantDigits digits
// (at most that many significant digits, trailing zeros dropped, exponent
// form with an upper-case E when needed), with DecimalSymbol(). The digits
// are taken within 1 to 17 (a negative count gives 6, as printf does).
QString FormatNumber(double value);
// The same with the digits and the decimal symbol given.
QString FormatNumber(double value, int significantDigits, const QString& decimalSymbol);

// The value as "%1.4g" writes it (lower-case e), with DecimalSymbol(): the
// short labels of the workspace.
QString FormatShortNumber(double value);

// The general float text of edit boxes: the shortest general form with at
// most 15 significant digits, fixed from 0.00001 up to below 1E15 ("0.015",
// "300", "0.0000119201"), else with a capital E and a bare exponent ("1E20",
// "1.5E-7"), with DecimalSymbol() (or the given symbol).
QString FloatToText(double value);
QString FloatToText(double value, const QString& decimalSymbol);

// Reads a number typed by the user: optional spaces, an optional sign,
// digits with at most one decimal symbol (DecimalSymbol() or the given one),
// an optional exponent introduced by E or e, optional spaces. Anything else,
// "inf", "nan", and values beyond the range of a double raise ConversionError.
double TextToFloat(const QString& text);
double TextToFloat(const QString& text, const QString& decimalSymbol);

// Reads a number text of an imported file. When AppSettings.CommaDecimal is
// set, the first "." of the text is first replaced by "," (the text is
// changed in place) and the comma is the decimal symbol; otherwise the point
// is. Raises ConversionError for a text that is no number.
double ParseDecimal(QString& text);
// The same with the preference given.
double ParseDecimal(QString& text, bool commaDecimal);

// Prepares a number text for a file that uses "." as its decimal symbol: when
// AppSettings.CommaDecimal is set, the first "," of the text is replaced by
// "." (in place). Returns the text's characters for writing.
std::string FormatDecimalForFile(QString& text);
std::string FormatDecimalForFile(QString& text, bool commaDecimal);

// ---------------------------------------------------------------------------
// Conductor materials
// ---------------------------------------------------------------------------

struct ConductorMaterial {
    std::uint8_t index;  // 0 "Custom" (no preset), 1 to 23 the presets
    const char* name;
    double resistivity;  // ohm metres
};

// Number of conductor presets (indices 1 to ConductorMaterialCount).
constexpr int ConductorMaterialCount = 23;

// Row 0 is "Custom" (the user enters the resistivity; its value 0 is no
// preset); rows 1 to 23 are the presets in the order of the material combo
// boxes. Row i has index i.
extern const std::array<ConductorMaterial, ConductorMaterialCount + 1> ConductorMaterialTable;

// The resistivity of preset `index` (1 to 23), its name stored in `name`.
// Throws std::out_of_range for any other index.
double MaterialResistivity(std::uint8_t index, QString& name);

// The index of the first preset (1 to 23) whose resistivity is NearlyEqual to
// `resistivity` within 1e-8, with its name in `name`; 0 and "Custom" when none.
std::uint8_t MaterialIndexOf(double resistivity, QString& name);

// The items of the dialogs' conductor material boxes: the names of
// ConductorMaterialTable in its order (item k is row k), the perfect conductor
// shown as "Perfect (PEC)".
QStringList ConductorMaterialItems();

// ---------------------------------------------------------------------------
// Geometry (angles in radians)
// ---------------------------------------------------------------------------

// The angle of the vector (x, y) in [0, 2 pi); 0 for the zero vector.
double AngleOf(double x, double y);

// Azimuth phi and polar angle theta (from +z) of the direction (x, y, z).
// A direction along the z axis gets phi = pi/2; the zero vector gives
// phi = theta = pi/2.
void DirectionToAngles(double x, double y, double z, double& phi, double& theta);

// The orthonormal frame of the direction (phi, theta).
struct AngleFrame {
    std::array<double, 3> thetaHat;  // (cos phi cos theta, sin phi cos theta, -sin theta)
    std::array<double, 3> phiHat;    // (-sin phi, cos phi, 0)
    std::array<double, 3> rHat;      // (cos phi sin theta, sin phi sin theta, cos theta)
};
AngleFrame FrameFromAngles(double phi, double theta);

// o = a x b divided by its length; the zero vector when the length is exactly
// 0. The output may share storage with an input.
void UnitCrossProduct(double ax, double ay, double az, double bx, double by, double bz, double& ox,
                      double& oy, double& oz);
void UnitCrossProduct(const double a[3], const double b[3], double o[3]);

// Rotates the point (x, y, z) right-handedly by `alpha` about the axis through
// (ax, ay, az) with the direction (sin theta cos phi, sin theta sin phi,
// cos theta). The result may share storage with the point.
void RotatePointAboutAxis(double x, double y, double z, double ax, double ay, double az,
                          double theta, double phi, double alpha, double& rx, double& ry,
                          double& rz);

// 1 when x >= 0 (negative zero included), else -1.
double SignOf(double x);

// Real roots of a x^2 + b x + c = 0. The discriminant is snapped to 0 when
// |b^2 / a - 4 c| <= tolerance. Returns false (both roots 0) when a is 0 or
// there are no real roots.
bool SolveQuadratic(double a, double b, double c, double tolerance, double& root1, double& root2);

// Relative equality: when a or b is exactly 0, true only when both are;
// otherwise |a - b| <= tolerance x min(|a|, |b|).
bool NearlyEqual(double a, double b, double tolerance);
