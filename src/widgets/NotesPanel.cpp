#include "widgets/NotesPanel.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>

#include <vector>

namespace notespanel {

namespace {

// The user state of a block that goes on the line of the block before.
constexpr int kRestOfLine = 0x4E50;

}  // namespace

void ShowLines(QPlainTextEdit& panel, const QStringList& lines)
{
    qsizetype size = 0;
    for (const QString& line : lines)
        size += line.size() + 1;
    QString text;
    text.reserve(size + size / kNotesPieceChars);
    std::vector<int> rests;  // the numbers of the blocks that go on a line
    int block = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringView line = lines[i];
        if (i > 0) {
            text += u'\n';
            ++block;
        }
        qsizetype at = 0;
        while (line.size() - at > kNotesPieceChars) {
            // Never between the halves of a surrogate pair.
            qsizetype n = kNotesPieceChars;
            if (line[at + n - 1].isHighSurrogate())
                --n;
            text += line.mid(at, n);
            text += u'\n';
            rests.push_back(++block);
            at += n;
        }
        text += line.mid(at);
    }
    panel.setPlainText(text);
    QTextDocument* document = panel.document();
    for (const int number : rests)
        document->findBlockByNumber(number).setUserState(kRestOfLine);
}

QStringList Lines(const QPlainTextEdit& panel)
{
    const QTextDocument* document = panel.document();
    QStringList lines;
    if (document->isEmpty())
        return lines;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        QString text = block.text();
        // As the panel's plain text gives it.
        bool breaks = false;
        for (QChar& c : text) {
            switch (c.unicode()) {
            case 0xFDD0:  // beginning and end of a frame
            case 0xFDD1:
            case QChar::ParagraphSeparator:
            case QChar::LineSeparator:
                c = u'\n';
                breaks = true;
                break;
            case QChar::Nbsp:
                c = u' ';
                break;
            default:
                break;
            }
        }
        const bool rest = block.userState() == kRestOfLine && !lines.isEmpty();
        if (!breaks) {
            if (rest)
                lines.back() += text;
            else
                lines << text;
            continue;
        }
        QStringList parts = text.split(u'\n');
        if (rest)
            lines.back() += parts.takeFirst();
        lines += parts;
    }
    return lines;
}

}  // namespace notespanel
