/*
 * Turns the numbers of a calculation into text for line edits and reads entries back. Values that
 * are not finite and entries that are no number leave by throwing CalculationStop. The write
 * functions check before they touch the edit, so a stopped calculation leaves the old text there.
 */
#include "calculators/CalculatorText.h"

#include "model/Helpers.h"

#include <QLineEdit>

#include <cmath>
#include <numbers>

QString CalcNumber(double value)
{
    // A negative zero (a design's -0 reactance) reads as "0".
    return FormatNumber(value == 0.0 ? 0.0 : value, kCalculatorDigits, DecimalSymbol());
}

QString CalcImpedance(complexd z)
{
    const double im = z.imag();
    if (im < 0.0)
        return CalcNumber(z.real()) + QStringLiteral(" - j ") + CalcNumber(-im);
    return CalcNumber(z.real()) + QStringLiteral(" + j ") + CalcNumber(std::fabs(im));
}

double ImpedanceAngleDegrees(complexd z)
{
    // A zero whose real part is -0 would otherwise give 180 degrees from std::arg.
    if (z == complexd(0.0, 0.0))
        return 0.0;
    return std::arg(z) * 180.0 / std::numbers::pi;
}

double ReflectionMagnitude(complexd z, complexd reference)
{
    return std::abs((z - reference) / (z + reference));
}

QString ReturnLossText(double rho)
{
    // A rho of 1 gives -0, which CalcNumber writes as "0"; 0.1 gives "20".
    if (rho > 0.0)
        return CalcNumber(Finite(-20.0 * std::log10(rho)));
    return QStringLiteral("INF");
}

double Finite(double value)
{
    if (!std::isfinite(value))
        throw CalculationStop{};
    return value;
}

complexd Finite(complexd value)
{
    Finite(value.real());
    Finite(value.imag());
    return value;
}

double ReadEntry(const QLineEdit* edit)
{
    try {
        return TextToFloat(edit->text());
    } catch (const ConversionError&) {
        throw CalculationStop{};
    }
}

bool WriteText(QLineEdit* edit, const QString& text)
{
    if (edit->text() == text)
        return false;
    edit->setText(text);
    return true;
}

void WriteNumber(QLineEdit* edit, double value) { WriteText(edit, CalcNumber(Finite(value))); }

void WriteImpedance(QLineEdit* edit, complexd z) { WriteText(edit, CalcImpedance(Finite(z))); }
