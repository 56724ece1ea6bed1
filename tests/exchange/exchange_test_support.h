// A wire list with its junction list, default settings, scripted boxes and
// "." as the system's decimal symbol, for the exchange readers and writers.
#pragma once

#include "model/Connections.h"
#include "model/Helpers.h"
#include "model/Linear.h"
#include "model/ModelContainers.h"
#include "model/TransLine.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "platform/Dialogs.h"
#include "settings/AppSettings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class ExchangeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDefaultSettings(AppSettings);
        AppSettings.MaxWaveNumber = MaxWaveNumberAt(AppSettings, 300e6);
        wires.SetConnectList(&connections);
        CurrentWire = nullptr;
    }

    void TearDown() override { CurrentWire = nullptr; }

public:
    // A source or a load of the given kind on a segment of `w`.
    static void AddSource(Wire& w, std::uint16_t segment, std::int32_t kind, double amplitude,
                          double phase)
    {
        auto s = std::make_unique<WireSource>();
        s->Kind = kind;
        s->Amplitude = amplitude;
        s->Phase = phase;
        w.SetSource(std::move(s), segment);
    }
    static void AddLoad(Wire& w, std::uint16_t segment, std::int32_t kind, double r, double lcx)
    {
        auto l = std::make_unique<WireLoad>();
        l->Kind = kind;
        l->R = r;
        l->LCX = lcx;
        w.SetLoad(std::move(l), segment);
    }

protected:
    Linear& AddLine(double x1, double y1, double z1, double x2, double y2, double z2,
                    std::uint16_t n = 11, double radius = 1e-3)
    {
        auto w = std::make_unique<Linear>();
        w->SetSectionAndMaterial(n, SectionKind::Circular, radius, 0, 0, 1, 1, 0);
        w->SetByTwoPoints(x1, y1, z1, x2, y2, z2, true);
        Linear& ref = *w;
        wires.Append(std::move(w));
        return ref;
    }

    std::vector<Wire*> Wires() const
    {
        std::vector<Wire*> out;
        for (Wire* w = wires.Head(); w != nullptr; w = w->Next)
            out.push_back(w);
        return out;
    }

    // Lines of a text split at LF (the last, empty piece after a final LF
    // dropped).
    static std::vector<std::string> Lines(const std::string& text)
    {
        std::vector<std::string> out;
        std::string current;
        for (const char c : text) {
            if (c == '\n') {
                out.push_back(current);
                current.clear();
            } else {
                current += c;
            }
        }
        if (!current.empty())
            out.push_back(current);
        return out;
    }

    ConnectList connections;
    WireList wires;
    TransLineList lines;
    platform::ScriptedDialogResponder dialogs;
    platform::ScopedDialogResponder dialogsGuard{dialogs};
    ScopedDecimalSymbol decimalPoint{QStringLiteral(".")};
};

// Readable texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
