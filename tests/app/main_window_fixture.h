// A main window started in an empty temporary work folder.
#pragma once

#include "app/TForm_Main.h"
#include "model/Helpers.h"
#include "model/Linear.h"
#include "model/ModelContainers.h"
#include "model/WireList.h"
#include "platform/Dialogs.h"
#include "settings/AppSettings.h"
#include "setup/SetupPage.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        previousFolder_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(folder_.path()));
        CreateModelContainers();
    }

    void TearDown() override
    {
        window.reset();
        ReleaseModelContainers();
        QDir::setCurrent(previousFolder_);
    }

    // Starts the window in the work folder (files placed before are seen).
    TForm_Main& Start()
    {
        window = std::make_unique<TForm_Main>();
        return *window;
    }

    QString Folder() const { return folder_.path(); }

    // Changes the Setup page's fields as the rest of the program does: the
    // page's values read, changed by `change` and shown again (each
    // selector's handler runs, then the texts are the values' own).
    static void ChangeSetup(TForm_Main& w, const std::function<void(SetupValues&)>& change)
    {
        SetupValues v = w.Setup->Values();
        change(v);
        w.Setup->ShowValues(v);
    }

    void Touch(const QString& name)
    {
        QFile f(QDir(folder_.path()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }

    bool Exists(const QString& name) const
    {
        return QFile::exists(QDir(folder_.path()).filePath(name));
    }

    static void AddWire()
    {
        auto w = std::make_unique<Linear>();
        w->SetSectionAndMaterial(5, 0, 1e-3, 0, 0, 1, 1, 0);
        w->SetByTwoPoints(0, 0, 0, 0, 0, 1, true);
        ModelWireList->Append(std::move(w));
    }

    // A menu item, submenu or tool button of the window by its name.
    bool IsEnabled(const QString& name) const
    {
        if (auto* menu = window->findChild<QMenu*>(name))
            return menu->menuAction()->isEnabled();
        if (auto* button = window->findChild<QToolButton*>(name))
            return button->isEnabled();
        auto* item = window->findChild<QAction*>(name);
        EXPECT_NE(item, nullptr) << name.toStdString();
        return item && OwnEnabled(item);
    }

    // Qt reports a hidden menu item as disabled; the item's own enabled
    // state is the one it shows once it is visible again.
    static bool OwnEnabled(QAction* item)
    {
        if (item->isVisible())
            return item->isEnabled();
        item->setVisible(true);
        const bool on = item->isEnabled();
        item->setVisible(false);
        return on;
    }

    // The window shown and active, so that key presses reach the shortcuts.
    void MakeActive()
    {
        window->setWindowState(Qt::WindowNoState);
        window->show();
        QApplication::setActiveWindow(window.get());
        QCoreApplication::processEvents();
        ASSERT_TRUE(window->isActiveWindow());
    }

    bool IsShown(const QString& name) const
    {
        if (auto* menu = window->findChild<QMenu*>(name))
            return menu->menuAction()->isVisible();
        auto* item = window->findChild<QAction*>(name);
        EXPECT_NE(item, nullptr) << name.toStdString();
        return item && item->isVisible();
    }

    std::unique_ptr<TForm_Main> window;
    platform::ScriptedDialogResponder dialogs;
    platform::ScopedDialogResponder dialogsGuard{dialogs};
    ScopedDecimalSymbol decimalPoint{QStringLiteral(".")};

private:
    QTemporaryDir folder_;
    QString previousFolder_;
};
