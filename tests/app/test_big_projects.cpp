// Projects at the model's limits and projects whose settings promise more
// than their result copies hold: what Save As wrote opens again equal, and
// settings grids that no result file backs are refused with the record
// message while the project itself opens.
#include "main_window_fixture.h"

#include "files/ResultFiles.h"
#include "files/WireFile.h"
#include "model/Connections.h"
#include "model/TransLine.h"

#include "support/AllocationWatch.h"

#include <QAction>

#include <fstream>
#include <functional>

#include <sstream>
#include <string>
#include <vector>

namespace {

class BigProjects : public MainWindowTest {
protected:
    QString PathOf(const QString& name) const { return QDir(Folder()).filePath(name); }

    void Choose(const char* item)
    {
        QAction* a = window->findChild<QAction*>(QString::fromLatin1(item));
        ASSERT_NE(a, nullptr) << item;
        a->trigger();
    }

    void Put(const char* name, const std::function<void(platform::BinaryWriter&)>& write)
    {
        std::ofstream out(QFile::encodeName(PathOf(QString::fromLatin1(name))).toStdString(),
                          std::ios::binary | std::ios::trunc);
        ASSERT_TRUE(out.is_open()) << name;
        platform::BinaryWriter w(out);
        write(w);
    }

    void SaveAsNewAndOpen(const QString& name)
    {
        dialogs.QueueFile(PathOf(name));
        Choose("SaveAs1");
        AppSettings.ProjectModified = 0;
        Choose("New1");
        ASSERT_EQ(ModelWireList->WireCount(), 0u);
        dialogs.QueueFile(PathOf(name));
        Choose("Open1");
    }

    static std::string ModelBytes()
    {
        std::ostringstream s;
        platform::BinaryWriter out(s);
        WriteWireFile(out, *ModelWireList, *ModelTransLineList, true);
        return s.str();
    }
};

// A NEC deck of one-segment GW cards in a chain, as far as the model goes.
TEST_F(BigProjects, ModelsAtTheWireLimitsSaveAndOpenEqual)
{
    for (const int n : {32768, 65535}) {
        Start();
        ModelWireList->Clear();
        ModelConnectList->Clear();
        ModelGNDConnectList->Clear();
        {
            WireList::Batch batch(*ModelWireList);
            for (int i = 0; i < n; ++i) {
                auto w = std::make_unique<Linear>();
                w->SetSectionAndMaterial(1, 0, 1e-3, 0, 0, 1, 1, 0);
                w->SetByTwoPoints(i, 0, 0, i + 1, 0, 0, true);
                batch.Append(std::move(w));
            }
        }
        const std::string saved = ModelBytes();
        const QString name = QStringLiteral("Chain%1").arg(n);
        SaveAsNewAndOpen(name + QStringLiteral(".emm"));
        EXPECT_TRUE(dialogs.Texts().isEmpty()) << dialogs.Texts().join('|').toStdString();
        EXPECT_EQ(int{ModelWireList->Total()}, n);
        EXPECT_EQ(int{ModelConnectList->Count()}, n - 1);
        EXPECT_EQ(ModelBytes(), saved) << n;
        EXPECT_EQ(window->windowTitle(), QStringLiteral("VELMOR - ") + name);
        window.reset();
    }
}

// Far-field steps of one radian up to 65534 (a grid of 69 GB) and near-field
// counts of 65535 on every axis, over result copies of a 2 x 3 and a 3 x 4 x 5
// grid: Open checks the copies against the settings' sizes before anything
// reads a grid, and drops them with the message naming the copy.
TEST_F(BigProjects, SettingsGridsTheResultCopiesDoNotHoldOpenWithTheCopyMessage)
{
    Start();
    AddWire();
    AppSettingsBlock& s = AppSettings;
    s.IncidentWave = 0;
    s.FarFieldOption = 0;
    s.PhiStart = s.ThetaStart = 0.0;
    s.PhiStep = s.ThetaStep = 1.0;
    s.PhiStop = s.ThetaStop = 65534.0;
    s.NearFieldCoords = 0;
    s.NearXCount = s.NearYCount = s.NearZCount = 65535;
    const double f = s.Frequencies.at(0);
    ASSERT_EQ(s.FrequencyCount, 1);
    window->UpdateResultsState(0);
    window->UpdateResultsState(1);
    window->UpdateResultsState(2);
    window->UpdateResultsState(3);
    const std::vector<complexd> currents(ModelWireList->Total(), complexd(1.0, 0.0));
    Put("current.tmp",
        [&](platform::BinaryWriter& out) { WriteCurrentRecord(out, f, currents, {}); });
    for (const char* name : {"Ephi.tmp", "Etheta.tmp"})
        Put(name, [&](platform::BinaryWriter& out) {
            WriteComplexRecord(out, 2, 3, f, std::vector<complexd>(6));
        });
    Put("Poynting.tmp", [](platform::BinaryWriter& out) { WritePowerRecord(out, PowerRecord{}); });
    Put("Efield.tmp", [&](platform::BinaryWriter& out) {
        const std::vector<complexd> grid(60);
        WriteFieldGridRecord(out, 3, 4, 5, f, grid, grid, grid);
    });

    std::size_t largest = 0;
    {
        testsupport::AllocationWatch watch;
        SaveAsNewAndOpen(QStringLiteral("Grids.emm"));
        largest = watch.Largest();
    }
    EXPECT_LT(largest, std::size_t{16} << 20);
    EXPECT_EQ(ModelWireList->WireCount(), 1u);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("VELMOR - Grids"));
    ASSERT_FALSE(dialogs.Texts().isEmpty());
    const QString text = dialogs.Texts().front();
    EXPECT_TRUE(text.startsWith(QStringLiteral("The results in \""))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Grids."))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(
        QStringLiteral("are missing, damaged or do not match the project; they were not loaded.")))
        << text.toStdString();
}

}  // namespace
