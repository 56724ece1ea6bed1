// The Plots page of a run over 100 to 150 MHz, in the main window at
// 1280 x 720: each of the four charts shows the labels of its frequency
// axis, and no text of a chart lies under another chart or past its edge.
#include "deck_run_fixture.h"

#include "results/ChartReadable.h"
#include "results/ResultsPages.h"
#include "support/ChartLabels.h"

#include <QCheckBox>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QRadioButton>
#include <QTabWidget>
#include <QtCharts/QAbstractAxis>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>

#include <array>

namespace {

const char* const kDeck = "CM dipole over 100 to 150 MHz\n"
                          "CE\n"
                          "GW 1 11 0 0 -0.5 0 0 0.5 0.001\n"
                          "GE 0\n"
                          "EX 0 1 6 0 1 0\n"
                          "FR 0 6 0 0 100 10\n"
                          "RP 0 19 37 1000 0 0 10 10\n"
                          "EN\n";

// The texts drawn in a chart's scene, with their places in its view.
std::vector<std::pair<QString, QRect>> DrawnTexts(QChartView* view)
{
    std::vector<std::pair<QString, QRect>> texts;
    for (QGraphicsItem* item : view->scene()->items())
        if (auto* text = dynamic_cast<QGraphicsTextItem*>(item); text && text->isVisible())
            texts.push_back({text->toPlainText(),
                             view->mapFromScene(text->sceneBoundingRect()).boundingRect()});
    return texts;
}

class PlotsPageTest : public DeckRunTest {
protected:
    // Imports `deck`, sets the frequency unit to MHz, runs ALL through the
    // menu command, and shows the Plots page of the main window at
    // 1280 x 720.
    void RunDeckAndShowPlots(TForm_Main& w, const char* deck)
    {
        QString failure;
        WatchProgress(w, failure);
        ImportDeckText(w, deck);
        AppSettings.FrequencyUnitFactor = 1e-6;
        std::snprintf(AppSettings.FrequencyUnitText, sizeof AppSettings.FrequencyUnitText, "MHz");
        w.WriteSetupPageFromSettings();
        w.Simulate_RunALLExecute(nullptr);
        StopWatching();
        ASSERT_EQ(failure, QString());
        ASSERT_EQ(AppSettings.FarFieldDone, 1);

        w.setAttribute(Qt::WA_DontShowOnScreen);
        w.resize(1280, 720);
        w.show();
        w.PageControl_Main->setCurrentIndex(5);
        QCoreApplication::processEvents();
    }
};

TEST_F(PlotsPageTest, PlotsPageShowsEveryFrequencyLabelWholeAt1280By720)
{
    TForm_Main& w = Start();
    ASSERT_NO_FATAL_FAILURE(RunDeckAndShowPlots(w, kDeck));
    w.grab().save(QDir::temp().filePath(QStringLiteral("velmor_plots_page_1280x720.png")));

    std::array<QChartView*, 4> views{};
    for (int i = 0; i < 4; ++i)
        views[static_cast<std::size_t>(i)] = w.Results->Chart(i + 1);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i + 1);
        QChartView* view = views[static_cast<std::size_t>(i)];
        ASSERT_GT(w.Results->Series1->count(), 0);
        EXPECT_TRUE(w.Results->BottomAxis(i + 1)->labelsVisible());
        // Every text drawn (axis labels and titles) lies inside its chart
        // and under no other; the frequency axis reads from 100 to 150.
        QStringList drawn;
        for (const auto& [text, place] : DrawnTexts(view)) {
            drawn << text;
            EXPECT_TRUE(view->rect().contains(place)) << text.toStdString();
            const QRect onPage(view->mapTo(w.Results->GroupBox_Charts, place.topLeft()),
                               place.size());
            for (QChartView* other : views)
                if (other != view) {
                    EXPECT_FALSE(other->geometry().intersects(onPage))
                        << text.toStdString() << " under " << other->objectName().toStdString();
                }
        }
        EXPECT_TRUE(drawn.contains(QStringLiteral("100"))) << drawn.join(' ').toStdString();
        EXPECT_TRUE(drawn.contains(QStringLiteral("150"))) << drawn.join(' ').toStdString();
    }
}

// Two dipoles driven in antiphase through a half-wave line, at one
// frequency: its front-to-rear ratio is rounding noise around 0 dB.
const char* const kOneFrequencyDeck = "CM two driven dipoles joined by an exact half-wave line\n"
                                      "CE\n"
                                      "GW 1 21 0 0 -2.4 0 0 2.4 0.001\n"
                                      "GW 2 21 2.5 0 -2.4 2.5 0 2.4 0.001\n"
                                      "GE 0\n"
                                      "TL 1 11 2 11 50 4.996540966666777 0 0 0 0\n"
                                      "EX 0 1 11 0 1 0\n"
                                      "EX 0 2 11 0 -1 0\n"
                                      "FR 0 1 0 0 30 0\n"
                                      "XQ\n"
                                      "EN\n";

struct PlotsDeck {
    const char* name;
    const char* deck;
};

class PlotsPageDecks : public PlotsPageTest, public ::testing::WithParamInterface<PlotsDeck> {};

// After Run ALL, every chart of the Plots page draws each point where the
// labels of its axes say its value lies, and its labels name their places.
TEST_P(PlotsPageDecks, EveryPointSitsWhereItsAxisLabelsSay)
{
    TForm_Main& w = Start();
    ASSERT_NO_FATAL_FAILURE(RunDeckAndShowPlots(w, GetParam().deck));
    w.grab().save(QDir::temp().filePath(
        QStringLiteral("velmor_plots_page_%1.png").arg(QString::fromLatin1(GetParam().name))));
    ResultsPages& pages = *w.Results;
    using chartlabels::Side;
    const std::array<std::array<QXYSeries*, 2>, 4> sides{{{pages.Series1, pages.Series2},
                                                          {pages.Series3, nullptr},
                                                          {pages.Series5, nullptr},
                                                          {pages.Series7, pages.Series8}}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i + 1);
        QChartView* view = pages.Chart(i + 1);
        const auto& [left, right] = sides[static_cast<std::size_t>(i)];
        ASSERT_GT(left->count(), 0);
        chartlabels::ExpectPointsWhereTheLabelsSay(view, Side::Left, {left});
        chartlabels::ExpectSpreadShows(view, {left});
        if (right) {
            SCOPED_TRACE("right");
            chartlabels::ExpectPointsWhereTheLabelsSay(view, Side::Right, {right});
        }
        SCOPED_TRACE("bottom");
        chartlabels::ExpectPointsWhereTheLabelsSay(view, Side::Bottom, {left});
    }
}

// A 1 m dipole at 150 to 300 Hz: its radiation resistance, which the solve
// resolves, lies between 6.6e-11 and 2.7e-10 ohm.
const char* const kElfDeck = "CM a 1 m dipole at 150 to 300 Hz\n"
                             "CE\n"
                             "GW 1 11 0 0 -0.5 0 0 0.5 0.001\n"
                             "GE 0\n"
                             "EX 0 1 6 0 1 0\n"
                             "FR 0 6 0 0 0.00015 0.00003\n"
                             "RP 0 19 37 1000 0 0 10 10\n"
                             "EN\n";

const PlotsDeck kPlotsDecks[] = {
    {"OneFrequency", kOneFrequencyDeck},
    {"Sweep", kDeck},
    {"ResistanceBelowANanoOhm", kElfDeck},
};

INSTANTIATE_TEST_SUITE_P(Decks, PlotsPageDecks, ::testing::ValuesIn(kPlotsDecks),
                         [](const ::testing::TestParamInfo<PlotsDeck>& info) {
                             return std::string(info.param.name);
                         });

// A short dipole at 8 kHz: its resistance is about 1e-7 ohm, its Xin some
// -7e6 ohm and its VSWR some billions.
const char* const kShortDipoleDeck = "CM 1 m dipole, 41 segments, 8 kHz\n"
                                     "CE\n"
                                     "GW 1 41 0 0 -0.5 0 0 0.5 0.001\n"
                                     "GE 0\n"
                                     "EX 0 1 21 0 1 0\n"
                                     "FR 0 1 0 0 0.008 0\n"
                                     "EN\n";

// A 2 m dipole over a decade, 1 to 10 MHz: a VSWR from about 1e9 down.
const char* const kDecadeDeck = "CM a 2 m dipole along y, 10 m up in free space, 1 to 10 MHz\n"
                                "CE\n"
                                "GW 1 21 0 -1 10 0 1 10 0.001\n"
                                "GE 0\n"
                                "EX 0 1 11 0 1 0\n"
                                "FR 0 10 0 0 1 1\n"
                                "RP 0 19 37 1000 0 0 5 10\n"
                                "EN\n";

// A half-wave dipole over the 13.9 to 14.5 MHz band: narrower than a
// decade, and its vertical F/R and F/B of one shape.
const char* const kBandDeck = "CM half-wave dipole over 13.9 to 14.5 MHz\n"
                              "CE\n"
                              "GW 1 21 0 -5.1 0 0 5.1 0 0.001\n"
                              "GE 0\n"
                              "EX 0 1 11 0 1 0\n"
                              "FR 0 13 0 0 13.9 0.05\n"
                              "RP 0 19 37 1000 0 0 10 10\n"
                              "EN\n";

const PlotsDeck kReadableDecks[] = {
    {"ShortDipoleAt8kHz", kShortDipoleDeck},
    {"DipoleOverADecade", kDecadeDeck},
    {"BandSweep", kBandDeck},
    {"ResistanceBelowANanoOhm", kElfDeck},
};

class ReadablePlots : public PlotsPageTest, public ::testing::WithParamInterface<PlotsDeck> {};

// Every chart of the page, with the linear and the log frequency scale, own
// and equal scales, and F/R vs F/B of either cut: every axis reads round in
// six digits and names the places of its points, the right axis's ticks
// stand at the left's, and every series shows.
TEST_P(ReadablePlots, EveryAxisReadsRoundAndEverySeriesShows)
{
    TForm_Main& w = Start();
    ASSERT_NO_FATAL_FAILURE(RunDeckAndShowPlots(w, GetParam().deck));
    ResultsPages& pages = *w.Results;
    using chartlabels::Side;
    const std::array<std::array<QXYSeries*, 2>, 4> sides{{{pages.Series1, pages.Series2},
                                                          {pages.Series3, nullptr},
                                                          {pages.Series5, nullptr},
                                                          {pages.Series7, pages.Series8}}};
    for (const bool logarithmic : {false, true})
        for (const bool equal : {false, true})
            for (const int cut : {0, 1}) {
                pages.RadioGroup_FreqScale->Button(logarithmic ? 1 : 0)->click();
                if (pages.CheckBox_EqualY->isChecked() != equal)
                    pages.CheckBox_EqualY->click();
                pages.RadioGroup_Pattern->Button(cut)->click();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                QCoreApplication::processEvents();
                const QString name = QStringLiteral("velmor_plots_%1_%2_%3_%4.png")
                                         .arg(QString::fromLatin1(GetParam().name))
                                         .arg(logarithmic ? "log" : "lin")
                                         .arg(equal ? "equal" : "own")
                                         .arg(cut == 0 ? "H" : "V");
                w.grab().save(QDir::temp().filePath(name));
                SCOPED_TRACE(name.toStdString());
                for (int i = 0; i < 4; ++i) {
                    SCOPED_TRACE(i + 1);
                    QChartView* view = pages.Chart(i + 1);
                    const auto& [left, right] = sides[static_cast<std::size_t>(i)];
                    const bool shared = equal && right != nullptr;
                    std::vector<QXYSeries*> leftSeries{left};
                    if (shared)
                        leftSeries.push_back(right);
                    std::vector<QXYSeries*> all{left};
                    if (right)
                        all.push_back(right);
                    {
                        SCOPED_TRACE("left");
                        chartreadable::ExpectReadableAxis(view, Side::Left, leftSeries, false);
                    }
                    if (right && !equal) {
                        SCOPED_TRACE("right");
                        chartreadable::ExpectReadableAxis(view, Side::Right, {right}, false);
                        const auto l = chartlabels::LabelsAt(view, Side::Left);
                        const auto r = chartlabels::LabelsAt(view, Side::Right);
                        ASSERT_EQ(l.size(), r.size());
                        for (std::size_t k = 0; k < l.size(); ++k)
                            EXPECT_NEAR(l[k].at, r[k].at, 1.0);
                    }
                    {
                        SCOPED_TRACE("bottom");
                        chartreadable::ExpectReadableAxis(view, Side::Bottom, all, logarithmic);
                    }
                    const QImage image = view->grab().toImage();
                    const QRect plot =
                        view->mapFromScene(view->chart()->mapToScene(view->chart()->plotArea()))
                            .boundingRect()
                            .adjusted(1, 1, -1, -1);
                    for (QXYSeries* s : all)
                        if (s->count() > 0) {
                            EXPECT_GE(chartreadable::PixelsNear(image, plot, s->pen().color()), 8)
                                << s->objectName().toStdString();
                        }
                    for (QGraphicsItem* item : view->scene()->items())
                        if (auto* text = dynamic_cast<QGraphicsTextItem*>(item);
                            text && text->isVisible()) {
                            const QString t = text->toPlainText();
                            EXPECT_FALSE(t.contains(QStringLiteral("...")) ||
                                         t.contains(QChar(0x2026)) ||
                                         t.contains(QStringLiteral("inf"), Qt::CaseInsensitive))
                                << t.toStdString();
                        }
                }
            }
}

INSTANTIATE_TEST_SUITE_P(Decks, ReadablePlots, ::testing::ValuesIn(kReadableDecks),
                         [](const ::testing::TestParamInfo<PlotsDeck>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
