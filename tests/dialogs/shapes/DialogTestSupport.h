// Helpers of the dialog tests: a shown dialog driven through its controls,
// the boxes answered and recorded by a scripted responder.
#pragma once

#include "platform/Dialogs.h"
#include "settings/AppSettings.h"
#include "support/SettingsGuard.h"
#include "widgets/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace dialogtest {

// Settings restored and every box recorded for the test's lifetime.
class DialogTest : public ::testing::Test {
protected:
    // Texts of the error boxes shown so far.
    QStringList ErrorTexts() const
    {
        QStringList texts;
        for (const auto& shown : dialogs.shown)
            if (shown.kind == platform::MessageKind::Error)
                texts << shown.text;
        return texts;
    }

    testsupport::SettingsGuard settings;
    platform::ScriptedDialogResponder dialogs;
    platform::ScopedDialogResponder dialogsGuard{dialogs};
};

// Types into an edit as a user would (the whole text replaced).
inline void Type(QLineEdit* edit, const QString& text)
{
    edit->selectAll();
    edit->insert(text);
}

// Chooses a radio item with a click on its button.
inline void Choose(TRadioGroup* group, int item) { group->Button(item)->click(); }

// Shows the dialog (not modally) and clicks its OK button; true when the
// dialog closed with OK.
inline bool ClickOK(QDialog& dialog)
{
    if (!dialog.isVisible())
        dialog.show();
    dialog.setResult(mrNone);
    auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("Button_OK"));
    EXPECT_NE(ok, nullptr);
    if (ok == nullptr)
        return false;
    ok->click();
    return !dialog.isVisible() && dialog.result() == mrOk;
}

// The items of a list.
inline QStringList Items(const QComboBox* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->itemText(i);
    return items;
}

// A small near-field grid about (1, 0, 0) in Cartesian coordinates: three
// X values, two Y values and one Z value.
inline void SetNearFieldGrid()
{
    AppSettings.NearFieldCoords = 0;
    AppSettings.NearFieldOrigin = {1.0, 0.0, 0.0};
    AppSettings.NearXStart = 0.0;
    AppSettings.NearXStep = 0.5;
    AppSettings.NearXCount = 3;
    AppSettings.NearYStart = -1.0;
    AppSettings.NearYStep = 1.0;
    AppSettings.NearYCount = 2;
    AppSettings.NearZStart = 0.25;
    AppSettings.NearZStep = 0.25;
    AppSettings.NearZCount = 1;
}

}  // namespace dialogtest
