// TextFieldTakesKey names exactly the keys a text field acts on itself: for
// each kind of field, editable or read-only, a key the rule gives to the
// field is one that changes the field's text, cursor or selection when the
// field gets it, and a key the rule leaves to the window changes nothing.
#include "widgets/TextFieldKeys.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTest>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

struct FieldKind {
    const char* name;
    // Makes the field, with text, a typed step to undo and the cursor inside
    // its second word; the state function reads text, cursor and selection.
    std::function<std::unique_ptr<QWidget>()> make;
    std::function<std::string(QWidget&)> state;
};

std::string LineState(const QLineEdit& e)
{
    return e.text().toStdString() + "|" + std::to_string(e.cursorPosition()) + "|" +
           e.selectedText().toStdString();
}

std::unique_ptr<QWidget> MakeLine(bool readOnly)
{
    auto e = std::make_unique<QLineEdit>(QStringLiteral("alpha beta gamma"));
    e->setCursorPosition(e->text().size());
    QTest::keyClicks(e.get(), QStringLiteral(" d"));
    e->setReadOnly(readOnly);
    e->setCursorPosition(8);
    return e;
}

std::unique_ptr<QWidget> MakePlain(bool readOnly)
{
    auto e = std::make_unique<QPlainTextEdit>(QStringLiteral("alpha beta gamma"));
    e->moveCursor(QTextCursor::End);
    QTest::keyClicks(e.get(), QStringLiteral(" d"));
    e->setReadOnly(readOnly);
    QTextCursor c = e->textCursor();
    c.setPosition(8);
    e->setTextCursor(c);
    return e;
}

std::string PlainState(QWidget& w)
{
    const auto& e = static_cast<QPlainTextEdit&>(w);
    return e.toPlainText().toStdString() + "|" + std::to_string(e.textCursor().position()) + "|" +
           e.textCursor().selectedText().toStdString();
}

const FieldKind kKinds[] = {
    {"LineEdit", [] { return MakeLine(false); },
     [](QWidget& w) { return LineState(static_cast<QLineEdit&>(w)); }},
    {"ReadOnlyLineEdit", [] { return MakeLine(true); },
     [](QWidget& w) { return LineState(static_cast<QLineEdit&>(w)); }},
    {"PlainTextEdit", [] { return MakePlain(false); }, PlainState},
    {"ReadOnlyPlainTextEdit", [] { return MakePlain(true); }, PlainState},
    {"SpinBox",
     [] {
         auto s = std::make_unique<QSpinBox>();
         s->setRange(0, 999999);
         s->setValue(12345);
         s->findChild<QLineEdit*>()->setCursorPosition(2);
         return std::unique_ptr<QWidget>(std::move(s));
     },
     [](QWidget& w) { return LineState(*static_cast<QSpinBox&>(w).findChild<QLineEdit*>()); }},
    {"EditableComboBox",
     [] {
         auto c = std::make_unique<QComboBox>();
         c->setEditable(true);
         c->setEditText(QStringLiteral("alpha beta gamma"));
         c->lineEdit()->setCursorPosition(8);
         return std::unique_ptr<QWidget>(std::move(c));
     },
     [](QWidget& w) { return LineState(*static_cast<QComboBox&>(w).lineEdit()); }},
};

struct Key {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

const Key kKeys[] = {
    {"CtrlDelete", Qt::Key_Delete, Qt::ControlModifier},
    {"CtrlBackspace", Qt::Key_Backspace, Qt::ControlModifier},
    {"Delete", Qt::Key_Delete, Qt::NoModifier},
    {"Backspace", Qt::Key_Backspace, Qt::NoModifier},
    {"Home", Qt::Key_Home, Qt::NoModifier},
    {"ShiftEnd", Qt::Key_End, Qt::ShiftModifier},
    {"CtrlA", Qt::Key_A, Qt::ControlModifier},
    {"CtrlK", Qt::Key_K, Qt::ControlModifier},
    {"CtrlN", Qt::Key_N, Qt::ControlModifier},
    {"CtrlM", Qt::Key_M, Qt::ControlModifier},
    {"F5", Qt::Key_F5, Qt::NoModifier},
    {"Digit", Qt::Key_7, Qt::NoModifier},
};

TEST(TextFieldKeys, TheFieldsOwnKeysAreThoseItActsOn)
{
    for (const FieldKind& kind : kKinds)
        for (const Key& k : kKeys) {
            SCOPED_TRACE(std::string(kind.name) + " " + k.name);
            std::unique_ptr<QWidget> field = kind.make();
            field->show();
            QApplication::setActiveWindow(field.get());
            field->setFocus();
            QCoreApplication::processEvents();
            const std::string before = kind.state(*field);
            const QString text = k.key == Qt::Key_7 ? QStringLiteral("7") : QString();
            const QKeyEvent press(QEvent::KeyPress, k.key, k.modifiers, text);
            const bool takes = TextFieldTakesKey(field.get(), press);
            QTest::keyClick(field.get(), k.key, k.modifiers);
            EXPECT_EQ(takes, kind.state(*field) != before)
                << before << " -> " << kind.state(*field);
        }
}

// A widget that is no text field takes no key.
TEST(TextFieldKeys, OtherWidgetsTakeNone)
{
    QComboBox list;  // not editable
    QWidget plain;
    const QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_FALSE(TextFieldTakesKey(&list, press));
    EXPECT_FALSE(TextFieldTakesKey(&plain, press));
    EXPECT_FALSE(TextFieldTakesKey(nullptr, press));
}

}  // namespace
