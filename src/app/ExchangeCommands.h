// Steps shared by the wire import commands and the bulk run of NEC files.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class QObject;
class TForm_Main;
struct NecImportSettings;
struct SetupValues;

// Writes the frequency, ground, real-ground, far-field and excitation values
// of a NEC file into the Setup page's values, as a user would choose them:
// a ground or far-field option that changes brings the angles its selector
// sets. Numbers go in through FloatToText in the display units. A sweep's
// stop is its n-th frequency (start + (n - 1) steps, or start x
// factor^(n - 1)). An "EK" card sets Exact Kernel. "GE 1" ticks "Zero-Ohm
// connections to gnd" only when `endOnGround` (a wire end of the model lies
// on the ground): NEC joins only the segments that touch the ground to it,
// while the box leaves out every soil loss; without such an end the box is
// cleared and the returned note line says why (empty otherwise). Nothing is
// stored: Apply Configuration does that.
QString CarryNecSettings(SetupValues& values, const NecImportSettings& settings, bool endOnGround);
// The same for the values the Setup page shows, which then shows them; the
// wire ends are those of the model's wires (the ground of a "GE" card lies at
// height 0).
QString CarryNecSettingsIntoSetupPage(TForm_Main& w, const NecImportSettings& settings);

// True when the file changed the model or carried a setting card: wires
// added, a positive start frequency, a "GE" or a "GN" card.
bool NecImportChangedModel(std::uint8_t wiresImported, const NecImportSettings& settings);

// Appends the notes text of an import, then `moreLines`, to the Note panel
// in one addition (CR LF pairs start new lines; an empty text adds one empty
// line).
void AppendImportNotes(TForm_Main& w, const QString& notes,
                       const QStringList& moreLines = QStringList());

// Apply Configuration for the NEC import and the bulk run: no undo snapshot
// of its own; false when it refused the page (also for a text that is no
// number).
bool ApplyImportedSettings(TForm_Main& w, QObject* sender);

// ---- Bulk run ----

// The field pattern lists of one frequency written as CSV by the bulk run:
// kind 0 far field, 1 near electric field, 2 near magnetic field. The writer
// lists the pattern of result frequency `index` and writes the list to
// `path` (false when nothing was written). By default it is the data list
// window's (Form_DataList); an empty writer puts that one back.
enum class BulkFieldList { FarField = 0, NearE = 1, NearH = 2 };
using BulkFieldListWriter =
    std::function<bool(BulkFieldList kind, int frequencyIndex, const QString& path)>;
void SetBulkFieldListWriter(BulkFieldListWriter writer);

// The base of a bulk run's outputs for a NEC file: its path without a final
// ".NEC" or ".nec" of the file name ("dipole.Nec" keeps its extension).
QString BulkBasePath(const QString& necPath);
