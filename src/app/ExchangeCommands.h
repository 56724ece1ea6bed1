// Steps shared by the wire import commands and the bulk run of NEC files.
#pragma once

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <system_error>

class QObject;
class TForm_Main;
struct AppSettingsBlock;
struct NecImportOutcome;
struct NecImportSettings;
class Wire;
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
// cleared, and over a real ground whose method adds soil losses ("GN 2" or
// "GN 3") the returned note line says why (empty otherwise: over a perfect
// ground or the reflection-weighted image the box does nothing). Nothing is
// stored: Apply Configuration does that.
QString CarryNecSettings(SetupValues& values, const NecImportSettings& settings, bool endOnGround);
// The same for the values the Setup page shows, which then shows them; the
// wire ends are those of the model's wires (the ground of a "GE" card lies at
// height 0).
QString CarryNecSettingsIntoSetupPage(TForm_Main& w, const NecImportSettings& settings);

// True when the file changed the model or carried a setting card: wires
// added, a positive start frequency, a "GE" or a "GN" card.
bool NecImportChangedModel(std::uint8_t wiresImported, const NecImportSettings& settings);

// The notes of a NEC import as the window writes them, one line per '\n':
// the reader's report `notes`, then what the import took (all of it when the
// reader reported something, else the far-field pattern the Setup page holds
// where it is not the grid of the deck's "RP" card), `groundNote` (when not
// empty) and the model's coincident wires. `lastBefore` and `linesBefore`
// are the model's last wire and line count before the import, `before` the
// settings then; `applied` whether Apply stored the deck's settings.
QString NecImportNotes(QString notes, const NecImportOutcome& outcome,
                       const NecImportSettings& deck, const Wire* lastBefore,
                       std::size_t linesBefore, bool applied, const AppSettingsBlock& before,
                       const QString& groundNote);

// Apply Configuration for the NEC import and the bulk run: no undo snapshot
// of its own; false when it refused the page (also for a text that is no
// number).
bool ApplyImportedSettings(TForm_Main& w, QObject* sender);

// ---- Bulk run ----

// The field pattern lists of one frequency written as CSV by the bulk run:
// kind 0 far field, 1 near electric field, 2 near magnetic field. The writer
// lists the pattern of result frequency `index` and writes the list to
// `path` (false when nothing was written, `error` then saying why a write
// failed; it shows no box). By default it is the data list window's
// (Form_DataList); an empty writer puts that one back.
enum class BulkFieldList { FarField = 0, NearE = 1, NearH = 2 };
using BulkFieldListWriter = std::function<bool(BulkFieldList kind, int frequencyIndex,
                                               const QString& path, std::error_code& error)>;
void SetBulkFieldListWriter(BulkFieldListWriter writer);

// The base of a bulk run's outputs for a NEC file: its path without a final
// ".NEC" or ".nec" of the file name ("dipole.Nec" keeps its extension).
QString BulkBasePath(const QString& necPath);
