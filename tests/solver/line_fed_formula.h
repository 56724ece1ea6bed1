// The reference of a line-fed model, built without the solver's line
// network: the element's and the feed wire's own impedances (each solved
// alone, driven by a voltage on its port) joined by the lossless line's
// formula, as the ports join them: the source's port sees the line in
// parallel with its own wire's gap, and the line's far end is ended by the
// other wire's gap.
#pragma once

#include <cctype>
#include <cmath>
#include <complex>
#include <string>

#include "model/Complex.h"
#include "solver/SolverSteps.h"

namespace linefed {

inline constexpr double kPi = 3.141592653589793;

// The lossless line of `z0` and electrical length `bl` (radians) ended in
// `load`: its input impedance Z0 (ZL + j Z0 tan bl) / (Z0 + j ZL tan bl),
// written with the sine and cosine so that a quarter wave holds.
inline complexd LineInput(complexd load, double z0, double bl)
{
    const complexd j(0.0, 1.0);
    const double c = std::cos(bl), s = std::sin(bl);
    return z0 * (load * c + j * z0 * s) / (z0 * c + j * load * s);
}

// Its derivative by the load.
inline complexd LineInputSlope(complexd load, double z0, double bl)
{
    const complexd j(0.0, 1.0);
    const complexd d = z0 * std::cos(bl) + j * load * std::sin(bl);
    return z0 * z0 / (d * d);
}

// What the reference gives a line-fed model: its input impedance, and how
// strongly a relative error of the element's or of the feed wire's own
// impedance reaches it (|dZin/dZ| |Z| / |Zin|: the answer's sensitivity).
struct Formula {
    complexd zin;
    double elementGain = 0.0;
    double feedGain = 0.0;
};

// `element` and `feed`: the two wires' own impedances; `lengthInWaves`: the
// line's; `onElement`: the source sits on the element's port (the line runs
// to the feed wire as a stub), else on the feed wire.
inline Formula Network(complexd element, complexd feed, double z0, double lengthInWaves,
                       bool onElement)
{
    const double bl = 2.0 * kPi * lengthInWaves;
    const complexd own = onElement ? element : feed;
    const complexd far = onElement ? feed : element;
    const complexd line = LineInput(far, z0, bl);
    const complexd sum = own + line;
    Formula out;
    out.zin = own * line / sum;
    const complexd byOwn = line * line / (sum * sum);
    const complexd byFar = own * own / (sum * sum) * LineInputSlope(far, z0, bl);
    const double dOwn = std::abs(byOwn) * std::abs(own) / std::abs(out.zin);
    const double dFar = std::abs(byFar) * std::abs(far) / std::abs(out.zin);
    out.elementGain = onElement ? dOwn : dFar;
    out.feedGain = onElement ? dFar : dOwn;
    return out;
}

// The same of a uniform line, lossy or not, of characteristic impedance
// `zc` and propagation constant times length `gammaL`, in long double: the
// line ended in `load` gives Zc (ZL cosh gl + Zc sinh gl) / (Zc cosh gl +
// ZL sinh gl), and `crossed` (a line of negative Z0) turns the far end's
// voltage and current over, which leaves the input impedance as it is.
// The gains are taken by a relative step of 1e-7 of each part.
using complexl = std::complex<long double>;

inline complexl LineInputLong(complexl load, complexl zc, complexl gammaL)
{
    const complexl c = std::cosh(gammaL), s = std::sinh(gammaL);
    return zc * (load * c + zc * s) / (zc * c + load * s);
}

inline Formula UniformNetwork(complexd element, complexd feed, complexl zc, complexl gammaL,
                              bool onElement)
{
    const auto zin = [&](complexl e, complexl f) {
        const complexl own = onElement ? e : f;
        const complexl far = onElement ? f : e;
        const complexl line = LineInputLong(far, zc, gammaL);
        return own * line / (own + line);
    };
    const complexl e(element), f(feed);
    const complexl z = zin(e, f);
    const long double h = 1e-7L;
    Formula out;
    out.zin = complexd(z);
    out.elementGain = static_cast<double>(std::abs((zin(e * (1.0L + h), f) - z) / z) / h);
    out.feedGain = static_cast<double>(std::abs((zin(e, f * (1.0L + h)) - z) / z) / h);
    return out;
}

// The line length, in wavelengths within (0, 0.5], at which the line turns
// the element's reactance into the negative of the feed wire's (and the
// feed wire's into the negative of the element's): the line-feed
// resonance, where the input impedance is set by the resistances alone.
inline double ResonantLength(complexd element, complexd feed, double z0)
{
    const double xl = element.imag(), xf = feed.imag();
    double bl = std::atan(-z0 * (xf + xl) / (z0 * z0 - xf * xl));
    if (bl <= 0.0)
        bl += kPi;
    return bl / (2.0 * kPi);
}

// A stop's words say it is the resonance of the line with the feed: its
// short text is the line's, and its notice names the line and the
// resonance.
// Whether `text` holds the word "line" and a number after it ("line 2"),
// each a word of its own.
inline bool NamesALine(const std::string& text)
{
    const auto wordChar = [&text](std::size_t i) {
        const auto c = static_cast<unsigned char>(text[i]);
        return std::isalnum(c) != 0 || c == '_';
    };
    for (std::size_t at = text.find("line "); at != std::string::npos;
         at = text.find("line ", at + 1)) {
        std::size_t end = at + 5;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])) != 0)
            ++end;
        if ((at == 0 || !wordChar(at - 1)) && end > at + 5 &&
            (end == text.size() || !wordChar(end)))
            return true;
    }
    return false;
}

inline bool NamesTheLine(const std::string& caption, const std::string& notice)
{
    return caption == FailureText::LineSensitive && NamesALine(notice) &&
           notice.find("resonance of the line with the feed") != std::string::npos;
}

}  // namespace linefed
