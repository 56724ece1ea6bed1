// Number-to-text and text-to-number conversions.
//
// Formatting goes through std::to_chars and reading through strtod_l with
// the "C" locale, so neither depends on the process locale; the decimal
// symbol is put in or taken out explicitly.
#include "model/Helpers.h"

#include "settings/AppSettings.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <mutex>
#include <string>
#include <system_error>

namespace {

// Guards the two override variables below, which must be read and changed as a pair.
std::mutex symbolMutex;
// A separate flag, so that the text of the override never has to signal whether one is in force.
bool symbolOverridden = false;
QString symbolOverride;

// The most significant digits a result is written with: 17 digits tell every
// double apart. The digits preference is stored as the user typed it, so a
// larger value must not turn every result text into a long expansion.
constexpr int MaxPrecision = 17;

// Puts the decimal symbol in place of the "." of a text formed in the "C"
// locale and turns the exponent letter to upper case.
QString LocalizeNumberText(const char* first, const char* last, const QString& decimalSymbol)
{
    QString text;
    text.reserve(static_cast<qsizetype>(last - first) + decimalSymbol.size());
    for (const char* p = first; p != last; ++p) {
        // Every lower-case letter is raised, so nan and inf change as well as the exponent:
        // 1.5e-07 with a comma symbol becomes 1,5E-07.
        if (*p == '.')
            text += decimalSymbol;
        else if (*p >= 'a' && *p <= 'z')
            text += QChar(static_cast<char16_t>(*p - 'a' + 'A'));
        else
            text += QChar(static_cast<char16_t>(static_cast<unsigned char>(*p)));
    }
    return text;
}

[[noreturn]] void ThrowNotANumber(const QString& text)
{
    throw ConversionError("'" + text.toStdString() + "' is not a valid floating point value");
}

locale_t CLocale()
{
    // Made once, on the first call, and kept for the rest of the run; C++ lets only one thread run
    // the initialisation of a local static.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

}  // namespace

QString DecimalSymbol()
{
    {
        // The inner block releases the lock before the system locale is queried. The override is
        // copied while the lock is still held.
        std::lock_guard<std::mutex> lock(symbolMutex);
        if (symbolOverridden)
            return symbolOverride;
    }
    return QLocale::system().decimalPoint();
}

bool SystemUsesDecimalComma() { return DecimalSymbol() == QStringLiteral(","); }

ScopedDecimalSymbol::ScopedDecimalSymbol(const QString& symbol)
{
    // Saving the earlier state lets scopes nest, provided they end in the reverse order of their
    // creation. The override applies to the whole process, so other threads that call
    // DecimalSymbol see it too.
    std::lock_guard<std::mutex> lock(symbolMutex);
    previous_ = symbolOverride;
    hadPrevious_ = symbolOverridden;
    symbolOverride = symbol;
    symbolOverridden = true;
}

ScopedDecimalSymbol::~ScopedDecimalSymbol()
{
    std::lock_guard<std::mutex> lock(symbolMutex);
    symbolOverride = previous_;
    symbolOverridden = hadPrevious_;
}

QString FormatNumber(double value)
{
    return FormatNumber(value, AppSettings.SignificantDigits, DecimalSymbol());
}

QString FormatNumber(double value, int significantDigits, const QString& decimalSymbol)
{
    // As printf: a negative precision counts as none given (6), 0 as 1.
    int precision = significantDigits < 0 ? 6 : significantDigits;
    precision = std::clamp(precision, 1, MaxPrecision);
    char buffer[MaxPrecision + 64];
    // The general form drops trailing zeros and turns to an exponent when that is below -4 or not
    // below the precision. With 6 digits, 1234567 gives 1.23457e+06, while 0.00012 stays as it is.
    const std::to_chars_result r =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, precision);
    if (r.ec != std::errc())
        return QString();  // cannot happen: the buffer holds the longest text
    return LocalizeNumberText(buffer, r.ptr, decimalSymbol);
}

QString FormatShortNumber(double value)
{
    char buffer[64];
    const std::to_chars_result r =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 4);
    // to_chars writes no terminating zero, so the length must be passed. The exponent letter stays
    // lower case here: 12345.6 gives 1.235e+04.
    QString text = QString::fromLatin1(buffer, static_cast<int>(r.ptr - buffer));
    text.replace(QLatin1Char('.'), DecimalSymbol());
    return text;
}

QString FloatToText(double value) { return FloatToText(value, DecimalSymbol()); }

QString FloatToText(double value, const QString& decimalSymbol)
{
    // These values have no digits and exponent to split below. TextToFloat does not read NAN or
    // INF back; it throws for both.
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    // Negative zero compares equal to 0.0 too, so it loses its sign.
    if (value == 0.0)
        return QStringLiteral("0");

    // Round to 15 significant digits: d.dddddddddddddde[+-]x.
    char buffer[64];
    // One digit before the point and 14 after it make 15, few enough to hide binary noise: 0.1 +
    // 0.2 comes out as 0.3.
    const std::to_chars_result r =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
    const std::string sci(buffer, r.ptr);
    const std::size_t ePos = sci.find('e');
    const bool negative = sci[0] == '-';
    std::string digits;
    for (std::size_t i = negative ? 1 : 0; i < ePos; ++i)
        if (sci[i] != '.')
            digits += sci[i];
    // Leaves the shortest digit string, with the point understood after its first digit: 1234.5
    // becomes digits 12345 and exponent 3. One digit is always kept.
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    const int exponent = std::stoi(sci.substr(ePos + 1));

    std::string out = negative ? "-" : "";
    const int n = static_cast<int>(digits.size());
    // Exponents from -5 to 14 are written without E. Digits 12 give 0.0012 with exponent -3 and
    // 1200 with exponent 3; digits 12345 with exponent 3 are split into 1234.5.
    if (exponent >= -5 && exponent < 15) {
        if (exponent < 0) {
            out += "0.";
            out.append(static_cast<std::size_t>(-exponent - 1), '0');
            out += digits;
        } else if (exponent + 1 >= n) {
            out += digits;
            out.append(static_cast<std::size_t>(exponent + 1 - n), '0');
        } else {
            out += digits.substr(0, static_cast<std::size_t>(exponent + 1));
            out += '.';
            out += digits.substr(static_cast<std::size_t>(exponent + 1));
        }
    } else {
        out += digits[0];
        if (n > 1) {
            out += '.';
            out += digits.substr(1);
        }
        // The exponent gets neither a plus sign nor padding: 1E15 and 1.5E-7.
        out += 'E';
        out += std::to_string(exponent);
    }
    return LocalizeNumberText(out.data(), out.data() + out.size(), decimalSymbol);
}

double TextToFloat(const QString& text) { return TextToFloat(text, DecimalSymbol()); }

double TextToFloat(const QString& text, const QString& decimalSymbol)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Only spaces are trimmed; a tab at either end makes the text invalid.
    while (begin < end && text[begin] == QLatin1Char(' '))
        ++begin;
    while (end > begin && text[end - 1] == QLatin1Char(' '))
        --end;

    // Rebuild the number in "C" form while checking its shape.
    std::string c;
    qsizetype i = begin;
    // The bound on k lets callers test a position at the end of the text. Only ASCII digits pass,
    // so the casts to char lose nothing.
    const auto isDigit = [&](qsizetype k) {
        return k < end && text[k] >= QLatin1Char('0') && text[k] <= QLatin1Char('9');
    };
    if (i < end && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        c += static_cast<char>(text[i++].unicode());
    int mantissaDigits = 0;
    bool pointSeen = false;
    while (i < end) {
        if (isDigit(i)) {
            c += static_cast<char>(text[i++].unicode());
            ++mantissaDigits;
        } else if (!pointSeen && !decimalSymbol.isEmpty() &&
                   QStringView(text).mid(i, end - i).startsWith(decimalSymbol)) {
            c += '.';
            i += decimalSymbol.size();
            pointSeen = true;
        } else {
            break;
        }
    }
    // At least one digit is needed, on either side of the symbol: with a comma, both ",5" and "5,"
    // pass, but a lone sign, a lone symbol or an empty text throws.
    if (mantissaDigits == 0)
        ThrowNotANumber(text);
    if (i < end && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        c += 'e';
        ++i;
        if (i < end && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
            c += static_cast<char>(text[i++].unicode());
        // An exponent letter must be followed by a digit, so "1E" and "1E+" throw.
        if (!isDigit(i))
            ThrowNotANumber(text);
        while (isDigit(i))
            c += static_cast<char>(text[i++].unicode());
    }
    // Whatever stopped the loops is an error, including a second decimal symbol or a group
    // separator: with a comma symbol, "1.234,5" stops at the point.
    if (i != end)
        ThrowNotANumber(text);

    // The rebuilt text has already been checked, so no end pointer is needed to find unread
    // characters.
    const double value = strtod_l(c.c_str(), nullptr, CLocale());
    // Only overflow is refused: "1E400" throws, while "1E-400" underflows to 0 and is returned.
    if (std::isinf(value))
        ThrowNotANumber(text);  // beyond the range of a double
    return value;
}

double ParseDecimal(QString& text) { return ParseDecimal(text, AppSettings.CommaDecimal != 0); }

double ParseDecimal(QString& text, bool commaDecimal)
{
    if (commaDecimal) {
        // Changes the caller's text, which stays changed even if the conversion then throws. Only
        // the first point is replaced, so "1.5" reads as 1,5 but "1.2.3" becomes "1,2.3" and is
        // rejected.
        const qsizetype point = text.indexOf(QLatin1Char('.'));
        if (point >= 0)
            text[point] = QLatin1Char(',');
    }
    return TextToFloat(text, commaDecimal ? QStringLiteral(",") : QStringLiteral("."));
}

std::string FormatDecimalForFile(QString& text)
{
    return FormatDecimalForFile(text, AppSettings.CommaDecimal != 0);
}

std::string FormatDecimalForFile(QString& text, bool commaDecimal)
{
    if (commaDecimal) {
        // The reverse of the exchange in ParseDecimal, also made in the caller's text: "2,75"
        // becomes "2.75". Nothing checks here that the text is a number.
        const qsizetype comma = text.indexOf(QLatin1Char(','));
        if (comma >= 0)
            text[comma] = QLatin1Char('.');
    }
    return text.toStdString();
}
