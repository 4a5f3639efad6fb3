// A box's text shown whole, however long: QMessageBox wraps only at blanks
// and cuts what still does not fit.
#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <vector>

class QMessageBox;

// Leaves `box` as it is when its label shows `text` whole within half the
// screen (width at most 500 pixels). Otherwise puts a read-only field named
// "WholeText" in the label's place, as wide as that and at most half the
// screen high, that wraps (anywhere when a run without blanks is wider than
// a line) and scrolls vertically, on the box's colour in the label's font.
void ShowWholeText(QMessageBox& box, const QString& text);

// A text too long to lay out at once, shown as blocks of about a line each:
// QPlainTextEdit lays out only the blocks it shows. A block ends at each of
// the text's own block ends (line feed, carriage return, U+2029, U+FDD0,
// U+FDD1) and after `lineLength` characters, or with `atBlanks` after the
// last blank within them. A copy gives exactly the original characters,
// without the breaks between the blocks.
class ChunkedText : public QPlainTextEdit {
public:
    ChunkedText(const QString& text, qsizetype lineLength, bool atBlanks, QWidget* parent);

protected:
    QMimeData* createMimeDataFromSelection() const override;

private:
    qsizetype Original(int position) const;

    QString text_;
    std::vector<qsizetype> starts_;  // where each block begins in text_
};
