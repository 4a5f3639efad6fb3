// How long a pasted text that is no number takes to bring up its error box,
// as the user meets it: from the Ctrl+V key event to the box painted on
// screen, for texts of growing size (digits and a final "x", one line). The
// baseline, in the same run, is the same paste of a one-character text.
// Target: at most 100 ms up to 1 MB. Prints one line per size, medians.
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
        }
    const double base = MedianMs(times[0]);
    std::printf("%s platform, medians of %d rounds, paste to the error box painted:\n",
                qPrintable(QGuiApplication::platformName()), rounds);
    for (size_t i = 0; i < std::size(sizes); ++i)
        std::printf("  %8lld characters: %9.1f ms  (%.1f x the one-character paste; box text %lld characters)\n",
                    (long long)sizes[i], MedianMs(times[i]), MedianMs(times[i]) / base, (long long)shown[i]);
    delete Form1;
    return 0;
}
