// Checking the numbers a dialog's edits hold before the dialog stores any of
// them: every edit the user can reach must hold a number that stays finite
// after the unit conversion the dialog applies. The first edit that does not
// is reported in one error box (through the platform layer) naming its
// field, brought forward (its tab page too) and focused; nothing is read.
//
// The number syntax belongs to the model (TextToFloat), which this library
// does not use: callers hand the reader in. A reader returns the number of a
// text and throws any std::exception for a text that is no number.
#pragma once

#include <QString>

#include <map>
#include <optional>
#include <vector>

class QLineEdit;
class QWidget;

namespace numberfields {

using Reader = double (*)(const QString& text);

// One numeric edit: the factor from the shown unit to the stored one and the
// message its refusal shows.
struct Field {
    QLineEdit* edit = nullptr;
    double toStored = 1.0;
    QString message;
};

// True when `read` takes the text and both the number and the number times
// `toStored` are finite.
bool Storable(const QString& text, double toStored, Reader read);

// "Invalid <caption>." with the caption of the label in front of the edit in
// its layout, or else right above it in its grid (a unit in brackets and a
// trailing colon dropped); when that
// label sits in a row of its own below a caption row of the grid, the row's
// caption comes first ("Invalid Center X."). The edit's name when no label
// is found.
QString InvalidMessageOf(const QLineEdit* edit);

// True when the user can reach the edit in `form`: enabled, not read-only,
// and not hidden (a page of a tab control that is not in front counts as
// reachable).
bool InUse(const QLineEdit* edit, const QWidget* form);

// The reachable edits of `form`, in the order of its tab chain, each with
// `toStored` and the message of `messages` or else InvalidMessageOf.
std::vector<Field> FieldsOf(const QWidget* form, double toStored,
                            const std::map<const QLineEdit*, QString>& messages = {});

// The first field whose text is not storable.
std::optional<Field> FirstRefused(const std::vector<Field>& fields, Reader read);

// Shows the field's message in an error box, brings its tab pages to the
// front and focuses the edit with its text selected.
void Refuse(const Field& field);

// FirstRefused and Refuse in one: true when every field is storable.
bool Accept(const std::vector<Field>& fields, Reader read);

}  // namespace numberfields
