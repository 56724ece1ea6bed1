/*
 * Builds a resizable dialog holding a single memo with its margins removed, so the text area
 * follows the window's size; the text itself comes from outside through Memo_Details.
 */
#include "app/TForm_ProjectDetails.h"

#include <QFont>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TForm_ProjectDetails* Form_ProjectDetails = nullptr;

TForm_ProjectDetails::TForm_ProjectDetails(QWidget* parent)
    : TFormShell(Form_ProjectDetails, this, "Form_ProjectDetails",
                 QStringLiteral("Project Details"), parent)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);
    setSizeGripEnabled(true);
    setMinimumSize(250, 250);
    resize(384, 608);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Memo_Details = new QPlainTextEdit(this);
    Memo_Details->setObjectName(QStringLiteral("Memo_Details"));
    QFont memoFont(QStringLiteral("Tahoma"));
    memoFont.setPixelSize(12);
    Memo_Details->setFont(memoFont);
    // Without wrapping, one line of text stays one row however narrow the window is. The scroll
    // bars are permanent, so the text area does not change size as lines are added.
    Memo_Details->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo_Details->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo_Details->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(Memo_Details);
}
