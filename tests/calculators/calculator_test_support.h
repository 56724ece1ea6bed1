// The two calculator pages built on bare page widgets, with stand-ins for
// the Setup page's controls, over the program's default settings and an
// empty model in a temporary work folder.
#pragma once

#include "calculators/CalculatorPages.h"
#include "calculators/SchematicPicture.h"
#include "files/ResultFiles.h"
#include "model/Linear.h"
#include "model/ModelContainers.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "platform/BinaryIO.h"
#include "settings/AppSettings.h"
#include "support/SettingsGuard.h"
#include "widgets/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <vector>

// Tests derive from this fixture and work on live CalculatorPages, whose widgets sit on sheets
// that are never shown. A test that needs results adds its wires first and then writes the result
// files, since the size of a current record is taken from the wire list.
class CalculatorPagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        SetDefaultSettings(AppSettings);
        CopySettingText(AppSettings.WorkFolder,
                        QDir::toNativeSeparators(folder_.path()).toStdString());
        CreateModelContainers();
        refImpedance.setText(QStringLiteral("50"));
        pages = std::make_unique<CalculatorPages>(&tunerSheet, &feederSheet);
        // The first three links point at members of the fixture, so the pages must go before them.
        // The callback only counts its calls in referenceRefreshes.
        pages->SetSetupLinks(
            {&refImpedance, &setInputPower, &setInputPowerEdit, [this] { ++referenceRefreshes; }});
        // Comes last, because it reads the defaults and the work folder set above and needs the
        // links in place.
        pages->RestoreFromSettings();
    }

    void TearDown() override
    {
        // The pages go while the model containers still exist; the reset is harmless if SetUp
        // stopped before creating them.
        pages.reset();
        ReleaseModelContainers();
    }

    // The user's choice of an item.
    static void Choose(QComboBox* box, int index)
    {
        box->setCurrentIndex(index);
        // Qt emits activated only for a user's action, not for setCurrentIndex, so it is emitted
        // by hand, even when the index was already current.
        emit box->activated(index);
    }

    // isVisible would be false for every child of a sheet never shown; isHidden tells whether the
    // widget itself was hidden.
    static bool Shown(const QWidget* w) { return !w->isHidden(); }

    // A 5-segment wire with a 1 V source without internal impedance on its
    // middle segment.
    static Wire& AddSourceWire()
    {
        auto w = std::make_unique<Linear>();
        w->SetSectionAndMaterial(5, 0, 1e-3, 0, 0, 1, 1, 0);
        w->SetByTwoPoints(0, 0, 0, 0, 0, 1, true);
        auto s = std::make_unique<WireSource>();
        s->Kind = SourceKind::Voltage;
        s->Amplitude = 1.0;
        s->ImpedanceKind = LoadKind::ResistanceReactance;
        Wire& wire = *w;
        // Segment indices count from 0, so 2 is the middle of 0 to 4.
        wire.SetSource(std::move(s), 2);
        ModelWireList->Append(std::move(w));
        return wire;
    }

    // "current.tmp" with one record per frequency, every current `current`.
    void WriteCurrents(const std::vector<complexd>& perFrequency)
    {
        std::ofstream stream(Path(ResultFileName::Current), std::ios::binary);
        platform::BinaryWriter out(stream);
        for (std::size_t i = 0; i < perFrequency.size(); ++i) {
            // Total() is read here, so wires added later are not covered. Two values give two
            // records, the second under Frequencies[1]; perFrequency must not be longer than the
            // frequencies set.
            const std::vector<complexd> currents(ModelWireList->Total(), perFrequency[i]);
            WriteCurrentRecord(out, AppSettings.Frequencies[i], currents, {});
        }
    }

    void WritePower(const PowerRecord& record)
    {
        std::ofstream stream(Path(ResultFileName::Poynting), std::ios::binary);
        platform::BinaryWriter out(stream);
        WritePowerRecord(out, record);
    }

    std::string Path(const char* name) const
    {
        return QDir(folder_.path()).filePath(QString::fromLatin1(name)).toStdString();
    }

    testsupport::SettingsGuard guard_;
    QTemporaryDir folder_;
    QWidget tunerSheet;
    QWidget feederSheet;
    QLineEdit refImpedance;
    QCheckBox setInputPower;
    QLineEdit setInputPowerEdit;
    int referenceRefreshes = 0;
    std::unique_ptr<CalculatorPages> pages;
};
