// The frequency dialog as each plot command opens it, in every frequency
// unit: its label "Select Frequency [unit]" shows whole inside the dialog,
// beside the list and clear of it.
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
    dialog.RedisplayUnit();
    QRect label, list, inside;
    int textWidth = 0, textHeight = 0;
    QTimer::singleShot(0, &dialog, [&] {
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
    {"polar 1 slice MHz", SelectFreqCaption::Polar1, "MHz"},
    {"polar 2 slices MHz", SelectFreqCaption::Polar2, "MHz"},
    {"polar 1 slice KHz", SelectFreqCaption::Polar1, "KHz"},
    {"polar 1 slice GHz", SelectFreqCaption::Polar1, "GHz"},
    {"rectangular MHz", SelectFreqCaption::Rectangular, "MHz"},
    {"plot current Hz", SelectFreqCaption::PlotCurrent, "Hz"},
};

INSTANTIATE_TEST_SUITE_P(Dialogs, SelectFreqLabel, ::testing::ValuesIn(kSelectFreqLabels),
                         [](const ::testing::TestParamInfo<SelectFreqLabelCase>& info) {
                             return testsupport::TestNamePart(info.param.label);
                         });

}  // namespace
