// The 3D viewer's directivity and gain of the main program's own 3D far-field
// records against the results grid of the same run, for lossless, lossy and
// very lossy models: the Directivity [dBi] and Gain [dBi] colour ranges at
// the first frequency (the grid's first row) reach the grid's figures less
// the Radiation Pattern [dB] range's top (the grid's largest sample, which
// is the peak). Needs the scene's display.
#include "lobes_test_support.h"

#include "platform/Dialogs.h"
#include "support/GridFigureRecords.h"
#include "support/TestNames.h"
#include "viewers/lobes/TForm_Plot.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using namespace lobestest;

namespace {

class GridFigures : public ::testing::TestWithParam<testsupport::GridFigureRecord> {
protected:
    void SetUp() override
    {
        LOBES_SKIP_WITHOUT_SCENE_DISPLAY();
        ASSERT_TRUE(dir_.isValid());
        previous_ = QDir::currentPath();
        QDir::setCurrent(dir_.path());
    }
    void TearDown() override
    {
        if (!previous_.isEmpty())
            QDir::setCurrent(previous_);
    }

    void HandOver(const std::string& bytes) const
    {
        std::ofstream f(QDir(dir_.path()).filePath("Zavuz.tmp").toStdString(), std::ios::binary);
        f << bytes;
    }

    // The top of the colour range of the view `item`, less the depth the
    // decibel views are lifted by.
    static double ShownTop(TForm_Plot& form, const char* item)
    {
        form.PlotItem(item)->trigger();
        EXPECT_EQ(form.View.LeftOut, nullptr) << item << ": " << form.View.LeftOut;
        return form.View.ActiveColorRange.DataMax - form.View.DBDepth;
    }

    platform::ScriptedDialogResponder dialogs;
    platform::ScopedDialogResponder scope{dialogs};

private:
    QTemporaryDir dir_;
    QString previous_;
};

TEST_P(GridFigures, DirectivityAndGainAtThePeakAreTheGrids)
{
    const testsupport::GridFigureRecord& g = GetParam();
    const std::string bytes = testsupport::GridFigureRecordBytes(g.deck, "3d");
    ASSERT_FALSE(bytes.empty());
    HandOver(bytes);
    TForm_Plot form;
    ASSERT_EQ(form.PlotLoaded, 1);
    EXPECT_TRUE(dialogs.Texts().isEmpty()) << dialogs.Texts().join('|').toStdString();
    form.ComboBox_Freq->setCurrentIndex(0);
    ASSERT_EQ(form.View.FrequencyIndex, 0);
    const double pattern = ShownTop(form, "RadiationPatterndB1");
    EXPECT_NEAR(ShownTop(form, "DirectivitydBi1") - pattern, g.directivityDbi,
                testsupport::kGridFigureTolerance);
    EXPECT_NEAR(ShownTop(form, "GaindBi1") - pattern, g.gainDbi, testsupport::kGridFigureTolerance);
    EXPECT_TRUE(dialogs.Texts().isEmpty()) << dialogs.Texts().join('|').toStdString();
}

// The decks whose grid spans a solid angle (a single cut gives no 3D plot).
std::vector<testsupport::GridFigureRecord> ThreeDRecords()
{
    std::vector<testsupport::GridFigureRecord> records;
    for (const testsupport::GridFigureRecord& g : testsupport::kGridFigureRecords)
        if (g.threeD)
            records.push_back(g);
    return records;
}

INSTANTIATE_TEST_SUITE_P(Decks, GridFigures, ::testing::ValuesIn(ThreeDRecords()),
                         [](const auto& info) {
                             return testsupport::TestNamePart(info.param.deck);
                         });

}  // namespace
