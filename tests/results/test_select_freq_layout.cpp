// The frequency dialog as each plot command opens it, in every frequency
// unit, also after the unit changed since it was last open, and made as
// small as it goes: its label "Select Frequency [unit]" shows whole inside
// the dialog, beside the list and clear of it (a short caption's width had
// taken the place of the minimum the label and list need).
#include "results_test_support.h"

#include "results/TForm_SelectFreq.h"
#include "support/TestNames.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

using namespace resultstest;

namespace {

struct SelectFreqLabelCase {
    const char* label;
    const char* caption;
    const char* unit;
    const char* firstUnit;  // the unit of an opening before, if any
};

class SelectFreqLabel : public ResultsTest,
                        public ::testing::WithParamInterface<SelectFreqLabelCase> {};

TEST_P(SelectFreqLabel, ShowsWholeInsideItsDialog)
{
    const SelectFreqLabelCase& c = GetParam();
    std::snprintf(AppSettings.FrequencyUnitText, sizeof AppSettings.FrequencyUnitText, "%s",
                  c.unit);
    TForm_SelectFreq dialog;
    dialog.setAttribute(Qt::WA_DontShowOnScreen);
    if (c.firstUnit != nullptr) {
        // Opened and closed once in another unit, then the unit changed as
        // Preferences change it.
        std::snprintf(AppSettings.FrequencyUnitText, sizeof AppSettings.FrequencyUnitText, "%s",
                      c.firstUnit);
        dialog.RedisplayUnit();
        QTimer::singleShot(0, &dialog, [&] { dialog.Button_Cancel->click(); });
        dialog.Open(QString::fromLatin1(c.caption));
        std::snprintf(AppSettings.FrequencyUnitText, sizeof AppSettings.FrequencyUnitText, "%s",
                      c.unit);
    }
    dialog.RedisplayUnit();
    QRect label, list, inside;
    int textWidth = 0, textHeight = 0;
    QTimer::singleShot(0, &dialog, [&] {
        // As small as it goes, as a user may drag its edge.
        dialog.resize(1, 1);
        QCoreApplication::processEvents();
        label = dialog.Label_SelectFreq->geometry();
        list = dialog.ComboBox_ListFreq->geometry();
        inside = dialog.rect();
        const QFontMetrics metrics(dialog.Label_SelectFreq->font());
        textWidth = metrics.horizontalAdvance(dialog.Label_SelectFreq->text());
        textHeight = metrics.height();
        dialog.grab().save(QDir::temp().filePath(
            QStringLiteral("velmor_select_freq_%1.png")
                .arg(QString::fromStdString(testsupport::TestNamePart(c.label)))));
        dialog.Button_Cancel->click();
    });
    dialog.Open(QString::fromLatin1(c.caption));
    EXPECT_EQ(dialog.Label_SelectFreq->text(),
              QStringLiteral("Select Frequency [%1]").arg(QLatin1String(c.unit)));
    ASSERT_FALSE(label.isEmpty());
    EXPECT_TRUE(inside.contains(label))
        << label.x() << "," << label.y() << " " << label.width() << "x" << label.height();
    EXPECT_GE(label.width(), textWidth);
    EXPECT_GE(label.height(), textHeight);
    EXPECT_FALSE(label.intersects(list));
}

const SelectFreqLabelCase kSelectFreqLabels[] = {
    {"polar 1 slice MHz", SelectFreqCaption::Polar1, "MHz", nullptr},
    {"polar 2 slices MHz", SelectFreqCaption::Polar2, "MHz", nullptr},
    {"polar 1 slice KHz", SelectFreqCaption::Polar1, "KHz", nullptr},
    {"polar 1 slice GHz", SelectFreqCaption::Polar1, "GHz", nullptr},
    {"rectangular MHz", SelectFreqCaption::Rectangular, "MHz", nullptr},
    {"plot current Hz", SelectFreqCaption::PlotCurrent, "Hz", nullptr},
    {"polar 1 slice MHz after Hz", SelectFreqCaption::Polar1, "MHz", "Hz"},
    {"polar 2 slices KHz after Hz", SelectFreqCaption::Polar2, "KHz", "Hz"},
};

INSTANTIATE_TEST_SUITE_P(Dialogs, SelectFreqLabel, ::testing::ValuesIn(kSelectFreqLabels),
                         [](const ::testing::TestParamInfo<SelectFreqLabelCase>& info) {
                             return testsupport::TestNamePart(info.param.label);
                         });

}  // namespace
