// Number texts and checks shared by the Tuner and Feeder calculations.
//
// A calculation is one guarded block: it stops silently at the first entry
// that is no number or the first value that is not finite (a division by
// zero, a logarithm or root out of its domain), keeping what it wrote before.
// The checks below throw CalculationStop for that; the page catches it.
#pragma once

#include "model/Complex.h"

#include <QString>

class QLineEdit;

// Ends a calculation without a message.
struct CalculationStop {};

// Precision of every number the two calculations write.
inline constexpr int kCalculatorDigits = 6;

// "%1.*G" at 6 digits with the system's decimal symbol.
QString CalcNumber(double value);
// "a + j b" when the imaginary part is not negative, else "a - j b", both
// parts by CalcNumber.
QString CalcImpedance(complexd z);
// The angle of z in degrees (0 for a zero impedance).
double ImpedanceAngleDegrees(complexd z);
// The magnitude of the reflection coefficient of z against the reference.
double ReflectionMagnitude(complexd z, complexd reference);
// -20 log10(rho) as text, "INF" for rho of 0 or below.
QString ReturnLossText(double rho);

// Throws CalculationStop unless the value is finite; returns it.
double Finite(double value);
complexd Finite(complexd value);

// The edit's text as a number; throws CalculationStop when it is no number.
double ReadEntry(const QLineEdit* edit);

// Sets the edit's text only when it differs from the text shown, so that an
// equal text fires no change event. Returns true when the text changed.
bool WriteText(QLineEdit* edit, const QString& text);
// WriteText of CalcNumber(value) after Finite(value).
void WriteNumber(QLineEdit* edit, double value);
// WriteText of CalcImpedance(z) after Finite(z).
void WriteImpedance(QLineEdit* edit, complexd z);
