// How long a pasted text that is no number takes to bring up its error box,
// as the user meets it: from the Ctrl+V key event to the box painted on
// screen, for texts of growing size (digits and a final "x", one line). The
// baseline, in the same run, is the same paste of a one-character text.
// Target: at most 100 ms up to 1 MB. Prints one line per size, medians.
// Beside it, from the same rounds, Qt's floor: the same paste into a bare
// QLineEdit (the field's font, no length limit, nothing connected) until
// that field has been painted: no application can bring its box up sooner
// than its field has taken the text.
//   paste_box [ROUNDS [SIZE...]]  (the platform from QT_QPA_PLATFORM, offscreen
//                                  unless set and without DISPLAY)
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QAbstractScrollArea>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <limits>
#include <vector>

#include "Application.h"
#include "DecimalMark.h"
#include "Unit1.h"

namespace {

// Notes when the box has been painted and the paint has gone out (one more
// pass of the event loop), then presses its OK button.
class BoxClock : public QObject {
public:
    QElapsedTimer clock;
    qint64 shownAfter = -1;
    qsizetype shownChars = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* box = qobject_cast<QMessageBox*>(watched);
        if (box == nullptr || event->type() != QEvent::Paint || shownAfter >= 0 || answering_) return false;
        answering_ = true;
        QTimer::singleShot(0, box, [this, box] {
            shownAfter = clock.nsecsElapsed();
            // What the box's field holds is what a copy of all of it gives.
            auto* field = box->findChild<QAbstractScrollArea*>(QStringLiteral("WholeText"));
            if (field && field->isVisible()) {
                QMetaObject::invokeMethod(field, "selectAll");
                QMetaObject::invokeMethod(field, "copy");
                shownChars = QApplication::clipboard()->text().size();
            } else {
                shownChars = box->text().size();
            }
            answering_ = false;
            box->button(QMessageBox::Ok)->click();
        });
        return false;
    }

private:
    bool answering_ = false;
};

// Notes when `field` has been painted and the paint has gone out.
class FieldClock : public QObject {
public:
    explicit FieldClock(QWidget* field) : field_(field) { field->installEventFilter(this); }
    QElapsedTimer clock;
    qint64 paintedAfter = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == field_ && event->type() == QEvent::Paint && paintedAfter < 0 && clock.isValid())
            QTimer::singleShot(0, this, [this] {
                if (paintedAfter < 0) paintedAfter = clock.nsecsElapsed();
            });
        return false;
    }

private:
    QWidget* field_;
};

double MedianMs(std::vector<qint64> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2] / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    int qtArgc = 1;
    QApplication qt(qtArgc, argv);
    TApplication application(qt, QStringLiteral("/usr/bin/Trelvana"));
    Application = &application;
    DecimalMark = '.';
    Application->CreateForm(Form1);
    Form1->show();
    Form1->activateWindow();
    BoxClock watcher;
    qt.installEventFilter(&watcher);
    std::vector<qsizetype> sizes = {1, 1000, 10000, 100000, 300000, 1000000};
    if (argc > 2) {
        sizes = {1};  // the baseline always
        for (int i = 2; i < argc; ++i) sizes.push_back(std::max(1LL, atoll(argv[i])));
    }
    // Qt's floor: a bare field in a window of its own, beside the main window.
    QWidget bareWindow;
    auto* bare = new QLineEdit(&bareWindow);
    bare->setMaxLength(std::numeric_limits<int>::max());
    bare->setFont(Form1->Edit1->font());
    bare->setGeometry(Form1->Edit1->geometry().translated(-Form1->Edit1->x() + 8, -Form1->Edit1->y() + 8));
    bareWindow.resize(bare->width() + 16, bare->height() + 16);
    bareWindow.show();
    FieldClock bareClock(bare);
    std::vector<std::vector<qint64>> floors(std::size(sizes));
    std::vector<std::vector<qint64>> times(std::size(sizes));
    std::vector<qsizetype> shown(std::size(sizes));
    // Rounds interleave the sizes, so a slow moment of the machine hits all.
    for (int round = 0; round < rounds; ++round)
        for (size_t i = 0; i < std::size(sizes); ++i) {
            const QString text = QString(sizes[i] - 1, u'9') + u'x';
            Form1->Edit1->blockSignals(true);
            Form1->Edit1->clear();
            Form1->Edit1->blockSignals(false);
            Form1->Edit1->setFocus();
            QApplication::clipboard()->setText(text);
            QApplication::processEvents();
            watcher.shownAfter = -1;
            QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
            watcher.clock.start();
            QApplication::sendEvent(Form1->Edit1, &paste);
            if (watcher.shownAfter < 0) {
                std::fprintf(stderr, "paste_box: no error box for %lld characters\n", (long long)sizes[i]);
                return 1;
            }
            times[i].push_back(watcher.shownAfter);
            shown[i] = watcher.shownChars;

            bare->clear();
            bareWindow.activateWindow();
            bare->setFocus();
            QApplication::clipboard()->setText(text);  // the box's check copied its own text
            QApplication::processEvents();
            bareClock.paintedAfter = -1;
            QKeyEvent barePaste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
            bareClock.clock.start();
            QApplication::sendEvent(bare, &barePaste);
            QElapsedTimer waited;
            waited.start();
            while (bareClock.paintedAfter < 0 && waited.elapsed() < 60000)
                QApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
            if (bareClock.paintedAfter < 0 || bare->text().size() != text.size()) {
                std::fprintf(stderr,
                             "paste_box: the bare field did not take and paint %lld characters (%lld taken, painted "
                             "after %lld ns)\n",
                             (long long)sizes[i], (long long)bare->text().size(), (long long)bareClock.paintedAfter);
                return 1;
            }
            floors[i].push_back(bareClock.paintedAfter);
            // Leave nothing of the big text's work to the next measurement.
            bare->clear();
            Form1->activateWindow();
            for (QElapsedTimer settle; !settle.isValid() || settle.elapsed() < 50;) {
                if (!settle.isValid()) settle.start();
                QApplication::processEvents(QEventLoop::AllEvents, 10);
            }
        }
    const double base = MedianMs(times[0]);
    std::printf(
        "%s platform, medians of %d rounds, paste to the error box painted; Qt's floor: the same paste\n"
        "into a bare QLineEdit until it is painted:\n",
        qPrintable(QGuiApplication::platformName()), rounds);
    for (size_t i = 0; i < std::size(sizes); ++i)
        std::printf(
            "  %8lld characters: %9.1f ms  (%.1f x the one-character paste; box text %lld characters);"
            "  Qt's floor %9.1f ms, box / floor %.2f\n",
            (long long)sizes[i], MedianMs(times[i]), MedianMs(times[i]) / base, (long long)shown[i],
            MedianMs(floors[i]), MedianMs(times[i]) / MedianMs(floors[i]));
    delete Form1;
    return 0;
}
