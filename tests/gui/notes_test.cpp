// The notes beside the inputs on the window, typed with real keys: the rows
// of tests/data/notes.tsv (the page plays the same rows).
#include <QAccessible>
#include <QImage>
#include <QtTest>

#include "../tables.h"
#include "guitest.h"
#include "trelvana/notes.h"

namespace {

// The colour the text field's text is drawn in: of the pixels inside its
// frame and beside its caret (drawn in the text's own colour by the style),
// the one farthest from the field's background.
QColor Ink(QLineEdit* field) {
    const QImage image = field->grab().toImage();
    const QRect inside = field->rect().adjusted(3, 3, -3, -3);
    const QRect caret = field->hasFocus() ? field->inputMethodQuery(Qt::ImCursorRectangle).toRect().adjusted(-2, -100, 2, 100) : QRect();
    const QColor ground = image.pixelColor(inside.topLeft());
    QColor ink = ground;
    int farthest = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (caret.contains(x, y)) continue;
            const QColor c = image.pixelColor(x, y);
            const int d = qAbs(c.red() - ground.red()) + qAbs(c.green() - ground.green()) + qAbs(c.blue() - ground.blue());
            if (d > farthest) {
                farthest = d;
                ink = c;
            }
        }
    return ink;
}

// Whether the field's text is drawn in `rgb`, near enough for anti-aliasing.
bool Draws(QLineEdit* field, std::uint32_t rgb) {
    const QColor ink = Ink(field), want(QRgb(0xff000000 | rgb));
    return qAbs(ink.red() - want.red()) + qAbs(ink.green() - want.green()) + qAbs(ink.blue() - want.blue()) < 40;
}

QString InkName(QLineEdit* field) { return Ink(field).name(); }

QString Described(QWidget* widget) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Description) : QStringLiteral("(no accessible interface)");
}

}  // namespace

class WindowNotesTest : public GuiTest {
    Q_OBJECT

private slots:
    void init() { QVERIFY(OpenFreshWindow()); }

    void theStartShowsNoMark() {
        for (TComboBoxEx* s : {Form1->ComboBoxEx1, Form1->ComboBoxEx2, Form1->ComboBoxEx3}) {
            QVERIFY(s->lineEdit()->toolTip().isEmpty());
            QVERIFY2(!Draws(s->lineEdit(), trelvana::kWarningColour), qPrintable(s->objectName()));
        }
        QVERIFY(!Draws(Form1->Edit4, trelvana::kKeptColour));
    }

    void everyRowOfTheTableTypedWithRealKeys() {
        const auto rows = trelvana::tables::Read(TRELVANA_TEST_DATA "/notes.tsv", 8);
        QVERIFY2(rows.size() >= 8, "notes.tsv unreadable");
        for (const auto& row : rows) {
            const auto& c = row.cells;
            const QString where = QStringLiteral("notes.tsv line %1 (%2)").arg(row.line).arg(c[7].c_str());
            QVERIFY(OpenFreshWindow());
            BoxWatcher boxes;
            const QStringList start = QString::fromStdString(c[0]).split(u'|');
            const auto fields = InputFields();
            // The selectors first: a text set by a program is no change of
            // theirs; each number field's recalculates.
            for (const int i : {2, 4, 5, 0, 1, 3}) fields[i]->setText(start[i]);
            QVERIFY2(boxes.boxes.isEmpty(), qPrintable(where + ": the start shows a box"));
            int at = 0;
            while (at < 6 && c[1] != kInputNames[at]) ++at;
            QVERIFY2(at < 6, qPrintable(where));
            Retype(fields[at], QString::fromStdString(c[2]));
            const QStringList warnings = QString::fromStdString(c[3]).split(u'|');
            TComboBoxEx* const selectors[] = {Form1->ComboBoxEx1, Form1->ComboBoxEx2, Form1->ComboBoxEx3};
            for (int i = 0; i < 3; ++i) {
                const QString want = warnings[i] == "-" ? QString() : warnings[i];
                TComboBoxEx* s = selectors[i];
                QVERIFY2(s->lineEdit()->toolTip() == want,
                         qPrintable(where + ": tooltip of " + s->objectName() + ": " + s->lineEdit()->toolTip()));
                QVERIFY2(Described(s->lineEdit()) == want,
                         qPrintable(where + ": description of " + s->objectName() + ": " + Described(s->lineEdit())));
                QVERIFY2(Draws(s->lineEdit(), trelvana::kWarningColour) == !want.isEmpty(),
                         qPrintable(where + ": " + s->objectName() + (want.isEmpty() ? " drawn" : " not drawn") +
                                    " in the warning colour: " + InkName(s->lineEdit())));
            }
            const bool kept = c[5] == "yes";
            QVERIFY2(Form1->Edit4->text() == QString::fromStdString(c[4]),
                     qPrintable(where + ": result " + Form1->Edit4->text()));
            QVERIFY2(Draws(Form1->Edit4, trelvana::kKeptColour) == kept,
                     qPrintable(where + (kept ? ": the kept result is not marked: " : ": a current result is marked: ") +
                                InkName(Form1->Edit4)));
            // A screen reader reads the field's name, then its description.
            const QString spoken = Form1->Edit4->accessibleName() + " " + Described(Form1->Edit4);
            QVERIFY2(spoken == QString::fromStdString(c[6]), qPrintable(where + ": spoken " + spoken));
            QVERIFY2(Form1->Edit4->toolTip().isEmpty() != kept, qPrintable(where + ": tooltip"));
        }
    }
};

QTEST_MAIN(WindowNotesTest)
#include "notes_test.moc"
